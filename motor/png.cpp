/*
 * Encodes 8-bit pixel buffers to PNG bytes and decodes PNG back to RGBA. codificar validates the
 * size and channel count, then takes one of two paths. The fast path for images under 1 GB writes
 * the PNG itself, filtering and deflating 64-row strips on the bounded threads and joining them
 * into one zlib stream. Other requests go through libspng with either its default settings or the
 * fast ones. guardar encodes fast and writes a file, and decodificar uses libspng to expand any
 * PNG to RGBA8.
 */
#include "motor/png.hpp"

#include "motor/hilos.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <spng.h>
#include <zlib.h>

namespace motor::png {

namespace {

struct BorrarContexto {
    void operator()(spng_ctx* c) const { spng_ctx_free(c); }
};
using Contexto = std::unique_ptr<spng_ctx, BorrarContexto>;

// The buffer from spng_get_png_buffer is allocated by libspng with malloc and must be released
// with free.
struct Liberar {
    void operator()(void* p) const { std::free(p); }
};

Fallo fallo_spng(const char* que, int codigo) {
    return Fallo{std::string("el PNG no se puede escribir en memoria (") + que + ": " +
                 spng_strerror(codigo) + ")"};
}

Fallo fallo_lectura(const char* que, int codigo) {
    return Fallo{std::string("el PNG no se puede leer (") + que + ": " + spng_strerror(codigo) +
                 ")"};
}

// Rows per strip of a fast encoding: each strip is filtered and deflated on its own, so the
// strips run on the bounded threads; fixed, so the bytes do not depend on the thread count.
constexpr std::uint32_t FILAS_POR_TROZO = 64;

// PNG stores integers big-endian, most significant byte first.
void poner_u32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    v.insert(v.end(),
             {std::uint8_t(x >> 24), std::uint8_t(x >> 16), std::uint8_t(x >> 8), std::uint8_t(x)});
}

// A chunk is its length, its four-letter type, its data and a CRC-32 over the type and data but
// not the length.
void poner_trozo_png(std::vector<std::uint8_t>& v, const char tipo[4],
                     std::span<const std::uint8_t> datos) {
    poner_u32(v, std::uint32_t(datos.size()));
    const std::size_t inicio = v.size();
    v.insert(v.end(), tipo, tipo + 4);
    v.insert(v.end(), datos.begin(), datos.end());
    const auto crc = ::crc32(0L, v.data() + inicio, uInt(v.size() - inicio));
    poner_u32(v, std::uint32_t(crc));
}

// A raw deflate stream of `datos`, ended by a sync flush (byte-aligned, not final) unless
// `ultimo`, when it ends the stream; empty when zlib fails.
std::vector<std::uint8_t> desinflar(std::span<const std::uint8_t> datos, bool ultimo) {
    z_stream z{};
    // Level 2, with a window of −15 for raw deflate with no zlib header or trailer, since those
    // are written once for the joined stream.
    if (deflateInit2(&z, 2, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // The extra 16 bytes leave room for the sync-flush marker beyond the bound.
    std::vector<std::uint8_t> salida(deflateBound(&z, uLong(datos.size())) + 16);
    z.next_in = const_cast<Bytef*>(datos.data());
    z.avail_in = uInt(datos.size());
    z.next_out = salida.data();
    z.avail_out = uInt(salida.size());
    // A single call: a sync flush ends on a byte boundary without the final-block bit, so the next
    // strip's bytes can follow directly.
    const int e = deflate(&z, ultimo ? Z_FINISH : Z_SYNC_FLUSH);
    // Output that filled the buffer may not be whole.
    const bool bien =
        z.avail_out > 0 && (ultimo ? e == Z_STREAM_END : e == Z_OK && z.avail_in == 0);
    salida.resize(bien ? salida.size() - z.avail_out : 0);
    deflateEnd(&z);
    return salida;
}

// The fast encoding: every row filtered by its left neighbour (filter 1), strips of rows
// deflated apart at level 2 and joined into one zlib stream in one IDAT chunk. Sizes and lengths
// checked by the caller; the image data must stay under 2 GB.
Resultado<std::vector<std::uint8_t>> codificar_rapida(std::span<const std::uint8_t> pixeles,
                                                      std::uint32_t ancho, std::uint32_t alto,
                                                      std::uint32_t canales,
                                                      std::uint8_t tipo_color) {
    const std::size_t fila = std::size_t{ancho} * canales;
    // Ceiling division: alto 130 gives 3 strips of 64, 64 and 2 rows.
    const std::size_t trozos = (alto + FILAS_POR_TROZO - 1) / FILAS_POR_TROZO;
    struct Hecho {
        std::vector<std::uint8_t> desinflado;
        uLong adler = 1;
        std::size_t largo = 0;
    };
    // The join below takes the results in index order, which keeps the bytes independent of how
    // strips were scheduled.
    const std::vector<Hecho> hechos = hilos::repartir<Hecho>(
        trozos,
        [&](std::size_t t) {
            const std::uint32_t y0 = std::uint32_t(t) * FILAS_POR_TROZO;
            const std::uint32_t y1 = std::min(alto, y0 + FILAS_POR_TROZO);
            // Each row is one filter-type byte followed by fila data bytes.
            std::vector<std::uint8_t> filtrado((fila + 1) * (y1 - y0));
            std::uint8_t* o = filtrado.data();
            for (std::uint32_t y = y0; y < y1; ++y) {
                const std::uint8_t* p = pixeles.data() + std::size_t{y} * fila;
                *o++ = 1;
                // The first pixel's left neighbour counts as 0, so its bytes are copied unchanged.
                std::memcpy(o, p, std::min<std::size_t>(canales, fila));
                // Byte subtraction wraps modulo 256 as the Sub filter requires; with 4 channels,
                // 10 followed by 7 stores 253.
                for (std::size_t i = canales; i < fila; ++i)
                    o[i] = std::uint8_t(p[i] - p[i - canales]);
                o += fila;
            }
            Hecho h;
            // The checksum is over the filtered, uncompressed strip, which the zlib trailer
            // covers.
            h.adler = ::adler32(1L, filtrado.data(), uInt(filtrado.size()));
            h.largo = filtrado.size();
            // Only the last strip finishes the stream, setting the final-block bit.
            h.desinflado = desinflar(filtrado, t + 1 == trozos);
            return h;
        },
        nullptr);

    // The zlib stream: header (deflate, 32 KB window), the strips, the Adler-32 of all of it.
    std::vector<std::uint8_t> zlib{0x78, 0x01};
    uLong adler = 1;
    for (const Hecho& h : hechos) {
        if (h.desinflado.empty()) return Fallo{"el PNG no se puede escribir en memoria (zlib)"};
        zlib.insert(zlib.end(), h.desinflado.begin(), h.desinflado.end());
        // Combining per-strip checksums with each strip's length gives the Adler-32 of the whole
        // concatenated data.
        adler = ::adler32_combine(adler, h.adler, z_off_t(h.largo));
    }
    poner_u32(zlib, std::uint32_t(adler));
    // A PNG chunk length must fit in 31 bits.
    if (zlib.size() > 0x7fffffffu) return Fallo{"el PNG no se puede escribir en memoria (tamaño)"};

    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> ihdr;
    poner_u32(ihdr, ancho);
    poner_u32(ihdr, alto);
    // Bit depth 8, then the colour type, then compression, filter method and interlace all 0.
    ihdr.insert(ihdr.end(), {8, tipo_color, 0, 0, 0});
    png.reserve(zlib.size() + 64);
    poner_trozo_png(png, "IHDR", ihdr);
    poner_trozo_png(png, "IDAT", zlib);
    poner_trozo_png(png, "IEND", {});
    return png;
}

} // namespace

Resultado<std::vector<std::uint8_t>> codificar(std::span<const std::uint8_t> pixeles,
                                               std::uint32_t ancho, std::uint32_t alto,
                                               std::uint32_t canales, Compresion compresion) {
    // Indexed by canales − 1: grey, grey with alpha, RGB, RGBA.
    static constexpr std::uint8_t TIPOS[] = {
        SPNG_COLOR_TYPE_GRAYSCALE, SPNG_COLOR_TYPE_GRAYSCALE_ALPHA, SPNG_COLOR_TYPE_TRUECOLOR,
        SPNG_COLOR_TYPE_TRUECOLOR_ALPHA};
    if (ancho == 0 || alto == 0) return Fallo{"una imagen PNG no puede estar vacía"};
    if (canales < 1 || canales > 4) return Fallo{"una imagen PNG tiene de 1 a 4 canales"};
    // Both factors are below 2^32 and canales ≤ 4, so the product cannot wrap in 64 bits.
    if (std::uint64_t{ancho} * alto * canales != pixeles.size())
        return Fallo{"los píxeles no llenan la imagen PNG"};

    // The fast path keeps every length in 32 bits; larger images take the general one.
    if (compresion == Compresion::Rapida && pixeles.size() + alto < 0x40000000u)
        return codificar_rapida(pixeles, ancho, alto, canales, TIPOS[canales - 1]);

    Contexto ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) return Fallo{"el PNG no se puede escribir en memoria (sin memoria)"};
    if (const int e = spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1))
        return fallo_spng("búfer", e);

    // Only fast requests too large for the strip path get here, and they take the same level and
    // filter from libspng.
    if (compresion == Compresion::Rapida) {
        if (const int e = spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 2))
            return fallo_spng("compresión", e);
        if (const int e = spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_SUB))
            return fallo_spng("filtro", e);
    }

    spng_ihdr ihdr{};
    ihdr.width = ancho;
    ihdr.height = alto;
    ihdr.bit_depth = 8;
    ihdr.color_type = TIPOS[canales - 1];
    if (const int e = spng_set_ihdr(ctx.get(), &ihdr)) return fallo_spng("cabecera", e);
    if (const int e = spng_encode_image(ctx.get(), pixeles.data(), pixeles.size(), SPNG_FMT_PNG,
                                        SPNG_ENCODE_FINALIZE))
        return fallo_spng("imagen", e);

    std::size_t longitud = 0;
    int e = 0;
    // Ownership of the encoded buffer passes to the caller, so it is freed on every return.
    std::unique_ptr<void, Liberar> png(spng_get_png_buffer(ctx.get(), &longitud, &e));
    if (!png) return fallo_spng("resultado", e);
    const auto* p = static_cast<const std::uint8_t*>(png.get());
    return std::vector<std::uint8_t>(p, p + longitud);
}

Resultado<void> guardar(const std::filesystem::path& ruta, const Imagen& imagen) {
    const Resultado<std::vector<std::uint8_t>> bytes = codificar(imagen, Compresion::Rapida);
    if (!bytes) return Fallo{bytes.error()};
    std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes->data()),
            static_cast<std::streamsize>(bytes->size()));
    // Closing before the check makes flush and close failures count, along with open and write
    // failures.
    f.close();
    if (!f) return Fallo{"no se ha podido escribir " + ruta.string()};
    return {};
}

Resultado<Imagen> decodificar(std::span<const std::uint8_t> bytes) {
    Contexto ctx(spng_ctx_new(0));
    if (!ctx) return Fallo{"el PNG no se puede leer (sin memoria)"};
    if (const int e = spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()))
        return fallo_lectura("búfer", e);
    spng_ihdr ihdr{};
    if (const int e = spng_get_ihdr(ctx.get(), &ihdr)) return fallo_lectura("cabecera", e);
    std::size_t largo = 0;
    // The size asked for is that of RGBA8 output, whatever the file's own colour type and depth.
    if (const int e = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &largo))
        return fallo_lectura("tamaño", e);
    Imagen im{ihdr.width, ihdr.height, std::vector<std::uint8_t>(largo)};
    if (const int e =
            spng_decode_image(ctx.get(), im.rgba.data(), largo, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS))
        return fallo_lectura("imagen", e);
    return im;
}

} // namespace motor::png
