/*
 * Turns test scenes into pictures plus a mask of where the scene itself lies. An Escena gathers
 * loose meshes and pieces grouped by kit name. Pintor::pintar uploads the scene, but only when its
 * fingerprint differs from the last upload. It then draws the colour picture with the renderer,
 * reads it back, and finally draws a separate R8 mask pass in which scene geometry writes 255 and
 * the ground writes 0. Pintor::leer works only from the mask left by the latest pintar, so it must
 * come after pintar. It measures how much of the frame the subject covers, and the subject's mean
 * brightness and magenta share.
 */
#include "vistas/pintor.hpp"

#include "motor/disposiciones.hpp"
#include "motor/escena.hpp"

#include <cmath>
#include <cstdio>
#include <glm/mat4x4.hpp>
#include <stdexcept>

namespace vistas {

using namespace motor::gpu;
using motor::malla::Malla;
using motor::piezas::Pieza;

namespace {

// The subject mask: the scene's geometry at 255, the ground at 0 (so that what lies below it is
// hidden), depth-tested, nothing culled.
const char* SUJETO = R"(
layout(set = 0, binding = 0) uniform Vista {
    mat4 vista_proyeccion;
} vista;

#if defined(ENTRADA_vs_malla) || defined(ENTRADA_vs_piezas)
layout(location = 0) in vec3 posicion;

vec3 rotar(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
#endif

#ifdef ENTRADA_vs_malla
void main() {
    gl_Position = vista.vista_proyeccion * vec4(posicion, 1.0);
}
#endif

#ifdef ENTRADA_vs_piezas
layout(location = 3) in vec3 i_posicion;
layout(location = 4) in vec3 i_escala;
layout(location = 5) in vec4 i_rotacion;
void main() {
    vec3 mundo = i_posicion + rotar(i_rotacion, posicion * i_escala);
    gl_Position = vista.vista_proyeccion * vec4(mundo, 1.0);
}
#endif

#ifdef ENTRADA_fs_sujeto
layout(location = 0) out vec4 salida;
void main() {
    salida = vec4(1.0);
}
#endif

#ifdef ENTRADA_fs_suelo
layout(location = 0) out vec4 salida;
void main() {
    salida = vec4(0.0);
}
#endif
)";

// The meadow: a 2 km square, its mask over ±80 m.
constexpr float LADO_PRADO = 2000.0f;

bool finito(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Returns the index of the first vertex whose position, normal or colour has a NaN or infinite
// component. An empty string means every vertex is finite, which is how callers test it.
std::string no_finita(const Malla& m) {
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        const motor::malla::Vertice& v = m.vertices[i];
        if (!finito(v.posicion) || !finito(v.normal) || !finito(v.color))
            return "vertex " + std::to_string(i);
    }
    return {};
}

// FNV-1a over bytes, continuing from `h`.
std::uint64_t mezclar(std::uint64_t h, std::span<const std::uint8_t> b) {
    // 0x100000001b3 is the 64-bit FNV prime; each byte is xored in before the multiply.
    for (const std::uint8_t x : b) h = (h ^ x) * 0x100000001b3ull;
    return h;
}

// The element count is hashed before the bytes, so that [a] then [b, c] and [a, b] then [c] give
// different fingerprints.
template <typename T>
std::uint64_t mezclar(std::uint64_t h, const std::vector<T>& v) {
    const std::uint64_t n = v.size();
    h = mezclar(h, std::span(reinterpret_cast<const std::uint8_t*>(&n), sizeof n));
    return mezclar(h, bytes_de(v));
}

// A fingerprint of everything a scene draws.
std::uint64_t huella(const Escena& e) {
    // Starts from the 64-bit FNV offset basis and hashes the mesh count first, so moving data
    // between meshes changes the result.
    std::uint64_t h = 0xcbf29ce484222325ull;
    h = mezclar(h, std::vector<std::uint64_t>{e.mallas.size()});
    for (const Malla& m : e.mallas) h = mezclar(mezclar(h, m.vertices), m.indices);
    // Each kit contributes its name bytes, then the instance records of its pieces, then their
    // variants, in the map's iteration order.
    for (const auto& [kit, lista] : e.piezas) {
        h = mezclar(h, std::vector<char>(kit.begin(), kit.end()));
        std::vector<motor::piezas::Instancia> inst;
        std::vector<std::uint32_t> variantes;
        for (const Pieza& p : lista) {
            inst.push_back(motor::piezas::Instancia::de(p));
            variantes.push_back(p.variante);
        }
        h = mezclar(mezclar(h, inst), variantes);
    }
    // A fingerprint of 0 is mapped to 1, because 0 is the value poner_kit writes to force the next
    // upload; a real scene therefore never matches it.
    return h == 0 ? 1 : h;
}

} // namespace

// Meshes without indices are dropped, so they are neither uploaded nor fingerprinted.
void Escena::poner(const Malla& m) {
    if (!m.indices.empty()) mallas.push_back(m);
}

// Repeated calls for one kit append to its list rather than replace it.
void Escena::poner(const std::string& kit, const std::vector<Pieza>& lista) {
    std::vector<Pieza>& l = piezas[kit];
    l.insert(l.end(), lista.begin(), lista.end());
}

// Reports the first offender as "mesh M vertex I" or "KIT piece I". It checks each quaternion
// component separately, since the quaternion is not a vec3.
std::string no_finito(const Escena& e) {
    for (std::size_t m = 0; m < e.mallas.size(); ++m)
        if (std::string malo = no_finita(e.mallas[m]); !malo.empty())
            return "mesh " + std::to_string(m) + " " + malo;
    for (const auto& [kit, lista] : e.piezas) {
        for (std::size_t i = 0; i < lista.size(); ++i) {
            const Pieza& p = lista[i];
            const glm::quat& q = p.rotacion;
            if (!finito(p.posicion) || !finito(p.escala) || !finito(p.color) ||
                !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) ||
                !std::isfinite(q.w))
                return kit + " piece " + std::to_string(i);
        }
    }
    return {};
}

// The ground is a 2000 m meadow whose mask spans 160 m starting at (−80, −80), which gives the ±80
// m window.
Pintor::Pintor(const Gpu& gpu, std::uint32_t ancho, std::uint32_t alto)
    : gpu_(gpu), ancho_(ancho), alto_(alto),
      r_(motor::render::Renderizador::nuevo(gpu, Formato::Rgba8UnormSrgb, {true, 1024})) {
    r_.poner_suelo(gpu_, motor::escena::prado(LADO_PRADO), 1280, -80.0f, -80.0f, 160.0f);

    const Dispositivo& d = gpu_.dispositivo;
    forma_ = d.crear_forma_grupo({"vista", {{0, Etapa::Vertice, Recurso::Uniforme}}});
    const FormaTubo forma_tubo = d.crear_forma_tubo({"sujeto", {forma_}});
    const auto modulo = [&](Etapa etapa, const char* entrada) {
        return d.crear_modulo({entrada, etapa, SUJETO, entrada});
    };
    DescripcionTuboRender dt;
    dt.etiqueta = "sujeto_mallas";
    dt.forma = forma_tubo;
    dt.vertice = modulo(Etapa::Vertice, "vs_malla");
    // The mesh and instance records read for their placement only.
    DisposicionVertices vertice = disposicion_vertice(), instancia = disposicion_instancia();
    vertice.atributos.resize(1);
    instancia.atributos.resize(3);
    dt.buferes = {vertice};
    // Nothing is culled, so back faces still count as subject in the mask.
    dt.recortar = Cara::Ninguna;
    // A fragment passes when its depth is greater than the stored one; clearing depth to 0.0 in
    // pintar_sujeto lets the first fragment at each pixel pass.
    dt.profundidad = EstadoProfundidad{Formato::Depth32Float, true, Comparacion::Mayor};
    dt.fragmento = modulo(Etapa::Fragmento, "fs_sujeto");
    dt.destinos = {{Formato::R8Unorm}};
    tubo_mallas_ = d.crear_tubo_render(dt);
    // The description is reused, and only the label, vertex entry and buffers change; the pieces
    // pipeline adds the instance buffer as a second stream.
    dt.etiqueta = "sujeto_piezas";
    dt.vertice = modulo(Etapa::Vertice, "vs_piezas");
    dt.buferes = {vertice, instancia};
    tubo_piezas_ = d.crear_tubo_render(dt);
    // The ground pipeline writes 0 to the mask but still writes depth, so subject geometry below
    // the ground stays hidden.
    dt.etiqueta = "sujeto_suelo";
    dt.vertice = modulo(Etapa::Vertice, "vs_malla");
    dt.buferes = {vertice};
    dt.fragmento = modulo(Etapa::Fragmento, "fs_suelo");
    tubo_suelo_ = d.crear_tubo_render(dt);

    captura_ = d.crear_textura({"captura",
                                {ancho_, alto_, 1},
                                1,
                                1,
                                Formato::Rgba8UnormSrgb,
                                UsoTextura::Dibujo | UsoTextura::CopiaOrigen,
                                {}});
    sujeto_ = d.crear_textura({"sujeto",
                               {ancho_, alto_, 1},
                               1,
                               1,
                               Formato::R8Unorm,
                               UsoTextura::Dibujo | UsoTextura::CopiaOrigen,
                               {}});
    profundidad_ = d.crear_textura(
        {"sujeto", {ancho_, alto_, 1}, 1, 1, Formato::Depth32Float, UsoTextura::Dibujo, {}});
}

void Pintor::poner_kit(const std::string& nombre, const motor::piezas::Kit& kit) {
    // Every variant mesh is checked before upload. The first non-finite vertex throws
    // std::invalid_argument naming the kit, the variant and the vertex.
    for (std::size_t i = 0; i < kit.mallas.size(); ++i)
        if (std::string malo = no_finita(kit.mallas[i]); !malo.empty())
            throw std::invalid_argument("kit " + nombre + " variant " + std::to_string(i) + " " +
                                        malo + " is not finite");
    r_.poner_kit(gpu_, nombre, kit);
    // Replacing a kit drops its placed pieces, so the fingerprint is reset to force the next subir
    // to place them again even for an unchanged scene.
    huella_ = 0; // pieces of this kit are placed again
}

void Pintor::poner_detalle(const std::string& nombre, motor::detalle::Detalle capa) {
    r_.poner_detalle(nombre, capa);
}

void Pintor::poner_texturas_detalle(std::span<const std::vector<std::vector<std::uint8_t>>> capas) {
    // A returned error message is rethrown as std::invalid_argument.
    if (auto e = r_.poner_texturas_detalle(gpu_, capas)) throw std::invalid_argument(*e);
}

// Replaces the renderer's loose meshes and instance sets by the scene's, unless it is the scene
// uploaded last.
void Pintor::subir(const Escena& e) {
    const std::uint64_t h = huella(e);
    if (h == huella_) return;
    char nombre[32];
    // Runs to the larger of the old and new mesh counts and fills the surplus slots with empty
    // meshes. For example, with 5 meshes uploaded before and 3 now, malla_000003 and malla_000004
    // are emptied.
    for (std::size_t i = 0; i < std::max(mallas_subidas_, e.mallas.size()); ++i) {
        std::snprintf(nombre, sizeof nombre, "malla_%06zu", i);
        r_.poner_malla(gpu_, nombre, i < e.mallas.size() ? e.mallas[i] : Malla{});
    }
    mallas_subidas_ = e.mallas.size();
    // Kits that received pieces at the last upload are emptied first, so that kits absent from
    // this scene leave nothing behind.
    for (const std::string& kit : kits_con_piezas_)
        (void)r_.poner_piezas(gpu_, kit, kit, {}, motor::render::MODO_ESCENA);
    kits_con_piezas_.clear();
    for (const auto& [kit, lista] : e.piezas) {
        // A kit never registered is skipped.
        if (!r_.poner_piezas(gpu_, kit, kit, lista, motor::render::MODO_ESCENA))
            kits_con_piezas_.push_back(kit);
    }
    huella_ = h;
}

std::vector<std::uint8_t> Pintor::pintar_sujeto(const motor::camara::Camara& cam) const {
    const Dispositivo& d = gpu_.dispositivo;
    // The aspect is width over height; for example, 800 × 600 gives 1.333.
    const glm::mat4 vp = cam.vista_proyeccion(float(ancho_) / float(alto_));
    // A new uniform buffer and bind group holding the single view-projection matrix are made on
    // every call.
    const Bufer b = d.crear_bufer_con("vista", UsoBufer::Uniforme,
                                      bytes_de(std::span<const glm::mat4>(&vp, 1)));
    const Grupo grupo = d.crear_grupo({"vista", forma_, {{0, TramoBufer{b}}}});
    Codificador c = d.crear_codificador("sujeto");
    {
        DescripcionPaseRender dp;
        dp.etiqueta = "sujeto";
        // The mask is cleared to 0, so pixels that nothing covers read as not subject.
        dp.colores = {{sujeto_.crear_vista(), {}, Carga::Limpiar, Guarda::Guardar, {0, 0, 0, 0}}};
        dp.profundidad =
            AdjuntoProfundidad{profundidad_.crear_vista(), Carga::Limpiar, Guarda::Descartar, 0.0f};
        PaseRender p = c.empezar_pase_render(dp);
        p.fijar_grupo(0, grupo);
        // The ground is drawn only when the renderer has one with a non-zero index count.
        if (r_.suelo && r_.suelo->cuenta > 0) {
            p.fijar_tubo(tubo_suelo_);
            p.fijar_vertices(0, r_.suelo->vertices);
            p.fijar_indices(r_.suelo->indices, FormatoIndice::Uint32);
            p.dibujar_indexado(r_.suelo->cuenta);
        }
        r_.dibujar_mallas_con(p, tubo_mallas_, nullptr);
        r_.dibujar_piezas_con(p, tubo_piezas_, nullptr, motor::render::MODO_ESCENA);
    }
    // The commands are submitted and the mask read back at once, so the returned bytes reflect
    // this camera.
    gpu_.cola.enviar(c.terminar());
    return leer_textura(gpu_, sujeto_);
}

// The colour picture is read before the mask pass, and mascara_ is replaced on every call.
std::vector<std::uint8_t> Pintor::pintar(const Escena& e, const motor::camara::Camara& cam) {
    subir(e);
    r_.dibujar(gpu_, cam, captura_.crear_vista(), ancho_, alto_);
    std::vector<std::uint8_t> rgba = leer_textura(gpu_, captura_);
    mascara_ = pintar_sujeto(cam);
    return rgba;
}

Lectura Pintor::leer(const std::vector<std::uint8_t>& rgba) const {
    std::size_t sujeto = 0, magenta = 0;
    double brillo = 0.0;
    // The loop stops at whichever runs out first, mask or picture; mask pixel p matches RGBA bytes
    // 4p to 4p+3.
    for (std::size_t p = 0; p < mascara_.size() && 4 * p + 3 < rgba.size(); ++p) {
        // Subject pixels hold 255 and ground or cleared pixels hold 0, so 128 splits them.
        if (mascara_[p] < 128) continue;
        ++sujeto;
        const int r = rgba[4 * p], g = rgba[4 * p + 1], b = rgba[4 * p + 2];
        // Rec. 709 luma weights applied to the raw sRGB byte values, giving a mean in 0–255.
        brillo += 0.2126 * r + 0.7152 * g + 0.0722 * b;
        // Counts strongly magenta pixels, the colour that back faces show.
        if (r > 200 && b > 200 && g < 40) ++magenta;
    }
    Lectura l;
    // The fraction is taken over the whole frame; for example, 48000 subject pixels in 800 × 600
    // gives 0.1.
    l.sujeto = float(sujeto) / float(ancho_ * alto_);
    // With no subject pixels, brillo and magenta keep Lectura's defaults and no division by zero
    // happens.
    if (sujeto > 0) {
        l.brillo = float(brillo / double(sujeto));
        l.magenta = float(magenta) / float(sujeto);
    }
    return l;
}

} // namespace vistas
