/*
 * Tests the opening types: each refusal reason prints its name both through the stream operator
 * and through nombre, Hueco::deja accepts or refuses a stone at chosen points, and
 * VanoPuesto::mitad returns a single opening unchanged or one leaf carrying the whole opening's
 * heights and state. Each case table is walked in a loop.
 */
#include "muros/vano.hpp"

#include <gtest/gtest.h>
#include <sstream>

namespace muros {
namespace {

TEST(Rechazo, FormaImpresa) {
    const std::pair<Rechazo, const char*> casos[] = {{Rechazo::Esquina, "Esquina"},
                                                     {Rechazo::Otro, "Otro"},
                                                     {Rechazo::Techo, "Techo"},
                                                     {Rechazo::Union, "Union"}};
    for (const auto& [r, texto] : casos) {
        std::ostringstream os;
        os << r;
        EXPECT_EQ(os.str(), texto);
        EXPECT_EQ(nombre(r), texto);
    }
    // Pins the stored value of the last reason to the number the header gives it.
    EXPECT_EQ(static_cast<int>(Rechazo::Union), 3);
}

TEST(Hueco, Deja) {
    // A window over arc length 1 to 2, with sill 0.8, lintel underside 2.0 and top 2.3; the other
    // cuts are built from it.
    const Hueco ventana{Recto{.alfeizar = 0.8f, .dintel = 2.0f, .cima = 2.3f, .ventana = true},
                        1.0f, 2.0f};
    Hueco ancha = ventana;
    std::get<Recto>(ancha.forma).dintel_largo = std::pair{0.83f, 2.17f};
    // Outer radius 0.8 around arc length 1.5, springing at 2.0.
    const Arco arco{.centro = 1.5f, .radio = 0.5f, .arranque = 2.0f, .espesor = 0.3f};
    Hueco arqueada = ventana;
    std::get<Recto>(arqueada.forma).arco = arco;
    const Hueco paso{Paso{}, 1.0f, 2.0f};
    // An arched gap ignores its from and to values, so only the arch decides.
    const Hueco paso_arco{Paso{arco}, 1.0f, 2.0f};

    struct Caso {
        const char* que;
        const Hueco& hueco;
        float x, y, h;
        bool deja;
    };
    // Sill cases: a stone at 0.4995 with height 0.3 tops out at 0.7995, within the 0.801 the sill
    // allows, while 0.5 plus 0.302 gives 0.802 and is refused. Haunch cases: at base 0.2 over the
    // spring, the outer curve less 0.03 is about 0.745, so dx 0.7 is refused and 0.75 passes. Base
    // 0.79 is still inside the outer radius 0.8, but 0.81 is clear.
    const Caso casos[] = {
        {"fuera del vano", ventana, 0.5f, 1.0f, 0.3f, true},
        {"en la jamba", ventana, 1.0f, 1.0f, 0.3f, true},
        {"en el hueco", ventana, 1.5f, 1.0f, 0.3f, false},
        {"bajo el alféizar", ventana, 1.5f, 0.5f, 0.3f, true},
        {"sobre el alféizar", ventana, 1.5f, 0.4995f, 0.3f, true},
        {"un milímetro más", ventana, 1.5f, 0.5f, 0.302f, false},
        {"sobre el dintel", ventana, 1.5f, 2.0f, 0.3f, true},
        {"casi sobre el dintel", ventana, 1.5f, 1.9995f, 0.3f, true},
        {"sitio del dintel largo", ancha, 0.9f, 2.0f, 0.3f, false},
        {"sobre el dintel largo", ancha, 0.9f, 2.3f, 0.3f, true},
        {"fuera del dintel largo", ancha, 0.8f, 2.0f, 0.3f, true},
        {"bajo el dintel largo", ancha, 0.9f, 1.0f, 0.3f, true},
        {"bajo el arranque", arqueada, 1.5f, 1.0f, 0.3f, false},
        {"en el arco", arqueada, 1.5f, 2.2f, 0.2f, false},
        // Above the spring a stone clears the ring at its base, the point of its column
        // nearest the centre: at 0.2 over the spring the outer curve lies at 0.775.
        {"en los riñones", arqueada, 2.2f, 2.2f, 0.2f, false},
        {"junto al trasdós", arqueada, 2.25f, 2.2f, 0.2f, true},
        {"fuera del anillo", arqueada, 2.35f, 2.2f, 0.2f, true},
        {"sobre el intradós, en el anillo", arqueada, 1.5f, 2.6f, 0.2f, false},
        {"casi sobre el trasdós", arqueada, 1.5f, 2.79f, 0.2f, false},
        {"sobre el trasdós", arqueada, 1.5f, 2.81f, 0.2f, true},
        {"sobre el trasdós, a un lado", arqueada, 1.9f, 2.72f, 0.2f, true},
        {"paso", paso, 1.5f, 3.0f, 0.3f, false},
        {"borde del paso", paso, 2.0f, 0.0f, 0.3f, true},
        {"paso bajo el arranque", paso_arco, 1.9f, 0.0f, 1.0f, false},
        {"paso junto al arranque", paso_arco, 2.0f, 0.0f, 1.0f, true},
        {"paso sobre el arco", paso_arco, 1.5f, 2.9f, 0.3f, true},
    };
    // The label goes into the failure message, so a failing case names itself.
    for (const Caso& c : casos) EXPECT_EQ(c.hueco.deja(c.x, c.y, c.h), c.deja) << c.que;
}

TEST(VanoPuesto, Mitad) {
    VanoPuesto v{.indice = 3,
                 .centro = {2, 0},
                 .direccion = {1, 0},
                 .izquierda = {1, 0},
                 .derecha = {3, 0},
                 .ancho = 2.0f,
                 .alfeizar = 0.77f,
                 .dintel = 1.9f,
                 .cima = 2.2f,
                 .grosor = 0.5f,
                 .puesto = true,
                 .marca_b = true,
                 .rechazo = Rechazo::Techo};
    // Without leaves, mitad returns the whole opening for any index.
    EXPECT_EQ(v.mitad(1), v); // a single opening

    const MitadVano a{{1, 0}, {1, 0}, {1.88f, 0}, {1, 0}, {1.44f, 0}, {1, 0}, 0.88f};
    // The second leaf's direction values differ from the first's, so copying from the wrong leaf
    // fails.
    const MitadVano b{{2.12f, 0}, {1, 0.1f}, {3, 0}, {0, 1}, {2.56f, 0}, {1, 0}, 0.88f};
    v.mitades = std::array{a, b};
    ASSERT_TRUE(v.dos_hojas());
    // Index 5 must pick the second leaf, as any nonzero index does.
    for (const std::size_t i : {0u, 1u, 5u}) {
        const MitadVano& h = i == 0 ? a : b;
        const VanoPuesto m = v.mitad(i);
        EXPECT_FALSE(m.dos_hojas());
        EXPECT_EQ(m.izquierda, h.inicio);
        EXPECT_EQ(m.direccion_izquierda, h.direccion_inicio);
        EXPECT_EQ(m.derecha, h.fin);
        EXPECT_EQ(m.direccion_derecha, h.direccion_fin);
        EXPECT_EQ(m.centro, h.centro);
        EXPECT_EQ(m.direccion, h.direccion);
        EXPECT_EQ(m.ancho, h.ancho);
        // The whole opening's index, heights, thickness, flags and refusal carry over to each
        // leaf.
        EXPECT_EQ(m.indice, 3u);
        EXPECT_EQ(m.alfeizar, 0.77f);
        EXPECT_EQ(m.dintel, 1.9f);
        EXPECT_EQ(m.cima, 2.2f);
        EXPECT_EQ(m.grosor, 0.5f);
        EXPECT_TRUE(m.puesto && m.marca_b && !m.marca_a);
        EXPECT_EQ(m.rechazo, Rechazo::Techo);
    }
}

} // namespace
} // namespace muros
