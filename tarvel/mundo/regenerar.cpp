// Regeneration: walls among the buildings, buildings among their neighbours (the neighbours on
// bounded worker threads), fences, trees, the walls a building or a path stroke touches, and the
// whole scene.
#include "motor/hilos.hpp"
#include "motor/mates.hpp"
#include "tarvel/mundo.hpp"
#include "tejados/esqueleto.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

namespace tarvel::mundo {
namespace {

using Reloj = std::chrono::steady_clock;

// Free walls reach into a building from this far off its foot.
constexpr float HASTA_EL_PIE = 0.4f;
// How far round a solid's foot box free walls are regenerated with it.
constexpr float JUNTO_AL_PIE = 0.9f;
// Reach of the building-foot probe beyond each foot box.
constexpr float ALCANCE_PIE = 1.5f;
// Stone and slate variants of the kits the world registers.
constexpr std::uint32_t PIEDRAS = 16;
constexpr std::uint32_t PIZARRAS = 8;

// A neighbour that borrows the solid: no ownership, no shared count touched by the workers.
casas::union_::Vecino prestado(const Solido& s, bool manda) {
    // The aliasing constructor with an empty owner gives a pointer to `s` that has no control
    // block. The neighbour is therefore valid only while `s` stays where it is in `solidos`.
    return {std::shared_ptr<const Solido>(std::shared_ptr<const Solido>(), &s),
            static_cast<std::uint8_t>(manda)};
}

void enrojecer(std::vector<motor::piezas::Pieza>& piezas) {
    for (motor::piezas::Pieza& p : piezas) {
        p.color = rojo(p.color);
    }
}

void enrojecer(motor::malla::Malla& malla) {
    for (motor::malla::Vertice& v : malla.vertices) {
        v.color = rojo(v.color);
    }
}

bool vacia(const casas::Generada& g) {
    return g.piedras.empty() && g.planta.empty();
}

// The union of the cell rectangles of two footprints, either of which may leave none.
std::optional<caminos::Rectangulo> celdas_de_ambas(const ocupacion::Ocupacion& o,
                                                   const ocupacion::Huella& a,
                                                   const ocupacion::Huella& b) {
    return ocupacion::unir(o.celdas_de(a), o.celdas_de(b));
}

// End p of a wall whose neighbouring point is q, carried 1.5·d + 0.27 m on along q → p, into the
// building whose foot lies d from it (a zero step when p = q).
glm::vec2 hacia_dentro(glm::vec2 p, glm::vec2 q, float d) {
    const glm::vec2 r = p - q;
    const float largo = std::sqrt(r.x * r.x + r.y * r.y);
    const glm::vec2 u = largo > 0.0f ? r / largo : glm::vec2(0.0f);
    return p + (1.5f * d + 0.12f + 0.15f) * u;
}

} // namespace

// The colour is greyed to its mean m and then tinted red. For example, grey 0.5 gives (0.6, 0.1,
// 0.085).
glm::vec3 rojo(glm::vec3 c) {
    const float m = (c.x + c.y + c.z) / 3.0f;
    return {0.8f * m + 0.2f, 0.2f * m, 0.17f * m};
}

std::optional<muros::Muro> alargado_al_pie(const muros::Muro& muro, const muros::Sonda& pie) {
    const std::size_t n = muro.puntos.size();
    // Closed walls and walls of fewer than two points are never extended.
    if (n < 2 || muro.cerrado) {
        return std::nullopt;
    }
    // The result is empty when neither end lies within 0.4 m of a foot; the caller then generates
    // the wall unchanged. A foot 0.3 m away moves the end 1.5·0.3 + 0.27 = 0.72 m onward.
    const auto dentro = [](float d) { return d > 0.0f && d <= HASTA_EL_PIE; };
    std::optional<muros::Muro> copia;
    const float d0 = pie(muro.puntos[0]);
    if (dentro(d0)) {
        copia = muro;
        copia->puntos[0] = hacia_dentro(muro.puntos[0], muro.puntos[1], d0);
    }
    // The last end on the copy when the first one moved (its last-but-one point is the moved
    // first point of a two-point wall).
    const float d1 = pie(muro.puntos[n - 1]);
    if (dentro(d1)) {
        if (!copia) {
            copia = muro;
        }
        // The direction is taken from the copy, so a two-point wall whose first end already moved
        // aims its last end along the moved segment.
        copia->puntos[n - 1] = hacia_dentro(copia->puntos[n - 1], copia->puntos[n - 2], d1);
    }
    return copia;
}

void enrojecer(casas::Generada& g) {
    enrojecer(g.piedras);
    enrojecer(g.tejado.piezas);
    enrojecer(g.carpinteria.piezas);
    enrojecer(g.malla);
    enrojecer(g.revoco);
    enrojecer(g.tejado.tablero);
    enrojecer(g.tejado.hierro);
    // Clearing the plan makes a flagged result look empty to `vacia`. It also stops that result
    // from occupying ground.
    g.planta.clear();
}

// --- walls ---------------------------------------------------------------------------------------

float Mundo::al_pie(glm::vec2 p) const {
    // With no solids, or with none closer than the current minimum, the answer stays
    // `motor::mates::MAX`.
    float menor = motor::mates::MAX;
    for (const Solido& s : solidos) {
        const float d = s.al_pie(p, ALCANCE_PIE);
        if (d < menor) {
            menor = d;
        }
    }
    return menor;
}

void Mundo::regenerar(std::size_t i) {
    if (i >= muros.size() || i >= muros_generados.size()) {
        return;
    }
    const auto t0 = Reloj::now();
    const muros::Muro& muro = muros[i];
    const muros::Sonda camino = [this](glm::vec2 p) { return caminos.en(p.x, p.y); };
    const muros::Sonda pie = [this](glm::vec2 p) { return al_pie(p); };
    // Without buildings no foot can be near, so the wall is generated as drawn.
    const std::optional<muros::Muro> alargado =
        edificios.empty() ? std::nullopt : alargado_al_pie(muro, pie);
    muros::Generado g = muros::generar_junto(alargado ? *alargado : muro, PIEDRAS, camino, pie);
    muro.desgaste.aplicar_piezas(g.piezas);

    // After the swap `g` holds the old result, whose path is compared with the new one below.
    std::swap(muros_generados[i], g);
    const std::vector<glm::vec2>& antes = g.recorrido;
    const std::vector<glm::vec2>& ahora = muros_generados[i].recorrido;
    // Occupancy is recomputed only when the path moved. It covers the cells of both the old path
    // and the new one, so vacated cells are cleared.
    if (antes != ahora) {
        const float medio = 0.5f * muro.grosor;
        reocupar(celdas_de_ambas(ocupacion,
                                 ocupacion::Huella{ocupacion::Huella::Linea{medio, antes}},
                                 ocupacion::Huella{ocupacion::Huella::Linea{medio, ahora}}));
    }
    regenerado_en = Reloj::now() - t0;
}

void Mundo::rehacer_muros_junto(const Solido& s, std::optional<std::size_t> e) {
    // `e`, when valid, names the building's current solid. Walls near either the old shape `s` or
    // the current one are regenerated.
    const Solido* actual = e && *e < solidos.size() ? &solidos[*e] : nullptr;
    for (std::size_t j = 0; j < muros.size() && j < muros_generados.size(); ++j) {
        const std::vector<glm::vec2>& r = muros_generados[j].recorrido;
        if (s.cerca_de(r, JUNTO_AL_PIE) || (actual && actual->cerca_de(r, JUNTO_AL_PIE))) {
            regenerar(j);
        }
    }
}

void Mundo::rehacer_tocados(std::span<const glm::vec2> puntos, std::span<const glm::vec2> otros) {
    // The segments of each polyline, taken apart: none joins the last point of one to the first
    // of the other. One point gives the segment from it to itself.
    std::vector<std::pair<glm::vec2, glm::vec2>> tramos;
    for (const std::span<const glm::vec2> linea : {puntos, otros}) {
        if (linea.size() == 1) tramos.emplace_back(linea[0], linea[0]);
        for (std::size_t k = 1; k < linea.size(); ++k) tramos.emplace_back(linea[k - 1], linea[k]);
    }
    if (tramos.empty()) return;
    // Stroke width is `radio` plus half a metre of margin. A wall or fence whose axis comes closer
    // than that to any segment is regenerated.
    const float r = radio + 0.5f;
    const auto toca = [&](std::span<const glm::vec2> eje) {
        return std::any_of(tramos.begin(), tramos.end(), [&](const auto& t) {
            return distancia_a_eje(eje, t.first, t.second) < r;
        });
    };
    for (std::size_t j = 0; j < muros.size(); ++j) {
        if (toca(eje(j))) {
            regenerar(j);
        }
    }
    for (std::size_t j = 0; j < vallas.size(); ++j) {
        if (toca(vallas[j].puntos)) {
            regenerar_valla(j);
        }
    }
}

// --- buildings -----------------------------------------------------------------------------------

std::vector<casas::union_::Vecino> Mundo::vecinos_de(std::size_t i, const Solido& s) const {
    std::vector<casas::union_::Vecino> v;
    for (std::size_t j = 0; j < solidos.size(); ++j) {
        if (j != i && casas::union_::se_tocan(s, solidos[j])) {
            // `j > i` is passed to `prevalece`, so the index order of the two solids takes part in
            // deciding which one governs their shared part.
            v.push_back(prestado(solidos[j], casas::union_::prevalece(solidos[j], s, j > i)));
        }
    }
    return v;
}

std::vector<std::size_t> Mundo::alrededor(std::size_t i, const Solido& viejo,
                                          const Solido* nuevo) const {
    std::vector<std::size_t> r;
    for (std::size_t j = 0; j < solidos.size(); ++j) {
        if (j != i && (casas::union_::se_tocan(viejo, solidos[j]) ||
                       (nuevo && casas::union_::se_tocan(*nuevo, solidos[j])))) {
            r.push_back(j);
        }
    }
    return r;
}

Construida Mundo::construir_en(std::size_t i, const casas::Edificio& e, const Solido& s,
                               bool aparte, std::size_t hueco) const {
    // The negated comparison also turns away a NaN area. Outlines under 1 m² yield an empty
    // result.
    if (!(std::fabs(tejados::esqueleto::area_poligono(e.planta)) >= 1.0f)) {
        return {};
    }
    const std::vector<casas::union_::Vecino> v =
        uniones_activas ? vecinos_de(i, s) : std::vector<casas::union_::Vecino>{};
    Construida c;
    // `propia` is the building's own result. `mostrada` is that result cut against its neighbours
    // and, when the record is invalid, tinted red.
    c.propia = e.generar_unido(PIEDRAS, PIZARRAS, aparte, hueco, v);
    c.mostrada = casas::union_::recortar(c.propia, v);
    c.valido = e.valido();
    if (!c.valido) {
        enrojecer(c.mostrada);
    }
    return c;
}

Reunida Mundo::reunido(std::size_t j) const {
    // Checked: a worker must fail, not read beyond lists that are no longer parallel.
    const casas::Edificio& e = edificios.at(j);
    const casas::Generada& guardada = propias.at(j);
    const Solido& s = solidos.at(j);
    // A neighbour with no stored result is built in full.
    if (vacia(guardada)) {
        Construida c = construir_en(j, e, s, false, 0);
        return {std::move(c.propia), std::move(c.mostrada)};
    }
    const std::vector<casas::union_::Vecino> v =
        uniones_activas ? vecinos_de(j, s) : std::vector<casas::union_::Vecino>{};
    std::vector<std::size_t> antes;
    for (const casas::HuecoPuesto& h : guardada.huecos) {
        if (h.vano.rechazo == muros::Rechazo::Union) {
            antes.push_back(h.indice);
        }
    }
    Reunida r;
    // The own result is regenerated only when the neighbours would cover a different set of
    // openings than the stored result has rejected by union. Otherwise `propia` stays empty and
    // the stored result is cut again.
    if (e.tapados(guardada, v) != antes) {
        r.propia = e.generar_unido(PIEDRAS, PIZARRAS, false, 0, v);
    }
    r.mostrada = casas::union_::recortar(r.propia ? *r.propia : guardada, v);
    if (!e.valido()) {
        enrojecer(r.mostrada);
    }
    return r;
}

void Mundo::poner_generada(std::size_t i, casas::Generada g) {
    if (i >= generadas.size()) {
        return;
    }
    std::swap(generadas[i], g);
    const std::vector<glm::vec2>& antes = g.planta;
    const std::vector<glm::vec2>& ahora = generadas[i].planta;
    // As for walls, the cells under the old plan and the new plan are reoccupied only when the
    // plan changed.
    if (antes != ahora) {
        reocupar(celdas_de_ambas(ocupacion, ocupacion::Huella{ocupacion::Huella::Poligono{antes}},
                                 ocupacion::Huella{ocupacion::Huella::Poligono{ahora}}));
    }
}

void Mundo::regenerar_edificio(std::size_t i) {
    if (i >= edificios.size() || i >= generadas.size() || i >= propias.size() ||
        i >= solidos.size()) {
        return;
    }
    const auto t0 = Reloj::now();
    // The new solid is stored before anything is built, so the wall probe and every neighbour job
    // see the new shape. `viejo` keeps the old one.
    const Solido viejo = std::exchange(solidos[i], edificios[i].solido());
    rehacer_muros_junto(viejo, i);
    // `cerca` is computed from the new solid already in `solidos[i]`.
    const std::vector<std::size_t> cerca = alrededor(i, viejo, &solidos[i]);

    // Job 0 is the building itself, job k the neighbour cerca[k − 1]. The world is only read
    // until every job has been joined; each job writes its own slot.
    struct Hecho {
        Construida propio;
        Reunida vecino;
    };
    std::exception_ptr fallo_propio;
    const auto trabajo = [&](std::size_t k) {
        Hecho h;
        if (k == 0) {
            try {
                h.propio = construir_en(i, edificios[i], solidos[i], false, 0);
            } catch (...) {
                // Only job 0 records its failure. The failure is rethrown after all jobs are
                // joined and before any result is written to the building lists.
                fallo_propio = std::current_exception();
            }
        } else {
            h.vecino = reunido(cerca[k - 1]);
        }
        return h;
    };
    std::vector<Hecho> hechos =
        motor::hilos::repartir<Hecho>(cerca.size() + 1, trabajo, "el hilo de un vecino");
    if (fallo_propio) {
        std::rethrow_exception(fallo_propio);
    }

    // Slot 0 is always the edited building. The neighbours follow in `cerca` order.
    propias[i] = std::move(hechos[0].propio.propia);
    poner_generada(i, std::move(hechos[0].propio.mostrada));
    for (std::size_t k = 1; k < hechos.size(); ++k) {
        const std::size_t j = cerca[k - 1];
        // A neighbour with no new `propia` keeps its stored one, and only its shown result is
        // replaced.
        if (hechos[k].vecino.propia) {
            propias[j] = std::move(*hechos[k].vecino.propia);
        }
        poner_generada(j, std::move(hechos[k].vecino.mostrada));
    }
    regenerado_en = Reloj::now() - t0;
}

// --- fences, trees, everything -------------------------------------------------------------------

void Mundo::regenerar_valla(std::size_t i) {
    if (i >= vallas.size() || i >= vallas_generadas.size()) {
        return;
    }
    const auto t0 = Reloj::now();
    const muros::Sonda camino = [this](glm::vec2 p) { return caminos.en(p.x, p.y); };
    vallas::Generado g = vallas::generar(vallas[i], camino);
    // The swap leaves the old posts in `g`. Occupancy changes only when the posts moved.
    std::swap(vallas_generadas[i], g);
    const std::vector<glm::vec3>& antes = g.postes;
    const std::vector<glm::vec3>& ahora = vallas_generadas[i].postes;
    if (antes != ahora) {
        reocupar(celdas_de_ambas(ocupacion, ocupacion::Huella{ocupacion::Huella::Discos{antes}},
                                 ocupacion::Huella{ocupacion::Huella::Discos{ahora}}));
    }
    regenerado_en = Reloj::now() - t0;
}

void Mundo::regenerar_arbol(std::size_t i) {
    if (i >= arboles.size() || i >= arboles_generados.size()) {
        return;
    }
    const auto t0 = Reloj::now();
    const float antes = arboles_generados[i].radio_tronco;
    arboles_generados[i] = arboles[i].generar();
    const float ahora = arboles_generados[i].radio_tronco;
    // The trunk counts as unchanged when both radii are equal and positive, or when neither is
    // positive (NaN included). For example, 0 → 0.3 reoccupies only the 0.3 m disc.
    const bool igual =
        (antes > 0.0f && ahora > 0.0f && antes == ahora) || (!(antes > 0.0f) && !(ahora > 0.0f));
    if (!igual) {
        const glm::vec2 pie{arboles[i].x, arboles[i].z};
        std::optional<caminos::Rectangulo> r;
        for (const float radio_disco : {antes, ahora}) {
            // Only a positive radius contributes a disc, so a tree that had no trunk frees
            // nothing.
            if (radio_disco > 0.0f) {
                r = ocupacion::unir(r, ocupacion.celdas_de(ocupacion::Huella{
                                           ocupacion::Huella::Disco{radio_disco, pie}}));
            }
        }
        reocupar(r);
    }
    // The flag is set even when occupancy did not change, because the generated tree itself was
    // replaced.
    arboles_sucios = true;
    regenerado_en = Reloj::now() - t0;
}

void Mundo::regenerar_todo() {
    const auto t0 = Reloj::now();
    // All solids are rebuilt first, so that wall foot probes and building neighbours see the whole
    // scene.
    solidos.resize(edificios.size());
    for (std::size_t j = 0; j < edificios.size(); ++j) {
        solidos[j] = edificios[j].solido();
    }
    // Walls are regenerated before buildings; fences and trees come after them.
    for (std::size_t j = 0; j < muros.size(); ++j) {
        regenerar(j);
    }
    for (std::size_t j = 0; j < edificios.size() && j < propias.size(); ++j) {
        // The buildings are built here one at a time, without the neighbour jobs of
        // `regenerar_edificio`.
        Construida c = construir_en(j, edificios[j], solidos[j], false, 0);
        propias[j] = std::move(c.propia);
        poner_generada(j, std::move(c.mostrada));
    }
    for (std::size_t j = 0; j < vallas.size(); ++j) {
        regenerar_valla(j);
    }
    for (std::size_t j = 0; j < arboles.size(); ++j) {
        regenerar_arbol(j);
    }
    // Once everything is regenerated, the history is restarted from the new state.
    reiniciar_historia();
    regenerado_en = Reloj::now() - t0;
}

} // namespace tarvel::mundo
