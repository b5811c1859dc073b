// The grass on the GPU: the two pipelines (built once with the renderer) and the buffers of one
// meadow. Each frame: `preparar` (tile lists, counts, counter reset, through the queue) before
// the frame is recorded, `calcular` (the compute pass appending tufts), then the scene pass draws
// the list with one indexed indirect draw whose instance count is the counter. The CPU never reads
// the counter during a frame; `dibujada` is a separate blocking read-back.
#pragma once

#include "motor/gpu.hpp"
#include "motor/hierba.hpp"

#include <array>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <optional>

namespace motor::hierba {

// Bytes of one level's tile list: a 16-byte header, then 8 bytes a tile.
inline constexpr std::uint64_t BYTES_LISTA = 16 + 8 * MAX_TESELAS;
inline constexpr std::uint64_t BYTES_MATA = 64;
inline constexpr std::uint64_t BYTES_ARGUMENTOS = 20;

struct TubosHierba {
    gpu::TuboCalculo calculo;      // "hierba_matas", entry "calcular"
    gpu::TuboRender dibujo;        // "hierba", "vs_hierba" / "fs_hierba"
    gpu::FormaGrupo forma_calculo; // "hierba_calculo": 0 read-only, 1 and 2 read-write storage
    gpu::FormaGrupo forma_dibujo;  // "hierba_dibujo": 0 read-only storage, vertex stage

    // Group 0 of both layouts is the frame layout `marco`; the modules come ready from the
    // renderer's shader table. The draw writes the multisampled HDR scene target and reversed
    // depth, no culling (blades are seen from both sides).
    static TubosHierba nuevos(const gpu::Dispositivo& d, const gpu::FormaGrupo& marco,
                              const gpu::Modulo& calcular, const gpu::Modulo& vs,
                              const gpu::Modulo& fs);
};

struct HierbaGpu {
    std::array<gpu::Bufer, NIVELES> teselas; // "teselas_hierba", BYTES_LISTA each
    std::array<gpu::Grupo, NIVELES> grupos_calculo;
    gpu::Bufer indices; // "mata", the 105 indices of one tuft
    gpu::Grupo grupo_dibujo;
    gpu::Bufer argumentos; // "hierba_argumentos": 105, instances, 0, 0, 0
    glm::vec4 area{};      // x0, z0, x1, z1 (m)
    std::array<std::uint32_t, NIVELES> cuantas{};
    std::uint32_t num_indices = INDICES_MATA;
    glm::vec3 prado{};

    static HierbaGpu nueva(const gpu::Gpu& gpu, const TubosHierba& tubos, glm::vec4 area,
                           glm::vec3 prado);
    // The tile lists of this view written through the queue, the counts kept, the counter reset.
    void preparar(const gpu::Gpu& gpu, const glm::mat4& vista_proyeccion, glm::vec3 ojo);
    // One compute pass "hierba_matas": group 0 the frame group, per level with tiles its group 1
    // and a dispatch of rows of at most 65 535 workgroups of 64.
    void calcular(gpu::Codificador& c, const gpu::TuboCalculo& tubo, const gpu::Grupo& marco,
                  std::optional<gpu::EscriturasMarcas> marcas = std::nullopt) const;
    // The draw, inside the scene pass (group 0 already set).
    void dibujar(gpu::PaseRender& pase, const TubosHierba& tubos) const;
    // Blocking: waits for the device and reads the counter of the last frame.
    Recuento dibujada(const gpu::Gpu& gpu) const;
};

// The workgroups (x, y) of a dispatch of `invocaciones` (64 a group, rows of at most 65 535).
std::array<std::uint32_t, 2> grupos_de(std::uint64_t invocaciones);

} // namespace motor::hierba
