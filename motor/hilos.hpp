// Bounded worker threads for the whole program: every job that splits into independent pieces
// (a building's wall sides, the buildings of one regeneration or restore, a large mesh in chunks,
// the export's ground rows, kits and textures, the renderer's modules and pipelines) runs through
// `cada`, `repartir` or `en_trozos` here.
//
// A call runs its jobs on the calling thread plus at most tope() − 1 helper threads; helpers also
// come from one budget shared by the whole process (`ayudantes()` threads at once), so that calls
// made at the same time on several threads never start more than that. A job that finds no
// helper free runs on the calling thread, and so does everything when a thread cannot be started.
// Results never depend on which thread ran which job: each job writes only its own slot, so the
// bytes are the same on every thread count.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <span>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace motor::hilos {

// The reported core count, at most 8 (4 when none is reported).
std::size_t nucleos();

// The most threads (the caller included) one call on this thread may use: `nucleos()`; while a
// `Limite` lives on this thread, its number (at most 8), whatever the core count.
std::size_t tope();

// Helper threads the whole process may run at once for these calls: twice `nucleos()`.
std::size_t ayudantes();

// While it lives, calls made on this thread use at most `n` threads, the caller included (0 reads
// as 1). Limits nest; the innermost one holds. Other threads are not affected.
class Limite {
public:
    explicit Limite(std::size_t n);
    ~Limite();
    Limite(const Limite&) = delete;
    Limite& operator=(const Limite&) = delete;

private:
    std::size_t antes_;
};

namespace detalle {
// Takes one helper from the process budget; false when none is free.
bool tomar();
// Gives one back.
void soltar();
} // namespace detalle

// Runs trabajo(i) for every i in [0, n). The calling thread works too; up to min(n, tope()) − 1
// helpers join it while the process budget lasts. Every helper is joined before returning, and
// every job has run even when some failed. The first failure by index is then raised here: as a
// std::runtime_error carrying `mensaje` with the job's own exception nested in it, or, with no
// `mensaje`, as it was thrown.
template <typename F>
void cada(std::size_t n, const F& trabajo, const char* mensaje) {
    if (n == 0) return;
    std::vector<std::exception_ptr> fallos(n);
    std::atomic<std::size_t> siguiente{0};
    const auto trabajar = [&] {
        for (std::size_t i = siguiente.fetch_add(1); i < n; i = siguiente.fetch_add(1)) {
            try {
                trabajo(i);
            } catch (...) {
                fallos[i] = std::current_exception();
            }
        }
    };
    {
        std::vector<std::jthread> ayudando;
        const std::size_t querer = std::min(n, tope());
        if (querer > 1) ayudando.reserve(querer - 1);
        for (std::size_t k = 1; k < querer && detalle::tomar(); ++k) {
            try {
                ayudando.emplace_back([&trabajar] {
                    trabajar();
                    detalle::soltar();
                });
            } catch (const std::system_error&) {
                detalle::soltar();
                break;
            }
        }
        trabajar();
    }
    for (const std::exception_ptr& f : fallos) {
        if (!f) continue;
        if (mensaje == nullptr) std::rethrow_exception(f);
        try {
            std::rethrow_exception(f);
        } catch (...) {
            std::throw_with_nested(std::runtime_error(mensaje));
        }
    }
}

// `cada` gathering each job's result by index (R must be default-constructible).
template <typename R, typename F>
std::vector<R> repartir(std::size_t n, const F& trabajo, const char* mensaje) {
    std::vector<R> resultados(n);
    cada(
        n, [&](std::size_t i) { resultados[i] = trabajo(i); }, mensaje);
    return resultados;
}

// The chunk length `en_trozos` uses for n items asked in chunks of `trozo`: never shorter than
// ceil(n / 8) items (so at most 8 chunks are made) nor than 1.
inline std::size_t largo_de_trozo(std::size_t n, std::size_t trozo) {
    return std::max({trozo, n / 8 + (n % 8 != 0), std::size_t{1}});
}

// Applies paso(x) to every item, in consecutive chunks of `largo_de_trozo(n, trozo)` items run
// through `cada`. Each item is touched by exactly one job, so the result never depends on the
// chunking or on the threads.
template <typename T, typename F>
void en_trozos(std::span<T> items, std::size_t trozo, const F& paso, const char* mensaje) {
    const std::size_t n = items.size();
    if (n == 0) return;
    trozo = largo_de_trozo(n, trozo);
    const std::size_t cuantos = n / trozo + (n % trozo != 0);
    cada(
        cuantos,
        [&](std::size_t k) {
            for (T& x : items.subspan(k * trozo, std::min(trozo, n - k * trozo))) paso(x);
        },
        mensaje);
}

} // namespace motor::hilos
