// Roofs over the outlines users draw: a 30 m loop drawn by an unsteady hand (a building outline
// of some 190 points), a noisy outline of 600 points, a 20 m triangle with an 8° apex.

#include "casas/edificio.hpp"
#include "tarvel/mundo.hpp"
#include "tarvel/mundo/recetas.hpp"
#include "tejados/generar.hpp"
#include "tejados/plantas_test.hpp"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using Banderas = std::vector<std::uint8_t>;

// The building over a circle of radius 30 m drawn by an unsteady hand, as the wall tool makes it.
casas::Edificio lazo_de_30() {
    std::vector<glm::vec2> circulo;
    for (int i = 0; i < 64; ++i) {
        const float a = 6.2831855f * static_cast<float>(i) / 64.0f;
        circulo.push_back(30.0f * glm::vec2(std::cos(a), std::sin(a)));
    }
    const std::vector<glm::vec2> trazo = tarvel::mundo::mano_torpe(circulo, true, 1);
    muros::Muro muro = muros::Muro::por(trazo, 1, tarvel::mundo::recetas::ALTO_TRAZO);
    muro.cerrar(1.0f);
    muro.simplificar();
    casas::Edificio e = casas::Edificio::sobre(muro);
    e.alto = 3.0f;
    tarvel::mundo::recetas::pendiente_de_cubierta(e);
    return e;
}

// The roof of a building: its cover and covering, as generation makes them.
void BM_TejadoLazoAMano30(benchmark::State& estado) {
    const casas::Edificio e = lazo_de_30();
    std::size_t piezas = 0;
    for (auto _ : estado) {
        const tejados::Generado g = e.cubrir(e.cubierta_con(2, e.tejado.pendiente), 8);
        piezas = g.piezas.size();
        benchmark::DoNotOptimize(g.piezas.data());
    }
    estado.counters["piezas"] = static_cast<double>(piezas);
    estado.counters["puntos"] = static_cast<double>(e.contorno().puntos.size());
}
BENCHMARK(BM_TejadoLazoAMano30)->Unit(benchmark::kMillisecond);

// A cover and its covering over `p`, every point a corner, 40°.
void cubrir(benchmark::State& estado, const std::vector<glm::vec2>& p) {
    std::size_t piezas = 0;
    for (auto _ : estado) {
        const tejados::Generado g =
            tejados::Cubierta::alzada(p, Banderas(p.size(), 1), {}, 2, 3.0f, 0.5f, 40.0f, 0.0f)
                .con_semilla(7)
                .generar_de_color(2026, 8, 0);
        piezas = g.piezas.size();
        benchmark::DoNotOptimize(g.piezas.data());
    }
    estado.counters["piezas"] = static_cast<double>(piezas);
}

void BM_TejadoRuidoso600(benchmark::State& estado) {
    cubrir(estado, tejados::plantas::ruidoso(600, 8.0f, 0.02f, 5));
}
BENCHMARK(BM_TejadoRuidoso600)->Unit(benchmark::kMillisecond);

void BM_TejadoTrianguloDe8Grados(benchmark::State& estado) {
    const float w = 20.0f * std::tan(4.0f * 0.017453292f);
    cubrir(estado, {{0.0f, 0.0f}, {20.0f, -w}, {20.0f, w}});
}
BENCHMARK(BM_TejadoTrianguloDe8Grados)->Unit(benchmark::kMillisecond);

} // namespace
