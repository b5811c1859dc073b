// The small identifiers the world and its tools pass around: a scene object (`Obra`), an editing
// handle (`Tirador`), the swatch row a choice was made on (`Ajuste`) and a point on a building
// wall (`EnMuro`). All are plain values compared variant and indices alike.
//
// Indices are positions in the world's lists. They are not kept up to date when a list shrinks:
// every reader checks them against the current lists (`Mundo::existe`) and treats an index out
// of range as naming nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <string>

namespace tarvel::mundo {

// One scene object: wall i, building i, fence i, tree i, or opening `hueco` of building
// `indice` (an index into its `casas::Edificio::huecos`). Build it with the named constructors,
// which leave the unused index at 0 so that equality compares only what the variant carries.
struct Obra {
    enum class Tipo : std::uint8_t { Muro, Edificio, Valla, Arbol, Hueco };

    Tipo tipo = Tipo::Muro;
    std::size_t indice = 0; // the object; for `Hueco` the building
    std::size_t hueco = 0;  // `Hueco` only: the opening

    static constexpr Obra muro(std::size_t i) { return {Tipo::Muro, i, 0}; }
    static constexpr Obra edificio(std::size_t i) { return {Tipo::Edificio, i, 0}; }
    static constexpr Obra valla(std::size_t i) { return {Tipo::Valla, i, 0}; }
    static constexpr Obra arbol(std::size_t i) { return {Tipo::Arbol, i, 0}; }
    static constexpr Obra en_hueco(std::size_t edificio, std::size_t hueco) {
        return {Tipo::Hueco, edificio, hueco};
    }

    constexpr std::size_t edificio_del_hueco() const { return indice; }

    bool operator==(const Obra&) const = default;
};

// The object as the scripted reports print it: "Muro(3)", "Arbol(1)",
// "Hueco { edificio: 0, hueco: 2 }"; an optional one as "None" or "Some(" the object ")".
std::string texto(const Obra& obra);
std::string texto(const std::optional<Obra>& obra);

// An editing handle of the selected object: the object's index and, for the per-point variants,
// the point (or for `Pinon` the side). Ground points: PieMuro, Esquina, PieValla; point heights:
// AltoMuro, AltoValla; single handles: the rest.
struct Tirador {
    enum class Tipo : std::uint8_t {
        PieMuro,
        AltoMuro,
        Esquina,
        AltoEdificio,
        Cima,
        Pinon,
        PieValla,
        AltoValla,
        AltoArbol,
        PieArbol,
    };
    enum class Papel : std::uint8_t { Suelo, Altura, Unico };

    Tipo tipo = Tipo::PieMuro;
    std::size_t obra = 0;  // index of the object in its world list
    std::size_t punto = 0; // point or side; 0 for the variants that carry one index

    static constexpr Tirador de(Tipo tipo, std::size_t obra, std::size_t punto = 0) {
        return {tipo, obra, tiene_punto(tipo) ? punto : 0};
    }
    // Whether the variant carries a second index.
    static constexpr bool tiene_punto(Tipo t) {
        return t == Tipo::PieMuro || t == Tipo::AltoMuro || t == Tipo::Esquina ||
               t == Tipo::Pinon || t == Tipo::PieValla || t == Tipo::AltoValla;
    }

    constexpr Papel papel() const {
        switch (tipo) {
        case Tipo::PieMuro:
        case Tipo::Esquina:
        case Tipo::PieValla:
            return Papel::Suelo;
        case Tipo::AltoMuro:
        case Tipo::AltoValla:
            return Papel::Altura;
        default:
            return Papel::Unico;
        }
    }
    // Whether it names one control point of its object (a ground point or a point height).
    constexpr bool es_de_punto() const { return papel() != Papel::Unico; }

    // The object the handle belongs to.
    constexpr Obra de_obra() const {
        switch (tipo) {
        case Tipo::PieMuro:
        case Tipo::AltoMuro:
            return Obra::muro(obra);
        case Tipo::PieValla:
        case Tipo::AltoValla:
            return Obra::valla(obra);
        case Tipo::AltoArbol:
        case Tipo::PieArbol:
            return Obra::arbol(obra);
        default:
            return Obra::edificio(obra);
        }
    }

    bool operator==(const Tirador&) const = default;
};

// What one swatch row changes; also the action kept in an undo step, so that repeated choices on
// one row merge into one step. `obra` names what the row belongs to: for `Piedra` a wall or a
// building; for `Madera` and `Puerta` an opening (`Obra::en_hueco`); for `Tejado`, `Punta`,
// `Revoco` and `Remate` a building; for `Copa` a tree.
struct Ajuste {
    enum class Tipo : std::uint8_t { Piedra, Madera, Puerta, Tejado, Punta, Revoco, Remate, Copa };

    Tipo tipo = Tipo::Piedra;
    Obra obra;

    bool operator==(const Ajuste&) const = default;
};

// A point on a building wall under the pointer.
struct EnMuro {
    std::size_t edificio = 0;
    glm::vec2 punto{0.0f}; // ground point (x, z)
    float y = 0.0f;        // height, metres

    bool operator==(const EnMuro&) const = default;
};

} // namespace tarvel::mundo
