#include "motor/sombras.hpp"

#include "motor/mates.hpp"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

namespace motor::sombras {

namespace {

constexpr float RADIANES = 0.017453292f;
constexpr float HOLGURA = 1.15f; // padding of a cascade's sphere
constexpr float DETRAS = 100.0f; // room behind the sphere for casters toward the sun (m)
constexpr float PASOS_16 = 65536.0f;

// The nearest multiple of `paso`, halves away from zero; unchanged when `paso` is not positive.
float ajustar_a(float v, float paso) {
    if (!(paso > 0.0f)) return v;
    return std::round(v / paso) * paso;
}

} // namespace

std::array<bool, 5> Sombras::ajustar(const camara::Camara& camara, glm::vec3 sol_nuevo,
                                     float aspecto) {
    if (sol_nuevo.x != sol.x || sol_nuevo.y != sol.y || sol_nuevo.z != sol.z) {
        cascadas = {};
        sol = sol_nuevo;
    }
    const glm::vec3 ojo = camara.ojo();
    const glm::vec3 d = mates::normalizar_o(camara.objetivo - ojo, camara.direccion());
    const float t = std::tan(camara.campo * RADIANES * 0.5f);
    const float k2 = (aspecto * aspecto + 1.0f) * (t * t);
    const glm::vec3 arriba =
        std::abs(sol.y) > 0.99f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);

    std::array<bool, 5> hechas{};
    for (std::size_t i = 0; i < LEJOS.size(); ++i) {
        const float f = LEJOS[i];
        const float h = std::min(f * (1.0f + k2) / 2.0f, f);
        const float R = std::max(std::sqrt((f - h) * (f - h) + k2 * (f * f)), h);
        const float r = HOLGURA * R;
        const glm::vec3 c = ojo + h * d;

        if (const std::optional<Cascada>& v = cascadas[i];
            v && v->radio == r && R + glm::length(v->centro - c) <= v->radio) {
            continue;
        }

        const float b = r + DETRAS;
        const glm::vec3 L = c + b * sol;
        const glm::vec3 adelante = mates::normalizar_o(c - L, {0.0f, -1.0f, 0.0f});
        const glm::vec3 lado =
            mates::normalizar_o(glm::cross(adelante, arriba), {1.0f, 0.0f, 0.0f});
        const glm::vec3 arriba2 = glm::cross(lado, adelante);
        const float texel = 2.0f * r / texeles;
        const float hondo = r + b;

        // Right-handed look-at (rows: side, up, −forward), then the snapped translation.
        glm::mat4 vista(1.0f);
        for (int k = 0; k < 3; ++k) {
            vista[k][0] = lado[k];
            vista[k][1] = arriba2[k];
            vista[k][2] = -adelante[k];
        }
        vista[3][0] = ajustar_a(-glm::dot(lado, L), texel);
        vista[3][1] = ajustar_a(-glm::dot(arriba2, L), texel);
        vista[3][2] = ajustar_a(glm::dot(adelante, L), hondo / PASOS_16);

        // Orthographic: ±r to ±1 in x and y, depth −z / hondo.
        glm::mat4 proyeccion(1.0f);
        proyeccion[0][0] = 1.0f / r;
        proyeccion[1][1] = 1.0f / r;
        proyeccion[2][2] = -1.0f / hondo;

        cascadas[i] = Cascada{proyeccion * vista, c, r, texel, hondo};
        hechas[i] = true;
    }
    return hechas;
}

void Caja::sumar(glm::vec3 p) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
}

void Caja::sumar(const Caja& c) {
    if (c.vacia()) return;
    sumar(c.lo);
    sumar(c.hi);
}

Caja Caja::ensanchada(glm::vec3 d) const {
    if (vacia()) return *this;
    return {lo - d, hi + d};
}

std::uint32_t margen(float texel) {
    const float alcance = texel > 0.0f ? std::max(PASO_MAXIMO / texel, 1.0f) : 1.0f;
    // Cascades are never so fine that this leaves the layer; past it the whole layer is cleared.
    if (!(alcance < 1.0e6f)) return 1u << 30;
    return 2u * std::uint32_t(std::ceil(alcance)) + 6u;
}

Recuadro recuadro(const glm::mat4& luz, std::span<const Caja> cajas, float texeles,
                  std::uint32_t margen) {
    const float n = std::floor(texeles);
    if (!(n >= 1.0f && n < 1.0e6f)) return {};
    const auto lado = std::uint32_t(n);
    const Recuadro todo{0, 0, lado, lado};
    // Texel coordinates (x right, y down) of the casters, before snapping.
    const float inf = std::numeric_limits<float>::infinity();
    float x0 = inf, y0 = inf, x1 = -inf, y1 = -inf;
    for (const Caja& c : cajas) {
        if (c.vacia()) continue;
        float a0 = inf, b0 = inf, a1 = -inf, b1 = -inf;
        for (int k = 0; k < 8; ++k) {
            const glm::vec3 p((k & 1) ? c.hi.x : c.lo.x, (k & 2) ? c.hi.y : c.lo.y,
                              (k & 4) ? c.hi.z : c.lo.z);
            const glm::vec4 q = luz * glm::vec4(p, 1.0f);
            // Orthographic: w stays 1; anything else is not a view this map was drawn with.
            if (!std::isfinite(q.x) || !std::isfinite(q.y) || q.w != 1.0f) return todo;
            const float u = (q.x * 0.5f + 0.5f) * n, v = (0.5f - q.y * 0.5f) * n;
            a0 = std::min(a0, u);
            a1 = std::max(a1, u);
            b0 = std::min(b0, v);
            b1 = std::max(b1, v);
        }
        // A caster beside the layer puts no texel in it.
        if (a1 < 0.0f || b1 < 0.0f || a0 > n || b0 > n) continue;
        x0 = std::min(x0, a0);
        x1 = std::max(x1, a1);
        y0 = std::min(y0, b0);
        y1 = std::max(y1, b1);
    }
    if (!(x0 <= x1)) return {};
    // Snapped outward (a texel more for rounding), widened, clipped.
    const float m = float(margen) + 1.0f;
    const auto recortar = [&](float t) { return std::uint32_t(std::clamp(t, 0.0f, n)); };
    return {recortar(std::floor(x0) - m), recortar(std::floor(y0) - m), recortar(std::ceil(x1) + m),
            recortar(std::ceil(y1) + m)};
}

} // namespace motor::sombras
