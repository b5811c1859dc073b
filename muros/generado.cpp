/*
 * Appends one generated run to another, joining their ground polylines so that a corner shared by
 * consecutive sides appears only once.
 */
#include "muros/generado.hpp"

#include <glm/geometric.hpp>

namespace muros {

void Generado::juntar(const Generado& otro) {
    piezas.insert(piezas.end(), otro.piezas.begin(), otro.piezas.end());
    relleno.juntar(otro.relleno);
    revoco.juntar(otro.revoco);
    juntar_recorrido(otro.recorrido);
    vanos.insert(vanos.end(), otro.vanos.begin(), otro.vanos.end());
}

void Generado::juntar_recorrido(const std::vector<glm::vec2>& otro) {
    // Consecutive sides share their corner point.
    auto desde = otro.begin();
    // When either polyline is empty nothing is skipped, so the first side keeps its starting
    // corner.
    if (!recorrido.empty() && !otro.empty() &&
        glm::length(otro.front() - recorrido.back()) < 0.001f) {
        ++desde;
    }
    recorrido.insert(recorrido.end(), desde, otro.end());
}

} // namespace muros
