#include "casas/cerrado.hpp"

#include "motor/mates.hpp"

#include <algorithm>
#include <array>

namespace casas::cerrado {

namespace {

struct Fila {
    Apoyo apoyo;
    float a; // vuelo factor
    float b; // height factor
};

const std::array<Fila, 3>& filas() {
    static const std::array<Fila, 3> tabla{{
        {Mensulas{2}, 0.35f, 1.75f},
        {Moldura{}, 0.35f, 1.75f},
        {Mensulas{3}, 0.5f, 1.9f},
    }};
    return tabla;
}

} // namespace

Corona Corona::de(float h) {
    const float t = motor::mates::acotar((h - 3.0f) / 7.0f, 0.0f, 1.0f);
    const float k = 0.62f + 0.38f * t;
    // NaN compares false everywhere: it plans one level, as the lowest walls do.
    const std::size_t n = h >= 15.0f ? 3 : h >= 7.0f ? 2 : 1;

    Corona c;
    c.medidas = remate::Medidas::con_escala(k);
    float total = 0.0f;
    float base = c.medidas.alto_mensulas;
    for (std::size_t i = 0; i < n; ++i) {
        const Fila& f = filas()[i];
        Nivel l;
        l.apoyo = f.apoyo;
        l.vuelo = k * f.a;
        total += l.vuelo;
        l.vuelo_total = total;
        l.alto = std::max(k, 0.75f) * f.b;
        l.base = base;
        base = l.base + l.alto;
        c.niveles.push_back(l);
    }
    return c;
}

} // namespace casas::cerrado
