#include "tarvel/mundo.hpp"
#include "tarvel/tarvel_test.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <vector>

namespace tarvel::mundo {
namespace {

// The free wall of the picking scene runs along z = −3 from x = 9 to 13, 1.2 m high; the house
// stands at x 0 … 6, z 0 … 5.
constexpr glm::vec3 EN_EL_MURO{10.0f, 0.6f, -3.0f};

// The wall's weathering after dabs at `toques`, each measured against the layers before them all.
muros::desgaste::Desgaste desgaste_con_toques(const muros::desgaste::Desgaste& antes,
                                              const std::vector<glm::vec3>& toques, float r) {
    muros::desgaste::Desgaste d = antes;
    for (const glm::vec3 c : toques) d.pintar(c, false, antes.capas, r);
    return d;
}

// The dabs a step from a to b lays after a: n = ⌈|b − a| / 0.25r⌉, evenly spaced.
std::vector<glm::vec3> toques_del_paso(glm::vec3 a, glm::vec3 b, float r) {
    const glm::vec3 d = b - a;
    const int n =
        static_cast<int>(std::ceil(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / (0.25f * r)));
    std::vector<glm::vec3> t;
    for (int k = 1; k <= n; ++k) t.push_back(a + d * (static_cast<float>(k) / n));
    return t;
}

TEST(PintarDesgaste, MismoSitioDosVecesYOtroTrazo) {
    Mundo m = prueba::escena_elegir();
    const std::size_t pasos = m.historia.pasos.size();
    EXPECT_TRUE(m.pintar_desgaste(EN_EL_MURO, false));
    ASSERT_TRUE(m.pincelada_desgaste.has_value());
    ASSERT_EQ(m.pincelada_desgaste->tocados.size(), 1u);
    EXPECT_EQ(m.pincelada_desgaste->tocados[0].first, Obra::muro(0));
    EXPECT_EQ(m.pincelada_desgaste->tocados[0].second, nullptr); // unpainted before the stroke
    EXPECT_FALSE(m.pintar_desgaste(EN_EL_MURO, false));
    m.terminar_desgaste();
    EXPECT_FALSE(m.pincelada_desgaste.has_value());
    EXPECT_EQ(m.historia.pasos.size(), pasos + 1);
    EXPECT_TRUE(m.pintar_desgaste(EN_EL_MURO, false)); // a second coat
    m.terminar_desgaste();
    // Erasing both coats, then the same again in one stroke.
    EXPECT_TRUE(m.pintar_desgaste(EN_EL_MURO, true));
    EXPECT_FALSE(m.pintar_desgaste(EN_EL_MURO, true));
    m.terminar_desgaste();
    EXPECT_EQ(m.historia.pasos.size(), pasos + 3);
    // Without a stroke the release only commits: nothing changed, no step.
    m.terminar_desgaste();
    EXPECT_EQ(m.historia.pasos.size(), pasos + 3);
}

TEST(PintarDesgaste, ToquesCadaCuartoDeRadio) {
    const Mundo vacio = prueba::escena_elegir();
    const float r = vacio.radio;
    const glm::vec3 a = EN_EL_MURO;
    const glm::vec3 cerca{12.0f, 0.9f, -2.9f}; // 2.02 m: under 3r
    const glm::vec3 lejos{9.2f, 0.3f, -3.0f};  // from (12.8, 0.6, −3): 3.61 m, over 3r
    struct Caso {
        const char* nombre;
        std::vector<std::optional<glm::vec3>> pasos;
        std::vector<glm::vec3> toques;
    };
    std::vector<glm::vec3> llenado{a};
    for (const glm::vec3 c : toques_del_paso(a, cerca, r)) llenado.push_back(c);
    const Caso casos[] = {
        {"paso corto, lleno", {a, cerca}, llenado},
        {"salto largo, solo el nuevo",
         {glm::vec3{12.8f, 0.6f, -3.0f}, lejos},
         {{12.8f, 0.6f, -3.0f}, lejos}},
        {"fuera de toda superficie, se olvida", {a, std::nullopt, cerca}, {a, cerca}},
        {"no finito, se olvida",
         {a, glm::vec3{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f}, cerca},
         {a, cerca}},
    };
    ASSERT_EQ(llenado.size(), 1u + 8u);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Mundo m = vacio;
        for (const std::optional<glm::vec3>& p : c.pasos) {
            const bool cambio = m.pintar_desgaste(p, false);
            EXPECT_EQ(cambio, p.has_value() && std::isfinite(p->x));
        }
        EXPECT_EQ(m.muros[0].desgaste, desgaste_con_toques(vacio.muros[0].desgaste, c.toques, r));
        EXPECT_EQ(m.edificios[0].desgaste, vacio.edificios[0].desgaste);
        // The wall was regenerated from its new weathering.
        Mundo rehecho = m;
        rehecho.regenerar(0);
        EXPECT_EQ(m.muros_generados[0], rehecho.muros_generados[0]);
    }
}

TEST(PintarDesgaste, FueraDeAlcanceYRadioMalo) {
    const Mundo vacio = prueba::escena_elegir();
    const float r = vacio.radio;
    const float cima = vacio.generadas[0].cima.y;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Caso {
        glm::vec3 punto;
        float radio;
    };
    const Caso casos[] = {
        {{3.0f, cima + r + 0.6f, 2.5f}, r},   // over the roof's reach
        {{3.0f, -r - 0.2f, -0.2f}, r},        // under the ground by more than the radius
        {{3.0f, 1.0f, -2.0f - r}, r},         // beyond the outline box grown by r + 0.9
        {{11.0f, 1.2f + r + 0.6f, -3.0f}, r}, // over the wall's reach
        {{11.0f, 0.6f, -4.9f}, 1.1f},         // 1.9 m off the axis: r + 0.5 + 0.25 = 1.85
        {EN_EL_MURO, 0.0f},
        {EN_EL_MURO, -1.0f},
        {EN_EL_MURO, nan},
        {EN_EL_MURO, std::numeric_limits<float>::infinity()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message()
                     << c.punto.x << ", " << c.punto.y << ", " << c.punto.z << " r " << c.radio);
        Mundo m = vacio;
        m.radio = c.radio;
        EXPECT_FALSE(m.pintar_desgaste(c.punto, false));
        EXPECT_EQ(prueba::huella(m), prueba::huella(vacio));
        EXPECT_EQ(m.muros[0].desgaste, vacio.muros[0].desgaste);
        EXPECT_EQ(m.edificios[0].desgaste, vacio.edificios[0].desgaste);
    }

    // Only walls and buildings carry weathering; stale indices name none.
    Mundo m = vacio;
    EXPECT_EQ(m.desgaste_de(Obra::muro(0)), &m.muros[0].desgaste);
    EXPECT_EQ(m.desgaste_de(Obra::edificio(0)), &m.edificios[0].desgaste);
    for (const Obra o :
         {Obra::muro(1), Obra::edificio(1), Obra::valla(0), Obra::arbol(0), Obra::en_hueco(0, 0)})
        EXPECT_EQ(std::as_const(m).desgaste_de(o), nullptr);
}

TEST(PintarDesgaste, EdificioSoloSeRepintaYSeDeshace) {
    Mundo m = prueba::escena_elegir();
    const std::uint64_t antes = prueba::huella(m);
    const casas::Generada mostrada = m.generadas[0];
    const auto* propia = m.propias[0].piedras.data();
    const muros::Generado muro = m.muros_generados[0];

    EXPECT_TRUE(m.pintar_desgaste(glm::vec3{2.0f, 1.0f, 0.0f}, false));
    EXPECT_TRUE(m.pintar_desgaste(glm::vec3{4.0f, 1.2f, 0.0f}, false));
    EXPECT_EQ(m.propias[0].piedras.data(), propia); // repainted in place, not generated
    ASSERT_EQ(m.generadas[0].piedras.size(), mostrada.piedras.size());
    std::size_t cambiadas = 0;
    for (std::size_t k = 0; k < mostrada.piedras.size(); ++k) {
        EXPECT_EQ(m.generadas[0].piedras[k].posicion, mostrada.piedras[k].posicion);
        cambiadas += m.generadas[0].piedras[k].color != mostrada.piedras[k].color;
    }
    EXPECT_GT(cambiadas, 0u);
    EXPECT_EQ(m.generadas[0].planta, mostrada.planta);
    EXPECT_EQ(m.muros_generados[0], muro); // the free wall is out of reach

    // What the repaint shows is what regenerating the painted building gives.
    Mundo rehecho = m;
    rehecho.regenerar_edificio(0);
    EXPECT_EQ(prueba::huella(rehecho), prueba::huella(m));

    m.terminar_desgaste();
    ASSERT_TRUE(m.deshacer());
    EXPECT_EQ(prueba::huella(m), antes);
}

TEST(PintarDesgaste, EdificioRojoSigueRojo) {
    Mundo m = Mundo::nuevo();
    m.poner_edificio(casas::prueba::casa_con_huecos(2.0f)); // walls under 2.2 m: cannot stand
    m.regenerar_todo();
    ASSERT_TRUE(m.generadas[0].planta.empty());
    EXPECT_TRUE(m.pintar_desgaste(glm::vec3{3.0f, 1.0f, 0.0f}, false));
    EXPECT_TRUE(m.generadas[0].planta.empty());
    const std::uint64_t pintado = prueba::huella(m);
    m.regenerar_edificio(0);
    EXPECT_EQ(prueba::huella(m), pintado);
}

} // namespace
} // namespace tarvel::mundo
