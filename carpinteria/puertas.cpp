/*
 * Lays a boarded door or a two-leaf gate in a wall opening as kit pieces, each giving a variant, a
 * centre, a size in metres, a rotation and a colour. `puerta` hands off to `porton` for larger
 * sizes or marked openings; both check the opening with `cabe_puerta`, derive shared heights and
 * depth with `medidas`, lay boards with `tabla`, then ledges, iron and, last, the lintel and sill.
 * Every random choice comes from one stream seeded by `semilla`, so the order of draws fixes the
 * result: inserting or moving a draw changes every piece after it.
 */
#include "carpinteria/carpinteria.hpp"
#include "carpinteria/comun.hpp"
#include "carpinteria/kit.hpp"
#include "motor/mates.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace carpinteria {

using motor::piezas::Pieza;
using muros::azar::Azar;
using namespace comun;

namespace {

// The measures doors and gates share.
struct Hoja {
    float b0; // bottom of the boards
    float H;  // board height below the head, 1 cm into the lintel
    float E;  // depth of the door plane along the normal, 0.16 m inside the outer face
};

// The head drops a further 6.5 cm when the opening has neither mark. Example: sill 0, lintel 2.1,
// unmarked, gives b0 0.008 and H 2.045.
Hoja medidas(const muros::VanoPuesto& v) {
    const float s0 = v.alfeizar;
    return {s0 + 0.008f, v.dintel - (v.marca_a || v.marca_b ? 0.0f : 0.065f) - s0 + 0.01f,
            v.grosor / 2.0f - 0.16f};
}

// The number of boards across a width: the nearest whole number of 0.17 m boards, at least 3.
// Widths are bounded (MEDIDA_MAXIMA), so the count is too.
std::uint32_t tablas_en(float ancho) {
    // Rounding to nearest: 0.94 m gives 5.53 boards, so 6.
    return static_cast<std::uint32_t>(
        std::max<std::int64_t>(motor::mates::redondear_i64(static_cast<double>(ancho / 0.17f)), 3));
}

// One board with its seven draws. `lugar` places (distance along the run, depth, height).
template <class Lugar>
Pieza tabla(Azar& azar, const Lugar& lugar, glm::quat giro_hoja, float x, float bw, float Hb,
            const Hoja& m, glm::vec3 P) {
    // Boards end up to 12 mm short of the head so their tops look uneven.
    const float h = Hb - 0.012f * azar.unidad();
    const float delta = 0.004f * azar.unidad() - 0.002f;
    const std::uint32_t variante = kit::LARGA + (azar.sacar() & 3u);
    const float rho = 0.008f * azar.unidad() - 0.004f;
    const float psi = 0.02f * azar.unidad() - 0.01f;
    const glm::vec3 color = variar(azar, P);
    // The centre sits half the 0.045 m thickness behind `E`, so each board's outer face lies on
    // the door plane (within the ±2 mm `delta`).
    return {variante,
            lugar(x, m.E - 0.0225f + delta, m.b0 + h / 2.0f),
            {bw, h, 0.045f},
            giro_hoja * rz(rho) * ry(psi),
            color};
}

bool cabe_puerta(const muros::VanoPuesto& v) {
    return se_puede(v) && v.ancho >= PUERTA_MINIMA && medidas(v).H >= PUERTA_MINIMA_ALTA;
}

} // namespace

Carpinteria puerta(const muros::VanoPuesto& v, std::uint64_t semilla, std::size_t madera,
                   Tamano tamano, glm::vec2 fuera) {
    // Sizes above index 1 and marked openings are gates.
    if (tamano.indice() > 1 || v.marca_a || v.marca_b) return porton(v, semilla, madera, fuera);
    Carpinteria r;
    if (!cabe_puerta(v)) return r;
    Azar azar = Azar::nuevo(semilla);
    const glm::vec3 P = pintura(madera);
    const glm::vec2 n = normal(fuera), a = a_lo_largo(n);
    const glm::quat F = giro(n);
    const Hoja m = medidas(v);
    const float W = v.ancho;
    auto lugar = [&](float x, float z, float y) { return en(v.centro + a * x + n * z, y); };

    // The boards overhang the opening by 2 cm on each side.
    const float Wt = W + 0.04f;
    const std::uint32_t nb = tablas_en(Wt);
    // Board width shares the leaf with 5 mm gaps. Example: W 0.9, Wt 0.94, 6 boards, bw (0.94 −
    // 0.025) / 6 = 0.1525.
    const float bw = (Wt - static_cast<float>(nb - 1) * 0.005f) / static_cast<float>(nb);
    for (std::uint32_t j = 0; j < nb; ++j)
        r.piezas.push_back(tabla(azar, lugar, F,
                                 bw / 2.0f - Wt / 2.0f + static_cast<float>(j) * (bw + 0.005f), bw,
                                 m.H, m, P));

    // `sigma` picks the hinge side: the straps sit on the +sigma edge, the knocker on the −sigma
    // edge.
    const float sigma = azar.unidad() >= 0.5f ? -1.0f : 1.0f;
    const float yl = m.b0 + 0.24f + (0.02f * azar.unidad() - 0.01f);
    const float yh = m.b0 + m.H - 0.26f + (0.02f * azar.unidad() - 0.01f);

    // The brace rises from the hinge side at the lower ledge to the latch side at the upper.
    const float hx = sigma * ((W - 0.06f) / 2.0f - 0.07f);
    // The brace runs from x = hx just above the lower ledge to x = −hx just below the upper one,
    // 6.5 cm clear of each ledge's centre; its length is that span plus 4 cm and `atan2` turns its
    // local X onto it.
    const float dx = -2.0f * hx, dy = (yh - 0.065f) - (yl + 0.065f);
    {
        const std::uint32_t variante = kit::LISTON + azar.sacar() % 3;
        const glm::vec3 color = variar(azar, P) * 0.97f;
        r.piezas.push_back({variante,
                            lugar(0.0f, m.E + 0.0144f, (yl + yh) / 2.0f),
                            {std::sqrt(dx * dx + dy * dy) + 0.04f, 0.12f, 0.0288f},
                            F * rz(std::atan2(dy, dx)),
                            color});
    }
    // The strap's knuckle (its −X end) goes to the hinge edge.
    const glm::quat T = sigma > 0.0f ? rz(PI) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    for (const float y : {yl, yh}) {
        const std::uint32_t variante = kit::LISTON + azar.sacar() % 3;
        const float rho = 0.012f * azar.unidad() - 0.006f;
        const glm::vec3 color = variar(azar, P) * 0.95f;
        // Drawn before the ledge is pushed, though only the strap uses it; moving this draw shifts
        // the stream.
        const float Ls = W * (0.6f + 0.060000002f * azar.unidad());
        const glm::quat jitter = sacudida(azar, 0.02f);
        r.piezas.push_back({variante,
                            lugar(0.0f, m.E + 0.016f, y),
                            {W - 0.06f, 0.13f, 0.032f},
                            F * rz(rho),
                            color});
        // The strap's outer end stops 5 mm short of the hinge edge; it is 60–66 % of the door
        // width.
        r.piezas.push_back({kit::FLEJE,
                            lugar(sigma * (W / 2.0f - 0.005f - Ls / 2.0f), m.E + 0.036f, y),
                            {Ls, 0.05f, 0.022f},
                            F * T * jitter,
                            HIERRO});
    }
    {
        const glm::quat jitter = sacudida(azar, 0.1f);
        // The knocker hangs 0.16 m in from the latch edge, 1 m above the foot of the boards.
        r.piezas.push_back({kit::ALDABA,
                            lugar(-sigma * (W / 2.0f - 0.16f), m.E + 0.011f, m.b0 + 1.0f),
                            {0.095f, 0.115f, 0.022f},
                            F * jitter,
                            HIERRO});
    }
    // Drawn last, so it uses whatever the stream holds after every door piece.
    const std::vector<Pieza> dy_ = dintel_y_alfeizar(v, azar, fuera);
    r.piezas.insert(r.piezas.end(), dy_.begin(), dy_.end());
    return r;
}

Carpinteria porton(const muros::VanoPuesto& v, std::uint64_t semilla, std::size_t madera,
                   glm::vec2 fuera) {
    Carpinteria r;
    if (!cabe_puerta(v)) return r;
    Azar azar = Azar::nuevo(semilla);
    const glm::vec3 P = pintura(madera);
    const glm::vec2 n = normal(fuera);
    const Hoja m = medidas(v);
    const float W = v.ancho;
    // Arch radius, half the opening plus 1 cm; only used when `marca_b` is set.
    const float R = W / 2.0f + 0.01f;
    // The top ledge sits this far below the board height: 0.12 m under an arch, 0.3 m otherwise.
    const float o = v.marca_b ? -0.12f : -0.3f;
    const float Ht = v.marca_b ? m.H + R : m.H;
    const glm::vec2 C = v.centro;

    for (int hoja = 0; hoja < 2; ++hoja) {
        const glm::vec2 J = hoja == 0 ? v.izquierda : v.derecha;
        // `d` points from the leaf's jamb to the middle, falling back to the opening's direction
        // when they coincide.
        const glm::vec2 d = motor::mates::normalizar_o(C - J, v.direccion);
        glm::vec2 nl(d.y, -d.x);
        // The leaf's normal is flipped to face the same side as the outward normal `n`.
        if (glm::dot(nl, n) < 0.0f) nl = -nl;
        nl = motor::mates::normalizar_o(nl, {0.0f, 1.0f});
        const glm::quat Fl = giro(nl);
        const glm::vec2 a_hoja(nl.y, -nl.x);
        // X: distance from the opening's middle towards the jamb.
        auto lugar = [&](float X, float z, float y) { return en(C - X * d + z * nl, y); };
        // Leaf width: jamb to middle plus 2 cm.
        const float Wl = glm::length(J - C) + 0.02f;

        const std::uint32_t nb = tablas_en(Wl);
        const float bw = (Wl - static_cast<float>(nb - 1) * 0.005f) / static_cast<float>(nb);
        for (std::uint32_t j = 0; j < nb; ++j) {
            const float desde = static_cast<float>(j) * (bw + 0.005f);
            float Hb = m.H;
            // Under an arch each board gains the circle's height at its edge nearest the middle.
            // Example: R 1.01, desde 0.5 gives 0.8775 m more. `x` is clamped to R so the root
            // never goes negative.
            if (v.marca_b) {
                const float x = std::min(desde, R);
                Hb += std::sqrt(R * R - x * x);
            }
            // The extra 2.5 mm is half of the 5 mm gap at the meeting joint.
            r.piezas.push_back(tabla(azar, lugar, Fl, bw / 2.0f + desde + 0.0025f, bw, Hb, m, P));
        }

        // Three ledges: 0.26 m above the foot, one near the middle, one at H + o, each jittered by
        // up to ±12 mm.
        const float y1 = m.b0 + 0.26f + (0.024f * azar.unidad() - 0.012f);
        const float y2 = m.b0 + (m.H + o + 0.26f) / 2.0f + (0.024f * azar.unidad() - 0.012f);
        const float y3 = m.b0 + m.H + o + (0.024f * azar.unidad() - 0.012f);
        // Nails per row, one every 0.105 m after 12 cm of margin; a narrow leaf gives a negative
        // count, held at 0. Example: Wl 1.02 gives floor(8.57) = 8.
        const float clavos = std::floor((Wl - 0.12f) / 0.105f);
        const auto nn = clavos > 0.0f ? static_cast<std::uint32_t>(clavos) : 0u;
        // Turned half a turn when the jamb lies along the leaf's +X, so the knuckle (−X) ends at
        // the jamb.
        const glm::quat T =
            glm::dot(a_hoja, J - C) > 0.0f ? rz(PI) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);

        for (const float y : {y1, y2, y3}) {
            {
                const std::uint32_t variante = kit::LISTON + azar.sacar() % 3;
                const float rho = 0.012f * azar.unidad() - 0.006f;
                const glm::vec3 color = variar(azar, P) * 0.95f;
                r.piezas.push_back({variante,
                                    lugar(Wl / 2.0f - 0.0175f, m.E + 0.017f, y),
                                    {Wl - 0.1f, 0.15f, 0.034f},
                                    Fl * rz(rho),
                                    color});
            }
            {
                const float Ls = Wl * (0.78f + 0.060000002f * azar.unidad());
                const glm::quat jitter = sacudida(azar, 0.02f);
                r.piezas.push_back({kit::FLEJE,
                                    lugar(Wl - 0.0075f - Ls / 2.0f, m.E + 0.038f, y),
                                    {Ls, 0.06f, 0.022f},
                                    Fl * T * jitter,
                                    HIERRO});
            }
            // Two rows of nails, 5 cm above and below each ledge's centre.
            for (const float fila : {y - 0.05f, y + 0.05f})
                for (std::uint32_t k = 0; k < nn; ++k) {
                    const float xj = 0.012f * azar.unidad() - 0.006f;
                    const float yj = 0.008f * azar.unidad() - 0.004f;
                    const glm::quat jitter = sacudida(azar, 0.16f);
                    // Nails are spread evenly over Wl − 0.14 m, 7 cm in from each end, plus
                    // jitter.
                    const float X =
                        (Wl - 0.14f) * (static_cast<float>(k) + 0.5f) / static_cast<float>(nn) +
                        0.07f + xj + 0.0025f;
                    r.piezas.push_back({kit::CLAVO,
                                        lugar(X, m.E + 0.038f, fila + yj),
                                        {0.026f, 0.026f, 0.012f},
                                        Fl * jitter,
                                        HIERRO});
                }
        }
        {
            const glm::quat jitter = sacudida(azar, 0.1f);
            r.piezas.push_back({kit::ALDABA,
                                lugar(0.1425f, m.E + 0.011f, m.b0 + 1.05f),
                                {0.095f, 0.115f, 0.022f},
                                Fl * jitter,
                                HIERRO});
        }
        // Only after the second leaf: a vertical strip centred on the meeting joint, tall enough
        // to cover an arch's peak.
        if (hoja == 1) {
            const std::uint32_t variante = kit::LISTON + azar.sacar() % 3;
            const float giro_ = 0.008f * azar.unidad() - 0.004f;
            const glm::vec3 color = variar(azar, P) * 0.93f;
            r.piezas.push_back({variante,
                                lugar(0.0025f, m.E + 0.012f, m.b0 + (Ht - 0.03f) / 2.0f),
                                {Ht - 0.03f, 0.075f, 0.024f},
                                Fl * rz(PI / 2.0f + giro_),
                                color});
        }
    }
    const std::vector<Pieza> dy_ = dintel_y_alfeizar(v, azar, fuera);
    r.piezas.insert(r.piezas.end(), dy_.begin(), dy_.end());
    return r;
}

} // namespace carpinteria
