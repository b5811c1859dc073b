// Ridge and hip caps: where two slated roof faces meet at a convex edge, along every ridge and
// every hip, the joint is covered by a row of cap pairs, one slate on each face, the one on the
// face with the smaller side number lapping over the other like an inverted V.
//
// Plan points are glm::vec2 (x, z) in metres; .y of a plan vector is the ground's z.
#pragma once

#include "motor/piezas.hpp"
#include "tejados/cubierta.hpp"

#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

namespace tejados {

// One straight run of caps along a joint, between the roof planes of two sides.
struct Caballete {
    glm::vec2 inicio{0.0f, 0.0f};
    glm::vec2 fin{0.0f, 0.0f};
    std::uint32_t arista_a = 0; // the sides (indices into the skeleton's `aristas`)
    std::uint32_t arista_b = 0;
    float desde = 0.0f; // skeleton time at `inicio`
    float hasta = 0.0f; // skeleton time at `fin`

    bool operator==(const Caballete&) const = default;
};

// The cap runs of a cover: first the hips, each climbing from 3 cm beyond the eaves at a flagged
// or sharply turning convex corner between two sloped sides and followed through the skeleton's
// stages as one run while its vertex keeps its sides; then the ridges between two different
// sloped sides, each 2 cm longer at both ends than the skeleton's.
std::vector<Caballete> caballetes(const Cubierta& cubierta);

// Lays the cap pairs along every run of `caballetes`, about 0.4 m long each, into `piezas`: plain
// base variants of the slate kit of `n` base variants, toned from `paleta` a little darker than
// the slates. The same cover and arguments always give the same pieces.
void poner_caballetes(const Cubierta& cubierta, std::vector<motor::piezas::Pieza>& piezas,
                      std::uint64_t semilla, std::uint32_t n, const Paleta& paleta);

} // namespace tejados
