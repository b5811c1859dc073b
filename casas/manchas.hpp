// Procedural stains on a building's walls: a warm/cool mottling, dirt, bleached patches, a dark
// band under the wall top, streaks under every window sill and every crown spout, and the damp at
// the foot. Each is a pure function of a point, the building's seed and a few facts about the
// building, so the same building always stains the same way wherever its walls are regenerated.
//
// Points are world metres (x, y up, z); plan points (x, z) are held in glm::vec2 as (x, y);
// colours are linear RGB.
#pragma once

#include "motor/malla.hpp"

#include <cstddef>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace casas::manchas {

// A placed window of the building.
struct Ventana {
    glm::vec2 punto{0.0f};           // centre at sill height, moved by the building's deformation
    glm::vec2 direccion{1.0f, 0.0f}; // unit, along the wall
    glm::vec2 fuera{0.0f, 1.0f};     // unit, the wall's outward normal
    float ancho = 0.0f;
    float alfeizar = 0.0f; // sill height

    bool operator==(const Ventana&) const = default;
};

// A crown spout: its outward direction in plan and its tip.
struct Desague {
    glm::vec2 direccion{1.0f, 0.0f};
    glm::vec3 punta{0.0f};

    bool operator==(const Desague&) const = default;
};

// What the stains read of the building; read-only, shared by every staining thread.
struct Entorno {
    std::vector<Ventana> ventanas;
    std::vector<Desague> desagues; // empty unless the crown has spouts
    std::uint64_t semilla = 0;
    // The wall top the rain runs off: the wall height, plus 0.55 under a flat roof without crown,
    // plus the storey's top for an enclosed storey.
    float alto = 0.0f;
};

// The foot-damp factor at p, in [0, 1]: 0 from 1.5 m up, between 0.3 and 1 at the ground. 0 for
// a non-finite point.
float pie(glm::vec3 p, const Entorno& entorno);

// Colour c stained at p. Every channel ends at most 1; a non-finite point only caps the channels.
glm::vec3 mancha(glm::vec3 p, glm::vec3 c, const Entorno& entorno);

// Stains every vertex colour of the mesh, in chunks of max(ceil(n/8), 4096) vertices, one scoped
// thread per chunk. The bytes never depend on the chunking.
void manchar(motor::malla::Malla& malla, const Entorno& entorno);

// The same with chunks of `trozo` vertices (at most 8 chunks are made).
void manchar_en(motor::malla::Malla& malla, const Entorno& entorno, std::size_t trozo);

} // namespace casas::manchas
