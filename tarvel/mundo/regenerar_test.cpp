#include "casas/hilos.hpp"
#include "motor/mates.hpp"
#include "tarvel/mundo.hpp"
#include "tarvel/tarvel_test.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <string>

namespace tarvel::mundo {
namespace {

constexpr float MAX = 3.4028235e38f;

// Whether a world's building results are its own, freshly generated among its neighbours.
std::uint64_t huella_de(const casas::Generada& g) {
    return casas::prueba::huella(g);
}

// --- walls among the buildings -------------------------------------------------------------------

TEST(Regenerar, SondaDelPieSinEdificiosEsElMayorFlotante) {
    Mundo m = Mundo::nuevo();
    for (const glm::vec2 p : {glm::vec2(0.0f), glm::vec2(-79.0f, 79.0f), glm::vec2(1e30f)}) {
        EXPECT_EQ(m.al_pie(p), MAX);
    }
    // With a building: negative inside its foot, positive just outside, the largest float far
    // off; an empty solid (a footprint too small to stand) is nowhere.
    m.poner_edificio(prueba::casa(1));
    m.poner_edificio(prueba::edificio_de(2, {{20, 0}, {20.5f, 0}, {20.5f, 0.5f}}));
    m.regenerar_todo();
    EXPECT_LT(m.al_pie({3.0f, 2.5f}), -1.0f);
    EXPECT_GT(m.al_pie({-0.3f, 2.5f}), 0.0f);
    EXPECT_LT(m.al_pie({-0.3f, 2.5f}), 0.5f);
    EXPECT_EQ(m.al_pie({20.2f, 0.2f}), MAX);
    EXPECT_EQ(m.al_pie({40.0f, 40.0f}), MAX);
}

TEST(Regenerar, ExtremosLlevadosDentroDelEdificio) {
    const muros::Muro muro = muros::Muro::por({{0, 0}, {2, 0}, {4, 0}}, 1, 1.2f);
    struct Caso {
        float d;      // the building-foot value at the last end
        float avance; // how far that end moves along +x
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Caso c :
         {Caso{0.3f, 0.72f}, Caso{0.4f, 0.87f}, Caso{0.01f, 0.285f}, Caso{0.41f, 0.0f},
          Caso{0.0f, 0.0f}, Caso{-0.2f, 0.0f}, Caso{MAX, 0.0f}, Caso{nan, 0.0f}}) {
        SCOPED_TRACE(c.d);
        const muros::Sonda pie = [&](glm::vec2 p) { return p.x > 3.0f ? c.d : MAX; };
        const auto copia = alargado_al_pie(muro, pie);
        ASSERT_EQ(copia.has_value(), c.avance > 0.0f);
        if (copia) {
            EXPECT_NEAR(copia->puntos.back().x, 4.0f + c.avance, 1e-5f);
            EXPECT_EQ(copia->puntos.back().y, 0.0f);
            EXPECT_EQ(copia->puntos.front(), muro.puntos.front());
            EXPECT_EQ(copia->alturas, muro.alturas);
        }
    }
    // Both ends, each along its own end segment; a closed wall and a single point never move.
    const muros::Sonda cerca = [](glm::vec2) { return 0.2f; };
    const auto ambos = alargado_al_pie(muros::Muro::por({{0, 0}, {0, 3}, {4, 3}}, 1, 1.2f), cerca);
    ASSERT_TRUE(ambos);
    EXPECT_NEAR(ambos->puntos[0].y, -0.57f, 1e-5f);
    EXPECT_NEAR(ambos->puntos[2].x, 4.57f, 1e-5f);
    EXPECT_FALSE(alargado_al_pie(prueba::muro_cuadrado(1), cerca));
    EXPECT_FALSE(alargado_al_pie(muros::Muro::por({{1, 1}}, 1, 1.2f), cerca));
    // Coinciding end points give no direction: the end stays.
    const auto quieto = alargado_al_pie(muros::Muro::por({{1, 1}, {1, 1}}, 1, 1.2f), cerca);
    ASSERT_TRUE(quieto);
    EXPECT_EQ(quieto->puntos[1], glm::vec2(1, 1));
}

TEST(Regenerar, MuroJuntoAUnEdificioEntraEnElYVuelveAlApartarlo) {
    Mundo m = Mundo::nuevo();
    const muros::Muro muro =
        muros::Muro::por({{-4.0f, 2.5f}, {-2.0f, 2.6f}, {-0.3f, 2.5f}}, 4, 1.2f);
    m.poner_muro(muro);
    m.poner_edificio(prueba::casa(1));
    m.regenerar_todo();
    const muros::Generado junto = m.muros_generados[0];
    ASSERT_FALSE(junto.recorrido.empty());
    EXPECT_GT(junto.recorrido.back().x, 0.0f); // carried into the house
    EXPECT_EQ(m.muros[0], muro);               // the stored wall never changes

    Mundo solo = Mundo::nuevo();
    solo.poner_muro(muro);
    solo.regenerar(0);
    EXPECT_LT(solo.muros_generados[0].recorrido.back().x, -0.2f);

    // The house moved away: the wall at its old foot is regenerated as if alone.
    m.edificios[0] = prueba::casa(1, 30.0f, 0.0f);
    m.regenerar_edificio(0);
    EXPECT_EQ(m.muros_generados[0], solo.muros_generados[0]);
    EXPECT_EQ(m.ocupacion, [&] {
        Mundo n = Mundo::nuevo();
        n.poner_muro(muro);
        n.poner_edificio(m.edificios[0]);
        n.regenerar_todo();
        return n.ocupacion;
    }());
}

TEST(Regenerar, SinCambioDeHuellaNoSeTocaElSuelo) {
    Mundo m = prueba::pueblo();
    m.regenerar_todo();
    const auto ocupacion = m.ocupacion;
    m.suelo_sucio.reset();
    m.regenerar(0);
    m.regenerar_valla(0);
    m.regenerar_arbol(0);
    m.regenerar_edificio(2);
    EXPECT_FALSE(m.suelo_sucio);
    EXPECT_EQ(m.ocupacion, ocupacion);
    m.reocupar(std::nullopt);
    EXPECT_FALSE(m.suelo_sucio);

    // A taller tree has a thicker trunk: its disc is refreshed and the ground marked.
    m.arboles[0].alto = 7.5f;
    m.regenerar_arbol(0);
    EXPECT_TRUE(m.suelo_sucio);
    EXPECT_TRUE(m.arboles_sucios);
}

TEST(Regenerar, TrazoDeCaminoRehaceLoQueToca) {
    Mundo m = Mundo::nuevo();
    m.poner_muro(prueba::muro_abierto(1, 3, 0.0f)); // x 0 … 3 along z = 0
    m.poner_muro(prueba::muro_abierto(2, 3, 10.0f));
    m.poner_valla(prueba::valla(3, 0.0f)); // x 0 … 4 along z = 0
    m.poner_valla(prueba::valla(4, 10.0f));
    const float r = m.radio + 0.5f;
    struct Caso {
        std::vector<glm::vec2> puntos;
        bool primeros; // the wall and fence along z = 0 are regenerated
    };
    for (const Caso& c : {Caso{{{1.0f, r - 0.05f}}, true}, Caso{{{1.0f, r + 0.05f}}, false},
                          Caso{{{-5.0f, -1.0f}, {5.0f, -1.0f}}, true}, Caso{{}, false}}) {
        m.muros_generados.assign(2, {});
        m.vallas_generadas.assign(2, {});
        m.rehacer_tocados(c.puntos);
        EXPECT_EQ(!m.muros_generados[0].vacio(), c.primeros);
        EXPECT_EQ(!m.vallas_generadas[0].piezas.empty(), c.primeros);
        EXPECT_TRUE(m.muros_generados[1].vacio());
        EXPECT_TRUE(m.vallas_generadas[1].piezas.empty());
    }
}

TEST(DistanciaAEje, Casos) {
    const std::vector<glm::vec2> eje{{0, 0}, {4, 0}, {4, 4}};
    struct Caso {
        glm::vec2 a, b;
        float d;
    };
    for (const Caso c : {Caso{{2, 1}, {2, 1}, 1.0f},  // a point
                         Caso{{2, -1}, {2, 1}, 0.0f}, // crossing
                         Caso{{5, 2}, {7, 2}, 1.0f},  // beside the second segment
                         Caso{{6, 6}, {6, 6}, std::sqrt(8.0f)},
                         Caso{{4, 0}, {6, 0}, 0.0f}}) { // touching at a corner
        EXPECT_NEAR(distancia_a_eje(eje, c.a, c.b), c.d, 1e-6f);
    }
    EXPECT_EQ(distancia_a_eje(std::vector<glm::vec2>{{0, 0}}, {0, 0}, {0, 0}), MAX);
    EXPECT_EQ(distancia_a_eje({}, {0, 0}, {1, 1}), MAX);
}

// --- buildings among their neighbours ------------------------------------------------------------

TEST(Regenerar, PlantaDeMenosDeUnMetroCuadrado) {
    Mundo m = Mundo::nuevo();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& planta :
         std::vector<std::vector<glm::vec2>>{{{0, 0}, {0.9f, 0}, {0.9f, 0.9f}, {0, 0.9f}},
                                             {{0, 0}, {10, 0}, {20, 0}},
                                             {{0, 0}, {nan, 0}, {4, 4}, {0, 4}},
                                             {}}) {
        const casas::Edificio e = prueba::edificio_de(1, planta);
        const Construida c = m.construir_en(0, e, e.solido(), false, 0);
        EXPECT_EQ(c.propia, casas::Generada{});
        EXPECT_EQ(c.mostrada, casas::Generada{});
        EXPECT_FALSE(c.valido);
    }
}

TEST(Regenerar, EmpateDeAlturasLoGanaElPosterior) {
    struct Caso {
        float alto; // of the second house; the first is 2.6 m
        bool manda; // the second prevails over the first
    };
    for (const Caso c :
         {Caso{2.6f, true}, Caso{2.605f, true}, Caso{3.0f, true}, Caso{2.3f, false}}) {
        SCOPED_TRACE(c.alto);
        Mundo m = Mundo::nuevo();
        for (const casas::Edificio& e : casas::prueba::pareadas(c.alto)) {
            m.poner_edificio(e);
            m.solidos.back() = e.solido();
        }
        const auto de0 = m.vecinos_de(0, m.solidos[0]);
        const auto de1 = m.vecinos_de(1, m.solidos[1]);
        ASSERT_EQ(de0.size(), 1u);
        ASSERT_EQ(de1.size(), 1u);
        EXPECT_EQ(de0[0].solido.get(), &m.solidos[1]);
        EXPECT_EQ(de0[0].manda != 0, c.manda);
        EXPECT_EQ(de1[0].manda != 0, !c.manda);
    }
}

TEST(Regenerar, VecinosYAlrededor) {
    Mundo m = Mundo::nuevo();
    m.poner_edificio(prueba::casa(1, 0.0f, 0.0f));
    m.poner_edificio(prueba::casa(2, 5.9f, 0.0f)); // within 0.1 m of the first box
    m.poner_edificio(prueba::casa(3, 30.0f, 0.0f));
    m.poner_edificio(prueba::edificio_de(4, {{3, 3}, {3.5f, 3}, {3.5f, 3.5f}})); // empty solid
    for (std::size_t i = 0; i < 4; ++i) {
        m.solidos[i] = m.edificios[i].solido();
    }
    ASSERT_TRUE(m.solidos[3].vacio());
    EXPECT_EQ(m.vecinos_de(0, m.solidos[0]).size(), 1u);
    EXPECT_TRUE(m.vecinos_de(2, m.solidos[2]).empty());
    EXPECT_TRUE(m.vecinos_de(3, m.solidos[0]).size() == 2u); // by the solid asked about
    EXPECT_TRUE(m.vecinos_de(0, Solido{}).empty());

    // Around a move from beside the second house to beside the third: both, in index order.
    const Solido junto_al_tercero = prueba::casa(1, 24.1f, 0.0f).solido();
    EXPECT_EQ(m.alrededor(0, m.solidos[0], &junto_al_tercero), (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(m.alrededor(0, m.solidos[0], nullptr), (std::vector<std::size_t>{1}));
    EXPECT_EQ(m.alrededor(0, Solido{}, &junto_al_tercero), (std::vector<std::size_t>{2}));
}

TEST(Regenerar, EdificioQueNoSeSostieneSeVeRojo) {
    Mundo m = Mundo::nuevo();
    casas::Edificio e = casas::prueba::casa_con_huecos(2.0f); // walls under 2.2 m
    ASSERT_FALSE(e.valido());
    const Construida c = m.construir_en(0, e, e.solido(), false, 0);
    EXPECT_FALSE(c.valido);
    ASSERT_FALSE(c.propia.piedras.empty());
    ASSERT_FALSE(c.propia.carpinteria.malla.vertices.empty());
    const auto rojo = [](glm::vec3 x) {
        const float k = (x.x + x.y + x.z) / 3.0f;
        return glm::vec3(0.8f * k + 0.2f, 0.2f * k, 0.17f * k);
    };
    const auto piezas = [&](const auto& a, const auto& b) {
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k) EXPECT_EQ(b[k].color, rojo(a[k].color));
    };
    const auto malla = [&](const motor::malla::Malla& a, const motor::malla::Malla& b) {
        ASSERT_EQ(a.vertices.size(), b.vertices.size());
        for (std::size_t k = 0; k < a.vertices.size(); ++k) {
            EXPECT_EQ(b.vertices[k].color, rojo(a.vertices[k].color));
            EXPECT_EQ(b.vertices[k].posicion, a.vertices[k].posicion);
        }
    };
    piezas(c.propia.piedras, c.mostrada.piedras);
    piezas(c.propia.tejado.piezas, c.mostrada.tejado.piezas);
    piezas(c.propia.carpinteria.piezas, c.mostrada.carpinteria.piezas);
    malla(c.propia.malla, c.mostrada.malla);
    malla(c.propia.revoco, c.mostrada.revoco);
    malla(c.propia.tejado.tablero, c.mostrada.tejado.tablero);
    malla(c.propia.tejado.hierro, c.mostrada.tejado.hierro);
    EXPECT_EQ(c.mostrada.carpinteria.malla, c.propia.carpinteria.malla); // glass
    EXPECT_TRUE(c.mostrada.planta.empty());
    EXPECT_FALSE(c.propia.planta.empty());
    // The same red when it is recomputed as a neighbour.
    m.poner_edificio(e);
    m.regenerar_todo();
    EXPECT_EQ(huella_de(m.generadas[0]), huella_de(c.mostrada));
    const Reunida r = m.reunido(0);
    EXPECT_FALSE(r.propia);
    EXPECT_EQ(huella_de(r.mostrada), huella_de(c.mostrada));
}

// The threaded suites: their names hold "Hilos" so that the thread-sanitizer run picks them.

TEST(RegenerarHilos, ApartarUnVecinoDevuelveSusHuecosYVolverLosTapa) {
    Mundo m = prueba::pueblo();
    m.regenerar_todo();
    const auto escondido = [&] {
        const casas::HuecoPuesto& h = m.propias[0].huecos.at(1);
        return h.vano.rechazo == muros::Rechazo::Union;
    };
    ASSERT_TRUE(escondido()); // the window on the shared gable, behind the taller house
    const std::uint64_t propia = huella_de(m.propias[0]);
    const std::uint64_t mostrada = huella_de(m.generadas[0]);
    const casas::Edificio b = m.edificios[1];

    m.edificios[1] = prueba::casa(2, 5.5f, 30.0f);
    m.edificios[1].alto = 3.6f;
    m.regenerar_edificio(1);
    EXPECT_FALSE(escondido());
    EXPECT_TRUE(m.propias[0].huecos[1].vano.puesto);
    EXPECT_NE(huella_de(m.generadas[0]), mostrada);

    m.edificios[1] = b;
    m.regenerar_edificio(1);
    EXPECT_TRUE(escondido());
    EXPECT_EQ(huella_de(m.propias[0]), propia);
    EXPECT_EQ(huella_de(m.generadas[0]), mostrada);
}

TEST(RegenerarHilos, SinUnionesCadaUnoSoloYSinCortar) {
    Mundo m = prueba::pueblo();
    m.uniones_activas = false;
    m.regenerar_todo();
    const auto igual_que_suya = [&](std::size_t j) {
        return huella_de(m.generadas[j]) == huella_de(m.propias[j]);
    };
    EXPECT_TRUE(igual_que_suya(0));
    EXPECT_TRUE(igual_que_suya(1));
    EXPECT_TRUE(m.propias[0].huecos.at(1).vano.puesto);
    // The neighbour is still recomputed, alone: nothing to hide, nothing to cut.
    const std::uint64_t antes = huella_de(m.propias[0]);
    m.edificios[1].tejado.color = 3;
    m.regenerar_edificio(1);
    EXPECT_EQ(huella_de(m.propias[0]), antes);
    EXPECT_TRUE(igual_que_suya(0));
    EXPECT_TRUE(igual_que_suya(1));
}

TEST(RegenerarHilos, TodoEsIgualEnCadaVueltaYConCualquierNumeroDeHilos) {
    std::optional<std::uint64_t> primera;
    for (const std::size_t hilos : {1u, 2u, 8u}) {
        SCOPED_TRACE(hilos);
        const casas::hilos::Limite limite(hilos);
        Mundo m = prueba::pueblo();
        m.regenerar_todo();
        ASSERT_EQ(m.historia.pasos.size(), 1u);
        const std::uint64_t h = prueba::huella(m);
        if (!primera) {
            primera = h;
        }
        EXPECT_EQ(h, *primera);
    }

    // The same as regenerating each object alone, in list order, once the solids stand: each
    // building then also recomputes its neighbours on worker threads.
    Mundo m = prueba::pueblo();
    for (std::size_t j = 0; j < m.edificios.size(); ++j) {
        m.solidos[j] = m.edificios[j].solido();
    }
    for (std::size_t j = 0; j < m.muros.size(); ++j) m.regenerar(j);
    for (std::size_t j = 0; j < m.edificios.size(); ++j) m.regenerar_edificio(j);
    for (std::size_t j = 0; j < m.vallas.size(); ++j) m.regenerar_valla(j);
    for (std::size_t j = 0; j < m.arboles.size(); ++j) m.regenerar_arbol(j);
    EXPECT_EQ(prueba::huella(m), *primera);
}

TEST(RegenerarHilos, UnVecinoQueFallaHaceFallarLaOperacion) {
    Mundo m = Mundo::nuevo();
    for (const casas::Edificio& e : casas::prueba::pareadas()) {
        m.poner_edificio(e);
    }
    m.regenerar_todo();
    const casas::Generada antes = m.generadas[0];
    // Lists no longer parallel: the neighbour's job cannot find its own result.
    m.propias.pop_back();
    try {
        m.regenerar_edificio(0);
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "el hilo de un vecino");
        EXPECT_THROW(std::rethrow_if_nested(e), std::out_of_range);
    }
    EXPECT_EQ(m.generadas[0], antes);
}

} // namespace
} // namespace tarvel::mundo
