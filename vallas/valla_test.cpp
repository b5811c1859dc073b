#include "vallas/valla.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace vallas {
namespace {

TEST(Valla, PorDaUnaVallaAbiertaDeUnaAltura) {
    const Valla v = Valla::por({{0, 0}, {1, 0}, {1, 1}}, 9, 1.1f);
    EXPECT_EQ(v.alturas, (std::vector<float>{1.1f, 1.1f, 1.1f}));
    EXPECT_EQ(v.es_esquina, (std::vector<bool>{false, false, false})); // no corners, unlike a wall
    EXPECT_TRUE(v.marcas.empty());
    EXPECT_EQ(v.semilla, 9u);
    EXPECT_FALSE(v.cerrada);
}

// A hand-drawn loop: a circle of 6 m that overshoots its start by a few points.
std::vector<glm::vec2> vuelta(int pasos, int de_mas) {
    std::vector<glm::vec2> p;
    for (int i = 0; i <= pasos + de_mas; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(pasos);
        p.push_back({3.0f * std::cos(a), 3.0f * std::sin(a)});
    }
    return p;
}

TEST(Valla, CerrarCortaLasListasYCoseElFinal) {
    Valla v = Valla::por(vuelta(40, 3), 1, 1.1f);
    v.marcas = {0, 1, 0}; // shorter than the points: stays as it is
    const std::size_t antes = v.puntos.size();
    ASSERT_TRUE(v.cerrar(0.5f));
    EXPECT_TRUE(v.cerrada);
    EXPECT_LT(v.puntos.size(), antes);
    EXPECT_EQ(v.alturas.size(), v.puntos.size());
    EXPECT_EQ(v.es_esquina.size(), v.puntos.size());
    EXPECT_EQ(v.marcas.size(), 3u);
    const Valla cerrada = v;
    EXPECT_TRUE(v.cerrar(0.0f)); // already closed: at once, unchanged
    EXPECT_EQ(v, cerrada);

    Valla abierta = Valla::por({{0, 0}, {5, 0}, {5, 5}}, 1, 1.1f);
    const Valla copia = abierta;
    EXPECT_FALSE(abierta.cerrar(0.5f));
    EXPECT_EQ(abierta, copia);
}

TEST(Valla, SimplificarReduceYQuitaLasMarcas) {
    std::vector<glm::vec2> p;
    for (int i = 0; i <= 50; ++i) p.push_back({0.1f * static_cast<float>(i), 0.0f});
    for (int i = 1; i <= 50; ++i) p.push_back({5.0f, 0.1f * static_cast<float>(i)});
    Valla v = Valla::por(p, 1, 1.1f);
    v.marcas.assign(p.size(), 1);
    v.simplificar();
    EXPECT_EQ(v.puntos.size(), 3u);
    EXPECT_EQ(v.es_esquina, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(v.alturas, (std::vector<float>{1.1f, 1.1f, 1.1f}));
    EXPECT_TRUE(v.marcas.empty());
}

// A marked point that is not a corner does not shape the curve; a marked corner does.
TEST(Valla, LaCurvaPasaDeLosPuntosMarcados) {
    Valla v = Valla::por({{0, 0}, {2, 1}, {4, 0}}, 1, 1.1f);
    const muros::trazo::Curva con = v.curva();
    v.marcas = {0, 1, 0};
    const muros::trazo::Curva sin = v.curva();
    EXPECT_NE(con.puntos, sin.puntos);
    for (const glm::vec2 q : sin.puntos) EXPECT_NEAR(q.y, 0.0f, 1e-6f);
    v.es_esquina = {false, true, false};
    const muros::trazo::Curva esquina = v.curva();
    EXPECT_NE(std::find(esquina.puntos.begin(), esquina.puntos.end(), glm::vec2(2, 1)),
              esquina.puntos.end());
}

} // namespace
} // namespace vallas
