/*
 * Renders camera views offscreen at a chosen size for tests and tools. The module reads a frame
 * back as a tightly packed RGBA image, times whole frames or individual passes, and refocuses a
 * camera from a depth probe. Every entry point runs the same sequence: `comprobar` validates the
 * request, `intentar` turns GPU-object failures into errors, and `esperar` polls the device before
 * any result is read. The functions change the shared renderer: timing advances `r.tiempo`, and
 * `medir_pasos` replaces `r.cronos`.
 */
#include "motor/captura.hpp"

#include "motor/cronos.hpp"
#include "motor/foco.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace motor::captura {

using namespace gpu;

namespace {

// Each timed frame advances the renderer's clock by this step, so animation runs as if at 60
// frames per second.
constexpr float PASO = 0.016666668f; // one sixtieth of a second
// Frames drawn before timing starts; they are not counted.
constexpr std::uint32_t CALENTAR = 5;

std::string con_motivo(std::string mensaje, const std::string& motivo) {
    return motivo.empty() ? mensaje : mensaje + ": " + motivo;
}

std::string medida(std::uint32_t ancho, std::uint32_t alto) {
    return std::to_string(ancho) + " × " + std::to_string(alto);
}

// A size the GPU can draw (at least 1 and at most the device's 2D texture side), and a renderer
// whose tone map writes the capture's format.
Resultado<void> comprobar(const Gpu& gpu, const render::Renderizador& r, std::uint32_t ancho,
                          std::uint32_t alto) {
    // The format is checked first, so a wrong renderer is reported even when the size is also bad.
    if (r.formato_salida != Formato::Rgba8UnormSrgb)
        return Fallo{"la captura es Rgba8UnormSrgb y el renderizador dibuja en " +
                     std::string(nombre(r.formato_salida))};
    if (ancho == 0 || alto == 0)
        return Fallo{"la captura de " + medida(ancho, alto) + " píxeles está vacía"};
    // Both sides are checked against the device's largest 2D texture side. This also keeps ancho ×
    // 4 well inside 32 bits.
    const std::uint32_t lado = gpu.dispositivo.limites().textura_2d;
    if (std::max(ancho, alto) > lado)
        return Fallo{"la captura de " + medida(ancho, alto) + " píxeles pasa del límite de " +
                     std::to_string(lado) + " píxeles de lado"};
    return {};
}

// Runs `f`, turning the GPU layer's failures (objects it cannot make, such as targets the memory
// cannot hold) into an error for the caller.
template <typename F>
Resultado<void> intentar(std::uint32_t ancho, std::uint32_t alto, F&& f) {
    // Only std::runtime_error is caught; any other exception passes on to the caller.
    try {
        f();
    } catch (const std::runtime_error& e) {
        return Fallo{"no se ha podido dibujar la captura de " + medida(ancho, alto) +
                     " píxeles: " + e.what()};
    }
    return {};
}

// Not zero-filled: the frame's tone map writes every pixel before anything reads it.
Textura objetivo(const Gpu& gpu, const char* etiqueta, std::uint32_t ancho, std::uint32_t alto,
                 Bits<UsoTextura> uso, std::vector<Formato> otros) {
    // One mip and one layer. `otros` lists extra view formats; `capturar_con` passes Rgba8Unorm so
    // that `vista_lineal` can view the capture.
    return gpu.dispositivo.crear_textura(
        {etiqueta, {ancho, alto, 1}, 1, 1, Formato::Rgba8UnormSrgb, uso, std::move(otros), false});
}

Resultado<void> esperar(const Gpu& gpu) {
    // Any error text reported by the poll becomes a failure. Callers rely on this poll to let
    // submitted work and the map request finish before they read results.
    const Sondeo s = gpu.dispositivo.sondear(true);
    if (!s.error.empty()) return Fallo{con_motivo("la GPU no ha terminado", s.error)};
    return {};
}

} // namespace

Vista vista_lineal(const Textura& captura) {
    // Only valid on a texture created with Rgba8Unorm among its other formats, as in
    // `capturar_con`.
    return captura.crear_vista({.etiqueta = "captura_lineal", .formato = Formato::Rgba8Unorm});
}

Resultado<png::Imagen> capturar(const Gpu& gpu, render::Renderizador& r,
                                const camara::Camara& camara, std::uint32_t ancho,
                                std::uint32_t alto) {
    return capturar_con(gpu, r, camara, ancho, alto, {});
}

Resultado<png::Imagen> capturar_con(const Gpu& gpu, render::Renderizador& r,
                                    const camara::Camara& camara, std::uint32_t ancho,
                                    std::uint32_t alto, const Superposicion& encima) {
    if (auto ok = comprobar(gpu, r, ancho, alto); !ok) return Fallo{ok.error()};
    const std::uint32_t fila = ancho * 4;
    // Rows are padded for the texture-to-buffer copy. For example, a width of 1000 gives a
    // 4000-byte row, padded to 4096.
    const std::uint32_t alineada = fila_alineada(fila);

    // The frame, the overlay, then the copy into rows padded to 256 bytes.
    Bufer lectura;
    auto hecho = intentar(ancho, alto, [&] {
        const Textura t =
            objetivo(gpu, "captura", ancho, alto, UsoTextura::Dibujo | UsoTextura::CopiaOrigen,
                     {Formato::Rgba8Unorm});
        r.dibujar(gpu, camara, t.crear_vista(), ancho, alto);
        // The overlay draws onto the finished frame before the copy, so it appears in the image.
        if (encima) encima(gpu, t);
        lectura = gpu.dispositivo.crear_bufer({"captura", std::uint64_t{alineada} * alto,
                                               UsoBufer::MapaLectura | UsoBufer::CopiaDestino});
        Codificador c = gpu.dispositivo.crear_codificador("captura");
        c.copiar_textura_a_bufer({t, 0, 0, 0, 0}, {lectura, {0, alineada, alto}}, {ancho, alto, 1});
        gpu.cola.enviar(c.terminar());
    });
    if (!hecho) return Fallo{hecho.error()};

    // Only the map callback sets these. If `pedida` is still false after the poll, the callback
    // never ran.
    bool pedida = false, bien = false;
    std::string motivo;
    lectura.pedir_lectura([&](bool ok, const std::string& e) {
        pedida = true;
        bien = ok;
        motivo = e;
    });
    if (auto ok = esperar(gpu); !ok) return Fallo{ok.error()};
    if (!pedida || !bien)
        return Fallo{con_motivo("no se ha podido leer la captura",
                                pedida ? motivo : "el mapa no ha llegado")};
    const auto bytes = lectura.leido();
    if (!bytes) return Fallo{"captura sin mapear"};

    png::Imagen imagen{ancho, alto, {}};
    // A mapping shorter than the padded size leaves `rgba` empty. The buffer is still unmapped,
    // and the size check below then reports the failure.
    if (bytes->size() >= std::size_t{alineada} * alto) {
        imagen.rgba.resize(std::size_t{fila} * alto);
        // Copies each row without its padding: row y starts at y × alineada in the buffer and at y
        // × fila in the image.
        for (std::uint32_t y = 0; y < alto; ++y)
            std::memcpy(imagen.rgba.data() + std::size_t{y} * fila,
                        bytes->data() + std::size_t{y} * alineada, fila);
    }
    lectura.desmapear();
    if (imagen.rgba.size() != std::size_t{ancho} * alto * 4) return Fallo{"tamaño de la captura"};
    return imagen;
}

Resultado<double> medir(const Gpu& gpu, render::Renderizador& r, const camara::Camara& camara,
                        std::uint32_t ancho, std::uint32_t alto, std::uint32_t n) {
    if (auto ok = comprobar(gpu, r, ancho, alto); !ok) return Fallo{ok.error()};
    Vista vista;
    auto hecho = intentar(ancho, alto, [&] {
        vista = objetivo(gpu, "medir", ancho, alto, UsoTextura::Dibujo, {}).crear_vista();
        // Warm-up frames draw at an unchanged `r.tiempo`, and the wait after them keeps their work
        // out of the timing.
        for (std::uint32_t i = 0; i < CALENTAR; ++i) r.dibujar(gpu, camara, vista, ancho, alto);
    });
    if (!hecho) return Fallo{hecho.error()};
    if (auto ok = esperar(gpu); !ok) return Fallo{ok.error()};

    // n = 0 is treated as one frame.
    const std::uint32_t k = std::max(n, 1u);
    const auto inicio = std::chrono::steady_clock::now();
    for (std::uint32_t i = 1; i <= k; ++i) {
        r.tiempo += PASO;
        r.dibujar(gpu, camara, vista, ancho, alto);
        // At most two frames in flight.
        if (i % 2 == 0)
            if (auto ok = esperar(gpu); !ok) return Fallo{ok.error()};
    }
    if (auto ok = esperar(gpu); !ok) return Fallo{ok.error()};
    const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - inicio;
    // Wall-clock milliseconds per frame, including the waits.
    return ms.count() / double(k);
}

Resultado<std::vector<std::pair<std::string, double>>>
medir_pasos(const Gpu& gpu, render::Renderizador& r, const camara::Camara& camara,
            std::uint32_t ancho, std::uint32_t alto, std::uint32_t n) {
    if (auto ok = comprobar(gpu, r, ancho, alto); !ok) return Fallo{ok.error()};
    std::vector<std::pair<std::string, double>> pasos;
    auto hecho = intentar(ancho, alto, [&] {
        const Vista vista =
            objetivo(gpu, "medir_pasos", ancho, alto, UsoTextura::Dibujo, {}).crear_vista();
        // The renderer keeps this new timer after the call. If none can be made, the function
        // returns an empty list rather than a failure.
        r.cronos = cronos::Cronos::nuevo(gpu);
        if (!r.cronos) return;
        // Stops early once the timer records a failure; that failure is reported below.
        for (std::uint32_t i = 0; i < std::max(n, 1u) && !r.cronos->fallo; ++i) {
            r.tiempo += PASO;
            r.dibujar(gpu, camara, vista, ancho, alto);
        }
    });
    if (!hecho) return Fallo{hecho.error()};
    if (!r.cronos) return pasos;
    if (r.cronos->fallo) return Fallo{*r.cronos->fallo};
    // The total for each pass is divided by the frame count the timer saw (at least 1), giving a
    // per-frame average.
    const double cuadros = double(std::max(r.cronos->cuadros, 1u));
    for (const auto& [nombre, total] : r.cronos->acumulado)
        pasos.emplace_back(nombre, total / cuadros);
    return pasos;
}

Resultado<camara::Camara> reenfocar(const Gpu& gpu, render::Renderizador& r,
                                    const camara::Camara& camara, std::uint32_t ancho,
                                    std::uint32_t alto) {
    if (auto ok = comprobar(gpu, r, ancho, alto); !ok) return Fallo{ok.error()};
    // The probe is drawn here and read only after the wait, by `mirado`.
    auto hecho = intentar(ancho, alto, [&] { r.sondear(gpu, camara, ancho, alto); });
    if (!hecho) return Fallo{hecho.error()};
    if (auto ok = esperar(gpu); !ok) return Fallo{ok.error()};
    // Only the copy changes. `Camara::reenfocar` may refuse the new distance, and then the copy
    // comes back unchanged.
    camara::Camara copia = camara;
    // Renderizador::mirado collects the probe, and answers nothing while neither effect that
    // makes the depth pre-pass is on.
    const foco::Mirada m = r.mirado(gpu, camara);
    // Any result other than VISTO leaves the camera as it was.
    if (m.tipo == foco::VISTO) copia.reenfocar(m.distancia);
    return copia;
}

} // namespace motor::captura
