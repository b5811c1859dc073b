#include "casas/casas_test.hpp"
#include "casas/cerrado.hpp"
#include "casas/edificio.hpp"
#include "motor/mates.hpp"
#include "muros/kit.hpp"
#include "tejados/plantas_test.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <variant>

namespace casas::cerrado {
namespace {

struct Fila {
    float alto;
    float k;
    std::vector<std::array<float, 4>> niveles; // vuelo, vuelo_total, base, alto
    float cima;
};

TEST(Corona, TablaDeNiveles) {
    // Values to two decimals; k at 7 m is 0.8371 and its level height 0.8371·1.75 = 1.4650.
    const std::array<Fila, 3> filas{{
        {2.6f, 0.62f, {{0.22f, 0.22f, 0.29f, 1.31f}}, 1.61f},
        {7.0f, 0.84f, {{0.29f, 0.29f, 0.39f, 1.465f}, {0.29f, 0.59f, 1.85f, 1.465f}}, 3.32f},
        {15.0f,
         1.0f,
         {{0.35f, 0.35f, 0.46f, 1.75f}, {0.35f, 0.70f, 2.21f, 1.75f}, {0.5f, 1.2f, 3.96f, 1.9f}},
         5.86f},
    }};
    for (const Fila& f : filas) {
        SCOPED_TRACE(f.alto);
        const Corona c = Corona::de(f.alto);
        EXPECT_NEAR(c.medidas.escala, f.k, 0.005f);
        ASSERT_EQ(c.niveles.size(), f.niveles.size());
        for (std::size_t i = 0; i < f.niveles.size(); ++i) {
            const Nivel& l = c.niveles[i];
            EXPECT_NEAR(l.vuelo, f.niveles[i][0], 0.006f);
            EXPECT_NEAR(l.vuelo_total, f.niveles[i][1], 0.006f);
            EXPECT_NEAR(l.base, f.niveles[i][2], 0.006f);
            EXPECT_NEAR(l.alto, f.niveles[i][3], 0.006f);
            if (i > 0) {
                EXPECT_EQ(l.base, c.niveles[i - 1].base + c.niveles[i - 1].alto);
                EXPECT_GT(l.vuelo_total, c.niveles[i - 1].vuelo_total);
            }
        }
        EXPECT_EQ(c.niveles[0].base, c.medidas.alto_mensulas);
        EXPECT_NEAR(c.cima(), f.cima, 0.006f);
    }

    // The 2.6 m storey, exactly: one two-course corbel table, foot 2·(0.22·0.62) + 0.02 up.
    const Corona c = Corona::de(2.6f);
    ASSERT_TRUE(std::holds_alternative<Mensulas>(c.niveles[0].apoyo));
    EXPECT_EQ(std::get<Mensulas>(c.niveles[0].apoyo).hiladas, 2u);
    EXPECT_EQ(c.niveles[0].base, 2.0f * (0.22f * 0.62f) + 0.02f);
    EXPECT_EQ(c.niveles[0].alto, 0.75f * 1.75f);
    EXPECT_EQ(c.niveles[0].vuelo, 0.62f * 0.35f);
    const Corona alta = Corona::de(40.0f);
    EXPECT_TRUE(std::holds_alternative<Moldura>(alta.niveles[1].apoyo));
    EXPECT_EQ(std::get<Mensulas>(alta.niveles[2].apoyo).hiladas, 3u);
}

TEST(Corona, CuantosNivelesYEscala) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float h;
        std::size_t n;
        float k;
    } casos[] = {{std::nextafter(7.0f, 0.0f), 1,
                  0.62f + 0.38f * ((std::nextafter(7.0f, 0.0f) - 3.0f) / 7.0f)},
                 {7.0f, 2, 0.62f + 0.38f * (4.0f / 7.0f)},
                 {std::nextafter(15.0f, 0.0f), 2, 1.0f},
                 {15.0f, 3, 1.0f},
                 {40.0f, 3, 1.0f},
                 {3.0f, 1, 0.62f},
                 {-5.0f, 1, 0.62f},
                 {10.0f, 2, 1.0f},
                 {nan, 1, 0.62f},
                 {inf, 3, 1.0f},
                 {-inf, 1, 0.62f},
                 {1e30f, 3, 1.0f}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.h);
        const Corona r = Corona::de(c.h);
        EXPECT_EQ(r.niveles.size(), c.n);
        EXPECT_FLOAT_EQ(r.medidas.escala, c.k);
        EXPECT_TRUE(std::isfinite(r.cima()));
    }
}

TEST(Corona, MedidasDeLaCorona) {
    const remate::Medidas m = remate::Medidas::de(2.6f);
    const float s = 0.62f;
    EXPECT_EQ(m.escala, s);
    EXPECT_EQ(m.vuelo, 0.3f * s);
    EXPECT_EQ(m.grueso, 0.27f);
    EXPECT_EQ(m.paso_mensulas, 0.55f * s);
    EXPECT_EQ(m.alto_mensula, 0.22f * s);
    EXPECT_EQ(m.alto_mensulas, 2.0f * (0.22f * s) + 0.02f);
    EXPECT_EQ(m.alto_cornisa, 0.2f * s);
    EXPECT_EQ(m.largo_sillar, 0.4f);
    EXPECT_EQ(m.alto_antepecho, 0.75f * s);
    EXPECT_EQ(m.ancho_merlon, 0.7f * s);
    EXPECT_EQ(m.alto_merlon, 0.7f * s);
    EXPECT_EQ(m.ancho_tronera, 0.45f * s);
    EXPECT_EQ(m.decimo, 0.1f * 0.8f);
    EXPECT_EQ(remate::Medidas::de(12.0f).grueso, 0.35f);
    EXPECT_EQ(remate::Medidas::de(12.0f).largo_sillar, 0.5f);
    EXPECT_EQ(Corona::de(9.0f).medidas, remate::Medidas::de(9.0f));
}

// A square ring of side 4 with unit mitres at the corners' sides: enough of a crown ring for the
// length measure.
struct Cuadrado {
    struct En {
        glm::vec2 punto, inglete, direccion;
    };
    En en(float s) const {
        s = std::fmod(s, 16.0f);
        if (s < 0.0f) s += 16.0f;
        const int lado = static_cast<int>(s / 4.0f) % 4;
        const float t = s - 4.0f * static_cast<float>(lado);
        const glm::vec2 esquinas[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
        const glm::vec2 normales[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        const glm::vec2 a = esquinas[lado], b = esquinas[(lado + 1) % 4];
        const glm::vec2 d = (b - a) / 4.0f;
        return {a + d * t, normales[lado], d};
    }
};

TEST(Corona, LargoALoLargoDelLazo) {
    const Cuadrado q;
    EXPECT_EQ(largo_a(q, 5.0f, 5.0f, 0.3f), 0.0f);
    EXPECT_NEAR(largo_a(q, 0.5f, 3.5f, 0.0f), 3.0f, 1e-5f);
    // Along one side the pushed-out line is as long as the ring line.
    EXPECT_NEAR(largo_a(q, 0.5f, 3.5f, 0.7f), 3.0f, 1e-5f);
    // Across a wrap the arc positions are taken round the ring.
    EXPECT_NEAR(largo_a(q, 15.0f, 17.0f, 0.0f), 2.0f, 1e-4f);
}

// --- the storey ---------------------------------------------------------------------------------

// A building with an enclosed storey and what it hands to the storey, as the building generation
// fills it: the outline moved by the deformation at the wall top, the cover on the storey.
struct Piso_ {
    Edificio edificio;
    tejados::Cubierta cubierta;
    Encargo encargo;
};

Piso_ piso_de(Edificio e, bool revoco = true) {
    e.remate = Remate::Cerrado;
    e.sin_revoco = !revoco;
    Piso_ p{e, e.cubierta_con(2, e.tejado.pendiente), {}};
    const Contorno c = e.contorno();
    const perfil::Deformacion d = e.deformacion();
    for (const glm::vec2 q : c.puntos) {
        const glm::vec3 a{q.x, e.alto, q.y};
        const glm::vec3 m = a + d.mover(std::nullopt, a).first;
        p.encargo.puntos.push_back({m.x, m.z});
    }
    p.encargo.es_esquina = c.es_esquina;
    if (revoco) p.encargo.revoco = color_revoco(e.revoco);
    p.encargo.semilla = e.semilla;
    p.encargo.alto = e.alto;
    return p;
}

// Kept apart from the fixture so that the encargo points at the cover where it lives.
Generado generar_de(Piso_& p) {
    p.encargo.cubierta = &p.cubierta;
    return generar(p.encargo);
}

// The levels of a storey as the generation lays them, for the window checks.
std::vector<Piso> pisos_de(const Corona& c, float alto) {
    std::vector<Piso> r;
    float debajo = 0.0f;
    for (std::size_t i = 0; i < c.niveles.size(); ++i) {
        const Nivel& n = c.niveles[i];
        Piso p;
        p.indice = i;
        p.k = c.medidas.escala;
        p.o = 0.25f + debajo;
        p.fuera = 0.25f + n.vuelo_total;
        p.dentro = p.fuera - std::max(n.vuelo + 0.1f, 0.35f);
        p.y0 = alto + n.base;
        p.y1 = p.y0 + n.alto;
        p.tope = p.y1 - 0.18f;
        if (i + 1 < c.niveles.size()) {
            const Apoyo& s = c.niveles[i + 1].apoyo;
            const float k = p.k;
            const float apoyo = std::holds_alternative<Moldura>(s)   ? 0.39f * k
                                : std::get<Mensulas>(s).hiladas == 2 ? c.medidas.alto_mensulas
                                                                     : 3 * 0.18f * k + 2 * 0.02f;
            p.tope = p.y1 - apoyo - 0.08f;
        }
        r.push_back(p);
        debajo = n.vuelo_total;
    }
    return r;
}

// FNV-1a over the bytes of a storey's output.
std::uint64_t huella(const Generado& g) {
    std::uint64_t h = 1469598103934665603ull;
    const auto mezclar = [&](const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    for (const motor::piezas::Pieza& p : g.piedras) {
        mezclar(&p.variante, sizeof p.variante);
        mezclar(&p.posicion, sizeof p.posicion);
        mezclar(&p.escala, sizeof p.escala);
        mezclar(&p.rotacion, sizeof p.rotacion);
        mezclar(&p.color, sizeof p.color);
    }
    mezclar(g.malla.vertices.data(), g.malla.vertices.size() * sizeof(motor::malla::Vertice));
    mezclar(g.malla.indices.data(), g.malla.indices.size() * sizeof(std::uint32_t));
    for (const motor::piezas::Pieza& p : g.carpinteria.piezas)
        mezclar(&p.posicion, sizeof p.posicion);
    for (const motor::piezas::Pieza& p : g.tejado.piezas) mezclar(&p.posicion, sizeof p.posicion);
    mezclar(&g.buhardillas, sizeof g.buhardillas);
    return h;
}

TEST(Cerrado, SinAnilloOAltoImposibleNadaSeConstruye) {
    Piso_ base = piso_de(prueba::casa_10x6());
    std::vector<Encargo> malos;
    Encargo dos = base.encargo;
    dos.puntos.resize(2);
    malos.push_back(dos);
    Encargo chico = base.encargo;
    chico.puntos = {{0.0f, 0.0f}, {0.25f, 0.0f}, {0.25f, 0.25f}}; // a ring of 1 m or less
    malos.push_back(chico);
    for (const float x : prueba::hostiles()) {
        if (x == 0.0f) continue;
        Encargo e = base.encargo;
        e.alto = x;
        malos.push_back(e);
        e = base.encargo;
        e.grosor = x;
        malos.push_back(e);
        e = base.encargo;
        e.puntos[1].x = x;
        malos.push_back(e);
    }
    for (std::size_t i = 0; i < malos.size(); ++i) {
        Encargo& e = malos[i];
        SCOPED_TRACE(i);
        e.cubierta = &base.cubierta;
        const Generado g = generar(e);
        EXPECT_TRUE(g.vacio());
        EXPECT_EQ(g.buhardillas, 0u);
    }
    // Without a cover the storey stands but has no dormers.
    Encargo e = base.encargo;
    e.cubierta = nullptr;
    const Generado g = generar(e);
    EXPECT_FALSE(g.piedras.empty());
    EXPECT_EQ(g.buhardillas, 0u);
    EXPECT_TRUE(g.tejado.piezas.empty());
}

TEST(Cerrado, ElTejadoEmpiezaEncimaDelPiso) {
    // Wall height → roof start above the wall top.
    const std::array<std::pair<float, float>, 4> filas{
        {{2.6f, 1.61f}, {7.0f, 3.32f}, {15.0f, 5.86f}, {30.0f, 5.86f}}};
    for (const auto& [h, cima] : filas) {
        SCOPED_TRACE(h);
        Edificio e = prueba::casa_10x6(h);
        e.remate = Remate::Cerrado;
        EXPECT_NEAR(e.cubierta_con(2, 40.0f).base - h, cima, 0.006f);
        EXPECT_NEAR(e.alto_del_tejado() - h, cima, 0.006f);
    }
}

TEST(Cerrado, MismaEntradaMismosBytes) {
    for (const bool revoco : {true, false}) {
        Piso_ a = piso_de(prueba::casa_10x6(7.0f), revoco),
              b = piso_de(prueba::casa_10x6(7.0f), revoco);
        const Generado ga = generar_de(a), gb = generar_de(b);
        EXPECT_EQ(huella(ga), huella(gb));
        EXPECT_EQ(ga.carpinteria, gb.carpinteria);
        EXPECT_EQ(ga.tejado, gb.tejado);
        EXPECT_EQ(ga.ventanas, gb.ventanas);
        Piso_ c = piso_de(prueba::casa(10.0f, 6.0f, 7.0f, 8), revoco);
        EXPECT_NE(huella(generar_de(c)), huella(ga));
    }
}

TEST(Cerrado, LasBuhardillasNoTocanElPiso) {
    // The dormers draw from sequences of their own: the storey's stones, windows and bands are
    // the same with or without them, the dormers' stones come after.
    for (const bool revoco : {true, false}) {
        Piso_ p = piso_de(prueba::casa_10x6(7.0f), revoco);
        const Generado con = generar_de(p);
        p.encargo.cubierta = nullptr;
        const Generado sin = generar(p.encargo);
        ASSERT_GT(con.buhardillas, 0u);
        ASSERT_GT(con.piedras.size(), sin.piedras.size());
        EXPECT_TRUE(std::equal(sin.piedras.begin(), sin.piedras.end(), con.piedras.begin()));
        EXPECT_EQ(sin.ventanas, con.ventanas);
        EXPECT_TRUE(std::equal(sin.malla.vertices.begin(), sin.malla.vertices.end(),
                               con.malla.vertices.begin()));
    }
}

TEST(Cerrado, ElPisoNaceDeLaBanda) {
    // A 2.6 m house: one level on two-course corbels whose stacks end at the level's foot, the
    // top of the base band.
    Piso_ p = piso_de(prueba::casa_10x6(2.6f), false);
    const Generado g = generar_de(p);
    const Corona c = Corona::de(2.6f);
    const float pie = 2.6f + c.niveles[0].base;
    EXPECT_EQ(c.niveles[0].base, c.medidas.alto_mensulas);
    float cima_mensulas = -1.0f;
    for (const motor::piezas::Pieza& q : g.piedras)
        if (q.variante >= 20 && q.variante < 23) // slabs: corbels and arch stones
            if (q.posicion.y < pie)
                cima_mensulas = std::max(cima_mensulas, q.posicion.y + q.escala.y / 2.0f);
    EXPECT_NEAR(cima_mensulas, pie, 1e-4f);
}

TEST(Cerrado, RevocoConEsquinasYJambasSinHiladas) {
    // On a plastered level the only stones are the quoins (two per course at every corner) and
    // the window jambs (two per course at every window); the bare level is coursed throughout.
    const float alto = 2.6f;
    const Corona c = Corona::de(alto);
    const Piso nivel = pisos_de(c, alto)[0];
    const float k = c.medidas.escala, H = nivel.y1 - nivel.y0;
    Piso_ p = piso_de(prueba::casa_10x6(alto), true);
    const Generado g = generar_de(p);
    const std::optional<remate::Lazo> lazo =
        remate::Lazo::nuevo(p.encargo.puntos, p.encargo.es_esquina);
    ASSERT_TRUE(lazo);
    remate::Azar azar{0};
    const std::vector<Abierto> v = abiertos(*lazo, lazo->largos[1] / 2.0f, nivel, azar);
    ASSERT_EQ(v.size(), 10u);
    const float jamba = v[0].dintel - v[0].alfeizar + 0.12f;
    const auto m_esquina = motor::mates::redondear_i64(H / (0.24f * k));
    const auto m_jamba =
        std::max<std::int64_t>(motor::mates::redondear_i64(jamba / (0.22f * k)), 2);
    std::size_t en_nivel = 0, junto_a_esquina = 0;
    for (const motor::piezas::Pieza& q : g.piedras) {
        if (!(q.posicion.y > nivel.y0 - 0.07f && q.posicion.y < nivel.y1)) continue;
        if (q.posicion.y < nivel.y0) continue; // corbels end at the foot
        ++en_nivel;
        for (const float e : lazo->esquinas()) {
            const glm::vec2 x = afuera(*lazo, e, nivel.fuera);
            if (glm::length(glm::vec2(q.posicion.x, q.posicion.z) - x) < 0.5f) ++junto_a_esquina;
        }
    }
    EXPECT_EQ(junto_a_esquina, static_cast<std::size_t>(4 * 2 * m_esquina));
    EXPECT_EQ(en_nivel, static_cast<std::size_t>(4 * 2 * m_esquina + 10 * 2 * m_jamba));

    Piso_ d = piso_de(prueba::casa_10x6(alto), false);
    std::size_t desnudas = 0;
    for (const motor::piezas::Pieza& q : generar_de(d).piedras)
        desnudas += q.posicion.y > nivel.y0 && q.posicion.y < nivel.y1;
    EXPECT_GT(desnudas, 2 * en_nivel);
}

// A plan ring for the window and dormer checks.
struct Forma {
    const char* nombre;
    Edificio edificio;
};

std::vector<Forma> formas() {
    std::vector<Forma> f;
    for (const float h : {2.6f, 7.0f, 15.0f}) f.push_back({"10x6", prueba::casa_10x6(h)});
    f.push_back({"torre", Edificio::sobre(prueba::muro_redondo(3.5f, 48, 4.0f))});
    f.push_back({"torre alta", Edificio::sobre(prueba::muro_redondo(4.0f, 48, 16.0f))});
    f.push_back({"ele", Edificio::sobre(prueba::muro_cerrado(
                            {{0, 0}, {9, 0}, {9, 4}, {4, 4}, {4, 8}, {0, 8}}, 7.5f))});
    f.push_back({"estrecha", prueba::casa(4.0f, 3.2f, 2.6f)});
    return f;
}

TEST(Cerrado, VentanasEntreHiladasSinEsquinasNiSolapes) {
    for (const Forma& f : formas()) {
        SCOPED_TRACE(f.nombre);
        SCOPED_TRACE(f.edificio.alto);
        const Piso_ p = piso_de(f.edificio);
        const std::optional<remate::Lazo> lazo =
            remate::Lazo::nuevo(p.encargo.puntos, p.encargo.es_esquina);
        ASSERT_TRUE(lazo);
        const float a0 = lazo->largos[1] / 2.0f;
        remate::Azar azar{p.encargo.semilla};
        std::size_t total = 0;
        for (const Piso& nivel : pisos_de(Corona::de(f.edificio.alto), f.edificio.alto)) {
            const std::vector<Abierto> v = abiertos(*lazo, a0, nivel, azar);
            total += v.size();
            const float H = nivel.y1 - nivel.y0;
            const float hc = H / static_cast<float>(std::max<std::int64_t>(
                                     motor::mates::redondear_i64(H / 0.24f), 1));
            for (std::size_t i = 0; i < v.size(); ++i) {
                const Abierto& a = v[i];
                // On the course lines, clear of the next support or the eaves.
                for (const float y : {a.alfeizar, a.dintel}) {
                    const float filas = (y - nivel.y0) / hc;
                    EXPECT_NEAR(filas, std::round(filas), 1e-3f);
                }
                EXPECT_GT(a.dintel - a.alfeizar, 0.45f);
                EXPECT_LE(a.dintel, nivel.tope + 1e-4f);
                // Wrapped into the ring's range, 0.7·k wide on the outer face.
                const float c = (a.desde + a.hasta) / 2.0f;
                EXPECT_GE(c, a0);
                EXPECT_LT(c, a0 + lazo->largo);
                EXPECT_NEAR(glm::length(afuera(*lazo, a.hasta, nivel.fuera) -
                                        afuera(*lazo, a.desde, nivel.fuera)),
                            0.7f * nivel.k, 0.03f);
                // Never across a corner.
                for (const float e : lazo->esquinas())
                    EXPECT_GT(lazo->distancia(c, e), (a.hasta - a.desde) / 2.0f);
                // Never over the next window (round the ring).
                if (v.size() > 1) {
                    const Abierto& b = v[(i + 1) % v.size()];
                    const float hueco = lazo->distancia((b.desde + b.hasta) / 2.0f, c);
                    EXPECT_GT(hueco, (a.hasta - a.desde + b.hasta - b.desde) / 2.0f);
                }
                if (i > 0) {
                    EXPECT_LE(v[i - 1].desde, a.desde);
                }
            }
        }
        if (std::string(f.nombre) != "estrecha") {
            EXPECT_GT(total, 0u);
        }
    }
}

TEST(Cerrado, VentanasDeTorreRedondaAlternadas) {
    // A round ring whose outer face is about 7 m round has two windows per level, shifted by
    // half a spacing on odd levels.
    std::vector<glm::vec2> p;
    for (int i = 0; i < 48; ++i) {
        const float a = 6.2831855f * static_cast<float>(i) / 48.0f;
        p.push_back(0.65f * glm::vec2(std::cos(a), std::sin(a)));
    }
    const std::optional<remate::Lazo> lazo = remate::Lazo::nuevo(p, {});
    ASSERT_TRUE(lazo);
    Piso nivel = pisos_de(Corona::de(2.6f), 2.6f)[0];
    EXPECT_NEAR(largo_a(*lazo, 0.0f, lazo->largo, nivel.fuera), 7.0f, 0.1f);
    remate::Azar a{1}, b{1};
    const std::vector<Abierto> par = abiertos(*lazo, 0.0f, nivel, a);
    nivel.indice = 1;
    const std::vector<Abierto> impar = abiertos(*lazo, 0.0f, nivel, b);
    ASSERT_EQ(par.size(), 2u);
    ASSERT_EQ(impar.size(), 2u);
    const auto centro = [](const Abierto& v) { return (v.desde + v.hasta) / 2.0f; };
    // Jitters apart (0.04 each way), the odd level's windows sit a quarter of the ring on.
    for (const Abierto& v : impar)
        EXPECT_NEAR(motor::mates::resto(centro(v) - centro(par[0]), lazo->largo / 2.0f),
                    lazo->largo / 4.0f, 0.081f);
}

TEST(Cerrado, CortesDeHiladasSinAstillas) {
    // A 4 × 4 square ring; an opening whose edge stops 0.04 from a corner leaves no sliver there,
    // one that stops 0.06 away leaves a short stone.
    const std::vector<glm::vec2> q{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const std::optional<remate::Lazo> lazo = remate::Lazo::nuevo(q, {true, true, true, true});
    ASSERT_TRUE(lazo);
    Encargo e;
    const auto piedras = [&](float hueco) {
        std::vector<motor::piezas::Pieza> r;
        remate::Azar azar{5};
        const std::array<Abierto, 1> v{{{4.0f + hueco, 5.0f, 0.0f, 1.0f}}};
        hiladas(e, *lazo, 2.0f, 18.0f, -0.25f, 0.25f, 0.0f, 0.24f, 0.5f, azar, v, glm::vec3(0.5f),
                r);
        return r;
    };
    const std::vector<motor::piezas::Pieza> sin = piedras(0.04f), con = piedras(0.06f);
    EXPECT_EQ(con.size(), sin.size() + 1);
    for (const std::vector<motor::piezas::Pieza>* r : {&sin, &con})
        for (const motor::piezas::Pieza& p : *r) {
            const float x = lazo->proyectar({p.posicion.x, p.posicion.z});
            EXPECT_FALSE(x > 4.07f && x < 5.0f) << x; // nothing in the opening
        }
}

TEST(Cerrado, HuecoSobreLaCosturaDelAnillo) {
    // An opening over the ring's seam (the middle of the first segment, where bands start and
    // end) is open at both ends of the band and of the courses.
    const std::vector<glm::vec2> q{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const std::optional<remate::Lazo> lazo = remate::Lazo::nuevo(q, {true, true, true, true});
    ASSERT_TRUE(lazo);
    const float a0 = 2.0f, a1 = 18.0f;
    for (const float c : {1.9f, 2.1f}) {
        SCOPED_TRACE(c);
        const float desde = c - 0.3f, hasta = c + 0.3f;
        const std::array<Abierto, 1> v{{{desde, hasta, 1.0f, 2.0f}}};
        motor::malla::Malla m;
        banda_con_huecos(*lazo, m, a0, a1, -0.25f, 0.25f, 0.0f, 3.0f, v, glm::vec3(0.5f));
        std::vector<motor::piezas::Pieza> r;
        remate::Azar azar{3};
        Encargo e;
        hiladas(e, *lazo, a0, a1, -0.25f, 0.25f, 0.0f, 3.0f, 0.5f, azar, v, glm::vec3(0.5f), r);
        const auto dentro = [&](glm::vec3 p) {
            const float x = lazo->proyectar({p.x, p.z});
            return lazo->distancia(x, c) < 0.29f && p.y > 1.01f && p.y < 1.99f;
        };
        for (const motor::malla::Vertice& w : m.vertices) EXPECT_FALSE(dentro(w.posicion));
        for (const motor::piezas::Pieza& p : r) EXPECT_FALSE(dentro(p.posicion));
    }
}

// Dormers: at most 2 on one level, 6 on more; on a rectangle the two longest sides.
TEST(Cerrado, SitiosDeBuhardillas) {
    for (const float h : {2.6f, 7.0f, 15.0f}) {
        SCOPED_TRACE(h);
        Piso_ p = piso_de(prueba::casa_10x6(h));
        const Generado g = generar_de(p);
        EXPECT_EQ(g.buhardillas, h < 7.0f ? 2u : 6u);
    }
    const Piso_ p = piso_de(prueba::casa_10x6(2.6f));
    const std::optional<remate::Lazo> lazo =
        remate::Lazo::nuevo(p.encargo.puntos, p.encargo.es_esquina);
    ASSERT_TRUE(lazo);
    const Corona c = Corona::de(2.6f);
    remate::Azar azar{9};
    const float T = 0.25f + c.niveles[0].vuelo_total;
    const std::vector<float> s = sitios_de_buhardillas(*lazo, 1, T, {}, azar);
    ASSERT_EQ(s.size(), 2u);
    for (const float x : s) {
        const auto [i, t] = lazo->tramo(lazo->envolver(x));
        EXPECT_NEAR(lazo->largos[i + 1] - lazo->largos[i], 9.5f, 1e-3f); // a long side
        EXPECT_NEAR(t, 0.5f, 0.06f / 9.5f + 1e-4f);                      // near its middle
    }
    EXPECT_NE(lazo->tramo(lazo->envolver(s[0])).first, lazo->tramo(lazo->envolver(s[1])).first);
    // A narrow house (sides under 3 m outside) gets none on the short sides.
    const Piso_ n = piso_de(prueba::casa(6.0f, 2.5f, 2.6f));
    const std::optional<remate::Lazo> ln =
        remate::Lazo::nuevo(n.encargo.puntos, n.encargo.es_esquina);
    ASSERT_TRUE(ln);
    for (const std::size_t niveles : {1u, 2u})
        for (const float x : sitios_de_buhardillas(*ln, niveles, T, {}, azar)) {
            const auto [i, t] = ln->tramo(ln->envolver(x));
            EXPECT_GT(ln->largos[i + 1] - ln->largos[i], 3.0f);
        }
    // A round tower with two windows starts midway between them.
    std::vector<glm::vec2> r;
    for (int i = 0; i < 48; ++i) {
        const float a = 6.2831855f * static_cast<float>(i) / 48.0f;
        r.push_back(3.0f * glm::vec2(std::cos(a), std::sin(a)));
    }
    const std::optional<remate::Lazo> torre = remate::Lazo::nuevo(r, {});
    ASSERT_TRUE(torre);
    const std::array<float, 2> centros{3.0f, 9.0f};
    const std::vector<float> t = sitios_de_buhardillas(*torre, 2, 0.6f, centros, azar);
    ASSERT_GE(t.size(), 1u);
    EXPECT_LE(t.size(), 6u);
    EXPECT_NEAR(t[0], 6.0f, 0.1f);
}

// Every dormer site of the test shapes, plastered and bare, handed to `hacer` with the storey,
// its crown, whether it is plastered, the site's number, the dormer (none where the site takes
// none) and what the dormer generated.
template <class Hacer>
void cada_buhardilla(Hacer hacer) {
    for (const Forma& f : formas())
        for (const bool revoco : {true, false}) {
            SCOPED_TRACE(f.nombre);
            SCOPED_TRACE(revoco);
            Piso_ p = piso_de(f.edificio, revoco);
            p.encargo.cubierta = &p.cubierta;
            const std::optional<remate::Lazo> lazo =
                remate::Lazo::nuevo(p.encargo.puntos, p.encargo.es_esquina);
            ASSERT_TRUE(lazo);
            const Corona c = Corona::de(f.edificio.alto);
            const float T = 0.25f + c.niveles.back().vuelo_total;
            const Buhardillas bs = Buhardillas::de(p.encargo, *lazo, c.medidas.escala, T);
            remate::Azar azar{p.encargo.semilla};
            const std::vector<float> sitios =
                sitios_de_buhardillas(*lazo, c.niveles.size(), T, {}, azar);
            for (std::size_t q = 0; q < sitios.size(); ++q) {
                Generado g;
                const std::optional<Buhardilla> b = bs.buhardilla(q, sitios[q], g);
                hacer(p, c, revoco, q, b, g);
            }
        }
}

TEST(Cerrado, BuhardillaSobreElTejado) {
    constexpr float PIZARRA = 0.026f; // a slate's thickness
    std::size_t vistas = 0, con_ventana = 0;
    cada_buhardilla([&](const Piso_& p, const Corona& c, bool revoco, std::size_t,
                        const std::optional<Buhardilla>& b, const Generado& g) {
        if (!b) {
            EXPECT_TRUE(g.vacio());
            return;
        }
        ++vistas;
        EXPECT_EQ(g.buhardillas, 1u);
        const glm::vec2 c2 = b->centro, n = b->fuera, d = b->direccion;
        const float medio = b->ancho / 2.0f;
        const auto roof = [&](glm::vec2 x) { return p.cubierta.altura(x.x, x.y); };
        // Its eaves stand on the main roof at the front, and its back is buried in it.
        for (const float lado : {-1.0f, 1.0f}) {
            const std::optional<float> h = roof(c2 + lado * medio * d);
            if (h) {
                EXPECT_GE(b->alero, *h - PIZARRA);
            }
        }
        const std::optional<float> atras = roof(c2 - b->fondo * n);
        ASSERT_TRUE(atras);
        EXPECT_GT(
            *atras,
            b->cubierta.altura((c2 - b->fondo * n).x, (c2 - b->fondo * n).y).value_or(b->alero));
        // Its front wall is vertical: every vertex facing out lies on the line along the
        // front b->atras behind c.
        const glm::vec3 n3{n.x, 0.0f, n.y};
        const glm::vec2 frente_en = c2 - b->atras * n;
        std::size_t frente = 0;
        for (const motor::malla::Vertice& v : g.malla.vertices) {
            if (glm::dot(v.normal, n3) < 0.999f) continue;
            ++frente;
            EXPECT_NEAR(motor::mates::cruz(glm::vec2(v.posicion.x, v.posicion.z) - frente_en, d),
                        0.0f, 1e-4f);
        }
        EXPECT_GT(frente, 0u);
        EXPECT_FALSE(g.tejado.piezas.empty());
        // The front: 7 voussoirs and jambs when plastered; facing stones clear of the
        // opening when bare.
        if (b->recto > 0.0f) {
            ++con_ventana;
            EXPECT_GE(b->radio, 0.18f);
            ASSERT_GE(g.piedras.size(), 7u);
            // Joinery needs a frame of some height (a very low one gets none).
            if (b->recto >= 0.3f) {
                EXPECT_FALSE(g.carpinteria.piezas.empty());
            }
            // The fanlight faces out.
            const auto& m = g.carpinteria.malla;
            for (std::size_t i = m.indices.size() - 36; i < m.indices.size(); i += 3) {
                const glm::vec3 a = m.vertices[m.indices[i]].posicion;
                const glm::vec3 e = glm::cross(m.vertices[m.indices[i + 1]].posicion - a,
                                               m.vertices[m.indices[i + 2]].posicion - a);
                EXPECT_GT(glm::dot(e, n3), 0.0f);
            }
        }
        const float k = c.medidas.escala;
        const float arranque = b->alfeizar + b->recto;
        if (revoco) {
            const std::size_t jambas =
                b->recto > 0.0f
                    ? static_cast<std::size_t>(
                          2 * std::max<std::int64_t>(
                                  motor::mates::redondear_i64((b->recto + 0.06f) / (0.2f * k)), 1))
                    : 0u;
            EXPECT_EQ(g.piedras.size(), (b->recto > 0.0f ? 7u : 0u) + jambas);
        } else {
            EXPECT_GT(g.piedras.size(), 10u);
            for (std::size_t i = b->recto > 0.0f ? 7 : 0; i < g.piedras.size(); ++i) {
                const glm::vec3 s = g.piedras[i].posicion;
                const float x = glm::dot(glm::vec2(s.x, s.z) - c2, d);
                EXPECT_LE(std::fabs(x), medio + 1e-3f);
                if (b->recto > 0.0f) {
                    EXPECT_FALSE(std::fabs(x) < b->radio - 0.01f && s.y > b->alfeizar &&
                                 s.y < arranque + b->radio);
                }
            }
        }
    });
    EXPECT_GT(vistas, 10u);
    EXPECT_GT(con_ventana, 5u);
}

TEST(Cerrado, BuhardillaSinDorsosEnSusAristas) {
    // Seen from in front, from either side, the vertical edges where a dormer's front meets its
    // cheeks show no face from behind: a cheek may not stand out in front of the front wall,
    // where its inner side would face a viewer across the front.
    static const motor::piezas::Kit kit = muros::kit::piedras(16, 2026);
    std::size_t rayos = 0;
    cada_buhardilla([&](const Piso_& p, const Corona&, bool, std::size_t q,
                        const std::optional<Buhardilla>& b, const Generado& g) {
        if (!b) return;
        tejados::rayos::Rayos r;
        r.poner(g.malla, 0);
        r.poner(kit, g.piedras, 1);
        const glm::vec3 n{b->fuera.x, 0.0f, b->fuera.y}, d{b->direccion.x, 0.0f, b->direccion.y};
        const glm::vec2 frente = b->centro - b->atras * b->fuera;
        const float medio = b->ancho / 2.0f;
        std::size_t dorsos = 0;
        for (const float lado : {-1.0f, 1.0f}) {
            const glm::vec2 arista = frente + lado * medio * b->direccion;
            const float suelo = p.cubierta.altura(arista.x, arista.y).value_or(b->pie);
            // Targets on the cheek's plane and just beside it, up to 5 cm in front of
            // the front wall, between the main roof and the eaves.
            for (int iy = 0; iy < 4; ++iy)
                for (const float fuera : {0.005f, 0.02f, 0.035f, 0.05f})
                    for (const float al_lado : {-0.01f, 0.0f, 0.01f}) {
                        const float y = suelo + 0.05f +
                                        (b->alero - 0.1f - suelo) * static_cast<float>(iy) / 3.0f;
                        const glm::vec3 blanco =
                            glm::vec3(arista.x, y, arista.y) + fuera * n + lado * al_lado * d;
                        // Eyes in front, across the front from this edge.
                        for (const float giro : {5.0f, 15.0f, 40.0f})
                            for (const float alza : {0.0f, 25.0f}) {
                                const float g0 = giro * 0.017453292f, a0 = alza * 0.017453292f;
                                const glm::vec3 hacia =
                                    std::cos(a0) * (std::cos(g0) * n - lado * std::sin(g0) * d) +
                                    std::sin(a0) * glm::vec3(0.0f, 1.0f, 0.0f);
                                const glm::vec3 ojo = blanco + 6.0f * hacia;
                                ++rayos;
                                if (!tejados::rayos::dorso_firme(r, ojo, -hacia)) continue;
                                const tejados::rayos::Golpe h = r.lanzar(ojo, -hacia);
                                const glm::vec3 x = ojo - h.t * hacia;
                                // The main roof hides what lies below it.
                                if (x.y > p.cubierta.altura(x.x, x.z).value_or(-1e9f)) ++dorsos;
                            }
                    }
        }
        EXPECT_EQ(dorsos, 0u) << "dormer " << q;
    });
    EXPECT_GT(rayos, 5000u);
}

} // namespace
} // namespace casas::cerrado
