#include "exportar/exportar.hpp"
#include "exportar/muestras_test.hpp"
#include "exportar/suelo.hpp"
#include "motor/png.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace exportar {
namespace {

using motor::malla::Malla;
using motor::piezas::Pieza;
namespace fs = std::filesystem;

Pieza pieza(std::uint32_t variante, glm::vec3 posicion, glm::vec3 color) {
    Pieza p;
    p.variante = variante;
    p.posicion = posicion;
    p.escala = glm::vec3(0.4f, 0.2f, 0.3f);
    p.rotacion = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    p.color = color;
    return p;
}

// A small scene: a kit of two boxes (the second empty of triangles), two groups of pieces, a
// loose mesh shared by name, extras.
struct Pequena {
    motor::piezas::Kit kit;
    std::vector<Pieza> muro, otro;
    Malla relleno = Malla::caja({0, 0.5f, 0}, {2, 1, 0.4f}, {0.3f, 0.3f, 0.3f});
    Malla relleno2 = Malla::caja({5, 0.5f, 0}, {2, 1, 0.4f}, {0.3f, 0.3f, 0.3f});
    Escena e;

    Pequena() {
        kit.mallas = {Malla::caja({0, 0, 0}, {1, 1, 1}, {1, 1, 1}), Malla{}};
        // Two pieces within 3 % of each other (one tone), one far off, one of an empty variant,
        // one of a variant past the kit.
        muro = {pieza(0, {0, 0.2f, 0}, {0.5f, 0.4f, 0.3f}),
                pieza(0, {1, 0.2f, 0}, {0.505f, 0.4f, 0.3f}),
                pieza(1, {2, 0.2f, 0}, {0.5f, 0.4f, 0.3f}),
                pieza(7, {3, 0.2f, 0}, {0.5f, 0.4f, 0.3f}),
                pieza(0, {4, 0.2f, 0}, {0.2f, 0.6f, 0.3f})};
        otro = {pieza(0, {0, 0.2f, 3}, {0.2f, 0.6f, 0.3f})};
        e.kits = {{"piedra", &kit, 0.85f, std::nullopt}};
        e.texturas = {{"hojas", {}}};
        Grupo a{"muro_0", "piedra_0", {}, {{"piedra", 0.7f}}, &muro, 0};
        a.mallas.push_back(
            {"relleno_0", &relleno, "relleno", std::nullopt, 0.95f, 0.0f, std::nullopt});
        Grupo b{"muro_1", "piedra_1", {}, {}, &otro, 0};
        b.mallas.push_back(
            {"relleno_1", &relleno2, "relleno", std::nullopt, 0.95f, 0.0f, std::nullopt});
        Grupo vacio{"vacio", "nada", {}, {}, nullptr, 0};
        e.grupos = {a, b, vacio};
    }
};

const Json* nodo(const Json& doc, std::string_view nombre) {
    for (const Json& n : doc["nodes"])
        if (n["name"] == nombre) return &n;
    return nullptr;
}

TEST(Paleta, TonosPorCubetasLogaritmicas) {
    const std::vector<glm::vec3> c{{0.5f, 0.4f, 0.3f},
                                   {0.2f, 0.2f, 0.2f},
                                   {0.505f, 0.404f, 0.3f},
                                   {0.6f, 0.4f, 0.3f},
                                   {0.0f, -1.0f, 0.0f}};
    const Paleta p = paleta(c, 0.03f);
    EXPECT_EQ(p.indices, (std::vector<std::uint32_t>{0, 1, 0, 2, 3}));
    ASSERT_EQ(p.tonos.size(), 4u);
    EXPECT_EQ(p.tonos[0], (c[0] + c[2]) / 2.0f);
    EXPECT_EQ(p.tonos[3], c[4]); // the unclamped colour is what is averaged
    EXPECT_TRUE(paleta({}, 0.03f).tonos.empty());
}

TEST(Exportar, EscenaVaciaSoloElSuelo) {
    Escena e;
    e.suelo.emplace();
    auto r = exportar(e);
    ASSERT_TRUE(r.ok()) << r.error();
    const auto& [bytes, resumen] = *r;
    const Json doc = prueba::json_de_glb(bytes);
    EXPECT_EQ(doc["nodes"].size(), 1u);
    EXPECT_EQ(doc["nodes"][0]["name"], "suelo");
    ASSERT_EQ(doc["meshes"].size(), 1u);
    EXPECT_EQ(doc["meshes"][0]["primitives"].size(), 2u);
    EXPECT_EQ(doc["materials"].size(), 2u);
    EXPECT_EQ(doc["images"].size(), 2u);
    EXPECT_EQ(doc["accessors"].size(), 8u);
    EXPECT_EQ(doc["bufferViews"].size(), 10u);
    EXPECT_EQ(resumen.suelo_desde, glm::vec2(-10.0f));
    EXPECT_EQ(resumen.suelo_hasta, glm::vec2(10.0f));
    EXPECT_EQ(resumen.ancho, 512u);
    EXPECT_EQ(resumen.alto, 512u);
    EXPECT_EQ(resumen.metros_por_pixel, 20.0f / 512.0f);
    EXPECT_EQ(resumen.piezas + resumen.tonos + resumen.mallas, 0u);
    EXPECT_EQ(resumen.error, 0.0f);
    EXPECT_EQ(resumen.bytes, bytes.size());
    // The ground image and the meadow image, as embedded.
    const std::uint32_t largo_json = prueba::u32_en(bytes, 12);
    const std::size_t binario = 20 + largo_json + 8;
    std::vector<std::uint32_t> lados;
    for (const Json& im : doc["images"]) {
        const Json& v = doc["bufferViews"][im["bufferView"].get<std::size_t>()];
        const std::size_t desde = binario + v.value("byteOffset", std::size_t(0));
        const auto png = motor::png::decodificar(
            std::span(bytes).subspan(desde, v["byteLength"].get<std::size_t>()));
        ASSERT_TRUE(png.has_value());
        lados.push_back(png->ancho);
        EXPECT_EQ(png->ancho, png->alto);
    }
    EXPECT_EQ(lados, (std::vector<std::uint32_t>{512, 256}));
    prueba::guardar_bytes("escena_vacia", bytes);
}

TEST(Exportar, PiezasMallasNodosYMateriales) {
    const Pequena p;
    auto r = exportar(p.e);
    ASSERT_TRUE(r.ok()) << r.error();
    const auto& [bytes, resumen] = *r;
    const Json doc = prueba::json_de_glb(bytes);

    // Two of the wall's five pieces are skipped (empty variant, variant past the kit); the other
    // names keep their own positions.
    EXPECT_EQ(resumen.piezas, 4u);
    EXPECT_NE(nodo(doc, "piedra_0_0"), nullptr);
    EXPECT_NE(nodo(doc, "piedra_0_1"), nullptr);
    EXPECT_EQ(nodo(doc, "piedra_0_2"), nullptr);
    EXPECT_EQ(nodo(doc, "piedra_0_3"), nullptr);
    EXPECT_NE(nodo(doc, "piedra_0_4"), nullptr);
    EXPECT_NE(nodo(doc, "piedra_1_0"), nullptr);
    // Two tones (the close colours share one, skipped pieces count in it too); the other wall's
    // green piece shares the wall's green tone: one mesh per (variant, tone) in use.
    EXPECT_EQ(resumen.tonos, 2u);
    EXPECT_EQ(resumen.mallas, 2u);
    EXPECT_EQ((*nodo(doc, "piedra_0_0"))["mesh"], (*nodo(doc, "piedra_0_1"))["mesh"]);
    EXPECT_EQ((*nodo(doc, "piedra_0_4"))["mesh"], (*nodo(doc, "piedra_1_0"))["mesh"]);
    // The worst piece: 0.505 against its tone's mean red (0.5 + 0.505 + 0.5 + 0.5) / 4.
    EXPECT_NEAR(resumen.error, (0.505f - 0.50125f) / 0.505f, 1e-5f);

    // Children before parents; roots in group order; extras widened exactly; a group with
    // nothing in it has no children key.
    const Json& nodos = doc["nodes"];
    for (std::size_t i = 0; i < nodos.size(); ++i) {
        if (!nodos[i].contains("children")) continue;
        for (const Json& h : nodos[i]["children"]) EXPECT_LT(h.get<std::size_t>(), i);
    }
    ASSERT_EQ(doc["scenes"][0]["nodes"].size(), 3u);
    const Json& muro = nodos[doc["scenes"][0]["nodes"][0].get<std::size_t>()];
    EXPECT_EQ(muro["name"], "muro_0");
    EXPECT_EQ(muro["children"].size(), 4u); // three pieces and the loose mesh
    EXPECT_EQ(bytes.size(), resumen.bytes);
    const std::string texto = doc.dump();
    EXPECT_NE(texto.find("\"extras\":{\"piedra\":0.699999988079071}"), std::string::npos);
    EXPECT_FALSE((*nodo(doc, "vacio")).contains("children"));
    EXPECT_FALSE((*nodo(doc, "muro_1")).contains("extras"));
    // The two loose meshes share one material (same name, colour, no texture); two kit tones in
    // use make two more.
    EXPECT_EQ(doc["materials"].size(), 3u);
    prueba::guardar_bytes("escena_pequena", bytes);

    // The same scene, the same bytes.
    EXPECT_EQ(exportar(p.e)->first, bytes);
}

TEST(Suelo, RectanguloTamanoYMarco) {
    using suelo::Rectangulo;
    // The whole meadow: a 4096 image and no meadow frame.
    EXPECT_EQ(suelo::rectangulo(Rectangulo{{-120, -99}, {99, 130}}, std::nullopt, 200.0f),
              (Rectangulo{{-100, -100}, {100, 100}}));
    EXPECT_EQ(suelo::pixeles(200.0f), 4096u);
    EXPECT_EQ(suelo::pixeles(20.0f), 512u);
    EXPECT_EQ(suelo::pixeles(0.01f), 1u);
    EXPECT_EQ(suelo::pixeles(std::nanf("")), 1u);
    // Paths alone, then geometry and paths, grown 6 m and out to whole metres.
    EXPECT_EQ(suelo::rectangulo(std::nullopt, Rectangulo{{1.2f, 2}, {3, 4.5f}}, 200.0f),
              (Rectangulo{{-5, -4}, {9, 11}}));
    // Everything beyond the meadow on one axis: a metre-wide strip at its edge, never inside out.
    const Rectangulo lejos =
        suelo::rectangulo(Rectangulo{{150, 0}, {160, 5}}, std::nullopt, 200.0f);
    EXPECT_EQ(lejos, (Rectangulo{{99, -6}, {100, 11}}));
    const Rectangulo bajo =
        suelo::rectangulo(Rectangulo{{-300, 0}, {-250, 5}}, std::nullopt, 200.0f);
    EXPECT_EQ(bajo, (Rectangulo{{-100, -6}, {-99, 11}}));

    Escena e;
    e.suelo.emplace();
    Malla lejana = Malla::caja({150, 0.5f, 0}, {1, 1, 1}, {0.5f, 0.5f, 0.5f});
    e.grupos.push_back({"lejos",
                        "p",
                        {{"lejos", &lejana, "relleno", std::nullopt, 0.9f, 0, std::nullopt}},
                        {},
                        nullptr,
                        0});
    auto r = exportar(e);
    ASSERT_TRUE(r.ok());
    EXPECT_LT(r->second.suelo_desde.x, r->second.suelo_hasta.x);
    prueba::guardar_bytes("suelo_al_borde", r->first);
}

TEST(Suelo, ColorDelCaminoYDelPrado) {
    const glm::vec3 a(0.2f, 0.3f, 0.1f), b(0.21f, 0.27f, 0.11f);
    // Full coverage: path colour whatever the meadow; no coverage where the noise keeps the edge
    // low: the meadow colour itself.
    const glm::vec3 camino1 = suelo::color(a, b, 1.3f, 2.7f, 1.0f);
    const glm::vec3 camino2 = suelo::color(glm::vec3(0.9f), b, 1.3f, 2.7f, 1.0f);
    EXPECT_EQ(camino1, camino2);
    int llanos = 0;
    for (float x = 0.0f; x < 10.0f; x += 0.37f) {
        const float e = 0.68f * suelo::ruido(1.6f * x, 1.6f * 3.0f) +
                        0.32f * suelo::ruido(2.3f * (1.6f * x) + 5.2f, 2.3f * (1.6f * 3.0f) + 1.3f);
        if ((e - 0.5f) * 0.38f < 0.12f) {
            EXPECT_EQ(suelo::color(a, b, x, 3.0f, 0.0f), a) << x;
            ++llanos;
        }
    }
    EXPECT_GT(llanos, 5);
    for (float x = -50.0f; x < 50.0f; x += 1.37f) {
        const float n = suelo::ruido(x, 0.61f * x);
        EXPECT_GE(n, 0.0f);
        EXPECT_LT(n, 1.0f);
    }
}

// A failed save returns the error and leaves the file at the path as it was.
TEST(Guardar, FalloSinTocarElArchivoAnterior) {
    const fs::path carpeta = fs::temp_directory_path() / "tarvel_guardar_prueba";
    fs::remove_all(carpeta);
    fs::create_directories(carpeta);
    Escena e;
    e.suelo.emplace();

    // A bare name, then a path two folders deep that does not exist yet.
    auto bien = guardar(e, carpeta / "a" / "b" / "escena.glb");
    ASSERT_TRUE(bien.ok()) << bien.error();
    EXPECT_EQ(fs::file_size(carpeta / "a" / "b" / "escena.glb"), bien->bytes);
    EXPECT_FALSE(fs::exists(carpeta / "a" / "b" / "escena.glb.parcial"));

    // A path inside a file.
    { std::ofstream(carpeta / "archivo") << "x"; }
    auto mal = guardar(e, carpeta / "archivo" / "escena.glb");
    ASSERT_FALSE(mal.ok());
    EXPECT_NE(mal.error().find("no se puede crear la carpeta"), std::string::npos) << mal.error();

    // The target exists; the write fails: the old file stays whole.
    const fs::path viejo = carpeta / "viejo.glb";
    { std::ofstream(viejo) << "lo de antes"; }
    fs::create_directories(carpeta / "viejo.glb.parcial"); // nothing can be written there
    mal = guardar(e, viejo);
    ASSERT_FALSE(mal.ok());
    std::ifstream f(viejo);
    const std::string dentro((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(dentro, "lo de antes");
    fs::remove_all(carpeta);
}

} // namespace
} // namespace exportar
