/*
 * Straightens hand-drawn wall strokes and splices them into existing wall nodes. A Trazo keeps the
 * raw points, each with a straight-mode byte. forma splits them into runs of equal mode: straight
 * runs are snapped by rectificar_desde to a reference direction turned by whole multiples of PASO,
 * and freehand runs are shifted by an offset that fades along the stroke. unir turns the resulting
 * Forma into nodes between the runs before and after it, with interpolated heights. cerrar closes
 * a Forma that returns near its start, and correr_esquina supplies the moved middle corner that
 * both of them use.
 */
#include "tarvel/recto.hpp"

#include "motor/mates.hpp"
#include "muros/trazo.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace tarvel::recto {
namespace {

// A unit direction, or none when v has no usable length.
std::optional<glm::vec2> unitaria(glm::vec2 v) {
    // normalizar_o falls back to zero for a vector it cannot normalise, so a zero result marks the
    // direction as unusable.
    const glm::vec2 u = motor::mates::normalizar_o(v, {0.0f, 0.0f});
    if (u == glm::vec2(0.0f)) {
        return std::nullopt;
    }
    return u;
}

// Straight-run segments closer than this are no segment.
constexpr float MINIMO = 0.0001f;
// A straight segment shorter than this after projection is dropped.
constexpr float CORTO = 0.2f;

} // namespace

Trazo Trazo::nuevo(std::uint8_t recto, glm::vec2 p) {
    return Trazo{{p}, {recto}, glm::vec2(0.0f), std::nullopt, std::nullopt, false};
}

Trazo Trazo::desde(std::uint8_t recto, glm::vec2 q, glm::vec2 p, glm::vec2 d) {
    // desfase records how far the start q sits from p; forma spreads this offset over freehand
    // points and fades it along the stroke.
    Trazo t = nuevo(recto, q);
    t.desfase = q - p;
    t.direccion = motor::mates::direccion(d);
    return t;
}

std::vector<glm::vec2> rectificar_desde(std::span<const glm::vec2> entrada,
                                        std::optional<glm::vec2> referencia) {
    std::vector<glm::vec2> puntos;
    puntos.reserve(entrada.size());
    for (const glm::vec2 p : entrada) {
        if (muros::trazo::usable(p)) {
            puntos.push_back(p);
        }
    }
    std::vector<glm::vec2> r;
    if (puntos.empty()) {
        return r;
    }
    // Without a usable reference, the first segment long enough becomes the reference, so that
    // segment keeps its own direction.
    std::optional<glm::vec2> ref = referencia ? unitaria(*referencia) : std::nullopt;
    r.push_back(puntos.front());
    std::optional<glm::vec2> ultima; // direction of the last emitted segment
    const std::vector<std::size_t> kept = muros::trazo::simplificar(puntos, 0.4f);
    for (std::size_t k = 0; k + 1 < kept.size(); ++k) {
        const glm::vec2 p = puntos[kept[k]], siguiente = puntos[kept[k + 1]];
        const glm::vec2 d = siguiente - p;
        if (!(glm::length(d) >= MINIMO)) {
            continue;
        }
        if (!ref) {
            ref = d / glm::length(d);
        }
        // The segment's turn from the reference is rounded to the nearest multiple of PASO, and
        // the reference is rotated by that angle, so each emitted direction is the reference
        // turned by a whole number of PASO steps.
        const float a = std::round(muros::trazo::giro(*ref, d) / PASO) * PASO;
        const float c = std::cos(a), s = std::sin(a);
        const glm::vec2 u{c * ref->x - s * ref->y, s * ref->x + c * ref->y};
        // A segment that snaps to the direction of the last emitted one extends it instead: the
        // end is re-projected from the previous vertex and clamped at zero so it cannot run
        // backwards.
        if (ultima && glm::dot(*ultima, u) > 0.999f) {
            const glm::vec2 inicio = r[r.size() - 2];
            r.back() = inicio + u * std::max(glm::dot(u, siguiente - inicio), 0.0f);
            continue;
        }
        const glm::vec2 e = r.back();
        const float t = glm::dot(u, siguiente - e);
        // A projected length under CORTO is dropped, and the next segment is measured from the
        // same end. Example: end (0, 0), direction (1, 0) and next point (0.15, 3) project to
        // 0.15, so that point is skipped.
        if (t >= CORTO) {
            r.push_back(e + u * t);
            ultima = u;
        }
    }
    return r;
}

std::optional<glm::vec2> correr_esquina(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 q) {
    if (!muros::trazo::usable(p0) || !muros::trazo::usable(p1) || !muros::trazo::usable(p2) ||
        !muros::trazo::usable(q)) {
        return std::nullopt;
    }
    const glm::vec2 d1 = motor::mates::normalizar_o(p1 - p0, {0.0f, 0.0f});
    const glm::vec2 d2 = motor::mates::normalizar_o(p2 - p1, {0.0f, 0.0f});
    const float k = motor::mates::cruz(d1, d2);
    // k is the divisor below, so a magnitude of 0.2 or less, and also NaN, gives no corner;
    // non-finite results are rejected as well.
    if (!(std::abs(k) > 0.2f)) {
        return std::nullopt;
    }
    const glm::vec2 r = p0 + d1 * (motor::mates::cruz(q - p0, d2) / k);
    if (!std::isfinite(r.x) || !std::isfinite(r.y)) {
        return std::nullopt;
    }
    return r;
}

Forma Trazo::forma(bool final, float tolerancia) const {
    // Only usable points take part; a missing straight-mode byte reads as freehand.
    std::vector<glm::vec2> p;
    std::vector<std::uint8_t> rec;
    p.reserve(puntos.size() + 1);
    rec.reserve(puntos.size() + 1);
    for (std::size_t k = 0; k < puntos.size(); ++k) {
        if (muros::trazo::usable(puntos[k])) {
            p.push_back(puntos[k]);
            rec.push_back(k < rectos.size() && rectos[k] != 0 ? 1 : 0);
        }
    }
    Forma salida;
    if (p.empty()) {
        return salida;
    }
    if (cierra) {
        p.push_back(p.front());
        rec.push_back(rec.back());
    }
    const std::optional<glm::vec2> dir = direccion ? unitaria(*direccion) : std::nullopt;
    const std::optional<glm::vec2> hasta =
        destino && muros::trazo::usable(*destino) ? destino : std::nullopt;
    glm::vec2 v = muros::trazo::usable(desfase) ? desfase : glm::vec2(0.0f);

    const std::size_t n = p.size();
    std::vector<glm::vec2> lista;
    // Each pass takes the longest run a..b of equal mode; for modes 0, 0, 1, 1, 0 the runs are
    // 0..1, 2..3 and 4.
    for (std::size_t a = 0; a < n;) {
        std::size_t b = a;
        while (b + 1 < n && rec[b + 1] == rec[a]) {
            ++b;
        }
        const bool ultima = b + 1 == n;
        if (rec[a] != 0) {
            // A straight run starts from the last output point, so it continues where the previous
            // run ended; only the first run is snapped against dir.
            const glm::vec2 s = salida.empty() ? p[a] : salida.back().punto;
            lista.assign(1, s);
            lista.insert(lista.end(), p.begin() + static_cast<std::ptrdiff_t>(a),
                         p.begin() + static_cast<std::ptrdiff_t>(b + 1));
            const std::vector<glm::vec2> recta =
                rectificar_desde(lista, salida.empty() ? dir : std::nullopt);
            if (salida.empty()) {
                salida.push_back({s, true});
            } else {
                salida.back().esquina = true;
            }
            for (std::size_t k = 1; k < recta.size(); ++k) {
                salida.push_back({recta[k], true});
            }
            // The gap between the straightened end and the raw last point becomes the offset of
            // the next freehand run, so that run starts on the straight part and eases back to the
            // raw points.
            v = recta.back() - p[b];
        } else {
            lista.clear();
            if (!salida.empty()) {
                lista.push_back(salida.back().punto);
            }
            // Freehand points move by v times a weight that falls linearly to 0 at arc length P.
            // With |v| = 2, P = 6, so a point 3 units along moves by half of v. s already includes
            // the step from p[a-1], and only the stroke's very first point gets weight 0.
            const float P = std::max(3.0f * glm::length(v), 1.0f);
            float s = 0.0f;
            for (std::size_t j = a; j <= b; ++j) {
                if (j >= 1) {
                    s += glm::distance(p[j - 1], p[j]);
                }
                const float peso = j == 0 ? 0.0f : std::max(1.0f - s / P, 0.0f);
                lista.push_back(p[j] + v * peso);
            }
            if (hasta && ultima) {
                muros::trazo::doblar(lista, *hasta);
            }
            const std::size_t desde = salida.empty() ? 0 : 1;
            // Only a final shape of three or more points is reduced, keeping the reducer's corner
            // flags; otherwise the points pass through as non-corners, without the first one when
            // it repeats the last output point.
            if (final && lista.size() >= 3) {
                const std::vector<muros::trazo::Reducido> r =
                    muros::trazo::reducir(lista, {}, false, tolerancia);
                for (std::size_t k = desde; k < r.size(); ++k) {
                    salida.push_back({r[k].punto, r[k].esquina});
                }
            } else {
                for (std::size_t k = desde; k < lista.size(); ++k) {
                    salida.push_back({lista[k], false});
                }
            }
        }
        a = b + 1;
    }
    return salida;
}

std::pair<std::vector<Nodo>, bool> unir(std::span<const Nodo> antes, const Forma& forma,
                                        std::span<const Nodo> despues, bool mismo, float alto) {
    // Heights start at the end of antes, else at the start of despues, else at alto. The target is
    // the start of despues, or, with mismo, the start of antes, which closes the loop.
    const float h0 = !antes.empty()     ? antes.back().alto
                     : !despues.empty() ? despues.front().alto
                                        : alto;
    std::optional<Nodo> objetivo;
    if (!despues.empty()) {
        objetivo = despues.front();
    } else if (mismo && !antes.empty()) {
        objetivo = antes.front();
    }
    const float h1 = objetivo ? objetivo->alto : h0;

    // Height follows arc length linearly, so a node halfway along forma gets (h0 + h1) / 2. L has
    // a floor so that an empty or zero-length forma does not divide by zero.
    std::vector<float> s(forma.size(), 0.0f);
    for (std::size_t k = 1; k < forma.size(); ++k) {
        s[k] = s[k - 1] + glm::distance(forma[k].punto, forma[k - 1].punto);
    }
    const float L = std::max(forma.empty() ? 0.0f : s.back(), 0.0001f);

    std::vector<Nodo> r(antes.begin(), antes.end());
    r.reserve(antes.size() + forma.size() + despues.size());
    for (std::size_t k = antes.empty() ? 0 : 1; k < forma.size(); ++k) {
        r.push_back({forma[k].punto, h0 + (h1 - h0) * s[k] / L, forma[k].esquina, 0});
    }
    std::vector<std::size_t> revisar;
    if (!antes.empty()) {
        revisar.push_back(antes.size() - 1);
    }
    if (objetivo) {
        const std::size_t n = r.size();
        if (n > 2 && r[n - 3].esquina && r[n - 2].esquina && r[n - 1].esquina) {
            if (const auto q = correr_esquina(r[n - 3].punto, r[n - 2].punto, r[n - 1].punto,
                                              objetivo->punto)) {
                r[n - 2].punto = *q;
            }
        }
        if (n >= 2) {
            r.back().punto = objetivo->punto;
            r.back().alto = h1;
        }
        // revisar lists the joins whose corner flag is recomputed: the end of antes, and the end
        // of the new nodes unless the path closes on its own start, in which case index 0 is
        // checked instead.
        if (!(mismo && !antes.empty()) && n >= 1) {
            revisar.push_back(n - 1);
        }
        if (!despues.empty()) {
            r.insert(r.end(), despues.begin() + 1, despues.end());
        }
    }
    bool cerrado = false;
    // A closing path needs more than three nodes; its last node sits on the first node's point and
    // is dropped.
    if (mismo && !antes.empty() && r.size() > 3) {
        cerrado = true;
        r.pop_back();
        revisar.push_back(0);
    }
    const std::size_t m = r.size();
    std::vector<bool> antes_esquina(m);
    for (std::size_t i = 0; i < m; ++i) {
        antes_esquina[i] = r[i].esquina;
    }
    for (const std::size_t i : revisar) {
        // On an open path the ends have one neighbour only and are left unchanged; on a closed
        // path the indices wrap modulo m.
        if (i >= m || (!cerrado && (i == 0 || i + 1 >= m))) {
            continue;
        }
        const std::size_t a = (i + m - 1) % m, b = (i + 1) % m;
        const float g = muros::trazo::giro(r[i].punto - r[a].punto, r[b].punto - r[i].punto);
        r[i].esquina = std::abs(g) > GIRO_ESQUINA ||
                       (antes_esquina[a] && antes_esquina[i] && antes_esquina[b]);
    }
    return {std::move(r), cerrado};
}

// Closes only when some point lies at least 2 × alcance (or 2d without it) from the first point
// and the last point is within d of it. With d = 0.5, some point must be 1 or more away and the
// last must be under 0.5 away.
bool cerrar(Forma& forma, float d, std::optional<float> alcance) {
    const std::size_t n = forma.size();
    if (n < 4) {
        return false;
    }
    const glm::vec2 primero = forma.front().punto;
    float dmax = 0.0f;
    for (const Vertice& v : forma) {
        dmax = std::max(dmax, glm::distance(v.punto, primero));
    }
    const float e = glm::distance(forma.back().punto, primero);
    if (!(dmax >= 2.0f * alcance.value_or(d)) || !(e < d)) {
        return false;
    }
    // With more than four vertices ending in three corners, correr_esquina moves the middle one
    // toward the first point; the last vertex is then dropped, and the first point stands for it.
    if (n != 4 && forma[n - 3].esquina && forma[n - 2].esquina && forma[n - 1].esquina) {
        if (const auto q = correr_esquina(forma[n - 3].punto, forma[n - 2].punto,
                                          forma[n - 1].punto, primero)) {
            forma[n - 2].punto = *q;
        }
    }
    forma.pop_back();
    // The start becomes a corner if the turn from the incoming to the outgoing edge exceeds
    // GIRO_ESQUINA; a corner flag it already had is kept.
    const float g = muros::trazo::giro(primero - forma.back().punto, forma[1].punto - primero);
    forma.front().esquina = forma.front().esquina || std::abs(g) > GIRO_ESQUINA;
    return true;
}

} // namespace tarvel::recto
