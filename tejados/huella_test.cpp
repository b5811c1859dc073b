// Pins the exact bytes the roof generator gives for a varied set of ordinary roofs. A change meant
// to leave ordinary roofs alone (bounds on absurd records, a faster search) must keep this
// fingerprint; a change that means to alter the roofs updates the constant on purpose.
#include "motor/comprobar_test.hpp"
#include "tejados/generar.hpp"
#include "tejados/plantas_test.hpp"

#include <cstdint>
#include <gtest/gtest.h>

namespace tejados {
namespace {

using Banderas = std::vector<std::uint8_t>;

// The roof's pieces, then its boards, then its ironwork.
void generado(motor::comprobar::Huella& h, const Generado& g) {
    h.piezas(g.piezas);
    h.malla(g.tablero);
    h.malla(g.hierro);
}

TEST(Generar, HuellaDeTejadosCorrientes) {
    using namespace plantas;
    struct Caso {
        Poligono p;
        Banderas pinones;
        std::int32_t tipo;
        float pendiente;
        float vuelo;
        punta::RematePunta remate;
    };
    const punta::RematePunta nada = punta::RematePunta::Ninguna;
    const std::vector<Caso> casos = {
        {rectangulo(0, 0, 10, 6), {}, 0, 0.0f, 0.4f, nada},
        {rectangulo(0, 0, 10, 6), {1, 0, 1, 0}, 2, 45.0f, 0.4f, nada},
        {rectangulo(3, -2, 7, 5), {}, 1, 2.5f, 0.25f, punta::RematePunta::Veleta},
        {ele_desigual(), {1, 0, 1, 1, 0, 1}, 2, 38.0f, 0.4f, nada},
        {cruz(), {0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1}, 2, 50.0f, 0.3f, nada},
        {u(), {}, 0, 0.0f, 0.4f, nada},
        {hache(), {}, 2, 30.0f, 0.6f, nada},
        {regular(12, 3.0f), {}, 2, 60.0f, 0.4f, punta::RematePunta::Banderin},
        {{{0, 0}, {9, 1}, {3, 7}}, {}, 0, 0.0f, 0.4f, nada},
        {estrella(5, 5, 2), {}, 2, 40.0f, 0.4f, nada},
        {ruidoso(40, 5, 0.1f, 3), {}, 2, 45.0f, 0.4f, nada},
        {invertido(rectangulo(0, 0, 8, 5)), {}, 0, 0.0f, 0.4f, nada},
        {rectangulo(0, 0, 9, 7), {}, 1, 0.0f, 0.4f, nada}, // flat: the paved deck
    };
    motor::comprobar::Huella h;
    std::uint64_t semilla = 1;
    for (const Caso& c : casos) {
        Cubierta cubierta =
            Cubierta::alzada_con_vuelo(c.p, Banderas(c.p.size(), 1), c.pinones, c.tipo, 3.0f, 0.5f,
                                       c.pendiente, 0.0f, c.vuelo)
                .con_semilla(semilla);
        cubierta.remate_punta = c.remate;
        generado(h, cubierta.generar_de_color(semilla, 8, static_cast<std::uint32_t>(semilla % 6)));
        ++semilla;
    }
    EXPECT_EQ(h.h, 0x676b7490df43149cull) << std::hex << h.h;
}

// Roofs over outlines with no corner flagged, whose courses run round in closed rings, each laid
// clear of the joints of the ring below: a circle, a wavering loop of 600 points and a blob.
TEST(Generar, HuellaDeTejadosEnAnillos) {
    using namespace plantas;
    const std::vector<Poligono> casos = {regular(48, 6.0f), ruidoso(600, 8.0f, 0.02f, 5),
                                         ruidoso(90, 9.0f, 0.08f, 2)};
    motor::comprobar::Huella h;
    std::uint64_t semilla = 1;
    for (const Poligono& p : casos) {
        const Cubierta c =
            Cubierta::alzada(p, Banderas(p.size(), 0), {}, 2, 3.0f, 0.5f, 40.0f, 0.2f)
                .con_semilla(semilla);
        generado(h, c.generar_de_color(semilla, 8, 0));
        ++semilla;
    }
    EXPECT_EQ(h.h, 0x50d1a0c25415f4e7ull) << std::hex << h.h;
}

} // namespace
} // namespace tejados
