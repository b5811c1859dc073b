#include "motor/comprobar_test.hpp"
#include "muros/kit.hpp"

#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace muros::kit {
namespace {

using motor::malla::Malla;
using motor::malla::Vertice;

const motor::piezas::Kit& kit_mundo() {
    static const motor::piezas::Kit kit = piedras(16, 2026);
    return kit;
}

namespace comprobar = motor::comprobar;

TEST(Kit, DisposicionDeLasFamilias) {
    EXPECT_EQ(kit_mundo().mallas.size(), 131u);
    EXPECT_EQ(variantes(16), 131u);
    EXPECT_EQ(cuna_primera(16), 16u);
    EXPECT_EQ(losa_primera(16), 20u);
    EXPECT_EQ(bloque(16, false), 23u);
    EXPECT_EQ(bloque(16, true), 77u);
    EXPECT_EQ(bloque(16, false) + DOVELA, 53u);
    EXPECT_EQ(bloque(16, false) + DOVELA + 23, 76u);
    EXPECT_EQ(bloque(16, false) + TAMANO_BLOQUE, bloque(16, true));
    EXPECT_EQ(bloque(16, true) + TAMANO_BLOQUE, variantes(16));
    EXPECT_EQ(piedras(0, 2026).mallas.size(), 115u);
}

// One stream threads through the variants in order: the first ones can be rebuilt by hand.
TEST(Kit, UnFlujoRecorreLasVariantesEnOrden) {
    const motor::piezas::Kit sin_menudas = piedras(0, 7);
    azar::Azar a = azar::Azar::nuevo(7);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sin_menudas.mallas[i], cuna(a)) << i;
    for (int i = 4; i < 7; ++i)
        EXPECT_EQ(sin_menudas.mallas[i], tallada(a, {0.45f, 0.2f, 0.5f}, TALLA_LOSA, false, 1, 0))
            << i;

    azar::Azar b = azar::Azar::nuevo(2026);
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(kit_mundo().mallas[i],
                  tallada(b, {0.24f, 0.14f, 0.5f}, TALLA_MENUDA, false, 1, 0))
            << i;
    EXPECT_EQ(kit_mundo().mallas[16], cuna(b));

    // Built twice, the same bytes.
    EXPECT_EQ(piedras(16, 2026).mallas, kit_mundo().mallas);
    EXPECT_NE(piedras(16, 2027).mallas[0], kit_mundo().mallas[0]);
}

TEST(Kit, CadaVarianteEnLaCajaUnidadCerradaYHaciaFuera) {
    const auto& kit = kit_mundo();
    for (std::size_t k = 0; k < kit.mallas.size(); ++k) {
        SCOPED_TRACE(k);
        const Malla& m = kit.mallas[k];
        ASSERT_GT(m.vertices.size(), 100u);
        ASSERT_EQ(comprobar::indices_validos(m), "");
        EXPECT_EQ(comprobar::normales_unitarias(m, 1e-5f), "");
        for (const Vertice& v : m.vertices) {
            ASSERT_LE(glm::max(v.color.x, glm::max(v.color.y, v.color.z)), 1.0f);
            ASSERT_GT(glm::min(v.color.x, glm::min(v.color.y, v.color.z)), 0.3f);
            // Every stone, wedges too, is convex about its box centre: normals point away from it.
            ASSERT_GT(glm::dot(v.normal, v.posicion), 0.0f);
        }
        const comprobar::Caja caja = comprobar::caja(m);
        EXPECT_EQ(caja.lo, glm::vec3(-0.5f));
        EXPECT_EQ(caja.hi, glm::vec3(0.5f));
        // Turned inwards the volume would be negative; a stone fills most of its box.
        EXPECT_GT(comprobar::volumen(m),
                  k >= cuna_primera(16) && k < losa_primera(16) ? 0.4f : 0.6f);
    }
}

// Each edge of the grid cube is shared by exactly two triangles, running opposite ways once the
// winding is fixed; the cube is closed whatever the stops.
TEST(Kit, CuboRejillaCompartido) {
    const std::vector<float> dos{-0.5f, 0.5f}, tres{-0.5f, 0.1f, 0.5f};
    struct Caso {
        std::array<std::vector<float>, 3> paradas;
        std::size_t vertices, triangulos;
    };
    const Caso casos[] = {
        {{dos, dos, dos}, 8, 12},
        {{tres, tres, tres}, 26, 48},
        {{tres, dos, tres}, 18, 32},
    };
    for (const Caso& c : casos) {
        const Malla m = cubo_rejilla(c.paradas);
        EXPECT_EQ(m.vertices.size(), c.vertices);
        EXPECT_EQ(m.indices.size(), 3 * c.triangulos);
        EXPECT_EQ(comprobar::cerrada_sin_orientar(m), "");
        for (const Vertice& v : m.vertices)
            EXPECT_EQ(std::abs(v.posicion.x) == 0.5f || std::abs(v.posicion.y) == 0.5f ||
                          std::abs(v.posicion.z) == 0.5f,
                      true);
    }
    EXPECT_TRUE(cubo_rejilla({dos, {0.0f}, dos}).vacia());
}

TEST(Kit, DovelaParaElAhusadoMasCercanoConUnaSacada) {
    struct Caso {
        float ahusado;
        std::uint32_t k;
    };
    const Caso casos[] = {{0.0f, 0},  {-3.0f, 0},  {0.04f, 0}, {0.06f, 0}, {0.079f, 1},
                          {0.13f, 4}, {0.27f, 11}, {1.0f, 11}, {NAN, 0},   {0.195f, 7}};
    for (const Caso& c : casos) {
        for (std::uint64_t semilla = 0; semilla < 4; ++semilla) {
            azar::Azar a = azar::Azar::nuevo(semilla), copia = a;
            const std::uint32_t o = dovela_para(a, c.ahusado);
            const std::uint32_t bit = copia.sacar() & 1u;
            EXPECT_EQ(o, DOVELA + 2 * c.k + bit) << c.ahusado;
            EXPECT_EQ(a.estado, copia.estado) << c.ahusado;
        }
    }
}

// Half the width of the stone (normalised x) among its lowest and its highest vertices.
std::pair<float, float> anchos(const Malla& m) {
    float abajo = 0.0f, arriba = 0.0f;
    for (const Vertice& v : m.vertices) {
        if (v.posicion.y < -0.45f) abajo = std::max(abajo, std::abs(v.posicion.x));
        if (v.posicion.y > 0.45f) arriba = std::max(arriba, std::abs(v.posicion.x));
    }
    return {abajo, arriba};
}

TEST(Kit, DovelaMasEstrechaAbajoCuantoMasAhusada) {
    const glm::vec3 bruto(0.32f, 0.4f, 0.6f);
    azar::Azar a = azar::Azar::nuevo(3);
    const auto [abajo_poco, arriba_poco] = anchos(tallada(a, bruto, TALLA_SILLAR, false, 1, 0.05f));
    const auto [abajo_mucho, arriba_mucho] =
        anchos(tallada(a, bruto, TALLA_SILLAR, false, 1, 0.27f));
    EXPECT_LT(abajo_poco, arriba_poco);
    EXPECT_LT(abajo_mucho, arriba_mucho);
    // In block metres: the bottom half-width is 0.16 − 2·taper·0.2 against about 0.16 at the top.
    EXPECT_LT(abajo_mucho / arriba_mucho, abajo_poco / arriba_poco - 0.3f);
}

// The flat end is one plane: every vertex facing +x on it lies at x = 0.5. A dressed end is tilted
// and bevelled, so its vertices facing that way spread.
TEST(Kit, TestaPlanaEnSuExtremo) {
    for (std::uint64_t semilla = 0; semilla < 6; ++semilla) {
        azar::Azar a = azar::Azar::nuevo(semilla);
        const Malla m = tallada(a, {0.34f, 0.26f, 0.16f}, TALLA_SILLAR, true, 1.0f, 0.0f);
        int en_testa = 0;
        float menor_x = 1.0f, menor_xneg = -0.5f;
        for (const Vertice& v : m.vertices) {
            if (v.normal.x > 0.9999f) {
                ++en_testa;
                menor_x = std::min(menor_x, v.posicion.x);
            }
            if (v.normal.x < -0.999f) menor_xneg = std::max(menor_xneg, v.posicion.x);
        }
        EXPECT_GE(en_testa, 3);
        EXPECT_NEAR(menor_x, 0.5f, 5e-5f);
        EXPECT_GT(menor_xneg, -0.5f + 1e-4f) << "the far end is dressed";
    }
}

// The patches add noise lookups but no draws: the stream moves the same with or without them.
TEST(Kit, PintasNoSacanDelFlujo) {
    Talla sin = TALLA_TOSCA;
    sin.pintas = 0.0f;
    for (std::uint64_t semilla = 0; semilla < 5; ++semilla) {
        azar::Azar a = azar::Azar::nuevo(semilla), b = a;
        const Malla con_pintas = tallada(a, {0.3f, 0.2f, 0.2f}, TALLA_TOSCA, false, 1, 0);
        const Malla sin_pintas = tallada(b, {0.3f, 0.2f, 0.2f}, sin, false, 1, 0);
        EXPECT_EQ(a.estado, b.estado);
        EXPECT_NE(con_pintas, sin_pintas);
    }
}

TEST(Kit, CunaBajaHaciaMasX) {
    azar::Azar a = azar::Azar::nuevo(11);
    const Malla m = cuna(a);
    float alto_izquierda = -1.0f, alto_derecha = -1.0f;
    for (const Vertice& v : m.vertices) {
        if (v.posicion.x < -0.4f) alto_izquierda = std::max(alto_izquierda, v.posicion.y);
        if (v.posicion.x > 0.4f) alto_derecha = std::max(alto_derecha, v.posicion.y);
    }
    EXPECT_GT(alto_izquierda, 0.3f);
    EXPECT_LT(alto_derecha, -0.2f);
}

TEST(Kit, Normalizar) {
    // A flat axis is divided by 0.0001 about its centre and so stays at 0.
    Malla plana;
    plana.vertices = {{{1, 0.3f, 2}, {0, 1, 0}, {1, 1, 1}},
                      {{3, 0.3f, 2.5f}, {0, 1, 0}, {1, 1, 1}},
                      {{2, 0.3f, 6}, {0, 1, 0}, {1, 1, 1}}};
    const Malla n = normalizar_caja(plana);
    EXPECT_EQ(n.vertices[0].posicion, glm::vec3(-0.5f, 0.0f, -0.5f));
    EXPECT_EQ(n.vertices[1].posicion, glm::vec3(0.5f, 0.0f, -0.375f));
    EXPECT_EQ(n.vertices[2].posicion, glm::vec3(0.0f, 0.0f, 0.5f));
    EXPECT_EQ(n.vertices[2].normal, glm::vec3(0, 1, 0));
    EXPECT_TRUE(normalizar_caja(Malla{}).vacia());

    // Normals follow the squash: a slope of 45° on a box twice as long as high turns steeper.
    std::vector<Vertice> v = {{{0, 0, 0}, glm::normalize(glm::vec3(1, 1, 0)), {}},
                              {{2, 1, 1}, {0, 0, 1}, {}},
                              {{1, 0, 0}, {0, 0, 0}, {}}};
    normalizar_con_normales(v);
    EXPECT_EQ(v[1].posicion, glm::vec3(0.5f));
    const glm::vec3 esperada = glm::normalize(glm::vec3(2, 1, 0));
    EXPECT_NEAR(glm::distance(v[0].normal, esperada), 0.0f, 1e-6f);
    EXPECT_EQ(v[1].normal, glm::vec3(0, 0, 1));
    EXPECT_EQ(v[2].normal, glm::vec3(0, 1, 0));
}

} // namespace
} // namespace muros::kit
