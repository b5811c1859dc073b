/*
 * Turns OKLCh palette colours into Oklab, turns hues within the a–b plane, and converts Oklab to
 * linear sRGB. Every leaf and core colour goes through these steps.
 */
#include "arboles/paleta.hpp"

#include <cmath>

namespace arboles::paleta {

namespace {
constexpr float GRADO = 3.14159265358979f / 180.0f;
} // namespace

glm::vec3 a_oklab(Oklch c) {
    const float h = c.h * GRADO;
    // Polar (chroma, hue) becomes Cartesian (a, b). For example, a hue of 90° puts all chroma in
    // b.
    return {c.l, c.c * std::cos(h), c.c * std::sin(h)};
}

glm::vec3 girar_tono(glm::vec3 lab, float grados) {
    const float g = grados * GRADO;
    const float co = std::cos(g), si = std::sin(g);
    // A plain 2D rotation of (a, b). Lightness and chroma are unchanged.
    return {lab.x, lab.y * co - lab.z * si, lab.y * si + lab.z * co};
}

glm::vec3 oklab_a_lineal(glm::vec3 lab) {
    const float l_ = lab.x + 0.3963377774f * lab.y + 0.2158037573f * lab.z;
    const float m_ = lab.x - 0.1055613458f * lab.y - 0.0638541728f * lab.z;
    const float s_ = lab.x - 0.0894841775f * lab.y - 1.2914855480f * lab.z;
    // Cubing the LMS-like values undoes Oklab's cube-root step before the linear matrix is
    // applied.
    const float l = l_ * l_ * l_, m = m_ * m_ * m_, s = s_ * s_ * s_;
    return {4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s,
            -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s,
            -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s};
}

} // namespace arboles::paleta
