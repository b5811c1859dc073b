#include "tejados/cubierta.hpp"
#include "tejados/plantas_test.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace tejados {
namespace {

using plantas::invertido;
using plantas::Poligono;
using Banderas = std::vector<std::uint8_t>;

Poligono rectangulo(float ancho, float fondo) {
    return plantas::rectangulo(0, 0, ancho, fondo);
}

// The 10 × 6 house: every corner flagged, 40°, walls 0.5 thick, 0.4 overhang, eaves at 3 m.
Cubierta casa(const Poligono& p, const Banderas& pinones = {}) {
    const Banderas esquinas(p.size(), 1);
    return Cubierta::alzada_con_vuelo(p, esquinas, pinones, 2, 3.0f, 0.5f, 40.0f, 0.0f, 0.4f);
}

TEST(Cubierta, RectanguloACuarentaGrados) {
    const Cubierta c = casa(rectangulo(10, 6));
    EXPECT_FLOAT_EQ(c.esqueleto.tiempo_final, 3.0f);
    EXPECT_FLOAT_EQ(c.mitad, 0.25f);
    EXPECT_NEAR(c.alto, 3.25f * std::tan(40.0f * 0.017453292f), 1e-5f);
    EXPECT_NEAR(c.alto, 2.727f, 1e-3f);
    EXPECT_NEAR(c.cima(), 5.727f, 1e-3f);
    EXPECT_NEAR(c.pendiente(), 40.0f, 1e-3f);
    EXPECT_NEAR(c.punta().x, 5.0f, 1e-5f);
    EXPECT_NEAR(c.punta().y, 3.0f, 1e-5f);
    EXPECT_EQ(c.centro, glm::vec2(5, 3));
    EXPECT_FLOAT_EQ(c.perfil.inicio, -1.15f);
    EXPECT_FLOAT_EQ(c.perfil.paso, 4.15f / 800.0f);
    ASSERT_EQ(c.perfil.alturas.size(), Perfil::MUESTRAS);
    EXPECT_NEAR(c.perfil.en(c.perfil.alturas, -0.25f), 0.0f, 1e-5f);
    EXPECT_NEAR(c.perfil.alturas.back(), c.alto, 1e-5f);
    EXPECT_EQ(c.perfil.largos.back(), 0.0f);
    EXPECT_TRUE(std::is_sorted(c.perfil.alturas.begin(), c.perfil.alturas.end()));
    EXPECT_FALSE(c.combado.forma.empty());

    // The surface: the eaves hang below the base, the ridge is at the top, the sag is small.
    EXPECT_LT(c.altura(5, -0.5f).value(), 3.0f);
    EXPECT_NEAR(c.altura(5, 3).value(), c.cima() + c.combado.h(5, 3), 1e-4f);
    EXPECT_LE(std::fabs(c.combado.h(5, 3)), c.combado.amplitud + 1e-6f);
    EXPECT_NEAR(c.altura(5, -0.25f).value(), 3.0f + c.combado.h(5, -0.25f), 1e-3f);
    // Beyond the profile's first sample, half a metre past the eaves edge, the height stays.
    EXPECT_NEAR(c.altura(5, 30).value(), c.base + c.perfil.alturas[0] + c.combado.h(5, 30), 1e-5f);
    EXPECT_LT(c.perfil.alturas[0], 0.0f);
}

TEST(Cubierta, HorarioDaLaMismaCubierta) {
    const Cubierta a = casa(rectangulo(10, 6), {0, 1, 0, 0});
    // Clockwise the same building lists its sides the other way round: the gable on the side
    // (10,0)→(10,6) is the side (10,6)→(10,0), number 1 of the reversed list.
    const Cubierta b = casa(invertido(rectangulo(10, 6)), {0, 1, 0, 0});
    EXPECT_FLOAT_EQ(a.cima(), b.cima());
    EXPECT_EQ(a.punta(), b.punta());
    EXPECT_FLOAT_EQ(a.pendiente(), b.pendiente());
    for (const glm::vec2 q :
         {glm::vec2(5, 3), glm::vec2(1, 1), glm::vec2(9.5f, 5), glm::vec2(3, -0.5f)}) {
        EXPECT_EQ(a.altura(q.x, q.y), b.altura(q.x, q.y)) << q.x << " " << q.y;
    }
    EXPECT_EQ(a.esqueleto.aristas[1].peso, 0.0f);
}

TEST(Cubierta, HastialesEnLosLadosCortos) {
    const Cubierta c = casa(rectangulo(10, 6), {0, 1, 0, 1});
    const auto& s = c.esqueleto;
    EXPECT_EQ(s.aristas[1].peso, 0.0f);
    EXPECT_EQ(s.aristas[3].peso, 0.0f);
    EXPECT_EQ(s.aristas[0].peso, 1.0f);
    EXPECT_FLOAT_EQ(s.tiempo_final, 3.0f);
    // The gables stand on the eaves line, 0.65 out; the eaves line of the long sides is there too.
    const Poligono fuera = c.contorno(0.65f);
    const Poligono esperado{{-0.65f, -0.65f}, {10.65f, -0.65f}, {10.65f, 6.65f}, {-0.65f, 6.65f}};
    ASSERT_EQ(fuera.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(fuera[i].x, esperado[i].x, 1e-4f);
        EXPECT_NEAR(fuera[i].y, esperado[i].y, 1e-4f);
    }
    // A vertical gable end: the height next to it is the height of the long sides' planes.
    EXPECT_NEAR(c.altura(10.5f, 3).value() - c.combado.h(10.5f, 3), c.cima(), 1e-3f);
    // The level line at the top is the whole ridge.
    const Poligono cumbre = c.contorno(-2.9f);
    ASSERT_FALSE(cumbre.empty());
}

// A gable whose end is a reflex corner keeps the skeleton from covering the footprint: it is the
// one dropped, the others stay.
TEST(Cubierta, HastialQueNoCubreSeQuita) {
    const Poligono ele{{0, 0}, {10, 0}, {10, 3}, {4, 3}, {4, 8}, {0, 8}};
    const Cubierta c = casa(ele, {1, 0, 0, 1, 1, 1});
    const auto& a = c.esqueleto.aristas;
    EXPECT_EQ(a[0].peso, 0.0f);
    EXPECT_EQ(a[3].peso, 1.0f);
    EXPECT_EQ(a[4].peso, 0.0f);
    EXPECT_EQ(a[5].peso, 0.0f);
    std::vector<glm::vec2> q;
    for (const auto& v : c.esqueleto.etapas[0].vertices) q.push_back(v.posicion);
    EXPECT_TRUE(c.esqueleto.cubre(q));
}

TEST(Cubierta, PlanaYTipos) {
    const Banderas esquinas(4, 1);
    const Banderas ninguna(4, 0);
    const Poligono p = rectangulo(10, 6);
    const Cubierta plana =
        Cubierta::alzada(p, esquinas, Banderas{0, 1, 0, 1}, 1, 4.0f, 0.5f, 0.0f, 0.0f);
    EXPECT_EQ(plana.alto, 0.0f);
    EXPECT_EQ(plana.pendiente(), 0.0f);
    EXPECT_TRUE(plana.combado.forma.empty());
    EXPECT_EQ(plana.esqueleto.aristas[1].peso, 1.0f); // a flat roof has no gables
    for (const glm::vec2 q : {glm::vec2(5, 3), glm::vec2(0.1f, 0.1f), glm::vec2(5, -0.5f)}) {
        EXPECT_EQ(plana.altura(q.x, q.y), 4.0f);
    }
    EXPECT_EQ(Cubierta::alzada(p, esquinas, {}, 2, 4.0f, 0.5f, 0.5f, 0.0f).alto, 0.0f);

    // Without a pitch: 40° with corners, 60° without.
    EXPECT_NEAR(Cubierta::alzada(p, esquinas, {}, 0, 0, 0.5f, 0, 0).pendiente(), 40.0f, 1e-3f);
    EXPECT_NEAR(Cubierta::alzada(p, ninguna, {}, 0, 0, 0.5f, 0, 0).pendiente(), 60.0f, 1e-3f);
    // A rise in metres, and pitches clamped to [12, 80].
    EXPECT_FLOAT_EQ(Cubierta::alzada(p, esquinas, {}, 1, 0, 0.5f, 2.5f, 0).alto, 2.5f);
    EXPECT_NEAR(Cubierta::alzada(p, esquinas, {}, 2, 0, 0.5f, 5, 0).pendiente(), 12.0f, 1e-3f);
    EXPECT_NEAR(Cubierta::alzada(p, esquinas, {}, 7, 0, 0.5f, 89, 0).pendiente(), 80.0f, 1e-2f);
}

TEST(Cubierta, SemillaYDesgaste) {
    const Cubierta a = casa(rectangulo(10, 6));
    const Cubierta b = a.con_semilla(77);
    const Cubierta c = casa(rectangulo(10, 6)).con_semilla(77);
    EXPECT_EQ(b.combado, c.combado);
    EXPECT_GE(b.combado.amplitud, 0.8f * a.combado.amplitud);
    EXPECT_LT(b.combado.amplitud, 1.2f * a.combado.amplitud);
    EXPECT_NE(b.combado.semilla, 0u);
    EXPECT_NE(a.con_semilla(78).combado, b.combado);
    EXPECT_EQ(b.combado.forma, a.combado.forma);

    muros::desgaste::Desgaste d;
    ASSERT_TRUE(d.pintar({5, 3, 3}, false, muros::desgaste::Desgaste{}, 1.0f));
    const Cubierta e = b.con_desgaste(d);
    EXPECT_EQ(e.desgaste.capas.get(), d.capas.get()); // shared, not copied
    EXPECT_FALSE(b.desgaste.capas);
}

TEST(Cubierta, Estrechez) {
    EXPECT_FLOAT_EQ(estrechez(rectangulo(10, 4)), 4.0f);
    EXPECT_FLOAT_EQ(estrechez(rectangulo(6, 2.4f)), 2.4f);
    EXPECT_FLOAT_EQ(estrechez(invertido(rectangulo(10, 4))), 4.0f);
    EXPECT_EQ(estrechez(Poligono{{0, 0}, {1, 0}}), 0.0f);
    // The H's 2 m bridge, not its 4 m legs.
    const Poligono h = plantas::hache();
    EXPECT_FLOAT_EQ(estrechez(h), 2.0f);
}

TEST(Cubierta, PendienteDeEntrada) {
    EXPECT_FLOAT_EQ(pendiente(5), 10 * 0.017453292f);
    EXPECT_FLOAT_EQ(pendiente(90), 65 * 0.017453292f);
    EXPECT_FLOAT_EQ(pendiente(40), 40 * 0.017453292f);
    EXPECT_FLOAT_EQ(pendiente(NAN), 10 * 0.017453292f);
}

bool igual_bits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Covers over every footprint of the skeleton's robustness list, with and without gables and
// flat: nothing is NaN, and building twice gives the same bits.
// A loop of a few hundred or thousand points is reduced (within 2 cm) rather than refused: the
// same circle drawn with 300, 600 or 3000 points, smooth or wavering by a centimetre, gets the
// same roof, give or take what 2 cm of outline makes at 40°, from at most 256 points. The
// corners it flags stay where they are.
TEST(Cubierta, LazosDensosReducidos) {
    for (const float radio : {3.0f, 12.0f, 30.0f}) {
        const Cubierta base = casa(plantas::ruidoso(300, radio, 0.0f, 1));
        for (const int n : {300, 600, 3000}) {
            for (const float ruido : {0.0f, 0.01f / radio}) {
                SCOPED_TRACE(testing::Message() << radio << " m, " << n << " points, " << ruido);
                const Poligono p = plantas::ruidoso(n, radio, ruido, 7);
                const Cubierta c = casa(p);
                ASSERT_FALSE(c.esqueleto.etapas.empty());
                EXPECT_LE(c.contorno(0.0f).size(), 256u);
                EXPECT_NEAR(c.esqueleto.tiempo_final, base.esqueleto.tiempo_final, 0.05f);
                for (float x = -radio; x <= radio; x += radio / 8.0f) {
                    for (float z = -radio; z <= radio; z += radio / 8.0f) {
                        if (std::hypot(x, z) > radio - 0.1f) continue;
                        const std::optional<float> h = c.altura(x, z), h0 = base.altura(x, z);
                        ASSERT_TRUE(h && h0);
                        EXPECT_NEAR(*h, *h0, 0.05f) << x << ' ' << z;
                    }
                }
            }
        }
    }
    // A dense square wavering by 3 mm, its four corners flagged, keeps exactly those four.
    Poligono cuadro;
    Banderas esquinas;
    for (int lado = 0; lado < 4; ++lado) {
        const glm::vec2 a = glm::vec2(lado == 1 || lado == 2, lado >= 2) * 8.0f;
        const glm::vec2 b = glm::vec2(lado == 0 || lado == 1, lado == 1 || lado == 2) * 8.0f;
        for (int i = 0; i < 300; ++i) {
            cuadro.push_back(glm::mix(a, b, static_cast<float>(i) / 300.0f) +
                             glm::vec2(0.003f * std::sin(static_cast<float>(i)), 0.0f));
            esquinas.push_back(i == 0);
        }
    }
    const Cubierta c = Cubierta::alzada(cuadro, esquinas, {}, 2, 3.0f, 0.5f, 40.0f, 0.0f);
    const std::vector<glm::vec2> pie = c.contorno(0.0f);
    ASSERT_EQ(pie.size(), 4u);
    for (int lado = 0; lado < 4; ++lado) EXPECT_EQ(pie[lado], cuadro[lado * 300]);
}

TEST(Cubierta, SinNanYRepetible) {
    std::vector<Poligono> casos;
    for (const plantas::Caso& c : plantas::casos_robustez()) casos.push_back(c.p);
    casos.push_back({{0, 0}, {1, 0}});
    casos.push_back({});
    for (const Poligono& p : casos) {
        const Banderas cada_tercero = [&] {
            Banderas b(p.size(), 0);
            // Each gable that has to go costs one more skeleton: none on the many-sided outlines.
            for (std::size_t i = 0; i < b.size() && b.size() <= 40; i += 3) b[i] = 1;
            return b;
        }();
        const Banderas esquinas(p.size(), 1);
        // Pitched at 45°, and flat.
        for (const auto& [tipo, inclinacion] : {std::pair{2, 45.0f}, std::pair{1, 0.0f}}) {
            const Cubierta a =
                Cubierta::alzada(p, esquinas, cada_tercero, tipo, 3, 0.5f, inclinacion, 0.3f);
            const Cubierta b =
                Cubierta::alzada(p, esquinas, cada_tercero, tipo, 3, 0.5f, inclinacion, 0.3f);
            ASSERT_TRUE(std::isfinite(a.cima()) && std::isfinite(a.alto) &&
                        std::isfinite(a.pendiente()));
            ASSERT_TRUE(std::isfinite(a.punta().x) && std::isfinite(a.punta().y));
            EXPECT_EQ(a.combado, b.combado);
            ASSERT_EQ(a.perfil.alturas.size(), b.perfil.alturas.size());
            for (std::size_t i = 0; i < a.perfil.alturas.size(); ++i) {
                ASSERT_TRUE(igual_bits(a.perfil.alturas[i], b.perfil.alturas[i]));
                ASSERT_TRUE(std::isfinite(a.perfil.largos[i]) &&
                            std::isfinite(a.perfil.pendientes[i]));
            }
            for (std::size_t i = 0; i < p.size(); i += 1 + p.size() / 24) {
                const glm::vec2 q = p[i];
                for (const glm::vec2 r :
                     {q, q * 0.8f + a.centro * 0.2f, q * 1.05f - a.centro * 0.05f}) {
                    const std::optional<float> h = a.altura(r.x, r.y);
                    ASSERT_TRUE(!h || std::isfinite(*h));
                    ASSERT_EQ(h.has_value(), b.altura(r.x, r.y).has_value());
                    if (h) {
                        EXPECT_TRUE(igual_bits(*h, *b.altura(r.x, r.y)));
                    }
                }
            }
            for (const float d : {0.65f, -0.5f}) {
                for (const glm::vec2 q : a.contorno(d)) {
                    ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
                }
            }
        }
    }
    // Arguments that are not numbers count as 0.
    const Cubierta c =
        Cubierta::alzada_con_vuelo(rectangulo(10, 6), {}, {}, 2, NAN, INFINITY, NAN, NAN, NAN);
    EXPECT_TRUE(std::isfinite(c.cima()));
    EXPECT_EQ(c.alto, 0.0f);
}

} // namespace
} // namespace tejados
