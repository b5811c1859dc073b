// The renderer: GPU copies of everything the world wants drawn, filed by group name, and every
// long-lived GPU object the frame needs (uniform blocks, the sun's shadow map, samplers,
// placeholder textures, shader modules, bind group layouts and pipelines).
//
// Every operation runs on the main thread, between frames. Uploads replace whole groups; a buffer
// replaced while a submitted frame still reads it lives on until that frame is done (the GPU
// layer's deferred destruction). Geometry uploads empty the five cached shadow-map layers.
//
// Depth: the scene uses reversed depth with an infinite far plane (cleared to 0, the greater
// test); the shadow map uses ordinary depth (cleared to 1, the less test).
#pragma once

#include "motor/arboles.hpp"
#include "motor/camara.hpp"
#include "motor/cronos.hpp"
#include "motor/detalle.hpp"
#include "motor/efectos.hpp"
#include "motor/foco.hpp"
#include "motor/gpu.hpp"
#include "motor/gruesa.hpp"
#include "motor/hierba.hpp"
#include "motor/hierba_gpu.hpp"
#include "motor/malla.hpp"
#include "motor/piezas.hpp"
#include "motor/receptor.hpp"
#include "motor/sombras.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace motor::render {

// --- the per-frame uniform block -----------------------------------------------------------------

// The block "marco" (832 bytes), written whole once per frame; field for field the declaration in
// sombreadores/marco.glsl (std140: matrices and vectors aligned to 16 bytes, four lanes each).
struct Marco {
    glm::mat4 vista_proyeccion;        // world to clip of the camera (near 1, infinity 0)
    glm::vec4 ojo;                     // eye, w = 1
    glm::vec4 sol_direccion;           // unit, toward the sun
    glm::vec4 sol_color;               // colour times intensity
    glm::vec4 cielo;                   // ambient light from the sky
    glm::vec4 suelo;                   // ambient light bounced from the ground
    std::array<glm::mat4, 5> luz;      // world to clip of each cascade, nearest first
    std::array<glm::vec4, 5> cascadas; // texel size (m), depth range (m), far distance (m), 0
    glm::vec4 sombra;       // texel size of cascade 0 (m), size of a pixel at 1 m from the eye (m)
    glm::vec4 suelo_area;   // ground mask: x, z of its corner, side (m)
    glm::vec4 viento;       // time (s), unit direction x and z, strength
    glm::vec4 hierba;       // reach, full-density distance, fall-off exponent, tufts per tile
    glm::vec4 prado;        // linear meadow colour
    glm::mat4 inversa;      // inverse of vista_proyeccion
    glm::vec4 cielo_arriba; // visible sky overhead
    glm::vec4 cielo_horizonte; // visible sky at the horizon
    glm::uvec4 efectos;        // x: one bit per effect on (Efectos::bits)
    glm::vec4 enfoque;         // focus distance (m), blur growth, blur cap (half-res pixels)
    // Per cascade the texels [x0, x1) × [y0, y1) of its layer that its last drawing cleared
    // (sombras::recuadro); the scene reads nothing outside them. x0 ≥ x1: nothing, all lit.
    std::array<glm::vec4, 5> recuadros;
};

// Marco's fields by name and offset, in declaration order; checked at compile time against both
// the C++ record (below) and the GLSL declaration (render.cpp).
struct CampoMarco {
    std::string_view nombre;
    std::uint32_t desplazamiento;
    constexpr bool operator==(const CampoMarco&) const = default;
};
inline constexpr std::array<CampoMarco, 19> CAMPOS_MARCO{{{"vista_proyeccion", 0},
                                                          {"ojo", 64},
                                                          {"sol_direccion", 80},
                                                          {"sol_color", 96},
                                                          {"cielo", 112},
                                                          {"suelo", 128},
                                                          {"luz", 144},
                                                          {"cascadas", 464},
                                                          {"sombra", 544},
                                                          {"suelo_area", 560},
                                                          {"viento", 576},
                                                          {"hierba", 592},
                                                          {"prado", 608},
                                                          {"inversa", 624},
                                                          {"cielo_arriba", 688},
                                                          {"cielo_horizonte", 704},
                                                          {"efectos", 720},
                                                          {"enfoque", 736},
                                                          {"recuadros", 752}}};
static_assert(sizeof(Marco) == 832);
static_assert(offsetof(Marco, vista_proyeccion) == 0 && offsetof(Marco, ojo) == 64 &&
              offsetof(Marco, sol_direccion) == 80 && offsetof(Marco, sol_color) == 96 &&
              offsetof(Marco, cielo) == 112 && offsetof(Marco, suelo) == 128 &&
              offsetof(Marco, luz) == 144 && offsetof(Marco, cascadas) == 464 &&
              offsetof(Marco, sombra) == 544 && offsetof(Marco, suelo_area) == 560 &&
              offsetof(Marco, viento) == 576 && offsetof(Marco, hierba) == 592 &&
              offsetof(Marco, prado) == 608 && offsetof(Marco, inversa) == 624 &&
              offsetof(Marco, cielo_arriba) == 688 && offsetof(Marco, cielo_horizonte) == 704 &&
              offsetof(Marco, efectos) == 720 && offsetof(Marco, enfoque) == 736 &&
              offsetof(Marco, recuadros) == 752);

// The tone-map block "ajustes" (16 bytes).
struct Ajustes {
    float exposicion;
    std::uint32_t efectos; // the bits of Marco::efectos
    float bloom;           // how much bloom is mixed in
    float _relleno;
};
static_assert(sizeof(Ajustes) == 16);

// --- light (the effect switches: motor/efectos.hpp) ----------------------------------------------

// The light: sun, hemisphere ambient, visible sky, exposure and wind.
struct Luz {
    glm::vec3 sol_direccion; // unit, toward the sun
    glm::vec3 sol_color;
    glm::vec3 cielo;
    glm::vec3 suelo;
    glm::vec3 cielo_arriba;
    glm::vec3 cielo_horizonte;
    float exposicion;
    glm::vec2 viento_direccion; // ground plane (x, z)
    float viento_fuerza;

    // The configured light (40° sun), used while the `cielo` effect is on.
    static Luz configurada();
    // The fixed light used while `cielo` is off (wind as the configured light's).
    static Luz fija();
};

// --- GPU copies of the scene ---------------------------------------------------------------------

// One loose mesh.
struct MallaGpu {
    gpu::Bufer vertices; // "vertices", 36-byte Vertice records
    gpu::Bufer indices;  // "indices", u32
    std::uint32_t cuenta = 0;
    sombras::Caja caja; // its vertices (world)
};

// One kit variant inside the kit's shared buffers.
struct Variante {
    std::uint32_t primer_indice = 0;
    std::uint32_t cuenta = 0;
    std::int32_t base_vertice = 0;
    glm::vec4 esfera{0.0f}; // a sphere around its vertices in kit space: centre, radius
};

// A kit's meshes, their copies (malla::copias_de) and, per level of CELDAS_GRUESAS and per
// variant, whether its copy there is uploaded: what the kit's buffers are joined from.
struct FuenteKit {
    piezas::Kit kit;
    std::vector<malla::CopiasVariante> copias;
    std::vector<std::vector<bool>> sirve;
};

// All variants of one kit, and coarse copies of each, in one vertex and one index buffer.
struct KitGpu {
    // Both empty while `pendiente` holds what they are made of: a kit handed over ahead (the
    // rvalue Renderizador::poner_kit) is joined and uploaded when a piece set first uses it.
    gpu::Bufer vertices;
    gpu::Bufer indices;
    std::optional<FuenteKit> pendiente;
    std::vector<Variante> variantes;
    // Per level of CELDAS_GRUESAS, per variant (index level × variants + variant): its coarse
    // copy on that level's grid (malla::variante_gruesa, closed wherever the variant is) and the
    // largest move of a vertex that copy makes, along each kit axis (m, before the piece's scale).
    // A variant without a copy on a level, or whose copy there is no lighter than on the finer
    // levels, has an empty one and an infinite move there, so it is never chosen.
    std::vector<Variante> gruesas;
    std::vector<glm::vec3> errores;
    // Per variant a sphere (kit space: centre, radius) around the vertices of all its copies.
    std::vector<glm::vec4> alcances;
};

// The coarse levels (motor/gruesa.hpp).
using malla::CELDAS_GRUESA;
using malla::CELDAS_GRUESAS;
// A piece is drawn with its coarsest copy in a view where the bound on that copy's vertex moves
// (a cell's side, after the piece's scale) is under this many pixels (or shadow-map texels) at
// the piece's nearest point: the choice depends on the view alone, the same every run. Most
// moves are far below the bound (a cell's vertices go to their mean): on the village's capture
// at 1440 × 900 the picture changes by under one level per channel on average.
inline constexpr float PIXELES_GRUESA = 4.0f;

// Instance range [desde, hasta) of one variant.
struct Tramo {
    std::uint32_t desde = 0;
    std::uint32_t hasta = 0;
};

// Draw modes of an instance set: MODO_* in motor/receptor.hpp.

// One instance set: pieces of one kit grouped by variant.
struct PiezasGpu {
    std::string kit;
    gpu::Bufer instancias;     // "instancias", 52-byte Instancia records, bucketed by variant
    std::vector<Tramo> tramos; // one per kit variant at upload time
    std::uint8_t modo = MODO_ESCENA;
    std::vector<piezas::Instancia> lista; // what `instancias` holds, for culling on the CPU
    sombras::Caja caja; // around every instance, either copy (world), as its kit was at upload
};

// Views of a frame that draw the mode-0 sets: the camera (also the pre-pass's), then the five
// shadow cascades.
inline constexpr std::size_t VISTAS_RECORTE = 6;

// The instances of the mode-0 sets that each view of one frame can see. An instance whose bounding
// sphere lies wholly outside a view's side planes (or, for the camera, behind its near plane)
// would put no sample on the target there, so leaving it out changes no pixel.
// Each view also picks per instance its variant's full copy or a coarse one (PIXELES_GRUESA).
struct Recorte {
    gpu::Bufer instancias; // "instancias_vistas": the views' instances, view after view
    // Per mode-0 set (key of Renderizador::piezas), per view: for n variants, n ranges in
    // `instancias` drawn with the full variants, then per level of CELDAS_GRUESAS n drawn with
    // that level's coarse copies.
    std::map<std::string, std::array<std::vector<Tramo>, VISTAS_RECORTE>> tramos;
};

// One view a frame culls for: world to clip, and how large a pixel is at a distance d from the
// eye (`pixel` × d for the camera, the constant `pixel` for a shadow cascade), in metres.
struct VistaRecorte {
    glm::mat4 matriz{1.0f};
    bool perspectiva = false;
    glm::vec3 ojo{0.0f};
    float pixel = 0.0f; // 0: never coarse
};

// True unless the sphere (centre c, radius r, world) lies wholly outside one of the side planes
// of clip = m × world, or with `cerca` behind the near plane of a reversed-depth projection
// (depth above 1). A degenerate or non-finite sphere counts as visible.
bool esfera_visible(const glm::mat4& m, glm::vec3 c, float r, bool cerca);

// The world bounding sphere of a kit variant's sphere (centre, radius in kit space) placed by an
// instance, the way the "piezas" vertex stage places its vertices.
glm::vec4 esfera_colocada(glm::vec4 esfera, const piezas::Instancia& i);

// The ground: its mesh and the mask of path coverage (r) and occupancy (g), one texel per cell.
struct SueloGpu {
    glm::vec4 area{0.0f, 0.0f, 1.0f, 0.0f}; // x, z of the mask's corner, side (m), 0
    gpu::Bufer vertices;
    gpu::Bufer indices;
    std::uint32_t cuenta = 0;
    gpu::Textura mascara; // "mascara_suelo", Rg8Unorm, celdas × celdas
    std::uint32_t celdas = 0;
};

// --- helpers shared with the frame and the other GPU modules -------------------------------------

// The source of a scene module: marco, the constant TESELA_SOMBRA, comun, then the module's own
// text.
std::string codigo_escena(std::string_view texto);
// The module text, the three tile constants (metres, shortest decimal form), the detail text, then
// `extra` (possibly empty).
std::string codigo_detalle(std::string_view texto, float piedra, float revoco, float corteza,
                           std::string_view extra);

// A 2D texture of one layer and one mip, returned as its default view.
gpu::Vista textura_de(const gpu::Gpu& gpu, std::string etiqueta, std::uint32_t ancho,
                      std::uint32_t alto, gpu::Formato formato, std::uint32_t muestras,
                      gpu::Bits<gpu::UsoTextura> uso);

// The bind group "marco": frame block, shadow array, comparison sampler, ground mask (default
// view), ground sampler, occlusion view, the shadow layers' tile depth ranges.
gpu::Grupo grupo_marco(const gpu::Dispositivo& d, const gpu::FormaGrupo& forma,
                       const gpu::Bufer& marco, const gpu::Vista& sombra,
                       const gpu::Muestreador& comparar, const gpu::Textura& mascara,
                       const gpu::Muestreador& muestreo, const gpu::Vista& oclusion,
                       const gpu::Bufer& teselas);

// A full-screen pipeline: vertex entry "vs" without buffers, triangle list, no culling, no depth,
// one sample, one colour target, blended additively when `sumar`.
gpu::TuboRender tubo_pantalla(const gpu::Dispositivo& d, const std::string& etiqueta,
                              const std::vector<gpu::FormaGrupo>& formas, const gpu::Modulo& vs,
                              const gpu::Modulo& fs, gpu::Formato formato, bool sumar);

// Tile sizes (m) of the stone, plaster and bark detail layers.
inline constexpr float TESELA_PIEDRA = 0.6f;
inline constexpr float TESELA_REVOCO = 1.6f;
inline constexpr float TESELA_CORTEZA = 0.8f;

// Formats of the frame's targets.
inline constexpr gpu::Formato FORMATO_HDR = gpu::Formato::Rgba16Float;
inline constexpr gpu::Formato FORMATO_PROFUNDIDAD = gpu::Formato::Depth32Float;
inline constexpr gpu::Formato FORMATO_NORMALES = gpu::Formato::Rgba8Unorm;
inline constexpr gpu::Formato FORMATO_SOMBRA = gpu::Formato::Depth16Unorm;
inline constexpr std::uint32_t MUESTRAS_ESCENA = 4;
inline constexpr std::uint32_t LADO_SOMBRA = 4096;
// Texels per side of the shadow-map tiles whose depth range the scene reads first: a lookup whose
// filter lies in at most 2 × 2 tiles all nearer or all farther than its point needs no filter.
inline constexpr std::uint32_t TESELA_SOMBRA = 8;
// Tiles per side of a shadow layer of `lado` texels.
constexpr std::uint32_t teselas_sombra(std::uint32_t lado) {
    return (lado + TESELA_SOMBRA - 1) / TESELA_SOMBRA;
}

// The render pipelines, by label.
struct Tubos {
    gpu::TuboRender mallas, suelo, piezas, ayudas_tapadas, ayudas, fantasmas, manchas, cielo,
        piezas_detalle, mallas_detalle, previo_mallas, previo_piezas, sombra_mallas, sombra_piezas;
    // Full-screen passes.
    gpu::TuboRender oclusion, oclusion_borrar, bloom_bajar, bloom_subir, desenfoque_preparar,
        desenfoque, sonda, tonemap;
};

// The bind group layouts of the full-screen passes, by label.
struct FormasPantalla {
    gpu::FormaGrupo oclusion, oclusion_borrar, bloom, desenfoque, desenfoque_preparado, tonemap;
};

// The size-dependent targets of the frame and the bind groups over them. "Half" is
// ⌈ancho / 2⌉ × ⌈alto / 2⌉; bloom level i (1 … 6) is max(ancho >> i, 1) × max(alto >> i, 1).
struct Objetivos {
    std::uint32_t ancho = 0, alto = 0;
    gpu::Textura profundidad_previa;   // half, Depth32Float
    gpu::Textura normales;             // half, Rgba8Unorm
    gpu::Textura oclusion_cruda;       // half, Rg16Float
    gpu::Textura oclusion;             // half, Rg16Float
    gpu::Textura hdr_msaa;             // full, Rgba16Float, 4 samples
    gpu::Textura hdr;                  // full, Rgba16Float
    gpu::Textura profundidad;          // full, Depth32Float, 4 samples
    std::array<gpu::Textura, 6> bloom; // levels 1 … 6
    gpu::Textura desenfoque_preparado; // half, Rgba16Float
    gpu::Textura desenfocado;          // half, Rgba16Float
    gpu::Grupo grupo_oclusion, grupo_oclusion_borrar;
    std::array<gpu::Grupo, 6> bloom_bajar; // source of level k + 1: hdr, then levels 1 … 5
    std::array<gpu::Grupo, 5> bloom_subir; // source of level k + 1: levels 2 … 6
    gpu::Grupo grupo_desenfoque, grupo_desenfoque_preparado, grupo_tonemap;

    static Objetivos nuevos(const gpu::Gpu& gpu, const class Renderizador& r, std::uint32_t ancho,
                            std::uint32_t alto);
};

// --- the renderer --------------------------------------------------------------------------------

// Switches for pictures that look for faults, fixed when the renderer is built; all off in the
// program, where they cost nothing (they choose other pipelines, not branches in the shaders).
struct Depuracion {
    // The opaque scene and pre-pass pipelines cull nothing, and wherever most of a pixel's samples
    // show a back face the output is pure magenta (1, 0, 1), past fog, bloom, depth of field and
    // the tone curve: a hole in a closed shell or a triangle wound the wrong way stands out.
    // It draws every piece with its full variant: the picture judges the generators, and a coarse
    // copy's outline, within its pixel bound, can still uncover for a pixel or two a one-sided
    // surface that the full pieces hide.
    bool caras_traseras = false;
    // Side of the shadow map in texels: pictures that need not be sharp (the previews of tests)
    // may draw a smaller map, which costs far less to clear and draw on a processor adapter.
    std::uint32_t lado_sombra = LADO_SOMBRA;
    // Small pieces drawn with the coarse copies of their kit variants (closed and unfolded
    // wherever the variant is). Off: every piece keeps its full variant.
    bool copias_gruesas = true;
    // A redrawn shadow layer is cleared and drawn only over the rectangle its casters need, and
    // not at all without a caster (sombras::recuadro). Off: every redrawn layer whole, the
    // picture the rectangles must give byte for byte.
    bool recuadros_sombra = true;
};

class Renderizador : public Receptor {
public:
    // Builds every long-lived object; only the tone map depends on the output format.
    static Renderizador nuevo(const gpu::Gpu& gpu, gpu::Formato salida, Depuracion depurar = {});

    // --- uploads (main thread, between frames) ---
    // A loose mesh in world coordinates; a mesh without indices removes the group.
    void poner_malla(const gpu::Gpu& gpu, const std::string& nombre,
                     const malla::Malla& m) override;
    // The variant meshes of a kit, replacing any kit of that name.
    void poner_kit(const gpu::Gpu& gpu, const std::string& nombre, const piezas::Kit& kit) override;
    // The same, taking the kit and its variants' copies made ahead (malla::copias_de of
    // kit.mallas; copies that do not match the kit, in number of variants or of levels, are made
    // again here). The buffers are joined and uploaded when a piece set first uses the kit (at
    // once when one already does), so a kit nothing draws costs no GPU memory; the frames are
    // the same either way.
    void poner_kit(const gpu::Gpu& gpu, const std::string& nombre, piezas::Kit&& kit,
                   std::vector<malla::CopiasVariante>&& hechas) override;
    // Placed copies of a kit's variants (variante taken modulo the kit size), bucketed by variant.
    // An empty list, or a kit without variants, removes the group. A kit never uploaded is an
    // error: "no hay ningún kit «{}»", and nothing changes.
    std::optional<std::string> poner_piezas(const gpu::Gpu& gpu, const std::string& nombre,
                                            const std::string& kit,
                                            std::span<const piezas::Pieza> lista,
                                            std::uint8_t modo) override;
    // The ground mesh and an empty mask of celdas × celdas texels over the square with corner
    // (x, z) and side `lado` (m). The side in texels is clamped to 1 … the device's limit.
    void poner_suelo(const gpu::Gpu& gpu, const malla::Malla& m, std::uint32_t celdas, float x,
                     float z, float lado) override;
    // Copies the cells [x0, x1) × [z0, z1) of the two grids (celdas × celdas bytes, row-major by
    // z) into the mask. The rectangle is clipped to the mask; bytes past a short grid read 0.
    void pintar_suelo(const gpu::Gpu& gpu, std::span<const std::uint8_t> caminos,
                      std::span<const std::uint8_t> ocupado, std::uint32_t x0, std::uint32_t z0,
                      std::uint32_t x1, std::uint32_t z1) override;
    // The meadow the grass grows on, or none.
    void poner_hierba(const gpu::Gpu& gpu, std::optional<hierba::Prado> prado) override;
    // Every tree, replacing the previous ones.
    void poner_arboles(const gpu::Gpu& gpu, const arboles::Arboles& a) override;
    // Marks a loose-mesh group or a kit as drawn with a detail layer.
    void poner_detalle(const std::string& nombre, detalle::Detalle capa) override;
    // The order the pre-pass and the scene draw the opaque groups in: the named loose meshes and
    // mode-0 piece sets first, in this order (a name of no group, or a second time, is passed
    // over), then the other meshes and then the other sets, each in key order. A GPU's early
    // depth test drops a sample already hidden when its group is drawn before shading it, so what
    // hides the most should come first (the processor adapter shades the multisampled scene's
    // hidden samples all the same, and gains only in its loops); the picture is the same in any
    // order but where two surfaces lie at exactly the same depth.
    void poner_orden(const std::vector<std::string>& nombres) override;
    // The leaf atlas: square RGBA8 levels, largest first.
    std::optional<std::string>
    poner_textura_hojas(const gpu::Gpu& gpu,
                        std::span<const std::vector<std::uint8_t>> niveles) override;
    // The detail texture array: per layer its square RGBA8 levels, largest first.
    std::optional<std::string>
    poner_texturas_detalle(const gpu::Gpu& gpu,
                           std::span<const std::vector<std::vector<std::uint8_t>>> capas) override;
    // What the camera sees at the screen centre (the focus probe's last read-back, collected
    // here); NADA at once when neither `oclusion` nor `desenfoque` is on.
    foco::Mirada mirado(const gpu::Gpu& gpu, const camara::Camara& camara);
    // Grass statistics of the last frame; all zero without grass.
    hierba::Recuento hierba_dibujada(const gpu::Gpu& gpu) const;

    // --- the frame ---
    // Draws and submits one frame into `salida` (the output format the renderer was built for),
    // ancho × alto pixels (each at least 1).
    void dibujar(const gpu::Gpu& gpu, const camara::Camara& camara, const gpu::Vista& salida,
                 std::uint32_t ancho, std::uint32_t alto);
    // Draws and submits only what the focus probe needs for this camera and an output of
    // ancho × alto pixels: the depth pre-pass and the probe (when it is idle), on the frame's
    // targets, blocks and cascades as `dibujar` would fit them. Nothing is drawn while neither
    // `oclusion` nor `desenfoque` is on. No shadow-map layer is drawn: the next frame draws
    // those of the cascades refitted here, so a frame after this call gives the same bytes as
    // after a whole frame. Collect the answer with `mirado`.
    void sondear(const gpu::Gpu& gpu, const camara::Camara& camara, std::uint32_t ancho,
                 std::uint32_t alto);
    // The frame block for a camera, a light and an output size (cascades as last fitted).
    Marco marco_para(const camara::Camara& camara, const Luz& l, std::uint32_t ancho,
                     std::uint32_t alto) const;
    // The light of a frame: configured or fixed by the `cielo` switch, ground bounce by `rebote`.
    Luz luz_del_marco() const;

    // --- drawing, shared by the frame's passes ---
    // Every loose mesh in key order; groups with a detail mark use `con_detalle` and group 1 when
    // both it and the detail textures exist.
    void dibujar_mallas_con(gpu::PaseRender& pase, const gpu::TuboRender& tubo,
                            const gpu::TuboRender* con_detalle) const;
    // Every instance set of draw mode `modo` in key order: one instanced draw per non-empty
    // variant; the detail choice keyed by the kit name. With a `recorte`, the mode-0 sets draw
    // only the instances view `vista` of it holds.
    void dibujar_piezas_con(gpu::PaseRender& pase, const gpu::TuboRender& tubo,
                            const gpu::TuboRender* con_detalle, std::uint8_t modo,
                            const Recorte* recorte = nullptr, std::size_t vista = 0) const;
    // Every loose mesh and mode-0 set in the opaque order (poner_orden), meshes drawn as
    // dibujar_mallas_con and sets as dibujar_piezas_con in view 0 of `recorte`.
    void dibujar_opacos_con(gpu::PaseRender& pase, const gpu::TuboRender& mallas_tubo,
                            const gpu::TuboRender* mallas_detalle,
                            const gpu::TuboRender& piezas_tubo,
                            const gpu::TuboRender* piezas_detalle, const Recorte* recorte) const;
    // `con_detalle` and group 1 when the group or kit `clave` has a detail mark and the detail
    // textures exist, else `tubo`.
    void fijar_tubo_de(gpu::PaseRender& pase, const gpu::TuboRender& tubo,
                       const gpu::TuboRender* con_detalle, const std::string& clave) const;
    // One mesh group, one instance set: the bodies of the loops above.
    void dibujar_malla(gpu::PaseRender& pase, const gpu::TuboRender& tubo,
                       const gpu::TuboRender* con_detalle, const std::string& nombre,
                       const MallaGpu& m) const;
    void dibujar_conjunto(gpu::PaseRender& pase, const gpu::TuboRender& tubo,
                          const gpu::TuboRender* con_detalle, const Recorte* recorte,
                          std::size_t vista, const std::string& nombre, const PiezasGpu& s) const;
    // The instances of the mode-0 sets each view (camera, then cascades 0 … 4: world to clip)
    // can see, in one new buffer; none when no set has instances.
    std::optional<Recorte> recortar(const gpu::Gpu& gpu,
                                    const std::array<VistaRecorte, VISTAS_RECORTE>& vistas) const;

    // --- long-lived objects ---
    gpu::Bufer marco;                       // "marco", 832 bytes
    gpu::Textura sombra;                    // "sombra", 5 layers of lado_sombra² Depth16Unorm
    gpu::Vista sombra_vista;                // all layers, 2D array
    std::array<gpu::Vista, 5> sombra_capas; // one per cascade
    gpu::Muestreador muestreo_sombra;       // "sombra", less-or-equal comparison
    gpu::Muestreador muestreo_suelo;        // "suelo", linear, clamp (also every post pass)
    gpu::Textura mascara_vacia;             // "mascara_suelo", 1 × 1 Rg8Unorm placeholder
    gpu::Textura oclusion_vacia;            // "oclusion_vacia", 1 × 1 Rg16Float, reads zero
    gpu::Vista oclusion_vista;              // what binding 5 of "marco" reads
    gpu::FormaGrupo forma_marco;
    gpu::Grupo grupo_marco;
    std::array<gpu::Bufer, 5> marcos_sombra; // "marco_sombra"
    gpu::FormaGrupo forma_marco_sombra;
    std::array<gpu::Grupo, 5> grupos_sombra;
    // "sombra_teselas" (binding 6 of "marco"): per layer, per tile of TESELA_SOMBRA² texels row by
    // row, two floats: the least and greatest depth of its texels. Written by the compute pass
    // "sombra_reducir" after a layer is drawn, over the tiles its rectangle touches (their texels
    // outside it only widen the range); a layer kept from an earlier frame keeps its tiles.
    gpu::Bufer sombra_teselas;
    gpu::TuboCalculo reducir_sombra;           // "sombra_reducir", entry "reducir"
    gpu::FormaGrupo forma_reducir;             // "sombra_reducir"
    std::array<gpu::Bufer, 5> bloques_reducir; // "sombra_reducir": rectangle, layer, tiles a side
    std::array<gpu::Grupo, 5> grupos_reducir;
    gpu::FormaTubo forma_sombra, forma_escena, forma_detalle_tubo;
    gpu::FormaGrupo forma_detalle; // "detalle"
    gpu::FormaGrupo forma_hojas;   // "hojas", the leaf atlas
    FormasPantalla formas;
    Tubos tubos;
    hierba::TubosHierba tubos_hierba;
    arboles::TubosArboles tubos_arboles;
    gpu::Bufer ajustes; // "ajustes", 16 bytes
    gpu::Formato formato_salida = gpu::Formato::Rgba8UnormSrgb;
    Luz luz;
    Efectos efectos;
    float tiempo = 0.0f;

    // --- uploaded data ---
    std::map<std::string, MallaGpu> mallas;
    std::map<std::string, KitGpu> kits;
    std::map<std::string, PiezasGpu> piezas;
    std::map<std::string, detalle::Detalle> detalles;
    std::vector<std::string> orden; // the opaque groups named first, each once (poner_orden)
    std::optional<SueloGpu> suelo;
    std::optional<gpu::Grupo> grupo_detalle;
    std::optional<hierba::Prado> hierba;
    std::optional<hierba::HierbaGpu> hierba_gpu; // the meadow's buffers, while there is one
    arboles::ArbolesGpu arboles;
    sombras::Sombras sombras;
    // Per cascade: empty, or the key of the last redraw of its shadow-map layer.
    std::array<std::optional<std::uint64_t>, 5> sombras_hechas;
    // Per cascade the texels its layer's last redraw cleared (Marco::recuadros).
    std::array<sombras::Recuadro, 5> recuadros_sombra;
    // Depuracion::recuadros_sombra.
    bool sombras_recortadas = true;
    std::optional<Objetivos> objetivos;
    foco::Sonda sonda;
    // Whether views may pick the coarse copies of kit variants (off while looking for back faces).
    bool copias_gruesas = true;
    // Shadow-map layers the last frame redrew.
    std::uint32_t capas_redibujadas = 0;
    // The per-pass GPU timer, installed by the measuring path only: while present every frame
    // times its passes (the probe's excepted) and reads them back, waiting for the GPU.
    std::optional<cronos::Cronos> cronos;

private:
    // What starts every frame: the targets for its size, the probe's finished read-back, the
    // cascades (emptying the slots of refitted ones); returns the frame's light.
    Luz empezar(const gpu::Gpu& gpu, const camara::Camara& camara, std::uint32_t ancho,
                std::uint32_t alto);
    // The frame block (with the shadow rectangles as they stand), its shadow copies and the
    // tone-map block written through the queue, and the instances each view can see.
    struct Bloques {
        Marco marco;
        std::optional<Recorte> recorte;
    };
    Bloques escribir_bloques(const gpu::Gpu& gpu, const camara::Camara& camara, const Luz& l,
                             std::uint32_t ancho, std::uint32_t alto);
    // Records the depth pre-pass (while `oclusion` or `desenfoque` is on), timed by `cronos_previo`
    // when present, then the probe when it is idle; true when the probe was written.
    bool dibujar_previo(gpu::Codificador& c, const camara::Camara& camara, const Recorte* rc,
                        std::optional<cronos::Cronos>& cronos_previo);
    // Records the compute pass "sombra_reducir" (timed by `cronos` when present): the tiles of
    // every layer `redibujadas` marks, over its rectangle (recuadros_sombra) when not empty;
    // nothing when no layer qualifies. Writes the layers' blocks through the queue.
    void reducir_sombras(const gpu::Gpu& gpu, gpu::Codificador& c,
                         const std::array<bool, 5>& redibujadas);
    void invalidar_sombras() { sombras_hechas = {}; }
    // Puts a described kit under `nombre` and refits the boxes of the piece sets drawn with it.
    void guardar_kit(const std::string& nombre, KitGpu&& k);
    // World boxes round every shadow caster: loose meshes, mode-0 instance sets, and the trees
    // with their sway in a wind of strength `viento`.
    std::vector<sombras::Caja> cajas_de_sombra(float viento) const;
    void rehacer_grupo_marco(const gpu::Gpu& gpu);
};

} // namespace motor::render
