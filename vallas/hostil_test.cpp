// Seeded hostile fence records: whatever the stroke, heights, marks, corners and paths, the fence
// is finite, no taller than the tallest fence, near its stroke, with a piece count its length can
// hold.
#include "muros/azar.hpp"
#include "vallas/generar.hpp"
#include "vallas/vallas_test.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

namespace vallas {
namespace {

constexpr float INF_V = std::numeric_limits<float>::infinity();
constexpr float NAN_V = std::numeric_limits<float>::quiet_NaN();

float medida_hostil(muros::azar::Azar& a, float lo, float hi) {
    static constexpr float MALAS[] = {0.0f,  -1.0f,   NAN_V, INF_V, -INF_V, 1e30f,
                                      1e-7f, 3.4e38f, 1e5f,  25.0f, 1e6f,   -1e30f};
    if (a.bajo(4) == 0) return MALAS[a.bajo(std::size(MALAS))];
    return a.entre(lo, hi);
}

// A stroke near `o`: a polyline, a needle V, a zigzag, a long line, repeated points, a bad or far
// point, or a tiny stroke.
std::vector<glm::vec2> trazo_hostil(muros::azar::Azar& a) {
    const glm::vec2 o{a.entre(-50, 50), a.entre(-50, 50)};
    std::vector<glm::vec2> p;
    switch (a.bajo(7)) {
    case 0: {
        glm::vec2 q = o;
        for (std::uint32_t i = 0, n = 2 + a.bajo(6); i < n; ++i) {
            p.push_back(q);
            const float g = a.entre(0.0f, 6.2831853f);
            q += a.entre(0.3f, 20.0f) * glm::vec2(std::cos(g), std::sin(g));
        }
        break;
    }
    case 1: {
        const float g = a.entre(0.001f, 3.0f) * 0.017453292f, l = a.entre(0.5f, 12.0f);
        p = {o + glm::vec2(l, 0), o, o + l * glm::vec2(std::cos(g), std::sin(g))};
        break;
    }
    case 2: {
        const float paso = a.entre(0.01f, 0.5f), alto = a.entre(0.05f, 3.0f);
        for (std::uint32_t i = 0, n = 10 + a.bajo(100); i < n; ++i)
            p.push_back(o + glm::vec2(paso * static_cast<float>(i), i % 2 ? alto : 0.0f));
        break;
    }
    case 3: // up to past the longest fence
        p = {o, o + glm::vec2(a.entre(100.0f, 2100.0f), a.entre(-5, 5))};
        break;
    case 4:
        p = {o,
             o,
             o + glm::vec2(1e-7f, 0),
             o + glm::vec2(a.entre(1, 10), 0),
             o + glm::vec2(a.entre(1, 10), 1e-7f),
             o + glm::vec2(0, a.entre(1, 5))};
        break;
    case 5: {
        const float malas[] = {NAN_V, INF_V, -INF_V, 1e30f, 2e6f};
        p = {o, o + glm::vec2(6, 0), o + glm::vec2(6, 4)};
        p.insert(p.begin() + a.bajo(3), glm::vec2(malas[a.bajo(5)], a.entre(0, 3)));
        break;
    }
    default: {
        const float l = a.entre(0.0f, 0.4f);
        p = {o, o + glm::vec2(l, l * 0.3f)};
    }
    }
    return p;
}

Valla valla_hostil(std::uint64_t semilla) {
    muros::azar::Azar a = muros::azar::Azar::nuevo(semilla);
    Valla v = Valla::por(trazo_hostil(a), semilla, medida_hostil(a, 0.6f, 2.0f));
    for (float& h : v.alturas)
        if (a.bajo(4) == 0) h = medida_hostil(a, 0.6f, 2.0f);
    if (a.bajo(3) == 0) v.alturas.resize(a.bajo(static_cast<std::uint32_t>(v.alturas.size()) + 2));
    for (std::size_t i = 0; i < v.es_esquina.size(); ++i) v.es_esquina[i] = a.bajo(3) == 0;
    if (a.bajo(4) == 0) v.es_esquina.resize(a.bajo(4));
    for (std::uint32_t i = 0, n = a.bajo(3) == 0 ? a.bajo(10) : 0; i < n; ++i)
        v.marcas.push_back(static_cast<std::uint8_t>(a.sacar()));
    v.cerrada = v.puntos.size() >= 3 && a.bajo(3) == 0;
    return v;
}

// The record's own extent: the box of its usable points and its drawn length.
struct Extension {
    glm::vec2 lo{INF_V}, hi{-INF_V};
    float largo = 0.0f;
};

Extension extension(const Valla& v) {
    Extension e;
    std::optional<glm::vec2> antes;
    for (const glm::vec2 p : v.puntos) {
        if (!(std::fabs(p.x) <= 1e6f && std::fabs(p.y) <= 1e6f)) continue;
        e.lo = glm::min(e.lo, p);
        e.hi = glm::max(e.hi, p);
        if (antes) e.largo += glm::distance(*antes, p);
        antes = p;
    }
    return e;
}

// The first fault of a generated fence, or "".
std::string revisar(const Generado& g, const Extension& e) {
    std::ostringstream s;
    // Posts at least 0.9 m apart, a few rails each bay, gates of at most a few dozen parts
    // every 0.6 m of path: far fewer than 40 pieces a metre.
    const float maximo = 40.0f * (std::min(e.largo, LARGO_MAXIMO) + 2.0f);
    if (static_cast<float>(g.piezas.size()) > maximo) s << g.piezas.size() << " pieces ";
    if (g.postes.size() > g.piezas.size()) s << "more posts than pieces ";
    const float holgura = 3.0f;
    for (std::size_t i = 0; i < g.piezas.size(); ++i) {
        const motor::piezas::Pieza& p = g.piezas[i];
        bool finita = std::isfinite(glm::length(p.rotacion));
        for (int k = 0; k < 3; ++k)
            finita = finita && std::isfinite(p.posicion[k]) && std::isfinite(p.escala[k]) &&
                     std::isfinite(p.color[k]);
        if (!finita || !(std::fabs(glm::length(p.rotacion) - 1.0f) < 1e-4f) ||
            p.variante >= kit::VARIANTES) {
            s << "piece " << i << " not finite, not unit or not of the kit ";
            break;
        }
        if (p.posicion.x < e.lo.x - holgura || p.posicion.x > e.hi.x + holgura ||
            p.posicion.z < e.lo.y - holgura || p.posicion.z > e.hi.y + holgura ||
            p.posicion.y < -0.5f || p.posicion.y > ALTO_MAXIMO + 0.5f ||
            !(std::max({p.escala.x, p.escala.y, p.escala.z}) < ALTO_MAXIMO + 1.0f) ||
            !(std::min({p.escala.x, p.escala.y, p.escala.z}) > 0.0f)) {
            s << "piece " << i << " at " << p.posicion.x << ' ' << p.posicion.y << ' '
              << p.posicion.z << " too far or too big ";
            break;
        }
    }
    return s.str();
}

std::string describir(const Valla& v) {
    std::ostringstream s;
    s << "points";
    for (const glm::vec2 p : v.puntos) s << " (" << p.x << ", " << p.y << ")";
    s << "\nheights";
    for (const float h : v.alturas) s << ' ' << h;
    s << "\nclosed " << v.cerrada << " corners " << v.es_esquina.size() << " marks "
      << v.marcas.size();
    return s.str();
}

// The length and height limits are the fence's cap: the longest, tallest fence holds far less
// than one object may, and one a little longer gives nothing.
TEST(Hostil, LaVallaMasLargaDentroDelTope) {
    Valla v = Valla::por({{0.0f, 0.0f}, {LARGO_MAXIMO - 1.0f, 0.0f}}, 3, ALTO_MAXIMO);
    const Generado g = generar(v, {});
    EXPECT_FALSE(g.piezas.empty());
    EXPECT_LE(static_cast<double>(g.piezas.size()), muros::PIEZAS_MAXIMAS / 100.0);
    v.puntos.back().x = LARGO_MAXIMO + 1.0f;
    EXPECT_TRUE(generar(v, {}).vacio());
}

TEST(Hostil, VallasAlAzar) {
    for (std::uint64_t semilla = 1; semilla <= 150; ++semilla) {
        SCOPED_TRACE(semilla);
        const Valla v = valla_hostil(semilla);
        muros::azar::Azar a = muros::azar::Azar::nuevo(semilla ^ 0x5eed);
        const float periodo = a.entre(0.3f, 8.0f), ancho = a.entre(0.05f, 4.0f);
        const bool con_caminos = a.bajo(2) == 0;
        const muros::Sonda camino = [&](glm::vec2 p) {
            return con_caminos && motor::mates::resto(p.x + 0.3f * p.y, periodo) < ancho ? 1.0f
                                                                                         : 0.0f;
        };
        const Generado g = generar(v, camino);
        EXPECT_EQ(revisar(g, extension(v)), "") << describir(v);
    }
}

} // namespace
} // namespace vallas
