// Joinery: the woodwork fitted into the openings a wall has placed. Windows with frames, casements,
// leaded glazing and board shutters; doors of boards with ledges and iron straps; two-leaf doors
// and gates; wooden lintels and sills. Every wood or iron part is a piece of the kit "madera"
// (carpinteria/kit.hpp), placed in world coordinates; the window glass is one loose mesh.
//
// The opening frame: with n the outward normal `fuera` normalised ((0, 1) when it has no length)
// and a = (n.z, −n.x) along the wall, a local point (x along a, y up, z along n) lies at
// `centro` + a·x + n·z, height y. F is the rotation about the vertical taking local +Z to n and
// +X to a. A piece's `escala` is its size in metres along the variant's own axes.
//
// Every call is a pure function of its inputs: one PCG32 stream per call, seeded with the given
// seed (salted like every wood generator), drawn in a fixed order; the order of the pieces is a
// contract (a building records each opening's range of pieces).
#pragma once

#include "motor/malla.hpp"
#include "motor/piezas.hpp"
#include "muros/azar.hpp"
#include "muros/vano.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string_view>
#include <vector>

namespace carpinteria {

// The size class of a door or window, one byte. A window reads it only for its transom (odd
// classes); a door above class 1 becomes a two-leaf door (2) or a gate under a round arch (3).
struct Tamano {
    enum Clase : std::uint8_t {
        Pequena = 0, // window narrow and low; single door
        Alta = 1,    // window narrow and tall; single door
        Ancha = 2,   // window wide and low; two-leaf door
        Grande = 3,  // window wide and tall; gate under a round arch
    };
    Clase clase = Pequena;

    constexpr Tamano() = default;
    constexpr Tamano(Clase c) : clase(c) {}

    // The class of a swatch index: 0…3 as they are, anything above 3 is `Grande`.
    static constexpr Tamano de_indice(std::size_t i) {
        return Tamano(i >= 3 ? Grande : static_cast<Clase>(i));
    }
    constexpr std::uint8_t indice() const { return clase; }

    constexpr bool operator==(const Tamano&) const = default;
};
static_assert(sizeof(Tamano) == 1);

// One wood colour: its name and sRGB triple.
struct Madera {
    std::string_view nombre;
    glm::vec3 srgb;
};

// The wood colours, by an opening's colour index; an index beyond the table reads as entry 0.
inline constexpr std::array<Madera, 7> MADERAS{{
    {"Madera", {0.64f, 0.5f, 0.36f}},
    {"Salvia", {0.56f, 0.63f, 0.5f}},
    {"Verde pino", {0.29f, 0.42f, 0.33f}},
    {"Azul", {0.36f, 0.49f, 0.62f}},
    {"Almagre", {0.6f, 0.29f, 0.22f}},
    {"Rosa", {0.86f, 0.6f, 0.58f}},
    {"Crema", {0.91f, 0.86f, 0.73f}},
}};

// Lintels and sills: "Madera" in linear RGB, whatever the opening's colour.
inline constexpr glm::vec3 MADERA_LINEAL{0.3672465f, 0.21404114f, 0.10653924f};
// Iron straps, knockers and nail heads, linear RGB.
inline constexpr glm::vec3 HIERRO{0.021980947f, 0.01960665f, 0.018478468f};

// The paint colour of a colour index: its sRGB triple through the standard curve.
glm::vec3 pintura(std::size_t madera);

// The joinery of one or more openings.
struct Carpinteria {
    std::vector<motor::piezas::Pieza> piezas; // instances of the kit "madera", in emission order
    motor::malla::Malla malla; // world coordinates: window glass; empty for doors and gates

    // Appends the other's pieces after these, then its mesh.
    void juntar(Carpinteria otra);

    bool operator==(const Carpinteria&) const = default;
};

} // namespace carpinteria
