// Buildings among neighbours: a house cut against the two it stands between, and a house whose
// door the neighbouring tower covers, generated among its neighbours.
#include "casas/casas_test.hpp"
#include "casas/union.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace casas;

// Three houses in a row sharing gable walls, of 2.6, 4 and 3.2 m.
std::vector<Edificio> fila() {
    return {prueba::casa(10.0f, 6.0f, 2.6f, 7), prueba::casa(10.0f, 6.0f, 4.0f, 8, {9.5f, 0.0f}),
            prueba::casa(10.0f, 6.0f, 3.2f, 9, {19.0f, 0.0f})};
}

// The middle house of the row, generated once, cut against both neighbours (their solids made
// once, their roof tables filled by the first pass).
void BM_RecortarEntreDos(benchmark::State& estado) {
    const std::vector<Edificio> e = fila();
    const auto s = prueba::solidos(e);
    const std::vector<union_::Vecino> v = prueba::vecinos_de(1, s);
    const Generada g = e[1].generar_sin(16, 8, false, 0, {});
    for (auto _ : estado) {
        const Generada r = union_::recortar(g, v);
        benchmark::DoNotOptimize(r.piedras.data());
    }
    estado.counters["vecinos"] = static_cast<double>(v.size());
}
BENCHMARK(BM_RecortarEntreDos)->Unit(benchmark::kMillisecond);

// A house with a door and a window on the wall a tower covers: three generations in all.
void BM_GenerarUnidoPuertaTapada(benchmark::State& estado) {
    std::vector<Edificio> e = prueba::casa_y_torre();
    e[0].huecos = {prueba::ventana({5.0f, 0.25f}, 1.0f), prueba::puerta({9.75f, 2.0f})};
    const auto s = prueba::solidos(e);
    const std::vector<union_::Vecino> v = prueba::vecinos_de(0, s);
    for (auto _ : estado) {
        const Generada g = e[0].generar_unido(16, 8, false, 0, v);
        benchmark::DoNotOptimize(g.piedras.data());
    }
}
BENCHMARK(BM_GenerarUnidoPuertaTapada)->Unit(benchmark::kMillisecond);

// The same house generated once alone, for scale.
void BM_GenerarSinLaMisma(benchmark::State& estado) {
    std::vector<Edificio> e = prueba::casa_y_torre();
    e[0].huecos = {prueba::ventana({5.0f, 0.25f}, 1.0f), prueba::puerta({9.75f, 2.0f})};
    for (auto _ : estado) {
        const Generada g = e[0].generar_sin(16, 8, false, 0, {});
        benchmark::DoNotOptimize(g.piedras.data());
    }
}
BENCHMARK(BM_GenerarSinLaMisma)->Unit(benchmark::kMillisecond);

// A house's solid, then its roof table filled by the first lookup.
void BM_SolidoYTabla(benchmark::State& estado) {
    const Edificio e = prueba::casa_10x6(4.0f);
    for (auto _ : estado) {
        const union_::Solido s = e.solido();
        benchmark::DoNotOptimize(s.techo({5.0f, 3.0f}));
    }
}
BENCHMARK(BM_SolidoYTabla)->Unit(benchmark::kMicrosecond);

} // namespace
