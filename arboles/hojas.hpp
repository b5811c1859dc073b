// The two layers of a crown: the canopy core, an opaque mesh a little inside the canopy surface in
// the palette's deep tone, and the leaf cards scattered over the outer surface, each with its own
// colour, shade and depth from the canopy's field and the palette.
//
// Both are built in world coordinates from the canopy (unit frame), the tree's foot (y = 0) and
// its height: a unit-frame point q maps to foot + alto·q. Card sizes and the core's inset are set
// in metres and do not scale with the height; the number of cards grows with its square.
#pragma once

#include "arboles/copa.hpp"
#include "arboles/paleta.hpp"
#include "motor/malla.hpp"

#include <cstdint>
#include <glm/vec3.hpp>
#include <utility>
#include <vector>

namespace arboles::hojas {

// The tallest tree the leaf and core builders take, metres: the card count grows with the square
// of the height, so a broken height must not ask for millions of cards.
inline constexpr float ALTO_MAXIMO = 50.0f;

// One leaf card, world coordinates.
struct Hoja {
    glm::vec3 posicion{0.0f};  // card centre, a little below the canopy surface
    glm::vec3 centro{0.0f};    // centre of the card's lobe
    glm::vec3 normal{0, 1, 0}; // unit canopy normal at the card, blended over the lobes
    glm::vec3 color{0.0f};     // linear RGB, each channel in [0, 1.06)
    std::uint32_t tesela = 0;  // atlas cell 0..3
    float sombra = 0.0f;       // 0..1: hollows, seams and depth
    float tamano = 0.0f;       // half the card's side, metres
    float valor = 0.0f;        // sway phase of the card's lobe, 0..2π
    float fondo = 0.0f;        // 1 at the canopy skin, 0 at 0.3 m or more below it

    // The card's two half-axes (u, v), scaled by `tamano`: its corners are posicion ± u ± v, and
    // its leaves hang along −v (outward from the lobe and somewhat down).
    std::pair<glm::vec3, glm::vec3> ejes() const;

    bool operator==(const Hoja&) const = default;
};

// The canopy core: its mesh and one coverage value 0..1 per vertex.
struct Nucleo {
    motor::malla::Malla malla;
    std::vector<float> oclusion;

    bool operator==(const Nucleo&) const = default;
};

// Leaf cards over the canopy's outer surface: round(alto²·area·60) asked for, at most eight times
// as many attempts, each taking the same draws whether it makes a card or not. Empty for a height
// that is not in (0, ALTO_MAXIMO].
std::vector<Hoja> hojas(const copa::Copa& copa, glm::vec3 pie, std::uint64_t semilla,
                        const paleta::Paleta& paleta, float alto);

// The core: per lobe a 9 × 15 grid over the lobe with each half-axis shortened by up to 0.45 m
// (never folded over, however small the lobe); triangles whose three corners lie buried in other
// lobes are left out. 135 vertices per lobe. Empty for a height that is not in (0, ALTO_MAXIMO].
Nucleo nucleo(const copa::Copa& copa, glm::vec3 pie, const paleta::Paleta& paleta, float alto);

// The leaf colour at a unit-frame point: the two main tones and the patch tone mixed by noise in
// Oklab, the hue turned by `giro` degrees, then mixed towards the deep tone by k; linear RGB
// clamped to [0, 1].
glm::vec3 color_en(const paleta::Paleta& paleta, glm::vec3 p, std::uint32_t semilla, float giro,
                   float k);

// The card's colour for export, lit by a fixed sun and darkened by its shade; channels ≤ 1.
glm::vec3 color_exportar(const Hoja& hoja);

} // namespace arboles::hojas
