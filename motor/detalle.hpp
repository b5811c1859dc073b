// The layer of the detail texture array a surface reads its relief from.
#pragma once

#include <cstdint>
#include <string_view>

namespace motor::detalle {

// The values are the layer indices (CAPA_PIEDRA, CAPA_REVOCO, CAPA_CORTEZA in the shaders).
enum class Detalle : std::uint8_t {
    Piedra = 0,  // stone relief, the stone kit
    Revoco = 1,  // plaster relief
    Corteza = 2, // tree bark
};

constexpr std::string_view nombre(Detalle d) {
    switch (d) {
    case Detalle::Piedra:
        return "Piedra";
    case Detalle::Revoco:
        return "Revoco";
    case Detalle::Corteza:
        return "Corteza";
    }
    return "?";
}

} // namespace motor::detalle
