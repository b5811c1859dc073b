/*
 * Renders a scene object as text from its variant and index, giving both indices for an opening,
 * and wraps an optional one as Some(...) or None.
 */
#include "tarvel/obra.hpp"

namespace tarvel::mundo {

std::string texto(const Obra& obra) {
    const std::string i = std::to_string(obra.indice);
    switch (obra.tipo) {
    case Obra::Tipo::Muro:
        return "Muro(" + i + ")";
    case Obra::Tipo::Edificio:
        return "Edificio(" + i + ")";
    case Obra::Tipo::Valla:
        return "Valla(" + i + ")";
    case Obra::Tipo::Arbol:
        return "Arbol(" + i + ")";
    case Obra::Tipo::Hueco:
        return "Hueco { edificio: " + i + ", hueco: " + std::to_string(obra.hueco) + " }";
    }
    // Reached only if the tag holds a value outside the five enumerators; yields an empty string.
    return {};
}

std::string texto(const std::optional<Obra>& obra) {
    return obra ? "Some(" + texto(*obra) + ")" : "None";
}

} // namespace tarvel::mundo
