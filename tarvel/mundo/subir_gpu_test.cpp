// The world's hand-off into the real renderer: headless, under the validation layer (ctest).
#include "motor/captura.hpp"
#include "motor/png.hpp"
#include "motor/render.hpp"
#include "tarvel/mundo.hpp"
#include "tarvel/tarvel_test.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>

namespace tarvel::mundo {
namespace {

using motor::gpu::Formato;
using motor::gpu::Gpu;
using motor::render::Renderizador;

template <typename Mapa>
std::set<std::string> claves(const Mapa& m) {
    std::set<std::string> c;
    for (const auto& [k, v] : m) c.insert(k);
    return c;
}

// The village scene prepared into the renderer and one small frame drawn, then a wall edited and
// uploaded again: every group where it belongs and not one validation message.
TEST(SubirGpu, AldeaPreparadaYDibujada) {
    const std::uint64_t avisos = motor::gpu::avisos_de_validacion();
    {
        auto g = Gpu::sin_ventana();
        ASSERT_TRUE(g.ok()) << g.error();
        const Gpu gpu = std::move(g).valor();
        Renderizador r = Renderizador::nuevo(gpu, Formato::Rgba8UnormSrgb);
        Mundo m = Mundo::aldea();
        m.preparar(gpu, r);

        EXPECT_EQ(claves(r.kits), (std::set<std::string>{"madera", "madera_valla", "piedras",
                                                         "pizarras", "tiradores"}));
        EXPECT_EQ(claves(r.piezas),
                  (std::set<std::string>{"carpinteria", "muros", "tejados", "vallas"}));
        EXPECT_EQ(claves(r.mallas),
                  (std::set<std::string>{"cristales", "relleno", "revoco", "tableros"}));
        EXPECT_EQ(claves(r.detalles), (std::set<std::string>{"piedras", "revoco"}));
        EXPECT_TRUE(r.suelo.has_value());
        EXPECT_TRUE(r.hierba.has_value());
        EXPECT_TRUE(r.grupo_detalle.has_value());
        EXPECT_TRUE(r.arboles.hay_arboles());
        EXPECT_EQ(r.piezas.at("muros").modo, motor::render::MODO_ESCENA);

        const motor::camara::Camara camara{{-3.0f, 1.0f, 4.0f}, 34.0f, 35.0f, 28.0f, 50.0f};
        auto marco = motor::captura::capturar(gpu, r, camara, 480, 300);
        ASSERT_TRUE(marco.ok()) << marco.error();
        ASSERT_TRUE(motor::png::guardar("subir_aldea.png", marco.valor()));
        std::set<std::uint32_t> colores;
        const std::vector<std::uint8_t>& px = marco.valor().rgba;
        for (std::size_t i = 0; i + 4 <= px.size(); i += 4 * 97) {
            colores.insert(px[i] | px[i + 1] << 8 | px[i + 2] << 16);
        }
        EXPECT_GT(colores.size(), 50u) << "a picture, not a flat colour";

        // An edit: the wall grows a metre taller and the scene groups go again, the marked ground
        // and the trees only when marked.
        const motor::render::MallaGpu antes = r.mallas.at("relleno");
        for (float& h : m.muros[0].alturas) h += 1.0f;
        m.regenerar(0);
        m.subir(gpu, r);
        EXPECT_NE(r.mallas.at("relleno").vertices.nucleo(), antes.vertices.nucleo())
            << "replaced whole";
        EXPECT_EQ(claves(r.piezas),
                  (std::set<std::string>{"carpinteria", "muros", "tejados", "vallas"}));
        gpu.dispositivo.sondear(true);
    }
    EXPECT_EQ(motor::gpu::avisos_de_validacion(), avisos)
        << "the validation layer complained (stderr)";
}

} // namespace
} // namespace tarvel::mundo
