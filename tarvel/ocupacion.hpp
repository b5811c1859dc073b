// The ground occupancy grid: one byte per ground cell, 255 where a wall, house, fence post or
// trunk stands and fading to 0 around it, so that grass and bare-ground colour keep off the
// objects' feet. It has the path grid's layout (caminos::Caminos): cell (x, z) is byte
// z·lado + x, its corner at origen + celda·(x, z). The renderer receives it as the second channel
// of the ground mask.
//
// Ground points (x, z) are held in glm::vec2 as (x, y), metres. A rectangle of cells is
// (x0, z0, x1, z1), ends exclusive (caminos::Rectangulo). Everything here is pure apart from
// `rehacer`, which writes only the cells of the rectangle it is given; main thread.
#pragma once

#include "caminos/caminos.hpp"

#include <cstdint>
#include <glm/common.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace tarvel::ocupacion {

using Rectangulo = caminos::Rectangulo;

// An object's footprint on the ground. It borrows the generated data it describes and lives only
// during one refresh.
struct Huella {
    // A polyline with a half width: a wall's generated ground polyline, half its thickness.
    struct Linea {
        float medio_ancho = 0.0f;
        std::span<const glm::vec2> puntos;
    };
    // A closed polygon: a building's generated ground outline (the closing edge is implied).
    struct Poligono {
        std::span<const glm::vec2> puntos;
    };
    // Discs (x, z, radius): a fence's post circles.
    struct Discos {
        std::span<const glm::vec3> discos;
    };
    // One disc: a tree's foot with its trunk radius.
    struct Disco {
        float radio = 0.0f;
        glm::vec2 centro{0.0f};
    };

    std::variant<Linea, Poligono, Discos, Disco> forma;
};

struct Ocupacion {
    std::vector<std::uint8_t> celdas; // lado × lado, row by row; 0 free … 255 occupied
    glm::vec2 origen{0.0f};           // ground corner of cell (0, 0)
    float celda = 0.0f;               // cell side, metres
    std::uint32_t lado = 0;           // cells per side

    // A free grid with the layout of the path grid: the world's is 1280 × 1280 cells of 0.125 m
    // from (−80, −80).
    static Ocupacion de(const caminos::Caminos& caminos);

    // The cells a footprint can touch: its box (a wall's grown by its half width, discs by their
    // radii) grown by one cell and 0.75 m, clipped to the grid. None for a footprint without
    // points or discs, one off the grid, or one with a non-finite coordinate.
    std::optional<Rectangulo> celdas_de(const Huella& huella) const;

    // Recomputes the cells of `rectangulo` (clipped to the grid) from every footprint: clears
    // them, then each cell keeps the largest coverage byte any footprint gives it at its centre,
    // so the order of the footprints does not matter. Rows are computed 16 cells at a time; the
    // bytes are exactly those of `rehacer_celda_a_celda`.
    void rehacer(const Rectangulo& rectangulo, std::span<const Huella> huellas);

    // The same result computed one cell at a time: the reference the vector path is held to.
    void rehacer_celda_a_celda(const Rectangulo& rectangulo, std::span<const Huella> huellas);

    bool operator==(const Ocupacion&) const = default;
};

// The smallest rectangle holding both (an empty rectangle counts as nothing).
Rectangulo unir(const Rectangulo& a, const Rectangulo& b);
std::optional<Rectangulo> unir(const std::optional<Rectangulo>& a,
                               const std::optional<Rectangulo>& b);

} // namespace tarvel::ocupacion
