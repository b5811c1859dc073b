/*
 * Builds the bind group of the detail texture array from levels held on the CPU. It infers the
 * side from the first level's byte count and checks every layer against that side, that level
 * count and the device limits. It then uploads each level of each layer through queue writes and
 * pairs a 2D-array view with a repeating linear sampler.
 */
#include "motor/detalle_gpu.hpp"

namespace motor::detalle {

using namespace gpu;

Resultado<Grupo> grupo(const Gpu& gpu, const FormaGrupo& forma,
                       std::span<const std::vector<std::vector<std::uint8_t>>> capas) {
    if (capas.empty() || capas.front().empty()) return Fallo{"el detalle no tiene ninguna capa"};
    const std::size_t niveles = capas.front().size();
    // The side of level 0 from its byte count: 4 bytes a texel, square.
    std::uint32_t lado = 0;
    while (std::size_t{4} * (lado + 1) * (lado + 1) <= capas.front().front().size()) ++lado;
    // The count must be an exact square and the smallest level at least one texel: side 512 allows
    // up to 10 levels, since 512 >> 9 = 1 and 512 >> 10 = 0. The level count is checked first, so
    // the shift stays under 32.
    if (lado == 0 || std::size_t{4} * lado * lado != capas.front().front().size() || niveles > 32 ||
        (lado >> (niveles - 1)) == 0)
        return Fallo{"el detalle tiene un nivel de tamaño equivocado"};
    for (const auto& capa : capas) {
        if (capa.size() != niveles) return Fallo{"las capas del detalle, con los mismos niveles"};
        for (std::size_t m = 0; m < niveles; ++m) {
            const std::size_t l = lado >> m;
            if (capa[m].size() != 4 * l * l)
                return Fallo{"el detalle tiene un nivel de tamaño equivocado"};
        }
    }
    const Dispositivo& d = gpu.dispositivo;
    if (lado > d.limites().textura_2d || capas.size() > d.limites().capas_textura)
        return Fallo{"el detalle es más grande de lo que la GPU admite"};
    const Textura t = d.crear_textura({"detalle",
                                       {lado, lado, std::uint32_t(capas.size())},
                                       std::uint32_t(niveles),
                                       1,
                                       Formato::Rgba8Unorm,
                                       UsoTextura::CopiaDestino | UsoTextura::Muestreo,
                                       {},
                                       false}); // every level is written below
    for (std::uint32_t n = 0; n < capas.size(); ++n) {
        for (std::uint32_t m = 0; m < niveles; ++m) {
            const std::uint32_t l = lado >> m;
            gpu.cola.escribir_textura({t, m, 0, 0, n}, capas[n][m], {0, 4 * l, l}, {l, l, 1});
        }
    }
    DescripcionMuestreador dm;
    dm.etiqueta = "detalle";
    dm.u = dm.v = Borde::Repetir;
    dm.ampliar = dm.reducir = dm.mip = Filtro::Lineal;
    dm.anisotropia = 8;
    const Muestreador s = d.crear_muestreador(dm);
    // The array view is forced because a one-layer texture would otherwise get a plain 2D view.
    const Vista v = t.crear_vista({"detalle", Formato::Indefinido, Dimension::D2Array});
    return d.crear_grupo({"detalle", forma, {{0, v}, {1, s}}});
}

} // namespace motor::detalle
