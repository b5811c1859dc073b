/*
 * Tests the mesh builders and editors: the primitives' counts, positions and outward winding,
 * index re-basing in juntar, the zero and area-weighted cases of calcular_normales, and how
 * Instancia::de carries a Pieza's position and rotation. espera_giro checks winding by comparing
 * each triangle's cross product with a direction supplied per triangle.
 */
#include "motor/malla.hpp"
#include "motor/piezas.hpp"

#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace motor::malla {
namespace {

// (b − a) × (c − a) for the triangle starting at index t, pointing to the side from which a, b, c
// wind counter-clockwise.
glm::vec3 normal_de(const Malla& m, std::size_t t) {
    const glm::vec3 a = m.vertices[m.indices[t]].posicion;
    return glm::cross(m.vertices[m.indices[t + 1]].posicion - a,
                      m.vertices[m.indices[t + 2]].posicion - a);
}

// Every non-degenerate triangle winds counter-clockwise seen from where `hacia` points.
template <typename F>
void espera_giro(const Malla& m, F hacia) {
    // Checks the triangle-list rules first: a whole number of triangles, and every index below the
    // vertex count.
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        for (int k = 0; k < 3; ++k) ASSERT_LT(m.indices[t + k], m.vertices.size());
        const glm::vec3 n = normal_de(m, t);
        if (glm::length(n) < 1e-6f) continue; // the sphere's pole triangles
        EXPECT_GT(glm::dot(n, hacia(t)), 0.0f) << "triangle " << t / 3;
    }
}

TEST(Malla, PrimitivasCuentanYGiranHaciaFuera) {
    const glm::vec3 color(0.2f, 0.3f, 0.4f);
    const Malla caja = Malla::caja({1, 2, 3}, {2, 4, 6}, color);
    EXPECT_EQ(caja.vertices.size(), 24u);
    EXPECT_EQ(caja.indices.size(), 36u);
    // Every vertex of a face carries that face's normal, so the first vertex's normal is the
    // outward direction for the triangle.
    espera_giro(caja, [&](std::size_t t) { return caja.vertices[caja.indices[t]].normal; });
    EXPECT_EQ(caja.vertices[0].posicion, glm::vec3(2, 0, 6)); // face +x: c + h (n − u − v)
    for (const Vertice& v : caja.vertices) {
        EXPECT_EQ(v.color, color);
        // Half the size is (1,2,3), so every corner lies exactly that far from the centre on each
        // axis.
        const glm::vec3 d = glm::abs(v.posicion - glm::vec3(1, 2, 3));
        EXPECT_EQ(d, glm::vec3(1, 2, 3));
    }

    const Malla suelo = Malla::suelo(4, color);
    EXPECT_EQ(suelo.vertices.size(), 4u);
    EXPECT_EQ(suelo.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    espera_giro(suelo, [](std::size_t) { return glm::vec3(0, 1, 0); });
    EXPECT_EQ(suelo.vertices[1].posicion, glm::vec3(2, 0, 2));

    const Malla esfera = Malla::esfera(color);
    // 13 rings of 25 give 325 vertices; 12 × 24 quads of 6 indices give 1728.
    EXPECT_EQ(esfera.vertices.size(), 325u);
    EXPECT_EQ(esfera.indices.size(), 1728u);
    espera_giro(esfera, [&](std::size_t t) { // outwards: towards the triangle's centroid
        glm::vec3 c(0.0f);
        for (int k = 0; k < 3; ++k) c += esfera.vertices[esfera.indices[t + k]].posicion;
        return c;
    });
    for (const Vertice& v : esfera.vertices) {
        EXPECT_NEAR(glm::length(v.posicion), 0.5f, 1e-6f);
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-6f);
    }
    // The seam has its own copies: vertex 24 of a ring repeats vertex 0.
    EXPECT_NEAR(
        glm::distance(esfera.vertices[25 * 6 + 24].posicion, esfera.vertices[25 * 6].posicion),
        0.0f, 1e-6f);

    const Malla mancha = Malla::mancha(color);
    EXPECT_EQ(mancha.vertices.size(), 33u);
    // The centre plus 32 rim points make 33 vertices; 32 triangles make 96 indices.
    EXPECT_EQ(mancha.indices.size(), 96u);
    espera_giro(mancha, [](std::size_t) { return glm::vec3(0, 1, 0); });
    EXPECT_EQ(mancha.vertices[0].normal, glm::vec3(0, 1, 0));
    for (std::size_t i = 1; i < 33; ++i) EXPECT_EQ(mancha.vertices[i].normal, glm::vec3(0));
    // Index 93 starts triangle 31, the k = 32 triangle of the fan.
    EXPECT_EQ(mancha.indices[93], 0u);
    EXPECT_EQ(mancha.indices[94], 1u); // the last triangle closes onto vertex 1
    EXPECT_EQ(mancha.indices[95], 32u);
}

TEST(Malla, CajaPlanaTieneDosCarasOpuestas) {
    // Height 0 flattens the box. The +y face (vertices 8–11) and the −y face (12–15) both lie at y
    // = 0, yet keep opposite normals taken from caja's face table.
    const Malla m = Malla::caja({0, 0, 0}, {1, 0, 1}, {1, 1, 1});
    EXPECT_EQ(m.vertices.size(), 24u);
    EXPECT_EQ(m.vertices[8].posicion.y, 0.0f);
    EXPECT_EQ(m.vertices[8].normal, glm::vec3(0, 1, 0));
    EXPECT_EQ(m.vertices[12].normal, glm::vec3(0, -1, 0));
}

TEST(Malla, JuntarDesplazaIndices) {
    const Malla a = Malla::suelo(1, {1, 0, 0});
    const Malla b = Malla::caja({0, 0, 0}, {1, 1, 1}, {0, 1, 0});
    Malla vacia;
    // Appending to an empty mesh adds base 0, so the result equals the appended mesh.
    vacia.juntar(a);
    EXPECT_EQ(vacia, a);

    Malla m = a;
    m.juntar(b);
    // 6 floor indices plus 36 box indices; the box's indices rise by the floor's 4 vertices.
    ASSERT_EQ(m.indices.size(), 42u);
    for (std::size_t i = 0; i < b.indices.size(); ++i)
        EXPECT_EQ(m.indices[6 + i], b.indices[i] + 4);
    // Appending an empty mesh leaves the 4 + 24 = 28 vertices unchanged.
    m.juntar(Malla{});
    EXPECT_EQ(m.vertices.size(), 28u);
}

TEST(Malla, CalcularNormales) {
    Malla vacia;
    vacia.calcular_normales();
    EXPECT_TRUE(vacia.vacia());

    // Vertices with no triangles, or only degenerate or cancelling ones, get (0, 1, 0).
    Malla m;
    // Vertex 0 starts with a non-unit normal to show it is overwritten even when no triangle uses
    // it.
    m.vertices = {{{0, 0, 0}, {5, 5, 5}, {}},
                  {{1, 0, 0}, {}, {}},
                  {{0, 0, 1}, {}, {}},
                  {{3, 3, 3}, {}, {}},
                  {{4, 4, 4}, {}, {}}};
    m.calcular_normales();
    for (const Vertice& v : m.vertices) EXPECT_EQ(v.normal, glm::vec3(0, 1, 0));

    // (0,2,1) and (0,1,2) have opposite normals, so vertices 0, 1 and 2 sum to zero; (3,3,4)
    // repeats a vertex and has zero area.
    m.indices = {0, 2, 1, 3, 3, 4, 0, 1, 2};
    m.calcular_normales();
    EXPECT_EQ(m.vertices[0].normal, glm::vec3(0, 1, 0)); // cancelled
    EXPECT_EQ(m.vertices[3].normal, glm::vec3(0, 1, 0)); // degenerate only

    // Area-weighted: the larger triangle dominates the shared vertex.
    Malla w;
    w.vertices = {
        {{0, 0, 0}, {}, {}}, {{0, 0, 1}, {}, {}}, {{1, 0, 0}, {}, {}}, {{0, 10, 0}, {}, {}}};
    // (0,1,2) gives (0,0,1) × (1,0,0) = (0,1,0); (0,3,1) gives (0,10,0) × (0,0,1) = (10,0,0).
    // Vertex 0 sums to (10,1,0), so x = 10/√101.
    w.indices = {0, 1, 2, 0, 3, 1};
    w.calcular_normales();
    EXPECT_EQ(w.vertices[2].normal, glm::vec3(0, 1, 0));
    EXPECT_EQ(w.vertices[3].normal, glm::vec3(1, 0, 0));
    EXPECT_NEAR(w.vertices[0].normal.x, 10.0f / std::sqrt(101.0f), 1e-6f);
}

TEST(Piezas, InstanciaEsLaPiezaSinVariante) {
    const piezas::Pieza p{7, {1, 2, 3}, {1, 1, 2}, glm::quat(1, 0, 0, 0), {0.5f, 0.5f, 0.5f}};
    const piezas::Instancia i = piezas::Instancia::de(p);
    EXPECT_EQ(i.posicion, p.posicion);
    EXPECT_EQ(i.rotacion, p.rotacion);
    // Stored x, y, z, w.
    const float* q = &i.rotacion.x;
    // quat(1, 0, 0, 0) takes w first in its constructor, yet w is read back as the fourth stored
    // float.
    EXPECT_EQ(q[3], 1.0f);
}

} // namespace
} // namespace motor::malla
