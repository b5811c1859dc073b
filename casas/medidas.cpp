/*
 * Maps a wall height to the crown scale and spreads that one scale over the thirteen crown
 * measures.
 */
#include "casas/medidas.hpp"

#include "motor/mates.hpp"

#include <algorithm>

namespace casas::remate {

float escala(float alto) {
    // A 6.5 m wall gives (6.5 − 3)/7 = 0.5, so 0.5·0.38 + 0.62 = 0.81.
    return motor::mates::acotar((alto - 3.0f) / 7.0f, 0.0f, 1.0f) * 0.38f + 0.62f;
}

Medidas Medidas::con_escala(float s) {
    const float mensula = 0.22f * s;
    // At the lowest scale 0.62, the thickness 0.35·0.62 = 0.217 takes its floor of 0.27.
    return {
        .vuelo = 0.3f * s,
        .grueso = std::max(0.35f * s, 0.27f),
        .paso_mensulas = 0.55f * s,
        .alto_mensula = mensula,
        .alto_mensulas = 2.0f * mensula + 0.02f,
        .alto_cornisa = 0.2f * s,
        .largo_sillar = 0.5f * std::max(s, 0.8f),
        .alto_antepecho = 0.75f * s,
        .ancho_merlon = 0.7f * s,
        .alto_merlon = 0.7f * s,
        .ancho_tronera = 0.45f * s,
        .decimo = 0.1f * std::max(s, 0.8f),
        .escala = s,
    };
}

} // namespace casas::remate
