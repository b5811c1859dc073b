#include "carpinteria/carpinteria_test.hpp"

#include "carpinteria/carpinteria.hpp"
#include "carpinteria/kit.hpp"
#include "motor/mates.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace carpinteria {
namespace {

using motor::piezas::Pieza;
using prueba::vano_curvo;
using prueba::vano_recto;

constexpr glm::vec2 FUERA{0.0f, 1.0f};

std::size_t contar(const Carpinteria& c, std::uint32_t desde, std::uint32_t hasta) {
    std::size_t n = 0;
    for (const Pieza& p : c.piezas) n += p.variante >= desde && p.variante < hasta;
    return n;
}

TEST(Registro, ClasesColoresYJuntar) {
    EXPECT_EQ(Tamano::de_indice(0), Tamano::Pequena);
    EXPECT_EQ(Tamano::de_indice(1), Tamano::Alta);
    EXPECT_EQ(Tamano::de_indice(2), Tamano::Ancha);
    for (std::size_t i : {3u, 4u, 1000u}) EXPECT_EQ(Tamano::de_indice(i), Tamano::Grande) << i;
    EXPECT_EQ(sizeof(Tamano), 1u);

    EXPECT_EQ(pintura(9), pintura(0));
    EXPECT_NEAR(pintura(0).x, MADERA_LINEAL.x, 1e-6f);
    EXPECT_NEAR(pintura(0).y, MADERA_LINEAL.y, 1e-6f);
    EXPECT_NEAR(pintura(0).z, MADERA_LINEAL.z, 1e-6f);
    const muros::VanoPuesto v = vano_recto(0.0f, 0.8f, 1.0f, 1.0f);
    EXPECT_EQ(ventana(v, 5, 9, Tamano::Pequena, FUERA), ventana(v, 5, 0, Tamano::Pequena, FUERA));

    Carpinteria a = ventana(v, 1, 0, Tamano::Pequena, FUERA);
    const Carpinteria b = puerta(vano_recto(3.0f, 1.0f, 0.0f, 2.0f), 2, 0, Tamano::Pequena, FUERA);
    const Carpinteria a0 = a;
    a.juntar(b);
    ASSERT_EQ(a.piezas.size(), a0.piezas.size() + b.piezas.size());
    EXPECT_EQ(a.piezas.back(), b.piezas.back());
    EXPECT_EQ(a.malla, a0.malla);
}

// Pieces per window, from the rules: frame 4, mullion from 0.55 m, transom for odd classes,
// four casement pieces per pane and casement, lintel without an arch, sill above 0.2 m, and per
// shutter three boards (four pieces when tall, the middle one split) and two or three battens.
TEST(Ventana, CuentaDePiezas) {
    struct Caso {
        const char* nombre;
        muros::VanoPuesto v;
        Tamano tamano;
        std::uint32_t contraventanas;
        std::size_t piezas;
    };
    muros::VanoPuesto arco = vano_recto(0.0f, 0.9f, 1.0f, 0.9f);
    arco.marca_a = true;
    const Caso casos[] = {
        {"clase 0", vano_recto(0.0f, 0.9f, 1.0f, 0.9f), Tamano::Pequena, 2, 25},
        {"clase 1", vano_recto(0.0f, 0.9f, 1.0f, 0.9f), Tamano::Alta, 2, 4 + 1 + 1 + 16 + 2 + 10},
        {"0.54 m", vano_recto(0.0f, 0.54f, 1.0f, 0.9f), Tamano::Pequena, 2, 4 + 4 + 2 + 10},
        {"0.55 m", vano_recto(0.0f, 0.55f, 1.0f, 0.9f), Tamano::Pequena, 2, 4 + 1 + 8 + 2 + 10},
        {"alfeizar 0.2", vano_recto(0.0f, 0.9f, 0.2f, 0.9f), Tamano::Pequena, 2, 24},
        {"alfeizar 0.21", vano_recto(0.0f, 0.9f, 0.21f, 0.9f), Tamano::Pequena, 2, 25},
        {"arco", arco, Tamano::Pequena, 2, 24},
        {"sin contraventanas", vano_recto(0.0f, 0.9f, 1.0f, 0.9f), Tamano::Pequena, 0, 15},
        {"una", vano_recto(0.0f, 0.9f, 1.0f, 0.9f), Tamano::Pequena, 1, 20},
        // Tall shutters: H = t − 0.02 > 1.04.
        {"alta", vano_recto(0.0f, 0.9f, 1.0f, 1.3f), Tamano::Pequena, 2, 15 + 2 * 7},
        // Two leaves: two whole frames, shutters at the outer jambs only.
        {"dos hojas", vano_recto(0.0f, 1.48f, 1.0f, 0.9f, 0.24f), Tamano::Pequena, 2,
         2 * 13 + 2 + 10},
    };
    for (const Caso& c : casos) {
        const Carpinteria r = ventana_con(c.v, 11, 0, c.tamano, c.contraventanas, FUERA);
        EXPECT_EQ(r.piezas.size(), c.piezas) << c.nombre;
        EXPECT_FALSE(r.malla.vacia()) << c.nombre;
    }
    // The short/tall rule at H = 1.04: the frame height t = alto − 0.065 + 0.006.
    auto piezas_contraventana = [](float H) {
        const muros::VanoPuesto v = vano_recto(0.0f, 0.9f, 1.0f, H + 0.02f + 0.059f);
        return ventana_con(v, 3, 0, Tamano::Pequena, 1, FUERA).piezas.size() - 15;
    };
    EXPECT_EQ(piezas_contraventana(1.03f), 5u);
    EXPECT_EQ(piezas_contraventana(1.05f), 7u);
}

// Shutters: one on the side the first draw picks, swung 14°–32° out of the wall, hinged outside
// the jamb; on a two-leaf window a quarter of (width − mullion) wide.
TEST(Ventana, Contraventanas) {
    const muros::VanoPuesto v = vano_recto(0.0f, 0.9f, 1.0f, 0.9f);
    for (std::uint64_t semilla = 0; semilla < 40; ++semilla) {
        const Carpinteria r = ventana_con(v, semilla, 0, Tamano::Pequena, 1, FUERA);
        Carpinteria sin = ventana_con(v, semilla, 0, Tamano::Pequena, 0, FUERA);
        ASSERT_EQ(r.piezas.size(), sin.piezas.size() + 5);
        const float x = r.piezas.back().posicion.x;
        for (std::size_t i = sin.piezas.size(); i < r.piezas.size(); ++i) {
            const Pieza& p = r.piezas[i];
            // Swing: the board's face normal against the wall's.
            const glm::vec3 cara = motor::mates::rotar(p.rotacion, glm::vec3(0, 0, 1));
            const float angulo =
                std::acos(glm::dot(cara, glm::vec3(0, 0, 1))) * 180.0f / 3.14159265f;
            EXPECT_GE(angulo, 13.99f);
            EXPECT_LE(angulo, 32.01f);
            EXPECT_GT(p.posicion.z, 0.25f) << "outside the outer face";
            EXPECT_GT(std::abs(p.posicion.x), 0.45f) << "beside the opening, not over it";
            EXPECT_EQ(p.posicion.x > 0.0f, x > 0.0f) << "one shutter";
        }
    }
    // A 1.48 m window with a 0.24 m mullion: shutters at the outer jambs, 0.31 m wide.
    const muros::VanoPuesto dos = vano_recto(0.0f, 1.48f, 1.0f, 0.9f, 0.24f);
    const Carpinteria r = ventana(dos, 4, 0, Tamano::Pequena, FUERA);
    const Carpinteria sin = ventana_con(dos, 4, 0, Tamano::Pequena, 0, FUERA);
    ASSERT_EQ(r.piezas.size(), sin.piezas.size() + 10);
    for (std::size_t i = sin.piezas.size(); i < r.piezas.size(); ++i) {
        const Pieza& p = r.piezas[i];
        EXPECT_GT(std::abs(p.posicion.x), 0.74f) << i;
        if (p.variante < kit::LISTON)
            EXPECT_FLOAT_EQ(p.escala.x, (0.31f - 0.008f) / 3.0f);
        else
            EXPECT_FLOAT_EQ(p.escala.x, 0.31f - 0.02f);
    }
}

TEST(Puerta, CuentaYClases) {
    const muros::VanoPuesto v = vano_recto(0.0f, 1.0f, 0.0f, 2.0f);
    const Carpinteria p = puerta(v, 9, 2, Tamano::Pequena, FUERA);
    ASSERT_EQ(p.piezas.size(), 13u);
    EXPECT_TRUE(p.malla.vacia());
    EXPECT_EQ(contar(p, kit::LARGA, kit::CORTA), 6u);
    EXPECT_EQ(contar(p, kit::LISTON, kit::MARCO), 3u); // brace and two ledges
    EXPECT_EQ(contar(p, kit::FLEJE, kit::FLEJE + 1), 2u);
    EXPECT_EQ(contar(p, kit::ALDABA, kit::ALDABA + 1), 1u);
    EXPECT_EQ(contar(p, kit::VIGA, kit::FLEJE), 1u);
    // 6 boards 5 mm apart across 1.04 m.
    EXPECT_NEAR(p.piezas[0].escala.x, (1.04f - 5 * 0.005f) / 6.0f, 1e-6f);

    EXPECT_EQ(puerta(v, 9, 2, Tamano::Alta, FUERA), p);
    EXPECT_EQ(puerta(v, 9, 2, Tamano::Ancha, FUERA), porton(v, 9, 2, FUERA));
    EXPECT_EQ(puerta(v, 9, 2, Tamano::Grande, FUERA), porton(v, 9, 2, FUERA));
    muros::VanoPuesto a = v, b = v;
    a.marca_a = true;
    b.marca_b = true;
    EXPECT_EQ(puerta(a, 9, 2, Tamano::Pequena, FUERA), porton(a, 9, 2, FUERA));
    EXPECT_EQ(puerta(b, 9, 2, Tamano::Pequena, FUERA), porton(b, 9, 2, FUERA));
    EXPECT_NE(puerta(v, 10, 2, Tamano::Pequena, FUERA), p);

    // A gate: per leaf its boards, three ledges with straps and two nail rows each, a knocker;
    // the meeting strip on the second leaf; no lintel under the arch.
    const muros::VanoPuesto g = vano_recto(0.0f, 2.0f, 0.0f, 2.2f);
    const Carpinteria q = porton(g, 9, 2, FUERA);
    const float Wl = 1.0f + 0.02f;
    const auto nn = static_cast<std::size_t>(std::floor((Wl - 0.12f) / 0.105f));
    const std::size_t nb = 6; // round(1.02 / 0.17)
    EXPECT_EQ(q.piezas.size(), 2 * (nb + 3 * (2 + 2 * nn) + 1) + 1 + 1);
    EXPECT_EQ(contar(q, kit::CLAVO, kit::CLAVO + 1), 2 * 3 * 2 * nn);
    EXPECT_TRUE(q.malla.vacia());
    muros::VanoPuesto gb = g;
    gb.marca_b = true;
    EXPECT_EQ(porton(gb, 9, 2, FUERA).piezas.size(), q.piezas.size() - 1);

    // A gate leaf 0.2 m wide: three boards, no nails.
    const Carpinteria estrecha = porton(vano_recto(0.0f, 0.36f, 0.0f, 2.0f), 1, 0, FUERA);
    EXPECT_EQ(contar(estrecha, kit::LARGA, kit::CORTA), 6u);
    EXPECT_EQ(contar(estrecha, kit::CLAVO, kit::CLAVO + 1), 0u);
    EXPECT_EQ(contar(estrecha, kit::FLEJE, kit::FLEJE + 1), 6u);
}

// The strap's knuckle (the −X end of its variant) at the hinge edge, the brace's foot there too,
// the knocker on the latch side.
TEST(Puerta, BisagrasYAldaba) {
    const muros::VanoPuesto v = vano_recto(0.0f, 1.0f, 0.0f, 2.0f);
    int lados[2] = {0, 0};
    for (std::uint64_t semilla = 0; semilla < 30; ++semilla) {
        const Carpinteria p = puerta(v, semilla, 0, Tamano::Pequena, FUERA);
        const Pieza& fleje = p.piezas[8];
        ASSERT_EQ(fleje.variante, kit::FLEJE);
        const glm::vec3 nudillo =
            fleje.posicion +
            motor::mates::rotar(fleje.rotacion, glm::vec3(-0.5f * fleje.escala.x, 0, 0));
        const float bisagra = nudillo.x > 0.0f ? 1.0f : -1.0f;
        ++lados[nudillo.x > 0.0f];
        EXPECT_NEAR(std::abs(nudillo.x), 0.495f, 0.01f);
        const Pieza& otro = p.piezas[10];
        const glm::vec3 nudillo2 =
            otro.posicion +
            motor::mates::rotar(otro.rotacion, glm::vec3(-0.5f * otro.escala.x, 0, 0));
        EXPECT_NEAR(nudillo2.x, nudillo.x, 0.02f);
        EXPECT_LT(p.piezas[11].posicion.x * bisagra, 0.0f) << "knocker on the latch side";
        EXPECT_NEAR(std::abs(p.piezas[11].posicion.x), 0.5f - 0.16f, 1e-5f);
        // The brace's lower end is on the hinge side.
        const Pieza& tornapunta = p.piezas[6];
        const glm::vec3 x = motor::mates::rotar(tornapunta.rotacion, glm::vec3(1, 0, 0));
        const glm::vec3 pie = tornapunta.posicion - x * (x.y > 0.0f ? 1.0f : -1.0f) * 0.4f;
        EXPECT_GT(pie.x * bisagra, 0.0f);
    }
    EXPECT_GT(lados[0], 0);
    EXPECT_GT(lados[1], 0);

    // Gates: each leaf's straps have their knuckle at its jamb.
    const Carpinteria g = porton(vano_recto(0.0f, 2.0f, 0.0f, 2.2f), 3, 0, FUERA);
    for (const Pieza& p : g.piezas) {
        if (p.variante != kit::FLEJE) continue;
        const glm::vec3 nudillo =
            p.posicion + motor::mates::rotar(p.rotacion, glm::vec3(-0.5f * p.escala.x, 0, 0));
        EXPECT_GT(std::abs(nudillo.x), 0.95f);
        EXPECT_EQ(nudillo.x > 0.0f, p.posicion.x > 0.0f);
    }
}

// The draws are counted as the rules give them: seven per board, three for the hinge side and
// ledge heights, three for the brace, eight per ledge; for gates three heights, four per ledge
// and strap, five per nail; six per beam of the lintel and sill. The knocker's jitter, drawn after
// all of these, shows the count.
TEST(Puerta, SacasEnSuOrden) {
    auto aldaba = [](muros::azar::Azar a, int saltos) {
        for (int i = 0; i < saltos; ++i) a.sacar();
        const float x = 0.1f * a.unidad() - 0.05f;
        const float y = 0.1f * a.unidad() - 0.05f;
        const float z = 0.1f * a.unidad() - 0.05f;
        return motor::mates::sacudida(x, y, z);
    };
    const glm::quat F = motor::mates::de_marco({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    for (std::uint64_t semilla : {1u, 2u, 3u}) {
        const Carpinteria p =
            puerta(vano_recto(0.0f, 1.0f, 0.0f, 2.0f), semilla, 0, Tamano::Pequena, FUERA);
        const muros::azar::Azar a = muros::azar::Azar::nuevo(semilla);
        const glm::quat q = F * aldaba(a, 6 * 7 + 3 + 3 + 2 * 8);
        EXPECT_NEAR(glm::dot(p.piezas[11].rotacion, q), 1.0f, 1e-6f) << semilla;

        // Gate: leaf 0 of 1.02 m has 6 boards and 8 nails per row.
        const Carpinteria g = porton(vano_recto(0.0f, 2.0f, 0.0f, 2.2f), semilla, 0, FUERA);
        std::size_t k = 0;
        while (g.piezas[k].variante != kit::ALDABA) ++k;
        // Leaf 0 runs from the middle towards −x: its frame turns +Z to (0, 1) as the door's.
        const glm::quat qg = F * aldaba(a, 6 * 7 + 3 + 3 * (4 + 4 + 2 * 8 * 5));
        EXPECT_NEAR(std::abs(glm::dot(g.piezas[k].rotacion, qg)), 1.0f, 1e-6f) << semilla;
    }
    // Lintel and sill: six draws each.
    muros::azar::Azar a = muros::azar::Azar::nuevo(4), b = a;
    const std::vector<Pieza> dos = dintel_y_alfeizar(vano_recto(0.0f, 1.0f, 1.0f, 1.0f), a, FUERA);
    ASSERT_EQ(dos.size(), 2u);
    for (int i = 0; i < 12; ++i) b.sacar();
    EXPECT_EQ(a.estado, b.estado);
}

// Under the round arch the boards rise to fill it: tallest at the middle, plain past R.
TEST(Puerta, TablasBajoElArco) {
    muros::VanoPuesto v = vano_recto(0.0f, 2.0f, 0.0f, 2.0f);
    v.marca_b = true;
    const Carpinteria g = porton(v, 5, 0, FUERA);
    std::vector<Pieza> tablas;
    for (const Pieza& p : g.piezas)
        if (p.variante < kit::CORTA) tablas.push_back(p);
    ASSERT_EQ(tablas.size(), 12u);
    for (int hoja = 0; hoja < 2; ++hoja) {
        const Pieza* h = &tablas[6 * hoja];
        EXPECT_NEAR(h[0].escala.y, 2.01f + 1.01f, 0.013f);
        for (int j = 1; j < 6; ++j) EXPECT_LT(h[j].escala.y, h[j - 1].escala.y + 0.013f);
        EXPECT_GT(h[5].escala.y, 2.01f);
    }
}

// The whole frame box of each kind of opening holds every piece; no wood crosses the glass
// field; glazing lies inside the frame; on a curved wall everything follows the curve.
TEST(Geometria, PiezasEnElVanoYVidrioEnElMarco) {
    struct Caso {
        const char* nombre;
        muros::VanoPuesto v;
        glm::vec2 fuera;
        bool ventana;
        Tamano tamano;
        float radio; // of the wall, 0 when straight
    };
    muros::VanoPuesto arco = vano_recto(0.0f, 2.0f, 0.0f, 2.2f);
    arco.marca_b = true;
    const float a0 = 0.7f;
    const glm::vec2 n_curvo(std::cos(a0), std::sin(a0));
    const Caso casos[] = {
        {"ventana recta", vano_recto(0.0f, 0.9f, 1.0f, 1.0f), FUERA, true, Tamano::Alta, 0.0f},
        {"ventana curva", vano_curvo(4.0f, a0, 0.9f, 1.0f, 1.0f), n_curvo, true, Tamano::Pequena,
         4.0f},
        {"ventana doble", vano_recto(0.0f, 1.48f, 1.0f, 1.3f, 0.24f), FUERA, true, Tamano::Grande,
         0.0f},
        {"puerta recta", vano_recto(0.0f, 1.0f, 0.0f, 2.0f), FUERA, false, Tamano::Pequena, 0.0f},
        {"puerta curva", vano_curvo(3.0f, a0, 1.0f, 0.0f, 2.0f), n_curvo, false, Tamano::Pequena,
         3.0f},
        {"porton en arco", arco, FUERA, false, Tamano::Grande, 0.0f},
        {"porton curvo", vano_curvo(3.5f, a0, 2.0f, 0.0f, 2.2f), n_curvo, false, Tamano::Ancha,
         3.5f},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const muros::VanoPuesto& v = c.v;
        const Carpinteria r =
            c.ventana ? ventana(v, 21, 3, c.tamano, c.fuera) : puerta(v, 21, 3, c.tamano, c.fuera);
        ASSERT_FALSE(r.piezas.empty());
        const glm::vec2 n = glm::normalize(c.fuera), a(n.y, -n.x);
        // Local coordinates of a world point in the opening frame.
        auto local = [&](glm::vec3 p) {
            const glm::vec2 d = glm::vec2(p.x, p.z) - v.centro;
            return glm::vec3(glm::dot(d, a), p.y, glm::dot(d, n));
        };
        const float sagita = glm::length(v.centro - (v.izquierda + v.derecha) * 0.5f);
        const std::size_t sin_contraventanas =
            c.ventana ? ventana_con(v, 21, 3, c.tamano, 0, c.fuera).piezas.size() : r.piezas.size();
        for (std::size_t i = 0; i < r.piezas.size(); ++i) {
            const Pieza& p = r.piezas[i];
            const bool contraventana = i >= sin_contraventanas;
            // Along the wall: the beams run 8 cm past the jambs (more on a curve); shutters swing
            // out beside the jambs by up to half a leaf.
            const float largo =
                v.ancho / 2.0f + 0.1f + 4.0f * sagita + (contraventana ? 0.5f : 0.0f);
            const float arriba = v.dintel + 0.08f + (v.marca_b ? v.ancho / 2.0f + 0.02f : 0.0f);
            const float hondo_fuera = v.grosor / 2.0f + 0.1f + (contraventana ? 0.4f : 0.0f);
            const float hondo_dentro = v.grosor / 2.0f + 2.0f * sagita + 0.01f;
            for (const glm::vec3& q : prueba::esquinas(p)) {
                const glm::vec3 l = local(q);
                ASSERT_LE(std::abs(l.x), largo) << i;
                ASSERT_GE(l.y, v.alfeizar - 0.065f) << i;
                ASSERT_LE(l.y, arriba) << i;
                ASSERT_LE(l.z, hondo_fuera) << i;
                ASSERT_GE(l.z, -hondo_dentro) << i;
            }
            // On a round wall every piece of a door stands within the wall's thickness.
            if (c.radio > 0.0f && !c.ventana) {
                const float radial = glm::length(glm::vec2(p.posicion.x, p.posicion.z)) - c.radio;
                EXPECT_LE(std::abs(radial), v.grosor / 2.0f) << i;
            }
        }
        if (!c.ventana) continue;
        // Glass: inside the frame's opening, behind the outer face, and no wood through it.
        for (const auto& vert : r.malla.vertices) {
            const glm::vec3 l = local(vert.posicion);
            EXPECT_LE(std::abs(l.x), v.ancho / 2.0f - 0.05f + 2.0f * sagita);
            EXPECT_GE(l.y, v.alfeizar + 0.06f);
            EXPECT_LE(l.y, v.dintel - 0.065f - 0.05f);
            EXPECT_LE(l.z, v.grosor / 2.0f - 0.08f);
            EXPECT_GE(l.z, v.grosor / 2.0f - 0.17f - 2.0f * sagita);
        }
        // Each backing quad (four vertices, then its diamonds) by its corners: the field inside
        // the lead strip is clear of every piece.
        std::size_t cristales = 0;
        const auto& vs = r.malla.vertices;
        for (std::size_t k = 0; k + 3 < vs.size(); ++k) {
            if (vs[k].color != glm::vec3(0.16264722f, 0.11280479f, 0.14731899f)) continue;
            const glm::vec3 medio = (vs[k].posicion + vs[k + 2].posicion) * 0.5f;
            for (int e = 0; e < 5; ++e) {
                const glm::vec3 q = e == 4 ? medio : medio + 0.8f * (vs[k + e].posicion - medio);
                for (const Pieza& p : r.piezas) ASSERT_FALSE(prueba::dentro(p, q)) << k;
            }
            k += 3;
            ++cristales;
        }
        EXPECT_GE(cristales, 2u);
    }
}

// Nothing for openings that cannot be: zero, negative, non-finite or huge sizes and positions
// give no pieces, never a hang or a non-finite piece.
TEST(Geometria, MedidasImposibles) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float x : {0.0f, -1.0f, nan, inf, -inf, 1e30f, 1e-30f, 40.0f}) {
        SCOPED_TRACE(x);
        std::vector<muros::VanoPuesto> vanos;
        vanos.push_back(vano_recto(0.0f, x, 1.0f, 1.0f));             // width
        vanos.push_back(vano_recto(0.0f, 1.0f, 0.0f, x));             // height
        vanos.push_back(vano_recto(0.0f, 1.0f, x, 1.0f));             // sill
        vanos.push_back(vano_recto(0.0f, 1.0f, 0.0f, 2.0f, 0.0f, x)); // thickness
        vanos.push_back(vano_recto(x, 1.0f, 0.0f, 2.0f));             // position
        vanos.push_back(vano_recto(0.0f, 1.5f, 1.0f, 1.0f, x));       // mullion
        for (const muros::VanoPuesto& v : vanos)
            for (int k = 0; k < 4; ++k) {
                const Tamano t = Tamano::de_indice(static_cast<std::size_t>(k));
                for (const Carpinteria& r : {ventana(v, 1, 0, t, FUERA), puerta(v, 1, 0, t, FUERA),
                                             ventana(v, 1, 0, t, {x, x})}) {
                    EXPECT_LT(r.piezas.size(), 2000u);
                    for (const Pieza& p : r.piezas) {
                        ASSERT_TRUE(std::isfinite(p.posicion.x + p.posicion.y + p.posicion.z));
                        ASSERT_TRUE(glm::all(glm::greaterThan(p.escala, glm::vec3(0.0f))));
                    }
                    for (const auto& vert : r.malla.vertices)
                        ASSERT_TRUE(
                            std::isfinite(vert.posicion.x + vert.posicion.y + vert.posicion.z));
                }
            }
    }
    EXPECT_TRUE(
        ventana(vano_recto(0.0f, 0.0f, 1.0f, 1.0f), 1, 0, Tamano::Pequena, FUERA).piezas.empty());
    EXPECT_TRUE(
        puerta(vano_recto(0.0f, 1.0f, 0.0f, -2.0f), 1, 0, Tamano::Pequena, FUERA).piezas.empty());
    EXPECT_TRUE(porton(vano_recto(0.0f, 1e30f, 0.0f, 2.0f), 1, 0, FUERA).piezas.empty());
    // An unusable normal falls back to (0, 1).
    const muros::VanoPuesto v = vano_recto(0.0f, 0.9f, 1.0f, 1.0f);
    EXPECT_EQ(ventana(v, 1, 0, Tamano::Pequena, {0.0f, 0.0f}),
              ventana(v, 1, 0, Tamano::Pequena, FUERA));
    EXPECT_EQ(puerta(v, 1, 0, Tamano::Pequena, {nan, 1.0f}),
              puerta(v, 1, 0, Tamano::Pequena, FUERA));
}

// The pieces and glass of a varied set of openings, pinned byte for byte.
TEST(Geometria, Huella) {
    prueba::Huella h;
    for (std::uint64_t s = 0; s < 4; ++s) {
        const Tamano t = Tamano::de_indice(s);
        for (const Carpinteria& r :
             {ventana(vano_recto(0.0f, 0.9f, 1.0f, 1.2f), s, s, t, FUERA),
              ventana(vano_curvo(4.0f, 0.3f, 1.48f, 1.0f, 1.0f), s, s, t,
                      {0.95533649f, 0.29552021f}),
              ventana(vano_recto(0.0f, 1.48f, 1.0f, 1.3f, 0.24f), s, s, t, FUERA),
              puerta(vano_recto(0.0f, 1.0f, 0.0f, 2.0f), s, s, t, FUERA),
              porton(vano_curvo(3.5f, 0.3f, 2.0f, 0.0f, 2.2f), s, s, {0.95533649f, 0.29552021f})}) {
            h.piezas(r.piezas);
            h.malla(r.malla);
        }
    }
    EXPECT_EQ(h.h, 15313683933123234669ull);
}

} // namespace
} // namespace carpinteria
