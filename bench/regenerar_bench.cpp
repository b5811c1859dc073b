// The world's regeneration: one house edited between two neighbours (the house generated on the
// calling thread while both neighbours are cut again on workers), and the whole test village.
// The argument caps the threads of the calling thread (casas::hilos::Limite).
#include "casas/hilos.hpp"
#include "tarvel/mundo.hpp"
#include "tarvel/tarvel_test.hpp"

#include <benchmark/benchmark.h>

namespace {

using tarvel::mundo::Mundo;

// The middle one of three houses in a row sharing gable walls, of 2.6, 4 and 3.2 m, the middle
// one with a door and two windows.
void BM_regenerar_edificio_entre_dos(benchmark::State& estado) {
    const casas::hilos::Limite limite(static_cast<std::size_t>(estado.range(0)));
    Mundo m = Mundo::nuevo();
    casas::Edificio medio = casas::prueba::casa(10.0f, 6.0f, 4.0f, 8, {9.5f, 0.0f});
    medio.huecos = {casas::prueba::puerta({14.0f, 0.25f}),
                    casas::prueba::ventana({12.0f, 0.25f}, 0.9f),
                    casas::prueba::ventana({17.0f, 0.25f}, 0.9f)};
    m.poner_edificio(casas::prueba::casa(10.0f, 6.0f, 2.6f, 7));
    m.poner_edificio(std::move(medio));
    m.poner_edificio(casas::prueba::casa(10.0f, 6.0f, 3.2f, 9, {19.0f, 0.0f}));
    m.regenerar_todo();
    for (auto _ : estado) {
        m.regenerar_edificio(1);
        benchmark::DoNotOptimize(m.generadas[1].piedras.data());
    }
    estado.counters["vecinos"] =
        static_cast<double>(m.alrededor(1, m.solidos[1], &m.solidos[1]).size());
}
BENCHMARK(BM_regenerar_edificio_entre_dos)
    ->Name("mundo/regenerar_edificio_entre_dos")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond);

// Three houses, three walls, a fence over a painted path and two trees, all regenerated.
void BM_regenerar_todo(benchmark::State& estado) {
    const casas::hilos::Limite limite(static_cast<std::size_t>(estado.range(0)));
    Mundo m = tarvel::prueba::pueblo();
    for (auto _ : estado) {
        m.regenerar_todo();
        benchmark::DoNotOptimize(m.generadas[0].piedras.data());
    }
}
BENCHMARK(BM_regenerar_todo)
    ->Name("mundo/regenerar_todo")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond);

} // namespace
