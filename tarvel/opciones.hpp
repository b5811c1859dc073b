// The command line: the program's only input besides the user's events. `Opciones::leer` turns
// the arguments into one plain record: the capture size and view, the wind time and render
// effects, the built-in scene, the switches applied to every building or tree, and the scripted
// gestures and edits the capture mode carries out.
//
// Syntax: "--key=value" or "--key". Every number, integer fields included, is read as a 32-bit
// float (an optional sign, '+' too; digits, point, exponent; "inf", "infinity", "nan"), in the C
// locale whatever the environment; integer fields take it toward zero, saturating (negative and
// NaN give 0). Lists split at every ','. A later option replaces an earlier one of its kind,
// except --verdin and --seleccion, which append. Angles in degrees, points in metres.
#pragma once

#include "motor/camara.hpp"
#include "motor/efectos.hpp"
#include "tejados/punta.hpp"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvel {

namespace mundo {
struct Mundo;
}

// The most scripted undo or redo steps one option may ask for.
inline constexpr std::uint32_t PASOS_GUIONIZADOS = 1000;

// The object whose editing handles are shown.
struct ObjetoTiradores {
    std::uint8_t tipo = 0; // 0 wall, 1 building, 2 fence, 3 tree
    std::uint32_t indice = 0;
    bool operator==(const ObjetoTiradores&) const = default;
};

// One handle of the shown object: its ground point, or the height handle at that point.
struct TiradorElegido {
    bool altura = false;
    std::uint32_t punto = 0;
    bool operator==(const TiradorElegido&) const = default;
};

// A scripted weathering stroke from `desde` to `hasta`.
struct Verdin {
    glm::vec3 desde{0.0f}, hasta{0.0f};
    bool quitar = false; // removes moss instead of painting it
    bool soltar = false; // hides the brush afterwards
    bool operator==(const Verdin&) const = default;
};

struct Acercar {
    float x = 0, y = 0, factor = 0; // capture pixel and zoom factor
    bool operator==(const Acercar&) const = default;
};

struct Girar {
    float x = 0, y = 0, rumbo = 0, elevacion = 0; // capture pixel and orbit angles
    bool operator==(const Girar&) const = default;
};

// The scripted gestures of the editing tools, replayed by `Opciones::mundo` in a fixed order
// through the same world operations the pointer drives. Points in metres: ground points (x, z),
// wall points (x, y, z) aimed at from the options' camera eye.

// A house dragged with the house tool from (x0, z0) toward (x1, z1), not released.
struct ArrastreCasa {
    float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    bool operator==(const ArrastreCasa&) const = default;
};

// The roof tool over a ground point; with `poner`, a click that places the roof.
struct ClicTejado {
    float x = 0, z = 0;
    bool poner = false;
    bool operator==(const ClicTejado&) const = default;
};

// The opening tool over a wall point; with `poner`, a click that places the opening.
struct ClicHueco {
    glm::vec3 punto{0.0f};
    bool poner = false;
    bool operator==(const ClicHueco&) const = default;
};

// The opening under `desde` dragged toward `hasta`; with `soltar`, released there.
struct LlevarHueco {
    glm::vec3 desde{0.0f}, hasta{0.0f};
    bool soltar = false;
    bool operator==(const LlevarHueco&) const = default;
};

// A press held on a wall point: an opening placed, grown `pasos` times, then (with a
// `destino`) moved toward that point.
struct MantenerHueco {
    glm::vec3 punto{0.0f};
    std::uint32_t pasos = 0;
    std::optional<glm::vec3> destino;
    bool operator==(const MantenerHueco&) const = default;
};

struct Fantasma {
    glm::vec3 punto{0.0f};
    bool pulsado = false; // ",clic" or ",pulsar" was given
    float recorrido = 0;  // pointer travel in capture pixels: 2 for a click, 6 for a drag
    bool operator==(const Fantasma&) const = default;
};

struct MoverTirador {
    std::uint32_t punto = 0;
    float dx = 0, dz = 0;
    bool mayus = false;
    bool operator==(const MoverTirador&) const = default;
};

struct SubirTirador {
    std::uint32_t punto = 0;
    float dy = 0;
    bool mayus = false;
    bool operator==(const SubirTirador&) const = default;
};

struct Opciones;
// The record, or the text of the first bad argument (printed after "tarvel: ").
using Lectura = std::variant<Opciones, std::string>;

struct Opciones {
    std::uint32_t ancho = 1440, alto = 900; // capture size, pixels
    motor::camara::Camara camara{{0.0f, 0.0f, 0.0f}, 18.0f, 35.0f, 28.0f, 35.0f};
    float tiempo = 4.0f; // wind time given to the renderer in captures, seconds
    motor::render::Efectos efectos;
    std::optional<std::string> captura, exportar;
    std::optional<std::string> escena; // the built-in scene's key
    bool hierba = true, copa = true, uniones = true, revoco = true;
    bool soltar = false;
    std::optional<std::uint8_t> paleta;
    std::optional<std::uint64_t> piedra;
    std::optional<std::uint8_t> remate; // 1 battlements, 2 enclosed crown storey
    std::optional<tejados::punta::RematePunta> punta;
    std::optional<ObjetoTiradores> tiradores;
    std::vector<TiradorElegido> seleccion;
    std::vector<Verdin> verdin;
    std::optional<float> interfaz; // scale of the interface drawn into the capture
    std::optional<std::uint32_t> medir;
    std::optional<float> orbita;
    std::optional<Acercar> acercar;
    std::optional<Girar> girar;
    std::optional<ArrastreCasa> arrastre;
    std::optional<ClicTejado> tejado;
    std::optional<ClicHueco> hueco;
    std::optional<LlevarHueco> llevar;
    std::optional<MantenerHueco> mantener;
    std::optional<glm::vec3> elegir, puntero;
    std::optional<glm::vec2> pincel; // (x, z)
    std::optional<float> radio;
    std::optional<glm::vec2> fantasma_suelo; // (x, z)
    std::optional<Fantasma> fantasma;
    std::optional<MoverTirador> mover;
    std::optional<SubirTirador> subir;
    std::optional<float> pendiente;
    std::uint32_t deshacer = 0, rehacer = 0; // at most PASOS_GUIONIZADOS each

    // Reads the arguments; `argumentos[0]` is the program path (read only by the preset views).
    // On the first bad argument returns its error text and no record.
    static Lectura leer(std::span<const std::string_view> argumentos);
    static Lectura leer(int argc, const char* const* argv);

    // The world every run mode starts from: the built-in scene of `escena` (an empty world for
    // none or a key it does not know), then `aplicar`, then `gestos` printing on standard
    // output. Never fails. Main thread.
    mundo::Mundo mundo() const;
    // The same, with the scripted reports written to `informes` instead of standard output.
    mundo::Mundo mundo(std::ostream& informes) const;
    // The shown object and the global switches, in this fixed order whatever the order of the
    // command line: the object whose handles are shown (--tiradores; an index the world does not
    // have selects nothing, and so does no option), the grass and crown switches, then each given
    // --paleta, --almenas/--cerrado, --punta, --piedra, --sinrevoco, --sinuniones, regenerating
    // what it changes. Every one of them but --punta restarts the history.
    void aplicar(mundo::Mundo& m) const;
    // The scripted gestures of the editing tools, after `aplicar`, in this fixed order whatever
    // the order of the command line: the house drag (--arrastre, the house tool, left unreleased),
    // the roof proposal (--tejado, placed with ",poner"), the opening proposal (--hueco, placed
    // with ",poner"), an opening dragged (--llevar, released with ",soltar"), a press held on a
    // wall (--mantener: an opening placed and grown, released with --soltar, then dragged to its
    // destination, left unreleased), an opening picked into the panel (--elegir), a click of the
    // pointer tool (--puntero). Points on walls are aimed at from the options' camera eye
    // (`rayo_guion`). Each writes the tool it uses and prints its report lines on `salida`; a
    // miss prints its own line. Main thread.
    void gestos(mundo::Mundo& m, std::ostream& salida) const;
    // The scripted brushes, steps of `gestos` after the opening and pointer gestures: --pincel
    // (the path tool, the brush at (x, z)), --radio, then each --verdin stroke in the order given
    // (the weathering tool; 25 rays from the eye toward points evenly spaced from its start to
    // its end, each surface hit painted or erased, then the release, which commits; ",soltar"
    // hides the brush after it), each reported by `linea_verdin` on `salida`. Main thread.
    void pinceles(mundo::Mundo& m, std::ostream& salida) const;
    // The scripted handle edits, one step of `gestos`, in this order: the ghost point near a
    // ground point or under a scene point (--fantasma; with ",clic" or ",pulsar" a point inserted
    // there and released), the picked handles (--seleccion), a ground-handle drag (--mover), a
    // height-handle drag (--subir) and the roof-top handle (--pendiente, its heights read where
    // the roof tool shows it), the last three left unreleased, each reporting the regeneration
    // time it took itself (0 when it rebuilt nothing). A drag that needs a selection of its kind,
    // or a building that shows no roof-top handle, prints nothing.
    void editar_tiradores(mundo::Mundo& m, std::ostream& salida) const;
    // The scripted eye's ray toward `p`: it starts at the eye of `camara` (as the preset views left
    // it, never refocused) with the unit direction toward p; a zero direction when p is the eye.
    motor::camara::Rayo rayo_guion(glm::vec3 p) const;
    // The scripted undo and redo, after every other scripted edit: `deshacer` times, a commit
    // (no swatch action) and then one step back when there is one; then `rehacer` times, one
    // step forward when there is one, committing nothing. One line on `informes` per step:
    // "deshacer: en {restore time, 1 decimal}; quedan {steps back} por deshacer y {steps
    // forward} por rehacer", the same with "rehacer", or "deshacer: no hay nada" / "rehacer: no
    // hay nada" when there was no step to take.
    void deshacer_y_rehacer(mundo::Mundo& m, std::ostream& informes) const;
};

// A number of the options' grammar: the whole text must be one float. None when it is not.
std::optional<float> numero(std::string_view texto);

} // namespace tarvel
