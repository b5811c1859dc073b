#include "tarvel/mundo/historia.hpp"

#include "tarvel/mundo.hpp"

#include <algorithm>
#include <cstring>

namespace tarvel::mundo::historia {
namespace {

// The rectangle cut to a grid of `lado` cells that holds them.
bool recortar(const caminos::Caminos& c, caminos::Rectangulo& r) {
    if (c.celdas.size() != static_cast<std::size_t>(c.lado) * c.lado) {
        return false;
    }
    r[2] = std::min(r[2], c.lado);
    r[3] = std::min(r[3], c.lado);
    return r[0] < r[2] && r[1] < r[3];
}

// Row count of a block compared over `r`, where rows are x1 − x0 bytes of the original
// rectangle.
std::size_t filas(const caminos::Rectangulo& original, const caminos::Rectangulo& r,
                  std::size_t bytes) {
    const std::size_t w = original[2] - original[0];
    return std::min<std::size_t>(bytes / w, r[3] - r[1]);
}

} // namespace

std::uint32_t baldosas_por_lado(std::uint32_t lado) {
    return lado / BALDOSA + (lado % BALDOSA != 0 ? 1 : 0);
}

caminos::Rectangulo baldosa(std::uint32_t lado, std::size_t k) {
    const std::uint32_t t = baldosas_por_lado(lado);
    if (t == 0) {
        return {0, 0, 0, 0};
    }
    const auto x0 = static_cast<std::uint32_t>(k % t) * BALDOSA;
    const auto z0 = static_cast<std::uint32_t>(std::min<std::size_t>(k / t, t)) * BALDOSA;
    return {x0, std::min(z0, lado), std::min(lado, x0 + BALDOSA), std::min(lado, z0 + BALDOSA)};
}

bool igual(const caminos::Caminos& caminos, const caminos::Rectangulo& rect,
           std::span<const std::uint8_t> bloque) {
    caminos::Rectangulo r = rect;
    if (bloque.empty() || rect[2] <= rect[0] || !recortar(caminos, r)) {
        return true;
    }
    const std::size_t w = rect[2] - rect[0];
    const std::size_t n = filas(rect, r, bloque.size());
    const std::size_t ancho = r[2] - r[0];
    for (std::size_t f = 0; f < n; ++f) {
        const std::uint8_t* celdas =
            caminos.celdas.data() + (r[1] + f) * std::size_t{caminos.lado} + r[0];
        if (std::memcmp(bloque.data() + f * w, celdas, ancho) != 0) {
            return false;
        }
    }
    return true;
}

void escribir(caminos::Caminos& caminos, const caminos::Rectangulo& rect,
              std::span<const std::uint8_t> bloque) {
    caminos::Rectangulo r = rect;
    if (bloque.empty() || rect[2] <= rect[0] || !recortar(caminos, r)) {
        return;
    }
    const std::size_t w = rect[2] - rect[0];
    const std::size_t n = filas(rect, r, bloque.size());
    const std::size_t ancho = r[2] - r[0];
    for (std::size_t f = 0; f < n; ++f) {
        std::uint8_t* celdas =
            caminos.celdas.data() + (r[1] + f) * std::size_t{caminos.lado} + r[0];
        std::memcpy(celdas, bloque.data() + f * w, ancho);
    }
}

bool compartir_baldosas(const caminos::Caminos& caminos, const Compartidos<Bloque>* previos,
                        Compartidos<Bloque>& salida) {
    const std::uint32_t t = baldosas_por_lado(caminos.lado);
    const std::size_t total = std::size_t{t} * t;
    const bool completa = caminos.celdas.size() == std::size_t{caminos.lado} * caminos.lado;
    bool cambio = previos == nullptr || previos->size() != total;
    salida.clear();
    salida.reserve(total);
    for (std::size_t k = 0; k < total; ++k) {
        const caminos::Rectangulo r = baldosa(caminos.lado, k);
        if (previos != nullptr && k < previos->size() && (*previos)[k] &&
            igual(caminos, r, *(*previos)[k])) {
            salida.push_back((*previos)[k]);
            continue;
        }
        cambio = true;
        auto bloque = std::make_shared<Bloque>();
        if (completa) {
            bloque->reserve(std::size_t{r[2] - r[0]} * (r[3] - r[1]));
            for (std::uint32_t z = r[1]; z < r[3]; ++z) {
                const auto fila =
                    caminos.celdas.begin() + static_cast<std::ptrdiff_t>(z) * caminos.lado;
                bloque->insert(bloque->end(), fila + r[0], fila + r[2]);
            }
        }
        salida.push_back(std::move(bloque));
    }
    return cambio;
}

bool igual_salvo_desgaste(const casas::Edificio& a, const casas::Edificio& b) {
    casas::Edificio copia = b;
    copia.desgaste = a.desgaste;
    return a == copia;
}

} // namespace tarvel::mundo::historia

namespace tarvel::mundo {

std::pair<historia::Estado, bool> Mundo::instantanea(const historia::Estado* previo) const {
    historia::Estado e;
    bool cambio = false;
    cambio |= historia::compartir(muros, previo ? &previo->muros : nullptr, e.muros);
    cambio |= historia::compartir(edificios, previo ? &previo->edificios : nullptr, e.edificios);
    cambio |= historia::compartir(vallas, previo ? &previo->vallas : nullptr, e.vallas);
    cambio |= historia::compartir(arboles, previo ? &previo->arboles : nullptr, e.arboles);
    cambio |=
        historia::compartir_baldosas(caminos, previo ? &previo->baldosas : nullptr, e.baldosas);
    return {std::move(e), cambio || previo == nullptr};
}

void Mundo::confirmar_con(std::optional<Ajuste> accion) {
    if (historia.pasos.empty()) {
        reiniciar_historia();
        return;
    }
    historia.actual = std::min(historia.actual, historia.pasos.size() - 1);
    auto [estado, cambio] = instantanea(&historia.pasos[historia.actual].estado);
    if (!cambio) {
        return;
    }
    historia::Paso& ultimo = historia.pasos.back();
    if (accion && historia.actual + 1 == historia.pasos.size() && historia.actual > 0 &&
        ultimo.accion == accion) {
        ultimo.estado = std::move(estado);
        return;
    }
    historia.pasos.resize(historia.actual + 1);
    historia.pasos.push_back({accion, std::move(estado)});
    if (historia.pasos.size() > historia::PASOS_MAXIMOS) {
        historia.pasos.erase(historia.pasos.begin());
    }
    historia.actual = historia.pasos.size() - 1;
}

void Mundo::reiniciar_historia() {
    historia.pasos.clear();
    historia.pasos.push_back({std::nullopt, instantanea(nullptr).first});
    historia.actual = 0;
}

} // namespace tarvel::mundo
