// Buildings that touch: the solid that stands for a building's volume, the point tests against
// it, and the cutting of a generated building against its neighbours. Where two buildings meet
// one of them prevails (`Vecino::manda`): its walls run through the junction whole, the other's
// stop at its outer face; a roof never pokes into a neighbour's room.
//
// The module is `casas::union_`: `union` is a reserved word of the language.
//
// Plan points are ground points (x, z) held in glm::vec2 as (x, y); positions are world metres,
// y up. A solid is made once per building and then only read: any number of threads may query
// one solid at once. Its roof-height table is filled by the first `techo` call under a run-once
// guard; every other caller, on any thread, waits for it and reads the same table. Copies of a
// solid share that table (and with it the guard): the table's inputs (`contorno_techo`,
// `cubierta`, `alto_remate`) must not be changed after `Solido::nuevo`.
#pragma once

#include "casas/generada.hpp"
#include "motor/malla.hpp"
#include "tejados/cubierta.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace casas::union_ {

// One closed ring in plan; the last point joins the first.
struct Cara {
    std::vector<glm::vec2> puntos;
    glm::vec2 minimo{0.0f}; // low corner of the ring's box
    glm::vec2 maximo{0.0f}; // high corner

    // The ring through `puntos` with its box (a zero box without points).
    static Cara de(std::vector<glm::vec2> puntos);

    // Whether (x, z) lies inside by the even-odd rule, with a margin: m > 0 asks for a point more
    // than m inside (the ring shrunk), m < 0 accepts points less than −m outside (the ring
    // grown), m = 0 the plain test. The box test comes first: a point closer than m to the box's
    // edge is outside (bounds included: exactly m inside passes). Fewer than three points contain
    // nothing.
    bool dentro(glm::vec2 p, float margen) const;
    // Distance from p to the nearest edge, the closing edge included; the largest float without
    // points.
    float distancia(glm::vec2 p) const;
    // The plain even-odd test, without box or margin.
    bool paridad(glm::vec2 p) const;

    bool operator==(const Cara&) const = default;
};

// The roof-height table of one solid: cells of `paso` metres over the roof outline's box grown by
// 0.2 m, entry ix + nx·iz at the ground point origen + paso·(ix, iz).
struct Alturas {
    std::vector<float> valores;
    glm::vec2 origen{0.0f};
    float paso = 0.2f;
    std::uint32_t nx = 0;
    std::uint32_t nz = 0;
};

// The table's run-once guard and its contents, shared by the copies of one solid.
struct Tabla {
    std::once_flag una;
    Alturas alturas;
};

// The most cells one table holds (16 MiB of floats); a roof outline too large for 0.2 m cells
// within it gets coarser cells, as few as fit.
inline constexpr std::uint64_t CELDAS_MAXIMAS = 1u << 22;

struct Solido {
    std::vector<Cara> caras_fuera;  // outer face rings; level i at height min(0.5·i, alto)
    std::vector<Cara> caras_dentro; // inner face rings, the same levels
    Cara contorno_techo;            // the roof outline in plan, overhang included
    std::optional<tejados::Cubierta> cubierta;
    float alto = 0.0f;        // wall height above the solid's base
    float alto_remate = 0.0f; // wall top with the crown, above the solid's base
    float alto_extra = 0.0f;  // the base above the ground: > 0 only for a raised building
    float cima = 0.0f;        // roof top, alto_extra included
    glm::vec3 minimo{0.0f};   // the solid's box; y from alto_extra to cima
    glm::vec3 maximo{0.0f};

    // Maps a ground point and a height above the base to the deformed ground point.
    using Mover = std::function<glm::vec2(glm::vec2, float)>;

    // The solid of an outline (the wall axis, either winding) with walls `grosor` thick: outer
    // and inner face rings every 0.5 m up to `alto`, passed through `mover`; the roof outline of
    // `cubierta` grown by grosor/2 + 0.4 (the top outer ring for no cover or a flat one). Fewer
    // than three points, a non-finite point or measure, or `alto` outside [0, 1000] give the
    // empty solid.
    static Solido nuevo(std::span<const glm::vec2> contorno, const Mover& mover,
                        std::optional<tejados::Cubierta> cubierta, float alto, float grosor,
                        float alto_remate, float cima);

    // No rings: nothing is hidden by it, its foot is nowhere.
    bool vacio() const { return caras_fuera.empty(); }

    // The outer (`fuera`) or inner ring at level round(2·max(y, 0)), halves away from zero,
    // clamped to the last level; an empty ring for an empty solid.
    const Cara& cara(bool fuera, float y) const;

    // The roof height above the base over (x, z): the table's bilinear value, the nearest edge's
    // outside it. The table is filled on the first call (see the file comment).
    float techo(glm::vec2 p) const;
    // The table itself, filled when it was not yet.
    const Alturas& alturas() const;

    // Whether p lies under this solid's roof, `margen` inside it.
    bool esconde_tejado(glm::vec3 p, float margen) const;

    // Signed distance from (x, z) to the foot ring, negative inside; the largest float for an
    // empty or raised solid and for a point beyond the foot ring's box grown by `margen`.
    float al_pie(glm::vec2 p, float margen) const;

    // Whether some point lies in the foot ring's box grown by `margen` (bounds included).
    bool cerca_de(std::span<const glm::vec2> puntos, float margen) const;

    // Equal when every field but the table is; the cover by its presence alone (its shape is in
    // `contorno_techo` and the heights).
    bool operator==(const Solido& o) const;

    std::shared_ptr<Tabla> tabla = std::make_shared<Tabla>();
};

// One neighbour handed to the cutting and to generation among neighbours.
struct Vecino {
    std::shared_ptr<const Solido> solido;
    std::uint8_t manda = 0; // the neighbour prevails over the building being cut
};

// Whether two solids are neighbours: both have rings and their boxes overlap on every axis
// within 0.1 m.
bool se_tocan(const Solido& a, const Solido& b);

// Whether `b` prevails over `a`: walls (`alto` + `alto_extra`) higher by more than 0.01 m; on a tie
// within 0.01, a roof top higher by more than 0.01; on a tie again, `b` comes later in the
// building list (`b_despues`). Of two touching buildings exactly one prevails.
bool prevalece(const Solido& b, const Solido& a, bool b_despues);

// The wall test: whether neighbour v hides p, `margen` inside its ring (the outer one when the
// neighbour prevails, else the inner one) and under its roof.
bool esconde_muro(const Vecino& v, glm::vec3 p, float margen);

// Whether any neighbour hides p by the wall test.
bool oculto_en_muro(std::span<const Vecino> vecinos, glm::vec3 p, float margen);
// Whether any neighbour hides p by the roof test.
bool oculto_en_tejado(std::span<const Vecino> vecinos, glm::vec3 p, float margen);

// A generated building cut against its neighbours: wall and crown stones inside a neighbour's
// walls and slates under a neighbour's roof dropped, the wall, plaster and roof meshes clipped.
// Joinery, openings, outline, apex and tints are copied unchanged, so the tints keep describing
// the uncut result they came from (recolour the uncut one, then cut it again). No neighbours:
// an identical copy.
Generada recortar(const Generada& generada, std::span<const Vecino> vecinos);

// Whether the box [lo, hi] may meet what is cut away.
using Cerca = std::function<bool(glm::vec3, glm::vec3)>;
// Whether a point is hidden.
using Dentro = std::function<bool(glm::vec3)>;

// The mesh with every part that `dentro` hides removed: triangles whose box `cerca` rejects are
// copied with shared vertices; the others are split down to 0.4 m edges where they cross and
// clipped along their edges to within 1/128 of an edge of the crossing, on the kept side. Each
// input vertex is tested once; pieces of split triangles get vertices of their own. The winding
// is kept.
motor::malla::Malla recortar_malla(const motor::malla::Malla& malla, const Cerca& cerca,
                                   const Dentro& dentro);

// Appends to `salida` what `dentro` keeps of the triangle `c` whose corner flags are `ocultos`,
// halving its longest edge while it is longer than 0.4 m (or up to 1.6 m, while an edge midpoint
// or the centroid disagrees with the corners), at most 16 levels deep from `profundidad`.
void partir(motor::malla::Malla& salida, const std::array<motor::malla::Vertice, 3>& c,
            std::array<bool, 3> ocultos, const Dentro& dentro, std::uint32_t profundidad);

} // namespace casas::union_
