// The renderer on the machine's GPU (lavapipe here): set-up, and one frame of a small scene.
#include "motor/escena.hpp"
#include "motor/render.hpp"

#include <benchmark/benchmark.h>
#include <optional>

namespace {

using namespace motor;

const gpu::Gpu& contexto() {
    static const gpu::Gpu g = [] {
        auto r = gpu::Gpu::sin_ventana();
        if (!r) throw std::runtime_error(r.error());
        return std::move(r).valor();
    }();
    return g;
}

// Renderizador::nuevo: buffers, the shadow map, layouts, modules from build-time SPIR-V and the
// 22 pipelines (built in parallel).
void BM_RenderizadorNuevo(benchmark::State& estado) {
    const gpu::Gpu& g = contexto();
    for (auto _ : estado) {
        render::Renderizador r = render::Renderizador::nuevo(g, gpu::Formato::Rgba8UnormSrgb);
        benchmark::DoNotOptimize(r.marco);
    }
}
BENCHMARK(BM_RenderizadorNuevo)->Unit(benchmark::kMillisecond)->Iterations(5);

// One 480 × 300 frame of the meadow and a house with every effect on, waited for; shadow layers
// cached after the first frame.
void BM_Marco480x300(benchmark::State& estado) {
    const gpu::Gpu& g = contexto();
    render::Renderizador r = render::Renderizador::nuevo(g, gpu::Formato::Rgba8UnormSrgb);
    r.poner_suelo(g, escena::prado(2000.0f), 1280, -80.0f, -80.0f, 160.0f);
    r.poner_malla(g, "casa", malla::Malla::caja({0, 1.5f, 0}, {3, 3, 3}, {0.6f, 0.55f, 0.5f}));
    const gpu::Vista salida = render::textura_de(
        g, "captura", 480, 300, gpu::Formato::Rgba8UnormSrgb, 1, gpu::UsoTextura::Dibujo);
    const camara::Camara c{{0.0f, 1.0f, 0.0f}, 14.0f, 30.0f, 12.0f, 50.0f};
    r.dibujar(g, c, salida, 480, 300);
    g.dispositivo.sondear(true);
    for (auto _ : estado) {
        r.dibujar(g, c, salida, 480, 300);
        g.dispositivo.sondear(true);
    }
}
BENCHMARK(BM_Marco480x300)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
