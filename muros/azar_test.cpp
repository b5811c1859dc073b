#include "muros/azar.hpp"

#include <array>
#include <cmath>
#include <gtest/gtest.h>

namespace muros::azar {
namespace {

// Reference values from an independent PCG32 (srandom-style seeding: step from 0, add the initial
// value v ^ 0x9e3779b97f4a7c15, step again) written from the published algorithm.
TEST(Azar, SembradoYSacadasSiguenPcg32) {
    EXPECT_EQ(SUMANDO, INCREMENTO * (MULTIPLICADOR + 1));
    struct Caso {
        std::uint64_t semilla, estado;
        std::array<std::uint32_t, 4> sacadas;
    };
    const Caso casos[] = {
        {0, 0x32ee60b44c99a7e3ull, {3916903943u, 3144545670u, 1009639691u, 2523172852u}},
        {42, 0xb0607022dd208545ull, {773677104u, 1412551091u, 2707675441u, 1246434853u}},
        {2026, 0x9be364cfb7c0ba05ull, {148746125u, 228292318u, 419582512u, 4246198742u}},
    };
    for (const Caso& c : casos) {
        Azar a = Azar::nuevo(c.semilla);
        EXPECT_EQ(a.estado, c.estado) << c.semilla;
        for (const std::uint32_t s : c.sacadas) EXPECT_EQ(a.sacar(), s) << c.semilla;
    }
    EXPECT_EQ(Azar::con_sal(40, 2).estado, Azar::nuevo(42).estado);
}

TEST(Azar, UnidadRangoYBajo) {
    Azar a = Azar::nuevo(0);
    EXPECT_FLOAT_EQ(a.unidad(), 0.9119752645492554f);
    EXPECT_FLOAT_EQ(a.unidad(), 0.7321465611457825f);

    // The largest unit draw is 1 − 2^-24 and never 1.
    Azar b = Azar::nuevo(7);
    for (int i = 0; i < 100000; ++i) {
        const float u = b.unidad();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
    }
    EXPECT_EQ(static_cast<float>(0xffffffu) * (1.0f / 16777216.0f), 1.0f - 0x1p-24f);

    // [a, b) scales the unit draw by b − a rounded to a float first.
    Azar c = Azar::nuevo(3), d = c;
    const float u = d.unidad();
    EXPECT_EQ(c.entre(0.96f, 1.04f), 0.96f + 0.07999998f * u);
    Azar e = Azar::nuevo(5);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(e.entre(2.5f, 2.5f), 2.5f);

    Azar f = Azar::nuevo(9), g = f;
    for (int i = 0; i < 100; ++i) EXPECT_EQ(f.bajo(7), g.sacar() % 7);
    Azar h = Azar::nuevo(9);
    EXPECT_EQ(h.bajo(0), 0u);
}

TEST(Azar, HashesPublicados) {
    EXPECT_EQ(hash_posicion(0, 0, 0), 0u);
    EXPECT_EQ(hash_posicion(1, 2, 3), 0x585112d7ea45c760ull);
    EXPECT_EQ(hash_posicion(-1, 0, 5), 0x0e78803e97a0e236ull);
    // Rounded to millimetres, halves away from zero.
    EXPECT_EQ(hash_punto({0.0012f, 0.0019f, 0.0030f}, 1000.0f), hash_posicion(1, 2, 3));
    EXPECT_EQ(hash_punto({-0.0005f, 0.0f, 0.0f}, 1000.0f), hash_posicion(-1, 0, 0));
    EXPECT_EQ(hash_punto({NAN, INFINITY, 0.0f}, 1000.0f),
              hash_posicion(0, INT64_MAX, 0)); // saturating

    // Rounded to centimetres: (123, -50, 200).
    EXPECT_EQ(hash_centimetro({0.0f, 0.0f, 0.0f}), 0u);
    EXPECT_EQ(hash_centimetro({1.234f, -0.5f, 2.0f}), 0x32d8ae56u);
    EXPECT_EQ(hash_centimetro({1.2349f, -0.4951f, 1.9951f}), 0x32d8ae56u);

    EXPECT_EQ(splitmix64(0), 0u);
    EXPECT_EQ(splitmix64(1), 0x5692161d100b05e5ull);
    EXPECT_EQ(splitmix64(0x123456789ull), 0x5189f682b434caf2ull);
}

TEST(Ruido, ValoresDeLaRejilla) {
    EXPECT_NEAR(ruido({0, 0, 0}, 7), 0.12639047837033646f, 1e-6f);
    EXPECT_NEAR(ruido({1, 2, 3}, 7), 0.08329900053406569f, 1e-6f);
    // −0.5 lies in cell −1 at fraction 0.5: halfway between the corners −1 and 0 along x.
    EXPECT_NEAR(ruido({-1, 0, 0}, 7), -0.9751277943083848f, 1e-6f);
    EXPECT_NEAR(ruido({-0.5f, 0, 0}, 7), 0.5f * (ruido({-1, 0, 0}, 7) + ruido({0, 0, 0}, 7)),
                1e-6f);
}

TEST(Ruido, AcotadoContinuoYDependienteDeLaSemilla) {
    Azar a = Azar::nuevo(11);
    int distintos = 0;
    for (int i = 0; i < 20000; ++i) {
        const glm::vec3 p(a.entre(-50, 50), a.entre(-50, 50), a.entre(-50, 50));
        const float v = ruido(p, 3);
        ASSERT_GE(v, -1.0f);
        ASSERT_LE(v, 1.0f);
        // Lipschitz-like: a tiny step moves the value a little (smoothstep slope ≤ 1.5 per axis).
        const float w = ruido(p + glm::vec3(1e-3f), 3);
        ASSERT_LT(std::fabs(v - w), 0.02f);
        if (ruido(p, 4) != v) ++distintos;
    }
    EXPECT_GT(distintos, 19000);
    // Far outside the 32-bit lattice the cells saturate instead of overflowing.
    EXPECT_TRUE(std::isfinite(ruido({1e30f, -1e30f, 0.5f}, 1)));
}

} // namespace
} // namespace muros::azar
