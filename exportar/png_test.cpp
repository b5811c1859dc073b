#include "exportar/png.hpp"

#include <gtest/gtest.h>
#include <spng.h>

namespace exportar {
namespace {

// Decodes a PNG back to its pixels in the same channel layout.
std::vector<std::uint8_t> decodificar(const std::vector<std::uint8_t>& png, spng_ihdr& ihdr) {
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, png.data(), png.size());
    EXPECT_EQ(spng_get_ihdr(ctx, &ihdr), 0);
    std::size_t n = 0;
    EXPECT_EQ(spng_decoded_image_size(ctx, SPNG_FMT_PNG, &n), 0);
    std::vector<std::uint8_t> pixeles(n);
    EXPECT_EQ(spng_decode_image(ctx, pixeles.data(), n, SPNG_FMT_PNG, 0), 0);
    spng_ctx_free(ctx);
    return pixeles;
}

TEST(Png, IdaYVueltaConCadaNumeroDeCanales) {
    const std::uint8_t tipos[] = {0, 4, 2, 6}; // grey, grey + alpha, RGB, RGBA
    for (std::uint32_t canales = 1; canales <= 4; ++canales) {
        std::vector<std::uint8_t> pixeles(5 * 3 * canales);
        for (std::size_t i = 0; i < pixeles.size(); ++i)
            pixeles[i] = static_cast<std::uint8_t>(i * 37 + 11);
        const auto png = codificar_png(pixeles, 5, 3, canales);
        ASSERT_TRUE(png.ok()) << png.error();
        const std::uint8_t firma[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        ASSERT_GT(png->size(), 8u);
        EXPECT_TRUE(std::equal(firma, firma + 8, png->begin()));

        spng_ihdr ihdr{};
        EXPECT_EQ(decodificar(*png, ihdr), pixeles) << canales;
        EXPECT_EQ(ihdr.width, 5u);
        EXPECT_EQ(ihdr.height, 3u);
        EXPECT_EQ(ihdr.bit_depth, 8);
        EXPECT_EQ(ihdr.color_type, tipos[canales - 1]);
        // The same pixels always give the same bytes.
        EXPECT_EQ(*codificar_png(pixeles, 5, 3, canales), *png);
    }
}

TEST(Png, EntradasImposiblesSonErrores) {
    const std::vector<std::uint8_t> seis(6, 200);
    const struct {
        std::uint32_t ancho, alto, canales;
    } casos[] = {{0, 2, 3}, {2, 0, 3}, {2, 1, 0}, {1, 1, 6}, {1, 1, 5}, {2, 2, 3}, {1, 1, 3}};
    for (const auto& c : casos) {
        const auto png = codificar_png(seis, c.ancho, c.alto, c.canales);
        ASSERT_FALSE(png.ok()) << c.ancho << "x" << c.alto << "x" << c.canales;
        EXPECT_FALSE(png.error().empty());
    }
    // 2^31 × 2 pixels of one byte would need 4 GiB: refused by size, not read out of bounds.
    EXPECT_FALSE(codificar_png(seis, 0x80000000u, 2, 1).ok());
    EXPECT_TRUE(codificar_png(seis, 2, 1, 3).ok());
}

} // namespace
} // namespace exportar
