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

} // namespace
