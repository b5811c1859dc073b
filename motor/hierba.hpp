// What the renderer keeps of the meadow the grass grows on, the grass statistics of a frame, and
// the CPU half of the grass: which 4 m ground tiles are seen, at which detail level.
#pragma once

#include <array>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

namespace motor::hierba {

// The meadow colour the world hands over (linear RGB).
inline constexpr glm::vec3 COLOR_PRADO{0.20490181f, 0.27383846f, 0.10653924f};

// The meadow: its rectangle x0, z0, x1, z1 (m) and its linear colour.
struct Prado {
    glm::vec4 area;
    glm::vec3 color;
};

// Grass statistics of the last frame.
struct Recuento {
    std::uint32_t teselas = 0;
    std::uint32_t candidatas = 0;
    std::uint32_t dibujadas = 0;
    std::uint32_t briznas = 0;
    std::uint32_t triangulos = 0;

    bool operator==(const Recuento&) const = default;
};

// The grass numbers the frame block carries in `hierba` while a meadow exists: reach from the eye
// (m), distance up to which every tuft is drawn (m), density fall-off exponent beyond it, tufts of
// a level-0 tile. The tile culling below uses the same four.
inline constexpr float ALCANCE = 100.0f;
inline constexpr float PLENA = 10.0f;
inline constexpr float CAIDA = 1.6f;
inline constexpr std::uint32_t MATAS_TESELA = 2048;

inline constexpr float LADO_TESELA = 4.0f;   // tile side (m)
inline constexpr float MARGEN_TESELA = 0.7f; // tufts' jitter, radius and bending past a tile (m)
inline constexpr float ALTO_HIERBA = 0.45f;  // the tallest bent blade (m)
inline constexpr std::size_t NIVELES = 8;
inline constexpr std::size_t MAX_TESELAS = 2048;   // tiles a level lists at most
inline constexpr std::uint32_t MAX_MATAS = 262144; // room in the tuft list
inline constexpr std::uint32_t BRIZNAS = 7;        // blades per tuft
inline constexpr std::uint32_t INDICES_MATA = 105; // 7 blades × 5 triangles × 3
inline constexpr std::uint32_t VERTICES_MATA = 49; // 7 blades × 7 vertices
// Tufts one instance of the draw carries: a processor adapter restarts its vertex work for every
// instance, so a few large instances cost less than many small ones. A power of two (it divides
// MAX_MATAS, so no instance straddles the list's end) whose vertices fit 16-bit indices.
inline constexpr std::uint32_t MATAS_INSTANCIA = 64;
static_assert(MAX_MATAS % MATAS_INSTANCIA == 0 && MATAS_INSTANCIA * VERTICES_MATA <= 65536);

// Tile (x, z) covers x in [4x, 4x + 4), z in [4z, 4z + 4).
using Teselas = std::array<std::vector<glm::ivec2>, NIVELES>;

// The tiles within ALCANCE of `ojo`, inside `area` (x0, z0, x1, z1) and inside the frustum of
// `vista_proyeccion` (the infinite far plane: the reach is the far bound), listed by detail level:
// level L from 10 × 2^(L / 1.6) m on, rows (z) then columns (x) ascending, at most MAX_TESELAS a
// level (later tiles dropped). Non-finite inputs, or an eye whose window misses the area, list
// nothing; the window is at most 2 × ALCANCE wide, so the work is bounded whatever the numbers.
Teselas teselas_visibles(const glm::mat4& vista_proyeccion, glm::vec3 ojo, glm::vec4 area);

// Tufts carried by one tile of level `nivel` (2048 >> L).
inline constexpr std::uint32_t matas_de_nivel(std::size_t nivel) {
    return MATAS_TESELA >> nivel;
}

// The statistics from the tile counts of a frame and the tufts its compute pass appended (which
// may exceed the list's room: at most MAX_MATAS are drawn).
Recuento recuento(const std::array<std::uint32_t, NIVELES>& cuantas, std::uint32_t instancias);

// The 105 indices of one tuft: 7 blades of 7 vertices (three pairs up the blade, then the tip),
// 5 triangles each.
std::array<std::uint32_t, INDICES_MATA> indices_mata();

// The indices of one instance: MATAS_INSTANCIA tufts one after the other, tuft j's vertices
// numbered from 49 j.
std::vector<std::uint16_t> indices_instancia();

} // namespace motor::hierba
