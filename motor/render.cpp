// Renderer set-up: the light and effect switches, shader assembly, the long-lived GPU objects and
// the pipelines (built from one table, their shader entries compiled in parallel).
#include "motor/render.hpp"

#include "motor/disposiciones.hpp"
#include "motor/hilos.hpp"
#include "motor/render_tabla.hpp"
#include "motor/textos_glsl.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <exception>
#include <mutex>
#include <thread>
#include <tuple>

namespace motor::render {

namespace {

using namespace gpu;
using namespace tabla;

// --- the frame block's GLSL declaration, read at compile time ------------------------------------

constexpr bool es_espacio(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The std140 offsets of the fields of the first block in `texto` (types mat4, vec4, uvec4 and
// arrays of them); a field of any other type stops compilation.
constexpr std::array<CampoMarco, CAMPOS_MARCO.size()> campos_std140(std::string_view texto) {
    // Offsets are filled in the order the fields appear, one slot per field.
    std::array<CampoMarco, CAMPOS_MARCO.size()> salida{};
    std::size_t i = texto.find("BloqueMarco {");
    if (i == std::string_view::npos) throw "no está el bloque del marco";
    // Parsing starts just after the block's opening brace.
    i = texto.find('{', i) + 1;
    std::uint32_t desplazamiento = 0;
    std::size_t campo = 0;
    while (true) {
        while (i < texto.size() && es_espacio(texto[i])) ++i;
        if (i >= texto.size()) throw "bloque sin cerrar";
        if (texto[i] == '}') break;
        // The type runs to the next space and the name from there to the ';', so "mat4 vista;"
        // gives type "mat4" and name "vista".
        const std::size_t fin_tipo = texto.find(' ', i);
        const std::string_view tipo = texto.substr(i, fin_tipo - i);
        const std::size_t fin = texto.find(';', fin_tipo);
        const std::string_view nombre = texto.substr(fin_tipo + 1, fin - fin_tipo - 1);
        std::uint32_t tamano = 0;
        if (tipo == "mat4") {
            tamano = 64;
        } else if (tipo == "vec4" || tipo == "uvec4") {
            tamano = 16;
        } else {
            throw "tipo que el marco no lleva";
        }
        std::uint32_t cuantos = 1;
        std::string_view solo = nombre;
        if (const std::size_t corchete = nombre.find('['); corchete != std::string_view::npos) {
            solo = nombre.substr(0, corchete);
            cuantos = 0;
            // Reads the decimal count between the brackets: "x[12]" gives 1 × 10 + 2 = 12.
            for (std::size_t k = corchete + 1; nombre[k] != ']'; ++k)
                cuantos = cuantos * 10 + std::uint32_t(nombre[k] - '0');
        }
        if (campo >= salida.size()) throw "demasiados campos";
        // Rounds up to 16 bytes, the std140 alignment of these types and their arrays. For
        // example, mat4 a; vec4 b[3]; uvec4 c; gives offsets 0, 64 and 112, and a total of 128.
        desplazamiento = (desplazamiento + 15u) / 16u * 16u;
        salida[campo++] = {solo, desplazamiento};
        desplazamiento += tamano * cuantos;
        i = fin + 1;
    }
    // The text must declare exactly as many fields as CAMPOS_MARCO, and its total size must be
    // sizeof(Marco).
    if (campo != salida.size() || desplazamiento != sizeof(Marco))
        throw "el marco no mide lo que Marco";
    return salida;
}

// Checks at compile time that the offsets parsed from the GLSL text match the C++ table, field by
// field.
static_assert(campos_std140(textos::MARCO) == CAMPOS_MARCO,
              "Marco and sombreadores/marco.glsl disagree");

// Runs hacer(0 … n − 1) on the program's bounded threads; each index once, results by index, so
// nothing depends on scheduling. The first failure by index is rethrown after every thread ends.
template <typename F>
void en_paralelo(std::size_t n, F&& hacer) {
    hilos::cada(n, hacer, nullptr);
}

// Creates every entry's module from its build-time SPIR-V (compiling the text of any entry the
// build did not compile).
std::map<Entrada, Modulo> compilar(const Dispositivo& d,
                                   const std::map<std::string, std::string>& textos,
                                   const std::vector<Entrada>& entradas) {
    // Each job writes only its own slot, so no lock is needed; the map is built afterwards on this
    // thread.
    std::vector<Modulo> hechos(entradas.size());
    en_paralelo(entradas.size(), [&](std::size_t k) {
        const Entrada& e = entradas[k];
        DescripcionModulo dm{e.modulo, e.etapa, {}, e.entrada, {}};
        // Scans every build-time result for this module, entry and stage; if several match, the
        // last one is kept.
        for (const Compilado& c : compilados()) {
            if (c.modulo == e.modulo && c.entrada == e.entrada && c.etapa == e.etapa)
                dm.spirv = c.palabras;
        }
        // Without build-time SPIR-V the entry is compiled from its module's text; textos.at throws
        // if that module has no text.
        if (dm.spirv.empty()) dm.codigo = codigo_para(textos.at(e.modulo), e.etapa);
        hechos[k] = d.crear_modulo(dm);
    });
    std::map<Entrada, Modulo> salida;
    // Entries and modules pair up by index.
    for (std::size_t k = 0; k < entradas.size(); ++k) salida.emplace(entradas[k], hechos[k]);
    return salida;
}

} // namespace

// --- light and effects ---------------------------------------------------------------------------

Luz Luz::configurada() {
    return {{-0.5510462f, 0.6427876f, 0.5321392f},
            {4.0f, 3.68f, 2.96f},
            {0.247f, 0.325f, 0.598f},
            {0.189f, 0.171f, 0.135f},
            {0.0f, 0.32f, 1.1f},
            {0.62f, 0.92f, 1.32f},
            1.0f,
            {0.9f, 0.44f},
            0.22f};
}

Luz Luz::fija() {
    // The fixed light takes its wind direction and strength from the configured light, so the two
    // share the same wind.
    const Luz c = configurada();
    return {{-0.5519352f, 0.6422518f, 0.53186476f},
            {2.7f, 2.511f, 2.214f},
            {0.52f, 0.66f, 0.86f},
            {0.189f, 0.171f, 0.135f},
            {0.442f, 0.561f, 0.731f},
            {0.702f, 0.891f, 1.161f},
            1.0f,
            c.viento_direccion,
            c.viento_fuerza};
}

// --- helpers -------------------------------------------------------------------------------------

Vista textura_de(const Gpu& gpu, std::string etiqueta, std::uint32_t ancho, std::uint32_t alto,
                 Formato formato, std::uint32_t muestras, Bits<UsoTextura> uso) {
    // A single-layer, single-level texture, returned as its default view.
    return gpu.dispositivo
        .crear_textura({std::move(etiqueta), {ancho, alto, 1}, 1, muestras, formato, uso, {}})
        .crear_vista();
}

Grupo grupo_marco(const Dispositivo& d, const FormaGrupo& forma, const Bufer& marco,
                  const Vista& sombra, const Muestreador& comparar, const Textura& mascara,
                  const Muestreador& muestreo, const Vista& oclusion, const Bufer& teselas) {
    // Bindings 0 to 6 must match the entries of the "marco" layout made in nuevo; the mask gets a
    // new view on each call.
    return d.crear_grupo({"marco",
                          forma,
                          {{0, TramoBufer{marco}},
                           {1, sombra},
                           {2, comparar},
                           {3, mascara.crear_vista()},
                           {4, muestreo},
                           {5, oclusion},
                           {6, TramoBufer{teselas}}}});
}

TuboRender tubo_pantalla(const Dispositivo& d, const std::string& etiqueta,
                         const std::vector<FormaGrupo>& formas, const Modulo& vs, const Modulo& fs,
                         Formato formato, bool sumar) {
    // A pipeline for a full-screen pass: no culling, no depth state, and one colour target with
    // additive blending only when sumar is set.
    DescripcionTuboRender t;
    t.etiqueta = etiqueta;
    t.forma = d.crear_forma_tubo({etiqueta, formas});
    t.vertice = vs;
    t.fragmento = fs;
    t.recortar = Cara::Ninguna;
    t.destinos = {{formato, sumar ? std::optional<Mezcla>(MEZCLA_SUMA) : std::nullopt}};
    return d.crear_tubo_render(t);
}

// --- set-up --------------------------------------------------------------------------------------

Renderizador Renderizador::nuevo(const Gpu& gpu, Formato salida, Depuracion depurar) {
    const Dispositivo& d = gpu.dispositivo;
    Renderizador r;
    r.formato_salida = salida;

    // 1. The frame block.
    r.marco = d.crear_bufer({"marco", sizeof(Marco), UsoBufer::Uniforme | UsoBufer::CopiaDestino});

    // Looking for back faces turns the coarse copies off, whatever was asked for.
    r.copias_gruesas = depurar.copias_gruesas && !depurar.caras_traseras;
    r.sombras_recortadas = depurar.recuadros_sombra;

    // 2. The shadow map: one 2D-array view for the scene, one 2D view per cascade.
    const std::uint32_t lado = std::clamp(depurar.lado_sombra, 256u, LADO_SOMBRA);
    r.sombras.texeles = static_cast<float>(lado);
    // Not zero-filled: a layer's shadow pass clears the rectangle its casters need, the scene
    // reads nothing outside it, and every slot starts empty, so the first frame sets all five
    // rectangles before the scene samples them. Texels never cleared are never touched at all.
    r.sombra = d.crear_textura({"sombra",
                                {lado, lado, 5},
                                1,
                                1,
                                FORMATO_SOMBRA,
                                UsoTextura::Dibujo | UsoTextura::Muestreo,
                                {},
                                false});
    // The scene samples all five layers through one array view, while each cascade renders into
    // its own single-layer 2D view.
    r.sombra_vista = r.sombra.crear_vista({"sombra", Formato::Indefinido, Dimension::D2Array});
    for (std::uint32_t i = 0; i < 5; ++i)
        r.sombra_capas[i] =
            r.sombra.crear_vista({"sombra", Formato::Indefinido, Dimension::D2, 0, 0, i, 1});
    // Not zero-filled: the scene reads only tiles its layer's last drawing reduced (a lookup's
    // tiles lie under the rectangle it reads within, which was reduced whole), so pages are
    // touched only as the layers' rectangles reach them.
    const std::uint32_t teselas = teselas_sombra(lado);
    // The size is five layers × teselas² tiles × two floats, computed in 64 bits so the product
    // cannot wrap in 32-bit arithmetic.
    r.sombra_teselas =
        d.crear_bufer({"sombra_teselas", std::uint64_t{5} * teselas * teselas * 2 * sizeof(float),
                       UsoBufer::Almacen | UsoBufer::CopiaDestino, false});

    // 3. Samplers and placeholders.
    DescripcionMuestreador m;
    // One description serves two samplers: first the shadow sampler, linear with a less-or-equal
    // comparison, then the ground sampler with the comparison removed, so the reset must come
    // after the first creation.
    m.etiqueta = "sombra";
    m.ampliar = m.reducir = Filtro::Lineal;
    m.comparar = Comparacion::MenorIgual;
    r.muestreo_sombra = d.crear_muestreador(m);
    m.etiqueta = "suelo";
    m.comparar.reset();
    r.muestreo_suelo = d.crear_muestreador(m);
    // These 1 × 1 placeholders let the "marco" group be built before any ground mask or occlusion
    // texture exists.
    r.mascara_vacia = d.crear_textura({"mascara_suelo",
                                       {1, 1, 1},
                                       1,
                                       1,
                                       Formato::Rg8Unorm,
                                       UsoTextura::CopiaDestino | UsoTextura::Muestreo,
                                       {}});
    r.oclusion_vacia = d.crear_textura(
        {"oclusion_vacia", {1, 1, 1}, 1, 1, Formato::Rg16Float, UsoTextura::Muestreo, {}});
    r.oclusion_vista = r.oclusion_vacia.crear_vista();

    // 4. The "marco" layout and group.
    r.forma_marco = d.crear_forma_grupo(
        {"marco",
         {{0, TODAS_LAS_ETAPAS, Recurso::Uniforme},
          {1, TODAS_LAS_ETAPAS, Recurso::Textura, Muestra::Profundidad, Dimension::D2Array},
          {2, TODAS_LAS_ETAPAS, Recurso::MuestreadorComparacion},
          {3, TODAS_LAS_ETAPAS, Recurso::Textura, Muestra::Flotante},
          {4, TODAS_LAS_ETAPAS, Recurso::Muestreador},
          {5, TODAS_LAS_ETAPAS, Recurso::Textura, Muestra::Flotante},
          {6, TODAS_LAS_ETAPAS, Recurso::AlmacenLectura}}});
    r.grupo_marco =
        render::grupo_marco(d, r.forma_marco, r.marco, r.sombra_vista, r.muestreo_sombra,
                            r.mascara_vacia, r.muestreo_suelo, r.oclusion_vista, r.sombra_teselas);

    // The shadow layers' tile reduction: per layer its block, the layers (depth read as float),
    // the tiles and a sampler for gathering texels.
    const Muestreador cercano = d.crear_muestreador({"sombra_reducir"});
    r.forma_reducir = d.crear_forma_grupo(
        {"sombra_reducir",
         {{0, Etapa::Calculo, Recurso::Uniforme},
          {1, Etapa::Calculo, Recurso::Textura, Muestra::FlotanteSinFiltro, Dimension::D2Array},
          {2, Etapa::Calculo, Recurso::Almacen},
          {3, Etapa::Calculo, Recurso::MuestreadorSinFiltro}}});
    // One 32-byte block per layer; every group binds the same shadow array view and the same tile
    // buffer.
    for (std::size_t i = 0; i < 5; ++i) {
        r.bloques_reducir[i] =
            d.crear_bufer({"sombra_reducir", 32, UsoBufer::Uniforme | UsoBufer::CopiaDestino});
        r.grupos_reducir[i] = d.crear_grupo({"sombra_reducir",
                                             r.forma_reducir,
                                             {{0, TramoBufer{r.bloques_reducir[i]}},
                                              {1, r.sombra_vista},
                                              {2, TramoBufer{r.sombra_teselas}},
                                              {3, cercano}}});
    }

    // 5. The five shadow-pass copies of the frame block.
    r.forma_marco_sombra =
        d.crear_forma_grupo({"marco_sombra", {{0, Etapa::Vertice, Recurso::Uniforme}}});
    // Each shadow pass binds its own copy of the frame block, read only by the vertex stage.
    for (std::size_t i = 0; i < 5; ++i) {
        r.marcos_sombra[i] = d.crear_bufer(
            {"marco_sombra", sizeof(Marco), UsoBufer::Uniforme | UsoBufer::CopiaDestino});
        r.grupos_sombra[i] = d.crear_grupo(
            {"marco_sombra", r.forma_marco_sombra, {{0, TramoBufer{r.marcos_sombra[i]}}}});
    }

    // 6. Pipeline layouts.
    r.forma_sombra = d.crear_forma_tubo({"sombra", {r.forma_marco_sombra}});
    r.forma_escena = d.crear_forma_tubo({"escena", {r.forma_marco}});
    r.forma_detalle = d.crear_forma_grupo(
        {"detalle",
         {{0, Etapa::Fragmento, Recurso::Textura, Muestra::Flotante, Dimension::D2Array},
          {1, Etapa::Fragmento, Recurso::Muestreador}}});
    r.forma_detalle_tubo = d.crear_forma_tubo({"detalle", {r.forma_marco, r.forma_detalle}});
    r.forma_hojas = d.crear_forma_grupo(
        {"hojas",
         {{0, Etapa::Fragmento, Recurso::Textura}, {1, Etapa::Fragmento, Recurso::Muestreador}}});

    // 7. Scene and full-screen modules: every entry the tables name, compiled at build time.
    const std::map<std::string, std::string> textos = textos_de_modulos();
    std::vector<Entrada> entradas = entradas_de_modulos();
    // Back-face variants are left out unless that debug mode is on, so they are never compiled.
    if (!depurar.caras_traseras)
        std::erase_if(entradas, [](const Entrada& e) { return e.modulo.ends_with("+caras"); });
    const std::map<Entrada, Modulo> modulos = compilar(d, textos, entradas);
    // Picks the back-face variant of a fragment module when asked, and otherwise the plain module.
    const auto fragmento = [&](const char* modulo, const char* entrada, bool caras) {
        return modulos.at({caras ? variante_caras(modulo) : modulo, entrada, Etapa::Fragmento});
    };

    constexpr std::size_t FILAS = std::size(TUBOS);
    std::vector<DescripcionTuboRender> descripciones(FILAS);
    for (std::size_t k = 0; k < FILAS; ++k) {
        const FilaTubo& f = TUBOS[k];
        DescripcionTuboRender& t = descripciones[k];
        t.etiqueta = f.etiqueta;
        // Any row that is neither Escena nor Detalle gets the shadow layout.
        t.forma = f.forma == Forma::Escena    ? r.forma_escena
                  : f.forma == Forma::Detalle ? r.forma_detalle_tubo
                                              : r.forma_sombra;
        t.vertice = modulos.at({f.modulo, f.vs, Etapa::Vertice});
        // A row takes no vertex buffers, the vertex layout alone, or the vertex layout followed by
        // the instance layout (VI).
        if (f.buferes != Buferes::Ninguno) t.buferes.push_back(disposicion_vertice());
        if (f.buferes == Buferes::VI) t.buferes.push_back(disposicion_instancia());
        // Looking for back faces, nothing opaque is culled (the pre-pass included, so that the
        // occlusion and the focus see what the scene draws).
        const Cara recortar = depurar.caras_traseras && f.escribir ? Cara::Ninguna : Cara::Trasera;
        switch (f.destino) {
        case Destino::Escena:
            t.recortar = recortar;
            t.profundidad = EstadoProfundidad{FORMATO_PROFUNDIDAD, f.escribir, f.comparar};
            // Only scene rows render multisampled; the pre-pass writes normals without a sample
            // count set here.
            t.muestras = MUESTRAS_ESCENA;
            t.destinos = {{FORMATO_HDR, f.fundir == Fundir::Premultiplicada
                                            ? std::optional<Mezcla>(MEZCLA_PREMULTIPLICADA)
                                            : std::nullopt}};
            break;
        case Destino::Previo:
            t.recortar = recortar;
            t.profundidad = EstadoProfundidad{FORMATO_PROFUNDIDAD, f.escribir, f.comparar};
            t.destinos = {{FORMATO_NORMALES}};
            break;
        case Destino::Sombra:
            t.recortar = Cara::Ninguna;
            // Shadow rows set only depth state and add no colour target here.
            t.profundidad = EstadoProfundidad{FORMATO_SOMBRA, f.escribir, f.comparar};
            break;
        }
        // Rows without a fragment entry keep no fragment module.
        if (f.fs) t.fragmento = fragmento(f.modulo, f.fs, depurar.caras_traseras && marca_caras(f));
    }

    // 8 and 11. The full-screen passes' layouts, the "ajustes" block and their pipelines.
    const auto textura = [](std::uint32_t enlace, Muestra m) {
        return EntradaForma{enlace, Etapa::Fragmento, Recurso::Textura, m};
    };
    const auto uniforme = [](std::uint32_t enlace) {
        return EntradaForma{enlace, Etapa::Fragmento, Recurso::Uniforme};
    };
    const EntradaForma muestreador{0, Etapa::Fragmento, Recurso::Muestreador};
    // Copies an entry with a different binding number, e.g. the shared sampler at binding 1 or 3.
    const auto con = [](EntradaForma e, std::uint32_t enlace) {
        e.enlace = enlace;
        return e;
    };
    FormasPantalla& fp = r.formas;
    fp.oclusion = d.crear_forma_grupo(
        {"oclusion",
         {uniforme(0), textura(1, Muestra::Profundidad), textura(2, Muestra::FlotanteSinFiltro)}});
    fp.oclusion_borrar =
        d.crear_forma_grupo({"oclusion_borrar", {textura(0, Muestra::FlotanteSinFiltro)}});
    fp.bloom = d.crear_forma_grupo({"bloom", {textura(0, Muestra::Flotante), con(muestreador, 1)}});
    fp.desenfoque = d.crear_forma_grupo({"desenfoque",
                                         {uniforme(0), textura(1, Muestra::Profundidad),
                                          textura(2, Muestra::Flotante), con(muestreador, 3)}});
    fp.desenfoque_preparado =
        d.crear_forma_grupo({"desenfoque_preparado", {textura(0, Muestra::FlotanteSinFiltro)}});
    fp.tonemap = d.crear_forma_grupo(
        {"tonemap",
         {textura(0, Muestra::FlotanteSinFiltro), uniforme(1), textura(2, Muestra::Flotante),
          con(muestreador, 3), textura(4, Muestra::Flotante)}});
    r.ajustes =
        d.crear_bufer({"ajustes", sizeof(Ajustes), UsoBufer::Uniforme | UsoBufer::CopiaDestino});
    // Maps a table's group kind to its layout; Tonemap, and any value not listed, falls through to
    // the tonemap layout.
    const auto forma_de = [&](Grupos g) {
        switch (g) {
        case Grupos::Oclusion:
            return fp.oclusion;
        case Grupos::OclusionBorrar:
            return fp.oclusion_borrar;
        case Grupos::Bloom:
            return fp.bloom;
        case Grupos::Desenfoque:
            return fp.desenfoque;
        case Grupos::DesenfoquePreparado:
            return fp.desenfoque_preparado;
        case Grupos::Tonemap:
            break;
        }
        return fp.tonemap;
    };

    // Every pipeline at once: the trees' (which split further) and the grass's first, as they
    // take longest, then the shadow reduction and the tables' rows. Each job writes its own fields.
    constexpr std::size_t PANTALLA = std::size(PANTALLAS);
    // Job numbers: 0 trees, 1 grass, 2 shadow reduction, then 3 to 2 + FILAS the table rows, and
    // after them the screen passes, so j = 3 + FILAS is PANTALLAS[0]. The modules and descriptions
    // are only read here, and each job writes a different field.
    en_paralelo(3 + FILAS + PANTALLA, [&](std::size_t j) {
        if (j == 0) {
            r.tubos_arboles = arboles::TubosArboles::nuevos(
                d, r.forma_marco, r.forma_marco_sombra, r.forma_detalle, r.forma_hojas,
                [&](const char* modulo, const char* entrada, Etapa etapa) {
                    return modulos.at({modulo, entrada, etapa});
                });
            return;
        }
        if (j == 1) {
            r.tubos_hierba = hierba::TubosHierba::nuevos(
                d, r.forma_marco, modulos.at({"hierba_matas", "calcular", Etapa::Calculo}),
                modulos.at({"hierba_matas", "contar", Etapa::Calculo}),
                modulos.at({"hierba_matas", "sumar", Etapa::Calculo}),
                modulos.at({"hierba", "vs_hierba", Etapa::Vertice}),
                modulos.at({"hierba", "fs_hierba", Etapa::Fragmento}));
            return;
        }
        if (j == 2) {
            r.reducir_sombra = d.crear_tubo_calculo(
                {"sombra_reducir", d.crear_forma_tubo({"sombra_reducir", {r.forma_reducir}}),
                 modulos.at({"sombra_reducir", "reducir", Etapa::Calculo})});
            return;
        }
        const std::size_t k = j - 3;
        if (k < FILAS) {
            // The row names, as a pointer to member, which field of r.tubos receives its pipeline.
            r.tubos.*(TUBOS[k].campo) = d.crear_tubo_render(descripciones[k]);
            return;
        }
        const FilaPantalla& f = PANTALLAS[k - FILAS];
        std::vector<FormaGrupo> formas;
        for (Grupos g : f.grupos) formas.push_back(forma_de(g));
        // Only screen passes that draw into the output format (Formato::Indefinido in the table)
        // take the back-face variant.
        const bool caras = depurar.caras_traseras && f.formato == Formato::Indefinido;
        r.tubos.*(f.campo) =
            tubo_pantalla(d, f.etiqueta, formas, modulos.at({f.modulo, "vs", Etapa::Vertice}),
                          fragmento(f.modulo, f.fs, caras),
                          f.formato == Formato::Indefinido ? salida : f.formato, f.sumar);
    });

    // 12. The trees (empty); 13. light, switches, empty maps and slots.
    r.arboles = arboles::ArbolesGpu::nuevo(gpu);
    r.sonda = foco::Sonda::nueva(gpu);
    r.luz = Luz::configurada();
    return r;
}

void Renderizador::rehacer_grupo_marco(const Gpu& gpu) {
    // Rebinds the frame group, using the ground's mask when there is ground and the 1 × 1
    // placeholder otherwise.
    grupo_marco = render::grupo_marco(gpu.dispositivo, forma_marco, marco, sombra_vista,
                                      muestreo_sombra, suelo ? suelo->mascara : mascara_vacia,
                                      muestreo_suelo, oclusion_vista, sombra_teselas);
}

} // namespace motor::render
