// What the plaster phase of a wall run decides beside the skin itself: the plaster colours, the
// outline of a bare patch, the narrow piers between the two leaves of an opening, and the spans
// behind the plaster that get a mortar layer.
#pragma once

#include "muros/revoco.hpp"
#include "muros/tramo.hpp"

#include <glm/vec3.hpp>
#include <span>
#include <string_view>
#include <vector>

namespace muros {

// A plaster colour as offered for a wall: its name and sRGB colour.
struct ColorRevoco {
    std::string_view nombre;
    glm::vec3 srgb;
};

// The plaster colours, by `muros::Muro::revoco` index: "Crema" first.
std::span<const ColorRevoco> colores_revoco();

// The sRGB colour of a plaster colour index; an index past the table gives "Crema"'s.
glm::vec3 color_revoco(unsigned indice);

// How far (s, y) lies outside a bare patch, in metres near its rim: at most 0 inside. Within 3.5
// radii the outline wavers with two octaves of the patch's own noise.
float valor_calva(const revoco::Calva& calva, float s, float y);

// The narrow piers between the two leaves of one opening: for each pair of leaves with the same
// heights, lintel and arch whose gap is under 0.45, the rectangle of the gap from sill to lintel.
std::vector<Rectangulo> parteluces(std::span<const RectoEn> rectos);

// Spans that need a mortar layer behind the plaster, sorted by their start (stably) and merged
// where they touch or overlap; each span that starts a merged one is clipped to [ini, fin].
std::vector<Tira> unir_respaldos(std::vector<Tira> tiras, float ini, float fin);

} // namespace muros
