#include "muros/revoco.hpp"

#include "motor/mates.hpp"
#include "muros/azar.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

namespace muros::revoco {

using motor::malla::Malla;
using motor::malla::Vertice;

namespace {

// More grid columns than this (a range of some 670 km) is no wall: the mesher gives nothing.
constexpr float COLUMNAS_MAXIMAS = 4194304.0f;
// Patches and loose stones of one run, at most; only absurd measures reach it.
constexpr std::uint32_t MAXIMO_PUNTOS = 1u << 20;

Columna columna(const Trazo& trazo, float s, float fuera, bool con_tangente) {
    const trazo::Tramo tr = trazo.tramo(s);
    const glm::vec2 a = trazo.puntos[tr.i - 1], b = trazo.puntos[tr.i];
    Columna c;
    c.punto = (1.0f - tr.t) * a + tr.t * b;
    c.normal = fuera * motor::mates::perp(motor::mates::direccion(b - a));
    c.tangente = con_tangente ? trazo.direccion_suave(s) : glm::vec2(1.0f, 0.0f);
    return c;
}

// The surface wobble at (s, y), with its slopes along s and upwards.
struct Ola {
    float w, ws, wy;
};

Ola ola(float fase, float s, float y) {
    const float a = fase + 2.3f * s + 0.7f * y;
    const float b = 1.3f * fase + 1.1f * s - 2.9f * y;
    const float c = 4.1f * s + 3.3f * y;
    const float ca = std::cos(a), cb = std::cos(b), cc = std::cos(c);
    return {
        0.002f * (std::sin(a) + 0.7f * std::sin(b) + 0.3f * std::sin(c)),
        0.002f * (2.3f * ca + 0.7f * 1.1f * cb + 0.3f * 4.1f * cc),
        0.002f * (0.7f * ca - 0.7f * 2.9f * cb + 0.3f * 3.3f * cc),
    };
}

// The plaster darkens by up to 5 % over its lowest 0.4 m.
glm::vec3 color_a(glm::vec3 base, float y) {
    const float f = 1.0f - 0.05f * (1.0f - motor::mates::acotar(y / 0.4f, 0.0f, 1.0f));
    return glm::min(base * f, glm::vec3(1.0f));
}

// A coverage value the crossings can interpolate: NaN reads as uncovered, infinities as the
// largest finite values, so no crossing divides infinity by infinity.
float finito(float x) {
    return std::isnan(x) ? 0.0f : motor::mates::acotar(x, -motor::mates::MAX, motor::mates::MAX);
}

// One side of a hole where the coat's thickness is turned in: its two ends and the centroid of
// the covered polygon it bounds.
struct Canto {
    Punto a, b, centro;
};

// Where a vertex of the grid lives in the index table: per node, its corner, the crossing on the
// edge to the right and the crossing on the edge upwards.
enum Clase : std::size_t { ESQUINA = 0, HORIZONTAL = 1, VERTICAL = 2 };

} // namespace

Malla piel(const Mano& mano, const Campo& campo) {
    Malla m;
    mallar(muestrear(mano, campo), mano.trazo, mano.borde, m);
    return m;
}

Rejilla muestrear(const Mano& mano, const Campo& campo) {
    Rejilla r;
    const std::size_t filas = mano.filas.size();
    if (filas < 2 || mano.trazo.puntos.size() < 2 || !std::isfinite(mano.inicio) ||
        !std::isfinite(mano.fin))
        return r;
    const float ancho = mano.fin - mano.inicio;
    const float partes = std::ceil(ancho / 0.16f);
    if (!(partes <= COLUMNAS_MAXIMAS)) return r;
    const std::size_t columnas = std::max<std::size_t>(motor::mates::a_u32(partes), 1) + 1;

    r.canto = mano.canto;
    r.fase = static_cast<float>(mano.semilla % 1000u) * 0.37f;
    r.fuera = mano.fuera;
    r.hondo = mano.hondo;
    r.hundido = mano.hundido;
    r.base = motor::mates::srgb_a_lineal(mano.color) * mano.brillo;

    r.ss.resize(columnas);
    r.columnas.resize(columnas);
    for (std::size_t c = 0; c < columnas; ++c) {
        r.ss[c] = mano.inicio + (ancho * static_cast<float>(c)) / static_cast<float>(columnas - 1);
        r.columnas[c] = columna(mano.trazo, r.ss[c], mano.fuera, true);
    }
    r.alturas.resize(filas);
    for (std::size_t f = 0; f < filas; ++f) r.alturas[f] = mano.filas[f].altura;

    std::vector<float>& v = r.v;
    v.resize(filas * columnas);
    for (std::size_t f = 0; f < filas; ++f)
        for (std::size_t c = 0; c < columnas; ++c)
            v[f * columnas + c] =
                finito(campo(r.ss[c], mano.filas[f].altura, mano.filas[f].hilada));

    // The room the mesh takes. Every covered node is a corner of some cell that is not skipped,
    // and every grid edge whose ends differ is a side of one: each gets exactly one vertex. A
    // cell's polygon of k vertices gives k - 2 triangles; a partly covered cell has one free edge
    // per pair of crossings (two on a saddle), each at most one turned-in quad.
    const auto cubierto = [&](std::size_t f, std::size_t c) { return v[f * columnas + c] > 0.0f; };
    std::size_t vertices = 0, indices = 0, cantos = 0;
    for (std::size_t f = 0; f < filas; ++f)
        for (std::size_t c = 0; c < columnas; ++c) {
            vertices += cubierto(f, c);
            if (c + 1 < columnas) vertices += cubierto(f, c) != cubierto(f, c + 1);
            if (f + 1 < filas) vertices += cubierto(f, c) != cubierto(f + 1, c);
        }
    for (std::size_t g = 0; g + 1 < filas; ++g)
        for (std::size_t l = 0; l + 1 < columnas; ++l) {
            const bool e[4] = {cubierto(g, l), cubierto(g, l + 1), cubierto(g + 1, l + 1),
                               cubierto(g + 1, l)};
            const std::size_t cuantas = std::size_t{e[0]} + e[1] + e[2] + e[3];
            if (cuantas == 0) continue;
            const std::size_t cruces =
                std::size_t{e[0] != e[1]} + (e[1] != e[2]) + (e[2] != e[3]) + (e[3] != e[0]);
            if (cuantas + cruces >= 3) indices += 3 * (cuantas + cruces - 2);
            cantos += cruces / 2;
        }
    if (!mano.canto) cantos = 0;
    r.vertices = vertices + 4 * cantos;
    r.indices = indices + 6 * cantos;
    return r;
}

void mallar(const Rejilla& r, const Trazo& trazo, const std::function<bool(float, float)>& borde,
            Malla& m) {
    if (r.v.empty()) return;
    const std::size_t filas = r.alturas.size();
    const std::size_t columnas = r.ss.size();
    const std::vector<float>& v = r.v;
    const std::vector<float>& ss = r.ss;
    const std::vector<Columna>& cols = r.columnas;
    const std::vector<float>& alturas = r.alturas;
    const float fase = r.fase;

    m.reservar(r.vertices, r.indices);
    // Vertices and triangles of this coat start here.
    const auto primero = static_cast<std::uint32_t>(m.vertices.size());
    const std::size_t primer_indice = m.indices.size();

    std::vector<Punto> lugar; // (s, y) of each skin vertex from `primero` on, for the free edges
    std::vector<Canto> cantos;
    if (r.canto) lugar.reserve(r.vertices);

    // The vertex index table: per node, its corner, the crossing on the edge to the right and the
    // crossing on the edge upwards. The cells of the band between rows g and g + 1 touch the
    // entries of those two rows only, so two rows of the table, taken in turn, serve the grid.
    constexpr std::uint32_t NADA = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> tabla(2 * columnas * 3, NADA);
    const auto entrada = [&](std::size_t c, std::size_t f, Clase clase) -> std::uint32_t& {
        return tabla[((f % 2) * columnas + c) * 3 + clase];
    };

    const auto crear = [&](const Columna& col, float s, float y) {
        const Ola o = ola(fase, s, y);
        const glm::vec2 t = col.tangente;
        const float d = r.hondo + o.w;
        const glm::vec3 n = motor::mates::normal(r.fuera * glm::vec3(-t.y, 0.0f, t.x) -
                                                 o.ws * glm::vec3(t.x, 0.0f, t.y) -
                                                 o.wy * glm::vec3(0.0f, 1.0f, 0.0f));
        m.vertices.push_back(
            {{col.punto.x + col.normal.x * d, y - r.hundido, col.punto.y + col.normal.y * d},
             n,
             color_a(r.base, y)});
        if (r.canto) lugar.push_back({s, y});
        return static_cast<std::uint32_t>(m.vertices.size() - 1);
    };
    const auto esquina = [&](std::size_t c, std::size_t f) {
        std::uint32_t& x = entrada(c, f, ESQUINA);
        if (x == NADA) x = crear(cols[c], ss[c], alturas[f]);
        return x;
    };
    // The zero of the linear interpolation from node (ca, ra) to node (cb, rb), stored under the
    // edge's lower-left node.
    const auto cruce = [&](std::size_t ca, std::size_t ra, std::size_t cb, std::size_t rb) {
        const Clase clase = ra == rb ? HORIZONTAL : VERTICAL;
        std::uint32_t& x = entrada(std::min(ca, cb), std::min(ra, rb), clase);
        if (x != NADA) return x;
        const float a = v[ra * columnas + ca], b = v[rb * columnas + cb];
        const float f = a / (a - b);
        const float ya = alturas[ra], yb = alturas[rb];
        if (clase == VERTICAL) {
            x = crear(cols[ca], ss[ca], ya + f * (yb - ya));
        } else {
            const float s = ss[ca] + f * (ss[cb] - ss[ca]);
            x = crear(columna(trazo, s, r.fuera, true), s, ya);
        }
        return x;
    };

    for (std::size_t g = 0; g + 1 < filas; ++g) {
        // Row g + 1 takes the half of the table that row g - 1 held.
        std::fill_n(&entrada(0, g + 1, ESQUINA), columnas * 3, NADA);
        for (std::size_t l = 0; l + 1 < columnas; ++l) {
            // The cell's corners walked W → X → Y → Z as (column, row).
            const std::size_t cc[4] = {l, l + 1, l + 1, l};
            const std::size_t rr[4] = {g, g, g + 1, g + 1};
            bool cubierta[4];
            int cuantas = 0;
            for (int e = 0; e < 4; ++e) {
                cubierta[e] = v[rr[e] * columnas + cc[e]] > 0.0f;
                cuantas += cubierta[e];
            }
            if (cuantas == 0) continue;

            std::uint32_t poli[8];
            bool es_cruce[8];
            int k = 0;
            for (int e = 0; e < 4; ++e) {
                const int f = (e + 1) % 4;
                if (cubierta[e]) {
                    poli[k] = esquina(cc[e], rr[e]);
                    es_cruce[k++] = false;
                }
                if (cubierta[e] != cubierta[f]) {
                    poli[k] = cruce(cc[e], rr[e], cc[f], rr[f]);
                    es_cruce[k++] = true;
                }
            }
            for (int j = 1; j + 1 < k; ++j)
                for (const std::uint32_t i : {poli[0], poli[j], poli[j + 1]})
                    m.indices.push_back(i);

            if (!r.canto || cuantas == 4) continue;
            Punto centro{0.0f, 0.0f};
            for (int j = 0; j < k; ++j) {
                centro.s += lugar[poli[j] - primero].s;
                centro.y += lugar[poli[j] - primero].y;
            }
            centro.s /= static_cast<float>(k);
            centro.y /= static_cast<float>(k);
            for (int j = 0; j < k; ++j) {
                const int o = (j + 1) % k;
                if (!es_cruce[j] || !es_cruce[o]) continue;
                const Punto a = lugar[poli[j] - primero], b = lugar[poli[o] - primero];
                const float ms = (a.s + b.s) * 0.5f, my = (a.y + b.y) * 0.5f;
                if (!borde || !borde(ms, my)) cantos.push_back({a, b, centro});
            }
        }
    }

    if (r.fuera < 0.0f)
        for (std::size_t i = primer_indice; i + 2 < m.indices.size(); i += 3)
            std::swap(m.indices[i + 1], m.indices[i + 2]);

    if (r.canto) {
        const float d = *r.canto;
        const auto en_pared = [&](const Columna& col, float apartado, float y) {
            return glm::vec3(col.punto.x + col.normal.x * apartado, y - r.hundido,
                             col.punto.y + col.normal.y * apartado);
        };
        for (const Canto& c : cantos) {
            const Columna ca = columna(trazo, c.a.s, r.fuera, false);
            const Columna cb = columna(trazo, c.b.s, r.fuera, false);
            const glm::vec3 fuera_a = en_pared(ca, r.hondo + ola(fase, c.a.s, c.a.y).w, c.a.y);
            const glm::vec3 fuera_b = en_pared(cb, r.hondo + ola(fase, c.b.s, c.b.y).w, c.b.y);
            const glm::vec3 dentro_a = en_pared(ca, d, c.a.y);
            const glm::vec3 dentro_b = en_pared(cb, d, c.b.y);
            const glm::vec3 n =
                motor::mates::normal(glm::cross(fuera_b - fuera_a, dentro_b - fuera_a));
            const glm::vec3 ref = en_pared(columna(trazo, c.centro.s, r.fuera, false),
                                           (r.hondo + d) / 2.0f, c.centro.y);
            const glm::vec3 medio = (fuera_a + fuera_b + dentro_b + dentro_a) / 4.0f;
            const glm::vec3 color = color_a(r.base, c.a.y);
            const auto q = static_cast<std::uint32_t>(m.vertices.size());
            // Facing away from the covered side.
            if (glm::dot(n, medio - ref) < 0.0f) {
                for (const glm::vec3& p : {dentro_a, dentro_b, fuera_b, fuera_a})
                    m.vertices.push_back({p, -n, color});
            } else {
                for (const glm::vec3& p : {fuera_a, fuera_b, dentro_b, dentro_a})
                    m.vertices.push_back({p, n, color});
            }
            for (const std::uint32_t i : {q, q + 1, q + 2, q, q + 2, q + 3}) m.indices.push_back(i);
        }
    }
}

std::vector<Fila> filas(std::span<const Hilada> hiladas,
                        const std::function<bool(float, float)>& partir) {
    std::vector<Fila> r;
    for (std::size_t k = 0; k < hiladas.size(); ++k) {
        const float b = hiladas[k].base, h = hiladas[k].alto;
        std::uint32_t n = 1;
        if (partir && partir(b, b + h))
            n = std::clamp(motor::mates::a_u32(std::ceil(h / 0.13f)), 1u, MAXIMO_PUNTOS);
        const float y0 = b + 0.001f, y1 = b + h - 0.001f;
        for (std::uint32_t j = 0; j <= n; ++j)
            r.push_back({y0 + ((y1 - y0) * static_cast<float>(j)) / static_cast<float>(n),
                         static_cast<std::uint32_t>(k)});
    }
    return r;
}

namespace {

struct Familia {
    float ancho, mas_ancho; // medio_ancho = ancho + mas_ancho × draw
    float alto, mas_alto;   // medio_alto = alto + mas_alto × draw
    float esquina;          // chance of sitting by a corner of a side
    float margen;           // kept from the run's ends otherwise
};

// The three families; the multipliers are the 32-bit differences of their ranges.
constexpr Familia BAJAS{0.35f, 0.29999998f, 0.25f, 0.16999999f, 0.7f, 1.0f};
constexpr Familia ALTAS{0.45f, 0.40000004f, 0.32f, 0.26f, 0.4f, 0.9f};
constexpr Familia CIMERAS{0.4f, 0.35f, 0.25f, 0.15f, 0.5f, 0.9f};

} // namespace

std::vector<Calva> calvas(bool lado, std::uint64_t semilla, float largo, float coronacion_maxima,
                          float alto_calvas) {
    std::vector<Calva> r;
    if (!(largo >= 1.2f) || !std::isfinite(largo)) return r;
    azar::Azar azar = azar::Azar::con_sal(semilla, 0x5eedca1a);

    const float u = azar.unidad();
    const std::uint32_t bajas = largo < 3.0f   ? (u < 0.6f ? 1 : 0)
                                : largo < 5.0f ? (u < 0.6f ? 2 : 1)
                                               : (u < 0.5f ? 3 : 2);

    // Size, placement, then the family's height draws, then the patch's own seed.
    const auto poner = [&](const Familia& f, auto&& altura) {
        Calva c;
        c.medio_ancho = f.ancho + f.mas_ancho * azar.unidad();
        c.medio_alto = f.alto + f.mas_alto * azar.unidad();
        if (lado && azar.unidad() < f.esquina) {
            const float desde = 0.9f + 0.6f * azar.unidad();
            c.centro = azar.unidad() >= 0.5f ? largo - desde : desde;
        } else {
            const float hasta = std::max(largo - f.margen, f.margen);
            c.centro = f.margen + (hasta - f.margen) * azar.unidad();
        }
        c.altura = altura(c);
        c.semilla = azar.sacar();
        r.push_back(c);
    };

    for (std::uint32_t i = 0; i < bajas; ++i)
        poner(BAJAS, [&](const Calva& c) {
            const float u1 = azar.unidad();
            const float u2 = azar.unidad();
            return std::min(c.medio_alto + (0.05f + 0.65f * u1) * u2, 0.45f * coronacion_maxima);
        });

    std::uint32_t altas = 0;
    if (largo >= 2.5f) {
        const float n = std::floor(std::max((coronacion_maxima - 3.0f) / 2.5f, 0.0f));
        altas = std::min(motor::mates::a_u32(n), MAXIMO_PUNTOS);
    }
    for (std::uint32_t i = 0; i < altas; ++i)
        poner(ALTAS, [&](const Calva&) {
            const float u = azar.unidad();
            return 1.5f + (coronacion_maxima - 2.5f) * u * (0.4f + 0.6f * u);
        });

    std::uint32_t cimeras = 0;
    if (alto_calvas > 4.0f && largo > 2.5f)
        cimeras = largo > 7.0f ? (azar.unidad() >= 0.5f ? 1 : 2) : 1;
    for (std::uint32_t i = 0; i < cimeras; ++i)
        poner(CIMERAS, [&](const Calva& c) {
            const float u = azar.unidad();
            return alto_calvas - c.medio_alto - (0.15f + 0.35f * u);
        });
    return r;
}

std::vector<Punto> sueltas(std::uint64_t semilla, float largo, float alto) {
    azar::Azar azar = azar::Azar::con_sal(semilla, 0x5eed5e17);
    const float cuantas = std::max(alto, 0.0f) * largo / 3.5f;
    const std::uint32_t n = std::min(motor::mates::a_u32(cuantas), MAXIMO_PUNTOS);
    const float libre = std::max(alto - 0.8f, 0.0f);
    std::vector<Punto> r;
    r.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const float u = azar.unidad();
        const float v = azar.unidad();
        r.push_back({largo * v, 0.3f + libre * u * (0.35f + 0.65f * u)});
    }
    return r;
}

} // namespace muros::revoco
