// Shader text assembly and the module tables (no GPU objects: the build-time tool links it).
#include "motor/render_tabla.hpp"
#include "motor/textos_glsl.hpp"

#include <algorithm>
#include <charconv>
#include <string>

namespace motor::render {

namespace {

// The tree text with its group 1 (the leaf atlas) moved to group 2, out of the way of the detail
// textures.
std::string arboles_en_grupo_2(std::string_view texto) {
    // Works on a copy. Each match's digit, its seventh character, is overwritten in place, so the
    // length never changes and the next search starts just past the match.
    std::string s(texto);
    for (std::size_t i = s.find("set = 1"); i != std::string::npos; i = s.find("set = 1", i + 7))
        s[i + 6] = '2';
    return s;
}

// Writes `v` as a GLSL float literal. std::to_chars with no format gives the shortest text that
// reads back as the same float, so 2.5f gives "2.5", while 4.0f gives "4" and then gets ".0"
// appended. The 'n' in the searched set leaves "inf" and "nan" as they are.
std::string decimal_corto(float v) {
    char b[32];
    const auto r = std::to_chars(b, b + sizeof b, v);
    std::string s(b, r.ptr);
    // GLSL reads "1" as an int; "1e-05" is fine.
    if (s.find_first_of(".en") == std::string::npos) s += ".0";
    return s;
}

// The tile side of the shadow layers' depth ranges, as a GLSL constant line.
std::string tesela_sombra() {
    return "const int TESELA_SOMBRA = " + std::to_string(TESELA_SOMBRA) + ";\n";
}

// The grass modules with the tufts an instance carries, as the draw's index buffer has them.
std::string codigo_hierba(std::string_view texto) {
    // The constant goes before the grass text, and codigo_escena puts the frame, shadow tile and
    // common texts in front of both, so the grass code can refer to it.
    return codigo_escena("const uint MATAS_INSTANCIA = " + std::to_string(hierba::MATAS_INSTANCIA) +
                         "u;\n" + std::string(texto));
}

} // namespace

// --- shader texts --------------------------------------------------------------------------------

std::string codigo_escena(std::string_view texto) {
    std::string s;
    // The spare 40 bytes leave room for the two newlines and the shadow tile line.
    s.reserve(textos::MARCO.size() + textos::COMUN.size() + texto.size() + 40);
    s += textos::MARCO;
    s += '\n';
    s += tesela_sombra();
    s += textos::COMUN;
    s += '\n';
    s += texto;
    return s;
}

std::string codigo_detalle(std::string_view texto, float piedra, float revoco, float corteza,
                           std::string_view extra) {
    // The three tile constants follow `texto`. Since GLSL needs a declaration before any use, only
    // DETALLE and `extra`, which come after them, can refer to them.
    std::string s(texto);
    s += "\nconst float TESELA_PIEDRA = " + decimal_corto(piedra) + ";\n";
    s += "const float TESELA_REVOCO = " + decimal_corto(revoco) + ";\n";
    s += "const float TESELA_CORTEZA = " + decimal_corto(corteza) + ";\n";
    s += textos::DETALLE;
    s += '\n';
    s += extra;
    return s;
}

namespace tabla {

// A pipeline row gets a back-face variant only when it draws into the scene, has a fragment stage,
// has `escribir` set and names one of FRAGMENTOS_CARAS as that stage.
bool marca_caras(const FilaTubo& f) {
    return f.destino == Destino::Escena && f.fs && f.escribir &&
           std::find(std::begin(FRAGMENTOS_CARAS), std::end(FRAGMENTOS_CARAS),
                     std::string_view(f.fs)) != std::end(FRAGMENTOS_CARAS);
}

std::string variante_caras(std::string_view modulo) {
    return std::string(modulo) + "+caras";
}

std::map<std::string, std::string> textos_de_modulos() {
    // Scene modules get the frame, shadow tile and common prelude. Occlusion and blur get only the
    // frame text, sombra_reducir gets only the tile constant, and bloom and tone map stand alone.
    // The bark detail module reuses the tree text with its leaf atlas moved to group 2.
    std::map<std::string, std::string> textos{
        {"mallas", codigo_escena(textos::MALLAS)},
        {"piezas", codigo_escena(textos::PIEZAS)},
        {"suelo", codigo_escena(textos::SUELO)},
        {"cielo", codigo_escena(textos::CIELO)},
        {"piezas_detalle",
         codigo_escena(codigo_detalle(textos::PIEZAS, TESELA_PIEDRA, TESELA_REVOCO, TESELA_CORTEZA,
                                      textos::PIEZAS_DETALLE))},
        {"mallas_detalle", codigo_escena(codigo_detalle(textos::MALLAS, TESELA_PIEDRA,
                                                        TESELA_REVOCO, TESELA_CORTEZA, ""))},
        {"oclusion", std::string(textos::MARCO) + "\n" + std::string(textos::OCLUSION)},
        {"bloom.glsl", std::string(textos::BLOOM)},
        {"desenfoque", std::string(textos::MARCO) + "\n" + std::string(textos::DESENFOQUE)},
        {"tonemap.glsl", std::string(textos::TONEMAP)},
        {"sombra_reducir", tesela_sombra() + std::string(textos::SOMBRA_REDUCIR)},
        {"hierba", codigo_hierba(textos::HIERBA)},
        {"hierba_matas", codigo_hierba(textos::HIERBA_MATAS)},
        {"arboles", codigo_escena(textos::ARBOLES)},
        {"corteza_detalle",
         codigo_escena(codigo_detalle(arboles_en_grupo_2(textos::ARBOLES), TESELA_PIEDRA,
                                      TESELA_REVOCO, TESELA_CORTEZA, textos::ARBOLES_DETALLE))},
    };
    // Each "+caras" entry copies a finished text with CARAS_TRASERAS defined in front. textos.at
    // throws if a marked module is not among the names above. When two rows share a module,
    // emplace keeps the first copy.
    std::vector<std::string> variantes{"tonemap.glsl"};
    for (const FilaTubo& f : TUBOS)
        if (marca_caras(f)) variantes.push_back(f.modulo);
    for (const std::string& m : variantes)
        textos.emplace(variante_caras(m), "#define CARAS_TRASERAS 1\n" + textos.at(m));
    return textos;
}

std::vector<Entrada> entradas_de_modulos() {
    std::vector<Entrada> entradas;
    // Per row there is a vertex entry, a fragment entry when a fragment stage exists, and a
    // back-face fragment entry matching the variants textos_de_modulos makes.
    for (const FilaTubo& f : TUBOS) {
        entradas.push_back({f.modulo, f.vs, Etapa::Vertice});
        if (f.fs) entradas.push_back({f.modulo, f.fs, Etapa::Fragmento});
        if (marca_caras(f)) entradas.push_back({variante_caras(f.modulo), f.fs, Etapa::Fragmento});
    }
    entradas.push_back({variante_caras("tonemap.glsl"), "fs", Etapa::Fragmento});
    for (const FilaPantalla& f : PANTALLAS) {
        entradas.push_back({f.modulo, "vs", Etapa::Vertice});
        entradas.push_back({f.modulo, f.fs, Etapa::Fragmento});
    }
    for (const FilaSuelta& f : SUELTAS) entradas.push_back({f.modulo, f.entrada, f.etapa});
    // Sorting and then dropping entries that compare equal both ways removes duplicates, such as
    // two rows that share a module and its vertex entry point. It also leaves the list in
    // Entrada's order.
    std::sort(entradas.begin(), entradas.end());
    entradas.erase(
        std::unique(entradas.begin(), entradas.end(),
                    [](const Entrada& a, const Entrada& b) { return !(a < b) && !(b < a); }),
        entradas.end());
    return entradas;
}

std::string codigo_para(const std::string& texto, Etapa etapa) {
    // Any stage other than Fragmento or Calculo gets the vertex define.
    const char* define = etapa == Etapa::Fragmento ? "#define ETAPA_FRAGMENTO 1\n"
                         : etapa == Etapa::Calculo ? "#define ETAPA_CALCULO 1\n"
                                                   : "#define ETAPA_VERTICE 1\n";
    return define + texto;
}

} // namespace tabla

} // namespace motor::render
