// The program's window, timed from outside on an X display (run the benchmarks under
// `xvfb-run -a -s "-screen 0 1600x1000x24"`; without a display these are skipped):
// - VentanaPrimerFotograma: from starting `tarvel --sinhierba` (the empty world) to its first
//   frame on screen (the window's centre no longer black);
// - VentanaFotograma: one 1440 × 900 frame of `--muro=demo --sinhierba`, redrawn on an expose
//   event: from the event to the last moment the program used CPU (its frame is done; the CPU
//   time is read every 2 ms, so the figure is good to a tick, 10 ms). Compare it with the
//   capture's `--medir` of the same options;
// - VentanaTeclaATitulo: a tool key pressed through XTEST (alternately "1" and "v") on the idle
//   window of `tarvel --sinhierba`, to the title naming the tool; VentanaTeclaATituloConHierba the
//   same with grass, frames drawn back to back (compare it with one frame's time);
// - VentanaClicEnHerramienta: from a click on a hovered tool cell of the empty world's bar
//   (through XTEST) to the cell drawn chosen on screen, median of 10;
// - VentanaFinDelHover: from the pointer leaving a hovered tool cell to the program's last CPU
//   use (the hover fades out, then frames stop), grass off.
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

// Last: it brings Xlib's macros.
#include "tarvel/ventana_test.hpp"

namespace {

using namespace tarvel::prueba_ventana;

double segundos(Reloj::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The last moment after `t0` at which `p` used CPU, once its CPU time (`antes` at t0) has moved
// and then stood still for `calma`; read every 2 ms, given up after 30 s.
Reloj::time_point ultimo_uso(const Programa& p, long antes, Reloj::time_point t0,
                             Reloj::duration calma) {
    long ultimo = antes;
    auto fin = t0;
    while (Reloj::now() - fin < calma || ultimo == antes) {
        std::this_thread::sleep_for(2ms);
        const long t = p.ticks();
        if (t != ultimo) {
            ultimo = t;
            fin = Reloj::now();
        }
        if (Reloj::now() - t0 > 30s) break;
    }
    return fin;
}

// The window of `p` once drawn, and settled when `quieto`; else the benchmark is skipped.
std::optional<Window> ventana_lista(benchmark::State& state, Pantalla& x, Programa& p,
                                    bool quieto = true) {
    const std::optional<Window> w = x.buscar(p.pid());
    if (!w || !x.dibujada(*w) || (quieto && !p.quieto())) {
        state.SkipWithError("la ventana no ha dibujado");
        return std::nullopt;
    }
    return w;
}

void VentanaPrimerFotograma(benchmark::State& state) {
    Pantalla x;
    if (!x.d()) {
        state.SkipWithError("sin pantalla: corre bajo xvfb-run -a");
        return;
    }
    for (auto _ : state) {
        const auto t0 = Reloj::now();
        Programa p("bench_primer_fotograma", {"--sinhierba"});
        const std::optional<Window> w = x.buscar(p.pid());
        if (!w || !x.dibujada(*w)) {
            state.SkipWithError("la ventana no ha dibujado");
            return;
        }
        state.SetIterationTime(segundos(Reloj::now() - t0));
        x.cerrar(*w);
        p.esperar(30s);
    }
}
BENCHMARK(VentanaPrimerFotograma)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void VentanaFotograma(benchmark::State& state) {
    Pantalla x;
    if (!x.d()) {
        state.SkipWithError("sin pantalla: corre bajo xvfb-run -a");
        return;
    }
    Programa p("bench_fotograma", {"--muro=demo", "--sinhierba"});
    const std::optional<Window> w = ventana_lista(state, x, p);
    if (!w) return;
    for (auto _ : state) {
        XEvent e{};
        e.xexpose.type = Expose;
        e.xexpose.window = *w;
        const auto [an, al] = x.tamano(*w);
        e.xexpose.width = an;
        e.xexpose.height = al;
        const long antes = p.ticks();
        const auto t0 = Reloj::now();
        XSendEvent(x.d(), *w, False, ExposureMask, &e);
        XFlush(x.d());
        state.SetIterationTime(segundos(ultimo_uso(p, antes, t0, 300ms) - t0));
    }
    x.cerrar(*w);
    p.esperar(30s);
}
BENCHMARK(VentanaFotograma)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// With grass the program draws frames back to back: the key waits at most one frame for the loop
// to read it, so the figure is compared with a frame's time; without grass the program is idle.
void tecla_a_titulo(benchmark::State& state, bool hierba) {
    Pantalla x;
    if (!x.d()) {
        state.SkipWithError("sin pantalla: corre bajo xvfb-run -a");
        return;
    }
    std::vector<std::string> opciones;
    if (!hierba) opciones.push_back("--sinhierba");
    Programa p("bench_tecla", opciones);
    const std::optional<Window> w = ventana_lista(state, x, p, !hierba);
    if (!w) return;
    x.mover(*w, 100, 100);
    x.enfocar(*w);
    bool muro = false;
    for (auto _ : state) {
        muro = !muro;
        const std::string busca = muro ? "Tarvel · Muro (1) · " : "Tarvel · Puntero (V) · ";
        const auto t0 = Reloj::now();
        x.pulsar(muro ? XK_1 : XK_v);
        const std::string t = x.titulo_cuando(
            *w, [&](const std::string& t) { return t.starts_with(busca); }, 10s);
        state.SetIterationTime(segundos(Reloj::now() - t0));
        if (!t.starts_with(busca)) {
            state.SkipWithError("el título no ha cambiado");
            break;
        }
        // The frame it asked for is drawn before the next key.
        if (!hierba) p.quieto(10s);
    }
    x.cerrar(*w);
    p.esperar(30s);
}

void VentanaTeclaATitulo(benchmark::State& state) {
    tecla_a_titulo(state, false);
}
BENCHMARK(VentanaTeclaATitulo)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void VentanaTeclaATituloConHierba(benchmark::State& state) {
    tecla_a_titulo(state, true);
}
BENCHMARK(VentanaTeclaATituloConHierba)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

bool con_xtest(Display* d) {
    int evento = 0, error = 0, mayor = 0, menor = 0;
    return XTestQueryExtension(d, &evento, &error, &mayor, &menor) == True;
}

// The pointer moved to window pixel (x, y) through XTEST.
void mover_a(Display* d, Window w, int x, int y) {
    int ox = 0, oy = 0;
    Window hijo = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &ox, &oy, &hijo);
    XTestFakeMotionEvent(d, -1, ox + x, oy + y, CurrentTime);
    XSync(d, False);
}

// Whether tool cell k of the 1440 × 900 window's bar is drawn chosen: the pixel 3 px below the
// cell's top (row from x 329, cells 68 apart, top at y 824) shows the chosen fill (236, 236, 236,
// 236), brighter than the bar and than a hovered cell.
bool celda_elegida(const Pantalla& x, Window w, int k) {
    XImage* im = XGetImage(x.d(), w, 329 + 68 * k + 32, 827, 1, 1, AllPlanes, ZPixmap);
    if (!im) return false;
    const unsigned long p = XGetPixel(im, 0, 0);
    XDestroyImage(im);
    return (p & 0xFF) > 249; // blue
}

void VentanaClicEnHerramienta(benchmark::State& state) {
    Pantalla x;
    if (!x.d() || !con_xtest(x.d())) {
        state.SkipWithError("sin pantalla con XTEST: corre bajo xvfb-run -a");
        return;
    }
    Programa p("bench_clic", {"--sinhierba"});
    const std::optional<Window> w = ventana_lista(state, x, p);
    if (!w) return;
    int k = 2;
    for (auto _ : state) {
        mover_a(x.d(), *w, 329 + 68 * k + 32, 851);
        p.quieto();
        const auto t0 = Reloj::now();
        XTestFakeButtonEvent(x.d(), 1, True, CurrentTime);
        XTestFakeButtonEvent(x.d(), 1, False, CurrentTime);
        XSync(x.d(), False);
        while (!celda_elegida(x, *w, k) && Reloj::now() - t0 < 30s)
            std::this_thread::sleep_for(2ms);
        state.SetIterationTime(segundos(Reloj::now() - t0));
        k = k == 2 ? 3 : 2;
    }
    x.cerrar(*w);
    p.esperar(30s);
}
BENCHMARK(VentanaClicEnHerramienta)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMillisecond);

void VentanaFinDelHover(benchmark::State& state) {
    Pantalla x;
    if (!x.d() || !con_xtest(x.d())) {
        state.SkipWithError("sin pantalla con XTEST: corre bajo xvfb-run -a");
        return;
    }
    Programa p("bench_hover", {"--sinhierba"});
    const std::optional<Window> w = ventana_lista(state, x, p);
    if (!w) return;
    for (auto _ : state) {
        mover_a(x.d(), *w, 329 + 68 * 5 + 32, 851);
        p.quieto();
        const long antes = p.ticks();
        const auto t0 = Reloj::now();
        mover_a(x.d(), *w, 720, 200);
        state.SetIterationTime(segundos(ultimo_uso(p, antes, t0, 500ms) - t0));
    }
    x.cerrar(*w);
    p.esperar(30s);
}
BENCHMARK(VentanaFinDelHover)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
