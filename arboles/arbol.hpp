// A tree: placed with one click (a ground point, a seed, a height and a palette byte) and grown
// from its seed: canopy lobes, a branching skeleton, bark, a canopy core and leaf cards.
//
// The canopy and skeleton are built in the tree's unit frame (origin at the trunk foot, y up, one
// unit = `alto`) and dropped; everything returned is in world coordinates with y measured from
// the ground, as the renderer's wind sway needs. The same record always gives the same tree.
// Generation keeps no state and runs on the calling thread.
#pragma once

#include "arboles/hojas.hpp"
#include "motor/malla.hpp"

#include <cstddef>
#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

namespace arboles {

// What `Arbol::generar` returns. An empty value is a valid placeholder.
struct Generado {
    motor::malla::Malla corteza; // bark tubes of trunk and branches
    hojas::Nucleo nucleo;        // opaque canopy core
    std::vector<hojas::Hoja> hojas;
    std::size_t ramas = 0;     // branches in the skeleton, trunk included
    float radio_tronco = 0.0f; // alto × 0.066 m: the tree's ground disc
    glm::vec3 cima{0.0f};      // top of the crown, world

    bool operator==(const Generado&) const = default;
};

// A tree as the user placed it.
struct Arbol {
    float x = 0.0f;            // ground x of the trunk foot, metres
    float z = 0.0f;            // ground z of the trunk foot, metres
    std::uint64_t semilla = 0; // seed of every random choice
    float alto = 4.0f;         // height in metres, the scale of everything
    std::uint8_t paleta = 0;   // canopy palette; 2 or more reads as 0

    // Grows the tree. A record with a non-finite or far-off foot (beyond ±1e6 m) or a height not
    // in (0, hojas::ALTO_MAXIMO] gives the empty result.
    Generado generar() const;

    bool operator==(const Arbol&) const = default;
};

} // namespace arboles
