// Pins the exact bytes the roof generator gives for a varied set of ordinary roofs. A change meant
// to leave ordinary roofs alone (bounds on absurd records, a faster search) must keep this
// fingerprint; a change that means to alter the roofs updates the constant on purpose.
#include "tejados/generar.hpp"
#include "tejados/plantas_test.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <type_traits>

namespace tejados {
namespace {

using Banderas = std::vector<std::uint8_t>;

// FNV-1a over the raw bytes of every value fed to it.
struct Huella {
    std::uint64_t h = 14695981039346656037ull;

    template <class T>
    void operator()(const T& x) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* b = reinterpret_cast<const unsigned char*>(&x);
        for (std::size_t i = 0; i < sizeof x; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    void malla(const motor::malla::Malla& m) {
        (*this)(m.vertices.size());
        for (const motor::malla::Vertice& v : m.vertices) (*this)(v);
        (*this)(m.indices.size());
        for (std::uint32_t i : m.indices) (*this)(i);
    }
    void generado(const Generado& g) {
        (*this)(g.piezas.size());
        for (const motor::piezas::Pieza& p : g.piezas) (*this)(p);
        malla(g.tablero);
        malla(g.hierro);
    }
};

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
    Huella h;
    std::uint64_t semilla = 1;
    for (const Caso& c : casos) {
        Cubierta cubierta =
            Cubierta::alzada_con_vuelo(c.p, Banderas(c.p.size(), 1), c.pinones, c.tipo, 3.0f, 0.5f,
                                       c.pendiente, 0.0f, c.vuelo)
                .con_semilla(semilla);
        cubierta.remate_punta = c.remate;
        h.generado(cubierta.generar_de_color(semilla, 8, static_cast<std::uint32_t>(semilla % 6)));
        ++semilla;
    }
    EXPECT_EQ(h.h, 0xef9740ad8ec317b8ull) << std::hex << h.h;
}

} // namespace
} // namespace tejados
