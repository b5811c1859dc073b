// The records a roof's slate courses are laid with: one course (`Fila`), one strip of a course
// (`Tira`), a slot along a strip (`Ranura`) and the three tones of a roof colour (`Paleta`), plus
// the small measures the courses, the caps and the collars share.
//
// Plan points are glm::vec2 (x, z) in metres; .y of a plan vector is the ground's z.
#pragma once

#include "muros/azar.hpp"
#include "tejados/combado.hpp"

#include <array>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <span>
#include <utility>
#include <vector>

namespace tejados {

// The three tones of a roof colour, linear RGB.
using Paleta = std::array<glm::vec3, 3>;

// One course of slates, parallel to the eaves.
struct Fila {
    float distancia = 0.0f; // slant distance from the top down to the course's lower edge
    float largo = 0.0f;     // slate length
    float alza = 0.0f;      // stand-off from the surface; 0 for the eave course
    float escala = 1.0f;    // size factor, below 1 only near an apex
    bool alero = false;     // the doubled starter course at the eaves
    bool cima = false;      // the cap course that closes an apex; always the last

    bool operator==(const Fila&) const = default;
};

// One strip of a course: a plan polyline along which slates are laid.
struct Tira {
    std::vector<glm::vec2> puntos;      // a closed strip repeats its first point at the end
    std::vector<float> largos;          // arc length at each point, from 0
    std::pair<float, float> margenes{}; // how far slates run past the start and the end
    bool cerrada = false;

    // The strip's length; 0 for an empty strip.
    float largo() const { return largos.empty() ? 0.0f : largos.back(); }
    // The plan point at arc position s: wrapped round a closed strip, extrapolated along the
    // first or last segment of an open one. The origin for a strip without points.
    glm::vec2 en(float s) const;
};

// One slot along a strip, a < b: one slate is laid in it.
struct Ranura {
    float a = 0.0f;
    float b = 0.0f;

    bool operator==(const Ranura&) const = default;
};

// Slots along an open strip for a course of size factor `escala`: the first starts a random part
// of a slate before the strip's start, and slot ends that would fall next to one of the previous
// course's `juntas` are moved on by 0.07 m, at most three times. Slots are clipped to the strip
// and its margins; those narrower than 0.06 m are dropped. Draws from `azar`.
std::vector<Ranura> ranuras(muros::azar::Azar& azar, const Tira& tira,
                            std::span<const glm::vec2> juntas, float escala);

// The size factor of a course (or cap) at slant distance s from the top: courses shrink over the
// last 1.3 m below an apex; 1 on a roof without one.
float escala_de_fila(float s, bool con_apice);

// The gradient of the sag at plan point p, by central differences 0.05 m either side.
glm::vec2 gradiente(const combado::Combado& combado, glm::vec2 p);

} // namespace tejados
