// Hostile wall records: whatever the stroke, openings, side and measures, the generator gives
// finite geometry near the record's own extent, with a piece count its size can hold.
#include "motor/mates.hpp"
#include "muros/azar.hpp"
#include "muros/generar.hpp"
#include "muros/muros_test.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>

namespace muros {
namespace {

using prueba::lado_de_casa;
using prueba::sin_camino;
using prueba::sin_edificios;
using prueba::vano;

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NAN_ = std::numeric_limits<float>::quiet_NaN();

bool finito(glm::vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
bool finito(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The record's own extent: the box of its usable points, the highest wall over them.
struct Extension {
    glm::vec2 lo{INF}, hi{-INF};
    float alto = 0.0f;
    float largo = 0.0f; // the stroke's drawn length
};

Extension extension(const Muro& m) {
    Extension e;
    glm::vec2 antes{NAN_};
    for (glm::vec2 p : m.puntos) {
        if (!finito(p) || std::fabs(p.x) > trazo::LIMITE || std::fabs(p.y) > trazo::LIMITE)
            continue;
        e.lo = glm::min(e.lo, p);
        e.hi = glm::max(e.hi, p);
        if (finito(antes)) e.largo += glm::length(p - antes);
        antes = p;
    }
    for (float h : m.alturas)
        if (std::isfinite(h) && std::fabs(h) <= trazo::LIMITE) e.alto = std::max(e.alto, h);
    if (m.tope && std::fabs(*m.tope) <= trazo::LIMITE) e.alto = std::max(e.alto, *m.tope);
    return e;
}

// The first fault of a generated wall, or "": every value finite, rotations unit, indices in
// range, at most `maximo` pieces, everything within `holgura` metres of the record's box (and
// no higher than its tallest point plus that).
std::string revisar(const Generado& g, const Extension& e, std::size_t maximo, float holgura) {
    std::ostringstream s;
    if (g.piezas.size() > maximo) s << g.piezas.size() << " pieces (at most " << maximo << ") ";
    const auto lejos = [&](glm::vec3 p) {
        return p.x < e.lo.x - holgura || p.x > e.hi.x + holgura || p.z < e.lo.y - holgura ||
               p.z > e.hi.y + holgura || p.y < -holgura || p.y > 1.05f * e.alto + holgura;
    };
    for (std::size_t i = 0; i < g.piezas.size(); ++i) {
        const motor::piezas::Pieza& p = g.piezas[i];
        const glm::quat q = p.rotacion;
        const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        if (!finito(p.posicion) || !finito(p.escala) || !finito(p.color) || !(l > 0.999f) ||
            !(l < 1.001f)) {
            s << "piece " << i << " not finite or not unit ";
            break;
        }
        if (lejos(p.posicion) ||
            !(std::max({p.escala.x, p.escala.y, p.escala.z}) < 2.0f * holgura + e.alto) ||
            !(std::min({p.escala.x, p.escala.y, p.escala.z}) > 0.0f)) {
            s << "piece " << i << " of " << g.piezas.size() << " at " << p.posicion.x << ' '
              << p.posicion.y << ' ' << p.posicion.z << " scale " << p.escala.x << ' ' << p.escala.y
              << ' ' << p.escala.z << " too far or too big (box " << e.lo.x << ' ' << e.lo.y << ' '
              << e.hi.x << ' ' << e.hi.y << " height " << e.alto << ") ";
            break;
        }
    }
    for (const motor::malla::Malla* m : {&g.relleno, &g.revoco}) {
        for (const motor::malla::Vertice& v : m->vertices) {
            if (!finito(v.posicion) || !finito(v.normal) || !finito(v.color)) {
                s << "vertex not finite ";
                break;
            }
            if (lejos(v.posicion)) {
                s << "vertex at " << v.posicion.x << ' ' << v.posicion.y << ' ' << v.posicion.z
                  << " too far ";
                break;
            }
        }
        for (std::uint32_t i : m->indices)
            if (i >= m->vertices.size()) {
                s << "index out of range ";
                break;
            }
    }
    for (const VanoPuesto& v : g.vanos) {
        for (glm::vec2 p : {v.centro, v.izquierda, v.derecha}) {
            if (!finito(p) || p.x < e.lo.x - holgura - e.largo ||
                p.x > e.hi.x + holgura + e.largo || p.y < e.lo.y - holgura - e.largo ||
                p.y > e.hi.y + holgura + e.largo) {
                s << "opening at " << p.x << ' ' << p.y << " not finite or too far ";
                break;
            }
        }
        if (!std::isfinite(v.ancho + v.alfeizar + v.dintel + v.cima + v.grosor))
            s << "opening measures not finite ";
    }
    return s.str();
}

// A generous bound on the stones a wall of this extent holds: stones of 5 cm on both faces of
// a wall along the drawn stroke, plus the few at its ends.
std::size_t cupo(const Extension& e) {
    const float cara = (e.largo + 2.0f) * (e.alto + 1.0f);
    return static_cast<std::size_t>(motor::mates::a_i64(2.0f * cara / (0.05f * 0.05f))) + 1000;
}

TEST(Hostil, GiroDeLadoNoFinito) {
    // A NaN turn used to make the reserve for the face stones a NaN converted to an integer.
    for (const float giro : {NAN_, INF, -INF}) {
        for (const bool marca : {false, true}) {
            SCOPED_TRACE(std::to_string(giro) + (marca ? " free" : " building"));
            Muro m = Muro::por({{0, 0}, {6, 0}}, 3, 2.0f);
            m.lado = Lado{7, giro, 0.3f, marca ? motor::mates::MAX : 2.0f, marca};
            const Generado g = generar_junto(m, 16, sin_camino, sin_edificios);
            const Extension e = extension(m);
            EXPECT_EQ(revisar(g, e, cupo(e), 3.0f), "");
            m.lado = Lado{7, 0.3f, giro, marca ? motor::mates::MAX : 2.0f, marca};
            EXPECT_EQ(revisar(generar_junto(m, 16, sin_camino, sin_edificios), e, cupo(e), 3.0f),
                      "");
        }
    }
}

TEST(Hostil, AnchoDeVanoSinMedida) {
    for (const float ancho : {1e30f, -1e30f, INF, -INF, -3.4e38f, 3.4e38f, 1e6f, NAN_}) {
        for (const bool casa : {false, true}) {
            for (const bool arco : {false, true}) {
                SCOPED_TRACE(std::to_string(ancho) + (casa ? " house" : " free") +
                             (arco ? " arched" : ""));
                Muro m = casa ? lado_de_casa(8.0f, 3.0f) : Muro::por({{0, 0}, {8, 0}}, 3, 2.5f);
                Vano v = vano({4, 0}, ancho, 0.0f, 1.8f);
                v.marca_b = arco;
                v.marca_a = !arco;
                v.valor_b = 0.3f;
                m.vanos = {v, vano({6.5f, 0}, 0.8f, 0.9f, 1.0f)};
                const Generado g = generar_junto(m, 16, sin_camino, sin_edificios);
                const Extension e = extension(m);
                EXPECT_EQ(revisar(g, e, cupo(e), 3.0f), "");
                ASSERT_EQ(g.vanos.size(), 2u);
            }
        }
    }
}

TEST(Hostil, OtrasMedidasDeVanoSinMedida) {
    for (const float x : {1e30f, -1e30f, INF, -INF, NAN_, 1e6f}) {
        SCOPED_TRACE(x);
        for (int campo = 0; campo < 4; ++campo) {
            Muro m = lado_de_casa(8.0f, 3.0f);
            Vano v = vano({4, 0}, 1.0f, 0.9f, 1.2f);
            v.marca_b = campo % 2 == 0;
            (campo == 0   ? v.alfeizar
             : campo == 1 ? v.alto
             : campo == 2 ? v.valor_a
                          : v.valor_b) = x;
            m.vanos = {v};
            const Extension e = extension(m);
            EXPECT_EQ(revisar(generar_junto(m, 16, sin_camino, sin_edificios), e, cupo(e), 3.0f),
                      "")
                << "field " << campo;
        }
        Muro m = lado_de_casa(8.0f, 3.0f);
        m.vanos = {vano({x, 0}, 1.0f, 0.9f, 1.2f)};
        const Extension e = extension(m);
        EXPECT_EQ(revisar(generar_junto(m, 16, sin_camino, sin_edificios), e, cupo(e), 3.0f), "")
            << "site";
    }
}

TEST(Hostil, FueraYMedidaDeLadoSinMedida) {
    for (const float fuera : {INF, -INF, 1e30f, NAN_, 0.0f}) {
        for (const float medida : {1e12f, INF, NAN_, -1e12f}) {
            SCOPED_TRACE(std::to_string(fuera) + " " + std::to_string(medida));
            Muro m = lado_de_casa(7.0f, 3.0f);
            m.fuera = fuera;
            m.lado->medida = medida;
            m.alturas = {8.0f, 9.0f}; // tall enough for bands of through stones
            m.vanos = {vano({3, 0}, 1.0f, 0.0f, 2.0f)};
            const Generado g = generar_junto(m, 16, sin_camino, sin_edificios);
            const Extension e = extension(m);
            EXPECT_EQ(revisar(g, e, cupo(e), 3.0f), "");
        }
    }
}

// A V-shaped stroke with a tip of `grados`, arms of `brazo` metres.
Muro uve(float grados, float brazo, float alto) {
    const float a = grados * 0.017453292f;
    return Muro::por({{brazo, 0}, {0, 0}, {brazo * std::cos(a), brazo * std::sin(a)}}, 4, alto);
}

TEST(Hostil, PiedrasSinFin) {
    // A V with a needle tip, a long zigzag, stones of no size on a long wall.
    std::vector<Muro> muros = {uve(1.3f, 4.45f, 0.355f), uve(1.3f, 4.45f, 2.0f),
                               uve(0.01f, 4.45f, 1.0f)};
    std::vector<glm::vec2> zigzag;
    for (int i = 0; i < 379; ++i)
        zigzag.push_back({0.05f * static_cast<float>(i), i % 2 == 0 ? 0.0f : 3.0f});
    muros.push_back(Muro::por(zigzag, 6, 1.5f));
    for (const float x : {1.4e-45f, 0.0f, 1e-7f}) {
        Muro m = Muro::por({{0, 0}, {158, 0}}, 8, 1.8f);
        m.tamano_piedra = x;
        muros.push_back(m);
        m.alto_piedra = x;
        muros.push_back(m);
        m.piedra = 1;
        m.lado = Lado{3, 1.5707964f, 1.5707964f, 1.8f, false};
        m.fuera = -1.0f;
        muros.push_back(m);
    }
    for (std::size_t i = 0; i < muros.size(); ++i) {
        SCOPED_TRACE(i);
        const Generado g = generar_junto(muros[i], 16, sin_camino, sin_edificios);
        const Extension e = extension(muros[i]);
        // Both faces full of stones of 10 cm: some eight times an ordinary wall's 0.34 by 0.26.
        const float cara = (e.largo + 2.0f) * (e.alto + 1.0f);
        const auto maximo = static_cast<std::size_t>(2.0f * cara / (0.1f * 0.1f)) + 500;
        EXPECT_EQ(revisar(g, e, maximo, 3.0f), "");
    }
}

TEST(Hostil, MuroLargoConPasoCadaMetro) {
    // Three kilometres with a path gap every metre: the laying must not look at every gap for
    // every stone.
    const Muro m = Muro::por({{0, 0}, {3000, 0}}, 12, 2.5f);
    const Sonda pasos = [](glm::vec2 p) {
        return motor::mates::resto(p.x, 1.0f) < 0.45f ? 1.0f : 0.0f;
    };
    const Generado g = generar_junto(m, 16, pasos, sin_edificios);
    const Extension e = extension(m);
    EXPECT_EQ(revisar(g, e, cupo(e), 3.0f), "");
    EXPECT_FALSE(g.piezas.empty());
}

// A closed loop of `radio` metres, `n` points, `alto` high.
Muro lazo(float radio, int n, float alto) {
    std::vector<glm::vec2> p;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831855f * static_cast<float>(i) / static_cast<float>(n);
        p.push_back(radio * glm::vec2(std::cos(a), std::sin(a)));
    }
    Muro m = Muro::por(p, 11, alto);
    m.cerrado = true;
    return m;
}

TEST(Hostil, MuroPasadoElTopeVacio) {
    // A loop of 19 km would lay over a million stones: nothing, at once. One of 9.4 km is within
    // the cap.
    const Muro grande = lazo(3000.0f, 64, 2.5f);
    EXPECT_FALSE(estimar(grande).cabe());
    EXPECT_TRUE(generar(grande, 16, sin_camino).vacio());
    // Every entry checks for itself: a caller may start at any of them.
    EXPECT_TRUE(generar_junto(grande, 16, sin_camino, sin_edificios).vacio());
    EXPECT_TRUE(generar_de_su_medida(grande, 16, sin_camino, sin_edificios).vacio());
    EXPECT_TRUE(generar_tramo(grande, 16, sin_camino, sin_edificios).vacio());
    EXPECT_TRUE(estimar(lazo(1500.0f, 64, 2.5f)).cabe());
    Muro menudo = lazo(1500.0f, 64, 2.5f);
    menudo.tamano_piedra = menudo.alto_piedra = 1e-7f; // stones of 10 cm: eight times as many
    EXPECT_FALSE(estimar(menudo).cabe());
    Muro revocado = lazo(300.0f, 64, 12.0f); // plastered faces hold far more vertices
    EXPECT_TRUE(estimar(revocado).cabe());
    revocado.fuera = 1.0f;
    revocado.tope = 12.0f;
    EXPECT_FALSE(estimar(revocado).cabe());
}

// The estimate is never below what the generator makes of the record: a tall wall's courses run
// lower than the course height asked for, a course height over the wall's height still makes a
// course as high as the wall, long stones are shortened on a curve, and the plaster's grid gets
// its rows from the courses.
TEST(Hostil, EstimacionNoMenorQueLoGenerado) {
    const auto con = [](Muro m, float tamano, float alto_piedra, bool revocado) {
        m.tamano_piedra = tamano;
        m.alto_piedra = alto_piedra;
        if (revocado) {
            m.fuera = 1.0f;
            m.tope = m.alturas.front();
        }
        return m;
    };
    const std::pair<const char*, Muro> casos[] = {
        {"40 m high", con(lazo(20.0f, 64, 40.0f), 0.34f, 0.26f, false)},
        {"courses 5 m high", con(lazo(20.0f, 64, 2.5f), 0.34f, 5.0f, false)},
        {"stones 5 m long", con(lazo(20.0f, 64, 2.5f), 5.0f, 0.26f, false)},
        {"plastered, 12 m high", con(lazo(20.0f, 64, 12.0f), 0.34f, 0.26f, true)},
        {"plastered, courses 0.1 m", con(lazo(20.0f, 64, 12.0f), 0.34f, 0.1f, true)},
        {"plastered, courses 20 m", con(lazo(20.0f, 64, 2.5f), 0.34f, 20.0f, true)},
        {"plastered, stones 50 m", con(lazo(20.0f, 64, 5.0f), 50.0f, 0.26f, true)},
    };
    for (const auto& [nombre, m] : casos) {
        SCOPED_TRACE(nombre);
        const Estimacion e = estimar(m);
        const Generado g = generar(m, 16, sin_camino);
        EXPECT_FALSE(g.piezas.empty());
        EXPECT_LE(static_cast<double>(g.piezas.size()), e.piezas);
        EXPECT_LE(static_cast<double>(g.relleno.vertices.size() + g.revoco.vertices.size()),
                  e.vertices);
    }
}

// --- seeded hostile records -------------------------------------------------------------------

namespace azar_hostil {

// A number for a measure: mostly ordinary, now and then one a record should never carry.
float medida(azar::Azar& a, float lo, float hi) {
    static constexpr float MALAS[] = {0.0f,   -1.0f, NAN_,     INF,     -INF,     1e30f,
                                      -1e30f, 1e-7f, 1.4e-45f, 3.4e38f, -3.4e38f, 25.0f};
    if (a.bajo(4) == 0) return MALAS[a.bajo(std::size(MALAS))];
    return a.entre(lo, hi);
}

std::vector<glm::vec2> trazo_hostil(azar::Azar& a) {
    std::vector<glm::vec2> p;
    const glm::vec2 o{a.entre(-50, 50), a.entre(-50, 50)};
    switch (a.bajo(6)) {
    case 0: { // an ordinary polyline
        glm::vec2 q = o;
        for (std::uint32_t i = 0, n = 2 + a.bajo(5); i < n; ++i) {
            p.push_back(q);
            const float g = a.entre(0.0f, 6.2831853f);
            q += a.entre(0.5f, 15.0f) * glm::vec2(std::cos(g), std::sin(g));
        }
        break;
    }
    case 1: { // a needle V
        const float g = a.entre(0.001f, 3.0f) * 0.017453292f, l = a.entre(0.5f, 12.0f);
        p = {o + glm::vec2(l, 0), o, o + l * glm::vec2(std::cos(g), std::sin(g))};
        break;
    }
    case 2: { // a zigzag
        const float paso = a.entre(0.01f, 0.5f), alto = a.entre(0.05f, 3.0f);
        for (std::uint32_t i = 0, n = 10 + a.bajo(100); i < n; ++i)
            p.push_back(o + glm::vec2(paso * static_cast<float>(i), i % 2 ? alto : 0.0f));
        break;
    }
    case 3: { // repeated points and points 1e-7 apart
        p = {o,
             o,
             o + glm::vec2(1e-7f, 0),
             o + glm::vec2(a.entre(1, 10), 0),
             o + glm::vec2(a.entre(1, 10), 1e-7f),
             o + glm::vec2(0, a.entre(1, 5))};
        break;
    }
    case 4: { // points that are not numbers or lie far away
        const float malas[] = {NAN_, INF, -INF, 1e30f, 2e6f};
        p = {o, o + glm::vec2(6, 0), o + glm::vec2(6, 4)};
        p.insert(p.begin() + a.bajo(3), glm::vec2(malas[a.bajo(5)], a.entre(0, 3)));
        break;
    }
    default: { // a tiny stroke
        const float l = a.entre(0.0f, 0.4f);
        p = {o, o + glm::vec2(l, l * 0.3f)};
    }
    }
    return p;
}

Muro muro_hostil(std::uint64_t semilla) {
    azar::Azar a = azar::Azar::nuevo(semilla);
    Muro m = Muro::por(trazo_hostil(a), semilla, a.entre(0.3f, 5.0f));
    for (float& h : m.alturas) {
        if (a.bajo(6) == 0) h = medida(a, 0.5f, 4.0f);
    }
    if (a.bajo(2) == 0) {
        m.alturas.push_back(NAN_);
        m.alturas.resize(m.puntos.size() > 1 ? m.puntos.size() - 1 : 0);
    }
    m.piedra = a.bajo(3);
    m.grosor = medida(a, 0.3f, 0.8f);
    m.tamano_piedra = medida(a, 0.2f, 0.5f);
    m.alto_piedra = medida(a, 0.15f, 0.35f);
    // Stones of a hundred metres on a thin wall are the record's own; keep the giant ones few.
    if (std::fabs(m.tamano_piedra) > 100.0f && a.bajo(2)) m.tamano_piedra = 0.34f;
    if (std::fabs(m.alto_piedra) > 100.0f && a.bajo(2)) m.alto_piedra = 0.26f;
    m.cerrado = m.puntos.size() >= 3 && a.bajo(3) == 0;
    if (a.bajo(3) == 0) m.tope = medida(a, 2.0f, 6.0f);
    if (a.bajo(2) == 0) {
        const float fuera[] = {1.0f, -1.0f, INF, NAN_, 0.0f, -1e30f};
        m.fuera = fuera[a.bajo(6)];
        m.sin_revoco = a.bajo(3) == 0;
    }
    if (!m.cerrado && a.bajo(3) == 0) {
        const bool marca = a.bajo(2) == 0;
        m.lado = Lado{semilla, medida(a, -2.0f, 2.0f), medida(a, -2.0f, 2.0f),
                      marca ? motor::mates::MAX : medida(a, 2.0f, 6.0f), marca};
    }
    for (std::uint32_t i = 0, n = a.bajo(5); i < n && !m.puntos.empty(); ++i) {
        Vano v{};
        v.indice = i;
        v.sitio = m.puntos[a.bajo(static_cast<std::uint32_t>(m.puntos.size()))] +
                  glm::vec2(a.entre(-1, 3), a.entre(-0.5f, 0.5f));
        if (a.bajo(8) == 0) v.sitio.x = medida(a, 0, 1);
        v.ancho = medida(a, 0.5f, 2.0f);
        v.alfeizar = a.bajo(2) ? 0.0f : medida(a, 0.4f, 1.5f);
        v.alto = medida(a, 0.8f, 2.2f);
        v.valor_a = medida(a, 0.0f, 0.5f);
        v.valor_b = a.bajo(3) == 0 ? medida(a, 0.1f, 0.4f) : 0.0f;
        v.ventana = v.alfeizar > 0.0f;
        v.marca_a = a.bajo(3) == 0;
        v.marca_b = a.bajo(3) == 0;
        m.vanos.push_back(v);
    }
    return m;
}

// The record in a few lines, for a failure message.
std::string describir(const Muro& m) {
    std::ostringstream s;
    s << "points";
    for (glm::vec2 p : m.puntos) s << " (" << p.x << ", " << p.y << ")";
    s << "\nheights";
    for (float h : m.alturas) s << ' ' << h;
    s << "\nclosed " << m.cerrado << " stone " << m.piedra << " thickness " << m.grosor << " size "
      << m.tamano_piedra << " course " << m.alto_piedra;
    if (m.tope) s << " top " << *m.tope;
    if (m.fuera) s << " outside " << *m.fuera << " bare " << m.sin_revoco;
    if (m.lado)
        s << " side " << m.lado->giro_inicio << ' ' << m.lado->giro_fin << ' ' << m.lado->medida
          << ' ' << m.lado->marca;
    for (const Vano& v : m.vanos)
        s << "\nopening (" << v.sitio.x << ", " << v.sitio.y << ") " << v.ancho << ' ' << v.alfeizar
          << ' ' << v.alto << ' ' << v.valor_a << ' ' << v.valor_b << ' ' << v.marca_a << v.marca_b;
    return s.str();
}

} // namespace azar_hostil

TEST(Hostil, MurosAlAzar) {
    for (std::uint64_t semilla = 1; semilla <= 300; ++semilla) {
        SCOPED_TRACE(semilla);
        const Muro m = azar_hostil::muro_hostil(semilla);
        azar::Azar a = azar::Azar::nuevo(semilla ^ 0x5eed);
        const float periodo = a.entre(0.5f, 4.0f);
        const bool con_pasos = a.bajo(3) == 0;
        const Sonda camino = [&](glm::vec2 p) {
            return con_pasos && motor::mates::resto(p.x + p.y, periodo) < 0.45f ? 1.0f : 0.0f;
        };
        const float borde = m.puntos.empty() ? 0.0f : m.puntos[0].x + a.entre(-2, 6);
        const bool con_pie = a.bajo(4) == 0;
        const Sonda pie = [&](glm::vec2 p) { return con_pie ? p.x - borde : motor::mates::MAX; };
        const Generado g = generar_junto(m, 16, camino, pie);
        Extension e = extension(m);
        // The stones may be as large as the record asks (within the wall's own bounds).
        const auto acotada = [](float x) { return std::isfinite(x) ? std::fabs(x) : 0.0f; };
        const float piedra = std::min(
            std::max({acotada(m.tamano_piedra), acotada(m.alto_piedra), acotada(m.grosor)}),
            100.0f);
        e.alto = std::max(e.alto, 1.5f * piedra);
        const float holgura = 3.0f + 2.0f * piedra;
        EXPECT_EQ(revisar(g, e, cupo(e), holgura), "") << azar_hostil::describir(m);
    }
}

} // namespace
} // namespace muros
