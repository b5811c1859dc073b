// Triangle meshes: the loose geometry every generator returns, and the variants of a kit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

namespace motor::malla {

// One vertex, uploaded exactly as stored: stride 36 bytes, attributes at locations 0, 1, 2.
struct Vertice {
    glm::vec3 posicion; // metres: world coordinates, or the piece's own frame in a kit variant
    glm::vec3 normal;   // unit normal; in a stain disc only y matters (the colour amount)
    glm::vec3 color;    // linear RGB; a kit variant's colour is multiplied by the piece's

    bool operator==(const Vertice&) const = default;
};
static_assert(sizeof(Vertice) == 36);
static_assert(offsetof(Vertice, posicion) == 0 && offsetof(Vertice, normal) == 12 &&
              offsetof(Vertice, color) == 24);

// A triangle list: every three indices are one triangle, each index below the vertex count.
// Builders wind triangles counter-clockwise seen from the side the normal points to.
struct Malla {
    std::vector<Vertice> vertices;
    std::vector<std::uint32_t> indices;

    // A box of full size `tamano` about `centro`: six faces of four vertices (24 and 36 indices).
    static Malla caja(glm::vec3 centro, glm::vec3 tamano, glm::vec3 color);
    // A square of side `lado` at height 0 facing up.
    static Malla suelo(float lado, glm::vec3 color);
    // A sphere of radius 0.5 about the origin: 13 rings of 25 vertices.
    static Malla esfera(glm::vec3 color);
    // A stain disc of radius 0.5 on the ground: normal.y carries the colour amount, 1 at the
    // centre.
    static Malla mancha(glm::vec3 color);

    // Appends `otra`, raising its indices by this mesh's vertex count.
    void juntar(const Malla& otra);
    // Room for this many more vertices and indices: exactly when the mesh has none to spare yet,
    // at least doubling otherwise, so that a mesh appended to piece by piece still grows in
    // amortised constant time.
    void reservar(std::size_t mas_vertices, std::size_t mas_indices);
    // Rewrites every normal as the normalised sum of the area-weighted normals of its triangles,
    // (0, 1, 0) where that sum has no direction.
    void calcular_normales();

    bool vacia() const { return vertices.empty() && indices.empty(); }
    bool operator==(const Malla&) const = default;
};

} // namespace motor::malla
