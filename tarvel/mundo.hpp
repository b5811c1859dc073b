// The world: the whole scene and all of its editing state in one value, owned by the application
// shell. Every scene object sits in a list beside its generated results (object i has its results
// at index i of each parallel list); the painted path grid, the ground occupancy grid, the undo
// history, the selection, the tool previews, the state of the gesture in progress and the
// measures the shell writes live here too. Every edit is a member and runs on the main thread;
// the shell calls one per pointer step and commits an undo step (`confirmar_con`) on release.
//
// Ground points (x, z) are held in glm::vec2 as (x, y), metres. The world holds no GPU object:
// the upload side is kept apart.
#pragma once

#include "arboles/arbol.hpp"
#include "caminos/caminos.hpp"
#include "casas/edificio.hpp"
#include "casas/generada.hpp"
#include "casas/union.hpp"
#include "exportar/exportar.hpp"
#include "motor/gruesa.hpp"
#include "motor/piezas.hpp"
#include "muros/desgaste.hpp"
#include "muros/generar.hpp"
#include "muros/muro.hpp"
#include "muros/textura.hpp"
#include "tarvel/mundo/historia.hpp"
#include "tarvel/obra.hpp"
#include "tarvel/ocupacion.hpp"
#include "tarvel/recto.hpp"
#include "tarvel/tiradores.hpp"
#include "tarvel/unir.hpp"
#include "vallas/generar.hpp"
#include "vallas/valla.hpp"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace motor::gpu {
struct Gpu;
}
namespace motor::render {
class Receptor;
}

namespace tarvel::mundo {

// What a new renderer is handed whatever the world holds: the kits "piedras", "pizarras",
// "madera" and "madera_valla" with their variants' copies (motor::malla::copias_de), and the
// levels (largest first) of the leaf texture and of the stone, plaster and bark detail layers.
// Made from fixed seeds, the same bytes every time, on the bounded threads; any thread may make
// it, e.g. while the GPU opens.
struct Preparacion {
    std::array<motor::piezas::Kit, 4> kits;
    std::array<std::vector<motor::malla::CopiasVariante>, 4> copias;
    std::vector<std::vector<std::uint8_t>> hojas;
    std::vector<std::vector<std::vector<std::uint8_t>>> detalle;

    static Preparacion nueva();
};

using Solido = casas::union_::Solido;

// What one building's generation among its neighbours gives (`Mundo::construir_en`): its own
// result (among the neighbours, not cut), the result as shown (cut against them, red when the
// building cannot stand) and whether it can stand.
struct Construida {
    casas::Generada propia;
    casas::Generada mostrada;
    bool valido = false;
};

// What recomputing one neighbour gives (`Mundo::reunido`): a new own result only when it had to
// be generated again, and the result as shown.
struct Reunida {
    std::optional<casas::Generada> propia;
    casas::Generada mostrada;
};

// A roof proposal of the roof tool: a building over a closed wall loop.
struct Propuesta {
    casas::Edificio edificio; // the proposed building, made over the loop
    casas::Generada generada; // its result as it would be shown
    std::size_t muro = 0;     // the wall loop it stands on
    bool cabe = false;        // the building can stand
};

// An opening proposal of the opening tool on a building wall.
struct PropuestaHueco {
    casas::Generada generada; // the building with the new opening, not cut
    casas::Generada otra;     // the same cut against its neighbours: the preview drawn
    casas::Hueco hueco;       // the proposed opening
    std::size_t edificio = 0;
    bool cabe = false;     // placed in the wall, and the building is valid
    casas::Edificio antes; // the building as it was proposed on: placing needs it unchanged
};

// What a building gives with one opening singled out (`Mundo::construir_con_hueco`).
struct ConHueco {
    casas::Generada propia;   // among its neighbours, not cut
    casas::Generada mostrada; // cut against them; a refused opening's joinery red before the wall
    bool cabe = false;        // the opening was placed in the wall and the building can stand
};

// The straight path-brush stroke in progress.
struct PinceladaRecta {
    std::vector<std::uint8_t> antes;           // the path grid's cells when the stroke began
    std::vector<glm::vec2> puntos;             // the stroke's start, then each pointer position
    std::vector<glm::vec2> rectos;             // the straightened path
    std::optional<caminos::Rectangulo> tocado; // cells painted by the last step
};

namespace desgaste {
// The weathering-brush stroke in progress.
struct Pincelada {
    // Every wall or building the stroke has changed, with its layers as they were before.
    std::vector<std::pair<Obra, muros::desgaste::Capas>> tocados;
    std::optional<glm::vec3> ultimo; // the last brush point
};
} // namespace desgaste

// An opening being moved: the building as it was when the move began, its index, and the grab
// height (pointer height less the opening's sill height at the press).
struct HuecoMovido {
    casas::Edificio edificio;
    std::size_t indice = 0;
    float agarre = 0.0f;
};

// An opening being grown by press and hold: building, opening, the size class to keep.
struct Creciendo {
    std::size_t edificio = 0;
    std::size_t hueco = 0;
    std::uint8_t tamano = 0;
};

// A house drag of the house tool.
struct CasaArrastrada {
    glm::vec2 inicio{0.0f};
    float angulo = 0.0f;               // radians
    std::optional<std::size_t> dentro; // the building the drag began inside
};

// A handle drag: the dragged object with its points and heights as they were when it began.
struct Tiro {
    Obra obra;
    std::vector<glm::vec2> puntos;
    std::vector<float> alturas;
};

// --- swatch rows (mundo/muestras.cpp) ---------------------------------------------------------
// One named choice of a swatch row: its label and the sRGB colour (components 0..1) drawn.
struct Opcion {
    std::string_view nombre;
    glm::vec3 color{0.0f};

    bool operator==(const Opcion&) const = default;
};

// One swatch row of the panel object. Rows are values built on demand from the scene
// (`Mundo::muestras`); the indices in `objetivo` are checked again when a choice is applied.
struct Fila {
    Ajuste objetivo;                // what choosing option k changes (`Mundo::poner_color`)
    std::vector<Opcion> opciones;   // in display order
    std::vector<std::size_t> extra; // options that cannot be chosen ("Tamaño" only)
    std::string_view nombre;        // the row label
    std::size_t elegida = 0;        // the object's current option; may lie past `opciones`
    bool de_puerta = false;         // the "Tamaño" row of a door

    bool operator==(const Fila&) const = default;
};
// --- end of swatch rows ----------------------------------------------------------------------

// The tools, in tool-bar order: the values of `Mundo::herramienta`.
namespace herramientas {
inline constexpr std::uint8_t Puntero = 0;
inline constexpr std::uint8_t Muro = 1;
inline constexpr std::uint8_t Camino = 2;
inline constexpr std::uint8_t Goma = 3;
inline constexpr std::uint8_t Casa = 4;
inline constexpr std::uint8_t Tejado = 5;
inline constexpr std::uint8_t Valla = 6;
inline constexpr std::uint8_t Arbol = 7;
inline constexpr std::uint8_t Hueco = 8;
inline constexpr std::uint8_t Desgaste = 9;
} // namespace herramientas

struct Mundo {
    // --- scene objects, parallel lists ---------------------------------------------------------
    std::vector<muros::Muro> muros;
    std::vector<muros::Generado> muros_generados;
    std::vector<casas::Edificio> edificios;
    std::vector<casas::Generada> generadas; // as shown: among neighbours, cut against them
    std::vector<casas::Generada> propias;   // among neighbours, not cut; empty: none kept
    std::vector<Solido> solidos;
    std::vector<vallas::Valla> vallas;
    std::vector<vallas::Generado> vallas_generadas;
    std::vector<arboles::Arbol> arboles;
    std::vector<arboles::Generado> arboles_generados;

    // --- ground grids and history --------------------------------------------------------------
    caminos::Caminos caminos;
    ocupacion::Ocupacion ocupacion;
    historia::Historia historia;
    std::optional<caminos::Rectangulo> suelo_sucio; // ground cells changed since the last upload
    bool arboles_sucios = true;

    // --- selection and panel -------------------------------------------------------------------
    std::optional<Obra> seleccion;
    std::optional<Obra> panel;
    std::vector<bool> caben; // per size offered to the panel's opening: whether it fits
    std::vector<Tirador> tiradores_elegidos;
    std::optional<Tirador> tirador_pulsado;
    std::optional<tiradores::Fantasma> fantasma;

    // --- tool previews and gestures in progress ------------------------------------------------
    std::optional<Propuesta> propuesta;
    std::optional<PropuestaHueco> propuesta_hueco;
    std::optional<std::pair<std::size_t, std::size_t>> hueco_apuntado; // building, opening
    std::optional<HuecoMovido> hueco_movido;
    std::optional<Creciendo> creciendo;
    std::optional<CasaArrastrada> casa_arrastrada;
    std::optional<recto::Trazo> trazo;
    unir::Enlace enlace; // also holds the stroke's seed and whether it draws a fence
    std::optional<Tiro> tiro;
    std::optional<casas::Edificio> tiro_inicial;
    std::size_t tiro_edificio = 0; // meaningful only while `tiro_inicial` is set
    std::optional<glm::vec3> agarre;
    std::vector<Tirador> arrastrados;
    std::optional<PinceladaRecta> pincelada;
    std::optional<glm::vec2> pintado_hasta;
    std::optional<glm::vec2> pincel;
    std::optional<desgaste::Pincelada> pincelada_desgaste;
    std::optional<std::pair<glm::vec3, glm::vec3>> pincel_desgaste; // spot, unit normal

    // --- measures, switches and tool -----------------------------------------------------------
    float radio = 1.1f; // brush radius, metres
    float iman = 0.8f;  // magnet radius for stroke ends, metres
    glm::vec2 ojo{0.0f, 100.0f};
    std::chrono::nanoseconds regenerado_en{0};
    bool uniones_activas = true;
    bool hierba = true;
    bool copas = true;
    bool recto = false;
    bool quitando = false;
    std::uint8_t herramienta = herramientas::Muro;

    // The empty world: a 160 m path grid of 0.125 m cells, a free occupancy grid of the same
    // layout, and a history of one step.
    static Mundo nuevo();

    // Whether `obra` names an object of the current lists (an opening: of an existing building).
    bool existe(const Obra& obra) const;

    // The seed of a new object: one more than the largest seed of every wall, building, fence
    // and tree (unsigned), or 1 in an empty scene.
    std::uint64_t semilla_nueva() const;

    // Appends an object with empty results in every parallel list; nothing is generated. The
    // answer is its index.
    std::size_t poner_muro(muros::Muro muro);
    std::size_t poner_edificio(casas::Edificio edificio);
    std::size_t poner_valla(vallas::Valla valla);
    std::size_t poner_arbol(arboles::Arbol arbol);
    // Removes a wall, building, fence or tree with its results at the same index of every
    // parallel list. False, changing nothing, for an opening or an index out of range.
    bool sacar(const Obra& obra);

    // Sets the selection; a change (another variant, index or opening, or one side none)
    // empties the picked handles and clears the ghost.
    void seleccionar(std::optional<Obra> obra);

    // After the shell changed the tool: drops the previews, the panel, the handle state, the
    // brush rings and the selection.
    void al_cambiar_herramienta();

    // Inserts a control point at the ghost (after point `tramo`) of a wall, building or fence
    // and regenerates it; the answer is the new point's ground handle. None, changing nothing,
    // for a tree, an opening or an index out of range. Commits no undo step.
    std::optional<Tirador> anadir(const tiradores::Fantasma& fantasma);

    // Deletes the control points named by the point handles (ground points and point heights)
    // of the first handle's object, keeping 2 points of an open stroke and 3 of a closed one or
    // a building, regenerates it and commits an undo step. False, changing nothing, when there
    // is no point to delete (an empty list, only single handles, an object out of range, the
    // minimum reached) or when a building would no longer stand.
    bool quitar(std::span<const Tirador> tiradores);

    // --- picking, selection and nearest objects (mundo/elegir.cpp) -----------------------------
    // Read-only queries the shell asks with a view ray (origin and direction, world frame,
    // metres) or a ground point, all on the main thread; only `apuntar` and `plantar` write.
    // Directions are normalised first; an origin or direction that is not finite, or a direction
    // of zero length, hits nothing. Only objects with a generated result are seen (a placeholder
    // of a stroke or house in progress is not). Pieces are spheres about their position; a
    // piece's ray parameter is t = d·(c − o), hit when t > 0 and the ray passes within the radius.

    // The surface point under the ray and its unit normal: roof slates (radius 0.25 m, normal the
    // slate's turned up axis) and stones (radius clamp(0.5·max(sx, sz), 0.12, 0.35) m, normal
    // −d) of every building, then every free wall's stones, the nearest winning (a later one only
    // when strictly nearer); a building wall point (`muro_en_rayo`) replaces it only when strictly
    // nearer, with the outline's outward normal there, horizontal.
    std::optional<std::pair<glm::vec3, glm::vec3>> superficie_en_rayo(glm::vec3 o,
                                                                      glm::vec3 d) const;
    // The point on a building wall under the ray: the ray's ground trace against each edge of the
    // generated outlines (only building `solo` when given; none when it is out of range) that
    // faces the ray, at a height from 0 up to the local wall top (stones within 0.4 m, plaster
    // vertices within 0.6 m); the nearest along the trace wins.
    std::optional<EnMuro> muro_en_rayo(glm::vec3 o, glm::vec3 d,
                                       std::optional<std::size_t> solo = std::nullopt) const;
    // The building under the ray with the distance along it: its nearest roof slate, or its wall
    // point when strictly nearer.
    std::optional<std::pair<float, std::size_t>> edificio_en_rayo_a(glm::vec3 o, glm::vec3 d) const;
    // The object a click selects: buildings, then placed openings (0.01 m in front of the wall
    // point they hold), walls (columns along the curve, radius 0.5·grosor + 0.15 m), fences (0.3
    // m) and trees (0.35·alto up to the crown's top); a later kind wins only when strictly nearer.
    std::optional<Obra> obra_en_rayo(glm::vec3 o, glm::vec3 d) const;
    // The distance along the ray to the first surface or leaf card (a sphere of the card's
    // `tamano`); none over an empty scene.
    std::optional<float> distancia_en_rayo(glm::vec3 o, glm::vec3 d) const;
    // The building at ground point (x, z), searched from the last index down: the first whose
    // generated outline (else its footprint) holds the point or comes closer than `radio`.
    std::optional<std::size_t> edificio_cerca(float x, float z, float radio) const;
    // The ghost insert point at sample k of `curva`, the curve of `obra`: none when a control
    // point's sample lies within 0.4 m of it, for a tree or an opening, or when `obra` or k is
    // out of range.
    std::optional<tiradores::Fantasma>
    fantasma_en(const Obra& obra, const muros::trazo::Curva& curva, std::size_t k) const;
    // The smooth centre-line curve of a wall, a building (its walls as one closed wall) or a
    // fence; none for a tree, an opening or an index out of range.
    std::optional<muros::trazo::Curva> curva_de(const Obra& obra) const;
    // The wall (axis closer than 1.2 m), fence (stroke points closer than 1.0 m) or tree (trunk
    // foot closer than 0.4·alto) nearest to ground point p; the lowest index wins a tie. None
    // for a non-finite point.
    std::optional<std::size_t> muro_cerca(glm::vec2 p) const;
    std::optional<std::size_t> valla_cerca(glm::vec2 p) const;
    std::optional<std::size_t> arbol_cerca(glm::vec2 p) const;
    // The pointer tool's click: `obra` becomes the selection and the panel object. Pointing at
    // the selected object again keeps the picked handles and the ghost; another object (or none
    // against some) empties and clears them. The pressed handle is cleared. For an existing
    // opening `caben` is rebuilt with `cabe_de` for each size offered; otherwise it is kept.
    void apuntar(std::optional<Obra> obra);
    // The tree tool: appends a tree at (x, z) (seed `semilla_nueva`, 4 m high, palette 0),
    // regenerates and selects it, leaves the panel alone and commits one undo step. A point that
    // is not finite or lies beyond muros::trazo::LIMITE plants nothing and commits nothing.
    void plantar(float x, float z);

    // --- export (mundo/exportar.cpp) -----------------------------------------------------------
    // Writes the scene as one binary glTF file at `ruta`, parent folders created, and returns its
    // summary or why it could not be written. The piece kits are built again with the renderer's
    // arguments (so every piece's variant names the mesh drawn on screen), the leaf atlas and the
    // three detail layers are painted and encoded, and the objects become named groups in this
    // order: walls "muro_{i}", per building "casa_{i}" then "tejado_{i}", the joinery "huecos_{i}"
    // of every building that has some, fences "valla_{i}", trees "arbol_{i}" (i the object's index
    // in its list), over the textured ground and the 200 m meadow. Reads the world only. A file
    // already at `ruta` is replaced whole, or left as it was when the export fails.
    motor::Resultado<::exportar::Resumen> exportar(const std::filesystem::path& ruta) const;
    // The image as a PNG file in memory, or the encoder's reason why not.
    static motor::Resultado<std::vector<std::uint8_t>>
    png_en_memoria(muros::textura::ImagenRgb imagen);

    // The axis of wall i: the generated ground polyline when it has 2 points or more, else the
    // wall's curve, closed by repeating its first point on a closed wall of more than 2. Empty
    // for an index out of range.
    std::vector<glm::vec2> eje(std::size_t i) const;

    // --- regeneration (mundo/regenerar.cpp) ----------------------------------------------------
    // Every operation here runs on the main thread, regenerates at once what it names and the
    // objects that depend on it, writes its own elapsed time to `regenerado_en` (when operations
    // nest, the outermost writes last) and refreshes the occupancy only over the old and new
    // footprints of what changed. Indices must be valid; one out of range changes nothing.

    // The building-foot probe handed to the wall generator: the smallest `Solido::al_pie(p, 1.5)`
    // over every solid (NaN ignored), the largest float when there is no building or p is far
    // from all of them.
    float al_pie(glm::vec2 p) const;

    // Regenerates free wall i among the buildings: an open wall's end within 0.4 m of a building
    // foot is carried into it (`alargado_al_pie`) on a copy, the stored wall is never changed;
    // stones recoloured with the wall's weathering; the occupancy refreshed only when the ground
    // polyline changed. Run it after the solids it should see are in `solidos`.
    void regenerar(std::size_t muro);

    // The neighbours of building i if its solid were `s`: every j ≠ i in index order whose solid
    // touches s (both with rings, boxes within 0.1 m on every axis), with `manda` set when j
    // prevails (higher wall top, else higher roof top, each by more than 0.01 m, else the later
    // in the list). The neighbours borrow `solidos`: they live until it changes.
    std::vector<casas::union_::Vecino> vecinos_de(std::size_t i, const Solido& s) const;
    // The buildings whose shown result may depend on building i: every j ≠ i in index order whose
    // solid touches the old solid or the new one (when given).
    std::vector<std::size_t> alrededor(std::size_t i, const Solido& viejo,
                                       const Solido* nuevo) const;

    // Building i as `edificio` with solid `solido`, generated among its neighbours (none when
    // `uniones_activas` is off) and cut against them; `aparte` and `hueco` single out an opening
    // (`casas::Edificio::generar_unido`). A footprint under 1 m² gives empty results and false.
    // An invalid building is shown red and reserves no ground. Reads the world only: may run on
    // a worker thread.
    Construida construir_en(std::size_t i, const casas::Edificio& edificio, const Solido& solido,
                            bool aparte, std::size_t hueco) const;
    // Recomputes neighbour j against the current solids: in full when no own result is kept;
    // generated again when the openings its neighbours hide have changed; otherwise its kept own
    // result is only cut again. Reads the world only: may run on a worker thread.
    Reunida reunido(std::size_t j) const;
    // Stores the shown result of building i; refreshes the occupancy when its outline changed.
    void poner_generada(std::size_t i, casas::Generada generada);

    // Regenerates building i (new solid first) together with every building around its old and
    // new solid, and the walls at the foot of either. The neighbours are recomputed on bounded
    // worker threads while the building itself is generated; everything is written back after
    // all are joined, the building first, then the neighbours in index order, so the result does
    // not depend on scheduling. A failed neighbour fails the call with a std::runtime_error "el
    // hilo de un vecino" (its own failure nested) before any building result is written (the
    // new solid and the walls at its foot are already in place).
    void regenerar_edificio(std::size_t edificio);
    // Regenerates, in index order, every wall whose ground polyline comes within 0.9 m of the
    // foot box of `solido` or, when given, of the current solid of building `edificio`.
    void rehacer_muros_junto(const Solido& solido, std::optional<std::size_t> edificio);
    // Regenerates the fence; the occupancy is refreshed only when its posts changed.
    void regenerar_valla(std::size_t valla);
    // Regenerates the tree; the occupancy is refreshed only when its trunk disc changed. Sets
    // `arboles_sucios`.
    void regenerar_arbol(std::size_t arbol);
    // After a path stroke through `puntos` (one point: a dab) was painted or erased: regenerates
    // the walls, then the fences, that come within `radio` + 0.5 m of it, each once, in index
    // order. `otros` is a second polyline (a straight stroke's previous path) whose segments are
    // tested too, none joining the two.
    void rehacer_tocados(std::span<const glm::vec2> puntos, std::span<const glm::vec2> otros = {});
    // Rebuilds every solid, then regenerates every wall, building (in index order, each among
    // all the others), fence and tree, and restarts the history to one step holding the scene.
    void regenerar_todo();

    // The footprint of an object as the occupancy grid sees it (walls by their generated
    // polyline, buildings by their generated outline unless raised, fences by their posts, trees
    // by their trunk disc); none when it leaves none.
    std::optional<ocupacion::Huella> huella(const Obra& obra) const;
    // Re-rasterises the occupancy over the rectangle from every object's footprint and adds the
    // rectangle to `suelo_sucio`. None does nothing.
    void reocupar(std::optional<caminos::Rectangulo> rectangulo);

    // --- drawing walls and fences (mundo/trazar.cpp) ---------------------------------------------
    // One stroke is drawn at a time: press (`empezar_muro`, or `trazar_desde` on a free end),
    // a step per pointer move (`alargar_muro`), release (`elegir_extremo`, then `terminar_muro`
    // when it answers false); fences alike. The stroke lives in `trazo` with its join record
    // `enlace` from the press to the release, and the object being drawn is the last of its list,
    // rebuilt from the stroke at every step (edits made to it meanwhile do not survive). Points
    // that are not finite or lie beyond muros::trazo::LIMITE change nothing. Only the release
    // commits an undo step.

    // Starts a wall (fence) stroke at (x, z), or on the free end of a stroke of the same kind
    // within `iman`: the seed is `semilla_nueva`, a record of that one point 1.1 m high is
    // appended (nothing generated), the selection and `tirador_pulsado` are cleared. A stroke
    // still in progress is first ended as a release would end it.
    void empezar_muro(float x, float z);
    void empezar_valla(float x, float z);
    // One pointer step of the wall (fence) stroke: snaps, closes or adds the point (none within
    // 0.15 m of the last, nor past muros::trazo::LARGO_MAXIMO of stroke), rebuilds the record
    // from the stroke's shape (merged with the strokes it joins) and regenerates it. True when it
    // was rebuilt; false, changing nothing, when nothing was added or no stroke of that kind is
    // in progress.
    bool alargar_muro(float x, float z);
    bool alargar_valla(float x, float z);
    // Releases the wall (fence) stroke: dropped with no undo step when its record has no stones
    // (no fence pieces); merged with the strokes it joins (`terminar_unida`); else given its final
    // shape (straight parts closed by `recto::cerrar`, freehand ones by the record's own closing,
    // at max(1.6·iman, 1) m when the stroke was closing, else 1 m) and regenerated. The result is
    // selected and one undo step committed. The answer is its index; none when it was dropped or
    // no stroke of that kind was in progress.
    std::optional<std::size_t> terminar_muro();
    std::optional<std::size_t> terminar_valla();

    // Starts a stroke of the kind at p through `unir::empezar` with the straight mode and `iman`;
    // fills `trazo` and `enlace` (start end, seed, kind; no far end, no handle). The answer is the
    // stroke's first point: p, or the free end it started on.
    glm::vec2 empezar_trazo(bool valla, std::uint64_t semilla, glm::vec2 p);
    // One step of the stroke in progress (`unir::imantar` with iman and 1.6·iman, then the point
    // added as `alargar_muro` says): its new shape, and whether it joins an end (the merge is
    // then written into the last record). None when nothing changed.
    std::optional<std::pair<recto::Forma, bool>> paso_de_trazo(glm::vec2 p);
    // The last wall (fence, per `enlace.es_valla`) becomes the shape merged with the strokes at
    // the ends `enlace` names (`unir::unida`). Generates nothing.
    void poner_unida(const recto::Forma& forma);
    // The release of a stroke that joins an end: the final shape merged per `enlace` (ends no
    // longer naming open strokes dropped first), `enlace` reset, the merged stroke regenerated,
    // the joined strokes removed from the highest index down, one undo step committed. The
    // answer is the merged stroke's index, the last of its list.
    std::size_t terminar_unida(unir::Enlace enlace, const recto::Trazo& trazo);
    // Whether the handle is a free end a stroke can continue from: the first or last point of an
    // open wall or fence of 2 points or more, not among the picked handles.
    bool es_extremo_libre(const Tirador& tirador) const;
    // A press on a free-end handle: starts a stroke of its kind at that point, keeping the handle
    // and the picked handles as they were in `enlace.partes`. The answer is whether it is a fence
    // stroke; false, changing nothing, for a handle that names no wall or fence point.
    bool trazar_desde(const Tirador& tirador);
    // The release of a stroke started by `trazar_desde`: when the press was a click, the stroke
    // is dropped, the handle's object selected and the handle pressed and picked (with the
    // straight mode held: toggled among the picked handles of that object); true. False,
    // changing nothing, otherwise. Commits no undo step.
    bool elegir_extremo(bool clic);

    // Removes wall (fence) i with its generated result, shifting later entries down, and refreshes
    // the occupancy over the ground its generated footprint covered. Selections, handles and
    // proposals naming later indices are not renumbered. The answer is the removed record; none,
    // changing nothing, for an index out of range. Commits no undo step.
    std::optional<muros::Muro> quitar_muro(std::size_t i);
    std::optional<vallas::Valla> quitar_valla(std::size_t i);

    // --- undo history (historia.cpp) -----------------------------------------------------------
    // A snapshot of the scene sharing what equals `previo`, and whether anything differs from it
    // (always with no previous snapshot).
    std::pair<historia::Estado, bool> instantanea(const historia::Estado* previo) const;
    // Commits the scene as an undo step: none when nothing changed since the step shown; a
    // choice on the same swatch row as the last step (not the first) replaces its snapshot;
    // otherwise the redo steps go and a step is appended, the oldest dropped beyond 201.
    void confirmar_con(std::optional<Ajuste> accion);
    // The history becomes one step holding the current scene.
    void reiniciar_historia();

    // --- undo, redo and restore (historia.cpp; repainting in mundo/repintar.cpp) ---------------
    // Undo: commits the scene first (`confirmar_con` without action, so uncommitted changes
    // become a step; an empty history is restarted), then, unless the history stands at step 0
    // (false), moves back one step and restores it with `volver`. Redo has no member of its own:
    // the caller checks actual + 1 < pasos.size(), adds 1 to `actual` and calls `volver`,
    // committing nothing.
    bool deshacer();
    // Makes the world show history step `actual`, rebuilding only what differs from it: ends
    // every gesture (`terminar_gestos`); writes back the path tiles that differ (their cells join
    // `suelo_sucio`); matches walls, buildings, fences and trees by value (`historia::emparejar`)
    // and moves the results of matched ones to their new index; regenerates the new or changed
    // objects, the walls and fences near the rewritten ground (never the trees), the walls at the
    // foot of removed or changed buildings, and cuts again the unchanged buildings touching them
    // (within 0.1 m); a building that differs only by its weathering is repainted, not rebuilt.
    // Buildings are generated on the bounded worker threads and written back afterwards, changed
    // ones first, then neighbours, each in index order. Drops a selection or panel naming an
    // object that is gone (a kept opening's size flags `caben` are computed again).
    // `regenerado_en` takes the time of the whole restore. With no step or `actual` out of range
    // it changes nothing. A failed worker is raised as a std::runtime_error "el hilo de un
    // edificio" (a changed building) or "el hilo de un vecino" (its cause nested) once every
    // worker has joined, before any building result is written and after the rest of the restore:
    // every record list then equals the step's and every result list has its length.
    void volver();
    // Ends every gesture and preview in progress: the opening under the pointer, the roof and
    // opening proposals, the opening move and growth, the house drag, the handle drag (with its
    // building copy), the grab point, the stroke, the path and weathering strokes, the handle
    // under the pointer and the ghost point; the dragged and picked handle lists are emptied.
    void terminar_gestos();
    // Recolours the kept own result of building i from its current weathering inside the box
    // (lo, hi) (`casas::Edificio::repintar`, slates of the registered kit), cuts it against its
    // neighbours (none with `uniones_activas` off), tints it red when the building cannot stand,
    // and shows it (`poner_generada`). Nothing for an index out of range or when no own result is
    // kept (no stones and no outline). Writes its time to `regenerado_en`. Main thread.
    void repintar_edificio(std::size_t i, glm::vec3 lo, glm::vec3 hi);

    // --- houses and building edits (mundo/casa.cpp) ---------------------------------------------
    // The house tool's drag (press, move, release) and the edits the building handles make.
    // Ground points are (x, z). A point that is not finite or lies beyond muros::trazo::LIMITE,
    // and a non-finite angle, height or roof value, change nothing. Of these only `terminar_casa`
    // and `cambiar_pinon` commit an undo step.

    // Press: a drag still in progress is first ended as a release would end it. Appends a house
    // of zero size (seed `semilla_nueva`, axes turned by `angulo` radians), not generated yet;
    // `casa_arrastrada` remembers the press and the building it lies inside (by shown outline,
    // the highest index first); the new house is selected, the pressed handle cleared and the
    // roof proposal dropped.
    void empezar_casa(glm::vec2 punto, float angulo);
    // Move: the house being drawn (the last building) becomes the passage `casas::corredor::entre`
    // gives from the building the drag began inside to another building holding the point, else
    // the rectangle from the press to the point; its seed is kept. It is regenerated among its
    // neighbours. False, rebuilding nothing, with no drag in progress or an unchanged shape.
    bool arrastrar_casa(glm::vec2 punto);
    // Release: a house that cannot stand is removed with its results, the ground it held is
    // refreshed, its neighbours are recomputed from their kept results on the calling thread, the
    // walls at its foot are regenerated and the selection and pressed handle are cleared. Always
    // commits (no step is added when nothing changed); a house that stands stays selected.
    void terminar_casa();
    // The wall height of building i: `alto` clamped to [base + 2.2, 30] m, the lower bound
    // winning when the base is above 27.8 m. Regenerated when the building changed.
    void poner_alto_edificio(std::size_t i, float alto);
    // The roof-top handle of building i at height y: the rise is y − 0.4 less the height where the
    // roof starts; the roof is flat below a 0.6 m rise unless the crown is an enclosed storey,
    // else pitched atan(rise / run of the default roof cover) within [12, 80]°. The second roof
    // value becomes 0 below 0.08 in size, else `extra` clamped to [−1, 1]. Regenerated when the
    // building changed.
    void poner_cima(std::size_t i, float y, float extra);
    // Adds side `lado` to the gables of building i (at the end of the list) or takes it out,
    // regenerates the building and commits an undo step. A building or side out of range changes
    // nothing and commits nothing.
    void cambiar_pinon(std::size_t i, std::uint32_t lado);

    // --- editing handles (mundo/tiradores.cpp) --------------------------------------------------
    // The selected object's handles and their drags. A drag runs from `empezar_tiro` (or the first
    // `llevar_punto` / `llevar_altura`, which start it themselves) to `terminar_tiro`; every step
    // rebuilds the object from the snapshot taken at its start (`tiro`), so the result depends
    // only on where the pointer is now and a pointer back at the start gives the object back
    // (its marks aside). Fields owned by a drag: `tiro`, `tiro_inicial` with `tiro_edificio`,
    // `agarre` and `arrastrados`; all empty outside one. Only `terminar_tiro` commits.
    // Stale handles (object or point out of range), a handle of the wrong role and non-finite
    // targets change nothing.

    // The handles of the selected object for the current tool, each with where it is drawn
    // (world frame, metres). A wall (tools Puntero, Muro) or fence (Puntero, Valla): ground j
    // (height 0) then height j (its height + 0.15) for every point that has a height. A building
    // (Puntero, Casa, Tejado): its corners; then, with no house drag and a generated outline, the
    // wall height 0.8 m out from the outline point nearest `ojo`, the roof top 0.4 m above the
    // generated top (not under battlements) and, with no crown and a pitched roof, one gable
    // toggle 1.05 m outside the middle of each straight side. A tree (Puntero, Arbol): its height
    // 0.3 m above the crown top, then its foot. Nothing selected, an opening or another tool:
    // empty.
    std::vector<std::pair<Tirador, glm::vec3>> tiradores() const;
    // The handles `tiradores` would list with `obra` selected and tool `herramienta`, whatever the
    // world's own selection and tool (empty for an object the world lacks).
    std::vector<std::pair<Tirador, glm::vec3>> tiradores_de(const Obra& obra,
                                                            std::uint8_t herramienta) const;
    // The handles a drag of `t` moves: a single handle alone; with `todos` (Shift) every handle
    // of `tiradores` of the same object and role; else, when `t` is picked, the picked handles
    // of the same object and role in their order; else `t` alone.
    std::vector<Tirador> afectados(const Tirador& t, bool todos) const;
    // Starts a drag: a building handle keeps a copy of its building (`tiro_inicial`,
    // `tiro_edificio`); a wall, building or fence handle snapshots the object's points and
    // heights (`tiro`; none for a tree or a stale index) and its weathering origin (`agarre`,
    // walls and buildings). `arrastrados` is emptied. Regenerates and commits nothing.
    void empezar_tiro(const Tirador& t);
    // The ground point and height a point handle had when the drag of its object began, or has
    // now when no drag of that object runs (a building corner's height is the wall height, a
    // missing height reads 0). None for a single handle or a stale index.
    std::optional<std::pair<glm::vec2, float>> al_empezar(const Tirador& t) const;
    // A ground-handle drag step: the moved points (`afectados`) become their snapshot points
    // shifted by `destino` − the handle's start point, every other point and every height its
    // snapshot value; the marks go when some point stays. A whole building moved carries its
    // openings; the weathering origin follows only a whole object. Sets `arrastrados`,
    // regenerates the object (a building with its neighbours). The flag comes before the point.
    void llevar_punto(const Tirador& t, bool todos, glm::vec2 destino);
    // A height-handle drag step: every point back at its snapshot place; the moved points'
    // heights become their snapshot heights + (y − the handle's start height), within 0.3–30 m
    // on a wall and 0.6–1.6 m on a fence. Sets `arrastrados`, regenerates the object.
    void llevar_altura(const Tirador& t, bool todos, float y);
    // The flag comes first: a call with the height first would convert silently.
    void llevar_altura(const Tirador& t, float y, bool todos) = delete;
    // Ends the drag: the snapshot, the grab point and `arrastrados` go; a kept building that can
    // no longer stand is put back from its copy and regenerated (a copy whose index no longer
    // names that building is dropped); then one undo step is committed (none is added when
    // nothing changed).
    void terminar_tiro();
    // The ghost insert point nearest ground point p on the selected object's curve (its last
    // sample excluded), through `fantasma_en`. None with the pointer tool, while a house is
    // dragged, with nothing selected, when the selection shows no handle or has no curve, and for
    // a non-finite point.
    std::optional<tiradores::Fantasma> fantasma_cerca(glm::vec2 p) const;
    // The editing markers as pieces of the kit "tiradores", by group: the ghost, the selection's
    // outline (pointer tool only), the joinable stroke ends, the handles (picked, dragged or
    // pressed ones highlighted, the pressed one 1.25 times larger) and the path and weathering
    // brush rings. `subir_tiradores` hands them over.
    struct Marcadores {
        std::vector<motor::piezas::Pieza> fantasmas; // spheres drawn through the scene
        std::vector<motor::piezas::Pieza> manchas;   // ground discs
        std::vector<motor::piezas::Pieza> tiradores; // beads, handles and brush rings
    };
    Marcadores marcadores() const;
    // --- end of editing handles -----------------------------------------------------------------

    // --- openings (mundo/huecos.cpp) -----------------------------------------------------------
    // The opening tool: a preview where the pointer is on a building wall, placing it, moving an
    // opening along the walls and growing it through its sizes. Openings are named by their index
    // in `casas::Edificio::huecos`, which is also `casas::HuecoPuesto::indice` in a result. A wall
    // point (`EnMuro`) with a non-finite point or height counts as none. Nothing here commits but
    // `soltar_hueco`; the shell commits after every other release.

    // Building b as `edificio` (b with its openings changed) among its neighbours, with opening k
    // singled out, using b's stored solid (openings do not change it). When the cut result holds
    // opening k placed in the wall, it fits if the building can stand; refused, it does not fit
    // and its joinery is added to the cut result in red, its pieces inside the opening and its
    // glass pushed out of the wall (0.14 m a window, 0.22 m a door). Empty results and false for
    // b or k out of range. Reads the world only.
    ConHueco construir_con_hueco(std::size_t b, const casas::Edificio& edificio,
                                 std::size_t k) const;
    // Pointer move: on a placed opening of the building, that opening becomes `hueco_apuntado` and
    // any preview is dropped; elsewhere on the wall, a door (below 1.2 m, sill 0) or a window (sill
    // max(y − 0.425, 0.7)) of size 0 in the wood of the building's last opening is previewed,
    // rebuilt only when it differs from the preview shown. Without a wall point (or one naming no
    // building) the pointed opening and the preview are dropped. True when the preview or the
    // pointed opening changed.
    bool proponer_hueco(std::optional<EnMuro> punto);
    // Click: appends the previewed opening when it fits (a window's sill becomes the placed one)
    // and installs the preview's two results as they are; the new opening becomes the pointed one.
    // False, dropping the preview and changing nothing else, when there is none, it does not fit,
    // or its building has changed since.
    bool poner_hueco();
    // Why the opening shown is refused: the preview's, else the one being moved, else the one being
    // grown. None when nothing is shown or it was placed.
    std::optional<muros::Rechazo> rechazo_hueco() const;
    // Press on the pointed opening: starts moving it (`hueco_movido`: the building as it is, the
    // pointer height less the opening's sill) and drops the preview. False when nothing is pointed.
    bool empezar_hueco(const EnMuro& punto);
    // Move: the opening goes to the wall point of the same building (a window's sill follows the
    // pointer, at least 0.7 m; a door's stays 0); only this building is rebuilt. False when
    // nothing is moved, the point is on another building or nothing changed.
    bool mover_hueco(const EnMuro& punto);
    // Release of a move: the building is restored as it was when the move began unless the opening
    // is placed in the wall where it was left; it is regenerated among its neighbours and an undo
    // step is committed (none is added when nothing changed).
    void soltar_hueco();
    // One growth step of the pointed opening: the next size offered (a door 0, 2, 3; a window 0,
    // 1, 2, 3); only this building is rebuilt; `creciendo` keeps the last size that fitted. False,
    // changing nothing, at the largest size or with nothing pointed.
    bool crecer_hueco();
    // Release of the growth: the opening takes the last size that fitted and the building is
    // regenerated among its neighbours.
    void terminar_crecer();
    // Shows opening k of building b in the panel; `caben` becomes `tamanos_que_caben` when the
    // opening exists.
    void elegir_hueco(std::size_t b, std::size_t k);
    // Whether opening k of building b would still be placed in the wall with size `tamano`: true
    // with no generation for its current size, false for an opening that does not exist.
    bool cabe_de(std::size_t b, std::size_t k, carpinteria::Tamano tamano) const;
    // `cabe_de` for each size offered to opening k of building b, in order; empty when the opening
    // does not exist.
    std::vector<bool> tamanos_que_caben(std::size_t b, std::size_t k) const;

    // --- swatch rows, colour picks and tree moves (mundo/muestras.cpp) --------------------------
    // The rows of the panel object, in order: a wall "Piedra"; a building "Tejado", "Punta"
    // (both left out under battlements, and on a flat roof without crown), "Revoco", "Piedra",
    // "Remate"; an opening its wood row ("Ventana" or "Puerta") and "Tamaño" (options whose flag
    // in `caben` is false are `extra`; past its end they fit); a tree "Copa". A fence, a stale
    // index or no panel object gives none.
    std::vector<Fila> muestras() const;
    // The option the object has now for the row `ajuste` names, the stored value as it is (a
    // plaster-less building answers 6, a door of size 1 answers 0); none when the object is
    // gone or the row does not apply to it.
    std::optional<std::size_t> color_de(const Ajuste& ajuste) const;
    // Applies option k of the row `ajuste`: writes the field, regenerates the object (a building
    // drops the opening proposal first) and commits an undo step carrying `ajuste`, so picks on
    // one row merge into one step. False, changing nothing and committing nothing, when the
    // object is gone, k is the current choice or does not fit the field, or a size is not
    // offered or does not fit the wall. Option 6 of "Revoco" keeps the plaster index.
    bool poner_color(const Ajuste& ajuste, std::size_t k);
    // Moves the foot of tree i to `pie` (x, z) and regenerates it; the occupancy is rebuilt over
    // the old and new trunk discs. A move of 1 mm or less, a non-finite or far point (beyond
    // muros::trazo::LIMITE) or a stale index changes nothing. Commits nothing.
    void mover_arbol(std::size_t i, glm::vec2 pie);
    // --- end of swatch rows, colour picks and tree moves
    // ------------------------------------------

    // --- path painting (mundo/caminos.cpp) ------------------------------------------------------
    // The path brush (Camino) and eraser (Goma, `borrar` set): the shell calls `pintar_hasta` on
    // the press and on every move, then `terminar_pincelada` on release. Dabs of radius `radio`
    // lie every 0.25·`radio` (at least 0.0125 m) along the way; with `recto` held the stroke is
    // straightened in 45° runs and laid again from the grid as it was when the run began, so only
    // the last straightened path stays painted. Walls and fences within `radio` + 0.5 m of what
    // was painted (and, straight, of the path it replaced) are regenerated in index order, and
    // `suelo_sucio` grows by every brush square touched. A non-finite or far point (beyond
    // muros::trazo::LIMITE) or a radius that is not a finite positive number paints nothing.
    void pintar_hasta(bool borrar, glm::vec2 punto);
    // Ends the stroke (none is kept) and commits an undo step when anything changed.
    void terminar_pincelada();
    // --- end of path painting ------------------------------------------------------------------

    // --- weathering brush (mundo/desgaste.cpp) --------------------------------------------------
    // The weathering tool (Desgaste): the shell calls `pintar_desgaste` on every move of the
    // gesture with the surface point under the pointer (none when it is off every surface) and
    // the Shift state, uploads when it answers true, and calls `terminar_desgaste` on release.
    // The stroke lives in `pincelada_desgaste` from the first step to the release.

    // One pointer step: starts a stroke when none is in progress; lays dabs of radius `radio`
    // every 0.25·`radio` from the last point (when it lies under 3·`radio` away; else one dab at
    // the new point, at most 12 a step) and paints (erases, `quitar`) them into every wall and
    // building within reach, each measured against the layers that object had when the stroke
    // first changed it, so passing twice over a spot in one stroke adds nothing. Buildings are
    // reached when c.y ≥ −`radio`, their roof top + `radio` + 0.5 m ≥ c.y and (c.x, c.z) lies in
    // the box of their outline (the shown one, else the kept own result's) grown by `radio` +
    // 0.9 m; walls when their highest point + `radio` + 0.5 m ≥ c.y and their axis is nearer
    // than `radio` + 0.5 m + half their thickness. Every changed object is refreshed once, in
    // the order it first changed: a wall regenerated, a building repainted (`repintar_edificio`)
    // over the step's box grown by `radio`. Writes the step's time to `regenerado_en`. True when
    // some weathering changed. No point, or a non-finite one, forgets the last point (false); a
    // radius that is not a finite positive number paints nothing (false). Commits nothing.
    bool pintar_desgaste(std::optional<glm::vec3> punto, bool quitar);
    // Drops the stroke (releasing the kept layers) and commits an undo step without swatch
    // action; none is added when nothing changed.
    void terminar_desgaste();
    // The weathering of wall i or building i; null for a fence, a tree, an opening or an index
    // out of range.
    muros::desgaste::Desgaste* desgaste_de(const Obra& obra);
    const muros::desgaste::Desgaste* desgaste_de(const Obra& obra) const;
    // --- end of weathering brush ---------------------------------------------------------------

    // --- roof proposals (mundo/tejado.cpp) ------------------------------------------------------
    // Pointer move with the roof tool: the innermost closed wall loop (3 points or more) holding
    // the point inside its axis becomes the proposal, a building over it generated as if appended
    // among the others; the same loop as the proposal's changes nothing. Outside every loop, or
    // with no point (or a non-finite one), the proposal is dropped. True when it changed.
    bool proponer_tejado(std::optional<glm::vec2> punto);
    // Click: the proposed building replaces its wall loop, is regenerated and selected, and an
    // undo step is committed. False, changing nothing, with no proposal or one that cannot stand;
    // a proposal whose wall has changed since is dropped, false.
    bool poner_tejado();

    // --- built-in scenes (mundo/escenas.cpp, mundo/escenas_muestras.cpp) -----------------------
    // Each builds a fixed scene on a new world, appending its objects unregenerated and painting
    // its paths straight on the path grid, then `regenerar_todo`: every object generated, a history
    // of one step, nothing selected, the tool and brush of a new world. Every seed, point and
    // height is fixed, so a scene comes out byte for byte alike on every run.
    static Mundo demo();  // three free walls, the last with falling heights
    static Mundo arco();  // a 3 m wall and a low one, a path crossing both
    static Mundo casa();  // a house and a free wall
    static Mundo valla(); // a wall and a fence that a path crosses
    static Mundo aldea(); // the house and tower, a wall, a fence, two paths and four trees
    // Adds the house with five openings and the round tower with three (buildings at the next two
    // indices) to `mundo`, generating nothing and committing nothing.
    static void casa_y_torre(Mundo& mundo);
    // A wall by the meadow and one tree per row of `arboles` (MANZANOS or MANZANO_GRANDE).
    static Mundo junto_al_prado(std::span<const arboles::Arbol> arboles);
    static Mundo huerto();   // thirty trees on a jittered 7 m grid
    static Mundo colores();  // five coloured houses round a square, their paths, three trees
    static Mundo uniones();  // buildings that touch or overlap, to be joined
    static Mundo cerrados(); // four closed hand-drawn wall loops and a path
    static Mundo portadas(); // the house and tower with gateway walls between and beside them
    static Mundo torres();   // two tall towers with finials, a tall house of windows, a house
    // One building per outline kind; `variante` "concava", "curva" or "plano" bends or flattens
    // their roofs, "raras" builds the six unusual outlines instead, anything else changes nothing.
    static Mundo formas(std::string_view variante);
    // The board of every door size (false) or window size (true) on two houses and a tower.
    static Mundo muestrario(bool ventanas);
    // Three houses and five towers in a row, the last two towers battlemented, none linked. With
    // `demo`, four house drags then link houses 1-2, house 3 and tower 1, towers 2-3 and towers
    // 4-5 by connecting wings, each drag released and committed: a history of five steps.
    static Mundo corredores(bool demo);

    // --- scenes drawn with the editing tools (mundo/escenas_trazadas.cpp) -----------------------
    // Unlike the scenes above, drawn stroke by stroke through the tools from jittered points,
    // writing `herramienta` and `recto` directly; nothing is regenerated whole and every released
    // stroke or placed roof keeps its undo step. `unidos`: a straight wall loop of four strokes
    // roofed into a house, two pairs of strokes joined end to end (walls, then fences) and a
    // second straight loop left a wall. With `arrastre` its last stroke stays in progress in
    // straight mode and the selection is left as the strokes left it; without, the straight mode
    // is off and nothing is selected.
    static Mundo unidos(bool arrastre);
    // `rectos`: two passes 20 m apart, the first free-hand and the second straight, each a closed
    // wall loop, a fence, a painted path and an open wall. With `arrastre` every open wall begins
    // free-hand, the second pass's turning straight once 3.5 m east of its start, and that
    // open wall stays in progress with the straight mode on; without, the straight mode is
    // off. Nothing is selected.
    static Mundo rectos(bool arrastre);

    // --- hand-off to the renderer (mundo/subir.cpp) --------------------------------------------
    // Once per renderer, right after it is made: the ground plane over the path grid, the grass
    // (or none, with `hierba` off), the kits "piedras", "pizarras", "madera", "madera_valla", the
    // leaf and detail textures, the detail marks of "piedras" and "revoco", the marker kit
    // "tiradores"; then marks the whole ground and the trees as changed and uploads (`subir`).
    // The kits and textures are made here (Preparacion::nueva), or taken from `hechos` (the kits
    // handed over with their copies, to be uploaded when first drawn).
    void preparar(const motor::gpu::Gpu& gpu, motor::render::Receptor& receptor);
    void preparar(const motor::gpu::Gpu& gpu, motor::render::Receptor& receptor,
                  Preparacion hechos);
    // Uploads the scene as shown: the changed ground cells (when `suelo_sucio` holds some), the
    // groups "carpinteria", "cristales", "vallas", "muros", "tejados", "relleno", "revoco",
    // "tableros" whole (an empty group removes its key), the trees when `arboles_sucios` is set,
    // then the markers. Previews take the place of what they replace: a roof proposal hides its
    // wall loop and comes after every building, an opening proposal shows its building as it
    // would become, a stroke being drawn hides the walls (or fences) whose ends it joins. The
    // joinery of the opening under the pointer is tinted. Clears both dirty marks.
    void subir(const motor::gpu::Gpu& gpu, motor::render::Receptor& receptor);
    // The editing markers (`marcadores`) as the groups "fantasmas" (mode 2), "manchas" (mode 3)
    // and "tiradores" (mode 1) of the kit "tiradores", in that order, each replaced whole: an
    // empty group clears what was shown.
    void subir_tiradores(const motor::gpu::Gpu& gpu, motor::render::Receptor& receptor) const;
};

// --- regeneration helpers (mundo/regenerar.cpp, mundo/distancia.cpp) ----------------------------

// The wall as the generator should see it among the buildings, or none when it is the wall
// itself: on an open wall of 2 points or more, each end whose building-foot value d (from `pie`)
// is in (0, 0.4] moves 1.5·d + 0.27 m further along its end segment, into the building.
std::optional<muros::Muro> alargado_al_pie(const muros::Muro& muro, const muros::Sonda& pie);

// The red of a building that cannot stand: every stone, slate and joinery piece colour and every
// vertex colour of the wall, plaster and both roof meshes becomes (0.8·m + 0.2, 0.2·m, 0.17·m),
// m the mean of the colour's channels; the glass keeps its colours. The outline is emptied so
// that no ground is kept for it.
void enrojecer(casas::Generada& generada);
// One colour of that red: (0.8·m + 0.2, 0.2·m, 0.17·m), m the mean of the colour's channels.
glm::vec3 rojo(glm::vec3 color);

// The shortest distance between the polyline `eje` and the segment a–b (a = b: a point): 0 where
// they cross properly, the largest float for fewer than 2 points.
float distancia_a_eje(std::span<const glm::vec2> eje, glm::vec2 a, glm::vec2 b);

// Whether p lies inside the polygon by the even-odd rule: one crossing for each edge (the closing
// edge from the last point back to the first included) whose ends lie on opposite sides of p's z
// and whose crossing lies beyond p's x. False for fewer than 3 points (mundo/casa.cpp).
bool dentro_de(std::span<const glm::vec2> poligono, glm::vec2 p);

// Whether a wall point (ground point, height) is on a placed opening: within 0.5·width + 0.1 m of
// its centre along the wall, within the wall's thickness across it, and from 0.15 m below its
// sill to 0.15 m above its top (`cima`) (mundo/huecos.cpp).
bool sobre_hueco(const muros::VanoPuesto& vano, glm::vec2 punto, float y);
// Opening k (its index in `casas::Edificio::huecos`) among the openings of a result, placed or
// refused; null when the result does not hold it (mundo/huecos.cpp).
const casas::HuecoPuesto* puesto_de(const casas::Generada& g, std::size_t k);
// The sizes offered to a window (0, 1, 2, 3) or a door (0, 2, 3), in order.
std::span<const carpinteria::Tamano> tamanos_ofrecidos(bool ventana);

// --- picking helpers (mundo/elegir.cpp) ---------------------------------------------------------

// The nearest point of a closed outline to a ground point, and the outline's outward unit normal
// there.
struct PuntoCercano {
    glm::vec2 punto{0.0f};
    glm::vec2 normal{1.0f, 0.0f};

    bool operator==(const PuntoCercano&) const = default;
};
// The nearest point of the closed polygon (last point joined to the first) to p: of equally near
// edges the first, in order, ending with the closing edge. The normal is (d.z, −d.x)/|d| of the
// edge d, or (0, −1) for an edge of no length, turned outward for either winding. An empty
// polygon gives (0, 0) with normal (1, 0).
PuntoCercano cercano(std::span<const glm::vec2> poligono, glm::vec2 p);
// The marker ring around an outline (ground points): `separacion` out from it on either side,
// mitred at the corners (the mitre at most twice the offset), an open outline capped at each end
// by a half circle of seven points at 22.5° steps; then resampled every `paso` of its perimeter,
// starting at its first point. A closed outline's sides go round it outward for either winding.
// Points within 0.0001 of the one kept before and non-finite points are dropped first; fewer than
// 2 points are returned as they are. A `paso` or `separacion` that is not finite (or a `paso` not
// positive, or one giving more than a million points) gives the empty list.
std::vector<glm::vec2> alrededor(std::span<const glm::vec2> contorno, bool cerrado,
                                 float separacion, float paso);

// The ray parameter of the first hit of the view ray (origin o, direction d, not normalised
// here) on a row of vertical columns standing on the ground at `puntos`, each `altos[i]` + 0.2 m
// high (the first min of both lengths): a column is hit when the ray, within its height band
// and in front of the origin, passes strictly closer than `radio` horizontally. The smallest t
// wins. None for no hit, and for an origin or direction that is not finite or a zero direction.
std::optional<float> rayo_a_columnas(glm::vec3 o, glm::vec3 d, std::span<const glm::vec2> puntos,
                                     std::span<const float> altos, float radio);

// --- swatch options (mundo/muestras.cpp) ---------------------------------------------------------
// The size options offered to a window (4) or a door (3), named after their class, each in the
// neutral swatch colour.
std::vector<Opcion> tamanos_de(bool ventana);
// The name of a size class: a window's "Pequeña", "Alta", "Ancha", "Grande"; a door's "Sencilla"
// (classes 0 and 1), "De dos hojas", "Portón".
std::string_view nombre_tamano(bool ventana, carpinteria::Tamano tamano);
// The tree crown options "Verde" and "Rosa crema": each palette's first OKLCh colour in sRGB,
// every channel clamped to [0, 1] before the encoding.
std::vector<Opcion> copas();
// --- end of swatch options -----------------------------------------------------------------------

// The trees of `Mundo::junto_al_prado`: three apple trees of the key "manzanos", and the big one
// of "manzano_grande" (the middle tree's place and seed, taller).
inline constexpr std::array<arboles::Arbol, 3> MANZANOS{{
    {-5.5f, -0.5f, 42, 3.0f, 0},
    {0.0f, -1.5f, 43, 4.5f, 0},
    {6.0f, 0.0f, 44, 6.0f, 0},
}};
inline constexpr std::array<arboles::Arbol, 1> MANZANO_GRANDE{{{0.0f, -1.5f, 43, 8.0f, 0}}};

// A closed outline redrawn as one stroke by hand: resampled every 0.15 m at most along each side
// (the last side back to the start), the last three samples dropped so that the stroke stops short
// of its start, every sample moved by less than 0.012 m on each axis from the seed's stream.
// Empty for a non-finite outline, one beyond muros::trazo::LIMITE or longer than
// muros::trazo::LARGO_MAXIMO.
std::vector<glm::vec2> a_mano(std::span<const glm::vec2> contorno, std::uint64_t semilla);

// A stroke redrawn by an unsteady hand: resampled every 0.15 m at most, swayed sideways by two
// waves of the seed's phases along its arc length (up to 0.17 m), the last three samples of a
// closed stroke dropped or the last point of an open one kept exactly, smoothed three times, and
// every point moved by less than 0.012 m on each axis. A zero-length edge adds no sample; input
// refused as by `a_mano` gives the empty list.
std::vector<glm::vec2> mano_torpe(std::span<const glm::vec2> trazo, bool cerrado,
                                  std::uint64_t semilla);
// The crown of one tree as exported: per leaf card, in order, four vertices at its corners
// (position − u − v, + u − v, + u + v, − u + v for its half axes u, v) with its lobe normal and its
// export colour, and twelve indices, its two triangles in both windings so that it shows from
// either side; beside the mesh, one texture coordinate per vertex into the card's cell of the
// 2 × 2 leaf atlas, the cell's top (v smaller) at the card's + v edge.
std::pair<motor::malla::Malla, std::vector<glm::vec2>>
copa(std::span<const arboles::hojas::Hoja> hojas);

} // namespace tarvel::mundo

namespace tarvel {

// The export of the command line's export mode and of the E key: exports the world to `ruta` and
// reports it. On success one line on `salida`: "{ruta}: {KB} KB, {piezas} piezas en {mallas}
// mallas con {tonos} tonos (error {%} %), suelo de {ancho}×{alto} px a {cm} cm en {tiempo}"; on
// failure "tarvel: no se ha podido exportar a {ruta}: {reason}" on `errores`. Never fails to its
// caller: the program goes on either way; the result says whether the file was written, so that
// the program can end with a failure status. The two-argument form reports on the standard
// streams.
bool exportar(const mundo::Mundo& mundo, const std::string& ruta);
bool exportar(const mundo::Mundo& mundo, const std::string& ruta, std::ostream& salida,
              std::ostream& errores);

} // namespace tarvel
