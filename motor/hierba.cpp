/*
 * Picks which grass tiles to draw and at what level, and builds the index lists that draw them.
 * teselas_visibles clips a window of ALCANCE around the eye to the grass area and keeps the tiles
 * near enough and not wholly outside the view planes, filed into eight levels by distance.
 * recuento turns per-level tile counts and a drawn instance count into totals. indices_mata makes
 * one tuft's triangle list, and indices_instancia repeats it for MATAS_INSTANCIA tufts, each
 * VERTICES_MATA vertices further on.
 */
#include "motor/hierba.hpp"

#include "motor/mates.hpp"

#include <algorithm>
#include <cmath>

namespace motor::hierba {

Teselas teselas_visibles(const glm::mat4& vp, glm::vec3 ojo, glm::vec4 area) {
    Teselas t;
    bool finito = std::isfinite(ojo.x) && std::isfinite(ojo.y) && std::isfinite(ojo.z);
    for (int c = 0; c < 4; ++c) {
        finito = finito && std::isfinite(area[c]);
        for (int f = 0; f < 4; ++f) finito = finito && std::isfinite(vp[c][f]);
    }
    // Any NaN or infinity in the eye, the area or the matrix gives empty lists instead of
    // meaningless bounds.
    if (!finito) return t;
    const float x0 = std::max(ojo.x - ALCANCE, area.x), x1 = std::min(ojo.x + ALCANCE, area.z);
    const float z0 = std::max(ojo.z - ALCANCE, area.y), z1 = std::min(ojo.z + ALCANCE, area.w);
    // Written negated so that NaN bounds also return empty.
    if (!(x0 <= x1) || !(z0 <= z1)) return t;
    // Saturated, the bounds stay in range; a window out past the integer range lists nothing.
    const std::int64_t i0 = mates::a_i32(std::floor(x0 * 0.25f));
    const std::int64_t i1 = mates::a_i32(std::ceil(x1 * 0.25f));
    const std::int64_t j0 = mates::a_i32(std::floor(z0 * 0.25f));
    const std::int64_t j1 = mates::a_i32(std::ceil(z1 * 0.25f));
    if (i1 - i0 > 64 || j1 - j0 > 64) return t; // only where floats have lost the metre

    // Rows of the matrix: glm is column-major, m[c][f].
    const auto fila = [&](int f) { return glm::vec4(vp[0][f], vp[1][f], vp[2][f], vp[3][f]); };
    const glm::vec4 r0 = fila(0), r1 = fila(1), r2 = fila(2), r3 = fila(3);
    // Left, right, bottom, top and far planes taken from the matrix rows; there is no near plane,
    // so tiles around and behind the eye are not cut by it.
    const std::array<glm::vec4, 5> planos{r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 - r2};

    const float y = std::clamp(ojo.y, 0.0f, ALTO_HIERBA);
    for (std::int64_t j = j0; j < j1; ++j) {
        for (std::int64_t i = i0; i < i1; ++i) {
            const float bx0 = float(i) * LADO_TESELA - MARGEN_TESELA;
            const float bx1 = float(i) * LADO_TESELA + LADO_TESELA + MARGEN_TESELA;
            const float bz0 = float(j) * LADO_TESELA - MARGEN_TESELA;
            const float bz1 = float(j) * LADO_TESELA + LADO_TESELA + MARGEN_TESELA;
            // The point of the tile's box, grown by MARGEN_TESELA and up to ALTO_HIERBA, closest
            // to the eye.
            const glm::vec3 cerca{std::clamp(ojo.x, bx0, bx1), y, std::clamp(ojo.z, bz0, bz1)};
            const float d = glm::length(ojo - cerca);
            if (!(d <= ALCANCE)) continue;
            bool dentro = true;
            for (const glm::vec4& p : planos) {
                // The box corner furthest along the plane's normal: if even it lies behind the
                // plane, the whole box does.
                const float px = p.x >= 0.0f ? bx1 : bx0;
                const float py = p.y >= 0.0f ? ALTO_HIERBA : 0.0f;
                const float pz = p.z >= 0.0f ? bz1 : bz0;
                if (p.x * px + p.y * py + p.z * pz + p.w < 0.0f) {
                    dentro = false;
                    break;
                }
            }
            if (!dentro) continue;
            // The level is floor(CAIDA·log2(d/PLENA)), 0 within PLENA. For example, d = 4·PLENA
            // gives floor(2·CAIDA).
            const float n = std::floor(-std::log2(std::pow(PLENA / std::max(d, PLENA), CAIDA)));
            const std::size_t nivel = std::size_t(std::clamp(mates::a_i32(n), 0, 7));
            // Past MAX_TESELAS, a level drops the rest, in row order (j, then i).
            if (t[nivel].size() < MAX_TESELAS)
                t[nivel].push_back({std::int32_t(i), std::int32_t(j)});
        }
    }
    return t;
}

Recuento recuento(const std::array<std::uint32_t, NIVELES>& cuantas, std::uint32_t instancias) {
    Recuento r;
    for (std::size_t l = 0; l < NIVELES; ++l) {
        r.teselas += cuantas[l];
        r.candidatas += cuantas[l] * matas_de_nivel(l);
    }
    r.dibujadas = std::min(instancias, MAX_MATAS);
    r.briznas = BRIZNAS * r.dibujadas;
    r.triangulos = r.dibujadas * INDICES_MATA / 3;
    return r;
}

std::array<std::uint32_t, INDICES_MATA> indices_mata() {
    std::array<std::uint32_t, INDICES_MATA> s{};
    std::size_t n = 0;
    for (std::uint32_t b = 0; b < BRIZNAS; ++b) {
        // Seven vertices and 15 indices per blade: quads k..k+3 and k+2..k+5, then the tip
        // triangle k+4, k+5, k+6.
        const std::uint32_t k = 7 * b;
        for (const std::uint32_t v : {k, k + 1, k + 3, k, k + 3, k + 2, k + 2, k + 3, k + 5, k + 2,
                                      k + 5, k + 4, k + 4, k + 5, k + 6})
            s[n++] = v;
    }
    return s;
}

std::vector<std::uint16_t> indices_instancia() {
    const auto una = indices_mata();
    std::vector<std::uint16_t> s;
    s.reserve(std::size_t{MATAS_INSTANCIA} * INDICES_MATA);
    for (std::uint32_t j = 0; j < MATAS_INSTANCIA; ++j)
        for (const std::uint32_t v : una) s.push_back(std::uint16_t(VERTICES_MATA * j + v));
    return s;
}

} // namespace motor::hierba
