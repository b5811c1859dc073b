// The leaf atlas: four painted leaf sprigs in a 2 × 2 atlas, shared by the leaf cards of every
// tree. Painted once, procedurally, into a 512 × 512 canvas of linear float RGBA, then reduced to a
// mip chain whose alpha coverage stays that of the full-size level, so that alpha-tested cards do
// not thin out with distance. The leaves are one grey: a card's own colour tints them.
//
// Tiles: tile t covers columns 256·(t & 1) … +255 and rows 256·(t >> 1) … +255 (0 top-left, 1
// top-right, 2 bottom-left, 3 bottom-right). Tile space: x 0 … 1 left to right, y 0 … 1 from the
// tile's bottom row to its top row. The result depends on nothing: the same bytes in every run.
#pragma once

#include "muros/azar.hpp"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

namespace arboles::textura {

inline constexpr std::uint32_t LADO = 512;  // canvas side, pixels
inline constexpr std::uint32_t NIVELES = 6; // 512 … 16

// One painted leaf, in tile space.
struct HojaPintada {
    glm::vec2 base;      // where the leaf starts
    glm::vec2 direccion; // unit, from base to tip
    float largo;
    float ancho;     // largest width
    glm::vec3 color; // linear grey
};

// The canvas: LADO × LADO pixels row by row from the top, (r, g, b, a) linear, not premultiplied.
using Lienzo = std::vector<glm::vec4>;

// One 8-bit RGBA image, `lado` × `lado`, rows from the top, colour sRGB-encoded.
struct Imagen {
    std::uint32_t lado = 0;
    std::vector<std::uint8_t> rgba;

    bool operator==(const Imagen&) const = default;
};

// The mip chain: six images of sides 512, 256, 128, 64, 32 and 16.
std::vector<Imagen> niveles();

// Paints the sprig of tile `tesela` (0 … 3) into the canvas (LADO² pixels) from the stream: a
// leaf limit of 8 to 11 (one draw), up to 400 placement attempts, each leaf over those whose base
// lies lower, then the background fill that gives transparent texels the leaf grey. Returns the
// leaves in painting order.
std::vector<HojaPintada> pintar_ramillete(muros::azar::Azar& azar, std::uint32_t tesela,
                                          Lienzo& lienzo);

// The image of `lado`² float pixels: each channel clamped to [0, 1], colour sRGB-encoded, times
// 255, rounded halves away from zero.
Imagen a_imagen(std::uint32_t lado, const std::vector<glm::vec4>& pixeles);

} // namespace arboles::textura
