#include "muros/kit.hpp"
#include "muros/muros_test.hpp"
#include "muros/tramo.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace muros {
namespace {

using namespace prueba;

Muro recto(float largo, float alto, std::uint64_t semilla = 3) {
    return Muro::por({{0, 0}, {largo, 0}}, semilla, alto);
}

TEST(Preparar, PasadasDeSuavizado) {
    // A free wall of two points: 24 passes.
    Banco libre{recto(5.0f, 2.0f)};
    const Tramo& t = libre.hasta(Fase::preparar);
    const trazo::Curva c = libre.muro.curva();
    EXPECT_EQ(t.trazo, *trazo::Trazo::con_suavizado(c.puntos, c.alturas, 24, false));
    // A side within 0.01 of its chord is not smoothed; a bent side gets 24 passes.
    Banco lado{lado_de_casa(5.0f, 3.0f, 3.0f)};
    lado.muro.puntos = {{0, 0}, {2.5f, 0.009f}, {5, 0}};
    lado.muro.alturas = {3, 3, 3};
    EXPECT_EQ(lado.hasta(Fase::preparar).trazo,
              *trazo::Trazo::con_suavizado(lado.muro.puntos, lado.muro.alturas, 0, false));
    lado.muro.puntos[1].y = 0.3f;
    EXPECT_EQ(lado.hasta(Fase::preparar).trazo,
              *trazo::Trazo::con_suavizado(lado.muro.puntos, lado.muro.alturas, 24, false));
    // Too short: nothing to build.
    Banco corto{recto(0.25f, 2.0f)};
    corto.t.emplace(corto.muro, 16, corto.camino, corto.pie);
    EXPECT_FALSE(corto.t->preparar());
}

TEST(Coser, LaCosturaVaAlMedioDelTramoLlanoMasLargo) {
    Banco b{redondo(24, 3.0f, 2, 1.5f)};
    Tramo& llano = b.hasta(Fase::coser);
    // Nothing to avoid: the stroke keeps its start, restarted all the same.
    EXPECT_EQ(llano.desfase, 0.0f);
    const trazo::Curva c = b.muro.curva();
    EXPECT_EQ(llano.trazo, trazo::Trazo::con_suavizado(c.puntos, c.alturas, 24, true)->desde(0.0f));
    // A door at +x: the seam goes to the far side.
    b.muro.vanos = {vano({3.0f, 0.0f}, 1.0f, 0.0f, 1.0f)};
    const Tramo& puerta = b.hasta(Fase::coser);
    EXPECT_GT(puerta.desfase, 0.0f);
    EXPECT_LT(puerta.punto(0.0f).x, -2.5f);
}

TEST(Juntar, DentroYCrucesDeUnPieDeEdificio) {
    // A building whose foot starts at x = 5: the stroke enters it and ends inside.
    Banco b{recto(10.0f, 1.5f)};
    b.pie = [](glm::vec2 p) { return 5.0f - p.x; };
    const Tramo& t = b.hasta(Fase::juntar);
    const float L = t.largo;
    ASSERT_EQ(t.junto.dentro.size(), 1u);
    EXPECT_NEAR(t.junto.dentro[0].first, 5.12f, 0.01f);
    EXPECT_EQ(t.junto.dentro[0].second, L + 1.0f);
    ASSERT_EQ(t.junto.cruces.size(), 1u);
    EXPECT_NEAR(t.junto.cruces[0].first, 5.0f, 0.01f);
    EXPECT_EQ(t.junto.cruces[0].second, 1.0f);
    // No stone stands inside the building.
    EXPECT_FALSE(t.cabe(6.0f, 0));
    // A foot more than 1.1 m away everywhere: no junction at all.
    b.pie = [](glm::vec2 p) { return 1.2f + std::fabs(p.y); };
    const Tramo& lejos = b.hasta(Fase::juntar);
    EXPECT_TRUE(lejos.junto.dentro.empty());
    EXPECT_TRUE(lejos.junto.cruces.empty());
}

TEST(AbrirPasos, MuestrasCercanasSeUnenEnUnPaso) {
    Banco b{recto(8.0f, 1.5f)};
    const auto dos_franjas = [](float segunda) {
        return Sonda([segunda](glm::vec2 p) {
            return (p.x >= 1.98f && p.x <= 2.22f) || (p.x >= segunda && p.x <= 3.0f) ? 1.0f : 0.0f;
        });
    };
    // The last sample of the first band is at 2.2: a path 0.55 m further joins it, 0.65 does not.
    b.camino = dos_franjas(2.74f);
    EXPECT_EQ(b.hasta(Fase::abrir_pasos).pasos.size(), 1u);
    b.camino = dos_franjas(2.84f);
    EXPECT_EQ(b.hasta(Fase::abrir_pasos).pasos.size(), 2u);
    // A wall with a fixed top has no path gaps.
    Banco casa{lado_de_casa(8.0f, 3.0f, 3.0f)};
    casa.camino = dos_franjas(2.74f);
    EXPECT_TRUE(casa.hasta(Fase::abrir_pasos).pasos.empty());
}

TEST(Medir, Hiladas) {
    // A wall so low that its top is the 0.6 × alto_piedra floor: a single course of that height.
    Banco bajo{recto(3.0f, 0.3f)};
    const Tramo& t = bajo.hasta(Fase::medir);
    ASSERT_EQ(t.hiladas.size(), 1u);
    EXPECT_FLOAT_EQ(t.hiladas[0].h, 0.6f * 0.26f);

    // The same seed in granite and sandstone gives different courses.
    Banco arenisca{recto(3.0f, 2.0f)}, granito{recto(3.0f, 2.0f)};
    granito.muro.piedra = 1;
    EXPECT_NE(arenisca.hasta(Fase::medir).hiladas, granito.hasta(Fase::medir).hiladas);

    // Courses fill the wall up to its top line exactly, each on the one below.
    for (const Tramo* x : {&arenisca.hasta(Fase::medir)}) {
        float y = 0.0f;
        for (const Hilada& h : x->hiladas) {
            EXPECT_EQ(h.y, y);
            EXPECT_GT(h.h, 0.0f);
            y += h.h;
        }
        EXPECT_FLOAT_EQ(y, x->coronacion_maxima);
    }

    // A building side fills up to its eaves, then goes on in whole courses up the gable.
    Banco casa{lado_de_casa(6.0f, 3.0f, 3.0f)};
    casa.muro.puntos = {{0, 0}, {3, 0}, {6, 0}};
    casa.muro.alturas = {3.0f, 5.0f, 3.0f};
    const Tramo& c = casa.hasta(Fase::medir);
    EXPECT_FLOAT_EQ(c.techo, 3.03f);
    bool en_el_alero = false;
    for (const Hilada& h : c.hiladas)
        en_el_alero = en_el_alero || std::fabs(h.cima() - 3.03f) < 1e-5f;
    EXPECT_TRUE(en_el_alero);
    EXPECT_GT(c.hiladas.back().cima(), 4.0f);
    EXPECT_LE(c.hiladas.back().cima(), c.coronacion_maxima - 0.5f * 0.26f + 1e-5f);
}

TEST(Trazar, TraslapeEnLasEsquinasDeUnLado) {
    Banco b{lado_de_casa(5.0f, 3.0f, 3.0f)};
    Tramo& t = b.hasta(Fase::trazar);
    ASSERT_GE(t.hiladas.size(), 4u);
    // Before the start of the side only even courses, past its end only odd ones.
    EXPECT_TRUE(t.cabe(t.inicio_hiladas - 0.1f, 0));
    EXPECT_FALSE(t.cabe(t.inicio_hiladas - 0.1f, 1));
    EXPECT_FALSE(t.cabe(t.fin_hiladas + 0.1f, 0));
    EXPECT_TRUE(t.cabe(t.fin_hiladas + 0.1f, 1));
    EXPECT_NEAR(t.tramos[0].front().desde, t.inicio, 1e-5f);
    EXPECT_NEAR(t.tramos[1].back().hasta, t.fin, 1e-5f);

    // Corner stones alternate: even courses at the start, odd ones at the end.
    t.descubrir();
    t.reforzar();
    for (std::size_t k = 0; k < t.hiladas.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(t.esquinas_lado[k].largo_inicio.has_value(), k % 2 == 0);
        EXPECT_EQ(t.esquinas_lado[k].largo_fin.has_value(), k % 2 == 1);
    }
    for (std::size_t i = 0; i < t.hiladas.size(); ++i) {
        EXPECT_EQ(t.piezas[i].variante - t.base_juego - kit::SILLAR_HONDO < 6u, true);
    }
}

TEST(Trazar, EnUnTramoCerradoLasTirasCruzanLaCostura) {
    Banco b{redondo(24, 3.0f, 2, 2.5f)};
    b.muro.vanos = {vano({3.0f, 0.0f}, 1.0f, 0.0f, 1.2f)};
    const Tramo& t = b.hasta(Fase::trazar);
    ASSERT_TRUE(t.vanos[0].puesto);
    // The lowest course is cut by the door: one stretch, from the door round to the door,
    // across the seam.
    ASSERT_EQ(t.tramos[0].size(), 1u);
    EXPECT_GT(t.tramos[0][0].hasta, t.largo);
    EXPECT_NEAR(t.tramos[0][0].hasta - t.tramos[0][0].desde, t.largo - 1.0f, 0.05f);
}

TEST(Reforzar, UnMachonEstrechoLlevaUnaPiedraEnPie) {
    for (const float parteluz : {0.24f, 0.5f}) {
        SCOPED_TRACE(parteluz);
        Banco b{recto(8.0f, 3.0f)};
        Vano v = vano({4.0f, 0.0f}, 1.6f, 0.6f, 1.2f);
        v.valor_b = parteluz;
        b.muro.vanos = {v};
        const Tramo& t = b.hasta(Fase::reforzar);
        ASSERT_TRUE(t.vanos[0].puesto);
        const float hueco = t.vanos[0].dintel + 0.03f;
        bool visto = false;
        for (std::size_t k = 0; k < t.hiladas.size(); ++k) {
            if (t.hiladas[k].y < 0.7f || t.hiladas[k].cima() > hueco) continue;
            for (std::size_t i = 0; i < t.tramos[k].size(); ++i) {
                const Tira tira = t.tramos[k][i];
                if (std::fabs(tira.hasta - tira.desde - parteluz) > 0.01f) continue;
                const Jamba j = t.jambas[k][i];
                visto = true;
                if (parteluz < 0.45f) {
                    EXPECT_NEAR(j.inicio, parteluz, 0.01f);
                    EXPECT_EQ(j.fin, 0.0f);
                } else {
                    EXPECT_GT(j.inicio, 0.0f);
                    EXPECT_GT(j.fin, 0.0f);
                    EXPECT_LE(j.inicio + j.fin, parteluz + 1e-4f);
                }
            }
        }
        EXPECT_TRUE(visto);
    }
}

TEST(Reforzar, DintelLargo) {
    // On a straight stroke the long lintel is one stone from 0.17 m before to 0.17 m after.
    Banco b{recto(8.0f, 3.0f)};
    Vano v = vano({4.0f, 0.0f}, 1.6f, 0.6f, 1.0f);
    v.marca_a = true;
    b.muro.vanos = {v};
    const Tramo& t = b.hasta(Fase::reforzar);
    ASSERT_TRUE(t.vanos[0].puesto);
    std::size_t k = 0;
    while (std::fabs(t.hiladas[k].y - (t.vanos[0].dintel + 0.03f)) > 0.001f) ++k;
    std::vector<Ocupado> dintel;
    for (const Ocupado& o : t.ocupados) {
        if (o.hilada == k && o.desde > 2.5f && o.hasta < 5.5f) dintel.push_back(o);
    }
    ASSERT_EQ(dintel.size(), 1u);
    EXPECT_NEAR(dintel[0].desde, 3.2f - 0.17f, 0.01f);
    EXPECT_NEAR(dintel[0].hasta, 4.8f + 0.17f, 0.01f);

    // On a curve it is cut into pieces that stay close to the stroke.
    std::vector<glm::vec2> arco;
    for (int i = 0; i <= 16; ++i) {
        const float a = motor::mates::PI * static_cast<float>(i) / 16.0f;
        arco.push_back({3.0f * std::cos(a), 3.0f * std::sin(a)});
    }
    Banco curvo{Muro::por(arco, 3, 3.0f)};
    curvo.muro.es_esquina.assign(arco.size(), false);
    v.sitio = {0.0f, 3.2f};
    curvo.muro.vanos = {v};
    const Tramo& c = curvo.hasta(Fase::reforzar);
    ASSERT_TRUE(c.vanos[0].puesto);
    k = 0;
    while (std::fabs(c.hiladas[k].y - (c.vanos[0].dintel + 0.03f)) > 0.001f) ++k;
    std::size_t piezas = 0;
    for (const Ocupado& o : c.ocupados) {
        if (o.hilada != k || std::fabs(o.hasta - o.desde) > 1.5f) continue;
        const glm::vec2 medio = c.punto((o.desde + o.hasta) / 2.0f);
        const glm::vec2 cuerda = (c.punto(o.desde) + c.punto(o.hasta)) / 2.0f;
        if (o.hasta - o.desde > 0.15f && glm::length(medio - cuerda) >= 0.015f) ADD_FAILURE();
        ++piezas;
    }
    EXPECT_GE(piezas, 2u);
}

TEST(Reforzar, BandasDeLosMurosRevocadosAltos) {
    // A top line at 7.93 m (eaves at 7.9 m): no band, as 7.93 − 1.2 does not exceed 6.8.
    Banco bajo{lado_de_casa(4.0f, 7.9f, 7.9f)};
    EXPECT_TRUE(bajo.hasta(Fase::reforzar).bandas.empty());
    // Top 10 m: the courses whose bases lie nearest 3.2 m and 6.6 m.
    Banco alto{lado_de_casa(4.0f, 10.0f, 10.0f)};
    const Tramo& t = alto.hasta(Fase::reforzar);
    ASSERT_EQ(t.bandas.size(), 2u);
    const auto cerca = [&](float z) {
        std::size_t mejor = 0;
        for (std::size_t k = 0; k < t.hiladas.size(); ++k) {
            if (std::fabs(t.hiladas[k].y - z) < std::fabs(t.hiladas[mejor].y - z)) mejor = k;
        }
        return mejor;
    };
    EXPECT_EQ(t.bandas[0], cerca(3.2f));
    EXPECT_EQ(t.bandas[1], cerca(6.6f));
}

TEST(Aparejar, UnMuroRevocadoSoloMuestraPiedraDondeFaltaElRevoco) {
    Banco b{lado_de_casa(6.0f, 4.0f, 4.0f)};
    Tramo& t = b.hasta(Fase::descubrir);
    ASSERT_TRUE(t.zocalo.has_value());
    t.calvas.clear(); // no bare patch: stones show only in the base band
    t.reforzar();
    t.aparejar();
    ASSERT_FALSE(t.sillares.empty());
    for (const motor::piezas::Pieza& p : t.sillares) {
        const float base = p.posicion.y + 0.03f - p.escala.y / 2.0f;
        EXPECT_LT(base, t.zocalo->alto + 0.21f);
        EXPECT_GT(p.posicion.z, 0.0f); // only on the outside face (+1: +z for a stroke along +x)
        EXPECT_GE(p.escala.x, 0.06f);
        EXPECT_GE(p.escala.y, 0.06f);
    }
    // Bare stone selected: still only the outside face, but over its whole height.
    b.muro.sin_revoco = true;
    Tramo& vista = b.hasta(Fase::aparejar);
    bool alto = false;
    for (const motor::piezas::Pieza& p : vista.sillares) {
        EXPECT_GT(p.posicion.z, 0.0f);
        alto = alto || p.posicion.y > 2.0f;
    }
    EXPECT_TRUE(alto);
}

TEST(Aparejar, SillaresDeAmbasCarasEnUnMuroLibre) {
    Banco b{recto(6.0f, 2.0f)};
    const Tramo& t = b.hasta(Fase::aparejar);
    std::size_t dentro = 0, fuera = 0;
    for (const motor::piezas::Pieza& p : t.sillares) {
        EXPECT_GE(p.escala.x, 0.06f);
        EXPECT_GE(p.escala.y, 0.06f);
        EXPECT_EQ(p.escala.z, 0.16f);
        const std::uint32_t o = p.variante - t.base_juego;
        EXPECT_LT(o, kit::SILLAR_HONDO);
        (p.posicion.z < 0.0f ? dentro : fuera) += 1;
        // Each stone's local +z points away from the stroke.
        const glm::vec3 z = motor::mates::rotar(p.rotacion, {0, 0, 1});
        EXPECT_GT(z.z * p.posicion.z, 0.0f);
    }
    EXPECT_GT(dentro, 10u);
    EXPECT_GT(fuera, 10u);
}

TEST(Aparejar, EnUnAnilloLasJuntasNoSaltanUnaVuelta) {
    // Ring courses run past the seam (to L + u); a joint of the course below near the seam must be
    // met on the stone's own lap, or the stone would jump a lap back and span the whole ring.
    for (std::uint64_t semilla = 1; semilla <= 12; ++semilla) {
        SCOPED_TRACE(semilla);
        Banco b{redondo(24, 2.0f, semilla, 2.5f)};
        const Tramo& t = b.hasta(Fase::aparejar);
        const float mas_largo = t.tamano_piedra * (t.tipo->largo_piedra[1] + 0.28f + 0.35f);
        for (const motor::piezas::Pieza& s : t.sillares) ASSERT_LE(s.escala.x, mas_largo);
    }
}

TEST(Descubrir, ElZocaloOndulaYCierraAlrededorDeUnMuroCerrado) {
    Banco b{lado_de_casa(6.0f, 4.0f, 4.0f)};
    const Tramo& t = b.hasta(Fase::descubrir);
    ASSERT_TRUE(t.zocalo.has_value());
    EXPECT_FLOAT_EQ(t.zocalo->alto, 0.45f + 0.022f * (4.03f - 3.0f));
    EXPECT_EQ(t.zocalo->semilla, 77u ^ 0x02ca10c0u);
    float lo = 1e9f, hi = -1e9f;
    for (float s = 0.0f; s <= 6.0f; s += 0.1f) {
        lo = std::min(lo, t.zocalo->linea(s));
        hi = std::max(hi, t.zocalo->linea(s));
    }
    EXPECT_GE(lo, t.zocalo->alto - 0.16f);
    EXPECT_LE(hi, t.zocalo->alto + 0.16f);
    EXPECT_GT(hi - lo, 0.01f); // it waves
    // Round a closed wall the line meets itself, whatever the seam.
    const Zocalo z{0.5f, 1234u, 17.0f, 3.5f};
    EXPECT_NEAR(z.linea(0.0f), z.linea(17.0f), 1e-4f);
    EXPECT_NEAR(z.linea(-2.0f), z.linea(15.0f), 1e-4f);
    // Free and bare-stone walls have none.
    b.muro.sin_revoco = true;
    EXPECT_FALSE(b.hasta(Fase::descubrir).zocalo.has_value());
    EXPECT_FALSE(Banco{recto(4.0f, 2.0f)}.hasta(Fase::descubrir).zocalo.has_value());
}

TEST(AbrirVanos, UnVanoEnElMargenDeUnaEsquinaSeRechaza) {
    Banco b{lado_de_casa(6.0f, 3.0f, 3.0f)};
    b.muro.vanos = {vano({0.8f, 0.0f}, 0.8f, 0.9f, 0.9f), vano({3.0f, 0.0f}, 0.8f, 0.9f, 0.9f)};
    const Tramo& t = b.hasta(Fase::abrir_vanos);
    // The corner margin of a 90° corner: half the thickness, 0.7 stone sizes and 0.15.
    EXPECT_NEAR(t.margen_inicio, 0.25f + 0.7f * 0.34f + 0.15f, 1e-5f);
    EXPECT_EQ(t.vanos[0].rechazo, Rechazo::Esquina);
    EXPECT_TRUE(t.vanos[1].puesto);
    ASSERT_EQ(t.huecos.size(), 1u);
}

} // namespace
} // namespace muros
