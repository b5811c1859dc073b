// Buildings shared by the building tests: dragged houses, a building over a closed wall, a round
// tower with no corners, and the hostile numbers every query must survive.
#pragma once

#include "casas/edificio.hpp"
#include "casas/generada.hpp"
#include "casas/remate.hpp"
#include "casas/union.hpp"
#include "motor/comprobar_test.hpp"
#include "motor/malla.hpp"
#include "muros/muro.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <glm/vec2.hpp>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace casas::prueba {

// Every coordinate finite.
inline bool finito(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A house dragged from (x0, z0) over `ancho` × `fondo` along the axes, `alto` high.
inline Edificio casa(float ancho, float fondo, float alto = 2.6f, std::uint64_t semilla = 7,
                     glm::vec2 desde = {0.0f, 0.0f}) {
    Casa c = Casa::por_arrastre(semilla, desde, desde + glm::vec2(ancho, fondo), 0.0f);
    c.alto = alto;
    return c.edificio();
}

// The usual 10 × 6 m drag: footprint 9.5 × 5.5, gables on the short sides.
inline Edificio casa_10x6(float alto = 2.6f) {
    return casa(10.0f, 6.0f, alto);
}

// A closed wall round a polygon, corners where it turns, closed and ready for `Edificio::sobre`.
inline muros::Muro muro_cerrado(std::vector<glm::vec2> puntos, float alto,
                                std::uint64_t semilla = 11) {
    muros::Muro m = muros::Muro::por(std::move(puntos), semilla, alto);
    m.cerrado = true;
    return m;
}

// A round tower's wall: `n` points on a circle, no turn sharp enough for a corner.
inline muros::Muro muro_redondo(float radio, int n = 48, float alto = 4.0f) {
    std::vector<glm::vec2> p;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831855f * static_cast<float>(i) / static_cast<float>(n);
        p.push_back(radio * glm::vec2(std::cos(a), std::sin(a)));
    }
    return muro_cerrado(std::move(p), alto);
}

// Numbers no building should ever see, which must still give an empty or clamped result.
inline const std::vector<float>& hostiles() {
    static const std::vector<float> v{std::numeric_limits<float>::quiet_NaN(),
                                      std::numeric_limits<float>::infinity(),
                                      -std::numeric_limits<float>::infinity(),
                                      1e30f,
                                      -1e30f,
                                      std::numeric_limits<float>::max(),
                                      0.0f};
    return v;
}

// A mesh of `n` vertices spread over a box `ancho` × `alto` × `fondo` (no triangles needed by the
// per-vertex operations), normals pointing out along ±x and ±z, mid-grey.
inline motor::malla::Malla nube(std::size_t n, float ancho, float alto, float fondo) {
    motor::malla::Malla m;
    for (std::size_t i = 0; i < n; ++i) {
        const float u = static_cast<float>((i * 7919) % 1000) / 1000.0f;
        const float v = static_cast<float>((i * 104729) % 997) / 997.0f;
        const int cara = static_cast<int>(i % 4);
        glm::vec3 p, nrm;
        switch (cara) {
        case 0:
            p = {u * ancho, v * alto, 0.0f}, nrm = {0, 0, -1};
            break;
        case 1:
            p = {ancho, v * alto, u * fondo}, nrm = {1, 0, 0};
            break;
        case 2:
            p = {u * ancho, v * alto, fondo}, nrm = {0, 0, 1};
            break;
        default:
            p = {0.0f, v * alto, u * fondo}, nrm = {-1, 0, 0};
            break;
        }
        m.vertices.push_back({p, nrm, {0.5f, 0.5f, 0.5f}});
    }
    return m;
}

// --- generated buildings ------------------------------------------------------------------------

// A requested opening at a wall point.
inline Hueco puerta(glm::vec2 p, std::uint32_t clase = 0, std::uint32_t madera = 1) {
    return {p, madera, 0.0f, Tamano::de_indice(clase), false};
}
inline Hueco ventana(glm::vec2 p, float alfeizar, std::uint32_t clase = 0,
                     std::uint32_t madera = 2) {
    return {p, madera, alfeizar, Tamano::de_indice(clase), true};
}

// The 10 × 6 plastered house with a door and three windows (footprint axis from (0.25, 0.25) to
// (9.75, 5.75); side 0 runs along z = 0.25, side 1 along x = 9.75, side 2 along z = 5.75).
inline Edificio casa_con_huecos(float alto = 2.6f) {
    Edificio e = casa_10x6(alto);
    e.huecos = {puerta({5.0f, 0.25f}), ventana({2.2f, 0.25f}, 0.9f), ventana({7.8f, 0.25f}, 0.9f),
                ventana({5.0f, 5.75f}, 0.8f, 1)};
    return e;
}

// A closed wall's building over a polygon, walls `alto` high.
inline Edificio sobre(std::vector<glm::vec2> puntos, float alto, std::uint64_t semilla = 11) {
    return Edificio::sobre(muro_cerrado(std::move(puntos), alto, semilla));
}

// One building of the varied set and what it is called.
struct Muestra {
    std::string nombre;
    Edificio edificio;
};

// Buildings that between them take every path of generation: gabled, hipped, flat with a
// parapet, a battlemented tower, an enclosed storey, L and U plans, a round tower without sides,
// a raised building, bare stone and every class of door and window.
inline std::vector<Muestra> variados() {
    std::vector<Muestra> v;
    v.push_back({"a dos aguas", casa_con_huecos()});

    Edificio quatro = casa(8.0f, 8.0f, 3.2f, 17, {20.0f, 0.0f});
    quatro.tejado.pinones.clear();
    quatro.sin_revoco = true;
    quatro.huecos = {puerta({24.0f, 0.25f}, 2), ventana({27.75f, 4.0f}, 1.0f, 2),
                     ventana({24.0f, 7.75f}, 0.7f, 3)};
    v.push_back({"a cuatro aguas", quatro});

    Edificio plano = casa(9.0f, 7.0f, 3.0f, 23, {0.0f, 20.0f});
    plano.tejado.pendiente = 0.5f;
    plano.piedra = 1;
    plano.huecos = {puerta({4.5f, 20.25f}, 3), ventana({8.75f, 23.5f}, 1.2f, 1)};
    v.push_back({"plano con pretil", plano});

    Edificio torre = casa(6.0f, 6.0f, 10.0f, 29, {20.0f, 20.0f});
    torre.remate = Remate::Almenas;
    torre.tejado.punta = tejados::punta::RematePunta::Veleta;
    torre.huecos = {puerta({23.0f, 20.25f}, 1), ventana({23.0f, 25.75f}, 8.0f, 1),
                    ventana({25.75f, 23.0f}, 4.0f, 0)};
    v.push_back({"torre almenada", torre});

    Edificio piso = casa(10.0f, 7.0f, 5.0f, 31, {40.0f, 0.0f});
    piso.poner_remate(Remate::Cerrado);
    piso.huecos = {puerta({45.0f, 0.25f}), ventana({42.0f, 0.25f}, 3.6f, 1)};
    v.push_back({"piso cerrado", piso});

    Edificio ele = sobre({{40, 20}, {50, 20}, {50, 24}, {45, 24}, {45, 30}, {40, 30}}, 4.0f, 37);
    ele.huecos = {ventana({47.0f, 20.0f}, 1.0f, 0), puerta({40.0f, 25.0f})};
    v.push_back({"planta en L", ele});

    Edificio u = sobre({{60, 0}, {72, 0}, {72, 10}, {68, 10}, {68, 4}, {64, 4}, {64, 10}, {60, 10}},
                       3.5f, 41);
    u.revoco = 3;
    u.huecos = {ventana({66.0f, 0.0f}, 1.0f, 2)};
    v.push_back({"planta en U", u});

    Edificio redonda = Edificio::sobre(muro_redondo(3.5f, 48, 5.0f));
    for (glm::vec2& p : redonda.planta) p += glm::vec2(60.0f, 30.0f);
    v.push_back({"torre redonda", redonda});

    Edificio alzado = casa(8.0f, 5.0f, 5.6f, 43, {0.0f, 40.0f});
    alzado.hundido = 3.0f;
    alzado.huecos = {ventana({4.0f, 40.25f}, 4.0f)};
    v.push_back({"alzado", alzado});
    return v;
}

// --- buildings among neighbours -----------------------------------------------------------------

// The solids of a row of buildings, shared as the world shares them.
inline std::vector<std::shared_ptr<const union_::Solido>>
solidos(const std::vector<Edificio>& edificios) {
    std::vector<std::shared_ptr<const union_::Solido>> s;
    for (const Edificio& e : edificios) s.push_back(std::make_shared<union_::Solido>(e.solido()));
    return s;
}

// The neighbours of building i among `s`, in list order, as the world builds them.
inline std::vector<union_::Vecino>
vecinos_de(std::size_t i, const std::vector<std::shared_ptr<const union_::Solido>>& s) {
    std::vector<union_::Vecino> v;
    for (std::size_t j = 0; j < s.size(); ++j) {
        if (j == i || !union_::se_tocan(*s[i], *s[j])) continue;
        v.push_back({s[j], static_cast<std::uint8_t>(union_::prevalece(*s[j], *s[i], j > i))});
    }
    return v;
}

// Two dragged houses side by side along x sharing a gable wall (axis x = 9.75), the second
// `alto2` high.
inline std::vector<Edificio> pareadas(float alto2 = 2.6f) {
    return {casa(10.0f, 6.0f, 2.6f, 7), casa(10.0f, 6.0f, alto2, 8, {9.5f, 0.0f})};
}

// A 6 m house against the side of a 6 × 6 m battlemented tower 10 m high (shared wall x = 9.75).
inline std::vector<Edificio> casa_y_torre() {
    Edificio torre = casa(6.0f, 6.0f, 10.0f, 29, {9.5f, 0.0f});
    torre.remate = Remate::Almenas;
    return {casa(10.0f, 6.0f, 3.0f, 7), torre};
}

// An L-plan hall 5 m high and a house set into its inner corner, touching both its walls.
inline std::vector<Edificio> casa_en_ele() {
    Edificio ele = sobre({{0, 0}, {14, 0}, {14, 5}, {5, 5}, {5, 14}, {0, 14}}, 5.0f, 37);
    return {ele, casa(6.0f, 6.0f, 3.0f, 9, {4.75f, 4.75f})};
}

// The shared fingerprint taught the generated building, field by field so that padding never
// enters.
struct Huella : motor::comprobar::Huella {
    template <typename T>
    void valor(const T& x) {
        (*this)(x);
    }
    void vec(glm::vec2 v) { valor(v.x), valor(v.y); }
    void vec(glm::vec3 v) { valor(v.x), valor(v.y), valor(v.z); }

    void tintes(const std::vector<Tinte>& ts) {
        valor(ts.size());
        for (const Tinte& t : ts) vec(t.base), valor(t.pie), valor(t.agarre);
    }
    void vano(const muros::VanoPuesto& v) {
        valor(v.indice), vec(v.centro), vec(v.direccion), vec(v.izquierda), vec(v.derecha);
        vec(v.direccion_izquierda), vec(v.direccion_derecha);
        valor(v.ancho), valor(v.alfeizar), valor(v.dintel), valor(v.cima), valor(v.grosor);
        valor(v.puesto), valor(v.marca_a), valor(v.marca_b), valor(v.dos_hojas());
        valor(v.rechazo.has_value() ? static_cast<int>(*v.rechazo) : -1);
    }
    void generada(const Generada& g) {
        piezas(g.piedras), malla(g.malla), malla(g.revoco);
        piezas(g.tejado.piezas), malla(g.tejado.tablero), malla(g.tejado.hierro);
        valor(g.planta.size());
        for (const glm::vec2 p : g.planta) vec(p);
        piezas(g.carpinteria.piezas), malla(g.carpinteria.malla);
        valor(g.huecos.size());
        for (const HuecoPuesto& h : g.huecos) {
            vano(h.vano), valor(h.indice), vec(h.fuera), valor(h.madera);
            valor(h.piezas_desde), valor(h.piezas_hasta), valor(h.ventana);
            valor(h.tamano.indice());
        }
        tintes(g.tintes_piedras), tintes(g.tintes_revoco), valor(g.cuenta), vec(g.cima);
    }
};

inline std::uint64_t huella(const Generada& g) {
    Huella h;
    h.generada(g);
    return h.h;
}

// --- crowns --------------------------------------------------------------------------------------

// A square of side `lado` from the origin, counter-clockwise, every point a corner.
inline std::vector<glm::vec2> cuadrado(float lado) {
    return {{0.0f, 0.0f}, {lado, 0.0f}, {lado, lado}, {0.0f, lado}};
}

// An L of 8 × 6 with a 4 × 3 notch: six corners.
inline std::vector<glm::vec2> ele() {
    return {{0, 0}, {8, 0}, {8, 3}, {4, 3}, {4, 6}, {0, 6}};
}

// `n` points on a circle of radius `radio`, no corners.
inline std::vector<glm::vec2> circulo(float radio, int n = 32) {
    std::vector<glm::vec2> p;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831855f * static_cast<float>(i) / static_cast<float>(n);
        p.push_back(radio * glm::vec2(std::cos(a), std::sin(a)));
    }
    return p;
}

// A crown order over an outline: corners everywhere unless `redondo`, plastered in a warm white
// unless `piedra_vista`.
inline remate::Encargo encargo(std::vector<glm::vec2> puntos, float alto, bool piedra_vista,
                               std::uint64_t semilla = 5, bool redondo = false) {
    remate::Encargo e;
    e.es_esquina.assign(puntos.size(), !redondo);
    e.puntos = std::move(puntos);
    if (!piedra_vista) e.revoco = glm::vec3(0.85f, 0.8f, 0.7f);
    e.semilla = semilla;
    e.alto = alto;
    return e;
}

} // namespace casas::prueba
