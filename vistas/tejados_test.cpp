// Close pictures of the places where a roof is easiest to get wrong: the top courses of a round
// tower's cone under its collar, the verge board's end over a gable wall at the eaves, and the
// weather vane's cockerel seen from above. Roofs alone, without walls, so that nothing but the
// roof can show a back face.
#include "tejados/cubierta.hpp"
#include "tejados/generar.hpp"
#include "vistas/vista_test.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

namespace vistas {
namespace {

std::vector<glm::vec2> circulo(int lados, float radio) {
    std::vector<glm::vec2> r;
    for (int i = 0; i < lados; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(lados);
        r.push_back({radio * std::cos(a), radio * std::sin(a)});
    }
    return r;
}

class PruebaTejados : public PruebaVista {};

TEST_F(PruebaTejados, PuntaDeConoYVeleta) {
    tejados::Cubierta c = tejados::Cubierta::alzada_con_vuelo(circulo(24, 2.5f), {}, {}, 2, 6.0f,
                                                              0.5f, 55.0f, 0.2f, 0.4f)
                              .con_semilla(5);
    c.remate_punta = tejados::punta::RematePunta::Veleta;
    const tejados::Generado g = c.generar_de_color(5, 8, 2);
    Escena e;
    poner_en(e, g);
    const float cima = c.cima();
    retratar(e,
             {{"vista_cono_cima.png", {{0.0f, cima - 0.5f, 0.0f}, 2.2f, 30.0f, 40.0f, 50.0f}},
              {"vista_cono_cerca.png", {{0.2f, cima - 0.35f, 0.2f}, 0.5f, 40.0f, 35.0f, 50.0f}},
              {"vista_cono_gallo.png", {{0.0f, cima + 0.55f, 0.0f}, 0.9f, 80.0f, 60.0f, 50.0f}},
              // The top of the cockerel's tail, where its plate runs off the cutting grid.
              {"vista_cono_gallo_cola.png", {{0.04f, 11.16f, 0.17f}, 0.5f, 100.0f, 65.0f, 20.0f}}});
}

TEST_F(PruebaTejados, FinDeLaTablaDeHastial) {
    const std::vector<glm::vec2> planta{{0, 0}, {10, 0}, {10, 6}, {0, 6}};
    const std::vector<std::uint8_t> esquinas(4, 1), pinones{0, 1, 0, 1};
    const tejados::Cubierta c = tejados::Cubierta::alzada_con_vuelo(planta, esquinas, pinones, 2,
                                                                    4.0f, 0.5f, 40.0f, 0.0f, 0.4f)
                                    .con_semilla(11);
    const tejados::Generado g = c.generar_de_color(11, 8, 0);
    Escena e;
    poner_en(e, g);
    // The eave corners of the gable at x = 10, closely from outside and a little above, where the
    // verge board ends over the fascia; the slates under the ridge from either side, looking across
    // the ridge at the far slope about 2 degrees above grazing; then the whole corner.
    retratar(e,
             {{"vista_hastial_tabla.png", {{10.6f, 3.75f, -0.6f}, 1.2f, 100.0f, 6.0f, 30.0f}},
              {"vista_hastial_tabla_otra.png", {{10.6f, 3.75f, 6.6f}, 1.2f, 80.0f, 6.0f, 30.0f}},
              {"vista_cumbre_rasante.png", {{5.0f, 6.3f, 3.0f}, 3.0f, 10.0f, 42.0f, 40.0f}},
              {"vista_cumbre_rasante_detras.png", {{5.0f, 6.3f, 3.0f}, 3.0f, 170.0f, 44.0f, 40.0f}},
              {"vista_hastial_alero.png", {{10.3f, 3.8f, -0.3f}, 2.5f, 120.0f, 10.0f, 50.0f}}});
}

} // namespace
} // namespace vistas
