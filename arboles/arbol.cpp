/*
 * Turns a placed tree record into world-space geometry. It rejects unusable records and seeds one
 * random stream, then draws the trunk-top lean, the canopy lobes and the skeleton from that stream
 * in that order. prueba::crecido repeats these draws, so reordering them changes every tree. The
 * bark, core and leaf builders receive the unit-frame canopy or skeleton along with the foot and
 * height.
 */
#include "arboles/arbol.hpp"

#include "arboles/copa.hpp"
#include "arboles/corteza.hpp"
#include "arboles/esqueleto.hpp"
#include "arboles/paleta.hpp"
#include "muros/azar.hpp"

#include <cmath>

namespace arboles {

namespace {
constexpr float PI = 3.14159265358979f;
constexpr float LEJOS = 1e6f; // the farthest foot a tree may stand at, metres
} // namespace

Generado Arbol::generar() const {
    // The test is a negated conjunction, so a NaN foot or height also takes the empty path,
    // because NaN fails every comparison.
    if (!(std::fabs(x) <= LEJOS && std::fabs(z) <= LEJOS && alto > 0.0f &&
          alto <= hojas::ALTO_MAXIMO))
        return {};
    const paleta::Paleta& tonos = paleta::de(paleta);
    muros::azar::Azar azar = muros::azar::Azar::nuevo(semilla);

    // Trunk top: rises 0.28..0.32 of the height and leans 0.03..0.07 towards θ.
    const float u1 = azar.unidad(), u2 = azar.unidad(), u3 = azar.unidad();
    const float theta = 2.0f * PI * u2;
    const float k = 0.03f + 0.04f * u3;
    const float co = std::cos(theta), si = std::sin(theta);
    // Example: u1 = 0.5 and u3 = 0.5 give a top 0.30 units up, leaning 0.05 units towards θ.
    const glm::vec3 tope(k * co, 0.28f + 0.04f * u1, k * si);

    const copa::Copa copa = copa::Copa::lobulos(azar, tope.x, tope.z);
    const esqueleto::Esqueleto esqueleto = esqueleto::Esqueleto::crecer(azar, copa, tope, co, si);

    // Crown extremes; the top lobe is the last of equal tops.
    float arriba = -INFINITY, abajo = INFINITY;
    std::size_t cumbre = 0;
    for (std::size_t i = 0; i < copa.bultos.size(); ++i) {
        const copa::Bulto& b = copa.bultos[i];
        if (b.centro.y + b.radio_arriba >= arriba) {
            arriba = b.centro.y + b.radio_arriba;
            cumbre = i;
        }
        abajo = std::min(abajo, b.centro.y - b.radio_abajo);
    }

    const glm::vec3 pie(x, 0.0f, z);
    Generado g;
    const glm::vec3 c = copa.bultos[cumbre].centro;
    // With alto 5 and arriba 1.0, the crown top stands 5 m above the ground.
    g.cima = {x + alto * c.x, alto * arriba, z + alto * c.z};
    g.corteza = corteza::corteza(esqueleto, pie, static_cast<std::uint32_t>(semilla), alto, abajo);
    g.nucleo = hojas::nucleo(copa, pie, tonos, alto);
    g.hojas = hojas::hojas(copa, pie, semilla, tonos, alto);
    g.ramas = esqueleto.ramas.size();
    g.radio_tronco = alto * 0.03f * 2.2f;
    return g;
}

} // namespace arboles
