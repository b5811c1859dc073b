#include "carpinteria/carpinteria_test.hpp"
#include "carpinteria/kit.hpp"

#include <gtest/gtest.h>
#include <limits>

namespace carpinteria::kit {
namespace {

using motor::malla::Malla;
using motor::malla::Vertice;
using muros::azar::Azar;
using prueba::kit_mundo;
namespace comprobar = motor::comprobar;

// The world's kit, pinned byte for byte: a change meant to leave the wood alone must keep it.
TEST(Madera, HuellaDeLaSemillaDelMundo) {
    const auto& kit = kit_mundo();
    ASSERT_EQ(kit.mallas.size(), 23u);
    prueba::Huella h;
    for (const Malla& m : kit.mallas) h.malla(m);
    EXPECT_EQ(h.h, 16228265758090350898ull);
    EXPECT_EQ(madera(2026).mallas, kit.mallas);
}

// One stream threads through the variants in order: the first ones can be rebuilt by hand, and
// the knocker and nail head take no draws.
TEST(Madera, UnFlujoRecorreLasVariantesEnOrden) {
    const motor::piezas::Kit k7 = madera(7);
    Azar a = Azar::nuevo(7);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(k7.mallas[i], tabla(a, TABLON_LARGO)) << i;
    for (int i = 4; i < 8; ++i) EXPECT_EQ(k7.mallas[i], tabla(a, TABLON_CORTO)) << i;
    EXPECT_EQ(k7.mallas[8], recortada(a, Recorte::Rombo));
    EXPECT_EQ(k7.mallas[9], recortada(a, Recorte::Gota));
    EXPECT_EQ(k7.mallas[10], recortada(a, Recorte::Corazon));

    const motor::piezas::Kit k8 = madera(8);
    for (std::size_t i = 0; i < 21; ++i) EXPECT_NE(k7.mallas[i], k8.mallas[i]) << i;
    EXPECT_EQ(k7.mallas[ALDABA], k8.mallas[ALDABA]);
    EXPECT_EQ(k7.mallas[CLAVO], k8.mallas[CLAVO]);
}

// Draws per plank: the noise seed, one per knot attempt and four more per knot, five for the bow,
// twist and noise offsets; a cut board takes one.
TEST(Madera, SacasPorTabla) {
    auto sacadas = [](Azar antes, const Azar& despues) {
        int n = 0;
        while (antes.estado != despues.estado && n < 100) {
            antes.sacar();
            ++n;
        }
        return n;
    };
    Azar a = Azar::nuevo(3);
    const Azar a0 = a;
    tabla(a, TABLON_LISTON);
    EXPECT_EQ(sacadas(a0, a), 6);

    // A stream whose two knot attempts both fail.
    Azar b = Azar::nuevo(0);
    for (std::uint64_t s = 0;; ++s) {
        b = Azar::nuevo(s);
        Azar c = b;
        c.sacar();
        if (c.unidad() >= 0.8f && c.unidad() >= 0.8f) break;
    }
    const Azar b0 = b;
    tabla(b, TABLON_VIGA);
    EXPECT_EQ(sacadas(b0, b), 1 + 2 + 5);

    // No size, no plank.
    for (const float x : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 1e30f}) {
        Tablon t = TABLON_CORTO;
        t.largo = x;
        Azar d = Azar::nuevo(1);
        EXPECT_TRUE(tabla(d, t).vacia()) << x;
        t = TABLON_CORTO;
        t.radio = x < 0.0f ? x : t.radio;
        t.ancho = x < 0.0f ? t.ancho : x;
        EXPECT_TRUE(tabla(d, t).vacia()) << x;
    }

    Azar c = Azar::nuevo(5);
    const Azar c0 = c;
    recortada(c, Recorte::Corazon);
    EXPECT_EQ(sacadas(c0, c), 1);
}

// Every variant: valid, unit normals, no flat triangles, in its box, wound counter-clockwise seen
// from outside.
TEST(Madera, CadaVarianteSanaEnSuCajaYHaciaFuera) {
    const auto& kit = kit_mundo();
    for (std::uint32_t k = 0; k < VARIANTES; ++k) {
        SCOPED_TRACE(k);
        const Malla& m = kit.mallas[k];
        ASSERT_GT(m.indices.size(), 30u);
        EXPECT_EQ(comprobar::indices_validos(m), "");
        EXPECT_EQ(comprobar::normales_unitarias(m, 1e-5f), "");
        EXPECT_EQ(comprobar::sin_degenerados(m, 1e-9f), "");
        EXPECT_EQ(prueba::de_cara_a_sus_normales(m), "");

        // The unit box. The surface noise (up to 1.7 mm), the twist (up to 0.006 rad) and, across
        // the thickness, the bow reach past it; the strap's knuckle is a roll wider than the strap.
        auto holgura_tabla = [](const Tablon& t) {
            return glm::vec2((0.0017f + 0.006f * t.grueso / 2.0f) / t.ancho,
                             (0.0017f + t.combado + 0.006f * t.ancho / 2.0f) / t.grueso);
        };
        glm::vec3 holgura(0.001f);
        if (k < RECORTADA || (k >= LISTON && k < FLEJE)) {
            const Tablon& t = k < CORTA    ? TABLON_LARGO
                              : k < LISTON ? TABLON_CORTO
                              : k < MARCO  ? TABLON_LISTON
                              : k < VIGA   ? TABLON_MARCO
                                           : TABLON_VIGA;
            const glm::vec2 h = holgura_tabla(t);
            holgura += k < RECORTADA ? glm::vec3(h.x, 0.0f, h.y) : glm::vec3(0.0f, h.x, h.y);
        }
        if (k == FLEJE) holgura += glm::vec3(0.011f, 0.126f, 0.0f);
        const comprobar::Caja c = comprobar::caja(m);
        EXPECT_TRUE(glm::all(glm::lessThanEqual(c.hi, glm::vec3(0.5f) + holgura)));
        EXPECT_TRUE(glm::all(glm::greaterThanEqual(c.lo, glm::vec3(-0.5f) - holgura)));
        EXPECT_GT(c.hi.x - c.lo.x, 0.9f);

        for (const Vertice& v : m.vertices) {
            ASSERT_LE(glm::max(v.color.x, glm::max(v.color.y, v.color.z)), 1.0f);
            ASSERT_GT(glm::min(v.color.x, glm::min(v.color.y, v.color.z)), 0.1f);
        }
        // Planks and the nail head are convex about their centre; planks and cut boards are
        // closed solids. The strap and knocker are overlapping closed parts whose normals are
        // the analytic outward ones checked above.
        if (k < RECORTADA || (k >= LISTON && k < FLEJE) || k == CLAVO) {
            EXPECT_EQ(comprobar::hacia_fuera(m), "");
        }
        if (k < FLEJE) {
            EXPECT_EQ(prueba::fuera_por_rayos(m), "");
            EXPECT_GT(comprobar::volumen(m), 0.5f);
        }
    }
}

// The small sections are turned: their length along X. The strap's knuckle is its −X end.
TEST(Madera, SeccionesGiradasYNudilloDelFleje) {
    const auto& kit = kit_mundo();
    for (std::uint32_t k = LISTON; k < FLEJE; ++k) {
        const comprobar::Caja c = comprobar::caja(kit.mallas[k]);
        EXPECT_NEAR(c.hi.x - c.lo.x, 1.0f, 0.01f) << k;
        EXPECT_NEAR(c.hi.y - c.lo.y, 1.0f, 0.06f) << k;
    }
    // The knuckle is the only part wider than the strap.
    int nudillo = 0;
    for (const Vertice& v : kit.mallas[FLEJE].vertices)
        if (std::abs(v.posicion.y) > 0.55f) {
            ++nudillo;
            EXPECT_LT(v.posicion.x, -0.45f);
        }
    EXPECT_GT(nudillo, 20);
}

// Long and short planks darken at their foot; battens, frames and beams do not. The end-grain
// caps (0.72) sit in every foot.
TEST(Madera, PieOscuroSoloEnTablas) {
    const auto& kit = kit_mundo();
    auto brillo = [](const Malla& m, bool girada, float desde, float hasta) {
        double suma = 0.0;
        int n = 0;
        for (const Vertice& v : m.vertices) {
            const float largo = girada ? -v.posicion.x : v.posicion.y;
            if (largo < desde || largo > hasta) continue;
            suma += v.color.x + v.color.y + v.color.z;
            ++n;
        }
        return suma / n;
    };
    for (std::uint32_t k : {0u, 3u, 4u, 7u, 11u, 14u, 17u}) {
        const bool girada = k >= LISTON;
        const double pie = brillo(kit.mallas[k], girada, -0.5f, -0.5f + 0.006f);
        const double medio = brillo(kit.mallas[k], girada, -0.1f, 0.1f);
        if (k < RECORTADA)
            EXPECT_LT(pie / medio, 0.75) << k;
        else
            EXPECT_GT(pie / medio, 0.8) << k;
    }
}

// The cut boards have real holes: a ray through the middle of the cut passes, one through the
// board elsewhere meets both faces.
TEST(Madera, RecortesConAgujero) {
    const auto& kit = kit_mundo();
    const double y = ALTURA_RECORTE / 0.8;
    for (std::uint32_t k = RECORTADA; k < LISTON; ++k) {
        SCOPED_TRACE(k);
        const Malla& m = kit.mallas[k];
        EXPECT_EQ(prueba::cruces(m, {0.0, y, -2.0}, {0.0, 0.0, 1.0}), 0);
        EXPECT_EQ(prueba::cruces(m, {0.0013, y + 0.011, -2.0}, {0.0, 0.0, 1.0}), 0);
        EXPECT_EQ(prueba::cruces(m, {0.0, -0.25, -2.0}, {0.0, 0.0, 1.0}), 2);
        EXPECT_EQ(prueba::cruces(m, {0.3, y, -2.0}, {0.0, 0.0, 1.0}), 2);
        // A ray along the board through the cut's height crosses the wood either side of it.
        EXPECT_EQ(prueba::cruces(m, {-2.0, y, 0.0}, {1.0, 0.0, 0.0}), 4);
    }
}

TEST(Madera, ContornosDeLosRecortes) {
    const std::vector<glm::vec2> corazon = contorno_recorte(0, 24);
    ASSERT_EQ(corazon.size(), 24u);
    EXPECT_NEAR(corazon[0].x, 0.0f, 1e-7f);
    EXPECT_NEAR(corazon[0].y, -0.02755f, 1e-6f);
    EXPECT_EQ(contorno_recorte(5, 7),
              std::vector<glm::vec2>(corazon.begin() + 5, corazon.begin() + 7));
    EXPECT_TRUE(contorno_recorte(20, 1000).size() == 4u);
    // Counter-clockwise.
    float area = 0.0f;
    for (std::size_t i = 0; i < corazon.size(); ++i) {
        const glm::vec2 p = corazon[i], q = corazon[(i + 1) % corazon.size()];
        area += p.x * q.y - q.x * p.y;
    }
    EXPECT_GT(area, 0.0f);
}

TEST(Madera, NormalizarYMover) {
    Malla m = Malla::caja({1.0f, 2.0f, 3.0f}, {2.0f, 4.0f, 0.5f}, glm::vec3(1.0f));
    const Malla n = normalizar(m, {2.0f, 4.0f, 0.5f});
    const comprobar::Caja c = comprobar::caja(n);
    EXPECT_EQ(c.lo, glm::vec3(-0.5f));
    EXPECT_EQ(c.hi, glm::vec3(0.5f));
    EXPECT_EQ(comprobar::normales_unitarias(n), "");

    const Malla mv = mover(n, {1.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 0.0f});
    EXPECT_EQ(comprobar::caja(mv).hi, glm::vec3(2.0f, 0.5f, 0.0f));
    // A flattened axis has no normal direction left for the faces across it.
    for (const Vertice& v : mv.vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-6f);
    EXPECT_TRUE(normalizar(Malla{}, glm::vec3(1.0f)).vacia());
}

} // namespace
} // namespace carpinteria::kit
