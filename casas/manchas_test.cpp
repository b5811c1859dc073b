#include "casas/casas_test.hpp"
#include "casas/manchas.hpp"
#include "casas/perfil.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

namespace casas::manchas {
namespace {

// A 10 × 6 house 6 m high with a window on its front (z = 0, outward −z) and a spout on its
// side.
Entorno entorno() {
    Entorno e;
    e.semilla = 0x1234567890abcdefull;
    e.alto = 6.0f;
    e.ventanas.push_back({{4.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, -1.0f}, 0.7f, 3.0f});
    e.desagues.push_back({{1.0f, 0.0f}, {10.25f, 6.2f, 3.0f}});
    return e;
}

// Points over the walls and a little around them, from below the ground to above the top.
std::vector<glm::vec3> puntos() {
    std::vector<glm::vec3> p;
    for (int i = 0; i < 6000; ++i) {
        const float t = static_cast<float>(i);
        p.push_back({-0.5f + std::fmod(t * 0.731f, 11.0f), -0.5f + std::fmod(t * 0.0113f, 7.5f),
                     -0.5f + std::fmod(t * 0.379f, 7.0f)});
    }
    return p;
}

TEST(Manchas, HumedadAlPie) {
    const Entorno e = entorno();
    float minimo = 1.0f, maximo = 0.0f;
    for (const glm::vec3 p : puntos()) {
        const float f = pie(p, e);
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
        if (p.y >= 1.5f) {
            EXPECT_EQ(f, 0.0f);
        }
        const float suelo = pie({p.x, 0.0f, p.z}, e);
        EXPECT_GE(suelo, 0.3f);
        EXPECT_LE(suelo, 1.0f);
        minimo = std::min(minimo, suelo), maximo = std::max(maximo, suelo);
    }
    EXPECT_LT(minimo + 0.1f, maximo); // it varies along the foot
    EXPECT_EQ(pie({1, 1.5f, 1}, e), 0.0f);
    for (const float x : prueba::hostiles()) {
        const float f = pie({x, x < 0.0f ? x : 0.0f, x}, e);
        if (std::isfinite(x)) {
            EXPECT_GE(f, 0.0f);
            EXPECT_LE(f, 1.0f);
        } else {
            EXPECT_EQ(f, 0.0f) << x;
        }
    }
}

TEST(Manchas, NuncaPasanDeUno) {
    const Entorno e = entorno();
    bool oscurece = false;
    for (const glm::vec3 p : puntos()) {
        for (const glm::vec3 c :
             {glm::vec3(1.0f), glm::vec3(0.98f, 0.9f, 0.7f), glm::vec3(0.2f, 0.3f, 0.9f)}) {
            const glm::vec3 r = mancha(p, c, e);
            EXPECT_LE(r.r, 1.0f);
            EXPECT_LE(r.g, 1.0f);
            EXPECT_LE(r.b, 1.0f);
            EXPECT_GE(std::min({r.r, r.g, r.b}), 0.0f);
            oscurece = oscurece || r.g < 0.5f * c.g;
        }
    }
    EXPECT_TRUE(oscurece);
    for (const float x : prueba::hostiles()) {
        const glm::vec3 r = mancha({x, x, x}, {2.0f, 0.5f, 0.25f}, e);
        EXPECT_LE(r.r, 1.0f);
        EXPECT_TRUE(std::isfinite(r.r) && std::isfinite(r.g) && std::isfinite(r.b));
    }
}

TEST(Manchas, DondeLlegaCadaMancha) {
    Entorno e = entorno();
    Entorno sin_nada = e;
    sin_nada.ventanas.clear();
    sin_nada.desagues.clear();
    const glm::vec3 c(0.8f, 0.75f, 0.6f);
    Entorno alto_lejos = sin_nada;
    alto_lejos.alto = 1000.0f;

    // The top band: 1.25 m below the top or more is outside it, 0.02 m above it still inside.
    EXPECT_EQ(mancha({2, 4.75f, 0}, c, sin_nada), mancha({2, 4.75f, 0}, c, alto_lejos));
    EXPECT_NE(mancha({2, 6.02f, 0}, c, sin_nada), mancha({2, 6.02f, 0}, c, alto_lejos));
    EXPECT_NE(mancha({2, 5.5f, 0}, c, sin_nada), mancha({2, 5.5f, 0}, c, alto_lejos));

    // The window streak: below the sill in front of the window, not above it, not behind the
    // wall plane by more than 0.1 m, not far to the side.
    const auto con_ventana = [&](glm::vec3 p) { return mancha(p, c, e) != mancha(p, c, sin_nada); };
    EXPECT_TRUE(con_ventana({4.0f, 2.7f, 0.0f}));
    EXPECT_TRUE(con_ventana({4.0f, 2.7f, 0.05f}));
    EXPECT_FALSE(con_ventana({4.0f, 3.2f, 0.0f}));
    EXPECT_FALSE(con_ventana({4.0f, 2.7f, 0.15f}));
    EXPECT_FALSE(con_ventana({4.0f, 2.7f, -0.75f}));
    EXPECT_FALSE(con_ventana({6.0f, 2.7f, 0.0f}));
    EXPECT_LT(mancha({4.0f, 2.7f, 0.0f}, c, e).g, mancha({4.0f, 2.7f, 0.0f}, c, sin_nada).g);

    // The spout streak runs down the wall under the tip.
    EXPECT_TRUE(con_ventana({10.0f, 4.0f, 3.0f}));
    EXPECT_FALSE(con_ventana({10.0f, 4.0f, 4.5f}));
    EXPECT_FALSE(con_ventana({10.0f, 6.5f, 3.0f}));
}

std::vector<motor::malla::Vertice> tenido(motor::malla::Malla m, const Entorno& e,
                                          std::size_t trozo) {
    if (trozo == 0)
        manchar(m, e);
    else
        manchar_en(m, e, trozo);
    return m.vertices;
}

TEST(Manchas, MismosBytesEnCualquierTrozo) {
    const Entorno e = entorno();
    motor::malla::Malla m = prueba::nube(20000, 10, 6, 6);
    for (std::size_t i = 0; i < m.vertices.size(); ++i)
        m.vertices[i].color =
            glm::vec3(0.9f, 0.85f, 0.7f) * (0.8f + 0.2f * static_cast<float>(i % 5) / 5.0f);
    const std::vector<motor::malla::Vertice> uno = tenido(m, e, 20000);
    const std::size_t bytes = uno.size() * sizeof(motor::malla::Vertice);
    for (const std::size_t trozo :
         {std::size_t{0}, std::size_t{10000}, std::size_t{2500}, std::size_t{7}}) {
        const std::vector<motor::malla::Vertice> otro = tenido(m, e, trozo);
        ASSERT_EQ(otro.size(), uno.size());
        EXPECT_EQ(std::memcmp(otro.data(), uno.data(), bytes), 0) << trozo;
    }
    for (std::size_t i = 0; i < m.vertices.size(); i += 97)
        EXPECT_EQ(uno[i].color, mancha(m.vertices[i].posicion, m.vertices[i].color, e));
    EXPECT_EQ(uno[5].posicion, m.vertices[5].posicion);
    EXPECT_EQ(uno[5].normal, m.vertices[5].normal);

    motor::malla::Malla vacia;
    manchar(vacia, e);
    EXPECT_TRUE(vacia.vacia());
}

// 10 000 vertices go in chunks of 4096: three chunks, the last one 1808 long; each vertex is
// visited once.
TEST(Manchas, TrozosDeCuatroMil) {
    const std::size_t trozo = std::max<std::size_t>((10000 + 7) / 8, 4096);
    EXPECT_EQ(motor::hilos::largo_de_trozo(10000, trozo), 4096u);
    std::vector<int> v(10000);
    perfil::en_trozos(std::span(v), trozo, [&](int& x) { ++x; });
    EXPECT_EQ(std::count(v.begin(), v.end(), 1), 10000);
}

} // namespace
} // namespace casas::manchas
