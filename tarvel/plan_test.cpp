// The window's scheduling rule on a made-up clock.
#include "tarvel/plan.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace tarvel::plan {
namespace {

using namespace std::chrono_literals;

Instante en(std::chrono::nanoseconds t) {
    return Instante(std::chrono::duration_cast<Instante::duration>(t));
}

Crecido no_crece() {
    ADD_FAILURE() << "no growth step was due";
    return {};
}

TEST(Plan, FotogramasSeguidos) {
    struct Caso {
        bool hierba, reenfocar, oculta;
        std::chrono::nanoseconds ahora, proximo;
        bool redibujar;
        std::optional<std::chrono::nanoseconds> limite;
    };
    const Caso casos[] = {
        // Grass: a due frame is drawn and the next one is 16.667 ms later.
        {true, false, false, 100ms, 100ms, true, 100ms + CUADRO},
        {true, false, false, 200ms, 100ms, true, 200ms + CUADRO},
        // Not due yet: wake at the deadline, draw nothing now.
        {true, false, false, 100ms, 110ms, false, 110ms},
        // A pending refocus runs frames without grass.
        {false, true, false, 100ms, 0ms, true, 100ms + CUADRO},
        // Hidden, or nothing moving: sleep until the next event.
        {true, true, true, 100ms, 0ms, false, std::nullopt},
        {false, false, false, 100ms, 0ms, false, std::nullopt},
    };
    for (const Caso& c : casos) {
        Estado e;
        e.hierba = c.hierba;
        e.reenfocar_pendiente = c.reenfocar;
        e.oculta = c.oculta;
        e.proximo_cuadro = en(c.proximo);
        const Plan p = planificar(en(c.ahora), e, no_crece);
        EXPECT_EQ(p.redibujar, c.redibujar) << c.ahora.count();
        EXPECT_EQ(p.limite, c.limite ? std::optional(en(*c.limite)) : std::nullopt)
            << c.ahora.count();
        EXPECT_FALSE(p.crecio);
    }
}

// An opening held down grows every 450 ms and stops at the largest class, or when the world says
// no further step may follow.
TEST(Plan, CrecerCada450msHastaLaClaseMayor) {
    Estado e;
    e.proximo_crecer = en(450ms);
    std::uint8_t clase = 0;
    std::vector<std::chrono::nanoseconds> pasos;
    std::chrono::nanoseconds t = 0ns;
    for (int vuelta = 0; vuelta < 20 && (e.proximo_crecer || vuelta == 0); ++vuelta) {
        const Instante ahora = en(t);
        const Plan p = planificar(ahora, e, [&] {
            pasos.push_back(t);
            ++clase;
            return Crecido{true, clase};
        });
        e.proximo_crecer = p.proximo_crecer;
        EXPECT_EQ(p.crecio, p.redibujar);
        // Nothing else runs: the loop wakes exactly at the growth deadline.
        EXPECT_EQ(p.limite, p.proximo_crecer);
        if (p.limite) t = p.limite->time_since_epoch();
    }
    EXPECT_EQ(pasos, (std::vector<std::chrono::nanoseconds>{450ms, 900ms, 1350ms}));
    EXPECT_EQ(clase, CLASE_MAYOR);

    e.proximo_crecer = en(0ms);
    const Plan p = planificar(en(5ms), e, [] { return Crecido{false, 1}; });
    EXPECT_TRUE(p.crecio);
    EXPECT_FALSE(p.proximo_crecer);
    EXPECT_FALSE(p.limite);
}

TEST(Plan, InterfazYEmpates) {
    Estado e;
    e.repintar = en(30ms);
    Plan p = planificar(en(10ms), e, no_crece);
    EXPECT_FALSE(p.redibujar);
    EXPECT_EQ(p.limite, en(30ms));
    // Its instant reached: a redraw, and no deadline left behind.
    p = planificar(en(30ms), e, no_crece);
    EXPECT_TRUE(p.redibujar);
    EXPECT_FALSE(p.limite);

    // The earliest deadline wins; equal deadlines give that instant.
    e.hierba = true;
    e.proximo_cuadro = en(20ms);
    e.proximo_crecer = en(20ms);
    e.repintar = en(25ms);
    p = planificar(en(10ms), e, no_crece);
    EXPECT_EQ(p.limite, en(20ms));
    e.repintar = en(15ms);
    p = planificar(en(10ms), e, no_crece);
    EXPECT_EQ(p.limite, en(15ms));
}

// Deadlines near the clock's end saturate instead of wrapping into the past.
TEST(Plan, PlazosQueSaturan) {
    const Instante fin = Instante::max();
    EXPECT_EQ(mas(fin - 1ns, CUADRO), fin);
    EXPECT_EQ(mas(en(1s), CRECER), en(1450ms));
    Estado e;
    e.hierba = true;
    e.proximo_cuadro = fin - 5ms;
    const Plan p = planificar(fin - 1ms, e, no_crece);
    EXPECT_TRUE(p.redibujar);
    EXPECT_EQ(p.proximo_cuadro, fin);
    EXPECT_GE(*p.limite, fin - 1ms);
}

} // namespace
} // namespace tarvel::plan
