// The dormers of an enclosed storey: their sites along the ring, their fitting into the roof
// that stands on the storey, and their bodies (a gabled roof of their own, cheeks, a front wall
// with an arched opening) and fronts (window, fanlight, voussoirs, jambs or stone facing).
#include "casas/cerrado.hpp"
#include "motor/mates.hpp"
#include "muros/azar.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace casas::cerrado {

namespace {

using motor::mates::menor_total;

using motor::mates::ARRIBA;
// Serves the degree-to-radian conversion of the pitch and the half-turn angles of the fanlight and
// voussoirs.
constexpr float PI = 3.14159265f;
// Depth steps tried for one dormer, and courses of one front: far beyond a real roof.
constexpr std::int64_t FONDOS_MAX = 1 << 14;
constexpr std::int64_t HILADAS_MAX = 512;

using motor::mates::en_alto;

// Lifts a plan vector onto the ground plane, so the 3D normals and directions built from it stay
// horizontal.
glm::vec3 plano(glm::vec2 v) {
    return {v.x, 0.0f, v.y};
}

// A unit draw: a·(2u − 1).
float sesgo(float u, float a) {
    // For u in [0, 1] the result lies in [−a, a]; for example u = 0.75 and a = 0.1 give 0.05.
    return a * (2.0f * u - 1.0f);
}

// trunc(u·10⁹), a seed from a draw.
std::uint64_t semilla_de(float u) {
    return static_cast<std::uint64_t>(motor::mates::a_i64(u * 1e9f));
}

// The rotation whose depth axis (local z) is `z`, local y is `y` (both unit, perpendicular).
glm::quat mirando(glm::vec3 y, glm::vec3 z) {
    // The x axis is y × z, which completes a right-handed frame; unitario renormalises the
    // quaternion.
    return motor::mates::unitario(motor::mates::de_marco(glm::cross(y, z), y, z));
}

} // namespace

// Returns arc positions along the ring, one per dormer. Ring positions of the round case are not
// wrapped into [0, largo). The sides are measured on the line pushed `fuera` outward.
std::vector<float> sitios_de_buhardillas(const remate::Lazo& lazo, std::size_t niveles, float fuera,
                                         std::span<const float> centros, remate::Azar& azar) {
    // A storey of one level takes at most 2 dormers; a storey of more levels takes at most 6.
    const std::size_t maximo = niveles <= 1 ? 2 : 6;
    std::vector<float> sitios;
    if (lazo.esquinas().empty()) {
        const float l = largo_a(lazo, 0.0f, lazo.largo, fuera);
        // A ring without corners gets one dormer per 5 m of outer length, rounded. For example, 14
        // m gives round(2.8) = 3.
        const std::int64_t n = std::clamp<std::int64_t>(motor::mates::redondear_i64(l / 5.0f), 1,
                                                        static_cast<std::int64_t>(maximo));
        // With two window centres it starts midway between the first two; with one centre it
        // starts half the ring on from it; with none it starts at a random position.
        float s0;
        if (centros.size() >= 2)
            s0 = (centros[0] + centros[1]) / 2.0f;
        else if (centros.size() == 1)
            s0 = lazo.largo / 2.0f + centros[0];
        else
            s0 = lazo.largo * azar.unidad();
        // Sites are spaced evenly by largo/n from s0, each jittered by up to ±0.1.
        for (std::int64_t i = 0; i < n; ++i)
            sitios.push_back(s0 + lazo.largo * static_cast<float>(i) / static_cast<float>(n) +
                             sesgo(azar.unidad(), 0.1f));
    } else {
        struct Lado {
            float a, b, largo;
        };
        std::vector<Lado> lados;
        // Sides shorter than 3 m on the pushed-out line take no dormer.
        for (const auto& [a, b] : lazo.lados()) {
            const float l = largo_a(lazo, a, b, fuera);
            if (l >= 3.0f) lados.push_back({a, b, l});
        }
        if (niveles <= 1) {
            if (lados.size() > 1) {
                // The sort is longest first (menor_total with its arguments swapped); being
                // stable, equal sides keep their ring order.
                std::stable_sort(lados.begin(), lados.end(), [](const Lado& u, const Lado& v) {
                    return menor_total(v.largo, u.largo);
                });
                // Only the two longest sides are kept; one or no sides stay as they are.
                lados.resize(2);
            }
            // Each kept side gets one site at its middle, jittered by up to ±0.06.
            for (const Lado& l : lados)
                sitios.push_back(l.a + (l.b - l.a) / 2.0f + sesgo(azar.unidad(), 0.06f));
        } else {
            for (const Lado& l : lados) {
                // This takes floor(length / 5) sites per side, within [1, maximo]. A 10.6 m side
                // takes 2, placed at 1/4 and 3/4 of the side.
                const std::int64_t n =
                    std::clamp<std::int64_t>(motor::mates::a_i64(std::floor(l.largo / 5.0f)), 1,
                                             static_cast<std::int64_t>(maximo));
                // The cap counts across sides, so sides later in ring order get none once maximo
                // sites exist.
                for (std::int64_t i = 0; i < n && sitios.size() < maximo; ++i)
                    sitios.push_back(
                        l.a + (l.b - l.a) / static_cast<float>(n) * (static_cast<float>(i) + 0.5f) +
                        sesgo(azar.unidad(), 0.06f));
                if (sitios.size() >= maximo) break;
            }
        }
    }
    // This keeps the cap on the result whichever branch produced the sites.
    if (sitios.size() > maximo) sitios.resize(maximo);
    return sitios;
}

// Keeps pointers to `encargo` and `lazo`, which buhardilla dereferences, so both must outlive the
// result. Plastered storeys use the plaster colour for the wall and a front flush with the site.
// Bare stone uses the band colour and sets the front wall 0.04 behind the site.
Buhardillas Buhardillas::de(const Encargo& encargo, const remate::Lazo& lazo, float k,
                            float fuera) {
    Buhardillas b;
    b.encargo = &encargo;
    b.lazo = &lazo;
    b.k = k;
    b.fuera = fuera;
    b.media = encargo.piedra.media();
    if (encargo.revoco) {
        const glm::vec3 p = motor::mates::srgb_a_lineal(*encargo.revoco) * 0.97f;
        b.pared = p;
        b.carrillo = 0.96f * p;
        b.atras = 0.0f;
    } else {
        b.pared = motor::mates::srgb_a_lineal(encargo.piedra.banda);
        b.carrillo = 0.96f * 0.92f * b.media;
        b.atras = 0.04f;
    }
    b.base = encargo.semilla * 0x9e3779b9ull + 11u;
    return b;
}

float Buhardillas::sorteo(std::uint64_t q, std::uint64_t j) const {
    // Draw j of dormer q depends only on (base, q, j). The top 24 bits of splitmix64, scaled by
    // 2⁻²⁴, give a value in [0, 1). No other sequence is consumed, so the storey's own stones are
    // unaffected by the dormers.
    const std::uint64_t z = base + 7919u * q + j * remate::Azar::PASO;
    return static_cast<float>(muros::azar::splitmix64(z) >> 40) * (1.0f / 16777216.0f);
}

std::optional<Buhardilla> Buhardillas::buhardilla(std::uint64_t q, float s, Generado& g) const {
    if (encargo == nullptr || lazo == nullptr || encargo->cubierta == nullptr) return std::nullopt;
    const Encargo& en = *encargo;
    const tejados::Cubierta& cub = *en.cubierta;
    const std::uint64_t b0 = base + 7919u * q;
    // The stream whose next draw is draw j of this dormer.
    const auto desde_sorteo = [&](std::uint64_t j) {
        // j counts from 1, as in sorteo; the stream starts one PASO before draw j.
        return remate::Azar{b0 + (j - 1) * remate::Azar::PASO};
    };
    // Draws 1 to 6 are fixed per dormer: width factor 0.92–1.08, height factor 0.94–1.06, pitch
    // 54–62°, roof form 0.30–0.60, and the roof and window seeds.
    const float f_ancho = 1.0f + sesgo(sorteo(q, 1), 0.08f);
    const float f_alto = 1.0f + sesgo(sorteo(q, 2), 0.06f);
    const float pendiente = 58.0f + sesgo(sorteo(q, 3), 4.0f);
    const float forma = 0.45f + sesgo(sorteo(q, 4), 0.15f);
    const std::uint64_t semilla_tejado = semilla_de(sorteo(q, 5));
    const std::uint64_t semilla_ventana = semilla_de(sorteo(q, 6));

    const remate::Punto p = lazo->en(s);
    const glm::vec2 n = normal_en(*lazo, s);
    const glm::vec2 dir = p.direccion;
    // The front centre is the ring point moved out by `fuera` along the mitre, then pulled 0.06
    // back against the outward normal.
    const glm::vec2 c = p.punto + p.inglete * fuera - 0.06f * n;
    const float tau = std::tan(pendiente * (PI / 180.0f));
    // The depth search never reaches past 85% of the distance from c to the main roof's apex.
    const float limite = 0.85f * glm::length(c - cub.punta());
    const auto altura = [&](glm::vec2 x) { return cub.altura(x.x, x.y); };

    // Scales are tried largest first; the first scale that finds a depth is built and returned.
    for (const float t : {1.0f, 0.85f, 0.7f}) {
        // h0 and the limit check below do not depend on t. If either fails, every scale fails and
        // the result is nullopt.
        const std::optional<float> h0 = altura(c);
        if (!h0) continue;
        // For example, k = 1, t = 1 and f_ancho = 1 give w = 1.2 and medio = 0.6.
        const float w = 1.2f * k * t * f_ancho, medio = w / 2.0f;
        const std::optional<float> hl = altura(c - dir * medio), hr = altura(c + dir * medio);
        // Written negated so that a NaN limit also skips.
        if (!(limite > 0.2f)) continue;
        // The dormer's eaves stand this far above the main roof at the front centre.
        const float alero = *h0 + 0.72f * k * t * f_alto;

        std::optional<float> fondo;
        // Depths grow from 0.2 in 0.05 steps. The first depth accepted has the main roof above the
        // dormer's ridge plus 0.22, and above its eaves plus 0.1 just outside both sides, so the
        // back is buried. With an eave of 10, medio 0.6 and a 58° pitch (tan ≈ 1.60), the roof
        // must exceed about 11.18.
        for (std::int64_t j = 0; j < FONDOS_MAX; ++j) {
            const float d = 0.2f + 0.05f * static_cast<float>(j);
            if (!(d < limite)) break;
            const std::optional<float> hb = altura(c - n * d);
            if (!hb || !(*hb > alero + medio * tau + 0.22f)) continue;
            const std::optional<float> e1 = altura(c + dir * (medio + 0.16f) - n * d);
            const std::optional<float> e2 = altura(c - dir * (medio + 0.16f) - n * d);
            if (!e1 || !e2 || !(*e1 > alero + 0.1f) || !(*e2 > alero + 0.1f)) continue;
            fondo = d;
            break;
        }
        if (!fondo) continue;
        const float d = *fondo;

        Buhardilla b;
        b.centro = c;
        b.fuera = n;
        b.direccion = dir;
        b.escala = t;
        b.ancho = w;
        b.fondo = d;
        b.alero = alero;
        b.atras = atras;

        // Its roof: gables front and back, eaves along the sides at E.
        const float hw_techo = (w - 0.16f) / 2.0f;
        // The roof's plan is inset 0.08 on each side, starts 0.08 inside c and ends 0.12 past the
        // found depth.
        const glm::vec2 delante = c - 0.08f * n, detras = c - (d + 0.12f) * n;
        const std::array<glm::vec2, 4> planta{delante - dir * hw_techo, delante + dir * hw_techo,
                                              detras + dir * hw_techo, detras - dir * hw_techo};
        const std::array<std::uint8_t, 4> pesos{1, 1, 1, 1}, pinones{1, 0, 1, 0};
        b.cubierta = tejados::Cubierta::alzada_con_vuelo(planta, pesos, pinones, 2, alero, 0.16f,
                                                         pendiente, forma, 0.12f)
                         .con_semilla(semilla_tejado);
        // The roof's pieces join the storey's roof output with the same seed as the cover.
        g.tejado.juntar(
            b.cubierta.generar_de_color(semilla_tejado, en.variantes_pizarra, en.color_tejado));

        // The gable line of the front.
        const auto gable = [&](float x) {
            // Points off the dormer roof fall back to the eaves height; the line never drops below
            // the eaves before the 0.015 drop.
            const glm::vec2 y = c + dir * x;
            const std::optional<float> h = b.cubierta.altura(y.x, y.y);
            return std::max(h ? *h : alero, alero) - 0.015f;
        };
        // tope is the front's apex height at its centre.
        const float tope = gable(0.0f);
        // The wall's foot is the lowest main-roof height at the centre and both corners, minus
        // 0.12, so the wall reaches below the roof surface.
        float pie = *h0;
        if (hl) pie = std::min(pie, *hl);
        if (hr) pie = std::min(pie, *hr);
        pie -= 0.12f;
        b.pie = pie;

        // The window's measures.
        float r = std::max(medio - 0.2f * k * t, 0.18f);
        // The opening's half-width r (line above) leaves 0.2·k·t of wall on each side, at least
        // 0.18. The sill sits 0.2·k above the roof at the centre.
        const float sill = *h0 + 0.2f * k;
        // a is the radial depth of the voussoirs and of the clearance kept above the arch.
        const float a = 0.1f * k * std::max(t, 0.85f);
        // The straight part is capped so that the sill, the straight part, the arch, the voussoirs
        // and 0.1 fit under the apex. For example, with k = t = 1, tope − sill = 1.4, r = 0.4 and
        // a = 0.1: min(0.5, 0.8) = 0.5.
        float hw = std::min(0.5f * k * t, tope - 0.1f - a - r - sill);
        // Below 0.2 of straight height there is no opening. r and hw are zeroed so the result
        // reports none (recto = 0).
        const bool ventana = hw > 0.2f;
        if (!ventana) r = hw = 0.0f;
        b.radio = r;
        b.recto = hw;
        b.alfeizar = sill;

        // The front wall.
        motor::malla::Malla malla;
        const glm::vec3 n3 = plano(n), d3 = plano(dir);
        // The front wall plane lies atras behind c: 0 when plastered, 0.04 on bare stone.
        const glm::vec2 frente = c - atras * n;
        const auto en_frente = [&](float x, float y) { return en_alto(frente + dir * x, y); };
        const std::array<glm::vec3, 4> hacia_fuera{n3, n3, n3, n3};
        // The columns are the wall's edges, the tenths of the width clear of the opening by 0.02,
        // and 13 points across the opening at r/6 steps. With w = 1.2 and r = 0.4, only the tenths
        // at ±0.48 survive.
        std::vector<float> cortes{-medio, medio};
        for (int i = 1; i <= 9; ++i) {
            const float x = -medio + w * static_cast<float>(i) / 10.0f;
            if (std::fabs(x) > r + 0.02f) cortes.push_back(x);
        }
        if (ventana)
            for (int i = 0; i <= 12; ++i) cortes.push_back(-r + r * static_cast<float>(i) / 6.0f);
        // Sorting then dropping gaps under 1 mm merges a tenth that falls on an opening point.
        std::sort(cortes.begin(), cortes.end(), menor_total);
        std::vector<float> columnas;
        for (const float x : cortes)
            if (columnas.empty() || x - columnas.back() >= 0.001f) columnas.push_back(x);
        const float arranque = sill + hw;
        // This is the semicircle of radius r centred at the springing. The max keeps sqrt from a
        // negative when |x| rounds past r.
        const auto arco = [&](float x) {
            return arranque + std::sqrt(std::max(r * r - x * x, 0.0f));
        };
        const glm::vec3 revuelta = 0.85f * pared;
        // A strip outside the opening is one quad from foot to gable. A strip inside it gets a
        // quad below the sill, a quad from the arch to the gable and a 0.16-deep soffit under the
        // arch.
        for (std::size_t i = 0; i + 1 < columnas.size(); ++i) {
            const float x0 = columnas[i], x1 = columnas[i + 1];
            // The 0.001 tolerance absorbs rounding in the r/6 steps.
            const bool hueco = ventana && x0 >= -r - 0.001f && x1 <= r + 0.001f;
            if (!hueco) {
                remate::cuadro(malla,
                               {en_frente(x0, pie), en_frente(x1, pie), en_frente(x1, gable(x1)),
                                en_frente(x0, gable(x0))},
                               hacia_fuera, pared);
                continue;
            }
            remate::cuadro(
                malla,
                {en_frente(x0, pie), en_frente(x1, pie), en_frente(x1, sill), en_frente(x0, sill)},
                hacia_fuera, pared);
            remate::cuadro(malla,
                           {en_frente(x0, arco(x0)), en_frente(x1, arco(x1)),
                            en_frente(x1, gable(x1)), en_frente(x0, gable(x0))},
                           hacia_fuera, pared);
            const auto abajo = [&](float x) {
                // The soffit normal points towards the arch centre; at the crown (x = 0) it points
                // straight down.
                return motor::mates::normal(-x * d3 - (arco(x) - arranque) * ARRIBA);
            };
            const glm::vec3 p0 = en_frente(x0, arco(x0)), p1 = en_frente(x1, arco(x1));
            remate::cuadro(malla, {p0, p1, p1 - 0.16f * n3, p0 - 0.16f * n3},
                           {abajo(x0), abajo(x1), abajo(x1), abajo(x0)}, revuelta);
        }
        // The side reveals face into the opening (−lado·d3), and the sill reveal faces up in a
        // lighter shade.
        if (ventana) {
            for (const float lado : {-1.0f, 1.0f}) {
                const glm::vec3 nl = -lado * d3;
                const glm::vec3 p0 = en_frente(lado * r, sill), p1 = en_frente(lado * r, arranque);
                remate::cuadro(malla, {p0, p1, p1 - 0.16f * n3, p0 - 0.16f * n3}, {nl, nl, nl, nl},
                               revuelta);
            }
            const glm::vec3 p0 = en_frente(-r, sill), p1 = en_frente(r, sill);
            remate::cuadro(malla, {p0, p1, p1 - 0.16f * n3, p0 - 0.16f * n3},
                           {ARRIBA, ARRIBA, ARRIBA, ARRIBA}, 0.9f * pared);
        }

        // The cheeks, from the front wall's corners back to d + 0.12 behind c. They start at the
        // front wall, not at c: on a bare-stone dormer the wall stands fb behind c, and a cheek
        // running on in front of it would show its inner side to a viewer across the front.
        const float largo = d + 0.12f - atras;
        // The cheeks run from the front wall's corners back along the depth.
        for (const float lado : {-1.0f, 1.0f}) {
            const glm::vec2 esquina = frente + lado * dir * medio;
            const glm::vec3 nl = lado * d3;
            // Ten segments per cheek let its foot follow the main roof, 0.12 below it. Where the
            // roof has no height, the foot falls back to the roof height at the front centre.
            for (int j = 0; j < 10; ++j) {
                const glm::vec2 q0 = esquina - n * (largo * static_cast<float>(j) / 10.0f);
                const glm::vec2 q1 = esquina - n * (largo * static_cast<float>(j + 1) / 10.0f);
                const auto suelo = [&](glm::vec2 x) {
                    const std::optional<float> h = altura(x);
                    return h ? *h - 0.12f : *h0;
                };
                remate::cuadro(malla,
                               {en_alto(q0, suelo(q0)), en_alto(q1, suelo(q1)), en_alto(q1, alero),
                                en_alto(q0, alero)},
                               {nl, nl, nl, nl}, carrillo);
            }
        }
        // Front wall and cheeks go into the storey mesh together, after both are built.
        g.malla.juntar(malla);

        // The front: window joinery, fanlight, voussoirs.
        const glm::quat de_frente = mirando(ARRIBA, n3);
        if (ventana) {
            // The window fills the opening from sill to springing, 2r wide, 0.08 inside c. Its
            // thickness is 0.16, the depth of the reveals.
            muros::VanoPuesto v;
            v.indice = 0;
            v.centro = c - 0.08f * n;
            v.direccion = dir;
            v.izquierda = v.centro - r * dir;
            v.direccion_izquierda = dir;
            v.derecha = v.centro + r * dir;
            v.direccion_derecha = dir;
            v.ancho = 2.0f * r;
            v.alfeizar = sill;
            v.dintel = arranque;
            v.cima = arranque + 0.05f;
            v.grosor = 0.16f;
            v.puesto = true;
            g.carpinteria.juntar(carpinteria::ventana_con(v, semilla_ventana, en.madera,
                                                          carpinteria::Tamano::Pequena, 0, n));

            // The fanlight: a fan of glass brightening towards its top.
            motor::malla::Malla& vidrio = g.carpinteria.malla;
            // The fanlight is appended to the joinery mesh after the window's joinery has been
            // merged, so its indices are offset by the vertex count at this point.
            const auto primero = static_cast<std::uint32_t>(vidrio.vertices.size());
            const glm::vec3 f0 = en_alto(c - 0.1f * n, arranque);
            // This reserves a centre vertex plus 13 rim vertices, and 12 triangles.
            vidrio.reservar(14, 36);
            vidrio.vertices.push_back({f0, n3, {0.51725304f, 0.44587862f, 0.47861394f}});
            // The rim runs from θ = 0 to π. The blend factor runs from 0.1 at the springing to
            // 0.35 at the crown.
            for (int i = 0; i <= 12; ++i) {
                const float th = PI * static_cast<float>(i) / 12.0f;
                const float tf = 0.1f + 0.25f * std::sin(th);
                const glm::vec3 color =
                    tf * glm::vec3(0.71056664f, 0.67385954f, 0.78741235f) +
                    (1.0f - tf) * glm::vec3(0.50707865f, 0.4338796f, 0.4623614f);
                vidrio.vertices.push_back(
                    {f0 + r * std::cos(th) * d3 + r * std::sin(th) * ARRIBA, n3, color});
            }
            for (std::uint32_t i = 0; i < 12; ++i) {
                const glm::vec3 a1 = vidrio.vertices[primero + 1 + i].posicion;
                const glm::vec3 a2 = vidrio.vertices[primero + 2 + i].posicion;
                // Winding is chosen per triangle so that each face normal points along n3,
                // whatever the handedness of d3 and up.
                const bool derecho = glm::dot(glm::cross(a1 - f0, a2 - f0), n3) >= 0.0f;
                vidrio.indices.insert(
                    vidrio.indices.end(),
                    {primero, primero + (derecho ? 1 : 2) + i, primero + (derecho ? 2 : 1) + i});
            }

            // Seven voussoirs round the semicircle.
            const float rho = r + a / 2.0f;
            // rho (line above) is the centreline radius of the voussoir ring.
            const glm::vec3 eje_arco = en_alto(c - 0.07f * n, arranque);
            // Voussoir v takes draws 7+4v and 8+4v and a stream from 9+4v. Over v = 0…6 these use
            // draws 7 to 33, below the 35 where jambs and facing start. With r = 0.4 and a = 0.1,
            // each is about 0.45π/7 − 0.012 ≈ 0.190 wide.
            for (std::uint64_t v7 = 0; v7 < 7; ++v7) {
                const float th = PI * (static_cast<float>(v7) + 0.5f) / 7.0f;
                const glm::vec3 radial = std::cos(th) * d3 + std::sin(th) * ARRIBA;
                const glm::vec3 tamano{rho * PI / 7.0f - 0.012f,
                                       a * (1.0f + sesgo(sorteo(q, 7 + 4 * v7), 0.08f)), 0.19f};
                const glm::quat giro =
                    motor::mates::eje({0.0f, 0.0f, 1.0f}, sesgo(sorteo(q, 8 + 4 * v7), 0.02f));
                remate::Azar azar = desde_sorteo(9 + 4 * v7);
                g.piedras.push_back(sillar(en, azar, eje_arco + rho * radial, tamano,
                                           motor::mates::unitario(mirando(radial, n3) * giro),
                                           media, false));
            }
        }

        if (en.revoco) {
            // Alternating stone jambs beside the straight part of the opening.
            if (ventana) {
                // The jambs cover the straight part plus 0.06 below the sill, in courses of about
                // 0.2·k. With hw = 0.5 and k = 1: round(2.8) = 3 courses, each 0.187 high.
                const std::int64_t m = std::clamp<std::int64_t>(
                    motor::mates::redondear_i64((hw + 0.06f) / (0.2f * k)), 1, HILADAS_MAX);
                const float hj = (hw + 0.06f) / static_cast<float>(m);
                for (std::int64_t j = 0; j < m; ++j) {
                    // On even courses the left stone is wide (0.16·k) and the right narrow
                    // (0.11·k); on odd courses this swaps.
                    const bool par = j % 2 == 0;
                    const auto ju = static_cast<std::uint64_t>(j);
                    const float y = sill - 0.06f + hj * (static_cast<float>(j) + 0.5f);
                    for (const float lado : {-1.0f, 1.0f}) {
                        const float ancho = k * ((lado < 0.0f) == par ? 0.16f : 0.11f);
                        // Each jamb's inner edge lies 0.01 inside the opening edge at ±r.
                        const glm::vec2 x = c - 0.07f * n + lado * (r + ancho / 2.0f - 0.01f) * dir;
                        // Course j draws its left stone's stream from 35+4j and its right stone's
                        // from 37+4j.
                        remate::Azar azar = desde_sorteo((lado < 0.0f ? 35 : 37) + 4 * ju);
                        g.piedras.push_back(sillar(en, azar, en_alto(x, y),
                                                   {ancho, hj - 0.01f, 0.19f}, de_frente, media,
                                                   true));
                    }
                }
            }
        } else {
            // Coursed stone facing, cut round the window and trimmed under the gable.
            const std::int64_t m = std::clamp<std::int64_t>(
                motor::mates::a_i64(std::ceil((tope - pie) / 0.204f)), 0, HILADAS_MAX);
            // Courses are 0.204 high from the foot to the apex. For example, tope − pie = 1.5
            // gives ceil(7.35) = 8 courses.
            std::uint64_t piedra = 0;
            for (std::int64_t j = 0; j < m; ++j) {
                const float yl = pie + 0.204f * static_cast<float>(j), yh = yl + 0.204f;
                float ex = 0.0f;
                // ex steps out by 0.02 until it reaches medio, or until the course top minus 0.02
                // clears the gable there. The course then spans [−ex, ex].
                for (std::int64_t i = 0;; ++i) {
                    ex = 0.02f * static_cast<float>(i);
                    if (ex >= medio) {
                        ex = medio;
                        break;
                    }
                    if (yh - 0.02f >= gable(ex)) break;
                }
                // Courses under the apex with a half-width below 0.08 are skipped.
                if (ex < 0.08f) continue;
                std::vector<std::pair<float, float>> tramos{{-ex, ex}};
                // A course overlapping the opening is split in two. Beside the straight part it
                // stops at r; higher up it stops at r + a to clear the voussoirs.
                if (ventana && yh > sill && yl < arranque + r + a) {
                    const float hueco = yh <= arranque ? r : r + a;
                    tramos = {{-ex, -hueco}, {hueco, ex}};
                }
                for (const auto& [u0, u1] : tramos) {
                    const float l = u1 - u0;
                    // Spans up to 0.06 are dropped. Longer spans are cut into stones of about 0.3:
                    // a 0.5 span gives round(1.67) = 2 stones of 0.25.
                    if (!(l > 0.06f)) continue;
                    const std::int64_t cuantas = std::clamp<std::int64_t>(
                        motor::mates::redondear_i64(l / 0.3f), 1, HILADAS_MAX);
                    const float paso = l / static_cast<float>(cuantas);
                    // piedra counts across every span and course. Stone p takes draws 35+4p and
                    // 36+4p and a stream from 37+4p.
                    for (std::int64_t i = 0; i < cuantas; ++i, ++piedra) {
                        const float xc = u0 + paso * (static_cast<float>(i) + 0.5f);
                        const glm::quat giro =
                            motor::mates::eje(ARRIBA, sesgo(sorteo(q, 35 + 4 * piedra), 0.02f)) *
                            motor::mates::eje({0.0f, 0.0f, 1.0f},
                                              sesgo(sorteo(q, 36 + 4 * piedra), 0.02f));
                        remate::Azar azar = desde_sorteo(37 + 4 * piedra);
                        g.piedras.push_back(
                            sillar(en, azar, en_alto(c - 0.08f * n + dir * xc, (yl + yh) / 2.0f),
                                   {paso - 0.012f, 0.194f, 0.16f},
                                   motor::mates::unitario(de_frente * giro), media, true));
                    }
                }
            }
        }
        // Only a dormer that is built is counted.
        ++g.buhardillas;
        return b;
    }
    // No scale found a buried depth, so nothing from this attempt was added to g.
    return std::nullopt;
}

} // namespace casas::cerrado
