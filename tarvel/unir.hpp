// Joining the ends of wall and fence strokes: the join record of the stroke in progress (the free
// ends it started from and reached, the handle it was started from), the choice of the end a new
// stroke starts from, the snapping of its far end onto a free end while it is drawn, and the
// merge of the drawn shape with the strokes it joins.
//
// Every operation is written once for walls (`muros::Muro`) and fences (`vallas::Valla`), and
// takes the list of strokes without the one being drawn (in the world: its list without the last
// element). Pure: the answers are values; `imantar` writes only the stroke and record it is given.
// A free end is the first or last point of an open stroke of 2 points or more.
#pragma once

#include "tarvel/obra.hpp"
#include "tarvel/recto.hpp"

#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace tarvel::mundo::unir {

// One end of an open stroke: its index in the wall or fence list, and whether it is the last
// point (false: the first).
struct Extremo {
    std::uint64_t indice = 0;
    bool al_final = false;

    bool operator==(const Extremo&) const = default;
};

struct Enlace {
    // The free-end handle the stroke was started from by a press, with the handle selection
    // taken at that press.
    std::optional<std::pair<Tirador, std::vector<Tirador>>> partes;
    std::optional<Extremo> inicio; // the existing end the stroke starts from
    std::optional<Extremo> fin;    // the existing end its far end will be joined to
    std::uint64_t semilla = 0;     // seed of the new object when the stroke joins nothing
    bool es_valla = false;         // a fence stroke (else a wall)

    // The strokes named by `inicio` and `fin`, ascending, without repeats: the strokes merged
    // into the drawn one, to be removed from the highest index down.
    std::vector<std::uint64_t> juntas() const;

    bool operator==(const Enlace&) const = default;
};

// A free end with its point.
struct Libre {
    Extremo extremo;
    glm::vec2 punto{0.0f};
};

// Every free end: per open stroke of 2 points or more, by ascending index, its first point and
// then its last.
template <typename T>
std::vector<Libre> extremos(std::span<const T> trazos);

// The free end nearest to p strictly within `radio` that `acepta` accepts; on equal distances the
// first in `extremos` order. An end whose distance is not a number is never picked.
template <typename T>
std::optional<Libre> extremo_cerca(std::span<const T> trazos, glm::vec2 p, float radio,
                                   const std::function<bool(const Libre&)>& acepta);

// Starts a stroke at p: on the nearest free end strictly within `iman` (`recto::Trazo::desde`,
// heading out of that stroke), which is answered too, else in the open.
template <typename T>
std::pair<recto::Trazo, std::optional<Extremo>>
empezar(std::span<const T> trazos, std::uint8_t recto, glm::vec2 p, float iman);

// One pointer step at p: updates the stroke's `cierra` (a stroke started in the open, of 6 points
// or more that went at least 2R from its first point, closes within r of it and lets go beyond
// R), the record's `fin` and the stroke's `destino` (a free end caught within r, held until the
// pointer goes R away; none while the stroke has not left its start or closes; never the end
// started from, nor an end within R of the first point). True when the shape must be rebuilt.
// False, changing nothing, for a stroke with no points or an unusable p.
template <typename T>
bool imantar(recto::Trazo& trazo, Enlace& enlace, std::span<const T> trazos, glm::vec2 p, float r,
             float R);

// The stroke that the shape becomes merged with the strokes at the record's ends: a copy of the
// stroke started from (else of the one reached, else a new stroke of the record's seed, 1.1 m
// high) that keeps its direction of travel and its other fields, with the merged points, heights,
// corners, marks (travelling with their points; empty when no joined stroke had any) and closed
// flag; a wall reached from another wall takes in its weathering too. An end naming no open
// stroke of 2 points or more is treated as absent.
template <typename T>
T unida(std::span<const T> trazos, const recto::Forma& forma, const Enlace& enlace);

// One node per point: heights from `alturas` (the last repeats, 1.1 with none), corner flags from
// `es_esquina` and marks from `marcas` (clear where missing).
std::vector<recto::Nodo> nodos(std::span<const glm::vec2> puntos, std::span<const float> alturas,
                               const std::vector<bool>& es_esquina,
                               std::span<const std::uint8_t> marcas = {});

// A node list split into per-point lists of one length.
struct Partes {
    std::vector<glm::vec2> puntos;
    std::vector<float> alturas;
    std::vector<bool> es_esquina;
    std::vector<std::uint8_t> marcas;
};
Partes partes(std::span<const recto::Nodo> nodos);

} // namespace tarvel::mundo::unir

namespace tarvel::mundo {

// Writes a shape into a stroke's lists: its points and corner flags, and every height the
// stroke's first height before the call (1.1 when it had none).
void con_forma(std::vector<glm::vec2>& puntos, std::vector<float>& alturas,
               std::vector<bool>& es_esquina, const recto::Forma& forma);

} // namespace tarvel::mundo
