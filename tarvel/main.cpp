// The program's entry point: reads the command line, then exports the world, captures a frame of
// it, or both (the export first, each from a world of its own); with neither, opens the window
// (tarvel/app.hpp) until it is closed.
//
// Exit status: 0 after a run or a closed window; 2 for a bad option, with "tarvel: " and the
// reason on standard error; 1 after a fatal failure (of the GPU, the image save, the display or
// the window), with its message on standard error, and 1 after a run whose export failed (told on
// standard error; the capture asked for is still made).
#include "tarvel/app.hpp"
#include "tarvel/mundo.hpp"
#include "tarvel/opciones.hpp"
#include "tarvel/programa_captura.hpp"

#include <cstdio>
#include <string>
#include <variant>

namespace tarvel {

int main(int argc, const char* const* argv) {
    Lectura lectura = Opciones::leer(argc, argv);
    if (const std::string* e = std::get_if<std::string>(&lectura)) {
        std::fprintf(stderr, "tarvel: %s\n", e->c_str());
        return 2;
    }
    const Opciones& o = std::get<Opciones>(lectura);

    bool exportado = true;
    if (o.exportar) {
        // A world of its own, released before the capture builds another: with a capture too,
        // the scripted edits run (and report) once for each world, the export's line between.
        const mundo::Mundo m = o.mundo();
        exportado = exportar(m, *o.exportar);
    }
    if (o.captura) modo_captura(o);
    if (!o.captura && !o.exportar) modo_ventana(o);
    return exportado ? 0 : 1;
}

} // namespace tarvel

int main(int argc, char** argv) {
    return tarvel::main(argc, argv);
}
