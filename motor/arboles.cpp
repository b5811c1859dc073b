#include "motor/arboles.hpp"

#include <array>

namespace motor::arboles {

using namespace gpu;

ArbolesGpu ArbolesGpu::nuevo(const Gpu& gpu) {
    ArbolesGpu a;
    const std::array<std::uint16_t, 6> cuadrado{0, 1, 2, 0, 2, 3};
    a.cuadrado = gpu.dispositivo.crear_bufer_con(
        "cuadrado", UsoBufer::Indices, bytes_de(std::span<const std::uint16_t>(cuadrado)));
    return a;
}

void ArbolesGpu::poner(const Gpu& gpu, const Arboles& a) {
    const Dispositivo& d = gpu.dispositivo;
    corteza.reset();
    num_corteza = 0;
    if (!a.corteza.empty() && !a.corteza_indices.empty()) {
        corteza = Buferes{
            d.crear_bufer_con("corteza", UsoBufer::Vertices, bytes_de(a.corteza)),
            d.crear_bufer_con("corteza_indices", UsoBufer::Indices, bytes_de(a.corteza_indices))};
        num_corteza = std::uint32_t(a.corteza_indices.size());
    }
    nucleo.reset();
    num_nucleo = 0;
    if (!a.nucleo.empty() && !a.nucleo_indices.empty()) {
        nucleo = Buferes{
            d.crear_bufer_con("nucleo", UsoBufer::Vertices, bytes_de(a.nucleo)),
            d.crear_bufer_con("nucleo_indices", UsoBufer::Indices, bytes_de(a.nucleo_indices))};
        num_nucleo = std::uint32_t(a.nucleo_indices.size());
    }
    tarjetas.reset();
    num_tarjetas = 0;
    if (!a.tarjetas.empty()) {
        tarjetas = d.crear_bufer_con("tarjetas", UsoBufer::Vertices, bytes_de(a.tarjetas));
        num_tarjetas = std::uint32_t(a.tarjetas.size());
    }
}

std::optional<std::string>
ArbolesGpu::poner_textura(const Gpu& gpu, const FormaGrupo& forma,
                          std::span<const std::vector<std::uint8_t>> niveles) {
    if (niveles.empty()) return "la textura de las hojas no tiene ningún nivel";
    std::uint32_t lado = 0;
    while (std::size_t{4} * (lado + 1) * (lado + 1) <= niveles.front().size()) ++lado;
    const Dispositivo& d = gpu.dispositivo;
    if (lado == 0 || niveles.size() > 32 || (lado >> (niveles.size() - 1)) == 0 ||
        lado > d.limites().textura_2d)
        return "la textura de las hojas tiene un nivel de tamaño equivocado";
    for (std::size_t m = 0; m < niveles.size(); ++m) {
        const std::size_t l = lado >> m;
        if (niveles[m].size() != 4 * l * l)
            return "la textura de las hojas tiene un nivel de tamaño equivocado";
    }
    const Textura t = d.crear_textura({"hojas",
                                       {lado, lado, 1},
                                       std::uint32_t(niveles.size()),
                                       1,
                                       Formato::Rgba8UnormSrgb,
                                       UsoTextura::CopiaDestino | UsoTextura::Muestreo,
                                       {}});
    for (std::uint32_t m = 0; m < niveles.size(); ++m) {
        const std::uint32_t l = lado >> m;
        gpu.cola.escribir_textura({t, m, 0, 0, 0}, niveles[m], {0, 4 * l, l}, {l, l, 1});
    }
    DescripcionMuestreador dm;
    dm.etiqueta = "hojas";
    dm.ampliar = dm.reducir = dm.mip = Filtro::Lineal;
    dm.anisotropia = 4;
    grupo_hojas =
        d.crear_grupo({"hojas", forma, {{0, t.crear_vista()}, {1, d.crear_muestreador(dm)}}});
    return std::nullopt;
}

} // namespace motor::arboles
