/*
 * Tests the swatch rows `muestras` builds for whatever object `panel` selects, the colours those
 * rows offer, and the edits made through them. The row tests start from the raw `prueba::pueblo`
 * village; the edit tests start from the regenerated one that `pueblo_generado` returns.
 * `poner_color` is checked for refusals, for folding repeated picks on one row into a single
 * history step, and for regenerating only the object it touches: `prueba::huella` must match a
 * full `regenerar_todo`. `mover_arbol` is checked against the occupancy grid, read back through
 * `ocupado_en`.
 */
#include "tarvel/mundo.hpp"
#include "tarvel/tarvel_test.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace tarvel::mundo {
namespace {

// The row names in order, so a whole row list can be compared with one EXPECT_EQ.
std::vector<std::string> nombres_de_filas(const std::vector<Fila>& filas) {
    std::vector<std::string> r;
    for (const Fila& f : filas) r.emplace_back(f.nombre);
    return r;
}

// The option names of one row, in order.
std::vector<std::string> nombres_de_opciones(const Fila& f) {
    std::vector<std::string> r;
    for (const Opcion& o : f.opciones) r.emplace_back(o.nombre);
    return r;
}

// The occupancy byte under a ground point.
std::uint8_t ocupado_en(const Mundo& m, glm::vec2 p) {
    const ocupacion::Ocupacion& o = m.ocupacion;
    // The grid is row-major with `lado` cells per row, and each index is floor((p − origen) /
    // celda). For example, with origen (0, 0), celda 0.5 and p (1.2, 0.7), ix is 2 and iz is 1, so
    // the byte read is `celdas[lado + 2]`.
    const auto ix = static_cast<std::uint32_t>(std::floor((p.x - o.origen.x) / o.celda));
    const auto iz = static_cast<std::uint32_t>(std::floor((p.y - o.origen.y) / o.celda));
    return o.celdas[static_cast<std::size_t>(iz) * o.lado + ix];
}

// Each kind of selection gets its own row set. A selection that names no record, or names a fence,
// gets no rows at all.
TEST(Muestras, FilasPorObjeto) {
    Mundo m = prueba::pueblo(); // rows read the records only: nothing generated
    // With battlements, or with a flat roof (building 2 below), a building loses its "Tejado" and
    // "Punta" rows. That leaves the three rows in `tres`.
    m.edificios[1].remate = casas::Remate::Almenas;
    m.edificios[2].tejado.pendiente = 0.0f; // flat, no crown
    // The copy of opening 0 becomes opening 2 and keeps being a door. Only its size changes, on
    // the next line.
    m.edificios[0].huecos.push_back(m.edificios[0].huecos[0]);
    m.edificios[0].huecos[2].tamano = carpinteria::Tamano::Alta; // a door of size 1
    const std::vector<std::string> cinco{"Tejado", "Punta", "Revoco", "Piedra", "Remate"};
    const std::vector<std::string> tres{"Revoco", "Piedra", "Remate"};
    struct Caso {
        const char* que;
        std::optional<Obra> panel;
        std::vector<std::string> filas;
    };
    // The last three cases name an opening, a building and a tree that do not exist. They must
    // yield an empty list, not fail.
    for (const Caso& c : {
             Caso{"none", std::nullopt, {}},
             Caso{"wall", Obra::muro(0), {"Piedra"}},
             Caso{"pitched house", Obra::edificio(0), cinco},
             Caso{"battlements", Obra::edificio(1), tres},
             Caso{"flat roof", Obra::edificio(2), tres},
             Caso{"door", Obra::en_hueco(0, 0), {"Puerta", "Tamaño"}},
             Caso{"window", Obra::en_hueco(0, 1), {"Ventana", "Tamaño"}},
             Caso{"tree", Obra::arbol(1), {"Copa"}},
             Caso{"fence", Obra::valla(0), {}},
             Caso{"gone opening", Obra::en_hueco(0, 7), {}},
             Caso{"gone building", Obra::edificio(3), {}},
             Caso{"gone tree", Obra::arbol(2), {}},
         }) {
        SCOPED_TRACE(c.que);
        // Only `panel` changes between cases, so the same edited village serves every case.
        m.panel = c.panel;
        EXPECT_EQ(nombres_de_filas(m.muestras()), c.filas);
    }

    // An enclosed storey keeps the roof rows on a flat roof.
    m.edificios[2].remate = casas::Remate::Cerrado;
    // Building 2 still has zero pitch here. Only its `remate` decides whether the roof rows come
    // back.
    m.panel = Obra::edificio(2);
    EXPECT_EQ(nombres_de_filas(m.muestras()), cinco);

    // Sizes: a window's four, a door's three with door pictograms; `caben` marks the misfits and
    // counts as fitting past its end.
    m.panel = Obra::en_hueco(0, 1);
    // Option 2, "Ancha", is the only misfit, so `extra` is {2}. Option 3, "Grande", lies past the
    // end of `caben` and counts as fitting.
    m.caben = {true, true, false};
    std::vector<Fila> f = m.muestras();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(nombres_de_opciones(f[1]),
              (std::vector<std::string>{"Pequeña", "Alta", "Ancha", "Grande"}));
    EXPECT_FALSE(f[1].de_puerta);
    EXPECT_EQ(f[1].extra, std::vector<std::size_t>{2});
    EXPECT_EQ(f[1].objetivo, (Ajuste{Ajuste::Tipo::Puerta, Obra::en_hueco(0, 1)}));
    EXPECT_EQ(f[0].objetivo, (Ajuste{Ajuste::Tipo::Madera, Obra::en_hueco(0, 1)}));
    // Seven wood colours, none of them marked as a misfit.
    EXPECT_EQ(f[0].opciones.size(), 7u);
    EXPECT_TRUE(f[0].extra.empty());
    m.panel = Obra::en_hueco(0, 2);
    m.caben = {true, true, true};
    f = m.muestras();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(nombres_de_opciones(f[1]),
              (std::vector<std::string>{"Sencilla", "De dos hojas", "Portón"}));
    EXPECT_TRUE(f[1].de_puerta);
    EXPECT_TRUE(f[1].extra.empty());
    EXPECT_EQ(f[1].elegida, 0u); // size 1 is not offered to a door

    // A building without plaster shows "Sin revoco", whatever its plaster index; the stored
    // values come back unchanged even out of range.
    m.edificios[0].revoco = 4;
    m.edificios[0].sin_revoco = true;
    m.edificios[0].tejado.color = 9;
    m.panel = Obra::edificio(0);
    f = m.muestras();
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[0].elegida, 9u);
    // Index 6 is the "Sin revoco" slot appended after the six plaster colours. `sin_revoco`
    // selects it even though `revoco` is 4.
    EXPECT_EQ(f[2].elegida, 6u);
    ASSERT_EQ(f[2].opciones.size(), 7u);
    EXPECT_EQ(f[2].opciones[6].nombre, "Sin revoco");
    EXPECT_EQ(f[2].opciones[0].nombre, "Crema");
    EXPECT_EQ(f[2].opciones[5].nombre, "Azul pálido");
    EXPECT_EQ(nombres_de_opciones(f[1]),
              (std::vector<std::string>{"Ninguna", "Veleta", "Banderín"}));
    EXPECT_EQ(nombres_de_opciones(f[4]),
              (std::vector<std::string>{"Sin remate", "Almenas", "Cerrado"}));
    EXPECT_EQ(
        nombres_de_opciones(f[0]),
        (std::vector<std::string>{"Pizarra", "Musgo", "Grafito", "Parda", "Teja vieja", "Malva"}));
    // A row type that does not belong to the selected kind of object has no colour.
    EXPECT_EQ(m.color_de({Ajuste::Tipo::Piedra, Obra::valla(0)}), std::nullopt);
    EXPECT_EQ(m.color_de({Ajuste::Tipo::Tejado, Obra::muro(0)}), std::nullopt);
}

TEST(Muestras, ColoresATresDecimales) {
    // Matching within 5e-4 on each channel amounts to matching to three decimals.
    const auto cerca = [](glm::vec3 c, glm::vec3 esperado) {
        return std::abs(c.x - esperado.x) < 5e-4f && std::abs(c.y - esperado.y) < 5e-4f &&
               std::abs(c.z - esperado.z) < 5e-4f;
    };
    Mundo m = prueba::pueblo();
    m.panel = Obra::muro(0);
    const std::vector<Fila> piedra = m.muestras();
    ASSERT_EQ(piedra.size(), 1u);
    ASSERT_EQ(nombres_de_opciones(piedra[0]), (std::vector<std::string>{"Arenisca", "Granito"}));
    EXPECT_TRUE(cerca(piedra[0].opciones[0].color, {0.844f, 0.676f, 0.442f}));
    EXPECT_TRUE(cerca(piedra[0].opciones[1].color, {0.609f, 0.604f, 0.591f}));

    const std::vector<Opcion> c = copas();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].nombre, "Verde");
    EXPECT_EQ(c[1].nombre, "Rosa crema");
    EXPECT_TRUE(cerca(c[0].color, {0.499f, 0.670f, 0.546f}));
    EXPECT_TRUE(cerca(c[1].color, {0.910f, 0.839f, 0.670f}));

    // "Sin revoco" shows the building's stone; a kind of 2 or more reads as sandstone.
    m.panel = Obra::edificio(0);
    // Kind 1 shows granite. Kind 7 lies past the two stones and shows sandstone, as every kind of
    // 2 or more does.
    for (const auto& [kind, esperado] :
         {std::pair{1u, piedra[0].opciones[1].color}, std::pair{7u, piedra[0].opciones[0].color}}) {
        m.edificios[0].piedra = kind;
        // Row 2 is the plaster row, and its last option is "Sin revoco".
        EXPECT_EQ(m.muestras()[2].opciones[6].color, esperado);
    }
}

// The test village, its third house lowered to a shed, generated.
Mundo pueblo_generado() {
    Mundo m = prueba::pueblo();
    // At 1.5 m the third house is low enough to count as a shed.
    m.edificios[2].alto = 1.5f;
    m.regenerar_todo();
    return m;
}

TEST(Muestras, PonerColor) {
    Mundo m = pueblo_generado();
    const Ajuste tejado{Ajuste::Tipo::Tejado, Obra::edificio(0)};
    const std::uint32_t color = m.edificios[0].tejado.color;

    // The current choice, a gone object or opening: false, no step.
    using Eleccion = std::pair<Ajuste, std::size_t>;
    // These picks must all be refused: the colour already chosen, a building, an opening or a tree
    // that does not exist, and crown colour 256, which is past the palette.
    for (const auto& [a, k] :
         {Eleccion{tejado, color}, Eleccion{{Ajuste::Tipo::Tejado, Obra::edificio(9)}, 1},
          Eleccion{{Ajuste::Tipo::Madera, Obra::en_hueco(0, 9)}, 1},
          Eleccion{{Ajuste::Tipo::Copa, Obra::arbol(9)}, 1},
          Eleccion{{Ajuste::Tipo::Copa, Obra::arbol(0)}, 256}}) {
        EXPECT_FALSE(m.poner_color(a, k));
    }
    // The single step is the one `reiniciar_historia` leaves after `regenerar_todo`. No refused
    // pick adds a step.
    EXPECT_EQ(m.historia.pasos.size(), 1u);

    // Three roof colours: one step carrying the row, the step before it the colour before them.
    const std::uint64_t antes = prueba::huella(m);
    // Three picks on one row merge into one step. After them there are two steps and the cursor
    // sits on the newer one.
    for (const std::size_t k : {3u, 4u, 5u}) {
        EXPECT_TRUE(m.poner_color(tejado, k));
    }
    EXPECT_EQ(m.edificios[0].tejado.color, 5u);
    EXPECT_NE(prueba::huella(m), antes);
    ASSERT_EQ(m.historia.pasos.size(), 2u);
    EXPECT_EQ(m.historia.actual, 1u);
    EXPECT_EQ(m.historia.pasos[1].accion, tejado);
    // Step 0 still holds the colour from before all three picks, so one undo goes back past every
    // pick.
    EXPECT_EQ(m.historia.pasos[0].estado.edificios[0]->tejado.color, color);
    EXPECT_EQ(m.historia.pasos[1].estado.edificios[0]->tejado.color, 5u);
    {
        // Undoing on a copy leaves `m` at colour 5 for the checks that follow.
        Mundo w = m;
        EXPECT_TRUE(w.deshacer());
        EXPECT_EQ(w.edificios[0].tejado.color, color);
    }

    // "Sin revoco" keeps the plaster index; the next colour puts plaster back.
    const Ajuste revoco{Ajuste::Tipo::Revoco, Obra::edificio(0)};
    // Setting `revoco` directly adds no step. The two picks after it share one row and merge into
    // one step, so the count goes from 2 to 3.
    m.edificios[0].revoco = 3;
    EXPECT_TRUE(m.poner_color(revoco, 6));
    EXPECT_TRUE(m.edificios[0].sin_revoco);
    EXPECT_EQ(m.edificios[0].revoco, 3u);
    EXPECT_EQ(m.color_de(revoco), 6u);
    EXPECT_TRUE(m.poner_color(revoco, 3));
    EXPECT_FALSE(m.edificios[0].sin_revoco);
    EXPECT_EQ(m.edificios[0].revoco, 3u);
    EXPECT_EQ(m.historia.pasos.size(), 3u);

    // A finial beyond the table reads as none; a pick drops the opening proposal.
    const Ajuste punta{Ajuste::Tipo::Punta, Obra::edificio(0)};
    // Picking finial 1 first makes the later pick of 7 a change, so that pick is not refused as
    // the current choice.
    EXPECT_TRUE(m.poner_color(punta, 1));
    // A pending opening proposal, so the next pick can be seen to drop it.
    ASSERT_TRUE(m.proponer_hueco(EnMuro{0, {2.5f, 4.75f}, 1.5f}));
    EXPECT_TRUE(m.poner_color(punta, 7));
    EXPECT_EQ(m.edificios[0].tejado.punta, tejados::punta::RematePunta::Ninguna);
    EXPECT_FALSE(m.propuesta_hueco.has_value());

    // Wall stone and tree crown regenerate their object.
    const muros::Generado muro = m.muros_generados[0];
    // A new stone must change the generated pieces of wall 0.
    EXPECT_TRUE(m.poner_color({Ajuste::Tipo::Piedra, Obra::muro(0)}, 1));
    EXPECT_EQ(m.muros[0].piedra, 1u);
    EXPECT_NE(m.muros_generados[0].piezas, muro.piezas);
    EXPECT_TRUE(m.poner_color({Ajuste::Tipo::Copa, Obra::arbol(1)}, 1));
    EXPECT_EQ(m.arboles[1].paleta, 1u);
    EXPECT_EQ(m.arboles_generados[1], m.arboles[1].generar());
    // Every edit so far was regenerated incrementally. A full regeneration of a copy must produce
    // the same fingerprint.
    EXPECT_EQ(prueba::huella(m), [&] {
        Mundo w = m;
        w.regenerar_todo();
        return prueba::huella(w);
    }());
}

TEST(Muestras, UnTamanoQueNoCabeSeRechaza) {
    Mundo m = pueblo_generado();
    // A door on the back wall of house 0: the gate's arch does not fit under the eaves.
    ASSERT_TRUE(m.proponer_hueco(EnMuro{0, {3.0f, 4.75f}, 1.0f}));
    ASSERT_TRUE(m.poner_hueco());
    // The door just placed is the last opening of house 0.
    const std::size_t k = m.edificios[0].huecos.size() - 1;
    // Confirms the placement, so the history count taken next already includes it.
    m.confirmar_con(std::nullopt);
    const std::size_t pasos = m.historia.pasos.size();
    const Ajuste puerta{Ajuste::Tipo::Puerta, Obra::en_hueco(0, k)};
    // A refused size changes neither the record nor the history, and the door keeps `Pequena`.
    EXPECT_FALSE(m.poner_color(puerta, 2)); // "Portón"
    EXPECT_FALSE(m.poner_color(puerta, 3)); // not offered to a door
    EXPECT_EQ(m.edificios[0].huecos[k].tamano, carpinteria::Tamano::Pequena);
    EXPECT_EQ(m.historia.pasos.size(), pasos);
    // Option 1, "De dos hojas", fits and maps to `Ancha`. It adds exactly one step.
    EXPECT_TRUE(m.poner_color(puerta, 1)); // "De dos hojas"
    EXPECT_EQ(m.edificios[0].huecos[k].tamano, carpinteria::Tamano::Ancha);
    EXPECT_EQ(m.color_de(puerta), 1u);
    EXPECT_EQ(m.historia.pasos.size(), pasos + 1);
}

TEST(Muestras, MoverArbol) {
    Mundo m = pueblo_generado();
    const glm::vec2 pie{m.arboles[0].x, m.arboles[0].z};
    // The trunk occupies its cell before the move, so freeing that cell can be observed
    // afterwards.
    ASSERT_GT(ocupado_en(m, pie), 0u);
    const std::uint64_t antes = prueba::huella(m);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The flag is cleared so that any move which did take effect would show up by setting it
    // again.
    m.arboles_sucios = false;
    // These three moves must be ignored: a shift of 0.0009 m, a NaN coordinate, and a point 2e6 m
    // away. An out-of-range tree index is ignored too.
    for (const glm::vec2 p :
         {pie + glm::vec2(0.0009f, 0.0f), glm::vec2(nan, 0.0f), glm::vec2(2.0e6f, 0.0f)}) {
        m.mover_arbol(0, p);
    }
    m.mover_arbol(5, pie + glm::vec2(3.0f, 0.0f));
    EXPECT_EQ(prueba::huella(m), antes);
    EXPECT_FALSE(m.arboles_sucios);
    EXPECT_EQ(m.arboles[0].x, pie.x);

    const glm::vec2 nuevo = pie + glm::vec2(3.0f, 1.0f);
    // A real move must free the old cell, occupy the new one, and mark the trees dirty.
    m.mover_arbol(0, nuevo);
    EXPECT_EQ(m.arboles[0].x, nuevo.x);
    EXPECT_EQ(m.arboles[0].z, nuevo.y);
    EXPECT_EQ(ocupado_en(m, pie), 0u);
    EXPECT_GT(ocupado_en(m, nuevo), 0u);
    EXPECT_TRUE(m.arboles_sucios);
    Mundo w = m;
    w.regenerar_todo();
    // The incremental update of occupancy and of the tree matches a full regeneration.
    EXPECT_EQ(prueba::huella(m), prueba::huella(w));
    EXPECT_EQ(m.historia.pasos.size(), 1u); // the shell commits on release
}

} // namespace
} // namespace tarvel::mundo
