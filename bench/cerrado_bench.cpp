#include "casas/cerrado.hpp"
#include "casas/edificio.hpp"
#include "casas/perfil.hpp"

#include <benchmark/benchmark.h>

namespace {

// A two-level enclosed storey (a 7 m wall) on the dragged 10 m × 6 m plan, bare stone or
// plastered, with what the building generation hands it: the deformed wall-top outline and the
// roof standing on the storey.
struct Piso {
    casas::Edificio edificio;
    tejados::Cubierta cubierta;
    casas::cerrado::Encargo encargo;

    explicit Piso(bool revoco) {
        casas::Casa c = casas::Casa::por_arrastre(21, {0.0f, 0.0f}, {10.0f, 6.0f}, 0.0f);
        c.alto = 7.0f;
        edificio = c.edificio();
        edificio.remate = casas::Remate::Cerrado;
        edificio.sin_revoco = !revoco;
        cubierta = edificio.cubierta_con(2, edificio.tejado.pendiente);
        const casas::Contorno k = edificio.contorno();
        const casas::perfil::Deformacion d = edificio.deformacion();
        for (const glm::vec2 q : k.puntos) {
            const glm::vec3 a{q.x, edificio.alto, q.y};
            const glm::vec3 m = a + d.mover(std::nullopt, a).first;
            encargo.puntos.push_back({m.x, m.z});
        }
        encargo.es_esquina = k.es_esquina;
        if (revoco) encargo.revoco = casas::color_revoco(edificio.revoco);
        encargo.cubierta = &cubierta;
        encargo.semilla = edificio.semilla;
        encargo.alto = edificio.alto;
    }
    Piso(const Piso&) = delete;
};

void BM_PisoCerrado(benchmark::State& estado) {
    const Piso p(estado.range(0) != 0);
    casas::cerrado::Generado g;
    for (auto _ : estado) {
        g = casas::cerrado::generar(p.encargo);
        benchmark::DoNotOptimize(g.piedras.data());
    }
    estado.counters["piedras"] = static_cast<double>(g.piedras.size());
    estado.counters["pizarras"] = static_cast<double>(g.tejado.piezas.size());
    estado.counters["buhardillas"] = static_cast<double>(g.buhardillas);
}
BENCHMARK(BM_PisoCerrado)->Arg(0)->Arg(1)->ArgName("revoco")->Unit(benchmark::kMillisecond);

} // namespace
