// The finish of a run's top and the arches over its openings, laid after the face stones.
//
// A run with a fixed top (a building wall) has its courses cut by the top line; where that line
// slopes, each course cut short ends in a wedge lying along the slope, and two wedges fill the
// peak. A run without one stops its courses below the top line and gets a coping of deep stones,
// a long corner stone at one end of a side, and here and there a smaller stone set on a coping
// stone. Every arched cut gets an odd ring of voussoirs around a keystone, and stones that carry
// each course stopped by the ring on to the ring's back. A free wall's windows get a sill of
// slabs between the two faces of the course under them.
#include "motor/mates.hpp"
#include "muros/kit.hpp"
#include "muros/tramo.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace muros {

using motor::piezas::Pieza;

namespace {

using motor::mates::PI;

// Where a course run ends under a sloping top line: the arc length, which way the wedge runs
// from it (−1 back along the run, +1 on), and the course's base and height.
struct Escalon {
    float s;
    float sentido;
    float y;
    float h;
};

// No wall needs more voussoirs in one ring than this; it bounds the work for absurd measures.
constexpr std::uint32_t DOVELAS_MAXIMAS = 1u << 14;

} // namespace

void Tramo::rematar() {
    poner_cunas();
    poner_albardilla();
    poner_dovelas();
    poner_enjutas();
    poner_alfeizares();
}

Pieza Tramo::poner_perpiano(float a, float b, float y, float alto_minimo, bool es_largo) const {
    using namespace motor::mates;
    const auto [pa, d1] = trazo.en(a);
    const auto [pb, d2] = trazo.en(b);
    // Measured on the outer side of a bend, so that the stone covers the wall there.
    const float lado = d1.x * d2.y > d1.y * d2.x ? -1.0f : 1.0f;
    const float radio = medio_grosor + 0.012f;
    const glm::vec2 A = pa + lado * radio * perp(d1);
    const glm::vec2 B = pb + lado * radio * perp(d2);
    const glm::vec2 largo_ab = normalizar_o(B - A, d1);
    const glm::vec2 M = (A + B) / 2.0f;

    // Its own stream: the same stone keeps its look however the stones before it were drawn.
    azar::Azar propio = azar::Azar::con_sal(muro.semilla, azar::hash_punto({M.x, y, M.y}, 1000.0f));
    const float corrido = propio.entre(-0.008f, 0.008f);
    const float junta = tipo->junta[0] + (tipo->junta[1] - tipo->junta[0]) * propio.unidad();
    const float alto_dibujado = (0.92f + 0.16000003f * propio.unidad()) * rebaje;
    const float giro_y = propio.entre(-0.013962634f, 0.013962634f);
    const float giro_x = propio.entre(-0.010471975f, 0.010471975f);
    const float giro_z = propio.entre(-0.015707962f, 0.015707962f);
    const std::uint32_t v = propio.sacar();
    const glm::vec3 color = tipo->tono(propio);

    const float alto = std::max(alto_dibujado, alto_minimo);
    const glm::vec2 centro = M - lado * radio * perp(largo_ab) + corrido * perp(largo_ab);
    Pieza p{};
    p.variante = base_juego + (es_largo ? kit::PERPIANO_LARGO + v % 2u : kit::PERPIANO + v % 6u);
    p.posicion = {centro.x, y + alto / 2.0f - 0.03f, centro.y};
    // A stone is never thinner than 4 cm, whatever the course height.
    p.escala = {std::max(glm::length(B - A) - junta, 0.06f), std::max(alto - junta, 0.04f),
                grosor + 0.024f};
    p.rotacion = unitario(guinada(largo_ab) * sacudida(giro_y, giro_x, giro_z));
    p.color = color;
    return p;
}

// --- step wedges ------------------------------------------------------------------------------

void Tramo::poner_cunas() {
    // A plaster skin covers the top of a plastered wall: no wedges under it.
    if (!con_tope || (con_revoco && !sin_revoco)) return;

    std::vector<Escalon> escalones;
    for (std::size_t k = 0; k < hiladas.size(); ++k) {
        const Hilada hilada = hiladas[k];
        const auto cortada = [&](float t) {
            return inicio < t && t < fin && hilada.cima() > coronacion(t) + 0.001f;
        };
        for (const Tira& tira : tramos[k]) {
            if (cortada(tira.desde - 0.02f))
                escalones.push_back({tira.desde, -1.0f, hilada.y, hilada.h});
            if (cortada(tira.hasta + 0.02f))
                escalones.push_back({tira.hasta, 1.0f, hilada.y, hilada.h});
        }
    }
    // The peak above the last course: one wedge down each slope from the highest point.
    const float cima = hiladas.empty() ? 0.0f : hiladas.back().cima();
    const float falta = coronacion_maxima - cima;
    if (falta > 0.03f) {
        const auto n = static_cast<std::size_t>(motor::mates::a_i64(largo / 0.05f));
        float cumbre = 0.0f, mayor = coronacion(0.0f);
        for (std::size_t i = 1; i <= n; ++i) {
            const float s = 0.05f * static_cast<float>(i);
            const float c = coronacion(s);
            if (motor::mates::comparar_total(c, mayor) >= 0) {
                cumbre = s;
                mayor = c;
            }
        }
        escalones.push_back({cumbre, -1.0f, cima, falta});
        escalones.push_back({cumbre, 1.0f, cima, falta});
    }

    for (const auto [s, sentido, y, h] : escalones) {
        // The steepest fall of the top line over the wedge's reach, found from a first guess
        // over 0.3 m; a wedge only where the line really falls away.
        const float arriba = coronacion(s);
        float k = (arriba - coronacion(s + 0.3f * sentido)) / 0.3f;
        if (!(k >= 0.05f)) continue;
        for (int pasada = 0; pasada < 3; ++pasada) {
            const float w = 0.88f * h / k;
            for (float delta : {0.05f, 0.1f, 0.2f, w / 4.0f, w / 2.0f, 3.0f * w / 4.0f, w}) {
                delta = std::max(delta, 0.02f);
                k = std::max(k, (arriba - coronacion(s + sentido * delta)) / delta);
            }
        }
        const float largo_cuna = 0.88f * h / k;
        const float a = sentido > 0.0f ? s : std::max(s - largo_cuna, inicio);
        const float b = sentido > 0.0f ? std::min(s + largo_cuna, fin) : s;

        const glm::vec2 A = punto(a), B = punto(b);
        const glm::vec2 c = motor::mates::normalizar_o(B - A, direccion((a + b) / 2.0f));

        const float junta = 0.002f + 0.0039999997f * azar.unidad();
        const float giro_y = azar.entre(-0.012f, 0.012f);
        const float giro_x = azar.entre(-0.008f, 0.008f);
        const float giro_z = azar.entre(-0.006f, 0.006f);
        const std::uint32_t cual = azar.bajo(4);
        glm::vec3 color = tipo->tono(azar);
        if (sin_revoco) color = tipo->tono(azar);

        Pieza p{};
        p.variante = kit::cuna_primera(menudas) + cual;
        p.posicion = {(A.x + B.x) / 2.0f, y + h / 2.0f - 0.03f, (A.y + B.y) / 2.0f};
        p.escala = {std::max(glm::length(B - A) - junta, 0.04f), std::max(h - junta, 0.04f),
                    grosor};
        // The wedge's thick end (its −x end) stands against the course, its thin end runs down
        // the slope.
        p.rotacion = motor::mates::unitario(motor::mates::guinada(sentido * c) *
                                            motor::mates::sacudida(giro_y, giro_x, giro_z));
        p.color = color;
        piezas.push_back(p);
    }
}

// --- corner stone and coping ------------------------------------------------------------------

void Tramo::poner_albardilla() {
    if (con_tope) return;
    const auto cima_en = [this](float s) -> std::optional<float> {
        if (const auto k = hilada_arriba(s)) return hiladas[*k].cima();
        return std::nullopt;
    };

    float desde = 0.0f, hasta = largo;
    if (con_lado) {
        // Sides alternate the corner by their course count, so the long stones of two sides
        // meeting at a corner cross each other.
        const bool par = hiladas.size() % 2 == 0;
        const float theta = par ? theta_inicio : theta_fin, phi = par ? phi_inicio : phi_fin;
        const float extra =
            medio_grosor * std::tan(phi) +
            medio_grosor * (1.0f + std::max(std::cos(theta), 0.0f)) / std::sin(theta);
        const float e = extra + 0.012f + 0.25f * azar.unidad() * tamano_piedra;
        if (par) {
            if (const auto y = cima_en(inicio_hiladas + 0.05f))
                piezas.push_back(poner_perpiano(inicio - 0.012f, inicio + e, *y, 0.0f, true));
            desde = inicio + e;
            hasta = fin_hiladas - 0.012f;
        } else {
            if (const auto y = cima_en(fin_hiladas - 0.05f))
                piezas.push_back(poner_perpiano(fin - e, fin + 0.012f, *y, 0.0f, true));
            desde = inicio_hiladas + 0.012f;
            hasta = fin - e;
        }
    }

    const std::uint32_t semilla_ruido =
        static_cast<std::uint32_t>(con_lado ? muro.lado->semilla_muro : muro.semilla) * 0x9e3779b9u;
    // Every probe and stone moves `a` on by at least a few millimetres; the bound only guards
    // against float steps that stop moving.
    const auto pasos = static_cast<std::size_t>(motor::mates::a_i64((hasta - desde) / 0.05f)) + 4;
    bool encima = false;
    float a = desde;
    for (std::size_t vuelta = 0; a < hasta - 0.001f && vuelta <= 4 * pasos; ++vuelta) {
        const std::optional<float> base = cima_en(a);
        if (!base) {
            // Nothing to lay on: go on to where a course fits again.
            float t = hasta;
            for (std::size_t i = 1; i <= pasos; ++i) {
                const float probe = a + 0.05f * static_cast<float>(i);
                if (!(probe < hasta)) break;
                if (cima_en(probe)) {
                    t = probe;
                    break;
                }
            }
            a = t;
            continue;
        }
        const float y0 = *base;
        float e = a + tamano_piedra * (0.8f + 0.45f * azar.unidad());
        // The stretch at this top ends at the first probe where the top changes. Only whether
        // it ends before e, or within a sliver after it, matters: once a probe at this top lies
        // a sliver past e, the stone keeps e, and the rest of the stretch is left for the next
        // stones to find (walking it all for every stone would cost the square of its length).
        float b = hasta;
        for (std::size_t i = 1; i <= pasos; ++i) {
            const float t = a + 0.05f * static_cast<float>(i);
            if (!(t < hasta)) break;
            if (cima_en(t) != y0) {
                b = t;
                break;
            }
            if (!(t - e < 0.45f * tamano_piedra)) {
                b = t;
                break;
            }
        }
        // A short rest is taken into this stone rather than left as a sliver.
        e = b - e < 0.45f * tamano_piedra ? b : std::min(e, b);
        e = acortar(a, e);

        // Where a neighbouring course stands higher the stone rises to meet it.
        const auto escalon = [&](float s) {
            const std::optional<float> t = cima_en(s);
            return t && *t > y0 + 0.02f ? *t - y0 + 0.004f : 0.0f;
        };
        const float alto_minimo =
            std::min(std::max(escalon(a - 0.06f), escalon(e + 0.06f)), 1.7f * rebaje);
        const Pieza piedra = poner_perpiano(a, e, y0, alto_minimo, false);

        bool con_encima = false;
        if (alto_minimo == 0.0f && !encima && e - a > 0.2f) {
            const float u1 = azar.unidad();
            const glm::vec2 pm = punto((a + e) / 2.0f);
            const float nz = azar::ruido({0.5f * pm.x, 0.0f, 0.5f * pm.y}, semilla_ruido);
            if (u1 < 0.6f * std::max(nz - 0.2f, 0.0f)) {
                const float u2 = azar.unidad();
                const float u3 = azar.unidad();
                const float sobre = y0 + piedra.escala.y + 0.004f;
                Pieza arriba =
                    poner_perpiano(a + (e - a) * 0.35f * u2,
                                   a + (e - a) * (0.65f + 0.35000002f * u3), sobre, 0.0f, false);
                const float u4 = azar.unidad();
                const float u5 = azar.unidad();
                arriba.escala.y *= 0.75f + 0.19999999f * u4;
                arriba.escala.z = grosor * (0.9f + 0.10000002f * u5);
                arriba.posicion.y = sobre + arriba.escala.y / 2.0f - 0.03f;
                piezas.push_back(arriba);
                con_encima = true;
            }
        }
        encima = con_encima;
        piezas.push_back(piedra);
        a = e;
    }
}

// --- arches -----------------------------------------------------------------------------------

std::uint32_t Tramo::dovelas(float radio, float espesor, float alto_piedra) {
    const double bruto = static_cast<double>(PI * (radio + espesor / 2.0f) / (1.15f * alto_piedra));
    const std::int64_t m =
        std::clamp<std::int64_t>(motor::mates::redondear_i64(bruto), 7, DOVELAS_MAXIMAS);
    return static_cast<std::uint32_t>(m) | 1u;
}

void Tramo::poner_dovelas() {
    std::vector<Arco> puestos;
    for (const Hueco& hueco : huecos) {
        const std::optional<Arco> arco = arco_de(hueco);
        if (!arco) continue;
        // The two leaves of an arched window share one arch: it is laid once.
        if (std::find(puestos.begin(), puestos.end(), *arco) != puestos.end()) continue;
        puestos.push_back(*arco);

        const float hondo = recto_de(hueco) ? grosor_revocado : grosor + 0.064f;
        const float c = arco->centro, r = arco->radio, e = arco->arranque, t = arco->espesor;
        const std::uint32_t n = dovelas(r, t, alto_piedra);
        const std::uint32_t clave = (n - 1) / 2;
        const float mitad = std::tan(PI / (2.0f * static_cast<float>(n)));
        const auto ic = motor::mates::redondear_i64(static_cast<double>(1000.0f * c));
        const auto ie = motor::mates::redondear_i64(static_cast<double>(1000.0f * e));
        for (std::uint32_t k = 0; k < n; ++k) {
            // Each voussoir draws from a stream of its own arch and place in the ring: moving
            // one arch leaves every other stone as it was.
            azar::Azar propio = azar::Azar::con_sal(
                muro.semilla, azar::hash_posicion(ic, ie, 1000 * static_cast<std::int64_t>(k)));
            const bool es_clave = k == clave;
            const float f = es_clave ? 1.12f : 0.96f + 0.07999998f * propio.unidad();
            const float fuera = r + t * f;
            const float junta = 0.005f + 0.0039999997f * propio.unidad();
            const float ancho = 2.0f * mitad * fuera - junta;
            const float largo_radial = fuera - (r + 0.002f);
            // The taper in the proportions of the kit's 0.32 × 0.4 voussoir block.
            const float ahusado = (mitad * largo_radial / 0.4f) / (ancho / 0.32f);
            const std::uint32_t cual = kit::dovela_para(propio, ahusado);
            const float giro_y = propio.entre(-0.008f, 0.008f);
            const float giro_x = propio.entre(-0.006f, 0.006f);
            const float giro_z = propio.entre(-0.004f, 0.004f);
            const float saliente = es_clave ? 0.02f : propio.entre(0.0f, 0.012f);

            const float theta =
                PI * (1.0f - (static_cast<float>(k) + 0.5f) / static_cast<float>(n));
            const float rm = (r + 0.002f + fuera) / 2.0f;
            const float s = c + std::cos(theta) * rm;
            const glm::vec3 color = tipo->tono(propio);

            const auto [ps, ds] = trazo.en(s);
            // The roll turns the stone's +y out along the ray from the arch's centre.
            const glm::quat vuelco = motor::mates::eje({0.0f, 0.0f, 1.0f}, theta - PI / 2.0f);
            Pieza p{};
            p.variante = base_juego + cual;
            p.posicion = {ps.x, e + std::sin(theta) * rm - 0.03f, ps.y};
            p.escala = {std::max(ancho, 0.04f), largo_radial, hondo + saliente};
            p.rotacion = motor::mates::unitario(motor::mates::guinada(ds) * vuelco *
                                                motor::mates::sacudida(giro_y, giro_x, giro_z));
            p.color = color;
            piezas.push_back(p);
        }
    }
}

// --- spandrels --------------------------------------------------------------------------------

void Tramo::poner_enjutas() {
    std::vector<Arco> puestos;
    for (const Hueco& hueco : huecos) {
        const std::optional<Arco> arco = arco_de(hueco);
        if (!arco || std::find(puestos.begin(), puestos.end(), *arco) != puestos.end()) continue;
        puestos.push_back(*arco);
        poner_enjutas(*arco, recto_de(hueco) ? grosor_revocado : grosor + 0.064f);
    }
}

void Tramo::poner_enjutas(const Arco& arco, float hondo_anillo) {
    // Under plaster the ring's back is covered: as for the wedges, nothing to fill.
    if (con_revoco && !sin_revoco) return;
    const float c = arco.centro, r = arco.radio, e = arco.arranque, t = arco.espesor;
    if (!(r > 0.0f && t > 0.0f) || !std::isfinite(c) || !std::isfinite(e)) return;
    // The stones sit on the ring's mean back, the circle of radius r + t: the voussoirs stand
    // out of it or fall short of it by 4 % of the ring at most (the keystone by 12 %), so a stone
    // on it touches them or leaves no more than a joint. Thinner than the ring, each stays behind
    // the voussoirs' faces where it touches them.
    const float dorso = r + t;
    const float cumbre = r + 1.12f * t;
    const float hondo = std::min(grosor + 0.024f, hondo_anillo - 0.02f);
    const auto alto_dorso = [dorso](float x) {
        return std::sqrt(std::max(dorso * dorso - x * x, 0.0f));
    };
    // A course stone may stand at s apart from this arch: under the top, off building feet and
    // clear of every other cut.
    const auto libre = [&](float s, std::size_t k) {
        if (cerrado) s = motor::mates::resto(s, largo);
        const Hilada& h = hiladas[k];
        const float tope = coronacion(s);
        if (con_tope ? !(h.cima() <= tope + 0.001f) : !(h.y + h.h / 2.0f <= tope)) return false;
        for (const auto& [desde, hasta] : junto.dentro)
            if (desde < s && s < hasta) return false;
        return indice_huecos.cada_uno(huecos, s, [&](const Hueco& otro) {
            const std::optional<Arco> a = arco_de(otro);
            return (a && *a == arco) || otro.deja(s, h.y, h.h);
        });
    };

    for (std::size_t k = 0; k < hiladas.size(); ++k) {
        const float z0 = hiladas[k].y - e, z1 = z0 + hiladas[k].h;
        if (!(z0 > -0.001f && z0 < cumbre)) continue;
        for (const float lado : {-1.0f, 1.0f}) {
            // Where the course stops beside the ring on this side.
            std::optional<float> tope;
            for (const Tira& tira : tramos[k]) {
                const float u = lado < 0.0f ? tira.hasta : tira.desde;
                const float dx = lado * (u - c);
                if (dx > -0.001f && dx < r + t + 0.1f && (!tope || dx < *tope)) tope = dx;
            }
            if (!tope) continue;
            const float X = std::max(*tope, 0.0f);
            // Where the ring is steep beside the course the gap is cut into low rows, else the
            // course is one row; each row is filled from the course's end in towards the crown by
            // stones on the ring's back, narrow where it slopes, so that no stone reaches more
            // than a few centimetres into the ring.
            const float pendiente_fuera = X / std::max(alto_dorso(X), 1e-3f);
            const int filas = pendiente_fuera > 1.0f
                                  ? std::clamp(static_cast<int>(std::ceil((z1 - z0) / 0.12f)), 1, 8)
                                  : 1;
            for (int f = 0; f < filas; ++f) {
                const float za = z0 + (z1 - z0) * static_cast<float>(f) / static_cast<float>(filas);
                const float zb =
                    z0 + (z1 - z0) * static_cast<float>(f + 1) / static_cast<float>(filas);
                // The ring reaches the row's top here: nothing to fill nearer the crown.
                const float fin_fila = alto_dorso(zb);
                float q = X;
                for (int i = 0; i < 32 && q > fin_fila + 0.01f; ++i) {
                    const float m = q / std::max(alto_dorso(q), 1e-3f);
                    const float ancho = std::clamp(0.05f / m, 0.07f, 0.35f);
                    float p = std::max(q - ancho, fin_fila);
                    if (p - fin_fila < 0.03f) p = fin_fila; // no sliver left at the crown side
                    const float fondo = std::clamp(alto_dorso((p + q) / 2.0f), za, zb);
                    if (fondo < zb - 0.015f) {
                        const float a = c + lado * q, b = c + lado * p;
                        if (!libre(a, k) || !libre(b, k)) break;
                        piezas.push_back(
                            poner_enjuta(std::min(a, b), std::max(a, b), e + fondo, e + zb, hondo));
                    }
                    q = p;
                }
            }
        }
    }
}

Pieza Tramo::poner_enjuta(float a, float b, float y0, float y1, float hondo) const {
    using namespace motor::mates;
    const glm::vec2 A = punto(a), B = punto(b);
    const glm::vec2 largo_ab = normalizar_o(B - A, direccion((a + b) / 2.0f));
    const glm::vec2 M = (A + B) / 2.0f;
    // Its own stream: the arch's other stones and the main stream are left as they were.
    azar::Azar propio =
        azar::Azar::con_sal(muro.semilla, azar::hash_punto({M.x, y0, M.y}, 1000.0f) ^ 0x5e1u);
    const float junta = tipo->junta[0] + (tipo->junta[1] - tipo->junta[0]) * propio.unidad();
    const float giro_y = propio.entre(-0.004f, 0.004f);
    const float giro_x = propio.entre(-0.003f, 0.003f);
    const float giro_z = propio.entre(-0.003f, 0.003f);
    const std::uint32_t v = propio.sacar();
    Pieza p{};
    p.variante = base_juego + kit::SILLAR_HONDO + v % 6u;
    p.posicion = {M.x, (y0 + y1) / 2.0f - 0.03f, M.y};
    p.escala = {std::max(glm::length(B - A) - junta, 0.04f), std::max(y1 - y0 - junta, 0.04f),
                std::max(hondo, 0.04f)};
    p.rotacion = unitario(guinada(largo_ab) * sacudida(giro_y, giro_x, giro_z));
    p.color = tipo->tono(propio);
    return p;
}

// --- sills ------------------------------------------------------------------------------------

void Tramo::poner_alfeizares() {
    // A free wall's face stones leave the core between them; under a window its top would show
    // as a dark strip along the sill. Slabs through the wall, just under the face stones' tops,
    // close it. Building walls get their sills from the joinery.
    if (con_revoco) return;
    const float bajo_cara = 0.5f * tipo->junta[1] + 0.003f;
    for (const RectoEn& r : rectos) {
        const float v = r.recto.alfeizar;
        if (!(v > 0.2f) || !(r.desde < r.hasta)) continue;
        std::optional<std::size_t> k;
        for (std::size_t i = 0; i < hiladas.size() && !k; ++i)
            if (std::fabs(hiladas[i].cima() - v) < 0.001f) k = i;
        if (!k) continue;
        const float cima = v - bajo_cara;
        const float alto = std::min(std::max(hiladas[*k].h - 0.02f, 0.06f), 0.2f);
        const float desde = r.desde - 0.05f, hasta = r.hasta + 0.05f;
        float x = desde;
        for (int n = 0; n < 64 && x < hasta - 0.02f; ++n) {
            const float medio = (x + hasta) / 2.0f;
            azar::Azar propio = azar::Azar::con_sal(
                muro.semilla, azar::hash_posicion(motor::mates::redondear_i64(1000.0 * medio),
                                                  motor::mates::redondear_i64(1000.0 * v), 0x51));
            float e = x + tamano_piedra * (0.9f + 0.45f * propio.unidad());
            e = hasta - e < 0.4f * tamano_piedra ? hasta : std::min(e, hasta);
            e = acortar(x, e);
            Pieza p = piedra_en(propio, x, e, cima - alto, alto, grosor - 0.04f, 0.0f, 0.1f);
            p.variante = kit::losa_primera(menudas) + propio.sacar() % 3u;
            piezas.push_back(p);
            x = e;
        }
    }
}

} // namespace muros
