/*
 * Checks the icon set's ids and tables, the exact text styled_svg produces, and how the shared
 * cache keys and reuses documents, both within one thread and across threads. It also checks that
 * rasterising yields premultiplied pixels or refuses bad input. The cache tests measure growth
 * against a count taken at their start, because CACHE lives for the whole process and other tests
 * add to it too.
 */
#include "iconos/iconos.hpp"
#include "iconos/raster.hpp"

#include <algorithm>
#include <barrier>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using iconos::LucideIcon;
using iconos::styled_svg;

// The set in byte order of names, with the ids the interface relies on.
TEST(Iconos, LosIdsNombranLosIconosDeLaInterfaz) {
    namespace I = iconos::ICONO;
    const std::pair<std::uint16_t, const char*> usados[] = {
        {I::PUNTERO, "mouse-pointer-2"},
        {I::MURO, "brick-wall"},
        {I::CAMINO, "route"},
        {I::GOMA, "eraser"},
        {I::CASA, "house"},
        {I::TEJADO, "warehouse"},
        {I::VALLA, "fence"},
        {I::ARBOL, "tree-deciduous"},
        {I::HUECO, "door-open"},
        {I::DESGASTE, "paintbrush"},
        {I::DESHACER, "undo-2"},
        {I::REHACER, "redo-2"},
        {I::PUNTA, "cone"},
        {I::PUERTA, "door-closed"},
        {I::REMATE, "castle"},
        {I::PIEDRA, "mountain"},
        {I::VENTANA, "grid-2x2"},
        {I::TAMANO, "scaling"},
        {I::FILA, "paint-roller"},
        {I::NINGUNO, "minus"},
        {I::VELETA, "bird"},
        {I::BANDERA, "flag-triangle-right"},
        {I::TORRE, "tower-control"},
    };
    // Each id the interface uses must still name its icon, so any change to the generated tables
    // that shifts ids shows up here.
    for (const auto& [id, nombre] : usados) EXPECT_EQ(iconos::generated::NAMES[id], nombre) << id;
    const auto& n = iconos::generated::NAMES;
    EXPECT_EQ(n.front(), "a-arrow-down");
    EXPECT_EQ(n.back(), "zoom-out");
    // Sorted with no equal neighbours means the names are strictly increasing, which is the byte
    // order that defines the ids.
    EXPECT_TRUE(std::is_sorted(n.begin(), n.end()));
    EXPECT_EQ(std::adjacent_find(n.begin(), n.end()), n.end());
    // Every body must be a run of self-closing elements, since styled_svg pastes it unchanged
    // between the opening and closing tags.
    for (const auto& cuerpo : iconos::generated::INNERS)
        ASSERT_TRUE(cuerpo.starts_with("<") && cuerpo.ends_with("/>")) << cuerpo;
}

TEST(Iconos, DocumentosExactos) {
    const std::string casa(iconos::generated::INNERS[iconos::ICONO::CASA]);
    EXPECT_EQ(casa, "<path d=\"M15 21v-8a1 1 0 0 0-1-1h-4a1 1 0 0 0-1 1v8\"/>"
                    "<path d=\"M3 10a2 2 0 0 1 .709-1.528l7-6a2 2 0 0 1 2.582 0l7 6A2 2 0 0 1 21 "
                    "10v9a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z\"/>");
    const std::string cabeza = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" "
                               "height=\"24\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"";
    const std::string cola = "\" stroke-linecap=\"round\" stroke-linejoin=\"round\">";
    struct Caso {
        std::uint32_t color;
        float ancho;
        std::string trazo;
    };
    // The cases cover the hex form, a translucent alpha printed to four decimals, a fully
    // transparent one, and widths that round to three decimals either to a whole number or to
    // 1.001.
    const Caso casos[] = {
        {0x3a4b5cff, 1.75f, "#3a4b5c\" stroke-width=\"1.75"},        // opaque, a quiet icon
        {0x00000032, 2.0f, "rgba(0,0,0,0.1961)\" stroke-width=\"2"}, // 50 of 255: disabled
        {0xffffff00, 1.5f, "rgba(255,255,255,0.0000)\" stroke-width=\"1.5"},
        {0x102030ff, 2.0004f, "#102030\" stroke-width=\"2"}, // rounded to 3 decimals
        {0x102030ff, 1.0006f, "#102030\" stroke-width=\"1.001"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(styled_svg(iconos::ICONO::CASA, c.color, c.ancho),
                  cabeza + c.trazo + cola + casa + "</svg>");
    // An id past the set draws nothing rather than reading past the tables.
    EXPECT_EQ(styled_svg(60000, 0xffffffff, 2.0f),
              cabeza + "#ffffff\" stroke-width=\"2" + cola + "</svg>");
}

TEST(Iconos, ElCacheComparteDocumentosEntreTamanosNoEntreColores) {
    const std::size_t antes = iconos::cache::CACHE.cuantos();
    const LucideIcon a{iconos::Rgba8{10, 20, 30, 255}, 16.0f, 2.0f, iconos::ICONO::VALLA};
    LucideIcon b = a;
    b.size = 32.0f;
    LucideIcon c = a;
    c.color = iconos::Rgba8{10, 20, 30, 128};
    const auto [uri_a, bytes_a] = a.source();
    const auto [uri_b, bytes_b] = b.source();
    // a and b differ only in size, which is not part of the key, while c differs in alpha.
    const auto [uri_c, bytes_c] = c.source();
    // 10,20,30,255 packs to 0a141eff, and 2.0f has the bit pattern 40000000.
    EXPECT_EQ(uri_a, "bytes://lucide/fence.c=0a141eff.sw=40000000.svg");
    EXPECT_EQ(uri_a, uri_b);
    EXPECT_EQ(bytes_a.get(), bytes_b.get()); // one shared document
    EXPECT_EQ(uri_c, "bytes://lucide/fence.c=0a141e80.sw=40000000.svg");
    EXPECT_NE(bytes_a.get(), bytes_c.get());
    // Three icons but only two new entries, because a and b share one key.
    EXPECT_EQ(iconos::cache::CACHE.cuantos(), antes + 2);
    // No colour is opaque white, and shares white's entry.
    const LucideIcon sin{std::nullopt, 16.0f, 2.0f, iconos::ICONO::VALLA};
    LucideIcon blanco = sin;
    blanco.color = iconos::Rgba8{255, 255, 255, 255};
    EXPECT_EQ(sin.source().second.get(), blanco.source().second.get());
    for (int i = 0; i < 1000; ++i) // hovering back and forth builds nothing new
        (void)(i % 2 ? a : c).source();
    // The nullopt and white icons add one entry between them, and the thousand alternating calls
    // add none.
    EXPECT_EQ(iconos::cache::CACHE.cuantos(), antes + 3);
}

// Threads asking at once for the same documents, each in its own order: one document per key,
// the same one for every thread, and each as the icon's own styling makes it.
TEST(Iconos, ElCacheEntreHilos) {
    constexpr int HILOS = 8, CLAVES = 24;
    const auto icono = [](int k) {
        return LucideIcon{iconos::Rgba8{7, 9, static_cast<std::uint8_t>(k), 255}, 16.0f, 1.5f,
                          iconos::ICONO::TORRE};
    };
    const std::size_t antes = iconos::cache::CACHE.cuantos();
    // The barrier holds each thread until all eight are running, so their first requests collide
    // on missing keys.
    std::barrier salida(HILOS);
    std::vector<std::vector<std::shared_ptr<const std::string>>> vistos(
        HILOS, std::vector<std::shared_ptr<const std::string>>(CLAVES));
    {
        // The jthreads join when this block ends, so every slot of vistos is written before the
        // checks below read it.
        std::vector<std::jthread> hilos;
        for (int h = 0; h < HILOS; ++h) {
            hilos.emplace_back([&, h] {
                salida.arrive_and_wait();
                for (int vuelta = 0; vuelta < 4; ++vuelta) {
                    for (int n = 0; n < CLAVES; ++n) {
                        // Threads whose h plus round is even walk the keys upward and the others
                        // walk downward, so threads race on each key from opposite ends: in round
                        // 0, thread 0 goes 0..23 and thread 1 goes 23..0.
                        const int k = (h + vuelta) % 2 == 0 ? n : CLAVES - 1 - n;
                        vistos[h][k] = icono(k).source().second;
                    }
                }
            });
        }
    }
    // Exactly one entry per key, however many threads asked for it.
    EXPECT_EQ(iconos::cache::CACHE.cuantos(), antes + CLAVES);
    for (int k = 0; k < CLAVES; ++k) {
        ASSERT_NE(vistos[0][k], nullptr);
        const LucideIcon i = icono(k);
        // The shared document must equal a fresh build of the same styling, and every thread must
        // hold the very same pointer as thread 0.
        EXPECT_EQ(*vistos[0][k], styled_svg(i.icon, i.clave().color, i.stroke_width)) << k;
        for (int h = 1; h < HILOS; ++h) EXPECT_EQ(vistos[h][k], vistos[0][k]) << h << " " << k;
    }
}

TEST(Iconos, RasterizaPremultiplicado) {
    // A half-transparent red stroke: every pixel's colour is within its alpha, some are drawn.
    const LucideIcon menos{iconos::Rgba8{255, 0, 0, 128}, 24.0f, 2.0f, iconos::ICONO::NINGUNO};
    // The 24-unit grid drawn at 48 px, two pixels to a unit.
    auto img = iconos::raster::rasterizar(*menos.source().second, 48);
    ASSERT_TRUE(img.ok()) << img.error();
    ASSERT_EQ(img->ancho, 48u);
    ASSERT_EQ(img->rgba.size(), 48u * 48u * 4u);
    int tocados = 0;
    std::uint8_t alfa_max = 0;
    for (std::size_t i = 0; i < img->rgba.size(); i += 4) {
        const std::uint8_t* p = &img->rgba[i];
        // With premultiplied alpha, red can never exceed alpha, and green and blue stay zero for a
        // pure red stroke.
        EXPECT_LE(p[0], p[3]);
        EXPECT_EQ(p[1], 0);
        EXPECT_EQ(p[2], 0);
        tocados += p[3] > 0;
        alfa_max = std::max(alfa_max, p[3]);
    }
    EXPECT_GT(tocados, 40); // "minus": a horizontal bar across the middle
    // Full coverage by a stroke at alpha 128 tops out near 128, within one for rounding.
    EXPECT_NEAR(alfa_max, 128, 1);
    // The bar lies across the middle row, not in the corners.
    EXPECT_GT(img->rgba[(24 * 48 + 24) * 4 + 3], 100);
    EXPECT_EQ(img->rgba[3], 0);
}

// Every icon the interface draws rasterises; the house is left as build/iconos/icono_casa.png.
TEST(Iconos, LosUsadosSeRasterizan) {
    namespace I = iconos::ICONO;
    for (std::uint16_t id :
         {I::PUNTERO, I::MURO,    I::CAMINO, I::GOMA,     I::CASA,     I::TEJADO,
          I::VALLA,   I::ARBOL,   I::HUECO,  I::DESGASTE, I::DESHACER, I::REHACER,
          I::PUNTA,   I::PUERTA,  I::REMATE, I::PIEDRA,   I::VENTANA,  I::TAMANO,
          I::FILA,    I::NINGUNO, I::VELETA, I::BANDERA,  I::TORRE}) {
        const LucideIcon icono{iconos::Rgba8{40, 40, 40, 255}, 32.0f, 2.0f, id};
        auto img = iconos::raster::rasterizar(*icono.source().second, 64);
        ASSERT_TRUE(img.ok()) << id << ": " << img.error();
        EXPECT_TRUE(std::any_of(img->rgba.begin(), img->rgba.end(), [](auto v) { return v > 0; }))
            << id;
        if (id == I::CASA) {
            EXPECT_TRUE(motor::png::guardar("icono_casa.png", *img).ok());
        }
    }
}

TEST(Iconos, RasterizarRehusaLoQueNoPuede) {
    const std::string doc = styled_svg(iconos::ICONO::CASA, 0xffffffff, 2.0f);
    // Sides 0 and LADO_MAXIMO + 1 are rejected before any parsing; an unfinished tag and an empty
    // string fail in the parser.
    EXPECT_FALSE(iconos::raster::rasterizar(doc, 0).ok());
    EXPECT_FALSE(iconos::raster::rasterizar(doc, iconos::raster::LADO_MAXIMO + 1).ok());
    EXPECT_FALSE(iconos::raster::rasterizar("<svg", 16).ok());
    EXPECT_FALSE(iconos::raster::rasterizar("", 16).ok());
}

} // namespace
