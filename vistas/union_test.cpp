// Pictures of buildings that touch, each generated among its neighbours and cut against them: a
// row of three joined houses of different heights, and a house against a battlemented tower with
// a door on the wall the tower covers.
#include "carpinteria/kit.hpp"
#include "casas/casas_test.hpp"
#include "casas/union.hpp"
#include "muros/kit.hpp"
#include "tejados/kit.hpp"
#include "vistas/vista_test.hpp"

#include <vector>

namespace vistas {
namespace {

class PruebaUnion : public PruebaVista {
protected:
    // Every building generated among its neighbours, cut, and put in the scene.
    static Escena juntas(const std::vector<casas::Edificio>& edificios) {
        const auto s = casas::prueba::solidos(edificios);
        Escena e;
        for (std::size_t i = 0; i < edificios.size(); ++i) {
            const std::vector<casas::union_::Vecino> v = casas::prueba::vecinos_de(i, s);
            const casas::Generada g =
                casas::union_::recortar(edificios[i].generar_unido(16, 8, false, 0, v), v);
            poner_en(e, g);
        }
        return e;
    }
};

TEST_F(PruebaUnion, FilaDeTresCasasDeAlturasDistintas) {
    using casas::prueba::casa;
    std::vector<casas::Edificio> fila{casa(10.0f, 6.0f, 2.6f, 7),
                                      casa(8.0f, 6.0f, 4.5f, 8, {9.5f, 0.0f}),
                                      casa(9.0f, 6.0f, 3.4f, 9, {17.0f, 0.0f})};
    fila[0].huecos = {casas::prueba::puerta({5.0f, 0.25f}),
                      casas::prueba::ventana({2.0f, 0.25f}, 1.0f)};
    fila[1].revoco = 2;
    fila[1].huecos = {casas::prueba::puerta({13.5f, 0.25f}),
                      casas::prueba::ventana({13.5f, 0.25f}, 2.6f)};
    fila[2].sin_revoco = true;
    fila[2].huecos = {casas::prueba::ventana({21.5f, 0.25f}, 1.0f)};
    const Escena e = juntas(fila);
    retratar(e,
             {{"vista_union_fila.png", {{13.0f, 2.0f, 3.0f}, 26.0f, 20.0f, 18.0f, 50.0f}},
              {"vista_union_fila_detras.png", {{13.0f, 2.0f, 3.0f}, 26.0f, 200.0f, 22.0f, 50.0f}},
              {"vista_union_fila_junta.png", {{9.75f, 3.0f, 3.0f}, 12.0f, 215.0f, 25.0f, 50.0f}},
              {"vista_union_fila_arriba.png", {{13.0f, 3.0f, 3.0f}, 22.0f, 10.0f, 70.0f, 50.0f}}});
}

TEST_F(PruebaUnion, CasaContraUnaTorre) {
    std::vector<casas::Edificio> e = casas::prueba::casa_y_torre();
    e[0].huecos = {casas::prueba::ventana({5.0f, 0.25f}, 1.0f),
                   casas::prueba::puerta({9.75f, 2.0f}), casas::prueba::puerta({3.0f, 0.25f})};
    const Escena escena = juntas(e);
    retratar(escena,
             {{"vista_union_torre.png", {{8.0f, 4.0f, 3.0f}, 24.0f, 25.0f, 15.0f, 50.0f}},
              {"vista_union_torre_junta.png", {{9.0f, 3.0f, 3.0f}, 14.0f, 215.0f, 20.0f, 50.0f}},
              {"vista_union_torre_arriba.png", {{8.0f, 5.0f, 3.0f}, 22.0f, 300.0f, 60.0f, 50.0f}}});
}

} // namespace
} // namespace vistas
