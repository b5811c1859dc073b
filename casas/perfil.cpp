/*
 * Builds a building's out-of-plumb profile from its seed and height, samples it into a 0.02 m
 * table, and turns the plan outline into polylines with mitred outward normals and a cell grid for
 * nearest-segment lookups. Perfil::nuevo comes first. Deformacion::nueva then takes the profile
 * and the outline. After that, mover, malla and piezas are const and only read the result, so
 * threads can share it. Each point moves by the lean times its height plus the tabled displacement
 * along the nearest outward normal.
 */
#include "casas/perfil.hpp"

#include "motor/mates.hpp"
#include "muros/azar.hpp"
#include "muros/trazo.hpp"
#include "tejados/esqueleto.hpp"

#include <cmath>
#include <glm/geometric.hpp>

namespace casas::perfil {

using motor::mates::acotar;

namespace {

// Draw k (from 1) of the profile's SplitMix64 stream: a unit float from the top 24 bits.
float sacar(std::uint64_t s, std::uint64_t k) {
    // Stepping the input by k times the 64-bit golden-ratio increment gives each draw k its own
    // SplitMix64 output. The top 24 bits over 2^24 give a float in [0, 1), and every such value is
    // exact.
    const std::uint64_t z = muros::azar::splitmix64(s + k * 0x9e3779b97f4a7c15ull);
    return static_cast<float>(z >> 40) * (1.0f / 16777216.0f);
}

// NaN and infinities read as 0, and any finite height is clamped to [0, ALTO_MAXIMO], which bounds
// the table size in Deformacion::nueva.
float alto_sano(float h) {
    return std::isfinite(h) ? acotar(h, 0.0f, ALTO_MAXIMO) : 0.0f;
}

// A point must be finite and within muros::trazo::LIMITE on both axes; a single failing point
// refuses the whole outline in Tramo::nuevo and Deformacion::nueva.
bool punto_sano(glm::vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= muros::trazo::LIMITE &&
           std::fabs(p.y) <= muros::trazo::LIMITE;
}

// The outward mitred normal at every point of a closed outline.
std::vector<glm::vec2> ingletes(std::span<const glm::vec2> p) {
    const std::size_t n = p.size();
    std::vector<glm::vec2> m(n);
    if (n == 0) return m;
    // The sign of the area flips the right-hand normal (d.y, −d.x) so that it points outward for
    // either winding order.
    const float signo = tejados::esqueleto::area_poligono(p) >= 0.0f ? 1.0f : -1.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 antes = p[(i + n - 1) % n];
        const glm::vec2 despues = p[(i + 1) % n];
        const glm::vec2 d_in = motor::mates::direccion(p[i] - antes);
        const glm::vec2 d_out = motor::mates::direccion(despues - p[i]);
        const glm::vec2 n_in = signo * glm::vec2(d_in.y, -d_in.x);
        const glm::vec2 n_out = signo * glm::vec2(d_out.y, -d_out.x);
        // Dividing the summed normals by 1 + cos of the corner angle gives the mitre vector whose
        // dot with each wall's normal is 1, so an offset d along it keeps both walls d away. At a
        // square corner the dot is 0 and the result is n_in + n_out, of length √2. The 0.2 floor
        // caps the length at sharp corners.
        glm::vec2 v = (n_in + n_out) / std::max(1.0f + glm::dot(n_in, n_out), 0.2f);
        // Opposite normals, from a reversal in the outline, cancel to zero; the incoming wall's
        // normal is used then.
        if (glm::dot(v, v) < 1e-8f) v = n_in;
        m[i] = v;
    }
    return m;
}

// floor(x) as a cell index when it lies in [0, limite), else none (NaN included).
std::optional<std::uint32_t> celda(float x, std::uint32_t limite) {
    const float f = std::floor(x);
    // Negated comparisons make NaN fail both tests and yield none; an index past limite − 1 also
    // yields none.
    if (!(f >= 0.0f) || !(f < static_cast<float>(limite))) return std::nullopt;
    return static_cast<std::uint32_t>(f);
}

} // namespace

// --- Perfil --------------------------------------------------------------------------------------

Perfil Perfil::nuevo(std::uint64_t semilla, float h) {
    h = alto_sano(h);
    const std::uint64_t s = semilla ^ 0x9e3779b97f4a7c15ull;
    // g grows linearly from 0 at 3 m to 1 at 28 m; a 15.5 m wall gets g = 0.5.
    const float g = acotar((h - 3.0f) / 25.0f, 0.0f, 1.0f);
    Perfil p;
    // Each amount is its full size times g times a drawn factor in [0.75, 1.25). At g = 0.5 the
    // bulge lies in [0.1125, 0.1875) m.
    p.panza = 0.3f * g * (0.75f + 0.5f * sacar(s, 1));
    p.alto_panza = acotar(0.1f * h, 0.6f, 3.0f);
    p.hundimiento = 0.1f * g * (0.75f + 0.5f * sacar(s, 2));
    p.vuelo = 0.16f * g * (0.75f + 0.5f * sacar(s, 3));
    // The top zone starts h/8 below the top, kept between 0.5 and 3 m: a 20 m wall has cabeza
    // 17.5, a 40 m wall 37.
    p.cabeza = h - acotar(h / 8.0f, 0.5f, 3.0f);
    const float theta = 6.2831855f * sacar(s, 4);
    // A uniformly drawn direction in plan, with a magnitude of up to 0.004·g metres per metre of
    // height.
    p.inclinacion = glm::vec2(std::cos(theta), std::sin(theta)) * (0.004f * g * sacar(s, 5));
    p.alto = h;
    return p;
}

float Perfil::d(float y) const {
    y = acotar(y, 0.0f, alto);
    const float b = alto_panza;
    const float c = cabeza;
    float panza_aqui = 0.0f;
    // The foot bulge falls linearly from panza at y = 0 to 0.25·panza at 60 % of alto_panza, then
    // quadratically to 0 at alto_panza. 1.5625 is 1/0.4², which makes both the value and the slope
    // meet at q = 0.6.
    if (y < b) {
        const float q = y / b;
        panza_aqui =
            q <= 0.6f ? panza * (1.0f - 1.25f * q) : panza * 1.5625f * ((1.0f - q) * (1.0f - q));
    }
    // t goes from 0 at half the bulge height to 1 at cabeza, and the smoothstep t²(3 − 2t) eases
    // the sag in and out. The 0.001 floor keeps the divisor positive when cabeza is at or below
    // b/2.
    const float t = acotar((y - b / 2.0f) / std::max(c - b / 2.0f, 0.001f), 0.0f, 1.0f);
    float d = panza_aqui - hundimiento * (t * t * (3.0f - 2.0f * t));
    // Above cabeza t is 1, so the sag is full. The added quadratic grows from 0 there to
    // hundimiento + vuelo at the top, which leaves d(alto) = vuelo.
    if (y > c) {
        const float r = (y - c) / std::max(alto - c, 0.001f);
        d += (hundimiento + vuelo) * (r * r);
    }
    return d;
}

bool Perfil::nulo() const {
    // NaN amounts (a hand-made profile) count as nothing to move.
    return !(panza + hundimiento + vuelo + glm::length(inclinacion) >= 1e-4f);
}

// --- Tramo ---------------------------------------------------------------------------------------

Tramo Tramo::nuevo(std::vector<glm::vec2> puntos, std::vector<glm::vec2> normales) {
    Tramo t;
    // Normals are padded with (0, 0) or cut to the point count, so indexing normales by a point
    // index stays in range.
    normales.resize(puntos.size(), glm::vec2(0.0f));
    t.puntos = std::move(puntos);
    t.normales = std::move(normales);
    const std::size_t n = t.puntos.size();
    // An empty or refused outline keeps its points and normals but gets no grid (columnas = filas
    // = 0), and normal_en then scans every segment.
    if (n == 0 || !std::all_of(t.puntos.begin(), t.puntos.end(), punto_sano)) return t;

    glm::vec2 lo = t.puntos[0], hi = t.puntos[0];
    for (const glm::vec2 p : t.puntos) lo = glm::min(lo, p), hi = glm::max(hi, p);
    // The grid starts 1.2 m below the lowest point and spans 1.2 m past the highest, rounded up to
    // whole 1 m cells. Points from 0 to 10 m in x give an origin of −1.2 and 13 columns.
    const glm::vec2 origen = lo - 1.2f;
    const float ancho = std::max(std::ceil(hi.x - origen.x + 1.2f), 1.0f);
    const float fondo = std::max(std::ceil(hi.y - origen.y + 1.2f), 1.0f);
    // Both are below 2.1e6 here: the product is exact enough in 64 bits to bound the grid.
    const auto columnas = static_cast<std::uint64_t>(ancho);
    const auto filas = static_cast<std::uint64_t>(fondo);
    // The cell count is checked before any allocation, so a huge outline falls back to scanning
    // instead of building a large grid.
    if (columnas * filas > CELDAS_MAXIMAS) return t;

    struct Rango {
        std::uint32_t x0, x1, z0, z1;
    };
    // The cells a segment is entered into are its bounding box, grown by 1.2 m on each side, in
    // grid coordinates, floored and clamped to the grid. Every segment within 1.2 m of a cell is
    // therefore listed in that cell.
    const auto rango = [&](std::size_t i) {
        const glm::vec2 a = t.puntos[i], b = t.puntos[i + 1];
        const auto desde = [](float v) {
            return static_cast<std::uint32_t>(std::max(std::floor(v), 0.0f));
        };
        const auto hasta = [](float v, std::uint64_t limite) {
            return static_cast<std::uint32_t>(
                std::min(std::floor(v), static_cast<float>(limite - 1)));
        };
        return Rango{desde(std::min(a.x, b.x) - 1.2f - origen.x),
                     hasta(std::max(a.x, b.x) + 1.2f - origen.x, columnas),
                     desde(std::min(a.y, b.y) - 1.2f - origen.y),
                     hasta(std::max(a.y, b.y) + 1.2f - origen.y, filas)};
    };
    // A first pass only counts entries, so the grid is never built when it would exceed
    // ENTRADAS_MAXIMAS.
    std::uint64_t entradas = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const Rango r = rango(i);
        if (r.x1 >= r.x0 && r.z1 >= r.z0)
            entradas += std::uint64_t{r.x1 - r.x0 + 1} * (r.z1 - r.z0 + 1);
        if (entradas > ENTRADAS_MAXIMAS) return t;
    }

    t.origen = origen;
    t.columnas = static_cast<std::uint32_t>(columnas);
    t.filas = static_cast<std::uint32_t>(filas);
    t.celdas.resize(columnas * filas);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const Rango r = rango(i);
        // Segments are entered in increasing i, so a cell's list is probed in the same order as
        // the full scan. The strict < in normal_en then keeps the same first-on-ties rule.
        for (std::uint32_t z = r.z0; z <= r.z1 && r.x0 <= r.x1; ++z)
            for (std::uint32_t x = r.x0; x <= r.x1; ++x)
                t.celdas[x + std::size_t{t.columnas} * z].push_back(static_cast<std::uint32_t>(i));
    }
    return t;
}

glm::vec2 Tramo::normal_en(glm::vec2 q) const {
    const std::size_t n = puntos.size();
    if (n == 0) return glm::vec2(0.0f);
    glm::vec2 normal = normales[0];
    if (n == 1) return normal;

    float mejor = std::numeric_limits<float>::infinity();
    const auto probar = [&](std::size_t i) {
        const glm::vec2 a = puntos[i];
        const glm::vec2 ab = puntos[i + 1] - a;
        // t is the nearest point's position along segment i, clamped to its ends. The 1e-12 floor
        // gives t = 0 on a zero-length segment instead of dividing by zero.
        const float t =
            acotar(glm::dot(q - a, ab) / std::max(glm::dot(ab, ab), 1e-12f), 0.0f, 1.0f);
        const float d = glm::length(a + t * ab - q);
        if (d < mejor) {
            mejor = d;
            // The normal is interpolated linearly between the segment's end normals at t, so it
            // turns smoothly through a corner's mitre.
            normal = (1.0f - t) * normales[i] + t * normales[i + 1];
        }
    };

    const std::optional<std::uint32_t> cx = celda(q.x - origen.x, columnas);
    const std::optional<std::uint32_t> cz = celda(q.y - origen.y, filas);
    if (cx && cz) {
        const std::vector<std::uint32_t>& lista = celdas[*cx + std::size_t{columnas} * *cz];
        for (const std::uint32_t i : lista) probar(i);
        // 1.44 is 1.2². A nearest segment within 1.2 m of q also lies within 1.2 m of q's cell, so
        // it is in the list and the cell's answer equals the full scan's. If the nearest is
        // farther, an unlisted segment could be nearer, so the search resets and scans the whole
        // polyline.
        if (!lista.empty() && mejor * mejor <= 1.44f) return normal;
    }
    mejor = std::numeric_limits<float>::infinity();
    normal = normales[0];
    for (std::size_t i = 0; i + 1 < n; ++i) probar(i);
    return normal;
}

// --- Deformacion ---------------------------------------------------------------------------------

Deformacion Deformacion::nueva(const Perfil& perfil, std::span<const glm::vec2> puntos,
                               std::span<const std::uint32_t> lados) {
    Deformacion def;
    def.perfil = perfil;

    // The table of d and its slope every 0.02 m.
    const float alto = alto_sano(perfil.alto);
    // The table has one entry per 0.02 m plus one for the top: a 20 m wall gives m = 1000 and 1001
    // entries.
    const std::size_t m =
        std::max<std::size_t>(static_cast<std::size_t>(std::ceil(alto / 0.02f)), 1);
    def.tabla.reserve(m + 1);
    for (std::size_t i = 0; i <= m; ++i) {
        const float y = std::min(0.02f * static_cast<float>(i), perfil.alto);
        // The slope is a central difference over 0.02 m. Since d clamps its argument, samples
        // reaching past the foot or the top read the end values.
        const float y2 = acotar(y, 0.001f, perfil.alto - 0.001f);
        def.tabla.emplace_back(perfil.d(y), (perfil.d(y2 + 0.01f) - perfil.d(y2 - 0.01f)) / 0.02f);
    }

    if (!std::all_of(puntos.begin(), puntos.end(), punto_sano)) return def;
    const std::size_t n = puntos.size();
    const std::vector<glm::vec2> normales = ingletes(puntos);

    // The whole outline is closed by repeating its first point and normal, so its last segment
    // runs back to the start.
    std::vector<glm::vec2> anillo(puntos.begin(), puntos.end());
    std::vector<glm::vec2> normales_anillo = normales;
    if (n > 0) {
        anillo.push_back(puntos[0]);
        normales_anillo.push_back(normales[0]);
    }
    def.tramo = Tramo::nuevo(std::move(anillo), std::move(normales_anillo));

    // Side polylines are built only when every point has a side number. Otherwise lados stays
    // empty and mover uses the whole outline.
    if (lados.size() != n || n == 0) return def;
    const std::uint32_t mayor = *std::max_element(lados.begin(), lados.end());
    // Side slots run up to the largest number used but never past n. A number with no point leaves
    // an empty Tramo, which mover skips.
    const std::size_t k = std::min<std::size_t>(std::size_t{mayor} + 1, n);
    def.lados.resize(k);
    for (std::size_t s = 0; s < k; ++s) {
        std::vector<glm::vec2> p, q;
        std::optional<std::size_t> ultimo;
        for (std::size_t i = 0; i < n; ++i) {
            if (lados[i] != s) continue;
            p.push_back(puntos[i]);
            q.push_back(normales[i]);
            ultimo = i;
        }
        if (!ultimo) continue;
        // The point after a side's last point is appended, so the side's polyline reaches the
        // corner where the next side starts. With sides 0, 0, 1, 1, side 0 gets points 0, 1 and 2.
        const std::size_t sig = (*ultimo + 1) % n;
        p.push_back(puntos[sig]);
        q.push_back(normales[sig]);
        def.lados[s] = Tramo::nuevo(std::move(p), std::move(q));
    }
    return def;
}

std::pair<glm::vec3, glm::vec3> Deformacion::mover(std::optional<std::uint32_t> lado,
                                                   glm::vec3 p) const {
    const Tramo& t =
        lado && *lado < lados.size() && lados[*lado].puntos.size() >= 2 ? lados[*lado] : tramo;
    const glm::vec2 n = t.normal_en({p.x, p.z});

    const float alto = perfil.alto;
    const float y = acotar(p.y, 0.0f, alto);
    const float f = y / 0.02f;
    const std::size_t ultimo = tabla.empty() ? 0 : tabla.size() - 1;
    // For the table lookup, y = 1.234 gives f = 61.7, entries 61 and 62 and weight 0.7. At or past
    // the top, both indices land on the last entry.
    const std::size_t i = std::min<std::size_t>(motor::mates::a_u32(std::floor(f)), ultimo);
    const std::size_t j = std::min(i + 1, ultimo);
    float d = 0.0f, dd = 0.0f;
    if (!tabla.empty()) {
        const float w = f - static_cast<float>(i);
        d = tabla[i].first + (tabla[j].first - tabla[i].first) * w;
        dd = tabla[i].second + (tabla[j].second - tabla[i].second) * w;
    }
    const glm::vec2 inc = perfil.inclinacion;
    // The lean grows linearly with height. The profile displacement acts along the interpolated
    // mitred normal, so at a corner point both walls move out by d.
    const glm::vec3 desplazamiento(y * inc.x + d * n.x, 0.0f, y * inc.y + d * n.y);
    // The up axis is the derivative of the moved point along y: 1 upward, plus the lean and the
    // slope d′ along the normal. Outside (0, alto) the displacement no longer changes with height,
    // so the axis is vertical.
    const glm::vec3 eje = p.y > 0.0f && p.y < alto
                              ? glm::vec3(inc.x + dd * n.x, 1.0f, inc.y + dd * n.y)
                              : glm::vec3(0.0f, 1.0f, 0.0f);
    return {desplazamiento, eje};
}

std::size_t hilos() {
    return motor::hilos::nucleos();
}

namespace {

template <typename T, typename F>
void aplicar(std::optional<std::uint32_t> lado, std::span<T> items, const F& paso) {
    const std::size_t n = items.size();
    // Work on one side, or on lists under DESDE_HILOS, runs inline on the calling thread.
    if (lado || n < DESDE_HILOS) {
        for (T& x : items) paso(x);
        return;
    }
    const std::size_t w = hilos();
    // Chunks hold ceil(n/w) items: 10 000 vertices on 8 threads make chunks of 1250.
    en_trozos(items, n / w + (n % w != 0), paso);
}

} // namespace

void Deformacion::malla(std::optional<std::uint32_t> lado, motor::malla::Malla& malla) const {
    // A null profile returns before touching the mesh, so the vertices keep their exact bytes.
    if (perfil.nulo()) return;
    aplicar(lado, std::span(malla.vertices), [&](motor::malla::Vertice& v) {
        const auto [o, a] = mover(lado, v.posicion);
        v.posicion += o;
        const glm::vec3 n = v.normal;
        // The normal is mapped by the inverse transpose of the shear that carries the up axis to
        // a: x and z stay, and y loses a.x·n.x + a.z·n.z. Any change of the normal direction along
        // the wall is not included.
        v.normal =
            motor::mates::normalizar_o(glm::vec3(n.x, n.y - (a.x * n.x + a.z * n.z), n.z), n);
    });
}

void Deformacion::piezas(std::optional<std::uint32_t> lado,
                         std::span<motor::piezas::Pieza> piezas) const {
    if (perfil.nulo()) return;
    aplicar(lado, piezas, [&](motor::piezas::Pieza& pieza) {
        const auto [o, a] = mover(lado, pieza.posicion);
        pieza.posicion += o;
        // A vertical axis leaves nothing to turn. Otherwise the rotation taking up onto the axis
        // is composed after the piece's own rotation.
        if (a.x != 0.0f || a.z != 0.0f) {
            const glm::quat q = motor::mates::arco_corto({0.0f, 1.0f, 0.0f}, glm::normalize(a));
            pieza.rotacion = motor::mates::unitario(q * pieza.rotacion);
        }
    });
}

} // namespace casas::perfil
