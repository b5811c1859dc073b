// Out-of-plumb deformation: taller buildings lean a little, bulge out at the foot, sag inward
// higher up and come back out under the eaves. Computed once per building from its seed and wall
// height, then applied to finished geometry. Points move horizontally only; heights never change.
//
// Plan points are (x, z) held in glm::vec2 as (x, y); heights are metres above the building's
// base; displacements are metres, positive outward. 32-bit floats throughout: the same building
// deforms to the same bytes on every run and any thread count.
#pragma once

#include "motor/hilos.hpp"
#include "motor/malla.hpp"
#include "motor/piezas.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace casas::perfil {

// Wall heights are taken within [0, ALTO_MAXIMO] (a non-finite height reads as 0), so the 0.02 m
// table holds at most 50 001 entries.
inline constexpr float ALTO_MAXIMO = 1000.0f;

// Lists of this many items or more are deformed in chunks on scoped threads (when no side is
// given); at most 8 threads, 4 when the system does not report its core count.
inline constexpr std::size_t DESDE_HILOS = 8192;

// The vertical profile of one building.
struct Perfil {
    glm::vec2 inclinacion{0.0f}; // horizontal lean, metres per metre of height
    float alto = 0.0f;           // wall height the profile spans
    float panza = 0.0f;          // outward bulge at the foot
    float alto_panza = 0.0f;     // height of the foot-bulge zone
    float hundimiento = 0.0f;    // inward sag reached where the top zone begins
    float vuelo = 0.0f;          // outward displacement at the very top
    float cabeza = 0.0f;         // height where the top zone begins

    // The profile of a building with this seed and wall height; every amount is 0 up to 3 m and
    // full from 28 m (g = clamp((h − 3)/25, 0, 1)). Draws from SplitMix64 over the seed.
    static Perfil nuevo(std::uint64_t semilla, float alto);

    // The outward displacement at height y (clamped to [0, alto]): `panza` at the foot, `vuelo`
    // at the top.
    float d(float y) const;

    // Whether the profile moves nothing worth moving (the sum of its amounts under 1e-4): every
    // building of 3 m or less.
    bool nulo() const;

    bool operator==(const Perfil&) const = default;
};

// An open polyline with a mitred outward normal per point and a grid of 1 m cells listing, for
// each cell, every segment that comes within 1.2 m of it (in increasing order).
struct Tramo {
    std::vector<glm::vec2> puntos;                  // segment i runs from point i to point i + 1
    std::vector<glm::vec2> normales;                // one per point; not unit length at corners
    std::vector<std::vector<std::uint32_t>> celdas; // cell (cx, cz) is cx + columnas·cz
    glm::vec2 origen{0.0f};                         // low corner of the grid
    std::uint32_t columnas = 0;
    std::uint32_t filas = 0;

    // The grid is left out (0 × 0, every query scans all segments, with the same answers) when a
    // point is not finite or lies beyond 1e6 m, when it would hold more than CELDAS_MAXIMAS cells
    // or more than ENTRADAS_MAXIMAS segment entries. Missing normals read (0, 0).
    static constexpr std::uint64_t CELDAS_MAXIMAS = 1u << 18;
    static constexpr std::uint64_t ENTRADAS_MAXIMAS = 1u << 22;
    static Tramo nuevo(std::vector<glm::vec2> puntos, std::vector<glm::vec2> normales);

    // The normal at the point of the polyline nearest to q, blended along the nearest segment
    // (the first one on equal distances); the first normal with one point, (0, 0) with none.
    glm::vec2 normal_en(glm::vec2 q) const;

    bool operator==(const Tramo&) const = default;
};

// A building's deformation: immutable once made, read by several threads at once.
struct Deformacion {
    Tramo tramo;              // the whole outline, closed: its first point repeated at the end
    std::vector<Tramo> lados; // one per wall side, by side number; each runs on to the next side
    std::vector<std::pair<float, float>> tabla; // (d(y), d′(y)) every 0.02 m from y = 0
    Perfil perfil;

    // The deformation of an outline (points in order, closing back to the first) whose point i
    // starts or lies on wall side lados[i]. An outline with a non-finite point or a point beyond
    // 1e6 m, or a side list of another length, is refused: no polyline at all (only the lean
    // moves points) or, for the sides, none. Side numbers at or past the point count name no side.
    static Deformacion nueva(const Perfil& perfil, std::span<const glm::vec2> puntos,
                             std::span<const std::uint32_t> lados);

    // (offset to add, sheared up axis) at point p, following side `lado`'s polyline when it has
    // one of at least two points and the whole outline otherwise. Points below the foot or above
    // the top take the offset there and the up axis (0, 1, 0).
    std::pair<glm::vec3, glm::vec3> mover(std::optional<std::uint32_t> lado, glm::vec3 p) const;

    // Moves every vertex and shears its normal; with no side and DESDE_HILOS vertices or more
    // the work is split across threads. Nothing changes for a null profile.
    void malla(std::optional<std::uint32_t> lado, motor::malla::Malla& malla) const;
    // Moves every piece and turns it onto the sheared up axis; scale and colour stay.
    void piezas(std::optional<std::uint32_t> lado, std::span<motor::piezas::Pieza> piezas) const;

    bool operator==(const Deformacion&) const = default;
};

// Worker threads for a large list: `motor::hilos::nucleos()`.
std::size_t hilos();

// Applies `paso` to every item, in consecutive chunks of `trozo` items on the program's bounded
// threads (`motor::hilos::en_trozos`). At most 8 chunks are made: a chunk is never shorter than
// ceil(n/8) items, whatever `trozo` says. Every thread is joined before returning; the first
// failure, in chunk order, is raised again here as it was thrown.
template <typename T, typename F>
void en_trozos(std::span<T> items, std::size_t trozo, const F& paso) {
    motor::hilos::en_trozos(items, trozo, paso, nullptr);
}

} // namespace casas::perfil
