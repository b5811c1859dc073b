// The slate kit "pizarras": every slate a roof lays is a piece naming one variant of this list. A
// variant is a thin box with rounded, chipped corners, a slight twist and bow and a faint grey
// mottling, scaled into the unit box: x across the slate, y through it, z along it. The end
// z = +0.5 keeps its full brightness; the end z = −0.5 is the one the shadowed copies darken and
// the tapered copies narrow.
//
// The order of the variants is a contract with the roof generators that pick them by number. For n
// base variants there are 2n + 20 meshes:
//
//   0 … n−1            base variant i, shadowed
//   n … 2n−1           base variant i, plain
//   2n + 4k + 2j       base variant (j mod n), j = 0, 1, tapered by AHUSADOS[k], shadowed
//   2n + 4k + 2j + 1   the same tapered copy, plain
#pragma once

#include "motor/malla.hpp"
#include "motor/piezas.hpp"
#include "muros/azar.hpp"

#include <array>
#include <cstdint>
#include <span>

namespace tejados::kit {

// Break positions of the base box along each axis. The z break 0.5 − 0.43 is that float difference
// (0.069999993), where the shadow ramp has its middle knee, not the float nearest to 0.07.
inline constexpr std::array<float, 7> CORTES_X{-0.5f, -0.44f, -0.24f, 0.0f, 0.24f, 0.44f, 0.5f};
inline constexpr std::array<float, 2> CORTES_Y{-0.5f, 0.5f};
inline constexpr std::array<float, 8> CORTES_Z{-0.5f, -0.43f, -0.12f, 0.5f - 0.43f,
                                               0.15f, 0.3f,   0.44f,  0.5f};

// Width left at the z = −0.5 end of the tapered copies, in the order of k.
inline constexpr std::array<float, 5> AHUSADOS{0.8f, 0.6f, 0.4f, 0.22f, 0.06f};

// Layout of a kit of `n` base variants (n ≥ 1).
inline constexpr std::uint32_t sombreada(std::uint32_t i) {
    return i;
}
inline constexpr std::uint32_t llana(std::uint32_t n, std::uint32_t i) {
    return n + i;
}
// Tapered copy j (0 or 1) with taper k; the plain mesh is the next index.
inline constexpr std::uint32_t ahusada(std::uint32_t n, std::uint32_t k, std::uint32_t j) {
    return 2 * n + 4 * k + 2 * j;
}
inline constexpr std::uint32_t variantes(std::uint32_t n) {
    return 2 * n + 20;
}

// The welded surface lattice of a box through the given breaks (each list ascending): a lattice
// point shared by several faces is one vertex, created white with the outward normal of the first
// face that asks for it, in order of first request. Faces run x, y, z, each low then high; every
// triangle faces outwards. A face whose two in-plane axes do not both have two breaks is skipped.
motor::malla::Malla cubo(std::span<const float> x, std::span<const float> y,
                         std::span<const float> z);

// One base variant, drawn from `azar` in exactly seven draws.
motor::malla::Malla pizarra(muros::azar::Azar& azar);

// A copy of `malla` whose colours are darkened towards z = −0.5: unchanged for z ≥ 0.15, 0.62 at
// z = 0.07 and 0.30 for z ≤ −0.12, smooth between.
motor::malla::Malla con_sombra(const motor::malla::Malla& malla);

// The whole kit for `n` base variants drawn in order from one stream seeded with `semilla`. The
// tapered copies are made from base variants 0 and 1, so a count of 0 is taken as 1. The world
// builds it with (8, 2026).
motor::piezas::Kit pizarras(std::uint32_t n, std::uint64_t semilla);

} // namespace tejados::kit
