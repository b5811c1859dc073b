// PNG files of 8-bit RGBA images: encoding for captures, exported textures and test pictures, and
// decoding to check them.
#pragma once

#include "motor/resultado.hpp"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace motor::png {

// 8-bit RGBA pixels, rows top to bottom, ancho × 4 bytes a row with no padding.
struct Imagen {
    std::uint32_t ancho = 0;
    std::uint32_t alto = 0;
    std::vector<std::uint8_t> rgba;

    bool operator==(const Imagen&) const = default;
};

// How hard the encoder works: `Pequena`, the smallest file of the usual settings (each row's
// filter chosen among all five, deflate level 6); `Rapida`, the same pixels in a file about a
// tenth larger, encoded about eight times faster (every row filtered by its left neighbour,
// deflate level 2), and faster still on several cores (strips of 64 rows deflated apart on the
// bounded threads, motor/hilos.hpp). Either gives the same bytes on every run and thread count.
enum class Compresion { Pequena, Rapida };

// The PNG file of 8-bit pixels, rows top to bottom, `canales` bytes a pixel (1 grey, 2 grey and
// alpha, 3 RGB, 4 RGBA), non-interlaced. Fails, with the reason, for a zero size, a channel count
// out of range, a pixel list of the wrong length or an encoder error.
Resultado<std::vector<std::uint8_t>> codificar(std::span<const std::uint8_t> pixeles,
                                               std::uint32_t ancho, std::uint32_t alto,
                                               std::uint32_t canales,
                                               Compresion compresion = Compresion::Pequena);
inline Resultado<std::vector<std::uint8_t>> codificar(const Imagen& imagen,
                                                      Compresion compresion = Compresion::Pequena) {
    return codificar(imagen.rgba, imagen.ancho, imagen.alto, 4, compresion);
}

// Writes the image as a PNG file, encoded `Rapida` (captures and pictures to look at, where the
// time matters more than the size). Fails, with the reason, where `codificar` fails or the file
// cannot be written.
Resultado<void> guardar(const std::filesystem::path& ruta, const Imagen& imagen);

// Decodes any PNG into 8-bit RGBA. Fails, with the reason, when the bytes are not a readable PNG.
Resultado<Imagen> decodificar(std::span<const std::uint8_t> bytes);

} // namespace motor::png
