// Wall generation: the entries that buildings and the world call, and the generated wall.
//
// A closed wall with sharp corners is generated one side at a time and the sides' results are
// concatenated (made straight into one result); every other wall is one run. The work on one run is
// `generar_tramo` (tramo.hpp).
#pragma once

#include "motor/malla.hpp"
#include "motor/piezas.hpp"
#include "muros/muro.hpp"

#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <vector>

namespace muros {

// A probe of the ground: path paint (0 to 1) or the signed distance to the nearest building foot
// (negative inside, MAX with no building). Called from the generating thread only, but several
// walls may be generated at once, so a probe must be safe to call from several threads.
using Sonda = std::function<float(glm::vec2)>;

// A generated wall.
struct Generado {
    std::vector<motor::piezas::Pieza> piezas; // every stone, in laying order
    motor::malla::Malla relleno;              // the dark core inside the wall
    std::vector<glm::vec2> recorrido;         // the ground polyline: the run's smoothed stroke
    std::vector<VanoPuesto> vanos;            // the openings as placed or refused
    motor::malla::Malla revoco; // plaster skin and mortar; empty without a plaster side

    bool vacio() const {
        return piezas.empty() && relleno.vacia() && recorrido.empty() && vanos.empty() &&
               revoco.vacia();
    }
    // Appends another run's result: stones, meshes, polyline (a first point within 1 mm of the
    // current end is the shared corner and is left out) and openings.
    void juntar(const Generado& otro);
    // Appends a polyline to `recorrido` as `juntar` does.
    void juntar_recorrido(const std::vector<glm::vec2>& otro);

    bool operator==(const Generado&) const = default;
};

// `generar_junto` with no building anywhere (`pie` answers MAX).
Generado generar(const Muro& muro, std::uint32_t menudas, const Sonda& camino);

// Granite is laid in smaller stones and lower courses: its stone size and course height are
// scaled by 0.85 on a copy of the wall.
Generado generar_junto(const Muro& muro, std::uint32_t menudas, const Sonda& camino,
                       const Sonda& pie);

// The wall at its own measures: one run, or one run per side of a closed wall with corners.
Generado generar_de_su_medida(const Muro& muro, std::uint32_t menudas, const Sonda& camino,
                              const Sonda& pie);

// One run of wall: an open stroke, one side of a closed wall, or a round closed wall.
Generado generar_tramo(const Muro& muro, std::uint32_t menudas, const Sonda& camino,
                       const Sonda& pie);

} // namespace muros
