/*
 * Builds a glTF 2.0 document in memory and packs it into a single GLB file. Each call that stores
 * bytes (vista, vec2/vec3/vec4, indices, textura) goes through abrir_vista. That call pads the
 * shared buffer to a multiple of 4, adds a view, and returns an index into one of the Gltf arrays.
 * Because objects refer to each other by those indices, elements must only be appended, never
 * reordered or removed. json() then gathers the arrays into the document, and glb() writes the
 * 12-byte header, a JSON chunk and, only when the buffer holds bytes, a BIN chunk.
 */
#include "exportar/glb.hpp"

#include "motor/mates.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace exportar::glb {

// The writers below memcpy native floats and integers straight into the buffer. On a big-endian
// target this stops the build instead of producing a file with swapped bytes.
static_assert(std::endian::native == std::endian::little,
              "the buffer is written by copying little-endian memory");

namespace {

// Rounds up to a multiple of 4. For example, 6 becomes 9 & ~3 = 8, 8 stays 8, and 0 stays 0.
std::size_t hasta_4(std::size_t n) {
    return (n + 3) & ~std::size_t{3};
}

// Pads the buffer to 4, appends the view object and `longitud` zero bytes; returns the view index
// and where its bytes begin.
std::pair<std::size_t, std::size_t> abrir_vista(Gltf& g, std::size_t longitud,
                                                std::optional<std::uint32_t> objetivo) {
    // With a 6-byte buffer and a 1-byte view, desde is 8 and the buffer grows to 9. The two gap
    // bytes are zeros.
    const std::size_t desde = hasta_4(g.binario.size());
    g.binario.resize(desde + longitud, 0);
    Json v = {{"buffer", 0}, {"byteOffset", desde}, {"byteLength", longitud}};
    if (objetivo) v["target"] = *objetivo;
    g.vistas.push_back(std::move(v));
    // The resize may move the buffer, so callers must take binario.data() only after this returns,
    // as atributo does.
    return {g.vistas.size() - 1, desde};
}

template <glm::length_t L>
std::size_t atributo(Gltf& g, std::span<const glm::vec<L, float>> datos, const char* tipo,
                     bool con_limites) {
    const auto [vista, desde] = abrir_vista(g, datos.size() * L * sizeof(float), VERTICES);
    std::uint8_t* destino = g.binario.data() + desde;
    // The limits start inverted, so an empty span keeps MAX as min and -MAX as max.
    glm::vec<L, float> menor(motor::mates::MAX), mayor(-motor::mates::MAX);
    for (const glm::vec<L, float>& v : datos) {
        for (glm::length_t c = 0; c < L; ++c) {
            // The replacement happens before both the copy and the min/max update, so the limits
            // always match what the buffer holds.
            const float x = std::isfinite(v[c]) ? v[c] : 0.0f;
            std::memcpy(destino, &x, sizeof x);
            destino += sizeof x;
            menor[c] = x < menor[c] ? x : menor[c];
            mayor[c] = x > mayor[c] ? x : mayor[c];
        }
    }
    Json a = {{"bufferView", vista},
              {"componentType", FLOTANTE},
              {"count", datos.size()},
              {"type", tipo}};
    // The limits go through numero, like every other float in the document.
    if (con_limites) {
        a["min"] = numeros(std::span<const float>(&menor[0], L));
        a["max"] = numeros(std::span<const float>(&mayor[0], L));
    }
    g.accesores.push_back(std::move(a));
    return g.accesores.size() - 1;
}

} // namespace

Json numero(float x) {
    // The JSON writer would print a non-finite double as null.
    if (!std::isfinite(x)) return 0.0;
    char texto[32];
    // to_chars gives the shortest decimal that reads back as the same float. Parsing that text as
    // a double makes the dump print it, so 0.1f is written as 0.1 rather than the float's full
    // binary expansion.
    const auto escrito = std::to_chars(texto, texto + sizeof texto, x);
    double d = 0.0;
    std::from_chars(texto, escrito.ptr, d);
    return d;
}

Json numeros(std::span<const float> xs) {
    Json a = Json::array();
    for (const float x : xs) a.push_back(numero(x));
    return a;
}

Json numeros(glm::vec3 v) {
    return Json::array({numero(v.x), numero(v.y), numero(v.z)});
}

Json rotacion(glm::quat q) {
    // The output order is x, y, z, w, as glTF expects, whereas glm's constructor takes w first.
    const glm::quat u = motor::mates::unitario(q);
    return Json::array({numero(u.x), numero(u.y), numero(u.z), numero(u.w)});
}

std::optional<std::uint32_t> longitud_glb(std::uint64_t json, std::uint64_t binario) {
    // For example, (4, 0) gives 24 and (4, 8) gives 40. The 8 chunk-header bytes for BIN count
    // only when there is a BIN chunk.
    const std::uint64_t total = 12 + 8 + json + (binario > 0 ? 8 + binario : 0);
    // Each input is checked on its own because a 64-bit input near the top of its range could wrap
    // the 64-bit sum.
    if (json > std::numeric_limits<std::uint32_t>::max() ||
        binario > std::numeric_limits<std::uint32_t>::max() ||
        total > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(total);
}

void Gltf::reservar(std::size_t bytes) {
    const std::size_t hace_falta = binario.size() + bytes;
    // Doubling capacity keeps repeated calls amortised, and a single large request is still met in
    // one step.
    if (hace_falta > binario.capacity())
        binario.reserve(std::max(hace_falta, 2 * binario.capacity()));
}

std::size_t Gltf::vista(std::span<const std::uint8_t> bytes,
                        std::optional<std::uint32_t> objetivo) {
    const auto [indice, desde] = abrir_vista(*this, bytes.size(), objetivo);
    // memcpy must not get a null pointer even for zero bytes, and an empty span's data() may be
    // null.
    if (!bytes.empty()) std::memcpy(binario.data() + desde, bytes.data(), bytes.size());
    return indice;
}

std::size_t Gltf::vec2(std::span<const glm::vec2> datos) {
    return atributo<2>(*this, datos, "VEC2", false);
}

std::size_t Gltf::vec3(std::span<const glm::vec3> datos, bool con_limites) {
    return atributo<3>(*this, datos, "VEC3", con_limites);
}

std::size_t Gltf::vec4(std::span<const glm::vec4> datos) {
    return atributo<4>(*this, datos, "VEC4", false);
}

std::size_t Gltf::indices(std::span<const std::uint32_t> indices, std::size_t vertices) {
    // With at most 65535 vertices the largest valid index is 65534, which fits 16 bits. For
    // example, 65536 vertices switch every index to 4 bytes.
    const bool anchos = vertices > 65535;
    const std::size_t ancho = anchos ? 4 : 2;
    const auto [vista, desde] = abrir_vista(*this, indices.size() * ancho, INDICES);
    std::uint8_t* destino = binario.data() + desde;
    for (const std::uint32_t i : indices) {
        if (anchos) {
            std::memcpy(destino, &i, 4);
        } else {
            const auto corto = static_cast<std::uint16_t>(i & 0xFFFFu);
            std::memcpy(destino, &corto, 2);
        }
        destino += ancho;
    }
    // Index accessors carry no min or max.
    accesores.push_back({{"bufferView", vista},
                         {"componentType", anchos ? ENTERO_32 : ENTERO_16},
                         {"count", indices.size()},
                         {"type", "SCALAR"}});
    return accesores.size() - 1;
}

std::size_t Gltf::malla(std::string_view nombre, std::vector<Json> primitivas) {
    mallas.push_back({{"name", nombre}, {"primitives", std::move(primitivas)}});
    return mallas.size() - 1;
}

std::size_t Gltf::textura(std::string_view nombre, std::span<const std::uint8_t> png,
                          std::uint32_t envoltura) {
    // The PNG view gets no target, since it is neither vertex nor index data.
    const std::size_t v = vista(png);
    imagenes.push_back({{"name", nombre}, {"bufferView", v}, {"mimeType", "image/png"}});
    muestreadores.push_back({{"magFilter", LINEAL},
                             {"minFilter", LINEAL_MIPMAP},
                             {"wrapS", envoltura},
                             {"wrapT", envoltura}});
    texturas.push_back({{"source", imagenes.size() - 1}, {"sampler", muestreadores.size() - 1}});
    return texturas.size() - 1;
}

Json Gltf::json() const {
    Json escena = {{"name", "tarvel"}};
    // An empty root list leaves out the scene's "nodes" key altogether.
    if (!raices.empty()) escena["nodes"] = raices;

    Json doc = Json::object();
    doc["asset"] = {{"version", "2.0"}, {"generator", "Tarvel"}};
    doc["scene"] = 0;
    doc["scenes"] = Json::array({std::move(escena)});
    const auto lista = [&](const char* clave, const std::vector<Json>& valores) {
        if (!valores.empty()) doc[clave] = valores;
    };
    lista("nodes", nodos);
    lista("meshes", mallas);
    lista("materials", materiales);
    lista("accessors", accesores);
    lista("bufferViews", vistas);
    if (!binario.empty())
        doc["buffers"] = Json::array({Json{{"byteLength", hasta_4(binario.size())}}});
    lista("textures", texturas);
    lista("images", imagenes);
    lista("samplers", muestreadores);
    return doc;
}

Resultado<std::vector<std::uint8_t>> Gltf::glb() const {
    std::string texto;
    try {
        // dump throws on strings that are not UTF-8. The error is returned instead of being
        // propagated.
        texto = json().dump();
    } catch (const Json::exception& e) {
        return Fallo{std::string("el JSON no se puede escribir: ") + e.what()};
    }
    const std::size_t j = hasta_4(texto.size());
    const std::size_t b = hasta_4(binario.size());
    const std::optional<std::uint32_t> total = longitud_glb(j, b);
    if (!total) return Fallo{"el archivo pasaría de los 4 GiB que admite un GLB"};

    std::vector<std::uint8_t> bytes;
    // total is exact, so no reallocation happens while the bytes are appended.
    bytes.reserve(*total);
    const auto u32 = [&](std::uint32_t x) {
        const std::uint8_t* p = reinterpret_cast<const std::uint8_t*>(&x);
        bytes.insert(bytes.end(), p, p + 4);
    };
    // Takes four characters of a string literal and drops its terminator.
    const auto etiqueta = [&](const char(&t)[5]) { bytes.insert(bytes.end(), t, t + 4); };
    etiqueta("glTF");
    // The header is version 2, then the whole file length, then the padded JSON chunk length.
    u32(2);
    u32(*total);
    u32(static_cast<std::uint32_t>(j));
    etiqueta("JSON");
    bytes.insert(bytes.end(), texto.begin(), texto.end());
    // Pads the JSON chunk with spaces up to the 20 header bytes plus j.
    bytes.resize(20 + j, ' ');
    // Leaving out the BIN chunk when b is 0 agrees with json(), which then omits "buffers".
    if (b > 0) {
        u32(static_cast<std::uint32_t>(b));
        bytes.insert(bytes.end(), {'B', 'I', 'N', '\0'});
        bytes.insert(bytes.end(), binario.begin(), binario.end());
        // Fills the BIN chunk's padding with zeros up to the total length.
        bytes.resize(*total, 0);
    }
    return bytes;
}

} // namespace exportar::glb
