#include "tejados/cubierta.hpp"
#include "tejados/plantas_test.hpp"

#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace tejados {
namespace {

using plantas::Poligono;
using Banderas = std::vector<std::uint8_t>;

// A pitched cover at 40°, walls 0.5 thick, overhang 0.4, base 3; corners flagged unless `redonda`.
Cubierta tejado(const Poligono& p, const Banderas& pinones = {}, bool redonda = false) {
    const Banderas esquinas(p.size(), redonda ? 0 : 1);
    return Cubierta::alzada_con_vuelo(p, esquinas, pinones, 2, 3.0f, 0.5f, 40.0f, 0.0f, 0.4f)
        .con_semilla(77);
}

TEST(Apice, SoloDondeElTejadoAcabaEnPunta) {
    // A hip roof and a gabled roof end in ridges; a square pyramid and a round tower in a point.
    EXPECT_FALSE(tejado(plantas::rectangulo(0, 0, 10, 6)).apice());
    EXPECT_FALSE(tejado(plantas::rectangulo(0, 0, 10, 6), {0, 1, 0, 1}).apice());

    const Cubierta piramide = tejado(plantas::rectangulo(0, 0, 6, 6));
    const auto a = piramide.apice();
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->punto.x, 3.0f, 1e-3f);
    EXPECT_NEAR(a->punto.y, 3.0f, 1e-3f);
    EXPECT_FLOAT_EQ(a->tiempo, piramide.esqueleto.tiempo_final);

    const Cubierta torre = tejado(plantas::regular(24, 3.0f), {}, true);
    ASSERT_TRUE(torre.apice());
    EXPECT_LT(glm::length(torre.apice()->punto), 1e-2f);
}

TEST(Apice, LaMasAltaYDeIgualesLaUltima) {
    Cubierta c = tejado(plantas::rectangulo(0, 0, 6, 6));
    const float t = c.esqueleto.tiempo_final;
    c.esqueleto.cumbreras = {{0, 1, {1, 1}, {1.2f, 1}, t}};
    c.esqueleto.conos.clear();
    // Below the top; next to a ridge end; two equal tops, the later wins.
    c.esqueleto.puntas = {{{5, 5}, t - 0.01f}, {{1.1f, 1.2f}, t}, {{3, 3}, t}, {{4, 2}, t}};
    ASSERT_TRUE(c.apice());
    EXPECT_EQ(c.apice()->punto, glm::vec2(4, 2));
    c.esqueleto.puntas.resize(2);
    EXPECT_FALSE(c.apice());
    // A cone tip ends in a point even next to a ridge end.
    c.esqueleto.conos = {{{1.1f, 1.2f}, t}};
    ASSERT_TRUE(c.apice());
    EXPECT_EQ(c.apice()->punto, glm::vec2(1.1f, 1.2f));
}

TEST(Vertice, CincoCentimetrosSobreLaSuperficieEnEscuadra) {
    const Cubierta c = tejado(plantas::rectangulo(0, 0, 10, 6));
    for (const glm::vec2 p : {glm::vec2(5, 1), glm::vec2(2, 2.5f), glm::vec2(5, 2.9f)}) {
        const float t = *c.esqueleto.tiempo(p);
        const glm::vec3 v = c.vertice(p.x, p.y, t);
        EXPECT_EQ(v.x, p.x);
        EXPECT_EQ(v.z, p.y);
        // 0.05 square to a slope of about 40° is 0.05 / cos 40° vertically.
        const float sobre = v.y - *c.altura(p.x, p.y);
        EXPECT_GT(sobre, 0.05f);
        EXPECT_LT(sobre, 0.05f / std::cos(0.75f));
    }
    // Off the profile's ends the lookups clamp; no sag grid: 5 cm over the base.
    Cubierta vacia;
    EXPECT_EQ(vacia.vertice(1, 2, 7).y, 0.05f);
}

TEST(Perfil, DistanciaYTiempoSonInversos) {
    const Cubierta c = tejado(plantas::rectangulo(0, 0, 10, 6));
    const Perfil& p = c.perfil;
    EXPECT_NEAR(p.distancia(c.esqueleto.tiempo_final), 0.0f, 1e-5f);
    for (const float t : {-0.9f, -0.25f, 0.0f, 1.3f, 2.9f}) {
        EXPECT_NEAR(p.tiempo_a(p.distancia(t)), t, 1e-4f) << t;
    }
    // Beyond the top the distance goes on, negative; beyond the start it extrapolates.
    EXPECT_LT(p.distancia(c.esqueleto.tiempo_final + 0.1f), 0.0f);
    EXPECT_GT(p.distancia(p.inicio - 0.1f), p.largos[0]);
    EXPECT_TRUE(std::isfinite(p.tiempo_a(std::nanf(""))));
}

} // namespace
} // namespace tejados
