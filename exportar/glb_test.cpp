/*
 * Checks the glTF/GLB writer in isolation: how floats and rotations are written, how views and
 * accessors land in the buffer, and how the GLB container is laid out. Most tests build a Gltf
 * directly and compare exact JSON text or raw bytes. prueba::u32_en reads a 32-bit field at a byte
 * offset, and the guardar_muestra calls store whole documents as sample files. rejilla builds a
 * real mesh that is large enough to exercise both index widths.
 */
#include "exportar/glb.hpp"
#include "exportar/muestras_test.hpp"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace exportar::glb {
namespace {

using prueba::u32_en;

// The compact JSON text that numero produces for a float.
std::string texto(float x) {
    return numero(x).dump();
}

// Whole numbers keep ".0", and tiny or huge values switch to exponent notation. Any non-finite
// input comes out as 0.0.
TEST(Numero, EscribeElDecimalMasCortoDelFlotante) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float x;
        const char* esperado;
    } casos[] = {
        {0.1f, "0.1"},
        {0.7f, "0.7"},
        {1.0f, "1.0"},
        {-2.0f, "-2.0"},
        {16777216.0f, "16777216.0"},
        {0.000001f, "1e-06"},
        {3.4028235e38f, "3.4028235e+38"},
        {-3.4028235e38f, "-3.4028235e+38"},
        {std::nanf(""), "0.0"}, // never null: a null number makes the file invalid
        {inf, "0.0"},
        {-inf, "0.0"},
    };
    for (const auto& c : casos) EXPECT_EQ(texto(c.x), c.esperado) << c.x;
}

// Reading the text back must give the same float, not merely a close one.
TEST(Numero, ElTextoDevuelveElMismoFlotante) {
    // Bit patterns spread over every exponent, both signs.
    for (std::uint32_t bits = 0x00000001u; bits < 0x7f800000u; bits += 0x000f4243u) {
        // Each bit pattern is tried as a positive and as a negative float.
        for (const std::uint32_t signo : {0u, 0x80000000u}) {
            const float x = std::bit_cast<float>(bits | signo);
            const double leido = Json::parse(texto(x)).get<double>();
            // The double holds the decimal, not the float's exact value, so the comparison is made
            // after narrowing back to float.
            ASSERT_EQ(static_cast<float>(leido), x) << texto(x);
        }
    }
}

TEST(Numero, RotacionUnitariaOIdentidad) {
    // glm::quat takes w first, so (2, 0, 0, 0) is a scaled identity and normalises to w = 1.
    EXPECT_EQ(rotacion(glm::quat(2, 0, 0, 0)).dump(), "[0.0,0.0,0.0,1.0]");
    EXPECT_EQ(rotacion(glm::quat(0, 0, 0, 0)).dump(), "[0.0,0.0,0.0,1.0]");
    EXPECT_EQ(rotacion(glm::quat(std::nanf(""), 1, 0, 0)).dump(), "[0.0,0.0,0.0,1.0]");
    // (0, 0, 3, 0) is y = 3, which normalises to 1 and is written in x, y, z, w order.
    EXPECT_EQ(rotacion(glm::quat(0, 0, 3, 0)).dump(), "[0.0,1.0,0.0,0.0]");
}

// An empty Gltf still has asset, scene and scenes, in that sorted key order.
TEST(Gltf, DocumentoVacio) {
    const Gltf g;
    const std::string esperado =
        R"({"asset":{"generator":"Tarvel","version":"2.0"},"scene":0,"scenes":[{"name":"tarvel"}]})";
    EXPECT_EQ(g.json().dump(), esperado);

    const auto bytes = prueba::guardar_muestra("vacio", g);
    // The JSON length rounded up to 4, as the chunk stores it.
    const std::size_t j = (esperado.size() + 3) / 4 * 4;
    // The file is the 12-byte header, the 8-byte JSON chunk header, and the padded JSON.
    ASSERT_EQ(bytes.size(), 20 + j); // no BIN chunk for an empty buffer
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "glTF");
    EXPECT_EQ(u32_en(bytes, 4), 2u);
    EXPECT_EQ(u32_en(bytes, 8), bytes.size());
    EXPECT_EQ(u32_en(bytes, 12), j);
    EXPECT_EQ(std::string(bytes.begin() + 16, bytes.begin() + 20), "JSON");
    EXPECT_EQ(std::string(bytes.begin() + 20, bytes.end()),
              esperado + std::string(j - esperado.size(), ' '));
}

// Six bytes sit at offset 0, and the one-byte view starts at 8 after two zero bytes. The buffer is
// declared as 12 bytes, and the BIN chunk adds three more zeros.
TEST(Gltf, VistasAlineadasYRellenadas) {
    Gltf g;
    const std::uint8_t seis[] = {1, 2, 3, 4, 5, 6};
    const std::uint8_t uno[] = {7};
    EXPECT_EQ(g.vista(seis), 0u);
    EXPECT_EQ(g.vista(uno, INDICES), 1u);
    EXPECT_EQ(g.vistas[0].dump(), R"({"buffer":0,"byteLength":6,"byteOffset":0})");
    EXPECT_EQ(g.vistas[1].dump(), R"({"buffer":0,"byteLength":1,"byteOffset":8,"target":34963})");
    EXPECT_EQ(g.binario, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 0, 0, 7}));
    EXPECT_EQ(g.json()["buffers"].dump(), R"([{"byteLength":12}])");

    const auto bytes = g.glb();
    ASSERT_TRUE(bytes.ok());
    const std::uint32_t j = u32_en(*bytes, 12);
    EXPECT_EQ(j % 4, 0u);
    const std::string json(bytes->begin() + 20, bytes->begin() + 20 + j);
    EXPECT_EQ(json.substr(0, g.json().dump().size()), g.json().dump());
    EXPECT_EQ(json.find_first_not_of(' ', g.json().dump().size()), std::string::npos);
    // The BIN chunk's length field follows directly after the padded JSON, then its tag at 24 + j
    // and its data at 28 + j.
    EXPECT_EQ(u32_en(*bytes, 20 + j), 12u);
    EXPECT_EQ(std::string(bytes->begin() + 24 + j, bytes->begin() + 28 + j),
              std::string("BIN\0", 4));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes->begin() + 28 + j, bytes->end()),
              (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 0, 0, 7, 0, 0, 0}));
    EXPECT_EQ(u32_en(*bytes, 8), bytes->size());
}

TEST(Gltf, AccesoresDeVertices) {
    Gltf g;
    const glm::vec3 puntos[] = {{1, -2, 0.1f}, {-4, 5, 0.5f}, {std::nanf(""), 1, 1}};
    // The NaN x becomes 0, so max x stays 1 from the first point and min x is -4 from the second.
    EXPECT_EQ(g.vec3(puntos, true), 0u);
    EXPECT_EQ(g.accesores[0].dump(),
              R"({"bufferView":0,"componentType":5126,"count":3,"max":[1.0,5.0,1.0],)"
              R"("min":[-4.0,-2.0,0.1],"type":"VEC3"})");
    // A NaN is written as 0, and the limits agree with what the buffer holds.
    EXPECT_EQ(prueba::flotantes(g, 0), (std::vector<float>{1, -2, 0.1f, -4, 5, 0.5f, 0, 1, 1}));

    // An empty span still gets a view and an accessor, and its limits stay at the inverted
    // starting values.
    EXPECT_EQ(g.vec3({}, true), 1u);
    EXPECT_EQ(g.accesores[1]["min"].dump(), "[3.4028235e+38,3.4028235e+38,3.4028235e+38]");
    EXPECT_EQ(g.accesores[1]["max"].dump(), "[-3.4028235e+38,-3.4028235e+38,-3.4028235e+38]");

    const glm::vec2 uv[] = {{0.25f, 0.5f}};
    const glm::vec4 t[] = {{0, 0, 1, -1}};
    // Each call adds one view, so accessor and view numbers advance together.
    EXPECT_EQ(g.vec2(uv), 2u);
    EXPECT_EQ(g.vec4(t), 3u);
    EXPECT_EQ(g.accesores[2].dump(),
              R"({"bufferView":2,"componentType":5126,"count":1,"type":"VEC2"})");
    EXPECT_EQ(g.accesores[3]["type"], "VEC4");
    EXPECT_FALSE(g.accesores[3].contains("min"));
    EXPECT_EQ(g.vistas[3]["target"], VERTICES);
    EXPECT_EQ(prueba::flotantes(g, 3), (std::vector<float>{0, 0, 1, -1}));
}

TEST(Gltf, IndicesDe16O32Bits) {
    // 65534 is the largest index a 16-bit mesh can hold, so it must survive every case.
    const std::uint32_t indices[] = {0, 1, 65534, 2};
    const struct {
        std::size_t vertices;
        std::uint32_t tipo;
        std::size_t bytes;
    } casos[] = {{3, ENTERO_16, 8}, {65535, ENTERO_16, 8}, {65536, ENTERO_32, 16}};
    for (const auto& c : casos) {
        Gltf g;
        g.indices(indices, c.vertices);
        EXPECT_EQ(g.accesores[0]["componentType"], c.tipo) << c.vertices;
        EXPECT_EQ(g.accesores[0]["count"], 4);
        EXPECT_EQ(g.accesores[0]["type"], "SCALAR");
        EXPECT_FALSE(g.accesores[0].contains("min"));
        EXPECT_EQ(g.vistas[0]["target"], INDICES);
        EXPECT_EQ(g.vistas[0]["byteLength"], c.bytes);
        EXPECT_EQ(prueba::enteros(g, 0), (std::vector<std::uint32_t>{0, 1, 65534, 2}));
    }
}

// A flat grid of lado × lado vertices in one mesh, with its node: a whole, valid file.
Gltf rejilla(std::uint32_t lado) {
    std::vector<glm::vec3> posiciones, normales;
    for (std::uint32_t j = 0; j < lado; ++j) {
        for (std::uint32_t i = 0; i < lado; ++i) {
            posiciones.push_back({static_cast<float>(i), 0.0f, static_cast<float>(j)});
            normales.push_back({0, 1, 0});
        }
    }
    std::vector<std::uint32_t> indices;
    for (std::uint32_t j = 0; j + 1 < lado; ++j) {
        for (std::uint32_t i = 0; i + 1 < lado; ++i) {
            // Each grid cell becomes two triangles over corners a, b (to the right), c (on the
            // next row) and d (diagonal). For example, lado = 2 gives 0,2,1 and 1,2,3.
            const std::uint32_t a = j * lado + i, b = a + 1, c = a + lado, d = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    }
    Gltf g;
    // A braced list evaluates left to right, so POSITION is accessor 0, NORMAL is 1 and the
    // indices are 2. The tests below rely on this.
    Json primitiva = {
        {"attributes",
         {{"POSITION", g.vec3(posiciones, true)}, {"NORMAL", g.vec3(normales, false)}}},
        {"indices", g.indices(indices, posiciones.size())}};
    g.malla("rejilla", {primitiva});
    prueba::colgar_mallas(g);
    return g;
}

TEST(Gltf, MallasGrandesYPequenas) {
    // 255² = 65 025 vertices still fit 16-bit indices; 257² = 66 049 need 32 bits.
    const Gltf corta = rejilla(255), larga = rejilla(257);
    EXPECT_EQ(corta.accesores[2]["componentType"], ENTERO_16);
    EXPECT_EQ(larga.accesores[2]["componentType"], ENTERO_32);
    // 66048, the last vertex index, survives only because it is stored in 32 bits.
    EXPECT_EQ(prueba::enteros(larga, 2).back(), 257u * 257u - 1);
    prueba::guardar_muestra("rejilla_16", corta);
    prueba::guardar_muestra("rejilla_32", larga);
}

TEST(Gltf, ClavesOrdenadasYTextoCompacto) {
    Gltf g = rejilla(2);
    g.materiales.push_back({{"name", "gris"}, {"pbrMetallicRoughness", Json::object()}});
    g.mallas[0]["primitives"][0]["material"] = 0;
    const std::string t = g.json().dump();
    // Compact output: the dump has no whitespace at all.
    EXPECT_EQ(t.find_first_of(" \n\t"), std::string::npos);
    // Top-level keys must appear in ascending byte order.
    const char* orden[] = {R"("accessors")", R"("asset")",     R"("bufferViews")",
                           R"("buffers")",   R"("materials")", R"("meshes")",
                           R"("nodes")",     R"("scene")",     R"("scenes")"};
    std::size_t antes = 0;
    for (const char* clave : orden) {
        const std::size_t p = t.find(clave);
        ASSERT_NE(p, std::string::npos) << clave;
        EXPECT_GT(p, antes) << clave;
        antes = p;
    }
    // Nested objects are sorted too, which puts NORMAL before POSITION.
    EXPECT_NE(t.find(R"({"attributes":{"NORMAL":1,"POSITION":0},"indices":2,"material":0})"),
              std::string::npos);
    EXPECT_NE(t.find(R"("scenes":[{"name":"tarvel","nodes":[0]}])"), std::string::npos);
    prueba::guardar_muestra("claves", g);
}

// The two PNGs are identical, yet each call adds its own view, image, sampler and texture.
TEST(Gltf, CadaTexturaTieneSuImagenYSuMuestreador) {
    Gltf g;
    const std::uint8_t png[] = {0x89, 'P', 'N', 'G', 1, 2};
    EXPECT_EQ(g.textura("a", png, REPETIR), 0u);
    EXPECT_EQ(g.textura("b", png, AJUSTAR_BORDE), 1u);
    ASSERT_EQ(g.imagenes.size(), 2u);
    EXPECT_EQ(g.imagenes[1].dump(), R"({"bufferView":1,"mimeType":"image/png","name":"b"})");
    EXPECT_EQ(g.muestreadores[0].dump(),
              R"({"magFilter":9729,"minFilter":9987,"wrapS":10497,"wrapT":10497})");
    EXPECT_EQ(g.muestreadores[1]["wrapS"], AJUSTAR_BORDE);
    EXPECT_EQ(g.texturas[1].dump(), R"({"sampler":1,"source":1})");
    EXPECT_FALSE(g.vistas[0].contains("target"));
    // The 6-byte PNG pads to 8, so the second copy starts at 8 and the buffer ends at 14.
    EXPECT_EQ(g.vistas[1]["byteOffset"], 8);
    EXPECT_EQ(g.binario.size(), 14u);
    const Json doc = g.json();
    EXPECT_EQ(doc["textures"].size(), 2u);
    EXPECT_EQ(doc["images"].size(), 2u);
    EXPECT_EQ(doc["samplers"].size(), 2u);
    // Textures alone do not create a materials array.
    EXPECT_FALSE(doc.contains("materials"));
}

TEST(Gltf, LongitudDelContenedor) {
    constexpr std::uint64_t MAX = std::numeric_limits<std::uint32_t>::max();
    EXPECT_EQ(longitud_glb(4, 0), 24u);
    EXPECT_EQ(longitud_glb(4, 8), 40u);
    // 20 header bytes plus MAX - 20 is exactly MAX, and one more byte fails.
    EXPECT_EQ(longitud_glb(MAX - 20, 0), MAX);
    EXPECT_EQ(longitud_glb(MAX - 19, 0), std::nullopt);
    // 12 + 8 + 100 + 8 + (MAX - 128) equals MAX.
    EXPECT_EQ(longitud_glb(100, MAX - 128), MAX);
    EXPECT_EQ(longitud_glb(100, MAX - 127), std::nullopt);
    // Lengths that would wrap to something small in 32 bits.
    EXPECT_EQ(longitud_glb(4, (std::uint64_t{1} << 32) - 4), std::nullopt);
    EXPECT_EQ(longitud_glb(4, std::uint64_t{1} << 33), std::nullopt);
}

TEST(Gltf, UnJsonQueNoSePuedeEscribirEsUnError) {
    Gltf g;
    // The invalid byte sequence makes dump throw, which glb() must turn into a failure.
    g.nodos.push_back({{"name", std::string("\xff\xfe")}}); // not UTF-8
    const auto bytes = g.glb();
    ASSERT_FALSE(bytes.ok());
    EXPECT_NE(bytes.error().find("JSON"), std::string::npos);
}

} // namespace
} // namespace exportar::glb
