// The interface's pictograms: the embedded open icon set (1 903 icons drawn with strokes on a 24 x
// 24 grid), the SVG document of an icon in a given colour and stroke width, and the process-wide
// cache of those documents under the URI that names them. Rasterising a document is in
// iconos/raster.hpp.
//
// Icons are named by id, the index of the icon's name in the set's list sorted in byte order
// ("a-arrow-down" 0 ... "zoom-out" 1 902); `ICONO` lists the ones the interface uses.
//
// Threads: `styled_svg` is pure; `LucideIcon::source` may be called from any thread (the cache is
// behind one lock, held only for the look-up and the insertion).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace iconos {

inline constexpr std::size_t CUANTOS = 1903;

namespace generated {
// Icon names by id, and each icon's SVG body (the elements inside the document).
extern const std::array<std::string_view, CUANTOS> NAMES;
extern const std::array<std::string_view, CUANTOS> INNERS;
} // namespace generated

// The icons the interface draws, by id.
namespace ICONO {
inline constexpr std::uint16_t PUNTERO = 1151;  // "mouse-pointer-2"
inline constexpr std::uint16_t MURO = 241;      // "brick-wall"
inline constexpr std::uint16_t CAMINO = 1379;   // "route"
inline constexpr std::uint16_t GOMA = 627;      // "eraser"
inline constexpr std::uint16_t CASA = 891;      // "house"
inline constexpr std::uint16_t TEJADO = 1847;   // "warehouse"
inline constexpr std::uint16_t VALLA = 649;     // "fence"
inline constexpr std::uint16_t ARBOL = 1743;    // "tree-deciduous"
inline constexpr std::uint16_t HUECO = 594;     // "door-open"
inline constexpr std::uint16_t DESGASTE = 1209; // "paintbrush"
inline constexpr std::uint16_t DESHACER = 1772; // "undo-2"
inline constexpr std::uint16_t REHACER = 1344;  // "redo-2"
inline constexpr std::uint16_t PUNTA = 507;     // "cone"
inline constexpr std::uint16_t PUERTA = 590;    // "door-closed"
inline constexpr std::uint16_t REMATE = 319;    // "castle"
inline constexpr std::uint16_t PIEDRA = 1145;   // "mountain"
inline constexpr std::uint16_t VENTANA = 825;   // "grid-2x2"
inline constexpr std::uint16_t TAMANO = 1404;   // "scaling"
inline constexpr std::uint16_t FILA = 1208;     // "paint-roller": any other row
inline constexpr std::uint16_t NINGUNO = 1121;  // "minus"
inline constexpr std::uint16_t VELETA = 179;    // "bird"
inline constexpr std::uint16_t BANDERA = 718;   // "flag-triangle-right"
inline constexpr std::uint16_t TORRE = 1731;    // "tower-control"
} // namespace ICONO

// 8-bit RGBA, straight alpha.
using Rgba8 = std::array<std::uint8_t, 4>;

// R·2²⁴ + G·2¹⁶ + B·2⁸ + A; no colour counts as opaque white.
std::uint32_t valor_color(std::optional<Rgba8> color);

// The SVG document of icon `icon` (an id below `CUANTOS`; any other id gives an empty body)
// stroked in colour `color` (as `valor_color`) with width `stroke_width` in grid units.
std::string styled_svg(std::uint16_t icon, std::uint32_t color, float stroke_width);

// What the document cache is keyed by: colour, the stroke width's bits, icon. The size is not
// part of it: one document serves every size.
struct CacheKey {
    std::uint32_t color = 0;
    std::uint32_t stroke_width = 0;
    std::uint16_t icon = 0;

    auto operator<=>(const CacheKey&) const = default;
};

// An icon as the interface asks for it.
struct LucideIcon {
    std::optional<Rgba8> color; // none: opaque white
    float size = 16.0f;         // logical px; the image is fitted to size x size
    float stroke_width = 2.0f;  // in the 24-unit grid
    std::uint16_t icon = 0;

    CacheKey clave() const;

    // The URI "bytes://lucide/{name}.c={colour:08x}.sw={stroke bits:08x}.svg" and the document's
    // bytes, built once per key for the whole process and shared from then on.
    std::pair<std::string, std::shared_ptr<const std::string>> source() const;
};

namespace cache {
// Every document built so far, for the whole process; never emptied.
struct Almacen {
    std::mutex cerrojo;
    std::map<CacheKey, std::shared_ptr<const std::string>> documentos;

    std::size_t cuantos(); // how many documents it holds
};
extern Almacen CACHE;
} // namespace cache

} // namespace iconos
