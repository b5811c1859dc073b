/*
 * Blocking GPU read-backs. Each public function creates a map-readable staging buffer, records a
 * copy from the source into it and submits that copy. It then hands the staging buffer to
 * esperar_lectura, which requests the map, polls the device once while waiting, and turns
 * whichever step failed into a std::runtime_error. Callers copy the mapped bytes out before
 * unmapping, because the returned span points into the mapping.
 */
#include "motor/lectura.hpp"

#include "motor/gpu.hpp"

#include <cstring>
#include <stdexcept>

namespace motor::gpu {

namespace {

// Joins a step's message and its reason as "mensaje: motivo"; an empty reason leaves the message
// alone.
std::string con_motivo(const std::string& mensaje, const std::string& motivo) {
    return motivo.empty() ? mensaje : mensaje + ": " + motivo;
}

// Maps `b` for reading, waits for the device and returns the mapped bytes (the buffer stays
// mapped; the caller unmaps it).
std::span<const std::uint8_t> esperar_lectura(const Gpu& gpu, const Bufer& b,
                                              const MensajesLectura& m) {
    // The map callback fills these through captured references, and they are read only after the
    // blocking poll below. If the callback has not run by then, hecho stays false.
    bool hecho = false, ok = false;
    std::string motivo;
    b.pedir_lectura([&](bool bien, const std::string& e) {
        hecho = true;
        ok = bien;
        motivo = e;
    });
    const Sondeo s = gpu.dispositivo.sondear(true);
    // A reported map failure is checked before the device error, so its own reason wins when both
    // are present; a map that never arrived is reported last.
    if (hecho && !ok) throw std::runtime_error(con_motivo(m.pedir, motivo));
    if (!s.error.empty()) throw std::runtime_error(con_motivo(m.esperar, s.error));
    if (!hecho) throw std::runtime_error(con_motivo(m.pedir, "el mapa no ha llegado"));
    const auto bytes = b.leido();
    if (!bytes) throw std::runtime_error(m.mapear);
    return *bytes;
}

} // namespace

std::vector<std::uint8_t> leer_textura(const Gpu& gpu, const Textura& t, std::uint32_t mip,
                                       std::uint32_t capa, const MensajesLectura& m) {
    // Each mip level halves the size, clamped at 1: a 100×30 texture at mip 5 gives 3×1.
    const std::uint32_t ancho = std::max(t.ancho() >> mip, 1u);
    const std::uint32_t alto = std::max(t.alto() >> mip, 1u);
    const std::uint32_t fila = ancho * bytes_por_texel(t.formato());
    // Buffer copies need padded rows: a 100-texel row of 4-byte texels is 400 bytes, padded to the
    // next multiple of 256, which is 512.
    const std::uint32_t alineada = fila_alineada(fila);
    const Bufer b = gpu.dispositivo.crear_bufer({"leer_" + t.descripcion().etiqueta,
                                                 std::uint64_t{alineada} * alto,
                                                 UsoBufer::MapaLectura | UsoBufer::CopiaDestino});
    Codificador c = gpu.dispositivo.crear_codificador("leer_" + t.descripcion().etiqueta);
    c.copiar_textura_a_bufer({t, mip, 0, 0, capa}, {b, {0, alineada, alto}}, {ancho, alto, 1});
    gpu.cola.enviar(c.terminar());

    const std::span<const std::uint8_t> bytes = esperar_lectura(gpu, b, m);
    // The output keeps only fila bytes per row, so rows are copied one at a time, skipping the
    // padding that ends each alineada-sized source row.
    std::vector<std::uint8_t> salida(std::size_t{fila} * alto);
    for (std::uint32_t y = 0; y < alto; ++y)
        std::memcpy(salida.data() + std::size_t{y} * fila, bytes.data() + std::size_t{y} * alineada,
                    fila);
    // Unmapped only after the copy out, since bytes points into the mapping.
    b.desmapear();
    return salida;
}

std::vector<std::uint8_t> leer_bufer(const Gpu& gpu, const Bufer& origen,
                                     const MensajesLectura& m) {
    // The whole source buffer is copied in one go; buffers have no row padding to strip.
    const std::uint64_t tam = origen.tamano();
    const Bufer b = gpu.dispositivo.crear_bufer(
        {"leer_bufer", tam, UsoBufer::MapaLectura | UsoBufer::CopiaDestino});
    Codificador c = gpu.dispositivo.crear_codificador("leer_bufer");
    c.copiar_bufer(origen, 0, b, 0, tam);
    gpu.cola.enviar(c.terminar());
    const std::span<const std::uint8_t> bytes = esperar_lectura(gpu, b, m);
    std::vector<std::uint8_t> salida(bytes.begin(), bytes.end());
    b.desmapear();
    return salida;
}

} // namespace motor::gpu
