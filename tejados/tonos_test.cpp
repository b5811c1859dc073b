/*
 * Tests for Cubierta::tono_en, covering how many draws one call takes, the greening that painted
 * weathering adds, and that colour depends only on the point and the stream state. Every test
 * builds the same roof and uses one fixed three-tone palette.
 */
#include "tejados/cubierta.hpp"
#include "tejados/plantas_test.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace tejados {
namespace {

// An 8 by 5 rectangle with every corner flag set, shared by all tests.
Cubierta cubierta() {
    const plantas::Poligono p = plantas::rectangulo(0, 0, 8, 5);
    const std::vector<std::uint8_t> esquinas(4, 1);
    return Cubierta::alzada(p, esquinas, {}, 2, 3.0f, 0.5f, 40.0f, 0.0f);
}

constexpr Paleta PALETA{glm::vec3(0.1f, 0.12f, 0.15f), glm::vec3(0.3f, 0.1f, 0.05f),
                        glm::vec3(0.05f, 0.2f, 0.1f)};

// The draws a call takes: three, or four when the odd-slate draw falls below 0.07.
int draws(muros::azar::Azar antes, muros::azar::Azar despues) {
    int k = 0;
    // Steps a copy of the earlier state until it reaches the later one; the cap of 10 ends the
    // loop if they never meet.
    while (antes.estado != despues.estado && k < 10) {
        antes.sacar();
        ++k;
    }
    return k;
}

TEST(TonoEn, TresSacadasCuatroEnUnaPizarraRara) {
    const Cubierta c = cubierta();
    int raras = 0;
    for (std::uint64_t s = 0; s < 400; ++s) {
        muros::azar::Azar azar = muros::azar::Azar::nuevo(s);
        muros::azar::Azar copia = azar;
        // Skipping one draw, the algae strength, puts the copy at the odd-slate draw, so it
        // predicts whether this call takes four draws.
        copia.sacar();
        const bool rara = copia.unidad() < 0.07f;
        const glm::vec3 p{0.37f * static_cast<float>(s % 23), 4.0f, 0.21f * static_cast<float>(s)};
        const muros::azar::Azar antes = azar;
        const glm::vec3 color = c.tono_en(p, azar, PALETA);
        EXPECT_EQ(draws(antes, azar), rara ? 4 : 3) << s;
        raras += rara;
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(color[i]) && color[i] > 0.0f);
    }
    // At 0.07 over 400 seeds about 28 odd slates are expected; the bounds allow a wide spread.
    EXPECT_GT(raras, 10);
    EXPECT_LT(raras, 50);
}

TEST(TonoEn, ElDesgastePintadoVerdeaLasPizarras) {
    const Cubierta limpia = cubierta();
    muros::desgaste::Desgaste d;
    const glm::vec3 p{4.0f, 4.5f, 1.5f};
    for (int i = 0; i < 4; ++i) d.pintar(p, false, d, 1.5f);
    const Cubierta sucia = limpia.con_desgaste(d);
    const muros::azar::Azar azar = muros::azar::Azar::nuevo(3);
    muros::azar::Azar a = azar, b = azar;
    const glm::vec3 x = limpia.tono_en(p, a, PALETA);
    const glm::vec3 y = sucia.tono_en(p, b, PALETA);
    // Equal end states show that weathering never changes how many draws a call takes.
    EXPECT_EQ(a.estado, b.estado);
    // The green share, g over r plus b, must rise where the weathering was painted.
    EXPECT_GT(y.g / (y.r + y.b), x.g / (x.r + x.b));
    // Far from the paint nothing changes.
    const glm::vec3 lejos{-40.0f, 4.5f, 30.0f};
    a = azar;
    b = azar;
    EXPECT_EQ(limpia.tono_en(lejos, a, PALETA), sucia.tono_en(lejos, b, PALETA));
}

TEST(TonoEn, MismoCentimetroMismaSemillaMismoColor) {
    // Points in the same centimetre differ only through smooth noise: the same stream gives
    // nearly the same colour, and exactly the same one at the same point.
    const Cubierta c = cubierta();
    muros::azar::Azar a = muros::azar::Azar::nuevo(5), b = a;
    EXPECT_EQ(c.tono_en({2.0f, 5.0f, 1.0f}, a, PALETA), c.tono_en({2.0f, 5.0f, 1.0f}, b, PALETA));
    // After the equal calls above, a and b are still in step here.
    const glm::vec3 x = c.tono_en({2.001f, 5.0f, 1.0f}, a, PALETA);
    const glm::vec3 y = c.tono_en({2.004f, 5.0f, 1.0f}, b, PALETA);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(x[i], y[i], 1e-3f);
}

} // namespace
} // namespace tejados
