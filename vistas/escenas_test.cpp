// Pictures of built-in scenes from above: the village (house, tower, wall, fence, paths, trees)
// and the towers. Paths are drawn as flat earth-coloured cells a little above the ground; tree
// crowns as their opaque core.
#include "tarvel/mundo.hpp"
#include "vistas/vista_test.hpp"

#include <cstdint>

namespace vistas {
namespace {

// The painted path cells (coverage half or more) as flat quads 2 cm above the ground.
motor::malla::Malla senderos(const caminos::Caminos& c) {
    motor::malla::Malla m;
    const glm::vec3 tierra{0.32f, 0.22f, 0.12f};
    for (std::uint32_t iz = 0; iz < c.lado; ++iz)
        for (std::uint32_t ix = 0; ix < c.lado; ++ix) {
            if (c.celdas[static_cast<std::size_t>(iz) * c.lado + ix] < 128) continue;
            const float x = c.origen_x + c.celda * static_cast<float>(ix);
            const float z = c.origen_z + c.celda * static_cast<float>(iz);
            const auto base = static_cast<std::uint32_t>(m.vertices.size());
            for (const glm::vec2 p :
                 {glm::vec2(x, z), glm::vec2(x, z + c.celda), glm::vec2(x + c.celda, z + c.celda),
                  glm::vec2(x + c.celda, z)})
                m.vertices.push_back({{p.x, 0.02f, p.y}, {0.0f, 1.0f, 0.0f}, tierra});
            m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    return m;
}

// Everything the world generated, under the kit names the painter knows.
Escena de(const tarvel::mundo::Mundo& m) {
    Escena e;
    for (const muros::Generado& g : m.muros_generados) {
        e.poner("piedras", g.piezas);
        e.poner(g.relleno);
        e.poner(g.revoco);
    }
    for (const casas::Generada& g : m.generadas) {
        e.poner("piedras", g.piedras);
        e.poner(g.malla);
        e.poner(g.revoco);
        e.poner("pizarras", g.tejado.piezas);
        e.poner(g.tejado.tablero);
        e.poner(g.tejado.hierro);
        e.poner("madera", g.carpinteria.piezas);
        e.poner(g.carpinteria.malla);
    }
    for (const vallas::Generado& g : m.vallas_generadas) e.poner("madera_valla", g.piezas);
    for (const arboles::Generado& g : m.arboles_generados) {
        e.poner(g.corteza);
        e.poner(g.nucleo.malla);
    }
    e.poner(senderos(m.caminos));
    return e;
}

class PruebaEscenas : public PruebaVista {};

TEST_F(PruebaEscenas, AldeaDesdeArriba) {
    retratar(de(tarvel::mundo::Mundo::aldea()),
             {{"vista_escena_aldea.png", {{-3.0f, 0.0f, 3.0f}, 34.0f, 20.0f, 62.0f, 50.0f}},
              {"vista_escena_aldea_paso.png", {{0.9f, 1.0f, 8.5f}, 9.0f, 200.0f, 28.0f, 50.0f}}});
}

TEST_F(PruebaEscenas, TorresDesdeArriba) {
    retratar(de(tarvel::mundo::Mundo::torres()),
             {{"vista_escena_torres.png", {{-2.0f, 15.0f, 0.0f}, 44.0f, 20.0f, 62.0f, 50.0f}}});
}

} // namespace
} // namespace vistas
