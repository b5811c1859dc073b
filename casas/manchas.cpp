/*
 * Weathers colours from world position, keyed by the building seed. pie gives a ground-damp weight
 * below 1.5 m. mancha layers mottling, dirt, bleaching, a dark band under the wall top and streaks
 * under window sills and crown spouts onto a colour, then caps it at 1. manchar applies mancha to
 * every vertex of a mesh, in chunks run through perfil::en_trozos.
 */
#include "casas/manchas.hpp"

#include "casas/perfil.hpp"
#include "motor/mates.hpp"
#include "muros/azar.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <span>

namespace casas::manchas {

namespace {

using motor::mates::acotar;
using muros::azar::ruido;

// Smoothstep on [0, 1]: 0.5 maps to 0.5 and 0.25 to 0.15625.
float suave(float x) {
    x = acotar(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

// The noise key of the building: its seed's low 32 bits XOR a fixed mask.
std::uint32_t clave(const Entorno& e) {
    return static_cast<std::uint32_t>(e.semilla) ^ 0x4a1c5e00u;
}

bool finito(glm::vec3 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// c multiplied by (1 − f) + f·tinte, channel by channel.
glm::vec3 oscurecer(glm::vec3 c, float f, glm::vec3 tinte) {
    return c * ((1.0f - f) + f * tinte);
}

glm::vec3 tope(glm::vec3 c) {
    // Caps from above only; negative channels pass through.
    return {std::min(c.r, 1.0f), std::min(c.g, 1.0f), std::min(c.b, 1.0f)};
}

} // namespace

float pie(glm::vec3 p, const Entorno& e) {
    // The negated test also returns 0 for a NaN height.
    if (!(p.y < 1.5f) || !finito(p)) return 0.0f;
    const std::uint32_t k = clave(e);
    const float a = ruido(0.45f * p, k + 0x1715609du);
    const float b = ruido(1.6f * p, k + 0xb54cda56u);
    const float c = ruido(0.3f * p, k + 0x5384540fu);
    // h is the noisy damp height, at least 0.05. With a = b = 0, h = 0.75, and a point at 0.375 m
    // gets suave(0.5) = 0.5, times 0.65 + 0.35·c.
    const float h = std::max(0.75f + 0.5f * a + 0.2f * b, 0.05f);
    const float s = suave(1.0f - p.y / h);
    return (0.65f + 0.35f * c) * s;
}

glm::vec3 mancha(glm::vec3 p, glm::vec3 c, const Entorno& e) {
    if (!finito(p)) return tope(c);
    const std::uint32_t k = clave(e);

    // Mottling: warm where the noise is high, cool where it is low.
    const float z1 = ruido(0.4f * p, k + 0x9e3779b9u);
    // At l = 1 red is scaled by 1.08 and blue by 0.78; at l = 0 red by 0.92 and blue by 1.1.
    const float l = acotar(0.5f + 0.45f * z1, 0.0f, 1.0f);
    const float m = 1.0f - l;
    c.r *= 1.08f * l + 0.92f * m;
    c.g *= 1.0f * l + 0.98f * m;
    c.b *= 0.78f * l + 1.1f * m;

    // Dirt.
    const float z2 = ruido(0.25f * p, k + 0xa708a81eu);
    // Dirt fades in as the noise rises from 0.2 to 0.6.
    c = oscurecer(c, suave((z2 - 0.2f) / 0.4f), {0.8f, 0.79f, 0.74f});

    // Bleach towards a pale grey of the colour's own brightness.
    const float z3 = ruido(0.3f * p, k + 0xdaa66d2bu);
    const float v = 0.8f * suave((z3 - 0.05f) / 0.45f);
    // y is 0.6 times the Rec. 709 luma, so bleached channels move toward 1.15·(0.4·c + y), capped
    // at 1.
    const float y = 0.6f * (0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b);
    for (int i = 0; i < 3; ++i)
        c[i] = (1.0f - v) * c[i] + v * std::min(1.15f * (0.4f * c[i] + y), 1.0f);

    // The band under the wall top where the rain runs off.
    const float h = e.alto - p.y;
    // The band runs from 2 cm above alto down to 1.25 m below it, fading over a noisy depth of 0.8
    // + 0.4·z4.
    if (h >= -0.02f && h < 1.25f) {
        const float z4 = ruido(0.7f * p, k + 0xf1bbcdc8u);
        const float z5 = ruido(0.35f * p, k + 0x8ff34781u);
        const float f = std::pow(suave(1.0f - h / (0.8f + 0.4f * z4)), 1.5f) * (0.7f + 0.3f * z5);
        c = oscurecer(c, f, {0.6f, 0.6f, 0.52f});
    }

    // Streaks under the window sills, each window to its own length.
    const glm::vec2 plano(p.x, p.z);
    for (std::size_t i = 0; i < e.ventanas.size(); ++i) {
        const Ventana& w = e.ventanas[i];
        const float d = w.alfeizar - p.y;
        const float fuera = glm::dot(plano - w.punto, w.fuera);
        // Only points below the sill, and from 0.1 m behind to 0.7 m in front of the window along
        // its outward axis, are streaked.
        if (!(d > 0.0f && fuera >= -0.1f && fuera < 0.7f)) continue;
        const float n = 7.3f * static_cast<float>(i);
        const float q1 = ruido({n, n, n}, k + 0x2e2ac13au);
        const float q2 = ruido(2.2f * p, k + 0xcc623af3u);
        // q1 depends only on the window's index, so it stretches the whole streak evenly; it fades
        // out where d2 reaches 1.
        const float d2 = d / (1.0f + 0.6f * (0.5f + 0.5f * q1));
        const float ancho = std::max(
            0.5f * w.ancho * (0.95f - 0.4f * std::min(d2, 1.0f)) * (1.0f + 0.25f * q2), 0.05f);
        const float a = std::fabs(glm::dot(plano - w.punto, w.direccion));
        const float f = 0.9f * std::pow(suave(1.0f - d2), 1.3f) * suave((1.5f - a / ancho) / 1.2f);
        c = oscurecer(c, f, {0.55f, 0.5f, 0.42f});
    }

    // Streaks under the crown spouts, widening downward.
    for (std::size_t j = 0; j < e.desagues.size(); ++j) {
        const Desague& s = e.desagues[j];
        const float d = s.punta.y - p.y;
        const glm::vec2 r = plano - glm::vec2(s.punta.x, s.punta.z);
        const float fuera = glm::dot(r, s.direccion);
        if (!(d > -0.1f && fuera >= -0.3f && fuera < 1.0f)) continue;
        const float n = 3.1f * static_cast<float>(j) + 40.0f;
        const float q1 = ruido({n, n, n}, k + 0x6a99b4acu);
        const float q2 = ruido(2.0f * p, k + 0x08d12e65u);
        const float d2 = d / (2.6f + 1.4f * (0.5f + 0.5f * q1));
        const float ancho = 0.16f + 0.22f * acotar(d2, 0.0f, 1.0f) + 0.05f * q2;
        // The cross product gives the distance across the spout's line when direccion has unit
        // length.
        const float a = std::fabs(r.y * s.direccion.x - r.x * s.direccion.y);
        const float f = 0.95f * suave(1.0f - d2) * suave((1.4f - a / ancho) / 1.2f);
        c = oscurecer(c, f, {0.45f, 0.5f, 0.38f});
    }

    return tope(c);
}

// Each vertex reads only its own position and colour and the shared Entorno, so the chunks do not
// depend on one another.
void manchar_en(motor::malla::Malla& malla, const Entorno& e, std::size_t trozo) {
    perfil::en_trozos(std::span(malla.vertices), trozo,
                      [&e](motor::malla::Vertice& v) { v.color = mancha(v.posicion, v.color, e); });
}

void manchar(motor::malla::Malla& malla, const Entorno& e) {
    const std::size_t n = malla.vertices.size();
    // About an eighth of the vertices per chunk, but at least 4096: 100000 vertices give chunks of
    // 12500, and 10000 give 4096.
    manchar_en(malla, e, std::max<std::size_t>(n / 8 + (n % 8 != 0), 4096));
}

} // namespace casas::manchas
