/*
 * Turns path gaps along a wall run into cuts, and places requested openings with sill and lintel
 * heights taken from course tops. `huecos` moves each gap end clear of nearby building crossings
 * through `Junto::estribos`. It then leaves a gap touching a run end open to that end, and arches
 * the others when the lowest wall top above them leaves room. `poner_vanos` bounds each request
 * with `medido` and picks heights through `elegir_alturas` and `dintel_para`. It refuses the
 * opening on an end margin, the wall top or an overlap, and keeps each accepted box, so the order
 * of `vanos` decides which of two clashing openings wins.
 */
#include "muros/huecos.hpp"

#include "motor/mates.hpp"

#include <algorithm>
#include <cmath>

namespace muros {

using motor::mates::MAX;

Hueco hueco_paso(float desde, float hasta, std::optional<Arco> arco) {
    return Hueco{Paso{arco}, desde, hasta};
}

Hueco hueco_recto(float desde, float hasta, const Recto& recto) {
    return Hueco{recto, desde, hasta};
}

// Null when the cut is a `Paso`.
const Recto* recto_de(const Hueco& hueco) {
    return std::get_if<Recto>(&hueco.forma);
}

std::optional<Arco> arco_de(const Hueco& hueco) {
    if (const Paso* p = std::get_if<Paso>(&hueco.forma)) return p->arco;
    // Any form other than `Paso` is read as `Recto`; `std::get` throws `std::bad_variant_access`
    // if it is not one.
    return std::get<Recto>(hueco.forma).arco;
}

// Leaving crossings in (a − 1.2, a + 0.6) push the start to pos + 0.3, keeping the largest;
// entering crossings in (b − 0.6, b + 1.2) pull the end to pos − 0.3, keeping the smallest.
// Example: a = 2 and a leaving crossing at 1.5 give a start of 1.8. A side with no such crossing
// stays empty.
std::pair<std::optional<float>, std::optional<float>> Junto::estribos(float a, float b) const {
    std::optional<float> inicio, fin;
    for (const auto& [pos, sentido] : cruces) {
        if (sentido < 0.0f && a - 1.2f < pos && pos < a + 0.6f) {
            if (!inicio || pos + 0.3f > *inicio) inicio = pos + 0.3f;
        }
        if (sentido > 0.0f && b - 0.6f < pos && pos < b + 1.2f) {
            if (!fin || pos - 0.3f < *fin) fin = pos - 0.3f;
        }
    }
    return {inicio, fin};
}

std::vector<Hueco> huecos(const std::vector<std::pair<float, float>>& pasos, const Junto& junto,
                          float largo, const std::vector<Hilada>& hiladas,
                          const std::function<float(float)>& coronacion, float alto_piedra) {
    std::vector<Hueco> cortes;
    float mas_alta = 0.0f;
    // Starts from 0, so with no courses the ring rests on 1.4 × alto_piedra. Example: alto_piedra
    // 0.2 and tallest course 0.25 give max(0.28, 0.325) = 0.325, inside the range.
    for (const Hilada& h : hiladas) mas_alta = std::max(mas_alta, h.h);
    // Ring thickness of an arch: at least the tallest course and a bit, within [0.3, 0.45].
    const float espesor =
        std::min(std::max(std::max(1.4f * alto_piedra, mas_alta + 0.0749999955f), 0.3f), 0.45f);

    for (const auto& [desde, hasta] : pasos) {
        // Gaps under 0.3 m produce no cut at all.
        if (hasta - desde < 0.3f) continue;
        // The gap is widened by 0.15 on each side before building crossings may move its ends.
        float a = desde - 0.15f, b = hasta + 0.15f;
        const auto [nuevo_a, nuevo_b] = junto.estribos(a, b);
        if (nuevo_a) a = *nuevo_a;
        if (nuevo_b) b = *nuevo_b;
        // Only an end not moved by a crossing can open the gap to the run end. When both ends
        // qualify, the start branch wins. The −1 and largo + 1 bounds put the cut past the run.
        if ((!nuevo_a && a <= 0.25f) || (!nuevo_b && b >= largo - 0.25f)) {
            // The gap reaches an end of the run: the wall simply stops there.
            if (a <= 0.25f)
                cortes.push_back(hueco_paso(-1.0f, b, std::nullopt));
            else
                cortes.push_back(hueco_paso(a, largo + 1.0f, std::nullopt));
            continue;
        }
        const float w = b - a;
        float hmin = MAX;
        // The wall top is sampled at 9 evenly spaced points over [a, b].
        for (int k = 0; k <= 8; ++k) {
            hmin = std::min(hmin, coronacion(a + static_cast<float>(k) * w / 8.0f));
        }
        // Room left for a semicircular rise of w/2, the ring and 0.8 of a stone, capped at 1.5.
        // Example: hmin 2.5, w 1.2, espesor 0.325 and alto_piedra 0.2 give 2.5 − 0.6 − 0.325 −
        // 0.16 = 1.415.
        const float limite = std::min(hmin - w / 2.0f - espesor - 0.8f * alto_piedra, 1.5f);
        float arranque = 0.0f;
        // The highest course top not above the limit; 0 when none fits.
        for (const Hilada& h : hiladas) {
            if (h.cima() <= limite) arranque = std::max(arranque, h.cima());
        }
        std::optional<Arco> arco;
        // Below 0.45 the gap stays an open cut with no arch.
        if (arranque >= 0.45f) arco = Arco{(a + b) / 2.0f, w / 2.0f, arranque, espesor};
        cortes.push_back(hueco_paso(a, b, arco));
    }
    return cortes;
}

namespace {

// One box that a new opening must not overlap: arc-length span and height span.
struct Caja {
    float x0, x1, y0, y1;
};

// The chosen heights of an opening: sill, lintel underside, lintel top.
struct Alturas {
    float alfeizar, dintel, cima;
};

// The lintel course for a sill y0: the course top nearest y0 + alto within the tolerance whose
// lintel still fits under the wall top (the lower one on a tie).
std::optional<Alturas> dintel_para(const std::vector<float>& cimas, float y0, float alto, float tol,
                                   std::optional<float> arco, float techo_vano, float guardado) {
    std::optional<Alturas> mejor;
    float mejor_d = MAX;
    // `i + 1 < size` leaves the last top out as a lintel, because a flat lintel reads its top from
    // `cimas[i + 1]`.
    for (std::size_t i = 0; i + 1 < cimas.size(); ++i) {
        const float d = std::fabs(cimas[i] - (y0 + alto));
        // Written as a negation so that a NaN distance is also skipped.
        if (!(d <= tol)) continue;
        // An arch must end 0.35 under the wall top. A flat lintel's next course must stay
        // `guardado` under it. The 0.001 absorbs float error.
        const bool cabe = arco ? cimas[i] + *arco <= techo_vano - 0.35f + 0.001f
                               : cimas[i + 1] <= techo_vano - guardado + 0.001f;
        // A strict `<` keeps the first best match, the lower one when tops are bottom up.
        if (!cabe || !(d < mejor_d)) continue;
        mejor_d = d;
        mejor = Alturas{y0, cimas[i], arco ? cimas[i] + *arco : cimas[i + 1]};
    }
    return mejor;
}

std::optional<Alturas> elegir_alturas(const Vano& v, const std::vector<float>& cimas,
                                      std::optional<float> arco, float techo_vano, float guardado) {
    // Example: alto 0.6 gives min(0.15, 0.22) = 0.15.
    const float tol = std::min(0.25f * v.alto, 0.22f);
    if (v.alfeizar <= 0.0f) {
        // A door sits at 0 and needs at least two tops for a lintel.
        if (cimas.size() < 2) return std::nullopt;
        return dintel_para(cimas, 0.0f, v.alto, tol, arco, techo_vano, guardado);
    }
    // The preferred sill: the course top from 0.3 up nearest the requested sill (lower on a tie).
    const float deseado = v.alfeizar + 0.03f;
    std::optional<float> preferido;
    for (float t : cimas) {
        if (t < 0.3f) continue;
        if (!preferido || std::fabs(t - deseado) < std::fabs(*preferido - deseado)) preferido = t;
    }
    if (!preferido) return std::nullopt;
    if (auto a = dintel_para(cimas, *preferido, v.alto, tol, arco, techo_vano, guardado)) return a;
    // Lower the sill one course at a time, never below 0.63.
    for (std::size_t i = cimas.size(); i-- > 0;) {
        const float t = cimas[i];
        if (t < 0.63f || !(t < *preferido - 0.001f)) continue;
        if (auto a = dintel_para(cimas, t, v.alto, tol, arco, techo_vano, guardado)) return a;
    }
    return std::nullopt;
}

// Opening measures beyond this many metres mean nothing for a wall.
constexpr float MEDIDA_VANO = 100.0f;

float finito_o_0(float x) {
    return std::isfinite(x) ? x : 0.0f;
}

// The opening with measures a wall can hold: each finite (NaN reads as 0) and within
// ±MEDIDA_VANO, the height and clearance not below 0, the width within [0, the run's length], so
// that no opening reaches past its run by more than half the run.
Vano medido(Vano v, float largo) {
    const auto acotada = [](float x) {
        return std::isnan(x) ? 0.0f : std::clamp(x, -MEDIDA_VANO, MEDIDA_VANO);
    };
    v.ancho = std::isnan(v.ancho) ? 0.0f : std::clamp(v.ancho, 0.0f, std::min(MEDIDA_VANO, largo));
    v.alfeizar = acotada(v.alfeizar);
    v.alto = std::max(acotada(v.alto), 0.0f);
    v.valor_a = std::max(acotada(v.valor_a), 0.0f);
    v.valor_b = acotada(v.valor_b);
    return v;
}

// The width is the straight chord between the leaf ends, not their arc length. The direction
// follows that chord, with the midpoint tangent handed to `normalizar_o`.
MitadVano mitad(const trazo::Trazo& trazo, float a, float b) {
    const auto [pa, da] = trazo.en(a);
    const auto [pb, db] = trazo.en(b);
    const auto [pm, dm] = trazo.en((a + b) / 2.0f);
    MitadVano m{};
    m.inicio = pa;
    m.direccion_inicio = da;
    m.fin = pb;
    m.direccion_fin = db;
    m.centro = pm;
    m.direccion = motor::mates::normalizar_o(pb - pa, dm);
    m.ancho = glm::length(pb - pa);
    return m;
}

} // namespace

std::vector<Colocado> poner_vanos(const std::vector<Vano>& vanos, const trazo::Trazo& trazo,
                                  bool cerrado, float largo, const std::vector<float>& cimas,
                                  const std::function<float(float)>& coronacion,
                                  float margen_inicio, float margen_fin, bool ensanchar,
                                  const std::vector<Hueco>& pasos, float grosor) {
    std::vector<Caja> obstaculos;
    // Path cuts block every height.
    for (const Hueco& p : pasos) obstaculos.push_back({p.desde, p.hasta, -MAX, MAX});

    std::vector<Colocado> colocados;
    colocados.reserve(vanos.size());
    for (const Vano& pedido : vanos) {
        const Vano v = medido(pedido, largo);
        // Arc length of the stroke point nearest the requested site; a non-finite value becomes 0.
        const float c = finito_o_0(trazo.cercano(v.sitio).s);
        const float mitad_ancho = v.ancho / 2.0f;
        const float sl = c - mitad_ancho, sr = c + mitad_ancho;
        // `marca_a` widens the sampled span by 0.17 on each side, matching the long lintel below,
        // and reserves 0.35 above a flat lintel.
        const float m = v.marca_a ? 0.17f : 0.08f;
        const float guardado = v.marca_a ? 0.35f : 0.0f;
        const std::optional<float> arco =
            v.marca_b ? std::optional<float>(mitad_ancho + 0.3f) : std::nullopt;
        float techo_vano = MAX;
        for (int k = 0; k <= 8; ++k) {
            techo_vano =
                std::min(techo_vano,
                         coronacion(sl - m + static_cast<float>(k) * (v.ancho + 2.0f * m) / 8.0f));
        }

        const std::optional<Alturas> eleccion =
            elegir_alturas(v, cimas, arco, techo_vano, guardado);
        Alturas alturas{};
        if (eleccion) {
            alturas = *eleccion;
        } else {
            // Fallback heights, kept so that a refused opening can still be shown.
            alturas.alfeizar = v.alfeizar + 0.03f;
            if (v.alfeizar > 0.0f) {
                alturas.alfeizar = std::min(alturas.alfeizar,
                                            std::max(techo_vano - guardado - v.alto - 0.2f, 0.63f));
            }
            alturas.dintel = alturas.alfeizar + v.alto;
            alturas.cima = alturas.dintel + (arco ? *arco : 0.2f);
        }

        std::optional<Rechazo> rechazo;
        const float holgura = ensanchar ? v.valor_a : 0.0f;
        // The refusals are checked in order: end margin, then no height choice, then overlap.
        if (sl - holgura < margen_inicio || sr + holgura > largo - margen_fin) {
            rechazo = Rechazo::Esquina;
        } else if (!eleccion) {
            rechazo = Rechazo::Techo;
        } else {
            // The box grows by `valor_a` on both sides, and for a window 0.25 below the sill.
            const Caja caja{sl - v.valor_a, sr + v.valor_a,
                            alturas.alfeizar - (v.alfeizar > 0.0f ? 0.25f : 0.0f), alturas.cima};
            // On a closed stroke the box is also tested shifted by ±largo, so boxes on either side
            // of the seam collide.
            const float desvios[3] = {0.0f, -largo, largo};
            const int n = cerrado ? 3 : 1;
            for (const Caja& o : obstaculos) {
                for (int i = 0; i < n && !rechazo; ++i) {
                    const float d = desvios[i];
                    if (o.y0 < caja.y1 && caja.y0 < o.y1 && o.x0 < caja.x1 + d &&
                        caja.x0 + d < o.x1) {
                        rechazo = Rechazo::Otro;
                    }
                }
                if (rechazo) break;
            }
            // Only accepted boxes become obstacles for the openings that follow.
            if (!rechazo) obstaculos.push_back(caja);
        }

        Colocado col{};
        VanoPuesto& p = col.puesto;
        const auto [pc, dc] = trazo.en(c);
        const auto [pl, dl] = trazo.en(sl);
        const auto [pr, dr] = trazo.en(sr);
        p.indice = v.indice;
        p.centro = pc;
        p.direccion = motor::mates::normalizar_o(pr - pl, dc);
        p.izquierda = pl;
        p.direccion_izquierda = dl;
        p.derecha = pr;
        p.direccion_derecha = dr;
        // The mullion never exceeds the half width, whatever the request says.
        const float parteluz = motor::mates::acotar(v.valor_b, 0.0f, std::max(mitad_ancho, 0.0f));
        std::vector<std::pair<float, float>> hojas;
        if (parteluz > 0.0f) {
            hojas = {{sl, c - parteluz / 2.0f}, {c + parteluz / 2.0f, sr}};
            p.mitades = {mitad(trazo, hojas[0].first, hojas[0].second),
                         mitad(trazo, hojas[1].first, hojas[1].second)};
        } else {
            hojas = {{sl, sr}};
        }
        p.ancho = glm::length(pr - pl);
        // The published heights sit 0.03 under the chosen tops, undoing the offset added to the
        // sill; the sill is never below 0.
        p.alfeizar = std::max(alturas.alfeizar - 0.03f, 0.0f);
        p.dintel = alturas.dintel - 0.03f;
        p.cima = alturas.cima - 0.03f;
        p.grosor = grosor;
        p.puesto = !rechazo;
        p.marca_a = v.marca_a;
        p.marca_b = v.marca_b;
        p.rechazo = rechazo;

        if (!rechazo) {
            for (const auto& [a, b] : hojas) {
                Recto r{};
                // Every leaf gets the full opening's long lintel and arch, not its own.
                if (v.marca_a) r.dintel_largo = std::make_pair(sl - 0.17f, sr + 0.17f);
                if (v.marca_b) r.arco = Arco{c, mitad_ancho, alturas.dintel, 0.3f};
                r.alfeizar = alturas.alfeizar;
                r.dintel = alturas.dintel;
                r.cima = alturas.cima;
                r.ventana = v.ventana;
                col.cortes.push_back(hueco_recto(a, b, r));
            }
        }
        colocados.push_back(std::move(col));
    }
    return colocados;
}

} // namespace muros
