// Pictures of whole buildings: a plastered house with a door and windows, a bare-stone house, an
// L-shaped house under a hipped roof, a battlemented tower, and a raised passage between two
// tall houses.
#include "carpinteria/kit.hpp"
#include "casas/corredor.hpp"
#include "casas/edificio.hpp"
#include "muros/kit.hpp"
#include "tejados/kit.hpp"
#include "vistas/vista_test.hpp"

#include <vector>

namespace vistas {
namespace {

// Every test builds through here. Besides returning the generated building, it checks that some
// stones were produced and that the plaster has exactly one tint per vertex.
casas::Generada generar(const casas::Edificio& e) {
    casas::Generada g = e.generar_sin(16, 8, false, 0, {});
    EXPECT_FALSE(g.piedras.empty());
    EXPECT_EQ(g.tintes_revoco.size(), g.revoco.vertices.size());
    return g;
}

// Takes its arguments in a different order from the aggregate it fills: position, window flag,
// sill and size class become {position, madera, sill, Tamano from class, flag}.
casas::Hueco hueco(glm::vec2 p, bool ventana, float alfeizar, std::uint32_t clase,
                   std::uint32_t madera) {
    return {p, madera, alfeizar, casas::Tamano::de_indice(clase), ventana};
}

// A house dragged over `ancho` × `fondo` from `desde`, `alto` high.
casas::Edificio casa(glm::vec2 desde, float ancho, float fondo, float alto, std::uint64_t semilla) {
    // Drags from the corner `desde` to `desde` plus (ancho, fondo); for example, (13, 0) with 8 ×
    // 7 reaches (21, 7).
    casas::Casa c =
        casas::Casa::por_arrastre(semilla, desde, desde + glm::vec2(ancho, fondo), 0.0f);
    // The height is set on the Casa before edificio(), so the building takes it.
    c.alto = alto;
    return c.edificio();
}

// The 10 × 6 house with a door and three windows on its front (z = 0.25) and one behind.
casas::Edificio casa_con_huecos(bool desnuda) {
    casas::Edificio e = casa({0.0f, 0.0f}, 10.0f, 6.0f, 2.8f, 21);
    // A bare house keeps plaster index 0; a plastered one uses plaster 2.
    e.sin_revoco = desnuda;
    e.revoco = desnuda ? 0 : 2;
    // The door and two windows stand on the front line z = 0.25; the back window is at z = 5.75,
    // which is 0.25 inside the 6 m depth. The sills range from 0 for the door to 1.0.
    e.huecos = {hueco({5.0f, 0.25f}, false, 0.0f, 0, 2), hueco({2.2f, 0.25f}, true, 1.0f, 0, 2),
                hueco({7.8f, 0.25f}, true, 0.6f, 3, 2), hueco({5.0f, 5.75f}, true, 0.8f, 1, 3)};
    return e;
}

class PruebaCasas : public PruebaVista {};

TEST_F(PruebaCasas, CasaRevocadaConPuertaYVentanas) {
    Escena e;
    poner_en(e, generar(casa_con_huecos(false)));
    retratar(e, {{"vista_edificio.png", {{5.0f, 1.8f, 3.0f}, 16.0f, 200.0f, 18.0f, 55.0f}},
                 {"vista_edificio_puerta.png", {{4.0f, 1.4f, 0.0f}, 6.0f, 195.0f, 10.0f, 50.0f}},
                 {"vista_edificio_detras.png", {{5.0f, 1.8f, 3.0f}, 16.0f, 30.0f, 25.0f, 55.0f}}});
}

TEST_F(PruebaCasas, CasaDePiedraDesnuda) {
    Escena e;
    poner_en(e, generar(casa_con_huecos(true)));
    retratar(
        e, {{"vista_edificio_piedra.png", {{5.0f, 1.8f, 3.0f}, 16.0f, 160.0f, 18.0f, 55.0f}},
            {"vista_edificio_piedra_cerca.png", {{7.5f, 1.6f, 0.0f}, 5.0f, 200.0f, 12.0f, 50.0f}}});
}

TEST_F(PruebaCasas, CasaEnLConTejadoACuatroAguas) {
    // The L outline runs counter-clockwise with six corners; its leg spans x 0–5 from z 5 to 11.
    // 13 is the seed and 3.4 the height.
    muros::Muro m =
        muros::Muro::por({{0, 0}, {12, 0}, {12, 5}, {5, 5}, {5, 11}, {0, 11}}, 13, 3.4f);
    m.cerrado = true;
    casas::Edificio l = casas::Edificio::sobre(m);
    l.revoco = 1;
    l.tejado.color = 1;
    l.tejado.punta = tejados::punta::RematePunta::Banderin;
    // Two openings stand on the front edge z = 0; the third is on the west edge x = 0 at z = 7,
    // which lies on the leg.
    l.huecos = {hueco({8.0f, 0.0f}, false, 0.0f, 2, 4), hueco({3.0f, 0.0f}, true, 1.0f, 2, 4),
                hueco({0.0f, 7.0f}, true, 1.0f, 0, 4)};
    // A hipped roof has no gable sides, so the list of gables must be empty.
    EXPECT_TRUE(l.tejado.pinones.empty());
    Escena e;
    poner_en(e, generar(l));
    retratar(e,
             {{"vista_edificio_ele.png", {{5.0f, 2.0f, 5.0f}, 24.0f, 220.0f, 30.0f, 55.0f}},
              {"vista_edificio_ele_otro.png", {{5.0f, 2.0f, 5.0f}, 24.0f, 60.0f, 20.0f, 55.0f}}});
}

TEST_F(PruebaCasas, TorreAlmenada) {
    casas::Edificio t = casa({0.0f, 0.0f}, 6.0f, 6.0f, 12.0f, 29);
    t.remate = casas::Remate::Almenas;
    t.sin_revoco = true;
    t.piedra = 1;
    // The door and the first window share x = 3 on the front, with the window 6 above. The third
    // opening sits on the east face at x = 5.75 with its sill 10 up, under the 12 m top.
    t.huecos = {hueco({3.0f, 0.25f}, false, 0.0f, 3, 0), hueco({3.0f, 0.25f}, true, 6.0f, 1, 0),
                hueco({5.75f, 3.0f}, true, 10.0f, 0, 0)};
    Escena e;
    poner_en(e, generar(t));
    retratar(e, {{"vista_edificio_torre.png", {{3.0f, 6.5f, 3.0f}, 30.0f, 210.0f, 15.0f, 55.0f}},
                 {"vista_edificio_torre_almenas.png",
                  {{3.0f, 12.5f, 3.0f}, 11.0f, 230.0f, 35.0f, 55.0f}}});
}

TEST_F(PruebaCasas, PasadizoAlzadoEntreDosCasas) {
    casas::Edificio a = casa({0.0f, 0.0f}, 8.0f, 7.0f, 10.0f, 3);
    casas::Edificio b = casa({13.0f, 0.0f}, 8.0f, 7.0f, 10.5f, 5);
    b.revoco = 4;
    // Runs from inside house a (x 0–8) to inside house b (x 13–21), both at mid-depth z = 3.5,
    // across the 5 m gap between them.
    const auto w = casas::corredor::entre(a, b, 77, {6.0f, 3.5f}, {15.0f, 3.5f});
    // Must stop here if no passage fits, because *w is dereferenced below.
    ASSERT_TRUE(w.has_value());
    EXPECT_GT(w->hundido, 0.0f);
    Escena e;
    poner_en(e, generar(a));
    poner_en(e, generar(b));
    // The passage goes through generar like a house, so it must pass the same stone and tint
    // checks.
    poner_en(e, generar(*w));
    // x = 10.5 is the middle of the gap; the second view uses a negative elevation.
    retratar(e, {{"vista_pasadizo.png", {{10.5f, 6.0f, 3.5f}, 30.0f, 180.0f, 12.0f, 55.0f}},
                 {"vista_pasadizo_bajo.png", {{10.5f, 6.5f, 3.5f}, 12.0f, 160.0f, -15.0f, 55.0f}}});
}

} // namespace
} // namespace vistas
