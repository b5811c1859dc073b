#include "muros/trazo.hpp"

#include "motor/mates.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace muros::trazo {

using motor::mates::direccion;

namespace {

constexpr float PASO = 0.1f;       // spacing of a stroke's samples
constexpr float REPETIDO = 0.001f; // points this close to the last kept one are repeats
constexpr float ENGANCHE = 0.03f;  // a last sample this close to the end is moved onto it
constexpr float LARGO_MINIMO = 0.3f;
constexpr unsigned PASADAS_ALTURA = 4;
constexpr float COS_ESQUINA = 0.90630776f; // cos 25°

// The height of point k: its own, else the last given, else 1.0; an unusable one reads as 1.0.
float altura_de(std::span<const float> alturas, std::size_t k) {
    if (alturas.empty()) return 1.0f;
    const float h = alturas[std::min(k, alturas.size() - 1)];
    return std::abs(h) <= LIMITE ? h : 1.0f;
}

template <typename T>
void suavizar_lista(std::span<T> p, unsigned pasadas, bool ciclico) {
    const std::size_t n = p.size();
    if (n < 3 || pasadas == 0) return;
    std::vector<T> antes(p.begin(), p.end());
    for (unsigned pasada = 0; pasada < pasadas; ++pasada) {
        if (pasada > 0) std::copy(p.begin(), p.end(), antes.begin());
        for (std::size_t i = 1; i + 1 < n; ++i)
            p[i] = 0.5f * antes[i] + 0.25f * (antes[i - 1] + antes[i + 1]);
        if (ciclico) {
            p[0] = 0.5f * antes[0] + 0.25f * (antes[n - 1] + antes[1]);
            p[n - 1] = 0.5f * antes[n - 1] + 0.25f * (antes[n - 2] + antes[0]);
        }
    }
}

std::vector<float> medir(std::span<const glm::vec2> p) {
    std::vector<float> d(p.size(), 0.0f);
    for (std::size_t i = 1; i < p.size(); ++i) d[i] = d[i - 1] + glm::distance(p[i - 1], p[i]);
    return d;
}

// The direction at sample j for `direccion_suave`: the normalised sum of the incoming and outgoing
// segment directions, or `g` at a corner and at the ends of an open stroke.
glm::vec2 direccion_muestra(const Trazo& tr, std::size_t j, glm::vec2 g) {
    const std::size_t n = tr.puntos.size();
    std::size_t a = j - 1, b = j, c = j, d = j + 1; // incoming segment (a, b), outgoing (c, d)
    if (j == 0 || j == n - 1) {
        if (!tr.cerrado) return g;
        a = n - 2, b = n - 1, c = 0, d = 1;
    }
    const glm::vec2 entra = direccion(tr.puntos[b] - tr.puntos[a]);
    const glm::vec2 sale = direccion(tr.puntos[d] - tr.puntos[c]);
    if (glm::dot(entra, sale) < COS_ESQUINA) return g;
    return motor::mates::normalizar_o(entra + sale, g);
}

} // namespace

// --- Trazo ---------------------------------------------------------------------------------------

std::optional<Trazo> Trazo::con_suavizado(std::span<const glm::vec2> puntos,
                                          std::span<const float> alturas, unsigned pasadas,
                                          bool cerrado) {
    // Keep the points that move on from the last kept one.
    std::vector<glm::vec2> p;
    std::vector<float> h;
    for (std::size_t k = 0; k < puntos.size(); ++k) {
        if (!usable(puntos[k])) continue;
        if (!p.empty() && !(glm::distance(puntos[k], p.back()) > REPETIDO)) continue;
        p.push_back(puntos[k]);
        h.push_back(altura_de(alturas, k));
    }

    // A drawn end that came back onto the start goes before the closing copy.
    bool cierra = false;
    if (cerrado && p.size() > 2) {
        while (p.size() > 3 && glm::distance(p.back(), p.front()) <= REPETIDO) {
            p.pop_back();
            h.pop_back();
        }
        p.push_back(p.front());
        h.push_back(h.front());
        cierra = true;
    } else if (p.size() < 2) {
        return std::nullopt;
    }

    // Every coordinate is within LIMITE, so the sum is finite; it bounds the number of samples.
    float total = 0.0f;
    for (std::size_t i = 1; i < p.size(); ++i) total += glm::distance(p[i - 1], p[i]);
    if (!(total <= LARGO_MAXIMO)) return std::nullopt;

    // Resample every 0.1 m along the kept polyline; J is the distance still to go to the next
    // sample.
    Trazo tr;
    tr.cerrado = cierra;
    tr.puntos.reserve(static_cast<std::size_t>(total / PASO) + 2);
    tr.alturas.reserve(tr.puntos.capacity());
    tr.puntos.push_back(p[0]);
    tr.alturas.push_back(h[0]);
    float J = PASO;
    for (std::size_t i = 1; i < p.size(); ++i) {
        const glm::vec2 a = p[i - 1], b = p[i];
        const float ha = h[i - 1], hb = h[i];
        float L = glm::distance(a, b);
        if (J <= L) {
            const float f = J / L;
            tr.puntos.push_back(f * b + (1.0f - f) * a);
            tr.alturas.push_back(ha + f * (hb - ha));
            L -= J;
            while (L >= PASO) {
                const float g = PASO / L;
                const glm::vec2 antes = tr.puntos.back();
                const float h_antes = tr.alturas.back();
                tr.puntos.push_back(g * b + (1.0f - g) * antes);
                tr.alturas.push_back(h_antes + g * (hb - h_antes));
                L -= PASO;
            }
            J = PASO - L;
        } else {
            J -= L;
        }
    }

    // The last sample is exactly the end.
    if (glm::distance(tr.puntos.back(), p.back()) > ENGANCHE) {
        tr.puntos.push_back(p.back());
        tr.alturas.push_back(h.back());
    } else {
        tr.puntos.back() = p.back();
        tr.alturas.back() = h.back();
    }

    if (pasadas > 0) {
        if (!tr.cerrado) {
            suavizar(tr.puntos, pasadas);
            suavizar(tr.alturas, PASADAS_ALTURA);
        } else {
            tr.puntos.pop_back();
            tr.alturas.pop_back();
            suavizar_ciclico(tr.puntos, pasadas);
            suavizar_ciclico(tr.alturas, PASADAS_ALTURA);
            tr.puntos.push_back(tr.puntos.front());
            tr.alturas.push_back(tr.alturas.front());
        }
    }

    tr.distancias = medir(tr.puntos);
    if (tr.puntos.size() < 2 || !(tr.largo() >= LARGO_MINIMO)) return std::nullopt;
    return tr;
}

std::optional<Trazo> Trazo::nuevo(std::span<const glm::vec2> puntos, std::span<const float> alturas,
                                  bool suave, bool cerrado) {
    return con_suavizado(puntos, alturas, suave ? 24u : 0u, cerrado);
}

namespace {

// The first of the sorted distances beyond s (their count when none is): what std::upper_bound
// finds, found faster, as generators ask it thousands of times per wall. The samples lie about
// evenly along the stroke, so the mean spacing points close to the answer and a short walk
// reaches it; the walk stops where the distances below are at most s and the one at it is
// beyond, which is only true of the answer. A stroke spaced too unevenly for a short walk is
// halved instead, without branching on each halving.
std::size_t primera_mas_alla(const std::vector<float>& distancias, float s) {
    const std::size_t n = distancias.size();
    const float* d = distancias.data();
    const float largo = d[n - 1];
    if (largo > 0.0f && s >= 0.0f && s <= largo) {
        std::size_t c = static_cast<std::size_t>(s / largo * static_cast<float>(n - 1));
        c = std::min(c, n - 1);
        for (int paso = 0; paso < 8; ++paso) {
            if (c < n && !(s < d[c]))
                ++c;
            else if (c > 0 && s < d[c - 1])
                --c;
            else
                return c;
        }
    }
    std::size_t c = 0;
    for (std::size_t resto = n; resto > 0;) {
        const std::size_t mitad = resto / 2;
        const bool pasa = !(s < d[c + mitad]);
        c = pasa ? c + mitad + 1 : c;
        resto = pasa ? resto - mitad - 1 : mitad;
    }
    return c;
}

} // namespace

Tramo Trazo::tramo(float s) const {
    if (!std::isfinite(s)) s = 0.0f;
    if (cerrado) {
        const float largo_total = largo();
        s = std::fmod(s, largo_total);
        if (s < 0.0f) s += std::abs(largo_total);
    }
    const std::size_t n = distancias.size();
    const std::size_t c = primera_mas_alla(distancias, s);
    const std::size_t i = std::clamp<std::size_t>(c, 1, n - 1);
    const float t = (s - distancias[i - 1]) / std::max(distancias[i] - distancias[i - 1], 1e-6f);
    return {i, t};
}

Posicion Trazo::en(float s) const {
    const auto [i, t] = tramo(s);
    const glm::vec2 a = puntos[i - 1], b = puntos[i];
    return {(1.0f - t) * a + t * b, direccion(b - a)};
}

float Trazo::alto_en(float s) const {
    const auto [i, t] = tramo(s);
    return alturas[i - 1] + t * (alturas[i] - alturas[i - 1]);
}

glm::vec2 Trazo::direccion_suave(float s) const {
    const auto [i, t] = tramo(s);
    const glm::vec2 g = direccion(puntos[i] - puntos[i - 1]);
    const glm::vec2 da = direccion_muestra(*this, i - 1, g);
    const glm::vec2 db = direccion_muestra(*this, i, g);
    const float u = std::clamp(t, 0.0f, 1.0f);
    return motor::mates::normalizar_o((1.0f - u) * da + u * db, g);
}

Cercano Trazo::cercano(glm::vec2 q) const {
    if (puntos.size() < 2) return {0.0f, motor::mates::MAX};
    Cercano mejor{0.0f, 0.0f};
    bool hay = false;
    for (std::size_t i = 1; i < puntos.size(); ++i) {
        const glm::vec2 a = puntos[i - 1], ab = puntos[i] - a;
        const float u =
            std::clamp(glm::dot(q - a, ab) / std::max(glm::dot(ab, ab), 1e-9f), 0.0f, 1.0f);
        const float d = glm::distance(q, u * puntos[i] + (1.0f - u) * a);
        if (!hay || d < mejor.distancia) {
            mejor = {distancias[i - 1] + u * (distancias[i] - distancias[i - 1]), d};
            hay = true;
        }
    }
    return mejor;
}

Trazo Trazo::desde(float s) const {
    if (!cerrado) return *this;
    const std::size_t n = puntos.size();
    if (!std::isfinite(s)) s = 0.0f;
    const float largo_total = largo();
    s = std::fmod(s, largo_total);
    if (s < 0.0f) s += std::abs(largo_total);
    const std::size_t c = static_cast<std::size_t>(
        std::lower_bound(distancias.begin(), distancias.end(), s) - distancias.begin());
    const std::size_t k = std::min(c, n - 2);

    Trazo tr;
    tr.cerrado = true;
    tr.puntos.resize(n);
    tr.alturas.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        tr.puntos[i] = puntos[(i + k) % (n - 1)];
        tr.alturas[i] = alturas[(i + k) % (n - 1)];
    }
    tr.distancias = medir(tr.puntos);
    return tr;
}

std::vector<Muestra> Trazo::muestras() const {
    std::vector<Muestra> m(puntos.size());
    for (std::size_t i = 0; i < puntos.size(); ++i) m[i] = {distancias[i], puntos[i]};
    return m;
}

void suavizar(std::span<glm::vec2> puntos, unsigned pasadas) {
    suavizar_lista(puntos, pasadas, false);
}
void suavizar(std::span<float> valores, unsigned pasadas) {
    suavizar_lista(valores, pasadas, false);
}
void suavizar_ciclico(std::span<glm::vec2> puntos, unsigned pasadas) {
    suavizar_lista(puntos, pasadas, true);
}
void suavizar_ciclico(std::span<float> valores, unsigned pasadas) {
    suavizar_lista(valores, pasadas, true);
}

// --- operations on drawn strokes
// ------------------------------------------------------------------

namespace {

float largo_polilinea(std::span<const glm::vec2> p) {
    float L = 0.0f;
    for (std::size_t i = 1; i < p.size(); ++i) L += glm::distance(p[i - 1], p[i]);
    return L;
}

// The parameter of the point of segment a→b nearest to q, clamped to [0, 1].
float proyeccion(glm::vec2 q, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    return std::clamp(glm::dot(q - a, ab) / std::max(glm::dot(ab, ab), 1e-9f), 0.0f, 1.0f);
}

// A span of a curve longer than a stroke may be gets no more samples than this.
constexpr std::size_t MUESTRAS_TRAMO = 1u << 19;

// The Barry–Goldman pyramid of a centripetal Catmull–Rom span at knot t (t0 = 0).
template <typename T>
T piramide(T P, T P0, T P1, T Q, float t1, float t2, float t3, float t) {
    const T A1 = ((t1 - t) * P + t * P0) / t1;
    const T A2 = ((t2 - t) * P0 + (t - t1) * P1) / (t2 - t1);
    const T A3 = ((t3 - t) * P1 + (t - t2) * Q) / (t3 - t2);
    const T B1 = ((t2 - t) * A1 + t * A2) / t2;
    const T B2 = ((t3 - t) * A2 + (t - t1) * A3) / (t3 - t1);
    return ((t2 - t) * B1 + (t - t1) * B2) / (t2 - t1);
}

float distancia_segmento(glm::vec2 q, glm::vec2 a, glm::vec2 b) {
    const float t = proyeccion(q, a, b);
    return glm::distance(q, a + t * (b - a));
}

} // namespace

std::vector<std::size_t> simplificar(std::span<const glm::vec2> p, float tolerancia) {
    const std::size_t n = p.size();
    std::vector<std::size_t> kept;
    if (n < 3) {
        for (std::size_t i = 0; i < n; ++i) kept.push_back(i);
        return kept;
    }
    std::vector<bool> marcado(n, false);
    marcado[0] = marcado[n - 1] = true;
    std::vector<std::pair<std::size_t, std::size_t>> pila = {{0, n - 1}};
    while (!pila.empty()) {
        const auto [a, b] = pila.back();
        pila.pop_back();
        if (b <= a + 1) continue;
        std::size_t lejos = a;
        float mayor = -1.0f;
        for (std::size_t i = a + 1; i < b; ++i) {
            const float d = distancia_segmento(p[i], p[a], p[b]);
            if (d >= mayor) mayor = d, lejos = i; // the later of equals
        }
        if (lejos != a && mayor > tolerancia) {
            marcado[lejos] = true;
            pila.push_back({a, lejos});
            pila.push_back({lejos, b});
        }
    }
    for (std::size_t i = 0; i < n; ++i)
        if (marcado[i]) kept.push_back(i);
    return kept;
}

float giro(glm::vec2 u, glm::vec2 v) {
    return std::atan2(motor::mates::cruz(u, v), glm::dot(u, v));
}

std::vector<float> giros_cerrado(std::span<const glm::vec2> p) {
    const std::size_t n = p.size();
    std::vector<float> g(n);
    for (std::size_t k = 0; k < n; ++k) {
        const glm::vec2 antes = p[(k + n - 1) % n], despues = p[(k + 1) % n];
        g[k] = giro(p[k] - antes, despues - p[k]);
    }
    return g;
}

std::optional<std::size_t> cierre(std::span<const glm::vec2> p, float distancia) {
    const std::size_t n = p.size();
    if (n < 6) return std::nullopt;
    const glm::vec2 s = p[0];
    float extension = 0.0f;
    for (const glm::vec2 q : p) extension = std::max(extension, glm::distance(s, q));

    std::size_t i = n;
    float e = 0.0f;
    for (std::size_t k = 2 * n / 3; k < n; ++k) {
        const float d = glm::distance(p[k], s);
        if (i == n || d < e) i = k, e = d;
    }
    if (i == n || i < 3 || !(extension >= 2.0f * distancia) || !(e < distancia))
        return std::nullopt;

    for (std::size_t k = i; k >= 3; --k)
        if (glm::distance(p[k], s) >= 0.1f) return k + 1;
    return 3;
}

void coser(std::vector<glm::vec2>& p) {
    const std::size_t n = p.size();
    if (n < 6) return;
    const float paso = largo_polilinea(p) / static_cast<float>(n - 1);
    const glm::vec2 g = motor::mates::normalizar_o(p[n - 1] - p[n - 2], {0.0f, 0.0f});
    const glm::vec2 destino = p[0] - g * std::min(paso, glm::distance(p[0], p[n - 1]));
    if (glm::distance(p[n - 1], destino) >= 0.02f) doblar(p, destino);
}

void doblar(std::vector<glm::vec2>& p, glm::vec2 destino) {
    const std::size_t n = p.size();
    if (n == 0 || !std::isfinite(destino.x) || !std::isfinite(destino.y)) return;
    if (n == 1) {
        p[0] = destino;
        return;
    }
    const glm::vec2 d = destino - p[n - 1];
    const float L = largo_polilinea(p);
    const float R =
        std::max(std::min(std::clamp(4.0f * glm::length(d), 1.0f, 4.0f), L / 4.0f), 0.001f);
    float s = 0.0f;
    for (std::size_t k = n - 1; k >= 1; --k) {
        const float h = 1.0f - s / R;
        if (!(h > 0.0f)) break;
        const float paso = glm::distance(p[k], p[k - 1]); // before p[k] moves
        p[k] += d * (h * h * (3.0f - 2.0f * h));
        s += paso;
    }
}

Curva curva(std::span<const glm::vec2> puntos, std::span<const float> alturas,
            const std::vector<bool>& es_esquina, std::span<const std::uint8_t> marcas,
            bool cerrado) {
    Curva c;
    const std::size_t n = puntos.size();
    if (n == 0 || !std::all_of(puntos.begin(), puntos.end(), usable)) return c;
    cerrado = cerrado && n >= 3;
    const auto esquina = [&](std::size_t i) { return i < es_esquina.size() && es_esquina[i]; };
    const auto marca = [&](std::size_t i) { return i < marcas.size() && marcas[i] != 0; };

    std::vector<std::size_t> v;
    for (std::size_t i = 0; i < n; ++i) {
        const bool extremo = !cerrado && (i == 0 || i == n - 1);
        if (!marca(i) || esquina(i) || extremo) v.push_back(i);
    }
    if (v.size() < (cerrado ? 3u : 2u)) {
        v.resize(n);
        for (std::size_t i = 0; i < n; ++i) v[i] = i;
    }
    const std::size_t nv = v.size();
    const std::size_t tramos = cerrado ? nv : nv - 1;
    c.en_muestra.assign(n, 0);

    for (std::size_t k = 0; k < tramos; ++k) {
        const std::size_t a = v[k], b = v[(k + 1) % nv];
        const glm::vec2 P0 = puntos[a], P1 = puntos[b];
        const float h0 = altura_de(alturas, a), h1 = altura_de(alturas, b);

        // Control points beyond the span: the neighbouring vertices, mirrored at the ends of an
        // open curve and at corners so that the tangent there follows the span itself.
        glm::vec2 Pa, Pd;
        float ha, hd;
        if ((!cerrado && k == 0) || esquina(a)) {
            Pa = 2.0f * P0 - P1, ha = 2.0f * h0 - h1;
        } else {
            const std::size_t i = v[(k + nv - 1) % nv];
            Pa = puntos[i], ha = altura_de(alturas, i);
        }
        if ((!cerrado && k + 2 == nv) || esquina(b)) {
            Pd = 2.0f * P1 - P0, hd = 2.0f * h1 - h0;
        } else {
            const std::size_t i = v[(k + 2) % nv];
            Pd = puntos[i], hd = altura_de(alturas, i);
        }

        const float t1 = std::max(std::sqrt(glm::distance(P0, Pa)), 0.001f);
        const float t2 = t1 + std::max(std::sqrt(glm::distance(P1, P0)), 0.001f);
        const float t3 = t2 + std::max(std::sqrt(glm::distance(Pd, P1)), 0.001f);
        const std::size_t m = std::clamp<std::size_t>(
            motor::mates::a_u32(std::ceil(glm::distance(P1, P0) / 0.2f)), 1, MUESTRAS_TRAMO);
        const float hmin = std::min(h0, h1), hmax = std::max(h0, h1);

        const std::size_t primera = c.puntos.size();
        c.en_muestra[a] = primera;
        for (std::size_t j = 0; j < m; ++j) {
            const float t = t1 + (t2 - t1) * static_cast<float>(j) / static_cast<float>(m);
            c.puntos.push_back(piramide(Pa, P0, P1, Pd, t1, t2, t3, t));
            c.alturas.push_back(std::clamp(piramide(ha, h0, h1, hd, t1, t2, t3, t), hmin, hmax));
            c.de_punto.push_back(a);
        }

        // The points passed by, matched in order to the nearest later sample of the span.
        std::size_t ultima = primera;
        for (std::size_t i = (a + 1) % n; i != b; i = (i + 1) % n) {
            if (ultima + 1 >= c.puntos.size()) break; // no later sample left
            std::size_t mejor = ultima + 1;
            float d_mejor = glm::distance(c.puntos[mejor], puntos[i]);
            for (std::size_t j = mejor + 1; j < c.puntos.size(); ++j) {
                const float d = glm::distance(c.puntos[j], puntos[i]);
                if (d < d_mejor) mejor = j, d_mejor = d;
            }
            c.en_muestra[i] = mejor;
            for (std::size_t j = mejor; j < c.puntos.size(); ++j) c.de_punto[j] = i;
            ultima = mejor;
        }
    }

    if (!cerrado) {
        c.en_muestra[n - 1] = c.puntos.size();
        c.puntos.push_back(puntos[n - 1]);
        c.alturas.push_back(altura_de(alturas, n - 1));
        c.de_punto.push_back(n >= 2 ? n - 2 : 0);
    }
    return c;
}

// --- corner-keeping reduction
// ---------------------------------------------------------------------

namespace {

constexpr float DENSO = 0.15f;              // the longest gap left after densifying
constexpr float GIRO_ESQUINA = 0.43633232f; // 25°
constexpr float BRAZO_GIRO = 0.25f;         // turning is measured over this arc length each way
constexpr float RADIO_CANDIDATO = 0.4f;     // a corner must turn most within this arc distance
constexpr float BRAZO_CUERDA = 0.5f;        // the chord a corner is pinned against
constexpr float RADIO_ESQUINA = 0.3f;       // where on the drawn stroke a corner may be pinned
constexpr float PIEZA = 0.3f;               // span length per piece of the most pieces tried

float distancia_segmento(glm::vec3 q, glm::vec3 a, glm::vec3 b) {
    const glm::vec3 ab = b - a;
    const float t = std::clamp(glm::dot(q - a, ab) / std::max(glm::dot(ab, ab), 1e-9f), 0.0f, 1.0f);
    return glm::distance(q, a + t * (b - a));
}

// Whether every point lies within `tolerancia` of the polyline. Consecutive points usually lie
// near the same segment, so each search starts where the last one succeeded.
bool dentro(std::span<const glm::vec3> puntos, std::span<const glm::vec3> linea, bool cerrada,
            float tolerancia) {
    if (linea.size() < 2) return motor::mates::MAX <= tolerancia;
    const std::size_t segmentos = cerrada ? linea.size() : linea.size() - 1;
    std::size_t desde = 0;
    for (const glm::vec3 q : puntos) {
        bool cerca = false;
        for (std::size_t paso = 0; paso < segmentos && !cerca; ++paso) {
            const std::size_t i = (desde + paso) % segmentos;
            if (distancia_segmento(q, linea[i], linea[(i + 1) % linea.size()]) <= tolerancia) {
                cerca = true;
                desde = i;
            }
        }
        if (!cerca) return false;
    }
    return true;
}

} // namespace

std::vector<Reducido> reducir(std::span<const glm::vec2> puntos, std::span<const float> alturas,
                              bool cerrado, float tolerancia) {
    std::vector<glm::vec2> p;
    std::vector<float> h;
    for (std::size_t k = 0; k < puntos.size(); ++k) {
        if (!usable(puntos[k])) continue;
        p.push_back(puntos[k]);
        h.push_back(altura_de(alturas, k));
    }
    const std::size_t n = p.size();
    std::vector<Reducido> salida;
    const float largo_total =
        largo_polilinea(p) + (cerrado && n > 1 ? glm::distance(p.back(), p.front()) : 0.0f);
    if (!(largo_total <= LARGO_MAXIMO)) {
        for (std::size_t k = 0; k < n; ++k) salida.push_back({p[k], h[k], false});
        return salida;
    }

    // Densify: no gap longer than 0.15 m; a closed stroke does not repeat its first point.
    std::vector<glm::vec2> D;
    std::vector<float> H;
    for (std::size_t i = 0; i < n; ++i) {
        D.push_back(p[i]);
        H.push_back(h[i]);
        if (i + 1 == n && !cerrado) break;
        const std::size_t j = (i + 1) % n;
        const std::size_t q = motor::mates::a_u32(std::ceil(glm::distance(p[i], p[j]) / DENSO));
        for (std::size_t u = 1; u < q; ++u) {
            const float f = static_cast<float>(u) / static_cast<float>(q);
            D.push_back(p[i] + f * (p[j] - p[i]));
            H.push_back(h[i] + f * (h[j] - h[i]));
        }
    }
    const std::size_t m = D.size();

    if (m < 3 || (cerrado && m == 3)) {
        const std::vector<float> g = cerrado ? giros_cerrado(D) : std::vector<float>(m, 0.0f);
        for (std::size_t k = 0; k < m; ++k)
            salida.push_back({D[k], H[k], std::abs(g[k]) > GIRO_ESQUINA});
        return salida;
    }

    std::vector<glm::vec2> S = D;
    if (cerrado) {
        suavizar_ciclico(S, 3);
    } else {
        suavizar(S, 3);
    }

    std::vector<float> L(m + 1, 0.0f);
    for (std::size_t k = 0; k < m; ++k) L[k + 1] = L[k] + glm::distance(S[(k + 1) % m], S[k]);
    const float total = cerrado ? L[m] : L[m - 1];
    const auto arco = [&](std::size_t j, std::size_t k) {
        const float d = std::abs(L[j] - L[k]);
        return cerrado ? std::min(d, total - d) : d;
    };
    // The sample reached by stepping from k in direction `sentido` until the arc distance is r.
    const auto paso = [&](std::size_t k, float r, int sentido) {
        std::size_t actual = k;
        for (std::size_t veces = 0; veces < m; ++veces) {
            if (sentido < 0) {
                if (!cerrado && actual == 0) break;
                actual = (actual + m - 1) % m;
            } else {
                if (!cerrado && actual == m - 1) break;
                actual = (actual + 1) % m;
            }
            if (arco(k, actual) >= r) break;
        }
        return actual;
    };

    // How sharply the smoothed stroke turns around every sample.
    std::vector<float> T(m, 0.0f);
    for (std::size_t k = 0; k < m; ++k) {
        const std::size_t b = paso(k, BRAZO_GIRO, -1), f = paso(k, BRAZO_GIRO, +1);
        if (b != k && f != k) T[k] = std::abs(giro(S[k] - S[b], S[f] - S[k]));
    }

    // Corners: clear local maxima of turning, pinned to the drawn sample farthest off the chord.
    std::vector<std::size_t> C;
    for (std::size_t i = 0; i < m; ++i) {
        if (!(T[i] > GIRO_ESQUINA)) continue;
        bool maximo = true;
        for (std::size_t j = 0; j < m && maximo; ++j)
            if (j != i && arco(i, j) <= RADIO_CANDIDATO && (T[j] > T[i] || (T[j] == T[i] && j < i)))
                maximo = false;
        if (!maximo) continue;
        const std::size_t b = paso(i, BRAZO_CUERDA, -1), f = paso(i, BRAZO_CUERDA, +1);
        const glm::vec2 eje = motor::mates::normalizar_o(D[f] - D[b], {0.0f, 0.0f});
        std::size_t pico = i;
        float lejos = -1.0f;
        for (std::size_t j = 0; j < m; ++j) {
            if (!(arco(i, j) <= RADIO_ESQUINA)) continue;
            const float d = std::abs(motor::mates::cruz(D[j] - D[b], eje));
            if (d >= lejos) lejos = d, pico = j;
        }
        if (cerrado || (pico != 0 && pico != m - 1)) C.push_back(pico);
    }
    std::sort(C.begin(), C.end());
    C.erase(std::unique(C.begin(), C.end()), C.end());
    std::vector<bool> es_esquina(m, false);
    for (const std::size_t c : C) es_esquina[c] = true;

    // Length that counts turning as extra length.
    std::vector<float> W(m + 1, 0.0f);
    for (std::size_t k = 0; k < m; ++k)
        W[k + 1] = W[k] + (L[k + 1] - L[k]) * (1.0f + 2.0f * T[(k + 1) % m]);
    const float total_w = cerrado ? W[m] : W[m - 1];
    // Positions along a span; a closed stroke's last span runs past m, round to its first corner.
    const auto Lx = [&](std::size_t r) { return r <= m ? L[r] : L[r - m] + total; };
    const auto Wx = [&](std::size_t r) { return r <= m ? W[r] : W[r - m] + total_w; };
    const auto punto = [&](std::size_t r) { return es_esquina[r % m] ? D[r % m] : S[r % m]; };

    struct Tramo {
        std::size_t a, b;
    };
    std::vector<Tramo> tramos;
    const bool lazo = cerrado && C.empty();
    if (!cerrado) {
        std::vector<std::size_t> extremos = C;
        extremos.push_back(0);
        extremos.push_back(m - 1);
        std::sort(extremos.begin(), extremos.end());
        extremos.erase(std::unique(extremos.begin(), extremos.end()), extremos.end());
        for (std::size_t j = 1; j < extremos.size(); ++j)
            tramos.push_back({extremos[j - 1], extremos[j]});
    } else if (!lazo) {
        for (std::size_t j = 0; j < C.size(); ++j)
            tramos.push_back({C[j], j + 1 < C.size() ? C[j + 1] : C[0] + m});
    } else {
        tramos.push_back({0, m});
    }

    std::vector<std::size_t> guardadas;
    std::vector<glm::vec2> cp;
    std::vector<float> ch;
    std::vector<glm::vec3> muestras, linea;
    for (const auto [a, b] : tramos) {
        // The span's own samples, heights counting half.
        muestras.clear();
        for (std::size_t r = a; r <= b; ++r) {
            const glm::vec2 q = punto(r);
            muestras.push_back({q.x, H[r % m] * 0.5f, q.y});
        }
        const float largo = Lx(b) - Lx(a);
        const std::size_t k = std::max<std::size_t>(motor::mates::a_u32(largo / PIEZA), 3);

        // c pieces spaced evenly by weighted length.
        const auto elegir = [&](std::size_t c) {
            std::vector<std::size_t> e = {a};
            std::size_t r = a;
            for (std::size_t u = 1; u < c; ++u) {
                const float objetivo =
                    Wx(a) + (Wx(b) - Wx(a)) * static_cast<float>(u) / static_cast<float>(c);
                while (r < b && Wx(r) < objetivo) ++r;
                if (r != b && r != e.back()) e.push_back(r);
            }
            if (!lazo) e.push_back(b);
            return e;
        };

        std::vector<std::size_t> eleccion;
        bool aceptada = false;
        for (std::size_t c = lazo ? 3 : 1; c <= k + 1 && !aceptada; ++c) {
            eleccion = elegir(c);
            cp.clear();
            ch.clear();
            for (const std::size_t r : eleccion) {
                cp.push_back(punto(r));
                ch.push_back(H[r % m]);
            }
            const Curva cv = curva(cp, ch, {}, {}, lazo);
            linea.clear();
            for (std::size_t j = 0; j < cv.puntos.size(); ++j)
                linea.push_back({cv.puntos[j].x, cv.alturas[j] * 0.5f, cv.puntos[j].y});
            aceptada = dentro(muestras, linea, lazo, tolerancia) && (!lazo || eleccion.size() > 2);
        }
        if (!aceptada) eleccion = elegir(k + 1);
        if (!lazo) eleccion.pop_back();
        for (const std::size_t r : eleccion) guardadas.push_back(r % m);
    }
    if (!cerrado) guardadas.push_back(m - 1);
    std::sort(guardadas.begin(), guardadas.end());
    guardadas.erase(std::unique(guardadas.begin(), guardadas.end()), guardadas.end());

    for (const std::size_t g : guardadas) salida.push_back({punto(g), H[g], es_esquina[g]});
    return salida;
}

// --- the per-point lists
// ----------------------------------------------------------------------------

bool cerrar(Listas l, float distancia) {
    const std::optional<std::size_t> k = cierre(l.puntos, distancia);
    if (!k) return false;
    if (l.puntos.size() > *k) l.puntos.resize(*k);
    if (l.alturas.size() > *k) l.alturas.resize(*k);
    if (l.es_esquina.size() > *k) l.es_esquina.resize(*k);
    if (l.marcas.size() > *k) l.marcas.resize(*k);
    // The end is bent onto the start only when it stops within `distancia` of it. A stroke of
    // few points (each corner clicked) can keep a whole side between its last point and its
    // start: that side closes the loop as drawn, where bending its far end would drag it across.
    if (glm::distance(l.puntos.back(), l.puntos.front()) <= distancia) coser(l.puntos);
    return true;
}

void simplificar(Listas l, bool cerrado) {
    const std::vector<Reducido> r = reducir(l.puntos, l.alturas, cerrado, 0.1f);
    l.puntos.clear();
    l.alturas.clear();
    l.es_esquina.clear();
    for (const Reducido& x : r) {
        l.puntos.push_back(x.punto);
        l.alturas.push_back(x.altura);
        l.es_esquina.push_back(x.esquina);
    }
    l.marcas.clear();
}

} // namespace muros::trazo
