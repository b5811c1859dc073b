/*
 * Bounds worker threads: a thread-local limit, set and restored by the scoped Limite, overrides
 * the profile's thread count in tope, and tomar and soltar claim and return helper slots from one
 * process-wide counter capped at twice that count.
 */
#include "casas/hilos.hpp"

#include "casas/perfil.hpp"

#include <algorithm>

namespace casas::hilos {

namespace {

thread_local std::size_t limite = 0; // 0: no limit on this thread

std::atomic<std::size_t>& en_uso() {
    static std::atomic<std::size_t> n{0};
    return n;
}

} // namespace

std::size_t tope() {
    // A limit that has been set never exceeds 8.
    return limite == 0 ? perfil::hilos() : std::min<std::size_t>(limite, 8);
}

std::size_t ayudantes() {
    return 2 * perfil::hilos();
}

Limite::Limite(std::size_t n) : antes_(limite) {
    // A request of 0 becomes 1, so a live Limite always caps; the destructor restores the outer
    // value, so Limites nest.
    limite = std::max<std::size_t>(n, 1);
}

Limite::~Limite() {
    limite = antes_;
}

namespace detalle {

bool tomar() {
    std::atomic<std::size_t>& n = en_uso();
    std::size_t v = n.load(std::memory_order_relaxed);
    const std::size_t maximo = ayudantes();
    while (v < maximo)
        if (n.compare_exchange_weak(v, v + 1, std::memory_order_acq_rel)) return true;
    return false;
}

void soltar() {
    en_uso().fetch_sub(1, std::memory_order_acq_rel);
}

} // namespace detalle

} // namespace casas::hilos
