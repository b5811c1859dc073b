// Openings of a wall: the doors and windows asked for, the openings as placed, why one is refused,
// and the cuts that the stone laying must respect.
//
// Arc lengths run along the wall run's smoothed stroke; heights are metres above its ground.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <iosfwd>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

namespace muros {

// One opening asked for on a wall.
struct Vano {
    std::uint64_t indice = 0; // which opening of the building; copied to the placed opening
    glm::vec2 sitio{0.0f};    // its centre is the stroke point nearest to this ground point
    float ancho = 0.0f;
    float alfeizar = 0.0f; // sill height; 0 or less for a door
    float alto = 0.0f;     // clear height
    float valor_a = 0.0f;  // clearance kept free on each side against other openings
    float valor_b = 0.0f;  // width of a central mullion; above 0 the opening has two leaves
    bool ventana = false;
    bool marca_a = false; // wide: one long lintel stone bearing 0.17 m on each jamb
    bool marca_b = false; // arched: a semicircular arch springs from the lintel height

    bool operator==(const Vano&) const = default;
};

// Why an opening was refused.
enum class Rechazo : std::uint8_t {
    Esquina = 0, // reaches into the margin at an end or corner of the run
    Otro = 1,    // overlaps a path gap or an opening placed before it
    Techo = 2,   // no sill and lintel fit on the courses under the wall top
    Union = 3,   // lies where two buildings join
};

// "Esquina", "Otro", "Techo", "Union".
std::string_view nombre(Rechazo r);
std::ostream& operator<<(std::ostream& os, Rechazo r);

// One leaf of a two-leaf opening: the same seven values a placed opening holds for itself.
struct MitadVano {
    glm::vec2 inicio{0.0f};
    glm::vec2 direccion_inicio{0.0f};
    glm::vec2 fin{0.0f};
    glm::vec2 direccion_fin{0.0f};
    glm::vec2 centro{0.0f};
    glm::vec2 direccion{0.0f}; // unit, from `inicio` to `fin`
    float ancho = 0.0f;        // straight distance from `inicio` to `fin`

    bool operator==(const MitadVano&) const = default;
};

// One opening as placed in a wall run. A refused opening keeps its position and fallback heights
// so that the building can still show it.
struct VanoPuesto {
    std::uint64_t indice = 0;
    glm::vec2 centro{0.0f};
    glm::vec2 direccion{0.0f}; // unit, from `izquierda` to `derecha`
    glm::vec2 izquierda{0.0f};
    glm::vec2 direccion_izquierda{0.0f};
    glm::vec2 derecha{0.0f};
    glm::vec2 direccion_derecha{0.0f};
    // The two leaves of an opening with a mullion, first leaf first; absent on a single opening.
    std::optional<std::array<MitadVano, 2>> mitades;
    float ancho = 0.0f;    // straight distance from `izquierda` to `derecha`
    float alfeizar = 0.0f; // sill height − 0.03, not below 0
    float dintel = 0.0f;   // lintel underside (arch spring) − 0.03
    float cima = 0.0f;     // lintel top (arch crown) − 0.03
    float grosor = 0.0f;   // the wall's thickness
    bool puesto = false;
    bool marca_a = false;
    bool marca_b = false;
    std::optional<Rechazo> rechazo; // empty when placed

    bool dos_hojas() const { return mitades.has_value(); }

    // Leaf i alone (0 the first, any other the second) of a two-leaf opening, as a single opening
    // with the whole one's heights and state; a single opening unchanged.
    VanoPuesto mitad(std::size_t i) const;

    bool operator==(const VanoPuesto&) const = default;
};

// A semicircular arch over a cut.
struct Arco {
    float centro = 0.0f;   // arc length of its axis
    float radio = 0.0f;    // inner radius
    float arranque = 0.0f; // spring height
    float espesor = 0.0f;  // ring thickness

    bool operator==(const Arco&) const = default;
};

// A path gap: open over its whole height unless arched.
struct Paso {
    std::optional<Arco> arco;

    bool operator==(const Paso&) const = default;
};

// One leaf of a placed opening.
struct Recto {
    std::optional<std::pair<float, float>> dintel_largo; // arc-length span of a long lintel stone
    std::optional<Arco> arco;
    float alfeizar = 0.0f; // sill height
    float dintel = 0.0f;   // lintel underside
    float cima = 0.0f;     // lintel top
    bool ventana = false;

    bool operator==(const Recto&) const = default;
};

// One cut of a wall run, as the stone laying sees it.
struct Hueco {
    std::variant<Paso, Recto> forma;
    float desde = 0.0f; // arc length where it starts
    float hasta = 0.0f; // where it ends

    // May a stone stand at arc length x with its base at height y and height h?
    bool deja(float x, float y, float h) const;

    bool operator==(const Hueco&) const = default;
};

} // namespace muros
