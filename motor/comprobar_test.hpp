// Mesh checks shared by the tests of every kit and generator: header-only, for test programs.
//
// Each check returns a description of the first fault it finds, or an empty string when the mesh
// passes, so that a test reads EXPECT_EQ(comprobar::cerrada(m), "") and a failure names the
// triangle or edge at fault.
#pragma once

#include "motor/malla.hpp"
#include "motor/piezas.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/geometric.hpp>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace motor::comprobar {

using malla::Malla;
using malla::Vertice;

// The signed volume enclosed by the triangles: positive when a closed surface faces outwards.
inline float volumen(const Malla& m) {
    float v = 0.0f;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3)
        v += glm::dot(m.vertices[m.indices[i]].posicion,
                      glm::cross(m.vertices[m.indices[i + 1]].posicion,
                                 m.vertices[m.indices[i + 2]].posicion));
    return v / 6.0f;
}

// A whole number of triangles, every index below the vertex count.
inline std::string indices_validos(const Malla& m) {
    if (m.indices.size() % 3 != 0) return "index count not a multiple of 3";
    for (std::size_t i = 0; i < m.indices.size(); ++i)
        if (m.indices[i] >= m.vertices.size())
            return "index " + std::to_string(i) + " out of range";
    return {};
}

// Every directed edge appears once and its reverse once: a closed, consistently wound surface.
inline std::string cerrada(const Malla& m) {
    if (std::string e = indices_validos(m); !e.empty()) return e;
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> aristas;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3)
        for (int k = 0; k < 3; ++k) ++aristas[{m.indices[t + k], m.indices[t + (k + 1) % 3]}];
    for (const auto& [a, veces] : aristas) {
        if (veces != 1)
            return "edge " + std::to_string(a.first) + "-" + std::to_string(a.second) + " used " +
                   std::to_string(veces) + " times";
        if (!aristas.contains({a.second, a.first}))
            return "edge " + std::to_string(a.first) + "-" + std::to_string(a.second) +
                   " has no twin";
    }
    return {};
}

// Every edge, whichever way it runs, is shared by exactly two triangles: a closed surface whose
// winding is not judged (meshes whose caller sets the winding later).
inline std::string cerrada_sin_orientar(const Malla& m) {
    if (std::string e = indices_validos(m); !e.empty()) return e;
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> aristas;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = m.indices[t + k], b = m.indices[t + (k + 1) % 3];
            ++aristas[{std::min(a, b), std::max(a, b)}];
        }
    for (const auto& [a, veces] : aristas)
        if (veces != 2)
            return "edge " + std::to_string(a.first) + "-" + std::to_string(a.second) + " in " +
                   std::to_string(veces) + " triangles";
    return {};
}

// Every vertex finite, every normal of unit length (within `tolerancia`).
inline std::string normales_unitarias(const Malla& m, float tolerancia = 1e-4f) {
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        const Vertice& v = m.vertices[i];
        for (const glm::vec3& c : {v.posicion, v.normal, v.color})
            if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z))
                return "vertex " + std::to_string(i) + " not finite";
        if (std::abs(glm::length(v.normal) - 1.0f) > tolerancia)
            return "vertex " + std::to_string(i) + " normal not unit";
    }
    return {};
}

// Every triangle has an area above `minima` (square metres, or square units in a kit's frame).
inline std::string sin_degenerados(const Malla& m, float minima = 1e-12f) {
    if (std::string e = indices_validos(m); !e.empty()) return e;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const glm::vec3 a = m.vertices[m.indices[t]].posicion;
        const glm::vec3 n = glm::cross(m.vertices[m.indices[t + 1]].posicion - a,
                                       m.vertices[m.indices[t + 2]].posicion - a);
        if (!(0.5f * glm::length(n) > minima))
            return "triangle " + std::to_string(t / 3) + " degenerate";
    }
    return {};
}

// Every triangle winds counter-clockwise seen from outside a shape that is star-shaped about
// `centro` (convex parts, kit variants about their box centre): its face normal points away
// from the centre. Triangles whose plane passes within `holgura` of the centre are not judged.
inline std::string hacia_fuera(const Malla& m, glm::vec3 centro = glm::vec3(0.0f),
                               float holgura = 1e-6f) {
    if (std::string e = indices_validos(m); !e.empty()) return e;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const glm::vec3 a = m.vertices[m.indices[t]].posicion;
        const glm::vec3 n = glm::cross(m.vertices[m.indices[t + 1]].posicion - a,
                                       m.vertices[m.indices[t + 2]].posicion - a);
        const float l = glm::length(n);
        if (!(l > 0.0f)) continue;
        const float d = glm::dot(n / l, a - centro);
        if (std::abs(d) <= holgura) continue;
        if (d < 0.0f) return "triangle " + std::to_string(t / 3) + " faces inwards";
    }
    return {};
}

// The box every position lies in.
struct Caja {
    glm::vec3 lo{INFINITY}, hi{-INFINITY};
};
inline Caja caja(const Malla& m) {
    Caja c;
    for (const Vertice& v : m.vertices) {
        c.lo = glm::min(c.lo, v.posicion);
        c.hi = glm::max(c.hi, v.posicion);
    }
    return c;
}

// A fingerprint of output bytes: FNV-1a over the raw bytes of every value fed to it, for tests
// that pin a generator's exact output. Extend it with the records of a library by inheriting.
struct Huella {
    std::uint64_t h = 14695981039346656037ull;

    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    template <class T>
    void operator()(const T& x) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&x, sizeof x);
    }
    // The vertex count, every vertex's bytes, the index count, every index.
    void malla(const Malla& m) {
        (*this)(static_cast<std::uint64_t>(m.vertices.size()));
        bytes(m.vertices.data(), m.vertices.size() * sizeof(Vertice));
        (*this)(static_cast<std::uint64_t>(m.indices.size()));
        bytes(m.indices.data(), m.indices.size() * sizeof(std::uint32_t));
    }
    // The count, then every piece field by field (variant, position, scale, rotation x y z w,
    // colour).
    void piezas(const std::vector<motor::piezas::Pieza>& ps) {
        (*this)(static_cast<std::uint64_t>(ps.size()));
        for (const motor::piezas::Pieza& p : ps) {
            (*this)(p.variante);
            (*this)(p.posicion);
            (*this)(p.escala);
            (*this)(p.rotacion);
            (*this)(p.color);
        }
    }
};

// --- rays against triangles, for the CPU ray casters of the tests ----------------------------

// Where a ray meets a triangle: its parameter along the ray, and whether it meets the triangle
// from behind (the triangle winds clockwise seen from the ray's origin, as the GPU judges it).
struct Corte {
    float t;
    bool espalda;
};

// How much a ray-triangle test forgives; every default is exact.
struct Holguras {
    float paralelo = 0.0f; // |determinant| at or below this: parallel to the plane, or degenerate
    float borde = 0.0f;    // barycentric slack allowed past each edge
    float cerca = 0.0f;    // a hit counts only at a parameter above this
};

// Möller–Trumbore: where the ray o + t·d meets the triangle a, a + e1, a + e2 (e1, e2 its two
// edges from a), if it does at t > `h.cerca`. The direction need not be unit: t is in units of
// d.
inline std::optional<Corte> cortar(glm::vec3 o, glm::vec3 d, glm::vec3 a, glm::vec3 e1,
                                   glm::vec3 e2, const Holguras& h = {}) {
    const glm::vec3 p = glm::cross(d, e2);
    const float det = glm::dot(e1, p);
    if (!(std::abs(det) > h.paralelo)) return std::nullopt;
    const float inv = 1.0f / det;
    const glm::vec3 s = o - a;
    const float u = glm::dot(s, p) * inv;
    if (u < -h.borde || u > 1.0f + h.borde) return std::nullopt;
    const glm::vec3 q = glm::cross(s, e1);
    const float v = glm::dot(d, q) * inv;
    if (v < -h.borde || u + v > 1.0f + h.borde) return std::nullopt;
    const float t = glm::dot(e2, q) * inv;
    if (!(t > h.cerca)) return std::nullopt;
    return Corte{t, det < 0.0f};
}

} // namespace motor::comprobar
