#include "casas/corredor.hpp"

#include "casas/medidas.hpp"
#include "motor/mates.hpp"
#include "muros/trazo.hpp"
#include "tejados/esqueleto.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <span>

namespace casas::corredor {

namespace {

// Even-odd crossing test; an outline of fewer than two points contains nothing.
bool dentro(std::span<const glm::vec2> c, glm::vec2 q) {
    bool in = false;
    const std::size_t n = c.size();
    if (n < 2) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 a = c[i];
        const glm::vec2 b = c[(i + 1) % n];
        if ((q.y < a.y) != (q.y < b.y) && q.x < a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y))
            in = !in;
    }
    return in;
}

// Where the passage ends inside building `e`, walking from p along d: the first of 71 steps of
// 0.2 m at which the test width across n fits inside the wall's inner face, else the projection
// of the outline's centre on the walk (never behind p).
glm::vec2 alcanzar(const Edificio& e, glm::vec2 p, glm::vec2 d, glm::vec2 n) {
    const std::vector<glm::vec2> c = e.contorno().puntos;
    const float signo = tejados::esqueleto::area_poligono(c) >= 0.0f ? 1.0f : -1.0f;
    const std::vector<glm::vec2> dentro_muro = desplazar(c, signo, -0.25f);
    const float medio = 0.5f * ANCHO_PRUEBA;
    for (int i = 0; i <= 70; ++i) {
        const glm::vec2 h = p + (0.2f * static_cast<float>(i)) * d;
        const glm::vec2 t = h + 0.25f * d;
        if (dentro(dentro_muro, t + medio * n) && dentro(dentro_muro, t - medio * n)) return h;
    }
    if (c.empty()) return p;
    glm::vec2 centro(0.0f);
    for (const glm::vec2 q : c) centro += q;
    centro /= static_cast<float>(c.size());
    return p + std::max(glm::dot(centro - p, d), 0.0f) * d;
}

bool sano(glm::vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= muros::trazo::LIMITE &&
           std::fabs(p.y) <= muros::trazo::LIMITE;
}

} // namespace

std::optional<Edificio> entre(const Edificio& a, const Edificio& b, std::uint64_t semilla,
                              glm::vec2 pa, glm::vec2 pb) {
    if (!sano(pa) || !sano(pb)) return std::nullopt;
    if (!std::isfinite(a.alto) || !std::isfinite(b.alto)) return std::nullopt;
    const float alto_menor = std::min(a.alto, b.alto);
    const float largo = glm::length(pb - pa);
    const float inverso = 1.0f / largo;
    if (!std::isnormal(inverso)) return std::nullopt;
    const glm::vec2 u = (pb - pa) * inverso;
    const glm::vec2 n = motor::mates::perp(u);

    const glm::vec2 qa = alcanzar(a, pa, -u, n);
    const glm::vec2 qb = alcanzar(b, pb, u, n);
    if (glm::distance(qa, qb) < 2.5f) return std::nullopt;

    const glm::vec2 o = (0.5f * ANCHO) * n;
    std::vector<glm::vec2> planta{qa - o, qb - o, qb + o, qa + o};
    if (tejados::esqueleto::area_poligono(planta) < 0.0f)
        std::reverse(planta.begin(), planta.end());

    Edificio w;
    w.planta = std::move(planta);
    w.es_esquina.assign(4, true);
    w.tejado.color = a.tejado.color;
    w.revoco = a.revoco;
    w.piedra = a.piedra;
    w.sin_revoco = a.sin_revoco;
    const bool almenas = a.remate == Remate::Almenas && b.remate == Remate::Almenas;
    w.remate = almenas ? Remate::Almenas : Remate::Ninguno;
    w.semilla = semilla;
    w.alto = 2.6f;
    w.hundido = 0.0f;
    w.pinones_en_los_cortos();

    // The pitch of a default cover over the wing, then the rise of the cover it will have.
    w.tejado.pendiente = w.cubierta_con(0, 0.0f).pendiente();
    const tejados::Cubierta cubierta =
        w.tejado.pendiente < 1.0f ? w.cubierta_con(1, 0.0f) : w.cubierta_con(2, w.tejado.pendiente);
    if (w.tejado.pendiente < 1.0f) w.tejado.pendiente = 0.0f;

    // What stands above the walls: the roof's rise, or a 2.6 m wall's battlements.
    float encima = cubierta.alto;
    if (almenas) {
        const remate::Medidas m = remate::Medidas::de(2.6f);
        encima =
            m.decimo + (m.alto_merlon + (m.alto_antepecho + (m.alto_cornisa + m.alto_mensulas)));
    }

    const float alzado = alto_menor - 0.6f - encima;
    if (alto_menor >= 7.0f && alzado - 2.6f >= 2.5f) {
        w.alto = alzado;
        w.hundido = alzado - 2.6f;
    } else {
        w.alto = std::max(std::min(alto_menor - 0.3f, 2.3f), 2.2f);
        w.hundido = 0.0f;
    }
    return w;
}

} // namespace casas::corredor
