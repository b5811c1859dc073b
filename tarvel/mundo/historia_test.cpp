#include "tarvel/mundo.hpp"
#include "tarvel/mundo/historia.hpp"
#include "tarvel/tarvel_test.hpp"

#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace tarvel::mundo {
namespace {

using historia::Estado;

// A world with two of each object, committed as its first step.
Mundo poblado() {
    Mundo m = Mundo::nuevo();
    for (std::uint64_t i = 0; i < 2; ++i) {
        const float d = 10.0f * static_cast<float>(i);
        m.poner_muro(prueba::muro_abierto(m.semilla_nueva(), 3, d));
        m.poner_edificio(prueba::casa(m.semilla_nueva(), 20.0f + d));
        m.poner_valla(prueba::valla(m.semilla_nueva(), 30.0f + d));
        m.poner_arbol(prueba::arbol(m.semilla_nueva(), -20.0f - d));
    }
    m.reiniciar_historia();
    return m;
}

const Estado& actual(const Mundo& m) {
    return m.historia.pasos[m.historia.actual].estado;
}

TEST(Historia, ConfirmarSinCambioNoAnadePaso) {
    Mundo m = poblado();
    m.confirmar_con(std::nullopt);
    m.confirmar_con(Ajuste{Ajuste::Tipo::Copa, Obra::arbol(0)});
    EXPECT_EQ(m.historia.pasos.size(), 1u);

    // Two steps, then the scene of step 1 shown again (as an undo leaves it): a commit without
    // change keeps the redo step.
    m.arboles[0].alto = 5.0f;
    m.confirmar_con(std::nullopt);
    m.arboles[0].alto = 6.0f;
    m.confirmar_con(std::nullopt);
    ASSERT_EQ(m.historia.pasos.size(), 3u);
    m.arboles[0].alto = 5.0f;
    m.historia.actual = 1;
    m.confirmar_con(std::nullopt);
    EXPECT_EQ(m.historia.pasos.size(), 3u);
    EXPECT_EQ(m.historia.actual, 1u);
    // A change now drops the redo step.
    m.arboles[1].alto = 3.0f;
    m.confirmar_con(std::nullopt);
    EXPECT_EQ(m.historia.pasos.size(), 3u);
    EXPECT_EQ(m.historia.actual, 2u);
    EXPECT_EQ(actual(m).arboles[1]->alto, 3.0f);
    EXPECT_EQ(actual(m).arboles[0]->alto, 5.0f);
}

TEST(Historia, EleccionesEnUnaFilaSeFunden) {
    Mundo m = poblado();
    const Ajuste copa0{Ajuste::Tipo::Copa, Obra::arbol(0)};
    // Right after a reset the first choice makes step 1: step 0 is never replaced.
    for (std::uint8_t p : {1, 0, 1}) {
        m.arboles[0].paleta = p;
        m.confirmar_con(copa0);
    }
    EXPECT_EQ(m.historia.pasos.size(), 2u);
    EXPECT_EQ(m.historia.pasos[1].accion, copa0);
    EXPECT_EQ(actual(m).arboles[0]->paleta, 1u);
    EXPECT_EQ(m.historia.pasos[0].estado.arboles[0]->paleta, 0u);

    // The same row of another object, and another row, are new steps.
    m.arboles[1].paleta = 1;
    m.confirmar_con(Ajuste{Ajuste::Tipo::Copa, Obra::arbol(1)});
    m.muros[0].piedra = 1;
    m.confirmar_con(Ajuste{Ajuste::Tipo::Piedra, Obra::muro(0)});
    m.edificios[0].piedra = 1;
    m.confirmar_con(Ajuste{Ajuste::Tipo::Piedra, Obra::edificio(0)});
    m.edificios[0].revoco = 2;
    m.confirmar_con(Ajuste{Ajuste::Tipo::Revoco, Obra::edificio(0)});
    EXPECT_EQ(m.historia.pasos.size(), 6u);

    // Merging happens only at the last step: after going back one, a choice on the undone row
    // makes a new step and drops the redo step.
    m.edificios[0].revoco = 0;
    m.historia.actual = 4;
    m.edificios[0].revoco = 3;
    m.confirmar_con(Ajuste{Ajuste::Tipo::Revoco, Obra::edificio(0)});
    EXPECT_EQ(m.historia.pasos.size(), 6u);
    EXPECT_EQ(m.historia.actual, 5u);
    EXPECT_EQ(actual(m).edificios[0]->revoco, 3u);
}

TEST(Historia, ComoMucho201Pasos) {
    Mundo m = poblado();
    for (int i = 0; i < 250; ++i) {
        m.arboles[0].alto = 2.5f + 0.01f * static_cast<float>(i);
        m.confirmar_con(std::nullopt);
    }
    EXPECT_EQ(m.historia.pasos.size(), historia::PASOS_MAXIMOS);
    EXPECT_EQ(m.historia.actual, 200u);
    // The oldest went: the first step kept is the scene after edit 49.
    EXPECT_EQ(m.historia.pasos[0].estado.arboles[0]->alto, 2.5f + 0.01f * 49.0f);
}

TEST(Historia, LasInstantaneasCompartenLoQueNoCambia) {
    Mundo m = poblado();
    const Estado& e0 = actual(m);
    ASSERT_EQ(e0.baldosas.size(), 400u);
    EXPECT_EQ(e0.baldosas[0]->size(), 64u * 64u);

    // Unchanged: every record and tile shared.
    auto [igual, cambio] = m.instantanea(&e0);
    EXPECT_FALSE(cambio);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(igual.muros[i], e0.muros[i]);
        EXPECT_EQ(igual.edificios[i], e0.edificios[i]);
        EXPECT_EQ(igual.vallas[i], e0.vallas[i]);
        EXPECT_EQ(igual.arboles[i], e0.arboles[i]);
    }
    EXPECT_EQ(igual.baldosas, e0.baldosas);

    // One fence changed and a path dab over the corner of four tiles (cells 640 are 0 m).
    m.vallas[1].alturas[0] = 1.5f;
    ASSERT_TRUE(m.caminos.pintar(false, 0.0f, 0.0f, 0.5f));
    auto [otro, cambio2] = m.instantanea(&e0);
    EXPECT_TRUE(cambio2);
    EXPECT_NE(otro.vallas[1], e0.vallas[1]);
    EXPECT_EQ(otro.vallas[0], e0.vallas[0]);
    EXPECT_EQ(otro.muros, e0.muros);
    EXPECT_EQ(otro.edificios, e0.edificios);
    EXPECT_EQ(otro.arboles, e0.arboles);
    std::vector<std::size_t> nuevas;
    for (std::size_t k = 0; k < 400; ++k) {
        if (otro.baldosas[k] != e0.baldosas[k]) {
            nuevas.push_back(k);
        }
    }
    // Tiles (9, 9), (10, 9), (9, 10), (10, 10) of 20 a side.
    EXPECT_EQ(nuevas, (std::vector<std::size_t>{189, 190, 209, 210}));

    // Deleting the first wall moves the second to index 0: it is copied.
    m.sacar(Obra::muro(0));
    auto [tras, cambio3] = m.instantanea(&e0);
    EXPECT_TRUE(cambio3);
    ASSERT_EQ(tras.muros.size(), 1u);
    EXPECT_NE(tras.muros[0], e0.muros[1]);
    EXPECT_EQ(*tras.muros[0], *e0.muros[1]);

    // With no previous snapshot everything is fresh and counts as changed.
    auto [suelta, cambio4] = m.instantanea(nullptr);
    EXPECT_TRUE(cambio4);
    EXPECT_NE(suelta.arboles[0], e0.arboles[0]);
}

TEST(Historia, IgualSalvoDesgaste) {
    const casas::Edificio a = prueba::casa(1);
    casas::Edificio b = a;
    ASSERT_TRUE(b.desgaste.pintar(glm::vec3(0.0f, 1.0f, 0.0f), false, a.desgaste, 1.0f));
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(historia::igual_salvo_desgaste(a, b));
    b.alto += 0.5f;
    EXPECT_FALSE(historia::igual_salvo_desgaste(a, b));

    // A weathering-only edit is a step of its own all the same.
    Mundo m = poblado();
    ASSERT_TRUE(m.edificios[1].desgaste.pintar(glm::vec3(30.0f, 1.0f, 0.0f), false,
                                               m.edificios[1].desgaste, 1.0f));
    m.confirmar_con(std::nullopt);
    EXPECT_EQ(m.historia.pasos.size(), 2u);
}

TEST(Historia, BaldosasIgualYEscribir) {
    caminos::Caminos c = caminos::Caminos::nuevo(12.5f, 0.125f); // 100 cells: 2 × 2 tiles
    ASSERT_EQ(c.lado, 100u);
    EXPECT_EQ(historia::baldosas_por_lado(100), 2u);
    EXPECT_EQ(historia::baldosa(100, 3), (caminos::Rectangulo{64, 64, 100, 100}));
    EXPECT_EQ(historia::baldosa(100, 1), (caminos::Rectangulo{64, 0, 100, 64}));
    std::iota(c.celdas.begin(), c.celdas.end(), std::uint8_t{0});

    Mundo m;
    m.caminos = c;
    m.reiniciar_historia();
    const Estado e = m.historia.pasos[0].estado;
    ASSERT_EQ(e.baldosas.size(), 4u);
    EXPECT_EQ(e.baldosas[3]->size(), 36u * 36u);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_TRUE(historia::igual(c, historia::baldosa(100, k), *e.baldosas[k]));
    }

    // Written back, a stored tile restores exactly its cells.
    caminos::Caminos d = c;
    d.celdas.assign(d.celdas.size(), 0);
    historia::escribir(d, historia::baldosa(100, 3), *e.baldosas[3]);
    for (std::uint32_t z = 0; z < 100; ++z) {
        for (std::uint32_t x = 0; x < 100; ++x) {
            const std::size_t i = std::size_t{z} * 100 + x;
            ASSERT_EQ(d.celdas[i], x >= 64 && z >= 64 ? c.celdas[i] : 0) << x << " " << z;
        }
    }
    EXPECT_FALSE(historia::igual(d, historia::baldosa(100, 0), *e.baldosas[0]));

    // Bad rectangles and blocks: clipped to the grid, an empty block is equal, nothing breaks.
    const std::vector<std::uint8_t> vacio;
    EXPECT_TRUE(historia::igual(c, {0, 0, 64, 64}, vacio));
    EXPECT_TRUE(historia::igual(c, {90, 90, 300, 300}, std::vector<std::uint8_t>(10, 7)));
    historia::escribir(d, {90, 90, 300, 300}, std::vector<std::uint8_t>(420, 9));
    EXPECT_EQ(d.celdas[90u * 100u + 99u], 9);
    historia::escribir(d, {5, 5, 5, 9}, std::vector<std::uint8_t>(4, 9));
    caminos::Caminos sin;
    historia::escribir(sin, {0, 0, 4, 4}, std::vector<std::uint8_t>(16, 1));
    EXPECT_TRUE(sin.celdas.empty());
}

} // namespace
} // namespace tarvel::mundo
