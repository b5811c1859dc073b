// Finials: the weather vane (a turned mast with a compass cross and the letters N, S, E, O, topped
// by a cockerel cut from sheet metal) and the pennant (a turned pole with a swallow-tailed cloth).
//
// The four meshes every finial is copied from are built once per process, white, in the finial's
// own frame (metres, y up): the mast and the pole stand on the y axis with their foot at y = −0.08;
// the cockerel and the cloth are plates in the x–y plane, their thickness along z centred on z = 0.
// They come from four small generators: a lathe that turns a profile into a solid of revolution, a
// sheet cutter that fills the inside of a 2-D signed distance field and extrudes it to a plate, a
// box placer and a turtle that draws curved strokes.
//
// 2-D fields give a signed distance, negative inside the shape.
#pragma once

#include "motor/malla.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <span>
#include <vector>

namespace tejados::punta {

// --- what a roof carries on its apex -------------------------------------------------------------

// The finial kind, one byte: 0 none, 1 a weather vane, 2 a pennant. Any other byte is a pennant.
struct RematePunta {
    std::uint8_t valor = 0;

    static const RematePunta Ninguna;
    static const RematePunta Veleta;
    static const RematePunta Banderin;

    // 0, 1 or 2: the kind as the swatch rows and the export count it.
    constexpr std::uint32_t indice() const { return valor <= 1 ? valor : 2u; }

    constexpr bool operator==(const RematePunta& o) const { return indice() == o.indice(); }
};
inline constexpr RematePunta RematePunta::Ninguna{0};
inline constexpr RematePunta RematePunta::Veleta{1};
inline constexpr RematePunta RematePunta::Banderin{2};

// Where a finial stands: its foot (world metres), the unit axis it stands along and the factor its
// meshes are scaled by.
struct SitioRemate {
    glm::vec3 posicion{0.0f, 0.0f, 0.0f};
    glm::vec3 arriba{0.0f, 1.0f, 0.0f};
    float escala = 1.0f;

    bool operator==(const SitioRemate&) const = default;
};

// The seed a finial is drawn from: a hash of its site rounded to 5 cm in plan and the roof's seed,
// so the finial at a given spot looks the same however often its roof is regenerated.
std::uint64_t semilla_de_sitio(const SitioRemate& sitio, std::uint64_t semilla);

// The colour of a placed vertex at its world position.
using Tinte = std::function<glm::vec3(glm::vec3)>;

// Appends `fuente` to `destino`: every vertex (p, n) goes to pie + tamano·(desplazamiento +
// giro·p) with normal giro·n and the colour `tinte` gives at its new position; the indices are
// raised by the vertex count `destino` had.
void colocar(motor::malla::Malla& destino, const motor::malla::Malla& fuente, glm::vec3 pie,
             float tamano, glm::quat giro, glm::vec3 desplazamiento, const Tinte& tinte);

// A weather vane (mast, cross and letters, and the cockerel turned a fixed heading from the
// world's axes) drawn from `semilla`, appended to `hierro`.
void poner_veleta(const SitioRemate& sitio, std::uint64_t semilla, motor::malla::Malla& hierro);

// A pennant drawn from `semilla`: its pole appended to `hierro`, its cloth, bent by the wind, to
// `tablero`.
void poner_banderin(const SitioRemate& sitio, std::uint64_t semilla, motor::malla::Malla& hierro,
                    motor::malla::Malla& tablero);

// --- collars ------------------------------------------------------------------------------------

// A collar is a small turned hood where a roof closes to a tip: a profile of rings from the skirt
// that flares over the slates, up through a bead, to a spire or a flat seat for a finial.

// One ring of a collar's profile.
struct Anillo {
    float radio = 0.0f;  // metres; 0 closes the profile
    float altura = 0.0f; // world height
    float peso = 0.0f;   // 0 … 1: how much dents, hem wobble, noise and shading touch the ring

    bool operator==(const Anillo&) const = default;
};

// One dent of a collar.
struct Bollo {
    float angulo = 0.0f; // centre, radians about the axis
    float ancho = 0.0f;  // angular width, radians
    float hondo = 0.0f;  // radial depth, metres

    bool operator==(const Bollo&) const = default;
};

struct Collarin {
    // Segments round every ring.
    static constexpr std::uint32_t LADOS = 24;

    std::vector<Anillo> anillos;        // from the bottom ring up
    std::vector<Bollo> bollos;          // 3 to 5 dents
    glm::vec2 centro{0.0f, 0.0f};       // plan position (x, z) of the axis
    glm::vec2 fases{0.0f, 0.0f};        // of the hem wobble
    float giro = 0.0f;                  // twist of the dents from foot to top, radians
    glm::vec3 desplome{0.0f};           // lean of the top relative to the foot (x, 0, z)
    std::uint32_t semilla = 0;          // noise seed
    glm::vec3 tope{0.0f};               // where a finial stands on it
    glm::vec3 arriba{0.0f, 1.0f, 0.0f}; // the axis at `tope`, unit

    // Appends the collar's mesh: LADOS vertices per ring, ring by ring, and two triangles per
    // segment between consecutive rings.
    void poner(motor::malla::Malla& malla) const;

    bool operator==(const Collarin&) const = default;
};

// --- the finial meshes ---------------------------------------------------------------------------

struct Piezas {
    motor::malla::Malla mastil; // the vane's fixed part: turned mast, compass cross and letters
    motor::malla::Malla gallo;  // the cockerel plate, 0.007 thick, foot of the leg at the origin
    motor::malla::Malla asta;   // the pennant's turned pole
    motor::malla::Malla tela;   // the pennant cloth plate, hoist along x = 0

    bool operator==(const Piezas&) const = default;
};

// The process-wide finial meshes, built on the first call (safe when many threads ask at once) and
// shared read-only afterwards.
const Piezas& piezas();

// A fresh build of the same four meshes (what the first call of `piezas` keeps).
Piezas construir_piezas();

// --- generators ----------------------------------------------------------------------------------

// Appends the solid of revolution of `perfil` (points of radius, height) about the y axis: 16
// sides, 32 vertices and 32 triangles per profile segment, rings not shared between segments.
// Corners whose segment normals meet with a dot product above 0.64 are smoothed, sharper ones stay
// hard. Fewer than two points add nothing.
void torno(motor::malla::Malla& malla, std::span<const glm::vec2> perfil);

// The profile of a ball arc: 11 points of radius r about the height c on the axis, from angle a0 to
// a1 (radians, 0 pointing outwards, positive upwards).
std::vector<glm::vec2> esfera(float r, float c, float a0, float a1);

// Appends the turned weather-vane mast (30 profile points: 928 vertices).
void mastil(motor::malla::Malla& malla);

// The pennant pole's profile (29 points).
std::vector<glm::vec2> perfil_asta();

// Appends a white box of full size `tamano`, turned by the unit quaternion `giro` about its own
// centre and moved to `centro`.
void caja(motor::malla::Malla& malla, glm::vec3 tamano, glm::quat giro, glm::vec3 centro);

// Appends the compass cross at height 0.68: two bars and the letters N, S (at −z and +z, turned a
// quarter turn about y), E and O (at +x and −x).
void cruz(motor::malla::Malla& malla);

// A 2-D signed distance field.
using Campo = std::function<float(glm::vec2)>;

// Appends a plate of thickness `grosor` cut from the inside of `campo`, sampled on a grid of step
// `paso` from `desde` to `hasta`: fully inside cells merge into rectangles of up to 4 cells, border
// cells are cut along the field's zero crossing and walled. Where the shape runs off the grid it is
// cut along the grid's edge and walled there too, after all cells. Vertices are not shared between
// cells, but the plate is watertight where positions agree: a rectangle is laid as a strip through
// every node of its long sides, and a crossing is measured from the lower node of its side, so
// neighbours meet corner to corner. A step that is not positive, or a grid of more than 2^24
// nodes, adds nothing.
void chapa(motor::malla::Malla& malla, const Campo& campo, glm::vec2 desde, glm::vec2 hasta,
           float paso, float grosor);

// The letter field, in a box of about x in [−0.3, 0.3], y in [−0.5, 0.5]: "E", "N", "O", and the S
// for any other character.
float campo_letra(char letra, glm::vec2 p);

// The cockerel, facing +x and standing on a perch near y = 0.04.
float campo_gallo(glm::vec2 p);

// The swallow-tailed pennant cloth: hoist along x = 0, fly end at x = 0.82, notch in to x = 0.62.
float campo_tela(glm::vec2 p);

// One turtle command: a stroke of length `largo` whose curvature runs linearly from `curva_inicio`
// to `curva_fin` (radians per metre, positive turning left).
struct Orden {
    float largo;
    float curva_inicio;
    float curva_fin;
};

// The points a turtle draws from `inicio` heading `grados` degrees: steps of about 0.008 (at least
// 2 and at most 2^20 per command); the heading carries over from one command to the next.
std::vector<glm::vec2> tortuga(std::span<const Orden> ordenes, glm::vec2 inicio, float grados);

// A tapered stroke of the cockerel: its points and its radius at the first and last point.
struct Pluma {
    std::vector<glm::vec2> puntos;
    float radio_inicio;
    float radio_fin;
};

// The cockerel's two wing grooves and four tail feathers, drawn once per process.
const std::array<std::vector<glm::vec2>, 2>& alas();
const std::array<Pluma, 4>& plumas();

} // namespace tejados::punta
