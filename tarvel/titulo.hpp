// The window's title: the current tool with its key and a short status, then the scene's counts
// and the time of the last regeneration. A pure function of the world; it allocates only the
// text it returns.
#pragma once

#include <cstdint>
#include <string>

namespace tarvel {

namespace mundo {
struct Mundo;
}

// The reason codes why the opening being proposed, moved or grown cannot be placed (the world's
// opening check, muros::Rechazo): too near a corner, over another opening, under the roof,
// touching another building; and the code for an opening that fits.
namespace rechazos {
inline constexpr std::uint8_t Esquina = 0;
inline constexpr std::uint8_t Otro = 1;
inline constexpr std::uint8_t Tejado = 2;
inline constexpr std::uint8_t Vecino = 3;
inline constexpr std::uint8_t Cabe = 255;
} // namespace rechazos

// "Tarvel · {status} · {walls} muros, {buildings} edificios, {fences} vallas, {stones} piedras ·
// regenerar: {ms} ms". `rechazo` is the world's opening check (a code of `rechazos`); the opening
// tool adds its reason, any other code than the four reasons adds nothing. The status by tool:
// the pointer names the selection (an opening as "el hueco {opening} del edificio {building}"),
// the path brush and eraser their diameter, the roof tool a proposal that does not fit, the
// opening tool the opening being grown by its size, the weathering brush its radius and whether
// Shift takes moss away; then a roof pitch being dragged, the straight mode while a stroke is
// drawn, and whether the stroke closes or joins another on release.
std::string titulo(const mundo::Mundo& m, std::uint8_t rechazo);
// The same with the world's own opening check (`Mundo::rechazo_hueco`).
std::string titulo(const mundo::Mundo& m);

} // namespace tarvel
