// Fixtures shared by the joinery tests: the world's wood kit, fingerprints of meshes and pieces,
// ray crossings, and placed openings on straight and curved walls.
#pragma once

#include "carpinteria/kit.hpp"
#include "motor/comprobar_test.hpp"
#include "motor/malla.hpp"
#include "motor/mates.hpp"
#include "motor/piezas.hpp"
#include "muros/vano.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <type_traits>
#include <vector>

namespace carpinteria::prueba {

using motor::malla::Malla;
using motor::malla::Vertice;

// The kit as the world builds it, once per test program.
inline const motor::piezas::Kit& kit_mundo() {
    static const motor::piezas::Kit kit = kit::madera(2026);
    return kit;
}

using motor::comprobar::Huella;

// How many triangles the ray o + t·d (t > 0) passes through (Möller–Trumbore, in double).
inline int cruces(const Malla& m, glm::dvec3 o, glm::dvec3 d) {
    int n = 0;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const glm::dvec3 a(m.vertices[m.indices[t]].posicion);
        const glm::dvec3 b(m.vertices[m.indices[t + 1]].posicion);
        const glm::dvec3 c(m.vertices[m.indices[t + 2]].posicion);
        const glm::dvec3 e1 = b - a, e2 = c - a;
        const glm::dvec3 p = glm::cross(d, e2);
        const double det = glm::dot(e1, p);
        if (std::abs(det) < 1e-18) continue;
        const glm::dvec3 s = o - a;
        const double u = glm::dot(s, p) / det;
        if (u < 0.0 || u > 1.0) continue;
        const glm::dvec3 q = glm::cross(s, e1);
        const double v = glm::dot(d, q) / det;
        if (v < 0.0 || u + v > 1.0) continue;
        if (glm::dot(e2, q) / det > 0.0) ++n;
    }
    return n;
}

// A closed solid wound counter-clockwise seen from outside: just in front of every triangle
// (along the normal its winding gives) a ray in a direction no face is aligned with crosses the
// surface an even number of times. Holds for any shape, holes and hollows included, where faces
// meet only at their edges.
inline std::string fuera_por_rayos(const Malla& m, double paso = 1e-4) {
    const glm::dvec3 d = glm::normalize(glm::dvec3(0.3127, 0.7919, 0.5247));
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const glm::dvec3 a(m.vertices[m.indices[t]].posicion);
        const glm::dvec3 b(m.vertices[m.indices[t + 1]].posicion);
        const glm::dvec3 c(m.vertices[m.indices[t + 2]].posicion);
        const glm::dvec3 n = glm::cross(b - a, c - a);
        if (!(glm::length(n) > 0.0)) continue;
        const glm::dvec3 o = (a + b + c) / 3.0 + glm::normalize(n) * paso;
        if (cruces(m, o, d) % 2 != 0) return "triangle " + std::to_string(t / 3) + " faces inwards";
    }
    return {};
}

// Every triangle's winding agrees with the normals its vertices carry.
inline std::string de_cara_a_sus_normales(const Malla& m) {
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vertice& a = m.vertices[m.indices[t]];
        const Vertice& b = m.vertices[m.indices[t + 1]];
        const Vertice& c = m.vertices[m.indices[t + 2]];
        const glm::vec3 n = glm::cross(b.posicion - a.posicion, c.posicion - a.posicion);
        if (!(glm::dot(n, a.normal + b.normal + c.normal) > 0.0f))
            return "triangle " + std::to_string(t / 3) + " winds against its normals";
    }
    return {};
}

// --- openings ------------------------------------------------------------------------------------

// A placed opening on a straight wall along +x, outside towards +z (`fuera` (0, 1)), centred at
// x = `x`; `parteluz` > 0 splits it into two leaves around a mullion of that width.
inline muros::VanoPuesto vano_recto(float x, float ancho, float alfeizar, float alto,
                                    float parteluz = 0.0f, float grosor = 0.5f) {
    muros::VanoPuesto v;
    v.centro = {x, 0.0f};
    v.direccion = {1.0f, 0.0f};
    v.izquierda = {x - ancho / 2.0f, 0.0f};
    v.derecha = {x + ancho / 2.0f, 0.0f};
    v.direccion_izquierda = v.direccion_derecha = v.direccion;
    v.ancho = ancho;
    v.alfeizar = alfeizar;
    v.dintel = alfeizar + alto;
    v.cima = v.dintel + 0.2f;
    v.grosor = grosor;
    v.puesto = true;
    if (parteluz > 0.0f) {
        const float hoja = (ancho - parteluz) / 2.0f;
        auto mitad = [&](float desde) {
            muros::MitadVano m;
            m.inicio = {desde, 0.0f};
            m.fin = {desde + hoja, 0.0f};
            m.direccion_inicio = m.direccion_fin = m.direccion = v.direccion;
            m.centro = {desde + hoja / 2.0f, 0.0f};
            m.ancho = hoja;
            return m;
        };
        v.mitades =
            std::array<muros::MitadVano, 2>{mitad(x - ancho / 2.0f), mitad(x + parteluz / 2.0f)};
    }
    return v;
}

// A point of a round wall of radius `radio` about the origin at angle `a`, and the stroke running
// counter-clockwise; the outside is away from the centre.
inline glm::vec2 en_circulo(float radio, float a) {
    return radio * glm::vec2(std::cos(a), std::sin(a));
}

// An opening of arc length `arco` centred at angle `a0` on a round wall of radius `radio`: its
// middle on the arc, off the chord between its jambs by the sagitta. Its outward normal is
// (cos a0, sin a0).
inline muros::VanoPuesto vano_curvo(float radio, float a0, float arco, float alfeizar, float alto,
                                    float grosor = 0.5f) {
    const float d = arco / 2.0f / radio;
    auto tangente = [](float a) { return glm::vec2(-std::sin(a), std::cos(a)); };
    muros::VanoPuesto v;
    v.centro = en_circulo(radio, a0);
    v.izquierda = en_circulo(radio, a0 - d);
    v.derecha = en_circulo(radio, a0 + d);
    v.direccion = glm::normalize(v.derecha - v.izquierda);
    v.direccion_izquierda = tangente(a0 - d);
    v.direccion_derecha = tangente(a0 + d);
    v.ancho = glm::length(v.derecha - v.izquierda);
    v.alfeizar = alfeizar;
    v.dintel = alfeizar + alto;
    v.cima = v.dintel + 0.2f;
    v.grosor = grosor;
    v.puesto = true;
    return v;
}

// The eight corners of a piece's box (its variant's unit box scaled, turned and moved).
inline std::array<glm::vec3, 8> esquinas(const motor::piezas::Pieza& p) {
    std::array<glm::vec3, 8> r;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 u((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        r[i] = p.posicion + motor::mates::rotar(p.rotacion, u * p.escala);
    }
    return r;
}

// Is the point inside the piece's box (shrunk by `margen` on every side)?
inline bool dentro(const motor::piezas::Pieza& p, glm::vec3 q, float margen = 0.0f) {
    const glm::vec3 l = motor::mates::rotar(glm::inverse(p.rotacion), q - p.posicion);
    return glm::all(glm::lessThanEqual(glm::abs(l), p.escala * 0.5f - margen));
}

} // namespace carpinteria::prueba
