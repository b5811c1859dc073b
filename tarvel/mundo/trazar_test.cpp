#include "tarvel/mundo.hpp"
#include "tarvel/tarvel_test.hpp"

#include <gtest/gtest.h>
#include <string_view>

namespace tarvel::mundo {
namespace {

// --- removing a stroke ---------------------------------------------------------------------------

// An open wall, a closed wall and a fence, generated; without the open wall ('m' in `sin`) or the
// fence ('v').
Mundo tres_trazos(std::string_view sin = "") {
    Mundo m = Mundo::nuevo();
    if (sin.find('m') == std::string_view::npos) m.poner_muro(prueba::muro_abierto(5, 4, -4.0f));
    m.poner_muro(prueba::muro_cuadrado(6, 3.0f, 6.0f, 4.0f));
    if (sin.find('v') == std::string_view::npos) m.poner_valla(prueba::valla(7, -6.0f));
    m.regenerar_todo();
    return m;
}

TEST(Trazar, QuitarRehaceElSueloQueOcupaba) {
    Mundo m = tres_trazos();
    const muros::Muro muro = m.muros[0];
    const vallas::Valla valla = m.vallas[0];
    const auto ocupada = [&](glm::vec2 p) {
        const glm::vec2 c = (p - m.ocupacion.origen) / m.ocupacion.celda;
        const auto x = static_cast<std::size_t>(c.x), z = static_cast<std::size_t>(c.y);
        return m.ocupacion.celdas[z * m.ocupacion.lado + x] > 0;
    };
    ASSERT_TRUE(ocupada({2.25f, -4.0f}));
    ASSERT_TRUE(ocupada({2.0f, -6.0f}));

    m.suelo_sucio.reset();
    const std::optional<muros::Muro> quitado = m.quitar_muro(0);
    ASSERT_TRUE(quitado);
    EXPECT_EQ(*quitado, muro);
    EXPECT_TRUE(m.suelo_sucio);
    EXPECT_FALSE(ocupada({2.25f, -4.0f}));
    EXPECT_TRUE(prueba::paralelas(m));
    EXPECT_EQ(m.ocupacion.celdas, tres_trazos("m").ocupacion.celdas);

    const std::optional<vallas::Valla> quitada = m.quitar_valla(0);
    ASSERT_TRUE(quitada);
    EXPECT_EQ(*quitada, valla);
    EXPECT_FALSE(ocupada({2.0f, -6.0f}));
    EXPECT_EQ(m.ocupacion.celdas, tres_trazos("mv").ocupacion.celdas);
    EXPECT_TRUE(prueba::paralelas(m));

    // Nothing named: nothing changes, no step.
    const std::size_t pasos = m.historia.pasos.size();
    EXPECT_FALSE(m.quitar_muro(1));
    EXPECT_FALSE(m.quitar_valla(0));
    EXPECT_EQ(m.muros.size(), 1u);
    EXPECT_EQ(m.historia.pasos.size(), pasos);
}

} // namespace
} // namespace tarvel::mundo
