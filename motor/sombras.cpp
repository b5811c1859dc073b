#include "motor/sombras.hpp"

#include "motor/mates.hpp"

#include <cmath>
#include <glm/geometric.hpp>

namespace motor::sombras {

namespace {

constexpr float RADIANES = 0.017453292f;
constexpr float HOLGURA = 1.15f; // padding of a cascade's sphere
constexpr float DETRAS = 100.0f; // room behind the sphere for casters toward the sun (m)
constexpr float PASOS_16 = 65536.0f;

// The nearest multiple of `paso`, halves away from zero; unchanged when `paso` is not positive.
float ajustar_a(float v, float paso) {
    if (!(paso > 0.0f)) return v;
    return std::round(v / paso) * paso;
}

} // namespace

std::array<bool, 5> Sombras::ajustar(const camara::Camara& camara, glm::vec3 sol_nuevo,
                                     float aspecto) {
    if (sol_nuevo.x != sol.x || sol_nuevo.y != sol.y || sol_nuevo.z != sol.z) {
        cascadas = {};
        sol = sol_nuevo;
    }
    const glm::vec3 ojo = camara.ojo();
    const glm::vec3 d = mates::normalizar_o(camara.objetivo - ojo, camara.direccion());
    const float t = std::tan(camara.campo * RADIANES * 0.5f);
    const float k2 = (aspecto * aspecto + 1.0f) * (t * t);
    const glm::vec3 arriba =
        std::abs(sol.y) > 0.99f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);

    std::array<bool, 5> hechas{};
    for (std::size_t i = 0; i < LEJOS.size(); ++i) {
        const float f = LEJOS[i];
        const float h = std::min(f * (1.0f + k2) / 2.0f, f);
        const float R = std::max(std::sqrt((f - h) * (f - h) + k2 * (f * f)), h);
        const float r = HOLGURA * R;
        const glm::vec3 c = ojo + h * d;

        if (const std::optional<Cascada>& v = cascadas[i];
            v && v->radio == r && R + glm::length(v->centro - c) <= v->radio) {
            continue;
        }

        const float b = r + DETRAS;
        const glm::vec3 L = c + b * sol;
        const glm::vec3 adelante = mates::normalizar_o(c - L, {0.0f, -1.0f, 0.0f});
        const glm::vec3 lado =
            mates::normalizar_o(glm::cross(adelante, arriba), {1.0f, 0.0f, 0.0f});
        const glm::vec3 arriba2 = glm::cross(lado, adelante);
        const float texel = 2.0f * r / texeles;
        const float hondo = r + b;

        // Right-handed look-at (rows: side, up, −forward), then the snapped translation.
        glm::mat4 vista(1.0f);
        for (int k = 0; k < 3; ++k) {
            vista[k][0] = lado[k];
            vista[k][1] = arriba2[k];
            vista[k][2] = -adelante[k];
        }
        vista[3][0] = ajustar_a(-glm::dot(lado, L), texel);
        vista[3][1] = ajustar_a(-glm::dot(arriba2, L), texel);
        vista[3][2] = ajustar_a(glm::dot(adelante, L), hondo / PASOS_16);

        // Orthographic: ±r to ±1 in x and y, depth −z / hondo.
        glm::mat4 proyeccion(1.0f);
        proyeccion[0][0] = 1.0f / r;
        proyeccion[1][1] = 1.0f / r;
        proyeccion[2][2] = -1.0f / hondo;

        cascadas[i] = Cascada{proyeccion * vista, c, r, texel, hondo};
        hechas[i] = true;
    }
    return hechas;
}

} // namespace motor::sombras
