// Pictures of the wall and roof generators, drawn through the GPU layer for a person to look at:
// a free wall with openings and an arched path gap, a plastered building with its gabled roof, a
// round tower with a weather vane and a flat paved roof. Each view is saved as a PNG beside the
// test program ("vista_*.png").
//
// The drawing is deliberately plain: a sun and an ambient term over the vertex colour times the
// piece colour, no textures and no shadows. Faces seen from behind are painted magenta, so that
// a triangle wound the wrong way, or a hole that shows the inside of a shell, stands out.
//
// The checks are modest: every vertex and piece is finite before it is uploaded, the picture is
// not empty, and the subject is lit rather than black or magenta.
#include "motor/camara.hpp"
#include "motor/gpu.hpp"
#include "motor/malla.hpp"
#include "motor/piezas.hpp"
#include "motor/png.hpp"
#include "muros/generar.hpp"
#include "muros/kit.hpp"
#include "tejados/cubierta.hpp"
#include "tejados/generar.hpp"
#include "tejados/kit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace motor::gpu {
namespace {

using malla::Malla;
using piezas::Pieza;

// Size of every render target and of each saved picture; `leer` divides by ANCHO × ALTO to get the
// subject's share.
constexpr std::uint32_t ANCHO = 640, ALTO = 400;

// --- what is drawn ------------------------------------------------------------------------------

struct Toma {
    // Name of the PNG written for this view, relative to the working directory.
    std::string archivo;
    camara::Camara camara;
};

// Everything one test draws: the meshes go through the mesh pipeline one by one, the two piece
// lists through the instanced pipeline with their own kit.
struct Escena {
    std::vector<Malla> mallas;   // world frame
    std::vector<Pieza> piedras;  // of the stone kit
    std::vector<Pieza> pizarras; // of the slate kit
};

bool finito(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The first non-finite vertex or piece of a scene, described; empty when there is none.
std::string no_finito(const Escena& e) {
    // Meshes are checked first, then stones, then slates; the first bad item found is the one
    // reported.
    for (std::size_t m = 0; m < e.mallas.size(); ++m) {
        for (std::size_t i = 0; i < e.mallas[m].vertices.size(); ++i) {
            const malla::Vertice& v = e.mallas[m].vertices[i];
            if (!finito(v.posicion) || !finito(v.normal) || !finito(v.color))
                return "mesh " + std::to_string(m) + " vertex " + std::to_string(i);
        }
    }
    // The piece index counts within its own list, stones then slates.
    for (const auto* lista : {&e.piedras, &e.pizarras}) {
        for (std::size_t i = 0; i < lista->size(); ++i) {
            const Pieza& p = (*lista)[i];
            const glm::quat& q = p.rotacion;
            if (!finito(p.posicion) || !finito(p.escala) || !finito(p.color) ||
                !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) ||
                !std::isfinite(q.w))
                return "piece " + std::to_string(i);
        }
    }
    return {};
}

// Both meshes are added even when empty; `pintar` skips meshes without indices.
void poner_en(Escena& e, const muros::Generado& g) {
    e.piedras.insert(e.piedras.end(), g.piezas.begin(), g.piezas.end());
    e.mallas.push_back(g.relleno);
    e.mallas.push_back(g.revoco);
}

// Same as for walls: pieces go to the slate list, the board and iron meshes are added as they are.
void poner_en(Escena& e, const tejados::Generado& g) {
    e.pizarras.insert(e.pizarras.end(), g.piezas.begin(), g.piezas.end());
    e.mallas.push_back(g.tablero);
    e.mallas.push_back(g.hierro);
}

// A probe that answers 0 everywhere, for walls no path crosses.
const muros::Sonda sin_camino = [](glm::vec2) { return 0.0f; };

// A 1 m × 1.9 m opening; `ventana` starts from it and keeps its index, site and `valor_a`.
muros::Vano puerta(glm::vec2 sitio, std::uint64_t indice) {
    muros::Vano v;
    v.indice = indice;
    v.sitio = sitio;
    v.ancho = 1.0f;
    v.alto = 1.9f;
    v.valor_a = 0.4f;
    return v;
}

// Only width, height, `alfeizar` and the window flag differ from a door.
muros::Vano ventana(glm::vec2 sitio, std::uint64_t indice) {
    muros::Vano v = puerta(sitio, indice);
    v.ancho = 0.7f;
    v.alto = 0.85f;
    v.alfeizar = 1.0f;
    v.ventana = true;
    return v;
}

// A building's walls: closed with corners, capped at `alto`, outside to the right of a
// counter-clockwise outline, plastered unless `sin_revoco`.
muros::Muro muro_de_edificio(std::vector<glm::vec2> planta, float alto, std::uint64_t semilla,
                             bool sin_revoco) {
    // Fields are set after `Muro::por`, so they override whatever it chose for them.
    muros::Muro m = muros::Muro::por(std::move(planta), semilla, alto);
    m.cerrado = true;
    m.tope = alto;
    m.fuera = -1.0f;
    m.revoco = 1;
    m.sin_revoco = sin_revoco;
    return m;
}

// --- the painter: pipelines, kits on the GPU, one picture per view ------------------------------

const char* SOMBREADO = R"(
layout(set = 0, binding = 0) uniform Marco {
    mat4 vista_proyeccion;
    vec4 sol;   // xyz: towards the sun, unit
    vec4 luces; // sun strength, ambient, exposure
} marco;

#if defined(ENTRADA_vs_malla) || defined(ENTRADA_vs_piezas)
layout(location = 0) in vec3 posicion;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec3 color;
layout(location = 0) out vec3 v_color;
layout(location = 1) out vec3 v_normal;

vec3 rotar(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
#endif

#ifdef ENTRADA_vs_malla
void main() {
    v_color = color;
    v_normal = normal;
    gl_Position = marco.vista_proyeccion * vec4(posicion, 1.0);
}
#endif

#ifdef ENTRADA_vs_piezas
layout(location = 3) in vec3 i_posicion;
layout(location = 4) in vec3 i_escala;
layout(location = 5) in vec4 i_rotacion;
layout(location = 6) in vec3 i_color;
void main() {
    v_color = color * i_color;
    v_normal = rotar(i_rotacion, normal / i_escala);
    gl_Position = marco.vista_proyeccion * vec4(i_posicion + rotar(i_rotacion, posicion * i_escala), 1.0);
}
#endif

#if defined(ENTRADA_fs) || defined(ENTRADA_fs_suelo)
layout(location = 0) in vec3 v_color;
layout(location = 1) in vec3 v_normal;
layout(location = 0) out vec4 salida;
void main() {
#ifdef ENTRADA_fs_suelo
    const float alfa = 0.5; // the ground: not counted as subject
#else
    const float alfa = 1.0;
#endif
    if (!gl_FrontFacing) {
        salida = vec4(1.0, 0.0, 1.0, alfa);
        return;
    }
    vec3 n = normalize(v_normal);
    float sol = max(dot(n, marco.sol.xyz), 0.0) * marco.luces.x;
    vec3 c = v_color * (marco.luces.y + sol) * marco.luces.z;
    salida = vec4(c / (1.0 + c), alfa);
}
#endif
)";

// Byte image of the shader's `Marco` block: a mat4 and two vec4, 64 + 16 + 16 = 96 bytes, with no
// padding between them; the field order must follow the block's.
struct Marco {
    glm::mat4 vista_proyeccion;
    glm::vec4 sol;
    glm::vec4 luces;
};

// A kit on the GPU: every variant's vertices and indices one after another.
struct KitSubido {
    // One vertex buffer and one index buffer hold every variant; for variant v, `base[v]` is its
    // first vertex, `primer_indice[v]` its first index and `cuantos_indices[v]` its index count.
    // Indices stay local to their variant and the draw adds `base[v]`. Example: variants with 100
    // and 80 vertices and 300 and 240 indices give base {0, 100}, primer_indice {0, 300},
    // cuantos_indices {300, 240}.
    Bufer vertices, indices;
    std::vector<std::uint32_t> primer_indice, cuantos_indices;
    std::vector<std::int32_t> base;
};

// Measured only over pixels whose alpha marks them as subject (see `leer`).
struct Lectura {
    float sujeto = 0.0f;  // share of the picture covered by the subject
    float brillo = 0.0f;  // mean sRGB brightness of the subject's pixels, 0 … 255
    float magenta = 0.0f; // share of the subject's pixels showing a back face
};

class PruebaVista : public ::testing::Test {
protected:
    // The warning count is taken before the GPU exists, so anything reported while it is created
    // or used counts. If `sin_ventana` fails, the fatal assertion returns from SetUp and the test
    // body does not run.
    void SetUp() override {
        avisos_ = avisos_de_validacion();
        auto g = Gpu::sin_ventana();
        ASSERT_TRUE(g.ok()) << g.error();
        gpu_.emplace(std::move(g).valor());
        preparar();
    }
    void TearDown() override {
        // The Gpu is dropped before the comparison, so warnings raised while it shuts down are
        // counted too.
        gpu_.reset();
        EXPECT_EQ(avisos_de_validacion(), avisos_) << "the validation layer complained (stderr)";
    }

    // Draws the scene once per view, saves each picture and checks it.
    void retratar(const Escena& e, const std::vector<Toma>& tomas) {
        // Checked before any upload; on failure the assertion returns from `retratar` and no
        // picture is drawn.
        const std::string malo = no_finito(e);
        ASSERT_TRUE(malo.empty()) << "non-finite " << malo;
        for (const Toma& t : tomas) {
            const std::vector<std::uint8_t> rgba = pintar(e, t.camara);
            const Lectura l = leer(rgba);
            // The saved copy gets full alpha so the PNG looks normal. `leer` still reads the
            // original alpha, which is 0 for sky (the clear colour), about 128 for ground and 255
            // for the subject.
            std::vector<std::uint8_t> opaco = rgba;
            for (std::size_t i = 3; i < opaco.size(); i += 4) opaco[i] = 255;
            ASSERT_TRUE(png::guardar(t.archivo, {ANCHO, ALTO, opaco})) << t.archivo;
            // With 640 × 400 pixels, the subject must cover more than 5120 of them, average above
            // 45 of 255 in brightness and show back faces on fewer than a fifth of its pixels.
            EXPECT_GT(l.sujeto, 0.02f) << t.archivo;
            EXPECT_GT(l.brillo, 45.0f) << t.archivo;
            EXPECT_LT(l.magenta, 0.2f) << t.archivo;
            std::printf("%s: subject %.1f %%, brightness %.0f, back faces %.2f %%\n",
                        t.archivo.c_str(), 100.0f * l.sujeto, l.brillo, 100.0f * l.magenta);
        }
    }

private:
    const Dispositivo& disp() const { return gpu_->dispositivo; }

    // Variants are packed in the kit's order, so variant v's offsets sit at position v of each
    // vector.
    KitSubido subir(const piezas::Kit& kit, const std::string& nombre) const {
        KitSubido k;
        Malla todo;
        for (const Malla& m : kit.mallas) {
            k.base.push_back(static_cast<std::int32_t>(todo.vertices.size()));
            k.primer_indice.push_back(static_cast<std::uint32_t>(todo.indices.size()));
            k.cuantos_indices.push_back(static_cast<std::uint32_t>(m.indices.size()));
            todo.vertices.insert(todo.vertices.end(), m.vertices.begin(), m.vertices.end());
            todo.indices.insert(todo.indices.end(), m.indices.begin(), m.indices.end());
        }
        k.vertices = disp().crear_bufer_con(nombre, UsoBufer::Vertices, bytes_de(todo.vertices));
        k.indices = disp().crear_bufer_con(nombre, UsoBufer::Indices, bytes_de(todo.indices));
        return k;
    }

    // Both kits are checked for finite values before anything is uploaded. The three pipelines
    // share the layout, depth state, sample count and colour format, and differ in vertex entry,
    // buffer layouts and fragment entry.
    void preparar() {
        const Dispositivo& d = disp();
        const piezas::Kit piedras = muros::kit::piedras(16, 2026);
        const piezas::Kit pizarras = tejados::kit::pizarras(8, 2026);
        Escena kits;
        for (const auto* k : {&piedras, &pizarras})
            kits.mallas.insert(kits.mallas.end(), k->mallas.begin(), k->mallas.end());
        const std::string malo = no_finito(kits);
        // A fatal failure here returns from `preparar`, and so also from SetUp.
        ASSERT_TRUE(malo.empty()) << "non-finite kit " << malo;
        kit_piedras_ = subir(piedras, "piedras");
        kit_pizarras_ = subir(pizarras, "pizarras");

        // A single uniform binding, visible to the vertex and fragment stages, carries the `Marco`
        // block.
        forma_ = d.crear_forma_grupo(
            {"marco", {{0, Etapa::Vertice | Etapa::Fragmento, Recurso::Uniforme}}});
        const FormaTubo forma_tubo = d.crear_forma_tubo({"vista", {forma_}});
        // The entry name serves as label and entry point; the shader source guards each entry's
        // code with `ENTRADA_` plus that name.
        const auto modulo = [&](Etapa etapa, const char* entrada) {
            return d.crear_modulo({entrada, etapa, SOMBREADO, entrada});
        };
        // 36-byte vertices: three vec3 at offsets 0, 12 and 24 feed locations 0–2 (position,
        // normal, colour).
        const DisposicionVertices vertice{36,
                                          PasoVertices::Vertice,
                                          {{0, FormatoVertice::Float32x3, 0},
                                           {1, FormatoVertice::Float32x3, 12},
                                           {2, FormatoVertice::Float32x3, 24}}};
        // 52-byte instances for locations 3–6 of `vs_piezas`: position at 0, scale at 12, rotation
        // quaternion (xyz, w) at 24, colour at 40.
        const DisposicionVertices instancia{52,
                                            PasoVertices::Instancia,
                                            {{3, FormatoVertice::Float32x3, 0},
                                             {4, FormatoVertice::Float32x3, 12},
                                             {5, FormatoVertice::Float32x4, 24},
                                             {6, FormatoVertice::Float32x3, 40}}};
        DescripcionTuboRender dt;
        dt.etiqueta = "mallas";
        dt.forma = forma_tubo;
        dt.vertice = modulo(Etapa::Vertice, "vs_malla");
        dt.buferes = {vertice};
        // Depth passes when the new value is greater, which pairs with the clear to 0.0 in
        // `pintar`.
        dt.profundidad = EstadoProfundidad{Formato::Depth32Float, true, Comparacion::Mayor};
        dt.muestras = 4;
        dt.fragmento = modulo(Etapa::Fragmento, "fs");
        dt.destinos = {{Formato::Rgba8UnormSrgb}};
        tubo_mallas_ = d.crear_tubo_render(dt);
        // `dt` is reused, so only the label, vertex entry and buffers change; the fragment entry
        // stays `fs`.
        dt.etiqueta = "piezas";
        dt.vertice = modulo(Etapa::Vertice, "vs_piezas");
        dt.buferes = {vertice, instancia};
        tubo_piezas_ = d.crear_tubo_render(dt);
        dt.etiqueta = "suelo";
        dt.vertice = modulo(Etapa::Vertice, "vs_malla");
        dt.buferes = {vertice};
        // `fs_suelo` writes alpha 0.5, so `leer` leaves the ground out of the subject.
        dt.fragmento = modulo(Etapa::Fragmento, "fs_suelo");
        tubo_suelo_ = d.crear_tubo_render(dt);

        const Malla suelo = Malla::suelo(200.0f, {0.16f, 0.2f, 0.1f});
        suelo_v_ = d.crear_bufer_con("suelo", UsoBufer::Vertices, bytes_de(suelo.vertices));
        suelo_i_ = d.crear_bufer_con("suelo", UsoBufer::Indices, bytes_de(suelo.indices));

        // Colour and depth are multisampled and discarded after the pass. The colour is resolved
        // into `captura`, the only target read back, which is why only it allows copying.
        color_msaa_ = d.crear_textura(
            {"color_msaa", {ANCHO, ALTO, 1}, 1, 4, Formato::Rgba8UnormSrgb, UsoTextura::Dibujo});
        profundidad_ = d.crear_textura(
            {"profundidad", {ANCHO, ALTO, 1}, 1, 4, Formato::Depth32Float, UsoTextura::Dibujo});
        captura_ = d.crear_textura({"captura",
                                    {ANCHO, ALTO, 1},
                                    1,
                                    1,
                                    Formato::Rgba8UnormSrgb,
                                    UsoTextura::Dibujo | UsoTextura::CopiaOrigen});
    }

    // The pieces sorted by variant (taken modulo the kit's size), one instanced draw per variant.
    void dibujar_piezas(PaseRender& p, const KitSubido& kit, const std::vector<Pieza>& lista,
                        std::vector<Bufer>& vivos) const {
        // Nothing is uploaded or bound for an empty list.
        if (lista.empty()) return;
        const auto n = static_cast<std::uint32_t>(kit.base.size());
        // Sorting by variant modulo n puts each variant's pieces side by side in the instance
        // buffer, and the stable sort keeps their relative order. Example with n = 16: variants 5,
        // 2 and 18 sort to 2, 18, 5, which gives one draw of variant 2 with two instances starting
        // at 0 and one of variant 5 with one instance starting at 2.
        std::vector<Pieza> orden = lista;
        std::stable_sort(orden.begin(), orden.end(), [n](const Pieza& a, const Pieza& b) {
            return a.variante % n < b.variante % n;
        });
        std::vector<piezas::Instancia> inst;
        inst.reserve(orden.size());
        for (const Pieza& q : orden) inst.push_back(piezas::Instancia::de(q));
        // Kept in `vivos`, which `pintar` holds until the picture has been read back.
        vivos.push_back(disp().crear_bufer_con("instancias", UsoBufer::Vertices, bytes_de(inst)));
        p.fijar_tubo(tubo_piezas_);
        p.fijar_vertices(0, kit.vertices);
        p.fijar_vertices(1, vivos.back());
        p.fijar_indices(kit.indices, FormatoIndice::Uint32);
        // Each run of equal variant keys ends at j; i is the run's first instance in the buffer.
        for (std::size_t i = 0; i < orden.size();) {
            const std::uint32_t v = orden[i].variante % n;
            std::size_t j = i;
            while (j < orden.size() && orden[j].variante % n == v) ++j;
            p.dibujar_indexado(kit.cuantos_indices[v], static_cast<std::uint32_t>(j - i),
                               kit.primer_indice[v], kit.base[v], static_cast<std::uint32_t>(i));
            i = j;
        }
    }

    std::vector<std::uint8_t> pintar(const Escena& e, const camara::Camara& cam) const {
        const Dispositivo& d = disp();
        // Sun strength 1.6, ambient 0.3, exposure 1.0. The shader maps c = colour × (0.3 + 1.6 ×
        // max(n·sun, 0)) to c / (1 + c); a 0.5 colour facing the sun gives 0.95, drawn as about
        // 0.49.
        const Marco marco{cam.vista_proyeccion(float(ANCHO) / float(ALTO)),
                          glm::vec4(glm::normalize(glm::vec3(-0.45f, 0.75f, 0.5f)), 0.0f),
                          {1.6f, 0.3f, 1.0f, 0.0f}};
        const Bufer b_marco = d.crear_bufer_con("marco", UsoBufer::Uniforme,
                                                bytes_de(std::span<const Marco>(&marco, 1)));
        const Grupo grupo = d.crear_grupo({"marco", forma_, {{0, TramoBufer{b_marco}}}});

        std::vector<Bufer> vivos;
        Codificador c = d.crear_codificador("vista");
        {
            DescripcionPaseRender dp;
            dp.etiqueta = "vista";
            // The sky clears with alpha 0, so sky pixels never count as subject.
            dp.colores = {{color_msaa_.crear_vista(),
                           captura_.crear_vista(),
                           Carga::Limpiar,
                           Guarda::Descartar,
                           {0.45, 0.6, 0.8, 0.0}}};
            dp.profundidad = AdjuntoProfundidad{profundidad_.crear_vista(), Carga::Limpiar,
                                                Guarda::Descartar, 0.0f};
            PaseRender p = c.empezar_pase_render(dp);
            p.fijar_grupo(0, grupo);
            // The ground goes first, as 6 indices from its own buffers.
            p.fijar_tubo(tubo_suelo_);
            p.fijar_vertices(0, suelo_v_);
            p.fijar_indices(suelo_i_, FormatoIndice::Uint32);
            p.dibujar_indexado(6);
            p.fijar_tubo(tubo_mallas_);
            // Every mesh gets fresh buffers for each picture; meshes with no indices are skipped.
            for (const Malla& m : e.mallas) {
                if (m.indices.empty()) continue;
                vivos.push_back(
                    d.crear_bufer_con("malla", UsoBufer::Vertices, bytes_de(m.vertices)));
                vivos.push_back(
                    d.crear_bufer_con("indices", UsoBufer::Indices, bytes_de(m.indices)));
                // The vertex buffer just pushed is second to last in `vivos`; its index buffer is
                // last.
                p.fijar_vertices(0, vivos[vivos.size() - 2]);
                p.fijar_indices(vivos.back(), FormatoIndice::Uint32);
                p.dibujar_indexado(static_cast<std::uint32_t>(m.indices.size()));
            }
            dibujar_piezas(p, kit_piedras_, e.piedras, vivos);
            dibujar_piezas(p, kit_pizarras_, e.pizarras, vivos);
        }
        // The commands are submitted, then `captura` is read back as RGBA bytes.
        gpu_->cola.enviar(c.terminar());
        return leer_textura(*gpu_, captura_);
    }

    static Lectura leer(const std::vector<std::uint8_t>& rgba) {
        std::size_t sujeto = 0, magenta = 0;
        double brillo = 0.0;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
            // A pixel where the resolve mixed subject with sky or ground, such as half wall over
            // sky at about 128, falls below 250 and is left out.
            if (rgba[i + 3] < 250) continue; // sky, ground and edges
            ++sujeto;
            const int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
            // Rec. 709 luma weights applied to the sRGB bytes.
            brillo += 0.2126 * r + 0.7152 * g + 0.0722 * b;
            // Back faces are written as (1, 0, 1), which stays 255, 0, 255 in sRGB; the thresholds
            // leave room for the resolve's blending.
            if (r > 200 && b > 200 && g < 40) ++magenta;
        }
        Lectura l;
        // A share of the whole picture; brightness and magenta stay 0 when there is no subject, so
        // the subject and brightness checks then fail.
        l.sujeto = float(sujeto) / float(ANCHO * ALTO);
        if (sujeto > 0) {
            l.brillo = float(brillo / double(sujeto));
            l.magenta = float(magenta) / float(sujeto);
        }
        return l;
    }

    std::uint64_t avisos_ = 0;
    // Optional, so the GPU can be made in SetUp after a call that may fail, and dropped in
    // TearDown.
    std::optional<Gpu> gpu_;
    KitSubido kit_piedras_, kit_pizarras_;
    FormaGrupo forma_;
    TuboRender tubo_mallas_, tubo_piezas_, tubo_suelo_;
    Bufer suelo_v_, suelo_i_;
    Textura color_msaa_, profundidad_, captura_;
};

// --- the pictures
// ---------------------------------------------------------------------------------

TEST_F(PruebaVista, MuroLibreConPuertaVentanaYPasoEnArco) {
    // 20 m along x, 3 m high; a path crosses it near the middle.
    muros::Muro m = muros::Muro::por({{-10.0f, 0.0f}, {10.0f, 0.0f}}, 7, 3.0f);
    // The door and window get indices 0 and 1, which is the order `g.vanos` is checked in below.
    m.vanos = {puerta({-5.0f, 0.0f}, 0), ventana({4.5f, 0.0f}, 1)};
    // A 1.2 m-wide strip around x = 0, 3 m to either side of the wall, which lies on y = 0 here.
    const muros::Sonda camino = [](glm::vec2 p) {
        return std::abs(p.x - 0.0f) < 0.6f && std::abs(p.y) < 3.0f ? 1.0f : 0.0f;
    };
    const muros::Generado g = muros::generar(m, 16, camino);
    ASSERT_FALSE(g.piezas.empty());
    ASSERT_EQ(g.vanos.size(), 2u);
    // Both openings must have been placed on the wall.
    EXPECT_TRUE(g.vanos[0].puesto && g.vanos[1].puesto);
    Escena e;
    poner_en(e, g);
    retratar(e, {{"vista_muro.png", {{0.0f, 1.4f, 0.0f}, 17.0f, 20.0f, 14.0f, 55.0f}},
                 {"vista_muro_arco.png", {{0.0f, 1.3f, 0.0f}, 5.0f, 15.0f, 8.0f, 50.0f}},
                 {"vista_muro_puerta.png", {{-5.0f, 1.2f, 0.0f}, 5.0f, 340.0f, 10.0f, 50.0f}},
                 {"vista_muro_ventana.png", {{4.5f, 1.5f, 0.0f}, 4.0f, 25.0f, 12.0f, 50.0f}},
                 {"vista_muro_detras.png", {{0.0f, 1.4f, 0.0f}, 14.0f, 200.0f, 25.0f, 55.0f}},
                 {"vista_muro_cima.png", {{2.0f, 3.0f, 0.0f}, 4.0f, 60.0f, 55.0f, 50.0f}}});
}

TEST_F(PruebaVista, EdificioRevocadoConTejadoAVertientes) {
    const std::vector<glm::vec2> planta{{0, 0}, {10, 0}, {10, 6}, {0, 6}};
    const float alto = 4.0f;
    muros::Muro m = muro_de_edificio(planta, alto, 11, false);
    m.vanos = {puerta({5.0f, 6.0f}, 0), ventana({2.0f, 6.0f}, 1), ventana({8.0f, 6.0f}, 2),
               ventana({10.0f, 3.0f}, 3), ventana({3.0f, 0.0f}, 4)};
    // Entries 1 and 2 are the windows at (2, 6) and (8, 6); their `alfeizar` goes from 1.0 to 2.0.
    m.vanos[1].alfeizar = m.vanos[2].alfeizar = 2.0f;
    // Gables over the short sides (1 and 3), eaves along the long ones; the cover sits on the wall
    // top and is reseeded, which gives it its sag.
    const std::vector<std::uint8_t> esquinas(4, 1), pinones{0, 1, 0, 1};
    const tejados::Cubierta cubierta =
        tejados::Cubierta::alzada_con_vuelo(planta, esquinas, pinones, 2, alto, 0.5f, 40.0f, 0.0f,
                                            0.4f)
            .con_semilla(11);
    const tejados::Generado tejado = cubierta.generar_de_color(11, 8, 0);
    ASSERT_FALSE(tejado.piezas.empty());

    // The walls side by side, as a building lays them: each gable side redrawn as a straight run
    // every 0.1 m whose height follows the roof surface above it.
    std::vector<muros::Muro> lados = m.lados();
    // Four sides for the four-point closed outline.
    ASSERT_EQ(lados.size(), 4u);
    for (const std::size_t i : {1u, 3u}) {
        muros::Muro& l = lados[i];
        const glm::vec2 a = l.puntos.front(), b = l.puntos.back();
        // A 6 m short side gives n = 60, so 61 points; at least 2 segments are used.
        const int n = std::max(static_cast<int>(glm::length(b - a) / 0.1f), 2);
        l.puntos.clear();
        l.alturas.clear();
        for (int j = 0; j <= n; ++j) {
            const glm::vec2 p = a + (b - a) * (static_cast<float>(j) / static_cast<float>(n));
            l.puntos.push_back(p);
            // The roof's height above the point, or `alto` where the cover gives none; never below
            // `alto`.
            l.alturas.push_back(std::max(cubierta.altura(p.x, p.y).value_or(alto), alto));
        }
    }
    muros::Generado muro;
    // Each side is generated on its own and merged into one result.
    for (const muros::Muro& l : lados) muro.juntar(muros::generar(l, 16, sin_camino));
    ASSERT_FALSE(muro.piezas.empty());
    ASSERT_FALSE(muro.revoco.vacia());

    Escena e;
    poner_en(e, muro);
    poner_en(e, tejado);
    const float cima = cubierta.cima();
    retratar(e, {{"vista_casa.png", {{5.0f, 3.0f, 3.0f}, 20.0f, 25.0f, 20.0f, 50.0f}},
                 {"vista_casa_detras.png", {{5.0f, 3.0f, 3.0f}, 20.0f, 215.0f, 25.0f, 50.0f}},
                 {"vista_casa_alero.png", {{9.5f, 4.3f, 6.0f}, 4.0f, 40.0f, 10.0f, 50.0f}},
                 {"vista_casa_hastial.png", {{10.0f, 4.8f, 3.0f}, 6.0f, 100.0f, 12.0f, 50.0f}},
                 {"vista_casa_cumbre.png", {{5.0f, cima, 3.0f}, 3.0f, 60.0f, 35.0f, 50.0f}},
                 {"vista_casa_bajo_alero.png", {{5.0f, 3.66f, 6.6f}, 2.5f, 10.0f, -50.0f, 60.0f}}});
    // The roof is drawn again on its own, so its underside shows without walls in the way.
    Escena solo;
    poner_en(solo, tejado);
    retratar(solo, {{"vista_casa_tejado.png", {{5.0f, 4.5f, 3.0f}, 17.0f, 300.0f, 30.0f, 50.0f}}});
}

TEST_F(PruebaVista, TorreRedondaConVeleta) {
    // 24 points on a 2.5 m circle, running in the same direction as the rectangular outlines.
    std::vector<glm::vec2> circulo;
    for (int i = 0; i < 24; ++i) {
        const float a = 6.2831853f * float(i) / 24.0f;
        circulo.push_back({2.5f * std::cos(a), 2.5f * std::sin(a)});
    }
    const float alto = 6.0f;
    // `sin_revoco` is true, so the tower has no plaster.
    const muros::Muro m = muro_de_edificio(circulo, alto, 5, true);
    const muros::Generado muro = muros::generar(m, 16, sin_camino);
    ASSERT_FALSE(muro.piezas.empty());
    tejados::Cubierta cubierta =
        tejados::Cubierta::alzada_con_vuelo(circulo, {}, {}, 2, alto, 0.5f, 55.0f, 0.2f, 0.4f)
            .con_semilla(5);
    cubierta.remate_punta = tejados::punta::RematePunta::Veleta;
    const tejados::Generado tejado = cubierta.generar_de_color(5, 8, 2);
    // The iron mesh must hold something once the vane is asked for.
    ASSERT_FALSE(tejado.hierro.vacia());
    Escena e;
    poner_en(e, muro);
    poner_en(e, tejado);
    const float cima = cubierta.cima();
    retratar(e,
             {{"vista_torre.png", {{0.0f, 5.0f, 0.0f}, 18.0f, 30.0f, 15.0f, 50.0f}},
              {"vista_torre_punta.png", {{0.0f, cima + 0.5f, 0.0f}, 3.5f, 30.0f, 12.0f, 50.0f}},
              {"vista_torre_gallo.png", {{0.0f, cima + 0.5f, 0.0f}, 3.5f, 120.0f, 12.0f, 50.0f}},
              {"vista_torre_collarin.png", {{0.0f, cima - 0.2f, 0.0f}, 1.5f, 200.0f, 25.0f, 50.0f}},
              {"vista_torre_alero.png", {{1.8f, alto, 1.8f}, 3.5f, 45.0f, 20.0f, 50.0f}}});
}

TEST_F(PruebaVista, TejadoPlanoConLosas) {
    // An L-shaped outline of six points.
    const std::vector<glm::vec2> planta{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 8}, {0, 8}};
    const float alto = 3.0f;
    const muros::Muro m = muro_de_edificio(planta, alto, 3, true);
    const muros::Generado muro = muros::generar(m, 16, sin_camino);
    const tejados::Cubierta cubierta =
        tejados::Cubierta::alzada_con_vuelo(planta, std::vector<std::uint8_t>(planta.size(), 1), {},
                                            1, alto, 0.5f, 0.0f, 0.0f, 0.4f)
            .con_semilla(3);
    const tejados::Generado tejado = cubierta.generar_de_color(3, 8, 0);
    ASSERT_FALSE(tejado.piezas.empty());
    Escena e;
    poner_en(e, muro);
    poner_en(e, tejado);
    retratar(e, {{"vista_plano.png", {{5.0f, 2.0f, 4.0f}, 17.0f, 30.0f, 40.0f, 50.0f}},
                 {"vista_plano_encima.png", {{4.0f, 3.0f, 3.0f}, 6.0f, 120.0f, 60.0f, 50.0f}},
                 {"vista_plano_borde.png", {{10.0f, 3.0f, 2.0f}, 3.0f, 70.0f, 15.0f, 50.0f}}});
}

} // namespace
} // namespace motor::gpu
