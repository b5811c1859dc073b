/*
 * Joins a stroke being drawn to the free ends of existing walls or fences, through one set of
 * templates built for muros::Muro and vallas::Valla. empezar snaps the first press to a nearby
 * free end and returns it as the start. imantar runs on each pointer step: it decides whether the
 * stroke closes on its own first point and which free end it will reach, and keeps both in the
 * stroke and the Enlace record. unida then splices the stroke's final Forma between the two joined
 * strokes and returns the merged record. nodos and partes convert between a stroke's parallel
 * point, height, corner and mark vectors and a list of recto::Nodo.
 */
#include "tarvel/unir.hpp"

#include "muros/muro.hpp"
#include "muros/trazo.hpp"
#include "vallas/valla.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <type_traits>

namespace tarvel::mundo::unir {
namespace {

// The height of a stroke drawn from nothing, metres.
constexpr float ALTO_TRAZO = 1.1f;

// Overloads that read the closed flag under the name each stroke type uses, so the templates below
// work on both types.
bool cerrado_de(const muros::Muro& m) {
    return m.cerrado;
}
bool cerrado_de(const vallas::Valla& v) {
    return v.cerrada;
}

// Whether stroke i offers free ends.
template <typename T>
bool abierto(std::span<const T> trazos, std::uint64_t i) {
    // An index past the end counts as not open, so an out-of-range end is rejected here rather
    // than read. The two-point minimum also lets empezar read a neighbour point beside either end.
    return i < trazos.size() && !cerrado_de(trazos[i]) && trazos[i].puntos.size() >= 2;
}

glm::vec2 punto_de(std::span<const glm::vec2> puntos, bool al_final) {
    return al_final ? puntos.back() : puntos.front();
}

// The end when it names an open stroke, else none.
template <typename T>
std::optional<Extremo> valido(std::span<const T> trazos, const std::optional<Extremo>& e) {
    // Used by imantar and unida so that an end whose stroke has since closed, dropped below two
    // points or gone out of range counts as absent.
    return e && abierto(trazos, e->indice) ? e : std::nullopt;
}

template <typename T>
std::vector<recto::Nodo> nodos_de(const T& t) {
    // Packs a stroke's parallel vectors into one Nodo per point, with the defaults nodos gives to
    // short vectors.
    return nodos(t.puntos, t.alturas, t.es_esquina, t.marcas);
}

} // namespace

// Returns the distinct stroke indices the record touches, sorted. The result is empty when neither
// end is set and has one index when both ends lie on the same stroke.
std::vector<std::uint64_t> Enlace::juntas() const {
    std::vector<std::uint64_t> r;
    if (inicio) r.push_back(inicio->indice);
    if (fin) r.push_back(fin->indice);
    std::sort(r.begin(), r.end());
    r.erase(std::unique(r.begin(), r.end()), r.end());
    return r;
}

template <typename T>
std::vector<Libre> extremos(std::span<const T> trazos) {
    // Each open stroke adds two entries, its start then its end, in stroke order. Closed and
    // single-point strokes add none.
    std::vector<Libre> r;
    for (std::uint64_t i = 0; i < trazos.size(); ++i) {
        if (abierto(trazos, i)) {
            r.push_back({{i, false}, trazos[i].puntos.front()});
            r.push_back({{i, true}, trazos[i].puntos.back()});
        }
    }
    return r;
}

template <typename T>
std::optional<Libre> extremo_cerca(std::span<const T> trazos, glm::vec2 p, float radio,
                                   const std::function<bool(const Libre&)>& acepta) {
    std::optional<Libre> mejor;
    // cerca is only read once mejor is set, so its starting value does not matter.
    float cerca = 0.0f;
    for (std::uint64_t i = 0; i < trazos.size(); ++i) {
        if (!abierto(trazos, i)) continue;
        // The start is tried before the end, and the strict test below keeps the first end found
        // on a tie. Ties therefore go to the lower stroke index and, within one stroke, to its
        // start.
        for (const bool al_final : {false, true}) {
            const Libre e{{i, al_final}, punto_de(trazos[i].puntos, al_final)};
            const float d = glm::distance(e.punto, p);
            // NaN fails both tests.
            if (!(d < radio) || (mejor && !(d < cerca)) || (acepta && !acepta(e))) continue;
            // The filter is only asked about ends that already passed both distance tests.
            mejor = e;
            cerca = d;
        }
    }
    return mejor;
}

template <typename T>
std::pair<recto::Trazo, std::optional<Extremo>>
empezar(std::span<const T> trazos, std::uint8_t recto, glm::vec2 p, float iman) {
    // No filter is passed, so any free end within iman is taken.
    const std::optional<Libre> e = extremo_cerca<T>(trazos, p, iman, {});
    if (!e) {
        return {recto::Trazo::nuevo(recto, p), std::nullopt};
    }
    const std::vector<glm::vec2>& puntos = trazos[e->extremo.indice].puntos;
    // The end comes from an open stroke, so the neighbour beside it always exists. e->punto -
    // vecino points out of the stroke: end (10, 0) with neighbour (4, 0) gives (6, 0).
    const glm::vec2 vecino = e->extremo.al_final ? puntos[puntos.size() - 2] : puntos[1];
    return {recto::Trazo::desde(recto, e->punto, p, e->punto - vecino), e->extremo};
}

template <typename T>
bool imantar(recto::Trazo& trazo, Enlace& enlace, std::span<const T> trazos, glm::vec2 p, float r,
             float R) {
    // With no points or an unusable pointer, nothing is touched and false is returned, so the
    // caller sees no change.
    if (trazo.puntos.empty() || !muros::trazo::usable(p)) {
        return false;
    }
    const glm::vec2 primero = trazo.puntos.front();
    bool cambio = false;
    // The closing test runs only for strokes not started on an end.
    if (!enlace.inicio) {
        float dmax = 0.0f;
        for (const glm::vec2 q : trazo.puntos) {
            dmax = std::max(dmax, glm::distance(q, primero));
        }
        // Closing needs at least six points, some point at least 2R from the first, and the
        // pointer within r of the first point, or within R once the stroke is already closing, so
        // the flag does not flicker at the edge. With r = 0.8 and R = 1.28, a pointer 0.7 from the
        // start turns it on and it stays on up to 1.28.
        const bool cierra = trazo.puntos.size() >= 6 && dmax >= 2.0f * R &&
                            glm::distance(p, primero) < (trazo.cierra ? R : r);
        cambio = cierra != trazo.cierra;
        trazo.cierra = cierra;
    }
    // salido becomes true once the pointer or any stroke point has been at least R from the first
    // point. Before that no end is sought, so a wiggle near the start snaps to nothing.
    bool salido = glm::distance(p, primero) >= R;
    for (std::size_t k = 0; k < trazo.puntos.size() && !salido; ++k) {
        salido = glm::distance(trazo.puntos[k], primero) >= R;
    }
    // While the stroke has not left its start, or while it closes, any target is dropped. The
    // return still reports whether the closing flag changed or a target was lost.
    if (!salido || trazo.cierra) {
        const bool habia = enlace.fin.has_value();
        enlace.fin.reset();
        trazo.destino.reset();
        return cambio || habia;
    }
    std::optional<Libre> candidato;
    // A held target stays while the pointer is within R of it, even if another end is nearer. Only
    // beyond R is a new one sought, within the smaller r.
    if (const std::optional<Extremo> fin = valido(trazos, enlace.fin)) {
        const glm::vec2 q = punto_de(trazos[fin->indice].puntos, fin->al_final);
        if (glm::distance(p, q) < R) {
            candidato = Libre{*fin, q};
        }
    }
    if (!candidato) {
        const std::optional<Extremo> inicio = enlace.inicio;
        candidato = extremo_cerca<T>(trazos, p, r, [&](const Libre& e) {
            // The search skips the end the stroke started from and any end within R of the
            // stroke's first point.
            return e.extremo != inicio && !(glm::distance(e.punto, primero) < R);
        });
    }
    const std::optional<Extremo> nuevo =
        candidato ? std::optional<Extremo>(candidato->extremo) : std::nullopt;
    // The return is true when the closing flag or the target end changed. destino follows the
    // target's point and is cleared with it.
    const bool distinto = nuevo != enlace.fin;
    enlace.fin = nuevo;
    trazo.destino = candidato ? std::optional<glm::vec2>(candidato->punto) : std::nullopt;
    return cambio || distinto;
}

template <typename T>
T unida(std::span<const T> trazos, const recto::Forma& forma, const Enlace& enlace) {
    // Ends that no longer name an open stroke are dropped, so a stale record becomes an unjoined
    // stroke.
    const std::optional<Extremo> I = valido(trazos, enlace.inicio);
    const std::optional<Extremo> F = valido(trazos, enlace.fin);
    const bool mismo = I && F && I->indice == F->indice;

    // A is the start stroke ordered to end at the joined end, and B is the reached stroke ordered
    // to begin at the reached end, so A, forma and B run in one direction. When both ends lie on
    // one stroke, B stays empty and mismo is passed to recto::unir, whose second result becomes
    // the closed flag.
    std::vector<recto::Nodo> A, B;
    if (I) {
        A = nodos_de(trazos[I->indice]);
        if (!I->al_final) std::reverse(A.begin(), A.end());
    }
    if (F && !mismo) {
        B = nodos_de(trazos[F->indice]);
        if (F->al_final) std::reverse(B.begin(), B.end());
    }
    // The base record, and with it its seed and other fields, is copied from the start stroke,
    // else from the reached one, else made new from the record's seed at ALTO_TRAZO.
    T base = I   ? trazos[I->indice]
             : F ? trazos[F->indice]
                 : T::por({glm::vec2(0.0f)}, enlace.semilla, ALTO_TRAZO);
    // Marks are kept only when a joined stroke had any; otherwise the result's marks are left
    // empty.
    const bool con_marcas =
        (I && !trazos[I->indice].marcas.empty()) || (F && !trazos[F->indice].marcas.empty());
    const float alto = base.puntos.empty() ? ALTO_TRAZO : nodos_de(base).front().alto;

    auto [unidos, cerrado] = recto::unir(A, forma, B, mismo, alto);
    // Restores a stroke's own direction. The result is reversed when the start is a stroke's first
    // point, or when there is no start and the reached end is a last point. A start at a last
    // point, or a reached first point alone, keeps the order A, forma, B.
    if ((I || (F && F->al_final)) && (!I || !I->al_final)) {
        std::reverse(unidos.begin(), unidos.end());
    }
    if constexpr (std::is_same_v<T, muros::Muro>) {
        // Both sides' weathering goes into the copy; the input strokes are not changed.
        if (I && F && !mismo) {
            base.desgaste.juntar(trazos[F->indice].desgaste);
        }
    }
    Partes p = partes(unidos);
    base.puntos = std::move(p.puntos);
    base.alturas = std::move(p.alturas);
    base.es_esquina = std::move(p.es_esquina);
    base.marcas = con_marcas ? std::move(p.marcas) : std::vector<std::uint8_t>{};
    if constexpr (std::is_same_v<T, muros::Muro>) {
        base.cerrado = cerrado;
    } else {
        base.cerrada = cerrado;
    }
    return base;
}

std::vector<recto::Nodo> nodos(std::span<const glm::vec2> puntos, std::span<const float> alturas,
                               const std::vector<bool>& es_esquina,
                               std::span<const std::uint8_t> marcas) {
    std::vector<recto::Nodo> r;
    r.reserve(puntos.size());
    for (std::size_t i = 0; i < puntos.size(); ++i) {
        // The height falls back to the last given height, or to ALTO_TRAZO when none is given:
        // heights {1.5, 2.0} for three points give 2.0 to the third. Missing corners read false
        // and missing marks read 0.
        const float h = i < alturas.size() ? alturas[i]
                        : alturas.empty()  ? ALTO_TRAZO
                                           : alturas.back();
        r.push_back({puntos[i], h, i < es_esquina.size() && es_esquina[i],
                     i < marcas.size() ? marcas[i] : std::uint8_t{0}});
    }
    return r;
}

// Splits nodes back into four vectors of equal length, the reverse of nodos.
Partes partes(std::span<const recto::Nodo> nodos) {
    Partes p;
    p.puntos.reserve(nodos.size());
    p.alturas.reserve(nodos.size());
    p.es_esquina.reserve(nodos.size());
    p.marcas.reserve(nodos.size());
    for (const recto::Nodo& n : nodos) {
        p.puntos.push_back(n.punto);
        p.alturas.push_back(n.alto);
        p.es_esquina.push_back(n.esquina);
        p.marcas.push_back(n.marca);
    }
    return p;
}

// The two kinds of stroke.
template std::vector<Libre> extremos<muros::Muro>(std::span<const muros::Muro>);
// The templates are defined in this file, so only these two stroke types can be used from other
// files.
template std::vector<Libre> extremos<vallas::Valla>(std::span<const vallas::Valla>);
template std::optional<Libre> extremo_cerca<muros::Muro>(std::span<const muros::Muro>, glm::vec2,
                                                         float,
                                                         const std::function<bool(const Libre&)>&);
template std::optional<Libre>
extremo_cerca<vallas::Valla>(std::span<const vallas::Valla>, glm::vec2, float,
                             const std::function<bool(const Libre&)>&);
template std::pair<recto::Trazo, std::optional<Extremo>>
empezar<muros::Muro>(std::span<const muros::Muro>, std::uint8_t, glm::vec2, float);
template std::pair<recto::Trazo, std::optional<Extremo>>
empezar<vallas::Valla>(std::span<const vallas::Valla>, std::uint8_t, glm::vec2, float);
template bool imantar<muros::Muro>(recto::Trazo&, Enlace&, std::span<const muros::Muro>, glm::vec2,
                                   float, float);
template bool imantar<vallas::Valla>(recto::Trazo&, Enlace&, std::span<const vallas::Valla>,
                                     glm::vec2, float, float);
template muros::Muro unida<muros::Muro>(std::span<const muros::Muro>, const recto::Forma&,
                                        const Enlace&);
template vallas::Valla unida<vallas::Valla>(std::span<const vallas::Valla>, const recto::Forma&,
                                            const Enlace&);

} // namespace tarvel::mundo::unir

namespace tarvel::mundo {

void con_forma(std::vector<glm::vec2>& puntos, std::vector<float>& alturas,
               std::vector<bool>& es_esquina, const recto::Forma& forma) {
    // The new shape takes every point and corner from forma. All heights become the old first
    // height, or 1.1 when there was none, so the stroke keeps one height after reshaping.
    const float alto = alturas.empty() ? 1.1f : alturas.front();
    puntos.clear();
    es_esquina.clear();
    for (const recto::Vertice& v : forma) {
        puntos.push_back(v.punto);
        es_esquina.push_back(v.esquina);
    }
    alturas.assign(puntos.size(), alto);
}

} // namespace tarvel::mundo
