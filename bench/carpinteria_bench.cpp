#include "carpinteria/carpinteria.hpp"
#include "carpinteria/kit.hpp"

#include <benchmark/benchmark.h>

namespace {

// The whole wood kit as the world and the export build it, once per process each.
void BM_Madera(benchmark::State& estado) {
    for (auto _ : estado) {
        motor::piezas::Kit kit = carpinteria::kit::madera(2026);
        benchmark::DoNotOptimize(kit.mallas.data());
    }
}
BENCHMARK(BM_Madera)->Unit(benchmark::kMillisecond);

// A placed opening on a straight wall along +x, centred at the origin; `parteluz` > 0 splits it.
muros::VanoPuesto vano(float ancho, float alfeizar, float alto, float parteluz) {
    muros::VanoPuesto v;
    v.direccion = {1.0f, 0.0f};
    v.izquierda = {-ancho / 2.0f, 0.0f};
    v.derecha = {ancho / 2.0f, 0.0f};
    v.direccion_izquierda = v.direccion_derecha = v.direccion;
    v.ancho = ancho;
    v.alfeizar = alfeizar;
    v.dintel = alfeizar + alto;
    v.grosor = 0.5f;
    v.puesto = true;
    if (parteluz > 0.0f) {
        const float hoja = (ancho - parteluz) / 2.0f;
        auto mitad = [&](float desde) {
            muros::MitadVano m;
            m.inicio = {desde, 0.0f};
            m.fin = {desde + hoja, 0.0f};
            m.direccion_inicio = m.direccion_fin = m.direccion = v.direccion;
            m.centro = {desde + hoja / 2.0f, 0.0f};
            m.ancho = hoja;
            return m;
        };
        v.mitades = std::array<muros::MitadVano, 2>{mitad(-ancho / 2.0f), mitad(parteluz / 2.0f)};
    }
    return v;
}

// The joinery of one building window: a 1.48 m two-leaf window with transoms and shutters.
void BM_Ventana(benchmark::State& estado) {
    const muros::VanoPuesto v = vano(1.48f, 1.0f, 1.7f, 0.24f);
    for (auto _ : estado) {
        carpinteria::Carpinteria c =
            carpinteria::ventana(v, 7, 3, carpinteria::Tamano::Grande, {0.0f, 1.0f});
        benchmark::DoNotOptimize(c.piezas.data());
    }
}
BENCHMARK(BM_Ventana)->Unit(benchmark::kMicrosecond);

// The joinery of a two-leaf gate under a round arch, 2 m wide.
void BM_Porton(benchmark::State& estado) {
    muros::VanoPuesto v = vano(2.0f, 0.0f, 1.45f, 0.0f);
    v.marca_b = true;
    for (auto _ : estado) {
        carpinteria::Carpinteria c =
            carpinteria::puerta(v, 7, 3, carpinteria::Tamano::Grande, {0.0f, 1.0f});
        benchmark::DoNotOptimize(c.piezas.data());
    }
}
BENCHMARK(BM_Porton)->Unit(benchmark::kMicrosecond);

} // namespace
