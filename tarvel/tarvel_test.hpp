// Shared fixtures of the world's tests: small records of every kind and a world holding them.
#pragma once

#include "casas/edificio.hpp"
#include "tarvel/mundo.hpp"

#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

namespace tarvel::prueba {

// An open wall of `n` points along x, 1.5 m apart, 1.2 m high.
inline muros::Muro muro_abierto(std::uint64_t semilla, std::size_t n = 3, float z = 0.0f) {
    std::vector<glm::vec2> puntos;
    for (std::size_t i = 0; i < n; ++i) {
        puntos.push_back({1.5f * static_cast<float>(i), z});
    }
    return muros::Muro::por(std::move(puntos), semilla, 1.2f);
}

// A closed square wall of side `lado` about (cx, cz), corners counter-clockwise.
inline muros::Muro muro_cuadrado(std::uint64_t semilla, float lado = 4.0f, float cx = 0.0f,
                                 float cz = 0.0f) {
    const float h = 0.5f * lado;
    muros::Muro m = muros::Muro::por(
        {{cx - h, cz - h}, {cx + h, cz - h}, {cx + h, cz + h}, {cx - h, cz + h}}, semilla, 1.2f);
    m.cerrado = true;
    m.es_esquina.assign(4, true);
    return m;
}

// A house dragged from (x, z) to (x + ancho, z + fondo).
inline casas::Edificio casa(std::uint64_t semilla, float x = 0.0f, float z = 0.0f,
                            float ancho = 6.0f, float fondo = 5.0f) {
    return casas::Casa::por_arrastre(semilla, {x, z}, {x + ancho, z + fondo}, 0.0f).edificio();
}

// A building over the closed outline `planta`, every point a corner.
inline casas::Edificio edificio_de(std::uint64_t semilla, std::vector<glm::vec2> planta) {
    casas::Edificio e = casa(semilla);
    e.es_esquina.assign(planta.size(), true);
    e.marcas.clear();
    e.planta = std::move(planta);
    e.tejado.pinones.clear();
    return e;
}

inline vallas::Valla valla(std::uint64_t semilla, float z = 6.0f) {
    return vallas::Valla::por({{0.0f, z}, {2.0f, z}, {4.0f, z}}, semilla, 1.0f);
}

inline arboles::Arbol arbol(std::uint64_t semilla, float x = 8.0f) {
    return {x, 8.0f, semilla, 4.0f, 0};
}

// Whether every object list of the world runs parallel to its result lists.
inline bool paralelas(const mundo::Mundo& m) {
    return m.muros.size() == m.muros_generados.size() && m.edificios.size() == m.generadas.size() &&
           m.edificios.size() == m.propias.size() && m.edificios.size() == m.solidos.size() &&
           m.vallas.size() == m.vallas_generadas.size() &&
           m.arboles.size() == m.arboles_generados.size();
}

} // namespace tarvel::prueba
