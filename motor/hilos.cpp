/*
 * Holds the two pieces of state these calls share. One is a per-thread limit that `Limite` sets
 * and restores; the other is a process-wide helper count that `tomar` raises only below
 * `ayudantes()` and `soltar` lowers.
 */
#include "motor/hilos.hpp"

namespace motor::hilos {
namespace {

thread_local std::size_t limite = 0; // 0: no limit on this thread

std::atomic<std::size_t>& en_uso() {
    static std::atomic<std::size_t> n{0};
    return n;
}

} // namespace

std::size_t nucleos() {
    const unsigned p = std::thread::hardware_concurrency();
    return std::min<std::size_t>(p == 0 ? 4 : p, 8);
}

std::size_t tope() {
    return limite == 0 ? nucleos() : std::min<std::size_t>(limite, 8);
}

std::size_t ayudantes() {
    return 2 * nucleos();
}

Limite::Limite(std::size_t n) : antes_(limite) {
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
    // On failure `compare_exchange_weak` reloads v, so the loop retries until it wins a slot or
    // sees the budget full.
    while (v < maximo)
        if (n.compare_exchange_weak(v, v + 1, std::memory_order_acq_rel)) return true;
    return false;
}

void soltar() {
    en_uso().fetch_sub(1, std::memory_order_acq_rel);
}

} // namespace detalle

} // namespace motor::hilos
