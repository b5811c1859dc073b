// The world's upload after one wall edit, into the recording stand-in: gathering every group, the
// changed ground rectangle and the markers (the copies the renderer would make left out).
#include "tarvel/mundo.hpp"
#include "tarvel/tarvel_test.hpp"

#include <benchmark/benchmark.h>

namespace {

using tarvel::mundo::Mundo;

// The village scene after one edit of its wall: the ground cells the edit marked, kept to mark
// them again before every upload.
struct Editado {
    Mundo mundo = tarvel::mundo::Mundo::aldea();
    caminos::Rectangulo sucio{};

    Editado() {
        tarvel::prueba::Grabadora g;
        g.copiar = false;
        for (const char* k : {"piedras", "pizarras", "madera", "madera_valla", "tiradores"}) {
            g.kits[k] = 1;
        }
        mundo.subir(tarvel::prueba::sin_gpu(), g);
        for (glm::vec2& p : mundo.muros[0].puntos) p.y += 0.5f;
        mundo.regenerar(0);
        sucio = mundo.suelo_sucio.value_or(caminos::Rectangulo{});
    }
};

void BM_SubirGrabadora(benchmark::State& estado) {
    Editado e;
    tarvel::prueba::Grabadora g;
    g.copiar = false;
    for (const char* k : {"piedras", "pizarras", "madera", "madera_valla", "tiradores"}) {
        g.kits[k] = 1;
    }
    for (auto _ : estado) {
        e.mundo.suelo_sucio = e.sucio;
        e.mundo.subir(tarvel::prueba::sin_gpu(), g);
        g.llamadas.clear();
    }
    estado.counters["elementos"] = static_cast<double>(g.elementos) / estado.iterations();
}
BENCHMARK(BM_SubirGrabadora)->Name("subir/aldea_grabadora")->Unit(benchmark::kMillisecond);

} // namespace
