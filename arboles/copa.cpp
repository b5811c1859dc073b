/*
 * Implements the canopy's fields and layout: per-lobe ellipsoid distances and normals, their
 * smooth union, Newton projection onto the surface, per-point shade and seam, and area
 * bookkeeping. lobulos draws the lobes and rescales them vertically. It then calls medir, which
 * fills the running area sums, and exterior, which samples lobes through elegir using those sums.
 * medir must therefore run before elegir and exterior. distancia blends values with the scalar
 * unir, while campo, a_la_superficie and en use unir_con_normal, which also blends the normals.
 */
#include "arboles/copa.hpp"

#include "motor/mates.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace arboles::copa {

using motor::mates::MAX;
using muros::azar::Azar;

namespace {

constexpr float PI = 3.14159265358979f;
using motor::mates::ARRIBA;

// v turned by angle a about +y (right-handed: +x towards −z).
glm::vec3 girar(glm::vec3 v, float co, float si) {
    // Example with co = 0 and si = 1: (1, 0, 0) becomes (0, 0, −1).
    return {v.x * co + v.z * si, v.y, -v.x * si + v.z * co};
}
// v turned by −a about +y.
glm::vec3 desgirar(glm::vec3 v, float co, float si) {
    // This is the inverse of girar, so desgirar(girar(v)) gives back v. distancia and normal use
    // it to bring points into the lobe's local frame.
    return {v.x * co - v.z * si, v.y, v.x * si + v.z * co};
}

// A lobe's distance and normal as the blended fields take them: a sphere's normal is radial beyond
// 1e-6 of its centre, (0, 1, 0) nearer.
Campo de_bulto(const Bulto& b, glm::vec3 p) {
    if (b.esfera()) {
        const glm::vec3 r = p - b.centro;
        const float l = glm::length(r);
        // Near the centre the normal falls back to up, which avoids dividing by a length close to
        // zero.
        return {l - b.radio_x, l > 1e-6f ? r / l : ARRIBA};
    }
    return {b.distancia(p), b.normal(p)};
}

// One smooth-union step carrying the normal: the nearer field's normal weighs 1 − h/2.
void unir_con_normal(Campo& c, const Campo& b) {
    const float dif = c.f - b.f;
    // h is 1 when the two fields are equal and 0 once they differ by SUAVE or more. Example: both
    // 0.05 gives h = 1, an even normal blend and a value of 0.05 − 0.015 = 0.035. The starting
    // value MAX gives h = 0, so the first lobe passes through unchanged.
    const float h0 = SUAVE - std::fabs(dif);
    const float h = std::max(h0, 0.0f) / SUAVE;
    const bool corre_cerca = c.f < b.f;
    const glm::vec3 cerca = corre_cerca ? c.normal : b.normal;
    const glm::vec3 lejos = corre_cerca ? b.normal : c.normal;
    c.normal = (1.0f - h * 0.5f) * cerca + (h * 0.5f) * lejos;
    c.f = std::min(c.f, b.f) - h * h * SUAVE / 4.0f;
}

float suave(float x) {
    const float t = motor::mates::acotar(x, 0.0f, 1.0f);
    // Example: x = 0.25 gives 0.15625, and x = 0.5 gives 0.5.
    return t * t * (3.0f - 2.0f * t);
}

} // namespace

float Bulto::distancia(glm::vec3 p) const {
    if (esfera()) return glm::length(p - centro) - radio_x;
    const glm::vec3 local = desgirar(p - centro, std::cos(giro), std::sin(giro));
    // The half-axis is chosen by side, so a point exactly at the centre's height uses the lower
    // one.
    const float ry = local.y > 0.0f ? radio_arriba : radio_abajo;
    const glm::vec3 r(radio_x, ry, radio_z);
    const float k2 = glm::length(local / (r * r));
    if (k2 < 1e-6f) return -std::min({radio_x, ry, radio_z});
    const float k1 = glm::length(local / r);
    // k1 − 1 sets the sign. Example with equal half-axes of 0.3 and a point 0.45 above the centre:
    // k1 = 1.5 and k2 = 5, giving 0.15, the true distance.
    return k1 * (k1 - 1.0f) / k2;
}

glm::vec3 Bulto::normal(glm::vec3 p) const {
    if (esfera()) return motor::mates::normal(p - centro);
    const float co = std::cos(giro), si = std::sin(giro);
    const glm::vec3 local = desgirar(p - centro, co, si);
    const float ry = local.y > 0.0f ? radio_arriba : radio_abajo;
    // This is the gradient of the ellipsoid's implicit function in local axes, turned back to
    // world axes before normalising.
    const glm::vec3 g(local.x / (radio_x * radio_x), local.y / (ry * ry),
                      local.z / (radio_z * radio_z));
    return motor::mates::normal(girar(g, co, si));
}

glm::vec3 Bulto::punto(glm::vec3 dir) const {
    const float ry = dir.y > 0.0f ? radio_arriba : radio_abajo;
    // For a unit dir, the scaled point satisfies the ellipsoid equation exactly. It picks the same
    // half by the sign of y that distancia uses.
    const glm::vec3 local(dir.x * radio_x, dir.y * ry, dir.z * radio_z);
    return centro + girar(local, std::cos(giro), std::sin(giro));
}

float Copa::distancia(glm::vec3 p) const {
    float f = MAX;
    for (const Bulto& b : bultos) f = unir(f, b.distancia(p));
    return f;
}

Campo Copa::campo(const std::vector<Bulto>& bultos, const Lista& lista, glm::vec3 p) {
    Campo c{MAX, ARRIBA};
    for (std::uint8_t k = 0; k < lista.n; ++k) {
        const std::uint8_t i = lista.indices[k];
        // Indices beyond the lobe count are skipped.
        if (i < bultos.size()) unir_con_normal(c, de_bulto(bultos[i], p));
    }
    // A blend of two unit normals is shorter than unit, so the result is renormalised.
    c.normal = motor::mates::normal(c.normal);
    return c;
}

Campo Copa::a_la_superficie(glm::vec3& p) const {
    Lista lista;
    if (bultos.empty()) return {MAX, ARRIBA};
    // Lobe 0 is always listed. The other lobes join only if they lie within 0.3 of the starting
    // point, up to 8 in total. Both steps use this same list.
    lista.poner(0);
    for (std::size_t i = 1; i < bultos.size() && lista.n < 8; ++i)
        if (bultos[i].distancia(p) < 0.3f) lista.poner(static_cast<std::uint8_t>(i));
    Campo c = campo(bultos, lista, p);
    p -= c.f * c.normal;
    c = campo(bultos, lista, p);
    p -= c.f * c.normal;
    // The returned field belongs to the point before the second move.
    return c;
}

En Copa::en(glm::vec3 p) const {
    // Only the first 8 lobes are considered.
    const std::size_t m = std::min<std::size_t>(bultos.size(), 8);
    if (m == 0) return {0, ARRIBA, 0.0f, 0.0f};
    std::array<float, 8> d{};
    Campo mezcla{MAX, ARRIBA};
    for (std::size_t i = 0; i < m; ++i) {
        const Campo c = de_bulto(bultos[i], p);
        d[i] = c.f;
        unir_con_normal(mezcla, c);
    }
    const glm::vec3 n = motor::mates::normal(mezcla.normal);

    std::uint32_t cerca = 0;
    for (std::size_t i = 1; i < m; ++i)
        if (d[i] < d[cerca]) cerca = static_cast<std::uint32_t>(i);
    float d2 = MAX;
    for (std::size_t i = 0; i < m; ++i)
        if (i != cerca) d2 = std::min(d2, d[i]);
    const float d1 = d[cerca];

    Lista lista;
    lista.poner(0);
    for (std::size_t j = 1; j < m; ++j)
        if (d[j] < 0.36f) lista.poner(static_cast<std::uint8_t>(j));
    const auto F = [&](float paso) { return campo(bultos, lista, p + paso * n).f; };
    // The field is probed 0.05, 0.1 and 0.15 outward along the normal. Wherever it is smaller than
    // the step, another lobe is near, and the shortfall is added with weights 1, 0.6 and 0.36.
    const float hueco = std::max(0.05f - F(0.05f), 0.0f) + 0.6f * std::max(0.1f - F(0.1f), 0.0f) +
                        0.36f * std::max(0.15f - F(0.15f), 0.0f);
    // With one lobe d2 stays the largest float: no seam.
    const float pliegue = 1.0f - suave((d2 - d1) / 0.06f);
    // On a crease with no hollow the shade is 0.7.
    const float sombra = motor::mates::acotar(4.0f * hueco + 0.7f * pliegue, 0.0f, 1.0f);
    return {cerca, n, sombra, pliegue};
}

void Copa::medir() {
    areas.clear();
    float suma = 0.0f;
    for (const Bulto& b : bultos) {
        float a;
        if (b.esfera()) {
            a = 4.0f * PI * b.radio_x * b.radio_x;
        } else {
            const float p = 1.6075f;
            const float x = b.radio_x, z = b.radio_z, c = (b.radio_arriba + b.radio_abajo) * 0.5f;
            // The vertical half-axis is the mean of the upper and lower ones, and 0.622084 is
            // about 1/p. A turned sphere of radius 0.3 gives 4π·0.09.
            const float m = (std::pow(x * z, p) + std::pow(x * c, p) + std::pow(z * c, p)) / 3.0f;
            a = 4.0f * PI * std::pow(m, 0.622084f);
        }
        suma += a;
        areas.push_back(suma);
    }
}

std::uint32_t Copa::elegir(float u) const {
    if (areas.empty()) return 0;
    // Example with areas {0.1257, 0.6283}: u = 0.19 gives v = 0.119, which picks lobe 0, and u =
    // 0.21 gives v = 0.132, which picks lobe 1. The !(a < v) form also returns lobe 0 for a NaN v.
    const float v = u * areas.back();
    for (std::size_t i = 0; i + 1 < areas.size(); ++i)
        if (!(areas[i] < v)) return static_cast<std::uint32_t>(i);
    return static_cast<std::uint32_t>(areas.size() - 1);
}

float Copa::exterior() const {
    // Returns 0 until medir has matched areas to the lobes.
    if (bultos.empty() || areas.size() != bultos.size()) return 0.0f;
    Azar muestras = Azar::nuevo(0x53555045u);
    int fuera = 0;
    for (int s = 0; s < 600; ++s) {
        const std::uint32_t i = elegir(muestras.unidad());
        if (distancia(bultos[i].punto(direccion(muestras))) > -0.015f) ++fuera;
    }
    // Example: 450 outside samples out of 600 gives 0.75 of the total area.
    return areas.back() * static_cast<float>(fuera) / 600.0f;
}

glm::vec3 direccion(Azar& azar) {
    for (;;) {
        const float x = 2.0f * azar.unidad() - 1.0f;
        const float y = 2.0f * azar.unidad() - 1.0f;
        const float z = 2.0f * azar.unidad() - 1.0f;
        const float l2 = x * x + y * y + z * z;
        // The lower bound avoids normalising near-zero vectors. About 52% of the draws (π/6) are
        // accepted.
        if (l2 > 1e-4f && l2 <= 1.0f) return glm::vec3(x, y, z) / std::sqrt(l2);
    }
}

Copa Copa::lobulos(Azar& azar, float tx, float tz) {
    // top must be the first draw and bottom the second, because a test relies on that order.
    const float top = 0.97f + 0.05f * azar.unidad();
    const float bottom = 0.37f + 0.06f * azar.unidad();
    const float w = 0.8f + 0.5f * azar.unidad();
    const float jx = -0.04f + 0.08f * azar.unidad();
    const float jz = -0.04f + 0.08f * azar.unidad();
    const float q = 0.88f + 0.12f * azar.unidad();
    const float un = azar.unidad();
    const float phi0 = 2.0f * PI * azar.unidad();

    const float span = top - bottom;
    const float ah = 0.5f * span * w;
    const float ad = ah * q;
    const float av = span / 2.0f;
    const glm::vec3 C(tx + jx, bottom + span / 2.0f, tz + jz);
    // The lobe count is 2, 3, 4 or 5 with shares of 20%, 40%, 30% and 10%.
    const int n = un < 0.2f ? 2 : un < 0.6f ? 3 : un < 0.9f ? 4 : 5;

    Copa copa;
    copa.bultos.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        glm::vec3 raw;
        float f;
        // With two lobes, lobe 0 faces away from phi0 (within ±0.3 rad) and sits higher, while
        // lobe 1 faces phi0.
        if (n == 2 && i == 0) {
            const float angulo = phi0 + PI + (-0.3f + 0.6f * azar.unidad());
            f = 0.6f + 0.1f * azar.unidad();
            const float dy = 0.25f + 0.25f * azar.unidad();
            raw = {std::cos(angulo), dy, std::sin(angulo)};
        } else if (n == 2) {
            f = 0.55f + 0.11f * azar.unidad();
            const float dy = -0.2f + 0.35f * azar.unidad();
            raw = {std::cos(phi0), dy, std::sin(phi0)};
        } else if (i == 0) {
            f = 0.62f + 0.13f * azar.unidad();
            const float dx = -0.25f + 0.5f * azar.unidad();
            const float dy = 0.35f + 0.25f * azar.unidad();
            const float dz = -0.25f + 0.5f * azar.unidad();
            raw = {dx, dy, dz};
        } else {
            // With more lobes, lobes 1..n−1 are spaced evenly around phi0, each jittered by up to
            // a quarter step.
            const float vuelta = static_cast<float>(i - 1) + (-0.25f + 0.5f * azar.unidad());
            const float angulo = phi0 + 2.0f * PI * vuelta / static_cast<float>(n - 1);
            const float h = -0.45f + 0.7f * azar.unidad();
            f = 0.48f + 0.16f * azar.unidad();
            const float s = std::sqrt(std::max(1.0f - h * h, 0.0f));
            raw = {s * std::cos(angulo), h, s * std::sin(angulo)};
        }
        const glm::vec3 dir = motor::mates::normal(raw);
        const float r = ah * f;
        const glm::vec3 E(ah * dir.x, av * dir.y, ad * dir.z);
        const float L = glm::length(E);
        // The centre sits 0.82·r inside the envelope point E, so the lobe bulges about 0.18·r past
        // it. The clamp keeps the centre from crossing C. Example: L = 0.3 and r = 0.2 give t ≈
        // 0.453.
        const float t = std::max((L - 0.82f * r) / L, 0.0f);

        Bulto b;
        b.centro = C + t * E;
        b.radio_x = r * (0.95f + 0.13f * azar.unidad());
        b.radio_z = r * (0.9f + 0.1f * azar.unidad());
        b.radio_arriba = r * (1.0f + 0.12f * azar.unidad());
        b.radio_abajo = r * (0.9f + 0.1f * azar.unidad());
        b.giro = 2.0f * PI * azar.unidad();
        copa.bultos.push_back(b);
    }

    // Vertical fit: the lobes reach exactly from `bottom` to `top`.
    float ymax = -MAX, ymin = MAX;
    for (const Bulto& b : copa.bultos) {
        ymax = std::max(ymax, b.centro.y + b.radio_arriba);
        ymin = std::min(ymin, b.centro.y - b.radio_abajo);
    }
    // Only the centre heights and vertical half-axes are scaled. The 0.001 floor avoids dividing
    // by zero. Example: extremes 0.3..1.1 with a span of 0.6 give k = 0.75.
    const float k = span / std::max(ymax - ymin, 0.001f);
    for (Bulto& b : copa.bultos) {
        b.centro.y = bottom + k * (b.centro.y - ymin);
        b.radio_arriba *= k;
        b.radio_abajo *= k;
    }

    copa.medir();

    copa.area = copa.exterior();
    return copa;
}

} // namespace arboles::copa
