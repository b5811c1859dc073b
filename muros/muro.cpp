/*
 * Builds walls from drawn strokes and cuts a closed wall into open sides. `por` flags corners from
 * the turns of the stroke taken as closed, and `esquinas` keeps only the flags whose current turn
 * still exceeds the threshold. `lados` samples the closed curve, cuts it at each corner's sample,
 * gives each opening to the nearest side, then records the turn between neighbouring sides from
 * their smoothed end directions. `simplificar` and `cerrar` hand the four per-point arrays to
 * `trazo` together so they stay the same length.
 */
#include "muros/muro.hpp"

#include "motor/mates.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace muros {

namespace {

// Radians; a turn must exceed this to count as a corner, so a turn of exactly 25° does not.
constexpr float GIRO_ESQUINA = 0.43633232f; // 25°

// Distance from q to the polyline, MAX when it has fewer than 2 points.
float distancia_polilinea(glm::vec2 q, const std::vector<glm::vec2>& p) {
    float mejor = motor::mates::MAX;
    for (std::size_t i = 1; i < p.size(); ++i) {
        const glm::vec2 a = p[i - 1], ab = p[i] - a;
        const float t =
            std::clamp(glm::dot(q - a, ab) / std::max(glm::dot(ab, ab), 1e-9f), 0.0f, 1.0f);
        mejor = std::min(mejor, glm::distance(q, a + t * ab));
    }
    return mejor;
}

struct Extremos {
    glm::vec2 inicio, fin;
};

// The directions a side's run starts and ends with, smoothed as the run itself will be.
Extremos direcciones(const Muro& lado) {
    const std::vector<glm::vec2>& p = lado.puntos;
    const glm::vec2 cuerda = p.back() - p.front();
    const glm::vec2 eje = motor::mates::normalizar_o(cuerda, {0.0f, 0.0f});
    // A run is straight when every point lies within 0.01 of its chord's line; the negated test
    // counts a NaN as bent, which selects the smoothing of 24.
    bool recto = true;
    for (const glm::vec2 q : p)
        if (!(std::abs(motor::mates::cruz(q - p.front(), eje)) <= 0.01f)) recto = false;
    const auto tr = trazo::Trazo::con_suavizado(p, lado.alturas, recto ? 0 : 24, false);
    // With no trace to sample, both ends fall back to the chord's direction.
    if (!tr) return {motor::mates::direccion(cuerda), motor::mates::direccion(cuerda)};
    return {tr->en(0.0f).direccion, tr->en(tr->largo()).direccion};
}

} // namespace

Muro Muro::por(std::vector<glm::vec2> puntos, std::uint64_t semilla, float altura) {
    Muro m;
    const std::size_t n = puntos.size();
    m.alturas.assign(n, altura);
    m.es_esquina.assign(n, false);
    // With fewer than 3 points every flag stays clear.
    if (n >= 3) {
        const std::vector<float> g = trazo::giros_cerrado(puntos);
        for (std::size_t i = 0; i < n; ++i) m.es_esquina[i] = std::abs(g[i]) > GIRO_ESQUINA;
    }
    m.puntos = std::move(puntos);
    m.semilla = semilla;
    return m;
}

void Muro::simplificar() {
    trazo::simplificar({puntos, alturas, es_esquina, marcas}, cerrado);
}

bool Muro::cerrar(float distancia) {
    if (cerrado) return true;
    cerrado = trazo::cerrar({puntos, alturas, es_esquina, marcas}, distancia);
    return cerrado;
}

trazo::Curva Muro::curva() const {
    return trazo::curva(puntos, alturas, es_esquina, marcas, cerrado);
}

std::vector<std::size_t> Muro::esquinas() const {
    std::vector<std::size_t> c;
    if (!cerrado) return c;
    const std::vector<float> g = trazo::giros_cerrado(puntos);
    // Both bounds are checked because `es_esquina` may be shorter than `puntos`.
    for (std::size_t i = 0; i < puntos.size() && i < es_esquina.size(); ++i)
        if (es_esquina[i] && std::abs(g[i]) > GIRO_ESQUINA) c.push_back(i);
    return c;
}

std::vector<Muro> Muro::lados() const {
    std::vector<Muro> lados;
    const std::vector<std::size_t> c = esquinas();
    if (!cerrado || puntos.size() < 3 || c.empty()) return lados;
    const trazo::Curva K = trazo::curva(puntos, alturas, es_esquina, marcas, true);
    const std::size_t n = K.puntos.size();
    if (n == 0) return lados; // a stroke with unusable points has no curve to cut

    const Lado plantilla{semilla, 0.0f, 0.0f, tope.value_or(motor::mates::MAX), !tope.has_value()};
    const std::size_t k = c.size();
    for (std::size_t j = 0; j < k; ++j) {
        const std::size_t a = K.en_muestra[c[j]];
        std::size_t b = K.en_muestra[c[(j + 1) % k]];
        // The next corner lies at or before this one for the last side, and with a single corner a
        // equals b; adding n wraps the run, so one corner yields n + 1 points ending where they
        // start.
        if (a >= b) b += n;
        Muro lado = *this;
        lado.puntos.clear();
        lado.alturas.clear();
        // Inclusive, so neighbouring sides share their corner sample.
        for (std::size_t t = 0; t <= b - a; ++t) {
            lado.puntos.push_back(K.puntos[(a + t) % n]);
            lado.alturas.push_back(K.alturas[(a + t) % n]);
        }
        lado.es_esquina.clear();
        lado.vanos.clear();
        lado.tope.reset();
        lado.lado = plantilla;
        lado.cerrado = false;
        // For seed 5, side 0 gets 156 and side 3 gets 159.
        lado.semilla = j + 31 * semilla + 1; // wrapping
        lados.push_back(std::move(lado));
    }

    // Each opening goes to the side passing nearest its site; the earlier side wins a tie.
    for (const Vano& v : vanos) {
        std::size_t mejor = 0;
        float d_mejor = distancia_polilinea(v.sitio, lados[0].puntos);
        for (std::size_t j = 1; j < k; ++j) {
            const float d = distancia_polilinea(v.sitio, lados[j].puntos);
            // Strict less-than keeps the earlier side on a tie.
            if (d < d_mejor) mejor = j, d_mejor = d;
        }
        lados[mejor].vanos.push_back(v);
    }

    std::vector<Extremos> e;
    for (const Muro& l : lados) e.push_back(direcciones(l));
    for (std::size_t j = 0; j < k; ++j) {
        const std::size_t sig = (j + 1) % k;
        // One turn per corner, stored on both sides so they agree.
        const float g = trazo::giro(e[j].fin, e[sig].inicio);
        lados[j].lado->giro_fin = g;
        lados[sig].lado->giro_inicio = g;
    }
    return lados;
}

} // namespace muros
