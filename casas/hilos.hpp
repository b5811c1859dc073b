// The program's bounded worker threads (motor/hilos.hpp), under the name the building generator
// has always used for them.
#pragma once

#include "motor/hilos.hpp"

namespace casas {
namespace hilos = motor::hilos;
} // namespace casas
