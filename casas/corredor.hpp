// A passage between two houses: the narrow wing the house tool proposes when a drag runs from
// inside one building to inside another. It is an ordinary building, 2.6 m wide, whose ends reach
// into both houses (cutting against them hides them there), gabled on its short sides, in the
// first house's colours and stone, and low enough to fit under both.
//
// Plan points (x, z) are held in glm::vec2 as (x, y); metres.
#pragma once

#include "casas/edificio.hpp"

#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>

namespace casas::corredor {

// The width of the walk's fit test inside a building and the passage's own width (wall axes).
inline constexpr float ANCHO_PRUEBA = 3.1f;
inline constexpr float ANCHO = 2.6f;

// The passage from `pa` (inside a) to `pb` (inside b), seeded with `semilla`: ends found by
// walking from each point back into its building until a 3.1 m-wide fit lies inside the
// building's inner wall face; a ground passage 2.2 to 2.3 m high, or, between houses of 7 m and
// more with room for it, a raised one with 2.6 m walls whose top stays 0.6 m under the lower
// house. None when the points coincide, are not finite, its ends lie closer than 2.5 m, or a
// house's height is not finite.
std::optional<Edificio> entre(const Edificio& a, const Edificio& b, std::uint64_t semilla,
                              glm::vec2 pa, glm::vec2 pb);

} // namespace casas::corredor
