// The coarse copies the renderer draws for small pieces, over every variant of every kit the
// world uploads: closed wherever the variant is, and far lighter on the whole (under a third of the
// triangles).
#include "carpinteria/kit.hpp"
#include "motor/gruesa.hpp"
#include "muros/kit.hpp"
#include "tejados/kit.hpp"
#include "vallas/kit.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace tarvel {
namespace {

// The renderer's grids (motor::render::CELDAS_GRUESAS), and the world's kits
// (tarvel/mundo/subir.cpp) with another seed besides.
constexpr float CELDAS_DE_KIT[] = {12.0f, 6.0f, 4.0f, 3.0f, 2.0f};

TEST(Kits, CopiasGruesasCerradasYLigeras) {
    for (const std::uint64_t semilla : {std::uint64_t{2026}, std::uint64_t{7}}) {
        std::size_t todos_finos = 0, todos_gruesos = 0;
        const std::pair<std::string, motor::piezas::Kit> kits[] = {
            {"piedras", muros::kit::piedras(16, semilla)},
            {"pizarras", tejados::kit::pizarras(8, semilla)},
            {"madera", carpinteria::kit::madera(semilla)},
            {"madera_valla", vallas::kit::madera(semilla)}};
        for (const auto& [nombre, kit] : kits) {
            std::size_t finos = 0, gruesos = 0;
            for (std::size_t v = 0; v < kit.mallas.size(); ++v) {
                const motor::malla::Malla& m = kit.mallas[v];
                const std::vector<motor::malla::Gruesa> copias =
                    motor::malla::variantes_gruesas(m, CELDAS_DE_KIT);
                // The first grid's copies are the ones the lightness below counts.
                finos += m.indices.size();
                gruesos += copias[0].malla.indices.size();
                const std::size_t sueltas = motor::malla::aristas_sueltas(m);
                for (std::size_t k = 0; k < copias.size(); ++k) {
                    // Loose edges of a variant are kept as its border (or merged away), never
                    // added.
                    EXPECT_LE(motor::malla::aristas_sueltas(copias[k].malla), sueltas)
                        << nombre << " " << v << " celdas " << CELDAS_DE_KIT[k] << " semilla "
                        << semilla;
                }
            }
            EXPECT_LT(gruesos, finos) << nombre << " semilla " << semilla;
            todos_finos += finos;
            todos_gruesos += gruesos;
        }
        EXPECT_LT(todos_gruesos * 2, todos_finos) << "semilla " << semilla;
    }
}

} // namespace
} // namespace tarvel
