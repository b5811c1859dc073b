// The world's side of the export: the scene gathered into named groups over kits and textures
// built for this one call, handed to the exporter, and the report the program prints.
#include "arboles/hojas.hpp"
#include "arboles/textura.hpp"
#include "carpinteria/kit.hpp"
#include "motor/hilos.hpp"
#include "motor/png.hpp"
#include "muros/kit.hpp"
#include "tarvel/mundo.hpp"
#include "tejados/kit.hpp"
#include "vallas/kit.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <iostream>
#include <string>

namespace tarvel::mundo {
namespace {

using motor::detalle::Detalle;
using motor::malla::Malla;
using Escena = ::exportar::Escena;
using Grupo = ::exportar::Grupo;
using MallaSuelta = ::exportar::MallaSuelta;

// The detail layers in the order the scene lists them.
constexpr std::array<Detalle, 3> CAPAS{Detalle::Piedra, Detalle::Revoco, Detalle::Corteza};

// The linear colour of the renderer's meadow plane.
constexpr glm::vec3 COLOR_PRADO{0.20490181f, 0.27383846f, 0.10653924f};
constexpr float LADO_PRADO = 200.0f; // metres

// What one export builds for itself: the four kits, the leaf atlas and the detail layers, each
// independent of the others. A kit no piece of the world names, or a layer no surface of the world
// reads, is left empty: the file could not hold anything of it anyway.
struct Recursos {
    std::array<motor::piezas::Kit, 4> kits;
    std::vector<std::uint8_t> hojas; // the leaf atlas as PNG; empty in a world without trees
    std::array<std::optional<motor::Resultado<::exportar::DetalleExportar>>, 3> detalles;
    std::optional<std::string> fallo_hojas;
};

// What the world's groups can use: each kit by its pieces; each detail layer (in the order of
// CAPAS) by the stones of walls and buildings, building skins with triangles and trunks with
// triangles; the leaf atlas by the trees.
struct Usos {
    std::array<bool, 4> kits{};
    std::array<bool, 3> capas{};
    bool hojas = false;
};

Usos usos(const Mundo& m) {
    const auto alguno = [](const auto& lista, auto&& pred) {
        return std::any_of(lista.begin(), lista.end(), pred);
    };
    Usos u;
    u.kits[0] =
        alguno(m.muros_generados, [](const muros::Generado& g) { return !g.piezas.empty(); }) ||
        alguno(m.generadas, [](const casas::Generada& g) { return !g.piedras.empty(); });
    u.kits[1] =
        alguno(m.generadas, [](const casas::Generada& g) { return !g.tejado.piezas.empty(); });
    u.kits[2] =
        alguno(m.generadas, [](const casas::Generada& g) { return !g.carpinteria.piezas.empty(); });
    u.kits[3] =
        alguno(m.vallas_generadas, [](const vallas::Generado& g) { return !g.piezas.empty(); });
    u.capas[0] = u.kits[0];
    u.capas[1] =
        alguno(m.generadas, [](const casas::Generada& g) { return !g.revoco.indices.empty(); });
    u.capas[2] = alguno(m.arboles_generados,
                        [](const arboles::Generado& g) { return !g.corteza.indices.empty(); });
    u.hojas = !m.arboles.empty();
    return u;
}

// The detail layer as its two PNG files, normal map first.
motor::Resultado<::exportar::DetalleExportar> detalle_en_png(Detalle capa) {
    muros::textura::Exportable e = muros::textura::para_exportar(capa);
    auto normales = Mundo::png_en_memoria(std::move(e.normales));
    if (!normales) return motor::Fallo{normales.error()};
    auto color = Mundo::png_en_memoria(std::move(e.color));
    if (!color) return motor::Fallo{color.error()};
    return ::exportar::DetalleExportar{std::move(*normales), std::move(*color), capa};
}

// Builds everything at once on the bounded threads: each job writes only its own slot, so the
// result is the same whatever the order the jobs run in.
Recursos recursos(const Usos& u) {
    Recursos r;
    std::vector<std::function<void()>> trabajos;
    if (u.kits[0]) trabajos.push_back([&] { r.kits[0] = muros::kit::piedras(16, 2026); });
    if (u.kits[1]) trabajos.push_back([&] { r.kits[1] = tejados::kit::pizarras(8, 2026); });
    if (u.kits[2]) trabajos.push_back([&] { r.kits[2] = carpinteria::kit::madera(2026); });
    if (u.kits[3]) trabajos.push_back([&] { r.kits[3] = vallas::kit::madera(2026); });
    for (std::size_t c = 0; c < CAPAS.size(); ++c) {
        if (u.capas[c]) trabajos.push_back([&r, c] { r.detalles[c] = detalle_en_png(CAPAS[c]); });
    }
    if (u.hojas) {
        trabajos.push_back([&] {
            const std::vector<arboles::textura::Imagen> niveles = arboles::textura::niveles();
            const arboles::textura::Imagen& a = niveles.front();
            auto png = motor::png::codificar(a.rgba, a.lado, a.lado, 4);
            if (png) {
                r.hojas = std::move(*png);
            } else {
                r.fallo_hojas = png.error();
            }
        });
    }
    // A job that throws (out of memory) is re-raised here, the first in job order.
    motor::hilos::cada(
        trabajos.size(), [&](std::size_t t) { trabajos[t](); }, nullptr);
    return r;
}

std::string texto(const char* prefijo, std::size_t i, const char* sufijo = "") {
    return prefijo + std::to_string(i) + sufijo;
}

MallaSuelta suelta(std::string nombre, const Malla& malla, std::string_view material,
                   float rugosidad, float metal = 0.0f,
                   std::optional<Detalle> detalle = std::nullopt) {
    return {std::move(nombre), &malla, material, std::nullopt, rugosidad, metal, detalle};
}

} // namespace

std::pair<Malla, std::vector<glm::vec2>> copa(std::span<const arboles::hojas::Hoja> hojas) {
    std::pair<Malla, std::vector<glm::vec2>> r;
    auto& [malla, uv] = r;
    malla.vertices.reserve(4 * hojas.size());
    malla.indices.reserve(12 * hojas.size());
    uv.reserve(4 * hojas.size());
    for (const arboles::hojas::Hoja& h : hojas) {
        const glm::vec3 c = arboles::hojas::color_exportar(h);
        const auto [e1, e2] = h.ejes();
        const glm::vec2 esquina(0.5f * static_cast<float>(h.tesela & 1u),
                                0.5f * static_cast<float>((h.tesela >> 1) & 1u));
        const auto b = static_cast<std::uint32_t>(malla.vertices.size());
        const glm::vec3 p = h.posicion;
        for (const glm::vec3& q : {p - e1 - e2, p + e1 - e2, p + e1 + e2, p - e1 + e2}) {
            malla.vertices.push_back({q, h.normal, c});
        }
        uv.push_back(esquina + glm::vec2(0.0f, 0.5f));
        uv.push_back(esquina + glm::vec2(0.5f, 0.5f));
        uv.push_back(esquina + glm::vec2(0.5f, 0.0f));
        uv.push_back(esquina);
        for (const std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u, 0u, 2u, 1u, 0u, 3u, 2u}) {
            malla.indices.push_back(b + k);
        }
    }
    return r;
}

motor::Resultado<std::vector<std::uint8_t>>
Mundo::png_en_memoria(muros::textura::ImagenRgb imagen) {
    return motor::png::codificar(imagen.rgb, imagen.lado, imagen.lado, 3);
}

motor::Resultado<::exportar::Resumen> Mundo::exportar(const std::filesystem::path& ruta) const {
    Recursos r = recursos(usos(*this));
    if (r.fallo_hojas) return motor::Fallo{*r.fallo_hojas};

    std::vector<std::pair<Malla, std::vector<glm::vec2>>> copas;
    copas.reserve(arboles_generados.size());
    for (const arboles::Generado& g : arboles_generados) copas.push_back(copa(g.hojas));

    Escena e;
    e.kits = {{"piedra", &r.kits[0], 0.85f, Detalle::Piedra},
              {"pizarra", &r.kits[1], 0.7f, std::nullopt},
              {"madera", &r.kits[2], 0.8f, std::nullopt},
              {"madera_valla", &r.kits[3], 0.8f, std::nullopt}};
    e.texturas.push_back({"hojas", std::move(r.hojas)});
    for (auto& d : r.detalles) {
        if (!d) continue;
        if (!*d) return motor::Fallo{d->error()};
        e.detalles.push_back(std::move(**d));
    }

    // Extras are numbers: indices become whole numbers.
    const auto numero = [](auto v) { return static_cast<float>(v); };
    for (std::size_t i = 0; i < muros_generados.size(); ++i) {
        const muros::Generado& g = muros_generados[i];
        Grupo gr{texto("muro_", i), texto("piedra_", i), {}, {}, &g.piezas, 0};
        gr.mallas.push_back(suelta(texto("relleno_", i), g.relleno, "relleno", 0.95f));
        gr.extras = {{"piedra", numero(i < muros.size() ? muros[i].piedra : 0u)}};
        e.grupos.push_back(std::move(gr));
    }
    const std::size_t n_edificios = std::min(edificios.size(), generadas.size());
    for (std::size_t i = 0; i < n_edificios; ++i) {
        const casas::Edificio& ed = edificios[i];
        const casas::Generada& g = generadas[i];
        Grupo casa{texto("casa_", i), texto("casa_", i, "_piedra"), {}, {}, &g.piedras, 0};
        casa.mallas.push_back(suelta(texto("casa_", i, "_relleno"), g.malla, "relleno", 0.95f));
        if (ed.sin_revoco) {
            casa.mallas.push_back(suelta(texto("casa_", i, "_mortero"), g.revoco, "mortero", 0.95f,
                                         0.0f, Detalle::Revoco));
        } else {
            casa.mallas.push_back(suelta(texto("casa_", i, "_revoco"), g.revoco, "revoco", 0.9f,
                                         0.0f, Detalle::Revoco));
        }
        casa.extras = {{"revocado", ed.sin_revoco ? 0.0f : 1.0f},
                       {"color_revoco", numero(ed.revoco)},
                       {"remate", numero(ed.remate.indice())},
                       {"piedra", numero(ed.piedra)}};
        e.grupos.push_back(std::move(casa));

        Grupo tejado{
            texto("tejado_", i), texto("tejado_", i, "_pizarra"), {}, {}, &g.tejado.piezas, 1};
        tejado.mallas.push_back(
            suelta(texto("tejado_", i, "_tablero"), g.tejado.tablero, "tablero", 0.9f));
        tejado.mallas.push_back(
            suelta(texto("tejado_", i, "_hierro"), g.tejado.hierro, "hierro", 0.6f, 0.6f));
        tejado.extras = {{"pendiente", ed.tejado.pendiente},
                         {"curva", ed.tejado.pendiente_extra},
                         {"remate_punta", numero(ed.tejado.punta.indice())}};
        e.grupos.push_back(std::move(tejado));
    }
    for (std::size_t i = 0; i < n_edificios; ++i) {
        const carpinteria::Carpinteria& c = generadas[i].carpinteria;
        if (c.piezas.empty()) continue;
        Grupo huecos{texto("huecos_", i), texto("huecos_", i, "_madera"), {}, {}, &c.piezas, 2};
        huecos.mallas.push_back(suelta(texto("huecos_", i, "_cristal"), c.malla, "cristal", 0.2f));
        e.grupos.push_back(std::move(huecos));
    }
    for (std::size_t i = 0; i < vallas_generadas.size(); ++i) {
        e.grupos.push_back({texto("valla_", i),
                            texto("valla_", i, "_madera"),
                            {},
                            {},
                            &vallas_generadas[i].piezas,
                            3});
    }
    for (std::size_t i = 0; i < arboles_generados.size(); ++i) {
        const arboles::Generado& g = arboles_generados[i];
        Grupo arbol{texto("arbol_", i), texto("arbol_", i, "_pieza"), {}, {}, nullptr, 0};
        arbol.mallas.push_back(suelta(texto("arbol_", i, "_corteza"), g.corteza, "corteza", 0.9f,
                                      0.0f, Detalle::Corteza));
        arbol.mallas.push_back(
            suelta(texto("arbol_", i, "_nucleo"), g.nucleo.malla, "nucleo", 0.9f));
        MallaSuelta hojas = suelta(texto("arbol_", i, "_copa"), copas[i].first, "hojas", 0.75f);
        hojas.textura = std::pair{&copas[i].second, std::size_t{0}};
        arbol.mallas.push_back(std::move(hojas));
        e.grupos.push_back(std::move(arbol));
    }

    // The path grid is only read here, so the probe may run on the ground painter's threads.
    e.camino = [this](glm::vec2 p) { return caminos.en(p.x, p.y); };
    std::optional<std::array<float, 4>> zona;
    if (const auto z = caminos.zona()) {
        zona = std::array<float, 4>{z->first.x, z->first.y, z->second.x, z->second.y};
    }
    e.suelo.emplace(zona);
    e.lado_prado = LADO_PRADO;
    e.color_prado = COLOR_PRADO;
    return ::exportar::guardar(e, ruta);
}

} // namespace tarvel::mundo

namespace tarvel {
namespace {

// A duration in the largest of s, ms, µs and ns in which it is at least 1, with no decimals.
std::string duracion(std::chrono::nanoseconds d) {
    const double ns = static_cast<double>(d.count());
    const char* unidad = "ns";
    double v = ns;
    if (ns >= 1e9) {
        v = ns / 1e9, unidad = "s";
    } else if (ns >= 1e6) {
        v = ns / 1e6, unidad = "ms";
    } else if (ns >= 1e3) {
        v = ns / 1e3, unidad = "µs";
    }
    char b[64];
    std::snprintf(b, sizeof b, "%.0f%s", v, unidad);
    return b;
}

} // namespace

bool exportar(const mundo::Mundo& mundo, const std::string& ruta) {
    return exportar(mundo, ruta, std::cout, std::cerr);
}

bool exportar(const mundo::Mundo& mundo, const std::string& ruta, std::ostream& salida,
              std::ostream& errores) {
    const auto inicio = std::chrono::steady_clock::now();
    const auto r = mundo.exportar(ruta);
    if (!r) {
        errores << "tarvel: no se ha podido exportar a " << ruta << ": " << r.error() << '\n';
        return false;
    }
    const auto tiempo = std::chrono::steady_clock::now() - inicio;
    char b[256];
    std::snprintf(b, sizeof b,
                  ": %.0f KB, %llu piezas en %llu mallas con %llu tonos (error %.1f %%), suelo de "
                  "%u×%u px a %.0f cm en ",
                  static_cast<double>(static_cast<float>(r->bytes) / 1024.0f),
                  static_cast<unsigned long long>(r->piezas),
                  static_cast<unsigned long long>(r->mallas),
                  static_cast<unsigned long long>(r->tonos), static_cast<double>(r->error * 100.0f),
                  r->ancho, r->alto, static_cast<double>(r->metros_por_pixel * 100.0f));
    salida << ruta << b << duracion(tiempo) << std::endl;
    return true;
}

} // namespace tarvel
