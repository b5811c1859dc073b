#include "carpinteria/kit.hpp"

#include <benchmark/benchmark.h>

namespace {

// The whole wood kit as the world and the export build it, once per process each.
void BM_Madera(benchmark::State& estado) {
    for (auto _ : estado) {
        motor::piezas::Kit kit = carpinteria::kit::madera(2026);
        benchmark::DoNotOptimize(kit.mallas.data());
    }
}
BENCHMARK(BM_Madera)->Unit(benchmark::kMillisecond);

} // namespace
