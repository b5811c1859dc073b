// What the world uploads its scene into: the renderer's upload operations as an interface, so that
// the world (and its tests, with a recording stand-in) never sees the GPU. The renderer
// (motor/render.hpp) implements it; every argument and effect is as documented there.
//
// Each call takes the GPU context the real renderer creates its buffers with; only the renderer
// looks inside it. Main thread only, between frames.
#pragma once

#include "motor/arboles_datos.hpp"
#include "motor/detalle.hpp"
#include "motor/gruesa.hpp"
#include "motor/hierba.hpp"
#include "motor/malla.hpp"
#include "motor/piezas.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace motor::gpu {
struct Gpu;
}

namespace motor::render {

// Draw modes of an instance set.
inline constexpr std::uint8_t MODO_ESCENA = 0;
inline constexpr std::uint8_t MODO_AYUDAS = 1;
inline constexpr std::uint8_t MODO_FANTASMAS = 2;
inline constexpr std::uint8_t MODO_MANCHAS = 3;

class Receptor {
public:
    virtual ~Receptor() = default;

    // A loose mesh in world coordinates; a mesh without indices removes the group.
    virtual void poner_malla(const gpu::Gpu& gpu, const std::string& nombre,
                             const malla::Malla& m) = 0;
    // The variant meshes of a kit, replacing any kit of that name.
    virtual void poner_kit(const gpu::Gpu& gpu, const std::string& nombre,
                           const piezas::Kit& kit) = 0;
    // The same, handing the kit over with what its upload computes from the meshes alone, made
    // ahead on another thread (malla::copias_de of kit.mallas). By default the copies are not
    // used.
    virtual void poner_kit(const gpu::Gpu& gpu, const std::string& nombre, piezas::Kit&& kit,
                           std::vector<malla::CopiasVariante>&& hechas) {
        (void)hechas;
        poner_kit(gpu, nombre, kit);
    }
    // Placed copies of a kit's variants under a group name, drawn in mode `modo`; an empty list
    // removes the group. An error, changing nothing, for a kit never uploaded.
    virtual std::optional<std::string> poner_piezas(const gpu::Gpu& gpu, const std::string& nombre,
                                                    const std::string& kit,
                                                    std::span<const piezas::Pieza> lista,
                                                    std::uint8_t modo) = 0;
    // The ground mesh and an empty mask of celdas × celdas cells over the square with corner
    // (x, z) and side `lado` (m).
    virtual void poner_suelo(const gpu::Gpu& gpu, const malla::Malla& m, std::uint32_t celdas,
                             float x, float z, float lado) = 0;
    // The cells [x0, x1) × [z0, z1) of the path and occupancy grids into the ground mask.
    virtual void pintar_suelo(const gpu::Gpu& gpu, std::span<const std::uint8_t> caminos,
                              std::span<const std::uint8_t> ocupado, std::uint32_t x0,
                              std::uint32_t z0, std::uint32_t x1, std::uint32_t z1) = 0;
    // The meadow the grass grows on, or none.
    virtual void poner_hierba(const gpu::Gpu& gpu, std::optional<hierba::Prado> prado) = 0;
    // Every tree, replacing the previous ones.
    virtual void poner_arboles(const gpu::Gpu& gpu, const arboles::Arboles& a) = 0;
    // Marks a loose-mesh group or a kit as drawn with a detail layer.
    virtual void poner_detalle(const std::string& nombre, detalle::Detalle capa) = 0;
    // The order the opaque groups (loose meshes and mode-0 piece sets, by name) are drawn in: the
    // named ones first, in this order, then the rest. Groups that hide others should come first.
    virtual void poner_orden(const std::vector<std::string>& nombres) = 0;
    // The leaf atlas: square RGBA8 levels, largest first.
    virtual std::optional<std::string>
    poner_textura_hojas(const gpu::Gpu& gpu,
                        std::span<const std::vector<std::uint8_t>> niveles) = 0;
    // The detail texture array: per layer its square RGBA8 levels, largest first.
    virtual std::optional<std::string>
    poner_texturas_detalle(const gpu::Gpu& gpu,
                           std::span<const std::vector<std::vector<std::uint8_t>>> capas) = 0;

protected:
    Receptor() = default;
    Receptor(const Receptor&) = default;
    Receptor(Receptor&&) = default;
    Receptor& operator=(const Receptor&) = default;
    Receptor& operator=(Receptor&&) = default;
};

} // namespace motor::render
