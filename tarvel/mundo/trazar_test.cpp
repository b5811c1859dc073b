/*
 * Drives the drawing calls of Mundo the way the shell does, and checks the world after each call.
 * One table of gestures runs twice, once for walls and once for fences, through EnPrueba, which
 * names what differs between the two. dibujar plays one press, drag and release, and treats a
 * one-point gesture as a click. Each gesture case starts from a new world and checks that no
 * stroke or link is left, and that a history step was added only when a stroke was finished. Other
 * tests cover removal and ground occupancy, free ends, refused input, a press that ends a stroke
 * in progress, and closing with a small magnet.
 */
#include "muros/trazo.hpp"
#include "tarvel/mundo.hpp"
#include "tarvel/tarvel_test.hpp"

#include <cmath>
#include <functional>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace tarvel::mundo {
namespace {

// --- removing a stroke ---------------------------------------------------------------------------

// An open wall, a closed wall and a fence, generated; without the open wall ('m' in `sin`) or the
// fence ('v').
Mundo tres_trazos(std::string_view sin = "") {
    // Seeds 5, 6 and 7. Each call builds a fresh world, so a world that lost a stroke can be
    // compared cell by cell with one built without it.
    Mundo m = Mundo::nuevo();
    if (sin.find('m') == std::string_view::npos) m.poner_muro(prueba::muro_abierto(5, 4, -4.0f));
    m.poner_muro(prueba::muro_cuadrado(6, 3.0f, 6.0f, 4.0f));
    if (sin.find('v') == std::string_view::npos) m.poner_valla(prueba::valla(7, -6.0f));
    m.regenerar_todo();
    return m;
}

TEST(Trazar, QuitarRehaceElSueloQueOcupaba) {
    Mundo m = tres_trazos();
    const muros::Muro muro = m.muros[0];
    const vallas::Valla valla = m.vallas[0];
    // Finds a point's occupancy cell by subtracting the grid origin, dividing by the cell size and
    // truncating. The point must lie inside the grid.
    const auto ocupada = [&](glm::vec2 p) {
        const glm::vec2 c = (p - m.ocupacion.origen) / m.ocupacion.celda;
        const auto x = static_cast<std::size_t>(c.x), z = static_cast<std::size_t>(c.y);
        return m.ocupacion.celdas[z * m.ocupacion.lado + x] > 0;
    };
    ASSERT_TRUE(ocupada({2.25f, -4.0f}));
    ASSERT_TRUE(ocupada({2.0f, -6.0f}));

    // Cleared here so that the check below shows removal itself marks the ground dirty.
    m.suelo_sucio.reset();
    const std::optional<muros::Muro> quitado = m.quitar_muro(0);
    ASSERT_TRUE(quitado);
    EXPECT_EQ(*quitado, muro);
    EXPECT_TRUE(m.suelo_sucio);
    EXPECT_FALSE(ocupada({2.25f, -4.0f}));
    EXPECT_TRUE(prueba::paralelas(m));
    // Equal to a world built without the open wall, so the freed cells are recomputed rather than
    // only emptied.
    EXPECT_EQ(m.ocupacion.celdas, tres_trazos("m").ocupacion.celdas);

    const std::optional<vallas::Valla> quitada = m.quitar_valla(0);
    ASSERT_TRUE(quitada);
    EXPECT_EQ(*quitada, valla);
    EXPECT_FALSE(ocupada({2.0f, -6.0f}));
    EXPECT_EQ(m.ocupacion.celdas, tres_trazos("mv").ocupacion.celdas);
    EXPECT_TRUE(prueba::paralelas(m));

    // Nothing named: nothing changes, no step.
    const std::size_t pasos = m.historia.pasos.size();
    // Only the square wall is left, at index 0, and no fence remains, so these indices name
    // nothing.
    EXPECT_FALSE(m.quitar_muro(1));
    EXPECT_FALSE(m.quitar_valla(0));
    EXPECT_EQ(m.muros.size(), 1u);
    EXPECT_EQ(m.historia.pasos.size(), pasos);
}

// --- drawing through the world -------------------------------------------------------------------

// What the gesture tests reach of a list of walls or fences.
template <typename T>
struct EnPrueba;

// The wall side of the gesture tests. generado uses at(), so an index with no generated entry
// throws instead of being read past the end.
template <>
struct EnPrueba<muros::Muro> {
    static constexpr const char* NOMBRE = "walls";
    static std::vector<muros::Muro>& lista(Mundo& m) { return m.muros; }
    static bool cerrado(const muros::Muro& w) { return w.cerrado; }
    static bool generado(const Mundo& m, std::size_t i) {
        return !m.muros_generados.at(i).piezas.empty();
    }
    static void empezar(Mundo& m, glm::vec2 p) { m.empezar_muro(p.x, p.y); }
    static bool alargar(Mundo& m, glm::vec2 p) { return m.alargar_muro(p.x, p.y); }
    static std::optional<std::size_t> terminar(Mundo& m) { return m.terminar_muro(); }
    static Obra obra(std::size_t i) { return Obra::muro(i); }
    // The foot handle on point k of stroke i.
    static Tirador pie(std::size_t i, std::size_t k) {
        return Tirador::de(Tirador::Tipo::PieMuro, i, k);
    }
    // Placed strokes are 1.2 m high, unlike the ALTO_DIBUJADO of drawn ones.
    static void poner(Mundo& m, std::vector<glm::vec2> p, std::uint64_t s) {
        m.poner_muro(muros::Muro::por(std::move(p), s, 1.2f));
    }
    // A stroke of the other kind.
    static void poner_otro(Mundo& m, std::vector<glm::vec2> p, std::uint64_t s) {
        m.poner_valla(vallas::Valla::por(std::move(p), s, 1.2f));
    }
};

// The fence side: the wall side with the two kinds swapped, poner_otro included.
template <>
struct EnPrueba<vallas::Valla> {
    static constexpr const char* NOMBRE = "fences";
    static std::vector<vallas::Valla>& lista(Mundo& m) { return m.vallas; }
    static bool cerrado(const vallas::Valla& v) { return v.cerrada; }
    static bool generado(const Mundo& m, std::size_t i) {
        return !m.vallas_generadas.at(i).piezas.empty();
    }
    static void empezar(Mundo& m, glm::vec2 p) { m.empezar_valla(p.x, p.y); }
    static bool alargar(Mundo& m, glm::vec2 p) { return m.alargar_valla(p.x, p.y); }
    static std::optional<std::size_t> terminar(Mundo& m) { return m.terminar_valla(); }
    static Obra obra(std::size_t i) { return Obra::valla(i); }
    static Tirador pie(std::size_t i, std::size_t k) {
        return Tirador::de(Tirador::Tipo::PieValla, i, k);
    }
    static void poner(Mundo& m, std::vector<glm::vec2> p, std::uint64_t s) {
        m.poner_valla(vallas::Valla::por(std::move(p), s, 1.2f));
    }
    static void poner_otro(Mundo& m, std::vector<glm::vec2> p, std::uint64_t s) {
        m.poner_muro(muros::Muro::por(std::move(p), s, 1.2f));
    }
};

// Points from a to b at most `paso` apart, a included, b included.
std::vector<glm::vec2> linea(glm::vec2 a, glm::vec2 b, float paso = 0.3f) {
    // n is at least 1, so a == b still gives both ends. From (0, 0) to (1, 0) at 0.3: ceil(3.33) =
    // 4 steps, giving 5 points 0.25 apart.
    const int n = std::max(1, static_cast<int>(std::ceil(glm::distance(a, b) / paso)));
    std::vector<glm::vec2> r;
    for (int k = 0; k <= n; ++k) r.push_back(a + (b - a) * (static_cast<float>(k) / n));
    return r;
}

std::vector<glm::vec2> por_tramos(std::initializer_list<glm::vec2> esquinas) {
    std::vector<glm::vec2> r;
    const std::vector<glm::vec2> e(esquinas);
    for (std::size_t k = 0; k + 1 < e.size(); ++k) {
        std::vector<glm::vec2> l = linea(e[k], e[k + 1]);
        // Each later run skips its first point, which repeats the previous corner. Runs of n1 and
        // n2 steps give n1 + n2 + 1 points.
        r.insert(r.end(), l.begin() + (r.empty() ? 0 : 1), l.end());
    }
    return r;
}

// One press, drag and release as the shell runs it: the answer of `terminar_*`, or none with
// `elegido` set when the release picked a free end.
struct Hecho {
    std::optional<std::size_t> fin;
    bool elegido = false;
};

template <typename T>
Hecho dibujar(Mundo& m, const std::vector<glm::vec2>& puntos, std::optional<Tirador> desde = {}) {
    if (desde) {
        m.trazar_desde(*desde);
    } else {
        EnPrueba<T>::empezar(m, puntos.front());
    }
    for (std::size_t k = 1; k < puntos.size(); ++k) EnPrueba<T>::alargar(m, puntos[k]);
    // A one-point gesture counts as a click. elegir_extremo acts only when the stroke began at a
    // handle; otherwise the release goes to terminar.
    if (m.elegir_extremo(puntos.size() == 1)) return {std::nullopt, true};
    return {EnPrueba<T>::terminar(m), false};
}

// The same cell lookup as in the removal test.
bool ocupada_en(const Mundo& m, glm::vec2 p) {
    const glm::vec2 c = (p - m.ocupacion.origen) / m.ocupacion.celda;
    const auto x = static_cast<std::size_t>(c.x), z = static_cast<std::size_t>(c.y);
    return m.ocupacion.celdas[z * m.ocupacion.lado + x] > 0;
}

template <typename T>
void gestos() {
    using K = EnPrueba<T>;
    SCOPED_TRACE(K::NOMBRE);
    // The existing stroke of the cases that need one: 0 from (0, 0) to (6, 0), seed 40.
    const auto con_uno = [](Mundo& m) {
        K::poner(m, {{0, 0}, {3, 0}, {6, 0}}, 40);
        m.regenerar_todo();
    };
    struct Caso {
        std::string que;
        std::function<void(Mundo&)> antes;
        std::vector<glm::vec2> puntos;
        bool recto = false;
        std::optional<Tirador> desde;
        std::function<void(Mundo&, const Hecho&)> comprobar;
    };
    const std::vector<Caso> casos = {
        {"a click: nothing, no step",
         [](Mundo&) {},
         {{20, 20}},
         false,
         {},
         [](Mundo& m, const Hecho& h) {
             // A press with no drag and no handle. terminar drops the one-point stroke because it
             // never generated, so nothing stays and nothing is selected.
             EXPECT_EQ(h.fin, std::nullopt);
             EXPECT_TRUE(K::lista(m).empty());
             EXPECT_FALSE(m.seleccion);
         }},
        {"a freehand stroke: seed 1 then 2, selected, generated, on the ground, one step",
         [](Mundo&) {},
         por_tramos({{0, 10}, {4, 11}, {8, 10}}),
         false,
         {},
         [](Mundo& m, const Hecho& h) {
             ASSERT_EQ(h.fin, 0u);
             // The first seed of a new world is 1, and the next drawing gets 2.
             EXPECT_EQ(K::lista(m).at(0).semilla, 1u);
             EXPECT_EQ(m.seleccion, K::obra(0));
             EXPECT_TRUE(K::generado(m, 0));
             // A point beside the middle corner (4, 11), on ground that the generated stroke
             // marks.
             EXPECT_TRUE(ocupada_en(m, {4, 10.9f}));
             EXPECT_FALSE(K::cerrado(K::lista(m)[0]));
             // por_tramos gave 15 + 14 = 29 points here: each run is 4.12 m, and 4.12 / 0.3 rounds
             // up to 14 steps.
             EXPECT_LT(K::lista(m)[0].puntos.size(), 10u); // simplified
             EXPECT_EQ(dibujar<T>(m, linea({0, 14}, {5, 14})).fin, 1u);
             EXPECT_EQ(K::lista(m).at(1).semilla, 2u);
         }},
        {"a loop back to its start: closed",
         [](Mundo&) {},
         por_tramos({{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0.3f}}),
         false,
         {},
         [](Mundo& m, const Hecho& h) {
             ASSERT_EQ(h.fin, 0u);
             // The loop ends 0.3 m from its start, under CIERRE_AL_SOLTAR, so the freehand release
             // closes it.
             EXPECT_TRUE(K::cerrado(K::lista(m)[0]));
         }},
        {"a straight stroke: 45° segments",
         [](Mundo&) {},
         por_tramos({{0, 0}, {5, 0.4f}, {7, 2.3f}, {7.2f, 6}}),
         true,
         {},
         [](Mundo& m, const Hecho& h) {
             ASSERT_EQ(h.fin, 0u);
             const std::vector<glm::vec2>& p = K::lista(m)[0].puntos;
             ASSERT_EQ(p.size(), 4u);
             const glm::vec2 ref = glm::normalize(p[1] - p[0]);
             for (std::size_t k = 1; k < p.size(); ++k) {
                 // The turn of each segment from the first, counted in units of recto::PASO, must
                 // be a whole number.
                 const float pasos = muros::trazo::giro(ref, p[k] - p[k - 1]) / recto::PASO;
                 EXPECT_NEAR(pasos, std::round(pasos), 1e-3f) << k;
             }
             EXPECT_TRUE(K::generado(m, 0));
         }},
        {"a start on a free end: merged, the old stroke gone, the merged one last and selected",
         [&](Mundo& m) {
             // Stroke 0 ends freely at (6, 0), and stroke 41 sits after it, so the merge has to
             // move the result to the end. The press at (6.3, 0.2) is 0.36 m from that end.
             con_uno(m);
             K::poner(m, {{0, 30}, {4, 30}}, 41);
             m.regenerar_todo();
         },
         linea({6.3f, 0.2f}, {10, 3}),
         false,
         {},
         [](Mundo& m, const Hecho& h) {
             // Stroke 0 is gone, so 41 moves to index 0. The merged stroke keeps seed 40 and its
             // start (0, 0), and it comes last.
             ASSERT_EQ(h.fin, 1u);
             ASSERT_EQ(K::lista(m).size(), 2u);
             EXPECT_EQ(K::lista(m)[0].semilla, 41u);
             const T& u = K::lista(m)[1];
             EXPECT_EQ(u.semilla, 40u);
             EXPECT_EQ(u.puntos.front(), glm::vec2(0, 0));
             EXPECT_NEAR(glm::distance(u.puntos.back(), glm::vec2(10, 3)), 0.0f, 0.2f);
             EXPECT_EQ(m.seleccion, K::obra(1));
             EXPECT_TRUE(K::generado(m, 1));
         }},
        {"an end on another stroke's free end: joined",
         con_uno,
         linea({10, 3}, {6.3f, 0.2f}),
         false,
         {},
         [](Mundo& m, const Hecho& h) {
             // The drawn run ends 0.36 m from (6, 0) and joins stroke 0 there. The merge keeps the
             // far ends (0, 0) and (10, 3) exactly.
             ASSERT_EQ(h.fin, 0u);
             ASSERT_EQ(K::lista(m).size(), 1u);
             const T& u = K::lista(m)[0];
             EXPECT_EQ(u.semilla, 40u);
             EXPECT_EQ(u.puntos.front(), glm::vec2(0, 0));
             EXPECT_EQ(u.puntos.back(), glm::vec2(10, 3));
             EXPECT_FALSE(K::cerrado(u));
         }},
        {"an end on the other end of the stroke started from: closed",
         con_uno,
         por_tramos({{6.2f, 0.1f}, {6, 4}, {0, 4}, {0.2f, 0.3f}}),
         false,
         {},
         [](Mundo& m, const Hecho& h) {
             // The stroke starts at stroke 0's end (6, 0) and ends near its start (0, 0), so it
             // closes that stroke as one.
             ASSERT_EQ(h.fin, 0u);
             ASSERT_EQ(K::lista(m).size(), 1u);
             EXPECT_TRUE(K::cerrado(K::lista(m)[0]));
         }},
        {"a stroke of the other kind's end: no join",
         [](Mundo& m) {
             // The same stroke, but of the other kind. The magnet reads only the list of the kind
             // being drawn.
             K::poner_otro(m, {{0, 0}, {3, 0}, {6, 0}}, 40);
             m.regenerar_todo();
         },
         linea({6.2f, 0.1f}, {10, 3}),
         false,
         {},
         [](Mundo& m, const Hecho& h) {
             ASSERT_EQ(h.fin, 0u);
             // There is no join, so the start stays at the pressed point.
             EXPECT_EQ(K::lista(m)[0].puntos.front(), glm::vec2(6.2f, 0.1f));
             // The placed stroke and the new one, each in its own list.
             EXPECT_EQ(m.muros.size() + m.vallas.size(), 2u);
         }},
        {"a click on a free end: that handle picked alone, no step",
         [&](Mundo& m) {
             con_uno(m);
             m.seleccionar(K::obra(0));
             // Point 1 is picked beforehand. Outside straight mode a click replaces the picks.
             m.tiradores_elegidos = {K::pie(0, 1)};
         },
         {{6, 0}},
         false,
         K::pie(0, 2),
         [](Mundo& m, const Hecho& h) {
             // This is the release of a one-point gesture begun from handle (0, 2), the free end
             // at (6, 0).
             EXPECT_TRUE(h.elegido);
             EXPECT_EQ(K::lista(m).size(), 1u);
             EXPECT_EQ(m.seleccion, K::obra(0));
             EXPECT_EQ(m.tirador_pulsado, K::pie(0, 2));
             EXPECT_EQ(m.tiradores_elegidos, std::vector<Tirador>{K::pie(0, 2)});
             EXPECT_FALSE(m.trazo);
         }},
        {"a click on a free end with the straight mode: added to the picked handles",
         [&](Mundo& m) {
             con_uno(m);
             m.seleccionar(K::obra(0));
             m.tiradores_elegidos = {K::pie(0, 1)};
         },
         {{6, 0}},
         true,
         K::pie(0, 2),
         [](Mundo& m, const Hecho& h) {
             EXPECT_TRUE(h.elegido);
             EXPECT_EQ(K::lista(m).size(), 1u);
             // Straight mode keeps the earlier pick and adds the clicked one after it.
             EXPECT_EQ(m.tiradores_elegidos, (std::vector<Tirador>{K::pie(0, 1), K::pie(0, 2)}));
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        Mundo m = Mundo::nuevo();
        c.antes(m);
        m.recto = c.recto;
        // History steps already present in the new world, counted after setup.
        const std::size_t pasos = m.historia.pasos.size();
        const Hecho h = dibujar<T>(m, c.puntos, c.desde);
        EXPECT_FALSE(m.trazo);
        EXPECT_EQ(m.enlace, unir::Enlace{});
        EXPECT_TRUE(prueba::paralelas(m));
        // A step is added only when terminar returned an index. Clicks and dropped strokes add
        // none.
        EXPECT_EQ(m.historia.pasos.size(), pasos + (h.fin ? 1 : 0));
        c.comprobar(m, h);
    }
}

TEST(Trazar, GestosDeMuros) {
    gestos<muros::Muro>();
}

TEST(Trazar, GestosDeVallas) {
    gestos<vallas::Valla>();
}

// The first four strokes of the joined-strokes scene: four straight walls drawn by an unsteady
// hand, each starting near the previous one's end, the last ending near the first one's start.
TEST(Trazar, CuatroTrazosRectosCierranUnMuro) {
    Mundo m = Mundo::nuevo();
    m.recto = true;
    const std::vector<std::vector<glm::vec2>> trazos = {{{-3, -12}, {5, -11.6f}},
                                                        {{5.2f, -11.9f}, {4.7f, -6.4f}},
                                                        {{4.9f, -6.6f}, {-3.1f, -6.9f}},
                                                        {{-2.8f, -6.7f}, {-2.7f, -12.3f}}};
    for (std::size_t k = 0; k < trazos.size(); ++k) {
        SCOPED_TRACE("stroke " + std::to_string(k + 1));
        // Jittered points from mano_torpe, with seed 81 + k for each stroke.
        const std::vector<glm::vec2> p = mano_torpe(trazos[k], false, 81 + k);
        // Each stroke starts near the previous end and merges into wall 0, so one wall remains.
        // Only the fourth stroke, which ends near the first start, closes it.
        ASSERT_EQ(dibujar<muros::Muro>(m, p).fin, 0u);
        ASSERT_EQ(m.muros.size(), 1u);
        EXPECT_EQ(m.muros[0].cerrado, k == 3);
    }
    // The one step of the new world plus one for each of the four strokes.
    EXPECT_EQ(m.historia.pasos.size(), 5u);
    const muros::Muro& w = m.muros[0];
    // The merges keep the seed of the first stroke.
    EXPECT_EQ(w.semilla, 1u);
    // Straight runs: every point a corner (the press offset at each start may leave a short
    // run of its own along the stroke it continues).
    EXPECT_GE(w.puntos.size(), 4u);
    EXPECT_EQ(w.es_esquina, std::vector<bool>(w.puntos.size(), true));
    EXPECT_TRUE(prueba::paralelas(m));
    EXPECT_TRUE(EnPrueba<muros::Muro>::generado(m, 0));
}

TEST(Trazar, EsExtremoLibre) {
    Mundo m = Mundo::nuevo();
    // Wall 0 is open with 3 points, wall 1 is a closed square, wall 2 has a single point, and
    // there is fence 0.
    m.poner_muro(prueba::muro_abierto(1, 3));
    m.poner_muro(prueba::muro_cuadrado(2));
    m.poner_muro(muros::Muro::por({{9, 9}}, 3, 1.1f));
    m.poner_valla(prueba::valla(4));
    using T = Tirador::Tipo;
    struct Caso {
        Tirador t;
        bool libre;
    };
    // Only the first and last points of an open stroke with 2 points or more are free. Points past
    // the end, strokes past the list and other handle kinds are not.
    const std::vector<Caso> casos = {
        {Tirador::de(T::PieMuro, 0, 0), true},  {Tirador::de(T::PieMuro, 0, 2), true},
        {Tirador::de(T::PieMuro, 0, 1), false}, {Tirador::de(T::PieMuro, 0, 3), false},
        {Tirador::de(T::PieMuro, 1, 0), false}, {Tirador::de(T::PieMuro, 2, 0), false},
        {Tirador::de(T::PieMuro, 9, 0), false}, {Tirador::de(T::AltoMuro, 0, 0), false},
        {Tirador::de(T::PieValla, 0, 2), true}, {Tirador::de(T::PieValla, 1, 0), false},
        {Tirador::de(T::Esquina, 0, 0), false},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(m.es_extremo_libre(c.t), c.libre)
            << static_cast<int>(c.t.tipo) << " " << c.t.obra << " " << c.t.punto;
    }
    // A handle that is already picked is not free, even on a free end.
    m.tiradores_elegidos = {Tirador::de(T::PieMuro, 0, 2)};
    EXPECT_FALSE(m.es_extremo_libre(Tirador::de(T::PieMuro, 0, 2)));
}

// Input that names nothing, or a gesture of the other kind: nothing changes, no step.
TEST(Trazar, NadaCambia) {
    Mundo m = Mundo::nuevo();
    m.poner_muro(prueba::muro_abierto(1, 4, 0.0f));
    m.poner_muro(prueba::muro_cuadrado(2, 3.0f, 10.0f, 10.0f));
    m.regenerar_todo();
    const std::uint64_t antes = prueba::huella(m);
    const std::vector<muros::Muro> muros = m.muros;
    const auto igual = [&](const char* que) {
        SCOPED_TRACE(que);
        EXPECT_EQ(m.muros, muros);
        EXPECT_EQ(prueba::huella(m), antes);
        EXPECT_EQ(m.historia.pasos.size(), 1u);
        EXPECT_FALSE(m.trazo);
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN coordinate and a point 2e6 m away are off the ground, so both presses are refused.
    m.empezar_muro(nan, 0);
    m.empezar_valla(0, 2e6f);
    igual("a press off the ground");
    EXPECT_FALSE(m.alargar_muro(1, 1));
    EXPECT_EQ(m.terminar_muro(), std::nullopt);
    EXPECT_EQ(m.terminar_valla(), std::nullopt);
    igual("a step or release with no stroke");
    // Wall 7 does not exist, point 9 is past the end, and Cima is not a foot handle.
    EXPECT_FALSE(m.trazar_desde(Tirador::de(Tirador::Tipo::PieMuro, 7, 0)));
    EXPECT_FALSE(m.trazar_desde(Tirador::de(Tirador::Tipo::PieMuro, 0, 9)));
    EXPECT_FALSE(m.trazar_desde(Tirador::de(Tirador::Tipo::Cima, 0)));
    // No stroke began at a handle, so there is no click to take.
    EXPECT_FALSE(m.elegir_extremo(true));
    igual("handles that name nothing");

    m.empezar_muro(20, 20);
    const recto::Trazo trazo = *m.trazo;
    EXPECT_FALSE(m.alargar_muro(nan, 1));
    // This point is 0.1 m from the last one, under PASO_MINIMO.
    EXPECT_FALSE(m.alargar_muro(20.1f, 20));
    // A fence step or a fence release against a wall stroke is refused, and the wall stroke is
    // left as it was.
    EXPECT_FALSE(m.alargar_valla(23, 20));
    EXPECT_EQ(m.terminar_valla(), std::nullopt);
    EXPECT_EQ(*m.trazo, trazo);
    // empezar_muro sets no handle parts, so a click is not taken.
    EXPECT_FALSE(m.elegir_extremo(true));
    // The stroke stops growing before it passes the longest stroke.
    EXPECT_TRUE(m.paso_de_trazo({60000, 20}));
    EXPECT_FALSE(m.paso_de_trazo({-50000, 20}));
    EXPECT_EQ(m.trazo->puntos.size(), 2u);
    // paso_de_trazo does not regenerate, so the element has no pieces and terminar removes it.
    EXPECT_EQ(m.terminar_muro(), std::nullopt); // never generated: dropped
    igual("steps refused, and the stroke dropped");
}

// Pressing again while a stroke is in progress first ends it; ends that no longer name open
// strokes are dropped on release and nothing that was not merged is removed.
TEST(Trazar, FinalesDeTrazo) {
    Mundo m = Mundo::nuevo();
    m.poner_muro(muros::Muro::por({{0, 0}, {3, 0}, {6, 0}}, 40, 1.2f));
    m.regenerar_todo();
    // The press is 0.22 m from stroke 0's end at (6, 0).
    m.empezar_muro(6.2f, 0.1f);
    for (const glm::vec2 p : linea({6.2f, 0.1f}, {10, 3})) m.alargar_muro(p.x, p.y);
    // A second press finishes the joined wall first. It merges into index 0 with one history step,
    // and the new stroke is a one-point element at index 1.
    m.empezar_muro(20, 20);
    ASSERT_EQ(m.muros.size(), 2u);
    EXPECT_EQ(m.muros[0].semilla, 40u);
    EXPECT_EQ(m.muros[0].puntos.front(), glm::vec2(0, 0));
    EXPECT_EQ(m.muros[0].puntos.back(), glm::vec2(10, 3));
    EXPECT_EQ(m.historia.pasos.size(), 2u);
    EXPECT_EQ(m.muros[1].puntos, (std::vector<glm::vec2>{{20, 20}}));

    for (const glm::vec2 p : linea({20, 20}, {24, 20})) m.alargar_muro(p.x, p.y);
    // Hand-set ends: 7 names no wall, and 1 is the stroke in progress. Both are dropped on
    // release, so the release takes the joined path but removes nothing.
    m.enlace.fin = unir::Extremo{7, false};
    m.enlace.inicio = unir::Extremo{1, true}; // the stroke itself
    EXPECT_EQ(m.terminar_muro(), 1u);
    ASSERT_EQ(m.muros.size(), 2u);
    EXPECT_EQ(m.muros[0].puntos.back(), glm::vec2(10, 3));
    EXPECT_EQ(m.muros[1].puntos.front(), glm::vec2(20, 20));
    EXPECT_EQ(m.historia.pasos.size(), 3u);
    EXPECT_TRUE(prueba::paralelas(m));
}

// With a small magnet a straight loop marked closing still closes on release: the wider closing
// distance of the release does not raise how far the stroke must have gone.
TEST(Trazar, LazoRectoConImanPequeno) {
    Mundo m = Mundo::nuevo();
    // With iman 0.5 the release closing distance is max(0.8, 1) = 1 m, while the reach stays 0.8
    // m. The loop has 1.35 m sides and ends 0.2 m from its start.
    m.iman = 0.5f;
    m.recto = true;
    const std::vector<glm::vec2> p =
        por_tramos({{0, 0}, {1.35f, 0}, {1.35f, 1.35f}, {0, 1.35f}, {0, 0.2f}});
    m.empezar_muro(p[0].x, p[0].y);
    for (std::size_t k = 1; k < p.size(); ++k) m.alargar_muro(p[k].x, p[k].y);
    // The stroke is already marked closing during drawing, before the release.
    ASSERT_TRUE(m.trazo->cierra);
    ASSERT_EQ(m.terminar_muro(), 0u);
    EXPECT_TRUE(m.muros[0].cerrado);
}

} // namespace
} // namespace tarvel::mundo
