#include "motor/foco_compartido.hpp"

#include <gtest/gtest.h>
#include <stop_token>
#include <thread>

namespace motor::foco {
namespace {

using E = EstadoSonda;

// One read-back at a time: asked, answered, read; a failed one is told once.
TEST(SondaCompartida, UnaLecturaALaVez) {
    Compartido c;
    EXPECT_EQ(c.estado(), E::Libre);
    EXPECT_TRUE(c.pedir());
    EXPECT_FALSE(c.pedir());
    EXPECT_EQ(c.tomar().estado, E::Pedida);
    c.completar(true);
    EXPECT_FALSE(c.pedir());
    const Compartido::Visto lista = c.tomar();
    EXPECT_EQ(lista.estado, E::Lista);
    EXPECT_FALSE(lista.fallida);
    c.liberar();
    EXPECT_TRUE(c.pedir());
    c.completar(false);
    const Compartido::Visto fallida = c.tomar();
    EXPECT_EQ(fallida.estado, E::Libre);
    EXPECT_TRUE(fallida.fallida);
    EXPECT_FALSE(c.tomar().fallida);
}

// The probe's side on this thread, the mappings completed on another and the state read by a
// third, as a frame does: every request is answered once, in order.
TEST(SondaCompartida, PedirYCompletarEntreHilos) {
    constexpr int VUELTAS = 1000;
    const auto bien = [](int k) { return k % 3 != 0; };
    Compartido c;
    std::jthread completando([&](std::stop_token parar) {
        for (int k = 0; k < VUELTAS && !parar.stop_requested();) {
            if (c.estado() == E::Pedida) {
                c.completar(bien(k++));
            } else {
                std::this_thread::yield();
            }
        }
    });
    std::jthread mirando([&](std::stop_token parar) {
        while (!parar.stop_requested()) (void)c.estado();
    });
    for (int k = 0; k < VUELTAS; ++k) {
        ASSERT_TRUE(c.pedir()) << k;
        Compartido::Visto v = c.tomar();
        while (v.estado == E::Pedida) {
            std::this_thread::yield();
            v = c.tomar();
        }
        ASSERT_EQ(v.estado, bien(k) ? E::Lista : E::Libre) << k;
        ASSERT_EQ(v.fallida, !bien(k)) << k;
        if (v.estado == E::Lista) c.liberar();
    }
}

} // namespace
} // namespace motor::foco
