#include "tarvel/mundo.hpp"
#include "tarvel/opciones.hpp"
#include "tarvel/tarvel_test.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace tarvel {
namespace {

using mundo::Mundo;
using mundo::Obra;

// The world a command line builds, with the report lines it printed.
std::pair<Mundo, std::string> con_opciones(std::initializer_list<std::string_view> opciones) {
    std::vector<std::string_view> args{"tarvel"};
    args.insert(args.end(), opciones.begin(), opciones.end());
    const Lectura l = Opciones::leer(args);
    if (const auto* e = std::get_if<std::string>(&l)) {
        ADD_FAILURE() << *e;
        return {Mundo::nuevo(), ""};
    }
    std::ostringstream salida;
    Mundo m = std::get<Opciones>(l).mundo(salida);
    return {std::move(m), salida.str()};
}

TEST(GuionTiradores, MoverCuentaLosTiradoresArrastrados) {
    struct Caso {
        std::initializer_list<std::string_view> extra;
        std::string_view empieza;
    };
    const Caso casos[] = {
        {{"--mover=2,0.5,0"}, "mover: 1 tiradores en "},
        {{"--mover=2,0.5,0,mayus"}, "mover: 7 tiradores en "},
        {{"--mover=2,0.5,0", "--seleccion=0,a1,2"}, "mover: 2 tiradores en "},
        {{"--mover=2,0.5,0", "--seleccion=0,a1,2,40,a40"}, "mover: 2 tiradores en "},
        {{"--mover=40,0.5,0"}, "mover: 0 tiradores en 0.0ns\n"}, // its own time, not the scene's
        {{"--subir=1,0.5"}, "subir: 1 tiradores en "},
        {{"--subir=1,0.5,mayus"}, "subir: 7 tiradores en "},
        {{"--subir=40,0.5"}, "subir: 0 tiradores en 0.0ns\n"},
    };
    for (const Caso& c : casos) {
        std::vector<std::string_view> args{"--muro=demo", "--tiradores=0"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        SCOPED_TRACE(args.back());
        std::vector<std::string_view> todos{"tarvel"};
        todos.insert(todos.end(), args.begin(), args.end());
        const Lectura l = Opciones::leer(todos);
        ASSERT_TRUE(std::holds_alternative<Opciones>(l));
        std::ostringstream salida;
        const Mundo m = std::get<Opciones>(l).mundo(salida);
        const std::string s = salida.str();
        EXPECT_TRUE(s.starts_with(c.empieza)) << s;
        EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 1) << s;
        EXPECT_EQ(m.historia.pasos.size(), 1u); // the drag is left in progress
        EXPECT_GT(m.regenerado_en.count(), 0);  // the last regeneration's time stays
    }
    // The dragged point went where asked.
    const auto [m, s] = con_opciones({"--muro=demo", "--tiradores=0", "--mover=2,0.5,0"});
    const Mundo demo = Mundo::demo();
    EXPECT_EQ(m.muros[0].puntos[2], demo.muros[0].puntos[2] + glm::vec2(0.5f, 0.0f));
    EXPECT_EQ(m.muros[0].puntos[1], demo.muros[0].puntos[1]);
    ASSERT_TRUE(m.tiro.has_value());
}

TEST(GuionTiradores, PendienteSoloConUnEdificio) {
    auto [m, s] = con_opciones({"--muro=demo", "--tiradores=0", "--pendiente=1"});
    EXPECT_EQ(s, "");
    std::tie(m, s) = con_opciones({"--casa=demo", "--tiradores=casa", "--pendiente=1"});
    EXPECT_TRUE(s.starts_with("pendiente: 40.0° → ")) << s;
    EXPECT_NE(s.find(", la bola de 5.52 a "), std::string::npos) << s;
    EXPECT_NE(s.find(" m (pedida a 6.52), en "), std::string::npos) << s;
    EXPECT_GT(m.edificios[0].tejado.pendiente, 40.0f);
    EXPECT_EQ(m.arrastrados,
              std::vector<mundo::Tirador>{mundo::Tirador::de(mundo::Tirador::Tipo::Cima, 0)});
}

// The roof-top handle stands where the roof tool shows it, whatever tool an earlier option left:
// the same report and the same pitch. A building without that handle is left alone, silently.
TEST(GuionTiradores, PendienteConCualquierHerramienta) {
    const auto sin_tiempo = [](const std::string& s) {
        const std::size_t desde = s.rfind("pendiente: ");
        return desde == std::string::npos ? s : s.substr(desde, s.rfind(", en ") - desde);
    };
    const auto [base, informe] = con_opciones({"--casa=demo", "--tiradores=casa", "--pendiente=1"});
    ASSERT_TRUE(sin_tiempo(informe).starts_with("pendiente: 40.0° → ")) << informe;
    for (const std::string_view antes :
         {"--verdin=-2,1,3,2,1,3", "--hueco=0,1.5,3", "--pincel=1,2"}) {
        SCOPED_TRACE(antes);
        const auto [m, s] =
            con_opciones({"--casa=demo", "--tiradores=casa", antes, "--pendiente=1"});
        EXPECT_EQ(sin_tiempo(s), sin_tiempo(informe));
        EXPECT_EQ(m.edificios[0].tejado.pendiente, base.edificios[0].tejado.pendiente);
    }
    // Asked where it stands: nothing is rebuilt, and the report says so.
    const auto [quieto, dicho] = con_opciones({"--casa=demo", "--tiradores=casa", "--pendiente=0"});
    EXPECT_TRUE(dicho.ends_with(" (pedida a 5.52), en 0.0ns\n")) << dicho;
    // A tower with battlements shows no roof-top handle.
    const auto [m, s] = con_opciones({"--corredor=demo", "--tiradores=edificio6", "--pendiente=1"});
    ASSERT_EQ(m.edificios[6].remate, casas::Remate::Almenas);
    EXPECT_EQ(s, "");
    EXPECT_TRUE(m.edificios[6].tejado == Mundo::corredores(true).edificios[6].tejado);
    EXPECT_TRUE(m.arrastrados.empty());
}

TEST(GuionTiradores, Fantasmas) {
    auto [m, s] = con_opciones({"--fantasma=1,2"});
    EXPECT_EQ(s, "fantasma: None\n");
    // Near wall 0 of the demo with the wall tool: a ghost on the wall.
    std::tie(m, s) = con_opciones({"--muro=demo", "--tiradores=0", "--fantasma=1,2,3"});
    EXPECT_TRUE(s.starts_with("fantasma: ")) << s;

    // Under a scene point: the ghost, then the point inserted there and dragged aside.
    const Mundo demo = Mundo::demo();
    Mundo d = demo;
    d.seleccionar(Obra::muro(0));
    const auto f = d.fantasma_cerca(0.5f * (demo.muros[0].puntos[0] + demo.muros[0].puntos[1]));
    ASSERT_TRUE(f);
    const std::string punto = std::to_string(f->punto.x) + ",0.3," + std::to_string(f->punto.y);
    const std::string fantasma = "--fantasma=" + punto;
    const std::string pulsar = fantasma + ",pulsar";
    std::tie(m, s) = con_opciones({"--muro=demo", "--tiradores=0", pulsar});
    std::istringstream lineas(s);
    std::string primera, segunda;
    std::getline(lineas, primera);
    std::getline(lineas, segunda);
    EXPECT_TRUE(primera.starts_with("fantasma: Some(Fantasma { obra: Muro(0), tramo: ")) << s;
    EXPECT_TRUE(segunda.starts_with("pulsar: el punto nuevo, de [")) << s;
    EXPECT_EQ(m.muros[0].puntos.size(), demo.muros[0].puntos.size() + 1);
    EXPECT_EQ(m.historia.pasos.size(), 2u); // the release committed
    EXPECT_FALSE(m.tiro.has_value());
}

} // namespace
} // namespace tarvel
