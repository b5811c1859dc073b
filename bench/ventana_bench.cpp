// The program's window, timed from outside on an X display (run the benchmarks under
// `xvfb-run -a -s "-screen 0 1600x1000x24"`; without a display these are skipped):
// - VentanaPrimerFotograma: from starting `tarvel --sinhierba` (the empty world) to its first
//   frame on screen (the window's centre no longer black);
// - VentanaFotograma: one 1440 × 900 frame of `--muro=demo --sinhierba`, redrawn on an expose
//   event: from the event to the last moment the program used CPU (its frame is done; the CPU
//   time is read every 2 ms, so the figure is good to a tick, 10 ms). Compare it with the
//   capture's `--medir` of the same options;
// - VentanaTeclaATitulo: a tool key pressed through XTEST (alternately "1" and "v") on the idle
//   window of `tarvel --sinhierba`, to the title naming the tool.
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
    const std::optional<Window> w = x.buscar(p.pid());
    if (!w || !x.dibujada(*w) || !p.quieto()) {
        state.SkipWithError("la ventana no ha dibujado");
        return;
    }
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
        long ultimo = antes;
        auto fin = t0;
        // Done once the CPU time has stood still for 300 ms after it last moved.
        while (Reloj::now() - fin < 300ms || ultimo == antes) {
            std::this_thread::sleep_for(2ms);
            const long t = p.ticks();
            if (t != ultimo) {
                ultimo = t;
                fin = Reloj::now();
            }
            if (Reloj::now() - t0 > 30s) break;
        }
        state.SetIterationTime(segundos(fin - t0));
    }
    x.cerrar(*w);
    p.esperar(30s);
}
BENCHMARK(VentanaFotograma)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void VentanaTeclaATitulo(benchmark::State& state) {
    Pantalla x;
    if (!x.d()) {
        state.SkipWithError("sin pantalla: corre bajo xvfb-run -a");
        return;
    }
    Programa p("bench_tecla", {"--sinhierba"});
    const std::optional<Window> w = x.buscar(p.pid());
    if (!w || !x.dibujada(*w) || !p.quieto()) {
        state.SkipWithError("la ventana no ha dibujado");
        return;
    }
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
        p.quieto(10s);
    }
    x.cerrar(*w);
    p.esperar(30s);
}
BENCHMARK(VentanaTeclaATitulo)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
