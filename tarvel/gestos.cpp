/*
 * Turns input records into edits of the world and moves of the camera. `manejar` sends each
 * `Entrada` by type to the key, modifier, move, wheel or pinch, and button handlers. These read
 * and update the shared `Mando` state (gesture, pointer, pivots, modifiers) and call back into the
 * `Pantalla` to upload, retitle and redraw. A press starts a `Gesto` chosen by button and tool;
 * each later move first advances it in `paso_del_gesto`, then gives hover feedback in
 * `sobrevolar_con`; the matching release, or a loss of focus, ends it in `soltar_boton`. `Lienzo`
 * turns physical pointer pixels into device coordinates, view rays, and hits on the ground, walls,
 * surfaces and handles, and `tirar` applies a handle drag according to the handle's kind.
 */
#include "tarvel/gestos.hpp"

#include "tarvel/herramientas.hpp"
#include "tarvel/titulo.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <tuple>

namespace tarvel {
namespace {

using motor::camara::Camara;
using mundo::Mundo;
using mundo::Tirador;
namespace h = mundo::herramientas;

// The ground point of a view ray: none when it does not go down or lands out of reach.
std::optional<glm::vec2> suelo_de(const motor::camara::Rayo& r) {
    // The test is written as a negation so that a NaN direction also fails; the ray must point
    // down more steeply than `gestos::BAJA`.
    if (!(r.direccion.y < gestos::BAJA)) return std::nullopt;
    // t solves origen.y + direccion.y·t = 0, the ground plane: an origin at height 10 with
    // direction y −0.5 gives t = 20.
    const float t = -r.origen.y / r.direccion.y;
    const glm::vec2 g(r.origen.x + r.direccion.x * t, r.origen.z + r.direccion.z * t);
    if (!(std::abs(g.x) <= motor::camara::ALCANCE && std::abs(g.y) <= motor::camara::ALCANCE))
        return std::nullopt; // NaN too
    return g;
}

// Plain Euclidean pixel distance: (0, 0) to (3, 4) is 5.
double recorrido_entre(Punto a, Punto b) {
    return std::hypot(a.first - b.first, a.second - b.second);
}

bool con_mayusculas(const Mando& m) {
    return (m.modificadores & modificadores::Mayusculas) != 0;
}

// The refreshes the window offers.
void refrescar_todo(Mundo& m, Pantalla& p) {
    p.subir(m);
    p.poner_titulo(titulo(m));
    p.redibujar();
}
void refrescar_tiradores(const Mundo& m, Pantalla& p) {
    p.subir_tiradores(m);
    p.redibujar();
}
void titular_ventana(const Mundo& m, Pantalla& p) {
    p.poner_titulo(titulo(m));
}

// The world's eye on the ground from the camera (x, z).
glm::vec2 ojo_de(const Camara& c) {
    // Degrees become radians through `GRADO`. The horizontal offset is distancia·cos(elevación)
    // along the heading: heading 0, elevation 0 and distance 10 put the eye at objetivo + (0, 10)
    // in x, z.
    const float r = c.rumbo * gestos::GRADO, e = c.elevacion * gestos::GRADO;
    return {c.objetivo.x + std::sin(r) * std::cos(e) * c.distancia,
            c.objetivo.z + std::cos(r) * std::cos(e) * c.distancia};
}

// Where handle t stands now, among the selected object's handles.
std::optional<glm::vec3> posicion_de(const Mundo& m, const Tirador& t) {
    // A linear scan over the current handles; nothing is returned when the handle is no longer
    // among them.
    for (const auto& [u, en] : m.tiradores())
        if (u == t) return en;
    return std::nullopt;
}

// --- keys ---------------------------------------------------------------------------------------

void pulsar_tecla(Mando& m, Pantalla& p, const Entrada& e, bool sobre) {
    // Keys do nothing while a gesture runs.
    if (m.gesto.tipo != Gesto::Tipo::Ninguno) return;
    Mundo& w = m.mundo;
    const Lienzo l = p.lienzo();
    bool actuo = false;
    if (e.nombrada != Nombrada::Ninguna) {
        switch (e.nombrada) {
        case Nombrada::Escape:
            // Escape drops the chosen handles, the ghost and the panel, and clears the selection
            // only with the pointer tool.
            w.tiradores_elegidos.clear();
            w.fantasma.reset();
            w.panel.reset();
            if (w.herramienta == h::Puntero) w.seleccionar(std::nullopt);
            actuo = true;
            break;
        case Nombrada::Retroceso:
            if (!w.tiradores_elegidos.empty()) {
                // Backspace removes the chosen handles when there are any, otherwise it undoes;
                // either way it counts as acting.
                const std::vector<Tirador> elegidos = w.tiradores_elegidos;
                w.quitar(elegidos);
            } else {
                w.deshacer();
            }
            actuo = true;
            break;
        // Delete acts only when handles are chosen. With none chosen nothing is refreshed, unlike
        // Backspace.
        case Nombrada::Suprimir:
            if (!w.tiradores_elegidos.empty()) {
                const std::vector<Tirador> elegidos = w.tiradores_elegidos;
                w.quitar(elegidos);
                actuo = true;
            }
            break;
        case Nombrada::Ninguna:
            break;
        }
    } else {
        // Control and the system key both count as the command modifier.
        const bool comando =
            (m.modificadores & (modificadores::Control | modificadores::Comando)) != 0;
        if (comando && (e.texto == "z" || e.texto == "Z")) {
            // Shift+command+Z redoes: the index moves on only when a later step exists. With
            // actual 2 of 4 steps it becomes 3; at the last step nothing changes, but the refresh
            // still follows.
            if (con_mayusculas(m)) {
                if (w.historia.actual + 1 < w.historia.pasos.size()) {
                    ++w.historia.actual;
                    w.volver();
                }
            } else {
                w.deshacer();
            }
            actuo = true;
        } else if (const std::optional<std::uint8_t> t = interfaz::herramienta_de_tecla(e.texto)) {
            w.herramienta = *t;
            w.al_cambiar_herramienta();
            actuo = true;
        } else if (e.texto == "E" || e.texto == "e") {
            // Exporting leaves `actuo` false, so no refresh follows.
            exportar(w, gestos::EXPORTADO);
        } else if (e.texto == "[") {
            // `[` divides the radius by `PASO_RADIO` down to `RADIO_MINIMO`; `]` multiplies it up
            // to `RADIO_MAXIMO`.
            w.radio = std::max(w.radio / gestos::PASO_RADIO, gestos::RADIO_MINIMO);
            actuo = true;
        } else if (e.texto == "]") {
            w.radio = std::min(w.radio * gestos::PASO_RADIO, gestos::RADIO_MAXIMO);
            actuo = true;
        }
    }
    if (!actuo) return;
    // After any key that acted, the hovered handle is cleared and the brush is recomputed from the
    // last pointer position. Over the interface, or with no pointer, it is hidden.
    w.tirador_pulsado.reset();
    w.pincel = m.puntero && !sobre ? l.suelo_bajo(m.camara, *m.puntero) : std::nullopt;
    refrescar_todo(w, p);
}

// --- modifiers ----------------------------------------------------------------------------------

void cambiar_modificadores(Mando& m, Pantalla& p, std::uint8_t mods) {
    Mundo& w = m.mundo;
    // The world's `recto` flag follows Shift at every modifier change, including in the middle of
    // a gesture.
    m.modificadores = mods;
    w.recto = con_mayusculas(m);
    const Gesto::Tipo g = m.gesto.tipo;
    // Only the stroke gestures retitle here.
    if (g == Gesto::Tipo::Muro || g == Gesto::Tipo::Valla || g == Gesto::Tipo::Pincel)
        titular_ventana(w, p);
    // With the weathering tool, Shift switches to removing, and the handle upload and the title
    // show it at once.
    if (w.herramienta == h::Desgaste) {
        w.quitando = con_mayusculas(m);
        p.subir_tiradores(w);
        titular_ventana(w, p);
        p.redibujar();
    }
    // During a handle drag that has really moved, `tirar` runs again at the same pointer position,
    // so pressing or releasing Shift takes effect without waiting for a move. `dxs` is the
    // horizontal logical-pixel offset from the press.
    if (g == Gesto::Tipo::Tiro && m.puntero && m.movido) {
        const Lienzo l = p.lienzo();
        const double dxs =
            m.tiro_desde ? (m.puntero->first - m.tiro_desde->first) / l.factor() : 0.0;
        if (tirar(w, l, m.camara, m.gesto.tirador, *m.puntero, dxs, m.desfase, con_mayusculas(m))) {
            p.subir(w);
            p.redibujar();
        }
    }
}

// --- pointer moves ------------------------------------------------------------------------------

// The move step of the gesture in progress, from the old pointer position to q.
void paso_del_gesto(Mando& m, Pantalla& p, const Lienzo& l, Punto antes, Punto q) {
    Mundo& w = m.mundo;
    // `dx` stays in physical pixels, while `dy` is already logical; the orbit divides `dx` later,
    // so both end up logical.
    const double escala = l.factor();
    const double dx = q.first - antes.first;
    const double dy = (q.second - antes.second) / escala;
    switch (m.gesto.tipo) {
    case Gesto::Tipo::Ninguno:
        return;
    case Gesto::Tipo::Muro:
    case Gesto::Tipo::Valla: {
        // Walls and fences extend only while the pointer lands on the ground. The magnet length is
        // measured first, and the refresh happens only when the extension reports a change.
        const std::optional<glm::vec2> g = l.suelo_bajo(m.camara, q);
        if (!g) return;
        medir_iman(w, l, m.camara, q);
        const bool hecho = m.gesto.tipo == Gesto::Tipo::Muro ? w.alargar_muro(g->x, g->y)
                                                             : w.alargar_valla(g->x, g->y);
        if (hecho) refrescar_todo(w, p);
        return;
    }
    case Gesto::Tipo::Casa:
        if (const std::optional<glm::vec2> g = l.suelo_bajo(m.camara, q); g && w.arrastrar_casa(*g))
            refrescar_todo(w, p);
        return;
    case Gesto::Tipo::Pincel:
        if (const std::optional<glm::vec2> g = l.suelo_bajo(m.camara, q)) pintar(w, p, *g);
        return;
    case Gesto::Tipo::Desgaste:
        pintar_desgaste(w, p, m.camara, con_mayusculas(m), q);
        return;
    case Gesto::Tipo::Tiro:
        // The drag counts as moved once the pointer has gone `CLIC` logical pixels (scaled to
        // physical) from the press. Until then `tirar` is not called, so a click's small jitter
        // does not move the handle; once set, `movido` stays for the rest of the gesture.
        if (m.pulsado_en && recorrido_entre(*m.pulsado_en, q) >= gestos::CLIC * escala)
            m.movido = true;
        if (m.movido) {
            const double dxs = m.tiro_desde ? (q.first - m.tiro_desde->first) / escala : 0.0;
            if (tirar(w, l, m.camara, m.gesto.tirador, q, dxs, m.desfase, con_mayusculas(m)))
                refrescar_todo(w, p);
        }
        return;
    case Gesto::Tipo::MoverHueco:
        if (const std::optional<mundo::EnMuro> e = l.muro_bajo(m.camara, w, q, m.gesto.edificio);
            e && w.mover_hueco(*e))
            refrescar_todo(w, p);
        return;
    case Gesto::Tipo::CrecerHueco: {
        // Holding an opening grows it. Going more than `CRECER_A_MOVER` logical pixels from the
        // press stops the growth and tries to grab the opening at the press point to move it
        // instead; if the grab is refused, the gesture ends.
        if (!m.pulsado_en || !(recorrido_entre(*m.pulsado_en, q) > gestos::CRECER_A_MOVER * escala))
            return;
        const mundo::EnMuro e = m.gesto.en_muro;
        m.proximo_crecer.reset();
        w.terminar_crecer();
        if (w.empezar_hueco(e)) {
            m.gesto = Gesto::mover_hueco(e.edificio);
            if (const std::optional<mundo::EnMuro> f = l.muro_bajo(m.camara, w, q, e.edificio))
                w.mover_hueco(*f);
        } else {
            m.gesto = Gesto{};
        }
        refrescar_todo(w, p);
        return;
    }
    case Gesto::Tipo::Orbita: {
        // The orbit turns about the pivot probed at the press, or else the camera target. A drag
        // to the right gives a negative heading change.
        const glm::vec3 pivote = m.pivote.value_or(m.camara.objetivo);
        m.camara.orbitar_en(pivote, static_cast<float>(-dx / escala) * gestos::GIRO,
                            static_cast<float>(dy) * gestos::GIRO);
        mirar(w, p, m.camara);
        p.redibujar();
        return;
    }
    case Gesto::Tipo::Desplazamiento: {
        // Panning uses the fresh ray through q, so the pivot stays under the pointer.
        const motor::camara::Rayo r = l.rayo(m.camara, q);
        m.camara.desplazar(m.pivote.value_or(m.camara.objetivo), r.origen, r.direccion);
        mirar(w, p, m.camara);
        p.redibujar();
        return;
    }
    }
}

// The hover step of the current tool at q.
void sobrevolar_con(Mando& m, Pantalla& p, const Lienzo& l, Punto q, bool sobre) {
    Mundo& w = m.mundo;
    // Most hover feedback only changes while no gesture runs.
    const bool quieto = m.gesto.tipo == Gesto::Tipo::Ninguno;
    switch (w.herramienta) {
    case h::Camino:
    case h::Goma:
        // The road and eraser brushes follow the ground even during a gesture; over the interface
        // the brush is hidden.
        w.pincel = sobre ? std::nullopt : l.suelo_bajo(m.camara, q);
        refrescar_tiradores(w, p);
        return;
    case h::Puntero: {
        if (!quieto) return;
        // The pointer tool refreshes only when the hovered handle actually changed.
        const std::optional<Tirador> antes = w.tirador_pulsado;
        w.tirador_pulsado = sobre ? std::nullopt : l.tirador_bajo(m.camara, w, q);
        if (w.tirador_pulsado != antes) refrescar_tiradores(w, p);
        return;
    }
    case h::Hueco:
        if (!quieto) return;
        // The opening proposal follows the wall under the pointer, and the world refreshes only
        // when `proponer_hueco` reports a change.
        if (w.proponer_hueco(sobre ? std::nullopt : l.muro_bajo(m.camara, w, q, std::nullopt)))
            refrescar_todo(w, p);
        return;
    case h::Desgaste:
        if (!quieto) return;
        w.pincel_desgaste = sobre ? std::nullopt : l.superficie_bajo(m.camara, w, q);
        refrescar_tiradores(w, p);
        return;
    default:
        break;
    }
    if (!quieto) return;
    // Muro, Casa, Tejado, Valla, Árbol.
    const auto antes = std::tuple(w.seleccion, w.tirador_pulsado, w.fantasma);
    w.tirador_pulsado = sobre ? std::nullopt : l.tirador_bajo(m.camara, w, q);
    const std::optional<glm::vec2> g = l.suelo_bajo(m.camara, q);
    std::optional<mundo::Obra> cerca;
    if (!sobre && g) {
        switch (w.herramienta) {
        case h::Casa:
        case h::Tejado:
            // The nearby object is looked for by tool: a building within 0.6 for the house and
            // roof tools, a fence, a tree, and otherwise a wall.
            if (const auto i = w.edificio_cerca(g->x, g->y, 0.6f))
                cerca = mundo::Obra::edificio(*i);
            break;
        case h::Valla:
            if (const auto i = w.valla_cerca(*g)) cerca = mundo::Obra::valla(*i);
            break;
        case h::Arbol:
            if (const auto i = w.arbol_cerca(*g)) cerca = mundo::Obra::arbol(*i);
            break;
        default:
            if (const auto i = w.muro_cerca(*g)) cerca = mundo::Obra::muro(*i);
            break;
        }
    }
    const bool sin_tirador = !w.tirador_pulsado;
    if (w.herramienta == h::Tejado) {
        // A roof is proposed only over the ground, off the interface, with no handle hovered and
        // no building or wall near.
        const bool propone = sin_tirador && !sobre && g && !cerca;
        if (w.proponer_tejado(propone ? g : std::nullopt)) refrescar_todo(w, p);
    }
    // Hovering selects the nearby object, but not while handles are chosen, so a handle selection
    // survives hovering elsewhere.
    if (!sobre && sin_tirador && cerca && w.tiradores_elegidos.empty()) w.seleccionar(cerca);
    w.fantasma = !sobre && sin_tirador ? l.fantasma_bajo(m.camara, w, q) : std::nullopt;
    if (std::tuple(w.seleccion, w.tirador_pulsado, w.fantasma) != antes) refrescar_tiradores(w, p);
}

void mover_puntero(Mando& m, Pantalla& p, Punto q) {
    const Lienzo l = p.lienzo();
    // During a gesture the interface is not hit-tested, so a drag keeps going across the bar or
    // the panel.
    const bool sobre = m.gesto.tipo == Gesto::Tipo::Ninguno ? sobre_interfaz(p, q) : false;
    // A move always counts as the interface asking for a repaint: its hover feedback is drawn
    // while the pointer is, or was just, over it.
    if (sobre || m.sobre_interfaz) p.redibujar();
    m.sobre_interfaz = sobre;
    // The gesture step needs the previous position; the first move after there was none only
    // hovers.
    if (m.puntero) paso_del_gesto(m, p, l, *m.puntero, q);
    sobrevolar_con(m, p, l, q, sobre);
    // The position is stored after both steps, so that they see the old one.
    m.puntero = q;
}

// --- wheel and pinch ----------------------------------------------------------------------------

void acercar_camara(Mando& m, Pantalla& p, float factor) {
    // Non-finite, zero and negative factors are ignored.
    if (!std::isfinite(factor) || !(factor > 0.0f)) return;
    const Lienzo l = p.lienzo();
    Mundo& w = m.mundo;
    glm::vec3 pivote;
    // While the pointer stays within `PIVOTE_QUIETO` pixels of where the wheel pivot was probed,
    // that pivot is reused, so successive notches zoom about one point. Otherwise a new pivot is
    // probed and remembered; with no pointer it comes from the view's centre and is not kept.
    if (m.pivote_rueda && m.puntero &&
        std::abs(m.puntero->first - m.pivote_rueda->first.first) < gestos::PIVOTE_QUIETO &&
        std::abs(m.puntero->second - m.pivote_rueda->first.second) < gestos::PIVOTE_QUIETO) {
        pivote = m.pivote_rueda->second;
    } else {
        pivote = l.pivote_bajo(m.camara, w, m.puntero);
        if (m.puntero)
            m.pivote_rueda = std::pair(*m.puntero, pivote);
        else
            m.pivote_rueda.reset();
    }
    m.camara.acercar_a(pivote, factor);
    // The zoom leaves a refocus pending for the focus probe.
    m.reenfocar_pendiente = true;
    mirar(w, p, m.camara);
    p.redibujar();
}

// --- buttons ------------------------------------------------------------------------------------

// A left press without Alt, by tool: the gesture it starts.
Gesto pulsar_izquierdo(Mando& m, Pantalla& p, const Lienzo& l, plan::Instante ahora) {
    Mundo& w = m.mundo;
    // Without a pointer the ray is all zeros.
    const auto rayo = [&] {
        return m.puntero ? l.rayo(m.camara, *m.puntero)
                         : motor::camara::Rayo{glm::vec3(0.0f), glm::vec3(0.0f)};
    };
    // 1. Openings: grab one, or place one and hold it to grow.
    if (w.herramienta == h::Hueco) {
        const std::optional<mundo::EnMuro> e =
            m.puntero ? l.muro_bajo(m.camara, w, *m.puntero, std::nullopt) : std::nullopt;
        // An opening the world lets be grabbed starts a move. Otherwise the proposal is placed,
        // and if it landed with an opening pointed at, growth is scheduled for `ahora + CRECER`
        // and a hold-to-grow gesture starts.
        if (e && w.empezar_hueco(*e)) return Gesto::mover_hueco(e->edificio);
        w.panel.reset();
        if (w.poner_hueco()) {
            refrescar_todo(w, p);
            if (e && w.hueco_apuntado) {
                m.proximo_crecer = plan::mas(ahora, plan::CRECER);
                return Gesto::crecer_hueco(*e);
            }
        }
        return {};
    }
    // 2. The weathering brush.
    if (w.herramienta == h::Desgaste) {
        if (m.puntero) pintar_desgaste(w, p, m.camara, con_mayusculas(m), *m.puntero);
        return Gesto::de(Gesto::Tipo::Desgaste);
    }
    // 3. A gable toggle.
    if (w.tirador_pulsado && w.tirador_pulsado->tipo == Tirador::Tipo::Pinon) {
        // A gable handle toggles on the press itself, with no drag.
        w.cambiar_pinon(w.tirador_pulsado->obra,
                        static_cast<std::uint32_t>(w.tirador_pulsado->punto));
        refrescar_todo(w, p);
        return {};
    }
    // 4. Another handle: drag it, or draw on from a free stroke end.
    if (w.tirador_pulsado) {
        const Tirador t = *w.tirador_pulsado;
        // A handle that is not a free stroke end is dragged. A free end continues the stroke
        // instead, as a fence or a wall according to `trazar_desde`.
        if (!w.es_extremo_libre(t)) {
            w.empezar_tiro(t);
            // `tiro_desde` is the press position used for `dxs`. `desfase` keeps the grab offset,
            // so the point does not jump to the cursor.
            m.tiro_desde = m.puntero;
            m.desfase = agarre(w, l, m.camara, m.puntero, t);
            return Gesto::tiro(t);
        }
        if (m.puntero) medir_iman(w, l, m.camara, *m.puntero);
        const bool valla = w.trazar_desde(t);
        p.subir(w);
        return Gesto::de(valla ? Gesto::Tipo::Valla : Gesto::Tipo::Muro);
    }
    // 5. The pointer picks what is under it.
    if (w.herramienta == h::Puntero) {
        const motor::camara::Rayo r = rayo();
        w.apuntar(w.obra_en_rayo(r.origen, r.direccion));
        p.subir_tiradores(w);
        titular_ventana(w, p);
        p.redibujar();
        return {};
    }
    // 6. A ghost point becomes a new point, dragged at once.
    if (w.fantasma) {
        // Adding a point from the ghost may fail, in which case the press falls through to the
        // later steps.
        if (const std::optional<Tirador> t = w.anadir(*w.fantasma)) {
            w.tirador_pulsado = t;
            w.empezar_tiro(*t);
            m.tiro_desde = m.puntero;
            m.desfase = agarre(w, l, m.camara, m.puntero, *t);
            refrescar_todo(w, p);
            return Gesto::tiro(*t);
        }
    }
    // 7. Roofs: place the proposal, else show what is under the pointer in the panel.
    if (w.herramienta == h::Tejado) {
        // With the roof tool, a press that does not place a proposal shows in the panel the
        // building the ray hits, else a wall near the ground point, and otherwise closes it.
        if (w.poner_tejado()) {
            w.panel.reset();
            refrescar_todo(w, p);
            return {};
        }
        const motor::camara::Rayo r = rayo();
        if (const auto b = w.edificio_en_rayo_a(r.origen, r.direccion)) {
            w.panel = mundo::Obra::edificio(b->second);
        } else if (const std::optional<glm::vec2> g =
                       m.puntero ? l.suelo_bajo(m.camara, *m.puntero) : std::nullopt;
                   g && w.muro_cerca(*g)) {
            w.panel = mundo::Obra::muro(*w.muro_cerca(*g));
        } else {
            w.panel.reset();
        }
        p.redibujar();
        return {};
    }
    // 8. The tools that start on the ground.
    const std::optional<glm::vec2> g =
        m.puntero ? l.suelo_bajo(m.camara, *m.puntero) : std::nullopt;
    if (!g) return {};
    switch (w.herramienta) {
    case h::Muro:
        // `g` exists only when there is a pointer, so `*m.puntero` is set here.
        medir_iman(w, l, m.camara, *m.puntero);
        w.empezar_muro(g->x, g->y);
        return Gesto::de(Gesto::Tipo::Muro);
    case h::Valla:
        medir_iman(w, l, m.camara, *m.puntero);
        w.empezar_valla(g->x, g->y);
        return Gesto::de(Gesto::Tipo::Valla);
    case h::Casa: {
        // Square to the view in 15° steps (halves away from zero).
        const float pasos = std::round(m.camara.rumbo / -gestos::PASO_CASA);
        w.empezar_casa(*g, pasos * gestos::PASO_CASA * gestos::GRADO);
        refrescar_tiradores(w, p);
        return Gesto::de(Gesto::Tipo::Casa);
    }
    case h::Arbol:
        w.plantar(g->x, g->y);
        refrescar_todo(w, p);
        return {};
    case h::Camino:
    case h::Goma:
        pintar(w, p, *g);
        return Gesto::de(Gesto::Tipo::Pincel);
    default:
        return {};
    }
}

void pulsar_boton(Mando& m, Pantalla& p, std::uint8_t boton, bool sobre, plan::Instante ahora) {
    // Over the interface, or a second button during a gesture (which would end it unreleased).
    if (sobre || m.gesto.tipo != Gesto::Tipo::Ninguno) return;
    Mundo& w = m.mundo;
    const Lienzo l = p.lienzo();
    // Shift at the press is kept for the release, where it decides whether the click adds to the
    // selection.
    const bool shift = con_mayusculas(m);
    m.pulsado_en = m.puntero;
    m.movido = false;
    m.mayus_al_pulsar = shift;
    w.recto = shift;
    Gesto g;
    if (boton == 3) {
        // The right button orbits, or pans with Shift. It remembers a hovered point handle, so
        // that a plain right click on it removes it at release.
        m.tirador_derecho = w.tirador_pulsado && w.tirador_pulsado->es_de_punto()
                                ? w.tirador_pulsado
                                : std::nullopt;
        g = Gesto::de(shift ? Gesto::Tipo::Desplazamiento : Gesto::Tipo::Orbita);
    } else if (boton == 2) {
        m.tirador_derecho.reset();
        g = Gesto::de(Gesto::Tipo::Desplazamiento);
    } else if (boton == 1 && (m.modificadores & modificadores::Alt)) {
        g = Gesto::de(Gesto::Tipo::Orbita);
    } else if (boton == 1) {
        g = pulsar_izquierdo(m, p, l, ahora);
    }
    m.gesto = g;
    // The button is recorded only when a gesture started, and later lets only that button end it.
    m.boton = g.tipo == Gesto::Tipo::Ninguno ? 0 : boton;
    // Every press forgets the wheel pivot, so the next wheel turn probes again.
    m.pivote_rueda.reset();
    const bool camara = g.tipo == Gesto::Tipo::Orbita || g.tipo == Gesto::Tipo::Desplazamiento;
    // Camera gestures probe their pivot under the pointer at the press.
    m.pivote = camara ? std::optional(l.pivote_bajo(m.camara, w, m.puntero)) : std::nullopt;
}

void soltar_boton(Mando& m, Pantalla& p) {
    Mundo& w = m.mundo;
    const Lienzo l = p.lienzo();
    bool clic = true;
    // Without a press position or a pointer, the release counts as a click.
    if (m.pulsado_en && m.puntero)
        clic = recorrido_entre(*m.pulsado_en, *m.puntero) < gestos::CLIC * l.factor();
    m.pulsado_en.reset();
    // The remembered right-click handle is cleared on every release; it is removed only when the
    // release ends an orbit that was a click.
    if (const std::optional<Tirador> t = std::exchange(m.tirador_derecho, std::nullopt);
        t && clic && m.gesto.tipo == Gesto::Tipo::Orbita) {
        if (w.quitar(std::span<const Tirador>(&*t, 1))) refrescar_todo(w, p);
    }
    switch (m.gesto.tipo) {
    case Gesto::Tipo::Ninguno:
        break;
    case Gesto::Tipo::Muro:
    case Gesto::Tipo::Valla:
        // When `elegir_extremo` returns false, the stroke is finished according to its kind.
        if (!w.elegir_extremo(clic)) {
            if (m.gesto.tipo == Gesto::Tipo::Muro)
                w.terminar_muro();
            else
                w.terminar_valla();
        }
        p.subir(w);
        titular_ventana(w, p);
        p.redibujar();
        break;
    case Gesto::Tipo::Casa:
        w.terminar_casa();
        refrescar_todo(w, p);
        break;
    case Gesto::Tipo::Pincel:
        w.terminar_pincelada();
        titular_ventana(w, p);
        break;
    case Gesto::Tipo::Desgaste:
        w.terminar_desgaste();
        break;
    case Gesto::Tipo::Tiro: {
        const Tirador t = m.gesto.tirador;
        std::vector<Tirador>& elegidos = w.tiradores_elegidos;
        // `dentro` is found before the selection changes. A click without Shift selects only this
        // handle. A Shift click first drops the handles of other objects, then toggles this one. A
        // real drag keeps the selection if the handle was in it, and otherwise clears it.
        const auto dentro = std::find(elegidos.begin(), elegidos.end(), t);
        if (clic) {
            if (m.mayus_al_pulsar) {
                std::erase_if(elegidos,
                              [&](const Tirador& o) { return o.de_obra() != t.de_obra(); });
                if (const auto i = std::find(elegidos.begin(), elegidos.end(), t);
                    i != elegidos.end())
                    elegidos.erase(i);
                else
                    elegidos.push_back(t);
            } else {
                elegidos.assign(1, t);
            }
        } else if (dentro == elegidos.end()) {
            elegidos.clear();
        }
        w.terminar_tiro();
        refrescar_todo(w, p);
        break;
    }
    case Gesto::Tipo::MoverHueco:
        if (clic && w.hueco_apuntado) w.elegir_hueco(m.gesto.edificio, w.hueco_apuntado->second);
        w.soltar_hueco();
        refrescar_todo(w, p);
        break;
    case Gesto::Tipo::CrecerHueco:
        m.proximo_crecer.reset();
        w.terminar_crecer();
        refrescar_todo(w, p);
        break;
    case Gesto::Tipo::Orbita:
    case Gesto::Tipo::Desplazamiento:
        // After a camera drag a refocus is left pending.
        m.reenfocar_pendiente = true;
        p.redibujar();
        break;
    }
    // Every release ends with `confirmar_con(nullopt)` and the gesture and button reset, whatever
    // the gesture was.
    w.confirmar_con(std::nullopt);
    m.gesto = Gesto{};
    m.boton = 0;
}

} // namespace

// Only the kinds that carry a payload compare it; the other kinds are equal by kind alone.
bool Gesto::operator==(const Gesto& o) const {
    if (tipo != o.tipo) return false;
    switch (tipo) {
    case Tipo::Tiro:
        return tirador == o.tirador;
    case Tipo::MoverHueco:
        return edificio == o.edificio;
    case Tipo::CrecerHueco:
        return en_muro == o.en_muro;
    default:
        return true;
    }
}

// --- hit tests ----------------------------------------------------------------------------------

double Lienzo::factor() const {
    // A non-finite or non-positive scale falls back to 1.
    return std::isfinite(escala) && escala > 0.0 ? escala : 1.0;
}

float Lienzo::aspecto() const {
    // Both sides are at least 1, so a 0×0 canvas gives aspect 1 rather than a division by zero.
    return static_cast<float>(std::max(ancho, 1u)) / static_cast<float>(std::max(alto, 1u));
}

// Pixels to normalised device coordinates, with y flipped so the top is +1: with ancho 800, x 200
// gives 2·200/800 − 1 = −0.5.
glm::vec2 Lienzo::a_dispositivo(Punto p) const {
    const float w = static_cast<float>(std::max(ancho, 1u));
    const float a = static_cast<float>(std::max(alto, 1u));
    return {2.0f * static_cast<float>(p.first) / w - 1.0f,
            1.0f - 2.0f * static_cast<float>(p.second) / a};
}

motor::camara::Rayo Lienzo::rayo(const Camara& c, Punto p) const {
    return c.rayo(a_dispositivo(p), aspecto());
}

std::optional<glm::vec2> Lienzo::suelo_bajo(const Camara& c, Punto p) const {
    return suelo_de(rayo(c, p));
}

// Meets the view ray with the vertical plane through `en` that faces the eye horizontally, and
// returns the ray's height there. With the eye straight above `en`, the normal is zero, the
// denominator is zero, and nothing is returned; rays within `DE_CARA` of parallel to the plane are
// refused as well.
std::optional<float> Lienzo::altura_bajo(const Camara& c, Punto p, glm::vec3 en) const {
    const motor::camara::Rayo r = rayo(c, p);
    const glm::vec3 o = r.origen, d = r.direccion;
    glm::vec2 n(o.x - en.x, o.z - en.z);
    const float inv = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    n = std::isfinite(inv) && inv > 0.0f ? n * inv : glm::vec2(0.0f);
    const float denom = d.x * n.x + d.z * n.y;
    if (!(std::abs(denom) > gestos::DE_CARA)) return std::nullopt;
    const float t = ((en.x - o.x) * n.x + (en.z - o.z) * n.y) / denom;
    const float y = o.y + d.y * t;
    if (!std::isfinite(y)) return std::nullopt;
    return y;
}

// The ray goes through the pointer, or along the view direction without one; the world's hit
// distance on it lets the camera choose the pivot.
glm::vec3 Lienzo::pivote_bajo(const Camara& c, const Mundo& m, std::optional<Punto> p) const {
    glm::vec3 o, d;
    if (p) {
        const motor::camara::Rayo r = rayo(c, *p);
        o = r.origen;
        d = r.direccion;
    } else {
        o = c.ojo();
        d = c.direccion();
    }
    return c.pivote(o, d, m.distancia_en_rayo(o, d));
}

std::optional<mundo::EnMuro> Lienzo::muro_bajo(const Camara& c, const Mundo& m, Punto p,
                                               std::optional<std::size_t> solo) const {
    const motor::camara::Rayo r = rayo(c, p);
    return m.muro_en_rayo(r.origen, r.direccion, solo);
}

std::optional<std::pair<glm::vec3, glm::vec3>>
Lienzo::superficie_bajo(const Camara& c, const Mundo& m, Punto p) const {
    const motor::camara::Rayo r = rayo(c, p);
    return m.superficie_en_rayo(r.origen, r.direccion);
}

std::optional<Tirador> Lienzo::tirador_bajo(const Camara& c, const Mundo& m, Punto p) const {
    // Each handle is projected back to pixels, the inverse of `a_dispositivo`. The nearest one
    // strictly within `RADIO_TIRADOR` logical pixels wins, so on a tie the first one listed stays.
    // Handles that `a_pantalla` cannot place are skipped.
    const float w = static_cast<float>(std::max(ancho, 1u));
    const float a = static_cast<float>(std::max(alto, 1u));
    const double radio = gestos::RADIO_TIRADOR * factor();
    std::optional<Tirador> mejor;
    double mas_cerca = radio;
    for (const auto& [t, en] : m.tiradores()) {
        const std::optional<glm::vec2> s = c.a_pantalla(en, aspecto());
        if (!s) continue;
        const double x = (s->x + 1.0f) * 0.5f * w, y = (1.0f - s->y) * 0.5f * a;
        const double d = std::hypot(x - p.first, y - p.second);
        if (d < mas_cerca) {
            mas_cerca = d;
            mejor = t;
        }
    }
    return mejor;
}

std::optional<tiradores::Fantasma> Lienzo::fantasma_bajo(const Camara&, const Mundo&, Punto) const {
    return std::nullopt;
}

bool sobre_interfaz(const Pantalla& p, std::optional<Punto> puntero) {
    if (puntero) {
        const double e = p.lienzo().factor();
        // The bar and panel rectangles are in logical pixels, so the pointer is divided by the
        // scale first. The test is also true whenever the interface holds the pointer, even with
        // no pointer position.
        const double x = puntero->first / e, y = puntero->second / e;
        if (p.rect_barra().contiene(x, y) || p.rect_panel().contiene(x, y)) return true;
    }
    return p.usando_puntero();
}

// --- helpers ------------------------------------------------------------------------------------

std::pair<float, float> agarre(const Mundo& m, const Lienzo& l, const Camara& c,
                               std::optional<Punto> p, const Tirador& t) {
    // The grab offset is the ground point under the pointer minus the handle's start position; it
    // is zero without a start or a ground point.
    const auto s = m.al_empezar(t);
    if (!s || !p) return {0.0f, 0.0f};
    const std::optional<glm::vec2> g = suelo_de(l.rayo(c, *p));
    if (!g) return {0.0f, 0.0f};
    return {g->x - s->first.x, g->y - s->first.y};
}

bool tirar(Mundo& m, const Lienzo& l, const Camara& c, const Tirador& t, Punto p, double dxs,
           std::pair<float, float> desfase, bool mayus) {
    using T = Tirador::Tipo;
    switch (t.tipo) {
    case T::PieMuro:
    case T::Esquina:
    case T::PieValla: {
        const std::optional<glm::vec2> g = suelo_de(l.rayo(c, p));
        if (!g) return false;
        // Point handles follow the ground under the pointer, less the grab offset.
        m.llevar_punto(t, mayus, {g->x - desfase.first, g->y - desfase.second});
        return true;
    }
    case T::AltoMuro:
    case T::AltoValla: {
        const auto s = m.al_empezar(t);
        if (!s) return false;
        // Wall and fence heights are read on the vertical plane through the start base, less
        // `ALTO_SOBRE_MURO`, because the handle stands that far above the top.
        const std::optional<float> h = l.altura_bajo(c, p, {s->first.x, 0.0f, s->first.y});
        if (!h) return false;
        m.llevar_altura(t, mayus, *h - gestos::ALTO_SOBRE_MURO);
        return true;
    }
    case T::AltoEdificio: {
        const std::optional<glm::vec3> en = posicion_de(m, t);
        if (!en) return false;
        const std::optional<float> h = l.altura_bajo(c, p, *en);
        if (!h) return false;
        m.poner_alto_edificio(t.obra, *h);
        return true;
    }
    case T::Cima: {
        const std::optional<glm::vec3> en = posicion_de(m, t);
        if (!en || t.obra >= m.edificios.size()) return false;
        // The roof value as it was when the drag began.
        const float e0 = m.tiro_inicial && m.tiro_edificio == t.obra
                             ? m.tiro_inicial->tejado.pendiente_extra
                             : m.edificios[t.obra].tejado.pendiente_extra;
        // Marks this handle as the only one being dragged.
        m.arrastrados.assign(1, t);
        const std::optional<float> h = l.altura_bajo(c, p, *en);
        if (!h) return false;
        // Horizontal travel past the dead zone `CIMA_MUERTA` changes the extra pitch at
        // `CIMA_POR_PIXEL` per pixel, signed by direction and added to the value at the drag's
        // start, so it is absolute, not cumulative. Example: dxs −30 with a dead zone of 10 gives
        // fuera 20 and e0 − 20·rate.
        const double fuera = std::max(std::abs(dxs) - gestos::CIMA_MUERTA, 0.0);
        const float signo = dxs > 0.0 ? 1.0f : dxs < 0.0 ? -1.0f : 0.0f;
        m.poner_cima(t.obra, *h, e0 + signo * static_cast<float>(fuera) * gestos::CIMA_POR_PIXEL);
        return true;
    }
    case T::Pinon:
        return false;
    case T::AltoArbol: {
        if (t.obra >= m.arboles.size() || t.obra >= m.arboles_generados.size()) return false;
        arboles::Arbol& a = m.arboles[t.obra];
        const std::optional<float> h = l.altura_bajo(c, p, {a.x, 0.0f, a.z});
        if (!h) return false;
        // The handle stands above the crown, which scales with the tree.
        const float r = m.arboles_generados[t.obra].cima.y / a.alto;
        if (!std::isfinite(r) || !(r > 0.0f)) return false;
        const float nuevo = std::clamp((*h - gestos::ALTO_SOBRE_COPA) / r, gestos::ARBOL_MINIMO,
                                       gestos::ARBOL_MAXIMO);
        if (std::abs(nuevo - a.alto) > gestos::ARBOL_QUIETO) {
            a.alto = nuevo;
            m.regenerar_arbol(t.obra);
        }
        return true;
    }
    case T::PieArbol: {
        const std::optional<glm::vec2> g = l.suelo_bajo(c, p);
        if (!g) return false;
        m.mover_arbol(t.obra, *g);
        return true;
    }
    }
    return false;
}

void pintar(Mundo& m, Pantalla& p, glm::vec2 g) {
    m.pincel = g;
    // The brush moves to g and paints up to it, erasing with the eraser tool.
    m.pintar_hasta(m.herramienta == h::Goma, g);
    refrescar_todo(m, p);
}

void pintar_desgaste(Mundo& m, Pantalla& p, const Camara& c, bool mayus, Punto q) {
    const std::optional<std::pair<glm::vec3, glm::vec3>> s = p.lienzo().superficie_bajo(c, m, q);
    m.pincel_desgaste = s;
    m.quitando = mayus;
    // A change to the weathering refreshes everything; otherwise only the handles are uploaded, so
    // the brush marker still follows the pointer.
    if (m.pintar_desgaste(s ? std::optional(s->first) : std::nullopt, mayus)) {
        refrescar_todo(m, p);
    } else {
        p.subir_tiradores(m);
        p.redibujar();
    }
}

void mirar(Mundo& m, Pantalla& p, const Camara& c) {
    // The eye is updated first; the handles are re-uploaded only for the pointer, house and roof
    // tools with something selected.
    m.ojo = ojo_de(c);
    if ((m.herramienta == h::Puntero || m.herramienta == h::Casa || m.herramienta == h::Tejado) &&
        m.seleccion)
        p.subir_tiradores(m);
}

void medir_iman(Mundo& m, const Lienzo& l, const Camara& c, Punto p) {
    const std::optional<glm::vec2> a = l.suelo_bajo(c, p);
    // `iman` becomes the ground length covered by `IMAN_SONDA` logical pixels to the right of the
    // pointer, clamped, so it grows as the view pulls back. It stays unchanged when either probe
    // misses the ground.
    const std::optional<glm::vec2> b =
        l.suelo_bajo(c, {p.first + gestos::IMAN_SONDA * l.factor(), p.second});
    if (!a || !b) return;
    m.iman = std::clamp(glm::length(*a - *b), gestos::IMAN_MINIMO, gestos::IMAN_MAXIMO);
}

// --- the input records --------------------------------------------------------------------------

void manejar(Mando& m, Pantalla& p, const Entrada& e, plan::Instante ahora) {
    // The record is passed to the interface first. When that reports true, a redraw is asked for,
    // except for moves, which `mover_puntero` handles, and for redraws themselves.
    if (p.puente(e) && e.tipo != Entrada::Tipo::Movimiento && e.tipo != Entrada::Tipo::Redibujo)
        p.redibujar();
    // Taken from the pointer position held before this record.
    const bool sobre = sobre_interfaz(p, m.puntero);
    switch (e.tipo) {
    case Entrada::Tipo::Tecla:
        pulsar_tecla(m, p, e, sobre);
        return;
    case Entrada::Tipo::Modificadores:
        cambiar_modificadores(m, p, e.mods);
        return;
    case Entrada::Tipo::Movimiento:
        mover_puntero(m, p, {e.x, e.y});
        return;
    case Entrada::Tipo::Rueda: {
        if (sobre || !std::isfinite(e.y)) return;
        // Pixel scrolling becomes lines through the scale and `PIXELES_POR_LINEA`, and the zoom
        // factor is `PASO_RUEDA` raised to that many lines.
        const double d = e.pixeles ? e.y / p.lienzo().factor() / gestos::PIXELES_POR_LINEA : e.y;
        acercar_camara(m, p, std::pow(gestos::PASO_RUEDA, static_cast<float>(d)));
        return;
    }
    case Entrada::Tipo::Pellizco:
        if (sobre || !std::isfinite(e.y)) return;
        // exp(−y): fingers moving apart (y > 0) give a factor below 1.
        acercar_camara(m, p, std::exp(static_cast<float>(-e.y)));
        return;
    case Entrada::Tipo::Pulsacion:
        pulsar_boton(m, p, e.boton, sobre, ahora);
        return;
    case Entrada::Tipo::Suelta:
        // During a gesture only its own button ends it.
        if (m.gesto.tipo != Gesto::Tipo::Ninguno && e.boton != m.boton) return;
        soltar_boton(m, p);
        return;
    case Entrada::Tipo::Foco:
        // Keys would stay dead with a gesture left running: it ends where the pointer was.
        if (!e.foco && m.gesto.tipo != Gesto::Tipo::Ninguno) soltar_boton(m, p);
        return;
    default:
        return;
    }
}

} // namespace tarvel
