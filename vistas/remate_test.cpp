// Pictures of wall-top crowns: a square bare-stone tower and a round plastered tower with
// battlements on corbels, and a flat-roofed plastered house with a parapet. The walls under them
// come from muros::generar, as a building lays them.
#include "casas/remate.hpp"
#include "muros/generar.hpp"
#include "muros/kit.hpp"
#include "vistas/vista_test.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

namespace vistas {
namespace {

const muros::Sonda sin_camino = [](glm::vec2) { return 0.0f; };

// The walls of a building: closed, capped at `alto`, outside to the right of a counter-clockwise
// outline, plastered unless `sin_revoco`.
muros::Generado muros_de(const std::vector<glm::vec2>& planta, float alto, std::uint64_t semilla,
                         bool sin_revoco) {
    muros::Muro m = muros::Muro::por(planta, semilla, alto);
    m.cerrado = true;
    m.tope = alto;
    m.fuera = -1.0f;
    m.revoco = 1;
    m.sin_revoco = sin_revoco;
    return muros::generar(m, 16, sin_camino);
}

// The crown order for the same outline: corners where `esquinas`, a warm plaster unless bare.
casas::remate::Encargo encargo(const std::vector<glm::vec2>& planta, float alto,
                               std::uint64_t semilla, bool sin_revoco, bool esquinas) {
    casas::remate::Encargo e;
    e.puntos = planta;
    e.es_esquina.assign(planta.size(), esquinas);
    if (!sin_revoco) e.revoco = glm::vec3(0.86f, 0.8f, 0.68f);
    e.semilla = semilla;
    e.alto = alto;
    return e;
}

// A flat floor over the outline at height y (the walk or the flat roof a building would lay there),
// a fan round the outline's mean point facing up.
motor::malla::Malla suelo(const std::vector<glm::vec2>& planta, float y) {
    glm::vec2 centro(0.0f);
    for (const glm::vec2 p : planta) centro += p / static_cast<float>(planta.size());
    motor::malla::Malla m;
    const glm::vec3 gris{0.45f, 0.43f, 0.4f}, arriba{0.0f, 1.0f, 0.0f};
    m.vertices.push_back({{centro.x, y, centro.y}, arriba, gris});
    for (const glm::vec2 p : planta) m.vertices.push_back({{p.x, y, p.y}, arriba, gris});
    const auto n = static_cast<std::uint32_t>(planta.size());
    // Counter-clockwise in (x, z) is clockwise seen from above: wind each triangle the other way.
    for (std::uint32_t i = 0; i < n; ++i)
        m.indices.insert(m.indices.end(), {0, 1 + (i + 1) % n, 1 + i});
    return m;
}

class PruebaRemates : public PruebaVista {};

TEST_F(PruebaRemates, TorreCuadradaConAlmenas) {
    const std::vector<glm::vec2> planta{{0, 0}, {6, 0}, {6, 6}, {0, 6}};
    const float alto = 10.0f;
    const casas::remate::Generado corona =
        casas::remate::generar(encargo(planta, alto, 31, true, true));
    ASSERT_EQ(corona.desagues.size(), 1u);
    Escena e;
    poner_en(e, muros_de(planta, alto, 31, true));
    poner_en(e, corona);
    e.poner(suelo(planta, alto + casas::remate::Medidas::de(alto).alto_mensulas));
    const float cima = alto + 2.0f;
    retratar(
        e, {{"vista_almenas.png", {{3.0f, 7.0f, 3.0f}, 24.0f, 30.0f, 15.0f, 50.0f}},
            {"vista_almenas_corona.png", {{3.0f, cima - 0.8f, 3.0f}, 9.0f, 35.0f, 20.0f, 50.0f}},
            {"vista_almenas_mensulas.png", {{6.0f, alto + 0.4f, 3.0f}, 3.5f, 75.0f, -20.0f, 50.0f}},
            {"vista_almenas_encima.png", {{3.0f, cima, 3.0f}, 8.0f, 200.0f, 60.0f, 50.0f}}});
}

TEST_F(PruebaRemates, TorreRedondaRevocadaConAlmenas) {
    std::vector<glm::vec2> planta;
    for (int i = 0; i < 40; ++i) {
        const float a = 6.2831855f * static_cast<float>(i) / 40.0f;
        planta.push_back(4.0f * glm::vec2(std::cos(a), std::sin(a)));
    }
    const float alto = 12.0f;
    const casas::remate::Generado corona =
        casas::remate::generar(encargo(planta, alto, 8, false, false));
    Escena e;
    poner_en(e, muros_de(planta, alto, 8, false));
    poner_en(e, corona);
    e.poner(suelo(planta, alto + casas::remate::Medidas::de(alto).alto_mensulas));
    const float cima = alto + 2.0f;
    retratar(e, {{"vista_almenas_redonda.png", {{0.0f, 8.0f, 0.0f}, 28.0f, 20.0f, 12.0f, 50.0f}},
                 {"vista_almenas_redonda_corona.png",
                  {{0.0f, cima - 0.8f, 0.0f}, 10.0f, 140.0f, 25.0f, 50.0f}},
                 {"vista_almenas_redonda_encima.png",
                  {{0.0f, cima, 0.0f}, 10.0f, 300.0f, 65.0f, 50.0f}}});
}

TEST_F(PruebaRemates, CasaDeTejadoPlanoConPretil) {
    const std::vector<glm::vec2> planta{{0, 0}, {10, 0}, {10, 6}, {0, 6}};
    const float alto = 4.0f;
    for (const bool sin_revoco : {false, true}) {
        const casas::remate::Generado pretil =
            casas::remate::pretil(encargo(planta, alto, 4, sin_revoco, true));
        ASSERT_TRUE(pretil.desagues.empty());
        Escena e;
        poner_en(e, muros_de(planta, alto, 4, sin_revoco));
        poner_en(e, pretil);
        e.poner(suelo(planta, alto + 0.05f));
        const std::string nombre = sin_revoco ? "vista_pretil_piedra" : "vista_pretil";
        retratar(e, {{nombre + ".png", {{5.0f, 2.5f, 3.0f}, 19.0f, 30.0f, 25.0f, 50.0f}},
                     {nombre + "_esquina.png",
                      {{10.0f, alto + 0.3f, 6.0f}, 2.5f, 45.0f, 25.0f, 50.0f}}});
    }
}

} // namespace
} // namespace vistas
