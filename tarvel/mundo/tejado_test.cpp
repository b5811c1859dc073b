#include "tarvel/mundo.hpp"
#include "tarvel/tarvel_test.hpp"

#include <gtest/gtest.h>
#include <limits>

namespace tarvel::mundo {
namespace {

// Wall loops for the roof tool, generated: a 4 m square inside an 8 m one (the inner one first
// in the list, the outer one after), a 2 m square too narrow for a roof at x = 20, an open wall
// along z = 10 and a closed wall of two points at z = −10.
Mundo lazos() {
    Mundo m = Mundo::nuevo();
    m.poner_muro(prueba::muro_cuadrado(1, 4.0f));
    m.poner_muro(prueba::muro_cuadrado(2, 8.0f));
    m.poner_muro(prueba::muro_cuadrado(3, 2.0f, 20.0f, 0.0f));
    m.poner_muro(prueba::muro_abierto(4, 4, 10.0f));
    muros::Muro dos = muros::Muro::por({{0.0f, -10.0f}, {3.0f, -10.0f}}, 5, 1.2f);
    dos.cerrado = true;
    m.poner_muro(std::move(dos));
    m.regenerar_todo();
    return m;
}

TEST(Tejado, ProponeSobreElLazoMasInterior) {
    Mundo m = lazos();
    EXPECT_TRUE(m.proponer_tejado(glm::vec2(0.5f, 0.5f)));
    ASSERT_TRUE(m.propuesta.has_value());
    EXPECT_EQ(m.propuesta->muro, 0u);
    EXPECT_EQ(m.propuesta->edificio, casas::Edificio::sobre(m.muros[0]));
    EXPECT_TRUE(m.propuesta->cabe);
    // The preview is the building generated as if appended among the others.
    Construida c =
        m.construir_en(0, m.propuesta->edificio, m.propuesta->edificio.solido(), false, 0);
    EXPECT_EQ(m.propuesta->generada, c.mostrada);

    // Within the same loop nothing is rebuilt.
    const auto tiempo = m.regenerado_en;
    EXPECT_FALSE(m.proponer_tejado(glm::vec2(-1.0f, 1.2f)));
    EXPECT_EQ(m.regenerado_en, tiempo);
    // Between the two loops: the outer one.
    EXPECT_TRUE(m.proponer_tejado(glm::vec2(3.5f, 0.0f)));
    EXPECT_EQ(m.propuesta->muro, 1u);
    // Outside every loop: dropped once.
    EXPECT_TRUE(m.proponer_tejado(glm::vec2(50.0f, 0.0f)));
    EXPECT_EQ(m.propuesta, std::nullopt);
    EXPECT_FALSE(m.proponer_tejado(glm::vec2(50.0f, 0.0f)));
    EXPECT_FALSE(m.proponer_tejado(std::nullopt));
    // Points that are not points count as none.
    ASSERT_TRUE(m.proponer_tejado(glm::vec2(0.5f, 0.5f)));
    EXPECT_TRUE(m.proponer_tejado(glm::vec2(std::numeric_limits<float>::quiet_NaN(), 0.5f)));
    EXPECT_EQ(m.propuesta, std::nullopt);
}

TEST(Tejado, NiMurosAbiertosNiLazosDeMenosDeTresPuntos) {
    Mundo m = lazos();
    // Under the open wall's span and inside the two-point wall's would-be loop.
    for (const glm::vec2 p : {glm::vec2(2.0f, 10.0f), glm::vec2(2.0f, 9.9f),
                              glm::vec2(1.5f, -10.0f), glm::vec2(1.5f, -9.99f)}) {
        EXPECT_FALSE(m.proponer_tejado(p));
        EXPECT_EQ(m.propuesta, std::nullopt);
    }
}

TEST(Tejado, UnLazoEstrechoNoCabeYNoSePone) {
    Mundo m = lazos();
    EXPECT_TRUE(m.proponer_tejado(glm::vec2(20.0f, 0.0f)));
    ASSERT_TRUE(m.propuesta.has_value());
    EXPECT_EQ(m.propuesta->muro, 2u);
    EXPECT_FALSE(m.propuesta->cabe);
    const std::uint64_t antes = prueba::huella(m);
    EXPECT_FALSE(m.poner_tejado());
    EXPECT_EQ(m.muros.size(), 5u);
    EXPECT_TRUE(m.edificios.empty());
    EXPECT_EQ(prueba::huella(m), antes);
    EXPECT_EQ(m.historia.pasos.size(), 1u);
}

// A closed wall loop that crosses itself (a figure eight of two wide lobes) gets no roof: the
// proposal over either lobe does not fit and a click places nothing.
TEST(Tejado, UnLazoQueSeCruzaNoCabeYNoSePone) {
    Mundo m = Mundo::nuevo();
    muros::Muro lazo = muros::Muro::por(
        {{0, 0}, {8, 0}, {8, 8}, {16, 8}, {16, 16}, {4, 16}, {4, -6}, {0, -6}}, 7, 1.2f);
    lazo.cerrado = true;
    m.poner_muro(std::move(lazo));
    m.regenerar_todo();
    const std::uint64_t antes = prueba::huella(m);
    for (const glm::vec2 p : {glm::vec2(2.0f, -3.0f), glm::vec2(10.0f, 12.0f)}) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        ASSERT_TRUE(m.proponer_tejado(p));
        ASSERT_TRUE(m.propuesta.has_value());
        EXPECT_FALSE(m.propuesta->cabe);
        EXPECT_FALSE(m.poner_tejado());
        EXPECT_EQ(m.muros.size(), 1u);
        EXPECT_TRUE(m.edificios.empty());
        EXPECT_EQ(prueba::huella(m), antes);
        EXPECT_EQ(m.historia.pasos.size(), 1u);
        ASSERT_TRUE(m.proponer_tejado(std::nullopt));
    }
}

TEST(Tejado, PonerCambiaElLazoPorElEdificioEnUnPaso) {
    Mundo m = lazos();
    EXPECT_FALSE(m.poner_tejado()); // no proposal
    ASSERT_TRUE(m.proponer_tejado(glm::vec2(0.5f, 0.5f)));
    const casas::Edificio propuesto = m.propuesta->edificio;
    const muros::Muro lazo = m.muros[0];
    ASSERT_TRUE(m.poner_tejado());
    EXPECT_EQ(m.propuesta, std::nullopt);
    ASSERT_EQ(m.muros.size(), 4u);
    EXPECT_EQ(m.muros[0], lazos().muros[1]); // the loop is gone, the others moved down
    ASSERT_EQ(m.edificios.size(), 1u);
    EXPECT_EQ(m.edificios[0], propuesto);
    EXPECT_EQ(m.seleccion, Obra::edificio(0));
    EXPECT_TRUE(prueba::paralelas(m));
    EXPECT_FALSE(m.generadas[0].piedras.empty());
    ASSERT_EQ(m.historia.pasos.size(), 2u);
    const historia::Estado& previo = m.historia.pasos[0].estado;
    ASSERT_EQ(previo.muros.size(), 5u);
    EXPECT_EQ(*previo.muros[0], lazo);
    EXPECT_TRUE(previo.edificios.empty());
    // What was placed is what the records generate afresh.
    const std::uint64_t puesto = prueba::huella(m);
    m.regenerar_todo();
    EXPECT_EQ(prueba::huella(m), puesto);
}

TEST(Tejado, UnaPropuestaViejaSeDejaSinPoner) {
    Mundo m = lazos();
    ASSERT_TRUE(m.proponer_tejado(glm::vec2(0.5f, 0.5f)));
    m.muros[0].puntos[0].x -= 0.5f; // the wall changed since (as through the API)
    EXPECT_FALSE(m.poner_tejado());
    EXPECT_EQ(m.propuesta, std::nullopt);
    EXPECT_EQ(m.muros.size(), 5u);
    EXPECT_TRUE(m.edificios.empty());
    ASSERT_TRUE(m.proponer_tejado(glm::vec2(3.5f, 0.0f)));
    m.muros.erase(m.muros.begin() + 1, m.muros.end()); // its index names no wall now
    m.muros_generados.resize(1);
    EXPECT_FALSE(m.poner_tejado());
    EXPECT_TRUE(m.edificios.empty());
    EXPECT_EQ(m.historia.pasos.size(), 1u);
}

} // namespace
} // namespace tarvel::mundo
