/*
 * Holds the two stone kinds as a constant table of palettes and measures, plus the colour helpers
 * that read them. `de` maps a stored index to an entry of that table. `tono` draws one stone's
 * linear colour from the kind's palette. It uses linear copies of the table's palettes, made once
 * on first use, when the kind's span is one of the table's arrays, and otherwise converts each
 * pick. `media` and `muestra` average the palette in linear and in sRGB terms.
 */
#include "muros/piedra.hpp"

#include "motor/mates.hpp"

#include <array>

namespace muros::piedra {

namespace {

// Sandstone palette in sRGB, five entries; only its address and size identify it in `lineal_de`.
constexpr glm::vec3 COLORES_ARENISCA[] = {
    {0.86f, 0.68f, 0.43f}, {0.82f, 0.67f, 0.46f}, {0.88f, 0.69f, 0.41f},
    {0.81f, 0.67f, 0.48f}, {0.85f, 0.67f, 0.43f},
};
// Granite palette in sRGB, nine entries.
constexpr glm::vec3 COLORES_GRANITO[] = {
    {0.64f, 0.63f, 0.61f}, {0.65f, 0.64f, 0.61f}, {0.6f, 0.6f, 0.6f},
    {0.61f, 0.61f, 0.6f},  {0.57f, 0.59f, 0.62f}, {0.58f, 0.6f, 0.62f},
    {0.66f, 0.64f, 0.6f},  {0.52f, 0.52f, 0.51f}, {0.65f, 0.61f, 0.55f},
};

// Entry order follows ARENISCA and GRANITO; `de` and `tabla` hand out references into this one
// static array, so every caller sees the same addresses.
constexpr Piedra TABLA[2] = {
    {
        .nombre = "Arenisca",
        .colores = COLORES_ARENISCA,
        .brillo = {0.8f, 1.06f},
        .largo_piedra = {0.5f, 1.45f},
        .junta = {0.003f, 0.008f},
        .resalte = {0.012f, 0.016f},
        .mezcla = 0.5f,
        .mortero = {0.47f, 0.4f, 0.31f},
        .banda = {0.4f, 0.34f, 0.26f},
        .cal = {0.9f, 0.75f, 0.5f},
        .variacion_hilada = 0.0f,
        .probabilidades = {1.0f / 14.0f, 0.3f, 1.0f / 12.0f},
        .ladeo = 1.0f,
        .tosca = false,
    },
    {
        .nombre = "Granito",
        .colores = COLORES_GRANITO,
        .brillo = {0.74f, 1.1f},
        .largo_piedra = {0.4f, 1.6f},
        .junta = {0.006f, 0.015f},
        .resalte = {0.01f, 0.024f},
        .mezcla = 0.7f,
        .mortero = {0.5f, 0.49f, 0.46f},
        .banda = {0.43f, 0.42f, 0.4f},
        .cal = {0.7f, 0.68f, 0.64f},
        .variacion_hilada = 0.14f,
        .probabilidades = {1.0f / 9.0f, 0.35f, 1.0f / 7.0f},
        .ladeo = 2.2f,
        .tosca = true,
    },
};

} // namespace

std::span<const Piedra, 2> tabla() {
    return TABLA;
}

const Piedra& Piedra::de(std::uint32_t indice) {
    // Only GRANITO selects entry 1; 2, the largest uint32 and every other value fall back to
    // sandstone instead of indexing past the table.
    return TABLA[indice == GRANITO ? GRANITO : ARENISCA];
}

namespace {

// The palettes of both kinds made linear once: every stone picks two colours.
template <std::size_t N>
std::array<glm::vec3, N> lineales(const glm::vec3 (&srgb)[N]) {
    std::array<glm::vec3, N> r;
    for (std::size_t i = 0; i < N; ++i) r[i] = motor::mates::srgb_a_lineal(srgb[i]);
    return r;
}

// The linear palette of `colores`: the table's when it is one of the two kinds', else none.
std::span<const glm::vec3> lineal_de(std::span<const glm::vec3> colores) {
    // Function-local statics: each palette is converted on the first call only, and the language
    // guarantees that initialisation runs once.
    static const auto arenisca = lineales(COLORES_ARENISCA);
    static const auto granito = lineales(COLORES_GRANITO);
    // Matched by pointer and size, so a copy of a table entry still finds the cached palette,
    // while a span over any other array or a shorter view gets an empty span.
    if (colores.data() == COLORES_ARENISCA && colores.size() == arenisca.size()) return arenisca;
    if (colores.data() == COLORES_GRANITO && colores.size() == granito.size()) return granito;
    return {};
}

} // namespace

glm::vec3 Piedra::tono(azar::Azar& azar) const {
    const auto n = static_cast<std::uint32_t>(colores.size());
    const std::span<const glm::vec3> lineal = lineal_de(colores);
    const auto color = [&](std::uint32_t i) {
        return lineal.empty() ? motor::mates::srgb_a_lineal(colores[i]) : lineal[i];
    };
    // Two independent picks, which may land on the same entry; the order of the draws (pick, pick,
    // mix, brightness) is fixed and the tests replay it.
    const glm::vec3 a = color(azar.bajo(n));
    const glm::vec3 b = color(azar.bajo(n));
    // k runs from 0 up to `mezcla`, so for sandstone the second colour makes up at most half. With
    // k = 0.25 and t = 0.9, the result is 0.675·a + 0.225·b.
    const float k = azar.unidad() * mezcla;
    const float t = azar.entre(brillo[0], brillo[1]);
    return (a * (1.0f - k) + b * k) * t;
}

glm::vec3 Piedra::media() const {
    glm::vec3 suma(0.0f);
    for (const glm::vec3& c : colores) suma += motor::mates::srgb_a_lineal(c);
    // Averaged after conversion to linear, then scaled by 0.93, so this differs from `muestra`,
    // which averages the raw sRGB values.
    return suma / static_cast<float>(colores.size()) * 0.93f;
}

glm::vec3 Piedra::muestra() const {
    glm::vec3 suma(0.0f);
    for (const glm::vec3& c : colores) suma += c;
    return suma / static_cast<float>(colores.size());
}

} // namespace muros::piedra
