// A wall as drawn: a stroke on the ground with a height per point, per-point flags, the openings
// asked for, optional building information, painted weathering, a seed and the settings that shape
// its stones; and the cutting of a closed wall into sides.
#pragma once

#include "muros/desgaste.hpp"
#include "muros/trazo.hpp"
#include "muros/vano.hpp"

#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <vector>

namespace muros {

// What a side wall cut from a closed wall knows of it.
struct Lado {
    // The closed wall's seed, alike on all its sides so that what must match round the corners
    // (the course heights) is drawn alike.
    std::uint64_t semilla_muro = 0;
    float giro_inicio = 0.0f; // turn at the side's first corner, from the previous side
    float giro_fin = 0.0f;    // turn at its last corner, onto the next side
    float medida = 0.0f;      // the closed wall's fixed height, or MAX without one
    bool marca = false;       // the closed wall had no fixed height (a closed free wall)

    bool operator==(const Lado&) const = default;
};

struct Muro {
    std::vector<glm::vec2> puntos;
    std::vector<float> alturas;
    std::vector<bool> es_esquina;     // may be shorter than `puntos`: missing entries are clear
    std::vector<std::uint8_t> marcas; // a set mark lets the curve pass the point by
    std::vector<Vano> vanos;
    std::optional<float> tope;   // a building's fixed wall height
    std::optional<float> fuera;  // which side of the stroke is outside: +1 or −1
    std::optional<Lado> lado;    // set on the walls cut by `lados`
    desgaste::Desgaste desgaste; // shared between copies until written
    std::uint64_t semilla = 1;
    unsigned revoco = 0; // plaster colour index
    unsigned piedra = 0; // stone kind: 0 "Arenisca", 1 "Granito"; 2 or more reads as 0
    float grosor = 0.5f;
    float tamano_piedra = 0.34f;
    float alto_piedra = 0.26f;
    bool cerrado = false;
    bool sin_revoco = false;

    // A new open wall of one height. Each point is a corner where the stroke turns by more than
    // 25°, the turns taken round the stroke as if it were closed: its ends are judged against the
    // segment from its last point to its first.
    static Muro por(std::vector<glm::vec2> puntos, std::uint64_t semilla, float altura);

    // The corner-keeping reduction of the stroke (0.1 m); the marks go.
    void simplificar();
    // Closes the wall when its stroke has come back within `distancia` of its start, cutting the
    // drawn overshoot and bending the end onto the start. True when the wall is closed.
    bool cerrar(float distancia);
    trazo::Curva curva() const;
    // The flagged points where a closed wall turns by more than 25°; none on an open wall.
    std::vector<std::size_t> esquinas() const;
    // A closed wall cut at its corners into open side walls, in order round it; empty for an open
    // wall or a closed wall without a corner.
    std::vector<Muro> lados() const;

    // Every field compared with ==: a NaN anywhere makes a wall unequal to itself.
    bool operator==(const Muro&) const = default;
};

} // namespace muros
