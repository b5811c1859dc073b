/*
 * Draws 2D interface draw lists onto an existing view. nuevo builds the pipeline, sampler and two
 * bind group layouts once: group 0 holds the per-frame transform and sampler, and group 1 holds
 * one texture. poner_textura uploads an image and keeps its bind group in a map by id until
 * quitar_textura erases it. pintar builds fresh uniform, vertex and index buffers for each call,
 * issues one indexed draw per command that has a known texture and a non-empty clip, and submits.
 */
#include "motor/pintor.hpp"

#include <algorithm>
#include <cmath>

namespace motor::pintor {

using namespace gpu;

namespace {

// One source holds both stages behind ENTRADA_vs and ENTRADA_fs; each module below takes it with
// its own entry name.
constexpr const char* CODIGO_PINTOR = R"glsl(
layout(set = 0, binding = 0) uniform Marco {
    vec2 escala;   // logical px to clip space
    vec2 traslado;
} marco;
layout(set = 0, binding = 1) uniform sampler muestreador;
layout(set = 1, binding = 0) uniform texture2D imagen;

#ifdef ENTRADA_vs
layout(location = 0) in vec2 posicion;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
layout(location = 0) out vec2 v_uv;
layout(location = 1) out vec4 v_color;
void main() {
    v_uv = uv;
    // Straight colours premultiplied here, so that anti-aliased fringes (colour kept, alpha 0)
    // fade to nothing instead of adding their colour.
    v_color = vec4(color.rgb * color.a, color.a);
    gl_Position = vec4(posicion * marco.escala + marco.traslado, 0.0, 1.0);
}
#endif

#ifdef ENTRADA_fs
layout(location = 0) in vec2 v_uv;
layout(location = 1) in vec4 v_color;
layout(location = 0) out vec4 salida;
void main() {
    salida = v_color * texture(sampler2D(imagen, muestreador), v_uv);
}
#endif
)glsl";

} // namespace

Pintor Pintor::nuevo(const Gpu& gpu, Formato formato) {
    const Dispositivo& d = gpu.dispositivo;
    Pintor p;
    // Group 0 is bound once per frame: the transform uniform is seen by the vertex stage and the
    // sampler by the fragment stage.
    p.forma_marco_ = d.crear_forma_grupo(
        {"interfaz_marco",
         {{0, Etapa::Vertice, Recurso::Uniforme}, {1, Etapa::Fragmento, Recurso::Muestreador}}});
    // Group 1 changes per draw command, one bind group per registered texture.
    p.forma_imagen_ = d.crear_forma_grupo(
        {"interfaz_imagen", {{0, Etapa::Fragmento, Recurso::Textura, Muestra::Flotante}}});
    DescripcionTuboRender dt;
    dt.etiqueta = "interfaz";
    dt.forma = d.crear_forma_tubo({"interfaz", {p.forma_marco_, p.forma_imagen_}});
    dt.vertice = d.crear_modulo({"interfaz_vs", Etapa::Vertice, CODIGO_PINTOR, "vs"});
    dt.fragmento = d.crear_modulo({"interfaz_fs", Etapa::Fragmento, CODIGO_PINTOR, "fs"});
    // Offsets match lienzo::Vertice: position at 0, uv at 8, and four colour bytes at 16 read as
    // normalised floats.
    dt.buferes = {{sizeof(lienzo::Vertice),
                   PasoVertices::Vertice,
                   {{0, FormatoVertice::Float32x2, 0},
                    {1, FormatoVertice::Float32x2, 8},
                    {2, FormatoVertice::Unorm8x4, 16}}}};
    dt.destinos = {{formato, MEZCLA_PREMULTIPLICADA}};
    p.tubo_ = d.crear_tubo_render(dt);
    DescripcionMuestreador dm;
    dm.etiqueta = "interfaz";
    // Linear filtering both ways, so scaled interface images are smoothed.
    dm.ampliar = dm.reducir = Filtro::Lineal;
    p.muestreador_ = d.crear_muestreador(dm);
    return p;
}

bool Pintor::poner_textura(const Gpu& gpu, const lienzo::Imagen& im) {
    // Either side above the device's 2D texture limit is refused before anything is created,
    // leaving the map unchanged.
    const std::uint32_t lado = gpu.dispositivo.limites().textura_2d;
    // The byte count is computed in size_t so ancho × alto cannot wrap in 32 bits; a 2 × 1 image
    // needs exactly 8 bytes.
    if (im.ancho == 0 || im.alto == 0 || im.ancho > lado || im.alto > lado ||
        im.rgba.size() != std::size_t{im.ancho} * im.alto * 4)
        return false;
    const Textura t =
        gpu.dispositivo.crear_textura({"interfaz_imagen",
                                       {im.ancho, im.alto, 1},
                                       1,
                                       1,
                                       Formato::Rgba8Unorm,
                                       UsoTextura::Muestreo | UsoTextura::CopiaDestino,
                                       {},
                                       false});
    // Rows are tightly packed at ancho × 4 bytes, alto rows in all.
    gpu.cola.escribir_textura({t}, im.rgba, {0, im.ancho * 4, im.alto}, {im.ancho, im.alto, 1});
    // Indexing the map replaces any earlier bind group under the same id.
    texturas_[im.id] =
        gpu.dispositivo.crear_grupo({"interfaz_imagen", forma_imagen_, {{0, t.crear_vista()}}});
    return true;
}

void Pintor::quitar_textura(std::uint64_t id) {
    texturas_.erase(id);
}

void Pintor::pintar(const Gpu& gpu, const Vista& vista, std::uint32_t ancho, std::uint32_t alto,
                    const lienzo::Dibujo& dib) const {
    const Dispositivo& d = gpu.dispositivo;
    Codificador c = d.crear_codificador("interfaz");
    {
        DescripcionPaseRender dp;
        dp.etiqueta = "interfaz";
        // Load and store keep what the view already holds, so the interface is blended over it.
        dp.colores = {{vista, {}, Carga::Cargar, Guarda::Guardar, {}}};
        PaseRender p = c.empezar_pase_render(dp);
        // With nothing to draw the pass is still begun, ended and submitted, leaving the view as
        // it was.
        const bool algo = !dib.ordenes.empty() && !dib.indices.empty() && !dib.vertices.empty() &&
                          dib.ancho > 0.0f && dib.alto > 0.0f && ancho > 0 && alto > 0;
        if (algo) {
            // Maps logical px to clip space with y flipped: with ancho 4, x = 0 gives −1 and x = 4
            // gives 4·0.5 − 1 = 1; y = 0 gives +1 at the top.
            const float marco[4] = {2.0f / dib.ancho, -2.0f / dib.alto, -1.0f, 1.0f};
            // These buffers are created anew for every call to pintar.
            const Bufer uniforme = d.crear_bufer_con("interfaz_marco", UsoBufer::Uniforme,
                                                     bytes_de(std::span<const float>(marco)));
            const Grupo grupo = d.crear_grupo(
                {"interfaz_marco", forma_marco_, {{0, TramoBufer{uniforme}}, {1, muestreador_}}});
            const Bufer vertices =
                d.crear_bufer_con("interfaz_vertices", UsoBufer::Vertices, bytes_de(dib.vertices));
            const Bufer indices =
                d.crear_bufer_con("interfaz_indices", UsoBufer::Indices, bytes_de(dib.indices));
            p.fijar_tubo(tubo_);
            p.fijar_grupo(0, grupo);
            p.fijar_vertices(0, vertices);
            p.fijar_indices(indices, FormatoIndice::Uint32);
            // A scale that is non-positive, NaN or infinite falls back to 1.
            const float e = dib.escala > 0.0f && std::isfinite(dib.escala) ? dib.escala : 1.0f;
            // Clamps a physical coordinate to [0, tope], sending negatives and NaN to 0.
            const auto borde = [](float v, std::uint32_t tope) {
                if (!(v > 0.0f)) return 0u; // NaN too
                return v >= static_cast<float>(tope) ? tope : static_cast<std::uint32_t>(v);
            };
            for (const lienzo::Orden& o : dib.ordenes) {
                const auto t = texturas_.find(o.textura);
                if (t == texturas_.end() || o.indices == 0) continue;
                // The range check avoids computing primer_indice + indices, which could wrap;
                // commands reaching past the index list are skipped.
                if (o.primer_indice > dib.indices.size() ||
                    o.indices > dib.indices.size() - o.primer_indice)
                    continue;
                // floor on the near edges and ceil on the far ones keep partly covered pixels
                // inside the clip. At scale 2, {0, 2, 2, 4} becomes x 0..4 and y 4..8.
                const std::uint32_t x0 = borde(std::floor(o.recorte[0] * e), ancho);
                const std::uint32_t y0 = borde(std::floor(o.recorte[1] * e), alto);
                const std::uint32_t x1 = borde(std::ceil(o.recorte[2] * e), ancho);
                const std::uint32_t y1 = borde(std::ceil(o.recorte[3] * e), alto);
                // Empty or inverted clips are skipped; the scissor would otherwise get a zero or
                // wrapped size.
                if (x1 <= x0 || y1 <= y0) continue;
                p.fijar_recorte(x0, y0, x1 - x0, y1 - y0);
                p.fijar_grupo(1, t->second);
                // One instance, starting at the command's first index.
                p.dibujar_indexado(o.indices, 1, o.primer_indice);
            }
        }
        p.terminar();
    }
    gpu.cola.enviar(c.terminar());
}

} // namespace motor::pintor
