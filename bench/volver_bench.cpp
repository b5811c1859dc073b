// Undo and redo on the aldea scene: the restore of a step that moved one building (beside that
// building's own regeneration, which it should cost little more than), a restore that rebuilds
// nothing, and the restore of a path stroke across the scene's wall and fence. Each restore
// alternates between two steps, so undo and redo are timed alike. Real time: the buildings are
// generated on worker threads.
#include "tarvel/mundo.hpp"

#include <benchmark/benchmark.h>
#include <glm/geometric.hpp>

namespace {

using tarvel::mundo::Mundo;

// Building 0 is the house, 1 the tower.
void BM_regenerar_edificio_de_la_aldea(benchmark::State& estado) {
    Mundo m = Mundo::aldea();
    const auto i = static_cast<std::size_t>(estado.range(0));
    for (auto _ : estado) {
        m.regenerar_edificio(i);
        benchmark::DoNotOptimize(m.generadas[i].piedras.data());
    }
}
BENCHMARK(BM_regenerar_edificio_de_la_aldea)
    ->Name("volver/regenerar_edificio")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The building moved 0.5 m along x, committed; then undo and redo of that step.
void BM_volver_edificio(benchmark::State& estado) {
    Mundo m = Mundo::aldea();
    const auto i = static_cast<std::size_t>(estado.range(0));
    for (glm::vec2& p : m.edificios[i].planta) p.x += 0.5f;
    m.regenerar_edificio(i);
    m.confirmar_con(std::nullopt);
    for (auto _ : estado) {
        m.historia.actual ^= 1;
        m.volver();
        benchmark::DoNotOptimize(m.generadas[i].piedras.data());
    }
}
BENCHMARK(BM_volver_edificio)
    ->Name("volver/un_edificio")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The step the world already shows: every object matches, every tile is equal.
void BM_volver_sin_cambios(benchmark::State& estado) {
    Mundo m = Mundo::aldea();
    for (auto _ : estado) {
        m.volver();
        benchmark::DoNotOptimize(m.generadas.data());
    }
}
BENCHMARK(BM_volver_sin_cambios)->Name("volver/nada")->UseRealTime()->Unit(benchmark::kMillisecond);

// A path stroke from (−9, 5) to (−2, 10) across the fence and the free wall, with the walls and
// fences it touched regenerated, committed; then undo and redo of that step.
void BM_volver_camino(benchmark::State& estado) {
    Mundo m = Mundo::aldea();
    const glm::vec2 a{-9.0f, 5.0f}, b{-2.0f, 10.0f};
    const int n = static_cast<int>(glm::length(b - a) / 0.25f);
    for (int k = 0; k <= n; ++k) {
        const glm::vec2 p = a + (b - a) * (static_cast<float>(k) / static_cast<float>(n));
        m.caminos.pintar(false, p.x, p.y, m.radio);
    }
    const std::vector<glm::vec2> trazo{a, b};
    m.rehacer_tocados(trazo);
    m.confirmar_con(std::nullopt);
    for (auto _ : estado) {
        m.historia.actual ^= 1;
        m.volver();
        benchmark::DoNotOptimize(m.muros_generados.data());
    }
}
BENCHMARK(BM_volver_camino)->Name("volver/camino")->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
