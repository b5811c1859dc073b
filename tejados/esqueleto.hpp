// The weighted straight skeleton of a building footprint: every side of the outline moves inward at
// its own speed (0 for a gable, whose roof plane stays vertical), and the shrinking outline (the
// wavefront) is recorded stage by stage until it has closed everywhere. The time at which the
// wavefront passes over a plan point is how far inside the footprint that point lies, which the
// roof cover turns into a height.
//
// Plan points are glm::vec2 (x, z) in metres; .y of a plan vector is the ground's z. All arithmetic
// is in 32-bit floats and deterministic: the same footprint always gives the same skeleton.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tejados::esqueleto {

// Signed area (shoelace), positive for a counter-clockwise polygon; 0 for fewer than 3 points.
float area_poligono(std::span<const glm::vec2> puntos);

// One side of the wavefront's support: at time t its line is { p : (p − origen)·normal = peso·t }.
struct Arista {
    glm::vec2 origen{0.0f, 0.0f};
    glm::vec2 direccion{1.0f, 0.0f}; // unit; (1, 0) for a side with no length
    glm::vec2 normal{0.0f, 1.0f}; // (−direccion.y, direccion.x): into a counter-clockwise polygon
    float peso = 1.0f;            // speed
};

// One wavefront vertex; its position at time t is posicion + velocidad·(t − desde).
struct Vertice {
    std::uint32_t id = 0; // 0 … n−1 for the footprint's points, then fresh numbers
    glm::vec2 posicion{0.0f, 0.0f};
    glm::vec2 velocidad{0.0f, 0.0f};
    float desde = 0.0f;
    std::uint8_t marca = 0; // bit 0: a corner; merged vertices OR their flags

    glm::vec2 en(float t) const { return posicion + velocidad * (t - desde); }
};

// One wavefront polygon between two events: front edge k runs from vertex k to vertex k+1 (the
// last to vertex 0) on the side aristas[k] of the skeleton.
struct Etapa {
    std::vector<Vertice> vertices;
    std::vector<std::uint32_t> aristas;
    float desde = 0.0f;
    float hasta = std::numeric_limits<float>::infinity(); // +∞ while open during construction
};

// A horizontal ridge segment left where the wavefront closed, between the roof planes of two sides
// (the same side twice for a closing segment that found no partner).
struct Cumbrera {
    std::uint32_t arista_a = 0;
    std::uint32_t arista_b = 0;
    glm::vec2 inicio{0.0f, 0.0f};
    glm::vec2 fin{0.0f, 0.0f};
    float tiempo = 0.0f;
};

// A front that closed to a point: its centroid and time.
struct Cierre {
    glm::vec2 punto{0.0f, 0.0f};
    float tiempo = 0.0f;
};

enum class TipoEvento : std::uint8_t {
    Colapso, // a front edge shrinks to nothing
    Corte,   // a reflex vertex hits a front edge (or another vertex) and splits the polygon
};

struct Evento {
    float tiempo = 0.0f;
    TipoEvento tipo = TipoEvento::Colapso;
    std::uint32_t indice = 0;    // the front edge (Colapso) or the reflex vertex (Corte)
    std::uint32_t arista = 0;    // the front edge hit (Corte)
    glm::vec2 punto{0.0f, 0.0f}; // where it is hit (Corte)
};

// The next event of an open stage at or after time t, or none. Edge collapses are looked for
// first, then splits; on equal times the first found wins, so a collapse beats a split.
std::optional<Evento> proximo(float t, std::span<const Arista> aristas, const Etapa& etapa);

// The grid of cells of the plan that tells a time query which front edges can decide it.
struct IndiceTiempo;
std::shared_ptr<IndiceTiempo> indice_tiempo_vacio();

struct Esqueleto {
    std::vector<Arista> aristas; // the n input sides in order, then the sides inserted on the way
    std::vector<Etapa> etapas;   // every wavefront polygon, in the order it was closed
    std::vector<Cumbrera> cumbreras;
    std::vector<float> colapsos; // times of every front closure and fold removal
    std::vector<Cierre> conos;   // unflagged fronts of 3+ vertices that closed to a point
    std::vector<Cierre> puntas;  // every front that closed to a point
    float tiempo_final = 0.0f;   // the largest `hasta`, at least 0: the time of the highest point

    // The skeleton of a polygon (counter-clockwise expected). Missing weights are 1, missing flags
    // 0. Consecutive points closer than 0.1 mm count as one point (their flags OR-ed); the sides
    // keep their input numbers. Fewer than 3 distinct points, or a non-finite one, give an empty
    // skeleton.
    static Esqueleto nuevo(std::span<const glm::vec2> poligono, std::span<const float> pesos = {},
                           std::span<const std::uint8_t> marcas = {});

    // Closes a front whose vertices lie at time t: records the closure and its ridges or apex.
    void acabar(std::span<const Vertice> frente, std::span<const std::uint32_t> aristas_frente,
                float t);

    // The wavefront time over a plan point; negative outside the footprint (the first stage
    // extends backwards in time); none where no stage answers. Looks only at the front edges
    // that can decide it, found in a grid of cells the first query makes.
    std::optional<float> tiempo(float x, float z) const;
    std::optional<float> tiempo(glm::vec2 p) const { return tiempo(p.x, p.y); }
    // The same answer found by looking at every front edge of every stage in order, which is what
    // `tiempo` does only for the few edges near the point.
    std::optional<float> tiempo_recorrido(float x, float z) const;

    // Whether the stages sweep the polygon's area (within 0.5% + 0.02 m²).
    bool cubre(std::span<const glm::vec2> poligono) const;

    // The same skeleton moved by `d` in plan: every point, side and closure moved, times kept.
    Esqueleto movido(glm::vec2 d) const;

    // Built from `aristas` and `etapas` by the first time query (from any thread), which is why
    // those must not change once the skeleton is made; copies share it.
    std::shared_ptr<IndiceTiempo> indice_tiempo = indice_tiempo_vacio();
};

} // namespace tejados::esqueleto
