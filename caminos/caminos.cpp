/*
 * Implements the path grid whose layout the header fixes. nuevo sizes and centres it, en reads it
 * bilinearly, pintar stamps one soft dab inside a clipped square of cells, and zona scans it for
 * the bounding rectangle of painted cells. Every method maps ground metres to cells through
 * origen_x, origen_z and celda, and addresses the bytes as row iz, column ix.
 */
#include "caminos/caminos.hpp"

#include "motor/mates.hpp"

#include <algorithm>
#include <cmath>

namespace caminos {

using motor::mates::a_u32;

Caminos Caminos::nuevo(float tamano, float celda) {
    Caminos c;
    c.celda = celda;
    // For the world grid 160 / 0.125 gives exactly 1280.
    const float cociente = std::ceil(tamano / celda);
    // When the check fails, lado stays 0 and celdas below is sized to nothing.
    if (std::isfinite(celda) && celda > 0.0f && std::isfinite(cociente))
        c.lado = std::min(a_u32(cociente), LADO_MAXIMO);
    c.celdas.assign(static_cast<std::size_t>(c.lado) * c.lado, 0);
    // The origin comes from lado, not tamano, so the grid is centred on its own rounded-up extent.
    // For nuevo(1, 0.3) that is 4 cells and an origin of -0.6. For the world it is -80.
    c.origen_x = celda * static_cast<float>(c.lado) * -0.5f;
    c.origen_z = c.origen_x;
    return c;
}

float Caminos::en(float x, float z) const {
    // The −0.5 makes an integer fx fall on a cell centre, so exactly on a centre the read is that
    // one cell.
    const float fx = (x - origen_x) / celda - 0.5f;
    const float fz = (z - origen_z) / celda - 0.5f;
    // Beyond these bounds all four cells lie off the grid (NaN fails them too); within them the
    // cell indices fit an int32.
    const float n = static_cast<float>(lado);
    if (!(fx >= -1.0f && fx < n && fz >= -1.0f && fz < n)) return 0.0f;
    const float px = std::floor(fx), pz = std::floor(fz);
    const auto i = static_cast<std::int32_t>(px), j = static_cast<std::int32_t>(pz);
    // Neighbours off the grid read 0, which gives the fade at the edge.
    const auto c = [&](std::int32_t a, std::int32_t b) {
        if (a < 0 || b < 0 || a >= static_cast<std::int32_t>(lado) ||
            b >= static_cast<std::int32_t>(lado))
            return 0.0f;
        return static_cast<float>(
                   celdas[static_cast<std::size_t>(b) * lado + static_cast<std::size_t>(a)]) /
               255.0f;
    };
    // Fractional weights. Halfway between a 255 cell and a 51 cell, 0.5·1 + 0.5·0.2 = 0.6.
    const float tx = fx - px, tz = fz - pz;
    return (1.0f - tz) * ((1.0f - tx) * c(i, j) + tx * c(i + 1, j)) +
           tz * ((1.0f - tx) * c(i, j + 1) + tx * c(i + 1, j + 1));
}

std::optional<Rectangulo> Caminos::pintar(bool borrar, float x, float z, float r) {
    if (!(r > 0.0f && std::isfinite(r) && std::isfinite(x) && std::isfinite(z)))
        return std::nullopt;
    // Saturating conversions: a square reaching past the grid, or past any integer, is clipped.
    const auto desde = [&](float v, float origen) {
        // Low edge of the brush square, floored and held at column 0.
        return a_u32(std::max(std::floor((v - r - origen) / celda), 0.0f));
    };
    const auto hasta = [&](float v, float origen) {
        // High edge, ceiled and held at lado, so an end index never exceeds the grid.
        return std::min(a_u32(std::ceil((v + r - origen) / celda)), lado);
    };
    const std::uint32_t x0 = desde(x, origen_x), x1 = hasta(x, origen_x);
    const std::uint32_t z0 = desde(z, origen_z), z1 = hasta(z, origen_z);
    // A brush wholly off one side of the grid leaves an empty square here.
    if (!(x1 > x0 && z1 > z0)) return std::nullopt;

    constexpr float BORDE = 1.0f - 0.6f; // 0.39999998: the rim's width as a fraction of r
    for (std::uint32_t iz = z0; iz < z1; ++iz) {
        const float dz = z - (origen_z + celda * (static_cast<float>(iz) + 0.5f));
        std::uint8_t* fila = celdas.data() + static_cast<std::size_t>(iz) * lado;
        for (std::uint32_t ix = x0; ix < x1; ++ix) {
            const float dx = x - (origen_x + celda * (static_cast<float>(ix) + 0.5f));
            const float d = std::sqrt(dx * dx + dz * dz);
            // t is 0 inside 0.6·r and 1 at r or beyond.
            const float t = motor::mates::acotar((d / r - 0.6f) / BORDE, 0.0f, 1.0f);
            const float w = 1.0f - t * t * (3.0f - 2.0f * t);
            // At t = 0.5, w = 0.5 and 127.5 rounds to 128.
            const auto v = static_cast<std::uint8_t>(std::min(std::round(255.0f * w), 255.0f));
            std::uint8_t& b = fila[ix];
            // Taking max or min means repeating the same dab changes nothing, and erasing never
            // raises a cell.
            b = borrar ? std::min(b, static_cast<std::uint8_t>(255 - v)) : std::max(b, v);
        }
    }
    return Rectangulo{x0, z0, x1, z1};
}

std::optional<std::pair<glm::vec2, glm::vec2>> Caminos::zona() const {
    std::uint32_t xmin = lado, xmax = 0, zmin = lado, zmax = 0;
    bool alguna = false;
    // Rows run in increasing iz, so the first row with paint is zmin and the last one seen is
    // zmax.
    for (std::uint32_t iz = 0; iz < lado; ++iz) {
        const std::uint8_t* fila = celdas.data() + static_cast<std::size_t>(iz) * lado;
        const std::uint8_t* fin = fila + lado;
        const std::uint8_t* primera =
            std::find_if(fila, fin, [](std::uint8_t b) { return b != 0; });
        if (primera == fin) continue;
        const auto ultima =
            std::find_if(std::make_reverse_iterator(fin), std::make_reverse_iterator(fila),
                         [](std::uint8_t b) { return b != 0; });
        const auto a = static_cast<std::uint32_t>(primera - fila);
        // The reverse iterator's base points one past the last nonzero byte, hence the −1.
        const auto b = static_cast<std::uint32_t>(ultima.base() - fila) - 1;
        xmin = std::min(xmin, a);
        xmax = std::max(xmax, b);
        if (!alguna) zmin = iz;
        zmax = iz;
        alguna = true;
    }
    if (!alguna) return std::nullopt;
    // The +1 takes the high corner to the outer edge of the last painted cell.
    return std::pair{glm::vec2(origen_x + static_cast<float>(xmin) * celda,
                               origen_z + static_cast<float>(zmin) * celda),
                     glm::vec2(origen_x + static_cast<float>(xmax + 1) * celda,
                               origen_z + static_cast<float>(zmax + 1) * celda)};
}

} // namespace caminos
