#include "motor/mates.hpp"
#include "muros/generar.hpp"
#include "muros/kit.hpp"
#include "muros/muros_test.hpp"
#include "muros/tramo.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace muros {
namespace {

using namespace prueba;
using motor::piezas::Pieza;

constexpr std::uint32_t MENUDAS = 16; // as `Banco` builds its runs

// The pieces a step appends to the main list.
template <typename Paso>
std::vector<Pieza> nuevas(Tramo& t, Paso paso) {
    const std::size_t antes = t.piezas.size();
    paso(t);
    return {t.piezas.begin() + static_cast<std::ptrdiff_t>(antes), t.piezas.end()};
}

// The offset of a piece inside its kind's dressed block, or none for the families before it.
std::optional<std::uint32_t> en_bloque(const Pieza& p, const Tramo& t) {
    if (p.variante < t.base_juego || p.variante >= t.base_juego + kit::TAMANO_BLOQUE) return {};
    return p.variante - t.base_juego;
}
bool es_dovela(const Pieza& p, const Tramo& t) {
    const auto o = en_bloque(p, t);
    return o && *o >= kit::DOVELA;
}
bool es_cuna(const Pieza& p) {
    return p.variante >= kit::cuna_primera(MENUDAS) && p.variante < kit::losa_primera(MENUDAS);
}

// An arched opening at x along the straight test walls.
Vano arqueado_en(float x, float ancho, float alfeizar, float alto) {
    return arqueado(vano({x, 0.3f}, ancho, alfeizar, alto));
}

// --- wedges -----------------------------------------------------------------------------------

TEST(Cunas, SoloBajoUnaCoronacionInclinadaConTope) {
    // A gable side: 1 m of rise over 2 m each way above the eaves at 3 m.
    const Muro hastial = lado_de_casa(4.0f, 3.0f, {3.0f, 4.0f, 3.0f});
    Muro llano = lado_de_casa(4.0f, 3.0f, {3.0f, 3.0f, 3.0f});
    Muro vista = hastial;
    vista.sin_revoco = true;
    Muro llano_visto = llano;
    llano_visto.sin_revoco = true;
    Muro libre = Muro::por({{0, 0}, {2, 0}, {4, 0}}, 77, 3.0f);
    libre.alturas = {3.0f, 4.0f, 3.0f};
    struct Caso {
        const char* que;
        const Muro& muro;
        bool cunas;
    };
    const Caso casos[] = {
        {"hastial revocado", hastial, false}, // the plaster covers its top
        {"hastial de piedra vista", vista, true},
        {"llano de piedra vista", llano_visto, false},
        {"muro libre en pendiente", libre, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        Banco b{c.muro};
        Tramo& t = b.antes_de_rematar();
        const std::vector<Pieza> ps = nuevas(t, [](Tramo& g) { g.poner_cunas(); });
        EXPECT_EQ(!ps.empty(), c.cunas);
        for (const Pieza& p : ps) EXPECT_TRUE(es_cuna(p));
        // Nothing else of the run is a wedge.
        const Generado g = generar_tramo(c.muro, MENUDAS, sin_camino, sin_edificios);
        EXPECT_EQ(std::count_if(g.piezas.begin(), g.piezas.end(), es_cuna),
                  static_cast<std::ptrdiff_t>(ps.size()));
    }
}

TEST(Cunas, LargoPorLaPendienteYDosEnLaCumbre) {
    Muro m = lado_de_casa(4.0f, 3.0f, {3.0f, 4.0f, 3.0f});
    m.sin_revoco = true;
    Banco b{m};
    Tramo& t = b.antes_de_rematar();
    const float cima = t.hiladas.back().cima(), falta = t.coronacion_maxima - cima;
    ASSERT_GT(falta, 0.03f);
    const std::vector<Pieza> ps = nuevas(t, [](Tramo& g) { g.poner_cunas(); });
    std::size_t en_la_cumbre = 0, enteras = 0;
    for (const Pieza& p : ps) {
        // Base and height from the course it ends, or from the peak above the last course.
        float y = cima, h = falta;
        for (const Hilada& k : t.hiladas)
            if (std::abs(k.y + k.h / 2.0f - 0.03f - p.posicion.y) < 1e-4f) y = k.y, h = k.h;
        ASSERT_NEAR(y + h / 2.0f - 0.03f, p.posicion.y, 1e-4f);
        en_la_cumbre += y == cima;
        // A slope of 1/2 gives a wedge 0.88 h × 2 long, less its joint, unless an end cuts it.
        const float junta = h - p.escala.y;
        EXPECT_GE(junta, 0.002f - 1e-5f);
        EXPECT_LT(junta, 0.006f + 1e-5f);
        const float largo = p.escala.x + junta;
        const bool cortada = p.posicion.x - largo / 2.0f < t.inicio + 1e-3f ||
                             p.posicion.x + largo / 2.0f > t.fin - 1e-3f;
        if (!cortada) {
            EXPECT_NEAR(largo, 1.76f * h, 2e-3f);
            ++enteras;
        }
        // The thick end stands against the course, the thin end runs down the slope.
        const glm::vec3 x = motor::mates::rotar(p.rotacion, {1, 0, 0});
        EXPECT_GT(std::abs(p.posicion.x - 2.0f) * (x.x * (p.posicion.x - 2.0f)), 0.0f);
    }
    EXPECT_EQ(en_la_cumbre, 2u);
    EXPECT_GT(enteras, 4u);

    // Bare stone draws each wedge colour twice, and only the colour changes.
    Banco otra{m};
    Tramo& u = otra.antes_de_rematar();
    u.sin_revoco = false;
    u.con_revoco = false;
    const std::vector<Pieza> una_vez = nuevas(u, [](Tramo& g) { g.poner_cunas(); });
    ASSERT_EQ(una_vez.size(), ps.size());
    EXPECT_EQ(una_vez[0].variante, ps[0].variante);
    EXPECT_EQ(una_vez[0].escala, ps[0].escala);
    EXPECT_NE(una_vez[0].color, ps[0].color);
}

// --- corner stone and coping ------------------------------------------------------------------

TEST(Albardilla, PerpianosSobreLaHiladaMasAltaConAlgunoEncima) {
    Banco b{Muro::por({{0, 0}, {12, 0}}, 4, 1.6f)};
    Tramo& t = b.antes_de_rematar();
    const std::vector<Pieza> ps = nuevas(t, [](Tramo& g) { g.poner_albardilla(); });
    const float hondo = t.grosor + 0.024f;
    std::size_t encima = 0;
    float hasta = 0.0f; // where the last coping stone ended
    for (std::size_t i = 0; i < ps.size(); ++i) {
        SCOPED_TRACE(i);
        const Pieza& p = ps[i];
        const auto o = en_bloque(p, t);
        ASSERT_TRUE(o);
        EXPECT_GE(*o, kit::PERPIANO); // no long corner stone without a side
        EXPECT_LT(*o, kit::PERPIANO + 6);
        if (p.escala.z < hondo - 1e-4f) {
            // A topper: narrower than the wall, on the next stone, which has none before it.
            ++encima;
            EXPECT_GE(p.escala.z, 0.9f * t.grosor - 1e-5f);
            ASSERT_LT(i + 1, ps.size());
            const Pieza& s = ps[i + 1];
            EXPECT_EQ(s.escala.z, hondo);
            EXPECT_GT(p.posicion.y, s.posicion.y);
            EXPECT_LT(std::abs(p.posicion.x - s.posicion.x), s.escala.x / 2.0f);
            if (i > 0) {
                EXPECT_EQ(ps[i - 1].escala.z, hondo) << "two toppers in a row";
            }
            continue;
        }
        // Coping stones run on end to end over the whole wall.
        EXPECT_EQ(p.escala.z, hondo);
        const float a = hasta, e = 2.0f * p.posicion.x - a;
        EXPECT_GT(e - a, 0.06f);
        EXPECT_LE(e - a, 1.25f * t.tamano_piedra + 0.45f * t.tamano_piedra + 1e-4f);
        hasta = e;
    }
    EXPECT_NEAR(hasta, t.largo, 1e-3f);
    EXPECT_GT(encima, 0u);
    EXPECT_FALSE(std::any_of(ps.begin(), ps.end(), es_cuna));
}

TEST(Albardilla, EsquinaLargaSegunLaParidadDeLasHiladas) {
    bool visto[2] = {false, false};
    for (float alto = 1.0f; alto < 2.6f; alto += 0.1f) {
        Muro cerco = Muro::por({{0, 0}, {5, 0}, {5, 4}, {0, 4}}, 31, alto);
        cerco.cerrado = true;
        for (const Muro& lado : cerco.lados()) {
            Banco b{lado};
            Tramo& t = b.antes_de_rematar();
            const std::vector<Pieza> ps = nuevas(t, [](Tramo& g) { g.poner_albardilla(); });
            std::vector<Pieza> largas;
            for (const Pieza& p : ps)
                if (*en_bloque(p, t) >= kit::PERPIANO_LARGO) largas.push_back(p);
            ASSERT_EQ(largas.size(), 1u);
            ASSERT_EQ(largas[0], ps[0]); // laid before the coping
            const bool par = t.hiladas.size() % 2 == 0;
            visto[par] = true;
            const float s =
                glm::dot(glm::vec2(largas[0].posicion.x, largas[0].posicion.z) - t.punto(0.0f),
                         t.direccion(0.0f));
            if (par)
                EXPECT_LT(s, 0.6f);
            else
                EXPECT_GT(s, t.largo - 0.6f);
        }
    }
    EXPECT_TRUE(visto[0] && visto[1]);
}

// --- voussoirs --------------------------------------------------------------------------------

TEST(Dovelas, CuentaImparDeAlMenosSiete) {
    struct Caso {
        float r, t, alto;
        std::uint32_t n;
    };
    const Caso casos[] = {
        {0.5f, 0.3f, 0.26f, 7},   // 6.83 rounds to 7
        {1.0f, 0.3f, 0.26f, 13},  // 12.08 rounds to 12, made odd
        {0.05f, 0.3f, 0.26f, 7},  // never fewer than 7
        {2.0f, 0.45f, 0.26f, 23}, // 23.02
        {0.5f, 0.3f, 0.0f, 1u << 14 | 1u},
        {std::nanf(""), 0.3f, 0.26f, 7},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.r);
        EXPECT_EQ(Tramo::dovelas(c.r, c.t, c.alto), c.n);
    }
}

// A free wall 6 m long and 4 m high with one arched door (radius ancho/2, ring 0.3).
Banco con_puerta_arqueada(float ancho) {
    Banco b{Muro::por({{0, 0}, {6, 0}}, 9, 4.0f)};
    b.muro.vanos = {arqueado_en(3.0f, ancho, 0.0f, 1.6f)};
    return b;
}

TEST(Dovelas, AnilloConClaveEnMedio) {
    for (const float ancho : {1.0f, 2.0f}) {
        SCOPED_TRACE(ancho);
        Banco b = con_puerta_arqueada(ancho);
        Tramo& t = b.antes_de_rematar();
        ASSERT_TRUE(t.vanos.at(0).puesto);
        const Arco arco = *recto_de(t.huecos.back())->arco;
        const std::vector<Pieza> ps = nuevas(t, [](Tramo& g) { g.poner_dovelas(); });
        const std::uint32_t n = ancho == 1.0f ? 7 : 13;
        ASSERT_EQ(ps.size(), n);
        const float r = arco.radio, e = arco.arranque, th = arco.espesor;
        for (std::uint32_t k = 0; k < n; ++k) {
            SCOPED_TRACE(k);
            const Pieza& p = ps[k];
            ASSERT_TRUE(es_dovela(p, t));
            // Each stone sits on the ring, in order from the start side, its +y out along the
            // ray from the arch's centre.
            const glm::vec2 rayo{p.posicion.x - arco.centro, p.posicion.y + 0.03f - e};
            const float theta = motor::mates::PI * (1.0f - (static_cast<float>(k) + 0.5f) / n);
            EXPECT_NEAR(std::atan2(rayo.y, rayo.x), theta, 1e-4f);
            const glm::vec3 arriba = motor::mates::rotar(p.rotacion, {0, 1, 0});
            EXPECT_NEAR(glm::dot(glm::vec2(arriba.x, arriba.y), glm::normalize(rayo)), 1.0f, 1e-3f);
            const bool clave = k == (n - 1) / 2;
            const float f = (p.escala.y + 0.002f) / th; // outer radius is r + t·f
            EXPECT_NEAR(glm::length(rayo), r + 0.002f + p.escala.y / 2.0f, 1e-4f);
            if (clave) {
                EXPECT_NEAR(f, 1.12f, 1e-5f);
                EXPECT_NEAR(p.escala.z, t.grosor + 0.02f, 1e-6f);
            } else {
                EXPECT_GE(f, 0.96f - 1e-5f);
                EXPECT_LT(f, 1.04f + 1e-5f);
                EXPECT_GE(p.escala.z, t.grosor);
                EXPECT_LT(p.escala.z, t.grosor + 0.012f);
            }
        }
    }
}

TEST(Dovelas, CadaAnilloDeSuPropioArcoYUnaVezPorArco) {
    // A window of two leaves: both leaf cuts carry the arch, laid once.
    Banco doble = con_puerta_arqueada(1.0f);
    doble.muro.vanos[0].valor_b = 0.24f;
    Tramo& t = doble.antes_de_rematar();
    ASSERT_EQ(t.huecos.size(), 2u);
    const std::uint64_t azar_antes = t.azar.estado;
    EXPECT_EQ(nuevas(t, [](Tramo& g) { g.poner_dovelas(); }).size(), 7u);
    EXPECT_EQ(t.azar.estado, azar_antes); // the main stream is left alone

    // A second opening does not change the ring of the first.
    Banco uno{Muro::por({{0, 0}, {8, 0}}, 9, 3.2f)};
    uno.muro.vanos = {arqueado_en(2.0f, 1.0f, 0.0f, 1.6f)};
    Banco dos = uno;
    dos.muro.vanos.push_back(arqueado_en(5.5f, 1.0f, 0.9f, 0.8f));
    Tramo& t1 = uno.antes_de_rematar();
    Tramo& t2 = dos.antes_de_rematar();
    ASSERT_TRUE(t2.vanos.at(1).puesto);
    const auto a1 = nuevas(t1, [](Tramo& g) { g.poner_dovelas(); });
    const auto a2 = nuevas(t2, [](Tramo& g) { g.poner_dovelas(); });
    ASSERT_EQ(a2.size(), 14u);
    EXPECT_EQ(std::vector<Pieza>(a2.begin(), a2.begin() + 7), a1);
}

// --- stones against the voussoir rings --------------------------------------------------------

// A piece seen in the plane of a wall that runs along +x: the corners of its outline, in order.
// A voussoir is the wedge the kit cuts it to: its sides lean in going down, by its taper.
using Contorno = std::array<glm::vec2, 4>;

Contorno en_el_plano(const Pieza& p, float estrechez) {
    const auto plano = [&](float x, float y) {
        const glm::vec3 v = motor::mates::rotar(p.rotacion, {x, y, 0.0f});
        return glm::vec2(p.posicion.x + v.x, p.posicion.y + v.y);
    };
    const float x = p.escala.x / 2.0f, y = p.escala.y / 2.0f, abajo = x * (1.0f - estrechez);
    return {plano(-abajo, -y), plano(abajo, -y), plano(x, y), plano(-x, y)};
}

// How deep two convex outlines overlap: the least overlap of their projections over the normals
// of their sides (0 when some side separates them).
float solape(const Contorno& a, const Contorno& b) {
    float menor = motor::mates::MAX;
    for (const Contorno* c : {&a, &b}) {
        for (std::size_t i = 0; i < 4; ++i) {
            const glm::vec2 n = motor::mates::normalizar_o(
                motor::mates::perp((*c)[(i + 1) % 4] - (*c)[i]), {1.0f, 0.0f});
            const auto tramo = [&](const Contorno& k) {
                float lo = motor::mates::MAX, hi = -motor::mates::MAX;
                for (const glm::vec2& q : k) {
                    lo = std::min(lo, glm::dot(q, n));
                    hi = std::max(hi, glm::dot(q, n));
                }
                return std::pair{lo, hi};
            };
            const auto [alo, ahi] = tramo(a);
            const auto [blo, bhi] = tramo(b);
            menor = std::min(menor, std::max(std::min(ahi, bhi) - std::max(alo, blo), 0.0f));
        }
    }
    return menor;
}

// The deepest overlap between a voussoir and any other stone of a wall along +x.
float solape_con_dovelas(const Generado& g, const Tramo& t) {
    std::vector<Contorno> dovelas, otras;
    for (const Pieza& p : g.piezas) {
        if (es_dovela(p, t)) {
            const std::uint32_t ahusado = (*en_bloque(p, t) - kit::DOVELA) / 2;
            dovelas.push_back(en_el_plano(p, 2.5f * kit::AHUSADOS[ahusado]));
        } else {
            otras.push_back(en_el_plano(p, 0.0f));
        }
    }
    float peor = 0.0f;
    for (const Contorno& d : dovelas)
        for (const Contorno& o : otras) peor = std::max(peor, solape(d, o));
    return peor;
}

// Straight walls along +x with arches: path gaps under a ring and arched doors and windows,
// on free walls and on building sides with bare stone.
Muro muro_con_arcos(std::uint64_t semilla, Sonda& camino) {
    azar::Azar a = azar::Azar::nuevo(semilla);
    const float largo = a.entre(7.0f, 12.0f);
    const bool de_casa = a.bajo(3) == 0;
    Muro m = de_casa ? lado_de_casa(largo, 6.0f, {6.0f, 6.0f})
                     : Muro::por({{0, 0}, {largo, 0}}, semilla, a.entre(2.6f, 4.5f));
    m.semilla = semilla;
    m.sin_revoco = true;
    m.piedra = a.bajo(2);
    m.vanos = {
        arqueado_en(0.3f * largo, a.entre(0.7f, 1.8f), 0.0f, a.entre(1.6f, 2.1f)),
        arqueado_en(0.7f * largo, a.entre(0.6f, 1.4f), a.entre(0.6f, 1.0f), a.entre(0.8f, 1.3f))};
    camino = sin_camino;
    if (!de_casa) {
        const float x0 = 0.5f * largo - 0.3f, x1 = x0 + a.entre(0.5f, 1.2f);
        camino = [x0, x1](glm::vec2 p) { return p.x >= x0 && p.x <= x1 ? 1.0f : 0.0f; };
        m.vanos[0].sitio.x = 0.2f * largo;
        m.vanos[1].sitio.x = 0.8f * largo;
    }
    return m;
}

TEST(Dovelas, NingunaPiedraSeMeteEnElAnillo) {
    std::size_t arcos = 0;
    for (std::uint64_t semilla = 1; semilla <= 40; ++semilla) {
        SCOPED_TRACE(semilla);
        Banco b;
        b.muro = muro_con_arcos(semilla, b.camino);
        Tramo& t = b.antes_de_rematar();
        for (const Hueco& h : t.huecos) arcos += arco_de(h).has_value();
        const Generado g = generar_tramo(b.muro, MENUDAS, b.camino, sin_edificios);
        // A stone may reach 0.03 into the ring's outer curve, as the slot test allows, and the
        // voussoirs stand out past it by up to 4 % of the ring (the keystone 12 %) and a little
        // more at their square outer corners: a few centimetres of contact. A stone standing
        // in the ring goes ten times deeper.
        EXPECT_LT(solape_con_dovelas(g, t), 0.08f);
    }
    EXPECT_GT(arcos, 40u);
}

// --- what shows between a ring and the courses ------------------------------------------------

const motor::piezas::Kit& kit_mundo() {
    static const motor::piezas::Kit kit = kit::piedras(MENUDAS, 2026);
    return kit;
}

// Patches of a wall along +x, seen straight on from one face (+z side when `cara` is +1), where
// the core, nothing or a back face is what shows, over a grid `paso` apart in the rectangle
// x0..x1, y0..y1 (world heights) where `mirar`(x, y) holds: the lower left corner of every
// block of 3 × 3 such points (a hole wider than any joint).
std::vector<glm::vec2> huecos_a_la_vista(const Rayos& rayos, float cara, float x0, float x1,
                                         float y0, float y1, float paso,
                                         const std::function<bool(float, float)>& mirar) {
    const auto nx = static_cast<std::size_t>(std::max((x1 - x0) / paso, 0.0f)) + 1;
    const auto ny = static_cast<std::size_t>(std::max((y1 - y0) / paso, 0.0f)) + 1;
    std::vector<std::uint8_t> malo(nx * ny, 0);
    for (std::size_t j = 0; j < ny; ++j)
        for (std::size_t i = 0; i < nx; ++i) {
            const float x = x0 + paso * static_cast<float>(i),
                        y = y0 + paso * static_cast<float>(j);
            if (!mirar(x, y)) continue;
            const Impacto h = rayos.lanzar({x, y, 3.0f * cara}, {0.0f, 0.0f, -cara});
            malo[j * nx + i] = h.cosa == Cosa::Nada || h.cosa == Cosa::Relleno || h.espalda;
        }
    std::vector<glm::vec2> r;
    for (std::size_t j = 0; j + 2 < ny; ++j)
        for (std::size_t i = 0; i + 2 < nx; ++i) {
            bool todo = true;
            for (std::size_t b = 0; b < 3 && todo; ++b)
                for (std::size_t a = 0; a < 3 && todo; ++a) todo = malo[(j + b) * nx + i + a];
            if (todo)
                r.push_back({x0 + paso * static_cast<float>(i), y0 + paso * static_cast<float>(j)});
        }
    return r;
}

// Above each ring, up to the first course that runs whole over its crown, the wall shows stone
// on both faces (the outside face of a building side): no patch of dark core between the ring
// and the courses stopped beside it.
TEST(Enjutas, NingunHuecoEntreElAnilloYLasHiladas) {
    std::size_t arcos = 0;
    for (std::uint64_t semilla = 1; semilla <= 8; ++semilla) {
        SCOPED_TRACE(semilla);
        Banco b;
        b.muro = muro_con_arcos(semilla, b.camino);
        const Tramo& t = b.antes_de_rematar();
        const Generado g = generar_tramo(b.muro, MENUDAS, b.camino, sin_edificios);
        std::vector<Arco> vistos;
        for (const Hueco& h : t.huecos) {
            const std::optional<Arco> arco = arco_de(h);
            if (!arco || std::find(vistos.begin(), vistos.end(), *arco) != vistos.end()) continue;
            vistos.push_back(*arco);
            const auto [c, r, e, th] = *arco;
            // The first course based over the ring, or the top of the courses.
            float techo = t.hiladas.back().cima();
            for (const Hilada& k : t.hiladas)
                if (k.y - e >= r + 1.12f * th && k.y < techo) techo = k.y;
            const float x0 = c - r - th, x1 = c + r + th;
            const Rayos rayos(kit_mundo(), g, {x0 - 0.4f, e - 0.5f, -2.0f},
                              {x1 + 0.4f, techo + 0.5f, 2.0f});
            // Outside the ring's outer face and under that course (world heights are 0.03 lower).
            const auto mirar = [&](float x, float y) {
                const float dx = x - c, dy = y + 0.03f - e;
                return dy >= 0.0f && std::sqrt(dx * dx + dy * dy) > r + 1.06f * th &&
                       y + 0.03f < techo - 0.01f;
            };
            for (const float cara : {-1.0f, 1.0f}) {
                if (t.con_revoco && cara != *b.muro.fuera) continue;
                const std::vector<glm::vec2> huecos =
                    huecos_a_la_vista(rayos, cara, x0, x1, e - 0.03f, techo, 0.02f, mirar);
                EXPECT_TRUE(huecos.empty())
                    << "face " << cara << ", arch at " << c << ": " << huecos.size()
                    << " holes, first at (" << huecos.front().x << ", " << huecos.front().y << ")";
            }
            ++arcos;
        }
    }
    EXPECT_GT(arcos, 10u);
}

// Looking down on a free wall's window sill, straight and slanting in from either face, the
// eye meets stone: the core between the two faces of the course under the sill stays hidden
// (but for the joints between the sill's stones).
TEST(Alfeizares, ElNucleoNoAsomaBajoLaVentana) {
    std::size_t hojas = 0;
    for (std::uint64_t semilla = 1; semilla <= 6; ++semilla) {
        SCOPED_TRACE(semilla);
        azar::Azar a = azar::Azar::nuevo(semilla);
        Muro m = Muro::por({{0, 0}, {8, 0}}, semilla, a.entre(2.4f, 3.5f));
        m.piedra = a.bajo(2);
        m.grosor = a.entre(0.4f, 0.7f);
        m.vanos = {vano({2.5f, 0}, a.entre(0.5f, 1.2f), a.entre(0.6f, 1.1f), 0.9f),
                   vano({5.5f, 0}, a.entre(0.5f, 1.2f), a.entre(0.6f, 1.1f), 0.9f)};
        m.vanos[1].valor_b = a.bajo(2) ? 0.24f : 0.0f;
        const Generado g = generar(m, MENUDAS, sin_camino);
        for (const VanoPuesto& v : g.vanos) {
            if (!v.puesto) continue;
            for (std::size_t i = 0; i < (v.dos_hojas() ? 2u : 1u); ++i) {
                const VanoPuesto hoja = v.mitad(i);
                ++hojas;
                const float x0 = hoja.izquierda.x + 0.03f, x1 = hoja.derecha.x - 0.03f;
                const float z0 = -0.3f * m.grosor, z1 = 0.3f * m.grosor, paso = 0.015f;
                const Rayos rayos(kit_mundo(), g, {x0 - 0.5f, v.alfeizar - 0.6f, -2.0f},
                                  {x1 + 0.5f, v.alfeizar + 0.6f, 2.0f});
                for (const float inclinado : {-0.6f, 0.0f, 0.6f}) {
                    const glm::vec3 d = glm::normalize(glm::vec3(0.0f, -1.0f, inclinado));
                    const auto nx = static_cast<std::size_t>((x1 - x0) / paso) + 1;
                    const auto nz = static_cast<std::size_t>((z1 - z0) / paso) + 1;
                    std::vector<std::uint8_t> malo(nx * nz);
                    for (std::size_t j = 0; j < nz; ++j)
                        for (std::size_t k = 0; k < nx; ++k) {
                            const glm::vec3 en{x0 + paso * static_cast<float>(k), v.alfeizar,
                                               z0 + paso * static_cast<float>(j)};
                            const Impacto h = rayos.lanzar(en - 0.25f * d, d);
                            malo[j * nx + k] =
                                h.cosa == Cosa::Relleno || h.cosa == Cosa::Nada || h.espalda;
                        }
                    std::size_t huecos = 0;
                    for (std::size_t j = 0; j + 2 < nz; ++j)
                        for (std::size_t k = 0; k + 2 < nx; ++k) {
                            bool todo = true;
                            for (std::size_t q = 0; q < 9 && todo; ++q)
                                todo = malo[(j + q / 3) * nx + k + q % 3];
                            huecos += todo;
                        }
                    EXPECT_EQ(huecos, 0u)
                        << "window at " << v.centro.x << ", leaf " << i << ", slant " << inclinado;
                }
            }
        }
    }
    EXPECT_GE(hojas, 8u);
}

// Looking at either end of an open free wall from beyond it, straight along the wall and
// slanting in from either side, the eye meets stone from the ground to the top course: the ends
// are framed like the sides of a path gap, and neither the dark core nor the inside of a face
// stone shows between the stones of the two faces. Straight and curved walls, both stone kinds,
// thin and thick.
TEST(Cabos, UnMuroLibreCierraSusDosCabos) {
    for (std::uint64_t semilla = 1; semilla <= 4; ++semilla) {
        SCOPED_TRACE(semilla);
        azar::Azar a = azar::Azar::nuevo(semilla);
        std::vector<glm::vec2> puntos{{0, 0}, {7, 0}};
        if (semilla % 2 == 0) puntos = {{-12, -1}, {-8.5f, 4}, {-3, 6.5f}};
        Muro m = Muro::por(puntos, 30 + semilla, a.entre(1.0f, 2.2f));
        m.simplificar();
        m.piedra = static_cast<unsigned>(semilla / 2 % 2);
        m.grosor = a.entre(0.4f, 0.7f);
        Banco b;
        b.muro = m;
        const Tramo& t = b.antes_de_rematar();
        const Generado g = generar_tramo(m, MENUDAS, sin_camino, sin_edificios);
        const std::vector<glm::vec2>& r = g.recorrido;
        ASSERT_GE(r.size(), 2u);
        for (int cabo = 0; cabo < 2; ++cabo) {
            const glm::vec2 p = cabo == 0 ? r.front() : r.back();
            const glm::vec2 q = cabo == 0 ? r[1] : r[r.size() - 2];
            const glm::vec2 d2 = glm::normalize(p - q), perp(-d2.y, d2.x);
            const glm::vec3 d(d2.x, 0.0f, d2.y), lado(perp.x, 0.0f, perp.y);
            const glm::vec3 cabo3(p.x, 0.0f, p.y);
            const Rayos rayos(kit_mundo(), g, cabo3 - glm::vec3(1.5f, 0.0f, 1.5f),
                              cabo3 + glm::vec3(1.5f, 3.0f, 1.5f));
            // Up to the top of the highest course that reaches this end (world heights are 0.03
            // lower); the wall top finish above it is stones set apart.
            float cima = 0.0f;
            for (std::size_t k = 0; k < t.hiladas.size(); ++k) {
                const std::vector<Tira>& tiras = t.tramos[k];
                if (!tiras.empty() && (cabo == 0 ? tiras.front().desde <= t.inicio + 0.001f
                                                 : tiras.back().hasta >= t.fin - 0.001f))
                    cima = std::max(cima, t.hiladas[k].cima() - 0.03f);
            }
            const float paso = 0.02f, medio = 0.4f * m.grosor;
            for (const float inclinado : {-0.5f, 0.0f, 0.5f}) {
                const glm::vec3 mira = -glm::normalize(d + inclinado * lado);
                const auto nx = static_cast<std::size_t>(2.0f * medio / paso) + 1;
                const auto ny = static_cast<std::size_t>((cima - 0.08f) / paso) + 1;
                std::vector<std::uint8_t> malo(nx * ny);
                for (std::size_t j = 0; j < ny; ++j)
                    for (std::size_t k = 0; k < nx; ++k) {
                        const glm::vec3 en =
                            cabo3 + (-medio + paso * static_cast<float>(k)) * lado +
                            glm::vec3(0.0f, 0.05f + paso * static_cast<float>(j), 0.0f);
                        const Impacto h = rayos.lanzar(en - 1.0f * mira, mira);
                        malo[j * nx + k] =
                            h.cosa == Cosa::Relleno || h.cosa == Cosa::Nada || h.espalda;
                    }
                std::size_t huecos = 0;
                glm::vec2 primero(0.0f);
                for (std::size_t j = 0; j + 2 < ny; ++j)
                    for (std::size_t k = 0; k + 2 < nx; ++k) {
                        bool todo = true;
                        for (std::size_t i = 0; i < 9 && todo; ++i)
                            todo = malo[(j + i / 3) * nx + k + i % 3];
                        if (todo && huecos++ == 0)
                            primero = {-medio + paso * static_cast<float>(k),
                                       0.05f + paso * static_cast<float>(j)};
                    }
                EXPECT_EQ(huecos, 0u)
                    << "end " << cabo << ", slant " << inclinado << ": first at " << primero.x
                    << " across, " << primero.y << " up (top " << cima << ")";
            }
        }
    }
}

} // namespace
} // namespace muros
