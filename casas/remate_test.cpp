#include "casas/casas_test.hpp"
#include "casas/remate.hpp"
#include "motor/comprobar_test.hpp"
#include "motor/mates.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace casas::remate {
namespace {

using prueba::circulo;
using prueba::cuadrado;
using prueba::ele;
using prueba::encargo;

constexpr float INF = std::numeric_limits<float>::infinity();

Lazo lazo_de(const std::vector<glm::vec2>& p, bool esquinas = true) {
    const auto l = Lazo::nuevo(p, std::vector<bool>(p.size(), esquinas));
    EXPECT_TRUE(l.has_value());
    return l.value_or(Lazo{});
}

// --- the ring -----------------------------------------------------------------------------------

TEST(Lazo, RectanguloEnAmbosSentidosMiraHaciaFuera) {
    std::vector<glm::vec2> p{{0, 0}, {4, 0}, {4, 3}, {0, 3}};
    for (const bool reves : {false, true}) {
        if (reves) std::reverse(p.begin(), p.end());
        const Lazo l = lazo_de(p);
        ASSERT_EQ(l.n(), 4u);
        EXPECT_FLOAT_EQ(l.largo, 14.0f);
        EXPECT_EQ(l.puntos.size(), 5u);
        EXPECT_EQ(l.puntos.back(), l.puntos.front());
        EXPECT_EQ(l.ingletes.back(), l.ingletes.front());
        const glm::vec2 centro{2.0f, 1.5f};
        for (std::size_t i = 0; i < 4; ++i) {
            const glm::vec2 medio = (l.puntos[i] + l.puntos[i + 1]) / 2.0f;
            EXPECT_GT(glm::dot(l.normales[i], medio - centro), 0.0f) << i;
            EXPECT_NEAR(glm::length(l.normales[i]), 1.0f, 1e-6f);
            // A right-angled corner's mitre is the sum of both normals: offset lines stay parallel.
            EXPECT_NEAR(std::abs(l.ingletes[i].x), 1.0f, 1e-6f);
            EXPECT_NEAR(std::abs(l.ingletes[i].y), 1.0f, 1e-6f);
            EXPECT_GT(glm::dot(l.ingletes[i], l.puntos[i] - centro), 0.0f);
        }
        EXPECT_EQ(l.esquinas().size(), 4u);
        const auto lados = l.lados();
        ASSERT_EQ(lados.size(), 4u);
        EXPECT_FLOAT_EQ(lados.back().second, l.largo); // the last side runs on to corner 0
    }
}

TEST(Lazo, PosicionesFueraDelAnilloSeEnvuelven) {
    const Lazo l = lazo_de(ele());
    for (const float x : {0.0f, 0.3f, 7.9f, 13.0f, 27.5f}) {
        const Punto p = l.en(x);
        for (const float y : {x + l.largo, x - l.largo, x + 3.0f * l.largo}) {
            const Punto q = l.en(y);
            EXPECT_NEAR(glm::length(p.punto - q.punto), 0.0f, 2e-5f) << x << " " << y;
            EXPECT_NEAR(glm::length(p.inglete - q.inglete), 0.0f, 2e-5f);
        }
        EXPECT_GE(l.envolver(x - l.largo), 0.0f);
        EXPECT_LT(l.envolver(x + l.largo), l.largo);
    }
    EXPECT_NEAR(l.distancia(0.5f, l.largo - 0.5f), 1.0f, 1e-5f);
    // proyectar is the inverse of en on the ring.
    for (const float x : {0.25f, 5.0f, 11.0f, 25.9f}) {
        const glm::vec2 n = l.normales[l.tramo(l.envolver(x)).first];
        EXPECT_NEAR(l.proyectar(l.en(x).punto + 0.01f * n), x, 1e-4f) << x;
    }
}

TEST(Lazo, SinRingOSinMedida) {
    const std::vector<bool> f(8, true);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::vector<glm::vec2>> malos{
        {},
        {{0, 0}, {5, 0}},
        {{0, 0}, {0.3f, 0}, {0.3f, 0.2f}},                // perimeter under 1 m
        {{0, 0}, {0.25f, 0}, {0.25f, 0.25f}, {0, 0.25f}}, // exactly 1 m
        {{0, 0}, {0, 0}, {0, 0}, {0, 0}},                 // a point
        {{0, 0}, {4, 0}, {nan, 2}},                       // not finite
        {{0, 0}, {1e30f, 0}, {1e30f, 1e30f}},             // overflows
        {{0, 0}, {INF, 0}, {0, 3}},                       //
        {{0, 0}, {2e4f, 0}, {2e4f, 2e4f}, {0, 2e4f}},     // beyond the longest ring
    };
    for (const auto& p : malos) EXPECT_FALSE(Lazo::nuevo(p, f).has_value()) << p.size();
    // A short or long flag list: the missing points are no corners, the extra flags are ignored.
    const std::vector<glm::vec2> c = cuadrado(3.0f);
    EXPECT_EQ(Lazo::nuevo(c, {true, false}).value().esquinas().size(), 1u);
    EXPECT_EQ(Lazo::nuevo(c, std::vector<bool>(20, true)).value().esquinas().size(), 4u);
}

// The seam of the outline falls in the middle of a side: the first point is no corner.
std::vector<glm::vec2> costura() {
    return {{2, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
}

TEST(Lazo, TrozosCortanEnCadaEsquinaUnaVez) {
    const auto p = costura();
    const Lazo l = Lazo::nuevo(p, {false, true, true, true, true}).value();
    ASSERT_EQ(l.esquinas().size(), 4u);
    // Over the whole ring from mid-side: four corners, five pieces, each corner closing one piece
    // and opening the next.
    for (const float a : {0.0f, 1.0f, 15.0f}) {
        const auto t = l.trozos(a, a + l.largo, INF);
        ASSERT_EQ(t.size(), 5u) << a;
        EXPECT_FALSE(t.front().en_esquina[0]);
        EXPECT_FALSE(t.back().en_esquina[1]);
        for (std::size_t i = 0; i + 1 < t.size(); ++i) {
            EXPECT_FLOAT_EQ(t[i].hasta, t[i + 1].desde);
            EXPECT_TRUE(t[i].en_esquina[1] && t[i + 1].en_esquina[0]) << a << " " << i;
        }
    }
    // A square from its corner 0: four sides, both ends flagged; 0.5 m pieces inside them.
    const Lazo q = lazo_de(cuadrado(4.0f));
    const auto lados = q.trozos(0.0f, q.largo, INF);
    ASSERT_EQ(lados.size(), 4u);
    for (const Trozo& t : lados) EXPECT_TRUE(t.en_esquina[0] && t.en_esquina[1]);
    EXPECT_EQ(q.trozos(0.0f, q.largo, 0.5f).size(), 32u);
    EXPECT_EQ(q.trozos(2.0f, 2.0f + q.largo, 0.5f).size(), 32u);
    // Hostile piece lengths stay bounded.
    EXPECT_EQ(q.trozos(0.0f, 4.0f, 0.0f).size(), 1u << 16);
    EXPECT_EQ(q.trozos(0.0f, 4.0f, std::numeric_limits<float>::quiet_NaN()).size(), 1u);
}

TEST(Lazo, AnilloRedondoTieneUnSoloLado) {
    const Lazo l = lazo_de(circulo(3.0f), false);
    EXPECT_TRUE(l.esquinas().empty());
    ASSERT_EQ(l.lados().size(), 1u);
    EXPECT_EQ(l.lados()[0], std::make_pair(0.0f, l.largo));
    const auto t = l.trozos(0.0f, l.largo, INF);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_FALSE(t[0].en_esquina[0] || t[0].en_esquina[1]);
    // Samples shade smoothly: a normal at every ring point, each of unit length, none doubled.
    const auto m = l.muestras(0.1f, 0.1f + l.largo);
    for (std::size_t j = 0; j + 1 < m.size(); ++j)
        EXPECT_GT(glm::length(m[j + 1].punto - m[j].punto), 0.04f) << j;
    for (const Muestra& s : m) EXPECT_NEAR(glm::length(s.normal), 1.0f, 1e-5f);
}

TEST(Lazo, MuestrasGuardanLasEsquinasEnPares) {
    for (const bool desde_costura : {false, true}) {
        const auto p = desde_costura ? costura() : cuadrado(4.0f);
        std::vector<bool> f(p.size(), true);
        if (desde_costura) f[0] = false;
        const Lazo l = Lazo::nuevo(p, f).value();
        const float a = l.largos[1] / 2.0f, b = a + l.largo;
        const auto m = l.muestras(a, b);
        // The ends meet.
        EXPECT_NEAR(glm::length(m.front().punto - m.back().punto), 0.0f, 1e-4f);
        // Each corner twice in a row, first with the arriving then the leaving normal; the ring's
        // own non-corner point once.
        std::size_t pares = 0;
        for (std::size_t j = 0; j + 1 < m.size(); ++j)
            if (m[j].punto == m[j + 1].punto) {
                ++pares;
                EXPECT_NEAR(glm::dot(m[j].normal, m[j + 1].normal), 0.0f, 1e-6f);
                EXPECT_NEAR(motor::mates::cruz(m[j].normal, m[j + 1].normal),
                            motor::mates::cruz(m[j].direccion, m[j + 1].direccion), 1e-6f);
            }
        EXPECT_EQ(pares, 4u) << desde_costura;
        // A sample every 0.5 m or less; no grid sample within 0.05 m of a ring point.
        for (std::size_t j = 0; j + 1 < m.size(); ++j) {
            const float d = glm::length(m[j + 1].punto - m[j].punto);
            EXPECT_LE(d, 0.5f + 1e-4f);
            EXPECT_TRUE(d == 0.0f || d > 0.05f - 1e-5f) << j << " " << d;
        }
        EXPECT_EQ(m.size(), 2u + 4u * 2u + (desde_costura ? 1u : 0u) + 32u - 4u -
                                (desde_costura ? 1u : 0u) - 1u);
    }
}

TEST(Lazo, MuestrasAcotadasConIntervalosHostiles) {
    const Lazo l = lazo_de(cuadrado(4.0f));
    EXPECT_TRUE(l.muestras(0.0f, INF).empty());
    EXPECT_LE(l.muestras(0.0f, 1e9f).size(), 200u);
    EXPECT_EQ(l.muestras(3.0f, 1.0f).size(), 2u);
}

// --- joints and corbels
// ---------------------------------------------------------------------------

TEST(Desiguales, SoloMueveJuntasInteriores) {
    const Lazo l = lazo_de(cuadrado(4.0f));
    // Every joint a corner joint: nothing drawn, nothing moved.
    std::vector<Trozo> lados = l.trozos(0.0f, l.largo, INF);
    const auto antes = lados;
    Azar azar{42};
    desiguales(lados, azar);
    EXPECT_EQ(lados, antes);
    EXPECT_EQ(azar.estado, 42u);
    // Half-metre pieces: the 28 joints inside the sides move, by at most a quarter stone.
    std::vector<Trozo> t = l.trozos(0.0f, l.largo, 0.5f);
    const auto t0 = t;
    desiguales(t, azar);
    EXPECT_EQ(azar.estado, 42u + 28u * Azar::PASO);
    for (std::size_t i = 0; i < t.size(); ++i) {
        EXPECT_LE(std::abs(t[i].desde - t0[i].desde), 0.125f + 1e-5f);
        if (i > 0) {
            EXPECT_EQ(t[i].desde, t[i - 1].hasta);
        }
        if (t[i].en_esquina[0]) {
            EXPECT_EQ(t[i].desde, t0[i].desde);
        }
    }
    EXPECT_EQ(t.front().desde, 0.0f);
    EXPECT_EQ(t.back().hasta, l.largo);
}

TEST(Azar, SplitMix64Publicado) {
    // The published SplitMix64 stream from state 0.
    Azar a{0};
    EXPECT_EQ(a.sacar(), 0xe220a8397b1dcdafull);
    EXPECT_EQ(a.sacar(), 0x6e789e6aa1b965f4ull);
    Azar b{0};
    const float u = b.unidad();
    EXPECT_EQ(u, static_cast<float>(0xe220a8397b1dcdafull >> 40) / 16777216.0f);
}

TEST(Mensulas, VentanaFlanqueadaYEsquinasFijas) {
    const Lazo l = lazo_de({{0, 0}, {10, 0}, {10, 6}, {0, 6}});
    const Medidas md = Medidas::de(10.0f);
    const float p = md.paso_mensulas;
    // A window 1 m wide centred on the first side at x = 5, another near a corner at x = 9.6.
    const std::vector<Ventana> v{{{5.0f, 0.0f}, 0.62f}, {{9.6f, 0.0f}, 0.42f}};
    const auto m = mensulas(l, md, v);
    std::size_t fijas = 0;
    for (const Mensula& s : m) {
        if (s.fija) ++fijas;
        if (!s.fija) {
            EXPECT_GT(l.distancia(s.x, 5.0f), 0.62f + 0.2f * p - 1e-5f) << s.x;
            EXPECT_GT(l.distancia(s.x, 9.6f), 0.42f + 0.2f * p - 1e-5f) << s.x;
        }
    }
    // Corners first among the fixed ones, then the window sides: 4.38 and 5.62 for the first
    // window, 9.18 for the second (its right side falls on the corner corbel).
    ASSERT_EQ(fijas, 7u);
    const std::vector<float> lados{m[m.size() - 3].x, m[m.size() - 2].x, m.back().x};
    EXPECT_NEAR(lados[0], 4.38f, 1e-4f);
    EXPECT_NEAR(lados[1], 5.62f, 1e-4f);
    EXPECT_NEAR(lados[2], 9.18f, 1e-4f);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(m[m.size() - 7 + i].x, l.esquinas()[i]);
    // Without windows: the regular rhythm of round(side / p) sites per side, then the corners.
    EXPECT_EQ(mensulas(l, md, {}).size(), 2u * 18u + 2u * 11u + 4u);
}

// --- builders -----------------------------------------------------------------------------------

struct Taller {
    std::vector<motor::piezas::Pieza> piezas;
    Azar azar{3};
    Cantero hacer = cantero(muros::piedra::Piedra::de(0), 16, glm::vec3(0.5f), piezas);
};

TEST(Sillares, EsquinasAlarganYLasPiezasCortasQuedanEn5Cm) {
    const Lazo l = lazo_de(cuadrado(4.0f));
    Taller t;
    sillar_entre(l, {0.0f, 4.0f, {true, true}}, -0.25f, 0.25f, 1.0f, 0.3f, 0.0f, t.azar, t.hacer);
    sillar_entre(l, {1.0f, 1.03f, {false, false}}, -0.25f, 0.25f, 1.0f, 0.3f, 0.0f, t.azar,
                 t.hacer);
    ASSERT_EQ(t.piezas.size(), 2u);
    EXPECT_NEAR(t.piezas[0].escala.x, 4.5f - 0.012f, 1e-5f);
    EXPECT_NEAR(t.piezas[0].posicion.x, 2.0f, 1e-5f);
    EXPECT_NEAR(t.piezas[0].posicion.y, 1.15f, 1e-6f);
    EXPECT_NEAR(t.piezas[0].escala.y, 0.29f, 1e-6f);
    EXPECT_NEAR(t.piezas[0].escala.z, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(t.piezas[1].escala.x, 0.05f);
    for (const auto& p : t.piezas) {
        EXPECT_GE(p.variante, 20u);
        EXPECT_LE(p.variante, 22u);
    }
    EXPECT_EQ(t.azar.estado, 3u + 8u * Azar::PASO); // four draws a stone
}

TEST(Sillares, HiladasAlternanJuntas) {
    const Lazo l = lazo_de(cuadrado(4.0f));
    for (const auto& [alto, filas] : {std::pair{0.43f, 2}, {0.3f, 1}, {0.96f, 4}}) {
        Taller t;
        hiladas(l, 0.0f, l.largo, -0.25f, 0.25f, 1.0f, 1.0f + alto, 0.5f, 0.02f, t.azar, t.hacer);
        std::vector<float> ys;
        for (const auto& p : t.piezas) ys.push_back(p.posicion.y);
        std::sort(ys.begin(), ys.end());
        ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
        EXPECT_EQ(ys.size(), static_cast<std::size_t>(filas)) << alto;
        // Even rows: 8 stones per 4 m side; odd rows start with a half stone (9 per side).
        const auto en_fila = [&](float y) {
            return std::count_if(t.piezas.begin(), t.piezas.end(),
                                 [&](const auto& p) { return p.posicion.y == y; });
        };
        EXPECT_EQ(en_fila(ys[0]), 32);
        if (filas > 1) {
            EXPECT_EQ(en_fila(ys[1]), 36);
        }
    }
    // A target longer than the side: one stone per side in even rows; odd rows still start with a
    // half stone, and the rest of the side (half a step, over 0.3) makes a second.
    Taller t;
    hiladas(l, 0.0f, l.largo, -0.25f, 0.25f, 0.0f, 0.43f, 9.0f, 0.02f, t.azar, t.hacer);
    EXPECT_EQ(t.piezas.size(), 4u + 8u);
}

TEST(Bandas, CerradaYHaciaFuera) {
    for (const bool redondo : {false, true}) {
        const Lazo l = redondo ? lazo_de(circulo(3.0f), false) : lazo_de(ele());
        motor::malla::Malla m;
        const float a = l.largos[1] / 2.0f;
        banda(l, a, a + l.largo, -0.25f, 0.25f, 1.0f, 1.5f, 1.5f, glm::vec3(0.5f), false, m);
        EXPECT_EQ(motor::comprobar::indices_validos(m), "");
        EXPECT_EQ(motor::comprobar::normales_unitarias(m), "");
        // A whole ring leaves no gap: the walls enclose a volume of ring length × 0.5 × 0.5.
        const float v = motor::comprobar::volumen(m);
        EXPECT_NEAR(v, l.largo * 0.5f * 0.5f, 0.02f * l.largo) << redondo;
        // Every triangle faces the way its vertices' normals point.
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            const auto& p0 = m.vertices[m.indices[i]];
            const glm::vec3 c = glm::cross(m.vertices[m.indices[i + 1]].posicion - p0.posicion,
                                           m.vertices[m.indices[i + 2]].posicion - p0.posicion);
            if (glm::length(c) > 1e-8f) {
                EXPECT_GE(glm::dot(c, p0.normal), 0.0f) << i;
            }
        }
    }
}

TEST(Bandas, TechoInclinadoYTapas) {
    const Lazo l = lazo_de(cuadrado(4.0f));
    motor::malla::Malla m;
    banda(l, 0.5f, 1.5f, -0.25f, 0.25f, 0.0f, 1.0f, 0.5f, glm::vec3(1.0f), true, m);
    // Capped: a closed box 1 m long, 0.5 deep, 0.5 to 1 m high.
    EXPECT_NEAR(motor::comprobar::volumen(m), 0.375f, 0.01f);
    // Top normals lean towards b (+x on the first side) and up.
    bool techo = false;
    for (const auto& v : m.vertices)
        if (v.normal.y > 0.5f) {
            techo = true;
            EXPECT_GT(v.normal.x, 0.0f);
        }
    EXPECT_TRUE(techo);
}

TEST(Bandas, CuadroAlRevesMismaCara) {
    const std::array<glm::vec3, 4> p{glm::vec3{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    const glm::vec3 up{0, 1, 0};
    motor::malla::Malla a, b;
    cuadro(a, p, {up, up, up, up}, glm::vec3(1.0f));
    cuadro(b, {p[3], p[2], p[1], p[0]}, {up, up, up, up}, glm::vec3(1.0f));
    for (const motor::malla::Malla* m : {&a, &b}) {
        const glm::vec3 c =
            glm::cross(m->vertices[m->indices[1]].posicion - m->vertices[m->indices[0]].posicion,
                       m->vertices[m->indices[2]].posicion - m->vertices[m->indices[0]].posicion);
        EXPECT_GT(c.y, 0.0f);
    }
    motor::malla::Malla c;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    cuadro(c, p, {glm::vec3(0.0f), glm::vec3(nan), up, up}, glm::vec3(1.0f));
    EXPECT_EQ(c.vertices[0].normal, up);
    EXPECT_EQ(c.vertices[1].normal, up);
}

// --- the parapet --------------------------------------------------------------------------------

float cima_de(const motor::piezas::Pieza& p) {
    return p.posicion.y + p.escala.y / 2.0f + 0.005f; // the maker's 1 cm off the height
}

TEST(Pretil, AlturasYPiezas) {
    const float h = 4.0f;
    for (const bool piedra_vista : {false, true}) {
        const Generado g = pretil(encargo({{0, 0}, {6, 0}, {6, 5}, {0, 5}}, h, piedra_vista));
        ASSERT_FALSE(g.piezas.empty());
        EXPECT_TRUE(g.desagues.empty());
        EXPECT_EQ(motor::comprobar::indices_validos(g.malla), "");
        const float t = h + 0.43f;
        std::size_t albardillas = 0, hilada = 0;
        for (const auto& p : g.piezas) {
            if (p.posicion.y > t) {
                ++albardillas;
                EXPECT_GE(cima_de(p), h + 0.535f - 1e-4f);
                EXPECT_LE(cima_de(p), h + 0.565f + 1e-4f);
            } else {
                ++hilada;
            }
        }
        EXPECT_LE(std::abs(cima_pretil(h) - (h + 0.55f)), 1e-6f);
        // Coping stones of about half a metre cut at the four corners: 22 m of ring.
        EXPECT_EQ(albardillas, 44u);
        // A plastered parapet has one band (four quads per sample pair) and no course stones.
        if (!piedra_vista) {
            EXPECT_EQ(hilada, 0u);
            EXPECT_EQ(g.malla.vertices.size() % 16, 0u);
            EXPECT_TRUE(std::all_of(g.malla.vertices.begin(), g.malla.vertices.end(),
                                    [&](const auto& v) { return v.posicion.y <= t + 1e-5f; }));
        } else {
            EXPECT_GT(hilada, 80u);
        }
    }
}

TEST(Pretil, CambiarElRevocoCambiaLaAlbardilla) {
    const Generado a = pretil(encargo(cuadrado(5.0f), 3.0f, false));
    const Generado b = pretil(encargo(cuadrado(5.0f), 3.0f, true));
    const auto tope = [](const Generado& g) { return g.piezas.back(); };
    EXPECT_NE(tope(a).posicion, tope(b).posicion);
    EXPECT_EQ(pretil(encargo(cuadrado(5.0f), 3.0f, false)).piezas, a.piezas);
}

// --- the battlements ----------------------------------------------------------------------------

TEST(Almenas, UnDesagueHasta36MDosDesde) {
    for (const auto& [lado, cuantos] : {std::pair{8.0f, 1u}, {8.9f, 1u}, {9.0f, 2u}, {12.0f, 2u}}) {
        for (std::uint64_t semilla : {1u, 2u, 3u}) {
            const Generado g = generar(encargo(cuadrado(lado), 6.0f, true, semilla));
            EXPECT_EQ(g.desagues.size(), cuantos) << lado;
        }
    }
    // A round tower draws its site anywhere; two from 36 m of ring on, opposite each other.
    const Generado g = generar(encargo(circulo(6.0f, 48), 8.0f, false, 4, true));
    ASSERT_EQ(g.desagues.size(), 2u);
    EXPECT_LT(glm::dot(g.desagues[0].direccion, g.desagues[1].direccion), -0.9f);
    for (const auto& d : g.desagues) {
        EXPECT_NEAR(glm::length(d.direccion), 1.0f, 1e-5f);
        EXPECT_GT(glm::length(glm::vec2(d.punta.x, d.punta.z)), 6.0f);
    }
}

TEST(Almenas, SinAnilloNada) {
    const std::vector<std::vector<glm::vec2>> malos{{{0, 0}, {5, 0}},
                                                    {{0, 0}, {0.2f, 0}, {0, 0.2f}}};
    for (const auto& p : malos) {
        EXPECT_TRUE(generar(encargo(p, 6.0f, true)).vacio());
        EXPECT_TRUE(pretil(encargo(p, 6.0f, true)).vacio());
    }
    for (const float x : prueba::hostiles()) {
        if (x == 0.0f) continue;
        remate::Encargo e = encargo(cuadrado(4.0f), x, false);
        EXPECT_TRUE(generar(e).vacio()) << x;
        EXPECT_TRUE(pretil(e).vacio()) << x;
        e = encargo(cuadrado(4.0f), 6.0f, false);
        e.grosor = x;
        if (!(x >= 0.0f && x <= 10.0f)) {
            EXPECT_TRUE(generar(e).vacio()) << x;
        }
        e = encargo({{0, 0}, {x, 0}, {x, x}, {0, x}}, 6.0f, true);
        EXPECT_TRUE(generar(e).vacio()) << x;
        e = encargo(cuadrado(4.0f), 6.0f, false);
        e.revoco = glm::vec3(x);
        if (!std::isfinite(x)) {
            EXPECT_TRUE(generar(e).vacio());
        }
    }
    // A 1.9 km ring of 2000 corners: every per-merlon query looks up only the corners it spans.
    const Generado largo = generar(encargo(circulo(300.0f, 2000), 10.0f, false));
    EXPECT_GT(largo.piezas.size(), 10000u);
    EXPECT_EQ(largo.desagues.size(), 2u);
    // Hostile windows and variant counts still give a bounded crown.
    remate::Encargo e = encargo(cuadrado(4.0f), 6.0f, true);
    e.variantes = std::numeric_limits<std::uint32_t>::max();
    for (const float x : prueba::hostiles()) e.ventanas.push_back({{x, x}, x});
    const Generado g = generar(e);
    EXPECT_FALSE(g.piezas.empty());
    EXPECT_LT(g.piezas.size(), 2000u);
}

TEST(Almenas, TorreCuadradaDe4MTresMerlonesPorLado) {
    const Lazo l = lazo_de(cuadrado(4.0f));
    const Medidas md = Medidas::de(10.0f);
    const auto m = l.merlones(md.ancho_merlon, md.ancho_tronera);
    ASSERT_EQ(m.size(), 12u);
    std::size_t en_esquina = 0;
    for (const auto& [a, b] : m) {
        EXPECT_NEAR(b - a, 0.7f, 1e-5f);
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, l.largo);
        if (l.trozos(a, b, INF).size() == 2) ++en_esquina;
    }
    EXPECT_EQ(en_esquina, 4u);
    for (std::size_t i = 0; i + 1 < m.size(); ++i) EXPECT_LT(m[i].first, m[i + 1].first);
    const auto t = troneras(m, l.largo);
    ASSERT_EQ(t.size(), 12u);
    for (const auto& [a, b] : t) EXPECT_NEAR(b - a, 4.0f / 3.0f - 0.7f, 1e-4f);

    // The jitter never touches a corner merlon; it moves some others, never too close.
    std::size_t movidos = 0;
    for (std::uint64_t semilla = 0; semilla < 40; ++semilla) {
        Azar azar{semilla};
        const auto j = sacudir_merlones(l, m, md, azar);
        EXPECT_EQ(azar.estado, semilla + 16u * Azar::PASO); // two draws per free merlon
        for (std::size_t i = 0; i < m.size(); ++i) {
            if (l.trozos(m[i].first, m[i].second, INF).size() == 2)
                EXPECT_EQ(j[i], m[i]);
            else if (j[i] != m[i])
                ++movidos;
        }
        for (const auto& [a, b] : troneras(j, l.largo)) EXPECT_GT(b - a, 0.55f * md.ancho_tronera);
        EXPECT_EQ(troneras(j, l.largo).size(), 12u);
    }
    EXPECT_GT(movidos, 100u);

    // Built: every corner merlon keeps its three rows and coping whole, on both of its pieces.
    for (std::uint64_t semilla = 0; semilla < 30; ++semilla) {
        const Generado g = generar(encargo(cuadrado(4.0f), 10.0f, true, semilla));
        const float yt = 10.0f + md.alto_mensulas + md.alto_cornisa + md.alto_antepecho;
        for (const glm::vec2 c : cuadrado(4.0f)) {
            const auto cerca = std::count_if(g.piezas.begin(), g.piezas.end(), [&](const auto& p) {
                return p.posicion.y > yt &&
                       glm::length(glm::vec2(p.posicion.x, p.posicion.z) - c) < 0.8f;
            });
            EXPECT_EQ(cerca, 3 * 2 + 2) << semilla;
        }
    }
}

TEST(Almenas, LadoCortoUnSoloMerlonYAnilloRedondoSinEsquinas) {
    const Medidas md = Medidas::de(10.0f);
    const Lazo corto = lazo_de({{0, 0}, {1.9f, 0}, {1.9f, 6}, {0, 6}});
    const auto m = corto.merlones(md.ancho_merlon, md.ancho_tronera);
    // Short sides: one merlon at their start corner; long sides round(6 / 1.15) = 5.
    EXPECT_EQ(m.size(), 1u + 5u + 1u + 5u);
    const Lazo redondo = lazo_de(circulo(3.0f), false);
    const auto r = redondo.merlones(md.ancho_merlon, md.ancho_tronera);
    const auto k = static_cast<std::size_t>(std::lround(redondo.largo / 1.15f));
    ASSERT_EQ(r.size(), k);
    // One merlon is centred on point 0; its start wraps to the end of the ring.
    EXPECT_NEAR(r.back().first, redondo.largo - 0.35f, 1e-4f);
    EXPECT_NEAR(r.back().second, redondo.largo + 0.35f, 1e-4f);
}

// --- geometry over seeded towers
// ------------------------------------------------------------------

struct Torre {
    const char* nombre;
    std::vector<glm::vec2> puntos;
    bool redondo;
};

std::vector<Torre> torres() {
    return {{"cuadrada", cuadrado(6.0f), false},
            {"redonda", circulo(4.0f, 40), true},
            {"ele", ele(), false}};
}

// The tops of plastered bands under a plan point: the heights of up-facing band vertices near it.
float techo_de_bandas(const motor::malla::Malla& m, glm::vec2 c, float radio, float bajo) {
    float mejor = -INF;
    for (const auto& v : m.vertices)
        if (v.normal.y > 0.9f && v.posicion.y < bajo &&
            glm::length(glm::vec2(v.posicion.x, v.posicion.z) - c) < radio)
            mejor = std::max(mejor, v.posicion.y);
    return mejor;
}

TEST(Geometria, CadaPiedraDescansaSobreLaDeAbajo) {
    for (const Torre& torre : torres())
        for (const bool piedra_vista : {false, true})
            for (const bool almenas : {false, true})
                for (std::uint64_t semilla : {3u, 17u}) {
                    const float h = 9.0f;
                    const remate::Encargo e =
                        encargo(torre.puntos, h, piedra_vista, semilla, torre.redondo);
                    const Generado g = almenas ? generar(e) : pretil(e);
                    const std::string donde =
                        std::string(torre.nombre) + (piedra_vista ? " bare" : " plastered") +
                        (almenas ? " battlements " : " parapet ") + std::to_string(semilla);
                    ASSERT_FALSE(g.piezas.empty()) << donde;
                    EXPECT_EQ(motor::comprobar::indices_validos(g.malla), "") << donde;
                    EXPECT_EQ(motor::comprobar::normales_unitarias(g.malla), "") << donde;
                    for (const auto& p : g.piezas) {
                        const float q = glm::length(
                            glm::vec4(p.rotacion.x, p.rotacion.y, p.rotacion.z, p.rotacion.w));
                        ASSERT_NEAR(q, 1.0f, 1e-5f) << donde;
                        ASSERT_TRUE(std::isfinite(p.posicion.x + p.posicion.y + p.posicion.z +
                                                  p.escala.x + p.escala.y + p.escala.z))
                            << donde;
                    }
                    const auto plano = [](const motor::piezas::Pieza& p) {
                        return glm::vec2(p.posicion.x, p.posicion.z);
                    };
                    const auto radio = [](const motor::piezas::Pieza& p) {
                        return 0.5f * std::hypot(p.escala.x, p.escala.z);
                    };
                    for (const auto& p : g.piezas) {
                        // Spouts go through the course on the corbels by design.
                        if (p.escala.y == 0.15f && p.escala.z == 0.19f) continue;
                        const float base = p.posicion.y - p.escala.y / 2.0f;
                        float debajo = -INF;
                        for (const auto& q : g.piezas)
                            if (&q != &p && q.posicion.y < base &&
                                glm::length(plano(q) - plano(p)) < radio(p) + radio(q))
                                debajo = std::max(debajo, q.posicion.y + q.escala.y / 2.0f);
                        debajo = std::max(debajo, techo_de_bandas(g.malla, plano(p),
                                                                  radio(p) + 0.5f, base + 0.03f));
                        if (debajo == -INF) debajo = h; // the wall top
                        // A joint is at most 2 cm, plus the tilt over half a stone.
                        EXPECT_NEAR(base, debajo, 0.03f)
                            << donde << " stone at " << p.posicion.x << " " << p.posicion.y << " "
                            << p.posicion.z;
                    }
                }
}

// Whether p lies inside the ring's outline pushed out by d along the mitres (crossing test).
bool dentro_de(const Lazo& l, float d, glm::vec2 p) {
    bool dentro = false;
    for (std::size_t i = 0, n = l.n(); i < n; ++i) {
        const glm::vec2 a = l.puntos[i] + d * l.ingletes[i];
        const glm::vec2 b = l.puntos[i + 1] + d * l.ingletes[i + 1];
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            dentro = !dentro;
    }
    return dentro;
}

TEST(Geometria, MerlonesSobreElPretil) {
    const float h = 9.0f;
    const Medidas md = Medidas::de(h);
    const float fuera = 0.25f + md.vuelo, dentro = fuera - md.grueso;
    const float yt = h + md.alto_mensulas + md.alto_cornisa + md.alto_antepecho;
    for (const Torre& torre : torres())
        for (const bool piedra_vista : {false, true}) {
            const remate::Encargo e = encargo(torre.puntos, h, piedra_vista, 9, torre.redondo);
            const Lazo l = Lazo::nuevo(e.puntos, e.es_esquina).value();
            const Generado g = generar(e);
            const auto sobre_pretil = [&](glm::vec3 p, float margen) {
                const glm::vec2 q{p.x, p.z};
                return dentro_de(l, fuera + margen, q) && !dentro_de(l, dentro - margen, q);
            };
            // Merlon stones (centres) and copings, then every band vertex from the parapet top up.
            std::size_t sobre = 0;
            for (const auto& p : g.piezas) {
                if (p.posicion.y < yt) continue;
                ++sobre;
                EXPECT_TRUE(sobre_pretil(p.posicion, 0.02f)) << torre.nombre;
            }
            EXPECT_GT(sobre, 10u);
            for (const auto& v : g.malla.vertices)
                if (v.posicion.y >= yt - 1e-4f) {
                    EXPECT_TRUE(sobre_pretil(v.posicion, 0.005f)) << torre.nombre;
                }
            // Bare merlon rows start on the parapet's top course.
            if (piedra_vista) {
                for (const auto& p : g.piezas)
                    if (p.posicion.y > yt && p.posicion.y < yt + 0.2f) {
                        EXPECT_NEAR(p.posicion.y - p.escala.y / 2.0f, yt, 0.01f);
                    }
            }
        }
}

// --- determinism --------------------------------------------------------------------------------

std::uint64_t huella(const Generado& g) {
    std::uint64_t h = 1469598103934665603ull;
    const auto mezclar = [&](const void* datos, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(datos);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    mezclar(g.piezas.data(), g.piezas.size() * sizeof(motor::piezas::Pieza));
    mezclar(g.malla.vertices.data(), g.malla.vertices.size() * sizeof(motor::malla::Vertice));
    mezclar(g.malla.indices.data(), g.malla.indices.size() * sizeof(std::uint32_t));
    mezclar(g.desagues.data(), g.desagues.size() * sizeof(manchas::Desague));
    return h;
}

TEST(Huella, MismoEncargoMismosBytes) {
    for (const bool piedra_vista : {false, true}) {
        const remate::Encargo e = encargo(ele(), 7.0f, piedra_vista, 21);
        EXPECT_EQ(huella(generar(e)), huella(generar(e)));
        EXPECT_EQ(huella(pretil(e)), huella(pretil(e)));
        remate::Encargo otra = e;
        otra.semilla = 22;
        EXPECT_NE(huella(generar(e)), huella(generar(otra)));
    }
}

} // namespace
} // namespace casas::remate
