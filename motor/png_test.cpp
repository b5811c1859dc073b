#include "motor/png.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace motor::png {
namespace {

Imagen degradado(std::uint32_t ancho, std::uint32_t alto) {
    Imagen im{ancho, alto, {}};
    for (std::uint32_t y = 0; y < alto; ++y)
        for (std::uint32_t x = 0; x < ancho; ++x)
            im.rgba.insert(im.rgba.end(), {std::uint8_t(x * 7), std::uint8_t(y * 13),
                                           std::uint8_t(x ^ y), std::uint8_t(255 - x)});
    return im;
}

TEST(Png, CodificaYDecodificaSinPerdida) {
    const Imagen im = degradado(65, 3); // an odd width: no row alignment assumed
    const std::vector<std::uint8_t> bytes = codificar(im);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes[1], 'P');
    const std::optional<Imagen> leida = decodificar(bytes);
    ASSERT_TRUE(leida);
    EXPECT_EQ(*leida, im);

    const std::filesystem::path ruta = "png_prueba.png";
    ASSERT_TRUE(guardar(ruta, im));
    std::ifstream f(ruta, std::ios::binary);
    const std::vector<std::uint8_t> en_disco{std::istreambuf_iterator<char>(f), {}};
    EXPECT_EQ(en_disco, bytes);
    std::filesystem::remove(ruta);
}

TEST(Png, RechazaTamanosQueNoCuadranYBytesQueNoSonPng) {
    Imagen corta = degradado(4, 4);
    corta.rgba.pop_back();
    EXPECT_TRUE(codificar(corta).empty());
    EXPECT_TRUE(codificar(Imagen{0, 5, {}}).empty());
    std::string error;
    EXPECT_FALSE(guardar("png_nunca.png", corta, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists("png_nunca.png"));
    EXPECT_FALSE(guardar("no/existe/esta/carpeta.png", degradado(2, 2), &error));

    const std::vector<std::uint8_t> basura{1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_FALSE(decodificar(basura));
}

} // namespace
} // namespace motor::png
