// The size class of a door or window, as the building record stores it.
//
// Stand-in until the joinery library lands: it owns `carpinteria::Tamano`. When it does, this
// header becomes `#include "carpinteria/tamano.hpp"` plus `using Tamano = carpinteria::Tamano;`
// inside namespace casas. Everything here names the class `casas::Tamano` and reads it only
// through `indice()`, `de_indice` and the four constants.
#pragma once

#include <cstdint>

namespace casas {

// One byte: a window narrow/wide and low/tall; a single door (0 and 1), a two-leaf door (2), a
// gate under a round arch (3). A byte past 3 reads as 3.
struct Tamano {
    std::uint8_t valor = 0;

    static const Tamano Pequena;
    static const Tamano Alta;
    static const Tamano Ancha;
    static const Tamano Grande;

    // The class of an index; any index above 3 gives `Grande`.
    static constexpr Tamano de_indice(std::uint32_t i) {
        return {static_cast<std::uint8_t>(i > 3 ? 3 : i)};
    }
    // 0, 1, 2 or 3.
    constexpr std::uint32_t indice() const { return valor > 3 ? 3u : valor; }

    constexpr bool operator==(const Tamano& o) const { return indice() == o.indice(); }
};
inline constexpr Tamano Tamano::Pequena{0};
inline constexpr Tamano Tamano::Alta{1};
inline constexpr Tamano Tamano::Ancha{2};
inline constexpr Tamano Tamano::Grande{3};

} // namespace casas
