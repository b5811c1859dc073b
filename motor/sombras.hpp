// The sun's cascaded shadow map: five orthographic views from the sun, each covering the camera's
// view up to a fixed distance, fitted once per frame and kept while they still cover what the
// camera sees, so that their layers need not be redrawn.
//
// Depth of a cascade: 0 at the light's eye, 1 at `hondo` metres from it (the map is cleared to 1
// and drawn with the less test).
#pragma once

#include "motor/camara.hpp"

#include <array>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <limits>
#include <optional>
#include <span>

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

// --- the texels a layer's drawing needs
// -----------------------------------------------------------
//
// A redrawn layer is cleared and drawn only inside a rectangle that holds every caster's
// projection, widened so that any scene lookup whose filter could reach a caster reads inside it;
// the scene's lookup answers "lit" without sampling wherever its footprint leaves the rectangle.
// Texels outside were never touched since the layer's last drawing, and are never read.

// Widest filter spacing of any shadow lookup in the scene shaders (m): the crowns' (0.7 × 0.22 m
// in sombreadores/arboles.glsl); lookups elsewhere use 0.011 m.
inline constexpr float PASO_MAXIMO = 0.154f;

// An axis-aligned box in world space (m); empty while lo exceeds hi on some axis.
struct Caja {
    glm::vec3 lo{std::numeric_limits<float>::infinity()};
    glm::vec3 hi{-std::numeric_limits<float>::infinity()};

    void sumar(glm::vec3 p);
    void sumar(const Caja& c);
    // Grown by d on each side (m); an empty box stays empty.
    Caja ensanchada(glm::vec3 d) const;
    bool vacia() const { return !(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z); }
};

// Texels [x0, x1) × [y0, y1) of a layer, x to the right and y down from its top-left corner, as
// the layer's render pass and the scene's lookup (uv × side) count them. None while x0 ≥ x1 or
// y0 ≥ y1.
struct Recuadro {
    std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool vacio() const { return x0 >= x1 || y0 >= y1; }
    bool operator==(const Recuadro&) const = default;
};

// Texels to add on each side of the casters' projection in a cascade whose texel is `texel` m
// wide: a lookup's footprint is at most 2 × max(PASO_MAXIMO / texel, 1) + 5 texels wide (the
// filter's reach, the bilinear pair and a texel of rounding on each side), so a footprint that
// touches a caster's texel lies wholly inside the widened rectangle.
std::uint32_t margen(float texel);

// The rectangle of a layer of `texeles` × `texeles` (world to clip: `luz`, orthographic) to clear
// and draw for casters inside `cajas`: the corners' projections of the boxes that reach the layer,
// snapped outward to whole texels, widened by `margen` texels and clipped to the layer. None when
// no non-empty box reaches the layer; the whole layer when a projection is not finite.
Recuadro recuadro(const glm::mat4& luz, std::span<const Caja> cajas, float texeles,
                  std::uint32_t margen);

} // namespace motor::sombras
