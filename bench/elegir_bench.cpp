// Picking per pointer move: the ray queries over the built-in scenes and the nearest-wall search,
// each over a fan of rays (or ground points) from one viewpoint, one query per iteration.
#include "tarvel/mundo.hpp"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

using tarvel::mundo::Mundo;

const Mundo& aldea() {
    static const Mundo m = Mundo::aldea();
    return m;
}
const Mundo& torres() {
    static const Mundo m = Mundo::torres();
    return m;
}
const Mundo& huerto() {
    static const Mundo m = Mundo::huerto();
    return m;
}
// 200 open walls of three points, 3 m long, on a 20 × 10 grid 4 m apart.
const Mundo& doscientos_muros() {
    static const Mundo m = [] {
        Mundo w = Mundo::nuevo();
        for (int i = 0; i < 200; ++i) {
            const float x = -40.0f + 4.0f * static_cast<float>(i % 20);
            const float z = -20.0f + 4.0f * static_cast<float>(i / 20);
            w.poner_muro(muros::Muro::por({{x, z}, {x + 1.5f, z + 0.2f}, {x + 3.0f, z}},
                                          static_cast<std::uint64_t>(i + 1), 1.2f));
        }
        w.regenerar_todo();
        return w;
    }();
    return m;
}

// 64 view rays from a viewpoint 25 m out and 12 m up towards an 8 × 8 grid of points 1.5 m
// above the ground, spread over the middle 30 m of the scene.
struct Rayo {
    glm::vec3 o, d;
};
const std::vector<Rayo>& rayos() {
    static const std::vector<Rayo> r = [] {
        std::vector<Rayo> v;
        const glm::vec3 ojo{3.0f, 12.0f, -25.0f};
        for (int i = 0; i < 8; ++i) {
            for (int j = 0; j < 8; ++j) {
                const glm::vec3 a{-15.0f + 30.0f * static_cast<float>(i) / 7.0f, 1.5f,
                                  -15.0f + 30.0f * static_cast<float>(j) / 7.0f};
                v.push_back({ojo, a - ojo});
            }
        }
        return v;
    }();
    return r;
}

template <class F>
void por_rayo(benchmark::State& state, const Mundo& m, F&& consulta) {
    const std::vector<Rayo>& r = rayos();
    std::size_t i = 0;
    for (auto _ : state) {
        const Rayo& y = r[i++ % r.size()];
        benchmark::DoNotOptimize(consulta(m, y.o, y.d));
    }
}

void BM_superficie_aldea(benchmark::State& state) {
    por_rayo(state, aldea(),
             [](const Mundo& m, glm::vec3 o, glm::vec3 d) { return m.superficie_en_rayo(o, d); });
}
void BM_obra_aldea(benchmark::State& state) {
    por_rayo(state, aldea(),
             [](const Mundo& m, glm::vec3 o, glm::vec3 d) { return m.obra_en_rayo(o, d); });
}
void BM_distancia_aldea(benchmark::State& state) {
    por_rayo(state, aldea(),
             [](const Mundo& m, glm::vec3 o, glm::vec3 d) { return m.distancia_en_rayo(o, d); });
}
void BM_muro_en_rayo_torres(benchmark::State& state) {
    por_rayo(state, torres(),
             [](const Mundo& m, glm::vec3 o, glm::vec3 d) { return m.muro_en_rayo(o, d); });
}
void BM_superficie_torres(benchmark::State& state) {
    por_rayo(state, torres(),
             [](const Mundo& m, glm::vec3 o, glm::vec3 d) { return m.superficie_en_rayo(o, d); });
}
void BM_distancia_huerto(benchmark::State& state) {
    por_rayo(state, huerto(),
             [](const Mundo& m, glm::vec3 o, glm::vec3 d) { return m.distancia_en_rayo(o, d); });
}

// Ground points over the walls' grid and beyond it.
void BM_muro_cerca_200(benchmark::State& state) {
    const Mundo& m = doscientos_muros();
    std::vector<glm::vec2> puntos;
    for (int i = 0; i < 64; ++i) {
        puntos.push_back(
            {-45.0f + 1.37f * static_cast<float>(i), -22.0f + 0.71f * static_cast<float>(i)});
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.muro_cerca(puntos[i++ % puntos.size()]));
    }
}

BENCHMARK(BM_superficie_aldea)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_obra_aldea)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_distancia_aldea)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_muro_en_rayo_torres)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_superficie_torres)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_distancia_huerto)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_muro_cerca_200)->Unit(benchmark::kMicrosecond);

} // namespace
