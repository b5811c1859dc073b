/*
 * Turns a house's plan into wall, outline and roof data: Hueco gives an opening's wall vano, Casa
 * turns a dragged rectangle into an Edificio on its wall axis, and Edificio derives everything
 * else from its planta, alto, semilla and tejado. Data runs from planta through muro_con to the
 * wall's sides or closed curve, then contorno strokes and simplifies them, and cubierta_con moves
 * that outline to the wall top with the deformation before raising a cover on it. A footprint that
 * fails planta_sana gets an empty outline and no sides, so the gable and straightness queries then
 * come back empty. Pitch, gables and remate live in tejado and remate, and cubierta_con reads
 * them, so the setters change the next cover.
 */
#include "casas/edificio.hpp"

#include "casas/cerrado.hpp"
#include "casas/medidas.hpp"
#include "motor/mates.hpp"
#include "muros/revocar.hpp"
#include "muros/trazo.hpp"
#include "tejados/esqueleto.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <optional>

namespace casas {

using motor::mates::acotar;
using motor::mates::normalizar_o;

namespace {

// Radians to degrees; poner_alto_del_tejado stores its pitch from atan in degrees.
constexpr float GRADOS = 57.29578f;

// A remate with index 2 takes the crowned-cover branch of cubierta_con and makes poner_remate give
// a flat roof a default pitch.
bool es_cerrado(Remate r) {
    return r.indice() == 2;
}

// Whether a footprint can be walked at all: finite, within the ground's bounds, and not so long
// that its curve would run to millions of samples.
bool planta_sana(std::span<const glm::vec2> p) {
    // An empty footprint never enters the loop, so it passes with length 0 and the modulo is never
    // taken by zero.
    float largo = 0.0f;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const glm::vec2 a = p[i];
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || std::fabs(a.x) > muros::trazo::LIMITE ||
            std::fabs(a.y) > muros::trazo::LIMITE)
            return false;
        // The closing side back to the first point counts too, so the total is the loop's full
        // perimeter.
        largo += glm::distance(a, p[(i + 1) % p.size()]);
    }
    return largo <= muros::trazo::LARGO_MAXIMO;
}

// Every point within 0.01 m of the line through the first and last point. A side that ends where
// it starts (the only side of a loop with one corner) has no line: it is straight only while every
// point stays within 0.01 m of its start.
bool recto(std::span<const glm::vec2> p) {
    // No points counts as straight.
    if (p.empty()) return true;
    const glm::vec2 a = p.front();
    // A side whose first and last point coincide gets a zero direction, which picks the
    // distance-from-start test below.
    const glm::vec2 u = normalizar_o(p.back() - a, glm::vec2(0.0f));
    if (u == glm::vec2(0.0f)) {
        return std::all_of(p.begin(), p.end(),
                           [&](glm::vec2 q) { return glm::distance(q, a) <= 0.01f; });
    }
    return std::all_of(p.begin(), p.end(), [&](glm::vec2 q) {
        // The cross product with the unit chord is each point's distance from the chord's line.
        return std::fabs(motor::mates::cruz(u, q - a)) <= 0.01f;
    });
}

// Appends the points of `tramo` kept by a 0.01 m simplification, all but the last.
void simplificados(std::span<const glm::vec2> tramo, std::uint32_t lado, bool esquina_al_inicio,
                   Contorno& c) {
    // simplificar returns the indices of the kept points; the last one is left off because the
    // next side, or the loop's closing, starts with it.
    const std::vector<std::size_t> kept = muros::trazo::simplificar(tramo, 0.01f);
    for (std::size_t j = 0; j + 1 < kept.size(); ++j) {
        c.puntos.push_back(tramo[kept[j]]);
        // Only a side's first point can be a corner, and only when the caller asks for it; the
        // halves of a cornerless loop pass false.
        c.es_esquina.push_back(esquina_al_inicio && j == 0);
        c.lados.push_back(lado);
    }
}

// Copies the flags into plain bytes so they can be passed as a contiguous span, which
// std::vector<bool> cannot give.
std::vector<std::uint8_t> banderas(const std::vector<bool>& b) {
    return std::vector<std::uint8_t>(b.begin(), b.end());
}

// The outline moved to the wall top by the deformation (no side given).
std::vector<glm::vec2> en_lo_alto(const Contorno& c, const perfil::Deformacion& def, float alto) {
    std::vector<glm::vec2> p;
    p.reserve(c.puntos.size());
    for (const glm::vec2 q : c.puntos) {
        // Only the horizontal part (x, z) of the offset at height `alto` is kept; the point stays
        // a plan point.
        const glm::vec3 o = def.mover(std::nullopt, {q.x, alto, q.y}).first;
        p.push_back(q + glm::vec2(o.x, o.z));
    }
    return p;
}

float signo_de(std::span<const glm::vec2> p) {
    // Positive area gives +1, which desplazar needs to push points outward for a positive
    // distance; zero area counts as positive.
    return tejados::esqueleto::area_poligono(p) >= 0.0f ? 1.0f : -1.0f;
}

// The frame a building's cover is worked in (tejados::marco_de); (0, 0) for a footprint that
// cannot be walked.
glm::vec2 marco_de(std::span<const glm::vec2> planta) {
    // A non-zero frame makes cubierta_con rebuild the cover on a copy moved near the origin.
    return planta_sana(planta) ? tejados::marco_de(planta) : glm::vec2(0.0f);
}

// The sides of a building's wall loop; none for a footprint that cannot be walked.
std::vector<muros::Muro> lados_de(const Edificio& e) {
    if (!planta_sana(e.planta)) return {};
    return e.muro().lados();
}

} // namespace

// An index past the end of the table falls back to its first colour.
glm::vec3 color_revoco(std::uint32_t i) {
    const std::span<const muros::ColorRevoco> tabla = muros::colores_revoco();
    return i < tabla.size() ? tabla[i].srgb : tabla[0].srgb;
}

// --- Hueco ---------------------------------------------------------------------------------------

muros::Vano Hueco::vano(std::uint64_t indice) const {
    struct Medida {
        float ancho, alto, valor_b;
        bool marca_a, marca_b;
    };
    static constexpr std::array<Medida, 4> VENTANAS{{
        {0.7f, 0.85f, 0.0f, false, false},
        {0.7f, 1.7f, 0.0f, false, false},
        {1.48f, 0.85f, 0.24f, true, false},
        {1.48f, 1.7f, 0.24f, true, false},
    }};
    static constexpr std::array<Medida, 4> PUERTAS{{
        {1.0f, 1.9f, 0.0f, false, false},
        {1.0f, 1.9f, 0.0f, false, false},
        {1.5f, 2.05f, 0.0f, true, false},
        {2.0f, 1.45f, 0.0f, false, true},
    }};
    // Each table has four rows, so tamano.indice() must stay below 4; the row picks width, height,
    // one value and the two marks.
    const Medida& m = (ventana ? VENTANAS : PUERTAS)[tamano.indice()];
    muros::Vano v;
    v.indice = indice;
    v.sitio = punto;
    v.ancho = m.ancho;
    v.alto = m.alto;
    // Doors always stand on the ground; only windows keep their sill.
    v.alfeizar = ventana ? alfeizar : 0.0f;
    v.valor_a = 0.4f;
    v.valor_b = m.valor_b;
    v.ventana = ventana;
    v.marca_a = m.marca_a;
    v.marca_b = m.marca_b;
    return v;
}

// --- Casa ----------------------------------------------------------------------------------------

Casa Casa::por_arrastre(std::uint64_t semilla, glm::vec2 a, glm::vec2 b, float angulo) {
    // u runs along the drag's angle and v at right angles to it; a and b are opposite corners.
    const glm::vec2 u(std::cos(angulo), std::sin(angulo));
    const glm::vec2 v(-std::sin(angulo), std::cos(angulo));
    // c1 and c3 are the other two corners: a plus the part of b − a along u, and along v. For
    // angle 0, a = (0, 0), b = (4, 3): c1 = (4, 0), c3 = (0, 3).
    glm::vec2 c1 = a + u * glm::dot(b - a, u);
    glm::vec2 c3 = a + v * glm::dot(b - a, v);
    // A negative turn at c1 means the corners run clockwise; swapping c1 and c3 makes a, c1, b, c3
    // counterclockwise. For b = (4, −3) the turn is −12, the swap gives (0, 0), (0, −3), (4, −3),
    // (4, 0), area +12.
    if ((c1.x - a.x) * (b.y - c1.y) - (c1.y - a.y) * (b.x - c1.x) < 0.0f) std::swap(c1, c3);
    Casa c;
    c.puntos = {a, c1, b, c3};
    c.semilla = semilla;
    c.alto = 2.6f;
    c.pendiente = 40.0f;
    return c;
}

std::array<glm::vec2, 4> Casa::eje() const {
    std::array<glm::vec2, 4> e;
    for (std::size_t i = 0; i < 4; ++i) {
        const glm::vec2 p = puntos[i];
        // Unit vectors to both neighbours; a repeated point gives zero instead of a NaN.
        const glm::vec2 sig = normalizar_o(puntos[(i + 1) % 4] - p, glm::vec2(0.0f));
        const glm::vec2 ant = normalizar_o(puntos[(i + 3) % 4] - p, glm::vec2(0.0f));
        // Each corner moves 0.25 m along each of its two sides, so a rectangle corner (0, 0)
        // between (4, 0) and (0, 3) becomes (0.25, 0.25): half of muro_con's 0.5 m wall thickness,
        // so the wall's axis.
        e[i] = p + 0.25f * (sig + ant);
    }
    return e;
}

Edificio Casa::edificio() const {
    Edificio e;
    const bool largo_primero =
        glm::distance(puntos[1], puntos[0]) >= glm::distance(puntos[2], puntos[1]);
    // When side 0→1 is at least as long as side 1→2, the gables go on sides 1 and 3, else on 0 and
    // 2, so they sit on the pair the code takes as shorter.
    e.tejado.pinones =
        largo_primero ? std::vector<std::uint32_t>{1, 3} : std::vector<std::uint32_t>{0, 2};
    const std::array<glm::vec2, 4> p = eje();
    e.planta.assign(p.begin(), p.end());
    e.es_esquina.assign(4, true);
    e.tejado.color = 0;
    e.tejado.pendiente = tejados::pendiente(pendiente) * GRADOS;
    e.tejado.pendiente_extra = 0.0f;
    e.tejado.punta = tejados::punta::RematePunta::Ninguna;
    e.semilla = semilla;
    e.alto = alto;
    return e;
}

// --- Edificio ------------------------------------------------------------------------------------

Edificio Edificio::sobre(const muros::Muro& muro) {
    Edificio e;
    e.alto = 2.2f;
    // The building is as high as the tallest finite wall height, and never under 2.2 m; non-finite
    // heights are skipped.
    for (const float h : muro.alturas)
        if (std::isfinite(h)) e.alto = std::max(e.alto, h);
    e.planta = muro.puntos;
    // Points beyond the wall's own corner flags are not corners.
    e.es_esquina.resize(muro.puntos.size(), false);
    for (std::size_t i = 0; i < e.es_esquina.size() && i < muro.es_esquina.size(); ++i)
        e.es_esquina[i] = muro.es_esquina[i];
    e.marcas = muro.marcas;
    e.desgaste = muro.desgaste;
    e.semilla = muro.semilla;
    e.piedra = muro.piedra;
    // Set last because cubierta_con reads the planta, alto and semilla copied above.
    e.tejado.pendiente = e.cubierta_con(0, 0.0f).pendiente();
    return e;
}

muros::Muro Edificio::muro_con(bool mover, std::size_t hueco,
                               std::span<const std::size_t> ocultos) const {
    muros::Muro m;
    // Hidden openings are skipped, but each vano keeps its hole's own index, so indices still
    // match `huecos` after a skip.
    for (std::size_t i = 0; i < huecos.size(); ++i)
        if (std::find(ocultos.begin(), ocultos.end(), i) == ocultos.end())
            m.vanos.push_back(huecos[i].vano(i));
    if (mover) {
        const auto es = [&](const muros::Vano& v) { return v.indice == hueco; };
        const auto it = std::find_if(m.vanos.begin(), m.vanos.end(), es);
        // Moves the vano of `hueco` to the end and leaves the others in their order.
        if (it != m.vanos.end()) std::rotate(it, it + 1, m.vanos.end());
    }
    m.puntos = planta;
    m.alturas.assign(planta.size(), alto);
    m.es_esquina = es_esquina;
    m.marcas = marcas;
    m.tope = alto;
    // A counterclockwise (positive area) footprint gets −1, any other +1.
    m.fuera = tejados::esqueleto::area_poligono(planta) > 0.0f ? -1.0f : 1.0f;
    m.semilla = semilla;
    m.revoco = revoco;
    m.piedra = piedra;
    m.sin_revoco = sin_revoco;
    m.grosor = 0.5f;
    m.tamano_piedra = 0.34f;
    m.alto_piedra = 0.26f;
    m.cerrado = true;
    return m;
}

Contorno Edificio::contorno() const {
    Contorno c;
    if (!planta_sana(planta)) return c;
    const muros::Muro m = muro();
    const std::vector<muros::Muro> lados = m.lados();
    // Each side is stroked on its own (as a curve only if it is not straight) so that the points
    // from side k carry lado k and its first point is a corner.
    for (std::size_t k = 0; k < lados.size(); ++k) {
        const muros::Muro& l = lados[k];
        const auto t = muros::trazo::Trazo::nuevo(l.puntos, l.alturas, !recto(l.puntos), false);
        // A side too short to stroke (under 0.3 m) keeps its points as drawn: dropping it would
        // lose that part of the outline, all of it where every point is a corner.
        simplificados(t ? std::span<const glm::vec2>(t->puntos) : std::span(l.puntos),
                      static_cast<std::uint32_t>(k), true, c);
    }
    // Sides were found; a loop without them is handled below as one closed curve.
    if (!lados.empty()) return c;

    const muros::trazo::Curva curva = m.curva();
    const auto t = muros::trazo::Trazo::nuevo(curva.puntos, curva.alturas, true, true);
    if (!t) return c;
    const std::span<const glm::vec2> s(t->puntos);
    // The closed stroke is split at its middle point h, and each half is simplified alone; for 9
    // points h = 4, halves 0..4 and 4..8, and point 4 is appended once, by the second half.
    const std::size_t h = (s.size() - 1) / 2;
    simplificados(s.subspan(0, h + 1), 0, false, c);
    simplificados(s.subspan(h), 0, false, c);
    return c;
}

std::vector<bool> Edificio::rectos() const {
    std::vector<bool> r;
    // One flag per side of the wall loop, in the same order as the outline's `lados` indices.
    for (const muros::Muro& l : lados_de(*this)) r.push_back(recto(l.puntos));
    return r;
}

std::vector<Extremos> Edificio::extremos_de_lados() const {
    std::vector<Extremos> e;
    for (const muros::Muro& l : lados_de(*this)) e.emplace_back(l.puntos.front(), l.puntos.back());
    return e;
}

void Edificio::pinones_en_los_cortos() {
    const std::vector<muros::Muro> lados = lados_de(*this);
    // Only a loop of exactly four straight sides gets gables here; otherwise the gables are left
    // as they were.
    if (lados.size() != 4) return;
    std::array<float, 4> largo{};
    for (std::size_t k = 0; k < 4; ++k) {
        if (!recto(lados[k].puntos)) return;
        largo[k] = glm::distance(lados[k].puntos.front(), lados[k].puntos.back());
    }
    // Gables go on the pair of opposite sides with the smaller total length; a tie gives sides 0
    // and 2.
    tejado.pinones = largo[0] + largo[2] <= largo[1] + largo[3] ? std::vector<std::uint32_t>{0, 2}
                                                                : std::vector<std::uint32_t>{1, 3};
}

// `antes` must be the side ends taken before the footprint changed, as extremos_de_lados returned
// them.
void Edificio::seguir_pinones(std::span<const Extremos> antes) {
    const std::vector<Extremos> ahora = extremos_de_lados();
    std::vector<std::uint32_t> nuevos;
    for (std::size_t i = 0; i < ahora.size(); ++i) {
        const bool sigue =
            std::any_of(tejado.pinones.begin(), tejado.pinones.end(), [&](std::uint32_t g) {
                // A side stays gabled only if both its ends lie within 1 mm of those of a side
                // gabled before; gable indices past `antes` are ignored.
                return g < antes.size() && glm::distance(antes[g].first, ahora[i].first) < 0.001f &&
                       glm::distance(antes[g].second, ahora[i].second) < 0.001f;
            });
        if (sigue) nuevos.push_back(static_cast<std::uint32_t>(i));
    }
    tejado.pinones = std::move(nuevos);
}

bool Edificio::valido() const {
    // Written negated so that a NaN height also fails: at least 2.2 m must stand above the ground.
    if (!(alto - hundido >= 2.2f - 0.001f)) return false;
    if (!dentro_del_tope()) return false;
    const Contorno c = contorno();
    // The outline must not cross itself and must be at least 2.5 m narrow at its tightest.
    return !tejados::se_cruza(c.puntos) && tejados::estrechez(c.puntos) >= 2.5f - 0.001f;
}

Edificio Edificio::a_ras() const {
    Edificio e = *this;
    e.alto = alto - hundido;
    // Windows drop with the wall, but their sill never goes below 0.7 m.
    for (Hueco& h : e.huecos)
        if (h.ventana) h.alfeizar = std::max(h.alfeizar - hundido, 0.7f);
    e.desgaste.origen.y -= hundido;
    e.hundido = 0.0f;
    return e;
}

float Edificio::alto_del_tejado() const {
    if (remate == Remate::Ninguno) return alto;
    // Battlements add their corbels' height to the wall; other remates add their crown's top.
    if (remate == Remate::Almenas) return alto + casas::remate::Medidas::de(alto).alto_mensulas;
    return alto + cerrado::Corona::de(alto).cima();
}

void Edificio::poner_alto_del_tejado(float r) {
    if (std::isnan(r)) return;
    // A rise under 0.05 m gives a flat roof.
    if (r < 0.05f) {
        tejado.pendiente = 0.0f;
        return;
    }
    const tejados::Cubierta c = cubierta_con(0, 0.0f);
    // The run is the skeleton's final time plus `mitad`, so a 3 m rise over a 3 m run gives
    // atan(1) = 45°, kept between 12° and 80°.
    const float recorrido = c.esqueleto.tiempo_final + c.mitad;
    tejado.pendiente = acotar(std::atan(r / std::max(recorrido, 0.001f)) * GRADOS, 12.0f, 80.0f);
}

void Edificio::poner_remate(Remate r) {
    remate = r;
    // Only a flat roof gets the default cover's pitch; a pitched one keeps its own.
    if (es_cerrado(r) && tejado.pendiente < 1.0f)
        tejado.pendiente = cubierta_con(0, tejado.pendiente).pendiente();
}

perfil::Deformacion Edificio::deformacion() const {
    const Contorno c = contorno();
    return perfil::Deformacion::nueva(perfil::Perfil::nuevo(semilla, alto), c.puntos, c.lados);
}

tejados::Cubierta Edificio::cubierta_con(std::int32_t tipo, float numero) const {
    // Far from the origin the outline, its lean and the cover are worked out for the building
    // moved near it (exactly, by whole 1024 m frames), and the cover is then put back.
    if (const glm::vec2 o = marco_de(planta); o != glm::vec2(0.0f)) {
        Edificio cerca = *this;
        for (glm::vec2& p : cerca.planta) p -= o;
        return cerca.cubierta_con(tipo, numero).movida(o);
    }
    const Contorno c = contorno();
    const std::vector<bool> r = rectos();
    const perfil::Deformacion def =
        perfil::Deformacion::nueva(perfil::Perfil::nuevo(semilla, alto), c.puntos, c.lados);
    const std::vector<glm::vec2> arriba = en_lo_alto(c, def, alto);
    const std::vector<std::uint8_t> esquinas = banderas(c.es_esquina);

    tejados::Cubierta cubierta;
    if (es_cerrado(remate)) {
        const cerrado::Corona corona = cerrado::Corona::de(alto);
        const cerrado::Nivel& nivel = corona.niveles.back();
        const float grueso = std::max(nivel.vuelo + 0.1f, 0.35f);
        const float fuera = nivel.vuelo_total + 0.25f - 0.5f * grueso;
        // Type 1 with a number under 0.05 falls back to type 0 under a crown.
        const std::int32_t t = tipo == 1 && numero < 0.05f ? 0 : tipo;
        // The roof's edge is the wall-top outline pushed out by `fuera`, whose sign comes from
        // that outline's own winding.
        const std::vector<glm::vec2> borde = desplazar(arriba, signo_de(arriba), fuera);
        cubierta = tejados::Cubierta::alzada(borde, esquinas, {}, t, alto + nivel.cima(), grueso,
                                             numero, tejado.pendiente_extra);
        // Where the outline moved out crosses itself (a courtyard narrower than twice `fuera`
        // closes up), the roof stands on the wall top's own outline with walls thicker by
        // `fuera` on each side: the same outer face, the courtyard roofed over.
        if (cubierta.esqueleto.etapas.empty() && fuera > 0.0f) {
            cubierta =
                tejados::Cubierta::alzada(arriba, esquinas, {}, t, alto + nivel.cima(),
                                          grueso + 2.0f * fuera, numero, tejado.pendiente_extra);
        }
    } else {
        std::vector<std::uint8_t> pinones(c.puntos.size(), 0);
        for (std::size_t i = 0; i < pinones.size(); ++i) {
            const std::uint32_t l = c.lados[i];
            // An outline point gets a gable only when its side is straight, the roof is pitched at
            // least 1° and the side is listed in tejado.pinones.
            pinones[i] =
                l < r.size() && tejado.pendiente >= 1.0f && r[l] &&
                std::find(tejado.pinones.begin(), tejado.pinones.end(), l) != tejado.pinones.end();
        }
        cubierta = tejados::Cubierta::alzada(arriba, esquinas, pinones, tipo, alto, 0.5f, numero,
                                             tejado.pendiente_extra);
    }
    return std::move(cubierta).con_semilla(semilla);
}

tejados::Cubierta Edificio::adarve(const Contorno& c, const perfil::Deformacion& def) const {
    const float k = casas::remate::escala(alto);
    const std::vector<glm::vec2> arriba = en_lo_alto(c, def, alto);
    // The edge's distance out from the wall top and the height below both scale with the remate's
    // factor `k` for this height.
    const float fuera = ((0.3f * k + 0.25f) - std::max(0.35f * k, 0.27f)) + 0.03f + 0.13f;
    const std::vector<glm::vec2> borde = desplazar(arriba, signo_de(arriba), fuera);
    // A type 1 cover with number 0, raised above the wall top.
    return tejados::Cubierta::alzada(borde, banderas(c.es_esquina), {}, 1,
                                     alto + (2.0f * (0.22f * k) + 0.02f), 0.5f, 0.0f, 0.0f)
        .con_semilla(semilla);
}

std::vector<glm::vec2> desplazar(std::span<const glm::vec2> p, float signo, float distancia) {
    const std::size_t n = p.size();
    std::vector<glm::vec2> r(n);
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 e_in = motor::mates::direccion(p[i] - p[(i + n - 1) % n]);
        const glm::vec2 e_out = motor::mates::direccion(p[(i + 1) % n] - p[i]);
        const glm::vec2 n_in = signo * glm::vec2(e_in.y, -e_in.x);
        const glm::vec2 n_out = signo * glm::vec2(e_out.y, -e_out.x);
        // b is the corner's bisector, or the incoming normal where the two normals cancel.
        const glm::vec2 b = normalizar_o(n_in + n_out, n_in);
        // Dividing by the cosine between normal and bisector keeps each side `distancia` away: at
        // a right angle the corner moves distance × 1.414. The 0.35 floor caps sharp corners at
        // about 2.86 times the distance.
        r[i] = p[i] + b * distancia / std::max(glm::dot(n_in, b), 0.35f);
    }
    return r;
}

} // namespace casas
