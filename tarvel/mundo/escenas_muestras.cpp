// The built-in scenes that show what buildings do: tall towers, outline kinds and roof variants,
// the door and window boards, a row of houses and towers, and buildings that meet.

#include "tarvel/mundo.hpp"
#include "tarvel/mundo/recetas.hpp"

#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <initializer_list>
#include <utility>
#include <vector>

namespace tarvel::mundo {

namespace {

using glm::vec2;
namespace r = recetas;

// Single-precision π, used for the angle sums below.
constexpr float PI = 3.14159265f;

using recetas::f;

// 64 points round `centro`, point k at angle 2πk/64 and distance `radio(angle)`.
template <class Radio>
std::vector<vec2> contorno_polar(vec2 centro, Radio radio) {
    // k stops below 64, so the first point is not repeated at the end; a constant radius gives a
    // 64-sided circle.
    std::vector<vec2> puntos;
    for (int k = 0; k < 64; ++k) {
        const float a = 2.0f * PI * f(k) / 64.0f;
        puntos.push_back(centro + radio(a) * vec2(std::cos(a), std::sin(a)));
    }
    return puntos;
}

// Openings on a circular building, by angle in degrees: (angle, sill, window).
struct EnArco {
    float grados;
    float alfeizar;
    bool ventana;
};
// Turns each row into an opening on the circle at that angle, so rows that share an angle stack at
// one ground point.
std::vector<casas::Hueco> en_arco(vec2 centro, float radio, std::initializer_list<EnArco> filas) {
    std::vector<casas::Hueco> h;
    for (const EnArco& e : filas) {
        h.push_back(r::hueco(r::en_circulo(centro, radio, e.grados), e.alfeizar, e.ventana));
    }
    return h;
}

// The sides of the building's wall whose end-point midpoints lie less than 1 m from each point,
// the first such side for each point, in the points' order.
std::vector<std::uint32_t> pinones_cerca(const casas::Edificio& e, std::span<const vec2> puntos) {
    // A point with no side within 1 m adds nothing, so the result can be shorter than puntos. The
    // indices count positions in lados().
    std::vector<std::uint32_t> pinones;
    const std::vector<muros::Muro> lados = e.muro().lados();
    for (const vec2 p : puntos) {
        for (std::size_t i = 0; i < lados.size(); ++i) {
            const std::vector<vec2>& q = lados[i].puntos;
            // Empty sides are skipped before front() and back() are read.
            if (!q.empty() && glm::distance((q.front() + q.back()) / 2.0f, p) < 1.0f) {
                pinones.push_back(static_cast<std::uint32_t>(i));
                break;
            }
        }
    }
    return pinones;
}

} // namespace

// Places four buildings: a 28 m round tower with ten openings and a Veleta tip, a block with
// fourteen, a 12 m round tower with three and a Banderin tip, and a low house with three.
Mundo Mundo::torres() {
    Mundo m = nuevo();

    casas::Edificio a = r::sobre_a_mano(r::circulo({0.0f, 0.0f}, 1.95f), 91, 28.0f);
    a.poner_alto_del_tejado(6.6f);
    a.tejado.punta = tejados::punta::RematePunta::Veleta;
    // A door and two windows are stacked at 90 degrees, with sills 0, 2.6 and 4.4. Above them,
    // single windows climb at changing angles up to a 25.6 m sill.
    a.huecos = en_arco({0.0f, 0.0f}, 1.95f,
                       {{90.0f, 0.0f, false},
                        {90.0f, 2.6f, true},
                        {90.0f, 4.4f, true},
                        {145.0f, 7.5f, true},
                        {55.0f, 10.4f, true},
                        {115.0f, 13.6f, true},
                        {30.0f, 16.5f, true},
                        {130.0f, 19.8f, true},
                        {75.0f, 23.0f, true},
                        {100.0f, 25.6f, true}});
    m.poner_edificio(std::move(a));

    // Four storeys of paired windows on the front; up the east side, one window a storey, each
    // 0.6 m further along the wall.
    std::vector<casas::Hueco> hb{
        r::puerta({-12.5f, 3.75f}),         r::ventana({-7.75f, 0.2f}, 14.6f),
        r::ventana({-15.0f, 3.75f}, 3.4f),  r::ventana({-10.0f, 3.75f}, 3.4f),
        r::ventana({-7.75f, -1.2f}, 4.0f),  r::ventana({-15.0f, 3.75f}, 6.0f),
        r::ventana({-10.0f, 3.75f}, 6.0f),  r::ventana({-7.75f, -0.6f}, 6.6f),
        r::ventana({-15.0f, 3.75f}, 8.6f),  r::ventana({-10.0f, 3.75f}, 8.6f),
        r::ventana({-7.75f, 0.0f}, 9.2f),   r::ventana({-15.0f, 3.75f}, 11.2f),
        r::ventana({-10.0f, 3.75f}, 11.2f), r::ventana({-7.75f, 0.6f}, 11.8f),
    };
    // The block is 9 m by 6.5 m with 13 m walls. Its front pairs sit at x -15 and -10, and their
    // sills rise 2.6 m a storey, from 3.4 to 11.2.
    m.poner_edificio(r::casa({{{-17.0f, -3.0f}, {-8.0f, -3.0f}, {-8.0f, 3.5f}, {-17.0f, 3.5f}}}, 92,
                             13.0f, 48.0f, std::move(hb)));

    casas::Edificio c = r::sobre_a_mano(r::circulo({8.0f, -7.0f}, 1.6f), 93, 12.0f);
    c.poner_alto_del_tejado(5.0f);
    c.tejado.punta = tejados::punta::RematePunta::Banderin;
    // The door is at 110 degrees; windows at 60 and 120 degrees have sills of 4.5 and 8.6.
    c.huecos = en_arco({8.0f, -7.0f}, 1.6f,
                       {{110.0f, 0.0f, false}, {60.0f, 4.5f, true}, {120.0f, 8.6f, true}});
    m.poner_edificio(std::move(c));

    // A door and two windows sit 0.25 m in from the north side y = 8.
    m.poner_edificio(r::casa({{{5.0f, 2.0f}, {13.0f, 2.0f}, {13.0f, 8.0f}, {5.0f, 8.0f}}}, 94, 2.6f,
                             40.0f,
                             {r::puerta({9.4f, 7.75f}), r::ventana({6.8f, 7.75f}, 0.95f),
                              r::ventana({11.35f, 7.75f}, 0.95f)}));
    m.regenerar_todo();
    return m;
}

// "raras" builds six odd outlines whose gables are marked by points. Any other variant builds five
// ordinary shapes and sets their roof slope from the variant; an unknown variant leaves the roofs
// as pendiente_de_cubierta made them.
Mundo Mundo::formas(std::string_view variante) {
    Mundo m = nuevo();
    if (variante == "raras") {
        struct Rara {
            std::vector<vec2> contorno;
            std::vector<vec2> pinones;
        };
        std::vector<Rara> raras;
        // A U shape with two 4 m legs either side of a notch running from x = -36 to x = -32.
        raras.push_back({{{-40.0f, -4.5f},
                          {-28.0f, -4.5f},
                          {-28.0f, 4.5f},
                          {-32.0f, 4.5f},
                          {-32.0f, -0.5f},
                          {-36.0f, -0.5f},
                          {-36.0f, 4.5f},
                          {-40.0f, 4.5f}},
                         {}});
        // An upside-down T: a 4 m wide stem under a 13 m bar.
        raras.push_back({{{-19.0f, -6.0f},
                          {-15.0f, -6.0f},
                          {-15.0f, 0.0f},
                          {-10.5f, 0.0f},
                          {-10.5f, 4.0f},
                          {-23.5f, 4.0f},
                          {-23.5f, 0.0f},
                          {-19.0f, 0.0f}},
                         {}});
        // Four lobes: the radius is 4.2 m where cos 4a = 1 and 6 m where it is -1.
        raras.push_back(
            {contorno_polar(
                 {0.0f, 0.0f},
                 [](float a) { return 6.0f * (1.0f - 0.3f * (0.5f + 0.5f * std::cos(4.0f * a))); }),
             {}});
        // Two 9 m by 4 m boxes, offset by 5 m and sharing 4 m of side.
        raras.push_back({{{10.0f, -4.0f},
                          {19.0f, -4.0f},
                          {19.0f, 0.0f},
                          {24.0f, 0.0f},
                          {24.0f, 4.0f},
                          {15.0f, 4.0f},
                          {15.0f, 0.0f},
                          {10.0f, 0.0f}},
                         {}});
        // A block with a 4 m notch in its north side. The marker (34, 0) is the midpoint of the
        // notch floor from (36, 0) to (32, 0), so that side gets the gable.
        raras.push_back({{{27.0f, -4.0f},
                          {41.0f, -4.0f},
                          {41.0f, 2.0f},
                          {36.0f, 2.0f},
                          {36.0f, 0.0f},
                          {32.0f, 0.0f},
                          {32.0f, 2.0f},
                          {27.0f, 2.0f}},
                         {{34.0f, 0.0f}}});
        // A 2.8 m wide band along a sine: the lower edge runs west to east, then the upper edge
        // comes back. The closing side runs from (-7, 17.4) to (-7, 14.6), and its midpoint is the
        // marker (-7, 16).
        Rara banda{{}, {{-7.0f, 16.0f}}};
        for (int i = 0; i <= 8; ++i) {
            banda.contorno.push_back(
                {1.75f * f(i) - 7.0f, 1.6f * std::sin(0.4f * f(i)) - 1.4f + 16.0f});
        }
        for (int i = 8; i >= 0; --i) {
            banda.contorno.push_back(
                {1.75f * f(i) - 7.0f, 1.6f * std::sin(0.4f * f(i)) + 1.4f + 16.0f});
        }
        raras.push_back(std::move(banda));

        for (std::size_t i = 0; i < raras.size(); ++i) {
            // Seeds run 71 to 76 by position in raras.
            casas::Edificio e = r::sobre_a_mano(raras[i].contorno, 71 + i, 2.6f);
            // Gables are picked after the building exists, because the sides come from its wall.
            e.tejado.pinones = pinones_cerca(e, raras[i].pinones);
            r::pendiente_de_cubierta(e);
            m.poner_edificio(std::move(e));
        }
        m.regenerar_todo();
        return m;
    }

    struct Forma {
        std::vector<vec2> contorno;
        float alto;
        bool pinones;
    };
    // The shapes are a circle, two 7 by 5 m boxes, an L and a blob; only the first box has gables
    // on its short sides.
    const std::vector<Forma> formas{
        {contorno_polar({-15.5f, 0.0f}, [](float) { return 3.0f; }), 3.2f, false},
        {{{-9.5f, -2.5f}, {-2.5f, -2.5f}, {-2.5f, 2.5f}, {-9.5f, 2.5f}}, 2.6f, true},
        {{{-0.5f, -2.5f}, {6.5f, -2.5f}, {6.5f, 2.5f}, {-0.5f, 2.5f}}, 2.6f, false},
        {{{10.0f, -3.5f},
          {18.0f, -3.5f},
          {18.0f, 0.5f},
          {14.0f, 0.5f},
          {14.0f, 4.5f},
          {10.0f, 4.5f}},
         2.4f,
         false},
        {contorno_polar({25.5f, 0.0f},
                        [](float a) {
                            // The radius is 3.5 m plus waves of 0.6 and 0.3 m, so it stays between
                            // 2.6 and 4.4 m.
                            return 3.5f + 0.6f * std::sin(2.0f * a + 0.6f) +
                                   0.3f * std::sin(3.0f * a + 1.3f);
                        }),
         2.4f, false},
    };
    for (std::size_t i = 0; i < formas.size(); ++i) {
        // Seeds run 51 to 55 by position.
        casas::Edificio e = r::sobre_a_mano(formas[i].contorno, 51 + i, formas[i].alto);
        if (formas[i].pinones) {
            e.pinones_en_los_cortos();
        }
        r::pendiente_de_cubierta(e);
        // The variant applies after pendiente_de_cubierta and to every building alike.
        if (variante == "concava") {
            e.tejado.pendiente_extra = -0.7f;
        } else if (variante == "curva") {
            e.tejado.pendiente_extra = 0.7f;
        } else if (variante == "plano") {
            e.tejado.pendiente = 0.0f;
        }
        m.poner_edificio(std::move(e));
    }
    m.regenerar_todo();
    return m;
}

// Places three buildings showing each opening size in one centred row: a house, the same house
// with sin_revoco, and a round tower with the row bent round its +z side. ventanas picks windows;
// otherwise the openings are doors.
Mundo Mundo::muestrario(bool ventanas) {
    struct Medida {
        std::uint8_t tamano;
        float ancho;
    };
    const std::vector<Medida> medidas =
        ventanas ? std::vector<Medida>{{0, 0.7f}, {1, 0.7f}, {2, 1.48f}, {3, 1.48f}}
                 : std::vector<Medida>{{0, 1.0f}, {2, 1.5f}, {3, 2.0f}};
    const float hueco_entre = ventanas ? 0.9f : 1.1f;
    float total = 0.0f;
    for (const Medida& d : medidas) {
        total += d.ancho;
    }
    // n openings have n - 1 gaps. For doors the total is 1.0 + 1.5 + 2.0 + 2 × 1.1 = 6.7; for
    // windows it is 4.36 + 3 × 0.9 = 7.06.
    total += hueco_entre * f(static_cast<int>(medidas.size()) - 1);
    std::vector<float> desvios;
    // Offsets are centres measured from the row's middle. Windows start at -3.53, so the first
    // centre is -3.53 + 0.35 = -3.18; doors give -2.85, -0.5 and 2.35.
    float h = -total / 2.0f;
    for (const Medida& d : medidas) {
        desvios.push_back(h + d.ancho / 2.0f);
        h = h + d.ancho + hueco_entre;
    }

    // Places the row on the line z = 2.75, centred on x0. Doors always get sill 0.
    const auto fila = [&](float x0, float alfeizar) {
        std::vector<casas::Hueco> huecos;
        for (std::size_t i = 0; i < medidas.size(); ++i) {
            huecos.push_back(r::hueco({x0 + desvios[i], 2.75f}, ventanas ? alfeizar : 0.0f,
                                      ventanas, medidas[i].tamano));
        }
        return huecos;
    };
    Mundo m = nuevo();
    // Both houses are 10.5 m wide and centred on x = -12 and x = 12, so each row runs along the
    // middle of the north side, 0.25 m in.
    m.poner_edificio(r::casa({{{-17.25f, -3.0f}, {-6.75f, -3.0f}, {-6.75f, 3.0f}, {-17.25f, 3.0f}}},
                             81, 3.4f, 40.0f, fila(-12.0f, 0.9f)));
    casas::Edificio desnuda =
        r::casa({{{6.75f, -3.0f}, {17.25f, -3.0f}, {17.25f, 3.0f}, {6.75f, 3.0f}}}, 82, 3.4f, 40.0f,
                fila(12.0f, 0.9f));
    desnuda.sin_revoco = true;
    m.poner_edificio(std::move(desnuda));

    constexpr float R = 3.2f;
    casas::Edificio torre = r::lazo_con_tejado(r::circulo({0.0f, 0.0f}, R), 83, 7.5f);
    for (std::size_t i = 0; i < medidas.size(); ++i) {
        // Dividing the offset by R turns arc length into angle, so openings keep their spacing
        // along the wall. Offset 0 lands at (0, 3.2), and negative offsets go to negative x,
        // matching the houses' left-to-right order.
        const float a = PI / 2.0f - desvios[i] / R;
        torre.huecos.push_back(r::hueco(R * vec2(std::cos(a), std::sin(a)), ventanas ? 1.2f : 0.0f,
                                        ventanas, medidas[i].tamano));
    }
    m.poner_edificio(std::move(torre));
    m.regenerar_todo();
    return m;
}

// Places three houses and five round towers in an east-west line, the last two with
// Remate::Almenas. With demo, four drags then join neighbours after the first generation.
Mundo Mundo::corredores(bool demo) {
    Mundo m = nuevo();
    m.poner_edificio(r::casa({{{-40.0f, -3.0f}, {-33.0f, -3.0f}, {-33.0f, 3.0f}, {-40.0f, 3.0f}}},
                             201, 2.8f, 40.0f));
    m.poner_edificio(r::casa({{{-26.0f, -2.5f}, {-20.0f, -2.5f}, {-20.0f, 4.0f}, {-26.0f, 4.0f}}},
                             202, 3.0f, 40.0f));
    m.poner_edificio(r::casa({{{-14.0f, -3.0f}, {-7.0f, -3.0f}, {-7.0f, 3.0f}, {-14.0f, 3.0f}}},
                             203, 2.8f, 40.0f));
    struct Torre {
        std::uint64_t semilla;
        vec2 centro;
        float radio, alto;
        casas::Remate remate;
    };
    const std::array<Torre, 5> torres{{
        {204, {1.0f, 0.5f}, 2.3f, 8.0f, casas::Remate::Ninguno},
        {205, {10.0f, 0.0f}, 2.4f, 11.0f, casas::Remate::Ninguno},
        {206, {20.0f, 1.5f}, 2.2f, 10.0f, casas::Remate::Ninguno},
        {207, {30.0f, 0.0f}, 2.4f, 10.0f, casas::Remate::Almenas},
        {208, {40.0f, 1.0f}, 2.4f, 9.0f, casas::Remate::Almenas},
    }};
    for (const Torre& t : torres) {
        casas::Edificio e = r::lazo_con_tejado(r::circulo(t.centro, t.radio), t.semilla, t.alto);
        e.remate = t.remate;
        m.poner_edificio(std::move(e));
    }
    // Generation happens before the drags, so the first history step holds the eight buildings and
    // each drag adds one more.
    m.regenerar_todo();
    if (demo) {
        // Four house drags from inside one building to inside the next one east, each drawn as a
        // connecting wing and released (one undo step each), as the house tool draws them.
        const std::array<std::pair<vec2, vec2>, 4> alas{{
            {{-35.0f, 0.5f}, {-24.0f, 1.0f}},
            {{-9.0f, 0.0f}, {1.0f, 0.5f}},
            {{10.0f, 0.0f}, {20.0f, 1.5f}},
            {{30.0f, 0.0f}, {40.0f, 1.0f}},
        }};
        for (const auto& [desde, hasta] : alas) {
            // Each drag opens at desde, moves in ten equal steps and is closed by terminar_casa.
            m.empezar_casa(desde, 0.0f);
            for (int k = 1; k <= 10; ++k) {
                const float t = static_cast<float>(k) / 10.0f;
                m.arrastrar_casa(desde * (1.0f - t) + hasta * t); // the tenth is `hasta` itself
            }
            m.terminar_casa();
        }
    }
    // This runs in both modes, so neither returns with a selection.
    m.seleccionar(std::nullopt);
    return m;
}

// Places buildings meant to meet: a house with a tower over its corner, a gabled long box with a
// tower over its north side, two houses sharing the side x = 11, and two houses overlapping into
// an L.
Mundo Mundo::uniones() {
    Mundo m = nuevo();
    m.poner_edificio(r::casa({{{-27.0f, -3.0f}, {-19.0f, -3.0f}, {-19.0f, 3.0f}, {-27.0f, 3.0f}}},
                             101, 3.0f, 40.0f,
                             {r::puerta({-24.0f, 2.75f}), r::ventana({-21.5f, 2.75f}, 1.0f)}));
    // With centre (-19.2, 2.4) and radius 2.2, the tower reaches over the house's corner at (-19,
    // 3).
    casas::Edificio torre = r::lazo_con_tejado(r::circulo({-19.2f, 2.4f}, 2.2f), 102, 8.0f);
    // The window sits on the circle's +z point, 2.2 m north of its centre.
    torre.huecos = {r::ventana({-19.2f, 4.6f}, 4.5f)};
    m.poner_edificio(std::move(torre));

    const std::vector<vec2> rectangulo{
        {-9.0f, -2.5f}, {-1.0f, -2.5f}, {-1.0f, 2.5f}, {-9.0f, 2.5f}};
    casas::Edificio largo = r::lazo_con_tejado(rectangulo, 103, 3.2f);
    largo.pinones_en_los_cortos();
    r::pendiente_de_cubierta(largo);
    m.poner_edificio(std::move(largo));
    // The centre is 0.1 m beyond the box's north side, so the tower stands about half over the
    // box.
    m.poner_edificio(r::lazo_con_tejado(r::circulo({-5.0f, 2.6f}, 1.9f), 104, 6.5f));

    m.poner_edificio(
        r::casa({{{5.0f, -3.0f}, {11.0f, -3.0f}, {11.0f, 3.0f}, {5.0f, 3.0f}}}, 105, 2.6f, 40.0f));
    m.poner_edificio(r::casa({{{11.0f, -2.5f}, {16.0f, -2.5f}, {16.0f, 2.5f}, {11.0f, 2.5f}}}, 106,
                             4.4f, 40.0f));
    // Houses 107 and 108 overlap on x 26 to 30 and z -3 to 1.
    m.poner_edificio(r::casa({{{21.0f, -3.0f}, {30.0f, -3.0f}, {30.0f, 1.0f}, {21.0f, 1.0f}}}, 107,
                             2.8f, 40.0f));
    m.poner_edificio(r::casa({{{26.0f, -3.0f}, {30.0f, -3.0f}, {30.0f, 6.0f}, {26.0f, 6.0f}}}, 108,
                             2.8f, 40.0f));
    m.regenerar_todo();
    return m;
}

} // namespace tarvel::mundo
