#include "muros/vano.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace muros {

std::string_view nombre(Rechazo r) {
    switch (r) {
    case Rechazo::Esquina:
        return "Esquina";
    case Rechazo::Otro:
        return "Otro";
    case Rechazo::Techo:
        return "Techo";
    case Rechazo::Union:
        return "Union";
    }
    return "?";
}

std::ostream& operator<<(std::ostream& os, Rechazo r) {
    return os << nombre(r);
}

VanoPuesto VanoPuesto::mitad(std::size_t i) const {
    if (!mitades) return *this;
    const MitadVano& m = (*mitades)[i == 0 ? 0 : 1];
    VanoPuesto v = *this;
    v.izquierda = m.inicio;
    v.direccion_izquierda = m.direccion_inicio;
    v.derecha = m.fin;
    v.direccion_derecha = m.direccion_fin;
    v.centro = m.centro;
    v.direccion = m.direccion;
    v.ancho = m.ancho;
    v.mitades.reset();
    return v;
}

namespace {

// A stone against an arch {c, r, e, t}: clear of the ring, beside the opening below the spring,
// above the ring's outer crown, or with its base clear of the inner curve by 0.03 and inside the
// outer curve by at most 0.03. Above the spring the point of a stone's column nearest the arch's
// centre is its base, so that is where it must clear the ring: a stone measured at its top, or
// let stand on any base above the inner crown, would stand in the voussoirs.
bool deja_arco(const Arco& a, float x, float y, float h) {
    const float dx = std::abs(x - a.centro);
    const float r = a.radio, t = a.espesor, e = a.arranque;
    if (dx >= r + t) return true;
    if (y + h / 2.0f < e) return dx >= r;
    const float base = std::max(y - e, 0.0f);
    if (base >= r + t) return true;
    const float fuera = std::sqrt(std::max((r + t) * (r + t) - base * base, 0.0f));
    const float dentro = std::sqrt(std::max(r * r - base * base, 0.0f));
    return dx >= std::max(fuera - 0.03f, dentro + 0.03f);
}

} // namespace

bool Hueco::deja(float x, float y, float h) const {
    if (const Paso* p = std::get_if<Paso>(&forma)) {
        if (p->arco) return deja_arco(*p->arco, x, y, h);
        return x <= desde || x >= hasta;
    }
    const Recto& r = std::get<Recto>(forma);
    if (r.arco && y + h / 2.0f >= r.arco->arranque) return deja_arco(*r.arco, x, y, h);
    const bool encima = y >= r.dintel - 0.001f;
    if (encima && r.dintel_largo && y < r.cima - 0.001f && r.dintel_largo->first < x &&
        x < r.dintel_largo->second)
        return false; // where the long lintel stone lies
    if (x <= desde || x >= hasta) return true;
    if (y + h <= r.alfeizar + 0.001f) return true;
    return encima;
}

} // namespace muros
