// The program run end to end as a user runs it: exit status, standard output and error, and the
// files it writes. Each run works in a fresh folder of its own under the test's build folder.
#include "motor/gpu.hpp"
#include "motor/png.hpp"
#include "tarvel/mundo.hpp"
#include "tarvel/opciones.hpp"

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

// Export and capture each build their world and run the scripted gestures on it: every report
// is printed twice, in the gestures' fixed order whatever the command line's, the export's line
// between; the capture times the upload after the house drag (between two houses here).
TEST(Programa, GestosGuionizadosEnExportYCaptura) {
    const fs::path d = carpeta("gestos");
    const Salida s =
        correr(d, {"--tejado=1,1", "--captura=x.png", "--exportar=x.glb", "--corredor=arrastre",
                   "--arrastre=-35,0.5,-24,1", "--ancho=160", "--alto=100", "--sinhierba"});
    ASSERT_EQ(s.estado, 0) << s.error;
    const std::string arrastre = "arrastre: la casa, en el peor paso, se rehace en ";
    const std::string tejado = "tejado: propuesto en ";
    // In this order, other capture lines (view, focus) between them.
    const std::vector<std::string> en_orden{
        arrastre,          tejado, "x.glb: ", arrastre, tejado, "arrastre: subir a la GPU, ",
        "x.png: 160×100, "};
    std::size_t j = 0;
    for (const std::string& l : s.lineas)
        if (j < en_orden.size() && l.starts_with(en_orden[j])) ++j;
    EXPECT_EQ(j, en_orden.size()) << s.salida;
    EXPECT_EQ(que_empiezan(s, arrastre).size(), 2u) << s.salida;
    const std::vector<std::string> t = que_empiezan(s, tejado);
    ASSERT_EQ(t.size(), 2u) << s.salida;
    EXPECT_TRUE(t[0].ends_with("(None)")) << t[0];
    png_rgba(d / "x.png", 160, 100);
}

// A capture of a scene left with a stroke in progress names the tool in a title line first.
TEST(Programa, TituloDeUnTrazoEnCurso) {
    const fs::path d = carpeta("titulo");
    for (const bool arrastre : {true, false}) {
        SCOPED_TRACE(arrastre);
        const Salida s = correr(d, {arrastre ? "--unidos=arrastre" : "--unidos=", "--captura=x.png",
                                    "--ancho=160", "--alto=100", "--sinhierba"});
        ASSERT_EQ(s.estado, 0) << s.error;
        const std::vector<std::string> titulo = que_empiezan(s, "título: ");
        if (arrastre) {
            ASSERT_EQ(titulo.size(), 1u) << s.salida;
            EXPECT_TRUE(titulo[0].starts_with("título: Tarvel · Muro (1), trazo recto "
                                              "(Mayúsculas): tramos rectos que giran de 45 en 45°"))
                << titulo[0];
            continue;
        }
        EXPECT_TRUE(titulo.empty()) << s.salida;
        const std::vector<std::string> c = que_empiezan(s, "x.png: ");
        ASSERT_EQ(c.size(), 1u) << s.salida;
        EXPECT_NE(c[0].find(" en 2 muros y 1 edificios, "), std::string::npos) << c[0];
        EXPECT_NE(c[0].find(" en 1 vallas "), std::string::npos) << c[0];
    }
}

// The scripted undo reports before the export's line; with a capture too, once for each world.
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
    ASSERT_GE(dos.lineas.size(), 3u) << dos.salida;
    EXPECT_EQ(dos.lineas[0], "deshacer: no hay nada");
    EXPECT_TRUE(dos.lineas[1].starts_with("b.glb: ")) << dos.salida;
    EXPECT_EQ(dos.lineas[2], "deshacer: no hay nada");
    EXPECT_EQ(que_empiezan(dos, "deshacer: ").size(), 2u) << dos.salida;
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

// --- the interface drawn into captures ----------------------------------------------------------
// Every number below comes from the interface's look (sizes, offsets, colours), composited by
// hand over the same capture without the interface.

struct Rgb {
    int r = 0, g = 0, b = 0;
};

Rgb en(const motor::png::Imagen& im, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = &im.rgba[(std::size_t(y) * im.ancho + x) * 4];
    return {p[0], p[1], p[2]};
}

// A premultiplied colour (r, g, b, a) over `fondo`.
Rgb sobre(Rgb c, int a, Rgb fondo) {
    const auto m = [a](int v, int f) { return int(std::lround(v + f * (255.0 - a) / 255.0)); };
    return {m(c.r, fondo.r), m(c.g, fondo.g), m(c.b, fondo.b)};
}

void cerca(Rgb a, Rgb b, int tol, const std::string& que) {
    EXPECT_TRUE(std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol &&
                std::abs(a.b - b.b) <= tol)
        << que << ": (" << a.r << ", " << a.g << ", " << a.b << ") vs (" << b.r << ", " << b.g
        << ", " << b.b << ")";
}

// The darkest channel value in a box.
int mas_oscuro(const motor::png::Imagen& im, std::uint32_t x0, std::uint32_t y0, std::uint32_t n) {
    int m = 255;
    for (std::uint32_t y = y0; y < y0 + n; ++y)
        for (std::uint32_t x = x0; x < x0 + n; ++x) {
            const Rgb p = en(im, x, y);
            m = std::min({m, p.r, p.g, p.b});
        }
    return m;
}

const Rgb RELLENO{231, 230, 228}; // alpha 236: bar, card
constexpr int A_RELLENO = 236;

// Captures of one scene with and without the interface (`args` plus the common options).
std::pair<motor::png::Imagen, motor::png::Imagen>
con_y_sin(const std::string& nombre, std::vector<std::string> args, const std::string& interfaz) {
    const fs::path d = carpeta(nombre);
    for (const char* a : {"--ancho=480", "--alto=300", "--sinhierba"}) args.emplace_back(a);
    std::vector<std::string> sin = args, con = args;
    sin.emplace_back("--captura=sin.png");
    con.emplace_back("--captura=con.png");
    con.push_back(interfaz);
    const Salida a = correr(d, sin), b = correr(d, con);
    EXPECT_EQ(a.estado, 0) << a.error;
    EXPECT_EQ(b.estado, 0) << b.error;
    EXPECT_EQ(b.error, "");
    // The interface reads and writes no file of its own.
    std::vector<std::string> ficheros;
    for (const auto& e : fs::directory_iterator(d)) ficheros.push_back(e.path().filename());
    std::sort(ficheros.begin(), ficheros.end());
    EXPECT_EQ(ficheros,
              (std::vector<std::string>{"con.png", "error.txt", "salida.txt", "sin.png"}));
    return {png_rgba(d / "sin.png", 480, 300), png_rgba(d / "con.png", 480, 300)};
}

// The bar in 480 × 300: row W = 448 − 121 = 327, bar 327 + 117 = 444 wide and 66 high, bottom
// centre 16 px above the screen's: x 18 … 462, y 218 … 284. Row cells from x 24, 68 apart; the
// separator at 355 … 360; undo at 364, redo at 412. The empty world has the wall tool, and the
// capture draws the interface of the world as built (only the window opens with the pointer).
TEST(Programa, InterfazEnLaCaptura) {
    const auto [sin, con] = con_y_sin("interfaz", {}, "--interfaz");
    ASSERT_EQ(con.alto, 300u);
    ASSERT_EQ(sin.alto, 300u);
    // Far above the bar (beyond its 40 px shadow) nothing changed.
    for (std::uint32_t y = 0; y < 150; y += 7)
        for (std::uint32_t x = 0; x < 480; x += 5) cerca(en(con, x, y), en(sin, x, y), 0, "sky");
    const auto relleno = [&](std::uint32_t x, std::uint32_t y) {
        return sobre(RELLENO, A_RELLENO, en(sin, x, y));
    };
    // The fill in the margins.
    cerca(en(con, 21, 251), relleno(21, 251), 2, "left margin");
    cerca(en(con, 458, 251), relleno(458, 251), 2, "right margin");
    cerca(en(con, 240, 220), relleno(240, 220), 2, "top margin");
    // The outline (0, 0, 0, 20) on the bar's first column.
    cerca(en(con, 18, 251), sobre({0, 0, 0}, 20, relleno(18, 251)), 3, "outline");
    // The shadow 6 px left of the bar: offset (0, 10), blur 40, alpha 34 · (20 − 6) / 40.
    cerca(en(con, 12, 251), sobre({0, 0, 0}, 12, en(sin, 12, 251)), 2, "shadow");
    // The separator: 1 px (0, 0, 0, 20) in its middle column.
    cerca(en(con, 357, 251), sobre({0, 0, 0}, 20, relleno(357, 251)), 3, "separator");
    // The chosen cell (the wall, cell 1): (236, 236, 236, 236) over the bar; cell 0 is not.
    cerca(en(con, 124, 227), sobre({236, 236, 236}, 236, relleno(124, 227)), 3, "chosen cell");
    cerca(en(con, 56, 227), relleno(56, 227), 2, "cell 0 unchosen");
    // Icons 22 px, 8 px below each cell's top (y 232): strong (28) for the chosen tool, quiet
    // (104) for the others, (0, 0, 0, 50) for the disabled history buttons (strokes that cross
    // compound the alpha).
    EXPECT_NEAR(mas_oscuro(con, 24 + 68 + 21, 232, 22), 28, 14);
    for (int k : {0, 2, 3}) EXPECT_NEAR(mas_oscuro(con, 24 + 68 * k + 21, 232, 22), 104, 10) << k;
    for (const std::uint32_t x : {364u + 11, 412u + 11}) {
        const int m = mas_oscuro(con, x, 251 - 11, 22);
        EXPECT_GE(m, 150) << x;
        EXPECT_LE(m, 215) << x;
    }
    // The row overflows: its right end (x 351) fades into the bar fill, drawn over the bar.
    cerca(en(con, 350, 240), sobre(RELLENO, A_RELLENO, relleno(350, 240)), 3, "right fade");
}

// At scale 2 the same layout in a 240 × 150 logical screen: W 87, the bar 204 × 66 at logical
// (18, 68), physical (36, 136) … (444, 268); the row shows one and a half cells and fades. The
// chosen tool (the wall, cell 1) lies beyond the row's end.
TEST(Programa, InterfazAEscalaDos) {
    const auto [sin, con] = con_y_sin("interfaz2", {}, "--interfaz=2");
    ASSERT_EQ(con.alto, 300u);
    const auto relleno = [&](std::uint32_t x, std::uint32_t y) {
        return sobre(RELLENO, A_RELLENO, en(sin, x, y));
    };
    cerca(en(con, 42, 202), relleno(42, 202), 2, "left margin");
    cerca(en(con, 438, 202), relleno(438, 202), 2, "right margin");
    // The outline is 2 physical px on logical column 18: physical 37 lies wholly inside it.
    cerca(en(con, 37, 202), sobre({0, 0, 0}, 20, relleno(37, 202)), 3, "outline");
    cerca(en(con, 35, 130), en(sin, 35, 130), 12, "outside, shadow at most");
    // The pointer's icon, quiet, at logical (45, 82), 44 physical px.
    EXPECT_NEAR(mas_oscuro(con, 90, 164, 44), 104, 10);
    // The row ends at logical 111 (physical 222), fading into the fill; the separator's line
    // (logical column 117, in the cell 115 … 120) is two physical columns.
    cerca(en(con, 221, 180), sobre(RELLENO, A_RELLENO, relleno(221, 180)), 3, "right fade");
    for (const std::uint32_t x : {234u, 235u})
        cerca(en(con, x, 202), sobre({0, 0, 0}, 20, relleno(x, 202)), 3, "separator");
}

// The rows the options' world offers, read from the world itself.
std::vector<tarvel::mundo::Fila> filas_de(std::string_view escena) {
    const std::vector<std::string_view> args{"tarvel", escena};
    tarvel::Lectura l = tarvel::Opciones::leer(args);
    EXPECT_TRUE(std::holds_alternative<tarvel::Opciones>(l));
    std::ostringstream callado;
    return std::get<tarvel::Opciones>(l).mundo(callado).muestras();
}

// The card: 14 + 84 + 36 n + 10 wide, 8 + 36 rows + 8 high, bottom centre 92 px above the screen's;
// cell k of row r at (x0 + 98 + 36 k, y0 + 8 + 36 r), discs of radius 13 in the option's colour
// (truncated to 8 bits), the chosen one ringed at radius 17 in (28, 28, 30).
TEST(Programa, InterfazConMuestras) {
    const std::vector<tarvel::mundo::Fila> filas = filas_de("--colores=edificio");
    ASSERT_EQ(filas.size(), 5u);
    const auto [sin, con] = con_y_sin("muestras", {"--colores=edificio"}, "--interfaz");
    ASSERT_EQ(con.alto, 300u);
    std::size_t n = 0;
    for (const tarvel::mundo::Fila& f : filas) n = std::max(n, f.opciones.size());
    const int ancho = 14 + 84 + 36 * int(n) + 10, alto = 16 + 36 * int(filas.size());
    const int x0 = 240 - ancho / 2, y1 = 300 - 92, y0 = y1 - alto;
    ASSERT_GE(y0, 0);
    const auto relleno = [&](int x, int y) { return sobre(RELLENO, A_RELLENO, en(sin, x, y)); };
    cerca(en(con, x0 + 5, y0 + alto / 2), relleno(x0 + 5, y0 + alto / 2), 2, "left margin");
    cerca(en(con, x0 + ancho - 4, y0 + alto / 2), relleno(x0 + ancho - 4, y0 + alto / 2), 2,
          "right margin");
    cerca(en(con, x0, y0 + alto / 2), sobre({0, 0, 0}, 20, relleno(x0, y0 + alto / 2)), 3,
          "outline");
    const auto canal = [](float v) { return int(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    for (std::size_t r = 0; r < filas.size(); ++r) {
        const tarvel::mundo::Fila& f = filas[r];
        const bool cubiertos = f.objetivo.tipo == tarvel::mundo::Ajuste::Tipo::Punta ||
                               f.objetivo.tipo == tarvel::mundo::Ajuste::Tipo::Remate;
        for (std::size_t k = 0; k < f.opciones.size(); ++k) {
            const int cx = x0 + 98 + 36 * int(k) + 18, cy = y0 + 8 + 36 * int(r) + 18;
            const std::string que = std::string(f.nombre) + " " + std::to_string(k);
            // Overlay icons cover the middle of these; 9 px left of it the disc is plain.
            const glm::vec3 c = f.opciones[k].color;
            const Rgb esperado{canal(c.x), canal(c.y), canal(c.z)};
            if (!cubiertos && !(f.objetivo.tipo == tarvel::mundo::Ajuste::Tipo::Revoco && k == 6))
                cerca(en(con, cx, cy), esperado, 0, que);
            cerca(en(con, cx - 9, cy), esperado, 1, que + " left");
            const Rgb anillo = en(con, cx, cy - 17);
            if (k == f.elegida) {
                cerca(anillo, {28, 28, 30}, 14, que + " ring");
            } else {
                EXPECT_GT(anillo.r, 150) << que;
            }
        }
    }
}

// A window's size row: four drawings, the glass (214, 208, 222) inside each leaf.
TEST(Programa, InterfazConTamanosDeVentana) {
    const std::vector<tarvel::mundo::Fila> filas = filas_de("--colores=demo");
    ASSERT_EQ(filas.size(), 2u);
    ASSERT_EQ(filas[1].objetivo.tipo, tarvel::mundo::Ajuste::Tipo::Puerta);
    ASSERT_FALSE(filas[1].de_puerta);
    const auto [sin, con] = con_y_sin("ventanas", {"--colores=demo"}, "--interfaz");
    ASSERT_EQ(con.alto, 300u);
    std::size_t n = 0;
    for (const tarvel::mundo::Fila& f : filas) n = std::max(n, f.opciones.size());
    const int ancho = 14 + 84 + 36 * int(n) + 10, alto = 16 + 72;
    const int x0 = 240 - ancho / 2, y0 = 300 - 92 - alto;
    for (std::size_t k = 0; k < filas[1].opciones.size(); ++k) {
        const int cx = x0 + 98 + 36 * int(k) + 18, cy = y0 + 8 + 36 + 18;
        const bool no =
            std::find(filas[1].extra.begin(), filas[1].extra.end(), k) != filas[1].extra.end();
        if (!no) cerca(en(con, cx - 4, cy + 3), {214, 208, 222}, 1, "glass " + std::to_string(k));
    }
}

} // namespace
