// The wall or fence stroke in progress and its shaping. While the straight mode is held the part
// drawn in it becomes a polyline turning in 45° steps from a reference direction; freehand parts
// are kept as drawn. Also the merge of node lists used when a stroke joins existing strokes, and
// the closing of a shape into a loop.
//
// Ground points (x, z) are held in glm::vec2 as (x, y), metres; angles are radians. Everything
// here is pure. Points that are not finite or lie beyond muros::trazo::LIMITE are skipped, so
// every output is finite.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace tarvel::recto {

// A turn of 45° and the turn above which a vertex is a sharp corner (25°), radians.
inline constexpr float PASO = 0.7853982f;
inline constexpr float GIRO_ESQUINA = 0.43633232f;

// One vertex of a shape: a ground point and whether the wall or fence stays sharp there.
struct Vertice {
    glm::vec2 punto{0.0f};
    bool esquina = false;

    bool operator==(const Vertice&) const = default;
};
using Forma = std::vector<Vertice>;

// One point of a stroke being merged: ground point, height (metres), corner flag, and the mark
// it carries (0 for shape points: a set mark lets the curve pass the point by).
struct Nodo {
    glm::vec2 punto{0.0f};
    float alto = 0.0f;
    bool esquina = false;
    std::uint8_t marca = 0;

    bool operator==(const Nodo&) const = default;
};

struct Trazo {
    std::vector<glm::vec2> puntos;      // ground points in drawing order; never empty
    std::vector<std::uint8_t> rectos;   // per point: 1 drawn in straight mode, 0 freehand
    glm::vec2 desfase{0.0f};            // from the press point to the existing end started from
    std::optional<glm::vec2> direccion; // unit outward direction of that end's stroke
    std::optional<glm::vec2> destino;   // the free end the stroke's end is held on
    bool cierra = false;                // the stroke closes on itself on release

    // A stroke started in the open at p.
    static Trazo nuevo(std::uint8_t recto, glm::vec2 p);
    // A stroke started on the existing end q by a press at p; `d` is the existing stroke's
    // outward direction there ((1, 0) when it has no usable length).
    static Trazo desde(std::uint8_t recto, glm::vec2 q, glm::vec2 p, glm::vec2 d);

    // The shape of the stroke. Straight runs go through `rectificar_desde` (the first one from
    // `direccion`), every vertex of theirs a corner; freehand runs are kept, shifted by where the
    // part before them ended, the shift fading over three times its length (at least 1 m). The
    // last freehand run is bent onto `destino`. With `final` a freehand run of 3 points or more
    // is reduced (`muros::trazo::reducir`, open, within `tolerancia`). A closing stroke is shaped
    // with its first point appended again. A stroke with no usable point gives the empty shape.
    Forma forma(bool final, float tolerancia) const;

    bool operator==(const Trazo&) const = default;
};

// The 45° polyline through raw points: the points simplified within 0.4 m, each simplified
// segment turned to the nearest multiple of 45° from the reference (the given direction, else the
// first segment of 0.0001 m or more), a segment running on in the same direction extending the
// last one, and a segment shorter than 0.2 m dropped. Starts at the first usable point; empty when
// there is none.
std::vector<glm::vec2> rectificar_desde(std::span<const glm::vec2> puntos,
                                        std::optional<glm::vec2> referencia);

// Where corner p1 goes when the segment p1 → p2 moves parallel to itself until its line passes
// through q: the meeting of the line through p0 along p1 − p0 with the line through q along
// p2 − p1. None when the two segments are within about 11.5° of parallel (|sin| ≤ 0.2) or any
// point is unusable.
std::optional<glm::vec2> correr_esquina(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 q);

// Joins a shape between the node list `antes` (ending at a joined end) and `despues` (starting at
// one): heights run along the shape's arc from the end before to the end after (`alto` when
// there are none), the shape's last vertex lands on the end after (or, with `mismo`, on the first
// node of `antes`: the other end of the same stroke), and the nodes about the joints get their
// corner flags again. With `mismo` and more than 3 nodes the result is a closed loop, given
// without its repeated last node. The answer is the nodes and whether they close.
std::pair<std::vector<Nodo>, bool> unir(std::span<const Nodo> antes, const Forma& forma,
                                        std::span<const Nodo> despues, bool mismo, float alto);

// Closes a shape of 4 points or more into a loop when its end lies within `d` of its start and
// some point lies at least 2·`alcance` (by default 2·d) from the start: drops the last point
// (first sliding the corner before it, on more than 4 points, so that the closing segment keeps
// its direction) and makes the first point a corner when it turns by more than 25°. False,
// changing nothing, otherwise.
bool cerrar(Forma& forma, float d, std::optional<float> alcance = std::nullopt);

} // namespace tarvel::recto
