/*
 * Grows a branch skeleton in the unit frame from a random stream and a canopy. The trunk is
 * sampled first, rising from just below the ground to the top T with a lean and a slight bow. Then
 * up to three limbs aim at canopy lobe centres pulled inside the canopy by `dentro`. Each limb is
 * a `curva` that either runs straight to its target or forks once, and the leading limb is
 * appended to the trunk. Every `azar.unidad()` call consumes the stream, so the number and order
 * of draws fix the tree.
 */
#include "arboles/esqueleto.hpp"

#include "motor/mates.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace arboles::esqueleto {

using motor::mates::normal;
using muros::azar::Azar;

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float PASO = 0.022f; // the longest step along a branch

// The unit direction of a branch's last step.
glm::vec3 ultimo_paso(const Rama& r) {
    const std::size_t n = r.puntos.size();
    // Fewer than two points give straight up.
    return n < 2 ? glm::vec3(0.0f, 1.0f, 0.0f) : normal(r.puntos[n - 1] - r.puntos[n - 2]);
}

// Segments for a length: ceil(L / 0.022), at least 3, and bounded so that a broken input cannot
// ask for an endless branch.
std::size_t segmentos(float L) {
    const float m = std::ceil(L / PASO);
    // For example, L = 0.5 gives ceil(22.7) = 23 segments, L = 0.05 gives 3, and NaN also gives 3
    // because the comparison fails.
    return m > 3.0f ? std::min<std::size_t>(motor::mates::a_u32(m), 4096) : 3;
}

} // namespace

Rama curva(Azar& azar, glm::vec3 a, glm::vec3 d, glm::vec3 b, float r0, float r1, float r2) {
    const float ua = azar.unidad();
    // Both draws happen before any geometry, whatever the input, so the stream stays in step.
    const float ub = azar.unidad();
    const float L = glm::length(b - a);
    const std::size_t m = segmentos(L);
    const glm::vec3 D = (b - a) / std::max(L, 1e-6f);
    // A horizontal side vector square to the chord, with a vertical chord falling back to x.
    const glm::vec3 S = motor::mates::normalizar_o({-D.z, 0.0f, D.x}, {1.0f, 0.0f, 0.0f});
    // The bow amplitude is within ±6% of the chord length.
    const float k = L * (-0.06f + 0.12f * ua);
    const float fase = 2.0f * PI * ub;

    const glm::vec3 p0 = a;
    const glm::vec3 p1 = a + 0.35f * L * normal(0.6f * d + 0.4f * D);
    // The end is approached along the chord tilted upward.
    const glm::vec3 p2 = b - 0.3f * L * normal(D + glm::vec3(0.0f, 0.5f, 0.0f));
    const glm::vec3 p3 = b;
    // A zero start radius has no excess to lose (and would divide by zero).
    const float exceso = std::max(r0 - r1, 0.0f);

    Rama r;
    r.puntos.reserve(m + 1);
    r.radios.reserve(m + 1);
    for (std::size_t i = 0; i <= m; ++i) {
        const float s = static_cast<float>(i) / static_cast<float>(m);
        const float t = 1.0f - s;
        const glm::vec3 bez =
            (t * t * t) * p0 + (3.0f * t * t * s) * p1 + (3.0f * t * s * s) * p2 + (s * s * s) * p3;
        // sin(πs) is 0 at both ends, so the endpoints stay a and b. The modulation keeps the bow
        // between 0.2 and 1 of k.
        r.puntos.push_back(bez +
                           k * S * std::sin(PI * s) * (0.6f + 0.4f * std::sin(fase + 5.0f * s)));
        const float radio = r1 + (r2 - r1) * s;
        // The excess decays over arc s·L with scale 3·r0, for example r0 = 0.0255 and r1 = 0.02
        // leave e⁻¹ of the 0.0055 excess after 0.0765 units.
        r.radios.push_back(exceso > 0.0f ? radio + exceso * std::exp(-s * L / (3.0f * r0)) : radio);
    }
    return r;
}

glm::vec3 dentro(const copa::Copa& copa, glm::vec3& p) {
    glm::vec3 c(0.0f);
    float peso = 0.0f;
    for (const copa::Bulto& b : copa.bultos) {
        const float m = b.medio();
        // Lobes are weighted by the cube of medio.
        const float w = m * m * m;
        c += w * b.centro;
        peso += w;
    }
    c = peso > 0.0f ? c / peso : glm::vec3(0.0f, 0.7f, 0.0f);
    for (int i = 0; i < 12; ++i) {
        // Twelve unbroken steps leave p at 0.75¹² ≈ 0.032 of its starting offset from the
        // centroid.
        if (copa.distancia(p) < -0.08f) break;
        p = 0.75f * p + 0.25f * c;
    }
    return p;
}

Esqueleto Esqueleto::crecer(Azar& azar, const copa::Copa& copa, glm::vec3 T, float coseno,
                            float seno) {
    // Trunk: upright at the foot, leaning by s^1.6, bowed square to the lean.
    const float w = -0.02f + 0.04f * azar.unidad();
    // B is horizontal and square to the lean direction (coseno, seno).
    const glm::vec3 B(-seno, 0.0f, coseno);
    const std::size_t n = segmentos(T.y);
    Rama tronco;
    for (std::size_t i = 0; i <= n; ++i) {
        const float s = static_cast<float>(i) / static_cast<float>(n);
        // s^1.6 has zero slope at s = 0, so the trunk leaves the ground upright.
        const float inclina = std::pow(s, 1.6f);
        const float arco = w * std::sin(PI * s);
        // Height goes from −0.012 at s = 0 to T.y at s = 1, and the bow sin(πs) vanishes at both
        // ends.
        tronco.puntos.push_back({T.x * inclina + arco * B.x, T.y * s - 0.012f * (1.0f - s),
                                 T.z * inclina + arco * B.z});
        // The radius tapers from 0.03 at the foot to 0.0264 at the top.
        tronco.radios.push_back(0.03f * (1.0f - 0.12f * s));
    }
    const glm::vec3 E = ultimo_paso(tronco);
    const float radio_tope = tronco.radios.back();

    // Limb aims: one per lobe, at most three.
    const std::size_t H = std::min<std::size_t>(azar.unidad() < 0.55f ? 3 : 2, copa.bultos.size());
    struct Mira {
        glm::vec3 blanco;
        glm::vec3 h;
        float parte;
    };
    std::vector<Mira> miras;
    float J = 0.0f;
    for (std::size_t i = 0; i < H; ++i) {
        Mira m;
        m.blanco = copa.bultos[i].centro - glm::vec3(0.0f, 0.06f * (1.0f - azar.unidad()), 0.0f);
        // The plan direction is taken before `dentro` moves the target, and falls back to the lean
        // direction when the target is straight above T.
        m.h = motor::mates::normalizar_o({m.blanco.x - T.x, 0.0f, m.blanco.z - T.z},
                                         {coseno, 0.0f, seno});
        dentro(copa, m.blanco);
        // Shares: 1.3 for limb 0 and [0.75, 1.2) for the others.
        m.parte = i == 0 ? 1.3f : 0.75f + 0.45f * azar.unidad();
        J += m.parte;
        miras.push_back(m);
    }
    // The leading limb has the largest share (the last on ties): always limb 0, whose 1.3 beats
    // the others' 1.2 at most.
    std::size_t guia = 0;
    for (std::size_t i = 1; i < H; ++i)
        if (miras[i].parte >= miras[guia].parte) guia = i;

    Esqueleto e;
    e.ramas.push_back(std::move(tronco));
    for (std::size_t i = 0; i < H; ++i) {
        const Mira& m = miras[i];
        // For example, shares 1.3 and 1.0 give J = 2.3, so limb 0 gets W ≈ 0.0276·0.565^0.4 ≈
        // 0.022.
        const float W = 0.0276f * std::pow(m.parte / J, 0.4f);
        const bool lidera = i == guia;
        // Side limbs start 0.09 back down the trunk's last step, inside the trunk.
        const glm::vec3 inicio = lidera ? T : T - 0.09f * E;
        const float r0 = lidera ? radio_tope : 0.0255f;
        const glm::vec3 d = normal(E + (lidera ? 0.36f : 0.9f) * m.h);
        // All four draws are taken whichever shape the limb gets, keeping later draws aligned.
        const float u0 = azar.unidad(), u1 = azar.unidad(), u2 = azar.unidad(), u3 = azar.unidad();

        Rama rama;
        // About 40% of limbs run straight to the target, and the rest fork.
        if (u0 >= 0.6f) {
            rama = curva(azar, inicio, d, m.blanco, r0, W, 0.55f * W);
        } else {
            const glm::vec3 F = inicio + (0.5f + 0.12f * u1) * (m.blanco - inicio);
            rama = curva(azar, inicio, d, F, r0, W, 0.85f * W);
            const glm::vec3 pe = rama.puntos.back();
            const float re = rama.radios.back();
            const glm::vec3 te = ultimo_paso(rama);
            const float abre = 0.06f + 0.05f * u2;
            const float alza = 0.02f + 0.05f * u3;
            const float lado = azar.unidad() < 0.5f ? 1.0f : -1.0f;
            const glm::vec3 V = lado * glm::vec3(-m.h.z, 0.0f, m.h.x);
            glm::vec3 t1 = m.blanco - 0.5f * abre * V;
            glm::vec3 t2 = m.blanco + abre * V + glm::vec3(0.0f, alza, 0.0f);
            dentro(copa, t1);
            dentro(copa, t2);
            // The continuation starts at the fork point, and its first point duplicates pe and is
            // skipped.
            const Rama sigue = curva(azar, pe, te, t1, re, 0.85f * re, 0.85f * 0.55f * re);
            rama.puntos.insert(rama.puntos.end(), sigue.puntos.begin() + 1, sigue.puntos.end());
            rama.radios.insert(rama.radios.end(), sigue.radios.begin() + 1, sigue.radios.end());
            // The side fork starts two radii back inside the limb and is pushed before the limb it
            // forks from.
            e.ramas.push_back(
                curva(azar, pe - 2.0f * re * te, te, t2, re, 0.7f * re, 0.7f * 0.55f * re));
        }
        if (lidera) {
            Rama& t = e.ramas[0];
            // The first point is inicio, which is already the trunk's last point, so it is
            // skipped.
            t.puntos.insert(t.puntos.end(), rama.puntos.begin() + 1, rama.puntos.end());
            t.radios.insert(t.radios.end(), rama.radios.begin() + 1, rama.radios.end());
        } else {
            e.ramas.push_back(std::move(rama));
        }
    }
    return e;
}

} // namespace arboles::esqueleto
