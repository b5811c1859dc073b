#include "motor/mates.hpp"
#include "muros/generar.hpp"
#include "muros/kit.hpp"
#include "muros/muros_test.hpp"
#include "muros/revocar.hpp"
#include "muros/tramo.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <utility>
#include <vector>

namespace muros {
namespace {

using namespace prueba;
using motor::malla::Malla;
using motor::malla::Vertice;
using motor::piezas::Pieza;

// Runs every phase of `t` before the plaster.
void hasta_el_revoco(Tramo& t) {
    ASSERT_TRUE(t.hasta(Fase::rellenar));
}

// The building side of these tests, seed 1, with its plaster on side `fuera`.
Muro lado_revocado(float largo, float alto, float fuera = 1.0f) {
    Muro m = lado_de_casa(largo, alto);
    m.fuera = fuera;
    m.semilla = 1;
    return m;
}

// A window along the test sides; `parteluz` above 0 gives it a mullion that wide.
Vano ventana(float x, float ancho, float alfeizar, float alto, float parteluz = 0.0f) {
    Vano v = vano({x, 0.0f}, ancho, alfeizar, alto);
    v.valor_b = parteluz;
    return v;
}

TEST(Revocar, SoloUnLadoDeFueraConTopeLlevaRevoco) {
    Muro libre = Muro::por({{0, 0}, {6, 0}}, 4, 2.5f);
    Muro cerrado_libre = Muro::por({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 4, 2.5f);
    cerrado_libre.cerrado = true;
    cerrado_libre.fuera = 1.0f; // a plaster side but no fixed top
    Muro sin_fuera = lado_revocado(6.0f, 4.0f);
    sin_fuera.fuera.reset();
    for (const Muro& m : {libre, cerrado_libre, sin_fuera}) {
        const Generado g = generar(m, 16, sin_camino);
        EXPECT_FALSE(g.piezas.empty());
        EXPECT_TRUE(g.revoco.vacia());
    }
    // Nor any loose stone or corner span.
    Tramo t(sin_fuera, 16, sin_camino, sin_edificios);
    hasta_el_revoco(t);
    const std::size_t refuerzos = t.refuerzos.size(), ocupados = t.ocupados.size();
    t.revocar();
    EXPECT_EQ(t.refuerzos.size(), refuerzos);
    EXPECT_EQ(t.ocupados.size(), ocupados);

    // Either side of a building wall, plastered or bare, has a skin, on its own side only.
    for (const float fuera : {1.0f, -1.0f}) {
        for (const bool vista : {false, true}) {
            Muro m = lado_revocado(6.0f, 4.0f, fuera);
            m.sin_revoco = vista;
            const Generado g = generar(m, 16, sin_camino);
            ASSERT_FALSE(g.revoco.vacia());
            for (const Vertice& v : g.revoco.vertices) ASSERT_GT(v.posicion.z * fuera, 0.1f);
        }
    }
    // So has a round building wall, one closed run: +1 is the left of its counter-clockwise
    // stroke, the inside.
    Muro torre = redondo(32, 4.0f, 9, 5.0f);
    torre.tope = 5.0f;
    torre.fuera = 1.0f;
    ASSERT_TRUE(torre.lados().empty());
    const Generado g = generar(torre, 16, sin_camino);
    ASSERT_GT(g.revoco.vertices.size(), 1000u);
    for (const Vertice& v : g.revoco.vertices)
        ASSERT_LT(glm::length(glm::vec2(v.posicion.x, v.posicion.z)), 4.0f);
}

TEST(Revocar, ColoresDelRevoco) {
    const struct {
        unsigned indice;
        std::string_view nombre;
        glm::vec3 srgb;
    } casos[] = {
        {0, "Crema", {0.93f, 0.87f, 0.75f}},      {1, "Blanco roto", {0.95f, 0.93f, 0.88f}},
        {2, "Ocre", {0.91f, 0.75f, 0.52f}},       {3, "Rosa", {0.93f, 0.74f, 0.69f}},
        {4, "Verde agua", {0.68f, 0.83f, 0.76f}}, {5, "Azul pálido", {0.66f, 0.76f, 0.87f}},
        {6, "Crema", {0.93f, 0.87f, 0.75f}},      {1000, "Crema", {0.93f, 0.87f, 0.75f}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.indice);
        EXPECT_EQ(color_revoco(c.indice), c.srgb);
        if (c.indice < colores_revoco().size()) {
            EXPECT_EQ(colores_revoco()[c.indice].nombre, c.nombre);
        }
    }
    EXPECT_EQ(colores_revoco().size(), 6u);

    // The coat takes it with the standard curve, full above 0.4 m; the mortar is the stone
    // kind's, at 92 %.
    Muro m = lado_revocado(6.0f, 4.0f);
    m.revoco = 2;
    const Generado g = generar(m, 16, sin_camino);
    const glm::vec3 ocre = motor::mates::srgb_a_lineal(glm::vec3(0.91f, 0.75f, 0.52f));
    const glm::vec3 mortero = motor::mates::srgb_a_lineal(piedra::Piedra::de(0).mortero) * 0.92f;
    std::size_t capa = 0, detras = 0;
    for (const Vertice& v : g.revoco.vertices) {
        if (v.posicion.y < 0.4f) continue;
        if (v.color == ocre) ++capa;
        if (v.color == mortero) ++detras;
        ASSERT_TRUE(v.color == ocre || v.color == mortero);
    }
    EXPECT_GT(capa, 100u);
    EXPECT_GT(detras, 100u);
}

TEST(Revocar, LaCapaDejaVerLasPiedrasYLosVanos) {
    Muro m = lado_revocado(10.0f, 5.0f);
    m.vanos = {ventana(5.0f, 1.0f, 0.9f, 1.2f)};
    Tramo t(m, 16, sin_camino, sin_edificios);
    hasta_el_revoco(t);
    ASSERT_EQ(t.rectos.size(), 1u);
    const std::vector<Pieza> antes = t.refuerzos;
    t.revocar();
    ASSERT_GE(t.refuerzos.size(), antes.size() + 3);
    ASSERT_TRUE(std::equal(antes.begin(), antes.end(), t.refuerzos.begin()));
    const std::span<const Pieza> sueltas = std::span(t.refuerzos).subspan(antes.size());

    // Coat vertices lie 0.018 out of the wall face (give or take the 4 mm wobble), mortar 0.012
    // inside it, the coat's turned edges reach in to 0.01 inside it.
    const float mg = t.medio_grosor;
    const auto es_capa = [&](const Vertice& v) {
        return std::fabs(v.posicion.z - (mg + 0.018f)) <= 0.0041f;
    };
    for (const Vertice& v : t.resultado.revoco.vertices) {
        const float z = v.posicion.z;
        EXPECT_TRUE(es_capa(v) || std::fabs(z - (mg - 0.012f)) <= 0.0041f ||
                    std::fabs(z - (mg - 0.01f)) <= 1e-5f)
            << z;
    }

    // No coat triangle lies over the window or over a loose stone.
    const Malla& r = t.resultado.revoco;
    const RectoEn& w = t.rectos[0];
    std::size_t triangulos = 0;
    for (std::size_t i = 0; i < r.indices.size(); i += 3) {
        const Vertice &a = r.vertices[r.indices[i]], &b = r.vertices[r.indices[i + 1]],
                      &c = r.vertices[r.indices[i + 2]];
        if (!es_capa(a) || !es_capa(b) || !es_capa(c)) continue;
        ++triangulos;
        const glm::vec3 g = (a.posicion + b.posicion + c.posicion) / 3.0f;
        const float s = g.x, y = g.y + 0.03f; // the skin is sunk 0.03 with the wall
        EXPECT_FALSE(s > w.desde + 0.05f && s < w.hasta - 0.05f && y > w.recto.alfeizar &&
                     y < w.recto.dintel - 0.05f);
        for (const Pieza& p : sueltas) {
            EXPECT_FALSE(std::fabs(s - p.posicion.x) < p.escala.x / 2.0f - 0.05f &&
                         std::fabs(y - (p.posicion.y + 0.03f)) < p.escala.y / 2.0f - 0.05f);
        }
    }
    EXPECT_GT(triangulos, 1000u);

    // Loose stones: one course high, in the outer half, tinted towards the lime colour, clear of
    // the window and the ends of the side.
    for (const Pieza& p : sueltas) {
        EXPECT_NEAR(p.posicion.z, mg - 0.057f, 0.015f);
        EXPECT_GT(p.posicion.x, t.inicio + 1.1f);
        EXPECT_LT(p.posicion.x, t.fin - 1.1f);
        EXPECT_FALSE(p.posicion.x > w.desde - 0.3f && p.posicion.x < w.hasta + 0.3f &&
                     p.posicion.y < w.recto.dintel + 0.3f &&
                     p.posicion.y > w.recto.alfeizar - 0.35f);
    }

    // The stones in their final order: the main list, the reinforcements with the loose stones
    // at their end, then the face stones.
    std::vector<Pieza> orden = t.piezas;
    orden.insert(orden.end(), t.refuerzos.begin(), t.refuerzos.end());
    orden.insert(orden.end(), t.sillares.begin(), t.sillares.end());
    const Generado g = t.entregar();
    EXPECT_EQ(g.piezas, orden);
    EXPECT_EQ(g, generar(m, 16, sin_camino));
}

TEST(Revocar, EsquinasSinPiedraCortanElRevoco) {
    // A course without a corner stone at an end stops its plaster where the faces of the two
    // sides meet: half the thickness round a right angle.
    const Muro m = lado_revocado(6.0f, 4.0f);
    Tramo t(m, 16, sin_camino, sin_edificios);
    hasta_el_revoco(t);
    const std::size_t antes = t.ocupados.size();
    t.revocar();
    std::size_t inicio = 0, fin = 0;
    for (std::size_t i = antes; i < t.ocupados.size(); ++i) {
        const Ocupado& o = t.ocupados[i];
        ASSERT_LT(t.hiladas[o.hilada].y, t.techo);
        if (o.desde == t.inicio) {
            EXPECT_FALSE(t.esquinas_lado[o.hilada].largo_inicio);
            EXPECT_NEAR(o.hasta, 0.25f, 1e-5f);
            ++inicio;
        } else {
            EXPECT_FALSE(t.esquinas_lado[o.hilada].largo_fin);
            EXPECT_EQ(o.hasta, t.fin);
            EXPECT_NEAR(o.desde, 6.0f - 0.25f, 1e-5f);
            ++fin;
        }
    }
    EXPECT_GT(inicio, 3u);
    EXPECT_GT(fin, 3u);
}

TEST(Revocar, RespaldosOrdenadosYUnidos) {
    // A side 10 m long, 0.5 thick, openings at 1–2 and 2.5–3.5.
    const std::vector<Tira> unidos = unir_respaldos(
        {{0.2f, 2.8f}, {1.7f, 4.3f}, {-0.25f, 0.95f}, {9.05f, 10.25f}}, -0.25f, 10.25f);
    ASSERT_EQ(unidos.size(), 2u);
    EXPECT_EQ(unidos[0].desde, -0.25f);
    EXPECT_EQ(unidos[0].hasta, 4.3f);
    EXPECT_EQ(unidos[1].desde, 9.05f);
    EXPECT_EQ(unidos[1].hasta, 10.25f);
    // The start of a merged span is clipped to the range; its end is clipped when laid.
    const std::vector<Tira> fuera = unir_respaldos({{-1.0f, 0.5f}, {0.4f, 12.0f}}, 0.0f, 10.0f);
    ASSERT_EQ(fuera.size(), 1u);
    EXPECT_EQ(fuera[0].desde, 0.0f);
    EXPECT_EQ(fuera[0].hasta, 12.0f);
    EXPECT_TRUE(unir_respaldos({}, 0.0f, 1.0f).empty());
}

TEST(Revocar, ParteluzEntreDosHojas) {
    Recto r{};
    r.alfeizar = 0.9f;
    r.dintel = 2.1f;
    r.cima = 2.4f;
    r.ventana = true;
    Recto otro = r;
    otro.dintel = 2.2f;
    const struct {
        std::vector<RectoEn> rectos;
        std::size_t pilares;
    } casos[] = {
        {{{1.0f, 1.6f, r}, {1.9f, 2.5f, r}}, 1}, // leaves 0.3 apart: one pier
        {{{1.0f, 1.6f, r}, {2.1f, 2.7f, r}}, 0}, // 0.5 apart: two openings
        {{{1.0f, 1.6f, r}, {1.9f, 2.5f, otro}}, 0},
        {{{1.9f, 2.5f, r}, {1.0f, 1.6f, r}}, 1}, // in either list order
    };
    for (const auto& c : casos) {
        const std::vector<Rectangulo> p = parteluces(c.rectos);
        ASSERT_EQ(p.size(), c.pilares);
        if (p.empty()) continue;
        EXPECT_EQ(p[0].x0, 1.6f);
        EXPECT_EQ(p[0].x1, 1.9f);
        EXPECT_EQ(p[0].y0, 0.9f);
        EXPECT_EQ(p[0].y1, 2.1f);
    }

    // A bare-stone wall with a two-leaf window: the mortar skin is set back 0.05 at the pier.
    Muro m = lado_revocado(8.0f, 4.0f);
    m.sin_revoco = true;
    m.vanos = {ventana(4.0f, 1.4f, 0.9f, 1.2f, 0.3f)};
    Tramo t(m, 16, sin_camino, sin_edificios);
    hasta_el_revoco(t);
    ASSERT_EQ(t.rectos.size(), 2u);
    const std::vector<Rectangulo> pilares = parteluces(t.rectos);
    ASSERT_EQ(pilares.size(), 1u);
    const Rectangulo& p = pilares[0];
    t.revocar();
    const float mg = t.medio_grosor;
    std::size_t atras = 0;
    for (const Vertice& v : t.resultado.revoco.vertices) {
        const float s = v.posicion.x, y = v.posicion.y + 0.03f;
        const bool en_pilar =
            s > p.x0 + 0.02f && s < p.x1 - 0.02f && y > p.y0 + 0.02f && y < p.y1 - 0.02f;
        if (std::fabs(v.posicion.z - (mg - 0.05f)) <= 0.0041f) {
            ++atras;
            EXPECT_GT(s, p.x0 - 0.2f);
            EXPECT_LT(s, p.x1 + 0.2f);
        } else {
            EXPECT_NEAR(v.posicion.z, mg, 0.0041f);
            EXPECT_FALSE(en_pilar) << s << " " << y;
        }
    }
    EXPECT_GT(atras, 4u);
}

TEST(Revocar, MedidasMalasNoDanNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const float x : {0.0f, nan, inf}) {
        for (const bool vista : {false, true}) {
            SCOPED_TRACE(x);
            Muro m = lado_revocado(5.0f, 3.0f);
            m.vanos = {ventana(2.5f, 1.0f, 0.9f, 1.0f)};
            m.sin_revoco = vista;
            m.grosor = x;
            m.tamano_piedra = x;
            m.alto_piedra = x;
            const Generado g = generar(m, 16, sin_camino);
            for (const Malla* malla : {&g.relleno, &g.revoco}) {
                for (const Vertice& v : malla->vertices) {
                    const glm::vec3 suma = v.posicion + v.normal + v.color;
                    ASSERT_TRUE(std::isfinite(suma.x + suma.y + suma.z));
                }
                for (std::uint32_t i : malla->indices) ASSERT_LT(i, malla->vertices.size());
            }
        }
    }
}

// The top of a bare-stone building wall, as a flat roof leaves it to be seen: looking down on the
// band of its top stones from over the roof and from outside, at several slants, no back face
// shows (the mortar coat's edge over the stones, or its back down a joint between them): no ray
// meets one whose neighbour 2 mm along the wall meets one too (a glance along an edge may graze
// a sliver thinner than that).
TEST(Revocar, LaCimaDePiedraDesnudaNoEnsenaEspaldas) {
    static const motor::piezas::Kit kit = kit::piedras(16, 2026);
    for (const std::uint64_t semilla : {3u, 8u}) {
        SCOPED_TRACE(semilla);
        // Outside lies to the right of the outline: +x along the side at x = 10.
        Muro m = Muro::por({{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 8}, {0, 8}}, semilla, 3.0f);
        m.cerrado = true;
        m.tope = 3.0f;
        m.fuera = -1.0f;
        m.sin_revoco = true;
        m.piedra = static_cast<unsigned>(semilla % 2);
        const Generado g = generar(m, 16, sin_camino);
        const Rayos rayos(kit, g, {9.3f, 2.0f, 0.5f}, {10.7f, 3.5f, 3.5f});
        std::size_t espaldas = 0, rayos_lanzados = 0;
        for (const float fuera : {1.0f, -1.0f})
            for (const float grados : {25.0f, 45.0f, 70.0f})
                for (const float ladeo : {-0.4f, 0.0f, 0.4f}) {
                    const float a = grados * motor::mates::PI / 180.0f;
                    // From inside (fuera 1) the eye looks outwards, +x, and down.
                    const glm::vec3 d =
                        glm::normalize(glm::vec3(fuera * std::cos(a), -std::sin(a), ladeo));
                    for (float z = 0.8f; z <= 3.2f; z += 0.021f)
                        for (float x = 10.1f; x <= 10.27f; x += 0.011f) {
                            const glm::vec3 en{x, 2.99f, z};
                            const glm::vec3 al_lado{0.0f, 0.0f, 0.002f};
                            espaldas += rayos.lanzar(en - 1.5f * d, d).espalda &&
                                        rayos.lanzar(en + al_lado - 1.5f * d, d).espalda;
                            ++rayos_lanzados;
                        }
                }
        EXPECT_EQ(espaldas, 0u) << "of " << rayos_lanzados << " rays";
    }
}

// A course lying between two loose stones' holes, one in the course below and one in the course
// above, keeps the strip of plaster between them: the coat's rows are not so coarse that the
// strip falls between them, leaving a slit through the wall between the two mortar backings
// (a plastered wall is a shell, whose inside would show there). Rays into the face there,
// level and from above, each meet a stone, the coat or its mortar, and from the front.
TEST(Revocar, EntreDosSueltasQuedaElRevoco) {
    static const motor::piezas::Kit kit = kit::piedras(16, 2026);
    // Seeds of the test side whose loose stones sandwich a course, and the middle of that strip.
    const struct {
        std::uint64_t semilla;
        float x, y;
    } casos[] = {{3, 3.23f, 2.22f}, {30, 2.91f, 2.23f}, {94, 4.67f, 2.41f}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.semilla);
        Muro m = lado_de_casa(6.0f, 4.0f);
        m.semilla = c.semilla;
        const Generado g = generar(m, 16, sin_camino);
        const Rayos rayos(kit, g, {c.x - 0.8f, c.y - 0.7f, -1.0f}, {c.x + 0.8f, c.y + 0.7f, 1.0f});
        std::size_t malos = 0, rayos_lanzados = 0;
        for (const float grados : {0.0f, 12.0f})
            for (const float ladeo : {-0.3f, 0.0f, 0.3f}) {
                // The plaster is on +z; the eye looks towards -z.
                const float a = grados * motor::mates::PI / 180.0f;
                const glm::vec3 d = glm::normalize(glm::vec3(ladeo, -std::tan(a), -1.0f));
                for (float y = c.y - 0.2f; y <= c.y + 0.2f; y += 0.01f)
                    for (float x = c.x - 0.3f; x <= c.x + 0.3f; x += 0.01f) {
                        const glm::vec3 en{x, y, 0.3f};
                        const Impacto h = rayos.lanzar(en - 0.6f * d, d);
                        malos += h.cosa == Cosa::Nada || h.espalda;
                        ++rayos_lanzados;
                    }
            }
        EXPECT_EQ(malos, 0u) << "of " << rayos_lanzados << " rays";
    }
}

// A building whose short sides are gables, each redrawn as its own straight run whose top line
// rises from the eaves at its corners (as buildings lay them): past the stroke's ends the line
// drops below the top course of the eaves, that course of the gable stops short of the corner,
// and the corner stone it was to lay there is laid by neither side. The corner is closed all the
// same: looking at it along either face, below the eaves, no back face shows (no ray meets one
// whose neighbour 2 mm aside meets one too).
TEST(Revocar, EsquinaSinPiedraDeNingunLadoSeCierra) {
    static const motor::piezas::Kit kit = kit::piedras(16, 2026);
    const std::vector<glm::vec2> planta{{0, 0}, {10, 0}, {10, 6}, {0, 6}};
    const float alto = 4.0f;
    Muro m = Muro::por(planta, 11, alto);
    m.cerrado = true;
    m.tope = alto;
    m.fuera = -1.0f;
    std::vector<Muro> lados = m.lados();
    ASSERT_EQ(lados.size(), 4u);
    for (const std::size_t i : {1u, 3u}) {
        Muro& l = lados[i];
        const glm::vec2 a = l.puntos.front(), b = l.puntos.back();
        l.puntos.clear();
        l.alturas.clear();
        for (int j = 0; j <= 60; ++j) {
            const float d = 6.0f * static_cast<float>(j) / 60.0f;
            l.puntos.push_back(a + (b - a) * (d / 6.0f));
            l.alturas.push_back(alto + 0.17f + 0.78f * std::min(d, 6.0f - d));
        }
    }
    // The gable starting at (10, 0) lays no corner stone in a course of the eaves where it was
    // to (even courses lay theirs at the start).
    {
        Tramo t(lados[1], 16, sin_camino, sin_edificios);
        ASSERT_TRUE(t.hasta(Fase::revocar));
        bool falta = false;
        for (std::size_t k = 0; k < t.hiladas.size() && t.hiladas[k].y < t.techo - 0.001f; k += 2)
            falta = falta || !t.esquinas_lado[k].largo_inicio;
        ASSERT_TRUE(falta);
    }
    Generado g;
    for (const Muro& l : lados) g.juntar(generar(l, 16, sin_camino));

    std::size_t espaldas = 0, rayos_lanzados = 0;
    // The corners where the gables start: (10, 0) and (0, 6); outwards from the building.
    for (const auto& [esquina, fuera] : {std::pair{glm::vec2(10, 0), glm::vec2(1, -1)},
                                         std::pair{glm::vec2(0, 6), glm::vec2(-1, 1)}}) {
        const glm::vec3 c{esquina.x + 0.25f * fuera.x, alto - 0.15f, esquina.y + 0.25f * fuera.y};
        const Rayos rayos(kit, g, c - glm::vec3(1.0f, 0.6f, 1.0f), c + glm::vec3(1.0f, 0.6f, 1.0f));
        const float base = std::atan2(fuera.y, fuera.x);
        for (float rumbo = -80.0f; rumbo <= 80.0f; rumbo += 20.0f)
            for (const float grados : {0.0f, 10.0f}) {
                const float a = base + rumbo * motor::mates::PI / 180.0f;
                const float e = grados * motor::mates::PI / 180.0f;
                const glm::vec3 d =
                    -glm::vec3(std::cos(a) * std::cos(e), std::sin(e), std::sin(a) * std::cos(e));
                const glm::vec3 u = glm::normalize(glm::cross(d, glm::vec3(0, 1, 0)));
                const glm::vec3 v = glm::cross(u, d);
                for (float i = -0.3f; i <= 0.3f; i += 0.01f)
                    for (float j = -0.12f; j <= 0.12f; j += 0.01f) {
                        const glm::vec3 o = c + i * u + j * v - d;
                        // Only rays that meet the walls through their faces: where they enter
                        // the outline grown by half the wall, they are below the eaves' top (a
                        // roof covers the rest).
                        float t0 = 0.0f, t1 = motor::mates::MAX;
                        for (const int k : {0, 2}) {
                            const float lo = -0.27f, hi = k == 0 ? 10.27f : 6.27f;
                            float ta = (lo - o[k]) / d[k], tb = (hi - o[k]) / d[k];
                            if (ta > tb) std::swap(ta, tb);
                            t0 = std::max(t0, ta);
                            t1 = std::min(t1, tb);
                        }
                        if (t0 > t1 || (o + t0 * d).y > alto - 0.04f) continue;
                        espaldas +=
                            rayos.lanzar(o, d).espalda && rayos.lanzar(o + 0.002f * u, d).espalda;
                        ++rayos_lanzados;
                    }
            }
    }
    EXPECT_EQ(espaldas, 0u) << "of " << rayos_lanzados << " rays";
}

} // namespace
} // namespace muros
