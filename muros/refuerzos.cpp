// The stones laid before the face stones: corner stones at the ends of a side, jamb stones beside
// every opening and gap, long lintels over wide openings and the stone bands of tall plastered
// walls. Also the rubble layer that most laying steps call.
#include "motor/mates.hpp"
#include "muros/kit.hpp"
#include "muros/tramo.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace muros {

using motor::mates::MAX;
using motor::piezas::Pieza;

// Lays one stone between arc lengths a and b of the stroke, shifted sideways by `desvio`. Each end
// is offset along the perpendicular of its own direction, and the chord between the two ends
// becomes the stone's length axis. When B − A gives no direction, the stroke's direction at the
// midpoint is used instead.
Pieza colocar_piedra(const trazo::Trazo& trazo, azar::Azar& azar, std::uint32_t menudas,
                     const piedra::Piedra& tipo, float a, float b, float y, float alto, float hondo,
                     float desvio, float ladeo) {
    using namespace motor::mates;
    const auto [pa, da] = trazo.en(a);
    const auto [pb, db] = trazo.en(b);
    const glm::vec2 A = pa + desvio * perp(da);
    const glm::vec2 B = pb + desvio * perp(db);
    const glm::vec2 c = normalizar_o(B - A, trazo.en((a + b) / 2.0f).direccion);

    // Every call makes exactly ten draws: five `unidad` here, four in `tono` and one `sacar`.
    // Callers therefore advance their stream by a fixed amount per stone.
    const float junta = 0.002f + 0.00399999972f * azar.unidad();
    const float corrido = -0.014f + 0.028f * azar.unidad();
    // The tilts scale with `ladeo`, so a `ladeo` of 0 lays the stone square.
    const float giro_y = (2.0f * azar.unidad() - 1.0f) * ladeo * 0.04363323f;
    const float giro_x = (2.0f * azar.unidad() - 1.0f) * ladeo * 0.0261799395f;
    const float giro_z = (2.0f * azar.unidad() - 1.0f) * ladeo * 0.0244346093f;
    const glm::vec3 color = tipo.tono(azar);
    const std::uint32_t r = azar.sacar();

    // The random shift goes towards the side of `desvio`; a `desvio` of 0 counts as the positive
    // side.
    const float lado = desvio < 0.0f ? -1.0f : 1.0f;
    const glm::vec2 centro = (A + B) / 2.0f + lado * corrido * perp(c);
    Pieza p{};
    // The max with 1 keeps the modulo defined when `menudas` is 0.
    p.variante = r % std::max(menudas, 1u);
    p.posicion = {centro.x, y + alto / 2.0f - 0.03f, centro.y};
    // Each size is trimmed by the joint and never drops below 0.04. A 0.5 chord with a 0.004 joint
    // gives a length of 0.496, while the depth loses only half the joint.
    p.escala = {std::max(glm::length(B - A) - junta, 0.04f), std::max(alto - junta, 0.04f),
                std::max(hondo - junta / 2.0f, 0.04f)};
    p.rotacion = unitario(guinada(c) * sacudida(giro_y, giro_x, giro_z));
    p.color = color;
    return p;
}

Pieza Tramo::piedra_en(azar::Azar& a, float desde, float hasta, float y, float alto, float hondo,
                       float desvio, float ladeo) const {
    return colocar_piedra(trazo, a, menudas, *tipo, desde, hasta, y, alto, hondo, desvio, ladeo);
}

// A stone keeps its variant and colour when the wall is generated again: they come from a
// stream salted with the stone's own position.
static void marcar_hondo(Pieza& p, const Tramo& t) {
    // Because the salt is the hash of the stone's own position, the variant and colour are the
    // same on every regeneration and do not depend on the run's main stream, whose draws in
    // `piedra_en` have already been made.
    azar::Azar propio = azar::Azar::con_sal(t.muro.semilla, azar::hash_punto(p.posicion, 1000.0f));
    p.variante = t.base_juego + kit::SILLAR_HONDO + propio.sacar() % 6u;
    p.color = t.tipo->tono(propio);
}

void Tramo::poner_sillar_hondo(float a, float b, float y, float alto, float hondo) {
    if (con_revoco) {
        // Plastered walls vary the depth: ±0.004 where the face stone shows, ±0.015 where it is
        // covered.
        hondo += piedra_vista ? azar.entre(-0.004f, 0.004f) : azar.entre(-0.015f, 0.015f);
    }
    Pieza p = piedra_en(azar, a, b, y, alto, hondo, 0.0f, 0.4f);
    marcar_hondo(p, *this);
    piezas.push_back(p);
}

float Tramo::acortar(float a, float e) const {
    // On a curved stroke a straight stone must not stray from it: shorten until the chord's
    // middle lies within 0.015 of the stroke, never below 0.15 unless the span already is.
    for (int i = 0; i < 64 && e - a > 0.15f; ++i) {
        const glm::vec2 medio = punto((a + e) / 2.0f);
        const glm::vec2 cuerda = (punto(a) + punto(e)) / 2.0f;
        // The negated test also stops on NaN. Each step keeps 85 % of the span: 1.0 becomes 0.85,
        // then 0.7225, and so on, until the sag fits, the span is at most 0.15, or 64 steps have
        // run.
        if (!(glm::length(medio - cuerda) >= 0.015f)) break;
        e = a + 0.85f * (e - a);
    }
    return e;
}

void Tramo::menguar(Pieza& p) {
    // Takes up to 3 % off the height and moves the centre down by half of that, so the top drops
    // while the bottom stays put. For a height of 0.3 and a draw of 0.5, the height becomes 0.2955
    // and the centre moves down 0.00225.
    const float menos = p.escala.y * (0.03f * azar.unidad());
    p.escala.y -= menos;
    p.posicion.y -= menos / 2.0f;
}

void Tramo::reforzar() {
    // Order matters: corners fill `esquinas_lado` and `rectos` fills `rectangulos`, both of which
    // jambs read; jambs fill `jambas` for the bands; bands are chosen before they are laid.
    poner_esquinas();
    poner_rectos();
    poner_jambas();
    poner_dinteles();
    elegir_bandas();
    poner_bandas();
}

void Tramo::poner_esquinas() {
    // Sized to the course count even without sides, because jambs and bands index it per course.
    esquinas_lado.assign(hiladas.size(), {});
    if (!con_lado) return;
    float mas_inicio = 0.0f, mas_fin = 0.0f;
    if (con_revoco) {
        // On plastered walls the corner stones run past the side's ends by the coat thickness
        // times the tangent of the end angle.
        const float capa = capa_fina + (sin_revoco ? 0.02f : 0.01f);
        mas_inicio = std::tan(phi_inicio) * capa;
        mas_fin = std::tan(phi_fin) * capa;
    }
    const float b0 = piedra_vista ? 0.0f : 0.25f, b1 = piedra_vista ? 0.35f : 0.6f;
    // Example for a bare wall with θ = π/2, φ = 0, half-thickness 0.3, stone size 0.4 and u = 0.5:
    // 0.3 + 0.4 · (0.25 + 0.6 · 0.5) = 0.52.
    const auto largo_esquina = [&](float theta, float phi) {
        const float u = azar.unidad();
        return medio_grosor * (1.0f + std::max(std::cos(theta), 0.0f)) / std::sin(theta) +
               medio_grosor * std::tan(phi) + tamano_piedra * (b0 + b1 * u);
    };
    // Courses alternate a long stone at the start and one at the end: with the neighbouring
    // side's courses they bond the corner.
    for (std::size_t k = 0; k < hiladas.size(); ++k) {
        const auto [y, h] = hiladas[k];
        // With a top, the first course whose base reaches the roof ends the loop, and no later
        // course is looked at.
        if (con_tope && y >= techo - 0.001f) break;
        if (tramos[k].empty()) continue;
        if (k % 2 == 0) {
            // Even courses get a stone only when their first strip reaches the side's start; odd
            // courses check their last strip against the end.
            if (!(tramos[k].front().desde <= inicio + 0.001f)) continue;
            const float l = largo_esquina(theta_inicio, phi_inicio);
            esquinas_lado[k].largo_inicio = l;
            poner_sillar_hondo(inicio - mas_inicio, inicio + l, y, h, hondo_esquina);
            ocupados.push_back({k, inicio, inicio + l});
        } else {
            if (!(tramos[k].back().hasta >= fin - 0.001f)) continue;
            const float l = largo_esquina(theta_fin, phi_fin);
            esquinas_lado[k].largo_fin = l;
            poner_sillar_hondo(fin - l, fin + mas_fin, y, h, hondo_esquina);
            ocupados.push_back({k, fin - l, fin});
        }
    }
}

void Tramo::poner_rectos() {
    for (const Hueco& h : huecos) {
        // `rectangulos` gathers the frames that jamb stones look for: straight openings from sill
        // to lintel, arches from far below up to their springing, and the spans in `junto.dentro`
        // over the full height.
        if (const Recto* r = recto_de(h)) rectos.push_back({h.desde, h.hasta, *r});
    }
    for (const RectoEn& r : rectos) {
        rectangulos.push_back({r.desde, r.hasta, r.recto.alfeizar, r.recto.dintel});
    }
    for (const Hueco& h : huecos) {
        if (recto_de(h)) continue;
        if (const auto arco = arco_de(h))
            rectangulos.push_back({h.desde, h.hasta, -MAX, arco->arranque});
    }
    for (const auto& [desde, hasta] : junto.dentro)
        rectangulos.push_back({desde, hasta, -MAX, MAX});
    // The two ends of an open free wall are framed as the sides of a path gap are: through
    // stones, long and short by turns, close them across the whole depth of the wall, where the
    // face stones alone would leave the core showing between the two faces.
    if (!con_lado && !cerrado) {
        // One-metre boxes beyond each end give the strips that start at `inicio` and end at `fin`
        // an edge to match as jambs.
        rectangulos.push_back({inicio - 1.0f, inicio, -MAX, MAX});
        rectangulos.push_back({fin, fin + 1.0f, -MAX, MAX});
    }
}

void Tramo::poner_jambas() {
    jambas.assign(hiladas.size(), {});
    // On a closed run arc-length differences are taken the short way round.
    const auto plegar = [this](float d) {
        // Example with a length of 10: d = 9.9 gives resto(14.9, 10) − 5 = −0.1, so points on
        // either side of the seam count as near.
        return cerrado ? motor::mates::resto(d + largo / 2.0f, largo) - largo / 2.0f : d;
    };
    for (std::size_t k = 0; k < hiladas.size(); ++k) {
        const auto [y, h] = hiladas[k];
        const bool par = k % 2 == 0;
        // Jamb lengths as shares of the stone size: even courses are longer and odd ones shorter,
        // so they alternate, and plastered walls use shorter ones.
        const float lo = con_revoco ? (par ? 0.8f : 0.45f) : (par ? 1.25f : 0.75f);
        const float hi = con_revoco ? (par ? 0.95f : 0.55f) : (par ? 1.45f : 0.9f);
        // A strip's start matches a rectangle's right edge and its end a left edge, within 0.02,
        // and the course must lie inside the rectangle's heights. Only the first match draws from
        // the stream.
        const auto junto_a = [&](float s, bool inicio_de_tira) {
            for (const Rectangulo& r : rectangulos) {
                const float borde = inicio_de_tira ? r.x1 : r.x0;
                if (std::fabs(plegar(s - borde)) < 0.02f && y >= r.y0 - 0.001f &&
                    y + h <= r.y1 + 0.001f) {
                    return tamano_piedra * (lo + (hi - lo) * azar.unidad());
                }
            }
            return 0.0f;
        };
        for (const Tira& t : tramos[k]) {
            float js = junto_a(t.desde, true);
            float je = junto_a(t.hasta, false);
            float w = t.hasta - t.desde;
            if (con_lado) {
                if (esquinas_lado[k].largo_inicio && t.desde <= inicio + 0.001f) {
                    w -= *esquinas_lado[k].largo_inicio;
                }
                if (esquinas_lado[k].largo_fin && t.hasta >= fin - 0.001f) {
                    w -= *esquinas_lado[k].largo_fin;
                }
            }
            bool erguida = false;
            // When both ends are jambs and less than 0.45 is left, a single upright stone fills
            // the whole pier; its length and height are swapped and it is turned a quarter turn
            // about z.
            if (js > 0.0f && je > 0.0f && w < 0.45f) {
                // A narrow pier between two openings: one upright stone fills it.
                js = std::max(w, 0.0f);
                je = 0.0f;
                erguida = true;
            } else if (js + je > w && js + je > 0.0f) {
                // Otherwise two jambs longer than the strip shrink in proportion. With w = 0.6, js
                // = 0.5 and je = 0.4, f is 2/3, giving 0.333 and 0.267.
                const float f = std::max(w, 0.0f) / (js + je);
                js *= f;
                je *= f;
            }
            // One entry per strip, in the same order as `tramos[k]`; `poner_bandas` reads it by
            // that index.
            jambas[k].push_back({js, je});

            const auto poner = [&](float a, float b) {
                const float u = azar.unidad();
                Pieza p{};
                if (!con_revoco) {
                    // Bare walls get a through stone slightly deeper than the wall, with its
                    // variant and colour taken from its position; plastered walls get a slab with
                    // a fresh colour, lowered a little.
                    p = piedra_en(azar, a, b, y, h, grosor + 0.064f + 0.008f * u, 0.0f, 0.25f);
                    marcar_hondo(p, *this);
                } else {
                    p = piedra_en(azar, a, b, y, h, grosor_revocado - 0.012f + 0.024f * u, 0.0f,
                                  0.25f);
                    p.variante = kit::losa_primera(menudas) + azar.sacar() % 3u;
                    p.color = tipo->tono(azar);
                    menguar(p);
                }
                if (erguida) {
                    std::swap(p.escala.x, p.escala.y);
                    p.rotacion = motor::mates::unitario(
                        p.rotacion *
                        motor::mates::eje({0.0f, 0.0f, 1.0f}, motor::mates::PI / 2.0f));
                }
                refuerzos.push_back(p);
                ocupados.push_back({k, a, b});
            };
            if (js > 0.0f) poner(t.desde, t.desde + js);
            if (je > 0.0f) poner(t.hasta - je, t.hasta);
        }
    }
}

void Tramo::poner_dinteles() {
    std::vector<std::tuple<float, float, float>> hechos;
    for (const RectoEn& r : rectos) {
        if (!r.recto.dintel_largo) continue;
        const auto [x0, x1] = *r.recto.dintel_largo;
        const auto clave = std::make_tuple(x0, x1, r.recto.dintel);
        // The two leaves of one opening share one lintel.
        if (std::find(hechos.begin(), hechos.end(), clave) != hechos.end()) continue;
        hechos.push_back(clave);
        std::optional<std::size_t> k;
        for (std::size_t i = 0; i < hiladas.size() && !k; ++i) {
            // The lintel needs a course whose base lies within 0.001 of its height; without one,
            // no stones are laid.
            if (std::fabs(hiladas[i].y - r.recto.dintel) < 0.001f) k = i;
        }
        if (!k || !(x0 < x1 - 0.02f)) continue;
        const auto [y, h] = hiladas[*k];
        float a = x0;
        // Stones are chained from x0 towards x1, each shortened to follow the curve, until one
        // ends within 0.02 of x1. On bare walls the colour and depth come from `colocar_piedra`.
        for (int i = 0; i < 4096; ++i) {
            const float b = acortar(a, x1);
            const float hondo = con_revoco ? grosor_revocado + azar.entre(-0.01f, 0.01f) : grosor;
            Pieza p = piedra_en(azar, a, b, y, h, hondo, 0.0f, 0.15f);
            p.variante = kit::losa_primera(menudas) + azar.sacar() % 3u;
            if (con_revoco) {
                p.color = tipo->tono(azar);
                menguar(p);
            }
            refuerzos.push_back(p);
            ocupados.push_back({*k, a, b});
            a = b;
            if (!(b < x1 - 0.02f)) break;
        }
    }
}

void Tramo::elegir_bandas() {
    if (!con_revoco) return;
    // Bands are laid only where the top, less 1.2, is above 6.8.
    const float H = (techo > 0.0f ? techo : coronacion_maxima) - 1.2f;
    if (!(H > 6.8f)) return;
    // Once z is past the highest course under H, every later z picks that same course: stop.
    float alta = -MAX;
    for (const Hilada& h : hiladas)
        if (h.cima() <= H) alta = std::max(alta, h.y);
    // Targets lie at 3.2, 6.6, 10.0 and so on; each takes the course at or below H whose base is
    // nearest, and a course already chosen is not added twice.
    float z = 3.2f;
    for (std::size_t i = 0; z < H && i < 100000; ++i, z += 3.4f) {
        std::optional<std::size_t> mejor;
        for (std::size_t k = 0; k < hiladas.size(); ++k) {
            if (!(hiladas[k].cima() <= H)) continue;
            if (!mejor || std::fabs(hiladas[k].y - z) < std::fabs(hiladas[*mejor].y - z)) mejor = k;
        }
        if (mejor && std::find(bandas.begin(), bandas.end(), *mejor) == bandas.end()) {
            bandas.push_back(*mejor);
        }
        if (!(z < alta)) break;
    }
}

void Tramo::poner_bandas() {
    // The band stands out on the side of `muro.fuera`; when that is unset, and also when it is
    // zero, the positive side is used.
    const float fuera = muro.fuera.value_or(1.0f) < 0.0f ? -1.0f : 1.0f;
    for (std::size_t k : bandas) {
        const auto [y, h] = hiladas[k];
        for (std::size_t i = 0; i < tramos[k].size(); ++i) {
            const Tira t = tramos[k][i];
            // A band runs between the strip's jambs and, on sides, starts past any corner stone or
            // from the face start.
            float a = t.desde + jambas[k][i].inicio;
            float b = t.hasta - jambas[k][i].fin;
            if (con_lado) {
                if (esquinas_lado[k].largo_inicio && t.desde <= inicio + 0.001f) {
                    a += *esquinas_lado[k].largo_inicio;
                } else if (std::fabs(t.desde - inicio_hiladas) < 0.02f) {
                    a = inicio_cara(fuera, medio_grosor);
                }
                if (esquinas_lado[k].largo_fin && t.hasta >= fin - 0.001f) {
                    b -= *esquinas_lado[k].largo_fin;
                } else if (std::fabs(t.hasta - fin_hiladas) < 0.02f) {
                    b = fin_cara(fuera, medio_grosor);
                }
            }
            float x = a;
            for (int n = 0; n < 100000 && x < b - 0.05f; ++n) {
                float e = x + tamano_piedra * (0.9f + 0.450000048f * azar.unidad());
                // When less than 0.4 stone sizes would be left, the stone is stretched to the end.
                // With a stone size of 0.4, 0.55 left and a draw of 0.45, the 0.1 remainder is
                // under 0.16, so e becomes b.
                e = b - e < 0.4f * tamano_piedra ? b : std::min(e, b);
                e = acortar(x, e);
                // Spans over a bare patch are left empty, but x still moves on past them.
                if (!sobre_calva(x, e, y, y + h)) {
                    // A depth of medio_grosor + 0.03, centred half of that towards `fuera`, makes
                    // the stone reach from about the wall's axis out beyond the face on that side.
                    Pieza p = piedra_en(azar, x, e, y, h, medio_grosor + 0.03f,
                                        fuera * (medio_grosor + 0.03f) / 2.0f, 0.25f);
                    p.variante = kit::losa_primera(menudas) + azar.sacar() % 3u;
                    p.color = tipo->tono(azar);
                    menguar(p);
                    refuerzos.push_back(p);
                    ocupados.push_back({k, x, e});
                }
                x = e;
            }
        }
    }
}

} // namespace muros
