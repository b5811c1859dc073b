#include "exportar/exportar.hpp"

#include <benchmark/benchmark.h>

namespace {

// An empty scene: only the ground, a 512 × 512 image over 20 m and the meadow around it.
void BM_ExportarSueloVacio(benchmark::State& estado) {
    exportar::Escena e;
    e.suelo.emplace();
    for (auto _ : estado) {
        auto r = exportar::exportar(e);
        benchmark::DoNotOptimize(r.ok());
    }
}
BENCHMARK(BM_ExportarSueloVacio)->Unit(benchmark::kMillisecond);

// Paths over the whole meadow: the largest ground image, 4096 × 4096.
void BM_ExportarSueloEntero(benchmark::State& estado) {
    exportar::Escena e;
    e.suelo.emplace(std::array<float, 4>{-100.0f, -100.0f, 100.0f, 100.0f});
    e.camino = [](glm::vec2 p) { return std::abs(p.x - p.y) < 2.0f ? 1.0f : 0.0f; };
    for (auto _ : estado) {
        auto r = exportar::exportar(e);
        benchmark::DoNotOptimize(r.ok());
    }
}
BENCHMARK(BM_ExportarSueloEntero)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
