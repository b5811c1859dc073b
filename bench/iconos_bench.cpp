// The interface's icons: building the documents and rasterising each icon the interface uses in
// three colours at its two sizes, as a first frame does.
#include "iconos/iconos.hpp"
#include "iconos/raster.hpp"

#include <benchmark/benchmark.h>

namespace {

void BM_IconosPrimerRasterizado(benchmark::State& estado) {
    namespace I = iconos::ICONO;
    const std::uint16_t usados[] = {I::PUNTERO,  I::MURO,    I::CAMINO, I::GOMA,   I::CASA,
                                    I::TEJADO,   I::VALLA,   I::ARBOL,  I::HUECO,  I::DESGASTE,
                                    I::DESHACER, I::REHACER, I::PUNTA,  I::PUERTA, I::REMATE,
                                    I::PIEDRA,   I::VENTANA, I::TAMANO, I::FILA,   I::NINGUNO,
                                    I::VELETA,   I::BANDERA, I::TORRE};
    const iconos::Rgba8 colores[] = {{38, 38, 38, 255}, {115, 115, 115, 255}, {0, 0, 0, 50}};
    for (auto _ : estado)
        for (std::uint16_t id : usados)
            for (const auto& c : colores) {
                const std::string doc = iconos::styled_svg(id, iconos::valor_color(c), 1.75f);
                benchmark::DoNotOptimize(iconos::raster::rasterizar(doc, 20).ok());
            }
}
BENCHMARK(BM_IconosPrimerRasterizado)->Unit(benchmark::kMillisecond);

} // namespace
