// Pictures of the enclosed storey: a low house with one level and two dormers, and a tall tower
// with three levels and six dormers, each plastered beside bare stone, and a round tower.
#include "carpinteria/kit.hpp"
#include "casas/casas_test.hpp"
#include "casas/edificio.hpp"
#include "casas/generada.hpp"
#include "muros/kit.hpp"
#include "tejados/kit.hpp"
#include "vistas/vista_test.hpp"

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

namespace vistas {
namespace {

class PruebaCerrado : public PruebaVista {};

// The building generated whole (walls, joinery, roof, storey) and put into the scene; returns its
// dormer count.
std::uint64_t poner_edificio(Escena& e, casas::Edificio b, bool revoco) {
    b.remate = casas::Remate::Cerrado;
    b.sin_revoco = !revoco;
    const casas::Generada g = b.generar_sin(16, 8, false, 0, {});
    poner_en(e, g);
    return g.cuenta;
}

TEST_F(PruebaCerrado, UnNivelConDosBuhardillas) {
    Escena e;
    EXPECT_EQ(poner_edificio(e, casas::prueba::casa(10.0f, 6.0f, 2.6f, 7), true), 2u);
    EXPECT_EQ(poner_edificio(e, casas::prueba::casa(10.0f, 6.0f, 2.6f, 7, {14.0f, 0.0f}), false),
              2u);
    const std::vector<Toma> tomas{
        {"vista_cerrado_bajo.png", {{12.0f, 3.0f, 3.0f}, 26.0f, 300.0f, 22.0f, 50.0f}},
        {"vista_cerrado_bajo_revoco.png", {{3.0f, 3.6f, 6.0f}, 9.0f, 300.0f, 12.0f, 50.0f}},
        {"vista_cerrado_bajo_piedra.png", {{17.0f, 3.6f, 6.0f}, 9.0f, 300.0f, 12.0f, 50.0f}},
        {"vista_cerrado_buhardilla.png", {{5.0f, 4.6f, 6.3f}, 5.0f, 0.0f, 12.0f, 50.0f}},
        {"vista_cerrado_buhardilla_piedra.png", {{19.0f, 4.6f, -0.3f}, 5.0f, 180.0f, 12.0f, 50.0f}},
        {"vista_cerrado_bajo_detras.png", {{12.0f, 3.0f, 3.0f}, 26.0f, 120.0f, 30.0f, 50.0f}}};
    retratar(e, tomas);
}

TEST_F(PruebaCerrado, TresNivelesConSeisBuhardillas) {
    Escena e;
    const std::uint64_t a = poner_edificio(e, casas::prueba::casa(7.0f, 7.0f, 16.0f, 5), true);
    const std::uint64_t b =
        poner_edificio(e, casas::prueba::casa(7.0f, 7.0f, 16.0f, 5, {11.0f, 0.0f}), false);
    EXPECT_GT(a, 0u);
    EXPECT_LE(a, 6u);
    EXPECT_EQ(a, b);
    retratar(
        e, {{"vista_cerrado_alto.png", {{9.0f, 12.0f, 3.5f}, 36.0f, 300.0f, 15.0f, 50.0f}},
            {"vista_cerrado_alto_pisos.png", {{3.5f, 19.0f, 0.0f}, 10.0f, 290.0f, 10.0f, 50.0f}},
            {"vista_cerrado_alto_piedra.png", {{18.0f, 19.0f, 3.5f}, 10.0f, 70.0f, 10.0f, 50.0f}}});
}

TEST_F(PruebaCerrado, TorreRedonda) {
    Escena e;
    const casas::Edificio t = casas::Edificio::sobre(casas::prueba::muro_redondo(3.5f, 48, 8.0f));
    EXPECT_GT(poner_edificio(e, t, true), 0u);
    retratar(e, {{"vista_cerrado_torre.png", {{0.0f, 8.0f, 0.0f}, 22.0f, 300.0f, 18.0f, 50.0f}}});
}

} // namespace
} // namespace vistas
