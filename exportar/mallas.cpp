#include "exportar/mallas.hpp"

#include "motor/mates.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>
#include <string>

namespace exportar {

using motor::malla::Malla;
using motor::malla::Vertice;
using motor::mates::acotar;
using motor::mates::normalizar_o;

namespace {

using motor::mates::ARRIBA;

// The six projection frames of the box projection: the texture's u and v axes in space.
struct Marco {
    glm::vec3 u;
    glm::vec3 v;
};
constexpr Marco MARCOS[6] = {
    {{0, 0, -1}, {0, 1, 0}}, // facing +x
    {{0, 0, 1}, {0, 1, 0}},  // facing −x
    {{1, 0, 0}, {0, 1, 0}},  // facing +z
    {{-1, 0, 0}, {0, 1, 0}}, // facing −z
    {{1, 0, 0}, {0, 0, -1}}, // facing +y
    {{1, 0, 0}, {0, 0, 1}},  // facing −y
};

// The frame of the axis n leans to most; ties go to x, then z. A NaN normal lands on −y.
int marco_de(glm::vec3 n) {
    const glm::vec3 a = glm::abs(n);
    if (a.x >= a.y && a.x >= a.z) return n.x >= 0.0f ? 0 : 1;
    if (a.z >= a.y) return n.z >= 0.0f ? 2 : 3;
    return n.y >= 0.0f ? 4 : 5;
}

// The tangent of a vertex with normal `nv` on a triangle projected with frame `f`, for a mesh shown
// scaled by `s`: the frame's u made perpendicular to the normal in scaled space, taken back to the
// mesh's own space and made perpendicular to the unscaled normal there. w tells whether the
// bitangent n × t runs along the frame's v or against it.
glm::vec4 tangente(glm::vec3 nv, const Marco& f, glm::vec3 s) {
    const glm::vec3 ns = normalizar_o(nv / s, ARRIBA);
    glm::vec3 ts = f.u - ns * glm::dot(f.u, ns);
    if (glm::dot(ts, ts) <= 0.000001f) ts = perpendicular(ns);
    const float w = glm::dot(f.v, glm::cross(ns, ts)) < 0.0f ? -1.0f : 1.0f;
    const glm::vec3 no = normalizar_o(nv, ARRIBA);
    const glm::vec3 to = ts / s;
    const glm::vec3 r = normalizar_o(to - no * glm::dot(no, to), perpendicular(no));
    return {r, w};
}

} // namespace

std::string_view nombre_capa(Detalle capa) {
    switch (capa) {
    case Detalle::Piedra:
        return "piedra";
    case Detalle::Revoco:
        return "revoco";
    case Detalle::Corteza:
        return "corteza";
    }
    return "piedra";
}

float tesela(Detalle capa) {
    switch (capa) {
    case Detalle::Piedra:
        return 0.6f;
    case Detalle::Revoco:
        return 1.6f;
    case Detalle::Corteza:
        return 0.8f;
    }
    return 1.0f;
}

glm::vec3 perpendicular(glm::vec3 n) {
    const float sigma = std::copysign(1.0f, n.z);
    const float a = -1.0f / (sigma + n.z);
    const float b = n.x * n.y * a;
    return {b, sigma + n.y * n.y * a, -n.y};
}

Json material_pbr(std::string_view nombre, glm::vec3 color, float rugosidad, float metal) {
    const auto factor = [](float x) { return glb::numero(acotar(x, 0.0f, 1.0f)); };
    Json pbr = Json::object();
    pbr["baseColorFactor"] =
        Json::array({factor(color.r), factor(color.g), factor(color.b), glb::numero(1.0f)});
    pbr["metallicFactor"] = factor(metal);
    pbr["roughnessFactor"] = factor(rugosidad);
    Json m = Json::object();
    m["name"] = nombre;
    m["pbrMetallicRoughness"] = std::move(pbr);
    return m;
}

Json con_detalle(Json material, std::optional<ParDetalle> texturas) {
    if (!texturas) return material;
    material["normalTexture"] = {{"index", texturas->normales}};
    material["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", texturas->color}};
    return material;
}

std::optional<Json> subir_malla(glb::Gltf& g, const Malla& malla, std::optional<glm::vec3> base) {
    const std::size_t n = malla.vertices.size();
    const auto valido = [n](std::uint32_t i) { return i < n; };
    std::span<const std::uint32_t> indices = malla.indices;
    std::vector<std::uint32_t> enteros;
    if (indices.size() % 3 != 0 || !std::all_of(indices.begin(), indices.end(), valido)) {
        // A broken mesh keeps the triangles that can be drawn.
        for (std::size_t t = 0; t + 3 <= indices.size(); t += 3) {
            if (valido(indices[t]) && valido(indices[t + 1]) && valido(indices[t + 2]))
                enteros.insert(enteros.end(), indices.begin() + t, indices.begin() + t + 3);
        }
        indices = enteros;
    }
    if (indices.empty()) return std::nullopt;

    // Two or three attributes, the indices and their padding.
    g.reservar(n * (base ? 36 : 24) + indices.size() * (n > 65535 ? 4 : 2) + 16);
    std::vector<glm::vec3> datos(n);
    Json atributos = Json::object();
    for (std::size_t i = 0; i < n; ++i) datos[i] = malla.vertices[i].posicion;
    atributos["POSITION"] = g.vec3(datos, true);
    for (std::size_t i = 0; i < n; ++i) datos[i] = normalizar_o(malla.vertices[i].normal, ARRIBA);
    atributos["NORMAL"] = g.vec3(datos, false);
    if (base) {
        const glm::vec3 divisor = glm::max(*base, glm::vec3(0.000001f));
        for (std::size_t i = 0; i < n; ++i) {
            const glm::vec3 c = malla.vertices[i].color / divisor;
            datos[i] = {acotar(c.r, 0.0f, 1.0f), acotar(c.g, 0.0f, 1.0f), acotar(c.b, 0.0f, 1.0f)};
        }
        atributos["COLOR_0"] = g.vec3(datos, false);
    }
    Json primitiva = Json::object();
    primitiva["attributes"] = std::move(atributos);
    primitiva["indices"] = g.indices(indices, n);
    return primitiva;
}

std::optional<ParDetalle> subir_detalle(glb::Gltf& g, std::span<const DetalleExportar> detalles,
                                        TablaDetalle& tabla, Detalle capa) {
    if (const auto hecho = tabla.find(capa); hecho != tabla.end()) return hecho->second;
    const auto e = std::find_if(detalles.begin(), detalles.end(),
                                [capa](const DetalleExportar& d) { return d.capa == capa; });
    // An entry without image bytes would give an empty, invalid image: the layer is missing.
    if (e == detalles.end() || e->normales.empty() || e->color.empty()) {
        tabla[capa] = std::nullopt;
        return std::nullopt;
    }
    const std::string nombre(nombre_capa(capa));
    const ParDetalle par{g.textura(nombre + "_normales", e->normales, glb::REPETIR),
                         g.textura(nombre + "_color", e->color, glb::REPETIR)};
    tabla[capa] = par;
    return par;
}

MallaProyectada proyectar_caja(const Malla& malla, glm::vec3 s, glm::vec3 o, float t) {
    const std::size_t n = malla.vertices.size();
    constexpr std::uint32_t NINGUNO = std::numeric_limits<std::uint32_t>::max();
    // The copy of vertex i for frame k, at 6 i + k.
    std::vector<std::uint32_t> copias(6 * n, NINGUNO);
    MallaProyectada r;
    r.malla.indices.reserve(malla.indices.size());
    // Every used vertex is copied at least once; most are copied once or twice.
    r.malla.vertices.reserve(n + n / 2);
    r.uv.reserve(n + n / 2);
    r.tangentes.reserve(n + n / 2);

    for (std::size_t tri = 0; tri + 3 <= malla.indices.size(); tri += 3) {
        const std::uint32_t esquinas[3] = {malla.indices[tri], malla.indices[tri + 1],
                                           malla.indices[tri + 2]};
        if (esquinas[0] >= n || esquinas[1] >= n || esquinas[2] >= n) continue;
        const Vertice& a = malla.vertices[esquinas[0]];
        const Vertice& b = malla.vertices[esquinas[1]];
        const Vertice& c = malla.vertices[esquinas[2]];
        const glm::vec3 pa = s * a.posicion;
        glm::vec3 normal = glm::cross(s * b.posicion - pa, s * c.posicion - pa);
        if (glm::dot(normal, normal) < 1e-14f) normal = a.normal / s + b.normal / s + c.normal / s;
        const int k = marco_de(normal);
        const Marco& f = MARCOS[k];

        for (const std::uint32_t i : esquinas) {
            std::uint32_t& copia = copias[6 * std::size_t{i} + k];
            if (copia == NINGUNO) {
                const Vertice& v = malla.vertices[i];
                const glm::vec3 q = o + s * v.posicion;
                copia = static_cast<std::uint32_t>(r.malla.vertices.size());
                r.malla.vertices.push_back(v);
                r.uv.push_back({glm::dot(f.u, q) / t, -glm::dot(f.v, q) / t});
                r.tangentes.push_back(tangente(v.normal, f, s));
            }
            r.malla.indices.push_back(copia);
        }
    }
    return r;
}

std::optional<Json> subir_con_detalle(glb::Gltf& g, const Malla& malla,
                                      std::optional<glm::vec3> base, glm::vec3 s, glm::vec3 o,
                                      float t) {
    const MallaProyectada p = proyectar_caja(malla, s, o, t);
    g.reservar(p.malla.vertices.size() * (base ? 60 : 48) + p.malla.indices.size() * 4 + 24);
    std::optional<Json> primitiva = subir_malla(g, p.malla, base);
    if (!primitiva) return std::nullopt;
    Json& atributos = (*primitiva)["attributes"];
    atributos["TEXCOORD_0"] = g.vec2(p.uv);
    atributos["TANGENT"] = g.vec4(p.tangentes);
    return primitiva;
}

} // namespace exportar
