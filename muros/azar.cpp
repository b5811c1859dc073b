/*
 * Turns points into integer hashes and computes seeded 3D value noise. hash_punto scales and
 * rounds each coordinate to a 64-bit integer and passes the three to hash_posicion.
 * hash_centimetro rounds to centimetres, multiplies each coordinate by its own odd constant, XORs
 * them and mixes the bits with shift-and-multiply rounds. ruido hashes the eight lattice corners
 * around a point with a seed-derived term and blends them with smoothstep weights.
 */
#include "muros/azar.hpp"

#include "motor/mates.hpp"

#include <cmath>

namespace muros::azar {

std::uint64_t hash_punto(glm::vec3 p, float escala) {
    using motor::mates::redondear_i64;
    return hash_posicion(redondear_i64(static_cast<double>(p.x * escala)),
                         redondear_i64(static_cast<double>(p.y * escala)),
                         redondear_i64(static_cast<double>(p.z * escala)));
}

std::uint32_t hash_centimetro(glm::vec3 p) {
    using motor::mates::redondear_i32;
    // A negative centimetre count wraps when cast, so -50 becomes 2^32 - 50, and the multiplies
    // below wrap the same way.
    const auto i = static_cast<std::uint32_t>(redondear_i32(p.x * 100.0f));
    const auto j = static_cast<std::uint32_t>(redondear_i32(p.y * 100.0f));
    const auto k = static_cast<std::uint32_t>(redondear_i32(p.z * 100.0f));
    std::uint32_t h = (i * 0x8da6b343u) ^ (j * 0xd8163841u) ^ (k * 0xcb1ab31fu);
    // Shift-XOR and multiply rounds spread every input bit across the word. An all-zero input
    // stays zero, which the tests rely on.
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

namespace {

// The value fixed to one lattice corner for one seed term t, before any blending.
float esquina(std::int32_t cx, std::int32_t cy, std::int32_t cz, std::uint32_t t) {
    std::uint32_t h = (static_cast<std::uint32_t>(cx) * 0x8da6b343u) ^
                      (static_cast<std::uint32_t>(cy) * 0xd8163841u) ^
                      (static_cast<std::uint32_t>(cz) * 0xcb1ab31fu) ^ t;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The low 16 bits go to [0, 1] and then to [-1, 1], so 0 gives -1 and 0xffff gives exactly 1.
    return 2.0f * (static_cast<float>(h & 0xffffu) / 65535.0f) - 1.0f;
}

float mezclar(float a, float b, float w) {
    return a + (b - a) * w;
}

} // namespace

float ruido(glm::vec3 p, std::uint32_t semilla) {
    const glm::vec3 suelo(std::floor(p.x), std::floor(p.y), std::floor(p.z));
    const std::int32_t x = motor::mates::a_i32(suelo.x);
    const std::int32_t y = motor::mates::a_i32(suelo.y);
    const std::int32_t z = motor::mates::a_i32(suelo.z);
    const glm::vec3 f = p - suelo;
    // This is 3f² - 2f³ written with f + f. For example f = 0.5 gives 0.5, and f = 0 gives 0.
    const glm::vec3 w = f * f * (3.0f - (f + f));
    // The seed enters every corner hash through t, so the same point with a different seed reads
    // different corners.
    const std::uint32_t t = semilla * 0x2545f491u;
    // Neighbouring cells wrap in 32 bits, as the corner hash itself does.
    const auto mas = [](std::int32_t c) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(c) + 1u);
    };
    const std::int32_t x1 = mas(x), y1 = mas(y), z1 = mas(z);

    // Blends along x for the four x-edges, then y, then z. At an integer point every w is 0, so
    // the result is the corner (x, y, z).
    const float x00 = mezclar(esquina(x, y, z, t), esquina(x1, y, z, t), w.x);
    const float x10 = mezclar(esquina(x, y1, z, t), esquina(x1, y1, z, t), w.x);
    const float x01 = mezclar(esquina(x, y, z1, t), esquina(x1, y, z1, t), w.x);
    const float x11 = mezclar(esquina(x, y1, z1, t), esquina(x1, y1, z1, t), w.x);
    const float y0 = mezclar(x00, x10, w.y);
    const float y1b = mezclar(x01, x11, w.y);
    return mezclar(y0, y1b, w.z);
}

} // namespace muros::azar
