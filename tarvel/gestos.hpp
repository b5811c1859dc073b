// Input and gestures: the window's keys, pointer, wheel and pinch turned into edits of the world
// and moves of the camera, and the hit tests that map window pixels to what lies under them.
//
// Everything here works on plain records (tarvel/entrada.hpp) and on the window as a small
// interface (`Pantalla`: its size and scale, the on-screen interface's answers, and the four ways
// of showing a change), so that tests and benchmarks run it without a window or a GPU.
//
// Pixels: pointer positions are physical window pixels (f64); `escala` is physical pixels per
// logical pixel, read at the start of every event (0 or not finite counts as 1). Thresholds given
// in logical pixels are compared in physical pixels multiplied by the scale. Ground points are
// (x, z) in glm::vec2, metres; one further than `motor::camara::ALCANCE` from the origin in x or z
// counts as none (the pointer can arrive far outside the window during a drag, and the ground
// meets a nearly level ray kilometres away).
//
// One gesture runs at a time: a press starts it, the moves step it and the release of the same
// button ends it with an undo commit (`Mundo::confirmar_con`), which adds a step only when the
// scene changed. Keys act only between gestures. Main thread only.
#pragma once

#include "motor/camara.hpp"
#include "tarvel/entrada.hpp"
#include "tarvel/mundo.hpp"
#include "tarvel/plan.hpp"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace tarvel {

// A pointer position in physical window pixels.
using Punto = std::pair<double, double>;

namespace gestos {
// --- input and gestures ---
inline constexpr double CLIC = 4.0; // logical px: a release nearer its press clicks
inline constexpr double CRECER_A_MOVER =
    6.0;                            // logical px: a growing opening held and moved further moves
inline constexpr float GIRO = 0.3f; // degrees of orbit per logical px
inline constexpr float PASO_RUEDA = 0.9f;         // zoom factor per wheel line
inline constexpr double PIXELES_POR_LINEA = 40.0; // logical px of a pixel wheel delta per line
inline constexpr double PIVOTE_QUIETO = 2.0;      // physical px: the zoom pivot is reused nearer
inline constexpr float PASO_RADIO = 1.2f;         // "[" and "]" divide or multiply the brush radius
inline constexpr float RADIO_MINIMO = 0.4f;       // metres
inline constexpr float RADIO_MAXIMO = 5.0f;       // metres
inline constexpr float PASO_CASA = 15.0f;         // degrees: a new house turns in these steps
inline constexpr const char* EXPORTADO = "exportado/tarvel.glb"; // the E key's file
// --- hit tests and helpers ---
inline constexpr double RADIO_TIRADOR = 16.0; // logical px: handles strictly nearer are picked
inline constexpr double IMAN_SONDA = 14.0;    // logical px right of the pointer: the magnet length
inline constexpr float IMAN_MINIMO = 0.4f;    // metres
inline constexpr float IMAN_MAXIMO = 3.0f;    // metres
inline constexpr float BAJA = -0.0001f;       // a ray meets the ground when its y is below this
inline constexpr float DE_CARA = 0.0001f;     // a vertical plane is met above this |cosine|
inline constexpr float ALTO_SOBRE_MURO = 0.15f; // wall and fence height handles stand this high
inline constexpr float ALTO_SOBRE_COPA = 0.3f; // the tree height handle stands this above the crown
inline constexpr float ARBOL_MINIMO = 2.5f;    // metres
inline constexpr float ARBOL_MAXIMO = 8.0f;    // metres
inline constexpr float ARBOL_QUIETO = 0.001f;  // metres: smaller height changes are ignored
inline constexpr double CIMA_MUERTA = 24.0; // logical px of sideways roof-top drag that do nothing
inline constexpr float CIMA_POR_PIXEL = 1.0f / 250.0f; // roof value per logical px beyond it
inline constexpr float GRADO = 0.017453292f;           // radians per degree
} // namespace gestos

// The pointer gesture in progress. Equality compares the kind and, for `Tiro`, `MoverHueco` and
// `CrecerHueco`, what they carry.
struct Gesto {
    enum class Tipo : std::uint8_t {
        Ninguno,        // no gesture: hover tests run and keys act
        Muro,           // drawing a wall stroke
        Valla,          // drawing a fence stroke
        Casa,           // dragging out a new house
        Pincel,         // painting path (tool Camino) or erasing it (Goma)
        Desgaste,       // a weathering brush stroke
        Tiro,           // dragging the handle `tirador`
        MoverHueco,     // moving an opening along the walls of building `edificio`
        CrecerHueco,    // holding the pointer on a new opening (`en_muro`), which grows
        Orbita,         // orbiting the camera
        Desplazamiento, // panning the camera
    };
    Tipo tipo = Tipo::Ninguno;
    mundo::Tirador tirador{}; // Tiro
    std::size_t edificio = 0; // MoverHueco
    mundo::EnMuro en_muro{};  // CrecerHueco

    static Gesto de(Tipo t) { return {t, {}, 0, {}}; }
    static Gesto tiro(mundo::Tirador t) { return {Tipo::Tiro, t, 0, {}}; }
    static Gesto mover_hueco(std::size_t b) { return {Tipo::MoverHueco, {}, b, {}}; }
    static Gesto crecer_hueco(mundo::EnMuro e) { return {Tipo::CrecerHueco, {}, 0, e}; }

    bool operator==(const Gesto& o) const;
};

// A rectangle in logical pixels, bounds inclusive; empty as made.
struct Rectangulo {
    float x0 = std::numeric_limits<float>::infinity();
    float y0 = std::numeric_limits<float>::infinity();
    float x1 = -std::numeric_limits<float>::infinity();
    float y1 = -std::numeric_limits<float>::infinity();

    bool contiene(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// The window's drawing area as the hit tests see it: its size in physical pixels and its scale.
// Every test takes the pointer p (physical px, converted to f32), the device point (2x/w − 1,
// 1 − 2y/h) and the aspect w/h; the camera and the world are passed in.
struct Lienzo {
    std::uint32_t ancho = 1, alto = 1; // physical px (0 counts as 1)
    double escala = 1.0;

    // The scale, 1 when it is 0, negative or not finite.
    double factor() const;
    float aspecto() const;
    glm::vec2 a_dispositivo(Punto p) const;

    // The view ray through p.
    motor::camara::Rayo rayo(const motor::camara::Camara& c, Punto p) const;
    // The ground point under p: none when the ray does not go down or meets the ground out of
    // reach.
    std::optional<glm::vec2> suelo_bajo(const motor::camara::Camara& c, Punto p) const;
    // The height where the view ray through p meets the vertical plane through `en` that faces
    // the eye; none when the ray runs along it or the answer is not finite.
    std::optional<float> altura_bajo(const motor::camara::Camara& c, Punto p, glm::vec3 en) const;
    // The orbit and zoom pivot under p, or along the view through the screen centre without p.
    glm::vec3 pivote_bajo(const motor::camara::Camara& c, const mundo::Mundo& m,
                          std::optional<Punto> p) const;
    // The handle nearest to p on the screen, strictly within 16 logical px; the earliest listed
    // wins a tie. Handles that do not project are skipped.
    std::optional<mundo::Tirador> tirador_bajo(const motor::camara::Camara& c,
                                               const mundo::Mundo& m, Punto p) const;
    // The ghost insert point under p on the selected object's curve.
    std::optional<tiradores::Fantasma> fantasma_bajo(const motor::camara::Camara& c,
                                                     const mundo::Mundo& m, Punto p) const;
    // The building wall point under p (only building `solo` when given).
    std::optional<mundo::EnMuro> muro_bajo(const motor::camara::Camara& c, const mundo::Mundo& m,
                                           Punto p, std::optional<std::size_t> solo) const;
    // The wall or building surface point under p with its unit normal.
    std::optional<std::pair<glm::vec3, glm::vec3>>
    superficie_bajo(const motor::camara::Camara& c, const mundo::Mundo& m, Punto p) const;
};

// The window as the input handling sees it. The four refresh calls are how a change is shown:
// the edit refresh is `subir`, `poner_titulo` and `redibujar`; the marker refresh
// `subir_tiradores` and `redibujar`.
class Pantalla {
public:
    virtual ~Pantalla() = default;
    // Size and scale now.
    virtual Lienzo lienzo() const = 0;

    // The on-screen interface. `puente` hands it every event first; true when it asks for a
    // repaint. `rect_barra` and `rect_panel` are the tool bar's and swatch panel's rectangles as
    // its last pass left them; `usando_puntero` tells whether one of its widgets holds the
    // pointer (a drag on it). Until it exists: no repaint, empty rectangles, not using it.
    virtual bool puente(const Entrada&) { return false; }
    virtual Rectangulo rect_barra() const { return {}; }
    virtual Rectangulo rect_panel() const { return {}; }
    virtual bool usando_puntero() const { return false; }

    virtual void subir(mundo::Mundo& m) = 0;
    virtual void subir_tiradores(const mundo::Mundo& m) = 0;
    virtual void poner_titulo(const std::string& titulo) = 0;
    virtual void redibujar() = 0;
};

// The application's editing state: the world, the camera and what the input handling keeps
// between events. The window part is the shell's (tarvel/app.hpp).
struct Mando {
    std::optional<plan::Instante> proximo_crecer; // next growth step of an opening held down
    mundo::Mundo mundo;
    std::optional<Punto> puntero;    // last pointer position; none before the first move
    std::optional<Punto> tiro_desde; // pointer position when the handle drag began
    std::optional<Punto> pulsado_en; // pointer position at the last press; taken at release
    std::optional<std::pair<Punto, glm::vec3>> pivote_rueda; // zoom pivot cache: where, what
    Gesto gesto;
    std::optional<mundo::Tirador> tirador_derecho; // point handle under a right press
    std::optional<glm::vec3> pivote;               // pivot of the orbit or pan in progress
    std::pair<float, float> desfase{0.0f, 0.0f};   // ground offset of the dragged handle
    bool mayus_al_pulsar = false;
    bool sobre_interfaz = false; // the pointer lay over the interface at the last move
    bool movido = false;         // the handle drag has left the click radius
    motor::camara::Camara camara{};
    std::uint8_t modificadores = 0;
    bool reenfocar_pendiente = true;
    std::uint8_t boton = 0; // the button that started the gesture in progress
};

// One input record: keys, modifiers, pointer moves, wheel, pinch, buttons and focus. Any other
// record is handed to the interface's bridge only. `ahora` is the event's instant (the growth
// deadline counts from it).
void manejar(Mando& m, Pantalla& p, const Entrada& e, plan::Instante ahora);

// Whether the pointer at p belongs to the interface: inside its tool bar or panel (logical px,
// bounds inclusive), or one of its widgets holds it.
bool sobre_interfaz(const Pantalla& p, std::optional<Punto> puntero);

// --- gesture helpers --------------------------------------------------------------------------

// The ground offset (x, z) between the view ray's ground point under p and where the handle
// stood when its drag began; (0, 0) without p, without that point or when the ray does not go
// down.
std::pair<float, float> agarre(const mundo::Mundo& m, const Lienzo& l,
                               const motor::camara::Camara& c, std::optional<Punto> p,
                               const mundo::Tirador& t);
// One drag step of handle `t` to p: `dxs` logical px of sideways travel since the drag began,
// `desfase` from `agarre`. True when the world changed.
bool tirar(mundo::Mundo& m, const Lienzo& l, const motor::camara::Camara& c,
           const mundo::Tirador& t, Punto p, double dxs, std::pair<float, float> desfase,
           bool mayus);
// A path brush (eraser with the Goma tool) step to ground point g, then the edit refresh.
void pintar(mundo::Mundo& m, Pantalla& p, glm::vec2 g);
// A weathering brush step at p (erasing with Shift): the brush ring moves to the surface under
// p; the edit refresh when something was painted, else the marker refresh.
void pintar_desgaste(mundo::Mundo& m, Pantalla& p, const motor::camara::Camara& c, bool mayus,
                     Punto q);
// After an orbit, pan or zoom: the world's eye follows the camera; with the pointer, house or
// roof tool and a selection, the markers are uploaded again (the height handle faces the eye).
void mirar(mundo::Mundo& m, Pantalla& p, const motor::camara::Camara& c);
// The world's magnet radius: the ground length of 14 logical px right of p, within 0.4 … 3.0 m;
// unchanged when either end has no ground point.
void medir_iman(mundo::Mundo& m, const Lienzo& l, const motor::camara::Camara& c, Punto p);

} // namespace tarvel
