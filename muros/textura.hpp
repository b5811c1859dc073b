// The detail textures: tileable relief for stone, plaster and bark, built procedurally.
//
// Each layer is a 512 × 512 height field in millimetres, made only of periodic noise and features
// stamped with wrap-around, so the tile repeats without seams. From it come a hollows factor and
// eight mip levels (512 down to 4 texels) of RGBA bytes: a tangent-space normal in red, green and
// blue (x to the right, y up the texture, z out of the surface, each (n + 1) / 2 in 0..255) and in
// alpha the factor the surface colour is multiplied by, darker in the hollows. All streams and
// noise seeds are fixed, so every call gives the same bytes.
#pragma once

#include "motor/detalle.hpp"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace muros::textura {

// A square field of heights: `valores` row-major, `lado` × `lado`, row 0 at the top of the image.
struct Alturas {
    std::vector<float> valores;
    std::uint32_t lado = 0;

    // A field of half the side (rounded down), each value the mean of the 2 × 2 block it covers.
    Alturas mitad() const;
};

// A square RGBA image, 8 bits per channel, row-major from the top: 4 × lado × lado bytes.
struct Imagen {
    std::uint32_t lado = 0;
    std::vector<std::uint8_t> rgba;
};

// A square RGB image, 8 bits per channel, row-major from the top: 3 × lado × lado bytes.
struct ImagenRgb {
    std::uint32_t lado = 0;
    std::vector<std::uint8_t> rgb;
};

// The side of level 0 and the number of levels of every layer.
inline constexpr std::uint32_t LADO = 512;
inline constexpr std::size_t NIVELES = 8;

// The measures of a layer: `paso`, the height (mm) of one texel's width at level 0, which divides
// height differences and sets the hollows blur; `relieve`, the multiplier of the slopes in the
// normal map; `tamano`, the length in metres one tile covers on a surface.
struct Medidas {
    float paso;
    float relieve;
    float tamano;
};
Medidas medidas(motor::detalle::Detalle capa);

// Periodic value noise over the 512 tile at texel (columna, fila), with px cells across and py
// down (both at least 1, else 0): the corner values of 2D value noise with the lattice indices
// wrapped, smooth-stepped along x and then y. In [−1, 1]; repeats exactly across the tile, and
// texels past the tile wrap into it.
float ruido_periodico(std::uint32_t columna, std::uint32_t fila, std::uint32_t px, std::uint32_t py,
                      std::uint32_t semilla);

// One term of a noise sum: peso × ruido_periodico(·, ·, px, py, semilla).
struct Ruido {
    float peso;
    std::uint32_t px, py, semilla;
};

// Adds to every value of a 512 × 512 field the sum of the terms, taken in order. Fields of another
// side are left as they are.
void sumar_ruido(Alturas& campo, std::initializer_list<Ruido> terminos);

// The level-0 height field of a layer (millimetres). `Piedra` is stone, `Revoco` plaster and any
// other layer bark.
Alturas alturas(motor::detalle::Detalle capa);

// The hollows factor of a height field: 1 where the surface is at or above its blurred
// surroundings, down to 0.75 in the deepest hollows. `paso` is the height of one texel's width; it
// sets the blur radius. The blur wraps around the tile.
Alturas hoyos(const Alturas& alturas, float paso);

// One level image from a height field and its hollows field (same side). `paso` is the height of
// one texel's width at this level and `relieve` the multiplier of the slopes. Neighbours wrap
// around the tile. A malformed height field (fewer or more values than lado²) gives an empty
// image; a hollows field of another side is taken as no hollows (alpha 255).
Imagen imagen(const Alturas& alturas, const Alturas& hoyos, float paso, float relieve);

// The eight level images of a layer, 512 × 512 first, each level a halving of the one before.
std::vector<Imagen> niveles(motor::detalle::Detalle capa);

// Level 0 of a layer as two images for export: the normal map, and the hollows factor as a grey
// colour in sRGB that multiplies the surface colour as the alpha does on screen.
struct Exportable {
    ImagenRgb normales;
    ImagenRgb color;
};
Exportable para_exportar(motor::detalle::Detalle capa);

} // namespace muros::textura
