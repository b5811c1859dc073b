#include "arboles/arboles_test.hpp"
#include "arboles/esqueleto.hpp"

#include <gtest/gtest.h>

namespace arboles::esqueleto {
namespace {

using prueba::copa_de;
using prueba::esfera;

// Over many seeds: 2 to 6 branches of at least 4 points, the trunk from 0.012 below the ground at
// radius 0.03 up to the trunk top at 0.88 × 0.03, every other branch starting inside a branch
// grown before it or inside the trunk.
TEST(Crecer, TroncoRamasYArranques) {
    std::size_t menos = 9, mas = 0;
    for (std::uint64_t s = 0; s < 200; ++s) {
        const prueba::Crecido c = prueba::crecido(s);
        const std::vector<Rama>& r = c.esqueleto.ramas;
        ASSERT_GE(r.size(), 2u);
        ASSERT_LE(r.size(), 6u);
        menos = std::min(menos, r.size());
        mas = std::max(mas, r.size());
        for (const Rama& rama : r) {
            ASSERT_GE(rama.puntos.size(), 4u);
            ASSERT_EQ(rama.puntos.size(), rama.radios.size());
            for (std::size_t i = 0; i < rama.puntos.size(); ++i) {
                ASSERT_TRUE(std::isfinite(rama.puntos[i].x) && std::isfinite(rama.puntos[i].y) &&
                            std::isfinite(rama.puntos[i].z));
                ASSERT_GT(rama.radios[i], 0.0f);
            }
        }
        const Rama& tronco = r[0];
        EXPECT_EQ(tronco.puntos[0], glm::vec3(0.0f, -0.012f, 0.0f));
        EXPECT_EQ(tronco.radios[0], 0.03f);
        const std::size_t n = static_cast<std::size_t>(std::ceil(c.tope.y / 0.022f));
        EXPECT_NEAR(glm::length(tronco.puntos[n] - c.tope), 0.0f, 1e-6f) << s;
        EXPECT_FLOAT_EQ(tronco.radios[n], 0.88f * 0.03f);
        for (std::size_t k = 1; k < r.size(); ++k) {
            float mejor = -INFINITY;
            for (std::size_t j = 0; j < r.size(); ++j)
                if (j != k) mejor = std::max(mejor, prueba::dentro_de(r[k].puntos[0], r[j]));
            EXPECT_GT(mejor, 0.0f) << "seed " << s << " branch " << k;
        }
        // Limb ends stay in the canopy.
        for (const Rama& rama : r) EXPECT_LT(c.copa.distancia(rama.puntos.back()), 0.02f) << s;
    }
    EXPECT_EQ(menos, 2u);
    EXPECT_EQ(mas, 6u);
}

// A canopy of two lobes gets two limbs even when the limb draw asks for three: one limb leaves
// the trunk below its top (the other continues the trunk).
TEST(Crecer, DosLobulosDosBrazos) {
    const copa::Copa dos =
        copa_de({esfera({-0.15f, 0.7f, 0}, 0.25f), esfera({0.2f, 0.6f, 0}, 0.2f)});
    const glm::vec3 T(0.04f, 0.3f, 0.0f);
    int pedidas_tres = 0;
    for (std::uint64_t s = 0; s < 40; ++s) {
        muros::azar::Azar a = muros::azar::Azar::nuevo(s);
        muros::azar::Azar mira = a;
        mira.unidad();
        if (mira.unidad() < 0.55f) ++pedidas_tres;
        const Esqueleto e = Esqueleto::crecer(a, dos, T, 1.0f, 0.0f);
        const glm::vec3 E = glm::normalize(e.ramas[0].puntos[14] - e.ramas[0].puntos[13]);
        int brazos = 0;
        for (std::size_t k = 1; k < e.ramas.size(); ++k)
            if (glm::length(e.ramas[k].puntos[0] - (T - 0.09f * E)) < 1e-5f) ++brazos;
        EXPECT_EQ(brazos, 1) << s;
    }
    EXPECT_GT(pedidas_tres, 5);
}

TEST(Curva, ExtremosPuntosYRadios) {
    muros::azar::Azar a = muros::azar::Azar::nuevo(3);
    // A short branch still has three segments.
    const glm::vec3 A(0.0f, 0.3f, 0.0f), B(0.01f, 0.31f, 0.0f);
    const Rama corta = curva(a, A, {0, 1, 0}, B, 0.02f, 0.01f, 0.005f);
    ASSERT_EQ(corta.puntos.size(), 4u);
    EXPECT_EQ(corta.puntos[0], A);
    EXPECT_NEAR(glm::length(corta.puntos[3] - B), 0.0f, 1e-6f);
    // A plain limb: from r0 down to within a hair of r2; 0.5 long → 23 segments.
    const glm::vec3 C(0.3f, 0.7f, 0.2f);
    const Rama larga = curva(a, A, {0, 1, 0}, C, 0.0255f, 0.02f, 0.011f);
    const float L = glm::length(C - A);
    EXPECT_EQ(larga.puntos.size(), static_cast<std::size_t>(std::ceil(L / 0.022f)) + 1);
    EXPECT_FLOAT_EQ(larga.radios.front(), 0.0255f);
    EXPECT_NEAR(larga.radios.back(), 0.011f, 1e-4f);
    for (std::size_t i = 1; i < larga.radios.size(); ++i)
        EXPECT_LT(larga.radios[i], larga.radios[i - 1]);
    // A zero start radius does not divide by zero.
    const Rama cero = curva(a, A, {0, 1, 0}, C, 0.0f, 0.0f, 0.0f);
    for (const float r : cero.radios) EXPECT_EQ(r, 0.0f);
}

TEST(Dentro, QuietoDentroYAtraidoDesdeFuera) {
    const copa::Copa c = copa_de({esfera({0, 0.7f, 0}, 0.3f), esfera({0.4f, 0.7f, 0}, 0.3f)});
    glm::vec3 hondo(0.0f, 0.7f, 0.05f);
    EXPECT_EQ(dentro(c, hondo), glm::vec3(0.0f, 0.7f, 0.05f));
    // Far outside: twelve quarter-steps towards the centroid, whatever the field says.
    const glm::vec3 centroide(0.2f, 0.7f, 0.0f);
    glm::vec3 lejos(100.0f, 50.0f, -80.0f);
    const glm::vec3 inicio = lejos;
    const glm::vec3 r = dentro(c, lejos);
    EXPECT_EQ(r, lejos);
    const glm::vec3 esperado = centroide + std::pow(0.75f, 12.0f) * (inicio - centroide);
    EXPECT_NEAR(glm::length(r - esperado), 0.0f, 1e-3f);
    // Just outside: pulled until 0.08 inside.
    glm::vec3 cerca(0.0f, 1.05f, 0.0f);
    EXPECT_LT(c.distancia(dentro(c, cerca)), -0.08f);
}

} // namespace
} // namespace arboles::esqueleto
