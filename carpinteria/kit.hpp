// The joinery wood kit "madera": every door, window, shutter, gate, lintel and sill is laid from
// pieces naming one of these 23 variants. Each variant is a mesh in its own unit box whose vertex
// colours carry the wood grain or the iron's corrosion; a piece's colour multiplies them (the
// paint or iron colour) and its `escala` gives its size in metres.
//
// Planks and cut boards lie with their length along local Y and their thickness along Z. The small
// sections (11–19) are turned so that their length runs along X, their face width along Y and
// their depth along Z. The order is a contract with the joinery that picks variants by number:
//
//   0–3    long plank (door and gate boards, boards of tall shutters)    0.17 × 1.95 × 0.045
//   4–7    short plank (boards of short shutters)                        0.11 × 0.8 × 0.03
//   8      short board with a diamond cut                                0.11 × 0.8 × 0.03
//   9      short board with a drop cut
//   10     short board with a heart cut
//   11–13  small section: casements, battens, ledges, brace, strip       0.09 × 0.8 × 0.035
//   14–16  frame section: window frame, mullion, transom                 0.07 × 0.8 × 0.09
//   17–19  beam: lintel and sill                                         0.06 × 1.0 × 0.5
//   20     iron strap hinge, knuckle at −X                               0.56 × 0.05 × 0.022
//   21     iron ring knocker                                             0.095 × 0.115 × 0.022
//   22     iron nail head, a dome open underneath                        0.026 × 0.026 × 0.012
//
// (measures before the unit box: width, length, thickness; for the fittings the box they fill).
// One random stream threads through the variants in this order, so every variant depends on the
// ones before it.
#pragma once

#include "motor/malla.hpp"
#include "motor/piezas.hpp"
#include "muros/azar.hpp"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace carpinteria::kit {

// Variant numbers.
inline constexpr std::uint32_t LARGA = 0;     // 4 long planks
inline constexpr std::uint32_t CORTA = 4;     // 4 short planks
inline constexpr std::uint32_t RECORTADA = 8; // diamond, drop, heart
inline constexpr std::uint32_t LISTON = 11;   // 3 small sections
inline constexpr std::uint32_t MARCO = 14;    // 3 frame sections
inline constexpr std::uint32_t VIGA = 17;     // 3 beams
inline constexpr std::uint32_t FLEJE = 20;
inline constexpr std::uint32_t ALDABA = 21;
inline constexpr std::uint32_t CLAVO = 22;
inline constexpr std::uint32_t VARIANTES = 23;

// The measures of a procedural plank, metres.
struct Tablon {
    float ancho;         // width (x)
    float largo;         // length (y)
    float grueso;        // thickness (z)
    std::uint32_t nudos; // knot attempts
    float radio;         // edge radius
    float combado;       // bow amplitude along z
    float oscuro;        // fraction of the length darkened at the foot; 0 for none
};

inline constexpr Tablon TABLON_LARGO{0.17f, 1.95f, 0.045f, 2, 0.007f, 0.004f, 0.3f};
inline constexpr Tablon TABLON_CORTO{0.11f, 0.8f, 0.03f, 1, 0.009f, 0.003f, 0.12f};
inline constexpr Tablon TABLON_LISTON{0.09f, 0.8f, 0.035f, 0, 0.006f, 0.002f, 0.0f};
inline constexpr Tablon TABLON_MARCO{0.07f, 0.8f, 0.09f, 1, 0.016f, 0.003f, 0.0f};
inline constexpr Tablon TABLON_VIGA{0.06f, 1.0f, 0.5f, 2, 0.014f, 0.004f, 0.0f};

// The cut shapes of the cut boards, in kit order.
enum class Recorte : std::uint32_t { Rombo = 0, Gota = 1, Corazon = 2 };

// Where a cut sits: this far above the board's middle, metres before the unit box.
inline constexpr float ALTURA_RECORTE = 0.136f;

// The whole kit, drawn in order from one stream seeded with `semilla`. The world builds it with
// 2026, once for the renderer and once for export.
motor::piezas::Kit madera(std::uint64_t semilla);

// One plank in the unit box (x/ancho, y/largo − 0.5, z/grueso): a rounded section swept along the
// length, its ends rounded off, bowed and twisted slightly, its surface and grain from value noise,
// with knots and a darkened foot. Takes 1 + (one per knot attempt, four more per knot) + 5 draws.
// Measures that are not positive and finite (up to 100 m) give an empty mesh after the first draw.
motor::malla::Malla tabla(muros::azar::Azar& azar, const Tablon& t);

// A short board (0.11 × 0.8 × 0.03) with a shape cut through it 0.136 m above its middle, both
// outlines inset 6 mm by a bevel on each face; flat-shaded, in the unit box. Takes one draw.
motor::malla::Malla recortada(muros::azar::Azar& azar, Recorte forma);

// The points `desde` to `hasta` − 1 (of 24) of the heart's outline, counter-clockwise from its
// bottom tip, metres, about the cut's own centre.
std::vector<glm::vec2> contorno_recorte(std::uint32_t desde, std::uint32_t hasta);

// The mesh moved so that its bounding-box centre is the origin and every position divided by
// `caja` per axis; normals multiplied by `caja` and normalised, (0, 1, 0) when that fails.
motor::malla::Malla normalizar(motor::malla::Malla malla, glm::vec3 caja);

// A copy with every position multiplied by `escala` and then moved by `desplazamiento`; normals
// divided by `escala` and normalised, (0, 1, 0) when that fails.
motor::malla::Malla mover(const motor::malla::Malla& malla, glm::vec3 desplazamiento,
                          glm::vec3 escala);

} // namespace carpinteria::kit
