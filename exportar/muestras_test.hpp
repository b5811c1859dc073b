// Test support: reading back what a document wrote, and keeping finished GLBs in muestras/ for the
// validator test (exportar_validador), which checks every file left there.
#pragma once

#include "exportar/glb.hpp"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace exportar::prueba {

// The accessor's elements as they lie in the buffer, one float per component.
inline std::vector<float> flotantes(const glb::Gltf& g, std::size_t accesor) {
    const Json& a = g.accesores.at(accesor);
    const Json& v = g.vistas.at(a["bufferView"].get<std::size_t>());
    const std::size_t desde = v["byteOffset"], longitud = v["byteLength"];
    std::vector<float> r(longitud / 4);
    std::memcpy(r.data(), g.binario.data() + desde, longitud);
    return r;
}

inline std::vector<std::uint32_t> enteros(const glb::Gltf& g, std::size_t accesor) {
    const Json& a = g.accesores.at(accesor);
    const Json& v = g.vistas.at(a["bufferView"].get<std::size_t>());
    const std::size_t desde = v["byteOffset"], longitud = v["byteLength"];
    const bool cortos = a["componentType"] == glb::ENTERO_16;
    std::vector<std::uint32_t> r;
    for (std::size_t p = desde; p < desde + longitud; p += cortos ? 2 : 4) {
        std::uint32_t x = 0;
        std::memcpy(&x, g.binario.data() + p, cortos ? 2 : 4);
        r.push_back(x);
    }
    return r;
}

inline std::uint32_t u32_en(const std::vector<std::uint8_t>& b, std::size_t p) {
    std::uint32_t x = 0;
    std::memcpy(&x, b.data() + p, 4);
    return x;
}

// The GLB's bytes; also written to muestras/{nombre}.glb for the validator.
inline std::vector<std::uint8_t> guardar_muestra(const std::string& nombre, const glb::Gltf& g) {
    auto bytes = g.glb();
    EXPECT_TRUE(bytes.ok()) << (bytes.ok() ? "" : bytes.error());
    if (!bytes.ok()) return {};
    std::filesystem::create_directories("muestras");
    std::ofstream f("muestras/" + nombre + ".glb", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes->data()),
            static_cast<std::streamsize>(bytes->size()));
    EXPECT_TRUE(f.good()) << nombre;
    return *bytes;
}

// The JSON chunk of a GLB file, parsed.
inline Json json_de_glb(const std::vector<std::uint8_t>& glb) {
    if (glb.size() < 20) return Json();
    const std::uint32_t largo = u32_en(glb, 12);
    return Json::parse(glb.begin() + 20, glb.begin() + 20 + largo);
}

// Writes finished GLB bytes to muestras/{nombre}.glb for the validator.
inline void guardar_bytes(const std::string& nombre, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories("muestras");
    std::ofstream f("muestras/" + nombre + ".glb", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(f.good()) << nombre;
}

// A node in the scene for each mesh, so that nothing in the sample is left unused.
inline void colgar_mallas(glb::Gltf& g) {
    for (std::size_t m = 0; m < g.mallas.size(); ++m) {
        g.nodos.push_back({{"name", g.mallas[m]["name"]}, {"mesh", m}});
        g.raices.push_back(g.nodos.size() - 1);
    }
}

} // namespace exportar::prueba
