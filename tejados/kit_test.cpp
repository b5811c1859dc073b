#include "motor/comprobar_test.hpp"
#include "tejados/kit.hpp"

#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace tejados::kit {
namespace {

using motor::malla::Malla;
using motor::malla::Vertice;

const motor::piezas::Kit& kit_mundo() {
    static const motor::piezas::Kit kit = pizarras(8, 2026);
    return kit;
}

namespace comprobar = motor::comprobar;
using comprobar::volumen;

TEST(Cubo, EnrejadoSoldadoCerradoYHaciaFuera) {
    const Malla m = cubo(CORTES_X, CORTES_Y, CORTES_Z);
    EXPECT_EQ(m.vertices.size(), 112u);
    EXPECT_EQ(m.indices.size(), 660u);
    EXPECT_EQ(comprobar::cerrada(m), "");
    EXPECT_EQ(comprobar::hacia_fuera(m), "");
    EXPECT_NEAR(volumen(m), 1.0f, 1e-5f);
    // The y faces are single layers: nothing lies between them.
    for (const Vertice& v : m.vertices) EXPECT_EQ(std::abs(v.posicion.y), 0.5f);
    // Vertices come in order of first request: the low x face asks first, from its (y, z) corner.
    const glm::vec3 primeros[4] = {
        {-0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.43f}, {-0.5f, -0.5f, -0.43f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m.vertices[i].posicion, primeros[i]);
        EXPECT_EQ(m.vertices[i].normal, glm::vec3(-1, 0, 0));
    }
    EXPECT_EQ(CORTES_Z[3], 0.069999993f);

    // Lists that cannot make a face give only the faces they can, and never read past a list.
    const float dos[] = {-1.0f, 1.0f}, uno[] = {0.0f};
    EXPECT_TRUE(cubo(dos, dos, {}).vacia());
    const Malla llana = cubo(dos, uno, dos); // the two y faces, welded into one layer
    EXPECT_EQ(llana.vertices.size(), 4u);
    EXPECT_EQ(llana.indices.size(), 12u);
}

TEST(Pizarra, SieteSacadasYUnaVarianteSana) {
    muros::azar::Azar a = muros::azar::Azar::nuevo(99), b = a;
    const Malla m = pizarra(a);
    for (int i = 0; i < 7; ++i) b.sacar();
    EXPECT_EQ(a.estado, b.estado);

    ASSERT_EQ(m.vertices.size(), 112u);
    ASSERT_EQ(m.indices.size(), 660u);
    EXPECT_EQ(comprobar::cerrada(m), "");
    EXPECT_EQ(comprobar::normales_unitarias(m, 1e-5f), "");
    EXPECT_GT(volumen(m), 0.5f);
    for (const Vertice& v : m.vertices) {
        EXPECT_EQ(v.color.x, v.color.y);
        EXPECT_EQ(v.color.y, v.color.z);
        EXPECT_GE(v.color.x, 0.88f);
        EXPECT_LE(v.color.x, 1.0f);
    }
    const comprobar::Caja caja = comprobar::caja(m);
    EXPECT_EQ(caja.lo, glm::vec3(-0.5f));
    EXPECT_EQ(caja.hi, glm::vec3(0.5f));
}

// Rounding the corners and chipping the rim bends the box but never folds it: every triangle of a
// slate faces the way the same triangle of the plain box does. (Where a rounded corner gathers
// three rim points the triangle between them may stand on edge, a sliver at about 90 degrees: not
// a fold.)
TEST(Pizarra, ElCantoNoSeDobla) {
    const Malla caja = cubo(CORTES_X, CORTES_Y, CORTES_Z);
    const auto normal = [](const Malla& m, std::size_t t) {
        const glm::vec3 a = m.vertices[m.indices[t]].posicion;
        return glm::cross(m.vertices[m.indices[t + 1]].posicion - a,
                          m.vertices[m.indices[t + 2]].posicion - a);
    };
    muros::azar::Azar azar = muros::azar::Azar::nuevo(2026);
    for (int variante = 0; variante < 48; ++variante) {
        const Malla m = pizarra(azar);
        ASSERT_EQ(m.indices, caja.indices);
        int dobladas = 0;
        for (std::size_t t = 0; t < m.indices.size(); t += 3)
            if (!(glm::dot(glm::normalize(normal(m, t)), glm::normalize(normal(caja, t))) > -0.1f))
                ++dobladas;
        EXPECT_EQ(dobladas, 0) << "variant " << variante;
    }
}

TEST(Pizarras, DisposicionDelKit) {
    const auto& kit = kit_mundo();
    ASSERT_EQ(kit.mallas.size(), 36u);
    EXPECT_EQ(variantes(8), 36u);
    EXPECT_EQ(ahusada(8, 4, 1) + 1, 35u);

    // The base variants, shadowed and plain, follow one stream in order.
    muros::azar::Azar a = muros::azar::Azar::nuevo(2026);
    for (std::uint32_t i = 0; i < 8; ++i) {
        const Malla base = pizarra(a);
        EXPECT_EQ(kit.mallas[llana(8, i)], base) << i;
        EXPECT_EQ(kit.mallas[sombreada(i)], con_sombra(base)) << i;
        EXPECT_EQ(kit.mallas[i].vertices.size(), 112u);
        EXPECT_EQ(kit.mallas[i].indices.size(), 660u);
    }

    // Built twice, the same bytes; another seed changes every base variant.
    EXPECT_EQ(pizarras(8, 2026).mallas, kit.mallas);
    const motor::piezas::Kit otro = pizarras(8, 2027);
    for (std::uint32_t i = 0; i < 8; ++i)
        EXPECT_NE(otro.mallas[llana(8, i)], kit.mallas[llana(8, i)]);

    // One base variant: both tapered copies of a taper come from it. No variant count divides by
    // zero: 0 is taken as 1.
    for (const std::uint32_t n : {0u, 1u}) {
        const motor::piezas::Kit uno = pizarras(n, 5);
        ASSERT_EQ(uno.mallas.size(), 22u);
        for (std::uint32_t k = 0; k < 5; ++k)
            EXPECT_EQ(uno.mallas[ahusada(1, k, 0)], uno.mallas[ahusada(1, k, 1)]);
    }
    EXPECT_EQ(pizarras(0, 5).mallas, pizarras(1, 5).mallas);
}

TEST(Pizarras, SombraSoloEnLosColores) {
    const auto& kit = kit_mundo();
    for (std::uint32_t i = 0; i < 18; ++i) {
        // Pairs: (shadowed base, plain base), then each tapered (shadowed, plain).
        const Malla& oscura = kit.mallas[i < 8 ? i : 16 + 2 * (i - 8)];
        const Malla& clara = kit.mallas[i < 8 ? 8 + i : 17 + 2 * (i - 8)];
        SCOPED_TRACE(i);
        ASSERT_EQ(oscura.indices, clara.indices);
        ASSERT_EQ(oscura.vertices.size(), clara.vertices.size());
        for (std::size_t k = 0; k < clara.vertices.size(); ++k) {
            const Vertice& o = oscura.vertices[k];
            const Vertice& c = clara.vertices[k];
            ASSERT_EQ(o.posicion, c.posicion);
            ASSERT_EQ(o.normal, c.normal);
            const float f = o.color.x / c.color.x;
            if (c.posicion.z >= 0.15f)
                EXPECT_EQ(o.color, c.color);
            else if (c.posicion.z <= -0.12f)
                EXPECT_NEAR(f, 0.30f, 1e-5f);
            else
                EXPECT_TRUE(f > 0.3f && f < 1.0f) << f;
        }
    }

    // The ramp itself on a strip of vertices: continuous, 0.62 at the middle knee.
    Malla tira;
    for (int k = 0; k <= 1000; ++k)
        tira.vertices.push_back(
            {{0, 0, 0.5f - 0.001f * static_cast<float>(k)}, {0, 1, 0}, {1, 1, 1}});
    const Malla t = con_sombra(tira);
    for (int k = 1; k <= 1000; ++k) {
        const float paso = t.vertices[k - 1].color.x - t.vertices[k].color.x;
        EXPECT_GE(paso, 0.0f);
        EXPECT_LT(paso, 0.01f);
    }
    Malla rodilla;
    rodilla.vertices.push_back({{0, 0, CORTES_Z[3]}, {0, 1, 0}, {1, 1, 1}});
    EXPECT_NEAR(con_sombra(rodilla).vertices[0].color.x, 0.62f, 1e-5f);
}

TEST(Pizarras, CopiasAhusadas) {
    const auto& kit = kit_mundo();
    for (std::uint32_t k = 0; k < 5; ++k)
        for (std::uint32_t j = 0; j < 2; ++j) {
            SCOPED_TRACE(testing::Message() << k << " " << j);
            const float f = AHUSADOS[k];
            const Malla& m = kit.mallas[ahusada(8, k, j) + 1];
            const Malla& base = kit.mallas[llana(8, j)];
            ASSERT_EQ(m.vertices.size(), base.vertices.size());
            EXPECT_GT(volumen(m), 0.0f);
            EXPECT_EQ(comprobar::normales_unitarias(m, 1e-5f), "");
            float ancho_bajo = 0.0f;
            for (std::size_t i = 0; i < m.vertices.size(); ++i) {
                const glm::vec3 p = m.vertices[i].posicion;
                EXPECT_EQ(p.z, base.vertices[i].posicion.z);
                EXPECT_LE(std::abs(p.x), 0.5f * (f + (1.0f - f) * (p.z + 0.5f)) + 1e-6f);
                if (p.z == -0.5f) ancho_bajo = std::max(ancho_bajo, std::abs(p.x));
            }
            // At the narrow end the slate is f of its full width.
            float ancho_base = 0.0f;
            for (const Vertice& v : base.vertices)
                if (v.posicion.z == -0.5f)
                    ancho_base = std::max(ancho_base, std::abs(v.posicion.x));
            ASSERT_GT(ancho_base, 0.1f);
            EXPECT_FLOAT_EQ(ancho_bajo, f * ancho_base);
        }
}

} // namespace
} // namespace tejados::kit
