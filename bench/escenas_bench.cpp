// Building a built-in scene from nothing: the world, its objects, painted paths and the
// regeneration of every object.
#include "tarvel/mundo.hpp"

#include <benchmark/benchmark.h>

namespace {

template <tarvel::mundo::Mundo (*CONSTRUIR)()>
void BM_escena(benchmark::State& state) {
    for (auto _ : state) {
        tarvel::mundo::Mundo m = CONSTRUIR();
        benchmark::DoNotOptimize(m.generadas.data());
    }
}

BENCHMARK(BM_escena<tarvel::mundo::Mundo::aldea>)
    ->Name("escena/aldea")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_escena<tarvel::mundo::Mundo::torres>)
    ->Name("escena/torres")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_escena<tarvel::mundo::Mundo::huerto>)
    ->Name("escena/huerto")
    ->Unit(benchmark::kMillisecond);

} // namespace
