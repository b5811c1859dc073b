// The world's bookkeeping: refreshing the occupancy around one object, and an undo commit.
#include "tarvel/mundo.hpp"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace {

using tarvel::ocupacion::Huella;

// A building outline of 12 points (about 8 × 6 m) and a 10 m wall beside it.
struct Escena {
    // Filled by the constructor: 12 points on an ellipse with half-axes 4 and 3, hence about 8 × 6
    // m.
    std::vector<glm::vec2> planta;
    std::vector<glm::vec2> muro{{-6.0f, -5.0f}, {0.0f, -5.5f}, {4.0f, -5.0f}};
    std::vector<glm::vec3> postes{{-6.0f, 6.0f, 0.06f}, {-4.0f, 6.0f, 0.06f}, {-2.0f, 6.0f, 0.06f}};

    Escena() {
        for (int i = 0; i < 12; ++i) {
            // a steps by 2π/12, so i = 3 gives a ≈ π/2 and the point (0, 3).
            const float a = 6.2831853f * static_cast<float>(i) / 12.0f;
            planta.push_back({4.0f * std::cos(a), 3.0f * std::sin(a)});
        }
    }
    // One footprint of each kind, so a refresh meets polygon, line, disc-set and single-disc
    // shapes.
    std::vector<Huella> huellas() const {
        return {Huella{Huella::Poligono{planta}}, Huella{Huella::Linea{0.25f, muro}},
                Huella{Huella::Discos{postes}}, Huella{Huella::Disco{0.26f, {5.0f, 5.0f}}}};
    }
};

// BLOQUES picks between rehacer and rehacer_celda_a_celda on the same region and footprints, so
// the two registered names compare the two methods on equal input.
template <bool BLOQUES>
void BM_rehacer_ocupacion(benchmark::State& state) {
    const Escena e;
    const auto huellas = e.huellas();
    auto o = tarvel::ocupacion::Ocupacion::de(caminos::Caminos::nuevo(160.0f, 0.125f));
    // The outline's cells, found once, so every iteration redoes the same region.
    const auto r = *o.celdas_de(huellas[0]);
    for (auto _ : state) {
        if constexpr (BLOQUES) {
            o.rehacer(r, huellas);
        } else {
            o.rehacer_celda_a_celda(r, huellas);
        }
        benchmark::DoNotOptimize(o.celdas.data());
    }
}
BENCHMARK(BM_rehacer_ocupacion<true>)
    ->Name("ocupacion/rehacer_bloques")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_rehacer_ocupacion<false>)
    ->Name("ocupacion/rehacer_celdas")
    ->Unit(benchmark::kMicrosecond);

// 50 walls along x and 50 trees at z = 20, then the history is reset so that the timed commits
// start from this state.
tarvel::mundo::Mundo poblado() {
    auto m = tarvel::mundo::Mundo::nuevo();
    for (int i = 0; i < 50; ++i) {
        const float x = static_cast<float>(i);
        m.poner_muro(
            muros::Muro::por({{x, 0.0f}, {x, 3.0f}, {x + 1.0f, 5.0f}}, m.semilla_nueva(), 1.2f));
        m.poner_arbol({x, 20.0f, m.semilla_nueva(), 4.0f, 0});
    }
    m.reiniciar_historia();
    return m;
}

// A release that changed nothing: one comparison per record and per tile.
void BM_confirmar_sin_cambio(benchmark::State& state) {
    auto m = poblado();
    for (auto _ : state) {
        m.confirmar_con(std::nullopt);
    }
}
BENCHMARK(BM_confirmar_sin_cambio)
    ->Name("historia/confirmar_sin_cambio")
    ->Unit(benchmark::kMicrosecond);

// A small edit: one record and one tile copied.
void BM_confirmar_un_cambio(benchmark::State& state) {
    auto m = poblado();
    float alto = 2.5f;
    for (auto _ : state) {
        // Climbs from 2.5 by 0.01 and wraps once past 7.0, so every commit sees a new height.
        alto = alto > 7.0f ? 2.5f : alto + 0.01f;
        m.arboles[7].alto = alto;
        // XOR flips one bit, so the tile differs from the last commit at every step.
        m.caminos.celdas[640u * 1280u + 640u] ^= 1u;
        m.confirmar_con(std::nullopt);
    }
}
BENCHMARK(BM_confirmar_un_cambio)
    ->Name("historia/confirmar_un_cambio")
    ->Unit(benchmark::kMicrosecond);

} // namespace
