#include "arboles/arboles_test.hpp"
#include "arboles/corteza.hpp"
#include "motor/comprobar_test.hpp"

#include <gtest/gtest.h>

namespace arboles::corteza {
namespace {

// A straight vertical branch of `puntos` points from `pie` (unit frame), radius `radio`.
esqueleto::Rama recta(glm::vec3 pie, std::size_t puntos, float radio) {
    esqueleto::Rama r;
    for (std::size_t i = 0; i < puntos; ++i) {
        r.puntos.push_back(pie + glm::vec3(0.0f, 0.05f * static_cast<float>(i), 0.0f));
        r.radios.push_back(radio);
    }
    return r;
}

// Generated trees: rings of 20 on the trunk, 12 or 9 elsewhere, p·c + 1 vertices and
// 6c(p − 1) + 3c indices a branch; unit normals, finite positions, colours never negative.
TEST(Corteza, CuentasNormalesYColores) {
    for (std::uint64_t s = 0; s < 16; ++s) {
        const prueba::Crecido c = prueba::crecido(s);
        const float alto = prueba::ALTOS[s % 4];
        const motor::malla::Malla m =
            corteza(c.esqueleto, {3.0f, 0.0f, -2.0f}, static_cast<std::uint32_t>(s), alto, 0.4f);
        std::size_t v = 0, i = 0;
        for (std::size_t k = 0; k < c.esqueleto.ramas.size(); ++k) {
            const esqueleto::Rama& r = c.esqueleto.ramas[k];
            const std::size_t anillo = vertices_por_anillo(k, alto * r.radios[0]);
            if (k == 0) {
                EXPECT_EQ(anillo, 20u);
            }
            const std::size_t p = r.puntos.size();
            v += p * anillo + 1;
            i += 6 * anillo * (p - 1) + 3 * anillo;
        }
        EXPECT_EQ(m.vertices.size(), v);
        EXPECT_EQ(m.indices.size(), i);
        EXPECT_EQ(motor::comprobar::indices_validos(m), "");
        EXPECT_EQ(motor::comprobar::normales_unitarias(m), "") << s;
        for (const motor::malla::Vertice& x : m.vertices)
            for (int j = 0; j < 3; ++j) EXPECT_GE(x.color[j], 0.0f);
    }
}

TEST(Corteza, AnillosPorRadio) {
    EXPECT_EQ(vertices_por_anillo(0, 0.01f), 20u);
    EXPECT_EQ(vertices_por_anillo(1, 0.06f), 9u);
    EXPECT_EQ(vertices_por_anillo(1, std::nextafter(0.06f, 1.0f)), 12u);
    esqueleto::Esqueleto e;
    e.ramas = {recta({0, 0, 0}, 5, 0.03f), recta({0.5f, 1, 0}, 4, 0.06f),
               recta({1, 1, 0}, 4, std::nextafter(0.06f, 1.0f))};
    const motor::malla::Malla m = corteza(e, {}, 1, 1.0f, 0.4f);
    EXPECT_EQ(m.vertices.size(), (5u * 20 + 1) + (4u * 9 + 1) + (4u * 12 + 1));
    EXPECT_EQ(m.indices.size(), (6u * 20 * 4 + 60) + (6u * 9 * 3 + 27) + (6u * 12 * 3 + 36));
}

// Seeds that differ only above bit 31 give the same bark.
TEST(Corteza, SoloLosBitsBajosDeLaSemilla) {
    const prueba::Crecido c = prueba::crecido(7);
    const std::uint64_t a = 0x12345678u, b = a | (0xabcdull << 32);
    EXPECT_EQ(corteza(c.esqueleto, {}, static_cast<std::uint32_t>(a), 5.0f, 0.4f),
              corteza(c.esqueleto, {}, static_cast<std::uint32_t>(b), 5.0f, 0.4f));
    EXPECT_NE(corteza(c.esqueleto, {}, 1, 5.0f, 0.4f), corteza(c.esqueleto, {}, 2, 5.0f, 0.4f));
}

// At and below the ground the flare weight is 1: with a seed whose phase is 0 the ring vertex at
// angle 0 faces a buttress lobe and lies 1.35·(2.3 + κR)·r out, sunk by 0.35·1.3·r.
TEST(Corteza, ContrafuertesAlPie) {
    esqueleto::Esqueleto e;
    e.ramas = {recta({0, -0.012f, 0}, 6, 0.03f)};
    const float alto = 4.0f, r = alto * 0.03f;
    const std::uint32_t semilla = 628u * 5u; // phase φ = (s mod 628)·0.01 = 0
    const motor::malla::Malla m = corteza(e, {}, semilla, alto, 0.4f);
    const float kappa = 0.03f * 1.0f; // r is above the ridge reference radius
    const float R = std::cos(0.0f);   // the ridge at arc length 0 and angle 0
    const glm::vec3 P(0.0f, -0.012f * alto, 0.0f);
    const glm::vec3 v = m.vertices[0].posicion + glm::vec3(0.0f, 0.35f * 1.3f * r, 0.0f);
    EXPECT_NEAR(glm::length(v - P), 1.35f * (2.3f + kappa * R) * r, 1e-5f);
    EXPECT_NEAR(v.y, P.y, 1e-6f);
    // Between lobes (N = 0) there is no buttress.
    const glm::vec3 w = m.vertices[2].posicion; // angle 2π·2/20: 5A = π
    EXPECT_NEAR(glm::length(w - P),
                1.35f * (1.0f + kappa * std::cos(4.0f * 0.2f * 3.14159265f)) * r, 1e-5f);
}

// The tubes face outwards: every ring vertex's normal points away from its branch's centre line.
TEST(Corteza, HaciaFuera) {
    for (std::uint64_t s = 0; s < 8; ++s) {
        const prueba::Crecido c = prueba::crecido(s);
        const float alto = 6.0f;
        const motor::malla::Malla m = corteza(c.esqueleto, {}, 9, alto, 0.4f);
        std::size_t v = 0;
        for (std::size_t k = 0; k < c.esqueleto.ramas.size(); ++k) {
            const esqueleto::Rama& r = c.esqueleto.ramas[k];
            const std::size_t anillo = vertices_por_anillo(k, alto * r.radios[0]);
            for (std::size_t i = 0; i < r.puntos.size(); ++i)
                for (std::size_t j = 0; j < anillo; ++j) {
                    const motor::malla::Vertice& x = m.vertices[v + i * anillo + j];
                    EXPECT_GT(glm::dot(x.normal, x.posicion - alto * r.puntos[i]), 0.0f)
                        << s << " " << k << " " << i << " " << j;
                }
            v += r.puntos.size() * anillo + 1;
        }
    }
}

} // namespace
} // namespace arboles::corteza
