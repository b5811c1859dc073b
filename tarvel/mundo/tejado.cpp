// The roof tool: a building proposed over the closed wall loop under the pointer, and placing it.
#include "tarvel/mundo.hpp"
#include "tejados/esqueleto.hpp"

#include <cmath>
#include <limits>
#include <utility>

namespace tarvel::mundo {
namespace {

using RelojTejado = std::chrono::steady_clock;

// The innermost closed wall loop of 3 points or more whose axis holds p: the smallest absolute
// area wins, the lower index on equal areas.
std::optional<std::size_t> lazo_bajo(const Mundo& m, glm::vec2 p) {
    std::optional<std::size_t> mejor;
    float menor = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < m.muros.size(); ++i) {
        const muros::Muro& w = m.muros[i];
        if (!w.cerrado || w.puntos.size() < 3) {
            continue;
        }
        // The generated axis when there is one, without copying it.
        const bool generado =
            i < m.muros_generados.size() && m.muros_generados[i].recorrido.size() >= 2;
        const std::vector<glm::vec2> curva = generado ? std::vector<glm::vec2>{} : m.eje(i);
        const std::span<const glm::vec2> eje =
            generado ? std::span<const glm::vec2>(m.muros_generados[i].recorrido) : curva;
        if (!dentro_de(eje, p)) {
            continue;
        }
        const float area = std::fabs(tejados::esqueleto::area_poligono(eje));
        if (!mejor || area < menor) {
            mejor = i;
            menor = area;
        }
    }
    return mejor;
}

} // namespace

bool Mundo::proponer_tejado(std::optional<glm::vec2> punto) {
    std::optional<std::size_t> lazo;
    if (punto && std::isfinite(punto->x) && std::isfinite(punto->y)) {
        lazo = lazo_bajo(*this, *punto);
    }
    if (lazo && propuesta && propuesta->muro == *lazo) {
        return false;
    }
    if (!lazo && !propuesta) {
        return false;
    }
    const auto t0 = RelojTejado::now();
    propuesta.reset();
    if (lazo) {
        casas::Edificio e = casas::Edificio::sobre(muros[*lazo]);
        const Solido s = e.solido();
        Construida c = construir_en(edificios.size(), e, s, false, 0);
        propuesta = Propuesta{std::move(e), std::move(c.mostrada), *lazo, c.valido};
    }
    regenerado_en = RelojTejado::now() - t0;
    return true;
}

bool Mundo::poner_tejado() {
    if (!propuesta || !propuesta->cabe) {
        return false;
    }
    Propuesta p = std::move(*propuesta);
    propuesta.reset();
    if (p.muro >= muros.size() || !(casas::Edificio::sobre(muros[p.muro]) == p.edificio)) {
        return false;
    }
    const auto t0 = RelojTejado::now();
    quitar_muro(p.muro);
    const std::size_t i = poner_edificio(std::move(p.edificio));
    regenerar_edificio(i);
    seleccionar(Obra::edificio(i));
    tirador_pulsado.reset();
    regenerado_en = RelojTejado::now() - t0;
    confirmar_con(std::nullopt);
    return true;
}

} // namespace tarvel::mundo
