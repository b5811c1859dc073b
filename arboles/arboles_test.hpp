// Fixtures shared by the tree tests: hand-made canopies of spheres, the canopy and skeleton of a
// tree record grown again from its seed (the result drops them), and a fingerprint over output
// bytes.
#pragma once

#include "arboles/arbol.hpp"
#include "arboles/copa.hpp"
#include "arboles/esqueleto.hpp"
#include "arboles/hojas.hpp"
#include "motor/comprobar_test.hpp"
#include "motor/malla.hpp"
#include "muros/azar.hpp"

#include <cmath>
#include <cstdint>
#include <glm/geometric.hpp>
#include <initializer_list>
#include <type_traits>
#include <vector>

namespace arboles::prueba {

inline constexpr float PI = 3.14159265358979f;

// The heights the tests grow trees at (the height handle keeps trees within 2.5..8 m).
inline constexpr float ALTOS[] = {3.0f, 4.5f, 6.0f, 8.0f};

inline copa::Bulto esfera(glm::vec3 centro, float radio) {
    copa::Bulto b;
    b.centro = centro;
    b.radio_x = b.radio_z = b.radio_arriba = b.radio_abajo = radio;
    return b;
}

// A canopy of the given lobes, measured, with its outer area estimated.
inline copa::Copa copa_de(std::initializer_list<copa::Bulto> bultos) {
    copa::Copa c;
    c.bultos = bultos;
    c.medir();
    c.area = c.exterior();
    return c;
}

// What a tree grows in its unit frame before the result drops it: the trunk top, the lean
// direction, the canopy and the skeleton, drawn from the tree's stream in the tree's order.
struct Crecido {
    glm::vec3 tope;
    float coseno, seno;
    copa::Copa copa;
    esqueleto::Esqueleto esqueleto;
};

inline Crecido crecido(std::uint64_t semilla) {
    muros::azar::Azar azar = muros::azar::Azar::nuevo(semilla);
    Crecido c;
    const float u1 = azar.unidad(), u2 = azar.unidad(), u3 = azar.unidad();
    const float k = 0.03f + 0.04f * u3;
    c.coseno = std::cos(2.0f * PI * u2);
    c.seno = std::sin(2.0f * PI * u2);
    c.tope = {k * c.coseno, 0.28f + 0.04f * u1, k * c.seno};
    c.copa = copa::Copa::lobulos(azar, c.tope.x, c.tope.z);
    c.esqueleto = esqueleto::Esqueleto::crecer(azar, c.copa, c.tope, c.coseno, c.seno);
    return c;
}

// Distance from p to segment ab.
inline float a_segmento(glm::vec3 p, glm::vec3 a, glm::vec3 b, float& t) {
    const glm::vec3 ab = b - a;
    const float l2 = glm::dot(ab, ab);
    t = l2 > 0.0f ? glm::clamp(glm::dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + t * ab));
}

// How far p lies inside a branch's tube (positive inside): the largest over its segments of the
// radius there less the distance to the centre line.
inline float dentro_de(glm::vec3 p, const esqueleto::Rama& r) {
    float mejor = -INFINITY;
    for (std::size_t i = 0; i + 1 < r.puntos.size(); ++i) {
        float t;
        const float d = a_segmento(p, r.puntos[i], r.puntos[i + 1], t);
        mejor = std::max(mejor, r.radios[i] + t * (r.radios[i + 1] - r.radios[i]) - d);
    }
    return mejor;
}

// The fingerprint of a generated tree.
struct Huella : motor::comprobar::Huella {
    void generado(const Generado& g) {
        malla(g.corteza);
        malla(g.nucleo.malla);
        (*this)(g.nucleo.oclusion.size());
        bytes(g.nucleo.oclusion.data(), g.nucleo.oclusion.size() * sizeof(float));
        (*this)(g.hojas.size());
        for (const hojas::Hoja& c : g.hojas) {
            for (const glm::vec3& v : {c.posicion, c.centro, c.normal, c.color}) {
                (*this)(v.x);
                (*this)(v.y);
                (*this)(v.z);
            }
            for (const float f : {c.sombra, c.tamano, c.valor, c.fondo}) (*this)(f);
            (*this)(c.tesela);
        }
        (*this)(g.ramas);
        (*this)(g.radio_tronco);
        for (const float f : {g.cima.x, g.cima.y, g.cima.z}) (*this)(f);
    }
};

} // namespace arboles::prueba
