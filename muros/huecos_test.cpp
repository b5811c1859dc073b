#include "muros/huecos.hpp"
#include "muros/muros_test.hpp"

#include <gtest/gtest.h>

namespace muros {
namespace {

using namespace prueba;

trazo::Trazo recta(float largo) {
    const std::vector<glm::vec2> p{{0.0f, 0.0f}, {largo, 0.0f}};
    return *trazo::Trazo::con_suavizado(p, {}, 0, false);
}

// Courses 0.3 m high up to `alto`.
std::vector<Hilada> hiladas_hasta(float alto) {
    std::vector<Hilada> h;
    for (int k = 0; 0.3f * static_cast<float>(k + 1) <= alto + 0.001f; ++k) {
        h.push_back({0.3f * static_cast<float>(k), 0.3f});
    }
    return h;
}

std::vector<float> cimas_de(const std::vector<Hilada>& h) {
    std::vector<float> c;
    for (const Hilada& x : h) c.push_back(x.cima());
    return c;
}

std::function<float(float)> llana(float alto) {
    return [alto](float) { return alto; };
}

TEST(Huecos, PasosSeVuelvenCortesAbiertosOArqueados) {
    const auto h = hiladas_hasta(3.0f);
    const Junto nada;
    struct Caso {
        const char* que;
        std::pair<float, float> paso;
        float alto;
        std::size_t cortes;
        float desde, hasta;
        bool arco;
    };
    const Caso casos[] = {
        {"0.29 m leaves the wall whole", {5.0f, 5.29f}, 3.0f, 0, 0, 0, false},
        {"0.3 m cuts it, arched in a tall wall", {5.0f, 5.3f}, 3.0f, 1, 4.85f, 5.45f, true},
        {"near the start: open from -1", {0.0f, 1.0f}, 3.0f, 1, -1.0f, 1.15f, false},
        {"near the end: open to L + 1", {9.5f, 10.0f}, 3.0f, 1, 9.35f, 11.0f, false},
        {"a low wall has no arch", {5.0f, 6.0f}, 1.2f, 1, 4.85f, 6.15f, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        const auto cortes = huecos({c.paso}, nada, 10.0f, h, llana(c.alto), 0.26f);
        ASSERT_EQ(cortes.size(), c.cortes);
        if (c.cortes == 0) continue;
        EXPECT_FLOAT_EQ(cortes[0].desde, c.desde);
        EXPECT_FLOAT_EQ(cortes[0].hasta, c.hasta);
        EXPECT_EQ(recto_de(cortes[0]), nullptr);
        EXPECT_EQ(arco_de(cortes[0]).has_value(), c.arco);
    }

    // The arch of the 0.6 m gap: radius half the width, springing from a course top, its ring
    // at least the tallest course and a bit thick.
    const auto arco = arco_de(huecos({{5.0f, 5.3f}}, nada, 10.0f, h, llana(3.0f), 0.26f)[0]);
    EXPECT_NEAR(arco->centro, 5.15f, 1e-5f);
    EXPECT_NEAR(arco->radio, 0.3f, 1e-5f);
    EXPECT_FLOAT_EQ(arco->arranque, 1.5f);
    EXPECT_FLOAT_EQ(arco->espesor, 0.375f);
}

TEST(Huecos, UnPasoJuntoAUnEdificioSeDetieneAntesDeSuMuro) {
    Junto junto;
    junto.cruces = {{3.0f, -1.0f}, {6.0f, 1.0f}};
    // The gap ends 0.4 m before the stroke enters a building at 6.0: it now ends 0.3 m before.
    const auto [a, b] = junto.estribos(5.0f, 5.6f);
    EXPECT_FALSE(a.has_value());
    EXPECT_FLOAT_EQ(*b, 5.7f);
    // Leaving a building at 3.0, a gap starting just after it starts 0.3 m clear.
    EXPECT_FLOAT_EQ(*junto.estribos(3.2f, 4.0f).first, 3.3f);
    // Too far from either crossing: nothing moves.
    const auto [c, d] = junto.estribos(1.0f, 1.5f);
    EXPECT_FALSE(c.has_value());
    EXPECT_FALSE(d.has_value());
}

TEST(PonerVanos, EligeAlfeizarYDintelSobreLasHiladas) {
    const auto t = recta(10.0f);
    const auto cimas = cimas_de(hiladas_hasta(3.0f));
    struct Caso {
        const char* que;
        Vano v;
        float techo;
        float alfeizar, dintel, cima; // as placed, 0.03 below the chosen heights
    };
    const Caso casos[] = {
        {"a door stands on the ground", vano({5.0f, 0.0f}, 1.0f, 0.0f, 1.8f), 3.0f, 0.0f, 1.77f,
         2.07f},
        {"a window sits on the course top nearest its sill", vano({5.0f, 0.0f}, 0.8f, 0.9f, 0.9f),
         3.0f, 0.87f, 1.77f, 2.07f},
        // Its preferred sill (1.5) leaves no lintel under a 2.4 m top: lowered to 1.2.
        {"a window is lowered a course at a time", vano({5.0f, 0.0f}, 0.8f, 1.5f, 1.0f), 2.4f,
         1.17f, 2.07f, 2.37f},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        const auto r =
            poner_vanos({c.v}, t, false, 10.0f, cimas, llana(c.techo), 0.3f, 0.3f, true, {}, 0.5f);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_TRUE(r[0].puesto.puesto);
        EXPECT_FALSE(r[0].puesto.rechazo.has_value());
        EXPECT_NEAR(r[0].puesto.alfeizar, c.alfeizar, 1e-5f);
        EXPECT_NEAR(r[0].puesto.dintel, c.dintel, 1e-5f);
        EXPECT_NEAR(r[0].puesto.cima, c.cima, 1e-5f);
        ASSERT_EQ(r[0].cortes.size(), 1u);
        const Recto* recto = recto_de(r[0].cortes[0]);
        ASSERT_NE(recto, nullptr);
        EXPECT_NEAR(recto->dintel, c.dintel + 0.03f, 1e-5f);
        EXPECT_NEAR(r[0].cortes[0].hasta - r[0].cortes[0].desde, c.v.ancho, 1e-5f);
    }
}

TEST(PonerVanos, RechazaEnLaEsquinaBajoElTechoYSiSeSolapa) {
    const auto t = recta(10.0f);
    const auto cimas = cimas_de(hiladas_hasta(3.0f));
    const auto poner = [&](std::vector<Vano> v, float techo) {
        return poner_vanos(v, t, false, 10.0f, cimas, llana(techo), 0.3f, 0.3f, true, {}, 0.5f);
    };
    // Within the end margin, widened by the clearance.
    const auto esquina = poner({vano({0.9f, 0.0f}, 1.0f, 0.0f, 1.8f)}, 3.0f);
    EXPECT_EQ(esquina[0].puesto.rechazo, Rechazo::Esquina);
    EXPECT_FALSE(esquina[0].puesto.puesto);
    EXPECT_TRUE(esquina[0].cortes.empty());
    // No lintel under a 1.5 m top; the refused door keeps fallback heights.
    const auto bajo = poner({vano({5.0f, 0.0f}, 1.0f, 0.0f, 1.8f)}, 1.5f);
    EXPECT_EQ(bajo[0].puesto.rechazo, Rechazo::Techo);
    EXPECT_NEAR(bajo[0].puesto.dintel, 1.8f, 1e-5f);
    // Two openings 0.7 m apart: the second one is refused.
    const auto dos =
        poner({vano({3.0f, 0.0f}, 1.0f, 0.0f, 1.8f), vano({4.7f, 0.0f}, 1.0f, 0.0f, 1.8f)}, 3.0f);
    EXPECT_TRUE(dos[0].puesto.puesto);
    EXPECT_EQ(dos[1].puesto.rechazo, Rechazo::Otro);
    // 0.8 m apart they both fit.
    const auto lejos =
        poner({vano({3.0f, 0.0f}, 1.0f, 0.0f, 1.8f), vano({4.81f, 0.0f}, 1.0f, 0.0f, 1.8f)}, 3.0f);
    EXPECT_TRUE(lejos[1].puesto.puesto);
    // A path gap blocks the whole height of its span.
    const auto paso =
        poner_vanos({vano({5.0f, 0.0f}, 1.0f, 0.0f, 1.8f)}, t, false, 10.0f, cimas, llana(3.0f),
                    0.3f, 0.3f, true, {hueco_paso(5.8f, 7.0f, {})}, 0.5f);
    EXPECT_EQ(paso[0].puesto.rechazo, Rechazo::Otro);
}

TEST(PonerVanos, EnUnTramoCerradoSeVeElSolapeAlOtroLadoDeLaCostura) {
    const std::vector<glm::vec2> cuadro{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const auto t = *trazo::Trazo::con_suavizado(cuadro, {}, 0, true);
    const float L = t.largo();
    const auto cimas = cimas_de(hiladas_hasta(3.0f));
    // One opening just after the seam, one just before it: 0.2 m apart across the seam.
    const auto r =
        poner_vanos({vano({0.6f, 0.0f}, 1.0f, 0.0f, 1.8f), vano({0.0f, 0.6f}, 1.0f, 0.0f, 1.8f)}, t,
                    true, L, cimas, llana(3.0f), 0.0f, 0.0f, false, {}, 0.5f);
    EXPECT_TRUE(r[0].puesto.puesto);
    EXPECT_EQ(r[1].puesto.rechazo, Rechazo::Otro);
}

TEST(PonerVanos, UnParteluzDaDosHojas) {
    const auto t = recta(10.0f);
    const auto cimas = cimas_de(hiladas_hasta(3.0f));
    Vano v = vano({5.0f, 0.0f}, 1.2f, 0.9f, 0.9f);
    v.valor_b = 0.24f;
    v.marca_a = true;
    const auto r =
        poner_vanos({v}, t, false, 10.0f, cimas, llana(3.0f), 0.3f, 0.3f, true, {}, 0.5f);
    ASSERT_EQ(r[0].cortes.size(), 2u);
    EXPECT_TRUE(r[0].puesto.dos_hojas());
    ASSERT_TRUE(r[0].puesto.mitades.has_value());
    EXPECT_NEAR(r[0].cortes[0].desde, 4.4f, 1e-5f);
    EXPECT_NEAR(r[0].cortes[0].hasta, 4.88f, 1e-5f);
    EXPECT_NEAR(r[0].cortes[1].desde, 5.12f, 1e-5f);
    EXPECT_NEAR((*r[0].puesto.mitades)[1].ancho, 0.48f, 1e-5f);
    // A wide opening's long lintel bears 0.17 m on each jamb; both leaves carry it.
    const Recto* hoja = recto_de(r[0].cortes[1]);
    ASSERT_TRUE(hoja->dintel_largo.has_value());
    EXPECT_NEAR(hoja->dintel_largo->first, 4.23f, 1e-5f);
    EXPECT_NEAR(hoja->dintel_largo->second, 5.77f, 1e-5f);
    // A mullion wider than the opening is clamped to its half width.
    v.valor_b = 5.0f;
    const auto ancho =
        poner_vanos({v}, t, false, 10.0f, cimas, llana(3.0f), 0.3f, 0.3f, true, {}, 0.5f);
    EXPECT_NEAR(ancho[0].cortes[0].hasta, 4.7f, 1e-5f);
}

} // namespace
} // namespace muros
