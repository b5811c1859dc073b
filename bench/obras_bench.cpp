// The building tools of the world: a house drag step beside the test village's houses, next to
// the regeneration of the same house alone; the slowest step of a house dragged between two houses
// of the passage scene; opening previews on a village house, changed and
// unchanged, next to the generation with one opening singled out they make; a roof proposal over
// one of many wall loops, unchanged.
#include "tarvel/mundo.hpp"
#include "tarvel/tarvel_test.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using tarvel::mundo::Mundo;

// A house dragged from beside the village's second house, its far corner moving by 0.2 m at each
// step, so that every step rebuilds it among its neighbours.
void BM_arrastrar_casa(benchmark::State& estado) {
    Mundo m = tarvel::prueba::pueblo();
    m.regenerar_todo();
    m.empezar_casa({11.6f, 0.0f}, 0.0f);
    bool lejos = false;
    for (auto _ : estado) {
        lejos = !lejos;
        benchmark::DoNotOptimize(m.arrastrar_casa({lejos ? 16.2f : 16.0f, 5.0f}));
    }
}
BENCHMARK(BM_arrastrar_casa)->Name("obras/arrastrar_casa")->Unit(benchmark::kMillisecond);

// The command line's house drag between the first two houses of the passage scene: 20 pointer
// steps from (-35, 0.5) to (-24, 1), turned -30° as the default view turns it. The time is the
// slowest step's regeneration, as the drag's report gives it.
void BM_arrastre_entre_casas(benchmark::State& estado) {
    const Mundo base = Mundo::corredores(false);
    const glm::vec2 desde{-35.0f, 0.5f}, hasta{-24.0f, 1.0f};
    for (auto _ : estado) {
        Mundo m = base;
        m.herramienta = tarvel::mundo::herramientas::Casa;
        m.empezar_casa(desde, -30.0f * 0.017453292f);
        std::chrono::nanoseconds peor{0};
        for (int k = 1; k <= 20; ++k) {
            const float t = static_cast<float>(k) / 20.0f;
            m.arrastrar_casa((1.0f - t) * desde + t * hasta);
            peor = std::max(peor, m.regenerado_en);
        }
        estado.SetIterationTime(std::chrono::duration<double>(peor).count());
    }
}
BENCHMARK(BM_arrastre_entre_casas)
    ->Name("obras/arrastre_entre_casas")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The same house regenerated alone, for comparison.
void BM_regenerar_casa_arrastrada(benchmark::State& estado) {
    Mundo m = tarvel::prueba::pueblo();
    m.regenerar_todo();
    m.empezar_casa({11.6f, 0.0f}, 0.0f);
    m.arrastrar_casa({16.0f, 5.0f});
    const std::size_t i = m.edificios.size() - 1;
    for (auto _ : estado) {
        m.regenerar_edificio(i);
        benchmark::DoNotOptimize(m.generadas[i].piedras.data());
    }
}
BENCHMARK(BM_regenerar_casa_arrastrada)
    ->Name("obras/regenerar_casa_arrastrada")
    ->Unit(benchmark::kMillisecond);

// An opening preview on the back wall of the village's first house, the pointer moving by 0.2 m at
// each step, so that every step builds the house with the new opening.
void BM_proponer_hueco(benchmark::State& estado) {
    Mundo m = tarvel::prueba::pueblo();
    m.regenerar_todo();
    bool lejos = false;
    for (auto _ : estado) {
        lejos = !lejos;
        const tarvel::mundo::EnMuro en{0, {lejos ? 2.7f : 2.5f, 4.75f}, 1.5f};
        benchmark::DoNotOptimize(m.proponer_hueco(en));
    }
}
BENCHMARK(BM_proponer_hueco)->Name("obras/proponer_hueco")->Unit(benchmark::kMillisecond);

// The generation with the new opening singled out alone, for comparison.
void BM_construir_con_hueco_aparte(benchmark::State& estado) {
    Mundo m = tarvel::prueba::pueblo();
    m.regenerar_todo();
    casas::Edificio e = m.edificios[0];
    e.huecos.push_back(casas::prueba::ventana({2.5f, 4.75f}, 1.075f));
    for (auto _ : estado) {
        benchmark::DoNotOptimize(m.construir_en(0, e, m.solidos[0], true, e.huecos.size() - 1));
    }
}
BENCHMARK(BM_construir_con_hueco_aparte)
    ->Name("obras/construir_en_con_hueco_aparte")
    ->Unit(benchmark::kMillisecond);

// The same preview asked for again: nothing is built.
void BM_proponer_hueco_igual(benchmark::State& estado) {
    Mundo m = tarvel::prueba::pueblo();
    m.regenerar_todo();
    const tarvel::mundo::EnMuro en{0, {2.5f, 4.75f}, 1.5f};
    m.proponer_hueco(en);
    for (auto _ : estado) {
        benchmark::DoNotOptimize(m.proponer_hueco(en));
    }
}
BENCHMARK(BM_proponer_hueco_igual)
    ->Name("obras/proponer_hueco_igual")
    ->Unit(benchmark::kMicrosecond);

// The pointer moving inside one of 50 generated 4 m wall loops (a 10 × 5 grid, 6 m apart) while
// it is proposed: every loop is tested, nothing is built.
void BM_proponer_tejado_igual(benchmark::State& estado) {
    Mundo m = Mundo::nuevo();
    for (int i = 0; i < 50; ++i) {
        m.poner_muro(tarvel::prueba::muro_cuadrado(static_cast<std::uint64_t>(i + 1), 4.0f,
                                                   6.0f * static_cast<float>(i % 10),
                                                   6.0f * static_cast<float>(i / 10)));
    }
    m.regenerar_todo();
    m.proponer_tejado(glm::vec2(24.0f, 12.0f));
    bool otro = false;
    for (auto _ : estado) {
        otro = !otro;
        benchmark::DoNotOptimize(m.proponer_tejado(glm::vec2(otro ? 24.5f : 24.0f, 12.0f)));
    }
    estado.counters["puntos_por_lazo"] = static_cast<double>(m.muros_generados[0].recorrido.size());
}
BENCHMARK(BM_proponer_tejado_igual)
    ->Name("obras/proponer_tejado_igual")
    ->Unit(benchmark::kMicrosecond);

} // namespace
