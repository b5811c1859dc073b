#include "arboles/textura.hpp"

#include <benchmark/benchmark.h>

namespace {

// The leaf atlas and its mip chain, as the world builds it once at set-up and the export again.
void BM_AtlasDeHojas(benchmark::State& estado) {
    for (auto _ : estado) {
        std::vector<arboles::textura::Imagen> n = arboles::textura::niveles();
        benchmark::DoNotOptimize(n.data());
    }
}
BENCHMARK(BM_AtlasDeHojas)->Unit(benchmark::kMillisecond);

} // namespace
