#include "casas/remate.hpp"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

// A tower crown order: 10 m walls, bare stone or plastered.
casas::remate::Encargo torre(std::vector<glm::vec2> puntos, bool esquinas, bool desnuda) {
    casas::remate::Encargo e;
    e.es_esquina.assign(puntos.size(), esquinas);
    e.puntos = std::move(puntos);
    if (!desnuda) e.revoco = glm::vec3(0.85f, 0.8f, 0.7f);
    e.semilla = 13;
    e.alto = 10.0f;
    return e;
}

// The battlements of a 6 m square tower (24 m of ring, 20 merlons).
void BM_AlmenasTorreCuadrada6m(benchmark::State& estado) {
    const auto e = torre({{0, 0}, {6, 0}, {6, 6}, {0, 6}}, true, estado.range(0) != 0);
    for (auto _ : estado) {
        const casas::remate::Generado g = casas::remate::generar(e);
        benchmark::DoNotOptimize(g.piezas.data());
    }
}
BENCHMARK(BM_AlmenasTorreCuadrada6m)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The battlements of a round tower 20 m across (63 m of ring on 64 points, two spouts).
void BM_AlmenasTorreRedonda20m(benchmark::State& estado) {
    std::vector<glm::vec2> p;
    for (int i = 0; i < 64; ++i) {
        const float a = 6.2831855f * static_cast<float>(i) / 64.0f;
        p.push_back(10.0f * glm::vec2(std::cos(a), std::sin(a)));
    }
    const auto e = torre(std::move(p), false, estado.range(0) != 0);
    for (auto _ : estado) {
        const casas::remate::Generado g = casas::remate::generar(e);
        benchmark::DoNotOptimize(g.piezas.data());
    }
}
BENCHMARK(BM_AlmenasTorreRedonda20m)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The parapet of a 10 × 6 flat-roofed house.
void BM_PretilCasa10x6(benchmark::State& estado) {
    auto e = torre({{0, 0}, {10, 0}, {10, 6}, {0, 6}}, true, estado.range(0) != 0);
    e.alto = 6.0f;
    for (auto _ : estado) {
        const casas::remate::Generado g = casas::remate::pretil(e);
        benchmark::DoNotOptimize(g.piezas.data());
    }
}
BENCHMARK(BM_PretilCasa10x6)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
