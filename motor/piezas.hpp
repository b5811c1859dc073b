// Kits of variant meshes and the pieces that place copies of them.
//
// A piece places vertex p of its variant at posicion + R(rotacion, p × escala), its normal n along
// R(rotacion, n ÷ escala) (normalised by the reader), and multiplies the vertex colour by `color`.
#pragma once

#include "motor/malla.hpp"

#include <cstddef>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace motor::piezas {

// Variant meshes in the piece's own frame, uploaded once under a name; variant i is mallas[i].
struct Kit {
    std::vector<malla::Malla> mallas;
};

// One placed copy of a kit variant.
struct Pieza {
    std::uint32_t variante; // taken modulo the size of the kit it is drawn with
    glm::vec3 posicion;
    glm::vec3 escala;   // along the piece's own axes, before rotation
    glm::quat rotacion; // unit, stored x, y, z, w
    glm::vec3 color;    // linear RGB, multiplies the vertex colours

    bool operator==(const Pieza&) const = default;
};

// The GPU form of a piece: its fields after `variante`, stride 52 bytes, locations 3 to 6.
struct Instancia {
    glm::vec3 posicion;
    glm::vec3 escala;
    glm::quat rotacion;
    glm::vec3 color;

    static Instancia de(const Pieza& p) { return {p.posicion, p.escala, p.rotacion, p.color}; }
    bool operator==(const Instancia&) const = default;
};

static_assert(sizeof(Pieza) == 56);
static_assert(offsetof(Pieza, posicion) == 4 && offsetof(Pieza, escala) == 16 &&
              offsetof(Pieza, rotacion) == 28 && offsetof(Pieza, color) == 44);
static_assert(sizeof(Instancia) == 52);
static_assert(offsetof(Instancia, escala) == 12 && offsetof(Instancia, rotacion) == 24 &&
              offsetof(Instancia, color) == 40);

} // namespace motor::piezas
