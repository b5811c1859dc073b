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
             Caso{"behind the origin", {5, 0.5f, 0}, {1, 0, 0}, 0.3f, std::nullopt},
         }) {
        const std::optional<float> t = rayo_a_columnas(c.o, c.d, puntos, altos, c.radio);
        ASSERT_EQ(t.has_value(), c.t.has_value()) << c.que;
        if (t) {
            EXPECT_NEAR(*t, *c.t, 1e-5f) << c.que;
        }
    }
    // A column of no finite height is never hit.
    EXPECT_EQ(rayo_a_columnas({-5, 0.5f, 0}, {1, 0, -0.01f}, puntos,
                              std::vector<float>{NAN_F, NAN_F, NAN_F}, 0.3f),
              std::nullopt);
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
        piedra({0.5f, 1, 0}),  // centred on the front face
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
             // A slanting ray meets the stone centred on the face as far along as the wall
             // point: the stone stays, with −d as its normal.
             Caso{"tie",
                  {-2.5f, 1, -4},
                  {0.6f, 0, 0.8f},
                  sup({0.5f, 1, 0}, {-0.6f, 0, -0.8f}),
                  EnMuro{0, {0.5f, 0}, 1},
                  caja0},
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

TEST(Elegir, RayosSobreLaEscena) {
    const Mundo m = prueba::escena_elegir();
    ASSERT_TRUE(m.generadas[0].huecos[0].vano.puesto);  // the door
    ASSERT_FALSE(m.generadas[0].huecos[1].vano.puesto); // the window at the corner
    struct Caso {
        const char* que;
        glm::vec3 o, d;
        std::optional<Obra> obra;
        bool muro; // a building wall point
        bool superficie;
    };
    const glm::vec3 a_la_puerta{3.0f, 2.0f, 0.0f};
    for (const Caso& c : {
             // From 3 m out the ray passes under the eaves onto the door; from 1 m it meets the
             // overhanging slates first.
             Caso{"door",
                  {3, 3.5f, -3},
                  a_la_puerta - glm::vec3(3, 3.5f, -3),
                  Obra::en_hueco(0, 0),
                  true,
                  true},
             Caso{"door under the eaves",
                  {3, 3.5f, -1},
                  a_la_puerta - glm::vec3(3, 3.5f, -1),
                  Obra::edificio(0),
                  true,
                  true},
             Caso{"refused window", {0.5f, 1.5f, 10}, {0, 0, -1}, Obra::edificio(0), true, true},
             Caso{"down on the roof", {3, 20, 2.5f}, {0, -1, 0}, Obra::edificio(0), false, true},
             Caso{"free wall", {11, 0.6f, -8}, {0, 0, 1}, Obra::muro(0), false, true},
             Caso{"fence", {2, 5, 8}, {0, -1, 0}, Obra::valla(0), false, false},
             Caso{"tree", {-6, 2.5f, 0}, {0, 0, 1}, Obra::arbol(0), false, false},
             Caso{"parallel to the front", {-5, 1, -1}, {1, 0, 0}, std::nullopt, false, false},
             Caso{"up from above", {3, 8, -5}, {0, 1, 1}, std::nullopt, false, false},
             Caso{"away from everything", {50, 1, 50}, {1, 0, 0}, std::nullopt, false, false},
             // Standing in the wall's column with no direction: nothing, not a hit at t = 0.
             Caso{"zero direction in a column",
                  {11, 0.6f, -3},
                  glm::vec3(0),
                  std::nullopt,
                  false,
                  false},
         }) {
        SCOPED_TRACE(c.que);
        EXPECT_EQ(m.obra_en_rayo(c.o, c.d), c.obra);
        const std::optional<EnMuro> w = m.muro_en_rayo(c.o, c.d);
        EXPECT_EQ(w.has_value(), c.muro);
        if (w) {
            EXPECT_EQ(w->edificio, 0u);
            EXPECT_EQ(m.muro_en_rayo(c.o, c.d, 0), w);
        }
        EXPECT_EQ(m.superficie_en_rayo(c.o, c.d).has_value(), c.superficie);
        const bool edificio =
            c.obra && (c.obra->tipo == Obra::Tipo::Edificio || c.obra->tipo == Obra::Tipo::Hueco);
        EXPECT_EQ(m.edificio_en_rayo_a(c.o, c.d).has_value(), edificio);
        // The leaf cards count for the distance only.
        const bool hojas = c.obra == Obra::arbol(0);
        EXPECT_EQ(m.distancia_en_rayo(c.o, c.d).has_value(), c.superficie || hojas);
    }
}

TEST(Elegir, ObjetosCercanos) {
    Mundo m = Mundo::nuevo();
    m.poner_muro(prueba::muro_abierto(1, 3, 0.0f));
    m.poner_muro(prueba::muro_abierto(2, 3, 2.0f));
    m.poner_muro(muros::Muro::por({{20, 0}}, 3, 1.2f)); // one point: no axis
    m.poner_valla(prueba::valla(4, 8.0f));
    m.poner_valla(prueba::valla(5, 9.5f));
    m.poner_arbol({30, 0, 6, 4.0f, 0});
    m.poner_arbol({32, 0, 7, 4.0f, 0});
    m.regenerar_todo();
    m.poner_muro(prueba::muro_abierto(8, 3, 1.0f)); // a placeholder, nothing generated
    using O = std::optional<std::size_t>;
    struct Caso {
        const char* que;
        glm::vec2 p;
        O muro, valla, arbol;
    };
    for (const Caso& c : {
             Caso{
                 "between the walls: the lower index", {1.5f, 1.0f}, 0, std::nullopt, std::nullopt},
             Caso{"nearer the second wall", {1.5f, 1.1f}, 1, std::nullopt, std::nullopt},
             Caso{"just within a wall's reach", {1.5f, -1.19f}, 0, std::nullopt, std::nullopt},
             Caso{"at a wall's reach", {1.5f, -1.2f}, std::nullopt, std::nullopt, std::nullopt},
             Caso{"between the fences", {1.0f, 8.75f}, std::nullopt, 0, std::nullopt},
             Caso{"at a fence's reach", {1.0f, 10.5f}, std::nullopt, std::nullopt, std::nullopt},
             Caso{"just within it", {1.0f, 10.49f}, std::nullopt, 1, std::nullopt},
             Caso{"between the trees", {31.0f, 0.0f}, std::nullopt, std::nullopt, 0},
             Caso{"within 0.4 × alto", {32.0f, 1.59f}, std::nullopt, std::nullopt, 1},
             Caso{"at 0.4 × alto", {32.0f, 1.6f}, std::nullopt, std::nullopt, std::nullopt},
             Caso{"by the one-point wall", {20.0f, 0.0f}, std::nullopt, std::nullopt, std::nullopt},
             Caso{"not finite", {NAN_F, 1.0f}, std::nullopt, std::nullopt, std::nullopt},
         }) {
        SCOPED_TRACE(c.que);
        EXPECT_EQ(m.muro_cerca(c.p), c.muro);
        EXPECT_EQ(m.valla_cerca(c.p), c.valla);
        EXPECT_EQ(m.arbol_cerca(c.p), c.arbol);
    }
}

TEST(Elegir, EdificioCerca) {
    const Mundo e = prueba::escena_elegir();
    EXPECT_EQ(e.edificio_cerca(3.0f, 2.5f, 0.6f), 0u);
    EXPECT_EQ(e.edificio_cerca(3.0f, -0.5f, 0.6f), 0u);
    EXPECT_EQ(e.edificio_cerca(3.0f, -0.7f, 0.6f), std::nullopt);
    EXPECT_EQ(e.edificio_cerca(NAN_F, 2.5f, 0.6f), std::nullopt);

    // Two overlapping results: the later one wins; one with no outline (red) is found by its
    // footprint; an entry with no result at all is not found.
    Mundo m = caja();
    m.edificios.push_back(m.edificios[0]);
    m.generadas.push_back(m.generadas[0]);
    EXPECT_EQ(m.edificio_cerca(2.0f, 2.0f, 0.6f), 1u);
    m.generadas[1].planta.clear();
    m.edificios[1].planta = {{10, 0}, {12, 0}, {12, 2}, {10, 2}};
    EXPECT_EQ(m.edificio_cerca(2.0f, 2.0f, 0.6f), 0u);
    EXPECT_EQ(m.edificio_cerca(12.5f, 1.0f, 0.6f), 1u);
    m.generadas[1] = {};
    EXPECT_EQ(m.edificio_cerca(11.0f, 1.0f, 0.6f), std::nullopt);
}

TEST(Elegir, CurvaYFantasma) {
    const Mundo m = prueba::escena_elegir();
    EXPECT_EQ(m.curva_de(Obra::muro(0)), m.muros[0].curva());
    EXPECT_EQ(m.curva_de(Obra::edificio(0)), m.edificios[0].muro().curva());
    EXPECT_EQ(m.curva_de(Obra::valla(0)), m.vallas[0].curva());
    for (const Obra o :
         {Obra::arbol(0), Obra::en_hueco(0, 0), Obra::muro(1), Obra::valla(3), Obra::edificio(1)}) {
        EXPECT_EQ(m.curva_de(o), std::nullopt);
    }

    // The wall runs (9, −3), (11, −3), (13, −3): midway between its first two points a ghost,
    // near a point none.
    const muros::trazo::Curva c = m.muros[0].curva();
    const auto muestra = [&](float x) {
        std::size_t k = 0;
        for (std::size_t i = 0; i < c.puntos.size(); ++i) {
            if (std::fabs(c.puntos[i].x - x) < std::fabs(c.puntos[k].x - x)) k = i;
        }
        return k;
    };
    const std::size_t medio = muestra(10.0f);
    const auto f = m.fantasma_en(Obra::muro(0), c, medio);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->obra, Obra::muro(0));
    EXPECT_EQ(f->tramo, 0u);
    EXPECT_EQ(f->punto, c.puntos[medio]);
    EXPECT_EQ(f->alto, c.alturas[medio]);
    EXPECT_EQ(m.fantasma_en(Obra::muro(0), c, muestra(12.0f))->tramo, 1u);
    EXPECT_EQ(m.fantasma_en(Obra::muro(0), c, muestra(10.8f)), std::nullopt);
    EXPECT_EQ(m.fantasma_en(Obra::muro(0), c, muestra(9.0f)), std::nullopt);
    EXPECT_EQ(m.fantasma_en(Obra::muro(0), c, c.puntos.size()), std::nullopt);
    EXPECT_EQ(m.fantasma_en(Obra::muro(4), c, medio), std::nullopt);
    EXPECT_EQ(m.fantasma_en(Obra::arbol(0), c, medio), std::nullopt);
}

TEST(Elegir, Apuntar) {
    Mundo m = prueba::escena_elegir();
    const Tirador t = Tirador::de(Tirador::Tipo::PieMuro, 0, 1);
    const tiradores::Fantasma f{Obra::muro(0), 0, {10, -3}, 1.2f};
    const auto con_tiradores = [&] {
        m.tiradores_elegidos = {t};
        m.fantasma = f;
        m.tirador_pulsado = t;
    };

    // None against none keeps the picked handles and the ghost.
    con_tiradores();
    m.panel = Obra::muro(0);
    m.apuntar(std::nullopt);
    EXPECT_EQ(m.seleccion, std::nullopt);
    EXPECT_EQ(m.panel, std::nullopt);
    EXPECT_EQ(m.tiradores_elegidos.size(), 1u);
    EXPECT_EQ(m.fantasma, f);
    EXPECT_EQ(m.tirador_pulsado, std::nullopt);

    // Another object clears them; the same one again keeps them.
    con_tiradores();
    m.apuntar(Obra::muro(0));
    EXPECT_EQ(m.seleccion, Obra::muro(0));
    EXPECT_EQ(m.panel, Obra::muro(0));
    EXPECT_TRUE(m.tiradores_elegidos.empty());
    EXPECT_EQ(m.fantasma, std::nullopt);
    con_tiradores();
    m.apuntar(Obra::muro(0));
    EXPECT_EQ(m.tiradores_elegidos.size(), 1u);
    EXPECT_EQ(m.fantasma, f);
    EXPECT_EQ(m.tirador_pulsado, std::nullopt);

    // An opening: its sizes' fits, a door three of them, its own size fitting.
    m.apuntar(Obra::en_hueco(0, 0));
    EXPECT_EQ(m.panel, Obra::en_hueco(0, 0));
    ASSERT_EQ(m.caben.size(), 3u);
    EXPECT_TRUE(m.caben[0]);
    EXPECT_EQ(m.caben, m.tamanos_que_caben(0, 0));
    // Another opening of the same building is a change; a window is offered four sizes.
    con_tiradores();
    m.apuntar(Obra::en_hueco(0, 1));
    EXPECT_TRUE(m.tiradores_elegidos.empty());
    EXPECT_EQ(m.caben.size(), 4u);
    // Out of range: the panel is set, the fits are kept.
    const std::vector<bool> caben = m.caben;
    for (const Obra o : {Obra::en_hueco(0, 2), Obra::en_hueco(1, 0)}) {
        m.apuntar(o);
        EXPECT_EQ(m.panel, o);
        EXPECT_EQ(m.seleccion, o);
        EXPECT_EQ(m.caben, caben);
    }
}

TEST(Elegir, Plantar) {
    Mundo m = Mundo::nuevo();
    m.panel = Obra::muro(3);
    m.tiradores_elegidos = {Tirador::de(Tirador::Tipo::PieArbol, 0)};
    m.plantar(NAN_F, 1.0f);
    m.plantar(1.0f, 2e6f);
    EXPECT_TRUE(m.arboles.empty());
    EXPECT_EQ(m.historia.pasos.size(), 1u);

    m.plantar(1.0f, 2.0f);
    m.tirador_pulsado = Tirador::de(Tirador::Tipo::PieArbol, 0);
    m.plantar(5.0f, 2.0f);
    ASSERT_EQ(m.arboles.size(), 2u);
    ASSERT_TRUE(prueba::paralelas(m));
    EXPECT_EQ(m.arboles[0], (arboles::Arbol{1.0f, 2.0f, 1, 4.0f, 0}));
    EXPECT_EQ(m.arboles[1], (arboles::Arbol{5.0f, 2.0f, 2, 4.0f, 0}));
    EXPECT_FALSE(m.arboles_generados[1].hojas.empty());
    EXPECT_EQ(m.seleccion, Obra::arbol(1));
    EXPECT_EQ(m.panel, Obra::muro(3));
    EXPECT_TRUE(m.tiradores_elegidos.empty());
    EXPECT_EQ(m.tirador_pulsado, std::nullopt);
    EXPECT_EQ(m.historia.pasos.size(), 3u);
    EXPECT_EQ(m.arbol_cerca({5.0f, 2.5f}), 1u);

    // Among other objects the seed is one more than the largest.
    Mundo e = prueba::escena_elegir();
    e.plantar(-10.0f, -10.0f);
    EXPECT_EQ(e.arboles.back().semilla, 5u);
}

} // namespace
} // namespace tarvel::mundo
