/*
 * Formats the ghost insert point for the reports, and edits one object's per-point lists so they
 * stay in step. insertar pads the corner and mark flags to the number of points before inserting,
 * so each list takes the new entry at the same index. quitar filters and deduplicates the indices,
 * then deletes them from the highest down and stops once `minimo` points remain.
 */
#include "tarvel/tiradores.hpp"

#include "tarvel/programa.hpp"

#include <algorithm>

namespace tarvel::tiradores {

std::string texto(const Fantasma& f) {
    return "Fantasma { obra: " + mundo::texto(f.obra) + ", tramo: " + std::to_string(f.tramo) +
           ", punto: " + depurar(f.punto) + ", alto: " + depurar(f.alto) + " }";
}

std::string texto(const std::optional<Fantasma>& f) {
    return f ? "Some(" + texto(*f) + ")" : "None";
}

void PuntosObra::insertar(std::size_t i, glm::vec2 punto, float alto) {
    // Padding first makes the insert position in the flag lists match the one in `puntos`; without
    // it, a short list would take the new entry at another index or past its end.
    if (es_esquina.size() < puntos.size()) {
        es_esquina.resize(puntos.size(), false);
    }
    if (marcas.size() < puntos.size()) {
        marcas.resize(puntos.size(), 0);
    }
    const std::size_t k = std::min(i, puntos.size());
    const auto d = static_cast<std::ptrdiff_t>(k);
    puntos.insert(puntos.begin() + d, punto);
    es_esquina.insert(es_esquina.begin() + d, false);
    marcas.insert(marcas.begin() + d, std::uint8_t{1});
    if (alturas != nullptr) {
        // Heights are clamped on their own, so a shorter height list takes the new height at its
        // end rather than at k.
        const auto h = static_cast<std::ptrdiff_t>(std::min(k, alturas->size()));
        alturas->insert(alturas->begin() + h, alto);
    }
}

bool PuntosObra::quitar(std::span<const std::size_t> indices) {
    std::vector<std::size_t> lista;
    for (std::size_t i : indices) {
        if (i < puntos.size()) {
            lista.push_back(i);
        }
    }
    // Sorting followed by std::unique drops repeats: {4, 1, 4} becomes {1, 4}.
    std::sort(lista.begin(), lista.end());
    lista.erase(std::unique(lista.begin(), lista.end()), lista.end());
    // At the minimum nothing is deleted, and the marks stay untouched as well.
    if (lista.empty() || puntos.size() <= minimo) {
        return false;
    }
    // An unmarked point among those deleted drops every mark: the remaining marks no longer
    // line up with what the user marked.
    const bool sin_marca = std::any_of(lista.begin(), lista.end(), [&](std::size_t i) {
        // An index past the marks list counts as unmarked, since missing entries read clear.
        return i >= marcas.size() || marcas[i] == 0;
    });
    if (sin_marca) {
        marcas.clear();
    }
    bool quitado = false;
    // Erasing from the highest index down keeps the lower indices still to be erased valid. With 4
    // points and minimo 3, deleting {1, 2} removes only point 2.
    for (auto it = lista.rbegin(); it != lista.rend() && puntos.size() > minimo; ++it) {
        const std::size_t i = *it;
        const auto d = static_cast<std::ptrdiff_t>(i);
        puntos.erase(puntos.begin() + d);
        // Each list is erased only where it reaches the index, because the flag lists may be short
        // and the marks may have been cleared.
        if (i < es_esquina.size()) {
            es_esquina.erase(es_esquina.begin() + d);
        }
        if (i < marcas.size()) {
            marcas.erase(marcas.begin() + d);
        }
        if (alturas != nullptr && i < alturas->size()) {
            alturas->erase(alturas->begin() + d);
        }
        quitado = true;
    }
    return quitado;
}

} // namespace tarvel::tiradores
