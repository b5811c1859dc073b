#include "motor/mates.hpp"
#include "muros/generar.hpp"
#include "muros/huecos.hpp"
#include "muros/muros_test.hpp"
#include "muros/relleno.hpp"
#include "muros/tramo.hpp"

#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace muros {
namespace {

using namespace prueba;
using motor::malla::Malla;

std::size_t cuadros(const Malla& m) {
    EXPECT_EQ(m.vertices.size() % 4, 0u);
    EXPECT_EQ(m.indices.size(), m.vertices.size() / 4 * 6);
    return m.vertices.size() / 4;
}

TEST(Cuadro, MiraLejosDeDesde) {
    const std::array<glm::vec3, 4> q{glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(1, 1, 0),
                                     glm::vec3(0, 1, 0)};
    struct Caso {
        glm::vec3 desde;
        glm::vec3 normal;
        bool al_reves;
    };
    for (const Caso& c : {Caso{{0.5f, 0.5f, -1.0f}, {0, 0, 1}, false},
                          Caso{{0.5f, 0.5f, 1.0f}, {0, 0, -1}, true}}) {
        Malla m;
        m.vertices.push_back({}); // the indices start at the mesh's vertex count
        cuadro(m, q, c.desde, COLOR_RELLENO);
        ASSERT_EQ(m.vertices.size(), 5u);
        EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{1, 2, 3, 1, 3, 4}));
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(m.vertices[1 + i].posicion, q[c.al_reves ? 3 - i : i]);
            EXPECT_EQ(m.vertices[1 + i].normal, c.normal);
            EXPECT_EQ(m.vertices[1 + i].color, COLOR_RELLENO);
        }
        // Counter-clockwise seen from the side the normal points to.
        const glm::vec3 a = m.vertices[1].posicion, b = m.vertices[2].posicion,
                        d = m.vertices[3].posicion;
        EXPECT_GT(glm::dot(glm::cross(b - a, d - a), c.normal), 0.0f);
    }
    // Without area the normal falls back to +y.
    Malla m;
    cuadro(m, {glm::vec3(1), glm::vec3(1), glm::vec3(1), glm::vec3(1)}, glm::vec3(0),
           COLOR_RELLENO);
    EXPECT_EQ(m.vertices[0].normal, glm::vec3(0, 1, 0));
}

TEST(Rellenar, UnMuroLibreDe5mEsUnaCajaCerrada) {
    const Muro muro = Muro::por({{0, 0}, {5, 0}}, 3, 2.0f);
    const Generado g = generar(muro, 16, sin_camino);
    const Malla& m = g.relleno;
    // From s = 0.12 to 4.88 in 48 steps: 49 sections, 48 × 4 sides and 2 caps.
    ASSERT_EQ(cuadros(m), 194u);
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const motor::malla::Vertice& v : m.vertices) {
        EXPECT_EQ(v.color, COLOR_RELLENO);
        x0 = std::min(x0, v.posicion.x);
        x1 = std::max(x1, v.posicion.x);
        y0 = std::min(y0, v.posicion.y);
        y1 = std::max(y1, v.posicion.y);
        EXPECT_NEAR(std::fabs(v.posicion.z), 0.6f * muro.grosor / 2.0f, 1e-5f);
    }
    EXPECT_NEAR(x0, 0.12f, 1e-4f);
    EXPECT_NEAR(x1, 4.88f, 1e-4f);
    EXPECT_FLOAT_EQ(y0, -0.03f);
    EXPECT_LT(y1, 2.0f);
    // Every face of the prism looks away from its inside, and winds counter-clockwise.
    const glm::vec3 centro((x0 + x1) / 2.0f, (y0 + y1) / 2.0f, 0.0f);
    for (std::size_t q = 0; q < m.vertices.size(); q += 4) {
        const glm::vec3 medio = (m.vertices[q].posicion + m.vertices[q + 1].posicion +
                                 m.vertices[q + 2].posicion + m.vertices[q + 3].posicion) /
                                4.0f;
        const glm::vec3 n = m.vertices[q].normal;
        EXPECT_GT(glm::dot(medio - centro, n), 0.0f) << q;
        const glm::vec3 a = m.vertices[q].posicion;
        EXPECT_GT(
            glm::dot(glm::cross(m.vertices[q + 1].posicion - a, m.vertices[q + 2].posicion - a), n),
            0.0f);
    }
}

TEST(Rellenar, UnPasoParteLaCajaYUnArcoLaLevanta) {
    const Muro muro = Muro::por({{0, 0}, {5, 0}}, 3, 3.0f);
    Tramo t(muro, 16, sin_camino, sin_edificios);
    ASSERT_TRUE(t.hasta_el_remate());

    // A path from 2.0 to 3.0: no section at the samples inside (1.88, 3.12); 18 on each side.
    t.huecos = {hueco_paso(2.0f, 3.0f, std::nullopt)};
    EXPECT_FALSE(t.alto_de_relleno(1.9f));
    EXPECT_FALSE(t.alto_de_relleno(3.1f));
    t.rellenar();
    EXPECT_EQ(cuadros(t.resultado.relleno), 2u * (17u * 4u + 2u));
    for (const motor::malla::Vertice& v : t.resultado.relleno.vertices) {
        EXPECT_FALSE(v.posicion.x > 1.88f && v.posicion.x < 3.12f) << v.posicion.x;
    }

    // Under an arch the core starts half the ring above its inner curve, up to r + 0.12 from its
    // centre; further off, just below the ground.
    const Arco arco{2.5f, 0.5f, 1.0f, 0.3f};
    t.huecos = {hueco_paso(2.0f, 3.0f, arco)};
    const struct {
        float s, fondo;
    } casos[] = {
        {2.5f, 0.5f + 1.0f + 0.15f},
        {2.8f, std::sqrt(0.25f - 0.09f) + 1.15f},
        {3.05f, 1.15f}, // beyond the radius, within 0.12
        {3.2f, -0.03f},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.s);
        const auto a = t.alto_de_relleno(c.s);
        ASSERT_TRUE(a);
        EXPECT_FLOAT_EQ(a->first, c.fondo);
    }
    // The same under the arch of an opening.
    Recto r{};
    r.arco = arco;
    r.dintel = 1.0f;
    r.cima = 1.5f;
    t.huecos = {hueco_recto(2.0f, 3.0f, r)};
    EXPECT_FLOAT_EQ(t.alto_de_relleno(2.5f)->first, 1.65f);
    // Over a lintel without an arch, from the lintel's middle.
    r.arco.reset();
    t.huecos = {hueco_recto(2.0f, 3.0f, r)};
    EXPECT_FLOAT_EQ(t.alto_de_relleno(1.9f)->first, 1.25f);
    EXPECT_FLOAT_EQ(t.alto_de_relleno(1.85f)->first, -0.03f);
}

TEST(Rellenar, CajaBajoElAlfeizarDeUnaVentanaNoDeUnaPuerta) {
    // The window's sill box tops out 0.07 under the sill; a door leaves the one box of the run.
    for (const float alfeizar : {0.9f, 0.0f}) {
        SCOPED_TRACE(alfeizar);
        Muro muro = Muro::por({{0, 0}, {5, 0}}, 3, 2.6f);
        muro.vanos = {vano({2.5f, 0.0f}, 0.8f, alfeizar, 1.0f)};
        Tramo t(muro, 16, sin_camino, sin_edificios);
        ASSERT_TRUE(t.hasta_el_remate());
        ASSERT_EQ(t.rectos.size(), 1u);
        const float v = t.rectos[0].recto.alfeizar;
        t.rellenar();
        const Malla& m = t.resultado.relleno;
        std::size_t bajo_alfeizar = 0;
        for (const motor::malla::Vertice& p : m.vertices) {
            if (p.posicion.y == v - 0.07f) ++bajo_alfeizar;
        }
        if (alfeizar > 0.0f) {
            EXPECT_GT(v, 0.8f);
            EXPECT_GT(bajo_alfeizar, 0u);
            EXPECT_GT(cuadros(m), 194u);
        } else {
            EXPECT_EQ(bajo_alfeizar, 0u);
            EXPECT_EQ(cuadros(m), 194u);
        }
    }
}

TEST(Rellenar, LosMurosRevocadosSoloDetrasDeLoQueSeVe) {
    // Bare stone selected: no patches, no bare base, so no core.
    Muro muro = lado_de_casa(6.0f, 4.0f);
    muro.sin_revoco = true;
    EXPECT_TRUE(generar(muro, 16, sin_camino).relleno.vacia());

    // Plastered: the core runs along the bare base, narrower than the wall, and behind the
    // patches; nowhere higher than what may show.
    muro.sin_revoco = false;
    Tramo t(muro, 16, sin_camino, sin_edificios);
    ASSERT_TRUE(t.hasta_el_remate());
    ASSERT_TRUE(t.zocalo);
    float techo = t.zocalo->alto + 0.38f;
    for (const revoco::Calva& c : t.calvas)
        techo = std::max(techo, c.altura + c.medio_alto + 0.22f);
    t.rellenar();
    ASSERT_FALSE(t.resultado.relleno.vacia());
    for (const motor::malla::Vertice& v : t.resultado.relleno.vertices) {
        EXPECT_LE(v.posicion.y, techo + 1e-5f);
        EXPECT_NEAR(std::fabs(v.posicion.z), 0.4f * muro.grosor / 2.0f, 1e-5f);
        EXPECT_GE(v.posicion.x, -0.4f * 0.25f - 1e-5f);
        EXPECT_LE(v.posicion.x, 6.0f + 0.4f * 0.25f + 1e-5f);
    }
}

} // namespace
} // namespace muros
