// The brushes on the aldea scene, one pointer step each: the weathering brush on the house's front
// (to set beside the house's own regeneration, volver/regenerar_edificio/0), a free-hand path
// step across the free wall, and a straight path step of 20 raw points across it. Every step
// changes something: strokes alternate between painting and erasing the same ground or stone.
#include "tarvel/mundo.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>

namespace {

using tarvel::mundo::Mundo;

// A 0.3 m step along the house's front (z = 2.75), 1.2 m up: two dabs, one building repainted.
void BM_paso_de_desgaste(benchmark::State& estado) {
    Mundo m = Mundo::aldea();
    const glm::vec3 a{-1.5f, 1.2f, 2.8f}, b{-1.2f, 1.2f, 2.8f};
    bool quitar = false;
    std::size_t cambios = 0;
    for (auto _ : estado) {
        m.pincelada_desgaste = tarvel::mundo::desgaste::Pincelada{{}, a};
        cambios += m.pintar_desgaste(b, quitar);
        quitar = !quitar;
        benchmark::DoNotOptimize(m.generadas[0].piedras.data());
    }
    estado.counters["con_cambios"] =
        static_cast<double>(cambios) / static_cast<double>(estado.iterations());
}
BENCHMARK(BM_paso_de_desgaste)
    ->Name("pinceles/desgaste_en_la_casa")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A 0.3 m free-hand step over the free wall at x = 8 (its axis near z = 9.2): eight dabs and the
// wall regenerated.
void BM_paso_de_camino(benchmark::State& estado) {
    Mundo m = Mundo::aldea();
    const glm::vec2 a{8.0f, 9.0f}, b{8.0f, 9.3f};
    bool borrar = false;
    for (auto _ : estado) {
        m.pintado_hasta = a;
        m.pintar_hasta(borrar, b);
        borrar = !borrar;
        benchmark::DoNotOptimize(m.muros_generados.data());
    }
    // The wall's own regeneration, the step's main part.
    estado.counters["muro_ms"] = std::chrono::duration<double, std::milli>(m.regenerado_en).count();
}
BENCHMARK(BM_paso_de_camino)
    ->Name("pinceles/camino_sobre_el_muro")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A straight stroke of 19 raw points from (3, 5) toward (9, 12), across the wall; each step moves
// the 20th point between two places: the last path restored from the copy, the 20 points
// straightened and painted again, the walls and fences near both paths regenerated.
void BM_paso_recto(benchmark::State& estado) {
    Mundo m = Mundo::aldea();
    m.recto = true;
    for (int k = 0; k < 19; ++k) {
        const float t = static_cast<float>(k) / 19.0f;
        m.pintar_hasta(false, {3.0f + 6.0f * t + 0.1f * std::sin(3.0f * static_cast<float>(k)),
                               5.0f + 7.0f * t});
    }
    const glm::vec2 ultimos[2] = {{9.0f, 12.0f}, {9.5f, 12.2f}};
    int k = 0;
    for (auto _ : estado) {
        if (m.pincelada->puntos.size() == 20) m.pincelada->puntos.pop_back();
        m.pintar_hasta(false, ultimos[k]);
        k ^= 1;
        benchmark::DoNotOptimize(m.caminos.celdas.data());
    }
    estado.counters["puntos"] = static_cast<double>(m.pincelada->puntos.size());
}
BENCHMARK(BM_paso_recto)
    ->Name("pinceles/recto_de_20")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
