// The dark core of a wall run: boxes inside the wall, narrower than it, from just below the ground
// (or just above the cuts) up to just under the wall top, so that the joints between the stones
// show dark instead of the far side. Built in passes, each a set of boxes sampled along the run.
#include "muros/relleno.hpp"

#include "motor/mates.hpp"
#include "muros/tramo.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

namespace muros {

using motor::malla::Malla;
using motor::mates::MAX;

void cuadro(Malla& malla, const std::array<glm::vec3, 4>& esquinas, glm::vec3 desde,
            glm::vec3 color) {
    const auto& [p0, p1, p2, p3] = esquinas;
    glm::vec3 n = motor::mates::normal(glm::cross(p1 - p0, p2 - p0));
    const glm::vec3 medio = (p0 + p1 + p2 + p3) / 4.0f;
    std::array<glm::vec3, 4> orden = esquinas;
    if (glm::dot(medio - desde, n) < 0.0f) {
        n = -n;
        orden = {p3, p2, p1, p0};
    }
    const auto v = static_cast<std::uint32_t>(malla.vertices.size());
    for (const glm::vec3& p : orden) malla.vertices.push_back({p, n, color});
    for (const std::uint32_t i : {v, v + 1, v + 2, v, v + 2, v + 3}) malla.indices.push_back(i);
}

std::size_t cuadros_de(std::span<const std::optional<Seccion>> secciones) {
    std::size_t cuadros = 0, racha = 0;
    for (std::size_t i = 0; i <= secciones.size(); ++i) {
        if (i < secciones.size() && secciones[i]) {
            ++racha;
            continue;
        }
        if (racha >= 2) cuadros += 4 * (racha - 1) + 2;
        racha = 0;
    }
    return cuadros;
}

void cajas(Malla& malla, std::span<const std::optional<Seccion>> secciones, glm::vec3 color) {
    const std::size_t cuadros = cuadros_de(secciones);
    malla.reservar(4 * cuadros, 6 * cuadros);

    std::size_t i = 0;
    while (i < secciones.size()) {
        if (!secciones[i]) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j + 1 < secciones.size() && secciones[j + 1]) ++j;
        if (j > i) {
            for (std::size_t k = i; k < j; ++k) {
                const Seccion& a = *secciones[k];
                const Seccion& b = *secciones[k + 1];
                const glm::vec3 desde = (a.centro + b.centro) / 2.0f;
                for (std::size_t l = 0; l < 4; ++l) {
                    const std::size_t m = (l + 1) % 4;
                    cuadro(malla, {a.c[l], b.c[l], b.c[m], a.c[m]}, desde, color);
                }
            }
            cuadro(malla, secciones[i]->c, secciones[i + 1]->centro, color);
            cuadro(malla, secciones[j]->c, secciones[j - 1]->centro, color);
        }
        i = j + 1;
    }
}

namespace {

// No run samples more than this (a wall of some 100 km); only absurd lengths reach it.
constexpr float MUESTRAS_MAXIMAS = 1048576.0f;

using Alto = std::optional<std::pair<float, float>>;

// The lowest the core may start at arc length s, over the run's cuts: above an arch by half its
// ring, above a lintel by half its height; none where a path passes without an arch. Cuts of
// kind `Recto` whose lintel underside lies above `dintel_maximo` are not looked at.
std::optional<float> fondo(const Tramo& t, float s, float dintel_maximo) {
    float bajo = -0.03f;
    const auto sobre_arco = [&](const Arco& a) {
        const float dx = s - a.centro;
        if (std::fabs(dx) < a.radio + 0.12f) {
            const float y = std::sqrt(std::max(a.radio * a.radio - dx * dx, 0.0f)) + a.arranque +
                            a.espesor / 2.0f;
            bajo = std::max(bajo, y);
        }
    };
    const auto cerca = [&](const Hueco& h) { return h.desde - 0.12f < s && s < h.hasta + 0.12f; };
    const bool sin_paso = t.indice_huecos.cada_uno(t.huecos, s, [&](const Hueco& h) {
        if (const Recto* r = recto_de(h)) {
            if (r->dintel > dintel_maximo) return true;
            if (r->arco)
                sobre_arco(*r->arco);
            else if (cerca(h))
                bajo = std::max(bajo, (r->dintel + r->cima) / 2.0f);
        } else if (const auto arco = arco_de(h)) {
            sobre_arco(*arco);
        } else if (cerca(h)) {
            return false; // a path passes here
        }
        return true;
    });
    if (!sin_paso) return std::nullopt;
    return bajo;
}

} // namespace

std::optional<std::pair<float, float>> Tramo::alto_de_relleno(float s) const {
    float arriba;
    if (con_tope) {
        arriba = coronacion(s) - 0.07f;
    } else {
        const std::optional<std::size_t> k = hilada_arriba(s);
        if (!k) return std::nullopt;
        arriba = hiladas[*k].cima() + 0.2f * rebaje;
    }
    const std::optional<float> abajo = fondo(*this, s, MAX);
    if (!abajo || !(*abajo < arriba - 0.02f)) return std::nullopt;
    return std::pair{*abajo, arriba};
}

void Tramo::rellenar() {
    seccionar();
    cajas(resultado.relleno, secciones, COLOR_RELLENO);
}

void Tramo::seccionar() {
    // One pass: the range sampled at most 0.1 apart, a section of width `ancho` wherever `alto`
    // gives a (bottom, top). The sections of all passes go into one list, each pass after a
    // missing section that ends the last box of the pass before: boxing the list gives the boxes
    // of every pass in order.
    secciones.clear();
    const auto pasada = [&](float s0, float s1, float ancho, auto&& alto) {
        const float partes = std::ceil((s1 - s0) / 0.1f);
        const std::uint32_t n =
            std::max(motor::mates::a_u32(std::min(partes, MUESTRAS_MAXIMAS)), 1u);
        secciones.emplace_back();
        for (std::uint32_t i = 0; i <= n; ++i) {
            const float s = s0 + ((s1 - s0) * static_cast<float>(i)) / static_cast<float>(n);
            const Alto a = alto(s);
            if (!a) {
                secciones.emplace_back();
                continue;
            }
            const auto [abajo, arriba] = *a;
            const trazo::Posicion p = trazo.en(s);
            const glm::vec2 lado = (ancho / 2.0f) * motor::mates::perp(p.direccion);
            const glm::vec2 l = p.punto + lado, r = p.punto - lado;
            secciones.push_back(Seccion{
                {glm::vec3(l.x, abajo, l.y), glm::vec3(l.x, arriba, l.y),
                 glm::vec3(r.x, arriba, r.y), glm::vec3(r.x, abajo, r.y)},
                glm::vec3(p.punto.x, (abajo + arriba) / 2.0f, p.punto.y),
            });
        }
    };
    // A span clipped to a height window, kept while something is left of it.
    const auto recortar = [](Alto a, float bajo, float alto) -> Alto {
        if (!a) return a;
        a->first = std::max(a->first, bajo);
        a->second = std::min(a->second, alto);
        if (!(a->first < a->second - 0.02f)) return std::nullopt;
        return a;
    };
    // Under a window's sill: from the cuts below up to 0.07 under the sill.
    const auto bajo_alfeizar = [&](float s, float alfeizar) -> Alto {
        const std::optional<float> abajo = fondo(*this, s, alfeizar + 0.001f);
        if (!abajo) return std::nullopt;
        return std::pair{*abajo, alfeizar - 0.07f};
    };

    float desde, hasta;
    if (con_lado) {
        desde = -0.4f * medio_grosor;
        hasta = largo + 0.4f * medio_grosor;
    } else if (cerrado) {
        desde = 0.0f;
        hasta = largo;
    } else {
        desde = 0.12f;
        hasta = largo - 0.12f;
    }

    if (!con_revoco) {
        pasada(desde, hasta, 0.6f * grosor, [&](float s) { return alto_de_relleno(s); });
    }

    // Behind each bare patch, and under a window's sill inside it.
    for (const revoco::Calva& c : calvas) {
        const float s0 = std::max(c.centro - c.medio_ancho - 0.25f, desde);
        const float s1 = std::min(c.centro + c.medio_ancho + 0.25f, hasta);
        const float bajo = c.altura - c.medio_alto - 0.28f;
        const float alto = c.altura + c.medio_alto + 0.22f;
        pasada(s0, s1, 0.4f * grosor, [&](float s) {
            const Alto a = alto_de_relleno(s);
            if (!a || !(a->first < a->second - 0.02f)) return Alto{};
            return recortar(a, bajo, alto);
        });
        pasada(s0, s1, 0.4f * grosor, [&](float s) {
            for (const RectoEn& r : rectos) {
                const float v = r.recto.alfeizar;
                if (v > 0.2f && r.desde - 0.27f < s && s < r.hasta + 0.27f)
                    return recortar(bajo_alfeizar(s, v), bajo, alto);
            }
            return Alto{};
        });
    }

    // Along the bare base.
    if (zocalo) {
        const float techo_base = zocalo->alto + 0.38f;
        pasada(desde, hasta, 0.4f * grosor, [&](float s) {
            const Alto a = alto_de_relleno(s);
            if (!a || !(a->first < std::min(a->second, techo_base) - 0.02f)) return Alto{};
            return Alto{std::pair{a->first, std::min(a->second, techo_base)}};
        });
    }

    // Under each window's sill.
    if (!con_revoco) {
        for (const RectoEn& r : rectos) {
            const float v = r.recto.alfeizar;
            if (!(v > 0.2f)) continue;
            pasada(r.desde - 0.12f, r.hasta + 0.12f, 0.4f * grosor, [&](float s) {
                const Alto a = bajo_alfeizar(s, v);
                if (!a || !(a->first < a->second - 0.02f)) return Alto{};
                return a;
            });
        }
    }
}

} // namespace muros
