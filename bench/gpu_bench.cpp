// The GPU layer's per-object costs on the machine's adapter, without the validation layer: small
// buffers and bind groups as the renderer makes them by the hundred, and a frame's uniform
// rewrites through the staging ring.
#include "motor/gpu.hpp"

#include <benchmark/benchmark.h>
#include <optional>
#include <vector>

namespace {

using namespace motor::gpu;

const Gpu* gpu() {
    static const std::optional<Gpu> g = [] {
        auto r = Gpu::sin_ventana();
        return r ? std::optional<Gpu>(std::move(r).valor()) : std::nullopt;
    }();
    return g ? &*g : nullptr;
}

// Creates `estado.range(0)` uniform buffers of 256 bytes with their contents, then drops them.
void BM_GpuBuferesPequenos(benchmark::State& estado) {
    if (!gpu()) return estado.SkipWithError("no GPU");
    const Dispositivo& d = gpu()->dispositivo;
    const std::vector<std::uint8_t> bytes(256, 7);
    for (auto _ : estado) {
        std::vector<Bufer> b;
        for (std::int64_t i = 0; i < estado.range(0); ++i)
            b.push_back(d.crear_bufer_con("b", UsoBufer::Uniforme | UsoBufer::Vertices, bytes));
        b.clear();
        d.sondear(false);
    }
    estado.SetItemsProcessed(estado.iterations() * estado.range(0));
}
BENCHMARK(BM_GpuBuferesPequenos)->Arg(2000)->Unit(benchmark::kMillisecond);

// Creates `estado.range(0)` bind groups of one layout (two uniform buffers each), then drops them.
void BM_GpuGrupos(benchmark::State& estado) {
    if (!gpu()) return estado.SkipWithError("no GPU");
    const Dispositivo& d = gpu()->dispositivo;
    const FormaGrupo forma = d.crear_forma_grupo(
        {"f", {{0, Etapa::Vertice, Recurso::Uniforme}, {1, Etapa::Fragmento, Recurso::Uniforme}}});
    const Bufer a = d.crear_bufer({"a", 256, UsoBufer::Uniforme});
    const Bufer b = d.crear_bufer({"b", 256, UsoBufer::Uniforme});
    for (auto _ : estado) {
        std::vector<Grupo> g;
        for (std::int64_t i = 0; i < estado.range(0); ++i)
            g.push_back(d.crear_grupo({"g", forma, {{0, TramoBufer{a}}, {1, TramoBufer{b}}}}));
        g.clear();
        d.sondear(false);
    }
    estado.SetItemsProcessed(estado.iterations() * estado.range(0));
}
BENCHMARK(BM_GpuGrupos)->Arg(500)->Unit(benchmark::kMillisecond);

// One frame's uniform rewrites: `estado.range(0)` writes of 256 bytes, one submission, no wait
// (the device waits every eighth frame, as a swapchain of few images would).
void BM_GpuUniformesPorMarco(benchmark::State& estado) {
    if (!gpu()) return estado.SkipWithError("no GPU");
    const Dispositivo& d = gpu()->dispositivo;
    std::vector<Bufer> b;
    for (std::int64_t i = 0; i < estado.range(0); ++i)
        b.push_back(d.crear_bufer({"u", 256, UsoBufer::Uniforme}));
    std::vector<std::uint8_t> bytes(256, 1);
    std::uint64_t marco = 0;
    for (auto _ : estado) {
        for (const Bufer& u : b) gpu()->cola.escribir_bufer(u, 0, bytes);
        Codificador c = d.crear_codificador("marco");
        gpu()->cola.enviar(c.terminar());
        d.sondear(++marco % 8 == 0);
    }
    d.sondear(true);
    estado.SetItemsProcessed(estado.iterations() * estado.range(0));
}
BENCHMARK(BM_GpuUniformesPorMarco)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
