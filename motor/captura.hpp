// Frames without a window: a capture image, the mean frame time, per-pass GPU times, and the
// camera refocused on what the screen centre sees. Each operation but the refocus makes its own
// off-screen target of ancho × alto pixels (sRGB 8-bit RGBA, one sample) and draws through
// Renderizador::dibujar; every one waits for the GPU before it returns. Main thread only.
//
// Failures come back as errors worded for the user (the caller prints them and stops): the
// read-back's "no se ha podido leer la captura", "la GPU no ha terminado", "captura sin mapear"
// and "tamaño de la captura", each followed by ": " and the GPU layer's reason where there is one;
// and, before anything is drawn, a size of 0 or one the GPU cannot hold, or a renderer built for an
// output format other than Rgba8UnormSrgb.
#pragma once

#include "motor/camara.hpp"
#include "motor/gpu.hpp"
#include "motor/png.hpp"
#include "motor/render.hpp"
#include "motor/resultado.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace motor::captura {

// What is drawn over the scene before a capture is read back: called once with the "captura"
// texture (sRGB 8-bit RGBA, render target, also viewable as linear Rgba8Unorm: see vista_lineal)
// after the frame has been submitted; it records and submits its own commands.
using Superposicion = std::function<void(const gpu::Gpu& gpu, const gpu::Textura& captura)>;

// The capture texture seen as linear 8-bit RGBA: colours written through it land unconverted.
gpu::Vista vista_lineal(const gpu::Textura& captura);

// One frame read back: rows top to bottom, ancho × 4 bytes each, the sRGB target's bytes.
Resultado<png::Imagen> capturar(const gpu::Gpu& gpu, render::Renderizador& r,
                                const camara::Camara& camara, std::uint32_t ancho,
                                std::uint32_t alto);
// The same with `encima` drawn over the scene.
Resultado<png::Imagen> capturar_con(const gpu::Gpu& gpu, render::Renderizador& r,
                                    const camara::Camara& camara, std::uint32_t ancho,
                                    std::uint32_t alto, const Superposicion& encima);

// Mean milliseconds per frame over max(n, 1) frames, each advancing the renderer's time by 1/60 s,
// after 5 untimed warm-up frames; at most two frames in flight.
Resultado<double> medir(const gpu::Gpu& gpu, render::Renderizador& r, const camara::Camara& camara,
                        std::uint32_t ancho, std::uint32_t alto, std::uint32_t n);

// Mean GPU milliseconds per frame of each pass name over max(n, 1) frames, in the order the names
// first appeared; empty (and nothing drawn) on a device without timestamp queries. Installs a new
// timer in the renderer, which keeps it.
Resultado<std::vector<std::pair<std::string, double>>>
medir_pasos(const gpu::Gpu& gpu, render::Renderizador& r, const camara::Camara& camara,
            std::uint32_t ancho, std::uint32_t alto, std::uint32_t n);

// Draws what the focus probe needs (Renderizador::sondear: the depth pre-pass, not a whole
// frame) and returns a copy of the camera refocused on the distance the probe saw at the screen
// centre (Camara::reenfocar's rule); unchanged, with nothing drawn, when the occlusion and depth
// of field are both off, and unchanged when the probe saw sky or had no answer, or the rule
// refused. A frame drawn after it gives the same bytes as after a whole frame.
Resultado<camara::Camara> reenfocar(const gpu::Gpu& gpu, render::Renderizador& r,
                                    const camara::Camara& camara, std::uint32_t ancho,
                                    std::uint32_t alto);

} // namespace motor::captura
