// The roof over one closed footprint: the weighted straight skeleton of the footprint measures how
// far inside the walls a plan point lies (its time), an eaves-to-ridge profile turns that time into
// a height, and the sag field sinks the middle of each roof area. Gable sides get weight 0, so the
// roof above them is vertical; the eaves overhang the walls where the skeleton is extrapolated
// outward.
//
// Plan points are ground points (x, z) in metres, held in glm::vec2 as (x, y); heights in metres.
// All arithmetic is in 32-bit floats: the same arguments always give the same cover, bit for bit.
#pragma once

#include "motor/malla.hpp"
#include "motor/piezas.hpp"
#include "muros/azar.hpp"
#include "muros/desgaste.hpp"
#include "muros/generar.hpp"
#include "tejados/combado.hpp"
#include "tejados/esqueleto.hpp"
#include "tejados/filas.hpp"
#include "tejados/punta.hpp"

#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <span>
#include <vector>

namespace tejados {

struct Generado;

// The eaves-to-ridge profile: height, slope and remaining length along the roof surface, sampled
// at 801 times from half a metre beyond the eaves edge (`inicio`) to the highest point, T.
struct Perfil {
    static constexpr std::size_t MUESTRAS = 801;

    std::vector<float> largos;     // length along the surface from the sample up to T; 0 at T
    std::vector<float> alturas;    // height: 0 at the outer wall face, the rise at T
    std::vector<float> pendientes; // slope, height per unit of time
    float inicio = 0.0f;           // time of sample 0
    float paso = 0.0f;             // time between samples

    // The profile of a skeleton whose highest point is at time `t_final`, under walls of half
    // thickness `mitad`, with overhang `vuelo`, rise `alto` and curvature `curva` in [−1, 1].
    static Perfil nuevo(float t_final, float mitad, float vuelo, float alto, float curva);

    // A list of this profile at time t, linearly interpolated and clamped to its ends; 0 for a
    // list of fewer than two samples.
    float en(std::span<const float> lista, float t) const;

    // The slant distance from time t up to the top, extrapolated beyond both ends.
    float distancia(float t) const;
    // The time at slant distance s below the top (the inverse of `distancia` over the samples).
    float tiempo_a(float s) const;
};

// The most work (vertices over all the skeleton's stages) a cover of a reduced outline is built
// with: a hand-drawn loop of 40 m radius takes some 22,000, an outline of 128 points at most some
// 16,000. Past it the outline is reduced to half as many points, at most three times over.
inline constexpr std::size_t TRABAJO_MAXIMO = 32768;

struct Cubierta {
    esqueleto::Esqueleto
        esqueleto; // of the counter-clockwise footprint, gables moved out, weight 0
    Perfil perfil;
    combado::Combado combado;           // empty for a flat roof
    muros::desgaste::Desgaste desgaste; // the building's weathering; none when built
    glm::vec2 centro{0.0f, 0.0f};       // mean of the footprint points
    float base = 0.0f;                  // height of the surface at the outer face of the walls
    float mitad = 0.0f;                 // half the wall thickness
    float alto = 0.0f;                  // rise from the wall face to the top; under 0.05 flat
    float vuelo = 0.0f;                 // overhang beyond the wall face
    float curva = 0.0f;                 // the profile's curvature, in [−1, 1]
    punta::RematePunta remate_punta = punta::RematePunta::Ninguna; // set by the building
    // The plan point the cover's shape was worked out from (`marco_de` of its outline): the
    // skeleton and the covering are worked in float coordinates near the origin and only then
    // placed, so that they never lose their shape to the precision of large coordinates.
    glm::vec2 marco{0.0f, 0.0f};

    // The cover over `contorno`. `esquinas`: per point, bit 0 set where the point starts a side of
    // the building; `pinones`: per side (from point i to point i+1), bit 0 set where the side ends
    // in a gable; missing entries are clear. `tipo` says what `pendiente` is: 0, nothing (40° with
    // some corner flagged, else 60°); 1, the rise in metres; anything else, the pitch in degrees.
    // `grosor` is the wall thickness. A clockwise outline is turned round first. An outline of more
    // than 128 points, once points where it goes straight on are merged, is reduced to at most 256
    // of its points (fewer where its skeleton would cost too much), within 2 cm where it can be,
    // keeping its flagged corners; a corner sharper than about 29°, beside a gable or not, is cut
    // square by a short side, so that its eaves run out at most four eaves widths (a reflex one,
    // the end of a slot, gets a flat end). Gables that keep the skeleton from
    // covering the footprint are dropped one by one, the ninth and later all at once. An outline
    // that crosses itself, holds a non-finite point or one beyond muros::trazo::LIMITE, or whose
    // cover reaches more than ten eaves widths and 2 m past its box, gets no cover (no stages).
    static Cubierta alzada_con_vuelo(std::span<const glm::vec2> contorno,
                                     std::span<const std::uint8_t> esquinas,
                                     std::span<const std::uint8_t> pinones, std::int32_t tipo,
                                     float base, float grosor, float pendiente, float curva,
                                     float vuelo);
    // The same with an overhang of 0.4 m.
    static Cubierta alzada(std::span<const glm::vec2> contorno,
                           std::span<const std::uint8_t> esquinas,
                           std::span<const std::uint8_t> pinones, std::int32_t tipo, float base,
                           float grosor, float pendiente, float curva);

    // This cover with its sag reseeded from `semilla`: the depth scaled by a draw in [0.8, 1.2)
    // and the eaves noise given a seed of its own.
    Cubierta con_semilla(std::uint64_t semilla) const&;
    Cubierta con_semilla(std::uint64_t semilla) &&;

    // This cover with the given weathering (its layers shared, not copied).
    Cubierta con_desgaste(muros::desgaste::Desgaste d) const&;
    Cubierta con_desgaste(muros::desgaste::Desgaste d) &&;

    // This cover moved by `d` in plan: skeleton, sag field, centre, weathering grid and `marco`.
    Cubierta movida(glm::vec2 d) const;

    // Height of the highest point.
    float cima() const;
    // Plan point of the apex, where a finial stands.
    glm::vec2 punta() const;
    // Height of the roof surface over (x, z), or none where the point is not under the cover.
    std::optional<float> altura(float x, float z) const;
    // The outline at time −d: for d > 0 the footprint's polygon grown by d × each side's weight,
    // otherwise the roof's level line at that time.
    std::vector<glm::vec2> contorno(float d) const;
    // The pitch in degrees; 0 for a flat roof.
    float pendiente() const;

    // --- covering --------------------------------------------------------------------------------

    // What the covering is expected to hold (`estimar_planta` over the footprint the skeleton
    // starts from, at the cover's pitch). `generar_de_color`, `tablero` and `filas` check it
    // first: past the caps they give nothing, at once.
    muros::Estimacion estimar() const;

    // The finished roof: boards and slates on a pitched cover, a paved deck on a flat one. `n` is
    // the slate kit's base-variant count, `color` an index into COLORES (past its end, 0).
    Generado generar_de_color(std::uint64_t semilla, std::uint32_t n, std::uint32_t color) const;

    // The boards under the slates of a pitched cover: decking, fascia and verge boards.
    void tablero(motor::malla::Malla& malla) const;

    // Lays the slate courses of a pitched cover, from the eaves to the top, into `piezas`.
    void filas(std::vector<motor::piezas::Pieza>& piezas, std::uint64_t semilla, std::uint32_t n,
               const Paleta& paleta) const;

    // The courses from the eaves to the top: a starter course and a full course at the eaves,
    // then one about every 0.19 m of slope, ending in a cap course when the roof has an apex.
    std::vector<Fila> lista_filas(std::uint64_t semilla) const;

    // The strips of the wavefront at time t, broken at footprint corners, gables and sharp turns.
    std::vector<Tira> tiras(float t) const;

    // Slots spaced about `espacio` apart round a closed strip, started in the middle of a gap
    // between the previous course's `juntas` and kept clear of them; draws from `azar`.
    static std::vector<Ranura> anillo(muros::azar::Azar& azar, const Tira& tira,
                                      std::span<const glm::vec2> juntas, float espacio);

    // The top of the boarding over plan point (x, z) at skeleton time t: the surface raised 5 cm
    // measured square to the slope.
    glm::vec3 vertice(float x, float z, float t) const;

    // Whether the wavefront closing at p ends in a point of its own: no ridge end within 0.25 m,
    // or a cone tip there.
    bool cierra_en_punta(glm::vec2 p) const;

    // The highest closure point that ends in a point, at the top of the roof (the later one on
    // equal times); none on a roof that ends in ridges.
    std::optional<esqueleto::Cierre> apice() const;

    // The colour of a slate at world point p: the palette blended by smooth noise over the roof,
    // greened by the weathering, lightened or warmed in patches, now and then pulled towards
    // another tone, with a small random brightness. Three draws from `azar`, four on an odd slate.
    glm::vec3 tono_en(glm::vec3 p, muros::azar::Azar& azar, const Paleta& paleta) const;

    // --- collars and finial ---

    // The points where the roof closes to a tip that carry a collar: the closures with no ridge
    // end within 0.25, and every cone tip. In the order of the skeleton's `puntas`.
    std::vector<esqueleto::Cierre> puntas_con_collarin() const;

    // The collar over closure point p at skeleton time t of a roof with seed `semilla`: flared to
    // the roof's slope, its dents and lean drawn from the seed and p alone, so the same collar is
    // built again wherever it is asked for. It ends in a spire, or in a flat seat when the roof
    // carries a finial.
    punta::Collarin collarin(std::uint64_t semilla, glm::vec2 p, float t) const;

    // Where the finial of a roof with seed `semilla` stands: on top of a collar, or failing that
    // just inside a free ridge end, near the highest part of the roof. None for a flat cover or
    // where there is no such place.
    std::optional<punta::SitioRemate> sitio_de_remate(std::uint64_t semilla) const;
};

// What a roof over a footprint is expected to hold at an ordinary density, generously, before
// any work: `area` and `perimetro` are the footprint's plan area and perimeter (m², m; the sign
// of the area is ignored), `grados` its pitch in degrees (0 for a flat deck), `lados` its number of
// points. The slopes reach out past the footprint as far as any eaves do; the boards' rows run
// over every side of every stage of the skeleton, whose count grows with the square of the points
// up to TRABAJO_MAXIMO. NaN for a pitch that is not a number.
muros::Estimacion estimar_planta(double area, double perimetro, double grados, std::size_t lados);

// The frame a cover over `puntos` is worked in (see `Cubierta::marco`): on each axis, 0 while the
// points' mean lies within 1024 m of the origin, else that mean rounded to a multiple of 1024 m.
// Subtracting it from a float point near the mean is exact, and the outline so moved has the
// frame (0, 0).
glm::vec2 marco_de(std::span<const glm::vec2> puntos);

// Whether any two sides of the closed outline that are not neighbours cross (each one's ends
// strictly on both sides of the other).
bool se_cruza(std::span<const glm::vec2> puntos);

// How narrow a footprint is: twice the time at which its skeleton (unit weights) first closes a
// front. 0 for fewer than 3 points.
float estrechez(std::span<const glm::vec2> puntos);

// A pitch in degrees, clamped to [10, 65], in radians.
float pendiente(float grados);

} // namespace tejados
