// Seeded random streams (PCG32 with a fixed increment), the position hash, the SplitMix64 finaliser
// and 3D value noise. The draw order of every generator is part of its output.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>

namespace muros::azar {

inline constexpr std::uint64_t MULTIPLICADOR = 0x5851f42d4c957f2dull;
inline constexpr std::uint64_t INCREMENTO = 0x14057b7ef767814full;
inline constexpr std::uint64_t MASCARA = 0x9e3779b97f4a7c15ull;
inline constexpr std::uint64_t SUMANDO = 0x1a08ee1184ba6d32ull; // INCREMENTO × (MULTIPLICADOR + 1)

// A random stream: one 64-bit state. Copying a stream copies its future.
struct Azar {
    std::uint64_t estado;

    // A stream seeded with v (a seed, or a seed XOR a salt).
    static constexpr Azar nuevo(std::uint64_t v) {
        return {(v ^ MASCARA) * MULTIPLICADOR + SUMANDO};
    }
    // A stream seeded with `semilla` and salt `sal`.
    static constexpr Azar con_sal(std::uint64_t semilla, std::uint64_t sal) {
        return nuevo(semilla ^ sal);
    }

    // A draw: PCG32 XSH-RR of the state before the step.
    constexpr std::uint32_t sacar() {
        const std::uint64_t s = estado;
        estado = s * MULTIPLICADOR + INCREMENTO;
        const auto x = static_cast<std::uint32_t>(((s >> 18) ^ s) >> 27);
        const auto r = static_cast<std::uint32_t>(s >> 59);
        return (x >> r) | (x << ((32u - r) & 31u));
    }
    // A unit draw in [0, 1): the top 24 bits times 2^-24, exact.
    constexpr float unidad() { return static_cast<float>(sacar() >> 8) * (1.0f / 16777216.0f); }
    // A draw in [a, b): a + (b − a) × u, with b − a taken first.
    constexpr float entre(float a, float b) {
        const float ancho = b - a;
        return a + ancho * unidad();
    }
    // A draw below n (n ≥ 1; 0 is taken as 1).
    constexpr std::uint32_t bajo(std::uint32_t n) { return sacar() % (n == 0 ? 1u : n); }
};

// The position hash of (i, j, k): golden-ratio and xxHash64 primes, wrapping.
constexpr std::uint64_t hash_posicion(std::int64_t i, std::int64_t j, std::int64_t k) {
    return (static_cast<std::uint64_t>(i) * 0x9e3779b97f4a7c15ull) ^
           (static_cast<std::uint64_t>(j) * 0xc2b2ae3d27d4eb4full) ^
           (static_cast<std::uint64_t>(k) * 0x165667b19e3779f9ull);
}

// The position hash of a point rounded to 1/escala (halves away from zero, saturating).
std::uint64_t hash_punto(glm::vec3 p, float escala);

// A 32-bit hash of the centimetre a point falls in (each coordinate rounded to centimetres):
// values fixed by place, whatever stream is running.
std::uint32_t hash_centimetro(glm::vec3 p);

// The published SplitMix64 finaliser.
constexpr std::uint64_t splitmix64(std::uint64_t z) {
    z ^= z >> 30;
    z *= 0xbf58476d1ce4e5b9ull;
    z ^= z >> 27;
    z *= 0x94d049bb133111ebull;
    z ^= z >> 31;
    return z;
}

// 3D value noise in [−1, 1], smooth-stepped between lattice values; continuous everywhere.
float ruido(glm::vec3 p, std::uint32_t semilla);

} // namespace muros::azar
