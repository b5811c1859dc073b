/*
 * Tests the motor::png encoder and decoder. Images and raw pixel buffers go through codificar, in
 * both compression modes, and come back through decodificar or through libspng directly; the tests
 * check pixels, headers and colour types, and that encoding the same pixels twice gives the same
 * bytes. guardar is checked to write exactly the fast encoding to disk and to report the encoder's
 * own error when it fails. Mismatched sizes, zero dimensions, bad channel counts, non-PNG bytes
 * and truncated PNGs must all give errors.
 */
#include "motor/png.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <spng.h>

namespace motor::png {
namespace {

// Builds an RGBA image where each channel follows its own pattern of x and y, so rows and columns
// differ; the uint8 casts wrap, e.g. x = 40 gives red 280 − 256 = 24.
Imagen degradado(std::uint32_t ancho, std::uint32_t alto) {
    Imagen im{ancho, alto, {}};
    for (std::uint32_t y = 0; y < alto; ++y)
        for (std::uint32_t x = 0; x < ancho; ++x)
            im.rgba.insert(im.rgba.end(), {std::uint8_t(x * 7), std::uint8_t(y * 13),
                                           std::uint8_t(x ^ y), std::uint8_t(255 - x)});
    return im;
}

TEST(Png, CodificaYDecodificaSinPerdida) {
    // Each row is 65 × 4 = 260 bytes.
    const Imagen im = degradado(65, 3); // an odd width: no row alignment assumed
    for (const Compresion c : {Compresion::Pequena, Compresion::Rapida}) {
        const std::vector<std::uint8_t> bytes = *codificar(im, c);
        ASSERT_GT(bytes.size(), 8u);
        // Byte 1 of every PNG is 'P', from the fixed signature.
        EXPECT_EQ(bytes[1], 'P');
        const Resultado<Imagen> leida = decodificar(bytes);
        ASSERT_TRUE(leida) << leida.error();
        EXPECT_EQ(*leida, im);
        // Encoding is deterministic: a second encoding of the same image gives the same bytes.
        EXPECT_EQ(*codificar(im, c), bytes);
    }

    // Files are written the fast way.
    const std::filesystem::path ruta = "png_prueba.png";
    const Resultado<void> guardada = guardar(ruta, im);
    ASSERT_TRUE(guardada) << guardada.error();
    std::ifstream f(ruta, std::ios::binary);
    const std::vector<std::uint8_t> en_disco{std::istreambuf_iterator<char>(f), {}};
    // guardar must produce byte for byte what codificar gives with Compresion::Rapida.
    EXPECT_EQ(en_disco, *codificar(im, Compresion::Rapida));
    std::filesystem::remove(ruta);
}

// The fast encoding deflates strips of rows apart: images of several strips, the last one short,
// and every channel count decode to the same pixels.
TEST(Png, LaRapidaPorTrozosDecodificaLoMismo) {
    struct Caso {
        std::uint32_t ancho, alto, canales;
    };
    // Heights of 200, 129, 70 and 65 rows give several strips with a short last one, and the
    // channel counts cover 1 to 4.
    for (const Caso c :
         {Caso{65, 200, 4}, Caso{1, 129, 4}, Caso{9, 70, 1}, Caso{9, 70, 2}, Caso{31, 65, 3}}) {
        std::vector<std::uint8_t> pixeles(std::size_t{c.ancho} * c.alto * c.canales);
        for (std::size_t i = 0; i < pixeles.size(); ++i)
            pixeles[i] = std::uint8_t((i * 2654435761u) >> 13);
        const Resultado<std::vector<std::uint8_t>> bytes =
            codificar(pixeles, c.ancho, c.alto, c.canales, Compresion::Rapida);
        ASSERT_TRUE(bytes) << bytes.error();
        const Resultado<Imagen> leida = decodificar(*bytes);
        ASSERT_TRUE(leida) << leida.error();
        ASSERT_EQ(leida->ancho, c.ancho);
        ASSERT_EQ(leida->alto, c.alto);
        // As RGBA: grey spreads to red, green and blue; alpha is opaque where there is none.
        std::vector<std::uint8_t> esperado;
        // Builds the expected RGBA from the raw pixels: 1 or 2 channels repeat grey into red,
        // green and blue, and 1 or 3 channels get alpha 255.
        for (std::size_t p = 0; p < pixeles.size(); p += c.canales) {
            const std::uint8_t* x = &pixeles[p];
            const std::uint8_t opaco = 255;
            if (c.canales <= 2)
                esperado.insert(esperado.end(), {x[0], x[0], x[0], c.canales == 2 ? x[1] : opaco});
            else
                esperado.insert(esperado.end(), {x[0], x[1], x[2], c.canales == 4 ? x[3] : opaco});
        }
        // Comparing with == keeps a failure from printing both large vectors; the message names
        // only the case.
        EXPECT_TRUE(leida->rgba == esperado) << c.ancho << " × " << c.alto << " × " << c.canales;
    }
}

TEST(Png, RechazaTamanosQueNoCuadranYBytesQueNoSonPng) {
    Imagen corta = degradado(4, 4);
    // One byte short of 4 × 4 × 4 makes the size disagree with the dimensions.
    corta.rgba.pop_back();
    EXPECT_FALSE(codificar(corta).ok());
    EXPECT_FALSE(codificar(Imagen{0, 5, {}}).ok());
    const Resultado<void> corta_guardada = guardar("png_nunca.png", corta);
    ASSERT_FALSE(corta_guardada);
    // guardar reports the very error codificar gives, and it creates no file.
    EXPECT_EQ(corta_guardada.error(), codificar(corta).error());
    EXPECT_FALSE(std::filesystem::exists("png_nunca.png"));
    const Resultado<void> sin_carpeta = guardar("no/existe/esta/carpeta.png", degradado(2, 2));
    ASSERT_FALSE(sin_carpeta);
    // A missing directory gives this exact message with the path.
    EXPECT_EQ(sin_carpeta.error(), "no se ha podido escribir no/existe/esta/carpeta.png");

    // Nine bytes that do not start with the PNG signature.
    const std::vector<std::uint8_t> basura{1, 2, 3, 4, 5, 6, 7, 8, 9};
    const Resultado<Imagen> leida = decodificar(basura);
    ASSERT_FALSE(leida);
    EXPECT_FALSE(leida.error().empty());
    // A PNG cut short reads as a failure too, not past the end of the bytes.
    std::vector<std::uint8_t> cortado = *codificar(degradado(8, 8));
    // Keeping half of a valid PNG must make decoding fail.
    cortado.resize(cortado.size() / 2);
    EXPECT_FALSE(decodificar(cortado));
}

// Decodes a PNG back to its pixels in the same channel layout.
std::vector<std::uint8_t> decodificar_crudo(const std::vector<std::uint8_t>& png, spng_ihdr& ihdr) {
    // SPNG_FMT_PNG decodes to the file's own channel layout and bit depth, so the result can be
    // compared byte for byte with the encoder's input.
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, png.data(), png.size());
    EXPECT_EQ(spng_get_ihdr(ctx, &ihdr), 0);
    std::size_t n = 0;
    // The buffer size is queried before decoding so the vector is exactly large enough.
    EXPECT_EQ(spng_decoded_image_size(ctx, SPNG_FMT_PNG, &n), 0);
    std::vector<std::uint8_t> pixeles(n);
    EXPECT_EQ(spng_decode_image(ctx, pixeles.data(), n, SPNG_FMT_PNG, 0), 0);
    spng_ctx_free(ctx);
    return pixeles;
}

TEST(Png, IdaYVueltaConCadaNumeroDeCanales) {
    // PNG colour types by channel count, indexed by canales − 1.
    const std::uint8_t tipos[] = {0, 4, 2, 6}; // grey, grey + alpha, RGB, RGBA
    for (std::uint32_t canales = 1; canales <= 4; ++canales) {
        // 5 × 3 pixels with the current number of channels.
        std::vector<std::uint8_t> pixeles(5 * 3 * canales);
        for (std::size_t i = 0; i < pixeles.size(); ++i)
            pixeles[i] = static_cast<std::uint8_t>(i * 37 + 11);
        const auto png = codificar(pixeles, 5, 3, canales);
        ASSERT_TRUE(png.ok()) << png.error();
        // The standard 8-byte PNG signature.
        const std::uint8_t firma[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        ASSERT_GT(png->size(), 8u);
        EXPECT_TRUE(std::equal(firma, firma + 8, png->begin()));

        spng_ihdr ihdr{};
        EXPECT_EQ(decodificar_crudo(*png, ihdr), pixeles) << canales;
        EXPECT_EQ(ihdr.width, 5u);
        EXPECT_EQ(ihdr.height, 3u);
        EXPECT_EQ(ihdr.bit_depth, 8);
        EXPECT_EQ(ihdr.color_type, tipos[canales - 1]);
        // The same pixels always give the same bytes.
        EXPECT_EQ(*codificar(pixeles, 5, 3, canales), *png);
    }
}

TEST(Png, EntradasImposiblesSonErrores) {
    // Six bytes: only 2 × 1 × 3 (or other products of 6) fit them exactly.
    const std::vector<std::uint8_t> seis(6, 200);
    const struct {
        std::uint32_t ancho, alto, canales;
    } casos[] = {{0, 2, 3}, {2, 0, 3}, {2, 1, 0}, {1, 1, 6}, {1, 1, 5}, {2, 2, 3}, {1, 1, 3}};
    for (const auto& c : casos) {
        const auto png = codificar(seis, c.ancho, c.alto, c.canales);
        ASSERT_FALSE(png.ok()) << c.ancho << "x" << c.alto << "x" << c.canales;
        EXPECT_FALSE(png.error().empty());
    }
    // 2^31 × 2 pixels of one byte would need 4 GiB: refused by size, not read out of bounds.
    EXPECT_FALSE(codificar(seis, 0x80000000u, 2, 1).ok());
    // 2 × 1 × 3 = 6 matches the buffer, so it succeeds.
    EXPECT_TRUE(codificar(seis, 2, 1, 3).ok());
}

} // namespace
} // namespace motor::png
