// PNG files of 8-bit RGBA images: encoding for captures, exported textures and test pictures, and
// decoding to check them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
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

// The PNG file of an image (8-bit RGBA, non-interlaced); empty when the pixel count does not match
// the size, the size is zero, or the encoder fails.
std::vector<std::uint8_t> codificar(const Imagen& imagen);

// Writes the image as a PNG file; on failure returns false and, when asked, the reason.
bool guardar(const std::filesystem::path& ruta, const Imagen& imagen, std::string* error = nullptr);

// Decodes any PNG into 8-bit RGBA; none when the bytes are not a readable PNG.
std::optional<Imagen> decodificar(std::span<const std::uint8_t> bytes);

} // namespace motor::png
