#include "arboles/arbol.hpp"

#include <benchmark/benchmark.h>

namespace {

// One whole tree (canopy, skeleton, bark, core and leaf cards) at the height given in metres.
void BM_Arbol(benchmark::State& estado) {
    const float alto = static_cast<float>(estado.range(0));
    std::uint64_t semilla = 0;
    std::size_t hojas = 0;
    for (auto _ : estado) {
        const arboles::Arbol a{0.0f, 0.0f, semilla++ % 16, alto, 0};
        const arboles::Generado g = a.generar();
        hojas += g.hojas.size();
        benchmark::DoNotOptimize(g.hojas.data());
    }
    estado.counters["hojas"] =
        benchmark::Counter(static_cast<double>(hojas), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Arbol)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);

} // namespace
