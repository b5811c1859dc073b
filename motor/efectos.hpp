// The renderer's seven switchable effects, all on by default. A plain record with no GPU
// dependency: the command line fills it before any GPU exists, the renderer copies it at creation.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace motor::render {

struct Efectos {
    bool gradacion = true;  // colour grade after the tone curve
    bool cielo = true;      // the sky's gradient and sun halo (else a plain colour)
    bool oclusion = true;   // screen-space ambient occlusion
    bool rebote = true;     // the multi-bounce term of the ambient occlusion
    bool bruma = true;      // distance fog
    bool bloom = true;      // the bright-light glow
    bool desenfoque = true; // depth of field

    // The names, in the order of the fields and of the bits 1, 2, 4, … of `bits`.
    static constexpr std::array<std::string_view, 7> NOMBRES{
        "gradacion", "cielo", "oclusion", "rebote", "bruma", "bloom", "desenfoque"};

    // Switches the named effect off. The name must equal one of NOMBRES exactly; otherwise the
    // error "no hay ningún efecto «{nombre}» (hay {the seven names joined by ", "})".
    std::optional<std::string> apagar(std::string_view nombre) {
        for (std::size_t i = 0; i < NOMBRES.size(); ++i) {
            if (NOMBRES[i] == nombre) {
                *campos()[i] = false;
                return std::nullopt;
            }
        }
        std::string hay;
        for (const std::string_view n : NOMBRES) {
            if (!hay.empty()) hay += ", ";
            hay += n;
        }
        return "no hay ningún efecto «" + std::string(nombre) + "» (hay " + hay + ")";
    }

    // The switches packed as bits in the order of NOMBRES (gradacion = 1 … desenfoque = 64).
    std::uint32_t bits() const {
        std::uint32_t b = 0;
        const std::array<bool, 7> f{gradacion, cielo, oclusion, rebote, bruma, bloom, desenfoque};
        for (std::size_t i = 0; i < f.size(); ++i) b |= f[i] ? 1u << i : 0u;
        return b;
    }

    bool operator==(const Efectos&) const = default;

private:
    std::array<bool*, 7> campos() {
        return {&gradacion, &cielo, &oclusion, &rebote, &bruma, &bloom, &desenfoque};
    }
};

} // namespace motor::render
