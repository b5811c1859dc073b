// One frame: targets, light, cascades, the frame block, then every pass in one command encoder.
#include "motor/mates.hpp"
#include "motor/render.hpp"

#include <cmath>
#include <glm/matrix.hpp>

namespace motor::render {

using namespace gpu;

namespace {

// Degrees to radians (π / 180), applied to the camera's field of view.
constexpr float RADIANES = 0.017453292f;
// Bloom strength written into the settings block when the bloom effect is on; zero otherwise.
constexpr float BLOOM = 0.05f;

// Half rounded up, so odd sizes keep their last pixel and a size of 1 stays 1. For example, 1081
// gives 541.
std::uint32_t mitad(std::uint32_t n) {
    return n / 2 + n % 2;
}

// `ceros` false for the scene's targets, which its pass clears or resolves into every frame
// before anything reads them.
Textura textura(const Dispositivo& d, const char* etiqueta, std::uint32_t ancho, std::uint32_t alto,
                Formato f, std::uint32_t muestras, bool leer, bool ceros = true) {
    // `leer` adds sampling so later passes can read the target; without it the texture can only be
    // drawn into.
    return d.crear_textura(
        {etiqueta,
         {ancho, alto, 1},
         1,
         muestras,
         f,
         leer ? UsoTextura::Dibujo | UsoTextura::Muestreo : Bits<UsoTextura>(UsoTextura::Dibujo),
         {},
         ceros});
}

// A full-screen pass into `destino`, cleared to `limpiar`, drawing three vertices.
void pantalla(Codificador& c, const char* etiqueta, const Textura& destino, Carga carga,
              Color limpiar, const TuboRender& tubo, std::initializer_list<const Grupo*> grupos,
              std::optional<cronos::Cronos>& cronos) {
    // Groups are bound to slots 0, 1, … in list order. The draw has no vertex buffer, so the
    // pipeline's vertex stage makes the three corners itself. A timer slot is taken only while
    // `cronos` holds a timer.
    DescripcionPaseRender p;
    p.etiqueta = etiqueta;
    if (cronos) p.marcas = cronos->asignar(etiqueta);
    p.colores = {{destino.crear_vista(), {}, carga, Guarda::Guardar, limpiar}};
    PaseRender pase = c.empezar_pase_render(p);
    pase.fijar_tubo(tubo);
    std::uint32_t i = 0;
    for (const Grupo* g : grupos) pase.fijar_grupo(i++, *g);
    pase.dibujar(3);
}

} // namespace

Objetivos Objetivos::nuevos(const Gpu& gpu, const Renderizador& r, std::uint32_t ancho,
                            std::uint32_t alto) {
    const Dispositivo& d = gpu.dispositivo;
    Objetivos o;
    o.ancho = ancho;
    o.alto = alto;
    // The pre-pass, occlusion and depth-of-field targets are half size, rounded up by mitad.
    const std::uint32_t w = mitad(ancho), h = mitad(alto);
    o.profundidad_previa = textura(d, "profundidad_previa", w, h, FORMATO_PROFUNDIDAD, 1, true);
    o.normales = textura(d, "normales", w, h, FORMATO_NORMALES, 1, true);
    o.oclusion_cruda = textura(d, "oclusion_cruda", w, h, Formato::Rg16Float, 1, true);
    o.oclusion = textura(d, "oclusion", w, h, Formato::Rg16Float, 1, true);
    // The multisampled colour and depth are never sampled: the scene pass resolves colour into
    // `hdr` and discards both.
    o.hdr_msaa = textura(d, "hdr_msaa", ancho, alto, FORMATO_HDR, MUESTRAS_ESCENA, false, false);
    o.hdr = textura(d, "hdr", ancho, alto, FORMATO_HDR, 1, true, false);
    o.profundidad =
        textura(d, "profundidad", ancho, alto, FORMATO_PROFUNDIDAD, MUESTRAS_ESCENA, false, false);
    // Six bloom levels, each half the previous one and never below 1 texel. A 1920 × 1080 target
    // gives 960 × 540 down to 30 × 16.
    for (std::uint32_t i = 0; i < 6; ++i)
        o.bloom[i] = textura(d, "bloom", std::max(ancho >> (i + 1), 1u),
                             std::max(alto >> (i + 1), 1u), FORMATO_HDR, 1, true);
    o.desenfoque_preparado = textura(d, "desenfoque_preparado", w, h, FORMATO_HDR, 1, true);
    o.desenfocado = textura(d, "desenfocado", w, h, FORMATO_HDR, 1, true);

    const FormasPantalla& f = r.formas;
    // The groups below hold views of the textures just made, so they are built here together with
    // the textures they read.
    o.grupo_oclusion = d.crear_grupo({"oclusion",
                                      f.oclusion,
                                      {{0, TramoBufer{r.marco}},
                                       {1, o.profundidad_previa.crear_vista()},
                                       {2, o.normales.crear_vista()}}});
    o.grupo_oclusion_borrar = d.crear_grupo(
        {"oclusion_borrar", f.oclusion_borrar, {{0, o.oclusion_cruda.crear_vista()}}});
    for (std::size_t k = 0; k < 6; ++k) {
        // Down level k reads the level above it: `hdr` for the first, bloom[k − 1] after that.
        const Textura& origen = k == 0 ? o.hdr : o.bloom[k - 1];
        o.bloom_bajar[k] =
            d.crear_grupo({"bloom", f.bloom, {{0, origen.crear_vista()}, {1, r.muestreo_suelo}}});
    }
    // Up level k reads the smaller level k + 1, so the last level has no up group.
    for (std::size_t k = 0; k < 5; ++k)
        o.bloom_subir[k] = d.crear_grupo(
            {"bloom", f.bloom, {{0, o.bloom[k + 1].crear_vista()}, {1, r.muestreo_suelo}}});
    o.grupo_desenfoque = d.crear_grupo({"desenfoque",
                                        f.desenfoque,
                                        {{0, TramoBufer{r.marco}},
                                         {1, o.profundidad_previa.crear_vista()},
                                         {2, o.hdr.crear_vista()},
                                         {3, r.muestreo_suelo}}});
    o.grupo_desenfoque_preparado = d.crear_grupo({"desenfoque_preparado",
                                                  f.desenfoque_preparado,
                                                  {{0, o.desenfoque_preparado.crear_vista()}}});
    // Tone mapping reads the HDR image, the first bloom level and the blurred image, together with
    // the settings block.
    o.grupo_tonemap = d.crear_grupo({"tonemap",
                                     f.tonemap,
                                     {{0, o.hdr.crear_vista()},
                                      {1, TramoBufer{r.ajustes}},
                                      {2, o.bloom[0].crear_vista()},
                                      {3, r.muestreo_suelo},
                                      {4, o.desenfocado.crear_vista()}}});
    return o;
}

Luz Renderizador::luz_del_marco() const {
    // With the sky effect off the light is the fixed one, but the wind always follows the live
    // light.
    Luz l = efectos.cielo ? luz : Luz::fija();
    l.viento_direccion = luz.viento_direccion;
    l.viento_fuerza = luz.viento_fuerza;
    // Bounce light from the meadow is its colour times (sky plus sun) times 0.6, where the sun
    // counts only above the horizon. A sun with y = −0.2 adds nothing, so the ground gets 0.6 ×
    // prado × cielo.
    if (efectos.rebote) {
        const glm::vec3 prado = hierba ? hierba->color : hierba::COLOR_PRADO;
        l.suelo = prado * (l.cielo + l.sol_color * std::max(l.sol_direccion.y, 0.0f)) * 0.6f;
    }
    return l;
}

Marco Renderizador::marco_para(const camara::Camara& camara, const Luz& l, std::uint32_t ancho,
                               std::uint32_t alto) const {
    // The height is clamped to 1, so a zero-height view divides by 1.
    const float aspecto = float(ancho) / float(std::max(alto, 1u));
    Marco m{};
    m.vista_proyeccion = camara.vista_proyeccion(aspecto);
    const glm::vec3 ojo = camara.ojo();
    m.ojo = glm::vec4(ojo, 1.0f);
    m.sol_direccion = glm::vec4(l.sol_direccion, 0.0f);
    m.sol_color = glm::vec4(l.sol_color, 0.0f);
    m.cielo = glm::vec4(l.cielo, 0.0f);
    m.suelo = glm::vec4(l.suelo, 0.0f);
    // Slots of absent cascades keep the zero matrices and ranges from `Marco m{}`.
    for (std::size_t i = 0; i < 5; ++i) {
        if (const auto& c = sombras.cascadas[i]) {
            m.luz[i] = c->luz;
            m.cascadas[i] = {c->texel, c->hondo, sombras::LEJOS[i], 0.0f};
        }
    }
    // y is the world size of one pixel at unit distance, 2 tan(fov / 2) / height. With a 60° field
    // and 1080 rows that is about 1.155 / 1080 ≈ 0.00107. x is the first cascade's texel.
    m.sombra = {m.cascadas[0].x,
                2.0f * std::tan(camara.campo * RADIANES / 2.0f) / float(std::max(alto, 1u)), 0.0f,
                0.0f};
    m.suelo_area = suelo ? suelo->area : glm::vec4(0.0f, 0.0f, 1.0f, 0.0f);
    // The wind block packs the frame time, the direction normalised with {1, 0} passed as the
    // fallback, and the strength.
    const glm::vec2 viento = mates::normalizar_o(l.viento_direccion, {1.0f, 0.0f});
    m.viento = {tiempo, viento.x, viento.y, l.viento_fuerza};
    if (hierba) {
        m.hierba = {100.0f, 10.0f, 1.6f, 2048.0f};
        m.prado = glm::vec4(hierba->color, 0.0f);
    }
    m.inversa = glm::inverse(m.vista_proyeccion);
    m.cielo_arriba = glm::vec4(l.cielo_arriba, 0.0f);
    m.cielo_horizonte = glm::vec4(l.cielo_horizonte, 0.0f);
    m.efectos = {efectos.bits(), 0u, 0u, 0u};
    // The depth-of-field block holds the focus distance, then c / 0.6 and c, with c = 0.0035 ×
    // height. At 1080 rows these are 6.3 and 3.78.
    const float c = 0.0035f * float(alto);
    m.enfoque = {foco::distancia(camara), c / 0.6f, c, 0.0f};
    // The shadow rectangles are copied from recuadros_sombra as they stand; dibujar sets them
    // before it writes the blocks.
    for (std::size_t i = 0; i < 5; ++i) {
        const sombras::Recuadro& r = recuadros_sombra[i];
        m.recuadros[i] = glm::vec4(float(r.x0), float(r.y0), float(r.x1), float(r.y1));
    }
    return m;
}

std::vector<sombras::Caja> Renderizador::cajas_de_sombra(float viento) const {
    std::vector<sombras::Caja> cajas;
    // Every mesh, the scene-mode piece sets and the trees swayed by the given wind strength cast
    // shadows. dibujar builds this list at most once a frame, and only when a clipped cascade
    // needs it.
    for (const auto& [nombre, m] : mallas) cajas.push_back(m.caja);
    for (const auto& [nombre, s] : piezas)
        if (s.modo == MODO_ESCENA) cajas.push_back(s.caja);
    arboles.cajas_mecidas(viento, cajas);
    return cajas;
}

Luz Renderizador::empezar(const Gpu& gpu, const camara::Camara& camara, std::uint32_t ancho,
                          std::uint32_t alto) {
    // 1. Targets.
    if (!objetivos || objetivos->ancho != ancho || objetivos->alto != alto) {
        // Targets are remade only on the first frame or after a size change. The occlusion view is
        // then taken from the new targets, and the frame group is rebuilt after them.
        objetivos = Objetivos::nuevos(gpu, *this, ancho, alto);
        oclusion_vista = objetivos->oclusion.crear_vista();
        rehacer_grupo_marco(gpu);
    }

    // 2. The probe's finished read-back, if any.
    sonda.recoger(gpu);

    // 3. Light; 4. cascades.
    const Luz l = luz_del_marco();
    // The aspect divides by `alto`; both callers clamp it to at least 1 first.
    const std::array<bool, 5> rehechas =
        sombras.ajustar(camara, l.sol_direccion, float(ancho) / float(alto));
    // Emptying a refitted cascade's slot makes dibujar's key test fail for it, so that layer is
    // redrawn.
    for (std::size_t i = 0; i < 5; ++i)
        if (rehechas[i]) sombras_hechas[i].reset();
    return l;
}

Renderizador::Bloques Renderizador::escribir_bloques(const Gpu& gpu, const camara::Camara& camara,
                                                     const Luz& l, std::uint32_t ancho,
                                                     std::uint32_t alto) {
    // 7. Uniforms.
    Bloques b{marco_para(camara, l, ancho, alto), std::nullopt};
    const Marco& m = b.marco;
    // The camera block is written first, then one copy per cascade whose view-projection is the
    // cascade's light matrix, so the same shaders can draw the shadow layers.
    gpu.cola.escribir_bufer(marco, 0, bytes_de(std::span<const Marco>(&m, 1)));
    for (std::size_t i = 0; i < 5; ++i) {
        Marco copia = m;
        copia.vista_proyeccion = m.luz[i];
        gpu.cola.escribir_bufer(marcos_sombra[i], 0, bytes_de(std::span<const Marco>(&copia, 1)));
    }
    // Settings hold the exposure, the effect bits and the bloom strength, which is zero when bloom
    // is off.
    const Ajustes a{l.exposicion, efectos.bits(), efectos.bloom ? BLOOM : 0.0f, 0.0f};
    gpu.cola.escribir_bufer(ajustes, 0, bytes_de(std::span<const Ajustes>(&a, 1)));

    // The instances each view can see: the camera's for the pre-pass and the scene, each
    // cascade's for its shadow pass.
    std::array<VistaRecorte, VISTAS_RECORTE> vistas;
    // The camera view is a perspective one with its eye and pixel size. Each cascade's view has no
    // eye and uses its texel as the pixel size.
    vistas[0] = {m.vista_proyeccion, true, glm::vec3(m.ojo), m.sombra.y};
    for (std::size_t i = 0; i < 5; ++i)
        vistas[i + 1] = {m.luz[i], false, glm::vec3(0.0f), m.cascadas[i].x};
    // recortar gives no cut when no scene-mode set with a kit exists; the draws then use each
    // set's full ranges.
    b.recorte = recortar(gpu, vistas);
    return b;
}

void Renderizador::reducir_sombras(const Gpu& gpu, Codificador& c,
                                   const std::array<bool, 5>& redibujadas) {
    const auto lado = std::uint32_t(sombras.texeles);
    const std::uint32_t n = teselas_sombra(lado);
    // One compute pass is begun only at the first layer that needs reducing, so a frame with no
    // redrawn layer opens none.
    std::optional<PaseCalculo> pase;
    for (std::uint32_t i = 0; i < 5; ++i) {
        const sombras::Recuadro& r = recuadros_sombra[i];
        if (!redibujadas[i] || r.vacio()) continue;
        // Rectangles are clamped to the layer side, and one that becomes empty is skipped.
        const std::uint32_t x0 = std::min(r.x0, lado), y0 = std::min(r.y0, lado);
        const std::uint32_t x1 = std::min(r.x1, lado), y1 = std::min(r.y1, lado);
        if (x0 >= x1 || y0 >= y1) continue;
        // The per-layer block holds the rectangle, the layer index and the teselas_sombra count,
        // padded to eight words.
        const std::array<std::uint32_t, 8> bloque{x0, y0, x1, y1, i, n, 0, 0};
        gpu.cola.escribir_bufer(bloques_reducir[i], 0,
                                bytes_de(std::span<const std::uint32_t>(bloque)));
        if (!pase) {
            std::optional<EscriturasMarcas> marcas;
            if (cronos) marcas = cronos->asignar("sombra_reducir");
            pase.emplace(c.empezar_pase_calculo({"sombra_reducir", std::move(marcas)}));
            pase->fijar_tubo(reducir_sombra);
        }
        // Workgroups of 8 × 8 tiles from the rectangle's first tile to its last.
        const std::uint32_t ancho = (x1 - 1) / TESELA_SOMBRA - x0 / TESELA_SOMBRA + 1;
        const std::uint32_t alto = (y1 - 1) / TESELA_SOMBRA - y0 / TESELA_SOMBRA + 1;
        pase->fijar_grupo(0, grupos_reducir[i]);
        // With a tile side of 16, x0 = 10 and x1 = 50 touch tiles 0 to 3, so ancho is 4 and a
        // single 8 × 8 workgroup covers it.
        pase->despachar((ancho + 7) / 8, (alto + 7) / 8);
    }
}

bool Renderizador::dibujar_previo(Codificador& c, const camara::Camara& camara, const Recorte* rc,
                                  std::optional<cronos::Cronos>& cronos_previo) {
    const Objetivos& o = *objetivos;

    // Pre-pass: half-resolution depth and normals for the occlusion and the depth of field.
    if (efectos.oclusion || efectos.desenfoque) {
        DescripcionPaseRender p;
        p.etiqueta = "previo";
        if (cronos_previo) p.marcas = cronos_previo->asignar(p.etiqueta);
        // Normals clear to (0, 0, 0, 1) and depth to 0.0; both are stored for the passes that read
        // them later.
        p.colores = {{o.normales.crear_vista(), {}, Carga::Limpiar, Guarda::Guardar, {0, 0, 0, 1}}};
        p.profundidad = AdjuntoProfundidad{o.profundidad_previa.crear_vista(), Carga::Limpiar,
                                           Guarda::Guardar, 0.0f};
        PaseRender pase = c.empezar_pase_render(p);
        pase.fijar_grupo(0, grupo_marco);
        // In the scene's order, so that where two surfaces lie at one depth both passes keep
        // the same one.
        dibujar_opacos_con(pase, tubos.previo_mallas, nullptr, tubos.previo_piezas, nullptr, rc);
        // Trees follow, then the ground, which is drawn through the mesh pre-pass pipeline.
        arboles.dibujar(pase, tubos_arboles, arboles::MODO_PREVIO, nullptr);
        if (suelo && suelo->cuenta > 0) {
            pase.fijar_tubo(tubos.previo_mallas);
            pase.fijar_vertices(0, suelo->vertices);
            pase.fijar_indices(suelo->indices, FormatoIndice::Uint32);
            pase.dibujar_indexado(suelo->cuenta);
        }
    }

    // The probe: eye distances of the central 16 × 16 pre-pass pixels, when it is idle.
    std::optional<cronos::Cronos> sin_cronos; // the probe is never timed
    if ((efectos.oclusion || efectos.desenfoque) && !sonda.ocupada()) {
        const Textura& t = sonda.textura;
        pantalla(c, "sonda", t, Carga::Limpiar, {0, 0, 0, 1}, tubos.sonda, {&o.grupo_desenfoque},
                 sin_cronos);
        // The copy is only queued in this encoder. Returning true tells the caller to call
        // sonda.pedir after submitting it.
        sonda.copiar(c, camara);
        return true;
    }
    return false;
}

void Renderizador::sondear(const Gpu& gpu, const camara::Camara& camara, std::uint32_t ancho,
                           std::uint32_t alto) {
    // Without occlusion or depth of field there is no pre-pass, so there is nothing to probe.
    if (!efectos.oclusion && !efectos.desenfoque) return;
    ancho = std::max(ancho, 1u);
    alto = std::max(alto, 1u);
    // No shadow layer is drawn, and no slot is marked drawn: a cascade refitted here has its slot
    // emptied, so the next frame draws it, and every other slot still holds a layer drawn for its
    // cascade as it stands. The frame block's shadow rectangles are the last frame's: neither the
    // pre-pass nor the probe reads them.
    const Luz l = empezar(gpu, camara, ancho, alto);
    const Bloques b = escribir_bloques(gpu, camara, l, ancho, alto);
    Codificador c = gpu.dispositivo.crear_codificador("sondear");
    std::optional<cronos::Cronos> sin_cronos;
    // Only the pre-pass and the probe are encoded, and no timer is attached.
    const bool escrita = dibujar_previo(c, camara, b.recorte ? &*b.recorte : nullptr, sin_cronos);
    gpu.cola.enviar(c.terminar());
    // As in dibujar, the read-back is requested only after submission.
    if (escrita) sonda.pedir();
}

void Renderizador::dibujar(const Gpu& gpu, const camara::Camara& camara, const Vista& salida,
                           std::uint32_t ancho, std::uint32_t alto) {
    ancho = std::max(ancho, 1u);
    alto = std::max(alto, 1u);
    const Dispositivo& d = gpu.dispositivo;

    const Luz l = empezar(gpu, camara, ancho, alto);
    const Objetivos& o = *objetivos;

    // Which shadow layers this frame redraws: a layer is redrawn when its slot is empty or its
    // key changed; with trees the key follows the time, cascade i 20 / 2^i times a second,
    // staggered by a fifth of a period. Each redraw covers the rectangle its casters need.
    std::array<bool, 5> redibujar{};
    std::optional<std::vector<sombras::Caja>> cajas;
    capas_redibujadas = 0;
    for (std::uint32_t i = 0; i < 5; ++i) {
        const double veces = 20.0 / double(1u << i);
        // For example, cascade 1 has veces = 10 and an offset of 0.2. At t = 1.35 its key is
        // floor(13.7) = 13 and stays there until t = 1.38. Without trees the key is always 0, so
        // only an emptied slot forces a redraw.
        const std::uint64_t clave =
            arboles.hay_arboles()
                ? std::uint64_t(mates::a_i64(std::floor(veces * double(tiempo) + double(i) / 5.0)))
                : 0;
        if (sombras_hechas[i] == clave) continue;
        sombras_hechas[i] = clave;
        redibujar[i] = true;
        ++capas_redibujadas;
        const auto lado = std::uint32_t(sombras.texeles);
        const std::optional<sombras::Cascada>& cascada = sombras.cascadas[i];
        // Unclipped mode covers the whole layer and an absent cascade gets an empty rectangle.
        // Otherwise the caster boxes, built once for all cascades, give the needed texels plus a
        // margin from the cascade's texel.
        if (!sombras_recortadas) {
            recuadros_sombra[i] = {0, 0, lado, lado};
        } else if (!cascada) {
            recuadros_sombra[i] = {};
        } else {
            if (!cajas) cajas = cajas_de_sombra(l.viento_fuerza);
            recuadros_sombra[i] = sombras::recuadro(cascada->luz, *cajas, sombras.texeles,
                                                    sombras::margen(cascada->texel));
        }
    }

    // The blocks are written after the rectangles because marco_para copies recuadros_sombra into
    // the frame block.
    const Bloques b = escribir_bloques(gpu, camara, l, ancho, alto);
    const Marco& m = b.marco;
    const Recorte* rc = b.recorte ? &*b.recorte : nullptr;

    // 6. Grass: this view's tile lists and a reset counter.
    if (hierba_gpu) hierba_gpu->preparar(gpu, m.vista_proyeccion, glm::vec3(m.ojo));

    // 8. One encoder.
    Codificador c = d.crear_codificador("marco");

    // Shadows: only the texels a layer's casters need are cleared and drawn; a layer without
    // caster is left alone (the scene reads it as lit without sampling).
    for (std::uint32_t i = 0; i < 5; ++i) {
        const sombras::Recuadro& r = recuadros_sombra[i];
        if (!redibujar[i] || r.vacio()) continue;
        DescripcionPaseRender p;
        p.etiqueta = "sombra";
        if (cronos) p.marcas = cronos->asignar(p.etiqueta);
        p.profundidad = AdjuntoProfundidad{sombra_capas[i], Carga::Limpiar, Guarda::Guardar, 1.0f};
        p.area = Rectangulo{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
        PaseRender pase = c.empezar_pase_render(p);
        pase.fijar_grupo(0, grupos_sombra[i]);
        dibujar_mallas_con(pase, tubos.sombra_mallas, nullptr);
        // Piece sets are culled with view i + 1, this cascade's own entry among recortar's views.
        dibujar_piezas_con(pase, tubos.sombra_piezas, nullptr, MODO_ESCENA, rc, i + 1);
        arboles.dibujar(pase, tubos_arboles, arboles::MODO_SOMBRA, nullptr);
    }

    // The depth range of every tile the redrawn rectangles touch, for the scene's lookups.
    reducir_sombras(gpu, c, redibujar);

    // Pre-pass and probe.
    const bool sonda_escrita = dibujar_previo(c, camara, rc, cronos);

    // Raw occlusion comes first; then oclusion_borrar writes the final texture with both groups
    // bound. Both clear to white.
    if (efectos.oclusion) {
        pantalla(c, "oclusion", o.oclusion_cruda, Carga::Limpiar, {1, 1, 1, 1}, tubos.oclusion,
                 {&o.grupo_oclusion}, cronos);
        pantalla(c, "oclusion_borrar", o.oclusion, Carga::Limpiar, {1, 1, 1, 1},
                 tubos.oclusion_borrar, {&o.grupo_oclusion, &o.grupo_oclusion_borrar}, cronos);
    }

    // Grass is counted and computed before the scene pass, which then draws the results.
    if (hierba_gpu) {
        std::optional<EscriturasMarcas> marcas_contar;
        if (cronos) marcas_contar = cronos->asignar("hierba_contar");
        hierba_gpu->contar(c, tubos_hierba, grupo_marco, std::move(marcas_contar));
        std::optional<EscriturasMarcas> marcas;
        if (cronos) marcas = cronos->asignar("hierba_matas");
        hierba_gpu->calcular(c, tubos_hierba.calculo, grupo_marco, std::move(marcas));
    }

    // The scene.
    {
        DescripcionPaseRender p;
        p.etiqueta = "escena";
        if (cronos) p.marcas = cronos->asignar(p.etiqueta);
        // The multisampled colour resolves into `hdr`. After the pass the multisampled colour and
        // depth are discarded, and depth clears to 0.0.
        p.colores = {{o.hdr_msaa.crear_vista(),
                      o.hdr.crear_vista(),
                      Carga::Limpiar,
                      Guarda::Descartar,
                      {0, 0, 0, 0}}};
        p.profundidad = AdjuntoProfundidad{o.profundidad.crear_vista(), Carga::Limpiar,
                                           Guarda::Descartar, 0.0f};
        PaseRender pase = c.empezar_pase_render(p);
        pase.fijar_grupo(0, grupo_marco);
        dibujar_opacos_con(pase, tubos.mallas, &tubos.mallas_detalle, tubos.piezas,
                           &tubos.piezas_detalle, rc);
        arboles.dibujar(pase, tubos_arboles, arboles::MODO_ESCENA,
                        grupo_detalle ? &*grupo_detalle : nullptr);
        if (hierba_gpu) hierba_gpu->dibujar(pase, tubos_hierba);
        // The ground after everything standing on it: the depth test then drops its samples
        // behind walls, trees and grass before they are shaded. Only samples of exactly equal
        // depth could tell the order apart.
        if (suelo && suelo->cuenta > 0) {
            pase.fijar_tubo(tubos.suelo);
            pase.fijar_vertices(0, suelo->vertices);
            pase.fijar_indices(suelo->indices, FormatoIndice::Uint32);
            pase.dibujar_indexado(suelo->cuenta);
        }
        // The sky is a three-vertex draw after the ground. The MODO_MANCHAS, MODO_FANTASMAS and
        // MODO_AYUDAS sets follow, the last mode drawn twice with two pipelines.
        pase.fijar_tubo(tubos.cielo);
        pase.dibujar(3);
        dibujar_piezas_con(pase, tubos.manchas, nullptr, MODO_MANCHAS);
        dibujar_piezas_con(pase, tubos.fantasmas, nullptr, MODO_FANTASMAS);
        dibujar_piezas_con(pase, tubos.ayudas_tapadas, nullptr, MODO_AYUDAS);
        dibujar_piezas_con(pase, tubos.ayudas, nullptr, MODO_AYUDAS);
    }

    // Bloom: down the chain, then back up adding each level onto the one above it.
    if (efectos.bloom) {
        for (std::size_t k = 0; k < 6; ++k)
            pantalla(c, "bloom_bajar", o.bloom[k], Carga::Limpiar, {0, 0, 0, 1}, tubos.bloom_bajar,
                     {&o.bloom_bajar[k]}, cronos);
        // Starting from 5, `k-- > 0` runs k = 4 down to 0. Carga::Cargar keeps what the down pass
        // left in bloom[k], so the smaller level is added onto it.
        for (std::size_t k = 5; k-- > 0;)
            pantalla(c, "bloom_subir", o.bloom[k], Carga::Cargar, {}, tubos.bloom_subir,
                     {&o.bloom_subir[k]}, cronos);
    }

    if (efectos.desenfoque) {
        // The half-size prepared image comes first; the blur pass then reads it through its second
        // group.
        pantalla(c, "desenfoque_preparar", o.desenfoque_preparado, Carga::Limpiar, {0, 0, 0, 1},
                 tubos.desenfoque_preparar, {&o.grupo_desenfoque}, cronos);
        pantalla(c, "desenfoque", o.desenfocado, Carga::Limpiar, {0, 0, 0, 1}, tubos.desenfoque,
                 {&o.grupo_desenfoque, &o.grupo_desenfoque_preparado}, cronos);
    }

    // Tone map into the output.
    {
        DescripcionPaseRender p;
        p.etiqueta = "tonemap";
        if (cronos) p.marcas = cronos->asignar(p.etiqueta);
        // The output is loaded rather than cleared.
        p.colores = {{salida, {}, Carga::Cargar, Guarda::Guardar, {}}};
        PaseRender pase = c.empezar_pase_render(p);
        pase.fijar_tubo(tubos.tonemap);
        pase.fijar_grupo(0, o.grupo_tonemap);
        pase.dibujar(3);
    }

    // Timer queries are resolved inside the encoder before it is finished and submitted.
    if (cronos) cronos->resolver(c);
    gpu.cola.enviar(c.terminar());
    // The probe's read-back is requested only after its copy has been submitted.
    if (sonda_escrita) sonda.pedir();
    // A failed read-back stays in the timer for the measuring path.
    if (cronos) (void)cronos->leer(gpu);
}

} // namespace motor::render
