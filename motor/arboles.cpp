/*
 * Draws trees on the GPU in three outputs (scene, shadow map and preview) from three kinds of
 * geometry: bark meshes, crown cores, and leaf cards instanced over one shared quad.
 * `TubosArboles::nuevos` builds all ten pipelines, and `ArbolesGpu::nuevo` makes the quad's index
 * buffer. `poner` uploads a set of trees and records one bounding box per tree, and
 * `poner_textura` uploads the leaf texture and its bind group. `dibujar` binds the pipeline for
 * the pass and draws whatever is present, with leaves drawn only once both cards and the leaf
 * group exist; `cajas_mecidas` widens the recorded boxes by how far wind can move them.
 */
#include "motor/arboles.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace motor::arboles {

using namespace gpu;

namespace {

// 52-byte vertices: three 12-byte vec3s, then a 16-byte vec4 at offset 36, so the bark records
// uploaded by poner must have exactly this packing.
DisposicionVertices de_corteza() {
    return {52,
            PasoVertices::Vertice,
            {{0, FormatoVertice::Float32x3, 0},
             {1, FormatoVertice::Float32x3, 12},
             {2, FormatoVertice::Float32x3, 24},
             {3, FormatoVertice::Float32x4, 36}}};
}

// 56 bytes: a vec4 first, two vec3s at offsets 16 and 28, then a vec4 at 40.
DisposicionVertices de_nucleo() {
    return {56,
            PasoVertices::Vertice,
            {{0, FormatoVertice::Float32x4, 0},
             {1, FormatoVertice::Float32x3, 16},
             {2, FormatoVertice::Float32x3, 28},
             {3, FormatoVertice::Float32x4, 40}}};
}

// One 84-byte record per card instance rather than per vertex: two vec4s, three vec3s, and a final
// vec4 at offset 68; the quad's corners come from the shared index buffer.
DisposicionVertices de_tarjeta() {
    return {84,
            PasoVertices::Instancia,
            {{0, FormatoVertice::Float32x4, 0},
             {1, FormatoVertice::Float32x4, 16},
             {2, FormatoVertice::Float32x3, 32},
             {3, FormatoVertice::Float32x3, 44},
             {4, FormatoVertice::Float32x3, 56},
             {5, FormatoVertice::Float32x4, 68}}};
}

// Which target a pipeline writes: the multisampled scene, the shadow map's depth, or the
// single-sampled preview.
enum class Salida : std::uint8_t { Escena, Sombra, Previo };

} // namespace

TubosArboles TubosArboles::nuevos(const Dispositivo& d, const FormaGrupo& escena,
                                  const FormaGrupo& sombra, const FormaGrupo& detalle,
                                  const FormaGrupo& hojas, const Modulos& modulos) {
    TubosArboles t;
    t.forma_hojas = hojas;
    // Builds one pipeline: a bind-group layout from the given groups, the vertex stage and one
    // buffer layout, optional back-face culling and fragment stage, then the depth and colour
    // targets of its output.
    const auto tubo = [&](const char* etiqueta, const char* modulo, const char* vs, const char* fs,
                          std::vector<FormaGrupo> grupos, DisposicionVertices v, bool recortar,
                          Salida salida) {
        DescripcionTuboRender r;
        r.etiqueta = etiqueta;
        r.forma = d.crear_forma_tubo({"arboles", std::move(grupos)});
        r.vertice = modulos(modulo, vs, Etapa::Vertice);
        r.buferes = {std::move(v)};
        r.recortar = recortar ? Cara::Trasera : Cara::Ninguna;
        if (fs) r.fragmento = modulos(modulo, fs, Etapa::Fragmento);
        switch (salida) {
        case Salida::Escena:
            // Scene: 32-bit float depth passing on greater, four samples, and one half-float
            // colour target.
            r.profundidad = EstadoProfundidad{Formato::Depth32Float, true, Comparacion::Mayor};
            r.muestras = 4;
            r.destinos = {{Formato::Rgba16Float}};
            break;
        case Salida::Previo:
            r.profundidad = EstadoProfundidad{Formato::Depth32Float, true, Comparacion::Mayor};
            r.destinos = {{Formato::Rgba8Unorm}};
            break;
        case Salida::Sombra:
            // Shadow: 16-bit depth passing on less, no colour target, and a constant and slope
            // depth bias of 2.
            r.profundidad = EstadoProfundidad{Formato::Depth16Unorm, true, Comparacion::Menor};
            r.profundidad->sesgo = 2;
            r.profundidad->sesgo_pendiente = 2.0f;
            break;
        }
        return d.crear_tubo_render(r);
    };
    const char* A = "arboles";
    // Bark and core pass true and cull back faces; the leaf pipelines pass false, so cards show
    // from both sides.
    t.corteza = tubo("corteza", A, "vs_corteza", "fs_corteza", {escena}, de_corteza(), true,
                     Salida::Escena);
    t.corteza_detalle =
        tubo("corteza_detalle", "corteza_detalle", "vs_corteza", "fs_corteza_detalle",
             {escena, detalle}, de_corteza(), true, Salida::Escena);
    t.nucleo =
        tubo("nucleo", A, "vs_nucleo", "fs_nucleo", {escena}, de_nucleo(), true, Salida::Escena);
    t.hojas = tubo("hojas", A, "vs_hoja", "fs_hoja", {escena, hojas}, de_tarjeta(), false,
                   Salida::Escena);
    // The bark and core shadows pass nullptr for the fragment stage and write depth only, while
    // the leaf shadow keeps a fragment stage of its own.
    t.sombra_corteza = tubo("sombra_corteza", A, "vs_corteza", nullptr, {sombra}, de_corteza(),
                            true, Salida::Sombra);
    t.sombra_nucleo =
        tubo("sombra_nucleo", A, "vs_nucleo", nullptr, {sombra}, de_nucleo(), true, Salida::Sombra);
    t.sombra_hojas = tubo("sombra_hojas", A, "vs_hoja_sombra", "fs_hoja_sombra", {sombra, hojas},
                          de_tarjeta(), false, Salida::Sombra);
    t.previo_corteza = tubo("previo_corteza", A, "vs_corteza", "fs_normal", {escena}, de_corteza(),
                            true, Salida::Previo);
    t.previo_nucleo = tubo("previo_nucleo", A, "vs_nucleo", "fs_nucleo_previo", {escena},
                           de_nucleo(), true, Salida::Previo);
    t.previo_hojas = tubo("previo_hojas", A, "vs_hoja_previo", "fs_hoja_previo", {escena, hojas},
                          de_tarjeta(), false, Salida::Previo);
    return t;
}

void ArbolesGpu::dibujar(PaseRender& pase, const TubosArboles& t, std::uint8_t modo,
                         const Grupo* detalle) const {
    // Any mode other than MODO_SOMBRA and MODO_PREVIO draws with the scene pipeline.
    const auto elegir = [&](const TuboRender& e, const TuboRender& s, const TuboRender& p) {
        pase.fijar_tubo(modo == MODO_SOMBRA ? s : modo == MODO_PREVIO ? p : e);
    };
    if (corteza) {
        // Detailed bark needs both the scene mode and a detail group; otherwise bark uses the
        // pipeline of the pass.
        if (modo == MODO_ESCENA && detalle) {
            pase.fijar_tubo(t.corteza_detalle);
            pase.fijar_grupo(1, *detalle);
        } else {
            elegir(t.corteza, t.sombra_corteza, t.previo_corteza);
        }
        pase.fijar_vertices(0, corteza->vertices);
        pase.fijar_indices(corteza->indices, FormatoIndice::Uint32);
        pase.dibujar_indexado(num_corteza);
    }
    if (nucleo) {
        elegir(t.nucleo, t.sombra_nucleo, t.previo_nucleo);
        pase.fijar_vertices(0, nucleo->vertices);
        pase.fijar_indices(nucleo->indices, FormatoIndice::Uint32);
        pase.dibujar_indexado(num_nucleo);
    }
    // Leaves need both the cards and the group set by poner_textura.
    if (tarjetas && grupo_hojas) {
        elegir(t.hojas, t.sombra_hojas, t.previo_hojas);
        pase.fijar_grupo(1, *grupo_hojas);
        pase.fijar_vertices(0, *tarjetas);
        pase.fijar_indices(cuadrado, FormatoIndice::Uint16);
        // Six indices of the quad per instance, drawn once for each card.
        pase.dibujar_indexado(6, num_tarjetas);
    }
}

ArbolesGpu ArbolesGpu::nuevo(const Gpu& gpu) {
    ArbolesGpu a;
    // Two triangles, 0-1-2 and 0-2-3, make the card's quad.
    const std::array<std::uint16_t, 6> cuadrado{0, 1, 2, 0, 2, 3};
    a.cuadrado = gpu.dispositivo.crear_bufer_con(
        "cuadrado", UsoBufer::Indices, bytes_de(std::span<const std::uint16_t>(cuadrado)));
    return a;
}

void ArbolesGpu::poner(const Gpu& gpu, const Arboles& a) {
    const Dispositivo& d = gpu.dispositivo;
    // Boxes start over with each call, and trees are told apart only by the bits of their foot's x
    // and y.
    cajas.clear();
    // The tree of a record, by the bits of its foot (any value keys a tree, NaN included).
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> por_pie;
    const auto medir = [&](const glm::vec4& arbol, glm::vec3 lo, glm::vec3 hi) {
        const auto pie =
            std::pair(std::bit_cast<std::uint32_t>(arbol.x), std::bit_cast<std::uint32_t>(arbol.y));
        // The size is read before the insertion, so a new foot gets the next index and cajas grows
        // in step: feet A, B, A give indices 0, 1, 0.
        const auto [i, nuevo] = por_pie.try_emplace(pie, por_pie.size());
        if (nuevo) cajas.emplace_back();
        CajaArbol& c = cajas[i->second];
        c.caja.sumar(lo);
        c.caja.sumar(hi);
        c.alto = std::max(c.alto, std::abs(arbol.z));
        // The comparison is negated so that a NaN height also counts as a low tree.
        if (!(arbol.z >= 0.3f)) c.alto_bajo = std::max(c.alto_bajo, std::abs(arbol.z));
        // A height that is not a number leaves the sway unbounded.
        if (std::isnan(arbol.z)) c.alto = c.alto_bajo = arbol.z;
    };
    corteza.reset();
    num_corteza = 0;
    // A part missing either its vertices or its indices gets no buffers and a count of zero, so
    // dibujar skips it.
    if (!a.corteza.empty() && !a.corteza_indices.empty()) {
        corteza = Buferes{
            d.crear_bufer_con("corteza", UsoBufer::Vertices, bytes_de(a.corteza)),
            d.crear_bufer_con("corteza_indices", UsoBufer::Indices, bytes_de(a.corteza_indices))};
        num_corteza = std::uint32_t(a.corteza_indices.size());
        for (const VerticeArbol& v : a.corteza) medir(v.arbol, v.posicion, v.posicion);
    }
    nucleo.reset();
    num_nucleo = 0;
    if (!a.nucleo.empty() && !a.nucleo_indices.empty()) {
        nucleo = Buferes{
            d.crear_bufer_con("nucleo", UsoBufer::Vertices, bytes_de(a.nucleo)),
            d.crear_bufer_con("nucleo_indices", UsoBufer::Indices, bytes_de(a.nucleo_indices))};
        num_nucleo = std::uint32_t(a.nucleo_indices.size());
        for (const VerticeCopa& v : a.nucleo)
            medir(v.arbol, glm::vec3(v.posicion), glm::vec3(v.posicion));
    }
    tarjetas.reset();
    num_tarjetas = 0;
    if (!a.tarjetas.empty()) {
        tarjetas = d.crear_bufer_con("tarjetas", UsoBufer::Vertices, bytes_de(a.tarjetas));
        num_tarjetas = std::uint32_t(a.tarjetas.size());
        for (const Tarjeta& t : a.tarjetas) {
            // A corner lies √2 half sides from the card's centre.
            const float r = 1.4143f * std::abs(t.medio_fase_piel.x);
            medir(t.arbol, glm::vec3(t.centro) - r, glm::vec3(t.centro) + r);
        }
    }
}

void ArbolesGpu::cajas_mecidas(float viento, std::vector<sombras::Caja>& salida) const {
    // From the sway functions: the gusts give a force of at most 1.45 |viento|, the push at most
    // 1.425 times that, a point bends by at most push × 1.3² × 0.1 × height and sinks by at most
    // 2.2 c² height (c = 0.1 × push) for trees of 0.3 m and more, 9.6 c² height² below; a lobe
    // moves by at most 1.5 k across and 0.3 k up or down, k = force × 0.006 × height.
    const float w = std::abs(viento);
    // 0.21 bounds 0.1 × 1.45 × 1.425 ≈ 0.207, which is c's factor in the comment above, rounded
    // up.
    const float c = 0.21f * w;
    const float inf = std::numeric_limits<float>::infinity();
    // One box is appended per recorded tree, in the order poner met them; salida is never cleared
    // here.
    for (const CajaArbol& a : cajas) {
        const float lobulo = 1.45f * w * 0.006f * a.alto;
        // Worked example: viento 1 and a 2 m tree with no low height give lobulo 1.45 × 0.006 × 2
        // = 0.0174, lado 1.69 × 0.21 × 2 + 0.0261 ≈ 0.736, and abajo 0.0441 × 4.4 + 0.0052 ≈
        // 0.199.
        const float lado = 1.69f * c * a.alto + 1.5f * lobulo;
        const float abajo =
            c * c * (2.2f * a.alto + 9.6f * a.alto_bajo * a.alto_bajo) + 0.3f * lobulo;
        // A little more for rounding; a bound that is not finite bounds nothing: everywhere.
        if (!std::isfinite(lado) || !std::isfinite(abajo))
            salida.push_back({glm::vec3(-inf), glm::vec3(inf)});
        else
            salida.push_back(a.caja.ensanchada(glm::vec3(lado, abajo, lado) * 1.05f + 0.01f));
    }
}

std::optional<std::string>
ArbolesGpu::poner_textura(const Gpu& gpu, const FormaGrupo& forma,
                          std::span<const std::vector<std::uint8_t>> niveles) {
    // Failures come back as text; nullopt means the leaf group has been set.
    if (niveles.empty()) return "la textura de las hojas no tiene ningún nivel";
    std::uint32_t lado = 0;
    while (std::size_t{4} * (lado + 1) * (lado + 1) <= niveles.front().size()) ++lado;
    const Dispositivo& d = gpu.dispositivo;
    // The level count is capped at 32 before the shift, so the shift never reaches the word width;
    // a nonzero result means the last level is at least one texel across.
    if (lado == 0 || niveles.size() > 32 || (lado >> (niveles.size() - 1)) == 0 ||
        lado > d.limites().textura_2d)
        return "la textura de las hojas tiene un nivel de tamaño equivocado";
    for (std::size_t m = 0; m < niveles.size(); ++m) {
        const std::size_t l = lado >> m;
        // Each level m must be exactly lado >> m on a side, so a first level of 4100 bytes (side
        // 32) fails here.
        if (niveles[m].size() != 4 * l * l)
            return "la textura de las hojas tiene un nivel de tamaño equivocado";
    }
    const Textura t = d.crear_textura({"hojas",
                                       {lado, lado, 1},
                                       std::uint32_t(niveles.size()),
                                       1,
                                       Formato::Rgba8UnormSrgb,
                                       UsoTextura::CopiaDestino | UsoTextura::Muestreo,
                                       {},
                                       false}); // every level is written below
    for (std::uint32_t m = 0; m < niveles.size(); ++m) {
        const std::uint32_t l = lado >> m;
        // Rows are 4 × l bytes with no padding, and each level has l rows.
        gpu.cola.escribir_textura({t, m, 0, 0, 0}, niveles[m], {0, 4 * l, l}, {l, l, 1});
    }
    DescripcionMuestreador dm;
    dm.etiqueta = "hojas";
    dm.ampliar = dm.reducir = dm.mip = Filtro::Lineal;
    dm.anisotropia = 4;
    // Replaces any earlier leaf group, which dibujar binds as group 1 for all three leaf
    // pipelines.
    grupo_hojas =
        d.crear_grupo({"hojas", forma, {{0, t.crear_vista()}, {1, d.crear_muestreador(dm)}}});
    return std::nullopt;
}

} // namespace motor::arboles
