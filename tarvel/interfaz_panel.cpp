// The swatch card: one row per swatch row of the panel object, above the tool bar.
#include "tarvel/interfaz_ui.hpp"

namespace tarvel::interfaz {

std::pair<Rect, std::optional<Eleccion>> dibujar_panel(Ui&, std::span<const mundo::Fila>) {
    return {Rect{}, std::nullopt};
}

} // namespace tarvel::interfaz
