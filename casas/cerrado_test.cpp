#include "casas/cerrado.hpp"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <variant>

namespace casas::cerrado {
namespace {

struct Fila {
    float alto;
    float k;
    std::vector<std::array<float, 4>> niveles; // vuelo, vuelo_total, base, alto
    float cima;
};

TEST(Corona, TablaDeNiveles) {
    // Values to two decimals; k at 7 m is 0.8371 and its level height 0.8371·1.75 = 1.4650.
    const std::array<Fila, 3> filas{{
        {2.6f, 0.62f, {{0.22f, 0.22f, 0.29f, 1.31f}}, 1.61f},
        {7.0f, 0.84f, {{0.29f, 0.29f, 0.39f, 1.465f}, {0.29f, 0.59f, 1.85f, 1.465f}}, 3.32f},
        {15.0f,
         1.0f,
         {{0.35f, 0.35f, 0.46f, 1.75f}, {0.35f, 0.70f, 2.21f, 1.75f}, {0.5f, 1.2f, 3.96f, 1.9f}},
         5.86f},
    }};
    for (const Fila& f : filas) {
        SCOPED_TRACE(f.alto);
        const Corona c = Corona::de(f.alto);
        EXPECT_NEAR(c.medidas.escala, f.k, 0.005f);
        ASSERT_EQ(c.niveles.size(), f.niveles.size());
        for (std::size_t i = 0; i < f.niveles.size(); ++i) {
            const Nivel& l = c.niveles[i];
            EXPECT_NEAR(l.vuelo, f.niveles[i][0], 0.006f);
            EXPECT_NEAR(l.vuelo_total, f.niveles[i][1], 0.006f);
            EXPECT_NEAR(l.base, f.niveles[i][2], 0.006f);
            EXPECT_NEAR(l.alto, f.niveles[i][3], 0.006f);
            if (i > 0) {
                EXPECT_EQ(l.base, c.niveles[i - 1].base + c.niveles[i - 1].alto);
                EXPECT_GT(l.vuelo_total, c.niveles[i - 1].vuelo_total);
            }
        }
        EXPECT_EQ(c.niveles[0].base, c.medidas.alto_mensulas);
        EXPECT_NEAR(c.cima(), f.cima, 0.006f);
    }

    // The 2.6 m storey, exactly: one two-course corbel table, foot 2·(0.22·0.62) + 0.02 up.
    const Corona c = Corona::de(2.6f);
    ASSERT_TRUE(std::holds_alternative<Mensulas>(c.niveles[0].apoyo));
    EXPECT_EQ(std::get<Mensulas>(c.niveles[0].apoyo).hiladas, 2u);
    EXPECT_EQ(c.niveles[0].base, 2.0f * (0.22f * 0.62f) + 0.02f);
    EXPECT_EQ(c.niveles[0].alto, 0.75f * 1.75f);
    EXPECT_EQ(c.niveles[0].vuelo, 0.62f * 0.35f);
    const Corona alta = Corona::de(40.0f);
    EXPECT_TRUE(std::holds_alternative<Moldura>(alta.niveles[1].apoyo));
    EXPECT_EQ(std::get<Mensulas>(alta.niveles[2].apoyo).hiladas, 3u);
}

TEST(Corona, CuantosNivelesYEscala) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float h;
        std::size_t n;
        float k;
    } casos[] = {{std::nextafter(7.0f, 0.0f), 1,
                  0.62f + 0.38f * ((std::nextafter(7.0f, 0.0f) - 3.0f) / 7.0f)},
                 {7.0f, 2, 0.62f + 0.38f * (4.0f / 7.0f)},
                 {std::nextafter(15.0f, 0.0f), 2, 1.0f},
                 {15.0f, 3, 1.0f},
                 {40.0f, 3, 1.0f},
                 {3.0f, 1, 0.62f},
                 {-5.0f, 1, 0.62f},
                 {10.0f, 2, 1.0f},
                 {nan, 1, 0.62f},
                 {inf, 3, 1.0f},
                 {-inf, 1, 0.62f},
                 {1e30f, 3, 1.0f}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.h);
        const Corona r = Corona::de(c.h);
        EXPECT_EQ(r.niveles.size(), c.n);
        EXPECT_FLOAT_EQ(r.medidas.escala, c.k);
        EXPECT_TRUE(std::isfinite(r.cima()));
    }
}

TEST(Corona, MedidasDeLaCorona) {
    const remate::Medidas m = remate::Medidas::de(2.6f);
    const float s = 0.62f;
    EXPECT_EQ(m.escala, s);
    EXPECT_EQ(m.vuelo, 0.3f * s);
    EXPECT_EQ(m.grueso, 0.27f);
    EXPECT_EQ(m.paso_mensulas, 0.55f * s);
    EXPECT_EQ(m.alto_mensula, 0.22f * s);
    EXPECT_EQ(m.alto_mensulas, 2.0f * (0.22f * s) + 0.02f);
    EXPECT_EQ(m.alto_cornisa, 0.2f * s);
    EXPECT_EQ(m.largo_sillar, 0.4f);
    EXPECT_EQ(m.alto_antepecho, 0.75f * s);
    EXPECT_EQ(m.ancho_merlon, 0.7f * s);
    EXPECT_EQ(m.alto_merlon, 0.7f * s);
    EXPECT_EQ(m.ancho_tronera, 0.45f * s);
    EXPECT_EQ(m.decimo, 0.1f * 0.8f);
    EXPECT_EQ(remate::Medidas::de(12.0f).grueso, 0.35f);
    EXPECT_EQ(remate::Medidas::de(12.0f).largo_sillar, 0.5f);
    EXPECT_EQ(Corona::de(9.0f).medidas, remate::Medidas::de(9.0f));
}

// A square ring of side 4 with unit mitres at the corners' sides: enough of a crown ring for the
// length measure.
struct Cuadrado {
    struct En {
        glm::vec2 punto, inglete, direccion;
    };
    En en(float s) const {
        s = std::fmod(s, 16.0f);
        if (s < 0.0f) s += 16.0f;
        const int lado = static_cast<int>(s / 4.0f) % 4;
        const float t = s - 4.0f * static_cast<float>(lado);
        const glm::vec2 esquinas[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
        const glm::vec2 normales[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        const glm::vec2 a = esquinas[lado], b = esquinas[(lado + 1) % 4];
        const glm::vec2 d = (b - a) / 4.0f;
        return {a + d * t, normales[lado], d};
    }
};

TEST(Corona, LargoALoLargoDelLazo) {
    const Cuadrado q;
    EXPECT_EQ(largo_a(q, 5.0f, 5.0f, 0.3f), 0.0f);
    EXPECT_NEAR(largo_a(q, 0.5f, 3.5f, 0.0f), 3.0f, 1e-5f);
    // Along one side the pushed-out line is as long as the ring line.
    EXPECT_NEAR(largo_a(q, 0.5f, 3.5f, 0.7f), 3.0f, 1e-5f);
    // Across a wrap the arc positions are taken round the ring.
    EXPECT_NEAR(largo_a(q, 15.0f, 17.0f, 0.0f), 2.0f, 1e-4f);
}

} // namespace
} // namespace casas::cerrado
