#include "motor/mates.hpp"
#include "tejados/generar.hpp"
#include "tejados/plantas_test.hpp"

#include <cmath>
#include <cstring>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <set>

namespace tejados {
namespace {

using Banderas = std::vector<std::uint8_t>;
using motor::malla::Malla;

Cubierta plana(const plantas::Poligono& p) {
    return Cubierta::alzada(p, Banderas(p.size(), 1), {}, 1, 3.0f, 0.5f, 0.0f, 0.0f);
}

Cubierta inclinada(const plantas::Poligono& p, const Banderas& pinones = {}, bool redonda = false) {
    return Cubierta::alzada(p, Banderas(p.size(), redonda ? 0 : 1), pinones, 2, 3.0f, 0.5f, 40.0f,
                            0.0f)
        .con_semilla(21);
}

// The colour of the quad whose first vertex is vertex i (quads are four vertices each).
std::vector<std::size_t> quads_de(const Malla& m, glm::vec3 color) {
    std::vector<std::size_t> r;
    for (std::size_t i = 0; i + 3 < m.vertices.size(); i += 4) {
        if (m.vertices[i].color == color) r.push_back(i);
    }
    return r;
}

TEST(Colores, SeisConNombreYLosDeMasSonPizarra) {
    EXPECT_EQ(COLORES.size(), 6u);
    EXPECT_EQ(color_tejado(0).nombre, "Pizarra");
    EXPECT_EQ(color_tejado(4).nombre, "Teja vieja");
    EXPECT_EQ(color_tejado(6).nombre, "Pizarra");
    EXPECT_EQ(color_tejado(4000000000u).nombre, "Pizarra");
    const Paleta p = paleta(5);
    EXPECT_NEAR(p[0].r, motor::mates::srgb_a_lineal(0.46f), 1e-7f);
    EXPECT_NEAR(p[2].b, motor::mates::srgb_a_lineal(0.5f), 1e-7f);
    const Cubierta c = inclinada(plantas::rectangulo(0, 0, 6, 4));
    EXPECT_EQ(c.generar_de_color(3, 8, 6), c.generar_de_color(3, 8, 0));
    EXPECT_NE(c.generar_de_color(3, 8, 1), c.generar_de_color(3, 8, 0));
}

TEST(Cuadro, MiraLejosDeLaReferencia) {
    const std::array<glm::vec3, 4> q{glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(1, 0, 1),
                                     glm::vec3(0, 0, 1)};
    // Wound to face −y: a reference below turns it round.
    Malla m;
    cuadro(m, q, {0.5f, -1.0f, 0.5f}, glm::vec3(1));
    ASSERT_EQ(m.vertices.size(), 4u);
    EXPECT_EQ(m.vertices[0].normal, glm::vec3(0, 1, 0));
    EXPECT_EQ(m.vertices[0].posicion, q[3]);
    EXPECT_EQ(m.vertices[3].posicion, q[0]);
    // A reference above keeps the order; the second quad's indices start at 4.
    cuadro(m, q, {0.5f, 1.0f, 0.5f}, glm::vec3(1));
    EXPECT_EQ(m.vertices[4].normal, glm::vec3(0, -1, 0));
    EXPECT_EQ(m.vertices[4].posicion, q[0]);
    EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    // Counter-clockwise seen from the side it faces.
    const glm::vec3 n = glm::cross(m.vertices[1].posicion - m.vertices[0].posicion,
                                   m.vertices[2].posicion - m.vertices[0].posicion);
    EXPECT_GT(n.y, 0.0f);
    // The first triangle degenerate: the second gives the normal. No area at all: up.
    Malla d;
    cuadro(d, {glm::vec3(0), glm::vec3(0), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)}, {0, 0, -5},
           glm::vec3(1));
    EXPECT_EQ(d.vertices[0].normal, glm::vec3(0, 0, 1));
    cuadro(d, {glm::vec3(2), glm::vec3(2), glm::vec3(2), glm::vec3(2)}, glm::vec3(2), glm::vec3(1));
    EXPECT_EQ(d.vertices[4].normal, glm::vec3(0, 1, 0));
}

TEST(Generado, JuntarPoneLoOtroDetras) {
    const Cubierta c = inclinada(plantas::rectangulo(0, 0, 6, 4));
    const Generado a = c.generar_de_color(1, 8, 0);
    const Generado b = plana(plantas::rectangulo(0, 0, 4, 4)).generar_de_color(2, 8, 0);
    Generado j = a;
    j.juntar(Generado{});
    EXPECT_EQ(j, a);
    j.juntar(b);
    ASSERT_EQ(j.piezas.size(), a.piezas.size() + b.piezas.size());
    EXPECT_EQ(j.piezas[a.piezas.size()], b.piezas[0]);
    EXPECT_EQ(j.tablero.indices[a.tablero.indices.size()],
              b.tablero.indices[0] + a.tablero.vertices.size());
}

TEST(CubiertaPlana, OnceFilasDeLosasDentroDeLosMuros) {
    const Cubierta c = plana(plantas::rectangulo(0, 0, 4, 4));
    muros::azar::Azar azar = muros::azar::Azar::nuevo(7);
    const Enlosado e = enlosar(c, azar);
    EXPECT_EQ(e.filas, 11u);
    std::set<float> bes;
    for (const Losa& l : e.losas) {
        bes.insert(l.b);
        EXPECT_EQ(l.lb, 0.44f);
        EXPECT_GE(l.la, 0.56f * 0.8f - 1e-6f);
        EXPECT_LT(l.la, 0.56f * 1.2f);
    }
    EXPECT_EQ(bes.size(), 11u);

    const Generado g = c.generar_de_color(7, 8, 0);
    ASSERT_GT(g.piezas.size(), 40u);
    std::set<float> tamanos;
    for (const motor::piezas::Pieza& p : g.piezas) {
        EXPECT_GE(p.variante, 8u); // plain base variants
        EXPECT_LT(p.variante, 16u);
        EXPECT_GT(p.posicion.y, 3.0f);
        EXPECT_LT(p.posicion.y, 3.0f + 0.06f + 0.008f);
        tamanos.insert(std::round(p.escala.z / 0.11f));
        // Every corner over the floor or the inner strip of the wall tops.
        for (const glm::vec2 s :
             {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
            const glm::vec3 q =
                p.posicion + p.rotacion * (glm::vec3(s.x, 0, s.y) * p.escala / 2.0f);
            const std::optional<float> t = c.esqueleto.tiempo(q.x, q.z);
            ASSERT_TRUE(t);
            EXPECT_GE(*t, c.mitad - 0.12f - 1e-3f);
        }
    }
    // Whole stones, quarters and sixteenths to follow the outline.
    EXPECT_EQ(tamanos, (std::set<float>{1.0f, 2.0f, 4.0f}));

    // The deck: one quad per front edge, at the base, facing up.
    EXPECT_EQ(g.tablero.vertices.size(), 4u * 4u);
    for (const motor::malla::Vertice& v : g.tablero.vertices) {
        EXPECT_EQ(v.posicion.y, 3.0f);
        EXPECT_EQ(v.normal, glm::vec3(0, 1, 0));
        EXPECT_EQ(v.color, COLOR_CUBIERTA_PLANA);
    }
    EXPECT_TRUE(g.hierro.vacia());
}

TEST(Tablero, HastialesConTablasDeRemateYAleroConTablaFrontal) {
    const Cubierta c = inclinada(plantas::rectangulo(0, 0, 10, 6), {0, 1, 0, 1});
    const Generado g = c.generar_de_color(5, 8, 2);
    const Malla& m = g.tablero;
    ASSERT_FALSE(m.vertices.empty());
    for (const motor::malla::Vertice& v : m.vertices) {
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(std::isfinite(v.posicion[i]));
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-5f);
    }
    // The decking's top faces up and lies 5 cm (square to the slope) over the surface, where the
    // slates rest; no decking over the gable ends.
    const std::vector<std::size_t> entablado = quads_de(m, COLOR_ENTABLADO);
    ASSERT_GT(entablado.size(), 20u);
    for (const std::size_t i : entablado) {
        EXPECT_GT(m.vertices[i].normal.y, 0.0f);
        for (std::size_t k = i; k < i + 4; ++k) {
            const glm::vec3 p = m.vertices[k].posicion;
            EXPECT_GE(p.x, -0.651f);
            EXPECT_LE(p.x, 10.651f);
        }
    }
    // Board edges: verges up both gables from the eaves to the ridge, and a fascia on each long
    // side at the eaves, 0.12 deep.
    float alto_izquierda = 0.0f;
    float alto_derecha = 0.0f;
    int frontales = 0;
    for (const std::size_t i : quads_de(m, COLOR_CANTO)) {
        for (std::size_t k = i; k < i + 4; ++k) {
            const glm::vec3 p = m.vertices[k].posicion;
            if (std::fabs(p.x + 0.65f) < 1e-3f) alto_izquierda = std::max(alto_izquierda, p.y);
            if (std::fabs(p.x - 10.65f) < 1e-3f) alto_derecha = std::max(alto_derecha, p.y);
            frontales += std::fabs(p.z + 0.65f) < 1e-3f || std::fabs(p.z - 6.65f) < 1e-3f;
        }
    }
    EXPECT_GT(alto_izquierda, c.cima());
    EXPECT_GT(alto_derecha, c.cima());
    EXPECT_GT(frontales, 2 * 22);
}

TEST(Generar, SinEtapasNadaYSiempreLoMismo) {
    EXPECT_EQ(Cubierta{}.generar_de_color(1, 8, 0), Generado{});
    const Cubierta casos[] = {
        inclinada(plantas::rectangulo(0, 0, 10, 6), {0, 1, 0, 1}),
        inclinada(plantas::regular(20, 2.5f), {}, true),
        plana({{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 8}, {0, 8}}),
    };
    for (const Cubierta& c : casos) {
        const Generado a = c.generar_de_color(99, 8, 3);
        const Generado b = c.generar_de_color(99, 8, 3);
        ASSERT_FALSE(a.piezas.empty());
        ASSERT_EQ(a.piezas.size(), b.piezas.size());
        ASSERT_EQ(a.tablero.vertices.size(), b.tablero.vertices.size());
        EXPECT_EQ(
            std::memcmp(a.piezas.data(), b.piezas.data(), a.piezas.size() * sizeof(a.piezas[0])),
            0);
        EXPECT_EQ(std::memcmp(a.tablero.vertices.data(), b.tablero.vertices.data(),
                              a.tablero.vertices.size() * sizeof(a.tablero.vertices[0])),
                  0);
        EXPECT_EQ(a.tablero.indices, b.tablero.indices);
    }
    // A kit of no base variants: every flagstone is variant 0.
    for (const motor::piezas::Pieza& p : casos[2].generar_de_color(4, 0, 0).piezas) {
        EXPECT_EQ(p.variante, 0u);
    }
}

// Far from the origin a cover is worked out near it and then placed: over an outline moved by a
// whole number of 1024 m frames, its frame is that move, and its boards and slates keep within
// the footprint grown by the eaves (0.65 m), as near the origin, about as many. Near the origin
// nothing moves.
TEST(Generar, LejosDelOrigenLaMismaForma) {
    const plantas::Poligono p = plantas::rectangulo(0, 0, 10, 6);
    const Generado cerca = inclinada(p, {0, 1, 0, 1}).generar_de_color(5, 8, 0);
    ASSERT_FALSE(cerca.piezas.empty());
    EXPECT_EQ(inclinada(p).marco, glm::vec2(0.0f));
    for (const glm::vec2 d :
         {glm::vec2(976.0f * 1024.0f, 0.0f), glm::vec2(-512.0f * 1024.0f, 975.0f * 1024.0f)}) {
        SCOPED_TRACE(testing::Message() << d.x << ", " << d.y);
        plantas::Poligono q = p;
        for (glm::vec2& v : q) v += d;
        const Cubierta c = inclinada(q, {0, 1, 0, 1});
        EXPECT_EQ(c.marco, d);
        const Generado lejos = c.generar_de_color(5, 8, 0);
        EXPECT_NEAR(static_cast<float>(lejos.piezas.size()),
                    static_cast<float>(cerca.piezas.size()),
                    0.02f * static_cast<float>(cerca.piezas.size()));
        const auto dentro = [&](glm::vec3 v) {
            const glm::vec2 l = glm::vec2(v.x, v.z) - d;
            return l.x > -0.8f && l.x < 10.8f && l.y > -0.8f && l.y < 6.8f;
        };
        for (const motor::piezas::Pieza& x : lejos.piezas) ASSERT_TRUE(dentro(x.posicion));
        for (const motor::malla::Vertice& v : lejos.tablero.vertices)
            ASSERT_TRUE(dentro(v.posicion));
    }
}

} // namespace
} // namespace tejados
