#include "arboles/arboles_test.hpp"
#include "arboles/copa.hpp"
#include "motor/mates.hpp"

#include <gtest/gtest.h>
#include <set>

namespace arboles::copa {
namespace {

using prueba::copa_de;
using prueba::esfera;

float arriba(const Copa& c) {
    float y = -INFINITY;
    for (const Bulto& b : c.bultos) y = std::max(y, b.centro.y + b.radio_arriba);
    return y;
}
float abajo(const Copa& c) {
    float y = INFINITY;
    for (const Bulto& b : c.bultos) y = std::min(y, b.centro.y - b.radio_abajo);
    return y;
}

// Over many seeds: 2 to 5 lobes (every count turns up), fitted from bottom to top, running area
// sums, an outer area no larger than the lobes' and the one the lobes alone give.
TEST(Lobulos, DeDosACincoAjustadosEnAltura) {
    std::set<std::size_t> cuentas;
    for (std::uint64_t s = 0; s < 300; ++s) {
        const Copa c = prueba::crecido(s).copa;
        ASSERT_GE(c.bultos.size(), 2u);
        ASSERT_LE(c.bultos.size(), 5u);
        cuentas.insert(c.bultos.size());
        const float top = arriba(c), bottom = abajo(c);
        EXPECT_GE(top, 0.97f - 1e-5f) << s;
        EXPECT_LT(top, 1.02f + 1e-5f) << s;
        EXPECT_GE(bottom, 0.37f - 1e-5f) << s;
        EXPECT_LT(bottom, 0.43f + 1e-5f) << s;
        ASSERT_EQ(c.areas.size(), c.bultos.size());
        for (std::size_t i = 1; i < c.areas.size(); ++i) EXPECT_GT(c.areas[i], c.areas[i - 1]);
        EXPECT_GT(c.area, 0.0f);
        EXPECT_LE(c.area, c.areas.back());
        EXPECT_EQ(c.area, c.exterior());
    }
    EXPECT_EQ(cuentas, (std::set<std::size_t>{2, 3, 4, 5}));
}

// The top lobe of the fit reaches exactly `top`, drawn first from the same stream.
TEST(Lobulos, LaCimaEsLaPrimeraTirada) {
    for (std::uint64_t s = 0; s < 20; ++s) {
        muros::azar::Azar a = muros::azar::Azar::nuevo(s);
        muros::azar::Azar b = a;
        const Copa c = Copa::lobulos(a, 0.05f, -0.02f);
        const float top = 0.97f + 0.05f * b.unidad();
        const float bottom = 0.37f + 0.06f * b.unidad();
        EXPECT_NEAR(arriba(c), top, 2e-6f);
        EXPECT_NEAR(abajo(c), bottom, 2e-6f);
    }
}

TEST(Bulto, DistanciaEnElCentroYEnLaSuperficie) {
    EXPECT_EQ(esfera({1, 2, 3}, 0.4f).distancia({1, 2, 3}), -0.4f);
    Bulto b;
    b.centro = {0.1f, 0.6f, -0.2f};
    b.radio_x = 0.3f;
    b.radio_z = 0.25f;
    b.radio_arriba = 0.35f;
    b.radio_abajo = 0.2f;
    b.giro = 1.1f;
    // At the centre the lower half counts: min(0.3, 0.2, 0.25).
    EXPECT_EQ(b.distancia(b.centro), -0.2f);
    muros::azar::Azar a = muros::azar::Azar::nuevo(5);
    for (int i = 0; i < 200; ++i) {
        const glm::vec3 dir = direccion(a);
        const glm::vec3 p = b.punto(dir);
        EXPECT_NEAR(b.distancia(p), 0.0f, 1e-5f);
        // The normal points out: a step along it leaves the lobe, a step against it enters.
        const glm::vec3 n = b.normal(p);
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
        EXPECT_GT(b.distancia(p + 0.01f * n), 0.0f);
        EXPECT_LT(b.distancia(p - 0.01f * n), 0.0f);
    }
    // The field grows roughly like a distance just outside.
    EXPECT_NEAR(b.distancia(b.centro + glm::vec3(0, 0.45f, 0)), 0.1f, 0.01f);
}

TEST(Copa, UnionSuave) {
    // Far apart: the plain minimum.
    const Copa lejos = copa_de({esfera({0, 0, 0}, 0.3f), esfera({2, 0, 0}, 0.3f)});
    EXPECT_FLOAT_EQ(lejos.distancia({0.5f, 0, 0}), 0.2f);
    EXPECT_FLOAT_EQ(lejos.distancia({1.5f, 0, 0}), 0.2f);
    // Equidistant: the union dips by 0.06/4 below both.
    const Copa junto = copa_de({esfera({0, 0, 0}, 0.3f), esfera({0.7f, 0, 0}, 0.3f)});
    const glm::vec3 medio(0.35f, 0.0f, 0.0f);
    EXPECT_NEAR(junto.distancia(medio), 0.05f - 0.015f, 1e-6f);
    EXPECT_EQ(Copa().distancia(medio), motor::mates::MAX);
}

TEST(Copa, AreaExterior) {
    const float a = 4.0f * prueba::PI * 0.09f;
    // Two lobes apart: nothing buried. A lobe inside another: only the outer one counts.
    const Copa lejos = copa_de({esfera({0, 0, 0}, 0.3f), esfera({2, 0, 0}, 0.3f)});
    EXPECT_FLOAT_EQ(lejos.areas.back(), 2.0f * a);
    EXPECT_FLOAT_EQ(lejos.area, 2.0f * a);
    const Copa dentro = copa_de({esfera({0, 0, 0}, 0.3f), esfera({0, 0, 0}, 0.1f)});
    EXPECT_LT(dentro.area, 1.05f * a);
    EXPECT_GT(dentro.area, 0.95f * a);
    // Thomsen's approximation is exact for a sphere that does not count as one.
    Bulto girada = esfera({0, 0, 0}, 0.3f);
    girada.giro = 0.5f;
    EXPECT_NEAR(copa_de({girada}).areas.back(), a, 1e-3f * a);
}

TEST(Copa, ALaSuperficie) {
    // One sphere: the point on it along the ray from the centre, with the radial normal.
    const Copa una = copa_de({esfera({0, 1, 0}, 0.3f), esfera({3, 1, 0}, 0.3f)});
    for (const glm::vec3 p0 : {glm::vec3(0.5f, 1.2f, 0.1f), glm::vec3(0.01f, 0.9f, 0.0f)}) {
        glm::vec3 p = p0;
        const Campo c = una.a_la_superficie(p);
        const glm::vec3 r = glm::normalize(p0 - glm::vec3(0, 1, 0));
        EXPECT_NEAR(glm::length(p - (glm::vec3(0, 1, 0) + 0.3f * r)), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::length(c.normal - r), 0.0f, 1e-5f);
    }
    // Generated canopies: points near the surface land on it (within the error of the lobe
    // fields, which are only approximate distances).
    for (std::uint64_t s = 0; s < 20; ++s) {
        const Copa c = prueba::crecido(s).copa;
        muros::azar::Azar a = muros::azar::Azar::nuevo(s);
        for (int i = 0; i < 100; ++i) {
            const Bulto& b = c.bultos[c.elegir(a.unidad())];
            glm::vec3 p = b.punto(direccion(a));
            if (c.distancia(p) <= -0.015f) continue;
            c.a_la_superficie(p);
            EXPECT_NEAR(c.distancia(p), 0.0f, 6e-3f) << s;
        }
    }
}

TEST(Copa, EnSombraYPliegue) {
    const Copa c = copa_de({esfera({0, 0, 0}, 0.3f), esfera({0.5f, 0, 0}, 0.3f)});
    // On the crease between the lobes: a full seam, shaded.
    const En pliegue = c.en({0.25f, 0.0f, 0.2f});
    EXPECT_FLOAT_EQ(pliegue.pliegue, 1.0f);
    EXPECT_EQ(pliegue.lobulo, 0u);
    EXPECT_GE(pliegue.sombra, 0.7f);
    // On the far side of lobe 1: no seam, no hollow, the radial normal.
    const En fuera = c.en({0.8f, 0.0f, 0.0f});
    EXPECT_EQ(fuera.lobulo, 1u);
    EXPECT_EQ(fuera.pliegue, 0.0f);
    EXPECT_EQ(fuera.sombra, 0.0f);
    EXPECT_NEAR(fuera.normal.x, 1.0f, 1e-6f);
    // A lone lobe has no seam anywhere.
    EXPECT_EQ(copa_de({esfera({0, 0, 0}, 0.3f)}).en({0.0f, 0.3f, 0.0f}).pliegue, 0.0f);
}

TEST(Copa, ElegirPorArea) {
    const Copa c = copa_de({esfera({0, 0, 0}, 0.1f), esfera({1, 0, 0}, 0.2f)});
    EXPECT_EQ(c.elegir(0.0f), 0u);
    EXPECT_EQ(c.elegir(0.19f), 0u);
    EXPECT_EQ(c.elegir(0.21f), 1u);
    EXPECT_EQ(c.elegir(0.9999f), 1u);
}

} // namespace
} // namespace arboles::copa
