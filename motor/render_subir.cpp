// The renderer's uploads (each replaces or removes one group) and the two draw operations the
// frame's passes share.
#include "motor/detalle_gpu.hpp"
#include "motor/gruesa.hpp"
#include "motor/hilos.hpp"
#include "motor/render.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

namespace motor::render {

using namespace gpu;

namespace {

// The "piezas" vertex stage's rotation: v + w t + q.xyz × t with t = 2 q.xyz × v.
glm::vec3 rotar_como_piezas(const glm::quat& q, glm::vec3 v) {
    // With the identity quaternion (0, 0, 0, 1), u and t are zero and v comes back unchanged.
    const glm::vec3 u(q.x, q.y, q.z);
    const glm::vec3 t = 2.0f * glm::cross(u, v);
    return v + q.w * t + glm::cross(u, t);
}

// A box round every instance of a set, each with the sphere round both copies of its variant.
sombras::Caja caja_de_piezas(const KitGpu& k, const PiezasGpu& s) {
    sombras::Caja caja;
    // Both sizes bound the loops, and instance indices past the list are skipped. Each instance
    // adds two opposite corners of the cube around its placed sphere. An empty set leaves the box
    // default-constructed.
    for (std::size_t v = 0; v < s.tramos.size() && v < k.alcances.size(); ++v) {
        for (std::uint32_t i = s.tramos[v].desde; i < s.tramos[v].hasta && i < s.lista.size();
             ++i) {
            const glm::vec4 e = esfera_colocada(k.alcances[v], s.lista[i]);
            caja.sumar(glm::vec3(e) - e.w);
            caja.sumar(glm::vec3(e) + e.w);
        }
    }
    return caja;
}

// What a kit's buffers will hold, without them: the variants' and copies' ranges, the copies'
// moves and the spheres; the meshes stay in `pendiente` for subir_kit.
KitGpu describir_kit(FuenteKit f) {
    const piezas::Kit& kit = f.kit;
    const std::vector<malla::CopiasVariante>& hechas = f.copias;
    // Expects one CopiasVariante per mesh, each with one copy per CELDAS_GRUESAS level; both
    // poner_kit overloads make sure of this.
    const std::size_t n = kit.mallas.size();
    // Per variant the index count of its lightest copy so far: a level's copy is kept only when
    // it is lighter still.
    std::vector<std::uint32_t> mas_ligera(n);
    f.sirve.assign(CELDAS_GRUESAS.size(), std::vector<bool>(n, false));
    for (std::size_t v = 0; v < n; ++v) mas_ligera[v] = std::uint32_t(kit.mallas[v].indices.size());
    // Take a variant of 900 indices with copies of 400, 450 and 120: it keeps levels 0 and 2,
    // because 450 is not lighter than 400. A copy with celdas ≤ 0 is never kept.
    for (std::size_t nivel = 0; nivel < CELDAS_GRUESAS.size(); ++nivel) {
        for (std::size_t v = 0; v < n; ++v) {
            const malla::Gruesa& g = hechas[v].copias[nivel];
            if (g.celdas <= 0.0f || g.malla.indices.size() >= mas_ligera[v]) continue;
            f.sirve[nivel][v] = true;
            mas_ligera[v] = std::uint32_t(g.malla.indices.size());
        }
    }

    // The variants, then their coarse copies level by level in variant order, where subir_kit
    // puts them.
    KitGpu k;
    std::uint32_t ni = 0;
    std::int32_t nv = 0;
    // Hands out consecutive first indices and base vertices. A variant of 300 indices and 100
    // vertices gets {0, 300, 0}, and the next one starts at index 300 and vertex 100.
    const auto poner = [&](const malla::Malla& m, glm::vec4 esfera) {
        const Variante v{ni, std::uint32_t(m.indices.size()), nv, esfera};
        ni += std::uint32_t(m.indices.size());
        nv += std::int32_t(m.vertices.size());
        return v;
    };
    for (std::size_t v = 0; v < n; ++v) {
        k.variantes.push_back(poner(kit.mallas[v], hechas[v].esfera));
        // Round every copy: a coarse one's points may stand a little outside the variant.
        k.alcances.push_back(hechas[v].esfera);
    }
    for (std::size_t nivel = 0; nivel < CELDAS_GRUESAS.size(); ++nivel) {
        for (std::size_t v = 0; v < n; ++v) {
            const malla::Gruesa& g = hechas[v].copias[nivel];
            // No copy (the variant itself came back) or none lighter: nothing uploaded twice,
            // and never chosen.
            k.gruesas.push_back(
                poner(f.sirve[nivel][v] ? g.malla : malla::Malla{}, hechas[v].esfera));
            // The infinite error makes recortar's bound test fail, so this level is never picked
            // for the variant.
            if (!f.sirve[nivel][v]) {
                k.errores.push_back(glm::vec3(std::numeric_limits<float>::infinity()));
                continue;
            }
            // The variant's reach grows to the farthest vertex of every kept copy, measured from
            // the variant's sphere centre.
            glm::vec4& alcance = k.alcances[v];
            for (const malla::Vertice& x : g.malla.vertices)
                alcance.w = std::max(alcance.w, glm::length(x.posicion - glm::vec3(alcance)));
            // A vertex moves at most across its cell: the box's side over the cells, per axis.
            k.errores.push_back((hechas[v].hi - hechas[v].lo) / g.celdas);
        }
    }
    // The source, meshes included, waits in `pendiente` until subir_kit runs.
    k.pendiente = std::move(f);
    return k;
}

void subir_kit(const Dispositivo& d, KitGpu& k) {
    // A kit that is already uploaded is left as it is.
    if (!k.pendiente) return;
    const FuenteKit& f = *k.pendiente;
    const std::size_t n = f.kit.mallas.size();
    // In describir_kit's order, in buffers sized once.
    const auto cada_malla = [&](const auto& hacer) {
        for (std::size_t v = 0; v < n; ++v) hacer(f.kit.mallas[v]);
        for (std::size_t nivel = 0; nivel < CELDAS_GRUESAS.size(); ++nivel)
            for (std::size_t v = 0; v < n; ++v)
                if (f.sirve[nivel][v]) hacer(f.copias[v].copias[nivel].malla);
    };
    std::size_t nv = 0, ni = 0;
    // The first pass counts and the second appends into vectors reserved once.
    cada_malla([&](const malla::Malla& m) {
        nv += m.vertices.size();
        ni += m.indices.size();
    });
    std::vector<malla::Vertice> vertices;
    std::vector<std::uint32_t> indices;
    vertices.reserve(std::max<std::size_t>(nv, 1));
    indices.reserve(std::max<std::size_t>(ni, 1));
    cada_malla([&](const malla::Malla& m) {
        vertices.insert(vertices.end(), m.vertices.begin(), m.vertices.end());
        indices.insert(indices.end(), m.indices.begin(), m.indices.end());
    });
    // Vulkan has no empty buffers: a kit of empty variants keeps one zero index and draws nothing.
    if (vertices.empty()) vertices.push_back({});
    if (indices.empty()) indices.push_back(0);
    k.vertices = d.crear_bufer_con("vertices", UsoBufer::Vertices, bytes_de(vertices));
    k.indices = d.crear_bufer_con("indices", UsoBufer::Indices, bytes_de(indices));
    // Dropping the source frees the CPU meshes and marks the kit as uploaded.
    k.pendiente.reset();
}

} // namespace

bool esfera_visible(const glm::mat4& m, glm::vec3 c, float r, bool cerca) {
    // Rows of m: clip x, y, z, w as planes over world points.
    const auto fila = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const glm::vec4 x = fila(0), y = fila(1), z = fila(2), w = fila(3);
    // Inside means −w ≤ x ≤ w, −w ≤ y ≤ w and z ≤ w. The fifth plane, w − z, is tested only when
    // `cerca`, and nothing bounds z from the other side.
    const glm::vec4 planos[5] = {w + x, w - x, w + y, w - y, w - z};
    const glm::vec4 p(c, 1.0f);
    for (int k = 0; k < (cerca ? 5 : 4); ++k) {
        const glm::vec4& pl = planos[k];
        // Scaling the threshold by the plane normal's length makes the test a distance test: with
        // r = 2 and a unit normal the sphere is outside only when d < −2.003. Non-finite values
        // never cull.
        const float largo = glm::length(glm::vec3(pl));
        const float d = glm::dot(pl, p);
        // Outside only when the whole sphere, with a margin for rounding, is on the far side.
        if (std::isfinite(d) && std::isfinite(largo) && d < -(r * 1.001f + 1e-3f) * largo)
            return false;
    }
    return true;
}

glm::vec4 esfera_colocada(glm::vec4 esfera, const piezas::Instancia& i) {
    // For example, scale (1, −3, 2) and radius 0.5 give a radius of 0.5 × 3 = 1.5 under a unit
    // quaternion.
    const glm::vec3 e = glm::abs(i.escala);
    const glm::vec3 c = i.posicion + rotar_como_piezas(i.rotacion, glm::vec3(esfera) * i.escala);
    const glm::quat& q = i.rotacion;
    // A rotation by a quaternion that is not of unit length also scales by its squared length.
    const float giro = std::max(1.0f, q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return glm::vec4(c, esfera.w * std::max(e.x, std::max(e.y, e.z)) * giro);
}

void Renderizador::poner_malla(const Gpu& gpu, const std::string& nombre, const malla::Malla& m) {
    // Shadows are invalidated first, even when an empty mesh only removes the name.
    invalidar_sombras();
    if (m.indices.empty()) {
        mallas.erase(nombre);
        return;
    }
    const Dispositivo& d = gpu.dispositivo;
    sombras::Caja caja;
    for (const malla::Vertice& v : m.vertices) caja.sumar(v.posicion);
    // Replaces any mesh of that name; the box around its vertices feeds the shadow casters.
    mallas[nombre] =
        MallaGpu{d.crear_bufer_con("vertices", UsoBufer::Vertices, bytes_de(m.vertices)),
                 d.crear_bufer_con("indices", UsoBufer::Indices, bytes_de(m.indices)),
                 std::uint32_t(m.indices.size()), caja};
}

void Renderizador::poner_kit(const Gpu& gpu, const std::string& nombre, const piezas::Kit& kit) {
    // Copies are computed here and the kit is uploaded at once.
    KitGpu k = describir_kit(FuenteKit{kit, malla::copias_de(kit.mallas), {}});
    subir_kit(gpu.dispositivo, k);
    guardar_kit(nombre, std::move(k));
}

void Renderizador::poner_kit(const Gpu& gpu, const std::string& nombre, piezas::Kit&& kit,
                             std::vector<malla::CopiasVariante>&& hechas) {
    // The given copies are used only if there is one per mesh and each has every level; otherwise
    // they are recomputed.
    const bool casan = hechas.size() == kit.mallas.size() &&
                       std::all_of(hechas.begin(), hechas.end(), [](const auto& h) {
                           return h.copias.size() == CELDAS_GRUESAS.size();
                       });
    if (!casan) hechas = malla::copias_de(kit.mallas);
    KitGpu k = describir_kit(FuenteKit{std::move(kit), std::move(hechas), {}});
    // The upload waits until some set uses the kit, and poner_piezas uploads it then.
    if (std::any_of(piezas.begin(), piezas.end(),
                    [&](const auto& p) { return p.second.kit == nombre; }))
        subir_kit(gpu.dispositivo, k);
    guardar_kit(nombre, std::move(k));
}

void Renderizador::guardar_kit(const std::string& nombre, KitGpu&& k) {
    invalidar_sombras();
    // Sets that use the kit get new boxes, since the new kit's reach spheres may differ.
    kits[nombre] = std::move(k);
    for (auto& [clave, s] : piezas)
        if (s.kit == nombre) s.caja = caja_de_piezas(kits[nombre], s);
}

std::optional<std::string> Renderizador::poner_piezas(const Gpu& gpu, const std::string& nombre,
                                                      const std::string& kit,
                                                      std::span<const piezas::Pieza> lista,
                                                      std::uint8_t modo) {
    const auto k = kits.find(kit);
    // An unknown kit returns the message and changes nothing, shadows included.
    if (k == kits.end()) return "no hay ningún kit «" + kit + "»";
    invalidar_sombras();
    const std::size_t n = k->second.variantes.size();
    // An empty list, or a kit without variants, removes the set.
    if (lista.empty() || n == 0) {
        piezas.erase(nombre);
        return std::nullopt;
    }
    subir_kit(gpu.dispositivo, k->second);
    // Counting sort by variant, stable in list order.
    std::vector<std::uint32_t> cuantas(n + 1, 0);
    // Counts land at v + 1, so after the prefix sum cuantas[v] is variant v's first slot. With n =
    // 3 and variants 2, 0, 2, 1 the counts are [0, 1, 1, 2] and the sums [0, 1, 2, 4], giving
    // ranges {0,1}, {1,2} and {2,4}. Variants wrap modulo n.
    for (const piezas::Pieza& p : lista) ++cuantas[p.variante % n + 1];
    for (std::size_t v = 1; v <= n; ++v) cuantas[v] += cuantas[v - 1];
    PiezasGpu s;
    s.kit = kit;
    s.modo = modo;
    s.tramos.resize(n);
    for (std::size_t v = 0; v < n; ++v) s.tramos[v] = {cuantas[v], cuantas[v + 1]};
    std::vector<piezas::Instancia> instancias(lista.size());
    // cuantas[v] advances as each instance of variant v is placed, which keeps list order within a
    // variant.
    for (const piezas::Pieza& p : lista)
        instancias[cuantas[p.variante % n]++] = piezas::Instancia::de(p);
    s.instancias =
        gpu.dispositivo.crear_bufer_con("instancias", UsoBufer::Vertices, bytes_de(instancias));
    // The CPU list is kept for the boxes and the per-frame culling.
    s.lista = std::move(instancias);
    s.caja = caja_de_piezas(k->second, s);
    piezas[nombre] = std::move(s);
    return std::nullopt;
}

void Renderizador::poner_suelo(const Gpu& gpu, const malla::Malla& m, std::uint32_t celdas, float x,
                               float z, float lado) {
    invalidar_sombras();
    const Dispositivo& d = gpu.dispositivo;
    SueloGpu s;
    s.area = {x, z, lado, 0.0f};
    // The mask side is clamped to between 1 and the device's 2D texture limit.
    s.celdas = std::clamp<std::uint32_t>(celdas, 1, d.limites().textura_2d);
    // Two bytes per cell: pintar_suelo writes paths into the first and occupancy into the second.
    s.mascara = d.crear_textura({"mascara_suelo",
                                 {s.celdas, s.celdas, 1},
                                 1,
                                 1,
                                 Formato::Rg8Unorm,
                                 UsoTextura::CopiaDestino | UsoTextura::Muestreo,
                                 {}});
    // A mesh without indices leaves cuenta at 0, and both passes then skip the ground draw.
    if (!m.indices.empty()) {
        s.vertices = d.crear_bufer_con("vertices", UsoBufer::Vertices, bytes_de(m.vertices));
        s.indices = d.crear_bufer_con("indices", UsoBufer::Indices, bytes_de(m.indices));
        s.cuenta = std::uint32_t(m.indices.size());
    }
    suelo = std::move(s);
    // The frame group is rebuilt after the new ground is stored.
    rehacer_grupo_marco(gpu);
}

void Renderizador::pintar_suelo(const Gpu& gpu, std::span<const std::uint8_t> caminos,
                                std::span<const std::uint8_t> ocupado, std::uint32_t x0,
                                std::uint32_t z0, std::uint32_t x1, std::uint32_t z1) {
    if (!suelo) return;
    const std::uint32_t n = suelo->celdas;
    // The rectangle is clamped to the mask; an empty or inverted one does nothing.
    x1 = std::min(x1, n);
    z1 = std::min(z1, n);
    if (x0 >= x1 || z0 >= z1) return;
    const std::uint32_t ancho = x1 - x0;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::size_t{2} * ancho * (z1 - z0));
    // Cells past the end of a source grid read as 0.
    const auto leer = [](std::span<const std::uint8_t> g, std::size_t i) -> std::uint8_t {
        return i < g.size() ? g[i] : 0;
    };
    for (std::uint32_t z = z0; z < z1; ++z) {
        for (std::uint32_t x = x0; x < x1; ++x) {
            // Sources are row-major grids with side celdas. With 64 cells, cell (10, 3) is byte 10
            // + 3 × 64 = 202.
            const std::size_t i = std::size_t{x} + std::size_t{z} * n;
            bytes.push_back(leer(caminos, i));
            bytes.push_back(leer(ocupado, i));
        }
    }
    // Rows are packed tightly at two bytes per texel, so the row pitch is 2 × ancho.
    gpu.cola.escribir_textura({suelo->mascara, 0, x0, z0, 0}, bytes, {0, 2 * ancho, 0},
                              {ancho, z1 - z0, 1});
}

void Renderizador::poner_hierba(const Gpu& gpu, std::optional<hierba::Prado> prado) {
    // The old GPU grass is dropped before the new one is made. Unlike the other uploads, this one
    // does not invalidate shadows.
    hierba = prado;
    hierba_gpu.reset();
    if (prado) hierba_gpu = hierba::HierbaGpu::nueva(gpu, tubos_hierba, prado->area, prado->color);
}

void Renderizador::poner_arboles(const Gpu& gpu, const arboles::Arboles& a) {
    invalidar_sombras();
    arboles.poner(gpu, a);
}

void Renderizador::poner_detalle(const std::string& nombre, detalle::Detalle capa) {
    detalles[nombre] = capa;
}

void Renderizador::poner_orden(const std::vector<std::string>& nombres) {
    // Keeps only the first occurrence of each name.
    orden.clear();
    for (const std::string& n : nombres)
        if (std::find(orden.begin(), orden.end(), n) == orden.end()) orden.push_back(n);
}

std::optional<std::string>
Renderizador::poner_textura_hojas(const Gpu& gpu,
                                  std::span<const std::vector<std::uint8_t>> niveles) {
    return arboles.poner_textura(gpu, forma_hojas, niveles);
}

std::optional<std::string> Renderizador::poner_texturas_detalle(
    const Gpu& gpu, std::span<const std::vector<std::vector<std::uint8_t>>> capas) {
    Resultado<Grupo> g = detalle::grupo(gpu, forma_detalle, capas);
    if (!g) return g.error();
    grupo_detalle = std::move(g).valor();
    return std::nullopt;
}

foco::Mirada Renderizador::mirado(const Gpu& gpu, const camara::Camara& camara) {
    if (!efectos.oclusion && !efectos.desenfoque) return {foco::NADA, 0.0f};
    sonda.recoger(gpu);
    return sonda.mirado(camara);
}

hierba::Recuento Renderizador::hierba_dibujada(const Gpu& gpu) const {
    return hierba_gpu ? hierba_gpu->dibujada(gpu) : hierba::Recuento{};
}

void Renderizador::fijar_tubo_de(PaseRender& pase, const TuboRender& tubo,
                                 const TuboRender* con_detalle, const std::string& clave) const {
    // The detail pipeline and group 1 are used only when three things hold: a detail pipeline is
    // offered, detail textures are loaded, and a detail layer is registered under `clave`, which
    // is the mesh name or the kit name.
    if (con_detalle && grupo_detalle && detalles.contains(clave)) {
        pase.fijar_tubo(*con_detalle);
        pase.fijar_grupo(1, *grupo_detalle);
    } else {
        pase.fijar_tubo(tubo);
    }
}

void Renderizador::dibujar_malla(PaseRender& pase, const TuboRender& tubo,
                                 const TuboRender* con_detalle, const std::string& nombre,
                                 const MallaGpu& m) const {
    fijar_tubo_de(pase, tubo, con_detalle, nombre);
    pase.fijar_vertices(0, m.vertices);
    pase.fijar_indices(m.indices, FormatoIndice::Uint32);
    pase.dibujar_indexado(m.cuenta);
}

void Renderizador::dibujar_mallas_con(PaseRender& pase, const TuboRender& tubo,
                                      const TuboRender* con_detalle) const {
    for (const auto& [nombre, m] : mallas) dibujar_malla(pase, tubo, con_detalle, nombre, m);
}

void Renderizador::dibujar_conjunto(PaseRender& pase, const TuboRender& tubo,
                                    const TuboRender* con_detalle, const Recorte* recorte,
                                    std::size_t vista, const std::string& nombre,
                                    const PiezasGpu& s) const {
    const auto k = kits.find(s.kit);
    if (k == kits.end()) return;
    // The culled ranges of this set and view, when the frame made them.
    const std::vector<Tramo>* tramos = &s.tramos;
    // Culled ranges apply only to scene-mode sets, to a view within VISTAS_RECORTE, and to sets
    // the cut covers.
    if (recorte && s.modo == MODO_ESCENA && vista < VISTAS_RECORTE) {
        const auto r = recorte->tramos.find(nombre);
        if (r != recorte->tramos.end()) tramos = &r->second[vista];
    }
    const bool recortado = tramos != &s.tramos;
    // A culled set whose ranges are all empty is skipped before any binding.
    if (recortado && std::all_of(tramos->begin(), tramos->end(),
                                 [](const Tramo& t) { return t.hasta <= t.desde; }))
        return;
    fijar_tubo_de(pase, tubo, con_detalle, s.kit);
    pase.fijar_vertices(0, k->second.vertices);
    pase.fijar_indices(k->second.indices, FormatoIndice::Uint32);
    // Culled draws read instances from the frame's shared buffer, and the ranges carry offsets
    // into it.
    pase.fijar_vertices(1, recortado ? recorte->instancias : s.instancias);
    // The culled ranges: the set's n variants, then n per coarse level (the kit's copies are
    // numbered per level over the kit's own variants).
    const KitGpu& kit = k->second;
    const std::size_t n = s.tramos.size();
    const std::size_t nk = kit.variantes.size();
    const std::size_t copias = recortado ? 1 + CELDAS_GRUESAS.size() : 1;
    for (std::size_t j = 0; j < copias * n && j < tramos->size(); ++j) {
        const Tramo t = (*tramos)[j];
        // Entry j is variant j % n at level j / n, and level L > 0 maps to kit copy (L − 1) × nk +
        // v. For example, n = nk = 3 and j = 7 give variant 1, level 2, copy 4.
        const std::size_t v = j % n, nivel = j / n;
        if (t.hasta <= t.desde || v >= nk) continue;
        const std::size_t g = (nivel - 1) * nk + v;
        if (nivel > 0 && g >= kit.gruesas.size()) continue;
        const Variante& var = nivel == 0 ? kit.variantes[v] : kit.gruesas[g];
        if (var.cuenta == 0) continue;
        // t.desde is the first instance, so each draw reads its own slice of the instance buffer.
        pase.dibujar_indexado(var.cuenta, t.hasta - t.desde, var.primer_indice, var.base_vertice,
                              t.desde);
    }
}

void Renderizador::dibujar_piezas_con(PaseRender& pase, const TuboRender& tubo,
                                      const TuboRender* con_detalle, std::uint8_t modo,
                                      const Recorte* recorte, std::size_t vista) const {
    for (const auto& [nombre, s] : piezas)
        if (s.modo == modo) dibujar_conjunto(pase, tubo, con_detalle, recorte, vista, nombre, s);
}

void Renderizador::dibujar_opacos_con(PaseRender& pase, const TuboRender& mallas_tubo,
                                      const TuboRender* mallas_detalle,
                                      const TuboRender& piezas_tubo,
                                      const TuboRender* piezas_detalle,
                                      const Recorte* recorte) const {
    const auto nombrado = [&](const std::string& nombre) {
        return std::find(orden.begin(), orden.end(), nombre) != orden.end();
    };
    // Names in `orden` come first, each drawing its mesh and then its set of the same name. The
    // unnamed meshes and sets follow in map order. The pre-pass and the scene both go through
    // here, so their orders agree.
    for (const std::string& nombre : orden) {
        if (const auto m = mallas.find(nombre); m != mallas.end())
            dibujar_malla(pase, mallas_tubo, mallas_detalle, nombre, m->second);
        const auto s = piezas.find(nombre);
        if (s != piezas.end() && s->second.modo == MODO_ESCENA)
            dibujar_conjunto(pase, piezas_tubo, piezas_detalle, recorte, 0, nombre, s->second);
    }
    for (const auto& [nombre, m] : mallas)
        if (!nombrado(nombre)) dibujar_malla(pase, mallas_tubo, mallas_detalle, nombre, m);
    for (const auto& [nombre, s] : piezas)
        if (s.modo == MODO_ESCENA && !nombrado(nombre))
            dibujar_conjunto(pase, piezas_tubo, piezas_detalle, recorte, 0, nombre, s);
}

std::optional<Recorte>
Renderizador::recortar(const Gpu& gpu,
                       const std::array<VistaRecorte, VISTAS_RECORTE>& vistas) const {
    constexpr std::size_t NIVELES = CELDAS_GRUESAS.size();
    Recorte r;
    std::vector<piezas::Instancia> todas;
    std::array<std::vector<piezas::Instancia>, NIVELES> gruesas;
    // All views and sets share one instance vector, and each set's ranges are offsets into it.
    for (std::size_t vista = 0; vista < VISTAS_RECORTE; ++vista) {
        const VistaRecorte& vr = vistas[vista];
        for (const auto& [nombre, s] : piezas) {
            if (s.modo != MODO_ESCENA) continue;
            const auto k = kits.find(s.kit);
            if (k == kits.end()) continue;
            const KitGpu& kit = k->second;
            const std::size_t n = s.tramos.size();
            std::vector<Tramo>& tramos = r.tramos[nombre][vista];
            // Per set and view there are n full ranges, then n more per coarse level, all empty
            // until filled.
            tramos.assign((1 + NIVELES) * n, Tramo{});
            // Per variant: the full copies straight into `todas`, the coarse ones gathered per
            // level and appended, level after level, after every full range of this set.
            std::vector<Tramo> rangos_gruesos(NIVELES * n);
            for (auto& g : gruesas) g.clear();
            for (std::size_t v = 0; v < n; ++v) {
                const auto desde = std::uint32_t(todas.size());
                std::array<std::uint32_t, NIVELES> desde_grueso;
                for (std::size_t l = 0; l < NIVELES; ++l)
                    desde_grueso[l] = std::uint32_t(gruesas[l].size());
                const bool hay = v < kit.variantes.size() && kit.variantes[v].cuenta > 0;
                // Coarse copies are considered only with copias_gruesas on and a positive pixel
                // size.
                const bool puede = hay && copias_gruesas && vr.pixel > 0.0f;
                for (std::uint32_t i = s.tramos[v].desde;
                     hay && i < s.tramos[v].hasta && i < s.lista.size(); ++i) {
                    const piezas::Instancia& p = s.lista[i];
                    const glm::vec4 e = esfera_colocada(kit.variantes[v].esfera, p);
                    // The full variant's sphere decides visibility for every level.
                    if (!esfera_visible(vr.matriz, glm::vec3(e), e.w, vr.perspectiva)) continue;
                    // The coarsest level whose moves stay under the bound, if any.
                    std::size_t nivel = NIVELES;
                    if (puede) {
                        // Perspective views measure from the eye to the sphere's near side, while
                        // other views use 1. The bound is PIXELES_GRUESA pixels at that distance.
                        const float lejos =
                            vr.perspectiva ? glm::length(glm::vec3(e) - vr.ojo) - e.w : 1.0f;
                        const float cota = PIXELES_GRUESA * vr.pixel * lejos;
                        // Levels are tried coarsest first, and the first whose largest scaled
                        // error is under the bound wins. If the sphere reaches the eye (lejos ≤ 0)
                        // or no level passes, the full variant is used.
                        for (std::size_t l = NIVELES; lejos > 0.0f && l-- > 0;) {
                            const std::size_t j = l * kit.variantes.size() + v;
                            if (j >= kit.errores.size()) continue;
                            const glm::vec3 mueve = kit.errores[j] * glm::abs(p.escala);
                            if (std::max(mueve.x, std::max(mueve.y, mueve.z)) < cota) {
                                nivel = l;
                                break;
                            }
                        }
                    }
                    (nivel < NIVELES ? gruesas[nivel] : todas).push_back(p);
                }
                tramos[v] = {desde, std::uint32_t(todas.size())};
                for (std::size_t l = 0; l < NIVELES; ++l)
                    rangos_gruesos[l * n + v] = {desde_grueso[l], std::uint32_t(gruesas[l].size())};
            }
            // This set's coarse instances are appended level by level, and their ranges are
            // shifted by the position where each level starts.
            for (std::size_t l = 0; l < NIVELES; ++l) {
                const auto base = std::uint32_t(todas.size());
                todas.insert(todas.end(), gruesas[l].begin(), gruesas[l].end());
                for (std::size_t v = 0; v < n; ++v)
                    tramos[(1 + l) * n + v] = {base + rangos_gruesos[l * n + v].desde,
                                               base + rangos_gruesos[l * n + v].hasta};
            }
        }
    }
    // With no scene-mode set that has a kit, there is no cut at all.
    if (r.tramos.empty()) return std::nullopt;
    // Vulkan has no empty buffers; with nothing in view every range is empty and none is read.
    if (!todas.empty())
        r.instancias = gpu.dispositivo.crear_bufer_con("instancias_vistas", UsoBufer::Vertices,
                                                       bytes_de(todas));
    return r;
}

} // namespace motor::render
