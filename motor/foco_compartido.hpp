// What the focus probe shares with the completion of its read-back's mapping, which may run on
// another thread: the read-back's state and whether the last mapping failed. Every member takes
// the one lock for its own few reads and writes and nothing else; no GPU here.
#pragma once

#include <cstdint>
#include <mutex>

namespace motor::foco {

enum class EstadoSonda : std::uint8_t { Libre, Pedida, Lista };

class Compartido {
public:
    // The read-back's state.
    EstadoSonda estado() const {
        const std::lock_guard<std::mutex> l(cerrojo_);
        return estado_;
    }

    // A read-back asked for: Libre becomes Pedida (true); any other state stays (false).
    bool pedir() {
        const std::lock_guard<std::mutex> l(cerrojo_);
        if (estado_ != EstadoSonda::Libre) return false;
        estado_ = EstadoSonda::Pedida;
        return true;
    }

    // The mapping's completion: Lista when it worked, else Libre with the failure marked.
    void completar(bool ok) {
        const std::lock_guard<std::mutex> l(cerrojo_);
        estado_ = ok ? EstadoSonda::Lista : EstadoSonda::Libre;
        fallida_ = !ok;
    }

    struct Visto {
        EstadoSonda estado = EstadoSonda::Libre;
        bool fallida = false; // the last mapping failed
    };
    // The state and the failure mark, read together; the mark is cleared.
    Visto tomar() {
        const std::lock_guard<std::mutex> l(cerrojo_);
        const Visto v{estado_, fallida_};
        fallida_ = false;
        return v;
    }

    // The values read and the mapping undone: back to Libre.
    void liberar() {
        const std::lock_guard<std::mutex> l(cerrojo_);
        estado_ = EstadoSonda::Libre;
    }

private:
    mutable std::mutex cerrojo_;
    EstadoSonda estado_ = EstadoSonda::Libre;
    bool fallida_ = false;
};

} // namespace motor::foco
