#include "muros/generar.hpp"

#include "motor/mates.hpp"

#include <glm/geometric.hpp>

namespace muros {

void Generado::juntar(const Generado& otro) {
    piezas.insert(piezas.end(), otro.piezas.begin(), otro.piezas.end());
    relleno.juntar(otro.relleno);
    revoco.juntar(otro.revoco);
    // Consecutive sides share their corner point.
    auto desde = otro.recorrido.begin();
    if (!recorrido.empty() && !otro.recorrido.empty() &&
        glm::length(otro.recorrido.front() - recorrido.back()) < 0.001f) {
        ++desde;
    }
    recorrido.insert(recorrido.end(), desde, otro.recorrido.end());
    vanos.insert(vanos.end(), otro.vanos.begin(), otro.vanos.end());
}

Generado generar(const Muro& muro, std::uint32_t menudas, const Sonda& camino) {
    const Sonda sin_edificios = [](glm::vec2) { return motor::mates::MAX; };
    return generar_junto(muro, menudas, camino, sin_edificios);
}

Generado generar_junto(const Muro& muro, std::uint32_t menudas, const Sonda& camino,
                       const Sonda& pie) {
    if (muro.piedra != 1) return generar_de_su_medida(muro, menudas, camino, pie);
    Muro granito = muro;
    granito.tamano_piedra *= 0.85f;
    granito.alto_piedra *= 0.85f;
    return generar_de_su_medida(granito, menudas, camino, pie);
}

Generado generar_de_su_medida(const Muro& muro, std::uint32_t menudas, const Sonda& camino,
                              const Sonda& pie) {
    if (!muro.cerrado || muro.lado) return generar_tramo(muro, menudas, camino, pie);
    const std::vector<Muro> lados = muro.lados();
    if (lados.empty()) return generar_tramo(muro, menudas, camino, pie);
    std::vector<Generado> partes;
    partes.reserve(lados.size());
    std::size_t piezas = 0, relleno[2] = {0, 0}, revoco[2] = {0, 0};
    for (const Muro& lado : lados) {
        partes.push_back(generar_tramo(lado, menudas, camino, pie));
        const Generado& g = partes.back();
        piezas += g.piezas.size();
        relleno[0] += g.relleno.vertices.size();
        relleno[1] += g.relleno.indices.size();
        revoco[0] += g.revoco.vertices.size();
        revoco[1] += g.revoco.indices.size();
    }
    Generado junto;
    junto.piezas.reserve(piezas);
    junto.relleno.vertices.reserve(relleno[0]);
    junto.relleno.indices.reserve(relleno[1]);
    junto.revoco.vertices.reserve(revoco[0]);
    junto.revoco.indices.reserve(revoco[1]);
    for (const Generado& parte : partes) junto.juntar(parte);
    return junto;
}

} // namespace muros
