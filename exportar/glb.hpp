// The glTF 2.0 document under construction and its binary container (GLB).
//
// Callers push node, material and primitive objects themselves; the operations here add everything
// that points into the one binary buffer (views, accessors, images) and return the new element's
// index. The JSON is written compact with the keys of every object in ascending byte order (a
// property of nlohmann::json's object type), so the same document always gives the same bytes.
#pragma once

#include "exportar/resultado.hpp"

#include <cstddef>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace exportar {

using Json = nlohmann::json;

namespace glb {

// glTF 2.0 numeric codes.
inline constexpr std::uint32_t FLOTANTE = 5126;       // componentType float
inline constexpr std::uint32_t ENTERO_16 = 5123;      // componentType unsigned short
inline constexpr std::uint32_t ENTERO_32 = 5125;      // componentType unsigned int
inline constexpr std::uint32_t VERTICES = 34962;      // target ARRAY_BUFFER
inline constexpr std::uint32_t INDICES = 34963;       // target ELEMENT_ARRAY_BUFFER
inline constexpr std::uint32_t REPETIR = 10497;       // wrap REPEAT
inline constexpr std::uint32_t AJUSTAR_BORDE = 33071; // wrap CLAMP_TO_EDGE
inline constexpr std::uint32_t LINEAL = 9729;         // filter LINEAR
inline constexpr std::uint32_t LINEAL_MIPMAP = 9987;  // filter LINEAR_MIPMAP_LINEAR

// A 32-bit float as the 64-bit number read back from its shortest round-trip decimal, so 0.1f is
// written 0.1 and whole numbers keep a fractional part (1.0). A NaN or an infinity would become
// null and make the file invalid: it is written as 0.0 instead. Callers that must not write a
// replaced value check std::isfinite first.
Json numero(float x);
Json numeros(std::span<const float> xs);
Json numeros(glm::vec3 v);
// A rotation as [x, y, z, w] of the unit quaternion; a zero or non-finite one becomes the identity.
Json rotacion(glm::quat q);

// The length of a GLB with a JSON chunk of `json` bytes and a BIN chunk of `binario` bytes (both
// already padded to 4), or nothing when it does not fit the container's 32-bit length fields.
std::optional<std::uint32_t> longitud_glb(std::uint64_t json, std::uint64_t binario);

struct Gltf {
    std::vector<Json> nodos;         // "nodes"
    std::vector<Json> mallas;        // "meshes"
    std::vector<Json> materiales;    // "materials"
    std::vector<Json> texturas;      // "textures"
    std::vector<Json> imagenes;      // "images"
    std::vector<Json> muestreadores; // "samplers"
    std::vector<std::size_t> raices; // the "nodes" of the one scene
    std::vector<Json> accesores;     // "accessors"
    std::vector<Json> vistas;        // "bufferViews"
    std::vector<std::uint8_t> binario;

    // Pads the buffer with zeros to a multiple of 4, then appends a view of `bytes` and the bytes.
    // No byte stride is ever written; `objetivo` is the view's target, when given.
    std::size_t vista(std::span<const std::uint8_t> bytes,
                      std::optional<std::uint32_t> objetivo = std::nullopt);

    // Makes room for `bytes` more bytes of buffer (and padding), growing geometrically, so that a
    // caller about to write several views reallocates the buffer at most once.
    void reservar(std::size_t bytes);

    // Float vertex attributes, one accessor each over a view of their own. Non-finite components
    // are written as 0: a glTF accessor may not hold them. `con_limites` adds "min" and "max".
    std::size_t vec2(std::span<const glm::vec2> datos);
    std::size_t vec3(std::span<const glm::vec3> datos, bool con_limites);
    std::size_t vec4(std::span<const glm::vec4> datos);

    // Triangle indices of a mesh with `vertices` vertices: 16-bit up to 65 535 vertices, 32-bit
    // above (no index of a valid mesh then exceeds 65 534, so the 16-bit form loses nothing).
    std::size_t indices(std::span<const std::uint32_t> indices, std::size_t vertices);

    // Appends the mesh {"name", "primitives"}.
    std::size_t malla(std::string_view nombre, std::vector<Json> primitivas);

    // An embedded PNG: its own view, image, sampler (linear filtering, wrap `envoltura` on both
    // axes) and texture; nothing is shared between calls. Returns the texture index.
    std::size_t textura(std::string_view nombre, std::span<const std::uint8_t> png,
                        std::uint32_t envoltura);

    // The whole document; arrays that are empty are left out.
    Json json() const;

    // The GLB file: header, JSON chunk padded with spaces, BIN chunk padded with zeros (only when
    // the buffer is not empty). Fails when the JSON cannot be written or the file would pass the
    // container's 4 GiB limit.
    Resultado<std::vector<std::uint8_t>> glb() const;
};

} // namespace glb
} // namespace exportar
