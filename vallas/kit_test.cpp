#include "vallas/kit.hpp"
#include "vallas/vallas_test.hpp"

#include <gtest/gtest.h>
#include <map>

namespace vallas::kit {
namespace {

using motor::comprobar::caja;
using motor::malla::Malla;
using prueba::kit_mundo;

// A plain straight template: no bend, no tint.
Madero recto(std::uint32_t lados, std::uint8_t cabeza, bool grieta) {
    Madero m;
    m.doblez = [](float) { return glm::vec2(0.0f); };
    m.tinte = [](float, glm::vec2) { return glm::vec3(1.0f); };
    m.lados = lados;
    m.largo = 1.4f;
    m.ancho = 0.14f;
    m.fondo = 0.14f;
    m.exponente = 4.0f;
    m.rugosidad = 0.05f;
    m.surcos = 0.08f;
    m.bisel = 0.016f;
    m.nudos = 2;
    m.abanico_nudos = prueba::PI;
    m.cabeza = cabeza;
    m.grieta = grieta;
    return m;
}

// The number of rings of a mesh with level rings (chamfered or domed heads): heights shared by
// 8 vertices or more (a cap's centre, a mean, may differ from its ring in the last bit).
std::size_t alturas(const Malla& m) {
    std::map<float, int> y;
    for (const auto& v : m.vertices) ++y[v.posicion.y];
    return static_cast<std::size_t>(
        std::count_if(y.begin(), y.end(), [](const auto& p) { return p.second >= 8; }));
}

TEST(Kit, DieciochoVariantesEnSuOrden) {
    const auto& k = kit_mundo().mallas;
    ASSERT_EQ(k.size(), VARIANTES);
    for (std::uint32_t i = 0; i < VARIANTES; ++i) {
        const auto c = caja(k[i]);
        // Posts and boards stand along y with the foot at −0.5; rails lie along x.
        const int largo = (i >= TRAVESANO && i < TABLA) ? 0 : 1;
        EXPECT_NEAR(c.lo[largo], -0.5f, 0.02f) << i;
        EXPECT_NEAR(c.hi[largo], 0.5f, 0.02f) << i;
        // Across, the sections span about one unit; the most sagging rail hangs 0.42 lower.
        for (int a = 0; a < 3; ++a) {
            EXPECT_GT(c.lo[a], -1.0f) << i << " " << a;
            EXPECT_LT(c.hi[a], 0.9f) << i << " " << a;
        }
        EXPECT_EQ(motor::comprobar::normales_unitarias(k[i]), "") << i;
        EXPECT_EQ(prueba::hacia_fuera_de_viga(k[i], largo), "") << i;
        EXPECT_GT(motor::comprobar::volumen(k[i]), 0.0f) << i;
        for (const auto& v : k[i].vertices)
            for (int a = 0; a < 3; ++a) {
                ASSERT_GE(v.color[a], 0.0f);
                ASSERT_LE(v.color[a], 1.0f);
            }
    }
    // Posts span y from −0.5 at the foot to at most 0.5 at the head. They are star-shaped about
    // their centre, so the shared check holds for them as it stands; sagging rails and knotted
    // boards are judged only against their centre line, above.
    for (std::uint32_t i = 0; i < TRAVESANO; ++i) {
        EXPECT_EQ(motor::comprobar::hacia_fuera(k[i]), "") << i;
        const auto c = caja(k[i]);
        EXPECT_EQ(c.lo.y, -0.5f) << i;
        EXPECT_LE(c.hi.y, 0.5f) << i;
    }
    // Chamfered and domed heads are level at the top; the slanted ones fall across the width.
    for (std::uint32_t i : {0u, 2u, 4u, 6u, 7u}) EXPECT_EQ(caja(k[i]).hi.y, 0.5f) << i;
    for (std::uint32_t i : {1u, 3u, 5u}) {
        float arriba_izq = -1.0f, arriba_der = -1.0f;
        for (const auto& v : k[i].vertices)
            (v.posicion.x < 0.0f ? arriba_izq : arriba_der) =
                std::max(v.posicion.x < 0.0f ? arriba_izq : arriba_der, v.posicion.y);
        EXPECT_GT(arriba_izq, arriba_der + 0.02f) << i;
    }
}

TEST(Kit, LaMismaSemillaLosMismosBytes) {
    prueba::Huella h;
    for (const Malla& m : kit_mundo().mallas) h.malla(m);
    prueba::Huella otra;
    for (const Malla& m : madera(2026).mallas) otra.malla(m);
    EXPECT_EQ(h.h, otra.h);
    EXPECT_EQ(h.h, 0xc6b3cef47d2e187aull); // moves only on purpose: every fence shows it
    EXPECT_NE(madera(2027).mallas, kit_mundo().mallas);
}

// Rings of `lados` vertices; a crack swaps the angles near it for three of its own.
TEST(Kit, VerticesPorAnillo) {
    for (const std::uint8_t cabeza : {CHAFLAN, CUPULA}) {
        muros::azar::Azar a = muros::azar::Azar::nuevo(5);
        const Malla m = hacer(a, recto(24, cabeza, false));
        const std::size_t anillos = alturas(m);
        // Every ring, plus a copy of the end rings and a centre for each cap.
        EXPECT_EQ(m.vertices.size(), (anillos + 2) * 24 + 2) << int(cabeza);
        EXPECT_EQ(m.indices.size(), ((anillos - 1) * 24 * 2 + 2 * 24) * 3);
        EXPECT_EQ(motor::comprobar::sin_degenerados(m), "");

        muros::azar::Azar b = muros::azar::Azar::nuevo(5);
        const Malla g = hacer(b, recto(24, cabeza, true));
        const std::size_t n = (g.vertices.size() - 2) / (anillos + 2);
        EXPECT_EQ((anillos + 2) * n + 2, g.vertices.size());
        EXPECT_GE(n, 24u + 3u - 2u); // δ = 0.004/0.07 rad removes at most 2 of the 15° steps
        EXPECT_LE(n, 24u + 3u);
        EXPECT_EQ(prueba::hacia_fuera_de_viga(g, 1), "");
    }
}

TEST(Kit, PlantillasQueNoSonUnMadero) {
    muros::azar::Azar a = muros::azar::Azar::nuevo(1);
    const float nan = std::nanf("");
    for (const auto& cambio : std::vector<std::function<void(Madero&)>>{
             [](Madero& m) { m.lados = 2; }, [](Madero& m) { m.ancho = 0.0f; },
             [&](Madero& m) { m.fondo = nan; }, [](Madero& m) { m.largo = -1.0f; },
             [](Madero& m) { m.largo = 1.0e30f; }, [](Madero& m) { m.exponente = 0.0f; },
             [](Madero& m) { m.lados = 4000000000u; }, [](Madero& m) { m.doblez = nullptr; }}) {
        Madero m = recto(24, CHAFLAN, true);
        cambio(m);
        EXPECT_TRUE(hacer(a, m).vacia());
    }
}

} // namespace
} // namespace vallas::kit
