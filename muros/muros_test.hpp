// Walls, openings and probes shared by the wall tests and benchmarks: the empty ground, openings,
// a building's side, round walls, and a run generator taken up to a given phase.
#pragma once

#include "motor/mates.hpp"
#include "muros/generado.hpp"
#include "muros/muro.hpp"
#include "muros/tramo.hpp"

#include <cmath>
#include <cstdint>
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

} // namespace muros::prueba
