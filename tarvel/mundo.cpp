/*
 * Implements the world's core bookkeeping: making the empty world, checking that an object name is
 * current, picking seeds, and appending or removing objects with one result slot per parallel list
 * so that index i names the same object everywhere. Point edits go through `puntos_de`, which
 * wraps one object's point lists so `anadir` and `quitar` share the insert and delete logic and
 * then regenerate by kind. `huella` and `reocupar` turn generated results into ground footprints
 * for the occupancy grid. Selection and tool changes clear the handle state tied to the old
 * selection.
 */
#include "tarvel/mundo.hpp"

#include <algorithm>
#include <limits>

namespace tarvel::mundo {
namespace {

// Erases only an index in range; an index past the end leaves the list unchanged rather than
// failing.
template <typename T>
void borrar_en(std::vector<T>& lista, std::size_t i) {
    if (i < lista.size()) {
        lista.erase(lista.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Wraps the point lists of one wall, building or fence for a point edit.
std::optional<tiradores::PuntosObra> puntos_de(Mundo& m, const Obra& obra) {
    // `obra.indice` is used unchecked here, so every caller checks `existe` first.
    switch (obra.tipo) {
    case Obra::Tipo::Muro: {
        muros::Muro& w = m.muros[obra.indice];
        // The last value is 3 for a closed wall and 2 for an open one, the point counts `quitar`
        // keeps.
        return tiradores::PuntosObra{w.puntos, w.es_esquina, w.marcas, &w.alturas,
                                     w.cerrado ? 3u : 2u};
    }
    case Obra::Tipo::Edificio: {
        casas::Edificio& e = m.edificios[obra.indice];
        // A building has no per-point heights, hence the null height list, and it always keeps at
        // least 3 corners.
        return tiradores::PuntosObra{e.planta, e.es_esquina, e.marcas, nullptr, 3};
    }
    case Obra::Tipo::Valla: {
        vallas::Valla& v = m.vallas[obra.indice];
        return tiradores::PuntosObra{v.puntos, v.es_esquina, v.marcas, &v.alturas,
                                     v.cerrada ? 3u : 2u};
    }
    // Trees and openings have no point list to edit.
    default:
        return std::nullopt;
    }
}

} // namespace

Mundo Mundo::nuevo() {
    Mundo m;
    // The occupancy grid is made from the path grid so both share one cell layout.
    m.caminos = caminos::Caminos::nuevo(160.0f, 0.125f);
    m.ocupacion = ocupacion::Ocupacion::de(m.caminos);
    // Run last, so the history's single step holds the empty scene with both grids already set.
    m.reiniciar_historia();
    return m;
}

bool Mundo::existe(const Obra& obra) const {
    switch (obra.tipo) {
    case Obra::Tipo::Muro:
        return obra.indice < muros.size();
    case Obra::Tipo::Edificio:
        return obra.indice < edificios.size();
    case Obra::Tipo::Valla:
        return obra.indice < vallas.size();
    case Obra::Tipo::Arbol:
        return obra.indice < arboles.size();
    case Obra::Tipo::Hueco:
        return obra.indice < edificios.size() && obra.hueco < edificios[obra.indice].huecos.size();
    }
    return false;
}

std::uint64_t Mundo::semilla_nueva() const {
    bool alguna = false;
    std::uint64_t mayor = 0;
    const auto ver = [&](std::uint64_t s) {
        // Example: seeds 5, 9 and 2 leave `mayor` at 9, so the answer is 10.
        mayor = alguna ? std::max(mayor, s) : s;
        alguna = true;
    };
    for (const auto& o : muros) {
        ver(o.semilla);
    }
    for (const auto& o : edificios) {
        ver(o.semilla);
    }
    for (const auto& o : vallas) {
        ver(o.semilla);
    }
    for (const auto& o : arboles) {
        ver(o.semilla);
    }
    // Wraps past the largest seed, as unsigned arithmetic does.
    return alguna ? mayor + 1 : 1;
}

std::size_t Mundo::poner_muro(muros::Muro muro) {
    muros.push_back(std::move(muro));
    // The empty result slot keeps every parallel list the same length, so the new index names the
    // wall in both.
    muros_generados.emplace_back();
    return muros.size() - 1;
}

std::size_t Mundo::poner_edificio(casas::Edificio edificio) {
    edificios.push_back(std::move(edificio));
    // A building has three result lists, each given a slot.
    generadas.emplace_back();
    propias.emplace_back();
    solidos.emplace_back();
    return edificios.size() - 1;
}

std::size_t Mundo::poner_valla(vallas::Valla valla) {
    vallas.push_back(std::move(valla));
    vallas_generadas.emplace_back();
    return vallas.size() - 1;
}

std::size_t Mundo::poner_arbol(arboles::Arbol arbol) {
    arboles.push_back(std::move(arbol));
    arboles_generados.emplace_back();
    // Marks the trees for upload, since the tree set changed.
    arboles_sucios = true;
    return arboles.size() - 1;
}

bool Mundo::sacar(const Obra& obra) {
    // An opening lives in its building's `huecos`, not in a list of its own, so it is refused
    // here.
    if (obra.tipo == Obra::Tipo::Hueco || !existe(obra)) {
        return false;
    }
    const std::size_t i = obra.indice;
    switch (obra.tipo) {
    case Obra::Tipo::Muro:
        borrar_en(muros, i);
        borrar_en(muros_generados, i);
        break;
    case Obra::Tipo::Edificio:
        borrar_en(edificios, i);
        borrar_en(generadas, i);
        borrar_en(propias, i);
        borrar_en(solidos, i);
        break;
    case Obra::Tipo::Valla:
        borrar_en(vallas, i);
        borrar_en(vallas_generadas, i);
        break;
    case Obra::Tipo::Arbol:
        borrar_en(arboles, i);
        borrar_en(arboles_generados, i);
        arboles_sucios = true;
        break;
    case Obra::Tipo::Hueco:
        break;
    }
    return true;
}

void Mundo::seleccionar(std::optional<Obra> obra) {
    // Optionals compare equal when both are none or both hold equal objects, so reselecting the
    // same object keeps its picked handles.
    if (obra != seleccion) {
        tiradores_elegidos.clear();
        fantasma.reset();
    }
    seleccion = obra;
}

void Mundo::al_cambiar_herramienta() {
    propuesta.reset();
    panel.reset();
    propuesta_hueco.reset();
    hueco_apuntado.reset();
    tirador_pulsado.reset();
    pincel.reset();
    pincel_desgaste.reset();
    tiradores_elegidos.clear();
    fantasma.reset();
    // Handles and ghost are already cleared, so this call only drops the selection.
    seleccionar(std::nullopt);
}

std::optional<Tirador> Mundo::anadir(const tiradores::Fantasma& f) {
    const Obra& obra = f.obra;
    if (!existe(obra)) {
        return std::nullopt;
    }
    auto puntos = puntos_de(*this, obra);
    if (!puntos) {
        return std::nullopt;
    }
    // The largest size_t is kept as is instead of adding 1, which would wrap to 0. Example: tramo
    // 2 gives i = 3, and on a wall of 5 points the new point lands before old point 3; k = min(3,
    // 5) = 3.
    const std::size_t i =
        f.tramo == std::numeric_limits<std::size_t>::max() ? f.tramo : f.tramo + 1;
    puntos->insertar(i, f.punto, f.alto);
    // The point went in at min(i, count); the handle names where it is.
    const std::size_t k = std::min(i, puntos->puntos.size() - 1);
    Tirador t;
    switch (obra.tipo) {
    case Obra::Tipo::Muro:
        regenerar(obra.indice);
        t = Tirador::de(Tirador::Tipo::PieMuro, obra.indice, k);
        break;
    case Obra::Tipo::Edificio:
        regenerar_edificio(obra.indice);
        t = Tirador::de(Tirador::Tipo::Esquina, obra.indice, k);
        break;
    // Only fences reach this branch: `puntos_de` returned none for trees and openings.
    default:
        regenerar_valla(obra.indice);
        t = Tirador::de(Tirador::Tipo::PieValla, obra.indice, k);
        break;
    }
    fantasma.reset();
    tiradores_elegidos.clear();
    return t;
}

bool Mundo::quitar(std::span<const Tirador> lista) {
    if (lista.empty()) {
        return false;
    }
    // Handles naming any other object are ignored; only the first handle's object is edited.
    const Obra obra = lista.front().de_obra();
    std::vector<std::size_t> indices;
    for (const Tirador& t : lista) {
        if (t.es_de_punto() && t.de_obra() == obra) {
            indices.push_back(t.punto);
        }
    }
    // Trees and single handles name no point: there is nothing to delete.
    if (indices.empty() || !existe(obra)) {
        return false;
    }
    // A building is copied before the removal so it can be put back if it can no longer stand.
    // `antes` holds its sides' ends from before the removal, which `seguir_pinones` receives.
    std::optional<casas::Edificio> copia;
    std::vector<casas::Extremos> antes;
    if (obra.tipo == Obra::Tipo::Edificio) {
        copia = edificios[obra.indice];
        antes = copia->extremos_de_lados();
    }
    auto puntos = puntos_de(*this, obra);
    // Returns false when the remaining point count would fall under the minimum, changing nothing.
    if (!puntos || !puntos->quitar(indices)) {
        return false;
    }
    switch (obra.tipo) {
    case Obra::Tipo::Muro:
        regenerar(obra.indice);
        break;
    case Obra::Tipo::Valla:
        regenerar_valla(obra.indice);
        break;
    case Obra::Tipo::Edificio: {
        casas::Edificio& e = edificios[obra.indice];
        e.seguir_pinones(antes);
        // An invalid building is restored from the copy without regenerating and without an undo
        // step.
        if (!e.valido()) {
            e = std::move(*copia);
            return false;
        }
        regenerar_edificio(obra.indice);
        break;
    }
    default:
        break;
    }
    tiradores_elegidos.clear();
    tirador_pulsado.reset();
    fantasma.reset();
    // A step committed with no swatch action never merges into a colour pick's step.
    confirmar_con(std::nullopt);
    return true;
}

std::vector<glm::vec2> Mundo::eje(std::size_t i) const {
    if (i >= muros.size()) {
        return {};
    }
    // A generated polyline of fewer than 2 points is not an axis, so the wall's own curve is used
    // instead.
    if (i < muros_generados.size() && muros_generados[i].recorrido.size() >= 2) {
        return muros_generados[i].recorrido;
    }
    std::vector<glm::vec2> puntos = muros[i].curva().puntos;
    // Example: a closed wall with points A, B, C gives A, B, C, A.
    if (muros[i].cerrado && puntos.size() > 2) {
        puntos.push_back(puntos.front());
    }
    return puntos;
}

std::optional<ocupacion::Huella> Mundo::huella(const Obra& obra) const {
    const std::size_t i = obra.indice;
    switch (obra.tipo) {
    case Obra::Tipo::Muro:
        if (i < muros.size() && i < muros_generados.size()) {
            return ocupacion::Huella{
                ocupacion::Huella::Linea{muros[i].grosor * 0.5f, muros_generados[i].recorrido}};
        }
        break;
    case Obra::Tipo::Edificio:
        // Written as !(hundido > 0) so a NaN sink still reserves ground; a raised building
        // reserves none.
        if (i < edificios.size() && i < generadas.size() && !(edificios[i].hundido > 0.0f)) {
            return ocupacion::Huella{ocupacion::Huella::Poligono{generadas[i].planta}};
        }
        break;
    case Obra::Tipo::Valla:
        if (i < vallas_generadas.size() && i < vallas.size()) {
            return ocupacion::Huella{ocupacion::Huella::Discos{vallas_generadas[i].postes}};
        }
        break;
    case Obra::Tipo::Arbol:
        if (i < arboles.size() && i < arboles_generados.size() &&
            arboles_generados[i].radio_tronco > 0.0f) {
            return ocupacion::Huella{ocupacion::Huella::Disco{arboles_generados[i].radio_tronco,
                                                              {arboles[i].x, arboles[i].z}}};
        }
        break;
    case Obra::Tipo::Hueco:
        break;
    }
    return std::nullopt;
}

void Mundo::reocupar(std::optional<caminos::Rectangulo> rectangulo) {
    if (!rectangulo) {
        return;
    }
    std::vector<ocupacion::Huella> huellas;
    const auto meter = [&](const Obra& o) {
        if (auto h = huella(o)) {
            huellas.push_back(*h);
        }
    };
    // Bounded by both lengths, as a wall needs its generated entry to have a footprint.
    for (std::size_t i = 0; i < std::min(muros.size(), muros_generados.size()); ++i) {
        meter(Obra::muro(i));
    }
    for (std::size_t i = 0; i < edificios.size(); ++i) {
        meter(Obra::edificio(i));
    }
    for (std::size_t i = 0; i < vallas.size(); ++i) {
        meter(Obra::valla(i));
    }
    for (std::size_t i = 0; i < arboles.size(); ++i) {
        meter(Obra::arbol(i));
    }
    // Every object's footprint is passed, not only those inside the rectangle, and the grid is
    // redone over the rectangle alone.
    ocupacion.rehacer(*rectangulo, huellas);
    // The rectangle joins the dirty ground so the next upload sends those cells.
    suelo_sucio = ocupacion::unir(suelo_sucio, rectangulo);
}

} // namespace tarvel::mundo
