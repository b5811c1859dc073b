#include "motor/png.hpp"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <spng.h>

namespace motor::png {

namespace {

struct Borrar {
    void operator()(spng_ctx* c) const { spng_ctx_free(c); }
};
using Contexto = std::unique_ptr<spng_ctx, Borrar>;

std::string describir(int codigo) {
    return spng_strerror(codigo);
}

std::vector<std::uint8_t> codificar_o(const Imagen& im, std::string* error) {
    const auto falla = [&](std::string texto) {
        if (error) *error = std::move(texto);
        return std::vector<std::uint8_t>{};
    };
    if (im.ancho == 0 || im.alto == 0) return falla("imagen vacía");
    if (im.rgba.size() != std::size_t{im.ancho} * im.alto * 4) return falla("tamaño de la imagen");

    Contexto ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) return falla("sin memoria");
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = im.ancho;
    ihdr.height = im.alto;
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    if (int e = spng_set_ihdr(ctx.get(), &ihdr)) return falla(describir(e));
    if (int e = spng_encode_image(ctx.get(), im.rgba.data(), im.rgba.size(), SPNG_FMT_PNG,
                                  SPNG_ENCODE_FINALIZE))
        return falla(describir(e));
    std::size_t largo = 0;
    int e = 0;
    void* datos = spng_get_png_buffer(ctx.get(), &largo, &e);
    if (!datos) return falla(describir(e));
    const auto* bytes = static_cast<const std::uint8_t*>(datos);
    std::vector<std::uint8_t> salida(bytes, bytes + largo);
    std::free(datos);
    return salida;
}

} // namespace

std::vector<std::uint8_t> codificar(const Imagen& imagen) {
    return codificar_o(imagen, nullptr);
}

bool guardar(const std::filesystem::path& ruta, const Imagen& imagen, std::string* error) {
    const std::vector<std::uint8_t> bytes = codificar_o(imagen, error);
    if (bytes.empty()) return false;
    std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    f.close();
    if (!f) {
        if (error) *error = "no se ha podido escribir " + ruta.string();
        return false;
    }
    return true;
}

std::optional<Imagen> decodificar(std::span<const std::uint8_t> bytes) {
    Contexto ctx(spng_ctx_new(0));
    if (!ctx) return std::nullopt;
    if (spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size())) return std::nullopt;
    spng_ihdr ihdr{};
    if (spng_get_ihdr(ctx.get(), &ihdr)) return std::nullopt;
    std::size_t largo = 0;
    if (spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &largo)) return std::nullopt;
    Imagen im{ihdr.width, ihdr.height, std::vector<std::uint8_t>(largo)};
    if (spng_decode_image(ctx.get(), im.rgba.data(), largo, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS))
        return std::nullopt;
    return im;
}

} // namespace motor::png
