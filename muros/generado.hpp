// What wall generation gives and what it asks of the ground: the generated wall and the probes.
// Shared by the entries that buildings and the world call (generar.hpp) and by the run generator
// (tramo.hpp).
#pragma once

#include "motor/malla.hpp"
#include "motor/piezas.hpp"
#include "muros/vano.hpp"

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

} // namespace muros
