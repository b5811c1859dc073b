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

// Physical pixels per window unit of the window `id` (1 when it is gone or not shown yet).
double escala_de(Uint32 id) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    if (!w) return 1.0;
    int an = 0, al = 0, pan = 0, pal = 0;
    SDL_GetWindowSize(w, &an, &al);
    SDL_GetWindowSizeInPixels(w, &pan, &pal);
    return an > 0 && pan > 0 ? static_cast<double>(pan) / an : 1.0;
}

// A Unicode code point as UTF-8 (nothing for a surrogate or one beyond U+10FFFF).
std::string utf8(std::uint32_t c) {
    std::string t;
    if (c < 0x80) {
        t += static_cast<char>(c);
    } else if (c < 0x800) {
        t += static_cast<char>(0xC0 | (c >> 6));
        t += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        if (c >= 0xD800 && c < 0xE000) return t;
        t += static_cast<char>(0xE0 | (c >> 12));
        t += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        t += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        t += static_cast<char>(0xF0 | (c >> 18));
        t += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        t += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        t += static_cast<char>(0x80 | (c & 0x3F));
    }
    return t;
}

constexpr std::uint8_t CON_COMANDO = modificadores::Control | modificadores::Comando;

} // namespace

// The records of an SDL event, if it is one the application takes. Keys: Escape, Backspace and
// Delete by name from the key press; characters from the text event (the layout's character,
// repeats included), except while Ctrl or Super is held: such a chord comes only as a key press
// (Ctrl+Z gives no text event, Super+Z does) and takes its key code's character. After a key
// event or a focus gain, the modifiers held are sent when they differ from those sent last: after
// a key event those the event carries (the state when it happened; SDL_GetModState() tells the
// state once the whole queue was read, which misses a quick chord), after a focus gain
// SDL_GetModState().
std::vector<Entrada> Bucle::traducir(const void* evento) {
    const SDL_Event& ev = *static_cast<const SDL_Event*>(evento);
    std::vector<Entrada> r;
    Entrada e;
    const auto modificados = [&](std::uint8_t m) {
        if (m == mods_) return;
        mods_ = m;
        r.push_back(Entrada::con_mods(m));
    };
    switch (ev.type) {
    case SDL_QUIT: // also SIGINT and SIGTERM
        e.tipo = Entrada::Tipo::Cierre;
        r.push_back(e);
        return r;
    case SDL_WINDOWEVENT:
        switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            e.tipo = Entrada::Tipo::Cierre;
            r.push_back(e);
            return r;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            SDL_Window* w = SDL_GetWindowFromID(ev.window.windowID);
            if (!w) return r;
            int an = 0, al = 0;
            SDL_GetWindowSizeInPixels(w, &an, &al);
            e.tipo = Entrada::Tipo::Redimension;
            e.ancho = static_cast<std::uint32_t>(std::max(an, 0));
            e.alto = static_cast<std::uint32_t>(std::max(al, 0));
            r.push_back(e);
            return r;
        }
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_EXPOSED: {
            // The window's state rather than the event's name: unmapping an X window with no
            // window manager sends HIDDEN, MINIMIZED and then RESTORED, though it stays unmapped.
            SDL_Window* w = SDL_GetWindowFromID(ev.window.windowID);
            if (!w) return r;
            const Uint32 f = SDL_GetWindowFlags(w);
            e.tipo = Entrada::Tipo::Ocultacion;
            e.oculta = (f & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
            r.push_back(e);
            return r;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            r.push_back(Entrada::con_foco(true));
            modificados(mods_de(SDL_GetModState()));
            return r;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            r.push_back(Entrada::con_foco(false));
            return r;
        default:
            return r;
        }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const std::uint8_t b = ev.button.button == SDL_BUTTON_LEFT     ? 1
                               : ev.button.button == SDL_BUTTON_MIDDLE ? 2
                               : ev.button.button == SDL_BUTTON_RIGHT  ? 3
                               : ev.button.button == SDL_BUTTON_X1     ? 4
                               : ev.button.button == SDL_BUTTON_X2     ? 5
                                                                       : 0;
        r.push_back(ev.type == SDL_MOUSEBUTTONDOWN ? Entrada::pulsacion(b) : Entrada::suelta(b));
        return r;
    }
    case SDL_MOUSEMOTION: {
        const double k = escala_de(ev.motion.windowID);
        r.push_back(Entrada::movimiento(ev.motion.x * k, ev.motion.y * k));
        return r;
    }
    case SDL_MOUSEWHEEL: {
        // Lines; SDL 2.26 has no pixel deltas.
        double y = ev.wheel.preciseY;
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        if (y != 0.0) r.push_back(Entrada::rueda(y));
        return r;
    }
    case SDL_MULTIGESTURE:
        if (ev.mgesture.dDist != 0.0f) r.push_back(Entrada::pellizco(ev.mgesture.dDist));
        return r;
    case SDL_KEYDOWN: {
        const SDL_Keycode k = ev.key.keysym.sym;
        if (k == SDLK_ESCAPE) {
            r.push_back(Entrada::tecla(Nombrada::Escape));
        } else if (k == SDLK_BACKSPACE) {
            r.push_back(Entrada::tecla(Nombrada::Retroceso));
        } else if (k == SDLK_DELETE) {
            r.push_back(Entrada::tecla(Nombrada::Suprimir));
        } else if ((mods_de(ev.key.keysym.mod) & CON_COMANDO) && k >= 0x20 && k != 0x7F &&
                   !(k & SDLK_SCANCODE_MASK)) {
            if (std::string t = utf8(static_cast<std::uint32_t>(k)); !t.empty())
                r.push_back(Entrada::tecla(std::move(t)));
        }
        modificados(mods_de(ev.key.keysym.mod));
        return r;
    }
    case SDL_KEYUP:
        modificados(mods_de(ev.key.keysym.mod));
        return r;
    case SDL_TEXTINPUT:
        // It follows its key press in the queue: the modifiers sent last are the ones held then.
        if (!(mods_ & CON_COMANDO) && ev.text.text[0] != '\0')
            r.push_back(Entrada::tecla(ev.text.text));
        return r;
    default:
        return r;
    }
}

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
    const SDL_Event& ev = *static_cast<const SDL_Event*>(evento);
    if (ev.type == SDL_MOUSEMOTION && m.fundir_movimientos()) {
        // Another move waits right behind: it stands for this one.
        SDL_Event siguiente;
        if (SDL_PeepEvents(&siguiente, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
            siguiente.type == SDL_MOUSEMOTION)
            return !salir_;
    }
    for (const Entrada& e : traducir(evento)) {
        m.evento(*this, e);
        if (salir_) break;
    }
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
