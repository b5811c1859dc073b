// Helpers the joinery sources share: frames on the ground, rotations and the colour variation.
// Not part of the library's interface.
#pragma once

#include "motor/mates.hpp"
#include "muros/azar.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <numbers>

namespace carpinteria::comun {

inline constexpr float PI = std::numbers::pi_v<float>;

// The outward normal of the conventions: `fuera` normalised, (0, 1) when that fails.
inline glm::vec2 normal(glm::vec2 fuera) {
    return motor::mates::normalizar_o(fuera, {0.0f, 1.0f});
}

// Along the wall for an outward normal n (x, z): (n.z, −n.x).
inline glm::vec2 a_lo_largo(glm::vec2 n) {
    return {n.y, -n.x};
}

// F(v): about the vertical, taking local +Z to the ground vector v and +X to (v.z, −v.x).
inline glm::quat giro(glm::vec2 v) {
    return motor::mates::de_marco({v.y, 0.0f, -v.x}, {0.0f, 1.0f, 0.0f}, {v.x, 0.0f, v.y});
}

inline glm::quat rz(float angulo) {
    return motor::mates::eje({0.0f, 0.0f, 1.0f}, angulo);
}
inline glm::quat ry(float angulo) {
    return motor::mates::eje({0.0f, 1.0f, 0.0f}, angulo);
}

// A ground point at a height.
inline glm::vec3 en(glm::vec2 p, float y) {
    return {p.x, y, p.y};
}

// The shared colour variation: d then k drawn, k·(m·d + c·(1 − d)) with m the channel mean.
inline glm::vec3 variar(muros::azar::Azar& azar, glm::vec3 c) {
    const float d = 0.12f * azar.unidad();
    const float k = 0.9f + 0.15999997f * azar.unidad();
    const float m = (c.r + c.g + c.b) / 3.0f;
    return k * (m * d + c * (1.0f - d));
}

// The Euler jitter Ry(α)·Rx(β)·Rz(γ), each angle drawn as `ancho`·u − `ancho`/2 in that order.
inline glm::quat sacudida(muros::azar::Azar& azar, float ancho) {
    const float a = ancho * azar.unidad() - ancho / 2.0f;
    const float b = ancho * azar.unidad() - ancho / 2.0f;
    const float c = ancho * azar.unidad() - ancho / 2.0f;
    return motor::mates::sacudida(a, b, c);
}

} // namespace carpinteria::comun
