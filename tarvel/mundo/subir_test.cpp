// The world's hand-off to the renderer, seen through a recording stand-in: which groups, kits and
// modes are uploaded in which order, what previews hide or replace, the pointed opening's tint,
// the tree record, and what the dirty marks leave out.
#include "tarvel/mundo.hpp"
#include "tarvel/tarvel_test.hpp"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarvel::mundo {
namespace {

using motor::malla::Malla;
using motor::piezas::Pieza;
using prueba::Grabadora;
using prueba::Llamadas;
using prueba::sin_gpu;

// The scene groups and markers every `subir` uploads, in order.
const Llamadas GRUPOS{"poner_piezas carpinteria madera 0",
                      "poner_malla cristales",
                      "poner_piezas vallas madera_valla 0",
                      "poner_piezas muros piedras 0",
                      "poner_piezas tejados pizarras 0",
                      "poner_malla relleno",
                      "poner_malla revoco",
                      "poner_malla tableros"};
const Llamadas MARCADORES{"poner_piezas fantasmas tiradores 2", "poner_piezas manchas tiradores 3",
                          "poner_piezas tiradores tiradores 1"};

Llamadas unir_llamadas(std::initializer_list<Llamadas> partes) {
    Llamadas l;
    for (const Llamadas& p : partes) l.insert(l.end(), p.begin(), p.end());
    return l;
}

// The built-in scenes, each built once per program (each test takes a copy): the village (house
// and tower with openings, a wall, a fence, four trees), three free walls, the orchard's thirty
// trees.
const Mundo& aldea() {
    static const Mundo m = Mundo::aldea();
    return m;
}
const Mundo& demo() {
    static const Mundo m = Mundo::demo();
    return m;
}
const Mundo& huerto() {
    static const Mundo m = Mundo::huerto();
    return m;
}

// A stand-in holding the kits `preparar` uploads, without building them.
Grabadora con_kits() {
    Grabadora g;
    for (const char* k : {"piedras", "pizarras", "madera", "madera_valla", "tiradores"}) {
        g.kits[k] = 1;
    }
    return g;
}

// What the groups must hold for the given shown walls, buildings and fences, gathered the plain
// way, one object at a time.
struct Esperado {
    std::vector<Pieza> muros, tejados, carpinteria, vallas;
    Malla relleno, revoco, tableros, cristales;

    Esperado(const std::vector<const muros::Generado*>& ws,
             const std::vector<const casas::Generada*>& bs,
             const std::vector<const vallas::Generado*>& vs) {
        for (const auto* w : ws) {
            muros.insert(muros.end(), w->piezas.begin(), w->piezas.end());
            relleno.juntar(w->relleno);
        }
        for (const auto* b : bs) {
            muros.insert(muros.end(), b->piedras.begin(), b->piedras.end());
            tejados.insert(tejados.end(), b->tejado.piezas.begin(), b->tejado.piezas.end());
            carpinteria.insert(carpinteria.end(), b->carpinteria.piezas.begin(),
                               b->carpinteria.piezas.end());
            relleno.juntar(b->malla);
            revoco.juntar(b->revoco);
            tableros.juntar(b->tejado.tablero);
            tableros.juntar(b->tejado.hierro);
            cristales.juntar(b->carpinteria.malla);
        }
        for (const auto* v : vs) vallas.insert(vallas.end(), v->piezas.begin(), v->piezas.end());
    }

    void comprobar(const Grabadora& g) const {
        const auto piezas = [&](const std::string& k) {
            return g.piezas.contains(k) ? g.piezas.at(k) : std::vector<Pieza>{};
        };
        const auto malla = [&](const std::string& k) {
            return g.mallas.contains(k) ? g.mallas.at(k) : Malla{};
        };
        EXPECT_EQ(piezas("muros"), muros);
        EXPECT_EQ(piezas("tejados"), tejados);
        EXPECT_EQ(piezas("carpinteria"), carpinteria);
        EXPECT_EQ(piezas("vallas"), vallas);
        EXPECT_EQ(malla("relleno"), relleno);
        EXPECT_EQ(malla("revoco"), revoco);
        EXPECT_EQ(malla("tableros"), tableros);
        EXPECT_EQ(malla("cristales"), cristales);
    }
};

TEST(Subir, PrepararSubeLoFijoYLuegoTodo) {
    for (const bool hierba : {true, false}) {
        SCOPED_TRACE(hierba ? "with grass" : "without grass");
        Mundo m = Mundo::nuevo();
        m.hierba = hierba;
        m.arboles_sucios = false;
        Grabadora g;
        m.preparar(sin_gpu(), g);

        EXPECT_EQ(g.llamadas, unir_llamadas({{"poner_suelo", "poner_hierba", "poner_kit piedras",
                                              "poner_kit pizarras", "poner_kit madera",
                                              "poner_kit madera_valla", "poner_textura_hojas",
                                              "poner_texturas_detalle", "poner_detalle piedras 0",
                                              "poner_detalle revoco 1", "poner_orden",
                                              "poner_kit tiradores", "pintar_suelo"},
                                             GRUPOS,
                                             {"poner_arboles"},
                                             MARCADORES}));
        EXPECT_EQ(g.rechazos, 0u);
        // The opaque order names every scene group once (a misspelt name would fall back to
        // key order unseen).
        std::vector<std::string> grupos;
        for (const std::string& l : GRUPOS) {
            const std::size_t desde = l.find(' ') + 1;
            grupos.push_back(l.substr(desde, l.find(' ', desde) - desde));
        }
        std::vector<std::string> orden = g.orden;
        std::ranges::sort(grupos);
        std::ranges::sort(orden);
        EXPECT_EQ(orden, grupos);
        EXPECT_EQ(g.celdas_suelo, 1280u);
        EXPECT_EQ(g.suelo, glm::vec3(-80.0f, -80.0f, 160.0f));
        ASSERT_EQ(g.pintados.size(), 1u);
        EXPECT_EQ(g.pintados[0], (caminos::Rectangulo{0, 0, 1280, 1280}));
        ASSERT_TRUE(g.hierba.has_value());
        EXPECT_EQ(g.hierba->has_value(), hierba);
        if (hierba) {
            EXPECT_EQ((*g.hierba)->area, glm::vec4(-100.0f, -100.0f, 100.0f, 100.0f));
            EXPECT_EQ((*g.hierba)->color, glm::vec3(0.20490181f, 0.27383846f, 0.10653924f));
        }
        EXPECT_EQ(g.kits.at("tiradores"), 2u);
        for (const char* k : {"piedras", "pizarras", "madera", "madera_valla"}) {
            EXPECT_GT(g.kits.at(k), 0u) << k;
        }
        EXPECT_EQ(g.niveles_hojas, 6u);
        EXPECT_EQ(g.niveles_detalle.size(), 3u);
        for (const std::size_t n : g.niveles_detalle) EXPECT_GT(n, 0u);
        // An empty scene: every group removed, the trees uploaded as an empty record.
        EXPECT_TRUE(g.piezas.empty() && g.mallas.empty());
        ASSERT_TRUE(g.arboles.has_value());
        EXPECT_TRUE(g.arboles->corteza.empty() && g.arboles->tarjetas.empty());
        EXPECT_FALSE(m.suelo_sucio || m.arboles_sucios);
    }
}

// The ground mask and the trees go only when marked; every other group goes on every call.
TEST(Subir, SueloYArbolesSoloSiCambian) {
    Mundo m = aldea();
    Grabadora g = con_kits();
    m.suelo_sucio = caminos::Rectangulo{0, 0, m.caminos.lado, m.caminos.lado};
    m.arboles_sucios = true;
    const caminos::Rectangulo sucio = *m.suelo_sucio;
    m.subir(sin_gpu(), g);
    EXPECT_EQ(g.llamadas, unir_llamadas({{"pintar_suelo"}, GRUPOS, {"poner_arboles"}, MARCADORES}));
    ASSERT_EQ(g.pintados.size(), 1u);
    EXPECT_EQ(g.pintados[0], sucio);
    EXPECT_FALSE(m.suelo_sucio || m.arboles_sucios);

    struct Caso {
        const char* nombre;
        std::function<void(Mundo&)> cambio;
        Llamadas llamadas;
    };
    const std::vector<Caso> casos{
        {"nothing changed", [](Mundo&) {}, unir_llamadas({GRUPOS, MARCADORES})},
        {"a wall moved",
         [](Mundo& w) {
             for (glm::vec2& q : w.muros[0].puntos) q.y += 1.0f;
             w.regenerar(0);
         },
         unir_llamadas({{"pintar_suelo"}, GRUPOS, MARCADORES})},
        {"a path painted", [](Mundo& w) { w.reocupar(w.caminos.pintar(false, 3.0f, 3.0f, 1.0f)); },
         unir_llamadas({{"pintar_suelo"}, GRUPOS, MARCADORES})},
        {"a tree regenerated", [](Mundo& w) { w.regenerar_arbol(1); },
         unir_llamadas({GRUPOS, {"poner_arboles"}, MARCADORES})},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        c.cambio(m);
        const std::optional<caminos::Rectangulo> marcado = m.suelo_sucio;
        g.llamadas.clear();
        g.pintados.clear();
        m.subir(sin_gpu(), g);
        EXPECT_EQ(g.llamadas, c.llamadas);
        if (marcado) {
            ASSERT_EQ(g.pintados.size(), 1u);
            EXPECT_EQ(g.pintados[0], *marcado);
        }
        EXPECT_FALSE(m.suelo_sucio || m.arboles_sucios);
    }
}

// What each group holds, with and without previews: a roof proposal hides its wall loop and comes
// last among the buildings; an opening proposal shows its building as it would become; a wall
// stroke hides the walls it joins, a fence stroke the fences, never the other kind.
TEST(Subir, LoMostradoConYSinPropuestas) {
    const Mundo& a = aldea();
    const Mundo& d = demo();
    ASSERT_EQ(a.muros_generados.size(), 1u);
    ASSERT_EQ(a.generadas.size(), 2u);
    ASSERT_EQ(a.vallas_generadas.size(), 1u);
    ASSERT_EQ(d.muros_generados.size(), 3u);
    // A stand-in result for previews: the tower's, distinguishable from the house's.
    const casas::Generada& otra = a.generadas[1];
    const auto trazo = [](Mundo& w, bool valla, std::optional<std::uint64_t> inicio,
                          std::optional<std::uint64_t> fin) {
        w.trazo = recto::Trazo{{{0.0f, 0.0f}}, {0}};
        w.enlace.es_valla = valla;
        if (inicio) w.enlace.inicio = unir::Extremo{*inicio, false};
        if (fin) w.enlace.fin = unir::Extremo{*fin, true};
    };

    struct Caso {
        const char* nombre;
        const Mundo* base;
        std::function<void(Mundo&)> preparar;
        std::vector<std::size_t> muros, vallas;        // shown, by index
        std::vector<const casas::Generada*> edificios; // shown, in order
    };
    const auto* casa = &a.generadas[0];
    const auto* torre = &a.generadas[1];
    const std::vector<Caso> casos{
        {"village", &a, [](Mundo&) {}, {0}, {0}, {casa, torre}},
        {"roof proposal over wall 0",
         &a,
         [&](Mundo& w) {
             w.propuesta = Propuesta{a.edificios[0], otra, 0, true};
         },
         {},
         {0},
         {casa, torre, &otra}},
        {"roof proposal that cannot stand, over wall 1",
         &d,
         [&](Mundo& w) {
             w.propuesta = Propuesta{a.edificios[0], otra, 1, false};
         },
         {0, 2},
         {},
         {&otra}},
        {"opening proposal on the house",
         &a,
         [&](Mundo& w) {
             w.propuesta_hueco = PropuestaHueco{a.generadas[0], otra, {}, 0, true};
         },
         {0},
         {0},
         {&otra, torre}},
        {"opening proposal on the tower",
         &a,
         [&](Mundo& w) {
             w.propuesta_hueco = PropuestaHueco{a.generadas[1], *casa, {}, 1, true};
         },
         {0},
         {0},
         {casa, casa}},
        {"wall stroke from wall 1", &d, [&](Mundo& w) { trazo(w, false, 1, {}); }, {0, 2}, {}, {}},
        {"wall stroke joining walls 2 and 0",
         &d,
         [&](Mundo& w) { trazo(w, false, 2, 0); },
         {1},
         {},
         {}},
        {"wall stroke to wall 0 beside a fence",
         &a,
         [&](Mundo& w) { trazo(w, false, {}, 0); },
         {},
         {0},
         {casa, torre}},
        {"fence stroke from fence 0",
         &a,
         [&](Mundo& w) { trazo(w, true, 0, {}); },
         {0},
         {},
         {casa, torre}},
        {"fence stroke never hides walls",
         &d,
         [&](Mundo& w) { trazo(w, true, 0, 2); },
         {0, 1, 2},
         {},
         {}},
        {"join record without a stroke",
         &d,
         [&](Mundo& w) {
             trazo(w, false, 0, 1);
             w.trazo.reset();
         },
         {0, 1, 2},
         {},
         {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Mundo m = *c.base;
        c.preparar(m);
        std::vector<const muros::Generado*> ws;
        for (const std::size_t i : c.muros) ws.push_back(&c.base->muros_generados[i]);
        std::vector<const vallas::Generado*> vs;
        for (const std::size_t i : c.vallas) vs.push_back(&c.base->vallas_generadas[i]);
        const Esperado e(ws, c.edificios, vs);
        Grabadora g = con_kits();
        m.subir(sin_gpu(), g);
        e.comprobar(g);
        EXPECT_EQ(g.rechazos, 0u);
        // Scene groups draw in the scene mode; the markers (stroke ends here) have their own.
        for (const auto& [k, modo] : g.modos) {
            if (k != "fantasmas" && k != "manchas" && k != "tiradores") {
                EXPECT_EQ(modo, 0u) << k;
            }
        }
    }
    // The village fills every scene group.
    Grabadora g = con_kits();
    Mundo m = a;
    m.subir(sin_gpu(), g);
    for (const char* k : {"muros", "tejados", "carpinteria", "vallas"}) {
        EXPECT_TRUE(g.piezas.contains(k)) << k;
    }
    for (const char* k : {"relleno", "revoco", "tableros", "cristales"}) {
        EXPECT_TRUE(g.mallas.contains(k)) << k;
    }
}

// An empty scene uploaded after a full one removes every group key.
TEST(Subir, EscenaVaciaQuitaCadaGrupo) {
    Grabadora g = con_kits();
    Mundo m = aldea();
    m.subir(sin_gpu(), g);
    ASSERT_FALSE(g.piezas.empty() || g.mallas.empty());
    Mundo vacio = Mundo::nuevo();
    vacio.subir(sin_gpu(), g);
    EXPECT_TRUE(g.piezas.empty());
    EXPECT_TRUE(g.mallas.empty());
    ASSERT_TRUE(g.arboles.has_value());
    EXPECT_TRUE(g.arboles->corteza.empty() && g.arboles->corteza_indices.empty());
}

// Pointing at an opening tints exactly its joinery pieces inside "carpinteria".
TEST(Subir, HuecoApuntadoTineSoloSuCarpinteria) {
    const Mundo& p = aldea();
    const casas::Generada& casa = p.generadas[0];
    const casas::Generada& torre = p.generadas[1];
    ASSERT_EQ(casa.huecos.size(), 5u);
    ASSERT_EQ(torre.huecos.size(), 3u);
    const std::size_t en_casa = casa.carpinteria.piezas.size();

    struct Caso {
        const char* nombre;
        std::pair<std::size_t, std::size_t> apuntado;
        std::size_t desde, hasta; // the tinted range of "carpinteria"
    };
    const auto rango = [&](std::size_t b, std::size_t h) {
        const casas::HuecoPuesto& x = p.generadas[b].huecos[h];
        const std::size_t antes = b == 0 ? 0 : en_casa;
        return std::pair{antes + x.piezas_desde, antes + x.piezas_hasta};
    };
    const std::vector<Caso> casos{
        {"house door", {0, 0}, rango(0, 0).first, rango(0, 0).second},
        {"house gable window", {0, 3}, rango(0, 3).first, rango(0, 3).second},
        {"tower window", {1, 2}, rango(1, 2).first, rango(1, 2).second},
        {"opening past the list", {0, casa.huecos.size()}, 0, 0},
        {"building past the list", {2, 0}, 0, 0},
    };
    Grabadora g = con_kits();
    Mundo m = p;
    m.subir(sin_gpu(), g);
    const std::vector<Pieza> llanas = g.piezas.at("carpinteria");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        if (c.hasta > c.desde) {
            ASSERT_LE(c.hasta, llanas.size());
        }
        m.hueco_apuntado = c.apuntado;
        m.subir(sin_gpu(), g);
        const std::vector<Pieza>& tintadas = g.piezas.at("carpinteria");
        ASSERT_EQ(tintadas.size(), llanas.size());
        for (std::size_t k = 0; k < llanas.size(); ++k) {
            Pieza esperada = llanas[k];
            if (k >= c.desde && k < c.hasta) {
                esperada.color = esperada.color * 0.6f + glm::vec3(0.4f, 0.28422666f, 0.12741874f);
            }
            ASSERT_EQ(tintadas[k], esperada) << "piece " << k;
        }
    }
    // The pointed opening's range is real joinery: the door has pieces.
    EXPECT_GT(rango(0, 0).second, rango(0, 0).first);
}

// The tree record: every tree's bark with its own vector (foot, height, phase), indices raised by
// the vertices before it; the core and cards only with crowns.
TEST(Subir, RegistroDeArboles) {
    const Mundo& p = huerto();
    ASSERT_EQ(p.arboles.size(), 30u);
    for (const bool copas : {true, false}) {
        SCOPED_TRACE(copas ? "crowns" : "bark only");
        Mundo m = p;
        m.copas = copas;
        Grabadora g = con_kits();
        m.subir(sin_gpu(), g);
        ASSERT_TRUE(g.arboles.has_value());
        const motor::arboles::Arboles& a = *g.arboles;

        std::size_t cv = 0, ci = 0, nv = 0, ni = 0, t = 0;
        for (std::size_t i = 0; i < 30; ++i) {
            const arboles::Arbol& r = m.arboles[i];
            const arboles::Generado& gen = m.arboles_generados[i];
            ASSERT_FALSE(gen.corteza.indices.empty());
            for (std::size_t k = 0; k < gen.corteza.vertices.size(); ++k) {
                const auto& v = a.corteza[cv + k];
                ASSERT_EQ(v.posicion, gen.corteza.vertices[k].posicion);
                ASSERT_EQ(glm::vec3(v.arbol), glm::vec3(r.x, r.z, r.alto));
                ASSERT_EQ(v.arbol.w, a.corteza[cv].arbol.w);
            }
            for (std::size_t k = 0; k < gen.corteza.indices.size(); ++k) {
                ASSERT_EQ(a.corteza_indices[ci + k], gen.corteza.indices[k] + cv);
            }
            cv += gen.corteza.vertices.size();
            ci += gen.corteza.indices.size();
            if (!copas) continue;
            ASSERT_EQ(gen.nucleo.oclusion.size(), gen.nucleo.malla.vertices.size());
            for (std::size_t k = 0; k < gen.nucleo.malla.vertices.size(); ++k) {
                const auto& v = a.nucleo[nv + k];
                ASSERT_EQ(v.posicion,
                          glm::vec4(gen.nucleo.malla.vertices[k].posicion, gen.nucleo.oclusion[k]));
                ASSERT_EQ(v.arbol, a.corteza[cv - 1].arbol);
            }
            for (std::size_t k = 0; k < gen.nucleo.malla.indices.size(); ++k) {
                ASSERT_EQ(a.nucleo_indices[ni + k], gen.nucleo.malla.indices[k] + nv);
            }
            nv += gen.nucleo.malla.vertices.size();
            ni += gen.nucleo.malla.indices.size();
            ASSERT_FALSE(gen.hojas.empty());
            for (std::size_t k = 0; k < gen.hojas.size(); ++k) {
                const arboles::hojas::Hoja& h = gen.hojas[k];
                const auto& c = a.tarjetas[t + k];
                ASSERT_EQ(c.centro, glm::vec4(h.posicion, static_cast<float>(h.tesela)));
                ASSERT_EQ(c.lobulo, glm::vec4(h.centro, h.sombra));
                ASSERT_EQ(c.medio_fase_piel, glm::vec3(h.tamano, h.valor, h.fondo));
                ASSERT_EQ(c.normal, h.normal);
                ASSERT_EQ(c.color, h.color);
                ASSERT_EQ(c.arbol, a.corteza[cv - 1].arbol);
            }
            t += gen.hojas.size();
        }
        EXPECT_EQ(a.corteza.size(), cv);
        EXPECT_EQ(a.corteza_indices.size(), ci);
        EXPECT_EQ(a.nucleo.size(), nv);
        EXPECT_EQ(a.nucleo_indices.size(), ni);
        EXPECT_EQ(a.tarjetas.size(), t);
    }
}

// The sway phase: the top 24 bits of seed × 0x9E3779B97F4A7C15 as a fraction of 2π.
TEST(Subir, FaseDeCadaArbol) {
    struct Caso {
        std::uint64_t semilla;
        float fase;
    };
    // 0x9E3779 / 2^24 = 0.6180339; 2 × 0x9E3779B9... wraps to 0x3C6EF372..., 0x3C6EF3 / 2^24.
    const std::vector<Caso> casos{
        {0, 0.0f}, {1, 0.61803395f * 6.2831855f}, {2, 0.23606795f * 6.2831855f}};
    for (const Caso& c : casos) {
        Mundo m = Mundo::nuevo();
        m.poner_arbol(prueba::arbol(c.semilla));
        m.regenerar_arbol(0);
        Grabadora g = con_kits();
        m.subir(sin_gpu(), g);
        ASSERT_TRUE(g.arboles.has_value());
        ASSERT_FALSE(g.arboles->corteza.empty());
        EXPECT_NEAR(g.arboles->corteza[0].arbol.w, c.fase, 1e-5f) << c.semilla;
    }
}

// Trees are taken up to the shorter of the two tree lists, and a core whose occlusion list is
// shorter than its vertices loses the triangles past it instead of reading another tree's.
TEST(Subir, ArbolesIncompletos) {
    Mundo m = aldea();
    ASSERT_EQ(m.arboles.size(), 4u);
    m.arboles.push_back(prueba::arbol(99, 30.0f)); // no result beside it
    arboles::hojas::Nucleo& n = m.arboles_generados[0].nucleo;
    const std::size_t quedan = n.malla.vertices.size() / 2;
    n.oclusion.resize(quedan);
    Grabadora g = con_kits();
    m.subir(sin_gpu(), g);
    ASSERT_TRUE(g.arboles.has_value());
    const motor::arboles::Arboles& a = *g.arboles;
    std::size_t nucleo = quedan, corteza = 0, otros = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const arboles::Generado& gen = m.arboles_generados[i];
        if (i > 0) nucleo += gen.nucleo.malla.vertices.size();
        if (i > 0) otros += gen.nucleo.malla.indices.size();
        corteza += gen.corteza.vertices.size();
    }
    EXPECT_EQ(a.nucleo.size(), nucleo);
    EXPECT_EQ(a.corteza.size(), corteza);
    // Tree 0's kept triangles use its kept vertices only; the other trees keep all of theirs.
    std::size_t kept = 0;
    for (std::size_t t = 0; t + 3 <= n.malla.indices.size(); t += 3) {
        if (n.malla.indices[t] < quedan && n.malla.indices[t + 1] < quedan &&
            n.malla.indices[t + 2] < quedan) {
            kept += 3;
        }
    }
    ASSERT_GT(kept, 0u);
    for (std::size_t k = 0; k < kept; ++k) EXPECT_LT(a.nucleo_indices[k], quedan);
    EXPECT_EQ(a.nucleo_indices.size(), kept + otros);
    for (const std::uint32_t i : a.nucleo_indices) EXPECT_LT(i, a.nucleo.size());
}

} // namespace
} // namespace tarvel::mundo
