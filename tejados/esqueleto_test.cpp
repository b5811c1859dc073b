#include "muros/azar.hpp"
#include "tejados/esqueleto.hpp"
#include "tejados/plantas_test.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>

namespace tejados::esqueleto {
namespace {

using namespace plantas;

bool finito(glm::vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Every number the skeleton holds is finite.
::testing::AssertionResult todo_finito(const Esqueleto& s) {
    for (const Arista& a : s.aristas) {
        if (!finito(a.origen) || !finito(a.direccion) || !std::isfinite(a.peso)) {
            return ::testing::AssertionFailure() << "side";
        }
    }
    for (const Etapa& e : s.etapas) {
        if (!std::isfinite(e.desde) || !std::isfinite(e.hasta) || e.hasta < e.desde) {
            return ::testing::AssertionFailure() << "stage span " << e.desde << " " << e.hasta;
        }
        if (e.vertices.size() != e.aristas.size()) return ::testing::AssertionFailure() << "stage";
        for (const Vertice& v : e.vertices) {
            if (!finito(v.posicion) || !finito(v.velocidad) || !std::isfinite(v.desde)) {
                return ::testing::AssertionFailure() << "vertex";
            }
        }
        for (const std::uint32_t a : e.aristas) {
            if (a >= s.aristas.size()) return ::testing::AssertionFailure() << "side index";
        }
    }
    for (const Cumbrera& c : s.cumbreras) {
        if (!finito(c.inicio) || !finito(c.fin) || !std::isfinite(c.tiempo)) {
            return ::testing::AssertionFailure() << "ridge";
        }
    }
    for (const float t : s.colapsos) {
        if (!std::isfinite(t)) return ::testing::AssertionFailure() << "closure";
    }
    for (const auto* lista : {&s.conos, &s.puntas}) {
        for (const Cierre& c : *lista) {
            if (!finito(c.punto) || !std::isfinite(c.tiempo)) {
                return ::testing::AssertionFailure() << "apex";
            }
        }
    }
    if (!std::isfinite(s.tiempo_final)) return ::testing::AssertionFailure() << "top time";
    return ::testing::AssertionSuccess();
}

TEST(AreaPoligono, SignoYCasosVacios) {
    const Poligono cuadrado = rectangulo(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(area_poligono(cuadrado), 1.0f);
    EXPECT_FLOAT_EQ(area_poligono(invertido(cuadrado)), -1.0f);
    EXPECT_FLOAT_EQ(area_poligono(rectangulo(-3, 2, 10, 4)), 40.0f);
    EXPECT_EQ(area_poligono({}), 0.0f);
    const Poligono uno{{3, 4}};
    EXPECT_EQ(area_poligono(uno), 0.0f);
    const Poligono dos{{3, 4}, {-1, 7}};
    EXPECT_EQ(area_poligono(dos), 0.0f);
}

TEST(Esqueleto, RectanguloDaUnaCumbreraCentral) {
    const Poligono p = rectangulo(0, 0, 10, 4);
    const Esqueleto s = Esqueleto::nuevo(p);
    ASSERT_EQ(s.aristas.size(), 4u);
    EXPECT_EQ(s.aristas[1].direccion, glm::vec2(0, 1));
    EXPECT_EQ(s.aristas[1].normal, glm::vec2(-1, 0));
    ASSERT_EQ(s.etapas.size(), 1u);
    EXPECT_EQ(s.etapas[0].desde, 0.0f);
    EXPECT_FLOAT_EQ(s.etapas[0].hasta, 2.0f);
    EXPECT_EQ(s.etapas[0].aristas, (std::vector<std::uint32_t>{0, 1, 2, 3}));
    ASSERT_EQ(s.cumbreras.size(), 1u);
    const Cumbrera& c = s.cumbreras[0];
    EXPECT_EQ(c.arista_a, 0u);
    EXPECT_EQ(c.arista_b, 2u);
    EXPECT_NEAR(c.inicio.x, 2.0f, 1e-5f);
    EXPECT_NEAR(c.inicio.y, 2.0f, 1e-5f);
    EXPECT_NEAR(c.fin.x, 8.0f, 1e-5f);
    EXPECT_NEAR(c.fin.y, 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(c.tiempo, 2.0f);
    EXPECT_FLOAT_EQ(s.tiempo_final, 2.0f);
    EXPECT_EQ(s.colapsos, (std::vector<float>{2.0f}));
    EXPECT_TRUE(s.puntas.empty());
    EXPECT_TRUE(s.conos.empty());
    EXPECT_TRUE(s.cubre(p));

    // Times over plan points: inside, just outside a side, far outside.
    EXPECT_NEAR(s.tiempo(5, 2).value(), 2.0f, 1e-5f);
    EXPECT_NEAR(s.tiempo(5, -0.3f).value(), -0.3f, 1e-5f);
    EXPECT_NEAR(s.tiempo(5, -10).value(), -10.0f, 1e-4f);
    EXPECT_NEAR(s.tiempo(1, 3).value(), 1.0f, 1e-5f);
    EXPECT_NEAR(s.tiempo(0, 2).value(), 0.0f, 1e-5f);
}

TEST(Esqueleto, CuadradoSeCierraEnPunto) {
    const Poligono p = rectangulo(0, 0, 4, 4);
    const Esqueleto s = Esqueleto::nuevo(p);
    ASSERT_EQ(s.puntas.size(), 1u);
    EXPECT_NEAR(s.puntas[0].punto.x, 2.0f, 1e-5f);
    EXPECT_NEAR(s.puntas[0].punto.y, 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(s.puntas[0].tiempo, 2.0f);
    ASSERT_EQ(s.conos.size(), 1u);
    EXPECT_EQ(s.conos[0].punto, s.puntas[0].punto);
    EXPECT_TRUE(s.cumbreras.empty());
    EXPECT_FLOAT_EQ(s.tiempo_final, 2.0f);
    EXPECT_NEAR(s.tiempo(2, 2).value(), 2.0f, 1e-5f);
    EXPECT_TRUE(s.cubre(p));

    // A flagged corner makes the same point a closure but not a cone.
    const std::uint8_t marcas[] = {0, 0, 1, 0};
    const Esqueleto m = Esqueleto::nuevo(p, {}, marcas);
    EXPECT_EQ(m.puntas.size(), 1u);
    EXPECT_TRUE(m.conos.empty());
    EXPECT_TRUE(m.cumbreras.empty());
    EXPECT_EQ(m.etapas[0].vertices[2].marca, 1);
}

TEST(Esqueleto, MenosDeTresPuntosOEntradaNoFinitaDaVacio) {
    const Poligono casos[] = {
        {},
        {{1, 1}},
        {{0, 0}, {4, 0}},
        {{0, 0}, {4, 0}, {4, 0}, {0, 0}}, // three repeats of two points
        {{0, 0}, {4, 0}, {4, NAN}, {0, 4}},
        {{0, 0}, {INFINITY, 0}, {4, 4}, {0, 4}},
    };
    for (const Poligono& p : casos) {
        const Esqueleto s = Esqueleto::nuevo(p);
        EXPECT_TRUE(s.aristas.empty() && s.etapas.empty() && s.cumbreras.empty() &&
                    s.colapsos.empty() && s.puntas.empty() && s.conos.empty());
        EXPECT_EQ(s.tiempo_final, 0.0f);
        EXPECT_FALSE(s.tiempo(0, 0));
        EXPECT_FALSE(s.tiempo(2, 0.5f));
    }
    // With nothing swept, coverage compares 0 with the polygon's area.
    const Esqueleto vacio;
    EXPECT_TRUE(vacio.cubre(Poligono{{0, 0}, {1, 0}}));
    EXPECT_FALSE(vacio.cubre(rectangulo(0, 0, 1, 1)));
}

TEST(Esqueleto, HastialDePesoCeroNoSeMueve) {
    const Poligono p = rectangulo(0, 0, 10, 4);
    const float pesos[] = {1, 0, 1, 0};
    const Esqueleto s = Esqueleto::nuevo(p, pesos);
    EXPECT_FLOAT_EQ(s.tiempo_final, 2.0f);
    ASSERT_EQ(s.cumbreras.size(), 1u);
    EXPECT_NEAR(s.cumbreras[0].inicio.x, 0.0f, 1e-5f);
    EXPECT_NEAR(s.cumbreras[0].fin.x, 10.0f, 1e-5f);
    EXPECT_TRUE(s.cubre(p));
    // Every vertex on a gable side stays on its line through every stage.
    for (const Etapa& e : s.etapas) {
        for (std::size_t k = 0; k < e.vertices.size(); ++k) {
            const std::uint32_t lado = e.aristas[k];
            if (lado != 1 && lado != 3) continue;
            for (const float t : {e.desde, e.hasta}) {
                EXPECT_NEAR(e.vertices[k].en(t).x, lado == 1 ? 10.0f : 0.0f, 1e-5f);
            }
        }
    }
    // Near the gable the time is the distance to the long sides, not to the gable.
    EXPECT_NEAR(s.tiempo(9.9f, 1).value(), 1.0f, 1e-5f);
}

TEST(Esqueleto, LadosColinealesDePesoDistinto) {
    // Side 0 runs (0,0)→(5,0) at speed 1, side 1 continues (5,0)→(10,0) at speed 0.5.
    const Poligono p{{0, 0}, {5, 0}, {10, 0}, {10, 6}, {0, 6}};
    const float pesos[] = {1, 0.5f, 1, 1, 1};
    const Esqueleto s = Esqueleto::nuevo(p, pesos);
    ASSERT_FALSE(s.etapas.empty());
    const Vertice& junta = s.etapas[0].vertices[1];
    EXPECT_FLOAT_EQ(junta.velocidad.x, 0.0f);
    EXPECT_FLOAT_EQ(junta.velocidad.y, 0.75f);
    EXPECT_TRUE(todo_finito(s));
    // Any later front that still holds that joint gets a step side there, both copies flagged.
    for (std::size_t e = 1; e < s.etapas.size(); ++e) {
        const Etapa& et = s.etapas[e];
        const std::size_t m = et.vertices.size();
        for (std::size_t k = 0; k < m; ++k) {
            const Arista& in = s.aristas[et.aristas[(k + m - 1) % m]];
            const Arista& out = s.aristas[et.aristas[k]];
            EXPECT_FALSE(glm::dot(in.normal, out.normal) >= 0.999f &&
                         std::fabs(in.peso - out.peso) >= 1e-6f);
            if (et.aristas[k] >= 5) {
                EXPECT_EQ(et.vertices[k].marca, 1);
                EXPECT_EQ(et.vertices[(k + 1) % m].marca, 1);
            }
        }
    }
}

TEST(Proximo, ColapsoAntesQueCorteYVerticeAlcanzado) {
    // The rectangle's short sides collapse at t = 2; the first of them wins the tie.
    const Esqueleto r = Esqueleto::nuevo(rectangulo(0, 0, 10, 4));
    const std::optional<Evento> a = proximo(0.0f, r.aristas, r.etapas[0]);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->tipo, TipoEvento::Colapso);
    EXPECT_EQ(a->indice, 1u);
    EXPECT_FLOAT_EQ(a->tiempo, 2.0f);

    // In the H the reflex corner (4,2) meets the reflex corner (4,4) at (3,3), t = 1: a hit on the
    // very end of the edge (6,4)→(4,4), which splits the front at that vertex.
    const Poligono h = plantas::hache();
    const Esqueleto e = Esqueleto::nuevo(h);
    const std::optional<Evento> b = proximo(0.0f, e.aristas, e.etapas[0]);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->tipo, TipoEvento::Corte);
    EXPECT_EQ(b->indice, 2u);
    EXPECT_EQ(b->arista, 8u);
    EXPECT_FLOAT_EQ(b->tiempo, 1.0f);
    EXPECT_EQ(b->punto, glm::vec2(3, 3));

    // A clockwise rectangle only grows: its stage has no event, and it closes where it began.
    const Esqueleto g = Esqueleto::nuevo(invertido(rectangulo(0, 0, 10, 4)));
    ASSERT_EQ(g.etapas.size(), 1u);
    EXPECT_FALSE(proximo(0.0f, g.aristas, g.etapas[0]));
    EXPECT_EQ(g.etapas[0].hasta, 0.0f);
    EXPECT_EQ(g.tiempo_final, 0.0f);
}

// A reflex vertex that runs into another vertex splits the front there: the H's two reflex
// corners on each side meet in the middle of the bridge at t = 1.
TEST(Esqueleto, VerticeReflejoQueAlcanzaOtroVerticeParteElFrente) {
    const Poligono h = plantas::hache();
    const Esqueleto s = Esqueleto::nuevo(h);
    EXPECT_FLOAT_EQ(area_poligono(h), 52.0f);
    EXPECT_TRUE(s.cubre(h));
    EXPECT_TRUE(todo_finito(s));
    EXPECT_FLOAT_EQ(s.tiempo_final, 2.0f);
    // The bridge closes first, at half its width.
    EXPECT_FLOAT_EQ(*std::min_element(s.colapsos.begin(), s.colapsos.end()), 1.0f);
    // The ridge across the bridge, between its two long sides, at t = 1.
    bool puente = false;
    for (const Cumbrera& c : s.cumbreras) {
        const bool lados =
            (c.arista_a == 2 && c.arista_b == 8) || (c.arista_a == 8 && c.arista_b == 2);
        if (lados && std::fabs(c.tiempo - 1.0f) < 1e-5f) {
            EXPECT_NEAR(std::min(c.inicio.x, c.fin.x), 3.0f, 1e-4f);
            EXPECT_NEAR(std::max(c.inicio.x, c.fin.x), 7.0f, 1e-4f);
            EXPECT_NEAR(c.inicio.y, 3.0f, 1e-4f);
            EXPECT_NEAR(c.fin.y, 3.0f, 1e-4f);
            puente = true;
        }
        // No ridge lies outside the footprint or above the legs' closing time.
        EXPECT_LE(c.tiempo, 2.0f + 1e-5f);
    }
    EXPECT_TRUE(puente);
    EXPECT_NEAR(s.tiempo(5, 3).value(), 1.0f, 1e-4f);
    EXPECT_NEAR(s.tiempo(2, 3).value(), 2.0f, 1e-4f);
    EXPECT_NEAR(s.tiempo(8, 3).value(), 2.0f, 1e-4f);
    EXPECT_NEAR(s.tiempo(5, 2.5f).value(), 0.5f, 1e-4f);
}

// Consecutive repeated points count as one: the zero-length side between them must not steer the
// corner's vertex (it used to give T = 8 for this rectangle).
TEST(Esqueleto, PuntoRepetidoNoCreaUnLadoFalso) {
    const Poligono repetido{{0, 0}, {10, 0}, {10, 4}, {10, 4}, {0, 4}};
    const Poligono casi{{0, 0}, {10, 0}, {10, 4}, {10.00005f, 4}, {0, 4}};
    const Poligono cerrado{{0, 0}, {10, 0}, {10, 4}, {0, 4}, {0, 0}};
    for (const Poligono& p : {repetido, casi, cerrado}) {
        const std::uint8_t marcas[] = {0, 0, 0, 1, 0};
        const Esqueleto s = Esqueleto::nuevo(p, {}, marcas);
        EXPECT_FLOAT_EQ(s.tiempo_final, 2.0f);
        EXPECT_TRUE(s.cubre(p));
        ASSERT_EQ(s.cumbreras.size(), 1u);
        // The sides keep their input numbers, the dropped one included.
        EXPECT_EQ(s.aristas.size(), p.size());
        ASSERT_EQ(s.etapas[0].vertices.size(), 4u);
        EXPECT_EQ(s.cumbreras[0].arista_a, 0u);
        EXPECT_EQ(s.cumbreras[0].arista_b, 3u - (p == cerrado ? 1u : 0u));
    }
    // The dropped point's flag joins the point kept for it.
    const std::uint8_t marcas[] = {0, 0, 0, 1, 0};
    const Esqueleto s = Esqueleto::nuevo(repetido, {}, marcas);
    EXPECT_EQ(s.etapas[0].vertices[2].id, 2u);
    EXPECT_EQ(s.etapas[0].vertices[2].marca, 1);
    EXPECT_EQ(s.etapas[0].aristas, (std::vector<std::uint32_t>{0, 1, 3, 4}));
}

// In a regular star every reflex vertex reaches the centre at once, and each split closes a front
// there: one apex all the same.
TEST(Esqueleto, EstrellaCierraUnaSolaPunta) {
    for (const int puntas : {3, 4, 5, 7}) {
        const Poligono p = estrella(puntas, 5, 2);
        const Esqueleto s = Esqueleto::nuevo(p);
        const float t = glm::dot(-s.aristas[0].origen, s.aristas[0].normal);
        EXPECT_TRUE(s.cubre(p));
        ASSERT_EQ(s.puntas.size(), 1u) << puntas;
        ASSERT_EQ(s.conos.size(), 1u) << puntas;
        EXPECT_NEAR(glm::length(s.puntas[0].punto), 0.0f, 1e-4f);
        EXPECT_NEAR(s.puntas[0].tiempo, t, 1e-4f);
        EXPECT_NEAR(s.tiempo_final, t, 1e-4f);
        EXPECT_NEAR(s.tiempo(0, 0).value(), t, 1e-3f);
    }
}

TEST(Esqueleto, TiempoEsLaDistanciaAlLadoMasCercanoEnPoligonosConvexos) {
    const Poligono convexos[] = {
        rectangulo(0, 0, 10, 4),
        rectangulo(-3, 5, 7, 7),
        {{2, 0}, {6, 0}, {8, 2}, {8, 6}, {6, 8}, {2, 8}, {0, 6}, {0, 2}},
        {{0, 0}, {9, 1}, {3, 7}},
        regular(5, 4),
        regular(17, 6, {3, -2}),
        regular(120, 5),
    };
    for (const Poligono& p : convexos) {
        const Esqueleto s = Esqueleto::nuevo(p);
        glm::vec2 lo = p[0], hi = p[0];
        for (const glm::vec2 q : p) {
            lo = glm::min(lo, q);
            hi = glm::max(hi, q);
        }
        int probados = 0;
        for (int i = 1; i < 24; ++i) {
            for (int j = 1; j < 24; ++j) {
                const glm::vec2 q = lo + (hi - lo) * glm::vec2(i / 24.0f, j / 24.0f);
                float cerca = std::numeric_limits<float>::max();
                for (std::size_t k = 0; k < p.size(); ++k) {
                    cerca = std::min(cerca, glm::dot(q - s.aristas[k].origen, s.aristas[k].normal));
                }
                if (cerca <= 0.0f) continue;
                const std::optional<float> t = s.tiempo(q);
                ASSERT_TRUE(t.has_value()) << q.x << " " << q.y;
                EXPECT_NEAR(*t, cerca, 1e-3f) << q.x << " " << q.y;
                ++probados;
            }
        }
        EXPECT_GT(probados, 100);
    }
}

// For an outline made of axis-parallel sides moving at speed 1 the wavefront at time t is the
// outline shrunk by a square of half-size t, so the time over an inside point is its L∞ distance
// to the outside. Checked over a grid of points, which catches every kind of misplaced event.
TEST(Esqueleto, TiempoEsLaDistanciaLinfEnPlantasOrtogonales) {
    std::vector<Poligono> plantas = {hache(), cruz(), u(), ele_desigual()};
    for (std::uint64_t semilla = 1; semilla <= 10; ++semilla) {
        plantas.push_back(union_de_celdas(9, semilla, 0.0f));
        plantas.push_back(union_de_celdas(14, semilla, 0.0f));
    }
    for (const Poligono& p : plantas) {
        const Esqueleto s = Esqueleto::nuevo(p);
        const std::size_t n = p.size();
        glm::vec2 lo = p[0], hi = p[0];
        for (const glm::vec2 q : p) {
            lo = glm::min(lo, q);
            hi = glm::max(hi, q);
        }
        for (int i = 0; i <= 30; ++i) {
            for (int j = 0; j <= 30; ++j) {
                const glm::vec2 q = lo + (hi - lo) * glm::vec2(i / 30.0f, j / 30.0f) + 0.0123f;
                bool dentro = false;
                float d = std::numeric_limits<float>::max();
                for (std::size_t a = 0; a < n; ++a) {
                    const glm::vec2 u = p[a], v = p[(a + 1) % n];
                    if ((u.y > q.y) != (v.y > q.y) &&
                        q.x < u.x + (v.x - u.x) * (q.y - u.y) / (v.y - u.y)) {
                        dentro = !dentro;
                    }
                    const glm::vec2 fuera =
                        glm::max(glm::max(glm::min(u, v) - q, q - glm::max(u, v)), 0.0f);
                    d = std::min(d, std::max(fuera.x, fuera.y));
                }
                if (!dentro) continue;
                const std::optional<float> t = s.tiempo(q);
                ASSERT_TRUE(t.has_value()) << q.x << " " << q.y;
                ASSERT_NEAR(*t, d, 1e-3f) << q.x << " " << q.y;
            }
        }
    }
}

TEST(Esqueleto, RobustezTerminaSinNanYCubre) {
    for (const Caso& caso : casos_robustez()) {
        SCOPED_TRACE(caso.nombre);
        const Esqueleto s = Esqueleto::nuevo(caso.p, caso.pesos);
        ASSERT_TRUE(todo_finito(s));
        EXPECT_GE(s.tiempo_final, 0.0f);
        for (const glm::vec2 q : caso.p) {
            const std::optional<float> t = s.tiempo(q * 0.9f + caso.p[0] * 0.1f);
            EXPECT_TRUE(!t || std::isfinite(*t));
        }
        EXPECT_EQ(s.colapsos.empty(), s.etapas.empty());
        if (!caso.cubre) continue;
        EXPECT_TRUE(s.cubre(caso.p));
        EXPECT_GT(s.tiempo_final, 0.0f);

        // On the outline (sides that move) the time is 0; inside it is positive.
        const std::size_t n = caso.p.size();
        for (std::size_t i = 0; i < n; ++i) {
            const glm::vec2 a = caso.p[i], b = caso.p[(i + 1) % n];
            if (glm::length(b - a) < 0.01f) continue;
            if (i < caso.pesos.size() && caso.pesos[i] == 0.0f) continue;
            for (const float f : {0.25f, 0.5f, 0.75f}) {
                const glm::vec2 q = a + (b - a) * f;
                const std::optional<float> t = s.tiempo(q);
                ASSERT_TRUE(t.has_value()) << i << " " << f;
                EXPECT_NEAR(*t, 0.0f, 1e-3f) << i << " " << f;
            }
        }
    }
}

// The same footprint always gives the same skeleton, bit for bit.
TEST(Esqueleto, Determinista) {
    for (const Poligono& p : {ruidoso(120, 5, 0.15f, 7), union_de_celdas(14, 5, 0.001f)}) {
        const Esqueleto a = Esqueleto::nuevo(p);
        const Esqueleto b = Esqueleto::nuevo(p);
        ASSERT_EQ(a.etapas.size(), b.etapas.size());
        for (std::size_t i = 0; i < a.etapas.size(); ++i) {
            ASSERT_EQ(a.etapas[i].vertices.size(), b.etapas[i].vertices.size());
            EXPECT_EQ(a.etapas[i].hasta, b.etapas[i].hasta);
            for (std::size_t k = 0; k < a.etapas[i].vertices.size(); ++k) {
                EXPECT_EQ(a.etapas[i].vertices[k].posicion, b.etapas[i].vertices[k].posicion);
                EXPECT_EQ(a.etapas[i].vertices[k].id, b.etapas[i].vertices[k].id);
            }
        }
        ASSERT_EQ(a.cumbreras.size(), b.cumbreras.size());
        for (std::size_t i = 0; i < a.cumbreras.size(); ++i) {
            EXPECT_EQ(a.cumbreras[i].inicio, b.cumbreras[i].inicio);
            EXPECT_EQ(a.cumbreras[i].fin, b.cumbreras[i].fin);
        }
        EXPECT_EQ(a.colapsos, b.colapsos);
        EXPECT_EQ(a.tiempo_final, b.tiempo_final);
    }
}

// Points where the time query is hard to get right: on and around front edges at the start,
// middle and end of their stages, at the query's tolerances a hair either side; their ends; a
// grid over and around the skeleton; far away; and not a number. About `cupo` of them.
std::vector<glm::vec2> puntos_dificiles(const Esqueleto& s, std::size_t cupo,
                                        std::uint64_t semilla) {
    muros::azar::Azar azar = muros::azar::Azar::nuevo(semilla);
    std::vector<glm::vec2> r;
    glm::vec2 lo{1e30f, 1e30f};
    glm::vec2 hi{-1e30f, -1e30f};
    std::size_t total = 0;
    for (const Etapa& e : s.etapas) {
        total += e.vertices.size();
        for (const Vertice& v : e.vertices) {
            lo = glm::min(lo, v.posicion);
            hi = glm::max(hi, v.posicion);
        }
    }
    if (total == 0) return r;
    const std::size_t salto = std::max<std::size_t>(1, total * 100 / cupo);
    std::size_t g = 0;
    for (const Etapa& e : s.etapas) {
        const std::size_t n = e.vertices.size();
        const float t0 = e.desde <= 0.0f ? -1.5f : e.desde;
        const float tiempos[] = {t0, e.desde, 0.5f * (e.desde + e.hasta), e.hasta};
        for (std::size_t k = 0; k < n; ++k, ++g) {
            if ((g + semilla) % salto != 0) continue;
            const Arista& lado = s.aristas[e.aristas[k]];
            const glm::vec2 d = lado.direccion;
            const glm::vec2 m = lado.normal;
            for (const float t : tiempos) {
                const glm::vec2 a = e.vertices[k].en(t);
                const float largo = glm::dot(e.vertices[(k + 1) % n].en(t) - a, d);
                const float pelo = 4e-6f * (1.0f + std::max(std::fabs(a.x), std::fabs(a.y)));
                r.push_back(a);
                for (const float fuera : {0.0f, 1e-4f, -1e-4f, 0.05f, -0.05f, 0.3f}) {
                    for (const float lejos : {-0.05f, -0.001f, 0.0f, 0.5f, 1.0f}) {
                        const float u = lejos * largo + (lejos < 0.0f ? lejos : 0.0f);
                        const float v = fuera * std::max(lado.peso, 1e-6f);
                        r.push_back(a + d * (u + azar.entre(-pelo, pelo)) +
                                    m * (v + azar.entre(-pelo, pelo)));
                    }
                    r.push_back(a + d * (largo + 0.05f + azar.entre(-pelo, pelo)) + m * fuera);
                    r.push_back(a + d * (largo + 0.001f + azar.entre(-pelo, pelo)) + m * fuera);
                }
            }
        }
    }
    const glm::vec2 ancho = hi - lo;
    const int lado = cupo >= 2000 ? 24 : 12;
    for (int i = 0; i <= lado; ++i) {
        for (int j = 0; j <= lado; ++j) {
            const glm::vec2 f = glm::vec2(i, j) / static_cast<float>(lado);
            r.push_back(lo - ancho + 3.0f * ancho * f);
        }
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const glm::vec2 q : {glm::vec2(nan, 0), glm::vec2(0, nan), glm::vec2(inf, 1),
                              glm::vec2(-inf, -inf), glm::vec2(1e30f, -1e30f), lo - 1e4f}) {
        r.push_back(q);
    }
    return r;
}

bool mismo(std::optional<float> a, std::optional<float> b) {
    return a.has_value() == b.has_value() &&
           (!a || std::bit_cast<std::uint32_t>(*a) == std::bit_cast<std::uint32_t>(*b));
}

// The grid of the time query changes only how many edges a query looks at, never its answer.
TEST(Tiempo, IgualAlRecorridoDeTodasLasAristas) {
    // Besides the usual outlines, some with sides of many speeds: still, all but still, slow, fast.
    std::vector<Caso> casos = casos_robustez();
    muros::azar::Azar azar = muros::azar::Azar::nuevo(3);
    for (const Caso& k : casos_robustez()) {
        if (k.nombre != "peine" && k.nombre != "cruz" && k.nombre != "ruidoso 120 #1" &&
            k.nombre != "14 celdas #3 con temblor") {
            continue;
        }
        Caso c{k.nombre + " con pesos", k.p, {}};
        for (std::size_t i = 0; i < k.p.size(); ++i) {
            const float pesos[] = {0.0f, 1e-7f, 0.2f, 1.0f, 3.0f};
            c.pesos.push_back(i % 3 == 0 ? 1.0f : pesos[azar.bajo(5)]);
        }
        casos.push_back(c);
    }
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const Esqueleto s = Esqueleto::nuevo(caso.p, caso.pesos);
        // Fewer points where the walk that checks them is long.
        std::size_t aristas = 0;
        for (const Etapa& e : s.etapas) aristas += e.aristas.size();
        const std::size_t cupo = std::clamp<std::size_t>(5'000'000 / (aristas + 1), 400, 4000);
        int fallos = 0;
        for (const glm::vec2 q : puntos_dificiles(s, cupo, 5)) {
            const std::optional<float> rapido = s.tiempo(q);
            const std::optional<float> lento = s.tiempo_recorrido(q.x, q.y);
            if (mismo(rapido, lento)) continue;
            ADD_FAILURE() << "at (" << q.x << ", " << q.y << "): " << rapido.value_or(-999)
                          << " instead of " << lento.value_or(-999);
            if (++fallos == 5) break;
        }
    }
}

// Copies share the grid, which the first query makes however many threads ask at once.
TEST(Tiempo, CopiasEHilos) {
    const Esqueleto s = Esqueleto::nuevo(ruidoso(120, 5, 0.15f, 4));
    const std::vector<glm::vec2> q = puntos_dificiles(s, 2000, 9);
    std::vector<std::optional<float>> esperado;
    for (const glm::vec2 p : q) esperado.push_back(s.tiempo_recorrido(p.x, p.y));

    const Esqueleto copia = s;
    std::vector<std::vector<std::optional<float>>> visto(4);
    std::vector<std::thread> hilos;
    for (std::size_t h = 0; h < visto.size(); ++h) {
        hilos.emplace_back([&, h] {
            const Esqueleto& e = h % 2 == 0 ? s : copia;
            for (const glm::vec2 p : q) visto[h].push_back(e.tiempo(p));
        });
    }
    for (std::thread& h : hilos) h.join();
    const Esqueleto despues = s;
    EXPECT_EQ(despues.indice_tiempo, s.indice_tiempo);
    for (std::size_t i = 0; i < q.size(); ++i) {
        for (const auto& v : visto) ASSERT_TRUE(mismo(v[i], esperado[i])) << i;
        ASSERT_TRUE(mismo(despues.tiempo(q[i]), esperado[i])) << i;
    }
}

} // namespace
} // namespace tejados::esqueleto
