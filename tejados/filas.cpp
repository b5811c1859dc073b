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

} // namespace tejados
