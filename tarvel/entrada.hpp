// What the window shell hands the application: each window-system event turned into one plain
// record of ours (no window-system type), so that the application, and later the gestures and
// the interface, take the same records from the window, from scripts and from tests.
#pragma once

#include <cstdint>

namespace tarvel {

// Modifier keys held, as bits.
namespace modificadores {
inline constexpr std::uint8_t Mayusculas = 1;
inline constexpr std::uint8_t Control = 2;
inline constexpr std::uint8_t Alt = 4;
inline constexpr std::uint8_t Comando = 8; // the system key
} // namespace modificadores

struct Entrada {
    enum class Tipo : std::uint8_t {
        Redimension, // the inner size changed: ancho × alto physical pixels
        Cierre,      // the user asked to close (the window, or the process was interrupted)
        Ocultacion,  // the window was hidden (oculta) or shown again
        Redibujo,    // the shell asks for a frame (after a redraw request)
        Pulsacion,   // a pointer button went down at (x, y)
        Suelta,      // a pointer button went up at (x, y)
        Movimiento,  // the pointer moved to (x, y)
        Rueda,       // the wheel turned by (x, y) notches (y > 0: away from the user)
        Tecla,       // a key went down (pulsada) or up
    };
    Tipo tipo = Tipo::Redibujo;
    double x = 0.0, y = 0.0;                // physical window pixels, or wheel notches
    std::uint32_t ancho = 0, alto = 0;      // Redimension
    bool oculta = false;                    // Ocultacion
    std::uint8_t boton = 0;                 // 1 left, 2 middle, 3 right
    std::int32_t tecla = 0;                 // key code: the character for printable keys
    bool pulsada = false, repetida = false; // Tecla
    std::uint8_t mods = 0;                  // modificadores held
};

} // namespace tarvel
