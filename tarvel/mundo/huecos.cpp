// The opening tool: previews on building walls, placing, moving and growing openings, and the
// size fit test of the swatch panel.
#include "tarvel/mundo.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace tarvel::mundo {
namespace {

using RelojHuecos = std::chrono::steady_clock;

// Pointer heights from this one up propose a window.
constexpr float ALTO_DE_VENTANA = 1.2f;
// A proposed window's sill lies this far under the pointer, and no window sill below the next.
constexpr float BAJO_EL_PUNTERO = 0.425f;
// Proposing a window never yields a sill below 1.2 − 0.425 = 0.775 m, so this floor only binds
// when a window is dragged: mover_hueco subtracts the grab height instead, and a pointer at 0.5 m
// with a 0.3 m grab gives 0.2, raised to 0.7.
constexpr float ALFEIZAR_MINIMO = 0.7f;
// Margins of the on-opening test.
constexpr float HOLGURA_A_LO_LARGO = 0.1f;
// With a sill at 0.8 m and a top at 2.0 m, heights from 0.65 to 2.15 m count as on the opening;
// across the wall there is no margin beyond the opening's depth.
constexpr float HOLGURA_EN_ALTO = 0.15f;
// A refused opening's joinery: how far pieces inside the opening count, and how far it is pushed
// out of the wall.
constexpr float DENTRO_DEL_VANO = 0.05f;
// Doors are pushed further than windows; both pushes are multiplied by the opening's outward
// vector `fuera`.
constexpr float EMPUJE_VENTANA = 0.14f;
constexpr float EMPUJE_PUERTA = 0.22f;

// crecer_hueco takes the first entry whose index exceeds the current size's, so the order of these
// lists sets the growth order. tamanos_que_caben reports one flag per entry in the same order;
// doors are offered no Alta size.
constexpr std::array<carpinteria::Tamano, 4> TAMANOS_VENTANA{
    carpinteria::Tamano::Pequena, carpinteria::Tamano::Alta, carpinteria::Tamano::Ancha,
    carpinteria::Tamano::Grande};
constexpr std::array<carpinteria::Tamano, 3> TAMANOS_PUERTA{
    carpinteria::Tamano::Pequena, carpinteria::Tamano::Ancha, carpinteria::Tamano::Grande};

// Only the position and height are checked; the building index is range-checked by each caller.
bool en_muro_finito(const EnMuro& e) {
    return std::isfinite(e.punto.x) && std::isfinite(e.punto.y) && std::isfinite(e.y);
}

} // namespace

// Linear search by the record index each generated opening carries, since the generated list need
// not follow the record's order or hold every opening. The pointer is into `g.huecos` and is good
// only while `g` is unchanged.
const casas::HuecoPuesto* puesto_de(const casas::Generada& g, std::size_t k) {
    const auto h = std::find_if(g.huecos.begin(), g.huecos.end(),
                                [k](const casas::HuecoPuesto& p) { return p.indice == k; });
    return h == g.huecos.end() ? nullptr : &*h;
}

// Projects the pointer's offset onto the wall direction (along) and its perpendicular (across).
// With centre (1, 2), direction (1, 0) and width 1, x from 0.4 to 1.6 is along; NaN fails every
// comparison, so it is never on an opening.
bool sobre_hueco(const muros::VanoPuesto& v, glm::vec2 punto, float y) {
    const glm::vec2 d = punto - v.centro;
    const float a_lo_largo = d.x * v.direccion.x + d.y * v.direccion.y;
    const float de_traves = d.y * v.direccion.x - d.x * v.direccion.y;
    return std::fabs(a_lo_largo) <= 0.5f * v.ancho + HOLGURA_A_LO_LARGO &&
           std::fabs(de_traves) <= v.grosor && y >= v.alfeizar - HOLGURA_EN_ALTO &&
           y <= v.cima + HOLGURA_EN_ALTO;
}

// The span views the static arrays above, so it never dangles.
std::span<const carpinteria::Tamano> tamanos_ofrecidos(bool ventana) {
    if (ventana) {
        return TAMANOS_VENTANA;
    }
    return TAMANOS_PUERTA;
}

// Out-of-range indices give a default ConHueco: nothing shown and `cabe` false. An opening absent
// from the generated result also leaves `cabe` false. A placed opening fits only when the whole
// build is valid; a refused one gets red joinery instead.
ConHueco Mundo::construir_con_hueco(std::size_t b, const casas::Edificio& e, std::size_t k) const {
    if (b >= edificios.size() || b >= solidos.size() || k >= e.huecos.size()) {
        return {};
    }
    Construida c = construir_en(b, e, solidos[b], true, k);
    ConHueco r{std::move(c.propia), std::move(c.mostrada), false};
    const casas::HuecoPuesto* h = puesto_de(r.mostrada, k);
    if (!h) {
        return r;
    }
    if (h->vano.puesto) {
        r.cabe = c.valido;
        return r;
    }
    // Refused: its joinery in red, in front of the wall it could not be cut into.
    carpinteria::Carpinteria rojas = h->carpinteria(e.semilla);
    const muros::VanoPuesto& v = h->vano;
    // Only pieces within the opening's span along the wall and strictly between sill and top are
    // pushed out; the rest stay where the wall would hold them. Every piece is reddened.
    const float empuje = h->ventana ? EMPUJE_VENTANA : EMPUJE_PUERTA;
    const glm::vec3 fuera = glm::vec3(h->fuera.x, 0.0f, h->fuera.y) * empuje;
    for (motor::piezas::Pieza& p : rojas.piezas) {
        const glm::vec2 d = glm::vec2(p.posicion.x, p.posicion.z) - v.centro;
        const float a_lo_largo = d.x * v.direccion.x + d.y * v.direccion.y;
        if (std::fabs(a_lo_largo) <= 0.5f * v.ancho + DENTRO_DEL_VANO &&
            p.posicion.y > v.alfeizar && p.posicion.y < v.cima) {
            p.posicion += fuera;
        }
        p.color = rojo(p.color);
    }
    // Unlike the pieces, every mesh vertex is pushed.
    for (motor::malla::Vertice& x : rojas.malla.vertices) {
        x.posicion += fuera;
        x.color = rojo(x.color);
    }
    // The wall attachment runs on the already pushed copy, and the red joinery is appended after
    // the preview's own joinery.
    e.pegar_al_muro(rojas);
    r.mostrada.carpinteria.juntar(std::move(rojas));
    return r;
}

// Returns whether what is shown changed. An invalid point counts as none: with nothing pointed at
// and no preview it returns false; otherwise both are cleared, and the preview's release is what
// gets timed.
bool Mundo::proponer_hueco(std::optional<EnMuro> punto) {
    if (punto && (!en_muro_finito(*punto) || punto->edificio >= edificios.size() ||
                  punto->edificio >= generadas.size())) {
        punto.reset();
    }
    if (!punto) {
        const bool habia = hueco_apuntado || propuesta_hueco;
        hueco_apuntado.reset();
        if (!habia) {
            return false;
        }
        const auto t0 = RelojHuecos::now();
        propuesta_hueco.reset();
        regenerado_en = RelojHuecos::now() - t0;
        return true;
    }
    const std::size_t b = punto->edificio;
    // A point on an already placed opening points at it instead of previewing; it reports no
    // change only when that same opening was already pointed at and no preview existed.
    for (const casas::HuecoPuesto& h : generadas[b].huecos) {
        if (h.vano.puesto && sobre_hueco(h.vano, punto->punto, punto->y)) {
            const std::pair<std::size_t, std::size_t> apuntado{b, h.indice};
            const bool habia = propuesta_hueco.has_value();
            propuesta_hueco.reset();
            if (hueco_apuntado == apuntado) {
                return habia;
            }
            hueco_apuntado = apuntado;
            return true;
        }
    }
    const bool apuntaba = hueco_apuntado.has_value();
    hueco_apuntado.reset();
    const casas::Edificio& e = edificios[b];
    casas::Hueco nuevo;
    nuevo.punto = punto->punto;
    // The new opening takes the wood of the building's last opening, or 0 when it has none.
    nuevo.madera = e.huecos.empty() ? 0 : e.huecos.back().madera;
    // A pointer at 1.5 m gives a window with a 1.075 m sill; one at 1.19 m gives a door with sill
    // 0.
    nuevo.ventana = punto->y >= ALTO_DE_VENTANA;
    nuevo.alfeizar = nuevo.ventana ? std::max(punto->y - BAJO_EL_PUNTERO, ALFEIZAR_MINIMO) : 0.0f;
    // An unchanged proposal on an unchanged building is not rebuilt; clearing a pointed opening,
    // though, is a change and rebuilds.
    if (!apuntaba && propuesta_hueco && propuesta_hueco->edificio == b &&
        propuesta_hueco->hueco == nuevo && propuesta_hueco->antes == e) {
        return false;
    }
    const auto t0 = RelojHuecos::now();
    // The preview keeps the building as it was (`antes`), so poner_hueco can refuse it when the
    // record has changed since.
    casas::Edificio con = e;
    con.huecos.push_back(nuevo);
    ConHueco c = construir_con_hueco(b, con, con.huecos.size() - 1);
    propuesta_hueco =
        PropuestaHueco{std::move(c.propia), std::move(c.mostrada), nuevo, b, c.cabe, e};
    regenerado_en = RelojHuecos::now() - t0;
    return true;
}

// The preview is consumed even when placing fails. Its generated results are installed as they
// are, without rebuilding, and no history step is committed here.
bool Mundo::poner_hueco() {
    if (!propuesta_hueco || !propuesta_hueco->cabe) {
        return false;
    }
    PropuestaHueco p = std::move(*propuesta_hueco);
    propuesta_hueco.reset();
    const std::size_t b = p.edificio;
    if (b >= edificios.size() || b >= generadas.size() || b >= propias.size() ||
        !(edificios[b] == p.antes)) {
        return false;
    }
    // The new opening's index is the count before the push, the same index the preview built it
    // at.
    const std::size_t k = edificios[b].huecos.size();
    casas::Hueco h = p.hueco;
    // A window's sill is taken from the generated opening, so the record regenerates to exactly
    // what the preview showed.
    if (h.ventana) {
        if (const casas::HuecoPuesto* puesto = puesto_de(p.otra, k)) {
            h.alfeizar = puesto->vano.alfeizar;
        }
    }
    edificios[b].huecos.push_back(h);
    propias[b] = std::move(p.generada);
    poner_generada(b, std::move(p.otra));
    hueco_apuntado = {b, k};
    return true;
}

// A pending preview wins, then a drag in progress, then growth; the preview's opening is the one
// at index `antes.huecos.size()`.
std::optional<muros::Rechazo> Mundo::rechazo_hueco() const {
    const auto rechazo = [](const casas::HuecoPuesto* h) -> std::optional<muros::Rechazo> {
        if (!h) {
            return std::nullopt;
        }
        return h->vano.rechazo;
    };
    if (propuesta_hueco) {
        return rechazo(puesto_de(propuesta_hueco->otra, propuesta_hueco->antes.huecos.size()));
    }
    if (hueco_movido && hueco_apuntado && hueco_apuntado->first < generadas.size()) {
        return rechazo(puesto_de(generadas[hueco_apuntado->first], hueco_apuntado->second));
    }
    if (creciendo && creciendo->edificio < generadas.size()) {
        return rechazo(puesto_de(generadas[creciendo->edificio], creciendo->hueco));
    }
    return std::nullopt;
}

bool Mundo::empezar_hueco(const EnMuro& punto) {
    if (!hueco_apuntado || !en_muro_finito(punto) ||
        !existe(Obra::en_hueco(hueco_apuntado->first, hueco_apuntado->second))) {
        return false;
    }
    const auto [b, k] = *hueco_apuntado;
    // Keeps a copy of the building so a drop where the opening no longer fits can restore it, and
    // the grab height above the sill, e.g. 0.3 when grabbed 0.3 m above it.
    hueco_movido = HuecoMovido{edificios[b], b, punto.y - edificios[b].huecos[k].alfeizar};
    propuesta_hueco.reset();
    return true;
}

bool Mundo::mover_hueco(const EnMuro& punto) {
    if (!hueco_movido || !hueco_apuntado || !en_muro_finito(punto)) {
        return false;
    }
    const auto [b, k] = *hueco_apuntado;
    // The opening moves only along its own building's walls; a point on another building changes
    // nothing.
    if (punto.edificio != hueco_movido->indice || b != hueco_movido->indice ||
        !existe(Obra::en_hueco(b, k)) || b >= generadas.size() || b >= propias.size()) {
        return false;
    }
    casas::Hueco& h = edificios[b].huecos[k];
    const float alfeizar =
        h.ventana ? std::max(punto.y - hueco_movido->agarre, ALFEIZAR_MINIMO) : 0.0f;
    // A door's sill stays 0, so moving a door only up or down is no change and is not rebuilt.
    if (alfeizar == h.alfeizar && punto.punto == h.punto) {
        return false;
    }
    const auto t0 = RelojHuecos::now();
    h.alfeizar = alfeizar;
    h.punto = punto.punto;
    // Only this building is rebuilt, with the moved opening singled out; neighbours are refreshed
    // on release.
    ConHueco c = construir_con_hueco(b, edificios[b], k);
    propias[b] = std::move(c.propia);
    poner_generada(b, std::move(c.mostrada));
    regenerado_en = RelojHuecos::now() - t0;
    return true;
}

void Mundo::soltar_hueco() {
    // The drag state is cleared first, so the early return below still ends the drag.
    std::optional<HuecoMovido> movido = std::exchange(hueco_movido, std::nullopt);
    if (!movido || movido->indice >= edificios.size() || movido->indice >= generadas.size()) {
        return;
    }
    const std::size_t b = movido->indice;
    const casas::HuecoPuesto* h = hueco_apuntado && hueco_apuntado->first == b
                                      ? puesto_de(generadas[b], hueco_apuntado->second)
                                      : nullptr;
    // When the opening is missing from the last build or was refused there, the record goes back
    // to the copy taken when the drag began.
    if (!h || !h->vano.puesto) {
        edificios[b] = std::move(movido->edificio);
    }
    regenerar_edificio(b);
    // The rebuild sees the neighbours; the commit adds a step only when the scene differs from the
    // shown step.
    confirmar_con(std::nullopt);
}

bool Mundo::crecer_hueco() {
    if (!hueco_apuntado) {
        return false;
    }
    const auto [b, k] = *hueco_apuntado;
    if (!existe(Obra::en_hueco(b, k)) || b >= generadas.size() || b >= propias.size()) {
        return false;
    }
    casas::Hueco& h = edificios[b].huecos[k];
    const std::span<const carpinteria::Tamano> tamanos = tamanos_ofrecidos(h.ventana);
    const auto siguiente = std::find_if(tamanos.begin(), tamanos.end(), [&](carpinteria::Tamano t) {
        return t.indice() > h.tamano.indice();
    });
    if (siguiente == tamanos.end()) {
        return false;
    }
    // Continuing to grow the same opening keeps the last size that fitted earlier; a new growth
    // starts from the record's current size. A door that fits at 2 and not at 3 visits 2 then 3
    // and keeps 2.
    const bool mismo = creciendo && creciendo->edificio == b && creciendo->hueco == k;
    const std::uint8_t guardar = mismo ? creciendo->tamano : h.tamano.indice();
    const auto t0 = RelojHuecos::now();
    h.tamano = *siguiente;
    ConHueco c = construir_con_hueco(b, edificios[b], k);
    propias[b] = std::move(c.propia);
    poner_generada(b, std::move(c.mostrada));
    creciendo = Creciendo{b, k, c.cabe ? siguiente->indice() : guardar};
    regenerado_en = RelojHuecos::now() - t0;
    return true;
}

void Mundo::terminar_crecer() {
    const std::optional<Creciendo> c = std::exchange(creciendo, std::nullopt);
    if (!c || !existe(Obra::en_hueco(c->edificio, c->hueco))) {
        return;
    }
    // Rebuilt even when the last size fitted: the growth steps built the building alone, with the
    // opening singled out, and its neighbours have not seen the new size.
    edificios[c->edificio].huecos[c->hueco].tamano = carpinteria::Tamano::de_indice(c->tamano);
    regenerar_edificio(c->edificio);
}

// The panel names the opening even when it does not exist; `caben` is then left as it was.
void Mundo::elegir_hueco(std::size_t b, std::size_t k) {
    panel = Obra::en_hueco(b, k);
    if (existe(Obra::en_hueco(b, k))) {
        caben = tamanos_que_caben(b, k);
    }
}

// The opening's current size counts as fitting without a build; any other size builds a modified
// copy.
bool Mundo::cabe_de(std::size_t b, std::size_t k, carpinteria::Tamano tamano) const {
    if (!existe(Obra::en_hueco(b, k))) {
        return false;
    }
    if (edificios[b].huecos[k].tamano == tamano) {
        return true;
    }
    casas::Edificio copia = edificios[b];
    copia.huecos[k].tamano = tamano;
    return construir_con_hueco(b, copia, k).cabe;
}

// Each size other than the current one costs a full build of the building; the result is empty
// when the opening does not exist.
std::vector<bool> Mundo::tamanos_que_caben(std::size_t b, std::size_t k) const {
    std::vector<bool> r;
    if (!existe(Obra::en_hueco(b, k))) {
        return r;
    }
    for (const carpinteria::Tamano t : tamanos_ofrecidos(edificios[b].huecos[k].ventana)) {
        r.push_back(cabe_de(b, k, t));
    }
    return r;
}

} // namespace tarvel::mundo
