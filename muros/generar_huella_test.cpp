// Pins the exact bytes the wall generator gives for a varied set of walls. A change to the
// generator that is meant to leave its output alone (a faster search, fewer allocations) must keep
// this fingerprint; a change that means to alter the walls updates the constant on purpose.
#include "motor/comprobar_test.hpp"
#include "motor/mates.hpp"
#include "muros/azar.hpp"
#include "muros/generar.hpp"
#include "muros/muros_test.hpp"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <type_traits>

namespace muros {
namespace {

using namespace prueba;

// The fingerprint of a generated wall.
struct Huella : motor::comprobar::Huella {
    void mitad(const MitadVano& m) {
        for (glm::vec2 v :
             {m.inicio, m.direccion_inicio, m.fin, m.direccion_fin, m.centro, m.direccion})
            (*this)(v);
        (*this)(m.ancho);
    }

    void generado(const Generado& g) {
        piezas(g.piezas);
        malla(g.relleno);
        malla(g.revoco);
        (*this)(g.recorrido.size());
        for (glm::vec2 p : g.recorrido) (*this)(p);
        (*this)(g.vanos.size());
        for (const VanoPuesto& v : g.vanos) {
            (*this)(v.indice);
            for (glm::vec2 p : {v.centro, v.direccion, v.izquierda, v.direccion_izquierda,
                                v.derecha, v.direccion_derecha})
                (*this)(p);
            (*this)(v.mitades.has_value());
            if (v.mitades) {
                mitad((*v.mitades)[0]);
                mitad((*v.mitades)[1]);
            }
            for (float x : {v.ancho, v.alfeizar, v.dintel, v.cima, v.grosor}) (*this)(x);
            for (bool b : {v.puesto, v.marca_a, v.marca_b, v.rechazo.has_value()}) (*this)(b);
            if (v.rechazo) (*this)(*v.rechazo);
        }
    }
};

Muro casa(float alto, float fuera, bool sin_revoco, unsigned piedra) {
    Muro m = Muro::por({{0, 0}, {10, 0}, {10, 6}, {0, 6}}, 13, alto);
    m.cerrado = true;
    m.tope = alto;
    m.fuera = fuera;
    m.sin_revoco = sin_revoco;
    m.piedra = piedra;
    m.vanos = {vano({3, 0}, 1.1f, 0.0f, 2.1f), vano({7, 0}, 1.0f, 0.9f, 1.2f),
               vano({10, 3}, 1.0f, 0.9f, 1.2f), vano({5, 6}, 1.0f, 3.6f, 1.2f)};
    return m;
}

// A wall of any kind from one seed: free or closed, building walls plastered or bare, openings of
// every sort.
Muro al_azar(std::uint64_t semilla) {
    azar::Azar a = azar::Azar::nuevo(semilla);
    const int n = 2 + static_cast<int>(a.bajo(4));
    std::vector<glm::vec2> p;
    glm::vec2 q{a.entre(-5, 5), a.entre(-5, 5)};
    for (int i = 0; i < n; ++i) {
        p.push_back(q);
        const float ang = a.entre(0.0f, motor::mates::DOS_PI);
        q += a.entre(1.5f, 5.0f) * glm::vec2(std::cos(ang), std::sin(ang));
    }
    Muro m = Muro::por(p, semilla, a.entre(0.8f, 4.0f));
    m.piedra = a.bajo(2);
    m.revoco = a.bajo(6);
    if (n >= 3 && a.bajo(2)) {
        m.cerrado = true;
        m.tope = a.entre(2.5f, 7.0f);
        for (float& h : m.alturas) h = *m.tope + a.entre(0.0f, 1.0f);
        m.fuera = a.bajo(2) ? 1.0f : -1.0f;
        m.sin_revoco = a.bajo(3) == 0;
    }
    for (std::uint32_t i = a.bajo(3); i > 0; --i) {
        Vano v =
            vano(p[a.bajo(static_cast<std::uint32_t>(p.size()))] + glm::vec2(0.8f, 0.2f),
                 a.entre(0.6f, 1.8f), a.bajo(2) ? 0.0f : a.entre(0.5f, 1.2f), a.entre(0.8f, 2.0f));
        v.valor_b = a.bajo(3) == 0 ? 0.24f : 0.0f;
        v.marca_a = a.bajo(3) == 0;
        v.marca_b = a.bajo(3) == 0;
        m.vanos.push_back(v);
    }
    return m;
}

TEST(Generar, HuellaDeLaSalida) {
    Huella h;
    const auto poner = [&](const Muro& m, const Sonda& camino, const Sonda& pie) {
        h.generado(generar_junto(m, 16, camino, pie));
    };

    // Free walls: two openings, in both stones; varied heights along the stroke.
    Muro libre = Muro::por({{0, 0}, {20, 0}}, 7, 2.5f);
    libre.vanos = {vano({6, 0}, 1.0f, 0.0f, 1.8f), vano({14, 0}, 0.8f, 0.8f, 1.0f)};
    poner(libre, sin_camino, sin_edificios);
    libre.piedra = 1;
    poner(libre, sin_camino, sin_edificios);
    Muro quebrado = Muro::por({{0, 0}, {4, 1}, {7, -1}, {11, 2}}, 3, 1.6f);
    quebrado.alturas = {1.2f, 2.4f, 1.8f, 3.0f};
    quebrado.vanos = {arqueado(vano({4, 1}, 1.2f, 0.0f, 1.5f)), vano({9, 0.5f}, 1.6f, 0.6f, 0.9f)};
    quebrado.vanos[1].valor_b = 0.24f;
    quebrado.vanos[1].marca_a = true;
    poner(quebrado, sin_camino, sin_edificios);

    // A path through a tall wall leaves an arched gap, a low one an open gap; a building foot
    // stops a free wall.
    const Sonda camino = [](glm::vec2 p) { return std::fabs(p.x - 5.0f) < 0.8f ? 1.0f : 0.0f; };
    poner(Muro::por({{0, 0}, {10, 0}}, 5, 3.2f), camino, sin_edificios);
    poner(Muro::por({{0, 0}, {10, 0}}, 6, 1.0f), camino, sin_edificios);
    const Sonda pie = [](glm::vec2 p) { return p.x - 8.0f; };
    poner(Muro::por({{0, 0}, {12, 0.5f}}, 8, 1.8f), sin_camino, pie);

    // Closed free walls: with corners and round.
    Muro cerco = Muro::por({{0, 0}, {10, 0}, {10, 6}, {0, 6}}, 11, 2.0f);
    cerco.cerrado = true;
    poner(cerco, sin_camino, sin_edificios);
    poner(redondo(24, 3.0f, 4, 1.4f), camino, sin_edificios);

    // Houses: plastered outside and inside, bare stone, granite; a plastered round tower.
    poner(casa(6.0f, -1.0f, false, 0), sin_camino, sin_edificios);
    poner(casa(4.0f, 1.0f, false, 1), sin_camino, sin_edificios);
    poner(casa(6.0f, -1.0f, true, 0), sin_camino, sin_edificios);
    Muro arcos = casa(3.5f, -1.0f, false, 1);
    arcos.vanos = {arqueado(vano({3, 0}, 1.2f, 0.0f, 1.9f)), vano({7, 0}, 1.4f, 0.9f, 1.0f)};
    arcos.vanos[1].valor_b = 0.24f;
    arcos.revoco = 3;
    poner(arcos, sin_camino, sin_edificios);
    arcos.sin_revoco = true;
    poner(arcos, sin_camino, sin_edificios);
    Muro torre = redondo(24, 2.5f, 9, 5.0f);
    torre.tope = 5.0f;
    torre.fuera = 1.0f;
    torre.vanos = {vano({2.5f, 0}, 0.9f, 0.0f, 2.0f)};
    poner(torre, sin_camino, sin_edificios);

    for (std::uint64_t semilla = 1; semilla <= 16; ++semilla) {
        const Muro m = al_azar(semilla);
        const glm::vec2 c = m.puntos.front() + glm::vec2(1.0f, 0.0f);
        const Sonda paso = [c](glm::vec2 p) { return glm::length(p - c) < 0.7f ? 1.0f : 0.0f; };
        poner(m, paso, sin_edificios);
    }

    EXPECT_EQ(h.h, 0x591783e3b210db7cull) << std::hex << h.h;
}

} // namespace
} // namespace muros
