// A whole scene as one binary glTF file: what the world hands over (`Escena`), the assembly that
// turns it into a document (`exportar`) and the saving (`guardar`).
//
// The assembly quantises the colours of every kit's pieces into a palette of tones, writes each
// kit variant's geometry once and one mesh per (kit, variant, tone) sharing it, makes every placed
// piece a node that instances such a mesh, every loose mesh a mesh and a node with a material
// chosen by its colours, gathers them under one node per object (children before parents in the
// node list), and puts the textured ground first among the roots. Coordinates are written as they
// are: metres, Y up, glTF's own convention. The same scene always gives the same bytes.
#pragma once

#include "exportar/glb.hpp"
#include "exportar/mallas.hpp"
#include "motor/detalle.hpp"
#include "motor/malla.hpp"
#include "motor/piezas.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace exportar {

// One piece kit; groups name it by its index in `Escena::kits`.
struct KitExportar {
    std::string_view nombre;                        // stem of mesh and material names
    const motor::piezas::Kit* kit = nullptr;        // the variants, in the piece's own frame
    float rugosidad = 1.0f;                         // roughnessFactor of every material of this kit
    std::optional<motor::detalle::Detalle> detalle; // the relief the kit's surfaces read
};

// An image loose meshes may be textured with.
struct TexturaExportar {
    std::string nombre;            // image name
    std::vector<std::uint8_t> png; // a PNG file; may be empty when nothing uses it
};

// A loose mesh in world coordinates: one mesh and one node.
struct MallaSuelta {
    std::string nombre; // of the mesh and its node
    const motor::malla::Malla* malla = nullptr;
    std::string_view material; // material name
    // Texture coordinates (one per vertex) and the entry of `Escena::texturas` they map.
    std::optional<std::pair<const std::vector<glm::vec2>*, std::size_t>> textura;
    float rugosidad = 1.0f;
    float metal = 0.0f;
    std::optional<motor::detalle::Detalle> detalle; // ignored when `textura` is present
};

// One exported object: a node whose children are its piece nodes, then its loose-mesh nodes.
struct Grupo {
    std::string nombre;
    std::string nombre_piezas; // piece nodes are "{nombre_piezas}_{n}"
    std::vector<MallaSuelta> mallas;
    std::vector<std::pair<std::string_view, float>> extras;    // written as the node's extras
    const std::vector<motor::piezas::Pieza>* piezas = nullptr; // may be null or empty
    std::size_t kit = 0;
};

// What the world hands the exporter. Borrows meshes, pieces and coordinates from the world for
// the duration of one call; owns only names, extras and PNG bytes.
struct Escena {
    std::vector<KitExportar> kits;
    std::vector<TexturaExportar> texturas;
    std::vector<DetalleExportar> detalles;
    std::vector<Grupo> grupos;
    // Path coverage 0 … 1 at a ground point (x, z); called from several threads at once.
    std::function<float(glm::vec2)> camino = [](glm::vec2) { return 0.0f; };
    // Absent: no ground is written. Present: the ground is written, and the rectangle (x0, z0,
    // x1, z1), when there is one, is the area of painted paths.
    std::optional<std::optional<std::array<float, 4>>> suelo;
    float lado_prado = 200.0f; // side of the square meadow about the origin, metres
    glm::vec3 color_prado{0.20490181f, 0.27383846f, 0.10653924f}; // linear
};

// The summary of one export.
struct Resumen {
    glm::vec2 suelo_desde{0.0f}, suelo_hasta{0.0f}; // ground rectangle (x, z); 0 without ground
    std::uint64_t bytes = 0;                        // length of the file
    std::uint64_t piezas = 0;                       // piece nodes written
    std::uint64_t tonos = 0;                        // palette tones over all kits
    std::uint64_t mallas = 0;                       // kit meshes, one per (kit, variant, tone)
    std::uint32_t ancho = 0, alto = 0;              // ground image, pixels (0 without ground)
    float error = 0.0f;                             // largest relative colour error of the palettes
    float metros_por_pixel = 0.0f;                  // of the ground image (0 without ground)
};

// Colours quantised into tones: colours whose channels lie within a factor of about
// 1 + tolerancia of each other share a tone, the mean of its members. Tones in order of first
// appearance, and the tone of every colour in input order.
struct Paleta {
    std::vector<glm::vec3> tonos;
    std::vector<std::uint32_t> indices;
};
Paleta paleta(std::span<const glm::vec3> colores, float tolerancia);

// The GLB bytes of the scene and its summary (`bytes` set). Fails only when an image cannot be
// encoded or the document cannot be written (the container's 4 GiB limit).
Resultado<std::pair<std::vector<std::uint8_t>, Resumen>> exportar(const Escena& escena);

// Exports to `ruta`, creating missing parent folders. The file is written beside the target under
// a temporary name and renamed over it, so a failed save leaves whatever was at `ruta` untouched.
Resultado<Resumen> guardar(const Escena& escena, const std::filesystem::path& ruta);

} // namespace exportar
