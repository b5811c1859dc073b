// The undo history: a linear list of whole-scene snapshots. A snapshot keeps only the records as
// drawn (walls, buildings, fences, trees) and the painted path grid; generated results, the
// occupancy grid and the editing state are rebuilt on restore. Snapshots are cheap: a record
// equal to the one at the same index of the snapshot compared against is shared with it, and the
// path grid is kept in 64 × 64-cell tiles that are shared the same way.
//
// The operations that take the world's snapshot, commit steps and restore them are members of
// `tarvel::mundo::Mundo` (`instantanea`, `confirmar_con`, `reiniciar_historia`, `deshacer`,
// `volver`); they are defined in historia.cpp. Main thread only.
//
// A restore matches the objects of the step against those the world holds (`emparejar`), moves
// the generated result of every matched object to its new index (`reordenar`) and regenerates
// only what is new or changed, and what depends on it.
#pragma once

#include "arboles/arbol.hpp"
#include "caminos/caminos.hpp"
#include "casas/edificio.hpp"
#include "muros/muro.hpp"
#include "tarvel/obra.hpp"
#include "vallas/valla.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace tarvel::mundo::historia {

// Tiles are squares of this many cells a side; the world's 1280-cell grid has 20 × 20.
inline constexpr std::uint32_t BALDOSA = 64;
// The first scene and 200 edits after it.
inline constexpr std::size_t PASOS_MAXIMOS = 201;

template <typename T>
using Compartidos = std::vector<std::shared_ptr<const T>>;
using Bloque = std::vector<std::uint8_t>;

// One scene snapshot: each list in the order of the world's own list; `baldosas` holds the path
// grid's cells tile by tile, row-major over the tiles.
struct Estado {
    Compartidos<muros::Muro> muros;
    Compartidos<casas::Edificio> edificios;
    Compartidos<vallas::Valla> vallas;
    Compartidos<arboles::Arbol> arboles;
    Compartidos<Bloque> baldosas;
};

// One step: the scene after an edit, and the swatch row whose choice made it (none for every
// other edit and for the first step).
struct Paso {
    std::optional<Ajuste> accion;
    Estado estado;
};

// `pasos` is never empty once the world exists; `actual` < pasos.size() is the step shown.
// Undo is possible while actual > 0, redo while actual + 1 < pasos.size().
struct Historia {
    std::vector<Paso> pasos;
    std::size_t actual = 0;
};

// Tiles per side of a grid of `lado` cells: ⌈lado / 64⌉.
std::uint32_t baldosas_por_lado(std::uint32_t lado);
// The cell rectangle of tile k of a grid of `lado` cells, the last row and column of tiles cut
// at the grid's edge.
caminos::Rectangulo baldosa(std::uint32_t lado, std::size_t k);

// Whether the stored tile `bloque` (rows of x1 − x0 bytes, rows concatenated) matches the grid
// over `rect`: compares min(rows of the block, z1 − z0) rows, stopping at the first difference.
// An empty block is equal. The rectangle is cut to the grid; an empty one is equal.
bool igual(const caminos::Caminos& caminos, const caminos::Rectangulo& rect,
           std::span<const std::uint8_t> bloque);
// Writes the stored tile back over the grid's cells of `rect`, the same rows `igual` compares.
void escribir(caminos::Caminos& caminos, const caminos::Rectangulo& rect,
              std::span<const std::uint8_t> bloque);

// The snapshot list of `actuales`: each record shares the previous snapshot's value at its index
// when that equals it by value, otherwise it is a new shared copy. True when anything differs
// from `previos` (always with no previous list). Matching is by index only.
template <typename T>
bool compartir(const std::vector<T>& actuales, const Compartidos<T>* previos,
               Compartidos<T>& salida) {
    bool cambio = previos == nullptr || previos->size() != actuales.size();
    salida.clear();
    salida.reserve(actuales.size());
    for (std::size_t i = 0; i < actuales.size(); ++i) {
        if (previos != nullptr && i < previos->size() && (*previos)[i] &&
            *(*previos)[i] == actuales[i]) {
            salida.push_back((*previos)[i]);
        } else {
            cambio = true;
            salida.push_back(std::make_shared<const T>(actuales[i]));
        }
    }
    return cambio;
}

// The path grid's tiles, shared with `previos` where equal; true when anything differs.
bool compartir_baldosas(const caminos::Caminos& caminos, const Compartidos<Bloque>* previos,
                        Compartidos<Bloque>& salida);

// One entry per stored record: the index, in the world's current list, of the record it is taken
// to be, or none.
using Pares = std::vector<std::optional<std::size_t>>;

// Matches the step's records `guardados` against the world's `actuales`: entry j is j when the
// current record j equals stored record j by value; otherwise the first current record, in
// order, equal to it and not taken yet; otherwise none. No current record is taken twice. The
// cost is quadratic only in the records that are not at their old index.
template <typename T>
Pares emparejar(const std::vector<T>& actuales, const Compartidos<T>& guardados) {
    Pares pares(guardados.size());
    std::vector<bool> usado(actuales.size(), false);
    for (std::size_t j = 0; j < guardados.size() && j < actuales.size(); ++j) {
        if (guardados[j] && actuales[j] == *guardados[j]) {
            pares[j] = j;
            usado[j] = true;
        }
    }
    for (std::size_t j = 0; j < guardados.size(); ++j) {
        if (pares[j] || !guardados[j]) continue;
        for (std::size_t k = 0; k < actuales.size(); ++k) {
            if (!usado[k] && actuales[k] == *guardados[j]) {
                pares[j] = k;
                usado[k] = true;
                break;
            }
        }
    }
    return pares;
}

// The old results in the step's order, and those nobody took with their old index.
template <typename G>
struct Reordenados {
    std::vector<G> nuevos;                          // one per entry of the match list
    std::vector<std::pair<std::size_t, G>> sueltos; // in old index order
};

// Moves (never copies) each old result to the entry that matched it; an entry with no match, or
// one naming an index the old list lacks or that an earlier entry took, gets an empty result.
template <typename G>
Reordenados<G> reordenar(std::vector<G> viejos, const Pares& pares) {
    Reordenados<G> r;
    r.nuevos.resize(pares.size());
    std::vector<bool> tomado(viejos.size(), false);
    for (std::size_t j = 0; j < pares.size(); ++j) {
        const std::optional<std::size_t> k = pares[j];
        if (k && *k < viejos.size() && !tomado[*k]) {
            r.nuevos[j] = std::move(viejos[*k]);
            tomado[*k] = true;
        }
    }
    for (std::size_t k = 0; k < viejos.size(); ++k) {
        if (!tomado[k]) r.sueltos.emplace_back(k, std::move(viejos[k]));
    }
    return r;
}

// Whether two buildings are equal in every field but their weathering.
bool igual_salvo_desgaste(const casas::Edificio& a, const casas::Edificio& b);

} // namespace tarvel::mundo::historia
