// Fixed scene pieces the world asks the renderer's side for.
#pragma once

#include "motor/malla.hpp"

namespace motor::escena {

// The meadow ground: a square of side `lado` (m) at y = 0 in the meadow colour.
malla::Malla prado(float lado);

} // namespace motor::escena
