// A fence as drawn: a stroke on the ground with a fence height per point, the same per-point
// flags and marks as a wall's stroke, a seed and whether the stroke closes into a loop.
#pragma once

#include "muros/trazo.hpp"

#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

namespace vallas {

struct Valla {
    std::vector<glm::vec2> puntos;    // ground points (x, z), metres
    std::vector<float> alturas;       // fence height at each point, metres
    std::vector<bool> es_esquina;     // may be shorter than `puntos`: missing entries are clear
    std::vector<std::uint8_t> marcas; // a set mark lets the curve pass the point by
    std::uint64_t semilla = 1;
    bool cerrada = false;

    // A new open fence of one height: no corners, no marks.
    static Valla por(std::vector<glm::vec2> puntos, std::uint64_t semilla, float altura);

    // The smooth curve through the stroke (muros::trazo::curva), which keeps corners sharp and
    // passes marked points by. The world draws and picks the fence by it; the generator walks it.
    muros::trazo::Curva curva() const;
    // Closes the fence where its stroke came back within `tolerancia` of its start, as a wall's
    // stroke closes. True when the fence is closed afterwards (at once when it already was).
    bool cerrar(float tolerancia);
    // The corner-keeping reduction of the stroke (0.1 m); the marks go.
    void simplificar();

    bool operator==(const Valla&) const = default;
};

} // namespace vallas
