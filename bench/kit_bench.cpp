#include "muros/kit.hpp"

#include <benchmark/benchmark.h>

namespace {

// The whole stone kit as the world and the export build it, once per process each.
void BM_Piedras(benchmark::State& estado) {
    for (auto _ : estado) {
        motor::piezas::Kit kit = muros::kit::piedras(16, 2026);
        benchmark::DoNotOptimize(kit.mallas.data());
    }
}
BENCHMARK(BM_Piedras)->Unit(benchmark::kMillisecond);

} // namespace
