// The swatch card: one row per swatch row of the panel object, above the tool bar. Each row is a
// label with its icon, then one 36 px cell per option: a colour disc, or for the size of an
// opening a small drawing of the window or door.
#include "carpinteria/carpinteria.hpp"
#include "tarvel/interfaz_ui.hpp"

#include <algorithm>
#include <cmath>
#include <imgui_internal.h>
#include <string>

namespace tarvel::interfaz {

namespace {

// Every row starts with an 84 × 36 label cell, so option cells line up across rows whatever the
// label's length.
const ImVec2 CELDA_NOMBRE{84.0f, 36.0f};
const ImVec2 CELDA_OPCION{36.0f, 36.0f};
constexpr float TRAZO_PANEL = 1.75f;
// The same flags as the tool bar's area, plus NoScrollWithMouse, so a wheel over the card scrolls
// nothing.
constexpr ImGuiWindowFlags TARJETA = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                     ImGuiWindowFlags_AlwaysAutoResize |
                                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                                     ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoFocusOnAppearing |
                                     ImGuiWindowFlags_NoScrollWithMouse;

// Looks up a row's icon by exact match on its label. Any label not in the table gets the generic
// FILA icon.
std::uint16_t icono_de_fila(std::string_view nombre) {
    using namespace iconos::ICONO;
    const std::pair<std::string_view, std::uint16_t> tabla[] = {
        {"Copa", ARBOL},    {"Punta", PUNTA},   {"Puerta", PUERTA},   {"Tejado", TEJADO},
        {"Remate", REMATE}, {"Piedra", PIEDRA}, {"Ventana", VENTANA}, {"Tamaño", TAMANO},
    };
    for (const auto& [n, i] : tabla)
        if (n == nombre) return i;
    return FILA;
}

// The icon drawn over option k of a row of kind `tipo`, if any.
std::optional<std::uint16_t> icono_de_opcion(mundo::Ajuste::Tipo tipo, std::size_t k) {
    using namespace iconos::ICONO;
    switch (tipo) {
    case mundo::Ajuste::Tipo::Punta:
        // Option 0 shows NINGUNO, option 1 VELETA, and every option from 2 up BANDERA.
        return k == 0 ? NINGUNO : k == 1 ? VELETA : BANDERA;
    case mundo::Ajuste::Tipo::Revoco:
        // Only option 6 of a Revoco row carries an icon. Its other options are plain discs.
        return k == 6 ? std::optional<std::uint16_t>(MURO) : std::nullopt;
    case mundo::Ajuste::Tipo::Remate:
        return k == 0 ? NINGUNO : k == 1 ? REMATE : TORRE;
    default:
        return std::nullopt;
    }
}

// An 8-bit channel of a colour in 0 … 1: clamped, times 255, truncated (NaN gives 0).
unsigned canal(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<unsigned>(v * 255.0f);
}

// The tooltip is anchored 10 px above the cell's centre, closer than the tool bar's 14 px.
void tooltip_de_celda(ImVec2 a, ImVec2 b, std::string_view t) {
    globo(ImVec2((a.x + b.x) * 0.5f, a.y - 10.0f));
    ImGui::TextUnformatted(t.data(), t.data() + t.size());
    fin_de_globo();
}

// The colours of a pictogram cell and its background; answers (outline, dark, fill).
struct Tinta {
    ImU32 contorno, oscuro, relleno;
};

// The cell is inset 1.5 px on every side, 36 → 33 px, so the radius stays 9. A disabled cell never
// animates towards hover.
Tinta fondo_de_dibujo(Ui& ui, ImDrawList* dl, ImVec2 a, ImVec2 b, bool elegido, bool deshabilitado,
                      bool encima, bool puerta) {
    const float t = animar(ui, ImGui::GetItemID(), encima && !deshabilitado);
    const ImVec2 ia = a + ImVec2(1.5f, 1.5f), ib = b - ImVec2(1.5f, 1.5f);
    if (elegido) {
        sombra(dl, ia, ib, std::min(9.0f, std::min(ib.x - ia.x, ib.y - ia.y) * 0.5f),
               ImVec2(0.0f, 1.0f), 5.0f, recto(0, 0, 0, 26));
        dl->AddRectFilled(ia, ib, ELEGIDO, 9.0f);
        dl->AddRect(ia, ib, recto(0, 0, 0, 10), 9.0f, 0, 1.0f);
    } else if (t > 0.0f) {
        dl->AddRectFilled(ia, ib, IM_COL32(0, 0, 0, static_cast<int>(std::floor(10.0f * t))), 9.0f);
    }
    // A disabled cell gets the same faint colours whether or not it is chosen.
    if (deshabilitado) return {recto(0, 0, 0, 45), recto(0, 0, 0, 25), recto(0, 0, 0, 8)};
    // The outline in the table's (premultiplied) terms, darkened for the dark parts.
    const bool fuerte = elegido || t > 0.5f;
    // Strong is 28/28/30, faint 104/104/108. Darkening multiplies by 0.55 and rounds to nearest:
    // 104 → 57.7 → 57, 108 → 59.9 → 59, 30 → 17.
    const unsigned r = fuerte ? 28 : 104, g = fuerte ? 28 : 104, bl = fuerte ? 30 : 108;
    const auto oscuro = [](unsigned v) {
        return static_cast<unsigned>(std::floor(v * 0.55f + 0.5f));
    };
    return {fuerte ? FUERTE : TENUE, recto(oscuro(r), oscuro(g), oscuro(bl), 140),
            puerta ? recto(222, 205, 182, 255) : recto(214, 208, 222, 255)};
}

// A pictogram cell of the size or door rows: the invisible button (a disabled cell never counts as
// pressed), its rectangle and its background; answers what the pictogram is drawn with.
struct CeldaDeDibujo {
    Respuesta r;
    ImVec2 a, b;
    ImDrawList* dl;
    Tinta tinta;
};

// The button is made first, so the GetItemID call inside fondo_de_dibujo keys the hover animation
// to this cell.
CeldaDeDibujo celda_de_dibujo(Ui& ui, const char* id, bool elegido, bool deshabilitado,
                              bool puerta) {
    CeldaDeDibujo c;
    c.r.pulsado = ImGui::InvisibleButton(id, CELDA_OPCION, AL_PULSAR) && !deshabilitado;
    c.r.encima = ImGui::IsItemHovered();
    c.a = ImGui::GetItemRectMin();
    c.b = ImGui::GetItemRectMax();
    c.dl = ImGui::GetWindowDrawList();
    c.tinta = fondo_de_dibujo(ui, c.dl, c.a, c.b, elegido, deshabilitado, c.r.encima, puerta);
    return c;
}

// The cell's tooltip while hovered: its name, and why it is disabled.
void globo_de_dibujo(const CeldaDeDibujo& c, std::string_view nombre, bool deshabilitado) {
    // A disabled cell's tooltip has ": no cabe" appended to the option's name.
    if (c.r.encima)
        tooltip_de_celda(c.a, c.b, deshabilitado ? std::string(nombre) + ": no cabe" : nombre);
}

// A closed or open outline through `p`, stroked as given (no half-pixel shift).
void trazar(ImDrawList* dl, std::span<const ImVec2> p, ImU32 color, float grosor, bool cerrado) {
    // Builds the path point by point, and PathStroke consumes it, so each call starts on an empty
    // path.
    for (const ImVec2& q : p) dl->PathLineTo(q);
    dl->PathStroke(color, cerrado ? ImDrawFlags_Closed : 0, grosor);
}

void caja(ImDrawList* dl, ImVec2 a, ImVec2 b, ImU32 color) {
    dl->AddRectFilled(a, b, color);
}

} // namespace

// The 16 px icon sits at the cell's left edge and the 12 px label starts 23 px in. Both are
// centred on the cell's vertical middle.
void nombre_de_fila(Ui& ui, std::string_view nombre) {
    ImGui::Dummy(CELDA_NOMBRE);
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    const float cy = (a.y + b.y) * 0.5f;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    icono(ui, dl, {rgba_de(TENUE), 16.0f, TRAZO_PANEL, icono_de_fila(nombre)},
          ImVec2(a.x, cy - 8.0f));
    const ImVec2 m = medir(ui.media12, 12.0f, nombre);
    texto(dl, ui.media12, 12.0f, ImVec2(a.x + 23.0f, cy - m.y * 0.5f), FUERTE, nombre);
}

// Hover grows the disc from radius 13 to 14.5. The shadow sits 1 px lower and 0.5 px larger. The
// chosen ring at radius 17 stays clear of the grown disc and inside the 18 px half-cell.
Respuesta muestra(Ui& ui, std::string_view nombre, glm::vec3 color, bool elegido) {
    Respuesta r;
    r.pulsado = ImGui::InvisibleButton("##muestra", CELDA_OPCION, AL_PULSAR);
    r.encima = ImGui::IsItemHovered();
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    const float t = animar(ui, ImGui::GetItemID(), r.encima);
    const float radio = 13.0f + 1.5f * t;
    const ImVec2 c = (a + b) * 0.5f;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddCircleFilled(c + ImVec2(0.0f, 1.0f), radio + 0.5f, recto(0, 0, 0, 22));
    // The swatch's colour goes in as straight 8-bit channels through canal, not through recto.
    dl->AddCircleFilled(c, radio, IM_COL32(canal(color.x), canal(color.y), canal(color.z), 255));
    dl->AddCircle(c, radio, recto(0, 0, 0, 30), 0, 1.0f);
    if (elegido) dl->AddCircle(c, 17.0f, FUERTE, 0, 1.5f);
    if (r.encima) tooltip_de_celda(a, b, nombre);
    return r;
}

// Draws the opening for option k's size class: classes 1 and 3 are tall, 2 and 3 are wide (two
// leaves). Class 0 is short with one leaf.
Respuesta dibujo_de_tamano(Ui& ui, std::string_view nombre, std::size_t k, bool elegido,
                           bool deshabilitado) {
    const CeldaDeDibujo celda = celda_de_dibujo(ui, "##tamano", elegido, deshabilitado, false);
    const ImVec2 a = celda.a, b = celda.b;
    ImDrawList* dl = celda.dl;
    const Tinta& tinta = celda.tinta;
    // 25 px for 1.7 m.
    const auto s = carpinteria::Tamano::de_indice(k).clase;
    // At 25 px for 1.7 m (about 14.7 px a metre), the half-heights 12.5 and 6.25 px draw 1.7 m and
    // 0.85 m. The half-widths draw about 1.48 m and 0.70 m.
    const bool alta = s == 1 || s == 3, ancha = s >= 2;
    const float mh = alta ? 12.5f : 6.25f;
    const float mw = ancha ? 10.882353f : 5.1470585f;
    // Wide drawings sit 1.5 px lower, leaving room for the lintel bar drawn above their top.
    const ImVec2 c = (a + b) * 0.5f + ImVec2(0.0f, ancha ? 1.5f : 0.0f);
    const float arriba = c.y - mh, abajo = c.y + mh, izq = c.x - mw, der = c.x + mw;
    constexpr float HUECO = 3.5294116f;
    // Two leaves share the width, less a 3.53 px gap: (21.76 − 3.53) / 2 ≈ 9.12 px each. A narrow
    // opening is one leaf of full width.
    const float hoja = ancha ? (2.0f * mw - HUECO) * 0.5f : 2.0f * mw;
    for (int i = 0; i < (ancha ? 2 : 1); ++i) {
        // The first leaf starts at the left edge and the second ends at the right edge, which
        // leaves the gap between them.
        const float x0 = i == 0 ? izq : der - hoja, x1 = x0 + hoja;
        dl->AddRectFilled(ImVec2(x0, arriba), ImVec2(x1, abajo), tinta.relleno, 1.0f);
        dl->PathRect(ImVec2(x0, arriba), ImVec2(x1, abajo), 1.0f);
        dl->PathStroke(tinta.contorno, ImDrawFlags_Closed, 1.25f);
        const float mx = (x0 + x1) * 0.5f;
        const ImVec2 v[2] = {{mx, arriba}, {mx, abajo}};
        trazar(dl, v, tinta.contorno, 0.9f, false);
        if (alta) {
            // Tall leaves get a transom 36% of the way down.
            const float y = arriba + 0.36f * (abajo - arriba);
            const ImVec2 h[2] = {{x0, y}, {x1, y}};
            trazar(dl, h, tinta.contorno, 0.9f, false);
        }
    }
    if (ancha) {
        // The dark box fills the gap between the two leaves, 1 px in from each. The bar above lies
        // 3.5 to 1 px over the top and overhangs each side by 2 px.
        caja(dl, ImVec2(izq + hoja + 1.0f, arriba), ImVec2(der - hoja - 1.0f, abajo), tinta.oscuro);
        caja(dl, ImVec2(izq - 2.0f, arriba - 3.5f), ImVec2(der + 2.0f, arriba - 1.0f),
             tinta.oscuro);
    }
    globo_de_dibujo(celda, nombre, deshabilitado);
    return celda.r;
}

// k is clamped to 2, so any index past 2 draws the class-3 door.
Respuesta dibujo_de_puerta(Ui& ui, std::string_view nombre, std::size_t k, bool elegido,
                           bool deshabilitado) {
    const CeldaDeDibujo celda = celda_de_dibujo(ui, "##puerta", elegido, deshabilitado, true);
    const ImVec2 a = celda.a, b = celda.b;
    ImDrawList* dl = celda.dl;
    const Tinta& tinta = celda.tinta;
    // The door row offers the sizes 0, 2 and 3; 9.387755 px a metre.
    constexpr int CLASES[3] = {0, 2, 3};
    const int clase = CLASES[std::min<std::size_t>(k, 2)];
    // At 9.387755 px a metre, the half-widths are 0.5, 0.75 and 1.0 m and the heights 1.9, 2.05
    // and 1.45 m. The base sits 6 px above the cell's bottom.
    const float mw = clase == 0 ? 4.6938777f : clase == 2 ? 7.0408163f : 9.387755f;
    const float alto = clase == 0 ? 17.836735f : clase == 2 ? 19.244898f : 13.612246f;
    const float cx = (a.x + b.x) * 0.5f, base = b.y - 6.0f, arriba = base - alto;
    const float izq = cx - mw, der = cx + mw;
    std::vector<ImVec2> contorno{{izq, base}, {der, base}};
    // The class-3 outline runs along the base left to right. It then follows 17 arch points from
    // the right edge over the top to the left one, so the shape stays convex for
    // AddConvexPolyFilled.
    if (clase == 3) {
        std::vector<ImVec2> anillo;
        for (int i = 0; i <= 16; ++i) {
            const float ang = static_cast<float>(i) * IM_PI / 16.0f;
            contorno.emplace_back(cx + mw * std::cos(ang), arriba - mw * std::sin(ang));
            anillo.emplace_back(cx + (mw + 3.0f) * std::cos(ang),
                                arriba - (mw + 3.0f) * std::sin(ang));
        }
        // The 3 px ring stands 3 px outside the arch. It is stroked before the fill, so the door's
        // fill and outline lie over it.
        trazar(dl, anillo, tinta.oscuro, 3.0f, false);
    } else {
        contorno.emplace_back(der, arriba);
        contorno.emplace_back(izq, arriba);
    }
    dl->AddConvexPolyFilled(contorno.data(), static_cast<int>(contorno.size()), tinta.relleno);
    trazar(dl, contorno, tinta.contorno, 1.25f, true);
    if (clase == 2)
        caja(dl, ImVec2(izq - 2.0f, arriba - 3.5f), ImVec2(der + 2.0f, arriba - 1.0f),
             tinta.oscuro);
    if (clase != 0) {
        // The middle line reaches the arch's apex on class 3 and the flat top otherwise. A class-0
        // door has none.
        const ImVec2 l[2] = {{cx, base}, {cx, clase == 3 ? arriba - mw : arriba}};
        trazar(dl, l, tinta.contorno, 0.9f, false);
    }
    globo_de_dibujo(celda, nombre, deshabilitado);
    return celda.r;
}

// Draws the card and returns its rectangle and the option pressed, if any. When several are
// pressed in one pass, the last one in row order wins.
std::pair<Rect, std::optional<Eleccion>> dibujar_panel(Ui& ui, std::span<const mundo::Fila> filas) {
    std::optional<Eleccion> eleccion;
    // The card's 14 / 10 / 8 / 8 margins: padding (10, 8) and each row indented by 4.
    const auto [a, b] = abrir_flotante(
        ui, "##muestras", TARJETA, 92.0f, ImVec2(10.0f, 8.0f), ImVec2(0.0f, 0.0f),
        Marco{RELLENO, 18.0f, CONTORNO, ImVec2(0.0f, 8.0f), 32.0f, recto(0, 0, 0, 30)});
    ImGui::Indent(4.0f);
    for (std::size_t f = 0; f < filas.size(); ++f) {
        const mundo::Fila& fila = filas[f];
        ImGui::PushID(static_cast<int>(f));
        nombre_de_fila(ui, fila.nombre);
        // Rows whose target is a Puerta show pictograms instead of discs. de_puerta picks the door
        // drawing over the size drawing, and `extra` lists the indices that are disabled.
        const bool tamanos = fila.objetivo.tipo == mundo::Ajuste::Tipo::Puerta;
        for (std::size_t k = 0; k < fila.opciones.size(); ++k) {
            const mundo::Opcion& o = fila.opciones[k];
            ImGui::SameLine();
            ImGui::PushID(static_cast<int>(k));
            const bool elegido = k == fila.elegida;
            if (tamanos) {
                const bool no =
                    std::find(fila.extra.begin(), fila.extra.end(), k) != fila.extra.end();
                const Respuesta r = fila.de_puerta ? dibujo_de_puerta(ui, o.nombre, k, elegido, no)
                                                   : dibujo_de_tamano(ui, o.nombre, k, elegido, no);
                if (r.pulsado && !no) eleccion = Eleccion{fila.objetivo, k};
            } else {
                const Respuesta r = muestra(ui, o.nombre, o.color, elegido);
                const ImVec2 ca = ImGui::GetItemRectMin(), cb = ImGui::GetItemRectMax();
                // The option's icon is drawn after the disc, centred on the cell at 14 px, so it
                // lies on top of the colour.
                if (const auto ic = icono_de_opcion(fila.objetivo.tipo, k))
                    icono(ui, ImGui::GetWindowDrawList(), {rgba_de(TENUE), 14.0f, TRAZO_PANEL, *ic},
                          (ca + cb) * 0.5f - ImVec2(7.0f, 7.0f));
                if (r.pulsado) eleccion = Eleccion{fila.objetivo, k};
            }
            ImGui::PopID();
        }
        ImGui::PopID();
    }
    ImGui::Unindent(4.0f);
    // Closed as dibujar_barra closes the bar: End, then the three style variables popped.
    ImGui::End();
    ImGui::PopStyleVar(3);
    return {Rect{a.x, a.y, b.x, b.y}, eleccion};
}

} // namespace tarvel::interfaz
