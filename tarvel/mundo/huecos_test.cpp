#include "tarvel/mundo.hpp"
#include "tarvel/tarvel_test.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tarvel::mundo {
namespace {

// The test village with its third house lowered to 1.5 m, a shed too low for a door, generated.
// House 0 (x 0 … 6, z 0 … 5, 2.6 m) has a door at (3, 0.25) and a window on the wall it shares
// with the taller house 1.
Mundo pueblo_con_cobertizo() {
    Mundo m = prueba::pueblo();
    m.edificios[2].alto = 1.5f;
    m.regenerar_todo();
    return m;
}

const casas::HuecoPuesto* puesto_en(const casas::Generada& g, std::size_t k) {
    for (const casas::HuecoPuesto& h : g.huecos)
        if (h.indice == k) return &h;
    return nullptr;
}

TEST(Huecos, PropuestasPuertasVentanasYRechazos) {
    Mundo m = pueblo_con_cobertizo();
    using R = muros::Rechazo;
    struct Caso {
        const char* que;
        EnMuro en;
        bool ventana;
        float alfeizar;
        std::optional<R> rechazo;
    };
    const glm::vec2 atras{2.5f, 4.75f}; // the back wall of house 0, with no opening
    for (const Caso& c : {
             Caso{"door", {0, atras, 1.19f}, false, 0.0f, std::nullopt},
             Caso{"low window", {0, atras, 1.2f}, true, 0.775f, std::nullopt},
             Caso{"window", {0, atras, 1.5f}, true, 1.075f, std::nullopt},
             Caso{"corner", {0, {0.5f, 4.75f}, 1.0f}, false, 0.0f, R::Esquina},
             Caso{"over the door", {0, {3.9f, 0.25f}, 1.0f}, false, 0.0f, R::Otro},
             Caso{"under the roof", {2, {2.5f, 14.25f}, 1.0f}, false, 0.0f, R::Techo},
             Caso{"junction", {1, {5.75f, 2.5f}, 1.0f}, false, 0.0f, R::Union},
         }) {
        SCOPED_TRACE(c.que);
        EXPECT_TRUE(m.proponer_hueco(c.en));
        ASSERT_TRUE(m.propuesta_hueco.has_value());
        const PropuestaHueco& p = *m.propuesta_hueco;
        EXPECT_EQ(p.edificio, c.en.edificio);
        EXPECT_EQ(p.hueco.punto, c.en.punto);
        EXPECT_EQ(p.hueco.ventana, c.ventana);
        EXPECT_FLOAT_EQ(p.hueco.alfeizar, c.alfeizar);
        EXPECT_EQ(p.hueco.tamano, carpinteria::Tamano::Pequena);
        EXPECT_EQ(p.hueco.madera, m.edificios[c.en.edificio].huecos.empty()
                                      ? 0u
                                      : m.edificios[c.en.edificio].huecos.back().madera);
        EXPECT_EQ(m.rechazo_hueco(), c.rechazo);
        EXPECT_EQ(p.cabe, !c.rechazo);
        EXPECT_EQ(m.hueco_apuntado, std::nullopt);

        const casas::Edificio& e = m.edificios[p.edificio];
        const std::size_t k = e.huecos.size();
        const casas::HuecoPuesto* h = puesto_en(p.otra, k);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->vano.puesto, !c.rechazo);
        if (!c.rechazo) {
            EXPECT_EQ(p.otra.carpinteria, m.construir_en(
                                               p.edificio,
                                               [&] {
                                                   casas::Edificio con = e;
                                                   con.huecos.push_back(p.hueco);
                                                   return con;
                                               }(),
                                               m.solidos[p.edificio], true, k)
                                              .mostrada.carpinteria);
            continue;
        }
        // The refused joinery, red, at the end of the preview's joinery; the pieces inside the
        // opening stand out of the wall by the push, the others where the wall would hold them.
        carpinteria::Carpinteria sola = h->carpinteria(e.semilla);
        e.pegar_al_muro(sola);
        const std::size_t n = sola.piezas.size();
        ASSERT_GT(n, 0u);
        ASSERT_GE(p.otra.carpinteria.piezas.size(), n);
        const float empuje = c.ventana ? 0.14f : 0.22f;
        const glm::vec3 fuera(h->fuera.x, 0.0f, h->fuera.y);
        std::size_t empujadas = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const motor::piezas::Pieza& roja =
                p.otra.carpinteria.piezas[p.otra.carpinteria.piezas.size() - n + i];
            EXPECT_EQ(roja.color, rojo(sola.piezas[i].color));
            const float salida = glm::dot(roja.posicion - sola.piezas[i].posicion, fuera);
            if (std::fabs(salida - empuje) < 0.02f) {
                ++empujadas;
            } else {
                EXPECT_NEAR(salida, 0.0f, 0.02f) << "piece " << i;
            }
        }
        EXPECT_GT(empujadas, n / 2);
    }
}

TEST(Huecos, ElMismoPuntoNoReconstruyeYSalirSoltaUnaVez) {
    Mundo m = pueblo_con_cobertizo();
    const EnMuro en{0, {2.5f, 4.75f}, 1.5f};
    ASSERT_TRUE(m.proponer_hueco(en));
    const auto tiempo = m.regenerado_en;
    EXPECT_FALSE(m.proponer_hueco(en));
    EXPECT_EQ(m.regenerado_en, tiempo);
    // A point on the door points at it and drops the preview; again, nothing changes.
    EXPECT_TRUE(m.proponer_hueco(EnMuro{0, {3.1f, 0.25f}, 1.0f}));
    EXPECT_EQ(m.hueco_apuntado, (std::pair<std::size_t, std::size_t>{0, 0}));
    EXPECT_EQ(m.propuesta_hueco, std::nullopt);
    EXPECT_FALSE(m.proponer_hueco(EnMuro{0, {3.0f, 0.25f}, 1.2f}));
    // Off every wall: dropped once.
    EXPECT_TRUE(m.proponer_hueco(std::nullopt));
    EXPECT_FALSE(m.proponer_hueco(std::nullopt));
    // Points that are not points, or name no building, count as none.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(m.proponer_hueco(en));
    EXPECT_TRUE(m.proponer_hueco(EnMuro{0, {nan, 4.75f}, 1.5f}));
    EXPECT_EQ(m.propuesta_hueco, std::nullopt);
    ASSERT_TRUE(m.proponer_hueco(en));
    EXPECT_TRUE(m.proponer_hueco(EnMuro{7, {2.5f, 4.75f}, 1.5f}));
    EXPECT_EQ(m.propuesta_hueco, std::nullopt);
    EXPECT_FALSE(m.proponer_hueco(EnMuro{0, {2.5f, 4.75f}, nan}));
}

TEST(Huecos, PonerInstalaLaVistaTalCual) {
    Mundo m = pueblo_con_cobertizo();
    const std::size_t pasos = m.historia.pasos.size();
    // A refused preview cannot be placed.
    ASSERT_TRUE(m.proponer_hueco(EnMuro{0, {0.5f, 4.75f}, 1.0f}));
    EXPECT_FALSE(m.poner_hueco());
    EXPECT_EQ(m.edificios[0].huecos.size(), 2u);

    ASSERT_TRUE(m.proponer_hueco(EnMuro{0, {2.5f, 4.75f}, 1.5f}));
    const PropuestaHueco vista = *m.propuesta_hueco;
    ASSERT_TRUE(m.poner_hueco());
    EXPECT_EQ(m.propuesta_hueco, std::nullopt);
    ASSERT_EQ(m.edificios[0].huecos.size(), 3u);
    EXPECT_EQ(m.generadas[0], vista.otra);
    EXPECT_EQ(m.propias[0], vista.generada);
    EXPECT_EQ(m.hueco_apuntado, (std::pair<std::size_t, std::size_t>{0, 2}));
    const casas::HuecoPuesto* h = puesto_en(vista.otra, 2);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(m.edificios[0].huecos[2].alfeizar, h->vano.alfeizar);
    EXPECT_EQ(m.historia.pasos.size(), pasos); // the shell commits
    // What is shown is what the record gives when generated again.
    const std::uint64_t mostrado = prueba::huella(m);
    m.regenerar_edificio(0);
    EXPECT_EQ(prueba::huella(m), mostrado);

    // A preview whose building changed since is dropped, not placed.
    ASSERT_TRUE(m.proponer_hueco(EnMuro{0, {0.25f, 2.0f}, 1.0f}));
    ASSERT_TRUE(m.propuesta_hueco->cabe);
    m.edificios[0].revoco = 3;
    EXPECT_FALSE(m.poner_hueco());
    EXPECT_EQ(m.propuesta_hueco, std::nullopt);
    EXPECT_EQ(m.edificios[0].huecos.size(), 3u);
}

TEST(Huecos, CrecerRecorreLosTamanosYGuardaElUltimoQueCupo) {
    Mundo m = pueblo_con_cobertizo();
    struct Caso {
        const char* que;
        EnMuro en;
        std::vector<std::uint8_t> visitados;
        std::vector<bool> caben; // before growing, by `elegir_hueco`
        std::uint8_t guardado;   // the size kept on release
    };
    for (const Caso& c : {
             // The gate's arch does not fit under the eaves.
             Caso{"door", {0, {3.0f, 4.75f}, 1.0f}, {2, 3}, {true, true, false}, 2},
             // Near the corner: the wide sizes reach into it.
             Caso{"window", {0, {1.3f, 4.75f}, 1.5f}, {1, 2, 3}, {true, true, false, false}, 1},
         }) {
        SCOPED_TRACE(c.que);
        Mundo w = m;
        ASSERT_TRUE(w.proponer_hueco(c.en));
        ASSERT_TRUE(w.poner_hueco());
        const auto [b, k] = *w.hueco_apuntado;
        w.elegir_hueco(b, k);
        EXPECT_EQ(w.panel, Obra::en_hueco(b, k));
        EXPECT_EQ(w.caben, c.caben);
        std::vector<std::uint8_t> visitados;
        std::uint8_t ultimo = 0;
        while (w.crecer_hueco()) {
            const std::uint8_t t = w.edificios[b].huecos[k].tamano.indice();
            visitados.push_back(t);
            const casas::HuecoPuesto* h = puesto_en(w.generadas[b], k);
            ASSERT_NE(h, nullptr);
            if (h->vano.puesto) {
                ultimo = t;
            } else {
                EXPECT_EQ(w.rechazo_hueco(), h->vano.rechazo);
            }
            ASSERT_TRUE(w.creciendo.has_value());
            EXPECT_EQ(w.creciendo->tamano, ultimo);
            ASSERT_LE(visitados.size(), 4u);
        }
        EXPECT_EQ(visitados, c.visitados);
        w.terminar_crecer();
        EXPECT_EQ(w.creciendo, std::nullopt);
        EXPECT_EQ(w.edificios[b].huecos[k].tamano.indice(), ultimo);
        EXPECT_EQ(ultimo, c.guardado);
        // Released, the building is as its record generates it among its neighbours.
        const std::uint64_t mostrado = prueba::huella(w);
        w.regenerar_edificio(b);
        EXPECT_EQ(prueba::huella(w), mostrado);
    }
}

TEST(Huecos, MoverDondeNoCabeDevuelveElRegistroSinPaso) {
    Mundo m = pueblo_con_cobertizo();
    const casas::Edificio antes = m.edificios[0];
    const std::uint64_t huella = prueba::huella(m);
    ASSERT_TRUE(m.proponer_hueco(EnMuro{0, {3.0f, 0.25f}, 1.0f})); // on the door
    ASSERT_TRUE(m.empezar_hueco(EnMuro{0, {3.0f, 0.25f}, 1.0f}));
    EXPECT_FALSE(m.mover_hueco(EnMuro{1, {8.0f, 0.25f}, 1.0f})); // another building
    EXPECT_TRUE(m.mover_hueco(EnMuro{0, {0.5f, 0.25f}, 1.0f}));  // into the corner
    EXPECT_EQ(m.rechazo_hueco(), muros::Rechazo::Esquina);
    EXPECT_FALSE(m.mover_hueco(EnMuro{0, {0.5f, 0.25f}, 1.7f})); // a door's sill stays 0
    m.soltar_hueco();
    EXPECT_EQ(m.edificios[0], antes);
    EXPECT_EQ(prueba::huella(m), huella);
    EXPECT_EQ(m.historia.pasos.size(), 1u);

    // Moved where it fits: kept, one step.
    ASSERT_TRUE(m.empezar_hueco(EnMuro{0, {3.0f, 0.25f}, 1.0f}));
    EXPECT_TRUE(m.mover_hueco(EnMuro{0, {2.5f, 4.75f}, 1.0f}));
    EXPECT_EQ(m.rechazo_hueco(), std::nullopt);
    m.soltar_hueco();
    EXPECT_EQ(m.edificios[0].huecos[0].punto, glm::vec2(2.5f, 4.75f));
    EXPECT_EQ(m.historia.pasos.size(), 2u);

    // A window follows the pointer at the grab height, never below a 0.7 m sill.
    const float sill = m.edificios[0].huecos[1].alfeizar;
    m.hueco_apuntado = {{0, 1}};
    ASSERT_TRUE(m.empezar_hueco(EnMuro{0, {5.75f, 2.5f}, sill + 0.3f}));
    EXPECT_FLOAT_EQ(m.hueco_movido->agarre, 0.3f);
    EXPECT_TRUE(m.mover_hueco(EnMuro{0, {5.75f, 2.0f}, 0.5f}));
    EXPECT_FLOAT_EQ(m.edificios[0].huecos[1].alfeizar, 0.7f);
    m.soltar_hueco();
}

TEST(Huecos, IndicesQueNoNombranNada) {
    Mundo m = pueblo_con_cobertizo();
    EXPECT_FALSE(m.cabe_de(0, 2, carpinteria::Tamano::Ancha));
    EXPECT_FALSE(m.cabe_de(9, 0, carpinteria::Tamano::Ancha));
    EXPECT_TRUE(m.cabe_de(0, 0, carpinteria::Tamano::Pequena)); // its own size: no generation
    EXPECT_TRUE(m.tamanos_que_caben(0, 5).empty());
    const ConHueco vacio = m.construir_con_hueco(9, m.edificios[0], 0);
    EXPECT_FALSE(vacio.cabe);
    EXPECT_TRUE(vacio.mostrada.piedras.empty());
    EXPECT_FALSE(m.construir_con_hueco(0, m.edificios[0], 7).cabe);

    m.caben = {true};
    m.elegir_hueco(0, 9);
    EXPECT_EQ(m.panel, Obra::en_hueco(0, 9));
    EXPECT_EQ(m.caben, std::vector<bool>{true});

    // Gestures naming an opening that is gone do nothing.
    m.hueco_apuntado = {{0, 9}};
    EXPECT_FALSE(m.empezar_hueco(EnMuro{0, {3.0f, 0.25f}, 1.0f}));
    EXPECT_FALSE(m.crecer_hueco());
    m.hueco_apuntado = {{0, 0}};
    ASSERT_TRUE(m.empezar_hueco(EnMuro{0, {3.0f, 0.25f}, 1.0f}));
    m.hueco_movido->indice = 9;
    EXPECT_FALSE(m.mover_hueco(EnMuro{9, {3.0f, 0.25f}, 1.0f}));
    m.soltar_hueco();
    m.creciendo = Creciendo{9, 0, 0};
    m.terminar_crecer();
    EXPECT_EQ(m.historia.pasos.size(), 1u);
    EXPECT_TRUE(prueba::paralelas(m));
}

// The on-opening test: along, across, below and above, with the margins.
TEST(Huecos, SobreUnHueco) {
    muros::VanoPuesto v;
    v.centro = {1.0f, 2.0f};
    v.direccion = {1.0f, 0.0f};
    v.ancho = 1.0f;
    v.grosor = 0.5f;
    v.alfeizar = 0.8f;
    v.cima = 2.0f;
    v.puesto = true;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Caso {
        glm::vec2 p;
        float y;
        bool sobre;
    };
    for (const Caso c : {Caso{{1.0f, 2.0f}, 1.0f, true}, Caso{{1.59f, 2.0f}, 1.0f, true},
                         Caso{{1.61f, 2.0f}, 1.0f, false}, Caso{{0.41f, 2.0f}, 1.0f, true},
                         Caso{{1.0f, 2.49f}, 1.0f, true}, Caso{{1.0f, 2.51f}, 1.0f, false},
                         Caso{{1.0f, 1.51f}, 1.0f, true}, Caso{{1.0f, 2.0f}, 0.66f, true},
                         Caso{{1.0f, 2.0f}, 0.64f, false}, Caso{{1.0f, 2.0f}, 2.14f, true},
                         Caso{{1.0f, 2.0f}, 2.16f, false}, Caso{{nan, 2.0f}, 1.0f, false},
                         Caso{{1.0f, 2.0f}, nan, false}}) {
        SCOPED_TRACE(testing::Message() << c.p.x << ", " << c.p.y << ", " << c.y);
        EXPECT_EQ(sobre_hueco(v, c.p, c.y), c.sobre);
    }
}

} // namespace
} // namespace tarvel::mundo
