// A finished roof: the slates, cap slates and flagstones as pieces of the slate kit, the boards
// (and flat deck, collars and cloth) as one mesh and the ironwork as another; and the six roof
// colours.
#pragma once

#include "motor/malla.hpp"
#include "motor/piezas.hpp"
#include "muros/azar.hpp"
#include "tejados/cubierta.hpp"

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <string_view>
#include <vector>

namespace tejados {

struct Generado {
    std::vector<motor::piezas::Pieza> piezas; // slates, cap slates and flagstones
    motor::malla::Malla tablero;              // boards, flat deck, collars, cloth; world frame
    motor::malla::Malla hierro;               // the finial's iron; world frame

    // Appends `otro`: its pieces after these, its meshes with their indices moved on.
    void juntar(const Generado& otro);
    // Moves every piece and vertex by `d` in plan.
    void mover(glm::vec2 d);

    bool operator==(const Generado&) const = default;
};

// A named roof colour: three sRGB tones, blended over the roof by its slates.
struct ColorTejado {
    std::string_view nombre;
    std::array<glm::vec3, 3> tonos;
};

inline constexpr std::array<ColorTejado, 6> COLORES{{
    {"Pizarra", {{{0.38f, 0.415f, 0.465f}, {0.34f, 0.4f, 0.48f}, {0.43f, 0.44f, 0.46f}}}},
    {"Musgo", {{{0.42f, 0.44f, 0.38f}, {0.4f, 0.46f, 0.31f}, {0.47f, 0.47f, 0.44f}}}},
    {"Grafito", {{{0.27f, 0.28f, 0.31f}, {0.24f, 0.27f, 0.32f}, {0.33f, 0.33f, 0.34f}}}},
    {"Parda", {{{0.47f, 0.39f, 0.32f}, {0.52f, 0.41f, 0.3f}, {0.43f, 0.38f, 0.34f}}}},
    {"Teja vieja", {{{0.56f, 0.37f, 0.31f}, {0.63f, 0.4f, 0.31f}, {0.5f, 0.39f, 0.35f}}}},
    {"Malva", {{{0.46f, 0.4f, 0.5f}, {0.42f, 0.37f, 0.52f}, {0.5f, 0.46f, 0.5f}}}},
}};

// The roof colour of index i; an index past the table's end is the first colour.
const ColorTejado& color_tejado(std::uint32_t i);

// The tones of roof colour i in linear RGB.
Paleta paleta(std::uint32_t i);

// Fixed colours of the covering, linear RGB.
inline constexpr glm::vec3 COLOR_CUBIERTA_PLANA{0.16264722f, 0.14731899f, 0.1259674f};
inline constexpr glm::vec3 COLOR_CANTO{0.07323897f, 0.059253525f, 0.05087609f};
inline constexpr glm::vec3 COLOR_MADERA{0.14731899f, 0.10048152f, 0.0637238f};
inline constexpr glm::vec3 COLOR_ENTABLADO{0.010022826f, 0.010022826f, 0.011645429f};
inline constexpr glm::vec3 COLOR_LOSA_0{0.26327342f, 0.2428668f, 0.21404114f};
inline constexpr glm::vec3 COLOR_LOSA_1{0.21404114f, 0.20490181f, 0.18731666f};

// A stone of the paving of a flat roof, in the paving frame (along the longest side of the
// footprint, across it): centre (a, b), size (la, lb), and how often it was quartered.
struct Losa {
    float a = 0.0f;
    float b = 0.0f;
    float la = 0.0f;
    float lb = 0.0f;
    int nivel = 0;
};

// The paving of a flat cover as first laid out, before it is fitted to the outline: rows 0.44
// wide across the footprint's first front, stones about 0.56 long, odd rows shifted back.
struct Enlosado {
    glm::vec2 direccion{1.0f, 0.0f}; // of the longest side: the paving frame's first axis
    std::size_t filas = 0;
    std::vector<Losa> losas; // row by row
};
Enlosado enlosar(const Cubierta& cubierta, muros::azar::Azar& azar);

// Appends one flat quad of one colour through the four corners, in order round it, facing away
// from `referencia`. A quad with no area faces up.
void cuadro(motor::malla::Malla& malla, const std::array<glm::vec3, 4>& esquinas,
            glm::vec3 referencia, glm::vec3 color);

} // namespace tejados
