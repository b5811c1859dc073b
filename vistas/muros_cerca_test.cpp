// Walls up close, where the masonry meets something else: the shoulders of an arch between its
// ring and the courses, a window sill on a free wall, and the top of a bare-stone building wall
// under a flat roof, seen from above and from outside. Back faces show magenta.
#include "muros/generar.hpp"
#include "muros/muros_test.hpp"
#include "tejados/cubierta.hpp"
#include "tejados/generar.hpp"
#include "vistas/vista_test.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

namespace vistas {
namespace {

class PruebaMurosDeCerca : public PruebaVista {};

TEST_F(PruebaMurosDeCerca, HombrosDeArcosYAlfeizar) {
    // The free wall with an arched door, a window and an arched path gap.
    std::vector<muros::Vano> vanos{
        muros::prueba::arqueado(muros::prueba::vano({-5.0f, 0.0f}, 1.0f, 0.0f, 1.4f)),
        muros::prueba::vano({4.5f, 0.0f}, 0.7f, 1.0f, 0.85f)};
    vanos[1].indice = 1;
    const muros::Generado g = muro_libre_con_paso(std::move(vanos));
    ASSERT_EQ(g.vanos.size(), 2u);
    ASSERT_TRUE(g.vanos[0].puesto && g.vanos[1].puesto);
    Escena e;
    poner_en(e, g);
    retratar(e, {{"cerca_paso_delante.png", {{0.0f, 2.1f, 0.0f}, 3.2f, 0.0f, 6.0f, 50.0f}},
                 {"cerca_paso_detras.png", {{0.0f, 2.1f, 0.0f}, 3.2f, 180.0f, 6.0f, 50.0f}},
                 {"cerca_puerta_arco.png", {{-5.0f, 2.0f, 0.0f}, 3.0f, 15.0f, 8.0f, 50.0f}},
                 {"cerca_alfeizar.png", {{4.5f, 1.0f, 0.0f}, 1.8f, 20.0f, 40.0f, 50.0f}}});
}

TEST_F(PruebaMurosDeCerca, CimaDeMuroBajoTejadoPlano) {
    // A bare-stone building under a flat paved roof; its wall along x = 10 seen from over the
    // roof, along its top, and from outside.
    const std::vector<glm::vec2> planta{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 8}, {0, 8}};
    const float alto = 3.0f;
    muros::Muro m = muros::Muro::por(planta, 3, alto);
    m.cerrado = true;
    m.tope = alto;
    m.fuera = -1.0f;
    m.sin_revoco = true;
    const muros::Generado muro = muros::generar(m, 16, muros::prueba::sin_camino);
    const tejados::Cubierta cubierta =
        tejados::Cubierta::alzada_con_vuelo(planta, std::vector<std::uint8_t>(planta.size(), 1), {},
                                            1, alto, 0.5f, 0.0f, 0.0f, 0.4f)
            .con_semilla(3);
    const tejados::Generado tejado = cubierta.generar_de_color(3, 8, 0);
    Escena e;
    poner_en(e, muro);
    e.poner("pizarras", tejado.piezas);
    e.poner(tejado.tablero);
    e.poner(tejado.hierro);
    retratar(e, {{"cerca_cima_encima.png", {{10.0f, 3.0f, 2.0f}, 1.6f, 270.0f, 50.0f, 50.0f}},
                 {"cerca_cima_rasante.png", {{10.0f, 3.0f, 2.0f}, 1.8f, 200.0f, 12.0f, 50.0f}},
                 {"cerca_cima_fuera.png", {{10.0f, 2.9f, 2.0f}, 1.6f, 90.0f, 35.0f, 50.0f}}});
}

} // namespace
} // namespace vistas
