// Blocking read-backs of textures and buffers, for tests, captures and tools: built on the GPU
// layer's public API alone. Each one submits a copy, waits for the device and returns the bytes;
// a frame loop reads back with Bufer::pedir_lectura and Dispositivo::sondear instead.
//
// (motor/gpu.hpp includes this header, so callers that reach these through it keep compiling.)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace motor::gpu {

struct Gpu;
class Textura;
class Bufer;

// What a blocking read-back says when each of its three steps fails.
struct MensajesLectura {
    std::string pedir = "no se ha podido leer la textura";
    std::string esperar = "la GPU no ha terminado";
    std::string mapear = "textura sin mapear";
};

// Blocking read of one mip level of one layer: copies it into a buffer with rows padded to 256
// bytes, maps it, waits until the device has finished all submitted work, and returns the texels
// with tightly packed rows, top row first. A failed step throws std::runtime_error with its
// message followed by ": " and the reason, when there is one.
std::vector<std::uint8_t> leer_textura(const Gpu& gpu, const Textura& t, std::uint32_t mip = 0,
                                       std::uint32_t capa = 0, const MensajesLectura& m = {});

// The same for a whole buffer.
std::vector<std::uint8_t> leer_bufer(const Gpu& gpu, const Bufer& b, const MensajesLectura& m = {});

} // namespace motor::gpu
