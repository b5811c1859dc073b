/*
 * Checks the tarvel::recto stroke functions against worked cases, then against properties of long
 * and random strokes. Most tests are tables of named cases, each run under SCOPED_TRACE so a
 * failure names its case. Points are compared within a tolerance through `iguales`. Strokes are
 * built by pushing to `puntos` and `rectos` side by side, one mode flag per point. The random test
 * reads the 45° rule back with `muros::trazo::giro` and PASO.
 */
#include "muros/trazo.hpp"
#include "tarvel/recto.hpp"
#include "tarvel/tarvel_test.hpp"

#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tarvel::recto {
namespace {

// Fed in as an unusable coordinate; every function under test must skip it rather than pass it on.
constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();

// Sizes are compared with ASSERT first so the loop never reads past the shorter list; each
// coordinate must then match within `tol` metres, and a failure names the point's index.
void iguales(const std::vector<glm::vec2>& a, const std::vector<glm::vec2>& b, float tol = 1e-4f) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].x, b[i].x, tol) << "point " << i;
        EXPECT_NEAR(a[i].y, b[i].y, tol) << "point " << i;
    }
}

// Drops the corner flags so that shapes can be compared by their points alone.
std::vector<glm::vec2> puntos_de(const Forma& f) {
    std::vector<glm::vec2> r;
    for (const Vertice& v : f) r.push_back(v.punto);
    return r;
}

TEST(Recto, RectificarDesde) {
    // r·r·2 is 1 to float precision, so the rounded case expects (2.05, 2.05): (2, 2.1) projected
    // onto the 45° diagonal, (2 + 2.1) / 2 on each axis.
    const float r = 0.70710678f;
    struct Caso {
        std::string que;
        std::vector<glm::vec2> puntos;
        std::optional<glm::vec2> referencia;
        std::vector<glm::vec2> esperado;
    };
    // In the zigzag every segment is about 19° off the reference, so each rounds to 0° and extends
    // the last, ending at (8, 0). In the turning-back case (3, 0.5) rounds onto the x axis and the
    // return to (1, 0) runs opposite, so it stays a segment of its own.
    const std::vector<Caso> casos = {
        {"points within 0.0001 m: the start alone",
         {{1, 1}, {1.00003f, 1}, {1, 1.00005f}},
         std::nullopt,
         {{1, 1}}},
        {"no reference: the first segment keeps its own direction",
         {{0, 0}, {3, 1}},
         std::nullopt,
         {{0, 0}, {3, 1}}},
        {"a turn rounded to 45° from the reference",
         {{0, 0}, {2, 2.1f}},
         glm::vec2(1, 0),
         {{0, 0}, {2.05f * r * r * 2.0f, 2.05f * r * r * 2.0f}}},
        {"a reference of any length counts as its direction",
         {{0, 0}, {0, 3}},
         glm::vec2(0, -5),
         {{0, 0}, {0, 3}}},
        {"a zigzag rounding to one direction: one segment to the last projection",
         {{0, 0}, {2, 0.7f}, {4, 0}, {6, 0.7f}, {8, 0}},
         glm::vec2(1, 0),
         {{0, 0}, {8, 0}}},
        {"a segment under 0.2 m dropped, the next measured from the kept point",
         {{0, 0}, {4, -1.5f}, {4, 0.1f}, {8, 0.1f}},
         glm::vec2(1, 0),
         {{0, 0}, {8, 0}}},
        {"turning back: opposite segments are kept",
         {{0, 0}, {3, 0.5f}, {1, 0}},
         glm::vec2(1, 0),
         {{0, 0}, {3, 0}, {1, 0}}},
        {"unusable points skipped",
         {{NAN_F, 0}, {0, 0}, {1e30f, 0}, {0, 2}},
         std::nullopt,
         {{0, 0}, {0, 2}}},
        {"nothing usable: empty", {{NAN_F, 1}}, glm::vec2(1, 0), {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        iguales(rectificar_desde(c.puntos, c.referencia), c.esperado);
    }
}

TEST(Recto, CorrerEsquina) {
    struct Caso {
        std::string que;
        glm::vec2 p0, p1, p2, q;
        std::optional<glm::vec2> esperado;
    };
    // Square corner: the line y = 0 meets the vertical through (3, 5) at (3, 0). 45° corner: the
    // line through (2, 1) along (1, 1) meets y = 0 at x = 1. Nearly parallel: p2 − p1 = (2, 0.3)
    // gives |sin| ≈ 0.148, under 0.2.
    const std::vector<Caso> casos = {
        {"square corner", {0, 0}, {2, 0}, {2, 2}, {3, 5}, glm::vec2(3, 0)},
        {"45° corner", {0, 0}, {2, 0}, {3, 1}, {2, 1}, glm::vec2(1, 0)},
        {"nearly parallel (|sin| ≤ 0.2)", {0, 0}, {2, 0}, {4, 0.3f}, {3, 5}, std::nullopt},
        {"zero first segment", {2, 0}, {2, 0}, {2, 2}, {3, 5}, std::nullopt},
        {"q not finite", {0, 0}, {2, 0}, {2, 2}, {NAN_F, 5}, std::nullopt},
        {"q beyond the limit", {0, 0}, {2, 0}, {2, 2}, {2e6f, 5}, std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        const auto r = correr_esquina(c.p0, c.p1, c.p2, c.q);
        // Asserting on presence first keeps the dereference below from touching an empty optional.
        ASSERT_EQ(r.has_value(), c.esperado.has_value());
        if (r) iguales({*r}, {*c.esperado});
    }
}

// Every vertex gets the same corner flag.
Forma forma_de(std::vector<glm::vec2> p, bool esquinas) {
    Forma f;
    for (const glm::vec2 q : p) f.push_back({q, esquinas});
    return f;
}

TEST(Recto, Cerrar) {
    struct Caso {
        std::string que;
        Forma forma;
        float d;
        bool cierra;
        std::vector<glm::vec2> puntos; // after
        bool primera_esquina;
    };
    // The 4-point case closes since its end is 0.36 from the start and (4, 4) lies 5.66 away. In
    // the sliding case (0.2, 4) moves to (0, 4), keeping the closing segment vertical. An end
    // exactly d (1.0) away does not close. The farthest point of the small loop, (1.5, 1), is 1.80
    // from the start, under 2·d.
    const std::vector<Caso> casos = {
        {"3 points never close",
         forma_de({{0, 0}, {4, 0}, {0.2f, 0.1f}}, true),
         1.0f,
         false,
         {{0, 0}, {4, 0}, {0.2f, 0.1f}},
         true},
        {"a 4-point shape never slides its corner",
         forma_de({{0, 0}, {4, 0}, {4, 4}, {0.3f, 0.2f}}, true),
         1.0f,
         true,
         {{0, 0}, {4, 0}, {4, 4}},
         true},
        {"the corner before the end slides so the closing segment keeps its direction",
         forma_de({{0, 0}, {4, 0}, {4, 4}, {0.2f, 4}, {0.2f, 0.3f}}, true),
         1.0f,
         true,
         {{0, 0}, {4, 0}, {4, 4}, {0, 4}},
         true},
        {"end not within d",
         forma_de({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 1}}, true),
         1.0f,
         false,
         {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 1}},
         true},
        {"never 2·d from the start",
         forma_de({{0, 0}, {1.5f, 0}, {1.5f, 1}, {0, 1}, {0, 0.5f}}, true),
         1.0f,
         false,
         {{0, 0}, {1.5f, 0}, {1.5f, 1}, {0, 1}, {0, 0.5f}},
         true},
        {"a smooth freehand loop: the first point stays smooth",
         forma_de({{0, 0}, {3, -1}, {5, 1}, {3, 3}, {0, 2}, {-1, 0.7f}, {-0.6f, 0.15f}}, false),
         1.0f,
         true,
         {{0, 0}, {3, -1}, {5, 1}, {3, 3}, {0, 2}, {-1, 0.7f}},
         false},
        {"a distance that is not a number closes nothing",
         forma_de({{0, 0}, {4, 0}, {4, 4}, {0.3f, 0.2f}}, true),
         NAN_F,
         false,
         {{0, 0}, {4, 0}, {4, 4}, {0.3f, 0.2f}},
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        Forma f = c.forma;
        // Cases expecting a smooth first point start with its flag cleared, so the final check
        // shows that cerrar left it unset.
        if (!c.primera_esquina) f.front().esquina = false;
        EXPECT_EQ(cerrar(f, c.d), c.cierra);
        iguales(puntos_de(f), c.puntos);
        EXPECT_EQ(f.front().esquina, c.primera_esquina);
    }
}

// Marca 0 throughout, as for shape points.
std::vector<Nodo> nodos_de(std::vector<glm::vec2> p, float alto, bool esquina = false) {
    std::vector<Nodo> r;
    for (const glm::vec2 q : p) r.push_back({q, alto, esquina, 0});
    return r;
}

TEST(Recto, Unir) {
    struct Caso {
        std::string que;
        std::vector<Nodo> antes;
        Forma forma;
        std::vector<Nodo> despues;
        bool mismo;
        std::vector<Nodo> esperado;
        bool cerrado;
    };
    // In the heights case (1, 0) lies halfway along the 2 m shape, so it gets 1.5, halfway from 1
    // to 2. With three corners the middle one goes where correr_esquina puts it: y = 0 meets the
    // vertical through (4.3, 4) at (4.3, 0). The same-stroke loop lands (0.1, 0.2) on (0, 0) and
    // gives 5 nodes, so it closes and keeps 4; the 3-node one stays open.
    const std::vector<Caso> casos = {
        {"nothing joined: the shape at the given height",
         {},
         forma_de({{0, 0}, {1, 0}, {2, 1}}, false),
         {},
         false,
         {{{0, 0}, 1.1f, false}, {{1, 0}, 1.1f, false}, {{2, 1}, 1.1f, false}},
         false},
        {"heights run along the arc from the end before to the end after",
         nodos_de({{-2, 0}, {0, 0}}, 1.0f),
         forma_de({{0, 0}, {1, 0}, {2, 0}}, false),
         nodos_de({{2.5f, 0}, {5, 0}}, 2.0f),
         false,
         {{{-2, 0}, 1.0f, false},
          {{0, 0}, 1.0f, false},
          {{1, 0}, 1.5f, false},
          {{2.5f, 0}, 2.0f, false},
          {{5, 0}, 2.0f, false}},
         false},
        {"a shape of zero length: the start height, the snapped node the end height",
         nodos_de({{-2, 0}, {0, 0}}, 1.0f),
         forma_de({{0, 0}, {0, 0}, {0, 0}}, false),
         nodos_de({{3, 0}, {5, 0}}, 2.0f),
         false,
         {{{-2, 0}, 1.0f, false},
          {{0, 0}, 1.0f, false},
          {{0, 0}, 1.0f, false},
          {{3, 0}, 2.0f, false},
          {{5, 0}, 2.0f, false}},
         false},
        {"three corners before the target: the middle one slides",
         {},
         forma_de({{0, 0}, {4, 0}, {4, 3.8f}}, true),
         nodos_de({{4.3f, 4}, {8, 4}}, 1.2f),
         false,
         {{{0, 0}, 1.2f, true},
          {{4.3f, 0}, 1.2f, true},
          {{4.3f, 4}, 1.2f, true},
          {{8, 4}, 1.2f, false}},
         false},
        {"the same stroke's other end: a closed loop without the repeated node",
         nodos_de({{0, 0}, {4, 0}}, 1.2f),
         forma_de({{4, 0}, {4, 3}, {0, 3}, {0.1f, 0.2f}}, false),
         {},
         true,
         {{{0, 0}, 1.2f, true}, {{4, 0}, 1.2f, true}, {{4, 3}, 1.2f, false}, {{0, 3}, 1.2f, false}},
         true},
        {"the same stroke with 3 nodes stays open, its end on its start",
         nodos_de({{0, 0}, {1, 0}}, 1.2f),
         forma_de({{1, 0}, {0.5f, 0.1f}}, false),
         {},
         true,
         {{{0, 0}, 1.2f, false}, {{1, 0}, 1.2f, true}, {{0, 0}, 1.2f, false}},
         false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // 1.1 is the height used when nothing is joined, as the first case expects.
        const auto [nodos, cerrado] = unir(c.antes, c.forma, c.despues, c.mismo, 1.1f);
        EXPECT_EQ(cerrado, c.cerrado);
        ASSERT_EQ(nodos.size(), c.esperado.size());
        for (std::size_t i = 0; i < nodos.size(); ++i) {
            SCOPED_TRACE("node " + std::to_string(i));
            EXPECT_NEAR(nodos[i].punto.x, c.esperado[i].punto.x, 1e-4f);
            EXPECT_NEAR(nodos[i].punto.y, c.esperado[i].punto.y, 1e-4f);
            EXPECT_NEAR(nodos[i].alto, c.esperado[i].alto, 1e-5f);
            EXPECT_EQ(nodos[i].esquina, c.esperado[i].esquina);
        }
    }
}

TEST(Recto, Forma) {
    // Freehand: kept as drawn; the final shape reduced; a 2-point release unreduced.
    Trazo t = Trazo::nuevo(0, {0, 0});
    // 21 collinear freehand points, 0.5 m apart along x.
    for (int i = 1; i <= 20; ++i) t.puntos.push_back({0.5f * i, 0.0f}), t.rectos.push_back(0);
    Forma f = t.forma(false, 0.1f);
    ASSERT_EQ(f.size(), 21u);
    EXPECT_EQ(f[7], (Vertice{{3.5f, 0}, false}));
    // Collinear points reduce to their two ends within the 0.1 m tolerance.
    iguales(puntos_de(t.forma(true, 0.1f)), {{0, 0}, {10, 0}});
    Trazo dos = Trazo::nuevo(0, {0, 0});
    dos.puntos.push_back({1, 1}), dos.rectos.push_back(0);
    // With only 2 points the release is not reduced.
    EXPECT_EQ(dos.forma(true, 0.1f), (Forma{{{0, 0}, false}, {{1, 1}, false}}));

    // Started on an existing end with the straight mode held: the first point lies on the end,
    // the first segment along the end's outward direction (here (0, 1)); the press offset fades
    // out over the freehand part that follows.
    Trazo d = Trazo::desde(1, {5, 5}, {5.3f, 5.1f}, {0, 2});
    // The offset runs from the press point to the existing end: (−0.3, −0.1). The direction (0, 2)
    // comes back as (0, 1).
    EXPECT_EQ(d.desfase, glm::vec2(5, 5) - glm::vec2(5.3f, 5.1f));
    EXPECT_EQ(d.direccion, glm::vec2(0, 1));
    for (const glm::vec2 p : {glm::vec2(5.3f, 6), glm::vec2(5.2f, 8.1f)})
        d.puntos.push_back(p), d.rectos.push_back(1);
    for (int i = 1; i <= 6; ++i) d.puntos.push_back({5.2f + 0.5f * i, 8.1f}), d.rectos.push_back(0);
    f = d.forma(false, 0.1f);
    EXPECT_EQ(f.front(), (Vertice{{5, 5}, true}));
    EXPECT_NEAR(f[1].punto.x, 5.0f, 1e-5f);
    EXPECT_NEAR(f[1].punto.y, 8.1f, 1e-5f);
    EXPECT_TRUE(f[1].esquina);
    // The offset (-0.2, 0) from the straight part's end fades over max(3·0.2, 1) = 1 m.
    EXPECT_NEAR(f[2].punto.x, 5.6f, 1e-5f);
    EXPECT_NEAR(f[3].punto.x, 6.2f, 1e-5f);
    EXPECT_NEAR(f.back().punto.x, 8.2f, 1e-5f);
    EXPECT_FALSE(f[2].esquina);
    // A freehand start is never moved by the offset.
    Trazo libre = Trazo::desde(0, {5, 5}, {5.3f, 5.1f}, {0, 0});
    EXPECT_EQ(libre.direccion, glm::vec2(1, 0));
    libre.puntos.push_back({5.5f, 5.5f}), libre.rectos.push_back(0);
    EXPECT_EQ(libre.forma(false, 0.1f).front().punto, glm::vec2(5, 5));

    // A target bends the end onto it; closing appends the first point.
    Trazo c = t;
    c.destino = glm::vec2(10.0f, 1.0f);
    EXPECT_EQ(c.forma(false, 0.1f).back().punto, glm::vec2(10.0f, 1.0f));
    c.destino.reset();
    c.cierra = true;
    EXPECT_EQ(c.forma(false, 0.1f).back().punto, glm::vec2(0.0f));

    // Unusable input: skipped, never in the output; no usable point, no shape.
    Trazo h = Trazo::nuevo(1, {NAN_F, 0});
    EXPECT_TRUE(h.forma(false, 0.1f).empty());
    // Mixes a NaN point, a point far out and NaN offset, direction and target; either way every
    // vertex must stay finite.
    h.puntos = {{0, 0}, {NAN_F, 1}, {3, 0}, {1e7f, 0}, {3, 3}};
    h.rectos = {1, 1, 1, 0};
    h.desfase = {NAN_F, 0};
    h.direccion = glm::vec2(NAN_F, 1);
    h.destino = glm::vec2(NAN_F, 0);
    for (const bool final : {false, true})
        for (const Vertice& v : h.forma(final, 0.1f))
            EXPECT_TRUE(std::isfinite(v.punto.x) && std::isfinite(v.punto.y));
    // A default stroke has no points at all and must still yield the empty shape.
    EXPECT_TRUE(Trazo{}.forma(true, 0.1f).empty());
}

// A 10,000-point stroke is shaped, straight or freehand, in one pass (the final reduction of a
// freehand run belongs to muros::trazo::reducir and is left out here).
TEST(Recto, TrazoLargo) {
    for (const std::uint8_t r : {std::uint8_t{0}, std::uint8_t{1}}) {
        Trazo t = Trazo::nuevo(r, {0, 0});
        for (int i = 1; i < 10000; ++i) {
            const float x = 0.15f * static_cast<float>(i);
            t.puntos.push_back({x, 3.0f * std::sin(0.05f * x) + 0.1f * static_cast<float>(i % 3)});
            t.rectos.push_back(r);
        }
        // Straight strokes are shaped final; the freehand one is not, so it is not reduced and
        // keeps all 10000 points, while the straight one is expected to merge into a single
        // segment.
        const Forma f = t.forma(r == 1, 0.1f);
        ASSERT_EQ(f.size(), r == 1 ? 2u : 10000u);
        EXPECT_EQ(f.front().punto, glm::vec2(0.0f));
        for (const Vertice& v : f)
            ASSERT_TRUE(std::isfinite(v.punto.x) && std::isfinite(v.punto.y));
    }
}

// Random mixed strokes: the straight polylines turn in 45° steps from their reference, never run
// on in one direction, keep segments of 0.2 m or more, and every shape is finite.
TEST(Recto, PropiedadesDeTrazosAlAzar) {
    // A fixed seed, so a failing case number reproduces.
    std::mt19937 azar(2026);
    // A uniform value in [0, 1), in steps of 1e-6.
    const auto u = [&] { return static_cast<float>(azar() % 1000000u) / 1000000.0f; };
    for (int caso = 0; caso < 300; ++caso) {
        SCOPED_TRACE("case " + std::to_string(caso));
        Trazo t = Trazo::nuevo(static_cast<std::uint8_t>(azar() % 2),
                               {20.0f * u() - 10.0f, 20.0f * u() - 10.0f});
        // Between 2 and 61 points per stroke.
        const int n = 2 + static_cast<int>(azar() % 60);
        glm::vec2 rumbo{1.0f, 0.0f};
        for (int i = 1; i < n; ++i) {
            // The heading turns by up to ±0.6 rad per step; the steps below are 0.05 to 0.65 m
            // long.
            const float a = 1.2f * (u() - 0.5f);
            rumbo = {std::cos(a) * rumbo.x - std::sin(a) * rumbo.y,
                     std::sin(a) * rumbo.x + std::cos(a) * rumbo.y};
            t.puntos.push_back(t.puntos.back() + rumbo * (0.05f + 0.6f * u()));
            // About one point in seven toggles between straight and freehand.
            t.rectos.push_back(
                static_cast<std::uint8_t>(azar() % 7 == 0 ? 1 - t.rectos.back() : t.rectos.back()));
        }
        // Every third case has a target near the start, every fifth closes, so some cases do both.
        if (caso % 3 == 0) t.destino = t.puntos.front() + glm::vec2(u(), u());
        t.cierra = caso % 5 == 0;
        for (const bool final : {false, true})
            for (const Vertice& v : t.forma(final, 0.1f))
                ASSERT_TRUE(std::isfinite(v.punto.x) && std::isfinite(v.punto.y));

        const std::optional<glm::vec2> ref =
            caso % 2 ? std::optional<glm::vec2>(glm::vec2(u() - 0.5f, u() - 0.5f)) : std::nullopt;
        const std::vector<glm::vec2> r = rectificar_desde(t.puntos, ref);
        ASSERT_FALSE(r.empty());
        // The reference of the 45° check: the normalized given reference, else the first segment's
        // own direction.
        std::optional<glm::vec2> base = ref ? std::optional(glm::normalize(*ref)) : std::nullopt;
        std::optional<glm::vec2> antes;
        for (std::size_t k = 1; k < r.size(); ++k) {
            const glm::vec2 d = r[k] - r[k - 1];
            ASSERT_TRUE(std::isfinite(d.x) && std::isfinite(d.y));
            // 0.2 m less 1e-4 for rounding.
            ASSERT_GE(glm::length(d), 0.2f - 1e-4f) << "segment " << k;
            const glm::vec2 dir = glm::normalize(d);
            if (!base) base = dir;
            // The turn from the reference in 45° steps must be a whole number, within 2e-3 of a
            // step.
            const float pasos = muros::trazo::giro(*base, dir) / PASO;
            EXPECT_NEAR(pasos, std::round(pasos), 2e-3f) << "segment " << k;
            if (antes) {
                // A dot product near 1 would mean a segment running on in the last direction,
                // which should have extended it; opposite segments pass.
                EXPECT_LE(glm::dot(*antes, dir), 0.999f) << "segment " << k;
            }
            antes = dir;
        }
    }
}

} // namespace
} // namespace tarvel::recto
