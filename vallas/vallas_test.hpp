// Fixtures shared by the fence tests: straight and round strokes, path probes, the world's kit,
// piece families and a check of the kit's beams.
#pragma once

#include "motor/comprobar_test.hpp"
#include "motor/malla.hpp"
#include "motor/piezas.hpp"
#include "vallas/kit.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <map>
#include <string>
#include <vector>

namespace vallas::prueba {

inline constexpr float PI = 3.14159265358979f;

// The kit as the world builds it.
inline const motor::piezas::Kit& kit_mundo() {
    static const motor::piezas::Kit kit = kit::madera(2026);
    return kit;
}

// FNV-1a over raw bytes.
struct Huella {
    std::uint64_t h = 14695981039346656037ull;
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    void malla(const motor::malla::Malla& m) {
        bytes(m.vertices.data(), m.vertices.size() * sizeof(motor::malla::Vertice));
        bytes(m.indices.data(), m.indices.size() * sizeof(std::uint32_t));
    }
    void piezas(const std::vector<motor::piezas::Pieza>& p) {
        bytes(p.data(), p.size() * sizeof(motor::piezas::Pieza));
    }
};

// Which family of the kit a piece is.
enum class Familia { Poste, PosteCancela, Travesano, Tabla };
inline Familia familia(const motor::piezas::Pieza& p) {
    if (p.variante < kit::POSTE_CANCELA) return Familia::Poste;
    if (p.variante < kit::TRAVESANO) return Familia::PosteCancela;
    if (p.variante < kit::TABLA) return Familia::Travesano;
    return Familia::Tabla;
}
inline bool es_poste(const motor::piezas::Pieza& p) {
    return p.variante < kit::TRAVESANO;
}

// Every triangle of a beam faces away from the beam's centre line: each is judged against the
// centre of the ring nearest it along the beam's `eje` (0 for x, 1 for y), moved 0.1 inwards from
// the ends so that end caps and chamfers are judged too. Rings are the groups of at least 8
// vertices sharing one coordinate along the axis. Triangles of no area are not judged.
inline std::string hacia_fuera_de_viga(const motor::malla::Malla& m, int eje) {
    if (std::string e = motor::comprobar::indices_validos(m); !e.empty()) return e;
    std::map<float, std::pair<glm::vec3, int>> grupos;
    for (const motor::malla::Vertice& v : m.vertices) {
        auto& g = grupos[v.posicion[eje]];
        g.first += v.posicion;
        ++g.second;
    }
    std::vector<std::pair<float, glm::vec3>> anillos;
    for (const auto& [a, g] : grupos)
        if (g.second >= 8) anillos.push_back({a, g.first / static_cast<float>(g.second)});
    if (anillos.size() < 2) return "no rings";
    const float lo = anillos.front().first, hi = anillos.back().first;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const glm::vec3 a = m.vertices[m.indices[t]].posicion;
        const glm::vec3 b = m.vertices[m.indices[t + 1]].posicion;
        const glm::vec3 c = m.vertices[m.indices[t + 2]].posicion;
        const glm::vec3 n = glm::cross(b - a, c - a);
        if (!(glm::length(n) > 0.0f)) continue;
        const glm::vec3 centro_t = (a + b + c) / 3.0f;
        const float s = std::clamp(centro_t[eje], lo + 0.1f * (hi - lo), hi - 0.1f * (hi - lo));
        const auto mas_cerca =
            std::min_element(anillos.begin(), anillos.end(), [&](const auto& p, const auto& q) {
                return std::abs(p.first - s) < std::abs(q.first - s);
            });
        glm::vec3 centro = mas_cerca->second;
        centro[eje] = s;
        if (glm::dot(n, centro_t - centro) <= 0.0f)
            return "triangle " + std::to_string(t / 3) + " faces inwards";
    }
    return {};
}

} // namespace vallas::prueba

#include "vallas/generar.hpp"

namespace vallas::prueba {

// No path anywhere.
inline const muros::Sonda sin_camino = [](glm::vec2) { return 0.0f; };

// Path wherever x lies in [x0, x1].
inline muros::Sonda franja(float x0, float x1) {
    return [x0, x1](glm::vec2 p) { return p.x >= x0 && p.x <= x1 ? 1.0f : 0.0f; };
}

// A straight fence along +x from (0, 0) to (largo, 0).
inline Valla recta(float largo, std::uint64_t semilla = 7, float alto = 1.1f) {
    return Valla::por({{0.0f, 0.0f}, {largo, 0.0f}}, semilla, alto);
}

// A closed round fence of `radio` about the origin, its first point at (radio, 0).
inline Valla redonda(float radio, std::uint64_t semilla = 7) {
    std::vector<glm::vec2> p;
    for (int i = 0; i < 24; ++i) {
        const float a = 2.0f * PI * static_cast<float>(i) / 24.0f;
        p.push_back({radio * std::cos(a), radio * std::sin(a)});
    }
    Valla v = Valla::por(std::move(p), semilla, 1.1f);
    v.cerrada = true;
    return v;
}

// Pieces of one family, and the parts of gate leaves by their thickness.
inline std::size_t cuantas(const Generado& g, Familia f) {
    return static_cast<std::size_t>(std::count_if(g.piezas.begin(), g.piezas.end(),
                                                  [f](const auto& p) { return familia(p) == f; }));
}
inline std::size_t tablas(const Generado& g) {
    return static_cast<std::size_t>(
        std::count_if(g.piezas.begin(), g.piezas.end(), [](const auto& p) {
            return familia(p) == Familia::Tabla && p.escala.z == 0.025f;
        }));
}
// Two ledges per leaf.
inline std::size_t hojas(const Generado& g) {
    return static_cast<std::size_t>(std::count_if(g.piezas.begin(), g.piezas.end(),
                                                  [](const auto& p) {
                                                      return familia(p) == Familia::Tabla &&
                                                             p.escala.z == 0.032f;
                                                  })) /
           2;
}

} // namespace vallas::prueba
