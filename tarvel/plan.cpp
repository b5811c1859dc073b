/*
 * Decides one pass of the window's loop from the instant and the state: a frame redraw while grass
 * sways or a refocus is pending and the window is shown, a growth step once its deadline has come,
 * and the interface's repaint. The wake-up deadline is the earliest of those still ahead.
 */
#include "tarvel/plan.hpp"

namespace tarvel::plan {
namespace {

// Keeps the earlier of the held deadline and t; an empty one simply takes t.
void adelantar(std::optional<Instante>& d, Instante t) {
    if (!d || t < *d) d = t; // a tie keeps the one held
}

} // namespace

Instante mas(Instante t, std::chrono::nanoseconds d) {
    const Instante fin = Instante::max();
    if (d.count() <= 0) return t;
    // Compared as t against fin - d so that t + d is never formed when it would pass the clock's
    // end; fin - 1ns plus CUADRO gives fin.
    if (t.time_since_epoch().count() > (fin - d).time_since_epoch().count()) return fin;
    return t + std::chrono::duration_cast<Instante::duration>(d);
}

Plan planificar(Instante ahora, const Estado& e, const std::function<Crecido()>& crecer) {
    Plan p;
    p.proximo_cuadro = e.proximo_cuadro;
    p.proximo_crecer = e.proximo_crecer;

    if ((e.hierba || e.reenfocar_pendiente) && !e.oculta) {
        if (ahora >= p.proximo_cuadro) {
            p.redibujar = true;
            p.proximo_cuadro = mas(ahora, CUADRO);
        }
        adelantar(p.limite, p.proximo_cuadro);
    }

    if (p.proximo_crecer && ahora >= *p.proximo_crecer) {
        const Crecido c = crecer();
        p.proximo_crecer = c.otro ? std::optional(mas(ahora, CRECER)) : std::nullopt;
        if (c.clase && *c.clase >= CLASE_MAYOR) p.proximo_crecer.reset();
        p.crecio = true;
        p.redibujar = true;
    }
    if (p.proximo_crecer) adelantar(p.limite, *p.proximo_crecer);

    if (e.repintar) {
        if (ahora < *e.repintar)
            adelantar(p.limite, *e.repintar);
        else
            p.redibujar = true;
    }
    return p;
}

} // namespace tarvel::plan
