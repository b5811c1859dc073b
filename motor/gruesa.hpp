// Coarse copies of kit variants, for pieces that cover few pixels, and the test that a mesh is
// closed. No GPU: the renderer builds the copies at upload, tests check every kit's copies.
#pragma once

#include "motor/malla.hpp"

#include <array>
#include <cstddef>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <span>
#include <vector>

namespace motor::malla {

// Cells per side of a variant's box in its first coarse copy (variante_gruesa may take more).
// Twelve: on eight, the joints between stones of a wall grow deep enough that the back-face
// picture sees into them at grazing angles.
inline constexpr float CELDAS_GRUESA = 12.0f;
// The renderer's coarse levels, finest first: a piece far enough away for a coarser grid's moves
// takes that copy. A slate has no lighter copy on twelve cells (its lattice is already that
// coarse), one of a quarter of its triangles on four.
inline constexpr std::array<float, 5> CELDAS_GRUESAS{CELDAS_GRUESA, 6.0f, 4.0f, 3.0f, 2.0f};

// A coarse copy and the grid it was made on.
struct Gruesa {
    Malla malla;
    // Cells per side of the mesh's box; 0 when the copy is the mesh itself (no grid tried gave a
    // sound copy, or the input could not be gridded).
    float celdas = 0.0f;
};

// One coarse copy by vertex clustering on a grid of `celdas` cells per side of the mesh's box:
// each cell's vertices move to one point and keep apart only by normal direction (hard
// edges stay hard) with their mean normal and colour. A triangle with two corners in one cell is
// dropped, and so is each pair of triangles over the same three cells in opposite windings: both
// keep every edge between cells used as often in one direction as in the other, so a closed mesh
// gives a closed copy and an open one keeps its border's image. Each cell's point is pushed out
// along the cell's mean normal until none of its vertices lies outside, so the copy does not cut
// the corners that neighbouring pieces rely on to hide what is behind them. Empty when a cell
// holds faces of opposite directions (two sides of a thin part would press into one sheet) or a
// kept triangle would turn by more than 60° from the triangle it was (the start of a fold, whose
// culled face would open a hole of light). The same mesh gives the same bytes.
Malla agrupar(const Malla& m, float celdas);

// The coarse copy of a variant: `agrupar` on `celdas` cells, else on 1.5 and 2 times as many,
// the first that has no fold and no more loose edges than the mesh (`aristas_sueltas`), when it
// keeps at most 60 % of the triangles; else the mesh itself. Bad input (no triangles, a non-finite
// box, `celdas` under 1 or not finite) gives the mesh itself.
Gruesa variante_gruesa(const Malla& m, float celdas);

// `variante_gruesa` on each of the grids `celdas`, in order: the same copies, the mesh's own loose
// edges counted once.
std::vector<Gruesa> variantes_gruesas(const Malla& m, std::span<const float> celdas);

// Edges of a mesh left open: with vertices of equal position taken as one, the ordered pairs
// (a, b) used by more or fewer triangles than (b, a). 0 for a closed surface, however folded;
// triangles with an index past the vertices are skipped.
std::size_t aristas_sueltas(const Malla& m);

// What a kit upload computes from one variant's mesh alone: the sphere round its vertices (the
// centre of their box, the farthest vertex from it; zero without vertices), their box (zero
// without vertices) and its copies on each of CELDAS_GRUESAS (`variantes_gruesas`).
struct CopiasVariante {
    glm::vec4 esfera{0.0f};
    glm::vec3 lo{0.0f}, hi{0.0f};
    std::vector<Gruesa> copias;
};

// `CopiasVariante` of each mesh, in order, on the bounded threads (motor/hilos.hpp): the same
// bytes on every thread count. Any thread may call it, e.g. to make a kit's copies ahead of its
// upload (render::Receptor::poner_kit).
std::vector<CopiasVariante> copias_de(std::span<const Malla> variantes);

} // namespace motor::malla
