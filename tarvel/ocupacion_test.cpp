#include "tarvel/ocupacion.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace tarvel::ocupacion {
namespace {

using H = Huella;

Ocupacion mundial() {
    return Ocupacion::de(caminos::Caminos::nuevo(160.0f, 0.125f));
}

std::uint8_t en(const Ocupacion& o, std::uint32_t x, std::uint32_t z) {
    return o.celdas[std::size_t{z} * o.lado + x];
}

// Cell 640 + k holds the ground coordinate 0.0625 + 0.125·k at its centre.
constexpr std::uint32_t C = 640;

TEST(Ocupacion, TieneLaDisposicionDeLosCaminos) {
    const Ocupacion o = mundial();
    EXPECT_EQ(o.lado, 1280u);
    EXPECT_EQ(o.origen, glm::vec2(-80.0f, -80.0f));
    EXPECT_EQ(o.celda, 0.125f);
    ASSERT_EQ(o.celdas.size(), 1280u * 1280u);
    EXPECT_EQ(std::count(o.celdas.begin(), o.celdas.end(), 0), 1280 * 1280);

    // Cell (x, z) is byte z·1280 + x: a post in cell (700, 10) writes there.
    Ocupacion p = o;
    const float x = -80.0f + 0.125f * 700.5f;
    const float z = -80.0f + 0.125f * 10.5f;
    const std::vector<glm::vec3> poste{{x, z, 0.05f}};
    const std::vector<H> h{H{H::Discos{poste}}};
    p.rehacer({0, 0, 1280, 1280}, h);
    EXPECT_EQ(p.celdas[10u * 1280u + 700u], 255);
    EXPECT_EQ(p.celdas[700u * 1280u + 10u], 0);
}

TEST(Ocupacion, CeldasDeCubrenElAlcanceMasUnaCelda) {
    const Ocupacion o = mundial();
    // A trunk of 0.5 m at the origin: ±(0.5 + 0.125 + 0.75) = ±1.375 m, cells 629 … 651.
    EXPECT_EQ(o.celdas_de(H{H::Disco{0.5f, {0.0f, 0.0f}}}), (Rectangulo{629, 629, 651, 651}));
    // A wall line grows by its half width first.
    const std::vector<glm::vec2> linea{{0.0f, 0.0f}, {1.0f, 0.0f}};
    EXPECT_EQ(o.celdas_de(H{H::Linea{0.5f, linea}}), (Rectangulo{629, 629, 659, 651}));
    // Clipped at the grid's edge.
    EXPECT_EQ(o.celdas_de(H{H::Disco{0.5f, {-80.0f, 79.9f}}}), (Rectangulo{0, 1268, 11, 1280}));

    const std::vector<glm::vec2> nada;
    const std::vector<glm::vec3> sin_postes;
    const std::vector<glm::vec2> con_nan{{0.0f, 0.0f}, {std::nanf(""), 1.0f}};
    EXPECT_FALSE(o.celdas_de(H{H::Linea{0.5f, nada}}));
    EXPECT_FALSE(o.celdas_de(H{H::Discos{sin_postes}}));
    EXPECT_FALSE(o.celdas_de(H{H::Poligono{con_nan}}));
    EXPECT_FALSE(o.celdas_de(H{H::Disco{0.5f, {500.0f, 0.0f}}}));
    EXPECT_FALSE(o.celdas_de(H{H::Disco{std::numeric_limits<float>::infinity(), {0.0f, 0.0f}}}));
}

// Each kind on a shape checked by hand at a few cell centres.
TEST(Ocupacion, RasterizaCadaHuella) {
    const std::vector<glm::vec2> punto{{0.0f, 0.0f}};
    const std::vector<glm::vec2> cuadrado{
        {-2.0f, -2.0f}, {2.0f, -2.0f}, {2.0f, 2.0f}, {-2.0f, 2.0f}};
    const std::vector<glm::vec3> poste{{0.0f, 0.0f, 0.1f}};
    struct Caso {
        const char* nombre;
        H huella;
        std::vector<std::pair<std::uint32_t, std::uint8_t>> celdas; // column 640 + k on row 640
    };
    const std::vector<Caso> casos{
        // One point of wall, half width 0.5: full to 0.4 m, 0 from 1.25 m.
        {"linea", H{H::Linea{0.5f, punto}}, {{0, 255}, {2, 255}, {8, 56}, {10, 0}}},
        // Full from 0.1 m inside, 0 from 0.75 m outside; the centre is inside (even-odd).
        {"poligono", H{H::Poligono{cuadrado}}, {{0, 255}, {15, 244}, {16, 206}, {23, 0}}},
        // A post of 0.1 m: full to 0.15 m, 0 from 0.4 m.
        {"discos", H{H::Discos{poste}}, {{0, 255}, {2, 83}, {3, 0}}},
        // A trunk of 0.3 m: full within 0.24 m, 0 from 0.52 m.
        {"disco", H{H::Disco{0.3f, {0.0f, 0.0f}}}, {{0, 255}, {1, 255}, {3, 71}, {4, 0}}},
    };
    for (const Caso& c : casos) {
        Ocupacion o = mundial();
        o.rehacer({600, 600, 700, 700}, std::vector<H>{c.huella});
        for (auto [k, byte] : c.celdas) {
            EXPECT_EQ(en(o, C + k, C), byte) << c.nombre << " k " << k;
        }
        // Round shapes are symmetric about the origin's cell corner.
        EXPECT_EQ(en(o, C + 2, C), en(o, C - 3, C - 1)) << c.nombre;
    }
}

TEST(Ocupacion, CadaCeldaGuardaElMaximo) {
    const std::vector<glm::vec2> a{{-3.0f, 0.0f}, {3.0f, 0.0f}};
    const std::vector<glm::vec2> b{{0.0f, -3.0f}, {0.3f, 3.0f}};
    const Rectangulo r{590, 590, 690, 690};
    Ocupacion sola_a = mundial(), sola_b = mundial(), juntas = mundial(), al_reves = mundial();
    sola_a.rehacer(r, std::vector<H>{H{H::Linea{0.25f, a}}});
    sola_b.rehacer(r, std::vector<H>{H{H::Linea{0.4f, b}}});
    juntas.rehacer(r, std::vector<H>{H{H::Linea{0.25f, a}}, H{H::Linea{0.4f, b}}});
    al_reves.rehacer(r, std::vector<H>{H{H::Linea{0.4f, b}}, H{H::Linea{0.25f, a}}});
    for (std::size_t i = 0; i < juntas.celdas.size(); ++i) {
        ASSERT_EQ(juntas.celdas[i], std::max(sola_a.celdas[i], sola_b.celdas[i])) << i;
    }
    EXPECT_EQ(juntas, al_reves);
}

TEST(Ocupacion, SoloTocaElRectangulo) {
    Ocupacion o = mundial();
    std::fill(o.celdas.begin(), o.celdas.end(), std::uint8_t{7});
    const std::vector<glm::vec2> lejos{{30.0f, 30.0f}};
    const std::vector<glm::vec2> dos{{0.0f, 0.0f}, {1.0f, 1.0f}};
    // Nothing reaches this rectangle: it ends all zero; the rest keeps its bytes.
    o.rehacer({100, 200, 140, 230}, std::vector<H>{H{H::Linea{0.5f, lejos}}, H{H::Poligono{dos}}});
    for (std::uint32_t z = 0; z < o.lado; ++z) {
        for (std::uint32_t x = 0; x < o.lado; ++x) {
            const bool dentro = x >= 100 && x < 140 && z >= 200 && z < 230;
            ASSERT_EQ(en(o, x, z), dentro ? 0 : 7) << x << " " << z;
        }
    }
}

TEST(Ocupacion, EntradaMalaNoEscribeNiRompe) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::nanf("");
    const std::vector<glm::vec2> con_nan{{0.0f, 0.0f}, {nan, 0.0f}, {1.0f, 1.0f}};
    const std::vector<glm::vec2> enorme{{-1e30f, -1e30f}, {1e30f, 1e30f}};
    const std::vector<glm::vec2> fuera{{500.0f, 500.0f}, {510.0f, 500.0f}, {505.0f, 510.0f}};
    const std::vector<glm::vec3> postes{{nan, 0.0f, 0.1f}, {0.0f, 0.0f, inf}};
    const std::vector<H> malas{
        H{H::Linea{nan, enorme}},        H{H::Poligono{con_nan}},
        H{H::Poligono{fuera}},           H{H::Discos{postes}},
        H{H::Disco{0.0f, {0.0f, 0.0f}}}, H{H::Disco{-1.0f, {0.0f, 0.0f}}},
        H{H::Disco{nan, {0.0f, 0.0f}}},
    };
    Ocupacion o = mundial();
    // The rectangle reaches past the grid: it is cut to it.
    o.rehacer({600, 600, 0xffffffffu, 0xffffffffu}, malas);
    EXPECT_EQ(o, mundial());

    // A line far longer than the grid is clipped to the rectangle before any distance.
    const std::vector<glm::vec2> larga{{-1e4f, 0.0f}, {1e4f, 0.0f}};
    o.rehacer({0, 0, 1280, 1280}, std::vector<H>{H{H::Linea{100.0f, larga}}});
    EXPECT_EQ(std::count(o.celdas.begin(), o.celdas.end(), 255), 1280 * 1280);

    Ocupacion vacia;
    vacia.rehacer({0, 0, 10, 10}, malas);
    EXPECT_TRUE(vacia.celdas.empty());
}

// The 16-cell path gives exactly the bytes of the cell-by-cell rule.
TEST(Ocupacion, BloquesIgualesAlaReglaCeldaACelda) {
    std::mt19937 azar(7);
    std::uniform_real_distribution<float> pos(-10.0f, 10.0f);
    std::uniform_real_distribution<float> ancho(0.0f, 1.5f);
    std::uniform_int_distribution<int> cuantos(1, 9);
    const Ocupacion base = Ocupacion::de(caminos::Caminos::nuevo(22.0f, 0.125f));
    for (int vuelta = 0; vuelta < 40; ++vuelta) {
        std::vector<std::vector<glm::vec2>> lineas;
        std::vector<std::vector<glm::vec3>> discos;
        for (int i = 0; i < 3; ++i) {
            std::vector<glm::vec2> l;
            const int n = cuantos(azar);
            for (int j = 0; j < n; ++j) {
                l.push_back({pos(azar), pos(azar)});
            }
            lineas.push_back(l);
            std::vector<glm::vec3> d;
            for (int j = 0; j < n; ++j) {
                d.push_back({pos(azar), pos(azar), ancho(azar)});
            }
            discos.push_back(d);
        }
        std::vector<H> huellas;
        for (int i = 0; i < 3; ++i) {
            huellas.push_back(H{H::Linea{ancho(azar), lineas[i]}});
            huellas.push_back(H{H::Poligono{lineas[i]}});
            huellas.push_back(H{H::Discos{discos[i]}});
            huellas.push_back(H{H::Disco{ancho(azar), {pos(azar), pos(azar)}}});
        }
        std::uniform_int_distribution<std::uint32_t> celda(0, base.lado);
        std::uint32_t x0 = celda(azar), x1 = celda(azar), z0 = celda(azar), z1 = celda(azar);
        if (vuelta % 4 == 0) {
            x0 = z0 = 0;
            x1 = z1 = base.lado;
        }
        const Rectangulo r{std::min(x0, x1), std::min(z0, z1), std::max(x0, x1), std::max(z0, z1)};
        Ocupacion bloques = base, celdas = base;
        bloques.rehacer(r, huellas);
        celdas.rehacer_celda_a_celda(r, huellas);
        ASSERT_EQ(bloques.celdas, celdas.celdas) << "vuelta " << vuelta;
    }
}

TEST(Ocupacion, UnirRectangulos) {
    EXPECT_EQ(unir(Rectangulo{1, 2, 3, 4}, Rectangulo{0, 3, 2, 9}), (Rectangulo{0, 2, 3, 9}));
    EXPECT_EQ(unir(Rectangulo{5, 5, 5, 9}, Rectangulo{0, 3, 2, 9}), (Rectangulo{0, 3, 2, 9}));
    EXPECT_EQ(unir(std::optional<Rectangulo>{}, std::optional<Rectangulo>{}), std::nullopt);
}

} // namespace
} // namespace tarvel::ocupacion
