// PNG files encoded in memory, for the textures embedded in an export.
#pragma once

#include "exportar/resultado.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace exportar {

// Encodes 8-bit pixels, rows from the top, `canales` bytes per pixel (1 grey, 2 grey and alpha,
// 3 RGB, 4 RGBA), as a PNG file. Fails, with the reason, for a zero size, a channel count out of
// range, a pixel list of the wrong length or an encoder error.
Resultado<std::vector<std::uint8_t>> codificar_png(std::span<const std::uint8_t> pixeles,
                                                   std::uint32_t ancho, std::uint32_t alto,
                                                   std::uint32_t canales);

} // namespace exportar
