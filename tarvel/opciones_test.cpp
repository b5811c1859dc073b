/*
 * Tests how the command line is read into options and how the scripted gestures act on a world.
 * Arguments pass through leer, which puts the program name first and hands them to Opciones::leer.
 * bien expects options and marks a failure with the error text otherwise, and mal expects the
 * error text. The cases cover defaults, every error message word for word, scene presets, number
 * grammar and clamping, and, through gestos_en, the report lines and the world state left by the
 * house drag and roof gestures.
 */
#include "tarvel/mundo.hpp"
#include "tarvel/opciones.hpp"
#include "tarvel/tarvel_test.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace tarvel {
namespace {

// The program name goes first, as in argv, so the parser reads only the given options after it.
Lectura leer(std::initializer_list<std::string_view> opciones) {
    std::vector<std::string_view> args{"tarvel"};
    args.insert(args.end(), opciones.begin(), opciones.end());
    return Opciones::leer(args);
}

// On an error the test is marked failed but goes on with default options, so the expectations that
// follow still run and report their own mismatches.
Opciones bien(std::initializer_list<std::string_view> opciones) {
    Lectura l = leer(opciones);
    if (auto* e = std::get_if<std::string>(&l)) ADD_FAILURE() << *e;
    return std::holds_alternative<Opciones>(l) ? std::get<Opciones>(l) : Opciones{};
}

// A successful read answers "(no error)", which no expected message equals, so the comparison
// fails visibly instead of silently.
std::string mal(std::initializer_list<std::string_view> opciones) {
    Lectura l = leer(opciones);
    return std::holds_alternative<std::string>(l) ? std::get<std::string>(l) : "(no error)";
}

// The defaults with no arguments: capture size, camera, time, all effects on, grass, crowns,
// joints and plaster on, and no scene, capture, export, measure or ghost, with zero undo and redo
// steps.
TEST(Opciones, SinArgumentosLosValoresPorDefecto) {
    const Opciones o = bien({});
    EXPECT_EQ(o.ancho, 1440u);
    EXPECT_EQ(o.alto, 900u);
    EXPECT_EQ(o.camara.objetivo, glm::vec3(0.0f));
    EXPECT_EQ(o.camara.distancia, 18.0f);
    EXPECT_EQ(o.camara.rumbo, 35.0f);
    EXPECT_EQ(o.camara.elevacion, 28.0f);
    EXPECT_EQ(o.camara.campo, 35.0f);
    EXPECT_EQ(o.tiempo, 4.0f);
    EXPECT_EQ(o.efectos, motor::render::Efectos{});
    EXPECT_TRUE(o.hierba && o.copa && o.uniones && o.revoco);
    EXPECT_FALSE(o.soltar || o.escena || o.captura || o.exportar || o.medir || o.fantasma);
    EXPECT_EQ(o.deshacer + o.rehacer, 0u);
}

// Each case: the arguments, and the error text exactly as the user reads it after "tarvel: ".
TEST(Opciones, TextosDeError) {
    // Each case holds its argument list, and the expected text is compared exactly, including the
    // «» quotes around the offending value.
    const struct {
        std::initializer_list<std::string_view> args;
        std::string error;
    } casos[] = {
        {{"--nada"}, "no conozco la opción «--nada»"},
        {{"aldea"}, "no conozco la opción «aldea»"},
        {{"--aldea"}, "no conozco la opción «--aldea»"},
        {{"--ventanas=patio"}, "no conozco la opción «--ventanas=patio»"},
        {{"--manzano=pera"}, "no conozco la opción «--manzano=pera»"},
        {{"--AZ=3"}, "no conozco la opción «--AZ=3»"},
        {{"--az=norte"}, "--az espera un número: «norte»"},
        {{"--az="}, "--az espera un número: «»"},
        {{"--interfaz=0"}, "--interfaz espera una escala mayor que 0 y hasta 8: «0»"},
        {{"--interfaz=-1"}, "--interfaz espera una escala mayor que 0 y hasta 8: «-1»"},
        {{"--interfaz=nan"}, "--interfaz espera una escala mayor que 0 y hasta 8: «nan»"},
        {{"--interfaz=8.01"}, "--interfaz espera una escala mayor que 0 y hasta 8: «8.01»"},
        {{"--mover=1,2"}, "--mover espera i,dx,dz[,mayus]"},
        {{"--mover=1,x,2"}, "--mover espera un número: «x»"},
        {{"--mover=1,x"}, "--mover espera un número: «x»"}, // the number first, then the count
        {{"--mirar=1,,2"}, "--mirar espera un número: «»"},
        {{"--mirar=1"}, "--mirar espera x,z o x,y,z"},
        {{"--mirar=1,2,3,4"}, "--mirar espera x,z o x,y,z"},
        {{"--subir=1"}, "--subir espera i,dy[,mayus]"},
        {{"--hueco=1,2"}, "--hueco espera x,y,z o x,y,z,poner"},
        {{"--tejado=1"}, "--tejado espera x,z o x,z,poner"},
        {{"--tejado=1,2,3"}, "--tejado espera un número: «2,3»"},
        {{"--pincel=4"}, "--pincel espera x,z"},
        {{"--pincel=a,4"}, "--pincel espera un número: «a»"},
        {{"--llevar=1,2,3,4,5"}, "--llevar espera x0,y0,z0,x1,y1,z1 (y ,soltar)"},
        {{"--elegir=1,2"}, "--elegir espera x,y,z"},
        {{"--puntero=1,2"}, "--puntero espera x,y,z"},
        {{"--verdin=1,2,3,quitar"}, "--verdin espera x0,y0,z0,x1,y1,z1 (y ,quitar o ,soltar)"},
        {{"--acercar=1,2"}, "--acercar espera x,y,f (en píxeles de la captura)"},
        {{"--girar=1,2,3"}, "--girar espera x,y,az,el (en píxeles de la captura)"},
        {{"--fantasma=1,2,pulsar"}, "--fantasma espera x,z o x,y,z[,clic o ,pulsar]"},
        {{"--fantasma=1"}, "--fantasma espera x,z o x,y,z[,clic o ,pulsar]"},
        {{"--arrastre=1,2,3"}, "--arrastre espera x0,z0,x1,z1"},
        // The scripted gestures aim at points: every number finite, the whole value quoted.
        {{"--arrastre=1,2,nan,4"}, "--arrastre espera números finitos: «1,2,nan,4»"},
        {{"--tejado=inf,2,poner"}, "--tejado espera números finitos: «inf,2,poner»"},
        {{"--hueco=1,-inf,3,poner"}, "--hueco espera números finitos: «1,-inf,3,poner»"},
        {{"--llevar=1,2,3,4,nan,6,soltar"},
         "--llevar espera números finitos: «1,2,3,4,nan,6,soltar»"},
        {{"--mantener=1,2,3,inf"}, "--mantener espera números finitos: «1,2,3,inf»"},
        {{"--elegir=1,2,nan"}, "--elegir espera números finitos: «1,2,nan»"},
        {{"--puntero=nan,0,0"}, "--puntero espera números finitos: «nan,0,0»"},
        {{"--pincel=inf,2"}, "--pincel espera números finitos: «inf,2»"},
        {{"--verdin=0,1,2,nan,1,2,quitar"},
         "--verdin espera números finitos: «0,1,2,nan,1,2,quitar»"},
        // The brush radius: finite, from 0.05 to 16 m.
        {{"--radio=0.04"}, "--radio espera un número finito de 0.05 a 16: «0.04»"},
        {{"--radio=16.5"}, "--radio espera un número finito de 0.05 a 16: «16.5»"},
        {{"--radio=nan"}, "--radio espera un número finito de 0.05 a 16: «nan»"},
        {{"--radio=-inf"}, "--radio espera un número finito de 0.05 a 16: «-inf»"},
        {{"--fantasma=1,inf,3,clic"}, "--fantasma espera números finitos: «1,inf,3,clic»"},
        {{"--fantasma=nan,2"}, "--fantasma espera números finitos: «nan,2»"},
        {{"--mover=1,nan,2,mayus"}, "--mover espera números finitos: «1,nan,2,mayus»"},
        {{"--subir=1,-inf"}, "--subir espera números finitos: «1,-inf»"},
        {{"--pendiente=nan"}, "--pendiente espera números finitos: «nan»"},
        {{"--mantener=1,2,3,4,5"},
         "--mantener espera x,y,z,N (y x1,y1,z1, adonde se mueve después)"},
        {{"--deshacer=-1"}, "«-1» no es un número de pasos"},
        {{"--rehacer=2.5"}, "«2.5» no es un número de pasos"},
        {{"--deshacer="}, "«» no es un número de pasos"},
        {{"--deshacer=1001"}, "--deshacer: como mucho 1000 pasos: «1001»"},
        {{"--rehacer=4294967295"}, "--rehacer: como mucho 1000 pasos: «4294967295»"},
        {{"--punta=gallo"}, "--punta espera ninguno, veleta o banderin"},
        {{"--sin=Bloom"},
         "no hay ningún efecto «Bloom» (hay gradacion, cielo, oclusion, rebote, "
         "bruma, bloom, desenfoque)"},
        // A capture needs pixels, and a view needs finite numbers.
        {{"--ancho=-5"}, "--ancho espera un tamaño de al menos 1 píxel: «-5»"},
        {{"--alto=0.5"}, "--alto espera un tamaño de al menos 1 píxel: «0.5»"},
        {{"--dist=inf"}, "--dist espera un número finito: «inf»"},
        {{"--az=nan"}, "--az espera un número finito: «nan»"},
        {{"--mirar=nan,0"}, "--mirar espera un número finito: «nan,0»"},
        {{"--orbita=-infinity"}, "--orbita espera un número finito: «-infinity»"},
        {{"--dist=0"}, "--dist espera una distancia mayor que 0: «0»"},
        {{"--orbita=-2"}, "--orbita espera una distancia mayor que 0: «-2»"},
        {{"--acercar=10,nan,2"}, "--acercar espera números finitos: «10,nan,2»"},
        {{"--girar=1,2,inf,0"}, "--girar espera números finitos: «1,2,inf,0»"},
        // The first bad argument is the one reported.
        {{"--az=1", "--x", "--y"}, "no conozco la opción «--x»"},
    };
    // SCOPED_TRACE adds each case's first argument to any failure message, so a mismatch in this
    // long table can be located.
    for (const auto& c : casos) {
        SCOPED_TRACE(*c.args.begin());
        EXPECT_EQ(mal(c.args), c.error);
    }
}

TEST(Opciones, VistasDeLasEscenas) {
    // The preset applies before the options, whatever their order.
    for (const auto& args : {std::initializer_list<std::string_view>{"--dist=30", "--aldea=demo"},
                             {"--aldea=demo", "--dist=30"}}) {
        // Either order gives the village preset's target, heading and elevation, with --dist=30
        // overriding only the distance.
        const Opciones o = bien(args);
        EXPECT_EQ(o.camara.objetivo, glm::vec3(-3.5f, 0.0f, 2.5f));
        EXPECT_EQ(o.camara.distancia, 30.0f);
        EXPECT_EQ(o.camara.rumbo, 12.0f);
        EXPECT_EQ(o.camara.elevacion, 26.0f);
        EXPECT_EQ(o.escena, "aldea");
    }
    // Both set the scene key (the last wins); the tower's preset wins because its scan is later.
    Opciones o = bien({"--torre=demo", "--aldea=demo"});
    EXPECT_EQ(o.escena, "aldea");
    EXPECT_EQ(o.camara.objetivo, glm::vec3(-2.0f, 14.0f, 0.0f));
    EXPECT_EQ(o.camara.distancia, 72.0f);

    // A scene option with a value sets the bare scene key, here "ventanas", together with that
    // scene's view.
    o = bien({"--ventanas=piedra"});
    EXPECT_EQ(o.escena, "ventanas");
    EXPECT_EQ(o.camara.objetivo, glm::vec3(12.0f, 1.9f, 3.0f));
    EXPECT_EQ(o.camara.distancia, 13.5f);
    EXPECT_EQ(o.camara.rumbo, 6.0f);
    EXPECT_EQ(o.camara.elevacion, 10.0f);
    EXPECT_EQ(o.camara.campo, 35.0f);

    o = bien({"--recto", "--colores=demo"});
    EXPECT_EQ(o.escena, "colores:demo");
    EXPECT_EQ(o.camara.distancia, 52.0f); // the straight-stroke scan runs after the colours'
    // A bare prefixed option keeps its colon, so --recto gives "recto:" with an empty variant.
    EXPECT_EQ(bien({"--recto"}).escena, "recto:");
    EXPECT_EQ(bien({"--formas=raras"}).escena, "formas:raras");
    // Some options map to keys of other names: --manzano=grande gives "manzano_grande" and
    // --muro=cerrado gives "cerrado".
    EXPECT_EQ(bien({"--manzano=grande"}).escena, "manzano_grande");
    EXPECT_EQ(bien({"--muro=cerrado"}).escena, "cerrado");
    EXPECT_EQ(bien({"--corredor=demo"}).camara.distancia, 78.0f);
}

// Numbers are read as floats, then truncated or clamped to the field's range. 1440.9 becomes 1440,
// palette 300 becomes 255, stone -3 becomes 0, and 1e20 becomes the uint32 maximum. A bare
// --interfaz gives scale 1, and --soltar=no still sets soltar.
TEST(Opciones, NumerosEnterosYListas) {
    Opciones o = bien({"--mirar=1,2", "--ancho=1440.9", "--paleta=300", "--piedra=-3",
                       "--medir=1e20", "--interfaz", "--soltar=no", "--tiempo=+2.5e1"});
    EXPECT_EQ(o.camara.objetivo, glm::vec3(1.0f, 0.0f, 2.0f));
    EXPECT_EQ(o.ancho, 1440u);
    EXPECT_EQ(o.paleta, 255);
    EXPECT_EQ(o.piedra, 0u);
    EXPECT_EQ(o.medir, std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(o.interfaz, 1.0f);
    EXPECT_TRUE(o.soltar);
    // A leading plus sign and an exponent are both accepted: +2.5e1 reads as 25.
    EXPECT_EQ(o.tiempo, 25.0f);
    EXPECT_EQ(bien({"--interfaz="}).interfaz, 1.0f);
    EXPECT_EQ(bien({"--interfaz=8"}).interfaz, 8.0f);
    EXPECT_EQ(bien({"--piedra=1e30"}).piedra, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(bien({"--piedra=16777217"}).piedra, 16777216u); // read as a float first

    // Repeated --seleccion options accumulate, and an "a" before an index marks that entry true,
    // so "0,a1,2" and "a7" give four entries. The verdin words may stand anywhere among the six
    // coordinates: quitar in the middle, soltar first.
    o = bien({"--seleccion=0,a1,2", "--seleccion=a7", "--verdin=1,2,3,quitar,4,5,6",
              "--verdin=soltar,0,0,0,1,1,1"});
    EXPECT_EQ(o.seleccion,
              (std::vector<TiradorElegido>{{false, 0}, {true, 1}, {false, 2}, {true, 7}}));
    ASSERT_EQ(o.verdin.size(), 2u);
    EXPECT_EQ(o.verdin[0], (Verdin{{1, 2, 3}, {4, 5, 6}, true, false}));
    EXPECT_EQ(o.verdin[1], (Verdin{{0, 0, 0}, {1, 1, 1}, false, true}));

    // The last of a kind wins.
    o = bien(
        {"--az=10", "--az=20", "--captura=a.png", "--captura=b.png", "--almenas", "--cerrado"});
    EXPECT_EQ(o.camara.rumbo, 20.0f);
    EXPECT_EQ(o.captura, "b.png");
    // --almenas and --cerrado both set the finial field, and the later one leaves 2.
    EXPECT_EQ(o.remate, 2);

    // One option of each gesture kind. The hold count 4.9 truncates to 4 steps. A ghost with three
    // coordinates and clic fills fantasma, while one with two fills fantasma_suelo, so both are
    // kept.
    o = bien({"--tejado=1.5,-2,poner", "--hueco=1,2,3", "--llevar=1,2,3,4,5,6,soltar",
              "--mantener=1,2,3,4.9,5,6,7", "--mover=2,0.5,-1,mayus", "--subir=3,0.2",
              "--fantasma=1,2,3,clic", "--fantasma=4,5", "--pincel=-1,2", "--deshacer=3",
              "--sin=bloom,cielo", "--punta=banderin", "--tiradores=edificio12"});
    EXPECT_EQ(o.tejado, (ClicTejado{1.5f, -2.0f, true}));
    EXPECT_EQ(o.hueco, (ClicHueco{{1, 2, 3}, false}));
    EXPECT_EQ(o.llevar, (LlevarHueco{{1, 2, 3}, {4, 5, 6}, true}));
    EXPECT_EQ(o.mantener, (MantenerHueco{{1, 2, 3}, 4, glm::vec3(5, 6, 7)}));
    EXPECT_EQ(o.mover, (MoverTirador{2, 0.5f, -1.0f, true}));
    EXPECT_EQ(o.subir, (SubirTirador{3, 0.2f, false}));
    EXPECT_EQ(o.fantasma, (Fantasma{{1, 2, 3}, true, 2.0f}));
    EXPECT_EQ(o.fantasma_suelo, glm::vec2(4, 5));
    EXPECT_EQ(o.pincel, glm::vec2(-1, 2));
    EXPECT_EQ(o.deshacer, 3u);
    EXPECT_FALSE(o.efectos.bloom || o.efectos.cielo);
    EXPECT_TRUE(o.efectos.oclusion);
    // 0x7f holds all seven bits. Removing bloom and cielo clears 32 and 2, leaving 0x5d.
    EXPECT_EQ(o.efectos.bits(), 0x7fu & ~(32u | 2u));
    EXPECT_EQ(o.punta, tejados::punta::RematePunta::Banderin);
    EXPECT_EQ(o.tiradores, (ObjetoTiradores{1, 12}));
}

// A plain number names a wall, type 0. "e" or "edificio" before a number names a building. The
// words casa, valla and arbol give fixed pairs, arbol with index 1.
TEST(Opciones, ObjetoDeLosTiradores) {
    const struct {
        std::string_view arg;
        ObjetoTiradores objeto;
    } casos[] = {{"--tiradores=3", {0, 3}},     {"--tiradores=e2", {1, 2}},
                 {"--tiradores=casa", {1, 0}},  {"--tiradores=valla", {2, 0}},
                 {"--tiradores=arbol", {3, 1}}, {"--tiradores=edificio4", {1, 4}}};
    for (const auto& c : casos) EXPECT_EQ(bien({c.arg}).tiradores, c.objeto) << c.arg;
    // An unknown word falls through to the number reading and is reported as a bad number.
    EXPECT_EQ(mal({"--tiradores=pozo"}), "--tiradores espera un número: «pozo»");
}

// The grammar accepts an optional sign, a leading point, an exponent, nan and inf. Overflow
// becomes infinity and deep underflow becomes 0, while 1e-40 survives as a subnormal. Surrounding
// spaces, a decimal comma, hex, a lone sign, a double sign and a bare exponent marker are all
// refused.
TEST(Opciones, GramaticaDeLosNumeros) {
    EXPECT_EQ(numero("1.5"), 1.5f);
    EXPECT_EQ(numero("+3"), 3.0f);
    EXPECT_EQ(numero("-2e2"), -200.0f);
    EXPECT_EQ(numero(".5"), 0.5f);
    EXPECT_EQ(numero("1e39"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(numero("-1e999"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(numero("1e-999"), 0.0f);
    EXPECT_EQ(numero("1e-40"), 1e-40f);
    EXPECT_TRUE(std::isnan(*numero("nan")));
    EXPECT_EQ(numero("inf"), std::numeric_limits<float>::infinity());
    for (const std::string_view malo : {"", "+", "+-1", " 1", "1 ", "1,5", "0x10", "1e", "--1"})
        EXPECT_FALSE(numero(malo).has_value()) << malo;
}

// --- scripted gestures ------------------------------------------------------------------------

// The gestures' report lines on a world, and the world after them.
std::string gestos_en(mundo::Mundo& m, std::initializer_list<std::string_view> opciones) {
    // Only the gestures run here, not the global switches or undo and redo, on the world the
    // caller passes in and afterwards inspects.
    std::ostringstream salida;
    bien(opciones).gestos(m, salida);
    return salida.str();
}

// A house drag is left in progress with the house tool, turned with the view; the roof step runs
// after it whatever the command line's order, and on an empty world proposes nothing.
TEST(Gestos, ArrastreYTejadoEnSuOrden) {
    // The roof is given before the drag on the command line, yet gestos always runs the drag
    // first. With no proposal on an empty world, the roof line ends in "(None)".
    mundo::Mundo m = mundo::Mundo::nuevo();
    const std::string s = gestos_en(m, {"--tejado=3,1", "--arrastre=0,0,6,4", "--az=-35"});
    const std::size_t fin = s.find('\n');
    ASSERT_NE(fin, std::string::npos) << s;
    const std::string primera = s.substr(0, fin), segunda = s.substr(fin + 1);
    EXPECT_TRUE(primera.starts_with("arrastre: la casa, en el peor paso, se rehace en ")) << s;
    EXPECT_TRUE(segunda.starts_with("tejado: propuesto en ")) << s;
    EXPECT_TRUE(segunda.ends_with(" (None)\n")) << s;
    // The dragged house must exist as one building while the drag stays open. The roof step then
    // leaves its own tool selected.
    ASSERT_TRUE(prueba::paralelas(m));
    ASSERT_EQ(m.edificios.size(), 1u);
    EXPECT_TRUE(m.casa_arrastrada.has_value());
    EXPECT_EQ(m.herramienta, mundo::herramientas::Tejado);
    EXPECT_EQ(m.historia.pasos.size(), 1u); // nothing released, nothing committed
    // round(-35 / -15) = 2: the house's axes turned by 30°.
    const glm::vec2 lado = m.edificios[0].planta[1] - m.edificios[0].planta[0];
    // Only the size of the angle is checked, so the turn's sign does not matter. The tolerance
    // absorbs float rounding of the 30° turn.
    EXPECT_NEAR(std::abs(std::atan2(lado.y, lado.x)), 30.0f * 0.017453292f, 1e-3f);
}

// A roof proposed over a closed wall loop and placed: the loop becomes a building.
TEST(Gestos, TejadoPuesto) {
    // A closed square wall is placed and regenerated first, so the roof click inside it at 0.5,0.5
    // has a loop to cover.
    mundo::Mundo m = mundo::Mundo::nuevo();
    m.poner_muro(prueba::muro_cuadrado(7));
    m.regenerar_todo();
    const std::string s = gestos_en(m, {"--tejado=0.5,0.5,poner"});
    EXPECT_TRUE(s.starts_with("tejado: propuesto en ")) << s;
    // "Some(true)" is the proposal that fits. Placing it consumes the wall, leaving 0 walls and 1
    // building.
    EXPECT_TRUE(s.ends_with(" (Some(true))\ntejado: puesto; 0 muros y 1 edificios\n")) << s;
    // Placing the roof commits exactly one step on top of the initial one.
    EXPECT_EQ(m.historia.pasos.size(), 2u);
    EXPECT_EQ(m.herramienta, mundo::herramientas::Tejado);
}

} // namespace
} // namespace tarvel
