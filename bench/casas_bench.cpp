#include "casas/edificio.hpp"
#include "casas/manchas.hpp"
#include "casas/perfil.hpp"
#include "muros/generar.hpp"

#include <benchmark/benchmark.h>

namespace {

float sin_camino(glm::vec2) {
    return 0.0f;
}

// A 10 m × 6 m house 6 m high (the dragged rectangle), bare stone or plastered.
casas::Edificio casa(bool desnuda) {
    casas::Casa c = casas::Casa::por_arrastre(21, {0.0f, 0.0f}, {10.0f, 6.0f}, 0.0f);
    c.alto = 6.0f;
    casas::Edificio e = c.edificio();
    e.sin_revoco = desnuda;
    return e;
}

// Its walls generated once per process: the stones of the bare house, the plaster of the other.
const muros::Generado& muros_de(bool desnuda) {
    static const muros::Generado piedra = muros::generar(casa(true).muro(), 16, sin_camino);
    static const muros::Generado revoco = muros::generar(casa(false).muro(), 16, sin_camino);
    return desnuda ? piedra : revoco;
}

// The deformation of the house: its outline, mitred normals, 1 m grids and height table.
void BM_DeformacionNueva(benchmark::State& estado) {
    const casas::Edificio e = casa(true);
    for (auto _ : estado) {
        const casas::perfil::Deformacion d = e.deformacion();
        benchmark::DoNotOptimize(d.tabla.data());
    }
}
BENCHMARK(BM_DeformacionNueva)->Unit(benchmark::kMicrosecond);

// One `mover` per stone of the bare-stone house, whole ring (no side), on this thread.
void BM_MoverPiedras(benchmark::State& estado) {
    const casas::perfil::Deformacion d = casa(true).deformacion();
    const std::vector<motor::piezas::Pieza>& piezas = muros_de(true).piezas;
    for (auto _ : estado) {
        glm::vec3 suma(0.0f);
        for (const motor::piezas::Pieza& p : piezas)
            suma += d.mover(std::nullopt, p.posicion).first;
        benchmark::DoNotOptimize(suma);
    }
    estado.counters["piezas"] = static_cast<double>(piezas.size());
    estado.SetItemsProcessed(estado.iterations() * static_cast<std::int64_t>(piezas.size()));
}
BENCHMARK(BM_MoverPiedras)->Unit(benchmark::kMicrosecond);

// The stones deformed in place: no side given (chunks on threads from 8192 pieces) and side 0
// (the calling thread).
void BM_DeformarPiedras(benchmark::State& estado) {
    const casas::perfil::Deformacion d = casa(true).deformacion();
    const std::vector<motor::piezas::Pieza>& piezas = muros_de(true).piezas;
    const std::optional<std::uint32_t> lado =
        estado.range(0) == 0 ? std::nullopt : std::optional<std::uint32_t>(0);
    for (auto _ : estado) {
        estado.PauseTiming();
        std::vector<motor::piezas::Pieza> copia = piezas;
        estado.ResumeTiming();
        d.piezas(lado, copia);
        benchmark::DoNotOptimize(copia.data());
    }
    estado.counters["piezas"] = static_cast<double>(piezas.size());
}
BENCHMARK(BM_DeformarPiedras)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The plaster mesh of the plastered house deformed in place: no side given (chunks on threads),
// or every vertex given side 0 (the calling thread alone; side 0's polyline answers for all).
void BM_DeformarRevoco(benchmark::State& estado) {
    const casas::perfil::Deformacion d = casa(false).deformacion();
    const motor::malla::Malla& revoco = muros_de(false).revoco;
    const std::optional<std::uint32_t> lado =
        estado.range(0) == 0 ? std::nullopt : std::optional<std::uint32_t>(0);
    for (auto _ : estado) {
        estado.PauseTiming();
        motor::malla::Malla copia = revoco;
        estado.ResumeTiming();
        d.malla(lado, copia);
        benchmark::DoNotOptimize(copia.vertices.data());
    }
    estado.counters["vertices"] = static_cast<double>(revoco.vertices.size());
}
BENCHMARK(BM_DeformarRevoco)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Stains over the plaster mesh, with a window and the wall top at 6 m.
void BM_Manchar(benchmark::State& estado) {
    const motor::malla::Malla& revoco = muros_de(false).revoco;
    casas::manchas::Entorno e;
    e.semilla = 21;
    e.alto = 6.0f;
    e.ventanas.push_back({{3.0f, 0.25f}, {1.0f, 0.0f}, {0.0f, -1.0f}, 0.7f, 3.5f});
    e.ventanas.push_back({{7.0f, 0.25f}, {1.0f, 0.0f}, {0.0f, -1.0f}, 0.7f, 3.5f});
    for (auto _ : estado) {
        estado.PauseTiming();
        motor::malla::Malla copia = revoco;
        estado.ResumeTiming();
        casas::manchas::manchar(copia, e);
        benchmark::DoNotOptimize(copia.vertices.data());
    }
    estado.counters["vertices"] = static_cast<double>(revoco.vertices.size());
}
BENCHMARK(BM_Manchar)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same stains vertex by vertex on the calling thread: the per-vertex cost without threads.
void BM_ManchaPorVertice(benchmark::State& estado) {
    const motor::malla::Malla& revoco = muros_de(false).revoco;
    casas::manchas::Entorno e;
    e.semilla = 21;
    e.alto = 6.0f;
    e.ventanas.push_back({{3.0f, 0.25f}, {1.0f, 0.0f}, {0.0f, -1.0f}, 0.7f, 3.5f});
    e.ventanas.push_back({{7.0f, 0.25f}, {1.0f, 0.0f}, {0.0f, -1.0f}, 0.7f, 3.5f});
    for (auto _ : estado) {
        glm::vec3 suma(0.0f);
        for (const motor::malla::Vertice& v : revoco.vertices)
            suma += casas::manchas::mancha(v.posicion, v.color, e);
        benchmark::DoNotOptimize(suma);
    }
    estado.SetItemsProcessed(estado.iterations() *
                             static_cast<std::int64_t>(revoco.vertices.size()));
}
BENCHMARK(BM_ManchaPorVertice)->Unit(benchmark::kMicrosecond);

} // namespace
