// The per-pass GPU timer: timestamp queries at the beginning and end of each timed pass of a
// frame, read back after the frame and added up in milliseconds by pass name over many frames.
//
// Each frame: the frame asks `asignar` for each timed pass while it records, calls `resolver`
// after its last pass, submits, then calls `leer`. Main thread only; `leer` waits for the GPU.
// Exists only on devices with timestamp queries (`nuevo` gives none elsewhere).
#pragma once

#include "motor/gpu.hpp"
#include "motor/resultado.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace motor::cronos {

// Passes timed in one frame at most; each owns two queries (begin 2k, end 2k + 1).
inline constexpr std::uint32_t MAX_PASES = 24;

// (pass name, total milliseconds) in the order each name was first read.
using Acumulado = std::vector<std::pair<std::string, double>>;

struct Cronos {
    std::vector<std::string> pases; // this frame's timed passes, in the order they were assigned
    Acumulado acumulado;
    gpu::Marcas marcas;        // "cronos", 2 × MAX_PASES queries
    gpu::Bufer resolucion;     // "cronos", 384 bytes: resolved ticks, copy source
    gpu::Bufer lectura;        // "cronos_leer", 384 bytes: mapped for reading
    std::uint32_t cuadros = 0; // frames read
    // The first failed read-back ("no se han podido leer las marcas", "la GPU no ha terminado",
    // "marcas sin mapear", with the reason): the frame cannot return it, so it waits here for the
    // measuring path, which stops at it.
    std::optional<std::string> fallo;

    // None when the device has no timestamp queries.
    static std::optional<Cronos> nuevo(const gpu::Gpu& gpu);

    // The timestamp writes of the next timed pass called `nombre`; none (the pass goes untimed and
    // unlisted) once MAX_PASES passes of this frame are listed.
    std::optional<gpu::EscriturasMarcas> asignar(std::string_view nombre);
    // After the frame's last pass: resolves the listed passes' queries and copies them to
    // `lectura`. Nothing when no pass was timed.
    void resolver(gpu::Codificador& c) const;
    // After the frame's submission: waits for the GPU, reads the ticks, adds each pass's time to
    // its name and counts the frame. Nothing when no pass was timed. A failure is also kept in
    // `fallo`.
    Resultado<void> leer(const gpu::Gpu& gpu);
};

// Adds one frame's pass times to `acumulado`. Pass k starts at t[0] for k = 0 and at
// max(t[2k − 1], t[2k]) after (never before the previous pass ended) and ends at t[2k + 1]; a
// negative span counts 0; `periodo` is nanoseconds per tick. Passes without both ticks are skipped.
void acumular(Acumulado& acumulado, std::span<const std::string> pases,
              std::span<const std::uint64_t> t, float periodo);

} // namespace motor::cronos
