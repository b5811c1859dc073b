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

bool usable(glm::vec2 p) {
    return std::abs(p.x) <= LIMITE && std::abs(p.y) <= LIMITE; // false for NaN too
}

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

Tramo Trazo::tramo(float s) const {
    if (!std::isfinite(s)) s = 0.0f;
    if (cerrado) {
        const float largo_total = largo();
        s = std::fmod(s, largo_total);
        if (s < 0.0f) s += std::abs(largo_total);
    }
    const std::size_t n = distancias.size();
    const std::size_t c = static_cast<std::size_t>(
        std::upper_bound(distancias.begin(), distancias.end(), s) - distancias.begin());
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

} // namespace muros::trazo
