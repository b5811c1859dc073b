// Undo, redo and the incremental restore: matching by value, results moved to their new index,
// only what changed regenerated, the same bytes as the scene had when its step was committed.
#include "motor/hilos.hpp"
#include "tarvel/mundo.hpp"
#include "tarvel/mundo/historia.hpp"
#include "tarvel/tarvel_test.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarvel::mundo {
namespace {

using historia::Pares;

// A wall result told apart by its number of pieces.
muros::Generado resultado_de_muro(std::size_t piezas) {
    muros::Generado g;
    g.piezas.resize(piezas);
    return g;
}

TEST(Emparejar, Tabla) {
    const muros::Muro a = prueba::muro_abierto(1), b = prueba::muro_abierto(2),
                      c = prueba::muro_abierto(3), d = prueba::muro_abierto(4);
    struct Caso {
        std::string nombre;
        std::vector<muros::Muro> actuales, guardados;
        Pares pares;
        std::vector<std::size_t> sueltos; // old indices nobody took
    };
    const std::optional<std::size_t> no;
    const std::vector<Caso> casos = {
        {"iguales", {a, b, c}, {a, b, c}, {0, 1, 2}, {}},
        {"uno anterior borrado", {b, c}, {a, b, c}, {no, 0, 1}, {}},
        {"cambiados de sitio", {b, a}, {a, b}, {1, 0}, {}},
        {"repetidos una vez", {a, a, b}, {a, a, a}, {0, 1, no}, {2}},
        {"sin igual", {a, b}, {d, b}, {no, 1}, {0}},
        {"quitados", {a, b, c}, {c}, {2}, {0, 1}},
        {"vacios", {}, {a}, {no}, {}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        historia::Compartidos<muros::Muro> guardados;
        for (const muros::Muro& m : k.guardados)
            guardados.push_back(std::make_shared<muros::Muro>(m));
        const Pares pares = historia::emparejar(k.actuales, guardados);
        EXPECT_EQ(pares, k.pares);

        // Old result i has i + 1 pieces; the new list takes them by the match, moved.
        std::vector<muros::Generado> viejos;
        std::vector<const motor::piezas::Pieza*> datos;
        for (std::size_t i = 0; i < k.actuales.size(); ++i) {
            viejos.push_back(resultado_de_muro(i + 1));
            datos.push_back(viejos.back().piezas.data());
        }
        const auto r = historia::reordenar(std::move(viejos), pares);
        ASSERT_EQ(r.nuevos.size(), pares.size());
        for (std::size_t j = 0; j < pares.size(); ++j) {
            if (pares[j]) {
                EXPECT_EQ(r.nuevos[j].piezas.size(), *pares[j] + 1);
                EXPECT_EQ(r.nuevos[j].piezas.data(), datos[*pares[j]]);
            } else {
                EXPECT_EQ(r.nuevos[j], muros::Generado{});
            }
        }
        std::vector<std::size_t> sueltos;
        for (const auto& [i, g] : r.sueltos) {
            sueltos.push_back(i);
            EXPECT_EQ(g.piezas.size(), i + 1);
        }
        EXPECT_EQ(sueltos, k.sueltos);
    }
}

// The village regenerated, its history restarted at its first scene.
Mundo pueblo_hecho() {
    Mundo m = prueba::pueblo();
    m.regenerar_todo();
    return m;
}

// Removes an object as the deleting tool does: the ground it held is refreshed.
void quitar_obra(Mundo& m, const Obra& o) {
    const std::optional<ocupacion::Huella> h = m.huella(o);
    const std::optional<caminos::Rectangulo> r = h ? m.ocupacion.celdas_de(*h) : std::nullopt;
    m.sacar(o);
    m.reocupar(r);
}

// A path stroke from a to b, dabs every 0.25 m, and what it touched regenerated.
void pintar_camino(Mundo& m, glm::vec2 a, glm::vec2 b) {
    const float largo = glm::length(b - a);
    const int n = static_cast<int>(largo / 0.25f);
    for (int k = 0; k <= n; ++k) {
        const glm::vec2 p = a + (b - a) * (static_cast<float>(k) / static_cast<float>(n));
        m.caminos.pintar(false, p.x, p.y, m.radio);
    }
    const std::vector<glm::vec2> puntos{a, b};
    m.rehacer_tocados(puntos);
}

TEST(Volver, PasoAPasoAtrasYAdelanteComoSeHizo) {
    Mundo m = pueblo_hecho();
    std::vector<std::uint64_t> huellas{prueba::huella(m)};
    const auto confirmar = [&] {
        const std::size_t antes = m.historia.pasos.size();
        m.confirmar_con(std::nullopt);
        ASSERT_EQ(m.historia.pasos.size(), antes + 1);
        huellas.push_back(prueba::huella(m));
        ASSERT_TRUE(prueba::paralelas(m));
    };
    // Move the first house 1 m along z: its neighbour and the wall at its foot follow.
    for (glm::vec2& p : m.edificios[0].planta) p.y += 1.0f;
    m.regenerar_edificio(0);
    confirmar();
    // Delete the free wall.
    quitar_obra(m, Obra::muro(1));
    confirmar();
    // A path across the fence and the closed wall.
    pintar_camino(m, {6.0f, 10.0f}, {18.0f, 4.0f});
    confirmar();
    // Weather the second house on its front.
    {
        casas::Edificio& e = m.edificios[1];
        const glm::vec3 c{8.0f, 1.2f, 0.25f};
        e.desgaste.pintar(c, false, e.desgaste, 1.5f);
        m.repintar_edificio(1, c - glm::vec3(1.5f), c + glm::vec3(1.5f));
    }
    confirmar();
    // Add a tree, then remove the first one.
    m.regenerar_arbol(m.poner_arbol(prueba::arbol(20, 3.0f)));
    confirmar();
    quitar_obra(m, Obra::arbol(0));
    confirmar();
    ASSERT_EQ(huellas.size(), 7u);

    for (std::size_t k = huellas.size() - 1; k-- > 0;) {
        SCOPED_TRACE("deshacer hasta " + std::to_string(k));
        ASSERT_TRUE(m.deshacer());
        EXPECT_EQ(m.historia.actual, k);
        EXPECT_TRUE(prueba::paralelas(m));
        EXPECT_EQ(prueba::huella(m), huellas[k]);
    }
    EXPECT_FALSE(m.deshacer());
    for (std::size_t k = 1; k < huellas.size(); ++k) {
        SCOPED_TRACE("rehacer hasta " + std::to_string(k));
        ASSERT_LT(m.historia.actual + 1, m.historia.pasos.size());
        ++m.historia.actual;
        m.volver();
        EXPECT_TRUE(prueba::paralelas(m));
        EXPECT_EQ(prueba::huella(m), huellas[k]);
    }
    EXPECT_EQ(m.historia.pasos.size(), huellas.size());
}

// The restore's building workers: a house moved beside its neighbour, undone and redone on 1, 2
// and 8 threads, gives the same bytes each time.
TEST(VolverHilos, LoMismoConCualquierNumeroDeHilos) {
    Mundo m = pueblo_hecho();
    const std::uint64_t antes = prueba::huella(m);
    for (glm::vec2& p : m.edificios[0].planta) p.y += 0.5f;
    m.regenerar_edificio(0);
    m.confirmar_con(std::nullopt);
    const std::uint64_t despues = prueba::huella(m);
    for (const std::size_t n : {1u, 2u, 8u}) {
        SCOPED_TRACE(n);
        const motor::hilos::Limite limite(n);
        ASSERT_TRUE(m.deshacer());
        EXPECT_EQ(prueba::huella(m), antes);
        ++m.historia.actual;
        m.volver();
        EXPECT_EQ(prueba::huella(m), despues);
    }
}

TEST(Volver, DesgasteSoloSeRepinta) {
    Mundo m = pueblo_hecho();
    const std::uint64_t antes = prueba::huella(m);
    casas::Edificio& e = m.edificios[1];
    e.desgaste.pintar({8.0f, 1.2f, 0.25f}, false, e.desgaste, 1.5f);
    const glm::vec3 M(3.4028235e38f);
    m.repintar_edificio(1, -M, M);
    m.confirmar_con(std::nullopt);
    ASSERT_NE(prueba::huella(m), antes);
    const auto* propia = m.propias[1].piedras.data();
    const auto* vecina = m.propias[0].piedras.data();
    const auto* vecina_mostrada = m.generadas[0].piedras.data();
    ASSERT_TRUE(m.deshacer());
    EXPECT_EQ(prueba::huella(m), antes);
    EXPECT_EQ(m.propias[1].piedras.data(), propia); // repainted in place
    EXPECT_EQ(m.propias[0].piedras.data(), vecina); // the neighbour is not cut again
    EXPECT_EQ(m.generadas[0].piedras.data(), vecina_mostrada);
}

// Repainting over the whole box gives what regenerating gives, cut against the neighbours (or not,
// without joins) and red when the building cannot stand; nothing without a kept own result.
TEST(RepintarEdificio, ComoRegenerarSinRehacer) {
    const glm::vec3 M(3.4028235e38f);
    for (const bool uniones : {true, false}) {
        SCOPED_TRACE(uniones);
        Mundo m = prueba::pueblo();
        m.uniones_activas = uniones;
        m.regenerar_todo();
        casas::Edificio& e = m.edificios[1];
        e.desgaste.pintar({8.0f, 1.2f, 0.25f}, false, e.desgaste, 1.5f);
        m.repintar_edificio(1, -M, M);
        const std::uint64_t repintado = prueba::huella(m);
        m.regenerar_edificio(1);
        EXPECT_EQ(prueba::huella(m), repintado);
    }
    Mundo m = Mundo::nuevo();
    m.poner_edificio(casas::prueba::casa_con_huecos(2.0f)); // walls under 2.2 m: cannot stand
    m.regenerar_todo();
    casas::Edificio& e = m.edificios[0];
    e.desgaste.pintar({e.planta[0].x + 1.0f, 1.0f, e.planta[0].y}, false, e.desgaste, 1.5f);
    m.repintar_edificio(0, -M, M);
    EXPECT_TRUE(m.generadas[0].planta.empty());
    const std::uint64_t rojo = prueba::huella(m);
    m.regenerar_edificio(0);
    EXPECT_EQ(prueba::huella(m), rojo);

    m.propias[0] = {};
    const casas::Generada antes = m.generadas[0];
    m.repintar_edificio(0, -M, M);
    m.repintar_edificio(5, -M, M);
    EXPECT_EQ(m.generadas[0], antes);
}

TEST(Volver, TrazoDeCaminoRehaceSoloLoCercano) {
    struct Caso {
        glm::vec2 punto;              // one dab of radius 1.1 m
        caminos::Rectangulo baldosas; // the tiles written back, in cells
        std::size_t rehecho;          // the one wall or fence regenerated, in the order below
    };
    constexpr std::size_t NADA = 99;
    const Caso casos[] = {
        // Far from everything: tiles 4 and 5 on each axis.
        {{-40.0f, -40.0f}, {256, 256, 384, 384}, NADA},
        // Tile x 16 … 24 m, z 0 … 8 m: the closed wall's corner (14.5, 2.5) lies within 1.5 m
        // of it; the fence is farther.
        {{20.0f, 4.0f}, {768, 640, 832, 704}, 2},
        // Tile x 0 … 8 m, z 8 … 16 m: the fence's first point (8, 7) lies within 1.5 m of it.
        {{4.0f, 12.0f}, {640, 704, 704, 768}, 3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.rehecho);
        Mundo m = pueblo_hecho();
        const std::uint64_t antes = prueba::huella(m);
        m.caminos.pintar(false, c.punto.x, c.punto.y, 1.1f);
        m.confirmar_con(std::nullopt);
        m.suelo_sucio.reset();
        const auto datos = [&] {
            std::vector<const void*> d;
            for (const muros::Generado& g : m.muros_generados) d.push_back(g.piezas.data());
            for (const vallas::Generado& g : m.vallas_generadas) d.push_back(g.piezas.data());
            for (const arboles::Generado& g : m.arboles_generados) d.push_back(g.hojas.data());
            return d;
        };
        const std::vector<const void*> viejos = datos();
        ASSERT_TRUE(m.deshacer());
        EXPECT_EQ(prueba::huella(m), antes);
        EXPECT_EQ(m.suelo_sucio, c.baldosas);
        const std::vector<const void*> nuevos = datos();
        ASSERT_EQ(nuevos.size(), 6u); // three walls, a fence, two trees
        for (std::size_t k = 0; k < nuevos.size(); ++k) {
            EXPECT_EQ(nuevos[k] != viejos[k], k == c.rehecho) << k;
        }
    }
}

TEST(Volver, TerminaLosGestosYSueltaLoQueYaNoExiste) {
    Mundo m = pueblo_hecho();
    m.regenerar(m.poner_muro(prueba::muro_abierto(30, 3, -10.0f)));
    m.confirmar_con(std::nullopt);
    m.seleccionar(Obra::muro(3));
    m.tiradores_elegidos = {Tirador::de(Tirador::Tipo::PieMuro, 3, 1)};
    m.panel = Obra::en_hueco(0, 1);
    m.caben = {true, false, true, true};
    m.hueco_apuntado = {{0, 1}};
    m.tiro_inicial = m.edificios[0];
    m.tiro_edificio = 1;
    m.tiro = Tiro{Obra::muro(3), {}, {}};
    m.agarre = glm::vec3(1.0f);
    m.arrastrados = {Tirador::de(Tirador::Tipo::PieMuro, 3, 0)};
    m.tirador_pulsado = Tirador::de(Tirador::Tipo::PieMuro, 3, 2);
    m.fantasma = tiradores::Fantasma{Obra::muro(3), 0, {0.0f, 0.0f}, 0.0f};
    m.pintado_hasta = glm::vec2(1.0f);
    m.pincelada = PinceladaRecta{};
    m.pincelada_desgaste = desgaste::Pincelada{};
    m.casa_arrastrada = CasaArrastrada{};
    m.creciendo = Creciendo{};
    m.propuesta = Propuesta{};
    m.propuesta_hueco = PropuestaHueco{};
    m.hueco_movido = HuecoMovido{};
    m.trazo = recto::Trazo{};
    ASSERT_TRUE(m.deshacer());
    EXPECT_EQ(m.muros.size(), 3u);
    EXPECT_FALSE(m.seleccion || m.fantasma || m.hueco_apuntado || m.tiro || m.tiro_inicial ||
                 m.agarre || m.tirador_pulsado || m.pintado_hasta || m.pincelada ||
                 m.pincelada_desgaste || m.casa_arrastrada || m.creciendo || m.propuesta ||
                 m.propuesta_hueco || m.hueco_movido || m.trazo);
    EXPECT_TRUE(m.arrastrados.empty());
    EXPECT_TRUE(m.tiradores_elegidos.empty());
    // The opening still exists: the panel stays, its size flags computed again.
    EXPECT_EQ(m.panel, Obra::en_hueco(0, 1));
    EXPECT_EQ(m.caben, m.tamanos_que_caben(0, 1));
    EXPECT_EQ(m.caben.size(), 4u); // a window

    // A kept selection stays; a panel on a building that is gone goes.
    m.seleccionar(Obra::muro(0));
    m.panel = Obra::edificio(2);
    m.sacar(Obra::edificio(2));
    m.confirmar_con(std::nullopt);
    ASSERT_TRUE(m.deshacer());
    EXPECT_EQ(m.seleccion, Obra::muro(0));
    EXPECT_EQ(m.panel, Obra::edificio(2));
    m.historia.actual = 1;
    m.volver();
    EXPECT_EQ(m.seleccion, Obra::muro(0));
    EXPECT_EQ(m.panel, std::nullopt);
    // Out of range or no steps: nothing happens.
    const std::uint64_t h = prueba::huella(m);
    m.historia.actual = 7;
    m.volver();
    m.historia = {};
    m.volver();
    EXPECT_EQ(prueba::huella(m), h);
    EXPECT_FALSE(m.deshacer()); // restarts the history
    EXPECT_EQ(m.historia.pasos.size(), 1u);
}

TEST(Volver, DoscientosPasosAtras) {
    Mundo m = Mundo::nuevo();
    for (int i = 0; i < 250; ++i) {
        m.caminos.pintar(false, -60.0f + 0.4f * static_cast<float>(i), 0.0f, 0.3f);
        m.confirmar_con(std::nullopt);
    }
    EXPECT_EQ(m.historia.pasos.size(), historia::PASOS_MAXIMOS);
    int atras = 0;
    while (m.deshacer()) ++atras;
    EXPECT_EQ(atras, 200);
    EXPECT_EQ(m.historia.actual, 0u);
    // The oldest step kept: the first 50 dabs.
    EXPECT_GT(m.caminos.en(-60.0f + 0.4f * 49.0f, 0.0f), 0.0f);
    EXPECT_EQ(m.caminos.en(-60.0f + 0.4f * 50.0f + 0.3f, 0.0f), 0.0f);
}

} // namespace
} // namespace tarvel::mundo
