#include "muros/textura.hpp"

#include <benchmark/benchmark.h>

namespace {

using motor::detalle::Detalle;

// One layer's eight levels, as the renderer asks for them at start-up (0 stone, 1 plaster, 2 bark).
void BM_TexturaNiveles(benchmark::State& estado) {
    const auto capa = static_cast<Detalle>(estado.range(0));
    for (auto _ : estado) benchmark::DoNotOptimize(muros::textura::niveles(capa));
}
BENCHMARK(BM_TexturaNiveles)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// All three layers one after another: the whole start-up cost on one core.
void BM_TexturaNivelesTres(benchmark::State& estado) {
    for (auto _ : estado)
        for (const Detalle capa : {Detalle::Piedra, Detalle::Revoco, Detalle::Corteza})
            benchmark::DoNotOptimize(muros::textura::niveles(capa));
}
BENCHMARK(BM_TexturaNivelesTres)->Unit(benchmark::kMillisecond);

void BM_TexturaParaExportar(benchmark::State& estado) {
    for (auto _ : estado) benchmark::DoNotOptimize(muros::textura::para_exportar(Detalle::Piedra));
}
BENCHMARK(BM_TexturaParaExportar)->Unit(benchmark::kMillisecond);

} // namespace
