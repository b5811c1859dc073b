// Painted weathering: sparse grids of 0.25 m cells holding small signed amounts, shared between
// copies of a record and copied before a write, and the colour rules that turn an amount into
// stained, green or mossy stone and plaster.
//
// A cell's byte q stands for the amount q / 42.333332: −42 is erased below clean (−1), 42 is one
// full coat, 127 is three coats. An absent cell is 0, and no stored byte is 0.
#pragma once

#include "motor/piezas.hpp"

#include <compare>
#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace muros::desgaste {

// Bytes per unit of amount (127 / 3 in 32 bits).
inline constexpr float ESCALA = 42.333332f;
// Brushes wider than this paint as this wide, so a wild radius cannot visit billions of cells.
inline constexpr float RADIO_MAX = 16.0f;

// A cell (i, j, k): the cube of 0.25 m whose corner is origen + (i, j, k) × 0.25. Ordered by i,
// then j, then k.
struct Clave {
    std::int32_t i, j, k;
    auto operator<=>(const Clave&) const = default;
};

struct Celda {
    Clave clave;
    std::int8_t q; // never 0
    bool operator==(const Celda&) const = default;
};

// An ordered map from cell to byte, kept as a vector sorted by key: lookups are binary searches
// over contiguous memory and a copy is one allocation.
class Capa {
public:
    // The byte at a cell, 0 when absent.
    std::int8_t valor(Clave c) const;
    // Sets a cell; 0 removes it.
    void poner(Clave c, std::int8_t q);
    const std::vector<Celda>& celdas() const { return celdas_; }
    bool vacia() const { return celdas_.empty(); }
    bool operator==(const Capa&) const = default;

private:
    friend struct Desgaste;
    // Folds `entrantes` (sorted by key, repeats allowed) into the layer: each cell becomes
    // regla(current byte, incoming byte), in order; cells that end at 0 are removed.
    template <typename Regla>
    void fundir(std::span<const Celda> entrantes, Regla regla);

    std::vector<Celda> celdas_;
};

// The kind of a layer. There is one kind; it stores nothing.
enum class Tipo : std::uint8_t { Verdin };

using Lista = std::vector<std::pair<Tipo, Capa>>;
// The shared layer list; null means no layer. Never written while another record holds it.
using Capas = std::shared_ptr<const Lista>;

struct Desgaste {
    Capas capas;
    glm::vec3 origen{0.0f}; // the corner of cell (0, 0, 0)

    // One dab of the brush at `centro` with radius `radio`, painting or erasing (`borrar`),
    // measured against `antes`, the layers as they were when the stroke began: within one stroke a
    // cell rises (or falls) at most to what the brush gives it however often it is passed over.
    // Only the first layer is written. True when some cell changed; the record is left untouched
    // (still shared) when none did. A non-finite centre or a radius that is not a finite positive
    // number paints nothing.
    bool pintar(glm::vec3 centro, bool borrar, Capas antes, float radio);
    bool pintar(glm::vec3 centro, bool borrar, const Desgaste& antes, float radio) {
        return pintar(centro, borrar, antes.capas, radio);
    }

    // Merges every layer of `otro` into this record's first layer, re-binned into this grid: each
    // cell keeps the byte of larger magnitude. Nothing is copied when `otro` holds no cell.
    void juntar(const Desgaste& otro);

    // The amount used for colouring at p: the base b where nothing is painted, faded in along a
    // noisy threshold (bias u in [0, 1], softness w) where it is, above 1 for repeated coats, and
    // b cleaned away where erased. A non-finite point reads as unpainted.
    float cantidad_con(glm::vec3 p, float b, float u, float w) const;
    float cantidad(glm::vec3 p, float b, float u) const { return cantidad_con(p, b, u, 0.12f); }

    // Weathered linear colour of a stone at p and of plaster at p, from base amount b and grip g
    // (at least 1, see `agarre`). Unchanged, bit for bit, where the amount is not positive.
    glm::vec3 color_pieza(glm::vec3 p, glm::vec3 c, float b, float g) const;
    glm::vec3 color_revoco(glm::vec3 p, glm::vec3 c, float b, float g) const;

    // Recolours every piece with `color_pieza`; stones near the ground and at the top of their
    // column of stones take more. Pieces are left alone when nothing is painted.
    void aplicar_piezas(std::span<motor::piezas::Pieza> piezas) const;

    // The first layer, or null.
    const Capa* primera() const;
    // Some layer holds a cell.
    bool pintado() const;
    // The cell of a point, saturating.
    Clave celda(glm::vec3 p) const;

    // Equal origins, and the same layer list or layers holding the same cells and bytes.
    bool operator==(const Desgaste& otro) const;

private:
    // The layer list, unshared, with a first layer.
    Lista& para_escribir();
};

// How strongly weathering takes (at least 1): more near the ground (a, height above it) and under
// the top (t, distance below it), and 1.4 times more with `flag` (bare-stone plaster).
float agarre(bool flag, float a, float t);

// Colour c tinted with green algae by amount m and factor f, mixed linearly.
glm::vec3 verdin(glm::vec3 c, float m, float f);

} // namespace muros::desgaste
