/*
 * Builds the grass pipelines and one meadow's buffers, then drives them each frame in a fixed
 * order. `preparar` uploads the per-level tile lists and resets the workgroup header and the draw
 * arguments. `contar` and `calcular` then dispatch the same grid for each non-empty level, and
 * `dibujar` issues the indirect draw whose instance count the compute work wrote. `cuantas` ties
 * `preparar` to those dispatches; `dibujada` and `leer_matas` read results back afterwards.
 */
#include "motor/hierba_gpu.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

namespace motor::hierba {

using namespace gpu;

TubosHierba TubosHierba::nuevos(const Dispositivo& d, const FormaGrupo& marco,
                                const Modulo& calcular, const Modulo& contar, const Modulo& sumar,
                                const Modulo& vs, const Modulo& fs) {
    TubosHierba t;
    t.forma_calculo = d.crear_forma_grupo({"hierba_calculo",
                                           {{0, Etapa::Calculo, Recurso::AlmacenLectura},
                                            {1, Etapa::Calculo, Recurso::Almacen},
                                            {2, Etapa::Calculo, Recurso::Almacen},
                                            {3, Etapa::Calculo, Recurso::Almacen}}});
    t.forma_dibujo =
        d.crear_forma_grupo({"hierba_dibujo", {{0, Etapa::Vertice, Recurso::AlmacenLectura}}});
    // All three compute pipelines share this layout, so the per-level groups built from
    // `forma_calculo` in `nueva` fit any of them.
    const FormaTubo forma = d.crear_forma_tubo({"hierba_matas", {marco, t.forma_calculo}});
    t.calculo = d.crear_tubo_calculo({"hierba_matas", forma, calcular});
    t.contar = d.crear_tubo_calculo({"hierba_contar", forma, contar});
    t.sumar = d.crear_tubo_calculo({"hierba_sumar", forma, sumar});
    DescripcionTuboRender r;
    r.etiqueta = "hierba";
    r.forma = d.crear_forma_tubo({"hierba", {marco, t.forma_dibujo}});
    r.vertice = vs;
    r.fragmento = fs;
    r.recortar = Cara::Ninguna;
    r.profundidad = EstadoProfundidad{Formato::Depth32Float, true, Comparacion::Mayor};
    r.muestras = 4;
    r.destinos = {{Formato::Rgba16Float}};
    t.dibujo = d.crear_tubo_render(r);
    return t;
}

HierbaGpu HierbaGpu::nueva(const Gpu& gpu, const TubosHierba& tubos, glm::vec4 area,
                           glm::vec3 prado) {
    const Dispositivo& d = gpu.dispositivo;
    HierbaGpu h;
    h.area = area;
    h.prado = prado;
    // Neither zero-filled: each frame's compute passes write the workgroup records and the tufts
    // before anything reads them (the vertex stage drops instances past the list's room).
    h.matas = d.crear_bufer({"matas", std::uint64_t{MAX_MATAS} * BYTES_MATA,
                             UsoBufer::Almacen | UsoBufer::CopiaOrigen, false});
    h.grupos = d.crear_bufer(
        {"hierba_grupos", bytes_grupos(), UsoBufer::Almacen | UsoBufer::CopiaDestino, false});
    // Indirect for the draw, storage for the compute writes, copy destination for the reset in
    // `preparar`, copy source for the read-back in `dibujada`.
    h.argumentos = d.crear_bufer(
        {"hierba_argumentos", BYTES_ARGUMENTOS,
         UsoBufer::Indirecto | UsoBufer::Almacen | UsoBufer::CopiaOrigen | UsoBufer::CopiaDestino});
    for (std::size_t l = 0; l < NIVELES; ++l) {
        h.teselas[l] = d.crear_bufer(
            {"teselas_hierba", BYTES_LISTA, UsoBufer::CopiaDestino | UsoBufer::Almacen});
        // Each level gets its own tile list and group, but all of them share the tuft list, the
        // arguments and the workgroup record, so a level's dispatch only swaps group 1.
        h.grupos_calculo[l] = d.crear_grupo({"hierba_calculo",
                                             tubos.forma_calculo,
                                             {{0, TramoBufer{h.teselas[l]}},
                                              {1, TramoBufer{h.matas}},
                                              {2, TramoBufer{h.argumentos}},
                                              {3, TramoBufer{h.grupos}}}});
    }
    // 64 tufts of 105 indices make 6720 entries over 64 × 49 = 3136 vertices, which fits 16-bit
    // indices.
    h.indices = d.crear_bufer_con("mata", UsoBufer::Indices, bytes_de(indices_instancia()));
    h.grupo_dibujo =
        d.crear_grupo({"hierba_dibujo", tubos.forma_dibujo, {{0, TramoBufer{h.matas}}}});
    return h;
}

void HierbaGpu::preparar(const Gpu& gpu, const glm::mat4& vista_proyeccion, glm::vec3 ojo) {
    const Teselas t = teselas_visibles(vista_proyeccion, ojo, area);
    std::vector<std::uint32_t> palabras;
    std::uint32_t primer_grupo = 0;
    for (std::size_t l = 0; l < NIVELES; ++l) {
        // Empty levels are stored as 0 too; that is how `contar` and `calcular` know to skip them.
        cuantas[l] = std::uint32_t(t[l].size());
        if (t[l].empty()) continue;
        palabras.assign({matas_de_nivel(l), std::uint32_t(l), cuantas[l], primer_grupo});
        // Levels take consecutive workgroup ranges. A level-0 list of 10 tiles is 20480 tufts, or
        // 320 workgroups, so the next non-empty level starts at 320.
        primer_grupo += grupos_del_nivel(l, cuantas[l]);
        for (const glm::ivec2 p : t[l]) {
            palabras.push_back(std::uint32_t(p.x));
            palabras.push_back(std::uint32_t(p.y));
        }
        gpu.cola.escribir_bufer(teselas[l], 0, bytes_de(std::span<const std::uint32_t>(palabras)));
    }
    const std::array<std::uint32_t, 4> g{primer_grupo, 0, 0, 0};
    gpu.cola.escribir_bufer(grupos, 0, bytes_de(std::span<const std::uint32_t>(g)));
    // Both the instance count and the trailing tuft counter start at 0, so when `contar` records
    // nothing the draw shows no grass.
    const std::array<std::uint32_t, 6> a{num_indices, 0, 0, 0, 0, 0};
    gpu.cola.escribir_bufer(argumentos, 0, bytes_de(std::span<const std::uint32_t>(a)));
}

std::array<std::uint32_t, 2> grupos_de(std::uint64_t invocaciones) {
    const std::uint64_t g = (invocaciones + 63) / 64;
    // y is the number of rows that keeps x at or below 65535. For 2048 level-0 tiles, 4194304
    // invocations give g = 65536, y = 2 and x = 32768.
    const std::uint64_t y = std::max<std::uint64_t>((g + 65534) / 65535, 1);
    return {std::uint32_t((g + y - 1) / y), std::uint32_t(y)};
}

std::uint32_t grupos_del_nivel(std::size_t nivel, std::uint32_t teselas) {
    const auto g = grupos_de(std::uint64_t{teselas} * std::max(matas_de_nivel(nivel), 1u));
    // The padded grid x × y can exceed ceil(invocations / 64); it is what the dispatches launch
    // and what `preparar` reserves.
    return g[0] * g[1];
}

std::uint64_t bytes_grupos() {
    std::uint64_t n = 0;
    // Every level at MAX_TESELAS sums to 130560 workgroups, so the record is 16 + 16 × 130560 =
    // 2088976 bytes and holds any frame's ranges.
    for (std::size_t l = 0; l < NIVELES; ++l) n += grupos_del_nivel(l, MAX_TESELAS);
    return 16 + 16 * n;
}

void HierbaGpu::contar(Codificador& c, const TubosHierba& tubos, const Grupo& marco,
                       std::optional<EscriturasMarcas> marcas) const {
    // With no tiles the pass is never begun, and `alguno` below is reached only after some level
    // has set it.
    if (std::all_of(cuantas.begin(), cuantas.end(), [](std::uint32_t n) { return n == 0; })) return;
    PaseCalculo pase = c.empezar_pase_calculo({"hierba_contar", std::move(marcas)});
    pase.fijar_tubo(tubos.contar);
    pase.fijar_grupo(0, marco);
    const Grupo* alguno = nullptr;
    for (std::size_t l = 0; l < NIVELES; ++l) {
        if (cuantas[l] == 0) continue;
        pase.fijar_grupo(1, grupos_calculo[l]);
        const auto g = grupos_de(std::uint64_t{cuantas[l]} * std::max(matas_de_nivel(l), 1u));
        pase.despachar(g[0], g[1]);
        alguno = &grupos_calculo[l];
    }
    pase.fijar_tubo(tubos.sumar);
    pase.fijar_grupo(0, marco);
    // Every level's group binds the same tuft list, arguments and workgroup record, so the last
    // non-empty one serves the single summing workgroup.
    pase.fijar_grupo(1, *alguno);
    pase.despachar(1);
}

void HierbaGpu::calcular(Codificador& c, const TuboCalculo& tubo, const Grupo& marco,
                         std::optional<EscriturasMarcas> marcas) const {
    PaseCalculo pase = c.empezar_pase_calculo({"hierba_matas", std::move(marcas)});
    pase.fijar_tubo(tubo);
    pase.fijar_grupo(0, marco);
    for (std::size_t l = 0; l < NIVELES; ++l) {
        if (cuantas[l] == 0) continue;
        pase.fijar_grupo(1, grupos_calculo[l]);
        const auto g = grupos_de(std::uint64_t{cuantas[l]} * std::max(matas_de_nivel(l), 1u));
        pase.despachar(g[0], g[1]);
    }
}

void HierbaGpu::dibujar(PaseRender& pase, const TubosHierba& tubos) const {
    pase.fijar_tubo(tubos.dibujo);
    pase.fijar_grupo(1, grupo_dibujo);
    // The 16-bit format matches `indices_instancia`. The indirect draw reads the first five
    // argument words and leaves the tuft count in the sixth alone.
    pase.fijar_indices(indices, FormatoIndice::Uint16);
    pase.dibujar_indexado_indirecto(argumentos, 0);
}

Recuento HierbaGpu::dibujada(const Gpu& gpu) const {
    const std::vector<std::uint8_t> b = leer_bufer(
        gpu, argumentos,
        {"no se ha podido leer la hierba", "la GPU no ha terminado", "hierba sin mapear"});
    std::uint32_t matas = 0;
    // Byte 20 is the sixth word: every kept tuft, including those past the list's room. A short
    // read leaves it at 0.
    if (b.size() >= 24) std::memcpy(&matas, b.data() + 20, 4);
    return recuento(cuantas, matas);
}

std::vector<std::uint8_t> HierbaGpu::leer_matas(const Gpu& gpu, std::uint32_t n) const {
    std::vector<std::uint8_t> b = leer_bufer(
        gpu, matas,
        {"no se ha podido leer la hierba", "la GPU no ha terminado", "hierba sin mapear"});
    // Clamps to MAX_MATAS records and to the bytes actually read; asking for 300000 returns at
    // most 262144 × 64 bytes.
    b.resize(std::min<std::uint64_t>(b.size(), std::uint64_t{std::min(n, MAX_MATAS)} * BYTES_MATA));
    return b;
}

} // namespace motor::hierba
