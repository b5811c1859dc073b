// Tree colours: the canopy palettes, authored in OKLCh, and the conversions through Oklab that
// every tree colour takes (canopy, leaves, core and bark are all mixed in Oklab and only then made
// linear RGB).
#pragma once

#include <array>
#include <cstddef>
#include <glm/vec3.hpp>

namespace arboles::paleta {

// One OKLCh colour: lightness L (0..1), chroma C and hue h in degrees.
struct Oklch {
    float l = 0.0f;
    float c = 0.0f;
    float h = 0.0f;

    bool operator==(const Oklch&) const = default;
};

// One canopy palette. Colours 0 and 1 are the two main leaf tones, colour 2 the patch tone and
// colour 3 the deep tone of the crown's hollows (also the colour of the canopy core).
struct Paleta {
    const char* nombre;
    std::array<Oklch, 4> colores;
};

inline constexpr std::array<Paleta, 2> PALETAS = {{
    {"verde",
     {{{0.70f, 0.066f, 153.0f},
       {0.70f, 0.068f, 142.0f},
       {0.65f, 0.058f, 174.0f},
       {0.46f, 0.040f, 152.0f}}}},
    {"rosa crema",
     {{{0.88f, 0.06f, 88.0f},
       {0.82f, 0.07f, 18.0f},
       {0.85f, 0.07f, 58.0f},
       {0.50f, 0.04f, 62.0f}}}},
}};

// The palette a tree's palette byte names: 2 or more reads as 0.
inline const Paleta& de(unsigned indice) {
    return PALETAS[indice < PALETAS.size() ? indice : 0];
}

// OKLCh to Oklab (L, a = C·cos h, b = C·sin h).
glm::vec3 a_oklab(Oklch c);

// (a, b) of an Oklab colour turned by `grados` degrees; L is kept.
glm::vec3 girar_tono(glm::vec3 lab, float grados);

// Oklab to linear sRGB with the published matrices, unclamped (channels may leave [0, 1]).
glm::vec3 oklab_a_lineal(glm::vec3 lab);

} // namespace arboles::paleta
