// Pictures of trees: 3, 4.5, 6 and 8 m trees side by side, a close look at one crown, the foot
// of a trunk with its buttresses, the bare skeleton's bark, and the second palette. The leaf
// cards are drawn as plain untextured quads in the canopy's tangent plane (corners from their
// half-axes, the export colour), wound to face along their normal; the core is darkened by its
// coverage.
#include "arboles/arbol.hpp"
#include "vistas/vista_test.hpp"

#include <cstdint>
#include <vector>

namespace vistas {
namespace {

// The leaf cards of a tree as one mesh of quads facing along each card's normal.
motor::malla::Malla cartas(const std::vector<arboles::hojas::Hoja>& hojas) {
    motor::malla::Malla m;
    m.reservar(4 * hojas.size(), 6 * hojas.size());
    for (const arboles::hojas::Hoja& h : hojas) {
        const auto [u, v] = h.ejes();
        const glm::vec3 c = arboles::hojas::color_exportar(h);
        const auto base = static_cast<std::uint32_t>(m.vertices.size());
        for (const glm::vec3 p :
             {h.posicion - u - v, h.posicion + u - v, h.posicion + u + v, h.posicion - u + v})
            m.vertices.push_back({p, h.normal, c});
        // u × v points against the normal: wind the quad the other way round.
        m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
    return m;
}

void poner_en(Escena& e, const arboles::Generado& g, bool con_copa = true) {
    e.poner(g.corteza);
    if (!con_copa) return;
    motor::malla::Malla nucleo = g.nucleo.malla;
    for (std::size_t i = 0; i < nucleo.vertices.size(); ++i)
        nucleo.vertices[i].color *= 1.0f - 0.5f * g.nucleo.oclusion[i];
    e.poner(nucleo);
    e.poner(cartas(g.hojas));
}

class PruebaArboles : public PruebaVista {};

TEST_F(PruebaArboles, CuatroAlturas) {
    struct Sitio {
        float x, alto;
    };
    const Sitio sitios[] = {{0.0f, 3.0f}, {5.0f, 4.5f}, {11.5f, 6.0f}, {20.0f, 8.0f}};
    Escena e, verde6, rosa, desnudos;
    std::uint64_t semilla = 101;
    for (const Sitio& s : sitios) {
        const arboles::Arbol a{s.x, 0.0f, semilla++, s.alto, 0};
        const arboles::Generado g = a.generar();
        ASSERT_FALSE(g.hojas.empty());
        poner_en(e, g);
        poner_en(desnudos, g, false);
        if (s.alto == 6.0f) poner_en(verde6, g);
        arboles::Arbol r = a;
        r.paleta = 1;
        poner_en(rosa, r.generar());
    }
    // The crowns' opaque cores fold over at some silhouettes and show a sliver of their inside.
    const float pliegues = 0.05f;
    retratar(e,
             {{"vista_arboles.png", {{10.5f, 3.5f, 0.0f}, 21.0f, 0.0f, 6.0f, 50.0f}},
              {"vista_arboles_detras.png", {{10.5f, 3.5f, 0.0f}, 21.0f, 180.0f, 6.0f, 50.0f}},
              {"vista_arboles_encima.png", {{10.5f, 3.0f, 0.0f}, 22.0f, 20.0f, 60.0f, 50.0f}}},
             pliegues);
    retratar(verde6,
             {{"vista_arbol_copa.png", {{11.5f, 4.2f, 0.0f}, 9.0f, 30.0f, 10.0f, 50.0f}},
              {"vista_arbol_pie.png", {{11.5f, 0.4f, 0.0f}, 2.5f, 60.0f, 20.0f, 50.0f}}},
             pliegues);
    retratar(desnudos,
             {{"vista_arboles_ramas.png", {{8.0f, 2.2f, 0.0f}, 9.0f, 20.0f, 8.0f, 50.0f}},
              {"vista_arbol_ramas.png", {{20.0f, 3.8f, 0.0f}, 9.5f, 300.0f, 12.0f, 50.0f}}});
    retratar(e, {{"vista_arbol_cima.png", {{20.0f, 7.4f, 0.0f}, 4.5f, 0.0f, 25.0f, 50.0f}}},
             pliegues);
    retratar(rosa, {{"vista_arboles_rosa.png", {{10.5f, 3.5f, 0.0f}, 21.0f, 0.0f, 6.0f, 50.0f}}},
             pliegues);
}

} // namespace
} // namespace vistas
