// The scripted undo and redo of the command line.
#include "tarvel/mundo.hpp"
#include "tarvel/opciones.hpp"
#include "tarvel/programa.hpp"

#include <ostream>

namespace tarvel {

// Each requested undo is attempted and reported, even once the history has run out.
void Opciones::deshacer_y_rehacer(mundo::Mundo& m, std::ostream& informes) const {
    for (std::uint32_t k = 0; k < deshacer; ++k) {
        const bool hecho = m.deshacer();
        informes << linea_historia("deshacer", m, hecho) << '\n';
    }
    for (std::uint32_t k = 0; k < rehacer; ++k) {
        // Redo needs a step after the current one. The cursor advances before volver restores that
        // step, and a refused attempt still prints its line.
        const bool hecho = m.historia.actual + 1 < m.historia.pasos.size();
        if (hecho) {
            ++m.historia.actual;
            m.volver();
        }
        informes << linea_historia("rehacer", m, hecho) << '\n';
    }
    informes.flush();
}

} // namespace tarvel
