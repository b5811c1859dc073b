/*
 * Unit tests for the maths helpers in motor/mates.hpp. They check the quaternion builders (yaw
 * from a direction, a fixed Euler order, rotation from a frame, shortest arc) against rotations
 * written out with sines and cosines. They also cover normalisation fallbacks, saturating
 * float-to-integer conversions, Euclidean remainders, a total order on floats and the sRGB
 * transfer curves. Each test is independent and needs no shared state.
 */
#include "motor/mates.hpp"

#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace motor::mates {
namespace {

// Compares componentwise, so the tolerance bounds each coordinate rather than the distance.
void espera_cerca(glm::vec3 a, glm::vec3 b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A rotation about a coordinate axis applied to a vector, written out with sines and cosines.
glm::vec3 girar_eje(int eje_i, float a, glm::vec3 v) {
    const float c = std::cos(a), s = std::sin(a);
    // Axis 0 is x, 1 is y, and any other index falls to z; each branch is the right-handed
    // rotation by `a`.
    switch (eje_i) {
    case 0:
        return {v.x, c * v.y - s * v.z, s * v.y + c * v.z};
    case 1:
        return {c * v.x + s * v.z, v.y, -s * v.x + c * v.z};
    default:
        return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
    }
}

TEST(Mates, GuinadaLlevaXSobreLaDireccion) {
    for (const glm::vec2 d : {glm::vec2(1, 0), glm::vec2(0, 1), glm::vec2(-0.6f, 0.8f),
                              glm::vec2(-1, 0), glm::vec2(0.28f, -0.96f)}) {
        // The plane direction (x, y) maps to world (x, 0, y): the quaternion must carry +X onto it
        // and leave +Y fixed.
        const glm::quat q = guinada(d);
        espera_cerca(rotar(q, {1, 0, 0}), {d.x, 0, d.y});
        espera_cerca(rotar(q, {0, 1, 0}), {0, 1, 0});
        // Exact zeros in x and z show the result turns about the vertical axis alone.
        EXPECT_EQ(q.x, 0.0f);
        EXPECT_EQ(q.z, 0.0f);
    }
}

TEST(Mates, SacudidaEsRyRxRz) {
    const float a = 0.3f, b = -0.7f, c = 1.1f;
    const glm::quat q = sacudida(a, b, c);
    // The nesting applies z first, then x, then y, which is Ry(a)·Rx(b)·Rz(c) acting on v.
    for (const glm::vec3 v : {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0.2f, -0.5f, 0.9f)})
        espera_cerca(rotar(q, v), girar_eje(1, a, girar_eje(0, b, girar_eje(2, c, v))));
    // GLM's own Euler constructor is a different order: make sure we are not using it.
    const glm::quat glm_orden(glm::vec3(b, a, c));
    // A gap above 0.01 on a generic vector proves the two orders really differ for these angles.
    EXPECT_GT(glm::length(rotar(glm_orden, {0.2f, -0.5f, 0.9f}) - rotar(q, {0.2f, -0.5f, 0.9f})),
              1e-2f);
}

TEST(Mates, RotarConRegla) {
    // R(q, v) = v + w t + q.xyz × t agrees with GLM's own rotation for unit quaternions.
    const glm::quat q = glm::normalize(glm::quat(0.4f, -0.2f, 0.7f, 0.1f));
    espera_cerca(rotar(q, {1, 2, 3}), q * glm::vec3(1, 2, 3));
}

TEST(Mates, DeMarco) {
    // Frames from known rotations, including ones where each of w, x, y, z is largest.
    for (const glm::quat q :
         {sacudida(0.3f, 0.2f, 0.1f), eje({1, 0, 0}, 3.0f), eje({0, 1, 0}, 3.0f),
          eje({0, 0, 1}, 3.0f), sacudida(2.0f, -2.5f, 1.0f)}) {
        // The three images of the unit axes form the columns of the rotation matrix that de_marco
        // must invert back to a quaternion.
        const glm::quat r = de_marco(rotar(q, {1, 0, 0}), rotar(q, {0, 1, 0}), rotar(q, {0, 0, 1}));
        // q and −q are the same rotation, so only |dot| is checked to be 1.
        EXPECT_NEAR(std::fabs(glm::dot(q, r)), 1.0f, 1e-5f);
        EXPECT_NEAR(glm::length(r), 1.0f, 1e-6f);
    }
}

TEST(Mates, ArcoCorto) {
    struct Caso {
        glm::vec3 de, a;
    };
    // Opposite pairs have no unique perpendicular, so they exercise the fallback axis both on and
    // off the coordinate axes.
    const Caso casos[] = {
        {{0, 1, 0}, {1, 0, 0}},
        {{0, 1, 0}, {0, 1, 0}},
        {{0, 1, 0}, {0, -1, 0}}, // opposite along an axis
        {{1, 0, 0}, {-1, 0, 0}},
        {glm::normalize(glm::vec3(0.3f, -0.4f, 0.866f)),
         -glm::normalize(glm::vec3(0.3f, -0.4f, 0.866f))}, // opposite, off the axes
        {glm::normalize(glm::vec3(1, 2, 3)), glm::normalize(glm::vec3(-3, 1, 0.5f))},
    };
    for (const Caso& c : casos) {
        const glm::quat q = arco_corto(c.de, c.a);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-6f);
        // The looser 1e-4 allows for error near the antiparallel cases.
        espera_cerca(rotar(q, c.de), c.a, 1e-4f);
    }
    // The shortest arc turns about the common perpendicular only.
    const glm::quat q = arco_corto({0, 1, 0}, {1, 0, 0});
    // Turning +Y onto +X about z must leave +Z where it is.
    espera_cerca(rotar(q, {0, 0, 1}), {0, 0, 1});
}

TEST(Mates, NormalizarConReserva) {
    // Zero, NaN and infinite inputs all fall back to +X, while a valid vector of any length is
    // scaled to unit.
    EXPECT_EQ(direccion({0, 0}), glm::vec2(1, 0));
    EXPECT_EQ(direccion({NAN, 1}), glm::vec2(1, 0));
    EXPECT_EQ(direccion({INFINITY, 0}), glm::vec2(1, 0));
    EXPECT_EQ(direccion({0, -3}), glm::vec2(0, -1));
    EXPECT_EQ(normal({0, 0, 0}), glm::vec3(0, 1, 0));
    EXPECT_EQ(normal({1e-30f, 0, 0}), glm::vec3(1, 0, 0)); // scaled before it is squared
    // A zero or NaN quaternion falls back to the identity (w = 1).
    EXPECT_EQ(unitario(glm::quat(0, 0, 0, 0)), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(unitario(glm::quat(NAN, 0, 0, 0)), glm::quat(1, 0, 0, 0));
    // perp turns (2, 3) a quarter turn counterclockwise to (−3, 2), and cruz is the z of the 2D
    // cross product.
    EXPECT_EQ(perp({2, 3}), glm::vec2(-3, 2));
    EXPECT_EQ(cruz({1, 0}, {0, 1}), 1.0f);
}

TEST(Mates, ConversionesSaturan) {
    // NaN maps to 0, and values past either end saturate to that end of the range.
    EXPECT_EQ(a_i32(NAN), 0);
    EXPECT_EQ(a_i32(1e20f), INT32_MAX);
    EXPECT_EQ(a_i32(-1e20f), INT32_MIN);
    // 2147483648.0f is exactly 2^31, one above INT32_MAX, so this is the first float that must
    // saturate.
    EXPECT_EQ(a_i32(2147483648.0f), INT32_MAX);
    // Conversion truncates toward zero: −2.9 gives −2.
    EXPECT_EQ(a_i32(-2.9f), -2);
    EXPECT_EQ(a_u32(-5.0f), 0u);
    EXPECT_EQ(a_u32(5e9f), UINT32_MAX);
    EXPECT_EQ(a_i64(INFINITY), INT64_MAX);
    // Halves round away from zero: 2.5 gives 3 and −2.5 gives −3.
    EXPECT_EQ(redondear_i64(2.5), 3);
    EXPECT_EQ(redondear_i64(-2.5), -3);
    EXPECT_EQ(redondear_i64(-0.4), 0);
    EXPECT_EQ(redondear_i32(NAN), 0);
}

TEST(Mates, RestoEuclideoYOrdenTotal) {
    // The remainder is never negative, even for a negative divisor: −5 mod −4 is 3 and 7 mod −3 is
    // 1.
    EXPECT_EQ(resto(-1.0f, 4.0f), 3.0f);
    EXPECT_EQ(resto(5.0f, 4.0f), 1.0f);
    EXPECT_EQ(resto(-5.0f, -4.0f), 3.0f);
    EXPECT_EQ(resto(std::int64_t{-7}, std::int64_t{3}), 2);
    EXPECT_EQ(resto(std::int64_t{7}, std::int64_t{-3}), 1);
    // INT64_MIN modulo −1 overflows the plain % operator; the expected result is 0.
    EXPECT_EQ(resto(INT64_MIN, std::int64_t{-1}), 0);

    // The list is strictly ascending under the total order: negative NaN first, −0 below +0, a
    // subnormal between 0 and 1, and positive NaN last.
    const float orden[] = {-NAN, -INFINITY, -1.0f, -0.0f, 0.0f, 1e-40f, 1.0f, INFINITY, NAN};
    for (std::size_t i = 0; i < std::size(orden); ++i)
        for (std::size_t j = 0; j < std::size(orden); ++j)
            EXPECT_EQ(comparar_total(orden[i], orden[j]), (i > j) - (i < j)) << i << " " << j;
    // A NaN value clamps to the lower bound, and when the bounds are inverted the lower one wins.
    EXPECT_EQ(acotar(NAN, 0, 1), 0.0f);
    EXPECT_EQ(acotar(5, 2, 1), 2.0f);
}

TEST(Mates, CurvasSrgb) {
    EXPECT_EQ(srgb_a_lineal(0.0f), 0.0f);
    EXPECT_NEAR(srgb_a_lineal(1.0f), 1.0f, 1e-6f);
    // 0.04045 is the top of the linear segment, where decoding divides by 12.92.
    EXPECT_NEAR(srgb_a_lineal(0.04045f), 0.04045f / 12.92f, 1e-7f);
    EXPECT_NEAR(srgb_a_lineal(0.5f), 0.21404114f, 1e-6f);
    // Encoding inverts the curve on both segments.
    for (const float c : {0.0f, 0.002f, 0.0031308f, 0.2f, 0.5f, 1.0f})
        EXPECT_NEAR(srgb_a_lineal(lineal_a_srgb(c)), c, 2e-6f) << c;
    EXPECT_NEAR(lineal_a_srgb(0.7f), 0.85430583f, 1e-6f);
    // The power segment has no toe: at 0 it is (0.055/1.055)^2.4, not 0.
    EXPECT_NEAR(srgb_potencia(0.0f), std::pow(0.055f / 1.055f, 2.4f), 1e-9f);
    EXPECT_NEAR(srgb_potencia(0.5f), srgb_a_lineal(0.5f), 1e-7f);
    // The byte overload divides each channel by 255 before decoding.
    const glm::vec3 c = srgb_a_lineal(255, 0, 128);
    EXPECT_NEAR(c.x, 1.0f, 1e-6f);
    EXPECT_NEAR(c.z, srgb_a_lineal(128.0f / 255.0f), 1e-7f);
}

} // namespace
} // namespace motor::mates
