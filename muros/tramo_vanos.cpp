// The requested openings of a run: end margins, then placement on the course tops.
#include "muros/tramo.hpp"

#include <algorithm>
#include <cmath>

namespace muros {

void Tramo::abrir_vanos() {
    if (cerrado) {
        margen_inicio = margen_fin = 0.0f;
        ensanchar = false;
    } else if (!con_lado) {
        margen_inicio = margen_fin = 0.3f;
        ensanchar = true;
    } else {
        // Keep openings clear of the corner stones of both sides at a corner.
        const auto margen = [this](float theta) {
            return medio_grosor * (1.0f + std::max(std::cos(theta), 0.0f)) / std::sin(theta) +
                   0.7f * tamano_piedra + 0.15f;
        };
        margen_inicio = margen(theta_inicio);
        margen_fin = margen(theta_fin);
        ensanchar = false;
    }

    std::vector<float> cimas;
    cimas.reserve(hiladas.size());
    for (const Hilada& h : hiladas) cimas.push_back(h.cima());
    const std::vector<Colocado> colocados = poner_vanos(
        muro.vanos, trazo, cerrado, largo, cimas, [this](float s) { return coronacion(s); },
        margen_inicio, margen_fin, ensanchar, huecos, grosor);
    for (const Colocado& c : colocados) {
        vanos.push_back(c.puesto);
        huecos.insert(huecos.end(), c.cortes.begin(), c.cortes.end());
    }
}

} // namespace muros
