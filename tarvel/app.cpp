#include "tarvel/app.hpp"

#include "motor/foco.hpp"
#include "tarvel/programa.hpp"
#include "tarvel/programa_captura.hpp"
#include "tarvel/titulo.hpp"

#include <cstdio>
#include <exception>

namespace tarvel {
namespace {

constexpr std::uint32_t ANCHO_VENTANA = 1440, ALTO_VENTANA = 900;
// Failed configurations in a row before giving up on the surface.
constexpr int FALLOS_SUPERFICIE = 3;
// Interface passes at most before a press, to see the buttons it holds unseen.
constexpr int PASES_ANTES_DE_PULSAR = 16;

template <typename T>
T o_termina(motor::Resultado<T> r, const std::string& contexto) {
    if (!r) fatal(contexto.empty() ? r.error() : contexto + ": " + r.error());
    return std::move(r).valor();
}

Rectangulo rectangulo(const interfaz::Rect& r) {
    return {r.x0, r.y0, r.x1, r.y1};
}

// The window as the input handling sees it, for one event: its size and scale as they are when
// the event arrives.
class PantallaDeApp final : public Pantalla {
public:
    PantallaDeApp(Ventana& v, sdl::Bucle& b)
        : v_(v), b_(b), l_{v.configuracion.ancho, v.configuracion.alto, v.ventana.escala()} {}

    Lienzo lienzo() const override { return l_; }
    bool puente(const Entrada& e) override {
        // Hover changes over the interface repaint it (the input handling repaints for the rest).
        const bool r = v_.interfaz.puente(e, static_cast<float>(l_.factor()));
        if (r && e.tipo == Entrada::Tipo::Movimiento) b_.pedir_redibujo();
        return r;
    }
    Rectangulo rect_barra() const override { return rectangulo(v_.interfaz.rect_barra); }
    Rectangulo rect_panel() const override { return rectangulo(v_.interfaz.rect_panel); }
    bool usando_puntero() const override { return v_.interfaz.usando_puntero(); }
    void subir(mundo::Mundo& m) override { m.subir(v_.gpu, v_.renderizador); }
    void subir_tiradores(const mundo::Mundo& m) override {
        m.subir_tiradores(v_.gpu, v_.renderizador);
    }
    void poner_titulo(const std::string& t) override { v_.ventana.poner_titulo(t); }
    void redibujar() override { b_.pedir_redibujo(); }

private:
    Ventana& v_;
    sdl::Bucle& b_;
    Lienzo l_;
};

// The view the interface paints through: the surface's linear twin when it has one (the
// interface's colours land unconverted), else the surface's own format.
motor::gpu::Formato formato_interfaz(const motor::gpu::ConfiguracionSuperficie& c) {
    return c.formatos_vista.empty() ? c.formato : c.formatos_vista[0];
}

} // namespace

Ventana::~Ventana() {
    // The GPU finishes with the frames in flight before anything of theirs goes.
    // The members then go in reverse order: interface, renderer, surface, GPU context, window.
    if (gpu.dispositivo.nucleo()) gpu.dispositivo.sondear(true);
}

bool reenfocar(motor::camara::Camara& camara, Ventana& v, bool* cambiada) {
    const motor::foco::Mirada m = v.renderizador.mirado(v.gpu, camara);
    bool cambio = false;
    if (m.tipo == motor::foco::VISTO) cambio = camara.reenfocar(m.distancia);
    if (cambiada) *cambiada = cambio;
    return m.tipo != motor::foco::SIN_DATO;
}

App::App(mundo::Mundo m, const Opciones& o)
    : inicio(plan::Instante::clock::now()), proximo_cuadro(inicio), efectos(o.efectos) {
    mundo = std::move(m);
    camara = o.camara;
    mundo.herramienta = herramienta_al_abrir(mundo);
}

void App::poner_titulo() {
    ventana->ventana.poner_titulo(titulo(mundo));
}

void App::refrescar(sdl::Bucle& bucle) {
    mundo.subir(ventana->gpu, ventana->renderizador);
    poner_titulo();
    bucle.pedir_redibujo();
}

void App::reanudar(sdl::Bucle& bucle) {
    if (ventana) return;
    sdl::Ventana sv =
        o_termina(bucle.crear_ventana(titulo(mundo), ANCHO_VENTANA, ALTO_VENTANA), "ventana");
    motor::gpu::DescripcionInstancia di;
    di.extensiones = o_termina(sv.extensiones(), "superficie");
    motor::gpu::Instancia instancia = o_termina(motor::gpu::Instancia::nueva(di), "superficie");
    motor::gpu::Superficie superficie = o_termina(sv.crear_superficie(instancia), "superficie");
    motor::gpu::Gpu gpu = o_termina(motor::gpu::Gpu::con_instancia(instancia, superficie), "");
    std::printf("Tarvel con %s\n", gpu.descripcion().c_str());
    std::fflush(stdout);

    const auto [an, al] = sv.tamano_en_pixeles();
    std::optional<motor::gpu::ConfiguracionSuperficie> c =
        superficie.configuracion_por_defecto(gpu, std::max(an, 1u), std::max(al, 1u));
    if (!c) fatal("la GPU no puede dibujar en esta ventana");
    if (motor::Resultado<void> h = superficie.configurar(gpu, *c); !h)
        fatal("superficie: " + h.error());
    motor::render::Renderizador r = motor::render::Renderizador::nuevo(gpu, c->formato);
    r.efectos = efectos;
    mundo.preparar(gpu, r);
    interfaz::Interfaz ui = interfaz::Interfaz::nueva(gpu, formato_interfaz(*c));
    ventana.emplace(std::move(sv), std::move(gpu), std::move(superficie), *c, std::move(r),
                    std::move(ui));
    bucle.pedir_redibujo();
}

void App::reconfigurar() {
    Ventana& v = *ventana;
    motor::Resultado<void> r = v.superficie.configurar(v.gpu, v.configuracion);
    if (r) return;
    if (++fallos_superficie_ >= FALLOS_SUPERFICIE) fatal("superficie: " + r.error());
}

void App::evento(sdl::Bucle& bucle, const Entrada& e) {
    if (!ventana) return;
    switch (e.tipo) {
    case Entrada::Tipo::Redimension:
    case Entrada::Tipo::Cierre:
    case Entrada::Tipo::Ocultacion:
    case Entrada::Tipo::Redibujo:
        // The interface sees every event first.
        if (ventana->interfaz.puente(e, static_cast<float>(ventana->ventana.escala())) &&
            e.tipo != Entrada::Tipo::Redibujo)
            bucle.pedir_redibujo();
        break;
    default: {
        // Input in order: buttons the interface holds unseen (a click on it while a frame was
        // drawn) act before a press that follows them, which then finds their tool and no widget
        // held. Passes made here are not drawn.
        if (e.tipo == Entrada::Tipo::Pulsacion)
            for (int i = 0; i < PASES_ANTES_DE_PULSAR && ventana->interfaz.botones_pendientes();
                 ++i)
                pasar_interfaz(bucle, ventana->configuracion.ancho, ventana->configuracion.alto);
        PantallaDeApp p(*ventana, bucle);
        manejar(*this, p, e, plan::Instante::clock::now());
        return;
    }
    }
    switch (e.tipo) {
    case Entrada::Tipo::Redimension:
        ventana->configuracion.ancho = std::max(e.ancho, 1u);
        ventana->configuracion.alto = std::max(e.alto, 1u);
        fallos_superficie_ = 0;
        reconfigurar();
        bucle.pedir_redibujo();
        return;
    case Entrada::Tipo::Cierre:
        bucle.salir();
        return;
    case Entrada::Tipo::Ocultacion:
        oculta = e.oculta;
        bucle.pedir_redibujo();
        return;
    case Entrada::Tipo::Redibujo:
        redibujar(bucle);
        return;
    default:
        return;
    }
}

interfaz::Salida App::pasar_interfaz(sdl::Bucle& bucle, std::uint32_t an, std::uint32_t al) {
    Ventana& v = *ventana;
    const std::uint8_t herramienta = mundo.herramienta;
    v.interfaz.puede_deshacer = mundo.historia.actual > 0;
    v.interfaz.puede_rehacer = mundo.historia.actual + 1 < mundo.historia.pasos.size();
    const std::vector<mundo::Fila> filas = mundo.muestras();
    interfaz::Salida salida = v.interfaz.construir(an, al, static_cast<float>(v.ventana.escala()),
                                                   mundo.herramienta, filas);
    bool cambiado = false;
    if (mundo.herramienta != herramienta) {
        mundo.al_cambiar_herramienta();
        cambiado = true;
    }
    if (salida.eleccion && mundo.poner_color(salida.eleccion->ajuste, salida.eleccion->indice))
        cambiado = true;
    if (const std::uint8_t h = std::exchange(v.interfaz.eleccion_historia, 2); h == 0) {
        cambiado = mundo.deshacer() || cambiado;
    } else if (h == 1 && mundo.historia.actual + 1 < mundo.historia.pasos.size()) {
        ++mundo.historia.actual;
        mundo.volver();
        cambiado = true;
    }
    if (cambiado) {
        // Shown in the next frame, the interface's pass with it.
        mundo.subir(v.gpu, v.renderizador);
        poner_titulo();
        bucle.pedir_redibujo();
    }
    return salida;
}

void App::redibujar(sdl::Bucle& bucle) {
    Ventana& v = *ventana;
    // One frame in flight: the last one has finished before the next begins, so that a frame
    // shows what happened before it started and the work stops with the frames (on a processor
    // adapter a queued frame costs as much as a drawn one).
    if (motor::gpu::Sondeo s = v.gpu.dispositivo.sondear(true); !s.error.empty())
        throw motor::gpu::DispositivoPerdido();
    // 1. The texture to draw into.
    motor::gpu::TexturaSuperficie t = v.superficie.textura_actual();
    using motor::gpu::EstadoSuperficie;
    if (t.estado == EstadoSuperficie::Caducada || t.estado == EstadoSuperficie::Perdida) {
        // Configure again (on a new surface when it was lost) and draw on the next turn; a
        // surface that keeps refusing ends the process rather than spinning.
        std::string motivo = "la ventana no acepta su configuración";
        bool hecha = true;
        if (t.estado == EstadoSuperficie::Perdida) {
            motor::Resultado<motor::gpu::Superficie> s =
                v.ventana.crear_superficie(v.gpu.instancia);
            if (s) {
                v.superficie = std::move(s).valor();
            } else {
                motivo = s.error();
                hecha = false;
            }
        }
        if (hecha) {
            if (motor::Resultado<void> r = v.superficie.configurar(v.gpu, v.configuracion); !r)
                motivo = r.error();
        }
        if (++fallos_superficie_ >= FALLOS_SUPERFICIE) fatal("superficie: " + motivo);
        bucle.pedir_redibujo();
        return;
    }
    if (!t.textura) return; // a timeout, or no area: skip the frame

    // 2-8. The interface's pass over this frame's size, and what the user chose on it.
    const std::uint32_t an = t.textura.ancho(), al = t.textura.alto();
    const interfaz::Salida salida = pasar_interfaz(bucle, an, al);

    // 9. The scene.
    const motor::gpu::Vista escena = t.textura.crear_vista();
    const std::chrono::nanoseconds desde = plan::Instante::clock::now() - inicio;
    v.renderizador.tiempo = static_cast<float>(
        static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(desde).count()) +
        static_cast<double>((desde % std::chrono::seconds(1)).count()) / 1e9);
    v.renderizador.dibujar(v.gpu, camara, escena, an, al);

    // 10. The focus probe, while a refocus is pending. A camera it moved is drawn once more.
    if (reenfocar_pendiente) {
        bool cambiada = false;
        if (reenfocar(camara, v, &cambiada)) reenfocar_pendiente = false;
        if (cambiada) bucle.pedir_redibujo();
    }

    // 11. The interface over the frame, through the linear view when the surface has one (else
    // through the sRGB view, where its colours come out lighter).
    motor::gpu::DescripcionVista dv;
    dv.etiqueta = "interfaz";
    dv.formato = formato_interfaz(v.configuracion);
    v.interfaz.pintar(v.gpu, t.textura.crear_vista(dv), an, al, salida);

    // 12.
    const EstadoSuperficie p = v.superficie.presentar();
    if (p == EstadoSuperficie::Buena || p == EstadoSuperficie::Suboptima) fallos_superficie_ = 0;
}

void App::antes_de_esperar(sdl::Bucle& bucle) {
    if (!ventana) return;
    plan::Estado e;
    e.hierba = mundo.hierba;
    e.reenfocar_pendiente = reenfocar_pendiente;
    e.oculta = oculta;
    e.proximo_cuadro = proximo_cuadro;
    e.proximo_crecer = proximo_crecer;
    e.repintar = ventana->interfaz.repintar_en;
    const plan::Plan p = plan::planificar(plan::Instante::clock::now(), e, [this] {
        plan::Crecido c;
        c.otro = mundo.crecer_hueco();
        if (const std::optional<mundo::Creciendo>& h = mundo.creciendo;
            h && h->edificio < mundo.edificios.size() &&
            h->hueco < mundo.edificios[h->edificio].huecos.size())
            c.clase = mundo.edificios[h->edificio].huecos[h->hueco].tamano.clase;
        return c;
    });
    proximo_cuadro = p.proximo_cuadro;
    proximo_crecer = p.proximo_crecer;
    if (p.crecio) refrescar(bucle);
    if (p.redibujar) bucle.pedir_redibujo();
    bucle.esperar_hasta(p.limite);
}

void modo_ventana(const Opciones& o) {
    mundo::Mundo m = o.mundo();
    motor::Resultado<sdl::Bucle> bucle = sdl::Bucle::nuevo();
    if (!bucle) fatal("bucle de eventos: " + bucle.error());
    try {
        App app(std::move(m), o);
        motor::Resultado<void> r = bucle.valor().correr(app);
        if (!r) fatal("la aplicación ha fallado: " + r.error());
    } catch (const motor::gpu::DispositivoPerdido&) {
        fatal("la GPU se ha perdido");
    } catch (const std::exception& e) {
        fatal(std::string("la aplicación ha fallado: ") + e.what());
    }
}

} // namespace tarvel
