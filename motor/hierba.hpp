// What the renderer keeps of the meadow the grass grows on, and the grass statistics of a frame.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace motor::hierba {

// The meadow colour the world hands over (linear RGB).
inline constexpr glm::vec3 COLOR_PRADO{0.20490181f, 0.27383846f, 0.10653924f};

// The meadow: its rectangle x0, z0, x1, z1 (m) and its linear colour.
struct Prado {
    glm::vec4 area;
    glm::vec3 color;
};

// Grass statistics of the last frame.
struct Recuento {
    std::uint32_t teselas = 0;
    std::uint32_t candidatas = 0;
    std::uint32_t dibujadas = 0;
    std::uint32_t briznas = 0;
    std::uint32_t triangulos = 0;

    bool operator==(const Recuento&) const = default;
};

} // namespace motor::hierba
