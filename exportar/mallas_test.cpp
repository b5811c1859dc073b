/*
 * Tests the mesh export: material factors, detail layers written once per layer, primitives built
 * by subir_malla, and the box projection's texture coordinates and tangents, ending with whole
 * documents saved as samples. The helpers cuadro and caja8 build small meshes whose winding
 * follows the normals they are given. detalles_de_prueba supplies PNG entries for the detail
 * layers, with one layer listed twice. espera_tangentes holds the tangent rules shared by the
 * projection tests. Each test starts from its own empty glb::Gltf, so the accessor and image
 * indices it expects count from zero.
 */
#include "exportar/mallas.hpp"
#include "exportar/muestras_test.hpp"
#include "exportar/png.hpp"

#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <limits>
#include <set>

namespace exportar {
namespace {

using motor::malla::Malla;
using motor::malla::Vertice;

// Four vertices origen, +e1, +e1+e2, +e2 with normal n, two triangles wound to face n.
Malla cuadro(glm::vec3 origen, glm::vec3 e1, glm::vec3 e2, glm::vec3 n) {
    Malla m;
    for (const glm::vec3 p : {origen, origen + e1, origen + e1 + e2, origen + e2})
        m.vertices.push_back({p, n, {0.5f, 0.4f, 0.3f}});
    // The winding follows e1 × e2. For the floor, e1 = (1,0,0) and e2 = (0,0,1) give (0,−1,0),
    // whose dot with n = (0,1,0) is −1, so the order 0, 2, 1 is chosen instead.
    if (glm::dot(glm::cross(e1, e2), n) > 0.0f)
        m.indices = {0, 1, 2, 0, 2, 3};
    else
        m.indices = {0, 2, 1, 0, 3, 2};
    return m;
}

// A cube of side 1 about `centro` with only its 8 corners, normals pointing out along the
// diagonals, wound outwards.
Malla caja8(glm::vec3 centro, glm::vec3 color) {
    Malla m;
    for (int i = 0; i < 8; ++i) {
        // Bits 1, 2 and 4 of i pick the sign on x, y and z. For example, i = 5 gives (1,−1,1).
        const glm::vec3 d((i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1);
        m.vertices.push_back({centro + 0.5f * d, glm::normalize(d), color});
    }
    // Each row is one face's corners in ring order. For example, {1,3,7,5} all have bit 1 set, so
    // that row is the +x face.
    const std::uint32_t caras[6][4] = {{1, 3, 7, 5}, {0, 2, 6, 4}, {2, 3, 7, 6},
                                       {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 1, 3, 2}};
    for (const auto& c : caras) {
        const glm::vec3 a = m.vertices[c[0]].posicion, b = m.vertices[c[1]].posicion,
                        d = m.vertices[c[2]].posicion;
        // a and d are opposite corners, so a + d − 2·centro is twice the offset from the centre to
        // the face's middle. A positive dot means the edge cross product points outwards.
        const bool fuera = glm::dot(glm::cross(b - a, d - a), a + d - 2.0f * centro) > 0.0f;
        if (fuera)
            m.indices.insert(m.indices.end(), {c[0], c[1], c[2], c[0], c[2], c[3]});
        else
            m.indices.insert(m.indices.end(), {c[0], c[2], c[1], c[0], c[3], c[2]});
    }
    return m;
}

std::vector<std::uint8_t> png_de_prueba(std::uint8_t tono) {
    // These are 4×4 RGB pixels, so 48 bytes. The cast wraps tono + 5i modulo 256.
    std::vector<std::uint8_t> pixeles(4 * 4 * 3);
    for (std::size_t i = 0; i < pixeles.size(); ++i)
        pixeles[i] = static_cast<std::uint8_t>(tono + i * 5);
    return *codificar_png(pixeles, 4, 4, 3);
}

std::vector<DetalleExportar> detalles_de_prueba() {
    // Revoco is listed first and Piedra twice. This lets the tests check that texture order
    // follows the order of requests and that the first Piedra entry wins.
    return {{png_de_prueba(10), png_de_prueba(20), Detalle::Revoco},
            {png_de_prueba(30), png_de_prueba(40), Detalle::Piedra},
            {png_de_prueba(50), png_de_prueba(60), Detalle::Piedra}};
}

// Unit tangents, perpendicular to the unit normals, with w = ±1.
void espera_tangentes(const std::vector<glm::vec3>& normales, const std::vector<glm::vec4>& t) {
    ASSERT_EQ(normales.size(), t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        // Only xyz is checked for length and perpendicularity. w carries the bitangent sign.
        const glm::vec3 r(t[i]);
        EXPECT_NEAR(glm::length(r), 1.0f, 1e-5f) << i;
        // The normal is normalised first, so the inputs need not be unit.
        EXPECT_NEAR(glm::dot(r, glm::normalize(normales[i])), 0.0f, 1e-5f) << i;
        EXPECT_TRUE(t[i].w == 1.0f || t[i].w == -1.0f) << i;
    }
}

TEST(Material, FactoresLimitadosYTexturasDeDetalle) {
    // Out-of-range factors are limited to [0, 1], so 1.2 becomes 1.0 and −0.1 becomes 0.0. The
    // dump writes whole numbers with ".0".
    EXPECT_EQ(material_pbr("muro", {1.2f, 0.5f, -0.1f}, 0.9f, 0.0f).dump(),
              R"({"name":"muro","pbrMetallicRoughness":{"baseColorFactor":[1.0,0.5,0.0,1.0],)"
              R"("metallicFactor":0.0,"roughnessFactor":0.9}})");
    const float nan = std::nanf("");
    // Here NaN becomes 0, while 7.0 and the roughness of 1.5 both become 1.
    const Json raro = material_pbr("raro", {nan, 0.25f, 7.0f}, 1.5f, nan);
    EXPECT_EQ(raro["pbrMetallicRoughness"].dump(),
              R"({"baseColorFactor":[0.0,0.25,1.0,1.0],"metallicFactor":0.0,)"
              R"("roughnessFactor":1.0})");

    const Json base = material_pbr("piedra_t0", {0.3f, 0.3f, 0.3f}, 0.85f, 0.0f);
    EXPECT_EQ(con_detalle(base, std::nullopt), base);
    // Adding textures keeps every factor already set, as the roughness check below shows.
    const Json con = con_detalle(base, ParDetalle{3, 4});
    EXPECT_EQ(con["normalTexture"].dump(), R"({"index":3})");
    EXPECT_EQ(con["pbrMetallicRoughness"]["baseColorTexture"].dump(), R"({"index":4})");
    EXPECT_EQ(con["pbrMetallicRoughness"]["roughnessFactor"],
              base["pbrMetallicRoughness"]["roughnessFactor"]);
}

TEST(Detalle, CadaCapaSeSubeUnaVez) {
    const auto detalles = detalles_de_prueba();
    glb::Gltf g;
    TablaDetalle tabla;
    // A missing layer is looked up twice. Neither call writes an image or a single byte, since the
    // tabla remembers the absence.
    for (int vez = 0; vez < 2; ++vez) {
        EXPECT_EQ(subir_detalle(g, detalles, tabla, Detalle::Corteza), std::nullopt);
        EXPECT_TRUE(g.imagenes.empty());
        EXPECT_TRUE(g.binario.empty());
    }
    for (int vez = 0; vez < 2; ++vez)
        EXPECT_EQ(subir_detalle(g, detalles, tabla, Detalle::Piedra), (ParDetalle{0, 1}));
    // Revoco comes after Piedra in the indices, even though it is first in detalles.
    EXPECT_EQ(subir_detalle(g, detalles, tabla, Detalle::Revoco), (ParDetalle{2, 3}));
    ASSERT_EQ(g.imagenes.size(), 4u);
    const char* nombres[] = {"piedra_normales", "piedra_color", "revoco_normales", "revoco_color"};
    const std::vector<std::uint8_t>* fuentes[] = {&detalles[1].normales, &detalles[1].color,
                                                  &detalles[0].normales, &detalles[0].color};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(g.imagenes[i]["name"], nombres[i]);
        EXPECT_EQ(g.muestreadores[i]["wrapS"], glb::REPETIR);
        EXPECT_EQ(g.muestreadores[i]["wrapT"], glb::REPETIR);
        // The image's bytes are found through its bufferView's byteOffset into binario.
        const Json& v = g.vistas[g.imagenes[i]["bufferView"].get<std::size_t>()];
        const std::size_t desde = v["byteOffset"];
        EXPECT_EQ(std::vector<std::uint8_t>(g.binario.begin() + desde,
                                            g.binario.begin() + desde + fuentes[i]->size()),
                  *fuentes[i])
            << nombres[i]; // the first entry of the layer
    }
    // The table holds three entries: Corteza as absent, plus Piedra and Revoco.
    EXPECT_EQ(tabla.size(), 3u);

    // An entry without image bytes counts as missing.
    const std::vector<DetalleExportar> vacios = {{{}, png_de_prueba(1), Detalle::Corteza}};
    TablaDetalle otra;
    glb::Gltf h;
    EXPECT_EQ(subir_detalle(h, vacios, otra, Detalle::Corteza), std::nullopt);
    // No buffer view is written either.
    EXPECT_TRUE(h.vistas.empty());
}

TEST(SubirMalla, NormalesYColoresPorVertice) {
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    Malla m;
    // Vertices 0 to 2 have a zero, a NaN and an infinite normal, and all three must come out
    // (0,1,0). Vertex 3's normal (3,0,4) comes out (0.6,0,0.8).
    m.vertices = {{{0, 0, 0}, {0, 0, 0}, {0.5f, 2.0f, 0.0f}},
                  {{1, 0, 0}, {nan, 1, 0}, {0.2f, 0.0f, 0.4f}},
                  {{0, 0, 1}, {inf, 0, 0}, {-0.1f, 0.000001f, 1.0f}},
                  {{1, 2, 1}, {3, 0, 4}, {0.1f, 0.1f, 0.1f}}};
    m.indices = {0, 2, 1, 1, 2, 3};
    const struct {
        std::optional<glm::vec3> base;
        std::vector<float> color;
    } casos[] = {
        {std::nullopt, {}},
        {glm::vec3(1, 1, 1), {0.5f, 1, 0, 0.2f, 0, 0.4f, 0, 0.000001f, 1, 0.1f, 0.1f, 0.1f}},
        // A zero channel divides by 0.000001: 1 wherever the vertex has any of it, 0 where not.
        {glm::vec3(0.5f, 0, 2), {1, 1, 0, 0.4f, 0, 0.2f, 0, 1, 0.5f, 0.2f, 1, 0.05f}},
    };
    for (const auto& c : casos) {
        glb::Gltf g;
        const auto p = subir_malla(g, m, c.base);
        ASSERT_TRUE(p);
        const Json& a = (*p)["attributes"];
        // COLOR_0 exists only when a base colour is given.
        EXPECT_EQ(a.size(), c.base ? 3u : 2u);
        EXPECT_EQ(prueba::flotantes(g, a["NORMAL"]),
                  (std::vector<float>{0, 1, 0, 0, 1, 0, 0, 1, 0, 0.6f, 0, 0.8f}));
        // The maximum (1,2,1) comes from vertex 3. NORMAL is written without min and max.
        EXPECT_EQ(g.accesores[a["POSITION"].get<std::size_t>()]["max"].dump(), "[1.0,2.0,1.0]");
        EXPECT_FALSE(g.accesores[a["NORMAL"].get<std::size_t>()].contains("min"));
        // Valid indices pass through unchanged and in the same order.
        EXPECT_EQ(prueba::enteros(g, (*p)["indices"]), m.indices);
        if (c.base) {
            const auto color = prueba::flotantes(g, a["COLOR_0"]);
            ASSERT_EQ(color.size(), c.color.size());
            // As an example for base (0.5,0,2), vertex 2's colour (−0.1, 0.000001, 1) divides to
            // (−0.2, 1, 0.5), and limiting gives (0, 1, 0.5).
            for (std::size_t i = 0; i < color.size(); ++i)
                EXPECT_FLOAT_EQ(color[i], c.color[i]) << i;
        }
    }
}

TEST(SubirMalla, LoQueNoTieneTriangulosNoSeEscribe) {
    Malla tres = cuadro({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
    Malla sin_indices = tres, corta = tres, fuera = tres;
    sin_indices.indices.clear();
    // Two indices are not a whole triangle.
    corta.indices = {0, 1};
    // With only four vertices, index 4 sinks the first triangle and index 9 sinks the second.
    fuera.indices = {0, 1, 4, 9, 2, 3};
    const Malla vacia;
    const Malla* sin_triangulos[] = {&sin_indices, &corta, &fuera, &vacia};
    for (const Malla* m : sin_triangulos) {
        glb::Gltf g;
        EXPECT_EQ(subir_malla(g, *m, glm::vec3(1)), std::nullopt);
        EXPECT_EQ(subir_con_detalle(g, *m, glm::vec3(1), glm::vec3(1), glm::vec3(0), 0.6f),
                  std::nullopt);
        // Neither call may leave an accessor or any bytes behind when it gives nothing.
        EXPECT_TRUE(g.accesores.empty());
        EXPECT_TRUE(g.binario.empty());
    }
    // A broken mesh keeps its whole, valid triangles.
    Malla rota = tres;
    // {0,1,2} and {0,2,3} are kept, {0,7,3} is dropped, and the trailing 1 is ignored.
    rota.indices = {0, 1, 2, 0, 7, 3, 0, 2, 3, 1};
    glb::Gltf g;
    const auto p = subir_malla(g, rota, std::nullopt);
    ASSERT_TRUE(p);
    EXPECT_EQ(prueba::enteros(g, (*p)["indices"]), (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    const auto d = proyectar_caja(rota, glm::vec3(1), glm::vec3(0), 1.0f);
    // proyectar_caja also skips the out-of-range triangle and the trailing index.
    EXPECT_EQ(d.malla.indices.size(), 6u);
}

TEST(Proyeccion, CoordenadasSegunHaciaDondeMiraLaCara) {
    const struct {
        const char* nombre;
        Malla malla;
        glm::vec3 s, o;
        float t;
        glm::vec2 (*uv)(glm::vec3 p);
    } casos[] = {
        {"suelo", cuadro({0, 0, 0}, {1.6f, 0, 0}, {0, 0, 1.6f}, {0, 1, 0}), glm::vec3(1),
         glm::vec3(0), 1.6f, [](glm::vec3 p) { return glm::vec2(p.x / 1.6f, p.z / 1.6f); }},
        {"techo", cuadro({0, 2, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}), glm::vec3(1), glm::vec3(0),
         0.8f, [](glm::vec3 p) { return glm::vec2(p.x / 0.8f, -p.z / 0.8f); }},
        {"pared +x", cuadro({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}), glm::vec3(1), glm::vec3(0),
         0.8f, [](glm::vec3 p) { return glm::vec2(-p.z / 0.8f, -p.y / 0.8f); }},
        {"pared -x", cuadro({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}), glm::vec3(1),
         glm::vec3(0), 0.8f, [](glm::vec3 p) { return glm::vec2(p.z / 0.8f, -p.y / 0.8f); }},
        {"pared +z", cuadro({0, 0, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), glm::vec3(1), glm::vec3(0),
         0.6f, [](glm::vec3 p) { return glm::vec2(p.x / 0.6f, -p.y / 0.6f); }},
        {"pared -z", cuadro({0, 0, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}), glm::vec3(1),
         glm::vec3(0), 0.6f, [](glm::vec3 p) { return glm::vec2(-p.x / 0.6f, -p.y / 0.6f); }},
        {"suelo escalado",
         cuadro({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}),
         {2, 1, 3},
         {0.3f, 0, 0.1f},
         0.6f,
         [](glm::vec3 p) { return glm::vec2((0.3f + 2 * p.x) / 0.6f, (0.1f + 3 * p.z) / 0.6f); }},
    };
    for (const auto& c : casos) {
        const auto r = proyectar_caja(c.malla, c.s, c.o, c.t);
        ASSERT_EQ(r.malla.vertices.size(), 4u) << c.nombre; // one frame: the quad stays shared
        ASSERT_EQ(r.malla.indices.size(), 6u) << c.nombre;
        // Each corner's copy must be the very vertex the source triangle named.
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_EQ(r.malla.vertices[r.malla.indices[k]], c.malla.vertices[c.malla.indices[k]])
                << c.nombre;
        for (std::size_t i = 0; i < 4; ++i) {
            // As an example, "pared +x" uses frame 0 (u = (0,0,−1), v = (0,1,0)), so a point maps
            // to (−z/t, −y/t).
            const glm::vec2 esperado = c.uv(r.malla.vertices[i].posicion);
            EXPECT_NEAR(r.uv[i].x, esperado.x, 1e-6f) << c.nombre << " " << i;
            EXPECT_NEAR(r.uv[i].y, esperado.y, 1e-6f) << c.nombre << " " << i;
        }
        std::vector<glm::vec3> normales;
        for (const Vertice& v : r.malla.vertices) normales.push_back(v.normal);
        espera_tangentes(normales, r.tangentes);
    }
    // A 1.6 m plaster patch on the floor covers exactly one repeat.
    const auto suelo = proyectar_caja(casos[0].malla, glm::vec3(1), glm::vec3(0), 1.6f);
    for (std::size_t i = 0; i < 4; ++i) {
        const glm::vec3 p = suelo.malla.vertices[i].posicion;
        EXPECT_EQ(suelo.uv[i], glm::vec2(p.x == 0 ? 0 : 1, p.z == 0 ? 0 : 1));
    }
}

TEST(Proyeccion, TangentesDeCasosLimite) {
    // Three collinear points take the frame of their normals (facing +x: u = −z/T).
    Malla recta;
    // The points are collinear, so the cross product is zero. The summed normals (3,0,0) then pick
    // frame 0.
    for (float y : {0.0f, 1.0f, 2.0f})
        recta.vertices.push_back({{0, y, 0.5f}, {1, 0, 0}, {1, 1, 1}});
    recta.indices = {0, 1, 2};
    const auto r = proyectar_caja(recta, glm::vec3(1), glm::vec3(0), 0.5f);
    ASSERT_EQ(r.uv.size(), 3u);
    // Vertex 1 at (0, 1, 0.5) gives u = −0.5/0.5 = −1 and v = −1/0.5 = −2.
    EXPECT_EQ(r.uv[1], glm::vec2(-1.0f, -2.0f));
    // Frame 0's u = (0,0,−1) is already perpendicular to (1,0,0). n × t is (0,1,0), which runs
    // along v, so w = 1.
    EXPECT_EQ(r.tangentes[0], glm::vec4(0, 0, -1, 1));

    // A normal along the frame's u: the tangent comes from the perpendicular of the normal.
    Malla cara = cuadro({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0});
    // The face still picks frame 0, whose u equals this normal. Removing the normal part leaves
    // zero, so perpendicular((0,0,−1)) gives (0,−1,0), and w stays 1 because n × t = (−1,0,0) has
    // no part along v.
    cara.vertices[0].normal = {0, 0, -1};
    const auto c = proyectar_caja(cara, glm::vec3(1), glm::vec3(0), 1.0f);
    EXPECT_EQ(c.tangentes[0], glm::vec4(0, -1, 0, 1));

    // Perpendiculars of unit vectors, the signed zeros of z included.
    for (const glm::vec3 n :
         {glm::vec3(0, 0, 1), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0), glm::vec3(0, 1, -0.0f),
          glm::vec3(1, 0, -0.0f), glm::normalize(glm::vec3(1, -2, 3)),
          glm::normalize(glm::vec3(-1, 2, -0.001f))}) {
        // For example, n = (0,1,−0): copysign gives σ = −1, a = −1/(−1 − 0) = 1, and the result is
        // (0,0,−1).
        const glm::vec3 p = perpendicular(n);
        EXPECT_NEAR(glm::length(p), 1.0f, 1e-6f) << n.x << " " << n.y << " " << n.z;
        EXPECT_NEAR(glm::dot(p, n), 0.0f, 1e-6f) << n.x << " " << n.y << " " << n.z;
    }

    // Zero scales and normals without a direction still give finite unit tangents.
    Malla mala = caja8({0, 0, 0}, {1, 1, 1});
    mala.vertices[0].normal = {0, 0, 0};
    mala.vertices[1].normal = {std::nanf(""), 0, 0};
    // The zero x scale makes tangente divide the normal and the tangent by zero. The fallbacks
    // must still give unit, finite tangents.
    const auto z = proyectar_caja(mala, {0, 1, 1}, glm::vec3(0), 0.6f);
    for (const glm::vec4 t : z.tangentes) {
        EXPECT_NEAR(glm::length(glm::vec3(t)), 1.0f, 1e-5f);
        EXPECT_TRUE(t.w == 1.0f || t.w == -1.0f);
    }
}

TEST(Proyeccion, CajaConDetalleEnUnGlb) {
    const glm::vec3 color(0.6f, 0.5f, 0.4f);
    const auto detalles = detalles_de_prueba();
    // The second scale is non-uniform, which bends the tangents away from the frame's u.
    for (const glm::vec3 escala : {glm::vec3(1), glm::vec3(2, 0.5f, 1)}) {
        glb::Gltf g;
        TablaDetalle tabla;
        const auto par = subir_detalle(g, detalles, tabla, Detalle::Piedra);
        ASSERT_TRUE(par);
        g.materiales.push_back(con_detalle(material_pbr("piedra_t0", color, 0.85f, 0), par));
        const Malla caja = caja8({0, 0.5f, 0}, color);
        auto p =
            subir_con_detalle(g, caja, color, escala, {0.1f, 0.2f, 0.3f}, tesela(Detalle::Piedra));
        ASSERT_TRUE(p);
        (*p)["material"] = 0;
        // subir_malla writes POSITION, NORMAL, COLOR_0 and the indices first, taking accessors 0
        // to 3. The texture coordinates and tangents follow as 4 and 5.
        EXPECT_EQ((*p)["attributes"].dump(),
                  R"({"COLOR_0":2,"NORMAL":1,"POSITION":0,"TANGENT":5,"TEXCOORD_0":4})");

        // Every corner meets three frames: 8 vertices become 24, four per face.
        const auto& a = (*p)["attributes"];
        EXPECT_EQ(g.accesores[a["POSITION"].get<std::size_t>()]["count"], 24);
        // There are 36 indices: two triangles on each of the six faces.
        EXPECT_EQ(g.accesores[(*p)["indices"].get<std::size_t>()]["count"], 36);
        const auto indices = prueba::enteros(g, (*p)["indices"]);
        // A face's two triangles share a diagonal, so its six indices name four distinct copies.
        for (std::size_t cara = 0; cara < 36; cara += 6)
            EXPECT_EQ(
                std::set<std::uint32_t>(indices.begin() + cara, indices.begin() + cara + 6).size(),
                4u);
        const auto n = prueba::flotantes(g, a["NORMAL"]), t = prueba::flotantes(g, a["TANGENT"]);
        std::vector<glm::vec3> normales;
        std::vector<glm::vec4> tangentes;
        for (std::size_t i = 0; i < 24; ++i) {
            normales.push_back({n[3 * i], n[3 * i + 1], n[3 * i + 2]});
            tangentes.push_back({t[4 * i], t[4 * i + 1], t[4 * i + 2], t[4 * i + 3]});
        }
        espera_tangentes(normales, tangentes);
        // 24 vertices with three channels each give 72 ones.
        EXPECT_EQ(prueba::flotantes(g, a["COLOR_0"]), std::vector<float>(72, 1.0f));

        g.malla("caja", {*p});
        prueba::colgar_mallas(g);
        // Each scale is saved as its own sample document.
        prueba::guardar_muestra(escala == glm::vec3(1) ? "caja_detalle" : "caja_detalle_escalada",
                                g);
    }
}

} // namespace
} // namespace exportar
