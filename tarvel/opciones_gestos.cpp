// The scripted gestures of the editing tools, replayed on the world a run starts from through the
// same operations the pointer drives, each with its report line.
#include "tarvel/mundo.hpp"
#include "tarvel/opciones.hpp"
#include "tarvel/programa.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <ostream>

namespace tarvel {
namespace {

using tarvel::mundo::Mundo;
namespace herramientas = tarvel::mundo::herramientas;

// Degrees to radians, as the scripted eye converts its angles.
constexpr float GRADOS = 0.017453292f;

// An optional bool in the debug layout.
std::string bool_opcional(std::optional<bool> b) {
    if (!b) return "None";
    return *b ? "Some(true)" : "Some(false)";
}

// A house drag with the house tool, turned with the view in 15° steps, over 20 pointer steps; the
// drag is not released. Answers the slowest step's regeneration.
std::chrono::nanoseconds arrastrar(Mundo& m, const ArrastreCasa& a, float rumbo) {
    m.herramienta = herramientas::Casa;
    const glm::vec2 desde{a.x0, a.z0}, hasta{a.x1, a.z1};
    const float giro = std::round(rumbo / -15.0f) * 15.0f * GRADOS;
    m.empezar_casa(desde, giro);
    std::chrono::nanoseconds peor{0};
    for (int k = 1; k <= 20; ++k) {
        const float t = static_cast<float>(k) / 20.0f;
        m.arrastrar_casa((1.0f - t) * desde + t * hasta);
        peor = std::max(peor, m.regenerado_en);
    }
    return peor;
}

} // namespace

motor::camara::Rayo Opciones::rayo_guion(glm::vec3 p) const {
    const glm::vec3 ojo = camara.ojo();
    const glm::vec3 d = p - ojo;
    const float l = glm::length(d);
    return {ojo, l > 0.0f ? d / l : glm::vec3(0.0f)};
}

void Opciones::gestos(Mundo& m, std::ostream& salida) const {
    if (arrastre) {
        const std::chrono::nanoseconds peor = arrastrar(m, *arrastre, camara.rumbo);
        salida << "arrastre: la casa, en el peor paso, se rehace en " << duracion(peor, 1) << '\n';
    }
    if (tejado) {
        m.herramienta = herramientas::Tejado;
        m.proponer_tejado(glm::vec2(tejado->x, tejado->z));
        const std::optional<bool> cabe =
            m.propuesta ? std::optional<bool>(m.propuesta->cabe) : std::nullopt;
        salida << "tejado: propuesto en " << duracion(m.regenerado_en, 1) << " ("
               << bool_opcional(cabe) << ")\n";
        if (tejado->poner && m.poner_tejado())
            salida << "tejado: puesto; " << m.muros.size() << " muros y " << m.edificios.size()
                   << " edificios\n";
    }
}

} // namespace tarvel
