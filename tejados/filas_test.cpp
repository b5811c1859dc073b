#include "motor/mates.hpp"
#include "tejados/cubierta.hpp"
#include "tejados/plantas_test.hpp"

#include <cmath>
#include <cstring>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <map>

namespace tejados {
namespace {

using plantas::Poligono;
using Banderas = std::vector<std::uint8_t>;

// A pitched cover at 40°, walls 0.5 thick, overhang 0.4, base 3; corners flagged unless `redonda`.
Cubierta tejado(const Poligono& p, const Banderas& pinones = {}, bool redonda = false) {
    const Banderas esquinas(p.size(), redonda ? 0 : 1);
    return Cubierta::alzada_con_vuelo(p, esquinas, pinones, 2, 3.0f, 0.5f, 40.0f, 0.0f, 0.4f)
        .con_semilla(77);
}

TEST(Apice, SoloDondeElTejadoAcabaEnPunta) {
    // A hip roof and a gabled roof end in ridges; a square pyramid and a round tower in a point.
    EXPECT_FALSE(tejado(plantas::rectangulo(0, 0, 10, 6)).apice());
    EXPECT_FALSE(tejado(plantas::rectangulo(0, 0, 10, 6), {0, 1, 0, 1}).apice());

    const Cubierta piramide = tejado(plantas::rectangulo(0, 0, 6, 6));
    const auto a = piramide.apice();
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->punto.x, 3.0f, 1e-3f);
    EXPECT_NEAR(a->punto.y, 3.0f, 1e-3f);
    EXPECT_FLOAT_EQ(a->tiempo, piramide.esqueleto.tiempo_final);

    const Cubierta torre = tejado(plantas::regular(24, 3.0f), {}, true);
    ASSERT_TRUE(torre.apice());
    EXPECT_LT(glm::length(torre.apice()->punto), 1e-2f);
}

TEST(Apice, LaMasAltaYDeIgualesLaUltima) {
    Cubierta c = tejado(plantas::rectangulo(0, 0, 6, 6));
    const float t = c.esqueleto.tiempo_final;
    c.esqueleto.cumbreras = {{0, 1, {1, 1}, {1.2f, 1}, t}};
    c.esqueleto.conos.clear();
    // Below the top; next to a ridge end; two equal tops, the later wins.
    c.esqueleto.puntas = {{{5, 5}, t - 0.01f}, {{1.1f, 1.2f}, t}, {{3, 3}, t}, {{4, 2}, t}};
    ASSERT_TRUE(c.apice());
    EXPECT_EQ(c.apice()->punto, glm::vec2(4, 2));
    c.esqueleto.puntas.resize(2);
    EXPECT_FALSE(c.apice());
    // A cone tip ends in a point even next to a ridge end.
    c.esqueleto.conos = {{{1.1f, 1.2f}, t}};
    ASSERT_TRUE(c.apice());
    EXPECT_EQ(c.apice()->punto, glm::vec2(1.1f, 1.2f));
}

TEST(Vertice, CincoCentimetrosSobreLaSuperficieEnEscuadra) {
    const Cubierta c = tejado(plantas::rectangulo(0, 0, 10, 6));
    for (const glm::vec2 p : {glm::vec2(5, 1), glm::vec2(2, 2.5f), glm::vec2(5, 2.9f)}) {
        const float t = *c.esqueleto.tiempo(p);
        const glm::vec3 v = c.vertice(p.x, p.y, t);
        EXPECT_EQ(v.x, p.x);
        EXPECT_EQ(v.z, p.y);
        // 0.05 square to a slope of about 40° is 0.05 / cos 40° vertically.
        const float sobre = v.y - *c.altura(p.x, p.y);
        EXPECT_GT(sobre, 0.05f);
        EXPECT_LT(sobre, 0.05f / std::cos(0.75f));
    }
    // Off the profile's ends the lookups clamp; no sag grid: 5 cm over the base.
    Cubierta vacia;
    EXPECT_EQ(vacia.vertice(1, 2, 7).y, 0.05f);
}

TEST(Perfil, DistanciaYTiempoSonInversos) {
    const Cubierta c = tejado(plantas::rectangulo(0, 0, 10, 6));
    const Perfil& p = c.perfil;
    EXPECT_NEAR(p.distancia(c.esqueleto.tiempo_final), 0.0f, 1e-5f);
    for (const float t : {-0.9f, -0.25f, 0.0f, 1.3f, 2.9f}) {
        EXPECT_NEAR(p.tiempo_a(p.distancia(t)), t, 1e-4f) << t;
    }
    // Beyond the top the distance goes on, negative; beyond the start it extrapolates.
    EXPECT_LT(p.distancia(c.esqueleto.tiempo_final + 0.1f), 0.0f);
    EXPECT_GT(p.distancia(p.inicio - 0.1f), p.largos[0]);
    EXPECT_TRUE(std::isfinite(p.tiempo_a(std::nanf(""))));
}

} // namespace
} // namespace tejados

namespace tejados {
namespace {

constexpr Paleta GRIS{glm::vec3(0.1f), glm::vec3(0.12f), glm::vec3(0.09f)};

std::vector<motor::piezas::Pieza> pizarras(const Cubierta& c, std::uint64_t semilla = 11) {
    std::vector<motor::piezas::Pieza> p;
    c.filas(p, semilla, 8, GRIS);
    return p;
}

TEST(Filas, DelAleroALaCumbreraCadaDiecinueveCentimetros) {
    for (const Cubierta& c : {tejado(plantas::rectangulo(0, 0, 10, 6)),
                              tejado(plantas::rectangulo(0, 0, 10, 6), {0, 1, 0, 1})}) {
        const std::vector<Fila> f = c.lista_filas(5);
        ASSERT_GT(f.size(), 20u);
        EXPECT_TRUE(f[0].alero);
        EXPECT_EQ(f[0].largo, 0.26999998f);
        EXPECT_EQ(f[0].alza, 0.0f);
        EXPECT_EQ(f[1].distancia, f[0].distancia);
        EXPECT_NEAR(f[0].distancia, c.perfil.distancia(-0.65f) + 0.03f, 1e-5f);
        for (std::size_t k = 1; k < f.size(); ++k) {
            EXPECT_EQ(f[k].escala, 1.0f);
            EXPECT_FALSE(f[k].alero || f[k].cima);
            EXPECT_LE(f[k].largo, f[k].distancia + 0.03f);
            if (k >= 2) {
                const float paso = f[k - 1].distancia - f[k].distancia;
                EXPECT_GE(paso, 0.1767f);
                EXPECT_LE(paso, 0.2033f);
            }
        }
        EXPECT_GE(f.back().distancia, 0.14f);
        EXPECT_LT(f.back().distancia, 0.14f + 0.2033f);
    }
}

TEST(Filas, HaciaUnApiceMenguanYAcabanEnUnaCaperuza) {
    const Cubierta c = tejado(plantas::regular(24, 3.0f), {}, true);
    const std::vector<Fila> f = c.lista_filas(5);
    ASSERT_GT(f.size(), 5u);
    EXPECT_TRUE(f.back().cima);
    EXPECT_EQ(f.back().largo, f.back().distancia);
    EXPECT_LT(f.back().distancia, 0.19f * f.back().escala * 1.5f);
    for (std::size_t k = 1; k + 1 < f.size(); ++k) {
        EXPECT_FALSE(f[k].cima);
        EXPECT_NEAR(f[k].escala, escala_de_fila(f[k].distancia, true), 1e-6f);
        EXPECT_LE(f[k].escala, f[k - 1].escala);
        if (f[k].distancia > 1.3f) {
            EXPECT_EQ(f[k].escala, 1.0f);
        }
    }
    EXPECT_LT(f[f.size() - 2].escala, 0.7f);
}

TEST(Tiras, SeCortanEnEsquinasHastialesYLimas) {
    // Gabled 10 × 6: at mid height, one strip per sloped side, running 2 cm past both gables.
    const Cubierta hastial = tejado(plantas::rectangulo(0, 0, 10, 6), {0, 1, 0, 1});
    std::vector<Tira> t = hastial.tiras(1.5f);
    ASSERT_EQ(t.size(), 2u);
    for (const Tira& s : t) {
        EXPECT_FALSE(s.cerrada);
        EXPECT_EQ(s.margenes, std::make_pair(0.02f, 0.02f));
        ASSERT_EQ(s.puntos.size(), 2u);
        EXPECT_NEAR(std::fabs(s.puntos[1].x - s.puntos[0].x), 10.0f + 2 * 0.65f, 1e-3f);
        EXPECT_NEAR(s.largo(), 11.3f, 1e-3f);
    }
    // Before the walls (negative time) the first stage is extended outwards.
    EXPECT_NEAR(hastial.tiras(-0.5f)[0].puntos[0].y, -0.5f, 1e-4f);

    // Hipped: four strips that stop at the hips.
    const std::vector<Tira> limas = tejado(plantas::rectangulo(0, 0, 10, 6)).tiras(1.0f);
    ASSERT_EQ(limas.size(), 4u);
    for (const Tira& s : limas) EXPECT_EQ(s.margenes, std::make_pair(0.0f, 0.0f));

    // An L: the strips meeting at its inner corner run 15 cm into the valley.
    const Cubierta ele = tejado({{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 8}, {0, 8}});
    int valles = 0;
    for (const Tira& s : ele.tiras(0.5f)) {
        valles += (s.margenes.first == 0.15f) + (s.margenes.second == 0.15f);
    }
    EXPECT_EQ(valles, 2);

    // A round tower: one closed ring, its first point repeated.
    const std::vector<Tira> torre = tejado(plantas::regular(24, 3.0f), {}, true).tiras(1.0f);
    ASSERT_EQ(torre.size(), 1u);
    EXPECT_TRUE(torre[0].cerrada);
    EXPECT_EQ(torre[0].puntos.front(), torre[0].puntos.back());
    EXPECT_EQ(torre[0].puntos.size(), 25u);
}

TEST(Tiras, PuntoALoLargo) {
    Tira abierta;
    abierta.puntos = {{0, 0}, {2, 0}, {2, 3}};
    abierta.largos = {0, 2, 5};
    Tira cerrada = abierta;
    cerrada.puntos.push_back({0, 0});
    cerrada.largos.push_back(5.0f + std::sqrt(13.0f));
    cerrada.cerrada = true;
    const float l = cerrada.largo();
    struct Caso {
        const Tira* tira;
        float s;
        glm::vec2 punto;
    };
    const Caso casos[] = {
        {&abierta, 1.0f, {1, 0}},     {&abierta, 2.0f, {2, 0}},
        {&abierta, 3.5f, {2, 1.5f}},  {&abierta, -1.0f, {-1, 0}}, // before the start
        {&abierta, 6.0f, {2, 4}},                                 // past the end
        {&cerrada, l + 1.0f, {1, 0}}, {&cerrada, -l + 3.5f, {2, 1.5f}},
        {&cerrada, 2.0f * l, {0, 0}},
    };
    for (const Caso& c : casos) {
        const glm::vec2 p = c.tira->en(c.s);
        EXPECT_NEAR(p.x, c.punto.x, 1e-4f) << c.s;
        EXPECT_NEAR(p.y, c.punto.y, 1e-4f) << c.s;
    }
    EXPECT_EQ(Tira{}.en(3.0f), glm::vec2(0.0f));
}

Tira recta(float largo) {
    Tira t;
    t.puntos = {{0, 0}, {largo, 0}};
    t.largos = {0, largo};
    return t;
}

TEST(Ranuras, LasJuntasCercanasEmpujanElFinalTresVecesComoMucho) {
    const Tira t = recta(6.0f);
    // Joints every 5 cm along the strip: every end conflicts, and is moved three times.
    std::vector<glm::vec2> juntas;
    for (int i = -10; i < 200; ++i) juntas.push_back({0.05f * static_cast<float>(i), 0.1f});
    muros::azar::Azar a = muros::azar::Azar::nuevo(4), b = a;
    const std::vector<Ranura> r = ranuras(a, t, juntas, 1.0f);
    b.unidad();
    b.unidad(); // the first slot, clipped at the start
    ASSERT_GT(r.size(), 5u);
    for (std::size_t i = 1; i + 1 < r.size(); ++i) {
        EXPECT_NEAR(r[i].b - r[i].a, 0.3f * b.entre(0.66f, 1.22f) + 0.21f, 1e-4f);
        EXPECT_EQ(r[i].a, r[i - 1].b);
    }
    // Joints far across the strip (beyond 0.5 m) move nothing; the slots tile the strip.
    juntas.assign({{1.0f, 0.6f}, {2.0f, -0.6f}});
    a = muros::azar::Azar::nuevo(4);
    b = a;
    const std::vector<Ranura> libres = ranuras(a, t, juntas, 1.0f);
    const std::vector<Ranura> sin = ranuras(b, t, {}, 1.0f);
    EXPECT_EQ(libres, sin);
    EXPECT_EQ(sin.front().a, 0.0f);
    EXPECT_GE(sin.back().b, 6.0f - 0.04f);
    for (const Ranura& s : sin) EXPECT_GE(s.b - s.a, 0.06f);
    // Margins let the slots run past the ends.
    Tira m = t;
    m.margenes = {0.15f, 0.02f};
    a = muros::azar::Azar::nuevo(4);
    const std::vector<Ranura> fuera = ranuras(a, m, {}, 1.0f);
    EXPECT_EQ(fuera.front().a, -0.15f);
    EXPECT_LE(fuera.back().b, 6.02f);
}

Tira circulo(float radio, int lados) {
    Tira t;
    t.cerrada = true;
    for (int i = 0; i <= lados; ++i) {
        const float a =
            2.0f * plantas::PI * static_cast<float>(i % lados) / static_cast<float>(lados);
        t.puntos.push_back(radio * glm::vec2(std::cos(a), std::sin(a)));
        t.largos.push_back(i == 0 ? 0.0f
                                  : t.largos.back() + glm::distance(t.puntos[i - 1], t.puntos[i]));
    }
    return t;
}

TEST(Anillo, EmpiezaEntreJuntasYLasEsquiva) {
    const Tira t = circulo(2.0f, 40);
    const float l = t.largo();
    // No joints: c = round(L / x) equal slots from L·u, one draw per interior boundary, each
    // boundary a quarter slot after its nominal place.
    muros::azar::Azar a = muros::azar::Azar::nuevo(8), b = a;
    const std::vector<Ranura> r = Cubierta::anillo(a, t, {}, 0.3f);
    const auto c = static_cast<std::size_t>(std::lround(l / 0.3f));
    ASSERT_EQ(r.size(), c);
    const float d = l / static_cast<float>(c);
    const float inicio = l * b.unidad();
    EXPECT_EQ(r[0].a, inicio);
    EXPECT_NEAR(r.back().b, inicio + l, 1e-4f);
    for (std::size_t i = 1; i < c; ++i) {
        const float p0 = inicio + d * (static_cast<float>(i) + 0.12f * b.unidad() - 0.06f);
        EXPECT_NEAR(r[i].a, p0 + 0.25f * d, 1e-4f);
        EXPECT_EQ(r[i].a, r[i - 1].b);
    }
    EXPECT_EQ(a.estado, b.estado);

    // The joints of the course below: the ring starts mid-gap and no boundary lands on a joint.
    std::vector<glm::vec2> juntas;
    for (std::size_t i = 0; i < r.size(); ++i) juntas.push_back(t.en(r[i].b));
    juntas.push_back({40.0f, 0.0f}); // too far from the ring to count
    const std::vector<Ranura> s = Cubierta::anillo(a, t, juntas, 0.3f);
    for (const Ranura& x : s) {
        for (const Ranura& y : r) {
            const float e = motor::mates::resto(x.b - y.b, l);
            EXPECT_GT(std::min(e, l - e), 0.05f * d);
        }
    }
}

// Sample points of the roof surface, every 0.1 m in plan, between the eaves and `hasta` in skeleton
// time, not covered by the footprint of any slate grown by `holgura` (in the slate's plane).
std::vector<glm::vec3> huecos(const Cubierta& c, const std::vector<motor::piezas::Pieza>& p,
                              float hasta, float holgura) {
    std::map<std::pair<int, int>, std::vector<std::size_t>> celdas;
    const auto celda = [](float x, float z) {
        return std::make_pair(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(z)));
    };
    for (std::size_t i = 0; i < p.size(); ++i) {
        celdas[celda(p[i].posicion.x, p[i].posicion.z)].push_back(i);
    }
    std::vector<glm::vec3> r;
    const std::vector<glm::vec2> fuera = c.contorno(c.mitad + c.vuelo);
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const glm::vec2 q : fuera) {
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    for (float x = lo.x; x <= hi.x; x += 0.1f) {
        for (float z = lo.y; z <= hi.y; z += 0.1f) {
            const std::optional<float> t = c.esqueleto.tiempo(x, z);
            if (!t || *t < -(c.mitad + c.vuelo) + 0.05f || *t > hasta) continue;
            const glm::vec3 s{x, *c.altura(x, z), z};
            bool cubierto = false;
            const auto [cx, cz] = celda(x, z);
            for (int i = -1; i <= 1 && !cubierto; ++i) {
                for (int j = -1; j <= 1 && !cubierto; ++j) {
                    const auto it = celdas.find({cx + i, cz + j});
                    if (it == celdas.end()) continue;
                    for (const std::size_t k : it->second) {
                        const glm::vec3 l = glm::inverse(p[k].rotacion) * (s - p[k].posicion);
                        if (std::fabs(l.x) <= p[k].escala.x / 2 + holgura &&
                            std::fabs(l.z) <= p[k].escala.z / 2 + holgura &&
                            std::fabs(l.y) < 0.3f) {
                            cubierto = true;
                            break;
                        }
                    }
                }
            }
            if (!cubierto) r.push_back(s);
        }
    }
    return r;
}

TEST(Filas, CubrenTejadosAHastialYACuatroAguas) {
    // Below the ridge band (which the ridge caps close) every spot of the surface lies under a
    // slate or within a few centimetres of one: no hole is as large as a slate.
    struct Caso {
        const char* nombre;
        Cubierta c;
    };
    const Caso casos[] = {
        {"a dos aguas", tejado(plantas::rectangulo(0, 0, 10, 6), {0, 1, 0, 1})},
        {"a cuatro aguas", tejado(plantas::rectangulo(0, 0, 10, 6))},
        {"L", tejado({{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 8}, {0, 8}})},
    };
    for (const Caso& k : casos) {
        const std::vector<motor::piezas::Pieza> p = pizarras(k.c);
        ASSERT_GT(p.size(), 500u) << k.nombre;
        const std::vector<glm::vec3> grandes =
            huecos(k.c, p, k.c.esqueleto.tiempo_final - 0.15f, 0.06f);
        EXPECT_TRUE(grandes.empty())
            << k.nombre << ": " << grandes.size() << " at (" << (grandes.empty() ? 0 : grandes[0].x)
            << ", " << (grandes.empty() ? 0 : grandes[0].z) << ")";
    }
    // A round tower is closed right up to its tip.
    const Cubierta torre = tejado(plantas::regular(24, 3.0f), {}, true);
    std::vector<motor::piezas::Pieza> p = pizarras(torre);
    EXPECT_TRUE(huecos(torre, p, torre.esqueleto.tiempo_final, 0.06f).empty());
    // The test sees a hole: the slates within 0.4 m of a spot taken out.
    std::erase_if(p, [](const motor::piezas::Pieza& x) {
        return glm::distance(glm::vec2(x.posicion.x, x.posicion.z), glm::vec2(2.0f, 0.0f)) < 0.4f;
    });
    EXPECT_FALSE(huecos(torre, p, torre.esqueleto.tiempo_final, 0.06f).empty());
}

TEST(Filas, TorreRedondaEnAnillosYCaperuza) {
    const Cubierta c = tejado(plantas::regular(24, 3.0f), {}, true);
    const std::vector<Fila> f = c.lista_filas(11);
    for (std::size_t k = 0; k < f.size(); ++k) {
        const float s = f[k].cima ? f[k].distancia : f[k].distancia - f[k].largo / 2;
        const std::vector<Tira> t = c.tiras(c.perfil.tiempo_a(s));
        ASSERT_EQ(t.size(), 1u) << k;
        EXPECT_TRUE(t[0].cerrada);
    }
    const std::vector<motor::piezas::Pieza> p = pizarras(c);
    const std::uint32_t n = 8;
    // The cap slates reach up to the tip; they are the last ones laid, all of the two plain
    // slates of the narrowest taper.
    const glm::vec3 tip =
        c.vertice(c.apice()->punto.x, c.apice()->punto.y, c.esqueleto.tiempo_final);
    std::size_t primera = p.size();
    for (std::size_t i = 0; i < p.size(); ++i) {
        const glm::vec3 arriba =
            p[i].posicion + p[i].rotacion * glm::vec3(0, 0, -p[i].escala.z / 2);
        if (glm::distance(glm::vec2(arriba.x, arriba.z), glm::vec2(tip.x, tip.z)) < 0.02f) {
            primera = std::min(primera, i);
        }
    }
    ASSERT_GE(p.size() - primera, 7u);
    for (std::size_t i = primera; i < p.size(); ++i) {
        EXPECT_TRUE(p[i].variante == 2 * n + 17 || p[i].variante == 2 * n + 19) << p[i].variante;
    }
    // Below, rings of tapered slates; eave slates plain.
    int ahusadas = 0;
    for (std::size_t i = 0; i < primera; ++i) ahusadas += p[i].variante >= 2 * n;
    EXPECT_GT(ahusadas, 20);
}

TEST(Filas, GirosUnitariosYSalidaRepetible) {
    const Cubierta casos[] = {
        tejado(plantas::rectangulo(0, 0, 10, 6), {0, 1, 0, 1}),
        tejado(plantas::rectangulo(0, 0, 6, 6)),
        tejado(plantas::regular(24, 3.0f), {}, true),
        tejado({{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 8}, {0, 8}}),
    };
    for (const Cubierta& c : casos) {
        const std::vector<motor::piezas::Pieza> p = pizarras(c, 3);
        for (const motor::piezas::Pieza& x : p) {
            EXPECT_NEAR(
                glm::length(glm::vec4(x.rotacion.x, x.rotacion.y, x.rotacion.z, x.rotacion.w)),
                1.0f, 1e-5f);
            for (int i = 0; i < 3; ++i) {
                ASSERT_TRUE(std::isfinite(x.posicion[i]) && std::isfinite(x.color[i]));
                ASSERT_GT(x.escala[i], 0.0f);
            }
            ASSERT_LT(x.variante, 2 * 8 + 20);
        }
        const std::vector<motor::piezas::Pieza> q = pizarras(c, 3);
        ASSERT_EQ(p.size(), q.size());
        EXPECT_EQ(std::memcmp(p.data(), q.data(), p.size() * sizeof(p[0])), 0);
        EXPECT_NE(pizarras(c, 4), p);
    }
}

TEST(Filas, PlantasDificilesDanPizarrasFinitas) {
    for (const plantas::Caso& k : plantas::casos_robustez()) {
        const Cubierta c = tejado(k.p);
        const std::vector<motor::piezas::Pieza> p = pizarras(c);
        for (const motor::piezas::Pieza& x : p) {
            for (int i = 0; i < 3; ++i) {
                ASSERT_TRUE(std::isfinite(x.posicion[i]) && std::isfinite(x.escala[i]) &&
                            std::isfinite(x.color[i]))
                    << k.nombre;
            }
            ASSERT_TRUE(std::isfinite(x.rotacion.w)) << k.nombre;
        }
    }
}

} // namespace
} // namespace tejados
