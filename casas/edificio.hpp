// The building record: the plain, editable value of one building (footprint, wall height, roof
// settings, openings, crown kind, colours, weathering, seed), the two ways of making one (a
// dragged rectangle, a closed wall), and the geometric queries that generation, cutting and
// editing share: outline, wall loop with its openings, sides, gables, validity, roof start, pitch
// from a rise, crown change, deformation, roof cover and walkway cover.
//
// Plan points are ground points (x, z) held in glm::vec2 as (x, y), metres; heights are metres
// above the ground. Sides are the sides `muros::Muro::lados` cuts the building's wall loop into,
// numbered from 0 in loop order. Every query is pure and may run on any thread.
#pragma once

#include "casas/generada.hpp"
#include "casas/perfil.hpp"
#include "casas/tamano.hpp"
#include "casas/union.hpp"
#include "muros/desgaste.hpp"
#include "muros/muro.hpp"
#include "muros/vano.hpp"
#include "tejados/cubierta.hpp"
#include "tejados/punta.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace casas {

// The crown kind, one byte: 0 none (a flat roof then gets a parapet), 1 battlements with a flat
// walkway roof, 2 an enclosed top storey with its own roof. Any other byte is an enclosed storey.
struct Remate {
    std::uint8_t valor = 0;

    static const Remate Ninguno;
    static const Remate Almenas;
    static const Remate Cerrado;

    // 0, 1 or 2: the kind as the swatch rows and the export count it.
    constexpr std::uint32_t indice() const { return valor <= 1 ? valor : 2u; }

    constexpr bool operator==(const Remate& o) const { return indice() == o.indice(); }
};
inline constexpr Remate Remate::Ninguno{0};
inline constexpr Remate Remate::Almenas{1};
inline constexpr Remate Remate::Cerrado{2};

// The sRGB plaster colour of index i in the walls' table (muros::colores_revoco); past its end,
// the first colour, "Crema".
glm::vec3 color_revoco(std::uint32_t i);

// Roof settings.
struct Tejado {
    // The sides that end in a gable; one counts only while it is straight, the roof is pitched and
    // the crown is `Ninguno`.
    std::vector<std::uint32_t> pinones;
    std::uint32_t color = 0;      // index into tejados::COLORES
    float pendiente = 0.0f;       // pitch in degrees; below 1 the roof is flat
    float pendiente_extra = 0.0f; // the cover's profile bend, in [−1, 1]
    tejados::punta::RematePunta punta = tejados::punta::RematePunta::Ninguna;

    bool operator==(const Tejado&) const = default;
};

// A door or window asked for. Its index in `Edificio::huecos` is its identity everywhere.
struct Hueco {
    glm::vec2 punto{0.0f};    // point on the wall line at the opening's middle
    std::uint32_t madera = 0; // joinery wood colour
    float alfeizar = 0.0f;    // sill height above the building's base; 0 for doors
    Tamano tamano;            // size class
    bool ventana = false;     // false for a door

    // The wall opening of this door or window as opening number `indice`: the measures of its
    // class (a door has no sill), 0.4 m clear of its neighbours.
    muros::Vano vano(std::uint64_t indice) const;

    bool operator==(const Hueco&) const = default;
};

// A building's simplified outline: three lists of one length.
struct Contorno {
    std::vector<glm::vec2> puntos;
    std::vector<bool> es_esquina;     // true at the first point of each wall side
    std::vector<std::uint32_t> lados; // the side each point belongs to

    bool operator==(const Contorno&) const = default;
};

// The first and last point of one wall side.
using Extremos = std::pair<glm::vec2, glm::vec2>;

struct Edificio;

// A rectangle being dragged out with the house tool.
struct Casa {
    // Corners in order: drag start, first side corner, drag end, second side corner.
    std::array<glm::vec2, 4> puntos{};
    std::uint64_t semilla = 1;
    float alto = 2.6f;       // wall height
    float pendiente = 40.0f; // pitch asked for, degrees

    // The rectangle from `a` to `b` whose axes are turned by `angulo` radians, its corners always
    // counter-clockwise (positive signed area); 2.6 m high, pitch 40°.
    static Casa por_arrastre(std::uint64_t semilla, glm::vec2 a, glm::vec2 b, float angulo);

    // The footprint: every corner moved 0.25 m in along both its sides. The dragged rectangle is
    // the outer face of the 0.5 m walls; the footprint is their axis.
    std::array<glm::vec2, 4> eje() const;

    // The house: gables on the two shorter sides (sides 1 and 3 on a tie), every corner sharp, the
    // pitch limited to [10, 65]°, no openings, plastered, no crown.
    Edificio edificio() const;
};

struct Edificio {
    std::vector<glm::vec2> planta;    // the axis of the wall loop, closing back to the start
    std::vector<bool> es_esquina;     // one per point of `planta`: a sharp corner
    std::vector<std::uint8_t> marcas; // handed to the wall; missing entries read 0
    Tejado tejado;
    std::vector<Hueco> huecos;          // in creation order
    muros::desgaste::Desgaste desgaste; // layers shared between copies
    std::uint32_t revoco = 0;           // plaster colour index
    std::uint32_t piedra = 0;           // 0 "Arenisca", 1 "Granito"; 2 and above read as 0
    std::uint64_t semilla = 1;
    float alto = 2.6f;    // wall top above the ground
    float hundido = 0.0f; // base above the ground: a raised passage stands on it
    bool sin_revoco = false;
    Remate remate;

    // The building over a closed wall: its points, corner flags, marks, weathering (shared), seed
    // and stone; as high as its highest point (at least 2.2 m); pitched at the default pitch.
    static Edificio sobre(const muros::Muro& muro);

    // The building's walls as one closed wall: an opening for each door and window not listed in
    // `ocultos`; with `mover`, opening `hueco` (when present) is placed last.
    muros::Muro muro_con(bool mover, std::size_t hueco, std::span<const std::size_t> ocultos) const;
    muros::Muro muro() const { return muro_con(false, 0, {}); }

    // The simplified outline, side by side (a side under 0.3 m as drawn); the whole loop when the
    // wall has no sides. Empty when the footprint has a non-finite point, one beyond
    // muros::trazo::LIMITE or a perimeter beyond muros::trazo::LARGO_MAXIMO.
    Contorno contorno() const;
    // Per side: whether it is straight (every point within 0.01 m of its end-to-end line).
    std::vector<bool> rectos() const;
    // Per side: its first and last point.
    std::vector<Extremos> extremos_de_lados() const;

    // On a loop of four straight sides, the gables go to the pair of opposite sides shorter in sum
    // (0 and 2 on a tie); otherwise nothing changes.
    void pinones_en_los_cortos();
    // After an edit, keeps as gables the sides whose two ends are both where a gable side's ends
    // were before it (`antes`, from `extremos_de_lados`), within 0.001 m.
    void seguir_pinones(std::span<const Extremos> antes);

    // Whether the building can stand: walls at least 2.2 m above its base, within the cap of one
    // object (`dentro_del_tope`) and an outline that does not cross itself, at least 2.5 m across
    // at its narrowest (the measures less 0.001).
    bool valido() const;

    // A copy standing on the ground: base 0, walls as high as they stood above the base, window
    // sills lowered by the base (at least 0.7), the weathering's origin lowered with it.
    Edificio a_ras() const;

    // Where the roof starts: the wall top plus the crown's height.
    float alto_del_tejado() const;
    // Sets the pitch from a wanted rise r: flat below 0.05, else limited to [12, 80]°. A NaN rise
    // changes nothing.
    void poner_alto_del_tejado(float r);
    // Sets the crown kind; an enclosed storey always gets a pitched roof.
    void poner_remate(Remate r);

    // The out-of-plumb deformation of the building's outline.
    perfil::Deformacion deformacion() const;

    // The roof cover: kind 0 at the default pitch (the number ignored), 1 with the number as the
    // rise in metres, 2 with it as the pitch in degrees. Reseeded with the building's seed.
    tejados::Cubierta cubierta_con(std::int32_t tipo, float numero) const;
    tejados::Cubierta cubierta_nueva(float numero) const { return cubierta_con(0, numero); }
    // The flat walkway inside battlements, at the top of their corbel course.
    tejados::Cubierta adarve(const Contorno& contorno, const perfil::Deformacion& def) const;

    // --- generation (generar.cpp) ------------------------------------------------------------

    // The finished building, without looking at its neighbours: walls per side (on worker
    // threads, casas/hilos.hpp), openings sorted by index with their joinery, roof, crown,
    // stains, tints and weathered colours, ground outline and apex. `piedras` rubble variants head
    // the stone kit, `pizarras` slate variants the slate kit; `mover`, `hueco` and `ocultos` go to
    // `muro_con`. A raised building is its grounded copy lifted by `hundido`, plus an underside.
    // Pure: the same arguments give the same bytes on every run and any thread count. A footprint
    // or height that cannot be built gives the empty result. A failed side thread is raised as a
    // std::runtime_error "el hilo de un lado".
    Generada generar_sin(std::uint32_t piedras, std::uint32_t pizarras, bool mover,
                         std::size_t hueco, std::span<const std::size_t> ocultos) const;

    // Whether one generation stays within what one object may hold (muros::PIEZAS_MAXIMAS and
    // muros::VERTICES_MAXIMOS), estimated at an ordinary density from the record: the walls'
    // faces with their gables and crown (muros::estimar_cara), the roof over the footprint
    // (tejados::estimar_planta) and the openings' joinery. A building
    // beyond it generates nothing and cannot stand. False for a footprint or height that cannot
    // be built at all.
    bool dentro_del_tope() const;

    // Moves previewed joinery with the building's leaning walls (whole outline, no side).
    void pegar_al_muro(carpinteria::Carpinteria& carpinteria) const;

    // The roof over `cubierta`: slates in the building's roof colour; a flat roof or walkway has
    // its paving weathered, a walkway's warmed first.
    tejados::Generado cubrir(const tejados::Cubierta& cubierta, std::uint32_t pizarras) const;

    // --- among neighbours (union_edificio.cpp) -------------------------------------------------

    // The building's solid for cutting its neighbours (casas/union.hpp): the empty solid for an
    // outline of fewer than three points or under 1 m²; a raised building's is its grounded
    // copy's, lifted by `hundido`.
    union_::Solido solido() const;

    // `generar_sin` among neighbours: up to four more generations, each leaving out of the walls
    // the openings that `tapados` finds covered. The hidden openings come back in `huecos`, in
    // their place by index, not placed, refused as `muros::Rechazo::Union`, without joinery.
    Generada generar_unido(std::uint32_t piedras, std::uint32_t pizarras, bool mover,
                           std::size_t hueco, std::span<const union_::Vecino> vecinos) const;

    // The indices of the openings of `generada` (placed, or already hidden at a junction) that
    // lie inside a neighbour: any of 54 probes round each opening inside a neighbour's outer ring
    // grown by 0.06 m and under its roof. In `huecos` order; empty without neighbours.
    std::vector<std::size_t> tapados(const Generada& generada,
                                     std::span<const union_::Vecino> vecinos) const;

    // Redoes the colours of this building's result after a weathering change, without
    // generating its walls: the roof covering is laid again (an enclosed storey's dormer roofs
    // carried over by position), and stones and plaster vertices within 0.25 m of the box
    // [lo, hi] are recoloured from their stored tints. Everything else stays byte for byte.
    void repintar(Generada& generada, std::uint32_t pizarras, glm::vec3 lo, glm::vec3 hi) const;

    // Every field compared; the weathering by its own equality.
    bool operator==(const Edificio&) const = default;
};

// The outline offset by `distancia` along mitred normals: with `signo` +1 for a positive signed
// area and −1 otherwise, a positive distance moves every side outward. The mitre is at most
// distancia/0.35 long at sharp corners.
std::vector<glm::vec2> desplazar(std::span<const glm::vec2> puntos, float signo, float distancia);

} // namespace casas
