/*
 * Turns an SVG document into a square RGBA image: librsvg parses it and draws it through a cairo
 * context onto an ARGB32 image surface, whose words are then unpacked into bytes. The deleter
 * types put each library object under a unique_ptr, so every early return frees whatever was made
 * so far.
 */
#include "iconos/raster.hpp"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <memory>
#include <string>

namespace iconos::raster {

namespace {

struct SinSuperficie {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct SinContexto {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct SinManejador {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};

// Takes ownership of the error: frees it and returns its message, or a fixed text when there is no
// error or no message.
std::string y_libera(GError* e) {
    std::string texto = e != nullptr && e->message != nullptr ? e->message : "sin motivo";
    if (e != nullptr) g_error_free(e);
    return texto;
}

} // namespace

motor::Resultado<motor::png::Imagen> rasterizar(std::string_view svg, std::uint32_t lado) {
    if (lado == 0 || lado > LADO_MAXIMO)
        return motor::Fallo{"icono: tamaño fuera de límites: " + std::to_string(lado)};
    GError* e = nullptr;
    std::unique_ptr<RsvgHandle, SinManejador> h(rsvg_handle_new_from_data(
        reinterpret_cast<const guint8*>(svg.data()), static_cast<gsize>(svg.size()), &e));
    if (!h) return motor::Fallo{"icono: " + y_libera(e)};
    // This cast cannot overflow, since lado is at most LADO_MAXIMO.
    const int n = static_cast<int>(lado);
    std::unique_ptr<cairo_surface_t, SinSuperficie> sup(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, n, n));
    // Cairo reports a failed allocation through the surface's status rather than a null pointer,
    // so the status is what must be checked.
    if (cairo_surface_status(sup.get()) != CAIRO_STATUS_SUCCESS)
        return motor::Fallo{"icono: no hay memoria para la imagen"};
    {
        // The context lives only for the render, so it is destroyed before the surface's pixels
        // are read.
        std::unique_ptr<cairo_t, SinContexto> cr(cairo_create(sup.get()));
        const RsvgRectangle vista{0.0, 0.0, static_cast<double>(n), static_cast<double>(n)};
        if (!rsvg_handle_render_document(h.get(), cr.get(), &vista, &e))
            return motor::Fallo{"icono: " + y_libera(e)};
    }
    cairo_surface_flush(sup.get());
    // Cairo's ARGB32 is premultiplied, one native-endian 32-bit word a pixel.
    const unsigned char* datos = cairo_image_surface_get_data(sup.get());
    // Rows may be padded, so each row is found by the stride rather than by n × 4.
    const int paso = cairo_image_surface_get_stride(sup.get());
    motor::png::Imagen img{lado, lado, std::vector<std::uint8_t>(std::size_t{lado} * lado * 4)};
    for (int y = 0; y < n; ++y) {
        const auto* fila = reinterpret_cast<const std::uint32_t*>(datos + std::size_t(y) * paso);
        for (int x = 0; x < n; ++x) {
            const std::uint32_t p = fila[x];
            std::uint8_t* o = &img.rgba[(std::size_t(y) * lado + x) * 4];
            // Reading whole 32-bit words and shifting makes the unpacking the same on either byte
            // order: alpha is the top byte, then red, green and blue.
            o[0] = static_cast<std::uint8_t>(p >> 16);
            o[1] = static_cast<std::uint8_t>(p >> 8);
            o[2] = static_cast<std::uint8_t>(p);
            o[3] = static_cast<std::uint8_t>(p >> 24);
        }
    }
    return img;
}

} // namespace iconos::raster
