// Handle drags and the editing markers on the village scene: one step of a corner drag of the
// house beside a plain regeneration of it, one step of a wall-point drag beside a plain
// regeneration of the wall and beside the same point moved by hand (a moved wall also refreshes
// the ground it covers), and the marker upload with the house selected.
#include "tarvel/mundo.hpp"
#include "tarvel/tarvel_test.hpp"

#include <benchmark/benchmark.h>

namespace {

using tarvel::mundo::Mundo;
using tarvel::mundo::Obra;
using tarvel::mundo::Tirador;
namespace herramientas = tarvel::mundo::herramientas;

// The village with `obra` selected under `herramienta`.
Mundo aldea_con(Obra obra, std::uint8_t herramienta) {
    Mundo m = Mundo::aldea();
    m.seleccionar(obra);
    m.herramienta = herramienta;
    return m;
}

// Steps of a drag that change the object every time: the pointer goes back and forth 0.1 m.
void arrastrar(benchmark::State& estado, Mundo& m, const Tirador& t, Obra obra) {
    const glm::vec2 inicio = m.al_empezar(t)->first;
    m.empezar_tiro(t);
    int k = 0;
    for (auto _ : estado) {
        m.llevar_punto(t, false, inicio + glm::vec2(0.1f * static_cast<float>(1 + (k++ & 1)), 0));
        benchmark::DoNotOptimize(m.existe(obra));
    }
}

void BM_tiro_esquina_aldea(benchmark::State& estado) {
    Mundo m = aldea_con(Obra::edificio(0), herramientas::Tejado);
    arrastrar(estado, m, Tirador::de(Tirador::Tipo::Esquina, 0, 0), Obra::edificio(0));
}
BENCHMARK(BM_tiro_esquina_aldea)->Name("tiradores/esquina_aldea")->Unit(benchmark::kMillisecond);

void BM_regenerar_casa_aldea(benchmark::State& estado) {
    Mundo m = Mundo::aldea();
    for (auto _ : estado) {
        m.regenerar_edificio(0);
        benchmark::DoNotOptimize(m.generadas[0].piedras.data());
    }
}
BENCHMARK(BM_regenerar_casa_aldea)
    ->Name("tiradores/regenerar_casa_aldea")
    ->Unit(benchmark::kMillisecond);

void BM_tiro_punto_muro_aldea(benchmark::State& estado) {
    Mundo m = aldea_con(Obra::muro(0), herramientas::Muro);
    arrastrar(estado, m, Tirador::de(Tirador::Tipo::PieMuro, 0, 1), Obra::muro(0));
}
BENCHMARK(BM_tiro_punto_muro_aldea)
    ->Name("tiradores/punto_muro_aldea")
    ->Unit(benchmark::kMillisecond);

void BM_regenerar_muro_aldea(benchmark::State& estado) {
    Mundo m = Mundo::aldea();
    for (auto _ : estado) {
        m.regenerar(0);
        benchmark::DoNotOptimize(m.muros_generados[0].piezas.data());
    }
}
BENCHMARK(BM_regenerar_muro_aldea)
    ->Name("tiradores/regenerar_muro_aldea")
    ->Unit(benchmark::kMillisecond);

// The same wall point moved by hand back and forth, then regenerated: what a step costs without
// the drag's bookkeeping.
void BM_mover_punto_muro_aldea(benchmark::State& estado) {
    Mundo m = Mundo::aldea();
    const glm::vec2 inicio = m.muros[0].puntos[1];
    int k = 0;
    for (auto _ : estado) {
        m.muros[0].puntos[1] = inicio + glm::vec2(0.1f * static_cast<float>(1 + (k++ & 1)), 0);
        m.regenerar(0);
        benchmark::DoNotOptimize(m.muros_generados[0].piezas.data());
    }
}
BENCHMARK(BM_mover_punto_muro_aldea)
    ->Name("tiradores/mover_punto_muro_aldea")
    ->Unit(benchmark::kMillisecond);

// The three marker groups with the house selected under the pointer tool (outline and handles).
void BM_subir_tiradores_casa(benchmark::State& estado) {
    const Mundo m = aldea_con(Obra::edificio(0), herramientas::Puntero);
    tarvel::prueba::Grabadora g;
    g.copiar = false;
    g.kits["tiradores"] = 2;
    for (auto _ : estado) {
        m.subir_tiradores(tarvel::prueba::sin_gpu(), g);
        g.llamadas.clear();
    }
    estado.counters["piezas"] = static_cast<double>(g.elementos) /
                                static_cast<double>(std::max<std::int64_t>(estado.iterations(), 1));
}
BENCHMARK(BM_subir_tiradores_casa)
    ->Name("tiradores/subir_tiradores_casa")
    ->Unit(benchmark::kMicrosecond);

} // namespace
