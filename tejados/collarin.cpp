// Roof collars: the small turned hoods that cap the points where a roof closes to a tip.
#include "tejados/cubierta.hpp"

#include <glm/geometric.hpp>

namespace tejados {
namespace {

// A closure carries a collar unless a ridge ends beside it (that tip belongs to the ridge); a cone
// tip always does.
bool con_collarin(const esqueleto::Esqueleto& s, glm::vec2 p) {
    for (const esqueleto::Cierre& c : s.conos) {
        if (glm::distance(c.punto, p) < 0.001f) return true;
    }
    for (const esqueleto::Cumbrera& c : s.cumbreras) {
        if (glm::distance(c.inicio, p) <= 0.25f || glm::distance(c.fin, p) <= 0.25f) return false;
    }
    return true;
}

} // namespace

std::vector<esqueleto::Cierre> Cubierta::puntas_con_collarin() const {
    std::vector<esqueleto::Cierre> r;
    for (const esqueleto::Cierre& c : esqueleto.puntas) {
        if (con_collarin(esqueleto, c.punto)) r.push_back(c);
    }
    return r;
}

} // namespace tejados
