// The world a run starts from: the built-in scene named by the command line, then the global
// switches.
#include "tarvel/mundo.hpp"
#include "tarvel/opciones.hpp"

#include <iostream>

namespace tarvel {
namespace {

using tarvel::mundo::Mundo;
using tarvel::mundo::Obra;
namespace herramientas = tarvel::mundo::herramientas;

// The world of a scene key; an empty world for none or a key not listed.
Mundo de_escena(const std::optional<std::string>& clave) {
    // No scene key gives the empty world, and so does any key that matches nothing at the end of
    // the list.
    if (!clave) return Mundo::nuevo();
    const std::string_view k = *clave;
    // variante answers the text after the prefix, which may be empty. For example, "recto:" alone
    // yields an empty variant, so ends_with("arrastre") is false and rectos(false) is built.
    const auto variante = [&](std::string_view prefijo) -> std::optional<std::string_view> {
        if (!k.starts_with(prefijo)) return std::nullopt;
        return k.substr(prefijo.size());
    };
    if (k == "demo") return Mundo::demo();
    if (k == "arco") return Mundo::arco();
    if (k == "casa") return Mundo::casa();
    if (k == "aldea") return Mundo::aldea();
    if (k == "valla") return Mundo::valla();
    // Here the world is assembled by hand: the house and tower are added to an empty world, then
    // everything is regenerated before it is returned.
    if (k == "huecos") {
        Mundo m = Mundo::nuevo();
        Mundo::casa_y_torre(m);
        m.regenerar_todo();
        return m;
    }
    if (k == "torres") return Mundo::torres();
    if (k == "huerto") return Mundo::huerto();
    if (k == "cerrado") return Mundo::cerrados();
    if (k == "puertas") return Mundo::muestrario(false);
    if (k == "ventanas") return Mundo::muestrario(true);
    if (k == "uniones") return Mundo::uniones();
    if (k == "portada") return Mundo::portadas();
    if (k == "manzanos") return Mundo::junto_al_prado(mundo::MANZANOS);
    if (k == "manzano_grande") return Mundo::junto_al_prado(mundo::MANZANO_GRANDE);
    // Prefixed keys are tried only after every exact key. The suffix picks the variant only
    // through ends_with, so any text ending in the marker word counts, such as "unidos:xarrastre".
    if (const auto v = variante("formas:")) return Mundo::formas(*v);
    if (const auto v = variante("recto:")) return Mundo::rectos(v->ends_with("arrastre"));
    if (const auto v = variante("unidos:")) return Mundo::unidos(v->ends_with("arrastre"));
    if (const auto v = variante("corredor:")) return Mundo::corredores(v->ends_with("demo"));
    if (const auto v = variante("colores:")) {
        Mundo m = Mundo::colores();
        if (v->ends_with("demo")) {
            // Opening 1 of building 2 in the panel, as picking it with the opening tool does.
            if (m.existe(Obra::en_hueco(2, 1))) m.panel = Obra::en_hueco(2, 1);
            m.herramienta = herramientas::Hueco;
        } else {
            if (m.existe(Obra::edificio(1))) m.panel = Obra::edificio(1);
            m.herramienta = herramientas::Tejado;
        }
        return m;
    }
    return Mundo::nuevo();
}

} // namespace

// This form sends every report line to standard output.
Mundo Opciones::mundo() const {
    return mundo(std::cout);
}

// The order matters: scene, then global switches, then gestures, then undo and redo. Undo and redo
// therefore walk the history that the switches and gestures left behind.
Mundo Opciones::mundo(std::ostream& informes) const {
    Mundo m = de_escena(escena);
    aplicar(m);
    gestos(m, informes);
    deshacer_y_rehacer(m, informes);
    return m;
}

void Opciones::aplicar(Mundo& m) const {
    // The object whose handles are shown: only one the world has.
    std::optional<Obra> mostrado;
    // Type 0 is a wall, 1 a building, 2 a fence and 3 a tree. An index past the end, or any other
    // type, leaves nothing shown, and seleccionar is still called with none.
    if (tiradores) {
        const std::size_t i = tiradores->indice;
        switch (tiradores->tipo) {
        case 0:
            if (i < m.muros.size()) mostrado = Obra::muro(i);
            break;
        case 1:
            if (i < m.edificios.size()) mostrado = Obra::edificio(i);
            break;
        case 2:
            if (i < m.vallas.size()) mostrado = Obra::valla(i);
            break;
        case 3:
            if (i < m.arboles.size()) mostrado = Obra::arbol(i);
            break;
        default:
            break;
        }
    }
    m.seleccionar(mostrado);
    if (mostrado) {
        // The tool follows the kind of object shown: buildings take the roof tool, fences the
        // fence tool and trees the tree tool.
        switch (mostrado->tipo) {
        case Obra::Tipo::Edificio:
            m.herramienta = herramientas::Tejado;
            break;
        case Obra::Tipo::Valla:
            m.herramienta = herramientas::Valla;
            break;
        case Obra::Tipo::Arbol:
            m.herramienta = herramientas::Arbol;
            break;
        default: // a wall keeps the scene's tool
            break;
        }
    }

    m.hierba = hierba;
    m.copas = copa;

    // Palette, finial and no-plaster changes restart the history after regenerating, so they
    // become the starting state rather than undoable steps.
    if (paleta) {
        for (std::size_t i = 0; i < m.arboles.size(); ++i) {
            m.arboles[i].paleta = *paleta;
            m.regenerar_arbol(i);
        }
        m.reiniciar_historia();
    }
    if (remate) {
        for (std::size_t i = 0; i < m.edificios.size(); ++i) {
            m.edificios[i].poner_remate(casas::Remate{*remate});
            m.regenerar_edificio(i);
        }
        m.reiniciar_historia();
    }
    if (punta) {
        // The history keeps the earlier finials: the next commit records the change.
        for (std::size_t i = 0; i < m.edificios.size(); ++i) {
            m.edificios[i].tejado.punta = *punta;
            m.regenerar_edificio(i);
        }
    }
    // One seed goes to every wall and every building alike, followed by a single full
    // regeneration.
    if (piedra) {
        for (muros::Muro& w : m.muros) w.semilla = *piedra;
        for (casas::Edificio& e : m.edificios) e.semilla = *piedra;
        m.regenerar_todo();
    }
    // Plaster is on by default; only switching it off touches the buildings.
    if (!revoco) {
        for (std::size_t i = 0; i < m.edificios.size(); ++i) {
            m.edificios[i].sin_revoco = true;
            m.regenerar_edificio(i);
        }
        m.reiniciar_historia();
    }
    // Turning joints off regenerates everything but leaves the history as it was.
    if (!uniones) {
        m.uniones_activas = false;
        m.regenerar_todo();
    }
}

} // namespace tarvel
