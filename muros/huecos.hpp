// Where a wall run is cut: the junction with building feet, path gaps turned into cuts, and the
// placement of requested openings on course tops.
#pragma once

#include "muros/muro.hpp"
#include "muros/trazo.hpp"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace muros {

// One course of a run: base height and height; each course starts where the one below ends.
struct Hilada {
    float y;
    float h;
    float cima() const { return y + h; }
    bool operator==(const Hilada&) const = default;
};

// Where a run meets building feet, from the signed foot distance along it.
struct Junto {
    // Arc-length intervals where the stroke runs more than 0.12 m inside a foot; −1 when the
    // stroke starts inside, L + 1 when it ends inside.
    std::vector<std::pair<float, float>> dentro;
    // (arc length, sense) where the foot distance changes sign: −1 leaving a building, +1 entering.
    std::vector<std::pair<float, float>> cruces;

    // New ends for a path gap [a, b], so that the gap stops 0.3 m clear of a building wall.
    std::pair<std::optional<float>, std::optional<float>> estribos(float a, float b) const;
};

// Building and reading cuts.
Hueco hueco_paso(float desde, float hasta, std::optional<Arco> arco);
Hueco hueco_recto(float desde, float hasta, const Recto& recto);
const Recto* recto_de(const Hueco& hueco);       // the leaf record of a `Recto` cut, or none
std::optional<Arco> arco_de(const Hueco& hueco); // the arch of either kind of cut, if any

// Path gaps (arc-length intervals) become cuts of kind `Paso`: gaps narrower than 0.3 m leave the
// wall whole, gaps reaching an end of the run are open to that end, the others are arched when
// the wall is tall enough above them.
std::vector<Hueco> huecos(const std::vector<std::pair<float, float>>& pasos, const Junto& junto,
                          float largo, const std::vector<Hilada>& hiladas,
                          const std::function<float(float)>& coronacion, float alto_piedra);

// An opening as placed (or refused) and its leaf cuts (none when refused).
struct Colocado {
    VanoPuesto puesto;
    std::vector<Hueco> cortes;
};

// Places the requested openings in order: sill and lintel on course tops (`cimas`, bottom up),
// checked against the run's end margins, the wall top and what was placed before (the path-gap
// cuts `pasos` and the openings placed earlier).
std::vector<Colocado> poner_vanos(const std::vector<Vano>& vanos, const trazo::Trazo& trazo,
                                  bool cerrado, float largo, const std::vector<float>& cimas,
                                  const std::function<float(float)>& coronacion,
                                  float margen_inicio, float margen_fin, bool ensanchar,
                                  const std::vector<Hueco>& pasos, float grosor);

} // namespace muros
