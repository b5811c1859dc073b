// The on-screen interface: the tool bar with the undo and redo buttons at the bottom of the
// screen and, when the world offers swatch rows, the swatch card above it. Built each frame with
// Dear ImGui (fonts and style of our own, no file read or written), turned into plain draw lists
// (motor/lienzo.hpp) and painted over the frame by motor/pintor.hpp.
//
// Files: interfaz.cpp (context, fonts, style, passes, icon textures, draw lists),
// interfaz_barra.cpp (tool bar, history buttons, key caps, tooltips), interfaz_panel.cpp (swatch
// card), interfaz_gpu.cpp (painting; only in builds with the GPU), interfaz_ui.hpp (what the
// widget files share).
//
// Sizes are logical pixels; `escala` physical pixels make one. Colours in the tables of the look
// are premultiplied 8-bit RGBA; the toolkit takes straight colours, so they are converted once
// (`recto`) and the painter premultiplies again: stored bytes match within 1.
//
// Main thread only. An `Interfaz` owns its toolkit context; several may live at once (each pass
// makes its own context current).
#pragma once

#include "motor/lienzo.hpp"
#include "tarvel/entrada.hpp"
#include "tarvel/herramientas.hpp"
#include "tarvel/mundo.hpp"
#include "tarvel/plan.hpp"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

struct ImGuiStyle;

namespace motor::gpu {
struct Gpu;
class Vista;
enum class Formato : std::uint8_t;
} // namespace motor::gpu
namespace motor::pintor {
class Pintor;
}

namespace tarvel::interfaz {

// A rectangle in logical px, bounds inclusive; empty (+inf, +inf, -inf, -inf) at first.
struct Rect {
    float x0 = std::numeric_limits<float>::infinity();
    float y0 = std::numeric_limits<float>::infinity();
    float x1 = -std::numeric_limits<float>::infinity();
    float y1 = -std::numeric_limits<float>::infinity();

    bool vacio() const { return !(x0 <= x1 && y0 <= y1); }
    bool contiene(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    bool operator==(const Rect&) const = default;
};

// A choice on a swatch row: the row's target and the option index.
struct Eleccion {
    mundo::Ajuste ajuste;
    std::size_t indice = 0;
};

// What one pass produced: the frame's draw lists and the swatch clicked, if any.
struct Salida {
    motor::lienzo::Dibujo dibujo;
    std::optional<Eleccion> eleccion;
};

// The look: one style whatever the system's theme.
void estilo(ImGuiStyle& s);

// Byte size of the embedded fonts' data, checked when the build is configured.
inline constexpr std::size_t BYTES_GEIST = 126048, BYTES_GEIST_MEDIA = 127660;

struct Ui; // the toolkit state the widgets share (interfaz_ui.hpp)

class Interfaz {
public:
    // An interface without painter: passes and textures, no GPU (tests, and the GPU-less build).
    static Interfaz sin_pintor();
    // With a painter drawing into views of `formato` (interfaz_gpu.cpp).
    static Interfaz nueva(const motor::gpu::Gpu& gpu, motor::gpu::Formato formato);

    Interfaz(Interfaz&&) noexcept;
    Interfaz& operator=(Interfaz&&) noexcept;
    ~Interfaz();

    // One pass with no input on a screen of ancho × alto physical px at `escala` (as a capture
    // sees it): the tool bar, then the card when `filas` is not empty. `herramienta` is rewritten
    // when a tool is chosen (never without input). Updates the rectangles, the history choice
    // and `repintar_en`.
    Salida capturar(std::uint32_t ancho, std::uint32_t alto, float escala,
                    std::uint8_t& herramienta, std::span<const mundo::Fila> filas);

    // The window's input, one record at a time (positions in physical px, as the shell gets
    // them; `escala` physical px a logical one). Kept in order until passes have seen it all:
    // every press and release counts, however many come between two passes, each press where
    // the pointer was when it came.
    void entrada(const Entrada& e, float escala);
    // One pass with the input gathered since the last one, timed by the clock: as `capturar`
    // otherwise. The toolkit sees one pointer position and one state of each button per frame:
    // a pass runs frames until it has seen the input, or until one chose something (a tool, a
    // swatch, undo or redo), so that the caller applies each choice before the next; input left
    // over asks for the next pass at once (`repintar_en`). Only the last frame is drawn.
    Salida construir(std::uint32_t ancho, std::uint32_t alto, float escala,
                     std::uint8_t& herramienta, std::span<const mundo::Fila> filas);
    // The pass both run, with `dt` seconds since the last one (tests drive it directly).
    Salida pasar(std::uint32_t ancho, std::uint32_t alto, float escala, float dt,
                 std::uint8_t& herramienta, std::span<const mundo::Fila> filas);
    // The shell's step 1 of every event: `entrada`, and whether the interface wants a repaint
    // for it (the pointer over the bar or the card now or before, a widget held, a wheel or a
    // button over them).
    bool puente(const Entrada& e, float escala);
    // Whether one of its widgets holds the pointer (a press that began on it and not released).
    bool usando_puntero() const;
    // Whether input given holds a press or release the passes have not seen yet.
    bool botones_pendientes() const;
    // Whether the pointer at (x, y) physical px belongs to the interface: inside the bar or the
    // card of the last pass (bounds inclusive), or while one of its widgets is held.
    bool sobre(double x, double y, float escala) const;

    // Images made or changed since the last call (font atlas, icons), and ids let go of: the
    // painter takes both before drawing a pass's output.
    std::vector<motor::lienzo::Imagen> tomar_texturas();
    std::vector<std::uint64_t> tomar_liberadas();
    // Icon images made so far (one per icon, colour, stroke and pixel size).
    std::size_t iconos_rasterizados() const;

    // Paints `salida` over `vista` (ancho × alto physical px), textures first. Needs a painter.
    void pintar(const motor::gpu::Gpu& gpu, const motor::gpu::Vista& vista, std::uint32_t ancho,
                std::uint32_t alto, const Salida& salida);

    // The glyphs missing from the font that draws `texto` at `tamano` px (13 regular, 11 or 12
    // medium): for the test that every text drawn can be drawn.
    std::vector<char32_t> sin_glifo(std::string_view texto, float tamano);

    std::optional<plan::Instante> repintar_en;
    Rect rect_barra, rect_panel;
    bool puede_deshacer = false, puede_rehacer = false;
    std::uint8_t eleccion_historia = 2; // 0 undo, 1 redo, 2 none

private:
    Interfaz();
    std::unique_ptr<Ui> ui_;
    std::shared_ptr<motor::pintor::Pintor> pintor_;
};

} // namespace tarvel::interfaz
