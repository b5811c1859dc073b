// The interface painter on the GPU: straight vertex colours premultiplied and blended over what
// the view holds, clip rectangles, unknown textures and transparent fringes drawing nothing.
#include "motor/gpu.hpp"
#include "motor/pintor.hpp"

#include <gtest/gtest.h>
#include <optional>

namespace motor::pintor {
namespace {

using namespace gpu;

// A rectangle as two triangles in `d`, drawn with texture `tex` clipped to `recorte`.
void rectangulo(lienzo::Dibujo& d, float x0, float y0, float x1, float y1, std::uint32_t color,
                std::uint64_t tex, std::array<float, 4> recorte) {
    // Indices are offset by the vertex count so far, so each rectangle refers only to its own four
    // vertices.
    const auto base = static_cast<std::uint32_t>(d.vertices.size());
    d.vertices.push_back({x0, y0, 0.5f, 0.5f, color});
    d.vertices.push_back({x1, y0, 0.5f, 0.5f, color});
    d.vertices.push_back({x1, y1, 0.5f, 0.5f, color});
    d.vertices.push_back({x0, y1, 0.5f, 0.5f, color});
    const auto primero = static_cast<std::uint32_t>(d.indices.size());
    // Corners 0-1-2 and 0-2-3 split the quad along its diagonal.
    for (const std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) d.indices.push_back(base + i);
    // The command holds the clip, the texture id, the first of its indices and their count of 6.
    d.ordenes.push_back({recorte, tex, primero, 6});
}

// Red sits in the lowest byte, so on a little-endian host the four bytes are r, g, b, a in order.
constexpr std::uint32_t rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return r | g << 8 | b << 16 | a << 24;
}

TEST(Pintor, MezclaRecorteYTexturas) {
    // The validation warning count before the test, compared at the end so any complaint fails it.
    const std::uint64_t avisos = avisos_de_validacion();
    {
        Resultado<Gpu> rg = Gpu::sin_ventana();
        ASSERT_TRUE(rg.ok()) << rg.error();
        const Gpu& g = *rg;
        // Render-target and copy-source usage lets the pass draw into the texture and leer_textura
        // read it back.
        const Textura t =
            g.dispositivo.crear_textura({"lienzo",
                                         {8, 8, 1},
                                         1,
                                         1,
                                         Formato::Rgba8Unorm,
                                         UsoTextura::Dibujo | UsoTextura::CopiaOrigen});
        const Vista v = t.crear_vista();
        {
            // A pass that clears to opaque blue, which supplies the background the painter blends
            // over.
            Codificador c = g.dispositivo.crear_codificador("azul");
            c.empezar_pase_render(
                 {"azul", {{v, {}, Carga::Limpiar, Guarda::Guardar, {0, 0, 1, 1}}}})
                .terminar();
            g.cola.enviar(c.terminar());
        }
        Pintor p = Pintor::nuevo(g, Formato::Rgba8Unorm);
        // A single white texel makes each fragment equal to its premultiplied vertex colour.
        EXPECT_TRUE(p.poner_textura(g, {7, 1, 1, {255, 255, 255, 255}}));
        EXPECT_FALSE(p.poner_textura(g, {8, 2, 1, {255, 255, 255, 255}})); // bytes short
        EXPECT_EQ(p.texturas(), 1u);

        // At scale 2 the 4 × 4 logical screen covers the 8 × 8 texture.
        lienzo::Dibujo d{4.0f, 4.0f, 2.0f, {}, {}, {}};
        const std::array<float, 4> todo{0, 0, 4, 4};
        rectangulo(d, 0, 0, 4, 2, rgba(255, 0, 0, 128), 7, todo);         // top half, half red
        rectangulo(d, 0, 0, 4, 4, rgba(0, 255, 0, 255), 7, {0, 2, 2, 4}); // clipped: bottom left
        rectangulo(d, 0, 0, 4, 4, rgba(255, 255, 255, 255), 99, todo);    // unknown texture
        rectangulo(d, 0, 0, 4, 4, rgba(255, 255, 255, 0), 7, todo);       // a fringe: nothing
        rectangulo(d, 0, 0, 4, 4, rgba(255, 255, 255, 255), 7, {3, 3, 2, 2}); // empty clip
        // The view is 8 × 8 physical px, twice the logical size.
        p.pintar(g, v, 8, 8, d);
        const std::vector<std::uint8_t> b = leer_textura(g, t);
        const auto px = [&](int x, int y) {
            const std::size_t i = (std::size_t(y) * 8 + x) * 4;
            return std::array<int, 4>{b[i], b[i + 1], b[i + 2], b[i + 3]};
        };
        // Red at alpha 128 over blue: (128, 0, 255 · 127 / 255).
        for (const auto& [x, y] : {std::pair{0, 0}, {7, 3}}) {
            const auto c = px(x, y);
            EXPECT_NEAR(c[0], 128, 1);
            EXPECT_EQ(c[1], 0);
            EXPECT_NEAR(c[2], 127, 1);
        }
        // The green clip covers physical x 0..3 and y 4..7, and green is opaque, so it replaces
        // what was beneath it.
        EXPECT_EQ(px(0, 4), (std::array<int, 4>{0, 255, 0, 255}));
        EXPECT_EQ(px(3, 7), (std::array<int, 4>{0, 255, 0, 255}));
        // Outside the green clip nothing else draws: the unknown texture, the alpha-0 fringe and
        // the empty clip all leave blue.
        EXPECT_EQ(px(4, 4), (std::array<int, 4>{0, 0, 255, 255}));
        EXPECT_EQ(px(7, 7), (std::array<int, 4>{0, 0, 255, 255}));
        p.quitar_textura(7);
        EXPECT_EQ(p.texturas(), 0u);
        g.dispositivo.sondear(true);
    }
    EXPECT_EQ(avisos_de_validacion(), avisos) << "the validation layer complained (stderr)";
}

} // namespace
} // namespace motor::pintor
