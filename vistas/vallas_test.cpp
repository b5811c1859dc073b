// Pictures of fences: a straight fence, a closed loop and a fence with a gate where a painted path
// crosses it.
#include "caminos/caminos.hpp"
#include "muros/muros_test.hpp"
#include "vallas/generar.hpp"
#include "vallas/kit.hpp"
#include "vistas/vista_test.hpp"

#include <cmath>
#include <vector>

namespace vistas {
namespace {

class PruebaVallas : public PruebaVista {};

using muros::prueba::sin_camino;

TEST_F(PruebaVallas, VallaRecta) {
    // Pieces only, no meshes: the fence is drawn entirely with the "madera_valla" kit the fixture
    // registers.
    const vallas::Valla v = vallas::Valla::por({{-6.0f, 0.0f}, {6.0f, 0.0f}}, 3, 1.1f);
    const vallas::Generado g = vallas::generar(v, sin_camino);
    ASSERT_FALSE(g.piezas.empty());
    Escena e;
    // Listed under the exact name the fixture registered; under any other name the painter would
    // skip these pieces and the picture would show no subject.
    e.poner("madera_valla", g.piezas);
    retratar(e, {{"vista_valla.png", {{0.0f, 0.7f, 0.0f}, 8.0f, 25.0f, 14.0f, 50.0f}},
                 {"vista_valla_cerca.png", {{-5.3f, 0.8f, 0.0f}, 2.2f, 40.0f, 15.0f, 50.0f}},
                 {"vista_valla_cabezas.png", {{-2.0f, 1.1f, 0.0f}, 1.6f, 200.0f, 35.0f, 50.0f}}});
}

TEST_F(PruebaVallas, VallaCerrada) {
    std::vector<glm::vec2> p;
    // Nine points with alternating radii, 5.6 for even i and 4.6 for odd i. Since 9 is odd, i = 8
    // and i = 0 are both 5.6, so the closing segment breaks the alternation.
    for (int i = 0; i < 9; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 9.0f;
        const float r = 5.0f + (i % 2 == 0 ? 0.6f : -0.4f);
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    vallas::Valla v = vallas::Valla::por(p, 8, 1.3f);
    // Closing joins point 8 back to point 0; the "costura" view below is centred on point 0 at
    // (5.6, 0, 0).
    v.cerrada = true;
    const vallas::Generado g = vallas::generar(v, sin_camino);
    ASSERT_FALSE(g.piezas.empty());
    Escena e;
    e.poner("madera_valla", g.piezas);
    retratar(e, {{"vista_valla_cerrada.png", {{0.0f, 0.5f, 0.0f}, 12.0f, 30.0f, 35.0f, 50.0f}},
                 {"vista_valla_costura.png", {{5.6f, 0.8f, 0.0f}, 3.0f, 80.0f, 15.0f, 50.0f}}});
}

TEST_F(PruebaVallas, CancelaSobreUnCaminoPintado) {
    caminos::Caminos grid = caminos::Caminos::nuevo(160.0f, 0.125f);
    // 61 dabs, with the third argument running from -6.0 to 6.0 in steps of 0.2 and the second
    // wobbling within ±0.2, so the path crosses the short fence near its middle.
    for (int k = 0; k <= 60; ++k)
        grid.pintar(false, 0.2f * std::sin(0.3f * k), -6.0f + 0.2f * static_cast<float>(k), 0.7f);
    // Captures the grid by reference, so each generar sees the paint laid so far. The short fence
    // is generated before the second path exists.
    const muros::Sonda sonda = [&](glm::vec2 q) { return grid.en(q.x, q.y); };
    const vallas::Valla corta = vallas::Valla::por({{-6.0f, 0.0f}, {6.0f, 0.5f}}, 5, 1.1f);
    const vallas::Generado una = vallas::generar(corta, sonda);
    // A wider path: two leaves.
    for (int k = 0; k <= 60; ++k)
        grid.pintar(false, 0.0f, 3.0f + 0.1f * static_cast<float>(k), 1.6f);
    const vallas::Valla larga = vallas::Valla::por({{-6.0f, 6.0f}, {6.0f, 6.0f}}, 9, 1.1f);
    const vallas::Generado dos = vallas::generar(larga, sonda);
    ASSERT_FALSE(una.piezas.empty());
    ASSERT_FALSE(dos.piezas.empty());

    // The path is drawn as a flat pale quad per painted cell above half coverage.
    motor::malla::Malla camino;
    for (std::uint32_t iz = 0; iz < grid.lado; ++iz)
        for (std::uint32_t ix = 0; ix < grid.lado; ++ix) {
            // Same half-coverage threshold as senderos; cells below 128 draw nothing.
            if (grid.celdas[static_cast<std::size_t>(iz) * grid.lado + ix] < 128) continue;
            const glm::vec3 c(grid.origen_x + grid.celda * (static_cast<float>(ix) + 0.5f), 0.005f,
                              grid.origen_z + grid.celda * (static_cast<float>(iz) + 0.5f));
            // Each box is 1 cm thick and centred 5 mm up, so it sits on the ground.
            camino.juntar(motor::malla::Malla::caja(c, {grid.celda, 0.01f, grid.celda},
                                                    {0.55f, 0.48f, 0.38f}));
        }
    Escena e;
    // Both fences go into one list under the same kit.
    e.poner("madera_valla", una.piezas);
    e.poner("madera_valla", dos.piezas);
    e.poner(camino);
    retratar(e, {{"vista_valla_cancela.png", {{0.0f, 0.7f, 3.0f}, 15.0f, 20.0f, 22.0f, 50.0f}},
                 {"vista_valla_hoja.png", {{0.0f, 0.7f, 0.25f}, 3.5f, 15.0f, 12.0f, 50.0f}},
                 {"vista_valla_hojas.png", {{0.0f, 0.7f, 6.0f}, 5.0f, 340.0f, 15.0f, 50.0f}}});
}

} // namespace
} // namespace vistas
