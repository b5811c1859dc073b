// The on-screen interface: one pass with the swatch rows of a building (the tool bar and the
// card), its painting over a 1440 × 900 frame (the CPU side: textures already up, lists recorded
// and submitted), and what `--interfaz` adds to a capture (two passes, the first making every
// texture, then the painting and the wait for the GPU).
#include "motor/gpu.hpp"
#include "tarvel/interfaz.hpp"
#include "tarvel/opciones.hpp"

#include <benchmark/benchmark.h>
#include <sstream>
#include <stdexcept>

namespace {

using tarvel::interfaz::Interfaz;

const motor::gpu::Gpu& gpu_interfaz() {
    static const motor::gpu::Gpu g = [] {
        auto r = motor::gpu::Gpu::sin_ventana();
        if (!r) throw std::runtime_error(r.error());
        return std::move(r).valor();
    }();
    return g;
}

std::vector<tarvel::mundo::Fila> filas_del_edificio() {
    const std::vector<std::string_view> args{"tarvel", "--colores=edificio"};
    tarvel::Lectura l = tarvel::Opciones::leer(args);
    std::ostringstream callado;
    return std::get<tarvel::Opciones>(l).mundo(callado).muestras();
}

motor::gpu::Textura marco_interfaz() {
    return gpu_interfaz().dispositivo.crear_textura(
        {"captura",
         {1440, 900, 1},
         1,
         1,
         motor::gpu::Formato::Rgba8UnormSrgb,
         motor::gpu::UsoTextura::Dibujo | motor::gpu::UsoTextura::CopiaOrigen,
         {motor::gpu::Formato::Rgba8Unorm}});
}

void BM_InterfazPaseConMuestras(benchmark::State& estado) {
    const std::vector<tarvel::mundo::Fila> filas = filas_del_edificio();
    Interfaz ui = Interfaz::sin_pintor();
    std::uint8_t h = tarvel::mundo::herramientas::Tejado;
    ui.capturar(1440, 900, 1.0f, h, filas); // fonts and icons made once
    for (auto _ : estado) benchmark::DoNotOptimize(ui.capturar(1440, 900, 1.0f, h, filas));
}
BENCHMARK(BM_InterfazPaseConMuestras)->Unit(benchmark::kMillisecond);

void BM_InterfazPintar(benchmark::State& estado) {
    const motor::gpu::Gpu& g = gpu_interfaz();
    const std::vector<tarvel::mundo::Fila> filas = filas_del_edificio();
    Interfaz ui = Interfaz::nueva(g, motor::gpu::Formato::Rgba8Unorm);
    std::uint8_t h = tarvel::mundo::herramientas::Tejado;
    ui.capturar(1440, 900, 1.0f, h, filas);
    const tarvel::interfaz::Salida s = ui.capturar(1440, 900, 1.0f, h, filas);
    const motor::gpu::Textura t = marco_interfaz();
    const motor::gpu::Vista v =
        t.crear_vista({.etiqueta = "lineal", .formato = motor::gpu::Formato::Rgba8Unorm});
    ui.pintar(g, v, 1440, 900, s); // textures up
    g.dispositivo.sondear(true);
    for (auto _ : estado) {
        ui.pintar(g, v, 1440, 900, s);
        estado.PauseTiming();
        g.dispositivo.sondear(true);
        estado.ResumeTiming();
    }
}
BENCHMARK(BM_InterfazPintar)->Unit(benchmark::kMillisecond);

void BM_InterfazEnLaCaptura(benchmark::State& estado) {
    const motor::gpu::Gpu& g = gpu_interfaz();
    const std::vector<tarvel::mundo::Fila> filas = filas_del_edificio();
    const motor::gpu::Textura t = marco_interfaz();
    const motor::gpu::Vista v =
        t.crear_vista({.etiqueta = "lineal", .formato = motor::gpu::Formato::Rgba8Unorm});
    for (auto _ : estado) {
        Interfaz ui = Interfaz::nueva(g, motor::gpu::Formato::Rgba8Unorm);
        std::uint8_t h = tarvel::mundo::herramientas::Tejado;
        ui.capturar(1440, 900, 1.0f, h, filas);
        ui.pintar(g, v, 1440, 900, ui.capturar(1440, 900, 1.0f, h, filas));
        g.dispositivo.sondear(true);
    }
}
BENCHMARK(BM_InterfazEnLaCaptura)->Unit(benchmark::kMillisecond);

} // namespace
