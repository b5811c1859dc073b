// The sun's cascaded shadow map: five orthographic views from the sun, each covering the camera's
// view up to a fixed distance, fitted once per frame and kept while they still cover what the
// camera sees, so that their layers need not be redrawn.
//
// Depth of a cascade: 0 at the light's eye, 1 at `hondo` metres from it (the map is cleared to 1
// and drawn with the less test).
#pragma once

#include "motor/camara.hpp"

#include <array>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <optional>

namespace motor::sombras {

// Far distances of the five cascades, nearest first (m).
inline constexpr std::array<float, 5> LEJOS{7.0f, 18.0f, 50.0f, 140.0f, 400.0f};
// Side of the shadow map in texels, unless a renderer is made with another.
inline constexpr float TEXELES = 4096.0f;

struct Cascada {
    glm::mat4 luz;    // world to the cascade's clip space
    glm::vec3 centro; // centre of its bounding sphere (world)
    float radio;      // the sphere's radius × 1.15
    float texel;      // world size of one texel: 2 radio / texeles
    float hondo;      // depth range: 2 radio + 100 m
};

struct Sombras {
    std::array<std::optional<Cascada>, 5> cascadas;
    glm::vec3 sol{0.0f, 0.0f, 0.0f}; // the sun direction they were fitted for
    float texeles = TEXELES;         // side of the map the views are snapped to

    // Fits the cascades for the camera, the unit vector toward the sun and width / height; true
    // for each cascade (re)fitted by this call. A change of the sun drops every cascade; a cascade
    // is kept while its radius is exactly the new one and its padded sphere still holds the new
    // unpadded one. New views are snapped to the texel grid (x, y) and to one 16-bit depth step
    // (z), halves away from zero.
    std::array<bool, 5> ajustar(const camara::Camara& camara, glm::vec3 sol, float aspecto);
};

} // namespace motor::sombras
