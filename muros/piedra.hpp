// Stone kinds: the palette and the measures that make a wall look like sandstone or granite.
#pragma once

#include "muros/azar.hpp"
#include "muros/kit.hpp"

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <span>
#include <string_view>

namespace muros::piedra {

struct Piedra {
    std::string_view nombre;             // shown in the swatch row "Piedra"
    std::span<const glm::vec3> colores;  // sRGB palette the stones are coloured from
    std::array<float, 2> brillo;         // range of a stone's brightness factor
    std::array<float, 2> largo_piedra;   // range of a coursed stone's length, in stone sizes
    std::array<float, 2> junta;          // range of the joint gap, metres
    std::array<float, 2> resalte;        // range of how far a visible face stone stands out, metres
    float mezcla;                        // largest share of the second palette colour
    glm::vec3 mortero;                   // sRGB mortar colour
    glm::vec3 banda;                     // sRGB colour of the bands of building crowns
    glm::vec3 cal;                       // sRGB lime tint of the loose stones set in plaster
    float variacion_hilada;              // extra spread of course heights
    std::array<float, 3> probabilidades; // of the three special choices of the face stones
    float ladeo;                         // factor on the random tilt of the face stones
    bool tosca;                          // dressed stones from kit block 1 instead of block 0

    // The kind of a stored index: 1 is "Granito", anything else "Arenisca".
    static const Piedra& de(std::uint32_t indice);

    // The first kit variant of this kind's dressed-stone block.
    std::uint32_t bloque(std::uint32_t menudas) const { return kit::bloque(menudas, tosca); }

    // The linear colour of one stone: two palette picks mixed and scaled by a brightness.
    // Always exactly four draws.
    glm::vec3 tono(azar::Azar& azar) const;
    // The mean linear colour of the palette, darkened to 93 %.
    glm::vec3 media() const;
    // The plain mean of the sRGB palette, for the swatch.
    glm::vec3 muestra() const;
};

inline constexpr std::uint32_t ARENISCA = 0;
inline constexpr std::uint32_t GRANITO = 1;

// Both kinds, by index.
std::span<const Piedra, 2> tabla();

} // namespace muros::piedra
