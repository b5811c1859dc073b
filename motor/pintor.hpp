// The interface's painter: draws plain 2D draw lists (motor/lienzo.hpp) over whatever a view
// already holds, in one render pass labelled "interfaz" that loads and stores the view, with
// premultiplied blending and each command clipped to its rectangle. Textures are registered by id
// and kept until removed. Main thread only.
//
// Colours reach the view unconverted: a vertex colour (straight alpha) is premultiplied in the
// vertex stage and times the texel (premultiplied), then blended (one, one minus source alpha).
// Paint through a linear view to store the interface's own bytes.
#pragma once

#include "motor/gpu.hpp"
#include "motor/lienzo.hpp"

#include <cstdint>
#include <map>

namespace motor::pintor {

class Pintor {
public:
    // A painter for views of `formato` (a colour format), no depth.
    static Pintor nuevo(const gpu::Gpu& gpu, gpu::Formato formato);

    // Uploads `imagen` under its id (replacing an earlier one). Images of 0 texels, or whose bytes
    // do not match their size, are refused (false, changing nothing).
    bool poner_textura(const gpu::Gpu& gpu, const lienzo::Imagen& imagen);
    void quitar_textura(std::uint64_t id);
    std::size_t texturas() const { return texturas_.size(); }

    // Paints `dibujo` over `vista` (ancho × alto physical px) and submits the work. Clip
    // rectangles are scaled by the frame's `escala`, clamped to the view, and empty ones skipped.
    void pintar(const gpu::Gpu& gpu, const gpu::Vista& vista, std::uint32_t ancho,
                std::uint32_t alto, const lienzo::Dibujo& dibujo) const;

private:
    gpu::FormaGrupo forma_marco_, forma_imagen_;
    gpu::TuboRender tubo_;
    gpu::Muestreador muestreador_;
    std::map<std::uint64_t, gpu::Grupo> texturas_;
};

} // namespace motor::pintor
