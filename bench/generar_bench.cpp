#include "muros/generar.hpp"

#include <benchmark/benchmark.h>

namespace {

float sin_camino(glm::vec2) {
    return 0.0f;
}

muros::Vano vano(glm::vec2 sitio, float ancho, float alfeizar, float alto) {
    muros::Vano v{};
    v.sitio = sitio;
    v.ancho = ancho;
    v.alfeizar = alfeizar;
    v.alto = alto;
    v.valor_a = 0.4f;
    v.ventana = alfeizar > 0.0f;
    return v;
}

// A free wall 20 m long and 2.5 m high with a door and a window: the wall the world regenerates
// on every pointer move while it is drawn.
void BM_MuroLibre20m(benchmark::State& estado) {
    muros::Muro muro = muros::Muro::por({{0.0f, 0.0f}, {20.0f, 0.0f}}, 7, 2.5f);
    muro.vanos = {vano({6.0f, 0.0f}, 1.0f, 0.0f, 1.8f), vano({14.0f, 0.0f}, 0.8f, 0.8f, 1.0f)};
    std::size_t piezas = 0, puestos = 0;
    for (auto _ : estado) {
        const muros::Generado g = muros::generar(muro, 16, sin_camino);
        piezas = g.piezas.size();
        puestos = 0;
        for (const muros::VanoPuesto& v : g.vanos) puestos += v.puesto ? 1 : 0;
        benchmark::DoNotOptimize(g.piezas.data());
    }
    estado.counters["piezas"] = static_cast<double>(piezas);
    estado.counters["vanos"] = static_cast<double>(puestos);
}
BENCHMARK(BM_MuroLibre20m)->Unit(benchmark::kMillisecond);

// A closed 10 m × 6 m loop with four corners, generated side by side.
void BM_Cerco10x6(benchmark::State& estado) {
    muros::Muro muro =
        muros::Muro::por({{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 6.0f}, {0.0f, 6.0f}}, 11, 2.0f);
    muro.cerrado = true;
    std::size_t piezas = 0;
    for (auto _ : estado) {
        const muros::Generado g = muros::generar(muro, 16, sin_camino);
        piezas = g.piezas.size();
        benchmark::DoNotOptimize(g.piezas.data());
    }
    estado.counters["piezas"] = static_cast<double>(piezas);
}
BENCHMARK(BM_Cerco10x6)->Unit(benchmark::kMillisecond);

} // namespace
