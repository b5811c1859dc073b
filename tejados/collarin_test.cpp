#include "tejados/cubierta.hpp"
#include "tejados/plantas_test.hpp"

#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace tejados {
namespace {

using motor::malla::Malla;
using punta::Collarin;
using punta::RematePunta;

// A cover over `p` with every corner flagged (`esquinas` 1) or none (0): eaves at 3 m, 40°.
Cubierta sobre(const std::vector<glm::vec2>& p, std::uint8_t esquinas,
               RematePunta remate = RematePunta::Ninguna) {
    const std::vector<std::uint8_t> e(p.size(), esquinas);
    Cubierta c = Cubierta::alzada_con_vuelo(p, e, {}, 2, 3.0f, 0.5f, 40.0f, 0.0f, 0.4f);
    c.remate_punta = remate;
    return c;
}

// The collar over the only collar point of `c`.
Collarin unico(const Cubierta& c, std::uint64_t semilla = 5) {
    const std::vector<esqueleto::Cierre> puntas = c.puntas_con_collarin();
    EXPECT_EQ(puntas.size(), 1u);
    if (puntas.empty()) return {};
    return c.collarin(semilla, puntas[0].punto, puntas[0].tiempo);
}

TEST(Collarin, AnillosDelPerfil) {
    const std::vector<glm::vec2> cuadrado = plantas::rectangulo(0, 0, 6, 6);
    const Cubierta piramide = sobre(cuadrado, 1);
    const std::vector<esqueleto::Cierre> puntas = piramide.puntas_con_collarin();
    ASSERT_EQ(puntas.size(), 1u);
    EXPECT_NEAR(glm::distance(puntas[0].punto, glm::vec2(3, 3)), 0.0f, 1e-4f);

    // Where four faces meet: skirt flared to √2 over the slope, 0.06 high, over the boarding.
    const Collarin c = piramide.collarin(5, puntas[0].punto, puntas[0].tiempo);
    const float s =
        std::max(piramide.perfil.en(piramide.perfil.pendientes, puntas[0].tiempo - 0.05f), 0.2f);
    const float e = 0.0156f * std::sqrt(1.0f + s * s);
    const float tope = piramide.vertice(3, 3, puntas[0].tiempo).y + 1.2f * e;
    ASSERT_EQ(c.anillos.size(), 21u);
    EXPECT_FLOAT_EQ(c.anillos[0].altura, tope - 0.066f);
    EXPECT_NEAR(c.anillos[0].radio, 0.044898327f + 1.4142135f / s * 0.066f + 0.002f, 1e-6f);
    EXPECT_EQ(c.anillos[2].peso, 1.0f);
    const float pesos[] = {0.9107636f, 0.8176038f, 0.7196412f, 0.6155722f,
                           0.5032942f, 0.3789291f, 0.2332582f};
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(c.anillos[3 + i].peso, pesos[i], 1e-6f) << i;
    const float y = tope + 0.004f;
    EXPECT_FLOAT_EQ(c.anillos[10].altura, y);
    EXPECT_FLOAT_EQ(c.anillos[10].radio, 0.044898327f + 0.004f);
    for (std::size_t i = 10; i < c.anillos.size(); ++i) EXPECT_EQ(c.anillos[i].peso, 0.0f);
    // The spire closes 0.124 above the bead's foot; the finial's foot would be at 0.014.
    EXPECT_EQ(c.anillos.back().radio, 0.0f);
    EXPECT_NEAR(c.anillos.back().altura - y, 0.124f, 1e-5f);
    EXPECT_FLOAT_EQ(c.tope.y, y + 0.014f);
    EXPECT_EQ(c.centro, puntas[0].punto);
    EXPECT_GE(c.bollos.size(), 3u);
    EXPECT_LE(c.bollos.size(), 5u);
    const float m = glm::length(c.desplome);
    EXPECT_GE(m, 0.002f - 1e-7f);
    EXPECT_LT(m, 0.006f);
    EXPECT_EQ(c.desplome.y, 0.0f);
    EXPECT_NEAR(glm::length(c.arriba), 1.0f, 1e-6f);
    EXPECT_GT(c.arriba.y, 0.999f);

    // With a finial the collar ends in a flat seat instead.
    const Collarin asiento =
        sobre(cuadrado, 1, RematePunta::Veleta).collarin(5, puntas[0].punto, puntas[0].tiempo);
    ASSERT_EQ(asiento.anillos.size(), 17u);
    EXPECT_FLOAT_EQ(asiento.anillos[15].radio, 0.5f * c.anillos[10].radio);
    EXPECT_FLOAT_EQ(asiento.anillos[16].altura, y + 0.017f);
    EXPECT_EQ(asiento.tope.y, c.tope.y);
    EXPECT_EQ(asiento.bollos, c.bollos);

    // A cone tip gets the slim collar: 0.0078 at the top, flared 1/s, 0.075 high.
    const Cubierta torre = sobre(plantas::regular(48, 2.0f), 0);
    ASSERT_FALSE(torre.esqueleto.conos.empty());
    const Collarin cono = unico(torre);
    EXPECT_FLOAT_EQ(cono.anillos[10].radio, 0.0078f + 0.004f);
    EXPECT_NEAR(cono.anillos[10].altura - cono.anillos[0].altura, 0.075f + 0.006f + 0.004f, 1e-5f);
}

TEST(Collarin, PendienteMinima) {
    // A nearly flat pyramid: its slope is taken as 0.2, so the skirt stays a finite flare.
    const std::vector<glm::vec2> p = plantas::rectangulo(0, 0, 12, 12);
    const std::vector<std::uint8_t> e(4, 1);
    const Cubierta c = Cubierta::alzada_con_vuelo(p, e, {}, 1, 3.0f, 0.5f, 0.3f, 0.0f, 0.4f);
    const Collarin k = unico(c);
    ASSERT_EQ(k.anillos.size(), 21u);
    EXPECT_NEAR(k.anillos[0].radio, 0.044898327f + 1.4142135f / 0.2f * 0.066f + 0.002f, 1e-6f);
}

TEST(Collarin, Malla) {
    for (const RematePunta r : {RematePunta::Ninguna, RematePunta::Banderin}) {
        const Collarin c = unico(sobre(plantas::rectangulo(2, -1, 6, 6), 1, r));
        const std::size_t anillos = c.anillos.size();
        Malla m = Malla::caja({0, 0, 0}, {1, 1, 1}, {1, 1, 1});
        c.poner(m);
        ASSERT_EQ(m.vertices.size(), 24u + 24u * anillos);
        ASSERT_EQ(m.indices.size(), 36u + 6u * 24u * (anillos - 1));
        EXPECT_EQ(anillos == 21 ? 504u : 408u, 24u * anillos);
        EXPECT_EQ(anillos == 21 ? 2880u : 2304u, 6u * 24u * (anillos - 1));
        EXPECT_EQ(m.indices[36], 24u);
        for (const std::uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());

        for (std::size_t i = 0; i < anillos; ++i) {
            const punta::Anillo& a = c.anillos[i];
            const float h = std::clamp((a.altura - c.anillos[0].altura) /
                                           (c.anillos.back().altura - c.anillos[0].altura),
                                       0.0f, 1.0f);
            const glm::vec2 eje = c.centro + h * h * glm::vec2(c.desplome.x, c.desplome.z);
            for (std::size_t j = 0; j < 24; ++j) {
                const motor::malla::Vertice& v = m.vertices[24 + 24 * i + j];
                ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
                for (int k = 0; k < 3; ++k) ASSERT_TRUE(std::isfinite(v.color[k]));
                const glm::vec2 radial = glm::vec2(v.posicion.x, v.posicion.z) - eje;
                if (a.peso == 0.0f) {
                    // No dents, wobble or noise: round about the leaning axis, level.
                    EXPECT_NEAR(glm::length(radial), a.radio, 2e-6f) << i;
                    EXPECT_EQ(v.posicion.y, a.altura) << i;
                } else {
                    // The skirt: dents and noise stay within a few millimetres, and it faces out.
                    EXPECT_NEAR(glm::length(radial), a.radio, 0.005f) << i;
                    EXPECT_NEAR(v.posicion.y, a.altura, 0.003f) << i;
                    EXPECT_GT(glm::dot(glm::normalize(radial), glm::vec2(v.normal.x, v.normal.z)),
                              0.0f);
                }
            }
        }
        // The finial's foot sits on the collar's top.
        EXPECT_NEAR(c.tope.y, c.anillos[14].altura, 1e-6f);
    }
}

TEST(Collarin, SemillaPorLugar) {
    const Cubierta c = sobre(plantas::rectangulo(0, 0, 6, 6), 1);
    const glm::vec2 p = c.puntas_con_collarin().at(0).punto;
    const float t = c.puntas_con_collarin().at(0).tiempo;
    const Collarin a = c.collarin(5, p, t);
    EXPECT_EQ(a, c.collarin(5, p, t));
    const Collarin cerca = c.collarin(5, p + glm::vec2(0.01f, -0.01f), t);
    EXPECT_EQ(cerca.bollos, a.bollos);
    EXPECT_EQ(cerca.semilla, a.semilla);
    EXPECT_NE(c.collarin(6, p, t).bollos, a.bollos);
    EXPECT_NE(c.collarin(5, p + glm::vec2(0.05f, 0.0f), t).bollos, a.bollos);
    Malla m1, m2;
    a.poner(m1);
    c.collarin(5, p, t).poner(m2);
    EXPECT_EQ(m1, m2);
}

TEST(SitioRemate, SobreElCollarin) {
    // A pyramid: the finial stands on its one collar.
    const Cubierta c = sobre(plantas::rectangulo(0, 0, 6, 6), 1, RematePunta::Veleta);
    const Collarin k = unico(c, 77);
    const punta::SitioRemate s = c.sitio_de_remate(77).value();
    EXPECT_EQ(s.posicion, k.tope);
    EXPECT_EQ(s.arriba, k.arriba);

    // A roof with a collar point never looks at its ridge ends, though they stand higher.
    Cubierta h = sobre(plantas::rectangulo(0, 0, 10, 6), 1, RematePunta::Veleta);
    ASSERT_TRUE(h.puntas_con_collarin().empty());
    ASSERT_TRUE(h.sitio_de_remate(1).has_value());
    h.esqueleto.puntas.push_back({{5.0f, 1.0f}, 1.0f});
    for (std::uint64_t semilla = 0; semilla < 4; ++semilla) {
        const punta::SitioRemate r = h.sitio_de_remate(semilla).value();
        EXPECT_EQ(r.posicion, h.collarin(semilla, {5.0f, 1.0f}, 1.0f).tope);
        EXPECT_LT(r.posicion.y, h.cima());
    }
}

} // namespace
} // namespace tejados
