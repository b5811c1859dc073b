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

// A scene settles on the capture's picture of the same options, and keeps it through a 1 × 1
// window and an unmapped one; its title counts what the capture counts, and keeps the wall tool
// of a scene that selects a wall.
TEST(Ventana, ComoLaCaptura) {
    const std::vector<std::string> escena = {"--muro=demo", "--sinhierba", "--elev=5",
                                             "--tiradores=1"};
    std::vector<std::string> args = escena;
    args.insert(args.end(), {"--captura=captura.png", "--ancho=480", "--alto=300"});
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

} // namespace
