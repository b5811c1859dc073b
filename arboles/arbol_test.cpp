#include "arboles/arbol.hpp"
#include "arboles/arboles_test.hpp"
#include "motor/comprobar_test.hpp"
#include "muros/generar.hpp"

#include <gtest/gtest.h>

namespace arboles {
namespace {

Arbol arbol(std::uint64_t semilla, float alto, std::uint8_t paleta = 0, float x = 0.0f,
            float z = 0.0f) {
    return {x, z, semilla, alto, paleta};
}

bool finita(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The facts every tree keeps, over heights and seeds: 2 to 6 branches, the crown top 0.97..1.02
// of the height up and above its top lobe, the trunk disc, the trunk's foot below the ground, at
// most round(alto²·area·60) cards, 135 core vertices a lobe, nothing non-finite, unit normals.
TEST(Arbol, LoQueCadaArbolCumple) {
    for (std::uint64_t s = 0; s < 24; ++s) {
        const float alto = prueba::ALTOS[s % 4];
        const Arbol a = arbol(s * 7919, alto, 0, 1.5f, -4.0f);
        const Generado g = a.generar();
        const prueba::Crecido c = prueba::crecido(a.semilla);
        EXPECT_EQ(g.ramas, c.esqueleto.ramas.size());
        EXPECT_GE(g.ramas, 2u);
        EXPECT_LE(g.ramas, 6u);
        EXPECT_GE(g.cima.y, 0.97f * alto);
        EXPECT_LT(g.cima.y, 1.02f * alto);
        EXPECT_FLOAT_EQ(g.radio_tronco, 0.066f * alto);
        // The crown top stands over the canopy.
        EXPECT_LT(
            c.copa.distancia((g.cima - glm::vec3(a.x, 0.0f, a.z)) / alto - glm::vec3(0, 0.01f, 0)),
            0.0f);
        // The trunk's first ring is centred 0.012·alto below the foot.
        glm::vec3 centro(0.0f);
        for (std::size_t j = 0; j < 20; ++j) centro += g.corteza.vertices[j].posicion;
        EXPECT_LT(centro.y / 20.0f, 0.0f);
        EXPECT_LE(g.hojas.size(),
                  static_cast<std::size_t>(std::lround(alto * alto * c.copa.area * 60.0f)));
        EXPECT_GT(g.hojas.size(), static_cast<std::size_t>(alto * alto * c.copa.area * 30.0f));
        EXPECT_EQ(g.nucleo.malla.vertices.size(), 135u * c.copa.bultos.size());
        EXPECT_EQ(g.nucleo.oclusion.size(), g.nucleo.malla.vertices.size());
        EXPECT_EQ(motor::comprobar::normales_unitarias(g.corteza), "") << s;
        EXPECT_EQ(motor::comprobar::normales_unitarias(g.nucleo.malla), "") << s;
        EXPECT_EQ(motor::comprobar::indices_validos(g.corteza), "");
        EXPECT_EQ(motor::comprobar::indices_validos(g.nucleo.malla), "");
        for (const hojas::Hoja& h : g.hojas) {
            ASSERT_TRUE(finita(h.posicion) && finita(h.centro) && finita(h.normal) &&
                        finita(h.color));
            ASSERT_TRUE(std::isfinite(h.sombra) && std::isfinite(h.fondo));
        }
    }
}

// The same record gives the same tree; palette bytes 2 and up read as 0; palette 1 changes the
// colours and nothing else.
TEST(Arbol, Paletas) {
    const Generado cero = arbol(42, 5.0f, 0).generar();
    EXPECT_EQ(arbol(42, 5.0f, 0).generar(), cero);
    for (const std::uint8_t p : {2, 7, 255}) EXPECT_EQ(arbol(42, 5.0f, p).generar(), cero);
    const Generado uno = arbol(42, 5.0f, 1).generar();
    ASSERT_EQ(uno.hojas.size(), cero.hojas.size());
    EXPECT_EQ(uno.corteza, cero.corteza);
    for (std::size_t i = 0; i < uno.hojas.size(); ++i) {
        EXPECT_EQ(uno.hojas[i].posicion, cero.hojas[i].posicion);
        EXPECT_EQ(uno.hojas[i].tamano, cero.hojas[i].tamano);
    }
    EXPECT_NE(uno.hojas[0].color, cero.hojas[0].color);
    EXPECT_NE(uno.nucleo.malla.vertices[0].color, cero.nucleo.malla.vertices[0].color);
    EXPECT_EQ(uno.nucleo.malla.indices, cero.nucleo.malla.indices);
}

// Moving the tree only translates it.
TEST(Arbol, MoverSoloTraslada) {
    const Generado aqui = arbol(5, 6.0f).generar();
    const glm::vec3 d(12.5f, 0.0f, -7.25f);
    const Generado alli = arbol(5, 6.0f, 0, d.x, d.z).generar();
    const auto igual = [&](glm::vec3 a, glm::vec3 b) { return glm::length(b - a - d) < 1e-4f; };
    ASSERT_EQ(alli.corteza.vertices.size(), aqui.corteza.vertices.size());
    EXPECT_EQ(alli.corteza.indices, aqui.corteza.indices);
    for (std::size_t i = 0; i < aqui.corteza.vertices.size(); ++i) {
        EXPECT_TRUE(igual(aqui.corteza.vertices[i].posicion, alli.corteza.vertices[i].posicion));
        EXPECT_LT(glm::length(aqui.corteza.vertices[i].color - alli.corteza.vertices[i].color),
                  1e-4f);
        EXPECT_LT(glm::length(aqui.corteza.vertices[i].normal - alli.corteza.vertices[i].normal),
                  1e-2f);
    }
    ASSERT_EQ(alli.hojas.size(), aqui.hojas.size());
    for (std::size_t i = 0; i < aqui.hojas.size(); ++i) {
        EXPECT_TRUE(igual(aqui.hojas[i].posicion, alli.hojas[i].posicion));
        EXPECT_TRUE(igual(aqui.hojas[i].centro, alli.hojas[i].centro));
        EXPECT_EQ(aqui.hojas[i].normal, alli.hojas[i].normal);
        EXPECT_EQ(aqui.hojas[i].color, alli.hojas[i].color);
    }
    ASSERT_EQ(alli.nucleo.malla.vertices.size(), aqui.nucleo.malla.vertices.size());
    for (std::size_t i = 0; i < aqui.nucleo.malla.vertices.size(); ++i)
        EXPECT_TRUE(
            igual(aqui.nucleo.malla.vertices[i].posicion, alli.nucleo.malla.vertices[i].posicion));
    EXPECT_EQ(alli.nucleo.oclusion, aqui.nucleo.oclusion);
    EXPECT_TRUE(igual(aqui.cima, alli.cima));
    EXPECT_EQ(alli.radio_tronco, aqui.radio_tronco);
}

// Doubling the height doubles the shape (but not what is set in metres: the flare at the foot
// and the ring sizes of thin branches), keeps the card sizes and asks for four times the cards.
TEST(Arbol, DobleAlto) {
    const Generado a = arbol(9, 3.0f).generar();
    const Generado b = arbol(9, 6.0f).generar();
    EXPECT_FLOAT_EQ(b.radio_tronco, 2.0f * a.radio_tronco);
    EXPECT_FLOAT_EQ(b.cima.y, 2.0f * a.cima.y);
    const float area = prueba::crecido(9).copa.area;
    EXPECT_EQ(std::lround(36.0f * area * 60.0f), std::lround(4.0f * 9.0f * area * 60.0f));
    EXPECT_NEAR(static_cast<float>(b.hojas.size()) / static_cast<float>(a.hojas.size()), 4.0f,
                0.1f);
    for (const Generado* g : {&a, &b})
        for (const hojas::Hoja& h : g->hojas) {
            EXPECT_GE(h.tamano, 0.1615f);
            EXPECT_LT(h.tamano, 0.2185f);
        }
}

// Records no tree can be grown from give the empty result, not a crash or a flood of cards.
TEST(Arbol, EntradasRotas) {
    for (const Arbol& a :
         {arbol(1, 0.0f), arbol(1, -3.0f), arbol(1, NAN), arbol(1, INFINITY), arbol(1, 1e9f),
          arbol(1, 4.0f, 0, NAN), arbol(1, 4.0f, 0, 0.0f, INFINITY), arbol(1, 4.0f, 0, 3e30f)})
        EXPECT_EQ(a.generar(), Generado());
    // The height limit is the tree's cap: the tallest tree holds far less than one object may.
    const Generado alto = arbol(1, hojas::ALTO_MAXIMO).generar();
    EXPECT_FALSE(alto.hojas.empty());
    EXPECT_LE(static_cast<double>(alto.hojas.size()), muros::PIEZAS_MAXIMAS / 2.0);
    EXPECT_LE(static_cast<double>(alto.corteza.vertices.size() + alto.nucleo.malla.vertices.size()),
              muros::VERTICES_MAXIMOS / 2.0);
}

// The exact bytes of trees of 3, 4.5, 6 and 8 m from 30 seeds (palettes 0 and 1, feet apart).
// Any change meant to keep the trees keeps this print; a change meant to alter them updates it.
TEST(Arbol, HuellaDeLaSalida) {
    prueba::Huella h;
    for (std::uint64_t s = 0; s < 30; ++s)
        for (const float alto : prueba::ALTOS) {
            const Arbol a =
                arbol(s * 0x9e3779b97f4a7c15ull + 17, alto, static_cast<std::uint8_t>(s % 2),
                      3.0f * static_cast<float>(s), -1.5f * alto);
            h.generado(a.generar());
        }
    EXPECT_EQ(h.h, 0x196c2a7026a1624full);
}

} // namespace
} // namespace arboles
