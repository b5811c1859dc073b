#include "motor/comprobar_test.hpp"
#include "motor/mates.hpp"
#include "tejados/punta.hpp"

#include <barrier>
#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <tuple>

namespace tejados::punta {
namespace {

using motor::malla::Malla;
using motor::malla::Vertice;

// Every triangle's face normal agrees with the vertex normals at its corners (zero-area triangles,
// as at a lathe tip, have no face to agree with).
void normales_sanas(const Malla& m) {
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (const std::uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
    for (const Vertice& v : m.vertices) {
        for (int k = 0; k < 3; ++k) ASSERT_TRUE(std::isfinite(v.posicion[k]));
        ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-5f);
        ASSERT_EQ(v.color, glm::vec3(1.0f));
    }
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const Vertice& a = m.vertices[m.indices[t]];
        const Vertice& b = m.vertices[m.indices[t + 1]];
        const Vertice& c = m.vertices[m.indices[t + 2]];
        const glm::vec3 cara = glm::cross(b.posicion - a.posicion, c.posicion - a.posicion);
        if (glm::length(cara) < 1e-9f) continue;
        const glm::vec3 n = glm::normalize(cara);
        for (const Vertice* v : {&a, &b, &c}) ASSERT_GT(glm::dot(n, v->normal), 0.0f) << t;
    }
}

// The mesh with every group of vertices at exactly the same position made one: the surface a
// rasteriser sees, where two triangles meet only if they share their corners.
Malla soldada(const Malla& m) {
    std::map<std::tuple<float, float, float>, std::uint32_t> sitio;
    Malla r;
    std::vector<std::uint32_t> nuevo(m.vertices.size());
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        const glm::vec3 p = m.vertices[i].posicion;
        const auto [it, hecho] = sitio.emplace(std::make_tuple(p.x, p.y, p.z),
                                               static_cast<std::uint32_t>(r.vertices.size()));
        if (hecho) r.vertices.push_back(m.vertices[i]);
        nuevo[i] = it->second;
    }
    for (const std::uint32_t i : m.indices) r.indices.push_back(nuevo[i]);
    return r;
}

// Area of the triangles whose normal points along +z.
float area_frente(const Malla& m) {
    float area = 0.0f;
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const Vertice& a = m.vertices[m.indices[t]];
        if (a.normal != glm::vec3(0, 0, 1)) continue;
        const glm::vec3 b = m.vertices[m.indices[t + 1]].posicion;
        const glm::vec3 c = m.vertices[m.indices[t + 2]].posicion;
        area += 0.5f * glm::cross(b - a.posicion, c - a.posicion).z;
    }
    return area;
}

TEST(Torno, AnillosPorTramoYEsquinas) {
    Malla m;
    const glm::vec2 uno[] = {{1.0f, 0.0f}};
    torno(m, uno);
    EXPECT_TRUE(m.vacia());

    // Each segment adds its own two rings: 32 vertices and 96 indices.
    const std::vector<glm::vec2> perfil = esfera(1.0f, 0.0f, -1.0f, 1.0f);
    torno(m, perfil);
    EXPECT_EQ(m.vertices.size(), 320u);
    EXPECT_EQ(m.indices.size(), 960u);
    normales_sanas(m);

    // A gentle corner (normals 0.8 apart) shares one normal; a sharp one (0.6) stays hard.
    const auto corner = [](glm::vec2 tercero) {
        Malla t;
        const glm::vec2 p[] = {{1.0f, 0.0f}, {1.0f, 1.0f}, tercero};
        torno(t, p);
        return std::pair{t.vertices[16].normal, t.vertices[32].normal};
    };
    const auto [suave_fin, suave_inicio] = corner({1.0f - 0.6f, 1.0f + 0.8f});
    EXPECT_EQ(suave_fin, suave_inicio);
    EXPECT_GT(suave_fin.y, 0.0f);
    const auto [duro_fin, duro_inicio] = corner({1.0f - 0.8f, 1.0f + 0.6f});
    EXPECT_EQ(duro_fin, glm::vec3(1, 0, 0));
    EXPECT_NEAR(duro_inicio.x, 0.6f, 1e-6f);
    EXPECT_NEAR(duro_inicio.y, 0.8f, 1e-6f);

    // The mast: 30 profile points standing on the y axis from −0.08.
    Malla mast;
    mastil(mast);
    EXPECT_EQ(mast.vertices.size(), 928u);
    normales_sanas(mast);
    float bajo = 1e9f, alto = -1e9f;
    for (const Vertice& v : mast.vertices) {
        bajo = std::min(bajo, v.posicion.y);
        alto = std::max(alto, v.posicion.y);
    }
    EXPECT_EQ(bajo, -0.08f);
    EXPECT_EQ(alto, 0.962f);
    EXPECT_EQ(perfil_asta().size(), 29u);
}

TEST(Tortuga, PasosYRumbo) {
    const Orden corta[] = {{0.01f, 0.0f, 0.0f}};
    EXPECT_EQ(tortuga(corta, {0, 0}, 0).size(), 3u); // 2 steps, not 1
    const Orden ala[] = {{0.26f, 2.0f, 5.0f}};
    EXPECT_EQ(tortuga(ala, {0, 0}, 0).size(), 33u);

    // A quarter circle of radius 1, in two commands: the heading carries over.
    const float cuarto = motor::mates::PI / 4.0f;
    const Orden arco[] = {{cuarto, 1.0f, 1.0f}, {cuarto, 1.0f, 1.0f}};
    const std::vector<glm::vec2> p = tortuga(arco, {0, 0}, 0);
    EXPECT_NEAR(p.back().x, 1.0f, 1e-2f);
    EXPECT_NEAR(p.back().y, 1.0f, 1e-2f);
    // Started at 90°: straight up.
    const Orden recta[] = {{1.0f, 0.0f, 0.0f}};
    const glm::vec2 fin = tortuga(recta, {2, 3}, 90).back();
    EXPECT_NEAR(fin.x, 2.0f, 1e-5f);
    EXPECT_NEAR(fin.y, 4.0f, 1e-5f);

    // A command that asks for endless steps is bounded.
    const Orden enorme[] = {{1e30f, 0.0f, 0.0f}, {NAN, 0.0f, 0.0f}};
    EXPECT_EQ(tortuga(enorme, {0, 0}, 0).size(), 1u + (1u << 20) + 2u);

    EXPECT_EQ(alas()[0].size(), 33u);
    for (const Pluma& pluma : plumas()) EXPECT_GT(pluma.puntos.size(), 40u);
}

TEST(Chapa, CeldasLlenasVaciasYCruzadas) {
    // Negative everywhere: rectangles of at most 4 cells, no walls inside. A row of 10 cells:
    // 4 + 4 + 2, each a strip through the nodes of its long sides (10 + 10 + 6 vertices a face).
    // The shape runs off the grid all round, so the plate is walled along the grid's edge, one
    // wall per cell side: 10 + 1 + 10 + 1, each facing out of the grid.
    Malla llena;
    chapa(
        llena, [](glm::vec2) { return -1.0f; }, {0, 0}, {1.0f, 0.1f}, 0.1f, 0.02f);
    ASSERT_EQ(llena.vertices.size(), 2u * 26u + 22u * 4u);
    for (std::size_t i = 0; i < llena.vertices.size(); ++i) {
        const Vertice& v = llena.vertices[i];
        if (i < 52) {
            EXPECT_EQ(std::abs(v.normal.z), 1.0f);
            EXPECT_EQ(v.posicion.z, 0.01f * v.normal.z);
            continue;
        }
        const glm::vec2 fuera = glm::vec2(v.posicion) - glm::vec2(0.5f, 0.05f);
        EXPECT_EQ(v.normal.z, 0.0f);
        EXPECT_GT(glm::dot(glm::vec2(v.normal), fuera), 0.0f);
        EXPECT_TRUE(std::abs(v.posicion.x - 0.5f) > 0.499f ||
                    std::abs(v.posicion.y - 0.05f) > 0.0499f);
    }
    EXPECT_NEAR(area_frente(llena), 0.1f, 1e-6f);
    normales_sanas(llena);

    Malla vacia;
    chapa(
        vacia, [](glm::vec2) { return 1.0f; }, {0, 0}, {1, 1}, 0.1f, 0.02f);
    EXPECT_TRUE(vacia.vacia());

    // Opposite corners inside: one hexagon (6 + 6 vertices, 4 + 4 triangles) and two walls, then
    // a wall on each grid side from an inside corner to the crossing.
    Malla silla;
    chapa(
        silla, [](glm::vec2 p) { return -4.0f * (p.x - 0.5f) * (p.y - 0.5f); }, {0, 0}, {1, 1},
        1.0f, 0.1f);
    EXPECT_EQ(silla.vertices.size(), 6u + 6u + 8u + 16u);
    EXPECT_EQ(silla.indices.size(), 3u * (4u + 4u + 4u + 8u));
    normales_sanas(silla);

    // Bad grids add nothing and never spin.
    Malla nada;
    const auto disco = [](glm::vec2 p) { return glm::length(p) - 0.3f; };
    chapa(nada, disco, {-1, -1}, {1, 1}, 0.0f, 0.1f);
    chapa(nada, disco, {-1, -1}, {1, 1}, NAN, 0.1f);
    chapa(nada, disco, {1, 1}, {-1, -1}, 0.1f, 0.1f);
    chapa(nada, disco, {-1, -1}, {1, 1}, 1e-9f, 0.1f);
    EXPECT_TRUE(nada.vacia());
}

// Welded, a plate is one closed surface: every edge is met once each way. So no merged run of
// cells leaves a corner of its neighbours halfway along its edge, the two cells either side of a
// cut agree on where it crosses their shared side, and a shape cut off by the grid's edge is
// walled there: no slit for a view to look into the plate through.
TEST(Chapa, SoldadaEsUnaSuperficieCerrada) {
    const Piezas& p = piezas();
    EXPECT_EQ(motor::comprobar::cerrada(soldada(p.gallo)), "") << "cockerel";
    EXPECT_EQ(motor::comprobar::cerrada(soldada(p.tela)), "") << "cloth";
    for (const char c : {'N', 'S', 'E', 'O'}) {
        Malla letra;
        chapa(
            letra, [c](glm::vec2 q) { return campo_letra(c, q); }, {-0.62f, -0.62f}, {0.62f, 0.62f},
            0.02f, 0.07777778f);
        EXPECT_EQ(motor::comprobar::cerrada(soldada(letra)), "") << c;
    }
}

TEST(Chapa, DiscoCerradoYHaciaFuera) {
    Malla m;
    chapa(
        m, [](glm::vec2 p) { return glm::length(p) - 0.3f; }, {-0.4f, -0.4f}, {0.4f, 0.4f}, 0.02f,
        0.05f);
    normales_sanas(m);
    EXPECT_NEAR(area_frente(m), motor::mates::PI * 0.09f, 0.003f);
    float muros = 0.0f;
    for (const Vertice& v : m.vertices) {
        if (v.normal.z != 0.0f) continue;
        EXPECT_NEAR(glm::length(glm::vec2(v.posicion)), 0.3f, 1e-3f);
        EXPECT_GT(glm::dot(glm::vec2(v.normal), glm::normalize(glm::vec2(v.posicion))), 0.99f);
        muros += 1.0f;
    }
    EXPECT_GT(muros, 100.0f);
}

TEST(Campos, LetrasGalloYTela) {
    struct Caso {
        char letra;
        glm::vec2 p;
        float esperado;
    };
    const Caso casos[] = {
        {'E', {-0.28f, 0.2f}, -0.07f}, {'E', {0.0f, 0.5f}, -0.07f},  {'E', {0.2f, 0.25f}, 0.18f},
        {'N', {-0.3f, 0.0f}, -0.07f},  {'N', {0.0f, 0.0f}, -0.07f},  {'O', {0.28f, 0.0f}, -0.07f},
        {'O', {0.0f, 0.0f}, 0.21f},    {'O', {0.0f, 0.48f}, -0.07f}, {'S', {0.0f, 0.015f}, -0.07f},
    };
    for (const Caso& c : casos)
        EXPECT_NEAR(campo_letra(c.letra, c.p), c.esperado, 1e-5f) << c.letra << c.p.x << c.p.y;
    // Any other character draws the S.
    for (const char otra : {'x', 'W', '\0'})
        for (const glm::vec2 p : {glm::vec2(0.1f, 0.2f), glm::vec2(-0.2f, -0.3f)})
            EXPECT_EQ(campo_letra(otra, p), campo_letra('S', p));

    // The cockerel's eye is a hole in its head; its perch and body are solid, the sky is not.
    EXPECT_GT(campo_gallo({0.225f, 0.81f}), 0.0f);
    EXPECT_LT(campo_gallo({0.215f, 0.77f}), 0.0f);
    EXPECT_LT(campo_gallo({0.0f, 0.04f}), 0.0f);
    EXPECT_LT(campo_gallo({-0.15f, 0.4f}), 0.0f);
    EXPECT_GT(campo_gallo({0.0f, 0.45f}), 0.0f); // a wing groove
    EXPECT_GT(campo_gallo({0.35f, 0.3f}), 0.0f);

    // The cloth: solid at the hoist, open in the swallow-tail notch.
    EXPECT_LT(campo_tela({0.3f, -0.13f}), 0.0f);
    EXPECT_GT(campo_tela({0.75f, -0.13f}), 0.0f);
    EXPECT_LT(campo_tela({0.75f, -0.07f}), 0.0f);
    EXPECT_NEAR(campo_tela({-0.1f, -0.13f}), 0.1f - 0.004f, 1e-6f);
}

TEST(Piezas, MallasDelRemate) {
    const Piezas& p = piezas();
    for (const Malla* m : {&p.mastil, &p.gallo, &p.asta, &p.tela}) {
        ASSERT_FALSE(m->vacia());
        normales_sanas(*m);
    }
    EXPECT_EQ(p.asta.vertices.size(), 28u * 32u);

    // The cockerel: perch bottom at y = 0, beak towards +x, 0.007 thick.
    glm::vec3 lo(1e9f), hi(-1e9f), pico(0.0f);
    for (const Vertice& v : p.gallo.vertices) {
        lo = glm::min(lo, v.posicion);
        hi = glm::max(hi, v.posicion);
        if (v.posicion.x >= pico.x) pico = v.posicion;
    }
    EXPECT_NEAR(lo.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hi.z - lo.z, 0.007f, 1e-6f);
    EXPECT_NEAR(pico.x, (0.354f - 0.03f) * 0.5f, 2e-3f);
    EXPECT_NEAR(pico.y, (0.795f - 0.024f) * 0.5f, 5e-3f);

    // The mast carries the cross and its four letters at height 0.68.
    EXPECT_GT(p.mastil.vertices.size(), 928u + 48u);
    float lejos = 0.0f;
    for (std::size_t i = 928; i < p.mastil.vertices.size(); ++i) {
        const glm::vec3 v = p.mastil.vertices[i].posicion;
        EXPECT_NEAR(v.y, 0.68f, 0.06f);
        lejos = std::max(lejos, std::max(std::abs(v.x), std::abs(v.z)));
    }
    EXPECT_NEAR(lejos, 0.37f + 0.09f * 0.37f, 0.01f);

    // The cloth hangs from its hoist at x = 0 and reaches 0.82.
    glm::vec3 tlo(1e9f), thi(-1e9f);
    for (const Vertice& v : p.tela.vertices) {
        tlo = glm::min(tlo, v.posicion);
        thi = glm::max(thi, v.posicion);
    }
    EXPECT_NEAR(tlo.x, 0.0f, 0.005f);
    EXPECT_NEAR(thi.x, 0.82f, 0.01f);
}

TEST(Piezas, UnaSolaVezEntreHilos) {
    constexpr int HILOS = 8;
    std::barrier salida(HILOS);
    const Piezas* vistas[HILOS] = {};
    {
        std::vector<std::jthread> hilos;
        for (int h = 0; h < HILOS; ++h)
            hilos.emplace_back([&, h] {
                salida.arrive_and_wait();
                vistas[h] = &piezas();
                (void)alas();
                (void)plumas();
            });
    }
    for (const Piezas* v : vistas) EXPECT_EQ(v, &piezas());
    // The shared value is what a fresh build gives.
    EXPECT_EQ(piezas(), construir_piezas());
}

} // namespace
} // namespace tejados::punta
