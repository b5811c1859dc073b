// A small GPU layer in the WebGPU style, over Vulkan 1.3 (dynamic rendering, synchronization2), and
// the one GPU context of the process, motor::gpu::Gpu.
//
// What it keeps from WebGPU, so that renderer code reads like WebGPU code:
// - Objects are cheap shared handles (copying one shares the object). An object the GPU may still
//   be using lives on until the work that uses it has finished.
// - New buffers and textures read as zeros.
// - Clip space: y up, depth 0 … 1, counter-clockwise front faces; texture and framebuffer
//   coordinates start at the top-left corner.
// - Layout transitions and barriers are the layer's affair, never the caller's.
// - Queue writes (escribir_bufer, escribir_textura) take effect before the next submission, in
//   order with the work already submitted, so frames in flight never see them early.
// - Texture-to-buffer and buffer-to-texture copies take rows padded to 256 bytes.
//
// Under the handles, buffers and textures take ranges of shared device memory blocks (large ones
// get memory of their own), queue writes pass through one reused staging ring, and bind groups
// take descriptor sets from pools kept per bind group layout, so hundreds of small objects cost
// the driver little; Dispositivo::contadores tells what the device has asked of the driver.
//
// Shaders are GLSL 4.50 texts compiled at run time, one entry point per module: the layer puts
// "#version 450" and the extension GL_EXT_samplerless_texture_functions in front of the text and
// defines ENTRADA_<entrada>, so one text with several entries (each `void main()` under its own
// `#ifdef ENTRADA_...`) compiles once per entry. Bindings are `layout(set = G, binding = B)` with
// separate textures and samplers, as in WebGPU.
//
// Usage errors (sizes over the limits, a bad shader) throw std::runtime_error: they are
// programming errors, fatal for the process.
#pragma once

#include "motor/resultado.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace motor::gpu {

namespace nucleo {
struct Instancia;
struct Adaptador;
struct Dispositivo;
struct Propietario;
struct Superficie;
struct Bufer;
struct Textura;
struct Vista;
struct Muestreador;
struct FormaGrupo;
struct Grupo;
struct FormaTubo;
struct Modulo;
struct TuboRender;
struct TuboCalculo;
struct Marcas;
struct Codificador;
} // namespace nucleo

// --- enumerations ------------------------------------------------------------------------------

enum class Formato : std::uint8_t {
    Indefinido,
    R8Unorm,
    Rg8Unorm,
    Rgba8Unorm,
    Rgba8UnormSrgb,
    Bgra8Unorm,
    Bgra8UnormSrgb,
    R16Float,
    Rg16Float,
    Rgba16Float,
    R32Float,
    Rg32Float,
    Rgba32Float,
    R32Uint,
    Rgba32Uint,
    Depth16Unorm,
    Depth32Float,
};
// The format's WebGPU-style name ("Rgba16Float").
std::string_view nombre(Formato f);
bool es_profundidad(Formato f);
std::uint32_t bytes_por_texel(Formato f);

// Bit sets with | and &.
template <typename E>
struct Bits {
    std::uint32_t v = 0;
    constexpr Bits() = default;
    constexpr Bits(E e) : v(static_cast<std::uint32_t>(e)) {}
    constexpr Bits operator|(Bits o) const { return Bits(v | o.v, 0); }
    constexpr bool tiene(E e) const { return (v & static_cast<std::uint32_t>(e)) != 0; }
    constexpr bool operator==(const Bits&) const = default;

private:
    constexpr Bits(std::uint32_t b, int) : v(b) {}
};
#define MOTOR_GPU_BITS(E)                                                                          \
    constexpr Bits<E> operator|(E a, E b) {                                                        \
        return Bits<E>(a) | Bits<E>(b);                                                            \
    }

enum class UsoBufer : std::uint32_t {
    MapaLectura = 1, // mappable for reading (with CopiaDestino)
    CopiaOrigen = 2,
    CopiaDestino = 4,
    Indices = 8,
    Vertices = 16,
    Uniforme = 32,
    Almacen = 64,
    Indirecto = 128,
    Consultas = 256, // target of resolver_marcas
};
MOTOR_GPU_BITS(UsoBufer)

enum class UsoTextura : std::uint32_t {
    CopiaOrigen = 1,
    CopiaDestino = 2,
    Muestreo = 4, // bound as a sampled texture
    Almacen = 8,  // bound as a storage texture
    Dibujo = 16,  // render attachment
};
MOTOR_GPU_BITS(UsoTextura)

enum class Etapa : std::uint32_t { Vertice = 1, Fragmento = 2, Calculo = 4 };
MOTOR_GPU_BITS(Etapa)
inline constexpr Bits<Etapa> TODAS_LAS_ETAPAS = Etapa::Vertice | Etapa::Fragmento | Etapa::Calculo;

enum class Caracteristica : std::uint32_t { MarcasDeTiempo = 1 };
MOTOR_GPU_BITS(Caracteristica)

enum class Comparacion : std::uint8_t {
    Nunca,
    Menor,
    Igual,
    MenorIgual,
    Mayor,
    Distinto,
    MayorIgual,
    Siempre
};

// --- limits and adapter information ------------------------------------------------------------

struct Limites {
    std::uint32_t textura_1d = 8192;
    std::uint32_t textura_2d = 8192;
    std::uint32_t textura_3d = 2048;
    std::uint32_t capas_textura = 256;
    std::uint32_t grupos = 4;
    std::uint64_t tamano_uniforme = 65536;
    std::uint64_t tamano_almacen = 134217728;
    std::uint32_t buferes_vertices = 8;
    std::uint32_t atributos_vertices = 16;
    std::uint32_t grupos_de_trabajo_por_dimension = 65535;
    std::uint32_t invocaciones_por_grupo = 256;

    // WebGPU's default limits: what a device gets unless it asks for more.
    static Limites por_defecto() { return {}; }
};

enum class TipoAdaptador : std::uint8_t { Discreta, Integrada, Virtual, Procesador, Otra };

struct InfoAdaptador {
    std::string nombre; // as the driver reports it, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)"
    std::string motor = "Vulkan"; // the native API under the layer
    TipoAdaptador tipo = TipoAdaptador::Otra;
    std::string controlador; // driver name and version
};

// --- objects -------------------------------------------------------------------------------------

class Dispositivo;

// An image view: what passes render into and bind groups bind.
class Vista {
public:
    Vista() = default;
    explicit Vista(std::shared_ptr<nucleo::Vista> n) : n_(std::move(n)) {}
    const std::shared_ptr<nucleo::Vista>& nucleo() const { return n_; }
    explicit operator bool() const { return n_ != nullptr; }

private:
    std::shared_ptr<nucleo::Vista> n_;
};

enum class Dimension : std::uint8_t { D2, D2Array };
enum class Aspecto : std::uint8_t { Todo, Profundidad };

// Every field left at its default takes the texture's own value: the texture's format, all its
// mips and layers, 2D for one layer and 2D-array for several.
struct DescripcionVista {
    std::string etiqueta;
    Formato formato = Formato::Indefinido;
    std::optional<Dimension> dimension;
    std::uint32_t primer_mip = 0;
    std::uint32_t mips = 0; // 0: all from primer_mip
    std::uint32_t primera_capa = 0;
    std::uint32_t capas = 0; // 0: all from primera_capa
    Aspecto aspecto = Aspecto::Todo;
};

struct Extension {
    std::uint32_t ancho = 1;
    std::uint32_t alto = 1;
    std::uint32_t capas = 1;
};

struct DescripcionTextura {
    std::string etiqueta;
    Extension tamano;
    std::uint32_t mips = 1;
    std::uint32_t muestras = 1; // 1 or 4
    Formato formato = Formato::Rgba8Unorm;
    Bits<UsoTextura> uso;
    std::vector<Formato> formatos_vista; // other formats its views may take (sRGB/linear twins)
    // New textures read as zeros. False skips that fill, for targets whose every texel is written
    // (cleared by a pass or uploaded) before anything reads it: on a processor adapter the fill
    // is a single-threaded loop over the whole texture.
    bool ceros = true;
};

// A 2D texture, or an array of 2D layers.
class Textura {
public:
    Textura() = default;
    explicit Textura(std::shared_ptr<nucleo::Textura> n) : n_(std::move(n)) {}
    Vista crear_vista(const DescripcionVista& d = {}) const;
    const DescripcionTextura& descripcion() const;
    std::uint32_t ancho() const { return descripcion().tamano.ancho; }
    std::uint32_t alto() const { return descripcion().tamano.alto; }
    Formato formato() const { return descripcion().formato; }
    const std::shared_ptr<nucleo::Textura>& nucleo() const { return n_; }
    explicit operator bool() const { return n_ != nullptr; }

private:
    std::shared_ptr<nucleo::Textura> n_;
};

struct DescripcionBufer {
    std::string etiqueta;
    std::uint64_t tamano = 0;
    Bits<UsoBufer> uso;
};

enum class EstadoMapa : std::uint8_t { Libre, Pedido, Mapeado };

class Bufer {
public:
    Bufer() = default;
    explicit Bufer(std::shared_ptr<nucleo::Bufer> n) : n_(std::move(n)) {}
    // The size asked for, rounded up to a multiple of 4.
    std::uint64_t tamano() const;
    EstadoMapa estado() const;
    // Asks for the whole buffer to be mapped for reading once the GPU has finished every piece of
    // work submitted so far (queue writes included). The completion runs inside a later
    // Dispositivo::sondear, with false and the reason when the mapping failed; at once with false
    // when the buffer is not mappable or already has a mapping pending or made.
    void pedir_lectura(std::function<void(bool ok, const std::string& error)> al_terminar) const;
    // The mapped bytes, while the buffer is mapped.
    std::optional<std::span<const std::uint8_t>> leido() const;
    void desmapear() const;
    const std::shared_ptr<nucleo::Bufer>& nucleo() const { return n_; }
    explicit operator bool() const { return n_ != nullptr; }

private:
    std::shared_ptr<nucleo::Bufer> n_;
};

enum class Borde : std::uint8_t { Ajustar, Repetir, Espejo };
enum class Filtro : std::uint8_t { Cercano, Lineal };

struct DescripcionMuestreador {
    std::string etiqueta;
    Borde u = Borde::Ajustar, v = Borde::Ajustar, w = Borde::Ajustar;
    Filtro ampliar = Filtro::Cercano, reducir = Filtro::Cercano, mip = Filtro::Cercano;
    float lod_min = 0.0f, lod_max = 32.0f;
    std::optional<Comparacion> comparar; // a comparison sampler for depth textures
    // 1 … 16, clamped to what the device allows; a processor adapter (a software rasteriser)
    // filters isotropically, since every extra tap there is paid on the CPU per pixel (8 taps on
    // the stone detail made a frame some ten times slower).
    std::uint16_t anisotropia = 1;
};

class Muestreador {
public:
    Muestreador() = default;
    explicit Muestreador(std::shared_ptr<nucleo::Muestreador> n) : n_(std::move(n)) {}
    const std::shared_ptr<nucleo::Muestreador>& nucleo() const { return n_; }

private:
    std::shared_ptr<nucleo::Muestreador> n_;
};

// --- bind groups ---------------------------------------------------------------------------------

enum class Recurso : std::uint8_t {
    Uniforme,
    Almacen,        // read-write storage buffer
    AlmacenLectura, // read-only storage buffer
    Muestreador,    // filtering sampler
    MuestreadorSinFiltro,
    MuestreadorComparacion,
    Textura,
    TexturaAlmacen,
};
enum class Muestra : std::uint8_t { Flotante, FlotanteSinFiltro, Profundidad, Entero, Natural };

struct EntradaForma {
    std::uint32_t enlace = 0;
    Bits<Etapa> visible;
    Recurso recurso = Recurso::Uniforme;
    Muestra muestra = Muestra::Flotante;   // textures
    Dimension dimension = Dimension::D2;   // textures
    bool multimuestra = false;             // textures
    Formato formato = Formato::Indefinido; // storage textures
};

struct DescripcionFormaGrupo {
    std::string etiqueta;
    std::vector<EntradaForma> entradas;
};

class FormaGrupo {
public:
    FormaGrupo() = default;
    explicit FormaGrupo(std::shared_ptr<nucleo::FormaGrupo> n) : n_(std::move(n)) {}
    const std::shared_ptr<nucleo::FormaGrupo>& nucleo() const { return n_; }

private:
    std::shared_ptr<nucleo::FormaGrupo> n_;
};

inline constexpr std::uint64_t HASTA_EL_FINAL = ~std::uint64_t{0};

struct TramoBufer {
    Bufer bufer;
    std::uint64_t desplazamiento = 0;
    std::uint64_t tamano = HASTA_EL_FINAL;
};

struct EntradaGrupo {
    std::uint32_t enlace = 0;
    std::variant<TramoBufer, Vista, Muestreador> recurso;
};

struct DescripcionGrupo {
    std::string etiqueta;
    FormaGrupo forma;
    std::vector<EntradaGrupo> entradas;
};

class Grupo {
public:
    Grupo() = default;
    explicit Grupo(std::shared_ptr<nucleo::Grupo> n) : n_(std::move(n)) {}
    const std::shared_ptr<nucleo::Grupo>& nucleo() const { return n_; }

private:
    std::shared_ptr<nucleo::Grupo> n_;
};

struct DescripcionFormaTubo {
    std::string etiqueta;
    std::vector<FormaGrupo> grupos; // group i is grupos[i]
};

class FormaTubo {
public:
    FormaTubo() = default;
    explicit FormaTubo(std::shared_ptr<nucleo::FormaTubo> n) : n_(std::move(n)) {}
    const std::shared_ptr<nucleo::FormaTubo>& nucleo() const { return n_; }

private:
    std::shared_ptr<nucleo::FormaTubo> n_;
};

// --- shaders and pipelines -----------------------------------------------------------------------

struct DescripcionModulo {
    std::string etiqueta;
    Etapa etapa = Etapa::Vertice;
    std::string codigo;  // GLSL without #version
    std::string entrada; // defines ENTRADA_<entrada> while compiling
    // SPIR-V compiled beforehand with compilar_glsl (at build time): taken as it is, and `codigo`
    // is not compiled. It need only live until crear_modulo returns.
    std::span<const std::uint32_t> spirv;
};

// The SPIR-V crear_modulo would compile from `codigo` and `entrada` (for build-time tools).
std::vector<std::uint32_t> compilar_glsl(const DescripcionModulo& d);

class Modulo {
public:
    Modulo() = default;
    explicit Modulo(std::shared_ptr<nucleo::Modulo> n) : n_(std::move(n)) {}
    const std::shared_ptr<nucleo::Modulo>& nucleo() const { return n_; }
    explicit operator bool() const { return n_ != nullptr; }

private:
    std::shared_ptr<nucleo::Modulo> n_;
};

enum class FormatoVertice : std::uint8_t {
    Float32,
    Float32x2,
    Float32x3,
    Float32x4,
    Uint32,
    Uint32x2,
    Uint32x3,
    Uint32x4,
    Sint32,
    Unorm8x4,
    Uint8x4,
};
enum class PasoVertices : std::uint8_t { Vertice, Instancia };

struct Atributo {
    std::uint32_t ubicacion = 0;
    FormatoVertice formato = FormatoVertice::Float32x3;
    std::uint32_t desplazamiento = 0;
};

struct DisposicionVertices {
    std::uint32_t paso = 0; // bytes from one record to the next
    PasoVertices por = PasoVertices::Vertice;
    std::vector<Atributo> atributos;
};

enum class Topologia : std::uint8_t { Triangulos, TiraTriangulos, Lineas, TiraLineas, Puntos };
enum class Cara : std::uint8_t { Ninguna, Delantera, Trasera };
enum class Giro : std::uint8_t { Antihorario, Horario };
enum class Factor : std::uint8_t {
    Cero,
    Uno,
    Origen,
    UnoMenosOrigen,
    OrigenAlfa,
    UnoMenosOrigenAlfa,
    Destino,
    UnoMenosDestino,
    DestinoAlfa,
    UnoMenosDestinoAlfa,
};
enum class Operacion : std::uint8_t { Sumar, Restar, RestarInversa, Minimo, Maximo };

struct ComponenteMezcla {
    Factor origen = Factor::Uno;
    Factor destino = Factor::Cero;
    Operacion operacion = Operacion::Sumar;
};
struct Mezcla {
    ComponenteMezcla color, alfa;
};
// Premultiplied alpha (one, one minus source alpha) and plain addition (one, one).
inline constexpr Mezcla MEZCLA_PREMULTIPLICADA{{Factor::Uno, Factor::UnoMenosOrigenAlfa},
                                               {Factor::Uno, Factor::UnoMenosOrigenAlfa}};
inline constexpr Mezcla MEZCLA_SUMA{{Factor::Uno, Factor::Uno}, {Factor::Uno, Factor::Uno}};

struct DestinoColor {
    Formato formato = Formato::Rgba8Unorm;
    std::optional<Mezcla> mezcla;
    std::uint32_t mascara = 0xF; // r 1, g 2, b 4, a 8
};

struct EstadoProfundidad {
    Formato formato = Formato::Depth32Float;
    bool escribir = true;
    Comparacion comparar = Comparacion::Siempre;
    std::int32_t sesgo = 0;
    float sesgo_pendiente = 0.0f;
    float sesgo_tope = 0.0f;
};

struct DescripcionTuboRender {
    std::string etiqueta;
    FormaTubo forma;
    Modulo vertice;
    std::vector<DisposicionVertices> buferes; // slot i is buferes[i]
    Topologia topologia = Topologia::Triangulos;
    Giro frente = Giro::Antihorario;
    Cara recortar = Cara::Ninguna;
    std::optional<EstadoProfundidad> profundidad;
    std::uint32_t muestras = 1;
    std::uint32_t mascara_muestras = 0xFFFFFFFF;
    bool alfa_a_cobertura = false;
    Modulo fragmento; // none: depth only
    std::vector<DestinoColor> destinos;
};

class TuboRender {
public:
    TuboRender() = default;
    explicit TuboRender(std::shared_ptr<nucleo::TuboRender> n) : n_(std::move(n)) {}
    const std::shared_ptr<nucleo::TuboRender>& nucleo() const { return n_; }

private:
    std::shared_ptr<nucleo::TuboRender> n_;
};

struct DescripcionTuboCalculo {
    std::string etiqueta;
    FormaTubo forma;
    Modulo modulo;
};

class TuboCalculo {
public:
    TuboCalculo() = default;
    explicit TuboCalculo(std::shared_ptr<nucleo::TuboCalculo> n) : n_(std::move(n)) {}
    const std::shared_ptr<nucleo::TuboCalculo>& nucleo() const { return n_; }

private:
    std::shared_ptr<nucleo::TuboCalculo> n_;
};

// --- timestamps ----------------------------------------------------------------------------------

// A set of timestamp queries (64-bit ticks; Cola::periodo_marcas gives nanoseconds per tick).
class Marcas {
public:
    Marcas() = default;
    explicit Marcas(std::shared_ptr<nucleo::Marcas> n) : n_(std::move(n)) {}
    const std::shared_ptr<nucleo::Marcas>& nucleo() const { return n_; }

private:
    std::shared_ptr<nucleo::Marcas> n_;
};

// Timestamps written when a pass begins and when it ends.
struct EscriturasMarcas {
    Marcas marcas;
    std::optional<std::uint32_t> inicio, fin;
};

// --- command encoding ----------------------------------------------------------------------------

enum class Carga : std::uint8_t { Limpiar, Cargar };
enum class Guarda : std::uint8_t { Guardar, Descartar };
enum class FormatoIndice : std::uint8_t { Uint16, Uint32 };

struct Color {
    double r = 0, g = 0, b = 0, a = 0;
};

struct AdjuntoColor {
    Vista vista;
    Vista resolver; // the single-sample view a multisampled attachment resolves into
    Carga carga = Carga::Limpiar;
    Guarda guarda = Guarda::Guardar;
    Color limpiar;
};

struct AdjuntoProfundidad {
    Vista vista;
    Carga carga = Carga::Limpiar;
    Guarda guarda = Guarda::Guardar;
    float limpiar = 0.0f;
};

// A rectangle of framebuffer pixels from the top-left corner.
struct Rectangulo {
    std::uint32_t x = 0, y = 0, ancho = 0, alto = 0;
};

struct DescripcionPaseRender {
    std::string etiqueta;
    std::vector<AdjuntoColor> colores;
    std::optional<AdjuntoProfundidad> profundidad;
    std::optional<EscriturasMarcas> marcas;
    // The pixels the pass may touch (clipped to the attachments; at least 1 × 1): clears and
    // stores reach only these, the scissor starts as this rectangle, and what lies outside keeps
    // whatever it held, or for an attachment that is cleared, becomes undefined. None: all of it.
    std::optional<Rectangulo> area;
};

struct DescripcionPaseCalculo {
    std::string etiqueta;
    std::optional<EscriturasMarcas> marcas;
};

// A render pass being recorded. It ends with terminar() or when it goes out of scope; its
// encoder takes no other command meanwhile. The viewport starts as the whole attachment, the
// scissor as the pass's area.
class PaseRender {
public:
    PaseRender(PaseRender&&) noexcept;
    PaseRender& operator=(PaseRender&&) = delete;
    ~PaseRender();

    void fijar_tubo(const TuboRender& t);
    void fijar_grupo(std::uint32_t indice, const Grupo& g);
    void fijar_vertices(std::uint32_t ranura, const Bufer& b, std::uint64_t desplazamiento = 0);
    void fijar_indices(const Bufer& b, FormatoIndice formato, std::uint64_t desplazamiento = 0);
    // In framebuffer pixels from the top-left corner.
    void fijar_vista(float x, float y, float ancho, float alto, float min_prof = 0.0f,
                     float max_prof = 1.0f);
    void fijar_recorte(std::uint32_t x, std::uint32_t y, std::uint32_t ancho, std::uint32_t alto);
    void dibujar(std::uint32_t vertices, std::uint32_t instancias = 1,
                 std::uint32_t primer_vertice = 0, std::uint32_t primera_instancia = 0);
    void dibujar_indexado(std::uint32_t indices, std::uint32_t instancias = 1,
                          std::uint32_t primer_indice = 0, std::int32_t base_vertice = 0,
                          std::uint32_t primera_instancia = 0);
    // Arguments: vertex count, instance count, first vertex, first instance (four u32).
    void dibujar_indirecto(const Bufer& argumentos, std::uint64_t desplazamiento = 0);
    // Arguments: index count, instance count, first index, base vertex (i32), first instance.
    void dibujar_indexado_indirecto(const Bufer& argumentos, std::uint64_t desplazamiento = 0);
    void terminar();

private:
    friend class Codificador;
    explicit PaseRender(nucleo::Codificador* c) : c_(c) {}
    nucleo::Codificador* c_;
};

class PaseCalculo {
public:
    PaseCalculo(PaseCalculo&&) noexcept;
    PaseCalculo& operator=(PaseCalculo&&) = delete;
    ~PaseCalculo();

    void fijar_tubo(const TuboCalculo& t);
    void fijar_grupo(std::uint32_t indice, const Grupo& g);
    void despachar(std::uint32_t x, std::uint32_t y = 1, std::uint32_t z = 1);
    void despachar_indirecto(const Bufer& argumentos, std::uint64_t desplazamiento = 0);
    void terminar();

private:
    friend class Codificador;
    explicit PaseCalculo(nucleo::Codificador* c) : c_(c) {}
    nucleo::Codificador* c_;
};

// A place in a texture: mip level, and texel x, y and layer of the first texel copied.
struct LugarTextura {
    Textura textura;
    std::uint32_t mip = 0;
    std::uint32_t x = 0, y = 0, capa = 0;
};

// How texels lie in a buffer: where the first row starts, bytes from one row to the next, and
// rows from one layer to the next (0: the copy's height).
struct DisposicionDatos {
    std::uint64_t desplazamiento = 0;
    std::uint32_t bytes_por_fila = 0;
    std::uint32_t filas_por_imagen = 0;
};

struct LugarBufer {
    Bufer bufer;
    DisposicionDatos disposicion;
};

// Recorded commands, ready for Cola::enviar (once).
class Comandos {
public:
    Comandos() = default;
    explicit Comandos(std::shared_ptr<nucleo::Codificador> n) : n_(std::move(n)) {}
    const std::shared_ptr<nucleo::Codificador>& nucleo() const { return n_; }

private:
    std::shared_ptr<nucleo::Codificador> n_;
};

class Codificador {
public:
    Codificador() = default;
    explicit Codificador(std::shared_ptr<nucleo::Codificador> n) : n_(std::move(n)) {}

    PaseRender empezar_pase_render(const DescripcionPaseRender& d);
    PaseCalculo empezar_pase_calculo(const DescripcionPaseCalculo& d);
    void copiar_bufer(const Bufer& origen, std::uint64_t desde, const Bufer& destino,
                      std::uint64_t hasta, std::uint64_t tamano);
    // bytes_por_fila must be a multiple of 256.
    void copiar_textura_a_bufer(const LugarTextura& origen, const LugarBufer& destino,
                                Extension tamano);
    void copiar_bufer_a_textura(const LugarBufer& origen, const LugarTextura& destino,
                                Extension tamano);
    void copiar_textura(const LugarTextura& origen, const LugarTextura& destino, Extension tamano);
    // Zeros `tamano` bytes (a multiple of 4) from `desde`.
    void limpiar_bufer(const Bufer& b, std::uint64_t desde = 0,
                       std::uint64_t tamano = HASTA_EL_FINAL);
    // Writes queries [primera, primera + cuantas) as 64-bit values at `hasta` in `destino`.
    void resolver_marcas(const Marcas& m, std::uint32_t primera, std::uint32_t cuantas,
                         const Bufer& destino, std::uint64_t hasta);
    Comandos terminar();

private:
    std::shared_ptr<nucleo::Codificador> n_;
};

// --- device, queue, adapter, instance ------------------------------------------------------------

class Cola {
public:
    Cola() = default;
    explicit Cola(std::shared_ptr<nucleo::Propietario> n) : n_(std::move(n)) {}
    void enviar(std::vector<Comandos> comandos) const;
    void enviar(Comandos comandos) const;
    // `bytes` (a multiple of 4) into the buffer at `desplazamiento` (a multiple of 4).
    void escribir_bufer(const Bufer& b, std::uint64_t desplazamiento,
                        std::span<const std::uint8_t> bytes) const;
    // Rows may be tightly packed here (any bytes_por_fila of at least a row).
    void escribir_textura(const LugarTextura& destino, std::span<const std::uint8_t> bytes,
                          DisposicionDatos disposicion, Extension tamano) const;
    // Nanoseconds per timestamp tick.
    float periodo_marcas() const;

private:
    std::shared_ptr<nucleo::Propietario> n_;
};

// The outcome of waiting for the GPU.
struct Sondeo {
    bool terminado = false; // every submitted piece of work has finished
    std::string error;      // non-empty when the device was lost while waiting
};

// What a device has asked of the driver so far: for tests and for tuning.
struct Contadores {
    std::uint64_t asignaciones = 0;    // vkAllocateMemory calls
    std::uint64_t memorias = 0;        // device memory objects alive
    std::uint64_t bytes = 0;           // their bytes
    std::uint64_t reservas_grupos = 0; // descriptor pools made for bind groups
    std::uint64_t conjuntos = 0;       // descriptor sets taken from them (reused ones not again)
    std::uint64_t anillo = 0;          // bytes of the staging ring queue writes go through
    std::uint64_t puentes_sueltos =
        0; // staging buffers made for one write (too large for the ring)
};

class Dispositivo {
public:
    Dispositivo() = default;
    explicit Dispositivo(std::shared_ptr<nucleo::Propietario> n) : n_(std::move(n)) {}

    Bufer crear_bufer(const DescripcionBufer& d) const;
    // A buffer holding `bytes` (padded with zeros to a multiple of 4).
    Bufer crear_bufer_con(std::string etiqueta, Bits<UsoBufer> uso,
                          std::span<const std::uint8_t> bytes) const;
    Textura crear_textura(const DescripcionTextura& d) const;
    Muestreador crear_muestreador(const DescripcionMuestreador& d) const;
    FormaGrupo crear_forma_grupo(const DescripcionFormaGrupo& d) const;
    Grupo crear_grupo(const DescripcionGrupo& d) const;
    FormaTubo crear_forma_tubo(const DescripcionFormaTubo& d) const;
    Modulo crear_modulo(const DescripcionModulo& d) const;
    TuboRender crear_tubo_render(const DescripcionTuboRender& d) const;
    TuboCalculo crear_tubo_calculo(const DescripcionTuboCalculo& d) const;
    Marcas crear_marcas(std::string etiqueta, std::uint32_t cuantas) const;
    Codificador crear_codificador(std::string etiqueta = {}) const;

    // Completes finished work (mapping completions run here); with `esperar`, first waits until
    // every submitted piece of work has finished.
    Sondeo sondear(bool esperar) const;
    bool tiene(Caracteristica c) const;
    const Limites& limites() const;
    // What the device has asked of the driver so far.
    Contadores contadores() const;
    const std::shared_ptr<nucleo::Propietario>& nucleo() const { return n_; }

private:
    std::shared_ptr<nucleo::Propietario> n_;
};

// --- window surfaces -----------------------------------------------------------------------------

// The linear and sRGB forms of a format with both (Rgba8, Bgra8); any other format is its own twin.
Formato gemelo_lineal(Formato f);
Formato gemelo_srgb(Formato f);

struct Gpu;

// How a surface presents: the format of its textures, the one other format their views may take
// (the linear twin, so that an interface can be painted unconverted), and the size in pixels.
// Presentation waits for the display (first in, first out: no frame is ever dropped).
struct ConfiguracionSuperficie {
    Formato formato = Formato::Bgra8UnormSrgb;
    std::vector<Formato> formatos_vista;
    std::uint32_t ancho = 1;
    std::uint32_t alto = 1;
};

// What asking a surface for its texture, or presenting it, answered.
enum class EstadoSuperficie : std::uint8_t {
    Buena,
    Suboptima, // usable, but the surface would rather be configured again
    Caducada,  // out of date (a new size): configure again, then draw
    Perdida,   // the surface is gone: make a new one for the window
    Otra,      // a timeout, or a window with no area: skip the frame
};

struct TexturaSuperficie {
    Textura textura; // present for Buena and Suboptima
    EstadoSuperficie estado = EstadoSuperficie::Otra;
};

// A window surface. The window shell makes it on the instance (Instancia::crear_superficie) and
// the GPU context is opened able to present to it; configurar then makes the textures it presents
// (a swap chain), textura_actual hands out the next one, presentar shows it. The texture rests as
// a render target (UsoTextura::Dibujo), its views take the configured formats; waiting for the
// texture, and ordering the frame's work before presenting it, are the layer's affair. Main thread.
// Dropping the surface waits for the GPU to finish with its textures.
class Superficie {
public:
    Superficie() = default;
    explicit Superficie(std::shared_ptr<nucleo::Superficie> n) : n_(std::move(n)) {}
    const std::shared_ptr<nucleo::Superficie>& nucleo() const { return n_; }

    // The configuration for presenting from the context's device at ancho × alto (each at least
    // 1): Bgra8UnormSrgb, else Rgba8UnormSrgb, with its linear twin as view format when the device
    // can make textures of both (VK_KHR_swapchain_mutable_format). None when the device cannot
    // present to the surface or the surface offers neither sRGB format.
    std::optional<ConfiguracionSuperficie>
    configuracion_por_defecto(const Gpu& gpu, std::uint32_t ancho, std::uint32_t alto) const;
    // Makes the textures for `c`: the size is clamped to what the surface allows now and to at
    // least 1 × 1. While the surface allows no area at all (a minimised window) no texture is
    // made and textura_actual answers Otra (or Caducada once it has an area again). Fails with
    // the driver's reason.
    Resultado<void> configurar(const Gpu& gpu, const ConfiguracionSuperficie& c) const;
    // The size of the textures configured last (0 × 0 when none could be made).
    Extension tamano() const;
    // The next texture to draw into, or why there is none. Waits up to a second for one.
    TexturaSuperficie textura_actual() const;
    // Shows the texture of the last textura_actual once the work submitted so far has finished.
    // The device being lost throws DispositivoPerdido.
    EstadoSuperficie presentar() const;

private:
    std::shared_ptr<nucleo::Superficie> n_;
};

// Thrown when the driver reports the device lost: nothing more can be drawn in this process.
struct DispositivoPerdido : std::runtime_error {
    DispositivoPerdido() : std::runtime_error("gpu: se ha perdido el dispositivo") {}
};

enum class Potencia : std::uint8_t { Baja, Alta };

struct OpcionesAdaptador {
    Potencia potencia = Potencia::Alta;
    // WebGPU's force-fallback: only a software adapter will do. Off, software adapters (a CPU
    // device such as lavapipe) are still accepted, at the lowest priority.
    bool forzar_respaldo = false;
    std::optional<Superficie> superficie;
};

struct DescripcionDispositivo {
    std::string etiqueta;
    Bits<Caracteristica> caracteristicas;
    Limites limites;
    // The file the device's pipeline cache is read from when the device is made and written back
    // to (when it grew) when the device goes: see motor/cache_tubos.hpp. Empty: the cache lives
    // in memory only.
    std::filesystem::path cache_tubos;
};

class Adaptador {
public:
    Adaptador() = default;
    explicit Adaptador(std::shared_ptr<nucleo::Adaptador> n) : n_(std::move(n)) {}
    const InfoAdaptador& info() const;
    Bits<Caracteristica> caracteristicas() const;
    // What the adapter can do at most.
    const Limites& limites() const;
    // Fails when a limit asked for exceeds the adapter's, or when a feature is not offered.
    Resultado<std::pair<Dispositivo, Cola>>
    pedir_dispositivo(const DescripcionDispositivo& d) const;
    const std::shared_ptr<nucleo::Adaptador>& nucleo() const { return n_; }

private:
    std::shared_ptr<nucleo::Adaptador> n_;
};

struct DescripcionInstancia {
    // Instance extensions a window shell needs for its surfaces.
    std::vector<std::string> extensiones;
};

class Instancia {
public:
    Instancia() = default;
    explicit Instancia(std::shared_ptr<nucleo::Instancia> n) : n_(std::move(n)) {}
    static Resultado<Instancia> nueva(const DescripcionInstancia& d = {});
    // The best adapter for the options: discrete, then integrated, virtual, other and last a
    // CPU device (with low power preferred, integrated before discrete).
    Resultado<Adaptador> pedir_adaptador(const OpcionesAdaptador& o = {}) const;
    // A window surface: `crear` is given the native instance (a VkInstance) and answers the
    // native surface it made for its window (a VkSurfaceKHR, as an integer) or why it could not.
    // The instance must have been made with the window shell's extensions.
    Resultado<Superficie>
    crear_superficie(const std::function<Resultado<std::uint64_t>(void* instancia)>& crear) const;
    const std::shared_ptr<nucleo::Instancia>& nucleo() const { return n_; }

private:
    std::shared_ptr<nucleo::Instancia> n_;
};

// Validation warnings and errors the Vulkan validation layer has reported in this process (it is
// present only when the environment turns it on; each message is also printed on standard error).
std::uint64_t avisos_de_validacion();

// --- the GPU context -----------------------------------------------------------------------------

// The one GPU context of the process.
struct Gpu {
    Instancia instancia;
    Adaptador adaptador;
    Dispositivo dispositivo;
    Cola cola;

    // Opens an adapter and a device on the instance, able to present to `superficie` if given.
    static Resultado<Gpu> con_instancia(Instancia instancia,
                                        std::optional<Superficie> superficie = std::nullopt);
    // A fresh instance, no window.
    static Resultado<Gpu> sin_ventana();
    // "{adapter name} ({back-end})".
    std::string descripcion() const;
};

// The bytes of a row padded to the 256 bytes texture copies ask for.
inline constexpr std::uint32_t fila_alineada(std::uint32_t bytes) {
    return (bytes + 255u) / 256u * 256u;
}

// Byte view of plain records, for uploads.
template <typename T>
std::span<const std::uint8_t> bytes_de(std::span<const T> v) {
    return {reinterpret_cast<const std::uint8_t*>(v.data()), v.size_bytes()};
}
template <typename T>
std::span<const std::uint8_t> bytes_de(const std::vector<T>& v) {
    return bytes_de(std::span<const T>(v));
}

} // namespace motor::gpu

// The blocking read-backs (leer_textura, leer_bufer) live above the layer; this header brings them
// in for the callers that have always found them here.
#include "motor/lectura.hpp"
