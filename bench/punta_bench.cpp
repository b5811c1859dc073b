#include "tejados/punta.hpp"

#include <benchmark/benchmark.h>

namespace {

// The four finial meshes, built once per process on the first roof that carries a finial.
void BM_PiezasDelRemate(benchmark::State& estado) {
    for (auto _ : estado) {
        tejados::punta::Piezas p = tejados::punta::construir_piezas();
        benchmark::DoNotOptimize(p.gallo.vertices.data());
    }
}
BENCHMARK(BM_PiezasDelRemate)->Unit(benchmark::kMillisecond);

} // namespace
