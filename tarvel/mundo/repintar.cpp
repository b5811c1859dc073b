// Repainting a building from its kept own result: recoloured for its current weathering, cut
// again against its neighbours, shown; its walls, roof shape and joinery are not generated again.
#include "tarvel/mundo.hpp"

#include <chrono>

namespace tarvel::mundo {

void Mundo::repintar_edificio(std::size_t i, glm::vec3 lo, glm::vec3 hi) {
    if (i >= edificios.size() || i >= propias.size() || i >= solidos.size() ||
        i >= generadas.size()) {
        return;
    }
    casas::Generada& guardada = propias[i];
    if (guardada.piedras.empty() && guardada.planta.empty()) return;
    const auto t0 = std::chrono::steady_clock::now();
    // Slate variants of the kit the world registers.
    constexpr std::uint32_t VARIANTES_PIZARRA = 8;
    const casas::Edificio& e = edificios[i];
    e.repintar(guardada, VARIANTES_PIZARRA, lo, hi);
    const std::vector<casas::union_::Vecino> v =
        uniones_activas ? vecinos_de(i, solidos[i]) : std::vector<casas::union_::Vecino>{};
    casas::Generada mostrada = casas::union_::recortar(guardada, v);
    if (!e.valido()) enrojecer(mostrada);
    poner_generada(i, std::move(mostrada));
    regenerado_en = std::chrono::steady_clock::now() - t0;
}

} // namespace tarvel::mundo
