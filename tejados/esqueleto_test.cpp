#include "muros/azar.hpp"
#include "tejados/esqueleto.hpp"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace tejados::esqueleto {
namespace {

using Poligono = std::vector<glm::vec2>;

constexpr float PI = 3.14159265358979f;

Poligono rectangulo(float x0, float z0, float ancho, float fondo) {
    return {{x0, z0}, {x0 + ancho, z0}, {x0 + ancho, z0 + fondo}, {x0, z0 + fondo}};
}

Poligono regular(int lados, float radio, glm::vec2 centro = {0.0f, 0.0f}) {
    Poligono p;
    for (int i = 0; i < lados; ++i) {
        const float a = 2.0f * PI * static_cast<float>(i) / static_cast<float>(lados);
        p.push_back(centro + radio * glm::vec2(std::cos(a), std::sin(a)));
    }
    return p;
}

// A regular polygon whose radius wanders by up to ±`ruido` of itself.
Poligono ruidoso(int lados, float radio, float ruido, std::uint64_t semilla) {
    muros::azar::Azar azar = muros::azar::Azar::nuevo(semilla);
    Poligono p;
    for (int i = 0; i < lados; ++i) {
        const float a = 2.0f * PI * static_cast<float>(i) / static_cast<float>(lados);
        const float r = radio * (1.0f + azar.entre(-ruido, ruido));
        p.push_back(r * glm::vec2(std::cos(a), std::sin(a)));
    }
    return p;
}

Poligono estrella(int puntas, float fuera, float dentro) {
    Poligono p;
    for (int i = 0; i < 2 * puntas; ++i) {
        const float a = PI * static_cast<float>(i) / static_cast<float>(puntas);
        const float r = i % 2 == 0 ? fuera : dentro;
        p.push_back(r * glm::vec2(std::cos(a), std::sin(a)));
    }
    return p;
}

Poligono invertido(Poligono p) {
    std::reverse(p.begin(), p.end());
    return p;
}

// The outline of a random connected union of `celdas` cells of a 3 m grid: grown cell by cell
// from the origin, redrawn until it has neither a hole nor two cells meeting only at a corner, so
// that it has one simple counter-clockwise outline. Points where the outline goes straight on are
// left out. `temblor` moves every point by up to that much.
Poligono union_de_celdas(int celdas, std::uint64_t semilla, float temblor) {
    muros::azar::Azar azar = muros::azar::Azar::nuevo(semilla);
    for (;;) {
        std::set<std::pair<int, int>> c{{0, 0}};
        while (static_cast<int>(c.size()) < celdas) {
            auto it = c.begin();
            std::advance(it, azar.bajo(static_cast<std::uint32_t>(c.size())));
            const int dx[] = {1, -1, 0, 0};
            const int dz[] = {0, 0, 1, -1};
            const std::uint32_t k = azar.bajo(4);
            c.insert({it->first + dx[k], it->second + dz[k]});
        }
        const auto lleno = [&](int x, int z) { return c.count({x, z}) > 0; };
        bool pellizco = false;
        for (const auto& [x, z] : c) {
            for (int ox = -1; ox <= 0; ++ox) {
                for (int oz = -1; oz <= 0; ++oz) {
                    const bool a = lleno(x + ox, z + oz), b = lleno(x + ox + 1, z + oz),
                               d = lleno(x + ox, z + oz + 1), e = lleno(x + ox + 1, z + oz + 1);
                    if ((a && e && !b && !d) || (b && d && !a && !e)) pellizco = true;
                }
            }
        }
        if (pellizco) continue;
        // Directed boundary edges of the cells, counter-clockwise; shared edges cancel.
        std::map<std::pair<int, int>, std::pair<int, int>> siguiente;
        for (const auto& [x, z] : c) {
            const std::pair<int, int> v[4] = {{x, z}, {x + 1, z}, {x + 1, z + 1}, {x, z + 1}};
            const std::pair<int, int> vecino[4] = {{x, z - 1}, {x + 1, z}, {x, z + 1}, {x - 1, z}};
            for (int i = 0; i < 4; ++i) {
                if (!c.count(vecino[i])) siguiente[v[i]] = v[(i + 1) % 4];
            }
        }
        std::vector<std::pair<int, int>> camino{siguiente.begin()->first};
        while (true) {
            const auto s = siguiente.at(camino.back());
            if (s == camino.front()) break;
            camino.push_back(s);
        }
        if (camino.size() != siguiente.size()) continue; // a hole
        Poligono p;
        const std::size_t n = camino.size();
        for (std::size_t i = 0; i < n; ++i) {
            const auto a = camino[(i + n - 1) % n], b = camino[i], d = camino[(i + 1) % n];
            const int giro = (b.first - a.first) * (d.second - b.second) -
                             (b.second - a.second) * (d.first - b.first);
            if (giro == 0) continue;
            p.push_back({3.0f * static_cast<float>(b.first) + azar.entre(-temblor, temblor),
                         3.0f * static_cast<float>(b.second) + azar.entre(-temblor, temblor)});
        }
        return p;
    }
}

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
    const Poligono h{{0, 0},  {4, 0}, {4, 2}, {6, 2}, {6, 0}, {10, 0},
                     {10, 6}, {6, 6}, {6, 4}, {4, 4}, {4, 6}, {0, 6}};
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
    const Poligono h{{0, 0},  {4, 0}, {4, 2}, {6, 2}, {6, 0}, {10, 0},
                     {10, 6}, {6, 6}, {6, 4}, {4, 4}, {4, 6}, {0, 6}};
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
    std::vector<Poligono> plantas = {
        {{0, 0},
         {4, 0},
         {4, 2},
         {6, 2},
         {6, 0},
         {10, 0},
         {10, 6},
         {6, 6},
         {6, 4},
         {4, 4},
         {4, 6},
         {0, 6}},
        {{3, 0},
         {6, 0},
         {6, 3},
         {9, 3},
         {9, 6},
         {6, 6},
         {6, 9},
         {3, 9},
         {3, 6},
         {0, 6},
         {0, 3},
         {3, 3}},
        {{0, 0}, {9, 0}, {9, 6}, {6, 6}, {6, 3}, {3, 3}, {3, 6}, {0, 6}},
        {{0, 0}, {10, 0}, {10, 3}, {4, 3}, {4, 8}, {0, 8}},
    };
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

struct Caso {
    std::string nombre;
    Poligono p;
    std::vector<float> pesos;
    bool cubre = true; // false where coverage cannot hold: only termination and finiteness
};

std::vector<Caso> casos_robustez() {
    std::vector<Caso> c;
    c.push_back({"rectangulo", rectangulo(0, 0, 10, 4)});
    c.push_back({"rectangulo estrecho", rectangulo(0, 0, 6, 2.4f)});
    c.push_back({"rectangulo lejano", rectangulo(1200, -800, 9, 5)});
    c.push_back({"cuadrado", rectangulo(0, 0, 4, 4)});
    c.push_back({"cuadrado lejano", rectangulo(-900, 700, 6, 6)});
    for (const int n : {3, 5, 6, 8, 12, 31, 64, 120, 240, 480}) {
        c.push_back({"regular " + std::to_string(n), regular(n, 5)});
    }
    c.push_back({"octogono", {{2, 0}, {6, 0}, {8, 2}, {8, 6}, {6, 8}, {2, 8}, {0, 6}, {0, 2}}});
    c.push_back({"triangulo", {{0, 0}, {9, 1}, {3, 7}}});
    c.push_back({"L igual", {{0, 0}, {6, 0}, {6, 3}, {3, 3}, {3, 6}, {0, 6}}});
    c.push_back({"L desigual", {{0, 0}, {10, 0}, {10, 3}, {4, 3}, {4, 8}, {0, 8}}});
    c.push_back({"T", {{3, 0}, {6, 0}, {6, 6}, {9, 6}, {9, 9}, {0, 9}, {0, 6}, {3, 6}}});
    c.push_back({"cruz",
                 {{3, 0},
                  {6, 0},
                  {6, 3},
                  {9, 3},
                  {9, 6},
                  {6, 6},
                  {6, 9},
                  {3, 9},
                  {3, 6},
                  {0, 6},
                  {0, 3},
                  {3, 3}}});
    c.push_back({"Z", {{0, 0}, {6, 0}, {6, 3}, {9, 3}, {9, 6}, {3, 6}, {3, 3}, {0, 3}}});
    c.push_back({"U", {{0, 0}, {9, 0}, {9, 6}, {6, 6}, {6, 3}, {3, 3}, {3, 6}, {0, 6}}});
    c.push_back({"peine",
                 {{0, 0},
                  {12, 0},
                  {12, 6},
                  {10.5f, 6},
                  {10.5f, 2},
                  {8.5f, 2},
                  {8.5f, 6},
                  {7, 6},
                  {7, 2},
                  {5, 2},
                  {5, 6},
                  {3.5f, 6},
                  {3.5f, 2},
                  {1.5f, 2},
                  {1.5f, 6},
                  {0, 6}}});
    c.push_back({"H",
                 {{0, 0},
                  {4, 0},
                  {4, 2},
                  {6, 2},
                  {6, 0},
                  {10, 0},
                  {10, 6},
                  {6, 6},
                  {6, 4},
                  {4, 4},
                  {4, 6},
                  {0, 6}}});
    c.push_back({"pesas",
                 {{0, 0},
                  {4, 0},
                  {4, 1.5f},
                  {8, 1.5f},
                  {8, 0},
                  {12, 0},
                  {12, 4},
                  {8, 4},
                  {8, 2.5f},
                  {4, 2.5f},
                  {4, 4},
                  {0, 4}}});
    c.push_back({"estrella", estrella(5, 5, 2)});
    for (std::uint64_t semilla = 1; semilla <= 6; ++semilla) {
        c.push_back({"ruidoso 120 #" + std::to_string(semilla), ruidoso(120, 5, 0.15f, semilla)});
    }
    c.push_back({"ruidoso 480", ruidoso(480, 8, 0.1f, 99)});
    for (std::uint64_t semilla = 1; semilla <= 12; ++semilla) {
        for (const int celdas : {9, 14}) {
            const std::string nombre =
                std::to_string(celdas) + " celdas #" + std::to_string(semilla);
            c.push_back({nombre, union_de_celdas(celdas, semilla, 0.0f)});
            c.push_back({nombre + " con temblor", union_de_celdas(celdas, semilla, 0.001f)});
        }
    }
    c.push_back({"esquina repetida", {{0, 0}, {10, 0}, {10, 4}, {10, 4}, {0, 4}}});
    c.push_back({"lado nulo en L", {{0, 0}, {6, 0}, {6, 3}, {3, 3}, {3, 3}, {3, 6}, {0, 6}}});
    c.push_back({"punto medio colineal", {{0, 0}, {5, 0}, {10, 0}, {10, 4}, {0, 4}}});
    c.push_back({"hastiales", rectangulo(0, 0, 10, 4), {1, 0, 1, 0}});
    c.push_back({"L con hastiales",
                 {{0, 0}, {10, 0}, {10, 3}, {4, 3}, {4, 8}, {0, 8}},
                 {1, 0, 1, 1, 0, 1}});
    c.push_back({"cruz con hastiales",
                 {{3, 0},
                  {6, 0},
                  {6, 3},
                  {9, 3},
                  {9, 6},
                  {6, 6},
                  {6, 9},
                  {3, 9},
                  {3, 6},
                  {0, 6},
                  {0, 3},
                  {3, 3}},
                 {0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1}});

    // Where coverage cannot be asked for: the whole outline standing still, collinear sides of
    // different speeds and a zero-width spike (the first stage is never cleaned), and a clockwise
    // outline, whose sides move outward.
    c.push_back({"todo hastial", rectangulo(0, 0, 10, 4), {0, 0, 0, 0}, false});
    c.push_back({"colineales de peso distinto",
                 {{0, 0}, {5, 0}, {10, 0}, {10, 6}, {0, 6}},
                 {1, 0.5f, 1, 1, 1},
                 false});
    c.push_back({"espiga", {{0, 0}, {10, 0}, {10, 4}, {5, 4}, {5, 9}, {5, 4}, {0, 4}}, {}, false});
    c.push_back({"horario", invertido(rectangulo(0, 0, 10, 4)), {}, false});
    c.push_back({"horario ruidoso", invertido(ruidoso(120, 5, 0.15f, 3)), {}, false});
    c.push_back(
        {"horario L", invertido({{0, 0}, {6, 0}, {6, 3}, {3, 3}, {3, 6}, {0, 6}}), {}, false});
    // Outlines no building has, which must still end cleanly.
    c.push_back({"pajarita cruzada", {{0, 0}, {4, 4}, {4, 0}, {0, 4}}, {}, false});
    c.push_back({"colineales", {{0, 0}, {1, 1}, {3, 3}, {2, 2}}, {}, false});
    c.push_back({"diminuto", rectangulo(0, 0, 0.001f, 0.0007f), {}, false});
    c.push_back({"muy lejano", rectangulo(2e5f, -3e5f, 12, 7), {}, false});
    muros::azar::Azar azar = muros::azar::Azar::nuevo(11);
    Poligono revuelto;
    for (int i = 0; i < 40; ++i) revuelto.push_back({azar.entre(-5, 5), azar.entre(-5, 5)});
    c.push_back({"revuelto", revuelto, {}, false});
    return c;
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

} // namespace
} // namespace tejados::esqueleto
