// Checks shared by the hostile-record roof tests: the extent a footprint and its measures allow,
// and the first fault of a finished roof against it.
#pragma once

#include "tejados/generar.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace tejados::hostil {

// What a roof over a footprint may reach: the box of its points (those a cover can use), grown
// by ten eaves widths and a few metres, from the steepest eaves' lowest edge to the steepest
// rise over it, with a finial on top; and how many pieces and board vertices its surface holds,
// generously.
struct Extension {
    glm::vec2 lo{0.0f}, hi{0.0f};
    float holgura = 0.0f;
    float base = 0.0f, cima = 0.0f;
    std::size_t piezas = 0, vertices = 0;
};

inline Extension extension(const std::vector<glm::vec2>& p, float base, float grosor, float vuelo) {
    const auto finito = [](float x) { return std::isfinite(x) ? x : 0.0f; };
    const float alero =
        std::clamp(finito(grosor), 0.0f, 4.0f) / 2.0f + std::clamp(finito(vuelo), 0.0f, 2.0f);
    Extension e;
    bool hay = false;
    for (const glm::vec2 q : p) {
        if (!(std::fabs(q.x) <= 1e6f && std::fabs(q.y) <= 1e6f)) continue;
        e.lo = hay ? glm::min(e.lo, q) : q;
        e.hi = hay ? glm::max(e.hi, q) : q;
        hay = true;
    }
    e.holgura = 10.0f * alero + 3.0f;
    const glm::vec2 lado = e.hi - e.lo + 2.0f * (alero + 1.0f);
    // The eaves go on down the slope past the wall face: at 80°, 5.67 m down a metre out.
    e.base = base - 5.68f * alero - 2.0f;
    e.cima = base + 5.68f * (std::max(lado.x, lado.y) / 2.0f) + 5.0f;
    // A slate course every 0.19 m of slope, slates some 0.2 m wide, on slopes up to 80°: about
    // 150 slates a square metre of plan; take four times that.
    const float area = lado.x * lado.y;
    e.piezas = static_cast<std::size_t>(600.0f * area) + 2000;
    e.vertices = static_cast<std::size_t>(2000.0f * area) + 50000;
    return e;
}

// The first fault of a finished roof, or "": every value finite, rotations and normals unit,
// indices in range, counts within the extent's, everything inside it.
inline std::string revisar(const Generado& g, const Extension& e) {
    std::ostringstream s;
    const auto finito = [](glm::vec3 v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    };
    const auto lejos = [&](glm::vec3 q) {
        return q.x < e.lo.x - e.holgura || q.x > e.hi.x + e.holgura || q.z < e.lo.y - e.holgura ||
               q.z > e.hi.y + e.holgura || q.y < e.base || q.y > e.cima;
    };
    if (g.piezas.size() > e.piezas) s << g.piezas.size() << " pieces (at most " << e.piezas << ") ";
    const std::size_t vertices = g.tablero.vertices.size() + g.hierro.vertices.size();
    if (vertices > e.vertices) s << vertices << " vertices (at most " << e.vertices << ") ";
    for (std::size_t i = 0; i < g.piezas.size(); ++i) {
        const motor::piezas::Pieza& p = g.piezas[i];
        const glm::quat q = p.rotacion;
        const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        if (!finito(p.posicion) || !finito(p.escala) || !finito(p.color) || !(l > 0.999f) ||
            !(l < 1.001f)) {
            s << "piece " << i << " not finite or not unit ";
            break;
        }
        if (lejos(p.posicion) || !(std::max({p.escala.x, p.escala.y, p.escala.z}) < 20.0f)) {
            s << "piece " << i << " at " << p.posicion.x << ' ' << p.posicion.y << ' '
              << p.posicion.z << " too far or too big (box " << e.lo.x << ' ' << e.lo.y << ' '
              << e.hi.x << ' ' << e.hi.y << " grown " << e.holgura << ", " << e.base << " to "
              << e.cima << ") ";
            break;
        }
    }
    for (const motor::malla::Malla* m : {&g.tablero, &g.hierro}) {
        for (const motor::malla::Vertice& v : m->vertices) {
            const float n = std::sqrt(v.normal.x * v.normal.x + v.normal.y * v.normal.y +
                                      v.normal.z * v.normal.z);
            if (!finito(v.posicion) || !finito(v.color) || !(std::fabs(n - 1.0f) < 1e-3f)) {
                s << "vertex not finite or normal not unit ";
                break;
            }
            if (lejos(v.posicion)) {
                s << "vertex at " << v.posicion.x << ' ' << v.posicion.y << ' ' << v.posicion.z
                  << " too far ";
                break;
            }
        }
        if (m->indices.size() % 3 != 0) s << "index count not a multiple of 3 ";
        for (std::uint32_t i : m->indices) {
            if (i >= m->vertices.size()) {
                s << "index out of range ";
                break;
            }
        }
    }
    return s.str();
}

} // namespace tejados::hostil
