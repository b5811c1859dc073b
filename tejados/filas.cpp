#include "motor/mates.hpp"
#include "tejados/cubierta.hpp"
#include "tejados/kit.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace tejados {
namespace {

using motor::mates::acotar;
using motor::mates::cruz;
using motor::piezas::Pieza;
using muros::azar::Azar;

// Caps on loops that walk float distances, so that no input can keep them going: far more courses
// and slots than the largest roof holds.
constexpr std::size_t MAX_FILAS = std::size_t{1} << 16;
constexpr std::int64_t MAX_RANURAS = std::int64_t{1} << 18;
// The most slates room is made for before a roof's courses are laid (some 59 MB).
constexpr std::size_t PIEZAS_RESERVADAS = std::size_t{1} << 20;

using motor::mates::DOS_PI;
using motor::mates::PI;

// The base slate thickness of a course of size factor f.
float espesor(float f) {
    return 0.026f * (1.0f - 0.4f * (1.0f - f) / 0.66f);
}

Tira hacer_tira(std::vector<glm::vec2> puntos, bool cerrada, std::pair<float, float> margenes) {
    Tira t;
    t.largos.reserve(puntos.size());
    float l = 0.0f;
    for (std::size_t i = 0; i < puntos.size(); ++i) {
        if (i > 0) l += glm::distance(puntos[i - 1], puntos[i]);
        t.largos.push_back(l);
    }
    t.puntos = std::move(puntos);
    t.cerrada = cerrada;
    t.margenes = margenes;
    return t;
}

// The mean of a closed strip's points, its repeated last point left out.
glm::vec2 centro_de(const Tira& tira) {
    const std::size_t n = tira.puntos.size() > 1 ? tira.puntos.size() - 1 : tira.puntos.size();
    glm::vec2 suma{0.0f, 0.0f};
    for (std::size_t i = 0; i < n; ++i) suma += tira.puntos[i];
    return suma / static_cast<float>(std::max<std::size_t>(n, 1));
}

// The slate frame on the surface over a strip running along plan direction t at slope σ with sag
// gradient g: the width axis across the slope, the normal and the down-slope axis.
struct Marco {
    glm::vec3 ancho;
    glm::vec3 normal;
    glm::vec3 caida;
};

Marco marco(glm::vec2 t, float sigma, glm::vec2 g) {
    const glm::vec2 n = motor::mates::perp(t); // up the slope
    const glm::vec2 grad = sigma * n + g;
    const glm::vec3 a =
        motor::mates::normalizar_o(glm::vec3(t.y, -glm::dot(n, grad), -t.x), {0.0f, 0.0f, 1.0f});
    const glm::vec3 b{t.x, glm::dot(t, grad), t.y};
    glm::vec3 x = motor::mates::normalizar_o(b - a * glm::dot(b, a), {1.0f, 0.0f, 0.0f});
    glm::vec3 y = motor::mates::normal(glm::cross(a, x));
    if (y.y < 0.0f) {
        x = -x;
        y = -y;
    }
    return {x, y, a};
}

// What every slate of one course, or of one ring of it, shares.
struct Curso {
    const Fila* fila = nullptr;
    float t_c = 0.0f;     // the course's time
    float grueso = 0.0f;  // base slate thickness
    bool entera = false;  // full-size slates
    float escala = 1.0f;  // ring scale (1 on open strips)
    float alza = 0.0f;    // lift, raised on rings
    bool redonda = false; // a round ring: tapered slates
    float radio = 0.0f;
    glm::vec2 centro{0.0f, 0.0f};
};

// The ring measures of a closed strip for a course of lift `alza` and size factor f.
struct Aro {
    float radio;
    float cuenta;
    float ancho;
};

Aro aro(float largo, float alza, float f) {
    const float r = (alza + 0.05f) * 0.9f + largo / DOS_PI;
    const float w = std::min(0.3f * f, std::sqrt(8.0f * r * 0.004f));
    const std::int64_t c =
        std::clamp<std::int64_t>(motor::mates::redondear_i64(DOS_PI * r / w), 7, MAX_RANURAS);
    const float cuenta = static_cast<float>(c);
    return {r, cuenta, DOS_PI * r / cuenta};
}

// motor::mates::resto(a, b) for b > 0, the same float, without the division where |a| < 2b (a
// remainder is exact: there it is a, or a ∓ b, which Sterbenz's lemma makes exact).
float resto_cerca(float a, float b) {
    if (b > 0.0f) {
        if (std::fabs(a) < b) return a < 0.0f ? a + b : a;
        if (a >= b && a < 2.0f * b) return a - b;
        if (a <= -b && a > -2.0f * b) {
            const float r = a + b;
            return r < 0.0f ? r + b : std::copysign(0.0f, a);
        }
    }
    return motor::mates::resto(a, b);
}

// The sides of a closed strip near each cell of a square grid over them: side i (from point i to
// i + 1) is listed, in increasing order, in every cell its box grown by `cerca` (and a few float
// steps of the largest coordinate, for rounding) overlaps, so that a query finds every side within
// `cerca` of a point in the cell it falls in (and maybe others).
struct RejillaDeLados {
    glm::vec2 lo{0.0f};
    float celda = 1.0f;
    std::int32_t nx = 0, nz = 0;
    std::vector<std::uint32_t> inicio; // per cell, where its sides start in `lados`; one more
    std::vector<std::uint32_t> lados;

    // None (nx == 0) for fewer than two points or any that is not finite.
    static RejillaDeLados de(std::span<const glm::vec2> p, float cerca) {
        RejillaDeLados r;
        if (p.size() < 2) return r;
        glm::vec2 lo = p[0], hi = p[0];
        for (const glm::vec2 q : p) {
            if (!std::isfinite(q.x) || !std::isfinite(q.y)) return r;
            lo = glm::min(lo, q);
            hi = glm::max(hi, q);
        }
        cerca +=
            4e-6f * std::max({std::fabs(lo.x), std::fabs(lo.y), std::fabs(hi.x), std::fabs(hi.y)});
        r.lo = lo - cerca;
        const glm::vec2 ext = hi + cerca - r.lo;
        // Cells of at least a metre, at most 64 a side.
        r.celda = std::max({1.0f, ext.x / 64.0f, ext.y / 64.0f});
        r.nx = std::clamp(static_cast<std::int32_t>(ext.x / r.celda) + 1, 1, 65);
        r.nz = std::clamp(static_cast<std::int32_t>(ext.y / r.celda) + 1, 1, 65);
        const auto cubre = [&](std::size_t i, auto&& hacer) {
            const glm::vec2 a = glm::min(p[i], p[i + 1]) - cerca;
            const glm::vec2 b = glm::max(p[i], p[i + 1]) + cerca;
            const std::int32_t x0 = r.indice(a.x - r.lo.x, r.nx), x1 = r.indice(b.x - r.lo.x, r.nx);
            const std::int32_t z0 = r.indice(a.y - r.lo.y, r.nz), z1 = r.indice(b.y - r.lo.y, r.nz);
            for (std::int32_t z = z0; z <= z1; ++z)
                for (std::int32_t x = x0; x <= x1; ++x)
                    hacer(static_cast<std::size_t>(z * r.nx + x));
        };
        r.inicio.assign(static_cast<std::size_t>(r.nx * r.nz) + 1, 0);
        for (std::size_t i = 0; i + 1 < p.size(); ++i)
            cubre(i, [&](std::size_t c) { ++r.inicio[c + 1]; });
        for (std::size_t c = 1; c < r.inicio.size(); ++c) r.inicio[c] += r.inicio[c - 1];
        r.lados.resize(r.inicio.back());
        std::vector<std::uint32_t> lleno(r.inicio.begin(), r.inicio.end() - 1);
        for (std::size_t i = 0; i + 1 < p.size(); ++i)
            cubre(i, [&](std::size_t c) { r.lados[lleno[c]++] = static_cast<std::uint32_t>(i); });
        return r;
    }

    // The cell along one axis of an offset from `lo`, clamped to the grid (monotonic in d).
    std::int32_t indice(float d, std::int32_t n) const {
        const float x = std::floor(d / celda);
        return x < 0.0f ? 0 : x >= static_cast<float>(n - 1) ? n - 1 : static_cast<std::int32_t>(x);
    }

    // The sides listed in the cell of finite point q.
    std::span<const std::uint32_t> en(glm::vec2 q) const {
        const auto c =
            static_cast<std::size_t>(indice(q.y - lo.y, nz) * nx + indice(q.x - lo.x, nx));
        return std::span(lados).subspan(inicio[c], inicio[c + 1] - inicio[c]);
    }
};

} // namespace

float Perfil::distancia(float t) const {
    const std::size_t n = largos.size();
    if (n < 2) return 0.0f;
    const float x = (t - inicio) / paso;
    const std::int64_t i = std::clamp<std::int64_t>(motor::mates::a_i64(std::floor(x)), 0,
                                                    static_cast<std::int64_t>(n - 2));
    const auto k = static_cast<std::size_t>(i);
    return largos[k] + (x - static_cast<float>(k)) * (largos[k + 1] - largos[k]);
}

float Perfil::tiempo_a(float s) const {
    const std::size_t n = largos.size();
    if (n < 2) return inicio;
    // `largos` decreases: count its leading entries above s.
    const auto k = static_cast<std::size_t>(
        std::partition_point(largos.begin(), largos.end(), [s](float l) { return l > s; }) -
        largos.begin());
    const std::size_t j = std::clamp<std::size_t>(k, 1, n - 1);
    const float diferencia = largos[j - 1] - largos[j];
    float frac = std::fabs(diferencia) > 1e-9f ? (largos[j - 1] - s) / diferencia : 0.0f;
    if (std::isnan(frac)) frac = 0.0f; // a distance that is no number reads as the first sample
    return inicio + paso * (static_cast<float>(j - 1) + frac);
}

glm::vec2 Tira::en(float s) const {
    if (puntos.empty()) return {0.0f, 0.0f};
    if (puntos.size() < 2 || largos.size() < puntos.size()) return puntos[0];
    const float l = std::max(largo(), 1e-6f);
    if (cerrada) s = motor::mates::resto(s, l);
    const auto k = static_cast<std::size_t>(
        std::upper_bound(largos.begin(),
                         largos.begin() + static_cast<std::ptrdiff_t>(puntos.size()), s) -
        largos.begin());
    const std::size_t j = std::clamp<std::size_t>(k, 1, puntos.size() - 1);
    const float w = (s - largos[j - 1]) / std::max(largos[j] - largos[j - 1], 1e-6f);
    return puntos[j - 1] + (puntos[j] - puntos[j - 1]) * w;
}

float escala_de_fila(float s, bool con_apice) {
    if (!con_apice) return 1.0f;
    return 0.34f + 0.66f * std::pow(acotar(s / 1.3f, 0.0f, 1.0f), 0.85f);
}

glm::vec2 gradiente(const combado::Combado& combado, glm::vec2 p) {
    return {(combado.h(p.x + 0.05f, p.y) - combado.h(p.x - 0.05f, p.y)) / 0.1f,
            (combado.h(p.x, p.y + 0.05f) - combado.h(p.x, p.y - 0.05f)) / 0.1f};
}

glm::vec3 Cubierta::vertice(float x, float z, float t) const {
    const float sigma = perfil.en(perfil.pendientes, t - 0.05f);
    const float y = base + perfil.en(perfil.alturas, t) + combado.h(x, z) +
                    0.05f * std::sqrt(1.0f + sigma * sigma);
    return {x, y, z};
}

bool Cubierta::cierra_en_punta(glm::vec2 p) const {
    for (const esqueleto::Cierre& c : esqueleto.conos) {
        if (glm::distance(c.punto, p) < 0.001f) return true;
    }
    for (const esqueleto::Cumbrera& c : esqueleto.cumbreras) {
        if (!(glm::distance(c.inicio, p) > 0.25f) || !(glm::distance(c.fin, p) > 0.25f)) {
            return false;
        }
    }
    return true;
}

std::optional<esqueleto::Cierre> Cubierta::apice() const {
    std::optional<esqueleto::Cierre> mejor;
    const float tope = esqueleto.tiempo_final - 0.001f;
    for (const esqueleto::Cierre& c : esqueleto.puntas) {
        if (!(c.tiempo >= tope) || !cierra_en_punta(c.punto)) continue;
        if (!mejor || !motor::mates::menor_total(c.tiempo, mejor->tiempo)) mejor = c;
    }
    return mejor;
}

std::vector<Fila> Cubierta::lista_filas(std::uint64_t semilla) const {
    std::vector<Fila> r;
    const bool con_apice = apice().has_value();
    float s = perfil.distancia(-(mitad + vuelo)) + 0.03f;
    if (!std::isfinite(s)) return r;
    r.push_back({s, 0.26999998f, 0.0f, 1.0f, true, false});
    for (std::size_t k = 0; k < MAX_FILAS; ++k) {
        if (k > 0) {
            Azar azar = Azar::nuevo(muros::azar::splitmix64(k * 0x9e3779b97f4a7c15ull ^ semilla ^
                                                            0x2e4ab5cd2e6d12fdull));
            const float u = azar.entre(0.93f, 1.07f);
            s = s - 0.19f * escala_de_fila(s, con_apice) * u;
        }
        const float f = escala_de_fila(s, con_apice);
        const float alza = 0.0546f * (1.0f - 0.4f * (1.0f - f) / 0.66f);
        if (con_apice) {
            if (s < 0.19f * f * 1.5f) {
                r.push_back({s, s, alza, f, false, true});
                break;
            }
            r.push_back({s, std::min(0.44f * f, s), alza, f, false, false});
        } else {
            if (s < 0.14f) break;
            r.push_back({s, std::min(0.44f * f, s + 0.03f), alza, f, false, false});
        }
    }
    return r;
}

std::vector<Tira> Cubierta::tiras(float t) const {
    std::vector<Tira> r;
    const std::vector<esqueleto::Arista>& aristas = esqueleto.aristas;
    for (const esqueleto::Etapa& e : esqueleto.etapas) {
        const bool viva = t >= 0.0f ? e.desde <= t && t < e.hasta : e.desde <= 0.0f;
        const std::size_t m = e.vertices.size();
        const std::size_t ne = e.aristas.size();
        if (!viva || m < 2 || ne == 0) continue;
        if (std::any_of(e.aristas.begin(), e.aristas.end(),
                        [&](std::uint32_t a) { return a >= aristas.size(); })) {
            continue;
        }
        const auto lado = [&](std::size_t k) -> const esqueleto::Arista& {
            return aristas[e.aristas[k % ne]];
        };
        const auto antes = [&](std::size_t k) -> const esqueleto::Arista& {
            return lado((k + m - 1) % m);
        };
        const auto hastial = [&](std::size_t k) {
            return !(lado(k).peso > 0.0f) || !(antes(k).peso > 0.0f);
        };
        const auto giro = [&](std::size_t k) {
            return cruz(antes(k).direccion, lado(k).direccion);
        };
        // Slates stop at a hip, run 2 cm past a gable and 15 cm into a valley.
        const auto margen = [&](std::size_t k) {
            if (hastial(k)) return 0.02f;
            return giro(k) < 0.0f ? 0.15f : 0.0f;
        };

        std::vector<glm::vec2> p(m);
        std::vector<std::size_t> cortes;
        for (std::size_t k = 0; k < m; ++k) {
            p[k] = e.vertices[k].en(t);
            const bool quiebro =
                giro(k) > 0.0f && glm::dot(antes(k).normal, lado(k).normal) < -0.5f;
            if ((e.vertices[k].marca & 1) != 0 || hastial(k) || quiebro) cortes.push_back(k);
        }
        if (cortes.empty()) {
            std::vector<glm::vec2> anillo = p;
            anillo.push_back(p[0]);
            r.push_back(hacer_tira(std::move(anillo), true, {0.0f, 0.0f}));
            continue;
        }
        for (std::size_t c = 0; c < cortes.size(); ++c) {
            const std::size_t i = cortes[c];
            if (!(lado(i).peso > 0.0f)) continue;
            const std::size_t j = cortes[(c + 1) % cortes.size()];
            std::vector<glm::vec2> puntos{p[i]};
            std::size_t k = i;
            do {
                k = (k + 1) % m;
                puntos.push_back(p[k]);
            } while (k != j);
            r.push_back(hacer_tira(std::move(puntos), false, {margen(i), margen(j)}));
        }
    }
    return r;
}

std::vector<Ranura> ranuras(Azar& azar, const Tira& tira, std::span<const glm::vec2> juntas,
                            float escala) {
    std::vector<Ranura> r;
    const auto [m0, m1] = tira.margenes;
    const float fin = tira.largo() + m1;
    float x = -m0 - 0.3f * escala * azar.unidad();
    if (!(x < fin - 0.04f)) return r;

    // A slot end next to a joint of the course below (within 6 cm along the strip, 50 cm across).
    const auto choca = [&](float s) {
        const glm::vec2 p = tira.en(s);
        const glm::vec2 d = motor::mates::direccion(tira.en(s + 0.05f) - tira.en(s - 0.05f));
        for (const glm::vec2 q : juntas) {
            const glm::vec2 v = q - p;
            if (std::fabs(glm::dot(d, v)) < 0.06f && std::fabs(cruz(d, v)) < 0.5f) return true;
        }
        return false;
    };
    for (std::int64_t i = 0; i < MAX_RANURAS; ++i) {
        float x2 = x + 0.3f * escala * azar.entre(0.66f, 1.22f);
        if (!juntas.empty()) {
            for (int k = 0; k < 3 && choca(x2); ++k) x2 += 0.07f;
        }
        r.push_back({x, x2});
        x = x2;
        if (!(x2 < fin - 0.04f)) break;
    }
    std::vector<Ranura> dentro;
    dentro.reserve(r.size());
    for (Ranura s : r) {
        s.a = std::max(s.a, -m0);
        s.b = std::min(s.b, fin);
        if (s.b - s.a >= 0.06f) dentro.push_back(s);
    }
    return dentro;
}

std::vector<Ranura> Cubierta::anillo(Azar& azar, const Tira& tira,
                                     std::span<const glm::vec2> juntas, float espacio) {
    const float largo = tira.largo();
    const std::vector<glm::vec2>& p = tira.puntos;

    // Where the joints of the course below fall along the ring.
    // A joint counts where it is within 0.5 of the ring (the first nearest side gives its place):
    // only the sides the grid lists near it can be (it lists them a little farther to be sure).
    std::vector<float> sitios;
    if (p.size() >= 2 && tira.largos.size() >= p.size()) {
        const RejillaDeLados rejilla = RejillaDeLados::de(p, 0.55f);
        std::vector<std::uint32_t> todos;
        if (rejilla.nx == 0) {
            for (std::uint32_t i = 0; i + 1 < p.size(); ++i) todos.push_back(i);
        }
        for (const glm::vec2 q : juntas) {
            if (rejilla.nx != 0 && !(std::isfinite(q.x) && std::isfinite(q.y))) continue;
            float mejor = motor::mates::MAX;
            float sitio = 0.0f;
            for (const std::uint32_t i : rejilla.nx != 0 ? rejilla.en(q) : std::span(todos)) {
                const glm::vec2 ab = p[i + 1] - p[i];
                const float l2 = std::max(glm::dot(ab, ab), 1e-12f);
                const float u = acotar(glm::dot(q - p[i], ab) / l2, 0.0f, 1.0f);
                const glm::vec2 v = q - (p[i] + ab * u);
                const float d2 = glm::dot(v, v);
                if (d2 < mejor) {
                    mejor = d2;
                    sitio = tira.largos[i] + u * (tira.largos[i + 1] - tira.largos[i]);
                }
            }
            if (mejor < 0.25f) sitios.push_back(sitio);
        }
    }

    // Start in the middle of a random gap between joints.
    const float u = azar.unidad();
    float inicio = largo * u;
    // Places are finite and not below +0 (arc lengths) unless the ring holds a point that is not
    // finite: the plain order is then their total order, and cheaper.
    const bool llanos = std::all_of(sitios.begin(), sitios.end(),
                                    [](float s) { return std::isfinite(s) && !std::signbit(s); });
    const auto antes = [llanos](float a, float b) {
        return llanos ? a < b : motor::mates::menor_total(a, b);
    };
    if (sitios.size() >= 2) {
        std::sort(sitios.begin(), sitios.end(), antes);
        const std::size_t n = sitios.size();
        const std::size_t k = motor::mates::a_u32(std::floor(u * static_cast<float>(n))) % n;
        const float siguiente = k + 1 < n ? sitios[k + 1] : sitios[0] + largo;
        inicio = (sitios[k] + siguiente) / 2.0f;
    }

    const std::int64_t c =
        std::clamp<std::int64_t>(motor::mates::redondear_i64(largo / espacio), 1, MAX_RANURAS);
    const float d = largo / static_cast<float>(c);
    // Clearance of a boundary at x: its distance round the ring to the nearest joint, at most
    // 0.3 d. The joints are sorted, so only the few either side of x can be the nearest.
    const auto lejania = [&](float x, float q) {
        // Within two lengths either way the two remainders are e or e ± largo (exact), then
        // that or largo less it, and the remainder's division is not needed: the same floats. Its
        // sign of 0 is another matter, left to the remainder.
        float e = x - q;
        if (e >= largo && e < 2.0f * largo) {
            e = e - largo;
        } else if (e <= -largo && e > -2.0f * largo) {
            e = e + largo;
        }
        if (e > 0.0f && e < largo) return largo - e < e ? largo - e : e;
        if (e < 0.0f && -e < largo) return -e < e + largo ? -e : e + largo;
        return std::min(resto_cerca(x - q, largo), resto_cerca(q - x, largo));
    };
    const bool buscar = sitios.size() > 8 && largo > 0.0f && std::isfinite(largo);
    // Where to start looking for a place: the first joint of each of sitios.size() equal spans
    // of the ring (spans counted by a rule that never decreases along it), so that a search
    // starts at or before its answer and takes a step or two.
    const std::size_t n = sitios.size();
    std::vector<std::uint32_t> tramos;
    const float por_largo = static_cast<float>(n) / largo;
    const auto tramo = [&](float s) {
        const float t = std::floor(s * por_largo);
        return t < static_cast<float>(n - 1) ? static_cast<std::size_t>(std::max(t, 0.0f)) : n - 1;
    };
    if (buscar && llanos) {
        tramos.assign(n, static_cast<std::uint32_t>(n));
        for (std::size_t i = n; i-- > 0;) tramos[tramo(sitios[i])] = static_cast<std::uint32_t>(i);
        for (std::size_t t = n - 1; t-- > 0;) tramos[t] = std::min(tramos[t], tramos[t + 1]);
    }
    const auto holgura = [&](float x) {
        float h = 0.3f * d;
        if (!buscar) {
            for (const float q : sitios) h = std::min(h, lejania(x, q));
            return h;
        }
        const float clave = resto_cerca(x, largo);
        std::size_t k = 0;
        if (tramos.empty()) {
            k = static_cast<std::size_t>(
                std::lower_bound(sitios.begin(), sitios.end(), clave, antes) - sitios.begin());
        } else {
            for (k = tramos[tramo(clave)]; k < n && sitios[k] < clave;) ++k;
        }
        for (std::size_t o = 0; o < 4; ++o)
            h = std::min(h, lejania(x, sitios[(k + n + o - 2) % n]));
        return h;
    };
    std::vector<float> b(static_cast<std::size_t>(c) + 1);
    b[0] = inicio;
    b[static_cast<std::size_t>(c)] = inicio + static_cast<float>(c) * d;
    for (std::int64_t i = 1; i < c; ++i) {
        const float p0 = inicio + d * (static_cast<float>(i) + 0.12f * azar.unidad() - 0.06f);
        float elegido = p0;
        float mejor = 0.0f;
        for (int j = -5; j <= 5; ++j) {
            const float x = p0 + static_cast<float>(j) * 0.05f * d;
            const float h = holgura(x);
            if (j == -5 || !(mejor > h)) {
                elegido = x;
                mejor = h;
            }
        }
        b[static_cast<std::size_t>(i)] = elegido;
    }
    std::vector<Ranura> r(static_cast<std::size_t>(c));
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = {b[i], b[i + 1]};
    return r;
}

namespace {

// Lays the slate of slot `ranura` of a course strip. Its lower end joins `juntas` even when the
// slate itself is trimmed away.
void pizarra(const Cubierta& cu, Azar& azar, const Tira& tira, Ranura ranura, const Curso& c,
             std::uint32_t n, const Paleta& paleta, std::vector<glm::vec2>& juntas,
             std::vector<Pieza>& piezas) {
    const Perfil& perfil = cu.perfil;
    const Fila& fila = *c.fila;
    const float f = fila.escala;
    const float a = ranura.a;
    const float b = ranura.b;
    juntas.push_back(tira.en(b));
    const float d1 = azar.unidad();
    const float d2 = azar.unidad();

    const float ws = acotar((b - a) / 0.3f, 0.3f, 1.0f);
    const glm::vec2 t = motor::mates::direccion(tira.en(b) - tira.en(a));
    const glm::vec2 arriba = motor::mates::perp(t);
    const glm::vec2 cp = tira.en((a + b) / 2.0f + 0.01f * f * d2 - 0.005f * f);

    // A few slates stand proud, slip down or twist a little.
    float alzado = 0.0f;
    float corrido = 0.0f;
    float giro0 = 0.0f;
    float largo = fila.largo;
    if (c.entera) {
        const float x = azar.unidad() / c.escala;
        if (x < 0.04f) {
            alzado = f * azar.entre(0.015f, 0.03f);
        } else if (x < 0.068f) {
            corrido = f * azar.entre(0.02f, 0.035f);
            giro0 = azar.entre(-0.08726646f, 0.08726646f);
        }
        corrido = corrido + f * azar.entre(-0.012f, 0.018f);
        largo = fila.largo * azar.entre(0.94f, 1.06f);
    } else {
        azar.sacar();
        azar.sacar();
    }

    const float s_bajo = fila.distancia + corrido;
    const float t_bajo = perfil.tiempo_a(s_bajo);
    const float t_alto = perfil.tiempo_a(s_bajo - largo);
    const auto en = [&](float tau) { return cp + arriba * (tau - c.t_c); };

    // Where the upper end would cross a hip onto the next face, shorten the slate to the hip.
    const auto fuera = [&](float tau) {
        const std::optional<float> tt = cu.esqueleto.tiempo(en(tau));
        return tt && *tt < tau - 0.002f;
    };
    if (fuera(t_alto)) {
        float lo = t_bajo;
        float hi = t_alto;
        for (int i = 0; i < 8; ++i) {
            const float mid = (lo + hi) / 2.0f;
            if (fuera(mid)) {
                hi = mid;
            } else {
                lo = mid;
            }
        }
        largo = std::min(largo, s_bajo - perfil.distancia(lo) + 0.03f);
    }
    if (!(largo >= 0.05f)) return;

    const float s_c = s_bajo - largo / 2.0f + 0.016f * f * azar.unidad() - 0.008f * f;
    const float tau_c = perfil.tiempo_a(s_c);
    const glm::vec2 p0 = en(tau_c);
    const float sigma = perfil.en(perfil.pendientes, tau_c);
    const Marco m = marco(t, sigma, gradiente(cu.combado, p0));

    const float grueso = c.grueso * azar.entre(0.85f, 1.15f);
    const float corto = std::max(1.0f - largo / (0.44f * f), 0.0f);
    const float off = (c.alza + alzado + c.alza * corto) / 2.0f + 0.05f + grueso / 2.0f;
    const glm::vec3 pos =
        glm::vec3(p0.x, cu.base + perfil.en(perfil.alturas, tau_c) + cu.combado.h(p0.x, p0.y),
                  p0.y) +
        m.normal * off;

    const bool entera = c.entera && largo >= 0.396f * f;
    std::uint32_t variante = 0;
    float ancho = b - a;
    if (c.redonda) {
        // On a round ring, taper the slate by how much narrower its upper end's circle is.
        const float d = glm::distance(glm::vec2(pos.x, pos.z), c.centro);
        const float e = glm::length(glm::vec2(m.caida.x, m.caida.z)) * largo / 2.0f;
        const float razon = std::max(d - e, 0.0f) / std::max(d + e, 0.001f);
        const std::uint32_t r = azar.sacar();
        float ahusado = 1.0f;
        if (razon > 0.9f) {
            variante = r % std::max(n, 1u) + (entera ? 0 : n);
        } else {
            std::uint32_t k = 0;
            for (std::uint32_t i = 1; i < kit::AHUSADOS.size(); ++i) {
                if (std::fabs(kit::AHUSADOS[i] - razon) < std::fabs(kit::AHUSADOS[k] - razon))
                    k = i;
            }
            variante = kit::ahusada(n, k, r & 1u) + (entera ? 0 : 1);
            ahusado = kit::AHUSADOS[k];
        }
        const float theta = acotar((b - a) / tira.largo() * PI, 0.0001f, 1.2f);
        ancho = (b - a) * (d + e) / c.radio * (1.0f - 0.2f * (1.0f - razon)) *
                (std::tan(theta) / theta) / (1.0f - 0.2f * (1.0f - ahusado));
    }

    // Tilt the lower end off the slates below it, then jitter.
    const glm::quat inclina = motor::mates::eje(
        {1.0f, 0.0f, 0.0f}, -std::atan((c.alza + alzado - c.alza * corto) / largo));
    const float j = c.redonda ? 0.045f * c.escala * c.escala : 0.045f * c.escala;
    const float alfa = giro0 + azar.entre(-j, j);
    const float beta = azar.entre(-0.010471975f, 0.010471975f);
    const float gamma = azar.entre(-0.017453292f, 0.017453292f);
    const glm::quat giro =
        motor::mates::unitario(motor::mates::de_marco(m.ancho, m.normal, m.caida) * inclina *
                               motor::mates::sacudida(alfa, beta, gamma));
    if (!c.redonda) variante = azar.sacar() % std::max(n, 1u) + (entera ? 0 : n);

    const glm::vec3 color = cu.tono_en(pos, azar, paleta);
    piezas.push_back({variante,
                      pos,
                      {ancho - std::sqrt(ws) * (0.005f + 0.007f * d1), grueso, largo},
                      giro,
                      color});
}

// Closes an apex: a ring of long narrow slates from the course's ring up to the tip.
void cono(const Cubierta& cu, Azar& azar, const Tira& tira, std::span<const glm::vec2> previas,
          const Fila& fila, float t_c, std::uint32_t n, const Paleta& paleta,
          std::vector<Pieza>& piezas) {
    const Perfil& perfil = cu.perfil;
    const float grueso = espesor(fila.escala);
    const glm::vec2 c = centro_de(tira);
    const std::optional<float> tc = cu.esqueleto.tiempo(c);
    const float ta = std::max(tc ? *tc : cu.esqueleto.tiempo_final, t_c);
    const glm::vec3 apice = cu.vertice(c.x, c.y, ta);
    const float sa = perfil.en(perfil.pendientes, ta - 0.05f);
    const float kappa = perfil.pendientes.size() >= 2 ? std::sqrt(1.0f + sa * sa) : 1.0f;
    const float punta = apice.y + 0.5f * grueso * kappa;

    const float largo = tira.largo();
    const Aro r = aro(largo, fila.alza, fila.escala);
    const std::vector<Ranura> rs = Cubierta::anillo(azar, tira, previas, largo / r.cuenta);
    const float off =
        0.5f * grueso +
        std::max(2.4f * grueso + 1.2f * r.ancho * r.ancho / (8.0f * std::max(r.radio, 0.001f)),
                 fila.alza) +
        0.05f;
    const float sigma = perfil.en(perfil.pendientes, t_c);
    const float altura = perfil.en(perfil.alturas, t_c);
    for (const Ranura s : rs) {
        const glm::vec2 pm = tira.en((s.a + s.b) / 2.0f + azar.entre(-0.004f, 0.004f));
        const glm::vec2 t = motor::mates::direccion(tira.en(s.b) - tira.en(s.a));
        const Marco m = marco(t, sigma, gradiente(cu.combado, pm));
        const glm::vec3 e =
            glm::vec3(pm.x, cu.base + altura + cu.combado.h(pm.x, pm.y), pm.y) + m.normal * off;
        const float ax = azar.entre(-0.003f, 0.003f);
        const float az = azar.entre(-0.003f, 0.003f);
        const glm::vec3 a{apice.x + ax, punta, apice.z + az};

        const float l = glm::length(e - a);
        const glm::vec3 abajo = (e - a) / std::max(l, 0.0001f);
        glm::vec3 x = motor::mates::normalizar_o(m.ancho - abajo * glm::dot(m.ancho, abajo),
                                                 {1.0f, 0.0f, 0.0f});
        glm::vec3 y = motor::mates::normal(glm::cross(abajo, x));
        if (y.y < 0.0f) {
            x = -x;
            y = -y;
        }
        const float theta = acotar((s.b - s.a) / largo * PI, 0.0001f, 1.2f);
        const float ancho = (s.b - s.a) * glm::length(glm::vec2(e.x - c.x, e.z - c.y)) * DOS_PI /
                            largo * (std::tan(theta) / theta) * azar.entre(1.04f, 1.07f);
        const float alfa = azar.entre(-0.012f, 0.012f);
        const float gamma = azar.entre(-0.012f, 0.012f);
        const std::uint32_t variante = kit::ahusada(n, 4, azar.sacar() & 1u) + 1;
        const float g = grueso * azar.entre(0.9f, 1.1f);
        const glm::vec3 pos = (e + a) / 2.0f;
        const glm::quat giro = motor::mates::unitario(motor::mates::de_marco(x, y, abajo) *
                                                      motor::mates::sacudida(alfa, 0.0f, gamma));
        const glm::vec3 color = cu.tono_en(pos, azar, paleta);
        piezas.push_back({variante, pos, {ancho, g, l + 0.01f}, giro, color});
    }
}

} // namespace

void Cubierta::filas(std::vector<Pieza>& piezas, std::uint64_t semilla, std::uint32_t n,
                     const Paleta& paleta) const {
    if (!estimar().cabe()) return;
    const std::vector<Fila> lista = lista_filas(semilla);
    // Each course's time and strips first, and from them about how many slates the roof takes
    // (a ring's count exactly, an open strip's by its length over a little less than a slate's
    // mean width), so that the list grows once rather than by doubling from small. The strips
    // are found again as each course is laid (cheap beside laying it) rather than all kept.
    std::vector<float> tiempos(lista.size());
    std::size_t cuenta = 0;
    for (std::size_t k = 0; k < lista.size(); ++k) {
        const Fila& fila = lista[k];
        const float s_medio = fila.cima ? fila.distancia : fila.distancia - fila.largo / 2.0f;
        tiempos[k] = perfil.tiempo_a(s_medio);
        for (const Tira& tira : tiras(tiempos[k])) {
            const float c = tira.cerrada
                                ? aro(tira.largo(), fila.alza, fila.escala).cuenta
                                : (tira.largo() + tira.margenes.first + tira.margenes.second) /
                                          (0.28f * fila.escala) +
                                      2.0f;
            if (c < static_cast<float>(MAX_RANURAS)) cuenta += static_cast<std::size_t>(c);
        }
    }
    // Room for the ridge caps laid after them; never more than PIEZAS_RESERVADAS, which only an
    // absurd record reaches (its list then grows as it goes).
    cuenta = std::min(cuenta + cuenta / 16 + 64, PIEZAS_RESERVADAS);
    if (piezas.size() + cuenta > piezas.capacity())
        piezas.reserve(std::max(piezas.size() + cuenta, 2 * piezas.capacity()));

    std::vector<glm::vec2> previas;
    std::vector<glm::vec2> juntas;
    for (std::size_t k = 0; k < lista.size(); ++k) {
        const Fila& fila = lista[k];
        previas.swap(juntas);
        juntas.clear();
        const float f = fila.escala;
        const float t_c = tiempos[k];
        const std::vector<Tira> ts = tiras(t_c);
        for (std::size_t q = 0; q < ts.size(); ++q) {
            const Tira& tira = ts[q];
            Azar azar = Azar::nuevo(muros::azar::splitmix64(q * 0xd1b54a32d192ed03ull ^
                                                            k * 0x9e3779b97f4a7c15ull ^ semilla));
            if (tira.cerrada && fila.cima) {
                cono(*this, azar, tira, previas, fila, t_c, n, paleta, piezas);
                continue;
            }
            Curso c;
            c.fila = &fila;
            c.t_c = t_c;
            c.grueso = espesor(f);
            c.entera = fila.largo >= 0.44f * f - 0.001f && !fila.alero;
            c.alza = fila.alza;
            std::vector<Ranura> rs;
            if (tira.cerrada) {
                const float largo = tira.largo();
                const Aro r = aro(largo, fila.alza, f);
                c.escala = acotar(r.ancho / 0.3f, 0.3f, 1.0f);
                rs = anillo(azar, tira, previas, largo / r.cuenta);
                c.alza = std::max(2.4f * c.grueso +
                                      1.2f * r.ancho * r.ancho / (8.0f * std::max(r.radio, 0.001f)),
                                  fila.alza);
                // Round when no point is 1.6 times farther from the centre than another.
                c.centro = centro_de(tira);
                float cerca = motor::mates::MAX;
                float lejos = 0.0f;
                for (std::size_t i = 0; i + 1 < tira.puntos.size(); ++i) {
                    const float d = glm::distance(tira.puntos[i], c.centro);
                    cerca = std::min(cerca, d);
                    lejos = std::max(lejos, d);
                }
                c.redonda = lejos < 1.6f * cerca;
                c.radio = std::max(largo / DOS_PI, 0.001f);
            } else {
                rs = ranuras(azar, tira, previas, f);
            }
            for (const Ranura s : rs) pizarra(*this, azar, tira, s, c, n, paleta, juntas, piezas);
        }
    }
}

} // namespace tejados
