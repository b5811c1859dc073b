// Input handling per pointer step on the aldea scene, through the input records on a window
// stand-in (no window, no GPU upload):
// - gestos/trazo_de_muro_aldea: a wall stroke of 60 pointer moves (press, moves, release), timed
//   per move; `regenerar_ms` is the world's regeneration of the wall per move, `cascaron_ms` the
//   rest of each move (hit tests, the magnet, the stroke step's own work, the title), `rehechos`
//   the share of moves that rebuilt the wall;
// - gestos/tirador_bajo_aldea: the handle under the pointer with the house selected, every handle
//   it shows projected and measured.
#include "tarvel/gestos.hpp"
#include "tarvel/tarvel_test.hpp"

#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using tarvel::mundo::Mundo;
namespace h = tarvel::mundo::herramientas;
using Reloj = std::chrono::steady_clock;

const Mundo& aldea() {
    static const Mundo m = Mundo::aldea();
    return m;
}

// The options' default view of the aldea scene.
motor::camara::Camara vista() {
    return {{0.0f, 0.0f, 0.0f}, 18.0f, 35.0f, 28.0f, 35.0f};
}

void BM_trazo_de_muro(benchmark::State& estado) {
    constexpr int MOVIMIENTOS = 60;
    double regenerar = 0.0, total = 0.0, rehechos = 0.0;
    for (auto _ : estado) {
        tarvel::prueba::Sesion s(aldea(), vista());
        s.p.l = {1440, 900, 1.0};
        s.m.mundo.herramienta = h::Muro;
        s.mover(40, 820);
        s.pulsar();
        double t = 0.0;
        for (int i = 1; i <= MOVIMIENTOS; ++i) {
            const std::size_t antes = s.p.subidas;
            const Reloj::time_point t0 = Reloj::now();
            s.mover(40 + 23 * i, 820 - 3 * i);
            t += std::chrono::duration<double>(Reloj::now() - t0).count();
            if (s.p.subidas != antes) {
                regenerar += std::chrono::duration<double>(s.m.mundo.regenerado_en).count();
                rehechos += 1.0;
            }
        }
        s.soltar();
        if (s.m.mundo.muros.size() != aldea().muros.size() + 1) {
            estado.SkipWithError("no wall was drawn");
            return;
        }
        estado.SetIterationTime(t / MOVIMIENTOS);
        total += t;
    }
    const double n = static_cast<double>(estado.iterations()) * MOVIMIENTOS;
    estado.counters["regenerar_ms"] = 1e3 * regenerar / n;
    estado.counters["cascaron_ms"] = 1e3 * (total - regenerar) / n;
    estado.counters["rehechos"] = rehechos / n; // moves that rebuilt the wall
}
BENCHMARK(BM_trazo_de_muro)
    ->Name("gestos/trazo_de_muro_aldea")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_tirador_bajo(benchmark::State& estado) {
    Mundo m = aldea();
    m.herramienta = h::Puntero;
    m.seleccionar(tarvel::mundo::Obra::edificio(0));
    const tarvel::Lienzo l{1440, 900, 1.0};
    const motor::camara::Camara c = vista();
    double x = 0.0;
    for (auto _ : estado) {
        const auto t = l.tirador_bajo(c, m, {700.0 + x, 450.0});
        benchmark::DoNotOptimize(t);
        x = x < 40.0 ? x + 1.0 : 0.0;
    }
    estado.counters["tiradores"] = static_cast<double>(m.tiradores().size());
}
BENCHMARK(BM_tirador_bajo)->Name("gestos/tirador_bajo_aldea")->Unit(benchmark::kMicrosecond);

} // namespace
