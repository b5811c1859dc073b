#include "muros/generar.hpp"
#include "muros/muros_test.hpp"

#include <benchmark/benchmark.h>

namespace {

using muros::prueba::sin_camino;
using muros::prueba::vano;

// A free wall 20 m long and 2.5 m high with a door and a window: the wall the world regenerates
// on every pointer move while it is drawn.
void BM_MuroLibre20m(benchmark::State& estado) {
    muros::Muro muro = muros::Muro::por({{0.0f, 0.0f}, {20.0f, 0.0f}}, 7, 2.5f);
    muro.vanos = {vano({6.0f, 0.0f}, 1.0f, 0.0f, 1.8f), vano({14.0f, 0.0f}, 0.8f, 0.8f, 1.0f)};
    std::size_t piezas = 0, puestos = 0;
    for (auto _ : estado) {
        const muros::Generado g = muros::generar(muro, 16, sin_camino);
        piezas = g.piezas.size();
        puestos = 0;
        for (const muros::VanoPuesto& v : g.vanos) puestos += v.puesto ? 1 : 0;
        benchmark::DoNotOptimize(g.piezas.data());
    }
    estado.counters["piezas"] = static_cast<double>(piezas);
    estado.counters["vanos"] = static_cast<double>(puestos);
}
BENCHMARK(BM_MuroLibre20m)->Unit(benchmark::kMillisecond);

// A closed 10 m × 6 m loop with four corners, generated side by side.
void BM_Cerco10x6(benchmark::State& estado) {
    muros::Muro muro =
        muros::Muro::por({{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 6.0f}, {0.0f, 6.0f}}, 11, 2.0f);
    muro.cerrado = true;
    std::size_t piezas = 0;
    for (auto _ : estado) {
        const muros::Generado g = muros::generar(muro, 16, sin_camino);
        piezas = g.piezas.size();
        benchmark::DoNotOptimize(g.piezas.data());
    }
    estado.counters["piezas"] = static_cast<double>(piezas);
}
BENCHMARK(BM_Cerco10x6)->Unit(benchmark::kMillisecond);

// The walls of a 10 m × 6 m house 6 m high with a door and three windows, plastered outside
// (argument 0) or bare stone (1): four sides, each with its skin and mortar, one after another.
void BM_CasaRevocada(benchmark::State& estado) {
    muros::Muro muro =
        muros::Muro::por({{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 6.0f}, {0.0f, 6.0f}}, 13, 6.0f);
    muro.cerrado = true;
    muro.tope = 6.0f;
    muro.fuera = -1.0f;
    muro.sin_revoco = estado.range(0) != 0;
    muro.vanos = {vano({3.0f, 0.0f}, 1.1f, 0.0f, 2.1f), vano({7.0f, 0.0f}, 1.0f, 0.9f, 1.2f),
                  vano({10.0f, 3.0f}, 1.0f, 0.9f, 1.2f), vano({5.0f, 6.0f}, 1.0f, 3.6f, 1.2f)};
    std::size_t piezas = 0, revoco = 0;
    for (auto _ : estado) {
        const muros::Generado g = muros::generar(muro, 16, sin_camino);
        piezas = g.piezas.size();
        revoco = g.revoco.indices.size() / 3;
        benchmark::DoNotOptimize(g.revoco.vertices.data());
    }
    estado.counters["piezas"] = static_cast<double>(piezas);
    estado.counters["triangulos"] = static_cast<double>(revoco);
}
BENCHMARK(BM_CasaRevocada)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
