/*
 * Times export stages on one mesh of 300 spheres: `proyectar_caja`, uploading into a `Gltf` with
 * or without detail, and serialising to GLB. It also times `codificar_png` on a synthetic 1024 ×
 * 1024 RGB image.
 */
#include "exportar/glb.hpp"
#include "exportar/mallas.hpp"
#include "exportar/png.hpp"

#include <benchmark/benchmark.h>

namespace {

// About 100 000 vertices: a row of spheres, the heaviest kind of loose mesh a scene exports.
motor::malla::Malla muchas_esferas() {
    motor::malla::Malla m;
    for (int i = 0; i < 300; ++i) {
        motor::malla::Malla e = motor::malla::Malla::esfera({0.5f, 0.4f, 0.3f});
        // Each sphere is shifted 1 m further along x than the previous one before `juntar` merges
        // it in.
        for (auto& v : e.vertices) v.posicion += glm::vec3(static_cast<float>(i), 0.0f, 0.0f);
        m.juntar(e);
    }
    return m;
}

void BM_ProyectarCaja(benchmark::State& estado) {
    const motor::malla::Malla m = muchas_esferas();
    for (auto _ : estado)
        benchmark::DoNotOptimize(exportar::proyectar_caja(m, glm::vec3(1), glm::vec3(0), 0.6f));
    // Items are counted as vertices per iteration, so the report reads as vertices per second.
    estado.SetItemsProcessed(estado.iterations() * static_cast<std::int64_t>(m.vertices.size()));
}
BENCHMARK(BM_ProyectarCaja)->Unit(benchmark::kMillisecond);

void BM_SubirMalla(benchmark::State& estado) {
    const motor::malla::Malla m = muchas_esferas();
    for (auto _ : estado) {
        // A fresh `Gltf` each iteration keeps earlier uploads from accumulating in it.
        exportar::glb::Gltf g;
        benchmark::DoNotOptimize(exportar::subir_malla(g, m, glm::vec3(1)));
    }
    estado.SetItemsProcessed(estado.iterations() * static_cast<std::int64_t>(m.vertices.size()));
}
BENCHMARK(BM_SubirMalla)->Unit(benchmark::kMillisecond);

void BM_SubirConDetalle(benchmark::State& estado) {
    const motor::malla::Malla m = muchas_esferas();
    for (auto _ : estado) {
        exportar::glb::Gltf g;
        benchmark::DoNotOptimize(
            exportar::subir_con_detalle(g, m, glm::vec3(1), glm::vec3(1), glm::vec3(0), 0.6f));
    }
    estado.SetItemsProcessed(estado.iterations() * static_cast<std::int64_t>(m.vertices.size()));
    // Computed once after the loop, outside the timing, from the vertex count of the projected
    // mesh.
    estado.counters["copias"] = static_cast<double>(
        exportar::proyectar_caja(m, glm::vec3(1), glm::vec3(0), 0.6f).malla.vertices.size());
}
BENCHMARK(BM_SubirConDetalle)->Unit(benchmark::kMillisecond);

void BM_Glb(benchmark::State& estado) {
    const motor::malla::Malla m = muchas_esferas();
    exportar::glb::Gltf g;
    // Many small meshes: the JSON side of a scene with thousands of nodes.
    for (int i = 0; i < 2000; ++i) {
        g.materiales.push_back(exportar::material_pbr("piedra_t0", {0.3f, 0.2f, 0.1f}, 0.85f, 0));
        g.nodos.push_back(
            {{"name", "n"}, {"translation", exportar::glb::numeros(glm::vec3(0.1f * i, 1, 2))}});
    }
    // The mesh is uploaded once beforehand, so only `g.glb()` is timed.
    exportar::subir_malla(g, m, glm::vec3(1));
    for (auto _ : estado) benchmark::DoNotOptimize(g.glb());
}
BENCHMARK(BM_Glb)->Unit(benchmark::kMillisecond);

void BM_Png(benchmark::State& estado) {
    // 1024 × 1024 pixels × 3 channels = 3 145 728 bytes.
    std::vector<std::uint8_t> pixeles(1024 * 1024 * 3);
    for (std::size_t i = 0; i < pixeles.size(); ++i)
        pixeles[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 11));
    for (auto _ : estado) benchmark::DoNotOptimize(exportar::codificar_png(pixeles, 1024, 1024, 3));
}
BENCHMARK(BM_Png)->Unit(benchmark::kMillisecond);

} // namespace
