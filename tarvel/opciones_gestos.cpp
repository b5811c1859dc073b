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

using tarvel::mundo::EnMuro;
using tarvel::mundo::Mundo;
namespace herramientas = tarvel::mundo::herramientas;

// Degrees to radians, as the scripted eye converts its angles.
constexpr float GRADOS = 0.017453292f;

// An optional bool in the debug layout.
std::string bool_opcional(std::optional<bool> b) {
    return alguno(b ? std::optional<std::string>(depurar(*b)) : std::nullopt);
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

// The wall point under the scripted eye's ray toward p, on any building or only on `solo`.
std::optional<EnMuro> muro_guionizado(const Mundo& m, const Opciones& o, glm::vec3 p,
                                      std::optional<std::size_t> solo = std::nullopt) {
    const auto [origen, direccion] = o.rayo_guion(p);
    return m.muro_en_rayo(origen, direccion, solo);
}

// Why the opening shown is refused, as the reports print it.
std::string rechazo_opcional(const Mundo& m) {
    const std::optional<muros::Rechazo> r = m.rechazo_hueco();
    return alguno(r ? std::optional<std::string>(depurar(*r)) : std::nullopt);
}

// Moves the opening being moved over 20 pointer steps from `desde` toward `hasta`, each ray kept
// to building `edificio`. Answers the slowest regeneration seen on a step that hit the wall.
std::chrono::nanoseconds llevar_por(Mundo& m, const Opciones& o, std::size_t edificio,
                                    glm::vec3 desde, glm::vec3 hasta) {
    std::chrono::nanoseconds peor{0};
    for (int k = 1; k <= 20; ++k) {
        const float t = static_cast<float>(k) / 20.0f;
        if (const std::optional<EnMuro> en =
                muro_guionizado(m, o, (1.0f - t) * desde + t * hasta, edificio)) {
            m.mover_hueco(*en);
            peor = std::max(peor, m.regenerado_en);
        }
    }
    return peor;
}

// The opening tool over a wall point: a preview, placed with ",poner".
void hueco_guionizado(Mundo& m, const Opciones& o, const ClicHueco& c, std::ostream& salida) {
    m.herramienta = herramientas::Hueco;
    const std::optional<EnMuro> en = muro_guionizado(m, o, c.punto);
    m.proponer_hueco(en);
    const std::optional<bool> cabe =
        m.propuesta_hueco ? std::optional<bool>(m.propuesta_hueco->cabe) : std::nullopt;
    salida << "hueco: en " << alguno(en ? std::optional<std::string>(depurar(*en)) : std::nullopt)
           << ", propuesto en " << duracion(m.regenerado_en, 1) << " (" << bool_opcional(cabe)
           << ", " << rechazo_opcional(m) << ")\n";
    if (c.poner && m.poner_hueco()) salida << "hueco: puesto\n";
}

// The opening under a wall point pressed and dragged toward another, released with ",soltar".
void llevar_guionizado(Mundo& m, const Opciones& o, const LlevarHueco& l, std::ostream& salida) {
    m.herramienta = herramientas::Hueco;
    m.proponer_hueco(muro_guionizado(m, o, l.desde));
    const std::optional<EnMuro> primero = muro_guionizado(m, o, l.desde);
    if (!primero || !m.empezar_hueco(*primero)) {
        salida << "llevar: no hay hueco en " << en_corchetes(l.desde) << '\n';
        return;
    }
    const std::chrono::nanoseconds peor = llevar_por(m, o, primero->edificio, l.desde, l.hasta);
    salida << "llevar: el edificio, en el peor paso, se rehace en " << duracion(peor, 1) << '\n';
    if (l.soltar) m.soltar_hueco();
}

// The size name of opening k of building b; none when it does not exist.
std::optional<std::string> nombre_del_hueco(const Mundo& m, std::size_t b, std::size_t k) {
    if (!m.existe(tarvel::mundo::Obra::en_hueco(b, k))) return std::nullopt;
    const casas::Hueco& h = m.edificios[b].huecos[k];
    return std::string(tarvel::mundo::nombre_tamano(h.ventana, h.tamano));
}

// One growth step's line: the size held, whether it fits, the time and the measures of the
// opening under the pointer as its building shows it (all 0 when it is not placed there).
std::string linea_crecer(const Mundo& m) {
    std::string tamano;
    if (m.creciendo &&
        m.existe(tarvel::mundo::Obra::en_hueco(m.creciendo->edificio, m.creciendo->hueco))) {
        const casas::Hueco& h = m.edificios[m.creciendo->edificio].huecos[m.creciendo->hueco];
        tamano = tarvel::mundo::nombre_tamano(h.ventana,
                                              carpinteria::Tamano::de_indice(m.creciendo->tamano));
    }
    const std::optional<muros::Rechazo> r = m.rechazo_hueco();
    const std::string cabe = r ? "no cabe (" + depurar(*r) + ")" : "cabe";
    muros::VanoPuesto vano;
    if (m.hueco_apuntado && m.hueco_apuntado->first < m.generadas.size()) {
        const casas::HuecoPuesto* p = tarvel::mundo::puesto_de(m.generadas[m.hueco_apuntado->first],
                                                               m.hueco_apuntado->second);
        if (p && p->vano.puesto) vano = p->vano;
    }
    return "mantener: " + tamano + ", " + cabe + ", rehecha en " + duracion(m.regenerado_en, 1) +
           " (luz " + fijo(vano.ancho, 2) + " m, de " + fijo(vano.alfeizar, 2) + " a " +
           fijo(vano.dintel, 2) + " m, dintel hasta " + fijo(vano.cima, 2) + " m)";
}

// A press held on a wall point: the smallest opening placed and grown, then released (--soltar)
// and dragged toward the destination.
void mantener_guionizado(Mundo& m, const Opciones& o, const MantenerHueco& h, bool soltar,
                         std::ostream& salida) {
    m.herramienta = herramientas::Hueco;
    const std::optional<EnMuro> en = muro_guionizado(m, o, h.punto);
    m.proponer_hueco(en);
    // A refused click drops the preview: its refusal is read first.
    const std::string rechazo = rechazo_opcional(m);
    if (!m.poner_hueco()) {
        salida << "mantener: no cabe en " << en_corchetes(h.punto) << " (" << rechazo << ")\n";
        return;
    }
    salida << "mantener: puesta, la más pequeña\n";
    // Growth stops at the largest size offered, however many steps were asked.
    for (std::uint32_t i = 0; i < h.pasos && m.crecer_hueco(); ++i)
        salida << linea_crecer(m) << '\n';
    if (soltar) {
        m.terminar_crecer();
        const std::optional<std::string> nombre =
            m.hueco_apuntado
                ? nombre_del_hueco(m, m.hueco_apuntado->first, m.hueco_apuntado->second)
                : std::nullopt;
        salida << "mantener: suelta, se queda "
               << alguno(nombre ? std::optional<std::string>(depurar_texto(*nombre)) : std::nullopt)
               << '\n';
    }
    if (h.destino && en) {
        if (m.creciendo) m.terminar_crecer();
        if (m.empezar_hueco(*en)) {
            llevar_por(m, o, en->edificio, h.punto, *h.destino);
            salida << "mantener: llevada a " << en_corchetes(*h.destino) << '\n';
        }
    }
}

// The opening tool over a wall point, picking the opening there into the panel.
void elegir_guionizado(Mundo& m, const Opciones& o, glm::vec3 p, std::ostream& salida) {
    m.herramienta = herramientas::Hueco;
    const std::optional<EnMuro> en = muro_guionizado(m, o, p);
    m.proponer_hueco(en);
    if (!en || !m.hueco_apuntado) {
        salida << "elegir: no hay hueco en " << en_corchetes(p) << '\n';
        return;
    }
    const auto [b, k] = *m.hueco_apuntado;
    m.elegir_hueco(b, k);
    salida << "elegir: el hueco " << k << " del edificio " << b << '\n';
}

// A click of the pointer tool: the object under it selected, with its panel rows.
void puntero_guionizado(Mundo& m, const Opciones& o, glm::vec3 p, std::ostream& salida) {
    m.herramienta = herramientas::Puntero;
    m.al_cambiar_herramienta();
    const auto [origen, direccion] = o.rayo_guion(p);
    const std::optional<tarvel::mundo::Obra> obra = m.obra_en_rayo(origen, direccion);
    m.apuntar(obra);
    std::string filas;
    for (const tarvel::mundo::Fila& f : m.muestras()) {
        if (!filas.empty()) filas += ", ";
        filas += f.nombre;
    }
    salida << "puntero: " << tarvel::mundo::texto(obra) << ", con su panel [" << filas << "]\n";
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
    if (hueco) hueco_guionizado(m, *this, *hueco, salida);
    if (llevar) llevar_guionizado(m, *this, *llevar, salida);
    if (mantener) mantener_guionizado(m, *this, *mantener, soltar, salida);
    if (elegir) elegir_guionizado(m, *this, *elegir, salida);
    if (puntero) puntero_guionizado(m, *this, *puntero, salida);
    pinceles(m, salida);
    editar_tiradores(m, salida); // --fantasma, --seleccion, --mover, --subir, --pendiente
}

} // namespace tarvel
