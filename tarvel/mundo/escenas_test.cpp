#include "casas/union.hpp"
#include "muros/azar.hpp"
#include "tarvel/mundo.hpp"
#include "tarvel/tarvel_test.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvel::mundo {
namespace {

using glm::vec2;

// --- hand-drawn strokes ------------------------------------------------------------------------

// The samples of a 1.5 m square drawn from (0, 0) counter-clockwise: ten 0.15 m steps a side.
vec2 en_cuadrado(std::size_t i) {
    const float t = 0.15f * static_cast<float>(i % 10);
    switch (i / 10) {
    case 0:
        return {t, 0.0f};
    case 1:
        return {1.5f, t};
    case 2:
        return {1.5f - t, 1.5f};
    default:
        return {0.0f, 1.5f - t};
    }
}
const std::vector<vec2> CUADRADO{{0.0f, 0.0f}, {1.5f, 0.0f}, {1.5f, 1.5f}, {0.0f, 1.5f}};

// Largest move on either axis, and whether any sample moved at all.
float mayor_desvio(const std::vector<vec2>& a, const std::vector<vec2>& b) {
    float d = 0.0f;
    for (std::size_t i = 0; i < a.size(); ++i)
        d = std::max({d, std::abs(a[i].x - b[i].x), std::abs(a[i].y - b[i].y)});
    return d;
}

TEST(AMano, RemuestreaDejaCortoYTiembla) {
    const std::vector<vec2> r = a_mano(CUADRADO, 5);
    // 40 samples, the last three dropped; each within the jitter of its resampled place.
    ASSERT_EQ(r.size(), 37u);
    std::vector<vec2> sitio;
    for (std::size_t i = 0; i < r.size(); ++i) sitio.push_back(en_cuadrado(i));
    const float d = mayor_desvio(r, sitio);
    EXPECT_LE(d, 0.012f + 1e-6f);
    EXPECT_GT(d, 0.006f);
    EXPECT_EQ(r, a_mano(CUADRADO, 5));
    EXPECT_NE(r, a_mano(CUADRADO, 6));
}

TEST(AMano, CasosPequenosYMalos) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Caso {
        std::string nombre;
        std::vector<vec2> contorno;
        std::size_t muestras;
    };
    const std::vector<Caso> casos{
        {"empty", {}, 0},
        {"one point: one sample, kept", {{1.0f, 2.0f}}, 1},
        {"tiny triangle: three samples, all dropped",
         {{0.0f, 0.0f}, {0.1f, 0.0f}, {0.0f, 0.1f}},
         0},
        {"0.3 m there and back: four samples, one left", {{0.0f, 0.0f}, {0.3f, 0.0f}}, 1},
        {"not finite", {{0.0f, 0.0f}, {nan, 1.0f}, {1.0f, 1.0f}}, 0},
        {"beyond reach", {{0.0f, 0.0f}, {2.0e6f, 0.0f}, {0.0f, 1.0f}}, 0},
        {"too long", {{-9.0e5f, 0.0f}, {9.0e5f, 0.0f}}, 0},
    };
    for (const Caso& c : casos) {
        const std::vector<vec2> r = a_mano(c.contorno, 3);
        EXPECT_EQ(r.size(), c.muestras) << c.nombre;
        if (!r.empty()) {
            EXPECT_LE(mayor_desvio(r, {c.contorno[0]}), 0.012f + 1e-6f) << c.nombre;
        }
    }
}

// The sideways sway of the stroke at arc length s, for the phases the seed draws first.
float onda(std::uint64_t semilla, float s) {
    muros::azar::Azar azar = muros::azar::Azar::nuevo(semilla);
    const float f1 = 6.0f * azar.unidad();
    const float f2 = 6.0f * azar.unidad();
    return 0.12f * std::sin(f1 + 0.8f * s) + 0.05f * std::sin(f2 + 2.3f * s);
}

TEST(ManoTorpe, TrazosCortosExactos) {
    // One point: itself, jittered.
    const std::vector<vec2> uno = mano_torpe(std::vector<vec2>{{2.0f, 3.0f}}, false, 9);
    ASSERT_EQ(uno.size(), 1u);
    EXPECT_LE(mayor_desvio(uno, {{2.0f, 3.0f}}), 0.012f + 1e-6f);

    // Two points 0.15 m apart along x: the start swayed along +z (the left normal) by the wave
    // at 0, the end kept; no smoothing, both jittered.
    for (const std::uint64_t semilla : {1u, 2u, 77u}) {
        const std::vector<vec2> dos =
            mano_torpe(std::vector<vec2>{{1.0f, 1.0f}, {1.15f, 1.0f}}, false, semilla);
        ASSERT_EQ(dos.size(), 2u);
        const std::vector<vec2> sitio{{1.0f, 1.0f + onda(semilla, 0.0f)}, {1.15f, 1.0f}};
        EXPECT_LE(mayor_desvio(dos, sitio), 0.012f + 1e-6f) << semilla;
    }
    EXPECT_TRUE(mano_torpe({}, true, 1).empty());
}

TEST(ManoTorpe, OndaSuavizadoYCierre) {
    // A straight 6 m stroke stays within the wave's reach of its line, and ends on its last
    // point (within the jitter); the same seed gives the same stroke, another seed another.
    const std::vector<vec2> recta{{0.0f, 0.0f}, {6.0f, 0.0f}};
    const std::vector<vec2> r = mano_torpe(recta, false, 4);
    ASSERT_EQ(r.size(), 41u);
    for (const vec2 p : r) EXPECT_LE(std::abs(p.y), 0.17f + 0.012f);
    EXPECT_LE(glm::distance(r.back(), recta.back()), 0.02f);
    EXPECT_EQ(r, mano_torpe(recta, false, 4));
    EXPECT_NE(r, mano_torpe(recta, false, 5));
    float lejos = 0.0f;
    for (const vec2 p : r) lejos = std::max(lejos, std::abs(p.y));
    EXPECT_GT(lejos, 0.02f); // it does sway

    // A closed square drops its last three samples: its end lies short of its start.
    const std::vector<vec2> c = mano_torpe(CUADRADO, true, 4);
    ASSERT_EQ(c.size(), 37u);
    EXPECT_GT(glm::distance(c.front(), c.back()), 0.3f);

    // A repeated point adds no sample and no NaN.
    const std::vector<vec2> doble =
        mano_torpe(std::vector<vec2>{{0.0f, 0.0f}, {0.0f, 0.0f}, {6.0f, 0.0f}}, false, 4);
    ASSERT_EQ(doble.size(), r.size());
    for (const vec2 p : doble) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(mano_torpe(std::vector<vec2>{{0.0f, 0.0f}, {nan, 0.0f}}, false, 1).empty());
}

// --- scenes ------------------------------------------------------------------------------------

// Where a generated wall or fence line meets the painted path: the mean of its points standing
// on path (coverage 0.5 or more), or none.
std::optional<vec2> cruce(const Mundo& m, const std::vector<vec2>& linea) {
    vec2 suma{0.0f};
    int n = 0;
    for (std::size_t i = 0; i + 1 < linea.size(); ++i)
        for (int k = 0; k < 8; ++k) {
            const vec2 p = glm::mix(linea[i], linea[i + 1], static_cast<float>(k) / 8.0f);
            if (m.caminos.en(p.x, p.y) >= 0.5f) {
                suma += p;
                ++n;
            }
        }
    if (n == 0) return std::nullopt;
    return suma / static_cast<float>(n);
}

// Pieces whose foot stands within `r` of the ground point p, lower than `alto`.
std::size_t piezas_cerca(const std::vector<motor::piezas::Pieza>& piezas, vec2 p, float r,
                         float alto) {
    return static_cast<std::size_t>(
        std::count_if(piezas.begin(), piezas.end(), [&](const motor::piezas::Pieza& q) {
            return q.posicion.y < alto && glm::distance(vec2(q.posicion.x, q.posicion.z), p) < r;
        }));
}

// The wall opens where the painted path crosses it: no stone at the foot of the crossing, stones
// on either side.
void abre_en_el_cruce(const Mundo& m, std::size_t muro) {
    const muros::Generado& g = m.muros_generados[muro];
    const std::optional<vec2> c = cruce(m, g.recorrido);
    ASSERT_TRUE(c) << "no path crosses wall " << muro;
    EXPECT_EQ(piezas_cerca(g.piezas, *c, 0.3f, 0.5f), 0u) << "wall " << muro;
    EXPECT_GT(piezas_cerca(g.piezas, *c, 3.0f, 0.5f), 0u) << "wall " << muro;
}

// Area shared by two closed ground outlines, sampled every 0.05 m.
float solape(const std::vector<vec2>& a, const std::vector<vec2>& b) {
    const auto ca = casas::union_::Cara::de(a);
    const auto cb = casas::union_::Cara::de(b);
    const vec2 lo = glm::max(ca.minimo, cb.minimo), hi = glm::min(ca.maximo, cb.maximo);
    constexpr float PASO = 0.05f;
    std::size_t n = 0;
    for (float x = lo.x; x < hi.x; x += PASO)
        for (float z = lo.y; z < hi.y; z += PASO) n += ca.paridad({x, z}) && cb.paridad({x, z});
    return static_cast<float>(n) * PASO * PASO;
}

std::vector<std::size_t> huecos_de(const Mundo& m) {
    std::vector<std::size_t> n;
    for (const casas::Edificio& e : m.edificios) n.push_back(e.huecos.size());
    return n;
}

struct Escena {
    std::string nombre;
    std::function<Mundo()> construir;
    std::size_t muros, edificios, vallas, arboles;
    bool juntas = false; // buildings meant to touch or overlap
    std::function<void(const Mundo&)> comprobar = [](const Mundo&) {};
};

Mundo huecos() {
    Mundo m = Mundo::nuevo();
    Mundo::casa_y_torre(m);
    m.regenerar_todo();
    return m;
}

// The house and tower that "huecos" and "portada" start from, as records.
void casa_y_torre_delante(const Mundo& m) {
    Mundo solo = Mundo::nuevo();
    Mundo::casa_y_torre(solo);
    ASSERT_GE(m.edificios.size(), 2u);
    EXPECT_EQ(m.edificios[0], solo.edificios[0]);
    EXPECT_EQ(m.edificios[1], solo.edificios[1]);
    EXPECT_EQ(huecos_de(solo), (std::vector<std::size_t>{5, 3}));
}

void formas_de_tejado(const Mundo& m, float pendiente_extra, bool planos) {
    for (const casas::Edificio& e : m.edificios) {
        EXPECT_EQ(e.tejado.pendiente_extra, pendiente_extra);
        EXPECT_EQ(e.tejado.pendiente < 1.0f, planos);
    }
    // The two boxes: one with gables on its short sides, one hipped.
    EXPECT_EQ(m.edificios[1].tejado.pinones.size(), 2u);
    EXPECT_TRUE(m.edificios[2].tejado.pinones.empty());
}

const std::vector<Escena>& escenas() {
    static const std::vector<Escena> todas{
        {"demo", Mundo::demo, 3, 0, 0, 0, false,
         [](const Mundo& m) {
             // The arc's heights fall from 1.7 m to about 0.4 m.
             EXPECT_NEAR(m.muros[2].alturas.front(), 1.7f, 1e-5f);
             EXPECT_LT(m.muros[2].alturas.back(), 0.6f);
         }},
        {"arco", Mundo::arco, 2, 0, 0, 0, false,
         [](const Mundo& m) {
             abre_en_el_cruce(m, 0);
             abre_en_el_cruce(m, 1);
         }},
        {"casa", Mundo::casa, 1, 1, 0, 0, false,
         [](const Mundo& m) {
             EXPECT_TRUE(m.edificios[0].huecos.empty());
             EXPECT_EQ(m.edificios[0].semilla, 7u);
         }},
        {"valla", Mundo::valla, 1, 0, 1, 0, false,
         [](const Mundo& m) {
             // A gate where the path crosses: no post in the path, taller gate posts and leaves
             // close by.
             const vallas::Generado& g = m.vallas_generadas[0];
             const std::optional<vec2> c = cruce(m, m.vallas[0].curva().puntos);
             ASSERT_TRUE(c);
             for (const glm::vec3 p : g.postes) EXPECT_GT(glm::distance(vec2(p.x, p.y), *c), 0.3f);
             EXPECT_GT(piezas_cerca(g.piezas, *c, 0.6f, 2.0f), 0u);
         }},
        {"aldea", Mundo::aldea, 1, 2, 1, 4, false,
         [](const Mundo& m) {
             casa_y_torre_delante(m);
             EXPECT_EQ(m.vallas[0].es_esquina,
                       (std::vector<bool>{false, false, false, false, true, false}));
             abre_en_el_cruce(m, 0);
         }},
        {"huecos", huecos, 0, 2, 0, 0, false, casa_y_torre_delante},
        {"manzanos", [] { return Mundo::junto_al_prado(MANZANOS); }, 1, 0, 0, 3},
        {"manzano_grande", [] { return Mundo::junto_al_prado(MANZANO_GRANDE); }, 1, 0, 0, 1, false,
         [](const Mundo& m) {
             EXPECT_EQ(m.arboles[0].semilla, MANZANOS[1].semilla);
             EXPECT_EQ(m.arboles[0].x, MANZANOS[1].x);
             EXPECT_EQ(m.arboles[0].z, MANZANOS[1].z);
             EXPECT_GT(m.arboles[0].alto, MANZANOS[1].alto);
         }},
        {"huerto", Mundo::huerto, 0, 0, 0, 30, false,
         [](const Mundo& m) {
             std::set<std::uint64_t> semillas;
             for (std::size_t k = 0; k < m.arboles.size(); ++k) {
                 const arboles::Arbol& a = m.arboles[k];
                 const float i = static_cast<float>(k % 5), fila = static_cast<float>(k / 5);
                 EXPECT_LE(std::abs(a.x - (7.0f * i - 14.0f)), 1.0f);
                 EXPECT_LE(std::abs(a.z - (7.0f * fila - 17.5f)), 1.0f);
                 EXPECT_TRUE(a.alto >= 3.5f && a.alto < 5.5f);
                 semillas.insert(a.semilla);
             }
             EXPECT_EQ(semillas.size(), 30u);
             EXPECT_EQ(*semillas.begin(), 100u);
             EXPECT_EQ(*semillas.rbegin(), 129u);
         }},
        {"torres", Mundo::torres, 0, 4, 0, 0, false,
         [](const Mundo& m) {
             EXPECT_EQ(huecos_de(m), (std::vector<std::size_t>{10, 14, 3, 3}));
             EXPECT_EQ(m.edificios[0].tejado.punta, tejados::punta::RematePunta::Veleta);
             EXPECT_EQ(m.edificios[2].tejado.punta, tejados::punta::RematePunta::Banderin);
             // Tower A's door and two lowest windows one above the other.
             EXPECT_EQ(m.edificios[0].huecos[0].punto, m.edificios[0].huecos[2].punto);
             EXPECT_EQ(m.edificios[0].alto, 28.0f);
         }},
        {"formas:", [] { return Mundo::formas(""); }, 0, 5, 0, 0, false,
         [](const Mundo& m) { formas_de_tejado(m, 0.0f, false); }},
        {"formas:concava", [] { return Mundo::formas("concava"); }, 0, 5, 0, 0, false,
         [](const Mundo& m) { formas_de_tejado(m, -0.7f, false); }},
        {"formas:plano", [] { return Mundo::formas("plano"); }, 0, 5, 0, 0, false,
         [](const Mundo& m) { formas_de_tejado(m, 0.0f, true); }},
        {"formas:raras", [] { return Mundo::formas("raras"); }, 0, 6, 0, 0, false,
         [](const Mundo& m) {
             // Gables only where a point marks them: the notch of 75 and the west end of 76.
             std::vector<std::size_t> pinones;
             for (const casas::Edificio& e : m.edificios)
                 pinones.push_back(e.tejado.pinones.size());
             EXPECT_EQ(pinones, (std::vector<std::size_t>{0, 0, 0, 0, 1, 1}));
             const auto lados = m.edificios[5].extremos_de_lados();
             const auto [a, b] = lados.at(m.edificios[5].tejado.pinones[0]);
             EXPECT_LT(glm::distance((a + b) / 2.0f, vec2(-7.0f, 16.0f)), 1.0f);
         }},
        {"puertas", [] { return Mundo::muestrario(false); }, 0, 3, 0, 0, false,
         [](const Mundo& m) {
             EXPECT_EQ(huecos_de(m), (std::vector<std::size_t>{3, 3, 3}));
             EXPECT_TRUE(m.edificios[1].sin_revoco);
             for (const casas::Edificio& e : m.edificios)
                 for (const casas::Hueco& h : e.huecos) EXPECT_TRUE(!h.ventana && h.alfeizar == 0);
         }},
        {"ventanas", [] { return Mundo::muestrario(true); }, 0, 3, 0, 0, false,
         [](const Mundo& m) {
             EXPECT_EQ(huecos_de(m), (std::vector<std::size_t>{4, 4, 4}));
             // The tower's row bent along its arc, centred on its +z side.
             for (const casas::Hueco& h : m.edificios[2].huecos) {
                 EXPECT_NEAR(glm::length(h.punto), 3.2f, 1e-5f);
                 EXPECT_GT(h.punto.y, 1.5f);
                 EXPECT_EQ(h.alfeizar, 1.2f);
             }
             EXPECT_NEAR(m.edificios[0].huecos[0].punto.x, -12.0f - 3.18f, 1e-5f);
         }},
        {"corredor:", [] { return Mundo::corredores(false); }, 0, 8, 0, 0, false,
         [](const Mundo& m) {
             for (std::size_t i = 0; i < 8; ++i)
                 EXPECT_EQ(m.edificios[i].remate,
                           i >= 6 ? casas::Remate::Almenas : casas::Remate::Ninguno);
         }},
        {"colores", Mundo::colores, 0, 5, 0, 3, false,
         [](const Mundo& m) {
             const std::vector<std::uint32_t> revoco{3, 4, 1, 2, 5}, madera{1, 0, 3, 2, 4};
             for (std::size_t i = 0; i < 5; ++i) {
                 EXPECT_EQ(m.edificios[i].revoco, revoco[i]);
                 ASSERT_EQ(m.edificios[i].huecos.size(), 4u);
                 for (const casas::Hueco& h : m.edificios[i].huecos) EXPECT_EQ(h.madera, madera[i]);
             }
             // Every door's path reaches towards the square's centre.
             EXPECT_GE(m.caminos.en(0.0f, 5.0f), 0.5f);
         }},
        {"uniones", Mundo::uniones, 0, 8, 0, 0, true,
         [](const Mundo& m) {
             // The towers stand into the buildings beside them, and the L is two houses.
             for (const auto& [a, b] : {std::pair{0, 1}, std::pair{2, 3}, std::pair{6, 7}})
                 EXPECT_GT(solape(m.edificios[a].planta, m.edificios[b].planta), 1.0f)
                     << a << " " << b;
         }},
        {"cerrado", Mundo::cerrados, 4, 0, 0, 0, false,
         [](const Mundo& m) {
             for (const muros::Muro& w : m.muros) EXPECT_TRUE(w.cerrado);
             EXPECT_EQ(m.muros[2].alturas.front(), 1.8f);
         }},
        {"portada", Mundo::portadas, 2, 2, 0, 0, false,
         [](const Mundo& m) {
             casa_y_torre_delante(m);
             EXPECT_EQ(m.muros[0].alturas, (std::vector<float>{3.0f, 3.0f}));
             abre_en_el_cruce(m, 0);
             abre_en_el_cruce(m, 1);
         }},
    };
    return todas;
}

class Escenas : public testing::TestWithParam<std::size_t> {};

// Every scene: its objects, one history step, nothing selected, every object generated and
// finite, buildings that can stand and do not overlap unless the scene joins them, and the same
// bytes when built again.
TEST_P(Escenas, ConstruyeIgualDosVeces) {
    const Escena& e = escenas()[GetParam()];
    const Mundo m = e.construir();
    ASSERT_TRUE(prueba::paralelas(m));
    EXPECT_EQ(m.muros.size(), e.muros);
    EXPECT_EQ(m.edificios.size(), e.edificios);
    EXPECT_EQ(m.vallas.size(), e.vallas);
    EXPECT_EQ(m.arboles.size(), e.arboles);
    EXPECT_EQ(m.historia.pasos.size(), 1u);
    EXPECT_EQ(m.historia.actual, 0u);
    EXPECT_FALSE(m.seleccion);
    EXPECT_EQ(m.herramienta, herramientas::Muro);
    EXPECT_EQ(m.radio, 1.1f);

    EXPECT_EQ(prueba::no_finito(m), "");
    for (const muros::Generado& g : m.muros_generados) EXPECT_FALSE(g.piezas.empty());
    for (const vallas::Generado& g : m.vallas_generadas) EXPECT_FALSE(g.piezas.empty());
    for (const arboles::Generado& g : m.arboles_generados) EXPECT_FALSE(g.hojas.empty());
    for (std::size_t i = 0; i < m.edificios.size(); ++i) {
        EXPECT_TRUE(m.edificios[i].valido()) << "building " << i;
        EXPECT_FALSE(m.generadas[i].piedras.empty()) << "building " << i;
        if (e.juntas) continue;
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_EQ(solape(m.generadas[i].planta, m.generadas[j].planta), 0.0f) << i << " " << j;
    }
    e.comprobar(m);

    EXPECT_EQ(prueba::huella(m), prueba::huella(e.construir()));
}

INSTANTIATE_TEST_SUITE_P(Todas, Escenas, testing::Range<std::size_t>(0, escenas().size()),
                         [](const testing::TestParamInfo<std::size_t>& i) {
                             std::string n = escenas()[i.param].nombre;
                             std::replace(n.begin(), n.end(), ':', '_');
                             return n;
                         });

// A roof variant the scene does not know builds the ordinary roofs.
TEST(Escenas, VarianteDesconocida) {
    EXPECT_EQ(Mundo::formas("nada").edificios, Mundo::formas("").edificios);
}

// `casa_y_torre` adds to the world it gets, generating and committing nothing.
TEST(Escenas, CasaYTorreSoloAnade) {
    Mundo m = Mundo::nuevo();
    m.poner_arbol(prueba::arbol(5));
    Mundo::casa_y_torre(m);
    ASSERT_TRUE(prueba::paralelas(m));
    ASSERT_EQ(m.edificios.size(), 2u);
    EXPECT_EQ(m.arboles.size(), 1u);
    for (const casas::Generada& g : m.generadas) EXPECT_TRUE(g.piedras.empty());
    EXPECT_EQ(m.historia.pasos.size(), 1u);
    EXPECT_TRUE(m.historia.pasos[0].estado.edificios.empty());
}

// --- scenes drawn with the tools -----------------------------------------------------------------

struct Trazada {
    const char* nombre;
    std::function<Mundo()> construir;
    std::size_t muros, edificios, vallas, pasos;
    bool en_curso; // a stroke left in progress, straight mode on
};

// The scenes drawn stroke by stroke keep one undo step per released stroke, placed roof or house
// drag, and come out alike when built again.
TEST(EscenasTrazadas, ObjetosPasosYHuella) {
    const Trazada casos[] = {
        {"recto:", [] { return Mundo::rectos(false); }, 4, 0, 2, 9, false},
        {"recto:arrastre", [] { return Mundo::rectos(true); }, 4, 0, 2, 8, true},
        {"unidos:", [] { return Mundo::unidos(false); }, 2, 1, 1, 14, false},
        {"unidos:arrastre", [] { return Mundo::unidos(true); }, 3, 1, 1, 13, true},
        {"corredor:demo", [] { return Mundo::corredores(true); }, 0, 12, 0, 5, false},
    };
    for (const Trazada& c : casos) {
        SCOPED_TRACE(c.nombre);
        const Mundo m = c.construir();
        ASSERT_TRUE(prueba::paralelas(m));
        EXPECT_EQ(prueba::no_finito(m), "");
        EXPECT_EQ(m.muros.size(), c.muros);
        EXPECT_EQ(m.edificios.size(), c.edificios);
        EXPECT_EQ(m.vallas.size(), c.vallas);
        EXPECT_EQ(m.historia.pasos.size(), c.pasos);
        EXPECT_EQ(m.historia.actual, c.pasos - 1);
        EXPECT_EQ(m.trazo.has_value(), c.en_curso);
        EXPECT_EQ(m.recto, c.en_curso);
        if (!c.en_curso) {
            EXPECT_FALSE(m.seleccion);
        }
        for (std::size_t i = 0; i < m.edificios.size(); ++i) {
            EXPECT_TRUE(m.edificios[i].valido()) << "building " << i;
            EXPECT_FALSE(m.generadas[i].piedras.empty()) << "building " << i;
        }
        for (const muros::Generado& g : m.muros_generados) EXPECT_FALSE(g.piezas.empty());
        EXPECT_EQ(prueba::huella(m), prueba::huella(c.construir()));
    }
}

// The roof lands on the first loop only; the second stays a closed wall.
TEST(EscenasTrazadas, UnidosCierraLosLazos) {
    const Mundo m = Mundo::unidos(false);
    ASSERT_EQ(m.muros.size(), 2u);
    EXPECT_EQ(m.muros[0].cerrado, false); // strokes 6 and 7, joined end to end
    EXPECT_EQ(m.muros[1].cerrado, true);  // the second loop
    EXPECT_TRUE(dentro_de(m.edificios[0].planta, vec2(1.0f, -9.3f)));
    ASSERT_EQ(m.vallas.size(), 1u);
    EXPECT_EQ(m.herramienta, herramientas::Muro);
}

// Each drag of the demo links two neighbours by a wing, one undo step each.
TEST(EscenasTrazadas, CorredoresUnaAlaPorPaso) {
    const Mundo m = Mundo::corredores(true);
    ASSERT_EQ(m.historia.pasos.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(m.historia.pasos[i].estado.edificios.size(), 8 + i) << "step " << i;
    // The first wing runs between houses 201 and 202, overlapping both.
    EXPECT_GT(solape(m.edificios[8].planta, m.edificios[0].planta), 0.0f);
    EXPECT_GT(solape(m.edificios[8].planta, m.edificios[1].planta), 0.0f);
    EXPECT_EQ(m.herramienta, herramientas::Muro);
}

} // namespace
} // namespace tarvel::mundo
