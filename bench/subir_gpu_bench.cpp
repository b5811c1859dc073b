// The world's upload after one wall edit into the real renderer (lavapipe here): every scene
// group rebuilt into new GPU buffers, the changed ground rectangle written, the markers.
#include "motor/render.hpp"
#include "tarvel/mundo.hpp"
#include "tarvel/tarvel_test.hpp"

#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

void BM_SubirRenderizador(benchmark::State& estado) {
    auto r = motor::gpu::Gpu::sin_ventana();
    if (!r) throw std::runtime_error(r.error());
    const motor::gpu::Gpu gpu = std::move(r).valor();
    motor::render::Renderizador render =
        motor::render::Renderizador::nuevo(gpu, motor::gpu::Formato::Rgba8UnormSrgb);
    tarvel::mundo::Mundo m = tarvel::mundo::Mundo::aldea();
    m.preparar(gpu, render);
    for (glm::vec2& p : m.muros[0].puntos) p.y += 0.5f;
    m.regenerar(0);
    gpu.dispositivo.sondear(true); // the preparation's uploads done before timing
    const caminos::Rectangulo sucio = m.suelo_sucio.value_or(caminos::Rectangulo{});
    for (auto _ : estado) {
        m.suelo_sucio = sucio;
        m.subir(gpu, render);
        gpu.dispositivo.sondear(true);
    }
}
BENCHMARK(BM_SubirRenderizador)
    ->Name("subir/aldea_renderizador")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace
