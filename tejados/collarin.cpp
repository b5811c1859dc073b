// Roof collars: the small turned hoods that cap the points where a roof closes to a tip.
#include "tejados/cubierta.hpp"

namespace tejados {

std::vector<esqueleto::Cierre> Cubierta::puntas_con_collarin() const {
    std::vector<esqueleto::Cierre> r;
    for (const esqueleto::Cierre& c : esqueleto.puntas) {
        if (cierra_en_punta(c.punto)) r.push_back(c);
    }
    return r;
}

} // namespace tejados
