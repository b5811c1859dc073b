/*
 * Builds primitive meshes and edits meshes in place. Each builder fills a fresh Malla with
 * vertices and counter-clockwise triangle indices. juntar appends one mesh to another, growing
 * storage through reservar before re-basing the appended indices. calcular_normales overwrites
 * normals from the current triangles, so it belongs after positions and indices are final.
 */
#include "motor/malla.hpp"

#include "motor/mates.hpp"

#include <algorithm>
#include <cmath>

namespace motor::malla {

Malla Malla::caja(glm::vec3 c, glm::vec3 tamano, glm::vec3 color) {
    struct Cara {
        glm::vec3 n, u, v;
    };
    // Each face has an outward normal n and in-plane axes u, v with u × v = n, which makes the
    // corner order below counter-clockwise seen from outside.
    static constexpr Cara caras[6] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    const glm::vec3 h = tamano * 0.5f;
    Malla m;
    m.vertices.reserve(24);
    m.indices.reserve(36);
    for (const Cara& f : caras) {
        // b is the face's first vertex, so the triangles (b, b+1, b+2) and (b, b+2, b+3) use only
        // this face's four corners; faces share no vertices, so each keeps a flat normal.
        const auto b = static_cast<std::uint32_t>(m.vertices.size());
        // Corners n ± u ± v lie on the unit cube; scaled by h they reach the box: centre (1,2,3),
        // size (2,4,6), corner (1,−1,1) gives (2,0,6).
        for (const glm::vec3 esquina :
             {f.n - f.u - f.v, f.n + f.u - f.v, f.n + f.u + f.v, f.n - f.u + f.v})
            m.vertices.push_back({c + h * esquina, f.n, color});
        m.indices.insert(m.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    return m;
}

Malla Malla::suelo(float lado, glm::vec3 color) {
    const float h = lado * 0.5f;
    const glm::vec3 arriba(0, 1, 0);
    Malla m;
    // For triangle 0, 1, 2 the cross product of (2h,0,0) and (2h,0,−2h) is (0, 4h², 0), so both
    // triangles face +y.
    m.vertices = {{{-h, 0, h}, arriba, color},
                  {{h, 0, h}, arriba, color},
                  {{h, 0, -h}, arriba, color},
                  {{-h, 0, -h}, arriba, color}};
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

Malla Malla::esfera(glm::vec3 color) {
    using mates::PI;
    Malla m;
    m.vertices.reserve(13 * 25);
    // i steps the polar angle from the +y pole (0) to −y (π) in 12 steps; j runs to 24 inclusive,
    // so each ring's last vertex repeats its first at the seam.
    for (int i = 0; i <= 12; ++i) {
        const float theta = static_cast<float>(i) * PI / 12.0f;
        for (int j = 0; j <= 24; ++j) {
            const float phi = static_cast<float>(j) * 2.0f * PI / 24.0f;
            const glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                              std::sin(theta) * std::sin(phi));
            // The unit direction is the normal, and halved it is the position, giving radius 0.5.
            m.vertices.push_back({n * 0.5f, n, color});
        }
    }
    m.indices.reserve(12 * 24 * 6);
    for (std::uint32_t i = 0; i < 12; ++i)
        for (std::uint32_t j = 0; j < 24; ++j) {
            // Vertex (i, j) is 25·i + j, and each quad becomes two triangles: i = 0, j = 0 gives
            // (0,1,25) and (1,26,25). On the pole rings one of each pair has zero area.
            const std::uint32_t a = 25 * i + j;
            m.indices.insert(m.indices.end(), {a, a + 1, a + 25, a + 1, a + 26, a + 25});
        }
    return m;
}

Malla Malla::mancha(glm::vec3 color) {
    using mates::PI;
    Malla m;
    m.vertices.reserve(33);
    // The centre's normal is (0,1,0) and each rim normal is zero, so normal.y falls from 1 at the
    // centre to 0 at the edge.
    m.vertices.push_back({{0, 0, 0}, {0, 1, 0}, color});
    for (int k = 0; k < 32; ++k) {
        const float phi = static_cast<float>(k) * 2.0f * PI / 32.0f;
        m.vertices.push_back({{0.5f * std::cos(phi), 0, 0.5f * std::sin(phi)}, {0, 0, 0}, color});
    }
    m.indices.reserve(96);
    // Triangle k is (centre, next rim vertex, rim vertex k); k = 32 wraps to (0, 1, 32), closing
    // the fan.
    for (std::uint32_t k = 1; k <= 32; ++k) m.indices.insert(m.indices.end(), {0, k % 32 + 1, k});
    return m;
}

void Malla::juntar(const Malla& otra) {
    reservar(otra.vertices.size(), otra.indices.size());
    // base is taken before the insert, so otra's index i now names vertex base + i.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), otra.vertices.begin(), otra.vertices.end());
    for (const std::uint32_t i : otra.indices) indices.push_back(i + base);
}

void Malla::reservar(std::size_t mas_vertices, std::size_t mas_indices) {
    const auto crecer = [](auto& lista, std::size_t mas) {
        const std::size_t n = lista.size() + mas;
        // Capacity 24 needing 28 reserves max(28, 48) = 48; capacity 0 needing 4 reserves exactly
        // 4.
        if (n > lista.capacity()) lista.reserve(std::max(n, 2 * lista.capacity()));
    };
    crecer(vertices, mas_vertices);
    crecer(indices, mas_indices);
}

void Malla::calcular_normales() {
    std::vector<glm::vec3> suma(vertices.size(), glm::vec3(0.0f));
    // t + 2 < size stops at the last whole triangle; one or two trailing indices are ignored.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const std::uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        const glm::vec3 pa = vertices[a].posicion;
        // The unnormalised cross product has length twice the triangle's area, which gives larger
        // triangles more weight; degenerate triangles add zero.
        const glm::vec3 n = glm::cross(vertices[b].posicion - pa, vertices[c].posicion - pa);
        suma[a] += n;
        suma[b] += n;
        suma[c] += n;
    }
    // A zero sum, from no triangles or cancelling ones, gets the (0,1,0) fallback of
    // mates::normal.
    for (std::size_t i = 0; i < vertices.size(); ++i) vertices[i].normal = mates::normal(suma[i]);
}

} // namespace motor::malla
