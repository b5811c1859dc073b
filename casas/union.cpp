/*
 * Cuts a building's generated geometry wherever neighbouring buildings' solids cover it.
 * Solido::nuevo turns a footprint into rings of the outer and inner wall faces every 0.5 m, plus a
 * roof outline and a box. alturas fills a roof height grid once, and techo reads it by bilinear
 * interpolation. esconde_tejado and esconde_muro decide whether a point lies inside a neighbour,
 * with a signed margin that shrinks or grows the test. recortar drops stones and slates by
 * position and passes each mesh to recortar_malla, which copies triangles far from every neighbour
 * and subdivides the rest with partir and cruce.
 */
#include "casas/union.hpp"

#include "casas/edificio.hpp"
#include "casas/perfil.hpp"
#include "motor/mates.hpp"
#include "tejados/esqueleto.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <iterator>
#include <limits>

namespace casas::union_ {

using motor::malla::Malla;
using motor::malla::Vertice;
using motor::mates::MAX;

namespace {

constexpr float ARISTA = 0.4f;      // subdivision stops at edges this long
constexpr float UNIFORME = 1.6f;    // uniform triangles up to this long are kept whole
constexpr std::uint32_t HONDO = 15; // deepest level that still splits
constexpr int SONDEOS = 7;          // bisection probes per clipped edge

glm::vec2 plano(glm::vec3 p) {
    return {p.x, p.z};
}

bool finito(glm::vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Distance from p to the segment a→b, the parameter clamped to [0, 1].
float a_segmento(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    // Clamping t keeps the foot on the segment, and the 1e-9 floor makes a zero-length segment
    // give the distance to a. For p (1, 1) and a (0, 0) to b (2, 0), t is 0.5, the foot is (1, 0)
    // and the distance is 1.
    const float t =
        motor::mates::acotar(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-9f), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

// The box of every non-empty ring, merged into [lo, hi].
void abarcar(const Cara& c, glm::vec2& lo, glm::vec2& hi) {
    // An empty ring is skipped because Cara::de sets no box for it, and that box must not widen
    // the merged one.
    if (c.puntos.empty()) return;
    lo = glm::min(lo, c.minimo);
    hi = glm::max(hi, c.maximo);
}

// Blends position, colour and normal linearly, renormalising the normal with a.normal passed as
// normalizar_o's alternative.
Vertice mezcla(const Vertice& a, const Vertice& b, float t) {
    Vertice v;
    v.posicion = a.posicion + (b.posicion - a.posicion) * t;
    v.color = a.color + (b.color - a.color) * t;
    v.normal = motor::mates::normalizar_o(a.normal + (b.normal - a.normal) * t, a.normal);
    return v;
}

Vertice medio(const Vertice& a, const Vertice& b) {
    Vertice v;
    v.posicion = (a.posicion + b.posicion) * 0.5f;
    v.color = (a.color + b.color) * 0.5f;
    v.normal = motor::mates::normalizar_o((a.normal + b.normal) * 0.5f, a.normal);
    return v;
}

std::uint32_t indice(const Malla& m) {
    return static_cast<std::uint32_t>(m.vertices.size());
}

// Appends a convex polygon as a fan from its first vertex.
void abanico(Malla& salida, std::span<const Vertice> poligono) {
    // An n-gon adds n fresh vertices, shared with nothing earlier, and n − 2 triangles; a pentagon
    // gives (0,1,2), (0,2,3) and (0,3,4).
    if (poligono.size() < 3) return;
    const std::uint32_t base = indice(salida);
    salida.vertices.insert(salida.vertices.end(), poligono.begin(), poligono.end());
    for (std::uint32_t k = 1; k + 1 < poligono.size(); ++k)
        salida.indices.insert(salida.indices.end(), {base, base + k, base + k + 1});
}

// The kept end of edge a→b: bisection on t with `t_dentro` known hidden and `t_fuera` known kept,
// seven probes, the final kept parameter.
Vertice cruce(const Vertice& a, const Vertice& b, bool a_oculto, const Dentro& dentro) {
    // Seven halvings narrow the crossing to 1/128 of the edge. Returning t_fuera rather than the
    // midpoint keeps the new vertex on the side last tested as kept.
    float t_dentro = a_oculto ? 0.0f : 1.0f;
    float t_fuera = a_oculto ? 1.0f : 0.0f;
    for (int k = 0; k < SONDEOS; ++k) {
        const float t = 0.5f * (t_dentro + t_fuera);
        const glm::vec3 p = a.posicion + (b.posicion - a.posicion) * t;
        if (dentro(p))
            t_dentro = t;
        else
            t_fuera = t;
    }
    return mezcla(a, b, t_fuera);
}

} // namespace

// --- Cara ----------------------------------------------------------------------------------------

Cara Cara::de(std::vector<glm::vec2> puntos) {
    // An empty ring returns at once, leaving minimo and maximo at their default values.
    Cara c;
    c.puntos = std::move(puntos);
    if (c.puntos.empty()) return c;
    c.minimo = c.maximo = c.puntos.front();
    for (const glm::vec2 p : c.puntos) {
        c.minimo = glm::min(c.minimo, p);
        c.maximo = glm::max(c.maximo, p);
    }
    return c;
}

bool Cara::paridad(glm::vec2 p) const {
    bool in = false;
    const std::size_t n = puntos.size();
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 a = puntos[i];
        const glm::vec2 b = puntos[(i + 1) % n];
        if ((p.y < a.y) != (p.y < b.y)) {
            const float xc = a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y);
            if (p.x < xc) in = !in;
        }
    }
    return in;
}

float Cara::distancia(glm::vec2 p) const {
    // An empty ring keeps MAX, and the closing edge from the last point to the first is included.
    float d = MAX;
    const std::size_t n = puntos.size();
    for (std::size_t i = 0; i < n; ++i)
        d = std::min(d, a_segmento(p, puntos[i], puntos[(i + 1) % n]));
    return d;
}

// A positive m shrinks the test to points inside and farther than m from every edge. A negative m
// grows it to points inside or closer than −m, and zero is plain parity. For the square
// (0,0)–(2,2), m 0.1 rejects (0.05, 1) at the box, while m −0.1 accepts (2.05, 1) because its
// distance 0.05 is below 0.1.
bool Cara::dentro(glm::vec2 p, float m) const {
    if (puntos.size() < 3) return false;
    // Written as negations so that a NaN point fails the box test.
    if (!(p.x >= minimo.x + m) || !(p.y >= minimo.y + m) || !(p.x <= maximo.x - m) ||
        !(p.y <= maximo.y - m))
        return false;
    const bool in = paridad(p);
    if (m == 0.0f) return in;
    const float d = distancia(p);
    return m > 0.0f ? in && d > m : in || d < -m;
}

// --- Solido --------------------------------------------------------------------------------------

Solido Solido::nuevo(std::span<const glm::vec2> contorno, const Mover& mover,
                     std::optional<tejados::Cubierta> cubierta, float alto, float grosor,
                     float alto_remate, float cima) {
    // A contour under three points, any non-finite input, or a height outside [0,
    // perfil::ALTO_MAXIMO] returns a default Solido.
    Solido s;
    if (contorno.size() < 3 || !std::all_of(contorno.begin(), contorno.end(), finito)) return s;
    if (!std::isfinite(grosor) || !std::isfinite(alto_remate) || !std::isfinite(cima)) return s;
    if (!(alto >= 0.0f && alto <= perfil::ALTO_MAXIMO)) return s;

    // 1. Outer and inner face rings at the wall's ground axis.
    const float signo = tejados::esqueleto::area_poligono(contorno) > 0.0f ? 1.0f : -1.0f;
    // The offset sign follows the sign of the contour's area, so the same two calls serve either
    // winding.
    const std::vector<glm::vec2> fuera = desplazar(contorno, signo, 0.5f * grosor);
    const std::vector<glm::vec2> dentro = desplazar(contorno, signo, -0.5f * grosor);

    // 2. Levels every 0.5 m, moved by the deformation.
    const std::uint32_t n = std::max<std::uint32_t>(motor::mates::a_u32(std::ceil(2.0f * alto)), 1);
    s.caras_fuera.reserve(n + 1);
    s.caras_dentro.reserve(n + 1);
    const auto movidos = [&](const std::vector<glm::vec2>& anillo, float y) {
        std::vector<glm::vec2> r;
        r.reserve(anillo.size());
        // An empty mover leaves the ring where it is.
        for (const glm::vec2 p : anillo) r.push_back(mover ? mover(p, y) : p);
        return Cara::de(std::move(r));
    };
    for (std::uint32_t i = 0; i <= n; ++i) {
        const float y = std::min(0.5f * static_cast<float>(i), alto);
        s.caras_fuera.push_back(movidos(fuera, y));
        s.caras_dentro.push_back(movidos(dentro, y));
    }

    // 3. The roof outline.
    if (!cubierta || cubierta->alto < 0.05f)
        s.contorno_techo = s.caras_fuera.back();
    else
        s.contorno_techo = Cara::de(cubierta->contorno(0.5f * grosor + 0.4f));

    // 4. The box.
    glm::vec2 lo(MAX), hi(-MAX);
    // With no roof, or one under 0.05 high, the roof outline is the top outer ring; otherwise it
    // is the roof's contour at half thickness plus 0.4. The box covers that outline and every
    // outer ring in plan, and spans 0 to cima in height.
    abarcar(s.contorno_techo, lo, hi);
    for (const Cara& c : s.caras_fuera) abarcar(c, lo, hi);
    s.minimo = {lo.x, 0.0f, lo.y};
    s.maximo = {hi.x, cima, hi.y};

    s.cubierta = std::move(cubierta);
    s.alto = alto;
    s.alto_remate = alto_remate;
    // Always zero here; the tests below measure heights as p.y − alto_extra and treat a positive
    // value separately.
    s.alto_extra = 0.0f;
    s.cima = cima;
    return s;
}

// Picks the ring nearest y by rounding 2y and clamping to the last ring, so y 1.3 gives 2.6 and
// ring 3, and a negative y gives ring 0. With no rings, a shared empty Cara is returned, whose
// dentro is false for every point.
const Cara& Solido::cara(bool fuera, float y) const {
    static const Cara ninguna;
    const std::vector<Cara>& caras = fuera ? caras_fuera : caras_dentro;
    if (caras.empty()) return ninguna;
    const std::int64_t k = motor::mates::redondear_i64(2.0 * std::max(y, 0.0f));
    const std::size_t ultima = caras.size() - 1;
    return caras[std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max<std::int64_t>(k, 0)),
                                         ultima)];
}

const Alturas& Solido::alturas() const {
    // std::call_once fills the grid on the first call only, even with concurrent callers; later
    // calls return the stored table.
    std::call_once(tabla->una, [this] {
        Alturas& a = tabla->alturas;
        const glm::vec2 lo = contorno_techo.minimo;
        const glm::vec2 hi = contorno_techo.maximo;
        a.origen = lo - glm::vec2(0.2f);
        // Cells of 0.2 m, coarser only for an outline too large for the cell budget.
        const float ancho = std::max(hi.x + 0.2f - a.origen.x, 0.0f);
        const float fondo = std::max(hi.y + 0.2f - a.origen.y, 0.0f);
        a.paso = 0.2f;
        const auto celdas = [&](float paso) {
            const double x = std::ceil(ancho / paso) + 1.0;
            const double z = std::ceil(fondo / paso) + 1.0;
            return x * z;
        };
        while (!(celdas(a.paso) <= static_cast<double>(CELDAS_MAXIMAS))) {
            a.paso *= 2.0f;
            // If the cell size overflows, valores stays empty and techo answers alto_remate
            // everywhere.
            if (!std::isfinite(a.paso)) return;
        }
        a.nx = motor::mates::a_u32(std::ceil(ancho / a.paso)) + 1;
        a.nz = motor::mates::a_u32(std::ceil(fondo / a.paso)) + 1;
        a.valores.resize(static_cast<std::size_t>(a.nx) * a.nz);
        for (std::uint32_t iz = 0; iz < a.nz; ++iz) {
            for (std::uint32_t ix = 0; ix < a.nx; ++ix) {
                const glm::vec2 p =
                    a.origen + a.paso * glm::vec2(static_cast<float>(ix), static_cast<float>(iz));
                // Each cell holds the roof height there, raised to at least alto_remate, or
                // alto_remate itself where the roof gives no height.
                const std::optional<float> h = cubierta ? cubierta->altura(p.x, p.y) : std::nullopt;
                a.valores[ix + static_cast<std::size_t>(a.nx) * iz] =
                    h ? std::max(*h, alto_remate) : alto_remate;
            }
        }
    });
    return tabla->alturas;
}

float Solido::techo(glm::vec2 p) const {
    // Interpolates bilinearly with p clamped to the grid's edges. fx 2.25 gives column 2 with
    // weight 0.25 toward column 3, and at the last column ix1 repeats ix.
    const Alturas& a = alturas();
    if (a.valores.empty()) return alto_remate;
    const float fx =
        motor::mates::acotar((p.x - a.origen.x) / a.paso, 0.0f, static_cast<float>(a.nx - 1));
    const float fz =
        motor::mates::acotar((p.y - a.origen.y) / a.paso, 0.0f, static_cast<float>(a.nz - 1));
    const std::uint32_t ix = motor::mates::a_u32(std::floor(fx));
    const std::uint32_t iz = motor::mates::a_u32(std::floor(fz));
    const std::uint32_t ix1 = std::min(ix + 1, a.nx - 1);
    const std::uint32_t iz1 = std::min(iz + 1, a.nz - 1);
    const float tx = fx - static_cast<float>(ix);
    const float tz = fz - static_cast<float>(iz);
    const auto en = [&](std::uint32_t x, std::uint32_t z) {
        return a.valores[x + static_cast<std::size_t>(a.nx) * z];
    };
    const float h0 = en(ix, iz) + (en(ix1, iz) - en(ix, iz)) * tx;
    const float h1 = en(ix, iz1) + (en(ix1, iz1) - en(ix, iz1)) * tx;
    return h0 + (h1 - h0) * tz;
}

bool Solido::esconde_tejado(glm::vec3 p, float m) const {
    // A point counts as under this roof when it is below cima, inside the roof outline by margin
    // m, and more than m below the roof grid. Within 0.5 of the roof it is hidden at once; deeper,
    // it must also lie inside the outer ring at wall-top height. With roof 6 and m 0.12, h 5.7 is
    // hidden directly, and h 3 goes on to the ring test.
    if (vacio() || !(p.y <= cima)) return false;
    const float h = p.y - alto_extra;
    // For a raised solid, points no higher than max(m, 0) above the raise are not hidden.
    if (alto_extra > 0.0f && h <= std::max(m, 0.0f)) return false;
    const glm::vec2 q = plano(p);
    if (!contorno_techo.dentro(q, m)) return false;
    const float t = techo(q);
    if (!(h < t - m)) return false;
    if (h > t - 0.5f) return true;
    return cara(true, alto).dentro(q, 0.0f);
}

float Solido::al_pie(glm::vec2 p, float m) const {
    // Returns the signed distance to the foot ring, negative inside and positive outside. It gives
    // MAX for an empty or raised solid, or for a point outside the foot box grown by m.
    if (vacio() || alto_extra > 0.0f) return MAX;
    const Cara& pie = caras_fuera.front();
    if (!(p.x >= pie.minimo.x - m && p.y >= pie.minimo.y - m && p.x <= pie.maximo.x + m &&
          p.y <= pie.maximo.y + m))
        return MAX;
    const float d = pie.distancia(p);
    return pie.paridad(p) ? -d : d;
}

bool Solido::cerca_de(std::span<const glm::vec2> puntos, float m) const {
    // This is only a box test: true when any point falls in the foot ring's box grown by m.
    if (vacio()) return false;
    const Cara& pie = caras_fuera.front();
    return std::any_of(puntos.begin(), puntos.end(), [&](glm::vec2 p) {
        return p.x >= pie.minimo.x - m && p.y >= pie.minimo.y - m && p.x <= pie.maximo.x + m &&
               p.y <= pie.maximo.y + m;
    });
}

bool Solido::operator==(const Solido& o) const {
    // Only the presence of a roof is compared, not its shape, and the height table is left out.
    return caras_fuera == o.caras_fuera && caras_dentro == o.caras_dentro &&
           contorno_techo == o.contorno_techo && cubierta.has_value() == o.cubierta.has_value() &&
           alto == o.alto && alto_remate == o.alto_remate && alto_extra == o.alto_extra &&
           cima == o.cima && minimo == o.minimo && maximo == o.maximo;
}

// --- tests against neighbours --------------------------------------------------------------------

bool se_tocan(const Solido& a, const Solido& b) {
    // The boxes must overlap on all three axes with 0.1 of slack, so a box ending at x 5 touches
    // one starting at 5.08.
    if (a.vacio() || b.vacio()) return false;
    const auto eje = [](float amin, float amax, float bmin, float bmax) {
        return amax >= bmin - 0.1f && bmax >= amin - 0.1f;
    };
    return eje(a.minimo.x, a.maximo.x, b.minimo.x, b.maximo.x) &&
           eje(a.minimo.y, a.maximo.y, b.minimo.y, b.maximo.y) &&
           eje(a.minimo.z, a.maximo.z, b.minimo.z, b.maximo.z);
}

bool prevalece(const Solido& b, const Solido& a, bool b_despues) {
    // b wins over a first by total wall height (alto plus alto_extra) and then by cima, each
    // difference counting only beyond 0.01. On a full tie, b wins when it comes after. Walls of
    // 6.005 and 6.0 tie and fall through to cima.
    const float muro = (b.alto + b.alto_extra) - (a.alto + a.alto_extra);
    if (std::fabs(muro) > 0.01f) return muro > 0.0f;
    const float cima = b.cima - a.cima;
    if (std::fabs(cima) > 0.01f) return cima > 0.0f;
    return b_despues;
}

bool esconde_muro(const Vecino& v, glm::vec3 p, float m) {
    if (!v.solido) return false;
    const Solido& s = *v.solido;
    // Uses the outer ring when manda is non-zero and the inner ring otherwise, taken at the height
    // above the raise. The point must also lie more than m below the roof grid.
    if (s.vacio() || !(p.y <= s.cima)) return false;
    const float h = p.y - s.alto_extra;
    if (s.alto_extra > 0.0f && h <= m) return false;
    const glm::vec2 q = plano(p);
    return s.cara(v.manda != 0, h).dentro(q, m) && h < s.techo(q) - m;
}

bool oculto_en_muro(std::span<const Vecino> vecinos, glm::vec3 p, float m) {
    return std::any_of(vecinos.begin(), vecinos.end(),
                       [&](const Vecino& v) { return esconde_muro(v, p, m); });
}

bool oculto_en_tejado(std::span<const Vecino> vecinos, glm::vec3 p, float m) {
    return std::any_of(vecinos.begin(), vecinos.end(),
                       [&](const Vecino& v) { return v.solido && v.solido->esconde_tejado(p, m); });
}

// --- cutting -------------------------------------------------------------------------------------

void partir(Malla& salida, const std::array<Vertice, 3>& c, std::array<bool, 3> f,
            const Dentro& dentro, std::uint32_t profundidad) {
    // Splits recursively on the longest edge while depth is at most HONDO and that edge exceeds
    // ARISTA. A triangle shorter than UNIFORME whose corners and midpoint agree is first probed at
    // the other two edge midpoints and the centroid, and is kept whole when all agree. Both
    // children share the midpoint, whose test is done once.
    const std::array<float, 3> e{glm::distance(c[0].posicion, c[1].posicion),
                                 glm::distance(c[1].posicion, c[2].posicion),
                                 glm::distance(c[2].posicion, c[0].posicion)};
    // The longest edge, ties to the later one.
    std::size_t k = e[0] <= e[1] ? 1 : 0;
    // With all three edges equal, k ends at 2.
    if (e[k] <= e[2]) k = 2;
    const std::size_t k1 = (k + 1) % 3;
    const std::size_t k2 = (k + 2) % 3;

    // Written so that a NaN length goes to the leaf.
    if (profundidad <= HONDO && e[k] > ARISTA) {
        const Vertice m = medio(c[k], c[k1]);
        const bool fm = dentro(m.posicion);
        bool partir_ya = true;
        if (e[k] < UNIFORME && f[0] == f[1] && f[1] == f[2] && fm == f[0]) {
            const glm::vec3 sondas[3] = {(c[k1].posicion + c[k2].posicion) * 0.5f,
                                         (c[k2].posicion + c[k].posicion) * 0.5f,
                                         (c[0].posicion + c[1].posicion + c[2].posicion) / 3.0f};
            partir_ya = false;
            for (const glm::vec3& s : sondas) {
                if (dentro(s) != f[0]) {
                    partir_ya = true;
                    break;
                }
            }
        }
        if (partir_ya) {
            partir(salida, {c[k], m, c[k2]}, {f[k], fm, f[k2]}, dentro, profundidad + 1);
            partir(salida, {m, c[k1], c[k2]}, {fm, f[k1], f[k2]}, dentro, profundidad + 1);
            return;
        }
    }

    // Leaf.
    const int ocultos = f[0] + f[1] + f[2];
    if (ocultos == 3) return;
    if (ocultos == 0) {
        abanico(salida, c);
        return;
    }
    std::array<Vertice, 4> poligono;
    std::size_t n = 0;
    // Walking the edges in order keeps the winding. With only corner 0 hidden, the result is
    // crossing 0–1, c1, c2, crossing 2–0, which is a quad; with two corners hidden it is a
    // triangle.
    for (std::size_t j = 0; j < 3; ++j) {
        const std::size_t j1 = (j + 1) % 3;
        if (!f[j]) poligono[n++] = c[j];
        if (f[j] != f[j1]) poligono[n++] = cruce(c[j], c[j1], f[j], dentro);
    }
    abanico(salida, std::span<const Vertice>(poligono.data(), n));
}

Malla recortar_malla(const Malla& malla, const Cerca& cerca, const Dentro& dentro) {
    // Triangles whose box is far from every neighbour are copied untested, and each remaining
    // vertex is tested at most once through `bandera`. Copied triangles share remapped vertices
    // via `nuevo`, pieces from partir get fresh vertices, and triangle order is kept.
    Malla salida;
    const std::size_t nv = malla.vertices.size();
    salida.vertices.reserve(nv);
    salida.indices.reserve(malla.indices.size());
    constexpr std::uint32_t NUEVO = std::numeric_limits<std::uint32_t>::max();
    // Per input vertex: 0 untested, 1 kept, 2 hidden.
    std::vector<std::uint8_t> bandera(nv, 0);
    std::vector<std::uint32_t> nuevo(nv, NUEVO);
    const auto oculto = [&](std::uint32_t i) {
        if (bandera[i] == 0) bandera[i] = dentro(malla.vertices[i].posicion) ? 2 : 1;
        return bandera[i] == 2;
    };
    const auto copiar = [&](std::span<const std::uint32_t> tri) {
        for (const std::uint32_t i : tri) {
            if (nuevo[i] == NUEVO) {
                nuevo[i] = indice(salida);
                salida.vertices.push_back(malla.vertices[i]);
            }
            salida.indices.push_back(nuevo[i]);
        }
    };
    // Indices past the last whole triple are ignored.
    const std::size_t nt = malla.indices.size() / 3;
    for (std::size_t t = 0; t < nt; ++t) {
        const std::span<const std::uint32_t> tri(malla.indices.data() + 3 * t, 3);
        // A triangle naming a vertex that does not exist is dropped.
        if (tri[0] >= nv || tri[1] >= nv || tri[2] >= nv) continue;
        const std::array<Vertice, 3> c{malla.vertices[tri[0]], malla.vertices[tri[1]],
                                       malla.vertices[tri[2]]};
        const glm::vec3 lo = glm::min(glm::min(c[0].posicion, c[1].posicion), c[2].posicion);
        const glm::vec3 hi = glm::max(glm::max(c[0].posicion, c[1].posicion), c[2].posicion);
        if (!cerca(lo, hi)) {
            copiar(tri);
            continue;
        }
        const std::array<bool, 3> f{oculto(tri[0]), oculto(tri[1]), oculto(tri[2])};
        const float largo = std::max({glm::distance(c[0].posicion, c[1].posicion),
                                      glm::distance(c[1].posicion, c[2].posicion),
                                      glm::distance(c[2].posicion, c[0].posicion)});
        const bool iguales = f[0] == f[1] && f[1] == f[2];
        // Short triangles with agreeing corners are copied when kept and dropped when hidden. A
        // long or mixed one, or one with a NaN length, goes to partir.
        if (!(largo <= ARISTA) || !iguales)
            partir(salida, c, f, dentro, 0);
        else if (!f[0])
            copiar(tri);
    }
    return salida;
}

Generada recortar(const Generada& g, std::span<const Vecino> vecinos) {
    // With no neighbours, the input is returned as it is.
    if (vecinos.empty()) return g;
    Generada r;

    const auto muro = [&](float m) {
        return [vecinos, m](glm::vec3 p) { return oculto_en_muro(vecinos, p, m); };
    };
    const auto tejado = [&](float m) {
        return [vecinos, m](glm::vec3 p) { return oculto_en_tejado(vecinos, p, m); };
    };
    // A triangle counts as near when its box meets some non-empty neighbour's box grown by 0.2 on
    // each side.
    const Cerca cerca = [vecinos](glm::vec3 lo, glm::vec3 hi) {
        return std::any_of(vecinos.begin(), vecinos.end(), [&](const Vecino& v) {
            if (!v.solido || v.solido->vacio()) return false;
            const glm::vec3 a = v.solido->minimo - glm::vec3(0.2f);
            const glm::vec3 b = v.solido->maximo + glm::vec3(0.2f);
            return hi.x >= a.x && hi.y >= a.y && hi.z >= a.z && lo.x <= b.x && lo.y <= b.y &&
                   lo.z <= b.z;
        });
    };

    // 1 and 2. Stones and slates, order kept.
    const auto piedra = muro(0.12f);
    // Stones and slates are judged at their position alone, with a margin of 0.12 against 0.03 for
    // meshes. A piece therefore goes only when its position lies inside a neighbour by more than
    // that margin.
    r.piedras.reserve(g.piedras.size());
    std::copy_if(g.piedras.begin(), g.piedras.end(), std::back_inserter(r.piedras),
                 [&](const motor::piezas::Pieza& p) { return !piedra(p.posicion); });
    const auto pizarra = tejado(0.12f);
    r.tejado.piezas.reserve(g.tejado.piezas.size());
    std::copy_if(g.tejado.piezas.begin(), g.tejado.piezas.end(),
                 std::back_inserter(r.tejado.piezas),
                 [&](const motor::piezas::Pieza& p) { return !pizarra(p.posicion); });

    // 3 and 4. Meshes.
    const Dentro en_muro = muro(0.03f);
    // malla and revoco are cut against neighbours' walls, and tejado.tablero and tejado.hierro
    // against their roofs.
    const Dentro en_tejado = tejado(0.03f);
    r.malla = recortar_malla(g.malla, cerca, en_muro);
    r.revoco = recortar_malla(g.revoco, cerca, en_muro);
    r.tejado.tablero = recortar_malla(g.tejado.tablero, cerca, en_tejado);
    r.tejado.hierro = recortar_malla(g.tejado.hierro, cerca, en_tejado);

    // 5. The rest as it was.
    r.planta = g.planta;
    // The remaining fields are copied unchanged.
    r.carpinteria = g.carpinteria;
    r.huecos = g.huecos;
    r.tintes_piedras = g.tintes_piedras;
    r.tintes_revoco = g.tintes_revoco;
    r.cuenta = g.cuenta;
    r.cima = g.cima;
    return r;
}

} // namespace casas::union_
