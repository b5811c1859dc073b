#include "caminos/caminos.hpp"

#include <benchmark/benchmark.h>

namespace {

// One dab of the path brush (radius 1.2 m, 400 cells) on the world's grid, painting and erasing in
// turn so that every dab writes.
void BM_PintarUnaPincelada(benchmark::State& estado) {
    caminos::Caminos c = caminos::Caminos::nuevo(160.0f, 0.125f);
    bool borrar = false;
    for (auto _ : estado) {
        benchmark::DoNotOptimize(c.pintar(borrar, 3.1f, -7.3f, 1.2f));
        borrar = !borrar;
    }
}
BENCHMARK(BM_PintarUnaPincelada)->Unit(benchmark::kMicrosecond);

// The probe walls and fences call at every stroke sample.
void BM_CoberturaEn(benchmark::State& estado) {
    caminos::Caminos c = caminos::Caminos::nuevo(160.0f, 0.125f);
    c.pintar(false, 0.0f, 0.0f, 2.0f);
    float x = -2.0f, suma = 0.0f;
    for (auto _ : estado) {
        suma += c.en(x, 0.3f);
        x = x > 2.0f ? -2.0f : x + 0.013f;
    }
    benchmark::DoNotOptimize(suma);
}
BENCHMARK(BM_CoberturaEn);

} // namespace
