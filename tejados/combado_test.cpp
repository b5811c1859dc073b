#include "motor/mates.hpp"
#include "muros/azar.hpp"
#include "tejados/combado.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <limits>

namespace tejados::combado {
namespace {

using V = std::vector<glm::vec2>;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

V rectangulo(float x0, float z0, float x1, float z1) {
    return {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
}

void espera_cerca(glm::vec2 a, glm::vec2 b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

// What every field must keep, whatever it was built from.
void espera_sano(const Combado& c) {
    const std::size_t nodos = static_cast<std::size_t>(c.ancho) * c.fondo;
    ASSERT_EQ(c.forma.size(), nodos);
    ASSERT_EQ(c.distancia.size(), nodos);
    EXPECT_LE(c.ancho, NODOS_MAXIMOS);
    EXPECT_LE(c.fondo, NODOS_MAXIMOS);
    for (const float v : c.forma) {
        ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << v;
    }
    for (const float v : c.distancia) ASSERT_FALSE(std::isnan(v));
    const float puntos[][2] = {{0, 0}, {1e9f, -1e9f}, {-3, 7}, {nan, 0}, {inf, -inf}, {2.5f, 1}};
    for (const auto& p : puntos) EXPECT_TRUE(std::isfinite(c.h(p[0], p[1])));
}

// --- the outward offset ----------------------------------------------------------------------

TEST(Desplazar, MueveCadaLadoHaciaFueraConElIngleteAcotado) {
    const V cuadrado = rectangulo(0, 0, 1, 1);
    const V fuera = desplazar(cuadrado, 0.5f);
    ASSERT_EQ(fuera.size(), 4u);
    espera_cerca(fuera[0], {-0.5f, -0.5f});
    espera_cerca(fuera[1], {1.5f, -0.5f});
    espera_cerca(fuera[2], {1.5f, 1.5f});
    espera_cerca(fuera[3], {-0.5f, 1.5f});
    // A negative distance moves the sides inward.
    espera_cerca(desplazar(cuadrado, -0.25f)[2], {0.75f, 0.75f});

    // A spike of 10°: the full mitre would be 1/sin(5°) ≈ 11.5 times d; it stops at 3d.
    const float medio = 5.0f * motor::mates::PI / 180.0f;
    const V punta = {{0, 0}, {10, 0}, {0, 10 * std::tan(2 * medio)}};
    for (const float d : {0.1f, 0.4f}) {
        const V p = desplazar(punta, d);
        EXPECT_NEAR(glm::length(p[1] - punta[1]), 3 * d, 1e-5f);
        EXPECT_NEAR(glm::length(p[0] - punta[0]), d * std::sqrt(2.0f), 1e-5f);
    }
}

TEST(Desplazar, EntradasDegeneradas) {
    EXPECT_TRUE(desplazar({}, 1.0f).empty());
    // Coincident points and a lone point fall back to fixed directions: finite, moved by d.
    for (const V& p : {V{{2, 3}}, V{{2, 3}, {2, 3}, {2, 3}}}) {
        for (const glm::vec2 q : desplazar(p, 0.5f)) espera_cerca(q, {2, 2.5f});
    }
    // A distance that is not finite moves nothing.
    const V cuadrado = rectangulo(0, 0, 1, 1);
    EXPECT_EQ(desplazar(cuadrado, nan), cuadrado);
    EXPECT_EQ(desplazar(cuadrado, inf), cuadrado);
    // A broken point stays broken, and only it: its neighbours keep finite positions.
    const V roto = {{0, 0}, {nan, 0}, {1, 1}, {0, 1}};
    const V p = desplazar(roto, 0.5f);
    EXPECT_TRUE(std::isnan(p[1].x));
    for (const std::size_t i : {0u, 2u, 3u}) {
        EXPECT_TRUE(std::isfinite(p[i].x) && std::isfinite(p[i].y)) << i;
    }
}

// --- the field -------------------------------------------------------------------------------

TEST(Combado, RejillaDeUnTejadoDeDiezPorSeis) {
    const V alero = rectangulo(0, 0, 10, 6);
    const V muro = rectangulo(0.4f, 0.4f, 9.6f, 5.6f);
    const Combado c = Combado::nuevo(alero, muro, 0.4f);
    espera_sano(c);
    EXPECT_NEAR(c.celda, std::sqrt(136.0f) / 26.0f, 1e-6f);
    EXPECT_NEAR(c.celda, 0.449f, 5e-4f);
    EXPECT_EQ(c.ancho, 28u);
    EXPECT_EQ(c.fondo, 19u);
    EXPECT_NEAR(c.amplitud, 0.111f, 5e-4f);
    EXPECT_EQ(c.vuelo, 0.4f);
    EXPECT_EQ(c.semilla, 0u);
    espera_cerca(c.origen, glm::vec2(-2 * c.celda));

    // The peak is 1, near the middle; the border rows and columns and every node outside the
    // eaves stay 0.
    float cima = 0.0f;
    glm::vec2 donde{};
    for (std::uint32_t j = 0; j < c.fondo; ++j) {
        for (std::uint32_t i = 0; i < c.ancho; ++i) {
            const float v = c.forma[j * c.ancho + i];
            const glm::vec2 q = c.origen + c.celda * glm::vec2(i, j);
            const bool fuera = q.x < 0 || q.x > 10 || q.y < 0 || q.y > 6;
            const bool linde = std::abs(q.x) < 1e-4f || std::abs(q.x - 10) < 1e-4f ||
                               std::abs(q.y) < 1e-4f || std::abs(q.y - 6) < 1e-4f;
            if (linde) continue; // on the outline itself either answer is right
            if (fuera || i == 0 || j == 0 || i + 1 == c.ancho || j + 1 == c.fondo) {
                EXPECT_EQ(v, 0.0f) << i << ", " << j;
            } else {
                EXPECT_GT(v, 0.0f) << i << ", " << j;
            }
            if (v > cima) cima = v, donde = q;
        }
    }
    EXPECT_EQ(cima, 1.0f);
    EXPECT_NEAR(donde.x, 5.0f, 1.5f);
    EXPECT_NEAR(donde.y, 3.0f, 1.0f);

    // Signed distance to the wall face: exact where the nearest side is one straight side.
    EXPECT_NEAR(c.en(c.distancia, 5.0f, 1.5f), -1.1f, 1e-4f);
    EXPECT_NEAR(c.en(c.distancia, 4.0f, 5.9f), 0.3f, 1e-4f);
    EXPECT_NEAR(c.en(c.distancia, -0.6f, 3.0f), 1.0f, 1e-4f);
}

TEST(Combado, RejillaDeUnTejadoPequeno) {
    const Combado c =
        Combado::nuevo(rectangulo(0, 0, 2, 2), rectangulo(0.4f, 0.4f, 1.6f, 1.6f), 0.4f);
    espera_sano(c);
    EXPECT_EQ(c.celda, 0.2f);
    EXPECT_EQ(c.ancho, 15u);
    EXPECT_EQ(c.fondo, 15u);
    EXPECT_EQ(c.amplitud, 0.03f);
}

TEST(Combado, AlturaEntreElMuroYElAlero) {
    const V alero = rectangulo(0, 0, 10, 6);
    const V muro = rectangulo(0.4f, 0.4f, 9.6f, 5.6f);
    Combado c = Combado::nuevo(alero, muro, 0.4f);

    // 1.2 m or more inside the wall face: the full sag, whatever the eaves seed.
    for (const glm::vec2 p : {glm::vec2(5, 3), glm::vec2(2, 2.5f), glm::vec2(7.5f, 2.2f)}) {
        ASSERT_LE(c.en(c.distancia, p.x, p.y), -1.2f);
        const float hondo = -c.amplitud * c.en(c.forma, p.x, p.y);
        EXPECT_LT(hondo, -0.01f);
        EXPECT_EQ(c.h(p.x, p.y), hondo);
    }
    // On the wall face nothing moves.
    EXPECT_NEAR(c.h(5.0f, 0.4f), 0.0f, 1e-5f);
    EXPECT_NEAR(c.h(9.6f, 3.0f), 0.0f, 1e-5f);
    // Halfway into the fade the sag is less than the full depth.
    const float medio = c.h(5.0f, 1.0f);
    EXPECT_LT(medio, 0.0f);
    EXPECT_GT(medio, -c.amplitud * c.en(c.forma, 5.0f, 1.0f));

    // Over the overhang only the eaves waviness remains: within 3.5 cm, even with seed 0, and it
    // changes with the seed while the sag inside does not.
    float cambio = 0.0f, algo = 0.0f;
    for (int k = 0; k < 40; ++k) {
        const float x = 0.25f * static_cast<float>(k);
        c.semilla = 0;
        const float antes = c.h(x, 0.05f);
        algo = std::max(algo, std::abs(antes));
        EXPECT_LE(std::abs(antes), 0.035f);
        c.semilla = 77;
        cambio = std::max(cambio, std::abs(c.h(x, 0.05f) - antes));
    }
    EXPECT_GT(algo, 0.001f);
    EXPECT_GT(cambio, 0.001f);
}

TEST(Combado, SinMuroSoloOndulaElAlero) {
    const Combado c = Combado::nuevo(rectangulo(0, 0, 10, 6), {}, 0.4f);
    espera_sano(c);
    for (const float d : c.distancia) EXPECT_EQ(d, std::numeric_limits<float>::max());
    // Full waviness everywhere, no sag: the offset is the eaves noise alone.
    const float h = c.h(5.0f, 3.0f);
    EXPECT_LE(std::abs(h), 0.035f);
    EXPECT_EQ(h, 0.035f * std::clamp(muros::azar::ruido({5 / 1.7f, 3 / 1.7f, 0.5f}, 0), -1.f, 1.f));
}

TEST(Combado, ConsultasFueraDeLaRejillaYCampoVacio) {
    const Combado c =
        Combado::nuevo(rectangulo(0, 0, 10, 6), rectangulo(0.4f, 0.4f, 9.6f, 5.6f), 0.4f);
    // Far outside, lookups read the border nodes.
    EXPECT_EQ(c.en(c.distancia, -100.0f, -100.0f), c.distancia[0]);
    EXPECT_NEAR(c.en(c.distancia, 100.0f, 100.0f), c.distancia.back(), 1e-3f);
    EXPECT_EQ(c.en({}, 5.0f, 3.0f), 0.0f);

    const Combado vacio;
    EXPECT_EQ(vacio.h(5.0f, 3.0f), 0.0f);
    EXPECT_EQ(vacio.en(vacio.forma, 5.0f, 3.0f), 0.0f);
}

TEST(Combado, ContornosDegenerados) {
    struct Caso {
        const char* que;
        V alero;
        bool vacio;
    };
    const Caso casos[] = {
        {"sin puntos", {}, true},
        {"dos puntos", {{0, 0}, {4, 0}}, true},
        {"área nula", {{0, 0}, {2, 0}, {4, 0}, {6, 0}}, false},
        {"puntos coincidentes", {{3, 3}, {3, 3}, {3, 3}, {3, 3}}, false},
        {"un NaN", {{0, 0}, {4, nan}, {4, 4}, {0, 4}}, true},
        {"un infinito", {{0, 0}, {inf, 0}, {4, 4}, {0, 4}}, true},
        {"más allá del suelo", {{0, 0}, {2e6f, 0}, {2e6f, 1}, {0, 1}}, true},
        {"enorme", rectangulo(-5e5f, -5e5f, 5e5f, 5e5f), false},
        {"enorme y estrecho", rectangulo(0, 0, 3000, 2), false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.que);
        const Combado c = Combado::nuevo(caso.alero, desplazar(caso.alero, -0.4f), 0.4f);
        EXPECT_EQ(c.forma.empty(), caso.vacio);
        if (caso.vacio) {
            EXPECT_EQ(c, Combado{});
            EXPECT_EQ(c.h(1.0f, 1.0f), 0.0f);
        }
        espera_sano(c);
    }
    // A flat outline holds no membrane at all.
    const Combado plano = Combado::nuevo(casos[2].alero, {}, 0.4f);
    for (const float v : plano.forma) EXPECT_EQ(v, 0.0f);

    // Past the node cap the cells grow instead of the grid.
    const Combado grande = Combado::nuevo(casos[7].alero, {}, 0.4f);
    EXPECT_GE(grande.ancho, NODOS_MAXIMOS - 2);
    EXPECT_EQ(grande.ancho, grande.fondo);
    EXPECT_NEAR(grande.celda, 1e6f / static_cast<float>(NODOS_MAXIMOS - 6), 1.0f);
    EXPECT_EQ(*std::max_element(grande.forma.begin(), grande.forma.end()), 1.0f);

    // A broken wall face or overhang gives no sag either.
    const V alero = rectangulo(0, 0, 10, 6);
    EXPECT_TRUE(Combado::nuevo(alero, V{{1, 1}, {nan, 1}, {1, 5}}, 0.4f).forma.empty());
    EXPECT_TRUE(Combado::nuevo(alero, desplazar(alero, -0.4f), nan).forma.empty());
}

TEST(Combado, MismosBytesEnCadaConstruccion) {
    // An L-shaped footprint, as the cover builds it: eaves and wall face offset from it.
    const V planta = {{0, 0}, {12, 0}, {12, 5}, {5, 5}, {5, 9}, {0, 9}};
    const auto construir = [&] {
        return Combado::nuevo(desplazar(planta, 0.65f), desplazar(planta, 0.25f), 0.4f);
    };
    const Combado a = construir(), b = construir();
    espera_sano(a);
    ASSERT_EQ(a.forma.size(), b.forma.size());
    EXPECT_EQ(std::memcmp(a.forma.data(), b.forma.data(), a.forma.size() * sizeof(float)), 0);
    EXPECT_EQ(
        std::memcmp(a.distancia.data(), b.distancia.data(), a.distancia.size() * sizeof(float)), 0);
    EXPECT_EQ(a, b);
    // The inner corner of the L is outside: no membrane over it.
    EXPECT_EQ(a.en(a.forma, 9.0f, 7.5f), 0.0f);
    EXPECT_GT(a.en(a.forma, 2.5f, 7.0f), 0.1f);
}

} // namespace
} // namespace tejados::combado
