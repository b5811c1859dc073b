// The fixture every preview test shares: a GPU context without a window, a painter (the
// program's renderer with its back-face switch on) with the world's kits ("piedras", "pizarras",
// "madera", "madera_valla"), and `retratar`, which draws a scene from each camera, saves the
// picture beside the test program (the build's vistas/ folder) and checks it modestly: every
// vertex and piece is finite, the picture is not empty, and the subject is lit rather than black
// or magenta (back faces). No detail textures: lavapipe samples them with the detail sampler's 8×
// anisotropy at a cost of minutes per picture of a stone wall.
#pragma once

#include "carpinteria/kit.hpp"
#include "motor/camara.hpp"
#include "motor/gpu.hpp"
#include "motor/png.hpp"
#include "muros/kit.hpp"
#include "tejados/kit.hpp"
#include "vallas/kit.hpp"
#include "vistas/pintor.hpp"

#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace vistas {

struct Toma {
    std::string archivo; // a PNG file name, written in the working folder
    motor::camara::Camara camara;
};

class PruebaVista : public ::testing::Test {
protected:
    static constexpr std::uint32_t ANCHO = 480, ALTO = 300;

    void SetUp() override {
        avisos_ = motor::gpu::avisos_de_validacion();
        auto g = motor::gpu::Gpu::sin_ventana();
        ASSERT_TRUE(g.ok()) << g.error();
        gpu_.emplace(std::move(g).valor());
        pintor_.emplace(*gpu_, ANCHO, ALTO);
        // The kits the world uses, built once per program, under the names pieces are listed by.
        static const motor::piezas::Kit piedras = muros::kit::piedras(16, 2026);
        static const motor::piezas::Kit pizarras = tejados::kit::pizarras(8, 2026);
        static const motor::piezas::Kit madera = carpinteria::kit::madera(2026);
        static const motor::piezas::Kit madera_valla = vallas::kit::madera(2026);
        pintor_->poner_kit("piedras", piedras);
        pintor_->poner_kit("pizarras", pizarras);
        pintor_->poner_kit("madera", madera);
        pintor_->poner_kit("madera_valla", madera_valla);
    }
    void TearDown() override {
        pintor_.reset();
        gpu_.reset();
        EXPECT_EQ(motor::gpu::avisos_de_validacion(), avisos_)
            << "the validation layer complained (stderr)";
    }

    Pintor& pintor() { return *pintor_; }

    // Draws the scene once per view, saves each picture and checks it; `magenta` is the largest
    // share of the subject allowed to show back faces.
    void retratar(const Escena& e, const std::vector<Toma>& tomas, float magenta = 0.2f) {
        const std::string malo = no_finito(e);
        ASSERT_TRUE(malo.empty()) << "non-finite " << malo;
        for (const Toma& t : tomas) {
            const std::vector<std::uint8_t> rgba = pintor_->pintar(e, t.camara);
            const Lectura l = pintor_->leer(rgba);
            ASSERT_TRUE(motor::png::guardar(t.archivo, {ANCHO, ALTO, rgba})) << t.archivo;
            EXPECT_GT(l.sujeto, 0.02f) << t.archivo;
            EXPECT_GT(l.brillo, 25.0f) << t.archivo;
            EXPECT_LT(l.magenta, magenta) << t.archivo;
            std::printf("%s: subject %.1f %%, brightness %.0f, back faces %.2f %%\n",
                        t.archivo.c_str(), 100.0f * l.sujeto, l.brillo, 100.0f * l.magenta);
        }
    }

private:
    std::uint64_t avisos_ = 0;
    std::optional<motor::gpu::Gpu> gpu_;
    std::optional<Pintor> pintor_;
};

} // namespace vistas
