// The sag of a roof cover: a height offset over the plan that is zero on the outer face of the
// walls, sinks towards the middle of each roof area like a loaded membrane, and lets the
// overhanging eaves waver a little. Beside it, the mitred outward offset of an outline that gives
// the two outlines the sag is built from.
//
// Plan points are ground points (x, z) in metres, held in glm::vec2 as (x, y). All arithmetic is in
// 32-bit floats, in a fixed order: the same outlines always give the same bytes.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <span>
#include <vector>

namespace tejados::combado {

// The most nodes along either axis of a sag grid. Up to 20.8 m of diagonal a grid has at most 31;
// larger roofs keep 0.8 m cells, which reach this cap only beyond 98 m of footprint, far more
// than any house. Past it the cells grow instead, so a field costs at most 128² nodes and 256
// sweeps (a few tens of milliseconds) however large the outline.
inline constexpr std::uint32_t NODOS_MAXIMOS = 128;

// The outline moved outward by d (outward for a counter-clockwise outline, inward for a negative
// d), one point per point: each point slides along the bisector of its two side normals so that
// both sides move by d, but never further than 3d (sharp spikes). A non-finite d leaves the
// outline as it is; a non-finite point stays non-finite and does not spoil its neighbours.
std::vector<glm::vec2> desplazar(std::span<const glm::vec2> puntos, float d);

// The sag field of one roof cover. Node (i, j) lies at origen + celda × (i, j) and is stored at
// j × ancho + i. The empty value (no grids, every number 0) is a roof without sag.
struct Combado {
    // The membrane shape at each node, largest value 1 (all 0 for a flat membrane); 0 at nodes
    // outside the eaves outline.
    std::vector<float> forma;
    // Signed distance from each node to the wall-face outline: negative inside, positive over the
    // overhang.
    std::vector<float> distancia;
    glm::vec2 origen{0.0f, 0.0f};
    std::uint32_t ancho = 0;
    std::uint32_t fondo = 0;
    float celda = 0.0f;
    // Depth of the sag in metres where forma is 1.
    float amplitud = 0.0f;
    // The overhang, over which the eaves waviness fades in.
    float vuelo = 0.0f;
    // Seed of the eaves noise; 0 when built, set when the cover is reseeded.
    std::uint32_t semilla = 0;

    // The sag of the eaves outline `alero` with the wall-face outline `muro` inside it and the
    // overhang `vuelo`. Fewer than 3 eaves points, or any point or overhang that is not finite or
    // lies beyond muros::trazo::LIMITE, give the empty field.
    static Combado nuevo(std::span<const glm::vec2> alero, std::span<const glm::vec2> muro,
                         float vuelo);

    // A grid (forma or distancia) bilinearly interpolated at (x, z), clamped to the border nodes;
    // 0 for an empty grid or one that does not match the field's size.
    float en(std::span<const float> grid, float x, float z) const;

    // The height offset at (x, z), negative downward: the membrane sag, faded in over the first
    // 1.2 m inside the wall face, plus the eaves waviness over the overhang. 0 for the empty field
    // and for non-finite points.
    float h(float x, float z) const;

    bool operator==(const Combado&) const = default;
};

} // namespace tejados::combado
