/*
 * Times generating a winding fence that a painted path crosses, and building the wooden fence kit
 * from a fixed seed.
 */
#include "caminos/caminos.hpp"
#include "vallas/generar.hpp"
#include "vallas/kit.hpp"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace {

// A gently winding fence 30 m long with one painted path crossing it: one gate, two runs.
void BM_GenerarValla30mConCancela(benchmark::State& estado) {
    std::vector<glm::vec2> p;
    // 31 points one metre apart along x from 0 to 30, bowing sideways by up to 1.5 m.
    for (int i = 0; i <= 30; ++i) {
        const float x = static_cast<float>(i);
        p.push_back({x, 1.5f * std::sin(0.2f * x)});
    }
    const vallas::Valla v = vallas::Valla::por(p, 4, 1.1f);
    caminos::Caminos c = caminos::Caminos::nuevo(160.0f, 0.125f);
    // 41 dabs at x = 15, from y = −4 to y = 4 in 0.2 m steps, paint one path across the fence.
    for (int k = 0; k <= 40; ++k)
        c.pintar(false, 15.0f, -4.0f + 0.2f * static_cast<float>(k), 0.8f);
    // The probe reads the paint at a point and captures c by reference, so c must outlive it.
    const muros::Sonda sonda = [&](glm::vec2 q) { return c.en(q.x, q.y); };
    std::size_t n = 0;
    for (auto _ : estado) n += vallas::generar(v, sonda).piezas.size();
    benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_GenerarValla30mConCancela)->Unit(benchmark::kMicrosecond);

void BM_KitMaderaValla(benchmark::State& estado) {
    for (auto _ : estado) benchmark::DoNotOptimize(vallas::kit::madera(2026));
}
BENCHMARK(BM_KitMaderaValla)->Unit(benchmark::kMillisecond);

} // namespace
