// Captures of the preview house (a plastered building with a door, four windows and a gabled slate
// roof on the meadow) at 1440 × 900 with every effect on: the whole capture path (kits, house,
// renderer set-up, uploads, the refocus frame, the capture and its PNG), and the capture alone.
#include "motor/captura.hpp"
#include "motor/escena.hpp"
#include "motor/png.hpp"
#include "motor/render.hpp"
#include "muros/generar.hpp"
#include "muros/kit.hpp"
#include "tejados/cubierta.hpp"
#include "tejados/generar.hpp"
#include "tejados/kit.hpp"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <stdexcept>
#include <string_view>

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

template <typename T>
T comprobado(Resultado<T> r) {
    if (!r) throw std::runtime_error(r.error());
    return std::move(r).valor();
}

muros::Vano vano(glm::vec2 sitio, float ancho, float alfeizar, float alto, std::uint64_t indice) {
    muros::Vano v{};
    v.sitio = sitio;
    v.ancho = ancho;
    v.alfeizar = alfeizar;
    v.alto = alto;
    v.valor_a = 0.4f;
    v.ventana = alfeizar > 0.0f;
    v.indice = indice;
    return v;
}

// Kits, house and meadow generated and uploaded into `r`.
void casa(const gpu::Gpu& g, render::Renderizador& r) {
    const std::vector<glm::vec2> planta{{0, 0}, {10, 0}, {10, 6}, {0, 6}};
    const float alto = 4.0f;
    muros::Muro m = muros::Muro::por(planta, 11, alto);
    m.cerrado = true;
    m.tope = alto;
    m.fuera = -1.0f;
    m.revoco = 1;
    m.vanos = {vano({5, 6}, 1.0f, 0.0f, 1.9f, 0), vano({2, 6}, 0.7f, 2.0f, 0.85f, 1),
               vano({8, 6}, 0.7f, 2.0f, 0.85f, 2), vano({10, 3}, 0.7f, 1.0f, 0.85f, 3),
               vano({3, 0}, 0.7f, 1.0f, 0.85f, 4)};
    const std::vector<std::uint8_t> esquinas(4, 1), pinones{0, 1, 0, 1};
    const tejados::Cubierta cubierta =
        tejados::Cubierta::alzada_con_vuelo(planta, esquinas, pinones, 2, alto, 0.5f, 40.0f, 0.0f,
                                            0.4f)
            .con_semilla(11);
    const tejados::Generado tejado = cubierta.generar_de_color(11, 8, 0);
    const muros::Generado muro = muros::generar(m, 16, [](glm::vec2) { return 0.0f; });

    r.poner_kit(g, "piedras", muros::kit::piedras(16, 2026));
    r.poner_kit(g, "pizarras", tejados::kit::pizarras(8, 2026));
    if (auto e = r.poner_piezas(g, "piedras", "piedras", muro.piezas, render::MODO_ESCENA))
        throw std::runtime_error(*e);
    if (auto e = r.poner_piezas(g, "pizarras", "pizarras", tejado.piezas, render::MODO_ESCENA))
        throw std::runtime_error(*e);
    r.poner_malla(g, "relleno", muro.relleno);
    r.poner_malla(g, "revoco", muro.revoco);
    r.poner_malla(g, "tablero", tejado.tablero);
    r.poner_malla(g, "hierro", tejado.hierro);
    r.poner_suelo(g, escena::prado(2000.0f), 1280, -80.0f, -80.0f, 160.0f);
}

const camara::Camara VISTA{{5.0f, 3.0f, 3.0f}, 20.0f, 25.0f, 20.0f, 50.0f};

// Everything after the GPU context: what a capture run does once its world exists, plus building
// that world's kits and house.
void BM_CapturaCasaEntera1440x900(benchmark::State& estado) {
    const gpu::Gpu& g = contexto();
    for (auto _ : estado) {
        render::Renderizador r = render::Renderizador::nuevo(g, gpu::Formato::Rgba8UnormSrgb);
        casa(g, r);
        const camara::Camara c = comprobado(captura::reenfocar(g, r, VISTA, 1440, 900));
        const png::Imagen im = comprobado(captura::capturar(g, r, c, 1440, 900));
        benchmark::DoNotOptimize(comprobado(png::codificar(im)));
    }
}
BENCHMARK(BM_CapturaCasaEntera1440x900)->Unit(benchmark::kMillisecond)->Iterations(3);

// One capture (frame and read-back) with the renderer, its data and its targets ready.
void BM_Capturar1440x900(benchmark::State& estado) {
    const gpu::Gpu& g = contexto();
    render::Renderizador r = render::Renderizador::nuevo(g, gpu::Formato::Rgba8UnormSrgb);
    casa(g, r);
    (void)comprobado(captura::capturar(g, r, VISTA, 1440, 900));
    for (auto _ : estado)
        benchmark::DoNotOptimize(comprobado(captura::capturar(g, r, VISTA, 1440, 900)));
}
BENCHMARK(BM_Capturar1440x900)->Unit(benchmark::kMillisecond)->Iterations(5);

// The frame time and the passes of the ready renderer, as the measuring option reports them.
void BM_MedirPasos1440x900(benchmark::State& estado) {
    const gpu::Gpu& g = contexto();
    render::Renderizador r = render::Renderizador::nuevo(g, gpu::Formato::Rgba8UnormSrgb);
    casa(g, r);
    for (auto _ : estado) {
        const double ms = comprobado(captura::medir(g, r, VISTA, 1440, 900, 4));
        estado.counters["marco_ms"] = ms;
        for (const auto& [nombre, t] : comprobado(captura::medir_pasos(g, r, VISTA, 1440, 900, 4)))
            estado.counters[nombre + "_ms"] = t;
    }
}
BENCHMARK(BM_MedirPasos1440x900)->Unit(benchmark::kMillisecond)->Iterations(1);

// Each post effect's passes alone, in the frame of the ready renderer: their GPU milliseconds per
// frame (timestamps over 4 frames) as the benchmark's time, one counter per pass.
void BM_Posproceso1440x900(benchmark::State& estado) {
    struct Efecto {
        const char* nombre;
        std::array<std::string_view, 2> pasos;
    };
    static constexpr std::array<Efecto, 4> EFECTOS{
        {{"oclusion", {"oclusion", "oclusion_borrar"}},
         {"bloom", {"bloom_bajar", "bloom_subir"}},
         {"desenfoque", {"desenfoque_preparar", "desenfoque"}},
         {"tonemap", {"tonemap", ""}}}};
    const Efecto& e = EFECTOS[static_cast<std::size_t>(estado.range(0))];
    estado.SetLabel(e.nombre);
    const gpu::Gpu& g = contexto();
    render::Renderizador r = render::Renderizador::nuevo(g, gpu::Formato::Rgba8UnormSrgb);
    casa(g, r);
    (void)comprobado(captura::medir(g, r, VISTA, 1440, 900, 1));
    for (auto _ : estado) {
        double ms = 0.0;
        for (const auto& [nombre, t] :
             comprobado(captura::medir_pasos(g, r, VISTA, 1440, 900, 4))) {
            if (nombre != e.pasos[0] && nombre != e.pasos[1]) continue;
            estado.counters[nombre + "_ms"] = t;
            ms += t;
        }
        estado.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_Posproceso1440x900)
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
