// Pictures of trees: 3, 4.5, 6 and 8 m trees side by side, a close look at one crown, the foot
// of a trunk with its buttresses, the bare skeleton's bark, and the second palette. The leaf
// cards are drawn as plain untextured quads in the canopy's tangent plane (corners from their
// half-axes, the export colour), each wound to face the camera as the program turns every card to
// face the eye; the core is darkened by its coverage.
#include "arboles/arbol.hpp"
#include "vistas/vista_test.hpp"

#include <cstdint>
#include <vector>

namespace vistas {
namespace {

// The leaf cards of a tree as one mesh of quads, each seen from its front from `ojo`.
motor::malla::Malla cartas(const std::vector<arboles::hojas::Hoja>& hojas, glm::vec3 ojo) {
    motor::malla::Malla m;
    m.reservar(4 * hojas.size(), 6 * hojas.size());
    for (const arboles::hojas::Hoja& h : hojas) {
        const auto [u, v] = h.ejes();
        const glm::vec3 c = arboles::hojas::color_exportar(h);
        // u × v points against the normal: the quad below faces along it, the other way round
        // from the eye's side of the card.
        const bool delante = glm::dot(ojo - h.posicion, h.normal) >= 0.0f;
        const glm::vec3 n = delante ? h.normal : -h.normal;
        const auto base = static_cast<std::uint32_t>(m.vertices.size());
        for (const glm::vec3 p :
             {h.posicion - u - v, h.posicion + u - v, h.posicion + u + v, h.posicion - u + v})
            m.vertices.push_back({p, n, c});
        if (delante)
            m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        else
            m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return m;
}

// Trees as seen from `ojo`: bark, and unless `con_copa` is clear the core and the cards.
Escena escena(const std::vector<arboles::Generado>& arboles, glm::vec3 ojo, bool con_copa = true) {
    Escena e;
    for (const arboles::Generado& g : arboles) {
        e.poner(g.corteza);
        if (!con_copa) continue;
        motor::malla::Malla nucleo = g.nucleo.malla;
        for (std::size_t i = 0; i < nucleo.vertices.size(); ++i)
            nucleo.vertices[i].color *= 1.0f - 0.5f * g.nucleo.oclusion[i];
        e.poner(nucleo);
        e.poner(cartas(g.hojas, ojo));
    }
    return e;
}

class PruebaArboles : public PruebaVista {
protected:
    // Each view of the trees with their cards facing that view's eye.
    void retratar_arboles(const std::vector<arboles::Generado>& arboles,
                          const std::vector<Toma>& tomas, bool con_copa = true) {
        for (const Toma& t : tomas) retratar(escena(arboles, t.camara.ojo(), con_copa), {t});
    }
};

TEST_F(PruebaArboles, CuatroAlturas) {
    struct Sitio {
        float x, alto;
    };
    const Sitio sitios[] = {{0.0f, 3.0f}, {5.0f, 4.5f}, {11.5f, 6.0f}, {20.0f, 8.0f}};
    std::vector<arboles::Generado> verdes, verde6, rosas;
    std::uint64_t semilla = 101;
    for (const Sitio& s : sitios) {
        const arboles::Arbol a{s.x, 0.0f, semilla++, s.alto, 0};
        verdes.push_back(a.generar());
        ASSERT_FALSE(verdes.back().hojas.empty());
        if (s.alto == 6.0f) verde6.push_back(verdes.back());
        arboles::Arbol r = a;
        r.paleta = 1;
        rosas.push_back(r.generar());
    }
    retratar_arboles(
        verdes, {{"vista_arboles.png", {{10.5f, 3.5f, 0.0f}, 21.0f, 0.0f, 6.0f, 50.0f}},
                 {"vista_arboles_detras.png", {{10.5f, 3.5f, 0.0f}, 21.0f, 180.0f, 6.0f, 50.0f}},
                 {"vista_arboles_encima.png", {{10.5f, 3.0f, 0.0f}, 22.0f, 20.0f, 60.0f, 50.0f}},
                 {"vista_arbol_cima.png", {{20.0f, 7.4f, 0.0f}, 4.5f, 0.0f, 25.0f, 50.0f}}});
    retratar_arboles(verde6,
                     {{"vista_arbol_copa.png", {{11.5f, 4.2f, 0.0f}, 9.0f, 30.0f, 10.0f, 50.0f}},
                      {"vista_arbol_pie.png", {{11.5f, 0.4f, 0.0f}, 2.5f, 60.0f, 20.0f, 50.0f}}});
    retratar_arboles(verdes,
                     {{"vista_arboles_ramas.png", {{8.0f, 2.2f, 0.0f}, 9.0f, 20.0f, 8.0f, 50.0f}},
                      {"vista_arbol_ramas.png", {{20.0f, 3.8f, 0.0f}, 9.5f, 300.0f, 12.0f, 50.0f}}},
                     false);
    retratar_arboles(rosas,
                     {{"vista_arboles_rosa.png", {{10.5f, 3.5f, 0.0f}, 21.0f, 0.0f, 6.0f, 50.0f}}});
}

} // namespace
} // namespace vistas
