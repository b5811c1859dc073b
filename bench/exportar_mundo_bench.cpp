#include "tarvel/mundo.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

// The whole export of a built-in scene to a file: kits, textures, groups, ground, the document
// and the write. The scene is built once, outside the timing.
void exportar_escena(benchmark::State& estado, tarvel::mundo::Mundo (*construir)()) {
    const tarvel::mundo::Mundo m = construir();
    const std::filesystem::path ruta =
        std::filesystem::temp_directory_path() / "tarvel_bench_exportar.glb";
    std::uint64_t bytes = 0;
    for (auto _ : estado) {
        auto r = m.exportar(ruta);
        if (!r) {
            estado.SkipWithError(r.error().c_str());
            break;
        }
        bytes = r->bytes;
    }
    estado.counters["KB"] = static_cast<double>(bytes) / 1024.0;
    std::filesystem::remove(ruta);
}

void BM_ExportarAldea(benchmark::State& estado) {
    exportar_escena(estado, tarvel::mundo::Mundo::aldea);
}
BENCHMARK(BM_ExportarAldea)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportarHuerto(benchmark::State& estado) {
    exportar_escena(estado, tarvel::mundo::Mundo::huerto);
}
BENCHMARK(BM_ExportarHuerto)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportarVacio(benchmark::State& estado) {
    exportar_escena(estado, tarvel::mundo::Mundo::nuevo);
}
BENCHMARK(BM_ExportarVacio)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
