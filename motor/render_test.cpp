// GPU tests of the renderer's set-up and uploads: headless, under the validation layer (ctest).
#include "motor/camara.hpp"
#include "motor/escena.hpp"
#include "motor/mates.hpp"
#include "motor/render.hpp"

#include <chrono>
#include <cmath>
#include <cstring>
#include <glm/matrix.hpp>
#include <gtest/gtest.h>
#include <optional>

namespace motor::render {
namespace {

using namespace gpu;

class PruebaRender : public ::testing::Test {
protected:
    void SetUp() override {
        avisos_ = avisos_de_validacion();
        auto g = Gpu::sin_ventana();
        ASSERT_TRUE(g.ok()) << g.error();
        gpu_.emplace(std::move(g).valor());
        const auto antes = std::chrono::steady_clock::now();
        r_.emplace(Renderizador::nuevo(*gpu_, Formato::Rgba8UnormSrgb));
        segundos_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - antes).count();
    }
    void TearDown() override {
        r_.reset();
        gpu_.reset(); // closing the device is checked too
        EXPECT_EQ(avisos_de_validacion(), avisos_) << "the validation layer complained (stderr)";
    }
    const Gpu& gpu() const { return *gpu_; }
    const Dispositivo& disp() const { return gpu_->dispositivo; }
    Renderizador& r() { return *r_; }

    double segundos_ = 0.0;

private:
    std::uint64_t avisos_ = 0;
    std::optional<Gpu> gpu_;
    std::optional<Renderizador> r_;
};

TEST_F(PruebaRender, NuevoConstruyeTodo) {
    std::printf("Renderizador::nuevo: %.3f s\n", segundos_);
    Renderizador& x = r();
    EXPECT_EQ(x.marco.tamano(), 752u);
    EXPECT_EQ(x.sombra.ancho(), 4096u);
    EXPECT_EQ(x.sombra.descripcion().tamano.capas, 5u);
    EXPECT_EQ(x.sombra.formato(), Formato::Depth16Unorm);
    for (const Vista& v : x.sombra_capas) EXPECT_TRUE(v);
    for (const Bufer& b : x.marcos_sombra) EXPECT_EQ(b.tamano(), 752u);
    for (const TuboRender* t :
         {&x.tubos.mallas, &x.tubos.suelo, &x.tubos.piezas, &x.tubos.ayudas_tapadas,
          &x.tubos.ayudas, &x.tubos.fantasmas, &x.tubos.manchas, &x.tubos.cielo,
          &x.tubos.piezas_detalle, &x.tubos.mallas_detalle, &x.tubos.previo_mallas,
          &x.tubos.previo_piezas, &x.tubos.sombra_mallas, &x.tubos.sombra_piezas})
        EXPECT_NE(t->nucleo(), nullptr);
    EXPECT_TRUE(x.efectos.gradacion && x.efectos.cielo && x.efectos.oclusion && x.efectos.rebote &&
                x.efectos.bruma && x.efectos.bloom && x.efectos.desenfoque);
    EXPECT_EQ(x.efectos.bits(), 127u);
    EXPECT_TRUE(x.mallas.empty() && x.kits.empty() && x.piezas.empty() && x.detalles.empty());
    EXPECT_FALSE(x.suelo || x.hierba || x.grupo_detalle);
    EXPECT_EQ(x.tiempo, 0.0f);
    for (const auto& s : x.sombras_hechas) EXPECT_FALSE(s);
}

} // namespace
} // namespace motor::render
