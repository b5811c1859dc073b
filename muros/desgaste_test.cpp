#include "muros/desgaste.hpp"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <thread>
#include <vector>

namespace muros::desgaste {
namespace {

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NAN_F = std::numeric_limits<float>::quiet_NaN();

// The centre of cell (0, 0, 0) of a record at the origin.
const glm::vec3 CENTRO(0.125f, 0.125f, 0.125f);

std::int8_t byte_en(const Desgaste& d, Clave c) {
    const Capa* capa = d.primera();
    return capa ? capa->valor(c) : std::int8_t{0};
}

// One stroke: a single dab measured against the record as it was.
bool pincelada(Desgaste& d, glm::vec3 centro, bool borrar, float radio) {
    const Desgaste antes = d;
    return d.pintar(centro, borrar, antes, radio);
}

bool mismos_bits(glm::vec3 a, glm::vec3 b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(Desgaste, BytesSegunDistanciaAlPincel) {
    // Radius 2.5 m from a cell centre: the cell n steps along +x lies at n / 10 of the radius.
    Desgaste d;
    ASSERT_TRUE(pincelada(d, CENTRO, false, 2.5f));
    struct Caso {
        Clave c;
        int q;
    };
    const Caso casos[] = {
        {{0, 0, 0}, 42}, {{4, 0, 0}, 42},  {{0, -4, 0}, 42}, {{5, 0, 0}, 41},
        {{0, 0, 6}, 35}, {{-7, 0, 0}, 24}, {{8, 0, 0}, 13},  {{9, 0, 0}, 4},
        {{10, 0, 0}, 0}, {{9, 3, 0}, 1},   {{9, 4, 0}, 0},   {{11, 0, 0}, 0},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(byte_en(d, c.c), c.q) << c.c.i << "," << c.c.j << "," << c.c.k;

    // Every cell within 0.45 r is a full coat; nothing beyond about 0.965 r is stored.
    for (int i = -5; i <= 5; ++i)
        for (int j = -5; j <= 5; ++j)
            for (int k = -5; k <= 5; ++k)
                if (i * i + j * j + k * k <= 20) {
                    EXPECT_EQ(byte_en(d, {i, j, k}), 42);
                }
    for (const Celda& c : d.primera()->celdas()) {
        const float e = glm::length(glm::vec3(c.clave.i, c.clave.j, c.clave.k) * 0.25f) / 2.5f;
        EXPECT_LT(e, 0.966f);
        EXPECT_NE(c.q, 0);
    }
}

TEST(Desgaste, UnaPinceladaNoSumaAlRepetirVariasSi) {
    Desgaste d;
    const Desgaste antes = d;
    ASSERT_TRUE(d.pintar(CENTRO, false, antes, 1.0f));
    const Desgaste una = d;
    // The same dab and a nearby one in the same stroke change nothing already reached.
    EXPECT_FALSE(d.pintar(CENTRO, false, antes, 1.0f));
    EXPECT_EQ(d, una);
    EXPECT_EQ(d.capas, una.capas); // untouched, still shared
    ASSERT_TRUE(d.pintar(CENTRO + glm::vec3(0.5f, 0, 0), false, antes, 1.0f));
    EXPECT_EQ(byte_en(d, {0, 0, 0}), 42);
    EXPECT_EQ(byte_en(d, {2, 0, 0}), 42);

    // A dab that reaches no cell centre leaves a clean record clean: no empty layer appears.
    Desgaste limpio;
    EXPECT_FALSE(limpio.pintar({0.0f, 0.0f, 0.0f}, false, limpio, 0.01f));
    EXPECT_EQ(limpio.capas, nullptr);

    // New strokes add up to three coats and stop there.
    const int esperados[] = {42, 84, 126, 127, 127};
    Desgaste e;
    for (const int q : esperados) {
        pincelada(e, CENTRO, false, 1.0f);
        EXPECT_EQ(byte_en(e, {0, 0, 0}), q);
    }
}

TEST(Desgaste, BorrarLlegaAMenosUnoYQuitaLosCeros) {
    // Erasing a clean record goes below clean, to −1 at most.
    Desgaste d;
    ASSERT_TRUE(pincelada(d, CENTRO, true, 1.0f));
    EXPECT_EQ(byte_en(d, {0, 0, 0}), -42);
    pincelada(d, CENTRO, true, 1.0f); // the rim goes on falling, the centre cannot
    EXPECT_EQ(byte_en(d, {0, 0, 0}), -42);

    // One coat erased by one stroke returns to 0: the cells are removed, not stored as 0.
    Desgaste e;
    ASSERT_TRUE(pincelada(e, CENTRO, false, 1.0f));
    ASSERT_TRUE(pincelada(e, CENTRO, true, 1.0f));
    EXPECT_EQ(byte_en(e, {0, 0, 0}), 0);
    for (const Celda& c : e.primera()->celdas()) EXPECT_NE(c.q, 0);

    // Painting never lowers a cell, even measured against a cleaner snapshot.
    Desgaste f;
    pincelada(f, CENTRO, false, 1.0f);
    pincelada(f, CENTRO, false, 1.0f);
    EXPECT_EQ(byte_en(f, {0, 0, 0}), 84);
    EXPECT_FALSE(f.pintar(CENTRO, false, Capas{}, 1.0f));
    EXPECT_EQ(byte_en(f, {0, 0, 0}), 84);
    ASSERT_TRUE(pincelada(f, CENTRO, true, 1.0f));
    EXPECT_EQ(byte_en(f, {0, 0, 0}), 42);
}

TEST(Desgaste, CopiasCompartenHastaQueUnaSeEscribe) {
    Desgaste a;
    EXPECT_EQ(a, Desgaste{});
    pincelada(a, CENTRO, false, 1.0f);
    Desgaste b = a;
    EXPECT_EQ(a.capas, b.capas);
    EXPECT_EQ(a, b);

    const std::vector<Celda> antes = a.primera()->celdas();
    ASSERT_TRUE(pincelada(b, CENTRO + glm::vec3(1.0f, 0, 0), false, 1.0f));
    EXPECT_NE(a.capas, b.capas);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.primera()->celdas(), antes);

    // Equal contents in different lists are equal; different origins are not.
    Desgaste c;
    pincelada(c, CENTRO, false, 1.0f);
    EXPECT_NE(c.capas, a.capas);
    EXPECT_EQ(c, a);
    c.origen.x = 0.5f;
    EXPECT_NE(c, a);
    Desgaste n;
    n.origen.y = NAN_F;
    EXPECT_NE(n, n);

    // An empty layer list is not the same as no list at all once a layer exists.
    Desgaste vacio;
    pincelada(vacio, CENTRO, false, 1.0f);
    pincelada(vacio, CENTRO, true, 1.0f);
    EXPECT_FALSE(vacio.pintado());
    EXPECT_NE(vacio, Desgaste{});
}

TEST(Desgaste, CapaOrdenadaSinCeros) {
    Capa c;
    c.poner({1, 0, 0}, 5);
    c.poner({-1, 7, 2}, -3);
    c.poner({1, -2, 9}, 8);
    c.poner({0, 0, 0}, 0);
    c.poner({1, 0, 0}, 6);
    const std::vector<Celda> esperadas = {{{-1, 7, 2}, -3}, {{1, -2, 9}, 8}, {{1, 0, 0}, 6}};
    EXPECT_EQ(c.celdas(), esperadas);
    EXPECT_EQ(c.valor({1, -2, 9}), 8);
    EXPECT_EQ(c.valor({1, -2, 8}), 0);
    c.poner({1, -2, 9}, 0);
    EXPECT_EQ(c.celdas().size(), 2u);
}

TEST(Desgaste, CopiasEnVariosHilos) {
    Desgaste base;
    pincelada(base, CENTRO, false, 1.5f);
    const glm::vec3 color = base.color_pieza(CENTRO, {0.5f, 0.4f, 0.3f}, 0.0f, 1.0f);

    std::vector<Desgaste> copias(4, base);
    std::vector<glm::vec3> leidos(4);
    std::vector<std::thread> hilos;
    for (int h = 0; h < 4; ++h) {
        hilos.emplace_back([&, h] {
            for (int n = 0; n < 50; ++n)
                leidos[h] = base.color_pieza(CENTRO, {0.5f, 0.4f, 0.3f}, 0.0f, 1.0f);
            pincelada(copias[h], CENTRO + glm::vec3(0.0f, 2.0f + h, 0.0f), false, 1.0f);
        });
    }
    for (auto& h : hilos) h.join();
    for (int h = 0; h < 4; ++h) {
        EXPECT_TRUE(mismos_bits(leidos[h], color));
        EXPECT_NE(copias[h].capas, base.capas);
        EXPECT_EQ(byte_en(copias[h], copias[h].celda(CENTRO + glm::vec3(0, 2.0f + h, 0))), 42);
        EXPECT_EQ(byte_en(base, base.celda(CENTRO + glm::vec3(0, 2.0f + h, 0))), 0);
    }
}

TEST(Desgaste, JuntarGuardaLaMayorMagnitud) {
    Desgaste a, b;
    pincelada(a, CENTRO, false, 1.0f);
    pincelada(a, CENTRO, false, 1.0f); // 84 at the centre
    pincelada(b, CENTRO, true, 1.0f);  // −42 at the centre
    pincelada(b, CENTRO + glm::vec3(3.0f, 0, 0), false, 1.0f);

    Desgaste ab = a;
    ab.juntar(b);
    EXPECT_EQ(byte_en(ab, {0, 0, 0}), 84);
    EXPECT_EQ(byte_en(ab, {12, 0, 0}), 42); // absent here, taken from b
    Desgaste ba = b;
    ba.juntar(a);
    EXPECT_EQ(byte_en(ba, {0, 0, 0}), 84);
    EXPECT_EQ(ab, ba);
    EXPECT_EQ(a.primera()->valor({12, 0, 0}), 0); // a itself untouched

    // Cells of a grid laid from another origin land in this grid by their centres.
    Desgaste c;
    c.origen = {0.25f, 0.0f, -0.5f};
    pincelada(c, c.origen + CENTRO, false, 0.3f);
    ASSERT_EQ(c.primera()->celdas().size(), 7u);
    Desgaste d;
    d.juntar(c);
    EXPECT_EQ(d.primera()->celdas().size(), 7u);
    EXPECT_EQ(byte_en(d, {1, 0, -2}), c.primera()->valor({0, 0, 0}));
    EXPECT_EQ(byte_en(d, {2, 0, -2}), c.primera()->valor({1, 0, 0}));

    // Nothing painted in the other: not even copied. A record merged into itself is unchanged.
    Desgaste e = a;
    const Capas antes = e.capas;
    e.juntar(Desgaste{});
    e.juntar(Desgaste{std::make_shared<const Lista>(Lista{{Tipo::Verdin, Capa{}}})});
    EXPECT_EQ(e.capas, antes);
    e.juntar(e);
    EXPECT_EQ(e, a);
}

TEST(Desgaste, CantidadParaColorear) {
    Desgaste limpio;
    EXPECT_EQ(limpio.cantidad(CENTRO, 0.3f, 0.5f), 0.3f);

    Desgaste una, cuatro, borrado;
    pincelada(una, CENTRO, false, 1.5f);
    for (int n = 0; n < 4; ++n) pincelada(cuatro, CENTRO, false, 1.5f);
    pincelada(borrado, CENTRO, true, 1.5f);
    const glm::vec3 p = CENTRO + glm::vec3(0.1f, 0.05f, -0.07f);
    // Deep inside a coat the threshold is passed whatever the noise, given a full bias.
    EXPECT_EQ(una.cantidad(p, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(una.cantidad(p, 0.25f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(cuatro.cantidad(p, 0.0f, 1.0f), 1.8f);
    EXPECT_EQ(borrado.cantidad(p, 0.6f, 1.0f), 0.0f);
    // Away from the paint the base comes back.
    EXPECT_EQ(una.cantidad(p + glm::vec3(5.0f, 0, 0), 0.25f, 1.0f), 0.25f);
    // A softness of 0 is a hard threshold, not a division by zero.
    EXPECT_EQ(una.cantidad_con(p, 0.0f, 1.0f, 0.0f), 1.0f);
    // Bad points read as unpainted.
    EXPECT_EQ(una.cantidad(glm::vec3(NAN_F, 0, 0), 0.4f, 0.5f), 0.4f);
    EXPECT_EQ(una.cantidad(glm::vec3(INF, 0, 0), 0.4f, 0.5f), 0.4f);
    EXPECT_EQ(una.cantidad(glm::vec3(3e38f, -3e38f, 1e9f), 0.4f, 0.5f), 0.4f);
}

TEST(Desgaste, ColoresIntactosDondeNadaSePinto) {
    const glm::vec3 c(0.3137f, 0.2f, 0.1059f);
    Desgaste limpio, pintado;
    pincelada(pintado, CENTRO, false, 1.0f);
    const glm::vec3 lejos(10.0f, 1.0f, -4.0f);
    for (const Desgaste* d : {&limpio, &pintado}) {
        EXPECT_TRUE(mismos_bits(d->color_pieza(lejos, c, 0.0f, 1.2f), c));
        EXPECT_TRUE(mismos_bits(d->color_revoco(lejos, c, 0.0f, 1.2f), c));
        EXPECT_TRUE(mismos_bits(d->color_pieza(glm::vec3(NAN_F), c, 0.0f, 1.0f), c));
    }
    EXPECT_TRUE(mismos_bits(limpio.color_pieza(CENTRO, c, 0.0f, 1.0f), c));

    // Where painted, both rules move the colour, and stay finite even from odd colours.
    for (const glm::vec3 base : {c, glm::vec3(-0.2f, 0.0f, 2.0f)}) {
        const glm::vec3 piedra = pintado.color_pieza(CENTRO, base, 0.0f, 1.75f);
        const glm::vec3 revoco = pintado.color_revoco(CENTRO, base, 0.0f, 1.75f);
        EXPECT_FALSE(mismos_bits(piedra, base));
        EXPECT_FALSE(mismos_bits(revoco, base));
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(std::isfinite(piedra[i]) && piedra[i] >= 0.0f);
            EXPECT_TRUE(std::isfinite(revoco[i]) && revoco[i] >= 0.0f);
        }
    }
    // A base amount alone weathers plaster even where nothing is painted.
    EXPECT_FALSE(mismos_bits(limpio.color_revoco(lejos, c, 1.0f, 1.75f), c));
}

TEST(Desgaste, AgarreYVerdin) {
    struct Caso {
        bool flag;
        float a, t, g;
    };
    const Caso casos[] = {
        {false, 5.0f, 5.0f, 1.0f},   {true, 5.0f, 5.0f, 1.4f},  {false, 0.0f, 5.0f, 1.4f},
        {false, 5.0f, 0.0f, 1.35f},  {true, 0.0f, 0.0f, 2.45f}, {false, 0.6f, 0.35f, 1.375f},
        {false, NAN_F, -INF, 1.35f},
    };
    for (const Caso& c : casos) EXPECT_FLOAT_EQ(agarre(c.flag, c.a, c.t), c.g) << c.a << " " << c.t;

    const glm::vec3 c(0.4f, 0.3f, 0.2f);
    EXPECT_TRUE(mismos_bits(verdin(c, 0.0f, 1.0f), c));
    // The tint is capped at 0.7 once the amount is high, however large the factor.
    EXPECT_TRUE(mismos_bits(verdin(c, 1.8f, 10.0f), verdin(c, 1.8f, 100.0f)));
    const float L = (0.2126f * 0.4f + 0.7152f * 0.3f + 0.0722f * 0.2f) / 0.17504999f;
    const glm::vec3 v = verdin(c, 1.8f, 10.0f);
    EXPECT_FLOAT_EQ(v.y, 0.3f * 0.3f + 0.7f * L * 0.2f);
    EXPECT_GT(v.y, v.x); // greener
}

TEST(Desgaste, AplicarPiezasPorColumnas) {
    using motor::piezas::Pieza;
    const auto pieza = [](float x, float y, float z) {
        return Pieza{0, {x, y, z}, glm::vec3(1.0f), glm::quat(1, 0, 0, 0), {0.5f, 0.45f, 0.4f}};
    };
    // A column of three stones, a taller neighbour one column away on one side and a tall stone
    // two columns away on the other, which must not count.
    std::vector<Pieza> piezas = {pieza(0.1f, 0.2f, 0.1f), pieza(0.1f, 0.6f, 0.1f),
                                 pieza(0.1f, 1.0f, 0.1f), pieza(0.4f, 1.05f, 0.1f),
                                 pieza(-0.5f, 3.0f, 0.1f)};

    const std::vector<Pieza> originales = piezas;
    Desgaste limpio;
    limpio.aplicar_piezas(piezas);
    EXPECT_EQ(std::memcmp(piezas.data(), originales.data(), sizeof(Pieza) * piezas.size()), 0);

    Desgaste d;
    pincelada(d, {0.0f, 1.0f, 0.1f}, false, 4.0f);
    d.aplicar_piezas(piezas);
    EXPECT_NE(piezas[0].color, originales[0].color);
    const auto agarre_de = [](float y, bool arriba) {
        const float G = std::min(std::max(1.0f - y / 1.2f, 0.0f), 1.0f);
        return 1.0f + 0.4f * G * G * (3.0f - 2.0f * G) + (arriba ? 0.35f : 0.0f);
    };
    const bool arriba[] = {false, false, true, true, true};
    for (std::size_t i = 0; i < piezas.size(); ++i) {
        const glm::vec3 esperado = d.color_pieza(originales[i].posicion, originales[i].color, 0.0f,
                                                 agarre_de(originales[i].posicion.y, arriba[i]));
        EXPECT_TRUE(mismos_bits(piezas[i].color, esperado)) << i;
        EXPECT_EQ(piezas[i].posicion, originales[i].posicion);
    }
}

TEST(Desgaste, EntradaMala) {
    Desgaste d;
    pincelada(d, CENTRO, false, 1.0f);
    const Desgaste antes = d;
    for (const glm::vec3 c : {glm::vec3(NAN_F, 0, 0), glm::vec3(0, INF, 0)}) {
        EXPECT_FALSE(d.pintar(c, false, antes, 1.0f));
    }
    for (const float r : {0.0f, -1.0f, NAN_F, INF}) EXPECT_FALSE(d.pintar(CENTRO, false, antes, r));
    EXPECT_EQ(d.capas, antes.capas);

    // A huge brush is capped and ends.
    Desgaste grande;
    ASSERT_TRUE(pincelada(grande, CENTRO, false, 1e9f));
    for (const Celda& c : grande.primera()->celdas()) {
        ASSERT_LE(std::abs(c.clave.i), 4 * RADIO_MAX + 1);
    }

    // Far points saturate their cells instead of overflowing.
    Desgaste lejano;
    const glm::vec3 p(3e38f, -3e38f, 1e12f);
    EXPECT_EQ(lejano.celda(p).i, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(lejano.celda(p).j, std::numeric_limits<std::int32_t>::min());
    pincelada(lejano, p, false, 1.0f);
    EXPECT_TRUE(mismos_bits(lejano.color_pieza(p, glm::vec3(0.5f), 0.0f, 1.0f), glm::vec3(0.5f)));
}

} // namespace
} // namespace muros::desgaste
