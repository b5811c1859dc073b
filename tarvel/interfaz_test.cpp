// The interface without a GPU: the tool keys, the glyphs of every text drawn, and the layout of
// a capture pass (rectangles derived from the look's numbers, not from the code).
#include "tarvel/interfaz.hpp"

#include <gtest/gtest.h>

namespace tarvel::interfaz {
namespace {

TEST(Interfaz, HerramientaDeTecla) {
    const struct {
        std::string_view texto;
        std::optional<std::uint8_t> herramienta;
    } casos[] = {
        {"v", mundo::herramientas::Puntero},
        {"V", mundo::herramientas::Puntero},
        {"1", mundo::herramientas::Muro},
        {"7", mundo::herramientas::Arbol},
        {"9", mundo::herramientas::Desgaste},
        {"0", std::nullopt},
        {"Muro", std::nullopt},
        {"", std::nullopt},
        {"vv", std::nullopt},
        {"w", std::nullopt},
    };
    for (const auto& c : casos) EXPECT_EQ(herramienta_de_tecla(c.texto), c.herramienta) << c.texto;
}

} // namespace
} // namespace tarvel::interfaz
