#include "motor/gruesa.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <limits>

namespace motor::malla {
namespace {

TEST(VarianteGruesa, MenosTriangulosCercaDeLaSuperficieYCerrada) {
    const Malla fina = Malla::esfera({0.5f, 0.4f, 0.3f});
    const Gruesa g = variante_gruesa(fina, 4.0f);
    ASSERT_GT(g.malla.indices.size(), 0u);
    EXPECT_EQ(g.celdas, 4.0f);
    EXPECT_LT(g.malla.indices.size(), fina.indices.size() / 2);
    // The sphere's seam is open where its first and last meridians round apart: the copy opens
    // no more than that.
    EXPECT_LE(aristas_sueltas(g.malla), aristas_sueltas(fina));
    const float celda = 1.0f / g.celdas;
    for (const Vertice& v : g.malla.vertices) {
        EXPECT_LE(glm::length(v.posicion), 0.5f + 1e-5f);
        EXPECT_GT(glm::length(v.posicion), 0.5f - celda * std::sqrt(3.0f));
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        EXPECT_GT(glm::dot(v.normal, glm::normalize(v.posicion)), 0.5f);
        EXPECT_LT(glm::length(v.color - glm::vec3(0.5f, 0.4f, 0.3f)), 1e-5f);
    }
    const Gruesa otra = variante_gruesa(fina, 4.0f);
    EXPECT_EQ(otra.malla, g.malla);

    // The ladder gives, grid by grid, the very copies made one at a time (none where a grid is
    // unusable).
    const float celdas[] = {12.0f, 4.0f, 2.0f, 0.0f};
    const std::vector<Gruesa> escalera = variantes_gruesas(fina, celdas);
    ASSERT_EQ(escalera.size(), std::size(celdas));
    for (std::size_t k = 0; k < escalera.size(); ++k) {
        const Gruesa una = variante_gruesa(fina, celdas[k]);
        EXPECT_EQ(escalera[k].malla, una.malla) << celdas[k];
        EXPECT_EQ(escalera[k].celdas, una.celdas) << celdas[k];
    }
    EXPECT_EQ(escalera[3].celdas, 0.0f);
}

TEST(VarianteGruesa, CajaIntactaYEntradasDegeneradas) {
    // A box has nothing to merge: its hard edges stay hard.
    const Malla caja = Malla::caja({0, 0, 0}, {1, 0.02f, 0.5f}, {1, 1, 1});
    const Gruesa g = variante_gruesa(caja, 8.0f);
    EXPECT_EQ(g.malla.indices.size(), caja.indices.size());
    for (const Vertice& v : g.malla.vertices)
        EXPECT_NEAR(std::max({std::abs(v.normal.x), std::abs(v.normal.y), std::abs(v.normal.z)}),
                    1.0f, 1e-6f);
    EXPECT_TRUE(variante_gruesa(Malla{}, 8.0f).malla.indices.empty());
    EXPECT_EQ(variante_gruesa(caja, 0.0f).malla, caja);
    EXPECT_EQ(variante_gruesa(caja, 0.0f).celdas, 0.0f);
    EXPECT_TRUE(agrupar(caja, std::numeric_limits<float>::quiet_NaN()).indices.empty());
    Malla rota = caja;
    rota.vertices[0].posicion.x = std::numeric_limits<float>::infinity();
    rota.indices.push_back(9999); // an index past the vertices is skipped
    rota.indices.push_back(0);
    rota.indices.push_back(1);
    EXPECT_EQ(variante_gruesa(rota, 8.0f).malla, rota);
    EXPECT_EQ(variante_gruesa(rota, 8.0f).celdas, 0.0f);
}

// A thin wedge folds on a coarse grid: one of its faces would turn over, so the copy takes a
// finer grid, or is the mesh itself, and never shows a face turned away.
TEST(VarianteGruesa, UnPlieguePasaAUnaRejillaMasFina) {
    // Two triangles of a strip; on one cell across, the far corners of the thin one meet and the
    // near one swings past them.
    Malla m;
    const glm::vec3 n(0, 0, 1), c(1, 1, 1);
    m.vertices = {{{0.0f, 0.0f, 0.0f}, n, c},
                  {{1.0f, 0.0f, 0.0f}, n, c},
                  {{0.9f, 0.05f, 0.0f}, n, c},
                  {{1.1f, 0.1f, 0.0f}, n, c},
                  {{0.0f, 1.0f, 0.0f}, n, c}};
    m.indices = {0, 1, 2, 1, 3, 2, 0, 2, 4};
    bool plegada = false;
    for (const float celdas : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 8.0f})
        plegada = plegada || (agrupar(m, celdas).indices.empty());
    ASSERT_TRUE(plegada);
    for (const float celdas : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 8.0f}) {
        const Gruesa g = variante_gruesa(m, celdas);
        for (std::size_t t = 0; t + 2 < g.malla.indices.size(); t += 3) {
            const glm::vec3 a = g.malla.vertices[g.malla.indices[t]].posicion;
            const glm::vec3 d = glm::cross(g.malla.vertices[g.malla.indices[t + 1]].posicion - a,
                                           g.malla.vertices[g.malla.indices[t + 2]].posicion - a);
            EXPECT_GE(d.z, 0.0f) << celdas;
        }
        EXPECT_LE(aristas_sueltas(g.malla), aristas_sueltas(m)) << celdas;
    }
}

TEST(AristasSueltas, Tabla) {
    const Malla caja = Malla::caja({0, 0, 0}, {1, 2, 3}, {1, 1, 1});
    Malla sin_una = caja;
    sin_una.indices.resize(sin_una.indices.size() - 3);
    Malla aleta; // a triangle and its reverse: closed, with no volume
    aleta.vertices = {{{0, 0, 0}, {}, {}}, {{1, 0, 0}, {}, {}}, {{0, 1, 0}, {}, {}}};
    aleta.indices = {0, 1, 2, 0, 2, 1};
    Malla doble = aleta; // the same triangle twice: both sides of each edge open twice
    doble.indices = {0, 1, 2, 0, 1, 2};
    Malla fuera = caja;
    fuera.indices.insert(fuera.indices.end(), {0, 1, 700});
    const struct {
        const Malla& malla;
        std::size_t sueltas;
    } casos[] = {{caja, 0}, {sin_una, 3}, {aleta, 0}, {doble, 6}, {fuera, 0}, {Malla{}, 0}};
    for (const auto& c : casos) EXPECT_EQ(aristas_sueltas(c.malla), c.sueltas);
}

} // namespace
} // namespace motor::malla
