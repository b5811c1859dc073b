#include "exportar/muestras_test.hpp"
#include "motor/png.hpp"
#include "tarvel/mundo.hpp"
#include "tarvel/opciones.hpp"
#include "tarvel/tarvel_test.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace tarvel::mundo {
namespace {

namespace fs = std::filesystem;
using ::exportar::Json;
using ::exportar::prueba::json_de_glb;

// A fresh folder of its own under the system's temporary folder, apart from the folders of other
// processes running the same tests at once.
fs::path carpeta(const std::string& nombre) {
    const fs::path c = fs::temp_directory_path() /
                       ("tarvel_exportar_" + nombre + "_" + std::to_string(::getpid()));
    fs::remove_all(c);
    fs::create_directories(c);
    return c;
}

std::vector<std::uint8_t> leer(const fs::path& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

const Json* buscar(const Json& lista, std::string_view nombre) {
    for (const Json& x : lista)
        if (x.value("name", "") == nombre) return &x;
    return nullptr;
}

std::vector<std::string> nombres(const Json& doc, const Json& indices, const char* lista) {
    std::vector<std::string> r;
    for (const Json& i : indices) r.push_back(doc[lista][i.get<std::size_t>()]["name"]);
    return r;
}

// A wall of granite; a plastered house with a door and plaster colour 3; a bare-stone house with
// no opening; a house with a window and a weather vane; a fence; a tree; a painted path.
const Mundo& pequeno() {
    static const Mundo m = [] {
        Mundo m = Mundo::nuevo();
        muros::Muro muro = prueba::muro_abierto(1, 3, -4.0f);
        muro.piedra = 1;
        m.poner_muro(std::move(muro));
        casas::Edificio puerta = prueba::casa(2, 0.0f, 0.0f);
        puerta.huecos.push_back({{3.0f, 0.25f}, 0, 0.0f, carpinteria::Tamano::Pequena, false});
        puerta.revoco = 3;
        m.poner_edificio(std::move(puerta));
        casas::Edificio desnuda = prueba::casa(3, 7.0f, 0.0f);
        desnuda.sin_revoco = true;
        m.poner_edificio(std::move(desnuda));
        casas::Edificio ventana = prueba::casa(4, 14.0f, 0.0f);
        ventana.huecos.push_back({{17.0f, 0.25f}, 0, 1.0f, carpinteria::Tamano::Pequena, true});
        ventana.tejado.punta = tejados::punta::RematePunta::Veleta;
        m.poner_edificio(std::move(ventana));
        m.poner_valla(prueba::valla(5));
        m.poner_arbol(prueba::arbol(6));
        m.caminos.pintar(false, -3.0f, 3.0f, 1.1f);
        m.regenerar_todo();
        return m;
    }();
    return m;
}

TEST(Copa, CuatroVerticesYDoceIndicesPorTarjeta) {
    arboles::hojas::Hoja a;
    a.posicion = {1, 2, 3};
    a.normal = {0, 0, 1};
    a.tamano = 0.5f;
    a.color = {0.2f, 0.5f, 0.1f};
    arboles::hojas::Hoja b = a;
    b.posicion = {-1, 4, 0};
    b.tesela = 3;
    const arboles::hojas::Hoja hojas[] = {a, b};
    const auto [malla, uv] = copa(hojas);

    ASSERT_EQ(malla.vertices.size(), 8u);
    ASSERT_EQ(uv.size(), 8u);
    ASSERT_EQ(malla.indices.size(), 24u);
    const auto [u, v] = b.ejes();
    const glm::vec3 p = b.posicion;
    const glm::vec3 esquinas[] = {p - u - v, p + u - v, p + u + v, p - u + v};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(malla.vertices[4 + k].posicion, esquinas[k]) << k;
        EXPECT_EQ(malla.vertices[4 + k].normal, b.normal);
        EXPECT_EQ(malla.vertices[4 + k].color, arboles::hojas::color_exportar(b));
    }
    // Cell 0 is the atlas's top left quarter, cell 3 its bottom right; the card's + v edge takes
    // the cell's top.
    EXPECT_EQ(std::vector(uv.begin(), uv.begin() + 4),
              (std::vector<glm::vec2>{{0, 0.5f}, {0.5f, 0.5f}, {0.5f, 0}, {0, 0}}));
    EXPECT_EQ(std::vector(uv.begin() + 4, uv.end()),
              (std::vector<glm::vec2>{{0.5f, 1}, {1, 1}, {1, 0.5f}, {0.5f, 0.5f}}));
    // Both windings of both triangles, the second card's counted from its first vertex.
    EXPECT_EQ(std::vector(malla.indices.begin() + 12, malla.indices.end()),
              (std::vector<std::uint32_t>{4, 5, 6, 4, 6, 7, 4, 6, 5, 4, 7, 6}));

    const auto [vacia, sin_uv] = copa({});
    EXPECT_TRUE(vacia.vacia());
    EXPECT_TRUE(sin_uv.empty());
}

TEST(PngEnMemoria, LosPixelesVuelvenYUnFalloDiceSuRazon) {
    muros::textura::ImagenRgb im{2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 8, 7}};
    auto png = Mundo::png_en_memoria(im);
    ASSERT_TRUE(png.ok()) << png.error();
    auto vuelta = motor::png::decodificar(*png);
    ASSERT_TRUE(vuelta.ok());
    EXPECT_EQ(vuelta->rgba, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255,
                                                       255, 9, 8, 7, 255}));
    im.rgb.pop_back(); // one byte short
    auto mal = Mundo::png_en_memoria(im);
    ASSERT_FALSE(mal.ok());
    EXPECT_FALSE(mal.error().empty());
}

// An empty world writes only the ground; the report is the program's one line.
TEST(ExportarMundo, VacioSoloElSueloYSuLinea) {
    const fs::path c = carpeta("vacio");
    const std::string ruta = (c / "vacio.glb").string();
    std::ostringstream salida, errores;
    EXPECT_TRUE(tarvel::exportar(Mundo::nuevo(), ruta, salida, errores));
    EXPECT_EQ(errores.str(), "");
    const std::regex linea(
        std::regex_replace(ruta, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
        R"(: \d+ KB, 0 piezas en 0 mallas con 0 tonos \(error 0\.0 %\), )"
        R"(suelo de 512×512 px a 4 cm en \d+(s|ms|µs|ns)\n)");
    EXPECT_TRUE(std::regex_match(salida.str(), linea)) << salida.str();

    const std::vector<std::uint8_t> bytes = leer(ruta);
    const Json doc = json_de_glb(bytes);
    // The leaf and detail textures are carried but unused: no image of theirs is written.
    EXPECT_EQ(doc["nodes"].size(), 1u);
    ASSERT_EQ(doc["meshes"].size(), 1u);
    EXPECT_EQ(doc["meshes"][0]["primitives"].size(), 2u);
    EXPECT_EQ(doc["materials"].size(), 2u);
    EXPECT_EQ(doc["images"].size(), 2u);
    EXPECT_EQ(doc["accessors"].size(), 8u);
    EXPECT_EQ(doc["bufferViews"].size(), 10u);
    EXPECT_NE(salida.str().find(std::to_string(bytes.size() / 1024)), std::string::npos);
    ::exportar::prueba::guardar_bytes("mundo_vacio", bytes);
    fs::remove_all(c);
}

TEST(ExportarMundo, GruposEnOrdenConSusMaterialesYExtras) {
    const Mundo& m = pequeno();
    ASSERT_TRUE(prueba::paralelas(m));
    ASSERT_FALSE(m.generadas[0].carpinteria.piezas.empty());
    ASSERT_TRUE(m.generadas[1].carpinteria.piezas.empty());
    ASSERT_FALSE(m.generadas[2].carpinteria.malla.indices.empty());
    ASSERT_FALSE(m.generadas[2].tejado.hierro.indices.empty());
    ASSERT_FALSE(m.arboles_generados[0].hojas.empty());

    const fs::path c = carpeta("pequeno");
    auto r = m.exportar(c / "pequeno.glb");
    ASSERT_TRUE(r.ok()) << r.error();
    const std::vector<std::uint8_t> bytes = leer(c / "pequeno.glb");
    ASSERT_EQ(bytes.size(), r->bytes);
    const Json doc = json_de_glb(bytes);
    const Json& nodos = doc["nodes"];

    // Walls, casa/tejado pairs, the joinery of the buildings that have some, fences, trees.
    EXPECT_EQ(nombres(doc, doc["scenes"][0]["nodes"], "nodes"),
              (std::vector<std::string>{"suelo", "muro_0", "casa_0", "tejado_0", "casa_1",
                                        "tejado_1", "casa_2", "tejado_2", "huecos_0", "huecos_2",
                                        "valla_0", "arbol_0"}));
    const auto extras = [&](const char* n) { return (*buscar(nodos, n)).value("extras", Json()); };
    EXPECT_EQ(extras("muro_0"), (Json{{"piedra", 1.0}}));
    EXPECT_EQ(extras("casa_0"),
              (Json{{"revocado", 1.0}, {"color_revoco", 3.0}, {"remate", 0.0}, {"piedra", 0.0}}));
    EXPECT_EQ(extras("casa_1")["revocado"], 0.0);
    EXPECT_EQ(extras("tejado_2"), (Json{{"pendiente", double(m.edificios[2].tejado.pendiente)},
                                        {"curva", double(m.edificios[2].tejado.pendiente_extra)},
                                        {"remate_punta", 1.0}}));
    EXPECT_TRUE(extras("huecos_0").is_null());
    EXPECT_TRUE(extras("valla_0").is_null());
    EXPECT_TRUE(extras("arbol_0").is_null());

    // Plaster or mortar by the building's finish; the empty door glass is left out.
    const auto hijos = [&](const char* n) {
        return nombres(doc, buscar(nodos, n)->value("children", Json::array()), "nodes");
    };
    const auto tiene = [](const std::vector<std::string>& v, const std::string& x) {
        return std::find(v.begin(), v.end(), x) != v.end();
    };
    EXPECT_TRUE(tiene(hijos("casa_0"), "casa_0_revoco"));
    EXPECT_TRUE(tiene(hijos("casa_1"), "casa_1_mortero"));
    EXPECT_FALSE(tiene(hijos("casa_1"), "casa_1_revoco"));
    EXPECT_FALSE(tiene(hijos("huecos_0"), "huecos_0_cristal"));
    EXPECT_TRUE(tiene(hijos("huecos_2"), "huecos_2_cristal"));
    EXPECT_TRUE(tiene(hijos("tejado_2"), "tejado_2_hierro"));
    EXPECT_EQ(hijos("arbol_0"),
              (std::vector<std::string>{"arbol_0_corteza", "arbol_0_nucleo", "arbol_0_copa"}));

    const Json& materiales = doc["materials"];
    const auto pbr = [&](const char* n) {
        return (*buscar(materiales, n))["pbrMetallicRoughness"];
    };
    EXPECT_EQ(pbr("hierro")["metallicFactor"], 0.6);
    EXPECT_EQ(pbr("hierro")["roughnessFactor"], 0.6);
    EXPECT_EQ(pbr("cristal")["roughnessFactor"], 0.2);
    EXPECT_EQ(pbr("mortero")["roughnessFactor"], 0.95);
    EXPECT_EQ(pbr("revoco")["roughnessFactor"], 0.9);
    const Json& hojas = *buscar(materiales, "hojas");
    EXPECT_EQ(hojas["alphaMode"], "MASK");
    EXPECT_EQ(hojas["alphaCutoff"], 0.5);
    EXPECT_TRUE(hojas["pbrMetallicRoughness"].contains("baseColorTexture"));
    EXPECT_FALSE(hojas.contains("normalTexture"));
    EXPECT_TRUE(buscar(materiales, "revoco")->contains("normalTexture"));
    EXPECT_TRUE(buscar(materiales, "corteza")->contains("normalTexture"));
    EXPECT_TRUE(buscar(materiales, "piedra_t0")->contains("normalTexture"));

    // The crown: four vertices a card, each with its atlas coordinate.
    const Json& copa_malla = *buscar(doc["meshes"], "arbol_0_copa");
    const Json& atributos = copa_malla["primitives"][0]["attributes"];
    EXPECT_EQ(doc["accessors"][atributos["TEXCOORD_0"].get<std::size_t>()]["count"],
              4 * m.arboles_generados[0].hojas.size());

    // Every piece of the world is a node, and the path lies on the ground.
    std::size_t piezas = m.muros_generados[0].piezas.size() + m.vallas_generadas[0].piezas.size();
    for (const casas::Generada& g : m.generadas)
        piezas += g.piedras.size() + g.tejado.piezas.size() + g.carpinteria.piezas.size();
    EXPECT_EQ(r->piezas, piezas);
    const auto zona = m.caminos.zona();
    ASSERT_TRUE(zona);
    EXPECT_LE(r->suelo_desde.x, std::floor(zona->first.x - 6.0f));

    ::exportar::prueba::guardar_bytes("mundo_pequeno", bytes);
    fs::remove_all(c);
}

// Objects whose results are still the empty placeholders keep their groups, with nothing in
// them: no piece, no mesh, no image beyond the ground's, and no joinery group.
TEST(ExportarMundo, ResultadosVaciosDejanGruposVacios) {
    Mundo m = Mundo::nuevo();
    m.poner_muro(prueba::muro_abierto(1));
    m.poner_edificio(prueba::casa(2));
    m.poner_valla(prueba::valla(3));
    m.poner_arbol(prueba::arbol(4));
    ASSERT_TRUE(prueba::paralelas(m));
    const fs::path c = carpeta("vacios");
    auto r = m.exportar(c / "vacios.glb");
    ASSERT_TRUE(r.ok()) << r.error();
    const std::vector<std::uint8_t> bytes = leer(c / "vacios.glb");
    const Json doc = json_de_glb(bytes);
    EXPECT_EQ(
        nombres(doc, doc["scenes"][0]["nodes"], "nodes"),
        (std::vector<std::string>{"suelo", "muro_0", "casa_0", "tejado_0", "valla_0", "arbol_0"}));
    for (const Json& n : doc["nodes"]) EXPECT_FALSE(n.contains("children")) << n["name"];
    EXPECT_EQ(doc["images"].size(), 2u);
    EXPECT_EQ(r->piezas, 0u);
    EXPECT_EQ(r->ancho, 512u);
    ::exportar::prueba::guardar_bytes("mundo_sin_generar", bytes);
    fs::remove_all(c);
}

// A save that cannot be made is reported on the error stream and to the caller (the program
// goes on, and ends with a failure status), and what was at the path is left as it was.
TEST(ExportarMundo, UnGuardadoFallidoSeCuentaYNoTocaNada) {
    const fs::path c = carpeta("fallo");
    { std::ofstream(c / "archivo") << "x"; }
    const fs::path viejo = c / "viejo.glb";
    { std::ofstream(viejo) << "lo de antes"; }
    fs::create_directories(c / "viejo.glb.parcial"); // the temporary file cannot be made

    const Mundo m = Mundo::nuevo();
    // Inside a file; a folder where nothing can be created, even by root; a file in the way.
    for (const std::string& ruta : {(c / "archivo" / "escena.glb").string(),
                                    std::string("/proc/tarvel_escena.glb"), viejo.string()}) {
        std::ostringstream salida, errores;
        EXPECT_FALSE(tarvel::exportar(m, ruta, salida, errores));
        EXPECT_EQ(salida.str(), "");
        const std::string prefijo = "tarvel: no se ha podido exportar a " + ruta + ": ";
        EXPECT_EQ(errores.str().rfind(prefijo, 0), 0u) << errores.str();
        EXPECT_GT(errores.str().size(), prefijo.size() + 1);
        EXPECT_EQ(errores.str().back(), '\n');
    }
    EXPECT_FALSE(fs::exists("/proc/tarvel_escena.glb"));
    const std::vector<std::uint8_t> dentro = leer(viejo);
    EXPECT_EQ(std::string(dentro.begin(), dentro.end()), "lo de antes");
    fs::remove_all(c);
}

// Every built-in scene key the program takes, and the name its file takes. Run one at a time by
// the ctests of the label "escenas_exportadas", which build each as the program does, export it,
// pass the file to the glTF validator and, for a few, export it again on one core and compare the
// bytes; disabled in the plain test run.
struct EscenaExportada {
    const char* clave;
    const char* nombre;
};
const EscenaExportada ESCENAS[] = {
    {"demo", "demo"},
    {"arco", "arco"},
    {"casa", "casa"},
    {"aldea", "aldea"},
    {"valla", "valla"},
    {"huecos", "huecos"},
    {"torres", "torres"},
    {"huerto", "huerto"},
    {"cerrado", "cerrado"},
    {"puertas", "puertas"},
    {"ventanas", "ventanas"},
    {"uniones", "uniones"},
    {"portada", "portada"},
    {"manzanos", "manzanos"},
    {"manzano_grande", "manzano_grande"},
    {"formas:", "formas"},
    {"formas:concava", "formas_concava"},
    {"formas:curva", "formas_curva"},
    {"formas:plano", "formas_plano"},
    {"formas:raras", "formas_raras"},
    {"corredor:", "corredor"},
    {"corredor:demo", "corredor_demo"},
    {"recto:", "recto"},
    {"unidos:", "unidos"},
    {"colores:", "colores"},
};

void PrintTo(const EscenaExportada& e, std::ostream* os) {
    *os << e.clave;
}

class ExportarEscena : public ::testing::TestWithParam<EscenaExportada> {};

// The scene written to muestras/{nombre}.glb, as the program's export mode writes it.
TEST_P(ExportarEscena, DISABLED_AlArchivo) {
    Opciones o;
    o.escena = GetParam().clave;
    const Mundo m = o.mundo();
    const std::string ruta = std::string("muestras/") + GetParam().nombre + ".glb";
    std::ostringstream salida, errores;
    tarvel::exportar(m, ruta, salida, errores);
    EXPECT_EQ(errores.str(), "");
    std::cout << salida.str();
    const Json doc = json_de_glb(leer(ruta));
    // One root for the ground and each group.
    std::size_t grupos = m.muros_generados.size() + 2 * m.generadas.size() +
                         m.vallas_generadas.size() + m.arboles_generados.size();
    for (const casas::Generada& g : m.generadas) grupos += !g.carpinteria.piezas.empty();
    EXPECT_EQ(doc["scenes"][0]["nodes"].size(), 1 + grupos);
    if (std::string_view(GetParam().nombre) == "colores") {
        EXPECT_EQ((*buscar(doc["nodes"], "casa_0"))["extras"]["color_revoco"], 3.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Escenas, ExportarEscena, ::testing::ValuesIn(ESCENAS),
                         [](const auto& info) { return std::string(info.param.nombre); });

} // namespace
} // namespace tarvel::mundo
