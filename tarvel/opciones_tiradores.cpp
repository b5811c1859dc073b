// The scripted handle edits of the command line: the ghost point, the picked handles and the
// drags of a ground handle, a height handle and the roof-top handle, each through the world
// operations the pointer drives, with its report line.
#include "tarvel/mundo.hpp"
#include "tarvel/opciones.hpp"
#include "tarvel/programa.hpp"

#include <chrono>
#include <cmath>
#include <glm/geometric.hpp>
#include <optional>
#include <ostream>
#include <utility>

namespace tarvel {
namespace {

using tarvel::mundo::Mundo;
using tarvel::mundo::Obra;
using tarvel::mundo::Tirador;
using TipoTirador = Tirador::Tipo;

// Where the view ray through a capture pixel meets the ground, when it goes down.
std::optional<glm::vec2> al_suelo(const motor::camara::Camara& camara, glm::vec2 tamano,
                                  glm::vec2 pixel) {
    const motor::camara::Rayo r =
        camara.rayo(glm::vec2(2.0f * pixel.x / tamano.x - 1.0f, 1.0f - 2.0f * pixel.y / tamano.y),
                    tamano.x / tamano.y);
    if (!(r.direccion.y < -0.0001f)) return std::nullopt;
    const float t = r.origen.y / r.direccion.y;
    return glm::vec2(r.origen.x - r.direccion.x * t, r.origen.z - r.direccion.z * t);
}

// The selected object's handle at point i: its ground handle, or with `altura` its height handle
// (walls and fences only). None for a tree, an opening or no selection.
std::optional<Tirador> de_la_seleccion(const Mundo& m, std::size_t i, bool altura) {
    if (!m.seleccion) return std::nullopt;
    const std::size_t o = m.seleccion->indice;
    switch (m.seleccion->tipo) {
    case Obra::Tipo::Muro:
        return Tirador::de(altura ? TipoTirador::AltoMuro : TipoTirador::PieMuro, o, i);
    case Obra::Tipo::Valla:
        return Tirador::de(altura ? TipoTirador::AltoValla : TipoTirador::PieValla, o, i);
    case Obra::Tipo::Edificio:
        if (altura) return std::nullopt;
        return Tirador::de(TipoTirador::Esquina, o, i);
    default:
        return std::nullopt;
    }
}

// Whether the handle names a point its object has (a height handle: a point with a height).
bool tiene_punto(const Mundo& m, const Tirador& t) {
    const Obra obra = t.de_obra();
    if (!m.existe(obra)) return false;
    const bool altura = t.papel() == Tirador::Papel::Altura;
    switch (obra.tipo) {
    case Obra::Tipo::Muro:
        return t.punto < m.muros[obra.indice].puntos.size() &&
               (!altura || t.punto < m.muros[obra.indice].alturas.size());
    case Obra::Tipo::Valla:
        return t.punto < m.vallas[obra.indice].puntos.size() &&
               (!altura || t.punto < m.vallas[obra.indice].alturas.size());
    case Obra::Tipo::Edificio:
        return t.punto < m.edificios[obra.indice].planta.size();
    default:
        return false;
    }
}

// The height at which the roof tool shows a handle of the building; none when it is not listed.
std::optional<float> alto_de(const Mundo& m, const Tirador& t) {
    for (const auto& [u, p] : m.tiradores_de(t.de_obra(), mundo::herramientas::Tejado)) {
        if (u == t) return p.y;
    }
    return std::nullopt;
}

// Runs one scripted step and gives the regeneration time it took itself: zero when it regenerated
// nothing, and then the world keeps the time of its last regeneration.
template <typename F>
std::chrono::nanoseconds regenerado_por(Mundo& m, const F& paso) {
    const std::chrono::nanoseconds antes = std::exchange(m.regenerado_en, {});
    paso();
    const std::chrono::nanoseconds propio = m.regenerado_en;
    if (propio == std::chrono::nanoseconds{0}) m.regenerado_en = antes;
    return propio;
}

// The ghost point under a scene point, as the pointer over its pixel would find it, and with a
// click or a press the point inserted there (a press also dragged 6 pixels to the right) and
// released.
void fantasma_en_pantalla(const Opciones& o, Mundo& m, std::ostream& salida) {
    const Fantasma& f = *o.fantasma;
    const glm::vec2 tamano{static_cast<float>(o.ancho), static_cast<float>(o.alto)};
    const auto ndc = o.camara.a_pantalla(f.punto, tamano.x / tamano.y);
    std::optional<glm::vec2> pixel;
    if (ndc) {
        pixel = glm::vec2((ndc->x + 1.0f) / 2.0f * tamano.x, (1.0f - ndc->y) / 2.0f * tamano.y);
        m.fantasma = tiradores::fantasma_bajo({o.camara, tamano, 1.0f}, m, *pixel);
    } else {
        m.fantasma.reset();
    }
    salida << "fantasma: " << tiradores::texto(m.fantasma) << '\n';
    if (!f.pulsado || !m.fantasma || !pixel) return;

    const tiradores::Fantasma fantasma = *m.fantasma; // `anadir` clears it
    const std::optional<Tirador> t = m.anadir(fantasma);
    if (t) {
        m.empezar_tiro(*t);
        if (f.recorrido >= 4.0f) {
            const auto agarrado = al_suelo(o.camara, tamano, *pixel);
            const glm::vec2 desfase = agarrado ? *agarrado - fantasma.punto : glm::vec2(0.0f);
            const auto destino = al_suelo(o.camara, tamano, *pixel + glm::vec2(f.recorrido, 0.0f));
            if (destino) m.llevar_punto(*t, false, *destino - desfase);
        }
    }
    m.terminar_tiro();
    const std::optional<std::pair<glm::vec2, float>> ahora = t ? m.al_empezar(*t) : std::nullopt;
    const glm::vec2 pos = ahora ? ahora->first : fantasma.punto;
    salida << "pulsar: el punto nuevo, de " << en_corchetes(fantasma.punto) << " a "
           << en_corchetes(pos) << " (" << fijo(glm::length(pos - fantasma.punto), 2) << " m)\n";
}

} // namespace

void Opciones::editar_tiradores(Mundo& m, std::ostream& salida) const {
    // 1. The ghost near a ground point.
    if (fantasma_suelo) {
        m.fantasma = m.fantasma_cerca(*fantasma_suelo);
        salida << "fantasma: " << tiradores::texto(m.fantasma) << '\n';
    }
    // 2. The ghost under a scene point.
    if (fantasma) fantasma_en_pantalla(*this, m, salida);
    // 3. The picked handles: entries naming a point the object lacks are dropped.
    if (!seleccion.empty()) {
        std::vector<Tirador> elegidos;
        for (const TiradorElegido& e : seleccion) {
            const auto t = de_la_seleccion(m, e.punto, e.altura);
            if (t && tiene_punto(m, *t)) elegidos.push_back(*t);
        }
        m.tiradores_elegidos = std::move(elegidos);
    }
    // 4. A ground handle dragged, not released.
    if (mover) {
        if (const auto t = de_la_seleccion(m, mover->punto, false)) {
            const auto tiempo = regenerado_por(m, [&] {
                if (const auto inicio = m.al_empezar(*t)) {
                    m.empezar_tiro(*t);
                    m.llevar_punto(*t, mover->mayus,
                                   inicio->first + glm::vec2(mover->dx, mover->dz));
                }
            });
            salida << "mover: " << m.arrastrados.size() << " tiradores en " << duracion(tiempo, 1)
                   << '\n';
        }
    }
    // 5. A wall or fence point's height dragged, not released.
    if (subir) {
        const bool de_trazo = m.seleccion && (m.seleccion->tipo == Obra::Tipo::Muro ||
                                              m.seleccion->tipo == Obra::Tipo::Valla);
        if (const auto t = de_trazo ? de_la_seleccion(m, subir->punto, true) : std::nullopt) {
            const auto tiempo = regenerado_por(m, [&] {
                if (const auto inicio = m.al_empezar(*t)) {
                    m.empezar_tiro(*t);
                    m.llevar_altura(*t, subir->mayus, inicio->second + subir->dy);
                }
            });
            salida << "subir: " << m.arrastrados.size() << " tiradores en " << duracion(tiempo, 1)
                   << '\n';
        }
    }
    // 6. The roof-top handle raised by `pendiente` metres, not released. Its height is where the
    // roof tool shows it, whatever the tool is now; a building that shows no roof-top handle
    // (battlements, nothing generated) is left alone.
    if (pendiente && m.seleccion && m.seleccion->tipo == Obra::Tipo::Edificio) {
        const std::size_t b = m.seleccion->indice;
        const Tirador cima = Tirador::de(TipoTirador::Cima, b);
        if (const std::optional<float> alto_antes = alto_de(m, cima)) {
            const float antes = m.edificios[b].tejado.pendiente;
            const float pedida = *alto_antes + *pendiente;
            const auto tiempo = regenerado_por(m, [&] {
                m.empezar_tiro(cima);
                const casas::Edificio& guia =
                    m.tiro_inicial && m.tiro_edificio == b ? *m.tiro_inicial : m.edificios[b];
                m.poner_cima(b, pedida, guia.tejado.pendiente_extra);
            });
            m.arrastrados = {cima};
            salida << "pendiente: " << fijo(antes, 1) << "° → "
                   << fijo(m.edificios[b].tejado.pendiente, 1) << "°, la bola de "
                   << fijo(*alto_antes, 2) << " a " << fijo(alto_de(m, cima).value_or(0.0f), 2)
                   << " m (pedida a " << fijo(pedida, 2) << "), en " << duracion(tiempo, 1) << '\n';
        }
    }
}

} // namespace tarvel
