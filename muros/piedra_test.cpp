/*
 * Checks the stone table and its colour helpers. The tests cover how indices map to kinds, the kit
 * block each kind uses, palette sizes and the exact float probabilities. `muestra` and `media` are
 * compared against a double-precision sRGB decoding. `tono` is checked by replaying the same seed
 * on a copied generator: it must consume exactly four draws and mix two palette colours scaled by
 * a brightness.
 */
#include "muros/piedra.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace muros::piedra {
namespace {

// Reference sRGB-to-linear curve in double, written out here so the engine's conversion is checked
// against something independent of it.
double lineal(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

TEST(Piedra, CualquierIndiceQueNoEsUnoEsArenisca) {
    EXPECT_EQ(Piedra::de(0).nombre, "Arenisca");
    EXPECT_EQ(Piedra::de(1).nombre, "Granito");
    // Compared by address: an out-of-range index must return the very same sandstone entry, not a
    // copy.
    EXPECT_EQ(&Piedra::de(2), &Piedra::de(0));
    EXPECT_EQ(&Piedra::de(std::numeric_limits<std::uint32_t>::max()), &tabla()[0]);
    EXPECT_EQ(&Piedra::de(1), &tabla()[1]);

    // Granite lays the rough block of the kit, sandstone the fine one.
    EXPECT_EQ(Piedra::de(0).bloque(16), 23u);
    // The two kinds differ only in their `tosca` flag, so the same count yields different variants
    // through `kit::bloque`.
    EXPECT_EQ(Piedra::de(1).bloque(16), 77u);
    EXPECT_EQ(Piedra::de(0).colores.size(), 5u);
    EXPECT_EQ(Piedra::de(1).colores.size(), 9u);
    // Exact equality with the float nearest to the table's 1/14 initialiser; any change to that
    // initialiser shows up here.
    EXPECT_EQ(Piedra::de(0).probabilidades[0], 0.071428575f);
    EXPECT_EQ(Piedra::de(0).probabilidades[2], 0.083333336f);
    EXPECT_EQ(Piedra::de(1).probabilidades[0], 0.11111111f);
    EXPECT_EQ(Piedra::de(1).probabilidades[2], 0.14285715f);
}

TEST(Piedra, MuestraYMedia) {
    struct Caso {
        std::uint32_t indice;
        glm::vec3 muestra;
    };
    for (const Caso& c :
         {Caso{0, {0.844f, 0.676f, 0.442f}}, Caso{1, {0.6089f, 0.6044f, 0.5911f}}}) {
        const Piedra& p = Piedra::de(c.indice);
        for (int e = 0; e < 3; ++e) {
            EXPECT_NEAR(p.muestra()[e], c.muestra[e], 5e-5f) << p.nombre << e;
            double suma = 0.0;
            for (const glm::vec3& color : p.colores) suma += lineal(color[e]);
            EXPECT_NEAR(p.media()[e], suma / p.colores.size() * 0.93, 1e-6) << p.nombre << e;
        }
    }
}

TEST(Piedra, TonoSacaCuatroVecesYMezclaDosColores) {
    for (const Piedra& p : tabla()) {
        for (std::uint64_t semilla = 0; semilla < 50; ++semilla) {
            // The copy starts in the same state, so its draws reproduce the ones `tono` makes from
            // `a`.
            azar::Azar a = azar::Azar::nuevo(semilla), copia = a;
            const glm::vec3 t = p.tono(a);
            const auto n = static_cast<std::uint32_t>(p.colores.size());
            // Mirrors `bajo(n)` as `sacar() % n` and the brightness as lower bound plus span times
            // `unidad`.
            const std::uint32_t i = copia.sacar() % n, j = copia.sacar() % n;
            const float k = copia.unidad() * p.mezcla;
            const float brillo = p.brillo[0] + (p.brillo[1] - p.brillo[0]) * copia.unidad();
            // Equal states after exactly four draws on the copy prove that `tono` made no more and
            // no fewer.
            EXPECT_EQ(a.estado, copia.estado);
            for (int e = 0; e < 3; ++e) {
                const double esperado =
                    (lineal(p.colores[i][e]) * (1.0 - k) + lineal(p.colores[j][e]) * k) * brillo;
                EXPECT_NEAR(t[e], esperado, 1e-6);
            }
        }
    }
}

// When both picks hit one entry the stone is that colour times a brightness in range.
TEST(Piedra, TonoDeUnSoloColor) {
    const Piedra& arenisca = Piedra::de(0);
    int vistos = 0;
    for (std::uint64_t semilla = 0; semilla < 200; ++semilla) {
        azar::Azar a = azar::Azar::nuevo(semilla), copia = a;
        const std::uint32_t i = copia.sacar() % 5;
        // Only seeds where both picks hit the same entry are kept; mixing a colour with itself
        // gives that colour whatever k is.
        if (copia.sacar() % 5 != i) continue;
        ++vistos;
        const glm::vec3 t = arenisca.tono(a);
        // Brightness recovered from the red channel; the blue check below then shows that a single
        // factor scales all channels.
        const float brillo = t.x / static_cast<float>(lineal(arenisca.colores[i].x));
        EXPECT_GE(brillo, 0.8f - 1e-5f);
        EXPECT_LT(brillo, 1.06f + 1e-5f);
        EXPECT_NEAR(t.z / brillo, lineal(arenisca.colores[i].z), 1e-5);
    }
    // Each seed matches with chance 1/5, so about 40 of the 200 seeds are expected to qualify;
    // more than 10 guards against a vacuous pass.
    EXPECT_GT(vistos, 10);
}

} // namespace
} // namespace muros::piedra
