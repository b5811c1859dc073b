// GPU tests of the renderer's set-up and uploads: headless, under the validation layer (ctest).
#include "motor/camara.hpp"
#include "motor/escena.hpp"
#include "motor/mates.hpp"
#include "motor/png.hpp"
#include "motor/render.hpp"
#include "motor/textos_glsl.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <optional>

namespace motor::render {
namespace {

using namespace gpu;

class PruebaRender : public ::testing::Test {
protected:
    void SetUp() override {
        avisos_ = avisos_de_validacion();
        auto g = Gpu::sin_ventana();
        ASSERT_TRUE(g.ok()) << g.error();
        gpu_.emplace(std::move(g).valor());
        const auto antes = std::chrono::steady_clock::now();
        r_.emplace(Renderizador::nuevo(*gpu_, Formato::Rgba8UnormSrgb));
        segundos_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - antes).count();
    }
    void TearDown() override {
        r_.reset();
        gpu_.reset(); // closing the device is checked too
        EXPECT_EQ(avisos_de_validacion(), avisos_) << "the validation layer complained (stderr)";
    }
    const Gpu& gpu() const { return *gpu_; }
    const Dispositivo& disp() const { return gpu_->dispositivo; }
    Renderizador& r() { return *r_; }

    double segundos_ = 0.0;

private:
    std::uint64_t avisos_ = 0;
    std::optional<Gpu> gpu_;
    std::optional<Renderizador> r_;
};

TEST_F(PruebaRender, NuevoConstruyeTodo) {
    std::printf("Renderizador::nuevo: %.3f s\n", segundos_);
    Renderizador& x = r();
    EXPECT_EQ(x.marco.tamano(), 832u);
    EXPECT_EQ(x.ajustes.tamano(), 16u);
    EXPECT_EQ(x.sombra.ancho(), 4096u);
    EXPECT_EQ(x.sombra.descripcion().tamano.capas, 5u);
    EXPECT_EQ(x.sombra.formato(), Formato::Depth16Unorm);
    for (const Vista& v : x.sombra_capas) EXPECT_TRUE(v);
    for (const Bufer& b : x.marcos_sombra) EXPECT_EQ(b.tamano(), 832u);
    for (const TuboRender* t : {&x.tubos.mallas,
                                &x.tubos.suelo,
                                &x.tubos.piezas,
                                &x.tubos.ayudas_tapadas,
                                &x.tubos.ayudas,
                                &x.tubos.fantasmas,
                                &x.tubos.manchas,
                                &x.tubos.cielo,
                                &x.tubos.piezas_detalle,
                                &x.tubos.mallas_detalle,
                                &x.tubos.previo_mallas,
                                &x.tubos.previo_piezas,
                                &x.tubos.sombra_mallas,
                                &x.tubos.sombra_piezas,
                                &x.tubos.oclusion,
                                &x.tubos.oclusion_borrar,
                                &x.tubos.bloom_bajar,
                                &x.tubos.bloom_subir,
                                &x.tubos.desenfoque_preparar,
                                &x.tubos.desenfoque,
                                &x.tubos.sonda,
                                &x.tubos.tonemap})
        EXPECT_NE(t->nucleo(), nullptr);
    EXPECT_TRUE(x.efectos.gradacion && x.efectos.cielo && x.efectos.oclusion && x.efectos.rebote &&
                x.efectos.bruma && x.efectos.bloom && x.efectos.desenfoque);
    EXPECT_EQ(x.efectos.bits(), 127u);
    EXPECT_TRUE(x.mallas.empty() && x.kits.empty() && x.piezas.empty() && x.detalles.empty());
    EXPECT_FALSE(x.suelo || x.hierba || x.grupo_detalle);
    EXPECT_EQ(x.tiempo, 0.0f);
    for (const auto& s : x.sombras_hechas) EXPECT_FALSE(s);
}

// --- helpers -------------------------------------------------------------------------------------

// A frame block for the camera: lit by `luz`, cascades unset (everything in sunlight), no ground.
Marco marco_de(const camara::Camara& c, std::uint32_t ancho, std::uint32_t alto, const Luz& l,
               std::uint32_t efectos) {
    Marco m{};
    m.vista_proyeccion = c.vista_proyeccion(float(ancho) / float(alto));
    m.ojo = glm::vec4(c.ojo(), 1.0f);
    m.sol_direccion = glm::vec4(l.sol_direccion, 0.0f);
    m.sol_color = glm::vec4(l.sol_color, 0.0f);
    m.cielo = glm::vec4(l.cielo, 0.0f);
    m.suelo = glm::vec4(l.suelo, 0.0f);
    m.sombra = {0.0f, 2.0f * std::tan(c.campo * 0.017453292f / 2.0f) / float(alto), 0.0f, 0.0f};
    m.suelo_area = {0.0f, 0.0f, 1.0f, 0.0f};
    m.inversa = glm::inverse(m.vista_proyeccion);
    m.cielo_arriba = glm::vec4(l.cielo_arriba, 0.0f);
    m.cielo_horizonte = glm::vec4(l.cielo_horizonte, 0.0f);
    m.efectos = {efectos, 0u, 0u, 0u};
    return m;
}

float de_media(std::uint16_t h) {
    const std::uint32_t signo = (h >> 15) & 1u, exp = (h >> 10) & 31u, man = h & 1023u;
    float v =
        exp == 0 ? std::ldexp(float(man), -24) : std::ldexp(float(man | 1024u), int(exp) - 25);
    return signo ? -v : v;
}

glm::vec4 texel_media(const std::vector<std::uint8_t>& b, std::uint32_t ancho, std::uint32_t x,
                      std::uint32_t y) {
    std::uint16_t h[4];
    std::memcpy(h, b.data() + (std::size_t{y} * ancho + x) * 8, 8);
    return {de_media(h[0]), de_media(h[1]), de_media(h[2]), de_media(h[3])};
}

glm::vec4 texel_f32(const std::vector<std::uint8_t>& b, std::uint32_t ancho, std::uint32_t x,
                    std::uint32_t y) {
    glm::vec4 v;
    std::memcpy(&v, b.data() + (std::size_t{y} * ancho + x) * 16, 16);
    return v;
}

// A full-screen pass over the renderer's "marco" group: each pixel reads the ground mask texel
// under it (clamped) and the occlusion texel (0, 0), as (mask r, mask g, occlusion r, g).
constexpr const char* LEER_MASCARAS = R"(
#ifdef ENTRADA_vs
void main() {
    uint i = uint(gl_VertexIndex);
    vec2 uv = vec2(float((i << 1u) & 2u), float(i & 2u));
    gl_Position = vec4(uv * vec2(2.0, -2.0) + vec2(-1.0, 1.0), 0.0, 1.0);
}
#endif
#ifdef ENTRADA_fs_leer
layout(location = 0) out vec4 salida;
void main() {
    ivec2 lado = textureSize(mapa_suelo, 0);
    vec2 m = texelFetch(mapa_suelo, min(ivec2(gl_FragCoord.xy), lado - 1), 0).rg;
    vec2 o = texelFetch(mapa_oclusion, ivec2(0), 0).rg;
    salida = vec4(m, o);
}
#endif
)";

std::vector<std::uint8_t> leer_mascaras(const Gpu& gpu, const Renderizador& r, std::uint32_t lado) {
    const Dispositivo& d = gpu.dispositivo;
    const std::string codigo = codigo_escena(LEER_MASCARAS);
    const TuboRender t = tubo_pantalla(
        d, "leer", {r.forma_marco}, d.crear_modulo({"leer", Etapa::Vertice, codigo, "vs"}),
        d.crear_modulo({"leer", Etapa::Fragmento, codigo, "fs_leer"}), Formato::Rgba32Float, false);
    const Textura destino = d.crear_textura({"leido",
                                             {lado, lado, 1},
                                             1,
                                             1,
                                             Formato::Rgba32Float,
                                             UsoTextura::Dibujo | UsoTextura::CopiaOrigen,
                                             {}});
    Codificador c = d.crear_codificador("leer");
    {
        DescripcionPaseRender p;
        p.etiqueta = "leer";
        p.colores = {{destino.crear_vista(), {}, Carga::Limpiar, Guarda::Guardar, {}}};
        PaseRender pase = c.empezar_pase_render(p);
        pase.fijar_tubo(t);
        pase.fijar_grupo(0, r.grupo_marco);
        pase.dibujar(3);
    }
    gpu.cola.enviar(c.terminar());
    return leer_textura(gpu, destino);
}

// --- the frame block -----------------------------------------------------------------------------

// The block as the shader compiler lays it out: a compute entry copies every field, by name and in
// the C++ order, into a storage buffer; the bytes must come back as written.
TEST_F(PruebaRender, ElMarcoTieneLaMismaDisposicionEnLaGpu) {
    constexpr const char* COPIAR = R"(
layout(set = 1, binding = 0, std430) buffer Copia { vec4 v[52]; } copia;
#ifdef ENTRADA_copiar
layout(local_size_x = 1) in;
void main() {
    int k = 0;
    for (int c = 0; c < 4; ++c) copia.v[k++] = marco.vista_proyeccion[c];
    copia.v[k++] = marco.ojo;
    copia.v[k++] = marco.sol_direccion;
    copia.v[k++] = marco.sol_color;
    copia.v[k++] = marco.cielo;
    copia.v[k++] = marco.suelo;
    for (int i = 0; i < 5; ++i)
        for (int c = 0; c < 4; ++c) copia.v[k++] = marco.luz[i][c];
    for (int i = 0; i < 5; ++i) copia.v[k++] = marco.cascadas[i];
    copia.v[k++] = marco.sombra;
    copia.v[k++] = marco.suelo_area;
    copia.v[k++] = marco.viento;
    copia.v[k++] = marco.hierba;
    copia.v[k++] = marco.prado;
    for (int c = 0; c < 4; ++c) copia.v[k++] = marco.inversa[c];
    copia.v[k++] = marco.cielo_arriba;
    copia.v[k++] = marco.cielo_horizonte;
    copia.v[k++] = uintBitsToFloat(marco.efectos);
    copia.v[k++] = marco.enfoque;
    for (int i = 0; i < 5; ++i) copia.v[k++] = marco.recuadros[i];
}
#endif
)";
    const Dispositivo& d = disp();
    std::array<float, 208> valores;
    for (std::size_t i = 0; i < valores.size(); ++i) valores[i] = float(i) + 0.5f;
    Marco m;
    std::memcpy(&m, valores.data(), sizeof m);
    m.efectos = {0x01020304u, 5u, 6u, 0xffffffffu};
    gpu().cola.escribir_bufer(r().marco, 0, bytes_de(std::span<const Marco>(&m, 1)));

    const FormaGrupo forma =
        d.crear_forma_grupo({"copia", {{0, Etapa::Calculo, Recurso::Almacen}}});
    const Bufer copia =
        d.crear_bufer({"copia", sizeof(Marco), UsoBufer::Almacen | UsoBufer::CopiaOrigen});
    const TuboCalculo t = d.crear_tubo_calculo(
        {"copia", d.crear_forma_tubo({"copia", {r().forma_marco, forma}}),
         d.crear_modulo({"copia", Etapa::Calculo, codigo_escena(COPIAR), "copiar"})});
    Codificador c = d.crear_codificador("copia");
    {
        PaseCalculo p = c.empezar_pase_calculo({"copia"});
        p.fijar_tubo(t);
        p.fijar_grupo(0, r().grupo_marco);
        p.fijar_grupo(1, d.crear_grupo({"copia", forma, {{0, TramoBufer{copia}}}}));
        p.despachar(1);
    }
    gpu().cola.enviar(c.terminar());
    const std::vector<std::uint8_t> leido = leer_bufer(gpu(), copia);
    ASSERT_EQ(leido.size(), sizeof(Marco));
    for (const CampoMarco& campo : CAMPOS_MARCO) {
        EXPECT_EQ(std::memcmp(leido.data() + campo.desplazamiento,
                              reinterpret_cast<const std::uint8_t*>(&m) + campo.desplazamiento, 16),
                  0)
            << campo.nombre;
    }
    EXPECT_EQ(std::memcmp(leido.data(), &m, sizeof m), 0);
}

// --- placeholders and the ground mask ------------------------------------------------------------

TEST_F(PruebaRender, LosMarcadoresDeUnTexelSeLeenComoCero) {
    const std::vector<std::uint8_t> b = leer_mascaras(gpu(), r(), 1);
    EXPECT_EQ(texel_f32(b, 1, 0, 0), glm::vec4(0.0f));
}

TEST_F(PruebaRender, PintarSueloCopiaElRectanguloRecortadoALaRejilla) {
    std::vector<std::uint8_t> caminos(64), ocupado(64);
    for (std::size_t i = 0; i < 64; ++i) {
        caminos[i] = std::uint8_t(i + 1);
        ocupado[i] = std::uint8_t(200 - i);
    }
    // Before any ground: nothing happens.
    r().pintar_suelo(gpu(), caminos, ocupado, 0, 0, 8, 8);
    EXPECT_FALSE(r().suelo);

    r().poner_suelo(gpu(), escena::prado(2000.0f), 8, -4.0f, -4.0f, 8.0f);
    r().pintar_suelo(gpu(), caminos, ocupado, 2, 1, 5, 3);    // 3 × 2 cells
    r().pintar_suelo(gpu(), caminos, ocupado, 3, 4, 3, 8);    // empty
    r().pintar_suelo(gpu(), caminos, ocupado, 6, 6, 1000, 9); // clipped to [6, 8) × [6, 8)
    // A grid shorter than the mask: cells past it read 0.
    r().pintar_suelo(gpu(), std::span(caminos).first(41), std::span(ocupado).first(41), 0, 5, 2, 6);
    const std::vector<std::uint8_t> b = leer_mascaras(gpu(), r(), 8);
    for (std::uint32_t z = 0; z < 8; ++z) {
        for (std::uint32_t x = 0; x < 8; ++x) {
            const std::size_t i = x + z * 8;
            const bool dentro =
                (x >= 2 && x < 5 && z >= 1 && z < 3) || (x >= 6 && z >= 6) || (z == 5 && x == 0);
            const glm::vec4 t = texel_f32(b, 8, x, z);
            const float r8 = dentro ? float(caminos[i]) / 255.0f : 0.0f;
            const float g8 = dentro ? float(ocupado[i]) / 255.0f : 0.0f;
            EXPECT_NEAR(t.r, r8, 1e-6f) << x << ", " << z;
            EXPECT_NEAR(t.g, g8, 1e-6f) << x << ", " << z;
        }
    }
    EXPECT_EQ(r().suelo->area, glm::vec4(-4.0f, -4.0f, 8.0f, 0.0f));
}

// --- uploads -------------------------------------------------------------------------------------

piezas::Kit kit_de(std::size_t variantes) {
    piezas::Kit k;
    for (std::size_t v = 0; v < variantes; ++v)
        k.mallas.push_back(malla::Malla::caja({0, 0, 0}, {1, 1 + float(v), 1}, {1, 1, 1}));
    return k;
}

piezas::Pieza pieza(std::uint32_t variante, glm::vec3 donde, glm::vec3 color = {1, 1, 1}) {
    return {variante, donde, {1, 1, 1}, glm::quat(1, 0, 0, 0), color};
}

std::vector<std::vector<std::uint8_t>> niveles(std::uint32_t lado, std::uint8_t valor) {
    std::vector<std::vector<std::uint8_t>> n;
    for (std::uint32_t l = lado; l > 0; l /= 2) n.emplace_back(std::size_t{4} * l * l, valor);
    return n;
}

TEST_F(PruebaRender, CadaSubidaGuardaLoSuyo) {
    Renderizador& x = r();
    const malla::Malla caja = malla::Malla::caja({0, 1, 0}, {2, 2, 2}, {1, 0, 0});

    // Loose meshes: uploaded, replaced, removed by a mesh without indices.
    x.poner_malla(gpu(), "b", caja);
    x.poner_malla(gpu(), "a", caja);
    ASSERT_EQ(x.mallas.size(), 2u);
    EXPECT_EQ(x.mallas.begin()->first, "a");
    EXPECT_EQ(x.mallas.at("a").cuenta, 36u);
    malla::Malla sin_indices = caja;
    sin_indices.indices.clear();
    x.poner_malla(gpu(), "a", sin_indices);
    EXPECT_FALSE(x.mallas.contains("a"));

    // Kits: variants laid end to end in one pair of buffers.
    x.poner_kit(gpu(), "k", kit_de(3));
    const KitGpu& k = x.kits.at("k");
    ASSERT_EQ(k.variantes.size(), 3u);
    EXPECT_EQ(k.variantes[2].primer_indice, 72u);
    EXPECT_EQ(k.variantes[2].cuenta, 36u);
    EXPECT_EQ(k.variantes[2].base_vertice, 48);

    // Pieces: bucketed by variant modulo the kit size, in list order within a bucket.
    x.poner_kit(gpu(), "k16", kit_de(16));
    const std::vector<piezas::Pieza> lista{pieza(17, {0, 0, 0}), pieza(0, {1, 0, 0}),
                                           pieza(1, {2, 0, 0}), pieza(15, {3, 0, 0})};
    EXPECT_FALSE(x.poner_piezas(gpu(), "p", "k16", lista, MODO_ESCENA));
    const PiezasGpu& p = x.piezas.at("p");
    EXPECT_EQ(p.kit, "k16");
    ASSERT_EQ(p.tramos.size(), 16u);
    EXPECT_EQ(p.tramos[0].desde, 0u);
    EXPECT_EQ(p.tramos[0].hasta, 1u);
    EXPECT_EQ(p.tramos[1].desde, 1u);
    EXPECT_EQ(p.tramos[1].hasta, 3u); // variants 17 and 1
    EXPECT_EQ(p.tramos[2].desde, p.tramos[2].hasta);
    EXPECT_EQ(p.tramos[15].desde, 3u);
    EXPECT_EQ(p.tramos[15].hasta, 4u);
    EXPECT_EQ(p.instancias.tamano(), 4u * 52u);

    // An unknown kit is an error for the caller and changes nothing, even for an empty list.
    x.sombras_hechas.fill(7);
    EXPECT_EQ(x.poner_piezas(gpu(), "p", "nada", lista, MODO_ESCENA), "no hay ningún kit «nada»");
    EXPECT_EQ(x.poner_piezas(gpu(), "p", "nada", {}, MODO_ESCENA), "no hay ningún kit «nada»");
    EXPECT_TRUE(x.piezas.contains("p"));
    EXPECT_EQ(x.sombras_hechas[0], 7u);
    // An empty list removes the group.
    EXPECT_FALSE(x.poner_piezas(gpu(), "p", "k16", {}, MODO_ESCENA));
    EXPECT_FALSE(x.piezas.contains("p"));

    // The ground rebuilds the "marco" group over its new mask.
    const auto antes = x.grupo_marco.nucleo();
    x.poner_suelo(gpu(), escena::prado(2000.0f), 1280, -80.0f, -80.0f, 160.0f);
    ASSERT_TRUE(x.suelo);
    EXPECT_EQ(x.suelo->mascara.ancho(), 1280u);
    EXPECT_EQ(x.suelo->mascara.formato(), Formato::Rg8Unorm);
    EXPECT_EQ(x.suelo->cuenta, 6u);
    EXPECT_NE(x.grupo_marco.nucleo(), antes);

    // Details, grass, leaves, detail textures.
    x.poner_detalle("piedras", detalle::Detalle::Piedra);
    x.poner_detalle("piedras", detalle::Detalle::Revoco);
    EXPECT_EQ(x.detalles.at("piedras"), detalle::Detalle::Revoco);
    x.poner_hierba(gpu(), hierba::Prado{{-100, -100, 100, 100}, hierba::COLOR_PRADO});
    EXPECT_TRUE(x.hierba);
    EXPECT_EQ(x.hierba_dibujada(gpu()), hierba::Recuento{});
    x.poner_hierba(gpu(), std::nullopt);
    EXPECT_FALSE(x.hierba);
    const auto hojas = niveles(8, 200);
    EXPECT_FALSE(x.poner_textura_hojas(gpu(), hojas));
    EXPECT_TRUE(x.arboles.grupo_hojas);
    const std::vector<std::vector<std::vector<std::uint8_t>>> capas{niveles(16, 128),
                                                                    niveles(16, 64)};
    EXPECT_FALSE(x.poner_texturas_detalle(gpu(), capas));
    EXPECT_TRUE(x.grupo_detalle);
    const std::vector<std::vector<std::vector<std::uint8_t>>> desiguales{niveles(16, 1),
                                                                         niveles(8, 1)};
    EXPECT_EQ(x.poner_texturas_detalle(gpu(), desiguales),
              "las capas del detalle, con los mismos niveles");

    // Trees: sets present only with both vertices and indices.
    arboles::Arboles a;
    a.corteza.resize(3);
    a.tarjetas.resize(2);
    x.poner_arboles(gpu(), a);
    EXPECT_FALSE(x.arboles.corteza);
    EXPECT_TRUE(x.arboles.tarjetas);
    EXPECT_EQ(x.arboles.num_tarjetas, 2u);
}

// Geometry uploads empty the five cached shadow layers; the others leave them alone.
TEST_F(PruebaRender, SoloLaGeometriaInvalidaLasSombras) {
    Renderizador& x = r();
    x.poner_kit(gpu(), "k", kit_de(1));
    const std::vector<piezas::Pieza> una{pieza(0, {0, 0, 0})};
    const auto capas = std::vector<std::vector<std::vector<std::uint8_t>>>{niveles(4, 9)};
    const auto hojas = niveles(4, 9);
    std::vector<std::uint8_t> grid(16, 1);
    const struct {
        const char* que;
        std::function<void()> subir;
        bool invalida;
    } casos[] = {
        {"poner_malla",
         [&] {
             x.poner_malla(gpu(), "m", malla::Malla::esfera({1, 1, 1}));
         },
         true},
        {"poner_malla vacia", [&] { x.poner_malla(gpu(), "m", {}); }, true},
        {"poner_kit", [&] { x.poner_kit(gpu(), "k", kit_de(1)); }, true},
        {"poner_piezas", [&] { x.poner_piezas(gpu(), "p", "k", una, MODO_ESCENA); }, true},
        {"poner_suelo", [&] { x.poner_suelo(gpu(), escena::prado(10.0f), 4, 0, 0, 4); }, true},
        {"poner_arboles", [&] { x.poner_arboles(gpu(), {}); }, true},
        {"pintar_suelo", [&] { x.pintar_suelo(gpu(), grid, grid, 0, 0, 4, 4); }, false},
        {"poner_hierba", [&] { x.poner_hierba(gpu(), std::nullopt); }, false},
        {"poner_detalle", [&] { x.poner_detalle("k", detalle::Detalle::Piedra); }, false},
        {"poner_textura_hojas", [&] { x.poner_textura_hojas(gpu(), hojas); }, false},
        {"poner_texturas_detalle", [&] { x.poner_texturas_detalle(gpu(), capas); }, false},
    };
    for (const auto& c : casos) {
        x.sombras_hechas.fill(3);
        c.subir();
        for (const auto& s : x.sombras_hechas) EXPECT_EQ(!s.has_value(), c.invalida) << c.que;
    }
}

// --- a frame in flight ---------------------------------------------------------------------------

// Records a small scene pass with the renderer's pipelines (loose meshes with their detail
// choice, mode-0 pieces, the sky) into 4× targets resolved into `hdr`.
void dibujar_escena(const Gpu& gpu, const Renderizador& r, const Textura& msaa,
                    const Textura& profundidad, const Textura& hdr) {
    Codificador c = gpu.dispositivo.crear_codificador("marco");
    {
        DescripcionPaseRender p;
        p.etiqueta = "escena";
        p.colores = {
            {msaa.crear_vista(), hdr.crear_vista(), Carga::Limpiar, Guarda::Descartar, {}}};
        p.profundidad =
            AdjuntoProfundidad{profundidad.crear_vista(), Carga::Limpiar, Guarda::Descartar, 0.0f};
        PaseRender pase = c.empezar_pase_render(p);
        pase.fijar_grupo(0, r.grupo_marco);
        r.dibujar_mallas_con(pase, r.tubos.mallas, &r.tubos.mallas_detalle);
        r.dibujar_piezas_con(pase, r.tubos.piezas, &r.tubos.piezas_detalle, MODO_ESCENA);
        pase.fijar_tubo(r.tubos.cielo);
        pase.dibujar(3);
    }
    gpu.cola.enviar(c.terminar());
}

TEST_F(PruebaRender, CambiarUnGrupoMientrasUnMarcoLoUsa) {
    constexpr std::uint32_t ANCHO = 64, ALTO = 48;
    Renderizador& x = r();
    const camara::Camara cam{{0.0f, 1.0f, 0.0f}, 8.0f, 0.0f, 10.0f, 50.0f};
    const Marco m = marco_de(cam, ANCHO, ALTO, Luz::configurada(), 0);
    gpu().cola.escribir_bufer(x.marco, 0, bytes_de(std::span<const Marco>(&m, 1)));
    const Textura msaa = disp().crear_textura(
        {"hdr_msaa", {ANCHO, ALTO, 1}, 1, 4, FORMATO_HDR, UsoTextura::Dibujo, {}});
    const Textura prof = disp().crear_textura(
        {"profundidad", {ANCHO, ALTO, 1}, 1, 4, FORMATO_PROFUNDIDAD, UsoTextura::Dibujo, {}});
    const Textura hdr = disp().crear_textura({"hdr",
                                              {ANCHO, ALTO, 1},
                                              1,
                                              1,
                                              FORMATO_HDR,
                                              UsoTextura::Dibujo | UsoTextura::CopiaOrigen,
                                              {}});

    // A red plastered wall in the middle, and stone pieces of a two-variant kit on its sides.
    const auto capas =
        std::vector<std::vector<std::vector<std::uint8_t>>>{niveles(8, 128), niveles(8, 128)};
    ASSERT_FALSE(x.poner_texturas_detalle(gpu(), capas));
    x.poner_detalle("muro", detalle::Detalle::Revoco);
    x.poner_detalle("piedras", detalle::Detalle::Piedra);
    x.poner_malla(gpu(), "muro", malla::Malla::caja({0, 1, 0}, {1.5f, 1.5f, 0.3f}, {1, 0, 0}));
    x.poner_kit(gpu(), "piedras", kit_de(2));
    const std::vector<piezas::Pieza> piedras{pieza(0, {-2.0f, 1.0f, 0.0f}, {0, 0, 1}),
                                             pieza(3, {2.0f, 0.5f, 0.0f}, {0, 0, 1})};
    ASSERT_FALSE(x.poner_piezas(gpu(), "muro_piedras", "piedras", piedras, MODO_ESCENA));
    dibujar_escena(gpu(), x, msaa, prof, hdr);

    // Replace every group while that frame may still be running, then draw again.
    x.poner_malla(gpu(), "muro", malla::Malla::caja({0, 1, 0}, {1.5f, 1.5f, 0.3f}, {0, 1, 0}));
    x.poner_kit(gpu(), "piedras", kit_de(1));
    const std::vector<piezas::Pieza> otras{pieza(5, {-2.0f, 1.0f, 0.0f}, {1, 1, 0})};
    ASSERT_FALSE(x.poner_piezas(gpu(), "muro_piedras", "piedras", otras, MODO_ESCENA));
    ASSERT_FALSE(x.poner_texturas_detalle(gpu(), capas));
    dibujar_escena(gpu(), x, msaa, prof, hdr);

    const std::vector<std::uint8_t> b = leer_textura(gpu(), hdr);
    const glm::vec4 centro = texel_media(b, ANCHO, ANCHO / 2, ALTO / 2);
    EXPECT_GT(centro.g, 0.05f) << "the replaced wall is green";
    EXPECT_LT(centro.r, 0.01f);
    EXPECT_EQ(centro.a, 1.0f);
    const glm::vec4 cielo = texel_media(b, ANCHO, 2, 2);
    EXPECT_GT(cielo.b, cielo.r) << "the sky above";
    // Left: the yellow stone of the new set; right: nothing left of the old blue one.
    const glm::vec4 izquierda = texel_media(b, ANCHO, ANCHO / 2 - 17, ALTO / 2);
    EXPECT_GT(izquierda.r, izquierda.b);
    EXPECT_GT(izquierda.g, izquierda.b);
    const glm::vec4 derecha = texel_media(b, ANCHO, ANCHO / 2 + 17, ALTO / 2 + 3);
    EXPECT_GE(derecha.b, derecha.r) << "sky or ground, no stone";
}

// --- the frame -----------------------------------------------------------------------------------

// Draws one frame into a fresh sRGB texture and reads it back; also saved as a PNG in the build
// folder for a person to look at.
png::Imagen fotografiar(const Gpu& gpu, Renderizador& r, const camara::Camara& c,
                        std::uint32_t ancho, std::uint32_t alto, const std::string& nombre) {
    const Textura t = gpu.dispositivo.crear_textura({"captura",
                                                     {ancho, alto, 1},
                                                     1,
                                                     1,
                                                     Formato::Rgba8UnormSrgb,
                                                     UsoTextura::Dibujo | UsoTextura::CopiaOrigen,
                                                     {}});
    r.dibujar(gpu, c, t.crear_vista(), ancho, alto);
    png::Imagen im{ancho, alto, leer_textura(gpu, t)};
    if (!nombre.empty()) {
        EXPECT_TRUE(png::guardar("render_" + nombre + ".png", im).ok()) << nombre;
    }
    return im;
}

glm::vec3 color_en(const png::Imagen& im, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * im.ancho + x) * 4;
    return {im.rgba[i] / 255.0f, im.rgba[i + 1] / 255.0f, im.rgba[i + 2] / 255.0f};
}

// The colour where a world point lands on the image.
glm::vec3 color_de(const png::Imagen& im, const camara::Camara& c, glm::vec3 punto) {
    const auto p = c.a_pantalla(punto, float(im.ancho) / float(im.alto));
    EXPECT_TRUE(p);
    const float x = (p->x + 1.0f) * 0.5f * float(im.ancho);
    const float y = (1.0f - p->y) * 0.5f * float(im.alto);
    EXPECT_TRUE(x >= 0 && y >= 0 && x < float(im.ancho) && y < float(im.alto));
    return color_en(im, std::uint32_t(x), std::uint32_t(y));
}

float brillo(glm::vec3 c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

void poner_prado(const Gpu& gpu, Renderizador& r) {
    r.poner_suelo(gpu, escena::prado(2000.0f), 1280, -80.0f, -80.0f, 160.0f);
}

TEST_F(PruebaRender, CieloArribaYPradoAbajoDesdeUnaCamaraBaja) {
    poner_prado(gpu(), r());
    const camara::Camara c{{0.0f, 1.5f, 0.0f}, 12.0f, 0.0f, 4.0f, 50.0f};
    const png::Imagen im = fotografiar(gpu(), r(), c, 240, 150, "cielo_y_prado");
    const glm::vec3 cielo = color_en(im, 120, 3);
    const glm::vec3 prado = color_en(im, 120, 146);
    EXPECT_GT(cielo.b, cielo.r);
    EXPECT_GT(cielo.b, cielo.g);
    EXPECT_GT(prado.g, prado.r);
    EXPECT_GT(prado.g, prado.b);
}

TEST_F(PruebaRender, LaCaraAlSolBrillaMasQueLaCaraEnSombra) {
    poner_prado(gpu(), r());
    r().poner_malla(gpu(), "casa",
                    malla::Malla::caja({0, 1.5f, 0}, {2, 3, 2}, {0.6f, 0.55f, 0.5f}));
    // The sun comes from −x, +z: the +z face is lit, the +x face turned away.
    const camara::Camara c{{0.0f, 1.5f, 0.0f}, 12.0f, 45.0f, 20.0f, 50.0f};
    const png::Imagen im = fotografiar(gpu(), r(), c, 240, 150, "caras");
    const float al_sol = brillo(color_de(im, c, {0.0f, 1.5f, 1.0f}));
    const float a_la_sombra = brillo(color_de(im, c, {1.0f, 1.5f, 0.0f}));
    EXPECT_GT(al_sol, 1.5f * a_la_sombra) << al_sol << " vs " << a_la_sombra;
}

TEST_F(PruebaRender, UnaSombraEnElSueloAlOtroLadoDelSol) {
    poner_prado(gpu(), r());
    r().poner_malla(gpu(), "poste",
                    malla::Malla::caja({0, 2.0f, 0}, {1, 4, 1}, {0.5f, 0.5f, 0.5f}));
    // Seen across the shadow's direction (0.719, −0.695), so that both points show.
    const camara::Camara c{{0.0f, 0.0f, 0.0f}, 16.0f, 44.0f, 45.0f, 50.0f};
    const png::Imagen im = fotografiar(gpu(), r(), c, 240, 150, "sombra");
    const float en_sombra = brillo(color_de(im, c, {1.8f, 0.0f, -1.74f}));
    const float al_sol = brillo(color_de(im, c, {-1.8f, 0.0f, 1.74f}));
    EXPECT_GT(al_sol, 1.3f * en_sombra) << al_sol << " vs " << en_sombra;
    EXPECT_EQ(r().capas_redibujadas, 5u);
}

// Shadow layers are redrawn only where needed: after an upload, a refit, or on the trees' clock.
TEST_F(PruebaRender, LasCapasDeSombraSeRedibujanSoloCuandoHaceFalta) {
    Renderizador& x = r();
    poner_prado(gpu(), x);
    x.poner_malla(gpu(), "poste", malla::Malla::caja({0, 2.0f, 0}, {1, 4, 1}, {0.5f, 0.5f, 0.5f}));
    const camara::Camara c{{0.0f, 0.0f, 0.0f}, 16.0f, 44.0f, 45.0f, 50.0f};
    const auto marco = [&] {
        fotografiar(gpu(), x, c, 32, 20, "");
        return x.capas_redibujadas;
    };
    EXPECT_EQ(marco(), 5u);
    EXPECT_EQ(marco(), 0u); // steady camera, no uploads
    x.poner_malla(gpu(), "poste", malla::Malla::caja({0, 2.0f, 0}, {1, 4, 1}, {0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(marco(), 5u);  // any geometry upload
    x.efectos.cielo = false; // another sun: every cascade refits
    EXPECT_EQ(marco(), 5u);
    EXPECT_EQ(marco(), 0u);
    // With trees, cascade i follows a clock of 20 / 2^i per second, offset by a fifth of a period.
    arboles::Arboles a;
    a.corteza.resize(3);
    a.corteza_indices = {0, 1, 2};
    x.poner_arboles(gpu(), a);
    EXPECT_EQ(marco(), 5u);
    x.tiempo = 0.049f;
    EXPECT_EQ(marco(), 0u);
    x.tiempo = 0.05f; // cascade 0's key turns 1
    EXPECT_EQ(marco(), 1u);
    x.tiempo = 0.1f; // cascade 0: 2, cascade 1: ⌊1 + 0.2⌋ = 1
    EXPECT_EQ(marco(), 2u);
}

TEST_F(PruebaRender, CadaEfectoApagadoCambiaLaImagen) {
    poner_prado(gpu(), r());
    r().poner_malla(gpu(), "casa",
                    malla::Malla::caja({0, 1.5f, 0}, {3, 3, 3}, {0.6f, 0.55f, 0.5f}));
    const camara::Camara c{{0.0f, 1.0f, 0.0f}, 14.0f, 30.0f, 12.0f, 50.0f};
    const png::Imagen todos = fotografiar(gpu(), r(), c, 480, 300, "efectos");
    for (std::size_t i = 0; i < Efectos::NOMBRES.size(); ++i) {
        r().efectos = Efectos{};
        ASSERT_FALSE(r().efectos.apagar(Efectos::NOMBRES[i]));
        const png::Imagen sin =
            fotografiar(gpu(), r(), c, 480, 300, "sin_" + std::string(Efectos::NOMBRES[i]));
        std::size_t distintos = 0;
        for (std::size_t k = 0; k < sin.rgba.size(); ++k) distintos += sin.rgba[k] != todos.rgba[k];
        EXPECT_GT(distintos, 0u) << Efectos::NOMBRES[i];
    }
}

// With an effect off, what only that effect reads may change without changing a byte of the
// image: the configured light (cielo), the occlusion target (oclusion), the bloom level the tone
// map mixes in (bloom), the blurred image (desenfoque). The targets are filled with a loud green
// that any frame reading them would show.
TEST_F(PruebaRender, UnEfectoApagadoNoLeeLoSuyo) {
    poner_prado(gpu(), r());
    r().poner_malla(gpu(), "casa",
                    malla::Malla::caja({0, 1.5f, 0}, {3, 3, 3}, {0.6f, 0.55f, 0.5f}));
    const camara::Camara c{{0.0f, 1.0f, 0.0f}, 14.0f, 30.0f, 12.0f, 50.0f};
    const auto ensuciar = [&](const Textura& t) {
        Codificador k = disp().crear_codificador("ensuciar");
        {
            DescripcionPaseRender p;
            p.etiqueta = "ensuciar";
            p.colores = {{t.crear_vista(), {}, Carga::Limpiar, Guarda::Guardar, {0, 50, 0, 1}}};
            PaseRender pase = k.empezar_pase_render(p);
        }
        gpu().cola.enviar(k.terminar());
    };
    struct Caso {
        const char* efecto;
        std::function<void(Renderizador&)> cambiar;
    };
    const Caso casos[] = {
        {"cielo",
         [](Renderizador& x) {
             x.luz.sol_direccion = glm::normalize(glm::vec3(0.3f, 0.4f, -0.8f));
             x.luz.sol_color *= 3.0f;
             x.luz.cielo = x.luz.cielo_arriba = x.luz.cielo_horizonte = {1.0f, 0.0f, 0.0f};
             x.luz.exposicion = 2.0f;
         }},
        {"oclusion", [&](Renderizador& x) { ensuciar(x.objetivos->oclusion); }},
        {"bloom", [&](Renderizador& x) { ensuciar(x.objetivos->bloom[0]); }},
        {"desenfoque", [&](Renderizador& x) { ensuciar(x.objetivos->desenfocado); }},
    };
    for (const Caso& caso : casos) {
        r().efectos = Efectos{};
        r().luz = Luz::configurada();
        ASSERT_FALSE(r().efectos.apagar(caso.efecto));
        const png::Imagen antes = fotografiar(gpu(), r(), c, 160, 100, "");
        caso.cambiar(r());
        const png::Imagen despues = fotografiar(gpu(), r(), c, 160, 100, "");
        EXPECT_TRUE(antes.rgba == despues.rgba) << caso.efecto;
    }
    // The same change with the effect on does show (the loud targets are drawn over first, so
    // only the light can show it).
    r().efectos = Efectos{};
    const png::Imagen antes = fotografiar(gpu(), r(), c, 160, 100, "");
    casos[0].cambiar(r());
    EXPECT_FALSE(antes.rgba == fotografiar(gpu(), r(), c, 160, 100, "").rgba);
}

// Handles show faintly through the wall in front of them, ghosts and stains blend over the scene;
// tiny sizes give 1 × 1 half-resolution and bloom targets.
TEST_F(PruebaRender, AyudasFantasmasYManchas) {
    Renderizador& x = r();
    poner_prado(gpu(), x);
    x.poner_malla(gpu(), "pared",
                  malla::Malla::caja({0, 1.5f, 0}, {6, 3, 0.4f}, {0.5f, 0.5f, 0.5f}));
    x.poner_kit(gpu(), "tiradores", piezas::Kit{{malla::Malla::esfera({1, 1, 1})}});
    x.poner_kit(gpu(), "manchas", piezas::Kit{{malla::Malla::mancha({1, 1, 1})}});
    const camara::Camara c{{0.0f, 1.0f, 0.0f}, 12.0f, 0.0f, 15.0f, 50.0f};
    const png::Imagen sin = fotografiar(gpu(), x, c, 160, 100, "");

    piezas::Pieza tirador = pieza(0, {0.0f, 1.5f, -1.5f}, {1.0f, 0.1f, 0.1f}); // behind the wall
    tirador.escala = {0.8f, 0.8f, 0.8f};
    piezas::Pieza fantasma = pieza(0, {2.0f, 1.5f, 1.0f}, {0.1f, 0.1f, 1.0f});
    piezas::Pieza mancha = pieza(0, {-2.0f, 0.0f, 2.0f}, {1.0f, 0.0f, 0.0f});
    mancha.escala = {2.0f, 1.0f, 2.0f};
    ASSERT_FALSE(
        x.poner_piezas(gpu(), "tiradores", "tiradores", std::span(&tirador, 1), MODO_AYUDAS));
    ASSERT_FALSE(
        x.poner_piezas(gpu(), "fantasma", "tiradores", std::span(&fantasma, 1), MODO_FANTASMAS));
    ASSERT_FALSE(x.poner_piezas(gpu(), "manchas", "manchas", std::span(&mancha, 1), MODO_MANCHAS));
    const png::Imagen con = fotografiar(gpu(), x, c, 160, 100, "ayudas");

    const glm::vec3 tras = color_de(con, c, tirador.posicion);
    const glm::vec3 pared = color_de(sin, c, tirador.posicion);
    EXPECT_GT(tras.r - tras.g, pared.r - pared.g + 0.02f);
    const glm::vec3 f = color_de(con, c, fantasma.posicion);
    EXPECT_GT(f.b - f.g,
              color_de(sin, c, fantasma.posicion).b - color_de(sin, c, fantasma.posicion).g);
    const glm::vec3 m = color_de(con, c, mancha.posicion);
    EXPECT_GT(m.r - m.g, color_de(sin, c, mancha.posicion).r - color_de(sin, c, mancha.posicion).g);

    for (const auto& [ancho, alto] : {std::pair{1u, 1u}, std::pair{3u, 1u}}) {
        fotografiar(gpu(), x, c, ancho, alto, "");
        EXPECT_EQ(x.objetivos->normales.ancho(), (ancho + 1) / 2);
        EXPECT_EQ(x.objetivos->bloom[5].ancho(), 1u);
    }
}

// --- the focus probe -----------------------------------------------------------------------------

TEST_F(PruebaRender, LaSondaMideLaDistanciaAlCentro) {
    poner_prado(gpu(), r());
    // A wall across the view, its face 10 m in front of the eye.
    r().poner_malla(gpu(), "pared",
                    malla::Malla::caja({0, 2.0f, -0.5f}, {20, 8, 1}, {0.5f, 0.5f, 0.5f}));
    const camara::Camara c{{0.0f, 2.0f, 0.0f}, 10.0f, 0.0f, 2.0f, 50.0f};
    EXPECT_EQ(r().mirado(gpu(), c).tipo, foco::SIN_DATO);
    fotografiar(gpu(), r(), c, 96, 64, "");
    EXPECT_TRUE(r().sonda.escrita);
    disp().sondear(true); // the read-back completes
    const foco::Mirada m = r().mirado(gpu(), c);
    ASSERT_EQ(m.tipo, foco::VISTO);
    // The median over the central 16 × 16 half-resolution pixels: a little past the centre's 10 m.
    EXPECT_GE(m.distancia, 9.99f);
    EXPECT_LT(m.distancia, 10.3f);
    // A camera that moved gets no answer; the next frame measures again.
    camara::Camara movida = c;
    movida.objetivo.x += 0.05f;
    EXPECT_EQ(r().mirado(gpu(), movida).tipo, foco::SIN_DATO);
    // Open sky: nothing seen.
    const camara::Camara arriba{{0.0f, 20.0f, 0.0f}, 1.0f, 0.0f, -60.0f, 50.0f};
    fotografiar(gpu(), r(), arriba, 96, 64, "");
    disp().sondear(true);
    EXPECT_EQ(r().mirado(gpu(), arriba).tipo, foco::NADA);
    // With neither occlusion nor depth of field there is no probe: nothing is seen.
    r().efectos.oclusion = r().efectos.desenfoque = false;
    EXPECT_EQ(r().mirado(gpu(), c).tipo, foco::NADA);
}

TEST(Foco, MedianaDeLasDistanciasValidas) {
    std::vector<float> d(256, 0.0f);
    EXPECT_EQ(foco::medir(d).tipo, foco::NADA);
    for (std::size_t i = 0; i < 128; ++i) d[i] = float(i + 1); // exactly half on geometry
    const foco::Mirada mitad = foco::medir(d);
    EXPECT_EQ(mitad.tipo, foco::VISTO);
    EXPECT_EQ(mitad.distancia, 65.0f); // upper middle of 1 … 128
    for (std::size_t i = 0; i < 200; ++i) d[i] = float(200 - i);
    d[200] = NAN;
    d[201] = INFINITY;
    d[202] = -3.0f;
    EXPECT_EQ(foco::medir(d).distancia, 101.0f); // the 101st smallest of 200
    d.assign(256, 0.0f);
    for (std::size_t i = 0; i < 127; ++i) d[i] = 5.0f;
    EXPECT_EQ(foco::medir(d).tipo, foco::NADA);
}

TEST(Foco, DistanciaNitida) {
    EXPECT_EQ(foco::distancia({{0, 0, 0}, 18.0f, 0.0f, 28.0f, 50.0f}), 40.0f);
    EXPECT_NEAR(foco::distancia({{0, 0, 0}, 60.0f, 0.0f, 28.0f, 50.0f}), 120.0f, 1e-3f);
    EXPECT_NEAR(foco::distancia({{0, 10, 0}, 18.0f, 0.0f, 28.0f, 50.0f}), 78.6f, 0.1f);
    EXPECT_EQ(foco::distancia({{0, 0, 0}, 18.0f, 0.0f, 0.0f, 50.0f}), 40.0f); // 0 / 0
}

TEST(Foco, LaRespuestaValeMientrasLaCamaraNoSeMueve) {
    foco::Sonda s;
    const camara::Camara c{{0, 0, 0}, 18.0f, 30.0f, 20.0f, 50.0f};
    EXPECT_EQ(s.mirado(c).tipo, foco::SIN_DATO);
    s.respuesta = foco::VISTO;
    s.medida = 12.5f;
    s.ojo_medido = c.ojo();
    s.mirada_medida = glm::normalize(c.objetivo - c.ojo());
    EXPECT_EQ(s.mirado(c).distancia, 12.5f);
    camara::Camara otra = c;
    otra.objetivo.x += 0.05f; // limit 0.018 m
    EXPECT_EQ(s.mirado(otra).tipo, foco::SIN_DATO);
    // Turning about the eye by 0.2° keeps the answer, by 0.3° loses it.
    for (const auto& [grados, vale] : {std::pair{0.2f, true}, std::pair{0.3f, false}}) {
        camara::Camara girada = c;
        girada.rumbo += grados;
        girada.objetivo += c.ojo() - girada.ojo(); // the same eye
        EXPECT_EQ(s.mirado(girada).tipo == foco::VISTO, vale) << grados;
    }
}

// --- the tone curve ------------------------------------------------------------------------------

// The numbers of the GLSL constant declared as `declaracion` (e.g. "const mat3 AGX_ENTRADA") in
// `texto`, in the order written: type names and array sizes skipped. Empty when it is missing.
std::vector<double> constante_glsl(std::string_view texto, std::string_view declaracion) {
    std::vector<double> numeros;
    const std::size_t i = texto.find(declaracion);
    if (i == std::string_view::npos) return numeros;
    const std::size_t desde = texto.find('=', i + declaracion.size()) + 1;
    const std::string valor(texto.substr(desde, texto.find(';', desde) - desde));
    for (const char* p = valor.c_str(); *p != '\0';) {
        if (std::isdigit(static_cast<unsigned char>(*p)) || *p == '-' || *p == '.') {
            char* fin = nullptr;
            numeros.push_back(std::strtod(p, &fin));
            p = fin;
        } else if (std::isalpha(static_cast<unsigned char>(*p))) {
            while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_') ++p;
        } else if (*p == '[') {
            while (*p != '\0' && *p != ']') ++p;
        } else {
            ++p;
        }
    }
    return numeros;
}

// The tone curve as written out: inset matrix, log2 encoding between the two stops, the
// sixth-order fit, the look, outset matrix and the 2.2 power; in doubles, the matrices being
// GLSL mat3 constructors (column by column).
struct Curva {
    std::vector<double> entrada, salida, polinomio;
    double desde, hasta, potencia, saturacion;

    glm::dvec3 por(const std::vector<double>& m, glm::dvec3 v) const {
        return glm::dvec3(m[0], m[1], m[2]) * v.x + glm::dvec3(m[3], m[4], m[5]) * v.y +
               glm::dvec3(m[6], m[7], m[8]) * v.z;
    }
    glm::dvec3 operator()(glm::dvec3 c) const {
        glm::dvec3 v = por(entrada, glm::max(c, glm::dvec3(1e-10)));
        for (int k = 0; k < 3; ++k) {
            const double t = (std::clamp(std::log2(v[k]), desde, hasta) - desde) / (hasta - desde);
            double p = 0.0;
            for (const double a : polinomio) p = p * t + a;
            v[k] = std::pow(std::max(p, 0.0), potencia);
        }
        const double l = 0.2126 * v.x + 0.7152 * v.y + 0.0722 * v.z;
        v = glm::dvec3(l) + (v - glm::dvec3(l)) * saturacion;
        const glm::dvec3 s = por(salida, v);
        return {std::pow(std::max(s.x, 0.0), 2.2), std::pow(std::max(s.y, 0.0), 2.2),
                std::pow(std::max(s.z, 0.0), 2.2)};
    }
};

// The shader's own `agx` (tonemap.glsl compiled with a compute entry) against the formula with
// the constants read from the same text, from black through mid grey to far past white.
TEST(CurvaDeTono, SigueSuFormula) {
    const std::uint64_t avisos = avisos_de_validacion();
    auto contexto = Gpu::sin_ventana();
    ASSERT_TRUE(contexto.ok()) << contexto.error();
    const Gpu gpu = std::move(contexto).valor();
    const std::string_view texto = textos::TONEMAP;
    Curva curva{constante_glsl(texto, "const mat3 AGX_ENTRADA"),
                constante_glsl(texto, "const mat3 AGX_SALIDA"),
                constante_glsl(texto, "const float AGX_CURVA[7]"),
                0.0,
                0.0,
                0.0,
                0.0};
    ASSERT_EQ(curva.entrada.size(), 9u);
    ASSERT_EQ(curva.salida.size(), 9u);
    ASSERT_EQ(curva.polinomio.size(), 7u);
    for (auto [declaracion, destino] : {std::pair{"const float AGX_DESDE", &curva.desde},
                                        {"const float AGX_HASTA", &curva.hasta},
                                        {"const float LOOK_POTENCIA", &curva.potencia},
                                        {"const float LOOK_SATURACION", &curva.saturacion}}) {
        const std::vector<double> v = constante_glsl(texto, declaracion);
        ASSERT_EQ(v.size(), 1u) << declaracion;
        *destino = v[0];
    }

    const std::vector<glm::vec4> colores{
        {0.0f, 0.0f, 0.0f, 0.0f},    {0.18f, 0.18f, 0.18f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.0f},
        {0.8f, 0.3f, 0.1f, 0.0f},    {0.02f, 0.05f, 0.3f, 0.0f},  {6.0f, 4.0f, 2.0f, 0.0f},
        {1e-4f, 0.5f, 1e-3f, 0.0f},  {40.0f, 40.0f, 40.0f, 0.0f}, {0.0f, 2.5f, 0.0f, 0.0f},
        {1e-3f, 1e-3f, 1e-3f, 0.0f}, {1e6f, 0.0f, 0.0f, 0.0f}};
    const std::string codigo = std::string(texto) + R"(
layout(set = 0, binding = 7, std430) buffer Colores { vec4 v[]; } colores;
layout(local_size_x = 1) in;
void main() {
    uint i = gl_GlobalInvocationID.x;
    colores.v[i] = vec4(agx(colores.v[i].rgb), 0.0);
}
)";
    const Dispositivo& d = gpu.dispositivo;
    const FormaGrupo forma =
        d.crear_forma_grupo({"curva", {{7, Etapa::Calculo, Recurso::Almacen}}});
    const Bufer b =
        d.crear_bufer_con("curva", UsoBufer::Almacen | UsoBufer::CopiaOrigen, bytes_de(colores));
    const TuboCalculo t =
        d.crear_tubo_calculo({"curva", d.crear_forma_tubo({"curva", {forma}}),
                              d.crear_modulo({"curva", Etapa::Calculo, codigo, "curva"})});
    Codificador c = d.crear_codificador("curva");
    {
        PaseCalculo p = c.empezar_pase_calculo({"curva"});
        p.fijar_tubo(t);
        p.fijar_grupo(0, d.crear_grupo({"curva", forma, {{7, TramoBufer{b}}}}));
        p.despachar(static_cast<std::uint32_t>(colores.size()));
    }
    gpu.cola.enviar(c.terminar());
    const std::vector<std::uint8_t> leido = leer_bufer(gpu, b);
    ASSERT_EQ(leido.size(), colores.size() * sizeof(glm::vec4));
    double peor = 0.0;
    for (std::size_t i = 0; i < colores.size(); ++i) {
        glm::vec4 gpu_v;
        std::memcpy(&gpu_v, leido.data() + i * sizeof(glm::vec4), sizeof gpu_v);
        const glm::dvec3 esperado = curva(glm::dvec3(colores[i]));
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(gpu_v[k], esperado[k], 1e-5) << "colour " << i << " channel " << k;
            peor = std::max(peor, std::abs(gpu_v[k] - esperado[k]));
        }
    }
    std::printf("largest difference from the formula: %.2g\n", peor);
    // Black stays black (the fit's small negative constant clamped); far past white is white,
    // without a hue.
    std::vector<glm::vec4> v(colores.size());
    std::memcpy(v.data(), leido.data(), leido.size());
    EXPECT_EQ(v[0], glm::vec4(0.0f));
    EXPECT_GT(v[7].g, 0.99f);
    EXPECT_NEAR(v[7].r, v[7].g, 1e-3f);
    EXPECT_NEAR(v[7].b, v[7].g, 1e-3f);
    EXPECT_EQ(avisos_de_validacion(), avisos) << "the validation layer complained (stderr)";
}

TEST(Efectos, ApagarPorNombreExacto) {
    Efectos e;
    EXPECT_FALSE(e.apagar("bloom"));
    EXPECT_FALSE(e.bloom);
    EXPECT_EQ(e.bits(), 127u - 32u);
    EXPECT_EQ(e.apagar("Bloom"), "no hay ningún efecto «Bloom» (hay gradacion, cielo, oclusion, "
                                 "rebote, bruma, bloom, desenfoque)");
}

TEST(Codigo, DetalleConTextoExtraVacioYDecimalesCortos) {
    const std::string d = codigo_detalle("// piezas", 0.6f, 1.6f, 1.0f, "");
    EXPECT_NE(d.find("// piezas\nconst float TESELA_PIEDRA = 0.6;\n"), std::string::npos);
    EXPECT_NE(d.find("const float TESELA_REVOCO = 1.6;\n"), std::string::npos);
    EXPECT_NE(d.find("const float TESELA_CORTEZA = 1.0;\n"), std::string::npos);
    EXPECT_NE(d.find("vec4 detalle(int capa"), std::string::npos);
    const std::string e = codigo_escena("// propio");
    EXPECT_EQ(e.find("layout(set = 0, binding = 0, std140) uniform BloqueMarco"), e.find("layout"));
    EXPECT_LT(e.find("vec3 iluminar("), e.find("// propio"));
}
} // namespace
} // namespace motor::render

namespace motor::render {
namespace {

// --- grass ---------------------------------------------------------------------------------------

// The meadow with a 4 m path along z (x in [−2, 2]) and the grass over the square ±100 m.
void poner_prado_con_camino(const Gpu& gpu, Renderizador& r) {
    poner_prado(gpu, r);
    constexpr std::uint32_t N = 1280; // 8 cells a metre from −80 m
    std::vector<std::uint8_t> caminos(std::size_t{N} * N, 0), ocupado(std::size_t{N} * N, 0);
    for (std::uint32_t z = 0; z < N; ++z)
        for (std::uint32_t x = 624; x < 656; ++x) caminos[std::size_t{z} * N + x] = 255;
    r.pintar_suelo(gpu, caminos, ocupado, 0, 0, N, N);
}

float diferencia(glm::vec3 a, glm::vec3 b) {
    const glm::vec3 d = glm::abs(a - b);
    return d.r + d.g + d.b;
}

TEST_F(PruebaRender, HierbaEnElPradoYNoEnElCamino) {
    Renderizador& x = r();
    poner_prado_con_camino(gpu(), x);
    const camara::Camara c{{0.0f, 0.0f, 0.0f}, 7.0f, 0.0f, 40.0f, 50.0f};
    const png::Imagen sin = fotografiar(gpu(), x, c, 240, 150, "sin_hierba");
    x.poner_hierba(gpu(), hierba::Prado{{-100, -100, 100, 100}, hierba::COLOR_PRADO});
    const png::Imagen con = fotografiar(gpu(), x, c, 240, 150, "hierba");
    // The path's middle is the same bare earth; the meadow either side is covered in blades.
    EXPECT_LT(diferencia(color_de(con, c, {0, 0, 0}), color_de(sin, c, {0, 0, 0})), 0.03f);
    EXPECT_LT(diferencia(color_de(con, c, {0, 0, 2}), color_de(sin, c, {0, 0, 2})), 0.03f);
    std::uint32_t cambian = 0;
    for (const float z : {-1.0f, 0.0f, 1.0f, 2.0f})
        for (const float lado : {-3.5f, 3.5f})
            cambian +=
                diferencia(color_de(con, c, {lado, 0, z}), color_de(sin, c, {lado, 0, z})) > 0.03f;
    EXPECT_GE(cambian, 6u);
    const hierba::Recuento n = x.hierba_dibujada(gpu());
    EXPECT_GT(n.dibujadas, 1000u);
    EXPECT_EQ(n.briznas, 7 * n.dibujadas);
    EXPECT_EQ(n.triangulos, 35 * n.dibujadas);
    x.poner_hierba(gpu(), std::nullopt);
    EXPECT_EQ(x.hierba_dibujada(gpu()), hierba::Recuento{});
}

// The starting view: the counts follow from the tiles the CPU listed, whatever the GPU kept.
TEST_F(PruebaRender, RecuentoDeLaHierbaEnLaVistaInicial) {
    Renderizador& x = r();
    poner_prado(gpu(), x);
    const glm::vec4 area{-100, -100, 100, 100};
    x.poner_hierba(gpu(), hierba::Prado{area, hierba::COLOR_PRADO});
    const camara::Camara c{{0.0f, 0.0f, 0.0f}, 18.0f, 35.0f, 28.0f, 35.0f};
    fotografiar(gpu(), x, c, 160, 100, "");
    const hierba::Teselas t = hierba::teselas_visibles(c.vista_proyeccion(1.6f), c.ojo(), area);
    std::uint32_t teselas = 0, candidatas = 0;
    for (std::size_t l = 0; l < hierba::NIVELES; ++l) {
        teselas += std::uint32_t(t[l].size());
        candidatas += std::uint32_t(t[l].size()) * (2048u >> l);
    }
    const hierba::Recuento n = x.hierba_dibujada(gpu());
    EXPECT_EQ(n.teselas, teselas);
    EXPECT_EQ(n.candidatas, candidatas);
    EXPECT_GT(n.dibujadas, 0u);
    EXPECT_LE(n.dibujadas, std::min(candidatas, 262144u));
    EXPECT_EQ(n.briznas, 7 * n.dibujadas);
    EXPECT_EQ(n.triangulos, 35 * n.dibujadas);
    // A meadow more than 100 m from the eye: no tile, no dispatch, nothing drawn.
    x.poner_hierba(gpu(), hierba::Prado{{500, 500, 600, 600}, hierba::COLOR_PRADO});
    fotografiar(gpu(), x, c, 160, 100, "");
    EXPECT_EQ(x.hierba_dibujada(gpu()), hierba::Recuento{});
}

// The tuft list comes out in candidate order, whatever the scheduling of the workgroups: two
// frames of one view give the same records, byte for byte.
TEST_F(PruebaRender, LaHierbaDaLaMismaListaDosVeces) {
    Renderizador& x = r();
    poner_prado_con_camino(gpu(), x);
    x.poner_hierba(gpu(), hierba::Prado{{-100, -100, 100, 100}, hierba::COLOR_PRADO});
    const camara::Camara c{{0.0f, 0.0f, 0.0f}, 7.0f, 0.0f, 40.0f, 50.0f};
    fotografiar(gpu(), x, c, 160, 100, "");
    const hierba::Recuento n = x.hierba_dibujada(gpu());
    ASSERT_GT(n.dibujadas, 1000u);
    const std::vector<std::uint8_t> a = x.hierba_gpu->leer_matas(gpu(), n.dibujadas);
    fotografiar(gpu(), x, c, 160, 100, "");
    EXPECT_EQ(x.hierba_dibujada(gpu()), n);
    const std::vector<std::uint8_t> b = x.hierba_gpu->leer_matas(gpu(), n.dibujadas);
    EXPECT_EQ(a.size(), std::size_t{n.dibujadas} * hierba::BYTES_MATA);
    EXPECT_EQ(a, b);
    // Tufts wholly outside the view are counted but not listed; the last instance's places past
    // the listed tufts hold empty tufts (negative height), never what an earlier frame left there.
    const std::vector<std::uint8_t> todo = x.hierba_gpu->leer_matas(gpu(), hierba::MAX_MATAS);
    const auto alto = [&](std::uint32_t i) {
        float h = 0.0f;
        std::memcpy(&h, todo.data() + std::size_t{i} * hierba::BYTES_MATA + 8, 4);
        return h;
    };
    std::uint32_t listadas = 0;
    while (listadas < n.dibujadas && alto(listadas) >= 0.0f) ++listadas;
    EXPECT_GT(listadas, 1000u);
    EXPECT_LT(listadas, n.dibujadas);
    const std::uint32_t k = hierba::MATAS_INSTANCIA;
    const std::uint32_t lleno = (listadas + k - 1) / k * k;
    ASSERT_NE(lleno, listadas) << "a view whose tufts fill their last instance";
    for (std::uint32_t i = listadas; i < lleno; ++i) EXPECT_LT(alto(i), 0.0f) << i;
}

// The wind moves the blades with the clock; the same clock gives the same picture.
TEST_F(PruebaRender, LaHierbaSeMueveConElTiempo) {
    Renderizador& x = r();
    poner_prado(gpu(), x);
    x.poner_hierba(gpu(), hierba::Prado{{-100, -100, 100, 100}, hierba::COLOR_PRADO});
    const camara::Camara c{{0.0f, 0.0f, 0.0f}, 2.0f, 0.0f, 15.0f, 50.0f};
    x.tiempo = 1.0f;
    const png::Imagen a = fotografiar(gpu(), x, c, 240, 150, "hierba_cerca");
    const png::Imagen b = fotografiar(gpu(), x, c, 240, 150, "");
    x.tiempo = 1.7f;
    const png::Imagen d = fotografiar(gpu(), x, c, 240, 150, "");
    EXPECT_EQ(a.rgba, b.rgba);
    EXPECT_NE(a.rgba, d.rgba);
}
} // namespace
} // namespace motor::render

namespace motor::render {
namespace {

// --- trees ---------------------------------------------------------------------------------------

// One 5 m tree at the origin: a 3 m trunk, a canopy core about (0, 3.8, 0) and 80 cards on a
// sphere of 1.4 m round it.
arboles::Arboles un_arbol() {
    arboles::Arboles a;
    const glm::vec4 arbol{0.0f, 0.0f, 5.0f, 0.7f};
    const malla::Malla tronco =
        malla::Malla::caja({0, 1.5f, 0}, {0.4f, 3, 0.4f}, {0.3f, 0.2f, 0.1f});
    for (const malla::Vertice& v : tronco.vertices)
        a.corteza.push_back({v.posicion, v.normal, v.color, arbol});
    a.corteza_indices = tronco.indices;
    const malla::Malla copa =
        malla::Malla::caja({0, 3.8f, 0}, {2.2f, 1.6f, 2.2f}, {0.1f, 0.3f, 0.05f});
    for (const malla::Vertice& v : copa.vertices)
        a.nucleo.push_back({glm::vec4(v.posicion, 0.3f), v.normal, v.color, arbol});
    a.nucleo_indices = copa.indices;
    const glm::vec3 lobulo{0, 3.8f, 0};
    for (int i = 0; i < 80; ++i) {
        const float y = 1.0f - (float(i) + 0.5f) / 40.0f;
        const float r = std::sqrt(std::max(1.0f - y * y, 0.0f));
        const float ang = 2.3999632f * float(i);
        const glm::vec3 n{r * std::cos(ang), y, r * std::sin(ang)};
        a.tarjetas.push_back({glm::vec4(lobulo + 1.4f * n, float(i % 4)),
                              glm::vec4(lobulo, 0.2f),
                              {0.4f, 1.3f, 1.0f},
                              n,
                              {0.12f, 0.35f, 0.06f},
                              arbol});
    }
    return a;
}

// A 16 × 16 leaf atlas: in each 8 × 8 cell an opaque disc on transparent ground.
std::vector<std::vector<std::uint8_t>> atlas_de_hojas() {
    std::vector<std::uint8_t> p(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const float dx = float(x % 8) - 3.5f, dy = float(y % 8) - 3.5f;
            std::uint8_t* t = &p[std::size_t(y * 16 + x) * 4];
            t[0] = t[1] = t[2] = 218;
            t[3] = dx * dx + dy * dy < 14.0f ? 255 : 0;
        }
    return {p};
}

const camara::Camara VISTA_ARBOL{{1.0f, 1.5f, -1.0f}, 16.0f, 44.0f, 35.0f, 50.0f};

TEST_F(PruebaRender, UnArbolConHojasCortezaYSombra) {
    Renderizador& x = r();
    poner_prado(gpu(), x);
    const png::Imagen sin = fotografiar(gpu(), x, VISTA_ARBOL, 240, 150, "");
    x.poner_arboles(gpu(), un_arbol());
    ASSERT_FALSE(x.poner_textura_hojas(gpu(), atlas_de_hojas()));
    const png::Imagen con = fotografiar(gpu(), x, VISTA_ARBOL, 240, 150, "arbol");
    const glm::vec3 corteza = color_de(con, VISTA_ARBOL, {0.2f, 1.0f, 0.2f});
    EXPECT_GT(diferencia(corteza, color_de(sin, VISTA_ARBOL, {0.2f, 1.0f, 0.2f})), 0.05f);
    EXPECT_GT(corteza.r, corteza.b);
    const glm::vec3 hojas = color_de(con, VISTA_ARBOL, {0.0f, 3.8f, 0.0f});
    EXPECT_GT(diferencia(hojas, color_de(sin, VISTA_ARBOL, {0.0f, 3.8f, 0.0f})), 0.05f);
    EXPECT_GT(hojas.g, hojas.b);
    // The crown's shadow on the ground, down-sun of the crown's centre.
    const glm::vec3 sombra{3.25f, 0.0f, -3.14f};
    EXPECT_LT(brillo(color_de(con, VISTA_ARBOL, sombra)),
              0.8f * brillo(color_de(sin, VISTA_ARBOL, sombra)));
    // With detail textures the bark takes its relief: still bark where it was, darkened by the
    // texture's hollow factor (128 / 255).
    const std::vector<std::vector<std::vector<std::uint8_t>>> capas(3, niveles(16, 128));
    ASSERT_FALSE(x.poner_texturas_detalle(gpu(), capas));
    const png::Imagen relieve = fotografiar(gpu(), x, VISTA_ARBOL, 240, 150, "arbol_relieve");
    const glm::vec3 rugosa = color_de(relieve, VISTA_ARBOL, {0.2f, 1.0f, 0.2f});
    EXPECT_GT(rugosa.r, rugosa.b);
    EXPECT_LT(brillo(rugosa), brillo(corteza));
}

TEST_F(PruebaRender, ElArbolSeMeceConElTiempo) {
    Renderizador& x = r();
    poner_prado(gpu(), x);
    x.poner_arboles(gpu(), un_arbol());
    ASSERT_FALSE(x.poner_textura_hojas(gpu(), atlas_de_hojas()));
    x.tiempo = 1.0f;
    const png::Imagen a = fotografiar(gpu(), x, VISTA_ARBOL, 120, 75, "");
    const png::Imagen b = fotografiar(gpu(), x, VISTA_ARBOL, 120, 75, "");
    x.tiempo = 1.7f;
    const png::Imagen d = fotografiar(gpu(), x, VISTA_ARBOL, 120, 75, "");
    EXPECT_EQ(a.rgba, b.rgba);
    EXPECT_NE(a.rgba, d.rgba);
}

// Bark vertices without indices draw no bark; cards wait for the atlas.
TEST_F(PruebaRender, SinIndicesNiAtlasNoSeDibujaNada) {
    Renderizador& x = r();
    poner_prado(gpu(), x);
    const png::Imagen vacio = fotografiar(gpu(), x, VISTA_ARBOL, 120, 75, "");
    arboles::Arboles a = un_arbol();
    a.corteza_indices.clear();
    a.nucleo.clear();
    x.poner_arboles(gpu(), a);
    EXPECT_FALSE(x.arboles.corteza);
    EXPECT_EQ(fotografiar(gpu(), x, VISTA_ARBOL, 120, 75, "").rgba, vacio.rgba);
    ASSERT_FALSE(x.poner_textura_hojas(gpu(), atlas_de_hojas()));
    EXPECT_NE(fotografiar(gpu(), x, VISTA_ARBOL, 120, 75, "").rgba, vacio.rgba);
}

// A redrawn shadow layer is cleared and drawn only over the rectangle its casters need, and not
// at all without one: the pictures are those of layers drawn whole, byte for byte, although what
// an earlier drawing left outside the rectangles is still there, with casters across a layer's
// edge, trees swaying in a strong wind and a cascade without caster.
TEST_F(PruebaRender, LasCapasRecortadasDanLaMismaImagenQueEnteras) {
    Depuracion d;
    d.lado_sombra = 1024;
    Renderizador recortado = Renderizador::nuevo(gpu(), Formato::Rgba8UnormSrgb, d);
    d.recuadros_sombra = false;
    Renderizador entero = Renderizador::nuevo(gpu(), Formato::Rgba8UnormSrgb, d);
    const camara::Camara cerca{{1.0f, 1.0f, -1.0f}, 14.0f, 44.0f, 30.0f, 50.0f};
    const camara::Camara lejos{{60.0f, 1.0f, 45.0f}, 10.0f, 200.0f, 20.0f, 50.0f};
    std::vector<std::vector<std::uint8_t>> fotos[2];
    bool alguna_cortada = false, primera_vacia = false;
    for (Renderizador* x : {&recortado, &entero}) {
        poner_prado(gpu(), *x);
        x->poner_malla(gpu(), "losa",
                       malla::Malla::caja({0, 6, 0}, {400, 0.5f, 400}, {0.5f, 0.5f, 0.5f}));
        fotografiar(gpu(), *x, cerca, 32, 20, "");
        x->poner_malla(gpu(), "losa", {});
        x->poner_malla(gpu(), "muro",
                       malla::Malla::caja({0, 1.5f, -6}, {40, 3, 0.4f}, {0.6f, 0.55f, 0.5f}));
        x->poner_kit(gpu(), "kit", kit_de(2));
        const std::vector<piezas::Pieza> lista{pieza(0, {-3, 0.5f, -4}), pieza(1, {4, 1, -4})};
        ASSERT_FALSE(x->poner_piezas(gpu(), "piezas", "kit", lista, MODO_ESCENA));
        x->poner_arboles(gpu(), un_arbol());
        ASSERT_FALSE(x->poner_textura_hojas(gpu(), atlas_de_hojas()));
        x->luz.viento_fuerza = 10.0f;
        x->luz.viento_direccion = {0.0f, 1.0f};
        x->tiempo = 1.3f;
        std::vector<std::vector<std::uint8_t>>& f = fotos[x == &recortado ? 0 : 1];
        f.push_back(
            fotografiar(gpu(), *x, cerca, 240, 150, x == &recortado ? "recortadas" : "").rgba);
        for (const sombras::Recuadro& r : x->recuadros_sombra)
            alguna_cortada |= !r.vacio() && !(r == sombras::Recuadro{0, 0, 1024, 1024});
        f.push_back(fotografiar(gpu(), *x, lejos, 240, 150, "").rgba);
        if (x == &recortado) primera_vacia = x->recuadros_sombra[0].vacio();
        // The tree alone: its sway reaches past where it stands.
        x->poner_malla(gpu(), "muro", {});
        ASSERT_FALSE(x->poner_piezas(gpu(), "piezas", "kit", {}, MODO_ESCENA));
        f.push_back(fotografiar(gpu(), *x, cerca, 240, 150, "").rgba);
        // A post alone: the corners of its box are its own, and the rectangle's edges pass
        // through their shadows on the ground.
        x->poner_arboles(gpu(), {});
        x->poner_malla(gpu(), "poste",
                       malla::Malla::caja({0, 2.0f, 0}, {1, 4, 1}, {0.5f, 0.5f, 0.5f}));
        f.push_back(fotografiar(gpu(), *x, cerca, 240, 150, "").rgba);
    }
    EXPECT_TRUE(alguna_cortada);
    EXPECT_TRUE(primera_vacia);
    ASSERT_EQ(fotos[0].size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(fotos[0][i] == fotos[1][i]) << i;
}
// A lookup whose filter footprint the tiles of a shadow layer tell all nearer or all farther than
// its point skips the filter: the picture must be the filtered one byte for byte, with shadow
// edges across tile edges on the ground and on a wall, and a tree's crown (the cross filter).
// The second frame keeps its layers and reads tiles claiming every depth, so that every lookup
// filters; tiles claiming nothing casts no shadow shows that the tiles are read at all.
TEST_F(PruebaRender, LasTeselasDeSombraDanLaImagenDelFiltro) {
    Depuracion d;
    d.lado_sombra = 1024;
    Renderizador x = Renderizador::nuevo(gpu(), Formato::Rgba8UnormSrgb, d);
    poner_prado(gpu(), x);
    x.poner_malla(gpu(), "muro",
                  malla::Malla::caja({0, 1.5f, -6}, {40, 3, 0.4f}, {0.6f, 0.55f, 0.5f}));
    x.poner_malla(gpu(), "poste",
                  malla::Malla::caja({-3.3f, 2.0f, 1.2f}, {1, 4, 1}, {0.5f, 0.5f, 0.5f}));
    x.poner_arboles(gpu(), un_arbol());
    ASSERT_FALSE(x.poner_textura_hojas(gpu(), atlas_de_hojas()));
    const camara::Camara c{{1.0f, 1.0f, -1.0f}, 14.0f, 44.0f, 30.0f, 50.0f};
    const png::Imagen con_teselas = fotografiar(gpu(), x, c, 240, 150, "teselas");
    const auto teselas = [&](float menor, float mayor) {
        std::vector<float> v(x.sombra_teselas.tamano() / sizeof(float));
        for (std::size_t i = 0; i + 1 < v.size(); i += 2) v[i] = menor, v[i + 1] = mayor;
        gpu().cola.escribir_bufer(x.sombra_teselas, 0, bytes_de(std::span<const float>(v)));
        return fotografiar(gpu(), x, c, 240, 150, "");
    };
    const png::Imagen filtrada = teselas(0.0f, 1.0f);
    EXPECT_EQ(x.capas_redibujadas, 0u);
    EXPECT_TRUE(con_teselas.rgba == filtrada.rgba);
    EXPECT_FALSE(teselas(1.0f, 1.0f).rgba == filtrada.rgba);
}

// The opaque order decides which group is drawn first, not what is seen: a mesh before a piece
// set and one behind both give one picture in every order, one naming a group twice or a group
// that does not exist included.
TEST_F(PruebaRender, ElOrdenDeLosOpacosNoCambiaLaImagen) {
    Renderizador x = Renderizador::nuevo(gpu(), Formato::Rgba8UnormSrgb);
    poner_prado(gpu(), x);
    x.poner_kit(gpu(), "k", kit_de(2));
    const std::vector<piezas::Pieza> lista{pieza(0, {0, 0, 0}, {0.8f, 0.3f, 0.2f}),
                                           pieza(1, {1.5f, 0, -1}, {0.3f, 0.6f, 0.3f})};
    ASSERT_FALSE(x.poner_piezas(gpu(), "p", "k", lista, MODO_ESCENA));
    x.poner_malla(gpu(), "delante",
                  malla::Malla::caja({-0.4f, 0.6f, 1.6f}, {0.6f, 1.2f, 0.3f}, {0.2f, 0.3f, 0.7f}));
    x.poner_malla(gpu(), "detras",
                  malla::Malla::caja({0, 1.5f, -3}, {8, 3, 0.4f}, {0.6f, 0.55f, 0.5f}));
    const camara::Camara c{{0.5f, 0.8f, 0.0f}, 8.0f, 20.0f, 15.0f, 50.0f};
    const png::Imagen clave = fotografiar(gpu(), x, c, 160, 100, "");
    const std::vector<std::vector<std::string>> ordenes{
        {"p", "delante", "detras"}, {"detras", "p"}, {"nada", "detras", "detras", "delante"}};
    for (const std::vector<std::string>& orden : ordenes) {
        x.poner_orden(orden);
        EXPECT_TRUE(fotografiar(gpu(), x, c, 160, 100, "").rgba == clave.rgba) << orden[0];
    }
}

// --- culling and coarse copies of kit variants
// ----------------------------------------------------

TEST(Recorte, EsferasDentroYFueraDeLaVista) {
    // Eye at (0, 0, 10) looking down −z; at z = 0 the view spans about ±7.5 m across.
    const camara::Camara c{{0.0f, 0.0f, 0.0f}, 10.0f, 0.0f, 0.0f, 50.0f};
    const glm::mat4 vp = c.vista_proyeccion(1.6f);
    const glm::mat4 orto = glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Caso {
        const glm::mat4* m;
        glm::vec3 c;
        float r;
        bool cerca, visible;
    };
    const Caso casos[] = {
        {&vp, {0, 0, 0}, 0.1f, true, true},                // in the middle
        {&vp, {100, 0, 0}, 1.0f, true, false},             // far to the right
        {&vp, {8, 0, 0}, 1.0f, true, true},                // straddles the right edge
        {&vp, {0, 0, 30}, 1.0f, true, false},              // behind the eye
        {&vp, {0, 0, -1e6f}, 1.0f, true, true},            // no far plane
        {&vp, {nan, 0, 0}, 1.0f, true, true},              // non-finite: drawn as before
        {&orto, {0.5f, 0.5f, -100.0f}, 0.1f, false, true}, // a cascade keeps what lies before it
        {&orto, {3, 0, 0}, 1.0f, false, false},
        {&orto, {1.9f, 0, 0}, 1.0f, false, true},
        {&orto, {0, -2.2f, 0}, 1.0f, false, false},
    };
    for (const Caso& k : casos)
        EXPECT_EQ(esfera_visible(*k.m, k.c, k.r, k.cerca), k.visible)
            << k.c.x << ", " << k.c.y << ", " << k.c.z << " r " << k.r;
}

TEST(Recorte, LaEsferaColocadaSigueAlVerticeDeLaPieza) {
    const piezas::Instancia i{
        {1, 2, 3}, {2, 1, 1}, glm::angleAxis(1.2f, glm::vec3(0, 1, 0)), {1, 1, 1}};
    const glm::vec4 e = esfera_colocada({0.5f, 0.0f, 0.0f, 1.0f}, i);
    const glm::vec3 esperado = glm::vec3(1, 2, 3) + i.rotacion * glm::vec3(1.0f, 0.0f, 0.0f);
    EXPECT_LT(glm::length(glm::vec3(e) - esperado), 1e-5f);
    EXPECT_FLOAT_EQ(e.w, 2.0f);
}

// Pieces out of view are not drawn and change no pixel; far pieces take the coarse copy.
TEST_F(PruebaRender, LoQueNoSeVeNoSeDibujaYLoLejanoEsGrueso) {
    Renderizador& x = r();
    poner_prado(gpu(), x);
    // Eight small balls in one variant: a grid over them has much to merge.
    malla::Malla bolas;
    for (int i = 0; i < 8; ++i) {
        malla::Malla b = malla::Malla::esfera({0.6f, 0.5f, 0.4f});
        for (malla::Vertice& v : b.vertices)
            v.posicion = v.posicion * 0.3f +
                         0.25f * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        bolas.juntar(b);
    }
    x.poner_kit(gpu(), "bolas", piezas::Kit{{bolas}});
    const camara::Camara c{{0.0f, 1.0f, 0.0f}, 8.0f, 0.0f, 15.0f, 50.0f};
    const piezas::Pieza dentro = pieza(0, {0.0f, 1.0f, 0.0f});
    const piezas::Pieza fuera = pieza(0, {60.0f, 1.0f, 0.0f});
    ASSERT_FALSE(x.poner_piezas(gpu(), "bolas", "bolas", std::span(&dentro, 1), MODO_ESCENA));
    const png::Imagen una = fotografiar(gpu(), x, c, 160, 100, "");
    const piezas::Pieza dos[] = {dentro, fuera};
    ASSERT_FALSE(x.poner_piezas(gpu(), "bolas", "bolas", dos, MODO_ESCENA));
    EXPECT_EQ(fotografiar(gpu(), x, c, 160, 100, "recorte").rgba, una.rgba);

    // View 0 holds the piece in view, in the full range near and the coarse range far away.
    const auto vistas = [&](const camara::Camara& cc) {
        std::array<VistaRecorte, VISTAS_RECORTE> v;
        // Pixels of a 900-row picture.
        v[0] = {cc.vista_proyeccion(1.6f), true, cc.ojo(), 2.0f * std::tan(0.4363323f) / 900.0f};
        for (std::size_t i = 1; i < VISTAS_RECORTE; ++i) v[i] = v[0];
        return v;
    };
    const auto cuenta = [](const Recorte& rc, std::size_t desde, std::size_t hasta) {
        std::uint32_t n = 0;
        const auto& t = rc.tramos.at("bolas")[0];
        for (std::size_t v = desde; v < hasta; ++v) n += t[v].hasta - t[v].desde;
        return n;
    };
    const std::optional<Recorte> cerca = x.recortar(gpu(), vistas(c));
    ASSERT_TRUE(cerca);
    EXPECT_EQ(cuenta(*cerca, 0, 1), 1u);
    EXPECT_EQ(cuenta(*cerca, 1, 1 + CELDAS_GRUESAS.size()), 0u);
    camara::Camara lejos = c;
    lejos.distancia = 400.0f;
    const std::optional<Recorte> lejano = x.recortar(gpu(), vistas(lejos));
    ASSERT_TRUE(lejano);
    EXPECT_EQ(cuenta(*lejano, 0, 1), 0u);
    // Both in view from there, in coarse ranges only.
    EXPECT_EQ(cuenta(*lejano, 1, 1 + CELDAS_GRUESAS.size()), 2u);

    // The same kit handed over ahead: while no set draws it, it is described but not uploaded;
    // the first set uploads it, laid out as before, and both views draw the same pictures.
    const auto rangos = [](const std::vector<Variante>& vs) {
        std::vector<glm::ivec3> r;
        for (const Variante& v : vs)
            r.emplace_back(int(v.primer_indice), int(v.cuenta), v.base_vertice);
        return r;
    };
    const KitGpu& subido = x.kits.at("bolas");
    const auto variantes = rangos(subido.variantes), gruesas = rangos(subido.gruesas);
    const std::vector<glm::vec3> errores = subido.errores;
    const std::vector<glm::vec4> alcances = subido.alcances;
    const png::Imagen de_lejos = fotografiar(gpu(), x, lejos, 160, 100, "");
    ASSERT_FALSE(x.poner_piezas(gpu(), "bolas", "bolas", {}, MODO_ESCENA));
    piezas::Kit kit{{bolas}};
    std::vector<malla::CopiasVariante> copias = malla::copias_de(kit.mallas);
    x.poner_kit(gpu(), "bolas", std::move(kit), std::move(copias));
    const KitGpu& pendiente = x.kits.at("bolas");
    EXPECT_TRUE(pendiente.pendiente.has_value());
    EXPECT_EQ(rangos(pendiente.variantes), variantes);
    EXPECT_EQ(rangos(pendiente.gruesas), gruesas);
    EXPECT_EQ(pendiente.errores, errores);
    EXPECT_EQ(pendiente.alcances, alcances);
    ASSERT_FALSE(x.poner_piezas(gpu(), "bolas", "bolas", dos, MODO_ESCENA));
    EXPECT_FALSE(x.kits.at("bolas").pendiente.has_value());
    EXPECT_EQ(fotografiar(gpu(), x, c, 160, 100, "").rgba, una.rgba);
    EXPECT_EQ(fotografiar(gpu(), x, lejos, 160, 100, "").rgba, de_lejos.rgba);
    // Copies that do not fit the kit are made again; a kit a set already draws is uploaded at
    // once.
    x.poner_kit(gpu(), "bolas", piezas::Kit{{bolas}}, {});
    EXPECT_FALSE(x.kits.at("bolas").pendiente.has_value());
    EXPECT_EQ(rangos(x.kits.at("bolas").gruesas), gruesas);
    EXPECT_EQ(fotografiar(gpu(), x, lejos, 160, 100, "").rgba, de_lejos.rgba);
}

} // namespace
} // namespace motor::render
