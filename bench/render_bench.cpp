// The renderer on the machine's GPU (lavapipe here): set-up, and one frame of a small scene.
#include "motor/escena.hpp"
#include "motor/render.hpp"

#include <benchmark/benchmark.h>
#include <cmath>
#include <optional>
#include <stdexcept>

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

namespace {

using namespace motor;

// --- grass and trees at 1440 × 900, the starting view (18 m, azimuth 35°, elevation 28°, 35°) ----

constexpr std::uint32_t ANCHO = 1440, ALTO = 900;
const camara::Camara INICIAL{{0.0f, 0.0f, 0.0f}, 18.0f, 35.0f, 28.0f, 35.0f};

// Synthetic trees (the world's own arrive through its scene code): a 5 m tree every 6 m on a
// 4 × 3 grid in front of the eye, each a box trunk, a box core and 600 cards of 0.4 m.
arboles::Arboles bosque() {
    arboles::Arboles a;
    for (int k = 0; k < 12; ++k) {
        const glm::vec3 pie{-9.0f + 6.0f * float(k % 4), 0.0f, -12.0f + 6.0f * float(k / 4)};
        const glm::vec4 arbol{pie.x, pie.z, 5.0f, 0.7f * float(k)};
        const auto base = std::uint32_t(a.corteza.size());
        const malla::Malla t =
            malla::Malla::caja(pie + glm::vec3(0, 1.5f, 0), {0.4f, 3, 0.4f}, {0.3f, 0.2f, 0.1f});
        for (const malla::Vertice& v : t.vertices)
            a.corteza.push_back({v.posicion, v.normal, v.color, arbol});
        for (const std::uint32_t i : t.indices) a.corteza_indices.push_back(base + i);
        const glm::vec3 lobulo = pie + glm::vec3(0, 3.8f, 0);
        const auto base_n = std::uint32_t(a.nucleo.size());
        const malla::Malla c = malla::Malla::caja(lobulo, {2.2f, 1.6f, 2.2f}, {0.1f, 0.3f, 0.05f});
        for (const malla::Vertice& v : c.vertices)
            a.nucleo.push_back({glm::vec4(v.posicion, 0.3f), v.normal, v.color, arbol});
        for (const std::uint32_t i : c.indices) a.nucleo_indices.push_back(base_n + i);
        for (int i = 0; i < 600; ++i) {
            const float y = 1.0f - (float(i) + 0.5f) / 300.0f;
            const float r = std::sqrt(std::max(1.0f - y * y, 0.0f));
            const float ang = 2.3999632f * float(i);
            const glm::vec3 n{r * std::cos(ang), y, r * std::sin(ang)};
            a.tarjetas.push_back({glm::vec4(lobulo + 1.4f * n, float(i % 4)),
                                  glm::vec4(lobulo, 0.2f), glm::vec3(0.4f, 1.3f, 1.0f), n,
                                  glm::vec3(0.12f, 0.35f, 0.06f), arbol});
        }
    }
    return a;
}

std::vector<std::vector<std::uint8_t>> atlas() {
    std::vector<std::vector<std::uint8_t>> niveles;
    for (std::uint32_t lado = 64; lado >= 1; lado /= 2) {
        std::vector<std::uint8_t> p(std::size_t{lado} * lado * 4);
        for (std::uint32_t y = 0; y < lado; ++y)
            for (std::uint32_t x = 0; x < lado; ++x) {
                const float m = float(lado) / 2.0f;
                const float dx = float(x % std::max(lado / 2, 1u)) - m / 2.0f + 0.5f;
                const float dy = float(y % std::max(lado / 2, 1u)) - m / 2.0f + 0.5f;
                std::uint8_t* t = &p[(std::size_t{y} * lado + x) * 4];
                t[0] = t[1] = t[2] = 218;
                t[3] = dx * dx + dy * dy < m * m / 4.5f ? 255 : 0;
            }
        niveles.push_back(std::move(p));
    }
    return niveles;
}

enum Escena : int { SOLO_SUELO, HIERBA, ARBOLES, ARBOLES_SOMBRAS };

// One 1440 × 900 frame, waited for: the meadow alone, with grass, with the trees (shadow layers
// cached), with the trees and every shadow layer redrawn (the clock a second on each frame).
void BM_Marco1440x900(benchmark::State& estado) {
    const gpu::Gpu& g = contexto();
    render::Renderizador r = render::Renderizador::nuevo(g, gpu::Formato::Rgba8UnormSrgb);
    r.poner_suelo(g, escena::prado(2000.0f), 1280, -80.0f, -80.0f, 160.0f);
    const int e = int(estado.range(0));
    if (e == HIERBA) r.poner_hierba(g, hierba::Prado{{-100, -100, 100, 100}, hierba::COLOR_PRADO});
    if (e >= ARBOLES) {
        r.poner_arboles(g, bosque());
        if (r.poner_textura_hojas(g, atlas())) throw std::runtime_error("atlas");
    }
    const gpu::Vista salida = render::textura_de(
        g, "captura", ANCHO, ALTO, gpu::Formato::Rgba8UnormSrgb, 1, gpu::UsoTextura::Dibujo);
    r.dibujar(g, INICIAL, salida, ANCHO, ALTO);
    g.dispositivo.sondear(true);
    for (auto _ : estado) {
        if (e == ARBOLES_SOMBRAS) r.tiempo += 1.0f;
        r.dibujar(g, INICIAL, salida, ANCHO, ALTO);
        g.dispositivo.sondear(true);
    }
    if (e == HIERBA) {
        const hierba::Recuento n = r.hierba_dibujada(g);
        estado.counters["matas"] = double(n.dibujadas);
        estado.counters["triangulos"] = double(n.triangulos);
        estado.counters["candidatas"] = double(n.candidatas);
    }
}
BENCHMARK(BM_Marco1440x900)
    ->Arg(SOLO_SUELO)
    ->Arg(HIERBA)
    ->Arg(ARBOLES)
    ->Arg(ARBOLES_SOMBRAS)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The grass compute pass alone for the starting view: tile lists, counter reset, the dispatches.
void BM_HierbaCalculo(benchmark::State& estado) {
    const gpu::Gpu& g = contexto();
    render::Renderizador r = render::Renderizador::nuevo(g, gpu::Formato::Rgba8UnormSrgb);
    r.poner_suelo(g, escena::prado(2000.0f), 1280, -80.0f, -80.0f, 160.0f);
    r.poner_hierba(g, hierba::Prado{{-100, -100, 100, 100}, hierba::COLOR_PRADO});
    const gpu::Vista salida = render::textura_de(
        g, "captura", ANCHO, ALTO, gpu::Formato::Rgba8UnormSrgb, 1, gpu::UsoTextura::Dibujo);
    r.dibujar(g, INICIAL, salida, ANCHO, ALTO); // the frame block and the shadow map
    g.dispositivo.sondear(true);
    const glm::mat4 vp = INICIAL.vista_proyeccion(float(ANCHO) / float(ALTO));
    for (auto _ : estado) {
        r.hierba_gpu->preparar(g, vp, INICIAL.ojo());
        gpu::Codificador c = g.dispositivo.crear_codificador("hierba");
        r.hierba_gpu->calcular(c, r.tubos_hierba.calculo, r.grupo_marco);
        g.cola.enviar(c.terminar());
        g.dispositivo.sondear(true);
    }
}
BENCHMARK(BM_HierbaCalculo)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
