// The fixture every preview test shares: a GPU context without a window, a painter (the
// program's renderer with its back-face switch on) with the world's kits ("piedras", "pizarras",
// "madera", "madera_valla"), and `retratar`, which draws a scene from each camera, saves the
// picture beside the test program (the build's vistas/ folder) and checks it modestly: every
// vertex and piece is finite, the picture is not empty, and the subject is lit rather than black
// or magenta (back faces). No detail textures, which keeps every picture cheap. With VISTAS_MIRAR
// set in the environment, `retratar` also names the mesh or piece behind each magenta pixel.
#pragma once

#include "carpinteria/kit.hpp"
#include "casas/generada.hpp"
#include "casas/remate.hpp"
#include "motor/camara.hpp"
#include "motor/comprobar_test.hpp"
#include "motor/gpu.hpp"
#include "motor/png.hpp"
#include "muros/generar.hpp"
#include "muros/kit.hpp"
#include "tarvel/mundo.hpp"
#include "tejados/generar.hpp"
#include "tejados/kit.hpp"
#include "vallas/kit.hpp"
#include "vistas/pintor.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vistas {

// What each generator produced, put into a scene under the kit names the painter knows.
inline void poner_en(Escena& e, const muros::Generado& g) {
    e.poner("piedras", g.piezas);
    e.poner(g.relleno);
    e.poner(g.revoco);
}

inline void poner_en(Escena& e, const tejados::Generado& g) {
    e.poner("pizarras", g.piezas);
    e.poner(g.tablero);
    e.poner(g.hierro);
}

inline void poner_en(Escena& e, const casas::remate::Generado& g) {
    e.poner("piedras", g.piezas);
    e.poner(g.malla);
}

inline void poner_en(Escena& e, const casas::Generada& g) {
    e.poner("piedras", g.piedras);
    e.poner(g.malla);
    e.poner(g.revoco);
    e.poner("pizarras", g.tejado.piezas);
    e.poner(g.tejado.tablero);
    e.poner(g.tejado.hierro);
    e.poner("madera", g.carpinteria.piezas);
    e.poner(g.carpinteria.malla);
}

// The painted path cells (coverage half or more) as flat earth-coloured quads 2 cm above the
// ground.
inline motor::malla::Malla senderos(const caminos::Caminos& c) {
    motor::malla::Malla m;
    const glm::vec3 tierra{0.32f, 0.22f, 0.12f};
    for (std::uint32_t iz = 0; iz < c.lado; ++iz)
        for (std::uint32_t ix = 0; ix < c.lado; ++ix) {
            if (c.celdas[static_cast<std::size_t>(iz) * c.lado + ix] < 128) continue;
            const float x = c.origen_x + c.celda * static_cast<float>(ix);
            const float z = c.origen_z + c.celda * static_cast<float>(iz);
            const auto base = static_cast<std::uint32_t>(m.vertices.size());
            for (const glm::vec2 p :
                 {glm::vec2(x, z), glm::vec2(x, z + c.celda), glm::vec2(x + c.celda, z + c.celda),
                  glm::vec2(x + c.celda, z)})
                m.vertices.push_back({{p.x, 0.02f, p.y}, {0.0f, 1.0f, 0.0f}, tierra});
            m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    return m;
}

// Everything a world generated (tree crowns as their opaque core) and its painted paths.
inline Escena escena_de(const tarvel::mundo::Mundo& m) {
    Escena e;
    for (const muros::Generado& g : m.muros_generados) poner_en(e, g);
    for (const casas::Generada& g : m.generadas) poner_en(e, g);
    for (const vallas::Generado& g : m.vallas_generadas) e.poner("madera_valla", g.piezas);
    for (const arboles::Generado& g : m.arboles_generados) {
        e.poner(g.corteza);
        e.poner(g.nucleo.malla);
    }
    e.poner(senderos(m.caminos));
    return e;
}

// What the view ray through a pixel meets first, found on the CPU as a renderer without culling
// would: for telling which mesh or piece shows its back where a picture has magenta.
struct Mirada {
    std::string que;      // "malla N" or the kit name of a piece; empty: nothing
    std::size_t cual = 0; // the piece's index in its list, or the triangle's in its mesh
    bool espalda = false; // seen from behind
    glm::vec3 punto{0.0f};
};

inline Mirada mirar(const Escena& e, const std::map<std::string, const motor::piezas::Kit*>& kits,
                    const motor::camara::Rayo& r) {
    Mirada mejor;
    float mejor_t = 3.4e38f;
    // Exact edges; a hit within 0.1 mm of the eye does not count.
    const auto probar = [](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 o, glm::vec3 d) {
        return motor::comprobar::cortar(o, d, a, b - a, c - a, {1e-14f, 0.0f, 1e-4f});
    };
    for (std::size_t k = 0; k < e.mallas.size(); ++k) {
        const motor::malla::Malla& m = e.mallas[k];
        for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3)
            if (const auto g =
                    probar(m.vertices[m.indices[t]].posicion, m.vertices[m.indices[t + 1]].posicion,
                           m.vertices[m.indices[t + 2]].posicion, r.origen, r.direccion);
                g && g->t < mejor_t) {
                mejor_t = g->t;
                mejor = {"malla " + std::to_string(k), t / 3, g->espalda,
                         r.origen + r.direccion * g->t};
            }
    }
    for (const auto& [nombre, lista] : e.piezas) {
        const auto kit = kits.find(nombre);
        if (kit == kits.end()) continue;
        for (std::size_t i = 0; i < lista.size(); ++i) {
            const motor::piezas::Pieza& p = lista[i];
            const glm::quat inv = glm::inverse(p.rotacion);
            // In the variant's frame the direction is not unit: t there is t in the world.
            const glm::vec3 o = (inv * (r.origen - p.posicion)) / p.escala;
            const glm::vec3 d = (inv * r.direccion) / p.escala;
            // A negative scale mirrors the piece and turns its faces.
            const bool espejo = p.escala.x * p.escala.y * p.escala.z < 0.0f;
            const motor::malla::Malla& m =
                kit->second->mallas[p.variante % kit->second->mallas.size()];
            for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3)
                if (const auto g = probar(m.vertices[m.indices[t]].posicion,
                                          m.vertices[m.indices[t + 1]].posicion,
                                          m.vertices[m.indices[t + 2]].posicion, o, d);
                    g && g->t < mejor_t) {
                    mejor_t = g->t;
                    mejor = {nombre + " v" + std::to_string(p.variante), i, g->espalda != espejo,
                             r.origen + r.direccion * g->t};
                }
        }
    }
    return mejor;
}

// The free wall of the wall previews: 20 m along x from (−10, 0) to (10, 0), 3 m high, seed 7,
// with the openings `vanos` and a path 1.2 m wide crossing it at x = 0.
inline muros::Generado muro_libre_con_paso(std::vector<muros::Vano> vanos) {
    muros::Muro m = muros::Muro::por({{-10.0f, 0.0f}, {10.0f, 0.0f}}, 7, 3.0f);
    m.vanos = std::move(vanos);
    const muros::Sonda camino = [](glm::vec2 p) {
        return std::abs(p.x) < 0.6f && std::abs(p.y) < 3.0f ? 1.0f : 0.0f;
    };
    return muros::generar(m, 16, camino);
}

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
        for (const auto& [nombre, kit] : kits()) pintor_->poner_kit(nombre, *kit);
    }
    void TearDown() override {
        pintor_.reset();
        gpu_.reset();
        EXPECT_EQ(motor::gpu::avisos_de_validacion(), avisos_)
            << "the validation layer complained (stderr)";
    }

    Pintor& pintor() { return *pintor_; }

    // The kits the world uses, built once per program, under the names pieces are listed by.
    static const std::map<std::string, const motor::piezas::Kit*>& kits() {
        static const motor::piezas::Kit piedras = muros::kit::piedras(16, 2026);
        static const motor::piezas::Kit pizarras = tejados::kit::pizarras(8, 2026);
        static const motor::piezas::Kit madera = carpinteria::kit::madera(2026);
        static const motor::piezas::Kit madera_valla = vallas::kit::madera(2026);
        static const std::map<std::string, const motor::piezas::Kit*> todos{
            {"piedras", &piedras},
            {"pizarras", &pizarras},
            {"madera", &madera},
            {"madera_valla", &madera_valla}};
        return todos;
    }

    // Draws the scene once per view, saves each picture and checks it; `magenta` is the largest
    // share of the subject allowed to show back faces: none unless a test says why.
    void retratar(const Escena& e, const std::vector<Toma>& tomas, float magenta = 0.0f) {
        const std::string malo = no_finito(e);
        ASSERT_TRUE(malo.empty()) << "non-finite " << malo;
        for (const Toma& t : tomas) {
            const std::vector<std::uint8_t> rgba = pintor_->pintar(e, t.camara);
            const Lectura l = pintor_->leer(rgba);
            ASSERT_TRUE(motor::png::guardar(t.archivo, {ANCHO, ALTO, rgba})) << t.archivo;
            EXPECT_GT(l.sujeto, 0.02f) << t.archivo;
            EXPECT_GT(l.brillo, 25.0f) << t.archivo;
            EXPECT_LE(l.magenta, magenta) << t.archivo;
            std::printf("%s: subject %.1f %%, brightness %.0f, back faces %.2f %%\n",
                        t.archivo.c_str(), 100.0f * l.sujeto, l.brillo, 100.0f * l.magenta);
            if (std::getenv("VISTAS_MIRAR")) decir_espaldas(e, t.camara, rgba);
        }
    }

    // Names what each back-face pixel of a picture shows (at most a few dozen), on standard output.
    static void decir_espaldas(const Escena& e, const motor::camara::Camara& cam,
                               const std::vector<std::uint8_t>& rgba) {
        int dichos = 0;
        for (std::uint32_t y = 0; y < ALTO && dichos < 40; ++y)
            for (std::uint32_t x = 0; x < ANCHO && dichos < 40; ++x) {
                const std::uint8_t* px = &rgba[(std::size_t{y} * ANCHO + x) * 4];
                if (!(px[0] == 255 && px[1] == 0 && px[2] == 255)) continue;
                const glm::vec2 p((static_cast<float>(x) + 0.5f) / ANCHO * 2.0f - 1.0f,
                                  1.0f - (static_cast<float>(y) + 0.5f) / ALTO * 2.0f);
                const Mirada m = mirar(e, kits(), cam.rayo(p, float(ANCHO) / float(ALTO)));
                std::printf("  back face at %u,%u: %s #%zu%s at (%.3f, %.3f, %.3f)\n", x, y,
                            m.que.c_str(), m.cual, m.espalda ? " from behind" : "", m.punto.x,
                            m.punto.y, m.punto.z);
                ++dichos;
            }
    }

private:
    std::uint64_t avisos_ = 0;
    std::optional<motor::gpu::Gpu> gpu_;
    std::optional<Pintor> pintor_;
};

} // namespace vistas
