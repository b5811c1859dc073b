// The tool table: the ten tools in tool-bar order with the name the bar shows, the key that picks
// each one and its icon. The bar (tarvel/interfaz.hpp) and the keyboard handling
// (tarvel/gestos.hpp) both read it. Pure; any thread.
#pragma once

#include "iconos/iconos.hpp"
#include "tarvel/mundo.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvel::interfaz {

// One entry of the tool table: the name shown, the key that picks it, the icon, the tool.
struct EntradaHerramienta {
    std::string_view nombre;
    std::string_view tecla;
    std::uint16_t icono = 0;
    std::uint8_t herramienta = 0;
};

// The ten tools in bar order ("Puntero" … "Desgaste").
inline constexpr std::array<EntradaHerramienta, 10> HERRAMIENTAS{{
    {"Puntero", "V", iconos::ICONO::PUNTERO, mundo::herramientas::Puntero},
    {"Muro", "1", iconos::ICONO::MURO, mundo::herramientas::Muro},
    {"Camino", "2", iconos::ICONO::CAMINO, mundo::herramientas::Camino},
    {"Goma", "3", iconos::ICONO::GOMA, mundo::herramientas::Goma},
    {"Casa", "4", iconos::ICONO::CASA, mundo::herramientas::Casa},
    {"Tejado", "5", iconos::ICONO::TEJADO, mundo::herramientas::Tejado},
    {"Valla", "6", iconos::ICONO::VALLA, mundo::herramientas::Valla},
    {"Árbol", "7", iconos::ICONO::ARBOL, mundo::herramientas::Arbol},
    {"Hueco", "8", iconos::ICONO::HUECO, mundo::herramientas::Hueco},
    {"Desgaste", "9", iconos::ICONO::DESGASTE, mundo::herramientas::Desgaste},
}};

// The tool whose key is `texto`, ASCII letters compared without case ("v" and "V" give the
// pointer); any other text, tool names included, gives none.
constexpr std::optional<std::uint8_t> herramienta_de_tecla(std::string_view texto) {
    const auto baja = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    for (const EntradaHerramienta& e : HERRAMIENTAS) {
        if (texto.size() != e.tecla.size()) continue;
        bool igual = true;
        for (std::size_t i = 0; i < texto.size(); ++i)
            igual = igual && baja(texto[i]) == baja(e.tecla[i]);
        if (igual) return e.herramienta;
    }
    return std::nullopt;
}

} // namespace tarvel::interfaz
