// The wall-run generator: one run of wall (an open stroke, a side of a closed wall or a round
// closed wall) becomes coursed stones, placed openings and meshes.
//
// `Tramo` holds the values of one run and has one method per phase; `hasta` runs them in order
// (`generar` runs every one, then `entregar`):
//
//   preparar        tramo_preparar.cpp   the smoothed stroke (an unbuildable one ends the run)
//   coser           tramo_preparar.cpp   the seam of a closed run, away from openings and paths
//   medir           tramo.cpp            the run values and the courses `hiladas`
//   juntar          tramo_junto.cpp      the junction with building feet (free walls)
//   abrir_pasos     tramo_junto.cpp      path gaps, turned into cuts by `huecos`
//   abrir_vanos     tramo_vanos.cpp      opening margins and placement by `poner_vanos`
//   trazar          hiladas.cpp          course range and the course runs `tramos`
//   descubrir       tramo.cpp            bare plaster patches and the bare base `zocalo`
//   reforzar        refuerzos.cpp        corner stones, jambs, long lintels, bands
//   aparejar        sillares.cpp         face stones of the courses
//   rematar         remate.cpp           wall-top finish (step wedges, or corner stone and
//                                        coping), then the voussoir rings of the arches with
//                                        the stones on their backs, then free walls' sills
//   rellenar        relleno.cpp          dark core boxes
//   revocar         revocar.cpp          loose stones, plaster skin, mortar
//   entregar        tramo.cpp            the stones in their final order: the main list, then
//                                        `refuerzos`, then `sillares`; the openings
//
// Every phase reads the values of the phases before it; the main stream is shared by all of
// them in this order, so the order of their draws is part of the result.
//
// `rellenar` and `revocar` each sample first (`seccionar`, `revestir`) and then mesh what they
// sampled into `resultado`. The sides of a closed wall skip that: `levantar` runs the phases with
// the sampling only, and once every side is up their meshes are made straight into the whole
// wall's result, reserved once for all of them (`entregar_en`).
#pragma once

#include "motor/mates.hpp"
#include "motor/piezas.hpp"
#include "muros/azar.hpp"
#include "muros/generado.hpp"
#include "muros/huecos.hpp"
#include "muros/muro.hpp"
#include "muros/piedra.hpp"
#include "muros/relleno.hpp"
#include "muros/revoco.hpp"
#include "muros/trazo.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace muros {

// The bare base of a plastered wall: below its wavy line the wall shows bare stone.
struct Zocalo {
    float alto;
    std::uint32_t semilla;
    float vuelta;  // the run's length on a closed stroke (the line closes on itself), else 0
    float desfase; // where a closed stroke was restarted
    float linea(float s) const;
};

// A span of a course already taken by a stone: course index and arc lengths.
struct Ocupado {
    std::size_t hilada;
    float desde;
    float hasta;
};

// The corner stones laid at the start and end of a side in one course.
struct EsquinaLado {
    std::optional<float> largo_inicio;
    std::optional<float> largo_fin;
};

// One leaf of a placed opening, with its span.
struct RectoEn {
    float desde;
    float hasta;
    Recto recto;
};

// A clear rectangle (arc-length span, height span) next to which jamb stones stand.
struct Rectangulo {
    float x0, x1, y0, y1;
};

// Jamb stone lengths at the start and end of one course stretch, 0 without a stone.
struct Jamba {
    float inicio = 0.0f;
    float fin = 0.0f;
};

// An arc-length interval.
struct Tira {
    float desde;
    float hasta;
};

// Values of a function of the arc length kept by s: a table indexed by the bits of s whose every
// slot holds the last s that fell in it, with its value. Walks that ask the same arc lengths again
// and again (course after course, row after row of a coat) work each out about once; the value
// is the function's own, so what is kept changes nothing. Room for about `cuantas` arc lengths.
template <class T>
class MemoriaS {
public:
    MemoriaS() : MemoriaS(128) {}
    explicit MemoriaS(std::size_t cuantas) {
        std::size_t n = 256;
        while (n < 2 * cuantas && n < (std::size_t{1} << 16)) n *= 2;
        casillas.resize(n);
        corrimiento = 32 - std::countr_zero(n);
    }

    template <class F>
    T operator()(float s, F&& calcular) {
        const auto bits = std::bit_cast<std::uint32_t>(s);
        Casilla& c = casillas[(bits * 0x9e3779b1u) >> corrimiento];
        if (!c.llena || c.bits != bits) c = {bits, true, calcular(s)};
        return c.valor;
    }

private:
    struct Casilla {
        std::uint32_t bits = 0;
        bool llena = false;
        T valor{};
    };
    std::vector<Casilla> casillas;
    int corrimiento = 24;
};

// The cuts of a run by arc length: a grid of cells along the run, each listing the cuts that may
// refuse a stone or shape the core within it (a cut's reach: its span, its long lintel, its arch
// ring, and 0.12 beyond). Asking only those gives what asking every cut would, in any order.
class IndiceHuecos {
public:
    // Indexes `huecos`; `cerca` then answers for this list until it changes length.
    void poner(const std::vector<Hueco>& huecos);
    // Calls `f(hueco)` for every cut that may matter at arc length s, until f returns false.
    // False when f did. Every cut, in order, when the list was not indexed or s is not a number.
    template <class F>
    bool cada_uno(const std::vector<Hueco>& huecos, float s, F&& f) const {
        if (huecos.size() != cuantos || !std::isfinite(s)) {
            for (const Hueco& h : huecos)
                if (!f(h)) return false;
            return true;
        }
        for (std::uint32_t i : siempre)
            if (!f(huecos[i])) return false;
        if (!(s >= origen && s <= final)) return true;
        const auto c = static_cast<std::size_t>(
            std::min((s - origen) / paso, static_cast<float>(celdas.size() - 1)));
        for (std::uint32_t i : celdas[c])
            if (!f(huecos[i])) return false;
        return true;
    }

private:
    std::size_t cuantos = static_cast<std::size_t>(-1);
    float origen = 0.0f, final = 0.0f, paso = 1.0f;
    std::vector<std::vector<std::uint32_t>> celdas;
    std::vector<std::uint32_t> siempre; // cuts whose reach is not a number
};

// A stone size or course height as the generator reads it: one that is not finite, or under
// 0.1 m, reads as 0.1; none is over 100 m.
float medida_de_piedra(float x);

// The room one run takes in a result: stones, core and plaster vertices and indices, polyline
// points and openings.
struct Cabida {
    std::size_t piezas = 0;
    std::size_t relleno_vertices = 0, relleno_indices = 0;
    std::size_t revoco_vertices = 0, revoco_indices = 0;
    std::size_t recorrido = 0, vanos = 0;

    Cabida& operator+=(const Cabida& otra);
    // Reserves this room in an empty result.
    void reservar(Generado& g) const;
};

// One rubble or dressed stone between arc lengths a and b of the stroke, base y, height `alto`,
// depth `hondo`, its centre line `desvio` off the stroke (the sign tells the side), with the tilt
// jitter times `ladeo`. Draws from `azar`: joint gap, lateral shift, three angles, colour (four
// draws) and a variant draw (a small stone; most callers replace it). Not appended anywhere.
motor::piezas::Pieza colocar_piedra(const trazo::Trazo& trazo, azar::Azar& azar,
                                    std::uint32_t menudas, const piedra::Piedra& tipo, float a,
                                    float b, float y, float alto, float hondo, float desvio,
                                    float ladeo);

// The generator of one run. Built from its arguments, then `generar` runs every phase once.
// The phases are public so that each can be run and inspected alone in tests. It keeps references
// to the wall and the probes: they must outlive it.
class Tramo {
public:
    Tramo(const Muro& muro, std::uint32_t menudas, const Sonda& camino, const Sonda& pie);

    // The phases, in the order they run.
    enum class Fase {
        preparar,
        coser,
        medir,
        juntar,
        abrir_pasos,
        abrir_vanos,
        trazar,
        descubrir,
        reforzar,
        aparejar,
        rematar,
        rellenar,
        revocar,
    };

    // Every phase in order; the finished result.
    Generado generar();
    // The phases from `preparar` up to and including `ultima`, each once, in order: the one place
    // that order is written. False: no stroke, the run gives nothing (only `preparar` ran).
    bool hasta(Fase ultima);
    // `hasta(Fase::rematar)`: every stone but the loose ones in the plaster.
    bool hasta_el_remate() { return hasta(Fase::rematar); }

    // --- phases, in order ---------------------------------------------------------------------
    bool preparar();    // false: no stroke, the result stays empty
    void coser();       // only a closed stroke
    void medir();       // run values, then the courses
    void juntar();      // not with a fixed top
    void abrir_pasos(); // not with a fixed top
    void abrir_vanos();
    void trazar();
    void descubrir();
    void reforzar();
    void aparejar();
    void rematar();
    // The steps of `rematar` and the stones they share (remate.cpp). Each step appends to
    // `piezas`; only the first two draw from the main stream, the others from streams of each
    // stone's own place.
    void poner_cunas();      // step wedges where a fixed top line cuts the courses short
    void poner_albardilla(); // long corner stone and coping with toppers, free top only
    void poner_dovelas();    // the voussoir rings over the arched cuts
    void poner_enjutas();    // the stones on the rings' backs, arch after arch
    void poner_alfeizares(); // free walls: slabs between the faces under each window's sill
    // Behind one arch (whose voussoirs are `hondo_anillo` deep), each course stopped short of the
    // ring is carried on to the ring's back by deep stones from the course's end in towards the
    // crown, so that the core never shows between the ring and the courses. Not under plaster.
    void poner_enjutas(const Arco& arco, float hondo_anillo);
    // One such stone over [a, b], from height y0 up to y1, `hondo` deep through the wall.
    motor::piezas::Pieza poner_enjuta(float a, float b, float y0, float y1, float hondo) const;
    // A deep stone through the wall over [a, b], on base y and at least `alto_minimo` high: a
    // coping stone, or with `es_largo` a long corner stone. Not appended.
    motor::piezas::Pieza poner_perpiano(float a, float b, float y, float alto_minimo,
                                        bool es_largo) const;
    // Voussoirs in the ring of an arch of inner radius `radio` and thickness `espesor`: odd, at
    // least 7; the keystone is the middle one.
    static std::uint32_t dovelas(float radio, float espesor, float alto_piedra);
    void rellenar();  // seccionar, then the boxes into `resultado.relleno`
    void seccionar(); // the core sections of every pass, into `secciones`
    void revocar();   // revestir, then the coats into `resultado.revoco`
    void revestir();  // loose stones and corner spans; the coats sampled into `capas`
    // Appends to `malla` a back for the coat meshed from vertex v0 and index i0 on: its triangles
    // at or above height `desde`, copied facing the other way just behind it.
    static void dar_espalda(motor::malla::Malla& malla, std::size_t v0, std::size_t i0,
                            float desde);
    Generado entregar();

    // Every phase in order, with the core and the coats sampled but not meshed. False: no stroke,
    // the run gives nothing.
    bool levantar();
    // The room `entregar_en` takes, once the run is up.
    Cabida cabida() const;
    // Appends the run's result to `junto` as `Generado::juntar` of `generar()` would: the stones,
    // the core boxes and coats meshed in place, the polyline and the openings.
    void entregar_en(Generado& junto);
    // The core's (bottom, top) at arc length s: from just below the ground or above the cuts up
    // to just under the wall top; none where a path passes or nothing would be left.
    std::optional<std::pair<float, float>> alto_de_relleno(float s) const;

    // --- queries the phases share -------------------------------------------------------------
    glm::vec2 punto(float s) const;     // P(s)
    glm::vec2 direccion(float s) const; // d(s)
    float coronacion(float s) const;    // the wall-top line
    bool cabe(float s, std::size_t k) const;
    // `cabe` at an s already taken round a closed run, with the wall top there given.
    bool cabe_bajo(float s, std::size_t k, float tope) const;
    std::optional<std::size_t> hilada_arriba(float s) const; // the topmost course that fits
    float inicio_cara(float lado, float hondo) const;
    float fin_cara(float lado, float hondo) const;
    bool sobre_calva(float x0, float x1, float y0, float y1) const; // patch widened by 0.3

    // `colocar_piedra` on this run's stroke, stone kind and `menudas`.
    motor::piezas::Pieza piedra_en(azar::Azar& azar, float a, float b, float y, float alto,
                                   float hondo, float desvio, float ladeo) const;
    void poner_sillar_hondo(float a, float b, float y, float alto, float hondo);
    motor::piezas::Pieza poner_sillar(float cara, float a, float b, float y, float alto,
                                      std::uint32_t desplazamiento, float vuelco, glm::vec3 color);

    // --- arguments ----------------------------------------------------------------------------
    const Muro& muro;
    std::uint32_t menudas;
    const Sonda& camino;
    const Sonda& pie;

    // The wall's measures, made safe: a size of zero, below zero or NaN would stall every loop
    // that advances by it, so each is kept within [0.01, 100] (stone size and course height
    // within [0.1, 100], which bounds the stones a face holds); one not finite reads as the least.
    float grosor = 0.0f;
    float tamano_piedra = 0.0f;
    float alto_piedra = 0.0f;

    // --- run values ---------------------------------------------------------------------------
    trazo::Trazo trazo;
    bool cerrado = false;
    float largo = 0.0f;
    float desfase = 0.0f;
    azar::Azar azar{0};
    const piedra::Piedra* tipo = nullptr;
    bool con_lado = false;
    float giro_inicio = 0.0f, giro_fin = 0.0f;
    bool con_tope = false;
    float medio_grosor = 0.0f;
    float inicio = 0.0f, fin = 0.0f;
    float rebaje = 0.0f, realce = 0.0f, techo = 0.0f;
    float coronacion_maxima = 0.0f;
    bool con_revoco = false, sin_revoco = false, piedra_vista = true;
    float grosor_revocado = 0.0f, capa_fina = 0.0f, hondo_esquina = 0.0f;
    std::uint32_t base_juego = 0;
    std::vector<Hilada> hiladas;

    Junto junto;
    std::vector<Tira> pasos;
    std::vector<Hueco> huecos;
    IndiceHuecos indice_huecos; // built by `trazar`, once every cut is known
    std::vector<VanoPuesto> vanos;
    float margen_inicio = 0.0f, margen_fin = 0.0f;
    bool ensanchar = false;

    // Corner angles of a side: clamped turn θ and half mitre φ at each end.
    float theta_inicio = 0.0f, phi_inicio = 0.0f, theta_fin = 0.0f, phi_fin = 0.0f;
    float inicio_hiladas = 0.0f, fin_hiladas = 0.0f;
    std::vector<std::vector<Tira>> tramos;

    float alto_calvas = 0.0f;
    std::vector<revoco::Calva> calvas;
    std::optional<Zocalo> zocalo;

    std::vector<EsquinaLado> esquinas_lado;
    std::vector<Ocupado> ocupados;
    std::vector<RectoEn> rectos;
    std::vector<Rectangulo> rectangulos;
    std::vector<std::vector<Jamba>> jambas;
    std::vector<std::size_t> bandas;

    // The three stone lists: the main list, then `refuerzos`, then `sillares`.
    std::vector<motor::piezas::Pieza> piezas;
    std::vector<motor::piezas::Pieza> refuerzos;
    std::vector<motor::piezas::Pieza> sillares;

    std::vector<std::optional<Seccion>> secciones; // of all core passes, each after a gap
    std::vector<revoco::Rejilla> capas;            // plaster coats in the order laid
    // Plastered: flat returns of the coat round the corners whose corner stone neither side laid
    // in some course, meshed after the coats.
    motor::malla::Malla vueltas;
    // Bare stone: the height from which the mortar coat gets a back (the top course's base).
    std::optional<float> espalda_desde;

    Generado resultado;

private:
    void poner_esquinas();
    void poner_rectos();
    void poner_jambas();
    void poner_dinteles();
    void elegir_bandas();
    void poner_bandas();
    void aparejar_cara(float cara);
    float acortar(float a, float e) const; // chord-keeping shortening of [a, e]
    void menguar(motor::piezas::Pieza& p); // the 3 % height reduction of plastered stones
    void mallar_capas(motor::malla::Malla& malla) const; // the sampled coats, in order
};

} // namespace muros
