/*
 * Builds the window title from the world. A status text is chosen by the current tool, then
 * suffixes are added for a dragged roof-top handle, for straight mode and for a stroke that closes
 * or joins. The counts of walls, buildings, fences and stones follow, with the last regeneration
 * time in milliseconds. The helpers only read the world. The opening tool's reason arrives as a
 * code, either from the caller or, in the one-argument form, from Mundo::rechazo_hueco.
 */
#include "tarvel/titulo.hpp"

#include "tarvel/mundo.hpp"
#include "tarvel/programa.hpp"

namespace tarvel {
namespace {

namespace h = mundo::herramientas;

std::string estado_puntero(const mundo::Mundo& m) {
    std::string s = "Puntero (V)";
    // Without a selection, only the tool and its key show.
    if (!m.seleccion) return s;
    const mundo::Obra& o = *m.seleccion;
    const std::string i = std::to_string(o.indice);
    switch (o.tipo) {
    case mundo::Obra::Tipo::Muro:
        return s + " · el muro " + i;
    case mundo::Obra::Tipo::Edificio:
        return s + " · el edificio " + i;
    case mundo::Obra::Tipo::Valla:
        return s + " · la valla " + i;
    case mundo::Obra::Tipo::Arbol:
        return s + " · el árbol " + i;
    case mundo::Obra::Tipo::Hueco:
        // For an opening, `indice` is its building and `hueco` is the opening within it.
        return s + " · el hueco " + std::to_string(o.hueco) + " del edificio " + i;
    }
    return s;
}

std::string estado_hueco(const mundo::Mundo& m, std::uint8_t rechazo) {
    std::string s = "Hueco (8)";
    // The grown opening is named only when both its building index and its opening index are in
    // range; otherwise only the reason is added.
    if (m.creciendo && m.creciendo->edificio < m.edificios.size() &&
        m.creciendo->hueco < m.edificios[m.creciendo->edificio].huecos.size()) {
        const casas::Hueco& hueco = m.edificios[m.creciendo->edificio].huecos[m.creciendo->hueco];
        const int clase = hueco.tamano.clase;
        if (hueco.ventana) {
            static constexpr const char* nombres[] = {"pequeña", "alta", "ancha", "grande"};
            // `clase & 3` keeps the index within the four names; class 2 gives "ancha".
            s += std::string(", ventana ") + nombres[clase & 3];
        } else if (clase == 3) {
            s += ", portón";
        } else {
            // Among doors, class 3 is "portón", class 2 is two-leaf, and every other class, 1
            // included, is single.
            s += clase == 2 ? ", puerta de dos hojas" : ", puerta sencilla";
        }
    }
    switch (rechazo) {
    case rechazos::Esquina:
        return s + ", no cabe: demasiado cerca de la esquina";
    case rechazos::Otro:
        return s + ", no cabe: pisa otro hueco";
    case rechazos::Tejado:
        return s + ", no cabe bajo el tejado";
    case rechazos::Vecino:
        return s + ", no cabe: toca otro edificio";
    // Any code other than the four reasons, Cabe included, adds nothing.
    default:
        return s;
    }
}

std::string estado_herramienta(const mundo::Mundo& m, std::uint8_t rechazo) {
    switch (m.herramienta) {
    case h::Puntero:
        return estado_puntero(m);
    case h::Muro:
        return "Muro (1)";
    case h::Camino:
        // The radius is multiplied by 1.6 and shown to one decimal: a radius of 2.0 shows "3.2 m".
        return "Camino (2), " + fijo(m.radio * 1.6f, 1) + " m";
    case h::Goma:
        return "Goma (3), " + fijo(m.radio * 1.6f, 1) + " m";
    case h::Casa:
        return "Casa (4)";
    case h::Tejado:
        // A proposal that fits, or no proposal at all, leaves the plain name.
        if (m.propuesta && !m.propuesta->cabe)
            return "Tejado (5), no cabe: muros de 2,2 m y planta de 2,5 m por lo estrecho";
        return "Tejado (5)";
    case h::Valla:
        return "Valla (6)";
    case h::Arbol:
        return "Árbol (7)";
    case h::Hueco:
        return estado_hueco(m, rechazo);
    case h::Desgaste:
        return "Desgaste (9), verdín de " + fijo(m.radio, 1) + " m de radio; " +
               (m.quitando ? "quitando (Mayúsculas)" : "con Mayúsculas, se quita");
    default:
        // Any other tool value gives an empty status.
        return "";
    }
}

} // namespace

std::string titulo(const mundo::Mundo& m, std::uint8_t rechazo) {
    std::string s = estado_herramienta(m, rechazo);

    // Only the first roof-top handle whose building exists adds its pitch. Other handle kinds, and
    // roof-top handles past the end of the building list, are skipped.
    for (const mundo::Tirador& t : m.arrastrados) {
        if (t.tipo != mundo::Tirador::Tipo::Cima || t.obra >= m.edificios.size()) continue;
        const float p = m.edificios[t.obra].tejado.pendiente;
        // A zero pitch reads as a flat roof; any other pitch rounds to whole degrees, so 42.4
        // shows "42°".
        s += p != 0.0f ? " · pendiente " + fijo(p, 0) + "°" : std::string(" · azotea");
        break;
    }
    if (m.recto && (m.trazo || m.pincelada || m.pintado_hasta))
        s += ", trazo recto (Mayúsculas): tramos rectos que giran de 45 en 45°";
    const auto& inicio = m.enlace.inicio;
    const auto& fin = m.enlace.fin;
    // A stroke closes when it is flagged to, or when it has a destination and both of its ends lie
    // on the same stroke.
    if (m.trazo &&
        (m.trazo->cierra || (m.trazo->destino && inicio && fin && inicio->indice == fin->indice)))
        s += " · se cierra al soltar";
    // It joins when its end lies on a stroke other than the one it started from, or when it
    // started from none. This suffix can follow the closing one.
    if (m.trazo && fin && (!inicio || inicio->indice != fin->indice)) s += " · se une al soltar";

    // The stone count sums wall pieces and building stones together.
    std::size_t piedras = 0;
    for (const muros::Generado& g : m.muros_generados) piedras += g.piezas.size();
    for (const casas::Generada& g : m.generadas) piedras += g.piedras.size();
    // Whole seconds are split off so that only the sub-second remainder is divided. With a
    // nanosecond count of 1,234,560,000, this gives 1234.56, which shows as "1234.6 ms".
    const auto segundos = std::chrono::duration_cast<std::chrono::seconds>(m.regenerado_en);
    const double ms = (static_cast<double>((m.regenerado_en - segundos).count()) / 1e9 +
                       static_cast<double>(segundos.count())) *
                      1000.0;
    return "Tarvel · " + s + " · " + std::to_string(m.muros.size()) + " muros, " +
           std::to_string(m.edificios.size()) + " edificios, " + std::to_string(m.vallas.size()) +
           " vallas, " + std::to_string(piedras) + " piedras · regenerar: " + fijo(ms, 1) + " ms";
}

std::string titulo(const mundo::Mundo& m) {
    const std::optional<muros::Rechazo> r = m.rechazo_hueco();
    // When the world gives no reason, the code is Cabe, which adds nothing.
    return titulo(m, r ? static_cast<std::uint8_t>(*r) : rechazos::Cabe);
}

} // namespace tarvel
