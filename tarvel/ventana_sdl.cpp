#include "tarvel/ventana_sdl.hpp"

#include <SDL.h>
#include <SDL_vulkan.h>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string_view>

namespace tarvel::sdl {
namespace {

std::uint8_t mods_de(Uint16 m) {
    std::uint8_t r = 0;
    if (m & KMOD_SHIFT) r |= modificadores::Mayusculas;
    if (m & KMOD_CTRL) r |= modificadores::Control;
    if (m & KMOD_ALT) r |= modificadores::Alt;
    if (m & KMOD_GUI) r |= modificadores::Comando;
    return r;
}

// The record of an SDL event, if it is one the application takes.
std::optional<Entrada> traducir(const SDL_Event& ev) {
    Entrada e;
    switch (ev.type) {
    case SDL_QUIT: // also SIGINT and SIGTERM
        e.tipo = Entrada::Tipo::Cierre;
        return e;
    case SDL_WINDOWEVENT:
        switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            e.tipo = Entrada::Tipo::Cierre;
            return e;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            SDL_Window* w = SDL_GetWindowFromID(ev.window.windowID);
            if (!w) return std::nullopt;
            int an = 0, al = 0;
            SDL_GetWindowSizeInPixels(w, &an, &al);
            e.tipo = Entrada::Tipo::Redimension;
            e.ancho = static_cast<std::uint32_t>(std::max(an, 0));
            e.alto = static_cast<std::uint32_t>(std::max(al, 0));
            return e;
        }
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_EXPOSED: {
            // The window's state rather than the event's name: unmapping an X window with no
            // window manager sends HIDDEN, MINIMIZED and then RESTORED, though it stays unmapped.
            SDL_Window* w = SDL_GetWindowFromID(ev.window.windowID);
            if (!w) return std::nullopt;
            const Uint32 f = SDL_GetWindowFlags(w);
            e.tipo = Entrada::Tipo::Ocultacion;
            e.oculta = (f & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
            return e;
        }
        default:
            return std::nullopt;
        }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        e.tipo = ev.type == SDL_MOUSEBUTTONDOWN ? Entrada::Tipo::Pulsacion : Entrada::Tipo::Suelta;
        e.x = ev.button.x;
        e.y = ev.button.y;
        e.boton = ev.button.button == SDL_BUTTON_LEFT     ? 1
                  : ev.button.button == SDL_BUTTON_MIDDLE ? 2
                  : ev.button.button == SDL_BUTTON_RIGHT  ? 3
                                                          : 0;
        e.mods = mods_de(SDL_GetModState());
        return e;
    case SDL_MOUSEMOTION:
        e.tipo = Entrada::Tipo::Movimiento;
        e.x = ev.motion.x;
        e.y = ev.motion.y;
        e.mods = mods_de(SDL_GetModState());
        return e;
    case SDL_MOUSEWHEEL:
        e.tipo = Entrada::Tipo::Rueda;
        e.x = ev.wheel.preciseX;
        e.y = ev.wheel.preciseY;
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            e.x = -e.x;
            e.y = -e.y;
        }
        e.mods = mods_de(SDL_GetModState());
        return e;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        e.tipo = Entrada::Tipo::Tecla;
        e.pulsada = ev.type == SDL_KEYDOWN;
        e.repetida = ev.key.repeat != 0;
        e.tecla = ev.key.keysym.sym;
        e.mods = mods_de(ev.key.keysym.mod);
        return e;
    default:
        return std::nullopt;
    }
}

} // namespace

Ventana::~Ventana() {
    if (v_) SDL_DestroyWindow(v_);
}

void Ventana::poner_titulo(const std::string& titulo) const {
    SDL_SetWindowTitle(v_, titulo.c_str());
}

std::pair<std::uint32_t, std::uint32_t> Ventana::tamano_en_pixeles() const {
    int an = 0, al = 0;
    SDL_GetWindowSizeInPixels(v_, &an, &al);
    return {static_cast<std::uint32_t>(std::max(an, 0)),
            static_cast<std::uint32_t>(std::max(al, 0))};
}

double Ventana::escala() const {
    int an = 0, al = 0, pan = 0, pal = 0;
    SDL_GetWindowSize(v_, &an, &al);
    SDL_GetWindowSizeInPixels(v_, &pan, &pal);
    return an > 0 && pan > 0 ? static_cast<double>(pan) / an : 1.0;
}

motor::Resultado<std::vector<std::string>> Ventana::extensiones() const {
    unsigned n = 0;
    if (!SDL_Vulkan_GetInstanceExtensions(v_, &n, nullptr)) return motor::Fallo{SDL_GetError()};
    std::vector<const char*> nombres(n);
    if (!SDL_Vulkan_GetInstanceExtensions(v_, &n, nombres.data()))
        return motor::Fallo{SDL_GetError()};
    return std::vector<std::string>(nombres.begin(), nombres.begin() + n);
}

motor::Resultado<motor::gpu::Superficie>
Ventana::crear_superficie(const motor::gpu::Instancia& instancia) const {
    SDL_Window* v = v_;
    return instancia.crear_superficie([v](void* inst) -> motor::Resultado<std::uint64_t> {
        SDL_vulkanSurface s{};
        if (!SDL_Vulkan_CreateSurface(v, static_cast<SDL_vulkanInstance>(inst), &s))
            return motor::Fallo{SDL_GetError()};
        return reinterpret_cast<std::uint64_t>(s);
    });
}

motor::Resultado<Bucle> Bucle::nuevo() {
    std::string motivos;
    for (const char* driver : {"x11", "wayland"}) {
        // Without a runtime folder there is no Wayland display to reach (and the client library
        // would print a complaint of its own).
        if (std::string_view(driver) == "wayland" && !std::getenv("XDG_RUNTIME_DIR")) {
            motivos += "; wayland: no hay XDG_RUNTIME_DIR";
            continue;
        }
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            Bucle b;
            b.vivo_ = true;
            return b;
        }
        motivos += (motivos.empty() ? "" : "; ") + std::string(driver) + ": " + SDL_GetError();
    }
    SDL_Quit();
    return motor::Fallo{"no hay pantalla (" + motivos + ")"};
}

Bucle::~Bucle() {
    if (vivo_) SDL_Quit();
}

motor::Resultado<Ventana> Bucle::crear_ventana(const std::string& titulo, std::uint32_t ancho,
                                               std::uint32_t alto) const {
    const auto lado = [](std::uint32_t v) {
        return static_cast<int>(std::min<std::uint32_t>(v, 16384));
    };
    SDL_Window* v = SDL_CreateWindow(
        titulo.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, lado(ancho), lado(alto),
        SDL_WINDOW_VULKAN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!v) return motor::Fallo{SDL_GetError()};
    return Ventana(v);
}

bool Bucle::despachar(Manejador& m, const void* evento) {
    if (const std::optional<Entrada> e = traducir(*static_cast<const SDL_Event*>(evento)))
        m.evento(*this, *e);
    return !salir_;
}

motor::Resultado<void> Bucle::correr(Manejador& m) {
    m.reanudar(*this);
    SDL_Event ev;
    while (!salir_) {
        while (!salir_ && SDL_PollEvent(&ev)) despachar(m, &ev);
        if (salir_) break;
        if (redibujo_) {
            redibujo_ = false;
            m.evento(*this, Entrada{});
            if (salir_) break;
        }
        limite_.reset();
        m.antes_de_esperar(*this);
        if (salir_ || redibujo_) continue;
        int hay = 0;
        if (limite_) {
            const auto falta = *limite_ - std::chrono::steady_clock::now();
            const long long ns = std::min<long long>(
                std::chrono::duration_cast<std::chrono::nanoseconds>(falta).count(),
                1'000'000LL * INT_MAX);
            // Rounded up, so that the loop never wakes just before its deadline.
            const long long ms = std::clamp((ns + 999'999) / 1'000'000, 1LL, 1LL * INT_MAX);
            hay = SDL_WaitEventTimeout(&ev, static_cast<int>(ms));
        } else {
            hay = SDL_WaitEvent(&ev);
            if (!hay) return motor::Fallo{SDL_GetError()};
        }
        if (hay) despachar(m, &ev);
    }
    return {};
}

} // namespace tarvel::sdl
