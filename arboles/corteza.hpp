// Bark: a tube around every branch of the skeleton, in world coordinates. The section is not a
// circle: the trunk flares into four root buttresses at its foot and every branch carries shallow
// ridges that twist along it. Vertices are coloured from a small per-tree OKLCh palette banded by
// height (a dark foot band, the bark proper, a lighter band just below the crown, another tone
// inside it), with a slow noise in lightness and hue.
//
// Vertex layout, branch after branch in skeleton order: one ring of c vertices per point (c = 20
// for the trunk; 12 for a branch whose first radius is above 0.06 m, else 9), then one tip
// vertex. A branch of p points takes 6·c·(p − 1) + 3·c indices; its start is left open. Normals
// are the mesh's own (area-weighted triangle normals).
//
// The bark draws no random numbers: its variation comes from 32-bit hashes of the seed.
#pragma once

#include "arboles/esqueleto.hpp"
#include "motor/malla.hpp"

#include <cstdint>
#include <glm/vec3.hpp>

namespace arboles::corteza {

// The ring size of branch `k` whose first radius is `radio` metres.
inline std::uint32_t vertices_por_anillo(std::size_t k, float radio) {
    return k == 0 ? 20u : radio > 0.06f ? 12u : 9u;
}

// The bark of a skeleton (unit frame) for a tree standing at `pie` (y = 0) with height `alto`
// metres; `semilla` is the low 32 bits of the tree's seed, `abajo` the crown bottom (unit frame).
motor::malla::Malla corteza(const esqueleto::Esqueleto& esqueleto, glm::vec3 pie,
                            std::uint32_t semilla, float alto, float abajo);

} // namespace arboles::corteza
