// The fence wood kit "madera_valla": every piece a fence places is a copy of one of these 18
// variants. Each is one lofted beam (a superellipse section swept along the beam, roughened by
// noise, with twisting grain, knots, perhaps a crack, a shaped head, a slight bend and a vertex
// tint) divided by its nominal size, so that a piece's `escala` is its size in metres.
//
// The order of the variants is a contract with the fence generator:
//
//   0–5    line posts, 0.14 × 1.4 × 0.14; even ones chamfered, odd ones with a slanted cut
//   6–7    gate posts, 0.18 × 1.6 × 0.18, domed
//   8–13   rails, 2.2 long, from the least sag to the most
//   14–17  gate boards, 0.14 × 1.0 × 0.025
//
// Posts and boards stand along +y with their foot at y = −0.5; rails lie along +x with their width
// vertical and their thickness along z.
#pragma once

#include "motor/malla.hpp"
#include "motor/piezas.hpp"
#include "muros/azar.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace vallas::kit {

inline constexpr std::uint32_t POSTE = 0;         // 6 line posts
inline constexpr std::uint32_t POSTE_CANCELA = 6; // 2 gate posts
inline constexpr std::uint32_t TRAVESANO = 8;     // 6 rails
inline constexpr std::uint32_t TABLA = 14;        // 4 gate boards
inline constexpr std::uint32_t VARIANTES = 18;

// The sag of each rail class, metres, in the order of the variants.
inline constexpr std::array<float, 6> COMBAS{0.004f, 0.01f, 0.016f, 0.022f, 0.03f, 0.04f};

// Head shapes.
inline constexpr std::uint8_t CHAFLAN = 0; // chamfered
inline constexpr std::uint8_t SESGADA = 1; // cut by a plane sloping down across the width
inline constexpr std::uint8_t CUPULA = 2;  // a quarter-round dome closing to a quarter section

// The template of one beam, in metres; its own +y runs along the beam from the foot (y = 0).
struct Madero {
    // Offset (x, z) of the centre line at t (0 at the foot, 1 at the top).
    std::function<glm::vec2(float t)> doblez;
    // RGB factor of a vertex at t whose section point faces the unit direction (x, z).
    std::function<glm::vec3(float t, glm::vec2 fuera)> tinte;
    std::uint32_t lados = 24; // vertices round the section
    float largo = 1.0f;
    float ancho = 0.1f;     // section along x
    float fondo = 0.1f;     // section along z
    float exponente = 4.0f; // superellipse exponent: 2 round, larger squarer
    float rugosidad = 0.0f; // amplitude of the surface noise, relative
    float surcos = 0.0f;    // amplitude of the grain lobes, relative
    float bisel = 0.01f;    // end chamfer, metres
    std::uint32_t nudos = 0;
    float angulo_nudos = 0.0f; // radians round the section
    float abanico_nudos = 0.0f;
    std::uint8_t cabeza = CHAFLAN;
    bool grieta = false; // one lengthwise crack
};

// The 18 variants, drawn in order from one stream seeded with `semilla` (the fences' salt). The
// world builds it with 2026 for drawing and for the export.
motor::piezas::Kit madera(std::uint64_t semilla);

// One post of section ancho × fondo (`medidas` = (ancho, largo, fondo)) and the given head,
// divided by its size, normals computed. Six draws, then those of `hacer`.
motor::malla::Malla poste(muros::azar::Azar& azar, glm::vec3 medidas, std::uint8_t cabeza);

// The beam's mesh in metres: rings of `lados` vertices (more where a crack opens) from the foot up,
// closed by a darker cap at each end; every triangle faces outwards. Normals are left (0, 1, 0).
// A section that is not a finite positive size, or fewer than 3 sides, gives the empty mesh.
motor::malla::Malla hacer(muros::azar::Azar& azar, const Madero& madero);

// The bend and tint of the rail of sag `comba` and bow `arco` whose bend noise has seed `semilla`.
Madero travesano(float comba, float arco, std::uint32_t semilla);
// The bend and tint of a gate board of bow `arco` whose bend noise has seed `semilla`.
Madero tabla(float arco, std::uint32_t semilla);

} // namespace vallas::kit
