// The plaster skin of a building wall: a thin wavy coat at a fixed distance from the wall's axis,
// meshed by marching squares over a grid of arc lengths along the stroke and heights, with holes
// where a coverage function says the masonry shows; and the rows, bare patches and loose-stone
// points the wall generator feeds it with.
//
// Positions on the wall are (s, y): arc length along the run's stroke and height above the ground.
#pragma once

#include "motor/malla.hpp"
#include "muros/trazo.hpp"

#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <span>
#include <vector>

namespace muros::revoco {

using Trazo = trazo::Trazo;

// One grid row: its height and the course it belongs to.
struct Fila {
    float altura;
    std::uint32_t hilada;
    bool operator==(const Fila&) const = default;
};

// One course of the wall: its base height and its height.
struct Hilada {
    float base;
    float alto;
};

// A point on the wall face.
struct Punto {
    float s;
    float y;
    bool operator==(const Punto&) const = default;
};

// One coat to mesh.
struct Mano {
    std::optional<float> canto;  // depth the free edges are turned in to; none: not turned
    const Trazo& trazo;          // the axis the coat follows
    std::span<const Fila> filas; // grid rows, bottom up
    std::function<bool(float s, float y)> borde; // true where a free edge stays as it is
    std::uint64_t semilla;                       // phase of the surface wobble
    float inicio, fin;                           // arc-length range of the columns
    float fuera;     // +1 or −1: the side of the stroke the coat lies on
    float hondo;     // distance of the coat from the stroke's axis, metres
    glm::vec3 color; // sRGB
    float brillo;    // factor on the linear colour
    float hundido;   // lowered from every vertex height
};

// The coverage of the face at (s, y) on a row of the given course: above 0 is covered. Finite.
using Campo = std::function<float(float s, float y, std::uint32_t hilada)>;

// The coat's mesh: marching squares over columns at most 0.16 m apart and the given rows, vertices
// shared between cells, wound to face the coat's side; with `canto`, each free edge that `borde`
// does not keep is turned in towards the wall by a quad. Fewer than two rows, or nothing covered,
// give an empty mesh. `muestrear` then `mallar` into an empty mesh.
motor::malla::Malla piel(const Mano& mano, const Campo& campo);

// The stroke at a column's arc length: its point, the outward normal of its segment and the
// smoothed tangent.
struct Columna {
    glm::vec2 punto, normal, tangente;
};

// A coat with its coverage sampled on its grid, and the room its mesh takes: the first half of
// `piel`. Several coats can be sampled first and then meshed one after another into one mesh
// reserved once. It holds values only; the stroke and the edge test are handed to `mallar`.
struct Rejilla {
    std::optional<float> canto;
    float fase = 0.0f;     // of the surface wobble
    float fuera = 1.0f;    // the coat's side
    float hondo = 0.0f;    // its distance from the stroke's axis
    float hundido = 0.0f;  // lowered from every vertex height
    glm::vec3 base{0.0f};  // linear colour times `brillo`
    std::vector<float> ss; // column arc lengths
    std::vector<Columna> columnas;
    std::vector<float> alturas; // row heights
    std::vector<float> v;       // coverage, a row after another; empty: no mesh
    std::size_t vertices = 0;   // the mesh's vertices, at most
    std::size_t indices = 0;    // and indices, at most
};

// Samples `campo` once per grid node, rows outer and columns inner, and counts the mesh.
Rejilla muestrear(const Mano& mano, const Campo& campo);

// Appends the mesh of a coat sampled on `trazo` to `malla`, its indices raised by the vertices
// already there, as `Malla::juntar` of `piel` would; `borde` as the coat's. Reserves room for it
// unless already there.
void mallar(const Rejilla& rejilla, const Trazo& trazo,
            const std::function<bool(float s, float y)>& borde, motor::malla::Malla& malla);

// Grid rows for the courses, bottom up: each course's base and top pulled in by 1 mm, and courses
// where `partir`(base, top) holds split into parts no taller than 0.13 m.
std::vector<Fila> filas(std::span<const Hilada> hiladas,
                        const std::function<bool(float y0, float y1)>& partir);

// A bare patch: an ellipse on the face where the plaster has fallen.
struct Calva {
    float medio_ancho; // semi-axis along the wall, metres
    float medio_alto;  // semi-axis upwards
    float centro;      // arc length of the centre
    float altura;      // height of the centre
    std::uint32_t semilla;
    bool operator==(const Calva&) const = default;
};

// The bare patches of a run: low ones near the ground, upper ones scattered over tall walls (one
// per 2.5 m above 3 m), and ones just under the plastered height. `lado`: the run is a side of a
// closed wall, whose patches like to sit by its corners.
std::vector<Calva> calvas(bool lado, std::uint64_t semilla, float largo, float coronacion_maxima,
                          float alto_calvas);

// Candidate points for loose stones showing through the plaster, clustered low on the wall.
std::vector<Punto> sueltas(std::uint64_t semilla, float largo, float alto);

} // namespace muros::revoco
