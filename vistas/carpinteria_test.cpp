// Pictures of the joinery: the 23 variants of the wood kit in a row, and every window and door
// class fitted into the openings of a straight and of a curved stone wall.
#include "carpinteria/carpinteria.hpp"
#include "carpinteria/kit.hpp"
#include "motor/mates.hpp"
#include "muros/generar.hpp"
#include "muros/kit.hpp"
#include "vistas/vista_test.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

namespace vistas {
namespace {

class PruebaCarpinteria : public PruebaVista {};

// The measures each variant is built at, metres, along its own axes.
glm::vec3 medida(std::uint32_t k) {
    using namespace carpinteria::kit;
    auto tabla = [](const Tablon& t, bool girada) {
        return girada ? glm::vec3(t.largo, t.ancho, t.grueso)
                      : glm::vec3(t.ancho, t.largo, t.grueso);
    };
    if (k < CORTA) return tabla(TABLON_LARGO, false);
    if (k < LISTON) return tabla(TABLON_CORTO, false);
    if (k < MARCO) return tabla(TABLON_LISTON, true);
    if (k < VIGA) return tabla(TABLON_MARCO, true);
    if (k < FLEJE) return tabla(TABLON_VIGA, true);
    if (k == FLEJE) return {0.56f, 0.05f, 0.022f};
    if (k == ALDABA) return {0.095f, 0.115f, 0.022f};
    return {0.026f, 0.026f, 0.012f};
}

// Every variant in kit order along x, 8 cm apart, each in its true proportions with its longest
// side 0.8 m and its face towards +z; the sections stood upright like the planks. White, so that
// the grain and corrosion colours show as built. Returns the middle of each variant.
std::vector<float> fila_del_kit(std::vector<motor::piezas::Pieza>& fila) {
    std::vector<float> medios;
    float x = 0.0f;
    const glm::quat derecho = glm::angleAxis(1.5707964f, glm::vec3(0.0f, 0.0f, 1.0f));
    for (std::uint32_t k = 0; k < carpinteria::kit::VARIANTES; ++k) {
        const glm::vec3 m = medida(k);
        const glm::vec3 escala = m * (0.8f / std::max({m.x, m.y, m.z}));
        const bool girada = k >= carpinteria::kit::LISTON && k < carpinteria::kit::FLEJE;
        const float ancho = girada ? escala.y : escala.x;
        const float alto = girada ? escala.x : escala.y;
        x += ancho / 2.0f;
        fila.push_back({k,
                        {x, alto / 2.0f + 0.02f, 0.0f},
                        escala,
                        girada ? derecho : glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                        glm::vec3(1.0f)});
        medios.push_back(x);
        x += ancho / 2.0f + 0.08f;
    }
    return medios;
}

TEST_F(PruebaCarpinteria, LasVeintitresVariantesEnFila) {
    std::vector<motor::piezas::Pieza> fila;
    const std::vector<float> x = fila_del_kit(fila);
    Escena e;
    e.poner("madera", fila);
    const float medio = (x.front() + x.back()) / 2.0f;
    retratar(e,
             {{"vista_madera.png", {{medio, 0.42f, 0.0f}, 6.6f, 0.0f, 6.0f, 50.0f}},
              {"vista_madera_tablas.png", {{x[3] + 0.05f, 0.42f, 0.0f}, 1.6f, 15.0f, 10.0f, 50.0f}},
              {"vista_madera_recortes.png", {{x[9], 0.5f, 0.0f}, 0.75f, 10.0f, 8.0f, 50.0f}},
              {"vista_madera_secciones.png", {{x[15], 0.42f, 0.0f}, 1.5f, 340.0f, 15.0f, 50.0f}},
              {"vista_madera_herrajes.png", {{x[21], 0.3f, 0.0f}, 1.9f, 20.0f, 25.0f, 50.0f}},
              {"vista_madera_detras.png", {{x[9], 0.45f, 0.0f}, 1.2f, 190.0f, 15.0f, 50.0f}}});
}

// The openings of a building's classes, by their measures: windows 0–3, doors 0, 2 and 3.
struct Clase {
    bool ventana;
    std::uint8_t tamano;
    float ancho, alto, alfeizar, parteluz;
    bool marca_a, marca_b;
};
constexpr std::array<Clase, 7> CLASES{{
    {true, 0, 0.7f, 0.85f, 1.0f, 0.0f, false, false},
    {true, 1, 0.7f, 1.7f, 1.0f, 0.0f, false, false},
    {true, 2, 1.48f, 0.85f, 1.0f, 0.24f, true, false},
    {true, 3, 1.48f, 1.7f, 1.0f, 0.24f, true, false},
    {false, 0, 1.0f, 1.9f, 0.0f, 0.0f, false, false},
    {false, 2, 1.5f, 2.05f, 0.0f, 0.0f, true, false},
    {false, 3, 2.0f, 1.45f, 0.0f, 0.0f, false, true},
}};

// A wall along the given points with one opening of each class at the given arc positions; its
// joinery fitted as a building fits it (seed indice·13 + seed·97 + 5), outside on `fuera_de`.
template <class Fuera>
void muro_con_carpinteria(Escena& e, std::vector<glm::vec2> puntos,
                          const std::vector<glm::vec2>& sitios, const Fuera& fuera_de) {
    muros::Muro m = muros::Muro::por(std::move(puntos), 11, 3.6f);
    for (std::size_t i = 0; i < CLASES.size(); ++i) {
        const Clase& c = CLASES[i];
        muros::Vano v;
        v.indice = i;
        v.sitio = sitios[i];
        v.ancho = c.ancho;
        v.alto = c.alto;
        v.alfeizar = c.alfeizar;
        v.valor_a = 0.4f;
        v.valor_b = c.parteluz;
        v.ventana = c.ventana;
        v.marca_a = c.marca_a;
        v.marca_b = c.marca_b;
        m.vanos.push_back(v);
    }
    const muros::Generado g = muros::generar(m, 16, [](glm::vec2) { return 0.0f; });
    ASSERT_EQ(g.vanos.size(), CLASES.size());
    e.poner("piedras", g.piezas);
    e.poner(g.relleno);
    e.poner(g.revoco);
    carpinteria::Carpinteria todo;
    for (const muros::VanoPuesto& v : g.vanos) {
        EXPECT_TRUE(v.puesto) << v.indice;
        if (!v.puesto) continue;
        const Clase& c = CLASES[v.indice];
        const std::uint64_t semilla = v.indice * 13 + 11 * 97 + 5;
        const glm::vec2 fuera = fuera_de(v);
        const carpinteria::Tamano t = carpinteria::Tamano::de_indice(c.tamano);
        todo.juntar(c.ventana ? carpinteria::ventana(v, semilla, v.indice, t, fuera)
                              : carpinteria::puerta(v, semilla, v.indice, t, fuera));
    }
    EXPECT_GT(todo.piezas.size(), 100u);
    e.poner("madera", todo.piezas);
    e.poner(todo.malla);
}

TEST_F(PruebaCarpinteria, VentanasYPuertasEnMuroRecto) {
    Escena e;
    muro_con_carpinteria(
        e, {{-11.0f, 0.0f}, {11.0f, 0.0f}},
        {{-8.5f, 0.0f},
         {-6.3f, 0.0f},
         {-3.9f, 0.0f},
         {-0.9f, 0.0f},
         {2.0f, 0.0f},
         {4.8f, 0.0f},
         {8.0f, 0.0f}},
        [](const muros::VanoPuesto& v) { return motor::mates::perp(v.direccion); });
    if (HasFatalFailure()) return;
    retratar(
        e,
        {{"vista_carpinteria.png", {{0.0f, 1.6f, 0.0f}, 14.0f, 0.0f, 8.0f, 60.0f}},
         {"vista_carpinteria_ventanas.png", {{-5.2f, 1.8f, 0.0f}, 5.0f, 12.0f, 6.0f, 55.0f}},
         {"vista_carpinteria_puertas.png", {{5.0f, 1.3f, 0.0f}, 5.5f, 350.0f, 6.0f, 55.0f}},
         {"vista_carpinteria_ventana.png", {{-3.9f, 1.5f, 0.0f}, 2.0f, 30.0f, 10.0f, 55.0f}},
         {"vista_carpinteria_puerta.png", {{2.0f, 1.1f, 0.0f}, 2.6f, 330.0f, 8.0f, 55.0f}},
         {"vista_carpinteria_detras.png", {{0.0f, 1.6f, 0.0f}, 12.0f, 180.0f, 10.0f, 60.0f}}},
        // The window glass is one-sided, facing out: from behind a free wall it shows its back.
        0.05f);
}

TEST_F(PruebaCarpinteria, VentanasYPuertasEnMuroCurvo) {
    // An arc of radius 8 about (0, −8), bulging towards +z; openings spread along it.
    const float radio = 8.0f;
    const glm::vec2 centro(0.0f, -radio);
    std::vector<glm::vec2> arco;
    for (int i = 0; i <= 40; ++i) {
        const float a = 3.14159265f * (0.1f + 0.8f * static_cast<float>(i) / 40.0f);
        arco.push_back(centro + radio * glm::vec2(-std::cos(a), std::sin(a)));
    }
    std::vector<glm::vec2> sitios;
    for (const float a : {0.2f, 0.28f, 0.37f, 0.47f, 0.57f, 0.67f, 0.79f}) {
        const float t = 3.14159265f * a;
        sitios.push_back(centro + radio * glm::vec2(-std::cos(t), std::sin(t)));
    }
    Escena e;
    muro_con_carpinteria(e, arco, sitios, [centro](const muros::VanoPuesto& v) {
        return glm::normalize(v.centro - centro);
    });
    if (HasFatalFailure()) return;
    retratar(
        e,
        {{"vista_carpinteria_curva.png", {{0.0f, 1.6f, 0.0f}, 16.0f, 0.0f, 20.0f, 60.0f}},
         {"vista_carpinteria_curva_puertas.png", {{3.0f, 1.3f, 2.5f}, 6.0f, 30.0f, 10.0f, 55.0f}},
         {"vista_carpinteria_curva_arriba.png", {{0.0f, 1.5f, 0.0f}, 10.0f, 0.0f, 70.0f, 60.0f}}});
}

} // namespace
} // namespace vistas
