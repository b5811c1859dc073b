// Seeded hostile building records: whatever the footprint, heights, roof, crown, openings and
// bytes, alone or among one to three neighbours, the generated building is finite, its counts
// within the cap of one object and near what its walls and roof can hold, and it stays near its
// record.
#include "casas/casas_test.hpp"
#include "muros/azar.hpp"
#include "muros/generar.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>

namespace casas {
namespace {

constexpr float INF_H = std::numeric_limits<float>::infinity();
constexpr float NAN_H = std::numeric_limits<float>::quiet_NaN();

// A measure: mostly ordinary, now and then one no record should carry.
float medida_hostil(muros::azar::Azar& a, float lo, float hi) {
    static constexpr float MALAS[] = {0.0f,   -1.0f, NAN_H,   INF_H,   -INF_H, 1e30f,
                                      -1e30f, 1e-7f, 3.4e38f, 1000.0f, 1e5f,   25.0f};
    if (a.bajo(5) == 0) return MALAS[a.bajo(std::size(MALAS))];
    return a.entre(lo, hi);
}

std::uint8_t byte(muros::azar::Azar& a) {
    return static_cast<std::uint8_t>(a.sacar());
}

// A footprint near `o`: a dragged house (now and then a huge one), an L, a star, a round tower,
// a sliver, or a few points; clockwise now and then, with a bad or repeated point now and then.
std::vector<glm::vec2> planta_hostil(muros::azar::Azar& a, glm::vec2 o) {
    std::vector<glm::vec2> p;
    switch (a.bajo(7)) {
    case 0: { // a dragged house
        const float grande = a.bajo(8) == 0 ? a.entre(100.0f, 9000.0f) : 1.0f;
        const Casa c = Casa::por_arrastre(
            a.sacar(), o, o + grande * glm::vec2(a.entre(3, 25), a.entre(3, 15)), a.entre(0, 6.3f));
        const std::array<glm::vec2, 4> e = c.eje();
        p.assign(e.begin(), e.end());
        break;
    }
    case 1:
        p = {o,
             o + glm::vec2(a.entre(6, 14), 0),
             o + glm::vec2(a.entre(6, 14), a.entre(2, 5)),
             o + glm::vec2(4, 5),
             o + glm::vec2(4, a.entre(6, 12)),
             o + glm::vec2(0, 9)};
        break;
    case 2: { // a star
        const std::uint32_t n = 3 + a.bajo(12);
        const float r0 = a.entre(3, 12), r1 = a.entre(0.5f, 12);
        for (std::uint32_t i = 0; i < 2 * n; ++i) {
            const float g = 3.14159265f * static_cast<float>(i) / static_cast<float>(n);
            p.push_back(o + (i % 2 ? r1 : r0) * glm::vec2(std::cos(g), std::sin(g)));
        }
        break;
    }
    case 3:
        p = prueba::circulo(a.entre(2, 9), 6 + static_cast<int>(a.bajo(60)));
        for (glm::vec2& q : p) q += o;
        break;
    case 4: // a sliver
        p = {o, o + glm::vec2(a.entre(5, 30), 0),
             o + glm::vec2(a.entre(5, 30), std::pow(10.0f, a.entre(-4.0f, 0.0f))),
             o + glm::vec2(0, 0.1f)};
        break;
    case 5: // fewer than three points, or all in one
        for (std::uint32_t i = 0, n = a.bajo(4); i < n; ++i) p.push_back(o);
        if (!p.empty()) p.back() += glm::vec2(a.entre(0, 5), 0);
        break;
    default:
        p = {o, o + glm::vec2(a.entre(4, 12), 0), o + glm::vec2(a.entre(4, 12), a.entre(4, 9)),
             o + glm::vec2(0, a.entre(4, 9))};
    }
    if (a.bajo(4) == 0) std::reverse(p.begin(), p.end());
    if (!p.empty() && a.bajo(8) == 0) {
        const float malas[] = {NAN_H, INF_H, -3.4e38f, 1e30f, 2e6f};
        p[a.bajo(static_cast<std::uint32_t>(p.size()))].x = malas[a.bajo(5)];
    }
    if (!p.empty() && a.bajo(8) == 0) {
        const std::size_t i = a.bajo(static_cast<std::uint32_t>(p.size()));
        p.insert(p.begin() + static_cast<std::ptrdiff_t>(i), p[i] + glm::vec2(1e-7f, 0.0f));
    }
    return p;
}

Edificio edificio_hostil(muros::azar::Azar& a, glm::vec2 o) {
    Edificio e;
    e.planta = planta_hostil(a, o);
    e.es_esquina.resize(e.planta.size() + a.bajo(3) - (e.planta.empty() ? 0 : a.bajo(2)));
    for (std::size_t i = 0; i < e.es_esquina.size(); ++i) e.es_esquina[i] = a.bajo(3) != 0;
    for (std::uint32_t i = 0, n = a.bajo(3) == 0 ? a.bajo(8) : 0; i < n; ++i)
        e.marcas.push_back(byte(a));
    e.semilla = (std::uint64_t{a.sacar()} << 32) | a.sacar();
    e.alto = medida_hostil(a, 2.2f, 14.0f);
    if (a.bajo(6) == 0) e.hundido = medida_hostil(a, 0.5f, 4.0f), e.alto += 3.0f;
    e.tejado.pendiente = a.bajo(4) == 0 ? a.entre(0, 1) : medida_hostil(a, 10, 85);
    e.tejado.pendiente_extra = medida_hostil(a, -1, 1);
    e.tejado.color = a.bajo(4) == 0 ? a.sacar() : a.bajo(6);
    e.tejado.punta.valor = byte(a);
    for (std::uint32_t i = 0, n = a.bajo(4); i < n; ++i)
        e.tejado.pinones.push_back(a.bajo(5) == 0 ? a.sacar() : a.bajo(8));
    e.remate.valor = a.bajo(3) == 0 ? byte(a) : static_cast<std::uint8_t>(a.bajo(3));
    e.revoco = a.bajo(4) == 0 ? a.sacar() : a.bajo(7);
    e.piedra = a.bajo(4) == 0 ? a.sacar() : a.bajo(2);
    e.sin_revoco = a.bajo(3) == 0;
    for (std::uint32_t i = 0, n = a.bajo(7); i < n && !e.planta.empty(); ++i) {
        Hueco h;
        const glm::vec2 q = e.planta[a.bajo(static_cast<std::uint32_t>(e.planta.size()))];
        const glm::vec2 r = e.planta[a.bajo(static_cast<std::uint32_t>(e.planta.size()))];
        h.punto = q + a.unidad() * (r - q);
        if (a.bajo(10) == 0) h.punto.y = medida_hostil(a, 0, 1);
        h.madera = a.bajo(4) == 0 ? a.sacar() : a.bajo(7);
        h.ventana = a.bajo(3) != 0;
        h.alfeizar = h.ventana ? medida_hostil(a, 0.4f, 8.0f) : 0.0f;
        h.tamano = Tamano(static_cast<Tamano::Clase>(a.bajo(3) == 0 ? byte(a) : a.bajo(4)));
        e.huecos.push_back(h);
    }
    return e;
}

// The first fault of a generated building, or "": every value finite, rotations unit, indices in
// range, tints one per stone and vertex, counts within the cap, everything within `holgura` of the
// record's box and between its base and far over its walls.
std::string revisar(const Edificio& e, const Generada& g) {
    std::ostringstream s;
    if (g.tintes_piedras.size() != g.piedras.size()) s << "stone tints ";
    if (g.tintes_revoco.size() != g.revoco.vertices.size()) s << "plaster tints ";
    const std::size_t piezas =
        g.piedras.size() + g.tejado.piezas.size() + g.carpinteria.piezas.size();
    const std::size_t vertices =
        g.malla.vertices.size() + g.revoco.vertices.size() + g.tejado.tablero.vertices.size() +
        g.tejado.hierro.vertices.size() + g.carpinteria.malla.vertices.size();
    if (static_cast<double>(piezas) > muros::PIEZAS_MAXIMAS) s << piezas << " pieces ";
    if (static_cast<double>(vertices) > muros::VERTICES_MAXIMOS) s << vertices << " vertices ";
    if (piezas + vertices == 0) return s.str();

    glm::vec2 lo(INF_H), hi(-INF_H);
    for (const glm::vec2 p : e.planta) lo = glm::min(lo, p), hi = glm::max(hi, p);
    const glm::vec2 lado = hi - lo;
    // The roof rises at most 80° over half the footprint's width, a crown some metres more; an
    // enclosed storey's jetty and eaves reach furthest out of a needle-sharp corner.
    const float holgura = 12.0f;
    const float cima = e.alto + 6.0f * std::max(lado.x, lado.y) + 12.0f;
    const auto lejos = [&](glm::vec3 p) {
        return p.x < lo.x - holgura || p.x > hi.x + holgura || p.z < lo.y - holgura ||
               p.z > hi.y + holgura || p.y < std::min(e.hundido, 0.0f) - 1.0f || p.y > cima;
    };
    for (const auto* lista : {&g.piedras, &g.tejado.piezas, &g.carpinteria.piezas}) {
        for (const motor::piezas::Pieza& p : *lista) {
            const glm::quat q = p.rotacion;
            const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
            if (!prueba::finito(p.posicion) || !prueba::finito(p.escala) ||
                !prueba::finito(p.color) || !(std::fabs(l - 1.0f) < 1e-3f)) {
                s << "piece not finite or not unit ";
                break;
            }
            if (lejos(p.posicion)) {
                s << "piece at " << p.posicion.x << ' ' << p.posicion.y << ' ' << p.posicion.z
                  << " too far ";
                break;
            }
        }
    }
    for (const motor::malla::Malla* m :
         {&g.malla, &g.revoco, &g.tejado.tablero, &g.tejado.hierro, &g.carpinteria.malla}) {
        if (std::string f = motor::comprobar::indices_validos(*m); !f.empty()) s << f << ' ';
        for (const motor::malla::Vertice& v : m->vertices) {
            if (!prueba::finito(v.posicion) || !prueba::finito(v.normal) ||
                !prueba::finito(v.color)) {
                s << "vertex not finite ";
                break;
            }
            if (lejos(v.posicion)) {
                s << "vertex at " << v.posicion.x << ' ' << v.posicion.y << ' ' << v.posicion.z
                  << " too far ";
                break;
            }
        }
    }
    if (!prueba::finito(g.cima)) s << "apex not finite ";
    return s.str();
}

std::string describir(const Edificio& e) {
    std::ostringstream s;
    s << "points";
    for (const glm::vec2 p : e.planta) s << " (" << p.x << ", " << p.y << ")";
    s << "\nheight " << e.alto << " base " << e.hundido << " pitch " << e.tejado.pendiente
      << " bend " << e.tejado.pendiente_extra << " crown " << int(e.remate.valor) << " finial "
      << int(e.tejado.punta.valor) << " gables " << e.tejado.pinones.size() << " openings "
      << e.huecos.size();
    for (const Hueco& h : e.huecos)
        s << "\nopening (" << h.punto.x << ", " << h.punto.y << ") sill " << h.alfeizar << " size "
          << int(h.tamano.clase) << " window " << h.ventana;
    return s.str();
}

TEST(Hostil, EdificiosAlAzar) {
    for (std::uint64_t semilla = 1; semilla <= 48; ++semilla) {
        SCOPED_TRACE(semilla);
        muros::azar::Azar a = muros::azar::Azar::nuevo(semilla);
        const glm::vec2 o(a.entre(-100, 100), a.entre(-100, 100));
        std::vector<Edificio> fila{edificio_hostil(a, o)};
        // One to three neighbours now and then, against its sides.
        for (std::uint32_t i = 0, n = a.bajo(3) == 0 ? 1 + a.bajo(3) : 0; i < n; ++i)
            fila.push_back(edificio_hostil(a, o + glm::vec2(a.entre(-8, 12), a.entre(-8, 10))));
        const Edificio& e = fila[0];
        (void)e.valido();
        const Generada g =
            fila.size() == 1
                ? e.generar_sin(16, 8, a.bajo(2) == 0, a.bajo(4), {})
                : e.generar_unido(16, 8, false, 0, prueba::vecinos_de(0, prueba::solidos(fila)));
        EXPECT_EQ(revisar(e, g), "") << describir(e);
        if (!e.dentro_del_tope()) {
            EXPECT_TRUE(g == Generada{}) << describir(e);
        }
    }
}

} // namespace
} // namespace casas
