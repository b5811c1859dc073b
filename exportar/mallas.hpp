// Meshes as glTF primitives and the physically based materials they refer to.
//
// A primitive is {"attributes": {...}, "indices": accessor}; the caller adds its "material". Meshes
// that show a detail layer (stone, plaster, bark relief) get texture coordinates and tangents from
// a box projection, and their materials the layer's normal and colour maps.
#pragma once

#include "exportar/glb.hpp"
#include "motor/detalle.hpp"
#include "motor/malla.hpp"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace exportar {

using motor::detalle::Detalle;

// The detail textures of one layer as PNG files.
struct DetalleExportar {
    std::vector<std::uint8_t> normales; // the normal map
    std::vector<std::uint8_t> color;    // the colour map
    Detalle capa;
};

// The glTF textures made for one detail layer.
struct ParDetalle {
    std::size_t normales;
    std::size_t color;
    bool operator==(const ParDetalle&) const = default;
};

// Per export: each layer's textures once looked up, or their absence.
using TablaDetalle = std::map<Detalle, std::optional<ParDetalle>>;

// "piedra", "revoco", "corteza": the stem of the layer's texture names.
std::string_view nombre_capa(Detalle capa);
// Metres per texture repeat: 0.6 stone, 1.6 plaster, 0.8 bark.
float tesela(Detalle capa);

// {"name", "pbrMetallicRoughness": {"baseColorFactor": [r, g, b, 1], "metallicFactor",
// "roughnessFactor"}}. glTF allows only [0, 1] for every factor: each one is limited to it, and a
// NaN becomes 0.
Json material_pbr(std::string_view nombre, glm::vec3 color, float rugosidad, float metal);

// Adds the layer's normal map and colour map to a material; without textures it is unchanged.
Json con_detalle(Json material, std::optional<ParDetalle> texturas);

// POSITION (with min and max), NORMAL (unit, (0, 1, 0) where a normal has no direction), COLOR_0
// (only with `base`: the vertex colour divided by the base colour, limited to [0, 1]) and the
// indices. Only whole triangles whose three indices name vertices of the mesh are written; a mesh
// left with no triangle writes nothing and gives nothing, since glTF allows no empty accessor.
std::optional<Json> subir_malla(glb::Gltf& g, const motor::malla::Malla& malla,
                                std::optional<glm::vec3> base);

// The textures of a detail layer, made the first time the layer is asked for: "{capa}_normales"
// and "{capa}_color" from the first entry of `detalles` for the layer, wrapping with repeat.
// Nothing, every time and without writing anything, when `detalles` lacks the layer.
std::optional<ParDetalle> subir_detalle(glb::Gltf& g, std::span<const DetalleExportar> detalles,
                                        TablaDetalle& tabla, Detalle capa);

// The mesh under a box projection: each triangle picks the axis its normal (in the space scaled by
// `s`) leans to most, and its corners are copied once per vertex and axis side, with texture
// coordinates from o + s ⊙ position over the tile size `t` and tangents along the projection's u.
// The primitive is subir_malla's with TEXCOORD_0 and TANGENT added.
std::optional<Json> subir_con_detalle(glb::Gltf& g, const motor::malla::Malla& malla,
                                      std::optional<glm::vec3> base, glm::vec3 s, glm::vec3 o,
                                      float t);

// The split mesh subir_con_detalle writes, for callers and tests that need it without a document.
struct MallaProyectada {
    motor::malla::Malla malla;
    std::vector<glm::vec2> uv;
    std::vector<glm::vec4> tangentes;
};
MallaProyectada proyectar_caja(const motor::malla::Malla& malla, glm::vec3 s, glm::vec3 o, float t);

// A unit vector perpendicular to the unit vector n, continuous except where n.z changes sign.
glm::vec3 perpendicular(glm::vec3 n);

} // namespace exportar
