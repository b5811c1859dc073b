// Roof collars: the small turned hoods that cap the points where a roof closes to a tip.
#include "motor/mates.hpp"
#include "muros/azar.hpp"
#include "tejados/cubierta.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace tejados {
namespace {

using motor::mates::acotar;

using motor::mates::DOS_PI;
using motor::mates::PI;

// The salt of a collar's stream.
constexpr std::uint64_t SAL_COLLARIN = 0xca9e2a00;

// Weathered lead: dark, with lighter patches and rims (sRGB (0.19, 0.2, 0.215), (0.44, 0.46,
// 0.45)).
constexpr glm::vec3 OSCURO(0.030074105f, 0.033104762f, 0.037972324f);
constexpr glm::vec3 CLARO(0.16264722f, 0.1788675f, 0.17064494f);

} // namespace

// Keeps, in the skeleton's order, only the closing points where the cover closes to a tip; an
// empty result means the cover carries no collar.
std::vector<esqueleto::Cierre> Cubierta::puntas_con_collarin() const {
    std::vector<esqueleto::Cierre> r;
    for (const esqueleto::Cierre& c : esqueleto.puntas) {
        if (cierra_en_punta(c.punto)) r.push_back(c);
    }
    return r;
}

// Builds one collar's ring profile from the skirt's foot up to the spire or seat. It then draws
// the dents, lean, twist and phases from a stream keyed to the seed and the place, so the same
// seed and place give the same collar.
punta::Collarin Cubierta::collarin(std::uint64_t semilla, glm::vec2 p, float t) const {
    // The stream depends on the roof's seed and the collar's plan position rounded to 5 cm.
    const auto x = static_cast<std::uint64_t>(motor::mates::redondear_i64(20.0f * p.x));
    // Scaling by 20 and rounding puts points that round to the same 5 cm node on one stream, e.g.
    // x = 3.01 and x = 2.99 both give 60.
    const auto z = static_cast<std::uint64_t>(motor::mates::redondear_i64(20.0f * p.y));
    muros::azar::Azar azar = muros::azar::Azar::nuevo(muros::azar::splitmix64(
        semilla ^ (x * 0x9e3779b97f4a7c15ull) ^ (z * 0xd1b54a32d192ed03ull) ^ SAL_COLLARIN));

    // A point counts as a cone tip when any cone of the skeleton lies within 1 mm of it.
    const bool cono =
        std::any_of(esqueleto.conos.begin(), esqueleto.conos.end(),
                    [&](const esqueleto::Cierre& c) { return glm::distance(c.punto, p) < 0.001f; });
    // A slope below 0.2 is taken as 0.2, so the skirt's flare stays finite.
    const float s = perfil.pendientes.size() < 2
                        ? 0.2f
                        : std::max(perfil.en(perfil.pendientes, t - 0.05f), 0.2f);
    // e grows with the slope as √(1 + s²), e.g. 0.0156 × √2 ≈ 0.022 at s = 1.
    const float e = 0.0156f * std::sqrt(1.0f + s * s);
    const glm::vec3 q = vertice(p.x, p.y, t);
    // A cone tip gets a slim collar; the meeting point of several roof faces a wider one.
    const float tope = cono ? q.y + e : q.y + 1.2f * e;
    const float r0 = cono ? 0.0078f : 0.044898327f;
    const float alto = cono ? 0.075f : 0.06f;
    // k is the skirt's outward flare per metre of drop, taken from the slope so the lower rings
    // follow the roof below.
    const float k = cono ? 1.0f / s : 1.4142135f / s;

    punta::Collarin c;
    std::vector<punta::Anillo>& a = c.anillos;
    // A spire profile has 21 rings: three foot rings, seven skirt rings, the lip, four bead rings
    // and six spire rings. A finial seat has two rings instead of six, giving 17.
    a.reserve(21);
    // The skirt (flared to the slope) and the hood, d below the top.
    const auto falda = [&](float d, float mas, float peso) {
        // Negative depths count as zero for the flare, so rings above the top keep radius r0 plus
        // their extra.
        a.push_back({r0 + k * std::max(d, 0.0f) + mas, tope - d, peso});
    };
    // The foot rings sit deepest, 0.066 and 0.064 below the top, with weight 1 so dents, noise and
    // the rim wave act fully there.
    falda(alto + 0.006f, 0.002f, 1.0f);
    falda(alto + 0.004f, 0.0065f, 1.0f);
    falda(alto, 0.007f, 1.0f);
    for (int i = 7; i >= 1; --i) {
        const float f = static_cast<float>(i) / 8.0f;
        // Depths run from 7/8 to 1/8 of the height, each lifted by 0.0005 × (8 − 8f), most for the
        // rings nearest the top. Weights fall as f^0.7, e.g. 0.9108 at f = 7/8.
        falda(f * alto - 0.0005f * (8.0f - 8.0f * f), 0.004f, std::pow(f, 0.7f));
    }
    // The lip, 4 mm above the top, has weight 0 and ends the part that dents and noise can move.
    falda(-0.004f, 0.004f, 0.0f);
    // The bead.
    const float y = tope + 0.004f;
    const float rt = r0 + 0.004f;
    // The bead's rings have weight 0, so poner keeps them round and level about the leaning axis.
    a.push_back({rt + 0.003f, y + 0.002f, 0.0f});
    a.push_back({rt + 0.006f, y + 0.004f, 0.0f});
    a.push_back({rt + 0.006f, y + 0.011f, 0.0f});
    a.push_back({rt + 0.0024f, y + 0.014f, 0.0f});
    // A short spire, or a flat seat where a finial will stand.
    if (remate_punta == punta::RematePunta::Ninguna) {
        // The spire tapers as (1 − f)^1.3 from a radius of at most 9 mm to a point 0.11 above the
        // bead's top.
        for (int i = 1; i <= 6; ++i) {
            const float f = static_cast<float>(i) / 6.0f;
            a.push_back(
                {std::min(0.009f, rt) * std::pow(1.0f - f, 1.3f), y + 0.014f + 0.11f * f, 0.0f});
        }
    } else {
        // The seat closes the profile at radius 0 only 3 mm above the bead's top, leaving a flat
        // where the finial stands.
        a.push_back({0.5f * rt, y + 0.016f, 0.0f});
        a.push_back({0.0f, y + 0.017f, 0.0f});
    }

    const auto bollos = static_cast<std::uint32_t>(3.0f + 2.9899998f * azar.unidad());
    c.bollos.reserve(bollos);
    for (std::uint32_t b = 0; b < bollos; ++b) {
        punta::Bollo bollo;
        // Each dent sits within 0.3 of a share of its own equal share of the circle, so
        // neighbouring dents keep their order.
        bollo.angulo = (static_cast<float>(b) + 0.6f * azar.unidad() - 0.3f) * DOS_PI /
                       static_cast<float>(bollos);
        bollo.ancho = 0.12f + 0.13f * azar.unidad();
        bollo.hondo = 0.0015f + 0.0015f * azar.unidad();
        c.bollos.push_back(bollo);
    }
    const float rumbo = DOS_PI * azar.unidad();
    const float m = azar.unidad() * 0.0039999997f + 0.002f;
    // The order of these draws fixes every later value, so adding or moving a draw changes every
    // collar.
    c.giro = 0.6f * azar.unidad() - 0.3f;
    c.fases.x = 6.3f * azar.unidad();
    c.fases.y = 6.3f * azar.unidad();
    c.semilla = azar.sacar();
    c.desplome = {m * std::cos(rumbo), 0.0f, m * std::sin(rumbo)};
    c.centro = p;

    // The finial's foot on the leaning axis, and the axis's direction there.
    const float y0 = a.front().altura;
    const float hc = std::max(a.back().altura - y0, 0.001f);
    const float f = acotar((y + 0.014f - y0) / hc, 0.0f, 1.0f);
    c.tope = {p.x + f * f * c.desplome.x, y + 0.014f, p.y + f * f * c.desplome.z};
    c.arriba =
        motor::mates::normal({2.0f * f * c.desplome.x / hc, 1.0f, 2.0f * f * c.desplome.z / hc});
    return c;
}

namespace punta {

// Appends a tube of LADOS vertices per ring after the mesh's existing vertices, with quads between
// consecutive rings; rings of radius 0 close the ends, and no cap is added.
void Collarin::poner(motor::malla::Malla& malla) const {
    const std::size_t n = anillos.size();
    if (n == 0) return;
    const float y0 = anillos.front().altura;
    const float hc = std::max(anillos.back().altura - y0, 0.001f);
    // subida is a ring's height fraction, 0 at the first ring and 1 at the last; the 1 mm floor on
    // hc keeps the division finite.
    const auto subida = [&](const Anillo& r) { return acotar((r.altura - y0) / hc, 0.0f, 1.0f); };

    // Positions first: the normals need every ring's neighbours.
    std::vector<glm::vec3> p(n * LADOS);
    for (std::size_t i = 0; i < n; ++i) {
        const Anillo& r = anillos[i];
        const float h = subida(r);
        // The rim wave scales with peso^6, so it acts near the foot and fades fast up the skirt:
        // at peso 0.9 it is about 0.53 × 3 mm.
        const float ola = std::pow(r.peso, 6.0f) * 0.003f;
        for (std::uint32_t j = 0; j < LADOS; ++j) {
            const float theta = static_cast<float>(j) * DOS_PI / static_cast<float>(LADOS);
            const float cs = std::cos(theta), sn = std::sin(theta);
            float radio = 0.0f;
            // Zero-radius rings stay on the axis, with no dents or noise.
            if (r.radio > 0.0f) {
                float hundido = 0.0f;
                for (const Bollo& b : bollos) {
                    const float d =
                        motor::mates::resto(theta - b.angulo - h * giro + PI, DOS_PI) - PI;
                    hundido += b.hondo * std::exp(-(d / b.ancho) * (d / b.ancho));
                }
                // The noise is sampled in 2 cm units of world position, so collars at different
                // places differ.
                const glm::vec3 w((r.radio * cs + centro.x) / 0.02f, r.altura / 0.02f,
                                  (r.radio * sn + centro.y) / 0.02f);
                const float nu = muros::azar::ruido(w, semilla ^ 0xb0u);
                radio = r.radio + r.peso * hundido + std::sqrt(r.peso) * 0.0012f * nu;
            }
            p[i * LADOS + j] = {centro.x + radio * cs + h * h * desplome.x,
                                r.altura + ola * (0.6f * std::sin(3.0f * theta + fases.x) +
                                                  0.4f * std::sin(5.0f * theta + fases.y)),
                                centro.y + radio * sn + h * h * desplome.z};
        }
    }

    // Indices are offset by base, so the tube can follow whatever the mesh already holds.
    const auto base = static_cast<std::uint32_t>(malla.vertices.size());
    malla.reservar(p.size(), 0);
    for (std::size_t i = 0; i < n; ++i) {
        const Anillo& r = anillos[i];
        const float h = subida(r);
        // The end rings use themselves as one neighbour, so their normals come from a one-sided
        // difference.
        const std::size_t abajo = i == 0 ? 0 : i - 1;
        const std::size_t encima = std::min(i + 1, n - 1);
        for (std::uint32_t j = 0; j < LADOS; ++j) {
            const glm::vec3 v = p[i * LADOS + j];
            const glm::vec3 vertical = p[encima * LADOS + j] - p[abajo * LADOS + j];
            const glm::vec3 vuelta =
                p[i * LADOS + (j + 1) % LADOS] - p[i * LADOS + (j + LADOS - 1) % LADOS];
            // Rims stand out lighter; patches of lighter weathering elsewhere.
            float borde = 0.0f;
            // borde is how far dents and noise push a vertex past the ring's nominal radius once
            // the lean is removed; 3 mm of it gives a full light rim.
            if (r.radio > 0.0f) {
                borde = glm::distance(glm::vec2(v.x - h * h * desplome.x, v.z - h * h * desplome.z),
                                      centro) -
                        r.radio;
            }
            const float w1 = acotar(borde / 0.003f, 0.0f, 1.0f);
            const float e1 = muros::azar::ruido({v.x / 0.03f, v.y / 0.15f, v.z / 0.03f}, semilla);
            const float e2 = muros::azar::ruido(v / 0.11f, semilla ^ 0x3cu);
            // w2 picks out patches where the combined noise passes about 0.42; the next line
            // smooths them with a smoothstep.
            const float w2 = acotar((0.35f * e1 + 0.5f + 0.15f * e2 - 0.42f) / 0.4f, 0.0f, 1.0f);
            const float mezcla = std::min(0.25f * w1 + 0.6f * w2 * w2 * (3.0f - 2.0f * w2), 1.0f);
            // Rings of high weight, at the foot, are darkened by up to 18%.
            const float sombra = 1.0f - 0.18f * r.peso * r.peso * r.peso;
            malla.vertices.push_back({v, motor::mates::normal(glm::cross(vertical, vuelta)),
                                      sombra * (mezcla * CLARO + (1.0f - mezcla) * OSCURO)});
        }
    }
    // Each of the n − 1 bands between rings gets two triangles per side: with 21 rings and 24
    // sides, that is 2880 indices.
    malla.reservar(0, (n - 1) * LADOS * 6);
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
        for (std::uint32_t j = 0; j < LADOS; ++j) {
            const std::uint32_t a = base + LADOS * i + j;
            const std::uint32_t a2 = base + LADOS * i + (j + 1) % LADOS;
            const std::uint32_t b = a + LADOS, b2 = a2 + LADOS;
            // a and b share an angle on consecutive rings, and a2 and b2 the next angle, wrapping
            // at LADOS.
            malla.indices.insert(malla.indices.end(), {a, b, b2, a, b2, a2});
        }
    }
}

} // namespace punta
} // namespace tejados
