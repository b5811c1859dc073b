#include "motor/png.hpp"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <spng.h>

namespace motor::png {

namespace {

struct BorrarContexto {
    void operator()(spng_ctx* c) const { spng_ctx_free(c); }
};
using Contexto = std::unique_ptr<spng_ctx, BorrarContexto>;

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

} // namespace

Resultado<std::vector<std::uint8_t>> codificar(std::span<const std::uint8_t> pixeles,
                                               std::uint32_t ancho, std::uint32_t alto,
                                               std::uint32_t canales, Compresion compresion) {
    static constexpr std::uint8_t TIPOS[] = {
        SPNG_COLOR_TYPE_GRAYSCALE, SPNG_COLOR_TYPE_GRAYSCALE_ALPHA, SPNG_COLOR_TYPE_TRUECOLOR,
        SPNG_COLOR_TYPE_TRUECOLOR_ALPHA};
    if (ancho == 0 || alto == 0) return Fallo{"una imagen PNG no puede estar vacía"};
    if (canales < 1 || canales > 4) return Fallo{"una imagen PNG tiene de 1 a 4 canales"};
    // Both factors are below 2^32 and canales ≤ 4, so the product cannot wrap in 64 bits.
    if (std::uint64_t{ancho} * alto * canales != pixeles.size())
        return Fallo{"los píxeles no llenan la imagen PNG"};

    Contexto ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) return Fallo{"el PNG no se puede escribir en memoria (sin memoria)"};
    if (const int e = spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1))
        return fallo_spng("búfer", e);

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
    if (const int e = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &largo))
        return fallo_lectura("tamaño", e);
    Imagen im{ihdr.width, ihdr.height, std::vector<std::uint8_t>(largo)};
    if (const int e =
            spng_decode_image(ctx.get(), im.rgba.data(), largo, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS))
        return fallo_lectura("imagen", e);
    return im;
}

} // namespace motor::png
