#include "motor/mates.hpp"
#include "muros/azar.hpp"
#include "tejados/cubierta.hpp"

namespace tejados {
namespace {

using motor::mates::acotar;

// Smoothstep of v clamped to [0, 1].
float suave(float v) {
    const float w = acotar(v, 0.0f, 1.0f);
    return w * w * (3.0f - 2.0f * w);
}

// A value in [0, 1] fixed by the centimetre p falls in, whatever the stream.
float hash_centimetro(glm::vec3 p) {
    return static_cast<float>(muros::azar::hash_centimetro(p) & 0xffffu) / 65535.0f;
}

} // namespace

glm::vec3 Cubierta::tono_en(glm::vec3 p, muros::azar::Azar& azar, const Paleta& paleta) const {
    using muros::azar::ruido;
    // Noise is measured from the footprint's centre, so a roof looks the same wherever it stands.
    const float a = 0.5f * (p.x - centro.x);
    const float b = 0.5f * p.y;
    const float c = 0.5f * (p.z - centro.y);

    // Large soft patches of the second and third tones.
    const float r1 = ruido({a + 13.7f, b + 5.3f, c + 9.1f}, 0x7e7a0001u);
    const float w1 = 0.6f * suave((r1 - 0.05f) / 0.45f);
    glm::vec3 color = paleta[0] * (1.0f - w1) + paleta[1] * w1;
    const float r2 = ruido({a + 27.4f, b + 10.6f, c + 18.2f}, 0x7e7a0002u);
    const float w2 = 0.6f * suave((r2 - 0.05f) / 0.45f);
    color = color * (1.0f - w2) + paleta[2] * w2;

    // Algae where the building is weathered.
    const float fuerza = azar.entre(0.3f, 1.5f);
    const float r3 =
        ruido({0.8f * a + 41.1f, 0.8f * b + 15.900001f, 0.8f * c + 27.300001f}, 0x7e7a0003u);
    const float w3 = suave((r3 - 0.05f) / 0.45f);
    const float cantidad = desgaste.cantidad(p, w3, hash_centimetro(p));
    color = muros::desgaste::verdin(color, cantidad, fuerza);

    // Lighter patches, and warmer ones.
    const float r4 = acotar(
        ruido({0.7f * a + 54.8f, 0.7f * b + 21.2f, 0.7f * c + 36.4f}, 0x7e7a0004u), -1.0f, 1.0f);
    if (r4 > 0.0f) {
        color = color * (1.0f + 0.12f * suave(std::min(2.0f * r4, 1.0f)));
    } else {
        const float w = 0.7f * suave(-2.0f * r4);
        const glm::vec3 m{1.04f, 0.96f, 1.07f};
        color = color * (1.0f - w) + color * m * w;
    }

    // One slate in about fourteen pulled halfway towards another tone.
    if (azar.unidad() < 0.07f) {
        const glm::vec3 otro = azar.unidad() < 0.5f ? paleta[1] : paleta[2];
        color = 0.5f * color + 0.5f * otro;
    }
    return color * azar.entre(0.9f, 1.06f);
}

} // namespace tejados
