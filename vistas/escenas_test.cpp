// Pictures of built-in scenes from above: the village (house, tower, wall, fence, paths, trees)
// and the towers. Paths are drawn as flat earth-coloured cells a little above the ground; tree
// crowns as their opaque core.
#include "tarvel/mundo.hpp"
#include "vistas/vista_test.hpp"

#include <cstdint>

namespace vistas {
namespace {

class PruebaEscenas : public PruebaVista {};

TEST_F(PruebaEscenas, AldeaDesdeArriba) {
    retratar(escena_de(tarvel::mundo::Mundo::aldea()),
             {{"vista_escena_aldea.png", {{-3.0f, 0.0f, 3.0f}, 34.0f, 20.0f, 62.0f, 50.0f}},
              {"vista_escena_aldea_paso.png", {{0.9f, 1.0f, 8.5f}, 9.0f, 200.0f, 28.0f, 50.0f}}});
}

TEST_F(PruebaEscenas, TorresDesdeArriba) {
    retratar(escena_de(tarvel::mundo::Mundo::torres()),
             {{"vista_escena_torres.png", {{-2.0f, 15.0f, 0.0f}, 44.0f, 20.0f, 62.0f, 50.0f}}});
}

} // namespace
} // namespace vistas
