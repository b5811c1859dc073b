/*
 * Makes the meadow floor: a ground mesh of side `lado` in the meadow colour.
 */
#include "motor/escena.hpp"

#include "motor/hierba.hpp"

namespace motor::escena {

malla::Malla prado(float lado) {
    return malla::Malla::suelo(lado, hierba::COLOR_PRADO);
}

} // namespace motor::escena
