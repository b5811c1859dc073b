// What the window shell hands the application: each window-system event turned into one plain
// record of ours (no window-system type), so that the application, the gestures and the
// interface take the same records from the window, from scripts and from tests.
//
// Pointer positions are physical window pixels (logical pixels × the window's scale), and may lie
// outside the window during a drag. Wheel turns count lines (y > 0: away from the user), or
// physical pixels when `pixeles` is set.
#pragma once

#include <cstdint>
#include <string>

namespace tarvel {

// Modifier keys held, as bits.
namespace modificadores {
inline constexpr std::uint8_t Mayusculas = 1;
inline constexpr std::uint8_t Control = 2;
inline constexpr std::uint8_t Alt = 4;
inline constexpr std::uint8_t Comando = 8; // the system key
} // namespace modificadores

// The keys that act by name rather than by the character they type.
enum class Nombrada : std::uint8_t { Ninguna, Escape, Retroceso, Suprimir };

struct Entrada {
    enum class Tipo : std::uint8_t {
        Redimension,   // the inner size changed: ancho × alto physical pixels
        Cierre,        // the user asked to close (the window, or the process was interrupted)
        Ocultacion,    // the window was hidden (oculta) or shown again
        Redibujo,      // the shell asks for a frame (after a redraw request)
        Pulsacion,     // pointer button `boton` went down (at the last pointer position)
        Suelta,        // pointer button `boton` went up
        Movimiento,    // the pointer moved to (x, y)
        Rueda,         // the wheel turned by y lines (or physical pixels with `pixeles`)
        Pellizco,      // a two-finger pinch: y is the change of spread (> 0: fingers apart)
        Tecla,         // a key press or repeat: `nombrada`, or the character(s) in `texto`
        Modificadores, // the modifiers held changed: `mods`
        Foco,          // the window gained (`foco`) or lost the keyboard focus
    };
    Tipo tipo = Tipo::Redibujo;
    double x = 0.0, y = 0.0;               // physical window pixels; wheel or pinch amount
    std::uint32_t ancho = 0, alto = 0;     // Redimension
    bool oculta = false;                   // Ocultacion
    bool pixeles = false;                  // Rueda: y counts physical pixels, not lines
    bool foco = false;                     // Foco
    std::uint8_t boton = 0;                // 1 left, 2 middle, 3 right
    Nombrada nombrada = Nombrada::Ninguna; // Tecla
    std::string texto;                     // Tecla: UTF-8 text of a character key
    std::uint8_t mods = 0;                 // Modificadores: `modificadores` bits held

    static Entrada movimiento(double x, double y) {
        Entrada e;
        e.tipo = Tipo::Movimiento;
        e.x = x;
        e.y = y;
        return e;
    }
    static Entrada boton_(Tipo t, std::uint8_t b) {
        Entrada e;
        e.tipo = t;
        e.boton = b;
        return e;
    }
    static Entrada pulsacion(std::uint8_t b) { return boton_(Tipo::Pulsacion, b); }
    static Entrada suelta(std::uint8_t b) { return boton_(Tipo::Suelta, b); }
    static Entrada tecla(std::string texto) {
        Entrada e;
        e.tipo = Tipo::Tecla;
        e.texto = std::move(texto);
        return e;
    }
    static Entrada tecla(Nombrada n) {
        Entrada e;
        e.tipo = Tipo::Tecla;
        e.nombrada = n;
        return e;
    }
    static Entrada con_mods(std::uint8_t mods) {
        Entrada e;
        e.tipo = Tipo::Modificadores;
        e.mods = mods;
        return e;
    }
    static Entrada rueda(double y, bool pixeles = false) {
        Entrada e;
        e.tipo = Tipo::Rueda;
        e.y = y;
        e.pixeles = pixeles;
        return e;
    }
    static Entrada pellizco(double delta) {
        Entrada e;
        e.tipo = Tipo::Pellizco;
        e.y = delta;
        return e;
    }
    static Entrada con_foco(bool f) {
        Entrada e;
        e.tipo = Tipo::Foco;
        e.foco = f;
        return e;
    }
};

} // namespace tarvel
