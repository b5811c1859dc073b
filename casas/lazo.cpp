// The crown ring and what is laid out along it: pieces, samples, corbel sites, merlons.
#include "casas/remate.hpp"
#include "motor/mates.hpp"
#include "muros/azar.hpp"
#include "tejados/esqueleto.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

namespace casas::remate {

using motor::mates::menor_total;

namespace {

// The most pieces one stretch between cuts is split into, and the most merlons on one side: far
// beyond any real crown, small enough that hostile piece lengths cannot exhaust memory.
constexpr std::int64_t PIEZAS_MAX = 1 << 16;

bool finito(glm::vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The count of round(x) (halves away from zero), at least 1 and at most PIEZAS_MAX.
std::int64_t cuenta(float x) {
    // Rounds, then clamps: 2.5 gives 3, and 0.3 rounds to 0 and is raised to 1.
    return std::clamp<std::int64_t>(motor::mates::redondear_i64(x), 1, PIEZAS_MAX);
}

} // namespace

// Each call advances the state by a fixed step and mixes it with splitmix64, so one starting state
// always yields the same sequence.
std::uint64_t Azar::sacar() {
    estado += PASO;
    return muros::azar::splitmix64(estado);
}

float Azar::unidad() {
    // The top 24 bits times 2^-24 give a float on a 2^-24 grid in [0, 1); 1 is never returned.
    return static_cast<float>(sacar() >> 40) * (1.0f / 16777216.0f);
}

// Builds the ring: one normal per edge, one mitre per point, the closed point list and cumulative
// arc lengths. It rejects fewer than three points, any non-finite point, and a perimeter not above
// 1 or above LARGO_MAX.
std::optional<Lazo> Lazo::nuevo(std::span<const glm::vec2> p, const std::vector<bool>& esquinas) {
    const std::size_t n = p.size();
    if (n < 3) return std::nullopt;
    if (!std::all_of(p.begin(), p.end(), finito)) return std::nullopt;
    // The sign of the area flips the normals so they point outward whichever way the footprint
    // winds.
    const float s = tejados::esqueleto::area_poligono(p) >= 0.0f ? 1.0f : -1.0f;
    Lazo l;
    l.normales.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 d = p[(i + 1) % n] - p[i];
        const float largo = glm::length(d);
        // A zero-length or overflowing edge gets a fixed normal, so later sums stay finite.
        l.normales.push_back(largo > 0.0f && std::isfinite(largo) ? s * glm::vec2(d.y, -d.x) / largo
                                                                  : s * glm::vec2(0.0f, -1.0f));
    }
    l.ingletes.reserve(n + 1);
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 a = l.normales[(i + n - 1) % n], b = l.normales[i];
        // The mitre moves a unit distance out along both adjoining normals; a square corner (a·b =
        // 0) gives a + b, of length √2. The 0.2 floor caps it at five times a + b once the normals
        // are more than about 143° apart.
        const glm::vec2 m = (a + b) / std::max(glm::dot(a, b) + 1.0f, 0.2f);
        // Opposed normals cancel to nearly zero, and the incoming normal stands in.
        l.ingletes.push_back(glm::dot(m, m) < 1e-8f ? a : m);
    }
    // The first mitre and point are repeated at the end, so segment i can always read index i + 1,
    // the seam included.
    l.ingletes.push_back(l.ingletes[0]);
    l.puntos.assign(p.begin(), p.end());
    l.puntos.push_back(p[0]);
    l.largos.reserve(n + 1);
    // largos[i] is the arc length from point 0 to point i, and largos[n] is the whole perimeter.
    l.largos.push_back(0.0f);
    for (std::size_t i = 0; i < n; ++i)
        l.largos.push_back(l.largos[i] + glm::length(l.puntos[i + 1] - l.puntos[i]));
    l.largo = l.largos[n];
    l.es_esquina.assign(n, false);
    // Missing corner flags count as false, and extra flags are ignored.
    for (std::size_t i = 0; i < std::min(n, esquinas.size()); ++i) l.es_esquina[i] = esquinas[i];
    // The negated tests also reject a NaN perimeter.
    if (!(l.largo > 1.0f) || !(l.largo <= LARGO_MAX)) return std::nullopt;
    return l;
}

float Lazo::envolver(float x) const {
    // fmod keeps the sign of x, so a negative result is shifted up one length: on a ring of 10, -3
    // wraps to 7 and 23 to 3.
    const float w = std::fmod(x, largo);
    return w < 0.0f ? w + std::fabs(largo) : w;
}

float Lazo::distancia(float x, float y) const {
    const float w = envolver(x - y);
    // The shorter way round: positions 1 and 9 on a ring of 10 are 2 apart.
    return std::min(w, largo - w);
}

std::pair<std::size_t, float> Lazo::tramo(float x) const {
    // upper_bound counts the entries ≤ x. One less, clamped to [0, n−1], is the segment. So x =
    // largo falls in the last segment at t = 1, and a zero-length segment is stepped past.
    const auto cuantos = static_cast<std::size_t>(
        std::upper_bound(largos.begin(), largos.end(), x) - largos.begin());
    const std::size_t i = std::clamp<std::size_t>(cuantos, 1, n()) - 1;
    // The 1e-6 floor keeps a zero-length segment from dividing by zero.
    const float t = motor::mates::acotar(
        (x - largos[i]) / std::max(largos[i + 1] - largos[i], 1e-6f), 0.0f, 1.0f);
    return {i, t};
}

Punto Lazo::en(float x) const {
    // Position and mitre are interpolated linearly within the segment; the direction is the
    // segment's own.
    const auto [i, t] = tramo(envolver(x));
    return {(1.0f - t) * puntos[i] + t * puntos[i + 1],
            (1.0f - t) * ingletes[i] + t * ingletes[i + 1],
            motor::mates::direccion(puntos[i + 1] - puntos[i])};
}

// Arc positions of the flagged points, ascending because largos is.
std::vector<float> Lazo::esquinas() const {
    std::vector<float> e;
    for (std::size_t i = 0; i < n(); ++i)
        if (es_esquina[i]) e.push_back(largos[i]);
    return e;
}

// Sides run between consecutive corners. The last side wraps past the seam to the first corner
// plus one length, so its end can exceed largo. With no corners the whole ring is one side.
std::vector<std::pair<float, float>> Lazo::lados() const {
    const std::vector<float> e = esquinas();
    if (e.empty()) return {{0.0f, largo}};
    std::vector<std::pair<float, float>> l;
    l.reserve(e.size());
    for (std::size_t i = 0; i + 1 < e.size(); ++i) l.emplace_back(e[i], e[i + 1]);
    l.emplace_back(e.back(), e.front() + largo);
    return l;
}

// The ring points i whose largos[i] + k lies strictly between lo and hi, as an index range: the
// sum grows with i, so both ends are found by bisection on the exact test.
std::pair<std::size_t, std::size_t> Lazo::entre(float k, float lo, float hi) const {
    const auto primero = std::partition_point(largos.begin(), largos.begin() + n(),
                                              [&](float l) { return !(l + k > lo); });
    const auto fin =
        std::partition_point(primero, largos.begin() + n(), [&](float l) { return l + k < hi; });
    // Both indices are at most n(), so the repeated seam point is never returned; callers shift k
    // by a ring length to see positions past the seam.
    return {static_cast<std::size_t>(primero - largos.begin()),
            static_cast<std::size_t>(fin - largos.begin())};
}

bool Lazo::sobre_esquina(float x) const {
    // Corners within 1 mm circularly: those just above and below the wrapped position, and those
    // near the seam when the position lies within 1 mm of it.
    const float w = envolver(x);
    for (const float k : {-largo, 0.0f, largo}) {
        // The window is slightly wider than 1 mm so rounding in w ± 0.0011 cannot drop a corner;
        // the exact 1 mm test follows.
        const auto [i, j] = entre(k, w - 0.0011f, w + 0.0011f);
        for (std::size_t p = i; p < j; ++p)
            if (es_esquina[p] && distancia(w, largos[p]) <= 0.001f) return true;
    }
    return false;
}

std::vector<Trozo> Lazo::trozos(float a, float b, float paso) const {
    // Splits [a, b] at every corner strictly inside it, then each stretch into equal pieces of
    // about paso. The 1 mm margin keeps a corner at either end from adding a zero-length stretch.
    // Corner images at ±largo let the interval run past the seam.
    std::vector<float> cortes{a};
    for (const float k : {-largo, 0.0f, largo}) {
        const auto [i, j] = entre(k, a + 0.001f, b - 0.001f);
        for (std::size_t p = i; p < j; ++p)
            if (es_esquina[p]) cortes.push_back(largos[p] + k);
    }
    cortes.push_back(b);
    // Corner images from the three shifts arrive out of order.
    std::sort(cortes.begin(), cortes.end(), menor_total);
    std::vector<Trozo> t;
    for (std::size_t i = 0; i + 1 < cortes.size(); ++i) {
        const float h = cortes[i], g = cortes[i + 1];
        // A 5 m stretch with paso 2 gives round(2.5) = 3 pieces of 5/3 m.
        const std::int64_t c = cuenta((g - h) / paso);
        const auto desde = t.size();
        for (std::int64_t j = 0; j < c; ++j) {
            const float cf = static_cast<float>(c);
            t.push_back({h + (g - h) * static_cast<float>(j) / cf,
                         h + (g - h) * static_cast<float>(j + 1) / cf,
                         {false, false}});
        }
        // Only the ends of a stretch are tested for a corner; inner joints stay unflagged, and
        // desiguales moves only unflagged joints.
        t[desde].en_esquina[0] = sobre_esquina(h);
        t.back().en_esquina[1] = sobre_esquina(g);
    }
    return t;
}

// Samples the boundary from a to b: both ends, every ring point strictly inside, and a half-metre
// grid. Each corner point yields two samples, one with the normal and direction of each adjoining
// edge, so faces meet with a crease. Elsewhere the normal blends the mitres.
std::vector<Muestra> Lazo::muestras(float a, float b) const {
    const std::size_t cantidad = n();
    const auto llana = [&](float x) {
        const auto [i, t] = tramo(envolver(x));
        const Punto p = en(x);
        glm::vec2 normal =
            motor::mates::normalizar_o((1.0f - t) * ingletes[i] + t * ingletes[i + 1], normales[i]);
        // Within 1e-4 of a flagged corner the edge's own normal wins, so the sample does not lean
        // round the corner.
        if ((t < 1e-4f && es_esquina[i]) || (t > 0.9999f && es_esquina[(i + 1) % cantidad]))
            normal = normales[i];
        return Muestra{p.punto, p.inglete, normal, p.direccion};
    };
    std::vector<Muestra> m;
    if (!std::isfinite(a) || !std::isfinite(b)) return m;
    m.push_back(llana(a));

    // Ring points strictly inside (a, b), each with its index; then the grid positions not within
    // 0.05 of one.
    struct Sitio {
        float x;
        std::size_t punto; // the ring point, or SIN for a grid position
    };
    constexpr std::size_t SIN = std::numeric_limits<std::size_t>::max();
    std::vector<Sitio> sitios;
    // Shifts of −1 to 2 lengths cover intervals from one length before the seam to three lengths
    // past it.
    for (const float k : {-1.0f, 0.0f, 1.0f, 2.0f}) {
        const auto [i, j] = entre(k * largo, a + 1e-4f, b - 1e-4f);
        for (std::size_t p = i; p < j; ++p) sitios.push_back({largos[p] + k * largo, p});
    }
    std::vector<float> puestos(sitios.size());
    std::transform(sitios.begin(), sitios.end(), puestos.begin(),
                   [](const Sitio& s) { return s.x; });
    // A sorted copy of the positions, for the binary search on the grid below.
    std::sort(puestos.begin(), puestos.end());
    // The grid: ceil(2·(b − a)) steps, bounded by the spans the callers use (up to three ring
    // lengths), so that a hostile interval cannot ask for unbounded samples.
    const double tope = 2.0 * (3.0 * static_cast<double>(largo) + 1.0);
    // For a = 0 and b = 3 this gives 6 steps, with grid points 0.5, 1, …, 2.5.
    const double pasos = std::min(std::ceil(2.0 * (static_cast<double>(b) - a)), tope);
    const std::int64_t c = pasos > 0.0 ? static_cast<std::int64_t>(pasos) : 0;
    for (std::int64_t l = 1; l < c; ++l) {
        const float x = a + (b - a) * static_cast<float>(l) / static_cast<float>(c);
        const auto j = std::lower_bound(puestos.begin(), puestos.end(), x - 0.05f);
        // A grid point within 0.05 of a ring point would give a near-duplicate sample.
        if (j != puestos.end() && *j <= x + 0.05f) continue;
        sitios.push_back({x, SIN});
    }
    // By position; ring points at one position (a zero-length segment) by point index, as if
    // gathered point by point.
    std::stable_sort(sitios.begin(), sitios.end(), [](const Sitio& u, const Sitio& v) {
        if (motor::mates::comparar_total(u.x, v.x) != 0) return menor_total(u.x, v.x);
        return u.punto < v.punto;
    });

    m.reserve(sitios.size() + cantidad + 2);
    const auto direccion = [&](std::size_t j) {
        return motor::mates::direccion(puntos[j + 1] - puntos[j]);
    };
    for (const Sitio& s : sitios) {
        if (s.punto == SIN || !es_esquina[s.punto]) {
            m.push_back(llana(s.x));
            continue;
        }
        const Punto p = en(s.x);
        // The edge arriving at the corner is the previous one; point 0 takes the last edge.
        const std::size_t llega = (s.punto + cantidad - 1) % cantidad;
        m.push_back({p.punto, p.inglete, normales[llega], direccion(llega)});
        m.push_back({p.punto, p.inglete, normales[s.punto], direccion(s.punto)});
    }
    m.push_back(llana(b));
    return m;
}

// Arc position of the nearest boundary point, found by trying every segment; on a tie the earlier
// segment is kept. The result lies in [0, largo].
float Lazo::proyectar(glm::vec2 p) const {
    float mejor = std::numeric_limits<float>::infinity(), x = 0.0f;
    for (std::size_t i = 0; i < n(); ++i) {
        const glm::vec2 q = puntos[i], d = puntos[i + 1] - puntos[i];
        const float t =
            motor::mates::acotar(glm::dot(p - q, d) / std::max(glm::dot(d, d), 1e-8f), 0.0f, 1.0f);
        const glm::vec2 r = p - (q + t * d);
        const float d2 = glm::dot(r, r);
        if (d2 < mejor) {
            mejor = d2;
            x = largos[i] + glm::length(d) * t;
        }
    }
    return x;
}

// On each side, merlons are centred at equal fractions from the side's start, so one sits on each
// corner. The count drops while gaps would fall under 0.6 tronera. Side 10, ancho 1, tronera 1:
// round(5) = 5 and gap 10/5 − 1 = 1 ≥ 0.6, so merlons are centred at 0, 2, 4, 6, 8.
std::vector<std::pair<float, float>> Lazo::merlones(float ancho, float tronera) const {
    std::vector<std::pair<float, float>> m;
    for (const auto& [s0, s1] : lados()) {
        const float l = s1 - s0;
        std::int64_t k = cuenta(l / (ancho + tronera));
        while (k > 1 && l / static_cast<float>(k) - ancho < 0.6f * tronera) --k;
        for (std::int64_t j = 0; j < k; ++j) {
            const float c = s0 + l * static_cast<float>(j) / static_cast<float>(k);
            const float a = c - ancho / 2.0f, w = envolver(a);
            // The start wraps into [0, largo) and the end shifts by the same amount, keeping the
            // width ancho. On a ring of 20, centre 0 and ancho 1 give start 19.5 and end 20.5.
            m.emplace_back(w, c + ancho / 2.0f + (w - a));
        }
    }
    // Sorted by start, so troneras can pair each merlon with the next.
    std::stable_sort(m.begin(), m.end(),
                     [](const auto& u, const auto& v) { return menor_total(u.first, v.first); });
    return m;
}

// Moves each joint shared by touching pieces to a random place within a quarter of the shorter
// piece. Joints at a corner, or where pieces do not meet within 1e-4, stay put. Each moved joint
// draws once from azar, so the result depends on piece order.
void desiguales(std::vector<Trozo>& t, Azar& azar) {
    for (std::size_t i = 1; i < t.size(); ++i) {
        Trozo &antes = t[i - 1], &este = t[i];
        if (!(std::fabs(antes.hasta - este.desde) < 1e-4f) || antes.en_esquina[1] ||
            este.en_esquina[0])
            continue;
        const float u = azar.unidad();
        const float corto = std::min(este.hasta - este.desde, antes.hasta - antes.desde);
        // u = 0.5 leaves the joint where it is; u near 0 or 1 moves it a quarter of the shorter
        // piece back or forward.
        const float junta = este.desde + (2.0f * u - 1.0f) * 0.25f * corto;
        antes.hasta = junta;
        este.desde = junta;
    }
}

// Corbel sites: evenly spread sites along each side about paso_mensulas apart, minus those near a
// window, plus one at every corner and at each window edge that is kept. Windows are reduced to
// arc positions by projection onto the ring.
std::vector<Mensula> mensulas(const Lazo& lazo, const Medidas& medidas,
                              std::span<const Ventana> ventanas) {
    const float p = medidas.paso_mensulas;
    const std::vector<float> esquinas = lazo.esquinas();
    std::vector<std::pair<float, float>> vanos; // projected centre, half width
    vanos.reserve(ventanas.size());
    for (const Ventana& v : ventanas) vanos.emplace_back(lazo.proyectar(v.centro), v.medio);

    std::vector<float> lados_vano;
    for (const auto& [c, w] : vanos)
        for (const float x : {c - w, c + w}) {
            // A window edge is kept only if it lies more than 0.6 paso from every corner and every
            // edge already kept, and outside every window's span, so earlier windows win over
            // later ones.
            const bool cerca_esquina = std::any_of(esquinas.begin(), esquinas.end(), [&](float e) {
                return lazo.distancia(x, e) <= 0.6f * p;
            });
            const bool sobre_vano = std::any_of(vanos.begin(), vanos.end(), [&](const auto& o) {
                return lazo.distancia(x, o.first) < o.second - 0.001f;
            });
            const bool cerca_otro = std::any_of(lados_vano.begin(), lados_vano.end(), [&](float y) {
                return lazo.distancia(x, y) <= 0.6f * p;
            });
            if (!cerca_esquina && !sobre_vano && !cerca_otro)
                lados_vano.push_back(lazo.envolver(x));
        }

    std::vector<Mensula> sitios;
    for (const auto& [s0, s1] : lazo.lados()) {
        const float l = s1 - s0;
        const std::int64_t k = cuenta(l / p);
        for (std::int64_t j = 0; j < k; ++j) {
            // Sites sit at the middles of k equal parts: a side of 6 with paso 2 gives sites 1, 3
            // and 5 from its start.
            const float x = s0 + (static_cast<float>(j) + 0.5f) * l / static_cast<float>(k);
            const bool libre =
                std::all_of(vanos.begin(), vanos.end(),
                            [&](const auto& v) {
                                // A site must clear a window's half width by 0.2 paso.
                                return lazo.distancia(x, v.first) > v.second + 0.2f * p;
                            }) &&
                std::all_of(lados_vano.begin(), lados_vano.end(),
                            [&](float y) { return lazo.distancia(x, y) > 0.6f * p; });
            if (libre) sitios.push_back({x, false});
        }
    }
    // Corner and window-edge sites are flagged true and appended after the regular ones, without
    // sorting.
    for (const float e : esquinas) sitios.push_back({e, true});
    for (const float x : lados_vano) sitios.push_back({x, true});
    return sitios;
}

// The gaps between consecutive merlons, which must be sorted by start. The last gap runs to the
// first merlon one ring length on. Touching or overlapping merlons leave no gap.
std::vector<std::pair<float, float>> troneras(std::span<const std::pair<float, float>> m,
                                              float largo) {
    std::vector<std::pair<float, float>> t;
    for (std::size_t i = 0; i < m.size(); ++i) {
        const float desde = m[i].second;
        const float hasta = i + 1 < m.size() ? m[i + 1].first : m[0].first + largo;
        if (desde < hasta) t.emplace_back(desde, hasta);
    }
    return t;
}

} // namespace casas::remate
