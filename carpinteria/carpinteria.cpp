/*
 * Builds the joinery of a window for a placed wall opening. After the opening passes se_puede,
 * each leaf gets a frame, an optional mullion and transom, casement battens and a glass mesh. Then
 * the lintel and sill beams and the shutters are added for the whole opening. One Azar seeded from
 * semilla is drawn from in a fixed order through marco, vidrio, dintel_y_alfeizar and
 * contraventanas, so adding or reordering a draw changes every later piece. Marco carries the
 * leaf's centre, axes, pivot height and tilt, which place both the pieces and the glass vertices.
 */
#include "carpinteria/carpinteria.hpp"

#include "carpinteria/comun.hpp"
#include "carpinteria/kit.hpp"
#include "motor/mates.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <utility>

namespace carpinteria {

using motor::piezas::Pieza;
using muros::azar::Azar;
using namespace comun;

glm::vec3 pintura(std::size_t madera) {
    // An out-of-range wood index falls back to entry 0. The sRGB colour is returned linearised.
    return motor::mates::srgb_a_lineal(MADERAS[madera < MADERAS.size() ? madera : 0].srgb);
}

// Appends the other carpentry's pieces and merges its mesh into this one.
void Carpinteria::juntar(Carpinteria otra) {
    piezas.insert(piezas.end(), otra.piezas.begin(), otra.piezas.end());
    malla.juntar(otra.malla);
}

namespace {

constexpr float LEJOS = 1e6f; // no opening lies farther than this from the origin, metres

bool punto_sano(glm::vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) < LEJOS &&
           std::abs(p.y) < LEJOS;
}

bool vector_sano(glm::vec2 d) {
    return std::isfinite(d.x) && std::isfinite(d.y);
}

bool medida_sana(float x) {
    // NaN fails both comparisons, so it is rejected.
    return x > 0.0f && x <= MEDIDA_MAXIMA;
}

bool tramo_sano(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 da, glm::vec2 db, glm::vec2 d,
                float ancho) {
    // Checks the segment's ends and centre, its three directions and its width.
    return punto_sano(a) && punto_sano(b) && punto_sano(c) && vector_sano(da) && vector_sano(db) &&
           vector_sano(d) && medida_sana(ancho);
}

} // namespace

bool se_puede(const muros::VanoPuesto& v) {
    // Every half that the opening carries must pass too. Then the sill must be finite and bounded,
    // the height dintel − alfeizar must be positive and bounded, and grosor must lie in [0,
    // MEDIDA_MAXIMA]; a NaN grosor fails.
    if (!tramo_sano(v.izquierda, v.derecha, v.centro, v.direccion_izquierda, v.direccion_derecha,
                    v.direccion, v.ancho))
        return false;
    if (v.mitades)
        for (const muros::MitadVano& m : *v.mitades)
            if (!tramo_sano(m.inicio, m.fin, m.centro, m.direccion_inicio, m.direccion_fin,
                            m.direccion, m.ancho))
                return false;
    return std::isfinite(v.alfeizar) && std::abs(v.alfeizar) < LEJOS &&
           medida_sana(v.dintel - v.alfeizar) && v.grosor >= 0.0f && v.grosor <= MEDIDA_MAXIMA;
}

Pieza marco(const Marco& m, Azar& azar, glm::vec3 local, bool vertical, float largo,
            glm::vec2 seccion, std::uint32_t base, glm::vec3 color) {
    // The draws come in this order: variant, twist, brightness. Callers rely on it for
    // reproducible output.
    const std::uint32_t variante = base + azar.sacar() % 3;
    const float gamma = 0.016f * azar.unidad() - 0.008f;
    const float b = 0.95f + 0.099999964f * azar.unidad();
    const float c = std::cos(m.inclinacion), s = std::sin(m.inclinacion);
    // Rotates the local (x, y) about the point at pivot height by the tilt, within the wall plane.
    // x is then laid out along a and z along n.
    const float x = local.x * c - (local.y - m.pivote) * s;
    const float y = m.pivote + local.x * s + (local.y - m.pivote) * c;
    // Combines the facing, the tilt, a quarter turn for vertical members and the small random
    // twist.
    const glm::quat r = giro(m.n) * rz(m.inclinacion) * rz(vertical ? PI / 2.0f : 0.0f) * rz(gamma);
    return {variante,
            en(m.centro + m.a * x + m.n * local.z, y),
            {largo, seccion.x, seccion.y},
            r,
            color * b};
}

std::vector<Pieza> dintel_y_alfeizar(const muros::VanoPuesto& v, Azar& azar, glm::vec2 fuera) {
    std::vector<Pieza> r;
    if (!se_puede(v)) return r;
    const glm::vec2 n = normal(fuera), a = a_lo_largo(n);
    // How far the opening's centre sits off the midpoint of its chord, which is nonzero on a
    // curved wall.
    const glm::vec2 sagita = v.centro - (v.izquierda + v.derecha) * 0.5f;
    auto viga = [&](float y0, float h, float e) {
        const float largo = v.ancho + 0.16f;
        // A sagitta grows with the square of the chord, so the beam's chord, 0.16 m longer, scales
        // it by k². The width floor of 0.1 keeps k bounded. For a 1 m opening, k² = 1.16² ≈ 1.35.
        const float k = largo / std::max(v.ancho, 0.1f);
        const glm::vec2 s = k * k * sagita;
        // Half the scaled sagitta deepens the beam so that it still spans the curve.
        const float q = glm::length(s) / 2.0f;
        const float j = 0.02f * azar.unidad() - 0.01f;
        const float alfa = 0.024f * azar.unidad() - 0.012f;
        const float beta = 0.02f * azar.unidad() - 0.01f;
        const std::uint32_t variante = kit::VIGA + azar.sacar() % 3;
        const glm::vec3 color = variar(azar, MADERA_LINEAL);
        r.push_back({variante,
                     en(v.centro - s * 0.5f + a * j + n * ((e - q) / 2.0f), y0 + h / 2.0f),
                     {largo, h, q + e + v.grosor},
                     giro(n) * rz(alfa) * ry(beta),
                     color});
    };
    // The lintel is skipped when either mark is set. The sill beam is added only above 0.2 m.
    if (!v.marca_a && !v.marca_b) viga(v.dintel - 0.065f, 0.065f, 0.035f);
    if (v.alfeizar > 0.2f) viga(v.alfeizar - 0.05f + 0.004f, 0.05f, 0.08f);
    return r;
}

namespace {

// Keeps the part of a convex polygon where the coordinate `eje` (0 x, 1 y), times `signo`, is at
// most `limite`; a point on the boundary counts as inside.
std::vector<glm::vec2> recortar(const std::vector<glm::vec2>& p, int eje, float signo,
                                float limite) {
    std::vector<glm::vec2> r;
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Walks each edge from the previous vertex, wrapping round, to the current one.
        const glm::vec2 a = p[(i + n - 1) % n], b = p[i];
        const float da = signo * a[eje] - limite, db = signo * b[eje] - limite;
        const bool dentro_a = da <= 0.0f, dentro_b = db <= 0.0f;
        if (dentro_b) {
            // Entering the kept side: the crossing point, then the vertex. da and db have opposite
            // signs, so da − db is not zero.
            if (!dentro_a) r.push_back(a + (b - a) * (da / (da - db)));
            r.push_back(b);
        } else if (dentro_a) {
            // Leaving it: only the crossing point.
            r.push_back(a + (b - a) * (da / (da - db)));
        }
    }
    return r;
}

// The backing's colour and the two glass tints mixed per vertex below.
constexpr glm::vec3 RESPALDO{0.16264722f, 0.11280479f, 0.14731899f};
constexpr glm::vec3 VIDRIO_CLARO{0.71056664f, 0.67385954f, 0.78741235f};
constexpr glm::vec3 VIDRIO_OSCURO{0.50707865f, 0.4338796f, 0.4623614f};

// The glass of one casement pane: the dark backing quad, then the leaded diamonds clipped to the
// field, each with one brightness draw.
motor::malla::Malla vidrio(const Marco& m, Azar& azar, float xi, float yc, float gw, float gh,
                           float zg, float zd) {
    motor::malla::Malla malla;
    const glm::vec3 normal3 = en(m.n, 0.0f);
    const float c = std::cos(m.inclinacion), s = std::sin(m.inclinacion);
    auto punto = [&](float x, float y, float z) {
        const float x1 = x * c - (y - m.pivote) * s;
        const float y1 = m.pivote + x * s + (y - m.pivote) * c;
        return en(m.centro + m.a * x1 + m.n * z, y1);
    };
    // The backing is one quad at depth zg spanning the whole field, ±gw by ±gh, drawn as two
    // triangles.
    for (const glm::vec2 q :
         {glm::vec2(-gw, -gh), glm::vec2(gw, -gh), glm::vec2(gw, gh), glm::vec2(-gw, gh)})
        malla.vertices.push_back({punto(xi + q.x, yc + q.y, zg), normal3, RESPALDO});
    malla.indices = {0, 1, 2, 0, 2, 3};

    // A field narrower than the lead strip holds no glass (every diamond would clip away).
    if (!(gw - 0.01f >= 0.0f && gh - 0.01f >= 0.0f)) return malla;
    // gw and gh are half-sizes. Diamonds are hx wide on each side of their centre and 1.45 times
    // as tall.
    const float hx = gw / 2.0f, hy = 1.45f * hx;
    // hx·hy / √(hx² + hy²) is the distance from a diamond's centre to its edge. Scaling by f moves
    // each edge inward 0.01, leaving the lead line between diamonds.
    const float f = 1.0f - 0.01f / (hx * hy / std::sqrt(hx * hx + hy * hy));
    const auto filas = static_cast<int>(std::ceil(gh / hy));
    // One row beyond ⌈gh / hy⌉ on each side, and columns out to 3·hx = 1.5·gw, cover the field
    // before clipping.
    for (int r = -(filas + 1); r <= filas + 1; ++r)
        for (int col = -3; col <= 3; ++col) {
            // Only cells where r + col is even hold a diamond, so neighbours interlock. A negative
            // odd sum gives −1 here and is skipped as well.
            if ((r + col) % 2 != 0) continue;
            const glm::vec2 o(static_cast<float>(col) * hx, static_cast<float>(r) * hy);
            std::vector<glm::vec2> p{o + glm::vec2(f * hx, 0.0f), o + glm::vec2(0.0f, f * hy),
                                     o + glm::vec2(-f * hx, 0.0f), o + glm::vec2(0.0f, -f * hy)};
            // Clips to the field inset by the 0.01 lead strip on all four sides.
            p = recortar(p, 0, 1.0f, gw - 0.01f);
            p = recortar(p, 0, -1.0f, gw - 0.01f);
            p = recortar(p, 1, 1.0f, gh - 0.01f);
            p = recortar(p, 1, -1.0f, gh - 0.01f);
            if (p.size() < 3) continue;
            // Only diamonds that survive clipping draw a brightness, so the field's size changes
            // how many draws later pieces see.
            const float b = 0.95f + 0.089999974f * azar.unidad();
            const auto base = static_cast<std::uint32_t>(malla.vertices.size());
            for (const glm::vec2 q : p) {
                // s1 brightens toward the top of the field. s2 adds a diagonal band that peaks
                // where 0.9·x/(2gw) + y/(2gh) = 0.1.
                const float s1 =
                    std::pow(motor::mates::acotar(q.y / (2.0f * gh) + 0.5f, 0.0f, 1.0f), 1.4f);
                const float s2 = std::pow(std::max(1.0f - 4.0f * std::abs(0.9f * q.x / (2.0f * gw) +
                                                                          q.y / (2.0f * gh) - 0.1f),
                                                   0.0f),
                                          1.5f);
                const float sc = 0.45f * s1 + 0.3f * s2;
                malla.vertices.push_back({punto(xi + q.x, yc + q.y, zd), normal3,
                                          b * (sc * VIDRIO_CLARO + (1.0f - sc) * VIDRIO_OSCURO)});
            }
            // A fan works because the clipped diamond stays convex.
            for (std::uint32_t i = 1; i + 1 < p.size(); ++i)
                malla.indices.insert(malla.indices.end(), {base, base + i, base + i + 1});
        }
    return malla;
}

} // namespace

Carpinteria ventana(const muros::VanoPuesto& v, std::uint64_t semilla, std::size_t madera,
                    Tamano tamano, glm::vec2 fuera) {
    // The plain window asks for 2 shutters.
    return ventana_con(v, semilla, madera, tamano, 2, fuera);
}

Carpinteria ventana_con(const muros::VanoPuesto& v, std::uint64_t semilla, std::size_t madera,
                        Tamano tamano, std::uint32_t contraventanas_, glm::vec2 fuera) {
    Carpinteria r;
    if (!se_puede(v)) return r;
    Azar azar = Azar::nuevo(semilla);
    const glm::vec3 P = pintura(madera);
    const glm::vec2 n = normal(fuera), a = a_lo_largo(n);

    std::vector<muros::VanoPuesto> hojas;
    // An opening with two leaves is built as its two halves, each with its own frame.
    if (v.dos_hojas())
        hojas = {v.mitad(0), v.mitad(1)};
    else
        hojas = {v};

    const float s0 = v.alfeizar;
    // The glass height runs from the sill to the underside of the 0.065 m lintel, or to the full
    // dintel when marca_a is set, plus 0.006.
    const float t = v.dintel - (v.marca_a ? 0.0f : 0.065f) - s0 + 0.006f;
    const float p = s0 + t / 2.0f;
    // Odd size indices get a transom.
    const bool travesano = tamano.indice() % 2 == 1;
    // A leaf too small to hold a casement (its rails and stiles would have no length) gets no
    // window at all.
    if (!(t >= VENTANA_MINIMA)) return r;
    for (const muros::VanoPuesto& h : hojas)
        if (!(h.ancho >= VENTANA_MINIMA)) return r;

    for (const muros::VanoPuesto& h : hojas) {
        const float w = h.ancho, g = h.grosor;
        // Every leaf pivots about mid-height p of the whole opening.
        Marco m{h.centro, a, n, p, 0.0f};
        m.inclinacion = 0.05235988f * azar.unidad() - 0.02617994f;
        const glm::vec3 C = variar(azar, P);

        const float g1 = g / 2.0f - 0.08f;
        // The depths step back from the frame face: frame zf, casement battens zc, diamonds zd
        // just behind them, and backing zg further back.
        const float zf = g1 - 0.045f, zc = g1 - 0.032f, zd = zc - 0.004f, zg = zc - 0.01f;

        constexpr glm::vec2 SECCION_MARCO{0.07f, 0.09f}, SECCION_PARTELUZ{0.06f, 0.0855f};
        constexpr glm::vec2 SECCION_HOJA{0.035f, 0.04f};
        auto poner = [&](glm::vec3 local, bool vertical, float largo, glm::vec2 seccion,
                         std::uint32_t base) {
            r.piezas.push_back(marco(m, azar, local, vertical, largo, seccion, base, C));
        };
        // Two stiles of full height and two rails 0.11 shorter, so the rails fit between the
        // stiles.
        poner({-(w - 0.04f) / 2.0f, p, zf}, true, t, SECCION_MARCO, kit::MARCO);
        poner({(w - 0.04f) / 2.0f, p, zf}, true, t, SECCION_MARCO, kit::MARCO);
        poner({0.0f, s0 + 0.035f, zf}, false, w - 0.11f, SECCION_MARCO, kit::MARCO);
        poner({0.0f, s0 + t - 0.035f, zf}, false, w - 0.11f, SECCION_MARCO, kit::MARCO);

        // Leaves 0.55 m or wider are split into two casements by a mullion.
        const int nc = w >= 0.55f ? 2 : 1;
        if (nc == 2) poner({0.0f, p, zf}, true, t - 0.13f, SECCION_PARTELUZ, kit::MARCO);

        std::vector<std::pair<float, float>> panos;
        if (travesano) {
            // The transom sits 64 % of the way up the inner height, with a 0.03 m gap to each
            // pane.
            const float yt = s0 + 0.07f + 0.64f * (t - 0.14f);
            poner({0.0f, yt, zf}, false, w - 0.1f, SECCION_PARTELUZ, kit::MARCO);
            panos = {{s0 + 0.07f, yt - 0.03f}, {yt + 0.03f, s0 + t - 0.07f}};
        } else {
            panos = {{s0 + 0.07f, s0 + t - 0.07f}};
        }

        // For w = 0.8 with two casements, cw = (0.8 − 0.11 − 0.06) / 2 = 0.315. The centres below
        // then fall at xi = ±0.1875.
        const float cw = (w - 0.11f - (nc == 2 ? 0.06f : 0.0f)) / static_cast<float>(nc);
        for (const auto& [y1, y2] : panos) {
            const float ph = y2 - y1, yc = (y1 + y2) / 2.0f;
            for (int i = 0; i < nc; ++i) {
                const float xi =
                    cw / 2.0f - (w - 0.11f) / 2.0f + static_cast<float>(i) * (cw + 0.06f);
                poner({xi - (cw - 0.035f) / 2.0f, yc, zc}, true, ph, SECCION_HOJA, kit::LISTON);
                poner({xi + (cw - 0.035f) / 2.0f, yc, zc}, true, ph, SECCION_HOJA, kit::LISTON);
                poner({xi, yc - (ph - 0.035f) / 2.0f, zc}, false, cw - 0.07f, SECCION_HOJA,
                      kit::LISTON);
                poner({xi, yc + (ph - 0.035f) / 2.0f, zc}, false, cw - 0.07f, SECCION_HOJA,
                      kit::LISTON);
                // The glass half-sizes are inset 0.028 m inside the battens.
                r.malla.juntar(
                    vidrio(m, azar, xi, yc, (cw - 0.056f) / 2.0f, (ph - 0.056f) / 2.0f, zg, zd));
            }
        }
    }

    // The beams and shutters use the whole opening, not its halves, and continue the same Azar
    // after every leaf.
    const std::vector<Pieza> dy = dintel_y_alfeizar(v, azar, fuera);
    r.piezas.insert(r.piezas.end(), dy.begin(), dy.end());
    const std::vector<Pieza> cv = contraventanas(v, azar, P, contraventanas_, t, fuera);
    r.piezas.insert(r.piezas.end(), cv.begin(), cv.end());
    return r;
}

} // namespace carpinteria
