// Pictures of walls and roofs: a free wall with openings and an arched path gap, a plastered
// building with its gabled roof, a round tower with a weather vane and a flat paved roof.
#include "muros/generar.hpp"
#include "muros/kit.hpp"
#include "muros/muros_test.hpp"
#include "tejados/cubierta.hpp"
#include "tejados/generar.hpp"
#include "tejados/kit.hpp"
#include "vistas/vista_test.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/geometric.hpp>
#include <vector>

namespace vistas {
namespace {

using muros::prueba::sin_camino;

muros::Vano puerta(glm::vec2 sitio, std::uint64_t indice) {
    muros::Vano v = muros::prueba::vano(sitio, 1.0f, 0.0f, 1.9f);
    v.indice = indice;
    return v;
}

muros::Vano ventana(glm::vec2 sitio, std::uint64_t indice) {
    muros::Vano v = muros::prueba::vano(sitio, 0.7f, 1.0f, 0.85f);
    v.indice = indice;
    return v;
}

// A building's walls: closed with corners, capped at `alto`, outside to the right of a
// counter-clockwise outline, plastered unless `sin_revoco`.
muros::Muro muro_de_edificio(std::vector<glm::vec2> planta, float alto, std::uint64_t semilla,
                             bool sin_revoco) {
    muros::Muro m = muros::Muro::por(std::move(planta), semilla, alto);
    m.cerrado = true;
    m.tope = alto;
    m.fuera = -1.0f;
    m.revoco = 1;
    m.sin_revoco = sin_revoco;
    return m;
}

// --- the painter: pipelines, kits on the GPU, one picture per view ------------------------------
class PruebaMurosYTejados : public PruebaVista {};

TEST_F(PruebaMurosYTejados, MuroLibreConPuertaVentanaYPasoEnArco) {
    // The free wall with a door and a window; a path crosses it near the middle.
    const muros::Generado g =
        muro_libre_con_paso({puerta({-5.0f, 0.0f}, 0), ventana({4.5f, 0.0f}, 1)});
    ASSERT_FALSE(g.piezas.empty());
    ASSERT_EQ(g.vanos.size(), 2u);
    EXPECT_TRUE(g.vanos[0].puesto && g.vanos[1].puesto);
    Escena e;
    poner_en(e, g);
    retratar(e, {{"vista_muro.png", {{0.0f, 1.4f, 0.0f}, 17.0f, 20.0f, 14.0f, 55.0f}},
                 {"vista_muro_arco.png", {{0.0f, 1.3f, 0.0f}, 5.0f, 15.0f, 8.0f, 50.0f}},
                 {"vista_muro_puerta.png", {{-5.0f, 1.2f, 0.0f}, 5.0f, 340.0f, 10.0f, 50.0f}},
                 {"vista_muro_ventana.png", {{4.5f, 1.5f, 0.0f}, 4.0f, 25.0f, 12.0f, 50.0f}},
                 {"vista_muro_detras.png", {{0.0f, 1.4f, 0.0f}, 14.0f, 200.0f, 25.0f, 55.0f}},
                 {"vista_muro_cima.png", {{2.0f, 3.0f, 0.0f}, 4.0f, 60.0f, 55.0f, 50.0f}}});
}

TEST_F(PruebaMurosYTejados, EdificioRevocadoConTejadoAVertientes) {
    const std::vector<glm::vec2> planta{{0, 0}, {10, 0}, {10, 6}, {0, 6}};
    const float alto = 4.0f;
    muros::Muro m = muro_de_edificio(planta, alto, 11, false);
    m.vanos = {puerta({5.0f, 6.0f}, 0), ventana({2.0f, 6.0f}, 1), ventana({8.0f, 6.0f}, 2),
               ventana({10.0f, 3.0f}, 3), ventana({3.0f, 0.0f}, 4)};
    m.vanos[1].alfeizar = m.vanos[2].alfeizar = 2.0f;
    // Gables over the short sides (1 and 3), eaves along the long ones; the cover sits on the wall
    // top and is reseeded, which gives it its sag.
    const std::vector<std::uint8_t> esquinas(4, 1), pinones{0, 1, 0, 1};
    const tejados::Cubierta cubierta =
        tejados::Cubierta::alzada_con_vuelo(planta, esquinas, pinones, 2, alto, 0.5f, 40.0f, 0.0f,
                                            0.4f)
            .con_semilla(11);
    const tejados::Generado tejado = cubierta.generar_de_color(11, 8, 0);
    ASSERT_FALSE(tejado.piezas.empty());

    // The walls side by side, as a building lays them: each gable side redrawn as a straight run
    // every 0.1 m whose height follows the roof surface above it.
    std::vector<muros::Muro> lados = m.lados();
    ASSERT_EQ(lados.size(), 4u);
    for (const std::size_t i : {1u, 3u}) {
        muros::Muro& l = lados[i];
        const glm::vec2 a = l.puntos.front(), b = l.puntos.back();
        const int n = std::max(static_cast<int>(glm::length(b - a) / 0.1f), 2);
        l.puntos.clear();
        l.alturas.clear();
        for (int j = 0; j <= n; ++j) {
            const glm::vec2 p = a + (b - a) * (static_cast<float>(j) / static_cast<float>(n));
            l.puntos.push_back(p);
            l.alturas.push_back(std::max(cubierta.altura(p.x, p.y).value_or(alto), alto));
        }
    }
    muros::Generado muro;
    for (const muros::Muro& l : lados) muro.juntar(muros::generar(l, 16, sin_camino));
    ASSERT_FALSE(muro.piezas.empty());
    ASSERT_FALSE(muro.revoco.vacia());

    Escena e;
    poner_en(e, muro);
    poner_en(e, tejado);
    const float cima = cubierta.cima();
    // These walls have no joinery and the house no inside: through a window the far wall's
    // plaster shows its back.
    retratar(e, {{"vista_casa.png", {{5.0f, 3.0f, 3.0f}, 20.0f, 25.0f, 20.0f, 50.0f}}}, 0.002f);
    retratar(e, {{"vista_casa_detras.png", {{5.0f, 3.0f, 3.0f}, 20.0f, 215.0f, 25.0f, 50.0f}},
                 {"vista_casa_alero.png", {{9.5f, 4.3f, 6.0f}, 4.0f, 40.0f, 10.0f, 50.0f}},
                 {"vista_casa_hastial.png", {{10.0f, 4.8f, 3.0f}, 6.0f, 100.0f, 12.0f, 50.0f}},
                 {"vista_casa_cumbre.png", {{5.0f, cima, 3.0f}, 3.0f, 60.0f, 35.0f, 50.0f}},
                 {"vista_casa_bajo_alero.png", {{5.0f, 3.66f, 6.6f}, 2.5f, 10.0f, -50.0f, 60.0f}}});
    Escena solo;
    poner_en(solo, tejado);
    retratar(solo, {{"vista_casa_tejado.png", {{5.0f, 4.5f, 3.0f}, 17.0f, 300.0f, 30.0f, 50.0f}}});
}

TEST_F(PruebaMurosYTejados, TorreRedondaConVeleta) {
    std::vector<glm::vec2> circulo;
    for (int i = 0; i < 24; ++i) {
        const float a = 6.2831853f * float(i) / 24.0f;
        circulo.push_back({2.5f * std::cos(a), 2.5f * std::sin(a)});
    }
    const float alto = 6.0f;
    const muros::Muro m = muro_de_edificio(circulo, alto, 5, true);
    const muros::Generado muro = muros::generar(m, 16, sin_camino);
    ASSERT_FALSE(muro.piezas.empty());
    tejados::Cubierta cubierta =
        tejados::Cubierta::alzada_con_vuelo(circulo, {}, {}, 2, alto, 0.5f, 55.0f, 0.2f, 0.4f)
            .con_semilla(5);
    cubierta.remate_punta = tejados::punta::RematePunta::Veleta;
    const tejados::Generado tejado = cubierta.generar_de_color(5, 8, 2);
    ASSERT_FALSE(tejado.hierro.vacia());
    Escena e;
    poner_en(e, muro);
    poner_en(e, tejado);
    const float cima = cubierta.cima();
    retratar(e,
             {{"vista_torre.png", {{0.0f, 5.0f, 0.0f}, 18.0f, 30.0f, 15.0f, 50.0f}},
              {"vista_torre_punta.png", {{0.0f, cima + 0.5f, 0.0f}, 3.5f, 30.0f, 12.0f, 50.0f}},
              {"vista_torre_gallo.png", {{0.0f, cima + 0.5f, 0.0f}, 3.5f, 120.0f, 12.0f, 50.0f}},
              {"vista_torre_collarin.png", {{0.0f, cima - 0.2f, 0.0f}, 1.5f, 200.0f, 25.0f, 50.0f}},
              {"vista_torre_alero.png", {{1.8f, alto, 1.8f}, 3.5f, 45.0f, 20.0f, 50.0f}}});
}

TEST_F(PruebaMurosYTejados, TejadoPlanoConLosas) {
    const std::vector<glm::vec2> planta{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 8}, {0, 8}};
    const float alto = 3.0f;
    const muros::Muro m = muro_de_edificio(planta, alto, 3, true);
    const muros::Generado muro = muros::generar(m, 16, sin_camino);
    const tejados::Cubierta cubierta =
        tejados::Cubierta::alzada_con_vuelo(planta, std::vector<std::uint8_t>(planta.size(), 1), {},
                                            1, alto, 0.5f, 0.0f, 0.0f, 0.4f)
            .con_semilla(3);
    const tejados::Generado tejado = cubierta.generar_de_color(3, 8, 0);
    ASSERT_FALSE(tejado.piezas.empty());
    Escena e;
    poner_en(e, muro);
    poner_en(e, tejado);
    retratar(e, {{"vista_plano.png", {{5.0f, 2.0f, 4.0f}, 17.0f, 30.0f, 40.0f, 50.0f}},
                 {"vista_plano_encima.png", {{4.0f, 3.0f, 3.0f}, 6.0f, 120.0f, 60.0f, 50.0f}},
                 {"vista_plano_borde.png", {{10.0f, 3.0f, 2.0f}, 3.0f, 70.0f, 15.0f, 50.0f}}});
}
} // namespace
} // namespace vistas
