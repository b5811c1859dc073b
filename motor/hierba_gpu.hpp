// The grass on the GPU: its pipelines (built once with the renderer) and the buffers of one
// meadow. Each frame: `preparar` (tile lists, counts, counter reset, through the queue) before
// the frame is recorded, `contar` (the compute pass deciding which candidates survive, which of
// those may show in the view and are listed, and where each workgroup's listed tufts go),
// `calcular` (the compute pass writing the listed tufts in candidate order), then the scene pass
// draws the list with one indexed indirect draw of MATAS_INSTANCIA tufts an instance, its instance
// count written by `contar`. The CPU never reads the counter during a frame; `dibujada` and
// `leer_matas` are separate blocking read-backs.
#pragma once

#include "motor/gpu.hpp"
#include "motor/hierba.hpp"

#include <array>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <optional>
#include <vector>

namespace motor::hierba {

// Bytes of one level's tile list: a 16-byte header (tufts a tile, level, tiles, first workgroup),
// then 8 bytes a tile.
inline constexpr std::uint64_t BYTES_LISTA = 16 + 8 * MAX_TESELAS;
inline constexpr std::uint64_t BYTES_MATA = 64;
// The indexed indirect draw's five words, then the tufts the compute pass kept (also those past
// the list's room), which the instance count no longer gives.
inline constexpr std::uint64_t BYTES_ARGUMENTOS = 24;

struct TubosHierba {
    gpu::TuboCalculo calculo;      // "hierba_matas", entry "calcular"
    gpu::TuboCalculo contar;       // "hierba_contar", entry "contar"
    gpu::TuboCalculo sumar;        // "hierba_sumar", entry "sumar"
    gpu::TuboRender dibujo;        // "hierba", "vs_hierba" / "fs_hierba"
    gpu::FormaGrupo forma_calculo; // "hierba_calculo": 0 read-only, 1 to 3 read-write storage
    gpu::FormaGrupo forma_dibujo;  // "hierba_dibujo": 0 read-only storage, vertex stage

    // Group 0 of both layouts is the frame layout `marco`; the modules come ready from the
    // renderer's shader table. The draw writes the multisampled HDR scene target and reversed
    // depth, no culling (blades are seen from both sides).
    static TubosHierba nuevos(const gpu::Dispositivo& d, const gpu::FormaGrupo& marco,
                              const gpu::Modulo& calcular, const gpu::Modulo& contar,
                              const gpu::Modulo& sumar, const gpu::Modulo& vs,
                              const gpu::Modulo& fs);
};

struct HierbaGpu {
    std::array<gpu::Bufer, NIVELES> teselas; // "teselas_hierba", BYTES_LISTA each
    std::array<gpu::Grupo, NIVELES> grupos_calculo;
    gpu::Bufer matas;   // "matas", MAX_MATAS records of BYTES_MATA
    gpu::Bufer grupos;  // "hierba_grupos", BYTES_GRUPOS: listed tufts, first place, survivors
                        // per workgroup
    gpu::Bufer indices; // "mata", 16-bit: the 105 indices of each tuft of one instance
    gpu::Grupo grupo_dibujo;
    gpu::Bufer argumentos; // "hierba_argumentos": indices, instances, 0, 0, 0, tufts
    glm::vec4 area{};      // x0, z0, x1, z1 (m)
    std::array<std::uint32_t, NIVELES> cuantas{};
    std::uint32_t num_indices = INDICES_MATA * MATAS_INSTANCIA;
    glm::vec3 prado{};

    static HierbaGpu nueva(const gpu::Gpu& gpu, const TubosHierba& tubos, glm::vec4 area,
                           glm::vec3 prado);
    // The tile lists of this view and the workgroup count written through the queue, the counts
    // kept, the counter reset.
    void preparar(const gpu::Gpu& gpu, const glm::mat4& vista_proyeccion, glm::vec3 ojo);
    // One compute pass "hierba_contar": per level with tiles the survival test over the same
    // dispatch as `calcular` (a survivor wholly outside the view is counted, not listed), then one
    // workgroup placing every workgroup's listed tufts and writing the counter (all survivors,
    // also outside the view and past the list's room) and the instance count. Nothing without
    // tiles.
    void contar(gpu::Codificador& c, const TubosHierba& tubos, const gpu::Grupo& marco,
                std::optional<gpu::EscriturasMarcas> marcas = std::nullopt) const;
    // One compute pass "hierba_matas": group 0 the frame group, per level with tiles its group 1
    // and a dispatch of rows of at most 65 535 workgroups of 64; the first MAX_MATAS listed tufts
    // in candidate order (levels, tiles, tufts) are written, each to its own place. Records after
    // `contar` of the same frame, which decided the listed tufts and their places.
    void calcular(gpu::Codificador& c, const gpu::TuboCalculo& tubo, const gpu::Grupo& marco,
                  std::optional<gpu::EscriturasMarcas> marcas = std::nullopt) const;
    // The draw, inside the scene pass (group 0 already set).
    void dibujar(gpu::PaseRender& pase, const TubosHierba& tubos) const;
    // Blocking: waits for the device and reads the counter of the last frame.
    Recuento dibujada(const gpu::Gpu& gpu) const;
    // Blocking: waits for the device and reads the first `cuantas` records of the tuft list.
    std::vector<std::uint8_t> leer_matas(const gpu::Gpu& gpu, std::uint32_t cuantas) const;
};

// The workgroups (x, y) of a dispatch of `invocaciones` (64 a group, rows of at most 65 535).
std::array<std::uint32_t, 2> grupos_de(std::uint64_t invocaciones);

// Workgroups of a level's dispatch of `teselas` tiles (x × y of `grupos_de`).
std::uint32_t grupos_del_nivel(std::size_t nivel, std::uint32_t teselas);

// Bytes of the workgroup record: a 16-byte header (workgroups this frame), then 16 bytes for each
// workgroup of every level at its most tiles.
std::uint64_t bytes_grupos();

} // namespace motor::hierba
