// The branch skeleton: a trunk from just below the ground to the trunk top, and two or three limbs
// from there into the canopy lobes, some forking once near their end. Every branch is a sampled
// centre line with a radius per sample; the bark is wrapped around it.
//
// Unit frame (origin at the trunk foot, y up, one unit = the tree's height). The skeleton draws
// from the tree's stream after the canopy; the order of the draws is part of the tree.
#pragma once

#include "arboles/copa.hpp"
#include "muros/azar.hpp"

#include <glm/vec3.hpp>
#include <vector>

namespace arboles::esqueleto {

// One branch: centre-line points from its start to its end and one radius per point.
struct Rama {
    std::vector<glm::vec3> puntos;
    std::vector<float> radios;

    bool operator==(const Rama&) const = default;
};

// Entry 0 is the trunk, continued by the leading limb; the other limbs and the fork branches
// follow in the order they grew (a fork's second branch before the limb it forks from).
struct Esqueleto {
    std::vector<Rama> ramas;

    // Grows the skeleton of a canopy from the trunk top `tope`; (coseno, seno) is the trunk's lean
    // direction in plan.
    static Esqueleto crecer(muros::azar::Azar& azar, const copa::Copa& copa, glm::vec3 tope,
                            float coseno, float seno);

    bool operator==(const Esqueleto&) const = default;
};

// A bowed cubic Bézier branch from `a` (leaving along unit `d`) to `b`, sampled every 0.022 units
// or closer (at least 3 segments). The radius narrows from max(r0, r1) onto the straight taper
// r1 → r2 within a few start radii. Two draws.
Rama curva(muros::azar::Azar& azar, glm::vec3 a, glm::vec3 d, glm::vec3 b, float r0, float r1,
           float r2);

// p pulled towards the lobes' volume-weighted centroid a quarter of the way at a time, at most 12
// times, until it lies 0.08 or more inside the canopy. p is written back and returned.
glm::vec3 dentro(const copa::Copa& copa, glm::vec3& p);

} // namespace arboles::esqueleto
