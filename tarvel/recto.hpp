// The wall or fence stroke in progress. While the straight mode is held the part drawn in it
// becomes a polyline turning in 45° steps; the shaping itself comes with the drawing tools.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <vector>

namespace tarvel::recto {

struct Trazo {
    std::vector<glm::vec2> puntos;      // ground points in drawing order; never empty
    std::vector<std::uint8_t> rectos;   // per point: 1 drawn in straight mode, 0 freehand
    glm::vec2 desfase{0.0f};            // from the press point to the existing end started from
    std::optional<glm::vec2> direccion; // unit outward direction of that end's stroke
    std::optional<glm::vec2> destino;   // the free end the stroke's end is held on
    bool cierra = false;                // the stroke closes on itself on release

    bool operator==(const Trazo&) const = default;
};

} // namespace tarvel::recto
