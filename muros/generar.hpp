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
