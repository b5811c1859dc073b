// The ground of an exported scene: a fine image (5 cm a pixel nominal, at most 4096 × 4096) over
// the rectangle holding the scene and its painted paths, and a coarse 256 × 256 meadow image over
// the rest of the square meadow, blended so that the two meet without a seam. Both are painted on
// the CPU from value noise and the path coverage, and written as two textured planes on y = 0 of
// one mesh "suelo". Everything is 32-bit float arithmetic with no random seed: the same scene
// gives the same images.
#pragma once

#include "exportar/glb.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace exportar {

// 8-bit RGB pixels, rows in order of increasing z, no padding.
struct ImagenRgb {
    std::uint32_t ancho = 0, alto = 0;
    std::vector<std::uint8_t> rgb;
};

// A flat textured primitive on y = 0: the points (x, z) with their texture coordinates and
// triangles (each turned to face +y), the image embedded as PNG (clamped at the edges) and a
// material of its own named `nombre`. The primitive already holds its "material". Fails only when
// the image cannot be encoded.
Resultado<Json> plano(glb::Gltf& g, std::string_view nombre, const ImagenRgb& imagen,
                      std::span<const glm::vec2> puntos, std::span<const glm::vec2> uv,
                      std::span<const std::array<std::uint32_t, 3>> triangulos);

namespace suelo {

// Value noise in [0, 1) with no seed: a hash of the lattice corners, smooth-stepped between them.
float ruido(float x, float y);

// The ground colour at (x, z) with path coverage p: the path (ragged-edged, its own tone), a worn
// verge beside it mixing the meadow colour `a` towards `b`, else `a`. Linear colours.
glm::vec3 color(glm::vec3 a, glm::vec3 b, float x, float z, float p);

// The meadow colour at (x, z) for the meadow base colour `c`.
glm::vec3 prado(glm::vec3 c, float x, float z);

// An axis-aligned rectangle on the ground, (x, z) corners.
struct Rectangulo {
    glm::vec2 lo, hi;
    bool operator==(const Rectangulo&) const = default;
};

// The ground rectangle: the geometry's bounds grown by the path area, 6 m round and out to whole
// metres ((−10, −10) … (10, 10) when there is neither), limited to the meadow of side `lado`.
// When everything lies beyond the meadow on an axis the rectangle keeps a 1 m strip at the
// meadow's edge there, so that it never turns inside out.
Rectangulo rectangulo(std::optional<Rectangulo> geometria, std::optional<Rectangulo> caminos,
                      float lado);

// The ground image size per axis: ceil(extent / 0.05) pixels, rounded up to a power of two, from 1
// to 4096.
std::uint32_t pixeles(float extension);

// What the ground step adds to a document.
struct Suelo {
    Rectangulo r;
    std::uint32_t ancho = 0, alto = 0;
    float metros_por_pixel = 0.0f;
    std::size_t malla = 0; // the mesh "suelo"
};

// Paints both images and appends the mesh "suelo" (its node is the caller's). The ground image is
// painted in bands of rows on up to 8 threads, joined before it returns; `camino` is called from
// them and must be safe to call concurrently (a read of a grid is).
Resultado<Suelo> poner(glb::Gltf& g, Rectangulo r, float lado, glm::vec3 color_prado,
                       const std::function<float(glm::vec2)>& camino);

} // namespace suelo
} // namespace exportar
