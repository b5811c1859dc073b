#include "muros/generar.hpp"

#include "motor/mates.hpp"
#include "muros/tramo.hpp"

#include <deque>

namespace muros {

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
    // Every side is put up first, so that the whole wall's result can be reserved once and each
    // side's meshes made straight into it. A deque holds the runs without moving them.
    std::deque<Tramo> tramos;
    Cabida cabida;
    for (const Muro& lado : lados) {
        Tramo& t = tramos.emplace_back(lado, menudas, camino, pie);
        if (t.levantar())
            cabida += t.cabida();
        else
            tramos.pop_back();
    }
    Generado junto;
    cabida.reservar(junto);
    for (Tramo& t : tramos) t.entregar_en(junto);
    return junto;
}

} // namespace muros
