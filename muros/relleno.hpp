// The dark core of a wall: near-black boxes of flat quads inside the wall, narrower than it, that
// show only through the joints between the stones.
#pragma once

#include "motor/malla.hpp"

#include <array>
#include <glm/vec3.hpp>
#include <optional>
#include <span>

namespace muros {

// The colour of every core quad: (0.12, 0.11, 0.10) in sRGB, made linear.
inline const glm::vec3 COLOR_RELLENO{0.013411746f, 0.011645429f, 0.010022826f};

// Appends the flat quad p0 p1 p2 p3 to `malla` as two triangles whose normal points away from
// `desde`; when the points face `desde`, they are taken in reverse order. A quad without area
// gets the normal (0, 1, 0).
void cuadro(motor::malla::Malla& malla, const std::array<glm::vec3, 4>& esquinas, glm::vec3 desde,
            glm::vec3 color);

// One sample of a core box: a rectangle across the wall, c0 bottom and c1 top on the left of the
// stroke, c2 top and c3 bottom on its right, and its centre.
struct Seccion {
    std::array<glm::vec3, 4> c;
    glm::vec3 centro;
};

// The quads `cajas` makes of these sections: per run of m >= 2 sections, 4 (m - 1) sides and two
// caps.
std::size_t cuadros_de(std::span<const std::optional<Seccion>> secciones);

// Each run of two or more consecutive sections (runs end at a missing one) becomes a closed
// prism: four side quads between each pair of neighbours, then the two end caps, all facing out.
// Room for all of them is reserved first.
void cajas(motor::malla::Malla& malla, std::span<const std::optional<Seccion>> secciones,
           glm::vec3 color);

} // namespace muros
