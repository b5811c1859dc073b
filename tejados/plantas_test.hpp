// Footprints shared by the roof tests and benchmarks: regular and noisy polygons, stars, random
// unions of grid cells, and the list of awkward outlines every skeleton and cover must survive.
#pragma once

#include "motor/mates.hpp"
#include "muros/azar.hpp"

#include <algorithm>
#include <cmath>
#include <glm/vec2.hpp>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tejados::plantas {

using Poligono = std::vector<glm::vec2>;

using motor::mates::PI;

inline Poligono rectangulo(float x0, float z0, float ancho, float fondo) {
    return {{x0, z0}, {x0 + ancho, z0}, {x0 + ancho, z0 + fondo}, {x0, z0 + fondo}};
}

inline Poligono regular(int lados, float radio, glm::vec2 centro = {0.0f, 0.0f}) {
    Poligono p;
    for (int i = 0; i < lados; ++i) {
        const float a = 2.0f * PI * static_cast<float>(i) / static_cast<float>(lados);
        p.push_back(centro + radio * glm::vec2(std::cos(a), std::sin(a)));
    }
    return p;
}

// A regular polygon whose radius wanders by up to ±`ruido` of itself.
inline Poligono ruidoso(int lados, float radio, float ruido, std::uint64_t semilla) {
    muros::azar::Azar azar = muros::azar::Azar::nuevo(semilla);
    Poligono p;
    for (int i = 0; i < lados; ++i) {
        const float a = 2.0f * PI * static_cast<float>(i) / static_cast<float>(lados);
        const float r = radio * (1.0f + azar.entre(-ruido, ruido));
        p.push_back(r * glm::vec2(std::cos(a), std::sin(a)));
    }
    return p;
}

inline Poligono estrella(int puntas, float fuera, float dentro) {
    Poligono p;
    for (int i = 0; i < 2 * puntas; ++i) {
        const float a = PI * static_cast<float>(i) / static_cast<float>(puntas);
        const float r = i % 2 == 0 ? fuera : dentro;
        p.push_back(r * glm::vec2(std::cos(a), std::sin(a)));
    }
    return p;
}

inline Poligono invertido(Poligono p) {
    std::reverse(p.begin(), p.end());
    return p;
}

// The outline of a random connected union of `celdas` cells of a 3 m grid: grown cell by cell
// from the origin, redrawn until it has neither a hole nor two cells meeting only at a corner, so
// that it has one simple counter-clockwise outline. Points where the outline goes straight on are
// left out. `temblor` moves every point by up to that much.
inline Poligono union_de_celdas(int celdas, std::uint64_t semilla, float temblor) {
    muros::azar::Azar azar = muros::azar::Azar::nuevo(semilla);
    for (;;) {
        std::set<std::pair<int, int>> c{{0, 0}};
        while (static_cast<int>(c.size()) < celdas) {
            auto it = c.begin();
            std::advance(it, azar.bajo(static_cast<std::uint32_t>(c.size())));
            const int dx[] = {1, -1, 0, 0};
            const int dz[] = {0, 0, 1, -1};
            const std::uint32_t k = azar.bajo(4);
            c.insert({it->first + dx[k], it->second + dz[k]});
        }
        const auto lleno = [&](int x, int z) { return c.count({x, z}) > 0; };
        bool pellizco = false;
        for (const auto& [x, z] : c) {
            for (int ox = -1; ox <= 0; ++ox) {
                for (int oz = -1; oz <= 0; ++oz) {
                    const bool a = lleno(x + ox, z + oz), b = lleno(x + ox + 1, z + oz),
                               d = lleno(x + ox, z + oz + 1), e = lleno(x + ox + 1, z + oz + 1);
                    if ((a && e && !b && !d) || (b && d && !a && !e)) pellizco = true;
                }
            }
        }
        if (pellizco) continue;
        // Directed boundary edges of the cells, counter-clockwise; shared edges cancel.
        std::map<std::pair<int, int>, std::pair<int, int>> siguiente;
        for (const auto& [x, z] : c) {
            const std::pair<int, int> v[4] = {{x, z}, {x + 1, z}, {x + 1, z + 1}, {x, z + 1}};
            const std::pair<int, int> vecino[4] = {{x, z - 1}, {x + 1, z}, {x, z + 1}, {x - 1, z}};
            for (int i = 0; i < 4; ++i) {
                if (!c.count(vecino[i])) siguiente[v[i]] = v[(i + 1) % 4];
            }
        }
        std::vector<std::pair<int, int>> camino{siguiente.begin()->first};
        while (true) {
            const auto s = siguiente.at(camino.back());
            if (s == camino.front()) break;
            camino.push_back(s);
        }
        if (camino.size() != siguiente.size()) continue; // a hole
        Poligono p;
        const std::size_t n = camino.size();
        for (std::size_t i = 0; i < n; ++i) {
            const auto a = camino[(i + n - 1) % n], b = camino[i], d = camino[(i + 1) % n];
            const int giro = (b.first - a.first) * (d.second - b.second) -
                             (b.second - a.second) * (d.first - b.first);
            if (giro == 0) continue;
            p.push_back({3.0f * static_cast<float>(b.first) + azar.entre(-temblor, temblor),
                         3.0f * static_cast<float>(b.second) + azar.entre(-temblor, temblor)});
        }
        return p;
    }
}

// Plans of orthogonal buildings on a 3 m or so grid, counter-clockwise.
inline Poligono ele_desigual() {
    return {{0, 0}, {10, 0}, {10, 3}, {4, 3}, {4, 8}, {0, 8}};
}
inline Poligono u() {
    return {{0, 0}, {9, 0}, {9, 6}, {6, 6}, {6, 3}, {3, 3}, {3, 6}, {0, 6}};
}
inline Poligono cruz() {
    return {{3, 0}, {6, 0}, {6, 3}, {9, 3}, {9, 6}, {6, 6},
            {6, 9}, {3, 9}, {3, 6}, {0, 6}, {0, 3}, {3, 3}};
}
inline Poligono hache() {
    return {{0, 0},  {4, 0}, {4, 2}, {6, 2}, {6, 0}, {10, 0},
            {10, 6}, {6, 6}, {6, 4}, {4, 4}, {4, 6}, {0, 6}};
}

struct Caso {
    std::string nombre;
    Poligono p;
    std::vector<float> pesos;
    bool cubre = true; // false where coverage cannot hold: only termination and finiteness
};

inline std::vector<Caso> casos_robustez() {
    std::vector<Caso> c;
    c.push_back({"rectangulo", rectangulo(0, 0, 10, 4)});
    c.push_back({"rectangulo estrecho", rectangulo(0, 0, 6, 2.4f)});
    c.push_back({"rectangulo lejano", rectangulo(1200, -800, 9, 5)});
    c.push_back({"cuadrado", rectangulo(0, 0, 4, 4)});
    c.push_back({"cuadrado lejano", rectangulo(-900, 700, 6, 6)});
    for (const int n : {3, 5, 6, 8, 12, 31, 64, 120, 240, 480}) {
        c.push_back({"regular " + std::to_string(n), regular(n, 5)});
    }
    c.push_back({"octogono", {{2, 0}, {6, 0}, {8, 2}, {8, 6}, {6, 8}, {2, 8}, {0, 6}, {0, 2}}});
    c.push_back({"triangulo", {{0, 0}, {9, 1}, {3, 7}}});
    c.push_back({"L igual", {{0, 0}, {6, 0}, {6, 3}, {3, 3}, {3, 6}, {0, 6}}});
    c.push_back({"L desigual", ele_desigual()});
    c.push_back({"T", {{3, 0}, {6, 0}, {6, 6}, {9, 6}, {9, 9}, {0, 9}, {0, 6}, {3, 6}}});
    c.push_back({"cruz", cruz()});
    c.push_back({"Z", {{0, 0}, {6, 0}, {6, 3}, {9, 3}, {9, 6}, {3, 6}, {3, 3}, {0, 3}}});
    c.push_back({"U", u()});
    c.push_back({"peine",
                 {{0, 0},
                  {12, 0},
                  {12, 6},
                  {10.5f, 6},
                  {10.5f, 2},
                  {8.5f, 2},
                  {8.5f, 6},
                  {7, 6},
                  {7, 2},
                  {5, 2},
                  {5, 6},
                  {3.5f, 6},
                  {3.5f, 2},
                  {1.5f, 2},
                  {1.5f, 6},
                  {0, 6}}});
    c.push_back({"H", hache()});
    c.push_back({"pesas",
                 {{0, 0},
                  {4, 0},
                  {4, 1.5f},
                  {8, 1.5f},
                  {8, 0},
                  {12, 0},
                  {12, 4},
                  {8, 4},
                  {8, 2.5f},
                  {4, 2.5f},
                  {4, 4},
                  {0, 4}}});
    c.push_back({"estrella", estrella(5, 5, 2)});
    for (std::uint64_t semilla = 1; semilla <= 6; ++semilla) {
        c.push_back({"ruidoso 120 #" + std::to_string(semilla), ruidoso(120, 5, 0.15f, semilla)});
    }
    c.push_back({"ruidoso 480", ruidoso(480, 8, 0.1f, 99)});
    for (std::uint64_t semilla = 1; semilla <= 12; ++semilla) {
        for (const int celdas : {9, 14}) {
            const std::string nombre =
                std::to_string(celdas) + " celdas #" + std::to_string(semilla);
            c.push_back({nombre, union_de_celdas(celdas, semilla, 0.0f)});
            c.push_back({nombre + " con temblor", union_de_celdas(celdas, semilla, 0.001f)});
        }
    }
    c.push_back({"esquina repetida", {{0, 0}, {10, 0}, {10, 4}, {10, 4}, {0, 4}}});
    c.push_back({"lado nulo en L", {{0, 0}, {6, 0}, {6, 3}, {3, 3}, {3, 3}, {3, 6}, {0, 6}}});
    c.push_back({"punto medio colineal", {{0, 0}, {5, 0}, {10, 0}, {10, 4}, {0, 4}}});
    c.push_back({"hastiales", rectangulo(0, 0, 10, 4), {1, 0, 1, 0}});
    c.push_back({"L con hastiales", ele_desigual(), {1, 0, 1, 1, 0, 1}});
    c.push_back({"cruz con hastiales", cruz(), {0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1}});

    // Where coverage cannot be asked for: the whole outline standing still, collinear sides of
    // different speeds and a zero-width spike (the first stage is never cleaned), and a clockwise
    // outline, whose sides move outward.
    c.push_back({"todo hastial", rectangulo(0, 0, 10, 4), {0, 0, 0, 0}, false});
    c.push_back({"colineales de peso distinto",
                 {{0, 0}, {5, 0}, {10, 0}, {10, 6}, {0, 6}},
                 {1, 0.5f, 1, 1, 1},
                 false});
    c.push_back({"espiga", {{0, 0}, {10, 0}, {10, 4}, {5, 4}, {5, 9}, {5, 4}, {0, 4}}, {}, false});
    c.push_back({"horario", invertido(rectangulo(0, 0, 10, 4)), {}, false});
    c.push_back({"horario ruidoso", invertido(ruidoso(120, 5, 0.15f, 3)), {}, false});
    c.push_back(
        {"horario L", invertido({{0, 0}, {6, 0}, {6, 3}, {3, 3}, {3, 6}, {0, 6}}), {}, false});
    // Outlines no building has, which must still end cleanly.
    c.push_back({"pajarita cruzada", {{0, 0}, {4, 4}, {4, 0}, {0, 4}}, {}, false});
    c.push_back({"colineales", {{0, 0}, {1, 1}, {3, 3}, {2, 2}}, {}, false});
    c.push_back({"diminuto", rectangulo(0, 0, 0.001f, 0.0007f), {}, false});
    c.push_back({"muy lejano", rectangulo(2e5f, -3e5f, 12, 7), {}, false});
    muros::azar::Azar azar = muros::azar::Azar::nuevo(11);
    Poligono revuelto;
    for (int i = 0; i < 40; ++i) revuelto.push_back({azar.entre(-5, 5), azar.entre(-5, 5)});
    c.push_back({"revuelto", revuelto, {}, false});
    return c;
}

} // namespace tejados::plantas
