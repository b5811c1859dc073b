// What a viewer sees of a finished roof, by rays cast on the CPU: the boards' ends and the finial's
// plates show no face from behind, and slates close over a round tower's cone up to its collar.
#include "tejados/generar.hpp"
#include "tejados/kit.hpp"
#include "tejados/plantas_test.hpp"
#include "tejados/punta.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tejados {
namespace {

const motor::piezas::Kit& kit_mundo() {
    static const motor::piezas::Kit k = kit::pizarras(8, 2026);
    return k;
}

// Rays from views on a sphere of radius `radio` about `centro` (at the given azimuths in degrees
// and elevations in radians) that see a face from behind.
int dorsos_vistos(rayos::Rayos& r, glm::vec3 centro, float radio, const std::vector<float>& rumbos,
                  const std::vector<float>& alturas, int rayos_por_lado, float campo = 0.9f) {
    int dorsos = 0;
    for (const float rumbo : rumbos)
        for (const float el : alturas) {
            const float a = glm::radians(rumbo);
            const glm::vec3 ojo =
                centro + radio * glm::vec3(std::cos(a) * std::cos(el), std::sin(el),
                                           std::sin(a) * std::cos(el));
            rayos::mirar(ojo, centro, rayos_por_lado, rayos_por_lado, campo,
                         [&](glm::vec3 o, glm::vec3 d) { dorsos += rayos::dorso_firme(r, o, d); });
        }
    return dorsos;
}

// A gabled roof on a 10 × 6 outline, gables at x = 0 and x = 10, eaves 0.4 out. Looked at from
// outside round both eave corners of a gable, where the verge board ends over the fascia, low
// and high: the boards are closed at their ends.
TEST(Dorsos, LasTablasDelAleroYDelHastialCerradasEnSusCabos) {
    const std::vector<glm::vec2> planta{{0, 0}, {10, 0}, {10, 6}, {0, 6}};
    const std::vector<std::uint8_t> esquinas(4, 1), pinones{0, 1, 0, 1};
    const Cubierta c =
        Cubierta::alzada_con_vuelo(planta, esquinas, pinones, 2, 4.0f, 0.5f, 40.0f, 0.0f, 0.4f)
            .con_semilla(11);
    const Generado g = c.generar_de_color(11, 8, 0);
    rayos::Rayos r;
    r.poner(kit_mundo(), g.piezas, 0);
    r.poner(g.tablero, 1);
    // The eave corners of the gable at x = 10 (the boards' outer edges run 0.65 out), seen
    // closely from outside the roof: from the gable's side, from along the eaves and between.
    for (const float z : {-0.6f, 6.6f}) {
        const float s = z < 0.0f ? -1.0f : 1.0f;
        EXPECT_EQ(dorsos_vistos(r, {10.6f, 3.72f, z}, 1.0f, {0.0f, s * 30.0f, s * 60.0f},
                                {-0.5f, -0.2f, 0.1f}, 64, 0.3f),
                  0)
            << z;
    }
}

// The finial's meshes, each looked at from all round: every plate is closed, also where its
// shape runs off the grid it was cut on (the cockerel's top tail feather).
TEST(Dorsos, PiezasDelRemateCerradas) {
    const punta::Piezas& p = punta::piezas();
    struct Caso {
        const char* nombre;
        const motor::malla::Malla* malla;
        glm::vec3 centro;
    };
    const Caso casos[] = {{"gallo", &p.gallo, {-0.05f, 0.23f, 0.0f}},
                          {"tela", &p.tela, {0.4f, -0.13f, 0.0f}},
                          {"mastil", &p.mastil, {0.0f, 0.68f, 0.0f}},
                          {"asta", &p.asta, {0.0f, 0.7f, 0.0f}}};
    for (const Caso& k : casos) {
        rayos::Rayos r;
        r.poner(*k.malla, 0);
        EXPECT_EQ(dorsos_vistos(r, k.centro, 1.0f, {10.0f, 55.0f, 100.0f, 190.0f, 280.0f},
                                {-0.7f, 0.3f, 1.2f}, 48),
                  0)
            << k.nombre;
    }
}

// A round tower's cone, looked at square to its surface from outside, 1 cm apart over the top
// 0.8 m (in plan) below the tip: every spot is within 3 cm of one where a slate or the collar is
// seen.
TEST(Cubre, ElConoSeCierraHastaElCollarin) {
    for (const float pendiente : {40.0f, 55.0f}) {
        Cubierta c = Cubierta::alzada_con_vuelo(plantas::regular(24, 2.5f), {}, {}, 2, 6.0f, 0.5f,
                                                pendiente, 0.2f, 0.4f)
                         .con_semilla(5);
        c.remate_punta = punta::RematePunta::Veleta;
        const Generado g = c.generar_de_color(5, 8, 2);
        motor::malla::Malla collares;
        for (const esqueleto::Cierre& p : c.puntas_con_collarin())
            c.collarin(5, p.punto, p.tiempo).poner(collares);
        rayos::Rayos r;
        r.poner(kit_mundo(), g.piezas, 0);
        r.poner(collares, 1);
        ASSERT_TRUE(c.apice().has_value());
        const glm::vec2 centro = c.apice()->punto;
        const auto y = [&](glm::vec2 q) {
            return c.vertice(q.x, q.y, c.esqueleto.tiempo(q).value_or(0.0f)).y;
        };
        constexpr int N = 80;
        constexpr int LADO = 2 * N + 1;
        std::vector<int> visto(LADO * LADO, -1); // -1 not sampled, 0 bare, 1 covered
        for (int j = -N; j <= N; ++j)
            for (int i = -N; i <= N; ++i) {
                const glm::vec2 d = 0.01f * glm::vec2(static_cast<float>(i), static_cast<float>(j));
                if (glm::length(d) > 0.8f) continue;
                const glm::vec2 p = centro + d;
                const glm::vec2 dx(0.01f, 0.0f), dz(0.0f, 0.01f);
                const glm::vec3 n = glm::normalize(glm::vec3(-(y(p + dx) - y(p - dx)) / 0.02f, 1.0f,
                                                             -(y(p + dz) - y(p - dz)) / 0.02f));
                const glm::vec3 sobre(p.x, y(p), p.y);
                // Met within 0.5 m coming in from 0.5 m out: above the top of the boarding.
                const rayos::Golpe h = r.lanzar(sobre + 0.5f * n, -n);
                visto[(j + N) * LADO + i + N] = h.fuente >= 0 && h.t < 0.5f;
            }
        int calvas = 0;
        for (int j = -N; j <= N; ++j)
            for (int i = -N; i <= N; ++i) {
                if (visto[(j + N) * LADO + i + N] != 0) continue;
                bool cerca = false;
                for (int b = -3; b <= 3; ++b)
                    for (int a = -3; a <= 3; ++a) {
                        const int x = i + a, z = j + b;
                        if (a * a + b * b <= 9 && x >= -N && x <= N && z >= -N && z <= N)
                            cerca = cerca || visto[(z + N) * LADO + x + N] == 1;
                    }
                calvas += !cerca;
            }
        EXPECT_EQ(calvas, 0) << pendiente;
    }
}

} // namespace
} // namespace tejados
