// Drawing walls and fences: the start, steps and release of a stroke, its joining to the free
// ends of other strokes, a click on a free end, and the removal of a stroke. Walls and fences
// share every step through `TrazosDe`, which names what differs between the two lists.
#include "tarvel/mundo.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <type_traits>
#include <utility>

namespace tarvel::mundo {
namespace {

// Height of a drawn wall or fence, metres.
constexpr float ALTO_DIBUJADO = 1.1f;
// A pointer step closer than this to the stroke's last point adds nothing, metres.
constexpr float PASO_MINIMO = 0.15f;
// The closing distance on release, at least, metres.
constexpr float CIERRE_AL_SOLTAR = 1.0f;
// The spacing of the final shape, metres.
constexpr float TOLERANCIA_FINAL = 0.1f;

template <typename T>
struct TrazosDe;

// The wall side of each shared step. VALLA is passed to empezar_trazo and compared with
// enlace.es_valla, so a wall call never acts on a fence stroke in progress.
template <>
struct TrazosDe<muros::Muro> {
    static constexpr bool VALLA = false;
    static std::vector<muros::Muro>& lista(Mundo& m) { return m.muros; }
    static bool& cerrado(muros::Muro& w) { return w.cerrado; }
    // An index past muros_generados counts as empty instead of being read. terminar removes a last
    // wall found empty here.
    static bool vacio(const Mundo& m, std::size_t i) {
        return i >= m.muros_generados.size() || m.muros_generados[i].piezas.empty();
    }
    static void poner(Mundo& m, muros::Muro w) { m.poner_muro(std::move(w)); }
    static void regenerar(Mundo& m, std::size_t i) { m.regenerar(i); }
    static void quitar(Mundo& m, std::size_t i) { m.quitar_muro(i); }
    static Obra obra(std::size_t i) { return Obra::muro(i); }
};

// The fence side: the same steps over vallas and vallas_generadas, with the closed flag spelled
// cerrada.
template <>
struct TrazosDe<vallas::Valla> {
    static constexpr bool VALLA = true;
    static std::vector<vallas::Valla>& lista(Mundo& m) { return m.vallas; }
    static bool& cerrado(vallas::Valla& v) { return v.cerrada; }
    static bool vacio(const Mundo& m, std::size_t i) {
        return i >= m.vallas_generadas.size() || m.vallas_generadas[i].piezas.empty();
    }
    static void poner(Mundo& m, vallas::Valla v) { m.poner_valla(std::move(v)); }
    static void regenerar(Mundo& m, std::size_t i) { m.regenerar_valla(i); }
    static void quitar(Mundo& m, std::size_t i) { m.quitar_valla(i); }
    static Obra obra(std::size_t i) { return Obra::valla(i); }
};

// The strokes a stroke being drawn may join: the list without its last element.
template <typename T>
std::span<const T> sin_el_ultimo(const std::vector<T>& lista) {
    // empezar appends the stroke in progress last, so leaving the last element out keeps a stroke
    // from joining itself. An empty list gives an empty span rather than wrapping size() - 1, and
    // a list of 3 gives indices 0 and 1.
    return std::span<const T>(lista.data(), lista.empty() ? 0 : lista.size() - 1);
}

// True when straight mode was on for some point. alargar and terminar then close through
// recto::cerrar on the shape instead of the element's own cerrar.
bool con_rectos(const recto::Trazo& t) {
    return std::any_of(t.rectos.begin(), t.rectos.end(), [](std::uint8_t r) { return r != 0; });
}

// Sums the segment lengths, giving 0 for fewer than 2 points. For example, (0, 0), (3, 0), (3, 4)
// gives 3 + 4 = 7.
float largo_de(const std::vector<glm::vec2>& p) {
    float l = 0.0f;
    for (std::size_t k = 1; k < p.size(); ++k) l += glm::distance(p[k - 1], p[k]);
    return l;
}

// An end that names an open stroke of 2 points or more among `trazos`, else none.
template <typename T>
std::optional<unir::Extremo> si_abierto(std::span<const T> trazos,
                                        const std::optional<unir::Extremo>& e) {
    // An index past the span yields none. This includes the stroke in progress, which
    // sin_el_ultimo leaves out.
    if (!e || e->indice >= trazos.size()) return std::nullopt;
    const T& t = trazos[e->indice];
    bool cerrado;
    // The closed flag has a different name in the two types, so the field is chosen at compile
    // time.
    if constexpr (std::is_same_v<T, muros::Muro>) {
        cerrado = t.cerrado;
    } else {
        cerrado = t.cerrada;
    }
    // A one-point stroke offers no end to join.
    return !cerrado && t.puntos.size() >= 2 ? e : std::nullopt;
}

// A press off the ground changes nothing. A stroke still in progress is first finished by its own
// kind, not by T. The new element uses the first point returned by empezar_trazo, which may differ
// from p, and a fresh seed.
template <typename T>
void empezar(Mundo& m, float x, float z) {
    const glm::vec2 p{x, z};
    if (!muros::trazo::usable(p)) return;
    if (m.trazo) {
        if (m.enlace.es_valla) {
            m.terminar_valla();
        } else {
            m.terminar_muro();
        }
    }
    const std::uint64_t semilla = m.semilla_nueva();
    const glm::vec2 primero = m.empezar_trazo(TrazosDe<T>::VALLA, semilla, p);
    TrazosDe<T>::poner(m, T::por({primero}, semilla, ALTO_DIBUJADO));
    m.seleccionar(std::nullopt);
    m.tirador_pulsado.reset();
}

template <typename T>
bool alargar(Mundo& m, float x, float z) {
    // Refuses the step when no stroke is in progress, when the stroke is of the other kind, or
    // when there is no element to rewrite.
    if (!m.trazo || m.enlace.es_valla != TrazosDe<T>::VALLA || TrazosDe<T>::lista(m).empty()) {
        return false;
    }
    const std::optional<std::pair<recto::Forma, bool>> paso = m.paso_de_trazo({x, z});
    if (!paso) return false;
    std::vector<T>& lista = TrazosDe<T>::lista(m);
    // When the stroke is joined, paso_de_trazo has already written the last element through
    // poner_unida, so only regeneration is left.
    if (!paso->second) {
        // The same 1.6·iman that paso_de_trazo uses as its wider magnet radius; with iman 0.5 it
        // is 0.8 m.
        const float d = 1.6f * m.iman;
        recto::Forma forma = paso->first;
        const bool rectos = con_rectos(*m.trazo);
        const bool cierra = m.trazo->cierra && rectos && recto::cerrar(forma, d);
        // The element is rebuilt on each step from the link's seed, so the seed chosen at the
        // press survives every step.
        T t = T::por({glm::vec2(0.0f)}, m.enlace.semilla, ALTO_DIBUJADO);
        con_forma(t.puntos, t.alturas, t.es_esquina, forma);
        TrazosDe<T>::cerrado(t) = cierra;
        if (m.trazo->cierra && !rectos) t.cerrar(d);
        lista.back() = std::move(t);
    }
    TrazosDe<T>::regenerar(m, lista.size() - 1);
    return true;
}

template <typename T>
std::optional<std::size_t> terminar(Mundo& m) {
    if (!m.trazo || m.enlace.es_valla != TrazosDe<T>::VALLA) return std::nullopt;
    // The stroke and link are moved out and reset before any further check, so every return after
    // this point leaves no stroke in progress.
    const recto::Trazo trazo = std::move(*m.trazo);
    const unir::Enlace enlace = std::move(m.enlace);
    m.trazo.reset();
    m.enlace = {};
    std::vector<T>& lista = TrazosDe<T>::lista(m);
    if (lista.empty()) return std::nullopt;
    const std::size_t i = lista.size() - 1;
    // A stroke that never generated a piece is removed, and nothing is selected.
    if (TrazosDe<T>::vacio(m, i)) {
        TrazosDe<T>::quitar(m, i);
        m.seleccionar(std::nullopt);
        return std::nullopt;
    }
    if (enlace.inicio || enlace.fin) {
        const std::size_t j = m.terminar_unida(enlace, trazo);
        m.seleccionar(TrazosDe<T>::obra(j));
        return j;
    }
    // The closing distance is 1 m for a stroke not marked closing. Otherwise it is the larger of
    // 1.6·iman and 1 m, so iman 0.5 gives 1 m and iman 1 gives 1.6 m.
    const float d = trazo.cierra ? std::max(1.6f * m.iman, CIERRE_AL_SOLTAR) : CIERRE_AL_SOLTAR;
    T& t = lista[i];
    if (con_rectos(trazo)) {
        recto::Forma forma = trazo.forma(true, TOLERANCIA_FINAL);
        // A stroke marked closing has already come 2·1.6·iman away from its start.
        const std::optional<float> alcance =
            trazo.cierra ? std::optional<float>(1.6f * m.iman) : std::nullopt;
        // alcance stays 1.6·iman while d may be larger. With iman 0.5, d is 1 m but the reach
        // stays 0.8 m.
        TrazosDe<T>::cerrado(t) = recto::cerrar(forma, d, alcance);
        con_forma(t.puntos, t.alturas, t.es_esquina, forma);
    } else {
        // The freehand stroke is closed within d first, then simplified. The tests expect fewer
        // than 10 points from 29 samples.
        t.cerrar(d);
        t.simplificar();
    }
    TrazosDe<T>::regenerar(m, i);
    m.seleccionar(TrazosDe<T>::obra(i));
    // The tests count one history step for each stroke finished here.
    m.confirmar_con(std::nullopt);
    return i;
}

template <typename T>
std::size_t terminar_unida_de(Mundo& m, unir::Enlace enlace, const recto::Trazo& trazo) {
    std::vector<T>& lista = TrazosDe<T>::lista(m);
    const std::span<const T> otros = sin_el_ultimo(lista);
    // Ends may name strokes closed or removed since the press, or the stroke itself; those are
    // dropped here.
    enlace.inicio = si_abierto(otros, enlace.inicio);
    enlace.fin = si_abierto(otros, enlace.fin);
    // poner_unida reads the link from m.enlace, so the link is set there for the call. The
    // exchange then takes it back and leaves the member empty.
    m.enlace = enlace;
    m.poner_unida(trazo.forma(true, TOLERANCIA_FINAL));
    const unir::Enlace tomado = std::exchange(m.enlace, unir::Enlace{});
    TrazosDe<T>::regenerar(m, lista.size() - 1);
    const std::vector<std::uint64_t> juntas = tomado.juntas();
    // Indices are removed from the back, so with ascending indices each removal keeps the lower
    // indices still to remove valid.
    for (auto k = juntas.rbegin(); k != juntas.rend(); ++k) {
        TrazosDe<T>::quitar(m, static_cast<std::size_t>(*k));
    }
    m.confirmar_con(std::nullopt);
    // Read after the removals. For example, with stroke 0 joined, another stroke at 1 and the
    // merged one at 2, removing 0 returns 1.
    return lista.size() - 1;
}

} // namespace

void Mundo::empezar_muro(float x, float z) {
    empezar<muros::Muro>(*this, x, z);
}

void Mundo::empezar_valla(float x, float z) {
    empezar<vallas::Valla>(*this, x, z);
}

bool Mundo::alargar_muro(float x, float z) {
    return alargar<muros::Muro>(*this, x, z);
}

bool Mundo::alargar_valla(float x, float z) {
    return alargar<vallas::Valla>(*this, x, z);
}

std::optional<std::size_t> Mundo::terminar_muro() {
    return terminar<muros::Muro>(*this);
}

std::optional<std::size_t> Mundo::terminar_valla() {
    return terminar<vallas::Valla>(*this);
}

// unir::empezar searches the list of the stroke's kind and also reports a start end when the press
// lands on a free end. The old parts and far end are cleared.
glm::vec2 Mundo::empezar_trazo(bool valla, std::uint64_t semilla, glm::vec2 p) {
    const std::uint8_t r = recto ? 1 : 0;
    auto [t, inicio] = valla ? unir::empezar<vallas::Valla>(vallas, r, p, iman)
                             : unir::empezar<muros::Muro>(muros, r, p, iman);
    trazo = std::move(t);
    enlace.partes.reset();
    enlace.inicio = inicio;
    enlace.fin.reset();
    enlace.semilla = semilla;
    enlace.es_valla = valla;
    return trazo->puntos.front();
}

// Refused when there is no stroke or no points, when p is off the ground, or when the list of the
// stroke's kind is empty. Otherwise imantar runs first, and p is taken as a new point only when
// imantar changed nothing.
std::optional<std::pair<recto::Forma, bool>> Mundo::paso_de_trazo(glm::vec2 p) {
    if (!trazo || trazo->puntos.empty() || !muros::trazo::usable(p) ||
        (enlace.es_valla ? vallas.empty() : muros.empty())) {
        return std::nullopt;
    }
    const float r = iman, R = 1.6f * iman;
    const bool cambio = enlace.es_valla
                            ? unir::imantar(*trazo, enlace, sin_el_ultimo(vallas), p, r, R)
                            : unir::imantar(*trazo, enlace, sin_el_ultimo(muros), p, r, R);
    if (!cambio) {
        if (trazo->cierra || trazo->destino) return std::nullopt;
        const float paso = glm::distance(trazo->puntos.back(), p);
        // A step under PASO_MINIMO is dropped. The !(a <= b) form also refuses a NaN length or a
        // total past LARGO_MAXIMO.
        if (paso < PASO_MINIMO || !(largo_de(trazo->puntos) + paso <= muros::trazo::LARGO_MAXIMO)) {
            return std::nullopt;
        }
        trazo->puntos.push_back(p);
        // Any missing flags for earlier points are padded with 0, then p's flag is set from the
        // current straight mode.
        trazo->rectos.resize(trazo->puntos.size() - 1, 0);
        trazo->rectos.push_back(recto ? 1 : 0);
    }
    recto::Forma forma = trazo->forma(false, TOLERANCIA_FINAL);
    const bool unida = enlace.inicio || enlace.fin;
    // A joined stroke is written here, which is why alargar only regenerates when the second value
    // is true.
    if (unida) poner_unida(forma);
    return std::pair{std::move(forma), unida};
}

// Replaces the last element with unir::unida of the other strokes, the shape and the link. An
// empty list changes nothing.
void Mundo::poner_unida(const recto::Forma& forma) {
    if (enlace.es_valla) {
        if (vallas.empty()) return;
        vallas.back() = unir::unida(sin_el_ultimo(vallas), forma, enlace);
    } else {
        if (muros.empty()) return;
        muros.back() = unir::unida(sin_el_ultimo(muros), forma, enlace);
    }
}

std::size_t Mundo::terminar_unida(unir::Enlace e, const recto::Trazo& t) {
    return e.es_valla ? terminar_unida_de<vallas::Valla>(*this, std::move(e), t)
                      : terminar_unida_de<muros::Muro>(*this, std::move(e), t);
}

// A picked handle is not free. Otherwise only wall or fence foot handles count, at the first or
// last point of an open stroke of 2 points or more; for an open 3-point wall, points 0 and 2.
bool Mundo::es_extremo_libre(const Tirador& t) const {
    if (std::find(tiradores_elegidos.begin(), tiradores_elegidos.end(), t) !=
        tiradores_elegidos.end()) {
        return false;
    }
    const auto libre = [&](const auto& lista, auto cerrado) {
        if (t.obra >= lista.size()) return false;
        const auto& o = lista[t.obra];
        return !cerrado(o) && o.puntos.size() >= 2 &&
               (t.punto == 0 || t.punto + 1 == o.puntos.size());
    };
    switch (t.tipo) {
    case Tirador::Tipo::PieMuro:
        return libre(muros, [](const muros::Muro& w) { return w.cerrado; });
    case Tirador::Tipo::PieValla:
        return libre(vallas, [](const vallas::Valla& v) { return v.cerrada; });
    default:
        return false;
    }
}

bool Mundo::trazar_desde(const Tirador& t) {
    const bool valla = t.tipo == Tirador::Tipo::PieValla;
    if (t.tipo != Tirador::Tipo::PieMuro && !valla) return false;
    const std::vector<glm::vec2>* puntos = nullptr;
    if (valla && t.obra < vallas.size()) puntos = &vallas[t.obra].puntos;
    if (!valla && t.obra < muros.size()) puntos = &muros[t.obra].puntos;
    // Other handle kinds, missing strokes and points out of range return before anything changes.
    if (!puntos || t.punto >= puntos->size()) return false;
    const glm::vec2 p = (*puntos)[t.punto];
    // Starting empties the picked handles: keep them as they were at the press.
    std::vector<Tirador> elegidos = tiradores_elegidos;
    if (valla) {
        empezar_valla(p.x, p.y);
    } else {
        empezar_muro(p.x, p.y);
    }
    // empezar_* may refuse the point, leaving no stroke.
    if (!trazo) return false;
    // The handle and the picks taken at the press are kept for elegir_extremo, in case the gesture
    // turns out to be a click.
    enlace.partes = std::pair{t, std::move(elegidos)};
    return valla;
}

// Acts only on a click after trazar_desde. It drops the stroke and its element and selects the
// handle's work. In straight mode, clicking toggles t among the copied picks on that work: copy
// {1} and a click on 2 give {1, 2}, and a click on 2 again drops it.
bool Mundo::elegir_extremo(bool clic) {
    if (!enlace.partes || !clic) return false;
    auto [t, copia] = std::move(*enlace.partes);
    const bool valla = enlace.es_valla;
    trazo.reset();
    enlace = {};
    if (valla) {
        if (!vallas.empty()) quitar_valla(vallas.size() - 1);
    } else {
        if (!muros.empty()) quitar_muro(muros.size() - 1);
    }
    const Obra obra = t.de_obra();
    seleccionar(obra);
    std::vector<Tirador> elegidos;
    if (recto) {
        for (const Tirador& c : copia) {
            if (c.de_obra() == obra && c != t) elegidos.push_back(c);
        }
        if (std::find(copia.begin(), copia.end(), t) == copia.end()) elegidos.push_back(t);
    } else {
        elegidos.push_back(t);
    }
    tiradores_elegidos = std::move(elegidos);
    tirador_pulsado = t;
    return true;
}

// Cells under the footprint are found before sacar, and reocupar recomputes them afterwards. The
// wall is returned moved out.
std::optional<muros::Muro> Mundo::quitar_muro(std::size_t i) {
    if (i >= muros.size() || i >= muros_generados.size()) {
        return std::nullopt;
    }
    std::optional<caminos::Rectangulo> celdas;
    if (const auto h = huella(Obra::muro(i))) {
        celdas = ocupacion.celdas_de(*h);
    }
    muros::Muro quitado = std::move(muros[i]);
    sacar(Obra::muro(i));
    reocupar(celdas);
    return quitado;
}

// The same steps as quitar_muro, over vallas.
std::optional<vallas::Valla> Mundo::quitar_valla(std::size_t i) {
    if (i >= vallas.size() || i >= vallas_generadas.size()) {
        return std::nullopt;
    }
    std::optional<caminos::Rectangulo> celdas;
    if (const auto h = huella(Obra::valla(i))) {
        celdas = ocupacion.celdas_de(*h);
    }
    vallas::Valla quitada = std::move(vallas[i]);
    sacar(Obra::valla(i));
    reocupar(celdas);
    return quitada;
}

} // namespace tarvel::mundo
