#include "carpinteria/carpinteria.hpp"

#include "motor/mates.hpp"

#include <utility>

namespace carpinteria {

glm::vec3 pintura(std::size_t madera) {
    return motor::mates::srgb_a_lineal(MADERAS[madera < MADERAS.size() ? madera : 0].srgb);
}

void Carpinteria::juntar(Carpinteria otra) {
    piezas.insert(piezas.end(), otra.piezas.begin(), otra.piezas.end());
    malla.juntar(otra.malla);
}

} // namespace carpinteria
