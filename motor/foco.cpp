/*
 * Reads the eye distance at the screen centre back from a small probe image and derives the far
 * limit of sharpness. Each frame, `copiar` records the copy of the 16 × 16 R32Float target and
 * remembers the camera. `pedir` then asks for the mapping after submission, and `recoger` polls,
 * unpacks the 256 values, reduces them with `medir` and keeps the answer. The read-back state
 * lives in a `Compartido` shared with the mapping's completion. `mirado` hands the answer out only
 * while the eye and gaze match the measured ones.
 */
#include "motor/foco.hpp"

#include "motor/mates.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/geometric.hpp>
#include <stdexcept>
#include <utility>
#include <vector>

namespace motor::foco {

using namespace gpu;

namespace {

constexpr std::uint32_t LADO = 16;
constexpr std::uint32_t FILA = 256;
constexpr float RADIANES = 0.017453292f;

} // namespace

Mirada medir(std::span<const float> distancias) {
    std::vector<float> validas;
    for (const float d : distancias)
        if (std::isfinite(d) && d > 0.0f) validas.push_back(d);
    // Fewer than half valid means nothing was seen: of 256 values, 127 positive finite ones give
    // NADA and 128 give a distance.
    if (2 * validas.size() < distancias.size()) return {NADA, 0.0f};
    if (validas.empty()) return {NADA, 0.0f};
    std::sort(validas.begin(), validas.end(), mates::menor_total);
    // The upper middle of the sorted values: 128 valid ones give index 64.
    return {VISTO, validas[validas.size() / 2]};
}

float distancia(const camara::Camara& c) {
    const float s = std::sin(c.elevacion * RADIANES);
    const float e = c.objetivo.y + c.distancia * s;
    // Twice the eye height along the slant of the view: at 30° elevation (sin 0.5) with the eye 25
    // m up, 2 · 25 / 0.5 = 100 m.
    const float d = 2.0f * std::max(e, 0.0f) / s;
    // A level camera at height 0 gives 0 / 0, which falls back to 40.
    return std::isnan(d) ? 40.0f : std::max(d, 40.0f);
}

Sonda Sonda::nueva(const Gpu& gpu) {
    Sonda s;
    const Dispositivo& d = gpu.dispositivo;
    s.textura = d.crear_textura({"sonda",
                                 {LADO, LADO, 1},
                                 1,
                                 1,
                                 Formato::R32Float,
                                 UsoTextura::Dibujo | UsoTextura::CopiaOrigen,
                                 {}});
    s.vista = s.textura.crear_vista();
    s.lectura =
        d.crear_bufer({"sonda", FILA * LADO, UsoBufer::MapaLectura | UsoBufer::CopiaDestino});
    s.estado_compartido = std::make_shared<Compartido>();
    return s;
}

EstadoSonda Sonda::estado() const {
    return estado_compartido->estado();
}

void Sonda::copiar(Codificador& c, const camara::Camara& camara) {
    c.copiar_textura_a_bufer({textura}, {lectura, {0, FILA, LADO}}, {LADO, LADO, 1});
    escrita = true;
    ojo_escrito = camara.ojo();
    mirada_escrita = mates::normalizar_o(camara.objetivo - ojo_escrito, camara.direccion());
}

void Sonda::pedir() {
    if (!escrita || !estado_compartido->pedir()) return;
    std::shared_ptr<Compartido> compartido = estado_compartido;
    // The completion holds its own reference to the shared state, so that state stays valid
    // whatever happens to the probe.
    lectura.pedir_lectura([compartido](bool ok, const std::string&) { compartido->completar(ok); });
}

void Sonda::recoger(const Gpu& gpu) {
    if (estado() == EstadoSonda::Pedida) gpu.dispositivo.sondear(false);
    const auto [e, fallida] = estado_compartido->tomar();
    // A failed mapping gives no answer; clearing `escrita` lets the next frame measure again.
    if (fallida && e == EstadoSonda::Libre) escrita = false;
    if (e != EstadoSonda::Lista) return;
    const auto leido = lectura.leido();
    if (!leido) throw std::runtime_error("sonda sin mapear");
    std::vector<float> distancias(LADO * LADO);
    for (std::uint32_t y = 0; y < LADO; ++y)
        std::memcpy(distancias.data() + y * LADO, leido->data() + std::size_t{y} * FILA, LADO * 4);
    lectura.desmapear();
    estado_compartido->liberar();
    if (std::exchange(escrita, false)) {
        const Mirada m = medir(distancias);
        respuesta = m.tipo;
        medida = m.distancia;
        ojo_medido = ojo_escrito;
        mirada_medida = mirada_escrita;
    }
}

Mirada Sonda::mirado(const camara::Camara& c) const {
    if (respuesta == SIN_DATO) return {};
    const glm::vec3 ojo = c.ojo();
    // The eye may have moved at most a thousandth of the camera distance (2 cm at 20 m). The
    // negated form also rejects NaN.
    if (!(glm::length(ojo - ojo_medido) < std::max(c.distancia, 1.0f) * 0.001f)) return {};
    const glm::vec3 mirada = mates::normalizar_o(c.objetivo - ojo, c.direccion());
    if (!(glm::dot(mirada, mirada_medida) > 0.99999f)) return {};
    return {respuesta, medida};
}

} // namespace motor::foco
