/*
 * Records the world's editable lists and its painted ground as a history of snapshots, and
 * restores any one of them. The ground's cells are cut into square tiles, and a tile's block is
 * shared by pointer with the previous step when its bytes match, so a step only holds new memory
 * for what changed. confirmar_con appends a step after an edit or merges it into the last one.
 * deshacer first confirms, then moves back one step and calls volver. volver writes back the tiles
 * that differ, pairs each list's old and new records so unchanged objects keep their generated
 * results, and regenerates only what changed or lies near rewritten ground. Buildings are rebuilt
 * in parallel, and a job's failure is rethrown only after the rest of the restore is done.
 */
#include "tarvel/mundo/historia.hpp"

#include "motor/hilos.hpp"
#include "tarvel/mundo.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace tarvel::mundo::historia {
namespace {

// The rectangle cut to a grid of `lado` cells that holds them.
bool recortar(const caminos::Caminos& c, caminos::Rectangulo& r) {
    // A grid whose cell count is not lado × lado has nothing to clip against, so it yields false
    // and callers skip it.
    if (c.celdas.size() != static_cast<std::size_t>(c.lado) * c.lado) {
        return false;
    }
    // Only the far edges are clamped; a start at or past lado then fails the final test and yields
    // false.
    r[2] = std::min(r[2], c.lado);
    r[3] = std::min(r[3], c.lado);
    return r[0] < r[2] && r[1] < r[3];
}

// Row count of a block compared over `r`, where rows are x1 − x0 bytes of the original
// rectangle.
std::size_t filas(const caminos::Rectangulo& original, const caminos::Rectangulo& r,
                  std::size_t bytes) {
    // The block keeps the unclipped width as its row stride, so a block cut for an edge tile still
    // lines up row by row. Example: a 10-wide original with 35 bytes gives 3 whole rows, or fewer
    // if the clipped height is smaller.
    const std::size_t w = original[2] - original[0];
    return std::min<std::size_t>(bytes / w, r[3] - r[1]);
}

} // namespace

std::uint32_t baldosas_por_lado(std::uint32_t lado) {
    // Ceiling division: a side of 2 × BALDOSA + 1 cells needs 3 tiles, an exact multiple needs no
    // extra tile, and a zero side needs none at all.
    return lado / BALDOSA + (lado % BALDOSA != 0 ? 1 : 0);
}

caminos::Rectangulo baldosa(std::uint32_t lado, std::size_t k) {
    const std::uint32_t t = baldosas_por_lado(lado);
    // With no tiles (a lado of 0), every index maps to the empty rectangle.
    if (t == 0) {
        return {0, 0, 0, 0};
    }
    // Tiles run row-major: k % t picks the column and k / t the row. The row is clamped to t, so
    // an index past the last tile gives a zero-height rectangle at z = lado instead of one outside
    // the grid. The far edges are clamped, so the last column and row are narrower when lado is
    // not a multiple of BALDOSA.
    const auto x0 = static_cast<std::uint32_t>(k % t) * BALDOSA;
    const auto z0 = static_cast<std::uint32_t>(std::min<std::size_t>(k / t, t)) * BALDOSA;
    return {x0, std::min(z0, lado), std::min(lado, x0 + BALDOSA), std::min(lado, z0 + BALDOSA)};
}

bool igual(const caminos::Caminos& caminos, const caminos::Rectangulo& rect,
           std::span<const std::uint8_t> bloque) {
    // Nothing to compare (an empty block, an empty rectangle or a grid that is not whole) counts
    // as equal, so the caller keeps what it has instead of rewriting it.
    caminos::Rectangulo r = rect;
    if (bloque.empty() || rect[2] <= rect[0] || !recortar(caminos, r)) {
        return true;
    }
    const std::size_t w = rect[2] - rect[0];
    const std::size_t n = filas(rect, r, bloque.size());
    const std::size_t ancho = r[2] - r[0];
    // Each block row starts f × w bytes in, and each grid row (r[1] + f) × lado + r[0] cells in;
    // only the clipped width is compared.
    for (std::size_t f = 0; f < n; ++f) {
        const std::uint8_t* celdas =
            caminos.celdas.data() + (r[1] + f) * std::size_t{caminos.lado} + r[0];
        if (std::memcmp(bloque.data() + f * w, celdas, ancho) != 0) {
            return false;
        }
    }
    return true;
}

void escribir(caminos::Caminos& caminos, const caminos::Rectangulo& rect,
              std::span<const std::uint8_t> bloque) {
    // Mirrors igual with the same clipping and strides, but copies block rows into the grid; a
    // block shorter than the rectangle writes only its whole rows.
    caminos::Rectangulo r = rect;
    if (bloque.empty() || rect[2] <= rect[0] || !recortar(caminos, r)) {
        return;
    }
    const std::size_t w = rect[2] - rect[0];
    const std::size_t n = filas(rect, r, bloque.size());
    const std::size_t ancho = r[2] - r[0];
    for (std::size_t f = 0; f < n; ++f) {
        std::uint8_t* celdas =
            caminos.celdas.data() + (r[1] + f) * std::size_t{caminos.lado} + r[0];
        std::memcpy(celdas, bloque.data() + f * w, ancho);
    }
}

bool compartir_baldosas(const caminos::Caminos& caminos, const Compartidos<Bloque>* previos,
                        Compartidos<Bloque>& salida) {
    // t × t tiles cover the grid. completa guards the copy below, which reads lado × lado cells.
    const std::uint32_t t = baldosas_por_lado(caminos.lado);
    const std::size_t total = std::size_t{t} * t;
    const bool completa = caminos.celdas.size() == std::size_t{caminos.lado} * caminos.lado;
    // A missing history or a different tile count counts as a change, even if every tile turns out
    // to be reused.
    bool cambio = previos == nullptr || previos->size() != total;
    salida.clear();
    salida.reserve(total);
    for (std::size_t k = 0; k < total; ++k) {
        const caminos::Rectangulo r = baldosa(caminos.lado, k);
        // A previous block with the same bytes is reused by pointer, so an unchanged tile shares
        // one allocation across every step that holds it.
        if (previos != nullptr && k < previos->size() && (*previos)[k] &&
            igual(caminos, r, *(*previos)[k])) {
            salida.push_back((*previos)[k]);
            continue;
        }
        cambio = true;
        auto bloque = std::make_shared<Bloque>();
        // On a grid that is not whole, the new block stays empty; igual and escribir then treat it
        // as nothing to compare or write.
        if (completa) {
            bloque->reserve(std::size_t{r[2] - r[0]} * (r[3] - r[1]));
            // The block holds the tile's cells row by row along z, each row x1 − x0 wide, which is
            // the layout igual and escribir expect.
            for (std::uint32_t z = r[1]; z < r[3]; ++z) {
                const auto fila =
                    caminos.celdas.begin() + static_cast<std::ptrdiff_t>(z) * caminos.lado;
                bloque->insert(bloque->end(), fila + r[0], fila + r[2]);
            }
        }
        salida.push_back(std::move(bloque));
    }
    return cambio;
}

bool igual_salvo_desgaste(const casas::Edificio& a, const casas::Edificio& b) {
    // The copy takes a's weathering, so the comparison ignores only that field; b itself is left
    // unchanged.
    casas::Edificio copia = b;
    copia.desgaste = a.desgaste;
    return a == copia;
}

} // namespace tarvel::mundo::historia

namespace tarvel::mundo {

std::pair<historia::Estado, bool> Mundo::instantanea(const historia::Estado* previo) const {
    historia::Estado e;
    bool cambio = false;
    // |= does not short-circuit, so all five lists are always snapshotted, even after one of them
    // has reported a change.
    cambio |= historia::compartir(muros, previo ? &previo->muros : nullptr, e.muros);
    cambio |= historia::compartir(edificios, previo ? &previo->edificios : nullptr, e.edificios);
    cambio |= historia::compartir(vallas, previo ? &previo->vallas : nullptr, e.vallas);
    cambio |= historia::compartir(arboles, previo ? &previo->arboles : nullptr, e.arboles);
    cambio |=
        historia::compartir_baldosas(caminos, previo ? &previo->baldosas : nullptr, e.baldosas);
    // A first snapshot has nothing to compare against, so it always counts as a change.
    return {std::move(e), cambio || previo == nullptr};
}

void Mundo::confirmar_con(std::optional<Ajuste> accion) {
    // With no steps there is nothing to compare with, so the current world becomes step 0.
    if (historia.pasos.empty()) {
        reiniciar_historia();
        return;
    }
    // actual is clamped, so a stale index past the end compares against the last step.
    historia.actual = std::min(historia.actual, historia.pasos.size() - 1);
    auto [estado, cambio] = instantanea(&historia.pasos[historia.actual].estado);
    if (!cambio) {
        return;
    }
    historia::Paso& ultimo = historia.pasos.back();
    // A repeat of the same action at the end of the history replaces the last step's state instead
    // of adding a step, so a run of one adjustment undoes in one go. The actual > 0 test keeps
    // step 0, the base, from being overwritten.
    if (accion && historia.actual + 1 == historia.pasos.size() && historia.actual > 0 &&
        ultimo.accion == accion) {
        ultimo.estado = std::move(estado);
        return;
    }
    // Steps after actual are redo steps; a new edit drops them before appending.
    historia.pasos.resize(historia.actual + 1);
    historia.pasos.push_back({accion, std::move(estado)});
    // Past PASOS_MAXIMOS the oldest step is dropped, and the new one stays last.
    if (historia.pasos.size() > historia::PASOS_MAXIMOS) {
        historia.pasos.erase(historia.pasos.begin());
    }
    historia.actual = historia.pasos.size() - 1;
}

void Mundo::reiniciar_historia() {
    historia.pasos.clear();
    // instantanea(nullptr) copies every record and every tile afresh, since there is nothing to
    // share with.
    historia.pasos.push_back({std::nullopt, instantanea(nullptr).first});
    historia.actual = 0;
}

// --- undo, redo and restore ---------------------------------------------------------------------

namespace {

// How far round the rewritten ground a wall or fence counts as near it, metres.
constexpr float CERCA_DEL_SUELO = 1.5f;

// Copies of the step's records.
template <typename T>
std::vector<T> copias_de(const historia::Compartidos<T>& lista) {
    std::vector<T> r;
    r.reserve(lista.size());
    // A null entry becomes a default-constructed record, which keeps the list's length and
    // indices.
    for (const std::shared_ptr<const T>& x : lista) r.push_back(x ? *x : T{});
    return r;
}

// Whether the polyline comes near the ground rectangle (lo, hi), in metres: one of its points
// within the rectangle grown by 1.5 m, or (with 2 points or more) the polyline closer to its
// centre than the grown rectangle's half-diagonal.
bool cerca_del_suelo(std::span<const glm::vec2> linea, glm::vec2 lo, glm::vec2 hi) {
    // Example: ground from (0, 0) to (4, 2) gives centre (2, 1) and half-sizes 3.5 and 2.5, so a
    // point at (5, 0) counts as near. Otherwise the reach is √(3.5² + 2.5²) ≈ 4.3 m from the
    // centre.
    const glm::vec2 c = 0.5f * (lo + hi);
    const float hx = 0.5f * (hi.x - lo.x) + CERCA_DEL_SUELO;
    const float hz = 0.5f * (hi.y - lo.y) + CERCA_DEL_SUELO;
    for (const glm::vec2 p : linea) {
        if (std::fabs(p.x - c.x) <= hx && std::fabs(p.y - c.y) <= hz) return true;
    }
    return linea.size() >= 2 && distancia_a_eje(linea, c, c) < std::sqrt(hx * hx + hz * hz);
}

} // namespace

bool Mundo::deshacer() {
    // Edits not yet confirmed become a step first, so undo lands on the state before them and they
    // can still be redone.
    confirmar_con(std::nullopt);
    if (historia.pasos.empty() || historia.actual == 0) return false;
    // actual is clamped before stepping back one, and volver then restores that step.
    historia.actual = std::min(historia.actual, historia.pasos.size() - 1) - 1;
    volver();
    return true;
}

void Mundo::terminar_gestos() {
    // Every gesture in progress is dropped, since any of them can hold indices or positions of the
    // world that the restore is about to replace.
    hueco_apuntado.reset();
    propuesta.reset();
    propuesta_hueco.reset();
    hueco_movido.reset();
    creciendo.reset();
    tiro.reset();
    tiro_inicial.reset();
    tiro_edificio = 0;
    agarre.reset();
    casa_arrastrada.reset();
    trazo.reset();
    pincelada.reset();
    pintado_hasta.reset();
    pincelada_desgaste.reset();
    tirador_pulsado.reset();
    fantasma.reset();
    arrastrados.clear();
    tiradores_elegidos.clear();
}

void Mundo::volver() {
    // An index past the end leaves the world as it is.
    if (historia.actual >= historia.pasos.size()) return;
    // 1. The step's snapshot: the history is not changed by a restore.
    const auto t0 = std::chrono::steady_clock::now();
    const historia::Estado& e = historia.pasos[historia.actual].estado;

    // 2.
    terminar_gestos();

    // 3. Ground tiles that differ; U in cells, G in metres.
    std::optional<caminos::Rectangulo> u;
    for (std::size_t k = 0; k < e.baldosas.size(); ++k) {
        // Null tiles are skipped and only tiles whose bytes differ are written, so u covers just
        // the rewritten cells.
        if (!e.baldosas[k]) continue;
        const caminos::Rectangulo r = historia::baldosa(caminos.lado, k);
        if (historia::igual(caminos, r, *e.baldosas[k])) continue;
        historia::escribir(caminos, r, *e.baldosas[k]);
        u = ocupacion::unir(u, r);
    }
    // suelo_sucio is only widened here, never narrowed, by the cells this restore rewrote.
    suelo_sucio = ocupacion::unir(suelo_sucio, u);
    std::optional<std::pair<glm::vec2, glm::vec2>> g;
    if (u) {
        // Cell indices become metres by origin + index × celda. Example: origin (−10, −10), celda
        // 0.5 and cells (4, 2)–(8, 6) give ground from (−8, −9) to (−6, −7).
        const glm::vec2 origen{caminos.origen_x, caminos.origen_z};
        g = {{origen + glm::vec2(static_cast<float>((*u)[0]), static_cast<float>((*u)[1])) *
                           caminos.celda,
              origen + glm::vec2(static_cast<float>((*u)[2]), static_cast<float>((*u)[3])) *
                           caminos.celda}};
    }
    // With no ground rewritten nothing counts as near, so only unmatched objects are regenerated.
    const auto cerca = [&](std::span<const glm::vec2> linea) {
        return g && cerca_del_suelo(linea, g->first, g->second);
    };

    // 4. Walls (volver_muros).
    {
        // pares[i] is the old index paired with snapshot record i, or empty when that record has
        // no counterpart. reordenar moves each generated result to its new index and returns the
        // unpaired ones as sueltos.
        const historia::Pares pares = historia::emparejar(muros, e.muros);
        // The old walls are kept so a removed wall's half thickness is known when its footprint is
        // freed; an index past them gets a width of 0.
        std::vector<muros::Muro> viejos = std::exchange(muros, copias_de(e.muros));
        auto r = historia::reordenar(std::move(muros_generados), pares);
        muros_generados = std::move(r.nuevos);
        std::optional<caminos::Rectangulo> c;
        for (const auto& [k, suelto] : r.sueltos) {
            const float medio = k < viejos.size() ? 0.5f * viejos[k].grosor : 0.0f;
            c = ocupacion::unir(c, ocupacion.celdas_de(ocupacion::Huella{
                                       ocupacion::Huella::Linea{medio, suelto.recorrido}}));
        }
        for (std::size_t i = 0; i < muros.size(); ++i) {
            // A wall is rebuilt when it is unpaired or when its axis comes near the rewritten
            // ground.
            if (!pares[i] || cerca(eje(i))) regenerar(i);
        }
        // The footprints of removed walls are re-occupied only after the rebuilds.
        reocupar(c);
    }

    // 5. Buildings (volver_edificios).
    std::exception_ptr fallo;
    {
        // 5.1 Matched by value; a building changed only by its weathering keeps its place.
        historia::Pares pares = historia::emparejar(edificios, e.edificios);
        // tomado marks old indices already claimed by a pair, so the weathering fallback never
        // reuses a building that another record took.
        std::vector<bool> tomado(edificios.size(), false);
        for (const auto& k : pares) {
            if (k && *k < tomado.size()) tomado[*k] = true;
        }
        std::vector<std::size_t> repintar;
        // Only the same index is tried. A building at i that differs from its snapshot only in
        // desgaste keeps its generated result and is repainted instead of rebuilt.
        for (std::size_t i = 0; i < pares.size() && i < edificios.size(); ++i) {
            if (!pares[i] && !tomado[i] && e.edificios[i] &&
                historia::igual_salvo_desgaste(edificios[i], *e.edificios[i])) {
                pares[i] = i;
                tomado[i] = true;
                repintar.push_back(i);
            }
        }
        // 5.2
        edificios = copias_de(e.edificios);
        // generadas, propias and solidos are reordered by the same pairs, so they stay
        // index-aligned with edificios.
        auto rg = historia::reordenar(std::move(generadas), pares);
        auto rp = historia::reordenar(std::move(propias), pares);
        auto rs = historia::reordenar(std::move(solidos), pares);
        generadas = std::move(rg.nuevos);
        propias = std::move(rp.nuevos);
        solidos = std::move(rs.nuevos);
        // 5.3
        std::vector<std::size_t> cambiados;
        // Unpaired buildings get a fresh solid from their record before any wall or neighbour test
        // uses it.
        for (std::size_t i = 0; i < pares.size(); ++i) {
            if (pares[i]) continue;
            cambiados.push_back(i);
            solidos[i] = edificios[i].solido();
        }
        // 5.4
        constexpr float M = 3.4028235e38f;
        // ±M spans nearly the whole float range, so the repaint box covers the entire building.
        for (const std::size_t i : repintar) repintar_edificio(i, glm::vec3(-M), glm::vec3(M));
        // 5.5
        for (const auto& [k, s] : rs.sueltos) rehacer_muros_junto(s, std::nullopt);
        // Walls beside removed solids are rebuilt first, with no building index, then walls beside
        // each changed building's new solid.
        for (const std::size_t i : cambiados) rehacer_muros_junto(solidos[i], i);
        // 5.6 Unchanged buildings touching a removed solid or a changed building's new one.
        std::vector<std::size_t> vecinos;
        for (std::size_t j = 0; j < pares.size(); ++j) {
            // Only paired buildings with a non-empty solid can be neighbours; changed buildings
            // are rebuilt anyway.
            if (!pares[j] || solidos[j].vacio()) continue;
            const bool toca = std::any_of(rs.sueltos.begin(), rs.sueltos.end(),
                                          [&](const auto& s) {
                                              return casas::union_::se_tocan(s.second, solidos[j]);
                                          }) ||
                              std::any_of(cambiados.begin(), cambiados.end(), [&](std::size_t i) {
                                  return casas::union_::se_tocan(solidos[i], solidos[j]);
                              });
            if (toca) vecinos.push_back(j);
        }
        // 5.7 Job k < vecinos.size() is a neighbour, the rest the changed buildings. The world
        // is only read until every job has joined; each job writes its own slots.
        const std::size_t nv = vecinos.size();
        std::vector<Reunida> reunidas(nv);
        std::vector<Construida> construidas(cambiados.size());
        std::vector<std::exception_ptr> fallos(nv + cambiados.size());
        // Each job catches its own exception into fallos, so one failing job does not stop the
        // others.
        motor::hilos::cada(
            nv + cambiados.size(),
            [&](std::size_t k) {
                try {
                    if (k < nv) {
                        reunidas[k] = reunido(vecinos[k]);
                    } else {
                        const std::size_t i = cambiados[k - nv];
                        construidas[k - nv] =
                            construir_en(i, edificios.at(i), solidos.at(i), false, 0);
                    }
                } catch (...) {
                    fallos[k] = std::current_exception();
                }
            },
            nullptr);
        // Only the first failure is kept, checking building jobs before neighbour jobs. It is
        // wrapped with throw_with_nested so the outer message says which kind of job failed.
        for (std::size_t k = nv; k < fallos.size() && !fallo; ++k) {
            if (!fallos[k]) continue;
            try {
                std::rethrow_exception(fallos[k]);
            } catch (...) {
                try {
                    std::throw_with_nested(std::runtime_error("el hilo de un edificio"));
                } catch (...) {
                    fallo = std::current_exception();
                }
            }
        }
        for (std::size_t k = 0; k < nv && !fallo; ++k) {
            if (!fallos[k]) continue;
            try {
                std::rethrow_exception(fallos[k]);
            } catch (...) {
                try {
                    std::throw_with_nested(std::runtime_error("el hilo de un vecino"));
                } catch (...) {
                    fallo = std::current_exception();
                }
            }
        }
        // 5.8 Changed buildings first, then the neighbours, each in index order.
        if (!fallo) {
            // Results are applied only when no job failed. Otherwise the changed buildings keep
            // whatever reordering left in their slots, while edificios already holds the snapshot.
            for (std::size_t k = 0; k < cambiados.size(); ++k) {
                const std::size_t i = cambiados[k];
                propias[i] = std::move(construidas[k].propia);
                poner_generada(i, std::move(construidas[k].mostrada));
            }
            for (std::size_t k = 0; k < nv; ++k) {
                const std::size_t j = vecinos[k];
                // A neighbour without a new propia keeps its current one.
                if (reunidas[k].propia) propias[j] = std::move(*reunidas[k].propia);
                poner_generada(j, std::move(reunidas[k].mostrada));
            }
        }
        // 5.9 The ground the removed outlines held.
        std::optional<caminos::Rectangulo> c;
        // Removed buildings free the cells of their plan outline.
        for (const auto& [k, suelta] : rg.sueltos) {
            c = ocupacion::unir(c, ocupacion.celdas_de(ocupacion::Huella{
                                       ocupacion::Huella::Poligono{suelta.planta}}));
        }
        reocupar(c);
    }

    // 6. Fences (volver_vallas).
    {
        // Fences follow the walls' pattern: removed fences free their posts' discs, and unpaired
        // or near-ground fences are regenerated.
        const historia::Pares pares = historia::emparejar(vallas, e.vallas);
        vallas = copias_de(e.vallas);
        auto r = historia::reordenar(std::move(vallas_generadas), pares);
        vallas_generadas = std::move(r.nuevos);
        std::optional<caminos::Rectangulo> c;
        for (const auto& [k, suelto] : r.sueltos) {
            c = ocupacion::unir(c, ocupacion.celdas_de(ocupacion::Huella{
                                       ocupacion::Huella::Discos{suelto.postes}}));
        }
        for (std::size_t i = 0; i < vallas.size(); ++i) {
            if (!pares[i] || cerca(vallas[i].puntos)) regenerar_valla(i);
        }
        reocupar(c);
    }

    // 7. Trees, never tested against the ground.
    {
        const historia::Pares pares = historia::emparejar(arboles, e.arboles);
        std::vector<arboles::Arbol> viejos = std::exchange(arboles, copias_de(e.arboles));
        auto r = historia::reordenar(std::move(arboles_generados), pares);
        arboles_generados = std::move(r.nuevos);
        std::optional<caminos::Rectangulo> c;
        for (const auto& [k, suelto] : r.sueltos) {
            // Any removed tree marks the trees dirty. Its trunk disc is freed only when it had a
            // radius and its old position is still at hand.
            arboles_sucios = true;
            if (suelto.radio_tronco > 0.0f && k < viejos.size()) {
                c = ocupacion::unir(c,
                                    ocupacion.celdas_de(ocupacion::Huella{ocupacion::Huella::Disco{
                                        suelto.radio_tronco, {viejos[k].x, viejos[k].z}}}));
            }
        }
        for (std::size_t i = 0; i < arboles.size(); ++i) {
            // Unpaired trees are regenerated; paired trees keep their results whatever the ground
            // did.
            if (!pares[i]) {
                regenerar_arbol(i);
            } else if (*pares[i] != i) {
                arboles_sucios = true; // the same trees in another order
            }
        }
        reocupar(c);
    }

    // 8. A selection naming an object that is gone.
    if (seleccion && !existe(*seleccion)) {
        // The ghost and the chosen handles go with the selection, since they refer to it.
        seleccion.reset();
        fantasma.reset();
        tiradores_elegidos.clear();
    }
    // 9. The panel: an opening that still exists keeps it, with its size flags computed again;
    // another kind keeps it while its index exists.
    if (panel && !existe(*panel)) {
        panel.reset();
        caben.clear();
    } else if (panel && panel->tipo == Obra::Tipo::Hueco) {
        // The sizes that fit are computed again, since the restored building may differ from the
        // one the panel was opened on.
        caben = tamanos_que_caben(panel->indice, panel->hueco);
    }

    // 10.
    regenerado_en = std::chrono::steady_clock::now() - t0;
    // A job failure is rethrown only now, after fences, trees, selection and panel are restored
    // and the time is recorded.
    if (fallo) std::rethrow_exception(fallo);
}

} // namespace tarvel::mundo
