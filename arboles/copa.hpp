// The canopy: two to five lobes, each two half-ellipsoids joined at its equator, blended into one
// soft surface by a smooth union of their distance fields. Everything else in a tree asks it
// questions: the skeleton keeps its limb ends inside it, the core follows its surface, the leaf
// cards are scattered on it and shaded by its hollows and seams.
//
// Unit frame throughout: origin at the trunk foot, y up, one unit = the tree's height. Distances
// are approximate signed distances, negative inside.
#pragma once

#include "muros/azar.hpp"

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

namespace arboles::copa {

// One lobe. Its local axes are the world axes turned by `giro` about +y.
struct Bulto {
    float radio_x = 0.0f;      // half-axis along local x
    float radio_z = 0.0f;      // half-axis along local z
    glm::vec3 centro{0.0f};    // lobe centre
    float radio_arriba = 0.0f; // vertical half-axis above the centre
    float radio_abajo = 0.0f;  // vertical half-axis below the centre
    float giro = 0.0f;         // radians about +y

    // `giro` 0 and all four half-axes equal: the exact sphere formulas apply.
    bool esfera() const {
        return giro == 0.0f && radio_x == radio_z && radio_x == radio_arriba &&
               radio_x == radio_abajo;
    }
    // (radio_x + radio_z + (radio_arriba + radio_abajo)/2)/3: the lobe's mean half-axis.
    float medio() const { return (radio_x + radio_z + (radio_arriba + radio_abajo) * 0.5f) / 3.0f; }

    // Approximate signed distance: exact for a sphere; k1·(k1 − 1)/k2 for an ellipsoid, and
    // −(the smallest relevant half-axis) at the centre.
    float distancia(glm::vec3 p) const;
    // Outward unit normal (the ellipsoid's gradient); (0, 1, 0) where it has no direction.
    glm::vec3 normal(glm::vec3 p) const;
    // The surface point in local direction `dir` (unit): centre + the half-axes along it, turned.
    glm::vec3 punto(glm::vec3 dir) const;

    bool operator==(const Bulto&) const = default;
};

// A short list of lobe indices that restricts a field evaluation to the lobes near a point.
struct Lista {
    std::array<std::uint8_t, 8> indices{};
    std::uint8_t n = 0;

    void poner(std::uint8_t i) {
        if (n < indices.size()) indices[n++] = i;
    }
};

// A field value with its blended unit normal.
struct Campo {
    float f;
    glm::vec3 normal;
};

// What `Copa::en` tells about a point on or near the surface.
struct En {
    std::uint32_t lobulo; // nearest lobe (the first on ties)
    glm::vec3 normal;     // unit normal blended over the lobes
    float sombra;         // 0..1: hollows and seams
    float pliegue;        // 0..1: 1 on the crease where two lobes meet
};

struct Copa {
    std::vector<Bulto> bultos; // 2 to 5 lobes, lobe 0 first
    std::vector<float> areas;  // running sums of the lobes' surface areas
    float area = 0.0f;         // estimated area of the outer surface (not buried in other lobes)

    // Places and sizes the lobes from the tree's stream, fits them vertically, measures them and
    // estimates the outer area with a stream of its own (so `area` depends only on the lobes).
    static Copa lobulos(muros::azar::Azar& azar, float tx, float tz);

    // The smooth union of every lobe's distance; the largest finite float without lobes.
    float distancia(glm::vec3 p) const;
    // The smooth union over the listed lobes, carrying the normal.
    static Campo campo(const std::vector<Bulto>& bultos, const Lista& lista, glm::vec3 p);
    // Nearest lobe, normal, shade and seam at p.
    En en(glm::vec3 p) const;
    // Two Newton steps onto the surface of the lobes near p; p is moved to the result.
    Campo a_la_superficie(glm::vec3& p) const;
    // Fills `areas` from the lobes (exact sphere, Thomsen's ellipsoid approximation otherwise).
    void medir();
    // The outer area from `areas` and 600 surface samples of a fixed stream: the total area times
    // the share of samples not buried 0.015 or more inside the union. Depends on the lobes alone.
    float exterior() const;

    // The lobe a draw u in [0, 1) picks with probability proportional to its area.
    std::uint32_t elegir(float u) const;

    bool operator==(const Copa&) const = default;
};

// The smooth union's width: lobes closer than this in field value blend.
inline constexpr float SUAVE = 0.06f;

// One smooth-union step: the running value f merged with d.
inline float unir(float f, float d) {
    const float dif = f - d;
    const float h0 = SUAVE - (dif < 0.0f ? -dif : dif);
    const float h = (h0 > 0.0f ? h0 : 0.0f) / SUAVE;
    return (f < d ? f : d) - h * h * SUAVE / 4.0f;
}

// A direction uniform over the sphere, by rejection from the unit ball: x, y, z drawn in that order
// until 1e-4 < x² + y² + z² ≤ 1, then normalised.
glm::vec3 direccion(muros::azar::Azar& azar);

} // namespace arboles::copa
