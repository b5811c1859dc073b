/*
 * Rasterises ground footprints into the occupancy grid's bytes. `piezas` splits each footprint
 * into pieces: wall segments, whole polygons, and post or trunk discs. Each piece gets a reach
 * box, grown by the distance over which its coverage fades to zero. `rehacer_con` clears the
 * requested rectangle, then takes each piece's box in cells, clipped to that rectangle. There it
 * keeps, per cell, the larger of the stored byte and the piece's coverage at the cell centre. The
 * block path and the cell-by-cell path do the same arithmetic per cell, so their bytes agree;
 * `celdas_de` yields the rectangle to pass to `rehacer`.
 */
#include "tarvel/ocupacion.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

namespace tarvel::ocupacion {
namespace {

// Starts the running minimum of polygon edge distances and the inverted bounds that boxes grow
// from.
constexpr float MAXIMO = std::numeric_limits<float>::max();
// Sizes the lane arrays of `cobertura_bloque` and is the stride of `rehacer_con`'s block loop, so
// a block never holds more than this many cells.
constexpr std::size_t BLOQUE = 16; // cells computed together along a row

// One piece of a footprint: a segment of a wall line, a polygon, a post disc or a trunk disc,
// with the box of ground it can reach.
struct Pieza {
    // `a` and `b` are a segment's ends; a disc stores its centre in both and the distance code
    // reads only `a`. `poligono` is used only by `Poligono` pieces.
    enum class Tipo : std::uint8_t { Segmento, Poligono, Poste, Tronco } tipo;
    glm::vec2 a{0.0f};
    glm::vec2 b{0.0f};
    float r = 0.0f; // the wall's half width, the post's or the trunk's radius
    // Borrowed from the footprint's span, so a piece is valid only while the footprints it came
    // from are.
    std::span<const glm::vec2> poligono;
    // The reach box in ground metres, set by `caja`; outside it the piece's coverage is 0.
    glm::vec2 bajo{0.0f};
    glm::vec2 alto{0.0f};
};

bool finito(glm::vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Clamps to [0, 1]; NaN gives 0.
float unidad(float x) {
    // NaN fails `x > 0`, so it lands on 0 instead of passing through.
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

// Maps coverage to a byte: NaN and values ≤ 0 give 0, values ≥ 1 give 255, others round(255·v).
// For example 0.218 → 55.7 → 56.
std::uint8_t a_byte(float v) {
    if (!(v > 0.0f)) {
        return 0;
    }
    if (v >= 1.0f) {
        return 255;
    }
    // The `min` keeps the rounded value inside a byte before the narrowing cast.
    return static_cast<std::uint8_t>(std::min(std::round(255.0f * v), 255.0f));
}

// Projects the point onto the segment's line and clamps the parameter to [0, 1], so the nearest
// point stays on the segment. The floor on `l2` covers a zero-length segment, such as a one-point
// wall: the numerator is then 0, `s` is 0 and the result is the distance to `a`.
float distancia_segmento(float px, float pz, glm::vec2 a, glm::vec2 b) {
    const float dx = b.x - a.x;
    const float dz = b.y - a.y;
    const float l2 = std::max(dx * dx + dz * dz, 1e-9f);
    const float s = unidad(((px - a.x) * dx + (pz - a.y) * dz) / l2);
    const float qx = px - (a.x + s * dx);
    const float qz = pz - (a.y + s * dz);
    return std::sqrt(qx * qx + qz * qz);
}

float distancia_punto(float px, float pz, glm::vec2 c) {
    const float qx = px - c.x;
    const float qz = pz - c.y;
    return std::sqrt(qx * qx + qz * qz);
}

// Whether the edge a→b crosses the horizontal line through the point beyond its x (even-odd).
bool cruza(float px, float pz, glm::vec2 a, glm::vec2 b) {
    // Counts only edges that straddle the row's line, one end above and the other at or below. A
    // vertex lying on the line is counted once, and horizontal edges never reach the division
    // below.
    if ((a.y > pz) == (b.y > pz)) {
        return false;
    }
    // The x where the edge meets z = pz; the point is left of it exactly when a ray towards +x
    // crosses the edge.
    return px < (b.x - a.x) * (pz - a.y) / (b.y - a.y) + a.x;
}

// Ramps from 1 to 0 on distance, and each zero point equals the margin `piezas` gives the reach
// box. A segment is full to r − 0.1 and zero from r + 0.75; for example r 0.5 at d 1.064 gives 1 −
// 0.664/0.85 = 0.218, byte 56. A post is full to r + 0.05 and zero from r + 0.3; a trunk is full
// to 0.8r and zero from r + 0.22.
float desde_distancia(const Pieza& p, float d) {
    switch (p.tipo) {
    case Pieza::Tipo::Segmento:
        return 1.0f - unidad((d - (p.r - 0.1f)) / 0.85f);
    case Pieza::Tipo::Poste:
        return 1.0f - unidad((d - p.r - 0.05f) * 4.0f);
    case Pieza::Tipo::Tronco:
        return 1.0f - unidad((d - 0.8f * p.r) / (0.2f * p.r + 0.22f));
    case Pieza::Tipo::Poligono:
        break;
    }
    return 0.0f;
}

// The coverage of one piece at one cell centre: the reference rule.
float cobertura(const Pieza& p, float px, float pz) {
    // Polygons use a signed distance, negative inside: full from 0.1 m inside, zero from 0.75 m
    // outside. For the ±2 m square at x 1.9375, z 0.0625 the point is inside, sd is −0.0625 and
    // the coverage is 1 − 0.0375/0.85 = 0.956, byte 244.
    switch (p.tipo) {
    case Pieza::Tipo::Segmento:
        return desde_distancia(p, distancia_segmento(px, pz, p.a, p.b));
    case Pieza::Tipo::Poste:
    case Pieza::Tipo::Tronco:
        return desde_distancia(p, distancia_punto(px, pz, p.a));
    case Pieza::Tipo::Poligono: {
        const std::size_t n = p.poligono.size();
        float d = MAXIMO;
        bool dentro = false;
        for (std::size_t i = 0; i < n; ++i) {
            const glm::vec2 a = p.poligono[i];
            // The modulo adds the closing edge from the last point back to the first.
            const glm::vec2 b = p.poligono[(i + 1) % n];
            d = std::min(d, distancia_segmento(px, pz, a, b));
            // Even-odd rule: each crossing flips the inside flag.
            dentro = dentro != cruza(px, pz, a, b);
        }
        const float sd = dentro ? -d : d;
        return 1.0f - unidad((sd + 0.1f) / 0.85f);
    }
    }
    return 0.0f;
}

// The coverage of one piece at `n` ≤ 16 consecutive cell centres of one row. The lanes run in
// the inner loops so that the compiler can keep them in vector registers; each lane does the
// reference rule's arithmetic in the same order, so the results are the same bytes.
void cobertura_bloque(const Pieza& p, const float* px, float pz, std::size_t n, float* v) {
    // Discs and segments have no per-edge state: each lane just calls the same functions as
    // `cobertura`.
    if (p.tipo != Pieza::Tipo::Poligono) {
        if (p.tipo == Pieza::Tipo::Segmento) {
            for (std::size_t k = 0; k < n; ++k) {
                v[k] = desde_distancia(p, distancia_segmento(px[k], pz, p.a, p.b));
            }
        } else {
            for (std::size_t k = 0; k < n; ++k) {
                v[k] = desde_distancia(p, distancia_punto(px[k], pz, p.a));
            }
        }
        return;
    }
    // Per-lane nearest edge distance and inside parity, kept across the edge loop just as `d` and
    // `dentro` are in `cobertura`.
    std::array<float, BLOQUE> d;
    std::array<std::uint8_t, BLOQUE> dentro{};
    d.fill(MAXIMO);
    const std::size_t m = p.poligono.size();
    for (std::size_t i = 0; i < m; ++i) {
        const glm::vec2 a = p.poligono[i];
        const glm::vec2 b = p.poligono[(i + 1) % m];
        for (std::size_t k = 0; k < n; ++k) {
            d[k] = std::min(d[k], distancia_segmento(px[k], pz, a, b));
        }
        // The crossing of the row's line does not depend on the cell: one test per edge.
        if ((a.y > pz) != (b.y > pz)) {
            // The same expression as in `cruza`, so each lane's comparison gives the same answer
            // as the reference.
            const float xc = (b.x - a.x) * (pz - a.y) / (b.y - a.y) + a.x;
            for (std::size_t k = 0; k < n; ++k) {
                // XOR with 0 or 1 is the `!=` toggle of `cobertura`, done in bytes so the lanes
                // stay uniform.
                dentro[k] ^= static_cast<std::uint8_t>(px[k] < xc);
            }
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        const float sd = dentro[k] != 0 ? -d[k] : d[k];
        // The same ramp and operand order as the reference, so the float results match bit for
        // bit.
        v[k] = 1.0f - unidad((sd + 0.1f) / 0.85f);
    }
}

// Grows a tight box by the distance at which the piece's ramp reaches 0, so cells outside it would
// only ever receive 0.
void caja(Pieza& p, glm::vec2 bajo, glm::vec2 alto, float margen) {
    p.bajo = bajo - glm::vec2(margen);
    p.alto = alto + glm::vec2(margen);
}

// The pieces of every footprint, with their reach boxes. Pieces with a non-finite number are
// left out.
std::vector<Pieza> piezas(std::span<const Huella> huellas) {
    std::vector<Pieza> salida;
    for (const Huella& h : huellas) {
        if (const auto* l = std::get_if<Huella::Linea>(&h.forma)) {
            if (!std::isfinite(l->medio_ancho)) {
                continue;
            }
            const std::size_t n = l->puntos.size();
            for (std::size_t i = 0; i < n; ++i) {
                // With two or more points there is one segment per consecutive pair, so the last
                // point starts none. A single point still yields one zero-length segment, and no
                // points yield nothing.
                if (n > 1 && i + 1 == n) {
                    break;
                }
                const glm::vec2 a = l->puntos[i];
                const glm::vec2 b = n > 1 ? l->puntos[i + 1] : a;
                // Only segments touching a non-finite point are dropped; the rest of the line
                // still counts.
                if (!finito(a) || !finito(b)) {
                    continue;
                }
                Pieza p{Pieza::Tipo::Segmento, a, b, l->medio_ancho};
                caja(p, glm::min(a, b), glm::max(a, b), l->medio_ancho + 0.75f);
                salida.push_back(p);
            }
        } else if (const auto* g = std::get_if<Huella::Poligono>(&h.forma)) {
            // A polygon with fewer than 3 points, or any non-finite point, is dropped whole, since
            // its edges and parity would mean nothing.
            if (g->puntos.size() < 3 || !std::all_of(g->puntos.begin(), g->puntos.end(), finito)) {
                continue;
            }
            Pieza p{Pieza::Tipo::Poligono};
            p.poligono = g->puntos;
            // Inverted extremes so that the first point sets both corners.
            glm::vec2 bajo(MAXIMO), alto(-MAXIMO);
            for (glm::vec2 q : g->puntos) {
                bajo = glm::min(bajo, q);
                alto = glm::max(alto, q);
            }
            caja(p, bajo, alto, 0.75f);
            salida.push_back(p);
        } else if (const auto* ds = std::get_if<Huella::Discos>(&h.forma)) {
            for (glm::vec3 c : ds->discos) {
                if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) {
                    continue;
                }
                // Each disc's third component is its radius.
                Pieza p{Pieza::Tipo::Poste, {c.x, c.y}, {c.x, c.y}, c.z};
                caja(p, p.a, p.a, c.z + 0.3f);
                salida.push_back(p);
            }
        } else if (const auto* c = std::get_if<Huella::Disco>(&h.forma)) {
            // A trunk without a positive radius stands nowhere (and would divide by nothing).
            if (!(c->radio > 0.0f) || !std::isfinite(c->radio) || !finito(c->centro)) {
                continue;
            }
            Pieza p{Pieza::Tipo::Tronco, c->centro, c->centro, c->radio};
            caja(p, p.a, p.a, c->radio + 0.22f);
            salida.push_back(p);
        }
    }
    return salida;
}

// A cell coordinate rounded down or up and clamped to [0, lado]; NaN gives 0.
std::uint32_t a_celda(float f, std::uint32_t lado) {
    if (!(f > 0.0f)) {
        return 0;
    }
    if (f >= static_cast<float>(lado)) {
        return lado;
    }
    return static_cast<std::uint32_t>(f);
}

// Floors the low corner and ceils the high one so partly touched cells count; ends stay exclusive.
// For example a box of ±1.375 m on the world grid gives (80 − 1.375)/0.125 = 629 and (80 +
// 1.375)/0.125 = 651.
Rectangulo cubiertas(const Ocupacion& o, glm::vec2 bajo, glm::vec2 alto) {
    const glm::vec2 b = (bajo - o.origen) / o.celda;
    const glm::vec2 a = (alto - o.origen) / o.celda;
    return {a_celda(std::floor(b.x), o.lado), a_celda(std::floor(b.y), o.lado),
            a_celda(std::ceil(a.x), o.lado), a_celda(std::ceil(a.y), o.lado)};
}

Rectangulo cortar(const Rectangulo& a, const Rectangulo& b) {
    // The result may have an end not past its start; `vacio` detects that.
    return {std::max(a[0], b[0]), std::max(a[1], b[1]), std::min(a[2], b[2]), std::min(a[3], b[3])};
}

bool vacio(const Rectangulo& r) {
    return r[2] <= r[0] || r[3] <= r[1];
}

template <bool BLOQUES>
void rehacer_con(Ocupacion& o, const Rectangulo& rectangulo, std::span<const Huella> huellas) {
    // A grid whose storage does not match `lado` × `lado`, or with a non-positive or NaN cell, is
    // left untouched; a default `Ocupacion` is one.
    if (o.celdas.size() != static_cast<std::size_t>(o.lado) * o.lado || !(o.celda > 0.0f)) {
        return;
    }
    // Clipping first lets callers pass ends past the grid, up to the type's maximum.
    const Rectangulo rect = cortar(rectangulo, {0, 0, o.lado, o.lado});
    if (vacio(rect)) {
        return;
    }
    // Clearing before the pieces is what makes the result independent of earlier bytes and of
    // footprint order, since afterwards bytes only rise through `max`.
    for (std::uint32_t z = rect[1]; z < rect[3]; ++z) {
        std::uint8_t* fila = o.celdas.data() + static_cast<std::size_t>(z) * o.lado;
        std::fill(fila + rect[0], fila + rect[2], std::uint8_t{0});
    }
    for (const Pieza& p : piezas(huellas)) {
        // Only cells inside both the piece's reach and the rectangle are visited.
        const Rectangulo r = cortar(cubiertas(o, p.bajo, p.alto), rect);
        if (vacio(r)) {
            continue;
        }
        for (std::uint32_t z = r[1]; z < r[3]; ++z) {
            std::uint8_t* fila = o.celdas.data() + static_cast<std::size_t>(z) * o.lado;
            const float pz = o.origen.y + o.celda * (static_cast<float>(z) + 0.5f);
            if constexpr (BLOQUES) {
                std::array<float, BLOQUE> px;
                std::array<float, BLOQUE> v;
                for (std::uint32_t x0 = r[0]; x0 < r[2]; x0 += BLOQUE) {
                    // The last block of a row takes the remainder; for example 100 cells make six
                    // blocks of 16 and one of 4.
                    const std::size_t n = std::min<std::size_t>(BLOQUE, r[2] - x0);
                    for (std::size_t k = 0; k < n; ++k) {
                        px[k] = o.origen.x + o.celda * (static_cast<float>(x0 + k) + 0.5f);
                    }
                    cobertura_bloque(p, px.data(), pz, n, v.data());
                    for (std::size_t k = 0; k < n; ++k) {
                        // Taking the maximum lets overlapping pieces combine regardless of order.
                        fila[x0 + k] = std::max(fila[x0 + k], a_byte(v[k]));
                    }
                }
            } else {
                for (std::uint32_t x = r[0]; x < r[2]; ++x) {
                    const float px = o.origen.x + o.celda * (static_cast<float>(x) + 0.5f);
                    fila[x] = std::max(fila[x], a_byte(cobertura(p, px, pz)));
                }
            }
        }
    }
}

} // namespace

// Takes origin, cell size and side from the path grid and zeroes every cell.
Ocupacion Ocupacion::de(const caminos::Caminos& caminos) {
    Ocupacion o;
    o.origen = {caminos.origen_x, caminos.origen_z};
    o.celda = caminos.celda;
    o.lado = caminos.lado;
    o.celdas.assign(static_cast<std::size_t>(o.lado) * o.lado, 0);
    return o;
}

// Folds every point into one box, each grown by its own margin: the half width for lines, 0 for
// polygon points and the radius for discs. Any non-finite point or margin, or having no points,
// gives none.
std::optional<Rectangulo> Ocupacion::celdas_de(const Huella& huella) const {
    if (!(celda > 0.0f)) {
        return std::nullopt;
    }
    glm::vec2 bajo(MAXIMO), alto(-MAXIMO);
    bool alguno = false;
    const auto meter = [&](glm::vec2 p, float margen) {
        if (!finito(p) || !std::isfinite(margen)) {
            return false;
        }
        bajo = glm::min(bajo, p - glm::vec2(margen));
        alto = glm::max(alto, p + glm::vec2(margen));
        alguno = true;
        return true;
    };
    bool bien = true;
    if (const auto* l = std::get_if<Huella::Linea>(&huella.forma)) {
        for (glm::vec2 p : l->puntos) {
            // Once `bien` is false the `&&` skips `meter` for the remaining points.
            bien = bien && meter(p, l->medio_ancho);
        }
    } else if (const auto* g = std::get_if<Huella::Poligono>(&huella.forma)) {
        for (glm::vec2 p : g->puntos) {
            bien = bien && meter(p, 0.0f);
        }
    } else if (const auto* ds = std::get_if<Huella::Discos>(&huella.forma)) {
        for (glm::vec3 c : ds->discos) {
            bien = bien && meter({c.x, c.y}, c.z);
        }
    } else if (const auto* c = std::get_if<Huella::Disco>(&huella.forma)) {
        bien = meter(c->centro, c->radio);
    }
    if (!bien || !alguno) {
        return std::nullopt;
    }
    // One more cell plus 0.75 m, which is at least every fade margin `piezas` adds beyond a half
    // width or radius.
    const float m = celda + 0.75f;
    const Rectangulo r = cubiertas(*this, bajo - glm::vec2(m), alto + glm::vec2(m));
    // A box wholly off the grid clamps to a zero-width rectangle at an edge, so it is reported as
    // none.
    if (vacio(r)) {
        return std::nullopt;
    }
    return r;
}

void Ocupacion::rehacer(const Rectangulo& rectangulo, std::span<const Huella> huellas) {
    rehacer_con<true>(*this, rectangulo, huellas);
}

void Ocupacion::rehacer_celda_a_celda(const Rectangulo& rectangulo,
                                      std::span<const Huella> huellas) {
    rehacer_con<false>(*this, rectangulo, huellas);
}

// An empty side yields the other unchanged; when both are empty, `b` is returned.
Rectangulo unir(const Rectangulo& a, const Rectangulo& b) {
    if (vacio(a)) {
        return b;
    }
    if (vacio(b)) {
        return a;
    }
    return {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[2], b[2]), std::max(a[3], b[3])};
}

// A missing side yields the other, so two missing give none.
std::optional<Rectangulo> unir(const std::optional<Rectangulo>& a,
                               const std::optional<Rectangulo>& b) {
    if (!a) {
        return b;
    }
    if (!b) {
        return a;
    }
    return unir(*a, *b);
}

} // namespace tarvel::ocupacion
