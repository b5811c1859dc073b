// The face stones of the courses: on each face, rows of dressed stones of random length between
// the stones already laid, their vertical joints kept clear of the joints of the course below.
// Where the stones show, some become double-height stones, stacked pairs or pairs with flat ends;
// on a plastered run only the outside face is built, and only where the plaster leaves it bare.
#include "motor/mates.hpp"
#include "muros/kit.hpp"
#include "muros/tramo.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace muros {

using motor::mates::MAX;
using motor::piezas::Pieza;

namespace {

// A stretch of a course that one face fills with stones, and the joints it starts with.
struct Hilera {
    float u;
    float v;
    std::vector<float> juntas;
};

// The joints of the course below, sorted by arc length so that the joint a stone's end must keep
// clear of is found among the few near it. `primera` gives what a scan of the joints in their own
// order would: the first J with |pliegue(e − J)| < escalon, where `pliegue` folds a difference
// into the short way round a closed run of length `vuelta` (0 on an open run). Only joints within
// a whole number of laps (and a margin for rounding) of e are tested, with the same test.
class JuntasDebajo {
public:
    void poner(std::vector<float> lista, float vuelta) {
        juntas = std::move(lista);
        orden.resize(juntas.size());
        for (std::uint32_t i = 0; i < orden.size(); ++i) orden[i] = i;
        lineal = false;
        for (float j : juntas) lineal = lineal || !std::isfinite(j);
        if (lineal) return; // no order to search by: scan them all
        std::stable_sort(orden.begin(), orden.end(), [this](std::uint32_t a, std::uint32_t b) {
            return juntas[a] < juntas[b];
        });
        this->vuelta = vuelta;
    }

    template <class Pliegue>
    std::optional<float> primera(float e, float escalon, const Pliegue& pliegue) const {
        if (lineal) {
            for (float J : juntas)
                if (std::fabs(pliegue(e - J)) < escalon) return J;
            return std::nullopt;
        }
        if (juntas.empty()) return std::nullopt;
        // The laps k for which e − k·vuelta may lie among the joints.
        int k0 = 0, k1 = 0;
        if (vuelta > 0.0f) {
            const float a = std::floor((e - juntas[orden.back()]) / vuelta) - 1.0f;
            const float b = std::ceil((e - juntas[orden.front()]) / vuelta) + 1.0f;
            if (!(a >= -64.0f && b <= 64.0f)) {
                for (float J : juntas)
                    if (std::fabs(pliegue(e - J)) < escalon) return J;
                return std::nullopt;
            }
            k0 = static_cast<int>(a);
            k1 = static_cast<int>(b);
        }
        const float holgura = 0.01f + 1e-5f * (std::fabs(e) + std::fabs(juntas[orden.front()]) +
                                               std::fabs(juntas[orden.back()]) + vuelta);
        std::uint32_t mejor = std::numeric_limits<std::uint32_t>::max();
        for (int k = k0; k <= k1; ++k) {
            const float centro = e - static_cast<float>(k) * vuelta;
            const auto desde =
                std::lower_bound(orden.begin(), orden.end(), centro - escalon - holgura,
                                 [this](std::uint32_t i, float x) { return juntas[i] < x; });
            for (auto it = desde; it != orden.end(); ++it) {
                const float J = juntas[*it];
                if (J > centro + escalon + holgura) break;
                if (*it < mejor && std::fabs(pliegue(e - J)) < escalon) mejor = *it;
            }
        }
        if (mejor == std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
        return juntas[mejor];
    }

private:
    std::vector<float> juntas;
    std::vector<std::uint32_t> orden;
    bool lineal = true;
    float vuelta = 0.0f;
};

// A `sillar_alto` when the stone is hardly longer than high, else a `sillar`.
std::uint32_t desplazamiento(std::uint32_t r, float largo, float alto) {
    return largo < 1.05f * alto ? kit::SILLAR_ALTO + r % 4u : kit::SILLAR + r % 8u;
}

} // namespace

Pieza Tramo::poner_sillar(float cara, float a, float b, float y, float alto,
                          std::uint32_t desplazado, float vuelco, glm::vec3 color) {
    using namespace motor::mates;
    const float o = cara * (medio_grosor + tipo->resalte[0] - 0.08f);
    const auto [pa, da] = trazo.en(a);
    const auto [pb, db] = trazo.en(b);
    const auto [pm, dm] = trazo.en((a + b) / 2.0f);
    const glm::vec2 A = pa + o * perp(da);
    const glm::vec2 B = pb + o * perp(db);
    const glm::vec2 c = normalizar_o(B - A, dm);
    const glm::vec2 M = (A + B) / 2.0f;
    const glm::vec2 F = pm + o * perp(dm);
    // A stone on a curved face sits on the curve, not on its chord.
    const float comba = glm::dot(perp(c), F - M);

    const float salida = piedra_vista ? (tipo->resalte[1] - tipo->resalte[0]) * azar.unidad()
                                      : -0.012f + 0.008f * azar.unidad();
    const float junta = tipo->junta[0] + (tipo->junta[1] - tipo->junta[0]) * azar.unidad();
    const float ladeo = tipo->ladeo;
    const float giro_y = (2.0f * azar.unidad() - 1.0f) * 0.00523598772f * ladeo;
    const float giro_x = (2.0f * azar.unidad() - 1.0f) * 0.00349065848f * ladeo;
    const float giro_z = vuelco + (2.0f * azar.unidad() - 1.0f) * 0.0043633231f * ladeo;

    const float kappa = piedra_vista ? 1.0f : 0.5f;
    const glm::vec2 centro = M + (kappa * comba + cara * salida) * perp(c);
    // The stone's local +z points away from the stroke on both faces.
    const glm::quat media_vuelta =
        cara < 0.0f ? glm::quat(0.0f, 0.0f, 1.0f, 0.0f) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    Pieza p{};
    p.variante = base_juego + desplazado;
    p.posicion = {centro.x, y + alto / 2.0f - 0.03f, centro.y};
    p.escala = {std::max(glm::length(B - A) - junta, 0.06f), std::max(alto - junta, 0.06f), 0.16f};
    p.rotacion = unitario(guinada(c) * sacudida(giro_y, giro_x, giro_z) * media_vuelta);
    p.color = color;
    return p;
}

void Tramo::aparejar() {
    // Room for about one stone per stone-sized patch of face, and for the stones laid before and
    // after these, which end up in front of them in the same list.
    const float caras = con_revoco ? 1.0f : 2.0f;
    const float cuenta =
        caras * (fin - inicio) * coronacion_maxima / (tamano_piedra * alto_piedra) +
        2.0f * (fin - inicio) / tamano_piedra + 64.0f;
    sillares.reserve(std::size_t{motor::mates::a_u32(std::min(cuenta, 65536.0f))} + piezas.size() +
                     refuerzos.size());
    if (con_revoco) {
        aparejar_cara(muro.fuera.value_or(1.0f) < 0.0f ? -1.0f : 1.0f);
        return;
    }
    aparejar_cara(-1.0f);
    aparejar_cara(1.0f);
}

void Tramo::aparejar_cara(float cara) {
    const std::size_t n = hiladas.size();
    const float hondo = sin_revoco ? capa_fina + medio_grosor + 0.015f : medio_grosor;
    const float cara_inicio = con_lado ? inicio_cara(cara, hondo) : inicio;
    const float cara_fin = con_lado ? fin_cara(cara, hondo) : fin;
    const float L = largo;
    // Arc-length differences on a closed run, taken the short way round.
    const auto plegar = [this, L](float d) {
        return cerrado ? motor::mates::resto(d + L / 2.0f, L) - L / 2.0f : d;
    };

    // Rows of every course.
    std::vector<std::vector<Hilera>> hileras(n);
    for (std::size_t k = 0; k < n; ++k) {
        for (std::size_t i = 0; i < tramos[k].size(); ++i) {
            const Tira t = tramos[k][i];
            Hilera r{t.desde + jambas[k][i].inicio, t.hasta - jambas[k][i].fin, {}};
            if (jambas[k][i].inicio > 0.0f) r.juntas.push_back(r.u);
            if (cerrado && t.desde <= 0.001f && t.hasta >= L - 0.001f) {
                // Every ring course starts at another place.
                const float g = 0.618034f * static_cast<float>(k);
                r.u = 2.0f * tamano_piedra * (g - std::floor(g));
                r.v = L + r.u;
            }
            if (con_lado) {
                if (esquinas_lado[k].largo_inicio && t.desde <= inicio + 0.001f) {
                    r.u += *esquinas_lado[k].largo_inicio;
                    r.juntas.push_back(r.u);
                } else if (std::fabs(t.desde - inicio_hiladas) < 0.02f) {
                    r.u = cara_inicio;
                }
                if (esquinas_lado[k].largo_fin && t.hasta >= fin - 0.001f) {
                    r.v -= *esquinas_lado[k].largo_fin;
                } else if (std::fabs(t.hasta - fin_hiladas) < 0.02f) {
                    r.v = cara_fin;
                }
            }
            hileras[k].push_back(std::move(r));
        }
    }

    const float lo = piedra_vista ? tipo->largo_piedra[0] : 0.65f;
    const float hi = piedra_vista ? tipo->largo_piedra[1] : 1.45f;
    const float escalon = 0.28f * tamano_piedra;
    std::vector<std::vector<Tira>> ocupados_hilada(n);
    JuntasDebajo juntas; // the joints of the course below

    // Where the stones show, the first of these that applies: a stone two courses high, a stacked
    // pair, a pair with flat ends meeting in the middle, or an ordinary stone. A failed test's
    // draw stays consumed.
    const auto a_la_vista = [&](std::size_t k, float x, float e) {
        const auto [y, h] = hiladas[k];
        const float l = e - x;
        if (0.22f < l && l < 1.3f * tamano_piedra && k + 1 < n &&
            azar.unidad() < tipo->probabilidades[0]) {
            for (const Hilera& arriba : hileras[k + 1]) {
                const float xa = cerrado ? arriba.u + motor::mates::resto(x - arriba.u, L) : x;
                if (!(arriba.u <= xa - 0.25f && arriba.v >= xa + l + 0.25f)) continue;
                const std::uint32_t r = azar.sacar();
                const glm::vec3 color = tipo->tono(azar);
                const float H = h + hiladas[k + 1].h;
                sillares.push_back(
                    poner_sillar(cara, x, e, y, H, desplazamiento(r, l, H), 0.0f, color));
                ocupados_hilada[k + 1].push_back({xa, xa + l});
                return;
            }
        }
        if (h > 0.24f && l < 1.3f * h && azar.unidad() < tipo->probabilidades[1]) {
            const float f = 0.42f + 0.16f * azar.unidad();
            const std::uint32_t r1 = azar.sacar();
            const glm::vec3 c1 = tipo->tono(azar);
            sillares.push_back(
                poner_sillar(cara, x, e, y, h * f, desplazamiento(r1, l, h * f), 0.0f, c1));
            const std::uint32_t r2 = azar.sacar();
            const glm::vec3 c2 = tipo->tono(azar);
            const float arriba = h * (1.0f - f);
            sillares.push_back(poner_sillar(cara, x, e, y + h * f, arriba,
                                            desplazamiento(r2, l, arriba), 0.0f, c2));
            return;
        }
        if (l > 0.3f && azar.unidad() < tipo->probabilidades[2]) {
            const float m = x + l * (0.38f + 0.24f * azar.unidad());
            const std::uint32_t b = azar.sacar() % 2u;
            const std::uint32_t t1 = kit::SILLAR_TESTA + 2u * b, t2 = t1 + 1u; // +x flat, −x flat
            const glm::vec3 color = tipo->tono(azar);
            const float rho = (0.3f + 0.3f * azar.unidad()) * 0.0174532924f;
            const float delta = (tipo->junta[0] + tipo->junta[1]) / 4.0f - 0.001f;
            // After the half turn of the near face both flat ends still face m.
            sillares.push_back(
                poner_sillar(cara, x, m + delta, y, h, cara < 0.0f ? t2 : t1, rho, color));
            sillares.push_back(
                poner_sillar(cara, m - delta, e, y, h, cara < 0.0f ? t1 : t2, -rho, color * 0.97f));
            return;
        }
        const std::uint32_t r = azar.sacar();
        const glm::vec3 color = tipo->tono(azar);
        sillares.push_back(poner_sillar(cara, x, e, y, h, desplazamiento(r, l, h), 0.0f, color));
    };
    for (std::size_t k = 0; k < n; ++k) {
        const auto [y, h] = hiladas[k];
        std::vector<float> nuevas;
        for (const Hilera& fila : hileras[k]) {
            nuevas.insert(nuevas.end(), fila.juntas.begin(), fila.juntas.end());
            std::vector<Tira> tomadas;
            for (const Tira& t : ocupados_hilada[k]) {
                if (t.desde >= fila.u && t.hasta <= fila.v) tomadas.push_back(t);
            }
            // On a free wall the first stone of an odd course is short, so that the end joints
            // of neighbouring courses differ.
            bool corta = !con_lado && k % 2 == 1;
            float x = fila.u;
            for (int vuelta = 0; vuelta < 100000 && x < fila.v - 0.001f; ++vuelta) {
                const auto tomada = std::find_if(tomadas.begin(), tomadas.end(), [x](Tira t) {
                    return t.desde <= x + 0.02f && t.hasta > x + 0.001f;
                });
                if (tomada != tomadas.end()) {
                    x = tomada->hasta;
                    nuevas.push_back(x);
                    continue;
                }
                float e =
                    x + tamano_piedra * (lo + (hi - lo) * azar.unidad()) * (corta ? 0.55f : 1.0f);
                // Keep clear of the first joint below that lies too near. On a closed run the
                // joint is taken on the lap nearest the stone, so the end never jumps a lap back.
                if (const std::optional<float> J = juntas.primera(e, escalon, plegar)) {
                    const float d = plegar(e - *J);
                    const float cerca = e - d;
                    e = (e < cerca && cerca - escalon > x + 0.12f) ? cerca - escalon
                                                                   : cerca + escalon;
                }
                if (fila.v - e < 0.35f * tamano_piedra) e = fila.v; // no sliver at the row's end
                float siguiente = MAX;
                for (const Tira& t : tomadas) {
                    if (t.desde > x + 0.02f && t.desde < siguiente) siguiente = t.desde;
                }
                if (e > siguiente - 0.2f) e = siguiente;
                e = acortar(x, std::min(e, fila.v));

                if (piedra_vista) {
                    a_la_vista(k, x, e);
                } else if ((zocalo && y < zocalo->alto + 0.21f) || sobre_calva(x, e, y, y + h)) {
                    const glm::vec3 color = tipo->tono(azar);
                    const std::uint32_t r = azar.sacar();
                    sillares.push_back(
                        poner_sillar(cara, x, e, y, h, desplazamiento(r, e - x, h), 0.0f, color));
                }
                nuevas.push_back(e);
                x = e;
                corta = false;
            }
        }
        juntas.poner(std::move(nuevas), cerrado ? L : 0.0f);
    }
}

} // namespace muros
