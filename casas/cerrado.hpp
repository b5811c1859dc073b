// The enclosed top storey's vertical plan: one to three stacked levels of wall over the wall top,
// each standing further out than the one below and carried by a corbel table or a stepped
// moulding, with the building's roof on the last. A pure function of the wall height.
//
// Heights are metres above the wall top; `vuelo` values are metres outward, measured from the
// outer face of the level below (the wall's outer face for the first level). The wall is 0.5 m
// thick and the crown ring runs along its middle, so the wall's outer face is 0.25 outside it.
#pragma once

#include "carpinteria/carpinteria.hpp"
#include "casas/manchas.hpp"
#include "casas/medidas.hpp"
#include "casas/remate.hpp"
#include "motor/malla.hpp"
#include "motor/piezas.hpp"
#include "muros/piedra.hpp"
#include "tejados/cubierta.hpp"
#include "tejados/generar.hpp"

#include <cstdint>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace casas::cerrado {

// A corbel table: each corbel a stack of `hiladas` stones.
struct Mensulas {
    std::uint32_t hiladas = 2;
    bool operator==(const Mensulas&) const = default;
};

// Three stepped courses of moulding stones.
struct Moldura {
    bool operator==(const Moldura&) const = default;
};

// What carries a level.
using Apoyo = std::variant<Mensulas, Moldura>;

struct Nivel {
    Apoyo apoyo;
    float vuelo = 0.0f;       // outer face beyond the outer face below
    float vuelo_total = 0.0f; // this level's `vuelo` plus those of every level below
    float base = 0.0f;        // foot above the wall top
    float alto = 0.0f;        // height of the level

    // The level's top above the wall top.
    float cima() const { return base + alto; }
    bool operator==(const Nivel&) const = default;
};

struct Corona {
    std::vector<Nivel> niveles; // 1 to 3, bottom first
    remate::Medidas medidas;    // the crown measures of the same wall height

    // The plan over a wall of height h (metres): one level below 7 m, two below 15 m, three from
    // 15 m; the scale k = 0.62 + 0.38·clamp((h − 3)/7, 0, 1). Never fails: a NaN height plans as a
    // low wall, an infinite one as a tall wall.
    static Corona de(float alto);

    // The top of the last level above the wall top.
    float cima() const { return niveles.empty() ? 0.0f : niveles.back().cima(); }

    bool operator==(const Corona&) const = default;
};

// The length of the ring line pushed out by `d` between arc positions a and b: 24 chords between
// the ring's points (plus d times its mitre) at 25 evenly spaced positions. `Anillo` is the crown
// ring, whose `en(s)` gives (point, mitre, direction) at arc position s, wrapping s round the
// ring. 0 when a = b.
template <typename Anillo>
float largo_a(const Anillo& lazo, float a, float b, float d) {
    const auto punto = [&](int i) {
        const float s = a + (b - a) * static_cast<float>(i) / 24.0f;
        const auto [p, inglete, direccion] = lazo.en(s);
        (void)direccion;
        return glm::vec2(p) + glm::vec2(inglete) * d;
    };
    float suma = 0.0f;
    glm::vec2 antes = punto(0);
    for (int i = 1; i <= 24; ++i) {
        const glm::vec2 q = punto(i);
        suma += glm::length(q - antes);
        antes = q;
    }
    return suma;
}

// --- the storey itself
// ----------------------------------------------------------------------------
//
// Frames and units: metres; plan points (x, z) in glm::vec2 as (x, y); heights are y above the
// ground. Storey elements are placed by arc position along the crown ring (remate::Lazo), offset
// across the wall along the ring's mitre (positive outward) and height. Colours are linear RGB
// unless named sRGB.
//
// Determinism: the storey draws from one SplitMix64 stream seeded with the building seed XOR
// SAL_PISO, in a fixed order; each dormer draws from a sequence of its own keyed by its site
// index, so a dormer that is not built never shifts the storey's stream or another dormer's.

// The storey stream's salt.
inline constexpr std::uint64_t SAL_PISO = 0xc0e0a5adull;

// What a building hands to its enclosed storey.
struct Encargo {
    std::optional<glm::vec3> revoco;       // sRGB plaster colour; absent on a bare-stone building
    std::vector<glm::vec2> puntos;         // the outline at the wall top, moved by the deformation
    std::vector<bool> es_esquina;          // per outline point
    std::vector<remate::Ventana> ventanas; // windows whose head is within 1 m of the wall top
    const tejados::Cubierta* cubierta = nullptr; // the building's roof, standing on the storey;
                                                 // none: no dormers
    muros::piedra::Piedra piedra = muros::piedra::Piedra::de(0);
    std::uint32_t color_tejado = 0; // the building's roof colour
    std::uint32_t madera = 0;       // wood colour of the building's last opening
    std::uint64_t semilla = 0;
    float alto = 0.0f;                   // wall height: the storey starts here
    float grosor = 0.5f;                 // wall thickness
    std::uint32_t variantes = 16;        // rubble variants at the head of the stone kit
    std::uint32_t variantes_pizarra = 8; // slate variants handed to the roofs
};

// A generated storey: everything empty and no dormer when nothing is built.
struct Generado {
    std::vector<motor::piezas::Pieza> piedras; // the storey's and its dormers' stones
    motor::malla::Malla malla;                 // bands and dormer walls
    carpinteria::Carpinteria carpinteria;      // storey and dormer windows, dormer fanlights
    tejados::Generado tejado;                  // the dormer roofs
    std::vector<manchas::Ventana> ventanas;    // one per storey window, for the stains
    std::uint64_t buhardillas = 0;             // dormers built

    bool vacio() const {
        return piedras.empty() && malla.vacia() && carpinteria.piezas.empty() &&
               carpinteria.malla.vacia() && tejado.piezas.empty() && ventanas.empty() &&
               buhardillas == 0;
    }
};

// One opening of a level: arc positions along the ring (`desde` < `hasta`, either may lie past
// the ring's range by up to half an opening) and sill and head heights.
struct Abierto {
    float desde = 0.0f;
    float hasta = 0.0f;
    float alfeizar = 0.0f;
    float dintel = 0.0f;
    bool operator==(const Abierto&) const = default;
};

// The enclosed storey of a building whose crown is `Cerrado`: the band on the wall top, then per
// level its corbel table or moulding, its walls (ashlar courses, or plaster with quoins) and its
// windows, then the dormers in the input cover. Empty when the outline makes no crown ring or the
// heights are not finite; never fails.
Generado generar(const Encargo& encargo);

// One stone of the storey from the next two draws of `azar`: colour 0.3·`color` + 0.7 × the stone
// kind's tone from a PCG32 stream seeded with trunc(u₁·10⁹); variant, with `labrado`, the deep
// dressed stones (kit offset SILLAR_HONDO of the kind's dressed block, plus the first PCG32
// output seeded with trunc(u₂·10⁹) mod 6), else the slabs n + 4 + floor(3u₂). Position, size and
// rotation are taken unchanged.
motor::piezas::Pieza sillar(const Encargo& encargo, remate::Azar& azar, glm::vec3 posicion,
                            glm::vec3 tamano, glm::quat rotacion, glm::vec3 color, bool labrado);

// The storey's stone maker for `remate::sillar_entre`: `sillar` with the flag set and colour base
// `color`, appended to `piezas` (which, like the encargo, must outlive the maker).
remate::Cantero cantero(const Encargo& encargo, glm::vec3 color,
                        std::vector<motor::piezas::Pieza>& piezas);

// Ashlar courses over [a0, a1] between two offsets from y0 to y1 with the openings cut out: rows
// of about 0.24 m, each side between corners split into stones of about `largo` in running bond,
// joints made unequal, each stone fitted by `sillar_entre` (tilt 0.025) and made by `cantero`.
// An opening cuts the rows it overlaps in height; slivers of 0.05 m or less beside it vanish. An
// opening reaching past either end of the range also cuts the ring's other end (the range being
// the whole ring).
void hiladas(const Encargo& encargo, const remate::Lazo& lazo, float a0, float a1, float dentro,
             float fuera, float y0, float y1, float largo, remate::Azar& azar,
             std::span<const Abierto> abiertos, glm::vec3 color,
             std::vector<motor::piezas::Pieza>& piezas);

// A band over [a0, a1] between two offsets from y0 to y1 with a hole per opening (openings
// sorted by `desde`): full height between openings (capped at the openings' sides), under the
// sill and over the head across each opening. Without openings one piece without caps.
void banda_con_huecos(const remate::Lazo& lazo, motor::malla::Malla& malla, float a0, float a1,
                      float dentro, float fuera, float y0, float y1,
                      std::span<const Abierto> abiertos, glm::vec3 color);

// The outward unit vector at arc position x: the interpolated mitre normalised, or the segment's
// own outward normal where the mitre has no length.
glm::vec2 normal_en(const remate::Lazo& lazo, float x);
// The ring point at x pushed out by d along the interpolated mitre.
glm::vec2 afuera(const remate::Lazo& lazo, float x, float d);

// --- storey windows -----------------------------------------------------------------------------

// The working values of one level, as the storey generation holds them.
struct Piso {
    std::size_t indice = 0; // level index, from 0
    float k = 1.0f;         // crown scale
    float o = 0.0f;         // outer face of what lies below
    float fuera = 0.0f;     // O: the level's outer face
    float dentro = 0.0f;    // I: the level's inner face
    float y0 = 0.0f;        // foot
    float y1 = 0.0f;        // top
    float tope = 0.0f;      // the highest head allowed (clear of the next support or the eaves)
};

// The level's windows: per side of the ring long enough, a few openings 0.7·k wide on the outer
// face, sill and head on the course lines; wrapped into [a0, a0 + ring length) and sorted by
// `desde`. Draws one jitter per window.
std::vector<Abierto> abiertos(const remate::Lazo& lazo, float a0, const Piso& piso,
                              remate::Azar& azar);

// What each window adds once the level's walls stand, in the order of `abiertos`: its joinery, its
// stain record, stone jambs on a plastered storey, a crown window in `coronas` (the next level's
// corbels avoid it) and its centre in `centros` (the dormer sites read them).
void vestir(const Encargo& encargo, const remate::Lazo& lazo, const Piso& piso,
            std::span<const Abierto> abiertos, remate::Azar& azar, Generado& g,
            std::vector<remate::Ventana>& coronas, std::vector<float>& centros);

// --- dormers ------------------------------------------------------------------------------------

// The dormer sites along the ring: at most 2 on a one-level storey and 6 otherwise. Round rings
// space them about 5 m apart on the outer face `fuera`, starting between the first two window
// centres; cornered rings put them on the sides of 3 m or more (the two longest on one level, one
// per 5 m otherwise). Draws from the storey stream.
std::vector<float> sitios_de_buhardillas(const remate::Lazo& lazo, std::size_t niveles, float fuera,
                                         std::span<const float> centros, remate::Azar& azar);

// One dormer as built.
struct Buhardilla {
    glm::vec2 centro{0.0f};          // front centre c, just inside the top level's outer face
    glm::vec2 fuera{0.0f, 1.0f};     // outward unit normal n
    glm::vec2 direccion{1.0f, 0.0f}; // along the front, dir
    float escala = 1.0f;             // the fitted scale t
    float ancho = 0.0f;              // w
    float fondo = 0.0f;              // d: the accepted depth
    float alero = 0.0f;              // E: its eaves height
    float pie = 0.0f;                // eb: the foot of its front
    float atras = 0.0f;              // fb: the front wall's set-back behind c
    float radio = 0.0f;              // r: its window's arch radius; 0 without a window
    float recto = 0.0f;              // hw: its window's straight height; 0 without a window
    float alfeizar = 0.0f;           // sill
    tejados::Cubierta cubierta;      // its roof
};

// What the dormers of one storey share.
struct Buhardillas {
    const Encargo* encargo = nullptr;
    const remate::Lazo* lazo = nullptr;
    float k = 1.0f;           // crown scale
    float fuera = 0.0f;       // T: the top level's outer face
    glm::vec3 media{0.0f};    // M
    glm::vec3 pared{0.0f};    // Cw
    glm::vec3 carrillo{0.0f}; // the cheeks' colour
    float atras = 0.0f;       // fb
    std::uint64_t base = 0;   // Bs

    static Buhardillas de(const Encargo& encargo, const remate::Lazo& lazo, float k, float fuera);

    // Draw j (from 1) of the dormer at site index q: the SplitMix64 finaliser of
    // B + j·0x9e3779b97f4a7c15, B = Bs + 7919·q, as a unit float.
    float sorteo(std::uint64_t q, std::uint64_t j) const;

    // Fits and builds the dormer of site q at arc position s into `g` (roof, walls, cheeks, front):
    // the first of the scales 1, 0.85, 0.7 that fits the cover. None when no scale fits or there
    // is no cover.
    std::optional<Buhardilla> buhardilla(std::uint64_t q, float s, Generado& g) const;
};

} // namespace casas::cerrado
