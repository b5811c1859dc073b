/*
 * Formats the report text that the command line and the window print. It covers numbers at fixed
 * decimals or in their shortest form, durations scaled to a unit, vectors in brackets or in debug
 * form, and optional values as Some or None. It also builds lines counting what the world
 * generated, its trees, grass, GPU passes and undo history. Each function returns a new string,
 * and the optional lines give none when there is nothing to report.
 */
#include "tarvel/programa.hpp"

#include "tarvel/mundo.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tarvel {
namespace {

// Joins cuenta(x) for each element with ", " between them; an empty list gives an empty string, as
// in "muros []".
template <typename Lista, typename Cuenta>
std::string unidos(const Lista& lista, Cuenta&& cuenta) {
    std::string s;
    for (const auto& x : lista) {
        if (!s.empty()) s += ", ";
        s += std::to_string(cuenta(x));
    }
    return s;
}

} // namespace

// A negative decimal count is taken as zero, so fijo(3.0, -1) gives "3" and fijo(3.0, 2) gives
// "3.00".
std::string fijo(double x, int decimales) {
    char b[64];
    // %f of a huge value can be long: the buffer takes what fits, never more.
    std::snprintf(b, sizeof b, "%.*f", decimales < 0 ? 0 : decimales, x);
    return b;
}

// Picks the unit by the absolute value, so a negative span scales like its positive one: 1'500'000
// ns with one decimal reads "1.5ms", 999 ns reads "999.0ns" and zero reads "0.0ns".
std::string duracion(std::chrono::nanoseconds d, int decimales) {
    const double ns = static_cast<double>(d.count());
    const double a = std::fabs(ns);
    if (a >= 1e9) return fijo(ns / 1e9, decimales) + "s";
    if (a >= 1e6) return fijo(ns / 1e6, decimales) + "ms";
    if (a >= 1e3) return fijo(ns / 1e3, decimales) + "µs";
    return fijo(ns, decimales) + "ns";
}

std::string en_corchetes(glm::vec3 v, int decimales) {
    return "[" + fijo(v.x, decimales) + ", " + fijo(v.y, decimales) + ", " + fijo(v.z, decimales) +
           "]";
}

std::string en_corchetes(glm::vec2 v, int decimales) {
    return "[" + fijo(v.x, decimales) + ", " + fijo(v.y, decimales) + "]";
}

// An empty pixel reads "None"; a present one reads "Some(Vec2(x, y))" with both coordinates at the
// given decimals.
std::string pixel_opcional(std::optional<glm::vec2> p, int decimales) {
    if (!p) return "None";
    return "Some(Vec2(" + fijo(p->x, decimales) + ", " + fijo(p->y, decimales) + "))";
}

// Non-finite values get these fixed spellings before to_chars is reached; finite ones come out
// with no trailing zeros, so 2.0f reads "2" and 0.5f reads "0.5".
std::string corto(float x) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0.0f ? "-inf" : "inf";
    // Fixed notation without a precision is the shortest that reads back; a float in fixed
    // notation needs at most 39 integer digits and 45 decimals.
    char b[128];
    const std::to_chars_result r = std::to_chars(b, b + sizeof b, x, std::chars_format::fixed);
    return std::string(b, r.ptr);
}

std::string en_corchetes(glm::vec3 v) {
    return "[" + corto(v.x) + ", " + corto(v.y) + ", " + corto(v.z) + "]";
}

std::string en_corchetes(glm::vec2 v) {
    return "[" + corto(v.x) + ", " + corto(v.y) + "]";
}

// Adds ".0" to a finite value printed with no point, so 2.0f reads "2.0" while 0.5f stays "0.5";
// NaN and inf are left as corto spells them.
std::string depurar(float x) {
    std::string s = corto(x);
    if (std::isfinite(x) && s.find('.') == std::string::npos) s += ".0";
    return s;
}

std::string depurar(glm::vec2 v) {
    return "Vec2(" + depurar(v.x) + ", " + depurar(v.y) + ")";
}

std::string depurar(glm::vec3 v) {
    return "Vec3(" + depurar(v.x) + ", " + depurar(v.y) + ", " + depurar(v.z) + ")";
}

std::string depurar(bool b) {
    return b ? "true" : "false";
}

// Wraps the text in double quotes and puts a backslash before each quote or backslash, passing
// every other character through unchanged, so a"b becomes "a\"b".
std::string depurar_texto(std::string_view s) {
    std::string r = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') r += '\\';
        r += c;
    }
    return r + '"';
}

std::string alguno(const std::optional<std::string>& s) {
    return s ? "Some(" + *s + ")" : "None";
}

std::string depurar(const mundo::EnMuro& en) {
    return "EnMuro { edificio: " + std::to_string(en.edificio) + ", punto: " + depurar(en.punto) +
           ", y: " + depurar(en.y) + " }";
}

std::string depurar(muros::Rechazo r) {
    return std::string(muros::nombre(r));
}

// Stones sum the pieces of every generated wall and the stones of every generated building; slates
// are the roof pieces of generated buildings and woods the pieces of generated fences, while the
// wall, building and fence counts come from the world's lists.
std::string linea_captura(std::string_view ruta, std::uint32_t ancho, std::uint32_t alto,
                          const mundo::Mundo& m, const Tiempos& t, std::string_view gpu) {
    std::size_t piedras = 0, pizarras = 0, maderas = 0;
    for (const muros::Generado& g : m.muros_generados) piedras += g.piezas.size();
    for (const casas::Generada& g : m.generadas) {
        piedras += g.piedras.size();
        pizarras += g.tejado.piezas.size();
    }
    for (const vallas::Generado& g : m.vallas_generadas) maderas += g.piezas.size();
    return std::string(ruta) + ": " + std::to_string(ancho) + "×" + std::to_string(alto) + ", " +
           std::to_string(piedras) + " piedras en " + std::to_string(m.muros.size()) + " muros y " +
           std::to_string(m.edificios.size()) + " edificios, " + std::to_string(pizarras) +
           " pizarras, " + std::to_string(maderas) + " maderas en " +
           std::to_string(m.vallas.size()) + " vallas (generar " + duracion(t.generar, 1) +
           ", generar y subir " + duracion(t.preparar, 0) + ", total " + duracion(t.total, 0) +
           ") con " + std::string(gpu);
}

// Gives no line when the world has no trees; each triangle count is an index count divided by
// three, summed over the generated trees.
std::optional<std::string> linea_arboles(const mundo::Mundo& m) {
    if (m.arboles.empty()) return std::nullopt;
    std::size_t tarjetas = 0, nucleo = 0, corteza = 0;
    for (const arboles::Generado& g : m.arboles_generados) {
        tarjetas += g.hojas.size();
        nucleo += g.nucleo.malla.indices.size() / 3;
        corteza += g.corteza.indices.size() / 3;
    }
    return "árboles: " + std::to_string(m.arboles.size()) + ", " + std::to_string(tarjetas) +
           " tarjetas de hojas, " + std::to_string(nucleo) + " triángulos de núcleo, " +
           std::to_string(corteza) + " triángulos de corteza";
}

std::string linea_puntos(const mundo::Mundo& m) {
    const auto muro = [](const muros::Muro& w) { return w.puntos.size(); };
    const auto edificio = [](const casas::Edificio& e) { return e.planta.size(); };
    return "puntos de control: muros [" + unidos(m.muros, muro) + "], edificios [" +
           unidos(m.edificios, edificio) + "]";
}

// Gives no line when the grass count has no tiles.
std::optional<std::string> linea_hierba(const motor::hierba::Recuento& r) {
    if (r.teselas == 0) return std::nullopt;
    return "hierba: " + std::to_string(r.teselas) + " teselas, " + std::to_string(r.candidatas) +
           " matas candidatas, " + std::to_string(r.dibujadas) +
           " dibujadas: " + std::to_string(r.briznas) + " briznas, " +
           std::to_string(r.triangulos) + " triángulos";
}

std::string linea_medir(std::uint32_t n, std::uint32_t ancho, std::uint32_t alto, double ms) {
    return std::to_string(n) + " fotogramas de " + std::to_string(ancho) + "×" +
           std::to_string(alto) + ": " + fijo(ms, 2) + " ms cada uno";
}

// Gives no line when no pass was timed; each pass shows its milliseconds to two decimals.
std::optional<std::string> linea_pasos(std::span<const std::pair<std::string, double>> pasos) {
    if (pasos.empty()) return std::nullopt;
    std::string s;
    for (const auto& [nombre, ms] : pasos) {
        if (!s.empty()) s += ", ";
        s += nombre + " " + fijo(ms, 2);
    }
    return "en la GPU, por paso (ms): " + s;
}

// The undo count is the history's current position, and the redo count is the steps after it,
// pasos - actual - 1: 3 steps at position 1 leave 1 to redo. It reports 0 instead of wrapping when
// pasos is not above actual.
std::string linea_historia(std::string_view orden, const mundo::Mundo& m, bool hecho) {
    if (!hecho) return std::string(orden) + ": no hay nada";
    const std::size_t pasos = m.historia.pasos.size(), actual = m.historia.actual;
    return std::string(orden) + ": en " + duracion(m.regenerado_en, 1) + "; quedan " +
           std::to_string(actual) + " por deshacer y " +
           std::to_string(pasos > actual ? pasos - actual - 1 : 0) + " por rehacer";
}

// With nothing selected and the wall tool on, the window opens on the pointer tool; any other case
// keeps the world's tool.
std::uint8_t herramienta_al_abrir(const mundo::Mundo& m) {
    return !m.seleccion && m.herramienta == mundo::herramientas::Muro ? mundo::herramientas::Puntero
                                                                      : m.herramienta;
}

} // namespace tarvel
