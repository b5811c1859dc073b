// Drawing walls: the shape of a stroke at a pointer step, the snapping search over many strokes,
// and one pointer step of a wall stroke through the world (shape, merge and regeneration), alone
// and joined to an existing wall, beside the regeneration of the same wall.
#include "muros/muro.hpp"
#include "tarvel/mundo.hpp"
#include "tarvel/recto.hpp"
#include "tarvel/tarvel_test.hpp"
#include "tarvel/unir.hpp"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace {

using tarvel::mundo::Mundo;

// A wavy stroke of n points 0.3 m apart heading along +x from `inicio`.
std::vector<glm::vec2> ondulado(std::size_t n, glm::vec2 inicio = {0.0f, 0.0f}) {
    std::vector<glm::vec2> p;
    for (std::size_t k = 0; k < n; ++k) {
        const float x = 0.3f * static_cast<float>(k);
        p.push_back(inicio + glm::vec2(x, 1.5f * std::sin(0.2f * x)));
    }
    return p;
}

// A 400-point stroke, straight and freehand in runs of 50, shaped as at every pointer step.
void BM_forma_mixta(benchmark::State& estado) {
    tarvel::recto::Trazo t = tarvel::recto::Trazo::nuevo(0, {0.0f, 0.0f});
    t.puntos = ondulado(400);
    t.rectos.clear();
    for (std::size_t k = 0; k < t.puntos.size(); ++k) t.rectos.push_back((k / 50) % 2 ? 1 : 0);
    for (auto _ : estado) {
        const tarvel::recto::Forma f = t.forma(false, 0.1f);
        benchmark::DoNotOptimize(f.data());
    }
}
BENCHMARK(BM_forma_mixta)->Name("trazar/forma_400_mixta")->Unit(benchmark::kMicrosecond);

// One snapping step of a 100-point stroke among 1,000 open 2-point walls on a 2 m grid, the
// pointer alternating between a free end and open ground, so that every step searches them all.
void BM_imantar(benchmark::State& estado) {
    std::vector<muros::Muro> muros;
    for (int i = 0; i < 1000; ++i) {
        const glm::vec2 a{2.0f * static_cast<float>(i % 40), 2.0f * static_cast<float>(i / 40)};
        muros.push_back(muros::Muro::por({a, a + glm::vec2(1.0f, 0.5f)}, 10, 1.1f));
    }
    tarvel::recto::Trazo t = tarvel::recto::Trazo::nuevo(0, {-10.0f, -10.0f});
    t.puntos = ondulado(100, {-10.0f, -10.0f});
    t.rectos.assign(t.puntos.size(), 0);
    tarvel::mundo::unir::Enlace enlace;
    const glm::vec2 puntero[2] = {{41.1f, 20.6f}, {1.5f, 1.3f}};
    std::size_t k = 0;
    for (auto _ : estado) {
        const bool cambio = tarvel::mundo::unir::imantar<muros::Muro>(
            t, enlace, muros, puntero[k++ % 2], 0.8f, 1.28f);
        benchmark::DoNotOptimize(cambio);
    }
}
BENCHMARK(BM_imantar)->Name("trazar/imantar_1000_trazos")->Unit(benchmark::kMicrosecond);

// A freehand wall stroke of 40 m in progress (from (0, 0) along +x); with `junto` it started on
// the end of a 40 m wall running from (−40, 0).
Mundo con_trazo(bool junto) {
    Mundo m = Mundo::nuevo();
    if (junto) {
        m.poner_muro(muros::Muro::por(ondulado(134, {-40.2f, 0.0f}), 3, 1.1f));
        m.muros.back().puntos.back() = {0.0f, 0.0f};
        m.regenerar_todo();
    }
    const std::vector<glm::vec2> p = ondulado(134);
    m.empezar_muro(p[0].x, p[0].y);
    for (std::size_t k = 1; k < p.size(); ++k) m.alargar_muro(p[k].x, p[k].y);
    return m;
}

// One pointer step: the last point taken off the stroke again after each step, so that every
// step adds the same point and rebuilds the same wall.
void paso(benchmark::State& estado, bool junto) {
    Mundo m = con_trazo(junto);
    const glm::vec2 ultimo = m.trazo->puntos.back();
    m.trazo->puntos.pop_back();
    m.trazo->rectos.pop_back();
    for (auto _ : estado) {
        const bool hecho = m.alargar_muro(ultimo.x, ultimo.y);
        m.trazo->puntos.pop_back();
        m.trazo->rectos.pop_back();
        benchmark::DoNotOptimize(hecho);
    }
    estado.counters["puntos"] = static_cast<double>(m.muros.back().puntos.size());
}

void BM_alargar_muro(benchmark::State& estado) {
    paso(estado, false);
}
BENCHMARK(BM_alargar_muro)->Name("trazar/alargar_muro_40m")->Unit(benchmark::kMillisecond);

void BM_alargar_muro_unido(benchmark::State& estado) {
    paso(estado, true);
}
BENCHMARK(BM_alargar_muro_unido)
    ->Name("trazar/alargar_muro_40m_unido_a_40m")
    ->Unit(benchmark::kMillisecond);

// The regeneration alone of the wall the freehand step rebuilds.
void BM_regenerar_trazo(benchmark::State& estado) {
    Mundo m = con_trazo(false);
    for (auto _ : estado) {
        m.regenerar(m.muros.size() - 1);
        benchmark::DoNotOptimize(m.muros_generados.back().piezas.data());
    }
}
BENCHMARK(BM_regenerar_trazo)->Name("trazar/regenerar_40m")->Unit(benchmark::kMillisecond);

} // namespace
