// The steps the built-in scenes are made of: free walls, fences, houses, openings, circle
// outlines, buildings over hand-drawn outlines, trees and painted paths. Each appends to the world
// unregenerated (or returns a record for the scene to finish); every number a scene gives is
// taken in float, in the order written.
#pragma once

#include "tarvel/mundo.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/vec2.hpp>
#include <span>
#include <vector>

namespace tarvel::mundo::recetas {

// Wall height of a drawn stroke, metres.
inline constexpr float ALTO_TRAZO = 1.1f;

// A loop counter as a float, for the recipes' positions and angles.
inline float f(int i) {
    return static_cast<float>(i);
}

// A free wall: the stroke at height `alto`, its heights replaced by `alturas` when that is not
// empty (one per point), simplified and appended. The answer is its index.
std::size_t muro_libre(Mundo& mundo, std::vector<glm::vec2> puntos, std::uint64_t semilla,
                       std::span<const float> alturas = {}, float alto = ALTO_TRAZO);

// A fence of the stroke at 1.1 m: simplified when `esquinas` is empty, else with those corner
// flags. The answer is its index.
std::size_t valla(Mundo& mundo, std::vector<glm::vec2> puntos, std::uint64_t semilla,
                  std::vector<bool> esquinas = {});

// A door (sill 0) or window at a ground point: wood `madera`, size class `tamano`.
casas::Hueco hueco(glm::vec2 punto, float alfeizar, bool ventana, std::uint8_t tamano = 0,
                   std::uint32_t madera = 0);
inline casas::Hueco puerta(glm::vec2 punto) {
    return hueco(punto, 0.0f, false);
}
inline casas::Hueco ventana(glm::vec2 punto, float alfeizar) {
    return hueco(punto, alfeizar, true);
}

// A house over four corners in the order given (the outer faces of its walls): gables on the
// short sides, the pitch asked for, the openings given.
casas::Edificio casa(const std::array<glm::vec2, 4>& esquinas, std::uint64_t semilla, float alto,
                     float pendiente, std::vector<casas::Hueco> huecos = {});

// The point of a circle at `grados` from +x towards +z.
glm::vec2 en_circulo(glm::vec2 centro, float radio, float grados);
// 64 points round a circle, from angle 0 towards +z.
std::vector<glm::vec2> circulo(glm::vec2 centro, float radio);

// A closed outline drawn by hand as a wall loop: `a_mano`, a wall of the stroke at `alto`,
// closed within 1 m and simplified.
muros::Muro lazo_a_mano(std::span<const glm::vec2> contorno, std::uint64_t semilla,
                        float alto = ALTO_TRAZO);
// The building over the hand-drawn loop of `contorno`, with walls `alto` high; its pitch is the
// one the loop gave it.
casas::Edificio sobre_a_mano(std::span<const glm::vec2> contorno, std::uint64_t semilla,
                             float alto);
// The pitch a new roof cover of the building has with its current height, crown and gables.
void pendiente_de_cubierta(casas::Edificio& edificio);
// `sobre_a_mano`, then the pitch from its cover.
casas::Edificio lazo_con_tejado(std::span<const glm::vec2> contorno, std::uint64_t semilla,
                                float alto);

// A tree of palette 0, appended with an empty result.
void arbol(Mundo& mundo, float x, float z, float alto, std::uint64_t semilla);

// One paint dab per point, in order, straight on the path grid; the painted cells join
// `suelo_sucio` so that the first upload draws them.
void camino(Mundo& mundo, std::span<const glm::vec2> puntos, float radio);
void camino(Mundo& mundo, glm::vec2 punto, float radio);

} // namespace tarvel::mundo::recetas
