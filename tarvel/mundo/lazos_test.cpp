// Roofs over loops drawn by hand: the world's own strokes (a steady hand and an unsteady one),
// made into a wall closed and simplified, then into a building, as the wall tool does.

#include "casas/edificio.hpp"
#include "muros/azar.hpp"
#include "tarvel/mundo.hpp"
#include "tarvel/mundo/recetas.hpp"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarvel::mundo {
namespace {

using glm::vec2;

// The outline a user means to draw: 0 a circle, 1 a blob, 2 a square, 3 an L, 4 an ellipse, 5 a
// rectangle, 6 a U, `radio` from the centre to the furthest side.
std::vector<vec2> forma_de_lazo(int forma, float radio) {
    std::vector<vec2> p;
    const auto polar = [&](float (*r)(float)) {
        for (int i = 0; i < 64; ++i) {
            const float a = 6.2831855f * static_cast<float>(i) / 64.0f;
            p.push_back(radio * r(a) * vec2(std::cos(a), std::sin(a)));
        }
    };
    switch (forma) {
    case 0:
        polar([](float) { return 1.0f; });
        break;
    case 1:
        polar([](float a) {
            return 0.8f + 0.14f * std::sin(2.0f * a + 0.6f) + 0.07f * std::sin(3.0f * a + 1.3f);
        });
        break;
    case 2:
        p = {{-radio, -radio}, {radio, -radio}, {radio, radio}, {-radio, radio}};
        break;
    case 3:
        p = {{-radio, -radio}, {radio, -radio}, {radio, 0.0f},
             {0.0f, 0.0f},     {0.0f, radio},   {-radio, radio}};
        break;
    case 4:
        for (int i = 0; i < 64; ++i) {
            const float a = 6.2831855f * static_cast<float>(i) / 64.0f;
            p.push_back(radio * vec2(std::cos(a), 0.7f * std::sin(a)));
        }
        break;
    case 5:
        p = {{-radio, -0.6f * radio},
             {radio, -0.6f * radio},
             {radio, 0.6f * radio},
             {-radio, 0.6f * radio}};
        break;
    default: {
        const float t = radio / 3.0f;
        p = {{-radio, -radio}, {radio, -radio}, {radio, radio}, {t, radio},
             {t, -t},          {-t, -t},        {-t, radio},    {-radio, radio}};
    }
    }
    return p;
}

// The building over `contorno` drawn by hand, steady or not, 3 m high, pitched as its cover says.
casas::Edificio edificio_a_mano(const std::vector<vec2>& contorno, bool torpe,
                                std::uint64_t semilla) {
    const std::vector<vec2> trazo =
        torpe ? mano_torpe(contorno, true, semilla) : a_mano(contorno, semilla);
    muros::Muro muro = muros::Muro::por(trazo, semilla, recetas::ALTO_TRAZO);
    muro.cerrar(1.0f);
    muro.simplificar();
    casas::Edificio e = casas::Edificio::sobre(muro);
    e.alto = 3.0f;
    recetas::pendiente_de_cubierta(e);
    return e;
}

// Every valid building over a hand-drawn loop of radius 3-40 m has a roof: its boards finite and
// within the outline's box grown by the eaves and a few metres, below the roof's top.
TEST(LazosAMano, CadaEdificioValidoTieneTejado) {
    int validos = 0;
    for (std::uint64_t semilla = 1; semilla <= 24; ++semilla) {
        muros::azar::Azar azar = muros::azar::Azar::nuevo(semilla);
        const int forma = static_cast<int>(semilla % 4);
        const bool torpe = (semilla / 4) % 2 == 1;
        const float radio = azar.entre(3.0f, 40.0f);
        const casas::Edificio e = edificio_a_mano(forma_de_lazo(forma, radio), torpe, semilla);
        SCOPED_TRACE(testing::Message() << "shape " << forma << (torpe ? " unsteady" : " steady")
                                        << ", radius " << radio);
        if (!e.valido()) continue;
        ++validos;
        const tejados::Cubierta c = e.cubierta_con(2, e.tejado.pendiente);
        ASSERT_FALSE(c.esqueleto.etapas.empty());
        const std::vector<vec2> contorno = e.contorno().puntos;
        vec2 lo = contorno[0], hi = contorno[0];
        for (const vec2 q : contorno) lo = glm::min(lo, q), hi = glm::max(hi, q);
        const float holgura = c.mitad + c.vuelo + 3.0f;
        motor::malla::Malla tablas;
        c.tablero(tablas);
        ASSERT_FALSE(tablas.vertices.empty());
        for (const motor::malla::Vertice& v : tablas.vertices) {
            const glm::vec3 q = v.posicion;
            ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
            ASSERT_TRUE(q.x >= lo.x - holgura && q.x <= hi.x + holgura && q.z >= lo.y - holgura &&
                        q.z <= hi.y + holgura)
                << q.x << ' ' << q.z;
            ASSERT_LT(q.y, c.cima() + 1.0f);
        }
    }
    EXPECT_GE(validos, 20);
}

// Gables over loops drawn by hand (ellipses, rectangles, an L, a U; steady and unsteady; 3-20 m
// across, and many small unsteady ellipses, some of which close on a single corner): every valid
// pitched building has walls and a roof with no gable, with each single gable and with a gable on
// every straight side; a gable on a side that is not straight changes no wall.
TEST(LazosAMano, CadaPinonDejaMurosYTejado) {
    const auto generar = [](const casas::Edificio& e) {
        return e.generar_sin(16, 8, false, 0, {});
    };
    const auto con_todo = [](const casas::Generada& g) {
        return !g.piedras.empty() && !g.revoco.vertices.empty() && !g.tejado.piezas.empty();
    };
    int validos = 0, torcidos = 0;
    const auto comprobar = [&](casas::Edificio e) {
        if (!e.valido() || e.tejado.pendiente < 1.0f) return;
        ++validos;
        e.tejado.pinones.clear();
        const casas::Generada sin = generar(e);
        ASSERT_TRUE(con_todo(sin));
        const std::vector<bool> rectos = e.rectos();
        std::vector<std::uint32_t> todos;
        for (std::uint32_t i = 0; i < rectos.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "gable " << i);
            if (rectos[i]) todos.push_back(i);
            casas::Edificio f = e;
            f.tejado.pinones = {i};
            const casas::Generada g = generar(f);
            EXPECT_TRUE(con_todo(g));
            if (rectos[i]) continue;
            ++torcidos;
            EXPECT_TRUE(g.piedras == sin.piedras);
            EXPECT_TRUE(g.malla == sin.malla);
            EXPECT_TRUE(g.revoco == sin.revoco);
        }
        if (todos.empty()) return;
        e.tejado.pinones = todos;
        EXPECT_TRUE(con_todo(generar(e))) << "gables on every straight side";
    };
    for (std::uint64_t semilla = 1; semilla <= 52; ++semilla) {
        muros::azar::Azar azar = muros::azar::Azar::nuevo(semilla + 100);
        const bool pequena = semilla > 12;
        const int forma = pequena ? 4 : 3 + static_cast<int>(semilla % 4);
        const bool torpe = pequena ? semilla % 2 == 1 : (semilla / 4) % 2 == 1;
        const float radio = pequena ? azar.entre(3.0f, 5.0f) : azar.entre(3.0f, 20.0f);
        SCOPED_TRACE(testing::Message() << "shape " << forma << (torpe ? " unsteady" : " steady")
                                        << ", radius " << radio);
        comprobar(edificio_a_mano(forma_de_lazo(forma, radio), torpe, semilla));
    }
    EXPECT_GE(validos, 40);
    EXPECT_GE(torcidos, 2);
}

// A 50 × 50 m L (25 m arms) drawn through the world by its six corners alone and back to its
// start, turned, started at each corner, either way round: the wall closes on the six corners as
// drawn, and the building over it, 10 m high under an enclosed storey, has a roof within its box
// grown by the storey's reach and eaves. Its last corner used to be bent onto the start, across
// the L: an outline crossing itself, and no roof.
TEST(LazosAMano, EleDibujadaPorSusEsquinas) {
    for (const float grados : {0.0f, 7.0f, 133.0f}) {
        for (int inicio = 0; inicio < 6; ++inicio) {
            for (const bool horario : {false, true}) {
                const float a = grados * 0.017453292f;
                const vec2 c(std::cos(a), std::sin(a));
                std::vector<vec2> ele;
                for (const vec2 p : forma_de_lazo(3, 25.0f))
                    ele.push_back(vec2(222.0f, -66.0f) +
                                  vec2(c.x * p.x - c.y * p.y, c.y * p.x + c.x * p.y));
                std::rotate(ele.begin(), ele.begin() + inicio, ele.end());
                if (horario) std::reverse(ele.begin(), ele.end());
                SCOPED_TRACE(testing::Message() << grados << "°, from corner " << inicio
                                                << (horario ? ", clockwise" : ""));
                Mundo m = Mundo::nuevo();
                m.empezar_muro(ele[0].x, ele[0].y);
                for (std::size_t k = 1; k <= ele.size(); ++k)
                    m.alargar_muro(ele[k % ele.size()].x, ele[k % ele.size()].y);
                m.terminar_muro();
                ASSERT_EQ(m.muros.size(), 1u);
                ASSERT_TRUE(m.muros[0].cerrado);
                EXPECT_EQ(m.muros[0].puntos.size(), 6u);
                casas::Edificio e = casas::Edificio::sobre(m.muros[0]);
                e.alto = 10.0f;
                e.poner_remate(casas::Remate::Cerrado);
                ASSERT_TRUE(e.valido());
                const tejados::Cubierta t = e.cubierta_con(2, e.tejado.pendiente);
                ASSERT_FALSE(t.esqueleto.etapas.empty());
                vec2 lo = ele[0], hi = ele[0];
                for (const vec2 q : ele) lo = glm::min(lo, q), hi = glm::max(hi, q);
                const float holgura = t.mitad + t.vuelo + 3.0f;
                for (const vec2 q : t.contorno(t.mitad + t.vuelo)) {
                    EXPECT_TRUE(q.x >= lo.x - holgura && q.x <= hi.x + holgura &&
                                q.y >= lo.y - holgura && q.y <= hi.y + holgura)
                        << q.x << ' ' << q.y;
                }
            }
        }
    }
}

} // namespace
} // namespace tarvel::mundo
