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

// Every variant in kit order along x, each in its true proportions with its longest side 0.8 m,
// its face towards +z, white so that the grain and corrosion colours show as built.
TEST_F(PruebaCarpinteria, LasVeintitresVariantesEnFila) {
    std::vector<motor::piezas::Pieza> fila;
    for (std::uint32_t k = 0; k < carpinteria::kit::VARIANTES; ++k) {
        const glm::vec3 m = medida(k);
        const glm::vec3 escala = m * (0.8f / std::max({m.x, m.y, m.z}));
        fila.push_back({k,
                        {static_cast<float>(k) - 11.0f, escala.y / 2.0f + 0.02f, 0.0f},
                        escala,
                        glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                        glm::vec3(1.0f)});
    }
    Escena e;
    e.poner("madera", fila);
    retratar(e, {{"vista_madera.png", {{0.0f, 0.45f, 0.0f}, 19.0f, 0.0f, 10.0f, 60.0f}},
                 {"vista_madera_tablas.png", {{-7.5f, 0.45f, 0.0f}, 4.5f, 15.0f, 12.0f, 50.0f}},
                 {"vista_madera_recortes.png", {{-2.0f, 0.5f, 0.0f}, 2.2f, 10.0f, 8.0f, 50.0f}},
                 {"vista_madera_secciones.png", {{4.0f, 0.3f, 0.0f}, 4.5f, 340.0f, 20.0f, 50.0f}},
                 {"vista_madera_herrajes.png", {{10.0f, 0.3f, 0.0f}, 2.6f, 20.0f, 25.0f, 50.0f}},
                 {"vista_madera_detras.png", {{-2.0f, 0.5f, 0.0f}, 3.0f, 190.0f, 15.0f, 50.0f}}});
}

} // namespace
} // namespace vistas
