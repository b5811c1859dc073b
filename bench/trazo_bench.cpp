/*
 * Times building a stroke, reducing it, and looking up points along it. All three use one
 * hand-drawn sample set from seed 3, so every run sees the same points.
 */
#include "motor/mates.hpp"
#include "muros/azar.hpp"
#include "muros/trazo.hpp"

#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace {

// 300 pointer samples of a hand-drawn wall: a run with two sharp corners and a gentle bow,
// a few centimetres apart with a millimetre wobble.
std::vector<glm::vec2> trazo_a_mano() {
    muros::azar::Azar a = muros::azar::Azar::nuevo(3);
    std::vector<glm::vec2> p;
    const glm::vec2 esquinas[] = {{0, 0}, {6, 0.5f}, {6.5f, 5}, {1, 6}};
    // Three segments of 100 samples each join the four corners. f runs from 0 to 0.99, so each
    // segment stops short of its next corner and the last corner (1, 6) is never sampled.
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 100; ++j) {
            const float f = static_cast<float>(j) / 100.0f;
            const glm::vec2 q = esquinas[k] + (esquinas[k + 1] - esquinas[k]) * f;
            // Only the third segment (k == 2) bows, by up to 0.3 m at its middle where sin(f·PI)
            // peaks.
            const float arco = 0.3f * std::sin(f * motor::mates::PI) * (k == 2 ? 1.0f : 0.0f);
            p.push_back(q + glm::vec2(a.entre(-0.005f, 0.005f), a.entre(-0.005f, 0.005f) + arco));
        }
    }
    return p;
}

void BM_TrazoNuevoYReducir(benchmark::State& estado) {
    const std::vector<glm::vec2> p = trazo_a_mano();
    const std::vector<float> h = {2.0f};
    std::size_t n = 0;
    for (auto _ : estado) {
        const auto tr = muros::trazo::Trazo::nuevo(p, h, true, false);
        const auto r = muros::trazo::reducir(p, h, false, 0.1f);
        // Adding both sizes into n, and reading n once after the loop, keeps either call from
        // being optimised away.
        n += tr->puntos.size() + r.size();
    }
    benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_TrazoNuevoYReducir)->Unit(benchmark::kMicrosecond);

void BM_Reducir(benchmark::State& estado) {
    const std::vector<glm::vec2> p = trazo_a_mano();
    for (auto _ : estado) benchmark::DoNotOptimize(muros::trazo::reducir(p, {}, false, 0.1f));
}
BENCHMARK(BM_Reducir)->Unit(benchmark::kMicrosecond);

void BM_TramoEn(benchmark::State& estado) {
    const auto tr = *muros::trazo::Trazo::nuevo(trazo_a_mano(), {}, true, false);
    float s = 0.0f, suma = 0.0f;
    for (auto _ : estado) {
        suma += tr.en(s).punto.x;
        // Steps 0.37 m along the stroke each iteration and wraps back to 0 once the next step
        // would pass the stroke's length.
        s = s + 0.37f > tr.largo() ? 0.0f : s + 0.37f;
    }
    benchmark::DoNotOptimize(suma);
}
BENCHMARK(BM_TramoEn);

} // namespace
