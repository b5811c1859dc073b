// Wall-top crowns: the ring every crown is laid along, the builders of dressed stones and bands,
// and the two crowns of this library that stand on the wall itself: the parapet of a flat roof and
// the battlements on corbels. The enclosed storey (casas::cerrado) lays its own stones along the
// same ring with the same builders.
//
// Files:
//   remate.hpp     this header: every public type and function of casas::remate
//   lazo.cpp       the ring (Lazo), its pieces and samples, desiguales, mensulas, merlones
//   sillares.cpp   the stone maker, sillar_entre, hiladas, banda, cuadro
//   remate.cpp     pretil (the parapet) and generar (the battlements, spouts and merlons)
//
// Frames and units: metres; plan points (x, z) are held in glm::vec2 as (x, y); heights are y
// above the ground. A crown element is placed by an arc position along the ring (measured from
// ring point 0), an offset across the wall (along the ring's mitre: negative inside the footprint,
// positive outside) and a height. Colours are linear RGB unless named sRGB.
//
// Determinism: every crown draws from one SplitMix64 stream (`Azar`) in a fixed order; the same
// `Encargo` always gives the same bytes. Nothing here keeps state: two buildings may be crowned
// on different threads at once.
#pragma once

#include "casas/manchas.hpp"
#include "casas/medidas.hpp"
#include "motor/malla.hpp"
#include "motor/piezas.hpp"
#include "muros/piedra.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace casas::remate {

// --- random stream ------------------------------------------------------------------------------

// The crowns' SplitMix64 stream: the state advances by 0x9e3779b97f4a7c15 (wrapping) and a draw is
// the SplitMix64 finaliser of the new state. Copying a stream copies its future.
struct Azar {
    static constexpr std::uint64_t PASO = 0x9e3779b97f4a7c15ull;
    static constexpr std::uint64_t SAL_PRETIL = 0x9e7a11a5ull;
    static constexpr std::uint64_t SAL_ALMENAS = 0x5eeda1e3ull;

    std::uint64_t estado = 0;

    // The next 64-bit output.
    std::uint64_t sacar();
    // The next unit draw: (output >> 40)·2⁻²⁴, in [0, 1).
    float unidad();
};

// --- the ring -----------------------------------------------------------------------------------

// One sample of the ring, on which bands are built.
struct Muestra {
    glm::vec2 punto;     // point on the ring
    glm::vec2 inglete;   // mitre there
    glm::vec2 normal;    // unit normal for side faces (the segment's own at a corner)
    glm::vec2 direccion; // unit direction of the segment
};

// One piece of an arc interval. `hasta` may lie beyond the ring length.
struct Trozo {
    float desde = 0.0f;
    float hasta = 0.0f;
    std::array<bool, 2> en_esquina{false, false}; // the start, the end lies on a corner point
    bool operator==(const Trozo&) const = default;
};

// A window whose top is within 1 m of the wall top: corbels flank it instead of crossing it.
struct Ventana {
    glm::vec2 centro{0.0f}; // centre of the opening at the wall top
    float medio = 0.0f;     // half the opening's width plus 0.12 m of clearance
    bool operator==(const Ventana&) const = default;
};

// A corbel site: its arc position and whether the caller keeps it where it is (corners and window
// sides) or may jitter it (the regular rhythm).
struct Mensula {
    float x = 0.0f;
    bool fija = false;
    bool operator==(const Mensula&) const = default;
};

// What `Lazo::en` answers: point, mitre and unit segment direction at an arc position.
struct Punto {
    glm::vec2 punto;
    glm::vec2 inglete;
    glm::vec2 direccion;
};

// The crown ring: the closed outline of the wall top, parameterised by arc length, with one
// outward unit normal per segment, a mitre per point (offset lines stay parallel to both sides of
// a corner; never longer than 10) and a corner flag per point. n ≥ 3 points, 1 m < `largo` ≤
// LARGO_MAX. Positions passed to `en` and `muestras` are wrapped into [0, `largo`); intervals
// [a, b] may run up to a ring length beyond either end (a crown laid once round the ring runs
// from a to a + `largo`). Only `nuevo` makes a ring: the queries assume its invariants.
struct Lazo {
    // The longest ring made (metres): a longer, or non-finite, outline gives no ring, so that no
    // crown allocates without bound.
    static constexpr float LARGO_MAX = 20000.0f;

    std::vector<glm::vec2> puntos;   // n + 1: the outline, then point 0 again
    std::vector<glm::vec2> ingletes; // n + 1: mitre per point, then point 0's again
    std::vector<glm::vec2> normales; // n: outward unit normal of segment i (point i to i + 1)
    std::vector<bool> es_esquina;    // n
    std::vector<float> largos;       // n + 1: cumulative arc length, largos[0] = 0
    float largo = 0.0f;              // largos[n]

    // The ring of an outline (either winding) with per-point corner flags (missing flags read
    // false, extra ones are ignored). None with fewer than 3 points, a non-finite point, or a
    // length of 1 m or less or above LARGO_MAX.
    static std::optional<Lazo> nuevo(std::span<const glm::vec2> puntos,
                                     const std::vector<bool>& esquinas);

    std::size_t n() const { return normales.size(); }

    // x wrapped into [0, largo): the remainder with the sign of x, plus largo when negative.
    float envolver(float x) const;
    // The circular distance between two arc positions.
    float distancia(float x, float y) const;
    // The segment holding an already wrapped position and the fraction along it (0..1).
    std::pair<std::size_t, float> tramo(float x) const;
    // Point, mitre (both interpolated along the segment) and unit segment direction at x.
    Punto en(float x) const;
    // The arc positions of the corner points, in point order.
    std::vector<float> esquinas() const;
    // The sides between consecutive corners, the last one running on past `largo` to the first
    // corner; (0, largo) for a ring without corners.
    std::vector<std::pair<float, float>> lados() const;
    // [a, b] cut at every corner inside it, each stretch between cuts split into
    // max(round(length/paso), 1) equal pieces (paso = +∞: corners only). Flags mark the pieces that
    // start or end on a corner point.
    std::vector<Trozo> trozos(float a, float b, float paso) const;
    // Samples from a to b: the ends, every ring point inside (two samples at a corner, one per
    // segment normal) and a grid of about 0.5 m kept 0.05 m clear of ring points, in arc order.
    std::vector<Muestra> muestras(float a, float b) const;
    // The arc position of the ring point nearest p (the first segment wins a tie).
    float proyectar(glm::vec2 p) const;
    // The battlements' merlon intervals [m₀, m₁] (m₀ in [0, largo), m₁ possibly beyond), sorted
    // by start: per side as many as fit at merlon width `ancho` plus embrasure `tronera`, centred
    // from the side's start corner on, no embrasure narrower than 0.6 of `tronera`.
    std::vector<std::pair<float, float>> merlones(float ancho, float tronera) const;

    // The ring points i (below n) with lo < largos[i] + k < hi, as the index range [first, end).
    std::pair<std::size_t, std::size_t> entre(float k, float lo, float hi) const;
    // Whether x, wrapped, lies within 1 mm (circularly) of a corner point.
    bool sobre_esquina(float x) const;
};

// Unequal stone lengths for a row of pieces: each joint shared by two adjacent pieces and by no
// corner moves by a draw, at most a quarter of the shorter piece. The joint closing a ring is never
// moved. One draw per moved joint.
void desiguales(std::vector<Trozo>& trozos, Azar& azar);

// Corbel sites round the ring with corbel spacing `medidas.paso_mensulas`: the regular rhythm per
// side (clear of windows and their side corbels), then every corner (fixed), then two sites
// flanking each window (fixed, unless a corner or another side site is within 0.6 of the spacing).
std::vector<Mensula> mensulas(const Lazo& lazo, const Medidas& medidas,
                              std::span<const Ventana> ventanas);

// The merlon jitter, in sorted order on the list itself (a merlon sees its predecessor's new
// place): a merlon that straddles no corner draws two values and moves its centre by up to
// 0.06·escala and its width by up to 12 %, kept only when both gaps to its neighbours stay wider
// than 0.55 of an embrasure. Merlons on corners draw nothing and stay.
std::vector<std::pair<float, float>> sacudir_merlones(const Lazo& lazo,
                                                      std::vector<std::pair<float, float>> merlones,
                                                      const Medidas& medidas, Azar& azar);

// The embrasures between sorted merlons: from each merlon's end to the next one's start (the
// first's plus `largo` after the last), kept when not empty.
std::vector<std::pair<float, float>> troneras(std::span<const std::pair<float, float>> merlones,
                                              float largo);

// --- stones and bands ---------------------------------------------------------------------------

// A dressed-stone maker: appends one stone of this centre, size (length along local x, height,
// depth) and rotation, taking exactly two draws from the stream. The crowns here use `cantero`;
// the enclosed storey hands in its own.
using Cantero = std::function<void(glm::vec3 centro, glm::vec3 tamano, glm::quat rotacion, Azar&)>;

// The crowns' maker: draw 1 seeds a fresh PCG32 stream (trunc(u·10⁹)) for the stone kind's own
// colour t; draw 2 picks the variant n + 4 + floor(3u) (the first three dressed blocks of a stone
// kit with n rubble variants); colour 0.3·`media` + 0.7·t. Appends to `piezas`, which must outlive
// the maker.
Cantero cantero(const muros::piedra::Piedra& piedra, std::uint32_t variantes, glm::vec3 media,
                std::vector<motor::piezas::Pieza>& piezas);

// The tilt of a dressed stone: two draws, R_y(α)·R_z(β) with α, β in [−A, A].
glm::quat ladeo(float amplitud, Azar& azar);

// One stone over a piece, between offsets `dentro` < `fuera`, from y0 up `alto`: fitted along the
// chord at the mid offset, run on by half the depth at a corner end, 12 mm of joint off its length
// (never shorter than 5 cm) and 1 cm off its height, tilted by `amplitud` (two draws), then made
// (two draws).
void sillar_entre(const Lazo& lazo, const Trozo& trozo, float dentro, float fuera, float y0,
                  float alto, float amplitud, Azar& azar, const Cantero& hacer);

// Staggered courses over [a, b] between two offsets from y0 to y1: round((y1 − y0)/0.24) rows
// (at least one), each cut at the corners into about `largo` long stones, odd rows starting with
// a half stone, joints shifted by `desiguales`. Draws per row: the joint shifts, then four per
// stone (tilt amplitude `amplitud`).
void hiladas(const Lazo& lazo, float a, float b, float dentro, float fuera, float y0, float y1,
             float largo, float amplitud, Azar& azar, const Cantero& hacer);

// A continuous band over [a, b] on the ring's samples between offsets `dentro` < `fuera`: bottom
// y0, top running straight from y1 at a to y2 at b. Per pair of samples four quads in this order:
// outer face, inner face, top, bottom (colour 0.8·`color`); with `tapas`, a start and an end cap.
void banda(const Lazo& lazo, float a, float b, float dentro, float fuera, float y0, float y1,
           float y2, glm::vec3 color, bool tapas, motor::malla::Malla& malla);

// One quad p₀..p₃ with per-corner normals (a zero or non-finite one becomes straight up), wound to
// face the way the mean of its normals points.
void cuadro(motor::malla::Malla& malla, const std::array<glm::vec3, 4>& p,
            const std::array<glm::vec3, 4>& n, glm::vec3 color);

// --- the crowns ---------------------------------------------------------------------------------

// What a building hands to one crown generation.
struct Encargo {
    std::optional<glm::vec3> revoco; // sRGB plaster colour; absent on a bare-stone building
    std::vector<glm::vec2> puntos;   // outline at the wall top, already deformed
    std::vector<bool> es_esquina;    // per outline point
    std::vector<Ventana> ventanas;   // windows near the wall top (none for the parapet)
    muros::piedra::Piedra piedra = muros::piedra::Piedra::de(muros::piedra::ARENISCA);
    std::uint64_t semilla = 0;
    float alto = 0.0f;            // wall height
    float grosor = 0.5f;          // wall thickness
    std::uint32_t variantes = 16; // rubble variants at the head of the stone kit
};

// A generated crown. Empty (all three lists) when the outline makes no ring or the heights are
// not finite.
struct Generado {
    std::vector<motor::piezas::Pieza> piezas; // dressed stones of the kit "piedras"
    motor::malla::Malla malla;                // bands: plaster skins or mortar cores
    std::vector<manchas::Desague> desagues;   // spout tips and outward directions

    bool vacio() const { return piezas.empty() && malla.vacia() && desagues.empty(); }
};

// The parapet of a flat roof without crown: courses of bare stone over a mortar core, or one
// plastered band, from the wall height to 0.43 m above it, then a coping of about half-metre
// stones whose top lies 0.535 to 0.565 m above the wall height. No spouts.
Generado pretil(const Encargo& encargo);

// The roof top a flat roof without crown reports (the building's apex height): the wall height
// plus 0.55, the nominal top of the parapet's coping.
float cima_pretil(float alto);

// The spout sites of a ring: one at the middle of a drawn side (anywhere on a ring without
// corners), and a second near the opposite point from 36 m of ring on. Draws one value (two
// without corners).
std::vector<float> desagues(const Lazo& lazo, Azar& azar);

// The battlements: two-stone corbels, the wall top up to the walkway, a stone course on the
// corbels, one or two spouts, a parapet standing out on them and merlons with copings, some
// broken. Pieces in that order; the mesh holds the wall-top band, the parapet band, the
// embrasure sills and the merlon bands in that order.
Generado generar(const Encargo& encargo);

} // namespace casas::remate
