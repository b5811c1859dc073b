// What the program prints: the layouts of its report lines and the capture's statistics lines. No
// GPU here: the capture mode (programa_captura) and the entry point (main.cpp) fill these lines
// with what they measured.
//
// Layouts, every number in the C locale:
// - "{:.N}": N decimals, rounded to nearest (fijo);
// - durations: the value in the largest of s, ms, µs, ns in which it is at least 1, the unit right
//   after the number ("12.3ms"; zero is "0ns" with its decimals);
// - vectors: the components between square brackets, separated by ", " ("[1.00, 0.00, 2.50]");
// - an optional pixel position: "None", or "Some(Vec2(" x ", " y "))".
//
// The plain and debug forms of the scripted reports:
// - plain float: the shortest decimal that reads back to the same float, never with an exponent;
//   a whole number has no decimal point ("2", "-0.25"); a vector is its plain components between
//   square brackets ("[1, 0.5, -2]");
// - debug: a float always carries a decimal point ("1.0"), vectors are "Vec2(" x ", " y ")" and
//   "Vec3(" x ", " y ", " z ")", bools "true"/"false", texts between double quotes, an optional
//   value "None" or "Some(" value ")". Not-finite floats print as "inf", "-inf" and "NaN".
#pragma once

#include "motor/hierba.hpp"
#include "tarvel/opciones.hpp"

#include <chrono>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace muros {
enum class Rechazo : std::uint8_t;
}

namespace tarvel {

namespace mundo {
struct Mundo;
struct EnMuro;
} // namespace mundo

std::string fijo(double x, int decimales);
std::string duracion(std::chrono::nanoseconds d, int decimales);
std::string en_corchetes(glm::vec3 v, int decimales);
std::string en_corchetes(glm::vec2 v, int decimales);
std::string pixel_opcional(std::optional<glm::vec2> p, int decimales);

std::string corto(float x);
std::string en_corchetes(glm::vec3 v);
std::string en_corchetes(glm::vec2 v);
std::string depurar(float x);
std::string depurar(glm::vec2 v);
std::string depurar(glm::vec3 v);
std::string depurar(bool b);
std::string depurar_texto(std::string_view s);
std::string alguno(const std::optional<std::string>& s);
// A wall point, "EnMuro { edificio: 0, punto: Vec2(1.0, 2.0), y: 1.5 }", and a refusal by its
// variant name ("Esquina", "Otro", "Techo", "Union"), in the debug form.
std::string depurar(const mundo::EnMuro& en);
std::string depurar(muros::Rechazo r);

// The three times of a capture run.
struct Tiempos {
    std::chrono::nanoseconds generar{0};  // the world's last regeneration
    std::chrono::nanoseconds preparar{0}; // from the start to the renderer prepared
    std::chrono::nanoseconds total{0};    // from the start to the image saved
};

// The capture's first statistics line: size, stone, slate and board counts, times and the GPU.
std::string linea_captura(std::string_view ruta, std::uint32_t ancho, std::uint32_t alto,
                          const mundo::Mundo& m, const Tiempos& t, std::string_view gpu);
// Trees, leaf cards and the triangles of canopy cores and bark; none without trees.
std::optional<std::string> linea_arboles(const mundo::Mundo& m);
// The control points of every wall and building.
std::string linea_puntos(const mundo::Mundo& m);
// The grass the last frame drew; none when it drew no tile.
std::optional<std::string> linea_hierba(const motor::hierba::Recuento& r);
// The mean frame time of `n` frames.
std::string linea_medir(std::uint32_t n, std::uint32_t ancho, std::uint32_t alto, double ms);
// GPU milliseconds per pass; none for an empty list.
std::optional<std::string> linea_pasos(std::span<const std::pair<std::string, double>> pasos);

// The report of one scripted undo or redo (`orden` "deshacer" or "rehacer"): where the history
// stands after it and how long the restore took, or "{orden}: no hay nada" when no step was taken.
std::string linea_historia(std::string_view orden, const mundo::Mundo& m, bool hecho);

// The report of one scripted weathering stroke: "verdín: pintado (quitado) de {start} a {end}, {n}
// pasos con cambios; se rehace en {median} ms (mediana), {worst} ms (el peor)" from the repaint
// times of the steps that changed something (any order): the median is the element at n / 2 of
// the sorted times, both 1 decimal, both 0 when there is none.
std::string linea_verdin(const Verdin& v, std::vector<std::chrono::nanoseconds> tiempos);

// The tool the window opens with for world `m`: its own, except the wall tool with nothing
// selected, which becomes the pointer. Captures draw the interface with the world's own tool.
std::uint8_t herramienta_al_abrir(const mundo::Mundo& m);

} // namespace tarvel
