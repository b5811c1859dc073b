#include "muros/azar.hpp"
#include "muros/desgaste.hpp"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

using muros::desgaste::Desgaste;

// A wall 20 m long, 3 m high, painted along its foot and in a few patches higher up by strokes
// of the default 1.1 m brush.
Desgaste muro_pintado() {
    Desgaste d;
    for (int n = 0; n < 3; ++n) {
        const Desgaste antes = d;
        for (float x = 0.0f; x <= 20.0f; x += 0.275f)
            d.pintar({x, 0.4f + 0.8f * static_cast<float>(n), 0.0f}, false, antes, 1.1f);
    }
    return d;
}

// Stones of such a wall: 4000 pieces in courses of 0.26 m, two faces.
std::vector<motor::piezas::Pieza> piedras() {
    std::vector<motor::piezas::Pieza> piezas;
    muros::azar::Azar a = muros::azar::Azar::nuevo(3);
    for (int i = 0; i < 4000; ++i) {
        const float x = a.entre(0.0f, 20.0f), y = 0.13f + 0.26f * static_cast<float>(a.bajo(11));
        const float z = a.bajo(2) ? 0.25f : -0.25f;
        piezas.push_back(
            {a.sacar(), {x, y, z}, glm::vec3(0.3f), glm::quat(1, 0, 0, 0), {0.55f, 0.5f, 0.42f}});
    }
    return piezas;
}

void BM_AplicarPiezas(benchmark::State& estado) {
    const Desgaste d = muro_pintado();
    const std::vector<motor::piezas::Pieza> originales = piedras();
    std::vector<motor::piezas::Pieza> piezas;
    for (auto _ : estado) {
        piezas = originales;
        d.aplicar_piezas(piezas);
        benchmark::DoNotOptimize(piezas.data());
    }
    estado.SetItemsProcessed(estado.iterations() * static_cast<std::int64_t>(originales.size()));
}
BENCHMARK(BM_AplicarPiezas)->Unit(benchmark::kMicrosecond);

// Plaster vertices over the painted wall, half of them where nothing is painted.
void BM_ColorRevoco(benchmark::State& estado) {
    const Desgaste d = muro_pintado();
    muros::azar::Azar a = muros::azar::Azar::nuevo(5);
    std::vector<glm::vec3> puntos;
    for (int i = 0; i < 4096; ++i)
        puntos.push_back({a.entre(0.0f, 20.0f), a.entre(0.0f, 6.0f), 0.27f});
    for (auto _ : estado) {
        glm::vec3 suma(0.0f);
        for (const glm::vec3& p : puntos)
            suma += d.color_revoco(p, {0.8f, 0.75f, 0.7f}, 0.0f, 1.2f);
        benchmark::DoNotOptimize(suma);
    }
    estado.SetItemsProcessed(estado.iterations() * static_cast<std::int64_t>(puntos.size()));
}
BENCHMARK(BM_ColorRevoco)->Unit(benchmark::kMicrosecond);

// One dab of a new stroke on the painted wall: the first dab copies the shared list.
void BM_PintarPincelada(benchmark::State& estado) {
    const Desgaste base = muro_pintado();
    for (auto _ : estado) {
        Desgaste d = base;
        benchmark::DoNotOptimize(d.pintar({10.0f, 1.2f, 0.0f}, false, base, 1.1f));
    }
    estado.counters["celdas"] = static_cast<double>(base.primera()->celdas().size());
}
BENCHMARK(BM_PintarPincelada)->Unit(benchmark::kMicrosecond);

} // namespace
