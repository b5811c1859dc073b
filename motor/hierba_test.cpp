#include "motor/camara.hpp"
#include "motor/hierba.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace motor::hierba {
namespace {

const glm::vec4 AREA{-100.0f, -100.0f, 100.0f, 100.0f};

// An independent model of the culling: every tile of the meadow, the box's eight corners taken to
// clip space (a box is outside a clip plane when all corners are), the level from its distance
// thresholds 10 × 2^(L / 1.6).
std::array<std::size_t, NIVELES> modelo(const camara::Camara& c, float aspecto, glm::vec4 area) {
    const glm::mat4 vp = c.vista_proyeccion(aspecto);
    const glm::vec3 ojo = c.ojo();
    std::array<std::size_t, NIVELES> n{};
    for (int j = -40; j < 40; ++j)
        for (int i = -40; i < 40; ++i) {
            const float x0 = 4.0f * float(i), z0 = 4.0f * float(j);
            if (x0 + 4.0f <= std::max(ojo.x - 100.0f, area.x) ||
                x0 >= std::min(ojo.x + 100.0f, area.z))
                continue;
            if (z0 + 4.0f <= std::max(ojo.z - 100.0f, area.y) ||
                z0 >= std::min(ojo.z + 100.0f, area.w))
                continue;
            const float bx0 = x0 - 0.7f, bx1 = x0 + 4.7f, bz0 = z0 - 0.7f, bz1 = z0 + 4.7f;
            const float dx = std::max({bx0 - ojo.x, 0.0f, ojo.x - bx1});
            const float dz = std::max({bz0 - ojo.z, 0.0f, ojo.z - bz1});
            const float dy = std::max(ojo.y - 0.45f, 0.0f) + std::max(-ojo.y, 0.0f);
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (d > 100.0f) continue;
            // Per plane: -w <= x, x <= w, -w <= y, y <= w, z <= w.
            std::array<bool, 5> alguno{};
            for (int k = 0; k < 8; ++k) {
                const glm::vec4 q = vp * glm::vec4(k & 1 ? bx1 : bx0, k & 2 ? 0.45f : 0.0f,
                                                   k & 4 ? bz1 : bz0, 1.0f);
                alguno[0] = alguno[0] || q.w + q.x >= 0.0f;
                alguno[1] = alguno[1] || q.w - q.x >= 0.0f;
                alguno[2] = alguno[2] || q.w + q.y >= 0.0f;
                alguno[3] = alguno[3] || q.w - q.y >= 0.0f;
                alguno[4] = alguno[4] || q.w - q.z >= 0.0f;
            }
            if (!(alguno[0] && alguno[1] && alguno[2] && alguno[3] && alguno[4])) continue;
            std::size_t nivel = 0;
            while (nivel < 7 && d >= 10.0f * std::exp2(float(nivel + 1) / 1.6f)) ++nivel;
            ++n[nivel];
        }
    for (std::size_t& c : n) c = std::min(c, MAX_TESELAS);
    return n;
}

std::array<std::size_t, NIVELES> cuentas(const Teselas& t) {
    std::array<std::size_t, NIVELES> n{};
    for (std::size_t l = 0; l < NIVELES; ++l) n[l] = t[l].size();
    return n;
}

TEST(Hierba, TeselasComoElModelo) {
    const struct {
        camara::Camara c;
        float aspecto;
        glm::vec4 area;
    } casos[] = {
        {{{0, 0, 0}, 18, 35, 28, 35}, 1.6f, AREA}, // the starting view
        {{{0, 0, 0}, 18, 35, 28, 35}, 1.6f, {-10, -10, 30, 12}},
        {{{30, 0, -20}, 4, 200, 8, 60}, 1.0f, AREA}, // low, near the ground
        {{{-60, 0, 40}, 60, 300, 60, 45}, 2.0f, AREA},
        {{{0, 0, 0}, 250, 10, 89, 35}, 1.6f, AREA},  // far above: nothing within reach
        {{{95, 0, 95}, 30, 45, 20, 70}, 1.6f, AREA}, // at the corner, looking out
    };
    for (const auto& k : casos) {
        const Teselas t = teselas_visibles(k.c.vista_proyeccion(k.aspecto), k.c.ojo(), k.area);
        EXPECT_EQ(cuentas(t), modelo(k.c, k.aspecto, k.area)) << k.c.distancia << " " << k.c.rumbo;
        for (const auto& lista : t)
            for (std::size_t i = 1; i < lista.size(); ++i) // rows, then columns, ascending
                EXPECT_TRUE(lista[i - 1].y < lista[i].y ||
                            (lista[i - 1].y == lista[i].y && lista[i - 1].x < lista[i].x));
    }
}

TEST(Hierba, VistaInicial) {
    const camara::Camara c{{0, 0, 0}, 18, 35, 28, 35};
    const Teselas t = teselas_visibles(c.vista_proyeccion(1.6f), c.ojo(), AREA);
    std::array<std::uint32_t, NIVELES> n{};
    std::uint32_t candidatas = 0;
    for (std::size_t l = 0; l < NIVELES; ++l) {
        n[l] = std::uint32_t(t[l].size());
        candidatas += n[l] * (2048u >> l);
    }
    EXPECT_GT(n[0], 0u);
    EXPECT_EQ(n[6] + n[7], 0u); // beyond the 100 m reach
    for (const std::uint32_t dibujadas : {0u, 1000u, 262144u, 400000u}) {
        const Recuento r = recuento(n, dibujadas);
        EXPECT_EQ(r.candidatas, candidatas);
        EXPECT_EQ(r.dibujadas, std::min(dibujadas, 262144u));
        EXPECT_EQ(r.briznas, 7 * r.dibujadas);
        EXPECT_EQ(r.triangulos, 35 * r.dibujadas);
    }
}

TEST(Hierba, DistanciaYNivel) {
    // An open frustum (only w >= 0): the eye 2 m up puts its own tile at level 0; an eye more than
    // 100 m outside the meadow lists nothing.
    const glm::mat4 abierto{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}};
    const Teselas t = teselas_visibles(abierto, {2, 2, 2}, AREA);
    std::size_t total = 0;
    for (const auto& l : t) total += l.size();
    EXPECT_GT(total, 0u);
    EXPECT_FALSE(t[0].empty());
    EXPECT_TRUE(teselas_visibles(abierto, {0, 1, 250}, AREA)[0].empty());
}

TEST(Hierba, EntradasMalas) {
    const glm::mat4 abierto{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}};
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        glm::mat4 vp;
        glm::vec3 ojo;
        glm::vec4 area;
    } casos[] = {
        {abierto, {nan, 1, 0}, AREA},
        {abierto, {inf, 1, 0}, AREA},
        {abierto, {0, -inf, 0}, AREA},
        {abierto, {3e9f, 1, 3e9f}, {-1e10f, -1e10f, 1e10f, 1e10f}},
        {abierto, {1e30f, 1, -1e30f}, {-3e38f, -3e38f, 3e38f, 3e38f}},
        {abierto, {0, 1, 0}, {-inf, -inf, inf, inf}},
        {glm::mat4(nan), {0, 1, 0}, AREA},
    };
    for (const auto& k : casos) {
        const Teselas t = teselas_visibles(k.vp, k.ojo, k.area);
        for (const auto& l : t) EXPECT_LE(l.size(), MAX_TESELAS);
    }
    // The huge but finite meadow still lists the tiles round an ordinary eye.
    EXPECT_FALSE(teselas_visibles(abierto, {0, 1, 0}, {-3e38f, -3e38f, 3e38f, 3e38f})[0].empty());
}

TEST(Hierba, IndicesDeUnaMata) {
    const auto s = indices_mata();
    EXPECT_EQ(s[0], 0u);
    EXPECT_EQ(s[2], 3u);
    EXPECT_EQ(s[14], 6u);
    EXPECT_EQ(s[15], 7u);
    EXPECT_EQ(s[104], 48u);
    for (const std::uint32_t v : s) EXPECT_LT(v, 49u);
    // An instance repeats the tuft, each copy on its own 49 vertices.
    const std::vector<std::uint16_t> k = indices_instancia();
    ASSERT_EQ(k.size(), std::size_t{MATAS_INSTANCIA} * INDICES_MATA);
    for (std::size_t i = 0; i < k.size(); ++i)
        ASSERT_EQ(k[i], (i / INDICES_MATA) * VERTICES_MATA + s[i % INDICES_MATA]) << i;
}

} // namespace
} // namespace motor::hierba
