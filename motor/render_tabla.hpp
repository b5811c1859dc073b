// The renderer's shader modules and pipelines as tables, shared by the set-up and by the build-time
// tool that compiles every entry the tables name to SPIR-V (motor_spirv).
#pragma once

#include "motor/gpu.hpp"
#include "motor/render.hpp"

#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace motor::render::tabla {

using gpu::Comparacion;
using gpu::Etapa;
using gpu::Formato;
using gpu::TuboRender;

// --- shader entries ------------------------------------------------------------------------------

struct Entrada {
    std::string modulo;
    std::string entrada;
    Etapa etapa;
    bool operator<(const Entrada& o) const {
        return std::tie(modulo, entrada, etapa) < std::tie(o.modulo, o.entrada, o.etapa);
    }
};

// --- the scene pipelines -------------------------------------------------------------------------

enum class Buferes : std::uint8_t { Ninguno, V, VI };
enum class Destino : std::uint8_t { Escena, Previo, Sombra };
enum class Forma : std::uint8_t { Escena, Detalle, Sombra };
enum class Fundir : std::uint8_t { No, Premultiplicada };

struct FilaTubo {
    const char* etiqueta;
    const char* modulo;
    const char* vs;
    const char* fs; // nullptr: depth only
    Buferes buferes;
    Destino destino;
    Forma forma;
    Fundir fundir;
    Comparacion comparar;
    bool escribir;
    TuboRender Tubos::*campo;
};

// Scene rows cull back faces; shadow rows cull nothing.
inline constexpr FilaTubo TUBOS[] = {
    {"mallas", "mallas", "vs", "fs", Buferes::V, Destino::Escena, Forma::Escena, Fundir::No,
     Comparacion::Mayor, true, &Tubos::mallas},
    {"suelo", "suelo", "vs", "fs_suelo", Buferes::V, Destino::Escena, Forma::Escena, Fundir::No,
     Comparacion::Mayor, true, &Tubos::suelo},
    {"piezas", "piezas", "vs", "fs", Buferes::VI, Destino::Escena, Forma::Escena, Fundir::No,
     Comparacion::Mayor, true, &Tubos::piezas},
    {"ayudas_tapadas", "piezas", "vs", "fs_tenue", Buferes::VI, Destino::Escena, Forma::Escena,
     Fundir::Premultiplicada, Comparacion::Siempre, false, &Tubos::ayudas_tapadas},
    {"ayudas", "piezas", "vs_ayuda", "fs", Buferes::VI, Destino::Escena, Forma::Escena, Fundir::No,
     Comparacion::Mayor, true, &Tubos::ayudas},
    {"fantasmas", "piezas", "vs", "fs_fantasma", Buferes::VI, Destino::Escena, Forma::Escena,
     Fundir::Premultiplicada, Comparacion::Siempre, false, &Tubos::fantasmas},
    {"manchas", "piezas", "vs_mancha", "fs_mancha", Buferes::VI, Destino::Escena, Forma::Escena,
     Fundir::Premultiplicada, Comparacion::Mayor, false, &Tubos::manchas},
    {"cielo", "cielo", "vs", "fs_cielo", Buferes::Ninguno, Destino::Escena, Forma::Escena,
     Fundir::No, Comparacion::Igual, false, &Tubos::cielo},
    {"piezas_detalle", "piezas_detalle", "vs_detalle", "fs_piedra", Buferes::VI, Destino::Escena,
     Forma::Detalle, Fundir::No, Comparacion::Mayor, true, &Tubos::piezas_detalle},
    {"mallas_detalle", "mallas_detalle", "vs", "fs_revoco", Buferes::V, Destino::Escena,
     Forma::Detalle, Fundir::No, Comparacion::Mayor, true, &Tubos::mallas_detalle},
    {"previo_mallas", "mallas", "vs", "fs_normal", Buferes::V, Destino::Previo, Forma::Escena,
     Fundir::No, Comparacion::Mayor, true, &Tubos::previo_mallas},
    {"previo_piezas", "piezas", "vs", "fs_normal", Buferes::VI, Destino::Previo, Forma::Escena,
     Fundir::No, Comparacion::Mayor, true, &Tubos::previo_piezas},
    {"sombra_mallas", "mallas", "vs", nullptr, Buferes::V, Destino::Sombra, Forma::Sombra,
     Fundir::No, Comparacion::Menor, true, &Tubos::sombra_mallas},
    {"sombra_piezas", "piezas", "vs", nullptr, Buferes::VI, Destino::Sombra, Forma::Sombra,
     Fundir::No, Comparacion::Menor, true, &Tubos::sombra_piezas},
};

// The full-screen pipelines: the layouts they take, in group order.
enum class Grupos : std::uint8_t {
    Oclusion,
    OclusionBorrar,
    Bloom,
    Desenfoque,
    DesenfoquePreparado,
    Tonemap
};

struct FilaPantalla {
    const char* etiqueta;
    const char* modulo;
    const char* fs;
    std::initializer_list<Grupos> grupos;
    Formato formato; // Indefinido: the output format
    bool sumar;
    TuboRender Tubos::*campo;
};

inline const FilaPantalla PANTALLAS[] = {
    {"oclusion",
     "oclusion",
     "fs_oclusion",
     {Grupos::Oclusion},
     Formato::Rg16Float,
     false,
     &Tubos::oclusion},
    {"oclusion_borrar",
     "oclusion",
     "fs_borrar",
     {Grupos::Oclusion, Grupos::OclusionBorrar},
     Formato::Rg16Float,
     false,
     &Tubos::oclusion_borrar},
    {"bloom_bajar",
     "bloom.glsl",
     "fs_bajar",
     {Grupos::Bloom},
     Formato::Rgba16Float,
     false,
     &Tubos::bloom_bajar},
    {"bloom_subir",
     "bloom.glsl",
     "fs_subir",
     {Grupos::Bloom},
     Formato::Rgba16Float,
     true,
     &Tubos::bloom_subir},
    {"desenfoque_preparar",
     "desenfoque",
     "fs_preparar",
     {Grupos::Desenfoque},
     Formato::Rgba16Float,
     false,
     &Tubos::desenfoque_preparar},
    {"desenfoque",
     "desenfoque",
     "fs_desenfoque",
     {Grupos::Desenfoque, Grupos::DesenfoquePreparado},
     Formato::Rgba16Float,
     false,
     &Tubos::desenfoque},
    {"sonda",
     "desenfoque",
     "fs_sonda",
     {Grupos::Desenfoque},
     Formato::R32Float,
     false,
     &Tubos::sonda},
    {"tonemap",
     "tonemap.glsl",
     "fs",
     {Grupos::Tonemap},
     Formato::Indefinido,
     false,
     &Tubos::tonemap},
};

// Entries outside both tables: pipelines built by their own modules (the grass, the trees) or
// alone (the shadow layers' tile ranges).
struct FilaSuelta {
    const char* modulo;
    const char* entrada;
    Etapa etapa;
};
inline constexpr FilaSuelta SUELTAS[] = {
    {"hierba_matas", "calcular", Etapa::Calculo},
    {"hierba_matas", "contar", Etapa::Calculo},
    {"hierba_matas", "sumar", Etapa::Calculo},
    {"hierba", "vs_hierba", Etapa::Vertice},
    {"hierba", "fs_hierba", Etapa::Fragmento},
    {"arboles", "vs_corteza", Etapa::Vertice},
    {"arboles", "fs_corteza", Etapa::Fragmento},
    {"arboles", "vs_nucleo", Etapa::Vertice},
    {"arboles", "fs_nucleo", Etapa::Fragmento},
    {"arboles", "fs_nucleo_previo", Etapa::Fragmento},
    {"arboles", "fs_normal", Etapa::Fragmento},
    {"arboles", "vs_hoja", Etapa::Vertice},
    {"arboles", "fs_hoja", Etapa::Fragmento},
    {"arboles", "vs_hoja_sombra", Etapa::Vertice},
    {"arboles", "fs_hoja_sombra", Etapa::Fragmento},
    {"arboles", "vs_hoja_previo", Etapa::Vertice},
    {"arboles", "fs_hoja_previo", Etapa::Fragmento},
    {"corteza_detalle", "vs_corteza", Etapa::Vertice},
    {"corteza_detalle", "fs_corteza_detalle", Etapa::Fragmento},
    {"sombra_reducir", "reducir", Etapa::Calculo},
};

// The back-face variant (Depuracion::caras_traseras): the opaque scene pipelines whose fragment
// entry is one of these take it from the module's variant, and so does the tone map.
inline constexpr std::string_view FRAGMENTOS_CARAS[] = {"fs", "fs_piedra", "fs_revoco"};
bool marca_caras(const FilaTubo& f);
// The label of a module's back-face variant: its text compiled with CARAS_TRASERAS defined.
std::string variante_caras(std::string_view modulo);

// The assembled text of every module (the back-face variants included), by label.
std::map<std::string, std::string> textos_de_modulos();
// Every (module, entry, stage) the tables use, sorted, each once.
std::vector<Entrada> entradas_de_modulos();
// The text handed to the compiler for one entry: a define naming its stage, then the module's
// text (ETAPA_FRAGMENTO guards fragment-only code such as derivatives).
std::string codigo_para(const std::string& texto, Etapa etapa);

// SPIR-V compiled at build time: one record per entry of entradas_de_modulos().
struct Compilado {
    std::string_view modulo;
    std::string_view entrada;
    Etapa etapa;
    std::span<const std::uint32_t> palabras;
};
std::span<const Compilado> compilados();

} // namespace motor::render::tabla
