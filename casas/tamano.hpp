// The size class of a door or window, as the building record stores it: the joinery's own.
#pragma once

#include "carpinteria/carpinteria.hpp"

namespace casas {

using Tamano = carpinteria::Tamano;

} // namespace casas
