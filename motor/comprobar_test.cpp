/*
 * Tests `cortar` against one fixed triangle using a table of rays. Each case gives an origin, a
 * direction, the slack allowed and the expected hit, if any. The loop first checks whether a hit
 * happened, then its parameter and its back-face flag.
 */
#include "motor/comprobar_test.hpp"

#include <gtest/gtest.h>
#include <optional>

namespace motor::comprobar {
namespace {

// The triangle (0,0,0), (1,0,0), (0,1,0): counter-clockwise seen from +z.
TEST(Comprobar, CortarUnTriangulo) {
    const glm::vec3 a(0.0f), e1(1.0f, 0.0f, 0.0f), e2(0.0f, 1.0f, 0.0f);
    struct Caso {
        const char* nombre;
        glm::vec3 o, d;
        Holguras h;
        std::optional<Corte> espera;
    };
    // `borde` allows 1e-3 past an edge, so x = 1.0005 still hits and 1.002 misses. `cerca` needs t
    // above 1e-4, so the hit at t = 5e-5 is refused.
    const Holguras borde{0.0f, 1e-3f, 0.0f}, cerca{0.0f, 0.0f, 1e-4f};
    const Caso casos[] = {
        {"de frente", {0.25f, 0.25f, 1.0f}, {0, 0, -1}, {}, Corte{1.0f, false}},
        {"por detras", {0.25f, 0.25f, -1.0f}, {0, 0, 1}, {}, Corte{1.0f, true}},
        {"t en unidades de d", {0.25f, 0.25f, 1.0f}, {0, 0, -2}, {}, Corte{0.5f, false}},
        {"pasado el borde", {0.6f, 0.6f, 1.0f}, {0, 0, -1}, {}, std::nullopt},
        {"pasado el borde con holgura",
         {1.0005f, 0.0f, 1.0f},
         {0, 0, -1},
         borde,
         Corte{1.0f, false}},
        {"lejos del borde con holgura", {1.002f, 0.0f, 1.0f}, {0, 0, -1}, borde, std::nullopt},
        {"paralelo en el plano", {-1.0f, 0.25f, 0.0f}, {1, 0, 0}, {}, std::nullopt},
        {"paralelo sobre el plano", {-1.0f, 0.25f, 0.5f}, {1, 0, 0}, {}, std::nullopt},
        {"detras del origen", {0.25f, 0.25f, -1.0f}, {0, 0, -1}, {}, std::nullopt},
        {"junto al origen", {0.25f, 0.25f, 5e-5f}, {0, 0, -1}, {}, Corte{5e-5f, false}},
        {"junto al origen con holgura", {0.25f, 0.25f, 5e-5f}, {0, 0, -1}, cerca, std::nullopt},
    };
    for (const Caso& c : casos) {
        // Going +z, as in "por detras", gives p = d×e2 = (-1,0,0) and det = -1, so `espalda` is
        // true.
        const std::optional<Corte> k = cortar(c.o, c.d, a, e1, e2, c.h);
        ASSERT_EQ(k.has_value(), c.espera.has_value()) << c.nombre;
        // When no hit is expected, there is no t or flag to compare.
        if (!k) continue;
        EXPECT_FLOAT_EQ(k->t, c.espera->t) << c.nombre;
        EXPECT_EQ(k->espalda, c.espera->espalda) << c.nombre;
    }
}

} // namespace
} // namespace motor::comprobar
