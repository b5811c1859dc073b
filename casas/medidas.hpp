// The crown measures of a wall height: every size of a parapet, battlement crown or enclosed
// storey is one of these thirteen numbers, all scaled by one factor of the wall height.
//
// Metres; 32-bit floats. The crown ring and its builders live beside this in namespace
// casas::remate; the measures are kept in their own header because the building record and the
// storey's level plan read them too.
#pragma once

namespace casas::remate {

// The crown scale of a wall height h: clamp((h − 3)/7, 0, 1)·0.38 + 0.62, so 0.62 for walls up to
// 3 m and 1 from 10 m. A non-finite height reads as the low end (NaN) or the clamp it lies past.
float escala(float alto);

struct Medidas {
    float vuelo;          // 0.3 s: the parapet face beyond the wall face
    float grueso;         // max(0.35 s, 0.27): parapet thickness
    float paso_mensulas;  // 0.55 s: corbel spacing
    float alto_mensula;   // 0.22 s: one corbel stone
    float alto_mensulas;  // 2·(0.22 s) + 0.02: the corbel course, and the walkway's rise
    float alto_cornisa;   // 0.2 s: the course laid on the corbels
    float largo_sillar;   // 0.5·max(s, 0.8): target length of a course stone
    float alto_antepecho; // 0.75 s: parapet height under the embrasures
    float ancho_merlon;   // 0.7 s
    float alto_merlon;    // 0.7 s
    float ancho_tronera;  // 0.45 s: nominal embrasure width
    float decimo;         // 0.1·max(s, 0.8)
    float escala;         // s

    // The measures of scale s (not a height: see `de`).
    static Medidas con_escala(float s);
    // The measures of a wall height h, with s = escala(h).
    static Medidas de(float alto) { return con_escala(remate::escala(alto)); }

    bool operator==(const Medidas&) const = default;
};

} // namespace casas::remate
