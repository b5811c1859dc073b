// Plain 2D draw lists: what an immediate-mode interface hands its painter (motor/pintor.hpp),
// with no GPU and no toolkit type in them, so that building a frame and painting it are tested
// apart. Positions are logical pixels from the screen's top-left corner; `escala` physical pixels
// make one logical pixel.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace motor::lienzo {

// One vertex: position (logical px), texture coordinates (0 … 1), and a straight-alpha 8-bit RGBA
// colour packed with red in the lowest byte. The painter premultiplies the colour itself.
struct Vertice {
    float x = 0.0f, y = 0.0f;
    float u = 0.0f, v = 0.0f;
    std::uint32_t color = 0;
};
static_assert(sizeof(Vertice) == 20);

// A run of triangles: `indices` indices from `primer_indice`, sampling texture `textura` (an id
// the painter was given; a command naming an unknown texture draws nothing) and clipped to the
// rectangle `recorte` (x0, y0, x1, y1, logical px).
struct Orden {
    std::array<float, 4> recorte{};
    std::uint64_t textura = 0;
    std::uint32_t primer_indice = 0;
    std::uint32_t indices = 0;
};

// A whole frame of the interface, in drawing order. Indices count from the start of `vertices`.
struct Dibujo {
    float ancho = 0.0f, alto = 0.0f; // the screen in logical px
    float escala = 1.0f;             // physical px per logical px
    std::vector<Vertice> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<Orden> ordenes;
};

// An image the painter samples: ancho × alto texels, 8-bit RGBA with premultiplied alpha, rows
// top to bottom. Giving an id again replaces its image.
struct Imagen {
    std::uint64_t id = 0;
    std::uint32_t ancho = 0, alto = 0;
    std::vector<std::uint8_t> rgba;
};

} // namespace motor::lienzo
