#include "casas/casas_test.hpp"
#include "casas/corredor.hpp"
#include "casas/medidas.hpp"
#include "tejados/esqueleto.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace casas {
namespace {

// Two 8 × 6 houses side by side along x with a gap between their outer faces.
struct Par {
    Edificio a, b;
};
Par par(float hueco, float alto_a = 4.0f, float alto_b = 4.0f) {
    return {prueba::casa(8.0f, 6.0f, alto_a, 3),
            prueba::casa(8.0f, 6.0f, alto_b, 5, {8.0f + hueco, 0.0f})};
}

// The short sides' length and the long sides' length of a four-point footprint.
std::pair<float, float> lados(const Edificio& w) {
    const float l0 = glm::distance(w.planta[0], w.planta[1]);
    const float l1 = glm::distance(w.planta[1], w.planta[2]);
    return {std::min(l0, l1), std::max(l0, l1)};
}

TEST(Corredor, GroundPassageBetweenTwoHouses) {
    const Par p = par(4.0f);
    const auto w = corredor::entre(p.a, p.b, 99, {6.0f, 3.0f}, {14.0f, 3.0f});
    ASSERT_TRUE(w.has_value());
    ASSERT_EQ(w->planta.size(), 4u);
    EXPECT_GT(tejados::esqueleto::area_poligono(w->planta), 0.0f);
    EXPECT_NEAR(lados(*w).first, 2.6f, 1e-4f);
    // Each end reaches into its house (the walk starts inside, so at once).
    EXPECT_NEAR(std::min(w->planta[0].x, w->planta[2].x), 6.0f, 1e-4f);
    EXPECT_NEAR(std::max(w->planta[0].x, w->planta[2].x), 14.0f, 1e-4f);
    EXPECT_GE(w->alto, 2.2f);
    EXPECT_LE(w->alto, 2.3f);
    EXPECT_EQ(w->hundido, 0.0f);
    EXPECT_EQ(w->semilla, 99u);
    EXPECT_EQ(w->es_esquina, std::vector<bool>(4, true));
    EXPECT_TRUE(w->huecos.empty());
    EXPECT_GE(w->tejado.pendiente, 1.0f);
    // Gables on the short ends.
    ASSERT_EQ(w->tejado.pinones.size(), 2u);
    const auto extremos = w->extremos_de_lados();
    for (const std::uint32_t s : w->tejado.pinones)
        EXPECT_NEAR(glm::distance(extremos[s].first, extremos[s].second), 2.6f, 1e-3f);
    EXPECT_TRUE(w->valido());
}

TEST(Corredor, TakesTheFirstHousesLooks) {
    Par p = par(4.0f);
    p.a.revoco = 4;
    p.a.piedra = 1;
    p.a.sin_revoco = true;
    p.a.tejado.color = 2;
    p.b.revoco = 1;
    const auto w = corredor::entre(p.a, p.b, 1, {6.0f, 3.0f}, {14.0f, 3.0f});
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->revoco, 4u);
    EXPECT_EQ(w->piedra, 1u);
    EXPECT_TRUE(w->sin_revoco);
    EXPECT_EQ(w->tejado.color, 2u);
    EXPECT_EQ(w->remate, Remate::Ninguno);
}

TEST(Corredor, NoPassage) {
    const Par p = par(4.0f);
    // The same point twice.
    EXPECT_FALSE(corredor::entre(p.a, p.b, 1, {6.0f, 3.0f}, {6.0f, 3.0f}).has_value());
    // Ends closer than 2.5 m: with houses 1 m apart the walk into each stops at once, 2.2 m apart.
    const Par cerca = par(1.0f);
    EXPECT_FALSE(corredor::entre(cerca.a, cerca.b, 1, {7.2f, 3.0f}, {9.4f, 3.0f}).has_value());
    EXPECT_TRUE(corredor::entre(cerca.a, cerca.b, 1, {7.0f, 3.0f}, {9.6f, 3.0f}).has_value());
    // Points that are not numbers.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(corredor::entre(p.a, p.b, 1, {nan, 3.0f}, {14.0f, 3.0f}).has_value());
    EXPECT_FALSE(corredor::entre(p.a, p.b, 1, {6.0f, 3.0f}, {1e30f, 3.0f}).has_value());
    Par q = par(4.0f);
    q.b.alto = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(corredor::entre(q.a, q.b, 1, {6.0f, 3.0f}, {14.0f, 3.0f}).has_value());
    q.b.alto = nan;
    EXPECT_FALSE(corredor::entre(q.a, q.b, 1, {6.0f, 3.0f}, {14.0f, 3.0f}).has_value());
}

// A start near the facing wall walks back into the house until the passage's width fits inside.
TEST(Corredor, WalksIntoTheHouseUntilItFits) {
    // Houses side by side along z this time, the drag running along z near a side wall.
    const Edificio a = prueba::casa(6.0f, 8.0f, 4.0f, 3);
    const Edificio b = prueba::casa(6.0f, 8.0f, 4.0f, 5, {0.0f, 12.0f});
    // Starting 0.6 m from the side wall x = 0 the 3.1 m test width does not fit.
    const auto w = corredor::entre(a, b, 1, {0.6f, 6.0f}, {0.6f, 14.0f});
    // Walking along z never moves sideways: no step fits, each end falls back to the
    // projection of its house's centre on the walk.
    ASSERT_TRUE(w.has_value());
    const float z0 = std::min({w->planta[0].y, w->planta[1].y, w->planta[2].y, w->planta[3].y});
    const float z1 = std::max({w->planta[0].y, w->planta[1].y, w->planta[2].y, w->planta[3].y});
    EXPECT_NEAR(z0, 4.0f, 0.01f);
    EXPECT_NEAR(z1, 16.0f, 0.01f);

    // From the middle it fits at once.
    const auto m = corredor::entre(a, b, 1, {3.0f, 6.0f}, {3.0f, 14.0f});
    ASSERT_TRUE(m.has_value());
    const float m0 = std::min({m->planta[0].y, m->planta[1].y, m->planta[2].y, m->planta[3].y});
    EXPECT_NEAR(m0, 6.0f, 1e-4f);

    // From the face of the wall it walks back until the first step whose probe lies inside.
    const auto f = corredor::entre(a, b, 1, {3.0f, 7.9f}, {3.0f, 14.0f});
    ASSERT_TRUE(f.has_value());
    const float f0 = std::min({f->planta[0].y, f->planta[1].y, f->planta[2].y, f->planta[3].y});
    EXPECT_NEAR(f0, 7.7f, 1e-4f); // 7.9 − 0.2: its probe 0.25 further in clears the face at 7.5
}

TEST(Corredor, ClockwiseFootprintIsStoredCounterClockwise) {
    const Par p = par(4.0f);
    for (const bool inverso : {false, true}) {
        const glm::vec2 pa = inverso ? glm::vec2(14.0f, 3.0f) : glm::vec2(6.0f, 3.0f);
        const glm::vec2 pb = inverso ? glm::vec2(6.0f, 3.0f) : glm::vec2(14.0f, 3.0f);
        const auto w = corredor::entre(inverso ? p.b : p.a, inverso ? p.a : p.b, 1, pa, pb);
        ASSERT_TRUE(w.has_value());
        EXPECT_GT(tejados::esqueleto::area_poligono(w->planta), 0.0f);
    }
}

TEST(Corredor, TallTowersGetARaisedPassage) {
    const Par p = par(4.0f, 10.0f, 12.0f);
    const auto w = corredor::entre(p.a, p.b, 1, {6.0f, 3.0f}, {14.0f, 3.0f});
    ASSERT_TRUE(w.has_value());
    EXPECT_GT(w->hundido, 0.0f);
    EXPECT_NEAR(w->alto - w->hundido, 2.6f, 1e-5f);
    Edificio bajo = *w; // the rise is measured on the wing as it stands on 2.6 m walls
    bajo.alto = 2.6f;
    bajo.hundido = 0.0f;
    const float rise = bajo.cubierta_con(2, w->tejado.pendiente).alto;
    EXPECT_GT(rise, 0.5f);
    EXPECT_NEAR(w->alto + 0.6f + rise, 10.0f, 1e-5f);
    EXPECT_TRUE(w->valido());
}

TEST(Corredor, BattlementedTowersGetBattlementsAndTheirAllowance) {
    Par p = par(4.0f, 10.0f, 10.0f);
    p.a.remate = p.b.remate = Remate::Almenas;
    const auto w = corredor::entre(p.a, p.b, 1, {6.0f, 3.0f}, {14.0f, 3.0f});
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->remate, Remate::Almenas);
    EXPECT_NEAR(10.0f - 0.6f - w->alto, 1.396f, 0.001f);
    EXPECT_NEAR(w->alto - w->hundido, 2.6f, 1e-5f);

    // One battlemented tower is not enough.
    p.b.remate = Remate::Ninguno;
    const auto v = corredor::entre(p.a, p.b, 1, {6.0f, 3.0f}, {14.0f, 3.0f});
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->remate, Remate::Ninguno);
}

TEST(Corredor, TooLowForARaisedPassageStaysOnTheGround) {
    // Under 7 m a passage stays on the ground.
    const Par p = par(4.0f, 6.9f, 9.0f);
    const auto w = corredor::entre(p.a, p.b, 1, {6.0f, 3.0f}, {14.0f, 3.0f});
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->hundido, 0.0f);
    EXPECT_FLOAT_EQ(w->alto, 2.3f);
    // A lower house than the passage wants: at least 2.2 m all the same.
    const Par q = par(4.0f, 2.3f, 5.0f);
    const auto v = corredor::entre(q.a, q.b, 1, {6.0f, 3.0f}, {14.0f, 3.0f});
    ASSERT_TRUE(v.has_value());
    EXPECT_FLOAT_EQ(v->alto, 2.2f);
}

} // namespace
} // namespace casas
