#include "tejados/combado.hpp"
#include "tejados/plantas_test.hpp"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

using tejados::combado::Combado;
using tejados::combado::desplazar;

// The two outlines a cover builds its sag from: eaves 0.65 m and wall face 0.25 m outside the
// footprint.
void construir(benchmark::State& estado, float ancho, float fondo) {
    const std::vector<glm::vec2> p = tejados::plantas::rectangulo(0, 0, ancho, fondo);
    const std::vector<glm::vec2> alero = desplazar(p, 0.65f), muro = desplazar(p, 0.25f);
    for (auto _ : estado) benchmark::DoNotOptimize(Combado::nuevo(alero, muro, 0.4f));
}

void BM_CombadoNuevo10x6(benchmark::State& estado) {
    construir(estado, 10.0f, 6.0f);
}
BENCHMARK(BM_CombadoNuevo10x6)->Unit(benchmark::kMicrosecond);

void BM_CombadoNuevo20x12(benchmark::State& estado) {
    construir(estado, 20.0f, 12.0f);
}
BENCHMARK(BM_CombadoNuevo20x12)->Unit(benchmark::kMicrosecond);

// The largest field there is: an outline past the node cap.
void BM_CombadoNuevoTope(benchmark::State& estado) {
    construir(estado, 150.0f, 150.0f);
}
BENCHMARK(BM_CombadoNuevoTope)->Unit(benchmark::kMillisecond);

// Height queries spread over a 10 × 6 roof and its overhang, as slates and caps ask them.
void BM_CombadoH(benchmark::State& estado) {
    const std::vector<glm::vec2> p = tejados::plantas::rectangulo(0, 0, 10, 6);
    Combado c = Combado::nuevo(desplazar(p, 0.65f), desplazar(p, 0.25f), 0.4f);
    c.semilla = 12345;
    float x = -0.6f, z = -0.6f, suma = 0.0f;
    for (auto _ : estado) {
        suma += c.h(x, z);
        x = x > 10.6f ? -0.6f : x + 0.137f;
        z = z > 6.6f ? -0.6f : z + 0.053f;
    }
    benchmark::DoNotOptimize(suma);
}
BENCHMARK(BM_CombadoH);

} // namespace
