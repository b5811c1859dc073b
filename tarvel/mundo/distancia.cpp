// Distances between ground polylines and segments, for picking and for the walls a path touches.
#include "motor/mates.hpp"
#include "tarvel/mundo.hpp"

#include <algorithm>
#include <cmath>

namespace tarvel::mundo {
namespace {

float cruz(glm::vec2 a, glm::vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Distance from p to the segment a–b whose squared length, floored at 1e-9, is `l2`.
float a_tramo(glm::vec2 p, glm::vec2 a, glm::vec2 b, float l2) {
    const glm::vec2 ab = b - a;
    const glm::vec2 ap = p - a;
    const float t = std::clamp((ap.x * ab.x + ap.y * ab.y) / l2, 0.0f, 1.0f);
    const glm::vec2 r = ap - t * ab;
    return std::sqrt(r.x * r.x + r.y * r.y);
}

float largo2(glm::vec2 a, glm::vec2 b) {
    const glm::vec2 d = b - a;
    return std::max(d.x * d.x + d.y * d.y, 1e-9f);
}

} // namespace

float distancia_a_eje(std::span<const glm::vec2> eje, glm::vec2 a, glm::vec2 b) {
    float menor = motor::mates::MAX;
    if (eje.size() < 2) {
        return menor;
    }
    const glm::vec2 ab = b - a;
    const float l2_ab = largo2(a, b);
    for (std::size_t k = 0; k + 1 < eje.size(); ++k) {
        const glm::vec2 s = eje[k];
        const glm::vec2 e = eje[k + 1];
        const glm::vec2 se = e - s;
        // A proper crossing (strict on both sides): touching or collinear segments fall through
        // to the end-point distances.
        if (cruz(s - a, ab) * cruz(e - a, ab) < 0.0f && cruz(a - s, se) * cruz(b - s, se) < 0.0f) {
            return 0.0f;
        }
        const float l2_se = largo2(s, e);
        const float d = std::min({a_tramo(a, s, e, l2_se), a_tramo(b, s, e, l2_se),
                                  a_tramo(s, a, b, l2_ab), a_tramo(e, a, b, l2_ab)});
        if (d < menor) {
            menor = d;
        }
    }
    return menor;
}

} // namespace tarvel::mundo
