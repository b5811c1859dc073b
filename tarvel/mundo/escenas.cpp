// The built-in scenes that place walls, fences, houses, trees and paths.

#include "muros/azar.hpp"
#include "tarvel/mundo.hpp"
#include "tarvel/mundo/recetas.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarvel::mundo {

namespace {

using glm::vec2;
namespace r = recetas;

using recetas::f;

// The house of the "huecos" scene, at the origin, 8 m by 6 m.
constexpr std::array<vec2, 4> CASA{{{-4.0f, -3.0f}, {4.0f, -3.0f}, {4.0f, 3.0f}, {-4.0f, 3.0f}}};

} // namespace

// Places three free walls: a sine wave, an angled L, and an arc whose height changes along its
// length.
Mundo Mundo::demo() {
    Mundo m = nuevo();
    std::vector<vec2> ola;
    // There are 61 samples, with x running from -6 to 6 in 0.2 m steps. Since y = 2.2 sin(0.45x) +
    // 1.5, the wave swings between about -0.7 and 3.7.
    for (int i = 0; i <= 60; ++i) {
        const float x = 0.2f * f(i) - 6.0f;
        ola.push_back({x, 2.2f * std::sin(0.45f * x) + 1.5f});
    }
    r::muro_libre(m, std::move(ola), 11);
    r::muro_libre(m, {{-7.0f, -3.0f}, {-2.0f, -3.0f}, {-2.0f, -7.0f}}, 12);
    std::vector<vec2> arco;
    std::vector<float> alturas;
    // There are 41 samples on a circle of radius 2.6 about (4.5, -4), with a running from 0 to 4.4
    // rad (about 252 degrees). One height is pushed per point, so alturas matches arco in length.
    for (int i = 0; i <= 40; ++i) {
        const float a = 4.4f * f(i) / 40.0f;
        arco.push_back({4.5f + 2.6f * std::cos(a), -4.0f + 2.6f * std::sin(a)});
        // Height falls along the arc with a small ripple. At i = 0 it is 1.3 + 0.4 = 1.7, and at i
        // = 40 it is 0.4 + 0.18 sin(36), about 0.22.
        alturas.push_back(1.3f * std::pow(1.0f - f(i) / 40.0f, 1.4f) + 0.4f +
                          0.18f * std::sin(0.9f * f(i)));
    }
    r::muro_libre(m, std::move(arco), 13, alturas);
    // Generation runs once, after every object is in place; each scene in this file ends this way.
    m.regenerar_todo();
    return m;
}

// Places two free walls and a winding path drawn across both.
Mundo Mundo::arco() {
    Mundo m = nuevo();
    std::vector<vec2> alto;
    for (int i = 0; i <= 30; ++i) {
        // There are 31 samples with x from -6 to 6 in 0.4 m steps. The line dips to -0.6 near i =
        // 13 and ends near y = 0.27.
        alto.push_back({0.4f * f(i) - 6.0f, -0.6f * std::sin(0.12f * f(i))});
    }
    r::muro_libre(m, std::move(alto), 21, {}, 3.0f);
    r::muro_libre(m, {{-5.0f, 6.0f}, {5.5f, 5.2f}}, 22);
    // There are 201 stamps with z from -9 to 11 in 0.1 m steps. x sways 1.4 m either side of 0.6,
    // so the path crosses both walls' lines.
    for (int i = 0; i <= 200; ++i) {
        const float z = 0.1f * f(i) - 9.0f;
        r::camino(m, vec2(1.4f * std::sin(0.28f * z) + 0.6f, z), m.radio);
    }
    m.regenerar_todo();
    return m;
}

// Places a single house from CASA with seed 7 and no openings, beside one free wall.
Mundo Mundo::casa() {
    Mundo m = nuevo();
    m.poner_edificio(r::casa(CASA, 7, 2.6f, 40.0f));
    r::muro_libre(m, {{-12.0f, -1.0f}, {-8.5f, 4.0f}, {-3.0f, 6.5f}}, 31);
    m.regenerar_todo();
    return m;
}

// Places a free wall to the south and one fence made of a straight run north, a quarter circle and
// a wavy tail, with a path across it.
Mundo Mundo::valla() {
    Mundo m = nuevo();
    r::muro_libre(m, {{-11.0f, -4.0f}, {-2.0f, -5.5f}, {6.0f, -4.5f}}, 41);
    std::vector<vec2> valla{{-9.0f, -3.2f}, {-9.0f, 0.5f}};
    constexpr float PI = 3.14159265f;
    // The loop starts at 1 because i = 0 would give (-9, 0.5), the straight run's last point. a
    // runs from π/24 to π/2 and ends at (-7, 2.5).
    for (int i = 1; i <= 12; ++i) {
        const float a = f(i) * PI / 24.0f;
        valla.push_back({-7.0f - 2.0f * std::cos(a), 0.5f + 2.0f * std::sin(a)});
    }
    // This loop also starts at 1, because i = 0 would repeat the arc's end (-7, 2.5). x runs from
    // -6.6 to 9.
    for (int i = 1; i <= 40; ++i) {
        const float x = -7.0f + 0.4f * f(i);
        valla.push_back({x, 2.5f + 1.2f * std::sin((x + 7.0f) * 0.28f)});
    }
    r::valla(m, std::move(valla), 42);
    // z runs from -9 to 11, and x = sin(0.3z) + 1.6 stays between 0.6 and 2.6, so the path crosses
    // the fence's wavy tail.
    for (int i = 0; i <= 200; ++i) {
        const float z = 0.1f * f(i) - 9.0f;
        r::camino(m, vec2(std::sin(0.3f * z) + 1.6f, z), m.radio);
    }
    m.regenerar_todo();
    return m;
}

// Adds a house with five openings and a round tower with three to the given world. Nothing is
// generated and no history step is recorded, so generation is left to the caller.
void Mundo::casa_y_torre(Mundo& mundo) {
    // The house openings sit 0.25 m in from CASA's sides: three on the north side y = 3, one on
    // the east side x = 4, and one on the south side y = -3.
    mundo.poner_edificio(r::casa(CASA, 7, 2.6f, 40.0f,
                                 {
                                     r::puerta({0.4f, 2.75f}),
                                     r::ventana({-2.2f, 2.75f}, 0.95f),
                                     r::ventana({2.35f, 2.75f}, 0.95f),
                                     r::ventana({3.75f, 0.0f}, 3.0f),
                                     r::ventana({-1.0f, -2.75f}, 0.95f),
                                 }));
    casas::Edificio torre = r::lazo_con_tejado(r::circulo({10.0f, 1.0f}, 2.6f), 61, 4.6f);
    // Each opening point lies 2.6 m from (10, 1), on the tower's circle; for example, the door's
    // offset (-0.2266, 2.590) has length 2.600.
    torre.huecos = {
        r::puerta({9.773395f, 3.5901062f}),
        r::ventana({11.991715f, 2.6712475f}, 1.0f),
        r::ventana({7.748334f, 2.3000002f}, 2.7f),
    };
    mundo.poner_edificio(std::move(torre));
}

// Places the house and tower, a wall whose middle rises, a fence with one marked corner, a main
// path with a branch, and four trees.
Mundo Mundo::aldea() {
    Mundo m = nuevo();
    casa_y_torre(m);

    std::vector<vec2> muro;
    std::vector<float> alturas;
    for (int i = 0; i <= 16; ++i) {
        const float x = 1.4f * f(i) - 5.0f;
        muro.push_back({x, 0.7f * std::sin(0.22f * x) + 8.5f});
        // b is 1 within 1.2 m of x = 0.9 and falls linearly to 0 at 3.7 m away. For example, x =
        // 3.4 gives 1 - 1.3/2.5 = 0.48.
        const float b =
            std::clamp(1.0f - std::max(std::abs(x - 0.9f) - 1.2f, 0.0f) / 2.5f, 0.0f, 1.0f);
        // A smoothstep of b scales the rise: b = 1 gives 2.9 m, b = 0 gives 1.2 m, and b = 0.48
        // gives 1.2 + 1.7 × 0.47, about 2.0 m.
        alturas.push_back(1.2f + 1.7f * b * b * (3.0f - 2.0f * b));
    }
    r::muro_libre(m, std::move(muro), 71, alturas);

    // There is one flag per point, and only the fifth point, (-17, -4.5), is marked.
    r::valla(m,
             {{-5.6f, 8.0f},
              {-7.0f, 3.0f},
              {-7.8f, -1.5f},
              {-11.0f, -4.5f},
              {-17.0f, -4.5f},
              {-19.0f, 1.0f}},
             72, {false, false, false, false, true, false});

    // There are 221 stamps with z from 3.2 to 25.2. Beyond z = 10 a second sway is added, which
    // starts at sin(0) = 0, so the path has no jump there.
    for (int i = 0; i <= 220; ++i) {
        const float z = 3.2f + 0.1f * f(i);
        float x = 0.35f * std::sin((z - 3.2f) * 0.25f) + 0.6f;
        if (z > 10.0f) {
            x += 1.4f * std::sin((z - 10.0f) * 0.22f);
        }
        r::camino(m, vec2(x, z), m.radio);
    }
    // A branch at 0.8 of the radius runs from (0.6, 5.2), beside the main path, west to (-9.4,
    // 3.6), bending as u squared.
    for (int i = 0; i <= 90; ++i) {
        const float u = f(i) / 90.0f;
        r::camino(m, vec2(0.6f - 10.0f * u, 5.2f - 1.6f * u * u), 0.8f * m.radio);
    }

    r::arbol(m, -11.0f, 1.0f, 4.2f, 73);
    r::arbol(m, -15.5f, -1.5f, 5.0f, 74);
    r::arbol(m, -12.0f, 6.2f, 3.6f, 75);
    r::arbol(m, -16.5f, 4.0f, 4.6f, 76);
    m.regenerar_todo();
    return m;
}

// Places one wavy wall plus one tree per entry of arboles, in order, using each entry's own
// position, height and seed. An empty span leaves only the wall.
Mundo Mundo::junto_al_prado(std::span<const arboles::Arbol> arboles) {
    Mundo m = nuevo();
    std::vector<vec2> muro;
    for (int i = 0; i <= 40; ++i) {
        const float x = 0.45f * f(i) - 9.0f;
        muro.push_back({x, 0.5f * std::sin(0.3f * x) + 3.6f});
    }
    r::muro_libre(m, std::move(muro), 41);
    for (const arboles::Arbol& a : arboles) {
        r::arbol(m, a.x, a.z, a.alto, a.semilla);
    }
    m.regenerar_todo();
    return m;
}

// Places thirty trees in six rows of five on a 7 m grid. Each is nudged by up to 1 m on both axes
// and given a height from 3.5 to 5.5 m, all drawn from one random stream seeded 77.
Mundo Mundo::huerto() {
    Mundo m = nuevo();
    muros::azar::Azar azar = muros::azar::Azar::nuevo(77);
    for (int fila = 0; fila <= 5; ++fila) {
        for (int i = 0; i <= 4; ++i) {
            // Each tree makes three draws in this order. Because every tree shares one stream,
            // changing the order or count moves all later trees.
            const float r0 = azar.unidad();
            const float r1 = azar.unidad();
            const float r2 = azar.unidad();
            // Grid centres run from -14 to 14 in x and from -17.5 to 17.5 in z. The seeds 100 + 5
            // × fila + i are distinct and run from 100 to 129.
            r::arbol(m, 7.0f * f(i) - 14.0f + (2.0f * r0 - 1.0f),
                     7.0f * f(fila) - 17.5f + (2.0f * r1 - 1.0f), 3.5f + 2.0f * r2,
                     static_cast<std::uint64_t>(100 + 5 * fila + i));
        }
    }
    m.regenerar_todo();
    return m;
}

// Places five coloured houses in a fan facing a square at (0, 5), each linked to it by a short
// path. It also adds a ring path round the square, a path north and three trees.
Mundo Mundo::colores() {
    struct Fila {
        std::uint64_t semilla;
        float grados, ancho, fondo, alto;
        std::uint32_t revoco, tejado, madera;
    };
    // Each row holds a seed, an angle round the square, width, depth, wall height and three colour
    // indices.
    static constexpr std::array<Fila, 5> FILAS{{
        {81, -72.0f, 7.0f, 4.8f, 2.5f, 3, 1, 1},
        {82, -36.0f, 7.0f, 5.0f, 2.7f, 4, 4, 0},
        {83, 0.0f, 7.4f, 5.4f, 2.9f, 1, 2, 3},
        {84, 36.0f, 6.6f, 5.0f, 2.6f, 2, 3, 2},
        {85, 72.0f, 6.8f, 4.6f, 2.4f, 5, 5, 4},
    }};
    const vec2 plaza{0.0f, 5.0f};
    Mundo m = nuevo();
    for (const Fila& c : FILAS) {
        const float t = c.grados * (3.14159265f / 180.0f);
        // Houses stand 16.5 m from the square: t = 0 gives (0, -11.5), and centro + 16.5 Z equals
        // (0, 5) for every t.
        const vec2 centro{16.5f * std::sin(t), 5.0f - 16.5f * std::cos(t)};
        const vec2 X{std::cos(t), std::sin(t)};
        const vec2 Z{-std::sin(t), std::cos(t)}; // towards the square
        const float w2 = c.ancho / 2.0f;
        const float d2 = c.fondo / 2.0f;
        const auto en = [&](float a, float b) { return centro + a * X + b * Z; };
        casas::Edificio e =
            r::casa({en(-w2, -d2), en(w2, -d2), en(w2, d2), en(-w2, d2)}, c.semilla, c.alto, 40.0f);
        e.revoco = c.revoco;
        e.tejado.color = c.tejado;
        // The door is 0.15 m off centre and two windows sit 1.6 m from each end, all 0.25 m in
        // from the side facing the square. One more opening goes on the +X side, and all take the
        // row's madera.
        e.huecos = {
            r::hueco(en(0.15f, d2 - 0.25f), 0.0f, false, 0, c.madera),
            r::hueco(en(-(w2 - 1.6f), d2 - 0.25f), 0.95f, true, 0, c.madera),
            r::hueco(en(w2 - 1.6f, d2 - 0.25f), 0.95f, true, 0, c.madera),
            r::hueco(en(w2 - 0.25f, 0.0f), 0.95f, true, 0, c.madera),
        };
        m.poner_edificio(std::move(e));
        // The path starts 0.3 m outside the door side. With g rising to 0.6, its 31 stamps cover
        // the first 60% of the way to the square.
        const vec2 p = centro + 0.15f * X + (d2 + 0.3f) * Z;
        for (int j = 0; j <= 30; ++j) {
            const float g = 0.6f * f(j) / 30.0f;
            r::camino(m, p * (1.0f - g) + plaza * g, 0.7f * m.radio);
        }
    }
    // Places 25 stamps on a 1.6 m ring round the square; j = 24 repeats j = 0.
    for (int j = 0; j <= 24; ++j) {
        const float a = 6.28318531f * f(j) / 24.0f;
        r::camino(m, vec2(1.6f * std::cos(a), 5.0f + 1.6f * std::sin(a)), 1.4f * m.radio);
    }
    for (int j = 0; j <= 160; ++j) {
        const float z = 5.0f + 0.1f * f(j);
        r::camino(m, vec2(0.5f * std::sin(0.3f * (z - 5.0f)), z), m.radio);
    }
    r::arbol(m, -20.0f, -6.0f, 4.4f, 86);
    r::arbol(m, 19.5f, -7.5f, 5.0f, 87);
    r::arbol(m, -9.0f, -15.0f, 4.0f, 88);
    m.regenerar_todo();
    return m;
}

// Places four closed walls (a circle, a rectangle, an L and an arch-topped portal), crossed by one
// east-west path.
Mundo Mundo::cerrados() {
    Mundo m = nuevo();
    std::vector<vec2> redondo;
    // k stops below 48, so the circle never repeats its first point.
    for (int k = 0; k < 48; ++k) {
        const float a = 6.28318531f * f(k) / 48.0f;
        redondo.push_back({-9.0f + 3.2f * std::cos(a), 3.2f * std::sin(a)});
    }
    std::vector<vec2> portal{{-4.0f, 6.5f}, {4.0f, 6.5f}};
    // Angles run from 7.5 to 172.5 degrees in 7.5 degree steps. The loop skips 0 and 180, which
    // would repeat (4, 6.5) and (-4, 6.5).
    for (int k = 1; k <= 23; ++k) {
        const float b = 7.5f * f(k) * (3.14159265f / 180.0f);
        portal.push_back({4.0f * std::cos(b), 6.5f + 4.0f * std::sin(b)});
    }
    const std::vector<vec2> cuadro{{-3.0f, -2.5f}, {3.0f, -2.5f}, {3.0f, 2.5f}, {-3.0f, 2.5f}};
    const std::vector<vec2> ele{{6.0f, -3.0f}, {13.0f, -3.0f}, {13.0f, 0.5f},
                                {9.5f, 0.5f},  {9.5f, 4.0f},   {6.0f, 4.0f}};
    m.poner_muro(r::lazo_a_mano(redondo, 41));
    m.poner_muro(r::lazo_a_mano(cuadro, 42));
    // The 1.8 here becomes this wall's first height.
    m.poner_muro(r::lazo_a_mano(ele, 43, 1.8f));
    m.poner_muro(r::lazo_a_mano(portal, 44));
    // x runs from -16 to -4, passing through the circle's span of -12.2 to -5.8.
    for (int j = 0; j <= 120; ++j) {
        const float x = -16.0f + 0.1f * f(j);
        r::camino(m, vec2(x, 0.4f * std::sin(0.4f * x)), m.radio);
    }
    m.regenerar_todo();
    return m;
}

// Places the house and tower joined by a short wall, a stepped wall running west, and paths
// through both walls and north from the house door.
Mundo Mundo::portadas() {
    Mundo m = nuevo();
    casa_y_torre(m);
    // The wall runs from near the house's east side (x = 4) to near the tower's west edge (x =
    // 7.4), and both its heights are then set to 3 m.
    muros::Muro entre = muros::Muro::por({{3.6f, 1.2f}, {6.9f, 1.0f}}, 81, r::ALTO_TRAZO);
    entre.alturas = {3.0f, 3.0f};
    m.poner_muro(std::move(entre));
    // There is one height per point: 3.1 m next to the house, dropping to 1.3 and 1.2 m further
    // west.
    const std::array<float, 4> alturas{3.1f, 3.1f, 1.3f, 1.2f};
    r::muro_libre(m, {{-3.7f, 1.4f}, {-8.2f, 1.6f}, {-11.5f, 2.6f}, {-15.0f, 4.0f}}, 82, alturas);
    // Two north-south paths run over z -7 to 8: one near x = 5.65 through the short wall, and one
    // near x = -5.75 through the western wall.
    for (int j = 0; j <= 150; ++j) {
        const float z = -7.0f + 0.1f * f(j);
        r::camino(m, vec2(5.65f + 0.25f * std::sin(0.3f * z), z), m.radio);
        r::camino(m, vec2(-5.75f + 0.3f * std::sin(-0.25f * z), z), m.radio);
    }
    // A narrower path runs north from the house door's x = 0.4, over z 3.3 to 9.3.
    for (int j = 0; j <= 60; ++j) {
        r::camino(m, vec2(0.4f, 3.3f + 0.1f * f(j)), 0.8f * m.radio);
    }
    m.regenerar_todo();
    return m;
}

} // namespace tarvel::mundo
