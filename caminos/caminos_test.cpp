/*
 * Tests the path grid, mostly on the world's 160 m grid of 0.125 m cells (1280 a side, origin
 * −80). They cover construction, degenerate sizes, the bilinear read, the brush rim's byte values,
 * repeated dabs, the reported rectangle and brushes that paint nothing. The centro and celda
 * helpers repeat the header's cell layout, so the tests also pin that layout down.
 */
#include "caminos/caminos.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace caminos {
namespace {

// The world's grid.
Caminos mundo() {
    return Caminos::nuevo(160.0f, 0.125f);
}

glm::vec2 centro(const Caminos& c, std::uint32_t ix, std::uint32_t iz) {
    return {c.origen_x + c.celda * (static_cast<float>(ix) + 0.5f),
            c.origen_z + c.celda * (static_cast<float>(iz) + 0.5f)};
}

// Reads a cell by the row-major rule iz·lado + ix.
std::uint8_t celda(const Caminos& c, std::uint32_t ix, std::uint32_t iz) {
    return c.celdas[static_cast<std::size_t>(iz) * c.lado + ix];
}

TEST(Caminos, LaRejillaDelMundo) {
    const Caminos c = mundo();
    EXPECT_EQ(c.lado, 1280u);
    // 1280 × 1280 = 1638400 bytes.
    EXPECT_EQ(c.celdas.size(), 1638400u);
    EXPECT_EQ(c.origen_x, -80.0f);
    EXPECT_EQ(c.origen_z, -80.0f);
    EXPECT_EQ(c.celda, 0.125f);
    EXPECT_FALSE(c.zona().has_value());
    for (const float x : {-80.0f, -3.3f, 0.0f, 79.9f}) EXPECT_EQ(c.en(x, 0.5f * x), 0.0f);
}

TEST(Caminos, MedidasMalasDanLaRejillaVaciaOAcotada) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Caso {
        float tamano, celda;
        std::uint32_t lado;
    };
    // The last two cases show the cut to LADO_MAXIMO and the rounding up: ⌈1 / 0.3⌉ = 4.
    const Caso casos[] = {
        {-5.0f, 0.125f, 0}, {160.0f, 0.0f, 0}, {160.0f, -1.0f, 0}, {nan, 0.125f, 0},
        {160.0f, nan, 0},   {inf, 0.125f, 0},  {160.0f, inf, 0},   {1.0e9f, 0.125f, LADO_MAXIMO},
        {1.0f, 0.3f, 4}};
    for (const Caso& k : casos) {
        Caminos c = Caminos::nuevo(k.tamano, k.celda);
        EXPECT_EQ(c.lado, k.lado) << k.tamano << " " << k.celda;
        EXPECT_EQ(c.celdas.size(), static_cast<std::size_t>(k.lado) * k.lado);
        // Nothing to read or paint on an empty grid, and no trap on a degenerate one.
        if (k.lado == 0) {
            EXPECT_EQ(c.en(0.0f, 0.0f), 0.0f);
            EXPECT_FALSE(c.pintar(false, 0.0f, 0.0f, 1.0f).has_value());
            EXPECT_FALSE(c.zona().has_value());
        }
    }
}

TEST(Caminos, LecturaBilinealEntreCentros) {
    Caminos c = mundo();
    c.celdas[640 * 1280 + 640] = 255;
    // 51 / 255 reads exactly 0.2.
    c.celdas[640 * 1280 + 641] = 51;
    const glm::vec2 a = centro(c, 640, 640), b = centro(c, 641, 640);
    EXPECT_EQ(c.en(a.x, a.y), 1.0f);
    EXPECT_EQ(c.en(b.x, b.y), 0.2f);
    EXPECT_FLOAT_EQ(c.en(0.5f * (a.x + b.x), a.y), 0.6f);
    // Half a cell along z moves toward row 641, which is empty, so the weight is split 1 and 0.
    EXPECT_FLOAT_EQ(c.en(a.x, a.y + 0.5f * c.celda), 0.5f);

    // At the edge the missing neighbours count 0; beyond it everything reads 0.
    c.celdas[0] = 255;
    // The centre of cell 0 lies at −80 + 0.0625.
    EXPECT_EQ(c.en(-80.0f + 0.0625f, -80.0f + 0.0625f), 1.0f);
    // On the grid edge fx is −0.5, so half the weight falls on the missing column −1.
    EXPECT_FLOAT_EQ(c.en(-80.0f, -80.0f + 0.0625f), 0.5f);
    // Halfway on both axes leaves only a quarter of the weight on cell 0.
    EXPECT_FLOAT_EQ(c.en(-80.0f, -80.0f), 0.25f);
    // Here fx = −0.07 / 0.125 − 0.5 = −1.06, below −1, so en returns 0 before reading any cell.
    EXPECT_EQ(c.en(-80.07f, -80.0f), 0.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Non-finite and huge coordinates all fail the bounds test in en.
    for (const float v : {nan, inf, -inf, 1.0e30f, -1.0e30f}) {
        EXPECT_EQ(c.en(v, 0.0f), 0.0f) << v;
        EXPECT_EQ(c.en(-80.0f, v), 0.0f) << v;
    }
}

// The rim is a smoothstep from 0.6·r to r; t = 0.5 exactly (centre 0.8·r away) paints 128 and
// erases to 127. The brush is set off along x from the centre of cell (640, 640), at x = z =
// 0.0625, where the float differences are exact: the cell lies exactly 0.7, 0.8 … m away.
TEST(Caminos, BordeSuaveDelPincel) {
    const glm::vec2 o = centro(mundo(), 640, 640);
    // −80 + 0.125 · 640.5 = 0.0625.
    ASSERT_EQ(o, glm::vec2(0.0625f));
    struct Caso {
        float d;
        std::uint8_t pinta, borra;
    };
    // For d = 0.7: t = 0.25 and w = 1 − 0.0625 · 2.5 = 0.84375, which gives round(215.16) = 215
    // and 255 − 215 = 40. For d = 0.9 the rim mirrors this with 40 and 215.
    for (const Caso k : {Caso{0.0f, 255, 0}, Caso{0.6f, 255, 0}, Caso{0.7f, 215, 40},
                         Caso{0.8f, 128, 127}, Caso{0.9f, 40, 215}, Caso{1.0f, 0, 255}}) {
        Caminos c = mundo();
        ASSERT_TRUE(c.pintar(false, o.x - k.d, o.y, 1.0f));
        EXPECT_EQ(celda(c, 640, 640), k.pinta) << k.d;
        // Filling with 255 makes the erase result exactly 255 − v.
        std::fill(c.celdas.begin(), c.celdas.end(), 255);
        ASSERT_TRUE(c.pintar(true, o.x - k.d, o.y, 1.0f));
        EXPECT_EQ(celda(c, 640, 640), k.borra) << k.d;
    }
}

TEST(Caminos, PintarDosVecesEsPintarUnaYBorrarVaciaElNucleo) {
    Caminos c = mundo();
    const glm::vec2 p = centro(c, 300, 900);
    c.pintar(false, p.x, p.y, 1.0f);
    const Caminos una = c;
    c.pintar(false, p.x, p.y, 1.0f);
    EXPECT_EQ(c, una);
    EXPECT_EQ(celda(c, 300, 900), 255);
    // Cell 304 lies 4 cells (0.5 m) away.
    EXPECT_EQ(celda(c, 304, 900), 255); // 0.5 m away: inside 0.6·r

    c.pintar(true, p.x, p.y, 1.0f);
    EXPECT_EQ(celda(c, 300, 900), 0);
    EXPECT_EQ(celda(c, 304, 900), 0);
    // Cell 307 lies 0.875 m away, where the paint is about 59, and min(59, 196) keeps it.
    EXPECT_GT(celda(c, 307, 900), 0); // the rim of the paint is left at min(v, 255 − v)
    // Radius 2 is full strength out to 1.2 m, which covers every cell the radius-1 dab touched.
    c.pintar(true, p.x, p.y, 2.0f);
    EXPECT_FALSE(c.zona().has_value());
}

// The reported rectangle is the brush's square clipped to the grid: every cell that changed lies
// in it, and it is no larger than the square.
TEST(Caminos, ElRectanguloCubreLoQueCambio) {
    struct Caso {
        float x, z, r;
        bool borrar;
    };
    // The cases include squares crossing the high x edge and the low corner, an erase, and a
    // radius smaller than half a cell.
    const Caso casos[] = {{0.03f, -7.41f, 1.3f, false},
                          {79.9f, 12.0f, 2.0f, false},
                          {-80.2f, -80.4f, 0.9f, false},
                          {5.0f, 5.0f, 3.0f, true},
                          {-79.95f, 79.95f, 0.05f, false}};
    Caminos c = mundo();
    for (const Caso& k : casos) {
        const Caminos antes = c;
        const auto r = c.pintar(k.borrar, k.x, k.z, k.r);
        ASSERT_TRUE(r) << k.x;
        const auto [x0, z0, x1, z1] = *r;
        EXPECT_LE(x1, c.lado);
        EXPECT_LE(z1, c.lado);
        // Recomputes the expected first column from the world origin and cell size.
        const float cx0 = std::floor((k.x - k.r + 80.0f) / 0.125f);
        EXPECT_EQ(x0, static_cast<std::uint32_t>(std::max(cx0, 0.0f)));
        std::size_t cambiadas = 0;
        for (std::uint32_t iz = 0; iz < c.lado; ++iz)
            for (std::uint32_t ix = 0; ix < c.lado; ++ix) {
                if (celda(c, ix, iz) == celda(antes, ix, iz)) continue;
                ++cambiadas;
                EXPECT_TRUE(ix >= x0 && ix < x1 && iz >= z0 && iz < z1) << ix << " " << iz;
            }
        // Only the painting cases must change something; an erase over unpainted ground may change
        // nothing.
        if (!k.borrar) {
            EXPECT_GT(cambiadas, 0u);
        }
    }
}

TEST(Caminos, PincelesQueNoPintanNada) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Caso {
        float x, z, r;
    };
    // The last four cases have centres far enough off the grid that the clipped square is empty.
    // For (−80.5, 0, 0.5) the high edge is ⌈0⌉ = 0.
    const Caso casos[] = {{0, 0, 0},   {0, 0, -1},      {0, 0, nan},      {0, 0, inf},
                          {nan, 0, 1}, {0, inf, 1},     {-inf, 0, 1},     {100, 0, 1},
                          {0, -90, 5}, {1.0e30f, 0, 1}, {-1.0e30f, 0, 1}, {-80.5f, 0, 0.5f}};
    Caminos c = mundo();
    for (const Caso& k : casos) {
        EXPECT_FALSE(c.pintar(false, k.x, k.z, k.r).has_value()) << k.x << " " << k.z << " " << k.r;
        EXPECT_FALSE(c.pintar(true, k.x, k.z, k.r).has_value());
    }
    EXPECT_FALSE(c.zona().has_value());

    // A radius past every integer paints the whole grid in one bounded pass.
    const auto r = c.pintar(false, 0.0f, 0.0f, 1.0e30f);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (Rectangulo{0, 0, 1280, 1280}));
    // This point is far inside 0.6·r, so it and its neighbours are all 255.
    EXPECT_EQ(c.en(-79.0f, 79.0f), 1.0f);
}

TEST(Caminos, ZonaDeUnaCeldaYDeVarias) {
    Caminos c = mundo();
    // One painted cell at column 1200, row 5 yields exactly that cell's outer edges.
    c.celdas[5 * 1280 + 1200] = 1;
    auto z = c.zona();
    ASSERT_TRUE(z);
    EXPECT_EQ(z->first, glm::vec2(-80.0f + 1200 * 0.125f, -80.0f + 5 * 0.125f));
    EXPECT_EQ(z->second, glm::vec2(-80.0f + 1201 * 0.125f, -80.0f + 6 * 0.125f));

    // These extend xmin to column 3 and the high corner to the grid edge (80, 80), while zmin
    // stays at row 5.
    c.celdas[1279 * 1280 + 3] = 9;
    c.celdas[600 * 1280 + 1279] = 9;
    z = c.zona();
    ASSERT_TRUE(z);
    EXPECT_EQ(z->first, glm::vec2(-80.0f + 3 * 0.125f, -80.0f + 5 * 0.125f));
    EXPECT_EQ(z->second, glm::vec2(80.0f, 80.0f));
}

} // namespace
} // namespace caminos
