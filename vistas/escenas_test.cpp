// Pictures of built-in scenes from above: the village (house, tower, wall, fence, paths, trees)
// and the towers; and both ends of the free wall of the house scene up close. Paths are drawn as
// flat earth-coloured cells a little above the ground; tree crowns as their opaque core.
#include "tarvel/mundo.hpp"
#include "vistas/vista_test.hpp"

#include <cmath>
#include <cstdint>
#include <string>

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

// Both ends of the house scene's free wall, from beyond each end, a little above the wall top and
// a little to either side: stone from the ground to the top. The wall's core is drawn inside out,
// so that wherever it shows between the stones the picture is magenta as a back face is.
TEST_F(PruebaEscenas, CabosDelMuroDeLaCasa) {
    const tarvel::mundo::Mundo m = tarvel::mundo::Mundo::casa();
    ASSERT_EQ(m.muros_generados.size(), 1u);
    const muros::Generado& g = m.muros_generados[0];
    motor::malla::Malla nucleo = g.relleno;
    for (std::size_t i = 0; i + 2 < nucleo.indices.size(); i += 3)
        std::swap(nucleo.indices[i + 1], nucleo.indices[i + 2]);
    Escena e;
    e.poner("piedras", g.piezas);
    e.poner(nucleo);
    const std::vector<glm::vec2>& r = g.recorrido;
    ASSERT_GE(r.size(), 2u);
    std::vector<Toma> tomas;
    for (int cabo = 0; cabo < 2; ++cabo) {
        const glm::vec2 p = cabo == 0 ? r.front() : r.back();
        const glm::vec2 afuera = p - (cabo == 0 ? r[1] : r[r.size() - 2]);
        // The heading whose eye lies beyond the end, along the wall.
        const float rumbo = std::atan2(afuera.x, afuera.y) * 57.29578f;
        for (const float lado : {-25.0f, 25.0f})
            tomas.push_back({"vista_casa_cabo_" + std::to_string(cabo) +
                                 (lado < 0.0f ? "_izquierda.png" : "_derecha.png"),
                             {{p.x, 0.6f, p.y}, 2.5f, rumbo + lado, 20.0f, 50.0f}});
    }
    retratar(e, tomas);
}

} // namespace
} // namespace vistas
