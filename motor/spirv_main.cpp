// Build-time tool: compiles every shader entry the renderer's tables name to SPIR-V and writes them
// as C++ arrays (the source file named by the only argument), so that the renderer's set-up
// compiles nothing.
#include "motor/render_tabla.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>

// Exit codes: 2 when the output path is not the single argument, 1 when a shader fails to compile
// or the file cannot be written, 0 otherwise.
int main(int argc, char** argv) {
    using namespace motor::render::tabla;
    if (argc != 2) {
        std::fprintf(stderr, "uso: motor_spirv salida.cpp\n");
        return 2;
    }
    // `textos` is looked up by module name with `at`, so an entry naming an unknown module throws
    // and ends in the catch below.
    const auto textos = textos_de_modulos();
    const auto entradas = entradas_de_modulos();
    // The whole source is built in memory first, so a compile failure returns before the output
    // file is even opened.
    std::ostringstream o;
    o << "// Written by motor_spirv from motor/sombreadores/*.glsl.\n"
         "#include \"motor/render_tabla.hpp\"\n\n"
         "namespace motor::render::tabla {\nnamespace {\n";
    try {
        // Entry k becomes array `P<k>`; the table below walks the entries in the same order, so
        // row k always points at the array compiled for entry k.
        for (std::size_t k = 0; k < entradas.size(); ++k) {
            const Entrada& e = entradas[k];
            const std::vector<std::uint32_t> spirv = motor::gpu::compilar_glsl(
                {e.modulo, e.etapa, codigo_para(textos.at(e.modulo), e.etapa), e.entrada, {}});
            o << "const std::uint32_t P" << k << "[] = {";
            for (std::size_t i = 0; i < spirv.size(); ++i)
                o << (i % 12 ? " " : "\n") << spirv[i] << "u,";
            o << "};\n";
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    o << "const Compilado TABLA[] = {\n";
    for (std::size_t k = 0; k < entradas.size(); ++k) {
        const Entrada& e = entradas[k];
        o << "    {\"" << e.modulo << "\", \"" << e.entrada << "\", gpu::Etapa("
          << static_cast<unsigned>(e.etapa) << "), P" << k << "},\n";
    }
    o << "};\n} // namespace\n\nstd::span<const Compilado> compilados() {\n    return TABLA;\n}\n\n"
         "} // namespace motor::render::tabla\n";
    std::ofstream f(argv[1], std::ios::binary);
    f << o.str();
    // The stream tests false when the open or the write failed.
    return f ? 0 : 1;
}
