// Whole-building generation: `generar_sin` of a small house, of a tall tower and of the house
// with its wall sides on one thread.
#include "casas/edificio.hpp"
#include "casas/hilos.hpp"

#include <benchmark/benchmark.h>

namespace {

casas::Hueco hueco(glm::vec2 p, bool ventana, float alfeizar, std::uint32_t clase) {
    return {p, 1, alfeizar, casas::Tamano::de_indice(clase), ventana};
}

// The dragged 10 m × 6 m plastered house (axis 9.5 × 5.5, 2.6 m walls, gables on the short
// sides) with a door and three windows.
casas::Edificio casa() {
    casas::Edificio e = casas::Casa::por_arrastre(21, {0.0f, 0.0f}, {10.0f, 6.0f}, 0.0f).edificio();
    e.huecos = {hueco({5.0f, 0.25f}, false, 0.0f, 0), hueco({2.2f, 0.25f}, true, 0.9f, 0),
                hueco({7.8f, 0.25f}, true, 0.9f, 0), hueco({5.0f, 5.75f}, true, 0.8f, 1)};
    return e;
}

// A 7 m × 7 m tower 28 m high with a door, nine windows and a weather vane.
casas::Edificio torre() {
    casas::Casa c = casas::Casa::por_arrastre(33, {0.0f, 0.0f}, {7.0f, 7.0f}, 0.0f);
    c.alto = 28.0f;
    casas::Edificio e = c.edificio();
    e.tejado.punta = tejados::punta::RematePunta::Veleta;
    e.huecos.push_back(hueco({3.5f, 0.25f}, false, 0.0f, 1));
    const glm::vec2 sitios[] = {{3.5f, 0.25f}, {6.75f, 3.5f}, {3.5f, 6.75f}, {0.25f, 3.5f}};
    for (int i = 0; i < 9; ++i)
        e.huecos.push_back(hueco(sitios[(i + 1) % 4], true,
                                 4.0f + 6.0f * static_cast<float>(i / 4 + (i % 4 == 3)), i % 4));
    return e;
}

void generar(benchmark::State& estado, const casas::Edificio& e, std::size_t hilos) {
    const casas::hilos::Limite limite(hilos);
    std::size_t piedras = 0;
    for (auto _ : estado) {
        const casas::Generada g = e.generar_sin(16, 8, false, 0, {});
        piedras = g.piedras.size();
        benchmark::DoNotOptimize(g.piedras.data());
    }
    estado.counters["piedras"] = static_cast<double>(piedras);
}

void BM_GenerarCasa(benchmark::State& estado) {
    generar(estado, casa(), 8);
}
BENCHMARK(BM_GenerarCasa)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GenerarCasaUnHilo(benchmark::State& estado) {
    generar(estado, casa(), 1);
}
BENCHMARK(BM_GenerarCasaUnHilo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GenerarTorre(benchmark::State& estado) {
    generar(estado, torre(), 8);
}
BENCHMARK(BM_GenerarTorre)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
