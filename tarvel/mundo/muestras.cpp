// The swatch rows of the panel object, applying a choice from one of them, and moving a tree by
// its foot.
#include "arboles/paleta.hpp"
#include "carpinteria/carpinteria.hpp"
#include "muros/piedra.hpp"
#include "muros/revocar.hpp"
#include "muros/trazo.hpp"
#include "tarvel/mundo.hpp"
#include "tejados/generar.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>

namespace tarvel::mundo {

namespace {

using RelojMuestras = std::chrono::steady_clock;

// The colour of the swatches that show a shape rather than a colour.
constexpr glm::vec3 NEUTRO{0.97f, 0.96f, 0.94f};
// The plaster option that leaves the stone bare.
constexpr std::size_t SIN_REVOCO = 6;

// Display names of the window sizes, looked up by a size's indice() in nombre_tamano, so their
// order must follow those indices.
constexpr std::array<std::string_view, 4> NOMBRES_VENTANA{"Pequeña", "Alta", "Ancha", "Grande"};
constexpr std::array<std::string_view, 4> NOMBRES_PUERTA{"Sencilla", "Sencilla", "De dos hojas",
                                                         "Portón"};
// Ordered by the roof tip's indice(), which color_de reports and poner_color writes back, so three
// entries allow only indices 0 to 2.
constexpr std::array<std::string_view, 3> NOMBRES_PUNTA{"Ninguna", "Veleta", "Banderín"};
// Ordered by Remate::indice(), with the same 0 to 2 range that poner_color enforces.
constexpr std::array<std::string_view, 3> NOMBRES_REMATE{"Sin remate", "Almenas", "Cerrado"};
// Indexed by tree palette in copas(), so it needs an entry for each of PALETAS' palettes.
constexpr std::array<std::string_view, 2> NOMBRES_COPA{"Verde", "Rosa crema"};

// One option per entry of the stone table, in table order, so an option's position is the stone
// number stored on walls and buildings.
std::vector<Opcion> opciones_piedra() {
    std::vector<Opcion> r;
    for (const muros::piedra::Piedra& p : muros::piedra::tabla()) {
        r.push_back({p.nombre, p.muestra()});
    }
    return r;
}

// Each roof colour is shown by its first tone.
std::vector<Opcion> opciones_tejado() {
    std::vector<Opcion> r;
    for (const tejados::ColorTejado& c : tejados::COLORES) {
        r.push_back({c.nombre, c.tonos[0]});
    }
    return r;
}

// Shape-only rows: each name gets the same neutral swatch.
std::vector<Opcion> opciones_neutras(std::span<const std::string_view> nombres) {
    std::vector<Opcion> r;
    for (const std::string_view n : nombres) {
        r.push_back({n, NEUTRO});
    }
    return r;
}

// The plaster colours in table order, then one more option showing bare stone; that last option's
// position is the index SIN_REVOCO stands for.
std::vector<Opcion> opciones_revoco(std::uint32_t piedra) {
    std::vector<Opcion> r;
    for (const muros::ColorRevoco& c : muros::colores_revoco()) {
        r.push_back({c.nombre, c.srgb});
    }
    // The bare-stone swatch shows the building's own stone for stones 0 and 1, and stone 0's
    // swatch for any other stone.
    r.push_back({"Sin revoco", muros::piedra::Piedra::de(piedra >= 2 ? 0 : piedra).muestra()});
    return r;
}

std::vector<Opcion> opciones_madera() {
    std::vector<Opcion> r;
    for (const carpinteria::Madera& m : carpinteria::MADERAS) {
        r.push_back({m.nombre, m.srgb});
    }
    return r;
}

// The standard sRGB transfer curve applied to a linear value clamped to 0–1; it is linear below
// the small threshold and a power curve above it.
float a_srgb(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x <= 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f;
}

// The value k in a field of type T, or none when it does not fit.
template <typename T>
std::optional<T> cabe_en(std::size_t k) {
    // For example, k = 300 with T = uint8_t is over 255 and gives none; the caller then leaves the
    // setting unchanged.
    if (k > static_cast<std::size_t>(std::numeric_limits<T>::max())) {
        return std::nullopt;
    }
    return static_cast<T>(k);
}

bool es(const Obra& o, Obra::Tipo t) {
    return o.tipo == t;
}

} // namespace

std::string_view nombre_tamano(bool ventana, carpinteria::Tamano tamano) {
    return (ventana ? NOMBRES_VENTANA : NOMBRES_PUERTA)[tamano.indice()];
}

// One option per offered size, in the order tamanos_ofrecidos gives, which is the order color_de
// and poner_color use for sizes.
std::vector<Opcion> tamanos_de(bool ventana) {
    std::vector<Opcion> r;
    for (const carpinteria::Tamano t : tamanos_ofrecidos(ventana)) {
        r.push_back({nombre_tamano(ventana, t), NEUTRO});
    }
    return r;
}

// Swatches are built from each palette's first OKLCH colour. The hue goes from degrees to radians,
// and chroma is split into Oklab's a and b. The three cubed sums are passed through the
// Oklab-to-linear-RGB matrix, then through a_srgb.
std::vector<Opcion> copas() {
    std::vector<Opcion> r;
    for (std::size_t i = 0; i < arboles::paleta::PALETAS.size(); ++i) {
        const arboles::paleta::Oklch c = arboles::paleta::PALETAS[i].colores[0];
        const float h = c.h * 0.017453292f;
        const float a = c.c * std::cos(h);
        const float b = c.c * std::sin(h);
        const float l = std::pow(c.l + 0.39633778f * a + 0.21580376f * b, 3.0f);
        const float m = std::pow(c.l - 0.105561346f * a - 0.06385417f * b, 3.0f);
        const float s = std::pow(c.l - 0.08948418f * a - 1.2914855f * b, 3.0f);
        const glm::vec3 lineal{4.0767417f * l - 3.3077116f * m + 0.23096994f * s,
                               -1.268438f * l + 2.6097574f * m - 0.34131938f * s,
                               -0.0041960864f * l - 0.7034186f * m + 1.7076147f * s};
        r.push_back({NOMBRES_COPA[i], {a_srgb(lineal.x), a_srgb(lineal.y), a_srgb(lineal.z)}});
    }
    return r;
}

// The selected option index of one setting on one object. It is none when the object is of the
// wrong kind or its index is out of range, and the panel reads none as "this setting does not
// apply".
std::optional<std::size_t> Mundo::color_de(const Ajuste& ajuste) const {
    const Obra& o = ajuste.obra;
    const bool edificio = es(o, Obra::Tipo::Edificio) && o.indice < edificios.size();
    const bool hueco = es(o, Obra::Tipo::Hueco) && existe(o);
    switch (ajuste.tipo) {
    case Ajuste::Tipo::Piedra:
        if (es(o, Obra::Tipo::Muro) && o.indice < muros.size()) {
            return muros[o.indice].piedra;
        }
        if (edificio) {
            return edificios[o.indice].piedra;
        }
        return std::nullopt;
    case Ajuste::Tipo::Madera:
        if (hueco) {
            return edificios[o.indice].huecos[o.hueco].madera;
        }
        return std::nullopt;
    case Ajuste::Tipo::Puerta: {
        if (!hueco) {
            return std::nullopt;
        }
        const casas::Hueco& h = edificios[o.indice].huecos[o.hueco];
        const std::span<const carpinteria::Tamano> t = tamanos_ofrecidos(h.ventana);
        const auto en = std::find(t.begin(), t.end(), h.tamano);
        // A hole whose size is not among the offered ones reports the first option, 0, and does
        // not report none.
        return en == t.end() ? 0 : static_cast<std::size_t>(en - t.begin());
    }
    case Ajuste::Tipo::Tejado:
        if (edificio) {
            return edificios[o.indice].tejado.color;
        }
        return std::nullopt;
    case Ajuste::Tipo::Punta:
        if (edificio) {
            return edificios[o.indice].tejado.punta.indice();
        }
        return std::nullopt;
    case Ajuste::Tipo::Revoco:
        if (edificio) {
            const casas::Edificio& e = edificios[o.indice];
            // Bare stone reports the extra last option, whatever plaster index is still stored.
            return e.sin_revoco ? SIN_REVOCO : e.revoco;
        }
        return std::nullopt;
    case Ajuste::Tipo::Remate:
        if (edificio) {
            return edificios[o.indice].remate.indice();
        }
        return std::nullopt;
    case Ajuste::Tipo::Copa:
        if (es(o, Obra::Tipo::Arbol) && o.indice < arboles.size()) {
            return arboles[o.indice].paleta;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// Builds the panel rows for the selected object. A row is added only when color_de gives it a
// current value, so a stale or mismatched selection yields fewer rows, not bad ones.
std::vector<Fila> Mundo::muestras() const {
    std::vector<Fila> filas;
    // A missing or deleted selection gives no rows.
    if (!panel || !existe(*panel)) {
        return filas;
    }
    const Obra o = *panel;
    const auto fila = [&](Ajuste::Tipo tipo, const Obra& obra, std::string_view nombre,
                          std::vector<Opcion> opciones) {
        const Ajuste objetivo{tipo, obra};
        const std::optional<std::size_t> elegida = color_de(objetivo);
        if (elegida) {
            filas.push_back({objetivo, std::move(opciones), {}, nombre, *elegida, false});
        }
    };
    switch (o.tipo) {
    case Obra::Tipo::Muro:
        fila(Ajuste::Tipo::Piedra, o, "Piedra", opciones_piedra());
        break;
    case Obra::Tipo::Edificio: {
        const casas::Edificio& e = edificios[o.indice];
        // Roof colour and tip rows are hidden for battlements, and for a flat roof (no crown,
        // pitch under 1), since either has no pitched roof to show them on.
        const bool plano = e.remate == casas::Remate::Ninguno && e.tejado.pendiente < 1.0f;
        if (!(e.remate == casas::Remate::Almenas) && !plano) {
            fila(Ajuste::Tipo::Tejado, o, "Tejado", opciones_tejado());
            fila(Ajuste::Tipo::Punta, o, "Punta", opciones_neutras(NOMBRES_PUNTA));
        }
        fila(Ajuste::Tipo::Revoco, o, "Revoco", opciones_revoco(e.piedra));
        fila(Ajuste::Tipo::Piedra, o, "Piedra", opciones_piedra());
        fila(Ajuste::Tipo::Remate, o, "Remate", opciones_neutras(NOMBRES_REMATE));
        break;
    }
    case Obra::Tipo::Hueco: {
        const bool ventana = edificios[o.indice].huecos[o.hueco].ventana;
        fila(Ajuste::Tipo::Madera, o, ventana ? "Ventana" : "Puerta", opciones_madera());
        // The size row may be skipped if color_de gives nothing, so the size is compared to find
        // out whether a row was added before editing it.
        const std::size_t antes = filas.size();
        fila(Ajuste::Tipo::Puerta, o, "Tamaño", tamanos_de(ventana));
        if (filas.size() > antes) {
            Fila& f = filas.back();
            for (std::size_t k = 0; k < f.opciones.size(); ++k) {
                // Sizes whose caben entry is false are listed in extra; positions past caben's end
                // are not.
                if (k < caben.size() && !caben[k]) {
                    f.extra.push_back(k);
                }
            }
            f.de_puerta = !ventana;
        }
        break;
    }
    case Obra::Tipo::Arbol:
        fila(Ajuste::Tipo::Copa, o, "Copa", mundo::copas());
        break;
    case Obra::Tipo::Valla:
        break;
    }
    return filas;
}

// Applies option k to a setting and regenerates the object. It returns false and changes nothing
// when the setting does not apply, k is already chosen, or k cannot be stored.
bool Mundo::poner_color(const Ajuste& ajuste, std::size_t k) {
    const std::optional<std::size_t> actual = color_de(ajuste);
    if (!actual || *actual == k) {
        return false;
    }
    const Obra& o = ajuste.obra;
    const std::size_t i = o.indice;
    // The value written, checked before anything changes.
    std::optional<std::uint32_t> valor;
    switch (ajuste.tipo) {
    case Ajuste::Tipo::Copa:
        if (const auto v = cabe_en<std::uint8_t>(k)) {
            valor = *v;
        }
        break;
    case Ajuste::Tipo::Punta:
    case Ajuste::Tipo::Remate:
        // Only 0 to 2 are names here; any larger k is written as 0.
        valor = k <= 2 ? static_cast<std::uint32_t>(k) : 0u;
        break;
    case Ajuste::Tipo::Puerta: {
        const casas::Hueco& h = edificios[i].huecos[o.hueco];
        const std::span<const carpinteria::Tamano> t = tamanos_ofrecidos(h.ventana);
        // A size is taken only when it is offered and cabe_de accepts it for this hole.
        if (k < t.size() && cabe_de(i, o.hueco, t[k])) {
            valor = t[k].indice();
        }
        break;
    }
    case Ajuste::Tipo::Piedra:
        if (es(o, Obra::Tipo::Muro)) {
            if (const auto v = cabe_en<unsigned>(k)) {
                valor = *v;
            }
            break;
        }
        // A building's stone shares the 32-bit check with every other building field.
        [[fallthrough]];
    default:
        if (const auto v = cabe_en<std::uint32_t>(k)) {
            valor = *v;
        }
        break;
    }
    if (!valor) {
        return false;
    }

    // The time taken to regenerate is stored in regenerado_en for walls and buildings, but trees
    // do not store it.
    const auto t0 = RelojMuestras::now();
    if (ajuste.tipo == Ajuste::Tipo::Copa) {
        arboles[i].paleta = static_cast<std::uint8_t>(*valor);
        regenerar_arbol(i);
    } else if (ajuste.tipo == Ajuste::Tipo::Piedra && es(o, Obra::Tipo::Muro)) {
        muros[i].piedra = *valor;
        regenerar(i);
        regenerado_en = RelojMuestras::now() - t0;
    } else {
        casas::Edificio& e = edificios[i];
        switch (ajuste.tipo) {
        case Ajuste::Tipo::Piedra:
            e.piedra = *valor;
            break;
        case Ajuste::Tipo::Madera:
            e.huecos[o.hueco].madera = *valor;
            break;
        case Ajuste::Tipo::Puerta:
            e.huecos[o.hueco].tamano = carpinteria::Tamano::de_indice(*valor);
            break;
        case Ajuste::Tipo::Tejado:
            e.tejado.color = *valor;
            break;
        case Ajuste::Tipo::Punta:
            e.tejado.punta = tejados::punta::RematePunta{static_cast<std::uint8_t>(*valor)};
            break;
        case Ajuste::Tipo::Revoco:
            // Choosing bare stone keeps the old plaster index, and choosing any colour clears the
            // flag.
            if (*valor == SIN_REVOCO) {
                e.sin_revoco = true;
            } else {
                e.sin_revoco = false;
                e.revoco = *valor;
            }
            break;
        case Ajuste::Tipo::Remate:
            e.poner_remate(casas::Remate{static_cast<std::uint8_t>(*valor)});
            break;
        case Ajuste::Tipo::Copa:
            break;
        }
        // Any pending hole proposal is dropped before the building is rebuilt.
        propuesta_hueco.reset();
        regenerar_edificio(i);
        regenerado_en = RelojMuestras::now() - t0;
    }
    // Only reached once a value has actually been written.
    confirmar_con(ajuste);
    return true;
}

// Moves tree i so its foot is at pie, given as x and z. It does nothing for an unknown tree, a
// non-finite or out-of-bounds point, or a move of 1 mm or less.
void Mundo::mover_arbol(std::size_t i, glm::vec2 pie) {
    if (i >= arboles.size() || i >= arboles_generados.size() || !std::isfinite(pie.x) ||
        !std::isfinite(pie.y) || std::abs(pie.x) > muros::trazo::LIMITE ||
        std::abs(pie.y) > muros::trazo::LIMITE) {
        return;
    }
    arboles::Arbol& a = arboles[i];
    const glm::vec2 viejo{a.x, a.z};
    const glm::vec2 d = pie - viejo;
    if (std::sqrt(d.x * d.x + d.y * d.y) <= 0.001f) {
        return;
    }
    // The occupancy cells of the trunk disc at the tree's current position, read when called. A
    // trunk radius that is zero, negative or NaN gives none.
    const auto disco = [&]() -> std::optional<caminos::Rectangulo> {
        const float r = arboles_generados[i].radio_tronco;
        if (!(r > 0.0f)) {
            return std::nullopt;
        }
        return ocupacion.celdas_de(
            ocupacion::Huella{ocupacion::Huella::Disco{r, {arboles[i].x, arboles[i].z}}});
    };
    // The old cells must be taken before the tree moves. After regeneration they are joined with
    // the new cells, which use the new radius, so both the vacated and the newly covered cells are
    // re-occupied.
    const std::optional<caminos::Rectangulo> antes = disco();
    a.x = pie.x;
    a.z = pie.y;
    regenerar_arbol(i);
    reocupar(ocupacion::unir(antes, disco()));
}

} // namespace tarvel::mundo
