// The interface's GPU side: its painter, and painting a pass's output.
#include "motor/gpu.hpp"
#include "motor/pintor.hpp"
#include "tarvel/interfaz.hpp"

namespace tarvel::interfaz {

// Only interfaces made here hold a painter. pintar throws logic_error on any other.
Interfaz Interfaz::nueva(const motor::gpu::Gpu& gpu, motor::gpu::Formato formato) {
    Interfaz i;
    i.pintor_ = std::make_shared<motor::pintor::Pintor>(motor::pintor::Pintor::nuevo(gpu, formato));
    return i;
}

void Interfaz::pintar(const motor::gpu::Gpu& gpu, const motor::gpu::Vista& vista,
                      std::uint32_t ancho, std::uint32_t alto, const Salida& salida) {
    if (!pintor_) throw std::logic_error("interfaz: pintar sin pintor");
    // Each call empties both queues: released ids are removed first, then new or changed images
    // uploaded, and only then are the pass's draw lists painted.
    for (const std::uint64_t id : tomar_liberadas()) pintor_->quitar_textura(id);
    for (const motor::lienzo::Imagen& im : tomar_texturas()) pintor_->poner_textura(gpu, im);
    pintor_->pintar(gpu, vista, ancho, alto, salida.dibujo);
}

} // namespace tarvel::interfaz
