#include "caminos/caminos.hpp"
#include "motor/mates.hpp"
#include "vallas/generar.hpp"
#include "vallas/vallas_test.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace vallas {
namespace {

using motor::piezas::Pieza;
using namespace prueba;

std::size_t postes(const Generado& g) {
    return cuantas(g, Familia::Poste) + cuantas(g, Familia::PosteCancela);
}

// Every piece finite with a unit rotation and a positive size.
void sana(const Generado& g) {
    for (const Pieza& p : g.piezas) {
        for (int a = 0; a < 3; ++a) {
            ASSERT_TRUE(std::isfinite(p.posicion[a]));
            ASSERT_GT(p.escala[a], 0.0f);
        }
        ASSERT_NEAR(glm::length(p.rotacion), 1.0f, 1e-5f);
        ASSERT_LT(p.variante, kit::VARIANTES);
    }
}

// The end of a rail near `punto` (its own axis, both ends tried), less the sideways shift.
float vuelo_sobre(const Pieza& riel, const Pieza& poste, float grueso) {
    const glm::vec3 X = motor::mates::rotar(riel.rotacion, {1.0f, 0.0f, 0.0f});
    const glm::vec3 eje = motor::mates::rotar(poste.rotacion, {0.0f, 1.0f, 0.0f});
    float mejor = motor::mates::MAX;
    for (const float lado : {-0.5f, 0.5f}) {
        const glm::vec3 e = riel.posicion + lado * riel.escala.x * X - poste.posicion;
        const glm::vec3 fuera = e - eje * glm::dot(e, eje);
        mejor = std::min(mejor, glm::length(fuera));
    }
    return std::sqrt(mejor * mejor - 0.03f * 0.03f) - grueso / 2.0f;
}

TEST(Generar, VallaAbiertaSinCaminos) {
    const Generado g = generar(recta(12.0f), sin_camino);
    sana(g);
    const std::size_t n = postes(g);
    ASSERT_GE(n, 6u);
    EXPECT_EQ(cuantas(g, Familia::PosteCancela), 0u);
    EXPECT_EQ(cuantas(g, Familia::Travesano), 2 * (n - 1));
    EXPECT_EQ(cuantas(g, Familia::Tabla), 0u);
    // One ground circle (x, z, radius) per post, in order, posts at both ends, bays of 0.8 to
    // 2.15 m (the last one up to 2.15 + 0.54 m).
    ASSERT_EQ(g.postes.size(), n);
    EXPECT_NEAR(g.postes.front().x, 0.0f, 1e-4f);
    EXPECT_NEAR(g.postes.back().x, 12.0f, 1e-4f);
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_NEAR(g.postes[i].y, 0.0f, 1e-5f);
        EXPECT_FLOAT_EQ(g.postes[i].z, g.piezas[i].escala.x / 2.0f);
        if (i > 0) {
            EXPECT_GT(g.postes[i].x - g.postes[i - 1].x, 0.8f);
            EXPECT_LT(g.postes[i].x - g.postes[i - 1].x, 2.7f);
        }
    }
    // The rails of the first and last bays pass the end posts by 5 to 14 cm.
    const auto vuelo = [&](std::size_t riel, std::size_t poste) {
        return vuelo_sobre(g.piezas[riel], g.piezas[poste], g.piezas[poste].escala.x);
    };
    const std::size_t fin = g.piezas.size() - 2;
    for (const std::size_t k : {n, n + 1}) {
        EXPECT_GE(vuelo(k, 0), 0.05f - 0.004f) << k;
        EXPECT_LE(vuelo(k, 0), 0.14f + 0.004f) << k;
    }
    for (const std::size_t k : {fin, fin + 1}) {
        EXPECT_GE(vuelo(k, n - 1), 0.05f - 0.004f) << k;
        EXPECT_LE(vuelo(k, n - 1), 0.14f + 0.004f) << k;
    }
}

// A run never ends on a bay much shorter than the one before it: the second to last post moves
// to the middle of its neighbours instead.
TEST(Generar, SinVanoCortoAlFinal) {
    int movidos = 0;
    for (std::uint64_t semilla = 1; semilla <= 40; ++semilla) {
        const float largo = 5.0f + 0.37f * static_cast<float>(semilla);
        const Generado g = generar(recta(largo, semilla), sin_camino);
        const std::size_t n = g.postes.size();
        ASSERT_GE(n, 3u) << semilla;
        const float ultimo = g.postes[n - 1].x - g.postes[n - 2].x;
        const float antes = g.postes[n - 2].x - g.postes[n - 3].x;
        if (std::abs(ultimo - antes) < 1e-3f)
            ++movidos;
        else
            EXPECT_GE(ultimo, 0.7f * antes - 1e-3f) << semilla;
        EXPECT_GT(ultimo, 0.54f) << semilla;
    }
    EXPECT_GT(movidos, 0);
}

// Rails per bay: three when the mean fence height of the bay's posts is above 1.2.
TEST(Generar, DosOTresTravesanosPorVano) {
    for (const auto& [alto, por_vano] :
         {std::pair{0.8f, 2u}, std::pair{1.2f, 2u}, std::pair{1.2001f, 3u}, std::pair{1.6f, 3u}}) {
        const Generado g = generar(recta(9.0f, 3, alto), sin_camino);
        EXPECT_EQ(cuantas(g, Familia::Travesano), por_vano * (postes(g) - 1)) << alto;
    }
    // A fence rising from 1.0 to 1.5 changes from two rails to three along the way.
    Valla v = recta(12.0f);
    v.alturas = {1.0f, 1.5f};
    const Generado g = generar(v, sin_camino);
    const std::size_t n = postes(g);
    EXPECT_GT(cuantas(g, Familia::Travesano), 2 * (n - 1));
    EXPECT_LT(cuantas(g, Familia::Travesano), 3 * (n - 1));
}

// Gate widths: the path covers samples from 9.6 to 10.45 (or 8.6 to 11.45), so the opening is
// 0.85 + 0.4 wide and 1.02 (3.02) m between the inset hinges.
TEST(Generar, HojasYTablasDeLaCancela) {
    const Generado una = generar(recta(20.0f), franja(9.58f, 10.47f));
    sana(una);
    EXPECT_EQ(hojas(una), 1u);
    EXPECT_EQ(tablas(una), 7u);
    const Generado dos = generar(recta(20.0f), franja(8.58f, 11.47f));
    EXPECT_EQ(hojas(dos), 2u);
    EXPECT_EQ(tablas(dos), 20u);

    // Two gate posts beside the opening, standing about 0.2 m above the line posts.
    EXPECT_EQ(cuantas(una, Familia::PosteCancela), 2u);
    float alto_linea = 0.0f, alto_cancela = 0.0f;
    for (const Pieza& p : una.piezas) {
        if (familia(p) == Familia::Poste) alto_linea = std::max(alto_linea, p.escala.y);
        if (familia(p) == Familia::PosteCancela) alto_cancela = std::max(alto_cancela, p.escala.y);
    }
    EXPECT_GT(alto_cancela, alto_linea + 0.05f);
    // No post stands in the opening; the leaves do, the boards 1.1·0.95 m tall.
    for (const glm::vec3& c : una.postes) EXPECT_FALSE(c.x > 9.45f && c.x < 10.55f) << c.x;
    for (const Pieza& p : una.piezas)
        if (familia(p) == Familia::Tabla) {
            EXPECT_GT(p.posicion.x, 9.45f);
            EXPECT_LT(p.posicion.x, 10.6f);
        }
}

// Pieces come run by run, posts before rails, and the gates last.
TEST(Generar, OrdenDeLasPiezas) {
    const Generado g = generar(recta(20.0f), franja(9.58f, 10.47f));
    std::string orden;
    for (const Pieza& p : g.piezas) {
        const char c = familia(p) == Familia::Travesano ? 'R'
                       : familia(p) == Familia::Tabla   ? 'H'
                                                        : 'P';
        if (orden.empty() || orden.back() != c) orden += c;
    }
    EXPECT_EQ(orden, "PRPRH");
    EXPECT_EQ(g.postes.size(), postes(g));
}

// Where the path stretches lie decides the openings.
TEST(Generar, AberturasSegunLosCaminos) {
    struct Caso {
        const char* que;
        std::vector<std::pair<float, float>> franjas;
        std::size_t hojas;
        float primer_poste, ultimo_poste; // x of the first and last post
    };
    const Caso casos[] = {
        {"too narrow to open", {{5.0f, 5.2f}}, 0, 0.0f, 12.0f},
        {"two crossings 0.5 m apart make one", {{4.0f, 4.6f}, {5.1f, 5.6f}}, 1, 0.0f, 12.0f},
        {"two crossings 0.7 m apart make two", {{3.0f, 3.6f}, {4.3f, 4.9f}}, 2, 0.0f, 12.0f},
        {"at the start: the fence begins after it", {{0.5f, 1.5f}}, 0, 1.7f, 12.0f},
        {"at the end: the fence stops before it", {{10.6f, 11.4f}}, 0, 0.0f, 10.4f},
        {"over all of it", {{0.5f, 11.5f}}, 0, -1.0f, -1.0f},
    };
    for (const Caso& k : casos) {
        const muros::Sonda sonda = [&](glm::vec2 p) {
            for (const auto& [a, b] : k.franjas)
                if (p.x >= a && p.x <= b) return 1.0f;
            return 0.0f;
        };
        const Generado g = generar(recta(12.0f), sonda);
        sana(g);
        EXPECT_EQ(hojas(g), k.hojas) << k.que;
        if (k.primer_poste < 0.0f) {
            EXPECT_TRUE(g.vacio()) << k.que;
            continue;
        }
        ASSERT_FALSE(g.postes.empty()) << k.que;
        float lo = motor::mates::MAX, hi = -motor::mates::MAX;
        for (const glm::vec3& c : g.postes) lo = std::min(lo, c.x), hi = std::max(hi, c.x);
        EXPECT_NEAR(lo, k.primer_poste, 0.06f) << k.que;
        EXPECT_NEAR(hi, k.ultimo_poste, 0.06f) << k.que;
    }
}

TEST(Generar, VallaCerradaSinCaminos) {
    const Generado g = generar(redonda(5.0f), sin_camino);
    sana(g);
    const std::size_t n = postes(g);
    ASSERT_GE(n, 12u);
    // One circle per placed post, the seam post once: no two circles in one place.
    ASSERT_EQ(g.postes.size(), n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            EXPECT_GT(glm::distance(glm::vec2(g.postes[i]), glm::vec2(g.postes[j])), 0.5f);
    // As many bays as posts round the loop, and the first post at the curve's first point.
    EXPECT_EQ(cuantas(g, Familia::Travesano), 2 * n);
    EXPECT_NEAR(g.postes[0].x, 5.0f, 0.05f);
    EXPECT_NEAR(g.postes[0].y, 0.0f, 0.05f);
}

// A path along x crossing a loop on its +x side, 1 m wide.
const muros::Sonda cruce = [](glm::vec2 p) {
    return p.x > 0.0f && std::abs(p.y) <= 0.5f ? 1.0f : 0.0f;
};

// A loop crossed by one path starts on the far side of it, so the seam is not beside the gate.
TEST(Generar, LaCosturaSeAlejaDelCamino) {
    const Generado g = generar(redonda(5.0f), cruce);
    sana(g);
    EXPECT_EQ(hojas(g), 1u);
    EXPECT_EQ(cuantas(g, Familia::PosteCancela), 2u);
    EXPECT_LT(g.postes[0].x, -4.8f);
    EXPECT_EQ(g.postes.size(), postes(g));
}

// Painting a path across a fence opens a gate there; erasing it closes the fence again.
TEST(Generar, UnCaminoPintadoAbreYBorradoCierra) {
    caminos::Caminos grid = caminos::Caminos::nuevo(160.0f, 0.125f);
    const muros::Sonda sonda = [&](glm::vec2 p) { return grid.en(p.x, p.y); };
    const Valla v = Valla::por({{-10.0f, 0.0f}, {10.0f, 0.0f}}, 11, 1.1f);
    const Generado antes = generar(v, sonda);
    EXPECT_EQ(hojas(antes), 0u);

    for (int k = 0; k <= 50; ++k)
        grid.pintar(false, 0.3f, -5.0f + 0.2f * static_cast<float>(k), 0.8f);
    const Generado con = generar(v, sonda);
    EXPECT_EQ(hojas(con), 1u);
    EXPECT_EQ(cuantas(con, Familia::PosteCancela), 2u);
    for (const Pieza& p : con.piezas) {
        if (familia(p) == Familia::Tabla) {
            EXPECT_NEAR(p.posicion.x, 0.3f, 0.8f);
        }
    }
    for (const glm::vec3& c : con.postes) EXPECT_GT(std::abs(c.x - 0.3f), 0.6f);

    for (int k = 0; k <= 50; ++k)
        grid.pintar(true, 0.3f, -5.0f + 0.2f * static_cast<float>(k), 1.6f);
    EXPECT_FALSE(grid.zona().has_value());
    EXPECT_EQ(generar(v, sonda), antes);
}

// The same record gives the same bytes; another seed moves posts and colours but not gates.
TEST(Generar, DeterminismoYSemilla) {
    const Valla v = recta(20.0f, 5);
    const muros::Sonda s = franja(9.58f, 10.47f);
    const Generado a = generar(v, s);
    EXPECT_EQ(generar(v, s), a);
    Huella h;
    h.piezas(a.piezas);
    h.bytes(a.postes.data(), a.postes.size() * sizeof(glm::vec3));
    Huella r;
    const Generado b = generar(redonda(5.0f, 99), cruce);
    r.piezas(b.piezas);
    r.bytes(b.postes.data(), b.postes.size() * sizeof(glm::vec3));
    // Pinned: these move only when the fences are meant to change.
    EXPECT_EQ(h.h, 0x5710572c402c23feull);
    EXPECT_EQ(r.h, 0xd6efa5d9c2c46ab9ull);

    const Generado otra = generar(recta(20.0f, 6), s);
    EXPECT_NE(otra.piezas, a.piezas);
    // Gate posts (the thick ones) stand at the same places.
    const auto cancelas = [](const Generado& g) {
        std::vector<glm::vec2> c;
        for (const glm::vec3& p : g.postes)
            if (p.z > 0.08f) c.push_back({p.x, p.y});
        return c;
    };
    EXPECT_EQ(cancelas(otra), cancelas(a));
    EXPECT_EQ(cancelas(a).size(), 2u);
}

// Strokes that are no fence give the empty result, never a hang or a trap.
TEST(Generar, TrazosMalos) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::vector<glm::vec2>> malos = {
        {},
        {{1.0f, 1.0f}},
        {{1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}},
        {{0.0f, 0.0f}, {0.1f, 0.0f}},
        {{0.0f, 0.0f}, {nan, 0.0f}, {5.0f, 0.0f}},
        {{0.0f, 0.0f}, {inf, 3.0f}},
        {{0.0f, 0.0f}, {1.0e30f, -1.0e30f}},
        {{-9.0e5f, 0.0f}, {9.0e5f, 0.0f}},
        {{0.0f, 0.0f}, {3000.0f, 0.0f}},
    };
    for (const std::vector<glm::vec2>& p : malos)
        for (const bool cerrada : {false, true}) {
            Valla v = Valla::por(p, 1, 1.1f);
            v.cerrada = cerrada;
            EXPECT_TRUE(generar(v, sin_camino).vacio()) << p.size() << " " << cerrada;
            EXPECT_TRUE(generar(v, franja(-inf, inf)).vacio());
        }

    // Heights that are not finite read 1.0; negative ones stand at the ground; no probe is no path.
    Valla v = recta(6.0f);
    v.alturas = {nan, -3.0f};
    const Generado g = generar(v, muros::Sonda{});
    sana(g);
    EXPECT_FALSE(g.vacio());
    // A probe that answers NaN reads as no path.
    EXPECT_EQ(generar(recta(6.0f), [](glm::vec2) { return std::nanf(""); }),
              generar(recta(6.0f), sin_camino));
}

// A fence far taller than any fence is the tallest one: its posts stand near their feet and
// nothing reaches higher than that fence's gate posts.
TEST(Generar, AlturasDesmedidasSeAcotan) {
    Valla tope = recta(12.0f);
    tope.alturas.assign(tope.puntos.size(), ALTO_MAXIMO);
    const Generado esperado = generar(tope, franja(5.0f, 6.5f));
    for (const float alto : {1.0e5f, 3.0e5f, 9.0e5f}) {
        SCOPED_TRACE(alto);
        Valla v = recta(12.0f);
        v.alturas.assign(v.puntos.size(), alto);
        const Generado g = generar(v, franja(5.0f, 6.5f));
        sana(g);
        EXPECT_EQ(g, esperado);
        for (const Pieza& p : g.piezas) {
            EXPECT_LE(p.posicion.y, ALTO_MAXIMO);
            EXPECT_LE(std::fabs(p.posicion.z), 0.5f);
        }
    }
}

} // namespace
} // namespace vallas
