// The trees as the renderer receives them: one record of all trees, already in world coordinates.
// `arbol` in every record: the tree's foot x and z, its height (m) and its sway phase, the same
// for every vertex and card of one tree. No GPU type: the world builds this record.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

namespace motor::arboles {

// One bark vertex (52 bytes; locations 0 … 3).
struct VerticeArbol {
    glm::vec3 posicion;
    glm::vec3 normal;
    glm::vec3 color;
    glm::vec4 arbol;
};
static_assert(sizeof(VerticeArbol) == 52);

// One canopy-core vertex (56 bytes): posicion.w is how covered the point is, 0 … 1.
struct VerticeCopa {
    glm::vec4 posicion;
    glm::vec3 normal;
    glm::vec3 color;
    glm::vec4 arbol;
};
static_assert(sizeof(VerticeCopa) == 56);

// One leaf card (84 bytes), a per-instance record.
struct Tarjeta {
    glm::vec4 centro;          // card centre, atlas cell 0 … 3 as a float
    glm::vec4 lobulo;          // centre of its canopy lobe, how covered the card is
    glm::vec3 medio_fase_piel; // half side (m), the lobe's sway phase, closeness to the skin
    glm::vec3 normal;          // the lobe's normal at the card
    glm::vec3 color;
    glm::vec4 arbol;
};
static_assert(sizeof(Tarjeta) == 84);

struct Arboles {
    std::vector<VerticeArbol> corteza;
    std::vector<std::uint32_t> corteza_indices;
    std::vector<VerticeCopa> nucleo;
    std::vector<std::uint32_t> nucleo_indices;
    std::vector<Tarjeta> tarjetas;
};

} // namespace motor::arboles
