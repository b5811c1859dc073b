#include "tejados/esqueleto.hpp"

#include "motor/mates.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec4.hpp>
#include <mutex>

namespace tejados::esqueleto {
namespace {

using motor::mates::cruz;

constexpr float INF = std::numeric_limits<float>::infinity();

// Consecutive input points closer than this are one point.
constexpr float MISMO_PUNTO = 1e-4f;
// A split hit this close to an end of the hit edge is the reflex vertex reaching that end vertex.
constexpr float EN_VERTICE = 0.001f;

// Four floats handled as one (GCC and Clang vector extensions), and the lane masks of comparisons.
using Cuatro = float __attribute__((vector_size(16)));
using Mascara = std::int32_t __attribute__((vector_size(16)));

// A wavefront under construction: vertices and the side of each front edge.
struct Frente {
    std::vector<Vertice> v;
    std::vector<std::uint32_t> e;
};

// The velocity of a vertex between an incoming and an outgoing side: v·na = wa and v·nb = wb.
glm::vec2 velocidad(const Arista& a, const Arista& b) {
    const glm::vec2 na = a.normal;
    const glm::vec2 nb = b.normal;
    const float wa = a.peso;
    const float wb = b.peso;
    const float det = na.x * nb.y - na.y * nb.x;
    if (std::fabs(det) >= 1e-6f) {
        return {(nb.y * wa - na.y * wb) / det, (na.x * wb - nb.x * wa) / det};
    }
    // Parallel sides: the same way, move along the common normal at the mean speed; opposite, stay.
    if (glm::dot(na, nb) > 0.0f) return na * (wa + wb) * 0.5f;
    return {0.0f, 0.0f};
}

float area(std::span<const Vertice> v) {
    const std::size_t n = v.size();
    if (n < 3) return 0.0f;
    float s = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 a = v[i].posicion;
        const glm::vec2 b = v[(i + 1) % n].posicion;
        s += a.x * b.y - a.y * b.x;
    }
    return 0.5f * s;
}

// Removes vertex r and edge entry q of a front. When the first vertex and the last entry go, the
// entries are rotated left by one so that front edge i again starts at vertex i.
void quitar(Frente& f, std::size_t r, std::size_t q) {
    const bool rotar = r == 0 && q + 1 == f.e.size();
    f.v.erase(f.v.begin() + static_cast<std::ptrdiff_t>(r));
    f.e.erase(f.e.begin() + static_cast<std::ptrdiff_t>(q));
    if (rotar && !f.e.empty()) std::rotate(f.e.begin(), f.e.begin() + 1, f.e.end());
}

// A point closure already recorded (a vertex event can close two fronts at one point).
bool ya_esta(const std::vector<Cierre>& lista, glm::vec2 c, float t) {
    for (const Cierre& k : lista) {
        if (std::fabs(k.tiempo - t) <= 1e-4f && glm::length(k.punto - c) <= EN_VERTICE) return true;
    }
    return false;
}

// The construction of one skeleton: the skeleton so far and the id counter.
struct Obra {
    Esqueleto& s;
    std::uint32_t siguiente;

    std::uint32_t nuevo_id() { return siguiente++; }

    // Cleans a front made by an event at time t. True when it closes instead.
    bool limpiar(Frente& f, float t) {
        for (;;) {
            const std::size_t m = f.v.size();
            if (m < 3) return true;

            float perimetro = 0.0f;
            for (std::size_t k = 0; k < m; ++k) {
                perimetro += glm::length(f.v[(k + 1) % m].posicion - f.v[k].posicion);
            }
            if (std::fabs(area(f.v)) < 1e-4f * std::max(perimetro, 1.0f)) return true;

            if (fundir_coincidentes(f)) continue;
            if (quitar_pliegue(f, t)) continue;
            break;
        }
        insertar_escalones(f, t);
        for (std::size_t k = 0, m = f.v.size(); k < m; ++k) {
            const Arista& in = s.aristas[f.e[(k + m - 1) % m]];
            const Arista& out = s.aristas[f.e[k]];
            f.v[k].velocidad = velocidad(in, out);
            f.v[k].desde = t;
        }
        return false;
    }

    // The first vertex that coincides with the next one absorbs it.
    bool fundir_coincidentes(Frente& f) {
        const std::size_t m = f.v.size();
        for (std::size_t k = 0; k < m; ++k) {
            const std::size_t k1 = (k + 1) % m;
            if (glm::length(f.v[k1].posicion - f.v[k].posicion) >= MISMO_PUNTO) continue;
            const std::uint32_t id = nuevo_id();
            if (f.v[k].marca != f.v[k1].marca) f.v[k].id = id;
            f.v[k].marca |= f.v[k1].marca;
            quitar(f, k1, k);
            return true;
        }
        return false;
    }

    // A vertex whose two sides face each other on a straight line is the tip of a zero-width fold:
    // it retreats onto its nearer neighbour, leaving a ridge behind.
    bool quitar_pliegue(Frente& f, float t) {
        const std::size_t m = f.v.size();
        for (std::size_t k = 0; k < m; ++k) {
            const std::size_t ka = (k + m - 1) % m;
            const std::size_t kb = (k + 1) % m;
            const std::uint32_t in = f.e[ka];
            const std::uint32_t out = f.e[k];
            if (glm::dot(s.aristas[in].normal, s.aristas[out].normal) >= -0.999f) continue;
            const glm::vec2 p = f.v[k].posicion;
            const glm::vec2 pa = f.v[ka].posicion;
            const glm::vec2 pb = f.v[kb].posicion;
            // Collinear: the nearer neighbour lies within 2 mm of the line from the tip to the
            // farther one. Input points a millimetre off leave spikes that wide, and their tips
            // must not survive: with nearly opposite sides their speed is huge.
            const float lejos = std::max(glm::length(pa - p), glm::length(pb - p));
            if (!(std::fabs(cruz(pa - p, pb - p)) < std::max(0.0002f, 0.002f * lejos))) continue;

            const bool al_siguiente = glm::length(p - pb) <= glm::length(p - pa);
            const std::size_t guardado = al_siguiente ? kb : ka;
            const glm::vec2 q = f.v[guardado].posicion;
            if (glm::length(q - p) > 0.01f) s.cumbreras.push_back({in, out, p, q, t});
            s.colapsos.push_back(t);
            f.v[guardado].id = nuevo_id();
            f.v[guardado].marca |= f.v[k].marca;
            quitar(f, k, al_siguiente ? k : ka);
            return true;
        }
        return false;
    }

    // Where two consecutive sides lie on one line but move at different speeds, a short side at
    // right angles joins them so the step between the two roof planes has a plane of its own.
    void insertar_escalones(Frente& f, float t) {
        for (std::size_t k = 0; k < f.v.size();) {
            const std::size_t m = f.v.size();
            const Arista in = s.aristas[f.e[(k + m - 1) % m]];
            const Arista out = s.aristas[f.e[k]];
            if (glm::dot(in.normal, out.normal) < 0.999f || std::fabs(in.peso - out.peso) < 1e-6f) {
                ++k;
                continue;
            }
            Arista nueva;
            nueva.direccion = out.peso > in.peso ? in.normal : -in.normal;
            nueva.peso = std::max(in.peso, out.peso);
            nueva.normal = {-nueva.direccion.y, nueva.direccion.x};
            nueva.origen = f.v[k].posicion - t * nueva.peso * nueva.normal;
            const auto indice = static_cast<std::uint32_t>(s.aristas.size());
            s.aristas.push_back(nueva);
            f.e.insert(f.e.begin() + static_cast<std::ptrdiff_t>(k), indice);

            Vertice a = f.v[k];
            a.marca = 1;
            Vertice b = a;
            a.id = nuevo_id();
            b.id = nuevo_id();
            f.v[k] = a;
            f.v.insert(f.v.begin() + static_cast<std::ptrdiff_t>(k) + 1, b);
            k += 2;
        }
    }

    // Front edge k shrank to nothing: its two vertices become one at their midpoint.
    Frente colapso(Frente f, std::size_t k, float t) {
        const std::size_t n = f.v.size();
        const std::size_t k1 = (k + 1) % n;
        Vertice& v = f.v[k];
        v.id = nuevo_id();
        v.posicion = (f.v[k].posicion + f.v[k1].posicion) * 0.5f;
        v.velocidad = {0.0f, 0.0f};
        v.desde = t;
        v.marca |= f.v[k1].marca;
        quitar(f, k1, k);
        return f;
    }

    // Reflex vertex i hit front edge e at S: the polygon falls into the part before the hit edge
    // (A) and the part after it (B).
    void corte(const Frente& f, std::size_t i, std::size_t e, glm::vec2 punto, float t,
               Frente salida[2], int& cuantos) {
        const std::size_t n = f.v.size();
        Vertice s0 = f.v[i];
        s0.posicion = punto;
        s0.velocidad = {0.0f, 0.0f};
        s0.desde = t;
        cuantos = 0;
        if ((i + 1) % n != (e + 1) % n) {
            Frente a;
            Vertice sa = s0;
            sa.id = nuevo_id();
            a.v.push_back(sa);
            for (std::size_t v = (i + 1) % n;; v = (v + 1) % n) {
                a.v.push_back(f.v[v]);
                a.e.push_back(f.e[(v + n - 1) % n]);
                if (v == e) break;
            }
            a.e.push_back(f.e[e]);
            salida[cuantos++] = std::move(a);
        }
        if ((e + 1) % n != i) {
            Frente b;
            Vertice sb = s0;
            sb.id = nuevo_id();
            b.v.push_back(sb);
            b.e.push_back(f.e[e]);
            for (std::size_t v = (e + 1) % n; v != i; v = (v + 1) % n) {
                b.v.push_back(f.v[v]);
                b.e.push_back(f.e[v]);
            }
            salida[cuantos++] = std::move(b);
        }
    }
};

// The input points that remain once runs of coincident consecutive points are reduced to their
// first point: the kept point, the side that leaves it (the last side of its run) and the OR of the
// run's flags.
struct Punto {
    std::uint32_t indice;
    std::uint32_t lado;
    std::uint8_t marca;
};

std::vector<Punto> distintos(std::span<const glm::vec2> p, std::span<const std::uint8_t> marcas) {
    const auto marca = [&](std::size_t i) -> std::uint8_t {
        return i < marcas.size() ? marcas[i] : 0;
    };
    std::vector<Punto> r;
    r.reserve(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto i32 = static_cast<std::uint32_t>(i);
        if (!r.empty() && glm::length(p[i] - p[i - 1]) < MISMO_PUNTO) {
            r.back().lado = i32;
            r.back().marca |= marca(i);
        } else {
            r.push_back({i32, i32, marca(i)});
        }
    }
    // The closing side: the last points may repeat the first.
    while (r.size() > 1 && glm::length(p[r.back().indice] - p[r.front().indice]) < MISMO_PUNTO) {
        r.front().marca |= r.back().marca;
        r.pop_back();
    }
    return r;
}

// Edges of a front sorted into a grid of cells by the box each could reach before a given time,
// so that a reflex vertex only looks at the edges near it.
struct Rejilla {
    glm::vec2 lo{0.0f, 0.0f};
    glm::vec2 por_celda{0.0f, 0.0f};   // cells per metre
    int lado = 0;                      // cells per row and per column
    std::vector<std::uint32_t> inicio; // edges of cell c: lados[inicio[c] .. inicio[c+1])
    std::vector<std::uint32_t> lados;
    std::vector<std::uint32_t> grandes; // edges whose box is too big for the cells: always tested
    std::vector<glm::vec4> cajas;       // per edge: its box (min x, min z, max x, max z)
    std::vector<std::uint32_t> visto;   // per edge: the last query that took it
    std::uint32_t consulta = 0;
    std::vector<glm::ivec4> rango;    // per edge while sorting: its cells
    std::vector<std::uint32_t> lleno; // per cell while sorting: the next free slot

    // Cells [x0, x1] × [z0, z1] covered by a box, clamped to the grid (NaN to the first cell).
    glm::ivec4 celdas(glm::vec4 caja) const {
        const float ultima = static_cast<float>(lado - 1);
        const auto c = [&](float x, float l, float f) {
            const float i = (x - l) * f;
            return i >= 0.0f ? static_cast<int>(std::min(i, ultima)) : 0;
        };
        return {c(caja.x, lo.x, por_celda.x), c(caja.y, lo.y, por_celda.y),
                c(caja.z, lo.x, por_celda.x), c(caja.w, lo.y, por_celda.y)};
    }
    static int cuantas(glm::ivec4 r) { return (r.z - r.x + 1) * (r.w - r.y + 1); }
};

// Working arrays of the event search, kept between the calls of one construction.
struct Memoria {
    std::vector<glm::vec2> p;
    std::vector<Cuatro> tabla;
    std::vector<std::pair<std::size_t, Mascara>> quizas; // blocks with edges still in the running
    std::vector<std::uint32_t> cerca;
    Rejilla rejilla;
};

// A cell grid pays off from this many front edges on.
constexpr std::size_t CON_REJILLA = 48;
// A box over more cells than this is not worth sorting into them.
constexpr int MUCHAS_CELDAS = 16;

// Sorts the edges of a front at time t into the grid by the box each can reach within `plazo`: a
// reflex vertex that hits edge j before t + plazo lies, at time t, within the vertex's own travel
// of that box. The box grows the edge by its vertices' travel, by three times how far they stray
// from the side's line over the span (a split hit lands on the line, not on the vertices' chord),
// and by the hit test's 1 mm tolerance plus room for rounding.
void ordenar(Rejilla& r, std::span<const Arista> aristas, const Etapa& etapa,
             std::span<const glm::vec2> p, float t, float plazo, float holgura) {
    const std::vector<Vertice>& v = etapa.vertices;
    const std::size_t n = p.size();
    glm::vec2 lo = p[0];
    glm::vec2 hi = p[0];
    for (const glm::vec2 q : p) {
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    r.lado = std::max(1, static_cast<int>(std::sqrt(static_cast<float>(n))));
    r.lo = lo;
    const glm::vec2 ancho = hi - lo;
    const float celdas = static_cast<float>(r.lado);
    r.por_celda = {ancho.x > 0.0f ? celdas / ancho.x : 0.0f,
                   ancho.y > 0.0f ? celdas / ancho.y : 0.0f};

    r.cajas.resize(n);
    r.visto.assign(n, 0);
    r.consulta = 0;
    r.grandes.clear();
    const auto total = static_cast<std::size_t>(r.lado) * static_cast<std::size_t>(r.lado);
    r.inicio.assign(total + 1, 0);
    std::vector<glm::ivec4>& rango = r.rango;
    rango.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t j1 = (j + 1) % n;
        const Arista& lado = aristas[etapa.aristas[j]];
        float viaje = 0.0f;
        float desvio = 0.0f;
        for (const std::size_t i : {j, j1}) {
            viaje = std::max(viaje, glm::length(v[i].velocidad) * plazo);
            const float ahora =
                std::fabs(glm::dot(p[i] - lado.origen, lado.normal) - lado.peso * t);
            const float deriva =
                std::fabs(glm::dot(v[i].velocidad, lado.normal) - lado.peso) * plazo;
            desvio = std::max(desvio, ahora + deriva);
        }
        const float crece = viaje + 3.0f * desvio + holgura;
        const glm::vec2 a = glm::min(p[j], p[j1]) - crece;
        const glm::vec2 b = glm::max(p[j], p[j1]) + crece;
        r.cajas[j] = {a.x, a.y, b.x, b.y};
        rango[j] = r.celdas(r.cajas[j]);
        if (!(crece < INF) || Rejilla::cuantas(rango[j]) > MUCHAS_CELDAS) {
            r.grandes.push_back(static_cast<std::uint32_t>(j));
            rango[j] = {1, 1, 0, 0}; // no cells
            continue;
        }
        for (int z = rango[j].y; z <= rango[j].w; ++z) {
            for (int x = rango[j].x; x <= rango[j].z; ++x)
                ++r.inicio[static_cast<std::size_t>(z * r.lado + x) + 1];
        }
    }
    for (std::size_t c = 0; c < total; ++c) r.inicio[c + 1] += r.inicio[c];
    r.lados.resize(r.inicio[total]);
    std::vector<std::uint32_t>& lleno = r.lleno;
    lleno.assign(r.inicio.begin(), r.inicio.end() - 1);
    for (std::size_t j = 0; j < n; ++j) {
        for (int z = rango[j].y; z <= rango[j].w; ++z) {
            for (int x = rango[j].x; x <= rango[j].z; ++x) {
                r.lados[lleno[static_cast<std::size_t>(z * r.lado + x)]++] =
                    static_cast<std::uint32_t>(j);
            }
        }
    }
}

std::optional<Evento> buscar(float t, std::span<const Arista> aristas, const Etapa& etapa,
                             Memoria& memoria) {
    const std::vector<Vertice>& v = etapa.vertices;
    const std::vector<std::uint32_t>& e = etapa.aristas;
    const std::size_t n = std::min(v.size(), e.size());
    if (n < 2) return std::nullopt;

    std::optional<Evento> mejor;
    float mejor_t = INF; // only finite times are events
    std::vector<glm::vec2>& p = memoria.p;
    p.resize(n);
    for (std::size_t k = 0; k < n; ++k) p[k] = v[k].en(t);

    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t k1 = (k + 1) % n;
        const glm::vec2 d = aristas[e[k]].direccion;
        const float ritmo = glm::dot(d, v[k1].velocidad - v[k].velocidad);
        if (!(ritmo < -1e-6f)) continue;
        const float largo = std::max(glm::dot(d, p[k1] - p[k]), 0.0f);
        const float tc = t - largo / ritmo;
        if (tc >= t - 1e-5f && tc < mejor_t) {
            mejor_t = tc;
            mejor = Evento{tc, TipoEvento::Colapso, static_cast<std::uint32_t>(k), 0, {0.0f, 0.0f}};
        }
    }

    // Splits: reflex vertex k against every front edge j, in that order. The exact test below is
    // the whole rule; everything else only skips edges whose hit could not come strictly before
    // the best event so far, always with a wide margin over rounding, so the event chosen is the
    // one testing every edge in turn would choose.
    const auto probar = [&](std::size_t k, std::size_t j) {
        const std::size_t n1 = n - 1;
        const std::size_t ka = (k + n1) % n;
        const std::size_t kb = (k + 1) % n;
        const std::size_t j1 = (j + 1) % n;
        if (j == k || j1 == k) return;
        const Arista& lado = aristas[e[j]];
        const glm::vec2 vk = v[k].velocidad;
        const float dist = glm::dot(p[k] - lado.origen, lado.normal) - lado.peso * t;
        const float ritmo = glm::dot(vk, lado.normal) - lado.peso;
        if (!(dist >= -1e-4f && ritmo <= -1e-6f)) return;
        const float ts = t - std::max(dist, 0.0f) / ritmo;
        // Only a strictly earlier time can replace the best event found so far.
        if (!(ts >= t - 1e-5f && ts < mejor_t)) return;

        const glm::vec2 s = v[k].en(ts);
        const glm::vec2 a = v[j].en(ts);
        const glm::vec2 b = v[j1].en(ts);
        const float a_lo_largo = glm::dot(lado.direccion, s - a);
        const float largo = glm::dot(lado.direccion, b - a);
        glm::vec2 punto = s;
        if (a_lo_largo > EN_VERTICE && a_lo_largo < largo - EN_VERTICE) {
            // strictly inside the moving edge
        } else if (std::fabs(a_lo_largo) <= EN_VERTICE && j != kb && j != ka) {
            punto = a; // reaches the edge's first vertex
        } else if (std::fabs(a_lo_largo - largo) <= EN_VERTICE && j1 != ka) {
            punto = b; // reaches the edge's last vertex
        } else {
            return;
        }
        mejor_t = ts;
        mejor = Evento{ts, TipoEvento::Corte, static_cast<std::uint32_t>(k),
                       static_cast<std::uint32_t>(j), punto};
    };
    const auto reflejo = [&](std::size_t k) {
        return cruz(aristas[e[(k + n - 1) % n]].direccion, aristas[e[k]].direccion) < -1e-4f;
    };
    // The span within which a split can still matter, with room for rounding.
    const auto plazo_de = [&](float hasta) {
        return (hasta - t) * (1.0f + 1e-5f) + 1e-5f * (std::fabs(t) + std::fabs(hasta));
    };

    // Large fronts: a grid of the edges by the box each can reach before the best collapse.
    Rejilla& rejilla = memoria.rejilla;
    const float plazo0 = plazo_de(mejor_t);
    float escala = 0.0f;
    for (const glm::vec2 q : p) escala = std::max({escala, std::fabs(q.x), std::fabs(q.y)});
    const float holgura = 0.003f + 1e-5f * escala;
    const bool con_rejilla = n >= CON_REJILLA && plazo0 < INF;
    if (con_rejilla) ordenar(rejilla, aristas, etapa, p, t, plazo0, holgura);

    // Otherwise every edge, four at a time: keep the edges whose hit time could come first.
    const std::size_t bloques = (n + 3) / 4;
    bool con_tabla = false;
    const auto llenar_tabla = [&] {
        std::vector<Cuatro>& tabla = memoria.tabla;
        tabla.assign(6 * bloques, Cuatro{}); // padding lanes: ritmo 0, never kept
        for (std::size_t j = 0; j < n; ++j) {
            const Arista& lado = aristas[e[j]];
            const std::size_t q = j / 4;
            const std::size_t l = j % 4;
            tabla[q][l] = lado.origen.x;
            tabla[bloques + q][l] = lado.origen.y;
            tabla[2 * bloques + q][l] = lado.normal.x;
            tabla[3 * bloques + q][l] = lado.normal.y;
            tabla[4 * bloques + q][l] = lado.peso;
            tabla[5 * bloques + q][l] = lado.peso * t;
        }
        con_tabla = true;
    };

    for (std::size_t k = 0; k < n; ++k) {
        if (!reflejo(k)) continue;
        const glm::vec2 pk = p[k];
        const glm::vec2 vk = v[k].velocidad;

        if (con_rejilla) {
            const float r = glm::length(vk) * plazo0 + holgura;
            const glm::ivec4 rango = rejilla.celdas({pk.x - r, pk.y - r, pk.x + r, pk.y + r});
            if (r < INF && Rejilla::cuantas(rango) <= MUCHAS_CELDAS) {
                std::vector<std::uint32_t>& cerca = memoria.cerca;
                cerca.clear();
                const std::uint32_t consulta = ++rejilla.consulta;
                const auto tomar = [&](std::uint32_t j) {
                    if (rejilla.visto[j] == consulta) return;
                    rejilla.visto[j] = consulta;
                    const glm::vec4 c = rejilla.cajas[j];
                    if (pk.x + r < c.x || pk.x - r > c.z || pk.y + r < c.y || pk.y - r > c.w)
                        return;
                    cerca.push_back(j);
                };
                for (const std::uint32_t j : rejilla.grandes) tomar(j);
                for (int z = rango.y; z <= rango.w; ++z) {
                    for (int x = rango.x; x <= rango.z; ++x) {
                        const auto c = static_cast<std::size_t>(z * rejilla.lado + x);
                        for (std::uint32_t i = rejilla.inicio[c]; i < rejilla.inicio[c + 1]; ++i) {
                            tomar(rejilla.lados[i]);
                        }
                    }
                }
                std::sort(cerca.begin(), cerca.end());
                for (const std::uint32_t j : cerca) probar(k, j);
                continue;
            }
        }

        if (!con_tabla) llenar_tabla();
        const Cuatro* const ox = memoria.tabla.data();
        const Cuatro* const oy = ox + bloques;
        const Cuatro* const mx = oy + bloques;
        const Cuatro* const my = mx + bloques;
        const Cuatro* const w = my + bloques;
        const Cuatro* const wt = w + bloques;
        const float plazo = plazo_de(mejor_t);
        auto& quizas = memoria.quizas;
        quizas.clear();
        for (std::size_t q = 0; q < bloques; ++q) {
            const Cuatro dist = ((pk.x - ox[q]) * mx[q] + (pk.y - oy[q]) * my[q]) - wt[q];
            const Cuatro ritmo = (vk.x * mx[q] + vk.y * my[q]) - w[q];
            const Cuatro hasta = dist < 0.0f ? Cuatro{} : dist;
            const Mascara m = (dist >= -1e-4f) & (ritmo <= -1e-6f) & (hasta <= plazo * -ritmo);
            if (m[0] | m[1] | m[2] | m[3]) quizas.push_back({q, m});
        }
        for (const auto& [q, m] : quizas) {
            for (std::size_t l = 0; l < 4; ++l) {
                if (m[l]) probar(k, 4 * q + l);
            }
        }
    }
    return mejor;
}

} // namespace

float area_poligono(std::span<const glm::vec2> puntos) {
    const std::size_t n = puntos.size();
    float s = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 a = puntos[i];
        const glm::vec2 b = puntos[(i + 1) % n];
        s += a.x * b.y - a.y * b.x;
    }
    return 0.5f * s;
}

std::optional<Evento> proximo(float t, std::span<const Arista> aristas, const Etapa& etapa) {
    Memoria memoria;
    return buscar(t, aristas, etapa, memoria);
}

Esqueleto Esqueleto::nuevo(std::span<const glm::vec2> poligono, std::span<const float> pesos,
                           std::span<const std::uint8_t> marcas) {
    Esqueleto s;
    const std::size_t n = poligono.size();
    if (n < 3) return s;
    for (const glm::vec2 p : poligono) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return s;
    }
    const std::vector<Punto> puntos = distintos(poligono, marcas);
    if (puntos.size() < 3) return s;

    s.aristas.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        Arista a;
        a.origen = poligono[i];
        a.direccion = motor::mates::direccion(poligono[(i + 1) % n] - poligono[i]);
        a.normal = {-a.direccion.y, a.direccion.x};
        // A speed must be a finite number; a side cannot move outward.
        const float w = i < pesos.size() ? pesos[i] : 1.0f;
        a.peso = std::isfinite(w) ? std::max(w, 0.0f) : 1.0f;
        s.aristas.push_back(a);
    }

    Etapa primera;
    const std::size_t m = puntos.size();
    for (std::size_t i = 0; i < m; ++i) {
        const Punto& q = puntos[i];
        const Arista& in = s.aristas[puntos[(i + m - 1) % m].lado];
        Vertice v;
        v.id = q.indice;
        v.posicion = poligono[q.indice];
        v.velocidad = velocidad(in, s.aristas[q.lado]);
        v.desde = 0.0f;
        v.marca = q.marca;
        primera.vertices.push_back(v);
        primera.aristas.push_back(q.lado);
    }

    Obra obra{s, static_cast<std::uint32_t>(n)};
    Memoria memoria;
    std::vector<Etapa> abiertas;
    abiertas.push_back(std::move(primera));
    float t = 0.0f;

    const std::size_t tope = 8 * n + 32;
    for (std::size_t paso = 0; paso < tope && !abiertas.empty(); ++paso) {
        std::optional<Evento> ev;
        std::size_t cual = 0;
        for (std::size_t i = 0; i < abiertas.size(); ++i) {
            const std::optional<Evento> e = buscar(t, s.aristas, abiertas[i], memoria);
            if (e && (!ev || e->tiempo < ev->tiempo)) {
                ev = e;
                cual = i;
            }
        }
        if (!ev) break;

        Etapa etapa = std::move(abiertas[cual]);
        if (cual + 1 != abiertas.size()) abiertas[cual] = std::move(abiertas.back());
        abiertas.pop_back();
        t = std::max(t, ev->tiempo);

        Frente copia;
        copia.v = etapa.vertices;
        for (Vertice& v : copia.v) {
            v.posicion = v.en(t);
            v.desde = t;
        }
        copia.e = etapa.aristas;
        etapa.hasta = t;
        s.etapas.push_back(std::move(etapa));

        Frente nuevos[2];
        int cuantos = 0;
        if (ev->tipo == TipoEvento::Colapso) {
            nuevos[0] = obra.colapso(std::move(copia), ev->indice, t);
            cuantos = 1;
        } else {
            obra.corte(copia, ev->indice, ev->arista, ev->punto, t, nuevos, cuantos);
        }
        for (int i = 0; i < cuantos; ++i) {
            Frente& f = nuevos[i];
            if (obra.limpiar(f, t)) {
                s.acabar(f.v, f.e, t);
            } else {
                abiertas.push_back(Etapa{std::move(f.v), std::move(f.e), t, INF});
            }
        }
    }

    // Whatever is still open (the event cap was reached, or a stage has no event left) closes now.
    for (Etapa& etapa : abiertas) {
        const float fin = buscar(etapa.desde, s.aristas, etapa, memoria) ? t : etapa.desde;
        etapa.hasta = fin;
        std::vector<Vertice> v = etapa.vertices;
        for (Vertice& x : v) {
            x.posicion = x.en(fin);
            x.desde = fin;
        }
        const std::vector<std::uint32_t> e = etapa.aristas;
        s.etapas.push_back(std::move(etapa));
        s.acabar(v, e, fin);
    }

    for (const Etapa& etapa : s.etapas) s.tiempo_final = std::max(s.tiempo_final, etapa.hasta);
    return s;
}

void Esqueleto::acabar(std::span<const Vertice> frente,
                       std::span<const std::uint32_t> aristas_frente, float t) {
    colapsos.push_back(t);
    const std::size_t nv = frente.size();
    if (nv == 0) return;

    glm::vec2 c{0.0f, 0.0f};
    for (const Vertice& v : frente) c += v.posicion;
    c /= static_cast<float>(nv);
    bool en_punto = true;
    bool marcado = false;
    for (const Vertice& v : frente) {
        en_punto = en_punto && glm::length(v.posicion - c) < 0.2f;
        marcado = marcado || (v.marca & 1) != 0;
    }
    if (en_punto && !ya_esta(puntas, c, t)) puntas.push_back({c, t});
    if (en_punto && nv >= 3 && !marcado) {
        if (!ya_esta(conos, c, t)) conos.push_back({c, t});
        return;
    }

    struct Tramo {
        glm::vec2 a, b, d;
        float largo;
        std::uint32_t arista;
        bool usado;
    };
    std::vector<Tramo> tramos;
    const std::size_t n = std::min(nv, aristas_frente.size());
    for (std::size_t k = 0; k < n; ++k) {
        const glm::vec2 a = frente[k].posicion;
        const glm::vec2 b = frente[(k + 1) % nv].posicion;
        const float largo = glm::length(b - a);
        if (largo > 0.01f) {
            tramos.push_back(
                {a, b, motor::mates::direccion(b - a), largo, aristas_frente[k], false});
        }
    }

    std::vector<std::pair<std::size_t, Cumbrera>> nuevas;
    for (std::size_t i = 0; i < tramos.size(); ++i) {
        Tramo& ti = tramos[i];
        for (std::size_t j = i + 1; j < tramos.size(); ++j) {
            Tramo& tj = tramos[j];
            if (glm::dot(ti.d, tj.d) > -0.99f) continue;
            if (std::fabs(cruz(ti.d, tj.a - ti.a)) > 0.03f) continue;
            if (std::fabs(cruz(ti.d, tj.b - ti.a)) > 0.03f) continue;
            const float s0 = std::max(glm::dot(ti.d, tj.b - ti.a), 0.0f);
            const float s1 = std::min(glm::dot(ti.d, tj.a - ti.a), ti.largo);
            if (!(s1 - s0 > 0.01f)) continue;
            nuevas.push_back({i, {ti.arista, tj.arista, ti.a + ti.d * s0, ti.a + ti.d * s1, t}});
            ti.usado = true;
            tj.usado = true;
        }
    }
    for (std::size_t k = 0; k < tramos.size(); ++k) {
        const Tramo& tk = tramos[k];
        if (!tk.usado) nuevas.push_back({k, {tk.arista, tk.arista, tk.a, tk.b, t}});
    }
    std::stable_sort(nuevas.begin(), nuevas.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& [clave, cumbrera] : nuevas) cumbreras.push_back(cumbrera);
}

namespace {

// The running answer of a time query, fed the front edges of the stages in order.
struct Consulta {
    glm::vec2 p;
    std::optional<float> negativo;
    std::optional<float> cerca;
    float puntuacion = INF;

    // Looks at the front edge from `va` to `vb` on `lado` of a stage that moved over [t0, t1].
    // The point's time when the point lies on it at a time of about 0 or more: the answer.
    [[gnu::always_inline]] std::optional<float> mirar(const Arista& lado, float t0, float t1,
                                                      const Vertice& va, const Vertice& vb) {
        if (!(lado.peso > 0.0f)) return std::nullopt;
        const float tau = glm::dot(p - lado.origen, lado.normal) / std::max(lado.peso, 1e-6f);
        const float et = std::max({t0 - tau, tau - t1, 0.0f});
        if (et > 0.05f) return std::nullopt;
        const float tc = motor::mates::acotar(tau, t0, t1);
        const glm::vec2 a = va.en(tc);
        const glm::vec2 b = vb.en(tc);
        const float a_lo_largo = glm::dot(p - a, lado.direccion);
        const float es =
            std::max({-a_lo_largo, a_lo_largo - glm::dot(lado.direccion, b - a), 0.0f});
        if (et <= 1e-4f && es <= 0.001f) {
            // On the edge at its time. A point of the outline itself may come out a rounding
            // error below 0: it still answers at once, before a later stage's nearby edge can.
            if (tau >= -1e-4f) return tau;
            if (!negativo || tau > *negativo) negativo = tau;
        } else {
            const float nota = std::max(et, es);
            if (nota < puntuacion) {
                puntuacion = nota;
                cerca = tc;
            }
        }
        return std::nullopt;
    }

    std::optional<float> respuesta() const {
        if (cerca && puntuacion < 0.05f) return negativo ? std::max(*cerca, *negativo) : *cerca;
        return negativo;
    }
};

// The span a stage answers for: the first stages reach back without end, over the overhang.
float desde_de(const Etapa& e) {
    return e.desde <= 0.0f ? -INF : e.desde;
}

float mayor_abs(glm::vec2 v) {
    return std::max(std::fabs(v.x), std::fabs(v.y));
}

} // namespace

// Which front edges can decide the time over a plan point, by cells of a grid over the skeleton
// and a margin around it. An edge only counts for a point whose time by its side lies within 0.05
// of its stage's span, and which lies within 0.05 of the edge's ends along the side at that time
// (a farther miss scores 0.05 or more, and such a score never answers); every such point lies in
// a band along the side, and an edge goes into the cells its band crosses. A query looks at the
// edges of its cell whose band holds it, in stage order, exactly as the walk over all of them
// would, and so gets the same answer to the bit. Bands are widened for the rounding of the
// query's arithmetic: a few dozen units in the last place of the largest coordinate involved.
struct IndiceTiempo {
    // A rectangle in the frame of a side: u along its direction d, v along its normal (−d.y, d.x).
    struct Franja {
        glm::vec2 d{1.0f, 0.0f};
        float u0 = -INF;
        float u1 = INF;
        float v0 = -INF;
        float v1 = INF;

        bool tiene(glm::vec2 p) const {
            const float u = p.x * d.x + p.y * d.y;
            const float v = p.y * d.x - p.x * d.y;
            return u >= u0 && u <= u1 && v >= v0 && v <= v1;
        }
    };

    std::once_flag hecho;
    std::atomic<bool> hecha{false}; // set once the grid below is made
    bool listo = false;             // false: every query walks the whole skeleton
    std::size_t etapas = 0;         // the skeleton's sizes when it was built
    std::size_t aristas = 0;
    glm::vec2 lo{0.0f, 0.0f}; // the region it answers for; the walk answers outside it
    glm::vec2 hi{0.0f, 0.0f};
    glm::vec2 por_celda{0.0f, 0.0f}; // cells per metre
    int nx = 0;
    int nz = 0;
    std::vector<std::uint32_t> inicio;  // edges of cell c: lista[inicio[c] .. inicio[c+1])
    std::vector<std::uint32_t> lista;   // edge numbers, ascending within a cell
    std::vector<std::uint32_t> siempre; // edges in every cell, ascending
    std::vector<std::uint32_t> fuera;   // edges that can decide points outside the region
    std::vector<std::uint32_t> etapa;   // per edge number: its stage
    std::vector<std::uint32_t> primera; // per stage: the number of its edge 0
    std::vector<Franja> franjas;        // per edge number: the band of points it can decide

    int celda(float x, float l, float f, int n) const {
        const float i = (x - l) * f;
        return i >= 0.0f ? static_cast<int>(std::min(i, static_cast<float>(n - 1))) : 0;
    }
};

std::shared_ptr<IndiceTiempo> indice_tiempo_vacio() {
    return std::make_shared<IndiceTiempo>();
}

Esqueleto Esqueleto::movido(glm::vec2 d) const {
    Esqueleto s;
    s.aristas = aristas;
    for (Arista& a : s.aristas) a.origen += d;
    s.etapas = etapas;
    for (Etapa& e : s.etapas)
        for (Vertice& v : e.vertices) v.posicion += d;
    s.cumbreras = cumbreras;
    for (Cumbrera& c : s.cumbreras) c.inicio += d, c.fin += d;
    s.colapsos = colapsos;
    s.conos = conos;
    for (Cierre& c : s.conos) c.punto += d;
    s.puntas = puntas;
    for (Cierre& c : s.puntas) c.punto += d;
    s.tiempo_final = tiempo_final;
    return s; // a time index of its own, made by its first query
}

namespace {

using Franja = IndiceTiempo::Franja;

// Where the edge (`lado`, from `va` to `vb`) can decide a time query whose clamped time tc lies
// in [ta, tb]. For one tc, such points lie within 0.05 in time of the side's line at tc and within
// 0.05 along the side of the edge's ends at tc: a rectangle in the side's frame whose corners move
// linearly with tc, so that all of them lie in the convex hull of the rectangles at ta and tb.
// Those eight corners are widened by `margen` for the rounding of the query's arithmetic (a few
// dozen units in the last place of the largest coordinate involved, `escala` at least).
struct Zona {
    std::array<glm::vec2, 8> esquinas; // in the plan
    Franja franja;                     // the side's frame bounds of them all
    float margen = 0.0f;
};

std::optional<Zona> zona_de(const Arista& lado, const Vertice& va, const Vertice& vb, float ta,
                            float tb, float escala) {
    const glm::vec2 d = lado.direccion;
    const glm::vec2 m = lado.normal;
    const float w = std::max(lado.peso, 1e-6f);
    const glm::vec2 q[4] = {va.en(ta), vb.en(ta), va.en(tb), vb.en(tb)};
    float s =
        std::max({escala, mayor_abs(lado.origen), mayor_abs(va.posicion), mayor_abs(vb.posicion)});
    for (const glm::vec2 x : q) s = std::max(s, mayor_abs(x));
    for (const Vertice* v : {&va, &vb}) {
        s = std::max(s, mayor_abs(v->velocidad) *
                            (std::fabs(ta - v->desde) + std::fabs(tb - v->desde)));
    }
    s = std::max(s, w * (std::fabs(ta) + std::fabs(tb) + 1.0f));
    if (!(s < 1e30f)) return std::nullopt;

    Zona z;
    z.margen = 1e-3f + 3e-5f * s;
    Franja& f = z.franja;
    f.d = d;
    f.u0 = INF;
    f.u1 = -INF;
    f.v0 = INF;
    f.v1 = -INF;
    const float om = glm::dot(lado.origen, m);
    for (int i = 0; i < 2; ++i) {
        const float ua = glm::dot(d, q[2 * i]);
        const float ub = glm::dot(d, q[2 * i + 1]);
        const float t = i == 0 ? ta : tb;
        const float u[2] = {std::min(ua, ub) - 0.05f - z.margen,
                            std::max(ua, ub) + 0.05f + z.margen};
        const float v[2] = {om + w * (t - 0.05f) - z.margen, om + w * (t + 0.05f) + z.margen};
        f.u0 = std::min(f.u0, u[0]);
        f.u1 = std::max(f.u1, u[1]);
        f.v0 = std::min(f.v0, v[0]);
        f.v1 = std::max(f.v1, v[1]);
        for (int j = 0; j < 4; ++j) z.esquinas[4 * i + j] = u[j % 2] * d + v[j / 2] * m;
    }
    for (const glm::vec2 x : z.esquinas) {
        if (!std::isfinite(x.x) || !std::isfinite(x.y)) return std::nullopt;
    }
    if (!(std::isfinite(f.u0) && std::isfinite(f.u1) && std::isfinite(f.v0) &&
          std::isfinite(f.v1))) {
        return std::nullopt;
    }
    return z;
}

// Below this many front edges a walk over all of them is as quick as the grid.
constexpr std::size_t CON_INDICE = 16;
// About this many front edges to a cell.
constexpr std::size_t ARISTAS_POR_CELDA = 8;
// An edge that would go into more cells than this is looked at for every point instead.
constexpr std::size_t CELDAS_MAXIMAS = 4096;
// Past this many entries in all the cells the grid is not worth its memory: queries walk.
constexpr std::size_t ENTRADAS_MAXIMAS = 1u << 24;

// A run of cells of one row that an edge goes into.
struct Tramo {
    std::uint32_t arista;
    std::uint16_t z, x0, x1;
};

// The convex hull of the corners of a zone, counter-clockwise (a point that rounding puts a hair
// inside a side may be left out; the rasterizer's margin covers that).
int envolvente(std::array<glm::vec2, 8> p, std::array<glm::vec2, 17>& h) {
    std::sort(p.begin(), p.end(),
              [](glm::vec2 a, glm::vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    const auto giro = [](glm::vec2 o, glm::vec2 a, glm::vec2 b) { return cruz(a - o, b - o); };
    int k = 0;
    for (int i = 0; i < 8; ++i) {
        while (k >= 2 && giro(h[k - 2], h[k - 1], p[i]) <= 0.0f) --k;
        h[k++] = p[i];
    }
    for (int i = 6, t = k + 1; i >= 0; --i) {
        while (k >= t && giro(h[k - 2], h[k - 1], p[i]) <= 0.0f) --k;
        h[k++] = p[i];
    }
    return std::max(k - 1, 1);
}

// The runs of cells, row by row, that the hull of a zone crosses, widened once more by its margin
// for the rounding of the hull and of the cuts below. False when there are too many.
bool rasterizar(const IndiceTiempo& ix, std::uint32_t g, const Zona& zona, float escala,
                std::vector<Tramo>& salida) {
    glm::vec2 lo = zona.esquinas[0];
    glm::vec2 hi = zona.esquinas[0];
    for (const glm::vec2 x : zona.esquinas) {
        lo = glm::min(lo, x);
        hi = glm::max(hi, x);
    }
    const float holgura = 2.0f * zona.margen;
    lo -= holgura;
    hi += holgura;
    if (hi.x < ix.lo.x || lo.x > ix.hi.x || hi.y < ix.lo.y || lo.y > ix.hi.y) return true;
    const int z0 = ix.celda(lo.y, ix.lo.y, ix.por_celda.y, ix.nz);
    const int z1 = ix.celda(hi.y, ix.lo.y, ix.por_celda.y, ix.nz);
    std::array<glm::vec2, 17> h;
    // A zone over few rows or columns is close enough to its box.
    const int c0 = ix.celda(lo.x, ix.lo.x, ix.por_celda.x, ix.nx);
    const int c1 = ix.celda(hi.x, ix.lo.x, ix.por_celda.x, ix.nx);
    const int n = z1 - z0 >= 2 && c1 - c0 >= 2 ? envolvente(zona.esquinas, h) : 0;
    // A point in row r lies, but for rounding, between the row's lines.
    const float fila = 1.0f / ix.por_celda.y;
    const float delta = 0.01f * fila + 1e-5f * escala;
    std::size_t cuantas = 0;
    const auto poner = [&](int r, int a, int b) {
        salida.push_back({g, static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(a),
                          static_cast<std::uint16_t>(b)});
        cuantas += static_cast<std::size_t>(b - a + 1);
        return cuantas <= CELDAS_MAXIMAS;
    };
    for (int r = z0; r <= z1; ++r) {
        if (n == 0) {
            if (!poner(r, c0, c1)) return false;
            continue;
        }
        // The hull's extent across the row: its corners within the row and the cuts of its sides
        // with the row's lines.
        const float za = ix.lo.y + static_cast<float>(r) * fila - delta - holgura;
        const float zb = ix.lo.y + static_cast<float>(r + 1) * fila + delta + holgura;
        float x0 = INF;
        float x1 = -INF;
        for (int i = 0; i < n; ++i) {
            const glm::vec2 a = h[i];
            const glm::vec2 b = h[i + 1 == n ? 0 : i + 1];
            if (a.y >= za && a.y <= zb) {
                x0 = std::min(x0, a.x);
                x1 = std::max(x1, a.x);
            }
            for (const float zc : {za, zb}) {
                if ((a.y < zc) == (b.y < zc)) continue;
                const float f = (zc - a.y) / (b.y - a.y);
                const float x = a.x + (b.x - a.x) * std::clamp(f, 0.0f, 1.0f);
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
            }
        }
        if (!(x0 <= x1)) continue;
        x0 -= holgura;
        x1 += holgura;
        if (x1 < ix.lo.x || x0 > ix.hi.x) continue;
        if (!poner(r, ix.celda(x0, ix.lo.x, ix.por_celda.x, ix.nx),
                   ix.celda(x1, ix.lo.x, ix.por_celda.x, ix.nx))) {
            return false;
        }
    }
    return true;
}

void construir(IndiceTiempo& ix, const Esqueleto& s) {
    ix.etapas = s.etapas.size();
    ix.aristas = s.aristas.size();

    // Edge numbers in stage order, and the region: every place a vertex takes, with a margin
    // for the overhang.
    glm::vec2 lo{INF, INF};
    glm::vec2 hi{-INF, -INF};
    const auto incluir = [&](glm::vec2 x) {
        if (!std::isfinite(x.x) || !std::isfinite(x.y)) return;
        lo = glm::min(lo, x);
        hi = glm::max(hi, x);
    };
    std::size_t total = 0;
    for (std::size_t i = 0; i < s.etapas.size(); ++i) {
        const Etapa& e = s.etapas[i];
        const std::size_t n = std::min(e.vertices.size(), e.aristas.size());
        ix.primera.push_back(static_cast<std::uint32_t>(total));
        ix.etapa.insert(ix.etapa.end(), n, static_cast<std::uint32_t>(i));
        total += n;
        for (const Vertice& v : e.vertices) {
            incluir(v.posicion);
            incluir(v.en(e.hasta));
        }
    }
    if (total < CON_INDICE || total >= 0xFFFFFFFFu || !(lo.x <= hi.x && lo.y <= hi.y)) return;
    const glm::vec2 ancho0 = hi - lo;
    const float margen = 2.0f + 0.05f * std::max(ancho0.x, ancho0.y);
    ix.lo = lo - margen;
    ix.hi = hi + margen;
    const glm::vec2 ancho = ix.hi - ix.lo;
    if (!(std::isfinite(ancho.x) && std::isfinite(ancho.y) && ancho.x > 0.0f && ancho.y > 0.0f))
        return;
    const float escala = std::max(mayor_abs(ix.lo), mayor_abs(ix.hi));

    const float celdas =
        static_cast<float>(std::clamp<std::size_t>(total / ARISTAS_POR_CELDA, 16, 1u << 20));
    const float paso = std::sqrt(ancho.x * ancho.y / celdas);
    ix.nx = static_cast<int>(std::clamp(std::ceil(ancho.x / paso), 1.0f, 2048.0f));
    ix.nz = static_cast<int>(std::clamp(std::ceil(ancho.y / paso), 1.0f, 2048.0f));
    ix.por_celda = {static_cast<float>(ix.nx) / ancho.x, static_cast<float>(ix.nz) / ancho.y};
    const std::size_t n_celdas = static_cast<std::size_t>(ix.nx) * static_cast<std::size_t>(ix.nz);

    // The zone of edge g, none for an edge that cannot be sorted into cells.
    const auto zona_de_arista = [&](std::size_t g) -> std::optional<Zona> {
        const Etapa& e = s.etapas[ix.etapa[g]];
        const std::size_t k = g - ix.primera[ix.etapa[g]];
        const Arista& lado = s.aristas[e.aristas[k]];
        const glm::vec2 d = lado.direccion;
        float t0 = desde_de(e);
        const float t1 = e.hasta;
        if (!(lado.normal == glm::vec2(-d.y, d.x) && std::fabs(glm::dot(d, d) - 1.0f) <= 1e-5f &&
              t0 <= t1 && std::isfinite(t1))) {
            return std::nullopt;
        }
        if (!std::isfinite(t0)) {
            // A span without a start reaches back only as far as the region's farthest corner.
            const float w = std::max(lado.peso, 1e-6f);
            float menor = INF;
            for (const float x : {ix.lo.x, ix.hi.x}) {
                for (const float z : {ix.lo.y, ix.hi.y}) {
                    menor =
                        std::min(menor, glm::dot(glm::vec2(x, z) - lado.origen, lado.normal) / w);
                }
            }
            t0 = menor - (1e-3f + 3e-5f * std::max(escala, mayor_abs(lado.origen))) / w;
            t0 = std::min(t0, t1);
            if (!std::isfinite(t0)) return std::nullopt;
        }
        return zona_de(lado, e.vertices[k], e.vertices[(k + 1) % e.vertices.size()], t0, t1,
                       escala);
    };

    // Two passes over the edges, which is cheaper than keeping every edge's runs of cells: the
    // first counts the edges of each cell, the second puts them in.
    std::vector<Tramo> filas;
    std::vector<std::uint8_t> en_celdas(total, 0);
    ix.franjas.resize(total);
    ix.inicio.assign(n_celdas + 1, 0);
    const auto celda = [&](const Tramo& t, int x) {
        return static_cast<std::size_t>(t.z) * static_cast<std::size_t>(ix.nx) +
               static_cast<std::size_t>(x);
    };
    for (std::size_t g = 0; g < total; ++g) {
        const auto g32 = static_cast<std::uint32_t>(g);
        const Etapa& e = s.etapas[ix.etapa[g]];
        if (!(s.aristas[e.aristas[g - ix.primera[ix.etapa[g]]]].peso > 0.0f)) {
            continue; // never answers
        }
        const std::optional<Zona> zona = zona_de_arista(g);
        bool dentro = false; // can only decide points in the region
        if (zona) {
            ix.franjas[g] = zona->franja;
            dentro = std::isfinite(desde_de(e));
            for (const glm::vec2 x : zona->esquinas) {
                dentro = dentro && x.x - zona->margen > ix.lo.x && x.x + zona->margen < ix.hi.x &&
                         x.y - zona->margen > ix.lo.y && x.y + zona->margen < ix.hi.y;
            }
        }
        if (!dentro) ix.fuera.push_back(g32);
        filas.clear();
        if (zona && rasterizar(ix, g32, *zona, escala, filas)) {
            en_celdas[g] = 1;
            for (const Tramo& t : filas) {
                for (int x = t.x0; x <= t.x1; ++x) ++ix.inicio[celda(t, x) + 1];
            }
        } else {
            ix.siempre.push_back(g32);
        }
    }
    for (std::size_t c = 0; c < n_celdas; ++c) ix.inicio[c + 1] += ix.inicio[c];
    if (ix.inicio[n_celdas] > ENTRADAS_MAXIMAS) return;
    ix.lista.resize(ix.inicio[n_celdas]);
    std::vector<std::uint32_t> lleno(ix.inicio.begin(), ix.inicio.end() - 1);
    for (std::size_t g = 0; g < total; ++g) {
        if (!en_celdas[g]) continue;
        filas.clear();
        rasterizar(ix, static_cast<std::uint32_t>(g), *zona_de_arista(g), escala, filas);
        for (const Tramo& t : filas) {
            for (int x = t.x0; x <= t.x1; ++x) ix.lista[lleno[celda(t, x)]++] = t.arista;
        }
    }
    ix.listo = true;
}

} // namespace

std::optional<float> Esqueleto::tiempo(float x, float z) const {
    if (!indice_tiempo) return tiempo_recorrido(x, z);
    IndiceTiempo& construible = *indice_tiempo;
    if (!construible.hecha.load(std::memory_order_acquire)) {
        std::call_once(construible.hecho, [&] {
            construir(construible, *this);
            construible.hecha.store(true, std::memory_order_release);
        });
    }
    const IndiceTiempo& ix = construible;
    if (!ix.listo || ix.etapas != etapas.size() || ix.aristas != aristas.size() ||
        !std::isfinite(x) || !std::isfinite(z)) {
        return tiempo_recorrido(x, z);
    }
    const glm::vec2 p{x, z};
    Consulta q{p};
    const auto mirar = [&](std::uint32_t g) {
        const std::uint32_t i = ix.etapa[g];
        const Etapa& e = etapas[i];
        const std::size_t k = g - ix.primera[i];
        return q.mirar(aristas[e.aristas[k]], desde_de(e), e.hasta, e.vertices[k],
                       e.vertices[(k + 1) % e.vertices.size()]);
    };
    if (!(x >= ix.lo.x && x <= ix.hi.x && z >= ix.lo.y && z <= ix.hi.y)) {
        // Beyond the region only the first stages (reaching back without end) and edges whose
        // band leaves the region can answer.
        for (const std::uint32_t g : ix.fuera) {
            if (const std::optional<float> r = mirar(g)) return r;
        }
        return q.respuesta();
    }

    const auto c = static_cast<std::size_t>(ix.celda(z, ix.lo.y, ix.por_celda.y, ix.nz) * ix.nx +
                                            ix.celda(x, ix.lo.x, ix.por_celda.x, ix.nx));
    const std::uint32_t* a = ix.lista.data() + ix.inicio[c];
    const std::uint32_t* const a_fin = ix.lista.data() + ix.inicio[c + 1];
    const std::uint32_t* b = ix.siempre.data();
    const std::uint32_t* const b_fin = b + ix.siempre.size();
    while (a != a_fin || b != b_fin) {
        const std::uint32_t g = (b == b_fin || (a != a_fin && *a < *b)) ? *a++ : *b++;
        if (!ix.franjas[g].tiene(p)) continue;
        if (const std::optional<float> r = mirar(g)) return r;
    }
    return q.respuesta();
}

std::optional<float> Esqueleto::tiempo_recorrido(float x, float z) const {
    Consulta q{{x, z}};
    for (const Etapa& etapa : etapas) {
        const std::size_t n = std::min(etapa.vertices.size(), etapa.aristas.size());
        const float t0 = desde_de(etapa);
        for (std::size_t k = 0; k < n; ++k) {
            if (const std::optional<float> r =
                    q.mirar(aristas[etapa.aristas[k]], t0, etapa.hasta, etapa.vertices[k],
                            etapa.vertices[(k + 1) % etapa.vertices.size()])) {
                return r;
            }
        }
    }
    return q.respuesta();
}

bool Esqueleto::cubre(std::span<const glm::vec2> poligono) const {
    float barrida = 0.0f;
    for (const Etapa& etapa : etapas) {
        if (!std::isfinite(etapa.hasta)) continue;
        const std::size_t n = std::min(etapa.vertices.size(), etapa.aristas.size());
        const float t0 = etapa.desde;
        const float t1 = etapa.hasta;
        for (std::size_t k = 0; k < n; ++k) {
            if (!(aristas[etapa.aristas[k]].peso > 0.0f)) continue;
            const Vertice& va = etapa.vertices[k];
            const Vertice& vb = etapa.vertices[(k + 1) % etapa.vertices.size()];
            const glm::vec2 q[4] = {va.en(t0), va.en(t1), vb.en(t1), vb.en(t0)};
            float suma = 0.0f;
            for (int i = 0; i < 4; ++i) suma += cruz(q[i], q[(i + 1) % 4]);
            barrida += 0.5f * std::fabs(suma);
        }
    }
    const float a = std::fabs(area_poligono(poligono));
    return std::fabs(barrida - a) <= a * 0.005f + 0.02f;
}

} // namespace tejados::esqueleto
