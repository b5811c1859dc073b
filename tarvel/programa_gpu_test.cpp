// The program run end to end as a user runs it: exit status, standard output and error, and the
// files it writes. Each run works in a fresh folder of its own under the test's build folder.
#include "motor/gpu.hpp"
#include "motor/png.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Salida {
    int estado = -1;
    std::string salida, error;
    std::vector<std::string> lineas; // of the standard output
};

std::string leer(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A clean folder for one run.
fs::path carpeta(const std::string& nombre) {
    const fs::path d = fs::current_path() / "programa" / nombre;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// Runs the program in `dir` with the arguments (single-quoted for the shell).
Salida correr(const fs::path& dir, const std::vector<std::string>& args) {
    std::string orden = "cd '" + dir.string() + "' && '" TARVEL_PROGRAMA "'";
    for (const std::string& a : args) orden += " '" + a + "'";
    orden += " > salida.txt 2> error.txt";
    const int r = std::system(orden.c_str());
    Salida s;
    s.estado = WIFEXITED(r) ? WEXITSTATUS(r) : -1;
    s.salida = leer(dir / "salida.txt");
    s.error = leer(dir / "error.txt");
    std::istringstream in(s.salida);
    for (std::string l; std::getline(in, l);) s.lineas.push_back(l);
    return s;
}

std::vector<std::string> que_empiezan(const Salida& s, std::string_view prefijo) {
    std::vector<std::string> r;
    for (const std::string& l : s.lineas)
        if (l.starts_with(prefijo)) r.push_back(l);
    return r;
}

const std::string& descripcion_gpu() {
    static const std::string d = [] {
        motor::Resultado<motor::gpu::Gpu> g = motor::gpu::Gpu::sin_ventana();
        return g ? g->descripcion() : std::string("(sin GPU: ") + g.error() + ")";
    }();
    return d;
}

// The PNG's header: 8-bit RGBA of the size asked; then every pixel opaque.
motor::png::Imagen png_rgba(const fs::path& p, std::uint32_t ancho, std::uint32_t alto) {
    const std::string b = leer(p);
    EXPECT_GT(b.size(), 33u);
    if (b.size() <= 33) return {};
    const auto u32 = [&](std::size_t i) {
        return std::uint32_t(std::uint8_t(b[i])) << 24 |
               std::uint32_t(std::uint8_t(b[i + 1])) << 16 |
               std::uint32_t(std::uint8_t(b[i + 2])) << 8 | std::uint32_t(std::uint8_t(b[i + 3]));
    };
    EXPECT_EQ(b.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(b.substr(12, 4), "IHDR");
    EXPECT_EQ(u32(16), ancho);
    EXPECT_EQ(u32(20), alto);
    EXPECT_EQ(int(b[24]), 8); // bit depth
    EXPECT_EQ(int(b[25]), 6); // colour type: RGBA
    const std::vector<std::uint8_t> bytes(b.begin(), b.end());
    motor::Resultado<motor::png::Imagen> im = motor::png::decodificar(bytes);
    EXPECT_TRUE(im.ok());
    if (!im) return {};
    for (std::size_t i = 3; i < im->rgba.size(); i += 4)
        if (im->rgba[i] != 255) {
            ADD_FAILURE() << "pixel " << i / 4 << " is not opaque";
            break;
        }
    return std::move(im).valor();
}

// Mean colour of rows [desde, hasta).
glm::vec3 media_de_filas(const motor::png::Imagen& im, std::uint32_t desde, std::uint32_t hasta) {
    glm::dvec3 suma(0.0);
    for (std::uint32_t y = desde; y < hasta; ++y)
        for (std::uint32_t x = 0; x < im.ancho; ++x) {
            const std::uint8_t* p = &im.rgba[(std::size_t(y) * im.ancho + x) * 4];
            suma += glm::dvec3(p[0], p[1], p[2]);
        }
    return glm::vec3(suma / double(std::size_t(hasta - desde) * im.ancho));
}

TEST(Programa, CapturaDeLaAldea) {
    const fs::path d = carpeta("aldea");
    const Salida s = correr(d, {"--aldea=demo", "--captura=x.png", "--ancho=480", "--alto=300",
                                "--sinhierba", "--elev=5"});
    ASSERT_EQ(s.estado, 0) << s.error;
    EXPECT_EQ(s.error, "");

    const motor::png::Imagen im = png_rgba(d / "x.png", 480, 300);
    ASSERT_EQ(im.alto, 300u);
    // A low view: sky above, meadow below.
    const glm::vec3 cielo = media_de_filas(im, 0, 8), prado = media_de_filas(im, 292, 300);
    EXPECT_GT(cielo.b, cielo.r) << cielo.r << " " << cielo.g << " " << cielo.b;
    EXPECT_GT(prado.g, prado.r) << prado.r << " " << prado.g << " " << prado.b;
    EXPECT_GT(prado.g, prado.b) << prado.r << " " << prado.g << " " << prado.b;

    const std::vector<std::string> primera = que_empiezan(s, "x.png: ");
    ASSERT_EQ(primera.size(), 1u) << s.salida;
    const std::regex forma(std::string("x\\.png: 480×300, [0-9]+ piedras en [0-9]+ muros y [0-9]+ "
                                       "edificios, [0-9]+ pizarras, [0-9]+ maderas en [0-9]+ "
                                       "vallas \\(generar [0-9]+\\.[0-9]") +
                           "(s|ms|µs|ns), generar y subir [0-9]+(s|ms|µs|ns), total [0-9]+" +
                           "(s|ms|µs|ns)\\) con .+");
    EXPECT_TRUE(std::regex_match(primera[0], forma)) << primera[0];
    EXPECT_TRUE(primera[0].ends_with(") con " + descripcion_gpu())) << primera[0];
    const std::vector<std::string> puntos = que_empiezan(s, "puntos de control: ");
    ASSERT_EQ(puntos.size(), 1u);
    EXPECT_TRUE(std::regex_match(puntos[0],
                                 std::regex("puntos de control: muros \\[([0-9]+(, [0-9]+)*)?\\], "
                                            "edificios \\[([0-9]+(, [0-9]+)*)?\\]")))
        << puntos[0];
    for (const std::string& a : que_empiezan(s, "árboles: "))
        EXPECT_TRUE(std::regex_match(a, std::regex("árboles: [0-9]+, [0-9]+ tarjetas de hojas, "
                                                   "[0-9]+ triángulos de núcleo, [0-9]+ "
                                                   "triángulos de corteza")))
            << a;
    // The statistics come in their order, after the focus line.
    std::vector<std::string> orden;
    for (const std::string& l : s.lineas) orden.push_back(l.substr(0, l.find(':')));
    const auto en = [&](std::string_view p) {
        return std::find(orden.begin(), orden.end(), p) - orden.begin();
    };
    EXPECT_LT(en("foco"), en("x.png"));
    EXPECT_LT(en("x.png"), en("puntos de control"));
    EXPECT_TRUE(que_empiezan(s, "hierba:").empty());
}

TEST(Programa, CapturaConHierbaEnCarpetasNuevas) {
    const fs::path d = carpeta("hierba");
    // Looking down from close by: few grass tiles in view.
    const Salida s = correr(d, {"--captura=uno/dos/x.png", "--ancho=160", "--alto=100", "--elev=80",
                                "--dist=3", "--sin=desenfoque"});
    ASSERT_EQ(s.estado, 0) << s.error;
    EXPECT_EQ(s.error, "");
    EXPECT_TRUE(fs::is_directory(d / "uno" / "dos"));
    png_rgba(d / "uno" / "dos" / "x.png", 160, 100);

    EXPECT_TRUE(que_empiezan(s, "foco:").empty());
    EXPECT_TRUE(que_empiezan(s, "árboles:").empty());
    EXPECT_EQ(que_empiezan(s, "puntos de control: "),
              std::vector<std::string>{"puntos de control: muros [], edificios []"});
    const std::vector<std::string> hierba = que_empiezan(s, "hierba: ");
    ASSERT_EQ(hierba.size(), 1u) << s.salida;
    EXPECT_TRUE(std::regex_match(hierba[0],
                                 std::regex("hierba: [1-9][0-9]* teselas, [0-9]+ matas candidatas, "
                                            "[0-9]+ dibujadas: [0-9]+ briznas, [0-9]+ triángulos")))
        << hierba[0];
}

TEST(Programa, VistaPorDefectoOrbitaYMedida) {
    const fs::path d = carpeta("medida");
    const Salida s = correr(d, {"--captura=x.png", "--ancho=48", "--alto=30", "--sinhierba",
                                "--orbita=18", "--medir=1"});
    ASSERT_EQ(s.estado, 0) << s.error;
    EXPECT_EQ(s.error, "");
    png_rgba(d / "x.png", 48, 30);

    // The default view: the target is where the screen centre looks, so nothing refocuses, and
    // an orbit at the same distance keeps it.
    EXPECT_EQ(que_empiezan(s, "foco: "), std::vector<std::string>{"foco: nítido hasta 40 m"});
    EXPECT_EQ(que_empiezan(s, "órbita:"),
              std::vector<std::string>{"órbita: a 18.0 m del ojo, con la misma vista"});
    EXPECT_TRUE(que_empiezan(s, "hierba:").empty());
    const std::vector<std::string> medir = que_empiezan(s, "1 fotogramas");
    ASSERT_EQ(medir.size(), 1u) << s.salida;
    EXPECT_TRUE(std::regex_match(
        medir[0], std::regex("1 fotogramas de 48×30: [0-9]+\\.[0-9]{2} ms cada uno")))
        << medir[0];
    const std::vector<std::string> pasos = que_empiezan(s, "en la GPU, por paso (ms): ");
    ASSERT_EQ(pasos.size(), 1u) << s.salida;
    EXPECT_TRUE(std::regex_match(pasos[0], std::regex("en la GPU, por paso \\(ms\\): [a-z_]+ "
                                                      "[0-9]+\\.[0-9]{2}(, [a-z_]+ "
                                                      "[0-9]+\\.[0-9]{2})*")))
        << pasos[0];
    EXPECT_EQ(s.lineas.back(), pasos[0]);
}

TEST(Programa, ExportaYDespuesCaptura) {
    const fs::path d = carpeta("exportar");
    const Salida s = correr(
        d, {"--captura=x.png", "--exportar=e/x.glb", "--ancho=32", "--alto=20", "--sinhierba"});
    ASSERT_EQ(s.estado, 0) << s.error;
    EXPECT_EQ(s.error, "");
    ASSERT_FALSE(s.lineas.empty());
    EXPECT_TRUE(s.lineas[0].starts_with("e/x.glb: ")) << s.salida;
    EXPECT_EQ(que_empiezan(s, "e/x.glb: ").size(), 1u);
    EXPECT_EQ(leer(d / "e" / "x.glb").substr(0, 4), "glTF");
    png_rgba(d / "x.png", 32, 20);
}

// The scripted gestures report once, from the world the capture builds, in their fixed order
// whatever the command line's, the upload timed after the drag.
TEST(Programa, GestosGuionizadosEnExportYCaptura) {
    const fs::path d = carpeta("gestos");
    const Salida s = correr(d, {"--tejado=1,1", "--captura=x.png", "--exportar=x.glb",
                                "--arrastre=0,0,6,4", "--ancho=160", "--alto=100", "--sinhierba"});
    ASSERT_EQ(s.estado, 0) << s.error;
    const std::string arrastre = "arrastre: la casa, en el peor paso, se rehace en ";
    const std::string tejado = "tejado: propuesto en ";
    // In this order, other capture lines (view, focus) between them.
    const std::vector<std::string> en_orden{"x.glb: ", arrastre, tejado,
                                            "arrastre: subir a la GPU, ", "x.png: 160×100, "};
    std::size_t j = 0;
    for (const std::string& l : s.lineas)
        if (j < en_orden.size() && l.starts_with(en_orden[j])) ++j;
    EXPECT_EQ(j, en_orden.size()) << s.salida;
    EXPECT_EQ(que_empiezan(s, arrastre).size(), 1u) << s.salida;
    const std::vector<std::string> t = que_empiezan(s, tejado);
    ASSERT_EQ(t.size(), 1u) << s.salida;
    EXPECT_TRUE(t[0].ends_with("(None)")) << t[0];
    png_rgba(d / "x.png", 160, 100);
}

// The scripted undo reports before the export's line; with a capture too, only once.
TEST(Programa, DeshacerAntesDeExportar) {
    const fs::path d = carpeta("deshacer");
    const Salida s = correr(d, {"--aldea=demo", "--deshacer=1", "--exportar=a.glb"});
    ASSERT_EQ(s.estado, 0) << s.error;
    ASSERT_EQ(s.lineas.size(), 2u) << s.salida;
    EXPECT_EQ(s.lineas[0], "deshacer: no hay nada");
    EXPECT_TRUE(s.lineas[1].starts_with("a.glb: ")) << s.salida;

    const Salida dos = correr(d, {"--deshacer=1", "--exportar=b.glb", "--captura=x.png",
                                  "--ancho=16", "--alto=10", "--sinhierba"});
    ASSERT_EQ(dos.estado, 0) << dos.error;
    EXPECT_EQ(que_empiezan(dos, "deshacer: ").size(), 1u) << dos.salida;
}

// A failed export is told on the error stream, the capture asked for is still made, and the
// process ends with status 1.
TEST(Programa, UnaExportacionFallidaTerminaConUno) {
    for (const bool captura : {false, true}) {
        SCOPED_TRACE(captura);
        const fs::path d = carpeta("exportar_fallida");
        std::vector<std::string> args = {"--exportar=/proc/x.glb"};
        if (captura)
            args.insert(args.end(), {"--captura=x.png", "--ancho=32", "--alto=20", "--sinhierba"});
        const Salida s = correr(d, args);
        EXPECT_EQ(s.estado, 1);
        EXPECT_TRUE(s.error.starts_with("tarvel: no se ha podido exportar a /proc/x.glb: "))
            << s.error;
        EXPECT_EQ(std::count(s.error.begin(), s.error.end(), '\n'), 1) << s.error;
        if (captura) {
            png_rgba(d / "x.png", 32, 20);
            EXPECT_EQ(que_empiezan(s, "x.png: 32×20, ").size(), 1u) << s.salida;
        } else {
            EXPECT_EQ(s.salida, "");
        }
    }
}

TEST(Programa, FallosYRechazos) {
    struct Caso {
        std::vector<std::string> args;
        int estado;
        std::string error; // the whole standard error, or its start when it ends in "…"
    };
    const std::vector<Caso> casos = {
        {{"--sin=Bloom", "--captura=x.png"},
         2,
         "tarvel: no hay ningún efecto «Bloom» (hay gradacion, cielo, oclusion, rebote, bruma, "
         "bloom, desenfoque)\n"},
        {{"--captura=x.png", "--deshacer=1001"},
         2,
         "tarvel: --deshacer: como mucho 1000 pasos: «1001»\n"},
        {{"--captura=x.png", "--interfaz=0"}, 2, "tarvel: --interfaz …"},
        {{"--captura=x.png", "--ancho=0"}, 2, "tarvel: --ancho …"},
        {{"--captura=x.jpg", "--ancho=16", "--alto=10", "--sinhierba"},
         1,
         "no se ha podido guardar x.jpg: …"},
    };
    for (const Caso& c : casos) {
        std::string orden; // some cases have a single argument
        for (const std::string& a : c.args) orden += a + " ";
        SCOPED_TRACE(orden);
        const fs::path d = carpeta("rechazo");
        const Salida s = correr(d, c.args);
        EXPECT_EQ(s.estado, c.estado);
        if (c.error.ends_with("…")) {
            EXPECT_TRUE(s.error.starts_with(c.error.substr(0, c.error.size() - 3))) << s.error;
        } else {
            EXPECT_EQ(s.error, c.error);
        }
        EXPECT_FALSE(fs::exists(d / "x.png"));
        EXPECT_FALSE(fs::exists(d / "x.jpg"));
        if (c.estado == 2) {
            EXPECT_EQ(s.salida, "");
        }
    }
}

} // namespace
