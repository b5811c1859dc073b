// The detail texture array on the GPU.
#pragma once

#include "motor/gpu.hpp"
#include "motor/resultado.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace motor::detalle {

// The texture array "detalle" (Rgba8Unorm, one array layer per input layer, the first layer's
// side and level count), every level written, the sampler "detalle" (repeat in u and v, linear,
// anisotropy 8) and the bind group "detalle" over `forma` (0: 2D-array view, 1: sampler).
// Each layer is a list of square RGBA8 levels, largest first (level m has side >> m, 4 bytes a
// texel, rows packed). Fails with "las capas del detalle, con los mismos niveles" when the layers
// differ in level count, and on no layer, no level or a level of the wrong size.
Resultado<gpu::Grupo> grupo(const gpu::Gpu& gpu, const gpu::FormaGrupo& forma,
                            std::span<const std::vector<std::vector<std::uint8_t>>> capas);

} // namespace motor::detalle
