// A generated building: what `Edificio::generar_sin` returns and the world keeps, cuts and draws.
//
// Positions are world metres (x, y up, z); plan points (x, z) are held in glm::vec2 as (x, y);
// colours are linear RGB.
#pragma once

#include "carpinteria/carpinteria.hpp"
#include "motor/malla.hpp"
#include "motor/piezas.hpp"
#include "muros/vano.hpp"
#include "tejados/generar.hpp"

#include <cstddef>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace casas {

// One door or window as the walls placed or refused it.
struct HuecoPuesto {
    muros::VanoPuesto vano;   // as the wall generator placed it (`puesto`) or refused it
    std::size_t indice = 0;   // its index in `Edificio::huecos`: sort key, joinery seed
    glm::vec2 fuera{0.0f};    // unit wall normal at the opening, pointing out of the building
    std::uint32_t madera = 0; // wood colour
    // This opening's joinery is carpinteria.piezas[piezas_desde, piezas_hasta); the two are equal
    // when it has none.
    std::size_t piezas_desde = 0;
    std::size_t piezas_hasta = 0;
    bool ventana = false;
    carpinteria::Tamano tamano;

    // The joinery of this opening in a building of seed `semilla`: a window or a door, seeded with
    // indice·13 + semilla·97 + 5 (wrapping). Not deformed: see `Edificio::pegar_al_muro`.
    carpinteria::Carpinteria carpinteria(std::uint64_t semilla) const;

    bool operator==(const HuecoPuesto&) const = default;
};

// The stored inputs of one weathered colour, so that colours can be redone without generating.
struct Tinte {
    glm::vec3 base{0.0f}; // colour after the stains, before weathering
    float pie = 0.0f;     // foot-damp factor
    float agarre = 1.0f;  // how strongly weathering takes

    bool operator==(const Tinte&) const = default;
};

// A generated building. Invariants: |tintes_piedras| = |piedras| and |tintes_revoco| = the vertex
// count of `revoco`, index for index; `huecos` sorted by `indice` (stable); every opening placed
// in the wall owns its range of `carpinteria.piezas`. Empty `piedras` and `planta` mean an empty
// result.
struct Generada {
    std::vector<motor::piezas::Pieza> piedras; // wall stones side by side, then the crown's
    motor::malla::Malla malla;                 // wall cores and caps
    motor::malla::Malla
        revoco;               // plaster skins, then crown bands, then a raised building's underside
    tejados::Generado tejado; // roof, plus the dormer roofs of an enclosed storey
    std::vector<glm::vec2> planta;        // outer wall face at the ground, deformed
    carpinteria::Carpinteria carpinteria; // every placed opening's joinery, then the storey's
    std::vector<HuecoPuesto> huecos;      // placed and refused openings, by `indice`
    std::vector<Tinte> tintes_piedras;
    std::vector<Tinte> tintes_revoco;
    std::uint64_t cuenta = 0; // dormers of an enclosed storey
    glm::vec3 cima{0.0f};     // x, z where the finial stands; y the top of the roof or crown

    bool operator==(const Generada&) const = default;
};

} // namespace casas
