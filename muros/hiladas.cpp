// The course range of a run, the slot test and the course runs `tramos`.
#include "motor/mates.hpp"
#include "muros/tramo.hpp"

#include <algorithm>
#include <cmath>

namespace muros {

using motor::mates::MAX;

bool Tramo::cabe(float s, std::size_t k) const {
    if (cerrado) s = motor::mates::resto(s, largo);
    return cabe_bajo(s, k, coronacion(s));
}

bool Tramo::cabe_bajo(float s, std::size_t k, float tope) const {
    const Hilada& c = hiladas[k];
    // Beyond the ends of a side, courses go on only on alternate courses: the stones of two
    // sides meeting at a corner interlock.
    if (con_lado && !(con_tope && c.y >= techo - 0.001f)) {
        if (s < inicio_hiladas && k % 2 != 0) return false;
        if (s > fin_hiladas && k % 2 == 0) return false;
    }
    if (con_tope ? !(c.y + c.h <= tope + 0.001f) : !(c.y + c.h / 2.0f <= tope)) return false;
    for (const auto& [desde, hasta] : junto.dentro) {
        if (desde < s && s < hasta) return false;
    }
    return indice_huecos.cada_uno(huecos, s, [&](const Hueco& h) { return h.deja(s, c.y, c.h); });
}

void IndiceHuecos::poner(const std::vector<Hueco>& huecos) {
    // A cut's reach, and a margin for the rounding of the tests made against it.
    struct Alcance {
        float lo, hi;
    };
    std::vector<Alcance> alcances;
    alcances.reserve(huecos.size());
    siempre.clear();
    celdas.clear();
    float lo = MAX, hi = -MAX;
    for (std::uint32_t i = 0; i < huecos.size(); ++i) {
        const Hueco& h = huecos[i];
        // A measure that is not finite: the cut is tested everywhere.
        bool vale = std::isfinite(h.desde) && std::isfinite(h.hasta);
        Alcance a{std::min(h.desde, h.hasta), std::max(h.desde, h.hasta)};
        const auto juntar = [&](float x0, float x1) {
            vale = vale && std::isfinite(x0) && std::isfinite(x1);
            a.lo = std::min({a.lo, x0, x1});
            a.hi = std::max({a.hi, x0, x1});
        };
        if (const std::optional<Arco> arco = arco_de(h)) {
            vale = vale && std::isfinite(arco->arranque);
            const float r = std::fabs(arco->radio) + std::max(std::fabs(arco->espesor), 0.12f);
            juntar(arco->centro - r, arco->centro + r);
        }
        if (const Recto* r = recto_de(h); r && r->dintel_largo)
            juntar(r->dintel_largo->first, r->dintel_largo->second);
        const float margen = 0.13f + 1e-5f * std::max(std::fabs(a.lo), std::fabs(a.hi));
        a = {a.lo - margen, a.hi + margen};
        if (!vale || !std::isfinite(a.lo) || !std::isfinite(a.hi)) {
            siempre.push_back(i);
            a = {MAX, -MAX};
        } else {
            lo = std::min(lo, a.lo);
            hi = std::max(hi, a.hi);
        }
        alcances.push_back(a);
    }
    cuantos = huecos.size();
    if (!(lo <= hi)) {
        origen = 1.0f, final = 0.0f; // nothing indexed: no s falls in
        return;
    }
    const std::size_t n = std::min<std::size_t>(2 * huecos.size() + 1, 1u << 16);
    origen = lo;
    final = hi;
    paso = std::max((hi - lo) / static_cast<float>(n), 1e-3f);
    celdas.resize(n);
    const auto celda = [&](float x) {
        return static_cast<std::size_t>(
            std::clamp((x - origen) / paso, 0.0f, static_cast<float>(n - 1)));
    };
    for (std::uint32_t i = 0; i < alcances.size(); ++i) {
        if (alcances[i].lo > alcances[i].hi) continue;
        for (std::size_t c = celda(alcances[i].lo), f = celda(alcances[i].hi); c <= f; ++c)
            celdas[c].push_back(i);
    }
}

std::optional<std::size_t> Tramo::hilada_arriba(float s) const {
    if (cerrado) s = motor::mates::resto(s, largo);
    const float tope = coronacion(s);
    for (std::size_t k = hiladas.size(); k-- > 0;) {
        if (cabe_bajo(s, k, tope)) return k;
    }
    return std::nullopt;
}

namespace {

// How far the courses of a side reach into its corner before the corner bond takes over.
float alcance(float medio_grosor, float theta, float phi) {
    const float a = medio_grosor / std::sin(theta);
    const float b =
        std::cos(theta) <= 0.001f ? MAX : medio_grosor * std::tan(phi) / std::cos(theta);
    return std::min(a, b);
}

// How far a face at depth h reaches past the end of a side, for a face offset q.
float extension(float h, float q, float theta, float phi) {
    const float c1 = std::cos(theta) <= 0.001f
                         ? MAX
                         : (h * std::tan(phi) + q * std::sin(theta)) / std::cos(theta);
    return std::max(std::min((h - q * std::cos(theta)) / std::sin(theta), c1), -h * std::tan(phi));
}

} // namespace

float Tramo::inicio_cara(float lado, float hondo) const {
    if (!con_lado) return inicio;
    const float o = lado * medio_grosor;
    const float q = giro_inicio < 0.0f ? -o : o;
    return std::min(extension(hondo, q, theta_inicio, phi_inicio),
                    extension(hondo, 0.0f, theta_inicio, phi_inicio));
}

float Tramo::fin_cara(float lado, float hondo) const {
    if (!con_lado) return fin;
    const float o = lado * medio_grosor;
    const float q = giro_fin > 0.0f ? o : -o;
    return std::max(largo - extension(hondo, q, theta_fin, phi_fin),
                    largo - extension(hondo, 0.0f, theta_fin, phi_fin));
}

void Tramo::trazar() {
    indice_huecos.poner(huecos);
    if (con_lado) {
        inicio_hiladas = alcance(medio_grosor, theta_inicio, phi_inicio);
        fin_hiladas = largo - alcance(medio_grosor, theta_fin, phi_fin);
    } else {
        inicio_hiladas = inicio;
        fin_hiladas = fin;
    }

    // Each course is walked in 0.05 m steps; where the slot test changes, six halvings find the
    // change. The step count is bounded so that no float comparison can keep a loop alive.
    const auto pasos_max =
        static_cast<std::size_t>(motor::mates::a_i64((fin - inicio) / 0.05f)) + 4;
    tramos.assign(hiladas.size(), {});
    // Every course is walked from the same start in the same steps: the wall top at each step is
    // kept rather than worked out again for each course.
    MemoriaS<float> tope(pasos_max);
    for (std::size_t k = 0; k < hiladas.size(); ++k) {
        const auto cabe_aqui = [&](float s) {
            if (cerrado) s = motor::mates::resto(s, largo);
            return cabe_bajo(s, k, tope(s, [this](float x) { return coronacion(x); }));
        };
        std::vector<Tira>& lista = tramos[k];
        float s = inicio;
        for (std::size_t vuelta = 0; s < fin - 0.001f && vuelta <= 4 * pasos_max; ++vuelta) {
            const bool c = cabe_aqui(s);
            float e = fin;
            float t = s;
            for (std::size_t i = 0; i <= pasos_max; ++i) {
                t += 0.05f;
                if (!(t < fin)) break;
                if (cabe_aqui(t) != c) {
                    float lo = std::max(t - 0.05f, s), hi = t;
                    for (int j = 0; j < 6; ++j) {
                        const float m = (lo + hi) / 2.0f;
                        if (cabe_aqui(m) != c)
                            hi = m;
                        else
                            lo = m;
                    }
                    e = hi;
                    break;
                }
            }
            if (e - s > 0.02f && c) lista.push_back({s, e});
            if (!(e > s)) break;
            s = e;
        }
        // On a closed run the first and last stretches meet across the seam.
        if (cerrado && lista.size() >= 2 && lista.front().desde <= 0.001f &&
            lista.back().hasta >= fin - 0.001f) {
            lista.back().hasta = lista.front().hasta + largo;
            lista.erase(lista.begin());
        }
    }
}

} // namespace muros
