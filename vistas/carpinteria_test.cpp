// Pictures of the joinery: the 23 variants of the wood kit in a row.
#include "carpinteria/kit.hpp"
#include "vistas/vista_test.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

namespace vistas {
namespace {

class PruebaCarpinteria : public PruebaVista {
protected:
    void SetUp() override {
        PruebaVista::SetUp();
        if (HasFatalFailure()) return;
        static const motor::piezas::Kit madera = carpinteria::kit::madera(2026);
        pintor().poner_kit("madera", madera);
    }
};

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

} // namespace
} // namespace vistas
