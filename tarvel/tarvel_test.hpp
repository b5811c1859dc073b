// Shared fixtures of the world's tests: small records of every kind and a world holding them.
#pragma once

#include "arboles/arboles_test.hpp"
#include "casas/casas_test.hpp"
#include "casas/edificio.hpp"
#include "motor/comprobar_test.hpp"
#include "motor/gpu.hpp"
#include "motor/receptor.hpp"
#include "tarvel/gestos.hpp"
#include "tarvel/mundo.hpp"

#include <cmath>
#include <cstdint>
#include <glm/vec2.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarvel::prueba {

// An open wall of `n` points along x, 1.5 m apart, 1.2 m high.
inline muros::Muro muro_abierto(std::uint64_t semilla, std::size_t n = 3, float z = 0.0f) {
    std::vector<glm::vec2> puntos;
    for (std::size_t i = 0; i < n; ++i) {
        puntos.push_back({1.5f * static_cast<float>(i), z});
    }
    return muros::Muro::por(std::move(puntos), semilla, 1.2f);
}

// A closed square wall of side `lado` about (cx, cz), corners counter-clockwise.
inline muros::Muro muro_cuadrado(std::uint64_t semilla, float lado = 4.0f, float cx = 0.0f,
                                 float cz = 0.0f) {
    const float h = 0.5f * lado;
    muros::Muro m = muros::Muro::por(
        {{cx - h, cz - h}, {cx + h, cz - h}, {cx + h, cz + h}, {cx - h, cz + h}}, semilla, 1.2f);
    m.cerrado = true;
    m.es_esquina.assign(4, true);
    return m;
}

// A house dragged from (x, z) to (x + ancho, z + fondo).
inline casas::Edificio casa(std::uint64_t semilla, float x = 0.0f, float z = 0.0f,
                            float ancho = 6.0f, float fondo = 5.0f) {
    return casas::Casa::por_arrastre(semilla, {x, z}, {x + ancho, z + fondo}, 0.0f).edificio();
}

// A building over the closed outline `planta`, every point a corner.
inline casas::Edificio edificio_de(std::uint64_t semilla, std::vector<glm::vec2> planta) {
    casas::Edificio e = casa(semilla);
    e.es_esquina.assign(planta.size(), true);
    e.marcas.clear();
    e.planta = std::move(planta);
    e.tejado.pinones.clear();
    return e;
}

inline vallas::Valla valla(std::uint64_t semilla, float z = 6.0f) {
    return vallas::Valla::por({{0.0f, z}, {2.0f, z}, {4.0f, z}}, semilla, 1.0f);
}

inline arboles::Arbol arbol(std::uint64_t semilla, float x = 8.0f) {
    return {x, 8.0f, semilla, 4.0f, 0};
}

// Whether every object list of the world runs parallel to its result lists.
inline bool paralelas(const mundo::Mundo& m) {
    return m.muros.size() == m.muros_generados.size() && m.edificios.size() == m.generadas.size() &&
           m.edificios.size() == m.propias.size() && m.edificios.size() == m.solidos.size() &&
           m.vallas.size() == m.vallas_generadas.size() &&
           m.arboles.size() == m.arboles_generados.size();
}

// A small village for the regeneration tests and benchmarks, not yet generated: two houses
// sharing a gable wall (the first with a window on it, which the taller second one hides), a
// third house apart, an open wall ending 0.3 m off the first house's outer face, a free open wall,
// a closed wall, a path painted along z = 9 with a fence crossing it, and two trees.
inline mundo::Mundo pueblo() {
    mundo::Mundo m = mundo::Mundo::nuevo();
    casas::Edificio a = casa(1, 0.0f, 0.0f, 6.0f, 5.0f); // wall axis x 0.25 … 5.75, z 0.25 … 4.75
    a.huecos = {casas::prueba::puerta({3.0f, 0.25f}), casas::prueba::ventana({5.75f, 2.5f}, 0.9f)};
    casas::Edificio b = casa(2, 5.5f, 0.0f, 6.0f, 5.0f); // x 5.75 … 11.25
    b.alto = 3.6f;
    m.poner_edificio(std::move(a));
    m.poner_edificio(std::move(b));
    m.poner_edificio(casa(3, 0.0f, 14.0f, 5.0f, 5.0f));
    m.poner_muro(muros::Muro::por({{-4.0f, 2.5f}, {-2.0f, 2.6f}, {-0.3f, 2.5f}}, 4, 1.2f));
    m.poner_muro(muro_abierto(5, 4, -4.0f));
    m.poner_muro(muro_cuadrado(6, 3.0f, 16.0f, 4.0f));
    for (float x = -2.0f; x <= 12.0f; x += 0.25f) {
        m.caminos.pintar(false, x, 9.0f, 1.1f);
    }
    m.poner_valla(vallas::Valla::por({{8.0f, 7.0f}, {8.2f, 9.0f}, {8.0f, 11.0f}}, 7, 1.0f));
    m.poner_arbol(arbol(8, 14.0f));
    m.poner_arbol(arbol(9, -6.0f));
    return m;
}

// Two 8 × 6 m houses 4 m high, their outer faces 4 m apart along x (x 0 … 8 and 12 … 20, z 0 … 6),
// and an open wall running north from 0.6 m off the gap, all generated.
inline mundo::Mundo dos_casas() {
    mundo::Mundo m = mundo::Mundo::nuevo();
    m.poner_edificio(casas::prueba::casa(8.0f, 6.0f, 4.0f, 3));
    m.poner_edificio(casas::prueba::casa(8.0f, 6.0f, 4.0f, 5, {12.0f, 0.0f}));
    m.poner_muro(muros::Muro::por({{9.0f, 6.6f}, {9.0f, 8.0f}, {9.0f, 10.0f}}, 4, 1.2f));
    m.regenerar_todo();
    return m;
}

// The picking scene, generated: a 6 × 5 m house (wall axis x 0.25 … 5.75, z 0.25 … 4.75) with a
// door in its front (z = 0.25, opening 0) and a window refused at a back corner (opening 1), a
// free wall along z = −3 from x = 9 to 13, a fence along z = 8 from x = 0 to 4 and a 4 m tree at
// (−6, 8).
inline mundo::Mundo escena_elegir() {
    mundo::Mundo m = mundo::Mundo::nuevo();
    casas::Edificio e = casa(1);
    e.huecos = {casas::prueba::puerta({3.0f, 0.25f}), casas::prueba::ventana({0.5f, 4.75f}, 1.0f)};
    m.poner_edificio(std::move(e));
    m.poner_muro(muros::Muro::por({{9.0f, -3.0f}, {11.0f, -3.0f}, {13.0f, -3.0f}}, 2, 1.2f));
    m.poner_valla(valla(3, 8.0f));
    m.poner_arbol(arbol(4, -6.0f));
    m.regenerar_todo();
    return m;
}

// The fingerprint of everything the world generated: walls, solids, buildings (own and shown),
// fences, trees, and the path and occupancy grids, list by list in index order.
inline std::uint64_t huella(const mundo::Mundo& m) {
    casas::prueba::Huella h;
    for (const muros::Generado& g : m.muros_generados) {
        h.piezas(g.piezas), h.malla(g.relleno), h.malla(g.revoco);
        h.valor(g.recorrido.size());
        for (const glm::vec2 p : g.recorrido) h.vec(p);
        h.valor(g.vanos.size());
        for (const muros::VanoPuesto& v : g.vanos) h.vano(v);
    }
    for (const mundo::Solido& s : m.solidos) {
        h.valor(s.caras_fuera.size());
        for (const casas::union_::Cara& c : s.caras_fuera) {
            for (const glm::vec2 p : c.puntos) h.vec(p);
        }
        h.vec(s.minimo), h.vec(s.maximo), h.valor(s.cima);
    }
    for (const casas::Generada& g : m.propias) h.generada(g);
    for (const casas::Generada& g : m.generadas) h.generada(g);
    for (const vallas::Generado& g : m.vallas_generadas) {
        h.piezas(g.piezas);
        h.valor(g.postes.size());
        for (const glm::vec3 p : g.postes) h.vec(p);
    }
    arboles::prueba::Huella ha;
    for (const arboles::Generado& g : m.arboles_generados) ha.generado(g);
    h.valor(ha.h);
    h.bytes(m.caminos.celdas.data(), m.caminos.celdas.size());
    h.bytes(m.ocupacion.celdas.data(), m.ocupacion.celdas.size());
    return h.h;
}

// The first non-finite value among a world's generated meshes and pieces, named; empty when
// there is none.
inline std::string no_finito(const mundo::Mundo& m) {
    const auto malla = [](const motor::malla::Malla& k) {
        return motor::comprobar::normales_unitarias(k, 1e30f);
    };
    const auto piezas = [](const std::vector<motor::piezas::Pieza>& ps) -> std::string {
        for (std::size_t i = 0; i < ps.size(); ++i) {
            const motor::piezas::Pieza& p = ps[i];
            for (const float f : {p.posicion.x, p.posicion.y, p.posicion.z, p.escala.x, p.escala.y,
                                  p.escala.z, p.rotacion.x, p.rotacion.y, p.rotacion.z,
                                  p.rotacion.w, p.color.x, p.color.y, p.color.z})
                if (!std::isfinite(f)) return "piece " + std::to_string(i) + " not finite";
        }
        return {};
    };
    std::string e;
    const auto ver = [&](std::string que, std::size_t i, std::string fallo) {
        if (e.empty() && !fallo.empty()) e = que + " " + std::to_string(i) + ": " + fallo;
    };
    for (std::size_t i = 0; i < m.muros_generados.size(); ++i) {
        const muros::Generado& g = m.muros_generados[i];
        ver("wall", i, piezas(g.piezas) + malla(g.relleno) + malla(g.revoco));
    }
    for (std::size_t i = 0; i < m.generadas.size(); ++i) {
        const casas::Generada& g = m.generadas[i];
        ver("building", i,
            piezas(g.piedras) + malla(g.malla) + malla(g.revoco) + piezas(g.tejado.piezas) +
                malla(g.tejado.tablero) + malla(g.tejado.hierro) + piezas(g.carpinteria.piezas) +
                malla(g.carpinteria.malla));
    }
    for (std::size_t i = 0; i < m.vallas_generadas.size(); ++i)
        ver("fence", i, piezas(m.vallas_generadas[i].piezas));
    for (std::size_t i = 0; i < m.arboles_generados.size(); ++i)
        ver("tree", i,
            malla(m.arboles_generados[i].corteza) + malla(m.arboles_generados[i].nucleo.malla));
    return e;
}

// An empty GPU context: what the world hands to a renderer stand-in, which never looks inside it.
inline const motor::gpu::Gpu& sin_gpu() {
    static const motor::gpu::Gpu ninguna{};
    return ninguna;
}

// One call the world made on the renderer, in a line: the operation, then its name, kit and mode
// where it has them ("poner_piezas muros piedras 0", "poner_malla relleno", "pintar_suelo",
// "poner_arboles", "poner_hierba", "poner_kit tiradores", "poner_detalle revoco 1", "poner_orden").
using Llamadas = std::vector<std::string>;

// A renderer stand-in that records every upload and keeps what the real one would hold: the
// last content of each mesh and piece group (an empty upload removes the key), the kits by name
// and variant count, the ground rectangles painted and the last tree record. A piece upload that
// names a kit never uploaded is refused like the renderer does, and counted. With `copiar` off
// it keeps only the calls and their sizes (for timing the gathering alone).
class Grabadora : public motor::render::Receptor {
public:
    bool copiar = true;
    Llamadas llamadas;
    std::map<std::string, std::vector<motor::piezas::Pieza>> piezas;
    std::map<std::string, std::uint8_t> modos;
    std::map<std::string, motor::malla::Malla> mallas;
    std::map<std::string, std::size_t> kits; // name, variants
    std::map<std::string, motor::detalle::Detalle> detalles;
    std::vector<std::string> orden;
    std::vector<caminos::Rectangulo> pintados;
    std::optional<motor::arboles::Arboles> arboles;
    std::optional<std::optional<motor::hierba::Prado>> hierba;
    std::uint32_t celdas_suelo = 0;
    glm::vec3 suelo{0.0f}; // corner x, z and side of the ground mask
    std::size_t niveles_hojas = 0;
    std::vector<std::size_t> niveles_detalle;
    std::size_t elementos = 0; // pieces, indices and tree vertices handed over, copied or not
    std::size_t rechazos = 0;

    void poner_malla(const motor::gpu::Gpu&, const std::string& nombre,
                     const motor::malla::Malla& m) override {
        llamadas.push_back("poner_malla " + nombre);
        elementos += m.indices.size();
        if (m.indices.empty()) {
            mallas.erase(nombre);
        } else if (copiar) {
            mallas[nombre] = m;
        }
    }
    void poner_kit(const motor::gpu::Gpu&, const std::string& nombre,
                   const motor::piezas::Kit& kit) override {
        llamadas.push_back("poner_kit " + nombre);
        kits[nombre] = kit.mallas.size();
    }
    std::optional<std::string> poner_piezas(const motor::gpu::Gpu&, const std::string& nombre,
                                            const std::string& kit,
                                            std::span<const motor::piezas::Pieza> lista,
                                            std::uint8_t modo) override {
        llamadas.push_back("poner_piezas " + nombre + " " + kit + " " + std::to_string(modo));
        elementos += lista.size();
        if (!kits.contains(kit)) {
            ++rechazos;
            return "no hay ningún kit «" + kit + "»";
        }
        if (lista.empty()) {
            piezas.erase(nombre);
            modos.erase(nombre);
        } else if (copiar) {
            piezas[nombre].assign(lista.begin(), lista.end());
            modos[nombre] = modo;
        }
        return std::nullopt;
    }
    void poner_suelo(const motor::gpu::Gpu&, const motor::malla::Malla&, std::uint32_t celdas,
                     float x, float z, float lado) override {
        llamadas.push_back("poner_suelo");
        celdas_suelo = celdas;
        suelo = {x, z, lado};
    }
    void pintar_suelo(const motor::gpu::Gpu&, std::span<const std::uint8_t>,
                      std::span<const std::uint8_t>, std::uint32_t x0, std::uint32_t z0,
                      std::uint32_t x1, std::uint32_t z1) override {
        llamadas.push_back("pintar_suelo");
        pintados.push_back({x0, z0, x1, z1});
    }
    void poner_hierba(const motor::gpu::Gpu&, std::optional<motor::hierba::Prado> prado) override {
        llamadas.push_back("poner_hierba");
        hierba = prado;
    }
    void poner_arboles(const motor::gpu::Gpu&, const motor::arboles::Arboles& a) override {
        llamadas.push_back("poner_arboles");
        elementos += a.corteza.size() + a.nucleo.size() + a.tarjetas.size();
        if (copiar) arboles = a;
    }
    void poner_detalle(const std::string& nombre, motor::detalle::Detalle capa) override {
        llamadas.push_back("poner_detalle " + nombre + " " +
                           std::to_string(static_cast<int>(capa)));
        detalles[nombre] = capa;
    }
    void poner_orden(const std::vector<std::string>& nombres) override {
        llamadas.push_back("poner_orden");
        orden = nombres;
    }
    std::optional<std::string>
    poner_textura_hojas(const motor::gpu::Gpu&,
                        std::span<const std::vector<std::uint8_t>> niveles) override {
        llamadas.push_back("poner_textura_hojas");
        niveles_hojas = niveles.size();
        return std::nullopt;
    }
    std::optional<std::string>
    poner_texturas_detalle(const motor::gpu::Gpu&,
                           std::span<const std::vector<std::vector<std::uint8_t>>> capas) override {
        llamadas.push_back("poner_texturas_detalle");
        niveles_detalle.clear();
        for (const auto& c : capas) niveles_detalle.push_back(c.size());
        return std::nullopt;
    }
};

// The window as the input handling sees it, without a window: a size and scale, interface
// rectangles to set, and a count of each refresh asked for (uploads are not made).
class PantallaDePrueba : public Pantalla {
public:
    Lienzo l{480, 300, 1.0};
    Rectangulo barra, panel;
    std::size_t subidas = 0, marcadores = 0, redibujos = 0, titulos = 0;
    std::string titulo;

    Lienzo lienzo() const override { return l; }
    Rectangulo rect_barra() const override { return barra; }
    Rectangulo rect_panel() const override { return panel; }
    void subir(mundo::Mundo&) override { ++subidas; }
    void subir_tiradores(const mundo::Mundo&) override { ++marcadores; }
    void poner_titulo(const std::string& t) override {
        ++titulos;
        titulo = t;
    }
    void redibujar() override { ++redibujos; }
};

// A camera over the origin from the +z side, a little above the ground.
inline motor::camara::Camara camara_de_prueba(glm::vec3 objetivo = glm::vec3(0.0f),
                                              float distancia = 30.0f, float elevacion = 35.0f) {
    return {objetivo, distancia, 0.0f, elevacion, 35.0f};
}

// The world, camera and input state fed with input records on a window stand-in.
struct Sesion {
    Mando m;
    PantallaDePrueba p;

    explicit Sesion(mundo::Mundo mundo, motor::camara::Camara c = camara_de_prueba()) {
        m.mundo = std::move(mundo);
        m.camara = c;
    }
    void operator()(const Entrada& e) { manejar(m, p, e, plan::Instante{}); }
    void mover(double x, double y) { (*this)(Entrada::movimiento(x, y)); }
    void pulsar(std::uint8_t b = 1) { (*this)(Entrada::pulsacion(b)); }
    void soltar(std::uint8_t b = 1) { (*this)(Entrada::suelta(b)); }
    void tecla(const std::string& t) { (*this)(Entrada::tecla(t)); }
    void tecla(Nombrada n) { (*this)(Entrada::tecla(n)); }
    void mods(std::uint8_t m) { (*this)(Entrada::con_mods(m)); }
    // A left drag from (x0, y) to (x1, y) in `pasos` moves.
    void arrastrar(double x0, double x1, double y, int pasos) {
        mover(x0, y);
        pulsar();
        for (int i = 1; i <= pasos; ++i) mover(x0 + (x1 - x0) * i / pasos, y);
        soltar();
    }
};

} // namespace tarvel::prueba
