/*
 * Builds one bark mesh for a whole skeleton, with a closed-ended tube around each branch. A first
 * pass counts rings to reserve exact storage. A second pass walks each branch's centre line and
 * carries a ring frame from point to point. It places c vertices per point, displaced by trunk
 * buttresses and twisting ridges and coloured by `Tinta`, then adds a tip vertex and the strip and
 * fan indices. Vertex normals are left as `ARRIBA` until `calcular_normales` replaces them once
 * every triangle exists.
 */
#include "arboles/corteza.hpp"

#include "arboles/paleta.hpp"
#include "motor/mates.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace arboles::corteza {

using motor::mates::acotar;

namespace {

constexpr float PI = 3.14159265358979f;
using motor::mates::ARRIBA;

// Smoothstep on x clamped to [0, 1], so 3t² − 2t³: 0 at or below 0, 0.5 at 0.5 and 1 at or above
// 1.
float suave(float x) {
    const float t = acotar(x, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A value in [0, 1) fixed by the seed and a key.
float hash(std::uint32_t s, std::uint32_t k) {
    const std::uint32_t h = ((s * 0x9e3779b9u) ^ k) * 0x85ebca6bu;
    // The top 24 bits times 2⁻²⁴ give at most 16777215/16777216, so the result stays below 1.
    return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

// A normal square to t: t × x, or t × z when t lies near the x axis.
glm::vec3 normal_de(glm::vec3 t) {
    // The reference axis is never nearly parallel to t, so the cross product cannot vanish for a
    // unit t.
    const glm::vec3 R = std::fabs(t.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
    return motor::mates::normal(glm::cross(t, R));
}

// The tree's bark palette (Oklab) and the heights its bands change at.
struct Tinta {
    glm::vec3 base, pie, alto, copa;
    float fase;
    float marca_copa, marca_alta, banda_pie, ancho;

    // Linear RGB at height y metres, ring angle A, arc length a along branch k; channels ≥ 0.
    glm::vec3 color(float y, float A, float a, std::size_t k) const {
        y = std::max(y, 0.0f);
        // J grows by 1 for every 0.6 m of arc, and the 3.7·k offset keeps branches from sharing
        // one noise pattern.
        const float J = (3.7f * static_cast<float>(k) + a) / 0.6f;
        // The weights 0.6 and 0.4 sum to 1, so U stays in [−0.5, 0.5].
        const float U = 0.5f * (0.6f * std::sin(fase + 2.1f * J + A) +
                                0.4f * std::sin(1.7f * fase + 3.3f * J - 2.0f * A));
        // f rises from 0 at 0.4·banda_pie to 1 at 1.4·banda_pie, fading the foot tone into the
        // base tone.
        const float f = suave((y - 0.4f * banda_pie) / banda_pie);
        const float u = suave((y - marca_alta + 0.5f * ancho) / ancho);
        const float r = suave((y - marca_copa) / ancho);
        // The blends nest: crown over upper band over base/foot, each gated by its own smoothstep.
        glm::vec3 c =
            r * copa + (1.0f - r) * (u * alto + (1.0f - u) * (f * base + (1.0f - f) * pie));
        // Lightness moves by at most ±0.035 and the hue turns by at most ±7.
        c.x += 0.07f * U;
        c = paleta::girar_tono(c, 14.0f * U);
        const glm::vec3 l = paleta::oklab_a_lineal(c);
        // Out-of-gamut Oklab colours can give negative linear channels, so these are clamped to 0.
        return glm::max(l, glm::vec3(0.0f));
    }
};

} // namespace

motor::malla::Malla corteza(const esqueleto::Esqueleto& esqueleto, glm::vec3 pie, std::uint32_t s,
                            float alto, float abajo) {
    // g is a per-seed hue offset in [−6, 6) and jl a lightness offset in [−0.03, 0.03), shared by
    // all four tones.
    const float g = (2.0f * hash(s, 2) - 1.0f) * 6.0f;
    const float jl = (2.0f * hash(s, 1) - 1.0f) * 0.03f;
    Tinta tinta;
    tinta.base = paleta::a_oklab({0.60f + jl, 0.058f, 60.0f + g});
    tinta.pie = paleta::a_oklab({0.52f + jl, 0.036f, 78.0f + g});
    tinta.alto = paleta::a_oklab({0.65f + jl, 0.062f, 54.0f + g});
    tinta.copa = paleta::a_oklab({0.56f + jl, 0.045f, 68.0f + g});
    // The phase runs from 0 to 6.27 in steps of 0.01, so seeds 628 apart share it.
    tinta.fase = static_cast<float>(s % 628u) * 0.01f;
    // Band heights are in metres, for example alto 5 and abajo 0.4 give marca_copa 2.2, marca_alta
    // 1.5, ancho 0.6 and banda_pie 0.55.
    tinta.marca_copa = alto * (abajo + 0.04f);
    tinta.marca_alta = alto * (abajo - 0.1f);
    tinta.banda_pie = 0.06f * alto + 0.25f;
    tinta.ancho = 0.12f * alto;
    const float radio_ref = 0.024f * alto;
    const float fase = tinta.fase;

    motor::malla::Malla m;
    std::size_t vertices = 0, indices = 0;
    for (std::size_t k = 0; k < esqueleto.ramas.size(); ++k) {
        const esqueleto::Rama& rama = esqueleto.ramas[k];
        // Both passes use the same p and ring rule, so the reservation matches exactly what the
        // second pass pushes.
        const std::size_t p = std::min(rama.puntos.size(), rama.radios.size());
        if (p == 0) continue;
        const std::size_t c = vertices_por_anillo(k, alto * rama.radios[0]);
        vertices += p * c + 1;
        indices += 6 * c * (p - 1) + 3 * c;
    }
    m.reservar(vertices, indices);

    for (std::size_t k = 0; k < esqueleto.ramas.size(); ++k) {
        const esqueleto::Rama& rama = esqueleto.ramas[k];
        const std::size_t p = std::min(rama.puntos.size(), rama.radios.size());
        if (p == 0) continue;
        const bool tronco = k == 0;
        const std::uint32_t c = vertices_por_anillo(k, alto * rama.radios[0]);
        const float q = tronco ? 4.0f : 3.0f;
        const float delta = tronco ? 0.03f : 0.021f;
        // Maps a unit-frame point to world metres.
        const auto P = [&](std::size_t i) { return pie + alto * rama.puntos[i]; };
        const auto primero = static_cast<std::uint32_t>(m.vertices.size());

        glm::vec3 n = normal_de(p > 1 ? motor::mates::normal(P(1) - P(0)) : ARRIBA);
        float a = 0.0f;
        for (std::size_t i = 0; i < p; ++i) {
            const glm::vec3 Pi = P(i);
            const float ri = alto * rama.radios[i];
            if (i > 0) a += glm::length(Pi - P(i - 1));
            // Central difference inside the branch, one-sided at its two ends.
            const glm::vec3 t =
                motor::mates::normal(P(std::min(i + 1, p - 1)) - P(i > 0 ? i - 1 : 0));
            // Parallel transport: the previous normal is projected off the new tangent and
            // renormalised, so rings do not twist. If the projection is zero, r is not finite and
            // the frame restarts from normal_de(t).
            const glm::vec3 llevada = n - t * glm::dot(n, t);
            const float r = 1.0f / std::sqrt(glm::dot(llevada, llevada));
            n = std::isfinite(r) && r > 0.0f ? llevada * r : normal_de(t);
            const glm::vec3 b = glm::cross(t, n);
            // Flare weight: 1 at or below ground, about 0.37 at y = 0.3 m, and 0 off the trunk.
            const float v = tronco ? std::exp(-std::max(Pi.y, 0.0f) / 0.3f) : 0.0f;
            // Ridge depth shrinks with radius, down to 0.4·delta once ri is at or below
            // 0.4·radio_ref.
            const float kappa = delta * acotar(ri / radio_ref, 0.4f, 1.0f);
            for (std::uint32_t j = 0; j < c; ++j) {
                const float A = 2.0f * PI * static_cast<float>(j) / static_cast<float>(c);
                const glm::vec3 e = n * std::cos(A) + b * std::sin(A);
                // N is 1 where fase + 5A is a multiple of 2π and 0 halfway between those angles.
                const float N = 0.5f + 0.5f * std::cos(fase + 5.0f * A);
                // Cubing N narrows the lobes, and at full flare a lobe peak gives O = 1.3.
                const float O = 1.3f * v * v * N * N * N;
                // The ridge phase advances with arc length a, so the q ridges around the ring
                // spiral along the branch.
                const float R = std::cos(3.0f * fase + 0.3f * PI * a + q * A);
                // At ground level on a lobe peak, rho = 1.35·ri·(2.3 + κR), and between lobes it
                // is 1.35·ri·(1 + κR).
                const float rho = (1.0f + 0.35f * v) * ri * (1.0f + O + kappa * R);
                // Lobes are also sunk downwards by 0.35·O·ri.
                const glm::vec3 pos = Pi + e * rho - glm::vec3(0.0f, 0.35f * O * ri, 0.0f);
                // Ridge troughs (R = −1) darken by up to 14%, half that on full flare, and
                // buttress lobes darken by up to 15% more.
                const float oscuro = (1.0f - 0.15f * v * std::min(O, 1.0f)) *
                                     (1.0f - 0.14f * (1.0f - 0.5f * v) * (0.5f - 0.5f * R));
                m.vertices.push_back({pos, ARRIBA, tinta.color(pos.y, A, a, k) * oscuro});
            }
        }
        const glm::vec3 te = p > 1 ? motor::mates::normal(P(p - 1) - P(p - 2)) : ARRIBA;
        // The tip pokes out half the last radius along the last step and closes the end as a cone.
        const glm::vec3 punta = P(p - 1) + te * (0.5f * alto * rama.radios[p - 1]);
        m.vertices.push_back({punta, ARRIBA, tinta.color(punta.y, 0.0f, a, k)});

        // The tip is the vertex right after the p rings of this branch.
        const std::uint32_t tip = primero + static_cast<std::uint32_t>(p) * c;
        for (std::uint32_t i = 0; i + 1 < p; ++i) {
            const std::uint32_t r0 = primero + i * c, r1 = r0 + c;
            for (std::uint32_t j = 0; j < c; ++j) {
                const std::uint32_t jj = (j + 1) % c;
                // Two triangles per quad between rings i and i + 1, with a winding that makes the
                // computed normals face outwards.
                m.indices.insert(m.indices.end(),
                                 {r0 + j, r0 + jj, r1 + j, r0 + jj, r1 + jj, r1 + j});
            }
        }
        const std::uint32_t ultimo = primero + static_cast<std::uint32_t>(p - 1) * c;
        // A fan from the last ring to the tip caps the end, while the first ring stays open.
        for (std::uint32_t j = 0; j < c; ++j)
            m.indices.insert(m.indices.end(), {ultimo + j, ultimo + (j + 1) % c, tip});
    }
    m.calcular_normales();
    return m;
}

} // namespace arboles::corteza
