// Drawing walls and fences: the removal of a stroke.
#include "tarvel/mundo.hpp"

#include <utility>

namespace tarvel::mundo {

std::optional<muros::Muro> Mundo::quitar_muro(std::size_t i) {
    if (i >= muros.size() || i >= muros_generados.size()) {
        return std::nullopt;
    }
    std::optional<caminos::Rectangulo> celdas;
    if (const auto h = huella(Obra::muro(i))) {
        celdas = ocupacion.celdas_de(*h);
    }
    muros::Muro quitado = std::move(muros[i]);
    sacar(Obra::muro(i));
    reocupar(celdas);
    return quitado;
}

std::optional<vallas::Valla> Mundo::quitar_valla(std::size_t i) {
    if (i >= vallas.size() || i >= vallas_generadas.size()) {
        return std::nullopt;
    }
    std::optional<caminos::Rectangulo> celdas;
    if (const auto h = huella(Obra::valla(i))) {
        celdas = ocupacion.celdas_de(*h);
    }
    vallas::Valla quitada = std::move(vallas[i]);
    sacar(Obra::valla(i));
    reocupar(celdas);
    return quitada;
}

} // namespace tarvel::mundo
