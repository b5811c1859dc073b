// Control-point edits shared by walls, fences and buildings: the ghost insert point on the
// selected object's curve (and the search for it under the pointer) and the view of one object's
// per-point lists that an insertion or a deletion works on. Main thread.
#pragma once

#include "motor/camara.hpp"
#include "tarvel/obra.hpp"

#include <cstddef>
#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarvel::mundo {
struct Mundo;
}

namespace tarvel::tiradores {

// The ghost insert point: a new point would go after control point `tramo` of `obra`.
struct Fantasma {
    mundo::Obra obra;
    std::size_t tramo = 0;
    glm::vec2 punto{0.0f}; // ground point (x, z) of the marker
    float alto = 0.0f;     // height of the curve there

    bool operator==(const Fantasma&) const = default;
};

// The ghost as the scripted reports print it: "Fantasma { obra: Muro(0), tramo: 1, punto:
// Vec2(10.0, -3.0), alto: 1.2 }"; an optional one as "None" or "Some(" the ghost ")".
std::string texto(const Fantasma& fantasma);
std::string texto(const std::optional<Fantasma>& fantasma);

// A temporary view of one object's per-point lists. `es_esquina` and `marcas` may be shorter
// than `puntos` (missing entries read clear); `alturas` is absent for a building, whose walls
// take one height.
struct PuntosObra {
    std::vector<glm::vec2>& puntos;
    std::vector<bool>& es_esquina;
    std::vector<std::uint8_t>& marcas;
    std::vector<float>* alturas;
    std::size_t minimo; // the fewest points kept: 2 for an open stroke, 3 closed or a building

    // Inserts (x, z) with height `alto` before position min(i, number of points): not a corner,
    // marked (the curve keeps an inserted point as a vertex). The flag lists are padded first.
    void insertar(std::size_t i, glm::vec2 punto, float alto);

    // Deletes the named points (indices off the list are ignored, repeats count once) from the
    // highest down while more than `minimo` remain, keeping every list in step. When a point is
    // deleted and some named point was unmarked, every mark goes. True when a point was deleted;
    // otherwise nothing changed.
    bool quitar(std::span<const std::size_t> indices);
};

// How the world is seen: the camera, the viewport size in pixels and the scale factor (pixels per
// logical point).
struct Vista {
    motor::camara::Camara camara;
    glm::vec2 tamano{0.0f};
    float escala = 1.0f;
};

// The ghost insert point under the pointer (in the viewport's pixels, y down) on the selected
// object's curve. None when nothing is selected, when a handle lies within 24·escala pixels of the
// pointer, for an object without a curve, and when no curve sample comes within 8·escala pixels
// (less the projected width of a 0.25 m sideways step) or every near one lies more than 1.2 m
// behind the surface under the pointer; the nearest qualifying sample then goes through
// `Mundo::fantasma_en` (none on an existing control point). A zero or non-finite viewport, scale
// or pointer gives none. Reads the world only.
std::optional<Fantasma> fantasma_bajo(const Vista& vista, const mundo::Mundo& mundo,
                                      glm::vec2 puntero);

} // namespace tarvel::tiradores
