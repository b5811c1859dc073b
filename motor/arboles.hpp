// The trees' GPU buffers and pipelines; the record they are built from is in
// motor/arboles_datos.hpp.
#pragma once

#include "motor/arboles_datos.hpp"
#include "motor/gpu.hpp"
#include "motor/sombras.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace motor::arboles {

// A vertex buffer with its 32-bit index buffer.
struct Buferes {
    gpu::Bufer vertices;
    gpu::Bufer indices;
};

// The ten tree pipelines (every layout labelled "arboles"). Scene: HDR, reversed depth, 4 samples;
// pre-pass: RGBA8 normals, reversed depth, 1 sample; shadow: the shadow map's depth only, the
// less test, depth bias 2 and slope 2. Bark and core cull back faces, cards cull nothing.
struct TubosArboles {
    gpu::TuboRender corteza, corteza_detalle, nucleo, hojas, sombra_corteza, sombra_nucleo,
        sombra_hojas, previo_corteza, previo_nucleo, previo_hojas;
    gpu::FormaGrupo forma_hojas; // "hojas": the leaf atlas view and its sampler

    // The entry `entrada` of module `modulo` ("arboles" or "corteza_detalle") at stage `etapa`.
    using Modulos =
        std::function<gpu::Modulo(const char* modulo, const char* entrada, gpu::Etapa etapa)>;
    // `escena`, `sombra`, `detalle`: the renderer's group-0 layouts of the scene and of the
    // shadow passes, and its detail-texture layout.
    static TubosArboles nuevos(const gpu::Dispositivo& d, const gpu::FormaGrupo& escena,
                               const gpu::FormaGrupo& sombra, const gpu::FormaGrupo& detalle,
                               const gpu::FormaGrupo& hojas, const Modulos& modulos);
};

// Draw modes of `ArbolesGpu::dibujar`.
inline constexpr std::uint8_t MODO_ESCENA = 0;
inline constexpr std::uint8_t MODO_SOMBRA = 1;
inline constexpr std::uint8_t MODO_PREVIO = 2;

// The trees on the GPU: each set replaced whole by `poner`, absent when empty.
struct ArbolesGpu {
    gpu::Bufer cuadrado; // "cuadrado": 16-bit indices 0, 1, 2, 0, 2, 3
    std::optional<Buferes> corteza;
    std::uint32_t num_corteza = 0;
    std::optional<Buferes> nucleo;
    std::uint32_t num_nucleo = 0;
    std::optional<gpu::Bufer> tarjetas;
    std::uint32_t num_tarjetas = 0;
    std::optional<gpu::Grupo> grupo_hojas;
    // Per tree (by foot), at rest: every bark and core vertex and every card with its corners
    // (world); and the largest |height| its records give, and of those under 0.3 m (what bounds
    // the sway). In order of the feet's bits.
    struct CajaArbol {
        sombras::Caja caja;
        float alto = 0.0f, alto_bajo = 0.0f;
    };
    std::vector<CajaArbol> cajas;

    static ArbolesGpu nuevo(const gpu::Gpu& gpu);
    void poner(const gpu::Gpu& gpu, const Arboles& a);
    // The leaf atlas "hojas" (sRGB RGBA8, one mip per level, the first level's side) and its bind
    // group over `forma`. Levels must be square, halving, with 4 × side² bytes each; otherwise an
    // error and nothing changes.
    std::optional<std::string> poner_textura(const gpu::Gpu& gpu, const gpu::FormaGrupo& forma,
                                             std::span<const std::vector<std::uint8_t>> niveles);
    // Bark, core, then cards (only with both cards and atlas), each as one draw; the caller has
    // set group 0. In the scene, a detail group makes the bark take its relief (group 1).
    void dibujar(gpu::PaseRender& pase, const TubosArboles& tubos, std::uint8_t modo,
                 const gpu::Grupo* detalle) const;
    // Per tree a box that holds it at any time in a wind of strength `viento` (the sway of
    // sombreadores/arboles.glsl bounded), appended to `salida`; all of space where the bound is
    // not finite (a wind or a height that is not).
    void cajas_mecidas(float viento, std::vector<sombras::Caja>& salida) const;
    // Whether any bark or card exists (the shadow maps then follow the sway).
    bool hay_arboles() const { return corteza.has_value() || tarjetas.has_value(); }
};

} // namespace motor::arboles
