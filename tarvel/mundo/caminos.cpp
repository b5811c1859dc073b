// Painting and erasing paths with the round brush, free hand or straightened.
#include "muros/trazo.hpp"
#include "tarvel/mundo.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tarvel::mundo {

namespace {

// The smallest radius the dab spacing is reckoned for, so a tiny brush cannot ask for an
// unbounded number of dabs.
constexpr float RADIO_MINIMO_DE_PASO = 0.05f;
// In straight mode a pointer closer than this to the last raw point is ignored.
constexpr float PASO_RECTO_MINIMO = 0.05f;

bool finito(glm::vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) <= muros::trazo::LIMITE &&
           std::abs(p.y) <= muros::trazo::LIMITE;
}

// Paints (erases) the dabs of the segment a → b after a itself: n = max(⌈|b − a| / spacing⌉, 1)
// dabs at a + (b − a)·k/n, k = 1 … n. Dabs whose brush square misses the grid are skipped without
// being counted out one by one. The answer joins the rectangles the dabs answer.
std::optional<caminos::Rectangulo> pintar_tramo(caminos::Caminos& c, bool borrar, glm::vec2 a,
                                                glm::vec2 b, float radio) {
    const glm::vec2 d = b - a;
    const double largo = std::sqrt(double(d.x) * d.x + double(d.y) * d.y);
    const double paso = 0.25 * double(std::max(radio, RADIO_MINIMO_DE_PASO));
    const double n = std::max(std::ceil(largo / paso), 1.0);
    // The part of the segment (t in [t0, t1]) whose dabs can reach the grid.
    double t0 = 0.0;
    double t1 = 1.0;
    const double lado = double(c.celda) * c.lado;
    const double bajo[2] = {double(c.origen_x) - radio, double(c.origen_z) - radio};
    const double alto[2] = {double(c.origen_x) + lado + radio, double(c.origen_z) + lado + radio};
    const double p0[2] = {a.x, a.y};
    const double dp[2] = {d.x, d.y};
    for (int e = 0; e < 2; ++e) {
        if (dp[e] == 0.0) {
            if (p0[e] < bajo[e] || p0[e] > alto[e]) {
                return std::nullopt;
            }
            continue;
        }
        double u = (bajo[e] - p0[e]) / dp[e];
        double v = (alto[e] - p0[e]) / dp[e];
        if (u > v) std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
    }
    if (t0 > t1) {
        return std::nullopt;
    }
    const auto k0 = static_cast<std::uint64_t>(std::max(std::ceil(t0 * n), 1.0));
    const auto k1 = static_cast<std::uint64_t>(std::min(std::floor(t1 * n), n));
    std::optional<caminos::Rectangulo> r;
    const auto nf = static_cast<float>(n);
    for (std::uint64_t k = k0; k <= k1; ++k) {
        const glm::vec2 p = a + d * (static_cast<float>(k) / nf);
        r = ocupacion::unir(r, c.pintar(borrar, p.x, p.y, radio));
    }
    return r;
}

// Paints a straightened path: one dab at its first point, then each of its segments.
std::optional<caminos::Rectangulo>
pintar_recorrido(caminos::Caminos& c, bool borrar, std::span<const glm::vec2> puntos, float radio) {
    if (puntos.empty()) {
        return std::nullopt;
    }
    std::optional<caminos::Rectangulo> r = c.pintar(borrar, puntos[0].x, puntos[0].y, radio);
    for (std::size_t k = 1; k < puntos.size(); ++k) {
        r = ocupacion::unir(r, pintar_tramo(c, borrar, puntos[k - 1], puntos[k], radio));
    }
    return r;
}

// Copies the cells of `r` back from `antes`, row by row.
void restaurar(caminos::Caminos& c, const std::vector<std::uint8_t>& antes,
               const caminos::Rectangulo& r) {
    if (antes.size() != c.celdas.size()) {
        return;
    }
    const std::uint32_t x1 = std::min(r[2], c.lado);
    const std::uint32_t z1 = std::min(r[3], c.lado);
    for (std::uint32_t z = r[1]; z < z1; ++z) {
        if (r[0] >= x1) break;
        const std::size_t fila = static_cast<std::size_t>(z) * c.lado;
        std::copy(antes.begin() + static_cast<std::ptrdiff_t>(fila + r[0]),
                  antes.begin() + static_cast<std::ptrdiff_t>(fila + x1),
                  c.celdas.begin() + static_cast<std::ptrdiff_t>(fila + r[0]));
    }
}

} // namespace

void Mundo::pintar_hasta(bool borrar, glm::vec2 punto) {
    if (!finito(punto) || !std::isfinite(radio) || !(radio > 0.0f)) {
        return;
    }
    if (!recto) {
        if (pincelada) {
            pintado_hasta = pincelada->rectos.empty()
                                ? std::nullopt
                                : std::optional<glm::vec2>(pincelada->rectos.back());
            pincelada.reset();
        }
        const glm::vec2 desde = pintado_hasta.value_or(punto);
        const std::optional<caminos::Rectangulo> r =
            pintar_tramo(caminos, borrar, desde, punto, radio);
        pintado_hasta = punto;
        const std::array<glm::vec2, 2> tramo{desde, punto};
        rehacer_tocados(std::span<const glm::vec2>(tramo.data(), desde == punto ? 1 : 2));
        suelo_sucio = ocupacion::unir(suelo_sucio, r);
        return;
    }

    if (!pincelada) {
        pincelada = PinceladaRecta{caminos.celdas, {pintado_hasta.value_or(punto)}, {}, {}};
    }
    PinceladaRecta& p = *pincelada;
    if (!p.rectos.empty()) {
        const glm::vec2 d = punto - p.puntos.back();
        if (std::sqrt(d.x * d.x + d.y * d.y) < PASO_RECTO_MINIMO) {
            return;
        }
    }
    p.puntos.push_back(punto);
    std::vector<glm::vec2> previos = std::exchange(p.rectos, {});
    p.rectos = recto::rectificar_desde(p.puntos, std::nullopt);
    const std::optional<caminos::Rectangulo> tocado = p.tocado;
    if (tocado) {
        restaurar(caminos, p.antes, *tocado);
    }
    p.tocado = pintar_recorrido(caminos, borrar, p.rectos, radio);
    const std::optional<caminos::Rectangulo> nuevo = p.tocado;
    const std::vector<glm::vec2> rectos = p.rectos; // regeneration leaves the stroke alone
    rehacer_tocados(previos, rectos);
    suelo_sucio = ocupacion::unir(ocupacion::unir(suelo_sucio, tocado), nuevo);
}

void Mundo::terminar_pincelada() {
    pintado_hasta.reset();
    pincelada.reset();
    confirmar_con(std::nullopt);
}

} // namespace tarvel::mundo
