#include "arboles/textura.hpp"
#include "motor/png.hpp"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace arboles::textura {
namespace {

const std::vector<Imagen>& atlas() {
    static const std::vector<Imagen> n = niveles();
    return n;
}

// FNV-1a over every byte of every level.
std::uint64_t huella(const std::vector<Imagen>& n) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const Imagen& im : n)
        for (const std::uint8_t b : im.rgba) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

float cobertura(const Imagen& im) {
    std::size_t n = 0;
    for (std::size_t i = 3; i < im.rgba.size(); i += 4) n += im.rgba[i] > 127;
    return static_cast<float>(n) / static_cast<float>(im.lado * im.lado);
}

TEST(Atlas, SeisNivelesIgualesEnCadaEjecucionYGuardados) {
    const std::vector<Imagen>& n = atlas();
    ASSERT_EQ(n.size(), 6u);
    for (std::uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(n[i].lado, 512u >> i);
        EXPECT_EQ(n[i].rgba.size(), 4u * n[i].lado * n[i].lado);
        const std::string archivo = "atlas_hojas_" + std::to_string(n[i].lado) + ".png";
        EXPECT_TRUE(motor::png::guardar(archivo, {n[i].lado, n[i].lado, n[i].rgba})) << archivo;
    }
    // Built again, the same bytes; and the same as every earlier run.
    EXPECT_EQ(huella(niveles()), huella(n));
    EXPECT_EQ(huella(n), 0x20d820e3812c1b0full);
}

// The sprigs fill a good part of each tile; every smaller level keeps the share of texels whose
// alpha passes the cut-off at one half within a few per cent of level 0's.
TEST(Atlas, LaCoberturaSeMantieneEnCadaNivel) {
    const std::vector<Imagen>& n = atlas();
    const float c0 = cobertura(n[0]);
    EXPECT_GT(c0, 0.15f);
    EXPECT_LT(c0, 0.8f);
    for (std::size_t i = 1; i < n.size(); ++i) EXPECT_NEAR(cobertura(n[i]), c0, 0.03f) << i;
}

TEST(Atlas, TexelTransparenteLlevaElGrisDeLaHoja) {
    const Imagen& im = atlas()[0];
    // The tile corners lie outside every sprig.
    for (const std::size_t px : {std::size_t(0), std::size_t(511), std::size_t(511) * 512}) {
        EXPECT_EQ(im.rgba[4 * px + 0], 218);
        EXPECT_EQ(im.rgba[4 * px + 1], 218);
        EXPECT_EQ(im.rgba[4 * px + 2], 218);
        EXPECT_EQ(im.rgba[4 * px + 3], 0);
    }
}

TEST(Ramillete, LimiteDeHojasPuntasDentroYOrdenDePintado) {
    muros::azar::Azar azar = muros::azar::Azar::nuevo(2026);
    Lienzo lienzo(std::size_t(LADO) * LADO, glm::vec4(0.0f));
    for (std::uint32_t t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        const std::vector<HojaPintada> hojas = pintar_ramillete(azar, t, lienzo);
        EXPECT_GE(hojas.size(), 4u);
        EXPECT_LE(hojas.size(), t == 0 ? 8u : 11u);
        for (std::size_t i = 0; i < hojas.size(); ++i) {
            const glm::vec2 punta = hojas[i].base + hojas[i].largo * hojas[i].direccion;
            EXPECT_GE(punta.x, 0.03f);
            EXPECT_LE(punta.x, 0.97f);
            EXPECT_GE(punta.y, 0.03f);
            if (i > 0) {
                EXPECT_LE(hojas[i - 1].base.y, hojas[i].base.y);
            }
        }
    }
}

// A tile index out of range paints nothing (the stream still advances); an empty tile's texels
// are the background grey with alpha 0, which encodes as 218.
TEST(Ramillete, TeselaFueraDeRangoYFondoVacio) {
    muros::azar::Azar azar = muros::azar::Azar::nuevo(7);
    Lienzo lienzo(std::size_t(LADO) * LADO, glm::vec4(0.0f));
    const auto hojas = pintar_ramillete(azar, 4, lienzo);
    EXPECT_FALSE(hojas.empty());
    for (const glm::vec4& p : lienzo) ASSERT_EQ(p, glm::vec4(0.0f));

    const Imagen im = a_imagen(1, {glm::vec4(0.7f, 0.7f, 0.7f, 0.0f)});
    EXPECT_EQ(im.rgba, (std::vector<std::uint8_t>{218, 218, 218, 0}));
}

TEST(AImagen, CurvaSrgbRedondeoYRecorte) {
    const Imagen im = a_imagen(2, std::vector<glm::vec4>{glm::vec4(0.0f, 1.0f, 2.0f, -1.0f),
                                                         glm::vec4(0.5f, 0.0031308f, 0.2f, 0.5f),
                                                         glm::vec4(std::nanf(""), 0.0f, 0.0f, 1.0f),
                                                         glm::vec4(0.0f)});
    const std::vector<std::uint8_t> esperado{0, 255, 255, 0,   188, 10, 124, 128,
                                             0, 0,   0,   255, 0,   0,  0,   0};
    EXPECT_EQ(im.rgba, esperado);
}

} // namespace
} // namespace arboles::textura
