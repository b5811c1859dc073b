#include "vistas/pintor.hpp"

#include "motor/disposiciones.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <span>
#include <stdexcept>

namespace vistas {

using namespace motor::gpu;
using motor::malla::Malla;
using motor::piezas::Pieza;

namespace {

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

struct Marco {
    glm::mat4 vista_proyeccion;
    glm::vec4 sol;
    glm::vec4 luces;
};

bool finito(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::string no_finita(const Malla& m) {
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        const motor::malla::Vertice& v = m.vertices[i];
        if (!finito(v.posicion) || !finito(v.normal) || !finito(v.color))
            return "vertex " + std::to_string(i);
    }
    return {};
}

} // namespace

void Escena::poner(const Malla& m) {
    if (!m.indices.empty()) mallas.push_back(m);
}

void Escena::poner(const std::string& kit, const std::vector<Pieza>& lista) {
    std::vector<Pieza>& l = piezas[kit];
    l.insert(l.end(), lista.begin(), lista.end());
}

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

Pintor::Pintor(const Gpu& gpu, std::uint32_t ancho, std::uint32_t alto)
    : gpu_(gpu), ancho_(ancho), alto_(alto) {
    const Dispositivo& d = gpu_.dispositivo;
    forma_ =
        d.crear_forma_grupo({"marco", {{0, Etapa::Vertice | Etapa::Fragmento, Recurso::Uniforme}}});
    const FormaTubo forma_tubo = d.crear_forma_tubo({"vista", {forma_}});
    const auto modulo = [&](Etapa etapa, const char* entrada) {
        return d.crear_modulo({entrada, etapa, SOMBREADO, entrada});
    };
    const DisposicionVertices vertice = disposicion_vertice();
    const DisposicionVertices instancia = disposicion_instancia();
    DescripcionTuboRender dt;
    dt.etiqueta = "mallas";
    dt.forma = forma_tubo;
    dt.vertice = modulo(Etapa::Vertice, "vs_malla");
    dt.buferes = {vertice};
    dt.profundidad = EstadoProfundidad{Formato::Depth32Float, true, Comparacion::Mayor};
    dt.muestras = 4;
    dt.fragmento = modulo(Etapa::Fragmento, "fs");
    dt.destinos = {{Formato::Rgba8UnormSrgb}};
    tubo_mallas_ = d.crear_tubo_render(dt);
    dt.etiqueta = "piezas";
    dt.vertice = modulo(Etapa::Vertice, "vs_piezas");
    dt.buferes = {vertice, instancia};
    tubo_piezas_ = d.crear_tubo_render(dt);
    dt.etiqueta = "suelo";
    dt.vertice = modulo(Etapa::Vertice, "vs_malla");
    dt.buferes = {vertice};
    dt.fragmento = modulo(Etapa::Fragmento, "fs_suelo");
    tubo_suelo_ = d.crear_tubo_render(dt);

    const Malla suelo = Malla::suelo(200.0f, {0.16f, 0.2f, 0.1f});
    suelo_v_ = d.crear_bufer_con("suelo", UsoBufer::Vertices, bytes_de(suelo.vertices));
    suelo_i_ = d.crear_bufer_con("suelo", UsoBufer::Indices, bytes_de(suelo.indices));

    color_msaa_ = d.crear_textura(
        {"color_msaa", {ancho_, alto_, 1}, 1, 4, Formato::Rgba8UnormSrgb, UsoTextura::Dibujo});
    profundidad_ = d.crear_textura(
        {"profundidad", {ancho_, alto_, 1}, 1, 4, Formato::Depth32Float, UsoTextura::Dibujo});
    captura_ = d.crear_textura({"captura",
                                {ancho_, alto_, 1},
                                1,
                                1,
                                Formato::Rgba8UnormSrgb,
                                UsoTextura::Dibujo | UsoTextura::CopiaOrigen});
}

void Pintor::poner_kit(const std::string& nombre, const motor::piezas::Kit& kit) {
    KitSubido k;
    Malla todo;
    for (std::size_t i = 0; i < kit.mallas.size(); ++i) {
        const Malla& m = kit.mallas[i];
        if (std::string malo = no_finita(m); !malo.empty())
            throw std::invalid_argument("kit " + nombre + " variant " + std::to_string(i) + " " +
                                        malo + " is not finite");
        k.base.push_back(static_cast<std::int32_t>(todo.vertices.size()));
        k.primer_indice.push_back(static_cast<std::uint32_t>(todo.indices.size()));
        k.cuantos_indices.push_back(static_cast<std::uint32_t>(m.indices.size()));
        todo.vertices.insert(todo.vertices.end(), m.vertices.begin(), m.vertices.end());
        todo.indices.insert(todo.indices.end(), m.indices.begin(), m.indices.end());
    }
    const Dispositivo& d = gpu_.dispositivo;
    k.vertices = d.crear_bufer_con(nombre, UsoBufer::Vertices, bytes_de(todo.vertices));
    k.indices = d.crear_bufer_con(nombre, UsoBufer::Indices, bytes_de(todo.indices));
    kits_.insert_or_assign(nombre, std::move(k));
}

// The pieces sorted by variant (taken modulo the kit's size), one instanced draw per variant.
void Pintor::dibujar_piezas(PaseRender& p, const KitSubido& kit, const std::vector<Pieza>& lista,
                            std::vector<Bufer>& vivos) const {
    if (lista.empty() || kit.base.empty()) return;
    const auto n = static_cast<std::uint32_t>(kit.base.size());
    std::vector<Pieza> orden = lista;
    std::stable_sort(orden.begin(), orden.end(), [n](const Pieza& a, const Pieza& b) {
        return a.variante % n < b.variante % n;
    });
    std::vector<motor::piezas::Instancia> inst;
    inst.reserve(orden.size());
    for (const Pieza& q : orden) inst.push_back(motor::piezas::Instancia::de(q));
    vivos.push_back(
        gpu_.dispositivo.crear_bufer_con("instancias", UsoBufer::Vertices, bytes_de(inst)));
    p.fijar_tubo(tubo_piezas_);
    p.fijar_vertices(0, kit.vertices);
    p.fijar_vertices(1, vivos.back());
    p.fijar_indices(kit.indices, FormatoIndice::Uint32);
    for (std::size_t i = 0; i < orden.size();) {
        const std::uint32_t v = orden[i].variante % n;
        std::size_t j = i;
        while (j < orden.size() && orden[j].variante % n == v) ++j;
        p.dibujar_indexado(kit.cuantos_indices[v], static_cast<std::uint32_t>(j - i),
                           kit.primer_indice[v], kit.base[v], static_cast<std::uint32_t>(i));
        i = j;
    }
}

std::vector<std::uint8_t> Pintor::pintar(const Escena& e, const motor::camara::Camara& cam) const {
    const Dispositivo& d = gpu_.dispositivo;
    const Marco marco{cam.vista_proyeccion(float(ancho_) / float(alto_)),
                      glm::vec4(glm::normalize(glm::vec3(-0.45f, 0.75f, 0.5f)), 0.0f),
                      {1.6f, 0.3f, 1.0f, 0.0f}};
    const Bufer b_marco =
        d.crear_bufer_con("marco", UsoBufer::Uniforme, bytes_de(std::span<const Marco>(&marco, 1)));
    const Grupo grupo = d.crear_grupo({"marco", forma_, {{0, TramoBufer{b_marco}}}});

    std::vector<Bufer> vivos;
    Codificador c = d.crear_codificador("vista");
    {
        DescripcionPaseRender dp;
        dp.etiqueta = "vista";
        dp.colores = {{color_msaa_.crear_vista(),
                       captura_.crear_vista(),
                       Carga::Limpiar,
                       Guarda::Descartar,
                       {0.45, 0.6, 0.8, 0.0}}};
        dp.profundidad =
            AdjuntoProfundidad{profundidad_.crear_vista(), Carga::Limpiar, Guarda::Descartar, 0.0f};
        PaseRender p = c.empezar_pase_render(dp);
        p.fijar_grupo(0, grupo);
        p.fijar_tubo(tubo_suelo_);
        p.fijar_vertices(0, suelo_v_);
        p.fijar_indices(suelo_i_, FormatoIndice::Uint32);
        p.dibujar_indexado(6);
        p.fijar_tubo(tubo_mallas_);
        for (const Malla& m : e.mallas) {
            if (m.indices.empty()) continue;
            vivos.push_back(d.crear_bufer_con("malla", UsoBufer::Vertices, bytes_de(m.vertices)));
            vivos.push_back(d.crear_bufer_con("indices", UsoBufer::Indices, bytes_de(m.indices)));
            p.fijar_vertices(0, vivos[vivos.size() - 2]);
            p.fijar_indices(vivos.back(), FormatoIndice::Uint32);
            p.dibujar_indexado(static_cast<std::uint32_t>(m.indices.size()));
        }
        for (const auto& [nombre, lista] : e.piezas)
            if (const auto k = kits_.find(nombre); k != kits_.end())
                dibujar_piezas(p, k->second, lista, vivos);
    }
    gpu_.cola.enviar(c.terminar());
    return leer_textura(gpu_, captura_);
}

Lectura Pintor::leer(const std::vector<std::uint8_t>& rgba) const {
    std::size_t sujeto = 0, magenta = 0;
    double brillo = 0.0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        if (rgba[i + 3] < 250) continue; // sky, ground and edges
        ++sujeto;
        const int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
        brillo += 0.2126 * r + 0.7152 * g + 0.0722 * b;
        if (r > 200 && b > 200 && g < 40) ++magenta;
    }
    Lectura l;
    l.sujeto = float(sujeto) / float(ancho_ * alto_);
    if (sujeto > 0) {
        l.brillo = float(brillo / double(sujeto));
        l.magenta = float(magenta) / float(sujeto);
    }
    return l;
}

} // namespace vistas
