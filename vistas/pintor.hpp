// A plain painter for preview pictures of generator output: meshes in the world frame and pieces
// of named kits, drawn through the GPU layer off screen and read back as sRGB bytes.
//
// The drawing is deliberately plain: a sun and an ambient term over the vertex colour times the
// piece colour, no textures and no shadows, over a dark green ground square. Faces seen from
// behind are painted pure magenta (255, 0, 255), so that a triangle wound the wrong way, or a hole
// that shows the inside of a shell, stands out in a picture and can be counted.
//
// The painter knows no generator: a test turns a generator's result into an `Escena` (meshes, and
// pieces listed under the name of the kit they are copies of) and registers each kit once.
#pragma once

#include "motor/camara.hpp"
#include "motor/gpu.hpp"
#include "motor/malla.hpp"
#include "motor/piezas.hpp"

#include <cstdint>
#include <map>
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
    // Pipelines and targets for pictures of `ancho` × `alto` pixels, 4× multisampled.
    Pintor(const motor::gpu::Gpu& gpu, std::uint32_t ancho, std::uint32_t alto);

    // Uploads a kit under its name; pieces listed under that name are drawn with it. Throws
    // std::invalid_argument for a kit with a non-finite vertex.
    void poner_kit(const std::string& nombre, const motor::piezas::Kit& kit);

    // One picture of the scene: RGBA bytes, rows from the top, alpha 255 on the subject and
    // below 255 on sky and ground. Pieces of a kit that was never registered are skipped.
    std::vector<std::uint8_t> pintar(const Escena& e, const motor::camara::Camara& cam) const;

    Lectura leer(const std::vector<std::uint8_t>& rgba) const;

    std::uint32_t ancho() const { return ancho_; }
    std::uint32_t alto() const { return alto_; }

private:
    struct KitSubido {
        motor::gpu::Bufer vertices, indices;
        std::vector<std::uint32_t> primer_indice, cuantos_indices;
        std::vector<std::int32_t> base;
    };

    void dibujar_piezas(motor::gpu::PaseRender& p, const KitSubido& kit,
                        const std::vector<motor::piezas::Pieza>& lista,
                        std::vector<motor::gpu::Bufer>& vivos) const;

    const motor::gpu::Gpu& gpu_;
    std::uint32_t ancho_, alto_;
    std::map<std::string, KitSubido> kits_;
    motor::gpu::FormaGrupo forma_;
    motor::gpu::TuboRender tubo_mallas_, tubo_piezas_, tubo_suelo_;
    motor::gpu::Bufer suelo_v_, suelo_i_;
    motor::gpu::Textura color_msaa_, profundidad_, captura_;
};

} // namespace vistas
