// The building tools of the world: a house drag step beside the test village's houses, next to
// the regeneration of the same house alone.
#include "tarvel/mundo.hpp"
#include "tarvel/tarvel_test.hpp"

#include <benchmark/benchmark.h>

namespace {

using tarvel::mundo::Mundo;

// A house dragged from beside the village's second house, its far corner moving by 0.2 m at each
// step, so that every step rebuilds it among its neighbours.
void BM_arrastrar_casa(benchmark::State& estado) {
    Mundo m = tarvel::prueba::pueblo();
    m.regenerar_todo();
    m.empezar_casa({11.6f, 0.0f}, 0.0f);
    bool lejos = false;
    for (auto _ : estado) {
        lejos = !lejos;
        benchmark::DoNotOptimize(m.arrastrar_casa({lejos ? 16.2f : 16.0f, 5.0f}));
    }
}
BENCHMARK(BM_arrastrar_casa)->Name("obras/arrastrar_casa")->Unit(benchmark::kMillisecond);

// The same house regenerated alone, for comparison.
void BM_regenerar_casa_arrastrada(benchmark::State& estado) {
    Mundo m = tarvel::prueba::pueblo();
    m.regenerar_todo();
    m.empezar_casa({11.6f, 0.0f}, 0.0f);
    m.arrastrar_casa({16.0f, 5.0f});
    const std::size_t i = m.edificios.size() - 1;
    for (auto _ : estado) {
        m.regenerar_edificio(i);
        benchmark::DoNotOptimize(m.generadas[i].piedras.data());
    }
}
BENCHMARK(BM_regenerar_casa_arrastrada)
    ->Name("obras/regenerar_casa_arrastrada")
    ->Unit(benchmark::kMillisecond);

} // namespace
