#include "motor/mates.hpp"
#include "tejados/caballetes.hpp"
#include "tejados/cubierta.hpp"
#include "tejados/generar.hpp"
#include "tejados/plantas_test.hpp"
#include "tejados/punta.hpp"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <gtest/gtest.h>

namespace tejados {
namespace {

using motor::malla::Malla;
using punta::RematePunta;
using punta::SitioRemate;

using motor::mates::PI;

// A hip roof over a w × d rectangle at (0, 0): corners flagged, eaves at 3 m, rise `alto`.
Cubierta a_cuatro_aguas(float w, float d, float alto) {
    const std::vector<glm::vec2> p = plantas::rectangulo(0, 0, w, d);
    const std::vector<std::uint8_t> esquinas(4, 1);
    return Cubierta::alzada_con_vuelo(p, esquinas, {}, 1, 3.0f, 0.5f, alto, 0.0f, 0.4f);
}

// The same cover with its ridges replaced and a plain profile, height = time, and no sag: a
// ridge end's finial candidate then stands at its ridge's time + 0.1372.
Cubierta con_cumbreras(std::vector<esqueleto::Cumbrera> cumbreras) {
    Cubierta c = a_cuatro_aguas(10, 6, 3);
    c.esqueleto.cumbreras = std::move(cumbreras);
    c.esqueleto.puntas.clear();
    c.esqueleto.conos.clear();
    c.base = 0.0f;
    c.combado = {};
    c.perfil.inicio = 0.0f;
    c.perfil.paso = 1.0f;
    for (std::size_t i = 0; i < c.perfil.alturas.size(); ++i) {
        c.perfil.alturas[i] = static_cast<float>(i);
    }
    return c;
}

// The rotation that took `fuente` onto the copy of it that starts at vertex `desde` of `colocada`,
// whatever the placement's scale and shift.
glm::mat3 giro_de(const Malla& fuente, const Malla& colocada, std::size_t desde) {
    // Three vertices far apart span the mesh.
    const std::size_t n = fuente.vertices.size();
    std::size_t a = 0, b = 0, c = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec3 p = fuente.vertices[i].posicion;
        if (p.x < fuente.vertices[a].posicion.x) a = i;
        if (p.x > fuente.vertices[b].posicion.x) b = i;
        if (p.y > fuente.vertices[c].posicion.y) c = i;
    }
    const auto en = [&](const Malla& m, std::size_t base, std::size_t i) {
        return m.vertices[base + i].posicion;
    };
    const glm::vec3 s1 = en(fuente, 0, b) - en(fuente, 0, a);
    const glm::vec3 s2 = en(fuente, 0, c) - en(fuente, 0, a);
    const glm::vec3 p1 = en(colocada, desde, b) - en(colocada, desde, a);
    const glm::vec3 p2 = en(colocada, desde, c) - en(colocada, desde, a);
    const float e = glm::length(p1) / glm::length(s1);
    const glm::mat3 s(s1, s2, glm::cross(s1, s2));
    const glm::mat3 p(p1 / e, p2 / e, glm::cross(p1, p2) / (e * e));
    return p * glm::inverse(s);
}

// The heading of a horizontal-ish direction: the yaw that turns +x onto it.
float rumbo(glm::vec3 d) {
    return std::atan2(-d.z, d.x);
}

float diferencia_angular(float a, float b) {
    return std::fabs(std::remainder(a - b, 2.0f * PI));
}

void sana(const Malla& m) {
    for (const motor::malla::Vertice& v : m.vertices) {
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(std::isfinite(v.posicion[k]) && std::isfinite(v.color[k]));
            ASSERT_GE(v.color[k], 0.0f);
        }
        ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    }
    for (const std::uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
}

TEST(RematePunta, IndiceYValorDeLaCubierta) {
    EXPECT_EQ(RematePunta::Ninguna.indice(), 0u);
    EXPECT_EQ(RematePunta::Veleta.indice(), 1u);
    EXPECT_EQ(RematePunta::Banderin.indice(), 2u);
    EXPECT_EQ(RematePunta{7}.indice(), 2u);
    EXPECT_EQ(RematePunta{7}, RematePunta::Banderin);
    EXPECT_NE(RematePunta::Veleta, RematePunta::Banderin);
    EXPECT_EQ(sizeof(RematePunta), 1u);
    EXPECT_EQ(a_cuatro_aguas(10, 6, 3).remate_punta, RematePunta::Ninguna);
}

TEST(SitioRemate, EscalaConElAltoYNadaEnLoPlano) {
    EXPECT_FALSE(a_cuatro_aguas(10, 6, 0.04f).sitio_de_remate(1).has_value());
    const struct {
        float alto;
        float escala;
    } casos[] = {{0.5f, 1.2f / 1.4f}, {4.0f, 1.2f / 1.4f}, {6.0f, 1.8f / 1.4f},
                 {9.3334f, 2.0f},     {12.0f, 2.0f},       {40.0f, 2.0f}};
    for (const auto& k : casos) {
        const std::optional<SitioRemate> s = a_cuatro_aguas(10, 6, k.alto).sitio_de_remate(1);
        ASSERT_TRUE(s.has_value()) << k.alto;
        EXPECT_NEAR(s->escala, k.escala, 1e-5f) << k.alto;
    }
}

TEST(SitioRemate, ExtremosLibresDeLaCumbrera) {
    // The hip roof's one ridge runs from (3, 3) to (7, 3): both ends are free, each offers a
    // place 0.14 inward; the seed picks one.
    const Cubierta c = a_cuatro_aguas(10, 6, 3);
    ASSERT_EQ(c.esqueleto.cumbreras.size(), 1u);
    const glm::vec2 a = c.esqueleto.cumbreras[0].inicio, b = c.esqueleto.cumbreras[0].fin;
    const glm::vec2 hacia = glm::normalize(b - a);
    for (std::uint64_t semilla = 0; semilla < 4; ++semilla) {
        const SitioRemate s = c.sitio_de_remate(semilla).value();
        const glm::vec2 e = semilla % 2 == 0 ? a + 0.14f * hacia : b - 0.14f * hacia;
        EXPECT_NEAR(s.posicion.x, e.x, 1e-5f);
        EXPECT_NEAR(s.posicion.z, e.y, 1e-5f);
        EXPECT_NEAR(s.posicion.y, c.cima() + c.combado.h(e.x, e.y) + 0.1372f, 1e-4f);
        EXPECT_EQ(s.arriba, glm::vec3(0, 1, 0));
    }

    // A ridge shorter than 0.28 moves each end only halfway in.
    const Cubierta corta = con_cumbreras({{0, 2, {1, 1}, {1.2f, 1}, 2.0f}});
    EXPECT_NEAR(corta.sitio_de_remate(0)->posicion.x, 1.1f, 1e-6f);
    EXPECT_NEAR(corta.sitio_de_remate(1)->posicion.x, 1.1f, 1e-6f);
}

TEST(SitioRemate, CumbrerasQueSeTocanYLasMasAltas) {
    // Two ridges meeting at (4, 1) (within 0.05): only their far ends remain.
    const Cubierta l = con_cumbreras({{0, 2, {1, 1}, {4, 1}, 2}, {1, 3, {4, 1.04f}, {4, 4}, 2}});
    for (std::uint64_t s = 0; s < 2; ++s) {
        const glm::vec3 p = l.sitio_de_remate(s)->posicion;
        const glm::vec2 e = s == 0 ? glm::vec2(1.14f, 1) : glm::vec2(4, 3.86f);
        EXPECT_NEAR(glm::distance(glm::vec2(p.x, p.z), e), 0.0f, 1e-6f) << s;
    }

    // Candidates at 5.0, 4.75 and 4.6: only the first two are near enough to the top. A ridge
    // between a side and itself, or next to a gable, offers nothing.
    Cubierta h = con_cumbreras({{0, 2, {0, 0}, {1, 0}, 5.0f - 0.1372f},
                                {0, 2, {0, 3}, {1, 3}, 4.75f - 0.1372f},
                                {0, 2, {0, 6}, {1, 6}, 4.6f - 0.1372f},
                                {1, 1, {0, 9}, {1, 9}, 6.0f},
                                {1, 3, {0, 12}, {1, 12}, 6.0f}});
    h.esqueleto.aristas[3].peso = 0.0f;
    for (std::uint64_t s = 0; s < 8; ++s) {
        const float z = h.sitio_de_remate(s)->posicion.z;
        EXPECT_EQ(z, s % 4 < 2 ? 0.0f : 3.0f) << s;
    }
}

TEST(Remate, SemillaDelSitio) {
    const SitioRemate s{{3.0f, 7.0f, -2.0f}, {0, 1, 0}, 1.0f};
    const std::uint64_t a = punta::semilla_de_sitio(s, 42);
    EXPECT_EQ(a, punta::semilla_de_sitio(s, 42));
    EXPECT_NE(a, punta::semilla_de_sitio(s, 43));
    // Height, axis, scale and a few millimetres in plan do not matter; 5 cm along x or z do.
    SitioRemate t = s;
    t.posicion += glm::vec3(0.01f, 5.0f, -0.01f);
    t.arriba = {1, 0, 0};
    t.escala = 2.0f;
    EXPECT_EQ(punta::semilla_de_sitio(t, 42), a);
    for (const glm::vec3 d : {glm::vec3(0.05f, 0, 0), glm::vec3(0, 0, -0.05f)}) {
        t = s;
        t.posicion += d;
        EXPECT_NE(punta::semilla_de_sitio(t, 42), a);
    }
}

TEST(Remate, VeletaMiraSiempreAlMismoRumbo) {
    const punta::Piezas& p = punta::piezas();
    const glm::vec3 inclinado = glm::normalize(glm::vec3(0.1f, 1.0f, -0.05f));
    for (const glm::vec3 arriba : {glm::vec3(0, 1, 0), inclinado}) {
        for (std::uint64_t semilla = 1; semilla <= 24; ++semilla) {
            const SitioRemate s{{4.0f, 9.0f, 2.0f}, arriba, 1.3f};
            Malla hierro;
            punta::poner_veleta(s, semilla, hierro);
            ASSERT_EQ(hierro.vertices.size(), p.mastil.vertices.size() + p.gallo.vertices.size());
            ASSERT_EQ(hierro.indices.size(), p.mastil.indices.size() + p.gallo.indices.size());
            sana(hierro);

            // The mast stands on the site along its axis, tilted by no more than 0.018.
            const glm::mat3 mastil = giro_de(p.mastil, hierro, 0);
            EXPECT_LE(std::acos(std::min(glm::dot(mastil * glm::vec3(0, 1, 0), arriba), 1.0f)),
                      0.0181f);
            const float e =
                glm::length(hierro.vertices[1].posicion - hierro.vertices[0].posicion) /
                glm::length(p.mastil.vertices[1].posicion - p.mastil.vertices[0].posicion);
            EXPECT_GE(e, 1.3f * 0.96f - 1e-4f);
            EXPECT_LT(e, 1.3f * 1.04f + 1e-4f);

            // Upright, the cockerel faces 3π/4 ± 0.17 whatever the mast's twist.
            if (arriba.x == 0.0f) {
                const glm::mat3 gallo = giro_de(p.gallo, hierro, p.mastil.vertices.size());
                EXPECT_LE(diferencia_angular(rumbo(gallo * glm::vec3(1, 0, 0)), 3.0f * PI / 4.0f),
                          0.17f + 0.02f);
                // Its foot sits 0.95 up the mast.
                const glm::vec3 pie = hierro.vertices[p.mastil.vertices.size()].posicion -
                                      e * (gallo * p.gallo.vertices[0].posicion);
                EXPECT_NEAR(glm::distance(pie, s.posicion), 0.95f * e, 1e-3f);
            }
        }
    }
}

TEST(Remate, BanderinConSuTela) {
    const punta::Piezas& p = punta::piezas();
    float x_max = -1.0f;
    std::size_t punta_tela = 0;
    for (std::size_t i = 0; i < p.tela.vertices.size(); ++i) {
        if (p.tela.vertices[i].posicion.x > x_max) {
            x_max = p.tela.vertices[i].posicion.x;
            punta_tela = i;
        }
    }
    const SitioRemate s{{-3.0f, 6.0f, 1.0f}, {0, 1, 0}, 1.0f};
    for (std::uint64_t semilla = 1; semilla <= 24; ++semilla) {
        Malla hierro, tablero;
        punta::poner_banderin(s, semilla, hierro, tablero);
        ASSERT_EQ(hierro.vertices.size(), p.asta.vertices.size());
        ASSERT_EQ(tablero.vertices.size(), p.tela.vertices.size());
        ASSERT_EQ(tablero.indices.size(), p.tela.indices.size());
        sana(hierro);
        sana(tablero);
        // The cloth's fly end points to −π/4 (± 0.17, and a little more for the ripple), away
        // from where a vane's cockerel looks.
        const glm::vec3 fuera = tablero.vertices[punta_tela].posicion - s.posicion;
        EXPECT_LE(diferencia_angular(rumbo(fuera), -PI / 4.0f), 0.17f + 0.12f);
        // It hangs from 1.29 up the pole and droops 0.07 at the fly end; and it is red.
        EXPECT_NEAR(fuera.y, p.tela.vertices[punta_tela].posicion.y + 1.29f - 0.07f, 0.07f);
        EXPECT_GT(tablero.vertices[0].color.r, 4.0f * tablero.vertices[0].color.g);
        // Distances from the foot do not turn: the pole's give the size, and the hoist edge
        // (x ≤ 0) is only lifted by 1.29, with neither droop nor ripple.
        std::size_t lejos = 0;
        for (std::size_t i = 0; i < p.asta.vertices.size(); ++i) {
            if (glm::length(p.asta.vertices[i].posicion) >
                glm::length(p.asta.vertices[lejos].posicion)) {
                lejos = i;
            }
        }
        const float e = glm::distance(hierro.vertices[lejos].posicion, s.posicion) /
                        glm::length(p.asta.vertices[lejos].posicion);
        int izadas = 0;
        for (std::size_t i = 0; i < p.tela.vertices.size(); ++i) {
            const glm::vec3 v = p.tela.vertices[i].posicion;
            if (v.x > 0.0f) continue;
            ++izadas;
            EXPECT_NEAR(glm::distance(tablero.vertices[i].posicion, s.posicion),
                        e * glm::length(v + glm::vec3(0, 1.29f, 0)), 1e-4f);
        }
        EXPECT_GT(izadas, 4);
    }

    // Everything appended keeps what was there, and the same seed gives the same bytes.
    Malla a, b, c, d;
    a.juntar(Malla::caja({0, 0, 0}, {1, 1, 1}, {1, 1, 1}));
    punta::poner_banderin(s, 9, a, b);
    punta::poner_banderin(s, 9, c, d);
    EXPECT_EQ(b, d);
    EXPECT_EQ(a.indices.size(), 36u + c.indices.size());
    EXPECT_EQ(a.indices[36], 24u + c.indices[0]);
    Malla e, f;
    punta::poner_banderin(s, 10, e, f);
    EXPECT_NE(b, f);
}

// A finished roof: slates, then caps; boards, then collars, then the cloth; the iron of the finial
// on the apex of the roofs that ask for one.
TEST(Generar, CaballetesCollarinesYRemate) {
    const punta::Piezas& p = punta::piezas();
    const std::vector<glm::vec2> circulo = plantas::regular(32, 3.0f);
    Cubierta torre =
        Cubierta::alzada(circulo, std::vector<std::uint8_t>(32, 0), {}, 2, 6.0f, 0.5f, 55.0f, 0.0f)
            .con_semilla(7);
    const Generado sin = torre.generar_de_color(2026, 8, 1);
    EXPECT_TRUE(sin.hierro.vacia());
    torre.remate_punta = RematePunta::Veleta;
    const Generado veleta = torre.generar_de_color(2026, 8, 1);
    torre.remate_punta = RematePunta::Banderin;
    const Generado banderin = torre.generar_de_color(2026, 8, 1);
    EXPECT_EQ(banderin, torre.generar_de_color(2026, 8, 1));

    // One collar on the cone's tip: a spire without a finial, a seat under one.
    ASSERT_EQ(torre.puntas_con_collarin().size(), 1u);
    EXPECT_EQ(sin.tablero.vertices.size(), veleta.tablero.vertices.size() + 4 * 24);
    EXPECT_EQ(banderin.tablero.vertices.size(),
              veleta.tablero.vertices.size() + p.tela.vertices.size());
    EXPECT_EQ(veleta.hierro.vertices.size(), p.mastil.vertices.size() + p.gallo.vertices.size());
    EXPECT_EQ(banderin.hierro.vertices.size(), p.asta.vertices.size());
    EXPECT_EQ(veleta.piezas, sin.piezas);

    // The vane stands on the collar's seat, at the cone's tip.
    const esqueleto::Cierre k = torre.puntas_con_collarin()[0];
    const punta::Collarin c = torre.collarin(2026, k.punto, k.tiempo);
    float abajo = 1e9f;
    for (const motor::malla::Vertice& v : veleta.hierro.vertices) {
        abajo = std::min(abajo, v.posicion.y);
    }
    const float escala = torre.sitio_de_remate(2026).value().escala;
    EXPECT_NEAR(abajo, c.tope.y - 0.08f * escala, 0.01f);
    EXPECT_GT(c.tope.y, torre.cima());
    EXPECT_LT(c.tope.y, torre.cima() + 0.2f);

    // Slates first, then the caps.
    Cubierta casa = a_cuatro_aguas(10, 6, 3).con_semilla(3);
    casa.remate_punta = RematePunta::Banderin;
    const Generado g = casa.generar_de_color(5, 8, 0);
    std::vector<motor::piezas::Pieza> pizarras, tapas;
    casa.filas(pizarras, 5, 8, paleta(0));
    poner_caballetes(casa, tapas, 5, 8, paleta(0));
    ASSERT_EQ(g.piezas.size(), pizarras.size() + tapas.size());
    EXPECT_TRUE(std::equal(tapas.begin(), tapas.end(), g.piezas.begin() + pizarras.size()));
    // The pennant stands near a ridge end.
    EXPECT_EQ(g.hierro.vertices.size(), p.asta.vertices.size());
    const SitioRemate s = casa.sitio_de_remate(5).value();
    EXPECT_NEAR(s.posicion.y, casa.cima() + casa.combado.h(s.posicion.x, s.posicion.z) + 0.1372f,
                1e-4f);

    // Flat: no caps, collars or finial.
    Cubierta plana = a_cuatro_aguas(10, 6, 0.0f);
    plana.remate_punta = RematePunta::Veleta;
    EXPECT_TRUE(plana.generar_de_color(5, 8, 0).hierro.vacia());
}

} // namespace
} // namespace tejados
