// Strokes on the ground: a drawn path resampled every 0.1 m that generators walk by arc length,
// and the operations on raw drawn strokes (simplification, turns, closing, end bending, a smooth
// curve that keeps corners sharp, and the corner-keeping reduction of a hand-drawn stroke).
//
// Points are ground points (x, z) in metres; heights are metres; angles are radians, positive when
// turning from +x towards +z.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <span>
#include <vector>

namespace muros::trazo {

// Coordinates and heights beyond this many metres are not ground a village stands on: such points
// (and non-finite ones) are dropped, such heights read as 1.0. It keeps every sum of two
// coordinates finite.
inline constexpr float LIMITE = 1.0e6f;

// Whether a ground point is one a village stands on: finite and within LIMITE on both axes.
inline bool usable(glm::vec2 p) {
    return std::abs(p.x) <= LIMITE && std::abs(p.y) <= LIMITE; // false for NaN too
}

// The longest stroke that is resampled (a million samples); longer ones give none.
inline constexpr float LARGO_MAXIMO = 1.0e5f;

// Where an arc length falls: the segment from sample i − 1 to sample i, at fraction t.
struct Tramo {
    std::size_t i;
    float t;
};

// A point of a stroke and the unit direction there.
struct Posicion {
    glm::vec2 punto;
    glm::vec2 direccion;
};

// The nearest point of a stroke to a ground point: its arc length and its distance.
struct Cercano {
    float s;
    float distancia;
};

// One sample of a stroke: its arc length and point.
struct Muestra {
    float s;
    glm::vec2 punto;
};

// A stroke resampled every 0.1 m. Every stroke built here has at least 2 samples, a length of at
// least 0.3 m, and when closed a last sample that repeats the first.
struct Trazo {
    std::vector<glm::vec2> puntos;
    std::vector<float> alturas;
    std::vector<float> distancias; // cumulative arc length, 0 at the first sample
    bool cerrado = false;

    // None when fewer than 2 distinct points remain or the stroke is shorter than 0.3 m. Heights
    // may be shorter than the points (the last repeats) or empty (1.0 everywhere).
    static std::optional<Trazo> con_suavizado(std::span<const glm::vec2> puntos,
                                              std::span<const float> alturas, unsigned pasadas,
                                              bool cerrado);
    // 24 smoothing passes when `suave`, none otherwise.
    static std::optional<Trazo> nuevo(std::span<const glm::vec2> puntos,
                                      std::span<const float> alturas, bool suave, bool cerrado);

    float largo() const { return distancias.back(); }

    // A closed stroke wraps s round its length; an open one extrapolates past its ends (t below 0
    // or above 1). A non-finite s reads as 0.
    Tramo tramo(float s) const;
    Posicion en(float s) const;
    float alto_en(float s) const;
    // The direction blended between the sample directions of the segment's two ends; a sample
    // where the stroke bends by more than 25° keeps the segment's own direction.
    glm::vec2 direccion_suave(float s) const;
    // On equal distances the earlier segment wins. A stroke of fewer than 2 samples answers
    // (0, MAX).
    Cercano cercano(glm::vec2 q) const;
    // A closed stroke restarted at the first sample at or after s (never its closing copy); an
    // open stroke unchanged.
    Trazo desde(float s) const;
    std::vector<Muestra> muestras() const;

    bool operator==(const Trazo&) const = default;
};

// Smoothing passes: every entry but the first and last becomes 0.5 p[i] + 0.25 (p[i−1] + p[i+1]).
// Fewer than 3 entries are left unchanged.
void suavizar(std::span<glm::vec2> puntos, unsigned pasadas);
void suavizar(std::span<float> valores, unsigned pasadas);
// The same over a loop given without its repeated closing entry: every entry is smoothed, its
// neighbours taken cyclically.
void suavizar_ciclico(std::span<glm::vec2> puntos, unsigned pasadas);
void suavizar_ciclico(std::span<float> valores, unsigned pasadas);

// --- operations on drawn strokes
// ------------------------------------------------------------------

// A smooth curve through a stroke, with the maps between its samples and the stroke's points.
struct Curva {
    std::vector<glm::vec2> puntos;
    std::vector<float> alturas;
    // Per sample: the last input point at or before it along the curve (the second-to-last input
    // point for the final sample of an open curve).
    std::vector<std::size_t> de_punto;
    // Per input point: the sample where it lies on the curve (0 for a point passed by unmatched).
    std::vector<std::size_t> en_muestra;

    bool operator==(const Curva&) const = default;
};

// The indices of the points kept by a polyline simplification within `tolerancia` (distances to
// segments; a point exactly at the tolerance is dropped; of two equally far points the later one
// splits). Increasing.
std::vector<std::size_t> simplificar(std::span<const glm::vec2> puntos, float tolerancia);

// The signed angle from u to v, in [−π, π].
float giro(glm::vec2 u, glm::vec2 v);

// The signed turn at every point of a closed polyline given without a repeated closing point.
std::vector<float> giros_cerrado(std::span<const glm::vec2> puntos);

// Whether a stroke being drawn has come back to its start within `distancia`: the number of points
// to keep (at least 3) before the end is stitched onto the start, or none.
std::optional<std::size_t> cierre(std::span<const glm::vec2> puntos, float distancia);

// Bends the end of a stroke that is being closed so that it heads onto its start.
void coser(std::vector<glm::vec2>& puntos);

// Moves the last point onto `destino`, spreading the change back along the stroke with a smooth
// falloff; the first point stays (unless it is the only one). A non-finite target does nothing.
void doblar(std::vector<glm::vec2>& puntos, glm::vec2 destino);

// A centripetal Catmull–Rom curve through the stroke, sampled at most every 0.2 m. Flagged corners
// stay sharp; marked points that are not corners are passed by. Missing heights repeat the last
// (1.0 when none); a missing flag or mark is clear. A stroke with a point beyond LIMITE or not
// finite gives the empty curve, as an empty stroke does.
Curva curva(std::span<const glm::vec2> puntos, std::span<const float> alturas,
            const std::vector<bool>& es_esquina, std::span<const std::uint8_t> marcas,
            bool cerrado);

// One point of a reduced stroke.
struct Reducido {
    glm::vec2 punto;
    float altura;
    bool esquina;

    bool operator==(const Reducido&) const = default;
};

// A hand-drawn stroke reduced to few points that describe it within `tolerancia` (heights count
// half), its sharp corners kept where the hand made them and flagged. Points beyond LIMITE or not
// finite are dropped first; a stroke longer than LARGO_MAXIMO comes back unreduced.
std::vector<Reducido> reducir(std::span<const glm::vec2> puntos, std::span<const float> alturas,
                              bool cerrado, float tolerancia);

// The per-point lists of a drawn wall or fence stroke, edited together.
struct Listas {
    std::vector<glm::vec2>& puntos;
    std::vector<float>& alturas;
    std::vector<bool>& es_esquina;
    std::vector<std::uint8_t>& marcas;
};

// Closes a stroke that has come back within `distancia` of its start (`cierre`): every list
// longer than the points kept is cut to them and, where the last point kept is within
// `distancia` of the start, the end is bent onto it (`coser`). True when it closed; the lists are
// untouched otherwise.
bool cerrar(Listas listas, float distancia);

// The corner-keeping reduction (`reducir`, 0.1 m) of the stroke in place; the marks go.
void simplificar(Listas listas, bool cerrado);

} // namespace muros::trazo
