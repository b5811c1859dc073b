// The program's window on a virtual X display (the test runs under xvfb-run): the real
// executable is started, its window found by its title (_NET_WM_NAME), resized, unmapped and
// mapped, grabbed (XGetImage, left as ventana_*.png beside the test to look at) and closed as a
// window manager closes windows (WM_DELETE_WINDOW). Its CPU time is read from /proc.
#include "motor/gpu.hpp"
#include "motor/png.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <regex>

// Last: it brings Xlib's macros.
#include "tarvel/ventana_test.hpp"

namespace {

using namespace tarvel::prueba_ventana;

// Mean absolute difference per channel (RGB) of two images of one size; infinity otherwise.
double diferencia(const motor::png::Imagen& a, const motor::png::Imagen& b) {
    if (a.ancho != b.ancho || a.alto != b.alto || a.rgba.size() != b.rgba.size() || a.rgba.empty())
        return INFINITY;
    double s = 0.0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c) s += std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
    return s / (3.0 * double(a.rgba.size() / 4));
}

// The counts in a title: walls, buildings, fences, stones.
std::vector<std::string> cuentas_del_titulo(const std::string& t) {
    std::smatch m;
    const std::regex r("(\\d+) muros, (\\d+) edificios, (\\d+) vallas, (\\d+) piedras");
    if (!std::regex_search(t, m, r)) return {};
    return {m[1], m[2], m[3], m[4]};
}

TEST(Ventana, SinPantalla) {
    Programa p("sin_pantalla", {"--sinhierba"}, true);
    EXPECT_EQ(p.esperar(30s), 1);
    EXPECT_TRUE(p.error().starts_with("bucle de eventos: ")) << p.error();
    EXPECT_EQ(p.salida(), "");
}

// No arguments: the empty world with the pointer tool at 1440 × 900; the grass keeps frames
// running until the window is unmapped, and again once it is mapped; a close request ends it.
TEST(Ventana, VaciaConHierba) {
    Pantalla x;
    ASSERT_NE(x.d(), nullptr) << "sin pantalla: el test corre bajo xvfb-run";
    Programa p("vacia", {});
    const std::optional<Window> w = x.buscar(p.pid());
    ASSERT_TRUE(w);
    EXPECT_EQ(x.titulo(*w), "Tarvel · Puntero (V) · 0 muros, 0 edificios, 0 vallas, 0 piedras · "
                            "regenerar: 0.0 ms");
    EXPECT_EQ(x.tamano(*w), std::pair(1440, 900));

    // Smaller frames from here on: cheaper, and the rule is the same.
    ASSERT_TRUE(x.dibujada(*w));
    x.redimensionar(*w, 480, 300);
    std::this_thread::sleep_for(1s);
    const auto uso = [&](Reloj::duration durante) {
        const long t0 = p.ticks();
        std::this_thread::sleep_for(durante);
        return p.ticks() - t0;
    };
    const long ticks_por_s = sysconf(_SC_CLK_TCK);
    EXPECT_GT(uso(2s), ticks_por_s / 4) << "frames back to back";
    // Unmapped, it finishes the frame in hand and then sleeps (how soon is the benchmarks'
    // business: a loaded machine draws slowly).
    x.ocultar(*w);
    ASSERT_TRUE(p.quieto());
    EXPECT_LE(uso(2s), ticks_por_s * 2 / 50) << "no frames while hidden";
    x.mostrar(*w);
    std::this_thread::sleep_for(500ms);
    EXPECT_GT(uso(2s), ticks_por_s / 4) << "frames again once shown";
    x.capturar(*w, "ventana_vacia.png");

    x.cerrar(*w);
    EXPECT_EQ(p.esperar(30s), 0);
    EXPECT_EQ(p.error(), "");
    EXPECT_EQ(
        p.salida(), "Tarvel con " + [] {
            motor::Resultado<motor::gpu::Gpu> g = motor::gpu::Gpu::sin_ventana();
            return g ? g->descripcion() : g.error();
        }() + "\n");
}

// A scene settles on the `--interfaz` capture's picture of the same options (the interface
// included), and keeps it through a 1 × 1
// window and an unmapped one; its title counts what the capture counts, and keeps the wall tool
// of a scene that selects a wall.
TEST(Ventana, ComoLaCaptura) {
    const std::vector<std::string> escena = {"--muro=demo", "--sinhierba", "--elev=5",
                                             "--tiradores=1"};
    std::vector<std::string> args = escena;
    args.insert(args.end(), {"--captura=captura.png", "--ancho=480", "--alto=300", "--interfaz"});
    Programa c("captura", args);
    ASSERT_EQ(c.esperar(120s), 0) << c.error();
    const std::string s = c.salida();
    const std::size_t i = s.find("captura.png: ");
    ASSERT_NE(i, std::string::npos) << s;
    const std::string linea = s.substr(i, s.find('\n', i) - i);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        linea, m,
        std::regex("(\\d+) piedras en (\\d+) muros y (\\d+) edificios, .* en (\\d+) vallas")))
        << linea;
    const std::vector<std::string> cuentas = {m[2], m[3], m[4], m[1]};
    const std::string png = leer(fs::current_path() / "ventana" / "captura" / "captura.png");
    const motor::Resultado<motor::png::Imagen> captura =
        motor::png::decodificar({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()});
    ASSERT_TRUE(captura);

    Pantalla x;
    ASSERT_NE(x.d(), nullptr);
    Programa p("como_la_captura", escena);
    const std::optional<Window> w = x.buscar(p.pid());
    ASSERT_TRUE(w);
    EXPECT_EQ(cuentas_del_titulo(x.titulo(*w)), cuentas);
    EXPECT_TRUE(x.titulo(*w).starts_with("Tarvel · Muro (1) · 3 muros, ")) << x.titulo(*w);
    ASSERT_TRUE(x.dibujada(*w));
    x.redimensionar(*w, 480, 300);
    ASSERT_TRUE(p.quieto());
    // Settled: it sleeps.
    const long t0 = p.ticks();
    std::this_thread::sleep_for(5s);
    EXPECT_LE(p.ticks() - t0, sysconf(_SC_CLK_TCK) * 5 / 50) << "under 2 % of a core";
    // Red and blue swapped on the BGRA surface, or sRGB encoded twice or not at all, would
    // be far off.
    EXPECT_LE(diferencia(x.capturar(*w, "ventana_demo.png"), captura.valor()), 3.0);

    x.redimensionar(*w, 1, 1);
    ASSERT_TRUE(p.quieto());
    x.redimensionar(*w, 480, 300);
    ASSERT_TRUE(p.quieto());
    EXPECT_LE(diferencia(x.capturar(*w, "ventana_demo_tras_1x1.png"), captura.valor()), 3.0);

    x.ocultar(*w);
    ASSERT_TRUE(p.quieto());
    x.mostrar(*w);
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(p.quieto());
    EXPECT_LE(diferencia(x.capturar(*w, "ventana_demo_tras_ocultar.png"), captura.valor()), 3.0);

    x.cerrar(*w);
    EXPECT_EQ(p.esperar(30s), 0);
    EXPECT_EQ(p.error(), "") << "no validation message";
}

// The status part of a title: what comes between "Tarvel · " and the counts.
std::string estado(const std::string& t) {
    std::smatch m;
    if (!std::regex_search(t, m, std::regex("^Tarvel · (.*) · \\d+ muros, "))) return "";
    return m[1];
}

// Keys, pointer and wheel through XTEST on one window, read back through its title: tool keys in
// either case, the brush radius keys to both limits, the weathering brush with Shift, a wall drawn
// by a left drag (keys wait meanwhile, Shift shows the straight-stroke note), undone with
// Backspace and redone with Ctrl+Shift+Z and Super+Shift+Z, the E export, and a wheel notch.
TEST(Ventana, Entrada) {
    Pantalla x;
    ASSERT_NE(x.d(), nullptr);
    Programa p("entrada", {"--sinhierba"});
    const std::optional<Window> w = x.buscar(p.pid());
    ASSERT_TRUE(w);
    ASSERT_TRUE(x.dibujada(*w));
    x.redimensionar(*w, 480, 300);
    ASSERT_TRUE(p.quieto());
    x.mover(*w, 240, 150);
    x.enfocar(*w);
    const auto es = [&](const std::string& esperado) {
        return estado(
            x.titulo_cuando(*w, [&](const std::string& t) { return estado(t) == esperado; }));
    };
    const auto cuenta_muros = [&](const std::string& n) {
        return x.titulo_cuando(*w, [&](const std::string& t) {
            return t.find(" · " + n + " muros, ") != std::string::npos;
        });
    };

    EXPECT_EQ(es("Puntero (V)"), "Puntero (V)");
    x.pulsar(XK_1);
    EXPECT_EQ(es("Muro (1)"), "Muro (1)");
    x.pulsar(XK_v);
    EXPECT_EQ(es("Puntero (V)"), "Puntero (V)");
    x.pulsar(XK_2);
    // The path brush shows its diameter: the radius 1.1 m × 1.6.
    EXPECT_EQ(es("Camino (2), 1.8 m"), "Camino (2), 1.8 m");
    x.pulsar(XK_1);
    x.pulsar(XK_v, {XK_Shift_L});
    EXPECT_EQ(es("Puntero (V)"), "Puntero (V)") << "letter case is ignored";
    x.pulsar(XK_2);
    for (int i = 0; i < 12; ++i) x.pulsar(XK_bracketright);
    EXPECT_EQ(es("Camino (2), 8.0 m"), "Camino (2), 8.0 m") << "5.0 m at most";
    for (int i = 0; i < 20; ++i) x.pulsar(XK_bracketleft);
    EXPECT_EQ(es("Camino (2), 0.6 m"), "Camino (2), 0.6 m") << "0.4 m at least";
    x.pulsar(XK_9);
    const std::string desgaste = "Desgaste (9), verdín de 0.4 m de radio; ";
    EXPECT_EQ(es(desgaste + "con Mayúsculas, se quita"), desgaste + "con Mayúsculas, se quita");
    x.tecla(XK_Shift_L, true);
    EXPECT_EQ(es(desgaste + "quitando (Mayúsculas)"), desgaste + "quitando (Mayúsculas)");
    x.tecla(XK_Shift_L, false);
    EXPECT_EQ(es(desgaste + "con Mayúsculas, se quita"), desgaste + "con Mayúsculas, se quita");

    // A wall by a left drag.
    x.pulsar(XK_1);
    EXPECT_EQ(es("Muro (1)"), "Muro (1)");
    x.mover(*w, 150, 200);
    x.boton(1, true);
    for (int i = 1; i <= 10; ++i) x.mover(*w, 150 + 18 * i, 200 - 2 * i);
    x.pulsar(XK_4);
    x.tecla(XK_Shift_L, true);
    const std::string recto =
        "Muro (1), trazo recto (Mayúsculas): tramos rectos que giran de 45 en 45°";
    EXPECT_EQ(es(recto), recto);
    x.tecla(XK_Shift_L, false);
    EXPECT_EQ(es("Muro (1)"), "Muro (1)") << "the tool key waited";
    x.boton(1, false);
    const std::string uno = cuenta_muros("1");
    EXPECT_EQ(estado(uno), "Muro (1)");
    EXPECT_EQ(cuentas_del_titulo(uno).at(0), "1") << uno;
    EXPECT_NE(cuentas_del_titulo(uno).at(3), "0") << uno;

    x.pulsar(XK_BackSpace);
    EXPECT_EQ(cuentas_del_titulo(cuenta_muros("0")).at(0), "0");
    x.pulsar(XK_z, {XK_Control_L, XK_Shift_L});
    EXPECT_EQ(cuentas_del_titulo(cuenta_muros("1")).at(0), "1");
    x.pulsar(XK_BackSpace);
    EXPECT_EQ(cuentas_del_titulo(cuenta_muros("0")).at(0), "0");
    x.pulsar(XK_z, {XK_Super_L, XK_Shift_L});
    EXPECT_EQ(cuentas_del_titulo(cuenta_muros("1")).at(0), "1");

    // The export key.
    x.pulsar(XK_e);
    const fs::path glb = fs::current_path() / "ventana" / "entrada" / "exportado" / "tarvel.glb";
    const auto fin = Reloj::now() + 120s;
    while (p.salida().find("exportado/tarvel.glb: ") == std::string::npos && Reloj::now() < fin)
        std::this_thread::sleep_for(100ms);
    EXPECT_NE(p.salida().find("\nexportado/tarvel.glb: "), std::string::npos) << p.salida();
    EXPECT_TRUE(fs::exists(glb));
    EXPECT_TRUE(fs::exists(glb) && fs::file_size(glb) > 1000);

    // A wheel notch over the scene.
    x.mover(*w, 240, 150);
    ASSERT_TRUE(p.quieto());
    const motor::png::Imagen antes = x.capturar(*w, "ventana_antes_de_la_rueda.png");
    x.boton(4, true);
    x.boton(4, false);
    ASSERT_TRUE(p.quieto());
    EXPECT_GT(diferencia(x.capturar(*w, "ventana_tras_la_rueda.png"), antes), 1.0);

    x.cerrar(*w);
    EXPECT_EQ(p.esperar(30s), 0);
    EXPECT_EQ(p.error(), "") << "no validation message";
}

// --- the interface through real input (XTEST) ---------------------------------------------------

// Input as a user gives it, at pixels of window `w` (placed where the program put it).
struct Raton {
    Display* d;
    Window w = 0;
    void mover(int x, int y) const {
        int ox = 0, oy = 0;
        Window hijo = 0;
        if (w) XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &ox, &oy, &hijo);
        XTestFakeMotionEvent(d, -1, ox + x, oy + y, CurrentTime);
        XSync(d, False);
    }
    void boton(unsigned b, bool abajo) const {
        XTestFakeButtonEvent(d, b, abajo ? True : False, CurrentTime);
        XSync(d, False);
    }
    void clic(int x, int y) const {
        mover(x, y);
        std::this_thread::sleep_for(50ms);
        boton(1, true);
        boton(1, false);
    }
};

// Waits until `cumple` holds, looking every 100 ms.
template <typename F>
bool hasta(F cumple, Reloj::duration plazo = 30s) {
    const auto fin = Reloj::now() + plazo;
    while (Reloj::now() < fin) {
        if (cumple()) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

// The darkest channel in the square of side n at (x0, y0).
int oscuro(const motor::png::Imagen& im, int x0, int y0, int n) {
    int m = 255;
    for (int y = y0; y < y0 + n; ++y)
        for (int x = x0; x < x0 + n; ++x)
            for (int c = 0; c < 3; ++c)
                m = std::min<int>(m, im.rgba[(std::size_t(y) * im.ancho + x) * 4 + c]);
    return m;
}

// Mean absolute difference of the rows [y0, y1) of two grabs of one size.
double diferencia_filas(const motor::png::Imagen& a, const motor::png::Imagen& b, int y0, int y1) {
    double s = 0.0;
    for (std::size_t i = std::size_t(y0) * a.ancho * 4; i < std::size_t(y1) * a.ancho * 4; ++i)
        if (i % 4 != 3) s += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    return s / (3.0 * double(std::size_t(y1 - y0) * a.ancho));
}

// Frames made slow on purpose (grass on, the program on one processor, a frame well over a
// second): four clicks on tool cells 0.3 s apart, each a press and release with no frame between
// them, every one but the last followed at once by a drag on the scene. Each drag finds the tool
// of the click before it: a wall, a path (no wall), a wall, and then the pointer. In 480 × 300 the
// tool cell k is centred at (56 + 68 k, 251).
TEST(Ventana, ClicsConCuadrosLentos) {
    Pantalla x;
    ASSERT_NE(x.d(), nullptr);
    Raton r{x.d()};
    r.mover(1590, 990); // away from the window
    Programa p("lentos", {});
    const std::optional<Window> w = x.buscar(p.pid());
    ASSERT_TRUE(w);
    r.w = *w;
    ASSERT_TRUE(x.dibujada(*w));
    x.redimensionar(*w, 480, 300);
    ASSERT_TRUE(p.en_un_nucleo());
    const struct {
        int celda;
        int x0, x1, y; // the drag that follows, if any (x1 > x0)
    } pasos[] = {{1, 40, 160, 200}, {2, 200, 300, 170}, {1, 320, 440, 200}, {0, 0, 0, 0}};
    for (const auto& c : pasos) {
        r.mover(56 + 68 * c.celda, 251);
        std::this_thread::sleep_for(300ms);
        r.boton(1, true);
        r.boton(1, false);
        if (c.x1 <= c.x0) continue;
        r.mover(c.x0, c.y);
        r.boton(1, true);
        for (int x = c.x0 + 20; x <= c.x1; x += 20) r.mover(x, c.y);
        r.boton(1, false);
    }
    // The title the four clicks and the drags give (the first pointer one has no wall).
    const std::string t = x.titulo_cuando(
        *w,
        [](const std::string& t) {
            return estado(t) == "Puntero (V)" && t.find(" · 2 muros, ") != std::string::npos;
        },
        60s);
    EXPECT_EQ(estado(t), "Puntero (V)");
    EXPECT_EQ(cuentas_del_titulo(t).at(0), "2") << t;

    x.cerrar(*w);
    EXPECT_EQ(p.esperar(60s), 0);
    EXPECT_EQ(p.error(), "") << "no validation message";
}

// In a 700 × 400 window the bar lies at x 18 … 682, y 318 … 384, its row (547 px) scrolling,
// tool cell k at x 24 + 68 k … + 64, undo at 584 … 628; the building's card of five rows at
// x 170 … 530, y 112 … 308, option k of its first row centred at (286 + 36 k, 138).
TEST(Ventana, Interfaz) {
    Pantalla x;
    ASSERT_NE(x.d(), nullptr);
    int evento = 0, error = 0, mayor = 0, menor = 0;
    ASSERT_TRUE(XTestQueryExtension(x.d(), &evento, &error, &mayor, &menor));
    Raton r{x.d()};
    r.mover(1590, 990); // away from the window
    Programa p("interfaz", {"--colores=edificio", "--sinhierba"});
    const std::optional<Window> w = x.buscar(p.pid());
    ASSERT_TRUE(w);
    r.w = *w;
    ASSERT_TRUE(x.dibujada(*w));
    x.redimensionar(*w, 700, 400);
    ASSERT_TRUE(p.quieto());
    const auto titulo = [&](const std::string& parte) {
        return hasta([&] { return x.titulo(*w).find(parte) != std::string::npos; });
    };
    ASSERT_TRUE(titulo("Tejado (5)")) << x.titulo(*w);
    const int deshacer_x = 584 + 11, icono_y = 351 - 11;
    const motor::png::Imagen antes = x.capturar(*w, "ventana_interfaz.png");
    EXPECT_GE(oscuro(antes, deshacer_x, icono_y, 22), 150) << "nothing to undo";

    // A swatch is an edit: undo becomes possible; a click on undo undoes it.
    r.clic(286, 138);
    ASSERT_TRUE(hasta([&] { return oscuro(x.capturar(*w, ""), deshacer_x, icono_y, 22) < 130; }));
    ASSERT_TRUE(p.quieto());
    r.clic(deshacer_x + 11, 351);
    ASSERT_TRUE(hasta([&] { return oscuro(x.capturar(*w, ""), deshacer_x, icono_y, 22) >= 150; }));
    ASSERT_TRUE(p.quieto());
    // The card as it was (the pointer, still over undo, shows its tooltip below the card).
    EXPECT_LE(diferencia_filas(x.capturar(*w, "ventana_interfaz_deshecho.png"), antes, 0, 280),
              0.5);

    // Hovering a tool shows its tooltip above the cell (the name and the key cap).
    r.mover(56, 351);
    ASSERT_TRUE(p.quieto());
    const motor::png::Imagen globo = x.capturar(*w, "ventana_interfaz_globo.png");
    EXPECT_GT(diferencia_filas(globo, antes, 290, 306), 2.0);
    EXPECT_LE(diferencia_filas(globo, antes, 0, 100), 0.5);

    // A click on a tool cell picks it.
    r.clic(24 + 68 * 4 + 32, 351);
    ASSERT_TRUE(titulo("Casa (4)")) << x.titulo(*w);
    ASSERT_TRUE(p.quieto());

    // A wheel notch over the row moves the cells, not the camera: cell 1 then lies where cell 0
    // was.
    r.mover(56, 351);
    ASSERT_TRUE(p.quieto());
    const motor::png::Imagen sin_rueda = x.capturar(*w, "");
    r.boton(5, true);
    r.boton(5, false);
    ASSERT_TRUE(p.quieto());
    const motor::png::Imagen con_rueda = x.capturar(*w, "ventana_interfaz_rueda.png");
    EXPECT_LE(diferencia_filas(con_rueda, sin_rueda, 0, 100), 0.5) << "the scene moved";
    EXPECT_GT(diferencia_filas(con_rueda, sin_rueda, 330, 370), 2.0) << "the row did not";
    r.clic(56, 351);
    ASSERT_TRUE(titulo("Muro (1)")) << x.titulo(*w);
    ASSERT_TRUE(p.quieto());

    // A drag that starts on the bar moves nothing behind it.
    const motor::png::Imagen quieta = x.capturar(*w, "");
    r.mover(660, 321);
    r.boton(1, true);
    for (int y = 310; y > 150; y -= 20) r.mover(660 - (310 - y), y);
    r.boton(1, false);
    ASSERT_TRUE(p.quieto());
    EXPECT_LE(diferencia_filas(x.capturar(*w, ""), quieta, 0, 100), 0.5);

    x.cerrar(*w);
    EXPECT_EQ(p.esperar(30s), 0);
    EXPECT_EQ(p.error(), "") << "no validation message";
    // The interface reads and writes no file (no settings, no log).
    std::vector<std::string> ficheros;
    for (const auto& e : fs::directory_iterator(fs::current_path() / "ventana" / "interfaz"))
        ficheros.push_back(e.path().filename());
    std::sort(ficheros.begin(), ficheros.end());
    EXPECT_EQ(ficheros, (std::vector<std::string>{"error.txt", "salida.txt"}));
}

} // namespace
