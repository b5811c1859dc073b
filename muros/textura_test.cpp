#include "muros/azar.hpp"
#include "muros/textura.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <spng.h>
#include <string>

namespace muros::textura {
namespace {

using motor::detalle::Detalle;

constexpr std::array<Detalle, 3> CAPAS = {Detalle::Piedra, Detalle::Revoco, Detalle::Corteza};

Alturas campo(std::uint32_t lado, std::vector<float> valores) {
    return {std::move(valores), lado};
}

Alturas llano(std::uint32_t lado, float v) {
    return {std::vector<float>(std::size_t{lado} * lado, v), lado};
}

std::array<std::uint8_t, 4> texel(const Imagen& im, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = &im.rgba[4 * (std::size_t{y} * im.lado + x)];
    return {p[0], p[1], p[2], p[3]};
}

TEST(Alturas, MitadPromediaCadaBloque) {
    std::vector<float> v(16);
    for (int i = 0; i < 16; ++i) v[i] = static_cast<float>(i);
    const Alturas m = campo(4, v).mitad();
    EXPECT_EQ(m.lado, 2u);
    EXPECT_EQ(m.valores, (std::vector<float>{2.5f, 4.5f, 10.5f, 12.5f}));

    // An odd side loses its last row and column; a single texel halves to nothing.
    std::vector<float> w(25);
    for (int i = 0; i < 25; ++i) w[i] = static_cast<float>(i % 5 + 10 * (i / 5));
    const Alturas n = campo(5, w).mitad();
    EXPECT_EQ(n.lado, 2u);
    EXPECT_EQ(n.valores, (std::vector<float>{5.5f, 7.5f, 25.5f, 27.5f}));
    EXPECT_EQ(llano(1, 3.0f).mitad().lado, 0u);
    EXPECT_TRUE(llano(1, 3.0f).mitad().valores.empty());

    // A field whose values do not fill its side gives an empty field, not a read past the end.
    const Alturas roto = campo(4, {1.0f, 2.0f});
    EXPECT_EQ(roto.mitad().lado, 0u);
    EXPECT_TRUE(roto.mitad().valores.empty());
}

TEST(Imagen, LlanoMiraAfuera) {
    const Imagen im = imagen(llano(6, 7.0f), llano(6, 1.0f), 1.171875f, 1.5f);
    ASSERT_EQ(im.lado, 6u);
    ASSERT_EQ(im.rgba.size(), 4u * 36u);
    for (std::uint32_t y = 0; y < 6; ++y)
        for (std::uint32_t x = 0; x < 6; ++x)
            EXPECT_EQ(texel(im, x, y), (std::array<std::uint8_t, 4>{128, 128, 255, 255}));
}

// A wave one period across a 4 × 4 tile: the edge texels see their neighbours across the wrap.
// (−1, 0, 1)/√2 encodes as 37, 128, 218.
TEST(Imagen, PendientesYVecinosEnvueltos) {
    const std::vector<float> ola = {0.0f, 1.0f, 0.0f, -1.0f};
    std::vector<float> en_x(16), en_y(16);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) {
            en_x[y * 4 + x] = ola[x];
            en_y[y * 4 + x] = ola[y];
        }
    const Alturas uno = llano(4, 1.0f);
    // Rising to the right tilts the normal to the left; rising towards the bottom (down the
    // rows) tilts it up the texture.
    const Imagen ix = imagen(campo(4, en_x), uno, 1.0f, 1.0f);
    const Imagen iy = imagen(campo(4, en_y), uno, 1.0f, 1.0f);
    const std::array<std::uint8_t, 4> ROJO[] = {
        {37, 128, 218, 255}, {128, 128, 255, 255}, {218, 128, 218, 255}, {128, 128, 255, 255}};
    const std::array<std::uint8_t, 4> VERDE[] = {
        {128, 218, 218, 255}, {128, 128, 255, 255}, {128, 37, 218, 255}, {128, 128, 255, 255}};
    for (std::uint32_t k = 0; k < 4; ++k)
        for (std::uint32_t o = 0; o < 4; ++o) {
            EXPECT_EQ(texel(ix, k, o), ROJO[k]) << k << "," << o;
            EXPECT_EQ(texel(iy, o, k), VERDE[k]) << o << "," << k;
        }
    // `paso` divides the slope and `relieve` multiplies it: doubling both changes nothing.
    EXPECT_EQ(imagen(campo(4, en_x), uno, 2.0f, 2.0f).rgba, ix.rgba);
}

TEST(Imagen, AlfaDeLosHoyosYEntradasMalas) {
    struct Caso {
        float hoyo;
        std::uint8_t alfa;
    };
    const Caso casos[] = {{1.0f, 255}, {0.75f, 191}, {0.5f, 128},
                          {1.5f, 255}, {-1.0f, 0},   {NAN, 0}};
    for (const Caso& c : casos)
        EXPECT_EQ(texel(imagen(llano(2, 0.0f), llano(2, c.hoyo), 1.0f, 1.0f), 1, 1)[3], c.alfa)
            << c.hoyo;

    // Hollows of another side count as none.
    const Imagen sin = imagen(llano(3, 0.0f), llano(2, 0.8f), 1.0f, 1.0f);
    ASSERT_EQ(sin.lado, 3u);
    EXPECT_EQ(texel(sin, 2, 2)[3], 255);
    // Heights that do not fill their side give an empty image.
    const Imagen roto = imagen(campo(3, {1.0f}), llano(3, 1.0f), 1.0f, 1.0f);
    EXPECT_EQ(roto.lado, 0u);
    EXPECT_TRUE(roto.rgba.empty());

    // Infinite or undefined slopes (and a zero `paso`) leave the surface facing out: every other
    // height is 0, so every texel is either truly flat or falls back to flat.
    std::vector<float> malos(9, 0.0f);
    malos[4] = INFINITY;
    malos[0] = NAN;
    for (const float paso : {1.0f, 0.0f}) {
        const Imagen im = imagen(campo(3, malos), llano(3, 1.0f), paso, 1.0f);
        for (std::uint32_t y = 0; y < 3; ++y)
            for (std::uint32_t x = 0; x < 3; ++x)
                EXPECT_EQ(texel(im, x, y), (std::array<std::uint8_t, 4>{128, 128, 255, 255}))
                    << paso << ": " << x << "," << y;
    }
}

// The noise at a texel is the plane value noise sampled at the texel centre, with the lattice
// wrapped: away from the last cell it is exactly the shared noise at z = 0, and across the wrap it
// stays as smooth as anywhere else.
TEST(RuidoPeriodico, EsElRuidoComunEnvuelto) {
    struct Caso {
        std::uint32_t px, py, semilla;
    };
    const Caso casos[] = {{5, 5, 11}, {9, 3, 31}, {21, 5, 32}, {150, 150, 13}};
    for (const Caso& c : casos) {
        float mayor = 0.0f, salto_x = 0.0f, salto_y = 0.0f;
        for (std::uint32_t f = 0; f < LADO; f += 7)
            for (std::uint32_t k = 0; k < LADO; ++k) {
                const float x = (static_cast<float>(k) + 0.5f) / 512.0f * static_cast<float>(c.px);
                const float y = (static_cast<float>(f) + 0.5f) / 512.0f * static_cast<float>(c.py);
                const float v = ruido_periodico(k, f, c.px, c.py, c.semilla);
                if (x < static_cast<float>(c.px - 1) && y < static_cast<float>(c.py - 1)) {
                    ASSERT_EQ(v, azar::ruido({x, y, 0.0f}, c.semilla)) << k << "," << f;
                }
                ASSERT_LE(std::fabs(v), 1.0f);
                if (k + 1 < LADO)
                    mayor = std::max(
                        mayor, std::fabs(ruido_periodico(k + 1, f, c.px, c.py, c.semilla) - v));
            }
        for (std::uint32_t i = 0; i < LADO; ++i) {
            salto_x = std::max(salto_x, std::fabs(ruido_periodico(511, i, c.px, c.py, c.semilla) -
                                                  ruido_periodico(0, i, c.px, c.py, c.semilla)));
            salto_y = std::max(salto_y, std::fabs(ruido_periodico(i, 511, c.px, c.py, c.semilla) -
                                                  ruido_periodico(i, 0, c.px, c.py, c.semilla)));
        }
        // The steepest step anywhere: at most 1.5 × 2 per cell, spread over 512 / p texels.
        const float limite_x = 3.0f * static_cast<float>(c.px) / 512.0f;
        const float limite_y = 3.0f * static_cast<float>(c.py) / 512.0f;
        EXPECT_LE(mayor, limite_x) << c.px;
        EXPECT_LE(salto_x, limite_x) << c.px;
        EXPECT_LE(salto_y, limite_y) << c.py;
    }
    // Texels past the tile are the tile's own.
    EXPECT_EQ(ruido_periodico(3 + 512, 4 + 5 * 512, 9, 3, 31), ruido_periodico(3, 4, 9, 3, 31));
    EXPECT_EQ(ruido_periodico(UINT32_MAX, 0, UINT32_MAX, 1, 31),
              ruido_periodico(511, 0, UINT32_MAX, 1, 31));
    EXPECT_EQ(ruido_periodico(3, 4, 0, 5, 1), 0.0f);
    EXPECT_EQ(ruido_periodico(3, 4, 5, 0, 1), 0.0f);
}

TEST(RuidoPeriodico, SumarRuidoSumaLosTerminosEnOrden) {
    Alturas h = llano(LADO, 0.0f);
    for (std::size_t i = 0; i < h.valores.size(); ++i) h.valores[i] = static_cast<float>(i % 7);
    const Alturas antes = h;
    // A term with no cells adds nothing and does not disturb the others.
    sumar_ruido(h, {{0.07f, 230, 230, 22}, {0.0f, 0, 9, 1}, {0.035f, 520, 520, 23}});
    for (std::uint32_t f = 0; f < LADO; ++f)
        for (std::uint32_t k = 0; k < LADO; ++k) {
            const float suma = 0.07f * ruido_periodico(k, f, 230, 230, 22) +
                               0.035f * ruido_periodico(k, f, 520, 520, 23);
            const std::size_t i = std::size_t{f} * LADO + k;
            ASSERT_EQ(h.valores[i], antes.valores[i] + suma) << k << "," << f;
        }
    // Only whole tiles take noise.
    Alturas chico = llano(8, 1.0f);
    sumar_ruido(chico, {{1.0f, 5, 5, 1}});
    EXPECT_EQ(chico.valores, llano(8, 1.0f).valores);
}

// A single bump on a level field: the texels whose blur window reaches it (across the wrap too)
// lie below their surroundings by 10 / (2r + 1)²; the bump itself is not a hollow.
TEST(Hoyos, VentanaEnvueltaSegunElPaso) {
    struct Caso {
        float paso;
        int radio;
    };
    const Caso casos[] = {{1.171875f, 5}, {3.125f, 2}, {1.5625f, 4}, {100.0f, 1}, {NAN, 1}};
    for (const Caso& c : casos) {
        Alturas h = llano(16, 0.0f);
        h.valores[0] = 10.0f;
        const Alturas o = hoyos(h, c.paso);
        ASSERT_EQ(o.lado, 16u);
        const float n = static_cast<float>(2 * c.radio + 1);
        const float esperado = std::max(1.0f - 0.3f * (10.0f / (n * n)), 0.75f);
        for (int f = 0; f < 16; ++f)
            for (int k = 0; k < 16; ++k) {
                const int df = std::min(f, 16 - f), dk = std::min(k, 16 - k);
                const bool alcanza = (f != 0 || k != 0) && df <= c.radio && dk <= c.radio;
                EXPECT_NEAR(o.valores[f * 16 + k], alcanza ? esperado : 1.0f, 1e-6f)
                    << c.paso << ": " << k << "," << f;
            }
    }

    // The deepest hollow stops at 0.75; where undefined heights reach, the surface counts as level.
    Alturas h = llano(8, 0.0f);
    h.valores[9] = -100.0f;
    EXPECT_EQ(hoyos(h, 1.0f).valores[9], 0.75f);
    h.valores[20] = NAN;
    h.valores[40] = INFINITY;
    for (const float v : hoyos(h, 1.0f).valores) EXPECT_TRUE(v >= 0.75f && v <= 1.0f) << v;
    // A zero step asks for an endless window: it stays within one tile.
    EXPECT_EQ(hoyos(llano(8, 2.0f), 0.0f).valores, llano(8, 1.0f).valores);
    EXPECT_EQ(hoyos(campo(4, {1.0f}), 1.0f).lado, 0u);
}

// FNV-1a over every byte of every level.
std::uint64_t huella(const std::vector<Imagen>& niveles) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const Imagen& n : niveles)
        for (const std::uint8_t b : n.rgba) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

// The whole chain of each layer, computed once for the tests below.
const std::vector<Imagen>& de(Detalle capa) {
    static const std::array<std::vector<Imagen>, 3> todos = {
        niveles(Detalle::Piedra), niveles(Detalle::Revoco), niveles(Detalle::Corteza)};
    return todos[static_cast<std::size_t>(capa)];
}

TEST(Niveles, OchoNivelesDe512A4SinHuecosDemasiadoOscuros) {
    for (const Detalle capa : CAPAS) {
        const std::vector<Imagen>& n = de(capa);
        ASSERT_EQ(n.size(), NIVELES);
        for (std::size_t m = 0; m < n.size(); ++m) {
            EXPECT_EQ(n[m].lado, 512u >> m);
            ASSERT_EQ(n[m].rgba.size(), 4u * n[m].lado * n[m].lado);
            std::uint8_t menor = 255;
            for (std::size_t i = 3; i < n[m].rgba.size(); i += 4)
                menor = std::min(menor, n[m].rgba[i]);
            EXPECT_GE(menor, 191) << nombre(capa) << " " << m;
        }
    }
}

// The textures are fixed: the same bytes in every call and on every run. These prints change
// every textured surface in the program, so they move only on purpose.
TEST(Niveles, SiempreLosMismosBytes) {
    struct Caso {
        Detalle capa;
        std::uint64_t huella;
    };
    const Caso casos[] = {{Detalle::Piedra, 0x4916a689d42e2249ull},
                          {Detalle::Revoco, 0x2480d85d25d3927dull},
                          {Detalle::Corteza, 0xa9b2743bb9070577ull}};
    for (const Caso& c : casos) {
        EXPECT_EQ(huella(de(c.capa)), c.huella) << nombre(c.capa);
        const std::vector<Imagen> otra = niveles(c.capa);
        ASSERT_EQ(otra.size(), de(c.capa).size());
        for (std::size_t m = 0; m < otra.size(); ++m) EXPECT_EQ(otra[m].rgba, de(c.capa)[m].rgba);
    }
    // Any layer past bark is bark.
    EXPECT_EQ(huella(niveles(static_cast<Detalle>(7))), huella(de(Detalle::Corteza)));
}

// The largest third difference h(k + 2) − 3 h(k + 1) + 3 h(k) − h(k − 1) over each column (or
// row) k, taken around the wrap. It vanishes on smooth relief and leaps where a feature is cut.
std::vector<float> terceras(const Alturas& h, bool entre_filas) {
    const std::uint32_t n = h.lado;
    std::vector<float> r(n, 0.0f);
    for (std::uint32_t i = 0; i < n; ++i)
        for (std::uint32_t k = 0; k < n; ++k) {
            const auto en = [&](std::uint32_t j) {
                j %= n;
                return entre_filas ? h.valores[j * n + i] : h.valores[i * n + j];
            };
            const float d = en(k + 2) - 3.0f * en(k + 1) + 3.0f * en(k) - en(k + n - 1);
            r[k] = std::max(r[k], std::fabs(d));
        }
    return r;
}

// A cut pit or furrow, or an unwrapped noise lattice, leaves a step along the tile's edge: the
// relief across the wrap must be as smooth as anywhere inside the tile.
TEST(Niveles, SinCosturaAlRepetirse) {
    for (const Detalle capa : CAPAS) {
        const Alturas h = alturas(capa);
        ASSERT_EQ(h.lado, LADO);
        for (const bool entre_filas : {false, true}) {
            const std::vector<float> t = terceras(h, entre_filas);
            // k = 510, 511 and 0 reach across the wrap.
            const float costura = std::max({t[510], t[511], t[0]});
            const float dentro = *std::max_element(t.begin() + 1, t.begin() + 510);
            EXPECT_LE(costura, dentro) << nombre(capa) << (entre_filas ? " filas" : " columnas");
        }
    }
}

// Bark furrows and grain run down the texture: the relief changes far more across columns than
// down rows. Stone and plaster have no direction.
TEST(Niveles, LaCortezaCorreHaciaAbajo) {
    for (const Detalle capa : CAPAS) {
        const Imagen& cero = de(capa)[0];
        double x = 0.0, y = 0.0;
        for (std::size_t i = 0; i < cero.rgba.size(); i += 4) {
            x += std::fabs(cero.rgba[i] - 127.5);
            y += std::fabs(cero.rgba[i + 1] - 127.5);
        }
        if (capa == Detalle::Corteza) {
            EXPECT_GT(x, 3.0 * y);
        } else {
            EXPECT_GT(x, 0.8 * y) << nombre(capa);
            EXPECT_LT(x, 1.25 * y) << nombre(capa);
        }
    }
}

TEST(ParaExportar, NormalesYGrisEnSrgb) {
    for (const Detalle capa : CAPAS) {
        const Exportable e = para_exportar(capa);
        const Imagen& cero = de(capa)[0];
        ASSERT_EQ(e.normales.lado, 512u);
        ASSERT_EQ(e.color.lado, 512u);
        ASSERT_EQ(e.normales.rgb.size(), 3u * 512u * 512u);
        ASSERT_EQ(e.color.rgb.size(), 3u * 512u * 512u);
        std::array<int, 256> gris;
        gris.fill(-1);
        for (std::size_t i = 0; i < std::size_t{512} * 512; ++i) {
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(e.normales.rgb[3 * i + k], cero.rgba[4 * i + k]);
                ASSERT_EQ(e.color.rgb[3 * i + k], e.color.rgb[3 * i]);
            }
            const std::uint8_t alfa = cero.rgba[4 * i + 3];
            ASSERT_TRUE(gris[alfa] < 0 || gris[alfa] == e.color.rgb[3 * i]);
            gris[alfa] = e.color.rgb[3 * i];
        }
        // Full colour stays white; the darkest hollow, 0.75 in linear light, is 224 in sRGB; a
        // darker alpha is never a lighter grey.
        EXPECT_EQ(gris[255], 255) << nombre(capa);
        if (gris[191] >= 0) {
            EXPECT_EQ(gris[191], 224);
        }
        for (int a = 0, antes = -1; a < 256; ++a)
            if (gris[a] >= 0) {
                EXPECT_GE(gris[a], antes) << a;
                antes = gris[a];
            }
    }
}

// Writes pictures of the levels into the working folder (the build folder) for a person to look
// at: per layer the normal map and the hollows, each tiled 2 × 2 so that a seam would show as a
// cross, the surface lit from a low light, and the whole chain of levels side by side.
bool escribir_png(const std::string& ruta, std::uint32_t ancho, std::uint32_t alto,
                  const std::vector<std::uint8_t>& rgb) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    if (ctx == nullptr) return false;
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = ancho;
    ihdr.height = alto;
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    spng_set_ihdr(ctx, &ihdr);
    bool bien =
        spng_encode_image(ctx, rgb.data(), rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0;
    std::size_t largo = 0;
    int error = 0;
    void* png = bien ? spng_get_png_buffer(ctx, &largo, &error) : nullptr;
    spng_ctx_free(ctx);
    if (png == nullptr) return false;
    std::FILE* f = std::fopen(ruta.c_str(), "wb");
    bien = f != nullptr && std::fwrite(png, 1, largo, f) == largo;
    if (f != nullptr) bien = std::fclose(f) == 0 && bien;
    std::free(png);
    return bien;
}

TEST(Niveles, EscribeImagenesParaMirar) {
    for (const Detalle capa : CAPAS) {
        const std::vector<Imagen>& n = de(capa);
        const Imagen& cero = n[0];
        const std::uint32_t lado = cero.lado, doble = 2 * lado;
        std::vector<std::uint8_t> normales(std::size_t{3} * doble * doble);
        std::vector<std::uint8_t> sombra(normales.size()), luz(normales.size());
        const float l[3] = {-0.70f, 0.45f, 0.55f}; // low, from the upper left
        for (std::uint32_t y = 0; y < doble; ++y)
            for (std::uint32_t x = 0; x < doble; ++x) {
                const std::uint8_t* p = &cero.rgba[4 * (std::size_t{y % lado} * lado + x % lado)];
                float d = 0.0f;
                for (int k = 0; k < 3; ++k) d += (p[k] / 255.0f * 2.0f - 1.0f) * l[k];
                const auto v = static_cast<std::uint8_t>(
                    std::clamp(d / 0.55f * 0.8f * (p[3] / 255.0f), 0.0f, 1.0f) * 255.0f);
                for (int k = 0; k < 3; ++k) {
                    const std::size_t i = 3 * (std::size_t{y} * doble + x) + k;
                    normales[i] = p[k];
                    sombra[i] = p[3];
                    luz[i] = v;
                }
            }
        std::uint32_t ancho = 0;
        for (const Imagen& m : n) ancho += m.lado;
        std::vector<std::uint8_t> cadena(std::size_t{3} * ancho * lado, 0);
        std::uint32_t x0 = 0;
        for (const Imagen& m : n) {
            for (std::uint32_t y = 0; y < m.lado; ++y)
                for (std::uint32_t x = 0; x < m.lado; ++x)
                    for (int k = 0; k < 3; ++k)
                        cadena[3 * (std::size_t{y} * ancho + x0 + x) + k] =
                            m.rgba[4 * (std::size_t{y} * m.lado + x) + k];
            x0 += m.lado;
        }
        const std::string base = "detalle_" + std::string(nombre(capa));
        EXPECT_TRUE(escribir_png(base + "_normales.png", doble, doble, normales));
        EXPECT_TRUE(escribir_png(base + "_hoyos.png", doble, doble, sombra));
        EXPECT_TRUE(escribir_png(base + "_luz.png", doble, doble, luz));
        EXPECT_TRUE(escribir_png(base + "_niveles.png", ancho, lado, cadena));
    }
}

} // namespace
} // namespace muros::textura
