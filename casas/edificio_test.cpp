#include "casas/casas_test.hpp"
#include "casas/cerrado.hpp"
#include "casas/edificio.hpp"
#include "muros/azar.hpp"
#include "muros/revocar.hpp"
#include "tejados/esqueleto.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <limits>

namespace casas {
namespace {

using prueba::casa;
using prueba::casa_10x6;
using Pinones = std::vector<std::uint32_t>;

float area(const std::vector<glm::vec2>& p) {
    return tejados::esqueleto::area_poligono(p);
}

// The measures that tell two covers apart.
void misma(const tejados::Cubierta& a, const tejados::Cubierta& b) {
    EXPECT_EQ(a.alto, b.alto);
    EXPECT_EQ(a.base, b.base);
    EXPECT_EQ(a.mitad, b.mitad);
    EXPECT_EQ(a.esqueleto.tiempo_final, b.esqueleto.tiempo_final);
    EXPECT_EQ(a.cima(), b.cima());
    EXPECT_EQ(a.contorno(0.0f), b.contorno(0.0f));
}

void cerca(glm::vec2 a, glm::vec2 b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

TEST(Casa, ArrastreDeDiezPorSeis) {
    const Casa c = Casa::por_arrastre(5, {0, 0}, {10, 6}, 0.0f);
    EXPECT_EQ(c.puntos[1], glm::vec2(10, 0));
    EXPECT_EQ(c.puntos[3], glm::vec2(0, 6));
    EXPECT_EQ(c.alto, 2.6f);
    EXPECT_EQ(c.pendiente, 40.0f);

    const Edificio e = c.edificio();
    ASSERT_EQ(e.planta.size(), 4u);
    cerca(e.planta[0], {0.25f, 0.25f});
    cerca(e.planta[2], {9.75f, 5.75f});
    EXPECT_NEAR(glm::distance(e.planta[0], e.planta[1]), 9.5f, 1e-5f);
    EXPECT_NEAR(glm::distance(e.planta[1], e.planta[2]), 5.5f, 1e-5f);
    EXPECT_GT(area(e.planta), 0.0f);
    EXPECT_EQ(e.tejado.pinones, (Pinones{1, 3})); // the 6 m sides
    EXPECT_EQ(e.alto, 2.6f);
    EXPECT_NEAR(e.tejado.pendiente, 40.0f, 1e-4f);
    EXPECT_EQ(e.es_esquina, std::vector<bool>(4, true));
    EXPECT_TRUE(e.huecos.empty());
    EXPECT_EQ(e.desgaste.capas, nullptr);
    EXPECT_EQ(e.semilla, 5u);
    EXPECT_EQ(e.remate, Remate::Ninguno);
    EXPECT_TRUE(e.valido());

    // Long sides first: the gables go to sides 0 and 2.
    EXPECT_EQ(Casa::por_arrastre(5, {0, 0}, {6, 10}, 0.0f).edificio().tejado.pinones,
              (Pinones{0, 2}));
    // Pitches beyond [10, 65] are limited.
    Casa empinada = c;
    empinada.pendiente = 89.0f;
    EXPECT_NEAR(empinada.edificio().tejado.pendiente, 65.0f, 1e-4f);
}

TEST(Casa, ArrastreHorarioYGirado) {
    // Dragged towards −z the first side corner would turn clockwise: the corners swap.
    for (const float angulo : {0.0f, 0.4f, -2.0f, 3.0f}) {
        for (const glm::vec2 b : {glm::vec2(10, -6), glm::vec2(-10, 6), glm::vec2(-10, -6)}) {
            const Casa c = Casa::por_arrastre(1, {1, 2}, glm::vec2(1, 2) + b, angulo);
            const std::vector<glm::vec2> p(c.puntos.begin(), c.puntos.end());
            EXPECT_GT(area(p), 0.0f);
            const Edificio e = c.edificio();
            EXPECT_GT(area(e.planta), 0.0f);
            // Every side 0.25 m in: (W − 0.5) × (H − 0.5).
            const float w = glm::distance(p[0], p[1]), h = glm::distance(p[1], p[2]);
            EXPECT_NEAR(area(e.planta), (w - 0.5f) * (h - 0.5f), 1e-3f);
        }
    }
}

TEST(Casa, CuadradoEmpataLosPinones) {
    Edificio e = casa(8, 8);
    EXPECT_EQ(e.tejado.pinones, (Pinones{1, 3}));
    e.pinones_en_los_cortos();
    EXPECT_EQ(e.tejado.pinones, (Pinones{0, 2}));
    Edificio largo = casa(10, 6);
    largo.tejado.pinones.clear();
    largo.pinones_en_los_cortos();
    EXPECT_EQ(largo.tejado.pinones, (Pinones{1, 3}));
    // Not four straight sides: unchanged.
    Edificio torre = Edificio::sobre(prueba::muro_redondo(4.0f));
    torre.tejado.pinones = {7};
    torre.pinones_en_los_cortos();
    EXPECT_EQ(torre.tejado.pinones, (Pinones{7}));
}

TEST(Edificio, ContornoDeUnRectangulo) {
    const Edificio e = casa_10x6();
    const Contorno c = e.contorno();
    ASSERT_EQ(c.puntos.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) cerca(c.puntos[i], e.planta[i], 1e-4f);
    EXPECT_EQ(c.es_esquina, std::vector<bool>(4, true));
    EXPECT_EQ(c.lados, (std::vector<std::uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(e.rectos(), std::vector<bool>(4, true));
    // The deformation is made from this outline: one polyline per side, the ring closed.
    const perfil::Deformacion d = e.deformacion();
    EXPECT_EQ(d.lados.size(), 4u);
    EXPECT_EQ(d.tramo.puntos.size(), 5u);
    EXPECT_EQ(d.perfil, perfil::Perfil::nuevo(e.semilla, e.alto));
    const std::vector<Extremos> x = e.extremos_de_lados();
    ASSERT_EQ(x.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        cerca(x[i].first, e.planta[i], 1e-4f);
        cerca(x[i].second, e.planta[(i + 1) % 4], 1e-4f);
    }
}

TEST(Edificio, ContornoSinLados) {
    const Edificio torre = Edificio::sobre(prueba::muro_redondo(4.0f));
    EXPECT_TRUE(torre.rectos().empty());
    const Contorno c = torre.contorno();
    ASSERT_GT(c.puntos.size(), 8u);
    EXPECT_EQ(c.puntos.size(), c.es_esquina.size());
    EXPECT_EQ(c.puntos.size(), c.lados.size());
    EXPECT_TRUE(std::none_of(c.es_esquina.begin(), c.es_esquina.end(), [](bool b) { return b; }));
    EXPECT_TRUE(
        std::all_of(c.lados.begin(), c.lados.end(), [](std::uint32_t l) { return l == 0; }));
    for (const glm::vec2 p : c.puntos) EXPECT_NEAR(glm::length(p), 4.0f, 0.15f);
    // No point repeated at the seam between the two halves or at the close.
    for (std::size_t i = 0; i < c.puntos.size(); ++i)
        EXPECT_GT(glm::distance(c.puntos[i], c.puntos[(i + 1) % c.puntos.size()]), 0.05f);
    EXPECT_TRUE(torre.valido());
}

TEST(Edificio, Sobre) {
    muros::Muro m = prueba::muro_cerrado({{0, 0}, {8, 0}, {8, 7}, {0, 7}}, 3.0f, 99);
    m.alturas[2] = 3.5f;
    m.piedra = 1;
    m.marcas = {0, 1};
    ASSERT_TRUE(m.desgaste.pintar({1, 1, 0}, false, m.desgaste, 1.0f));
    const Edificio e = Edificio::sobre(m);
    EXPECT_EQ(e.alto, 3.5f);
    EXPECT_EQ(e.planta, m.puntos);
    EXPECT_EQ(e.marcas, m.marcas);
    EXPECT_EQ(e.semilla, 99u);
    EXPECT_EQ(e.piedra, 1u);
    EXPECT_EQ(e.desgaste.capas, m.desgaste.capas); // shared, not copied
    EXPECT_TRUE(e.tejado.pinones.empty());
    EXPECT_NEAR(e.tejado.pendiente, 40.0f, 0.01f); // kind 0 with corners flagged
    EXPECT_EQ(e.remate, Remate::Ninguno);

    // Low or no heights: 2.2.
    m.alturas = {1.0f, 1.0f};
    EXPECT_EQ(Edificio::sobre(m).alto, 2.2f);
    m.alturas.clear();
    EXPECT_EQ(Edificio::sobre(m).alto, 2.2f);
    EXPECT_EQ(Edificio::sobre(m).es_esquina.size(), 4u);
}

TEST(Edificio, MedidasDeLosHuecos) {
    const struct {
        bool ventana;
        std::uint32_t clase;
        float ancho, alto, alfeizar, valor_b;
        bool marca_a, marca_b;
    } casos[] = {
        {true, 0, 0.7f, 0.85f, 1.2f, 0.0f, false, false},
        {true, 1, 0.7f, 1.7f, 1.2f, 0.0f, false, false},
        {true, 2, 1.48f, 0.85f, 1.2f, 0.24f, true, false},
        {true, 3, 1.48f, 1.7f, 1.2f, 0.24f, true, false},
        {true, 9, 1.48f, 1.7f, 1.2f, 0.24f, true, false}, // past 3 reads as 3
        {false, 0, 1.0f, 1.9f, 0.0f, 0.0f, false, false},
        {false, 1, 1.0f, 1.9f, 0.0f, 0.0f, false, false},
        {false, 2, 1.5f, 2.05f, 0.0f, 0.0f, true, false},
        {false, 3, 2.0f, 1.45f, 0.0f, 0.0f, false, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.ventana << " " << c.clase);
        const Hueco h{{3, 4}, 2, 1.2f, Tamano::de_indice(c.clase), c.ventana};
        const muros::Vano v = h.vano(6);
        EXPECT_EQ(v.indice, 6u);
        EXPECT_EQ(v.sitio, glm::vec2(3, 4));
        EXPECT_EQ(v.ancho, c.ancho);
        EXPECT_EQ(v.alto, c.alto);
        EXPECT_EQ(v.alfeizar, c.alfeizar);
        EXPECT_EQ(v.valor_a, 0.4f);
        EXPECT_EQ(v.valor_b, c.valor_b);
        EXPECT_EQ(v.ventana, c.ventana);
        EXPECT_EQ(v.marca_a, c.marca_a);
        EXPECT_EQ(v.marca_b, c.marca_b);
    }
}

// A size byte past the last class, however it got into the record, reads as the last class:
// the opening, its joinery and the whole house are those of a `Grande` one.
TEST(Edificio, TamanoFueraDeLaTablaEsElMayor) {
    const auto de_byte = [](std::uint8_t b) { return Tamano(static_cast<Tamano::Clase>(b)); };
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const Tamano t = de_byte(static_cast<std::uint8_t>(b));
        const Tamano esperado = Tamano::de_indice(static_cast<std::size_t>(b));
        EXPECT_EQ(t.indice(), esperado.indice());
        EXPECT_EQ(t, esperado);
        for (const bool ventana : {false, true}) {
            const muros::Vano v = Hueco{{3, 4}, 2, 1.2f, t, ventana}.vano(1);
            const muros::Vano w = Hueco{{3, 4}, 2, 1.2f, esperado, ventana}.vano(1);
            EXPECT_EQ(v.ancho, w.ancho);
            EXPECT_EQ(v.alto, w.alto);
            EXPECT_EQ(v.valor_b, w.valor_b);
            EXPECT_EQ(v.marca_a, w.marca_a);
            EXPECT_EQ(v.marca_b, w.marca_b);
        }
    }
    // An 8 × 6 m dragged house with one window of size byte 4.
    Edificio e = prueba::casa(8.0f, 6.0f);
    e.huecos = {prueba::ventana({4.0f, 0.25f}, 0.9f)};
    e.huecos[0].tamano = de_byte(4);
    Edificio grande = e;
    grande.huecos[0].tamano = Tamano::Grande;
    EXPECT_EQ(prueba::huella(e.generar_sin(16, 8, false, 0, {})),
              prueba::huella(grande.generar_sin(16, 8, false, 0, {})));
}

std::vector<std::uint64_t> indices(const muros::Muro& m) {
    std::vector<std::uint64_t> r;
    for (const muros::Vano& v : m.vanos) r.push_back(v.indice);
    return r;
}

TEST(Edificio, MuroCon) {
    Edificio e = casa_10x6();
    for (int i = 0; i < 5; ++i)
        e.huecos.push_back({{1.0f + i, 0.25f}, 0, 1.0f, Tamano::Pequena, true});
    e.revoco = 3;
    e.sin_revoco = true;
    const std::size_t ocultos[] = {0};
    EXPECT_EQ(indices(e.muro_con(true, 2, ocultos)), (std::vector<std::uint64_t>{1, 3, 4, 2}));
    EXPECT_EQ(indices(e.muro_con(true, 0, ocultos)), (std::vector<std::uint64_t>{1, 2, 3, 4}));
    EXPECT_EQ(indices(e.muro_con(true, 17, {})), (std::vector<std::uint64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(indices(e.muro_con(false, 2, {})), (std::vector<std::uint64_t>{0, 1, 2, 3, 4}));

    const muros::Muro m = e.muro();
    EXPECT_TRUE(m.cerrado);
    EXPECT_EQ(m.puntos, e.planta);
    EXPECT_EQ(m.alturas, std::vector<float>(4, 2.6f));
    EXPECT_EQ(m.tope, 2.6f);
    EXPECT_EQ(m.fuera, -1.0f);
    EXPECT_FALSE(m.lado.has_value());
    EXPECT_EQ(m.revoco, 3u);
    EXPECT_TRUE(m.sin_revoco);
    EXPECT_EQ(m.grosor, 0.5f);
    EXPECT_EQ(m.tamano_piedra, 0.34f);
    EXPECT_EQ(m.alto_piedra, 0.26f);
    EXPECT_EQ(m.lados().size(), 4u);

    std::reverse(e.planta.begin(), e.planta.end());
    EXPECT_EQ(e.muro().fuera, 1.0f);
}

TEST(Edificio, SeguirPinones) {
    Edificio e = casa_10x6();
    const std::vector<Extremos> antes = e.extremos_de_lados();
    // Corner 2 ends side 1 (a gable) and starts side 2.
    e.planta[2] += glm::vec2(0.5f, 0.3f);
    e.seguir_pinones(antes);
    EXPECT_EQ(e.tejado.pinones, (Pinones{3}));

    // Moved by less than a millimetre: kept.
    Edificio f = casa_10x6();
    f.planta[2] += glm::vec2(0.0002f, 0.0f);
    f.seguir_pinones(antes);
    EXPECT_EQ(f.tejado.pinones, (Pinones{1, 3}));
    // Gable numbers past the old list are dropped.
    Edificio g = casa_10x6();
    g.tejado.pinones = {3, 9};
    g.seguir_pinones(antes);
    EXPECT_EQ(g.tejado.pinones, (Pinones{3}));
}

TEST(Edificio, Valido) {
    EXPECT_FALSE(casa(6.0f, 2.4f).valido());
    EXPECT_TRUE(casa(10.0f, 4.0f).valido());
    // A footprint exactly 2.5 m across passes (3 m dragged).
    EXPECT_TRUE(casa(10.0f, 3.0f).valido());
    EXPECT_FALSE(casa(10.0f, 2.9f).valido());

    Edificio e = casa_10x6();
    e.hundido = 1.0f;
    e.alto = 3.2f;
    EXPECT_TRUE(e.valido());
    e.alto = 3.19f;
    EXPECT_FALSE(e.valido());
    e.alto = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(e.valido());
}

// An outline that crosses itself cannot stand, however wide its lobes: its roof is refused.
TEST(Edificio, QueSeCruzaNoEsValido) {
    struct Caso {
        const char* nombre;
        std::vector<glm::vec2> puntos;
        bool valido;
    };
    const std::vector<Caso> casos = {
        {"bowtie 12 m", {{0, 0}, {12, 12}, {12, 0}, {0, 12}}, false},
        {"square with a corner pulled across", {{20, 0}, {10, 0}, {10, 10}, {0, 10}}, false},
        {"figure eight",
         {{0, 0}, {8, 0}, {8, 8}, {16, 8}, {16, 16}, {4, 16}, {4, -6}, {0, -6}},
         false},
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true},
        {"L", {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}}, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const Edificio e = Edificio::sobre(prueba::muro_cerrado(c.puntos, 3.0f));
        EXPECT_EQ(e.valido(), c.valido);
        EXPECT_EQ(tejados::se_cruza(e.contorno().puntos), !c.valido);
    }
}

TEST(Edificio, ARas) {
    Edificio e = casa_10x6(5.0f);
    e.hundido = 1.5f;
    e.huecos = {{{2, 0.25f}, 0, 1.9f, Tamano::Alta, true},
                {{5, 0.25f}, 0, 0.0f, Tamano::Pequena, false},
                {{8, 0.25f}, 0, 3.0f, Tamano::Pequena, true}};
    ASSERT_TRUE(e.desgaste.pintar({1, 1, 0}, false, e.desgaste, 1.0f));
    e.desgaste.origen = {1, 2, 3};
    const Edificio r = e.a_ras();
    EXPECT_EQ(r.hundido, 0.0f);
    EXPECT_EQ(r.alto, 3.5f);
    EXPECT_EQ(r.huecos[0].alfeizar, 0.7f);
    EXPECT_EQ(r.huecos[1].alfeizar, 0.0f);
    EXPECT_EQ(r.huecos[2].alfeizar, 1.5f);
    EXPECT_EQ(r.desgaste.origen, glm::vec3(1, 0.5f, 3));
    EXPECT_EQ(r.desgaste.capas, e.desgaste.capas);
    EXPECT_EQ(r.planta, e.planta);
}

TEST(Edificio, AltoDelTejado) {
    Edificio e = casa_10x6();
    EXPECT_EQ(e.alto_del_tejado(), 2.6f);
    e.remate = Remate::Almenas;
    EXPECT_FLOAT_EQ(e.alto_del_tejado(), 2.6f + 2.0f * (0.22f * 0.62f) + 0.02f);
    e.remate = Remate::Cerrado;
    EXPECT_NEAR(e.alto_del_tejado(), 2.6f + 1.61f, 0.005f);
    e.remate = Remate{7}; // any other byte is an enclosed storey
    EXPECT_NEAR(e.alto_del_tejado(), 2.6f + 1.61f, 0.005f);
    EXPECT_EQ(Remate{7}.indice(), 2u);
    EXPECT_EQ(Remate::Almenas.indice(), 1u);
    EXPECT_EQ(Remate::Ninguno.indice(), 0u);
}

TEST(Edificio, PonerAltoDelTejado) {
    Edificio e = casa_10x6();
    e.poner_alto_del_tejado(0.04f);
    EXPECT_EQ(e.tejado.pendiente, 0.0f);
    e.poner_alto_del_tejado(1e9f);
    EXPECT_EQ(e.tejado.pendiente, 80.0f);
    e.poner_alto_del_tejado(0.05f);
    EXPECT_EQ(e.tejado.pendiente, 12.0f);
    e.poner_alto_del_tejado(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(e.tejado.pendiente, 12.0f);
    e.poner_alto_del_tejado(std::numeric_limits<float>::infinity());
    EXPECT_EQ(e.tejado.pendiente, 80.0f);

    // The run is the default cover's: skeleton time plus half the wall.
    const tejados::Cubierta c = e.cubierta_con(0, 0.0f);
    const float run = c.esqueleto.tiempo_final + c.mitad;
    EXPECT_NEAR(run, 2.75f + 0.25f, 1e-3f);
    e.poner_alto_del_tejado(run);
    EXPECT_NEAR(e.tejado.pendiente, 45.0f, 1e-3f);
}

TEST(Edificio, PonerRemate) {
    Edificio e = casa_10x6();
    e.tejado.pendiente = 0.5f;
    e.poner_remate(Remate::Cerrado);
    EXPECT_EQ(e.remate, Remate::Cerrado);
    EXPECT_NEAR(e.tejado.pendiente, 40.0f, 0.01f);
    e.tejado.pendiente = 30.0f;
    e.poner_remate(Remate::Cerrado);
    EXPECT_EQ(e.tejado.pendiente, 30.0f);
    e.tejado.pendiente = 0.0f;
    e.poner_remate(Remate::Almenas);
    EXPECT_EQ(e.tejado.pendiente, 0.0f);
}

TEST(Edificio, Cubiertas) {
    Edificio e = casa_10x6();
    e.tejado.pendiente = 40.0f;
    const tejados::Cubierta c = e.cubierta_con(2, e.tejado.pendiente);
    EXPECT_NEAR(c.pendiente(), 40.0f, 1e-3f);
    EXPECT_FLOAT_EQ(c.base, 2.6f);
    // Gables on the short sides: the ridge runs the whole length of the house.
    EXPECT_NEAR(c.esqueleto.tiempo_final, 2.75f, 1e-3f);
    misma(c, e.cubierta_con(2, 40.0f));
    misma(e.cubierta_nueva(0.0f), e.cubierta_con(0, 3.0f));
    // Flat: kind 1 with no rise.
    EXPECT_EQ(e.cubierta_con(1, 0.0f).pendiente(), 0.0f);

    // On an enclosed storey the roof starts at the storey's top, over the top level's middle.
    e.remate = Remate::Cerrado;
    const cerrado::Nivel n = cerrado::Corona::de(2.6f).niveles.back();
    const tejados::Cubierta s = e.cubierta_con(2, 40.0f);
    EXPECT_FLOAT_EQ(s.base, 2.6f + n.base + n.alto);
    EXPECT_FLOAT_EQ(s.mitad, 0.5f * std::max(n.vuelo + 0.1f, 0.35f));
    const float j = n.vuelo_total + 0.25f - s.mitad;
    EXPECT_NEAR(s.esqueleto.tiempo_final, 2.75f + j, 1e-3f);
    // A tall house's roof sits on the deformed wall top: moved by the lean at the top (the
    // mitred flare of a rectangle's corners averages out).
    Edificio alta = casa_10x6(20.0f);
    const perfil::Perfil p = perfil::Perfil::nuevo(alta.semilla, 20.0f);
    ASSERT_GT(glm::length(p.inclinacion), 1e-5f);
    const tejados::Cubierta t = alta.cubierta_con(2, 40.0f);
    EXPECT_NEAR(t.centro.x, 5.0f + 20.0f * p.inclinacion.x, 1e-4f);
    EXPECT_NEAR(t.centro.y, 3.0f + 20.0f * p.inclinacion.y, 1e-4f);

    // A flat request on a storey rises at the default pitch.
    EXPECT_NEAR(e.cubierta_con(1, 0.0f).pendiente(), 40.0f, 0.01f);

    // The walkway: flat, at the top of the corbel course, set in from the wall face.
    e.remate = Remate::Almenas;
    const Contorno k = e.contorno();
    const tejados::Cubierta a = e.adarve(k, e.deformacion());
    EXPECT_EQ(a.pendiente(), 0.0f);
    EXPECT_FLOAT_EQ(a.base, 2.6f + 2.0f * (0.22f * 0.62f) + 0.02f);
}

// A loop of 600 points 4 cm apart, every one flagged a corner, wavering by a centimetre: it turns
// sharply enough here and there to be cut into sides, some too short to stroke. Those are kept as
// drawn, so the outline keeps its shape (it used to shrink to a few points) and has a roof.
TEST(Edificio, ContornoDeLadosCortos) {
    std::vector<glm::vec2> p;
    muros::azar::Azar azar = muros::azar::Azar::nuevo(1);
    for (int i = 0; i < 600; ++i) {
        const float a = 6.2831855f * static_cast<float>(i) / 600.0f;
        p.push_back(4.0f * (1.0f + azar.entre(-0.0025f, 0.0025f)) *
                    glm::vec2(std::cos(a), std::sin(a)));
    }
    Edificio e;
    e.planta = p;
    e.es_esquina.assign(p.size(), true);
    e.alto = 3.0f;
    ASSERT_GT(e.muro().lados().size(), 1u);
    const Contorno c = e.contorno();
    ASSERT_GE(c.puntos.size(), 48u);
    for (const glm::vec2 q : c.puntos) EXPECT_NEAR(glm::length(q), 4.0f, 0.03f);
    const tejados::Cubierta t = e.cubierta_con(2, 40.0f);
    ASSERT_FALSE(t.esqueleto.etapas.empty());
    EXPECT_LE(t.contorno(0.0f).size(), 256u);
    for (const glm::vec2 q : t.contorno(t.mitad + t.vuelo)) EXPECT_GT(glm::length(q), 4.0f);
}

// How far plan point q lies outside the closed outline p: 0 inside, else from its nearest side.
float fuera_del_contorno(glm::vec2 q, const std::vector<glm::vec2>& p) {
    float d = std::numeric_limits<float>::max();
    bool dentro = false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const glm::vec2 a = p[i], b = p[(i + 1) % p.size()];
        if ((a.y > q.y) != (b.y > q.y) && q.x < a.x + (q.y - a.y) / (b.y - a.y) * (b.x - a.x))
            dentro = !dentro;
        const float t = std::clamp(
            glm::dot(q - a, b - a) / std::max(glm::dot(b - a, b - a), 1e-12f), 0.0f, 1.0f);
        d = std::min(d, glm::distance(q, a + t * (b - a)));
    }
    return dentro ? 0.0f : d;
}

// Triangles, kites and arrowheads with tips of 5-30°, 6-20 m long, without gables, with a gable
// beside the tip or at both its sides, or along an arrowhead's barb: every valid building has a
// roof, and no eaves corner runs further out than four eaves widths from the walls (the cut), give
// or take the cut's half width (at most 1.04 eaves widths at a tip under 29°).
TEST(Edificio, TejadosDePuntasAgudas) {
    std::size_t validos = 0, cortados = 0;
    for (int forma = 0; forma < 3; ++forma) {
        for (const float grados : {5.0f, 8.0f, 10.0f, 13.0f, 20.0f, 30.0f}) {
            for (const float largo : {6.0f, 12.0f, 20.0f}) {
                const float w = largo * std::tan(grados * 0.017453292f / 2.0f);
                const std::vector<std::vector<glm::vec2>> formas = {
                    {{0, 0}, {largo, -w}, {largo, w}},
                    {{0, 0}, {0.75f * largo, -0.75f * w}, {largo, 0}, {0.75f * largo, 0.75f * w}},
                    {{0, 0}, {largo, -w}, {0.7f * largo, 0}, {largo, w}}};
                const std::vector<glm::vec2>& planta = formas[static_cast<std::size_t>(forma)];
                const std::uint32_t ultimo = static_cast<std::uint32_t>(planta.size() - 1);
                for (const Pinones& pinones :
                     {Pinones{}, Pinones{0}, Pinones{0, ultimo}, Pinones{1}}) {
                    Edificio e;
                    e.planta = planta;
                    e.es_esquina.assign(e.planta.size(), true);
                    e.alto = 3.0f;
                    e.tejado.pendiente = 40.0f;
                    e.tejado.pinones = pinones;
                    SCOPED_TRACE(testing::Message() << forma << ' ' << grados << "° " << largo
                                                    << " m, " << pinones.size() << " gables from "
                                                    << (pinones.empty() ? 0 : pinones[0]));
                    if (!e.valido()) continue;
                    ++validos;
                    const tejados::Cubierta c = e.cubierta_con(2, 40.0f);
                    ASSERT_FALSE(c.esqueleto.etapas.empty());
                    const float alero = c.mitad + c.vuelo;
                    const std::vector<glm::vec2> paredes = e.contorno().puntos;
                    cortados += c.contorno(0.0f).size() - e.planta.size();
                    for (const glm::vec2 q : c.contorno(alero))
                        EXPECT_LE(fuera_del_contorno(q, paredes), 4.14f * alero + 0.01f);
                    const tejados::Generado g = e.cubrir(c, 4);
                    EXPECT_GT(g.piezas.size(), 0u);
                    for (const motor::piezas::Pieza& q : g.piezas) {
                        ASSERT_TRUE(std::isfinite(q.posicion.x) && std::isfinite(q.posicion.y) &&
                                    std::isfinite(q.posicion.z));
                        ASSERT_LE(fuera_del_contorno({q.posicion.x, q.posicion.z}, paredes),
                                  4.14f * alero + 0.3f);
                    }
                }
            }
        }
    }
    EXPECT_GE(validos, 48u);
    EXPECT_GT(cortados, 0u);
}

// L plans 30-60 m across with 25 m arms and smaller, each point wavering by a centimetre as a hand
// draws, under an enclosed storey: a roof every time, no stage of its skeleton (from the eaves up)
// past the outline grown by the storey's reach, eaves and overhang.
TEST(Edificio, EleGrandeConPisoCerrado) {
    for (const float lado : {30.0f, 50.0f, 60.0f}) {
        for (std::uint64_t semilla = 1; semilla <= 3; ++semilla) {
            for (const float alto : {3.0f, 10.0f}) {
                const float m = lado / 2.0f;
                muros::azar::Azar azar = muros::azar::Azar::nuevo(semilla);
                Edificio e;
                e.planta = {{0, 0}, {lado, 0}, {lado, m}, {m, m}, {m, lado}, {0, lado}};
                for (glm::vec2& q : e.planta)
                    q += glm::vec2(azar.entre(-0.01f, 0.01f), azar.entre(-0.01f, 0.01f));
                e.es_esquina.assign(e.planta.size(), true);
                e.alto = alto;
                e.semilla = semilla;
                e.poner_remate(Remate::Cerrado);
                SCOPED_TRACE(testing::Message() << lado << " m, seed " << semilla << ", " << alto);
                const tejados::Cubierta c = e.cubierta_con(2, e.tejado.pendiente);
                ASSERT_FALSE(c.esqueleto.etapas.empty());
                const std::vector<glm::vec2> pie = c.contorno(0.0f);
                glm::vec2 lo(1e9f), hi(-1e9f);
                for (const glm::vec2 q : pie) lo = glm::min(lo, q), hi = glm::max(hi, q);
                const float alero = c.mitad + c.vuelo;
                for (const tejados::esqueleto::Etapa& etapa : c.esqueleto.etapas) {
                    for (const tejados::esqueleto::Vertice& v : etapa.vertices) {
                        for (const float t : {std::max(etapa.desde, -alero), etapa.hasta}) {
                            const glm::vec2 q = v.en(t);
                            ASSERT_TRUE(q.x >= lo.x - 1.5f * alero && q.x <= hi.x + 1.5f * alero &&
                                        q.y >= lo.y - 1.5f * alero && q.y <= hi.y + 1.5f * alero)
                                << q.x << ' ' << q.y << " at " << t;
                        }
                    }
                }
            }
        }
    }
}

// A U whose courtyard is a slot, flat-ended or pointed, 9 cm to 1 m wide, under an enclosed
// storey (walls 10 m, pitch 18.9°, bend −0.82): a roof every time, no board or slate past the
// outline grown by the storey's reach, its eaves and overhang. The slot's end used to send its
// eaves out through the slot, metres past its mouth; where the storey's outline moved out closes
// the slot it crosses itself, and the roof used to go.
TEST(Edificio, UConRendija) {
    for (const float ancho : {0.086f, 0.3f, 1.0f}) {
        for (const float hondo : {4.0f, 6.0f}) {
            for (const bool punta : {false, true}) {
                const float a = 5.65f - ancho / 2.0f, b = 5.65f + ancho / 2.0f;
                Edificio e;
                e.planta = {{0, 0}, {11.3f, 0}, {11.3f, 7.2f}, {b, 7.2f}};
                if (punta) {
                    e.planta.push_back({5.65f, 7.2f - hondo});
                } else {
                    e.planta.insert(e.planta.end(), {{b, 7.2f - hondo}, {a, 7.2f - hondo}});
                }
                e.planta.insert(e.planta.end(), {{a, 7.2f}, {0, 7.2f}});
                e.es_esquina.assign(e.planta.size(), true);
                e.alto = 10.0f;
                e.poner_remate(Remate::Cerrado);
                e.tejado.pendiente = 18.9f;
                e.tejado.pendiente_extra = -0.82f;
                SCOPED_TRACE(testing::Message() << ancho << " m wide, " << hondo << " m deep"
                                                << (punta ? ", pointed" : ""));
                const tejados::Cubierta c = e.cubierta_con(2, e.tejado.pendiente);
                ASSERT_FALSE(c.esqueleto.etapas.empty());
                glm::vec2 lo(1e9f), hi(-1e9f), lo0(1e9f), hi0(-1e9f);
                for (const glm::vec2 q : e.contorno().puntos)
                    lo = glm::min(lo, q), hi = glm::max(hi, q);
                for (const glm::vec2 q : c.contorno(0.0f))
                    lo0 = glm::min(lo0, q), hi0 = glm::max(hi0, q);
                const float alcance =
                    std::max({lo.x - lo0.x, lo.y - lo0.y, hi0.x - hi.x, hi0.y - hi.y}) + c.mitad +
                    c.vuelo + 0.3f;
                const tejados::Generado g = e.cubrir(c, 4);
                ASSERT_GT(g.piezas.size(), 1000u);
                const auto dentro = [&](glm::vec3 q) {
                    return q.x >= lo.x - alcance && q.x <= hi.x + alcance &&
                           q.z >= lo.y - alcance && q.z <= hi.y + alcance;
                };
                for (const motor::malla::Vertice& v : g.tablero.vertices)
                    ASSERT_TRUE(dentro(v.posicion)) << v.posicion.x << ' ' << v.posicion.z;
                for (const motor::piezas::Pieza& q : g.piezas)
                    ASSERT_TRUE(dentro(q.posicion)) << q.posicion.x << ' ' << q.posicion.z;
            }
        }
    }
}

TEST(Edificio, Desplazar) {
    const std::vector<glm::vec2> r{{0, 0}, {4, 0}, {4, 2}, {0, 2}};
    const std::vector<glm::vec2> fuera = desplazar(r, 1.0f, 0.5f);
    cerca(fuera[0], {-0.5f, -0.5f});
    cerca(fuera[2], {4.5f, 2.5f});
    std::vector<glm::vec2> horario(r.rbegin(), r.rend());
    const std::vector<glm::vec2> h = desplazar(horario, -1.0f, 0.5f);
    cerca(h[0], {-0.5f, 2.5f});
    // A repeated point moves along a finite direction; a needle's mitre is limited to d/0.35.
    const std::vector<glm::vec2> raro{{0, 0}, {0, 0}, {10, 0}, {0, 0.1f}};
    for (const glm::vec2 p : desplazar(raro, 1.0f, 1.0f)) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        EXPECT_LE(glm::distance(p, glm::vec2(5, 0)), 6.0f + 1.0f / 0.35f);
    }
}

TEST(Edificio, CopiaEIgualdad) {
    Edificio e = casa_10x6();
    ASSERT_TRUE(e.desgaste.pintar({1, 1, 0}, false, e.desgaste, 1.0f));
    e.huecos.push_back({{2, 0.25f}, 1, 1.0f, Tamano::Ancha, true});
    const Edificio copia = e;
    EXPECT_EQ(copia, e);
    EXPECT_EQ(copia.desgaste.capas.get(), e.desgaste.capas.get());
    const auto distinto = [&](auto cambiar) {
        Edificio otro = e;
        cambiar(otro);
        return !(otro == e);
    };
    EXPECT_TRUE(distinto([](Edificio& o) { o.planta[1].x += 0.01f; }));
    EXPECT_TRUE(distinto([](Edificio& o) { o.es_esquina[0] = false; }));
    EXPECT_TRUE(distinto([](Edificio& o) { o.marcas.push_back(1); }));
    EXPECT_TRUE(distinto([](Edificio& o) { o.tejado.pinones.pop_back(); }));
    EXPECT_TRUE(
        distinto([](Edificio& o) { o.tejado.punta = tejados::punta::RematePunta::Veleta; }));
    EXPECT_TRUE(distinto([](Edificio& o) { o.tejado.pendiente_extra = 0.5f; }));
    EXPECT_TRUE(distinto([](Edificio& o) { o.huecos[0].tamano = Tamano::Grande; }));
    EXPECT_TRUE(distinto([](Edificio& o) { o.huecos[0].madera = 2; }));
    EXPECT_TRUE(distinto([](Edificio& o) { o.desgaste.origen.x = 1.0f; }));
    EXPECT_TRUE(distinto([](Edificio& o) {
        o.desgaste.pintar({4, 1, 0}, false, o.desgaste, 1.0f);
    }));
    EXPECT_TRUE(distinto([](Edificio& o) { o.revoco = 2; }));
    EXPECT_TRUE(distinto([](Edificio& o) { o.piedra = 1; }));
    EXPECT_TRUE(distinto([](Edificio& o) { o.semilla = 2; }));
    EXPECT_TRUE(distinto([](Edificio& o) { o.hundido = 0.1f; }));
    EXPECT_TRUE(distinto([](Edificio& o) { o.sin_revoco = true; }));
    EXPECT_TRUE(distinto([](Edificio& o) { o.remate = Remate::Almenas; }));
    // The painted copy wrote its own layers; the original's stay as they were.
    EXPECT_EQ(copia, e);
}

TEST(Edificio, ColoresDeRevoco) {
    EXPECT_EQ(muros::colores_revoco()[5].nombre, "Azul pálido");
    EXPECT_EQ(color_revoco(2), glm::vec3(0.91f, 0.75f, 0.52f));
    EXPECT_EQ(color_revoco(6), glm::vec3(0.93f, 0.87f, 0.75f));
    EXPECT_EQ(color_revoco(4000000000u), glm::vec3(0.93f, 0.87f, 0.75f));
}

// Hostile drags, footprints and heights give empty or clamped answers, never a crash or a hang.
TEST(Edificio, EntradasHostiles) {
    for (const float x : prueba::hostiles()) {
        SCOPED_TRACE(x);
        const std::vector<Casa> casas{
            Casa::por_arrastre(1, {x, 0}, {10, 6}, 0.0f),
            Casa::por_arrastre(1, {0, 0}, {x, x}, 0.0f), Casa::por_arrastre(1, {0, 0}, {10, 6}, x),
            Casa::por_arrastre(1, {3, 3}, {3, 3}, 0.0f), // zero-length drag
        };
        for (const Casa& c : casas) {
            Edificio e = c.edificio();
            e.alto = x;
            (void)e.contorno();
            (void)e.valido();
            (void)e.rectos();
            (void)e.alto_del_tejado();
            (void)e.deformacion();
            (void)e.cubierta_con(2, x);
            e.poner_alto_del_tejado(x);
            e.poner_remate(Remate::Cerrado);
            (void)e.cubierta_con(0, 0.0f);
            (void)e.a_ras();
            e.pinones_en_los_cortos();
        }
        Edificio e = casa_10x6();
        e.planta[1] = {x, x};
        const Contorno k = e.contorno();
        if (!std::isfinite(x) || std::fabs(x) > 1e6f) {
            EXPECT_TRUE(k.puntos.empty());
            EXPECT_FALSE(e.valido());
            EXPECT_TRUE(e.rectos().empty());
        }
        (void)e.cubierta_con(2, 40.0f);
        (void)e.adarve(k, e.deformacion());
    }
    Edificio vacio;
    EXPECT_TRUE(vacio.contorno().puntos.empty());
    EXPECT_FALSE(vacio.valido());
    (void)vacio.cubierta_con(2, 40.0f);
}

} // namespace
} // namespace casas
