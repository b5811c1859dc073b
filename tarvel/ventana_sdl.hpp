// The window shell over SDL2: the video system, the window, its Vulkan surface and the event
// loop. SDL is included here and in ventana_sdl.cpp only; everything else sees plain records
// (tarvel/entrada.hpp) and the GPU layer's surface. Main thread only.
//
// The loop calls the application's three handlers: `reanudar` once before the first wait,
// `evento` for each event turned into a record (and for each redraw, at most one per loop turn),
// and `antes_de_esperar` when the queue is empty; then it sleeps until the deadline that handler
// set (milliseconds rounded up) or the next event. A redraw requested meanwhile skips the sleep.
#pragma once

#include "motor/gpu.hpp"
#include "motor/resultado.hpp"
#include "tarvel/entrada.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct SDL_Window;

namespace tarvel::sdl {

class Bucle;

// The application driven by the loop.
class Manejador {
public:
    virtual ~Manejador() = default;
    virtual void reanudar(Bucle& bucle) = 0;
    virtual void evento(Bucle& bucle, const Entrada& e) = 0;
    virtual void antes_de_esperar(Bucle& bucle) = 0;
    // Whether a pointer move followed at once by another may be dropped (the later one stands
    // for both). Asked before each move is handed over.
    virtual bool fundir_movimientos() const { return false; }
};

// A window with a Vulkan surface; destroyed with the object.
class Ventana {
public:
    Ventana(Ventana&& o) noexcept : v_(std::exchange(o.v_, nullptr)) {}
    Ventana& operator=(Ventana&&) = delete;
    ~Ventana();

    void poner_titulo(const std::string& titulo) const;
    // The inner size in physical pixels.
    std::pair<std::uint32_t, std::uint32_t> tamano_en_pixeles() const;
    // Physical pixels per logical pixel (1 on X11).
    double escala() const;
    // The instance extensions its surfaces need.
    motor::Resultado<std::vector<std::string>> extensiones() const;
    // A surface on `instancia` (made with those extensions) for this window.
    motor::Resultado<motor::gpu::Superficie>
    crear_superficie(const motor::gpu::Instancia& instancia) const;

private:
    friend class Bucle;
    explicit Ventana(SDL_Window* v) : v_(v) {}
    SDL_Window* v_;
};

class Bucle {
public:
    using Instante = std::chrono::steady_clock::time_point;

    // Starts SDL's video on the X11 driver, else Wayland, each asked for by name (never a driver
    // that draws nowhere). Fails with the reasons of both.
    static motor::Resultado<Bucle> nuevo();
    Bucle(Bucle&& o) noexcept : vivo_(std::exchange(o.vivo_, false)), mods_(o.mods_) {}
    Bucle& operator=(Bucle&&) = delete;
    ~Bucle();

    // A resizable window of ancho × alto logical pixels, able to carry a Vulkan surface.
    motor::Resultado<Ventana> crear_ventana(const std::string& titulo, std::uint32_t ancho,
                                            std::uint32_t alto) const;

    // Runs until salir(). Fails with SDL's reason when waiting for events fails.
    motor::Resultado<void> correr(Manejador& m);
    void pedir_redibujo() { redibujo_ = true; }
    void salir() { salir_ = true; }
    // Set by antes_de_esperar: wake at `t`, or (none) at the next event.
    void esperar_hasta(std::optional<Instante> t) { limite_ = t; }

private:
    Bucle() = default;
    bool despachar(Manejador& m, const void* evento);
    std::vector<Entrada> traducir(const void* evento);
    bool vivo_ = false;
    std::uint8_t mods_ = 0; // the modifiers last sent
    bool redibujo_ = false;
    bool salir_ = false;
    std::optional<Instante> limite_;
};

} // namespace tarvel::sdl
