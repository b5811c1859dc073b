/*
 * Builds the slate meshes a roof is laid from. cubo turns three lists of cut coordinates into the
 * closed lattice surface of a box. pizarra rounds and chips that box into one irregular slate,
 * drawing from a random stream. con_sombra copies a mesh and darkens its colour toward one end.
 * pizarras draws n slates from one seed and lays them out, shaded and plain, with tapered variants
 * after them.
 */
#include "tejados/kit.hpp"

#include "motor/mates.hpp"
#include "muros/kit.hpp"

#include <algorithm>
#include <glm/geometric.hpp>
#include <limits>
#include <vector>

namespace tejados::kit {

using motor::malla::Malla;
using motor::malla::Vertice;

namespace {

// Smoothstep: 0 at or below 0, 1 at or above 1, and 3w² − 2w³ between, so an input of 0.5 gives
// 0.5 and the shade bends in without a crease.
float suave(float v) {
    const float w = motor::mates::acotar(v, 0.0f, 1.0f);
    return w * w * (3.0f - 2.0f * w);
}

// Brightness left at distance e from the bright end: full up to 0.35, 0.62 at 0.43, 0.30 from 0.62.
float sombra(float e) {
    constexpr float RODILLA = 0.43f - 0.35f;
    if (e < 0.43f) return 1.0f - 0.38f * suave((e - 0.35f) / RODILLA);
    return 0.62f - 0.32f * suave((e - 0.43f) / 0.19f);
}

} // namespace

// A zero-length list gives an empty mesh. For each axis, the faces at its first and last cut are
// gridded over the other two axes' cuts. The row-major table indice makes a lattice point on an
// edge or corner one vertex shared by every face that meets there.
Malla cubo(std::span<const float> x, std::span<const float> y, std::span<const float> z) {
    const std::span<const float> cortes[3] = {x, y, z};
    const std::size_t n[3] = {x.size(), y.size(), z.size()};
    Malla m;
    if (n[0] == 0 || n[1] == 0 || n[2] == 0) return m;

    constexpr std::uint32_t NADA = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> indice(n[0] * n[1] * n[2], NADA);

    for (int a = 0; a < 3; ++a) {
        const int u = (a + 1) % 3, v = (a + 2) % 3;
        // A face with fewer than two cuts across either direction has no cells.
        if (n[u] < 2 || n[v] < 2) continue;
        for (const bool alto : {false, true}) {
            glm::vec3 normal(0.0f);
            normal[a] = alto ? 1.0f : -1.0f;
            const std::size_t propio = alto ? n[a] - 1 : 0;

            const auto vertice = [&](std::size_t i, std::size_t j) {
                std::size_t k[3];
                k[a] = propio;
                k[u] = i;
                k[v] = j;
                std::uint32_t& r = indice[(k[0] * n[1] + k[1]) * n[2] + k[2]];
                if (r == NADA) {
                    r = static_cast<std::uint32_t>(m.vertices.size());
                    const glm::vec3 p(cortes[0][k[0]], cortes[1][k[1]], cortes[2][k[2]]);
                    m.vertices.push_back({p, normal, glm::vec3(1.0f)});
                }
                return r;
            };

            for (std::size_t i = 0; i + 1 < n[u]; ++i)
                for (std::size_t j = 1; j < n[v]; ++j) {
                    const std::uint32_t A = vertice(i, j - 1), B = vertice(i + 1, j - 1),
                                        C = vertice(i + 1, j), D = vertice(i, j);
                    const glm::vec3 pa = m.vertices[A].posicion;
                    // Winding follows the cell's geometric normal against the face's outward one,
                    // so triangles face out whatever order the cuts come in; a degenerate cell
                    // takes the reversed winding.
                    const glm::vec3 cara =
                        glm::cross(m.vertices[B].posicion - pa, m.vertices[C].posicion - pa);
                    if (glm::dot(cara, normal) > 0.0f)
                        m.indices.insert(m.indices.end(), {A, B, C, A, C, D});
                    else
                        m.indices.insert(m.indices.end(), {A, C, B, A, D, C});
                }
        }
    }
    return m;
}

Malla pizarra(muros::azar::Azar& azar) {
    Malla m = cubo(CORTES_X, CORTES_Y, CORTES_Z);

    // Draws in a fixed order: noise seed, corner radius 0.07 to 0.11, noise offsets within ±50 so
    // each slate samples different noise, then twist and bow within ±0.25.
    const std::uint32_t s = azar.sacar();
    const float r = 0.07f + 0.04f * azar.unidad();
    const float ox = 100.0f * azar.unidad() - 50.0f;
    const float oy = 100.0f * azar.unidad() - 50.0f;
    const float oz = 100.0f * azar.unidad() - 50.0f;
    const float torsion = 0.5f * azar.unidad() - 0.25f;
    const float comba = 0.5f * azar.unidad() - 0.25f;

    for (Vertice& v : m.vertices) {
        const glm::vec3 p = v.posicion;
        // The rim is pulled onto a rounded outline of corner radius r, then chipped along it.
        const float cx = std::min(std::max(p.x, r - 0.5f), 0.5f - r);
        const float cz = std::min(std::max(p.z, r - 0.5f), 0.5f - r);
        const float cy = std::min(std::max(p.y, -0.5f), 0.5f);
        const glm::vec3 fuera(p.x - cx, p.y - cy, p.z - cz);
        const glm::vec3 d = motor::mates::normalizar_o(fuera, glm::vec3(0.0f));
        // Only the box's own edge goes onto the outline. The lattice rows just inside it (0.06
        // in) also lie outside the inner rectangle for every radius: pulled onto the same
        // outline they would fold the strip between them and the edge over, so they keep their
        // own distance from the inner rectangle.
        const bool borde = std::fabs(p.x) == 0.5f || std::fabs(p.z) == 0.5f;
        const float radio = borde ? r : std::min(glm::length(fuera), r);

        const glm::vec3 q(ox + 2.2f * p.x, oy + 2.2f * p.y, oz + 2.2f * p.z);
        const float lasca = 0.022f * muros::azar::ruido(q, s) +
                            0.008f * muros::azar::ruido(3.1f * q, s ^ 1u) - 0.008f;
        // The bright end (z = +0.5) is chipped half as much again as the shadowed one.
        const float peso = 1.0f + (p.z + 0.5f) / 2.0f;

        v.posicion.x = cx + radio * d.x + peso * d.x * lasca;
        // Twist grows with x·z; bow is zero at both ends z = ±0.5 and −0.25·comba across the
        // middle.
        v.posicion.y = p.y + torsion * p.x * p.z + comba * (p.z * p.z - 0.25f);
        v.posicion.z = cz + radio * d.z + peso * d.z * lasca;
        const float g = 0.94f + 0.06f * muros::azar::ruido(0.7f * q, s ^ 2u);
        v.color = glm::vec3(g);
    }

    m = muros::kit::normalizar_caja(std::move(m));
    m.calcular_normales();
    return m;
}

Malla con_sombra(const Malla& malla) {
    Malla m = malla;
    // e runs from 0 at the bright end z = +0.5 to 1 at z = −0.5, where colour is scaled to 0.30.
    for (Vertice& v : m.vertices) v.color *= sombra(0.5f - v.posicion.z);
    return m;
}

motor::piezas::Kit pizarras(std::uint32_t n, std::uint64_t semilla) {
    // A count of zero becomes one, so base[j % n] always finds a slate.
    n = std::max(n, 1u);
    muros::azar::Azar azar = muros::azar::Azar::nuevo(semilla);
    std::vector<Malla> base;
    base.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) base.push_back(pizarra(azar));

    motor::piezas::Kit kit;
    kit.mallas.reserve(2 * static_cast<std::size_t>(n) + 20);
    // Resulting order: shaded slate i at i, its plain copy at n + i, then per AHUSADOS factor two
    // shaded-then-plain pairs.
    for (const Malla& m : base) kit.mallas.push_back(con_sombra(m));
    for (const Malla& m : base) kit.mallas.push_back(m);

    for (const float f : AHUSADOS)
        for (std::uint32_t j = 0; j < 2; ++j) {
            Malla m = base[j % n];
            // Width is scaled by f at z = −0.5, rising linearly to full at z = +0.5; with f = 0.6,
            // the middle z = 0 gets 0.8.
            for (Vertice& v : m.vertices)
                v.posicion.x *=
                    f + (1.0f - f) * motor::mates::acotar(v.posicion.z + 0.5f, 0.0f, 1.0f);
            m.calcular_normales();
            kit.mallas.push_back(con_sombra(m));
            kit.mallas.push_back(std::move(m));
        }
    return kit;
}

} // namespace tejados::kit
