/*
 * Tests for building generation, which turns an `Edificio` into a `Generada`, and for the bounded
 * thread helper in `hilos`. A varied set of samples is generated once and shared. `comprobar`
 * checks the result's invariants: tint arrays matching their meshes, openings sorted by index,
 * contiguous joinery ranges, finite numbers and unit rotations. The determinism tests compare each
 * sample's `huella` across thread caps and concurrent builds against that shared first run. Other
 * tests check raised buildings, roofs, parapets, crowns, weathering, size caps and the empty
 * result on bad input. The `Hilos` tests check that `repartir` keeps results by index, obeys
 * nested `Limite` caps and wraps the first failure by index.
 */
#include "casas/casas_test.hpp"
#include "casas/cerrado.hpp"
#include "casas/edificio.hpp"
#include "casas/hilos.hpp"
#include "casas/remate.hpp"
#include "motor/comprobar_test.hpp"
#include "muros/azar.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <stdexcept>
#include <thread>

namespace casas {
namespace {

using prueba::Muestra;

// Every test builds with these same fixed arguments and no hidden openings, so results from
// different tests are comparable. Only `OpeningsComeOutByIndexWhateverTheWallOrder` calls
// `generar_sin` directly, to change the third argument or to hide an opening.
Generada generar(const Edificio& e) {
    return e.generar_sin(16, 8, false, 0, {});
}

// The varied set generated once per test program.
const std::vector<std::pair<Muestra, Generada>>& generados() {
    // A function-local static is initialised once, even with several threads, so every test
    // compares against the very same first-run results.
    static const auto v = [] {
        std::vector<std::pair<Muestra, Generada>> r;
        for (Muestra& m : prueba::variados()) {
            Generada g = generar(m.edificio);
            // Each `Muestra` is moved out of the list that `variados()` returned, since that list
            // lives only for the loop.
            r.emplace_back(std::move(m), std::move(g));
        }
        return r;
    }();
    return v;
}

// Returns an empty string when the mesh is sound, otherwise the first problem found, so
// `EXPECT_EQ(..., "")` prints the reason. Index validity is checked first, then every vertex's
// position, normal and colour.
std::string malla_sana(const motor::malla::Malla& m) {
    if (std::string e = motor::comprobar::indices_validos(m); !e.empty()) return e;
    for (const motor::malla::Vertice& v : m.vertices)
        if (!prueba::finito(v.posicion) || !prueba::finito(v.normal) || !prueba::finito(v.color))
            return "not finite";
    return {};
}

// Returns an empty string when every piece has finite position, scale and colour and a unit-length
// rotation quaternion; otherwise it names the first bad piece by its position in the list.
std::string piezas_sanas(const std::vector<motor::piezas::Pieza>& ps) {
    for (std::size_t i = 0; i < ps.size(); ++i) {
        const motor::piezas::Pieza& p = ps[i];
        const float n = std::sqrt(p.rotacion.x * p.rotacion.x + p.rotacion.y * p.rotacion.y +
                                  p.rotacion.z * p.rotacion.z + p.rotacion.w * p.rotacion.w);
        // Finiteness is checked before length, so a piece with a NaN position is reported as "not
        // finite" even if its rotation is also bad.
        if (!prueba::finito(p.posicion) || !prueba::finito(p.escala) || !prueba::finito(p.color))
            return "piece " + std::to_string(i) + " not finite";
        // Written negated so that a NaN length fails too. For example, rotation (0,0,0,1) gives n
        // = 1 and passes, while (0,0,0,2) gives |2 − 1| = 1 and fails.
        if (!(std::fabs(n - 1.0f) < 1e-3f)) return "piece " + std::to_string(i) + " not unit";
    }
    return {};
}

// Every fact the result promises, and sound numbers throughout.
void comprobar(const Edificio& e, const Generada& g) {
    // At least one stone and an outline of at least three points; the empty result used for
    // unbuildable input would fail here.
    EXPECT_FALSE(g.piedras.empty());
    EXPECT_GE(g.planta.size(), 3u);
    // One tint per stone and one per plaster vertex, because the colours are later rebuilt from
    // these tints index by index.
    EXPECT_EQ(g.tintes_piedras.size(), g.piedras.size());
    EXPECT_EQ(g.tintes_revoco.size(), g.revoco.vertices.size());
    EXPECT_TRUE(std::is_sorted(g.huecos.begin(), g.huecos.end(),
                               [](const auto& a, const auto& b) { return a.indice < b.indice; }));
    // Refused openings stay listed, so the count matches the building's openings, not only the
    // placed ones.
    EXPECT_EQ(g.huecos.size(), e.huecos.size());
    // End of the previous placed opening's range in `carpinteria.piezas`; refused openings neither
    // read nor advance it.
    std::size_t hasta = 0;
    for (const HuecoPuesto& h : g.huecos) {
        SCOPED_TRACE(h.indice);
        EXPECT_LE(h.piezas_desde, h.piezas_hasta);
        // A refused opening owns an empty range and has no geometry to check.
        if (!h.vano.puesto) {
            EXPECT_EQ(h.piezas_desde, h.piezas_hasta);
            continue;
        }
        EXPECT_EQ(h.piezas_desde, hasta); // the ranges follow each other in `huecos` order
        EXPECT_LT(h.piezas_desde, h.piezas_hasta);
        hasta = h.piezas_hasta;
        EXPECT_NEAR(glm::length(h.fuera), 1.0f, 1e-4f);
        EXPECT_EQ(h.ventana, e.huecos[h.indice].ventana);
        EXPECT_EQ(h.madera, e.huecos[h.indice].madera);
        // Joinery inside its opening: along the wall within the opening and its shutters, across
        // within a metre of the wall, between the sill and the head with room for lintel and sill.
        const glm::vec2 d = h.vano.direccion;
        // Each joinery piece is tested in the opening's frame. `q` is its plan offset from the
        // opening centre; its dot with `direccion` is the distance along the wall and its dot with
        // `fuera` the distance across it.
        for (std::size_t i = h.piezas_desde; i < h.piezas_hasta; ++i) {
            const glm::vec3 p = g.carpinteria.piezas[i].posicion;
            const glm::vec2 q = glm::vec2(p.x, p.z) - h.vano.centro;
            EXPECT_LE(std::fabs(glm::dot(q, d)), h.vano.ancho + 0.5f) << i;
            EXPECT_LE(std::fabs(glm::dot(q, h.fuera)), 0.5f * h.vano.grosor + 1.0f) << i;
            EXPECT_GE(p.y, h.vano.alfeizar - 0.5f) << i;
            EXPECT_LE(p.y, h.vano.cima + 0.6f) << i;
        }
    }
    // Placed ranges must end within the joinery list; pieces after the last range are allowed.
    EXPECT_LE(hasta, g.carpinteria.piezas.size());
    EXPECT_EQ(piezas_sanas(g.piedras), "");
    EXPECT_EQ(piezas_sanas(g.carpinteria.piezas), "");
    EXPECT_EQ(piezas_sanas(g.tejado.piezas), "");
    EXPECT_EQ(malla_sana(g.malla), "");
    EXPECT_EQ(malla_sana(g.revoco), "");
    EXPECT_EQ(malla_sana(g.tejado.tablero), "");
    EXPECT_EQ(malla_sana(g.tejado.hierro), "");
    EXPECT_EQ(malla_sana(g.carpinteria.malla), "");
    EXPECT_TRUE(prueba::finito(g.cima));
    // The top point may not be lower than the building's height.
    EXPECT_GE(g.cima.y, e.alto);
}

TEST(Generar, VariedSetKeepsEveryInvariant) {
    // The structured binding gives each sample `m` with its shared result `g`; the name is traced
    // so a failure says which sample broke.
    for (const auto& [m, g] : generados()) {
        SCOPED_TRACE(m.nombre);
        comprobar(m.edificio, g);
    }
}

TEST(Generar, SameBytesOnEveryRunAndThreadCount) {
    std::vector<std::uint64_t> antes;
    for (const auto& [m, g] : generados()) antes.push_back(prueba::huella(g));
    // Putting the hashes into a set drops duplicates, so equal sizes means no two samples hash
    // alike and the hash can tell them apart.
    EXPECT_EQ(std::set<std::uint64_t>(antes.begin(), antes.end()).size(), antes.size());
    for (const std::size_t n : {1u, 2u, 8u}) {
        SCOPED_TRACE(n);
        // While `limite` is alive, `hilos::tope()` reports `n`; the rebuild below runs under that
        // cap and must still match the first run exactly.
        const hilos::Limite limite(n);
        EXPECT_EQ(hilos::tope(), n);
        for (std::size_t i = 0; i < generados().size(); ++i) {
            const auto& [m, g] = generados()[i];
            SCOPED_TRACE(m.nombre);
            const Generada otra = generar(m.edificio);
            EXPECT_EQ(prueba::huella(otra), antes[i]);
            // Full equality is checked as well as the hash, so a hash collision cannot hide a
            // difference.
            EXPECT_TRUE(otra == g);
        }
    }
}

TEST(Generar, BuildingsOnSeveralThreadsAtOnceGiveTheirOwnBytes) {
    const auto& v = generados();
    std::vector<std::uint64_t> huellas(v.size());
    {
        // The enclosing block makes the `jthread`s join on destruction before `huellas` is read.
        // Each thread writes only its own slot, so no locking is needed.
        std::vector<std::jthread> hilos;
        for (std::size_t i = 0; i < v.size(); ++i)
            hilos.emplace_back(
                [&, i] { huellas[i] = prueba::huella(generar(v[i].first.edificio)); });
    }
    for (std::size_t i = 0; i < v.size(); ++i) EXPECT_EQ(huellas[i], prueba::huella(v[i].second));
}

// A raised building is its grounded copy three metres up, plus an underside at 2.96.
TEST(Generar, RaisedIsTheGroundedCopyLiftedWithAnUnderside) {
    // Lifting the building by 3 m through `hundido` and raising each window sill by the same 3 m
    // keeps the windows where they sit on the grounded copy from `a_ras()`.
    Edificio e = prueba::casa_con_huecos(5.6f);
    e.hundido = 3.0f;
    for (Hueco& h : e.huecos)
        if (h.ventana) h.alfeizar += 3.0f;
    const Generada alto = generar(e);
    const Generada bajo = generar(e.a_ras());
    comprobar(e, alto);

    // Stones correspond one to one, and the only change allowed is +3 on y.
    ASSERT_EQ(alto.piedras.size(), bajo.piedras.size());
    for (std::size_t i = 0; i < bajo.piedras.size(); ++i) {
        motor::piezas::Pieza p = bajo.piedras[i];
        p.posicion.y += 3.0f;
        ASSERT_EQ(alto.piedras[i], p) << i;
    }
    // Roof pieces are compared only on height, joinery only on count.
    ASSERT_EQ(alto.tejado.piezas.size(), bajo.tejado.piezas.size());
    for (std::size_t i = 0; i < bajo.tejado.piezas.size(); ++i)
        ASSERT_EQ(alto.tejado.piezas[i].posicion.y, bajo.tejado.piezas[i].posicion.y + 3.0f);
    ASSERT_EQ(alto.carpinteria.piezas.size(), bajo.carpinteria.piezas.size());
    EXPECT_EQ(alto.cima.y, bajo.cima.y + 3.0f);
    // The plan outline is 2D and does not move when lifted.
    EXPECT_EQ(alto.planta, bajo.planta);
    EXPECT_EQ(alto.tintes_piedras, bajo.tintes_piedras);
    for (std::size_t i = 0; i < alto.huecos.size(); ++i) {
        EXPECT_EQ(alto.huecos[i].vano.alfeizar, bajo.huecos[i].vano.alfeizar + 3.0f);
        EXPECT_EQ(alto.huecos[i].vano.dintel, bajo.huecos[i].vano.dintel + 3.0f);
        EXPECT_EQ(alto.huecos[i].vano.cima, bajo.huecos[i].vano.cima + 3.0f);
    }

    // The plaster of the grounded copy, lifted, then a fan under the outline.
    const std::size_t n = bajo.revoco.vertices.size();
    // The lifted plaster gains one vertex plus one per outline point for the underside fan. A
    // four-corner outline gives n + 5.
    ASSERT_EQ(alto.revoco.vertices.size(), n + 1 + bajo.planta.size());
    ASSERT_EQ(alto.tintes_revoco.size(), alto.revoco.vertices.size());
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(alto.revoco.vertices[i].posicion.y, bajo.revoco.vertices[i].posicion.y + 3.0f);
    EXPECT_TRUE(std::equal(bajo.tintes_revoco.begin(), bajo.tintes_revoco.end(),
                           alto.tintes_revoco.begin()));
    for (std::size_t i = n; i < alto.revoco.vertices.size(); ++i) {
        const motor::malla::Vertice& v = alto.revoco.vertices[i];
        // The underside sits at 2.96, 0.04 below the 3 m lift, faces straight down and takes its
        // tint's base colour.
        EXPECT_FLOAT_EQ(v.posicion.y, 2.96f);
        EXPECT_EQ(v.normal, glm::vec3(0.0f, -1.0f, 0.0f));
        EXPECT_EQ(alto.tintes_revoco[i].base, v.color);
    }
    // The fan faces down.
    const auto& ix = alto.revoco.indices;
    // Assumes the fan's triangles come last in the index list. A negative y of the cross product
    // of the last triangle's edges means it winds facing down.
    const std::size_t t = ix.size() - 3;
    const glm::vec3 a = alto.revoco.vertices[ix[t]].posicion;
    const glm::vec3 b = alto.revoco.vertices[ix[t + 1]].posicion;
    const glm::vec3 c = alto.revoco.vertices[ix[t + 2]].posicion;
    EXPECT_LT(glm::cross(b - a, c - a).y, 0.0f);
}

// The joinery of a placed opening is exactly its own `carpinteria` (a low house does not lean).
TEST(Generar, EachOpeningOwnsItsJoinery) {
    const Edificio e = prueba::casa_con_huecos();
    const Generada g = generar(e);
    std::size_t puestos = 0;
    for (const HuecoPuesto& h : g.huecos) {
        if (!h.vano.puesto) continue;
        ++puestos;
        // Each placed opening's own joinery is rebuilt from its seed `s`. For example, index 2
        // with seed 1 gives 2·13 + 1·97 + 5 = 128.
        const carpinteria::Carpinteria c = h.carpinteria(e.semilla);
        const std::uint64_t s = static_cast<std::uint64_t>(h.indice) * 13u + e.semilla * 97u + 5u;
        EXPECT_EQ(c, h.ventana ? carpinteria::ventana(h.vano, s, h.madera, h.tamano, h.fuera)
                               : carpinteria::puerta(h.vano, s, h.madera, h.tamano, h.fuera));
        // The generated pieces for this opening must be exactly that joinery, in order, at its own
        // range.
        ASSERT_EQ(h.piezas_hasta - h.piezas_desde, c.piezas.size());
        EXPECT_TRUE(std::equal(c.piezas.begin(), c.piezas.end(),
                               g.carpinteria.piezas.begin() + h.piezas_desde));
        // The outward normal points away from the footprint's middle (5, 3).
        EXPECT_GT(glm::dot(h.fuera, h.vano.centro - glm::vec2(5.0f, 3.0f)), 0.0f);
    }
    // The test expects all four openings of `casa_con_huecos` to be placed.
    EXPECT_EQ(puestos, 4u);
}

TEST(Generar, OpeningsComeOutByIndexWhateverTheWallOrder) {
    Edificio e = prueba::casa_con_huecos();
    // Even when the third argument changes the placing order, the output stays sorted by index.
    const Generada g = e.generar_sin(16, 8, true, 0, {}); // opening 0 placed last
    ASSERT_EQ(g.huecos.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(g.huecos[i].indice, i);

    const std::vector<std::size_t> ocultos{1};
    const Generada sin = e.generar_sin(16, 8, false, 0, ocultos);
    ASSERT_EQ(sin.huecos.size(), 3u);
    // Hiding opening 1 leaves 0, 2 and 3. Entries keep their original indices, so position 1 holds
    // index 2 and is not renumbered.
    EXPECT_EQ(sin.huecos[1].indice, 2u);
}

TEST(Generar, RefusedOpeningStaysListedWithoutJoinery) {
    Edificio e = prueba::casa_10x6();
    // Two windows on one spot: the second cannot be placed.
    e.huecos = {prueba::ventana({5.0f, 0.25f}, 1.0f), prueba::ventana({5.1f, 0.25f}, 1.0f),
                prueba::ventana({0.3f, 0.25f}, 1.0f)};
    const Generada g = generar(e);
    ASSERT_EQ(g.huecos.size(), 3u);
    std::size_t rechazados = 0;
    for (const HuecoPuesto& h : g.huecos)
        if (!h.vano.puesto) {
            ++rechazados;
            EXPECT_EQ(h.piezas_desde, h.piezas_hasta);
            // A refused opening keeps a reason in `rechazo` and an empty joinery range, and the
            // result still passes `comprobar`.
            EXPECT_TRUE(h.vano.rechazo.has_value());
        }
    EXPECT_GE(rechazados, 1u);
    comprobar(e, g);
}

// The gable sides rise to the roof line; the eaves rest on the wall tops.
TEST(Generar, RoofSitsOnTheWalls) {
    for (const float alto : {2.6f, 6.0f, 12.0f}) {
        SCOPED_TRACE(alto);
        const Edificio e = prueba::casa_10x6(alto);
        const Generada g = generar(e);
        const tejados::Cubierta cubierta = e.cubierta_con(2, e.tejado.pendiente);
        const perfil::Deformacion def = e.deformacion();
        // The highest wall point within 0.3 m of a wall-axis point moved as the wall top leans.
        const auto tope = [&](glm::vec2 eje) {
            const glm::vec3 o = def.mover(std::nullopt, {eje.x, alto, eje.y}).first;
            const glm::vec2 q = eje + glm::vec2(o.x, o.z);
            float y = -1.0f;
            for (const motor::piezas::Pieza& p : g.piedras)
                if (glm::distance(glm::vec2(p.posicion.x, p.posicion.z), q) < 0.3f)
                    y = std::max(y, p.posicion.y + 0.5f * p.escala.y);
            for (const motor::malla::Vertice& v : g.revoco.vertices)
                if (glm::distance(glm::vec2(v.posicion.x, v.posicion.z), q) < 0.3f)
                    y = std::max(y, v.posicion.y);
            return y;
        };
        // Eaves sides 0 and 2 (gables on the short sides 1 and 3): the roof at the outer face
        // starts at the wall top.
        for (const float x : {2.0f, 5.0f, 8.0f}) {
            // z = 0 is the outer face of side 0, while the axis used for `tope` sits 0.25 m
            // inside, at z = 0.25.
            const glm::vec2 cara(x, 0.0f); // outer face of side 0
            const std::optional<float> techo = cubierta.altura(cara.x, cara.y);
            ASSERT_TRUE(techo.has_value());
            EXPECT_NEAR(*techo, alto, 0.05f);
            EXPECT_NEAR(tope({x, 0.25f}), alto, 0.05f);
        }
        // Gable side 1 (x = 9.75): the wall follows the roof over its leaning axis.
        for (const float z : {1.5f, 3.0f, 4.5f}) {
            // Side 1's own deformation moves the axis point, and the roof is sampled where that
            // point lands.
            const glm::vec3 o = def.mover(1u, {9.75f, alto, z}).first;
            const std::optional<float> techo = cubierta.altura(9.75f + o.x, z + o.z);
            ASSERT_TRUE(techo.has_value());
            // On a gable the roof stands over 0.3 m above the wall height, and the wall top must
            // reach within 0.3 m of it.
            EXPECT_GT(*techo, alto + 0.3f);
            EXPECT_NEAR(tope({9.75f, z}), *techo, 0.3f);
        }
        EXPECT_EQ(g.cuenta, 0u);
    }
}

// A gable flag on a side that is not straight is ignored: the walls come out byte for byte as
// without it. The loops are ellipses with one corner (their only side runs from the corner all
// the way round back to it) or two, where the ellipse is drawn out to a point, 3 m high and
// pitched.
TEST(Generar, GableOnASideNotStraightChangesNoWall) {
    struct Caso {
        const char* nombre;
        std::vector<std::size_t> esquinas;
        std::vector<std::uint32_t> pinones;
    };
    const std::vector<Caso> casos = {
        {"one corner, gable 0", {0}, {0}},
        {"one corner, gables 0 2 5", {0}, {0, 2, 5}},
        {"two corners, gable 0", {0, 24}, {0}},
        {"two corners, gables 0 1", {0, 24}, {0, 1}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::vector<glm::vec2> p;
        for (int i = 0; i < 48; ++i) {
            // 6.2831855 is 2π in float. The 48 points lie on an ellipse with radii 6.4 and 5.6.
            const float a = 6.2831855f * static_cast<float>(i) / 48.0f;
            p.push_back({6.4f * std::cos(a), 5.6f * std::sin(a)});
        }
        // Scaling a point by 1.3 pushes it outward to form the pointed corner. Points 0 and 24 lie
        // at angles 0 and π, opposite each other.
        for (const std::size_t k : c.esquinas) p[k] *= 1.3f;
        muros::Muro m = prueba::muro_cerrado(std::move(p), 3.0f);
        m.es_esquina.assign(m.puntos.size(), false);
        for (const std::size_t k : c.esquinas) m.es_esquina[k] = true;
        Edificio e = Edificio::sobre(m);
        // One side per corner, and none of them counts as straight.
        ASSERT_EQ(e.muro().lados().size(), c.esquinas.size());
        EXPECT_EQ(e.rectos(), std::vector<bool>(c.esquinas.size(), false));
        // The pitch must be at least 1, so the case really is a pitched roof where a gable could
        // apply.
        ASSERT_GE(e.tejado.pendiente, 1.0f);
        ASSERT_TRUE(e.valido());
        const Generada sin = generar(e);
        ASSERT_FALSE(sin.piedras.empty());
        e.tejado.pinones = c.pinones;
        const Generada con = generar(e);
        EXPECT_EQ(con.piedras.size(), sin.piedras.size());
        // The stones, both meshes and the roof must all equal the result built without the gable
        // flags.
        EXPECT_TRUE(con.piedras == sin.piedras);
        EXPECT_TRUE(con.malla == sin.malla);
        EXPECT_TRUE(con.revoco == sin.revoco);
        EXPECT_TRUE(con.tejado == sin.tejado);
    }
}

// A house far from the origin, within the ground's bounds, gets the roof it gets at the origin:
// boards and slates within the footprint grown by the eaves (under 0.9 m at the origin), the
// same top and about as many slates.
TEST(Generar, RoofFarFromTheOriginKeepsItsShape) {
    const Generada cerca = generar(prueba::casa_10x6());
    // These offsets reach near 10⁶, where adjacent floats are 0.0625 apart, so positions there
    // carry far less precision than at the origin.
    for (const glm::vec2 desde : {glm::vec2(999980.0f, 0.0f), glm::vec2(-999990.0f, 999985.0f),
                                  glm::vec2(250003.0f, -131071.0f), glm::vec2(4100.0f, 700.0f)}) {
        SCOPED_TRACE(testing::Message() << desde.x << ", " << desde.y);
        const Edificio e = prueba::casa(10.0f, 6.0f, 2.6f, 7, desde);
        const Generada g = generar(e);
        ASSERT_FALSE(g.tejado.tablero.vertices.empty());
        const auto dentro = [&](glm::vec3 q) {
            // Positions are taken relative to `desde`. The 10 × 6 m footprint grown by 1 m each
            // way must contain every board vertex and slate.
            const glm::vec2 l = glm::vec2(q.x, q.z) - desde;
            return l.x > -1.0f && l.x < 11.0f && l.y > -1.0f && l.y < 7.0f;
        };
        for (const motor::malla::Vertice& v : g.tejado.tablero.vertices)
            ASSERT_TRUE(dentro(v.posicion))
                << v.posicion.x - desde.x << ' ' << v.posicion.z - desde.y;
        for (const motor::piezas::Pieza& p : g.tejado.piezas)
            ASSERT_TRUE(dentro(p.posicion))
                << p.posicion.x - desde.x << ' ' << p.posicion.z - desde.y;
        EXPECT_NEAR(g.cima.y, cerca.cima.y, 0.1f);
        // The slate count must stay within 5% of the count at the origin.
        EXPECT_NEAR(static_cast<float>(g.tejado.piezas.size()),
                    static_cast<float>(cerca.tejado.piezas.size()),
                    0.05f * static_cast<float>(cerca.tejado.piezas.size()));
    }
}

TEST(Generar, FlatRoofGetsAParapetAndItsTop) {
    Edificio e = prueba::casa_10x6(3.0f);
    // The test expects this pitch to give the parapet: a top at 3 + 0.55 and stones above the 3 m
    // wall top.
    e.tejado.pendiente = 0.5f;
    const Generada g = generar(e);
    const Generada con_tejado = generar(prueba::casa_10x6(3.0f));
    EXPECT_FLOAT_EQ(g.cima.y, 3.0f + 0.55f);
    // The parapet adds stones above the wall top.
    const auto sobre_muro = [](const Generada& r) {
        return std::count_if(r.piedras.begin(), r.piedras.end(),
                             [](const auto& p) { return p.posicion.y > 3.05f; });
    };
    EXPECT_GT(sobre_muro(g), 0);
    // The parapet must add stones, not just replace roof ones.
    EXPECT_GT(g.piedras.size(), con_tejado.piedras.size());
}

// The crowns see windows, never doors: a door reaching near the wall top leaves the battlements
// exactly as a blank wall does, a tall window does not.
TEST(Generar, OnlyWindowsShapeTheCrown) {
    Edificio e = prueba::casa(6.0f, 6.0f, 2.6f, 5);
    e.remate = Remate::Almenas;
    // The crown is built alone from the same outline, seed, height and plaster colour, with no
    // openings, so it stands for a blank wall.
    const Contorno c = e.contorno();
    remate::Encargo encargo;
    encargo.revoco = color_revoco(e.revoco);
    encargo.puntos = c.puntos;
    encargo.es_esquina = c.es_esquina;
    encargo.semilla = e.semilla;
    encargo.alto = e.alto;
    const std::vector<motor::piezas::Pieza> corona = remate::generar(encargo).piezas;
    ASSERT_FALSE(corona.empty());
    // Takes the last `corona.size()` stones of a result, which this test treats as that building's
    // crown.
    const auto cola = [&](const Generada& g) {
        return std::vector<motor::piezas::Pieza>(g.piedras.end() - corona.size(), g.piedras.end());
    };
    const auto posiciones = [](const std::vector<motor::piezas::Pieza>& ps) {
        std::vector<glm::vec3> p;
        for (const auto& x : ps) p.push_back(x.posicion);
        return p;
    };

    e.huecos = {prueba::puerta({3.0f, 0.25f}, 2)};
    const Generada con_puerta = generar(e);
    ASSERT_TRUE(con_puerta.huecos[0].vano.puesto);
    // Both the door and the window reach within 1 m of the wall top. The door must leave the crown
    // positions unchanged, while the window must change them.
    ASSERT_GT(con_puerta.huecos[0].vano.dintel, e.alto - 1.0f);
    EXPECT_EQ(posiciones(cola(con_puerta)), posiciones(corona));

    e.huecos = {prueba::ventana({3.0f, 0.25f}, 0.8f, 1)};
    const Generada con_ventana = generar(e);
    ASSERT_TRUE(con_ventana.huecos[0].vano.puesto);
    ASSERT_GT(con_ventana.huecos[0].vano.dintel, e.alto - 1.0f);
    EXPECT_NE(posiciones(cola(con_ventana)), posiciones(corona));
}

TEST(Generar, BattlementsTopAndWarmWalkway) {
    Edificio e = prueba::casa(6.0f, 6.0f, 10.0f, 29);
    e.remate = Remate::Almenas;
    const Generada g = generar(e);
    const remate::Medidas m = remate::Medidas::de(10.0f);
    // The height is the wall plus the battlement measures, added in this nested order.
    EXPECT_FLOAT_EQ(g.cima.y,
                    10.0f + (m.decimo + (m.alto_merlon +
                                         (m.alto_antepecho + (m.alto_cornisa + m.alto_mensulas)))));
    // The raw walkway roof, rebuilt without the building's tinting, has the same piece count. The
    // building's first piece is that colour warmed by (1.08, 0.95, 0.8) × 1.12; for example, grey
    // 0.5 becomes (0.6048, 0.532, 0.448).
    const tejados::Generado crudo =
        e.adarve(e.contorno(), e.deformacion()).generar_de_color(e.semilla, 8, e.tejado.color);
    ASSERT_EQ(g.tejado.piezas.size(), crudo.piezas.size());
    ASSERT_FALSE(crudo.piezas.empty());
    const glm::vec3 c = crudo.piezas[0].color;
    EXPECT_EQ(g.tejado.piezas[0].color,
              glm::vec3(c.r * (1.08f * 1.12f), c.g * (0.95f * 1.12f), c.b * (0.8f * 1.12f)));
}

// The roof stands on the enclosed storey's top level, with the storey's dormers in it.
TEST(Generar, EnclosedStoreyRaisesTheRoof) {
    Edificio e = prueba::casa_10x6(5.0f);
    e.poner_remate(Remate::Cerrado);
    const Generada g = generar(e);
    comprobar(e, g);
    // With `Cerrado` the count must be 2, while the plain gabled houses in `RoofSitsOnTheWalls`
    // give 0.
    EXPECT_EQ(g.cuenta, 2u);
    const float cima_piso = 5.0f + cerrado::Corona::de(5.0f).cima();
    float bajo = 1e9f;
    for (const motor::piezas::Pieza& p : g.tejado.piezas) bajo = std::min(bajo, p.posicion.y);
    // No roof piece may sit more than 0.6 m below the enclosed storey's top level, and the top
    // must be that of the two-argument roof.
    EXPECT_GT(bajo, cima_piso - 0.6f);
    EXPECT_EQ(g.cima.y, e.cubierta_con(2, e.tejado.pendiente).cima());
}

TEST(Generar, BareStoneKeepsTheHueOfItsStones) {
    Edificio e = prueba::casa_10x6();
    e.sin_revoco = true;
    const Generada g = generar(e);
    comprobar(e, g);
    // Foot damp reaches the bare stones at the ground, and nothing is plastered over them.
    std::size_t humedas = 0;
    for (std::size_t i = 0; i < g.piedras.size(); ++i) {
        // Counts stones below 0.3 m with foot damp (`pie` > 0); at least one must have it. No
        // channel of any stone colour may exceed 1.
        if (g.piedras[i].posicion.y < 0.3f) humedas += g.tintes_piedras[i].pie > 0.0f;
        EXPECT_LE(std::max({g.piedras[i].color.r, g.piedras[i].color.g, g.piedras[i].color.b}),
                  1.0f);
    }
    EXPECT_GT(humedas, 0u);
}

TEST(Generar, WeatheringColoursFromTheTints) {
    Edificio e = prueba::casa_10x6();
    // `antes` is a copy of the wear state before painting, passed to `pintar` while it paints a
    // line at height 0.5 along the z = 0 face.
    const muros::desgaste::Desgaste antes = e.desgaste;
    for (float x = 0.0f; x < 10.0f; x += 0.2f)
        e.desgaste.pintar({x, 0.5f, 0.0f}, false, antes, 0.6f);
    const Generada g = generar(e);
    const Generada limpia = generar(prueba::casa_10x6());
    // Painting wear leaves the tints untouched and changes only the final colours. Each vertex
    // colour is exactly `color_revoco` applied to its tint.
    EXPECT_EQ(g.tintes_revoco, limpia.tintes_revoco);
    EXPECT_NE(g.revoco.vertices, limpia.revoco.vertices);
    for (std::size_t i = 0; i < g.revoco.vertices.size(); ++i) {
        const Tinte& t = g.tintes_revoco[i];
        const glm::vec3 p = g.revoco.vertices[i].posicion;
        ASSERT_EQ(g.revoco.vertices[i].color, e.desgaste.color_revoco(p, t.base, t.pie, t.agarre));
    }
}

TEST(Generar, GroundOutlineIsTheOuterWallFace) {
    const Generada g = generar(prueba::casa_10x6());
    ASSERT_EQ(g.planta.size(), 4u);
    // The outline runs around the outer face corners in this order, within 1e-4.
    const std::vector<glm::vec2> esperada{{0, 0}, {10, 0}, {10, 6}, {0, 6}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(g.planta[i].x, esperada[i].x, 1e-4f);
        EXPECT_NEAR(g.planta[i].y, esperada[i].y, 1e-4f);
    }
}

TEST(Generar, WhatCannotBeBuiltGivesTheEmptyResult) {
    for (const float x : prueba::hostiles()) {
        SCOPED_TRACE(x);
        Edificio e = prueba::casa_con_huecos();
        // For a nonzero hostile height the result must have no stones and no outline. Bad outline
        // points or a bad `hundido` need only keep the tint arrays sized to their meshes.
        e.alto = x;
        Generada g = generar(e);
        if (x != 0.0f) {
            EXPECT_TRUE(g.piedras.empty() && g.planta.empty());
        }
        e = prueba::casa_con_huecos();
        e.planta[2].x = x;
        g = generar(e);
        EXPECT_EQ(g.tintes_revoco.size(), g.revoco.vertices.size());
        e = prueba::casa_con_huecos();
        e.hundido = x;
        g = generar(e);
        EXPECT_EQ(g.tintes_piedras.size(), g.piedras.size());
    }
    Edificio vacio;
    // A default building and a 1000 × 1000 × 200 m one both give exactly the empty result.
    EXPECT_TRUE(generar(vacio) == Generada{});
    Edificio enorme = prueba::casa(1000.0f, 1000.0f, 200.0f);
    EXPECT_TRUE(generar(enorme) == Generada{});
}

// Buildings whose walls or roof would hold more than one object may: empty at once, and shown
// as unable to stand. A large but ordinary building stays within the cap.
TEST(Generar, PastTheCapGivesTheEmptyResultAtOnce) {
    std::vector<std::pair<const char*, Edificio>> casos;
    Edificio astilla = prueba::casa(28.5f, 0.63f, 1000.0f); // 28 × 0.13 m, 1000 m high
    astilla.remate = Remate::Almenas;
    casos.push_back({"sliver 1000 m", astilla});
    casos.push_back({"ten-sided tower 1000 m",
                     Edificio::sobre(prueba::muro_cerrado(prueba::circulo(5, 10), 1000.0f))});
    casos.push_back({"9.2 x 3.7 km", prueba::casa(9200.0f, 3700.0f)});
    // A house footprint scaled to 500 × 300 m, clockwise.
    casos.push_back(
        {"roof 500 x 300 m", prueba::sobre({{0, 0}, {0, 300}, {500, 300}, {500, 0}}, 3.0f)});
    for (const auto& [nombre, e] : casos) {
        SCOPED_TRACE(nombre);
        // Past the cap a building is neither within the cap nor valid, and generating it gives the
        // empty result.
        EXPECT_FALSE(e.dentro_del_tope());
        EXPECT_FALSE(e.valido());
        EXPECT_TRUE(generar(e) == Generada{});
    }
    // 120 × 120 m is within the cap and 250 × 250 m is not. Every shared sample must also be
    // within it.
    EXPECT_TRUE(prueba::casa(120.0f, 120.0f).dentro_del_tope());
    EXPECT_TRUE(prueba::casa(40.0f, 20.0f, 30.0f).dentro_del_tope());
    EXPECT_FALSE(prueba::casa(250.0f, 250.0f).dentro_del_tope());
    for (const auto& [m, g] : generados()) EXPECT_TRUE(m.edificio.dentro_del_tope()) << m.nombre;
}

// Seeded houses of every size: sound numbers and every promise kept.
TEST(Generar, SeededHousesAreSound) {
    // A fixed seed makes the 12 houses the same on every run.
    muros::azar::Azar azar = muros::azar::Azar::nuevo(4242);
    for (int k = 0; k < 12; ++k) {
        const float ancho = azar.entre(4.0f, 14.0f);
        const float fondo = azar.entre(4.0f, 9.0f);
        Edificio e = prueba::casa(ancho, fondo, azar.entre(2.4f, 14.0f), 1000 + k);
        e.revoco = static_cast<std::uint32_t>(azar.entre(0.0f, 7.0f));
        e.sin_revoco = azar.unidad() < 0.3f;
        // About 30% get battlements (`Remate` value 1), and about 30% get a zero pitch.
        e.remate = Remate{static_cast<std::uint8_t>(azar.unidad() < 0.3f ? 1 : 0)};
        if (azar.unidad() < 0.3f) e.tejado.pendiente = 0.0f;
        for (int j = 0; j < 4; ++j) {
            const bool ventana = j > 0;
            // The door (j = 0) is on the front face and three windows are on the back. They sit at
            // 0.15, 0.38, 0.61 and 0.84 of the width less 0.5, plus 0.25; for a 10 m house that
            // puts the door at 1.675.
            const float x = 0.25f + (ancho - 0.5f) * (0.15f + 0.23f * static_cast<float>(j));
            const auto clase = static_cast<std::uint32_t>(azar.entre(0.0f, 4.0f));
            e.huecos.push_back(ventana ? prueba::ventana({x, fondo - 0.25f}, 1.0f, clase)
                                       : prueba::puerta({x, 0.25f}, clase));
        }
        SCOPED_TRACE(k);
        comprobar(e, generar(e));
    }
}

TEST(Generar, PreviewJoineryFollowsTheWall) {
    const Edificio bajo = prueba::casa_con_huecos();
    const Generada g = generar(bajo);
    carpinteria::Carpinteria c = g.huecos[1].carpinteria(bajo.semilla);
    const carpinteria::Carpinteria antes = c;
    bajo.pegar_al_muro(c);
    // A 20 m house leans, so placing the same joinery on its wall moves it.
    EXPECT_EQ(c, antes); // a 2.6 m house does not lean

    Edificio alto = prueba::casa_con_huecos(20.0f);
    c = antes;
    alto.pegar_al_muro(c);
    EXPECT_NE(c, antes);
    // A raised building leans as its grounded copy, from its base up.
    Edificio alzado = alto;
    alzado.hundido = 4.0f;
    alzado.alto = 24.0f;
    carpinteria::Carpinteria arriba = antes;
    for (auto& p : arriba.piezas) p.posicion.y += 4.0f;
    alzado.pegar_al_muro(arriba);
    ASSERT_EQ(arriba.piezas.size(), c.piezas.size());
    for (std::size_t i = 0; i < c.piezas.size(); ++i) {
        EXPECT_NEAR(arriba.piezas[i].posicion.x, c.piezas[i].posicion.x, 1e-5f);
        EXPECT_NEAR(arriba.piezas[i].posicion.y, c.piezas[i].posicion.y + 4.0f, 1e-5f);
    }
}

// --- bounded threads -----------------------------------------------------------------------------

TEST(Hilos, ResultsByIndexOnAtMostTheCap) {
    for (const std::size_t cap : {1u, 2u, 8u}) {
        const hilos::Limite limite(cap);
        // `vivos` counts jobs running at once and `maximo` keeps the highest count seen.
        std::atomic<int> vivos{0}, maximo{0};
        const std::vector<std::size_t> r = hilos::repartir<std::size_t>(
            40,
            [&](std::size_t i) {
                const int v = ++vivos;
                int m = maximo.load();
                // On failure `compare_exchange_weak` reloads `m`, so the loop ends once `v` is no
                // higher than the stored maximum or the store succeeds.
                while (v > m && !maximo.compare_exchange_weak(m, v)) {}
                // The sleep keeps jobs running long enough to overlap, so exceeding the cap would
                // show in `maximo`.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                --vivos;
                return i * i;
            },
            "x");
        // Results come back by index (i·i at slot i) whatever the order the jobs finished in.
        for (std::size_t i = 0; i < r.size(); ++i) EXPECT_EQ(r[i], i * i);
        EXPECT_LE(maximo.load(), static_cast<int>(cap));
    }
    {
        // Nested limits stack: the inner cap holds while it lives, and the outer one applies again
        // after it.
        const hilos::Limite fuera(3);
        {
            const hilos::Limite dentro(1);
            EXPECT_EQ(hilos::tope(), 1u);
        }
        EXPECT_EQ(hilos::tope(), 3u);
    }
    // Once every `Limite` is gone, the cap falls back to at most 8.
    EXPECT_LE(hilos::tope(), 8u);
}

TEST(Hilos, AFailedJobComesBackAsAnError) {
    const auto trabajo = [](std::size_t i) -> int {
        if (i == 3 || i == 5) throw std::logic_error("lado " + std::to_string(i));
        return 1;
    };
    try {
        // Jobs 3 and 5 throw. `repartir` must throw a `runtime_error` with the given text and nest
        // the failure of the lowest index, even if job 5 failed first in time.
        hilos::repartir<int>(8, trabajo, "el hilo de un lado");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "el hilo de un lado");
        try {
            std::rethrow_if_nested(e);
            FAIL() << "nothing nested";
        } catch (const std::logic_error& dentro) {
            EXPECT_STREQ(dentro.what(), "lado 3"); // the first failure by index
        }
    }
    // Zero jobs give an empty result with nothing thrown.
    EXPECT_TRUE(hilos::repartir<int>(0, trabajo, "x").empty());
}

} // namespace
} // namespace casas
