#include "motor/sombras.hpp"

#include <cmath>
#include <cstring>
#include <glm/mat4x4.hpp>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace motor::sombras {
namespace {

constexpr glm::vec3 SOL{-0.5510462f, 0.6427876f, 0.5321392f};
constexpr float ASPECTO = 1.6f;

camara::Camara camara_de(glm::vec3 objetivo) {
    return {objetivo, 20.0f, 30.0f, 35.0f, 50.0f};
}

std::array<bool, 5> banderas(bool a, bool b, bool c, bool d, bool e) {
    return {a, b, c, d, e};
}

bool iguales(const Cascada& a, const Cascada& b) {
    return std::memcmp(&a, &b, sizeof(Cascada)) == 0;
}

TEST(Sombras, LaPrimeraVezAjustaLasCincoYLuegoLasConserva) {
    Sombras s;
    EXPECT_EQ(s.ajustar(camara_de({0, 0, 0}), SOL, ASPECTO), banderas(1, 1, 1, 1, 1));
    const Sombras antes = s;
    EXPECT_EQ(s.ajustar(camara_de({0, 0, 0}), SOL, ASPECTO), banderas(0, 0, 0, 0, 0));
    for (std::size_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(s.cascadas[i]);
        EXPECT_TRUE(iguales(*s.cascadas[i], *antes.cascadas[i]));
        const Cascada& c = *s.cascadas[i];
        EXPECT_EQ(c.texel, 2.0f * c.radio / 4096.0f);
        EXPECT_EQ(c.hondo, c.radio + (c.radio + 100.0f));
        // The sphere reaches beyond the cascade's far distance, less than 1.15 of it further.
        EXPECT_GT(c.radio, 0.0f);
        EXPECT_LT(c.radio, 1.15f * LEJOS[i]);
    }
}

// R ≈ 0.887 f for this camera, so the keep margin 0.15 R is about 0.9, 2.4, 6.7, 18.6 and 53 m.
TEST(Sombras, UnPasoDeDiezMetrosRehaceSoloLasCercanas) {
    Sombras s;
    s.ajustar(camara_de({0, 0, 0}), SOL, ASPECTO);
    const Sombras antes = s;
    EXPECT_EQ(s.ajustar(camara_de({0.5f, 0, 0}), SOL, ASPECTO), banderas(0, 0, 0, 0, 0));
    EXPECT_EQ(s.ajustar(camara_de({10.0f, 0, 0}), SOL, ASPECTO), banderas(1, 1, 1, 0, 0));
    // Kept cascades keep their old sphere and matrix.
    EXPECT_TRUE(iguales(*s.cascadas[3], *antes.cascadas[3]));
    EXPECT_TRUE(iguales(*s.cascadas[4], *antes.cascadas[4]));
    EXPECT_EQ(s.cascadas[0]->centro.x, antes.cascadas[0]->centro.x + 10.0f);
}

TEST(Sombras, ElRadioHaDeSerExactamenteElMismo) {
    Sombras s;
    s.ajustar(camara_de({0, 0, 0}), SOL, ASPECTO);
    camara::Camara otra = camara_de({0, 0, 0});
    otra.campo = 50.001f; // the old spheres still hold the new ones, but the radius moved
    EXPECT_EQ(s.ajustar(otra, SOL, ASPECTO), banderas(1, 1, 1, 1, 1));
    EXPECT_EQ(s.ajustar(otra, SOL, 1.7f), banderas(1, 1, 1, 1, 1));
}

TEST(Sombras, OtroSolLasRehaceTodasYElSolCenitalSigueDefinido) {
    Sombras s;
    s.ajustar(camara_de({0, 0, 0}), SOL, ASPECTO);
    EXPECT_EQ(s.ajustar(camara_de({0, 0, 0}), {-0.5519352f, 0.6422518f, 0.53186476f}, ASPECTO),
              banderas(1, 1, 1, 1, 1));
    EXPECT_EQ(s.ajustar(camara_de({0, 0, 0}), {0, 1, 0}, ASPECTO), banderas(1, 1, 1, 1, 1));
    for (const auto& c : s.cascadas) {
        for (int k = 0; k < 4; ++k)
            for (int f = 0; f < 4; ++f) EXPECT_TRUE(std::isfinite(c->luz[k][f]));
        // The light looks straight down: world y maps to depth only.
        EXPECT_EQ(c->luz[1][0], 0.0f);
        EXPECT_EQ(c->luz[1][1], 0.0f);
    }
}

// Snapped views: a fixed world point keeps its position within a texel (and within a 16-bit depth
// step) when a cascade is refitted elsewhere, so shadows do not shimmer.
TEST(Sombras, LasVistasCaenEnLaRejillaDeTexeles) {
    Sombras a, b;
    a.ajustar(camara_de({0, 0, 0}), SOL, ASPECTO);
    b.ajustar(camara_de({3.37f, 0, -1.91f}), SOL, ASPECTO);
    for (std::size_t i = 0; i < 3; ++i) {
        const glm::vec4 p(a.cascadas[i]->centro + glm::vec3(0.31f, -0.2f, 0.17f), 1.0f);
        const glm::vec4 pa = a.cascadas[i]->luz * p;
        const glm::vec4 pb = b.cascadas[i]->luz * p;
        ASSERT_NE(pa.x, pb.x);
        const auto fraccion = [](float v) { return v - std::floor(v); };
        const auto cerca = [&](float u, float v) {
            const float d = std::abs(fraccion(u) - fraccion(v));
            return std::min(d, 1.0f - d);
        };
        EXPECT_LT(cerca(pa.x * 2048.0f, pb.x * 2048.0f), 0.01f) << i;
        EXPECT_LT(cerca(pa.y * 2048.0f, pb.y * 2048.0f), 0.01f) << i;
        EXPECT_LT(cerca(pa.z * 65536.0f, pb.z * 65536.0f), 0.05f) << i;
        // Depth: 0 at the light's eye, 1 at `hondo`; the scene lies inside.
        EXPECT_GT(pa.z, 0.0f);
        EXPECT_LT(pa.z, 1.0f);
    }
}

TEST(Sombras, EntradasNoFinitasNoRompenNada) {
    Sombras s;
    camara::Camara c = camara_de({0, 0, 0});
    c.campo = NAN;
    s.ajustar(c, SOL, ASPECTO);
    s.ajustar(camara_de({0, 0, 0}), {0, 0, 0}, INFINITY);
    SUCCEED();
}

// The rectangle a layer clears for its casters: texels counted the way the scene's lookup counts
// them (uv = clip × (0.5, −0.5) + 0.5, times the side), snapped outward, widened, clipped.
TEST(Sombras, ElRecuadroCubreLasCajasProyectadas) {
    Sombras s;
    s.ajustar(camara_de({0, 0, 0}), SOL, ASPECTO);
    const Cascada& c = *s.cascadas[1];
    const float n = 4096.0f;
    // Texel coordinates of a world point, as the lookup finds them.
    const auto texel = [&](glm::vec3 p) {
        const glm::vec4 q = c.luz * glm::vec4(p, 1.0f);
        return glm::vec2(q.x * 0.5f + 0.5f, q.y * -0.5f + 0.5f) * n;
    };
    const auto caja = [](glm::vec3 centro, float medio) {
        return Caja{centro - medio, centro + medio};
    };
    const glm::vec3 centro = c.centro;
    const float inf = std::numeric_limits<float>::infinity();
    struct Caso {
        const char* que;
        std::vector<Caja> cajas;
        bool vacio, entero;
    };
    const std::vector<Caso> casos{
        {"nothing", {}, true, false},
        {"an empty box", {Caja{}}, true, false},
        {"beside the layer", {caja(centro + glm::vec3(3.0f * c.radio, 0, 0), 1.0f)}, true, false},
        {"off the middle", {caja(centro + glm::vec3(1.5f, 0.7f, -2.3f), 1.0f)}, false, false},
        {"two apart", {caja(centro - 2.0f, 0.5f), caja(centro + 2.0f, 0.5f)}, false, false},
        {"across an edge", {caja(centro + glm::vec3(c.radio, 0, 0), 2.0f)}, false, false},
        {"over everything", {caja(centro, 3.0f * c.radio)}, false, true},
        {"not finite", {Caja{glm::vec3(-inf), glm::vec3(0.0f)}}, false, true},
    };
    const std::uint32_t m = margen(c.texel);
    EXPECT_EQ(m, 2u * std::uint32_t(std::ceil(PASO_MAXIMO / c.texel)) + 6u);
    for (const Caso& k : casos) {
        const Recuadro r = recuadro(c.luz, k.cajas, n, m);
        EXPECT_EQ(r.vacio(), k.vacio) << k.que;
        if (k.entero) {
            EXPECT_EQ(r, (Recuadro{0, 0, 4096, 4096})) << k.que;
        }
        if (r.vacio() || k.entero) continue;
        EXPECT_TRUE(r.x1 <= 4096 && r.y1 <= 4096) << k.que;
        EXPECT_FALSE(r == (Recuadro{0, 0, 4096, 4096})) << k.que;
        // Every corner inside, at least the margin away from an edge the layer does not clip.
        for (const Caja& b : k.cajas) {
            for (int e = 0; e < 8; ++e) {
                const glm::vec3 p((e & 1) ? b.hi.x : b.lo.x, (e & 2) ? b.hi.y : b.lo.y,
                                  (e & 4) ? b.hi.z : b.lo.z);
                const glm::vec2 t = texel(p);
                const auto dentro = [&](float v, std::uint32_t a, std::uint32_t z) {
                    return (a == 0 || v - float(m) >= float(a)) &&
                           (z == 4096 || v + float(m) <= float(z));
                };
                EXPECT_TRUE(dentro(t.x, r.x0, r.x1) && dentro(t.y, r.y0, r.y1))
                    << k.que << ": " << t.x << ", " << t.y;
            }
        }
    }
    // A box beside the layer adds nothing to one over it.
    const Caja junto = caja(centro + glm::vec3(1.5f, 0.7f, -2.3f), 1.0f);
    const Caja lejos = caja(centro + glm::vec3(3.0f * c.radio, 0, 0), 1.0f);
    EXPECT_EQ(recuadro(c.luz, std::vector<Caja>{junto, lejos}, n, m),
              recuadro(c.luz, std::vector<Caja>{junto}, n, m));
}

} // namespace
} // namespace motor::sombras
