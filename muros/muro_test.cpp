#include "motor/mates.hpp"
#include "muros/muro.hpp"
#include "muros/muros_test.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace muros {
namespace {

using V = std::vector<glm::vec2>;
using B = std::vector<bool>;

using motor::mates::PI;
using prueba::circulo;

Muro cerrado(V puntos, std::uint64_t semilla = 7) {
    Muro m = Muro::por(std::move(puntos), semilla, 2.5f);
    m.cerrado = true;
    return m;
}

TEST(Muro, PorMarcaLasEsquinasComoSiCerrara) {
    struct Caso {
        const char* que;
        V puntos;
        B esquinas;
    };
    const Caso casos[] = {
        {"vacío", {}, {}},
        {"dos puntos", {{0, 0}, {1, 0}}, {false, false}},
        {"recta de tres", {{0, 0}, {1, 0}, {2, 0}}, {true, false, true}},
        {"ele", {{0, 0}, {2, 0}, {2, 2}}, {true, true, true}},
        {"curva suave",
         {{0, 0}, {1, 0}, {2, 0.2f}, {3, 0.6f}, {1.5f, -2}},
         {true, false, false, true, true}},
    };
    for (const Caso& c : casos) {
        const Muro m = Muro::por(c.puntos, 42, 3.0f);
        EXPECT_EQ(m.es_esquina, c.esquinas) << c.que;
        EXPECT_EQ(m.alturas, std::vector<float>(c.puntos.size(), 3.0f)) << c.que;
        EXPECT_EQ(m.puntos, c.puntos) << c.que;
    }
    const Muro m = Muro::por({{0, 0}, {1, 0}}, 42, 3.0f);
    EXPECT_EQ(m.semilla, 42u);
    EXPECT_FALSE(m.cerrado || m.sin_revoco || m.tope || m.fuera || m.lado);
    EXPECT_EQ(m.grosor, 0.5f);
    EXPECT_EQ(m.tamano_piedra, 0.34f);
    EXPECT_EQ(m.alto_piedra, 0.26f);
    EXPECT_EQ(Muro{}.semilla, 1u);
}

TEST(Muro, Esquinas) {
    Muro abierto = Muro::por({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 1, 2);
    EXPECT_TRUE(abierto.esquinas().empty());
    abierto.cerrado = true;
    EXPECT_EQ(abierto.esquinas(), (std::vector<std::size_t>{0, 1, 2, 3}));
    // A flag only counts where the closed stroke turns by more than 25°; missing flags are clear.
    Muro m = cerrado(circulo(16, 3)); // turns of 22.5°
    EXPECT_TRUE(m.esquinas().empty());
    // Pulling point 4 inwards sharpens the turns at 3, 4 and 5; 5 has no flag.
    m.puntos[4] = {0, 2};
    m.es_esquina = {true, true, true, true, true};
    EXPECT_EQ(m.esquinas(), (std::vector<std::size_t>{3, 4}));
}

TEST(Muro, Cerrar) {
    const V vuelta = {{0, 0}, {1, 0}, {2, 0}, {2, 1},    {2, 2},
                      {1, 2}, {0, 2}, {0, 1}, {0, 0.3f}, {0, 0.05f}};
    Muro m = Muro::por(vuelta, 3, 2.0f);
    m.marcas = {0, 1, 0};
    ASSERT_TRUE(m.cerrar(0.3f));
    EXPECT_TRUE(m.cerrado);
    EXPECT_EQ(m.puntos.size(), 9u); // the point 5 cm from the start is cut away
    EXPECT_EQ(m.alturas.size(), 9u);
    EXPECT_EQ(m.es_esquina.size(), 9u);
    EXPECT_EQ(m.marcas.size(), 3u);
    // The end now heads onto the start.
    EXPECT_EQ(m.puntos.front(), vuelta.front());
    EXPECT_LT(std::abs(m.puntos.back().x), 0.02f);

    const Muro antes = m;
    EXPECT_TRUE(m.cerrar(0.3f));
    EXPECT_EQ(m, antes);

    Muro corto = Muro::por({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0.01f}}, 3, 2.0f);
    const Muro corto_antes = corto;
    EXPECT_FALSE(corto.cerrar(0.3f));
    EXPECT_EQ(corto, corto_antes);

    // An L drawn by its corners alone, back to the start: the last corner, a whole side from the
    // start, stays where it was drawn (bent onto the start it was dragged across the L).
    const V ele = {{0, 0}, {50, 0}, {50, 25}, {25, 25}, {25, 50}, {0, 50}, {0, 0}};
    Muro l = Muro::por(ele, 3, 2.0f);
    ASSERT_TRUE(l.cerrar(1.0f));
    EXPECT_EQ(l.puntos, V(ele.begin(), ele.end() - 1));
}

TEST(Muro, SimplificarVaciaLasMarcas) {
    V l;
    for (int i = 0; i <= 30; ++i) l.push_back({0.1f * i, 0.002f * (i % 2)});
    for (int i = 1; i <= 20; ++i) l.push_back({3, 0.1f * i});
    Muro m = Muro::por(l, 1, 2.0f);
    m.marcas.assign(l.size(), 1);
    m.vanos.push_back({.indice = 4});
    m.simplificar();
    EXPECT_TRUE(m.marcas.empty());
    ASSERT_EQ(m.puntos.size(), 3u);
    EXPECT_EQ(m.es_esquina, (B{false, true, false}));
    EXPECT_EQ(m.puntos[1], glm::vec2(3, 0));
    EXPECT_EQ(m.alturas, (std::vector<float>{2, 2, 2}));
    EXPECT_EQ(m.vanos.size(), 1u);
}

TEST(Muro, IgualdadYCopia) {
    Muro a = Muro::por({{0, 0}, {2, 0}, {2, 2}}, 9, 2.0f);
    ASSERT_TRUE(a.desgaste.pintar({1, 1, 0}, false, a.desgaste, 0.5f));
    const Muro b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.desgaste.capas, b.desgaste.capas); // copies share the layers
    struct Caso {
        const char* que;
        void (*cambio)(Muro&);
    };
    const Caso casos[] = {
        {"tope", [](Muro& m) { m.tope = 3.0f; }},
        {"lado", [](Muro& m) { m.lado = Lado{}; }},
        {"vano", [](Muro& m) { m.vanos.push_back({}); }},
        {"esquina", [](Muro& m) { m.es_esquina.pop_back(); }},
        {"marca", [](Muro& m) { m.marcas.push_back(0); }},
        {"semilla", [](Muro& m) { m.semilla = 10; }},
        {"piedra", [](Muro& m) { m.piedra = 1; }},
        {"sin revoco", [](Muro& m) { m.sin_revoco = true; }},
        {"desgaste",
         [](Muro& m) {
             ASSERT_TRUE(m.desgaste.pintar({1, 1, 0}, false, desgaste::Desgaste{}, 1));
         }},
        {"NaN", [](Muro& m) { m.alturas[1] = std::numeric_limits<float>::quiet_NaN(); }},
    };
    for (const Caso& c : casos) {
        Muro m = a;
        c.cambio(m);
        EXPECT_NE(m, a) << c.que;
        EXPECT_EQ(a, b) << c.que; // the original's layers were not written through the copy
        if (std::string_view(c.que) == "NaN") {
            EXPECT_NE(m, m);
        }
    }
}

TEST(Muro, LadosDeUnCuadrado) {
    Muro m = cerrado({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 5);
    m.tope = 3.0f;
    m.fuera = -1.0f;
    m.revoco = 2;
    m.piedra = 1;
    m.grosor = 0.6f;
    m.sin_revoco = true;
    m.marcas = {0, 0};
    // In request order: one beside side 0, one on the corner shared by sides 0 and 1 (the earlier
    // wins), one by side 2, one by side 1.
    for (const glm::vec2 sitio : V{{2, -1}, {4, 0}, {2, 5}, {5, 2}})
        m.vanos.push_back({.indice = m.vanos.size(), .sitio = sitio});

    const std::vector<Muro> lados = m.lados();
    ASSERT_EQ(lados.size(), 4u);
    const V esquinas = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    for (std::size_t j = 0; j < 4; ++j) {
        const Muro& l = lados[j];
        ASSERT_EQ(l.puntos.size(), 21u) << j;
        EXPECT_EQ(l.alturas.size(), 21u);
        EXPECT_LT(glm::distance(l.puntos.front(), esquinas[j]), 1e-5f) << j;
        EXPECT_LT(glm::distance(l.puntos.back(), esquinas[(j + 1) % 4]), 1e-5f) << j;
        EXPECT_FALSE(l.cerrado);
        EXPECT_TRUE(l.es_esquina.empty());
        EXPECT_EQ(l.marcas, m.marcas);
        EXPECT_FALSE(l.tope);
        EXPECT_EQ(l.fuera, -1.0f);
        EXPECT_EQ(l.revoco, 2u);
        EXPECT_EQ(l.piedra, 1u);
        EXPECT_EQ(l.grosor, 0.6f);
        EXPECT_TRUE(l.sin_revoco);
        EXPECT_EQ(l.semilla, 5u * 31u + 1u + j);
        ASSERT_TRUE(l.lado);
        EXPECT_EQ(l.lado->semilla_muro, 5u);
        EXPECT_EQ(l.lado->medida, 3.0f);
        EXPECT_FALSE(l.lado->marca);
        EXPECT_NEAR(l.lado->giro_inicio, PI / 2, 1e-4f);
        EXPECT_NEAR(l.lado->giro_fin, PI / 2, 1e-4f);
    }
    const auto indices = [](const Muro& l) {
        std::vector<std::uint64_t> r;
        for (const Vano& v : l.vanos) r.push_back(v.indice);
        return r;
    };
    EXPECT_EQ(indices(lados[0]), (std::vector<std::uint64_t>{0, 1}));
    EXPECT_EQ(indices(lados[1]), (std::vector<std::uint64_t>{3}));
    EXPECT_EQ(indices(lados[2]), (std::vector<std::uint64_t>{2}));
    EXPECT_TRUE(lados[3].vanos.empty());

    // Without a fixed height the side records say so.
    m.tope.reset();
    const std::vector<Muro> libres = m.lados();
    ASSERT_EQ(libres.size(), 4u);
    EXPECT_EQ(libres[0].lado->medida, motor::mates::MAX);
    EXPECT_TRUE(libres[0].lado->marca);

    // Wound the other way, the turns are negative.
    const std::vector<Muro> horario = cerrado({{0, 0}, {0, 4}, {4, 4}, {4, 0}}).lados();
    ASSERT_EQ(horario.size(), 4u);
    EXPECT_NEAR(horario[2].lado->giro_inicio, -PI / 2, 1e-4f);
}

TEST(Muro, LadosDeUnaEsquinaORedondo) {
    // One corner: a single side all the way round, from the corner back to it.
    Muro m = cerrado(circulo(12, 3)); // turns of 30°
    m.es_esquina = {false, false, false, true};
    const trazo::Curva K = m.curva();
    const std::vector<Muro> uno = m.lados();
    ASSERT_EQ(uno.size(), 1u);
    EXPECT_EQ(uno[0].puntos.size(), K.puntos.size() + 1);
    EXPECT_EQ(uno[0].puntos.front(), K.puntos[K.en_muestra[3]]);
    EXPECT_EQ(uno[0].puntos.back(), uno[0].puntos.front());
    EXPECT_NEAR(uno[0].lado->giro_inicio, uno[0].lado->giro_fin, 1e-6f);

    // A round wall, an open wall and a wall of two points are not cut.
    EXPECT_TRUE(cerrado(circulo(24, 3)).lados().empty());
    Muro abierto = Muro::por({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 1, 2);
    EXPECT_TRUE(abierto.lados().empty());
    EXPECT_TRUE(cerrado({{0, 0}, {4, 0}}).lados().empty());
}

} // namespace
} // namespace muros
