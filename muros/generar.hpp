// Wall generation: the entries that buildings and the world call. What they give and the probes
// they take are in generado.hpp.
//
// A closed wall with sharp corners is generated one side at a time and the sides' results are
// concatenated (made straight into one result); every other wall is one run. The work on one run is
// `generar_tramo` (tramo.hpp).
#pragma once

#include "muros/generado.hpp"
#include "muros/muro.hpp"

#include <cstdint>

namespace muros {

// The most one generated object (a wall, a building with its roof) may hold: pieces, and mesh
// vertices of all its meshes together. Some 60 MB of pieces and 200 MB of meshes with what goes
// with them, and a few seconds of work.
inline constexpr double PIEZAS_MAXIMAS = 1.0e6;
inline constexpr double VERTICES_MAXIMOS = 3.0e6;

// What a record is expected to give at an ordinary density, generously: estimated before any
// work, from the record alone.
struct Estimacion {
    double piezas = 0.0;
    double vertices = 0.0;

    Estimacion& operator+=(const Estimacion& otra);
    // Within both caps (false for a NaN estimate).
    bool cabe() const;
};

// A wall face `largo` metres long and `alto` high: stones of `tamano` × `alto_piedra` on both
// faces, the core's vertices along it and, `revocado`, the plaster's over it.
Estimacion estimar_cara(double largo, double alto, float tamano, float alto_piedra, bool revocado);

// A wall: its drawn length (the closing stretch of a closed one included) and its highest point,
// with the stone measures the generator would read. Every entry below checks it first: a wall
// whose estimate is not within the caps gives the empty result, at once.
Estimacion estimar(const Muro& muro);

// `generar_junto` with no building anywhere (`pie` answers MAX).
Generado generar(const Muro& muro, std::uint32_t menudas, const Sonda& camino);

// Granite is laid in smaller stones and lower courses: its stone size and course height are
// scaled by 0.85 on a copy of the wall.
Generado generar_junto(const Muro& muro, std::uint32_t menudas, const Sonda& camino,
                       const Sonda& pie);

// The wall at its own measures: one run, or one run per side of a closed wall with corners.
Generado generar_de_su_medida(const Muro& muro, std::uint32_t menudas, const Sonda& camino,
                              const Sonda& pie);

// One run of wall: an open stroke, one side of a closed wall, or a round closed wall.
Generado generar_tramo(const Muro& muro, std::uint32_t menudas, const Sonda& camino,
                       const Sonda& pie);

} // namespace muros
