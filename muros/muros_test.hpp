// Walls, openings and probes shared by the wall tests and benchmarks: the empty ground, openings,
// a building's side, round walls, and a run generator taken up to a given phase.
#pragma once

#include "motor/comprobar_test.hpp"
#include "motor/mates.hpp"
#include "motor/piezas.hpp"
#include "muros/generado.hpp"
#include "muros/muro.hpp"
#include "muros/tramo.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <optional>
#include <utility>
#include <vector>

namespace muros::prueba {

using Fase = Tramo::Fase;

// A quarter turn: the corners of a rectangular building.
inline constexpr float CUARTO = motor::mates::PI / 2.0f;

// The empty ground: no path paint anywhere, no building anywhere.
inline const Sonda sin_camino = [](glm::vec2) { return 0.0f; };
inline const Sonda sin_edificios = [](glm::vec2) { return motor::mates::MAX; };

// An opening asked for at the stroke point nearest `sitio`: a window with a sill above 0, else a
// door; 0.4 m kept clear on each side against other openings.
inline Vano vano(glm::vec2 sitio, float ancho, float alfeizar, float alto) {
    Vano v{};
    v.sitio = sitio;
    v.ancho = ancho;
    v.alfeizar = alfeizar;
    v.alto = alto;
    v.valor_a = 0.4f;
    v.ventana = alfeizar > 0.0f;
    return v;
}

// The opening with a semicircular arch over it.
inline Vano arqueado(Vano v) {
    v.marca_b = true;
    return v;
}

// `lados` points evenly round a circle of radius `radio` about the origin, counter-clockwise from
// +x.
inline std::vector<glm::vec2> circulo(int lados, float radio) {
    std::vector<glm::vec2> p;
    for (int i = 0; i < lados; ++i) {
        const float a = motor::mates::DOS_PI * static_cast<float>(i) / static_cast<float>(lados);
        p.push_back({radio * std::cos(a), radio * std::sin(a)});
    }
    return p;
}

// A round closed wall on `circulo(lados, radio)`: no corner, one closed run.
inline Muro redondo(int lados, float radio, std::uint64_t semilla, float alto) {
    Muro m = Muro::por(circulo(lados, radio), semilla, alto);
    m.cerrado = true;
    return m;
}

// One side of a building along +x from x = 0 to `largo`, as `Muro::lados` cuts it: 90° corners at
// both ends, the fixed top `tope`, plaster on side +1, seed 77 (the whole wall's 5). One point per
// height in `alturas`, evenly spaced.
inline Muro lado_de_casa(float largo, float tope, std::vector<float> alturas) {
    Muro m;
    const std::size_t n = alturas.size();
    for (std::size_t i = 0; i < n; ++i)
        m.puntos.push_back({largo * static_cast<float>(i) / static_cast<float>(n - 1), 0.0f});
    m.alturas = std::move(alturas);
    m.fuera = 1.0f;
    m.semilla = 77;
    m.lado = Lado{5, CUARTO, CUARTO, tope, false};
    return m;
}
// Straight, `alto` high at both ends.
inline Muro lado_de_casa(float largo, float tope, float alto) {
    return lado_de_casa(largo, tope, std::vector<float>{alto, alto});
}
// Straight, as high as its fixed top.
inline Muro lado_de_casa(float largo, float alto) {
    return lado_de_casa(largo, alto, alto);
}

// A wall and its probes, and a run generator over them (16 small stones) taken to a given phase.
// Set the wall and probes, then call `hasta` again for a fresh run.
struct Banco {
    Muro muro;
    Sonda camino = sin_camino;
    Sonda pie = sin_edificios;
    std::optional<Tramo> t;

    // A new run generator with the phases up to and including `ultima` run (only `preparar` when
    // the stroke cannot be built).
    Tramo& hasta(Fase ultima) {
        t.emplace(muro, 16, camino, pie);
        t->hasta(ultima);
        return *t;
    }
    // Every phase before the wall top.
    Tramo& antes_de_rematar() { return hasta(Fase::aparejar); }
};

// --- a ray caster over a wall's result, on the CPU -------------------------------------------

// What a ray meets first: a stone (a copy of a kit variant), the core or a coat.
enum class Cosa : std::uint8_t { Nada, Piedra, Relleno, Revoco };

struct Impacto {
    Cosa cosa = Cosa::Nada;
    bool espalda = false;        // the surface met is seen from behind: a back face
    float t = motor::mates::MAX; // distance along the ray's unit direction
    std::size_t cual = 0;        // the piece's index in `piezas`, or the triangle's in its mesh
};

// Casts rays at a wall's stones, core and coats as a renderer without culling would see them:
// exact triangles, the nearest hit, a front face winning a tie with a back face at the same
// distance (a silhouette edge). Only what lies within the box [lo, hi] is kept, so a test can
// cast many rays at one place of a long wall cheaply.
class Rayos {
public:
    Rayos(const motor::piezas::Kit& kit, const Generado& g, glm::vec3 lo, glm::vec3 hi)
        : kit_(kit) {
        const auto dentro = [&](glm::vec3 a, glm::vec3 b) {
            return glm::all(glm::lessThanEqual(a, hi)) && glm::all(glm::lessThanEqual(lo, b));
        };
        for (std::size_t i = 0; i < g.piezas.size(); ++i) {
            const motor::piezas::Pieza& p = g.piezas[i];
            const float r = 0.5f * glm::length(p.escala);
            if (!dentro(p.posicion - r, p.posicion + r)) continue;
            piezas_.push_back({glm::inverse(p.rotacion), p.posicion, p.escala,
                               p.variante % kit.mallas.size(), i});
        }
        const auto triangulos = [&](const motor::malla::Malla& m, Cosa cosa) {
            for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
                const glm::vec3 a = m.vertices[m.indices[t]].posicion;
                const glm::vec3 b = m.vertices[m.indices[t + 1]].posicion;
                const glm::vec3 c = m.vertices[m.indices[t + 2]].posicion;
                if (dentro(glm::min(a, glm::min(b, c)), glm::max(a, glm::max(b, c))))
                    mallas_.push_back({{a, b - a, c - a}, cosa, t / 3});
            }
        };
        triangulos(g.relleno, Cosa::Relleno);
        triangulos(g.revoco, Cosa::Revoco);
    }

    Impacto lanzar(glm::vec3 o, glm::vec3 d) const {
        Impacto mejor;
        const auto probar = [&](const Tri& tri, glm::vec3 o, glm::vec3 d, Cosa cosa,
                                std::size_t cual) {
            const auto corte = motor::comprobar::cortar(o, d, tri.a, tri.e1, tri.e2, HOLGURAS);
            if (!corte) return;
            const auto [t, espalda] = *corte;
            const float holgura = 2e-5f + 1e-6f * t;
            if (t < mejor.t - holgura || (t <= mejor.t + holgura && mejor.espalda && !espalda))
                mejor = {cosa, espalda, t, cual};
        };
        for (const Colocada& c : piezas_) {
            // In the variant's own frame; positions there are the unit box's.
            const glm::vec3 ol = (c.inversa * (o - c.posicion)) / c.escala;
            const glm::vec3 dl = (c.inversa * d) / c.escala;
            float t0 = 0.0f, t1 = mejor.t;
            for (int k = 0; k < 3; ++k) {
                if (std::abs(dl[k]) < 1e-20f) {
                    if (std::abs(ol[k]) > 0.5001f) t0 = t1 + 1.0f;
                    continue;
                }
                float a = (-0.5001f - ol[k]) / dl[k], b = (0.5001f - ol[k]) / dl[k];
                if (a > b) std::swap(a, b);
                t0 = std::max(t0, a);
                t1 = std::min(t1, b);
            }
            if (t0 > t1 + 1e-4f) continue;
            for (const Tri& tri : variante(c.variante)) probar(tri, ol, dl, Cosa::Piedra, c.indice);
        }
        for (const TriMalla& m : mallas_) probar(m.tri, o, d, m.cosa, m.cual);
        return mejor;
    }

private:
    // Forgiving: a ray along the edge two triangles share meets at least one of them, and a hit
    // within 0.1 mm of the origin does not count.
    static constexpr motor::comprobar::Holguras HOLGURAS{1e-14f, 1e-5f, 1e-4f};

    struct Tri {
        glm::vec3 a, e1, e2;
    };
    struct TriMalla {
        Tri tri;
        Cosa cosa;
        std::size_t cual;
    };
    struct Colocada {
        glm::quat inversa;
        glm::vec3 posicion, escala;
        std::size_t variante, indice;
    };

    const std::vector<Tri>& variante(std::size_t v) const {
        if (variantes_.size() <= v) variantes_.resize(kit_.mallas.size());
        std::vector<Tri>& tris = variantes_[v];
        if (tris.empty()) {
            const motor::malla::Malla& m = kit_.mallas[v];
            for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
                const glm::vec3 a = m.vertices[m.indices[t]].posicion;
                tris.push_back({a, m.vertices[m.indices[t + 1]].posicion - a,
                                m.vertices[m.indices[t + 2]].posicion - a});
            }
        }
        return tris;
    }

    const motor::piezas::Kit& kit_;
    std::vector<Colocada> piezas_;
    std::vector<TriMalla> mallas_;
    mutable std::vector<std::vector<Tri>> variantes_;
};

} // namespace muros::prueba
