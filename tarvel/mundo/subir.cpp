// The world's hand-off to the renderer: the one-time preparation and the upload of the scene as
// shown. Every group is gathered anew from the current results on every call; only the ground
// mask and the trees follow their dirty marks.
#include "arboles/textura.hpp"
#include "carpinteria/kit.hpp"
#include "motor/escena.hpp"
#include "motor/hilos.hpp"
#include "motor/receptor.hpp"
#include "muros/kit.hpp"
#include "muros/textura.hpp"
#include "tarvel/mundo.hpp"
#include "tejados/kit.hpp"
#include "vallas/kit.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarvel::mundo {
namespace {

namespace render = motor::render;
using motor::malla::Malla;
using motor::piezas::Pieza;

// The seed every kit is built from, and the size of the stone and slate kits.
constexpr std::uint64_t SEMILLA_KITS = 2026;
constexpr std::uint32_t PIEDRAS_MENUDAS = 16;
constexpr std::uint32_t PIZARRAS_DEL_KIT = 8;
// Side of the ground plane (m) and the meadow rectangle the grass grows on (x0, z0, x1, z1).
constexpr float LADO_PRADO_EN_PANTALLA = 2000.0f;
constexpr glm::vec4 AREA_HIERBA{-100.0f, -100.0f, 100.0f, 100.0f};
// The tint of the joinery of the opening under the pointer: colour × 0.6 + this.
constexpr float MEZCLA_APUNTADO = 0.6f;
constexpr glm::vec3 TINTE_APUNTADO{0.4f, 0.28422666f, 0.12741874f};

// The objects drawn by one upload: the walls, buildings and fences shown in place of the stored
// ones, previews taking the place of what they would replace. Pointers into the world.
struct Mostrado {
    std::vector<const muros::Generado*> muros;
    std::vector<const casas::Generada*> edificios;
    std::vector<const vallas::Generado*> vallas;
};

// Whether object i is one of the stored ends the stroke in progress starts from or joins.
bool unido(const unir::Enlace& enlace, std::size_t i) {
    return (enlace.inicio && enlace.inicio->indice == i) || (enlace.fin && enlace.fin->indice == i);
}

Mostrado mostrado(const Mundo& m) {
    Mostrado s;
    // The join record tells walls from fences; it means something only while a stroke is drawn.
    const bool trazo_muro = m.trazo.has_value() && !m.enlace.es_valla;
    const bool trazo_valla = m.trazo.has_value() && m.enlace.es_valla;

    s.muros.reserve(m.muros_generados.size());
    for (std::size_t i = 0; i < m.muros_generados.size(); ++i) {
        if (m.propuesta && m.propuesta->muro == i) continue; // the proposed roof's loop
        if (trazo_muro && unido(m.enlace, i)) continue;      // merged into the stroke
        s.muros.push_back(&m.muros_generados[i]);
    }

    s.edificios.reserve(m.generadas.size() + 1);
    for (std::size_t j = 0; j < m.generadas.size(); ++j) {
        const bool propuesto = m.propuesta_hueco && m.propuesta_hueco->edificio == j;
        s.edificios.push_back(propuesto ? &m.propuesta_hueco->otra : &m.generadas[j]);
    }
    if (m.propuesta) s.edificios.push_back(&m.propuesta->generada);

    s.vallas.reserve(m.vallas_generadas.size());
    for (std::size_t i = 0; i < m.vallas_generadas.size(); ++i) {
        if (trazo_valla && unido(m.enlace, i)) continue;
        s.vallas.push_back(&m.vallas_generadas[i]);
    }
    return s;
}

// The pieces of `listas`, in order, in one list sized once.
template <typename Listas>
std::vector<Pieza> concatenar(const Listas& listas) {
    std::size_t n = 0;
    for (const std::vector<Pieza>* l : listas) n += l->size();
    std::vector<Pieza> todas;
    todas.reserve(n);
    for (const std::vector<Pieza>* l : listas) todas.insert(todas.end(), l->begin(), l->end());
    return todas;
}

// The meshes of `mallas` joined in order into one, sized once.
Malla juntar(const std::vector<const Malla*>& mallas) {
    std::size_t v = 0, i = 0;
    for (const Malla* m : mallas) {
        v += m->vertices.size();
        i += m->indices.size();
    }
    Malla junta;
    junta.vertices.reserve(v);
    junta.indices.reserve(i);
    for (const Malla* m : mallas) junta.juntar(*m);
    return junta;
}

// Tints the joinery of opening `hueco` (its position in the list of placed openings) of shown
// building `edificio` inside the gathered joinery list: nothing when either does not exist. The
// opening's range is clipped to its building's own pieces.
void tintar_apuntado(const Mostrado& s, std::pair<std::size_t, std::size_t> apuntado,
                     std::vector<Pieza>& carpinteria) {
    const auto [edificio, hueco] = apuntado;
    if (edificio >= s.edificios.size()) return;
    const casas::Generada& g = *s.edificios[edificio];
    if (hueco >= g.huecos.size()) return;
    std::size_t antes = 0;
    for (std::size_t j = 0; j < edificio; ++j) antes += s.edificios[j]->carpinteria.piezas.size();
    const std::size_t propias = g.carpinteria.piezas.size();
    const std::size_t hasta = std::min(g.huecos[hueco].piezas_hasta, propias);
    for (std::size_t k = std::min(g.huecos[hueco].piezas_desde, hasta); k < hasta; ++k) {
        glm::vec3& c = carpinteria[antes + k].color;
        c = c * MEZCLA_APUNTADO + TINTE_APUNTADO;
    }
}

// A tree's sway phase in [0, 2π): the top 24 bits of its seed's golden-ratio hash as a fraction of
// a turn, so that trees sway out of step with each other but alike on every upload.
float fase(std::uint64_t semilla) {
    const std::uint64_t h = semilla * 0x9E3779B97F4A7C15ull; // wraps
    return static_cast<float>(h >> 40) * 0x1p-24f * 6.2831855f;
}

// Appends the whole triangles of `indices` whose corners all lie below `vertices`, raised by
// `base`: a core whose occlusion list is shorter than its vertex list loses the triangles that
// would read past the vertices it hands over.
void anadir_triangulos(std::vector<std::uint32_t>& destino,
                       const std::vector<std::uint32_t>& indices, std::size_t vertices,
                       std::uint32_t base) {
    for (std::size_t t = 0; t + 3 <= indices.size(); t += 3) {
        const std::uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= vertices || b >= vertices || c >= vertices) continue;
        destino.insert(destino.end(), {a + base, b + base, c + base});
    }
}

// Every tree 0 … n − 1 (n the shorter of the tree lists) in index order: bark always; canopy core
// and leaf cards when `copas`.
motor::arboles::Arboles registro_arboles(const Mundo& m) {
    namespace ma = motor::arboles;
    const std::size_t n = std::min(m.arboles.size(), m.arboles_generados.size());
    std::size_t corteza = 0, corteza_i = 0, nucleo = 0, nucleo_i = 0, tarjetas = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const arboles::Generado& g = m.arboles_generados[i];
        corteza += g.corteza.vertices.size();
        corteza_i += g.corteza.indices.size();
        nucleo += std::min(g.nucleo.malla.vertices.size(), g.nucleo.oclusion.size());
        nucleo_i += g.nucleo.malla.indices.size();
        tarjetas += g.hojas.size();
    }
    ma::Arboles r;
    r.corteza.reserve(corteza);
    r.corteza_indices.reserve(corteza_i);
    if (m.copas) {
        r.nucleo.reserve(nucleo);
        r.nucleo_indices.reserve(nucleo_i);
        r.tarjetas.reserve(tarjetas);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const arboles::Arbol& a = m.arboles[i];
        const arboles::Generado& g = m.arboles_generados[i];
        const glm::vec4 arbol{a.x, a.z, a.alto, fase(a.semilla)};

        const auto base_corteza = static_cast<std::uint32_t>(r.corteza.size());
        for (const motor::malla::Vertice& v : g.corteza.vertices) {
            r.corteza.push_back({v.posicion, v.normal, v.color, arbol});
        }
        anadir_triangulos(r.corteza_indices, g.corteza.indices, g.corteza.vertices.size(),
                          base_corteza);
        if (!m.copas) continue;

        const std::vector<motor::malla::Vertice>& vn = g.nucleo.malla.vertices;
        const std::size_t usados = std::min(vn.size(), g.nucleo.oclusion.size());
        const auto base_nucleo = static_cast<std::uint32_t>(r.nucleo.size());
        for (std::size_t k = 0; k < usados; ++k) {
            r.nucleo.push_back({glm::vec4(vn[k].posicion, g.nucleo.oclusion[k]), vn[k].normal,
                                vn[k].color, arbol});
        }
        anadir_triangulos(r.nucleo_indices, g.nucleo.malla.indices, usados, base_nucleo);
        for (const arboles::hojas::Hoja& h : g.hojas) {
            r.tarjetas.push_back({glm::vec4(h.posicion, static_cast<float>(h.tesela)),
                                  glm::vec4(h.centro, h.sombra),
                                  glm::vec3(h.tamano, h.valor, h.fondo), h.normal, h.color, arbol});
        }
    }
    return r;
}

// The marker kit: variant 0 the handle sphere, variant 1 the ground disc, both white.
motor::piezas::Kit kit_tiradores() {
    const glm::vec3 blanco{1.0f, 1.0f, 1.0f};
    return {{Malla::esfera(blanco), Malla::mancha(blanco)}};
}

// Texture levels as the renderer takes them: the bytes of each image, largest first.
template <typename Imagen>
std::vector<std::vector<std::uint8_t>> bytes_de(std::vector<Imagen> niveles) {
    std::vector<std::vector<std::uint8_t>> b;
    b.reserve(niveles.size());
    for (Imagen& i : niveles) b.push_back(std::move(i.rgba));
    return b;
}

} // namespace

Preparacion Preparacion::nueva() {
    // Each job fills its own slot.
    constexpr std::array CAPAS{motor::detalle::Detalle::Piedra, motor::detalle::Detalle::Revoco,
                               motor::detalle::Detalle::Corteza};
    Preparacion p;
    p.detalle.resize(CAPAS.size());
    motor::hilos::cada(
        p.kits.size() + 1 + CAPAS.size(),
        [&](std::size_t i) {
            switch (i) {
            case 0:
                p.kits[0] = muros::kit::piedras(PIEDRAS_MENUDAS, SEMILLA_KITS);
                break;
            case 1:
                p.kits[1] = tejados::kit::pizarras(PIZARRAS_DEL_KIT, SEMILLA_KITS);
                break;
            case 2:
                p.kits[2] = carpinteria::kit::madera(SEMILLA_KITS);
                break;
            case 3:
                p.kits[3] = vallas::kit::madera(SEMILLA_KITS);
                break;
            case 4:
                p.hojas = bytes_de(arboles::textura::niveles());
                return;
            default:
                p.detalle[i - 5] = bytes_de(muros::textura::niveles(CAPAS[i - 5]));
                return;
            }
            p.copias[i] = motor::malla::copias_de(p.kits[i].mallas);
        },
        nullptr);
    return p;
}

void Mundo::preparar(const motor::gpu::Gpu& gpu, render::Receptor& receptor) {
    preparar(gpu, receptor, Preparacion::nueva());
}

void Mundo::preparar(const motor::gpu::Gpu& gpu, render::Receptor& receptor, Preparacion hechos) {
    receptor.poner_suelo(gpu, motor::escena::prado(LADO_PRADO_EN_PANTALLA), caminos.lado,
                         caminos.origen_x, caminos.origen_z,
                         caminos.celda * static_cast<float>(caminos.lado));
    if (hierba) {
        receptor.poner_hierba(gpu, motor::hierba::Prado{AREA_HIERBA, motor::hierba::COLOR_PRADO});
    } else {
        receptor.poner_hierba(gpu, std::nullopt);
    }
    suelo_sucio = caminos::Rectangulo{0, 0, caminos.lado, caminos.lado};

    receptor.poner_kit(gpu, "piedras", std::move(hechos.kits[0]), std::move(hechos.copias[0]));
    receptor.poner_kit(gpu, "pizarras", std::move(hechos.kits[1]), std::move(hechos.copias[1]));
    receptor.poner_kit(gpu, "madera", std::move(hechos.kits[2]), std::move(hechos.copias[2]));
    receptor.poner_kit(gpu, "madera_valla", std::move(hechos.kits[3]), std::move(hechos.copias[3]));

    // The textures are made by Preparacion::nueva and always fit the renderer's contract (square,
    // halving RGBA8 levels), so its refusal cannot happen and is not reported.
    (void)receptor.poner_textura_hojas(gpu, hechos.hojas);
    (void)receptor.poner_texturas_detalle(gpu, hechos.detalle);
    receptor.poner_detalle("piedras", motor::detalle::Detalle::Piedra);
    receptor.poner_detalle("revoco", motor::detalle::Detalle::Revoco);
    // Outside in: the slates hide the roof boards and all under the roof; plaster and stones hide
    // the wood, glass and fill set into or behind them. A sample already hidden when its group
    // is drawn need not be shaded: in the demo village a third fewer pass the depth test.
    receptor.poner_orden({"tejados", "tableros", "revoco", "muros", "vallas", "carpinteria",
                          "cristales", "relleno"});

    arboles_sucios = true;
    receptor.poner_kit(gpu, "tiradores", kit_tiradores());
    subir(gpu, receptor);
}

void Mundo::subir(const motor::gpu::Gpu& gpu, render::Receptor& receptor) {
    if (suelo_sucio) {
        const caminos::Rectangulo r = *suelo_sucio;
        suelo_sucio.reset();
        receptor.pintar_suelo(gpu, caminos.celdas, ocupacion.celdas, r[0], r[1], r[2], r[3]);
    }

    const Mostrado s = mostrado(*this);
    std::vector<const std::vector<Pieza>*> piedras, pizarras, madera, postes;
    std::vector<const Malla*> cristales, relleno, revoco, tableros;
    for (const muros::Generado* w : s.muros) {
        piedras.push_back(&w->piezas);
        relleno.push_back(&w->relleno);
    }
    for (const casas::Generada* g : s.edificios) {
        piedras.push_back(&g->piedras);
        relleno.push_back(&g->malla);
        revoco.push_back(&g->revoco);
        tableros.push_back(&g->tejado.tablero);
        tableros.push_back(&g->tejado.hierro);
        pizarras.push_back(&g->tejado.piezas);
        madera.push_back(&g->carpinteria.piezas);
        cristales.push_back(&g->carpinteria.malla);
    }
    for (const vallas::Generado* v : s.vallas) postes.push_back(&v->piezas);

    // Every piece group's kit was uploaded by `preparar`: the renderer's refusal of an unknown kit
    // (before preparation) leaves the group as it was, which is all there is to do.
    std::vector<Pieza> carpinteria = concatenar(madera);
    if (hueco_apuntado) tintar_apuntado(s, *hueco_apuntado, carpinteria);
    (void)receptor.poner_piezas(gpu, "carpinteria", "madera", carpinteria, render::MODO_ESCENA);
    receptor.poner_malla(gpu, "cristales", juntar(cristales));
    (void)receptor.poner_piezas(gpu, "vallas", "madera_valla", concatenar(postes),
                                render::MODO_ESCENA);
    (void)receptor.poner_piezas(gpu, "muros", "piedras", concatenar(piedras), render::MODO_ESCENA);
    (void)receptor.poner_piezas(gpu, "tejados", "pizarras", concatenar(pizarras),
                                render::MODO_ESCENA);
    receptor.poner_malla(gpu, "relleno", juntar(relleno));
    receptor.poner_malla(gpu, "revoco", juntar(revoco));
    receptor.poner_malla(gpu, "tableros", juntar(tableros));

    if (arboles_sucios) {
        arboles_sucios = false;
        receptor.poner_arboles(gpu, registro_arboles(*this));
    }
    subir_tiradores(gpu, receptor);
}

void Mundo::subir_tiradores(const motor::gpu::Gpu& gpu, render::Receptor& receptor) const {
    const Marcadores m = marcadores();
    (void)receptor.poner_piezas(gpu, "fantasmas", "tiradores", m.fantasmas, render::MODO_FANTASMAS);
    (void)receptor.poner_piezas(gpu, "manchas", "tiradores", m.manchas, render::MODO_MANCHAS);
    (void)receptor.poner_piezas(gpu, "tiradores", "tiradores", m.tiradores, render::MODO_AYUDAS);
}

} // namespace tarvel::mundo
