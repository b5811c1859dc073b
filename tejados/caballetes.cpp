#include "tejados/caballetes.hpp"

#include "motor/mates.hpp"
#include "muros/azar.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <unordered_map>

namespace tejados {
namespace {

using motor::mates::acotar;
using motor::mates::cruz;

// The salt of a run's stream.
constexpr std::uint64_t SAL_CABALLETE = 0xc3910c8d016b07d6ull;

// A run longer than this is no roof's: its caps are not laid (and a cut list that long would
// stall where adding a cap's length to a float no longer moves it).
constexpr float LARGO_MAXIMO = 1.0e5f;

// The hips of one stage, appended to `r`; `seguidas` maps a vertex id to the run it last
// extended, so that an unflagged corner's hip goes on through later stages as one run.
void limas(const Cubierta& c, const esqueleto::Etapa& etapa, std::vector<Caballete>& r,
           std::unordered_map<std::uint32_t, std::size_t>& seguidas) {
    const std::vector<esqueleto::Arista>& aristas = c.esqueleto.aristas;
    const std::size_t m = etapa.vertices.size();
    const std::size_t e = etapa.aristas.size();
    if (e == 0) return;
    const float t0 = etapa.desde > 0.0f ? etapa.desde : -0.03f - (c.mitad + c.vuelo);
    const float t1 = etapa.hasta;
    if (!std::isfinite(t1) || !(t0 <= t1)) return;
    for (std::size_t k = 0; k < m; ++k) {
        const std::uint32_t ip = etapa.aristas[(k + e - 1) % e];
        const std::uint32_t iq = etapa.aristas[k % e];
        if (ip >= aristas.size() || iq >= aristas.size()) continue;
        const esqueleto::Arista& p = aristas[ip];
        const esqueleto::Arista& q = aristas[iq];
        const esqueleto::Vertice& v = etapa.vertices[k];
        const float giro = cruz(p.direccion, q.direccion);
        const bool esquina = (v.marca & 1) != 0;
        // Flagged convex corners qualify, unflagged ones only where the front turns sharply;
        // never valleys nor corners next to a gable.
        const bool agudo = giro > 0.0f && glm::dot(p.normal, q.normal) < -0.5f;
        if (!(esquina || agudo) || !(p.peso > 0.0f) || !(q.peso > 0.0f) || !(giro > 0.001f)) {
            continue;
        }
        const glm::vec2 inicio = v.en(t0);
        const glm::vec2 fin = v.en(t1);
        if (!(glm::distance(inicio, fin) >= 0.001f)) continue;
        if (!esquina) {
            const auto s = seguidas.find(v.id);
            if (s != seguidas.end()) {
                Caballete& previo = r[s->second];
                if (previo.arista_a == ip && previo.arista_b == iq &&
                    glm::distance(previo.fin, inicio) < 0.001f) {
                    previo.fin = fin;
                    previo.hasta = t1;
                    continue;
                }
            }
            seguidas[v.id] = r.size();
        }
        r.push_back({inicio, fin, ip, iq, t0, t1});
    }
}

// The surface along a run: plan point, time and the point on the roof at fraction s.
struct Recorrido {
    const Cubierta& c;
    const Caballete& k;

    glm::vec2 plano(float s) const { return k.inicio + s * (k.fin - k.inicio); }
    float tiempo(float s) const { return k.desde + s * (k.hasta - k.desde); }
    glm::vec3 punto(float s) const {
        const glm::vec2 p = plano(s);
        return {p.x, c.base + c.perfil.en(c.perfil.alturas, tiempo(s)) + c.combado.h(p.x, p.y),
                p.y};
    }
};

} // namespace

std::vector<Caballete> caballetes(const Cubierta& cubierta) {
    std::vector<Caballete> r;
    std::unordered_map<std::uint32_t, std::size_t> seguidas;
    for (const esqueleto::Etapa& etapa : cubierta.esqueleto.etapas) {
        limas(cubierta, etapa, r, seguidas);
    }
    const std::vector<esqueleto::Arista>& aristas = cubierta.esqueleto.aristas;
    const auto inclinada = [&](std::uint32_t a) {
        return a < aristas.size() && aristas[a].peso > 0.0f;
    };
    for (const esqueleto::Cumbrera& c : cubierta.esqueleto.cumbreras) {
        if (c.arista_a == c.arista_b || !inclinada(c.arista_a) || !inclinada(c.arista_b)) continue;
        const glm::vec2 d = motor::mates::direccion(c.fin - c.inicio);
        r.push_back(
            {c.inicio - 0.02f * d, c.fin + 0.02f * d, c.arista_a, c.arista_b, c.tiempo, c.tiempo});
    }
    return r;
}

void poner_caballetes(const Cubierta& cubierta, std::vector<motor::piezas::Pieza>& piezas,
                      std::uint64_t semilla, std::uint32_t n, const Paleta& paleta) {
    const std::vector<Caballete> tramos = caballetes(cubierta);
    const bool con_apice = cubierta.apice().has_value();
    const Perfil& perfil = cubierta.perfil;
    const std::vector<esqueleto::Arista>& aristas = cubierta.esqueleto.aristas;

    for (std::size_t j = 0; j < tramos.size(); ++j) {
        const Caballete& k = tramos[j];
        const Recorrido x{cubierta, k};
        muros::azar::Azar azar = muros::azar::Azar::nuevo(
            muros::azar::splitmix64((j * 0xd1b54a32d192ed03ull) ^ semilla ^ SAL_CABALLETE));
        float largo = 0.0f;
        for (int i = 0; i < 8; ++i) {
            largo += glm::distance(x.punto(static_cast<float>(i + 1) / 8.0f),
                                   x.punto(static_cast<float>(i) / 8.0f));
        }
        if (!(largo >= 0.05f) || !(largo < LARGO_MAXIMO)) continue;

        // Cuts about 0.4 apart, stretched so the caps share the whole run.
        std::vector<float> cortes{0.0f, 0.4f * azar.entre(0.85f, 1.15f)};
        while (cortes.back() < largo - 0.16000001f) {
            cortes.push_back(cortes.back() + 0.4f * azar.entre(0.85f, 1.15f));
        }
        const float total = std::max(cortes.back(), 0.001f);
        for (float& c : cortes) c /= total;

        const std::uint32_t lado[2] = {std::min(k.arista_a, k.arista_b),
                                       std::max(k.arista_a, k.arista_b)};
        for (std::size_t i = 0; i + 1 < cortes.size(); ++i) {
            const glm::vec3 a = x.punto(cortes[i]);
            const glm::vec3 b = x.punto(cortes[i + 1]);
            const float l = glm::distance(a, b);
            if (!(l >= 0.02f)) continue;
            const glm::vec3 d = (b - a) / l;

            const float s = (cortes[i] + cortes[i + 1]) / 2.0f;
            const glm::vec2 m = x.plano(s);
            const float tm = x.tiempo(s);
            const float ym =
                cubierta.base + perfil.en(perfil.alturas, tm) + cubierta.combado.h(m.x, m.y);
            // Caps shrink towards an apex as the courses do.
            const float f = escala_de_fila(perfil.distancia(tm), con_apice);
            const float kappa = 1.0f - 0.4f * (1.0f - f) / 0.66f;
            const float grueso = 0.03f * kappa;
            const float holgura = 0.026f * kappa * 2.2f + 0.05f;

            // Each face's normal, and the direction down it square to the joint.
            const float sigma = perfil.en(perfil.pendientes, tm);
            const glm::vec2 g = gradiente(cubierta.combado, m);
            glm::vec3 normal[2];
            glm::vec3 abajo[2];
            for (int q = 0; q < 2; ++q) {
                const glm::vec2 pendiente = sigma * aristas[lado[q]].normal + g;
                normal[q] = motor::mates::normal({-pendiente.x, 1.0f, -pendiente.y});
                abajo[q] =
                    motor::mates::normalizar_o(glm::cross(normal[q], d), {0.0f, -1.0f, 0.0f});
                if (abajo[q].y > 0.0f) abajo[q] = -abajo[q];
            }
            // The lap: the slate on the first face rests its lower edge on the top of the other,
            // which runs up under it.
            const float e = glm::dot(normal[0], normal[1]);
            const float p0 = glm::dot(normal[1], abajo[0]);
            const float p1 = glm::dot(normal[0], abajo[1]);
            const float desvio[2] = {
                std::fabs(p0) > 0.02f ? ((grueso + holgura) - holgura * e) / p0 : 0.0f,
                std::fabs(p1) > 0.02f ? (holgura - (grueso + holgura) * e) / p1 : 0.0f};

            const float hueco = azar.entre(0.003f, 0.008f);
            for (int q = 0; q < 2; ++q) {
                const float ancho = azar.entre(0.95f, 1.05f);
                const float alfa = azar.entre(-0.025f, 0.025f);
                const float beta = azar.entre(-0.012f, 0.012f);
                const float delta = azar.entre(-0.008f, 0.008f);
                const std::uint32_t r = azar.sacar();
                const float w = std::sqrt(f) * 0.22f * ancho;
                const glm::vec3 p = glm::vec3(m.x, ym, m.y) +
                                    normal[q] * (holgura + grueso / 2.0f) +
                                    abajo[q] * (desvio[q] + w / 2.0f);
                const glm::quat marco =
                    motor::mates::de_marco(glm::cross(normal[q], abajo[q]), normal[q], abajo[q]);
                motor::piezas::Pieza pieza;
                pieza.variante = n + r % std::max(n, 1u);
                pieza.posicion = p;
                pieza.escala = {l - hueco, grueso, w};
                pieza.rotacion =
                    motor::mates::unitario(marco * motor::mates::sacudida(alfa, beta, delta));
                pieza.color = 0.85f * cubierta.tono_en(p, azar, paleta);
                piezas.push_back(pieza);
            }
        }
    }
}

} // namespace tejados
