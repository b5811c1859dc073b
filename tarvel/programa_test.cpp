// The world built from the options, the report layouts and the refusals of what is not built yet.
#include "tarvel/mundo.hpp"
#include "tarvel/opciones.hpp"
#include "tarvel/programa.hpp"
#include "tarvel/tarvel_test.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace tarvel {
namespace {

using mundo::Mundo;
using mundo::Obra;
namespace herramientas = mundo::herramientas;
using namespace std::chrono_literals;

// Prepends the program name as the first argument, as a real command line has, and parses with
// Opciones::leer. A parse error comes back as a string and is reported as a non-fatal failure, and
// default Opciones are returned, so a bad option fails the test without stopping the remaining
// cases.
Opciones opciones(std::initializer_list<std::string_view> args) {
    std::vector<std::string_view> v{"tarvel"};
    v.insert(v.end(), args.begin(), args.end());
    Lectura l = Opciones::leer(v);
    if (auto* e = std::get_if<std::string>(&l)) ADD_FAILURE() << *e;
    return std::holds_alternative<Opciones>(l) ? std::get<Opciones>(l) : Opciones{};
}

// Three open walls, a house, a fence and two trees; nothing generated, wall 1 selected.
Mundo escena_de_prueba() {
    // Ids run from 1 to 7 across every kind of object; the three walls differ only in their id and
    // in their third argument, which is 3, 6 and 9.
    Mundo m = Mundo::nuevo();
    for (std::uint64_t s = 1; s <= 3; ++s)
        m.poner_muro(prueba::muro_abierto(s, 3, 3.0f * static_cast<float>(s)));
    m.poner_edificio(prueba::casa(4, 12.0f, 0.0f));
    m.poner_valla(prueba::valla(5, -6.0f));
    m.poner_arbol(prueba::arbol(6, -8.0f));
    m.poner_arbol(prueba::arbol(7, -14.0f));
    m.seleccionar(Obra::muro(1));
    return m;
}

// Without a scene option the world has no walls, buildings, fences or trees. It starts on the wall
// tool with nothing selected, with hierba, copas and uniones_activas on, and its history holds
// only the starting step.
TEST(MundoDeLasOpciones, SinEscenaUnMundoVacio) {
    const Mundo m = opciones({}).mundo();
    EXPECT_TRUE(m.muros.empty() && m.edificios.empty() && m.vallas.empty() && m.arboles.empty());
    EXPECT_EQ(m.herramienta, herramientas::Muro);
    EXPECT_EQ(m.seleccion, std::nullopt);
    EXPECT_TRUE(m.hierba && m.copas && m.uniones_activas);
    EXPECT_EQ(m.historia.pasos.size(), 1u);

    const Mundo sin = opciones({"--sinhierba", "--sincopa"}).mundo();
    EXPECT_FALSE(sin.hierba);
    EXPECT_FALSE(sin.copas);
}

TEST(MundoDeLasOpciones, LosColoresDeUnEdificio) {
    // No scene option is given, so the panel names building 1 even though no building exists; the
    // Tejado tool is chosen, and nothing is selected.
    const Mundo m = opciones({"--colores=edificio"}).mundo();
    EXPECT_EQ(m.herramienta, herramientas::Tejado);
    EXPECT_EQ(m.panel, Obra::edificio(1));
    EXPECT_EQ(m.seleccion, std::nullopt);
}

// Each case applies one --tiradores value to a fresh escena_de_prueba, where wall 1 starts
// selected. An existing wall id (2) selects that wall. An unknown id (9) or an unrecognised name
// (e1) leaves no selection, which shows that aplicar drops the scene's own selection. Kind names
// pick an object of that kind and its tool: casa gives building 0, valla fence 0 and arbol tree 1.
TEST(MundoDeLasOpciones, ElObjetoDeLosTiradores) {
    struct Caso {
        std::string_view opcion; // empty: no option
        std::optional<Obra> seleccion;
        std::uint8_t herramienta;
    };
    const Caso casos[] = {
        {"", std::nullopt, herramientas::Muro},
        {"--tiradores=9", std::nullopt, herramientas::Muro},
        {"--tiradores=2", Obra::muro(2), herramientas::Muro},
        {"--tiradores=casa", Obra::edificio(0), herramientas::Tejado},
        {"--tiradores=e1", std::nullopt, herramientas::Muro},
        {"--tiradores=valla", Obra::valla(0), herramientas::Valla},
        {"--tiradores=arbol", Obra::arbol(1), herramientas::Arbol},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.opcion);
        // An empty string would be parsed as an argument of its own, so the case with no option
        // passes no argument at all.
        const Opciones o = c.opcion.empty() ? opciones({}) : opciones({c.opcion});
        Mundo m = escena_de_prueba();
        o.aplicar(m);
        EXPECT_EQ(m.seleccion, c.seleccion);
        EXPECT_EQ(m.herramienta, c.herramienta);
    }
}

// A wall and a house, generated, with a history of one step.
Mundo generada() {
    Mundo m = Mundo::nuevo();
    m.poner_muro(prueba::muro_abierto(1, 2, -4.0f));
    m.poner_edificio(prueba::casa(2));
    m.regenerar_todo();
    return m;
}

TEST(MundoDeLasOpciones, LaPuntaNoReiniciaLaHistoriaYLaPiedraSi) {
    // --punta edits only the live building and leaves the single history step as it was.
    // --piedra=7 also writes seed 7 into that step's wall and building, and the generated wall
    // then differs from a fresh generada().
    Mundo punta = generada();
    opciones({"--punta=banderin"}).aplicar(punta);
    EXPECT_EQ(punta.edificios[0].tejado.punta, tejados::punta::RematePunta::Banderin);
    ASSERT_EQ(punta.historia.pasos.size(), 1u);
    // The step still holds the finial as it was: the next commit records the change.
    EXPECT_EQ(punta.historia.pasos[0].estado.edificios[0]->tejado.punta,
              tejados::punta::RematePunta::Ninguna);

    Mundo piedra = generada();
    opciones({"--piedra=7"}).aplicar(piedra);
    ASSERT_EQ(piedra.historia.pasos.size(), 1u);
    EXPECT_EQ(piedra.historia.pasos[0].estado.muros[0]->semilla, 7u);
    EXPECT_EQ(piedra.historia.pasos[0].estado.edificios[0]->semilla, 7u);
    EXPECT_NE(piedra.muros_generados[0], generada().muros_generados[0]);
}

TEST(MundoDeLasOpciones, InterruptoresDeLosEdificios) {
    // A copy of the generated building is taken first so the revoco change can be checked. The
    // building switches reach both the live building and the stored history step, and revoco is
    // regenerated.
    Mundo m = generada();
    const casas::Generada antes = m.generadas[0];
    opciones({"--sinuniones", "--sinrevoco", "--almenas"}).aplicar(m);
    EXPECT_FALSE(m.uniones_activas);
    EXPECT_TRUE(m.edificios[0].sin_revoco);
    EXPECT_EQ(m.edificios[0].remate, casas::Remate::Almenas);
    EXPECT_TRUE(m.historia.pasos[0].estado.edificios[0]->sin_revoco);
    EXPECT_EQ(m.historia.pasos[0].estado.edificios[0]->remate, casas::Remate::Almenas);
    EXPECT_NE(m.generadas[0].revoco, antes.revoco);
}

TEST(Informes, Duraciones) {
    // duracion picks the unit from the size: 999ns stays in ns, 1000ns becomes 1µs, and seconds
    // round to the given decimals. So 1.6s with 0 decimals prints 2s, and 2.26s with 1 decimal
    // prints 2.3s. Zero prints in ns.
    struct Caso {
        std::chrono::nanoseconds d;
        int decimales;
        std::string_view texto;
    };
    const Caso casos[] = {
        {12'300'000ns, 1, "12.3ms"}, {0ns, 1, "0.0ns"},          {999ns, 0, "999ns"},
        {1'000ns, 0, "1µs"},         {1'600'000'000ns, 0, "2s"}, {2'260'000'000ns, 1, "2.3s"},
        {45'600ns, 1, "45.6µs"},
    };
    for (const Caso& c : casos) EXPECT_EQ(duracion(c.d, c.decimales), c.texto);
}

TEST(Informes, VectoresYPosicionesOpcionales) {
    // en_corchetes rounds each component to the given decimals, so -0.126 becomes -0.13.
    // pixel_opcional prints an absent pixel as None and a present one in debug form, with 150.04
    // shown as 150.0.
    EXPECT_EQ(en_corchetes(glm::vec3(1.0f, -0.126f, 2.5f), 2), "[1.00, -0.13, 2.50]");
    EXPECT_EQ(en_corchetes(glm::vec2(3.0f, 4.26f), 1), "[3.0, 4.3]");
    EXPECT_EQ(pixel_opcional(std::nullopt, 1), "None");
    EXPECT_EQ(pixel_opcional(glm::vec2(240.0f, 150.04f), 1), "Some(Vec2(240.0, 150.0))");
}

TEST(Informes, FormasLlanasYDeDepuracion) {
    // corto gives the shortest plain form, while depurar keeps a trailing .0 on whole numbers.
    // Neither switches to exponent notation, as 1e-7 and 3e9 show, and infinities and NaN print
    // the same in both. Without a decimals argument, en_corchetes uses the plain form.
    struct Caso {
        float x;
        const char* llana;
        const char* depurada;
    };
    const Caso casos[] = {
        {2.0f, "2", "2.0"},
        {-0.25f, "-0.25", "-0.25"},
        {0.1f, "0.1", "0.1"},
        {1.1f, "1.1", "1.1"},
        {1e-7f, "0.0000001", "0.0000001"},
        {3e9f, "3000000000", "3000000000.0"},
        {0.0f, "0", "0.0"},
        {INFINITY, "inf", "inf"},
        {-INFINITY, "-inf", "-inf"},
        {NAN, "NaN", "NaN"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(corto(c.x), c.llana) << c.x;
        EXPECT_EQ(depurar(c.x), c.depurada) << c.x;
    }
    EXPECT_EQ(en_corchetes(glm::vec3(1.0f, 0.5f, -2.0f)), "[1, 0.5, -2]");
    EXPECT_EQ(en_corchetes(glm::vec2(-2.0f, 3.0f)), "[-2, 3]");
    EXPECT_EQ(depurar(glm::vec2(1.0f, 2.5f)), "Vec2(1.0, 2.5)");
    EXPECT_EQ(depurar(glm::vec3(0.0f, 4.5f, -1.0f)), "Vec3(0.0, 4.5, -1.0)");
    EXPECT_EQ(depurar(true), "true");
    // depurar_texto adds quotes around the text, escapes the quotes inside it and leaves the
    // non-ASCII letter as it is. alguno wraps a present text in Some(...) and prints None for an
    // absent one.
    EXPECT_EQ(depurar_texto("Pequeña \"x\""), "\"Pequeña \\\"x\\\"\"");
    EXPECT_EQ(alguno(std::nullopt), "None");
    EXPECT_EQ(alguno(depurar(false)), "Some(false)");
}

TEST(Informes, ElOjoGuionizado) {
    // With these camera values the eye for point (1, 0, 2) lands at x = 11, which is 10 units
    // along +x, and looks back along -x. A ray asked for from the eye's own position gets a zero
    // direction.
    Opciones o;
    o.camara = {{1.0f, 0.0f, 2.0f}, 10.0f, 90.0f, 0.0f, 35.0f};
    const motor::camara::Rayo r = o.rayo_guion(glm::vec3(1.0f, 0.0f, 2.0f));
    EXPECT_NEAR(r.origen.x, 11.0f, 1e-5f);
    EXPECT_NEAR(r.origen.y, 0.0f, 1e-5f);
    EXPECT_NEAR(r.direccion.x, -1.0f, 1e-6f);
    EXPECT_EQ(o.rayo_guion(r.origen).direccion, glm::vec3(0.0f));
}

TEST(Informes, LineasDeLaCaptura) {
    Mundo m = generada();
    m.poner_muro(prueba::muro_abierto(3, 4, 8.0f));
    // Only the new wall at index 1 is regenerated, so the report counts pieces over two walls and
    // one building.
    m.regenerar(1);
    // The three times print with different precision: 1.26ms with one decimal as 1.3ms, and 480ms
    // and 2.6s with none, the last rounded to 3s.
    const Tiempos t{1'260'000ns, 480'000'000ns, 2'600'000'000ns};
    std::size_t piedras = m.muros_generados[0].piezas.size() + m.muros_generados[1].piezas.size() +
                          m.generadas[0].piedras.size();
    EXPECT_EQ(linea_captura("a/x.png", 480, 300, m, t, "llvmpipe (Vulkan)"),
              "a/x.png: 480×300, " + std::to_string(piedras) +
                  " piedras en 2 muros y 1 edificios, " +
                  std::to_string(m.generadas[0].tejado.piezas.size()) +
                  " pizarras, 0 maderas en 0 vallas (generar 1.3ms, generar y subir 480ms, "
                  "total 3s) con llvmpipe (Vulkan)");
    // linea_puntos lists each wall's control points and each building's plan size. The counts 2
    // and 4 match the second argument given to muro_abierto, and an empty world prints empty
    // lists.
    EXPECT_EQ(linea_puntos(m), "puntos de control: muros [2, 4], edificios [" +
                                   std::to_string(m.edificios[0].planta.size()) + "]");
    EXPECT_EQ(linea_puntos(Mundo::nuevo()), "puntos de control: muros [], edificios []");

    // With no trees linea_arboles gives no line. Triangle counts are index counts divided by 3.
    EXPECT_EQ(linea_arboles(m), std::nullopt);
    m.poner_arbol(prueba::arbol(9));
    m.regenerar_arbol(0);
    const arboles::Generado& g = m.arboles_generados[0];
    EXPECT_EQ(linea_arboles(m),
              "árboles: 1, " + std::to_string(g.hojas.size()) + " tarjetas de hojas, " +
                  std::to_string(g.nucleo.malla.indices.size() / 3) + " triángulos de núcleo, " +
                  std::to_string(g.corteza.indices.size() / 3) + " triángulos de corteza");

    // linea_hierba and linea_pasos give no line for empty input. linea_pasos and linea_medir print
    // two decimals, so 12.346 becomes 12.35.
    EXPECT_EQ(linea_hierba({}), std::nullopt);
    EXPECT_EQ(linea_hierba({4, 30, 20, 900, 1800}),
              "hierba: 4 teselas, 30 matas candidatas, 20 dibujadas: 900 briznas, 1800 "
              "triángulos");
    EXPECT_EQ(linea_medir(3, 480, 300, 41.256), "3 fotogramas de 480×300: 41.26 ms cada uno");
    const std::vector<std::pair<std::string, double>> pasos{{"sombras", 1.5}, {"escena", 12.346}};
    EXPECT_EQ(linea_pasos(pasos), "en la GPU, por paso (ms): sombras 1.50, escena 12.35");
    EXPECT_EQ(linea_pasos({}), std::nullopt);
}

// Steps 17 and 18 of the scripted edits: one line per undo or redo, and a scene undone to its
// start exports as it was built.
TEST(Informes, DeshacerYRehacerGuionizados) {
    // Times vary between runs, so each "en <number><unit>;" is replaced by "en T;" before
    // comparing.
    const std::regex tiempo("en [0-9]+\\.[0-9](s|ms|µs|ns);");
    // --punta keeps the history: the first commit records the finials.
    std::ostringstream atras;
    // The single undo takes back the recorded finial and leaves one redo. The undone world must
    // then match a plain demo village both by huella and by its exported bytes.
    Mundo deshecho = opciones({"--aldea=demo", "--punta=veleta", "--deshacer=1"}).mundo(atras);
    EXPECT_EQ(std::regex_replace(atras.str(), tiempo, "en T;"),
              "deshacer: en T; quedan 0 por deshacer y 1 por rehacer\n");
    Mundo aldea = opciones({"--aldea=demo"}).mundo();
    EXPECT_EQ(prueba::huella(deshecho), prueba::huella(aldea));
    // Both exports go to a muestras directory under the working directory, created if missing, and
    // are compared as whole binary files.
    const std::filesystem::path d = std::filesystem::current_path() / "muestras";
    std::filesystem::create_directories(d);
    ASSERT_TRUE(deshecho.exportar(d / "aldea_deshecha.glb").ok());
    ASSERT_TRUE(aldea.exportar(d / "aldea.glb").ok());
    const auto leer = [](const std::filesystem::path& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    };
    EXPECT_EQ(leer(d / "aldea_deshecha.glb"), leer(d / "aldea.glb"));

    // Then two redos: one step, then none left.
    std::ostringstream adelante;
    opciones({"--rehacer=2"}).deshacer_y_rehacer(deshecho, adelante);
    EXPECT_EQ(std::regex_replace(adelante.str(), tiempo, "en T;"),
              "rehacer: en T; quedan 1 por deshacer y 0 por rehacer\nrehacer: no hay nada\n");
    EXPECT_EQ(deshecho.edificios[0].tejado.punta, tejados::punta::RematePunta::Veleta);
    // Right after a scene the commit adds no step: nothing to undo.
    std::ostringstream nada;
    opciones({"--deshacer=1"}).deshacer_y_rehacer(aldea, nada);
    EXPECT_EQ(nada.str(), "deshacer: no hay nada\n");
}

TEST(Informes, LineaDeVerdin) {
    const Verdin pintado{{-2.0f, 1.0f, 3.0f}, {2.5f, 1.0f, 0.1f}, false, false};
    const Verdin quitado{{0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 3.0f}, true, true};
    struct Caso {
        const Verdin& v;
        std::vector<std::chrono::nanoseconds> tiempos;
        std::string_view texto;
    };
    // Both flags false read as pintado and both true as quitado; with no times, the median and the
    // worst are both 0.0 ms. The four times sort to 1.25, 2, 4 and 9.96 ms, so index 2 gives 4.0
    // and the worst rounds to 10.0. The three times sort to 0.7, 1.04 and 3, so index 1 gives 1.0.
    const Caso casos[] = {
        {pintado,
         {},
         "verdín: pintado de [-2, 1, 3] a [2.5, 1, 0.1], 0 pasos con cambios; se "
         "rehace en 0.0 ms (mediana), 0.0 ms (el peor)"},
        // Unsorted: the median is the element at n / 2 of the sorted times, the upper middle.
        {quitado,
         {4'000'000ns, 1'250'000ns, 9'960'000ns, 2'000'000ns},
         "verdín: quitado de [0, "
         "0, 0] a [1, 2, 3], 4 pasos con cambios; se rehace en 4.0 ms (mediana), 10.0 ms (el "
         "peor)"},
        {quitado,
         {3'000'000ns, 700'000ns, 1'040'000ns},
         "verdín: quitado de [0, 0, 0] a [1, 2, "
         "3], 3 pasos con cambios; se rehace en 1.0 ms (mediana), 3.0 ms (el peor)"},
    };
    for (const Caso& c : casos) EXPECT_EQ(linea_verdin(c.v, c.tiempos), c.texto);
}

// Steps 8 to 10 of the scripted edits: the brushes, and one report line per weathering stroke in
// command-line order; a stroke undone leaves the scene as it was built, byte for byte.
TEST(Informes, PincelesGuionizados) {
    // The pattern fixes the stroke's ends and captures its step count, which depends on the scene,
    // so only a range of 1 to 25 is checked.
    const std::regex cuenta(
        "^verdín: pintado de \\[-2, 1, 3\\] a \\[2, 1, 3\\], ([0-9]+) pasos con "
        "cambios; se rehace en [0-9]+\\.[0-9] ms \\(mediana\\), [0-9]+\\.[0-9] ms "
        "\\(el peor\\)$");
    std::ostringstream una;
    Mundo pintada = opciones({"--casa=demo", "--verdin=-2,1,3,2,1,3"}).mundo(una);
    std::string linea = una.str();
    // Each report line ends in a newline, which is removed here because regex_match must match the
    // whole string.
    ASSERT_TRUE(linea.ends_with('\n'));
    linea.pop_back();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(linea, m, cuenta)) << linea;
    const int pasos = std::stoi(m[1]);
    EXPECT_GE(pasos, 1);
    EXPECT_LE(pasos, 25);
    // After the stroke the Desgaste tool stays active and no stroke is in progress; the history
    // holds the start plus one step for the stroke.
    EXPECT_EQ(pintada.herramienta, herramientas::Desgaste);
    EXPECT_FALSE(pintada.pincelada_desgaste.has_value());
    EXPECT_TRUE(pintada.pincel_desgaste.has_value()); // the brush stays without ",soltar"
    EXPECT_EQ(pintada.historia.pasos.size(), 2u);

    // Two strokes, the second erasing over empty sky and released; then the brush and radius.
    std::ostringstream dos;
    // The second line reports 0 steps and 0.0 ms because nothing is hit, and the release leaves
    // pincel_desgaste empty. The lines come out in command-line order.
    const Mundo m2 =
        opciones({"--casa=demo", "--verdin=-2,1,3,2,1,3",
                  "--verdin=0,40,300,5,40,300,quitar,soltar", "--pincel=1.5,-2", "--radio=0.5"})
            .mundo(dos);
    const std::string texto = dos.str();
    const std::size_t fin = texto.find('\n');
    ASSERT_NE(fin, std::string::npos);
    EXPECT_TRUE(std::regex_match(texto.substr(0, fin), cuenta)) << texto;
    EXPECT_EQ(texto.substr(fin + 1),
              "verdín: quitado de [0, 40, 300] a [5, 40, 300], 0 pasos con cambios; se rehace en "
              "0.0 ms (mediana), 0.0 ms (el peor)\n");
    EXPECT_FALSE(m2.pincel_desgaste.has_value());
    EXPECT_EQ(m2.pincel, glm::vec2(1.5f, -2.0f));
    EXPECT_EQ(m2.radio, 0.5f);
    EXPECT_EQ(m2.herramienta, herramientas::Desgaste); // the strokes come after the path brush

    // Undone: the export equals the plain scene's.
    std::ostringstream nada;
    // Undoing the only stroke must give exported bytes equal to those of the plain house, while
    // the painted world's huella differs, which shows the stroke did change the scene.
    const Mundo deshecha =
        opciones({"--casa=demo", "--verdin=-2,1,3,2,1,3", "--deshacer=1"}).mundo(nada);
    const Mundo casa = opciones({"--casa=demo"}).mundo();
    const std::filesystem::path d = std::filesystem::current_path() / "muestras";
    std::filesystem::create_directories(d);
    ASSERT_TRUE(deshecha.exportar(d / "casa_verdin_deshecho.glb").ok());
    ASSERT_TRUE(casa.exportar(d / "casa_sin_verdin.glb").ok());
    const auto leer = [](const std::filesystem::path& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    };
    EXPECT_EQ(leer(d / "casa_verdin_deshecho.glb"), leer(d / "casa_sin_verdin.glb"));
    EXPECT_NE(prueba::huella(pintada), prueba::huella(casa));
}

// The opening and pointer gestures: their lines, misses included, in their fixed order whatever
// the command line's, and what they leave in the world. All but the first run on one house-and-
// tower world, aimed at from that scene's view: the house's side wall is at x = 4, its front at
// z = 3 with window 2 at x = 2.35.
TEST(Informes, GestosDeHuecosYPuntero) {
    // This pattern has no semicolon, because gesture lines follow the time with a space or a line
    // end.
    const std::regex tiempo("en [0-9]+\\.[0-9](s|ms|µs|ns)");
    const Mundo huecos = opciones({"--huecos=demo"}).mundo();
    struct Caso {
        std::initializer_list<std::string_view> args;
        std::string salida; // times written "en T"
        std::function<void(const Mundo&)> comprobar;
    };
    // The first case runs on an empty world, so every gesture misses. Its lines come out as hueco,
    // llevar, mantener, elegir, puntero, the reverse of the order given, which shows the order is
    // fixed.
    const Caso casos[] = {
        {{"--puntero=0,0,0", "--elegir=1,2,3", "--mantener=1,2,3,2", "--soltar",
          "--llevar=1,2,3,4,5,6", "--hueco=1,2,3,poner"},
         "hueco: en None, propuesto en T (None, None)\n"
         "llevar: no hay hueco en [1, 2, 3]\n"
         "mantener: no cabe en [1, 2, 3] (None)\n"
         "elegir: no hay hueco en [1, 2, 3]\n"
         "puntero: None, con su panel []\n",
         [](const Mundo& m) { EXPECT_EQ(m.herramienta, herramientas::Puntero); }},
        {{"--huecos=demo", "--puntero=0,4.5,0"},
         "puntero: Some(Edificio(0)), con su panel [Tejado, Punta, Revoco, Piedra, Remate]\n",
         [](const Mundo& m) {
             EXPECT_EQ(m.seleccion, Obra::edificio(0));
             EXPECT_EQ(m.panel, Obra::edificio(0));
         }},
        {{"--huecos=demo", "--hueco=4,1.8,-1.4,poner"},
         "hueco: en Some(EnMuro { edificio: 0, punto: Vec2(4.0, -1.400002), y: 1.8000002 }), "
         "propuesto en T (Some(true), None)\nhueco: puesto\n",
         [](const Mundo& m) {
             // The refused corner case keeps five openings, so the placed opening takes index 5
             // and becomes the aimed one.
             EXPECT_EQ(m.edificios[0].huecos.size(), 6u);
             EXPECT_EQ(m.hueco_apuntado, std::make_pair(std::size_t{0}, std::size_t{5}));
         }},
        {{"--huecos=demo", "--hueco=4,1.8,-2,poner"},
         "hueco: en Some(EnMuro { edificio: 0, punto: Vec2(4.0, -1.9999988), y: 1.8000002 }), "
         "propuesto en T (Some(false), Some(Esquina))\n",
         [](const Mundo& m) { EXPECT_EQ(m.edificios[0].huecos.size(), 5u); }},
        {{"--huecos=demo", "--elegir=2.35,1.4,2.75"},
         "elegir: el hueco 2 del edificio 0\n",
         [](const Mundo& m) {
             EXPECT_EQ(m.panel, Obra::en_hueco(0, 2));
             EXPECT_EQ(m.caben.size(), 4u);
         }},
        // Released, the move is one undo step.
        {{"--huecos=demo", "--llevar=2.35,1.4,3,2.6,1.4,3,soltar", "--deshacer=1"},
         "llevar: el edificio, en el peor paso, se rehace en T\n"
         "deshacer: en T; quedan 0 por deshacer y 1 por rehacer\n",
         nullptr},
        // However many steps are asked, growth stops at the largest size; the size that last
        // fitted is kept, and the opening is left moving.
        {{"--huecos=demo", "--mantener=4,1.8,-1,4000000000,4,1.8,-1.2", "--soltar"},
         "mantener: puesta, la más pequeña\n"
         "mantener: Pequeña, no cabe (Otro), rehecha en T (luz 0.00 m, de 0.00 a 0.00 m, dintel "
         "hasta 0.00 m)\n"
         "mantener: Ancha, cabe, rehecha en T (luz 1.48 m, de 1.39 a 2.34 m, dintel hasta 2.60 "
         "m)\n"
         "mantener: Ancha, no cabe (Otro), rehecha en T (luz 0.00 m, de 0.00 a 0.00 m, dintel "
         "hasta 0.00 m)\n"
         "mantener: suelta, se queda Some(\"Ancha\")\n"
         "mantener: llevada a [4, 1.8, -1.2]\n",
         [](const Mundo& m) {
             // Growth ends after Ancha fits and the next attempt fails, so Ancha is kept,
             // creciendo is off, and the later move leaves hueco_movido set.
             ASSERT_EQ(m.edificios[0].huecos.size(), 6u);
             EXPECT_EQ(m.edificios[0].huecos[5].tamano, carpinteria::Tamano::Ancha);
             EXPECT_FALSE(m.creciendo);
             EXPECT_TRUE(m.hueco_movido);
         }},
        {{"--huecos=demo", "--mantener=4,0.3,-1.4,0", "--soltar"},
         "mantener: puesta, la más pequeña\nmantener: suelta, se queda Some(\"Sencilla\")\n",
         nullptr},
    };
    for (const Caso& c : casos) {
        std::string orden;
        for (const std::string_view a : c.args) orden += std::string(a) + " ";
        SCOPED_TRACE(orden);
        const Opciones o = opciones(c.args);
        // A scene option starts the case from a copy of the house-and-tower world built once
        // above; otherwise the case starts from an empty world.
        Mundo m = o.escena ? huecos : Mundo::nuevo();
        std::ostringstream salida;
        // Gestures run before the scripted undo and redo, so the single undo in the llevar case
        // takes back the released move.
        o.gestos(m, salida);
        o.deshacer_y_rehacer(m, salida);
        EXPECT_EQ(std::regex_replace(salida.str(), tiempo, "en T"), c.salida);
        EXPECT_TRUE(prueba::paralelas(m));
        if (c.comprobar) c.comprobar(m);
    }
}

// The straight-stroke scene keeps one step per stroke; a stroke left in progress is committed by
// the first scripted undo, then undone.
TEST(Informes, DeshacerLaEscenaRecta) {
    // --recto= with an empty value builds the straight-stroke scene, which allows eight undos. The
    // loop expects 7 down to 0 left to undo, with 8 minus that to redo, and the ninth undo finds
    // nothing.
    const std::regex tiempo("en [0-9]+\\.[0-9](s|ms|µs|ns);");
    std::ostringstream entera;
    opciones({"--recto=", "--deshacer=9"}).mundo(entera);
    std::string esperada;
    for (int quedan = 7; quedan >= 0; --quedan)
        esperada += "deshacer: en T; quedan " + std::to_string(quedan) + " por deshacer y " +
                    std::to_string(8 - quedan) + " por rehacer\n";
    EXPECT_EQ(std::regex_replace(entera.str(), tiempo, "en T;"),
              esperada + "deshacer: no hay nada\n");

    std::ostringstream en_curso;
    // The counts match the full scene's first undo, and the nine steps, the start plus eight, show
    // that the in-progress stroke became a step of its own.
    const Mundo m = opciones({"--recto=arrastre", "--deshacer=1"}).mundo(en_curso);
    EXPECT_EQ(std::regex_replace(en_curso.str(), tiempo, "en T;"),
              "deshacer: en T; quedan 7 por deshacer y 1 por rehacer\n");
    EXPECT_EQ(m.historia.pasos.size(), 9u);
    EXPECT_TRUE(prueba::paralelas(m));
}

} // namespace
} // namespace tarvel
