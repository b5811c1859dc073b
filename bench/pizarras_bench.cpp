#include "tejados/kit.hpp"

#include <benchmark/benchmark.h>

namespace {

// The whole slate kit as the world and the export build it, once per process each.
void BM_Pizarras(benchmark::State& estado) {
    for (auto _ : estado) {
        motor::piezas::Kit kit = tejados::kit::pizarras(8, 2026);
        benchmark::DoNotOptimize(kit.mallas.data());
    }
}
BENCHMARK(BM_Pizarras)->Unit(benchmark::kMicrosecond);

} // namespace
