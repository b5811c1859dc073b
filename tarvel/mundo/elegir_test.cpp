#include "motor/mates.hpp"
#include "tarvel/mundo.hpp"
#include "tarvel/tarvel_test.hpp"

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace tarvel::mundo {
namespace {

constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();

TEST(Elegir, CercanoEnAmbosSentidos) {
    const std::vector<glm::vec2> ccw{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const std::vector<glm::vec2> cw{{0, 0}, {0, 4}, {4, 4}, {4, 0}};
    struct Caso {
        glm::vec2 p;
        glm::vec2 punto;
        glm::vec2 normal;
    };
    for (const Caso& c : {
             Caso{{2, -1}, {2, 0}, {0, -1}},
             Caso{{5, 1}, {4, 1}, {1, 0}},
             Caso{{2, 3.5f}, {2, 4}, {0, 1}},
             Caso{{-3, 2}, {0, 2}, {-1, 0}},
             // Equally near the bottom and the left edge: the first edge visited wins.
             Caso{{-1, -1}, {0, 0}, {0, -1}},
         }) {
        for (const auto* poligono : {&ccw, &cw}) {
            const PuntoCercano r = cercano(*poligono, c.p);
            EXPECT_EQ(r.punto, c.punto) << c.p.x << " " << c.p.y;
            if (poligono == &ccw || c.p != glm::vec2(-1, -1)) {
                EXPECT_EQ(r.normal, c.normal) << c.p.x << " " << c.p.y;
            }
        }
    }
    // In the clockwise square the left edge comes first.
    EXPECT_EQ(cercano(cw, {-1, -1}).normal, glm::vec2(-1, 0));
    EXPECT_EQ(cercano(std::vector<glm::vec2>{}, {3, 3}), (PuntoCercano{{0, 0}, {1, 0}}));
    EXPECT_EQ(cercano(std::vector<glm::vec2>{{1, 2}}, {3, 3}), (PuntoCercano{{1, 2}, {0, -1}}));
    // Two points: the edge and the closing edge back; the first is nearer to either side.
    EXPECT_EQ(cercano(std::vector<glm::vec2>{{0, 0}, {2, 0}}, {1, 1}).punto, glm::vec2(1, 0));
}

TEST(Elegir, DistanciaAEje) {
    const std::vector<glm::vec2> eje{{0, 0}, {4, 0}, {4, 4}};
    EXPECT_EQ(distancia_a_eje(std::vector<glm::vec2>{{1, 1}}, {0, 0}, {0, 0}), motor::mates::MAX);
    EXPECT_EQ(distancia_a_eje(eje, {2, -1}, {2, 1}), 0.0f); // crossing
    EXPECT_EQ(distancia_a_eje(eje, {2, 0}, {2, 1}), 0.0f);  // touching
    EXPECT_EQ(distancia_a_eje(eje, {2, 1}, {2, 1}), 1.0f);  // a point
    EXPECT_EQ(distancia_a_eje(eje, {6, 2}, {6, 2}), 2.0f);  // beside the second segment
    EXPECT_EQ(distancia_a_eje(eje, {1, 2}, {3, 2}), 1.0f);  // a segment's end to the axis
    EXPECT_EQ(distancia_a_eje(eje, {5, -1}, {5, -1}), std::sqrt(2.0f));
}

TEST(Elegir, RayoAColumnas) {
    const std::vector<glm::vec2> puntos{{0, 0}, {2, 0}, {4, 0}};
    const std::vector<float> altos{1.0f, 3.0f, 1.0f};
    struct Caso {
        const char* que;
        glm::vec3 o, d;
        float radio;
        std::optional<float> t;
    };
    for (const Caso& c : {
             Caso{"horizontal, first column", {-5, 0.5f, 0}, {1, 0, 0}, 0.3f, 5.0f},
             Caso{"horizontal above the low tops", {-5, 2.0f, 0}, {1, 0, 0}, 0.3f, 7.0f},
             Caso{"horizontal at a top + 0.2", {-5, 1.2f, 0}, {1, 0, 0}, 0.3f, 5.0f},
             Caso{"horizontal above every top", {-5, 3.3f, 0}, {1, 0, 0}, 0.3f, std::nullopt},
             Caso{"horizontal under the ground", {-5, -0.1f, 0}, {1, 0, 0}, 0.3f, std::nullopt},
             Caso{"beside the row", {-5, 0.5f, 0.3f}, {1, 0, 0}, 0.3f, std::nullopt},
             Caso{"just within the radius", {-5, 0.5f, 0.29f}, {1, 0, 0}, 0.3f, 5.0f},
             Caso{"vertical onto a column", {2.1f, 10, 0}, {0, -1, 0}, 0.3f, 6.8f},
             Caso{"vertical beside it", {2.4f, 10, 0}, {0, -1, 0}, 0.3f, std::nullopt},
             Caso{"up from above the tops", {0, 4, -1}, {0, 1, 1}, 0.3f, std::nullopt},
             Caso{"pointing away", {-5, 0.5f, 0}, {-1, 0, 0}, 0.3f, std::nullopt},
             Caso{"down onto the far side", {6, 1, 0}, {-1, -0.1f, 0}, 0.3f, 2.0f},
             Caso{"zero direction", {0, 0.5f, 0}, {0, 0, 0}, 0.3f, std::nullopt},
             Caso{"NaN origin", {NAN_F, 0.5f, 0}, {1, 0, 0}, 0.3f, std::nullopt},
         }) {
        const std::optional<float> t = rayo_a_columnas(c.o, c.d, puntos, altos, c.radio);
        ASSERT_EQ(t.has_value(), c.t.has_value()) << c.que;
        if (t) {
            EXPECT_NEAR(*t, *c.t, 1e-5f) << c.que;
        }
    }
    // Only as many columns as both lists hold; none at all gives none.
    EXPECT_EQ(rayo_a_columnas({-5, 0.5f, 0}, {1, 0, 0}, puntos, std::vector<float>{}, 0.3f),
              std::nullopt);
    EXPECT_NEAR(*rayo_a_columnas({5, 0.5f, 0}, {-1, 0, 0}, puntos, std::vector<float>{1, 1}, 0.3f),
                3.0f, 1e-5f);
}

// A hand-made building result, every measure chosen: a 4 m square outline (counter-clockwise,
// front edge along z = 0 facing −z), a few stones, three slates, a placed door (index 0) at
// x = 2 on the front and a refused window (index 1) at x = 2 on the back.
Mundo caja() {
    Mundo m = Mundo::nuevo();
    casas::Generada g;
    g.planta = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const auto piedra = [](glm::vec3 c) {
        return motor::piezas::Pieza{0, c, glm::vec3(0.4f), glm::quat(1, 0, 0, 0), glm::vec3(1)};
    };
    g.piedras = {
        piedra({1, 1, -0.1f}), // proud of the front face: top 1.2
        piedra({3, 1, 0.1f}),  // behind it
        piedra({2, 2.2f, 0}),  // over the door: top 2.4
        piedra({2, 2.2f, 4}),  // over the window
    };
    g.revoco.vertices.push_back({{1, 1.5f, 0.5f}, {0, 0, -1}, glm::vec3(1)});
    const glm::quat ladeada = glm::angleAxis(0.5f, glm::vec3(1, 0, 0));
    g.tejado.piezas = {
        {0, {2, 4, 2}, glm::vec3(0.5f), ladeada, glm::vec3(1)},           // over the middle
        {0, {2.3f, 1.9f, -0.3f}, glm::vec3(0.5f), ladeada, glm::vec3(1)}, // hanging at the door
        {0, {3.5f, 3.0f, -0.6f}, glm::vec3(0.5f), ladeada, glm::vec3(1)}, // in front of a stone
    };
    g.piedras.push_back(piedra({3.5f, 3.0f, -0.3f})); // under that slate
    casas::HuecoPuesto puerta;
    puerta.indice = 0;
    puerta.vano.centro = {2, 0};
    puerta.vano.direccion = {1, 0};
    puerta.vano.ancho = 1.0f;
    puerta.vano.alfeizar = 0.0f;
    puerta.vano.cima = 2.0f;
    puerta.vano.grosor = 0.5f;
    puerta.vano.puesto = true;
    casas::HuecoPuesto ventana = puerta;
    ventana.indice = 1;
    ventana.vano.centro = {2, 4};
    ventana.vano.direccion = {-1, 0};
    ventana.vano.alfeizar = 0.8f;
    ventana.vano.puesto = false;
    ventana.ventana = true;
    g.huecos = {ventana, puerta};
    m.edificios.push_back(prueba::edificio_de(1, g.planta));
    m.generadas.push_back(std::move(g));
    return m;
}

TEST(Elegir, RayosSobreUnaCajaHechaAMano) {
    const Mundo m = caja();
    const glm::vec3 z{0, 0, 1};
    const glm::vec3 hacia_atras{0, 0, -1};
    const glm::vec3 abajo{0, -1, 0};
    const glm::vec3 arriba_ladeada = glm::angleAxis(0.5f, glm::vec3(1, 0, 0)) * glm::vec3(0, 1, 0);
    struct Caso {
        const char* que;
        glm::vec3 o, d;
        std::optional<std::pair<glm::vec3, glm::vec3>> superficie;
        std::optional<EnMuro> muro;
        std::optional<Obra> obra;
    };
    const auto sup = [](glm::vec3 p, glm::vec3 n) { return std::optional(std::pair{p, n}); };
    const Obra caja0 = Obra::edificio(0);
    for (const Caso& c : {
             // The stone proud of the face is nearer than the wall point.
             Caso{"stone in front",
                  {1, 1, -5},
                  z,
                  sup({1, 1, -0.1f}, -z),
                  EnMuro{0, {1, 0}, 1},
                  caja0},
             // The stone behind the face: the wall point, with the outline's normal.
             Caso{"stone behind", {3, 1, -5}, z, sup({3, 1, 0}, -z), EnMuro{0, {3, 0}, 1}, caja0},
             // Above the proud stone's top but under the plaster vertex 0.5 m away.
             Caso{"plaster top",
                  {1, 1.45f, -5},
                  z,
                  sup({1, 1.45f, 0}, -z),
                  EnMuro{0, {1, 0}, 1.45f},
                  caja0},
             // Where nothing stands near the face the wall has no height.
             Caso{"no wall top", {3.9f, 1.9f, -5}, z, std::nullopt, std::nullopt, std::nullopt},
             // The door: only when nearer than the slate hanging in front of it.
             Caso{"door",
                  {1.8f, 1.0f, -5},
                  z,
                  sup({1.8f, 1, 0}, -z),
                  EnMuro{0, {1.8f, 0}, 1},
                  Obra::en_hueco(0, 0)},
             Caso{"door behind the eaves",
                  {2.1f, 1.9f, -5},
                  z,
                  sup({2.1f, 1.9f, -0.3f}, arriba_ladeada),
                  EnMuro{0, {2.1f, 0}, 1.9f},
                  caja0},
             // The refused window is never picked: the building is.
             Caso{"refused window",
                  {2, 1.2f, 9},
                  hacia_atras,
                  sup({2, 1.2f, 4}, z),
                  EnMuro{0, {2, 4}, 1.2f},
                  caja0},
             // The slate in front of a stone is found first.
             Caso{"slate before stone",
                  {3.5f, 3.0f, -5},
                  z,
                  sup({3.5f, 3.0f, -0.6f}, arriba_ladeada),
                  EnMuro{0, {3.5f, 0}, 3.0f},
                  caja0},
             // Straight down: every edge is parallel to the ray; the middle slate.
             Caso{"down", {2, 10, 2}, abajo, sup({2, 4, 2}, arriba_ladeada), std::nullopt, caja0},
             Caso{"up from above", {2, 5, -5}, {0, 1, 1}, std::nullopt, std::nullopt, std::nullopt},
             Caso{"from inside out",
                  {2, 1, 2},
                  hacia_atras,
                  std::nullopt,
                  std::nullopt,
                  std::nullopt},
             Caso{"zero direction",
                  {1, 1, -0.1f},
                  glm::vec3(0),
                  std::nullopt,
                  std::nullopt,
                  std::nullopt},
             Caso{"NaN direction",
                  {1, 1, -5},
                  {0, 0, NAN_F},
                  std::nullopt,
                  std::nullopt,
                  std::nullopt},
             Caso{
                 "infinite origin", {1, 1, -INFINITY}, z, std::nullopt, std::nullopt, std::nullopt},
         }) {
        SCOPED_TRACE(c.que);
        const auto s = m.superficie_en_rayo(c.o, c.d);
        ASSERT_EQ(s.has_value(), c.superficie.has_value());
        if (s) {
            EXPECT_NEAR(glm::length(s->first - c.superficie->first), 0.0f, 1e-5f);
            EXPECT_NEAR(glm::length(s->second - c.superficie->second), 0.0f, 1e-5f);
        }
        const auto w = m.muro_en_rayo(c.o, c.d);
        ASSERT_EQ(w.has_value(), c.muro.has_value());
        if (w) {
            EXPECT_EQ(w->edificio, c.muro->edificio);
            EXPECT_NEAR(glm::length(w->punto - c.muro->punto), 0.0f, 1e-5f);
            EXPECT_NEAR(w->y, c.muro->y, 1e-5f);
            EXPECT_EQ(m.muro_en_rayo(c.o, c.d, 0), w);
        }
        EXPECT_EQ(m.obra_en_rayo(c.o, c.d), c.obra);
        const auto e = m.edificio_en_rayo_a(c.o, c.d);
        EXPECT_EQ(e.has_value(), c.obra.has_value());
        const auto t = m.distancia_en_rayo(c.o, c.d);
        ASSERT_EQ(t.has_value(), c.superficie.has_value());
        if (t) {
            const glm::vec3 u = c.d / glm::length(c.d);
            EXPECT_NEAR(*t, glm::dot(u, c.superficie->first - c.o), 1e-4f);
        }
    }
    // A building index out of range restricts to nothing.
    EXPECT_EQ(m.muro_en_rayo({1, 1, -5}, z, 1), std::nullopt);
}

TEST(Elegir, DistanciaConHojas) {
    Mundo m = Mundo::nuevo();
    EXPECT_EQ(m.distancia_en_rayo({0, 1, -5}, {0, 0, 1}), std::nullopt);
    arboles::Generado g;
    arboles::hojas::Hoja h;
    h.posicion = {0, 1, 2};
    h.tamano = 0.3f;
    g.hojas = {h, h};
    g.hojas[1].posicion = {0, 1, 1};
    m.arboles.push_back(prueba::arbol(1));
    m.arboles_generados.push_back(g);
    EXPECT_NEAR(*m.distancia_en_rayo({0, 1, -5}, {0, 0, 2}), 6.0f, 1e-5f);
    EXPECT_NEAR(*m.distancia_en_rayo({0.25f, 1, -5}, {0, 0, 1}), 6.0f, 1e-5f);
    EXPECT_EQ(m.distancia_en_rayo({0.3f, 1, -5}, {0, 0, 1}), std::nullopt);
    // A surface nearer than the cards.
    Mundo c = caja();
    c.arboles = m.arboles;
    c.arboles_generados = m.arboles_generados;
    c.arboles_generados[0].hojas[0].posicion = {1, 1, -3};
    c.arboles_generados[0].hojas[1].posicion = {1, 1, 9};
    EXPECT_NEAR(*c.distancia_en_rayo({1, 1, -5}, {0, 0, 1}), 2.0f, 1e-5f);
    EXPECT_NEAR(*c.distancia_en_rayo({1, 1, 12}, {0, 0, -1}), 3.0f, 1e-5f);
    EXPECT_NEAR(*c.distancia_en_rayo({1, 1, 8}, {0, 0, -1}), 8.1f, 1e-5f); // through to a stone
}

} // namespace
} // namespace tarvel::mundo
