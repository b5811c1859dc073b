// The house tool's drag and the edits the building handles make: wall height, roof top, gables.
#include "casas/corredor.hpp"
#include "motor/mates.hpp"
#include "tarvel/mundo.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvel::mundo {
namespace {

using RelojCasa = std::chrono::steady_clock;

// The wall height range of the height handle: from the base up this much, and at most the top.
constexpr float SOBRE_LA_BASE = 2.2f;
constexpr float ALTO_TOPE = 30.0f;
// The roof-top handle floats this far over the roof top.
constexpr float SOBRE_LA_CIMA = 0.4f;
// A smaller rise flattens the roof (unless an enclosed storey needs a pitched one).
constexpr float SUBIDA_PLANA = 0.6f;
constexpr float PENDIENTE_MENOR = 12.0f;
constexpr float PENDIENTE_MAYOR = 80.0f;
// The second roof value snaps to 0 below this size.
constexpr float EXTRA_NULO = 0.08f;

// The building among the first `hasta` ones whose shown outline holds p, the highest index first.
std::optional<std::size_t> edificio_bajo(const Mundo& m, glm::vec2 p, std::size_t hasta) {
    // Walks the indices downward from the smallest of `hasta` and the two list sizes, so where
    // outlines overlap the most recently placed building wins; `j-- > 0` stops after index 0
    // without unsigned wraparound.
    for (std::size_t j = std::min({hasta, m.edificios.size(), m.generadas.size()}); j-- > 0;) {
        if (dentro_de(m.generadas[j].planta, p)) {
            return j;
        }
    }
    return std::nullopt;
}

} // namespace

// Even–odd test: p is inside when a ray from p towards +x crosses the outline an odd number of
// times; fewer than three vertices always give false.
bool dentro_de(std::span<const glm::vec2> poligono, glm::vec2 p) {
    const std::size_t n = poligono.size();
    if (n < 3) {
        return false;
    }
    bool dentro = false;
    // k trails i, so each pass takes the edge from the previous vertex to the current one,
    // starting with the closing edge from the last vertex to the first.
    for (std::size_t i = 0, k = n - 1; i < n; k = i++) {
        const glm::vec2 a = poligono[k];
        const glm::vec2 b = poligono[i];
        // Only edges with one end strictly above p.y and one not count, which also skips
        // horizontal edges, so the division below never divides by zero.
        if ((a.y > p.y) != (b.y > p.y)) {
            // x is where the edge meets the line y = p.y; for the edge (0,0)→(2,4) and p =
            // (0.5,1), x = 0 + 1/4·2 = 0.5, which is not > 0.5, so there is no toggle.
            const float x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
            if (x > p.x) {
                dentro = !dentro;
            }
        }
    }
    return dentro;
}

void Mundo::empezar_casa(glm::vec2 punto, float angulo) {
    if (!muros::trazo::usable(punto) || !std::isfinite(angulo)) {
        return;
    }
    // A drag still open is closed first, so its house is removed if invalid and its step is
    // committed before the new one starts.
    if (casa_arrastrada) {
        terminar_casa();
    }
    const std::uint64_t semilla = semilla_nueva();
    // The search runs before the new house is appended, so the new house can never be the one
    // found.
    const std::optional<std::size_t> dentro = edificio_bajo(*this, punto, edificios.size());
    const std::size_t i =
        poner_edificio(casas::Casa::por_arrastre(semilla, punto, punto, angulo).edificio());
    casa_arrastrada = CasaArrastrada{punto, angulo, dentro};
    seleccionar(Obra::edificio(i));
    tirador_pulsado.reset();
    propuesta.reset();
}

bool Mundo::arrastrar_casa(glm::vec2 punto) {
    if (!casa_arrastrada || edificios.empty() || !muros::trazo::usable(punto)) {
        return false;
    }
    // The dragged house is always the last building, as `empezar_casa` appended it.
    const std::size_t i = edificios.size() - 1;
    const CasaArrastrada& a = *casa_arrastrada;
    const std::uint64_t semilla = edificios[i].semilla;
    std::optional<casas::Edificio> nuevo;
    // A corridor is tried only when the press began in an earlier building and the pointer is now
    // over a different one; limiting the search to i keeps the dragged house out.
    if (a.dentro && *a.dentro < i) {
        const std::optional<std::size_t> otro = edificio_bajo(*this, punto, i);
        if (otro && *otro != *a.dentro) {
            nuevo = casas::corredor::entre(edificios[*a.dentro], edificios[*otro], semilla,
                                           a.inicio, punto);
        }
    }
    if (!nuevo) {
        nuevo = casas::Casa::por_arrastre(semilla, a.inicio, punto, a.angulo).edificio();
    }
    // Returns false when the drag changed nothing, and nothing is regenerated.
    if (*nuevo == edificios[i]) {
        return false;
    }
    edificios[i] = std::move(*nuevo);
    regenerar_edificio(i);
    return true;
}

void Mundo::terminar_casa() {
    const std::optional<CasaArrastrada> arrastre = std::exchange(casa_arrastrada, std::nullopt);
    // Only a house the drag left invalid is removed; the step is committed either way.
    if (arrastre && !edificios.empty() && !edificios.back().valido()) {
        const auto t0 = RelojCasa::now();
        const std::size_t i = edificios.size() - 1;
        // Its solid, footprint cells and neighbours are gathered before `sacar`, since after
        // removal index i no longer names it.
        const Solido quitado = i < solidos.size() ? solidos[i] : Solido{};
        std::optional<caminos::Rectangulo> celdas;
        if (const auto h = huella(Obra::edificio(i))) {
            celdas = ocupacion.celdas_de(*h);
        }
        const std::vector<std::size_t> cerca = alrededor(i, quitado, nullptr);
        sacar(Obra::edificio(i));
        reocupar(celdas);
        for (const std::size_t j : cerca) {
            Reunida r = reunido(j);
            if (r.propia) {
                propias[j] = std::move(*r.propia);
            }
            poner_generada(j, std::move(r.mostrada));
        }
        rehacer_muros_junto(quitado, std::nullopt);
        seleccionar(std::nullopt);
        tirador_pulsado.reset();
        regenerado_en = RelojCasa::now() - t0;
    }
    confirmar_con(std::nullopt);
}

void Mundo::poner_alto_edificio(std::size_t i, float alto) {
    if (i >= edificios.size() || !std::isfinite(alto)) {
        return;
    }
    casas::Edificio& e = edificios[i];
    const float menor = e.hundido + SOBRE_LA_BASE;
    // With hundido = 1 the range is 3.2 to 30: a height of 50 gives 30 and 1 gives 3.2; if hundido
    // + 2.2 exceeds 30, the lower bound wins.
    const float nuevo = std::max(std::min(alto, ALTO_TOPE), menor);
    if (!std::isfinite(nuevo) || nuevo == e.alto) {
        return;
    }
    e.alto = nuevo;
    regenerar_edificio(i);
}

void Mundo::poner_cima(std::size_t i, float y, float extra) {
    if (i >= edificios.size() || !std::isfinite(y) || !std::isfinite(extra)) {
        return;
    }
    casas::Edificio& e = edificios[i];
    casas::Tejado t = e.tejado;
    const float subida = (y - SOBRE_LA_CIMA) - e.alto_del_tejado();
    if (!std::isfinite(subida)) {
        return;
    }
    // A `Cerrado` remate keeps a pitched roof however small the rise.
    if (subida < SUBIDA_PLANA && e.remate != casas::Remate::Cerrado) {
        t.pendiente = 0.0f;
    } else {
        // The run of the default cover, as `casas::Edificio::poner_alto_del_tejado` reads it.
        const tejados::Cubierta c = e.cubierta_con(0, 0.0f);
        const float recorrido = c.esqueleto.tiempo_final + c.mitad;
        // Pitch in degrees is atan(rise / run): a rise of 3 over a run of 3 gives 45°; the run is
        // floored at 0.001 so a zero run cannot divide by zero.
        const float grados =
            std::atan(subida / std::max(recorrido, 0.001f)) * 180.0f / motor::mates::PI;
        if (std::isfinite(grados)) {
            t.pendiente = std::clamp(grados, PENDIENTE_MENOR, PENDIENTE_MAYOR);
        }
    }
    // |extra| under 0.08 snaps to 0, otherwise it is clamped: 0.05 gives 0, 1.7 gives 1.
    t.pendiente_extra = std::fabs(extra) < EXTRA_NULO ? 0.0f : std::clamp(extra, -1.0f, 1.0f);
    if (t == e.tejado) {
        return;
    }
    e.tejado = std::move(t);
    regenerar_edificio(i);
}

void Mundo::cambiar_pinon(std::size_t i, std::uint32_t lado) {
    if (i >= edificios.size() || lado >= edificios[i].extremos_de_lados().size()) {
        return;
    }
    std::vector<std::uint32_t>& pinones = edificios[i].tejado.pinones;
    // Toggles the side: if it is present, every copy is erased, otherwise it is added.
    const auto donde = std::find(pinones.begin(), pinones.end(), lado);
    if (donde != pinones.end()) {
        std::erase(pinones, lado);
    } else {
        pinones.push_back(lado);
    }
    regenerar_edificio(i);
    // The toggle is committed at once, whereas the height and roof-top edits above leave
    // committing to their caller.
    confirmar_con(std::nullopt);
}

} // namespace tarvel::mundo
