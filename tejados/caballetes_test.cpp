#include "motor/mates.hpp"
#include "tejados/caballetes.hpp"
#include "tejados/plantas_test.hpp"

#include <cmath>
#include <cstring>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace tejados {
namespace {

using Banderas = std::vector<std::uint8_t>;
using motor::piezas::Pieza;

const Paleta PALETA{glm::vec3(0.12f, 0.14f, 0.18f), glm::vec3(0.1f, 0.13f, 0.2f),
                    glm::vec3(0.15f, 0.16f, 0.17f)};

// A 40° cover over `p`, eaves at 3 m, walls 0.5 thick, 0.4 overhang.
Cubierta cubierta(const std::vector<glm::vec2>& p, const Banderas& esquinas,
                  const Banderas& pinones = {}) {
    return Cubierta::alzada_con_vuelo(p, esquinas, pinones, 2, 3.0f, 0.5f, 40.0f, 0.0f, 0.4f)
        .con_semilla(17);
}

bool es_lima(const Caballete& k) {
    return k.desde != k.hasta;
}

std::vector<Pieza> tejas(const Cubierta& c, std::uint64_t semilla, std::uint32_t n = 8) {
    std::vector<Pieza> r;
    poner_caballetes(c, r, semilla, n, PALETA);
    return r;
}

TEST(Caballetes, HastialesYCuatroAguas) {
    const std::vector<glm::vec2> casa = plantas::rectangulo(0, 0, 10, 6);
    // Gables on the short sides: no hips, one ridge 4 cm longer than the skeleton's.
    const Cubierta h = cubierta(casa, {1, 1, 1, 1}, {0, 1, 0, 1});
    ASSERT_EQ(h.esqueleto.cumbreras.size(), 1u);
    const esqueleto::Cumbrera& c = h.esqueleto.cumbreras[0];
    const std::vector<Caballete> k = caballetes(h);
    ASSERT_EQ(k.size(), 1u);
    EXPECT_FALSE(es_lima(k[0]));
    EXPECT_NEAR(glm::distance(k[0].inicio, k[0].fin), glm::distance(c.inicio, c.fin) + 0.04f,
                1e-5f);
    EXPECT_EQ(k[0].desde, c.tiempo);
    EXPECT_EQ(std::pair(k[0].arista_a, k[0].arista_b), std::pair(c.arista_a, c.arista_b));

    // Hips at the four flagged corners, from 3 cm beyond the eaves up to the ridge ends.
    const Cubierta a = cubierta(casa, {1, 1, 1, 1});
    const std::vector<Caballete> l = caballetes(a);
    ASSERT_EQ(l.size(), 5u);
    const float t0 = -0.03f - (a.mitad + a.vuelo);
    const glm::vec2 esquinas[4] = {{0, 0}, {10, 0}, {10, 6}, {0, 6}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(es_lima(l[i]));
        EXPECT_EQ(l[i].desde, t0);
        EXPECT_EQ(l[i].hasta, a.esqueleto.tiempo_final);
        // Along the corner's bisector, √2 × 0.68 outside it.
        EXPECT_NEAR(glm::distance(l[i].inicio, esquinas[i]), std::sqrt(2.0f) * 0.68f, 1e-4f);
        EXPECT_NEAR(std::min(glm::distance(l[i].fin, {3, 3}), glm::distance(l[i].fin, {7, 3})),
                    0.0f, 1e-4f);
        EXPECT_NE(l[i].arista_a, l[i].arista_b);
    }
    EXPECT_FALSE(es_lima(l[4]));
    EXPECT_NEAR(glm::distance(l[4].inicio, l[4].fin), 4.04f, 1e-4f);

    // Without flags a right-angled corner is no hip; the ridge stays.
    const std::vector<Caballete> sin = caballetes(cubierta(casa, {0, 0, 0, 0}));
    ASSERT_EQ(sin.size(), 1u);
    EXPECT_FALSE(es_lima(sin[0]));
}

TEST(Caballetes, LimasEntreEtapasYLimahoyas) {
    // A sharp unflagged corner at (12, 0), 18°, its eaves cut square (the mitre limit): the cut
    // closes first, then the bevel at the origin, each starting a stage, through which the hip
    // from the closed cut goes on as one run.
    const std::vector<glm::vec2> t = {{0.3f, 0}, {12, 0}, {0, 4}, {0, 0.3f}};
    const Cubierta c = cubierta(t, {0, 0, 0, 0});
    ASSERT_EQ(c.esqueleto.etapas.size(), 3u);
    const std::vector<Caballete> k = caballetes(c);
    ASSERT_EQ(k.size(), 1u);
    EXPECT_EQ(k[0].desde, c.esqueleto.etapas[0].hasta);
    EXPECT_EQ(k[0].hasta, c.esqueleto.etapas[2].hasta);
    // Flagged, both ends of the cut carry a hip up from the eaves to where the cut closes, and the
    // corner's hip is cut where the stages meet.
    const std::vector<Caballete> m = caballetes(cubierta(t, {0, 1, 0, 0}));
    ASSERT_EQ(m.size(), 4u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_LT(m[i].desde, 0.0f);
        EXPECT_NEAR(glm::distance(m[i].fin, m[2].inicio), 0.0f, 1e-4f);
        EXPECT_EQ(m[i].hasta, m[2].desde);
    }
    EXPECT_NEAR(glm::distance(m[2].fin, m[3].inicio), 0.0f, 1e-4f);
    EXPECT_EQ(m[2].hasta, m[3].desde);
    EXPECT_EQ(m[3].fin, k[0].fin);

    // An L: no hip starts at the inner corner (4, 3), a valley.
    const Cubierta l =
        cubierta({{0, 0}, {10, 0}, {10, 3}, {4, 3}, {4, 8}, {0, 8}}, {1, 1, 1, 1, 1, 1});
    int limas = 0;
    for (const Caballete& h : caballetes(l)) {
        if (!es_lima(h) || h.desde > 0.0f) continue;
        ++limas;
        EXPECT_GT(glm::distance(h.inicio, {4, 3}), 1.0f);
    }
    EXPECT_EQ(limas, 5);
}

TEST(Caballetes, ParesDeTejas) {
    const Cubierta c = cubierta(plantas::rectangulo(0, 0, 10, 6), {1, 1, 1, 1});
    const std::vector<Pieza> p = tejas(c, 3);
    ASSERT_FALSE(p.empty());
    ASSERT_EQ(p.size() % 2, 0u);
    EXPECT_EQ(p, tejas(c, 3));
    EXPECT_NE(p, tejas(c, 4));
    // Four hips of about 6.2 along the roof and a ridge of 4.04, in caps of about 0.4.
    EXPECT_GT(p.size(), 2u * 60u);
    EXPECT_LT(p.size(), 2u * 80u);
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Pieza& a = p[i];
        EXPECT_GE(a.variante, 8u);
        EXPECT_LT(a.variante, 16u);
        EXPECT_NEAR(glm::length(glm::vec4(a.rotacion.x, a.rotacion.y, a.rotacion.z, a.rotacion.w)),
                    1.0f, 1e-6f);
        EXPECT_GT(a.escala.x, 0.25f);
        EXPECT_LT(a.escala.x, 0.62f);
        EXPECT_NEAR(a.escala.y, 0.03f, 1e-6f); // no apex: full thickness and width
        EXPECT_GE(a.escala.z, 0.22f * 0.95f - 1e-6f);
        EXPECT_LT(a.escala.z, 0.22f * 1.05f + 1e-6f);
        for (int k = 0; k < 3; ++k) ASSERT_TRUE(std::isfinite(a.color[k]) && a.color[k] > 0.0f);
        // Above the roof surface under it.
        EXPECT_GT(a.posicion.y, c.altura(a.posicion.x, a.posicion.z).value());
    }
    // The two slates of a pair share the gap and the middle: the same length along the joint.
    for (std::size_t i = 0; i < p.size(); i += 2) EXPECT_EQ(p[i].escala.x, p[i + 1].escala.x);

    // The ridge's caps come last: they run along x, one on each face of the ridge at z = 3.
    const Pieza& a = p[p.size() - 2];
    const Pieza& b = p[p.size() - 1];
    EXPECT_NEAR(a.posicion.x, b.posicion.x, 1e-3f);
    EXPECT_LT((a.posicion.z - 3.0f) * (b.posicion.z - 3.0f), 0.0f);
    for (const Pieza* q : {&a, &b}) {
        const glm::vec3 largo = motor::mates::rotar(q->rotacion, {1, 0, 0});
        EXPECT_GT(std::fabs(largo.x), 0.99f);
        const glm::vec3 grueso = motor::mates::rotar(q->rotacion, {0, 1, 0});
        EXPECT_GT(grueso.y, 0.5f);
    }

    // A kit without base variants: every cap is variant 0.
    for (const Pieza& q : tejas(c, 3, 0)) EXPECT_EQ(q.variante, 0u);
}

TEST(Caballetes, HaciaElApiceSeEstrechan) {
    // A square pyramid: four hips meeting at the tip, where the caps narrow and thin.
    const Cubierta c = cubierta(plantas::rectangulo(0, 0, 6, 6), {1, 1, 1, 1});
    ASSERT_TRUE(c.apice().has_value());
    const std::vector<Caballete> k = caballetes(c);
    ASSERT_EQ(k.size(), 4u);
    const std::vector<Pieza> p = tejas(c, 9);
    float estrecha = 1.0f, fina = 1.0f;
    for (const Pieza& q : p) {
        EXPECT_GE(q.escala.z, std::sqrt(0.34f) * 0.22f * 0.95f - 1e-6f);
        EXPECT_GE(q.escala.y, 0.03f * 0.6f - 1e-6f);
        estrecha = std::min(estrecha, q.escala.z);
        fina = std::min(fina, q.escala.y);
    }
    EXPECT_LT(estrecha, 0.22f * 0.8f);
    EXPECT_LT(fina, 0.027f);
}

bool sana(const motor::malla::Malla& m) {
    for (const motor::malla::Vertice& v : m.vertices) {
        for (int k = 0; k < 3; ++k) {
            if (!std::isfinite(v.posicion[k]) || !std::isfinite(v.color[k])) return false;
        }
        if (!(std::fabs(glm::length(v.normal) - 1.0f) < 1e-4f)) return false;
    }
    for (const std::uint32_t i : m.indices) {
        if (i >= m.vertices.size()) return false;
    }
    return true;
}

// Caps, collars and finial sites over every awkward outline: finite, unit rotations, and the same
// bytes when built again.
TEST(Remates, SobreTodaPlanta) {
    for (const plantas::Caso& caso : plantas::casos_robustez()) {
        SCOPED_TRACE(caso.nombre);
        const std::vector<glm::vec2>& p = caso.p;
        Banderas pinones(p.size(), 0);
        for (std::size_t i = 0; i < pinones.size() && pinones.size() <= 40; i += 3) pinones[i] = 1;
        const auto hechos = [&](Cubierta c, punta::RematePunta r) {
            c.remate_punta = r;
            std::vector<Pieza> piezas;
            poner_caballetes(c, piezas, 21, 8, PALETA);
            motor::malla::Malla tablero, hierro;
            for (const esqueleto::Cierre& k : c.puntas_con_collarin()) {
                c.collarin(21, k.punto, k.tiempo).poner(tablero);
            }
            // The finial's site (placing the finial itself does not depend on the outline).
            if (const std::optional<punta::SitioRemate> s = c.sitio_de_remate(21)) {
                hierro.vertices.push_back({s->posicion, s->arriba, glm::vec3(s->escala)});
            }
            return std::tuple(piezas, tablero, hierro);
        };
        for (const std::uint8_t esquinas : {0, 1}) {
            const Cubierta c =
                Cubierta::alzada(p, Banderas(p.size(), esquinas), pinones, 2, 3, 0.5f, 45.0f, 0.3f)
                    .con_semilla(5);
            for (const punta::RematePunta r :
                 {punta::RematePunta::Ninguna, punta::RematePunta::Veleta}) {
                const auto [piezas, tablero, hierro] = hechos(c, r);
                for (const Pieza& q : piezas) {
                    for (int k = 0; k < 3; ++k) {
                        ASSERT_TRUE(std::isfinite(q.posicion[k]) && std::isfinite(q.escala[k]) &&
                                    std::isfinite(q.color[k]));
                    }
                    const glm::vec4 v(q.rotacion.x, q.rotacion.y, q.rotacion.z, q.rotacion.w);
                    ASSERT_NEAR(glm::length(v), 1.0f, 1e-5f);
                }
                ASSERT_TRUE(sana(tablero));
                ASSERT_TRUE(sana(hierro));
                const auto [piezas2, tablero2, hierro2] = hechos(c, r);
                ASSERT_EQ(piezas.size(), piezas2.size());
                ASSERT_TRUE(piezas.empty() || std::memcmp(piezas.data(), piezas2.data(),
                                                          piezas.size() * sizeof(Pieza)) == 0);
                ASSERT_EQ(tablero, tablero2);
                ASSERT_EQ(hierro, hierro2);
            }
        }
    }
}

} // namespace
} // namespace tejados
