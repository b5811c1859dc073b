// Buildings shared by the building tests: dragged houses, a building over a closed wall, a round
// tower with no corners, and the hostile numbers every query must survive.
#pragma once

#include "casas/edificio.hpp"
#include "motor/malla.hpp"
#include "muros/muro.hpp"

#include <cmath>
#include <cstdint>
#include <glm/vec2.hpp>
#include <limits>
#include <vector>

namespace casas::prueba {

// A house dragged from (x0, z0) over `ancho` × `fondo` along the axes, `alto` high.
inline Edificio casa(float ancho, float fondo, float alto = 2.6f, std::uint64_t semilla = 7,
                     glm::vec2 desde = {0.0f, 0.0f}) {
    Casa c = Casa::por_arrastre(semilla, desde, desde + glm::vec2(ancho, fondo), 0.0f);
    c.alto = alto;
    return c.edificio();
}

// The usual 10 × 6 m drag: footprint 9.5 × 5.5, gables on the short sides.
inline Edificio casa_10x6(float alto = 2.6f) {
    return casa(10.0f, 6.0f, alto);
}

// A closed wall round a polygon, corners where it turns, closed and ready for `Edificio::sobre`.
inline muros::Muro muro_cerrado(std::vector<glm::vec2> puntos, float alto,
                                std::uint64_t semilla = 11) {
    muros::Muro m = muros::Muro::por(std::move(puntos), semilla, alto);
    m.cerrado = true;
    return m;
}

// A round tower's wall: `n` points on a circle, no turn sharp enough for a corner.
inline muros::Muro muro_redondo(float radio, int n = 48, float alto = 4.0f) {
    std::vector<glm::vec2> p;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831855f * static_cast<float>(i) / static_cast<float>(n);
        p.push_back(radio * glm::vec2(std::cos(a), std::sin(a)));
    }
    return muro_cerrado(std::move(p), alto);
}

// Numbers no building should ever see, which must still give an empty or clamped result.
inline const std::vector<float>& hostiles() {
    static const std::vector<float> v{std::numeric_limits<float>::quiet_NaN(),
                                      std::numeric_limits<float>::infinity(),
                                      -std::numeric_limits<float>::infinity(),
                                      1e30f,
                                      -1e30f,
                                      std::numeric_limits<float>::max(),
                                      0.0f};
    return v;
}

// A mesh of `n` vertices spread over a box `ancho` × `alto` × `fondo` (no triangles needed by the
// per-vertex operations), normals pointing out along ±x and ±z, mid-grey.
inline motor::malla::Malla nube(std::size_t n, float ancho, float alto, float fondo) {
    motor::malla::Malla m;
    for (std::size_t i = 0; i < n; ++i) {
        const float u = static_cast<float>((i * 7919) % 1000) / 1000.0f;
        const float v = static_cast<float>((i * 104729) % 997) / 997.0f;
        const int cara = static_cast<int>(i % 4);
        glm::vec3 p, nrm;
        switch (cara) {
        case 0:
            p = {u * ancho, v * alto, 0.0f}, nrm = {0, 0, -1};
            break;
        case 1:
            p = {ancho, v * alto, u * fondo}, nrm = {1, 0, 0};
            break;
        case 2:
            p = {u * ancho, v * alto, fondo}, nrm = {0, 0, 1};
            break;
        default:
            p = {0.0f, v * alto, u * fondo}, nrm = {-1, 0, 0};
            break;
        }
        m.vertices.push_back({p, nrm, {0.5f, 0.5f, 0.5f}});
    }
    return m;
}

} // namespace casas::prueba
