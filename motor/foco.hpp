// The focus probe: the distance from the eye to what the camera sees at the centre of the screen,
// read back asynchronously from a 16 × 16 image of eye distances the frame renders from its
// depth pre-pass, and handed out only while the camera keeps still. Also the far limit of
// sharpness of the depth of field.
//
// Main thread only, except the mapping's completion, which reaches the probe only through the
// shared state (motor/foco_compartido.hpp, under its lock).
#pragma once

#include "motor/camara.hpp"
#include "motor/foco_compartido.hpp"
#include "motor/gpu.hpp"

#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <span>

namespace motor::foco {

// Kinds of answer.
inline constexpr std::uint32_t NADA = 0;     // nothing was seen
inline constexpr std::uint32_t VISTO = 1;    // a distance was seen
inline constexpr std::uint32_t SIN_DATO = 2; // no answer yet, or the camera moved since

struct Mirada {
    std::uint32_t tipo = SIN_DATO;
    float distancia = 0.0f; // metres, when tipo is VISTO
};

// The robust distance of the 256 probe values: the median (upper middle) of the positive finite
// ones, or NADA when fewer than half of them are.
Mirada medir(std::span<const float> distancias);

// max(2 max(eye height, 0) / sin(elevation), 40) m: the far limit of sharpness.
float distancia(const camara::Camara& c);

struct Sonda {
    std::uint32_t respuesta = SIN_DATO;
    float medida = 0.0f;
    glm::vec3 ojo_medido{0.0f};
    glm::vec3 mirada_medida{0.0f};
    gpu::Textura textura; // "sonda": 16 × 16 R32Float, render target and copy source
    gpu::Vista vista;
    gpu::Bufer lectura; // "sonda": 4096 bytes, 16 rows of 256
    std::shared_ptr<Compartido> estado_compartido;
    bool escrita = false;
    glm::vec3 ojo_escrito{0.0f};
    glm::vec3 mirada_escrita{0.0f};

    static Sonda nueva(const gpu::Gpu& gpu);
    EstadoSonda estado() const;
    // Busy: a read-back requested or ready, or values written and not yet collected.
    bool ocupada() const { return escrita || estado() != EstadoSonda::Libre; }
    // Records the copy of the rendered probe into `lectura` and remembers the frame's camera.
    void copiar(gpu::Codificador& c, const camara::Camara& camara);
    // After submitting a frame that wrote the probe: requests the mapping.
    void pedir();
    // Collects a finished read-back (polls the device once without waiting when one is pending).
    void recoger(const gpu::Gpu& gpu);
    // The kept answer while the camera has not moved since it was measured, else SIN_DATO.
    Mirada mirado(const camara::Camara& c) const;
};

} // namespace motor::foco
