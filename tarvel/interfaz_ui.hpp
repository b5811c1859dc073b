// What the interface's widget files share: the toolkit state of one `Interfaz` (fonts, icon
// textures, animation flag) and the drawing helpers of the look (colours, soft shadows, frames,
// icons, tooltips). Main thread only; every helper draws into the current toolkit frame.
#pragma once

#include "iconos/iconos.hpp"
#include "motor/lienzo.hpp"
#include "tarvel/interfaz.hpp"

#define IMGUI_DEFINE_MATH_OPERATORS
#include <cfloat>
#include <deque>
#include <imgui.h>
#include <imgui_internal.h>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tarvel::interfaz {

struct Ui {
    Ui() = default;
    Ui(const Ui&) = delete;
    Ui& operator=(const Ui&) = delete;
    ~Ui() {
        if (contexto) ImGui::DestroyContext(contexto);
    }

    ImGuiContext* contexto = nullptr; // owned
    ImFont* cuerpo = nullptr;         // 13 px, Geist Regular
    ImFont* media11 = nullptr;        // 11 px, Geist Medium: tool labels, key caps
    ImFont* media12 = nullptr;        // 12 px, Geist Medium: row labels
    float escala = 1.0f;              // of the pass being built
    float escala_fuentes = 0.0f;      // the atlas was built for this scale (0: not yet)
    std::uint64_t atlas = 0;          // texture id of the glyph atlas
    std::uint64_t siguiente_id = 1;
    // Icon textures by (URI, pixel side); id 0 marks one that failed to rasterise.
    std::map<std::pair<std::string, std::uint32_t>, std::uint64_t> iconos;
    std::vector<motor::lienzo::Imagen> nuevas;
    std::vector<std::uint64_t> liberadas;
    bool animando = false;   // some hover animation lies strictly between 0 and 1
    ImVec4 recorte_sombra{}; // where the current area's inner shadows may reach
    // Window input (logical px): the pointer now, and what the toolkit has not seen yet, in the
    // order it came. The toolkit sees one position and one state of each button per frame, so a
    // pass feeds the queue through as many frames as it takes (interfaz.cpp, `tomar_cuadro`).
    struct Paso {
        enum class Tipo : std::uint8_t { Mover, Boton, Rueda } tipo = Tipo::Mover;
        ImVec2 en{-FLT_MAX, -FLT_MAX}; // Mover
        int boton = 0;                 // Boton: the toolkit's 0 left, 1 right, 2 middle
        bool abajo = false;            // Boton
        float muescas = 0.0f;          // Rueda: notches
    };
    ImVec2 puntero{-FLT_MAX, -FLT_MAX};
    std::deque<Paso> cola;
    // As the toolkit's last frame saw them.
    ImVec2 visto{-FLT_MAX, -FLT_MAX};
    bool abajo[3] = {false, false, false};
    bool activo = false; // a widget was held at the end of the last pass, and its button still is
    ImGuiID encima = 0;  // the item under the pointer in the last pass
    std::optional<plan::Instante> ultimo_pase;
};

// A colour of the look's tables (premultiplied 8-bit RGBA) as the toolkit's straight colour.
constexpr ImU32 recto(unsigned r, unsigned g, unsigned b, unsigned a) {
    if (a == 0) return 0;
    const auto c = [a](unsigned v) {
        const unsigned x = (v * 255u + a / 2u) / a;
        return x > 255u ? 255u : x;
    };
    return IM_COL32(c(r), c(g), c(b), a);
}

// The look's shared colours (straight).
inline constexpr ImU32 RELLENO = recto(231, 230, 228, 236); // bar, card, popups
inline constexpr ImU32 CONTORNO = recto(0, 0, 0, 20);
inline constexpr ImU32 TENUE = recto(104, 104, 108, 255);   // quiet icons and labels
inline constexpr ImU32 FUERTE = recto(28, 28, 30, 255);     // strong icons, labels, text
inline constexpr ImU32 ELEGIDO = recto(236, 236, 236, 236); // a chosen cell
inline constexpr float ANIMACION = 0.12f;                   // s, hover animations
// Cells act when the button goes down: the choice shows in the frame the press brings.
inline constexpr ImGuiButtonFlags AL_PULSAR = ImGuiButtonFlags_PressedOnClick;

struct Respuesta {
    bool pulsado = false;
    bool encima = false;
};

// The 0 … 1 animation of `cierto` for item `id` of the current window: moves towards 1 while it
// holds, towards 0 otherwise, linearly over 0.12 s of frame time.
float animar(Ui& ui, ImGuiID id, bool cierto);

// Anti-aliasing of the current window's shapes one physical pixel wide (the toolkit's is one
// logical pixel): call after each Begin.
void afinar(const Ui& ui);

// A soft shadow of the rounded rectangle (a, b) moved by `desfase`: full colour from blur / 2
// inside its edge, falling linearly to nothing blur / 2 outside.
void sombra(ImDrawList* dl, ImVec2 a, ImVec2 b, float radio, ImVec2 desfase, float desenfoque,
            ImU32 color);

// A floating frame: shadow, fill, 1 px outline.
struct Marco {
    ImU32 relleno = RELLENO;
    float radio = 10.0f;
    ImU32 contorno = CONTORNO;
    ImVec2 desfase{0.0f, 4.0f};
    float desenfoque = 16.0f;
    ImU32 sombra = recto(0, 0, 0, 24);
};
void marco(ImDrawList* dl, ImVec2 a, ImVec2 b, const Marco& m);

// The look's straight colour as the icon documents take it.
inline iconos::Rgba8 rgba_de(ImU32 c) {
    return {static_cast<std::uint8_t>(c >> IM_COL32_R_SHIFT),
            static_cast<std::uint8_t>(c >> IM_COL32_G_SHIFT),
            static_cast<std::uint8_t>(c >> IM_COL32_B_SHIFT),
            static_cast<std::uint8_t>(c >> IM_COL32_A_SHIFT)};
}

// Opens a floating window centred on the screen's width with its bottom edge `sobre_el_borde`
// logical px above the screen's, with padding `margen`, no border and item spacing `separacion`
// (three style values pushed: the caller ends with End and PopStyleVar(3)), draws its frame and
// keeps its rectangle as the shadow's clip. Answers the window's corners.
std::pair<ImVec2, ImVec2> abrir_flotante(Ui& ui, const char* id, ImGuiWindowFlags banderas,
                                         float sobre_el_borde, ImVec2 margen, ImVec2 separacion,
                                         const Marco& m);

// The icon drawn in the square of side `icono.size` whose top-left corner is `esquina`, its
// corners on physical pixels. Rasterised once per (URI, pixel side); a failure leaves the box
// empty and is told once on standard error.
void icono(Ui& ui, ImDrawList* dl, const iconos::LucideIcon& icono, ImVec2 esquina);

// `texto` in `fuente` at `tamano` px: its size, and drawing it at `pos` (top-left).
ImVec2 medir(ImFont* fuente, float tamano, std::string_view texto);
void texto(ImDrawList* dl, ImFont* fuente, float tamano, ImVec2 pos, ImU32 color,
           std::string_view texto);

// A tooltip on one line whose bottom centre is `ancla`, in the popup frame. Call
// `fin_de_globo` after its contents.
void globo(ImVec2 ancla);
void fin_de_globo();

// The widgets (interfaz_barra.cpp, interfaz_panel.cpp).
std::pair<Rect, std::uint8_t> dibujar_barra(Ui& ui, std::uint8_t& herramienta, bool puede_deshacer,
                                            bool puede_rehacer);
Respuesta boton(Ui& ui, const EntradaHerramienta& e, bool elegido);
Respuesta boton_historia(Ui& ui, std::uint16_t icono, std::string_view nombre,
                         std::initializer_list<std::string_view> teclas, bool habilitado);
void tecla(Ui& ui, std::string_view texto);
void desvanecer(ImDrawList* dl, ImVec2 a, ImVec2 b, bool izquierda);

std::pair<Rect, std::optional<Eleccion>> dibujar_panel(Ui& ui, std::span<const mundo::Fila> filas);
void nombre_de_fila(Ui& ui, std::string_view nombre);
Respuesta muestra(Ui& ui, std::string_view nombre, glm::vec3 color, bool elegido);
Respuesta dibujo_de_tamano(Ui& ui, std::string_view nombre, std::size_t k, bool elegido,
                           bool deshabilitado);
Respuesta dibujo_de_puerta(Ui& ui, std::string_view nombre, std::size_t k, bool elegido,
                           bool deshabilitado);

} // namespace tarvel::interfaz
