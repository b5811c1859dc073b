// The join record of a wall or fence stroke in progress: the free ends it started from and
// reached, and the handle it was started from. The joining itself comes with the drawing tools.
#pragma once

#include "tarvel/obra.hpp"

#include <cstdint>
#include <optional>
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

    bool operator==(const Enlace&) const = default;
};

} // namespace tarvel::mundo::unir
