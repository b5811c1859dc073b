// Where a free wall meets building feet, and where paths cross it.
#include "motor/mates.hpp"
#include "muros/tramo.hpp"

#include <algorithm>
#include <cmath>

namespace muros {

// Finds the spans of the stroke inside a building foot (foot distance below -0.12) and where the
// foot's edge (distance 0) is crossed, from samples every 0.05 m: a 10 m run gives M = 200 steps
// and 201 samples, the last clamped to L by `en`.
void Tramo::juntar() {
    if (con_tope) return;
    const float L = largo;
    const auto M = static_cast<std::size_t>(
        std::max<std::int64_t>(motor::mates::a_i64(std::ceil(static_cast<double>(L / 0.05f))), 1));
    const auto en = [&](std::size_t i) { return std::min(0.05f * static_cast<float>(i), L); };
    std::vector<float> f(M + 1);
    bool lejos = true;
    for (std::size_t i = 0; i <= M; ++i) {
        f[i] = pie(punto(en(i)));
        lejos = lejos && f[i] > 1.1f;
    }
    // No sample comes within 1.1 m of a foot, so no junction is recorded.
    if (lejos) return;

    // Ten halvings of [lo, hi] towards where the foot distance crosses `nivel`.
    const auto cruce = [&](float lo, float hi, float nivel) {
        const bool debajo = pie(punto(lo)) < nivel;
        for (int i = 0; i < 10; ++i) {
            const float medio = (lo + hi) / 2.0f;
            if ((pie(punto(medio)) < nivel) == debajo)
                lo = medio;
            else
                hi = medio;
        }
        return (lo + hi) / 2.0f;
    };
    // A stroke that starts inside opens its span at `entrada` = -1, before the stroke's start.
    bool dentro = f[0] < -0.12f;
    float entrada = -1.0f;
    for (std::size_t i = 0; i < M; ++i) {
        const float a = f[i], b = f[i + 1];
        if (a < -0.12f && -0.12f <= b) {
            junto.dentro.emplace_back(entrada, cruce(en(i), en(i + 1), -0.12f));
            dentro = false;
        } else if (a >= -0.12f && -0.12f > b) {
            entrada = cruce(en(i), en(i + 1), -0.12f);
            dentro = true;
        }
        if ((a < 0.0f) != (b < 0.0f)) {
            // The sign is -1 when the stroke leaves the foot (distance turns non-negative) and +1
            // when it enters.
            junto.cruces.emplace_back(cruce(en(i), en(i + 1), 0.0f), a < 0.0f ? -1.0f : 1.0f);
        }
    }
    // Still inside at the last sample, so the span runs past the stroke's end, to L + 1.
    if (dentro) junto.dentro.emplace_back(entrada, L + 1.0f);
}

void Tramo::abrir_pasos() {
    if (con_tope) return;
    std::vector<std::pair<float, float>> tiras;
    // Repeated addition, as the samples have always been taken; bounded by the sample count.
    const auto n = static_cast<std::size_t>(motor::mates::a_i64(largo / 0.05f)) + 2;
    float s = 0.0f;
    for (std::size_t i = 0; i <= n && s <= largo; ++i, s += 0.05f) {
        const bool en_edificio = std::any_of(junto.dentro.begin(), junto.dentro.end(),
                                             [s](auto d) { return d.first < s && s < d.second; });
        // Samples inside a building, or where the path probe reads below 0.5 or NaN, are not path.
        if (en_edificio || !(camino(punto(s)) >= 0.5f)) continue;
        // A sample less than 0.6 m past the last strip's end extends that strip: with a strip
        // ending at 2.2, a sample near 2.75 joins it.
        if (!tiras.empty() && s - tiras.back().second < 0.6f)
            tiras.back().second = s;
        else
            tiras.emplace_back(s, s);
    }
    for (const auto& [a, b] : tiras) pasos.push_back({a, b});
    huecos = muros::huecos(
        tiras, junto, largo, hiladas, [this](float s) { return coronacion(s); }, alto_piedra);
}

} // namespace muros
