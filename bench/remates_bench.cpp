/*
 * Times the roof trims: ridge pieces on a hip roof, a pyramid's collar, a weather vane and a
 * pennant placed on one site, and a whole round tower roof carrying either trim. Each case builds
 * its roof or site before the loop and empties its output mesh or piece list inside it, so one
 * iteration measures one placement. The finial cases call tejados::punta::piezas() before timing,
 * so the finial meshes already exist and their building stays outside the loop.
 */
#include "tejados/caballetes.hpp"
#include "tejados/cubierta.hpp"
#include "tejados/generar.hpp"
#include "tejados/plantas_test.hpp"
#include "tejados/punta.hpp"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

using tejados::Cubierta;

const tejados::Paleta PALETA{glm::vec3(0.12f, 0.14f, 0.18f), glm::vec3(0.1f, 0.13f, 0.2f),
                             glm::vec3(0.15f, 0.16f, 0.17f)};

// A 10 × 6 house with a hip roof at 40°: four hips and a ridge.
Cubierta casa() {
    const std::vector<glm::vec2> p = tejados::plantas::rectangulo(0, 0, 10, 6);
    const std::vector<std::uint8_t> esquinas(4, 1);
    // One flag of 1 per corner of the rectangle, a 40° pitch and seed 7.
    return Cubierta::alzada(p, esquinas, {}, 2, 3.0f, 0.5f, 40.0f, 0.0f).con_semilla(7);
}

void BM_Caballetes(benchmark::State& estado) {
    const Cubierta c = casa();
    std::vector<motor::piezas::Pieza> piezas;
    for (auto _ : estado) {
        // Emptied each time so the list holds one roof's pieces, which the counter below reports.
        piezas.clear();
        tejados::poner_caballetes(c, piezas, 7, 8, PALETA);
        benchmark::DoNotOptimize(piezas.data());
    }
    estado.counters["piezas"] = static_cast<double>(piezas.size());
}
BENCHMARK(BM_Caballetes)->Unit(benchmark::kMicrosecond);

// The collar of a square pyramid, built and meshed.
void BM_Collarin(benchmark::State& estado) {
    const std::vector<glm::vec2> p = tejados::plantas::rectangulo(0, 0, 6, 6);
    const std::vector<std::uint8_t> esquinas(4, 1);
    const Cubierta c = Cubierta::alzada(p, esquinas, {}, 2, 3.0f, 0.5f, 40.0f, 0.0f);
    // at(0) throws if the pyramid yields no collar point; the point's position and time place the
    // collar.
    const tejados::esqueleto::Cierre k = c.puntas_con_collarin().at(0);
    motor::malla::Malla m;
    for (auto _ : estado) {
        m = {};
        c.collarin(7, k.punto, k.tiempo).poner(m);
        benchmark::DoNotOptimize(m.vertices.data());
    }
}
BENCHMARK(BM_Collarin)->Unit(benchmark::kMicrosecond);

// One weather vane and one pennant placed on a site (the meshes already built).
void BM_Veleta(benchmark::State& estado) {
    const tejados::punta::SitioRemate s{{5, 8, 3}, {0, 1, 0}, 1.4f};
    (void)tejados::punta::piezas();
    // Reset inside the loop, so each placement fills an empty mesh.
    motor::malla::Malla hierro;
    for (auto _ : estado) {
        hierro = {};
        tejados::punta::poner_veleta(s, 7, hierro);
        benchmark::DoNotOptimize(hierro.vertices.data());
    }
}
BENCHMARK(BM_Veleta)->Unit(benchmark::kMillisecond);

void BM_Banderin(benchmark::State& estado) {
    const tejados::punta::SitioRemate s{{5, 8, 3}, {0, 1, 0}, 1.4f};
    (void)tejados::punta::piezas();
    motor::malla::Malla hierro, tablero;
    for (auto _ : estado) {
        hierro = {};
        tablero = {};
        tejados::punta::poner_banderin(s, 7, hierro, tablero);
        benchmark::DoNotOptimize(tablero.vertices.data());
    }
}
BENCHMARK(BM_Banderin)->Unit(benchmark::kMillisecond);

// The whole roof of a round tower 6 m across (cone, collar) with a weather vane or a pennant.
void BM_TejadoDeTorreConRemate(benchmark::State& estado) {
    // 32 sides of radius 3, the tower's 6 m across; every corner flag is 0.
    const std::vector<glm::vec2> p = tejados::plantas::regular(32, 3.0f);
    Cubierta c =
        Cubierta::alzada(p, std::vector<std::uint8_t>(p.size(), 0), {}, 2, 6.0f, 0.5f, 55.0f, 0.0f)
            .con_semilla(7);
    // The argument, 1 or 2, picks the trim the tower carries.
    c.remate_punta = tejados::punta::RematePunta{static_cast<std::uint8_t>(estado.range(0))};
    (void)tejados::punta::piezas();
    for (auto _ : estado) {
        const tejados::Generado g = c.generar_de_color(2026, 8, 0);
        benchmark::DoNotOptimize(g.hierro.vertices.data());
    }
}
BENCHMARK(BM_TejadoDeTorreConRemate)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
