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
// Any byte above 3, however it got into a record, reads as `Grande`: everything reads the class
// through `indice`, and two sizes are equal when their classes read the same.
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
    constexpr std::uint8_t indice() const { return clase <= Grande ? clase : Grande; }

    constexpr bool operator==(const Tamano& o) const { return indice() == o.indice(); }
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

// --- openings --------------------------------------------------------------------------------
//
// What the joinery reads of a placed opening: `centro` (the frame's origin on the wall line; off
// the chord between the jambs on a curved wall), `direccion`, the jambs `izquierda` and `derecha`
// with their stroke tangents, the leaves of a two-leaf opening, `ancho`, `alfeizar` (bottom),
// `dintel` (head), `grosor`, and the arch flags `marca_a` (a stone arch over the head) and
// `marca_b` (the gate's round arch). `fuera` is the outward normal on the ground (x, z).
//
// An opening that cannot be built (a non-finite measure or position, a width or height that is
// not positive or exceeds MEDIDA_MAXIMA, a thickness outside [0, MEDIDA_MAXIMA]) gets no joinery:
// every function below returns nothing for it, so no loop ever runs on an absurd size.
// Smaller than these a window (each leaf's width, the frame height) or a door (width, board
// height) has no room for its parts, and gets no joinery either.
inline constexpr float MEDIDA_MAXIMA = 32.0f;
inline constexpr float VENTANA_MINIMA = 0.25f;
inline constexpr float PUERTA_MINIMA = 0.3f;
inline constexpr float PUERTA_MINIMA_ALTA = 0.8f;
bool se_puede(const muros::VanoPuesto& v);

// The frame of one window leaf: pieces are placed at `centro` + a·x' + n·z, height y', where
// (x', y') is the local (x, y) turned by `inclinacion` about (0, `pivote`).
struct Marco {
    glm::vec2 centro{0.0f};
    glm::vec2 a{1.0f, 0.0f};  // along the wall
    glm::vec2 n{0.0f, 1.0f};  // outward
    float pivote = 0.0f;      // metres above the wall base
    float inclinacion = 0.0f; // radians
};

// One frame or casement piece of section (face width, depth) and the given length, centred at
// the local point; `vertical` stands it upright. Three draws: variant `base` + (raw mod 3), a
// jitter within ±0.008 rad about the wall normal, a brightness 0.95…1.05 times `color`.
motor::piezas::Pieza marco(const Marco& m, muros::azar::Azar& azar, glm::vec3 local, bool vertical,
                           float largo, glm::vec2 seccion, std::uint32_t base, glm::vec3 color);

// The wooden lintel (only without an arch flag) and the sill (only when `alfeizar` > 0.2 m), in
// that order, each with six draws from the caller's stream. On a curved wall each beam is
// lengthened by its share of the opening's sagitta and deepened to span it.
std::vector<motor::piezas::Pieza> dintel_y_alfeizar(const muros::VanoPuesto& v,
                                                    muros::azar::Azar& azar, glm::vec2 fuera);

// A window with two shutters: `ventana_con` with `contraventanas` = 2.
Carpinteria ventana(const muros::VanoPuesto& v, std::uint64_t semilla, std::size_t madera,
                    Tamano tamano, glm::vec2 fuera);

// A window: per leaf its frame (two jambs, two rails), a mullion when the leaf is 0.55 m wide or
// more, a transom for an odd size class, then per pane (lower first) and casement four casement
// pieces and the glass (a dark backing quad and leaded diamond panes); then the lintel and sill,
// then the shutters (`contraventanas` per window: 0 none, 1 on one side, 2 or more on both).
Carpinteria ventana_con(const muros::VanoPuesto& v, std::uint64_t semilla, std::size_t madera,
                        Tamano tamano, std::uint32_t contraventanas, glm::vec2 fuera);

// The board shutters of a window, continuing its stream after the lintel and sill: two draws
// (side, cut board), then per hung shutter its boards and battens. `alto_marco` is the window's
// frame height. Hinged 2.5 cm outside the outer face at the jambs, swung 14°–32° from the wall.
std::vector<motor::piezas::Pieza> contraventanas(const muros::VanoPuesto& v,
                                                 muros::azar::Azar& azar, glm::vec3 pintura,
                                                 std::uint32_t cuantas, float alto_marco,
                                                 glm::vec2 fuera);

// A door. Size classes 0 and 1 without arch flags: a single door of boards with a brace, two
// ledges, two strap hinges and a knocker, then the lintel and sill. Anything else is `porton`.
// No glass: `malla` is empty.
Carpinteria puerta(const muros::VanoPuesto& v, std::uint64_t semilla, std::size_t madera,
                   Tamano tamano, glm::vec2 fuera);

// A two-leaf door or gate: per leaf (hinged at `izquierda`, then at `derecha`) its boards (under
// the round arch of `marca_b` rising to fill it), per ledge the ledge, its strap and two rows of
// nail heads, the knocker, and on the second leaf the meeting strip; then lintel and sill.
Carpinteria porton(const muros::VanoPuesto& v, std::uint64_t semilla, std::size_t madera,
                   glm::vec2 fuera);

} // namespace carpinteria
