// The renderer's uploads (each replaces or removes one group) and the two draw operations the
// frame's passes share.
#include "motor/detalle_gpu.hpp"
#include "motor/render.hpp"

#include <algorithm>

namespace motor::render {

using namespace gpu;

void Renderizador::poner_malla(const Gpu& gpu, const std::string& nombre, const malla::Malla& m) {
    invalidar_sombras();
    if (m.indices.empty()) {
        mallas.erase(nombre);
        return;
    }
    const Dispositivo& d = gpu.dispositivo;
    mallas[nombre] =
        MallaGpu{d.crear_bufer_con("vertices", UsoBufer::Vertices, bytes_de(m.vertices)),
                 d.crear_bufer_con("indices", UsoBufer::Indices, bytes_de(m.indices)),
                 std::uint32_t(m.indices.size())};
}

void Renderizador::poner_kit(const Gpu& gpu, const std::string& nombre, const piezas::Kit& kit) {
    invalidar_sombras();
    std::vector<malla::Vertice> vertices;
    std::vector<std::uint32_t> indices;
    KitGpu k;
    for (const malla::Malla& m : kit.mallas) {
        k.variantes.push_back({std::uint32_t(indices.size()), std::uint32_t(m.indices.size()),
                               std::int32_t(vertices.size())});
        vertices.insert(vertices.end(), m.vertices.begin(), m.vertices.end());
        indices.insert(indices.end(), m.indices.begin(), m.indices.end());
    }
    // Vulkan has no empty buffers: a kit of empty variants keeps one zero index and draws nothing.
    if (vertices.empty()) vertices.push_back({});
    if (indices.empty()) indices.push_back(0);
    const Dispositivo& d = gpu.dispositivo;
    k.vertices = d.crear_bufer_con("vertices", UsoBufer::Vertices, bytes_de(vertices));
    k.indices = d.crear_bufer_con("indices", UsoBufer::Indices, bytes_de(indices));
    kits[nombre] = std::move(k);
}

std::optional<std::string> Renderizador::poner_piezas(const Gpu& gpu, const std::string& nombre,
                                                      const std::string& kit,
                                                      std::span<const piezas::Pieza> lista,
                                                      std::uint8_t modo) {
    const auto k = kits.find(kit);
    if (k == kits.end()) return "no hay ningún kit «" + kit + "»";
    invalidar_sombras();
    const std::size_t n = k->second.variantes.size();
    if (lista.empty() || n == 0) {
        piezas.erase(nombre);
        return std::nullopt;
    }
    // Counting sort by variant, stable in list order.
    std::vector<std::uint32_t> cuantas(n + 1, 0);
    for (const piezas::Pieza& p : lista) ++cuantas[p.variante % n + 1];
    for (std::size_t v = 1; v <= n; ++v) cuantas[v] += cuantas[v - 1];
    PiezasGpu s;
    s.kit = kit;
    s.modo = modo;
    s.tramos.resize(n);
    for (std::size_t v = 0; v < n; ++v) s.tramos[v] = {cuantas[v], cuantas[v + 1]};
    std::vector<piezas::Instancia> instancias(lista.size());
    for (const piezas::Pieza& p : lista)
        instancias[cuantas[p.variante % n]++] = piezas::Instancia::de(p);
    s.instancias =
        gpu.dispositivo.crear_bufer_con("instancias", UsoBufer::Vertices, bytes_de(instancias));
    piezas[nombre] = std::move(s);
    return std::nullopt;
}

void Renderizador::poner_suelo(const Gpu& gpu, const malla::Malla& m, std::uint32_t celdas, float x,
                               float z, float lado) {
    invalidar_sombras();
    const Dispositivo& d = gpu.dispositivo;
    SueloGpu s;
    s.area = {x, z, lado, 0.0f};
    s.celdas = std::clamp<std::uint32_t>(celdas, 1, d.limites().textura_2d);
    s.mascara = d.crear_textura({"mascara_suelo",
                                 {s.celdas, s.celdas, 1},
                                 1,
                                 1,
                                 Formato::Rg8Unorm,
                                 UsoTextura::CopiaDestino | UsoTextura::Muestreo,
                                 {}});
    if (!m.indices.empty()) {
        s.vertices = d.crear_bufer_con("vertices", UsoBufer::Vertices, bytes_de(m.vertices));
        s.indices = d.crear_bufer_con("indices", UsoBufer::Indices, bytes_de(m.indices));
        s.cuenta = std::uint32_t(m.indices.size());
    }
    suelo = std::move(s);
    rehacer_grupo_marco(gpu);
}

void Renderizador::pintar_suelo(const Gpu& gpu, std::span<const std::uint8_t> caminos,
                                std::span<const std::uint8_t> ocupado, std::uint32_t x0,
                                std::uint32_t z0, std::uint32_t x1, std::uint32_t z1) {
    if (!suelo) return;
    const std::uint32_t n = suelo->celdas;
    x1 = std::min(x1, n);
    z1 = std::min(z1, n);
    if (x0 >= x1 || z0 >= z1) return;
    const std::uint32_t ancho = x1 - x0;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::size_t{2} * ancho * (z1 - z0));
    const auto leer = [](std::span<const std::uint8_t> g, std::size_t i) -> std::uint8_t {
        return i < g.size() ? g[i] : 0;
    };
    for (std::uint32_t z = z0; z < z1; ++z) {
        for (std::uint32_t x = x0; x < x1; ++x) {
            const std::size_t i = std::size_t{x} + std::size_t{z} * n;
            bytes.push_back(leer(caminos, i));
            bytes.push_back(leer(ocupado, i));
        }
    }
    gpu.cola.escribir_textura({suelo->mascara, 0, x0, z0, 0}, bytes, {0, 2 * ancho, 0},
                              {ancho, z1 - z0, 1});
}

void Renderizador::poner_hierba(const Gpu& gpu, std::optional<hierba::Prado> prado) {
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

void Renderizador::dibujar_mallas_con(PaseRender& pase, const TuboRender& tubo,
                                      const TuboRender* con_detalle) const {
    for (const auto& [nombre, m] : mallas) {
        if (con_detalle && grupo_detalle && detalles.contains(nombre)) {
            pase.fijar_tubo(*con_detalle);
            pase.fijar_grupo(1, *grupo_detalle);
        } else {
            pase.fijar_tubo(tubo);
        }
        pase.fijar_vertices(0, m.vertices);
        pase.fijar_indices(m.indices, FormatoIndice::Uint32);
        pase.dibujar_indexado(m.cuenta);
    }
}

void Renderizador::dibujar_piezas_con(PaseRender& pase, const TuboRender& tubo,
                                      const TuboRender* con_detalle, std::uint8_t modo) const {
    for (const auto& [nombre, s] : piezas) {
        if (s.modo != modo) continue;
        const auto k = kits.find(s.kit);
        if (k == kits.end()) continue;
        if (con_detalle && grupo_detalle && detalles.contains(s.kit)) {
            pase.fijar_tubo(*con_detalle);
            pase.fijar_grupo(1, *grupo_detalle);
        } else {
            pase.fijar_tubo(tubo);
        }
        pase.fijar_vertices(0, k->second.vertices);
        pase.fijar_indices(k->second.indices, FormatoIndice::Uint32);
        pase.fijar_vertices(1, s.instancias);
        const std::size_t n = std::min(k->second.variantes.size(), s.tramos.size());
        for (std::size_t v = 0; v < n; ++v) {
            const Tramo t = s.tramos[v];
            const Variante& var = k->second.variantes[v];
            if (t.hasta <= t.desde || var.cuenta == 0) continue;
            pase.dibujar_indexado(var.cuenta, t.hasta - t.desde, var.primer_indice,
                                  var.base_vertice, t.desde);
        }
    }
}

} // namespace motor::render
