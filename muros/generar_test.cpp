/*
 * Tests for the wall entries in generar.hpp and the course walk in tramo.hpp. Too-short strokes
 * give an empty result. Granite is generated from a scaled copy. A closed wall with corners is its
 * sides' results joined, and a round wall is one closed run whose seam moves away from a path.
 * Other tests cover the path width that cuts a gap, invariants over seeded random walls, sides
 * that match whether built in threads or one after another, and bad stone measures.
 */
#include "motor/mates.hpp"
#include "muros/azar.hpp"
#include "muros/generar.hpp"
#include "muros/kit.hpp"
#include "muros/muros_test.hpp"
#include "muros/tramo.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <thread>

namespace muros {
namespace {

using namespace prueba;

// A closed square with one corner at the origin; with `cerrado` set, the stretch from the last
// point back to the first belongs to the wall.
Muro cuadrado(float lado, std::uint64_t semilla, float alto) {
    Muro m = Muro::por({{0, 0}, {lado, 0}, {lado, lado}, {0, lado}}, semilla, alto);
    m.cerrado = true;
    return m;
}

// A door 1 m wide and 1.8 m high.
Vano puerta(glm::vec2 sitio) {
    return vano(sitio, 1.0f, 0.0f, 1.8f);
}

TEST(Generar, UnTrazoDemasiadoCortoNoDaNada) {
    // The threshold for an empty result lies between the 0.2 m stroke here and the 3 m stroke
    // below; one point, or no points at all, also gives nothing.
    EXPECT_TRUE(generar(Muro::por({{0, 0}, {0.2f, 0}}, 1, 2.0f), 16, sin_camino).vacio());
    EXPECT_TRUE(generar(Muro::por({{1, 1}}, 1, 2.0f), 16, sin_camino).vacio());
    EXPECT_TRUE(generar(Muro{}, 16, sin_camino).vacio());
    EXPECT_FALSE(generar(Muro::por({{0, 0}, {3, 0}}, 1, 2.0f), 16, sin_camino).vacio());
}

TEST(Generar, ElGranitoSeLevantaSobreUnaCopiaMenuda) {
    Muro granito = Muro::por({{0, 0}, {4, 0}}, 5, 2.0f);
    granito.piedra = 1;
    const Muro antes = granito;
    const Generado g = generar_junto(granito, 16, sin_camino, sin_edificios);
    // The granite scaling must happen on a copy: the caller's record compares equal to its state
    // before the call.
    EXPECT_EQ(granito, antes);

    Muro menudo = granito;
    // 0.34 and 0.26 are the stone measures this record carries, so the scaled copy has 0.289 and
    // 0.221, as the next two checks confirm.
    menudo.tamano_piedra = 0.34f * 0.85f;
    menudo.alto_piedra = 0.26f * 0.85f;
    EXPECT_FLOAT_EQ(menudo.tamano_piedra, 0.289f);
    EXPECT_FLOAT_EQ(menudo.alto_piedra, 0.221f);
    EXPECT_EQ(g, generar_de_su_medida(menudo, 16, sin_camino, sin_edificios));
    // Generating the unscaled record gives a different result, so the scaling changes the output
    // rather than being a no-op.
    EXPECT_NE(g, generar_de_su_medida(granito, 16, sin_camino, sin_edificios));
    // `generar` is `generar_junto` with no building anywhere.
    EXPECT_EQ(generar(granito, 16, sin_camino), g);
}

TEST(Generar, UnMuroCerradoConEsquinasSeJuntaDeSusLados) {
    const Muro m = cuadrado(4.0f, 9, 1.5f);
    const std::vector<Muro> lados = m.lados();
    ASSERT_EQ(lados.size(), 4u);
    Generado esperado;
    // The expected result is built by hand: each side is generated as its own run, and the results
    // are joined in side order.
    for (const Muro& l : lados) esperado.juntar(generar_tramo(l, 16, sin_camino, sin_edificios));
    const Generado g = generar(m, 16, sin_camino);
    EXPECT_EQ(g, esperado);

    // Each shared corner appears once in the ground polyline.
    std::size_t puntos = 0;
    for (const Muro& l : lados) {
        puntos += generar_tramo(l, 16, sin_camino, sin_edificios).recorrido.size();
    }
    // Joining four sides drops the shared point at each of the three joins. For example, four
    // sides of 10 points each give 37 points; the corner from the last side back to the first is
    // not merged.
    EXPECT_EQ(g.recorrido.size(), puntos - 3);
    // No two consecutive ground points are closer than 1 mm, so no corner appears twice after
    // joining.
    for (std::size_t i = 1; i < g.recorrido.size(); ++i) {
        EXPECT_GE(glm::length(g.recorrido[i] - g.recorrido[i - 1]), 0.001f);
    }
}

TEST(Generar, UnMuroRedondoEsUnSoloTramoCerrado) {
    const Muro m = redondo(32, 3.0f, 4, 1.2f);
    // A round wall has no sides, so `generar` sends it straight to a single run.
    ASSERT_TRUE(m.lados().empty());
    const Generado g = generar(m, 16, sin_camino);
    EXPECT_EQ(g, generar_tramo(m, 16, sin_camino, sin_edificios));
    // The closed run's polyline ends exactly where it starts.
    EXPECT_EQ(glm::length(g.recorrido.front() - g.recorrido.back()), 0.0f);
}

TEST(Generar, LaCosturaVaLejosDelCamino) {
    // A path crosses the round wall at +x: the seam goes opposite, at −x.
    const Sonda camino = [](glm::vec2 p) { return p.x > 2.5f ? 1.0f : 0.0f; };
    const Generado g = generar(redondo(32, 3.0f, 4, 1.2f), 16, camino);
    // On this wall of radius 3, a first point with x below −2.7 and y near 0 lies on the side
    // opposite the path.
    EXPECT_LT(g.recorrido.front().x, -2.7f);
    EXPECT_NEAR(g.recorrido.front().y, 0.0f, 0.4f);
    // Without a path or opening the seam stays where the stroke starts.
    const Generado sin = generar(redondo(32, 3.0f, 4, 1.2f), 16, sin_camino);
    EXPECT_GT(sin.recorrido.front().x, 2.7f);
}

TEST(Generar, UnPasoDe30cmCortaElMuroYUnoDe29No) {
    const Muro m = Muro::por({{0, 0}, {8, 0}}, 3, 1.2f);
    const auto franja = [](float hasta) {
        // The band starts at 3.98, just before the 4.0 sample, so the first sample inside it is
        // always 4.0.
        return Sonda([hasta](glm::vec2 p) { return p.x >= 3.98f && p.x <= hasta ? 1.0f : 0.0f; });
    };
    // Path samples fall every 0.05 m from 4.0: a band to 4.27 gives a gap of 0.25 m, one to 4.31
    // a gap of 0.3 m.
    const Sonda estrecha = franja(4.27f), ancha = franja(4.31f);
    Banco b{m, estrecha};
    // `Banco` runs the run's phases only up to opening paths, so the test can read `pasos` and
    // `huecos` before any stones are laid.
    const Tramo& estrecho = b.hasta(Fase::abrir_pasos);
    EXPECT_EQ(estrecho.pasos.size(), 1u);
    // The narrow band records a path but cuts no gap.
    EXPECT_TRUE(estrecho.huecos.empty());
    // The same `Banco` is run again with a different probe.
    b.camino = ancha;
    EXPECT_EQ(b.hasta(Fase::abrir_pasos).huecos.size(), 1u);
    // The stones leave the gap clear.
    const Generado g = generar(m, 16, ancha);
    for (const motor::piezas::Pieza& p : g.piezas) {
        // No stone centre lies inside the 0.3 m gap.
        EXPECT_FALSE(p.posicion.x > 4.0f && p.posicion.x < 4.3f) << p.posicion.x;
    }
}

// Walls of every kind from one seed: free, closed, building sides with and without plaster,
// with openings and paths.
Muro muro_al_azar(std::uint64_t semilla) {
    azar::Azar a = azar::Azar::nuevo(semilla);
    // Between 2 and 6 points, each 1 to 6 m from the last in a random direction.
    const int n = 2 + static_cast<int>(a.bajo(5));
    std::vector<glm::vec2> p;
    glm::vec2 q{a.entre(-5, 5), a.entre(-5, 5)};
    for (int i = 0; i < n; ++i) {
        p.push_back(q);
        const float ang = a.entre(0.0f, motor::mates::DOS_PI);
        q += a.entre(1.0f, 6.0f) * glm::vec2(std::cos(ang), std::sin(ang));
    }
    Muro m = Muro::por(p, semilla, a.entre(0.5f, 4.0f));
    m.piedra = a.bajo(3);
    // Kinds of wall: 0 is open, 1 is a closed free wall, 2 is a plastered building, 3 is a bare
    // building; closing needs at least three points.
    const auto tipo = a.bajo(4);
    if (tipo >= 1 && n >= 3) m.cerrado = true;
    if (tipo >= 2 && m.cerrado) {
        m.tope = a.entre(2.0f, 11.0f);
        // Building heights run from the top up to 1.5 m above it.
        for (float& h : m.alturas) h = *m.tope + a.entre(0.0f, 1.5f);
        m.fuera = a.bajo(2) ? 1.0f : -1.0f;
        m.sin_revoco = tipo == 3;
    }
    for (std::uint32_t i = a.bajo(3); i > 0; --i) {
        // Each opening sits 0.5 m along x and 0.2 m off a randomly chosen stroke point; its
        // measures are then replaced.
        Vano v = puerta(p[a.bajo(static_cast<std::uint32_t>(p.size()))] + glm::vec2(0.5f, 0.2f));
        v.alfeizar = a.bajo(2) ? 0.0f : a.entre(0.5f, 1.2f);
        v.alto = a.entre(0.6f, 2.2f);
        v.ancho = a.entre(0.5f, 2.0f);
        v.valor_b = a.bajo(3) == 0 ? 0.24f : 0.0f;
        v.marca_a = a.bajo(3) == 0;
        v.marca_b = a.bajo(3) == 0;
        v.ventana = v.alfeizar > 0.0f;
        m.vanos.push_back(v);
    }
    return m;
}

TEST(Generar, InvariantesSobreMurosAlAzar) {
    const std::uint32_t menudas = 16;
    for (std::uint64_t semilla = 1; semilla <= 60; ++semilla) {
        SCOPED_TRACE(semilla);
        const Muro m = muro_al_azar(semilla);
        const glm::vec2 centro_camino = m.puntos.front() + glm::vec2(1.0f, 0.0f);
        const Sonda camino = [centro_camino](glm::vec2 p) {
            return glm::length(p - centro_camino) < 0.7f ? 1.0f : 0.0f;
        };
        const Generado g = generar(m, menudas, camino);
        // Generation depends only on its inputs: a second call gives an equal result.
        EXPECT_EQ(g, generar(m, menudas, camino)); // the same record gives the same bytes

        glm::vec2 lo(motor::mates::MAX), hi(-motor::mates::MAX);
        float alto = 0.0f;
        for (const glm::vec2& p : m.puntos) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        for (float h : m.alturas) alto = std::max(alto, h);
        // For example, a wall 0.6 m thick lets stones lie up to 1.4 m outside the box of its
        // points.
        const float holgura = 1.5f * m.grosor + 0.5f;
        for (const motor::piezas::Pieza& p : g.piezas) {
            ASSERT_LT(p.variante, kit::variantes(menudas));
            EXPECT_GE(p.escala.x, 0.04f);
            EXPECT_GE(p.escala.y, 0.04f);
            EXPECT_GE(p.escala.z, 0.04f);
            EXPECT_NEAR(
                glm::length(glm::vec4(p.rotacion.x, p.rotacion.y, p.rotacion.z, p.rotacion.w)),
                1.0f, 1e-5f);
            EXPECT_GE(p.posicion.x, lo.x - holgura);
            EXPECT_LE(p.posicion.x, hi.x + holgura);
            // Plan y maps to world z; world y is height.
            EXPECT_GE(p.posicion.z, lo.y - holgura);
            EXPECT_LE(p.posicion.z, hi.y + holgura);
            EXPECT_GE(p.posicion.y, -0.05f);
            // Stones stay between just below the ground and 0.1 m above the highest point given in
            // `alturas`.
            EXPECT_LE(p.posicion.y, alto + 0.1f);
            EXPECT_TRUE(std::isfinite(p.color.r + p.color.g + p.color.b));
        }
    }
}

TEST(Generar, LosLadosCaenIgualEnHilosQueUnoTrasOtro) {
    Muro m = cuadrado(5.0f, 21, 4.0f);
    m.tope = 4.0f;
    m.fuera = 1.0f;
    m.vanos = {puerta({2.5f, 0.0f})};
    const std::vector<Muro> lados = m.lados();
    ASSERT_EQ(lados.size(), 4u);
    std::vector<Generado> en_hilos(lados.size());
    {
        std::vector<std::jthread> hilos;
        for (std::size_t i = 0; i < lados.size(); ++i) {
            // Each thread writes only its own slot, so the threads share no output.
            hilos.emplace_back([&, i] { en_hilos[i] = generar(lados[i], 16, sin_camino); });
        }
    }
    for (std::size_t i = 0; i < lados.size(); ++i) {
        EXPECT_EQ(en_hilos[i], generar(lados[i], 16, sin_camino));
    }

    // Every side draws its courses from the whole wall's seed: they meet at the corners.
    std::vector<std::vector<Hilada>> hiladas;
    for (const Muro& l : lados) {
        Tramo t(l, 16, sin_camino, sin_edificios);
        // Running only up to the measuring phase is enough to read the course heights each side
        // has drawn.
        ASSERT_TRUE(t.hasta(Fase::medir));
        hiladas.push_back(t.hiladas);
    }
    for (std::size_t i = 1; i < hiladas.size(); ++i) EXPECT_EQ(hiladas[i], hiladas[0]);
}

TEST(Generar, MedidasNulasNoDetienenElAparejo) {
    const float malas[] = {0.0f, -1.0f, std::nanf(""), std::numeric_limits<float>::infinity()};
    // The same bad value is given at once to stone size, course height and thickness. Generation
    // must still finish, and every position and scale must be finite.
    for (float x : malas) {
        SCOPED_TRACE(x);
        Muro m = Muro::por({{0, 0}, {3, 0}}, 2, 1.5f);
        m.tamano_piedra = x;
        m.alto_piedra = x;
        m.grosor = x;
        const Generado g = generar(m, 16, sin_camino);
        for (const motor::piezas::Pieza& p : g.piezas) {
            ASSERT_TRUE(std::isfinite(p.posicion.x + p.posicion.y + p.posicion.z));
            ASSERT_TRUE(std::isfinite(p.escala.x + p.escala.y + p.escala.z));
        }
    }
}

} // namespace
} // namespace muros
