// Shared fixtures of the world's tests: small records of every kind and a world holding them.
#pragma once

#include "casas/edificio.hpp"
#include "motor/gpu.hpp"
#include "motor/receptor.hpp"
#include "tarvel/mundo.hpp"

#include <cmath>
#include <cstdint>
#include <glm/vec2.hpp>
#include <map>
#include <optional>
#include <set>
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

// The middle of side i of the octagonal tower of `pueblo` (its wall axis).
inline glm::vec2 torre_punto(int i) {
    const float a = 0.7853982f * (static_cast<float>(i) + 0.5f);
    return {10.0f + 2.6f * std::cos(0.3926991f) * std::cos(a),
            1.0f + 2.6f * std::cos(0.3926991f) * std::sin(a)};
}

// A small village, generated: a house and a round-ish tower (buildings 0 and 1, each with
// openings), an open wall and a closed wall loop (walls 0 and 1), two fences, three trees (one
// of seed 0) and a painted path dab. About what the built-in village holds, scaled down.
inline mundo::Mundo pueblo() {
    mundo::Mundo m = mundo::Mundo::nuevo();
    casas::Edificio c = casa(7, -4.0f, -3.0f, 8.0f, 6.0f);
    c.huecos = {{{0.4f, 2.75f}, 0, 0.0f, {}, false},
                {{-2.2f, 2.75f}, 0, 0.95f, {}, true},
                {{2.35f, 2.75f}, 0, 0.95f, {}, true}};
    m.poner_edificio(std::move(c));
    std::vector<glm::vec2> torre;
    for (int i = 0; i < 8; ++i) {
        const float a = 0.7853982f * static_cast<float>(i);
        torre.push_back({10.0f + 2.6f * std::cos(a), 1.0f + 2.6f * std::sin(a)});
    }
    casas::Edificio t = edificio_de(61, std::move(torre));
    t.alto = 4.6f;
    t.huecos = {{torre_punto(2), 0, 0.0f, {}, false}, {torre_punto(0), 0, 1.0f, {}, true}};
    m.poner_edificio(std::move(t));
    m.poner_muro(muro_abierto(71, 6, 8.5f));
    m.poner_muro(muro_cuadrado(72, 4.0f, -12.0f, 0.0f));
    m.poner_valla(valla(73, 12.0f));
    m.poner_valla(valla(74, 14.0f));
    m.poner_arbol(arbol(75, -16.0f));
    m.poner_arbol(arbol(0, -19.0f));
    m.poner_arbol(arbol(76, -22.0f));
    m.regenerar_todo();
    m.reocupar(m.caminos.pintar(false, 0.6f, 5.0f, m.radio));
    return m;
}

// An empty GPU context: what the world hands to a renderer stand-in, which never looks inside it.
inline const motor::gpu::Gpu& sin_gpu() {
    static const motor::gpu::Gpu ninguna{};
    return ninguna;
}

// One call the world made on the renderer, in a line: the operation, then its name, kit and mode
// where it has them ("poner_piezas muros piedras 0", "poner_malla relleno", "pintar_suelo",
// "poner_arboles", "poner_hierba", "poner_kit tiradores", "poner_detalle revoco 1").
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

} // namespace tarvel::prueba
