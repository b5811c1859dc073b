// The painted paths: a square grid of coverage bytes over the ground that the path brush paints and
// the path eraser clears. It is the one record of where paths lie; walls and fences ask it through
// a probe, the ground texture, the undo tiles and the export read its cells directly.
//
// Cell (ix, iz) is entry iz·lado + ix of `celdas` (rows along z, columns along x): readers index
// the bytes themselves, so this order is part of the contract. Its centre lies at
// (origen_x + celda·(ix + 0.5), origen_z + celda·(iz + 0.5)), in metres on the ground plane.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <utility>
#include <vector>

namespace caminos {

// The largest grid side made: 8192 cells (64 MiB). The world's grid has 1280.
inline constexpr std::uint32_t LADO_MAXIMO = 8192;

// A rectangle of cells: first column, first row, end column, end row (ends exclusive).
using Rectangulo = std::array<std::uint32_t, 4>;

struct Caminos {
    std::vector<std::uint8_t> celdas; // 0 no path … 255 full path, lado × lado
    float origen_x = 0.0f;            // ground x of the outer edge of column 0
    float origen_z = 0.0f;            // ground z of the outer edge of row 0
    float celda = 0.0f;               // side of a cell, metres
    std::uint32_t lado = 0;           // cells per side

    // An unpainted grid of ⌈tamano / celda⌉ cells a side centred on the ground origin. A cell that
    // is not a finite positive size, or a side that is not finite, gives the empty grid (side 0);
    // a side beyond LADO_MAXIMO cells is cut to it. The world's grid is nuevo(160, 0.125).
    static Caminos nuevo(float tamano, float celda);

    // The coverage at a ground point, 0…1: bilinear between the cell centres, cells off the grid
    // counting 0 (so it fades to 0 within half a cell of the edge). A point that is not finite
    // reads 0. Reads at most four cells and never allocates.
    float en(float x, float z) const;

    // One dab of the soft round brush of radius r about (x, z): 1 within 0.6·r, falling to 0 at r
    // with a smoothstep. Painting raises each cell to the dab's value, erasing lowers it to 255
    // minus that value; cells at r or beyond keep theirs. The result is the brush's square of
    // cells clipped to the grid (whether or not a byte changed): every changed cell lies in it.
    // None when that square is empty, the radius is not a finite positive number or the centre is
    // not finite.
    std::optional<Rectangulo> pintar(bool borrar, float x, float z, float r);

    // The ground rectangle (low corner, high corner) bounding the outer edges of every painted
    // cell; none when no cell is painted.
    std::optional<std::pair<glm::vec2, glm::vec2>> zona() const;

    bool operator==(const Caminos&) const = default;
};

} // namespace caminos
