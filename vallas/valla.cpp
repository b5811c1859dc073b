/*
 * Builds a fence of one height from its ground points, and passes its per-point lists together to
 * the wall stroke's curve, closing and simplifying routines.
 */
#include "vallas/valla.hpp"

namespace vallas {

Valla Valla::por(std::vector<glm::vec2> puntos, std::uint64_t semilla, float altura) {
    Valla v;
    // Sized before `puntos` is moved from, since a moved-from vector's size is unspecified.
    v.alturas.assign(puntos.size(), altura);
    v.es_esquina.assign(puntos.size(), false);
    v.puntos = std::move(puntos);
    v.semilla = semilla;
    return v;
}

muros::trazo::Curva Valla::curva() const {
    return muros::trazo::curva(puntos, alturas, es_esquina, marcas, cerrada);
}

bool Valla::cerrar(float tolerancia) {
    // A closed fence returns true at once and leaves its lists unchanged, whatever the tolerance.
    if (cerrada) return true;
    cerrada = muros::trazo::cerrar({puntos, alturas, es_esquina, marcas}, tolerancia);
    return cerrada;
}

void Valla::simplificar() {
    muros::trazo::simplificar({puntos, alturas, es_esquina, marcas}, cerrada);
}

} // namespace vallas
