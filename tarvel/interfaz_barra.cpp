// The tool bar: ten tool buttons in a row that scrolls sideways, a separator, undo and redo.
#include "tarvel/interfaz_ui.hpp"

#include <algorithm>
#include <cmath>
#include <imgui_internal.h>

namespace tarvel::interfaz {

namespace {

// Cell sizes in logical px: a tool button is 64 wide, a history button 44, the separator 5. All
// three share the 54 px height, so every cell sits on one line of the bar.
const ImVec2 CELDA_HERRAMIENTA{64.0f, 54.0f};
const ImVec2 CELDA_HISTORIA{44.0f, 54.0f};
const ImVec2 CELDA_SEPARADOR{5.0f, 54.0f};
constexpr float LADO_ICONO = 22.0f, TRAZO_ICONO = 1.75f;
constexpr float RADIO_CELDA = 14.0f;
// With the bar's 4 px item spacing, ten buttons and nine gaps make 640 + 36 = 676 px. A row at
// least that wide never scrolls.
constexpr float FILA_MAXIMA = 10 * 64.0f + 9 * 4.0f; // every tool button, no scrolling
// One wheel notch scrolls the tool row by about one button plus its gap.
constexpr float RUEDA_PX = 68.0f;                    // a wheel notch over the row, sideways
// The window sizes itself to its content and saves no settings. It cannot be moved, focused by
// navigation or take focus when it appears.
constexpr ImGuiWindowFlags AREA = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                  ImGuiWindowFlags_AlwaysAutoResize |
                                  ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                                  ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoFocusOnAppearing;

// `t` is the hover animation in 0 … 1. The wash's alpha is floor(10·t): at t = 0.55 that is 5, and
// at t = 0 nothing is added to the list.
void resaltar(ImDrawList* dl, ImVec2 a, ImVec2 b, float t) {
    if (t > 0.0f)
        dl->AddRectFilled(a, b, IM_COL32(0, 0, 0, static_cast<int>(std::floor(10.0f * t))),
                          RADIO_CELDA);
}

} // namespace

// A key cap is never narrower than it is tall. For text measuring 7 × 13 px the cell is max(15,
// 17) × 17, so a single letter gets a square cap.
void tecla(Ui& ui, std::string_view t) {
    const ImVec2 m = medir(ui.media11, 11.0f, t);
    const ImVec2 celda(std::max(m.x + 8.0f, m.y + 4.0f), m.y + 4.0f);
    ImGui::Dummy(celda);
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(a, b, recto(0, 0, 0, 8), 5.0f);
    dl->AddRect(a, b, recto(0, 0, 0, 28), 5.0f, 0, 1.0f);
    texto(dl, ui.media11, 11.0f, ImVec2(a.x + (celda.x - m.x) * 0.5f, a.y + (celda.y - m.y) * 0.5f),
          TENUE, t);
}

// Draws a 28 px gradient from the bar's opaque fill at the row's edge to transparent, over the
// scrolled-out buttons. It is two triangles, (0,1,2) and (1,2,3), over four vertices. The
// white-pixel UV makes the vertex colour the whole colour.
void desvanecer(ImDrawList* dl, ImVec2 a, ImVec2 b, bool izquierda) {
    const float x0 = izquierda ? a.x : b.x;
    const float x1 = izquierda ? a.x + 28.0f : b.x - 28.0f;
    // Same RGB as RELLENO with alpha cleared, so the fade only loses opacity and does not drift
    // towards another colour halfway.
    const ImU32 nada = RELLENO & ~IM_COL32_A_MASK;
    const ImVec2 uv = ImGui::GetDrawListSharedData()->TexUvWhitePixel;
    dl->PrimReserve(6, 4);
    // Read before the vertex writes, which advance it, so `base` indexes the first of the four
    // vertices just reserved.
    const auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
    dl->PrimWriteVtx(ImVec2(x0, a.y), uv, RELLENO);
    dl->PrimWriteVtx(ImVec2(x0, b.y), uv, RELLENO);
    dl->PrimWriteVtx(ImVec2(x1, a.y), uv, nada);
    dl->PrimWriteVtx(ImVec2(x1, b.y), uv, nada);
    for (const int i : {0, 1, 2, 1, 2, 3}) dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
}

// The chosen button gets no hover wash: its animation target stays false while it is chosen.
Respuesta boton(Ui& ui, const EntradaHerramienta& e, bool elegido) {
    Respuesta r;
    r.pulsado = ImGui::InvisibleButton("##herramienta", CELDA_HERRAMIENTA, AL_PULSAR);
    r.encima = ImGui::IsItemHovered();
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    const float t = animar(ui, ImGui::GetItemID(), r.encima && !elegido);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImU32 color = TENUE;
    if (elegido) {
        // The soft shadow may fall below the row: clipped to the bar, not to the row.
        const ImVec4 fila = dl->_ClipRectStack.back();
        dl->PushClipRect(ImVec2(fila.x, ui.recorte_sombra.y), ImVec2(fila.z, ui.recorte_sombra.w));
        // The radius is capped at half the shorter side. For a 64 × 54 cell that cap is 27, so 14
        // stays.
        sombra(dl, a, b, std::min(RADIO_CELDA, std::min(b.x - a.x, b.y - a.y) * 0.5f),
               ImVec2(0.0f, 1.0f), 6.0f, recto(0, 0, 0, 26));
        dl->PopClipRect();
        dl->AddRectFilled(a, b, ELEGIDO, RADIO_CELDA);
        dl->AddRect(a, b, recto(0, 0, 0, 10), RADIO_CELDA, 0, 1.0f);
        color = FUERTE;
    } else {
        resaltar(dl, a, b, t);
        // The label and icon switch to the strong colour once the hover fade is past halfway.
        if (t > 0.5f) color = FUERTE;
    }
    const float cx = (a.x + b.x) * 0.5f;
    icono(ui, dl, {rgba_de(color), LADO_ICONO, TRAZO_ICONO, e.icono},
          ImVec2(cx - LADO_ICONO * 0.5f, a.y + 8.0f));
    const ImVec2 m = medir(ui.media11, 11.0f, e.nombre);
    texto(dl, ui.media11, 11.0f, ImVec2(cx - m.x * 0.5f, b.y - 7.0f - m.y), color, e.nombre);
    // The tooltip is anchored 14 px above the button's centre. globo and fin_de_globo bracket its
    // contents: the name, then the key cap on the same line.
    if (r.encima) {
        globo(ImVec2(cx, a.y - 14.0f));
        ImGui::TextUnformatted(e.nombre.data(), e.nombre.data() + e.nombre.size());
        ImGui::SameLine();
        tecla(ui, e.tecla);
        fin_de_globo();
    }
    return r;
}

Respuesta boton_historia(Ui& ui, std::uint16_t ic, std::string_view nombre,
                         std::initializer_list<std::string_view> teclas, bool habilitado) {
    Respuesta r;
    // A disabled button still shows its tooltip, but a press on it does nothing.
    r.pulsado = ImGui::InvisibleButton("##historia", CELDA_HISTORIA, AL_PULSAR) && habilitado;
    r.encima = ImGui::IsItemHovered();
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    const float t = animar(ui, ImGui::GetItemID(), habilitado && r.encima);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    resaltar(dl, a, b, t);
    // Disabled buttons get a faint fixed colour. Enabled ones turn strong once the hover fade
    // passes halfway, as tool buttons do.
    const ImU32 color = !habilitado ? recto(0, 0, 0, 50) : t > 0.5f ? FUERTE : TENUE;
    const ImVec2 c((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    icono(ui, dl, {rgba_de(color), LADO_ICONO, TRAZO_ICONO, ic},
          ImVec2(c.x - LADO_ICONO * 0.5f, c.y - LADO_ICONO * 0.5f));
    if (r.encima) {
        globo(ImVec2(c.x, a.y - 14.0f));
        ImGui::TextUnformatted(nombre.data(), nombre.data() + nombre.size());
        for (const std::string_view k : teclas) {
            ImGui::SameLine();
            tecla(ui, k);
        }
        fin_de_globo();
    }
    return r;
}

// Draws the bar and returns its rectangle in logical px and the history choice: 0 undo, 1 redo, 2
// none. A tool pressed is written straight into `herramienta`.
std::pair<Rect, std::uint8_t> dibujar_barra(Ui& ui, std::uint8_t& herramienta, bool puede_deshacer,
                                            bool puede_rehacer) {
    const ImGuiIO& io = ImGui::GetIO();
    // 16 px clear on each side, at most 800 px of bar, less its margins, the separator and the
    // history buttons; at least 1 (the toolkit reads a width of 0 as "the rest").
    const float ancho =
        std::max(std::min(io.DisplaySize.x - 32.0f, 800.0f) - 12.0f - 13.0f - 96.0f, 1.0f);
    const float fila = std::min(ancho, FILA_MAXIMA);
    std::uint8_t historia = 2;

    const auto [a, b] = abrir_flotante(
        ui, "##barra", AREA, 16.0f, ImVec2(6.0f, 6.0f), ImVec2(4.0f, 4.0f),
        Marco{RELLENO, 20.0f, CONTORNO, ImVec2(0.0f, 10.0f), 40.0f, recto(0, 0, 0, 34)});

    // HorizontalScrollbar enables sideways scrolling while NoScrollbar hides the bar itself.
    // NoScrollWithMouse keeps the toolkit's own wheel handling off, so only the block below moves
    // the row.
    ImGui::BeginChild("##herramientas", ImVec2(fila, CELDA_HERRAMIENTA.y), false,
                      ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoScrollbar |
                          ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollWithMouse);
    afinar(ui);
    // A wheel notch over the row moves it sideways (either axis).
    if (ImGui::IsWindowHovered() && (io.MouseWheel != 0.0f || io.MouseWheelH != 0.0f)) {
        // The horizontal wheel wins when both axes move. The sign is negated, so MouseWheel = −1
        // gives paso 1, +68 px, clamped to 0 … GetScrollMaxX().
        const float paso = io.MouseWheelH != 0.0f ? -io.MouseWheelH : -io.MouseWheel;
        ImGui::SetScrollX(
            std::clamp(ImGui::GetScrollX() + paso * RUEDA_PX, 0.0f, ImGui::GetScrollMaxX()));
    }
    for (std::size_t i = 0; i < HERRAMIENTAS.size(); ++i) {
        const EntradaHerramienta& e = HERRAMIENTAS[i];
        if (i > 0) ImGui::SameLine();
        // Every tool button uses the label "##herramienta". The index ID keeps their item IDs
        // distinct, and with them their press state and hover animation.
        ImGui::PushID(static_cast<int>(i));
        if (boton(ui, e, e.herramienta == herramienta).pulsado) herramienta = e.herramienta;
        ImGui::PopID();
    }
    {
        // The fades go into the child's own draw list after the buttons, so they lie over them.
        // Each edge fades only when content is hidden past it by more than half a pixel.
        ImGuiWindow* f = ImGui::GetCurrentWindow();
        const float o = ImGui::GetScrollX(), tope = ImGui::GetScrollMaxX();
        const ImVec2 fa = f->Pos, fb = f->Pos + f->Size;
        if (o > 0.5f) desvanecer(f->DrawList, fa, fb, true);
        if (o < tope - 0.5f) desvanecer(f->DrawList, fa, fb, false);
    }
    ImGui::EndChild();

    ImGui::SameLine();
    ImGui::Dummy(CELDA_SEPARADOR);
    {
        const ImVec2 sa = ImGui::GetItemRectMin(), sb = ImGui::GetItemRectMax();
        // The toolkit strokes through pixel centres: x names the middle column.
        const float x = std::floor((sa.x + sb.x) * 0.5f);
        ImGui::GetWindowDrawList()->AddLine(ImVec2(x, sa.y + 12.0f), ImVec2(x, sb.y - 12.0f),
                                            CONTORNO, 1.0f);
    }
    ImGui::SameLine();
    // The two history buttons share the same inner label, so distinct ID scopes keep them apart.
    ImGui::PushID("deshacer");
    if (boton_historia(ui, iconos::ICONO::DESHACER, "Deshacer", {"Cmd", "Z"}, puede_deshacer)
            .pulsado)
        historia = 0;
    ImGui::PopID();
    ImGui::SameLine();
    ImGui::PushID("rehacer");
    if (boton_historia(ui, iconos::ICONO::REHACER, "Rehacer", {"Cmd", "⇧", "Z"}, puede_rehacer)
            .pulsado)
        historia = 1;
    ImGui::PopID();
    // The floating window is closed and the three style variables popped, the same ending
    // dibujar_panel uses after abrir_flotante.
    ImGui::End();
    ImGui::PopStyleVar(3);
    return {Rect{a.x, a.y, b.x, b.y}, historia};
}

} // namespace tarvel::interfaz
