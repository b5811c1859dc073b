/*
 * Turns the program's command-line arguments into an `Opciones`, or into the first error message.
 * `leer` first presets the camera from scene arguments found anywhere in the list, then passes
 * each argument after the first to a `Lector`. The `Lector` splits an argument at its first '='
 * and tries, in turn, the scene keys, the value-less switches, the camera and capture options,
 * then the scripted gestures and edits; the first handler that knows the key decides. Numbers come
 * from `numero`, which may yield infinities or NaN, so handlers needing finite values check them.
 * Integer fields come from floats through the saturating `entero`.
 */
#include "tarvel/opciones.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <system_error>

namespace tarvel {
namespace {

using Error = std::optional<std::string>;

// Wraps a value in guillemets for the error messages.
std::string comillas(std::string_view s) {
    return "«" + std::string(s) + "»";
}

// --- numbers ------------------------------------------------------------------------------------

// Integer fields: the float toward zero, saturating; negative values and NaN give 0.
template <typename T>
T entero(float x) {
    // NaN fails the comparison and gives 0, like negatives. For example `entero<std::uint8_t>`
    // gives 3 for 3.9 and 255 for 300.
    if (!(x > 0.0f)) return 0;
    // The type's maximum as a float rounds up to 2^bits: anything from there on saturates.
    constexpr float tope = static_cast<float>(std::numeric_limits<T>::max());
    // For 64-bit types `tope` is exactly 2^64, so any float below it fits the cast.
    if (x >= tope) return std::numeric_limits<T>::max();
    return static_cast<T>(x);
}

// Splits at every comma and keeps empty pieces. For example "" gives one empty piece and "1,,2"
// gives "1", "", "2"; empty pieces then fail as numbers.
std::vector<std::string_view> partir(std::string_view v) {
    std::vector<std::string_view> piezas;
    for (;;) {
        const std::size_t coma = v.find(',');
        piezas.push_back(v.substr(0, coma));
        if (coma == std::string_view::npos) return piezas;
        v.remove_prefix(coma + 1);
    }
}

// Every piece as a number, in order; the first that does not parse is reported for `clave`.
std::variant<std::vector<float>, std::string> numeros(std::string_view clave,
                                                      const std::vector<std::string_view>& piezas) {
    std::vector<float> r;
    for (const std::string_view p : piezas) {
        const std::optional<float> x = numero(p);
        // Stops at the first bad piece and quotes that piece alone, not the whole value.
        if (!x) return std::string(clave) + " espera un número: " + comillas(p);
        r.push_back(*x);
    }
    return r;
}

// The brush radii --radio takes, metres: from the smallest one path dabs are spaced for to the
// widest one the weathering layers paint.
constexpr float RADIO_MINIMO = 0.05f;
constexpr float RADIO_MAXIMO = 16.0f;

// The numbers of a scripted gesture aim at points and count steps: each must be finite. The
// message quotes the option's whole value as it was given.
Error finitos_del_gesto(std::string_view clave, std::string_view valor, std::span<const float> n) {
    // Callers pass the value as given, before any word suffix was stripped, so the message shows
    // what the user typed.
    for (const float x : n)
        if (!std::isfinite(x))
            return std::string(clave) + " espera números finitos: " + comillas(valor);
    return std::nullopt;
}

// Shortens `v` only when the suffix is there; the return value tells the caller which form was
// given.
bool quitar_sufijo(std::string_view& v, std::string_view sufijo) {
    if (!v.ends_with(sufijo)) return false;
    v.remove_suffix(sufijo.size());
    return true;
}

// --- the preset views ---------------------------------------------------------------------------

struct Vista {
    // Copied field for field onto the camera by `poner_vista`.
    glm::vec3 objetivo;
    float distancia, rumbo, elevacion;
};

void poner_vista(motor::camara::Camara& c, const Vista& v) {
    c.objetivo = v.objetivo;
    c.distancia = v.distancia;
    c.rumbo = v.rumbo;
    c.elevacion = v.elevacion;
}

struct Sitio {
    std::string_view nombre;
    glm::vec3 objetivo;
    float distancia;
};
// The sample boards of doors and windows.
constexpr std::array<Sitio, 4> SITIOS{{{"demo", {0.0f, 2.0f, 2.0f}, 46.0f},
                                       {"casa", {-12.0f, 1.9f, 3.0f}, 13.5f},
                                       {"torre", {0.0f, 2.0f, 3.2f}, 11.0f},
                                       {"piedra", {12.0f, 1.9f, 3.0f}, 13.5f}}};

// Scans in a fixed order, each taking the first argument that matches; a later scan wins.
void vistas_de_escena(std::span<const std::string_view> args, motor::camara::Camara& c) {
    // Applies the view of the first argument that matches and then stops, so one scan sets the
    // camera at most once. Scans run in the order below, so a later matching scan replaces an
    // earlier one's view: "--colores=demo --aldea=demo" ends on the village view.
    const auto buscar = [&](auto&& coincide, const Vista& v) {
        for (const std::string_view a : args) {
            if (coincide(a)) {
                poner_vista(c, v);
                return;
            }
        }
    };
    buscar([](std::string_view a) { return a.starts_with("--colores="); },
           {{1.0f, 1.5f, -3.0f}, 41.0f, 2.0f, 24.0f});
    // One scan per board: either "--ventanas=" or "--puertas=" followed by the board's name
    // selects it, with heading 6 and elevation 10.
    for (const Sitio& s : SITIOS) {
        buscar(
            [&](std::string_view a) {
                for (const std::string_view clave : {"--ventanas=", "--puertas="})
                    if (a.starts_with(clave) && a.substr(clave.size()) == s.nombre) return true;
                return false;
            },
            {s.objetivo, s.distancia, 6.0f, 10.0f});
    }
    buscar([](std::string_view a) { return a == "--aldea=demo"; },
           {{-3.5f, 0.0f, 2.5f}, 39.0f, 12.0f, 26.0f});
    buscar([](std::string_view a) { return a.starts_with("--recto") || a.starts_with("--unidos"); },
           {{0.0f, 0.0f, 0.0f}, 52.0f, 0.0f, 58.0f});
    buscar([](std::string_view a) { return a == "--torre=demo"; },
           {{-2.0f, 14.0f, 0.0f}, 72.0f, 18.0f, 12.0f});
    buscar([](std::string_view a) { return a.starts_with("--corredor="); },
           {{0.0f, 3.0f, 0.5f}, 78.0f, 12.0f, 22.0f});
    buscar([](std::string_view a) { return a == "--portada=demo"; },
           {{0.0f, 1.5f, 1.5f}, 32.0f, 6.0f, 16.0f});
    buscar([](std::string_view a) { return a == "--uniones=demo"; },
           {{1.5f, 1.5f, 0.5f}, 62.0f, 14.0f, 27.0f});
}

// --- scene keys ---------------------------------------------------------------------------------

struct Escena {
    std::string_view opcion;
    // Only the first `cuantos` entries are searched, so the unused slots, which are empty, do not
    // accept an empty value.
    std::string_view valores[5]; // accepted values ("" among them when an empty value is)
    std::size_t cuantos;
    std::string_view clave; // the scene key, before the value when `con_valor`
    bool con_valor;
};

// A value-taking key gets the value appended: "--formas=curva" sets "formas:curva", and a bare
// "--recto" sets "recto:". Others store the key alone, so "--torre=demo" sets "torres".
constexpr std::array<Escena, 13> ESCENAS{{
    {"--casa", {"demo"}, 1, "casa", false},
    {"--aldea", {"demo"}, 1, "aldea", false},
    {"--torre", {"demo"}, 1, "torres", false},
    {"--valla", {"demo"}, 1, "valla", false},
    {"--huecos", {"demo"}, 1, "huecos", false},
    {"--recto", {"", "arrastre"}, 2, "recto:", true},
    {"--unidos", {"", "arrastre"}, 2, "unidos:", true},
    {"--formas", {"", "concava", "plano", "curva", "raras"}, 5, "formas:", true},
    {"--puertas", {"demo", "casa", "torre", "piedra"}, 4, "puertas", false},
    {"--ventanas", {"demo", "casa", "torre", "piedra"}, 4, "ventanas", false},
    {"--uniones", {"demo"}, 1, "uniones", false},
    {"--portada", {"demo"}, 1, "portada", false},
    {"--colores", {"edificio", "demo"}, 2, "colores:", true},
}};

// --- one option ---------------------------------------------------------------------------------

class Lector {
public:
    // Writes every accepted option straight into the `Opciones` it refers to.
    explicit Lector(Opciones& o) : o_(o) {}

    // Applies one argument; an error text when it is bad.
    Error aplicar(std::string_view arg) {
        // Only the first '=' splits, so a value may hold more. Without '=' the value is empty, so
        // "--recto" and "--recto=" read the same.
        const std::size_t igual = arg.find('=');
        const std::string_view clave = arg.substr(0, igual);
        const std::string_view valor =
            igual == std::string_view::npos ? std::string_view{} : arg.substr(igual + 1);
        // Each handler answers none for a key that is not its own, an empty error for an accepted
        // option, or a message; only the first two let the next handler run.
        if (std::optional<Error> e = escena(arg, clave, valor)) return *e;
        if (std::optional<Error> e = interruptor(clave)) return *e;
        if (std::optional<Error> e = vista(clave, valor)) return *e;
        if (std::optional<Error> e = guion(clave, valor)) return *e;
        // No handler claimed the key.
        return "no conozco la opción " + comillas(arg);
    }

private:
    // A single number for `clave`.
    std::variant<float, std::string> uno(std::string_view clave, std::string_view v) {
        if (const std::optional<float> x = numero(v)) return *x;
        return std::string(clave) + " espera un número: " + comillas(v);
    }

    // The option's numbers, checked piece by piece, then counted against `cuantos` (or `otro`).
    std::variant<std::vector<float>, std::string> lista(std::string_view clave, std::string_view v,
                                                        std::string_view error, std::size_t cuantos,
                                                        std::size_t otro = 0) {
        // Every piece must parse before the count is checked, so a bad number is reported ahead of
        // a wrong count. `otro` = 0 means no second count is accepted.
        auto r = numeros(clave, partir(v));
        if (std::holds_alternative<std::string>(r)) return r;
        const std::size_t n = std::get<std::vector<float>>(r).size();
        if (n != cuantos && (otro == 0 || n != otro)) return std::string(error);
        return r;
    }

    // A known key with an unknown value is an error quoting the whole argument; an unknown key
    // falls through to the later handlers.
    std::optional<Error> escena(std::string_view arg, std::string_view clave, std::string_view v) {
        const auto poner = [&](std::string k) -> Error {
            o_.escena = std::move(k);
            return std::nullopt;
        };
        if (clave == "--muro") {
            // The accepted value itself becomes the scene name.
            if (v == "demo" || v == "arco" || v == "cerrado") return poner(std::string(v));
            return "no conozco la opción " + comillas(arg);
        }
        if (clave == "--manzano") {
            if (v == "demo") return poner("manzanos");
            if (v == "huerto") return poner("huerto");
            if (v == "grande") return poner("manzano_grande");
            return "no conozco la opción " + comillas(arg);
        }
        if (clave == "--corredor") {
            if (v == "arrastre" || v == "demo") return poner("corredor:" + std::string(v));
            return "no conozco la opción " + comillas(arg);
        }
        for (const Escena& e : ESCENAS) {
            if (clave != e.opcion) continue;
            // The first accepted value that matches sets the scene; otherwise the key is known but
            // the value is not.
            for (std::size_t i = 0; i < e.cuantos; ++i)
                if (v == e.valores[i])
                    return poner(std::string(e.clave) + (e.con_valor ? std::string(v) : ""));
            return "no conozco la opción " + comillas(arg);
        }
        return std::nullopt;
    }

    // Options without a value: whatever follows an '=' is ignored.
    std::optional<Error> interruptor(std::string_view clave) {
        if (clave == "--almenas")
            o_.remate = 1;
        else if (clave == "--cerrado")
            o_.remate = 2;
        else if (clave == "--sincopa")
            o_.copa = false;
        else if (clave == "--sinhierba")
            o_.hierba = false;
        else if (clave == "--sinrevoco")
            o_.revoco = false;
        else if (clave == "--sinuniones")
            o_.uniones = false;
        else if (clave == "--soltar")
            o_.soltar = true;
        else
            return std::nullopt;
        // An empty error marks the switch as accepted.
        return Error{};
    }

    // The capture, its view and what is drawn.
    std::optional<Error> vista(std::string_view clave, std::string_view v) {
        motor::camara::Camara& c = o_.camara;
        // A camera value must be finite: an infinite distance or a NaN angle has no view.
        const auto finito = [&](float& campo) -> Error {
            auto r = uno(clave, v);
            if (auto* e = std::get_if<std::string>(&r)) return *e;
            const float x = std::get<float>(r);
            if (!std::isfinite(x))
                return std::string(clave) + " espera un número finito: " + comillas(v);
            campo = x;
            return std::nullopt;
        };
        // Truncating to an integer makes 0.5 and NaN give 0, which is rejected; a value past the
        // type's range saturates at its maximum.
        const auto tamano = [&](std::uint32_t& campo) -> Error {
            auto r = uno(clave, v);
            if (auto* e = std::get_if<std::string>(&r)) return *e;
            const std::uint32_t n = entero<std::uint32_t>(std::get<float>(r));
            if (n == 0)
                return std::string(clave) + " espera un tamaño de al menos 1 píxel: " + comillas(v);
            campo = n;
            return std::nullopt;
        };
        if (clave == "--az") return finito(c.rumbo);
        if (clave == "--elev") return finito(c.elevacion);
        // A distance of 0 puts the eye on the target: no view direction.
        const auto distancia = [&](float& campo) -> Error {
            float d = 0.0f;
            if (Error e = finito(d)) return e;
            if (!(d > 0.0f))
                return std::string(clave) + " espera una distancia mayor que 0: " + comillas(v);
            campo = d;
            return std::nullopt;
        };
        if (clave == "--dist") return distancia(c.distancia);
        if (clave == "--ancho") return tamano(o_.ancho);
        if (clave == "--alto") return tamano(o_.alto);
        if (clave == "--mirar") {
            // Two numbers put the target on the ground at y = 0; three give it in full.
            auto r = lista(clave, v, "--mirar espera x,z o x,y,z", 2, 3);
            if (auto* e = std::get_if<std::string>(&r)) return *e;
            const std::vector<float>& n = std::get<std::vector<float>>(r);
            const glm::vec3 p =
                n.size() == 2 ? glm::vec3(n[0], 0.0f, n[1]) : glm::vec3(n[0], n[1], n[2]);
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                return std::string(clave) + " espera un número finito: " + comillas(v);
            c.objetivo = p;
            return Error{};
        }
        if (clave == "--tiempo") {
            auto r = uno(clave, v);
            if (auto* e = std::get_if<std::string>(&r)) return *e;
            o_.tiempo = std::get<float>(r);
            return Error{};
        }
        if (clave == "--sin") {
            // Names are switched off one by one; an error stops the list but leaves the earlier
            // names switched off.
            for (const std::string_view nombre : partir(v))
                if (Error e = o_.efectos.apagar(nombre)) return e;
            return Error{};
        }
        if (clave == "--captura") {
            o_.captura = std::string(v);
            return Error{};
        }
        if (clave == "--exportar") {
            o_.exportar = std::string(v);
            return Error{};
        }
        if (clave == "--interfaz") {
            // An empty value, including a bare "--interfaz", selects scale 1.
            if (v.empty()) {
                o_.interfaz = 1.0f;
                return Error{};
            }
            auto r = uno(clave, v);
            if (auto* e = std::get_if<std::string>(&r)) return *e;
            // The scale divides the screen's size and multiplies the font atlas's.
            const float s = std::get<float>(r);
            // NaN fails the test and infinity exceeds 8, so only finite scales in (0, 8] pass.
            if (!(s > 0.0f && s <= 8.0f))
                return "--interfaz espera una escala mayor que 0 y hasta 8: " + comillas(v);
            o_.interfaz = s;
            return Error{};
        }
        if (clave == "--medir") {
            auto r = uno(clave, v);
            if (auto* e = std::get_if<std::string>(&r)) return *e;
            // Truncated and saturated by `entero`; negatives and NaN give 0.
            o_.medir = entero<std::uint32_t>(std::get<float>(r));
            return Error{};
        }
        // Shares the distance rules, so the orbit must be finite and above 0.
        if (clave == "--orbita") {
            float d = 0.0f;
            if (Error e = distancia(d)) return e;
            o_.orbita = d;
            return Error{};
        }
        // A pixel or an angle that is not finite moves the camera nowhere sensible.
        const auto finitos = [&](const std::vector<float>& n) -> Error {
            for (const float x : n)
                if (!std::isfinite(x))
                    return std::string(clave) + " espera números finitos: " + comillas(v);
            return std::nullopt;
        };
        if (clave == "--acercar") {
            auto r = lista(clave, v, "--acercar espera x,y,f (en píxeles de la captura)", 3);
            if (auto* e = std::get_if<std::string>(&r)) return *e;
            const std::vector<float>& n = std::get<std::vector<float>>(r);
            if (Error e = finitos(n)) return e;
            o_.acercar = Acercar{n[0], n[1], n[2]};
            return Error{};
        }
        if (clave == "--girar") {
            auto r = lista(clave, v, "--girar espera x,y,az,el (en píxeles de la captura)", 4);
            if (auto* e = std::get_if<std::string>(&r)) return *e;
            const std::vector<float>& n = std::get<std::vector<float>>(r);
            if (Error e = finitos(n)) return e;
            o_.girar = Girar{n[0], n[1], n[2], n[3]};
            return Error{};
        }
        return std::nullopt;
    }

    // Global switches on every building or tree, and the scripted gestures and edits.
    std::optional<Error> guion(std::string_view clave, std::string_view v) {
        if (clave == "--paleta") {
            auto r = uno(clave, v);
            if (auto* e = std::get_if<std::string>(&r)) return *e;
            // Saturates to a byte: 300 gives 255, and −1 gives 0.
            o_.paleta = entero<std::uint8_t>(std::get<float>(r));
            return Error{};
        }
        if (clave == "--piedra") {
            auto r = uno(clave, v);
            if (auto* e = std::get_if<std::string>(&r)) return *e;
            o_.piedra = entero<std::uint64_t>(std::get<float>(r));
            return Error{};
        }
        if (clave == "--punta") {
            // Only these three exact words are accepted.
            if (v == "ninguno")
                o_.punta = tejados::punta::RematePunta::Ninguna;
            else if (v == "veleta")
                o_.punta = tejados::punta::RematePunta::Veleta;
            else if (v == "banderin")
                o_.punta = tejados::punta::RematePunta::Banderin;
            else
                return Error{"--punta espera ninguno, veleta o banderin"};
            return Error{};
        }
        if (clave == "--tiradores") return tiradores(clave, v);
        // Each comma piece may start with 'a' to mark a height entry: "3,a5" appends {false, 3}
        // and {true, 5}. Repeating the option keeps adding entries.
        if (clave == "--seleccion") {
            for (std::string_view p : partir(v)) {
                const bool altura = p.starts_with('a');
                if (altura) p.remove_prefix(1);
                auto r = uno(clave, p);
                if (auto* e = std::get_if<std::string>(&r)) return *e;
                o_.seleccion.push_back({altura, entero<std::uint32_t>(std::get<float>(r))});
            }
            return Error{};
        }
        if (clave == "--arrastre") {
            auto r = lista(clave, v, "--arrastre espera x0,z0,x1,z1", 4);
            if (auto* e = std::get_if<std::string>(&r)) return *e;
            const std::vector<float>& n = std::get<std::vector<float>>(r);
            if (Error e = finitos_del_gesto(clave, v, n)) return e;
            o_.arrastre = ArrastreCasa{n[0], n[1], n[2], n[3]};
            return Error{};
        }
        if (clave == "--tejado" || clave == "--pincel") {
            const bool tejado = clave == "--tejado";
            const std::string_view dado = v;
            // Only `--tejado` accepts the ",poner" suffix; `dado` keeps the text before it was
            // stripped for messages.
            const bool poner = tejado && quitar_sufijo(v, ",poner");
            const std::string_view error =
                tejado ? "--tejado espera x,z o x,z,poner" : "--pincel espera x,z";
            // Splits at the first comma, so the second part must be a single number; "1,2,3" fails
            // because "2,3" is not one.
            const std::size_t coma = v.find(',');
            if (coma == std::string_view::npos) return Error{std::string(error)};
            auto x = uno(clave, v.substr(0, coma));
            if (auto* e = std::get_if<std::string>(&x)) return *e;
            auto z = uno(clave, v.substr(coma + 1));
            if (auto* e = std::get_if<std::string>(&z)) return *e;
            const float n[] = {std::get<float>(x), std::get<float>(z)};
            if (Error e = finitos_del_gesto(clave, dado, n)) return e;
            if (tejado)
                o_.tejado = ClicTejado{n[0], n[1], poner};
            else
                o_.pincel = glm::vec2(n[0], n[1]);
            return Error{};
        }
        if (clave == "--hueco") {
            const std::string_view dado = v;
            // With the suffix stripped, exactly three numbers must remain.
            const bool poner = quitar_sufijo(v, ",poner");
            auto r = lista(clave, v, "--hueco espera x,y,z o x,y,z,poner", 3);
            if (auto* e = std::get_if<std::string>(&r)) return *e;
            const std::vector<float>& n = std::get<std::vector<float>>(r);
            if (Error e = finitos_del_gesto(clave, dado, n)) return e;
            o_.hueco = ClicHueco{{n[0], n[1], n[2]}, poner};
            return Error{};
        }
        if (clave == "--llevar") {
            const std::string_view dado = v;
            const bool soltar = quitar_sufijo(v, ",soltar");
            auto r = lista(clave, v, "--llevar espera x0,y0,z0,x1,y1,z1 (y ,soltar)", 6);
            if (auto* e = std::get_if<std::string>(&r)) return *e;
            const std::vector<float>& n = std::get<std::vector<float>>(r);
            if (Error e = finitos_del_gesto(clave, dado, n)) return e;
            o_.llevar = LlevarHueco{{n[0], n[1], n[2]}, {n[3], n[4], n[5]}, soltar};
            return Error{};
        }
        if (clave == "--mantener") {
            auto r = lista(clave, v,
                           "--mantener espera x,y,z,N (y x1,y1,z1, adonde se mueve después)", 4, 7);
            if (auto* e = std::get_if<std::string>(&r)) return *e;
            const std::vector<float>& n = std::get<std::vector<float>>(r);
            if (Error e = finitos_del_gesto(clave, v, n)) return e;
            MantenerHueco m{{n[0], n[1], n[2]}, entero<std::uint32_t>(n[3]), std::nullopt};
            if (n.size() == 7) m.destino = glm::vec3(n[4], n[5], n[6]);
            o_.mantener = m;
            return Error{};
        }
        if (clave == "--elegir" || clave == "--puntero") {
            const bool elegir = clave == "--elegir";
            auto r =
                lista(clave, v, elegir ? "--elegir espera x,y,z" : "--puntero espera x,y,z", 3);
            if (auto* e = std::get_if<std::string>(&r)) return *e;
            const std::vector<float>& n = std::get<std::vector<float>>(r);
            if (Error e = finitos_del_gesto(clave, v, n)) return e;
            (elegir ? o_.elegir : o_.puntero) = glm::vec3(n[0], n[1], n[2]);
            return Error{};
        }
        if (clave == "--radio" || clave == "--pendiente") {
            auto r = uno(clave, v);
            if (auto* e = std::get_if<std::string>(&r)) return *e;
            const float x = std::get<float>(r);
            // A brush wider than the weathering layers' cap or too small to space its dabs.
            if (clave == "--radio" && !(x >= RADIO_MINIMO && x <= RADIO_MAXIMO))
                return "--radio espera un número finito de 0.05 a 16: " + comillas(v);
            if (clave == "--pendiente") {
                // `--pendiente` has no range, only a finiteness check.
                if (Error e = finitos_del_gesto(clave, v, {&x, 1})) return e;
            }
            (clave == "--radio" ? o_.radio : o_.pendiente) = x;
            return Error{};
        }
        if (clave == "--verdin") {
            Verdin s;
            std::vector<std::string_view> piezas;
            // The words may stand anywhere among the pieces and both may be given; the remaining
            // pieces must be six numbers. Each option appends one entry.
            for (const std::string_view p : partir(v)) {
                if (p == "quitar")
                    s.quitar = true;
                else if (p == "soltar")
                    s.soltar = true;
                else
                    piezas.push_back(p);
            }
            auto r = numeros(clave, piezas);
            if (auto* e = std::get_if<std::string>(&r)) return *e;
            const std::vector<float>& n = std::get<std::vector<float>>(r);
            if (n.size() != 6)
                return Error{"--verdin espera x0,y0,z0,x1,y1,z1 (y ,quitar o ,soltar)"};
            if (Error e = finitos_del_gesto(clave, v, n)) return e;
            s.desde = {n[0], n[1], n[2]};
            s.hasta = {n[3], n[4], n[5]};
            o_.verdin.push_back(s);
            return Error{};
        }
        if (clave == "--fantasma") return fantasma(clave, v);
        if (clave == "--mover") {
            const std::string_view dado = v;
            const bool mayus = quitar_sufijo(v, ",mayus");
            auto r = lista(clave, v, "--mover espera i,dx,dz[,mayus]", 3);
            if (auto* e = std::get_if<std::string>(&r)) return *e;
            const std::vector<float>& n = std::get<std::vector<float>>(r);
            if (Error e = finitos_del_gesto(clave, dado, n)) return e;
            // The index is truncated and saturated by `entero`; the offsets stay floats.
            o_.mover = MoverTirador{entero<std::uint32_t>(n[0]), n[1], n[2], mayus};
            return Error{};
        }
        if (clave == "--subir") {
            const std::string_view dado = v;
            const bool mayus = quitar_sufijo(v, ",mayus");
            auto r = lista(clave, v, "--subir espera i,dy[,mayus]", 2);
            if (auto* e = std::get_if<std::string>(&r)) return *e;
            const std::vector<float>& n = std::get<std::vector<float>>(r);
            if (Error e = finitos_del_gesto(clave, dado, n)) return e;
            o_.subir = SubirTirador{entero<std::uint32_t>(n[0]), n[1], mayus};
            return Error{};
        }
        if (clave == "--deshacer" || clave == "--rehacer") {
            std::uint32_t n = 0;
            // Read as an unsigned integer without `numero`, so the whole value must be digits.
            // "+3", "3.0", "-1" and an empty value are refused, and an overflow is refused too,
            // since it sets an error code.
            const auto [fin, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            if (v.empty() || ec != std::errc{} || fin != v.data() + v.size())
                return "«" + std::string(v) + "» no es un número de pasos";
            // One report line per step: a history of 200 moves needs no more.
            if (n > PASOS_GUIONIZADOS)
                return std::string(clave) + ": como mucho " + std::to_string(PASOS_GUIONIZADOS) +
                       " pasos: «" + std::string(v) + "»";
            (clave == "--deshacer" ? o_.deshacer : o_.rehacer) = n;
            return Error{};
        }
        return std::nullopt;
    }

    Error tiradores(std::string_view clave, std::string_view v) {
        const auto poner = [&](std::uint8_t tipo, std::uint32_t indice) -> Error {
            o_.tiradores = ObjetoTiradores{tipo, indice};
            return std::nullopt;
        };
        const auto indice = [&](std::uint8_t tipo, std::string_view texto) -> Error {
            auto r = uno(clave, texto);
            if (auto* e = std::get_if<std::string>(&r)) return *e;
            return poner(tipo, entero<std::uint32_t>(std::get<float>(r)));
        };
        // The lengths pre-select the words: "casa" gives (1, 0), "valla" (2, 0) and "arbol" (3,
        // 1). "edificio7" and "e7" both give (1, 7), and a bare number such as "5" gives (0, 5).
        if (v.size() == 4) {
            if (v == "casa") return poner(1, 0);
        } else if (v.size() == 5) {
            if (v == "valla") return poner(2, 0);
            if (v == "arbol") return poner(3, 1);
        } else if (v.size() > 8 && v.starts_with("edificio")) {
            return indice(1, v.substr(8));
        }
        if (v.starts_with('e')) return indice(1, v.substr(1));
        return indice(0, v);
    }

    Error fantasma(std::string_view clave, std::string_view v) {
        const std::string_view dado = v;
        // A final "clic" or "pulsar" after the last comma is cut off before the numbers are read.
        const std::size_t coma = v.rfind(',');
        const std::string_view ultimo = coma == std::string_view::npos ? v : v.substr(coma + 1);
        const bool clic = ultimo == "clic", pulsar = ultimo == "pulsar";
        if (clic || pulsar) v = v.substr(0, coma);
        auto r = numeros(clave, partir(v));
        if (auto* e = std::get_if<std::string>(&r)) return *e;
        const std::vector<float>& n = std::get<std::vector<float>>(r);
        if (Error e = finitos_del_gesto(clave, dado, n)) return e;
        // Two numbers without a word set a ground point; with a word, exactly three numbers are
        // needed, so "1,2,clic" is an error.
        if (n.size() == 2 && !clic && !pulsar) {
            o_.fantasma_suelo = glm::vec2(n[0], n[1]);
            return std::nullopt;
        }
        if (n.size() != 3) return "--fantasma espera x,z o x,y,z[,clic o ,pulsar]";
        // A word sets the flag and a value of 2 for clic or 6 for pulsar; without a word both stay
        // off.
        o_.fantasma = Fantasma{{n[0], n[1], n[2]},
                               clic || pulsar,
                               clic     ? 2.0f
                               : pulsar ? 6.0f
                                        : 0.0f};
        return std::nullopt;
    }

    Opciones& o_;
};

} // namespace

// Accepts one leading '+', but not "+-". The rest must be a complete float in the C locale's
// syntax, with no surrounding spaces.
std::optional<float> numero(std::string_view t) {
    // from_chars reads the C locale's syntax but refuses a leading '+'.
    const bool mas = t.starts_with('+');
    if (mas) t.remove_prefix(1);
    if (t.empty() || (mas && t.starts_with('-'))) return std::nullopt;
    const char* fin = t.data() + t.size();
    float x = 0.0f;
    const auto [p, ec] = std::from_chars(t.data(), fin, x);
    // Trailing text such as "1.5m" rejects the whole value.
    if (p != fin) return std::nullopt;
    if (ec == std::errc{}) return x;
    if (ec != std::errc::result_out_of_range) return std::nullopt;
    // Out of float's range (or in its subnormal range, which the parser may also flag): read as
    // a double; past the largest float it is an infinity of its sign.
    double d = 0.0;
    // A value past the float's range, such as "1e39", fits a double and becomes an infinity of its
    // sign. A subnormal one such as "1e-40" is narrowed to a float.
    const auto [q, ed] = std::from_chars(t.data(), fin, d);
    // Any '+' was already stripped, so the sign is read from a leading '-'.
    const bool negativo = t.starts_with('-');
    constexpr float inf = std::numeric_limits<float>::infinity();
    if (q == fin && ed == std::errc{}) {
        if (std::abs(d) > static_cast<double>(std::numeric_limits<float>::max()))
            return negativo ? -inf : inf;
        return static_cast<float>(d);
    }
    // Beyond a double too: a huge exponent gives an infinity, a tiny one a zero.
    const std::size_t e = t.find_first_of("eE");
    // A negative exponent here means a value too small for a double, such as "1e-400", which reads
    // as a signed zero; otherwise it is too large and reads as an infinity.
    if (e != std::string_view::npos && t.substr(e + 1).starts_with('-'))
        return negativo ? -0.0f : 0.0f;
    return negativo ? -inf : inf;
}

Lectura Opciones::leer(std::span<const std::string_view> args) {
    // The scene views are set before any option is applied, so explicit --az, --elev, --dist or
    // --mirar values override them regardless of argument order.
    Opciones o;
    vistas_de_escena(args, o.camara);
    Lector lector(o);
    // Index 0 is skipped as the program name; the first error returns its message and the partly
    // filled options are dropped.
    for (std::size_t i = 1; i < args.size(); ++i)
        if (Error e = lector.aplicar(args[i])) return std::move(*e);
    return o;
}

Lectura Opciones::leer(int argc, const char* const* argv) {
    std::vector<std::string_view> args;
    // Views each argv entry without copying its characters and hands the list to the span
    // overload.
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
    return leer(args);
}

} // namespace tarvel
