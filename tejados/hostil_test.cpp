// Hostile roof records: whatever the footprint and measures, the finished roof is finite, its
// piece and vertex counts bounded by what the footprint holds, and it stays near the footprint.

#include "tejados/generar.hpp"
#include "tejados/plantas_test.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace tejados {
namespace {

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
    // The eaves go on down the slope past the wall face: at 80°, 5.67 m down a metre out, and
    // up to 2.05 times that where the profile bends most (curvature 1) steepens the eaves.
    e.base = base - 5.68f * 2.05f * alero - 2.0f;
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

using plantas::Poligono;
using plantas::rectangulo;
using Banderas = std::vector<std::uint8_t>;

constexpr float INF = std::numeric_limits<float>::infinity();

struct Caso {
    const char* nombre;
    Poligono p;
    Banderas pinones;
    std::int32_t tipo;
    float grosor;
    float pendiente;
    float vuelo;
};

// A triangle of area `area` with a corner of `grados` at the origin.
Poligono aguja(float grados, float area) {
    const float a = grados * 0.017453292f;
    const float l = std::sqrt(2.0f * area / std::sin(a));
    return {{0, 0}, {l, 0}, {l * std::cos(a), l * std::sin(a)}};
}

// A cross whose upper arm is `ancho` wide, clockwise.
Poligono cruz_horaria(float ancho) {
    const float a = 4.5f - ancho / 2.0f, b = 4.5f + ancho / 2.0f;
    return plantas::invertido({{3, 0},
                               {6, 0},
                               {6, 3},
                               {9, 3},
                               {9, 6},
                               {b, 6},
                               {b, 9},
                               {a, 9},
                               {a, 6},
                               {0, 6},
                               {0, 3},
                               {3, 3}});
}

// A 10 x 6 rectangle with `cada` points along each side.
Poligono rectangulo_denso(int cada) {
    Poligono p;
    const glm::vec2 esquinas[] = {{0, 0}, {10, 0}, {10, 6}, {0, 6}};
    for (int l = 0; l < 4; ++l) {
        for (int i = 0; i < cada; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(cada);
            p.push_back((1.0f - t) * esquinas[l] + t * esquinas[(l + 1) % 4]);
        }
    }
    return p;
}

// Two bands wound round a centre: an outline of 2n points that turns on itself many times.
Poligono espiral(int n) {
    Poligono p;
    for (int i = 0; i < n; ++i) {
        const float t = 0.05f * static_cast<float>(i), r = 2.0f + 0.5f * t;
        p.push_back({r * std::cos(t), r * std::sin(t)});
    }
    for (int i = n - 1; i >= 0; --i) {
        const float t = 0.05f * static_cast<float>(i), r = 2.6f + 0.5f * t;
        p.push_back({r * std::cos(t), r * std::sin(t)});
    }
    return p;
}

TEST(Hostil, TejadosDeRegistrosExtremos) {
    Banderas alternos(12, 0);
    for (std::size_t i = 0; i < alternos.size(); i += 2) alternos[i] = 1;
    Poligono lejano = rectangulo(0, 0, 10, 6);
    lejano[1].x = -3.4e38f;
    Poligono con_nan = rectangulo(0, 0, 10, 6);
    con_nan[2].y = std::nanf("");
    const std::vector<Caso> casos = {
        // Extreme numbers.
        {"vuelo 3.4e38", rectangulo(0, 0, 10, 6), {}, 2, 0.5f, 40.0f, 3.4e38f},
        {"grosor 3.4e38", rectangulo(0, 0, 10, 6), {}, 2, 3.4e38f, 40.0f, 0.4f},
        {"punto -3.4e38", lejano, {}, 2, 0.5f, 40.0f, 0.4f},
        {"punto NaN", con_nan, {}, 2, 0.5f, 40.0f, 0.4f},
        {"alto 1e20", rectangulo(0, 0, 10, 6), {}, 1, 0.5f, 1e20f, 0.4f},
        {"alto inf", rectangulo(0, 0, 10, 6), {}, 1, 0.5f, INF, 0.4f},
        {"vuelo 100", rectangulo(0, 0, 10, 6), {}, 2, 0.5f, 40.0f, 100.0f},
        {"vuelo 1000", rectangulo(0, 0, 10, 6), {}, 0, 0.5f, 0.0f, 1000.0f},
        {"alto 1e4", rectangulo(0, 0, 10, 6), {}, 1, 0.5f, 1e4f, 0.4f},
        {"grosor -50", rectangulo(0, 0, 10, 6), {1, 0, 1, 0}, 2, -50.0f, 40.0f, -30.0f},
        // Needles and slivers.
        {"29 m x 1 mm", {{0, 0}, {29, 0}, {14.5f, 0.001f}}, {}, 2, 0.5f, 40.0f, 0.4f},
        {"29 m x 1 cm", {{0, 0}, {29, 0}, {14.5f, 0.01f}}, {}, 2, 0.5f, 40.0f, 0.4f},
        {"0.01 grados", aguja(0.01f, 0.5f), {}, 2, 0.5f, 40.0f, 0.4f},
        {"1 grado", aguja(1.0f, 30.0f), {}, 0, 0.5f, 0.0f, 0.4f},
        // A clockwise cross with a thin arm and gables on every other side.
        {"cruz fina", cruz_horaria(0.042f), alternos, 2, 0.312f, 40.0f, 0.259f},
        {"cruz fina 0.4", cruz_horaria(0.042f), alternos, 2, 0.312f, 40.0f, 0.4f},
        // Outlines that cross themselves, turn on themselves or carry thousands of points.
        {"pajarita", {{0, 0}, {4, 4}, {4, 0}, {0, 4}}, {}, 2, 0.5f, 40.0f, 0.4f},
        {"pajarita larga", {{0, 0}, {30, 2}, {30, 0}, {0, 2}}, {}, 0, 0.5f, 0.0f, 0.4f},
        {"espiral 850", espiral(850), {}, 2, 0.5f, 40.0f, 0.4f},
        {"rectangulo de 1600", rectangulo_denso(400), {}, 2, 0.5f, 40.0f, 0.4f},
        {"rectangulo de 200", rectangulo_denso(50), {}, 2, 0.5f, 40.0f, 0.4f},
        {"ruidoso 3000", plantas::ruidoso(3000, 8, 0.1f, 5), {}, 2, 0.5f, 40.0f, 0.4f},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Cubierta cubierta =
            Cubierta::alzada_con_vuelo(c.p, Banderas(c.p.size(), 1), c.pinones, c.tipo, 3.0f,
                                       c.grosor, c.pendiente, 0.0f, c.vuelo)
                .con_semilla(5);
        cubierta.remate_punta = punta::RematePunta::Veleta;
        const Generado g = cubierta.generar_de_color(5, 8, 1);
        EXPECT_EQ(revisar(g, extension(c.p, 3.0f, c.grosor, c.vuelo)), "");
    }
    // An ordinary rectangle of 1,600 points is roofed as the rectangle of four.
    const auto tablero = [](const Poligono& p) {
        return Cubierta::alzada(p, Banderas(p.size(), 0), {}, 2, 3.0f, 0.5f, 40.0f, 0.0f)
            .generar_de_color(5, 8, 1)
            .tablero.vertices.size();
    };
    EXPECT_EQ(tablero(rectangulo_denso(400)), tablero(rectangulo(0, 0, 10, 6)));
}

// Outlines that cross themselves, hold a point that is not a number or lie beyond 1e6 m keep the
// empty cover, however many points they have: reducing a dense one does not hide its crossing.
TEST(Hostil, RegistrosSinCubierta) {
    Poligono ocho; // a figure of eight of 600 points
    for (int i = 0; i < 600; ++i) {
        const float a = 6.2831855f * static_cast<float>(i) / 600.0f;
        ocho.push_back({10.0f * std::sin(a), 4.0f * std::sin(2.0f * a)});
    }
    Poligono lejos = rectangulo(0, 0, 10, 6);
    lejos[2].x = 2e6f;
    Poligono con_inf = rectangulo_denso(100);
    con_inf[150].y = INF;
    const std::vector<std::pair<const char*, Poligono>> casos = {
        {"pajarita", {{0, 0}, {4, 4}, {4, 0}, {0, 4}}},
        {"ocho de 600", ocho},
        {"punto a 2e6 m", lejos},
        {"inf entre 400", con_inf},
    };
    for (const auto& [nombre, p] : casos) {
        SCOPED_TRACE(nombre);
        const Cubierta c =
            Cubierta::alzada(p, Banderas(p.size(), 1), {}, 2, 3.0f, 0.5f, 40.0f, 0.0f);
        EXPECT_TRUE(c.esqueleto.etapas.empty());
        EXPECT_TRUE(c.generar_de_color(5, 8, 1).piezas.empty());
    }
}

// Roofs past the cap of one object give nothing, at once, through every entry that lays them: a
// house footprint drawn clockwise and scaled to 500 x 300 m, and a star of 128 spikes 150 m out,
// whose skeleton closes in as many stages as it has spikes, each swept by rows of boards of its
// own. Within the cap a roof holds no more than its estimate.
TEST(Hostil, TejadoPasadoElTopeVacio) {
    const auto cubierta = [](const Poligono& p, float pendiente) {
        return Cubierta::alzada(p, Banderas(p.size(), 1), {}, 2, 3.0f, 0.5f, pendiente, 0.0f)
            .con_semilla(5);
    };
    const std::pair<const char*, Poligono> pasados[] = {
        {"house 500 x 300 m, clockwise", plantas::invertido(rectangulo(0, 0, 500, 300))},
        {"star of 128 spikes, 150 m", plantas::estrella(128, 150.0f, 75.0f)},
    };
    for (const auto& [nombre, p] : pasados) {
        SCOPED_TRACE(nombre);
        const Cubierta c = cubierta(p, 40.0f);
        ASSERT_FALSE(c.esqueleto.etapas.empty());
        ASSERT_FALSE(c.estimar().cabe());
        EXPECT_TRUE(c.generar_de_color(5, 8, 1) == Generado{});
        motor::malla::Malla tablero;
        c.tablero(tablero);
        EXPECT_TRUE(tablero.vertices.empty());
        std::vector<motor::piezas::Pieza> pizarras;
        c.filas(pizarras, 5, 8, paleta(1));
        EXPECT_TRUE(pizarras.empty());
    }
    const std::tuple<const char*, Poligono, float> dentro[] = {
        {"house 50 x 30 m, clockwise", plantas::invertido(rectangulo(0, 0, 50, 30)), 40.0f},
        {"star of 64 spikes, 20 m", plantas::estrella(64, 20.0f, 10.0f), 40.0f},
        {"steep cone of 300 points", plantas::regular(300, 10.0f), 80.0f},
    };
    for (const auto& [nombre, p, pendiente] : dentro) {
        SCOPED_TRACE(nombre);
        Cubierta c = cubierta(p, pendiente);
        c.remate_punta = punta::RematePunta::Banderin;
        const muros::Estimacion e = c.estimar();
        const Generado g = c.generar_de_color(5, 8, 1);
        EXPECT_TRUE(e.cabe());
        EXPECT_FALSE(g.piezas.empty());
        EXPECT_LE(static_cast<double>(g.piezas.size()), e.piezas);
        EXPECT_LE(static_cast<double>(g.tablero.vertices.size() + g.hierro.vertices.size()),
                  e.vertices);
    }
}

// A footprint from one seed: ordinary plans, slivers, spikes, combs, bow ties, spirals, dense
// outlines, clockwise ones, and points that are not numbers or repeat.
Poligono planta_hostil(muros::azar::Azar& a) {
    const float x0 = a.entre(-100, 100), z0 = a.entre(-100, 100);
    Poligono p;
    switch (a.bajo(10)) {
    case 0:
        p = plantas::union_de_celdas(2 + static_cast<int>(a.bajo(10)), a.sacar(), 0.0f);
        break;
    case 1: // a sliver
        p = rectangulo(x0, z0, a.entre(1, 40), std::pow(10.0f, a.entre(-6.0f, -1.0f)));
        break;
    case 2: // a spike out of a rectangle
        p = {{0, 0}, {10, 0}, {10, 4}, {5.0f + a.entre(0.0f, 1e-3f), 4.0f + a.entre(0.1f, 30.0f)},
             {5, 4}, {0, 4}};
        break;
    case 3: { // a comb
        const int dientes = 2 + static_cast<int>(a.bajo(30));
        const float ancho = a.entre(0.01f, 1.0f), hondo = a.entre(0.5f, 8.0f);
        p = {{0, 0}};
        for (int i = 0; i < dientes; ++i) {
            const float x = static_cast<float>(i);
            p.insert(p.end(), {{x + ancho, hondo}, {x + 1.0f - 0.01f, hondo}});
            if (i + 1 < dientes) p.insert(p.end(), {{x + 1.0f - 0.01f, 0.5f}, {x + 1.0f, 0.5f}});
        }
        p.insert(p.end(), {{static_cast<float>(dientes), -1.0f}, {0, -1.0f}});
        std::reverse(p.begin(), p.end());
        break;
    }
    case 4: // a bow tie
        p = {{0, 0},
             {a.entre(1, 30), a.entre(0.01f, 10)},
             {a.entre(1, 30), 0},
             {0, a.entre(0.01f, 10)}};
        break;
    case 5:
        p = espiral(20 + static_cast<int>(a.bajo(900)));
        break;
    case 6:
        p = rectangulo_denso(1 + static_cast<int>(a.bajo(800)));
        break;
    case 7:
        p = plantas::ruidoso(8 + static_cast<int>(a.bajo(3000)), a.entre(0.5f, 20), 0.2f,
                             a.sacar());
        break;
    case 8:
        p = aguja(a.entre(0.001f, 20.0f), a.entre(0.01f, 50.0f));
        break;
    default:
        p = rectangulo(x0, z0, a.entre(3, 20), a.entre(3, 12));
    }
    if (a.bajo(3) == 0) std::reverse(p.begin(), p.end());
    if (!p.empty() && a.bajo(6) == 0) {
        const float malas[] = {std::nanf(""), INF, -3.4e38f, 1e30f};
        p[a.bajo(static_cast<std::uint32_t>(p.size()))].x = malas[a.bajo(4)];
    }
    if (!p.empty() && a.bajo(6) == 0) {
        const std::size_t i = a.bajo(static_cast<std::uint32_t>(p.size()));
        p.insert(p.begin() + static_cast<std::ptrdiff_t>(i), p[i] + glm::vec2(1e-7f, 0.0f));
    }
    return p;
}

float medida(muros::azar::Azar& a, float lo, float hi) {
    static constexpr float MALAS[] = {0.0f,   -1.0f,   std::numeric_limits<float>::quiet_NaN(),
                                      INF,    -INF,    1e30f,
                                      1e-7f,  3.4e38f, -3.4e38f,
                                      100.0f, 1e4f,    1e20f};
    if (a.bajo(4) == 0) return MALAS[a.bajo(std::size(MALAS))];
    return a.entre(lo, hi);
}

TEST(Hostil, TejadosAlAzar) {
    for (std::uint64_t semilla = 1; semilla <= 240; ++semilla) {
        SCOPED_TRACE(semilla);
        muros::azar::Azar a = muros::azar::Azar::nuevo(semilla);
        const Poligono p = planta_hostil(a);
        Banderas esquinas(p.size()), pinones(p.size());
        for (auto& e : esquinas) e = static_cast<std::uint8_t>(a.bajo(2));
        for (auto& g : pinones) g = static_cast<std::uint8_t>(a.bajo(4) == 0);
        const std::int32_t tipo = static_cast<std::int32_t>(a.bajo(4)) - (a.bajo(8) == 0 ? 9 : 0);
        const float pendiente = medida(a, tipo == 1 ? 0.0f : 5.0f, tipo == 1 ? 8.0f : 85.0f);
        const float grosor = medida(a, 0.2f, 1.0f), vuelo = medida(a, 0.0f, 0.8f);
        Cubierta c = Cubierta::alzada_con_vuelo(p, esquinas, pinones, tipo, 3.0f, grosor, pendiente,
                                                medida(a, -1.0f, 1.0f), vuelo)
                         .con_semilla(semilla);
        const punta::RematePunta remates[] = {
            punta::RematePunta::Ninguna, punta::RematePunta::Veleta, punta::RematePunta::Banderin};
        c.remate_punta = remates[a.bajo(3)];
        const Generado g = c.generar_de_color(semilla, 8, a.bajo(8));
        EXPECT_EQ(revisar(g, extension(p, 3.0f, grosor, vuelo)), "")
            << p.size() << " points, kind " << tipo << " pitch " << pendiente << " thickness "
            << grosor << " overhang " << vuelo;
    }
}

} // namespace
} // namespace tejados
