// The interface without a GPU: the tool keys, the glyphs of every text drawn, the layout of a
// pass (rectangles derived from the look's numbers, not from the code) and the input: clicks,
// wheel, hover.
#include "tarvel/interfaz.hpp"
#include "tarvel/tarvel_test.hpp"

#include <array>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace tarvel::interfaz {
namespace {

constexpr float DT = 1.0f / 60.0f;

// Two passes without input, as a capture makes them: the second has the first's layout.
Interfaz capturada(std::uint32_t ancho, std::uint32_t alto, float escala,
                   std::span<const mundo::Fila> filas = {}) {
    Interfaz ui = Interfaz::sin_pintor();
    std::uint8_t h = mundo::herramientas::Puntero;
    ui.capturar(ancho, alto, escala, h, filas);
    ui.capturar(ancho, alto, escala, h, filas);
    return ui;
}

Entrada en(Entrada::Tipo t, double x, double y, std::uint8_t boton = 0) {
    Entrada e;
    e.tipo = t;
    e.x = x;
    e.y = y;
    e.boton = boton;
    return e;
}

// A click at (x, y) physical px: press and release between two passes; the toolkit sees the
// press in the first pass after them, which acts, and the release in the next.
Salida clic(Interfaz& ui, double x, double y, std::uint32_t an, std::uint32_t al,
            std::uint8_t& herramienta, std::span<const mundo::Fila> filas = {}) {
    ui.entrada(en(Entrada::Tipo::Movimiento, x, y), 1.0f);
    ui.pasar(an, al, 1.0f, DT, herramienta, filas);
    ui.entrada(en(Entrada::Tipo::Pulsacion, x, y, 1), 1.0f);
    ui.entrada(en(Entrada::Tipo::Suelta, x, y, 1), 1.0f);
    Salida s = ui.pasar(an, al, 1.0f, DT, herramienta, filas);
    const Salida despues = ui.pasar(an, al, 1.0f, DT, herramienta, filas);
    EXPECT_FALSE(despues.eleccion) << "one choice per click";
    return s;
}

TEST(Interfaz, HerramientaDeTecla) {
    const struct {
        std::string_view texto;
        std::optional<std::uint8_t> herramienta;
    } casos[] = {
        {"v", mundo::herramientas::Puntero},
        {"V", mundo::herramientas::Puntero},
        {"1", mundo::herramientas::Muro},
        {"7", mundo::herramientas::Arbol},
        {"9", mundo::herramientas::Desgaste},
        {"0", std::nullopt},
        {"Muro", std::nullopt},
        {"", std::nullopt},
        {"vv", std::nullopt},
        {"w", std::nullopt},
    };
    for (const auto& c : casos) EXPECT_EQ(herramienta_de_tecla(c.texto), c.herramienta) << c.texto;
}

// The bar: row W = min(screen − 32, 800) − 121, at least 1; the tool row min(W, 676) wide (ten
// 64 px cells 4 apart); the bar that plus 6 + 4 + 5 + 4 + 44 + 4 + 44 + 6 = 117 wide and
// 6 + 54 + 6 = 66 high, its bottom centre 16 px above the screen's.
TEST(Interfaz, RectanguloDeLaBarra) {
    const struct {
        std::uint32_t ancho, alto;
        float escala;
        Rect barra;
    } casos[] = {
        {1440, 900, 1.0f, {323, 818, 1116, 884}}, // 793 wide: (1440 − 793) / 2 floored
        {480, 300, 1.0f, {18, 218, 462, 284}},    // W 327: 444 wide
        {480, 300, 2.0f, {18, 68, 222, 134}},     // a 240 × 150 screen, W 87
        {700, 400, 1.0f, {18, 318, 682, 384}},    // W 547
        {100, 80, 1.0f, {0, -2, 100, 64}},        // W clamped to 1, the bar to the screen's width
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.ancho) + "x" + std::to_string(c.alto));
        Interfaz ui = capturada(c.ancho, c.alto, c.escala);
        EXPECT_EQ(ui.rect_barra, c.barra);
        EXPECT_TRUE(ui.rect_panel.vacio());
        EXPECT_EQ(ui.eleccion_historia, 2);
        // Laid out in two passes: a third changes nothing and asks for no other.
        std::uint8_t h = mundo::herramientas::Puntero;
        ui.capturar(c.ancho, c.alto, c.escala, h, {});
        EXPECT_EQ(ui.rect_barra, c.barra);
        EXPECT_FALSE(ui.repintar_en);
    }
    // Degenerate screens draw without complaint.
    capturada(1, 1, 1.0f);
    capturada(16, 16, 8.0f);
}

// The card: padding 14 + 10 around an 84 px label and 36 px cells, 8 + 8 around 36 px rows, its
// bottom centre 92 px above the screen's.
TEST(Interfaz, RectanguloDeLaTarjeta) {
    mundo::Mundo m = prueba::pueblo();
    for (const mundo::Obra o : {mundo::Obra::edificio(0), mundo::Obra::en_hueco(0, 0),
                                mundo::Obra::muro(0), mundo::Obra::arbol(1)}) {
        m.panel = o;
        const std::vector<mundo::Fila> filas = m.muestras();
        ASSERT_FALSE(filas.empty());
        std::size_t n = 0;
        for (const mundo::Fila& f : filas) n = std::max(n, f.opciones.size());
        const float an = 14.0f + 84.0f + 36.0f * static_cast<float>(n) + 10.0f;
        const float al = 16.0f + 36.0f * static_cast<float>(filas.size());
        const Interfaz ui = capturada(1440, 900, 1.0f, filas);
        const float x0 = std::floor(720.0f - an / 2.0f);
        EXPECT_EQ(ui.rect_panel, (Rect{x0, 808.0f - al, x0 + an, 808.0f}));
        EXPECT_EQ(ui.rect_barra, (Rect{323, 818, 1116, 884}));
    }
}

TEST(Interfaz, CadaTextoTieneSusGlifos) {
    Interfaz ui = Interfaz::sin_pintor();
    std::vector<std::pair<std::string, float>> textos;
    for (const EntradaHerramienta& e : HERRAMIENTAS) {
        textos.emplace_back(e.nombre, 11.0f); // label
        textos.emplace_back(e.nombre, 13.0f); // tooltip
        textos.emplace_back(e.tecla, 11.0f);
    }
    for (const char* t : {"Deshacer", "Rehacer"}) textos.emplace_back(t, 13.0f);
    for (const char* t : {"Cmd", "⇧", "Z"}) textos.emplace_back(t, 11.0f);
    mundo::Mundo m = prueba::pueblo();
    const mundo::Obra objetos[] = {mundo::Obra::muro(0),        mundo::Obra::edificio(0),
                                   mundo::Obra::edificio(2),    mundo::Obra::en_hueco(0, 0),
                                   mundo::Obra::en_hueco(0, 1), mundo::Obra::arbol(0)};
    for (const mundo::Obra o : objetos) {
        m.panel = o;
        for (const mundo::Fila& f : m.muestras()) {
            textos.emplace_back(f.nombre, 12.0f);
            for (const mundo::Opcion& op : f.opciones) {
                textos.emplace_back(op.nombre, 13.0f);
                textos.emplace_back(std::string(op.nombre) + ": no cabe", 13.0f);
            }
        }
    }
    ASSERT_GT(textos.size(), 60u);
    for (const auto& [t, px] : textos)
        EXPECT_EQ(ui.sin_glifo(t, px), std::vector<char32_t>{}) << t << " at " << px;
    EXPECT_EQ(ui.sin_glifo("\xE2\x86\x90", 13.0f), std::vector<char32_t>{});          // an arrow
    EXPECT_EQ(ui.sin_glifo("\xE4\xB8\x80", 13.0f), std::vector<char32_t>{U'\u4E00'}); // no CJK
}

// Cell k of the tool row in a 1440 × 900 screen: the row starts 6 px inside the bar.
constexpr double CELDA_Y = 818 + 6 + 27;
double celda_x(int k) {
    return 323 + 6 + 68 * k + 32;
}

TEST(Interfaz, ClicsEnLaBarra) {
    Interfaz ui = Interfaz::sin_pintor();
    std::uint8_t h = mundo::herramientas::Puntero;
    ui.capturar(1440, 900, 1.0f, h, {});
    for (int k : {4, 9, 0, 7}) {
        clic(ui, celda_x(k), CELDA_Y, 1440, 900, h);
        EXPECT_EQ(h, HERRAMIENTAS[k].herramienta) << k;
    }
    clic(ui, celda_x(7), CELDA_Y, 1440, 900, h); // the chosen one again: unchanged
    EXPECT_EQ(h, mundo::herramientas::Arbol);
    EXPECT_TRUE(ui.sobre(celda_x(7), CELDA_Y, 1.0f));
    EXPECT_TRUE(ui.sobre(323, 884, 1.0f)); // bounds inclusive
    EXPECT_FALSE(ui.sobre(322, 884, 1.0f));
    EXPECT_FALSE(ui.sobre(700, 500, 1.0f));

    // Undo at 1018 … 1062, redo at 1066 … 1110 (after the row, the separator and 4 px gaps).
    const double deshacer = 1040, rehacer = 1088;
    clic(ui, deshacer, CELDA_Y, 1440, 900, h); // nothing to undo: ignored
    EXPECT_EQ(ui.eleccion_historia, 2);
    ui.puede_deshacer = ui.puede_rehacer = true;
    clic(ui, rehacer, CELDA_Y, 1440, 900, h);
    EXPECT_EQ(ui.eleccion_historia, 1);
    clic(ui, deshacer, CELDA_Y, 1440, 900, h); // a pending choice is not replaced
    EXPECT_EQ(ui.eleccion_historia, 1);
    ui.eleccion_historia = 2;
    clic(ui, deshacer, CELDA_Y, 1440, 900, h);
    EXPECT_EQ(ui.eleccion_historia, 0);
    EXPECT_EQ(h, mundo::herramientas::Arbol);
}

// Every press and release that arrives between two passes reaches the toolkit in order, however
// few passes there are: a click acts on the cell under its press, and each choice comes out of a
// pass of its own (the shell applies it before the next), the rest waiting for the passes that
// follow at once. Steps: a click on cell k (-1 a pass).
TEST(Interfaz, CadaClicLlegaEnOrden) {
    const struct {
        const char* que;
        std::vector<int> pasos;
        std::vector<int> elegidas;
    } casos[] = {
        {"two clicks between two passes", {4, 9}, {4, 9}},
        {"four clicks in one go", {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"a click after the pass that saw the last press", {4, -1, 9, -1, 7}, {4, 9, 7}},
        {"the chosen cell, then another", {0, 6}, {6}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        Interfaz ui = Interfaz::sin_pintor();
        std::uint8_t h = mundo::herramientas::Puntero;
        ui.capturar(1440, 900, 1.0f, h, {});
        std::vector<int> vistas;
        const auto pase = [&] {
            const std::uint8_t antes = h;
            ui.pasar(1440, 900, 1.0f, DT, h, {});
            if (h != antes)
                for (int k = 0; k < 10; ++k)
                    if (HERRAMIENTAS[k].herramienta == h) vistas.push_back(k);
        };
        for (const int k : c.pasos) {
            if (k < 0) {
                pase();
                continue;
            }
            ui.entrada(en(Entrada::Tipo::Movimiento, celda_x(k), CELDA_Y), 1.0f);
            ui.entrada(en(Entrada::Tipo::Pulsacion, celda_x(k), CELDA_Y, 1), 1.0f);
            ui.entrada(en(Entrada::Tipo::Suelta, celda_x(k), CELDA_Y, 1), 1.0f);
        }
        // What is left arrives in passes asked for at once.
        for (int i = 0; i < 20; ++i) {
            pase();
            if (!ui.repintar_en || *ui.repintar_en > plan::Instante::clock::now()) break;
        }
        EXPECT_EQ(vistas, c.elegidas);
        EXPECT_FALSE(ui.usando_puntero());
    }
}

// A cell held in the last pass lets go of the pointer at its release, before the next pass: a
// press on the scene that follows is the scene's.
TEST(Interfaz, SoltarDevuelveElPuntero) {
    Interfaz ui = Interfaz::sin_pintor();
    std::uint8_t h = mundo::herramientas::Puntero;
    ui.capturar(1440, 900, 1.0f, h, {});
    ui.entrada(en(Entrada::Tipo::Movimiento, celda_x(1), CELDA_Y), 1.0f);
    ui.entrada(en(Entrada::Tipo::Pulsacion, celda_x(1), CELDA_Y, 1), 1.0f);
    ui.pasar(1440, 900, 1.0f, DT, h, {});
    EXPECT_EQ(h, mundo::herramientas::Muro);
    EXPECT_TRUE(ui.sobre(700, 400, 1.0f)) << "held";
    ui.entrada(en(Entrada::Tipo::Movimiento, 700, 400), 1.0f);
    EXPECT_TRUE(ui.sobre(700, 400, 1.0f)) << "still held";
    ui.entrada(en(Entrada::Tipo::Suelta, 700, 400, 1), 1.0f);
    EXPECT_FALSE(ui.sobre(700, 400, 1.0f));
    EXPECT_FALSE(ui.usando_puntero());
}

// In a 700 px screen the row (547 px) scrolls: a notch towards the user moves it 68 px, one cell,
// so the place of cell 0 then holds cell 1.
TEST(Interfaz, LaRuedaDesplazaLaFila) {
    Interfaz ui = Interfaz::sin_pintor();
    std::uint8_t h = mundo::herramientas::Casa;
    const double x = 18 + 6 + 32, y = 318 + 6 + 27;
    ui.entrada(en(Entrada::Tipo::Movimiento, x, y), 1.0f);
    ui.pasar(700, 400, 1.0f, DT, h, {});
    ui.pasar(700, 400, 1.0f, DT, h, {});
    ui.entrada(en(Entrada::Tipo::Rueda, 0.0, -1.0), 1.0f);
    ui.pasar(700, 400, 1.0f, DT, h, {});
    EXPECT_TRUE(ui.sobre(x, y, 1.0f));
    ui.pasar(700, 400, 1.0f, DT, h, {});
    clic(ui, x, y, 700, 400, h);
    EXPECT_EQ(h, mundo::herramientas::Muro);
}

// Hovering a cell animates it (a repaint is asked for meanwhile), shows its tooltip above it, and
// makes the strong icon once: a thousand hover changes make no new texture.
TEST(Interfaz, ElPunteroEncima) {
    Interfaz ui = Interfaz::sin_pintor();
    std::uint8_t h = mundo::herramientas::Puntero;
    ui.capturar(1440, 900, 1.0f, h, {});
    const std::size_t quietos = ui.iconos_rasterizados();
    EXPECT_EQ(quietos, 12u); // ten tools (one strong), two disabled history icons
    float alto_minimo = 1e9f, x0 = 1e9f, x1 = -1e9f;
    for (int vuelta = 0; vuelta < 500; ++vuelta) {
        ui.entrada(en(Entrada::Tipo::Movimiento, celda_x(2), CELDA_Y), 1.0f);
        for (int i = 0; i < 10; ++i) {
            const Salida s = ui.pasar(1440, 900, 1.0f, DT, h, {});
            if (i == 1) {
                EXPECT_TRUE(ui.repintar_en);
            }
            if (vuelta == 0 && i == 9)
                for (const motor::lienzo::Vertice& v : s.dibujo.vertices)
                    if (v.y < 790.0f) { // above the bar's shadow: the tooltip
                        alto_minimo = std::min(alto_minimo, v.y);
                        x0 = std::min(x0, v.x);
                        x1 = std::max(x1, v.x);
                    }
        }
        EXPECT_FALSE(ui.repintar_en);
        ui.entrada(en(Entrada::Tipo::Movimiento, 10, 10), 1.0f);
        for (int i = 0; i < 10; ++i) ui.pasar(1440, 900, 1.0f, DT, h, {});
    }
    EXPECT_EQ(ui.iconos_rasterizados(), quietos + 1);
    ASSERT_LT(alto_minimo, 790.0f);
    EXPECT_NEAR((x0 + x1) / 2.0f, celda_x(2), 1.0f); // centred above the cell
}

// The colour a pass paints at logical point (x, y) over the opaque colour `fondo` (0 … 255), as
// the painter paints it: every triangle that covers the point, in drawing order and inside its
// clip rectangle, its straight vertex colour premultiplied and times the nearest texel, blended
// (one, one minus source alpha). Triangles whose three vertices have the colour `sin` are left
// out. Pick points off the triangles' edges (an edge shared by two would count twice).
std::array<double, 3> color_en(const Salida& s,
                               const std::map<std::uint64_t, motor::lienzo::Imagen>& texturas,
                               double x, double y, std::array<double, 3> fondo,
                               std::optional<std::uint32_t> sin = std::nullopt) {
    const motor::lienzo::Dibujo& d = s.dibujo;
    const auto canal = [](std::uint32_t c, int k) { return double((c >> (8 * k)) & 0xFF); };
    for (const motor::lienzo::Orden& o : d.ordenes) {
        if (!(x >= o.recorte[0] && x < o.recorte[2] && y >= o.recorte[1] && y < o.recorte[3]))
            continue;
        const auto t = texturas.find(o.textura);
        if (t == texturas.end()) continue;
        const motor::lienzo::Imagen& im = t->second;
        for (std::uint32_t i = o.primer_indice; i + 2 < o.primer_indice + o.indices; i += 3) {
            const motor::lienzo::Vertice& a = d.vertices[d.indices[i]];
            const motor::lienzo::Vertice& b = d.vertices[d.indices[i + 1]];
            const motor::lienzo::Vertice& c = d.vertices[d.indices[i + 2]];
            if (sin && a.color == *sin && b.color == *sin && c.color == *sin) continue;
            const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (area == 0.0) continue;
            const double wa = ((b.x - x) * (c.y - y) - (b.y - y) * (c.x - x)) / area;
            const double wb = ((c.x - x) * (a.y - y) - (c.y - y) * (a.x - x)) / area;
            const double wc = 1.0 - wa - wb;
            if (wa < 0.0 || wb < 0.0 || wc < 0.0) continue;
            const auto mezcla = [&](double va, double vb, double vc) {
                return wa * va + wb * vb + wc * vc;
            };
            const double u = mezcla(a.u, b.u, c.u), v = mezcla(a.v, b.v, c.v);
            const auto tx =
                std::min<std::uint32_t>(im.ancho - 1, std::uint32_t(std::max(0.0, u * im.ancho)));
            const auto ty =
                std::min<std::uint32_t>(im.alto - 1, std::uint32_t(std::max(0.0, v * im.alto)));
            const std::uint8_t* texel = &im.rgba[(std::size_t(ty) * im.ancho + tx) * 4];
            const double alfa = mezcla(canal(a.color, 3), canal(b.color, 3), canal(c.color, 3)) /
                                255.0 * texel[3] / 255.0;
            for (int k = 0; k < 3; ++k) {
                const double src = mezcla(canal(a.color, k), canal(b.color, k), canal(c.color, k)) *
                                   mezcla(canal(a.color, 3), canal(b.color, 3), canal(c.color, 3)) /
                                   255.0 * texel[k] / 255.0;
                fondo[k] = src + fondo[k] * (1.0 - alfa);
            }
        }
    }
    return fondo;
}

// A tooltip is the popup fill (231, 230, 228, 236) once over what lies under it: over grass of
// (151, 170, 106), with its shadow under it, about (241, 241, 235), for the tool cells and the
// history buttons alike.
TEST(Interfaz, ElGloboTieneUnSoloRelleno) {
    const std::array<double, 3> hierba{151, 170, 106};
    const struct {
        const char* que;
        double x;
    } casos[] = {{"Camino", celda_x(2)}, {"Desgaste", celda_x(9)}, {"Deshacer", 1040}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        Interfaz ui = Interfaz::sin_pintor();
        std::uint8_t h = mundo::herramientas::Puntero;
        std::map<std::uint64_t, motor::lienzo::Imagen> texturas;
        ui.entrada(en(Entrada::Tipo::Movimiento, c.x, CELDA_Y), 1.0f);
        Salida s;
        for (int i = 0; i < 4; ++i) {
            s = ui.pasar(1440, 900, 1.0f, DT, h, {});
            for (motor::lienzo::Imagen& im : ui.tomar_texturas()) texturas[im.id] = std::move(im);
        }
        // The tooltip's fill: the vertices of alpha 236 above the bar (its top at 818).
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        std::optional<std::uint32_t> relleno;
        for (const motor::lienzo::Vertice& v : s.dibujo.vertices)
            if (v.y < 812.0f && (v.color >> 24) == 236) {
                x0 = std::min(x0, v.x);
                x1 = std::max(x1, v.x);
                y0 = std::min(y0, v.y);
                y1 = std::max(y1, v.y);
                relleno = v.color;
            }
        ASSERT_TRUE(relleno);
        ASSERT_GT(y1 - y0, 20.0f);
        EXPECT_NEAR((x0 + x1) / 2.0f, c.x, 1.0f);
        // In the left margin (10 px), halfway down, off every edge.
        const double x = x0 + 4.37, y = (y0 + y1) / 2.0 + 0.29;
        const std::array<double, 3> visto = color_en(s, texturas, x, y, hierba);
        const std::array<double, 3> debajo = color_en(s, texturas, x, y, hierba, relleno);
        const double fill[3] = {231, 230, 228};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(visto[k], fill[k] + debajo[k] * (1.0 - 236.0 / 255.0), 1.0) << k;
            EXPECT_NEAR(visto[k],
                        hierba[k] * (1.0 - 24.0 / 255.0) * (1.0 - 236.0 / 255.0) + fill[k], 1.5)
                << k << ": the shadow and the fill over the grass";
        }
    }
}

// A click on option k of a row answers (the row's target, k); a size the opening cannot take
// answers nothing.
TEST(Interfaz, ClicsEnLaTarjeta) {
    mundo::Mundo m = prueba::pueblo();
    m.panel = mundo::Obra::edificio(0);
    const std::vector<mundo::Fila> filas = m.muestras();
    Interfaz ui = capturada(1440, 900, 1.0f, filas);
    std::uint8_t h = mundo::herramientas::Puntero;
    const double x0 = ui.rect_panel.x0, y0 = ui.rect_panel.y0;
    for (std::size_t r = 0; r < filas.size(); ++r) {
        const std::size_t k = filas[r].opciones.size() - 1;
        const Salida s = clic(ui, x0 + 98 + 36 * k + 18, y0 + 8 + 36 * r + 18, 1440, 900, h, filas);
        ASSERT_TRUE(s.eleccion) << r;
        EXPECT_EQ(s.eleccion->ajuste, filas[r].objetivo);
        EXPECT_EQ(s.eleccion->indice, k);
    }
    m.panel = mundo::Obra::en_hueco(0, 1);
    std::vector<mundo::Fila> ventana = m.muestras();
    ASSERT_EQ(ventana.size(), 2u);
    ventana[1].extra = {3};
    ui = capturada(1440, 900, 1.0f, ventana);
    const Salida s = clic(ui, ui.rect_panel.x0 + 98 + 36 * 3 + 18, ui.rect_panel.y0 + 8 + 36 + 18,
                          1440, 900, h, ventana);
    EXPECT_FALSE(s.eleccion);
}

// The same pass gives the same bytes: draw lists and images of two interfaces of their own.
TEST(Interfaz, MismosBytes) {
    mundo::Mundo m = prueba::pueblo();
    m.panel = mundo::Obra::edificio(0);
    const std::vector<mundo::Fila> filas = m.muestras();
    const auto huella = [&] {
        Interfaz ui = Interfaz::sin_pintor();
        std::uint8_t h = mundo::herramientas::Casa;
        ui.capturar(960, 600, 1.5f, h, filas);
        const Salida s = ui.capturar(960, 600, 1.5f, h, filas);
        std::uint64_t f = 1469598103934665603ull; // FNV-1a over every byte
        const auto bytes = [&f](const void* p, std::size_t n) {
            for (std::size_t i = 0; i < n; ++i) {
                f ^= static_cast<const unsigned char*>(p)[i];
                f *= 1099511628211ull;
            }
        };
        bytes(s.dibujo.vertices.data(), s.dibujo.vertices.size() * sizeof(motor::lienzo::Vertice));
        bytes(s.dibujo.indices.data(), s.dibujo.indices.size() * 4);
        for (const motor::lienzo::Orden& o : s.dibujo.ordenes) bytes(&o, sizeof o);
        for (const motor::lienzo::Imagen& im : ui.tomar_texturas())
            bytes(im.rgba.data(), im.rgba.size());
        return f;
    };
    EXPECT_EQ(huella(), huella());
}

} // namespace
} // namespace tarvel::interfaz
