// The capture mode: one frame of the world the options describe, rendered without a window,
// saved as a PNG file, then the statistics lines (and, with --medir, frame and per-pass times)
// on standard output. Main thread.
#pragma once

#include "tarvel/opciones.hpp"

#include <string>

namespace tarvel {

// Runs the capture mode to the end. A failure of the GPU, of the read-back or of the save ends
// the process: its message alone on standard error, exit status 1.
void modo_captura(const Opciones& o);

// Ends the process with `mensaje` on standard error and exit status 1.
[[noreturn]] void fatal(const std::string& mensaje);

} // namespace tarvel
