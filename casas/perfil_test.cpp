#include "casas/casas_test.hpp"
#include "casas/perfil.hpp"
#include "motor/mates.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <limits>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace casas::perfil {
namespace {

const std::vector<glm::vec2> RECTANGULO{{0, 0}, {10, 0}, {10, 6}, {0, 6}};
const std::vector<std::uint32_t> LADOS{0, 1, 2, 3};

template <typename T>
bool mismos_bytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

std::vector<motor::piezas::Pieza> piedras(const motor::malla::Malla& m) {
    std::vector<motor::piezas::Pieza> p;
    for (std::size_t i = 0; i < m.vertices.size(); ++i)
        p.push_back({static_cast<std::uint32_t>(i),
                     m.vertices[i].posicion,
                     {0.3f, 0.2f, 0.25f},
                     motor::mates::eje({0, 1, 0}, 0.1f * static_cast<float>(i % 7)),
                     {1, 1, 1}});
    return p;
}

TEST(Perfil, BajosNoSeMueven) {
    for (const float h : {0.0f, 2.6f, 3.0f}) {
        const Perfil p = Perfil::nuevo(1234, h);
        EXPECT_EQ(p.panza, 0.0f);
        EXPECT_EQ(p.hundimiento, 0.0f);
        EXPECT_EQ(p.vuelo, 0.0f);
        EXPECT_EQ(p.inclinacion, glm::vec2(0.0f));
        EXPECT_TRUE(p.nulo());
        const Deformacion d = Deformacion::nueva(p, RECTANGULO, LADOS);
        // A whole house of points, with the threads' path too.
        motor::malla::Malla m = prueba::nube(9000, 10, h, 6);
        for (motor::malla::Vertice& v : m.vertices)
            v.normal = glm::vec3(0.3f, 0.1f, 0.2f); // not unit
        const motor::malla::Malla antes = m;
        std::vector<motor::piezas::Pieza> pz = piedras(m);
        const std::vector<motor::piezas::Pieza> pz_antes = pz;
        d.malla(std::nullopt, m);
        d.malla(2, m);
        d.piezas(std::nullopt, pz);
        d.piezas(1, pz);
        EXPECT_TRUE(mismos_bytes(m.vertices, antes.vertices));
        EXPECT_TRUE(mismos_bytes(pz, pz_antes));
    }
}

TEST(Perfil, FormaDelPerfil) {
    const Perfil p = Perfil::nuevo(77, 28.0f);
    EXPECT_EQ(p.alto, 28.0f);
    EXPECT_FLOAT_EQ(p.alto_panza, 2.8f);
    EXPECT_FLOAT_EQ(p.cabeza, 25.0f);
    EXPECT_LE(glm::length(p.inclinacion), 0.004f);
    EXPECT_GE(p.panza, 0.3f * 0.75f);
    EXPECT_LT(p.panza, 0.3f * 1.25f);
    EXPECT_GE(p.hundimiento, 0.1f * 0.75f);
    EXPECT_GE(p.vuelo, 0.16f * 0.75f);
    EXPECT_LT(p.vuelo, 0.16f * 1.25f);

    EXPECT_EQ(p.d(0.0f), p.panza);
    EXPECT_EQ(p.d(-3.0f), p.panza);
    EXPECT_NEAR(p.d(p.alto), p.vuelo, 1e-6f);
    EXPECT_EQ(p.d(100.0f), p.d(p.alto));
    // The bulge alone: 0.25·panza at 0.6 of its zone, nothing above it (the sag is taken off).
    const auto hundido = [&](float y) {
        const float t = motor::mates::acotar((y - 1.4f) / (25.0f - 1.4f), 0.0f, 1.0f);
        return p.hundimiento * (t * t * (3.0f - 2.0f * t));
    };
    EXPECT_NEAR(p.d(0.6f * 2.8f) + hundido(0.6f * 2.8f), 0.25f * p.panza, 1e-6f);
    EXPECT_NEAR(p.d(3.5f) + hundido(3.5f), 0.0f, 1e-6f);
    EXPECT_NEAR(p.d(25.0f), -p.hundimiento, 1e-6f);

    // The same seed and height, the same profile; another seed, another.
    EXPECT_EQ(Perfil::nuevo(77, 28.0f), p);
    EXPECT_NE(Perfil::nuevo(78, 28.0f), p);
    // g grows with the height up to 28 m.
    EXPECT_LT(Perfil::nuevo(77, 10.0f).panza, p.panza);
    EXPECT_EQ(Perfil::nuevo(77, 40.0f).panza, p.panza);
}

TEST(Perfil, TablaYMover) {
    const Perfil p = Perfil::nuevo(5, 12.0f);
    const Deformacion d = Deformacion::nueva(p, RECTANGULO, LADOS);
    ASSERT_EQ(d.tabla.size(), 601u);
    EXPECT_EQ(d.tabla[0].first, p.panza);
    EXPECT_EQ(d.tabla.back().first, p.d(12.0f));

    // Middle of side 0 (z = 0, outward −z): the offset is the lean plus d along −z.
    const auto [o, a] = d.mover(std::nullopt, {5, 4.0f, 0});
    const float dy = p.d(4.0f);
    EXPECT_NEAR(o.x, 4.0f * p.inclinacion.x, 1e-5f);
    EXPECT_NEAR(o.z, 4.0f * p.inclinacion.y - dy, 1e-5f);
    EXPECT_EQ(o.y, 0.0f);
    EXPECT_EQ(a.y, 1.0f);
    EXPECT_NE(a.z, 0.0f);
    // Below the foot and above the top: the ends' offsets and a straight up axis.
    const auto [o0, a0] = d.mover(std::nullopt, {5, -1.0f, 0});
    EXPECT_NEAR(o0.z, -p.panza, 1e-6f);
    EXPECT_EQ(a0, glm::vec3(0, 1, 0));
    const auto [o1, a1] = d.mover(std::nullopt, {5, 50.0f, 0});
    EXPECT_EQ(o1, d.mover(std::nullopt, {5, 12.0f, 0}).first);
    EXPECT_EQ(a1, glm::vec3(0, 1, 0));
    // Far from the outline (a roof overhang 3 m out) the full scan still finds side 0.
    EXPECT_EQ(d.mover(std::nullopt, {5, 4.0f, -3.0f}).first, o);

    // Near a corner each side follows its own polyline: side 0 ends at the corner and takes its
    // mitre (1, −1) whole, side 1 blends it with the next corner's along its length.
    const glm::vec3 cerca_esquina(10, 6.0f, 1.0f);
    const glm::vec3 s0 = d.mover(0u, cerca_esquina).first;
    const glm::vec3 s1 = d.mover(1u, cerca_esquina).first;
    const float y6 = p.d(6.0f);
    EXPECT_NEAR(s0.x - 6.0f * p.inclinacion.x, y6, 1e-5f);
    EXPECT_NEAR(s0.z - 6.0f * p.inclinacion.y, -y6, 1e-5f);
    EXPECT_NEAR(s1.z - 6.0f * p.inclinacion.y, -y6 * (4.0f / 6.0f), 1e-5f);
    // A side that does not exist uses the ring.
    EXPECT_EQ(d.mover(9u, {5, 4.0f, 0}).first, o);
}

TEST(Perfil, MallaYPiezas) {
    const Deformacion d = Deformacion::nueva(Perfil::nuevo(9, 20.0f), RECTANGULO, LADOS);
    motor::malla::Malla m = prueba::nube(200, 10, 20, 6);
    std::vector<motor::piezas::Pieza> pz = piedras(m);
    const motor::malla::Malla antes = m;
    d.malla(std::nullopt, m);
    d.piezas(std::nullopt, pz);
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        const auto [o, a] = d.mover(std::nullopt, antes.vertices[i].posicion);
        EXPECT_EQ(m.vertices[i].posicion, antes.vertices[i].posicion + o);
        EXPECT_EQ(m.vertices[i].posicion.y, antes.vertices[i].posicion.y);
        EXPECT_NEAR(glm::length(m.vertices[i].normal), 1.0f, 1e-5f);
        EXPECT_EQ(pz[i].posicion, m.vertices[i].posicion);
        EXPECT_NEAR(glm::length(glm::vec4(pz[i].rotacion.x, pz[i].rotacion.y, pz[i].rotacion.z,
                                          pz[i].rotacion.w)),
                    1.0f, 1e-5f);
        // The piece's up axis now leans along the sheared axis.
        if (a != glm::vec3(0, 1, 0) && i % 7 == 0) {
            const glm::vec3 arriba = motor::mates::rotar(pz[i].rotacion, {0, 1, 0});
            EXPECT_NEAR(glm::dot(arriba, glm::normalize(a)), 1.0f, 1e-5f);
        }
    }
}

// 8191 items stay on the calling thread, 8192 go to chunks: the bytes are the same either way,
// and the same as deforming vertex by vertex.
TEST(Perfil, TrozosNoCambianNada) {
    const Deformacion d = Deformacion::nueva(Perfil::nuevo(3, 18.0f), RECTANGULO, LADOS);
    for (const std::size_t n : {std::size_t{8191}, std::size_t{8192}, std::size_t{30001}}) {
        motor::malla::Malla todo = prueba::nube(n, 10, 18, 6);
        motor::malla::Malla uno_a_uno = todo;
        std::vector<motor::piezas::Pieza> pz = piedras(todo);
        std::vector<motor::piezas::Pieza> pz_uno = pz;
        d.malla(std::nullopt, todo);
        d.piezas(std::nullopt, pz);
        for (motor::malla::Vertice& v : uno_a_uno.vertices) {
            motor::malla::Malla una;
            una.vertices = {v};
            d.malla(std::nullopt, una);
            v = una.vertices[0];
        }
        for (motor::piezas::Pieza& p : pz_uno) d.piezas(std::nullopt, std::span(&p, 1));
        EXPECT_TRUE(mismos_bytes(todo.vertices, uno_a_uno.vertices)) << n;
        EXPECT_TRUE(mismos_bytes(pz, pz_uno)) << n;
    }
}

TEST(Perfil, EnTrozos) {
    std::vector<int> v(1000, 1);
    std::atomic<int> llamadas = 0;
    // A chunk size of 1 still makes at most 8 chunks.
    std::mutex m;
    std::set<std::thread::id> hilos_vistos;
    en_trozos(std::span(v), 1, [&](int& x) {
        x += 1;
        ++llamadas;
        std::lock_guard l(m);
        hilos_vistos.insert(std::this_thread::get_id());
    });
    EXPECT_EQ(llamadas, 1000);
    EXPECT_LE(hilos_vistos.size(), 8u);
    EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](int x) { return x == 2; }));
    // A failure in a chunk comes back here, after every chunk has run.
    std::atomic<int> hechas = 0;
    EXPECT_THROW(en_trozos(std::span(v), 100,
                           [&](int& x) {
                               ++hechas;
                               if (&x == &v[450]) throw std::runtime_error("mal");
                           }),
                 std::runtime_error);
    EXPECT_GE(hechas, 900);
    std::vector<int> vacio;
    en_trozos(std::span(vacio), 0, [](int&) { FAIL(); });
    EXPECT_GE(hilos(), 1u);
    EXPECT_LE(hilos(), 8u);
}

// The 1 m grid answers exactly what a scan of every segment answers.
TEST(Perfil, RejillaComoBarridoCompleto) {
    std::vector<glm::vec2> p;
    std::vector<glm::vec2> n;
    for (int i = 0; i < 40; ++i) {
        const float a = 0.157f * static_cast<float>(i);
        p.push_back(glm::vec2(std::cos(a), std::sin(a)) * (6.0f + 2.0f * std::sin(3.0f * a)));
        n.push_back(glm::vec2(std::cos(a), std::sin(a)));
    }
    const Tramo t = Tramo::nuevo(p, n);
    ASSERT_GT(t.columnas, 0u);
    Tramo sin = t;
    sin.celdas.clear();
    sin.columnas = sin.filas = 0;
    for (int i = 0; i < 4000; ++i) {
        const glm::vec2 q(-12.0f + 0.006f * static_cast<float>(i),
                          8.0f * std::sin(0.37f * static_cast<float>(i)));
        EXPECT_EQ(t.normal_en(q), sin.normal_en(q)) << q.x << " " << q.y;
    }
    // Each cell's list is ascending.
    for (const auto& c : t.celdas) EXPECT_TRUE(std::is_sorted(c.begin(), c.end()));
}

TEST(Perfil, LadoDeLargoCeroYEntradasHostiles) {
    // A repeated point: the direction falls back to (1, 0), the normals stay finite.
    const std::vector<glm::vec2> repetido{{0, 0}, {10, 0}, {10, 0}, {10, 6}, {0, 6}};
    const Deformacion d = Deformacion::nueva(Perfil::nuevo(1, 15.0f), repetido,
                                             std::vector<std::uint32_t>{0, 1, 1, 2, 3});
    for (const glm::vec2 m : d.tramo.normales)
        EXPECT_TRUE(std::isfinite(m.x) && std::isfinite(m.y));

    for (const float x : prueba::hostiles()) {
        SCOPED_TRACE(x);
        const Perfil p = Perfil::nuevo(1, x);
        EXPECT_LE(p.alto, ALTO_MAXIMO);
        const std::vector<glm::vec2> malo{{0, 0}, {x, 0}, {x, x}, {0, 6}};
        const Deformacion e = Deformacion::nueva(p, malo, LADOS);
        EXPECT_LE(e.tabla.size(), 50001u);
        if (!std::isfinite(x) || std::fabs(x) > 1e6f) {
            EXPECT_TRUE(e.tramo.puntos.empty());
            EXPECT_TRUE(e.lados.empty());
        }
        const auto [o, a] = e.mover(std::nullopt, {x, x, x});
        (void)o, (void)a;
        motor::malla::Malla m = prueba::nube(100, 10, 20, 6);
        m.vertices[3].posicion = glm::vec3(x);
        e.malla(std::nullopt, m);
        e.malla(1u, m);
        std::vector<motor::piezas::Pieza> pz = piedras(m);
        e.piezas(std::nullopt, pz);
        // A profile made by hand with wild numbers.
        Perfil loco;
        loco.alto = x;
        loco.panza = x;
        const Deformacion f = Deformacion::nueva(loco, RECTANGULO, LADOS);
        EXPECT_LE(f.tabla.size(), 50001u);
        f.malla(std::nullopt, m);
    }

    // A far-flung outline within bounds gets no grid, yet answers by scanning.
    const std::vector<glm::vec2> lejos{{0, 0}, {9e5f, 0}, {9e5f, 9e5f}, {0, 9e5f}};
    const Deformacion l = Deformacion::nueva(Perfil::nuevo(2, 20.0f), lejos, LADOS);
    EXPECT_EQ(l.tramo.columnas, 0u);
    EXPECT_TRUE(l.tramo.celdas.empty());
    EXPECT_NE(l.mover(std::nullopt, {4e5f, 5.0f, -1.0f}).first, glm::vec3(0.0f));
    // Side numbers far past the point count name no side.
    const Deformacion s = Deformacion::nueva(Perfil::nuevo(2, 20.0f), RECTANGULO,
                                             std::vector<std::uint32_t>{0, 0, 4000000000u, 1});
    EXPECT_EQ(s.lados.size(), 4u);
    EXPECT_TRUE(
        Deformacion::nueva(Perfil::nuevo(2, 20.0f), RECTANGULO, std::vector<std::uint32_t>{0})
            .lados.empty());
    // No points at all: only the lean moves.
    const Deformacion vacia = Deformacion::nueva(Perfil::nuevo(2, 20.0f), {}, {});
    EXPECT_EQ(vacia.mover(std::nullopt, {1, 10, 1}).first.x, 10.0f * vacia.perfil.inclinacion.x);
}

} // namespace
} // namespace casas::perfil
