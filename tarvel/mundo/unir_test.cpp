/*
 * Checks the joining code over walls and fences: which free ends exist and which one wins a
 * search, and how a stroke starts on an end. It also covers how imantar catches, holds and lets go
 * of targets and of closing across a run of pointer steps, how unida splices strokes in every
 * orientation, and the conversions between stroke vectors and nodes. Table cases each run under a
 * SCOPED_TRACE that names them.
 */
#include "muros/muro.hpp"
#include "tarvel/tarvel_test.hpp"
#include "tarvel/unir.hpp"
#include "vallas/valla.hpp"

#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace tarvel::mundo::unir {
namespace {

using recto::Forma;
using recto::Trazo;

// Builds one wall per point list, with seed i + 10 and height 1.2, so each stroke index matches
// its list index.
std::vector<muros::Muro> muros_de(const std::vector<std::vector<glm::vec2>>& trazos) {
    std::vector<muros::Muro> r;
    for (std::size_t i = 0; i < trazos.size(); ++i)
        r.push_back(muros::Muro::por(trazos[i], i + 10, 1.2f));
    return r;
}

TEST(Unir, ExtremosYEmpates) {
    std::vector<muros::Muro> m = muros_de({{{4, 0}, {10, 0}},
                                           {{10, 1}, {16, 1}},
                                           {{20, 0}, {20, 1}},
                                           {{30, 0}},
                                           {{40, 0}, {44, 0}, {44, 4}}});
    m[4].cerrado = true;
    const std::span<const muros::Muro> s = m;
    // Closed strokes and strokes of fewer than 2 points offer no end.
    const std::vector<Libre> e = extremos(s);
    // Strokes 0, 1 and 2 are open and give two ends each; stroke 3 has one point and stroke 4 is
    // closed. Entry 1 is stroke 0's end and entry 5 is stroke 2's end.
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[1].extremo, (Extremo{0, true}));
    EXPECT_EQ(e[1].punto, glm::vec2(10, 0));
    EXPECT_EQ(e[5].extremo, (Extremo{2, true}));

    const auto cerca = [&](glm::vec2 p, float radio) {
        const auto c = extremo_cerca<muros::Muro>(s, p, radio, {});
        return c ? std::optional(c->extremo) : std::nullopt;
    };
    // Equally near: the lower stroke index; on one stroke, the first point.
    EXPECT_EQ(cerca({10, 0.5f}, 0.8f), (Extremo{0, true}));
    EXPECT_EQ(cerca({20, 0.5f}, 0.8f), (Extremo{2, false}));
    // Strictly inside the radius; nothing for a point that is not a number.
    EXPECT_EQ(cerca({10, 0.8f}, 0.8f), (Extremo{1, false}));
    EXPECT_EQ(cerca({20.5f, 0}, 0.5f), std::nullopt);
    EXPECT_EQ(cerca({std::numeric_limits<float>::quiet_NaN(), 0}, 1e30f), std::nullopt);
    // (30, 0) belongs to the one-point stroke and (44, 0) to the closed one, so neither is found.
    EXPECT_EQ(cerca({30, 0}, 0.8f), std::nullopt);
    EXPECT_EQ(cerca({44, 0}, 0.8f), std::nullopt);

    // Starting: on the end, heading out of its stroke, the press offset kept.
    const auto [t, inicio] = empezar(s, 1, {10.3f, -0.2f}, 0.8f);
    // The press at (10.3, -0.2) is about 0.36 from (10, 0), inside 0.8. The neighbour (4, 0) gives
    // the outward vector (6, 0), expected here as the unit direction (1, 0).
    EXPECT_EQ(inicio, (Extremo{0, true}));
    EXPECT_EQ(t.puntos, (std::vector<glm::vec2>{{10, 0}}));
    EXPECT_EQ(t.direccion, glm::vec2(1, 0));
    EXPECT_EQ(t.desfase, glm::vec2(10, 0) - glm::vec2(10.3f, -0.2f));
    // (6, 6) is far from every end, so the stroke starts plainly at the press with no joined end.
    EXPECT_EQ(empezar(s, 0, {6, 6}, 0.8f).first, Trazo::nuevo(0, {6, 6}));
    EXPECT_EQ(empezar(s, 0, {6, 6}, 0.8f).second, std::nullopt);

    Enlace en;
    EXPECT_TRUE(en.juntas().empty());
    en.inicio = Extremo{3, true};
    en.fin = Extremo{3, false};
    // Both ends on stroke 3 give one index; then adding stroke 5 gives both indices, sorted.
    EXPECT_EQ(en.juntas(), std::vector<std::uint64_t>{3});
    en.inicio = Extremo{5, false};
    EXPECT_EQ(en.juntas(), (std::vector<std::uint64_t>{3, 5}));
}

// One pointer step and what the stroke and record hold after it.
struct Paso {
    glm::vec2 p;
    // respuesta is the expected return of imantar, and cierra and fin are the expected closing
    // flag and target end after the step.
    bool respuesta;
    bool cierra;
    std::optional<Extremo> fin;
};

TEST(Unir, Imantar) {
    // R is 1.6 times r. Ends are caught strictly within r and held strictly within R, and closing
    // uses the same pair.
    const float r = 0.8f, R = 1.28f;
    // The steps of a case run in order on one stroke and one record, which start from the case's
    // points and start end.
    struct Caso {
        std::string que;
        std::vector<std::vector<glm::vec2>> trazos;
        std::vector<glm::vec2> puntos; // the stroke so far
        std::optional<Extremo> inicio;
        std::vector<Paso> pasos;
    };
    // In the first case the first step finds five points, so nothing closes and the pointer is
    // appended. The second step finds six points, with (6, 3) more than 2R = 2.56 from (0, 0) and
    // the pointer within r, so the stroke closes. In the second case no point reaches 2.56; the
    // farthest, (2, 1), is about 2.24 away. In the third case 0.9 is outside r, 0.7 closes, 1.2
    // stays inside R and 1.3 opens again.
    const std::vector<Caso> casos = {
        {"5 points never close; from 6 on within r of the start",
         {},
         {{0, 0}, {3, 0}, {6, 0}, {6, 3}, {3, 3}},
         std::nullopt,
         {{{0.1f, 0.1f}, false, false, {}}, {{0.1f, 0.2f}, true, true, {}}}},
        {"no closing unless some point went 2R from the start",
         {},
         {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1.2f}, {0.5f, 1}},
         std::nullopt,
         {{{0.2f, 0.3f}, false, false, {}}}},
        {"caught within r, held to R, let go beyond R",
         {},
         {{0, 0}, {3, 0}, {6, 0}, {6, 3}, {3, 3}, {0, 3}},
         std::nullopt,
         {{{0.9f, 0}, false, false, {}},
          {{0.7f, 0}, true, true, {}},
          {{1.2f, 0}, false, true, {}},
          {{1.3f, 0}, true, false, {}}}},
        {"the end started from is never the target; the other end of its stroke is",
         {{{0, 0}, {5, 0}}},
         {{5, 0}, {5, 3}, {2, 3}},
         Extremo{0, true},
         {{{5.2f, 0.1f}, false, false, {}},
          {{0.3f, 0.2f}, true, false, Extremo{0, false}},
          {{0.3f, 1.2f}, false, false, Extremo{0, false}},
          {{0.3f, 1.6f}, true, false, {}}}},
        {"a stroke started on an end never closes by the closing test",
         {{{0, 0}, {-5, 0}}},
         {{0, 0}, {3, 0}, {6, 0}, {6, 3}, {3, 3}, {0, 3}},
         Extremo{0, false},
         {{{0.1f, 0.1f}, false, false, {}}}},
        {"a wiggle near the start snaps nothing until it leaves R",
         {{{1.5f, 0}, {1.5f, -5}}},
         {{0, 0}, {0.3f, 0.1f}},
         std::nullopt,
         {{{1.2f, 0}, false, false, {}}, {{1.35f, 0}, true, false, Extremo{0, false}}}},
        {"no end within R of the first point",
         {{{1, 0}, {1, -5}}},
         {{0, 0}, {3, 0}, {1.5f, 0.5f}},
         std::nullopt,
         {{{1.1f, 0.1f}, false, false, {}}}},
        {"a held end stays within R even with another nearer; beyond R the nearer one",
         {{{10, 0}, {15, 0}}, {{10, 1.2f}, {15, 1.2f}}},
         {{0, 0}, {5, 0}},
         std::nullopt,
         {{{10, 0.3f}, true, false, Extremo{0, false}},
          {{10, 1.1f}, false, false, Extremo{0, false}},
          {{10, 1.3f}, true, false, Extremo{1, false}}}},
        {"equally near ends: the lower index",
         {{{16, 0.5f}, {10, 0.5f}}, {{10, -0.5f}, {16, -0.5f}}},
         {{0, 0}, {5, 0}},
         std::nullopt,
         {{{10, 0}, true, false, Extremo{0, true}}}},
    };
    // In the held-end case, (10, 0.3) catches (10, 0), and (10, 1.1) keeps it at 1.1 < R although
    // (10, 1.2) is only 0.1 away. Then (10, 1.3) lets it go and takes (10, 1.2). In the wiggle
    // case, (1.2, 0) is still within R of (0, 0), so (1.5, 0) is not taken until the pointer
    // reaches 1.35.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        const std::vector<muros::Muro> m = muros_de(c.trazos);
        // The stroke is rebuilt from the case's points with one straight flag per point, keeping
        // both vectors the same length.
        Trazo t = Trazo::nuevo(0, c.puntos.front());
        t.puntos = c.puntos;
        t.rectos.assign(c.puntos.size(), 0);
        Enlace en;
        en.inicio = c.inicio;
        for (std::size_t k = 0; k < c.pasos.size(); ++k) {
            const Paso& p = c.pasos[k];
            SCOPED_TRACE("step " + std::to_string(k));
            EXPECT_EQ(imantar<muros::Muro>(t, en, m, p.p, r, R), p.respuesta);
            EXPECT_EQ(t.cierra, p.cierra);
            EXPECT_EQ(en.fin, p.fin);
            // destino must be set exactly when a target end is, and must then equal that end's
            // point.
            EXPECT_EQ(t.destino.has_value(), p.fin.has_value());
            if (p.fin && t.destino) {
                const muros::Muro& w = m[p.fin->indice];
                EXPECT_EQ(*t.destino, p.fin->al_final ? w.puntos.back() : w.puntos.front());
            }
            // The world appends the pointer when nothing changed and nothing holds the end.
            if (!p.respuesta && !t.cierra && !t.destino &&
                glm::distance(t.puntos.back(), p.p) >= 0.15f) {
                // Steps shorter than 0.15 m from the last point are not appended, so closing and
                // target tests see the point counts the cases expect.
                t.puntos.push_back(p.p);
                t.rectos.push_back(0);
            }
        }
    }

    // No points or an unusable pointer: false, nothing changed.
    const std::vector<muros::Muro> m = muros_de({{{0, 0}, {5, 0}}});
    Trazo vacio;
    Enlace en;
    en.fin = Extremo{0, true};
    // The record's held end is left alone because the function returns before touching anything.
    EXPECT_FALSE(imantar<muros::Muro>(vacio, en, m, {5, 0}, r, R));
    EXPECT_EQ(vacio, Trazo{});
    Trazo t = Trazo::nuevo(0, {9, 0});
    t.puntos.push_back({7, 0});
    const Trazo antes = t;
    // An infinite pointer is rejected before any change, so the stroke and the record's end stay
    // as they were.
    EXPECT_FALSE(imantar<muros::Muro>(t, en, m, {std::numeric_limits<float>::infinity(), 0}, r, R));
    EXPECT_EQ(t, antes);
    EXPECT_EQ(en.fin, (Extremo{0, true}));
}

// Turns a point list into a Forma whose vertices are all non-corners.
Forma forma_de(std::vector<glm::vec2> p) {
    Forma f;
    for (const glm::vec2 q : p) f.push_back({q, false});
    return f;
}

// The merge over both kinds of stroke: wall (fence) 0 from (0, 0) through (2, 0.5) to (4, 0),
// its middle point marked; 1 from (10, 0) to (14, 0); 2 closed; each of its own seed.
template <typename T>
void unida_en_tabla() {
    std::vector<T> s;
    s.push_back(T::por({{0, 0}, {2, 0.5f}, {4, 0}}, 20, 1.3f));
    // Only the middle point (2, 0.5) of stroke 0 is marked, and the mark check below follows it
    // through every orientation.
    s[0].marcas = {0, 1, 0};
    s.push_back(T::por({{10, 0}, {14, 0}}, 21, 1.3f));
    s.push_back(T::por({{20, 0}, {24, 0}, {24, 4}}, 22, 1.3f));
    if constexpr (std::is_same_v<T, muros::Muro>) {
        s[2].cerrado = true;
    } else {
        s[2].cerrada = true;
    }
    // Stroke 0's points are kept so that its marked point, w0[1], can be found in each result.
    const std::vector<glm::vec2> w0 = s[0].puntos;

    struct Caso {
        std::string que;
        std::optional<Extremo> inicio, fin;
        std::vector<glm::vec2> forma;
        std::vector<glm::vec2> esperado;
        std::uint64_t semilla; // of the base record
        bool cerrado;
    };
    // A start at stroke 0's last point keeps stroke 0 and then the shape. A start at its first
    // point puts the shape first while stroke 0 keeps its direction. Reaching stroke 1's last
    // point alone reverses the whole, so stroke 1 still runs from (10, 0) to (14, 0). The shape's
    // own last point, such as (14.1, 0.1), is not among the expected points.
    const std::vector<Caso> casos = {
        {"continued after its last point",
         Extremo{0, true},
         {},
         {{4, 0}, {6, 1}, {8, 0}},
         {{0, 0}, {2, 0.5f}, {4, 0}, {6, 1}, {8, 0}},
         20,
         false},
        {"continued before its first point: its direction kept",
         Extremo{0, false},
         {},
         {{0, 0}, {-2, 1}, {-4, 0}},
         {{-4, 0}, {-2, 1}, {0, 0}, {2, 0.5f}, {4, 0}},
         20,
         false},
        {"reaching a first point",
         {},
         Extremo{1, false},
         {{7, 2}, {8.5f, 1}, {9.8f, 0.1f}},
         {{7, 2}, {8.5f, 1}, {10, 0}, {14, 0}},
         21,
         false},
        {"reaching a last point: the reached stroke's direction kept",
         {},
         Extremo{1, true},
         {{16, 2}, {15, 1}, {14.1f, 0.1f}},
         {{10, 0}, {14, 0}, {15, 1}, {16, 2}},
         21,
         false},
        {"from a last point to a first point",
         Extremo{0, true},
         Extremo{1, false},
         {{4, 0}, {7, 1}, {10, 0}},
         {{0, 0}, {2, 0.5f}, {4, 0}, {7, 1}, {10, 0}, {14, 0}},
         20,
         false},
        {"from a last point to a last point: the reached stroke comes reversed",
         Extremo{0, true},
         Extremo{1, true},
         {{4, 0}, {9, 3}, {14.1f, 0.1f}},
         {{0, 0}, {2, 0.5f}, {4, 0}, {9, 3}, {14, 0}, {10, 0}},
         20,
         false},
        {"from a first point to a first point: the reached stroke comes reversed",
         Extremo{0, false},
         Extremo{1, false},
         {{0, 0}, {5, -3}, {10, 0}},
         {{14, 0}, {10, 0}, {5, -3}, {0, 0}, {2, 0.5f}, {4, 0}},
         20,
         false},
        {"to the other end of the stroke started from: closed",
         Extremo{0, true},
         Extremo{0, false},
         {{4, 0}, {4, 3}, {0, 3}, {0.2f, 0.2f}},
         {{0, 0}, {2, 0.5f}, {4, 0}, {4, 3}, {0, 3}},
         20,
         true},
        {"nothing joined: a new stroke of the record's seed",
         {},
         {},
         {{30, 0}, {31, 1}},
         {{30, 0}, {31, 1}},
         77,
         false},
        {"ends naming nothing open are absent",
         Extremo{9, true},
         Extremo{2, false},
         {{30, 0}, {31, 1}},
         {{30, 0}, {31, 1}},
         77,
         false},
    };
    // The record's seed 77 matters only when neither end is valid, as in the last two cases, where
    // index 9 is out of range and stroke 2 is closed.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        Enlace en;
        en.inicio = c.inicio;
        en.fin = c.fin;
        en.semilla = 77;
        const T u = unida<T>(s, forma_de(c.forma), en);
        ASSERT_EQ(u.puntos.size(), c.esperado.size());
        for (std::size_t i = 0; i < u.puntos.size(); ++i) {
            EXPECT_NEAR(u.puntos[i].x, c.esperado[i].x, 1e-5f) << i;
            EXPECT_NEAR(u.puntos[i].y, c.esperado[i].y, 1e-5f) << i;
        }
        // The seed comes from the base record: 20 when stroke 0 is the start, 21 when stroke 1 is
        // only reached.
        EXPECT_EQ(u.semilla, c.semilla);
        if constexpr (std::is_same_v<T, muros::Muro>) {
            EXPECT_EQ(u.cerrado, c.cerrado);
        } else {
            EXPECT_EQ(u.cerrada, c.cerrado);
        }
        // Heights and corners must come back with one entry per point.
        EXPECT_EQ(u.alturas.size(), u.puntos.size());
        EXPECT_EQ(u.es_esquina.size(), u.puntos.size());
        // The mark travels with its point; none at all when no joined stroke had marks.
        const bool con_0 = (c.inicio && c.inicio->indice == 0) || (c.fin && c.fin->indice == 0);
        if (!con_0) {
            EXPECT_TRUE(u.marcas.empty());
        } else {
            ASSERT_EQ(u.marcas.size(), u.puntos.size());
            for (std::size_t i = 0; i < u.puntos.size(); ++i)
                EXPECT_EQ(u.marcas[i], u.puntos[i] == w0[1] ? 1 : 0) << i;
        }
    }
}

// The same table runs for walls and fences, which differ only in the name of their closed flag
// here.
TEST(Unir, UnidaMuros) {
    unida_en_tabla<muros::Muro>();
}
TEST(Unir, UnidaVallas) {
    unida_en_tabla<vallas::Valla>();
}

// Paints weathering on stroke 1 alone, then joins stroke 0's last point to stroke 1's first. The
// result must hold stroke 0's weathering joined with stroke 1's, while stroke 0 keeps its own.
TEST(Unir, UnidaJuntaElDesgasteDeLosMuros) {
    std::vector<muros::Muro> s = muros_de({{{0, 0}, {4, 0}}, {{10, 0}, {14, 0}}});
    ASSERT_TRUE(s[1].desgaste.pintar({12.0f, 0.5f, 0.0f}, false, s[1].desgaste, 0.5f));
    Enlace en;
    en.inicio = Extremo{0, true};
    en.fin = Extremo{1, false};
    const muros::Muro u = unida<muros::Muro>(s, forma_de({{4, 0}, {10, 0}}), en);
    muros::desgaste::Desgaste esperado = s[0].desgaste;
    esperado.juntar(s[1].desgaste);
    EXPECT_EQ(u.desgaste, esperado);
    EXPECT_FALSE(u.desgaste == s[0].desgaste);
    EXPECT_TRUE(s[0].desgaste == muros::Muro{}.desgaste); // the stroke itself is not changed
}

TEST(Unir, NodosYConForma) {
    const std::vector<glm::vec2> p = {{0, 0}, {1, 0}, {2, 0}};
    // Three points with two heights and one corner flag: the third point takes the last height,
    // 2.0, and no corner, and the missing marks give 0.
    const std::vector<recto::Nodo> n = nodos(p, std::vector<float>{1.5f, 2.0f}, {true});
    ASSERT_EQ(n.size(), 3u);
    EXPECT_EQ(n[2], (recto::Nodo{{2, 0}, 2.0f, false, 0}));
    EXPECT_EQ(n[0], (recto::Nodo{{0, 0}, 1.5f, true, 0}));
    // With no heights at all, each node gets 1.1, the value of ALTO_TRAZO.
    EXPECT_EQ(nodos(p, {}, {})[1].alto, 1.1f);
    // partes returns the defaulted height too, so the heights come back with three entries.
    const Partes q = partes(n);
    EXPECT_EQ(q.puntos, p);
    EXPECT_EQ(q.alturas, (std::vector<float>{1.5f, 2.0f, 2.0f}));
    EXPECT_EQ(q.es_esquina, (std::vector<bool>{true, false, false}));

    std::vector<glm::vec2> puntos = p;
    std::vector<float> alturas = {1.7f, 3.0f};
    std::vector<bool> esquinas;
    // con_forma replaces the points and corners with the shape's and gives every point the old
    // first height, 1.7, dropping 3.0.
    con_forma(puntos, alturas, esquinas, {{{5, 5}, true}, {{6, 5}, false}});
    EXPECT_EQ(puntos, (std::vector<glm::vec2>{{5, 5}, {6, 5}}));
    EXPECT_EQ(alturas, (std::vector<float>{1.7f, 1.7f}));
    EXPECT_EQ(esquinas, (std::vector<bool>{true, false}));
    // With no old heights the new point gets 1.1, and an empty shape empties all three vectors.
    alturas.clear();
    con_forma(puntos, alturas, esquinas, {{{5, 5}, true}});
    EXPECT_EQ(alturas, std::vector<float>{1.1f});
    con_forma(puntos, alturas, esquinas, {});
    EXPECT_TRUE(puntos.empty() && alturas.empty() && esquinas.empty());
}

} // namespace
} // namespace tarvel::mundo::unir
