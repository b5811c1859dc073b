// The stone kit "piedras": every stone a wall or a building lays is a piece naming one variant of
// this list. Each variant is a dressed stone (a block cut by tilted faces, bevels and corner chips,
// its edges rounded), coloured per vertex and scaled into the unit box so that a piece's `escala`
// is its size in metres.
//
// The order of the variants is a contract with the generators that pick them by number:
//
//   0                 menudas  small stones (0.24 × 0.14 × 0.5)
//   menudas           4        wedges
//   menudas + 4       3        slabs (0.45 × 0.2 × 0.5)
//   menudas + 7       54       dressed block 0 (kinds whose `tosca` is false)
//   menudas + 61      54       dressed block 1 (kinds whose `tosca` is true)
//
// and inside a dressed block the offsets below (SILLAR ... DOVELA).
#pragma once

#include "motor/malla.hpp"
#include "motor/piezas.hpp"
#include "muros/azar.hpp"

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <span>
#include <vector>

namespace muros::kit {

// How a block is dressed: ranges are [lo, hi], integer ranges inclusive.
struct Talla {
    std::array<float, 2> redondeo;        // edge rounding radius, metres
    std::array<std::uint32_t, 2> biseles; // bevel cuts per face
    std::array<float, 2> angulo_bisel;    // bevel angle, degrees
    std::array<float, 2> hondo_bisel;     // bevel depth at the edge, metres
    std::array<std::uint32_t, 2> lascas;  // corner chips
    std::array<float, 2> hondo_lasca;     // chip depth, metres
    float inclinacion;                    // largest random tilt of a face, degrees
    float moteado;                        // strength of the brightness variation
    float pintas;                         // strength of the coloured patches; 0 turns them off
};
static_assert(sizeof(Talla) == 60);

// The six dressings of the kit.
inline constexpr Talla TALLA_MENUDA{
    {0.005f, 0.009f}, {1, 2}, {4, 12}, {0.004f, 0.012f}, {0, 2}, {0.01f, 0.03f}, 2.0f, 1.0f, 0.0f};
inline constexpr Talla TALLA_LOSA{
    {0.004f, 0.006f}, {0, 1}, {2, 5}, {0.002f, 0.005f}, {0, 1}, {0.008f, 0.02f}, 0.8f, 1.0f, 0.0f};
inline constexpr Talla TALLA_SILLAR{
    {0.012f, 0.018f}, {1, 2}, {3, 9}, {0.002f, 0.005f}, {0, 2}, {0.006f, 0.015f}, 0.5f, 1.0f, 0.0f};
inline constexpr Talla TALLA_HONDA{
    {0.012f, 0.018f}, {1, 2}, {3, 9}, {0.002f, 0.005f}, {0, 0}, {0.006f, 0.015f}, 0.5f, 1.0f, 0.0f};
inline constexpr Talla TALLA_PERPIANO{
    {0.016f, 0.024f}, {1, 2}, {3, 9}, {0.003f, 0.007f}, {0, 2}, {0.008f, 0.02f}, 0.8f, 1.0f, 0.0f};
inline constexpr Talla TALLA_TOSCA{
    {0.005f, 0.01f}, {1, 3}, {18, 35}, {0.006f, 0.02f}, {2, 4}, {0.015f, 0.035f}, 2.5f, 1.8f, 1.0f};

// The twelve voussoir tapers; two voussoirs are made for each, in this order.
inline constexpr std::array<float, 12> AHUSADOS{0.05f, 0.07f, 0.09f, 0.11f, 0.13f, 0.15f,
                                                0.17f, 0.19f, 0.21f, 0.23f, 0.25f, 0.27f};

// Families before the dressed blocks, counted from the number of small stones.
inline constexpr std::uint32_t MENUDA = 0;
inline constexpr std::uint32_t cuna_primera(std::uint32_t menudas) {
    return menudas;
}
inline constexpr std::uint32_t losa_primera(std::uint32_t menudas) {
    return menudas + 4;
}
// The first variant of the dressed block of a stone kind (`tosca` picks block 1).
inline constexpr std::uint32_t bloque(std::uint32_t menudas, bool tosca) {
    return menudas + 7 + (tosca ? 54u : 0u);
}
inline constexpr std::uint32_t TAMANO_BLOQUE = 54;
inline constexpr std::uint32_t variantes(std::uint32_t menudas) {
    return menudas + 115;
}

// Offsets inside a dressed block.
inline constexpr std::uint32_t SILLAR = 0;          // 8
inline constexpr std::uint32_t SILLAR_ALTO = 8;     // 4, standing
inline constexpr std::uint32_t SILLAR_TESTA = 12;   // 4, one flat x end: +x, −x, +x, −x
inline constexpr std::uint32_t SILLAR_HONDO = 16;   // 6, deep, no chips
inline constexpr std::uint32_t PERPIANO = 22;       // 6, through stones
inline constexpr std::uint32_t PERPIANO_LARGO = 28; // 2
inline constexpr std::uint32_t DOVELA = 30;         // 24, two per taper of AHUSADOS

// The whole kit: `menudas` + 115 variants, all drawn in order from one stream seeded with
// `semilla`. The world builds it with (16, 2026).
motor::piezas::Kit piedras(std::uint32_t menudas, std::uint64_t semilla);

// One dressed stone of block size `bruto`, scaled into the unit box. `testa` keeps the x end on the
// side of `extremo` (+1 or −1) flat and unchipped; `ahusado` > 0 tapers both x faces inwards going
// down (a voussoir, narrow side −y).
motor::malla::Malla tallada(azar::Azar& azar, glm::vec3 bruto, const Talla& talla, bool testa,
                            float extremo, float ahusado);

// A small stone whose height falls from full at −x to 12 % at +x, bottom kept flat.
motor::malla::Malla cuna(azar::Azar& azar);

// The block offset (DOVELA to DOVELA + 23) of a voussoir for the wanted taper: one of the two made
// with the nearest taper, picked by the low bit of exactly one draw. Add the block's first variant.
std::uint32_t dovela_para(azar::Azar& azar, float ahusado);

// Positions scaled and centred into the unit box; each axis spans exactly −0.5 to 0.5 (an axis of
// extent below 0.0001 is divided by 0.0001 about its centre). Normals are left alone.
motor::malla::Malla normalizar_caja(motor::malla::Malla malla);
// The same scaling in place, with normals transformed to match.
void normalizar_con_normales(std::span<motor::malla::Vertice> vertices);

// A closed cube over the grid stops of its three axes (coordinates in −0.5..0.5): every face is
// split into cells of two triangles, and vertices are shared between faces, each created with the
// normal of the first face that uses it. The winding is left to the caller.
motor::malla::Malla cubo_rejilla(const std::array<std::vector<float>, 3>& paradas);

} // namespace muros::kit
