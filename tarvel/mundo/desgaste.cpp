// The weathering brush: dabs of moss laid along the pointer's way onto every wall and building
// within reach, measured against each object's layers as they were when the stroke first changed
// it; walls regenerated, buildings only repainted.
#include "tarvel/mundo.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace tarvel::mundo {

namespace {

// A farther pointer step than this many radii starts afresh instead of being filled with dabs.
constexpr float HUECO_MAXIMO = 3.0f;
// Dab spacing, in radii.
constexpr float PASO_DE_TOQUE = 0.25f;
// The most dabs one step lays: a gap under 3 radii at a quarter radius each.
constexpr double TOQUES_MAXIMOS = 12.0;
// Reach above a building's roof top or a wall's highest point, beyond the radius (metres).
constexpr float ALCANCE_ARRIBA = 0.5f;
// Horizontal reach round a building's outline box, beyond the radius (metres).
constexpr float ALCANCE_EDIFICIO = 0.9f;
// Horizontal reach from a wall's axis, beyond the radius and half the thickness (metres).
constexpr float ALCANCE_MURO = 0.5f;

bool finito3(glm::vec3 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The outline the candidate test reads: the shown one, or the kept own result's when the shown
// one was emptied (a building that cannot stand keeps no ground but can still be painted).
const casas::Generada* con_planta(const Mundo& m, std::size_t i) {
    if (i < m.generadas.size() && !m.generadas[i].planta.empty()) return &m.generadas[i];
    if (i < m.propias.size() && !m.propias[i].planta.empty()) return &m.propias[i];
    return nullptr;
}

bool edificio_alcanza(const casas::Generada& g, glm::vec3 c, float radio) {
    if (!(g.cima.y + radio + ALCANCE_ARRIBA >= c.y)) return false;
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const glm::vec2 p : g.planta) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const float r = radio + ALCANCE_EDIFICIO;
    return c.x >= lo.x - r && c.x <= hi.x + r && c.z >= lo.y - r && c.z <= hi.y + r;
}

bool muro_alcanza(const Mundo& m, std::size_t i, glm::vec3 c, float radio) {
    const muros::Muro& w = m.muros[i];
    float alto = 0.0f;
    for (const float a : w.alturas) alto = std::max(alto, a);
    if (!(alto + radio + ALCANCE_ARRIBA >= c.y)) return false;
    const std::vector<glm::vec2> eje = m.eje(i);
    const glm::vec2 p(c.x, c.z);
    return distancia_a_eje(eje, p, p) < radio + ALCANCE_MURO + 0.5f * w.grosor;
}

} // namespace

muros::desgaste::Desgaste* Mundo::desgaste_de(const Obra& obra) {
    return const_cast<muros::desgaste::Desgaste*>(std::as_const(*this).desgaste_de(obra));
}

const muros::desgaste::Desgaste* Mundo::desgaste_de(const Obra& obra) const {
    switch (obra.tipo) {
    case Obra::Tipo::Muro:
        return obra.indice < muros.size() ? &muros[obra.indice].desgaste : nullptr;
    case Obra::Tipo::Edificio:
        return obra.indice < edificios.size() ? &edificios[obra.indice].desgaste : nullptr;
    default:
        return nullptr;
    }
}

bool Mundo::pintar_desgaste(std::optional<glm::vec3> punto, bool quitar) {
    if (!pincelada_desgaste) pincelada_desgaste = desgaste::Pincelada{};
    if (!punto || !finito3(*punto)) {
        pincelada_desgaste->ultimo.reset();
        return false;
    }
    if (!std::isfinite(radio) || !(radio > 0.0f)) return false;
    const auto t0 = std::chrono::steady_clock::now();
    const glm::vec3 p = *punto;
    desgaste::Pincelada& trazo = *pincelada_desgaste;
    glm::vec3 inicio = p;
    if (trazo.ultimo) {
        const glm::vec3 d = p - *trazo.ultimo;
        if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) < HUECO_MAXIMO * radio) {
            inicio = *trazo.ultimo;
        }
    }
    trazo.ultimo = p;

    const glm::vec3 d = p - inicio;
    const double hueco = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    const double n =
        std::clamp(std::ceil(hueco / (double(PASO_DE_TOQUE) * radio)), 1.0, TOQUES_MAXIMOS);
    const auto toques = static_cast<int>(n);

    // The layers each object had before the stroke first changed it, or its layers now.
    const auto antes_de = [&](const Obra& obra,
                              const muros::desgaste::Desgaste& ahora) -> muros::desgaste::Capas {
        for (const auto& [o, capas] : trazo.tocados)
            if (o == obra) return capas;
        return ahora.capas;
    };
    std::vector<Obra> cambiados;
    const auto dar = [&](const Obra& obra, glm::vec3 c) {
        muros::desgaste::Desgaste* w = desgaste_de(obra);
        if (!w) return;
        const muros::desgaste::Capas previas = w->capas;
        if (!w->pintar(c, quitar, antes_de(obra, *w), radio)) return;
        if (std::none_of(trazo.tocados.begin(), trazo.tocados.end(),
                         [&](const auto& t) { return t.first == obra; }))
            trazo.tocados.emplace_back(obra, previas);
        if (std::find(cambiados.begin(), cambiados.end(), obra) == cambiados.end())
            cambiados.push_back(obra);
    };
    for (int k = 1; k <= toques; ++k) {
        const glm::vec3 c = inicio + d * (static_cast<float>(k) / static_cast<float>(toques));
        if (c.y >= -radio) {
            for (std::size_t i = 0; i < edificios.size(); ++i) {
                const casas::Generada* g = con_planta(*this, i);
                if (g && edificio_alcanza(*g, c, radio)) dar(Obra::edificio(i), c);
            }
        }
        for (std::size_t i = 0; i < muros.size(); ++i)
            if (muro_alcanza(*this, i, c, radio)) dar(Obra::muro(i), c);
    }

    const glm::vec3 lo = glm::min(inicio, p) - glm::vec3(radio);
    const glm::vec3 hi = glm::max(inicio, p) + glm::vec3(radio);
    for (const Obra& obra : cambiados) {
        if (obra.tipo == Obra::Tipo::Muro)
            regenerar(obra.indice);
        else
            repintar_edificio(obra.indice, lo, hi);
    }
    regenerado_en = std::chrono::steady_clock::now() - t0;
    return !cambiados.empty();
}

void Mundo::terminar_desgaste() {
    pincelada_desgaste.reset();
    confirmar_con(std::nullopt);
}

} // namespace tarvel::mundo
