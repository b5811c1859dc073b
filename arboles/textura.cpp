/*
 * Paints the leaf atlas and builds its mip chain. `pintar_ramillete` places a spray of leaves by
 * rejection and paints it into one of four quarter tiles of a LADO × LADO canvas. `niveles` paints
 * all four tiles from one fixed seed, then halves the canvas level by level. At each level it
 * rescales alpha so the share of texels above one half matches level 0. Each level is encoded as
 * 8-bit sRGB by `a_imagen`.
 */
#include "arboles/textura.hpp"

#include "motor/mates.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace arboles::textura {
namespace {

// The canvas is a 2 × 2 grid of tiles, each TESELA texels on a side.
constexpr std::uint32_t TESELA = LADO / 2;
// Grey in linear units; each leaf's colour is this grey scaled by 0.92–1.05.
constexpr float GRIS_FONDO = 0.7f;

float suave(float x) {
    const float y = motor::mates::acotar(x, 0.0f, 1.0f);
    return y * y * (3.0f - 2.0f * y);
}

// Leaves placed by rejection inside an ellipse about (0.5, 0.6), kept apart, tips inside the tile.
std::vector<HojaPintada> colocar(muros::azar::Azar& azar, std::uint32_t limite) {
    std::vector<HojaPintada> hojas;
    for (int intento = 0; intento < 400 && hojas.size() < limite; ++intento) {
        const float ux = azar.unidad(), uy = azar.unidad();
        const glm::vec2 o(-0.3f + 0.6f * ux, -0.28f + 0.56f * uy);
        // Offsets outside the ellipse with semi-axes 0.3 and 0.28 are rejected.
        if (glm::length(glm::vec2(o.x / 0.3f, o.y / 0.28f)) > 1.0f) continue;
        const glm::vec2 b = glm::vec2(0.5f, 0.6f) + o;
        // Bases closer than 0.13 to an earlier leaf are rejected, and such an attempt still uses
        // up its draws.
        const bool cerca = std::any_of(hojas.begin(), hojas.end(), [&](const HojaPintada& h) {
            return glm::length(b - h.base) < 0.13f;
        });
        if (cerca) continue;
        HojaPintada h;
        h.base = b;
        // Leaves lean outward with their horizontal offset, by up to 0.54 rad, plus jitter of ±0.6
        // rad.
        const float a = 1.8f * o.x + (-0.6f + 1.2f * azar.unidad());
        // An angle of 0 points straight down the tile (−y).
        h.direccion = {std::sin(a), -std::cos(a)};
        h.largo = 0.32f + 0.06f * azar.unidad();
        // The length shrinks by 5% per step until the tip lies within the side margins and above
        // the bottom margin. Bases lie well inside the tile, so this loop ends.
        for (;;) {
            const glm::vec2 punta = b + h.largo * h.direccion;
            if (punta.x >= 0.03f && punta.x <= 0.97f && punta.y >= 0.03f) break;
            h.largo *= 0.95f;
        }
        const float g = 0.92f + 0.13f * azar.unidad();
        h.ancho = h.largo * (0.36f + 0.08f * azar.unidad());
        h.color = glm::vec3(0.7f * g);
        hojas.push_back(h);
    }
    // A leaf whose base sits higher lies over those below it.
    std::stable_sort(hojas.begin(), hojas.end(), [](const HojaPintada& a, const HojaPintada& b) {
        return motor::mates::menor_total(a.base.y, b.base.y);
    });
    return hojas;
}

// The colour and coverage the leaves give point p (tile space), painted in order.
glm::vec4 pintar_punto(glm::vec2 p, const std::vector<HojaPintada>& hojas) {
    glm::vec3 c(0.0f);
    float a = 0.0f;
    for (const HojaPintada& h : hojas) {
        const glm::vec2 d = p - h.base;
        // t is the position along the leaf axis as a fraction of its length, and s is the signed
        // offset across it.
        const float t = glm::dot(d, h.direccion) / h.largo;
        if (t < -0.05f || t > 1.05f) continue;
        const float s = (d.x * h.direccion.y - d.y * h.direccion.x) / h.largo;
        const float tau = motor::mates::acotar(t, 0.0f, 1.0f);
        // The width profile divided by its own peak, so the widest point, about 38% of the way
        // from the base, is half of `ancho`.
        const float w = std::pow(tau, 0.55f) * std::pow(1.0f - tau, 0.9f) / 0.38197374f *
                        (0.5f * h.ancho / h.largo);
        // Signed distance outside the leaf outline, in tile units.
        const float e = h.largo * std::max(std::abs(s) - w, std::max(t - 1.0f, -t));
        // An antialiased edge about 1/128 of a tile wide: e = 0 gives coverage 0.5.
        const float l = motor::mates::acotar(0.5f - 128.0f * e, 0.0f, 1.0f);
        if (l <= 0.0f) continue;
        const float q = s / std::max(w, 1e-4f);
        const float lado = 1.0f + 0.05f * suave(q / 0.9f) - 0.04f * suave(-q / 0.9f);
        // The base end is darker: 0.84 at the base, rising to 1.06 from 90% of the length onward.
        const float largo = 0.84f + 0.22f * suave(t / 0.9f);
        const float borde = 1.0f + 0.03f * suave((std::abs(q) - 0.55f) / 0.45f);
        const glm::vec3 hoja = h.color * lado * borde * largo;
        // Each leaf is painted over what lies beneath it. c stays unpremultiplied, so it is
        // divided back by the new alpha.
        const float a2 = l + a * (1.0f - l);
        c = (c * a * (1.0f - l) + hoja * l) / std::max(a2, 1e-6f);
        a = a2;
    }
    return {c, a};
}

// Share of pixels whose alpha times f exceeds one half.
float cobertura(const std::vector<glm::vec4>& px, float f) {
    std::size_t n = 0;
    // Each pixel whose scaled alpha exceeds one half adds 1 to the count.
    for (const glm::vec4& p : px) n += f * p.a > 0.5f;
    return static_cast<float>(n) / static_cast<float>(px.size());
}

// The next level from 2 × 2 blocks: colour weighted by alpha, alpha the mean.
std::vector<glm::vec4> reducir(const std::vector<glm::vec4>& px, std::uint32_t lado) {
    // `lado` must be even, since each output texel reads a full 2 × 2 block.
    const std::uint32_t m = lado / 2;
    std::vector<glm::vec4> r(std::size_t(m) * m);
    for (std::uint32_t y = 0; y < m; ++y) {
        for (std::uint32_t x = 0; x < m; ++x) {
            const glm::vec4 q[4] = {px[(2 * y) * lado + 2 * x], px[(2 * y) * lado + 2 * x + 1],
                                    px[(2 * y + 1) * lado + 2 * x],
                                    px[(2 * y + 1) * lado + 2 * x + 1]};
            const float s = q[0].a + q[1].a + q[2].a + q[3].a;
            glm::vec3 c(0.0f);
            if (s > 1e-4f) {
                for (const glm::vec4& v : q) c += glm::vec3(v) * v.a;
                c /= s;
            } else {
                for (const glm::vec4& v : q) c += glm::vec3(v);
                c /= 4.0f;
            }
            r[std::size_t(y) * m + x] = {c, s / 4.0f};
        }
    }
    return r;
}

} // namespace

std::vector<HojaPintada> pintar_ramillete(muros::azar::Azar& azar, std::uint32_t tesela,
                                          Lienzo& lienzo) {
    // Each spray gets 8 to 11 leaves.
    const auto limite = 8u + static_cast<std::uint32_t>(std::floor(3.99f * azar.unidad()));
    const std::vector<HojaPintada> hojas = colocar(azar, limite);
    // A wrong-sized canvas or a tile above 3 paints nothing. The leaves are still returned, after
    // the same draws.
    if (lienzo.size() != std::size_t(LADO) * LADO || tesela > 3) return hojas;
    // Bit 0 of the tile index picks the column and bit 1 picks the row. For example, tile 3 starts
    // at (TESELA, TESELA).
    const std::uint32_t x0 = TESELA * (tesela & 1u), y0 = TESELA * (tesela >> 1);
    for (std::uint32_t g = 0; g < TESELA; ++g) {
        for (std::uint32_t k = 0; k < TESELA; ++k) {
            // Texel centres. y is flipped so that tile row 0 lies at the top of leaf space (p.y
            // near 1).
            const glm::vec2 p((static_cast<float>(k) + 0.5f) / static_cast<float>(TESELA),
                              1.0f - (static_cast<float>(g) + 0.5f) / static_cast<float>(TESELA));
            glm::vec4 v = pintar_punto(p, hojas);
            // Transparent texels carry the leaf grey, so filtered edges do not darken.
            const float k2 = std::sqrt(std::min(v.a, 1.0f));
            v = {glm::vec3(GRIS_FONDO * (1.0f - k2)) + glm::vec3(v) * k2, v.a};
            lienzo[std::size_t(y0 + g) * LADO + x0 + k] = v;
        }
    }
    return hojas;
}

Imagen a_imagen(std::uint32_t lado, const std::vector<glm::vec4>& pixeles) {
    Imagen im;
    im.lado = lado;
    // Missing pixels stay zero, that is, black and fully transparent.
    const std::size_t n = std::min(std::size_t(lado) * lado, pixeles.size());
    im.rgba.resize(4 * std::size_t(lado) * lado, 0);
    const auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::min(std::round(v * 255.0f), 255.0f));
    };
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec4& p = pixeles[i];
        for (int c = 0; c < 3; ++c)
            im.rgba[4 * i + c] =
                byte(motor::mates::lineal_a_srgb(motor::mates::acotar(p[c], 0.0f, 1.0f)));
        // Alpha is stored linear; only the colour channels are encoded to sRGB.
        im.rgba[4 * i + 3] = byte(motor::mates::acotar(p.a, 0.0f, 1.0f));
    }
    return im;
}

std::vector<Imagen> niveles() {
    muros::azar::Azar azar = muros::azar::Azar::nuevo(2026);
    Lienzo lienzo(std::size_t(LADO) * LADO, glm::vec4(0.0f));
    for (std::uint32_t t = 0; t < 4; ++t) pintar_ramillete(azar, t, lienzo);

    // Level 0's coverage is the target that every smaller level is matched to.
    const float c0 = cobertura(lienzo, 1.0f);
    std::vector<Imagen> r;
    std::vector<glm::vec4> nivel = std::move(lienzo);
    std::uint32_t lado = LADO;
    r.push_back(a_imagen(lado, nivel));
    for (std::uint32_t i = 1; i < NIVELES; ++i) {
        nivel = reducir(nivel, lado);
        lado /= 2;
        // Scale alpha so that the share of texels above one half stays that of level 0.
        float lo = 0.5f, hi = 4.0f;
        // Bisection over f in [0.5, 4]. Coverage grows with f, so too low a coverage raises the
        // lower bound. After 20 steps the interval is far narrower than any change in the texel
        // count.
        for (int paso = 0; paso < 20; ++paso) {
            const float f = 0.5f * (lo + hi);
            if (c0 > cobertura(nivel, f))
                lo = f;
            else
                hi = f;
        }
        const float f = 0.5f * (lo + hi);
        // The scaled alpha is clamped to 1.
        for (glm::vec4& p : nivel) p.a = std::min(f * p.a, 1.0f);
        r.push_back(a_imagen(lado, nivel));
    }
    return r;
}

} // namespace arboles::textura
