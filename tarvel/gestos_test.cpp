// Input and gestures fed as records on a window stand-in, with the real world.
#include "tarvel/gestos.hpp"
#include "tarvel/tarvel_test.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace tarvel {
namespace {

using prueba::Sesion;
namespace h = mundo::herramientas;

// A fresh world with one open wall of `puntos` points, regenerated before it is returned so that
// the tests read generated pieces and handles that match the wall.
mundo::Mundo con_muro(std::size_t puntos) {
    mundo::Mundo m = mundo::Mundo::nuevo();
    m.poner_muro(prueba::muro_abierto(7, puntos));
    m.regenerar_todo();
    return m;
}

// Where handle t of the selection is drawn, in the session's physical pixels.
Punto en_pantalla(const Sesion& s, const mundo::Tirador& t) {
    // Projects the matching handle with the session's camera and aspect, then undoes the device
    // mapping: x = (d.x + 1) / 2 · width, y = (1 − d.y) / 2 · height, so d = (0, 0) on a 480 × 300
    // window gives (240, 150).
    for (const auto& [u, en] : s.m.mundo.tiradores()) {
        if (u != t) continue;
        const std::optional<glm::vec2> d = s.m.camara.a_pantalla(en, s.p.l.aspecto());
        // A handle that does not project ends the search and falls through to the failure below.
        if (!d) break;
        return {(d->x + 1.0) * 0.5 * s.p.l.ancho, (1.0 - d->y) * 0.5 * s.p.l.alto};
    }
    // A non-fatal failure: the test goes on with (0, 0), which keeps later steps from reading an
    // unset point.
    ADD_FAILURE() << "no such handle on the screen";
    return {0, 0};
}

TEST(Entrada, RadioDelPincelEntreSusLimites) {
    Sesion s(mundo::Mundo::nuevo());
    s.m.mundo.herramienta = h::Camino;
    // Each press multiplies by 1.2, and 1.2^20 ≈ 38, so any start above about 0.13 m reaches the
    // cap; 1.2^30 ≈ 237 likewise brings 5 m below 0.4 m. Exact equality with the constants shows
    // the radius is clamped, not stepped past.
    for (int i = 0; i < 20; ++i) s.tecla("]");
    EXPECT_EQ(s.m.mundo.radio, gestos::RADIO_MAXIMO);
    for (int i = 0; i < 30; ++i) s.tecla("[");
    EXPECT_EQ(s.m.mundo.radio, gestos::RADIO_MINIMO);
    EXPECT_EQ(s.p.titulos, 50u) << "every press refreshes, at the limit too";
    EXPECT_TRUE(s.p.titulo.starts_with("Tarvel · Camino (2), 0.6 m")) << s.p.titulo;
}

TEST(Entrada, TeclasDeHerramienta) {
    Sesion s(mundo::Mundo::nuevo());
    // Keys are pressed in order and each expectation is the tool after that key. "x", "0" and
    // "Muro" leave the tool at Muro, so the five refreshes checked below belong to the first five
    // keys.
    const std::pair<const char*, std::uint8_t> casos[] = {
        {"4", h::Casa}, {"v", h::Puntero}, {"9", h::Desgaste}, {"V", h::Puntero},
        {"1", h::Muro}, {"x", h::Muro},    {"0", h::Muro},     {"Muro", h::Muro},
    };
    for (const auto& [t, herramienta] : casos) {
        SCOPED_TRACE(t);
        s.tecla(t);
        EXPECT_EQ(s.m.mundo.herramienta, herramienta);
    }
    EXPECT_EQ(s.p.titulos, 5u) << "keys that do nothing do not refresh";
}

// A wall drawn by a left drag; keys wait while it is drawn; undo and redo by key.
TEST(Entrada, MuroDibujadoDeshechoYRehecho) {
    Sesion s(mundo::Mundo::nuevo());
    s.m.mundo.herramienta = h::Muro;
    s.mover(200, 150);
    s.pulsar();
    // Twelve moves of 10 px right and 1 px down, so the stroke has length before the keys arrive.
    for (int i = 1; i <= 12; ++i) s.mover(200 + 10 * i, 150 + i);
    s.tecla("2");
    s.tecla(Nombrada::Retroceso);
    s.mods(modificadores::Control);
    s.tecla("z");
    EXPECT_EQ(s.m.mundo.herramienta, h::Muro) << "no tool change during a stroke";
    EXPECT_EQ(s.m.gesto.tipo, Gesto::Tipo::Muro);
    // Modifiers are cleared before the release so the keys that follow act without Control.
    s.mods(0);
    s.soltar();
    ASSERT_EQ(s.m.mundo.muros.size(), 1u);
    EXPECT_FALSE(s.m.mundo.muros_generados[0].piezas.empty());
    // The history starts with one step, as the interface test shows, so two means the stroke added
    // exactly one.
    EXPECT_EQ(s.m.mundo.historia.pasos.size(), 2u) << "one step for the stroke, none for keys";
    EXPECT_EQ(s.m.gesto.tipo, Gesto::Tipo::Ninguno);

    const std::size_t subidas = s.p.subidas;
    s.tecla(Nombrada::Suprimir);
    EXPECT_EQ(s.p.subidas, subidas) << "Delete with no picked handles does nothing";
    s.tecla(Nombrada::Retroceso);
    EXPECT_EQ(s.m.mundo.muros.size(), 0u);
    // Both Control and Command work as the undo modifier: Shift+Z brings the wall back and z
    // removes it again, so each pass ends with no wall.
    for (const std::uint8_t comando : {modificadores::Control, modificadores::Comando}) {
        s.mods(comando | modificadores::Mayusculas);
        s.tecla("Z");
        EXPECT_EQ(s.m.mundo.muros.size(), 1u);
        s.mods(comando);
        s.tecla("z");
        EXPECT_EQ(s.m.mundo.muros.size(), 0u);
    }
    // Redo at the last step changes nothing but refreshes.
    s.mods(modificadores::Control | modificadores::Mayusculas);
    s.tecla("Z");
    const std::size_t antes = s.p.subidas;
    s.tecla("Z");
    EXPECT_EQ(s.m.mundo.muros.size(), 1u);
    EXPECT_EQ(s.p.subidas, antes + 1);
}

// Shift while drawing shows the straight-stroke note at once.
TEST(Entrada, MayusculasAlDibujar) {
    Sesion s(mundo::Mundo::nuevo());
    s.m.mundo.herramienta = h::Muro;
    s.mover(200, 150);
    s.pulsar();
    s.mover(260, 150);
    s.mods(modificadores::Mayusculas);
    EXPECT_NE(s.p.titulo.find(", trazo recto (Mayúsculas)"), std::string::npos) << s.p.titulo;
    s.soltar();
}

// Click or drag by travel: a right press on a point handle deletes the point when released
// nearer than 4 logical px, else it only orbits.
TEST(Entrada, UmbralDelClic) {
    // `recorrido` is sideways travel in physical px; the click limit is 4 logical px times the
    // scale, so 4.0 at scale 1 and 8.0 at scale 2 fall exactly on it and are not clicks.
    struct Caso {
        double escala, recorrido;
        bool borra;
    };
    for (const Caso c :
         {Caso{1, 3.9, true}, Caso{1, 4.0, false}, Caso{2, 7.8, true}, Caso{2, 8.0, false}}) {
        SCOPED_TRACE(testing::Message() << c.escala << " " << c.recorrido);
        Sesion s(con_muro(4));
        s.p.l.escala = c.escala;
        s.m.mundo.herramienta = h::Puntero;
        s.m.mundo.seleccionar(mundo::Obra::muro(0));
        // The second point handle of wall 0; hovering over it must pick it before the right press.
        const mundo::Tirador t = mundo::Tirador::de(mundo::Tirador::Tipo::PieMuro, 0, 1);
        const auto [x, y] = en_pantalla(s, t);
        s.mover(x, y);
        ASSERT_EQ(s.m.mundo.tirador_pulsado, t);
        const float rumbo = s.m.camara.rumbo;
        // Button 3 is the right button here.
        s.pulsar(3);
        s.mover(x + c.recorrido, y);
        s.soltar(3);
        EXPECT_EQ(s.m.mundo.muros[0].puntos.size(), c.borra ? 3u : 4u);
        // Only the deletion adds a history step; the orbit that runs either way adds none.
        EXPECT_EQ(s.m.mundo.historia.pasos.size(), c.borra ? 2u : 1u);
        EXPECT_NE(s.m.camara.rumbo, rumbo) << "it orbits either way";
    }
}

// The interface's rectangles take the pointer: a press there starts nothing, and its release
// commits nothing new; the wheel does nothing there.
TEST(Entrada, SobreLaInterfaz) {
    Sesion s(mundo::Mundo::nuevo());
    s.p.l.escala = 2.0;
    // At scale 2 the pointer (280, 240) is (140, 120) logical, the bar's corner, which counts as
    // inside since the bounds are inclusive.
    s.p.barra = {100, 100, 140, 120}; // logical px
    s.m.mundo.herramienta = h::Muro;
    s.mover(280, 240); // (140, 120) logical: on the corner
    const motor::camara::Camara c = s.m.camara;
    s.pulsar();
    EXPECT_EQ(s.m.gesto.tipo, Gesto::Tipo::Ninguno);
    s.soltar();
    s(Entrada::rueda(1.0));
    EXPECT_EQ(s.m.camara.distancia, c.distancia);
    EXPECT_EQ(s.m.mundo.historia.pasos.size(), 1u);
    // (282, 240) is 141 logical px across, one past the bar, so the same press now starts a
    // stroke.
    s.mover(282, 240);
    s.pulsar();
    EXPECT_EQ(s.m.gesto.tipo, Gesto::Tipo::Muro);
}

// Unsafe input: a second button during a stroke, and focus lost with the stroke running.
TEST(Entrada, OtroBotonYFocoPerdido) {
    Sesion s(mundo::Mundo::nuevo());
    s.m.mundo.herramienta = h::Muro;
    s.mover(200, 150);
    s.pulsar();
    for (int i = 1; i <= 12; ++i) s.mover(200 + 10 * i, 150);
    // A right press and release in the middle of a left stroke must leave the stroke running.
    s.pulsar(3);
    s.soltar(3);
    EXPECT_EQ(s.m.gesto.tipo, Gesto::Tipo::Muro) << "other buttons are ignored";
    // Losing focus ends the stroke and commits it: the wall stays and one step is added.
    s(Entrada::con_foco(false));
    EXPECT_EQ(s.m.gesto.tipo, Gesto::Tipo::Ninguno);
    EXPECT_EQ(s.m.mundo.muros.size(), 1u);
    EXPECT_EQ(s.m.mundo.historia.pasos.size(), 2u);
    s.soltar(); // the left button's own release, late: nothing more
    EXPECT_EQ(s.m.mundo.historia.pasos.size(), 2u);
}

TEST(Entrada, CasaEnEscalonesDeQuinceGrados) {
    // The expected angle is the heading rounded to 15° steps, halves up, and negated: 37.5 / 15 =
    // 2.5 → 3 → −45°; 7.4 / 15 ≈ 0.49 → 0 → 0°; 352.5 / 15 = 23.5 → 24 → −360°, with no wrap to 0.
    for (const auto& [rumbo, grados] : {std::pair(37.5f, -45.0f), std::pair(7.5f, -15.0f),
                                        std::pair(7.4f, 0.0f), std::pair(352.5f, -360.0f)}) {
        SCOPED_TRACE(rumbo);
        motor::camara::Camara c = prueba::camara_de_prueba();
        c.rumbo = rumbo;
        Sesion s(mundo::Mundo::nuevo(), c);
        s.m.mundo.herramienta = h::Casa;
        s.mover(240, 150);
        s.pulsar();
        ASSERT_TRUE(s.m.mundo.casa_arrastrada);
        // The angle is stored in radians, hence the conversion with GRADO.
        EXPECT_FLOAT_EQ(s.m.mundo.casa_arrastrada->angulo, grados * gestos::GRADO);
        s.soltar();
    }
}

TEST(Entrada, RuedaYPivote) {
    Sesion s(mundo::Mundo::nuevo());
    s.p.l.escala = 2.0;
    s.mover(300, 200);
    s(Entrada::rueda(1.0));
    ASSERT_TRUE(s.m.pivote_rueda);
    const glm::vec3 pivote = s.m.pivote_rueda->second;
    // Kept within 2 physical px on both axes (strictly); computed again from there.
    s.mover(301.9, 198.1);
    s(Entrada::rueda(1.0));
    EXPECT_EQ(s.m.pivote_rueda->first, Punto(300, 200));
    EXPECT_EQ(s.m.pivote_rueda->second, pivote);
    // An offset of exactly 2.0 is not strictly nearer, so the pivot is computed again and cached
    // at the new point.
    s.mover(302.0, 200);
    s(Entrada::rueda(1.0));
    EXPECT_EQ(s.m.pivote_rueda->first, Punto(302, 200));

    // 40 logical px of pixel delta are one line: exactly the factor 0.9.
    s.mover(100, 100);
    motor::camara::Camara c = s.m.camara;
    const glm::vec3 p = s.p.l.pivote_bajo(c, s.m.mundo, Punto(100, 100));
    c.acercar_a(p, 0.9f);
    // 80 physical px at scale 2 are 40 logical px, one wheel line, so the camera must match a
    // single acercar_a with 0.9 on the pivot under the pointer.
    s(Entrada::rueda(80.0, true));
    EXPECT_EQ(s.m.camara.objetivo, c.objetivo);
    EXPECT_EQ(s.m.camara.distancia, c.distancia);
    // A zoom leaves a refocus pending.
    EXPECT_TRUE(s.m.reenfocar_pendiente);

    // Values that are not finite, or a factor that is not, do nothing.
    const motor::camara::Camara quieta = s.m.camara;
    // Each record must leave distance and target exactly as they were.
    for (const Entrada& e : {Entrada::rueda(NAN), Entrada::rueda(INFINITY), Entrada::rueda(-1e9),
                             Entrada::pellizco(NAN), Entrada::pellizco(-1e9)}) {
        s(e);
        EXPECT_EQ(s.m.camara.distancia, quieta.distancia);
        EXPECT_EQ(s.m.camara.objetivo, quieta.objetivo);
    }
}

// A handle is picked strictly within 16 logical px of the pointer.
TEST(Entrada, TiradorADieciseis) {
    for (const double escala : {1.0, 2.0}) {
        SCOPED_TRACE(escala);
        Sesion s(con_muro(4));
        // The window is 480 × 300 logical px at each scale, so the pixel offsets below are
        // multiplied by the scale.
        s.p.l = {static_cast<std::uint32_t>(480 * escala), static_cast<std::uint32_t>(300 * escala),
                 escala};
        s.m.mundo.herramienta = h::Puntero;
        s.m.mundo.seleccionar(mundo::Obra::muro(0));
        const mundo::Tirador t = mundo::Tirador::de(mundo::Tirador::Tipo::PieMuro, 0, 0);
        const auto [x, y] = en_pantalla(s, t);
        // Left of the first point, away from the others.
        s.mover(x - 15.9 * escala, y);
        EXPECT_EQ(s.m.mundo.tirador_pulsado, t);
        s.mover(x - 16.0 * escala, y);
        EXPECT_EQ(s.m.mundo.tirador_pulsado, std::nullopt);
    }
}

// The roof-top handle: sideways travel within 24 logical px keeps the roof's second value, past
// it each logical px adds 1/250.
TEST(Entrada, CimaDeLado) {
    mundo::Mundo m = mundo::Mundo::nuevo();
    m.poner_edificio(prueba::casa(3, 0.0f, 0.0f, 8.0f, 6.0f));
    m.edificios[0].tejado.pendiente_extra = 0.5f;
    m.regenerar_todo();
    Sesion s(std::move(m), prueba::camara_de_prueba(glm::vec3(4.0f, 3.0f, 3.0f), 25.0f, 25.0f));
    s.m.mundo.herramienta = h::Puntero;
    s.m.mundo.seleccionar(mundo::Obra::edificio(0));
    const mundo::Tirador t = mundo::Tirador::de(mundo::Tirador::Tipo::Cima, 0);
    const auto [x, y] = en_pantalla(s, t);
    s.mover(x, y);
    ASSERT_EQ(s.m.mundo.tirador_pulsado, t);
    s.pulsar();
    ASSERT_EQ(s.m.gesto, Gesto::tiro(t));
    // 23.9 logical px lies inside the 24 px dead zone, so the roof value stays 0.5 even though the
    // handle is already being dragged.
    s.mover(x + 23.9, y);
    EXPECT_EQ(s.m.mundo.edificios[0].tejado.pendiente_extra, 0.5f);
    EXPECT_EQ(s.m.mundo.arrastrados, std::vector{t});
    // 74 px to the left is 50 px past the dead zone: 50 / 250 = 0.2 taken off, so 0.5 − 0.2 = 0.3.
    s.mover(x - 74.0, y);
    EXPECT_NEAR(s.m.mundo.edificios[0].tejado.pendiente_extra, 0.3f, 1e-5f);
    s.soltar();
    EXPECT_EQ(s.m.mundo.historia.pasos.size(), 2u);
    EXPECT_EQ(s.m.mundo.tiradores_elegidos, std::vector<mundo::Tirador>{})
        << "a drag picks nothing";
}

TEST(Entrada, SueloAlAlcance) {
    const prueba::PantallaDePrueba p;
    const motor::camara::Camara c = prueba::camara_de_prueba();
    EXPECT_TRUE(p.l.suelo_bajo(c, {240, 150}));
    EXPECT_FALSE(p.l.suelo_bajo(c, {240, -400})) << "above the horizon";
    // Just below the horizon the ground lies kilometres away: out of reach.
    const motor::camara::Camara rasante = prueba::camara_de_prueba(glm::vec3(0.0f), 30.0f, 2.0f);
    double y = 150;
    while (p.l.suelo_bajo(rasante, {240, y}) && y > -1000) y -= 0.25;
    const std::optional<glm::vec2> ultimo = p.l.suelo_bajo(rasante, {240, y + 0.25});
    ASSERT_TRUE(ultimo);
    EXPECT_LE(std::abs(ultimo->y), motor::camara::ALCANCE);
    // The last point with ground lies within reach but hundreds of metres out, and the ray one
    // step above still goes down, so the none there comes from reach, not from the ray's
    // direction.
    EXPECT_GT(std::abs(ultimo->y), 300.0f);
    const motor::camara::Rayo r = p.l.rayo(rasante, {240, y});
    EXPECT_LT(r.direccion.y, gestos::BAJA) << "the ray still goes down there";

    // A ground handle dragged there does not move.
    mundo::Mundo m = con_muro(3);
    m.seleccionar(mundo::Obra::muro(0));
    const mundo::Tirador t = mundo::Tirador::de(mundo::Tirador::Tipo::PieMuro, 0, 1);
    // The drag is begun before its steps, as a press would do, so that tirar sees a drag in
    // progress.
    m.empezar_tiro(t);
    const std::vector<glm::vec2> puntos = m.muros[0].puntos;
    // Neither a step past reach nor one above the horizon moves the point; both report no change.
    EXPECT_FALSE(tirar(m, p.l, rasante, t, {240, y}, 0, {}, false));
    EXPECT_FALSE(tirar(m, p.l, c, t, {240, -400}, 0, {}, false));
    EXPECT_EQ(m.muros[0].puntos, puntos);
}

// A click on a free stroke end picks its handle rather than starting a stroke; a drag from it
// draws on.
TEST(Entrada, ExtremoLibre) {
    Sesion s(con_muro(3));
    s.m.mundo.herramienta = h::Muro;
    s.m.mundo.seleccionar(mundo::Obra::muro(0));
    const mundo::Tirador t = mundo::Tirador::de(mundo::Tirador::Tipo::PieMuro, 0, 0);
    const auto [x, y] = en_pantalla(s, t);
    s.mover(x, y);
    ASSERT_EQ(s.m.mundo.tirador_pulsado, t);
    s.pulsar();
    // The press on a free end starts a stroke gesture, but released without travel it picks the
    // handle and adds no wall and no step.
    EXPECT_EQ(s.m.gesto.tipo, Gesto::Tipo::Muro);
    s.soltar();
    EXPECT_EQ(s.m.mundo.tiradores_elegidos, std::vector{t});
    EXPECT_EQ(s.m.mundo.muros.size(), 1u);
    EXPECT_EQ(s.m.mundo.historia.pasos.size(), 1u);

    // Escape comes before the second press. The drag from the same end then extends wall 0 rather
    // than adding a second wall, and its ends end up more than 3.5 m apart.
    s.tecla(Nombrada::Escape);
    s.mover(x, y);
    s.pulsar();
    for (int i = 1; i <= 8; ++i) s.mover(x - 10 * i, y + 3 * i);
    s.soltar();
    ASSERT_EQ(s.m.mundo.muros.size(), 1u) << "drawn on, one wall";
    EXPECT_GT(glm::length(s.m.mundo.muros[0].puntos.front() - s.m.mundo.muros[0].puntos.back()),
              3.5f);
    EXPECT_EQ(s.m.mundo.historia.pasos.size(), 2u);
}

TEST(Entrada, ImanEntreSusLimites) {
    mundo::Mundo m = mundo::Mundo::nuevo();
    const prueba::PantallaDePrueba p;
    // The camera is so close that 14 px cover less than 0.4 m on the ground: clamped up.
    medir_iman(m, p.l, prueba::camara_de_prueba(glm::vec3(0.0f), 1.0f), {240, 150});
    EXPECT_EQ(m.iman, gestos::IMAN_MINIMO);
    medir_iman(m, p.l, prueba::camara_de_prueba(glm::vec3(0.0f), 300.0f), {240, 150});
    EXPECT_EQ(m.iman, gestos::IMAN_MAXIMO);
    // The order matters: this call finds no ground above the window, so it must keep the 3.0 m
    // left by the call before.
    medir_iman(m, p.l, prueba::camara_de_prueba(glm::vec3(0.0f), 20.0f), {240, -400});
    EXPECT_EQ(m.iman, gestos::IMAN_MAXIMO) << "no ground: kept";
}

TEST(Entrada, AlturaDelArbolEntreSusLimites) {
    mundo::Mundo m = mundo::Mundo::nuevo();
    m.poner_arbol(prueba::arbol(5, 0.0f));
    m.arboles[0].z = 0.0f;
    m.regenerar_todo();
    const prueba::PantallaDePrueba p;
    const motor::camara::Camara c =
        prueba::camara_de_prueba(glm::vec3(0.0f, 3.0f, 0.0f), 20.0f, 5.0f);
    const mundo::Tirador t = mundo::Tirador::de(mundo::Tirador::Tipo::AltoArbol, 0);
    // The top of the window asks for more than 8 m and the bottom for less than 2.5 m; both clamp,
    // and each step still reports a change.
    EXPECT_TRUE(tirar(m, p.l, c, t, {240, 0}, 0, {}, false));
    EXPECT_EQ(m.arboles[0].alto, gestos::ARBOL_MAXIMO);
    EXPECT_TRUE(tirar(m, p.l, c, t, {240, 300}, 0, {}, false));
    EXPECT_EQ(m.arboles[0].alto, gestos::ARBOL_MINIMO);
    EXPECT_NEAR(m.arboles_generados[0].cima.y / m.arboles[0].alto,
                m.arboles_generados[0].cima.y / gestos::ARBOL_MINIMO, 1e-6);
}

// A new opening held down grows; moved more than 6 logical px it moves instead, on its building.
TEST(Entrada, CrecerSeVuelveMover) {
    for (const double escala : {1.0, 2.0}) {
        SCOPED_TRACE(escala);
        mundo::Mundo m = mundo::Mundo::nuevo();
        m.poner_edificio(prueba::casa(3, 0.0f, 0.0f, 8.0f, 6.0f));
        m.regenerar_todo();
        Sesion s(std::move(m), prueba::camara_de_prueba(glm::vec3(4.0f, 1.5f, 6.0f), 12.0f, 8.0f));
        s.p.l = {static_cast<std::uint32_t>(480 * escala), static_cast<std::uint32_t>(300 * escala),
                 escala};
        s.m.mundo.herramienta = h::Hueco;
        // The window centre, where the proposed opening must fit before the press.
        const double x = 240 * escala, y = 150 * escala;
        s.mover(x, y);
        ASSERT_TRUE(s.m.mundo.propuesta_hueco);
        ASSERT_TRUE(s.m.mundo.propuesta_hueco->cabe);
        s.pulsar();
        ASSERT_EQ(s.m.gesto.tipo, Gesto::Tipo::CrecerHueco);
        EXPECT_TRUE(s.m.proximo_crecer);
        // Exactly 6 logical px is not beyond the limit, so the opening keeps growing. 6.1 px turns
        // it into a move on building 0 and drops the growth deadline.
        s.mover(x + 6.0 * escala, y);
        EXPECT_EQ(s.m.gesto.tipo, Gesto::Tipo::CrecerHueco);
        s.mover(x + 6.1 * escala, y);
        EXPECT_EQ(s.m.gesto, Gesto::mover_hueco(0));
        EXPECT_FALSE(s.m.proximo_crecer);
        s.soltar();
        // The release commits one opening more than the house was built with.
        EXPECT_EQ(s.m.mundo.edificios[0].huecos.size(), prueba::casa(3).huecos.size() + 1);
    }
}

} // namespace
} // namespace tarvel
