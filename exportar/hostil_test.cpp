// Hostile vectors in an export: rotations and normals far too short or too long to square in float
// still come out unit, so the file is valid (the validator test checks the samples written here).
#include "exportar/glb.hpp"
#include "exportar/mallas.hpp"
#include "exportar/muestras_test.hpp"
#include "motor/mates.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace exportar {
namespace {

using motor::malla::Malla;

// Lengths whose squares are subnormal, underflow, or overflow; and ordinary ones.
constexpr float ESCALAS[] = {1e-22f, 3e-23f, 1e-30f, 1e-40f, 1e-45f, 1e16f, 1e25f, 3e38f, 1.0f};

float largo(glm::vec3 v) {
    return std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                     static_cast<double>(v.z) * v.z);
}

TEST(Hostil, VectoresDiminutosOEnormesSalenUnitarios) {
    const glm::vec3 direcciones[] = {{0.3f, -0.5f, 0.81f}, {1, 0, 0}, {0.6f, 0.8f, 0}};
    for (const float k : ESCALAS) {
        for (const glm::vec3 d : direcciones) {
            SCOPED_TRACE(k);
            const glm::vec3 n = motor::mates::normal(k * d);
            EXPECT_NEAR(largo(n), 1.0, 1e-6);
            for (int i = 0; i < 3; ++i) EXPECT_LE(std::fabs(n[i]), 1.0f);
            const glm::vec2 g = motor::mates::direccion(k * glm::vec2(d.x, d.y));
            EXPECT_NEAR(std::hypot(double{g.x}, double{g.y}), 1.0, 1e-6);
            const glm::quat q = motor::mates::unitario(glm::quat(k * d.x, k * d.y, k * d.z, k));
            const double l = std::sqrt(double{q.x} * q.x + double{q.y} * q.y + double{q.z} * q.z +
                                       double{q.w} * q.w);
            EXPECT_NEAR(l, 1.0, 1e-6);
        }
    }
    // Nothing left: the fallbacks.
    EXPECT_EQ(motor::mates::normal(glm::vec3(0.0f)), glm::vec3(0, 1, 0));
    EXPECT_EQ(motor::mates::normal(glm::vec3(std::numeric_limits<float>::infinity(), 0, 0)),
              glm::vec3(0, 1, 0));
    EXPECT_EQ(motor::mates::unitario(glm::quat(0, 0, 0, 0)), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(motor::mates::unitario(glm::quat(std::nanf(""), 1e-30f, 0, 0)),
              glm::quat(1, 0, 0, 0));
}

TEST(Hostil, GlbConVectoresDiminutosOEnormes) {
    // One square per scale, its normals that scale long; one node per scale turned by a quaternion
    // that long. Every normal and tangent written is unit, every rotation too.
    Malla m;
    for (std::size_t i = 0; i < std::size(ESCALAS); ++i) {
        const float x = 2.0f * static_cast<float>(i);
        const glm::vec3 n = ESCALAS[i] * glm::vec3(0.1f, 0.99f, -0.05f);
        const auto b = static_cast<std::uint32_t>(m.vertices.size());
        for (const glm::vec3 p : {glm::vec3(x, 0, 0), glm::vec3(x + 1, 0, 0),
                                  glm::vec3(x + 1, 0, 1), glm::vec3(x, 0, 1)})
            m.vertices.push_back({p, n, {0.5f, 0.4f, 0.3f}});
        for (const std::uint32_t j : {0u, 2u, 1u, 0u, 3u, 2u}) m.indices.push_back(b + j);
    }
    glb::Gltf g;
    const auto plana = subir_malla(g, m, glm::vec3(1));
    const auto texturada = subir_con_detalle(g, m, glm::vec3(1), glm::vec3(1), glm::vec3(0), 0.6f);
    ASSERT_TRUE(plana && texturada);
    for (const Json* p : {&*plana, &*texturada}) {
        const auto normales = prueba::flotantes(g, (*p)["attributes"]["NORMAL"]);
        for (std::size_t i = 0; i + 2 < normales.size(); i += 3)
            EXPECT_NEAR(largo({normales[i], normales[i + 1], normales[i + 2]}), 1.0, 1e-6) << i;
    }
    const auto tangentes = prueba::flotantes(g, (*texturada)["attributes"]["TANGENT"]);
    for (std::size_t i = 0; i + 3 < tangentes.size(); i += 4)
        EXPECT_NEAR(largo({tangentes[i], tangentes[i + 1], tangentes[i + 2]}), 1.0, 1e-6) << i;
    g.mallas.push_back({{"name", "plana"}, {"primitives", Json::array({*plana})}});
    g.mallas.push_back({{"name", "texturada"}, {"primitives", Json::array({*texturada})}});
    for (std::size_t i = 0; i < std::size(ESCALAS); ++i) {
        const float k = ESCALAS[i];
        const Json r = glb::rotacion(glm::quat(0.9f * k, 0.1f * k, -0.3f * k, 0.2f * k));
        double l = 0.0;
        for (const Json& c : r) l += c.get<double>() * c.get<double>();
        EXPECT_NEAR(std::sqrt(l), 1.0, 1e-6) << k;
        g.nodos.push_back({{"mesh", i % 2}, {"rotation", r}});
        g.raices.push_back(g.nodos.size() - 1);
    }
    prueba::guardar_muestra("vectores_extremos", g);
}

// A small seeded stream (splitmix64) for the records below.
struct Azar {
    std::uint64_t s;
    std::uint32_t sacar() {
        std::uint64_t z = (s += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
    }
    float unidad() { return static_cast<float>(sacar() >> 8) * (1.0f / 16777216.0f); }
    float entre(float a, float b) { return a + (b - a) * unidad(); }
    std::uint32_t bajo(std::uint32_t n) { return sacar() % n; }
};

// Seeded meshes with vectors of every length, some not numbers, indices sometimes out of range,
// hung from nodes turned by quaternions of every length: the written normals, tangents and
// rotations are unit, the indices in range; one document of them all goes to the validator.
TEST(Hostil, MallasAlAzar) {
    const auto escala = [](Azar& a) {
        static constexpr float K[] = {1e-45f, 1e-40f, 1e-30f, 1e-22f, 1e-12f, 1.0f,
                                      1e12f,  1e20f,  1e30f,  3e38f,  0.0f};
        return K[a.bajo(std::size(K))] * a.entre(0.5f, 2.0f);
    };
    const auto direccion = [](Azar& a) {
        return glm::vec3(a.entre(-1, 1), a.entre(-1, 1), a.entre(-1, 1));
    };
    glb::Gltf todo;
    for (std::uint64_t semilla = 1; semilla <= 300; ++semilla) {
        SCOPED_TRACE(semilla);
        Azar a{semilla};
        Malla m;
        for (std::uint32_t i = 0, n = 3 + a.bajo(30); i < n; ++i) {
            glm::vec3 normal = escala(a) * direccion(a);
            if (a.bajo(20) == 0) normal.y = std::nanf("");
            m.vertices.push_back(
                {a.entre(0.0f, 5.0f) * direccion(a), normal, {a.unidad(), a.unidad(), a.unidad()}});
        }
        for (std::uint32_t i = 0, n = 3 * (1 + a.bajo(20)); i < n; ++i)
            m.indices.push_back(a.bajo(static_cast<std::uint32_t>(m.vertices.size()) +
                                       (a.bajo(10) == 0 ? 5u : 0u)));
        const bool detalle = a.bajo(2) == 0;
        // The first forty go into the validator's document, the others into one of their own.
        glb::Gltf aparte;
        glb::Gltf& g = semilla <= 40 ? todo : aparte;
        const auto p = detalle ? subir_con_detalle(g, m, glm::vec3(1), glm::vec3(a.entre(0.5f, 2)),
                                                   glm::vec3(0), 0.6f)
                               : subir_malla(g, m, std::nullopt);
        if (!p) continue;
        const Json& atributos = (*p)["attributes"];
        const auto normales = prueba::flotantes(g, atributos["NORMAL"]);
        for (std::size_t i = 0; i + 2 < normales.size(); i += 3)
            ASSERT_NEAR(largo({normales[i], normales[i + 1], normales[i + 2]}), 1.0, 1e-5) << i;
        if (detalle) {
            const auto t = prueba::flotantes(g, atributos["TANGENT"]);
            for (std::size_t i = 0; i + 3 < t.size(); i += 4)
                ASSERT_NEAR(largo({t[i], t[i + 1], t[i + 2]}), 1.0, 1e-5) << i;
        }
        const auto posiciones = prueba::flotantes(g, atributos["POSITION"]);
        for (std::uint32_t i : prueba::enteros(g, (*p)["indices"]))
            ASSERT_LT(i, posiciones.size() / 3);
        const glm::vec3 e = escala(a) * direccion(a);
        const Json r = glb::rotacion(glm::quat(escala(a), e.x, e.y, e.z));
        double l = 0.0;
        for (const Json& c : r) l += c.get<double>() * c.get<double>();
        ASSERT_NEAR(std::sqrt(l), 1.0, 1e-5);
        if (&g == &todo) {
            todo.mallas.push_back(
                {{"name", "m" + std::to_string(semilla)}, {"primitives", Json::array({*p})}});
            todo.nodos.push_back({{"mesh", todo.mallas.size() - 1}, {"rotation", r}});
            todo.raices.push_back(todo.nodos.size() - 1);
        }
    }
    prueba::guardar_muestra("mallas_al_azar", todo);
}

} // namespace
} // namespace exportar
