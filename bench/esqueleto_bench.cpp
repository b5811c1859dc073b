/*
 * Times `Esqueleto::nuevo` on one regular and two noisy polygons, and then two query costs on a
 * skeleton built before the timing. `BM_EsqueletoTiempo` cycles `tiempo` through a fixed grid of
 * points. `BM_EsqueletoIndice` resets the time index on a copy so that each timed query has to
 * build it again.
 */
#include "muros/azar.hpp"
#include "tejados/esqueleto.hpp"
#include "tejados/plantas_test.hpp"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace {

using tejados::esqueleto::Esqueleto;

// A regular polygon whose radius wanders by up to ±`ruido` of itself (0 for a regular one).
std::vector<glm::vec2> poligono(int lados, float radio, float ruido, std::uint64_t semilla) {
    if (ruido > 0.0f) return tejados::plantas::ruidoso(lados, radio, ruido, semilla);
    return tejados::plantas::regular(lados, radio);
}

void BM_EsqueletoRegular120(benchmark::State& estado) {
    const std::vector<glm::vec2> p = poligono(120, 6, 0, 0);
    for (auto _ : estado) benchmark::DoNotOptimize(Esqueleto::nuevo(p));
}
BENCHMARK(BM_EsqueletoRegular120)->Unit(benchmark::kMillisecond);

void BM_EsqueletoRuidoso120(benchmark::State& estado) {
    const std::vector<glm::vec2> p = poligono(120, 6, 0.15f, 3);
    for (auto _ : estado) benchmark::DoNotOptimize(Esqueleto::nuevo(p));
}
BENCHMARK(BM_EsqueletoRuidoso120)->Unit(benchmark::kMillisecond);

void BM_EsqueletoRuidoso480(benchmark::State& estado) {
    const std::vector<glm::vec2> p = poligono(480, 8, 0.1f, 99);
    for (auto _ : estado) benchmark::DoNotOptimize(Esqueleto::nuevo(p));
}
BENCHMARK(BM_EsqueletoRuidoso480)->Unit(benchmark::kMillisecond);

// Time queries over a grid of points across and around the footprint.
void BM_EsqueletoTiempo(benchmark::State& estado) {
    const int lados = static_cast<int>(estado.range(0));
    // A 4-sided argument gets a regular square. Any other count gets a noisy polygon with seed 3,
    // radius 6 and 0.15 noise, so the 480 case here differs from `BM_EsqueletoRuidoso480`'s
    // polygon.
    const Esqueleto s =
        Esqueleto::nuevo(lados == 4 ? poligono(4, 6, 0, 0) : poligono(lados, 6, 0.15f, 3));
    std::vector<glm::vec2> q;
    for (int i = 0; i < 32; ++i) {
        for (int j = 0; j < 32; ++j)
            q.push_back({-7.0f + 14.0f * i / 31.0f, -7.0f + 14.0f * j / 31.0f});
    }
    std::size_t k = 0;
    for (auto _ : estado) {
        benchmark::DoNotOptimize(s.tiempo(q[k]));
        // Wraps after all 1024 points, so every point is queried in turn.
        k = (k + 1) % q.size();
    }
}
BENCHMARK(BM_EsqueletoTiempo)->Arg(4)->Arg(120)->Arg(480);

// Making the grid of the time queries, which the first query of a skeleton does.
void BM_EsqueletoIndice(benchmark::State& estado) {
    const int lados = static_cast<int>(estado.range(0));
    const Esqueleto s =
        Esqueleto::nuevo(lados == 480 ? poligono(480, 8, 0.1f, 99) : poligono(lados, 6, 0.15f, 3));
    for (auto _ : estado) {
        // Copying and resetting happen with timing paused, so only the rebuild and one query are
        // measured.
        estado.PauseTiming();
        Esqueleto copia = s;
        copia.indice_tiempo = tejados::esqueleto::indice_tiempo_vacio();
        estado.ResumeTiming();
        benchmark::DoNotOptimize(copia.tiempo(0.0f, 0.0f));
    }
}
BENCHMARK(BM_EsqueletoIndice)->Arg(120)->Arg(480)->Unit(benchmark::kMillisecond);

} // namespace
