#include "arboles/arboles_test.hpp"
#include "arboles/hojas.hpp"
#include "motor/comprobar_test.hpp"

#include <gtest/gtest.h>

namespace arboles::hojas {
namespace {

using prueba::copa_de;
using prueba::esfera;

const paleta::Paleta& VERDE = paleta::PALETAS[0];

void en_rango(const Hoja& h) {
    EXPECT_LE(h.tesela, 3u);
    EXPECT_GE(h.tamano, 0.19f * 0.85f);
    EXPECT_LT(h.tamano, 0.19f * 1.15f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(h.color[i], 0.0f);
        EXPECT_LT(h.color[i], 1.06f);
    }
    EXPECT_GE(h.sombra, 0.0f);
    EXPECT_LE(h.sombra, 1.0f);
    EXPECT_GE(h.fondo, 0.0f);
    EXPECT_LE(h.fondo, 1.0f);
    EXPECT_GE(h.valor, 0.0f);
    EXPECT_LT(h.valor, 2.0f * prueba::PI);
    EXPECT_NEAR(glm::length(h.normal), 1.0f, 1e-5f);
}

// One sphere: every attempt lands, so exactly round(alto²·area·60) cards, each 0.04..0.6 m below
// the surface (and never deeper than 0.6 of the lobe's mean radius).
TEST(Hojas, SobreUnaEsfera) {
    const copa::Copa c = copa_de({esfera({0.0f, 0.7f, 0.0f}, 0.3f)});
    const glm::vec3 pie(2.0f, 0.0f, -1.0f);
    for (const float alto : {2.0f, 4.0f, 8.0f}) {
        const std::vector<Hoja> h = hojas(c, pie, 11, VERDE, alto);
        const auto n = static_cast<std::size_t>(std::lround(alto * alto * c.area * 60.0f));
        ASSERT_EQ(h.size(), n) << alto;
        const glm::vec3 centro = pie + alto * glm::vec3(0.0f, 0.7f, 0.0f);
        for (const Hoja& x : h) {
            en_rango(x);
            EXPECT_EQ(x.centro, centro);
            const float hondo = alto * 0.3f - glm::length(x.posicion - centro);
            EXPECT_GE(hondo, 0.04f - 1e-3f);
            EXPECT_LE(hondo, std::min(0.6f, 0.6f * alto * 0.3f) + 1e-3f);
            // Deeper cards are more covered.
            if (hondo > 0.3f) {
                EXPECT_EQ(x.fondo, 0.0f);
            }
        }
    }
    EXPECT_TRUE(hojas(c, pie, 11, VERDE, 0.0f).empty());
    EXPECT_TRUE(hojas(c, pie, 11, VERDE, NAN).empty());
    EXPECT_TRUE(hojas(c, pie, 11, VERDE, 1e9f).empty());
    EXPECT_TRUE(hojas(copa::Copa(), pie, 11, VERDE, 4.0f).empty());
}

// A lobe buried inside another makes no cards, but its attempts take the same draws: the cards of
// the outer lobe are those it gets when the small lobe lies far away, in the same order.
TEST(Hojas, UnIntentoFallidoTomaSusTiradas) {
    const copa::Copa enterrada = copa_de({esfera({0, 0.7f, 0}, 0.4f), esfera({0, 0.7f, 0}, 0.1f)});
    const copa::Copa aparte = copa_de({esfera({0, 0.7f, 0}, 0.4f), esfera({5, 0.7f, 0}, 0.1f)});
    const std::vector<Hoja> a = hojas(enterrada, {}, 3, VERDE, 4.0f);
    const std::vector<Hoja> b = hojas(aparte, {}, 3, VERDE, 4.0f);
    EXPECT_LT(a.size(), b.size());
    std::vector<Hoja> de_la_grande;
    for (const Hoja& h : b)
        if (h.centro.x == 0.0f) de_la_grande.push_back(h);
    ASSERT_GE(de_la_grande.size(), a.size());
    de_la_grande.resize(a.size());
    EXPECT_EQ(a, de_la_grande);
}

// Generated canopies: at most the asked-for count, every card 0.04..0.6 m inside the canopy
// surface, within a few centimetres (the surface point comes from two Newton steps over
// approximate lobe distances).
TEST(Hojas, CercaDeLaSuperficie) {
    for (std::uint64_t s = 0; s < 12; ++s) {
        const prueba::Crecido c = prueba::crecido(s);
        const float alto = prueba::ALTOS[s % 4];
        const std::vector<Hoja> h = hojas(c.copa, {}, s, VERDE, alto);
        EXPECT_LE(h.size(),
                  static_cast<std::size_t>(std::lround(alto * alto * c.copa.area * 60.0f)));
        EXPECT_GT(h.size(), 100u);
        for (const Hoja& x : h) {
            en_rango(x);
            const float f = alto * c.copa.distancia(x.posicion / alto);
            EXPECT_LT(f, -0.04f + 0.06f) << s;
            EXPECT_GT(f, -0.6f - 0.06f) << s;
        }
    }
}

TEST(Nucleo, CuadriculaPorLobulo) {
    // One sphere: 135 vertices inset by 0.45 m, every vertex used but the seam column's
    // duplicates are still drawn; indices valid, normals unit, the deep tone everywhere.
    const copa::Copa una = copa_de({esfera({0, 0.7f, 0}, 0.3f)});
    const glm::vec3 pie(1.0f, 0.0f, 1.0f);
    const Nucleo n = nucleo(una, pie, VERDE, 6.0f);
    ASSERT_EQ(n.malla.vertices.size(), 135u);
    ASSERT_EQ(n.oclusion.size(), 135u);
    EXPECT_EQ(n.malla.indices.size(), 3u * 2u * 8u * 14u);
    EXPECT_EQ(motor::comprobar::normales_unitarias(n.malla), "");
    const glm::vec3 tono =
        glm::clamp(paleta::oklab_a_lineal(paleta::a_oklab(VERDE.colores[3])), 0.0f, 1.0f);
    for (const motor::malla::Vertice& v : n.malla.vertices) {
        EXPECT_NEAR(glm::length(v.posicion - (pie + glm::vec3(0, 4.2f, 0))), 1.8f - 0.45f, 1e-4f);
        EXPECT_EQ(v.color, tono);
    }
    for (const float o : n.oclusion) {
        EXPECT_GE(o, 0.3f);
        EXPECT_LE(o, 1.0f);
    }
    // A lobe buried in another: its vertices are there, unused, but it adds no triangles.
    const copa::Copa dos = copa_de({esfera({0, 0.7f, 0}, 0.3f), esfera({0, 0.7f, 0}, 0.1f)});
    const Nucleo m = nucleo(dos, pie, VERDE, 6.0f);
    ASSERT_EQ(m.malla.vertices.size(), 270u);
    EXPECT_EQ(m.malla.indices.size(), n.malla.indices.size());
    for (std::size_t i = 135; i < 270; ++i) {
        EXPECT_EQ(m.oclusion[i], 0.0f);
        EXPECT_EQ(m.malla.vertices[i].normal, glm::vec3(0, 1, 0));
    }
    // Generated canopies: 135 vertices a lobe, valid indices, unit normals.
    for (std::uint64_t s = 0; s < 10; ++s) {
        const prueba::Crecido c = prueba::crecido(s);
        const Nucleo k = nucleo(c.copa, {}, VERDE, 4.0f);
        EXPECT_EQ(k.malla.vertices.size(), 135u * c.copa.bultos.size());
        EXPECT_EQ(motor::comprobar::indices_validos(k.malla), "");
        EXPECT_EQ(motor::comprobar::normales_unitarias(k.malla), "");
    }
}

// Each lobe's core is a closed shell seen from outside: every triangle of it faces away from the
// lobe's centre, also where the inset is deep for the lobe's curvature (near the poles of a tall
// or small lobe), where pushing the surface in along its normals folded it over.
TEST(Nucleo, SinPliegues) {
    int vueltos = 0;
    for (std::uint64_t s = 0; s < 60; ++s) {
        const prueba::Crecido c = prueba::crecido(s);
        for (const float alto : {2.5f, 3.0f, 4.5f, 6.0f, 8.0f}) {
            const Nucleo k = nucleo(c.copa, {}, VERDE, alto);
            const std::vector<motor::malla::Vertice>& v = k.malla.vertices;
            for (std::size_t t = 0; t + 2 < k.malla.indices.size(); t += 3) {
                const glm::vec3 a = v[k.malla.indices[t]].posicion;
                const glm::vec3 b = v[k.malla.indices[t + 1]].posicion;
                const glm::vec3 d = v[k.malla.indices[t + 2]].posicion;
                const glm::vec3 n = glm::cross(b - a, d - a);
                const float l = glm::length(b - a) + glm::length(d - a) + glm::length(d - b);
                if (glm::length(n) < 1e-3f * l * l) continue; // a pole's sliver
                const glm::vec3 centro = alto * c.copa.bultos[k.malla.indices[t] / 135].centro;
                if (glm::dot(n, (a + b + d) / 3.0f - centro) <= 0.0f) {
                    ++vueltos;
                    ADD_FAILURE() << "seed " << s << " height " << alto << ": triangle " << t / 3
                                  << " faces its lobe's centre";
                }
                if (vueltos > 5) return;
            }
        }
    }
}

TEST(Paleta, OklchYOklab) {
    EXPECT_STREQ(paleta::PALETAS[0].nombre, "verde");
    EXPECT_STREQ(paleta::PALETAS[1].nombre, "rosa crema");
    EXPECT_EQ(&paleta::de(2), &paleta::PALETAS[0]);
    EXPECT_EQ(&paleta::de(255), &paleta::PALETAS[0]);
    EXPECT_EQ(&paleta::de(1), &paleta::PALETAS[1]);
    // White and black are fixed points of the published matrices.
    const glm::vec3 blanco = paleta::oklab_a_lineal({1.0f, 0.0f, 0.0f});
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(blanco[i], 1.0f, 1e-4f);
    EXPECT_EQ(paleta::oklab_a_lineal({0.0f, 0.0f, 0.0f}), glm::vec3(0.0f));
    const glm::vec3 lab = paleta::a_oklab({0.7f, 0.1f, 90.0f});
    EXPECT_NEAR(lab.y, 0.0f, 1e-6f);
    EXPECT_NEAR(lab.z, 0.1f, 1e-6f);
    const glm::vec3 girado = paleta::girar_tono(lab, 90.0f);
    EXPECT_NEAR(girado.y, -0.1f, 1e-6f);
    EXPECT_NEAR(girado.z, 0.0f, 1e-6f);
    EXPECT_EQ(girado.x, 0.7f);
}

TEST(ColorEn, MezclaEnOklab) {
    const glm::vec3 hondo =
        glm::clamp(paleta::oklab_a_lineal(paleta::a_oklab(VERDE.colores[3])), 0.0f, 1.0f);
    muros::azar::Azar a = muros::azar::Azar::nuevo(1);
    for (int i = 0; i < 50; ++i) {
        const glm::vec3 p(a.unidad(), a.unidad(), a.unidad());
        // k = 1 is the deep tone whatever the noise and the turn.
        const glm::vec3 d = color_en(VERDE, p, 7, 25.0f, 1.0f) - hondo;
        EXPECT_LT(glm::length(d), 1e-5f);
        const glm::vec3 c = color_en(paleta::PALETAS[1], p, 7, -9.0f, 0.3f);
        for (int j = 0; j < 3; ++j) {
            EXPECT_GE(c[j], 0.0f);
            EXPECT_LE(c[j], 1.0f);
        }
    }
    // Greens are green, the pink palette is warm.
    const glm::vec3 verde = color_en(VERDE, {0.1f, 0.5f, 0.2f}, 3, 0.0f, 0.0f);
    EXPECT_GT(verde.g, verde.r);
    EXPECT_GT(verde.g, verde.b);
    const glm::vec3 rosa = color_en(paleta::PALETAS[1], {0.1f, 0.5f, 0.2f}, 3, 0.0f, 0.0f);
    EXPECT_GT(rosa.r, rosa.b);
}

TEST(Ejes, EnElPlanoDeLaCartaYColgando) {
    muros::azar::Azar a = muros::azar::Azar::nuevo(2);
    for (int i = 0; i < 200; ++i) {
        Hoja h;
        h.centro = {0.0f, 3.0f, 0.0f};
        h.posicion = h.centro + 1.2f * prueba::esfera({}, 1.0f).punto(copa::direccion(a));
        h.normal = glm::normalize(h.posicion - h.centro);
        h.tamano = 0.2f;
        const auto [u, v] = h.ejes();
        EXPECT_NEAR(glm::length(u), 0.2f, 1e-5f);
        EXPECT_NEAR(glm::length(v), 0.2f, 1e-5f);
        EXPECT_NEAR(glm::dot(u, v), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(u, h.normal), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(v, h.normal), 0.0f, 1e-5f);
        // u = n × v: v × u lies along the normal.
        EXPECT_GT(glm::dot(glm::cross(v, u), h.normal), 0.0f);
        // Hanging: w = −v leans down from the outward direction, turned by at most 0.5 rad.
        if (std::fabs(h.normal.y) < 0.5f) {
            EXPECT_LT(-v.y, 0.0f);
        }
    }
    // A card on top whose outward direction lies along its normal falls back to a fixed axis.
    Hoja arriba;
    arriba.centro = {0, 0, 0};
    arriba.posicion = {0, 1, 0};
    arriba.normal = {0, 1, 0};
    arriba.tamano = 0.1f;
    const auto [u, v] = arriba.ejes();
    EXPECT_NEAR(glm::length(u), 0.1f, 1e-6f);
    EXPECT_NEAR(glm::length(v), 0.1f, 1e-6f);
    EXPECT_NEAR(v.y, 0.0f, 1e-6f);
}

TEST(ColorExportar, LuzYSombra) {
    Hoja h;
    h.color = {0.3f, 0.5f, 0.2f};
    h.sombra = 0.4f;
    const glm::vec3 sol(-0.5519352f, 0.6422518f, 0.53186476f);
    h.normal = -sol;
    const glm::vec3 lejos = color_exportar(h);
    for (int i = 0; i < 3; ++i) EXPECT_GE(lejos[i], h.color[i] * (1.0f - 0.35f * h.sombra) - 1e-6f);
    h.normal = sol;
    h.sombra = 0.0f;
    const glm::vec3 cara = color_exportar(h);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(cara[i], std::min(h.color[i] * 1.15f / 0.7f, 1.0f));
    EXPECT_EQ(cara.y, 0.5f * 1.15f / 0.7f > 1.0f ? 1.0f : cara.y);
}

} // namespace
} // namespace arboles::hojas
