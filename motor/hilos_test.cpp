#include "motor/hilos.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

namespace motor::hilos {
namespace {

// A chunked pass and a nested split give the same bytes on 1, 2 and 8 threads.
TEST(HilosMotor, LosMismosBytesConCualquierNumeroDeHilos) {
    std::vector<std::vector<std::uint32_t>> vistos;
    for (const std::size_t n : {1u, 2u, 8u}) {
        const Limite limite(n);
        std::vector<std::uint32_t> v(10007);
        std::iota(v.begin(), v.end(), 0u);
        en_trozos(
            std::span(v), 100, [](std::uint32_t& x) { x = x * 2654435761u; }, "x");
        const std::vector<std::uint32_t> sumas = repartir<std::uint32_t>(
            16,
            [&](std::size_t k) {
                return repartir<std::uint32_t>(
                           4, [&](std::size_t j) { return v[k * 600 + j]; }, "dentro")
                    .back();
            },
            "fuera");
        v.insert(v.end(), sumas.begin(), sumas.end());
        vistos.push_back(std::move(v));
    }
    EXPECT_EQ(vistos[0], vistos[1]);
    EXPECT_EQ(vistos[0], vistos[2]);
}

// Without a message the first failure by index comes back as it was thrown, after every job ran;
// with one, nested in it.
TEST(HilosMotor, FallosPorOrden) {
    std::vector<int> hechos(50, 0);
    const auto trabajo = [&](std::size_t i) {
        hechos[i] = 1;
        if (i == 7 || i == 30) throw std::out_of_range(std::to_string(i));
    };
    try {
        cada(hechos.size(), trabajo, nullptr);
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "7");
    }
    EXPECT_EQ(std::accumulate(hechos.begin(), hechos.end(), 0), 50);
    try {
        cada(hechos.size(), trabajo, "el hilo de un trozo");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "el hilo de un trozo");
        EXPECT_THROW(std::rethrow_if_nested(e), std::out_of_range);
    }
    std::vector<int> vacio;
    en_trozos(
        std::span(vacio), 0, [](int&) { FAIL(); }, nullptr);
}

} // namespace
} // namespace motor::hilos
