// The selected object's editing handles: which handles it shows, which of them a drag moves, the
// drag itself (from a snapshot taken at its start), the ghost insert point, the marker ring round
// an outline and the editing markers handed to the renderer. Main thread; everything but the
// drag members only reads the world.
#include "motor/camara.hpp"
#include "motor/mates.hpp"
#include "tarvel/mundo.hpp"
#include "tejados/esqueleto.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>

namespace tarvel::mundo {
namespace {

using motor::piezas::Pieza;
using TipoTirador = Tirador::Tipo;

// Handle positions: heights drawn above their point, the building-wide handles set out from it.
constexpr float SOBRE_EL_ALTO = 0.15f;   // a point-height handle above its height
constexpr float SOBRE_LA_CIMA = 0.4f;    // the roof-top handle above the roof's top
constexpr float SOBRE_LA_COPA = 0.3f;    // the tree-height handle above the crown's top
constexpr float FUERA_DEL_ALTO = 0.8f;   // the wall-height handle out from the outline
constexpr float FUERA_DEL_PINON = 1.05f; // a gable toggle out from its side's middle
// tiradores_de compares e.tejado.pendiente with this using >=, so a pitch of exactly 1.0 degree
// still gets its gable toggles; anything below gets none.
constexpr float PENDIENTE_PLANA = 1.0f;  // below this pitch (degrees) a roof has no gables
// Height limits of dragged points, metres.
constexpr float MURO_MAS_BAJO = 0.3f, MURO_MAS_ALTO = 30.0f;
// llevar_altura uses these for fences and the MURO limits for every other object with heights.
constexpr float VALLA_MAS_BAJA = 0.6f, VALLA_MAS_ALTA = 1.6f;

// The marker ring.
constexpr float JUNTOS = 0.0001f;           // ring points closer than this are one
constexpr float PASO_DE_TAPA = 0.39269909f; // 22.5°, between the seven points of an end cap
// alrededor returns an empty ring when perimeter / paso exceeds this; with the 0.3 m step used for
// outlines, that is a ring longer than 300 km.
constexpr double PUNTOS_DE_ANILLO = 1.0e6;  // the most points one ring may emit

// The ghost search, in logical pixels (times the scale) and metres.
constexpr float TIRADOR_GANA = 24.0f;   // a handle this near the pointer wins over the ghost
// All three pixel distances are multiplied by vista.escala in fantasma_bajo; at scale 2, a handle
// within 48 pixels of the pointer suppresses the ghost.
constexpr float FANTASMA_A_MANO = 8.0f; // the curve must come this near the pointer
constexpr float PASO_AL_LADO = 0.25f;   // the sideways step whose width on screen is allowed
constexpr float TRAS_LA_PARED = 1.2f;   // how far behind the surface hit a sample may lie

// Marker colours, linear: authored as sRGB and converted by the standard curve.
glm::vec3 claro() {
    return motor::mates::srgb_a_lineal(glm::vec3(0.95f, 0.94f, 0.92f));
}
glm::vec3 naranja() {
    return motor::mates::srgb_a_lineal(glm::vec3(1.0f, 0.8f, 0.45f));
}
glm::vec3 naranja_fuerte() {
    return motor::mates::srgb_a_lineal(glm::vec3(1.0f, 0.6f, 0.18f));
}

// Whether the tool shows the handles of an object of this kind.
bool herramienta_muestra(std::uint8_t herramienta, Obra::Tipo tipo) {
    namespace h = herramientas;
    // The pointer tool shows the handles of every kind except openings. Each drawing tool shows
    // only its own kind, and the roof tool also shows buildings.
    switch (tipo) {
    case Obra::Tipo::Muro:
        return herramienta == h::Puntero || herramienta == h::Muro;
    case Obra::Tipo::Valla:
        return herramienta == h::Puntero || herramienta == h::Valla;
    case Obra::Tipo::Edificio:
        return herramienta == h::Puntero || herramienta == h::Casa || herramienta == h::Tejado;
    case Obra::Tipo::Arbol:
        return herramienta == h::Puntero || herramienta == h::Arbol;
    case Obra::Tipo::Hueco:
        return false;
    }
    // Reached only by a Tipo value outside the listed enumerators.
    return false;
}

// Ground j then height j of a stroke, for every point that has a height.
void de_trazo(std::vector<std::pair<Tirador, glm::vec3>>& lista, std::size_t obra,
              const std::vector<glm::vec2>& puntos, const std::vector<float>& alturas,
              TipoTirador pie, TipoTirador alto) {
    // Points beyond the shorter of the two lists get no handle at all, neither ground nor height.
    const std::size_t n = std::min(puntos.size(), alturas.size());
    lista.reserve(2 * n);
    for (std::size_t j = 0; j < n; ++j) {
        const glm::vec2 p = puntos[j];
        // The stroke's 2D (x, y) becomes world (x, 0, y): plan y is world z, and ground handles
        // sit at height 0.
        lista.emplace_back(Tirador::de(pie, obra, j), glm::vec3(p.x, 0.0f, p.y));
        lista.emplace_back(Tirador::de(alto, obra, j),
                           glm::vec3(p.x, alturas[j] + SOBRE_EL_ALTO, p.y));
    }
}

// The point and height lists a drag of `obra` rewrites; none for a tree, an opening or a stale
// index. A building has no heights.
struct ListasDeTiro {
    // A null member means the object has no such list; buildings leave alturas null, which is what
    // stops llevar_altura for them.
    std::vector<glm::vec2>* puntos = nullptr;
    std::vector<float>* alturas = nullptr;
    std::vector<std::uint8_t>* marcas = nullptr;
};
std::optional<ListasDeTiro> listas_de_tiro(Mundo& m, const Obra& obra) {
    // A stale index yields nullopt here, so llevar_punto and llevar_altura return before writing
    // anything.
    if (!m.existe(obra)) return std::nullopt;
    switch (obra.tipo) {
    case Obra::Tipo::Muro: {
        muros::Muro& w = m.muros[obra.indice];
        return ListasDeTiro{&w.puntos, &w.alturas, &w.marcas};
    }
    case Obra::Tipo::Edificio: {
        casas::Edificio& e = m.edificios[obra.indice];
        return ListasDeTiro{&e.planta, nullptr, &e.marcas};
    }
    case Obra::Tipo::Valla: {
        vallas::Valla& v = m.vallas[obra.indice];
        return ListasDeTiro{&v.puntos, &v.alturas, &v.marcas};
    }
    default:
        return std::nullopt;
    }
}

// Regenerates the object a drag changed.
void regenerar_tirado(Mundo& m, const Obra& obra) {
    switch (obra.tipo) {
    case Obra::Tipo::Muro:
        m.regenerar(obra.indice);
        break;
    case Obra::Tipo::Edificio:
        m.regenerar_edificio(obra.indice);
        break;
    case Obra::Tipo::Valla:
        m.regenerar_valla(obra.indice);
        break;
    default:
        break;
    }
}

// The sorted, unique point indices of the moved handles.
std::vector<std::size_t> indices_movidos(std::span<const Tirador> movidos) {
    // Sorting and deduplicating are required because the llevar_* functions test membership with
    // std::binary_search. For example, handles on points 3, 1 and 3 give {1, 3}.
    std::vector<std::size_t> i;
    i.reserve(movidos.size());
    for (const Tirador& t : movidos) i.push_back(t.punto);
    std::sort(i.begin(), i.end());
    i.erase(std::unique(i.begin(), i.end()), i.end());
    return i;
}

bool finito2(glm::vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}
bool finito3(glm::vec3 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The unit vector of v, or `si_no` when v has no usable length.
glm::vec2 unidad_o(glm::vec2 v, glm::vec2 si_no) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y);
    // A zero length makes inv infinite, and NaN components make it NaN; both fail the test and
    // return si_no. For example, (3, 4) gives l = 5 and (0.6, 0.8).
    const float inv = 1.0f / l;
    return std::isfinite(inv) && l > 0.0f ? v * inv : si_no;
}

// A marker piece of the kit "tiradores" (variant 0 a sphere, 1 a disc), never turned.
Pieza marcador(std::uint32_t variante, glm::vec3 posicion, glm::vec3 escala, glm::vec3 color) {
    // The identity quaternion (w = 1) leaves the marker unrotated.
    return Pieza{variante, posicion, escala, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), color};
}
constexpr std::uint32_t ESFERA = 0, MANCHA = 1;

// The ring of a placed opening: a rectangle in the wall's plane (along the chord from jamb a to
// jamb b, by height) from 0.15 m outside its jambs and from max(sill − 0.15, 0.05) to its top +
// 0.1, resampled every 0.16 m and set in front of the wall by half its depth + 0.06 on the side
// outside the building's outline (tested 0.6 m off the wall).
std::vector<glm::vec3> anillo_de_hueco(const muros::VanoPuesto& v,
                                       std::span<const glm::vec2> planta) {
    const glm::vec2 a = v.izquierda, b = v.derecha;
    // When the jambs coincide, the axis falls back to the opening's direccion, and when that is
    // degenerate too, to +x.
    const glm::vec2 eje = unidad_o(b - a, unidad_o(v.direccion, glm::vec2(1.0f, 0.0f)));
    const float largo = glm::length(b - a);
    if (!std::isfinite(largo) || !finito2(a)) return {};
    // The axis turned a quarter turn. The probe below flips it when it points into the outline, so
    // the ring sits on the outer face.
    glm::vec2 normal{eje.y, -eje.x};
    const glm::vec2 medio = 0.5f * (a + b);
    // With fewer than three outline points there is no inside to test, and the unflipped normal is
    // kept.
    if (planta.size() >= 3 && dentro_de(planta, medio + 0.6f * normal)) normal = -normal;
    // Example: a sill at 0.1 gives max(−0.05, 0.05) = 0.05, and a sill at 0.9 gives 0.75; a top at
    // 2.1 gives 2.2.
    const float bajo = std::max(v.alfeizar - 0.15f, 0.05f), alto = v.cima + 0.1f;
    // The rectangle is in (distance along the chord, height) coordinates, not in plan.
    const std::vector<glm::vec2> rectangulo{
        {-0.15f, bajo}, {largo + 0.15f, bajo}, {largo + 0.15f, alto}, {-0.15f, alto}};
    const glm::vec2 delante = (0.5f * v.grosor + 0.06f) * normal;
    std::vector<glm::vec3> anillo;
    // Zero separation makes alrededor only resample the rectangle's own edges every 0.16 m,
    // starting from its first corner.
    for (const glm::vec2 q : alrededor(rectangulo, true, 0.0f, 0.16f)) {
        // q.x runs along the chord from jamb a, and q.y becomes the world height of the marker.
        const glm::vec2 g = a + q.x * eje + delante;
        anillo.emplace_back(g.x, q.y, g.y);
    }
    return anillo;
}

} // namespace

// --- the handles -------------------------------------------------------------------------------

std::vector<std::pair<Tirador, glm::vec3>> Mundo::tiradores() const {
    if (!seleccion) return {};
    return tiradores_de(*seleccion, herramienta);
}

std::vector<std::pair<Tirador, glm::vec3>> Mundo::tiradores_de(const Obra& obra,
                                                               std::uint8_t con) const {
    std::vector<std::pair<Tirador, glm::vec3>> lista;
    // A stale object, or a tool that does not show this kind, gives an empty list.
    if (!existe(obra) || !herramienta_muestra(con, obra.tipo)) return lista;
    const std::size_t i = obra.indice;
    switch (obra.tipo) {
    case Obra::Tipo::Muro:
        de_trazo(lista, i, muros[i].puntos, muros[i].alturas, TipoTirador::PieMuro,
                 TipoTirador::AltoMuro);
        break;
    case Obra::Tipo::Valla:
        de_trazo(lista, i, vallas[i].puntos, vallas[i].alturas, TipoTirador::PieValla,
                 TipoTirador::AltoValla);
        break;
    case Obra::Tipo::Edificio: {
        const casas::Edificio& e = edificios[i];
        for (std::size_t j = 0; j < e.planta.size(); ++j) {
            lista.emplace_back(Tirador::de(TipoTirador::Esquina, i, j),
                               glm::vec3(e.planta[j].x, 0.0f, e.planta[j].y));
        }
        // While a house is dragged, or when the building has no generated outline yet, only the
        // corner handles are listed.
        if (casa_arrastrada || i >= generadas.size() || generadas[i].planta.empty()) break;
        const casas::Generada& g = generadas[i];
        // The wall-height handle sits FUERA_DEL_ALTO out from the point of the generated outline
        // nearest `ojo`, along that point's normal, at the building's height.
        const PuntoCercano c = cercano(g.planta, ojo);
        const glm::vec2 alto = c.punto + FUERA_DEL_ALTO * c.normal;
        lista.emplace_back(Tirador::de(TipoTirador::AltoEdificio, i),
                           glm::vec3(alto.x, e.alto, alto.y));
        // A battlemented top has no roof-top handle.
        if (e.remate != casas::Remate::Almenas) {
            lista.emplace_back(Tirador::de(TipoTirador::Cima, i),
                               g.cima + glm::vec3(0.0f, SOBRE_LA_CIMA, 0.0f));
        }
        if (e.remate == casas::Remate::Ninguno && e.tejado.pendiente >= PENDIENTE_PLANA) {
            const std::vector<bool> rectos = e.rectos();
            const std::vector<casas::Extremos> lados = e.extremos_de_lados();
            // s flips the side normal with the outline's winding, so the toggles land on the same
            // side of the sides either way. Example: side (0,0)→(4,0), d = (1,0), s = 1 gives a
            // toggle at (2, −1.05).
            const float s = tejados::esqueleto::area_poligono(e.planta) >= 0.0f ? 1.0f : -1.0f;
            // Only straight sides get a toggle, and the side index k is stored as the handle's
            // point, which marcadores matches against tejado.pinones.
            for (std::size_t k = 0; k < std::min(rectos.size(), lados.size()); ++k) {
                if (!rectos[k]) continue;
                const auto [a, b] = lados[k];
                const glm::vec2 d = unidad_o(b - a, glm::vec2(1.0f, 0.0f));
                const glm::vec2 p = 0.5f * (a + b) + FUERA_DEL_PINON * s * glm::vec2(d.y, -d.x);
                lista.emplace_back(Tirador::de(TipoTirador::Pinon, i, k),
                                   glm::vec3(p.x, 0.0f, p.y));
            }
        }
        break;
    }
    case Obra::Tipo::Arbol: {
        const arboles::Arbol& a = arboles[i];
        // The height handle needs the generated crown's top, so a tree not yet generated shows
        // only its foot.
        if (i < arboles_generados.size()) {
            lista.emplace_back(Tirador::de(TipoTirador::AltoArbol, i),
                               arboles_generados[i].cima + glm::vec3(0.0f, SOBRE_LA_COPA, 0.0f));
        }
        lista.emplace_back(Tirador::de(TipoTirador::PieArbol, i), glm::vec3(a.x, 0.0f, a.z));
        break;
    }
    case Obra::Tipo::Hueco:
        break;
    }
    return lista;
}

std::vector<Tirador> Mundo::afectados(const Tirador& t, bool todos) const {
    // Building-wide and tree handles have no point and always move alone.
    if (!t.es_de_punto()) return {t};
    // Same object and same role, so ground handles never drag height handles along, or the
    // reverse.
    const auto mismo = [&](const Tirador& u) {
        return u.de_obra() == t.de_obra() && u.papel() == t.papel();
    };
    std::vector<Tirador> lista;
    if (todos) {
        // Only the point handles matter here: the building-wide ones are never of a point's role.
        const std::optional<Obra> sel = seleccion;
        // The whole-object case applies only when t belongs to the current selection and the
        // current tool shows it.
        if (sel && *sel == t.de_obra() && existe(*sel) &&
            herramienta_muestra(herramienta, sel->tipo)) {
            for (const auto& [u, p] : tiradores()) {
                if (mismo(u)) lista.push_back(u);
            }
        }
        // A handle of an object not shown moves alone.
        if (lista.empty()) lista.push_back(t);
        return lista;
    }
    if (std::find(tiradores_elegidos.begin(), tiradores_elegidos.end(), t) !=
        tiradores_elegidos.end()) {
        for (const Tirador& u : tiradores_elegidos) {
            if (mismo(u)) lista.push_back(u);
        }
        return lista;
    }
    return {t};
}

// --- the drag ----------------------------------------------------------------------------------

void Mundo::empezar_tiro(const Tirador& t) {
    const Obra obra = t.de_obra();
    const bool de_edificio = obra.tipo == Obra::Tipo::Edificio;
    // Everything from a previous drag is cleared first, so a snapshot of another object can never
    // be replayed onto this one.
    tiro_inicial.reset();
    tiro_edificio = 0;
    tiro.reset();
    agarre.reset();
    arrastrados.clear();
    // For a missing object there is no snapshot, and the llevar_* functions then return without
    // changes.
    if (!existe(obra)) return;
    switch (obra.tipo) {
    case Obra::Tipo::Muro: {
        const muros::Muro& w = muros[obra.indice];
        // The snapshot copies the points and heights; every later move is computed from it, not
        // from the live lists. Walls also remember their weathering origin.
        tiro = Tiro{obra, w.puntos, w.alturas};
        agarre = w.desgaste.origen;
        break;
    }
    case Obra::Tipo::Valla: {
        const vallas::Valla& v = vallas[obra.indice];
        tiro = Tiro{obra, v.puntos, v.alturas};
        break;
    }
    case Obra::Tipo::Edificio: {
        const casas::Edificio& e = edificios[obra.indice];
        // A building's snapshot has corners but no heights, and fences have no weathering origin
        // to carry.
        tiro = Tiro{obra, e.planta, {}};
        agarre = e.desgaste.origen;
        break;
    }
    default:
        break;
    }
    // The full building copy lets llevar_punto move openings from their start positions, and lets
    // terminar_tiro restore the building if the drag left it invalid.
    if (de_edificio) {
        tiro_inicial = edificios[obra.indice];
        tiro_edificio = obra.indice;
    }
}

// Gives the start position and height of the handle's point: from the snapshot while a drag of
// that object runs, otherwise from the live lists.
std::optional<std::pair<glm::vec2, float>> Mundo::al_empezar(const Tirador& t) const {
    if (!t.es_de_punto()) return std::nullopt;
    const Obra obra = t.de_obra();
    const std::size_t k = t.punto;
    if (tiro && tiro->obra == obra) {
        if (k >= tiro->puntos.size()) return std::nullopt;
        // A point without a stored height reports 0.
        return std::pair{tiro->puntos[k], k < tiro->alturas.size() ? tiro->alturas[k] : 0.0f};
    }
    if (!existe(obra)) return std::nullopt;
    const auto de =
        [&](const std::vector<glm::vec2>& puntos,
            const std::vector<float>& alturas) -> std::optional<std::pair<glm::vec2, float>> {
        if (k >= puntos.size()) return std::nullopt;
        return std::pair{puntos[k], k < alturas.size() ? alturas[k] : 0.0f};
    };
    switch (obra.tipo) {
    case Obra::Tipo::Muro:
        return de(muros[obra.indice].puntos, muros[obra.indice].alturas);
    case Obra::Tipo::Valla:
        return de(vallas[obra.indice].puntos, vallas[obra.indice].alturas);
    case Obra::Tipo::Edificio: {
        const casas::Edificio& e = edificios[obra.indice];
        if (k >= e.planta.size()) return std::nullopt;
        // Building corners report the building's height, as they have no per-point heights.
        return std::pair{e.planta[k], e.alto};
    }
    default:
        return std::nullopt;
    }
}

void Mundo::llevar_punto(const Tirador& t, bool todos, glm::vec2 destino) {
    // Only ground handles move this way, and a non-finite destination is ignored.
    if (t.papel() != Tirador::Papel::Suelo || !finito2(destino)) return;
    // The start is read before empezar_tiro. Without a running drag it comes from the live lists,
    // which are exactly what the snapshot then copies.
    const auto inicio = al_empezar(t);
    if (!inicio) return;
    const Obra obra = t.de_obra();
    // The drag starts lazily on the first move, or restarts when the handle belongs to another
    // object.
    if (!tiro || tiro->obra != obra) empezar_tiro(t);
    const auto listas = listas_de_tiro(*this, obra);
    if (!tiro || !listas) return;

    const std::vector<Tirador> movidos = afectados(t, todos);
    const std::vector<std::size_t> indices = indices_movidos(movidos);
    const std::vector<glm::vec2>& antes = tiro->puntos;
    // Every snapshot point moves when each index below its count is in the (sorted) list.
    std::size_t en_la_foto = 0;
    // Indices beyond the snapshot are not counted. Example: four points with indices {0,1,2,3}
    // make the move whole, while {0,2} do not.
    for (const std::size_t i : indices) en_la_foto += i < antes.size() ? 1 : 0;
    const bool entero = en_la_foto == antes.size();
    // A partial move empties the object's marcas list; a whole move keeps it.
    if (!entero) listas->marcas->clear();

    // The offset is measured from the dragged point's start, so all moved points keep their
    // layout. Example: start (1,1) and destino (3,2) add (2,1) to each moved snapshot point.
    const glm::vec2 desplazamiento = destino - inicio->first;
    std::vector<glm::vec2>& puntos = *listas->puntos;
    const std::size_t n = std::min(puntos.size(), antes.size());
    // Every point is rewritten from the snapshot on each call, so successive moves do not
    // accumulate, and unmoved points return to where they started.
    for (std::size_t i = 0; i < n; ++i) {
        const bool movido = std::binary_search(indices.begin(), indices.end(), i);
        puntos[i] = movido ? antes[i] + desplazamiento : antes[i];
    }
    if (listas->alturas != nullptr) {
        std::vector<float>& alturas = *listas->alturas;
        // Heights are reset from the snapshot, so a ground move never changes them.
        for (std::size_t i = 0; i < std::min(n, alturas.size()); ++i) {
            alturas[i] = i < tiro->alturas.size() ? tiro->alturas[i] : 0.0f;
        }
    }

    // A whole building carries its openings along, by its first corner's displacement.
    const glm::vec2 primero =
        n > 0 ? puntos[0] - antes[0] : glm::vec2(0.0f); // the first point's displacement
    // Openings follow only when the whole building moves and the snapshot belongs to this building
    // index.
    if (obra.tipo == Obra::Tipo::Edificio && entero && tiro_inicial &&
        tiro_edificio == obra.indice) {
        std::vector<casas::Hueco>& huecos = edificios[obra.indice].huecos;
        for (std::size_t h = 0; h < std::min(huecos.size(), tiro_inicial->huecos.size()); ++h) {
            // Each opening is placed from its snapshot position, so repeated calls give the same
            // result for the same destino.
            huecos[h].punto = tiro_inicial->huecos[h].punto + primero;
        }
    }
    // The weathering stays where it was unless the whole object moves.
    if (agarre) {
        // The weathering origin moves with the first point's displacement only on a whole move;
        // otherwise it is set back to its start.
        const glm::vec3 origen = entero ? *agarre + glm::vec3(primero.x, 0.0f, primero.y) : *agarre;
        if (obra.tipo == Obra::Tipo::Muro) muros[obra.indice].desgaste.origen = origen;
        if (obra.tipo == Obra::Tipo::Edificio) edificios[obra.indice].desgaste.origen = origen;
    }
    // marcadores highlights the handles listed here.
    arrastrados = movidos;
    regenerar_tirado(*this, obra);
}

void Mundo::llevar_altura(const Tirador& t, bool todos, float y) {
    if (t.papel() != Tirador::Papel::Altura || !std::isfinite(y)) return;
    const auto inicio = al_empezar(t);
    if (!inicio) return;
    const Obra obra = t.de_obra();
    if (!tiro || tiro->obra != obra) empezar_tiro(t);
    const auto listas = listas_de_tiro(*this, obra);
    // Objects without heights, such as buildings, are left untouched.
    if (!tiro || !listas || listas->alturas == nullptr) return;

    const bool valla = obra.tipo == Obra::Tipo::Valla;
    const float bajo = valla ? VALLA_MAS_BAJA : MURO_MAS_BAJO;
    const float alto = valla ? VALLA_MAS_ALTA : MURO_MAS_ALTO;
    const std::vector<Tirador> movidos = afectados(t, todos);
    const std::vector<std::size_t> indices = indices_movidos(movidos);
    // The rise is relative to the dragged handle's own start height, and the same rise is added to
    // each moved point.
    const float subida = y - inicio->second;

    std::vector<glm::vec2>& puntos = *listas->puntos;
    // Points are put back to the snapshot, undoing any ground move made earlier in the same drag.
    for (std::size_t i = 0; i < std::min(puntos.size(), tiro->puntos.size()); ++i) {
        puntos[i] = tiro->puntos[i];
    }
    std::vector<float>& alturas = *listas->alturas;
    for (std::size_t i = 0; i < std::min(alturas.size(), puntos.size()); ++i) {
        const float antes = i < tiro->alturas.size() ? tiro->alturas[i] : 0.0f;
        const bool movido = std::binary_search(indices.begin(), indices.end(), i);
        // Example: a wall height of 2.5 raised by 30 clamps to 30, and a fence height of 1.2
        // lowered by 1 clamps to 0.6.
        alturas[i] = movido ? std::clamp(antes + subida, bajo, alto) : antes;
    }
    arrastrados = movidos;
    regenerar_tirado(*this, obra);
}

void Mundo::terminar_tiro() {
    tiro.reset();
    agarre.reset();
    arrastrados.clear();
    // The copy is moved out and the members are cleared before any regeneration, so no drag state
    // survives this call.
    std::optional<casas::Edificio> copia = std::move(tiro_inicial);
    tiro_inicial.reset();
    const std::size_t b = tiro_edificio;
    tiro_edificio = 0;
    // The copy must still name its building: same index, same seed.
    if (copia && b < edificios.size() && edificios[b].semilla == copia->semilla &&
        !edificios[b].valido()) {
        edificios[b] = std::move(*copia);
        regenerar_edificio(b);
    }
    // This runs at the end of every drag, including one that had no snapshot or that was restored.
    confirmar_con(std::nullopt);
}

// --- the ghost point ---------------------------------------------------------------------------

std::optional<tiradores::Fantasma> Mundo::fantasma_cerca(glm::vec2 p) const {
    // There is no ghost with the pointer tool, during a house drag, without a selection or for a
    // non-finite point.
    if (!finito2(p) || herramienta == herramientas::Puntero || casa_arrastrada || !seleccion) {
        return std::nullopt;
    }
    // A ghost appears only on a selection whose handles the current tool shows.
    if (tiradores().empty()) return std::nullopt;
    const std::optional<muros::trazo::Curva> curva = curva_de(*seleccion);
    if (!curva || curva->puntos.size() < 2) return std::nullopt;
    std::size_t mejor = 0;
    float menor = motor::mates::MAX;
    // The last curve point is never chosen. k == 0 always seeds the search, so even a NaN first
    // distance gives a result.
    for (std::size_t k = 0; k + 1 < curva->puntos.size(); ++k) {
        const float d = glm::length(curva->puntos[k] - p);
        if (k == 0 || motor::mates::menor_total(d, menor)) {
            mejor = k;
            menor = d;
        }
    }
    return fantasma_en(*seleccion, *curva, mejor);
}

} // namespace tarvel::mundo

namespace tarvel::tiradores {

std::optional<Fantasma> fantasma_bajo(const Vista& vista, const mundo::Mundo& m,
                                      glm::vec2 puntero) {
    using namespace tarvel::mundo;
    const float ancho = vista.tamano.x, alto = vista.tamano.y, s = vista.escala;
    // The negated comparisons also reject NaN sizes and scales.
    if (!m.seleccion || !(ancho > 0.0f) || !(alto > 0.0f) || !std::isfinite(ancho) ||
        !std::isfinite(alto) || !(s > 0.0f) || !std::isfinite(s) || !finito2(puntero)) {
        return std::nullopt;
    }
    const float aspecto = ancho / alto;
    const motor::camara::Camara& camara = vista.camara;
    // The pixel of a world point, y down; none behind the eye.
    const auto en_pantalla = [&](glm::vec3 q) -> std::optional<glm::vec2> {
        const auto ndc = camara.a_pantalla(q, aspecto);
        if (!ndc) return std::nullopt;
        // NDC [−1, 1] maps to pixels with y flipped. Example: width 800 and ndc.x = 0.5 give x =
        // 600; ndc.y = 1 gives the top row.
        return glm::vec2((ndc->x + 1.0f) * 0.5f * ancho, (1.0f - ndc->y) * 0.5f * alto);
    };

    // 2. A handle under the pointer wins.
    for (const auto& [t, p] : m.tiradores()) {
        const auto q = en_pantalla(p);
        // Any on-screen handle close enough to the pointer cancels the ghost entirely.
        if (q && glm::length(*q - puntero) < TIRADOR_GANA * s) return std::nullopt;
    }
    // 3.
    const std::optional<muros::trazo::Curva> curva = m.curva_de(*m.seleccion);
    if (!curva) return std::nullopt;
    // The curve's three lists are read in parallel, so only their common length is searched.
    const std::size_t n =
        std::min({curva->puntos.size(), curva->alturas.size(), curva->de_punto.size()});
    if (n == 0) return std::nullopt;
    // 4. How far the first surface under the pointer lies.
    const motor::camara::Rayo rayo = camara.rayo(
        glm::vec2(2.0f * puntero.x / ancho - 1.0f, 1.0f - 2.0f * puntero.y / alto), aspecto);
    // Without a surface hit, the distance stays at the float maximum, so the depth test below
    // rejects no sample.
    float hasta = std::numeric_limits<float>::max();
    if (const auto golpe = m.superficie_en_rayo(rayo.origen, rayo.direccion)) {
        hasta = glm::length(golpe->first - rayo.origen);
    }
    // 5, 6.
    std::optional<std::size_t> mejor;
    float menor = 0.0f;
    for (std::size_t k = 0; k < n; ++k) {
        const glm::vec2 c = curva->puntos[k];
        // Each sample is tested as a short vertical segment on screen: a third of its height,
        // capped at 0.5 m. Example: 2.4 gives 0.5, and 0.9 gives 0.3.
        const float h = std::min(curva->alturas[k] / 3.0f, 0.5f);
        const auto a = en_pantalla(glm::vec3(c.x, 0.0f, c.y));
        const auto b = en_pantalla(glm::vec3(c.x, h, c.y));
        if (!a || !b) continue;
        const glm::vec2 ab = *b - *a;
        // Projects the pointer onto that segment and clamps it to the ends. The 1e-6 floor avoids
        // dividing by zero when both ends share a pixel.
        const float t =
            std::clamp(glm::dot(puntero - *a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
        const glm::vec2 cerca = *a + t * ab;
        // The tangent runs from the previous to the next sample, and the ends clamp to themselves.
        const glm::vec2 antes = curva->puntos[k > 0 ? k - 1 : k];
        const glm::vec2 despues = curva->puntos[k + 1 < n ? k + 1 : n - 1];
        const glm::vec2 d = unidad_o(despues - antes, glm::vec2(0.0f));
        // Without a usable tangent, the sideways step points along −z.
        const glm::vec2 lado = d == glm::vec2(0.0f) ? glm::vec2(0.0f, -PASO_AL_LADO)
                                                    : PASO_AL_LADO * glm::vec2(d.y, -d.x);
        const auto u = en_pantalla(glm::vec3(c.x, 0.5f * h, c.y));
        const auto v = en_pantalla(glm::vec3(c.x + lado.x, 0.5f * h, c.y + lado.y));
        // Subtracting the on-screen width of a 0.25 m sideways step widens the catch zone where
        // the curve is near the eye. The distance may go negative.
        const float ancho_paso = u && v ? glm::length(*v - *u) : 0.0f;
        const float distancia = glm::length(puntero - cerca) - ancho_paso;
        // Samples more than TRAS_LA_PARED farther from the eye than the first surface hit count as
        // hidden.
        const float detras = glm::length(glm::vec3(c.x, 0.0f, c.y) - rayo.origen) - hasta;
        // Both tests are negated so that NaN values reject the sample.
        if (!(distancia < FANTASMA_A_MANO * s) || !(detras < TRAS_LA_PARED)) continue;
        // The smallest adjusted distance wins, and on ties the lower index.
        if (!mejor || distancia < menor) {
            mejor = k;
            menor = distancia;
        }
    }
    if (!mejor) return std::nullopt;
    return m.fantasma_en(*m.seleccion, *curva, *mejor);
}

} // namespace tarvel::tiradores

namespace tarvel::mundo {

// --- the marker ring ---------------------------------------------------------------------------

std::vector<glm::vec2> alrededor(std::span<const glm::vec2> contorno, bool cerrado,
                                 float separacion, float paso) {
    // A non-finite or non-positive step, or a non-finite separation, gives no ring.
    if (!std::isfinite(paso) || !(paso > 0.0f) || !std::isfinite(separacion)) return {};
    // 1.
    std::vector<glm::vec2> c;
    c.reserve(contorno.size());
    for (const glm::vec2 p : contorno) {
        if (!finito2(p)) continue;
        // Non-finite points and points within JUNTOS of the previous kept point are dropped.
        if (!c.empty() && glm::length(p - c.back()) < JUNTOS) continue;
        c.push_back(p);
    }
    // 2.
    if (c.size() < 2) return c;
    if (cerrado && c.size() >= 3 && glm::length(c.back() - c.front()) < JUNTOS) c.pop_back();
    // sigma turns the normals to the same side of a closed outline whatever its winding; open
    // strokes keep sigma = 1.
    const float sigma = cerrado && tejados::esqueleto::area_poligono(c) < 0.0f ? -1.0f : 1.0f;
    const std::size_t n = c.size();
    // 3. One normal per edge; a closed outline's last edge wraps to point 0.
    const std::size_t aristas = cerrado ? n : n - 1;
    std::vector<glm::vec2> normales(aristas);
    for (std::size_t i = 0; i < aristas; ++i) {
        const glm::vec2 d = unidad_o(c[(i + 1) % n] - c[i], glm::vec2(1.0f, 0.0f));
        const bool sin_largo = glm::length(c[(i + 1) % n] - c[i]) == 0.0f;
        // A zero-length edge falls back to the normal (0, −1).
        normales[i] = sigma * (sin_largo ? glm::vec2(0.0f, -1.0f) : glm::vec2(d.y, -d.x));
    }
    // The mitred offset direction between edge normals p and q.
    const auto inglete = [](glm::vec2 p, glm::vec2 q) {
        // The bisector is scaled by 1 / cos of the half angle, so both offset edges stay
        // `separacion` away. Example: normals (1,0) and (0,1) give (1,1). The 0.5 floor caps sharp
        // corners at twice the separation, and opposite normals fall back to p.
        const glm::vec2 m = unidad_o(p + q, p);
        return m / std::max(glm::dot(p, m), 0.5f);
    };
    // 4.
    std::vector<glm::vec2> anillo;
    if (cerrado) {
        anillo.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            // Each point is offset by the mitre of its incoming and outgoing edge normals.
            anillo.push_back(c[i] + separacion * inglete(normales[(i + n - 1) % n], normales[i]));
        }
    } else {
        std::vector<glm::vec2> o(n);
        // The end points of an open stroke use the normal of their only edge.
        o[0] = normales[0];
        o[n - 1] = normales[n - 2];
        for (std::size_t i = 1; i + 1 < n; ++i) o[i] = inglete(normales[i - 1], normales[i]);
        const auto tapa = [&](glm::vec2 centro, glm::vec2 desde) {
            // Rotates `desde` by 22.5° per step, k = 1..7. The ends of the half turn are left out,
            // as they are the side points already emitted. Step 4 points straight past the end.
            for (int k = 1; k <= 7; ++k) {
                const float a = PASO_DE_TAPA * static_cast<float>(k);
                const float cs = std::cos(a), sn = std::sin(a);
                anillo.push_back(centro + separacion * glm::vec2(desde.x * cs - desde.y * sn,
                                                                 desde.x * sn + desde.y * cs));
            }
        };
        anillo.reserve(2 * n + 14);
        // One side forwards, the cap round the last point, the other side backwards, then the cap
        // round the first point, which closes the loop.
        for (std::size_t i = 0; i < n; ++i) anillo.push_back(c[i] + separacion * o[i]);
        tapa(c[n - 1], normales[n - 2]);
        for (std::size_t i = n; i-- > 0;) anillo.push_back(c[i] - separacion * o[i]);
        tapa(c[0], -normales[0]);
    }
    // 5. A point every `paso` round the closed ring, from its first point.
    double perimetro = 0.0;
    // The wrap edge from the last ring point back to the first is included.
    for (std::size_t i = 0; i < anillo.size(); ++i) {
        perimetro += glm::length(anillo[(i + 1) % anillo.size()] - anillo[i]);
    }
    if (!std::isfinite(perimetro) || perimetro / paso > PUNTOS_DE_ANILLO) return {};
    std::vector<glm::vec2> puntos;
    puntos.reserve(static_cast<std::size_t>(perimetro / paso) + 2);
    float resto = 0.0f; // where the next point lies along the current edge
    for (std::size_t i = 0; i < anillo.size(); ++i) {
        const glm::vec2 a = anillo[i], b = anillo[(i + 1) % anillo.size()];
        const float largo = glm::length(b - a);
        // `resto` carries the leftover into the next edge. Example: edges of 0.5 and a step of 0.3
        // give points at 0 and 0.3, then at 0.1 into the next edge. Since resto ≥ 0, a zero-length
        // edge emits nothing and never divides by zero.
        for (; resto < largo; resto += paso) puntos.push_back(a + (b - a) * (resto / largo));
        resto -= largo;
    }
    return puntos;
}

// --- the markers -------------------------------------------------------------------------------

Mundo::Marcadores Mundo::marcadores() const {
    Marcadores r;
    const glm::vec3 luz = claro(), resalte = naranja(), fuerte = naranja_fuerte();
    // Outline discs use half the strong orange.
    const glm::vec3 borde = 0.5f * fuerte;

    // 1. The ghost.
    if (fantasma && finito2(fantasma->punto)) {
        const glm::vec2 g = fantasma->punto;
        // The ghost's disc is raised 0.02 so it lies just above the ground plane. Walls and fences
        // add a second disc and sphere at the ghost's height.
        r.manchas.push_back(marcador(MANCHA, {g.x, 0.02f, g.y}, {2.0f, 1.0f, 2.0f}, fuerte));
        r.fantasmas.push_back(marcador(ESFERA, {g.x, 0.0f, g.y}, {0.32f, 0.06f, 0.32f}, resalte));
        const Obra::Tipo tipo = fantasma->obra.tipo;
        if (tipo == Obra::Tipo::Muro || tipo == Obra::Tipo::Valla) {
            const float h = fantasma->alto;
            r.manchas.push_back(marcador(MANCHA, {g.x, h + 0.03f, g.y}, glm::vec3(1.0f), fuerte));
            r.fantasmas.push_back(
                marcador(ESFERA, {g.x, h + 0.15f, g.y}, glm::vec3(0.2f), resalte));
        }
    }

    // 2. The selection's outline, with the pointer tool.
    if (seleccion && existe(*seleccion) && herramienta == herramientas::Puntero) {
        const std::size_t i = seleccion->indice;
        std::vector<glm::vec2> anillo;
        bool de_hueco = false;
        switch (seleccion->tipo) {
        case Obra::Tipo::Muro: {
            const std::vector<glm::vec2> e = eje(i);
            // The ring clears the wall's face by 0.3 m. Example: a thickness of 0.4 puts it 0.5 m
            // from the axis.
            anillo = mundo::alrededor(e, muros[i].cerrado, 0.5f * muros[i].grosor + 0.3f, 0.3f);
            break;
        }
        case Obra::Tipo::Valla: {
            const muros::trazo::Curva c = vallas[i].curva();
            anillo = mundo::alrededor(c.puntos, vallas[i].cerrada, 0.35f, 0.3f);
            break;
        }
        case Obra::Tipo::Edificio: {
            // The generated outline is preferred, with the recorded plan as the fallback.
            const bool generada = i < generadas.size() && !generadas[i].planta.empty();
            anillo = mundo::alrededor(generada ? generadas[i].planta : edificios[i].planta, true,
                                      0.95f, 0.3f);
            break;
        }
        case Obra::Tipo::Arbol: {
            const arboles::Arbol& a = arboles[i];
            const float radio = 0.3f * a.alto;
            // About one point per 0.3 m of circumference, clamped to 12..4096. Example: a height
            // of 5 gives radius 1.5 and floor(9.42 / 0.3) = 31 points.
            const float vueltas = std::floor(2.0f * motor::mates::PI * radio / 0.3f);
            // A tree is at most a few metres high: the cap only guards a broken record.
            if (std::isfinite(radio) && finito2({a.x, a.z})) {
                const std::size_t n = static_cast<std::size_t>(std::clamp(vueltas, 12.0f, 4096.0f));
                for (std::size_t k = 0; k < n; ++k) {
                    const float t =
                        2.0f * motor::mates::PI * static_cast<float>(k) / static_cast<float>(n);
                    anillo.emplace_back(a.x + radio * std::cos(t), a.z + radio * std::sin(t));
                }
            }
            break;
        }
        case Obra::Tipo::Hueco: {
            // Openings get only spheres, from the first placed opening matching the selection's
            // index, and no discs.
            de_hueco = true;
            if (i >= generadas.size()) break;
            for (const casas::HuecoPuesto& h : generadas[i].huecos) {
                if (h.indice != seleccion->hueco || !h.vano.puesto) continue;
                for (const glm::vec3 p : anillo_de_hueco(h.vano, generadas[i].planta)) {
                    r.tiradores.push_back(marcador(ESFERA, p, glm::vec3(0.06f), resalte));
                }
                break;
            }
            break;
        }
        }
        // Each outline point gets a small sphere and a wider dim disc beneath it.
        if (!de_hueco) {
            r.tiradores.reserve(anillo.size());
            r.manchas.reserve(r.manchas.size() + anillo.size());
            for (const glm::vec2 p : anillo) {
                r.tiradores.push_back(
                    marcador(ESFERA, {p.x, 0.0f, p.y}, {0.13f, 0.04f, 0.13f}, resalte));
                r.manchas.push_back(marcador(MANCHA, {p.x, 0.0f, p.y}, {0.6f, 1.0f, 0.6f}, borde));
            }
        }
    }

    // 3. The joinable ends of the stroke being drawn.
    if (trazo && !trazo->puntos.empty()) {
        const auto extremo = [&](glm::vec2 p) {
            r.manchas.push_back(marcador(MANCHA, {p.x, 0.02f, p.y}, {2.0f, 1.0f, 2.0f}, fuerte));
        };
        // The start is marked when the stroke would join there or close, shifted by the stroke's
        // desfase.
        if (enlace.inicio || trazo->cierra) extremo(trazo->puntos.front() + trazo->desfase);
        if (trazo->destino) extremo(*trazo->destino);
    }

    // 4. The handles.
    const auto resaltado = [&](const Tirador& t) {
        return std::find(tiradores_elegidos.begin(), tiradores_elegidos.end(), t) !=
                   tiradores_elegidos.end() ||
               std::find(arrastrados.begin(), arrastrados.end(), t) != arrastrados.end() ||
               tirador_pulsado == t;
    };
    for (const auto& [t, p] : tiradores()) {
        // Height and building-wide handles keep this default size and the light colour.
        glm::vec3 escala{0.2f}, color = luz;
        switch (t.tipo) {
        case TipoTirador::PieMuro:
        case TipoTirador::Esquina:
        case TipoTirador::PieValla:
        case TipoTirador::PieArbol:
            escala = {0.32f, 0.06f, 0.32f};
            color = 0.8f * luz;
            break;
        case TipoTirador::Pinon: {
            escala = {0.26f, 0.05f, 0.26f};
            const std::vector<std::uint32_t>& pinones = edificios[t.obra].tejado.pinones;
            const bool es_pinon =
                std::find(pinones.begin(), pinones.end(), t.punto) != pinones.end();
            // A toggle is bright when its side index is listed in tejado.pinones, and dim
            // otherwise.
            color = es_pinon ? luz : 0.3f * luz;
            break;
        }
        default:
            break;
        }
        if (resaltado(t)) color = resalte;
        // The pressed handle grows by a quarter on top of its colour highlight.
        if (tirador_pulsado == t) escala *= 1.25f;
        r.tiradores.push_back(marcador(ESFERA, p, escala, color));
    }

    // 5. The path brush ring.
    const bool camino = herramienta == herramientas::Camino;
    // Path and eraser tools show 32 spheres at 0.8 of the brush radius, the eraser's dimmer.
    if ((camino || herramienta == herramientas::Goma) && pincel && finito2(*pincel) &&
        std::isfinite(radio)) {
        const glm::vec3 color = camino ? luz : 0.35f * luz;
        for (int k = 0; k < 32; ++k) {
            const float a = static_cast<float>(k) * 2.0f * motor::mates::PI / 32.0f;
            r.tiradores.push_back(marcador(ESFERA,
                                           {pincel->x + 0.8f * radio * std::cos(a), 0.02f,
                                            pincel->y + 0.8f * radio * std::sin(a)},
                                           {0.09f, 0.03f, 0.09f}, color));
        }
    }

    // 6. The weathering brush ring, turned with the surface.
    if (herramienta == herramientas::Desgaste && pincel_desgaste &&
        finito3(pincel_desgaste->first) && std::isfinite(radio)) {
        const glm::vec3 p = pincel_desgaste->first;
        glm::vec3 n = pincel_desgaste->second;
        const float l = std::sqrt(glm::dot(n, n));
        // A zero, non-finite or NaN normal falls back to straight up.
        n = std::isfinite(1.0f / l) && l > 0.0f && finito3(n) ? n / l : glm::vec3(0, 1, 0);
        // A branch-free orthonormal basis; the sign is +1 at n.z = 0, so it never divides by 0.
        const float s = n.z < 0.0f ? -1.0f : 1.0f;
        const float c = -1.0f / (s + n.z);
        const float d = n.x * n.y * c;
        const glm::vec3 t1{1.0f + s * n.x * n.x * c, s * d, -s * n.x};
        const glm::vec3 t2{d, s + n.y * n.y * c, -n.y};
        // The ring is dimmed while weathering is being removed.
        const glm::vec3 color = quitando ? 0.35f * luz : luz;
        for (int k = 0; k < 40; ++k) {
            const float a = static_cast<float>(k) * 2.0f * motor::mates::PI / 40.0f;
            // The ring is lifted 0.06 along the normal and spans 0.75 of the brush radius in the
            // surface's plane.
            const glm::vec3 q =
                p + 0.06f * n + 0.75f * radio * (std::cos(a) * t1 + std::sin(a) * t2);
            r.tiradores.push_back(marcador(ESFERA, q, glm::vec3(0.06f), color));
        }
    }
    return r;
}

} // namespace tarvel::mundo
