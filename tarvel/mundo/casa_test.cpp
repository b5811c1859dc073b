/*
 * Tests for the house-drawing drag and for building edits made through the world's setters. A
 * press adds a provisional building at the next index and selects it. Each drag move rebuilds that
 * building and returns true only when something was rebuilt. On release, a house that can stand
 * becomes one history step; a house that cannot is removed, and the world's fingerprint comes back
 * unchanged. A drag from one house into another builds a corridor instead of a rectangle. Height,
 * roof and gable edits clamp or ignore bad values and add no steps of their own.
 */
#include "casas/corredor.hpp"
#include "tarvel/mundo.hpp"
#include "tarvel/tarvel_test.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tarvel::mundo {
namespace {

TEST(DibujarCasa, UnClicNoDejaEdificioNiPaso) {
    Mundo m = prueba::dos_casas();
    // Fingerprint of the untouched world, compared at the end to show that a discarded house
    // leaves no trace.
    const std::uint64_t antes = prueba::huella(m);
    // A press adds the provisional building at index 2, after the two existing houses, and selects
    // it.
    m.empezar_casa({30.0f, 30.0f}, 0.0f);
    ASSERT_EQ(m.edificios.size(), 3u);
    EXPECT_EQ(m.seleccion, Obra::edificio(2));
    EXPECT_FALSE(m.arrastrar_casa({30.0f, 30.0f})); // the same zero-size house: nothing rebuilt
    // Releasing a zero-size house removes it again and clears both the selection and the dragged
    // house.
    m.terminar_casa();
    EXPECT_EQ(m.edificios.size(), 2u);
    EXPECT_TRUE(prueba::paralelas(m));
    EXPECT_EQ(m.seleccion, std::nullopt);
    EXPECT_EQ(m.casa_arrastrada, std::nullopt);
    // dos_casas starts with one history step, and a discarded house adds none.
    EXPECT_EQ(m.historia.pasos.size(), 1u);
    EXPECT_EQ(prueba::huella(m), antes);
}

TEST(DibujarCasa, ArrastreQueSeSostieneQuedaElegidoEnUnPaso) {
    Mundo m = prueba::dos_casas();
    // 15 degrees in radians, the rotation the drawn rectangle is built with.
    const float angulo = 15.0f * 3.14159265f / 180.0f;
    m.empezar_casa({30.0f, 0.0f}, angulo);
    EXPECT_TRUE(m.arrastrar_casa({33.0f, 4.0f}));
    EXPECT_TRUE(m.arrastrar_casa({36.0f, 5.0f}));
    // regenerado_en holds the time the last rebuild took, so an unchanged value shows that no
    // rebuild ran.
    const auto tiempo = m.regenerado_en;
    EXPECT_FALSE(m.arrastrar_casa({36.0f, 5.0f}));
    EXPECT_EQ(m.regenerado_en, tiempo);
    m.terminar_casa();

    ASSERT_EQ(m.edificios.size(), 3u);
    // The kept building equals a rectangle built directly from the press point to the last drag
    // point at the same angle.
    EXPECT_EQ(m.edificios[2],
              casas::Casa::por_arrastre(6, {30.0f, 0.0f}, {36.0f, 5.0f}, angulo).edificio());
    EXPECT_TRUE(m.edificios[2].valido());
    EXPECT_EQ(m.seleccion, Obra::edificio(2));
    EXPECT_EQ(m.historia.pasos.size(), 2u);
    EXPECT_FALSE(m.generadas[2].planta.empty());
    // What the drag left is what the record generates afresh.
    Mundo fresco = prueba::dos_casas();
    // Rebuilding a fresh world from the kept record must give the same fingerprint, so
    // intermediate drag shapes leave nothing behind.
    fresco.poner_edificio(m.edificios[2]);
    fresco.regenerar_todo();
    EXPECT_EQ(prueba::huella(m), prueba::huella(fresco));
}

TEST(DibujarCasa, DeUnaCasaAOtraUnCorredorYAlSalirElRectangulo) {
    Mundo m = prueba::dos_casas();
    // Copies of the two houses, which are the ends the expected corridor is built between.
    const casas::Edificio a = m.edificios[0], b = m.edificios[1];
    // The press lies in the first house and the drag ends in the second, so the new building is a
    // corridor, not a rectangle.
    m.empezar_casa({6.0f, 3.0f}, 0.0f);
    EXPECT_TRUE(m.arrastrar_casa({14.0f, 3.0f}));
    const auto corredor = casas::corredor::entre(a, b, 6, {6.0f, 3.0f}, {14.0f, 3.0f});
    ASSERT_TRUE(corredor.has_value());
    EXPECT_EQ(m.edificios[2], *corredor);
    // The corridor is generated with stones, not just recorded.
    EXPECT_FALSE(m.generadas[2].piedras.empty());

    // The rectangle the drag gives when its end lies in no other house.
    const auto rectangulo = [](glm::vec2 hasta) {
        return casas::Casa::por_arrastre(6, {6.0f, 3.0f}, hasta, 0.0f).edificio();
    };
    EXPECT_TRUE(m.arrastrar_casa({10.0f, 9.0f})); // out of the second house
    EXPECT_EQ(m.edificios[2], rectangulo({10.0f, 9.0f}));
    EXPECT_TRUE(m.arrastrar_casa({2.0f, 1.0f})); // back into the first: still a rectangle
    EXPECT_EQ(m.edificios[2], rectangulo({2.0f, 1.0f}));
    // Coming back into the second house gives the same corridor again, so the shape is chosen
    // afresh on every move.
    EXPECT_TRUE(m.arrastrar_casa({14.0f, 3.0f}));
    EXPECT_EQ(m.edificios[2], *corredor);
    m.terminar_casa();
    EXPECT_EQ(m.edificios.size(), 3u);
    // The corridor is kept as one step on top of the initial one.
    EXPECT_EQ(m.historia.pasos.size(), 2u);
}

TEST(DibujarCasa, LaQueNoSeSostieneSeQuitaYLosVecinosVuelvenAComoEstaban) {
    Mundo m = prueba::dos_casas();
    const std::uint64_t antes = prueba::huella(m);
    const std::vector<casas::Generada> generadas = m.generadas;
    // The first wall's generated result, kept to show that it is restored after the release.
    const muros::Generado muro = m.muros_generados[0];

    // 2 m wide, overlapping the first house and ending by the wall's foot.
    m.empezar_casa({7.5f, 1.0f}, 0.0f);
    // The drag ends at (9.5, 6.4), giving a house 2 m wide and 5.4 m deep.
    ASSERT_TRUE(m.arrastrar_casa({9.5f, 6.4f}));
    // During the drag, the invalid house is still present and its neighbours are regenerated
    // against it.
    EXPECT_FALSE(m.edificios[2].valido());
    EXPECT_NE(m.generadas[0], generadas[0]); // cut against the narrow house meanwhile
    EXPECT_NE(m.muros_generados[0], muro);   // and the wall carried into its foot
    m.terminar_casa();

    // After the release, the house that cannot stand is removed, and the neighbours' generated
    // results and the wall return to exactly their earlier values.
    EXPECT_EQ(m.edificios.size(), 2u);
    EXPECT_TRUE(prueba::paralelas(m));
    EXPECT_EQ(m.generadas, generadas);
    EXPECT_EQ(m.muros_generados[0], muro);
    EXPECT_EQ(prueba::huella(m), antes);
    EXPECT_EQ(m.seleccion, std::nullopt);
    EXPECT_EQ(m.historia.pasos.size(), 1u);
}

TEST(DibujarCasa, EntradasQueNoValenNoCambianNada) {
    Mundo m = prueba::dos_casas();
    // NaN, infinite and very distant press points are ignored, and so is a NaN angle, so no
    // building is added.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const glm::vec2 p : {glm::vec2(nan, 0.0f), glm::vec2(0.0f, inf), glm::vec2(2e6f, 0.0f)}) {
        m.empezar_casa(p, 0.0f);
    }
    m.empezar_casa({30.0f, 0.0f}, nan);
    EXPECT_EQ(m.edificios.size(), 2u);
    // Without a press in progress, a drag does nothing and the release adds no step.
    EXPECT_FALSE(m.arrastrar_casa({34.0f, 4.0f})); // no drag in progress
    m.terminar_casa();
    EXPECT_EQ(m.historia.pasos.size(), 1u);

    m.empezar_casa({30.0f, 0.0f}, 0.0f);
    // A non-finite or very distant drag point is rejected and leaves the zero-size house as it
    // was.
    EXPECT_FALSE(m.arrastrar_casa({nan, 4.0f}));
    EXPECT_FALSE(m.arrastrar_casa({-3e6f, 4.0f}));
    // A second press ends the first drag as a release would: no zero-size house stays behind.
    m.empezar_casa({40.0f, 0.0f}, 0.0f);
    // The second press drops the first zero-size house and adds its own, so the count is still
    // three.
    EXPECT_EQ(m.edificios.size(), 3u);
    m.terminar_casa();
    EXPECT_EQ(m.edificios.size(), 2u);
    EXPECT_EQ(m.historia.pasos.size(), 1u);
}

TEST(EditarEdificio, LimitesDelAltoDeLosMuros) {
    Mundo m = Mundo::nuevo();
    m.poner_edificio(casas::prueba::casa(8.0f, 6.0f, 4.0f, 3));
    m.regenerar_todo();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Sink depth, requested wall height, and the height that results.
    struct Caso {
        float hundido, pedido, queda;
    };
    // The result is the request raised to at least the sink depth plus 2.2 and capped at 30, but
    // the minimum wins over the cap. With sink 29 and request 20, the result is 29 + 2.2 = 31.2. A
    // NaN request then leaves that 31.2 in place.
    for (const Caso c :
         {Caso{0.0f, 1.0f, 2.2f}, Caso{0.0f, 5.5f, 5.5f}, Caso{0.0f, 50.0f, 30.0f},
          Caso{3.0f, 4.0f, 5.2f}, Caso{29.0f, 20.0f, 31.2f}, Caso{29.0f, nan, 31.2f}}) {
        SCOPED_TRACE(c.pedido);
        m.edificios[0].hundido = c.hundido;
        m.poner_alto_edificio(0, c.pedido);
        EXPECT_FLOAT_EQ(m.edificios[0].alto, c.queda);
    }
    // Index 1 names no building in a one-building world, so nothing changes.
    m.poner_alto_edificio(1, 3.0f); // names nothing
    EXPECT_EQ(m.edificios.size(), 1u);
    EXPECT_EQ(m.historia.pasos.size(), 1u); // the handle's release commits, not the edit
}

TEST(EditarEdificio, LimitesDeLaCima) {
    Mundo m = Mundo::nuevo();
    m.poner_edificio(casas::prueba::casa(8.0f, 6.0f, 4.0f, 3));
    m.regenerar_todo();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The pitch a rise gives by the building's own rule (valid from a 0.05 m rise).
    const auto por_subida = [&](float r) {
        casas::Edificio e = m.edificios[0];
        e.poner_alto_del_tejado(r);
        return e.tejado.pendiente;
    };
    // Rise above the wall top, requested extra pitch, and the pitch and extra pitch that result.
    struct Caso {
        float subida, extra;
        float pendiente, pendiente_extra;
    };
    const float cima = 4.0f + 0.4f; // no crown: the roof starts at the wall top
    // A 0.59 m rise leaves the roof flat, while 0.61 m gives the rule's pitch. The pitch is capped
    // at 80, and a negative rise gives 0. The extra pitch is clamped to [-1, 1], and 0.07 drops to
    // 0.
    for (const Caso c : {Caso{0.59f, 0.0f, 0.0f, 0.0f}, Caso{0.61f, 0.07f, por_subida(0.61f), 0.0f},
                         Caso{2.0f, -0.5f, por_subida(2.0f), -0.5f},
                         Caso{100.0f, 3.0f, 80.0f, 1.0f}, Caso{-5.0f, -3.0f, 0.0f, -1.0f}}) {
        SCOPED_TRACE(c.subida);
        m.poner_cima(0, cima + c.subida, c.extra);
        EXPECT_FLOAT_EQ(m.edificios[0].tejado.pendiente, c.pendiente);
        EXPECT_FLOAT_EQ(m.edificios[0].tejado.pendiente_extra, c.pendiente_extra);
    }
    // The rule gives a pitch of 12 just above the flat threshold, and more than that below the cap
    // for a 2 m rise.
    EXPECT_FLOAT_EQ(por_subida(0.61f), 12.0f);
    EXPECT_GT(por_subida(2.0f), 12.0f);
    EXPECT_LT(por_subida(2.0f), 80.0f);

    // Non-finite values change nothing.
    const casas::Tejado t = m.edificios[0].tejado;
    m.poner_cima(0, nan, 0.0f);
    m.poner_cima(0, cima + 2.0f, nan);
    EXPECT_EQ(m.edificios[0].tejado, t);

    // An enclosed storey keeps a pitched roof however low the handle goes.
    m.edificios[0].poner_remate(casas::Remate::Cerrado);
    // Height where the roof starts for the enclosed storey; the loop places the handle at and
    // below it.
    const float arranque = m.edificios[0].alto_del_tejado();
    for (const float subida : {0.3f, 0.0f, -2.0f}) {
        m.poner_cima(0, arranque + 0.4f + subida, 0.0f);
        EXPECT_FLOAT_EQ(m.edificios[0].tejado.pendiente, 12.0f);
    }
    // Handle edits only change the record; none of them adds a history step.
    EXPECT_EQ(m.historia.pasos.size(), 1u);
}

TEST(EditarEdificio, UnPinonDosVecesDejaLosMismosEnDosPasos) {
    Mundo m = prueba::dos_casas();
    std::vector<std::uint32_t> antes = m.edificios[0].tejado.pinones;
    ASSERT_FALSE(antes.empty());
    // The first gable side, toggled off and back on below.
    const std::uint32_t lado = antes.front();
    // The first toggle removes every occurrence of that side from the gable list.
    m.cambiar_pinon(0, lado);
    EXPECT_EQ(std::count(m.edificios[0].tejado.pinones.begin(), m.edificios[0].tejado.pinones.end(),
                         lado),
              0);
    // The second toggle restores the side, possibly in a different position, so both lists are
    // sorted before they are compared.
    m.cambiar_pinon(0, lado);
    std::vector<std::uint32_t> despues = m.edificios[0].tejado.pinones;
    std::sort(antes.begin(), antes.end());
    std::sort(despues.begin(), despues.end());
    EXPECT_EQ(despues, antes);
    // Each toggle is its own step: the initial one plus two.
    EXPECT_EQ(m.historia.pasos.size(), 3u);

    // A side or building that names nothing: no change, no step.
    m.cambiar_pinon(0, 4);
    m.cambiar_pinon(2, 0);
    EXPECT_EQ(m.historia.pasos.size(), 3u);
}

} // namespace
} // namespace tarvel::mundo
