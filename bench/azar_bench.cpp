/*
 * Times one call of the noise function, second argument 7, at points drawn from a seeded stream
 * within ±50 per axis, the three draws included in the timing.
 */
#include "muros/azar.hpp"

#include <benchmark/benchmark.h>

namespace {

void BM_Ruido(benchmark::State& estado) {
    muros::azar::Azar a = muros::azar::Azar::nuevo(1);
    float suma = 0.0f;
    for (auto _ : estado) {
        const glm::vec3 p(a.entre(-50, 50), a.entre(-50, 50), a.entre(-50, 50));
        suma += muros::azar::ruido(p, 7);
    }
    // The summed results are kept so the noise calls cannot be optimised away.
    benchmark::DoNotOptimize(suma);
}
BENCHMARK(BM_Ruido);

} // namespace
