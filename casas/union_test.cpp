// Buildings among neighbours: the solid and its point tests, the cutting of meshes and buildings,
// generation that hides covered openings, and repainting from stored tints.
#include "casas/casas_test.hpp"
#include "casas/union.hpp"
#include "motor/mates.hpp"

#include <array>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace casas {
namespace {

using motor::malla::Malla;
using motor::malla::Vertice;
using motor::mates::MAX;
using prueba::casa;
using union_::Cara;
using union_::Solido;
using union_::Vecino;

Cara cuadrado(float lo, float hi) {
    return Cara::de({{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}});
}

// --- rings and solids ----------------------------------------------------------------------------

TEST(Cara, MargenesCajaYDistancia) {
    const Cara c = cuadrado(0.0f, 4.0f);
    EXPECT_TRUE(c.dentro({2, 2}, 0.0f));
    EXPECT_FALSE(c.dentro({5, 2}, 0.0f));
    // Exactly the margin inside the box passes the box test, then fails "more than m inside".
    EXPECT_FALSE(c.dentro({0.03f, 2.0f}, 0.03f));
    EXPECT_FALSE(c.dentro({0.02f, 2.0f}, 0.03f));
    EXPECT_TRUE(c.dentro({0.05f, 2.0f}, 0.03f));
    // A negative margin grows the ring.
    EXPECT_TRUE(c.dentro({-0.05f, 2.0f}, -0.06f));
    EXPECT_FALSE(c.dentro({-0.07f, 2.0f}, -0.06f));
    EXPECT_FALSE(c.dentro({NAN, 2.0f}, 0.0f));
    EXPECT_FALSE(Cara::de({{0, 0}, {1, 1}}).dentro({0.5f, 0.5f}, -1.0f));
    EXPECT_FLOAT_EQ(c.distancia({2, 1}), 1.0f);
    EXPECT_FLOAT_EQ(c.distancia({-3, 8}), 5.0f);
}

TEST(Solido, PlantaPequenaOHostilDaElVacio) {
    // 1.4 × 0.6 m outer face: a 0.9 × 0.1 m axis, far under 1 m².
    for (const Edificio& e : {casa(1.4f, 0.6f), casa(1.5f, 1.0f)}) {
        const Solido s = e.solido();
        EXPECT_TRUE(s.vacio());
        EXPECT_FALSE(s.cubierta.has_value());
        EXPECT_EQ(s.cima, 0.0f);
        EXPECT_EQ(s.al_pie({0.5f, 0.3f}, 1.5f), MAX);
        EXPECT_FALSE(s.esconde_tejado({0.5f, 1.0f, 0.3f}, 0.0f));
        EXPECT_FALSE(s.cerca_de(std::vector<glm::vec2>{{0.5f, 0.3f}}, 1.0f));
        const Vecino v{std::make_shared<Solido>(s), 1};
        EXPECT_FALSE(union_::esconde_muro(v, {0.5f, 1.0f, 0.3f}, 0.0f));
    }
    for (const float x : prueba::hostiles()) {
        Edificio e = prueba::casa_10x6();
        e.alto = x;
        EXPECT_NO_THROW((void)e.solido());
        e = prueba::casa_10x6();
        e.planta[1].x = x;
        EXPECT_NO_THROW((void)e.solido());
    }
    EXPECT_TRUE(
        Solido::nuevo(std::vector<glm::vec2>{{0, 0}, {1, 0}}, {}, {}, 3, 0.5f, 3, 3).vacio());
}

TEST(Solido, CasaDeDiezPorSeis) {
    const Edificio e = prueba::casa_10x6();
    const Solido s = e.solido();
    ASSERT_FALSE(s.vacio());
    EXPECT_EQ(s.caras_fuera.size(), 7u); // ceil(5.2) + 1 levels
    EXPECT_EQ(s.caras_dentro.size(), 7u);
    // The foot rings are the wall faces: 3 m below 3 m the deformation moves nothing.
    EXPECT_NEAR(s.caras_fuera[0].minimo.x, 0.0f, 1e-4f);
    EXPECT_NEAR(s.caras_fuera[0].maximo.x, 10.0f, 1e-4f);
    EXPECT_NEAR(s.caras_dentro[0].minimo.y, 0.5f, 1e-4f);
    EXPECT_NEAR(s.caras_dentro[0].maximo.y, 5.5f, 1e-4f);
    // The roof outline overhangs the walls; the box runs from the ground to the roof top.
    EXPECT_LT(s.contorno_techo.minimo.y, -0.3f);
    EXPECT_FLOAT_EQ(s.cima, e.cubierta_con(2, e.tejado.pendiente).cima());
    EXPECT_EQ(s.minimo.y, 0.0f);
    EXPECT_EQ(s.maximo.y, s.cima);
    EXPECT_FLOAT_EQ(s.alto_remate, 2.6f);
    // Under the ridge the table gives the roof, at the eaves the wall top at least.
    EXPECT_NEAR(s.techo({5.0f, 3.0f}), s.cima, 0.3f);
    EXPECT_GE(s.techo({5.0f, -5.0f}), 2.6f);
    EXPECT_EQ(&s.cara(true, -3.0f), &s.caras_fuera[0]);
    EXPECT_EQ(&s.cara(true, 0.75f), &s.caras_fuera[2]); // 1.5 rounds away from zero
    EXPECT_EQ(&s.cara(false, 100.0f), &s.caras_dentro.back());
    EXPECT_EQ(&s.cara(false, NAN), &s.caras_dentro[0]);

    // The foot: negative deep inside, positive outside, the largest float beyond the reach.
    EXPECT_LT(s.al_pie({5.0f, 3.0f}, 1.5f), -2.5f);
    EXPECT_NEAR(s.al_pie({-1.0f, 3.0f}, 1.5f), 1.0f, 1e-4f);
    EXPECT_EQ(s.al_pie({-2.0f - 1.5f - 0.01f, 3.0f}, 1.5f), MAX);
    EXPECT_TRUE(s.cerca_de(std::vector<glm::vec2>{{50, 50}, {-0.8f, 3.0f}}, 0.9f));
    EXPECT_FALSE(s.cerca_de(std::vector<glm::vec2>{{50, 50}, {-1.0f, 3.0f}}, 0.9f));
    EXPECT_FALSE(s.cerca_de({}, 0.9f));

    // Under the roof near its surface anywhere in the outline; deeper only inside the walls.
    const float t = s.techo({-0.2f, 3.0f});
    EXPECT_TRUE(s.esconde_tejado({-0.2f, t - 0.3f, 3.0f}, 0.03f));
    EXPECT_FALSE(s.esconde_tejado({-0.2f, t - 0.8f, 3.0f}, 0.03f));
    EXPECT_TRUE(s.esconde_tejado({5.0f, 1.0f, 3.0f}, 0.03f));
    EXPECT_FALSE(s.esconde_tejado({5.0f, s.techo({5, 3}) + 0.1f, 3.0f}, 0.03f));
}

TEST(Solido, EdificioAlzado) {
    Edificio e = casa(8.0f, 5.0f, 5.6f, 43);
    e.hundido = 2.0f;
    const Solido s = e.solido();
    const Solido a = e.a_ras().solido();
    ASSERT_FALSE(s.vacio());
    EXPECT_EQ(s.alto_extra, 2.0f);
    EXPECT_EQ(s.cima, a.cima + 2.0f);
    EXPECT_EQ(s.minimo.y, 2.0f);
    EXPECT_EQ(s.maximo.y, a.maximo.y + 2.0f);
    EXPECT_EQ(s.alto, a.alto);
    EXPECT_EQ(s.caras_fuera, a.caras_fuera);
    // The foot of a raised building is nowhere; points at or below its base plus the margin are
    // never hidden by it, points in its room are.
    for (const glm::vec2 p : {glm::vec2(4, 2.5f), glm::vec2(-1, 2.5f), glm::vec2(40, 40)})
        EXPECT_EQ(s.al_pie(p, 1.5f), MAX);
    const Vecino v{std::make_shared<Solido>(s), 1};
    EXPECT_FALSE(union_::esconde_muro(v, {4.0f, 2.1f, 2.5f}, 0.12f));
    EXPECT_FALSE(union_::esconde_muro(v, {4.0f, 1.0f, 2.5f}, 0.0f));
    EXPECT_TRUE(union_::esconde_muro(v, {4.0f, 3.0f, 2.5f}, 0.12f));
    EXPECT_FALSE(s.esconde_tejado({4.0f, 2.0f, 2.5f}, -0.5f));
}

TEST(Solido, QuienPrevalece) {
    // Equal heights and tops: the later building prevails, exactly one of the two.
    const auto s = prueba::solidos(prueba::pareadas());
    ASSERT_TRUE(union_::se_tocan(*s[0], *s[1]));
    EXPECT_TRUE(union_::prevalece(*s[1], *s[0], true));
    EXPECT_FALSE(union_::prevalece(*s[0], *s[1], false));
    // Higher walls prevail wherever they stand in the list; then the higher roof.
    const auto t = prueba::solidos(prueba::casa_y_torre());
    EXPECT_TRUE(union_::prevalece(*t[1], *t[0], true));
    EXPECT_TRUE(union_::prevalece(*t[1], *t[0], false));
    Solido alto = *s[0];
    alto.cima += 0.5f;
    EXPECT_TRUE(union_::prevalece(alto, *s[1], false));
    EXPECT_FALSE(union_::se_tocan(*s[0], casa(5, 5, 3, 1, {30, 30}).solido()));
    EXPECT_FALSE(union_::se_tocan(*s[0], Solido{}));
}

TEST(Solido, OchoHilosLeenLoMismoQueUno) {
    const Edificio e = prueba::casa_10x6(6.0f);
    std::vector<glm::vec3> puntos;
    for (int i = 0; i < 400; ++i)
        puntos.push_back({-1.0f + 0.03f * static_cast<float>(i),
                          0.02f * static_cast<float>(i % 300),
                          -0.5f + 0.017f * static_cast<float>(i)});
    const auto leer = [&](const Solido& s) {
        std::vector<float> r;
        for (const glm::vec3 p : puntos) {
            r.push_back(s.techo({p.x, p.z}));
            r.push_back(s.esconde_tejado(p, 0.03f) ? 1.0f : 0.0f);
            r.push_back(s.al_pie({p.x, p.z}, 1.5f));
            r.push_back(s.cara(true, p.y).dentro({p.x, p.z}, 0.12f) ? 1.0f : 0.0f);
        }
        return r;
    };
    const std::vector<float> uno = leer(e.solido());
    // A fresh solid whose table eight threads race to fill.
    const auto compartido = std::make_shared<const Solido>(e.solido());
    std::vector<std::vector<float>> res(8);
    std::atomic<int> listos{0};
    {
        std::vector<std::jthread> hilos;
        for (std::size_t k = 0; k < 8; ++k)
            hilos.emplace_back([&, k] {
                ++listos;
                while (listos.load() < 8) std::this_thread::yield();
                res[k] = leer(*compartido);
            });
    }
    for (const std::vector<float>& r : res) EXPECT_EQ(r, uno);
}

// --- meshes --------------------------------------------------------------------------------------

Vertice vertice(glm::vec3 p) {
    return {p, {0, 0, 1}, {0.5f, 0.5f, 0.5f}};
}

float area(const Malla& m) {
    float a = 0.0f;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const glm::vec3 p = m.vertices[m.indices[i]].posicion;
        const glm::vec3 q = m.vertices[m.indices[i + 1]].posicion;
        const glm::vec3 r = m.vertices[m.indices[i + 2]].posicion;
        a += 0.5f * glm::length(glm::cross(q - p, r - p));
    }
    return a;
}

// A quad [x0, x1] × [0, h] in the plane z = 0 as two triangles facing +z.
Malla pared(float x0, float x1, float h) {
    Malla m;
    m.vertices = {vertice({x0, 0, 0}), vertice({x1, 0, 0}), vertice({x1, h, 0}),
                  vertice({x0, h, 0})};
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

TEST(RecortarMalla, LejosSeCopiaConVerticesCompartidos) {
    const Malla m = pared(0, 2, 2);
    int pruebas = 0;
    const Malla r = union_::recortar_malla(
        m, [](glm::vec3, glm::vec3) { return false; },
        [&](glm::vec3) {
            ++pruebas;
            return true;
        });
    EXPECT_EQ(r, m);
    EXPECT_EQ(pruebas, 0);
}

TEST(RecortarMalla, CortaPorElPlanoYGuardaElLadoQueQueda) {
    // Everything at x > 1.0 is hidden.
    const Malla m = pared(0, 2, 2);
    const union_::Dentro dentro = [](glm::vec3 p) { return p.x > 1.0f; };
    const Malla r = union_::recortar_malla(
        m, [](glm::vec3, glm::vec3) { return true; }, dentro);
    EXPECT_NEAR(area(r), 2.0f, 2.0f * 0.4f / 128.0f * 2.0f);
    for (const Vertice& v : r.vertices) EXPECT_LE(v.posicion.x, 1.0f);
    for (std::size_t i = 0; i + 2 < r.indices.size(); i += 3) {
        const glm::vec3 n =
            glm::cross(r.vertices[r.indices[i + 1]].posicion - r.vertices[r.indices[i]].posicion,
                       r.vertices[r.indices[i + 2]].posicion - r.vertices[r.indices[i]].posicion);
        EXPECT_GE(n.z, 0.0f); // winding kept
    }
    // Each input vertex is tested once however many triangles share it.
    std::vector<int> por_esquina(4, 0);
    const Malla todo = union_::recortar_malla(
        m, [](glm::vec3, glm::vec3) { return true; },
        [&](glm::vec3 p) {
            for (std::size_t i = 0; i < 4; ++i) por_esquina[i] += p == m.vertices[i].posicion;
            return true;
        });
    EXPECT_TRUE(todo.vacia());
    EXPECT_EQ(por_esquina, (std::vector<int>{1, 1, 1, 1}));
}

TEST(RecortarMalla, TrianguloUniformeSeQuedaEntero) {
    // 1.2 m long; a small hidden patch near one corner misses the corners, the three edge
    // midpoints and the centroid, so the triangle is kept whole.
    Malla m;
    m.vertices = {vertice({0, 0, 0}), vertice({1.2f, 0, 0}), vertice({0, 0.6f, 0})};
    m.indices = {0, 1, 2};
    const union_::Dentro dentro = [](glm::vec3 p) {
        return glm::distance(p, glm::vec3(1.0f, 0.05f, 0.0f)) < 0.08f;
    };
    const Malla r = union_::recortar_malla(
        m, [](glm::vec3, glm::vec3) { return true; }, dentro);
    EXPECT_EQ(r, m);
}

TEST(Partir, UnaEsquinaOcultaDaCuatroVerticesEnAbanico) {
    Malla salida;
    // Edges of 0.25, 0.35 and 0.25 m: a leaf at once.
    const std::array<Vertice, 3> c{vertice({0, 0, 0}), vertice({0.25f, 0, 0}),
                                   vertice({0, 0.25f, 0})};
    union_::partir(
        salida, c, {false, true, false}, [](glm::vec3 p) { return p.x > 0.15f; }, 0);
    ASSERT_EQ(salida.vertices.size(), 4u);
    EXPECT_EQ(salida.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    // The crossings lie on the kept side, within 1/128 of the edge.
    EXPECT_LE(salida.vertices[1].posicion.x, 0.15f);
    EXPECT_GT(salida.vertices[1].posicion.x, 0.15f - 0.25f / 128.0f);
    EXPECT_EQ(salida.vertices[0], c[0]);
    EXPECT_EQ(salida.vertices[3], c[2]);
}

// --- buildings -----------------------------------------------------------------------------------

// Points sampled over a cut result: stones, slates, every mesh vertex and triangle centroid.
struct Muestras {
    std::vector<glm::vec3> muro, tejado;
};

Muestras muestras(const Generada& g) {
    Muestras m;
    for (const auto& p : g.piedras) m.muro.push_back(p.posicion);
    for (const auto& p : g.tejado.piezas) m.tejado.push_back(p.posicion);
    const auto malla = [](const Malla& x, std::vector<glm::vec3>& a) {
        for (std::size_t i = 0; i + 2 < x.indices.size(); i += 3) {
            const glm::vec3 p = x.vertices[x.indices[i]].posicion;
            const glm::vec3 q = x.vertices[x.indices[i + 1]].posicion;
            const glm::vec3 r = x.vertices[x.indices[i + 2]].posicion;
            a.push_back((p + q + r) / 3.0f);
        }
    };
    malla(g.malla, m.muro);
    malla(g.revoco, m.muro);
    malla(g.tejado.tablero, m.tejado);
    return m;
}

// Whether p lies in the neighbour's room or under its roof and stays there when moved 0.15 m
// along either plan axis: deeper inside than the cutting tolerance.
bool hondo(std::span<const Vecino> v, glm::vec3 p, bool muro) {
    const auto oculto = [&](glm::vec3 q) {
        return muro ? union_::oculto_en_muro(v, q, 0.03f) : union_::oculto_en_tejado(v, q, 0.03f);
    };
    for (const glm::vec3 d : {glm::vec3(0), glm::vec3(0.15f, 0, 0), glm::vec3(-0.15f, 0, 0),
                              glm::vec3(0, 0, 0.15f), glm::vec3(0, 0, -0.15f)})
        if (!oculto(p + d)) return false;
    return true;
}

struct Caso {
    const char* nombre;
    std::vector<Edificio> edificios;
};

TEST(Recortar, NadaQuedaDentroDelVecinoYNadaDelQueManda) {
    const std::vector<Caso> casos{{"pareadas", prueba::pareadas()},
                                  {"pareadas de alturas distintas", prueba::pareadas(4.0f)},
                                  {"casa y torre", prueba::casa_y_torre()},
                                  {"casa en la L", prueba::casa_en_ele()}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const auto s = prueba::solidos(caso.edificios);
        for (std::size_t i = 0; i < caso.edificios.size(); ++i) {
            const std::vector<Vecino> v = prueba::vecinos_de(i, s);
            ASSERT_EQ(v.size(), 1u);
            const Generada g = caso.edificios[i].generar_sin(16, 8, false, 0, {});
            const Generada r = union_::recortar(g, v);
            // Beyond the cutting tolerance nothing is left inside the neighbour.
            const Muestras m = muestras(r);
            std::size_t dentro = 0;
            for (const glm::vec3 p : m.muro) dentro += hondo(v, p, true);
            for (const glm::vec3 p : m.tejado) dentro += hondo(v, p, false);
            EXPECT_EQ(dentro, 0u);
            // Something was cut from the building that gives way; the one that prevails keeps
            // every wall stone, and of its meshes and slates loses at most what bulges into the
            // other's room or runs under the other's roof (its eaves), a small share.
            const bool manda = !v[0].manda;
            if (manda) {
                EXPECT_EQ(r.piedras, g.piedras);
                EXPECT_GT(r.tejado.piezas.size(), 0.98 * g.tejado.piezas.size());
                EXPECT_GT(area(r.revoco), 0.98f * area(g.revoco));
                EXPECT_GT(area(r.malla), 0.98f * area(g.malla));
            } else {
                EXPECT_LT(r.piedras.size(), g.piedras.size());
                EXPECT_LT(area(r.revoco), area(g.revoco));
            }
            EXPECT_EQ(r.carpinteria, g.carpinteria);
            EXPECT_EQ(r.huecos, g.huecos);
            EXPECT_EQ(r.tintes_revoco, g.tintes_revoco);
        }
    }
}

TEST(Recortar, IgualesLaUltimaLlegaHastaLaCaraInteriorDeLaOtra) {
    // The earlier house stops at the later one's outer face (x = 9.5); the later one's walls run
    // on to the earlier one's inner face (x = 9.5 as well on a shared wall, but its stones stay).
    const std::vector<Edificio> e = prueba::pareadas();
    const auto s = prueba::solidos(e);
    const Generada a =
        union_::recortar(e[0].generar_sin(16, 8, false, 0, {}), prueba::vecinos_de(0, s));
    for (const auto& p : a.piedras) {
        if (p.posicion.z < 1.0f || p.posicion.z > 5.0f || p.posicion.y > 2.4f) continue;
        EXPECT_LT(p.posicion.x, 9.5f + 0.13f);
    }
    EXPECT_EQ(union_::recortar(a, {}), a);
}

TEST(GenerarUnido, PuertaTapadaPorUnVecinoMasAlto) {
    // A door and a window on the gable wall the tower covers, a window on the free front.
    std::vector<Edificio> e = prueba::casa_y_torre();
    e[0].huecos = {prueba::ventana({5.0f, 0.25f}, 1.0f), prueba::puerta({9.75f, 2.0f}),
                   prueba::ventana({9.75f, 4.0f}, 1.1f)};
    const auto s = prueba::solidos(e);
    const std::vector<Vecino> v = prueba::vecinos_de(0, s);
    const Generada sola = e[0].generar_sin(16, 8, false, 0, {});
    ASSERT_TRUE(sola.huecos[1].vano.puesto);
    EXPECT_EQ(e[0].tapados(sola, v), (std::vector<std::size_t>{1, 2}));
    EXPECT_TRUE(e[0].tapados(sola, {}).empty());

    const Generada g = e[0].generar_unido(16, 8, false, 0, v);
    ASSERT_EQ(g.huecos.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(g.huecos[i].indice, i);
    EXPECT_TRUE(g.huecos[0].vano.puesto);
    for (const std::size_t i : {1u, 2u}) {
        const HuecoPuesto& h = g.huecos[i];
        EXPECT_FALSE(h.vano.puesto);
        EXPECT_EQ(h.vano.rechazo, muros::Rechazo::Union);
        EXPECT_EQ(h.piezas_desde, h.piezas_hasta);
        EXPECT_EQ(h.piezas_desde, 0u);
    }
    // The wall is closed: the same as a generation told to leave them out, bar the listing.
    Generada sin = e[0].generar_sin(16, 8, false, 0, std::vector<std::size_t>{1, 2});
    EXPECT_EQ(g.piedras, sin.piedras);
    EXPECT_EQ(g.carpinteria, sin.carpinteria);
    // Asked again, the hidden ones stay covered: the world sees nothing changed.
    EXPECT_EQ(e[0].tapados(g, v), (std::vector<std::size_t>{1, 2}));
    // Without neighbours it is one plain generation.
    EXPECT_EQ(prueba::huella(e[0].generar_unido(16, 8, false, 0, {})), prueba::huella(sola));
}

TEST(GenerarUnido, EncimaDelTejadoVecinoNoSeTapa) {
    // A window high on a tall house, above the low neighbour's roof at the shared wall.
    std::vector<Edificio> e = prueba::pareadas(8.0f);
    e[1].huecos = {prueba::ventana({9.75f, 3.0f}, 6.0f), prueba::ventana({9.75f, 3.0f}, 0.9f)};
    // The two share a spot on the wall but not a height: both are placed.
    const auto s = prueba::solidos(e);
    const Generada g = e[1].generar_sin(16, 8, false, 0, {});
    ASSERT_EQ(g.huecos.size(), 2u);
    ASSERT_TRUE(g.huecos[0].vano.puesto);
    ASSERT_TRUE(g.huecos[1].vano.puesto);
    EXPECT_EQ(e[1].tapados(g, prueba::vecinos_de(1, s)), (std::vector<std::size_t>{1}));
}

// --- repainting ----------------------------------------------------------------------------------

TEST(Repintar, TodoElRangoEsComoGenerarConElDesgasteNuevo) {
    // Buildings on the ground (a raised one's stones read the weathering at lifted positions).
    for (Edificio e : {prueba::casa_con_huecos(), prueba::variados()[2].edificio,
                       prueba::variados()[3].edificio, prueba::variados()[5].edificio}) {
        const Generada g = e.generar_sin(16, 8, false, 0, {});
        const glm::vec2 q = e.planta[0];
        e.desgaste.pintar({q.x + 1.0f, e.hundido + 1.0f, q.y}, false, e.desgaste, 1.5f);
        Generada r = g;
        e.repintar(r, 8, glm::vec3(-MAX), glm::vec3(MAX));
        EXPECT_EQ(prueba::huella(r), prueba::huella(e.generar_sin(16, 8, false, 0, {})));
        EXPECT_NE(prueba::huella(r), prueba::huella(g));
    }
}

TEST(Repintar, SoloDentroDeLaCaja) {
    Edificio e = prueba::casa_con_huecos();
    const Generada g = e.generar_sin(16, 8, false, 0, {});
    const muros::desgaste::Desgaste antes = e.desgaste;
    // Painted all along the front, repainted only in a box round one step.
    for (float x = 0.5f; x < 9.5f; x += 0.5f)
        e.desgaste.pintar({x, 1.0f, 0.0f}, false, antes, 1.0f);
    const glm::vec3 lo(2.0f, 0.0f, -1.0f), hi(3.0f, 2.0f, 1.0f);
    Generada r = g;
    e.repintar(r, 8, lo, hi);
    const auto en = [&](glm::vec3 p) {
        return glm::all(glm::greaterThanEqual(p, lo - 0.25f)) &&
               glm::all(glm::lessThanEqual(p, hi + 0.25f));
    };
    std::size_t cambiadas = 0;
    for (std::size_t i = 0; i < g.piedras.size(); ++i) {
        if (en(g.piedras[i].posicion))
            cambiadas += !(r.piedras[i] == g.piedras[i]);
        else
            EXPECT_EQ(r.piedras[i], g.piedras[i]);
    }
    for (std::size_t i = 0; i < g.revoco.vertices.size(); ++i) {
        if (en(g.revoco.vertices[i].posicion))
            cambiadas += !(r.revoco.vertices[i] == g.revoco.vertices[i]);
        else
            EXPECT_EQ(r.revoco.vertices[i], g.revoco.vertices[i]);
    }
    EXPECT_GT(cambiadas, 0u);
    EXPECT_EQ(r.revoco.indices, g.revoco.indices);
    EXPECT_EQ(r.malla, g.malla);
    EXPECT_EQ(r.carpinteria, g.carpinteria);
    EXPECT_EQ(r.huecos, g.huecos);
    EXPECT_EQ(r.tejado, g.tejado); // a pitched roof takes no weathering
    EXPECT_EQ(r.tintes_piedras, g.tintes_piedras);
}

TEST(Repintar, AlzadoLoRepintaTodo) {
    Edificio e = prueba::variados()[8].edificio;
    const Generada g = e.generar_sin(16, 8, false, 0, {});
    e.desgaste.pintar({1.0f, e.hundido + 1.0f, 40.0f}, false, e.desgaste, 1.5f);
    Generada r = g;
    e.repintar(r, 8, glm::vec3(-MAX), glm::vec3(MAX));
    EXPECT_NE(r.piedras, g.piedras);
    EXPECT_EQ(r.tejado, g.tejado);
    EXPECT_EQ(r.malla, g.malla);
}

TEST(Repintar, PisoCerradoConservaLoQueElPisoAnadioAlTejado) {
    Edificio e = prueba::variados()[4].edificio;
    Generada g = e.generar_sin(16, 8, false, 0, {});
    // What an enclosed storey adds after the roof: dormer slates and boards.
    const std::size_t pizarras = g.tejado.piezas.size();
    const std::size_t vertices = g.tejado.tablero.vertices.size();
    motor::piezas::Pieza buhardilla = g.tejado.piezas.front();
    buhardilla.color = {0.9f, 0.1f, 0.1f};
    g.tejado.piezas.push_back(buhardilla);
    g.tejado.tablero.juntar(Malla::caja({45, 8, 3}, {1, 1, 1}, {0.2f, 0.2f, 0.9f}));
    g.tejado.hierro.juntar(Malla::caja({45, 9, 3}, {0.1f, 1, 0.1f}, {0.1f, 0.1f, 0.1f}));
    Generada r = g;
    e.repintar(r, 8, glm::vec3(-MAX), glm::vec3(MAX));
    EXPECT_EQ(r.tejado.piezas, g.tejado.piezas);
    EXPECT_EQ(r.tejado.tablero, g.tejado.tablero);
    EXPECT_EQ(r.tejado.piezas.size(), pizarras + 1);
    EXPECT_EQ(r.tejado.tablero.vertices.size(), vertices + 24);
    EXPECT_EQ(r.tejado.hierro, e.generar_sin(16, 8, false, 0, {}).tejado.hierro); // not carried
    // Short tint lists recolour only what they reach.
    Generada corta = g;
    corta.tintes_piedras.resize(3);
    corta.tintes_revoco.clear();
    e.repintar(corta, 8, glm::vec3(-MAX), glm::vec3(MAX));
    EXPECT_EQ(corta.revoco, g.revoco);
}

} // namespace
} // namespace casas
