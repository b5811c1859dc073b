#include "muros/azar.hpp"
#include "tejados/generar.hpp"
#include "tejados/plantas_test.hpp"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using Banderas = std::vector<std::uint8_t>;

// A house of 10 × 6 m with gables on its short sides, pitched at 40°.
tejados::Cubierta a_dos_aguas() {
    const std::vector<glm::vec2> p = tejados::plantas::rectangulo(0, 0, 10, 6);
    return tejados::Cubierta::alzada(p, Banderas(4, 1), Banderas{0, 1, 0, 1}, 2, 3.0f, 0.5f, 40.0f,
                                     0.0f)
        .con_semilla(7);
}

// A round tower 6 m across (32 sides, no corners) under a cone roof.
tejados::Cubierta torre() {
    const std::vector<glm::vec2> p = tejados::plantas::regular(32, 3.0f);
    return tejados::Cubierta::alzada(p, Banderas(p.size(), 0), {}, 2, 6.0f, 0.5f, 55.0f, 0.0f)
        .con_semilla(7);
}

// A round outline of `lados` points whose radius wanders by up to ±`ruido` of itself, every point
// a corner: a skeleton of hundreds of stages.
tejados::Cubierta ruidosa(int lados, float radio, float ruido, std::uint64_t semilla) {
    const std::vector<glm::vec2> p = tejados::plantas::ruidoso(lados, radio, ruido, semilla);
    return tejados::Cubierta::alzada(p, Banderas(p.size(), 1), {}, 2, 3.0f, 0.5f, 40.0f, 0.0f)
        .con_semilla(7);
}

void generar(benchmark::State& estado, const tejados::Cubierta& c) {
    std::size_t piezas = 0;
    for (auto _ : estado) {
        const tejados::Generado g = c.generar_de_color(2026, 8, 0);
        piezas = g.piezas.size();
        benchmark::DoNotOptimize(g.piezas.data());
    }
    estado.counters["piezas"] = static_cast<double>(piezas);
}

void BM_TejadoADosAguas(benchmark::State& estado) {
    generar(estado, a_dos_aguas());
}
BENCHMARK(BM_TejadoADosAguas)->Unit(benchmark::kMillisecond);

void BM_TejadoDeTorre(benchmark::State& estado) {
    generar(estado, torre());
}
BENCHMARK(BM_TejadoDeTorre)->Unit(benchmark::kMillisecond);

void BM_TejadoRuidoso120(benchmark::State& estado) {
    generar(estado, ruidosa(120, 5, 0.15f, 3));
}
BENCHMARK(BM_TejadoRuidoso120)->Unit(benchmark::kMillisecond);

void BM_TejadoRuidoso480(benchmark::State& estado) {
    generar(estado, ruidosa(480, 8, 0.1f, 99));
}
BENCHMARK(BM_TejadoRuidoso480)->Unit(benchmark::kMillisecond);

} // namespace
