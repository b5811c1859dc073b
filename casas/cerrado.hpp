// The enclosed top storey's vertical plan: one to three stacked levels of wall over the wall top,
// each standing further out than the one below and carried by a corbel table or a stepped
// moulding, with the building's roof on the last. A pure function of the wall height.
//
// Heights are metres above the wall top; `vuelo` values are metres outward, measured from the
// outer face of the level below (the wall's outer face for the first level). The wall is 0.5 m
// thick and the crown ring runs along its middle, so the wall's outer face is 0.25 outside it.
#pragma once

#include "casas/medidas.hpp"

#include <cstdint>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <variant>
#include <vector>

namespace casas::cerrado {

// A corbel table: each corbel a stack of `hiladas` stones.
struct Mensulas {
    std::uint32_t hiladas = 2;
    bool operator==(const Mensulas&) const = default;
};

// Three stepped courses of moulding stones.
struct Moldura {
    bool operator==(const Moldura&) const = default;
};

// What carries a level.
using Apoyo = std::variant<Mensulas, Moldura>;

struct Nivel {
    Apoyo apoyo;
    float vuelo = 0.0f;       // outer face beyond the outer face below
    float vuelo_total = 0.0f; // this level's `vuelo` plus those of every level below
    float base = 0.0f;        // foot above the wall top
    float alto = 0.0f;        // height of the level

    // The level's top above the wall top.
    float cima() const { return base + alto; }
    bool operator==(const Nivel&) const = default;
};

struct Corona {
    std::vector<Nivel> niveles; // 1 to 3, bottom first
    remate::Medidas medidas;    // the crown measures of the same wall height

    // The plan over a wall of height h (metres): one level below 7 m, two below 15 m, three from
    // 15 m; the scale k = 0.62 + 0.38·clamp((h − 3)/7, 0, 1). Never fails: a NaN height plans as a
    // low wall, an infinite one as a tall wall.
    static Corona de(float alto);

    // The top of the last level above the wall top.
    float cima() const { return niveles.empty() ? 0.0f : niveles.back().cima(); }

    bool operator==(const Corona&) const = default;
};

// The length of the ring line pushed out by `d` between arc positions a and b: 24 chords between
// the ring's points (plus d times its mitre) at 25 evenly spaced positions. `Anillo` is the crown
// ring, whose `en(s)` gives (point, mitre, direction) at arc position s, wrapping s round the
// ring. 0 when a = b.
template <typename Anillo>
float largo_a(const Anillo& lazo, float a, float b, float d) {
    const auto punto = [&](int i) {
        const float s = a + (b - a) * static_cast<float>(i) / 24.0f;
        const auto [p, inglete, direccion] = lazo.en(s);
        (void)direccion;
        return glm::vec2(p) + glm::vec2(inglete) * d;
    };
    float suma = 0.0f;
    glm::vec2 antes = punto(0);
    for (int i = 1; i <= 24; ++i) {
        const glm::vec2 q = punto(i);
        suma += glm::length(q - antes);
        antes = q;
    }
    return suma;
}

} // namespace casas::cerrado
