#include "tarvel/mundo.hpp"
#include "tarvel/tarvel_test.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace tarvel::mundo {
namespace {

using prueba::paralelas;
using T = Tirador::Tipo;

TEST(Mundo, NuevoEstaVacioConSusMedidas) {
    const Mundo m = Mundo::nuevo();
    EXPECT_EQ(m.herramienta, herramientas::Muro);
    EXPECT_EQ(m.radio, 1.1f);
    EXPECT_EQ(m.iman, 0.8f);
    EXPECT_EQ(m.ojo, glm::vec2(0.0f, 100.0f));
    EXPECT_TRUE(m.uniones_activas && m.hierba && m.copas && m.arboles_sucios);
    EXPECT_FALSE(m.recto || m.quitando);
    EXPECT_FALSE(m.seleccion || m.panel || m.fantasma || m.trazo || m.suelo_sucio);
    ASSERT_EQ(m.historia.pasos.size(), 1u);
    EXPECT_EQ(m.historia.actual, 0u);
    EXPECT_FALSE(m.historia.pasos[0].accion);
    EXPECT_EQ(m.caminos.lado, 1280u);
    EXPECT_EQ(m.ocupacion.lado, 1280u);
    EXPECT_EQ(m.ocupacion.origen, glm::vec2(-80.0f, -80.0f));
    EXPECT_EQ(m.ocupacion.celda, 0.125f);
    EXPECT_TRUE(m.muros.empty() && m.edificios.empty() && m.vallas.empty() && m.arboles.empty());
}

TEST(Mundo, SemillasNuevas) {
    Mundo m = Mundo::nuevo();
    EXPECT_EQ(m.semilla_nueva(), 1u);
    m.poner_muro(prueba::muro_abierto(m.semilla_nueva()));
    EXPECT_EQ(m.muros[0].semilla, 1u);
    m.poner_arbol(prueba::arbol(m.semilla_nueva()));
    EXPECT_EQ(m.arboles[0].semilla, 2u);
    // Seeds of every kind count, compared unsigned.
    m.poner_valla(prueba::valla(std::uint64_t{1} << 63));
    m.poner_edificio(prueba::casa(7));
    EXPECT_EQ(m.semilla_nueva(), (std::uint64_t{1} << 63) + 1);
    // Deleting the object with the highest seed gives its seed back.
    EXPECT_TRUE(m.sacar(Obra::valla(0)));
    EXPECT_EQ(m.semilla_nueva(), 8u);
}

// Adding and removing objects of every kind in mixed orders keeps the lists parallel, and a
// removal takes the results at the object's own index.
TEST(Mundo, ListasParalelas) {
    struct Caso {
        std::string nombre;
        std::string pasos; // m w v a: add a wall, building, fence, tree; M W V A: remove the first
    };
    const std::vector<Caso> casos{
        {"uno de cada", "mwvaMWVA"},
        {"mezcla", "mmwwvvaaWmAaVvMw"},
        {"quitar de vacio", "MWVAmMM"},
        {"muchos", "aaaaAAwwwWWvvmmmVMMMAA"},
    };
    for (const Caso& c : casos) {
        Mundo m = Mundo::nuevo();
        for (char p : c.pasos) {
            const std::uint64_t s = m.semilla_nueva();
            switch (p) {
            case 'm':
                m.poner_muro(prueba::muro_abierto(s));
                break;
            case 'w':
                m.poner_edificio(prueba::casa(s));
                break;
            case 'v':
                m.poner_valla(prueba::valla(s));
                break;
            case 'a':
                m.poner_arbol(prueba::arbol(s));
                break;
            case 'M':
                m.sacar(Obra::muro(0));
                break;
            case 'W':
                m.sacar(Obra::edificio(0));
                break;
            case 'V':
                m.sacar(Obra::valla(0));
                break;
            case 'A':
                m.sacar(Obra::arbol(0));
                break;
            }
            ASSERT_TRUE(paralelas(m)) << c.nombre << " at " << p;
        }
    }

    // Results follow their objects.
    Mundo m = Mundo::nuevo();
    for (std::uint64_t s = 1; s <= 3; ++s) {
        m.poner_arbol(prueba::arbol(s, static_cast<float>(s)));
        m.arboles_generados.back().ramas = s;
    }
    EXPECT_TRUE(m.sacar(Obra::arbol(1)));
    EXPECT_EQ(m.arboles_generados[1].ramas, 3u);
    EXPECT_EQ(m.arboles[1].semilla, 3u);
}

TEST(Mundo, ObraFueraDeRangoNoNombraNada) {
    Mundo m = Mundo::nuevo();
    m.poner_edificio(prueba::casa(1));
    m.edificios[0].huecos.emplace_back();
    const std::size_t enorme = std::numeric_limits<std::size_t>::max();
    EXPECT_TRUE(m.existe(Obra::edificio(0)));
    EXPECT_TRUE(m.existe(Obra::en_hueco(0, 0)));
    for (const Obra& o : {Obra::muro(0), Obra::edificio(1), Obra::valla(enorme), Obra::arbol(3),
                          Obra::en_hueco(0, 1), Obra::en_hueco(enorme, 0)}) {
        EXPECT_FALSE(m.existe(o));
        EXPECT_FALSE(m.sacar(o));
        EXPECT_FALSE(m.anadir({o, enorme, {1.0f, 1.0f}, 1.0f}));
        EXPECT_FALSE(m.huella(o));
    }
    EXPECT_FALSE(m.sacar(Obra::en_hueco(0, 0))); // an opening is not a list object
    EXPECT_TRUE(m.eje(5).empty());
    EXPECT_TRUE(paralelas(m));
    EXPECT_EQ(m.edificios.size(), 1u);
    EXPECT_EQ(m.historia.pasos.size(), 1u);
}

TEST(Mundo, TextoDeUnaObra) {
    EXPECT_EQ(texto(Obra::muro(3)), "Muro(3)");
    EXPECT_EQ(texto(Obra::edificio(0)), "Edificio(0)");
    EXPECT_EQ(texto(Obra::valla(12)), "Valla(12)");
    EXPECT_EQ(texto(std::optional{Obra::arbol(1)}), "Some(Arbol(1))");
    EXPECT_EQ(texto(Obra::en_hueco(0, 2)), "Hueco { edificio: 0, hueco: 2 }");
    EXPECT_EQ(texto(std::optional<Obra>{}), "None");
}

TEST(Mundo, SeleccionarYCambiarDeHerramienta) {
    Mundo m = Mundo::nuevo();
    const Tirador t = Tirador::de(T::Esquina, 0, 2);
    const tiradores::Fantasma f{Obra::edificio(0), 1, {0.0f, 0.0f}, 0.0f};
    const auto elegir = [&](Obra o) {
        m.seleccionar(o);
        m.tiradores_elegidos = {t};
        m.fantasma = f;
    };

    elegir(Obra::en_hueco(0, 1));
    m.seleccionar(Obra::en_hueco(0, 1)); // the same object keeps handles and ghost
    EXPECT_EQ(m.tiradores_elegidos.size(), 1u);
    EXPECT_TRUE(m.fantasma);
    m.seleccionar(Obra::en_hueco(0, 2)); // another opening of the same building is a change
    EXPECT_TRUE(m.tiradores_elegidos.empty());
    EXPECT_FALSE(m.fantasma);
    EXPECT_EQ(m.seleccion, Obra::en_hueco(0, 2));

    elegir(Obra::muro(0));
    m.seleccionar(std::nullopt);
    EXPECT_TRUE(m.tiradores_elegidos.empty());
    EXPECT_FALSE(m.fantasma || m.seleccion);

    elegir(Obra::arbol(4));
    m.panel = Obra::arbol(4);
    m.tirador_pulsado = t;
    m.pincel = glm::vec2(1.0f);
    m.pincel_desgaste = std::pair{glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f)};
    m.hueco_apuntado = std::pair<std::size_t, std::size_t>{0, 0};
    m.propuesta = Propuesta{};
    m.propuesta_hueco = PropuestaHueco{};
    m.al_cambiar_herramienta();
    EXPECT_FALSE(m.seleccion || m.panel || m.tirador_pulsado || m.pincel || m.pincel_desgaste ||
                 m.hueco_apuntado || m.propuesta || m.propuesta_hueco || m.fantasma);
    EXPECT_TRUE(m.tiradores_elegidos.empty());
}

TEST(Mundo, AnadirUnPuntoEnElFantasma) {
    Mundo m = Mundo::nuevo();
    m.poner_muro(prueba::muro_abierto(1, 3));
    m.poner_valla(prueba::valla(2));
    m.poner_arbol(prueba::arbol(3));
    m.fantasma = tiradores::Fantasma{Obra::muro(0), 0, {0.75f, 0.2f}, 0.9f};
    m.tiradores_elegidos = {Tirador::de(T::PieMuro, 0, 1)};

    EXPECT_EQ(m.anadir(*m.fantasma), Tirador::de(T::PieMuro, 0, 1));
    const muros::Muro& w = m.muros[0];
    ASSERT_EQ(w.puntos.size(), 4u);
    EXPECT_EQ(w.puntos[1], glm::vec2(0.75f, 0.2f));
    EXPECT_EQ(w.alturas, (std::vector<float>{1.2f, 0.9f, 1.2f, 1.2f}));
    ASSERT_EQ(w.es_esquina.size(), 4u);
    EXPECT_FALSE(w.es_esquina[1]);
    EXPECT_EQ(w.marcas, (std::vector<std::uint8_t>{0, 1, 0, 0}));
    EXPECT_FALSE(m.fantasma);
    EXPECT_TRUE(m.tiradores_elegidos.empty());
    EXPECT_FALSE(m.muros_generados[0].piezas.empty()); // regenerated
    EXPECT_TRUE(m.suelo_sucio);                        // and its ground refreshed
    EXPECT_EQ(m.historia.pasos.size(), 1u);            // the release commits, not this

    // Beyond the end the point is appended, and the handle names where it went.
    EXPECT_EQ(m.anadir({Obra::valla(0), 40, {5.0f, 6.0f}, 1.1f}), Tirador::de(T::PieValla, 0, 3));
    EXPECT_EQ(m.vallas[0].puntos.back(), glm::vec2(5.0f, 6.0f));
    EXPECT_EQ(m.vallas[0].alturas.size(), 4u);

    // Trees and openings have no points.
    EXPECT_FALSE(m.anadir({Obra::arbol(0), 0, {1.0f, 1.0f}, 1.0f}));
    EXPECT_FALSE(m.anadir({Obra::en_hueco(0, 0), 0, {1.0f, 1.0f}, 1.0f}));
    EXPECT_TRUE(paralelas(m));
}

TEST(Mundo, QuitarPuntos) {
    Mundo m = Mundo::nuevo();
    m.poner_muro(prueba::muro_cuadrado(1));
    m.poner_muro(prueba::muro_abierto(2, 2, 5.0f));
    m.poner_arbol(prueba::arbol(3));
    m.muros[0].marcas = {1, 1, 1, 1};
    const std::size_t pasos = m.historia.pasos.size();

    // Nothing to delete: no handle, only a tree's or a single handle, an open wall at 2 points.
    EXPECT_FALSE(m.quitar({}));
    const std::vector<Tirador> de_arbol{Tirador::de(T::PieArbol, 0), Tirador::de(T::PieMuro, 0, 1)};
    EXPECT_FALSE(m.quitar(de_arbol));
    const std::vector<Tirador> unico{Tirador::de(T::AltoEdificio, 0)};
    EXPECT_FALSE(m.quitar(unico));
    const std::vector<Tirador> minimo{Tirador::de(T::PieMuro, 1, 0)};
    EXPECT_FALSE(m.quitar(minimo));
    const std::vector<Tirador> fuera{Tirador::de(T::PieMuro, 9, 0)};
    EXPECT_FALSE(m.quitar(fuera));
    EXPECT_EQ(m.muros[1].puntos.size(), 2u);
    EXPECT_EQ(m.historia.pasos.size(), pasos);

    // Three of a closed wall's four points: only the highest goes. The other wall's handle is
    // skipped.
    m.tiradores_elegidos = {Tirador::de(T::PieMuro, 0, 0)};
    m.tirador_pulsado = Tirador::de(T::PieMuro, 0, 0);
    const std::vector<Tirador> tres{Tirador::de(T::PieMuro, 0, 1), Tirador::de(T::PieMuro, 1, 0),
                                    Tirador::de(T::AltoMuro, 0, 3), Tirador::de(T::PieMuro, 0, 2)};
    const muros::Muro antes = m.muros[0];
    EXPECT_TRUE(m.quitar(tres));
    EXPECT_EQ(m.muros[0].puntos,
              (std::vector<glm::vec2>{antes.puntos[0], antes.puntos[1], antes.puntos[2]}));
    EXPECT_EQ(m.muros[0].alturas.size(), 3u);
    EXPECT_EQ(m.muros[0].es_esquina.size(), 3u);
    EXPECT_EQ(m.muros[0].marcas.size(), 3u); // every deleted point was marked
    EXPECT_EQ(m.muros[1].puntos.size(), 2u);
    EXPECT_TRUE(m.tiradores_elegidos.empty());
    EXPECT_FALSE(m.tirador_pulsado);
    EXPECT_FALSE(m.muros_generados[0].piezas.empty());
    EXPECT_EQ(m.historia.pasos.size(), pasos + 1);

    // At the minimum the marks stay, even though an unmarked point was asked for.
    m.muros[0].marcas = {1, 0, 1};
    const std::vector<Tirador> otro{Tirador::de(T::PieMuro, 0, 1)};
    EXPECT_FALSE(m.quitar(otro));
    EXPECT_EQ(m.muros[0].marcas, (std::vector<std::uint8_t>{1, 0, 1}));
    EXPECT_TRUE(paralelas(m));
}

TEST(Mundo, QuitarEsquinasDeUnEdificio) {
    Mundo m = Mundo::nuevo();
    // A hexagon; a triangle; a house end whose apex keeps it 2.5 m wide.
    m.poner_edificio(prueba::edificio_de(
        1, {{0.0f, 0.0f}, {8.0f, 0.0f}, {8.0f, 6.0f}, {6.0f, 8.0f}, {2.0f, 8.0f}, {0.0f, 6.0f}}));
    m.poner_edificio(prueba::edificio_de(2, {{20.0f, 0.0f}, {28.0f, 0.0f}, {24.0f, 7.0f}}));
    m.poner_edificio(prueba::edificio_de(
        3, {{-20.0f, 0.0f}, {-10.0f, 0.0f}, {-10.0f, 2.0f}, {-15.0f, 8.0f}, {-20.0f, 2.0f}}));
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(m.edificios[i].valido()) << i;
    }

    const std::vector<Tirador> triangulo{Tirador::de(T::Esquina, 1, 0)};
    EXPECT_FALSE(m.quitar(triangulo));
    EXPECT_EQ(m.edificios[1].planta.size(), 3u);

    // Four of six: the three highest go, three corners stay.
    const std::vector<Tirador> cuatro{Tirador::de(T::Esquina, 0, 1), Tirador::de(T::Esquina, 0, 3),
                                      Tirador::de(T::Esquina, 0, 4), Tirador::de(T::Esquina, 0, 5)};
    EXPECT_TRUE(m.quitar(cuatro));
    EXPECT_EQ(m.edificios[0].planta,
              (std::vector<glm::vec2>{{0.0f, 0.0f}, {8.0f, 0.0f}, {8.0f, 6.0f}}));
    EXPECT_FALSE(m.generadas[0].planta.empty());

    // Without its apex the house end is 2 m across: put back, false.
    const casas::Edificio antes = m.edificios[2];
    const std::size_t pasos = m.historia.pasos.size();
    const std::vector<Tirador> apice{Tirador::de(T::Esquina, 2, 3)};
    EXPECT_FALSE(m.quitar(apice));
    EXPECT_EQ(m.edificios[2], antes);
    EXPECT_EQ(m.historia.pasos.size(), pasos);
    EXPECT_TRUE(paralelas(m));
}

TEST(Mundo, EjeDeUnMuro) {
    Mundo m = Mundo::nuevo();
    m.poner_muro(prueba::muro_cuadrado(1));
    // No generated polyline: the curve, closed by its first point once more.
    const std::vector<glm::vec2> curva = m.muros[0].curva().puntos;
    ASSERT_GT(curva.size(), 2u);
    std::vector<glm::vec2> cerrada = curva;
    cerrada.push_back(curva.front());
    EXPECT_EQ(m.eje(0), cerrada);
    // A generated polyline of two points or more is the axis.
    m.muros_generados[0].recorrido = {{1.0f, 2.0f}, {3.0f, 4.0f}};
    EXPECT_EQ(m.eje(0), m.muros_generados[0].recorrido);
    m.muros_generados[0].recorrido = {{1.0f, 2.0f}};
    EXPECT_EQ(m.eje(0), cerrada);
}

TEST(Mundo, RegenerarRefrescaLaOcupacion) {
    Mundo m = Mundo::nuevo();
    m.poner_valla(prueba::valla(1));
    m.regenerar_valla(0);
    ASSERT_FALSE(m.vallas_generadas[0].postes.empty());
    const glm::vec3 poste = m.vallas_generadas[0].postes[0];
    const auto celda = [&](float v) { return static_cast<std::size_t>((v + 80.0f) / 0.125f); };
    EXPECT_EQ(m.ocupacion.celdas[celda(poste.y) * 1280 + celda(poste.x)], 255);
    ASSERT_TRUE(m.suelo_sucio);

    // Removed and refreshed over its old footprint, the ground is free again.
    const auto rect = m.ocupacion.celdas_de(*m.huella(Obra::valla(0)));
    m.sacar(Obra::valla(0));
    m.reocupar(rect);
    EXPECT_EQ(std::count(m.ocupacion.celdas.begin(), m.ocupacion.celdas.end(), 0), 1280 * 1280);
}

} // namespace
} // namespace tarvel::mundo

namespace tarvel::tiradores {
namespace {

TEST(PuntosObra, InsertarYQuitar) {
    std::vector<glm::vec2> puntos{{0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 0.0f}, {3.0f, 0.0f}};
    std::vector<bool> esquinas{true};
    std::vector<std::uint8_t> marcas;
    // A building: the flag lists are padded, no height is kept, beyond the end appends.
    PuntosObra edificio{puntos, esquinas, marcas, nullptr, 3};
    edificio.insertar(99, {4.0f, 1.0f}, 2.0f);
    EXPECT_EQ(puntos.back(), glm::vec2(4.0f, 1.0f));
    EXPECT_EQ(esquinas, (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(marcas, (std::vector<std::uint8_t>{0, 0, 0, 0, 1}));

    // Off-list and repeated indices are ignored; the marks go with an unmarked point.
    std::vector<float> alturas{1.0f, 2.0f}; // shorter than the points
    PuntosObra muro{puntos, esquinas, marcas, &alturas, 2};
    const std::vector<std::size_t> indices{4, 4, 1, 50};
    EXPECT_TRUE(muro.quitar(indices));
    EXPECT_EQ(puntos.size(), 3u);
    EXPECT_EQ(puntos[1], glm::vec2(2.0f, 0.0f));
    EXPECT_TRUE(marcas.empty());
    EXPECT_EQ(alturas, (std::vector<float>{1.0f}));
    EXPECT_EQ(esquinas.size(), 3u);
    const std::vector<std::size_t> fuera{3, 7};
    EXPECT_FALSE(muro.quitar(fuera));
}

} // namespace
} // namespace tarvel::tiradores
