/*
 * Implements the shared numeric helpers. A single template normalises 2-, 3- and 4-component
 * vectors, including quaternions through unitario, rescaling out-of-range vectors before dividing.
 * Rotations start from eje, are composed in sacudida or derived from axes and vector pairs, and
 * de_marco and arco_corto end in unitario. The rest stand alone: saturating rounding, Euclidean
 * remainders, a bitwise total float order and the sRGB curves.
 */
#include "motor/mates.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <glm/vec4.hpp>

namespace motor::mates {

namespace {

// Sums of squares within these bounds are normalised the plain way: no square is subnormal and
// no sum overflows. Outside them the vector is first divided by its largest component, so that a
// vector of length 1e-22 or 1e30 still comes out unit.
constexpr float CUADRADO_MINIMO = 1e-30f;
constexpr float CUADRADO_MAXIMO = 1e30f;

template <int N>
glm::vec<N, float> normalizar(glm::vec<N, float> v, glm::vec<N, float> si_no) {
    // Example: (1e-20, 0, 0) squares to 1e-40, below the minimum, so it is divided by 1e-20 and
    // summed again. A NaN or infinite sum also fails the bounds and reaches the finite check.
    float s = 0.0f;
    for (int i = 0; i < N; ++i) s += v[i] * v[i];
    if (s >= CUADRADO_MINIMO && s <= CUADRADO_MAXIMO) return v * (1.0f / std::sqrt(s));
    float mayor = 0.0f;
    for (int i = 0; i < N; ++i) {
        if (!std::isfinite(v[i])) return si_no;
        mayor = std::max(mayor, std::fabs(v[i]));
    }
    // After the finite check, only an all-zero vector reaches this point.
    if (!(mayor > 0.0f)) return si_no;
    // After dividing, the largest component is ±1, so the new sum lies in [1, N].
    const glm::vec<N, float> w = v / mayor;
    s = 0.0f;
    for (int i = 0; i < N; ++i) s += w[i] * w[i];
    return w * (1.0f / std::sqrt(s));
}

} // namespace

glm::vec2 normalizar_o(glm::vec2 v, glm::vec2 si_no) {
    return normalizar<2>(v, si_no);
}

glm::vec3 normalizar_o(glm::vec3 v, glm::vec3 si_no) {
    return normalizar<3>(v, si_no);
}

glm::vec3 rotar(glm::quat q, glm::vec3 v) {
    const glm::vec3 u(q.x, q.y, q.z);
    const glm::vec3 t = 2.0f * glm::cross(u, v);
    // This is a pure rotation only for a unit q.
    return v + q.w * t + glm::cross(u, t);
}

glm::quat eje(glm::vec3 e, float angulo) {
    const float s = std::sin(angulo * 0.5f);
    // Half angles: a quarter turn about +y gives w = cos(π/4) ≈ 0.707 and y ≈ 0.707.
    return glm::quat(std::cos(angulo * 0.5f), e.x * s, e.y * s, e.z * s);
}

glm::quat guinada(glm::vec2 d) {
    // (1, 0) gives angle 0, the identity; (0, 1), that is +z, gives −π/2, which turns +x onto +z
    // about +y.
    return eje({0.0f, 1.0f, 0.0f}, std::atan2(-d.y, d.x));
}

glm::quat sacudida(float a, float b, float c) {
    // With the right-hand factor acting first, Rz(c) applies, then Rx(b), then Ry(a).
    return eje({0.0f, 1.0f, 0.0f}, a) * eje({1.0f, 0.0f, 0.0f}, b) * eje({0.0f, 0.0f, 1.0f}, c);
}

glm::quat de_marco(glm::vec3 x, glm::vec3 y, glm::vec3 z) {
    // Shepperd's method: pick the largest of w, x, y, z to divide by.
    const float traza = x.x + y.y + z.z;
    glm::quat q;
    // A positive trace makes w = √(trace + 1)/2 exceed 0.5, with s = 4w. Otherwise the largest
    // diagonal entry picks the component, keeping s away from zero. The identity axes give trace
    // 3, s = 4 and q = (1,0,0,0).
    if (traza > 0.0f) {
        const float s = std::sqrt(traza + 1.0f) * 2.0f;
        q = glm::quat(0.25f * s, (y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s);
    } else if (x.x > y.y && x.x > z.z) {
        const float s = std::sqrt(1.0f + x.x - y.y - z.z) * 2.0f;
        q = glm::quat((y.z - z.y) / s, 0.25f * s, (y.x + x.y) / s, (z.x + x.z) / s);
    } else if (y.y > z.z) {
        const float s = std::sqrt(1.0f + y.y - x.x - z.z) * 2.0f;
        q = glm::quat((z.x - x.z) / s, (y.x + x.y) / s, 0.25f * s, (z.y + y.z) / s);
    } else {
        const float s = std::sqrt(1.0f + z.z - x.x - y.y) * 2.0f;
        q = glm::quat((x.y - y.x) / s, (z.x + x.z) / s, (z.y + y.z) / s, 0.25f * s);
    }
    // Normalising absorbs the error of axes that are only nearly orthonormal.
    return unitario(q);
}

glm::quat arco_corto(glm::vec3 de, glm::vec3 a) {
    const float d = glm::dot(de, a);
    // Near −1 both the cross product and 1 + d approach zero, so the general formula loses its
    // axis.
    if (d < -1.0f + 1e-5f) {
        // Opposite: half a turn about any axis perpendicular to `de`.
        glm::vec3 ejes = glm::cross(glm::vec3(1.0f, 0.0f, 0.0f), de);
        // When de lies along x, the first cross product is near zero, so y is used instead.
        if (glm::dot(ejes, ejes) < 1e-6f) ejes = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), de);
        const glm::vec3 e = normalizar_o(ejes, {0.0f, 0.0f, 1.0f});
        // w = 0 with a unit axis is a half turn and already unit.
        return glm::quat(0.0f, e.x, e.y, e.z);
    }
    const glm::vec3 c = glm::cross(de, a);
    // (1 + d, de × a) is the half-angle quaternion scaled by 2cos(θ/2); de = +x, a = +y gives w =
    // 1, z = 1 before normalising.
    return unitario(glm::quat(1.0f + d, c.x, c.y, c.z));
}

glm::quat unitario(glm::quat q) {
    // Packed as x, y, z, w so that the fallback (0,0,0,1) is the identity, then rebuilt through
    // the quat(w, x, y, z) constructor.
    const glm::vec4 u =
        normalizar<4>(glm::vec4(q.x, q.y, q.z, q.w), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    return glm::quat(u.w, u.x, u.y, u.z);
}

std::int64_t redondear_i64(double x) {
    // std::round takes halves away from zero (−2.5 gives −3), and saturar clamps the result and
    // maps NaN to 0.
    return detalle::saturar<std::int64_t>(std::round(x));
}
std::int32_t redondear_i32(float x) {
    return detalle::saturar<std::int32_t>(std::round(x));
}

float resto(float a, float b) {
    const float r = std::fmod(a, b);
    // fmod keeps the sign of a, so a negative result is lifted by |b|: resto(−1, 3) and resto(−1,
    // −3) both give 2.
    return r < 0.0f ? r + std::fabs(b) : r;
}

std::int64_t resto(std::int64_t a, std::int64_t b) {
    if (b == -1) return 0; // also keeps INT64_MIN % -1 defined
    const std::int64_t r = a % b;
    // % truncates towards zero: −7 % 3 = −1 becomes 2, and −7 % −3 = −1 becomes −1 − (−3) = 2.
    return r < 0 ? (b < 0 ? r - b : r + b) : r;
}

int comparar_total(float a, float b) {
    // Flip the magnitude bits of negatives so that the signed integers sort like the floats.
    auto clave = [](float f) {
        std::int32_t i = std::bit_cast<std::int32_t>(f);
        // For negatives, i >> 31 is all ones; shifted unsigned by one it becomes 0x7FFFFFFF,
        // flipping every bit but the sign. Positives are unchanged, and −0 maps to −1, just below
        // +0.
        return i ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(i >> 31) >> 1);
    };
    const std::int32_t x = clave(a), y = clave(b);
    return (x > y) - (x < y);
}

float srgb_a_lineal(float c) {
    // Example: 0.5 gives (0.555/1.055)^2.4 ≈ 0.214.
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
glm::vec3 srgb_a_lineal(glm::vec3 c) {
    return {srgb_a_lineal(c.x), srgb_a_lineal(c.y), srgb_a_lineal(c.z)};
}
glm::vec3 srgb_a_lineal(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Bytes are scaled to [0, 1] first: 10 falls in the linear toe, giving 10/255/12.92 ≈ 0.003.
    return srgb_a_lineal(glm::vec3(r, g, b) / 255.0f);
}

float lineal_a_srgb(float c) {
    // 0.0031308 is where the inverse curve's linear toe meets its power segment.
    return c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

float srgb_potencia(float c) {
    // Unlike srgb_a_lineal, small inputs also follow the power law, so 0 gives (0.055/1.055)^2.4
    // rather than 0.
    return std::pow((c + 0.055f) / 1.055f, 2.4f);
}
glm::vec3 srgb_potencia(glm::vec3 c) {
    return {srgb_potencia(c.x), srgb_potencia(c.y), srgb_potencia(c.z)};
}

} // namespace motor::mates
