// The window mode: the application state the window shell drives (`App`), the window part made
// on the first resume (`Ventana`: renderer, surface, GPU context, interface, window), and the
// redraw. Main thread only.
//
// Fatal ends (status 1, the message on standard error, nothing more on standard output):
// "bucle de eventos: {reason}" without a display, "ventana: {reason}", "superficie: {reason}"
// (also after three failed reconfigurations in a row), the GPU context's own text when there is
// no GPU, "la GPU no puede dibujar en esta ventana" without an sRGB format or presentation,
// "la GPU se ha perdido", and "la aplicación ha fallado: {reason}" for any other failure.
#pragma once

#include "motor/camara.hpp"
#include "motor/efectos.hpp"
#include "motor/gpu.hpp"
#include "motor/render.hpp"
#include "tarvel/entrada.hpp"
#include "tarvel/gestos.hpp"
#include "tarvel/interfaz.hpp"
#include "tarvel/mundo.hpp"
#include "tarvel/opciones.hpp"
#include "tarvel/plan.hpp"
#include "tarvel/ventana_sdl.hpp"

#include <glm/vec3.hpp>
#include <optional>
#include <utility>

namespace tarvel {

// The window part: created once, on the first resume. Dropping it idles the GPU first, then lets
// go of the renderer, the surface, the GPU context and last the window.
struct Ventana {
    sdl::Ventana ventana;
    motor::gpu::Gpu gpu;
    motor::gpu::Superficie superficie;
    motor::gpu::ConfiguracionSuperficie configuracion;
    motor::render::Renderizador renderizador;
    interfaz::Interfaz interfaz; // painting into the surface's linear view

    Ventana(sdl::Ventana v, motor::gpu::Gpu g, motor::gpu::Superficie s,
            motor::gpu::ConfiguracionSuperficie c, motor::render::Renderizador r,
            interfaz::Interfaz i)
        : ventana(std::move(v)), gpu(std::move(g)), superficie(std::move(s)),
          configuracion(std::move(c)), renderizador(std::move(r)), interfaz(std::move(i)) {}
    Ventana(Ventana&&) = default;
    ~Ventana();
};

// The window part, as the first base of `App` so that it is dropped after the world.
struct ConVentana {
    std::optional<Ventana> ventana;
};

// The application: the window part, the clocks of the frame schedule, and the editing state the
// input handling drives (`Mando`: the world, the camera, the gesture and pointer state).
class App : public sdl::Manejador, public ConVentana, public Mando {
public:
    // The application for the world the options built: the tool adjusted (the wall tool with
    // nothing selected becomes the pointer), the options' camera and effects, a refocus pending.
    App(mundo::Mundo mundo, const Opciones& o);

    void reanudar(sdl::Bucle& bucle) override;
    void evento(sdl::Bucle& bucle, const Entrada& e) override;
    void antes_de_esperar(sdl::Bucle& bucle) override;

    // Whether consecutive pointer moves may merge into the last: only outside a gesture.
    bool fundir_movimientos() const override { return gesto.tipo == Gesto::Tipo::Ninguno; }

    plan::Instante inicio;
    plan::Instante proximo_cuadro;
    motor::render::Efectos efectos;
    bool oculta = false;

private:
    void redibujar(sdl::Bucle& bucle);
    // One interface pass on a screen of an × al physical px, and what it chose applied to the
    // world (tool, swatch, undo or redo; then the upload, the title and a frame asked for).
    interfaz::Salida pasar_interfaz(sdl::Bucle& bucle, std::uint32_t an, std::uint32_t al);
    // Configures the surface again with the stored configuration; after the third failure in a
    // row the process ends with "superficie: ...".
    void reconfigurar();
    // The edit refresh: upload the world, set the title, ask for a frame.
    void refrescar(sdl::Bucle& bucle);
    void poner_titulo();

    int fallos_superficie_ = 0;
};

// What the focus probe says about the camera: when it saw a distance the camera is refocused on
// it (refused distances leave it). True once the probe has answered (a distance or nothing);
// `cambiada` tells whether the camera moved.
bool reenfocar(motor::camara::Camara& camara, Ventana& ventana, bool* cambiada = nullptr);

// Runs the window mode to the end: the world from the options, the window and its loop until it
// is closed. Ends the process on the fatal failures listed above.
void modo_ventana(const Opciones& o);

} // namespace tarvel
