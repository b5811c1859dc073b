// Preview pictures of generator output, drawn by the program's own renderer off screen: a meadow
// ground, the sun's cascaded shadows, the scene shading (with the stone detail layer) and every
// post effect, read back as sRGB bytes.
//
// The renderer is built with its back-face switch on: nothing opaque is culled and wherever most
// of a pixel shows a face from behind the picture is pure magenta (255, 0, 255), so that a
// triangle wound the wrong way, or a hole that shows the inside of a shell, stands out in a
// picture and can be counted.
//
// The painter knows no generator: a test turns a generator's result into an `Escena` (meshes, and
// pieces listed under the name of the kit they are copies of) and registers each kit once.
#pragma once

#include "motor/camara.hpp"
#include "motor/detalle.hpp"
#include "motor/gpu.hpp"
#include "motor/malla.hpp"
#include "motor/piezas.hpp"
#include "motor/render.hpp"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace vistas {

struct Escena {
    std::vector<motor::malla::Malla> mallas;                         // world frame
    std::map<std::string, std::vector<motor::piezas::Pieza>> piezas; // by kit name

    // Appends a mesh (an empty one is skipped) or a list of pieces of the kit `kit`.
    void poner(const motor::malla::Malla& m);
    void poner(const std::string& kit, const std::vector<motor::piezas::Pieza>& lista);
};

// The first non-finite vertex or piece of a scene, described; empty when there is none.
std::string no_finito(const Escena& e);

// Pixels of a picture that belong to the subject (drawn geometry other than sky and ground), and
// what they look like.
struct Lectura {
    float sujeto = 0.0f;  // share of the picture covered by the subject
    float brillo = 0.0f;  // mean sRGB brightness of the subject's pixels, 0 … 255
    float magenta = 0.0f; // share of the subject's pixels showing a back face
};

class Pintor {
public:
    // The renderer and targets for pictures of `ancho` × `alto` pixels, the meadow ground laid.
    Pintor(const motor::gpu::Gpu& gpu, std::uint32_t ancho, std::uint32_t alto);

    // Uploads a kit under its name; pieces listed under that name are drawn with it. Throws
    // std::invalid_argument for a kit with a non-finite vertex.
    void poner_kit(const std::string& nombre, const motor::piezas::Kit& kit);
    // Draws the kit `nombre` with a detail layer; takes effect once the detail textures are given.
    void poner_detalle(const std::string& nombre, motor::detalle::Detalle capa);
    // The detail texture array: per layer (stone, plaster, bark) its square RGBA8 levels, largest
    // first. Throws std::invalid_argument when the renderer refuses them.
    void poner_texturas_detalle(std::span<const std::vector<std::vector<std::uint8_t>>> capas);

    // One picture of the scene: RGBA bytes, rows from the top, alpha 255. Pieces of a kit that
    // was never registered are skipped. Drawing the same scene again uploads nothing.
    std::vector<std::uint8_t> pintar(const Escena& e, const motor::camara::Camara& cam);

    // What the picture `rgba` of the last `pintar` shows on its subject, whose pixels are those
    // the scene's geometry covers in front of the ground in that picture.
    Lectura leer(const std::vector<std::uint8_t>& rgba) const;

    std::uint32_t ancho() const { return ancho_; }
    std::uint32_t alto() const { return alto_; }
    motor::render::Renderizador& renderizador() { return r_; }

private:
    void subir(const Escena& e);
    std::vector<std::uint8_t> pintar_sujeto(const motor::camara::Camara& cam) const;

    const motor::gpu::Gpu& gpu_;
    std::uint32_t ancho_, alto_;
    motor::render::Renderizador r_;
    std::uint64_t huella_ = 0; // of the scene uploaded last; 0: none
    std::size_t mallas_subidas_ = 0;
    std::vector<std::string> kits_con_piezas_;
    // The subject mask: geometry 255, ground and sky 0, one sample.
    motor::gpu::FormaGrupo forma_;
    motor::gpu::TuboRender tubo_mallas_, tubo_piezas_, tubo_suelo_;
    motor::gpu::Textura captura_, sujeto_, profundidad_;
    std::vector<std::uint8_t> mascara_;
};

} // namespace vistas
