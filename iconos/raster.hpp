// Icon documents to pixels: an SVG document rasterised at a square pixel size, premultiplied.
// The interface rasterises each (URI, pixel size) once and keeps the texture; this file keeps
// nothing. Main thread or any one thread at a time per call (librsvg keeps no shared state a
// caller can see).
#pragma once

#include "motor/png.hpp"
#include "motor/resultado.hpp"

#include <cstdint>
#include <string_view>

namespace iconos::raster {

// Side of the largest image `rasterizar` makes: an icon never needs more, and a side from a huge
// interface scale must not ask for gigabytes.
inline constexpr std::uint32_t LADO_MAXIMO = 1024;

// The document drawn to fill a lado x lado image (its view box fitted to the square), as 8-bit
// RGBA with premultiplied alpha, rows top to bottom. Fails, with the reason, for a side of 0 or
// above `LADO_MAXIMO` and for a document the rasteriser cannot read.
motor::Resultado<motor::png::Imagen> rasterizar(std::string_view svg, std::uint32_t lado);

} // namespace iconos::raster
