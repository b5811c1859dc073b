// The trees as the renderer receives them (one record of all trees, already in world coordinates)
// and their GPU buffers. `arbol` in every record: the tree's foot x and z, its height (m) and its
// sway phase, the same for every vertex and card of one tree.
#pragma once

#include "motor/gpu.hpp"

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

// One bark vertex (52 bytes; locations 0 … 3).
struct VerticeArbol {
    glm::vec3 posicion;
    glm::vec3 normal;
    glm::vec3 color;
    glm::vec4 arbol;
};
static_assert(sizeof(VerticeArbol) == 52);

// One canopy-core vertex (56 bytes): posicion.w is how covered the point is, 0 … 1.
struct VerticeCopa {
    glm::vec4 posicion;
    glm::vec3 normal;
    glm::vec3 color;
    glm::vec4 arbol;
};
static_assert(sizeof(VerticeCopa) == 56);

// One leaf card (84 bytes), a per-instance record.
struct Tarjeta {
    glm::vec4 centro;          // card centre, atlas cell 0 … 3 as a float
    glm::vec4 lobulo;          // centre of its canopy lobe, how covered the card is
    glm::vec3 medio_fase_piel; // half side (m), the lobe's sway phase, closeness to the skin
    glm::vec3 normal;          // the lobe's normal at the card
    glm::vec3 color;
    glm::vec4 arbol;
};
static_assert(sizeof(Tarjeta) == 84);

struct Arboles {
    std::vector<VerticeArbol> corteza;
    std::vector<std::uint32_t> corteza_indices;
    std::vector<VerticeCopa> nucleo;
    std::vector<std::uint32_t> nucleo_indices;
    std::vector<Tarjeta> tarjetas;
};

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
    // Whether any bark or card exists (the shadow maps then follow the sway).
    bool hay_arboles() const { return corteza.has_value() || tarjetas.has_value(); }
};

} // namespace motor::arboles
