// The scripted brushes: the path brush's position and radius, and the weathering strokes aimed at
// from the options' camera eye, each reported with its repaint times.
#include "tarvel/mundo.hpp"
#include "tarvel/opciones.hpp"
#include "tarvel/programa.hpp"

#include <algorithm>
#include <chrono>
#include <ostream>
#include <vector>

namespace tarvel {
namespace {

// Rays cast along one scripted weathering stroke, both ends included.
constexpr int MUESTRAS_DE_VERDIN = 25;

// One weathering stroke: 25 rays from the eye toward points evenly spaced from its start to its
// end, each hit painted (erased), then the release. Answers the repaint time of every step that
// changed something, in order.
std::vector<std::chrono::nanoseconds> pintar_verdin(mundo::Mundo& m, const Opciones& o,
                                                    const Verdin& v) {
    m.herramienta = mundo::herramientas::Desgaste;
    m.quitando = v.quitar;
    std::vector<std::chrono::nanoseconds> tiempos;
    for (int k = 0; k < MUESTRAS_DE_VERDIN; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(MUESTRAS_DE_VERDIN - 1);
        const glm::vec3 q = (1.0f - t) * v.desde + t * v.hasta;
        const motor::camara::Rayo rayo = o.rayo_guion(q);
        const auto golpe = m.superficie_en_rayo(rayo.origen, rayo.direccion);
        m.pincel_desgaste = golpe;
        if (m.pintar_desgaste(golpe ? std::optional<glm::vec3>(golpe->first) : std::nullopt,
                              v.quitar))
            tiempos.push_back(m.regenerado_en);
    }
    m.terminar_desgaste();
    if (v.soltar) m.pincel_desgaste.reset();
    return tiempos;
}

} // namespace

std::string linea_verdin(const Verdin& v, std::vector<std::chrono::nanoseconds> tiempos) {
    std::sort(tiempos.begin(), tiempos.end());
    const auto ms = [](std::chrono::nanoseconds d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    const double mediana = tiempos.empty() ? 0.0 : ms(tiempos[tiempos.size() / 2]);
    const double peor = tiempos.empty() ? 0.0 : ms(tiempos.back());
    return std::string("verdín: ") + (v.quitar ? "quitado" : "pintado") + " de " +
           en_corchetes(v.desde) + " a " + en_corchetes(v.hasta) + ", " +
           std::to_string(tiempos.size()) + " pasos con cambios; se rehace en " + fijo(mediana, 1) +
           " ms (mediana), " + fijo(peor, 1) + " ms (el peor)";
}

void Opciones::pinceles(mundo::Mundo& m, std::ostream& salida) const {
    if (pincel) {
        m.herramienta = mundo::herramientas::Camino;
        m.pincel = *pincel;
    }
    if (radio) m.radio = *radio;
    for (const Verdin& v : verdin) salida << linea_verdin(v, pintar_verdin(m, *this, v)) << '\n';
}

} // namespace tarvel
