// Small numeric helpers every generator shares: rotations with the system's conventions, safe
// normalisation, saturating conversions, rounding and ordering rules, and colour curves.
//
// Rotations are glm::quat (stored x, y, z, w), multiplied so that the right-hand factor acts first.
// GLM's own Euler constructor is Rz·Ry·Rx and its glm::rotation fails on many exactly opposite
// vectors: use these instead.
#pragma once

#include <cmath>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <limits>
#include <numbers>

namespace motor::mates {

// The largest finite 32-bit float: what probes and bounds with no value answer (or its negative).
inline constexpr float MAX = std::numeric_limits<float>::max();

// π and 2π: the floats nearest each.
inline constexpr float PI = std::numbers::pi_v<float>;
inline constexpr float DOS_PI = 2.0f * PI;

// --- vectors -------------------------------------------------------------------------------------

// The world's up: +y; the ground is the plane y = 0 with plan points (x, z).
inline constexpr glm::vec3 ARRIBA{0.0f, 1.0f, 0.0f};

// The plan point p = (x, z) lifted to height y: (x, y, z).
inline glm::vec3 en_alto(glm::vec2 p, float y) {
    return {p.x, y, p.y};
}

// The 2D cross product u.x·v.y − u.y·v.x: positive when v turns from +x towards +z of u.
inline float cruz(glm::vec2 u, glm::vec2 v) {
    return u.x * v.y - u.y * v.x;
}

// perp(v) for a ground vector v = (x, z): (−z, x).
inline glm::vec2 perp(glm::vec2 v) {
    return {-v.y, v.x};
}

// v normalised; `si_no` for a zero or non-finite vector. Vectors too short or too long for their
// squares to be summed in float (lengths below about 1e-15 or above 1e15) are scaled by their
// largest component first, so every finite non-zero vector comes out unit.
glm::vec2 normalizar_o(glm::vec2 v, glm::vec2 si_no);
glm::vec3 normalizar_o(glm::vec3 v, glm::vec3 si_no);

// The stroke-direction and mesh-normal fallbacks of the conventions.
inline glm::vec2 direccion(glm::vec2 v) {
    return normalizar_o(v, {1.0f, 0.0f});
}
inline glm::vec3 normal(glm::vec3 v) {
    return normalizar_o(v, {0.0f, 1.0f, 0.0f});
}

// --- rotations -----------------------------------------------------------------------------------

// R(q, v): t = 2 (q.xyz × v); R = v + w t + q.xyz × t.
glm::vec3 rotar(glm::quat q, glm::vec3 v);

// Rotation by `angulo` radians about a unit axis.
glm::quat eje(glm::vec3 eje_unidad, float angulo);

// The yaw of a ground direction (x, z): about +y by φ = atan2(−z, x), so that the piece's +x axis
// turns onto the direction.
glm::quat guinada(glm::vec2 direccion);

// The jitter Ry(a)·Rx(b)·Rz(c), angles in radians (Euler order Y, X, Z).
glm::quat sacudida(float a, float b, float c);

// The rotation whose columns are the given orthonormal axes (the piece's x, y and z).
glm::quat de_marco(glm::vec3 x, glm::vec3 y, glm::vec3 z);

// The shortest-arc rotation taking unit vector `de` onto unit vector `a`. Exactly or nearly
// opposite vectors turn by π about an axis perpendicular to `de`; the result is always a unit
// quaternion.
glm::quat arco_corto(glm::vec3 de, glm::vec3 a);

// q normalised as `normalizar_o` does; the identity for a zero or non-finite quaternion.
glm::quat unitario(glm::quat q);

// --- numbers -------------------------------------------------------------------------------------

namespace detalle {
// The conversion of x truncated towards zero, clamped to the integer type's range; NaN gives 0.
template <typename Entero, typename Real>
Entero saturar(Real x) {
    if (std::isnan(x)) return 0;
    if (x <= static_cast<Real>(std::numeric_limits<Entero>::min()))
        return std::numeric_limits<Entero>::min();
    // The largest integer's float rounds up to 2^N: anything at or past it saturates.
    if (x >= static_cast<Real>(std::numeric_limits<Entero>::max()))
        return std::numeric_limits<Entero>::max();
    return static_cast<Entero>(x);
}
} // namespace detalle

// Saturating float-to-integer conversions that truncate towards zero; NaN gives 0. Inline: noise
// and grid code convert in their inner loops.
inline std::int32_t a_i32(float x) {
    return detalle::saturar<std::int32_t>(x);
}
inline std::int64_t a_i64(double x) {
    return detalle::saturar<std::int64_t>(x);
}
inline std::uint32_t a_u32(float x) {
    return detalle::saturar<std::uint32_t>(x);
}

// Rounding to the nearest integer, halves away from zero, saturating (NaN gives 0).
std::int64_t redondear_i64(double x);
std::int32_t redondear_i32(float x);

// Euclidean remainder: the result lies in [0, |b|) (for finite b ≠ 0).
float resto(float a, float b);
std::int64_t resto(std::int64_t a, std::int64_t b);

// A total order on floats (−NaN < −∞ < … < −0 < +0 < … < +∞ < +NaN): −1, 0 or 1.
int comparar_total(float a, float b);
inline bool menor_total(float a, float b) {
    return comparar_total(a, b) < 0;
}

// std::clamp without its precondition: lo wins when lo > hi, NaN gives lo.
inline float acotar(float x, float lo, float hi) {
    return x > lo ? (x < hi ? x : (hi > lo ? hi : lo)) : lo;
}

// --- colour --------------------------------------------------------------------------------------

// The standard sRGB curve, component by component (linear toe below 0.04045).
float srgb_a_lineal(float c);
glm::vec3 srgb_a_lineal(glm::vec3 c);
glm::vec3 srgb_a_lineal(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// The inverse of the standard curve: linear to sRGB-encoded (IEC 61966-2-1), for c in [0, 1].
float lineal_a_srgb(float c);

// Only the power segment of the sRGB curve, ((c + 0.055)/1.055)^2.4, with no linear toe.
float srgb_potencia(float c);
glm::vec3 srgb_potencia(glm::vec3 c);

} // namespace motor::mates
