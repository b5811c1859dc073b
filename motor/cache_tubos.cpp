/*
 * Wraps the driver's pipeline-cache bytes in a self-checking file format and moves that file to
 * and from disk. `envolver` writes a fixed 56-byte header (magic, format, fingerprint, length,
 * hash) before the data, and `desenvolver` reads it back, returning the data only if every field
 * and the hash agree. `leer` and `escribir` handle disk access: reads are bounded in size, and
 * writes go through a per-process temporary file that is renamed over the target.
 */
#include "motor/cache_tubos.hpp"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace motor::gpu::cache {

namespace {

constexpr char MAGIA[8] = {'T', 'A', 'R', 'V', 'T', 'U', 'B', 'O'};
constexpr std::uint32_t FORMATO = 1;
// magic, format, vendor, device, driver version, UUID, data length (8), hash (8)
constexpr std::size_t CABECERA = 8 + 4 * 4 + 16 + 8 + 8;
// The size cap for `leer`: 256 << 20 = 268435456 bytes.
constexpr std::uint64_t MAXIMO = std::uint64_t{256} << 20;

// 64-bit FNV-1a: each byte is xored into the state, then the state is multiplied by the prime. An
// empty span returns the starting value.
std::uint64_t fnv1a(std::span<const std::uint8_t> datos) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const std::uint8_t b : datos) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return h;
}

template <typename T>
void poner(std::vector<std::uint8_t>& v, T x) {
    std::uint8_t b[sizeof(T)];
    std::memcpy(b, &x, sizeof(T));
    v.insert(v.end(), b, b + sizeof(T));
}

template <typename T>
T tomar(std::span<const std::uint8_t> v, std::size_t& i) {
    T x;
    std::memcpy(&x, v.data() + i, sizeof(T));
    i += sizeof(T);
    return x;
}

} // namespace

std::vector<std::uint8_t> envolver(std::span<const std::uint8_t> datos, const Huella& huella) {
    std::vector<std::uint8_t> v(MAGIA, MAGIA + 8);
    v.reserve(CABECERA + datos.size());
    poner(v, FORMATO);
    poner(v, huella.proveedor);
    poner(v, huella.dispositivo);
    poner(v, huella.version);
    v.insert(v.end(), huella.uuid.begin(), huella.uuid.end());
    poner(v, std::uint64_t(datos.size()));
    poner(v, fnv1a(datos));
    v.insert(v.end(), datos.begin(), datos.end());
    return v;
}

std::span<const std::uint8_t> desenvolver(std::span<const std::uint8_t> archivo,
                                          const Huella& huella) {
    // Every check that fails returns an empty span, so callers cannot tell a foreign file from a
    // corrupt one.
    if (archivo.size() < CABECERA || std::memcmp(archivo.data(), MAGIA, 8) != 0) return {};
    std::size_t i = 8;
    if (tomar<std::uint32_t>(archivo, i) != FORMATO) return {};
    Huella h;
    h.proveedor = tomar<std::uint32_t>(archivo, i);
    h.dispositivo = tomar<std::uint32_t>(archivo, i);
    h.version = tomar<std::uint32_t>(archivo, i);
    std::memcpy(h.uuid.data(), archivo.data() + i, 16);
    i += 16;
    if (!(h == huella)) return {};
    const auto largo = tomar<std::uint64_t>(archivo, i);
    const auto hash = tomar<std::uint64_t>(archivo, i);
    // Rejects both truncated files and trailing bytes. For example, 1000 data bytes need a file of
    // exactly 1056 bytes.
    if (largo != archivo.size() - CABECERA) return {};
    // The result points into `archivo` and is valid only while those bytes live.
    const std::span<const std::uint8_t> datos = archivo.subspan(CABECERA);
    if (fnv1a(datos) != hash) return {};
    return datos;
}

std::filesystem::path ruta_por_defecto() {
    // A value counts only when it starts with '/', so a relative or empty variable falls through
    // to HOME.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / "tarvel" / "tubos.bin";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::filesystem::path(home) / ".cache" / "tarvel" / "tubos.bin";
    return {};
}

std::vector<std::uint8_t> leer(const std::filesystem::path& ruta) {
    std::error_code e;
    const std::uintmax_t largo = std::filesystem::file_size(ruta, e);
    // A missing file and an oversized file both give an empty vector, the same result as an empty
    // file.
    if (e || largo > MAXIMO) return {};
    std::ifstream f(ruta, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(largo));
    if (!f.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(largo)))
        return {};
    return bytes;
}

bool escribir(const std::filesystem::path& ruta, std::span<const std::uint8_t> bytes) {
    if (ruta.empty()) return false;
    std::error_code e;
    std::filesystem::create_directories(ruta.parent_path(), e);
    if (e) return false;
    // One temporary name per process: runs writing at once never share one.
    std::filesystem::path temporal = ruta;
    // The process id in the name keeps runs that write at the same time from sharing one temporary
    // file.
    temporal += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream f(temporal, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
        f.close();
        // `close` flushes the stream, so a failed write shows up in the stream state only after
        // this step.
        if (!f) {
            std::filesystem::remove(temporal, e);
            return false;
        }
    }
    // The rename replaces `ruta` in one step. If it fails, the temporary file is removed so
    // nothing is left behind.
    std::filesystem::rename(temporal, ruta, e);
    if (e) {
        std::filesystem::remove(temporal, e);
        return false;
    }
    return true;
}

} // namespace motor::gpu::cache
