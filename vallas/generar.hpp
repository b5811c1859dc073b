// Fence generation: posts planted along the stroke so that the straight rails between them follow
// its curve, two or three rails per bay alternating sides of the posts, and a gate of one or two
// leaves between two taller posts wherever a painted path crosses the fence.
//
// Everything is a piece of the fence wood kit (kit.hpp, drawn as "madera_valla"): no loose mesh.
// The pieces come run by run (a run is the fence between two openings), each run's posts before
// its rails, and the gates last. One PCG32 stream seeded from the fence's seed is drawn in that
// order, so the same fence over the same paths always gives the same pieces.
#pragma once

#include "motor/piezas.hpp"
#include "muros/generar.hpp"
#include "vallas/valla.hpp"

#include <array>
#include <glm/vec3.hpp>
#include <vector>

namespace vallas {

// A fence longer than this (metres, along its curve) is not generated.
inline constexpr float LARGO_MAXIMO = 2000.0f;
// The tallest fence (metres): the stroke's heights are read within [0, ALTO_MAXIMO], so a post
// never runs so long that its tilt carries its top far from its foot.
inline constexpr float ALTO_MAXIMO = 10.0f;

// A generated fence.
struct Generado {
    std::vector<motor::piezas::Pieza> piezas;
    // One ground circle per placed post: (x, z, radius = half the post's thickness). The fence's
    // footprint on the ground.
    std::vector<glm::vec3> postes;

    bool vacio() const { return piezas.empty() && postes.empty(); }
    bool operator==(const Generado&) const = default;
};

// A post's place along the stroke (arc length, metres) and whether it stands beside a gate.
struct Poste {
    float distancia;
    bool cancela;
};

// A post as planted.
struct Plantado {
    glm::vec3 pie;                // (x, 0, z) on the ground
    glm::vec3 eje;                // unit axis of the slightly tilted post, upwards
    float grueso;                 // thickness, metres
    float alto;                   // height of the top above the ground
    float alto_valla;             // the stroke's fence height at the post
    std::array<float, 3> desvios; // height offsets of the first, second and third rail here
};

// The fence's pieces and ground circles. `camino_en` reads the path coverage (0…1) at a ground
// point; 0.5 or more is path, and the fence opens there. A fence with no usable stroke, or longer
// than LARGO_MAXIMO, gives the empty result.
Generado generar(const Valla& valla, const muros::Sonda& camino_en);

} // namespace vallas
