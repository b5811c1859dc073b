#include "motor/camara.hpp"

#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace motor::camara {
namespace {

constexpr float ASPECTO = 1.6f;

Camara inicial() {
    return {{0.0f, 0.0f, 0.0f}, 18.0f, 35.0f, 28.0f, 35.0f};
}

void espera_cerca(glm::vec3 a, glm::vec3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Camara, OjoYDireccionSiguenRumboYElevacion) {
    struct Caso {
        float rumbo, elevacion;
        glm::vec3 ojo;
    };
    const float c45 = std::sqrt(0.5f);
    for (const Caso& c :
         {Caso{0, 0, {0, 0, 10}}, Caso{90, 0, {10, 0, 0}}, Caso{180, 45, {0, 10 * c45, -10 * c45}},
          Caso{270, 60, {-5, 10 * std::sqrt(0.75f), 0}}}) {
        const Camara cam{{1, 2, 3}, 10.0f, c.rumbo, c.elevacion, 35.0f};
        espera_cerca(cam.ojo(), glm::vec3(1, 2, 3) + c.ojo, 1e-4f);
        espera_cerca(cam.direccion(), glm::normalize(cam.objetivo - cam.ojo()), 1e-5f);
    }
}

TEST(Camara, ProyeccionConProfundidadInvertidaInfinita) {
    const Camara cam = inicial();
    const glm::mat4 vp = cam.vista_proyeccion(ASPECTO);
    // The target projects to the centre; a point on the near plane to depth 1; farther points
    // fall towards 0 without reaching it.
    const glm::vec4 centro = vp * glm::vec4(cam.objetivo, 1.0f);
    EXPECT_NEAR(centro.x / centro.w, 0.0f, 1e-5f);
    EXPECT_NEAR(centro.y / centro.w, 0.0f, 1e-5f);
    EXPECT_NEAR(centro.z / centro.w, 0.05f / 18.0f, 1e-6f);
    const glm::vec4 cerca = vp * glm::vec4(cam.ojo() + cam.direccion() * 0.05f, 1.0f);
    EXPECT_NEAR(cerca.z / cerca.w, 1.0f, 1e-3f);
    const glm::vec4 lejos = vp * glm::vec4(cam.ojo() + cam.direccion() * 1e6f, 1.0f);
    EXPECT_GT(lejos.z / lejos.w, 0.0f);
    EXPECT_LT(lejos.z / lejos.w, 1e-6f);
    // Up on the screen is up in the world; right is right of the view.
    const glm::vec2 arriba = *cam.a_pantalla(cam.objetivo + glm::vec3(0, 1, 0), ASPECTO);
    EXPECT_GT(arriba.y, 0.0f);
    const glm::vec3 derecha = glm::normalize(glm::cross(cam.direccion(), glm::vec3(0, 1, 0)));
    EXPECT_GT(cam.a_pantalla(cam.objetivo + derecha, ASPECTO)->x, 0.0f);
}

TEST(Camara, RayoDelCentroYPuntosDePantalla) {
    const Camara cam = inicial();
    const Rayo r = cam.rayo({0.0f, 0.0f}, ASPECTO);
    espera_cerca(r.direccion, cam.direccion(), 1e-4f);
    espera_cerca(r.origen, cam.ojo() + cam.direccion() * 0.05f, 2e-3f);
    // The centre ray meets the ground at the target (which lies on the ground).
    espera_cerca(*cam.sobre_el_suelo({0.0f, 0.0f}, ASPECTO), cam.objetivo, 2e-3f);
    // A ground point off centre goes to the screen and comes back.
    const glm::vec3 p(2.0f, 0.0f, -1.5f);
    const glm::vec2 s = *cam.a_pantalla(p, ASPECTO);
    espera_cerca(*cam.sobre_el_suelo(s, ASPECTO), p, 2e-3f);
    // Above the horizon there is no ground; behind the eye there is no screen point.
    Camara baja = cam;
    baja.elevacion = 5.0f;
    EXPECT_TRUE(baja.sobre_el_suelo({0.0f, -0.5f}, ASPECTO));
    EXPECT_FALSE(baja.sobre_el_suelo({0.0f, 0.9f}, ASPECTO));
    EXPECT_FALSE(cam.a_pantalla(cam.ojo() - cam.direccion() * 3.0f, ASPECTO));
    EXPECT_FALSE(cam.a_pantalla(cam.ojo(), ASPECTO));
}

TEST(Camara, OrbitaConservaElPivoteEnPantalla) {
    Camara cam = inicial();
    const glm::vec3 pivote(3.0f, 0.5f, -2.0f);
    const glm::vec2 antes = *cam.a_pantalla(pivote, ASPECTO);
    cam.orbitar_en(pivote, 40.0f, 12.0f);
    EXPECT_FLOAT_EQ(cam.rumbo, 75.0f);
    EXPECT_FLOAT_EQ(cam.elevacion, 40.0f);
    EXPECT_FLOAT_EQ(cam.distancia, 18.0f);
    const glm::vec2 despues = *cam.a_pantalla(pivote, ASPECTO);
    EXPECT_NEAR(despues.x, antes.x, 1e-4f);
    EXPECT_NEAR(despues.y, antes.y, 1e-4f);
}

TEST(Camara, OrbitaLimitaElevacionYEnvuelveRumbo) {
    struct Caso {
        float rumbo, elevacion, d_rumbo, d_elevacion, rumbo_final, elevacion_final;
    };
    for (const Caso& c :
         {Caso{35, 28, 0, 67, 35, 89}, Caso{35, 28, 0, -28, 35, 2}, Caso{350, 28, 20, 0, 10, 28},
          Caso{5, 28, -20, 0, 345, 28}, Caso{10, 28, -720, 0, 10, 28}}) {
        Camara cam{{0, 0, 0}, 18.0f, c.rumbo, c.elevacion, 35.0f};
        cam.orbitar_en(cam.objetivo, c.d_rumbo, c.d_elevacion);
        EXPECT_NEAR(cam.rumbo, c.rumbo_final, 1e-3f);
        EXPECT_FLOAT_EQ(cam.elevacion, c.elevacion_final);
        EXPECT_GE(cam.rumbo, 0.0f);
        EXPECT_LT(cam.rumbo, 360.0f);
    }
    // A tiny negative turn from 0 must not land on 360.
    Camara cam = inicial();
    cam.rumbo = 0.0f;
    cam.orbitar_en(cam.objetivo, -1e-6f, 0.0f);
    EXPECT_LT(cam.rumbo, 360.0f);
}

TEST(Camara, OrbitaQueHundiriaElOjoSoloGira) {
    // Lowering the view about a pivot above and beyond the target would swing the eye underground.
    Camara cam{{0, 0, 0}, 10.0f, 0.0f, 4.0f, 35.0f};
    const float altura = cam.ojo().y;
    const glm::vec3 pivote(0.0f, 10.0f, -20.0f);
    cam.orbitar_en(pivote, 30.0f, -2.0f);
    EXPECT_FLOAT_EQ(cam.elevacion, 4.0f);
    EXPECT_FLOAT_EQ(cam.rumbo, 30.0f);
    EXPECT_NEAR(cam.objetivo.y, 0.0f, 1e-5f);
    EXPECT_NEAR(cam.ojo().y, altura, 1e-5f);
    // The turn is about the pivot: the target keeps its horizontal distance from it.
    EXPECT_NEAR(glm::length(glm::vec2(cam.objetivo.x, cam.objetivo.z + 20.0f)), 20.0f, 1e-4f);
}

TEST(Camara, AcercarRespetaLosLimites) {
    const glm::vec3 dir(0.0f, 0.0f, -1.0f);
    struct Caso {
        float distancia_al_punto, factor, esperada;
    };
    for (const Caso& c : {Caso{2.0f, 0.1f, 0.5f}, Caso{0.3f, 0.5f, 0.3f}, Caso{0.3f, 2.0f, 0.6f},
                          Caso{10.0f, 0.5f, 5.0f}, Caso{500.0f, 2.0f, 600.0f},
                          Caso{700.0f, 2.0f, 700.0f}, Caso{700.0f, 0.5f, 350.0f}}) {
        Camara cam{{0, 0, 0}, 20.0f, 0.0f, 2.0f, 35.0f};
        const glm::vec3 p = cam.ojo() + dir * c.distancia_al_punto;
        cam.acercar_a(p, c.factor);
        EXPECT_NEAR(glm::length(cam.ojo() - p), c.esperada, c.esperada * 1e-4f)
            << c.distancia_al_punto << " × " << c.factor;
        EXPECT_EQ(cam.rumbo, 0.0f);
        EXPECT_EQ(cam.elevacion, 2.0f);
    }
    // About the eye itself nothing happens.
    Camara cam = inicial();
    const Camara antes = cam;
    cam.acercar_a(cam.ojo(), 3.0f);
    EXPECT_EQ(cam.objetivo, antes.objetivo);
    EXPECT_EQ(cam.distancia, antes.distancia);
}

TEST(Camara, AcercarMantieneElPuntoEnPantalla) {
    Camara cam = inicial();
    const glm::vec3 p(1.0f, 0.0f, 2.0f);
    const glm::vec2 antes = *cam.a_pantalla(p, ASPECTO);
    cam.acercar_a(p, 0.5f);
    const glm::vec2 despues = *cam.a_pantalla(p, ASPECTO);
    EXPECT_NEAR(despues.x, antes.x, 1e-4f);
    EXPECT_NEAR(despues.y, antes.y, 1e-4f);
    EXPECT_FLOAT_EQ(cam.distancia, 9.0f);
}

TEST(Camara, AlejarDesdeDebajoNoHundeElOjo) {
    // The eye, 0.34 m high, looks at a point 5 m up: a tenfold zoom out about it would push the
    // eye far underground; it stops at 0.3 m.
    Camara cam{{0, 0.2f, 0}, 4.0f, 0.0f, 2.0f, 35.0f};
    const glm::vec3 p(0.0f, 5.0f, -3.0f);
    ASSERT_GT(cam.ojo().y, 0.3f);
    cam.acercar_a(p, 10.0f);
    EXPECT_NEAR(cam.ojo().y, 0.3f, 1e-4f);
}

TEST(Camara, DesplazarDevuelveElPuntoBajoElRayo) {
    Camara cam = inicial();
    const glm::vec3 agarrado = *cam.sobre_el_suelo({0.3f, -0.2f}, ASPECTO);
    const Rayo ahora = cam.rayo({-0.1f, 0.25f}, ASPECTO);
    cam.desplazar(agarrado, ahora.origen, ahora.direccion);
    // The same pointer position now sees the grabbed point again.
    espera_cerca(*cam.sobre_el_suelo({-0.1f, 0.25f}, ASPECTO), agarrado, 2e-3f);
    EXPECT_FLOAT_EQ(cam.distancia, 18.0f);
    EXPECT_FLOAT_EQ(cam.objetivo.y, 0.0f);

    // Beyond ±400 m the target stops, in that axis only.
    Camara lejos = inicial();
    lejos.objetivo = {395.0f, 0.0f, 10.0f};
    const glm::vec3 g = lejos.objetivo;
    lejos.desplazar(g, g + glm::vec3(-20.0f, 10.0f, -3.0f), glm::vec3(0.0f, -1.0f, 0.0f));
    EXPECT_FLOAT_EQ(lejos.objetivo.x, 400.0f);
    EXPECT_NEAR(lejos.objetivo.z, 13.0f, 1e-4f);
}

TEST(Camara, PivoteSegunGolpeSueloOPlanoDelObjetivo) {
    Camara cam = inicial();
    const Rayo r = cam.rayo({0.2f, -0.1f}, ASPECTO);
    espera_cerca(cam.pivote(r.origen, r.direccion, 4.0f), r.origen + r.direccion * 4.0f, 1e-5f);
    espera_cerca(cam.pivote(r.origen, r.direccion, std::nullopt),
                 *cam.sobre_el_suelo({0.2f, -0.1f}, ASPECTO), 1e-3f);
    // Looking up, towards the target's plane above the eye.
    Camara alto = cam;
    alto.objetivo.y = 30.0f;
    const glm::vec3 o(0.0f, 1.0f, 0.0f);
    const glm::vec3 d = glm::normalize(glm::vec3(1.0f, 1.0f, 0.0f));
    EXPECT_NEAR(alto.pivote(o, d, std::nullopt).y, 30.0f, 1e-3f);
    // A level ray with no hit gives the point at `distancia`, capped at 4 × the reach.
    const glm::vec3 nivel(1.0f, 0.0f, 0.0f);
    espera_cerca(cam.pivote(o, nivel, std::nullopt), o + nivel * 18.0f, 1e-4f);
    const float tope = 4.0f * cam.ojo().y / std::sin(28.0f * 0.017453292f);
    espera_cerca(cam.pivote(o, nivel, 1000.0f), o + nivel * tope, 1e-2f);
}

TEST(Camara, ReenfocarAceptaORechaza) {
    const Camara base = inicial();
    struct Caso {
        float objetivo_x, nueva;
        bool aceptada;
    };
    for (const Caso& c : {Caso{0, 18.0f * 1.02f, false}, Caso{0, 1000.0f, false},
                          Caso{0, 0.4f, false}, Caso{0, NAN, false}, Caso{398.0f, 9.0f, false},
                          Caso{0, 36.0f, true}, Caso{0, 9.0f, true}}) {
        Camara cam = base;
        cam.objetivo.x = c.objetivo_x;
        const Camara antes = cam;
        EXPECT_EQ(cam.reenfocar(c.nueva), c.aceptada) << c.nueva;
        if (c.aceptada) {
            espera_cerca(cam.ojo(), antes.ojo(), 1e-3f);
            EXPECT_EQ(cam.distancia, c.nueva);
            EXPECT_EQ(cam.rumbo, antes.rumbo);
        } else {
            EXPECT_EQ(cam.objetivo, antes.objetivo);
            EXPECT_EQ(cam.distancia, antes.distancia);
        }
    }
}

} // namespace
} // namespace motor::camara
