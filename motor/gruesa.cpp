#include "motor/gruesa.hpp"

#include "motor/hilos.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <glm/geometric.hpp>
#include <map>
#include <unordered_map>

namespace motor::malla {

namespace {

// The cosine of the largest turn a triangle of a coarse copy may make from the triangle it was.
constexpr float GIRO_MAXIMO = 0.5f;

// The box around a mesh's vertices.
std::array<glm::vec3, 2> caja_de(const Malla& m) {
    glm::vec3 lo = m.vertices.front().posicion, hi = lo;
    for (const Vertice& v : m.vertices) {
        lo = glm::min(lo, v.posicion);
        hi = glm::max(hi, v.posicion);
    }
    return {lo, hi};
}

// One number per distinct vertex position (by bits), numbered in order of first use.
std::vector<std::uint32_t> soldar(const Malla& m) {
    struct Clave {
        std::size_t operator()(const std::array<std::uint32_t, 3>& k) const {
            return (std::size_t{k[0]} * 0x9E3779B1u) ^ (std::size_t{k[1]} * 0x85EBCA77u) ^
                   (std::size_t{k[2]} * 0xC2B2AE3Du);
        }
    };
    std::unordered_map<std::array<std::uint32_t, 3>, std::uint32_t, Clave> numeros;
    std::vector<std::uint32_t> soldado(m.vertices.size());
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        const glm::vec3 p = m.vertices[i].posicion + glm::vec3(0.0f); // −0 and +0 as one
        const std::array<std::uint32_t, 3> k{std::bit_cast<std::uint32_t>(p.x),
                                             std::bit_cast<std::uint32_t>(p.y),
                                             std::bit_cast<std::uint32_t>(p.z)};
        soldado[i] = numeros.try_emplace(k, std::uint32_t(numeros.size())).first->second;
    }
    return soldado;
}

} // namespace

std::size_t aristas_sueltas(const Malla& m) {
    const std::vector<std::uint32_t> soldado = soldar(m);
    // Per edge its unordered pair (low, high) and +1 when it runs from low to high, −1 when back;
    // sorted, each pair's run sums to its uses one way minus the other.
    std::vector<std::pair<std::uint64_t, std::int32_t>> lados;
    lados.reserve(m.indices.size());
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const std::uint32_t i[3] = {m.indices[t], m.indices[t + 1], m.indices[t + 2]};
        if (i[0] >= soldado.size() || i[1] >= soldado.size() || i[2] >= soldado.size()) continue;
        for (int e = 0; e < 3; ++e) {
            const std::uint32_t a = soldado[i[e]], b = soldado[i[(e + 1) % 3]];
            if (a == b) continue;
            lados.emplace_back(std::uint64_t{std::min(a, b)} << 32 | std::max(a, b),
                               a < b ? 1 : -1);
        }
    }
    std::sort(lados.begin(), lados.end());
    std::size_t sueltas = 0;
    for (std::size_t k = 0; k < lados.size();) {
        std::int64_t saldo = 0;
        const std::uint64_t par = lados[k].first;
        for (; k < lados.size() && lados[k].first == par; ++k) saldo += lados[k].second;
        sueltas += std::size_t(saldo < 0 ? -saldo : saldo);
    }
    return sueltas;
}

Malla agrupar(const Malla& m, float celdas) {
    if (m.vertices.empty() || m.indices.empty() || !(celdas >= 1.0f) || !std::isfinite(celdas))
        return {};
    const auto [lo, hi] = caja_de(m);
    const glm::vec3 lado = hi - lo;
    if (!std::isfinite(lado.x + lado.y + lado.z)) return {};
    const float n = std::min(celdas, 1024.0f);
    const auto celda_de = [&](glm::vec3 p) {
        std::uint64_t k = 0;
        for (int e = 0; e < 3; ++e) {
            const float t = lado[e] > 0.0f ? (p[e] - lo[e]) / lado[e] * n : 0.0f;
            const auto c = std::uint64_t(std::clamp(std::floor(t), 0.0f, n - 1.0f));
            k = k * 1024 + c;
        }
        return k;
    };
    const auto direccion_de = [](glm::vec3 nn) {
        std::uint32_t k = 0;
        for (int e = 0; e < 3; ++e) {
            const float t =
                std::isfinite(nn[e]) ? std::clamp(std::round(nn[e] * 1.2f), -1.0f, 1.0f) : 0.0f;
            k = k * 3 + std::uint32_t(t + 1.0f);
        }
        return k;
    };

    // Cells and output vertices numbered in order of first use.
    std::unordered_map<std::uint64_t, std::uint32_t> celdas_de;
    std::vector<glm::vec3> suma_celda, normal_celda;
    std::vector<std::uint32_t> cuenta_celda;
    std::vector<std::uint32_t> celda_de_vertice(m.vertices.size());
    std::vector<std::uint32_t> direcciones; // per cell, a bit per normal direction of its vertices
    std::unordered_map<std::uint64_t, std::uint32_t> salida_de;
    std::vector<std::uint32_t> celda_salida;
    std::vector<glm::vec3> suma_normal, suma_color;
    std::vector<std::uint32_t> cuenta_salida;
    std::vector<std::uint32_t> nuevo(m.vertices.size());
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        const Vertice& v = m.vertices[i];
        const auto [c, nueva] =
            celdas_de.try_emplace(celda_de(v.posicion), std::uint32_t(suma_celda.size()));
        if (nueva) {
            suma_celda.emplace_back(0.0f);
            normal_celda.emplace_back(0.0f);
            direcciones.push_back(0);
            cuenta_celda.push_back(0);
        }
        suma_celda[c->second] += v.posicion;
        normal_celda[c->second] += v.normal;
        ++cuenta_celda[c->second];
        const std::uint32_t direccion = direccion_de(v.normal);
        direcciones[c->second] |= std::uint32_t{1} << direccion;
        const std::uint64_t clave = std::uint64_t(c->second) * 27 + direccion;
        const auto [o, otra] = salida_de.try_emplace(clave, std::uint32_t(celda_salida.size()));
        if (otra) {
            celda_salida.push_back(c->second);
            suma_normal.emplace_back(0.0f);
            suma_color.emplace_back(0.0f);
            cuenta_salida.push_back(0);
        }
        suma_normal[o->second] += v.normal;
        suma_color[o->second] += v.color;
        ++cuenta_salida[o->second];
        nuevo[i] = o->second;
        celda_de_vertice[i] = c->second;
    }

    // A cell holding two opposite faces (the two sides of a thin plate) would press them into
    // one sheet, where either side may show: no copy on this grid.
    for (const std::uint32_t d : direcciones)
        for (std::uint32_t k = 0; k < 13; ++k)
            if ((d >> k & 1u) && (d >> (26 - k) & 1u)) return {};

    // Each cell's point: the mean of its vertices, pushed out along the cell's mean normal until
    // no vertex of the cell lies outside it. A mean alone cuts corners, which deepens the joints
    // between neighbouring pieces until what lies behind them shows.
    std::vector<glm::vec3> punto(suma_celda.size());
    std::vector<glm::vec3> fuera_celda(suma_celda.size());
    std::vector<float> salida_celda(suma_celda.size(), 0.0f);
    for (std::size_t c = 0; c < suma_celda.size(); ++c) {
        punto[c] = suma_celda[c] / float(cuenta_celda[c]);
        const float largo = glm::length(normal_celda[c]);
        fuera_celda[c] = largo > 1e-6f ? normal_celda[c] / largo : glm::vec3(0.0f);
    }
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        const std::uint32_t c = celda_de_vertice[i];
        const float d = glm::dot(m.vertices[i].posicion - punto[c], fuera_celda[c]);
        if (std::isfinite(d)) salida_celda[c] = std::max(salida_celda[c], d);
    }
    for (std::size_t c = 0; c < punto.size(); ++c) punto[c] += fuera_celda[c] * salida_celda[c];

    Malla g;
    g.vertices.reserve(celda_salida.size());
    for (std::size_t o = 0; o < celda_salida.size(); ++o) {
        const std::uint32_t c = celda_salida[o];
        // Every vertex of one cell gets the very same position, so shared edges stay shared.
        const glm::vec3 p = punto[c];
        const float largo = glm::length(suma_normal[o]);
        const glm::vec3 normal = largo > 1e-6f ? suma_normal[o] / largo : glm::vec3(0, 1, 0);
        g.vertices.push_back({p, normal, suma_color[o] / float(cuenta_salida[o])});
    }

    // The triangles over three cells, each with its cells rotated to start at the smallest; a
    // triangle meeting an earlier one over the same cells in the other winding removes both.
    struct Triangulo {
        std::array<std::uint32_t, 3> vertices;
        bool vuelto;
    };
    std::vector<Triangulo> triangulos;
    std::vector<bool> quitado;
    std::map<std::array<std::uint32_t, 3>, std::vector<std::size_t>> abiertos;
    const auto rotada = [](std::array<std::uint32_t, 3> k) {
        std::rotate(k.begin(), std::min_element(k.begin(), k.end()), k.end());
        return k;
    };
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const std::uint32_t a0 = m.indices[t], b0 = m.indices[t + 1], c0 = m.indices[t + 2];
        if (a0 >= nuevo.size() || b0 >= nuevo.size() || c0 >= nuevo.size()) continue;
        const std::uint32_t a = nuevo[a0], b = nuevo[b0], c = nuevo[c0];
        const std::uint32_t ca = celda_salida[a], cb = celda_salida[b], cc = celda_salida[c];
        if (ca == cb || cb == cc || ca == cc) continue;
        const glm::vec3 antes = glm::cross(m.vertices[b0].posicion - m.vertices[a0].posicion,
                                           m.vertices[c0].posicion - m.vertices[a0].posicion);
        const glm::vec3 ahora = glm::cross(g.vertices[b].posicion - g.vertices[a].posicion,
                                           g.vertices[c].posicion - g.vertices[a].posicion);
        const std::size_t i = triangulos.size();
        // Turned too far from where it faced: part of a fold, even before it faces away.
        const bool vuelto =
            glm::dot(antes, ahora) < GIRO_MAXIMO * glm::length(antes) * glm::length(ahora);
        triangulos.push_back({{a, b, c}, vuelto});
        quitado.push_back(false);
        const auto opuesto = abiertos.find(rotada({ca, cc, cb}));
        if (opuesto != abiertos.end() && !opuesto->second.empty()) {
            quitado[opuesto->second.back()] = true;
            opuesto->second.pop_back();
            quitado[i] = true;
        } else {
            abiertos[rotada({ca, cb, cc})].push_back(i);
        }
    }
    for (std::size_t i = 0; i < triangulos.size(); ++i) {
        if (quitado[i]) continue;
        if (triangulos[i].vuelto) return {};
        g.indices.insert(g.indices.end(), triangulos[i].vertices.begin(),
                         triangulos[i].vertices.end());
    }
    if (g.indices.empty()) return {};
    return g;
}

namespace {

// variante_gruesa with the mesh's loose edges already counted.
Gruesa gruesa_con(const Malla& m, float celdas, std::size_t sueltas) {
    if (m.vertices.empty() || m.indices.empty() || !(celdas >= 1.0f) || !std::isfinite(celdas))
        return {m, 0.0f};
    const auto [lo, hi] = caja_de(m);
    const glm::vec3 lado = hi - lo;
    if (!std::isfinite(lado.x + lado.y + lado.z)) return {m, 0.0f};
    for (const float escala : {1.0f, 1.5f, 2.0f}) {
        Malla g = agrupar(m, celdas * escala);
        if (g.indices.empty() || aristas_sueltas(g) > sueltas) continue;
        // A copy that keeps most of the triangles saves little for the error it makes.
        if (g.indices.size() * 5 > m.indices.size() * 3) break;
        return {std::move(g), std::min(celdas * escala, 1024.0f)};
    }
    return {m, 0.0f};
}

} // namespace

Gruesa variante_gruesa(const Malla& m, float celdas) {
    if (m.vertices.empty() || m.indices.empty()) return {m, 0.0f};
    return gruesa_con(m, celdas, aristas_sueltas(m));
}

std::vector<Gruesa> variantes_gruesas(const Malla& m, std::span<const float> celdas) {
    std::vector<Gruesa> copias;
    copias.reserve(celdas.size());
    const std::size_t sueltas = m.vertices.empty() || m.indices.empty() ? 0 : aristas_sueltas(m);
    for (const float c : celdas) copias.push_back(gruesa_con(m, c, sueltas));
    return copias;
}

std::vector<CopiasVariante> copias_de(std::span<const Malla> variantes) {
    return hilos::repartir<CopiasVariante>(
        variantes.size(),
        [&](std::size_t v) {
            const Malla& m = variantes[v];
            CopiasVariante h{glm::vec4(0.0f), glm::vec3(0.0f), glm::vec3(0.0f),
                             variantes_gruesas(m, CELDAS_GRUESAS)};
            if (m.vertices.empty()) return h;
            h.lo = h.hi = m.vertices.front().posicion;
            for (const Vertice& x : m.vertices) {
                h.lo = glm::min(h.lo, x.posicion);
                h.hi = glm::max(h.hi, x.posicion);
            }
            const glm::vec3 c = (h.lo + h.hi) * 0.5f;
            float r = 0.0f;
            for (const Vertice& x : m.vertices) r = std::max(r, glm::length(x.posicion - c));
            h.esfera = glm::vec4(c, r);
            return h;
        },
        nullptr);
}

} // namespace motor::malla
