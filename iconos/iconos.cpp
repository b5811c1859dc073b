/*
 * Builds the SVG document of an icon from a colour and a stroke width, and hands it out through a
 * process-wide cache keyed by colour, stroke bits and icon. `valor_color` packs the colour, and
 * `texto_color` and `texto_ancho` format the stroke attributes. `styled_svg` wraps the icon's body
 * in a fixed header. `LucideIcon::source` builds each key's document once under `cache::CACHE` and
 * names it with a URI derived from the same key.
 */
#include "iconos/iconos.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace iconos {

std::uint32_t valor_color(std::optional<Rgba8> color) {
    // Filling in opaque white here is what makes a missing colour share one key with an explicit
    // {255,255,255,255}; {10,20,30,255} packs to 0x0a141eff.
    const Rgba8 c = color.value_or(Rgba8{255, 255, 255, 255});
    return (std::uint32_t{c[0]} << 24) | (std::uint32_t{c[1]} << 16) | (std::uint32_t{c[2]} << 8) |
           std::uint32_t{c[3]};
}

namespace {

std::string texto_color(std::uint32_t c) {
    const unsigned r = c >> 24, g = (c >> 16) & 0xff, b = (c >> 8) & 0xff, a = c & 0xff;
    char texto[48];
    // Opaque colours use the short hex form; any other alpha goes through rgba with four decimals,
    // so alpha 50 gives 50/255 = 0.19607… and prints as 0.1961.
    if (a == 255)
        std::snprintf(texto, sizeof texto, "#%02x%02x%02x", r, g, b);
    else
        std::snprintf(texto, sizeof texto, "rgba(%u,%u,%u,%.4f)", r, g, b,
                      static_cast<double>(static_cast<float>(a) / 255.0f));
    return texto;
}

// The width to three decimals: a whole number without a point ("2"), else its shortest form
// ("1.75"). A width that is not finite is written as given ("inf", "nan"), which the rasteriser
// reads as no stroke.
std::string texto_ancho(float w) {
    // Rounding to thousandths comes first: 2.0004 becomes 2.000 and prints as "2", while 1.0006
    // becomes 1.001 and prints through to_chars as "1.001".
    const float w3 = std::round(w * 1000.0f) / 1000.0f;
    char texto[64];
    if (std::isfinite(w3) &&
        std::fabs(w3 - std::round(w3)) < std::numeric_limits<float>::epsilon()) {
        std::snprintf(texto, sizeof texto, "%.0f", static_cast<double>(std::round(w3)));
        return texto;
    }
    const auto fin = std::to_chars(texto, texto + sizeof texto, w3).ptr;
    return std::string(texto, fin);
}

} // namespace

std::string styled_svg(std::uint16_t icon, std::uint32_t color, float stroke_width) {
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" "
                    "viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"";
    s += texto_color(color);
    s += "\" stroke-width=\"";
    s += texto_ancho(stroke_width);
    s += "\" stroke-linecap=\"round\" stroke-linejoin=\"round\">";
    // An id at or past CUANTOS leaves the body empty instead of indexing past the table.
    if (icon < CUANTOS) s += generated::INNERS[icon];
    s += "</svg>";
    return s;
}

CacheKey LucideIcon::clave() const {
    // The width is keyed by its bits, not its value, so 0.0 and -0.0 are two keys and a NaN width
    // still finds its own entry; the size is left out.
    return {valor_color(color), std::bit_cast<std::uint32_t>(stroke_width), icon};
}

std::pair<std::string, std::shared_ptr<const std::string>> LucideIcon::source() const {
    const CacheKey k = clave();
    cache::Almacen& c = cache::CACHE;
    std::shared_ptr<const std::string> bytes;
    {
        // The lock covers only the look-up; the document is built outside it.
        std::lock_guard<std::mutex> l(c.cerrojo);
        if (auto it = c.documentos.find(k); it != c.documentos.end()) bytes = it->second;
    }
    if (!bytes) {
        auto nuevo = std::make_shared<const std::string>(styled_svg(icon, k.color, stroke_width));
        std::lock_guard<std::mutex> l(c.cerrojo);
        // Two threads that miss the same key may both build it; try_emplace keeps whichever is
        // inserted first and returns that one, so every caller of a key gets the same pointer.
        bytes = c.documentos.try_emplace(k, std::move(nuevo)).first->second; // the first one stays
    }
    const std::string_view nombre = icon < CUANTOS ? generated::NAMES[icon] : std::string_view{};
    char cola[48];
    // The tail is at most 27 characters, well inside the buffer.
    std::snprintf(cola, sizeof cola, ".c=%08x.sw=%08x.svg", k.color, k.stroke_width);
    return {"bytes://lucide/" + std::string(nombre) + cola, std::move(bytes)};
}

namespace cache {
Almacen CACHE;

std::size_t Almacen::cuantos() {
    std::lock_guard<std::mutex> l(cerrojo);
    return documentos.size();
}
} // namespace cache

} // namespace iconos
