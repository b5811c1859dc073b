// GPU tests of captures, frame times, per-pass GPU times and the refocus: headless, under the
// validation layer (ctest -L gpu). Also the timer's arithmetic, which needs no GPU.
#include "motor/captura.hpp"
#include "motor/cronos.hpp"
#include "motor/escena.hpp"
#include "motor/png.hpp"
#include "motor/render.hpp"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>

namespace motor::captura {
namespace {

using namespace gpu;

// A meadow with a house in the middle.
class PruebaCaptura : public ::testing::Test {
protected:
    void SetUp() override {
        avisos_ = avisos_de_validacion();
        auto g = Gpu::sin_ventana();
        ASSERT_TRUE(g.ok()) << g.error();
        gpu_.emplace(std::move(g).valor());
        r_.emplace(nuevo());
    }
    void TearDown() override {
        r_.reset();
        gpu_.reset();
        EXPECT_EQ(avisos_de_validacion(), avisos_) << "the validation layer complained (stderr)";
    }
    const Gpu& gpu() const { return *gpu_; }
    render::Renderizador& r() { return *r_; }
    // A renderer holding the scene.
    render::Renderizador nuevo() const {
        render::Renderizador r = render::Renderizador::nuevo(*gpu_, Formato::Rgba8UnormSrgb);
        r.poner_suelo(*gpu_, escena::prado(2000.0f), 1280, -80.0f, -80.0f, 160.0f);
        r.poner_malla(*gpu_, "casa",
                      malla::Malla::caja({0, 1.5f, 0}, {3, 3, 3}, {0.6f, 0.55f, 0.5f}));
        return r;
    }

    // Low enough that the horizon crosses the picture.
    static constexpr camara::Camara BAJA{{0.0f, 1.0f, 0.0f}, 14.0f, 30.0f, 4.0f, 50.0f};

private:
    std::uint64_t avisos_ = 0;
    std::optional<Gpu> gpu_;
    std::optional<render::Renderizador> r_;
};

std::uint32_t alfa_minimo(const png::Imagen& im) {
    std::uint32_t m = 255;
    for (std::size_t i = 3; i < im.rgba.size(); i += 4) m = std::min<std::uint32_t>(m, im.rgba[i]);
    return m;
}

// The first row from the top, in column x, where the meadow (green over blue) begins.
std::optional<std::uint32_t> horizonte(const png::Imagen& im, std::uint32_t x) {
    for (std::uint32_t y = 0; y < im.alto; ++y) {
        const std::uint8_t* p = &im.rgba[(std::size_t{y} * im.ancho + x) * 4];
        if (p[1] > p[2]) return y;
    }
    return std::nullopt;
}

TEST_F(PruebaCaptura, LasFilasSalenSinRellenoNiSesgo) {
    // 64: rows of 256 bytes, no padding; 65: 260 bytes padded to 512 in the read-back.
    for (const std::uint32_t ancho : {64u, 65u}) {
        SCOPED_TRACE(ancho);
        const auto im = capturar(gpu(), r(), BAJA, ancho, 37);
        ASSERT_TRUE(im.ok()) << im.error();
        EXPECT_EQ(im->ancho, ancho);
        EXPECT_EQ(im->alto, 37u);
        ASSERT_EQ(im->rgba.size(), std::size_t{ancho} * 37 * 4);
        EXPECT_EQ(alfa_minimo(*im), 255u);
        const auto izquierda = horizonte(*im, 0), derecha = horizonte(*im, ancho - 1);
        ASSERT_TRUE(izquierda && derecha);
        EXPECT_GT(*izquierda, 5u); // sky above, meadow below
        EXPECT_LT(*izquierda, 32u);
        EXPECT_EQ(*izquierda, *derecha);
        if (ancho == 65) {
            ASSERT_TRUE(png::guardar("captura_65x37.png", *im).ok());
        }
    }
}

TEST_F(PruebaCaptura, UnPixel) {
    const auto im = capturar(gpu(), r(), BAJA, 1, 1);
    ASSERT_TRUE(im.ok()) << im.error();
    ASSERT_EQ(im->rgba.size(), 4u);
    EXPECT_EQ(im->rgba[3], 255);
}

TEST_F(PruebaCaptura, LaMismaEscenaDaLaMismaImagen) {
    const auto a = capturar(gpu(), r(), BAJA, 96, 60);
    const auto b = capturar(gpu(), r(), BAJA, 96, 60);
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ(a->rgba.size(), b->rgba.size());
    int mayor = 0;
    for (std::size_t i = 0; i < a->rgba.size(); ++i)
        mayor = std::max(mayor, std::abs(int(a->rgba[i]) - int(b->rgba[i])));
    EXPECT_LE(mayor, 1); // grass drawn in a different order may differ by one step
}

TEST_F(PruebaCaptura, LaSuperposicionPintaSinConvertir) {
    int llamadas = 0;
    const auto im = capturar_con(gpu(), r(), BAJA, 40, 20, [&](const Gpu& g, const Textura& t) {
        ++llamadas;
        EXPECT_EQ(t.descripcion().etiqueta, "captura");
        Codificador c = g.dispositivo.crear_codificador("encima");
        DescripcionPaseRender p;
        p.etiqueta = "encima";
        p.colores = {{vista_lineal(t), {}, Carga::Limpiar, Guarda::Guardar, {0.5, 0.25, 1.0, 1.0}}};
        c.empezar_pase_render(p).terminar();
        g.cola.enviar(c.terminar());
    });
    ASSERT_TRUE(im.ok()) << im.error();
    EXPECT_EQ(llamadas, 1);
    // Written linearly: 0.5 stays 128 (an sRGB view would store 188).
    for (std::size_t i = 0; i < im->rgba.size(); i += 4) {
        ASSERT_NEAR(im->rgba[i], 128, 1);
        ASSERT_NEAR(im->rgba[i + 1], 64, 1);
        ASSERT_EQ(im->rgba[i + 2], 255);
        ASSERT_EQ(im->rgba[i + 3], 255);
    }
}

TEST_F(PruebaCaptura, TamanosImposiblesDanUnError) {
    const std::uint32_t lado = gpu().dispositivo.limites().textura_2d;
    for (const auto& [ancho, alto] : {std::pair{0u, 37u}, {65u, 0u}, {0u, 0u}, {lado + 1, 1u}}) {
        SCOPED_TRACE(std::to_string(ancho) + " x " + std::to_string(alto));
        const auto im = capturar(gpu(), r(), BAJA, ancho, alto);
        ASSERT_FALSE(im.ok());
        EXPECT_NE(im.error().find("la captura de"), std::string::npos) << im.error();
        EXPECT_FALSE(medir(gpu(), r(), BAJA, ancho, alto, 1).ok());
        EXPECT_FALSE(medir_pasos(gpu(), r(), BAJA, ancho, alto, 1).ok());
        EXPECT_FALSE(reenfocar(gpu(), r(), BAJA, ancho, alto).ok());
    }
    EXPECT_FALSE(r().cronos.has_value());
    // The renderer still draws.
    EXPECT_TRUE(capturar(gpu(), r(), BAJA, 8, 8).ok());
}

TEST_F(PruebaCaptura, UnRenderizadorDeVentanaNoCaptura) {
    // A window's renderer tone-maps into BGRA: drawing it into the capture would be invalid.
    render::Renderizador ventana = render::Renderizador::nuevo(gpu(), Formato::Bgra8UnormSrgb);
    const auto im = capturar(gpu(), ventana, BAJA, 16, 16);
    ASSERT_FALSE(im.ok());
    EXPECT_NE(im.error().find("Bgra8UnormSrgb"), std::string::npos) << im.error();
    EXPECT_FALSE(reenfocar(gpu(), ventana, BAJA, 16, 16).ok());
}

TEST_F(PruebaCaptura, MedirAvanzaElTiempoUnCuadroPorMedida) {
    // n = 0 still times one frame; the warm-up frames leave the time alone.
    for (const auto& [n, cuadros] : {std::pair{0u, 1u}, {1u, 1u}, {3u, 3u}}) {
        SCOPED_TRACE(n);
        r().tiempo = 0.0f;
        const auto ms = medir(gpu(), r(), BAJA, 48, 30, n);
        ASSERT_TRUE(ms.ok()) << ms.error();
        EXPECT_TRUE(std::isfinite(*ms));
        EXPECT_GT(*ms, 0.0);
        float esperado = 0.0f;
        for (std::uint32_t i = 0; i < cuadros; ++i) esperado += 0.016666668f;
        EXPECT_EQ(r().tiempo, esperado);
    }
}

TEST_F(PruebaCaptura, MedirPasosNombraLosPasesEnOrden) {
    const auto pasos = medir_pasos(gpu(), r(), BAJA, 64, 40, 3);
    ASSERT_TRUE(pasos.ok()) << pasos.error();
    if (!gpu().dispositivo.tiene(Caracteristica::MarcasDeTiempo)) {
        EXPECT_TRUE(pasos->empty());
        EXPECT_FALSE(r().cronos.has_value());
        return;
    }
    std::vector<std::string> nombres;
    for (const auto& [nombre, ms] : *pasos) {
        nombres.push_back(nombre);
        EXPECT_GE(ms, 0.0) << nombre;
    }
    const std::vector<std::string> todos{"sombra",      "sombra_reducir",  "previo",
                                         "oclusion",    "oclusion_borrar", "escena",
                                         "bloom_bajar", "bloom_subir",     "desenfoque_preparar",
                                         "desenfoque",  "tonemap"};
    EXPECT_EQ(nombres, todos); // never the probe
    ASSERT_TRUE(r().cronos.has_value());
    EXPECT_EQ(r().cronos->cuadros, 3u);
    EXPECT_TRUE(r().cronos->pases.empty());

    // A new measure starts from zero; without the effects only four passes are left (the shadow
    // layers are cached by now, so "sombra" and its reduction appear only once the sun moves).
    r().efectos = render::Efectos{false, false, false, false, false, false, false};
    r().luz.sol_direccion = glm::normalize(glm::vec3(0.3f, 0.8f, 0.2f));
    const auto pocos = medir_pasos(gpu(), r(), BAJA, 64, 40, 1);
    ASSERT_TRUE(pocos.ok()) << pocos.error();
    nombres.clear();
    for (const auto& [nombre, ms] : *pocos) nombres.push_back(nombre);
    EXPECT_EQ(nombres, (std::vector<std::string>{"sombra", "sombra_reducir", "escena", "tonemap"}));
    EXPECT_EQ(r().cronos->cuadros, 1u);
}

TEST_F(PruebaCaptura, ReenfocarSobreLoQueSeVe) {
    // The ground is seen 7.4 m from the eye along the view, long before the sunken target.
    const camara::Camara hundida{{0.0f, -5.0f, 0.0f}, 18.0f, 35.0f, 28.0f, 35.0f};
    const auto c = reenfocar(gpu(), r(), hundida, 96, 60);
    ASSERT_TRUE(c.ok()) << c.error();
    const float visto = 18.0f * (hundida.ojo().y / (hundida.ojo().y + 5.0f));
    EXPECT_NEAR(c->distancia, visto, 0.15f);
    EXPECT_LT(glm::length(c->ojo() - hundida.ojo()), 0.001f);

    // Open sky: unchanged.
    const camara::Camara arriba{{0.0f, 10.0f, 0.0f}, 18.0f, 35.0f, -20.0f, 35.0f};
    const auto cielo = reenfocar(gpu(), r(), arriba, 96, 60);
    ASSERT_TRUE(cielo.ok());
    EXPECT_EQ(cielo->objetivo, arriba.objetivo);
    EXPECT_EQ(cielo->distancia, arriba.distancia);

    // No depth pre-pass, no probe: unchanged.
    r().efectos.oclusion = false;
    r().efectos.desenfoque = false;
    const auto sin = reenfocar(gpu(), r(), hundida, 96, 60);
    ASSERT_TRUE(sin.ok());
    EXPECT_EQ(sin->objetivo, hundida.objetivo);
    EXPECT_EQ(sin->distancia, hundida.distancia);
}

TEST_F(PruebaCaptura, TrasReenfocarLaCapturaEsLaDeTrasUnCuadroEntero) {
    // The refocus draws only the pre-pass and the probe: the capture after it draws every shadow
    // layer its cascades need, and gives the bytes of a capture after a whole frame of the
    // camera before the refocus.
    const camara::Camara hundida{{0.0f, -5.0f, 0.0f}, 18.0f, 35.0f, 28.0f, 35.0f};
    const auto c = reenfocar(gpu(), r(), hundida, 96, 60);
    ASSERT_TRUE(c.ok()) << c.error();
    const auto tras_sonda = capturar(gpu(), r(), *c, 96, 60);
    render::Renderizador otro = nuevo();
    ASSERT_TRUE(capturar(gpu(), otro, hundida, 96, 60).ok());
    const auto tras_cuadro = capturar(gpu(), otro, *c, 96, 60);
    ASSERT_TRUE(tras_sonda.ok() && tras_cuadro.ok());
    EXPECT_TRUE(tras_sonda->rgba == tras_cuadro->rgba);
}

// --- the timer's arithmetic ----------------------------------------------------------------------

TEST(Cronos, SumaPorNombreYNoEmpiezaAntesDelAnterior) {
    const std::vector<std::string> pases{"sombra", "sombra", "escena", "tonemap"};
    // Ticks of 1 ns: sombra 1 ms and 2 ms; escena begins before sombra ended (counted from its
    // end, 4 ms); tonemap ends before it begins (0).
    const std::vector<std::uint64_t> t{0,         1'000'000, 1'000'000, 3'000'000,
                                       2'000'000, 7'000'000, 9'000'000, 8'000'000};
    cronos::Acumulado a;
    cronos::acumular(a, pases, t, 1.0f);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].first, "sombra");
    EXPECT_DOUBLE_EQ(a[0].second, 3.0);
    EXPECT_EQ(a[1].first, "escena");
    EXPECT_DOUBLE_EQ(a[1].second, 4.0);
    EXPECT_EQ(a[2].first, "tonemap");
    EXPECT_DOUBLE_EQ(a[2].second, 0.0);
    // A second frame adds to the same entries; the period scales.
    cronos::acumular(a, std::span(pases).first(1), t, 2.0f);
    EXPECT_DOUBLE_EQ(a[0].second, 5.0);
    EXPECT_EQ(a.size(), 3u);
}

TEST(Cronos, VeinticuatroPasesComoMucho) {
    cronos::Cronos c;
    for (std::uint32_t k = 0; k < cronos::MAX_PASES; ++k) {
        const auto m = c.asignar("bloom_bajar");
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->inicio, 2 * k);
        EXPECT_EQ(m->fin, 2 * k + 1);
    }
    EXPECT_FALSE(c.asignar("tonemap").has_value());
    EXPECT_EQ(c.pases.size(), cronos::MAX_PASES);
}

} // namespace
} // namespace motor::captura
