#include "tarvel/interfaz.hpp"

#include "iconos/raster.hpp"
#include "tarvel/gestos.hpp"
#include "tarvel/interfaz_ui.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <imgui_internal.h>
#include <stdexcept>

namespace tarvel::interfaz {

// The embedded font data (written by the build from the pinned font package).
namespace fuentes {
extern const unsigned char GEIST[];
extern const std::size_t GEIST_BYTES;
extern const unsigned char GEIST_MEDIA[];
extern const std::size_t GEIST_MEDIA_BYTES;
} // namespace fuentes

void estilo(ImGuiStyle& s) {
    s = ImGuiStyle();
    s.WindowPadding = ImVec2(10.0f, 6.0f); // the menu margin: popups and tooltips
    s.WindowRounding = 10.0f;
    s.PopupRounding = 10.0f;
    s.WindowBorderSize = 1.0f;
    s.PopupBorderSize = 1.0f;
    s.ChildBorderSize = 0.0f;
    s.WindowMinSize = ImVec2(1.0f, 1.0f);
    s.ItemSpacing = ImVec2(4.0f, 4.0f);
    s.ItemInnerSpacing = ImVec2(4.0f, 4.0f);
    s.FramePadding = ImVec2(0.0f, 0.0f);
    s.ScrollbarSize = 0.0f;
    s.DisplaySafeAreaPadding = ImVec2(0.0f, 0.0f);
    // Lines drawn as geometry, so that their anti-aliasing follows the physical pixels.
    s.AntiAliasedLinesUseTex = false;
    const ImVec4 relleno = ImGui::ColorConvertU32ToFloat4(RELLENO);
    const ImVec4 contorno = ImGui::ColorConvertU32ToFloat4(CONTORNO);
    s.Colors[ImGuiCol_Text] = ImGui::ColorConvertU32ToFloat4(FUERTE);
    s.Colors[ImGuiCol_WindowBg] = relleno;
    s.Colors[ImGuiCol_PopupBg] = relleno;
    s.Colors[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
    s.Colors[ImGuiCol_Border] = contorno;
    s.Colors[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
}

// --- drawing helpers ---------------------------------------------------------------------------

float animar(Ui& ui, ImGuiID id, bool cierto) {
    float& t = *ImGui::GetStateStorage()->GetFloatRef(id, 0.0f);
    const float paso = ImGui::GetIO().DeltaTime / ANIMACION;
    t = std::clamp(cierto ? t + paso : t - paso, 0.0f, 1.0f);
    if (t > 0.0f && t < 1.0f) ui.animando = true;
    return t;
}

void afinar(const Ui& ui) {
    ImGui::GetWindowDrawList()->_FringeScale = 1.0f / ui.escala;
}

void sombra(ImDrawList* dl, ImVec2 a, ImVec2 b, float radio, ImVec2 desfase, float desenfoque,
            ImU32 color) {
    if ((color & IM_COL32_A_MASK) == 0 || !(b.x > a.x && b.y > a.y)) return;
    a = a + desfase;
    b = b + desfase;
    const float h = std::max(desenfoque, 0.0f) * 0.5f;
    radio = std::clamp(radio, 0.0f, std::min(b.x - a.x, b.y - a.y) * 0.5f);
    // The inner outline (full colour) and the outer one (transparent), point for point.
    const ImVec2 c{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
    const ImVec2 ai{std::min(a.x + h, c.x), std::min(a.y + h, c.y)};
    const ImVec2 bi{std::max(b.x - h, c.x), std::max(b.y - h, c.y)};
    const float ri = std::clamp(radio - h, 0.0f, std::min(bi.x - ai.x, bi.y - ai.y) * 0.5f);
    const ImVec2 ao{a.x - h, a.y - h}, bo{b.x + h, b.y + h};
    const float ro = radio + h;
    constexpr int ARCO = 8; // segments per corner
    constexpr int P = 4 * (ARCO + 1);
    ImVec2 dentro[P], fuera[P];
    const auto esquinas = [](ImVec2 p, ImVec2 q, float r, ImVec2* out) {
        const ImVec2 centros[4] = {
            {q.x - r, q.y - r}, {p.x + r, q.y - r}, {p.x + r, p.y + r}, {q.x - r, p.y + r}};
        int n = 0;
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j <= ARCO; ++j) {
                const float ang =
                    (static_cast<float>(k) + static_cast<float>(j) / ARCO) * (IM_PI * 0.5f);
                out[n++] =
                    ImVec2(centros[k].x + r * std::cos(ang), centros[k].y + r * std::sin(ang));
            }
    };
    esquinas(ai, bi, ri, dentro);
    esquinas(ao, bo, ro, fuera);
    const ImU32 nada = color & ~IM_COL32_A_MASK;
    const ImVec2 uv = ImGui::GetDrawListSharedData()->TexUvWhitePixel;
    dl->PrimReserve(6 * P + 3 * (P - 2), 2 * P);
    const ImDrawIdx base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
    for (int i = 0; i < P; ++i) dl->PrimWriteVtx(dentro[i], uv, color);
    for (int i = 0; i < P; ++i) dl->PrimWriteVtx(fuera[i], uv, nada);
    for (int i = 0; i < P; ++i) {
        const int j = (i + 1) % P;
        const auto idx = [base](int v) { return static_cast<ImDrawIdx>(base + v); };
        dl->PrimWriteIdx(idx(i));
        dl->PrimWriteIdx(idx(j));
        dl->PrimWriteIdx(idx(P + j));
        dl->PrimWriteIdx(idx(i));
        dl->PrimWriteIdx(idx(P + j));
        dl->PrimWriteIdx(idx(P + i));
    }
    for (int i = 1; i + 1 < P; ++i) {
        dl->PrimWriteIdx(base);
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
    }
}

std::pair<ImVec2, ImVec2> abrir_flotante(Ui& ui, const char* id, ImGuiWindowFlags banderas,
                                         float sobre_el_borde, ImVec2 margen, ImVec2 separacion,
                                         const Marco& m) {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y - sobre_el_borde),
                            ImGuiCond_Always, ImVec2(0.5f, 1.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, margen);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, separacion);
    ImGui::Begin(id, nullptr, banderas);
    afinar(ui);
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    const ImVec2 a = w->Pos, b = w->Pos + w->Size;
    marco(w->DrawList, a, b, m);
    ui.recorte_sombra = ImVec4(a.x, a.y, b.x, b.y);
    return {a, b};
}

void marco(ImDrawList* dl, ImVec2 a, ImVec2 b, const Marco& m) {
    // The toolkit clips a window's contents inside half its padding: the frame is not contents.
    dl->PushClipRectFullScreen();
    sombra(dl, a, b, m.radio, m.desfase, m.desenfoque, m.sombra);
    dl->AddRectFilled(a, b, m.relleno, m.radio);
    dl->AddRect(a, b, m.contorno, m.radio, 0, 1.0f);
    dl->PopClipRect();
}

void icono(Ui& ui, ImDrawList* dl, const iconos::LucideIcon& ic, ImVec2 esquina) {
    const float e = ui.escala;
    const float lado_f = std::round(ic.size * e);
    if (!(lado_f >= 1.0f) || lado_f > static_cast<float>(iconos::raster::LADO_MAXIMO)) return;
    const auto lado = static_cast<std::uint32_t>(lado_f);
    auto [uri, doc] = ic.source();
    auto clave = std::pair(std::move(uri), lado);
    auto it = ui.iconos.find(clave);
    if (it == ui.iconos.end()) {
        std::uint64_t id = 0;
        motor::Resultado<motor::png::Imagen> r = iconos::raster::rasterizar(*doc, lado);
        if (r) {
            id = ui.siguiente_id++;
            motor::png::Imagen im = std::move(r).valor();
            ui.nuevas.push_back({id, im.ancho, im.alto, std::move(im.rgba)});
        } else {
            std::fprintf(stderr, "tarvel: el icono %s no se ha podido dibujar: %s\n",
                         clave.first.c_str(), r.error().c_str());
        }
        it = ui.iconos.emplace(std::move(clave), id).first;
    }
    if (it->second == 0) return;
    const ImVec2 p(std::round(esquina.x * e) / e, std::round(esquina.y * e) / e);
    dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(it->second)), p,
                 ImVec2(p.x + lado_f / e, p.y + lado_f / e));
}

ImVec2 medir(ImFont* fuente, float tamano, std::string_view t) {
    return fuente->CalcTextSizeA(tamano, FLT_MAX, 0.0f, t.data(), t.data() + t.size());
}

void texto(ImDrawList* dl, ImFont* fuente, float tamano, ImVec2 pos, ImU32 color,
           std::string_view t) {
    dl->AddText(fuente, tamano, pos, color, t.data(), t.data() + t.size());
}

void globo(ImVec2 ancla) {
    ImGui::SetNextWindowPos(ancla, ImGuiCond_Always, ImVec2(0.5f, 1.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_PopupBorderSize, 0.0f);
    // Our frame is the fill: the toolkit draws no background of its own.
    ImGui::BeginTooltipEx(ImGuiTooltipFlags_OverridePreviousTooltip, ImGuiWindowFlags_NoBackground);
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    w->DrawList->_FringeScale = 1.0f / ImGui::GetIO().DisplayFramebufferScale.x;
    marco(w->DrawList, w->Pos, w->Pos + w->Size, Marco{});
}

void fin_de_globo() {
    ImGui::EndTooltip();
    ImGui::PopStyleVar(2);
}

// --- the interface -----------------------------------------------------------------------------

namespace {

// Input records queued at most between two passes, and toolkit frames a pass runs at most to
// see them (what is left goes to the next pass); seconds of a frame after the first in a pass.
constexpr std::size_t COLA_MAXIMA = 4096;
constexpr int CUADROS_POR_PASE = 64;
constexpr float TIC = 1e-4f;

const ImWchar RANGOS_DE_GLIFOS[] = {
    0x0020, 0x00FF, // Basic Latin, Latin-1
    0x2010, 0x2027, // dashes, quotes, ellipsis
    0x2190, 0x21FF, // arrows (U+21E7, the shift key)
    0,
};

// The glyph atlas for `escala`: the three fonts rasterised at size × scale, drawn at 1 / scale.
void fuentes_para(Ui& ui, float escala) {
    if (ui.escala_fuentes == escala) return;
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    const auto anadir = [&](const unsigned char* datos, std::size_t bytes, float px) {
        ImFontConfig c;
        c.FontDataOwnedByAtlas = false;
        c.OversampleH = 2;
        c.OversampleV = 1;
        return io.Fonts->AddFontFromMemoryTTF(const_cast<unsigned char*>(datos),
                                              static_cast<int>(bytes), px * escala, &c,
                                              RANGOS_DE_GLIFOS);
    };
    ui.cuerpo = anadir(fuentes::GEIST, fuentes::GEIST_BYTES, 13.0f);
    ui.media11 = anadir(fuentes::GEIST_MEDIA, fuentes::GEIST_MEDIA_BYTES, 11.0f);
    ui.media12 = anadir(fuentes::GEIST_MEDIA, fuentes::GEIST_MEDIA_BYTES, 12.0f);
    if (!ui.cuerpo || !ui.media11 || !ui.media12 || !io.Fonts->Build())
        throw std::runtime_error("interfaz: no se han podido preparar las fuentes");
    io.FontDefault = ui.cuerpo;
    io.FontGlobalScale = 1.0f / escala;
    unsigned char* alfa = nullptr;
    int an = 0, al = 0;
    io.Fonts->GetTexDataAsAlpha8(&alfa, &an, &al);
    motor::lienzo::Imagen im{
        ui.siguiente_id++, static_cast<std::uint32_t>(an), static_cast<std::uint32_t>(al), {}};
    im.rgba.resize(std::size_t(an) * al * 4);
    for (std::size_t i = 0; i < std::size_t(an) * al; ++i)
        std::memset(&im.rgba[i * 4], alfa[i], 4); // white, premultiplied
    if (ui.atlas != 0) ui.liberadas.push_back(ui.atlas);
    ui.atlas = im.id;
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(im.id)));
    io.Fonts->ClearTexData();
    ui.nuevas.push_back(std::move(im));
    ui.escala_fuentes = escala;
}

// One toolkit frame's input, taken from the front of the queue: the pointer's moves, then at most
// one button change or one run of wheel turns (their notches are the answer). A button or the
// wheel waits for a frame of its own when the pointer moved in this one: the toolkit finds the
// item under the pointer from where it stood in the frame before.
float tomar_cuadro(Ui& ui) {
    using Paso = Ui::Paso;
    const ImVec2 antes = ui.visto;
    float rueda = 0.0f;
    while (!ui.cola.empty()) {
        const Paso p = ui.cola.front();
        if (p.tipo == Paso::Tipo::Mover) {
            if (rueda != 0.0f) break;
            ui.visto = p.en;
            ui.cola.pop_front();
            continue;
        }
        if (ui.visto.x != antes.x || ui.visto.y != antes.y) break;
        if (p.tipo == Paso::Tipo::Rueda) {
            rueda += p.muescas;
            ui.cola.pop_front();
            continue;
        }
        if (rueda != 0.0f) break;
        ui.abajo[p.boton] = p.abajo;
        ui.cola.pop_front();
        break;
    }
    return rueda;
}

// The toolkit's draw data as one plain list.
motor::lienzo::Dibujo aplanar(const ImDrawData* d, float escala) {
    motor::lienzo::Dibujo out;
    out.ancho = d->DisplaySize.x;
    out.alto = d->DisplaySize.y;
    out.escala = escala;
    static_assert(sizeof(ImDrawVert) == sizeof(motor::lienzo::Vertice));
    for (int n = 0; n < d->CmdListsCount; ++n) {
        const ImDrawList* l = d->CmdLists[n];
        const auto base = static_cast<std::uint32_t>(out.vertices.size());
        for (const ImDrawVert& v : l->VtxBuffer)
            out.vertices.push_back(
                {v.pos.x - d->DisplayPos.x, v.pos.y - d->DisplayPos.y, v.uv.x, v.uv.y, v.col});
        for (const ImDrawCmd& c : l->CmdBuffer) {
            if (c.UserCallback != nullptr || c.ElemCount == 0) continue;
            motor::lienzo::Orden o;
            o.recorte = {c.ClipRect.x - d->DisplayPos.x, c.ClipRect.y - d->DisplayPos.y,
                         c.ClipRect.z - d->DisplayPos.x, c.ClipRect.w - d->DisplayPos.y};
            o.textura = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(c.TextureId));
            o.primer_indice = static_cast<std::uint32_t>(out.indices.size());
            o.indices = c.ElemCount;
            for (unsigned e = 0; e < c.ElemCount; ++e)
                out.indices.push_back(base + c.VtxOffset + l->IdxBuffer[c.IdxOffset + e]);
            out.ordenes.push_back(o);
        }
    }
    return out;
}

} // namespace

Interfaz::Interfaz() : ui_(std::make_unique<Ui>()) {
    ImGuiContext* antes = ImGui::GetCurrentContext();
    ui_->contexto = ImGui::CreateContext();
    ImGui::SetCurrentContext(ui_->contexto);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // no imgui.ini, no log: the program writes no file
    io.LogFilename = nullptr;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    estilo(ImGui::GetStyle());
    ImGui::SetCurrentContext(antes);
}

Interfaz::Interfaz(Interfaz&&) noexcept = default;
Interfaz& Interfaz::operator=(Interfaz&&) noexcept = default;

Interfaz::~Interfaz() = default;

Interfaz Interfaz::sin_pintor() {
    return Interfaz();
}

Salida Interfaz::capturar(std::uint32_t ancho, std::uint32_t alto, float escala,
                          std::uint8_t& herramienta, std::span<const mundo::Fila> filas) {
    Ui& ui = *ui_;
    // No input at all.
    ui.puntero = ui.visto = ImVec2(-FLT_MAX, -FLT_MAX);
    for (bool& b : ui.abajo) b = false;
    ui.cola.clear();
    return pasar(ancho, alto, escala, 1.0f / 60.0f, herramienta, filas);
}

void Interfaz::entrada(const Entrada& e, float escala) {
    Ui& ui = *ui_;
    if (!(escala > 0.0f && escala <= 8.0f)) escala = 1.0f;
    // Bounded whatever comes: moves in a row are one (the last), and no hand sends this many
    // presses between two passes.
    if (ui.cola.size() >= COLA_MAXIMA) return;
    using Paso = Ui::Paso;
    const auto mover = [&](ImVec2 p) {
        ui.puntero = p;
        if (!ui.cola.empty() && ui.cola.back().tipo == Paso::Tipo::Mover)
            ui.cola.back().en = p;
        else
            ui.cola.push_back({Paso::Tipo::Mover, p});
    };
    // Our buttons 1 left, 2 middle, 3 right; the toolkit's 0 left, 1 right, 2 middle.
    const int b = e.boton == 1 ? 0 : e.boton == 3 ? 1 : e.boton == 2 ? 2 : -1;
    switch (e.tipo) {
    case Entrada::Tipo::Movimiento: {
        const double x = e.x / escala, y = e.y / escala;
        mover(std::isfinite(x) && std::isfinite(y)
                  ? ImVec2(static_cast<float>(x), static_cast<float>(y))
                  : ImVec2(-FLT_MAX, -FLT_MAX));
        break;
    }
    case Entrada::Tipo::Pulsacion: // at the last pointer position
    case Entrada::Tipo::Suelta:
        if (b < 0) break;
        ui.cola.push_back({Paso::Tipo::Boton, {}, b, e.tipo == Entrada::Tipo::Pulsacion});
        // A widget held by the last pass lets go of the pointer with its button.
        if (e.tipo == Entrada::Tipo::Suelta) ui.activo = false;
        break;
    case Entrada::Tipo::Rueda:
        if (std::isfinite(e.y)) {
            // Pixel deltas in notches, as the camera counts them.
            const double y = e.pixeles ? e.y / escala / gestos::PIXELES_POR_LINEA : e.y;
            ui.cola.push_back({Paso::Tipo::Rueda,
                               {},
                               0,
                               false,
                               static_cast<float>(std::clamp(y, -100.0, 100.0))});
        }
        break;
    case Entrada::Tipo::Ocultacion:
        if (e.oculta) mover(ImVec2(-FLT_MAX, -FLT_MAX));
        break;
    default:
        break;
    }
}

bool Interfaz::puente(const Entrada& e, float escala) {
    const Ui& ui = *ui_;
    const auto dentro = [&] {
        return ui.puntero.x > -FLT_MAX && (rect_barra.contiene(ui.puntero.x, ui.puntero.y) ||
                                           rect_panel.contiene(ui.puntero.x, ui.puntero.y));
    };
    const bool antes = dentro();
    entrada(e, escala);
    switch (e.tipo) {
    case Entrada::Tipo::Movimiento:
    case Entrada::Tipo::Pulsacion:
    case Entrada::Tipo::Suelta:
    case Entrada::Tipo::Rueda:
        return antes || dentro() || ui.activo;
    default:
        return false;
    }
}

bool Interfaz::usando_puntero() const {
    return ui_->activo;
}

bool Interfaz::botones_pendientes() const {
    return std::any_of(ui_->cola.begin(), ui_->cola.end(),
                       [](const Ui::Paso& p) { return p.tipo == Ui::Paso::Tipo::Boton; });
}

Salida Interfaz::construir(std::uint32_t ancho, std::uint32_t alto, float escala,
                           std::uint8_t& herramienta, std::span<const mundo::Fila> filas) {
    Ui& ui = *ui_;
    const plan::Instante ahora = plan::Instante::clock::now();
    float dt = 1.0f / 60.0f;
    if (ui.ultimo_pase)
        dt = std::clamp(std::chrono::duration<float>(ahora - *ui.ultimo_pase).count(), 1e-4f, 1.0f);
    ui.ultimo_pase = ahora;
    return pasar(ancho, alto, escala, dt, herramienta, filas);
}

bool Interfaz::sobre(double x, double y, float escala) const {
    if (!(escala > 0.0f && escala <= 8.0f)) escala = 1.0f;
    const auto lx = static_cast<float>(x / escala), ly = static_cast<float>(y / escala);
    return ui_->activo || rect_barra.contiene(lx, ly) || rect_panel.contiene(lx, ly);
}

Salida Interfaz::pasar(std::uint32_t ancho, std::uint32_t alto, float escala, float dt,
                       std::uint8_t& herramienta, std::span<const mundo::Fila> filas) {
    if (!(escala > 0.0f && escala <= 8.0f)) escala = 1.0f;
    Ui& ui = *ui_;
    ImGui::SetCurrentContext(ui.contexto);
    fuentes_para(ui, escala);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(ancho) / escala, static_cast<float>(alto) / escala);
    io.DisplayFramebufferScale = ImVec2(escala, escala);
    ui.escala = escala;
    // Curves as smooth in physical pixels at every scale.
    ImGui::GetStyle().CircleTessellationMaxError = 0.30f / escala;
    ImGui::GetStyle().CurveTessellationTol = 1.25f / escala;

    Salida s;
    const Rect barra_antes = rect_barra, panel_antes = rect_panel;
    // A wheel over the bar or the card scrolls in the next frame.
    bool rueda_encima = false;
    // The queued input, frame after frame, until it is all seen or a frame chose something: the
    // shell applies each choice before the next pass, which follows at once. Only the last frame
    // is drawn.
    for (int cuadro = 0;; ++cuadro) {
        const float rueda = tomar_cuadro(ui);
        io.DeltaTime = cuadro == 0 ? dt : TIC;
        io.MousePos = ui.visto;
        for (int b = 0; b < 3; ++b) io.MouseDown[b] = ui.abajo[b];
        io.MouseWheel = rueda;
        ui.animando = false;
        ImGui::NewFrame();
        const std::uint8_t antes = herramienta;
        const auto [barra, historia] =
            dibujar_barra(ui, herramienta, puede_deshacer, puede_rehacer);
        rect_barra = barra;
        rect_panel = Rect{};
        if (!filas.empty()) {
            auto [panel, eleccion] = dibujar_panel(ui, filas);
            rect_panel = panel;
            s.eleccion = eleccion;
        }
        // A pending choice is kept until the shell takes it.
        if (eleccion_historia == 2) eleccion_historia = historia;
        ui.activo = ImGui::IsAnyItemActive();
        rueda_encima =
            rueda_encima || (rueda != 0.0f && (rect_barra.contiene(ui.visto.x, ui.visto.y) ||
                                               rect_panel.contiene(ui.visto.x, ui.visto.y)));
        const bool eligio = herramienta != antes || s.eleccion || historia != 2;
        if (eligio || ui.cola.empty() || cuadro + 1 >= CUADROS_POR_PASE) break;
        ImGui::EndFrame();
    }
    ImGui::Render();
    s.dibujo = aplanar(ImGui::GetDrawData(), escala);
    // Another pass soon while something moves, and when what lies under the pointer changed (a
    // new tooltip is laid out, hidden, in its first pass).
    const ImGuiID encima = ImGui::GetHoveredID();
    const bool otro_encima = encima != ui.encima;
    ui.encima = encima;
    repintar_en.reset();
    const plan::Instante ahora = plan::Instante::clock::now();
    // Input still queued goes in the next pass; areas fit themselves to what the last pass laid
    // out: one more pass once they moved.
    if (!ui.cola.empty() || rueda_encima || !(rect_barra == barra_antes) ||
        !(rect_panel == panel_antes)) {
        repintar_en = ahora;
    } else if (ui.animando || otro_encima) {
        repintar_en = ahora + std::chrono::duration_cast<plan::Instante::duration>(
                                  std::chrono::duration<double>(1.0 / 60.0));
    }
    return s;
}

std::vector<motor::lienzo::Imagen> Interfaz::tomar_texturas() {
    return std::exchange(ui_->nuevas, {});
}

std::vector<std::uint64_t> Interfaz::tomar_liberadas() {
    return std::exchange(ui_->liberadas, {});
}

std::size_t Interfaz::iconos_rasterizados() const {
    return ui_->iconos.size();
}

std::vector<char32_t> Interfaz::sin_glifo(std::string_view t, float tamano) {
    Ui& ui = *ui_;
    ImGui::SetCurrentContext(ui.contexto);
    fuentes_para(ui, ui.escala_fuentes > 0.0f ? ui.escala_fuentes : 1.0f);
    ImFont* f = tamano == 13.0f ? ui.cuerpo : tamano == 12.0f ? ui.media12 : ui.media11;
    std::vector<char32_t> faltan;
    const char* p = t.data();
    const char* fin = t.data() + t.size();
    while (p < fin) {
        unsigned int c = 0;
        const int n = ImTextCharFromUtf8(&c, p, fin);
        if (n <= 0) break;
        p += n;
        if (c == '\n') continue;
        if (f->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr || c > 0xFFFF)
            faltan.push_back(static_cast<char32_t>(c));
    }
    return faltan;
}

} // namespace tarvel::interfaz
