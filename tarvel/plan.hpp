// When the window draws: the scheduling rule of the window's event loop as a pure function of
// the current instant and the state it reads, so that it can be run on a made-up clock.
//
// Frames run back to back (one every 16.667 ms at most) while the grass sways or a refocus is
// pending, unless the window is hidden; an opening held down grows every 450 ms until it is the
// largest size; the interface may ask for a repaint at an instant. Otherwise the loop sleeps until
// the next event. Deadlines saturate at the clock's end; a deadline that has passed is acted on at
// once (a redraw or a growth step), so the loop never wakes for nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace tarvel::plan {

using Instante = std::chrono::steady_clock::time_point;

inline constexpr std::chrono::nanoseconds CUADRO{16'667'000};
inline constexpr std::chrono::nanoseconds CRECER{450'000'000};
// The largest size class: growth stops there.
inline constexpr std::uint8_t CLASE_MAYOR = 3;

// t + d, or the clock's last instant when that would overflow (d ≥ 0).
Instante mas(Instante t, std::chrono::nanoseconds d);

struct Estado {
    bool hierba = false;                    // the world's grass is on
    bool reenfocar_pendiente = false;       // the focus probe is still to be asked
    bool oculta = false;                    // the window is hidden
    Instante proximo_cuadro{};              // deadline of the next continuous frame
    std::optional<Instante> proximo_crecer; // deadline of the next growth step
    std::optional<Instante> repintar;       // the interface's repaint instant
};

// What one growth step of the opening held down said.
struct Crecido {
    bool otro = false;                 // another step may follow
    std::optional<std::uint8_t> clase; // size class of the opening still being grown, if any
};

struct Plan {
    bool redibujar = false; // request a redraw
    bool crecio = false;    // a growth step ran: upload the world and set the title
    Instante proximo_cuadro{};
    std::optional<Instante> proximo_crecer;
    std::optional<Instante> limite; // wake up then; none: wait for the next event
};

// One scheduling decision at `ahora`. `crecer` runs one growth step; it is called only when the
// growth deadline has come.
Plan planificar(Instante ahora, const Estado& e, const std::function<Crecido()>& crecer);

} // namespace tarvel::plan
