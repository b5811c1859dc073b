/*
 * Times one mesh build by piel for a fixed wall: a straight two-point stroke, ten rows of courses
 * that count as covered everywhere, and a field that returns 1 at every point. All the setup runs
 * once, outside the timed loop.
 */
#include "muros/revoco.hpp"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

using namespace muros::revoco;

// A fully covered 10 m × 2.6 m wall: ten courses of 0.26 m, each split in two, on a straight
// stroke (64 columns × 30 rows).
void BM_PielMuroCubierto(benchmark::State& estado) {
    const glm::vec2 puntos[] = {{0.0f, 0.0f}, {10.0f, 0.0f}};
    const Trazo trazo = *Trazo::nuevo(puntos, {}, false, false);
    std::vector<Hilada> hiladas;
    // Course k starts at 0.26·k m and is 0.26 m tall, so the ten courses reach 2.6 m.
    for (int k = 0; k < 10; ++k) hiladas.push_back({0.26f * static_cast<float>(k), 0.26f});
    const std::vector<Fila> rejilla = filas(hiladas, [](float, float) { return true; });
    const Mano mano{.canto = 0.1f,
                    .trazo = trazo,
                    .filas = rejilla,
                    .borde = [](float, float) { return false; },
                    .semilla = 2026,
                    .inicio = 0.0f,
                    .fin = trazo.largo(),
                    .fuera = 1.0f,
                    .hondo = 0.3f,
                    .color = {0.85f, 0.8f, 0.7f},
                    .brillo = 1.0f,
                    .hundido = 0.03f};
    const Campo campo = [](float, float, std::uint32_t) { return 1.0f; };
    for (auto _ : estado) {
        motor::malla::Malla m = piel(mano, campo);
        // DoNotOptimize on the vertex data keeps the mesh build from being dropped.
        benchmark::DoNotOptimize(m.vertices.data());
    }
}
BENCHMARK(BM_PielMuroCubierto)->Unit(benchmark::kMicrosecond);

} // namespace
