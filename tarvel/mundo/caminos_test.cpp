#include "tarvel/mundo.hpp"
#include "tarvel/tarvel_test.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace tarvel::mundo {
namespace {

// The grid with dabs of radius r at each point, painted straight on it.
caminos::Caminos con_toques(caminos::Caminos c, const std::vector<glm::vec2>& toques, float r,
                            bool borrar = false) {
    for (const glm::vec2 p : toques) c.pintar(borrar, p.x, p.y, r);
    return c;
}

// The dabs of segment a → b after a: every 0.25·r.
std::vector<glm::vec2> toques_de(glm::vec2 a, glm::vec2 b, float r) {
    const float largo = std::sqrt((b - a).x * (b - a).x + (b - a).y * (b - a).y);
    const int n = std::max(static_cast<int>(std::ceil(largo / (0.25f * r))), 1);
    std::vector<glm::vec2> t;
    for (int k = 1; k <= n; ++k) t.push_back(a + (b - a) * (static_cast<float>(k) / n));
    return t;
}

TEST(PintarCaminos, ManoAlzadaToqueRapidoYGomaEnVacio) {
    const Mundo vacio = Mundo::nuevo();
    const float r = vacio.radio;

    // A press alone: one dab; the dirty ground is its square.
    Mundo m = vacio;
    m.pintar_hasta(false, {1.0f, 2.0f});
    EXPECT_EQ(m.caminos, con_toques(vacio.caminos, {{1.0f, 2.0f}}, r));
    caminos::Caminos una = vacio.caminos;
    EXPECT_EQ(m.suelo_sucio, una.pintar(false, 1.0f, 2.0f, r));

    // A fast move: evenly spaced dabs, no gap; the release commits one step.
    const glm::vec2 b{7.3f, -1.1f};
    m.pintar_hasta(false, b);
    std::vector<glm::vec2> toques{{1.0f, 2.0f}};
    for (const glm::vec2 p : toques_de({1.0f, 2.0f}, b, r)) toques.push_back(p);
    EXPECT_EQ(toques.size(), 1u + 26u); // ⌈7.02 / 0.275⌉
    EXPECT_EQ(m.caminos, con_toques(vacio.caminos, toques, r));
    EXPECT_EQ(m.pintado_hasta, b);
    m.terminar_pincelada();
    EXPECT_EQ(m.pintado_hasta, std::nullopt);
    EXPECT_EQ(m.historia.pasos.size(), 2u);

    // Erasing where nothing is painted: no cell changes, no step; the brush square is dirty.
    Mundo g = vacio;
    g.suelo_sucio.reset();
    g.pintar_hasta(true, {-3.0f, 4.0f});
    EXPECT_EQ(g.caminos, vacio.caminos);
    EXPECT_TRUE(g.suelo_sucio.has_value());
    g.terminar_pincelada();
    EXPECT_EQ(g.historia.pasos.size(), 1u);

    // Refused: a non-finite or far point, a radius that is not a finite positive number.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Mundo x = vacio;
    x.pintar_hasta(false, {nan, 0.0f});
    x.pintar_hasta(false, {2.0e6f, 0.0f});
    for (const float mal : {0.0f, -1.0f, nan, std::numeric_limits<float>::infinity()}) {
        x.radio = mal;
        x.pintar_hasta(false, {0.0f, 0.0f});
    }
    EXPECT_EQ(x.caminos, vacio.caminos);
    EXPECT_EQ(x.pintado_hasta, std::nullopt);

    // A tiny radius far across the grid stays bounded; only the grid is painted.
    x.radio = 1.0e-6f;
    x.pintar_hasta(false, {-9.0e5f, 0.0f});
    x.pintar_hasta(false, {9.0e5f, 0.0f});
    EXPECT_EQ(x.pintado_hasta, glm::vec2(9.0e5f, 0.0f));
}

TEST(PintarCaminos, RectoSoloQuedaElUltimoYSiguiendoAMano) {
    Mundo vacio = Mundo::nuevo();
    vacio.caminos.pintar(false, 0.0f, 3.0f, 2.0f); // painted before the stroke
    const float r = vacio.radio;
    Mundo m = vacio;
    m.recto = true;
    std::vector<glm::vec2> crudos{{0.0f, 0.0f}};
    for (const glm::vec2 p :
         {glm::vec2{0.0f, 0.0f}, glm::vec2{4.0f, 0.3f}, glm::vec2{6.0f, 3.0f},
          glm::vec2{6.01f, 3.0f}, glm::vec2{2.0f, 5.0f}, glm::vec2{-3.0f, 5.2f}}) {
        m.pintar_hasta(false, p);
        if (crudos.size() < 3 || p != glm::vec2{6.01f, 3.0f}) crudos.push_back(p);
    }
    ASSERT_TRUE(m.pincelada.has_value());
    EXPECT_EQ(m.pincelada->puntos, crudos); // the 1 cm move was ignored
    const std::vector<glm::vec2> rectos = recto::rectificar_desde(crudos, std::nullopt);
    ASSERT_GE(rectos.size(), 2u);
    EXPECT_EQ(m.pincelada->rectos, rectos);
    std::vector<glm::vec2> toques{rectos[0]};
    for (std::size_t k = 1; k < rectos.size(); ++k) {
        for (const glm::vec2 p : toques_de(rectos[k - 1], rectos[k], r)) toques.push_back(p);
    }
    EXPECT_EQ(m.caminos, con_toques(vacio.caminos, toques, r));

    // Shift released: free hand on from the straightened end.
    m.recto = false;
    const glm::vec2 q{-3.0f, -2.0f};
    m.pintar_hasta(false, q);
    EXPECT_FALSE(m.pincelada.has_value());
    for (const glm::vec2 p : toques_de(rectos.back(), q, r)) toques.push_back(p);
    EXPECT_EQ(m.caminos, con_toques(vacio.caminos, toques, r));
    m.terminar_pincelada();
    EXPECT_EQ(m.historia.pasos.size(), 2u);
}

TEST(PintarCaminos, MurosYVallasJuntoAlToqueSeRegeneran) {
    Mundo m = prueba::pueblo();
    m.regenerar_todo();
    const auto borrar_piezas = [&] {
        for (muros::Generado& g : m.muros_generados) g.piezas.clear();
        for (vallas::Generado& g : m.vallas_generadas) g.piezas.clear();
    };
    const auto rehechos = [&] {
        std::vector<bool> r;
        for (const muros::Generado& g : m.muros_generados) r.push_back(!g.piezas.empty());
        for (const vallas::Generado& g : m.vallas_generadas) r.push_back(!g.piezas.empty());
        return r;
    };
    // Walls 0, 1, 2 and the fence; a dab 1.5 m off wall 1 (z = −4), then one 1.5 m off the fence.
    borrar_piezas();
    m.pintar_hasta(false, {2.0f, -2.5f});
    EXPECT_EQ(rehechos(), (std::vector<bool>{false, true, false, false}));
    m.terminar_pincelada();
    borrar_piezas();
    m.pintar_hasta(true, {9.7f, 9.0f});
    EXPECT_EQ(rehechos(), (std::vector<bool>{false, false, false, true}));
    m.pintar_hasta(true, {9.7f, 20.0f}); // away from both
    borrar_piezas();
    m.pintar_hasta(true, {9.7f, 21.0f});
    EXPECT_EQ(rehechos(), (std::vector<bool>{false, false, false, false}));
}

// A straight stroke across a wall and the fence, then a free-hand one, each undone and redone: the
// grid, the walls and the fence come back as they were, byte for byte.
TEST(PintarCaminos, DeshacerYRehacerLosTrazos) {
    Mundo m = prueba::pueblo();
    m.regenerar_todo();
    std::vector<std::uint64_t> huellas{prueba::huella(m)};
    m.recto = true;
    for (const glm::vec2 p : {glm::vec2{1.0f, -6.0f}, glm::vec2{3.0f, -2.0f},
                              glm::vec2{4.0f, -1.0f}, glm::vec2{6.0f, -1.2f}})
        m.pintar_hasta(false, p);
    m.terminar_pincelada();
    huellas.push_back(prueba::huella(m));
    m.recto = false;
    for (const glm::vec2 p : {glm::vec2{8.0f, 8.0f}, glm::vec2{8.1f, 10.0f}})
        m.pintar_hasta(true, p);
    m.terminar_pincelada();
    huellas.push_back(prueba::huella(m));
    ASSERT_EQ(m.historia.pasos.size(), 3u);
    for (std::size_t k = 2; k-- > 0;) {
        ASSERT_TRUE(m.deshacer());
        EXPECT_EQ(prueba::huella(m), huellas[k]) << k;
    }
    for (std::size_t k = 1; k < 3; ++k) {
        ++m.historia.actual;
        m.volver();
        EXPECT_EQ(prueba::huella(m), huellas[k]) << k;
    }
}

} // namespace
} // namespace tarvel::mundo
