// The window title over every tool, the opening tool's sizes and reasons, and the suffixes.
#include "tarvel/mundo.hpp"
#include "tarvel/titulo.hpp"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace tarvel {
namespace {

using mundo::Mundo;
namespace h = mundo::herramientas;

const std::string COLA_VACIA = " · 0 muros, 0 edificios, 0 vallas, 0 piedras · regenerar: 0.0 ms";

// A world with one building of three openings: a door of class 1, a window of class 2, a door of
// class 3.
Mundo con_huecos() {
    Mundo m = Mundo::nuevo();
    casas::Edificio e;
    e.huecos.resize(3);
    e.huecos[0].tamano = carpinteria::Tamano::Alta;
    e.huecos[1].tamano = carpinteria::Tamano::Ancha;
    e.huecos[1].ventana = true;
    e.huecos[2].tamano = carpinteria::Tamano::Grande;
    m.edificios.push_back(e);
    return m;
}

TEST(Titulo, EstadoDeCadaHerramienta) {
    struct Caso {
        std::function<void(Mundo&)> poner;
        std::string estado;
    };
    const Caso casos[] = {
        {[](Mundo& m) { m.herramienta = h::Muro; }, "Muro (1)"},
        {[](Mundo& m) { m.herramienta = h::Puntero; }, "Puntero (V)"},
        {[](Mundo& m) {
             m.herramienta = h::Puntero;
             m.seleccion = mundo::Obra::muro(3);
         },
         "Puntero (V) · el muro 3"},
        {[](Mundo& m) {
             m.herramienta = h::Puntero;
             m.seleccion = mundo::Obra::edificio(1);
         },
         "Puntero (V) · el edificio 1"},
        {[](Mundo& m) {
             m.herramienta = h::Puntero;
             m.seleccion = mundo::Obra::valla(0);
         },
         "Puntero (V) · la valla 0"},
        {[](Mundo& m) {
             m.herramienta = h::Puntero;
             m.seleccion = mundo::Obra::arbol(2);
         },
         "Puntero (V) · el árbol 2"},
        // The opening's index first, then its building's.
        {[](Mundo& m) {
             m.herramienta = h::Puntero;
             m.seleccion = mundo::Obra::en_hueco(4, 7);
         },
         "Puntero (V) · el hueco 7 del edificio 4"},
        // 1.1 × 1.6 = 1.76 shows as 1.8; the weathering brush shows its radius as it is.
        {[](Mundo& m) { m.herramienta = h::Camino; }, "Camino (2), 1.8 m"},
        {[](Mundo& m) {
             m.herramienta = h::Goma;
             m.radio = 2.0f;
         },
         "Goma (3), 3.2 m"},
        {[](Mundo& m) { m.herramienta = h::Casa; }, "Casa (4)"},
        {[](Mundo& m) { m.herramienta = h::Tejado; }, "Tejado (5)"},
        {[](Mundo& m) {
             m.herramienta = h::Tejado;
             m.propuesta = mundo::Propuesta{};
             m.propuesta->cabe = true;
         },
         "Tejado (5)"},
        {[](Mundo& m) {
             m.herramienta = h::Tejado;
             m.propuesta = mundo::Propuesta{};
         },
         "Tejado (5), no cabe: muros de 2,2 m y planta de 2,5 m por lo estrecho"},
        {[](Mundo& m) { m.herramienta = h::Valla; }, "Valla (6)"},
        {[](Mundo& m) { m.herramienta = h::Arbol; }, "Árbol (7)"},
        {[](Mundo& m) { m.herramienta = h::Hueco; }, "Hueco (8)"},
        {[](Mundo& m) { m.herramienta = h::Desgaste; },
         "Desgaste (9), verdín de 1.1 m de radio; con Mayúsculas, se quita"},
        {[](Mundo& m) {
             m.herramienta = h::Desgaste;
             m.quitando = true;
         },
         "Desgaste (9), verdín de 1.1 m de radio; quitando (Mayúsculas)"},
        // Shift held with no stroke in progress adds nothing.
        {[](Mundo& m) { m.recto = true; }, "Muro (1)"},
    };
    for (const Caso& c : casos) {
        Mundo m = Mundo::nuevo();
        c.poner(m);
        EXPECT_EQ(titulo(m, rechazos::Cabe), "Tarvel · " + c.estado + COLA_VACIA);
    }
}

TEST(Titulo, HuecoQueCreceYPorQueNoCabe) {
    struct Caso {
        std::optional<std::size_t> hueco; // the opening held, of building 0
        std::uint8_t rechazo;
        std::string estado;
    };
    const Caso casos[] = {
        {std::nullopt, rechazos::Cabe, "Hueco (8)"},
        {std::nullopt, rechazos::Esquina, "Hueco (8), no cabe: demasiado cerca de la esquina"},
        // A door of class 1 is named like class 0.
        {0, rechazos::Cabe, "Hueco (8), puerta sencilla"},
        {1, rechazos::Otro, "Hueco (8), ventana ancha, no cabe: pisa otro hueco"},
        {2, rechazos::Tejado, "Hueco (8), portón, no cabe bajo el tejado"},
        {2, rechazos::Vecino, "Hueco (8), portón, no cabe: toca otro edificio"},
        // A code that names no reason, and an opening that is not there, add nothing.
        {0, 7, "Hueco (8), puerta sencilla"},
        {9, rechazos::Cabe, "Hueco (8)"},
    };
    for (const Caso& c : casos) {
        Mundo m = con_huecos();
        m.herramienta = h::Hueco;
        if (c.hueco) m.creciendo = mundo::Creciendo{0, *c.hueco, 0};
        const std::string t = titulo(m, c.rechazo);
        EXPECT_EQ(t.substr(0, t.find(" · 0 muros")), "Tarvel · " + c.estado);
    }
    // The other window names and the two-leaf door.
    Mundo m = con_huecos();
    m.herramienta = h::Hueco;
    m.creciendo = mundo::Creciendo{0, 1, 0};
    for (const auto& [clase, nombre] : {std::pair{carpinteria::Tamano::Pequena, "ventana pequeña"},
                                        std::pair{carpinteria::Tamano::Alta, "ventana alta"},
                                        std::pair{carpinteria::Tamano::Grande, "ventana grande"}}) {
        m.edificios[0].huecos[1].tamano = clase;
        EXPECT_NE(titulo(m, rechazos::Cabe).find(std::string("Hueco (8), ") + nombre + " · "),
                  std::string::npos);
    }
    m.edificios[0].huecos[1] = {};
    m.edificios[0].huecos[1].tamano = carpinteria::Tamano::Ancha;
    EXPECT_NE(titulo(m, rechazos::Cabe).find("Hueco (8), puerta de dos hojas · "),
              std::string::npos);
}

TEST(Titulo, Sufijos) {
    using T = mundo::Tirador;
    using E = mundo::unir::Extremo;
    Mundo m = con_huecos();
    m.herramienta = h::Puntero;
    const auto estado = [&] {
        const std::string t = titulo(m, rechazos::Cabe);
        return t.substr(0, t.find(" · 0 muros"));
    };
    // The first roof-top handle of an existing building: its pitch, or a flat roof.
    m.arrastrados = {T::de(T::Tipo::Esquina, 0, 1), T::de(T::Tipo::Cima, 5),
                     T::de(T::Tipo::Cima, 0)};
    m.edificios[0].tejado.pendiente = 42.4f;
    EXPECT_EQ(estado(), "Tarvel · Puntero (V) · pendiente 42°");
    m.edificios[0].tejado.pendiente = 0.0f;
    EXPECT_EQ(estado(), "Tarvel · Puntero (V) · azotea");
    m.arrastrados.clear();

    // Straight mode while a stroke of any kind is drawn.
    m.herramienta = h::Muro;
    m.recto = true;
    m.pintado_hasta = glm::vec2(1.0f, 2.0f);
    EXPECT_EQ(estado(),
              "Tarvel · Muro (1), trazo recto (Mayúsculas): tramos rectos que giran de 45 en 45°");
    m.pintado_hasta.reset();
    m.recto = false;

    m.trazo = recto::Trazo{{{0.0f, 0.0f}}};
    EXPECT_EQ(estado(), "Tarvel · Muro (1)");
    // Closing: on its own, or by reaching the other end of the stroke it started from.
    m.trazo->cierra = true;
    EXPECT_EQ(estado(), "Tarvel · Muro (1) · se cierra al soltar");
    m.trazo->cierra = false;
    m.trazo->destino = glm::vec2(3.0f, 0.0f);
    m.enlace.inicio = E{2, false};
    m.enlace.fin = E{2, true};
    EXPECT_EQ(estado(), "Tarvel · Muro (1) · se cierra al soltar");
    // Joining another stroke, or one started from nothing; both suffixes together.
    m.enlace.fin = E{4, true};
    EXPECT_EQ(estado(), "Tarvel · Muro (1) · se une al soltar");
    m.enlace.inicio.reset();
    m.trazo->cierra = true;
    EXPECT_EQ(estado(), "Tarvel · Muro (1) · se cierra al soltar · se une al soltar");
}

TEST(Titulo, CuentasYTiempo) {
    Mundo m = Mundo::nuevo();
    m.muros.resize(2);
    m.muros_generados.resize(2);
    m.muros_generados[0].piezas.resize(5);
    m.muros_generados[1].piezas.resize(7);
    m.edificios.resize(1);
    m.generadas.resize(1);
    m.generadas[0].piedras.resize(30);
    m.vallas.resize(3);
    m.regenerado_en = std::chrono::nanoseconds(1'234'560'000);
    EXPECT_EQ(titulo(m, rechazos::Cabe),
              "Tarvel · Muro (1) · 2 muros, 1 edificios, 3 vallas, 42 piedras · regenerar: "
              "1234.6 ms");
}

} // namespace
} // namespace tarvel
