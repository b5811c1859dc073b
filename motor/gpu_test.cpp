// GPU tests: headless, on whatever adapter the machine has (lavapipe here). Under ctest the Vulkan
// validation layer is on, and a test fails if it reports any warning or error, from opening the
// device to closing it.
#include "motor/cache_tubos.hpp"
#include "motor/camara.hpp"
#include "motor/disposiciones.hpp"
#include "motor/gpu.hpp"
#include "motor/gpu_nucleo.hpp"
#include "motor/malla.hpp"
#include "motor/mates.hpp"
#include "motor/piezas.hpp"
#include "motor/png.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <glm/mat4x4.hpp>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace motor::gpu {
namespace {

class PruebaGpu : public ::testing::Test {
protected:
    void SetUp() override {
        avisos_ = avisos_de_validacion();
        auto g = Gpu::sin_ventana();
        ASSERT_TRUE(g.ok()) << g.error();
        gpu_.emplace(std::move(g).valor());
    }
    void TearDown() override {
        gpu_.reset(); // closing the device is checked too
        EXPECT_EQ(avisos_de_validacion(), avisos_) << "the validation layer complained (stderr)";
    }
    const Gpu& gpu() const { return *gpu_; }
    // For a test that provokes the validation layer on purpose.
    void aceptar_avisos() { avisos_ = avisos_de_validacion(); }
    const Dispositivo& disp() const { return gpu_->dispositivo; }

    Modulo modulo(Etapa etapa, const std::string& codigo, const std::string& entrada) const {
        return disp().crear_modulo({entrada, etapa, codigo, entrada});
    }

private:
    std::uint64_t avisos_ = 0;
    std::optional<Gpu> gpu_;
};

struct Pixel {
    std::uint8_t r, g, b, a;
};

Pixel pixel(const std::vector<std::uint8_t>& rgba, std::uint32_t ancho, std::uint32_t x,
            std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * ancho + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

TEST_F(PruebaGpu, DescripcionCaracteristicasYLimites) {
    const Adaptador& a = gpu().adaptador;
    EXPECT_EQ(gpu().descripcion(), a.info().nombre + " (Vulkan)");
    EXPECT_FALSE(a.info().nombre.empty());
    // Timestamps exactly when the adapter offers them.
    EXPECT_EQ(disp().tiene(Caracteristica::MarcasDeTiempo),
              a.caracteristicas().tiene(Caracteristica::MarcasDeTiempo));
    // Texture sizes are the adapter's; everything else stays at the defaults.
    EXPECT_EQ(disp().limites().textura_2d, a.limites().textura_2d);
    EXPECT_EQ(disp().limites().textura_3d, a.limites().textura_3d);
    EXPECT_EQ(disp().limites().grupos, Limites::por_defecto().grupos);
    EXPECT_EQ(disp().limites().tamano_almacen, Limites::por_defecto().tamano_almacen);
    if (a.limites().textura_2d > 8192) {
        const Textura ancha = disp().crear_textura(
            {"ancha", {8193, 1, 1}, 1, 1, Formato::R8Unorm, UsoTextura::CopiaOrigen});
        EXPECT_EQ(ancha.ancho(), 8193u);
    }
    EXPECT_THROW(disp().crear_textura({"enorme",
                                       {a.limites().textura_2d + 1, 1, 1},
                                       1,
                                       1,
                                       Formato::R8Unorm,
                                       UsoTextura::CopiaOrigen}),
                 std::runtime_error);
    const FormaGrupo f = disp().crear_forma_grupo({"vacia", {}});
    EXPECT_THROW(disp().crear_forma_tubo({"cinco", {f, f, f, f, f}}), std::runtime_error);
}

TEST_F(PruebaGpu, LaCapaDeValidacionSeOye) {
    const char* capas = std::getenv("VK_INSTANCE_LAYERS");
    if (!capas || !std::strstr(capas, "validation")) GTEST_SKIP() << "no validation layer";
    // A viewport of no size, recorded and never submitted: only the layer notices.
    const Textura t =
        disp().crear_textura({"nada", {4, 4, 1}, 1, 1, Formato::Rgba8Unorm, UsoTextura::Dibujo});
    const std::uint64_t antes = avisos_de_validacion();
    {
        Codificador c = disp().crear_codificador("mal");
        PaseRender p = c.empezar_pase_render({"mal", {{t.crear_vista()}}, {}, {}});
        p.fijar_vista(0, 0, 0, 0);
    }
    EXPECT_GT(avisos_de_validacion(), antes);
    aceptar_avisos();
}

TEST_F(PruebaGpu, TexturaDe65PixelesIdaYVuelta) {
    // 65 × 4 = 260 bytes a row: padded to 512 on the way back, and repacked.
    const Extension tam{65, 3, 2};
    const Textura t = disp().crear_textura({"impar", tam, 1, 1, Formato::Rgba8Unorm,
                                            UsoTextura::CopiaDestino | UsoTextura::CopiaOrigen});
    EXPECT_EQ(leer_textura(gpu(), t, 0, 1), std::vector<std::uint8_t>(260 * 3, 0)); // zero-filled

    std::vector<std::uint8_t> capa1(260 * 3);
    for (std::size_t i = 0; i < capa1.size(); ++i) capa1[i] = std::uint8_t(i * 31 + 7);
    gpu().cola.escribir_textura({t, 0, 0, 0, 1}, capa1, {0, 260, 3}, {65, 3, 1});
    EXPECT_EQ(leer_textura(gpu(), t, 0, 1), capa1);
    EXPECT_EQ(leer_textura(gpu(), t, 0, 0), std::vector<std::uint8_t>(260 * 3, 0));

    // A sub-rectangle lands where it was sent.
    const std::vector<std::uint8_t> rojo{255, 0, 0, 255, 255, 0, 0, 255};
    gpu().cola.escribir_textura({t, 0, 63, 2, 0}, rojo, {0, 8, 1}, {2, 1, 1});
    const std::vector<std::uint8_t> capa0 = leer_textura(gpu(), t, 0, 0);
    EXPECT_EQ(capa0[2 * 260 + 63 * 4], 255);
    EXPECT_EQ(capa0[2 * 260 + 64 * 4 + 3], 255);
    EXPECT_EQ(capa0[2 * 260 + 62 * 4], 0);
}

TEST_F(PruebaGpu, EscriturasEnOrdenConLosEnviosYDestruccionDiferida) {
    const auto uso = UsoBufer::CopiaOrigen | UsoBufer::CopiaDestino | UsoBufer::Almacen;
    const Bufer fuente = disp().crear_bufer({"fuente", 16, uso});
    const Bufer a = disp().crear_bufer({"a", 16, uso});
    const Bufer b = disp().crear_bufer({"b", 16, uso});
    EXPECT_EQ(leer_bufer(gpu(), a), std::vector<std::uint8_t>(16, 0)); // zero-filled

    const std::vector<std::uint32_t> uno{1, 2, 3, 4}, dos{5, 6, 7, 8};
    // Writes take effect before the next submission, in order: `a` sees the first value and `b`
    // the second, although both copies read `fuente`.
    gpu().cola.escribir_bufer(fuente, 0, bytes_de(uno));
    Codificador c1 = disp().crear_codificador("c1");
    c1.copiar_bufer(fuente, 0, a, 0, 16);
    gpu().cola.enviar(c1.terminar());
    gpu().cola.escribir_bufer(fuente, 0, bytes_de(dos));
    Codificador c2 = disp().crear_codificador("c2");
    {
        // A buffer dropped while its copy is still pending lives on until the GPU is done.
        const Bufer breve = disp().crear_bufer_con("breve", uso, bytes_de(dos));
        c2.copiar_bufer(breve, 0, b, 0, 16);
    }
    gpu().cola.enviar(c2.terminar());
    const auto como_u32 = [](const std::vector<std::uint8_t>& v) {
        std::vector<std::uint32_t> u(v.size() / 4);
        std::memcpy(u.data(), v.data(), v.size());
        return u;
    };
    EXPECT_EQ(como_u32(leer_bufer(gpu(), a)), uno);
    EXPECT_EQ(como_u32(leer_bufer(gpu(), b)), dos);

    // Mapping: completes in a later poll, refuses a second request, and only mappable buffers.
    const Bufer lectura =
        disp().crear_bufer({"lectura", 16, UsoBufer::MapaLectura | UsoBufer::CopiaDestino});
    int llamadas = 0;
    bool ok = false;
    lectura.pedir_lectura([&](bool bien, const std::string&) {
        ++llamadas;
        ok = bien;
    });
    EXPECT_EQ(lectura.estado(), EstadoMapa::Pedido);
    bool segundo = true;
    lectura.pedir_lectura([&](bool bien, const std::string&) { segundo = bien; });
    EXPECT_FALSE(segundo);
    EXPECT_FALSE(lectura.leido());
    disp().sondear(true);
    EXPECT_EQ(llamadas, 1);
    EXPECT_TRUE(ok);
    ASSERT_TRUE(lectura.leido());
    EXPECT_EQ(lectura.leido()->size(), 16u);
    lectura.desmapear();
    EXPECT_EQ(lectura.estado(), EstadoMapa::Libre);
    bool no_mapeable = true;
    a.pedir_lectura([&](bool bien, const std::string&) { no_mapeable = bien; });
    EXPECT_FALSE(no_mapeable);
}

TEST_F(PruebaGpu, BuferConBytesRellenaConCerosSobreMemoriaUsada) {
    // A buffer made from bytes is not zero-filled first: the bytes past the data, up to a multiple
    // of 4, still read zero where a dropped buffer left other bytes.
    const auto uso = UsoBufer::CopiaOrigen | UsoBufer::Almacen;
    {
        const Bufer usado =
            disp().crear_bufer_con("usado", uso, std::vector<std::uint8_t>(64, 0xAB));
    }
    disp().sondear(true);
    const std::vector<std::uint8_t> cinco{1, 2, 3, 4, 5};
    const Bufer b = disp().crear_bufer_con("cinco", uso, cinco);
    EXPECT_EQ(leer_bufer(gpu(), b), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 0, 0, 0}));
}

TEST_F(PruebaGpu, ModuloQueNoCompilaDiceSuNombre) {
    try {
        modulo(Etapa::Fragmento, "void main() { esto no es glsl; }", "fs_roto");
        FAIL() << "it compiled";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("fs_roto"), std::string::npos) << e.what();
    }
    // One text, one entry per module: each entry compiles alone.
    const std::string dos_entradas = R"(
layout(location = 0) out vec4 salida;
#ifdef ENTRADA_fs_a
void main() { salida = vec4(1.0); }
#endif
#ifdef ENTRADA_fs_b
void main() { salida = vec4(0.5); }
#endif
)";
    EXPECT_TRUE(modulo(Etapa::Fragmento, dos_entradas, "fs_a"));
    EXPECT_TRUE(modulo(Etapa::Fragmento, dos_entradas, "fs_b"));
}

// --- a small scene: box, instanced pieces, compute-driven indirect draw, MSAA, tone map --------

const char* ESCENA = R"(
layout(set = 0, binding = 0) uniform Marco { mat4 vista_proyeccion; } marco;
layout(location = 0) in vec3 posicion;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec3 color;
layout(location = 0) out vec3 v_color;

// The piece placement: p × escala, turned by the unit quaternion (x, y, z, w).
vec3 rotar(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
// Front faces (towards +z, the camera) full, back faces darker, sides between.
float luz(vec3 n) { return 0.8 + 0.2 * n.z; }

#ifdef ENTRADA_vs_malla
void main() {
    v_color = color * luz(normal);
    gl_Position = marco.vista_proyeccion * vec4(posicion, 1.0);
}
#endif

#ifdef ENTRADA_vs_piezas
layout(location = 3) in vec3 i_posicion;
layout(location = 4) in vec3 i_escala;
layout(location = 5) in vec4 i_rotacion;
layout(location = 6) in vec3 i_color;
void main() {
    vec3 mundo = i_posicion + rotar(i_rotacion, posicion * i_escala);
    v_color = color * i_color * luz(normalize(rotar(i_rotacion, normal / i_escala)));
    gl_Position = marco.vista_proyeccion * vec4(mundo, 1.0);
}
#endif
)";

const char* COLOR = R"(
layout(location = 0) in vec3 v_color;
layout(location = 0) out vec4 salida;
void main() { salida = vec4(v_color, 1.0); }
)";

const char* ARGUMENTOS = R"(
layout(local_size_x = 1) in;
layout(set = 0, binding = 0) buffer Argumentos { uint a[5]; } argumentos;
layout(set = 0, binding = 1) uniform Cuenta { uint indices; uint instancias; } cuenta;
void main() {
    argumentos.a[0] = cuenta.indices;
    argumentos.a[1] = cuenta.instancias;
    argumentos.a[2] = 0u;
    argumentos.a[3] = 0u;
    argumentos.a[4] = 0u;
}
)";

// A full-screen triangle and a tone curve c / (1 + c); the sRGB target encodes the result.
const char* TONO = R"(
#ifdef ENTRADA_vs
void main() {
    vec2 p = vec2(float((gl_VertexIndex << 1) & 2), float(gl_VertexIndex & 2));
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
#endif
#ifdef ENTRADA_fs
layout(set = 0, binding = 0) uniform texture2D hdr;
layout(location = 0) out vec4 salida;
void main() {
    vec3 c = texelFetch(hdr, ivec2(gl_FragCoord.xy), 0).rgb;
    salida = vec4(c / (1.0 + c), 1.0);
}
#endif
)";

malla::Malla caja_por_caras(glm::vec3 centro, glm::vec3 tamano) {
    malla::Malla m = malla::Malla::caja(centro, tamano, glm::vec3(1.0f));
    for (malla::Vertice& v : m.vertices) {
        if (v.normal.z > 0.5f)
            v.color = {2.0f, 0.0f, 0.0f}; // the face towards the camera: red
        else if (v.normal.z < -0.5f)
            v.color = {1.5f, 1.5f, 0.0f}; // the face away from it: yellow
        else
            v.color = {0.3f, 0.3f, 0.3f};
    }
    return m;
}

TEST_F(PruebaGpu, EscenaConPiezasProfundidadInvertidaMsaaYDibujoIndirecto) {
    constexpr std::uint32_t ANCHO = 96, ALTO = 64;
    const float aspecto = float(ANCHO) / float(ALTO);
    const camara::Camara cam{{0.0f, 1.0f, 0.0f}, 10.0f, 0.0f, 0.0f, 40.0f};
    const glm::mat4 vp = cam.vista_proyeccion(aspecto);
    const bool con_marcas = disp().tiene(Caracteristica::MarcasDeTiempo);

    // Geometry: a box up and to the left, a far wall drawn last, and a kit of one unit cube.
    const malla::Malla caja = caja_por_caras({-1.5f, 1.8f, 0.0f}, {1.0f, 1.0f, 1.0f});
    malla::Malla pared =
        malla::Malla::caja({0.0f, 1.0f, -3.0f}, {8.0f, 5.0f, 0.2f}, {0.1f, 0.2f, 1.5f});
    malla::Malla escena = caja;
    escena.juntar(pared);
    const malla::Malla cubo = malla::Malla::caja({0, 0, 0}, {1, 1, 1}, {1, 1, 1});
    const glm::quat cuarto_z = mates::eje({0, 0, 1}, 1.5707964f);
    const std::vector<piezas::Instancia> instancias{
        // A: a bar 1.6 long along its own x, turned upright, in front.
        {{1.5f, 0.5f, 0.0f}, {1.6f, 0.4f, 0.4f}, cuarto_z, {0.0f, 2.0f, 0.0f}},
        // B: a larger block behind A, drawn after it.
        {{1.5f, 0.5f, -1.5f}, {1.2f, 1.2f, 1.2f}, glm::quat(1, 0, 0, 0), {2.0f, 0.0f, 2.0f}},
        // C: left out by the instance count the compute pass writes.
        {{-1.5f, 0.0f, 0.0f}, {0.6f, 0.6f, 0.6f}, glm::quat(1, 0, 0, 0), {0.0f, 2.0f, 2.0f}},
    };

    const Dispositivo& d = disp();
    const Bufer marco = d.crear_bufer_con("marco", UsoBufer::Uniforme | UsoBufer::CopiaDestino,
                                          bytes_de(std::span<const glm::mat4>(&vp, 1)));
    const Bufer vertices =
        d.crear_bufer_con("vertices", UsoBufer::Vertices, bytes_de(escena.vertices));
    const Bufer indices = d.crear_bufer_con("indices", UsoBufer::Indices, bytes_de(escena.indices));
    const Bufer kit_v = d.crear_bufer_con("kit", UsoBufer::Vertices, bytes_de(cubo.vertices));
    const Bufer kit_i = d.crear_bufer_con("kit_indices", UsoBufer::Indices, bytes_de(cubo.indices));
    const Bufer inst = d.crear_bufer_con("instancias", UsoBufer::Vertices, bytes_de(instancias));
    const std::vector<std::uint32_t> cuenta{36, 2};
    const Bufer cuenta_b = d.crear_bufer_con("cuenta", UsoBufer::Uniforme, bytes_de(cuenta));
    const Bufer argumentos =
        d.crear_bufer({"argumentos", 20, UsoBufer::Almacen | UsoBufer::Indirecto});

    const FormaGrupo forma_marco =
        d.crear_forma_grupo({"marco", {{0, Etapa::Vertice | Etapa::Fragmento, Recurso::Uniforme}}});
    const FormaTubo forma_escena = d.crear_forma_tubo({"escena", {forma_marco}});
    const Grupo grupo_marco = d.crear_grupo({"marco", forma_marco, {{0, TramoBufer{marco}}}});
    const Modulo fs = modulo(Etapa::Fragmento, COLOR, "fs");
    DescripcionTuboRender dt;
    dt.etiqueta = "mallas";
    dt.forma = forma_escena;
    dt.vertice = modulo(Etapa::Vertice, ESCENA, "vs_malla");
    dt.buferes = {disposicion_vertice()};
    dt.recortar = Cara::Trasera;
    dt.profundidad = EstadoProfundidad{Formato::Depth32Float, true, Comparacion::Mayor};
    dt.muestras = 4;
    dt.fragmento = fs;
    dt.destinos = {{Formato::Rgba16Float}};
    const TuboRender tubo_mallas = d.crear_tubo_render(dt);
    dt.etiqueta = "piezas";
    dt.vertice = modulo(Etapa::Vertice, ESCENA, "vs_piezas");
    dt.buferes = {disposicion_vertice(), disposicion_instancia()};
    const TuboRender tubo_piezas = d.crear_tubo_render(dt);

    const FormaGrupo forma_args = d.crear_forma_grupo(
        {"argumentos",
         {{0, Etapa::Calculo, Recurso::Almacen}, {1, Etapa::Calculo, Recurso::Uniforme}}});
    const TuboCalculo tubo_args =
        d.crear_tubo_calculo({"argumentos", d.crear_forma_tubo({"argumentos", {forma_args}}),
                              modulo(Etapa::Calculo, ARGUMENTOS, "calcular")});
    const Grupo grupo_args = d.crear_grupo(
        {"argumentos", forma_args, {{0, TramoBufer{argumentos}}, {1, TramoBufer{cuenta_b}}}});

    const Textura hdr_msaa = d.crear_textura(
        {"hdr_msaa", {ANCHO, ALTO, 1}, 1, 4, Formato::Rgba16Float, UsoTextura::Dibujo});
    const Textura hdr = d.crear_textura({"hdr",
                                         {ANCHO, ALTO, 1},
                                         1,
                                         1,
                                         Formato::Rgba16Float,
                                         UsoTextura::Dibujo | UsoTextura::Muestreo});
    const Textura profundidad = d.crear_textura(
        {"profundidad", {ANCHO, ALTO, 1}, 1, 4, Formato::Depth32Float, UsoTextura::Dibujo});
    const Textura captura = d.crear_textura({"captura",
                                             {ANCHO, ALTO, 1},
                                             1,
                                             1,
                                             Formato::Rgba8UnormSrgb,
                                             UsoTextura::Dibujo | UsoTextura::CopiaOrigen,
                                             {Formato::Rgba8Unorm}});

    const FormaGrupo forma_tono = d.crear_forma_grupo(
        {"tonemap", {{0, Etapa::Fragmento, Recurso::Textura, Muestra::FlotanteSinFiltro}}});
    DescripcionTuboRender dtono;
    dtono.etiqueta = "tonemap";
    dtono.forma = d.crear_forma_tubo({"tonemap", {forma_tono}});
    dtono.vertice = modulo(Etapa::Vertice, TONO, "vs");
    dtono.fragmento = modulo(Etapa::Fragmento, TONO, "fs");
    dtono.destinos = {{Formato::Rgba8UnormSrgb}};
    const TuboRender tubo_tono = d.crear_tubo_render(dtono);
    const Grupo grupo_tono = d.crear_grupo({"tonemap", forma_tono, {{0, hdr.crear_vista()}}});

    Marcas marcas;
    Bufer resueltas, marcas_leer;
    std::optional<EscriturasMarcas> marcas_calculo, marcas_escena;
    if (con_marcas) {
        marcas = d.crear_marcas("cronos", 4);
        resueltas = d.crear_bufer({"cronos", 32, UsoBufer::Consultas | UsoBufer::CopiaOrigen});
        marcas_calculo = EscriturasMarcas{marcas, 0u, 1u};
        marcas_escena = EscriturasMarcas{marcas, 2u, 3u};
    }

    Codificador c = d.crear_codificador("marco");
    {
        PaseCalculo p = c.empezar_pase_calculo({"argumentos", marcas_calculo});
        p.fijar_tubo(tubo_args);
        p.fijar_grupo(0, grupo_args);
        p.despachar(1);
    }
    {
        DescripcionPaseRender dp;
        dp.etiqueta = "escena";
        dp.colores = {{hdr_msaa.crear_vista(),
                       hdr.crear_vista(),
                       Carga::Limpiar,
                       Guarda::Descartar,
                       {0, 0, 0, 0}}};
        dp.profundidad =
            AdjuntoProfundidad{profundidad.crear_vista(), Carga::Limpiar, Guarda::Descartar, 0.0f};
        dp.marcas = marcas_escena;
        PaseRender p = c.empezar_pase_render(dp);
        p.fijar_grupo(0, grupo_marco);
        // The box first, the pieces next, the far wall last: only the depth test keeps the near
        // things in front.
        p.fijar_tubo(tubo_mallas);
        p.fijar_vertices(0, vertices);
        p.fijar_indices(indices, FormatoIndice::Uint32);
        p.dibujar_indexado(std::uint32_t(caja.indices.size()));
        p.fijar_tubo(tubo_piezas);
        p.fijar_vertices(0, kit_v);
        p.fijar_vertices(1, inst);
        p.fijar_indices(kit_i, FormatoIndice::Uint32);
        p.dibujar_indexado_indirecto(argumentos);
        p.fijar_tubo(tubo_mallas);
        p.fijar_vertices(0, vertices);
        p.fijar_indices(indices, FormatoIndice::Uint32);
        p.dibujar_indexado(std::uint32_t(pared.indices.size()), 1,
                           std::uint32_t(caja.indices.size()));
    }
    {
        PaseRender p = c.empezar_pase_render(
            {"tonemap", {{captura.crear_vista(), {}, Carga::Limpiar}}, std::nullopt, std::nullopt});
        p.fijar_tubo(tubo_tono);
        p.fijar_grupo(0, grupo_tono);
        p.dibujar(3);
    }
    if (con_marcas) c.resolver_marcas(marcas, 0, 4, resueltas, 0);
    gpu().cola.enviar(c.terminar());

    const std::vector<std::uint8_t> rgba = leer_textura(gpu(), captura);
    ASSERT_EQ(rgba.size(), std::size_t{ANCHO} * ALTO * 4);
    ASSERT_TRUE(png::guardar("gpu_escena.png", {ANCHO, ALTO, rgba}));

    const auto en = [&](glm::vec3 p) {
        const glm::vec2 s = *cam.a_pantalla(p, aspecto);
        const auto x = std::uint32_t((s.x + 1.0f) * 0.5f * ANCHO);
        const auto y = std::uint32_t((1.0f - s.y) * 0.5f * ALTO);
        return pixel(rgba, ANCHO, x, y);
    };
    // The far wall, (0.1, 0.2, 1.5) tone-mapped and sRGB-encoded: about (85, 114, 203).
    const auto fondo = [](Pixel p) { return p.b > 180 && p.r < 100 && p.g < 130; };

    // The box's face towards the camera, up on the screen: culling and winding keep the red front
    // face (a wrong winding would show the yellow inside of its back face).
    const Pixel frente = en({-1.5f, 1.8f, 0.5f});
    EXPECT_TRUE(frente.r > 180 && frente.g < 40 && frente.b < 40)
        << int(frente.r) << " " << int(frente.g) << " " << int(frente.b);
    // Mirrored across the screen's middle row there is only the wall: no y flip.
    const glm::vec2 s = *cam.a_pantalla({-1.5f, 1.8f, 0.5f}, aspecto);
    const Pixel espejo = pixel(rgba, ANCHO, std::uint32_t((s.x + 1.0f) * 0.5f * ANCHO),
                               std::uint32_t((1.0f + s.y) * 0.5f * ALTO));
    EXPECT_TRUE(fondo(espejo)) << int(espejo.r) << " " << int(espejo.g) << " " << int(espejo.b);

    // Piece A stands upright (the quaternion turned it) and in front of B (reversed depth, greater
    // test), although B and the wall were drawn after it.
    const Pixel a_centro = en({1.5f, 0.5f, 0.2f});
    EXPECT_TRUE(a_centro.g > 180 && a_centro.r < 40 && a_centro.b < 40) << int(a_centro.r);
    const Pixel a_arriba = en({1.5f, 1.15f, 0.2f});
    EXPECT_TRUE(a_arriba.g > 180 && a_arriba.r < 40) << int(a_arriba.g);
    // Beside A, where a bar lying flat would be, B shows.
    const Pixel b_lado = en({1.8f, 0.5f, 0.2f});
    EXPECT_TRUE(b_lado.r > 150 && b_lado.b > 150 && b_lado.g < 40)
        << int(b_lado.r) << " " << int(b_lado.g) << " " << int(b_lado.b);
    // C is left out: the compute pass asked for two instances.
    EXPECT_TRUE(fondo(en({-1.5f, 0.0f, 0.3f})));
    // A resolved edge pixel mixes the box and the wall.
    bool mezcla = false;
    for (std::uint32_t x = 0; x < ANCHO; ++x) {
        const Pixel p = pixel(rgba, ANCHO, x, std::uint32_t((1.0f - s.y) * 0.5f * ALTO));
        if (p.r > 60 && p.r < 170 && p.b > 40) mezcla = true;
    }
    EXPECT_TRUE(mezcla);

    if (con_marcas) {
        const std::vector<std::uint8_t> bytes = leer_bufer(gpu(), resueltas);
        std::uint64_t t[4];
        std::memcpy(t, bytes.data(), 32);
        EXPECT_LE(t[0], t[1]);
        EXPECT_LE(t[1], t[2]);
        EXPECT_LE(t[2], t[3]);
        EXPECT_LT(t[0], t[3]);
        EXPECT_GT(gpu().cola.periodo_marcas(), 0.0f);
    }
}

// --- a shadow layer: depth rendered into one layer of an array, read through a compare sampler --

const char* SOMBRA = R"(
#ifdef ENTRADA_vs_cuarto
// Two triangles over the top-left quarter of the view, at depth 0.3.
void main() {
    const vec2 p[6] = vec2[](vec2(-1, 0), vec2(0, 0), vec2(0, 1), vec2(-1, 0), vec2(0, 1), vec2(-1, 1));
    gl_Position = vec4(p[gl_VertexIndex], 0.3, 1.0);
}
#endif
#ifdef ENTRADA_vs_pantalla
void main() {
    vec2 p = vec2(float((gl_VertexIndex << 1) & 2), float(gl_VertexIndex & 2));
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
#endif
#ifdef ENTRADA_fs_luz
layout(set = 0, binding = 0) uniform texture2DArray sombra;
layout(set = 0, binding = 1) uniform samplerShadow comparar;
layout(location = 0) out vec4 salida;
void main() {
    vec2 uv = gl_FragCoord.xy / vec2(textureSize(sombra, 0).xy);
    float capa1 = texture(sampler2DArrayShadow(sombra, comparar), vec4(uv, 1.0, 0.5));
    float capa0 = texture(sampler2DArrayShadow(sombra, comparar), vec4(uv, 0.0, 0.5));
    salida = vec4(capa1, capa0, 0.0, 1.0);
}
#endif
)";

TEST_F(PruebaGpu, CapaDeSombraConMuestreadorDeComparacion) {
    constexpr std::uint32_t LADO = 32;
    const Dispositivo& d = disp();
    const Textura sombra = d.crear_textura({"sombra",
                                            {LADO, LADO, 2},
                                            1,
                                            1,
                                            Formato::Depth16Unorm,
                                            UsoTextura::Dibujo | UsoTextura::Muestreo});
    const Textura luz = d.crear_textura({"luz",
                                         {LADO, LADO, 1},
                                         1,
                                         1,
                                         Formato::Rgba8Unorm,
                                         UsoTextura::Dibujo | UsoTextura::CopiaOrigen});

    DescripcionTuboRender dt;
    dt.etiqueta = "sombra";
    dt.forma = d.crear_forma_tubo({"sombra", {}});
    dt.vertice = modulo(Etapa::Vertice, SOMBRA, "vs_cuarto");
    dt.profundidad = EstadoProfundidad{Formato::Depth16Unorm, true, Comparacion::Menor, 2, 2.0f};
    const TuboRender tubo_sombra = d.crear_tubo_render(dt);

    const FormaGrupo forma = d.crear_forma_grupo(
        {"luz",
         {{0, Etapa::Fragmento, Recurso::Textura, Muestra::Profundidad, Dimension::D2Array},
          {1, Etapa::Fragmento, Recurso::MuestreadorComparacion}}});
    DescripcionTuboRender dl;
    dl.etiqueta = "luz";
    dl.forma = d.crear_forma_tubo({"luz", {forma}});
    dl.vertice = modulo(Etapa::Vertice, SOMBRA, "vs_pantalla");
    dl.fragmento = modulo(Etapa::Fragmento, SOMBRA, "fs_luz");
    dl.destinos = {{Formato::Rgba8Unorm}};
    const TuboRender tubo_luz = d.crear_tubo_render(dl);
    DescripcionMuestreador dm;
    dm.etiqueta = "sombra";
    dm.ampliar = dm.reducir = Filtro::Lineal;
    dm.comparar = Comparacion::MenorIgual;
    const Grupo grupo =
        d.crear_grupo({"luz", forma, {{0, sombra.crear_vista()}, {1, d.crear_muestreador(dm)}}});

    Codificador c = d.crear_codificador("sombras");
    {
        DescripcionVista capa1;
        capa1.dimension = Dimension::D2;
        capa1.primera_capa = 1;
        capa1.capas = 1;
        PaseRender p = c.empezar_pase_render(
            {"sombra",
             {},
             AdjuntoProfundidad{sombra.crear_vista(capa1), Carga::Limpiar, Guarda::Guardar, 1.0f},
             std::nullopt});
        p.fijar_tubo(tubo_sombra);
        p.dibujar(6);
    }
    {
        PaseRender p = c.empezar_pase_render(
            {"luz", {{luz.crear_vista(), {}, Carga::Limpiar}}, std::nullopt, std::nullopt});
        p.fijar_tubo(tubo_luz);
        p.fijar_grupo(0, grupo);
        p.dibujar(3);
    }
    gpu().cola.enviar(c.terminar());
    const std::vector<std::uint8_t> rgba = leer_textura(gpu(), luz);

    // Layer 1: shadow (0.5 > 0.3) in the top-left quarter, light (0.5 ≤ 1) elsewhere. Layer 0 was
    // never drawn: zero-filled, so 0.5 ≤ 0 fails everywhere.
    for (std::uint32_t y = 0; y < LADO; ++y)
        for (std::uint32_t x = 0; x < LADO; ++x) {
            if (x == LADO / 2 - 1 || x == LADO / 2 || y == LADO / 2 - 1 || y == LADO / 2)
                continue; // the filtered edge
            const Pixel p = pixel(rgba, LADO, x, y);
            const bool sombreado = x < LADO / 2 && y < LADO / 2;
            ASSERT_EQ(p.r, sombreado ? 0 : 255) << x << ", " << y;
            ASSERT_EQ(p.g, 0) << x << ", " << y;
        }
}

// --- memory blocks, the staging ring and pooled descriptor sets ---------------------------------

std::vector<std::uint32_t> como_u32(const std::vector<std::uint8_t>& v) {
    std::vector<std::uint32_t> u(v.size() / 4);
    std::memcpy(u.data(), v.data(), u.size() * 4);
    return u;
}

// One pixel per bind group: the group's first buffer places a small triangle over the pixel, the
// other three give its red, green and blue.
const char* PIXEL = R"(
layout(set = 0, binding = 0) uniform Lugar { vec2 centro; vec2 paso; } lugar;
layout(set = 0, binding = 1) uniform Rojo { float v; } rojo;
layout(set = 0, binding = 2) uniform Verde { float v; } verde;
layout(set = 0, binding = 3) uniform Azul { float v; } azul;
#ifdef ENTRADA_vs
void main() {
    const vec2 p[3] = vec2[](vec2(-0.4, -0.4), vec2(0.8, -0.4), vec2(-0.4, 0.8));
    gl_Position = vec4(lugar.centro + p[gl_VertexIndex] * lugar.paso, 0.0, 1.0);
}
#endif
#ifdef ENTRADA_fs
layout(location = 0) out vec4 salida;
void main() { salida = vec4(rojo.v, verde.v, azul.v, 1.0); }
#endif
)";

TEST_F(PruebaGpu, DosMilBuferesYQuinientosGruposEnPocosBloques) {
    constexpr std::uint32_t ANCHO = 25, ALTO = 20, N = ANCHO * ALTO; // 500 groups, 2,000 buffers
    const Dispositivo& d = disp();
    const Contadores antes = d.contadores();

    const auto canal = [](std::uint32_t i, int c) {
        const std::uint32_t v = c == 0 ? i % 256 : c == 1 ? i / 256 * 200 + 17 : (i * 37) % 256;
        return std::uint8_t(v);
    };
    std::vector<Bufer> lugares, colores;
    for (std::uint32_t i = 0; i < N; ++i) {
        const std::uint32_t x = i % ANCHO, y = i / ANCHO;
        const float lugar[4] = {(float(x) + 0.5f) / ANCHO * 2.0f - 1.0f,
                                1.0f - (float(y) + 0.5f) / ALTO * 2.0f, 2.0f / ANCHO, 2.0f / ALTO};
        lugares.push_back(d.crear_bufer_con("lugar", UsoBufer::Uniforme,
                                            bytes_de(std::span<const float>(lugar, 4))));
        for (int c = 0; c < 3; ++c) {
            // Written through the staging ring, all before the one submission.
            colores.push_back(d.crear_bufer({"color", 16, UsoBufer::Uniforme}));
            const float v[4] = {float(canal(i, c)) / 255.0f, 0, 0, 0};
            gpu().cola.escribir_bufer(colores.back(), 0, bytes_de(std::span<const float>(v, 4)));
        }
    }
    const FormaGrupo forma = d.crear_forma_grupo({"pixel",
                                                  {{0, Etapa::Vertice, Recurso::Uniforme},
                                                   {1, Etapa::Fragmento, Recurso::Uniforme},
                                                   {2, Etapa::Fragmento, Recurso::Uniforme},
                                                   {3, Etapa::Fragmento, Recurso::Uniforme}}});
    // Group i draws pixel lugar(i) in the colour of buffers 3 c(i) … 3 c(i) + 2.
    const auto grupos = [&](auto lugar_de) {
        std::vector<Grupo> g;
        for (std::uint32_t i = 0; i < N; ++i)
            g.push_back(d.crear_grupo({"pixel",
                                       forma,
                                       {{0, TramoBufer{lugares[lugar_de(i)]}},
                                        {1, TramoBufer{colores[3 * i]}},
                                        {2, TramoBufer{colores[3 * i + 1]}},
                                        {3, TramoBufer{colores[3 * i + 2]}}}}));
        return g;
    };
    DescripcionTuboRender dt;
    dt.etiqueta = "pixel";
    dt.forma = d.crear_forma_tubo({"pixel", {forma}});
    dt.vertice = modulo(Etapa::Vertice, PIXEL, "vs");
    dt.fragmento = modulo(Etapa::Fragmento, PIXEL, "fs");
    dt.destinos = {{Formato::Rgba8Unorm}};
    const TuboRender tubo = d.crear_tubo_render(dt);
    const Textura destino = d.crear_textura({"pixeles",
                                             {ANCHO, ALTO, 1},
                                             1,
                                             1,
                                             Formato::Rgba8Unorm,
                                             UsoTextura::Dibujo | UsoTextura::CopiaOrigen});
    const auto dibujar = [&](const std::vector<Grupo>& g) {
        Codificador c = d.crear_codificador("pixeles");
        {
            PaseRender p = c.empezar_pase_render(
                {"pixeles", {{destino.crear_vista(), {}, Carga::Limpiar}}, {}, {}});
            p.fijar_tubo(tubo);
            for (const Grupo& grupo : g) {
                p.fijar_grupo(0, grupo);
                p.dibujar(3);
            }
        }
        gpu().cola.enviar(c.terminar());
        return leer_textura(gpu(), destino);
    };
    const auto comprobar = [&](const std::vector<std::uint8_t>& rgba, auto color_de) {
        for (std::uint32_t i = 0; i < N; ++i) {
            const Pixel p = pixel(rgba, ANCHO, i % ANCHO, i / ANCHO);
            const std::uint32_t c = color_de(i);
            ASSERT_TRUE(p.r == canal(c, 0) && p.g == canal(c, 1) && p.b == canal(c, 2) &&
                        p.a == 255)
                << "pixel " << i << ": " << int(p.r) << " " << int(p.g) << " " << int(p.b);
        }
    };

    std::vector<Grupo> primeros = grupos([](std::uint32_t i) { return i; });
    comprobar(dibujar(primeros), [](std::uint32_t i) { return i; });
    const Contadores despues = d.contadores();
    // Every buffer, the target, the read-back buffer and the staging ring in a handful of device
    // memory blocks; the 500 sets in pools of 16, 32, … 256.
    const std::uint64_t asignaciones = despues.asignaciones - antes.asignaciones;
    std::printf("vkAllocateMemory calls for 2,000 buffers and 500 groups: %llu\n",
                static_cast<unsigned long long>(asignaciones));
    EXPECT_LE(asignaciones, 4u);
    EXPECT_LE(despues.reservas_grupos - antes.reservas_grupos, 6u);
    EXPECT_EQ(despues.conjuntos - antes.conjuntos, N);
    EXPECT_EQ(despues.puentes_sueltos, antes.puentes_sueltos);

    // Groups dropped once the GPU is done give their sets back; new groups over other buffers
    // reuse them without a new pool and draw what they now hold (pixel 499 - i in colour i).
    primeros.clear();
    ASSERT_TRUE(d.sondear(true).terminado);
    const std::vector<Grupo> segundos = grupos([](std::uint32_t i) { return N - 1 - i; });
    comprobar(dibujar(segundos), [](std::uint32_t i) { return N - 1 - i; });
    EXPECT_EQ(d.contadores().reservas_grupos, despues.reservas_grupos);
    EXPECT_EQ(d.contadores().conjuntos, despues.conjuntos);
    EXPECT_EQ(d.contadores().asignaciones, despues.asignaciones);

    // A layout with no entries still gives groups.
    const FormaGrupo vacia = d.crear_forma_grupo({"vacia", {}});
    EXPECT_TRUE(d.crear_grupo({"vacio", vacia, {}}).nucleo());
}

TEST_F(PruebaGpu, BloquesDevuelvenSuEspacioYLoGrandeVaAparteConDestruccionDiferida) {
    const Dispositivo& d = disp();
    const auto uso = UsoBufer::CopiaOrigen | UsoBufer::CopiaDestino | UsoBufer::Almacen;
    const Contadores c0 = d.contadores();
    // 100 buffers of 1 MiB: two 64 MiB blocks.
    std::vector<Bufer> buferes;
    for (int i = 0; i < 100; ++i) buferes.push_back(d.crear_bufer({"mega", 1u << 20, uso}));
    const Contadores c1 = d.contadores();
    EXPECT_EQ(c1.asignaciones - c0.asignaciones, 2u);
    EXPECT_EQ(c1.memorias - c0.memorias, 2u);
    // Dropped, they give their ranges back: of the two empty blocks one is kept for what comes
    // next, so the same buffers again need one new block.
    buferes.clear();
    EXPECT_EQ(d.contadores().memorias - c0.memorias, 1u);
    for (int i = 0; i < 100; ++i) buferes.push_back(d.crear_bufer({"mega", 1u << 20, uso}));
    EXPECT_EQ(d.contadores().asignaciones - c1.asignaciones, 1u);
    // Neighbours in one block keep their own bytes.
    for (std::uint32_t i = 0; i < 3; ++i) {
        const std::vector<std::uint32_t> v(4, 0xA0 + i);
        gpu().cola.escribir_bufer(buferes[i], (1u << 20) - 16, bytes_de(v));
    }
    for (std::uint32_t i = 0; i < 3; ++i) {
        const std::vector<std::uint32_t> leido = como_u32(leer_bufer(gpu(), buferes[i]));
        EXPECT_EQ(leido.front(), 0u);
        EXPECT_EQ(leido.back(), 0xA0 + i);
    }
    buferes.clear();

    // 20 textures of 64 × 64 share one block of their own kind.
    const Contadores c2 = d.contadores();
    std::vector<Textura> texturas;
    for (int i = 0; i < 20; ++i)
        texturas.push_back(d.crear_textura(
            {"chica", {64, 64, 1}, 1, 1, Formato::Rgba8Unorm, UsoTextura::Muestreo}));
    EXPECT_EQ(d.contadores().asignaciones - c2.asignaciones, 1u);

    // A large buffer has memory of its own, which outlives its handle while recorded commands
    // still use it, and goes once the GPU has done them.
    const Contadores c3 = d.contadores();
    const Bufer destino = d.crear_bufer({"destino", 16, uso});
    Codificador c = d.crear_codificador("grande");
    {
        const std::vector<std::uint32_t> v{7, 8, 9, 10};
        const Bufer grande = d.crear_bufer({"grande", 40u << 20, uso});
        EXPECT_EQ(d.contadores().asignaciones - c3.asignaciones, 1u);
        gpu().cola.escribir_bufer(grande, (40u << 20) - 16, bytes_de(v));
        c.copiar_bufer(grande, (40u << 20) - 16, destino, 0, 16);
    }
    EXPECT_EQ(d.contadores().memorias - c3.memorias, 1u);
    gpu().cola.enviar(c.terminar());
    EXPECT_EQ(como_u32(leer_bufer(gpu(), destino)), (std::vector<std::uint32_t>{7, 8, 9, 10}));
    EXPECT_EQ(d.contadores().memorias, c3.memorias); // freed once the copy was done
}

// The ring's bookkeeping alone (a 64-byte ring, no buffer): ranges come back in submission order,
// a range that does not fit before the end starts again at the front, and a full ring says so.
TEST(CacheTubos, SoloSeLeeLoQueSeEscribioEntero) {
    cache::Huella h{0x10005, 7, 42, {}};
    h.uuid[3] = 9;
    const std::vector<std::uint8_t> datos{1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<std::uint8_t> archivo = cache::envolver(datos, h);
    const std::span<const std::uint8_t> leidos = cache::desenvolver(archivo, h);
    EXPECT_EQ(std::vector<std::uint8_t>(leidos.begin(), leidos.end()), datos);

    cache::Huella otra = h; // another driver version
    otra.version = 43;
    std::vector<std::uint8_t> cambiado = archivo;
    cambiado.back() ^= 1;
    const std::vector<std::uint8_t> casos[] = {
        std::vector<std::uint8_t>(archivo.begin(), archivo.end() - 1), // cut short
        cambiado,                                                      // a flipped bit
        std::vector<std::uint8_t>(archivo.begin(), archivo.begin() + 20),
        std::vector<std::uint8_t>(300, 0xab),
        {}};
    for (const std::vector<std::uint8_t>& c : casos) EXPECT_TRUE(cache::desenvolver(c, h).empty());
    EXPECT_TRUE(cache::desenvolver(archivo, otra).empty());

    // Written through a temporary file, which does not stay; folders made on the way.
    const std::filesystem::path carpeta =
        std::filesystem::temp_directory_path() / ("tarvel_cache_" + std::to_string(::getpid()));
    const std::filesystem::path ruta = carpeta / "a" / "tubos.bin";
    ASSERT_TRUE(cache::escribir(ruta, archivo));
    EXPECT_EQ(cache::leer(ruta), archivo);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ruta.parent_path()), {}), 1);
    EXPECT_TRUE(cache::leer(carpeta / "no_hay.bin").empty());
    EXPECT_FALSE(cache::escribir(ruta / "dentro_de_un_archivo.bin", archivo));
    std::filesystem::remove_all(carpeta);
}

// A device keeps its pipeline cache in the file it names, and one of garbage or of another driver
// is passed over: the pipelines are made all the same.
TEST_F(PruebaGpu, CacheDeTubosEnArchivoYArchivosQueNoSirven) {
    const std::filesystem::path carpeta =
        std::filesystem::temp_directory_path() / ("tarvel_tubos_" + std::to_string(::getpid()));
    const std::filesystem::path ruta = carpeta / "tubos.bin";
    const auto con_dispositivo = [&] {
        DescripcionDispositivo dd;
        dd.etiqueta = "cache";
        dd.limites = Limites::por_defecto();
        dd.cache_tubos = ruta;
        auto par = gpu().adaptador.pedir_dispositivo(dd);
        ASSERT_TRUE(par.ok()) << par.error();
        const Dispositivo& d = par->first;
        const FormaGrupo forma =
            d.crear_forma_grupo({"cuenta", {{0, Etapa::Calculo, Recurso::Almacen}}});
        const TuboCalculo t = d.crear_tubo_calculo(
            {"cuenta", d.crear_forma_tubo({"cuenta", {forma}}),
             d.crear_modulo({"cuenta", Etapa::Calculo,
                             "layout(local_size_x = 1) in;\n"
                             "layout(set = 0, binding = 0) buffer B { uint n; } b;\n"
                             "void main() { atomicAdd(b.n, 1u); }\n",
                             "main"})});
        (void)t;
    };
    con_dispositivo();
    const std::vector<std::uint8_t> escrito = cache::leer(ruta);
    ASSERT_GT(escrito.size(), 8u);
    EXPECT_EQ(std::string(escrito.begin(), escrito.begin() + 8), "TARVTUBO");

    std::vector<std::uint8_t> ajeno = escrito; // another adapter's file
    ajeno[12] ^= 0xff;
    for (const std::vector<std::uint8_t>& malo : {ajeno, std::vector<std::uint8_t>(4096, 0x5a)}) {
        ASSERT_TRUE(cache::escribir(ruta, malo));
        con_dispositivo();
        // Written anew for this adapter.
        EXPECT_EQ(cache::leer(ruta), escrito);
    }
    std::filesystem::remove_all(carpeta);
}

TEST(Anillo, TomaEnOrdenDaLaVueltaYSabeCuandoEstaLleno) {
    nucleo::Anillo a;
    a.tamano = 64;
    using O = std::optional<std::uint64_t>;
    EXPECT_EQ(a.tomar(1, 1), O(0)); // rounded up to 16 bytes
    EXPECT_EQ(a.tomar(32, 2), O(16));
    EXPECT_EQ(a.tomar(16, 3), O(48));
    EXPECT_EQ(a.tomar(16, 3), std::nullopt);
    a.retirar(1);                            // bytes 0 … 16 free again
    EXPECT_EQ(a.tomar(32, 4), std::nullopt); // neither after 64 nor before 16
    EXPECT_EQ(a.tomar(16, 4), O(0));         // wraps to the front
    EXPECT_EQ(a.tomar(16, 4), std::nullopt); // full
    a.retirar(2);                            // 16 … 48 free
    EXPECT_EQ(a.tomar(32, 5), O(16));
    EXPECT_EQ(a.tomar(16, 5), std::nullopt);
    a.retirar(4); // submissions 3 and 4 done: 48 … 64 and 0 … 16 free
    EXPECT_EQ(a.tomar(16, 6), O(48));
    EXPECT_EQ(a.tomar(16, 6), O(0));
    EXPECT_EQ(a.tomar(16, 6), std::nullopt);
    a.retirar(6); // everything back: the ring starts over
    EXPECT_EQ(a.tomar(64, 7), O(0));
    EXPECT_EQ(a.tomar(64, 8), std::nullopt);
}

TEST_F(PruebaGpu, AnilloDePuentesReutilizadoCreceYDejaPasarLoGrande) {
    const Dispositivo& d = disp();
    const Cola& cola = gpu().cola;
    const auto uso = UsoBufer::CopiaOrigen | UsoBufer::CopiaDestino | UsoBufer::Almacen;
    constexpr std::uint32_t TROZO = 256u << 10, VECES = 40; // 10 MiB through a 4 MiB ring
    const Bufer fuente = d.crear_bufer({"fuente", TROZO, uso});
    const Bufer todo = d.crear_bufer({"todo", std::uint64_t{TROZO} * VECES, uso});
    std::vector<std::uint32_t> v(TROZO / 4);
    // Each write reuses `fuente` for the copy of its own submission, and the ring's bytes come
    // back as submissions finish: it wraps around without growing.
    for (std::uint32_t i = 0; i < VECES; ++i) {
        for (std::uint32_t k = 0; k < v.size(); ++k) v[k] = i * 1000003u + k;
        cola.escribir_bufer(fuente, 0, bytes_de(v));
        Codificador c = d.crear_codificador("trozo");
        c.copiar_bufer(fuente, 0, todo, std::uint64_t{TROZO} * i, TROZO);
        cola.enviar(c.terminar());
        if (i % 4 == 3) d.sondear(true);
    }
    const Contadores c0 = d.contadores();
    EXPECT_EQ(c0.anillo, 4u << 20);
    EXPECT_EQ(c0.puentes_sueltos, 0u);
    const std::vector<std::uint32_t> leido = como_u32(leer_bufer(gpu(), todo));
    for (std::uint32_t i = 0; i < VECES; ++i)
        for (std::uint32_t k = 0; k < TROZO / 4; k += 997)
            ASSERT_EQ(leido[std::size_t{i} * (TROZO / 4) + k], i * 1000003u + k) << i << " " << k;

    // 6 MiB of writes before one submission: the ring grows, the old one lives on until the
    // submission that reads it is done, and a texture write after a buffer write lands at an
    // offset into the ring.
    std::vector<Bufer> tres;
    for (std::uint32_t i = 0; i < 3; ++i) {
        tres.push_back(d.crear_bufer({"dos_mib", 2u << 20, uso}));
        const std::vector<std::uint32_t> w((2u << 20) / 4, 0x51 + i);
        cola.escribir_bufer(tres.back(), 0, bytes_de(w));
    }
    const Textura t = d.crear_textura({"t",
                                       {3, 2, 1},
                                       1,
                                       1,
                                       Formato::Rgba8Unorm,
                                       UsoTextura::CopiaDestino | UsoTextura::CopiaOrigen});
    std::vector<std::uint8_t> texeles(3 * 2 * 4);
    for (std::size_t i = 0; i < texeles.size(); ++i) texeles[i] = std::uint8_t(i * 11 + 1);
    cola.escribir_bufer(fuente, 0, bytes_de(std::vector<std::uint32_t>{1, 2, 3}));
    cola.escribir_textura({t}, texeles, {0, 12, 2}, {3, 2, 1});
    EXPECT_GT(d.contadores().anillo, c0.anillo);
    for (std::uint32_t i = 0; i < 3; ++i) {
        const std::vector<std::uint32_t> w = como_u32(leer_bufer(gpu(), tres[i]));
        EXPECT_EQ(w.front(), 0x51 + i);
        EXPECT_EQ(w.back(), 0x51 + i);
    }
    EXPECT_EQ(leer_textura(gpu(), t), texeles);
    EXPECT_EQ(d.contadores().puentes_sueltos, 0u);

    // A write larger than a quarter of the largest ring gets a staging buffer of its own.
    const Bufer enorme = d.crear_bufer({"enorme", 20u << 20, uso});
    std::vector<std::uint32_t> e((20u << 20) / 4);
    for (std::uint32_t k = 0; k < e.size(); ++k) e[k] = k ^ 0x5A5A5A5Au;
    cola.escribir_bufer(enorme, 0, bytes_de(e));
    EXPECT_EQ(d.contadores().puentes_sueltos, 1u);
    EXPECT_EQ(como_u32(leer_bufer(gpu(), enorme)), e);
}

} // namespace
} // namespace motor::gpu
