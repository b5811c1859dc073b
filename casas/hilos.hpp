// Bounded worker threads for the jobs of one call: a building's wall sides, and whatever else
// splits into a handful of independent jobs whose results are gathered by index.
//
// A call runs its jobs on the calling thread plus at most tope() − 1 helper threads; helpers also
// come from one budget shared by the whole process (AYUDANTES threads at once), so that buildings
// generated at the same time on several threads, each with several sides, never start more than
// that. A job that finds no helper free runs on the calling thread. Results never depend on which
// thread ran which job: each is written to its own slot.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace casas::hilos {

// The most threads (the caller included) one call on this thread may use: the reported core
// count, at most 8 (4 when none is reported); while a `Limite` lives on this thread, its number
// (at most 8), whatever the core count.
std::size_t tope();

// Helper threads the whole process may run at once for these calls.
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

// Runs trabajo(i) for every i in [0, n) and returns the results by index. The calling thread works
// too; up to min(n, tope()) − 1 helpers join it while the process budget lasts. Every helper is
// joined before returning. When any job fails, the first failure by index is raised here as a
// std::runtime_error carrying `mensaje`, with the job's own exception nested in it.
template <typename R, typename F>
std::vector<R> repartir(std::size_t n, const F& trabajo, const char* mensaje) {
    std::vector<R> resultados(n);
    std::vector<std::exception_ptr> fallos(n);
    std::atomic<std::size_t> siguiente{0};
    const auto trabajar = [&] {
        for (std::size_t i = siguiente.fetch_add(1); i < n; i = siguiente.fetch_add(1)) {
            try {
                resultados[i] = trabajo(i);
            } catch (...) {
                fallos[i] = std::current_exception();
            }
        }
    };
    {
        std::vector<std::jthread> ayudantes;
        const std::size_t querer = std::min(n, tope());
        if (querer > 1) ayudantes.reserve(querer - 1);
        for (std::size_t k = 1; k < querer && detalle::tomar(); ++k) {
            try {
                ayudantes.emplace_back([&trabajar] {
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
        try {
            std::rethrow_exception(f);
        } catch (...) {
            std::throw_with_nested(std::runtime_error(mensaje));
        }
    }
    return resultados;
}

} // namespace casas::hilos
