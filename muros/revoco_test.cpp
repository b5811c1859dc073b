#include "motor/mates.hpp"
#include "muros/azar.hpp"
#include "muros/revoco.hpp"

#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <tuple>

namespace muros::revoco {
namespace {

using motor::malla::Malla;
using motor::malla::Vertice;

// A straight stroke along +x: arc length s is x, and the coat on side `fuera` lies at
// z = fuera × (hondo + wobble).
const Trazo& recto() {
    static const Trazo t = [] {
        const glm::vec2 p[] = {{0.0f, 0.0f}, {10.0f, 0.0f}};
        return *Trazo::nuevo(p, {}, false, false);
    }();
    return t;
}

Mano mano(std::span<const Fila> filas, float inicio, float fin, float fuera = 1.0f,
          std::optional<float> canto = std::nullopt) {
    return Mano{.canto = canto,
                .trazo = recto(),
                .filas = filas,
                .borde = [](float, float) { return false; },
                .semilla = 1234,
                .inicio = inicio,
                .fin = fin,
                .fuera = fuera,
                .hondo = 0.3f,
                .color = {0.8f, 0.7f, 0.6f},
                .brillo = 1.0f,
                .hundido = 0.03f};
}

// Covered where the node is listed, by (column, row) of a grid starting at s = 0, y = 1, with the
// given column spacing and rows 0.2 m apart.
Campo nodos(std::set<std::pair<int, int>> cubiertos, float paso) {
    return [cubiertos, paso](float s, float y, std::uint32_t) {
        const int c = static_cast<int>(std::lround(s / paso));
        const int r = static_cast<int>(std::lround((y - 1.0f) / 0.2f));
        return cubiertos.count({c, r}) ? 1.0f : -1.0f;
    };
}

const std::vector<Fila> DOS_FILAS{{1.0f, 0}, {1.2f, 0}};
const std::vector<Fila> TRES_FILAS{{1.0f, 0}, {1.2f, 0}, {1.4f, 1}};

TEST(Piel, ColumnasYOrdenDelCampo) {
    struct Caso {
        float inicio, fin;
        std::size_t columnas;
    };
    for (const Caso& c : {Caso{1.0f, 2.0f, 8}, Caso{2.0f, 2.0f, 2}, Caso{0.0f, 0.32f, 3}}) {
        std::vector<std::tuple<float, float, std::uint32_t>> vistos;
        const Campo campo = [&](float s, float y, std::uint32_t k) {
            vistos.emplace_back(s, y, k);
            return 1.0f;
        };
        piel(mano(TRES_FILAS, c.inicio, c.fin), campo);
        ASSERT_EQ(vistos.size(), 3 * c.columnas);
        for (std::size_t i = 0; i < vistos.size(); ++i) {
            const std::size_t r = i / c.columnas, col = i % c.columnas;
            const float s = c.inicio + (c.fin - c.inicio) * static_cast<float>(col) /
                                           static_cast<float>(c.columnas - 1);
            EXPECT_FLOAT_EQ(std::get<0>(vistos[i]), s);
            EXPECT_EQ(std::get<1>(vistos[i]), TRES_FILAS[r].altura);
            EXPECT_EQ(std::get<2>(vistos[i]), TRES_FILAS[r].hilada);
        }
    }
}

TEST(Piel, CuentasDeCeldas) {
    struct Caso {
        const char* nombre;
        std::set<std::pair<int, int>> cubiertos;
        const std::vector<Fila>* filas;
        float fin;
        std::size_t vertices, triangulos;
    };
    // One column step of 0.1 m for one cell, 0.16 m for two.
    const Caso casos[] = {
        {"todo 1x1", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, &DOS_FILAS, 0.1f, 4, 2},
        {"todo 2x2",
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}},
         &TRES_FILAS,
         0.32f,
         9,
         8},
        {"una esquina", {{0, 0}}, &DOS_FILAS, 0.1f, 3, 1},
        {"tres esquinas", {{0, 0}, {1, 0}, {1, 1}}, &DOS_FILAS, 0.1f, 5, 3},
        {"silla", {{0, 0}, {1, 1}}, &DOS_FILAS, 0.1f, 6, 4},
        {"nada", {}, &TRES_FILAS, 0.32f, 0, 0},
    };
    for (const Caso& c : casos) {
        const Malla m =
            piel(mano(*c.filas, 0.0f, c.fin), nodos(c.cubiertos, c.fin > 0.2f ? 0.16f : 0.1f));
        EXPECT_EQ(m.vertices.size(), c.vertices) << c.nombre;
        EXPECT_EQ(m.indices.size(), 3 * c.triangulos) << c.nombre;
    }

    // Full cell: W, X, Y, Z made in that order, fanned from W.
    const Malla todo =
        piel(mano(DOS_FILAS, 0.0f, 0.1f), [](float, float, std::uint32_t) { return 1.0f; });
    EXPECT_EQ(todo.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));

    // One corner: the corner, the crossing on the bottom side, the crossing on the left side.
    const Malla esquina = piel(mano(DOS_FILAS, 0.0f, 0.1f), [](float s, float y, std::uint32_t) {
        return s < 0.05f && y < 1.1f ? 1.0f : -3.0f;
    });
    ASSERT_EQ(esquina.vertices.size(), 3u);
    EXPECT_NEAR(esquina.vertices[0].posicion.x, 0.0f, 1e-6f);
    EXPECT_NEAR(esquina.vertices[1].posicion.x, 0.025f, 1e-6f);
    EXPECT_NEAR(esquina.vertices[1].posicion.y, 1.0f - 0.03f, 1e-6f);
    EXPECT_NEAR(esquina.vertices[2].posicion.x, 0.0f, 1e-6f);
    EXPECT_NEAR(esquina.vertices[2].posicion.y, 1.05f - 0.03f, 1e-6f);

    // Values out of contract give no NaN: NaN is uncovered, infinities the largest values.
    for (const float raro : {NAN, INFINITY, -INFINITY}) {
        const Malla m =
            piel(mano(TRES_FILAS, 0.0f, 0.32f), [raro](float s, float y, std::uint32_t) {
                return s > 0.1f && y > 1.1f ? raro : 1.0f;
            });
        EXPECT_FALSE(m.indices.empty());
        for (const Vertice& v : m.vertices)
            EXPECT_TRUE(std::isfinite(v.posicion.x + v.posicion.y + v.posicion.z)) << raro;
    }

    // Fewer than two rows: nothing.
    const std::vector<Fila> una{{1.0f, 0}};
    EXPECT_TRUE(
        piel(mano(una, 1.0f, 2.0f), [](float, float, std::uint32_t) { return 1.0f; }).vacia());
}

// Any coverage: every vertex made once, every edge used by one or two triangles, and shared edges
// running opposite ways (a consistently wound surface).
TEST(Piel, VerticesCompartidosYSuperficieOrientada) {
    std::vector<Fila> filas;
    for (int r = 0; r <= 12; ++r) filas.push_back({0.2f * static_cast<float>(r), 0});
    const Campo campo = [](float s, float y, std::uint32_t) {
        return std::sin(3.0f * s) + std::cos(5.0f * y) - 0.3f;
    };
    const Malla m = piel(mano(filas, 0.5f, 4.5f), campo);
    ASSERT_GT(m.indices.size(), 300u);
    std::set<std::tuple<float, float, float>> posiciones;
    for (const Vertice& v : m.vertices)
        EXPECT_TRUE(posiciones.insert({v.posicion.x, v.posicion.y, v.posicion.z}).second);
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> aristas;
    for (std::size_t i = 0; i < m.indices.size(); i += 3)
        for (int e = 0; e < 3; ++e) ++aristas[{m.indices[i + e], m.indices[i + (e + 1) % 3]}];
    int compartidas = 0;
    for (const auto& [a, veces] : aristas) {
        EXPECT_EQ(veces, 1);
        compartidas += static_cast<int>(aristas.count({a.second, a.first}));
    }
    EXPECT_GT(compartidas, 200);
}

// Sampling counts the mesh: exactly without turned edges, at most with them; meshing into a mesh
// that has something already gives what appending the coat's own mesh gives.
TEST(Piel, MuestrearCuentaYMallarAnade) {
    std::vector<Fila> filas;
    for (int r = 0; r <= 12; ++r) filas.push_back({0.2f * static_cast<float>(r), 0});
    const Campo campo = [](float s, float y, std::uint32_t) {
        return std::sin(3.0f * s) + std::cos(5.0f * y) - 0.3f;
    };
    const Malla previa =
        piel(mano(filas, 0.0f, 1.0f), [](float, float, std::uint32_t) { return 1.0f; });
    for (const float fuera : {1.0f, -1.0f})
        for (const std::optional<float> canto : {std::optional<float>{}, std::optional(0.1f)}) {
            const Mano m = mano(filas, 0.5f, 4.5f, fuera, canto);
            const Rejilla r = muestrear(m, campo);
            const Malla sola = piel(m, campo);
            ASSERT_FALSE(sola.indices.empty());
            if (canto) {
                EXPECT_LE(sola.vertices.size(), r.vertices);
                EXPECT_LE(sola.indices.size(), r.indices);
                EXPECT_GT(sola.vertices.size(), r.vertices / 2);
            } else {
                EXPECT_EQ(sola.vertices.size(), r.vertices);
                EXPECT_EQ(sola.indices.size(), r.indices);
            }
            Malla juntas = previa;
            juntas.juntar(sola);
            Malla en_sitio = previa;
            mallar(r, m.trazo, m.borde, en_sitio);
            EXPECT_EQ(en_sitio, juntas);
        }
}

TEST(Piel, DevanadoSegunFuera) {
    const auto campo = nodos({{0, 0}, {1, 1}, {2, 0}, {0, 2}, {1, 2}}, 0.16f);
    for (const float fuera : {1.0f, -1.0f}) {
        const Malla m = piel(mano(TRES_FILAS, 0.0f, 0.32f, fuera), campo);
        ASSERT_FALSE(m.indices.empty());
        const glm::vec3 lado(0.0f, 0.0f, fuera);
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            const glm::vec3 p = m.vertices[m.indices[i]].posicion;
            const glm::vec3 q = m.vertices[m.indices[i + 1]].posicion;
            const glm::vec3 r = m.vertices[m.indices[i + 2]].posicion;
            EXPECT_GT(glm::dot(glm::cross(q - p, r - p), lado), 0.0f) << fuera << " " << i;
        }
        for (const Vertice& v : m.vertices) {
            EXPECT_GT(glm::dot(v.normal, lado), 0.99f);
            EXPECT_NEAR(v.posicion.z, fuera * 0.3f, 0.0061f); // the wobble is at most 2 mm × 3
        }
    }
}

TEST(Piel, OscureceAlPie) {
    const std::vector<Fila> filas{{0.0f, 0}, {0.2f, 0}, {0.4f, 0}, {0.6f, 0}};
    const Malla m = piel(mano(filas, 1.0f, 1.1f), [](float, float, std::uint32_t) { return 1.0f; });
    const glm::vec3 base = motor::mates::srgb_a_lineal(glm::vec3(0.8f, 0.7f, 0.6f));
    for (const Vertice& v : m.vertices) {
        const float y = v.posicion.y + 0.03f;
        const float f = y < 0.1f ? 0.95f : y < 0.3f ? 0.975f : 1.0f;
        for (int e = 0; e < 3; ++e) EXPECT_NEAR(v.color[e], base[e] * f, 1e-6f) << y;
    }
}

TEST(Piel, CantosVueltosHaciaLaPared) {
    const auto campo = [](float s, float y, std::uint32_t) {
        return s < 1.05f && y < 1.1f ? 1.0f : -1.0f;
    };
    for (const float fuera : {1.0f, -1.0f}) {
        Mano con = mano(DOS_FILAS, 1.0f, 1.1f, fuera, 0.1f);
        const Malla m = piel(con, campo);
        ASSERT_EQ(m.vertices.size(), 3u + 4u);
        ASSERT_EQ(m.indices.size(), 3u + 6u);
        const Vertice* q = &m.vertices[3];
        // Outer ends on the coat, inner ends at the turned-in depth, heights kept.
        const glm::vec3 n = q[0].normal;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(q[i].normal, n);
        std::multiset<float> hondos;
        for (int i = 0; i < 4; ++i) hondos.insert(std::round(std::abs(q[i].posicion.z) * 100.0f));
        EXPECT_EQ(hondos, (std::multiset<float>{10.0f, 10.0f, 30.0f, 30.0f}));
        // The covered corner lies towards −s, −y: the edge faces away from it, and its triangles
        // are wound to match.
        EXPECT_GT(n.x, 0.5f);
        EXPECT_GT(n.y, 0.2f);
        for (std::size_t i = 3; i < m.indices.size(); i += 3) {
            const glm::vec3 a = m.vertices[m.indices[i]].posicion;
            const glm::vec3 b = m.vertices[m.indices[i + 1]].posicion;
            const glm::vec3 c = m.vertices[m.indices[i + 2]].posicion;
            EXPECT_GT(glm::dot(glm::cross(b - a, c - a), n), 0.0f);
        }

        // An edge `borde` keeps is not turned; a fully covered cell has no free edge.
        con.borde = [](float, float) { return true; };
        EXPECT_EQ(piel(con, campo).vertices.size(), 3u);
        con.borde = [](float, float) { return false; };
        EXPECT_EQ(piel(con, [](float, float, std::uint32_t) { return 1.0f; }).vertices.size(), 4u);
    }
}

TEST(Filas, PartidasONo) {
    const Hilada una[] = {{1.0f, 0.26f}};
    const auto nunca = [](float, float) { return false; };
    const auto siempre = [](float, float) { return true; };
    const std::vector<Fila> enteras = filas(una, nunca);
    ASSERT_EQ(enteras.size(), 2u);
    EXPECT_FLOAT_EQ(enteras[0].altura, 1.001f);
    EXPECT_FLOAT_EQ(enteras[1].altura, 1.259f);
    const std::vector<Fila> partidas = filas(una, siempre);
    ASSERT_EQ(partidas.size(), 3u);
    EXPECT_FLOAT_EQ(partidas[0].altura, 1.001f);
    EXPECT_FLOAT_EQ(partidas[1].altura, 1.13f);
    EXPECT_FLOAT_EQ(partidas[2].altura, 1.259f);

    // Only the courses `partir` asks for are split; each row keeps its course index.
    const Hilada dos[] = {{0.0f, 0.3f}, {0.3f, 0.3f}};
    const std::vector<Fila> r = filas(dos, [](float y0, float) { return y0 > 0.1f; });
    ASSERT_EQ(r.size(), 2u + 4u);
    EXPECT_EQ(r[1].hilada, 0u);
    EXPECT_EQ(r[2].hilada, 1u);
    EXPECT_FLOAT_EQ(r[2].altura, 0.301f);
    EXPECT_FLOAT_EQ(r[5].altura, 0.599f);
}

TEST(Calvas, Familias) {
    EXPECT_TRUE(calvas(true, 1, 1.19f, 10.0f, 8.0f).empty());
    EXPECT_TRUE(calvas(true, 1, NAN, 10.0f, 8.0f).empty());

    // A 2 m run: at most one low patch, centred (margin 1 m both ways), whatever its height.
    for (std::uint64_t s = 0; s < 40; ++s) {
        const auto r = calvas(false, s, 2.0f, 12.0f, 9.0f);
        ASSERT_LE(r.size(), 1u);
        for (const Calva& c : r) {
            EXPECT_EQ(c.centro, 1.0f);
            EXPECT_GE(c.medio_ancho, 0.35f);
            EXPECT_LT(c.medio_ancho, 0.65f);
            EXPECT_LE(c.altura, 0.45f * 12.0f);
        }
    }

    // A 6 m side of a 8.5 m wall plastered to 5 m: 2 or 3 low, 2 upper, 1 under the top.
    for (std::uint64_t s = 0; s < 40; ++s) {
        const auto r = calvas(true, s, 6.0f, 8.5f, 5.0f);
        ASSERT_TRUE(r.size() == 5 || r.size() == 6) << r.size();
        const std::size_t bajas = r.size() - 3;
        for (std::size_t i = 0; i < r.size(); ++i) {
            const Calva& c = r[i];
            const bool junto_esquina =
                (c.centro >= 0.9f && c.centro <= 1.5f) || (c.centro >= 4.5f && c.centro <= 5.1f);
            if (i < bajas) {
                EXPECT_LT(c.medio_alto, 0.42f);
                EXPECT_GE(c.altura, c.medio_alto);
                EXPECT_TRUE(junto_esquina || (c.centro >= 1.0f && c.centro <= 5.0f));
            } else if (i < bajas + 2) {
                EXPECT_GE(c.medio_ancho, 0.45f);
                EXPECT_GE(c.altura, 1.5f);
                EXPECT_LT(c.altura, 1.5f + 6.0f);
            } else {
                EXPECT_LT(c.altura, 5.0f - c.medio_alto - 0.15f + 1e-6f);
                EXPECT_GT(c.altura, 5.0f - c.medio_alto - 0.5f - 1e-6f);
            }
        }
    }

    // Long runs get one or two patches under the top; short ones or low plaster, none.
    std::set<std::size_t> cimeras;
    for (std::uint64_t s = 0; s < 40; ++s)
        cimeras.insert(calvas(false, s, 8.0f, 2.0f, 4.5f).size());
    EXPECT_EQ(cimeras, (std::set<std::size_t>{3, 4, 5}));
    EXPECT_EQ(calvas(false, 3, 2.4f, 20.0f, 4.5f).size(),
              calvas(false, 3, 2.4f, 2.0f, 4.0f).size());
}

// The draws of one low patch of a free run, in order.
TEST(Calvas, OrdenDeSacadas) {
    for (std::uint64_t s = 0; s < 20; ++s) {
        const auto r = calvas(false, s, 2.9f, 3.0f, 3.0f);
        azar::Azar a = azar::Azar::con_sal(s, 0x5eedca1a);
        if (a.unidad() >= 0.6f) {
            EXPECT_TRUE(r.empty());
            continue;
        }
        ASSERT_EQ(r.size(), 1u);
        const float ancho = 0.35f + 0.29999998f * a.unidad();
        const float alto = 0.25f + 0.16999999f * a.unidad();
        const float centro = 1.0f + ((2.9f - 1.0f) - 1.0f) * a.unidad();
        const float u1 = a.unidad(), u2 = a.unidad();
        const Calva esperada{ancho, alto, centro,
                             std::min(alto + (0.05f + 0.65f * u1) * u2, 0.45f * 3.0f), a.sacar()};
        EXPECT_EQ(r[0], esperada);
    }
}

TEST(Sueltas, CuentaYAlturas) {
    EXPECT_EQ(sueltas(1, 1.0f, 3.5f).size(), 1u);
    EXPECT_EQ(sueltas(1, 7.0f, 3.5f).size(), 7u);
    EXPECT_TRUE(sueltas(1, 10.0f, 0.0f).empty());
    EXPECT_TRUE(sueltas(1, 10.0f, -2.0f).empty());
    EXPECT_TRUE(sueltas(1, -10.0f, 2.0f).empty());
    for (const Punto& p : sueltas(5, 20.0f, 0.8f)) EXPECT_EQ(p.y, 0.3f);

    const auto r = sueltas(9, 10.0f, 2.8f);
    ASSERT_EQ(r.size(), 8u);
    azar::Azar a = azar::Azar::con_sal(9, 0x5eed5e17);
    for (const Punto& p : r) {
        const float u = a.unidad(), v = a.unidad();
        EXPECT_EQ(p, (Punto{10.0f * v, 0.3f + (2.8f - 0.8f) * u * (0.35f + 0.65f * u)}));
    }
}

} // namespace
} // namespace muros::revoco
