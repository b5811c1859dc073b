#include "motor/mates.hpp"
#include "muros/trazo.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <limits>

namespace muros::trazo {
namespace {

using V = std::vector<glm::vec2>;
using H = std::vector<float>;

using motor::mates::PI;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

void espera_cerca(glm::vec2 a, glm::vec2 b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

// Invariants every built stroke keeps, whatever its input.
void espera_valido(const Trazo& tr) {
    ASSERT_GE(tr.puntos.size(), 2u);
    ASSERT_EQ(tr.alturas.size(), tr.puntos.size());
    ASSERT_EQ(tr.distancias.size(), tr.puntos.size());
    EXPECT_EQ(tr.distancias[0], 0.0f);
    EXPECT_GE(tr.largo(), 0.3f);
    for (std::size_t i = 1; i < tr.puntos.size(); ++i) {
        EXPECT_GE(tr.distancias[i], tr.distancias[i - 1]);
        EXPECT_TRUE(std::isfinite(tr.puntos[i].x) && std::isfinite(tr.puntos[i].y));
        EXPECT_TRUE(std::isfinite(tr.alturas[i]));
    }
    if (tr.cerrado) {
        EXPECT_EQ(tr.puntos.back(), tr.puntos.front());
        EXPECT_EQ(tr.alturas.back(), tr.alturas.front());
    }
}

const V cuadrado = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};

// --- building
// --------------------------------------------------------------------------------------

TEST(Trazo, RechazaLoQueNoLlegaAUnTrazo) {
    struct Caso {
        const char* que;
        V puntos;
        bool cerrado;
    };
    const Caso casos[] = {
        {"vacio", {}, false},
        {"un punto repetido", {{1, 1}, {1, 1}, {1.0005f, 1}, {1, 1.001f}}, false},
        {"0.25 m", {{0, 0}, {0.25f, 0}}, false},
        {"0.25 m cerrado de dos", {{0, 0}, {0.25f, 0}}, true},
        {"no finitos", {{nan, 0}, {inf, 0}, {0, -inf}, {0, 0}, {nan, nan}}, false},
        {"más allá del límite", {{0, 0}, {2e6f, 0}}, false},
        {"demasiado largo", {{-6e4f, 0}, {6e4f, 0}}, false},
    };
    for (const Caso& c : casos) {
        EXPECT_FALSE(Trazo::nuevo(c.puntos, {}, false, c.cerrado)) << c.que;
        EXPECT_FALSE(Trazo::nuevo(c.puntos, {}, true, c.cerrado)) << c.que;
    }
}

TEST(Trazo, DescartaPuntosNoFinitosYRepetidos) {
    const auto tr = Trazo::nuevo(V{{nan, 1}, {0, 0}, {0, 0}, {inf, 3}, {0.0005f, 0}, {1, 0}},
                                 H{5, 6, 7, 8, nan, 9}, false, false);
    ASSERT_TRUE(tr);
    espera_valido(*tr);
    // Kept: (0, 0) with height 6 and (1, 0) with height 9.
    EXPECT_EQ(tr->puntos.front(), glm::vec2(0, 0));
    EXPECT_EQ(tr->alturas.front(), 6.0f);
    EXPECT_EQ(tr->puntos.back(), glm::vec2(1, 0));
    EXPECT_EQ(tr->alturas.back(), 9.0f);
    EXPECT_FLOAT_EQ(tr->largo(), 1.0f);
}

TEST(Trazo, RemuestreaCadaDecimoYAjustaElFinal) {
    struct Caso {
        float largo;
        std::size_t muestras;
    };
    // 0.32 m: samples at 0, 0.1, 0.2, 0.3, the last moved onto the end. 0.35 m: the end is more
    // than 0.03 m from 0.3 and is appended.
    const Caso casos[] = {{0.32f, 4}, {0.35f, 5}, {1.0f, 11}, {2.02f, 21}, {2.06f, 22}};
    for (const Caso& c : casos) {
        const auto tr = Trazo::nuevo(V{{0, 0}, {c.largo, 0}}, {}, false, false);
        ASSERT_TRUE(tr) << c.largo;
        espera_valido(*tr);
        EXPECT_EQ(tr->puntos.size(), c.muestras) << c.largo;
        EXPECT_EQ(tr->puntos.back(), glm::vec2(c.largo, 0)) << c.largo;
        for (std::size_t i = 1; i + 1 < tr->puntos.size(); ++i)
            EXPECT_NEAR(tr->distancias[i], 0.1f * i, 1e-5f) << c.largo;
        EXPECT_LE(tr->distancias.back() - tr->distancias[tr->puntos.size() - 2], 0.13f + 1e-6f);
    }

    // The running distance carries across the drawn corners: samples stay 0.1 m apart along the
    // polyline, so across a corner they cut it.
    const auto l = Trazo::nuevo(V{{0, 0}, {0.55f, 0}, {0.55f, 0.55f}}, {}, false, false);
    ASSERT_TRUE(l);
    espera_cerca(l->puntos[5], {0.5f, 0});
    espera_cerca(l->puntos[6], {0.55f, 0.05f});
    espera_cerca(l->puntos[7], {0.55f, 0.15f});
}

TEST(Trazo, AlturasFaltantesYSuavizadoDeCuatroPasadas) {
    const V zigzag = {{0, 0}, {1, 0.4f}, {2, -0.3f}, {3, 0.5f}, {4, 0}};

    const auto sin = Trazo::nuevo(zigzag, {}, false, false);
    ASSERT_TRUE(sin);
    for (float h : sin->alturas) EXPECT_EQ(h, 1.0f);

    // A short list repeats its last height: every point past the second stands at 5.
    const auto corta = Trazo::nuevo(zigzag, H{2, 5}, false, false);
    ASSERT_TRUE(corta);
    EXPECT_EQ(corta->alturas.front(), 2.0f);
    EXPECT_EQ(corta->alturas.back(), 5.0f);
    EXPECT_EQ(corta->alturas[corta->alturas.size() / 2], 5.0f);

    // Smoothing acts on the resampled stroke: points by the passes asked, heights by exactly 4.
    const H alturas = {0, 3, 0, 3, 0};
    const auto crudo = Trazo::con_suavizado(zigzag, alturas, 0, false);
    ASSERT_TRUE(crudo);
    for (unsigned pasadas : {1u, 7u, 24u}) {
        const auto tr = Trazo::con_suavizado(zigzag, alturas, pasadas, false);
        ASSERT_TRUE(tr);
        espera_valido(*tr);
        V p = crudo->puntos;
        H h = crudo->alturas;
        suavizar(p, pasadas);
        suavizar(h, 4);
        EXPECT_EQ(tr->puntos, p) << pasadas;
        EXPECT_EQ(tr->alturas, h) << pasadas;
        EXPECT_EQ(tr->puntos.front(), zigzag.front());
        EXPECT_EQ(tr->puntos.back(), zigzag.back());
    }
    EXPECT_EQ(*Trazo::nuevo(zigzag, alturas, true, false),
              *Trazo::con_suavizado(zigzag, alturas, 24, false));
    EXPECT_EQ(*Trazo::nuevo(zigzag, alturas, false, false), *crudo);
}

TEST(Trazo, CerradoRepiteSuPrimeraMuestra) {
    // The drawn end that came back onto the start (within 1 mm) is dropped before closing.
    V vuelta = cuadrado;
    vuelta.push_back({0.0005f, 0});
    vuelta.push_back({0, 0.0009f});
    const auto a = Trazo::nuevo(cuadrado, H{1, 2, 3, 4}, false, true);
    const auto b = Trazo::nuevo(vuelta, H{1, 2, 3, 4}, false, true);
    ASSERT_TRUE(a && b);
    espera_valido(*a);
    EXPECT_TRUE(a->cerrado);
    EXPECT_EQ(*a, *b);
    EXPECT_NEAR(a->largo(), 8.0f, 1e-4f);
    EXPECT_EQ(a->puntos.size(), 81u);
    // The closing segment runs from height 4 back to 1.
    EXPECT_NEAR(a->alto_en(7.0f), 2.5f, 1e-4f);

    // A drawn triangle that ends on its start keeps its three corners.
    const auto tri = Trazo::nuevo(V{{0, 0}, {1, 0}, {0, 1}, {0, 0}}, {}, false, true);
    ASSERT_TRUE(tri);
    EXPECT_EQ(*tri, *Trazo::nuevo(V{{0, 0}, {1, 0}, {0, 1}}, {}, false, true));

    // Smoothing runs round the loop and the closing copy follows the smoothed first sample.
    const auto suave = Trazo::nuevo(cuadrado, H{1, 2, 3, 4}, true, true);
    ASSERT_TRUE(suave);
    espera_valido(*suave);
    EXPECT_NE(suave->puntos.front(), glm::vec2(0, 0));
    EXPECT_LT(suave->largo(), 8.0f);

    // Only two points kept: an open stroke.
    const auto dos = Trazo::nuevo(V{{0, 0}, {1, 0}}, {}, false, true);
    ASSERT_TRUE(dos);
    EXPECT_FALSE(dos->cerrado);
    EXPECT_FLOAT_EQ(dos->largo(), 1.0f);
}

// --- queries
// ---------------------------------------------------------------------------------------

TEST(Trazo, TramoEnLosExtremos) {
    const auto cerrado = *Trazo::nuevo(cuadrado, {}, false, true);
    const float largo = cerrado.largo();
    const std::size_t n = cerrado.puntos.size();
    struct Caso {
        float s;
        std::size_t i;
        float t;
    };
    const Caso casos[] = {
        {0.0f, 1, 0.0f},       {largo, 1, 0.0f},         {0.05f, 1, 0.5f},
        {-0.05f, n - 1, 0.5f}, {largo + 0.15f, 2, 0.5f}, {nan, 1, 0.0f},
    };
    for (const Caso& c : casos) {
        const Tramo r = cerrado.tramo(c.s);
        EXPECT_EQ(r.i, c.i) << c.s;
        EXPECT_NEAR(r.t, c.t, 1e-3f) << c.s;
    }

    const auto abierto = *Trazo::nuevo(V{{0, 0}, {1, 0}}, H{0, 1}, false, false);
    const std::size_t m = abierto.puntos.size();
    EXPECT_EQ(abierto.tramo(-0.05f).i, 1u);
    EXPECT_NEAR(abierto.tramo(-0.05f).t, -0.5f, 1e-4f);
    EXPECT_EQ(abierto.tramo(1.0f).i, m - 1);
    EXPECT_NEAR(abierto.tramo(1.0f).t, 1.0f, 1e-4f);
    EXPECT_EQ(abierto.tramo(1.05f).i, m - 1);
    EXPECT_NEAR(abierto.tramo(1.05f).t, 1.5f, 1e-3f);

    // Past either end an open stroke goes on in a straight line, heights too.
    const Posicion antes = abierto.en(-0.5f), despues = abierto.en(1.5f);
    espera_cerca(antes.punto, {-0.5f, 0}, 1e-4f);
    espera_cerca(despues.punto, {1.5f, 0}, 1e-4f);
    EXPECT_EQ(antes.direccion, glm::vec2(1, 0));
    EXPECT_NEAR(abierto.alto_en(-0.5f), -0.5f, 1e-4f);
    EXPECT_NEAR(abierto.alto_en(1.5f), 1.5f, 1e-4f);

    const Posicion mitad = cerrado.en(largo - 1.0f);
    espera_cerca(mitad.punto, {0, 1}, 1e-4f);
    espera_cerca(mitad.direccion, {0, -1});
}

// The segment of an arc length is the one ending at the first sample beyond it, whatever the
// spacing of the samples: even, bunched at one end, or with repeated distances.
TEST(Trazo, TramoComoLaPrimeraMuestraMasAlla) {
    const auto recta = *Trazo::nuevo(V{{0, 0}, {7.3f, 0}}, {}, false, false);
    Trazo desigual = recta;
    for (std::size_t k = 0; k < desigual.distancias.size(); ++k) {
        const float u = static_cast<float>(k) / static_cast<float>(desigual.distancias.size() - 1);
        desigual.distancias[k] = 7.3f * u * u * u * u;
    }
    Trazo repetido = recta;
    for (std::size_t k = 1; k + 1 < repetido.distancias.size(); k += 3)
        repetido.distancias[k] = repetido.distancias[k - 1];
    for (const Trazo* t : std::initializer_list<const Trazo*>{&recta, &desigual, &repetido}) {
        const std::vector<float>& d = t->distancias;
        std::vector<float> ss{-1.0f, 0.0f, 7.3f, 8.0f};
        for (float x : d)
            ss.insert(ss.end(), {x, std::nextafter(x, -1.0f), std::nextafter(x, 9.0f)});
        for (int k = 0; k <= 1000; ++k) ss.push_back(7.3f * static_cast<float>(k) / 1000.0f);
        for (const float s : ss) {
            const auto c =
                static_cast<std::size_t>(std::upper_bound(d.begin(), d.end(), s) - d.begin());
            EXPECT_EQ(t->tramo(s).i, std::clamp<std::size_t>(c, 1, d.size() - 1)) << s;
        }
    }
}

TEST(Trazo, DireccionSuaveSoloEnCurvasSuaves) {
    // A bend of 90° keeps each segment's own direction right up to the corner.
    const auto l = *Trazo::nuevo(V{{0, 0}, {1, 0}, {1, 1}}, {}, false, false);
    espera_cerca(l.direccion_suave(0.95f), {1, 0});
    espera_cerca(l.direccion_suave(1.05f), {0, 1});

    // A bend of 20° is turned smoothly: the bisector at the bend, halfway a sample later.
    const float a = 20.0f * PI / 180.0f;
    const glm::vec2 giro(std::cos(a), std::sin(a));
    const auto suave = *Trazo::nuevo(V{{0, 0}, {1, 0}, glm::vec2(1, 0) + giro}, {}, false, false);
    const float b = a / 2.0f;
    espera_cerca(suave.direccion_suave(1.0f), {std::cos(b), std::sin(b)});
    const glm::vec2 mitad = suave.direccion_suave(1.05f);
    EXPECT_GT(std::atan2(mitad.y, mitad.x), b);
    EXPECT_LT(std::atan2(mitad.y, mitad.x), a);
    espera_cerca(suave.direccion_suave(0.5f), {1, 0});

    // On a closed stroke the start is a sample like any other: the square's corner is sharp.
    const auto c = *Trazo::nuevo(cuadrado, {}, false, true);
    espera_cerca(c.direccion_suave(0.0f), {1, 0});
    espera_cerca(c.direccion_suave(-0.01f), {0, -1});
}

TEST(Trazo, CercanoPrefiereElTramoAnterior) {
    const auto l = *Trazo::nuevo(V{{0, 1}, {0, 0}, {1, 0}}, {}, false, false);
    // (1, 1) lies exactly 1 m from both legs: the first leg's start wins.
    const Cercano c = l.cercano({1, 1});
    EXPECT_EQ(c.s, 0.0f);
    EXPECT_EQ(c.distancia, 1.0f);
    const Cercano d = l.cercano({0.5f, -0.25f});
    EXPECT_NEAR(d.s, 1.5f, 1e-5f);
    EXPECT_NEAR(d.distancia, 0.25f, 1e-6f);

    Trazo uno;
    uno.puntos = {{0, 0}};
    uno.alturas = {1};
    uno.distancias = {0};
    EXPECT_EQ(uno.cercano({1, 1}).s, 0.0f);
    EXPECT_EQ(uno.cercano({1, 1}).distancia, motor::mates::MAX);
}

TEST(Trazo, DesdeReempiezaUnLazo) {
    const auto c = *Trazo::nuevo(cuadrado, H{1, 2, 3, 4}, false, true);
    const std::size_t n = c.puntos.size();
    struct Caso {
        float s;
        std::size_t primera; // old sample the new stroke starts at
    };
    const Caso casos[] = {
        {0.0f, 0},
        {c.distancias[5], 5},                     // exactly on a sample
        {c.distancias[5] + 0.01f, 6},             // just after it
        {c.largo() - 0.05f, n - 2},               // inside the last segment: never the closing copy
        {c.largo() + c.distancias[3] - 0.01f, 3}, // wraps
        {-0.05f, n - 2},
    };
    for (const Caso& k : casos) {
        const Trazo d = c.desde(k.s);
        espera_valido(d);
        EXPECT_TRUE(d.cerrado);
        ASSERT_EQ(d.puntos.size(), n);
        EXPECT_EQ(d.puntos.front(), c.puntos[k.primera]) << k.s;
        EXPECT_EQ(d.alturas.front(), c.alturas[k.primera]) << k.s;
        EXPECT_NEAR(d.largo(), c.largo(), 1e-4f);
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(d.puntos[i], c.puntos[(i + k.primera) % (n - 1)]) << k.s;
    }

    const auto abierto = *Trazo::nuevo(V{{0, 0}, {1, 0}}, {}, false, false);
    EXPECT_EQ(abierto.desde(0.5f), abierto);

    const auto m = c.muestras();
    ASSERT_EQ(m.size(), n);
    EXPECT_EQ(m[7].s, c.distancias[7]);
    EXPECT_EQ(m[7].punto, c.puntos[7]);
}

TEST(Suavizar, PasadasSobreUnaCopiaDeLaAnterior) {
    H a = {0, 4, 0, 0};
    suavizar(std::span<float>(a), 1);
    EXPECT_EQ(a, (H{0, 2, 1, 0}));
    suavizar(std::span<float>(a), 1);
    EXPECT_EQ(a, (H{0, 1.25f, 1, 0}));

    H c = {0, 4, 0};
    suavizar_ciclico(std::span<float>(c), 1);
    EXPECT_EQ(c, (H{1, 2, 1}));

    V p = {{0, 0}, {1, 2}, {2, 0}};
    suavizar(p, 1);
    EXPECT_EQ(p, (V{{0, 0}, {1, 1}, {2, 0}}));

    // Lists shorter than 3 are left alone.
    V dos = {{0, 0}, {1, 1}};
    suavizar_ciclico(dos, 5);
    EXPECT_EQ(dos, (V{{0, 0}, {1, 1}}));
}

// --- operations on drawn strokes -----------------------------------------------------------------

TEST(Simplificar, DistanciaAlSegmentoYEmpates) {
    using I = std::vector<std::size_t>;
    struct Caso {
        const char* que;
        V puntos;
        float tolerancia;
        I guardados;
    };
    V recta;
    for (int i = 0; i <= 20; ++i) recta.push_back({0.25f * i, 0.5f * i});
    const Caso casos[] = {
        {"vacío", {}, 0.1f, {}},
        {"uno", {{1, 1}}, 0.1f, {0}},
        {"dos", {{1, 1}, {2, 2}}, 0.1f, {0, 1}},
        {"recta", recta, 0.01f, {0, 20}},
        {"justo en la tolerancia", {{0, 0}, {1, 0.1f}, {2, 0}}, 0.1f, {0, 2}},
        {"pasada la tolerancia", {{0, 0}, {1, 0.11f}, {2, 0}}, 0.1f, {0, 1, 2}},
        // (1, 1) and (2, 1) lie equally far: the split at the later one leaves (1, 1) within 0.5.
        {"empate", {{0, 0}, {1, 1}, {2, 1}, {3, 0}}, 0.5f, {0, 2, 3}},
        // Distances are to the segment: a point beyond the chord's end counts from that end.
        {"más allá del extremo", {{0, 0}, {3, 0.05f}, {1, 0}}, 0.5f, {0, 1, 2}},
        {"no finito", {{0, 0}, {nan, 5}, {2, 0}}, 0.1f, {0, 2}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(simplificar(c.puntos, c.tolerancia), c.guardados) << c.que;
}

TEST(Giro, SignoYGirosDeUnLazo) {
    EXPECT_FLOAT_EQ(giro({1, 0}, {0, 1}), PI / 2);
    EXPECT_FLOAT_EQ(giro({1, 0}, {0, -1}), -PI / 2);
    EXPECT_FLOAT_EQ(giro({2, 0}, {-1, 0}), PI);
    const std::vector<float> g = giros_cerrado(cuadrado);
    ASSERT_EQ(g.size(), 4u);
    for (float x : g) EXPECT_FLOAT_EQ(x, PI / 2);
    EXPECT_TRUE(giros_cerrado(V{}).empty());
}

TEST(Cierre, CortaDondeElTrazoVuelveAlInicio) {
    const V vuelta = {{0, 0}, {1, 0}, {2, 0}, {2, 1},    {2, 2},
                      {1, 2}, {0, 2}, {0, 1}, {0, 0.3f}, {0, 0.05f}};
    struct Caso {
        const char* que;
        V puntos;
        float d;
        std::optional<std::size_t> corte;
    };
    const Caso casos[] = {
        {"vuelve", vuelta, 0.3f, 9}, // the point 5 cm from the start is cut away
        {"cinco puntos", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0.01f}}, 0.3f, std::nullopt},
        {"no llega", vuelta, 0.05f, std::nullopt},         // e is not below d
        {"demasiado pequeño", vuelta, 1.5f, std::nullopt}, // extent under 2 d
        {"nunca por debajo de tres",
         {{0, 0}, {1, 0}, {1, 1}, {0, 0.05f}, {0, 0.02f}, {0.01f, 0}},
         0.3f,
         3},
        {"no finito", {{0, 0}, {1, 0}, {1, 1}, {nan, 1}, {nan, 0}, {nan, nan}}, 0.3f, std::nullopt},
    };
    for (const Caso& c : casos) EXPECT_EQ(cierre(c.puntos, c.d), c.corte) << c.que;
}

TEST(Coser, DoblaElFinalHaciaElInicio) {
    // The end already heads onto the start one gap away: nothing to do.
    const V recto = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 1.5f}, {0, 1}};
    V p = recto;
    coser(p);
    EXPECT_EQ(p, recto);

    // Otherwise the end lands one step before the start, on the line of its own heading.
    const V torcido = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 1.5f}, {0.5f, 1}};
    p = torcido;
    coser(p);
    const glm::vec2 g = glm::normalize(torcido[5] - torcido[4]);
    espera_cerca(p[5], torcido[0] - g * glm::distance(torcido[0], torcido[5]));
    EXPECT_EQ(p[0], torcido[0]);

    V corto = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0.5f, 1}};
    coser(corto);
    EXPECT_EQ(corto[4], glm::vec2(0.5f, 1));
}

TEST(Doblar, ReparteElCambioHaciaAtras) {
    V p;
    for (int i = 0; i <= 10; ++i) p.push_back({0.2f * i, 0});
    const V antes = p;
    doblar(p, {2, 1});
    // 2 m long: the change reaches back a quarter of it, 0.5 m.
    EXPECT_EQ(p[10], glm::vec2(2, 1));
    EXPECT_NEAR(p[9].y, 0.648f, 1e-5f); // h = 0.6: h²(3 − 2h)
    EXPECT_NEAR(p[8].y, 0.104f, 1e-5f); // h = 0.2
    for (int i = 0; i <= 7; ++i) EXPECT_EQ(p[i], antes[i]) << i;

    V uno = {{3, 3}};
    doblar(uno, {1, 2});
    EXPECT_EQ(uno, (V{{1, 2}}));
    V nada;
    doblar(nada, {1, 2});
    EXPECT_TRUE(nada.empty());
    V q = antes;
    doblar(q, {nan, 0});
    EXPECT_EQ(q, antes);
}

// --- curves --------------------------------------------------------------------------------------

TEST(Curva, DosPuntosEsUnaRecta) {
    const Curva c = curva(V{{0, 0}, {1, 0}}, H{2, 4}, {}, {}, false);
    ASSERT_EQ(c.puntos.size(), 6u); // every 0.2 m, then the end point
    for (std::size_t j = 0; j < 5; ++j) {
        espera_cerca(c.puntos[j], {0.2f * j, 0});
        EXPECT_NEAR(c.alturas[j], 2.0f + 0.4f * j, 1e-5f);
    }
    EXPECT_EQ(c.puntos.back(), glm::vec2(1, 0));
    EXPECT_EQ(c.de_punto, (std::vector<std::size_t>(6, 0)));
    EXPECT_EQ(c.en_muestra, (std::vector<std::size_t>{0, 5}));

    EXPECT_EQ(curva(V{}, {}, {}, {}, true), Curva{});
    EXPECT_EQ(curva(V{{0, 0}, {nan, 1}, {2, 0}}, {}, {}, {}, false), Curva{});
    const Curva uno = curva(V{{1, 2}}, {}, {}, {}, true);
    EXPECT_EQ(uno.puntos, (V{{1, 2}}));
    EXPECT_EQ(uno.alturas, (H{1}));
}

TEST(Curva, EsquinasAfiladasYAlturasAcotadas) {
    const V l = {{0, 0}, {1, 0}, {1, 1}};
    // Flagged, the corner's tangents come from mirrored control points: both legs stay straight.
    const Curva aguda = curva(l, {}, {false, true}, {}, false);
    ASSERT_EQ(aguda.en_muestra[1], 5u);
    for (std::size_t j = 0; j < 5; ++j) EXPECT_NEAR(aguda.puntos[j].y, 0.0f, 1e-6f);
    for (std::size_t j = 5; j < aguda.puntos.size(); ++j)
        EXPECT_NEAR(aguda.puntos[j].x, 1.0f, 1e-6f);
    // Not flagged, the curve rounds the corner.
    const Curva redonda = curva(l, {}, {}, {}, false);
    float mayor = 0.0f;
    for (std::size_t j = 0; j < 5; ++j) mayor = std::max(mayor, std::abs(redonda.puntos[j].y));
    EXPECT_GT(mayor, 0.01f);

    // Heights never overshoot a span's end heights.
    const Curva c = curva(V{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, H{0, 0, 10, 10}, {}, {}, false);
    for (std::size_t j = 0; j < c.puntos.size(); ++j) {
        if (c.puntos[j].x < 0.999f) {
            EXPECT_EQ(c.alturas[j], 0.0f) << j;
        }
        if (c.puntos[j].x > 2.001f) {
            EXPECT_EQ(c.alturas[j], 10.0f) << j;
        }
        EXPECT_GE(c.alturas[j], 0.0f);
        EXPECT_LE(c.alturas[j], 10.0f);
    }
}

TEST(Curva, MarcasYMapasDeIndices) {
    // Every interior point marked and none a corner: the curve runs straight between the ends
    // and passes the marked points by, matched in order.
    const V ondas = {{0, 0}, {1, 0.3f}, {2, -0.3f}, {3, 0.3f}, {4, 0}};
    const std::vector<std::uint8_t> todas = {1, 1, 1, 1, 1};
    const Curva c = curva(ondas, {}, {}, todas, false);
    ASSERT_EQ(c.puntos.size(), 21u);
    for (const glm::vec2 q : c.puntos) EXPECT_NEAR(q.y, 0.0f, 1e-5f);
    EXPECT_EQ(c.en_muestra, (std::vector<std::size_t>{0, 5, 10, 15, 20}));
    for (std::size_t j = 0; j < 20; ++j) EXPECT_EQ(c.de_punto[j], j / 5) << j;
    EXPECT_EQ(c.de_punto[20], 3u);

    // A closed curve of 3 points: three spans, the first sample not repeated.
    const Curva tri = curva(V{{0, 0}, {1, 0}, {0, 1}}, {}, {}, {}, true);
    EXPECT_EQ(tri.puntos.size(), 5u + 8u + 5u);
    EXPECT_EQ(tri.en_muestra, (std::vector<std::size_t>{0, 5, 13}));
    espera_cerca(tri.puntos.front(), {0, 0});
    EXPECT_GT(glm::distance(tri.puntos.back(), glm::vec2(0, 0)), 0.1f);

    // A marked point on the closing span maps across the wrap: samples before it belong to the
    // span's first vertex, the rest to it.
    const V casa = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 1}};
    const Curva k = curva(casa, {}, {}, std::vector<std::uint8_t>{0, 0, 0, 0, 1}, true);
    const std::size_t desde = k.en_muestra[3], aqui = k.en_muestra[4];
    ASSERT_EQ(k.puntos.size(), 40u);
    EXPECT_EQ(desde, 30u);
    EXPECT_GT(aqui, desde);
    for (std::size_t j = desde + 1; j < k.puntos.size(); ++j)
        EXPECT_LE(glm::distance(k.puntos[aqui], casa[4]), glm::distance(k.puntos[j], casa[4]));
    for (std::size_t j = desde; j < aqui; ++j) EXPECT_EQ(k.de_punto[j], 3u);
    for (std::size_t j = aqui; j < k.puntos.size(); ++j) EXPECT_EQ(k.de_punto[j], 4u);
}

// --- reduction -----------------------------------------------------------------------------------

// A stroke as a hand draws it: points every few centimetres with a millimetre wobble.
V a_mano(const V& esquinas, float paso, std::uint32_t semilla) {
    V p;
    std::uint32_t x = semilla;
    const auto temblor = [&] {
        x = x * 1664525u + 1013904223u;
        return (static_cast<float>(x >> 8) / 16777216.0f - 0.5f) * 0.01f;
    };
    for (std::size_t i = 0; i + 1 < esquinas.size(); ++i) {
        const glm::vec2 a = esquinas[i], b = esquinas[i + 1];
        const int pasos = static_cast<int>(std::ceil(glm::distance(a, b) / paso));
        for (int j = 0; j < pasos; ++j)
            p.push_back(a + (b - a) * (static_cast<float>(j) / pasos) +
                        (j == 0 ? glm::vec2(0) : glm::vec2(temblor(), temblor())));
    }
    p.push_back(esquinas.back());
    return p;
}

std::size_t contar_esquinas(const std::vector<Reducido>& r) {
    std::size_t n = 0;
    for (const Reducido& x : r) n += x.esquina;
    return n;
}

TEST(Reducir, TrazosPequenosSinReducir) {
    const auto dos = reducir(V{{0, 0}, {0.1f, 0}}, H{3}, false, 0.1f);
    EXPECT_EQ(dos, (std::vector<Reducido>{{{0, 0}, 3, false}, {{0.1f, 0}, 3, false}}));

    const V tri = {{0, 0}, {0.1f, 0}, {0, 0.1f}};
    const auto cerrado = reducir(tri, {}, true, 0.1f);
    ASSERT_EQ(cerrado.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(cerrado[i].punto, tri[i]);
        EXPECT_TRUE(cerrado[i].esquina);
    }
    EXPECT_TRUE(reducir(V{}, {}, false, 0.1f).empty());

    // Beyond the longest stroke: back as given.
    const auto largo = reducir(V{{0, 0}, {nan, 0}, {2e5f, 0}}, {}, false, 0.1f);
    EXPECT_EQ(largo, (std::vector<Reducido>{{{0, 0}, 1, false}, {{2e5f, 0}, 1, false}}));
}

TEST(Reducir, RectaASusExtremos) {
    const auto r = reducir(a_mano({{0, 0}, {6, 3}}, 0.05f, 1), H{0.5f}, false, 0.1f);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].punto, glm::vec2(0, 0));
    EXPECT_EQ(r[1].punto, glm::vec2(6, 3));
    EXPECT_EQ(contar_esquinas(r), 0u);
    EXPECT_EQ(r[0].altura, 0.5f);
}

TEST(Reducir, GuardaLasEsquinasDibujadas) {
    // An L: the corner is one of the drawn points, flagged; the ends are never corners.
    const V l = a_mano({{0, 0}, {3, 0}, {3, 2}}, 0.05f, 2);
    const auto r = reducir(l, {}, false, 0.1f);
    ASSERT_EQ(contar_esquinas(r), 1u);
    EXPECT_FALSE(r.front().esquina);
    EXPECT_FALSE(r.back().esquina);
    for (const Reducido& x : r) {
        if (!x.esquina) continue;
        EXPECT_LT(glm::distance(x.punto, glm::vec2(3, 0)), 0.02f);
        EXPECT_NE(std::find(l.begin(), l.end(), x.punto), l.end());
    }
    EXPECT_LE(r.size(), 5u);

    // Two sharp turns 0.3 m apart: only the sharper becomes a corner.
    const auto z =
        reducir(a_mano({{0, 0}, {2, 0}, {2, 0.3f}, {4, 1.3f}}, 0.05f, 3), {}, false, 0.1f);
    ASSERT_EQ(contar_esquinas(z), 1u);
    for (const Reducido& x : z)
        if (x.esquina) {
            EXPECT_LT(glm::distance(x.punto, glm::vec2(2, 0)), 0.06f);
        }

    // A closed square comes back as its four corners.
    const V c = a_mano({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0.05f}}, 0.05f, 4);
    const auto sq = reducir(c, {}, true, 0.1f);
    ASSERT_EQ(sq.size(), 4u);
    const V esperadas = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(sq[i].esquina);
        EXPECT_LT(glm::distance(sq[i].punto, esperadas[i]), 0.02f);
    }
}

TEST(Reducir, LazoRedondoYAlturas) {
    // A round loop: no corners, at least three points, all on the circle.
    V circulo;
    for (int i = 0; i < 120; ++i)
        circulo.push_back(3.0f * glm::vec2(std::cos(i * PI / 60), std::sin(i * PI / 60)));
    const auto r = reducir(circulo, {}, true, 0.1f);
    EXPECT_GE(r.size(), 3u);
    EXPECT_LT(r.size(), 30u);
    EXPECT_EQ(contar_esquinas(r), 0u);
    for (const Reducido& x : r) EXPECT_NEAR(glm::length(x.punto), 3.0f, 0.05f);

    // Heights never move the points, but a bump along a flat path keeps more of them.
    const V recta = {{0, 0}, {2.5f, 0}, {5, 0}, {7.5f, 0}, {10, 0}};
    EXPECT_EQ(reducir(recta, H{1, 1, 1, 1, 1}, false, 0.1f).size(), 2u);
    const auto bache = reducir(recta, H{0, 0, 2, 0, 0}, false, 0.1f);
    EXPECT_GT(bache.size(), 2u);
    for (const Reducido& x : bache) EXPECT_EQ(x.punto.y, 0.0f);
}

} // namespace
} // namespace muros::trazo
