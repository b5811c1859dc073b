// The stroke a run is built on, and where a closed run is opened.
#include "motor/mates.hpp"
#include "muros/tramo.hpp"

#include <algorithm>
#include <cmath>

namespace muros {

namespace {

// Longer strokes are not walls; refusing them also keeps every arc-length loop short.
constexpr float LARGO_MAXIMO = 100000.0f;

// Passes of smoothing: a free run keeps a polygon of corners nearly as drawn, a straight side
// is not smoothed at all.
unsigned pasadas(const Muro& muro) {
    const auto& p = muro.puntos;
    if (!muro.lado) {
        if (p.size() <= 2) return 24;
        const bool esquinas = std::all_of(muro.es_esquina.begin(), muro.es_esquina.end(),
                                          [](auto e) { return static_cast<bool>(e); });
        return esquinas ? 4 : 24;
    }
    if (p.empty()) return 0;
    const glm::vec2 u = motor::mates::normalizar_o(p.back() - p.front(), {0.0f, 0.0f});
    for (const glm::vec2& q : p) {
        if (!(std::fabs(motor::mates::cruz(u, q - p.front())) < 0.01f)) return 24;
    }
    return 0;
}

} // namespace

bool Tramo::preparar() {
    std::vector<glm::vec2> puntos = muro.puntos;
    std::vector<float> alturas = muro.alturas;
    bool pedir_cerrado = false;
    if (!muro.lado) {
        pedir_cerrado = muro.cerrado;
        trazo::Curva c =
            trazo::curva(muro.puntos, muro.alturas, muro.es_esquina, muro.marcas, muro.cerrado);
        if (!c.puntos.empty()) {
            puntos = std::move(c.puntos);
            alturas = std::move(c.alturas);
        }
    }
    std::optional<trazo::Trazo> t =
        trazo::Trazo::con_suavizado(puntos, alturas, pasadas(muro), pedir_cerrado);
    if (!t) return false;
    // Non-finite or absurdly long strokes build nothing.
    for (const glm::vec2& p : t->puntos) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    }
    for (float h : t->alturas) {
        if (!std::isfinite(h)) return false;
    }
    if (!(t->distancias.back() <= LARGO_MAXIMO)) return false;
    trazo = std::move(*t);
    cerrado = trazo.cerrado;
    largo = trazo.distancias.back();
    return true;
}

void Tramo::coser() {
    if (!cerrado) return;
    const float L = largo;
    struct Abertura {
        float c, w;
    };
    std::vector<Abertura> aberturas;
    for (const Vano& v : muro.vanos)
        aberturas.push_back({trazo.cercano(v.sitio).s, v.ancho / 2.0f});
    const auto delta = [L](float s, float c) {
        const float r = motor::mates::resto(s - c, L);
        return std::min(r, L - r);
    };
    const auto lejos = [&](float s, float margen) {
        for (const Abertura& a : aberturas) {
            if (!(delta(s, a.c) >= a.w + margen)) return false;
        }
        return true;
    };

    // A wide margin round the openings when some plain sample is left with it, else a narrow one.
    float margen = 0.05f;
    const auto n = static_cast<std::size_t>(motor::mates::a_i64(L / 0.05f));
    for (std::size_t i = 0; i < n; ++i) {
        const float s = 0.05f * static_cast<float>(i);
        if (lejos(s, 0.45f) && camino(punto(s)) < 0.5f) {
            margen = 0.45f;
            break;
        }
    }

    const auto M = static_cast<std::size_t>(
        std::max<std::int64_t>(motor::mates::a_i64(std::ceil(static_cast<double>(L / 0.05f))), 1));
    std::vector<bool> llano(M);
    for (std::size_t i = 0; i < M; ++i) {
        const float s = 0.05f * static_cast<float>(i);
        const float valor = lejos(s, margen) ? camino(punto(s)) : 1.0f;
        llano[i] = valor < 0.5f;
    }

    const auto primero_no = std::find(llano.begin(), llano.end(), false);
    const bool alguno_si = std::find(llano.begin(), llano.end(), true) != llano.end();
    if (primero_no != llano.end() && alguno_si) {
        // The seam goes to the middle of the longest plain stretch (the first of the longest).
        const auto f = static_cast<std::size_t>(primero_no - llano.begin());
        std::size_t mejor_largo = 0, mejor_inicio = 0, largo_racha = 0, inicio_racha = 0;
        for (std::size_t k = 0; k < M; ++k) {
            const std::size_t i = f + 1 + k;
            if (llano[i % M]) {
                if (largo_racha == 0) inicio_racha = i;
                ++largo_racha;
                if (largo_racha > mejor_largo) {
                    mejor_largo = largo_racha;
                    mejor_inicio = inicio_racha;
                }
            } else {
                largo_racha = 0;
            }
        }
        desfase =
            (static_cast<float>(mejor_largo) / 2.0f + static_cast<float>(mejor_inicio)) * 0.05f;
    }
    trazo = trazo.desde(desfase);
    largo = trazo.distancias.back();
}

} // namespace muros
