/*
 * Builds the two layers of a tree crown from a canopy in its unit frame. `hojas` scatters leaf
 * cards over the lobes, keeps the attempts that land outside the canopy field, and gives each card
 * a depth, a colour mixed by `color_con` and a shade. `nucleo` lays a 9 × 15 grid over each inset
 * lobe and drops triangles buried in other lobes. `Hoja::ejes` and `color_exportar` then work on
 * finished cards. All random draws come from one `Azar` seeded per tree, so the output depends on
 * the order in which draws are taken.
 */
#include "arboles/hojas.hpp"

#include "motor/mates.hpp"
#include "muros/azar.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>

namespace arboles::hojas {

using motor::mates::acotar;
using muros::azar::Azar;

namespace {

constexpr float PI = 3.14159265358979f;

// Smoothstep of x clamped to [0, 1]: 0 below 0, 1 above 1, and 0.5 at x = 0.5.
float suave(float x) {
    const float t = acotar(x, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A palette's four colours in Oklab, converted once per tree.
struct Tonos {
    std::array<glm::vec3, 4> lab;

    // Each colour is converted once here, so the per-card calls to `color_con` only mix vectors
    // that are already in Oklab.
    explicit Tonos(const paleta::Paleta& p) {
        for (std::size_t i = 0; i < 4; ++i) lab[i] = paleta::a_oklab(p.colores[i]);
    }
};

glm::vec3 acotar01(glm::vec3 c) {
    return {acotar(c.x, 0.0f, 1.0f), acotar(c.y, 0.0f, 1.0f), acotar(c.z, 0.0f, 1.0f)};
}

// Two noise fields on a 0.14-unit scale pick the mix. H blends tone 0 into tone 1, and G blends
// that result toward the patch tone. A noise value of −0.2 gives 0, +0.2 gives 1, and 0 gives 0.5.
// The hue turn comes before the k mix, so at k = 1 the result is exactly the deep tone.
glm::vec3 color_con(const Tonos& t, glm::vec3 p, std::uint32_t semilla, float giro, float k) {
    const glm::vec3 q = p / 0.14f;
    const float A = muros::azar::ruido(q, semilla);
    // The offset point and the xor-ed seed make the second field differ from the first.
    const float B = muros::azar::ruido(q + glm::vec3(17.3f), semilla ^ 0x5a5au);
    const float H = suave((A + 0.2f) / 0.4f);
    const float G = suave((B + 0.15f) / 0.4f);
    const glm::vec3 c01 = (1.0f - H) * t.lab[0] + H * t.lab[1];
    glm::vec3 c = (1.0f - G) * c01 + G * t.lab[2];
    c = paleta::girar_tono(c, giro);
    c = (1.0f - k) * c + k * t.lab[3];
    return acotar01(paleta::oklab_a_lineal(c));
}

// A NaN height fails both comparisons, so it is rejected along with zero, negative and overlarge
// heights.
bool alto_valido(float alto) {
    return alto > 0.0f && alto <= ALTO_MAXIMO;
}

} // namespace

glm::vec3 color_en(const paleta::Paleta& paleta, glm::vec3 p, std::uint32_t semilla, float giro,
                   float k) {
    return color_con(Tonos(paleta), p, semilla, giro, k);
}

std::vector<Hoja> hojas(const copa::Copa& copa, glm::vec3 pie, std::uint64_t semilla,
                        const paleta::Paleta& paleta, float alto) {
    std::vector<Hoja> cartas;
    // Lobes and their areas must pair one to one, because `elegir` picks a lobe through the areas.
    if (!alto_valido(alto) || copa.bultos.empty() || copa.areas.size() != copa.bultos.size())
        return cartas;
    const Tonos tonos(paleta);
    Azar azar = Azar::nuevo(semilla ^ 0x484f4a41u);
    // The tree-wide hue turn is in [−10, 10) degrees. It and the per-lobe draws below are taken
    // before any card draws, so changing their number shifts every card.
    const float giro_arbol = -10.0f + 20.0f * azar.unidad();
    struct PorBulto {
        float giro;
        float fase;
    };
    std::vector<PorBulto> por_bulto;
    for (std::size_t i = 0; i < copa.bultos.size(); ++i) {
        // Each lobe gets its own hue turn in [−4, 4) degrees and a sway phase in [0, 2π).
        const float giro = -4.0f + 8.0f * azar.unidad();
        por_bulto.push_back({giro, 2.0f * PI * azar.unidad()});
    }

    // Example: height 4 and area 0.5 give 16 · 0.5 · 60 = 480 cards asked for. Negative results
    // clamp to 0.
    const std::int64_t pedidas =
        std::max<std::int64_t>(motor::mates::redondear_i64(alto * alto * copa.area * 60.0f), 0);
    const auto n = static_cast<std::size_t>(pedidas);
    cartas.reserve(n);
    const auto semilla32 = static_cast<std::uint32_t>(semilla);
    // The loop stops after 8n attempts even if too few of them land outside the field.
    for (std::size_t intento = 0; intento < 8 * n && cartas.size() < n; ++intento) {
        const copa::Bulto& b = copa.bultos[copa.elegir(azar.unidad())];
        glm::vec3 p = b.punto(copa::direccion(azar));
        const float F = copa.distancia(p);
        const bool fuera = F > -0.015f;
        copa::Campo sup{};
        if (fuera) sup = copa.a_la_superficie(p);
        // All five draws are taken before the `fuera` test, so a failed attempt uses up the same
        // draws as a successful one.
        std::array<std::uint32_t, 5> s;
        for (std::uint32_t& x : s) x = azar.sacar();
        // The top 24 bits of a draw, mapped to [0, 1).
        const auto u = [&](int i) { return static_cast<float>(s[i] >> 8) * (1.0f / 16777216.0f); };
        if (!fuera) continue;

        const copa::En en = copa.en(p);
        const copa::Bulto& suyo = copa.bultos[en.lobulo];
        // 80% of the cards sit shallow, 0.04–0.2 m deep; the rest sit 0.2–0.6 m deep.
        float d = u(0) < 0.8f ? 0.04f + 0.16f * u(1) : 0.2f + 0.4f * u(1);
        // The depth is capped at 0.6 of the lobe's mean radius in metres. For example, height 2
        // and radius 0.3 give a 0.36 m cap.
        d = std::min(d, 0.6f * alto * suyo.medio());
        // k runs from 0 at 0.04 m to 0.6 at 0.6 m. Example: d = 0.32 gives 0.28 / 0.56 = 0.5, so k
        // = 0.3.
        const float k = 0.6f * acotar((d - 0.04f) / 0.56f, 0.0f, 1.0f);

        Hoja h;
        // The brightness jitter in [0.94, 1.06) can lift a clamped channel above 1.
        h.color = color_con(tonos, p, semilla32, por_bulto[en.lobulo].giro + giro_arbol, k) *
                  (0.94f + 0.12f * u(3));
        // d is in metres, so the inward offset along the surface normal is applied after scaling
        // to world size.
        h.posicion = pie + alto * p - d * sup.normal;
        h.centro = pie + alto * suyo.centro;
        h.normal = en.normal;
        h.tesela = s[4] & 3u;
        h.sombra = std::min(k + en.sombra, 1.0f);
        h.tamano = 0.19f * (0.85f + 0.3f * u(2));
        h.valor = por_bulto[en.lobulo].fase;
        // 1 at the skin, 0.5 at 0.15 m deep, and 0 from 0.3 m down.
        h.fondo = 1.0f - suave(d / 0.3f);
        cartas.push_back(h);
    }
    return cartas;
}

Nucleo nucleo(const copa::Copa& copa, glm::vec3 pie, const paleta::Paleta& paleta, float alto) {
    Nucleo nucleo;
    if (!alto_valido(alto)) return nucleo;
    const glm::vec3 color = acotar01(paleta::oklab_a_lineal(paleta::a_oklab(paleta.colores[3])));
    // Row angles run from 0 to π in steps of π/8. Columns run through 2π in 14 steps, so column 14
    // repeats column 0 and closes the seam.
    constexpr int FILAS = 9, COLUMNAS = 15, POR_BULTO = FILAS * COLUMNAS;
    motor::malla::Malla& m = nucleo.malla;
    m.vertices.reserve(POR_BULTO * copa.bultos.size());
    // Two triangles of three indices for each of the 8 × 14 quads.
    m.indices.reserve(6 * 8 * 14 * copa.bultos.size());
    nucleo.oclusion.reserve(POR_BULTO * copa.bultos.size());

    for (const copa::Bulto& b : copa.bultos) {
        // The inset is in unit-frame units. Example: height 6 gives 0.45 / 6 = 0.075, which is
        // below 0.6 · 0.3 = 0.18 for a lobe of radius 0.3, so the inset is 0.45 m in world space.
        const float s = std::min(0.45f / alto, 0.6f * b.medio());
        // The lobe with every half-axis shortened by the inset (never below a fifth of it): the
        // same depth as pushing the surface in along its normals at the axes' ends and within a
        // few centimetres elsewhere, but never folded over where the inset is deeper than the
        // surface's radius of curvature (near the poles of a tall or small lobe).
        copa::Bulto dentro = b;
        for (float* r :
             {&dentro.radio_x, &dentro.radio_z, &dentro.radio_arriba, &dentro.radio_abajo})
            *r = std::max(*r - s, 0.2f * *r);
        std::array<glm::vec3, POR_BULTO> q;
        std::array<bool, POR_BULTO> enterrado, usado{};
        for (int j = 0; j < FILAS; ++j) {
            const float th = static_cast<float>(j) * PI / 8.0f;
            for (int c = 0; c < COLUMNAS; ++c) {
                const float ph = static_cast<float>(c) * 2.0f * PI / 14.0f;
                const glm::vec3 dir(std::cos(ph) * std::sin(th), std::cos(th),
                                    std::sin(ph) * std::sin(th));
                const int i = COLUMNAS * j + c;
                q[i] = dentro.punto(dir);
                // A vertex counts as buried when it lies deeper in the canopy field than the inset
                // plus 0.03.
                enterrado[i] = copa.distancia(q[i]) < -(s + 0.03f);
            }
        }
        const auto base = static_cast<std::uint32_t>(m.vertices.size());
        const auto tri = [&](int x, int y, int z) {
            // A triangle is kept if any corner is near the surface, so the shell has no gaps at
            // lobe seams.
            if (enterrado[x] && enterrado[y] && enterrado[z]) return;
            for (const int v : {x, y, z}) {
                usado[v] = true;
                m.indices.push_back(base + static_cast<std::uint32_t>(v));
            }
        };
        for (int j = 0; j < FILAS - 1; ++j)
            for (int c = 0; c < COLUMNAS - 1; ++c) {
                const int a = COLUMNAS * j + c;
                tri(a, a + 1, a + COLUMNAS);
                // Both triangles of a quad have the same winding, so they face outward as the
                // closed-shell test expects.
                tri(a + 1, a + COLUMNAS + 1, a + COLUMNAS);
            }
        for (int i = 0; i < POR_BULTO; ++i) {
            glm::vec3 n(0.0f, 1.0f, 0.0f);
            float o = 0.0f;
            // Vertices of dropped triangles are still emitted so that base + index stays valid.
            // They keep an up normal and zero coverage.
            if (usado[i]) {
                const copa::En en = copa.en(q[i]);
                n = en.normal;
                // Coverage on drawn vertices is never below 0.3.
                o = std::min(en.sombra + 0.3f, 1.0f);
            }
            m.vertices.push_back({pie + alto * q[i], n, color});
            nucleo.oclusion.push_back(o);
        }
    }
    return nucleo;
}

std::pair<glm::vec3, glm::vec3> Hoja::ejes() const {
    const glm::vec3 n = normal;
    // The outward direction from the lobe centre, leaned down by 0.6, then projected onto the
    // card's plane.
    glm::vec3 w = motor::mates::normalizar_o(posicion - centro, n);
    w.y -= 0.6f;
    const glm::vec3 plano = w - n * glm::dot(w, n);
    const float l2 = glm::dot(plano, plano);
    const float r = 1.0f / std::sqrt(l2);
    // A zero or non-finite projected length means the lean lies along the normal. The fixed basis
    // then supplies a direction.
    if (std::isfinite(r) && r > 0.0f) {
        w = plano * r;
    } else {
        // Any unit vector square to the normal (the branchless orthonormal basis).
        const float s = n.z >= 0.0f ? 1.0f : -1.0f;
        // For a unit normal, s + n.z is at least 1 in magnitude, so this division never has a zero
        // divisor.
        const float a = -1.0f / (s + n.z);
        w = {n.x * n.y * a, s + n.y * n.y * a, -n.y};
    }
    // A turn of at most ±0.5 rad that depends on position only, so the same card always gets the
    // same turn.
    const float ang = 0.5f * std::sin(7.31f * posicion.x + 5.13f * posicion.y + 3.17f * posicion.z);
    w = w * std::cos(ang) + glm::cross(n, w) * std::sin(ang);
    const glm::vec3 v = -w;
    // u = n × v, so v × u points along the normal.
    const glm::vec3 u = glm::cross(n, v);
    return {u * tamano, v * tamano};
}

glm::vec3 color_exportar(const Hoja& h) {
    const glm::vec3 sol(-0.5519352f, 0.6422518f, 0.53186476f);
    // A normal facing the sun gives a light of 1.15. A dot product of −0.8 or below gives 0.7.
    const float luz = 0.7f + 0.45f * acotar((glm::dot(h.normal, sol) + 0.8f) / 1.8f, 0.0f, 1.0f);
    // Full shade removes 35% of the light.
    const float e = 1.0f - 0.35f * h.sombra;
    // Dividing by 0.7 makes the least-lit, unshaded card keep its own colour. Example: a card
    // facing the sun gets 1.15 / 0.7 ≈ 1.64 times its colour before the clamp.
    const glm::vec3 c = h.color * luz * e / 0.7f;
    return {std::min(c.x, 1.0f), std::min(c.y, 1.0f), std::min(c.z, 1.0f)};
}

} // namespace arboles::hojas
