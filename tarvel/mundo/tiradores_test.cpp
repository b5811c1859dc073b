/*
 * Tests for the edit handles of a selected wall, fence, building or tree, and for the markers that
 * show them. The tests check which handles are listed for each object and tool, and which handles
 * a drag moves together. They also check that dragging points and heights works from a snapshot
 * taken at drag start, so an invalid result is put back on release. The rest covers ghost points
 * that add a point on a wall, the `alrededor` offset outline, and the marker groups and their
 * upload. Each test builds its own `Mundo` from the picking scene, sets the selection and tool,
 * then drives the calls. A drag runs as `llevar_punto`/`llevar_altura` steps and then
 * `terminar_tiro`, which adds at most one history step.
 */
#include "tarvel/mundo.hpp"
#include "tarvel/tarvel_test.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <limits>

namespace tarvel::mundo {
namespace {

using T = Tirador::Tipo;
namespace h = herramientas;

// Drops the positions from the (handle, position) pairs of `tiradores()`, keeping their order, so
// whole lists compare with `EXPECT_EQ`.
std::vector<Tirador> solo_tiradores(const Mundo& m) {
    std::vector<Tirador> r;
    for (const auto& [t, p] : m.tiradores()) r.push_back(t);
    return r;
}

// Counts the listed handles of one type.
std::size_t cuantos_de(const Mundo& m, T tipo) {
    const std::vector<Tirador> l = solo_tiradores(m);
    return static_cast<std::size_t>(
        std::count_if(l.begin(), l.end(), [&](const Tirador& t) { return t.tipo == tipo; }));
}

// The picking scene with `obra` selected and tool `herramienta`.
Mundo elegida_con(Obra obra, std::uint8_t herramienta) {
    Mundo m = prueba::escena_elegir();
    m.seleccionar(obra);
    m.herramienta = herramienta;
    return m;
}

TEST(Tiradores, ListasPorObraYHerramienta) {
    {
        SCOPED_TRACE("a wall with a shorter height list");
        Mundo m = elegida_con(Obra::muro(0), h::Muro);
        // Cutting the heights to two entries stops the handle list at point 1, though the wall has
        // more points. Each point gives its ground handle and then its height handle.
        m.muros[0].alturas.resize(2);
        EXPECT_EQ(
            solo_tiradores(m),
            (std::vector<Tirador>{Tirador::de(T::PieMuro, 0, 0), Tirador::de(T::AltoMuro, 0, 0),
                                  Tirador::de(T::PieMuro, 0, 1), Tirador::de(T::AltoMuro, 0, 1)}));
        const auto l = m.tiradores();
        // The height handle sits 0.15 above the wall's height of 1.2, over the same ground spot
        // (9, −3) as the foot handle at y 0.
        EXPECT_EQ(l[1].second, glm::vec3(9.0f, 1.2f + 0.15f, -3.0f));
        EXPECT_EQ(l[0].second, glm::vec3(9.0f, 0.0f, -3.0f));
    }
    {
        SCOPED_TRACE("a fence, and a fence with the wall tool");
        Mundo m = elegida_con(Obra::valla(0), h::Valla);
        // A fence with the fence tool lists six handles. Switching to the wall tool leaves none,
        // so the tool must suit the kind of object.
        EXPECT_EQ(m.tiradores().size(), 6u);
        m.herramienta = h::Muro;
        EXPECT_TRUE(m.tiradores().empty());
    }
    // Expected handle counts for one building setup, per handle type.
    struct Caso {
        const char* nombre;
        std::uint8_t herramienta;
        casas::Remate remate;
        float pendiente; // 0: as generated
        bool arrastre;
        std::size_t esquinas, altos, cimas, pinones;
    };
    const Caso casos[] = {
        {"roof tool", h::Tejado, casas::Remate::Ninguno, 0.0f, false, 4, 1, 1, 4},
        {"pointer", h::Puntero, casas::Remate::Ninguno, 0.0f, false, 4, 1, 1, 4},
        {"house drag: corners only", h::Casa, casas::Remate::Ninguno, 0.0f, true, 4, 0, 0, 0},
        {"battlements", h::Tejado, casas::Remate::Almenas, 0.0f, false, 4, 1, 0, 0},
        {"flat roof", h::Tejado, casas::Remate::Ninguno, 0.5f, false, 4, 1, 1, 0},
        {"wall tool", h::Muro, casas::Remate::Ninguno, 0.0f, false, 0, 0, 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Mundo m = elegida_con(Obra::edificio(0), c.herramienta);
        // The building is regenerated only when a case changes its top or its roof slope; the
        // other cases keep the scene's generated building.
        if (c.remate != casas::Remate::Ninguno || c.pendiente > 0.0f) {
            m.edificios[0].poner_remate(c.remate);
            if (c.pendiente > 0.0f) m.edificios[0].tejado.pendiente = c.pendiente;
            m.regenerar_edificio(0);
        }
        // While a house is being dragged, only the corner handles stay.
        if (c.arrastre) m.casa_arrastrada = CasaArrastrada{};
        EXPECT_EQ(cuantos_de(m, T::Esquina), c.esquinas);
        EXPECT_EQ(cuantos_de(m, T::AltoEdificio), c.altos);
        EXPECT_EQ(cuantos_de(m, T::Cima), c.cimas);
        EXPECT_EQ(cuantos_de(m, T::Pinon), c.pinones);
    }
    {
        // The roof top handle is 0.4 above the generated apex, each gable handle lies outside the
        // plan 1.05 from its nearest outline point, and the height handle sits at the building's
        // height.
        SCOPED_TRACE("building-wide handles: the roof top above the apex, gables out of the sides");
        Mundo m = elegida_con(Obra::edificio(0), h::Tejado);
        for (const auto& [t, p] : m.tiradores()) {
            if (t.tipo == T::Cima) {
                EXPECT_EQ(p, m.generadas[0].cima + glm::vec3(0, 0.4f, 0));
            }
            if (t.tipo == T::Pinon) {
                EXPECT_FALSE(dentro_de(m.edificios[0].planta, {p.x, p.z}));
                EXPECT_NEAR(glm::length(cercano(m.edificios[0].planta, {p.x, p.z}).punto -
                                        glm::vec2(p.x, p.z)),
                            1.05f, 1e-4f);
            }
            if (t.tipo == T::AltoEdificio) {
                EXPECT_EQ(p.y, m.edificios[0].alto);
            }
        }
    }
    {
        SCOPED_TRACE("casa's house with the roof tool");
        // The house from `Mundo::casa()` lists ten handles under the roof tool.
        Mundo m = Mundo::casa();
        m.seleccionar(Obra::edificio(0));
        m.herramienta = h::Tejado;
        EXPECT_EQ(m.tiradores().size(), 10u);
    }
    {
        SCOPED_TRACE("a tree; an opening; nothing");
        Mundo m = elegida_con(Obra::arbol(0), h::Arbol);
        EXPECT_EQ(solo_tiradores(m), (std::vector<Tirador>{Tirador::de(T::AltoArbol, 0),
                                                           Tirador::de(T::PieArbol, 0)}));
        // A selected opening gives no handles with the pointer, and clearing the selection also
        // leaves none.
        m = elegida_con(Obra::en_hueco(0, 0), h::Puntero);
        EXPECT_TRUE(m.tiradores().empty());
        m = elegida_con(Obra::muro(0), h::Puntero);
        m.seleccionar(std::nullopt);
        EXPECT_TRUE(m.tiradores().empty());
    }
}

TEST(Tiradores, Afectados) {
    Mundo m = elegida_con(Obra::muro(0), h::Muro);
    const Tirador p0 = Tirador::de(T::PieMuro, 0, 0), p1 = Tirador::de(T::PieMuro, 0, 1),
                  p2 = Tirador::de(T::PieMuro, 0, 2), a1 = Tirador::de(T::AltoMuro, 0, 1),
                  a2 = Tirador::de(T::AltoMuro, 0, 2), otro = Tirador::de(T::PieMuro, 1, 0),
                  cima = Tirador::de(T::Cima, 0);
    // The picked list mixes ground and height handles, includes a handle of wall 1, which is not
    // selected, and has p2 before p0. The picked case returns p2 before p0 in that same order.
    m.tiradores_elegidos = {p2, a1, otro, p0};
    struct Caso {
        Tirador t;
        bool todos;
        std::vector<Tirador> esperado;
    };
    const Caso casos[] = {
        {cima, true, {cima}},     // a single handle moves alone
        {p1, true, {p0, p1, p2}}, // Shift: every ground handle of the object
        {a2, true, {Tirador::de(T::AltoMuro, 0, 0), a1, a2}},
        {p0, false, {p2, p0}}, // picked: the picked ground handles, in their order
        {a1, false, {a1}},     // only picked height handles
        {p1, false, {p1}},     // not picked: alone
        {otro, true, {otro}},  // an object not shown moves alone
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.t.tipo) << " " << c.t.punto);
        // Each case calls `afectados` with one handle and the Shift flag, and compares the result
        // with the expected list in order.
        EXPECT_EQ(m.afectados(c.t, c.todos), c.esperado);
    }
}

// A record's points and heights without its marks, for comparing a drag's result.
muros::Muro sin_marcas(muros::Muro w) {
    // Dragging a wall point clears its marks, so results are compared without them.
    w.marcas.clear();
    return w;
}

TEST(Tiro, UnaEsquinaSolaYConMayusculasTodoElEdificio) {
    Mundo m = elegida_con(Obra::edificio(0), h::Tejado);
    // A weathering origin off zero lets the test see whether it follows the building.
    m.edificios[0].desgaste.origen = {1.0f, 0.0f, 2.0f};
    m.regenerar_edificio(0);
    // Resetting the history leaves one step, the base that the later counts build on.
    m.reiniciar_historia();
    const casas::Edificio antes = m.edificios[0];
    const std::uint64_t huella = prueba::huella(m);
    const Tirador e0 = Tirador::de(T::Esquina, 0, 0);
    const glm::vec2 d{0.3f, -0.2f};

    // Without Shift only corner 0 moves. Openings and the weathering origin stay put, and
    // `tiro_inicial` keeps the building as it was before the drag.
    m.llevar_punto(e0, false, antes.planta[0] + d);
    const casas::Edificio& e = m.edificios[0];
    EXPECT_EQ(e.planta[0], antes.planta[0] + d);
    for (std::size_t i = 1; i < e.planta.size(); ++i) EXPECT_EQ(e.planta[i], antes.planta[i]);
    EXPECT_EQ(e.huecos, antes.huecos); // openings follow only a whole building
    EXPECT_EQ(e.desgaste.origen, antes.desgaste.origen);
    EXPECT_EQ(m.arrastrados, std::vector<Tirador>{e0});
    ASSERT_TRUE(m.tiro_inicial);
    EXPECT_EQ(*m.tiro_inicial, antes);

    // The target is the same point as before, yet with Shift every corner moves by d from the
    // snapshot. Corner 0, already at +d, stays at +d rather than reaching +2d, so offsets are
    // measured from the drag start and do not add up.
    m.llevar_punto(e0, true, antes.planta[0] + d);
    for (std::size_t i = 0; i < e.planta.size(); ++i) EXPECT_EQ(e.planta[i], antes.planta[i] + d);
    for (std::size_t k = 0; k < e.huecos.size(); ++k) {
        EXPECT_EQ(e.huecos[k].punto, antes.huecos[k].punto + d);
    }
    EXPECT_EQ(e.desgaste.origen, antes.desgaste.origen + glm::vec3(d.x, 0.0f, d.y));
    // All four corners are now dragged.
    EXPECT_EQ(m.arrastrados.size(), 4u);
    EXPECT_EQ(m.historia.pasos.size(), 1u); // steps commit nothing

    // Releasing clears the drag state and commits one history step; undo then gives back the
    // building and the scene fingerprint.
    m.terminar_tiro();
    EXPECT_FALSE(m.tiro || m.tiro_inicial || m.agarre);
    EXPECT_TRUE(m.arrastrados.empty());
    EXPECT_EQ(m.historia.pasos.size(), 2u);
    // Undo gives back the building and what was generated from it.
    EXPECT_TRUE(m.deshacer());
    EXPECT_EQ(m.edificios[0], antes);
    EXPECT_EQ(prueba::huella(m), huella);
}

TEST(Tiro, LosElegidosSeMuevenJuntosYVuelvenAlEmpezar) {
    Mundo m = elegida_con(Obra::muro(0), h::Muro);
    // Marks are set so their clearing can be checked.
    m.muros[0].marcas = {1, 1, 1};
    const muros::Muro antes = m.muros[0];
    const std::uint64_t huella = prueba::huella(m);
    const Tirador p0 = Tirador::de(T::PieMuro, 0, 0), p2 = Tirador::de(T::PieMuro, 0, 2);
    // A height handle is picked too, but a point drag moves only the picked ground handles:
    // `arrastrados` becomes {p0, p2}.
    m.tiradores_elegidos = {p0, p2, Tirador::de(T::AltoMuro, 0, 1)};

    m.llevar_punto(p2, false, antes.puntos[2] + glm::vec2(0.5f, 1.0f));
    const muros::Muro& w = m.muros[0];
    EXPECT_EQ(w.puntos[0], antes.puntos[0] + glm::vec2(0.5f, 1.0f));
    EXPECT_EQ(w.puntos[1], antes.puntos[1]);
    EXPECT_EQ(w.puntos[2], antes.puntos[2] + glm::vec2(0.5f, 1.0f));
    EXPECT_TRUE(w.marcas.empty()); // a point stayed
    EXPECT_EQ(m.arrastrados, (std::vector<Tirador>{p0, p2}));
    // `al_empezar` returns the point and the height the handle had when the drag began.
    ASSERT_EQ(m.al_empezar(p2), std::pair(antes.puntos[2], antes.alturas[2]));

    // Many steps, then back: the snapshot gives the wall back exactly.
    for (int k = 1; k <= 5; ++k) {
        m.llevar_punto(p2, false, antes.puntos[2] + glm::vec2(0.1f * static_cast<float>(k), 0.3f));
    }
    // Going back to the starting target gives a zero offset from the snapshot, so the wall matches
    // its start without accumulated float error.
    m.llevar_punto(p2, false, antes.puntos[2]);
    EXPECT_EQ(sin_marcas(m.muros[0]), sin_marcas(antes));
    EXPECT_EQ(prueba::huella(m), huella);
}

TEST(Tiro, AlturasDentroDeSusLimites) {
    struct Caso {
        Obra obra;
        std::uint8_t herramienta;
        T tipo;
        float subida;
        float esperada;
    };
    // Wall heights clamp to [0.3, 30] and fence heights to [0.6, 1.6]. Wall point 1 starts at 1.2,
    // so a rise of 0.5 gives 1.7, inside the range.
    const Caso casos[] = {
        {Obra::muro(0), h::Muro, T::AltoMuro, 100.0f, 30.0f},
        {Obra::muro(0), h::Muro, T::AltoMuro, -100.0f, 0.3f},
        {Obra::muro(0), h::Muro, T::AltoMuro, 0.5f, 1.7f},
        {Obra::valla(0), h::Valla, T::AltoValla, 5.0f, 1.6f},
        {Obra::valla(0), h::Valla, T::AltoValla, -5.0f, 0.6f},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.tipo) << " " << c.subida);
        Mundo m = elegida_con(c.obra, c.herramienta);
        const Tirador t = Tirador::de(c.tipo, 0, 1);
        const auto inicio = m.al_empezar(t);
        ASSERT_TRUE(inicio);
        // The target height is the start height plus the rise; clamping gives `esperada`.
        m.llevar_altura(t, false, inicio->second + c.subida);
        const std::vector<float>& a =
            c.obra.tipo == Obra::Tipo::Muro ? m.muros[0].alturas : m.vallas[0].alturas;
        EXPECT_FLOAT_EQ(a[1], c.esperada);
        // `m.tiro` holds the drag-start copy, so point 0 still has its height from there.
        EXPECT_EQ(a[0], m.tiro->alturas[0]); // others keep theirs
        // With Shift every point rises alike.
        m.llevar_altura(t, true, inicio->second + c.subida);
        // With Shift every height takes the same clamped value.
        for (const float x : a) EXPECT_FLOAT_EQ(x, c.esperada);
    }
}

TEST(Tiro, UnaCasaDemasiadoEstrechaVuelveAlSoltar) {
    Mundo m = elegida_con(Obra::edificio(0), h::Tejado);
    const casas::Edificio antes = m.edificios[0];
    const std::uint64_t huella = prueba::huella(m);
    const Tirador e1 = Tirador::de(T::Esquina, 0, 1), e2 = Tirador::de(T::Esquina, 0, 2);
    // Both corners of one side are picked, so moving e1 carries e2 by the same offset.
    m.tiradores_elegidos = {e1, e2};
    // Sides 1 and 2 pulled onto the opposite side: under 2.5 m across.
    m.llevar_punto(e1, false,
                   antes.planta[1] + glm::vec2(antes.planta[0].x - antes.planta[1].x + 1.0f, 0.0f));
    // An invalid building is allowed during the drag; it is only put back on release.
    EXPECT_FALSE(m.edificios[0].valido());
    m.terminar_tiro();
    EXPECT_EQ(m.edificios[0], antes);
    EXPECT_EQ(m.historia.pasos.size(), 1u); // the commit finds nothing changed
    EXPECT_EQ(prueba::huella(m), huella);
}

// A corner pulled across the far side makes an outline that crosses itself, two wide lobes: the
// building cannot stand and is put back on release.
TEST(Tiro, UnaPlantaQueSeCruzaVuelveAlSoltar) {
    Mundo m = Mundo::nuevo();
    // A 10.5 by 10.5 house is placed and generated, giving a valid base.
    m.poner_edificio(prueba::casa(1, 0.0f, 0.0f, 10.5f, 10.5f));
    m.regenerar_todo();
    m.seleccionar(Obra::edificio(0));
    m.herramienta = h::Tejado;
    const casas::Edificio antes = m.edificios[0];
    ASSERT_TRUE(antes.valido());
    const std::uint64_t huella = prueba::huella(m);
    const Tirador e0 = Tirador::de(T::Esquina, 0, 0);
    // Corner 0 goes to corner 1 plus side 0→1 again, one side length past corner 1, so the outline
    // folds over itself.
    m.llevar_punto(e0, false, antes.planta[1] + (antes.planta[1] - antes.planta[0]));
    EXPECT_FALSE(m.edificios[0].valido());
    m.terminar_tiro();
    EXPECT_EQ(m.edificios[0], antes);
    EXPECT_EQ(m.historia.pasos.size(), 1u);
    EXPECT_EQ(prueba::huella(m), huella);
}

TEST(Tiro, EntradasQueNoCambianNada) {
    Mundo m = elegida_con(Obra::muro(0), h::Muro);
    const std::uint64_t huella = prueba::huella(m);
    const muros::Muro antes = m.muros[0];
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each call here must leave the wall and the scene untouched: bad indexes, a handle of the
    // wrong kind for the call, a NaN target, and a handle with no point.
    m.llevar_punto(Tirador::de(T::PieMuro, 0, 9), false, {1.0f, 1.0f});  // no such point
    m.llevar_punto(Tirador::de(T::PieMuro, 7, 0), false, {1.0f, 1.0f});  // no such wall
    m.llevar_punto(Tirador::de(T::AltoMuro, 0, 0), false, {1.0f, 1.0f}); // a height handle
    m.llevar_punto(Tirador::de(T::PieMuro, 0, 0), false, {nan, 1.0f});
    m.llevar_altura(Tirador::de(T::PieMuro, 0, 0), false, 3.0f); // a ground handle
    m.llevar_altura(Tirador::de(T::AltoMuro, 0, 0), true, nan);
    m.llevar_punto(Tirador::de(T::Cima, 0), false, {1.0f, 1.0f});
    EXPECT_EQ(m.muros[0], antes);
    EXPECT_EQ(prueba::huella(m), huella);
    // `al_empezar` has nothing for a roof top handle or a fence that does not exist.
    EXPECT_EQ(m.al_empezar(Tirador::de(T::Cima, 0)), std::nullopt);
    EXPECT_EQ(m.al_empezar(Tirador::de(T::PieValla, 3, 0)), std::nullopt);

    // Without a drag the release only commits; a copy naming another building is dropped.
    m.terminar_tiro();
    EXPECT_EQ(m.historia.pasos.size(), 1u);
    // Starting a drag takes the snapshot, then the building is made invalid and its seed changed.
    // On release the snapshot names another building, so it is not put back and the bad height
    // stays.
    m.empezar_tiro(Tirador::de(T::Esquina, 0, 0));
    m.edificios[0].alto = 1.0f;  // cannot stand
    m.edificios[0].semilla += 1; // another building now
    m.terminar_tiro();
    EXPECT_EQ(m.edificios[0].alto, 1.0f);
}

TEST(Fantasma, CercaDeUnPunto) {
    Mundo m = elegida_con(Obra::muro(0), h::Muro);
    // On the wall between points 0 (x 9) and 1 (x 11), over 0.4 m from either.
    const auto f = m.fantasma_cerca({10.0f, -2.5f});
    ASSERT_TRUE(f);
    EXPECT_EQ(f->obra, Obra::muro(0));
    EXPECT_EQ(f->tramo, 0u);
    EXPECT_NEAR(f->punto.x, 10.0f, 0.2f);
    EXPECT_NEAR(f->alto, 1.2f, 1e-4f);
    // Within 0.4 m of a control point there is no ghost. NaN input, the pointer tool and the house
    // tool also give none.
    EXPECT_EQ(m.fantasma_cerca({11.1f, -3.0f}), std::nullopt); // on control point 1
    EXPECT_EQ(m.fantasma_cerca({std::nanf(""), 0.0f}), std::nullopt);
    m.herramienta = h::Puntero;
    EXPECT_EQ(m.fantasma_cerca({10.0f, -2.5f}), std::nullopt);
    m.herramienta = h::Casa; // shows no wall handle
    EXPECT_EQ(m.fantasma_cerca({10.0f, -2.5f}), std::nullopt);
}

// The distance from p to the segment a–b.
float a_segmento(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    // Projects p on the line a–b, clamps the parameter to the segment, and measures to that point.
    // a and b must differ, since d·d divides.
    const glm::vec2 d = b - a;
    const float t = std::clamp(glm::dot(p - a, d) / glm::dot(d, d), 0.0f, 1.0f);
    return glm::length(p - (a + t * d));
}

TEST(Alrededor, UnaLineaAbiertaDaUnEstadio) {
    const std::vector<glm::vec2> linea{{0.0f, 0.0f}, {4.0f, 0.0f}};
    // An open two-point line, 1 m out, with beads every 0.01.
    const std::vector<glm::vec2> r = alrededor(linea, false, 1.0f, 0.01f);
    // Two sides of 4 m and two caps of eight 22.5° chords at radius 1.
    const float perimetro = 8.0f + 16.0f * 2.0f * std::sin(0.19634954f);
    EXPECT_NEAR(static_cast<float>(r.size()), perimetro / 0.01f, 1.0f);
    float mas_x = -10.0f, menos_x = 10.0f;
    for (const glm::vec2 p : r) {
        const float d = a_segmento(p, linea[0], linea[1]);
        // Every bead lies between the chord midpoint distance, cos of the half angle, and the 1 m
        // radius.
        EXPECT_GE(d, std::cos(0.19634954f) - 1e-4f);
        EXPECT_LE(d, 1.0f + 1e-4f);
        mas_x = std::max(mas_x, p.x);
        menos_x = std::min(menos_x, p.x);
    }
    EXPECT_NEAR(mas_x, 5.0f, 3e-3f); // the caps pass through the line's directions
    EXPECT_NEAR(menos_x, -1.0f, 3e-3f);
    EXPECT_EQ(r.front(), glm::vec2(0.0f, -1.0f)); // starts on the forward side of point 0
}

TEST(Alrededor, CerradoYEntradasMalas) {
    // A square either way round gives the same ring 1 m out, 4 points to a side of 4 m + 2.
    for (const bool giro : {false, true}) {
        std::vector<glm::vec2> c{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
        if (giro) std::reverse(c.begin(), c.end());
        // The closed square repeats its first point. The ring 1 m out is a 6 m square, so at
        // spacing 1.5 there are 24 / 1.5 = 16 beads, each at Chebyshev distance 3 from the centre
        // (2, 2).
        const std::vector<glm::vec2> r = alrededor(c, true, 1.0f, 1.5f);
        EXPECT_EQ(r.size(), 16u);
        for (const glm::vec2 p : r) {
            EXPECT_NEAR(std::max(std::abs(p.x - 2.0f), std::abs(p.y - 2.0f)), 3.0f, 1e-4f);
        }
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<glm::vec2> c{{0, 0}, {nan, 1}, {4, 0}};
    // A zero, NaN or vanishingly small spacing gives an empty result rather than an endless or
    // huge one.
    EXPECT_TRUE(alrededor(c, false, 1.0f, 0.0f).empty());
    EXPECT_TRUE(alrededor(c, false, 1.0f, nan).empty());
    EXPECT_TRUE(alrededor(c, false, 1.0f, 1e-30f).empty()); // too many points
    // A NaN point in the line still lets the other points give finite beads.
    const std::vector<glm::vec2> r = alrededor(c, false, 1.0f, 0.5f);
    for (const glm::vec2 p : r) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_FALSE(r.empty());
    const std::vector<glm::vec2> uno{{1, 2}, {1, 2}};
    // A closed line that is one repeated point gives just that point.
    EXPECT_EQ(alrededor(uno, true, 1.0f, 0.5f), std::vector<glm::vec2>{glm::vec2(1, 2)});
}

// The pixel of a world point in a 480 × 300 view, y down.
glm::vec2 pixel_de(const motor::camara::Camara& c, glm::vec3 p) {
    // The NDC x range −1…1 maps to 0…480 and y is flipped onto 0…300. A point the camera cannot
    // project fails the test and returns the origin.
    const auto ndc = c.a_pantalla(p, 480.0f / 300.0f);
    EXPECT_TRUE(ndc);
    return ndc ? glm::vec2((ndc->x + 1.0f) * 240.0f, (1.0f - ndc->y) * 150.0f) : glm::vec2(0.0f);
}

TEST(Fantasma, BajoElPuntero) {
    // The wall along z = −3 (x 9 … 13) seen from its +z side.
    Mundo m = elegida_con(Obra::muro(0), h::Muro);
    const motor::camara::Camara frente{{11.0f, 0.5f, -3.0f}, 10.0f, 0.0f, 25.0f, 35.0f};
    // The view holds the camera, its size in device pixels and the device pixels per logical
    // pixel.
    const tiradores::Vista vista{frente, {480.0f, 300.0f}, 1.0f};
    // The pointer over the wall 0.2 above ground between points 0 and 1 gives a ghost on segment
    // 0.
    const auto f = tiradores::fantasma_bajo(vista, m, pixel_de(frente, {10.0f, 0.2f, -3.0f}));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->obra, Obra::muro(0));
    EXPECT_EQ(f->tramo, 0u);
    EXPECT_NEAR(f->punto.x, 10.0f, 0.3f);
    // On a handle (24 logical pixels, here 2 × 24 device pixels away), on a control point, bad
    // input: none.
    const glm::vec2 sobre_pie = pixel_de(frente, {11.0f, 0.0f, -3.0f});
    EXPECT_EQ(tiradores::fantasma_bajo(vista, m, sobre_pie), std::nullopt);
    const glm::vec2 al_lado = pixel_de(frente, {11.45f, 0.2f, -3.0f});
    // This spot is under 48 device pixels from the foot handle, so at scale 2 the handle's 24
    // logical pixels cover it and no ghost shows.
    EXPECT_LT(glm::length(al_lado - sobre_pie), 48.0f);
    EXPECT_EQ(tiradores::fantasma_bajo({frente, {480.0f, 300.0f}, 2.0f}, m, al_lado), std::nullopt);
    // A zero-width view, a NaN scale, a NaN pointer and a pointer far from the wall each give no
    // ghost.
    EXPECT_EQ(tiradores::fantasma_bajo({frente, {0.0f, 300.0f}, 1.0f}, m, {10, 10}), std::nullopt);
    EXPECT_EQ(tiradores::fantasma_bajo({frente, {480.0f, 300.0f}, std::nanf("")}, m, {10, 10}),
              std::nullopt);
    EXPECT_EQ(tiradores::fantasma_bajo(vista, m, {std::nanf(""), 10.0f}), std::nullopt);
    EXPECT_EQ(tiradores::fantasma_bajo(vista, m, {5.0f, 5.0f}), std::nullopt); // far from it

    // The fence along z = 8 (x 0 … 4) lies behind the house (z 0.25 … 4.75) seen from −z.
    m = elegida_con(Obra::valla(0), h::Valla);
    const motor::camara::Camara detras{{2.0f, 0.5f, 4.0f}, 16.0f, 180.0f, 8.0f, 35.0f};
    const motor::camara::Camara delante{{2.0f, 0.5f, 4.0f}, 16.0f, 0.0f, 8.0f, 35.0f};
    const glm::vec3 en_valla{2.6f, 0.15f, 8.0f};
    // Seen from one side the house hides the fence, so no ghost. From the other side the same
    // fence point gets one.
    EXPECT_EQ(
        tiradores::fantasma_bajo({detras, {480.0f, 300.0f}, 1.0f}, m, pixel_de(detras, en_valla)),
        std::nullopt);
    EXPECT_TRUE(tiradores::fantasma_bajo({delante, {480.0f, 300.0f}, 1.0f}, m,
                                         pixel_de(delante, en_valla)));
}

// --- the markers ---------------------------------------------------------------------------------

constexpr glm::vec3 CLARO{0.8900055f, 0.86889946f, 0.827571f};
constexpr glm::vec3 NARANJA{1.0f, 0.6038274f, 0.17064494f};
constexpr glm::vec3 NARANJA_FUERTE{1.0f, 0.31854683f, 0.027211785f};

// Compares two colours channel by channel within 1e-6.
void mismo_color(glm::vec3 a, glm::vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-6f);
    EXPECT_NEAR(a.y, b.y, 1e-6f);
    EXPECT_NEAR(a.z, b.z, 1e-6f);
}

TEST(Marcadores, SinNadaTresGruposVaciosEnOrden) {
    Mundo m = prueba::escena_elegir();
    prueba::Grabadora g;
    g.kits["tiradores"] = 2;
    // A group shown earlier must be emptied. Uploading with nothing selected still sends all three
    // groups, in this order, and leaves no pieces behind.
    g.piezas["manchas"] = {{}}; // something shown before
    m.subir_tiradores(prueba::sin_gpu(), g);
    EXPECT_EQ(g.llamadas, (prueba::Llamadas{"poner_piezas fantasmas tiradores 2",
                                            "poner_piezas manchas tiradores 3",
                                            "poner_piezas tiradores tiradores 1"}));
    EXPECT_TRUE(g.piezas.empty());
    EXPECT_EQ(g.rechazos, 0u);
}

TEST(Marcadores, AnillosDeArbolYDePinceles) {
    Mundo m = elegida_con(Obra::arbol(0), h::Puntero);
    // The tree's outline ring has 12 beads at height 2 and 50 at height 8. Its radius is 0.3 of
    // the height about the tree at x −6, z 8, in half-strength strong orange.
    for (const auto& [alto, n] : {std::pair{2.0f, 12u}, std::pair{8.0f, 50u}}) {
        m.arboles[0].alto = alto;
        const Mundo::Marcadores r = m.marcadores();
        EXPECT_EQ(r.manchas.size(), n);
        EXPECT_EQ(r.tiradores.size(), n + 2); // the beads, then the two tree handles
        for (const auto& p : r.manchas) {
            EXPECT_NEAR(glm::length(glm::vec2(p.posicion.x + 6.0f, p.posicion.z - 8.0f)),
                        0.3f * alto, 1e-4f);
            mismo_color(p.color, 0.5f * NARANJA_FUERTE);
        }
    }
    // Only the pointer tool draws the outline; the two tree handles stay under the tree tool.
    m.herramienta = h::Arbol; // the outline only with the pointer tool; the handles stay
    EXPECT_TRUE(m.marcadores().manchas.empty());
    EXPECT_EQ(m.marcadores().tiradores.size(), 2u);

    m.seleccionar(std::nullopt);
    m.herramienta = h::Goma;
    m.pincel = glm::vec2(1.0f, 2.0f);
    // The eraser brush draws 32 beads, the first at 0.8 × `radio` along +x, 0.02 above the ground,
    // in dimmed light colour.
    Mundo::Marcadores r = m.marcadores();
    ASSERT_EQ(r.tiradores.size(), 32u);
    mismo_color(r.tiradores[0].color, 0.35f * CLARO);
    EXPECT_EQ(r.tiradores[0].posicion, glm::vec3(1.0f + 0.8f * m.radio, 0.02f, 2.0f));

    // A weathering ring on a wall facing +x: finite, upright, out of the wall.
    m.herramienta = h::Desgaste;
    m.pincel_desgaste = std::pair(glm::vec3(3.0f, 1.0f, 0.0f), glm::vec3(2.0f, 0.0f, 0.0f));
    r = m.marcadores();
    // For a wall hit at x 3 facing +x, the ring's 40 beads stand 0.06 out of the wall in an
    // upright circle of 0.75 × `radio`, so their height span is twice that.
    ASSERT_EQ(r.tiradores.size(), 40u);
    float bajo = 10.0f, alto = -10.0f;
    for (const auto& p : r.tiradores) {
        EXPECT_NEAR(p.posicion.x, 3.06f, 1e-5f);
        EXPECT_NEAR(glm::length(p.posicion - glm::vec3(3.06f, 1.0f, 0.0f)), 0.75f * m.radio, 1e-4f);
        bajo = std::min(bajo, p.posicion.y);
        alto = std::max(alto, p.posicion.y);
        mismo_color(p.color, CLARO);
    }
    EXPECT_NEAR(alto - bajo, 1.5f * m.radio, 1e-3f);
}

TEST(Marcadores, FantasmaYTiradores) {
    Mundo m = elegida_con(Obra::muro(0), h::Muro);
    // A ghost on wall 0 segment 0 at (10, −3) with height 1.2, plus a pressed and a picked handle.
    m.fantasma = tiradores::Fantasma{Obra::muro(0), 0, {10.0f, -3.0f}, 1.2f};
    const Tirador p0 = Tirador::de(T::PieMuro, 0, 0), a1 = Tirador::de(T::AltoMuro, 0, 1);
    m.tirador_pulsado = p0;
    m.tiradores_elegidos = {a1};
    const Mundo::Marcadores r = m.marcadores();
    // The ghost gives two spots, one 0.02 above the ground and one 0.03 over the top, and two
    // ghost handles, the upper one 0.15 over the top in orange.
    ASSERT_EQ(r.fantasmas.size(), 2u);
    ASSERT_EQ(r.manchas.size(), 2u);
    EXPECT_EQ(r.manchas[0].posicion, glm::vec3(10.0f, 0.02f, -3.0f));
    EXPECT_EQ(r.manchas[1].posicion, glm::vec3(10.0f, 1.2f + 0.03f, -3.0f));
    mismo_color(r.manchas[0].color, NARANJA_FUERTE);
    EXPECT_EQ(r.fantasmas[1].posicion, glm::vec3(10.0f, 1.2f + 0.15f, -3.0f));
    mismo_color(r.fantasmas[1].color, NARANJA);

    // Handles only (no outline with the wall tool): pressed, picked and plain ones.
    ASSERT_EQ(r.tiradores.size(), 6u);
    // The pressed ground handle is 1.25 times the flat ground size and orange. A plain height
    // handle is a 0.2 cube in the light colour, a plain ground handle is the light colour at 0.8,
    // and the picked height handle is orange.
    EXPECT_EQ(r.tiradores[0].escala, 1.25f * glm::vec3(0.32f, 0.06f, 0.32f));
    mismo_color(r.tiradores[0].color, NARANJA);
    EXPECT_EQ(r.tiradores[1].escala, glm::vec3(0.2f));
    mismo_color(r.tiradores[1].color, CLARO);
    mismo_color(r.tiradores[2].color, 0.8f * CLARO);
    mismo_color(r.tiradores[3].color, NARANJA);
    EXPECT_EQ(r.tiradores[3].escala, glm::vec3(0.2f));
    // Handles use variant 0 and spots variant 1.
    for (const auto& p : r.tiradores) EXPECT_EQ(p.variante, 0u);
    for (const auto& p : r.manchas) EXPECT_EQ(p.variante, 1u);
}

TEST(Marcadores, ContornosDeCadaObra) {
    struct Caso {
        Obra obra;
        // Distance in metres from the object's outline to the selection ring.
        float separacion; // from the outline the ring goes round
    };
    for (const Caso& c : {Caso{Obra::muro(0), 0.55f}, Caso{Obra::valla(0), 0.35f},
                          Caso{Obra::edificio(0), 0.95f}}) {
        SCOPED_TRACE(static_cast<int>(c.obra.tipo));
        Mundo m = elegida_con(c.obra, h::Puntero);
        const Mundo::Marcadores r = m.marcadores();
        EXPECT_GT(r.manchas.size(), 10u);
        // With the pointer tool the handle group holds the ring beads followed by the object's
        // handles.
        EXPECT_EQ(r.tiradores.size(), r.manchas.size() + m.tiradores().size());
        for (const auto& p : r.manchas) EXPECT_EQ(p.posicion.y, 0.0f);
    }
    // A placed door: a ring of small beads in front of the wall, around the opening.
    Mundo m = elegida_con(Obra::en_hueco(0, 0), h::Puntero);
    const Mundo::Marcadores r = m.marcadores();
    EXPECT_TRUE(r.manchas.empty());
    ASSERT_GT(r.tiradores.size(), 20u);
    for (const auto& p : r.tiradores) {
        EXPECT_EQ(p.escala, glm::vec3(0.06f));
        EXPECT_LT(p.posicion.z, 0.25f); // the door's wall is z = 0.25, its outside z < 0.25
        EXPECT_GE(p.posicion.y, 0.05f - 1e-5f);
    }
}

} // namespace
} // namespace tarvel::mundo
