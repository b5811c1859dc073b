// The pipeline cache kept between runs: a file in the user's cache folder holding what the driver
// returned for its compiled pipelines, so that the next run's set-up skips that work. The file is
// only an aid: a missing, short, corrupt or foreign file (another driver, adapter or version) is
// ignored, and a failed write leaves the old file whole.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace motor::gpu::cache {

// What a driver's cache data is valid for: the adapter and driver that wrote it.
struct Huella {
    std::uint32_t proveedor = 0;         // vendor ID
    std::uint32_t dispositivo = 0;       // device ID
    std::uint32_t version = 0;           // driver version
    std::array<std::uint8_t, 16> uuid{}; // the driver's pipeline-cache UUID

    bool operator==(const Huella&) const = default;
};

// The file's bytes for the driver's data: a header (magic "TARVTUBO", format version, the
// fingerprint, the data's length and a 64-bit FNV-1a hash of it), then the data.
std::vector<std::uint8_t> envolver(std::span<const std::uint8_t> datos, const Huella& huella);

// The driver's data inside `archivo` when `envolver` wrote it for the same fingerprint and the
// data is whole (length and hash agree); empty otherwise.
std::span<const std::uint8_t> desenvolver(std::span<const std::uint8_t> archivo,
                                          const Huella& huella);

// The cache file: $XDG_CACHE_HOME/tarvel/tubos.bin when that variable holds an absolute path,
// else $HOME/.cache/tarvel/tubos.bin; empty when neither is usable.
std::filesystem::path ruta_por_defecto();

// The file's bytes; empty when it is missing, unreadable or larger than 256 MB.
std::vector<std::uint8_t> leer(const std::filesystem::path& ruta);

// Writes the bytes to a new file beside `ruta` (its folders made as needed), then renames it over
// `ruta`: readers see the old file or the new one, never a part. False, leaving no temporary file,
// when any step fails.
bool escribir(const std::filesystem::path& ruta, std::span<const std::uint8_t> bytes);

} // namespace motor::gpu::cache
