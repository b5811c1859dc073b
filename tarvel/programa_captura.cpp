#include "tarvel/programa_captura.hpp"

#include "motor/captura.hpp"
#include "motor/foco.hpp"
#include "motor/hilos.hpp"
#include "motor/png.hpp"
#include "motor/render.hpp"
#include "tarvel/interfaz.hpp"
#include "tarvel/mundo.hpp"
#include "tarvel/programa.hpp"
#include "tarvel/titulo.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <system_error>

namespace tarvel {
namespace {

using Reloj = std::chrono::steady_clock;

std::chrono::nanoseconds desde(Reloj::time_point t0) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Reloj::now() - t0);
}

void linea(const std::string& s) {
    std::fputs(s.c_str(), stdout);
    std::fputc('\n', stdout);
}

template <typename T>
T o_fatal(motor::Resultado<T> r) {
    if (!r) fatal(r.error());
    return std::move(r).valor();
}

// The capture image as a PNG file; PNG is the only format, chosen by the extension.
motor::Resultado<void> guardar(const std::string& ruta, const motor::png::Imagen& imagen) {
    const std::filesystem::path p(ruta);
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (ext != ".png")
        return motor::Fallo{ext.empty() ? std::string("sin extensión no sé en qué formato guardar")
                                        : "no sé guardar imágenes «" + ext + "»"};
    // A folder that cannot be made is left to the save to report.
    if (p.has_parent_path()) {
        std::error_code e;
        std::filesystem::create_directories(p.parent_path(), e);
    }
    return motor::png::guardar(p, imagen);
}

// A pointer gesture at a capture pixel: the point under it becomes the pivot of `mover`. The
// world has no ray query yet, so the pivot is where the ray meets the ground (or the target's
// level, Camara::pivote), even where a wall stands in front.
template <typename Mover>
void gesto(const char* nombre, float x, float y, motor::camara::Camara& c, std::uint32_t ancho,
           std::uint32_t alto, Mover&& mover) {
    const float an = static_cast<float>(ancho), al = static_cast<float>(alto);
    const float aspecto = an / al;
    const glm::vec2 punto(2.0f * x / an - 1.0f, 1.0f - 2.0f * y / al);
    const motor::camara::Rayo rayo = c.rayo(punto, aspecto);
    const glm::vec3 pivote = c.pivote(rayo.origen, rayo.direccion, std::nullopt);
    mover(c, pivote);
    std::optional<glm::vec2> ahora;
    if (const std::optional<glm::vec2> s = c.a_pantalla(pivote, aspecto))
        ahora = glm::vec2((s->x + 1.0f) / 2.0f * an, (1.0f - s->y) / 2.0f * al);
    linea(std::string(nombre) + ": bajo el cursor (" + fijo(x, 0) + ", " + fijo(y, 0) + "), " +
          en_corchetes(pivote, 2) + "; ahora en " + pixel_opcional(ahora, 1));
}

} // namespace

void fatal(const std::string& mensaje) {
    std::fflush(stdout);
    std::fputs(mensaje.c_str(), stderr);
    std::fputc('\n', stderr);
    std::exit(1);
}

void modo_captura(const Opciones& o) {
    const std::string& ruta = *o.captura;
    const std::uint32_t ancho = o.ancho, alto = o.alto;

    // Three jobs at once, each filling its own slots: the GPU opens and the renderer is built;
    // the kits and textures, which no option changes, are made; the world is made, its reports
    // held until a failure to open the GPU has been told (then they are never printed).
    std::optional<motor::Resultado<motor::gpu::Gpu>> abierta;
    std::optional<motor::render::Renderizador> construido;
    mundo::Preparacion hechos;
    std::optional<mundo::Mundo> generado;
    std::ostringstream informes;
    Tiempos t;
    motor::hilos::cada(
        3,
        [&](std::size_t i) {
            if (i == 0) {
                abierta.emplace(motor::gpu::Gpu::sin_ventana());
                if (*abierta)
                    construido.emplace(motor::render::Renderizador::nuevo(
                        abierta->valor(), motor::gpu::Formato::Rgba8UnormSrgb));
            } else if (i == 1) {
                hechos = mundo::Preparacion::nueva();
            } else {
                const Reloj::time_point t0 = Reloj::now();
                generado.emplace(o.mundo(informes));
                t.preparar = desde(t0);
            }
        },
        nullptr);
    const motor::gpu::Gpu gpu = o_fatal(std::move(*abierta));
    motor::render::Renderizador& r = *construido;
    r.tiempo = o.tiempo;
    r.efectos = o.efectos;
    std::fputs(informes.str().c_str(), stdout);

    // The times leave out the GPU and the renderer: the world's generation, then from here on.
    const Reloj::time_point t0 = Reloj::now() - t.preparar;
    mundo::Mundo& m = *generado;
    if (m.trazo || m.pincelada || m.pintado_hasta) linea("título: " + titulo(m));
    m.preparar(gpu, r, std::move(hechos));
    t.preparar = desde(t0);

    motor::camara::Camara c = o_fatal(motor::captura::reenfocar(gpu, r, o.camara, ancho, alto));
    if (o.orbita) {
        const float f = *o.orbita;
        const glm::vec3 ojo = c.ojo();
        c.objetivo = ojo + f * c.direccion();
        c.distancia = f;
        linea("órbita: a " + fijo(f, 1) + " m del ojo, con la misma vista");
    }
    if (o.acercar) {
        const Acercar& a = *o.acercar;
        gesto("acercar", a.x, a.y, c, ancho, alto,
              [&](motor::camara::Camara& cc, glm::vec3 p) { cc.acercar_a(p, a.factor); });
    }
    if (o.girar) {
        const Girar& g = *o.girar;
        gesto("girar", g.x, g.y, c, ancho, alto, [&](motor::camara::Camara& cc, glm::vec3 p) {
            cc.orbitar_en(p, g.rumbo, g.elevacion);
        });
    }
    if (c.distancia != o.camara.distancia)
        linea("órbita: en lo que se mira, a " + fijo(c.distancia, 1) + " m (el objetivo estaba a " +
              fijo(o.camara.distancia, 1) + " m)");
    if (o.efectos.desenfoque)
        linea("foco: nítido hasta " + fijo(motor::foco::distancia(c), 0) + " m");
    if (o.arrastre) {
        // What one pointer step of the house drag costs on top of its regeneration.
        const Reloj::time_point s0 = Reloj::now();
        m.subir(gpu, r);
        linea("arrastre: subir a la GPU, " + duracion(desde(s0), 1));
    }

    motor::png::Imagen imagen;
    if (o.interfaz) {
        // The interface over the frame: two passes without input (the second finds everything
        // the first laid out or loaded), the second painted through the linear view.
        interfaz::Interfaz ui = interfaz::Interfaz::nueva(gpu, motor::gpu::Formato::Rgba8Unorm);
        ui.puede_deshacer = m.historia.actual != 0;
        ui.puede_rehacer = m.historia.actual + 1 < m.historia.pasos.size();
        const float escala = *o.interfaz;
        const motor::captura::Superposicion encima = [&](const motor::gpu::Gpu& g,
                                                         const motor::gpu::Textura& t) {
            const std::vector<mundo::Fila> filas = m.muestras();
            // The world's own tool: only the window opens the wall tool as the pointer.
            std::uint8_t herramienta = m.herramienta;
            ui.capturar(ancho, alto, escala, herramienta, filas);
            const interfaz::Salida s = ui.capturar(ancho, alto, escala, herramienta, filas);
            ui.pintar(g, motor::captura::vista_lineal(t), ancho, alto, s);
        };
        imagen = o_fatal(motor::captura::capturar_con(gpu, r, c, ancho, alto, encima));
    } else {
        imagen = o_fatal(motor::captura::capturar(gpu, r, c, ancho, alto));
    }
    if (motor::Resultado<void> g = guardar(ruta, imagen); !g)
        fatal("no se ha podido guardar " + ruta + ": " + g.error());
    t.generar = m.regenerado_en;
    t.total = desde(t0);

    linea(linea_captura(ruta, ancho, alto, m, t, gpu.descripcion()));
    if (std::optional<std::string> s = linea_arboles(m)) linea(*s);
    linea(linea_puntos(m));
    if (std::optional<std::string> s = linea_hierba(r.hierba_dibujada(gpu))) linea(*s);
    if (o.medir) {
        const std::uint32_t n = *o.medir;
        const double ms = o_fatal(motor::captura::medir(gpu, r, c, ancho, alto, n));
        linea(linea_medir(n, ancho, alto, ms));
        const auto pasos =
            o_fatal(motor::captura::medir_pasos(gpu, r, c, ancho, alto, std::min(n, 60u)));
        if (std::optional<std::string> s = linea_pasos(pasos)) linea(*s);
    }
    std::fflush(stdout);
}

} // namespace tarvel
