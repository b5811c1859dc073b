/*
 * Builds the stone kit's meshes. `tallada` describes a dressed block as a set of cutting planes
 * (tilted faces, bevels, corner chips) shrunk by the rounding radius. It lays a `cubo_rejilla`
 * grid over a slightly larger box, projects each grid vertex onto the intersection of the planes
 * and pushes it back out by the radius. It then colours each vertex, fixes the triangle winding
 * and scales the result into the unit box. `cuna` squashes one such stone into a wedge,
 * `dovela_para` picks a voussoir offset, and `piedras` draws every variant in a fixed order from
 * one `Azar` stream, so any change to the number or order of draws alters every later variant.
 */
#include "muros/kit.hpp"

#include "motor/mates.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

namespace muros::kit {

using motor::malla::Malla;
using motor::malla::Vertice;

namespace {

using motor::mates::PI;

// A cutting plane: a point p is inside when m·p ≤ d.
struct Plano {
    // Every plane is built with a normalised `m`, so `fuera` in the projection loop is a true
    // distance and `y − m·fuera` lands exactly on the plane.
    glm::vec3 m;
    float d;
};

// A face frame: its outward normal and the two other axes in increasing order.
struct Marco {
    glm::vec3 n, t1, t2;
};
// Order is +x, −x, +y, −y, +z, −z; `EJES` is indexed the same way, and `tallada`'s taper test on
// `n.x` relies on the x frames coming first.
constexpr Marco MARCOS[6] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
};
// The axis of each frame's normal and of its two tangents.
constexpr int EJES[6][3] = {{0, 1, 2}, {0, 1, 2}, {1, 0, 2}, {1, 0, 2}, {2, 0, 1}, {2, 0, 1}};

// An integer in the inclusive range [lo, hi]: lo + (draw mod (hi − lo + 1)).
std::uint32_t entero(azar::Azar& azar, std::array<std::uint32_t, 2> r) {
    // A reversed range takes `hi = r[0]`, so the draw is taken mod 1 and the result is `r[0]`.
    // Exactly one draw is made either way, which keeps the stream aligned.
    const std::uint32_t hi = std::max(r[0], r[1]);
    return r[0] + azar.bajo(hi - r[0] + 1u);
}

// ±1 from the sign of 2u − 1 (+0 counts as positive).
float signo(azar::Azar& azar) {
    return 2.0f * azar.unidad() - 1.0f >= 0.0f ? 1.0f : -1.0f;
}

// Smoothstep: clamps to [0, 1], then 3k² − 2k³, e.g. 0.5 → 0.5 and 0.25 → 0.15625.
float suave(float k) {
    k = motor::mates::acotar(k, 0.0f, 1.0f);
    return k * k * (3.0f - 2.0f * k);
}

// Grid stops of one axis of length `largo` (block size + 0.04): two rows in the rounded band at
// each edge, and the flat middle split into equal parts no longer than 0.07 m.
std::vector<float> paradas_eje(float r, float largo) {
    // `a` is the rounded band (r plus 0.02 m) as a fraction of the axis. For example, r = 0.015
    // and largo = 0.38 give a ≈ 0.092, m ≈ 0.816 and a flat middle of 0.31 m, which ceil(4.43)
    // splits into 5 parts.
    const float a = (r + 0.02f) / largo;
    const float m = 1.0f - 2.0f * a;
    // At least one part, so `c` ≥ 1 and the division below never divides by zero. The vector ends
    // with c + 5 stops, matching the reserve.
    const float partes = std::max(std::ceil(largo * m / 0.07f), 1.0f);
    const std::uint32_t c = motor::mates::a_u32(partes);
    std::vector<float> p;
    p.reserve(c + 5);
    p.push_back(-0.5f);
    p.push_back(-0.5f + 0.45f * a);
    for (std::uint32_t i = 0; i <= c; ++i)
        p.push_back(a - 0.5f + m * static_cast<float>(i) / static_cast<float>(c));
    p.push_back(0.5f - 0.45f * a);
    p.push_back(0.5f);
    return p;
}

// Bounding box of the positions: its lower corner and its extent per axis (each at least 0.0001).
struct Caja {
    glm::vec3 bajo, centro, extension;
    bool plano[3];
};

// Callers return early on an empty span; otherwise `lo` and `hi` would stay at ±max.
Caja caja_de(std::span<const Vertice> v) {
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const Vertice& x : v) {
        lo = glm::min(lo, x.posicion);
        hi = glm::max(hi, x.posicion);
    }
    Caja c;
    c.bajo = lo;
    c.centro = (lo + hi) * 0.5f;
    for (int e = 0; e < 3; ++e) {
        const float ext = hi[e] - lo[e];
        // Written as a negated `>=` so that a NaN extent also counts as flat.
        c.plano[e] = !(ext >= 0.0001f);
        c.extension[e] = c.plano[e] ? 0.0001f : ext;
    }
    return c;
}

// (p − centre) / extent. Measured from the lower corner instead, which is the same value but lands
// the extremes on exactly −0.5 and 0.5; a flat axis keeps its centre at 0.
glm::vec3 a_unidad(const Caja& c, glm::vec3 p) {
    glm::vec3 r;
    for (int e = 0; e < 3; ++e)
        r[e] = c.plano[e] ? (p[e] - c.centro[e]) / c.extension[e]
                          : (p[e] - c.bajo[e]) / c.extension[e] - 0.5f;
    return r;
}

} // namespace

// Takes the mesh by value and returns the scaled copy; an empty mesh comes back unchanged.
Malla normalizar_caja(Malla malla) {
    if (malla.vertices.empty()) return malla;
    const Caja c = caja_de(malla.vertices);
    for (Vertice& v : malla.vertices) v.posicion = a_unidad(c, v.posicion);
    return malla;
}

void normalizar_con_normales(std::span<Vertice> vertices) {
    if (vertices.empty()) return;
    const Caja c = caja_de(vertices);
    for (Vertice& v : vertices) {
        v.posicion = a_unidad(c, v.posicion);
        // Positions are divided by the extent, so the inverse transpose multiplies normals by it.
        // For example, a 45° normal (1, 1, 0) on a 2 × 1 box becomes (2, 1, 0) before normalising,
        // which makes it steeper.
        v.normal = motor::mates::normal(v.normal * c.extension);
    }
}

// Returns an empty mesh if any axis has fewer than two stops. With 3 stops per axis there are 26
// vertices (the 27 grid points minus the interior one) and 48 triangles.
Malla cubo_rejilla(const std::array<std::vector<float>, 3>& paradas) {
    const std::size_t n[3] = {paradas[0].size(), paradas[1].size(), paradas[2].size()};
    Malla m;
    if (n[0] < 2 || n[1] < 2 || n[2] < 2) return m;
    constexpr std::uint32_t NADA = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> indice(n[0] * n[1] * n[2], NADA);

    for (int f = 0; f < 6; ++f) {
        const Marco& marco = MARCOS[f];
        const int eje = EJES[f][0], eu = EJES[f][1], ev = EJES[f][2];
        // A positive normal puts the face on the last stop of its axis, a negative one on the
        // first.
        const bool mas = marco.n[eje] > 0.0f;
        // The tangents of these frames point to positive coordinates, so in-face indices run
        // unmirrored.
        const std::size_t propio = mas ? n[eje] - 1 : 0;
        auto vertice = [&](std::size_t i, std::size_t j) {
            std::size_t k[3];
            k[eje] = propio;
            k[eu] = i;
            k[ev] = j;
            // Flat index into the full n0 × n1 × n2 grid; only surface points are ever filled, and
            // edge and corner points are reused by every face that touches them.
            std::uint32_t& x = indice[(k[0] * n[1] + k[1]) * n[2] + k[2]];
            if (x == NADA) {
                x = static_cast<std::uint32_t>(m.vertices.size());
                const glm::vec3 p(paradas[0][k[0]], paradas[1][k[1]], paradas[2][k[2]]);
                // White colour and the first face's normal; `tallada` overwrites the position,
                // normal and colour of every vertex.
                m.vertices.push_back({p, marco.n, glm::vec3(1.0f)});
            }
            return x;
        };
        for (std::size_t i = 0; i + 1 < n[eu]; ++i)
            for (std::size_t j = 0; j + 1 < n[ev]; ++j) {
                const std::uint32_t c0 = vertice(i, j), c1 = vertice(i + 1, j),
                                    c2 = vertice(i + 1, j + 1), c3 = vertice(i, j + 1);
                // Two triangles per cell; opposite faces end up with mixed windings, which
                // `tallada` repairs after projecting.
                m.indices.insert(m.indices.end(), {c0, c1, c2, c0, c2, c3});
            }
    }
    return m;
}

Malla tallada(azar::Azar& azar, glm::vec3 bruto, const Talla& talla, bool testa, float extremo,
              float ahusado) {
    // `soporte` is the block's support function: the largest d·p over the box, e.g. h.x for d =
    // (1, 0, 0).
    const glm::vec3 h = bruto * 0.5f;
    const auto soporte = [&](glm::vec3 d) {
        return h.x * std::abs(d.x) + h.y * std::abs(d.y) + h.z * std::abs(d.z);
    };

    float r = azar.entre(talla.redondeo[0], talla.redondeo[1]);
    if (testa) r *= 0.6f;

    // Faces, each followed by its bevels; then the corner chips.
    std::vector<Plano> planos;
    // Draw order per face: a dressed face draws two tilts, a bevel count and three draws per
    // bevel, while a tapered or flat-end face draws nothing.
    for (const Marco& f : MARCOS) {
        const glm::vec3 n = f.n;
        // Only the two x faces taper, and then they get neither tilt nor bevels.
        if (ahusado > 0.0f && std::abs(n.x) > 0.5f) {
            // Through the top edge of the face, leaning inwards going down.
            const glm::vec3 m = motor::mates::normal({n.x, n.y - ahusado, n.z});
            planos.push_back({m, glm::dot(m, glm::vec3(h.x * n.x, h.y, 0.0f))});
            continue;
        }
        const float sn = soporte(n);
        // `extremo · n.x > 0.5` selects the x face on the side of `extremo`; it keeps its untilted
        // plane at distance h.x.
        if (testa && extremo * n.x > 0.5f) {
            planos.push_back({n, sn});
            continue;
        }
        const float t = talla.inclinacion * PI / 180.0f;
        const float a = azar.entre(-t, t);
        const float b = azar.entre(-t, t);
        const glm::vec3 m = motor::mates::normal(n + a * f.t1 + b * f.t2);
        // The offset `sn·(n·m)` keeps the tilted plane through the face centre `n·sn`.
        planos.push_back({m, sn * glm::dot(n, m)});

        const std::uint32_t biseles = entero(azar, talla.biseles);
        for (std::uint32_t k = 0; k < biseles; ++k) {
            const float theta = motor::mates::DOS_PI * azar.unidad();
            const float beta =
                azar.entre(talla.angulo_bisel[0], talla.angulo_bisel[1]) * PI / 180.0f;
            const float e = azar.entre(talla.hondo_bisel[0], talla.hondo_bisel[1]);
            const float tb = std::tan(beta);
            // A zero or reversed angle would put the plane at infinity: no cut.
            if (!(tb > 0.0f) || !std::isfinite(tb)) continue;
            const glm::vec3 w = f.t1 * std::cos(theta) + f.t2 * std::sin(theta);
            const glm::vec3 mb = motor::mates::normal(n + tb * w);
            // The plane meets the face plane e/tan β inside the edge along `w`; since it slopes at
            // tan β, it cuts exactly `e` deep at the edge.
            const glm::vec3 punto = n * sn + w * (soporte(w) - e / tb);
            planos.push_back({mb, glm::dot(mb, punto)});
        }
    }

    // Chip planes start here; the colouring loop uses this index to find chip faces.
    const std::size_t primera_lasca = planos.size();
    const std::uint32_t lascas = entero(azar, talla.lascas);
    for (std::uint32_t k = 0; k < lascas; ++k) {
        float sx = signo(azar);
        // `sx` is still drawn before being overridden, so a flat end changes no chip draw count.
        if (testa) sx = -extremo; // chips fall on the far end
        const float sy = signo(azar);
        const float sz = signo(azar);
        const float mx = 0.4f + 0.6f * azar.unidad();
        const float my = 0.4f + 0.6f * azar.unidad();
        const float mz = 0.4f + 0.6f * azar.unidad();
        const float hondo = azar.entre(talla.hondo_lasca[0], talla.hondo_lasca[1]);
        const glm::vec3 c = motor::mates::normal({sx * mx, sy * my, sz * mz});
        // Cuts the corner in direction `c` to a depth `hondo` below the box's support in that
        // direction.
        planos.push_back({c, soporte(c) - hondo});
    }

    // Shrunk by r: projecting onto the shrunk block and growing back by r rounds every edge.
    for (Plano& p : planos) p.d -= r;

    // The grid box is 0.02 m larger on each side, the same 0.02 that `paradas_eje` adds to the
    // band, so grid points start outside the block before projection.
    const glm::vec3 grande = bruto + 0.04f;
    Malla malla = cubo_rejilla(
        {paradas_eje(r, grande.x), paradas_eje(r, grande.y), paradas_eje(r, grande.z)});

    // Colour inputs.
    const std::uint32_t semilla = azar.sacar();
    const float tierra = 0.05f + 0.2f * azar.unidad();
    const auto direccion = [&](glm::vec3 si_no) {
        const float x = 2.0f * azar.unidad() - 1.0f;
        const float y = 2.0f * azar.unidad() - 1.0f;
        const float z = 0.6f * azar.unidad() - 0.3f;
        return motor::mates::normalizar_o({x, y, z}, si_no);
    };
    const glm::vec3 g1 = direccion({1.0f, 0.0f, 0.0f});
    const glm::vec3 g2 = direccion({0.0f, 1.0f, 0.0f});
    const float fuerza_tinte = 0.3f + 0.5f * azar.unidad();
    const float sesgo_tinte = -0.4f + 0.8f * azar.unidad();

    // One correction per plane, reset for each vertex.
    std::vector<glm::vec3> correcciones(planos.size());
    for (Vertice& v : malla.vertices) {
        const glm::vec3 p = grande * v.posicion;

        // Dykstra's alternating projections onto the intersection of the planes.
        glm::vec3 x = p;
        std::fill(correcciones.begin(), correcciones.end(), glm::vec3(0.0f));
        // At most 60 sweeps; the loop stops early once a sweep moves `x` by less than 1e-7
        // (squared, 1e-14).
        for (int barrido = 0; barrido < 60; ++barrido) {
            const glm::vec3 antes = x;
            for (std::size_t i = 0; i < planos.size(); ++i) {
                const glm::vec3 y = x + correcciones[i];
                const float fuera = glm::dot(planos[i].m, y) - planos[i].d;
                x = fuera > 0.0f ? y - planos[i].m * fuera : y;
                correcciones[i] = y - x;
            }
            const glm::vec3 paso = x - antes;
            if (glm::dot(paso, paso) < 1e-14f) break;
        }
        // `p` lies outside the shrunk block, so the direction from its projection back to `p` is
        // the outward normal of the rounded surface.
        const glm::vec3 n = motor::mates::normal(p - x);
        const glm::vec3 pos = x + r * n;

        // Colour: lighter towards the top, mottled, tinted warm or cool, earthy at the foot.
        const float t = motor::mates::acotar(pos.y / h.y, -1.0f, 1.0f);
        const float base = 0.8f + 0.22f * suave((t + 1.0f) / 2.0f);
        const glm::vec3 q = pos / h;
        const float luz = 1.0f + 0.08f * talla.moteado * glm::dot(g1, q) +
                          0.04f * talla.moteado * azar::ruido(6.0f * pos, semilla);
        const float tinte =
            motor::mates::acotar(sesgo_tinte + fuerza_tinte * glm::dot(g2, q), -1.0f, 1.0f);
        const glm::vec3 color_tinte =
            tinte > 0.0f ? glm::vec3(1.0f, 0.97f, 0.8f) : glm::vec3(0.93f, 0.95f, 1.0f);
        const float at = std::abs(tinte);
        const glm::vec3 f_tinte = (1.0f - 0.25f * at) + 0.25f * at * color_tinte;
        // Earth tint appears only below t = −0.2 and reaches full strength `tierra` at t = −1.
        const float d = tierra * suave((-0.2f - t) / 0.8f);
        const glm::vec3 f_tierra = (1.0f - d) + d * glm::vec3(0.8f, 0.9f, 0.68f);
        glm::vec3 color = base * f_tinte * f_tierra * luz;

        if (talla.pintas > 0.0f) {
            // Three noise fields at different scales derive from the single drawn seed. They make
            // no stream draws, so `pintas` leaves the stream untouched.
            const float a = azar::ruido(7.0f * pos + 3.7f, semilla ^ 0x11c4e7a1u);
            const float b = azar::ruido(19.0f * pos - 0.6f, semilla ^ 0x7a110c4eu);
            const float c = azar::ruido(3.0f * pos - 1.3f, semilla ^ 0x0c4e0000u);
            const float k = talla.pintas * suave((0.25f * t + a + 0.35f * b - 0.15f) / 0.3f) * 0.8f;
            const glm::vec3 mancha =
                std::max(base, 0.95f) *
                (c > 0.45f ? glm::vec3(1.25f, 1.06f, 0.66f) : glm::vec3(1.12f, 1.2f, 1.02f));
            color = color * (1.0f - k) + k * mancha;
        }
        // Freshly broken chip faces are pale and plain.
        for (std::size_t i = primera_lasca; i < planos.size(); ++i)
            if (std::abs(glm::dot(planos[i].m, x) - planos[i].d) < 0.0001f) {
                color = glm::vec3(std::max(base, 0.95f) * 1.03f);
                break;
            }

        v.posicion = pos;
        v.normal = n;
        // The colour is clamped to 1 per channel after all the products.
        v.color = glm::min(color, glm::vec3(1.0f));
    }

    // Outward winding: each triangle agrees with the normals of its corners.
    for (std::size_t i = 0; i + 2 < malla.indices.size(); i += 3) {
        const Vertice& a = malla.vertices[malla.indices[i]];
        const Vertice& b = malla.vertices[malla.indices[i + 1]];
        const Vertice& c = malla.vertices[malla.indices[i + 2]];
        const glm::vec3 cara = glm::cross(b.posicion - a.posicion, c.posicion - a.posicion);
        if (glm::dot(cara, a.normal + b.normal + c.normal) < 0.0f)
            std::swap(malla.indices[i + 1], malla.indices[i + 2]);
    }

    // Scales the stone into the unit box; normals are transformed along with it.
    normalizar_con_normales(malla.vertices);
    return malla;
}

Malla cuna(azar::Azar& azar) {
    // Heights shrink by s = 1 − 0.88·(x + 0.5), from 1 at x = −0.5 to 0.12 at x = 0.5, while the
    // bottom y = −0.5 stays fixed.
    Malla m = tallada(azar, {0.24f, 0.14f, 0.5f}, TALLA_MENUDA, false, 1.0f, 0.0f);
    for (Vertice& v : m.vertices) {
        const glm::vec3 p = v.posicion, n = v.normal;
        const float s = 1.0f - 0.88f * motor::mates::acotar(p.x + 0.5f, 0.0f, 1.0f);
        // The normal follows the inverse transpose of the map's Jacobian.
        const float a = std::abs(p.x) <= 0.5f ? -0.88f * (p.y + 0.5f) : 0.0f;
        v.posicion.y = (p.y + 0.5f) * s - 0.5f;
        v.normal = motor::mates::normal({n.x - n.y * a / s, n.y / s, n.z});
    }
    // The wedge no longer fills its box in y, so it is rescaled.
    normalizar_con_normales(m.vertices);
    return m;
}

std::uint32_t dovela_para(azar::Azar& azar, float ahusado) {
    std::uint32_t k = 0;
    // Strict `<` keeps the lower taper on ties. A NaN compares false every time, so `k` stays 0.
    for (std::uint32_t i = 1; i < AHUSADOS.size(); ++i)
        if (std::abs(AHUSADOS[i] - ahusado) < std::abs(AHUSADOS[k] - ahusado)) k = i;
    // One draw's low bit picks either of the two voussoirs made with that taper.
    return DOVELA + 2 * k + (azar.sacar() & 1u);
}

motor::piezas::Kit piedras(std::uint32_t menudas, std::uint64_t semilla) {
    azar::Azar azar = azar::Azar::nuevo(semilla);
    motor::piezas::Kit kit;
    kit.mallas.reserve(variantes(menudas));
    const auto poner = [&](glm::vec3 bruto, const Talla& t, bool testa = false,
                           float extremo = 1.0f, float ahusado = 0.0f) {
        kit.mallas.push_back(tallada(azar, bruto, t, testa, extremo, ahusado));
    };

    // This order, and the per-block order below, must match the variant layout `bloque` and the
    // offsets encode.
    for (std::uint32_t i = 0; i < menudas; ++i) poner({0.24f, 0.14f, 0.5f}, TALLA_MENUDA);
    for (int i = 0; i < 4; ++i) kit.mallas.push_back(cuna(azar));
    for (int i = 0; i < 3; ++i) poner({0.45f, 0.2f, 0.5f}, TALLA_LOSA);

    struct Bloque {
        glm::vec3 sillar, alto, hondo;
        Talla cara, honda, dovela;
    };
    Talla sillar_dovela = TALLA_SILLAR;
    sillar_dovela.lascas = {0, 1};
    Talla tosca_honda = TALLA_TOSCA;
    tosca_honda.lascas = {0, 0};
    Talla tosca_dovela = TALLA_TOSCA;
    tosca_dovela.lascas = {0, 1};
    // Granite faces are the sandstone ones shrunk by 0.85 in x and y.
    const Bloque bloques[2] = {
        {{0.34f, 0.26f, 0.16f},
         {0.26f, 0.4f, 0.16f},
         {0.4f, 0.26f, 0.5f},
         TALLA_SILLAR,
         TALLA_HONDA,
         sillar_dovela},
        {{0.289f, 0.221f, 0.16f},
         {0.221f, 0.34f, 0.16f},
         {0.34f, 0.221f, 0.5f},
         TALLA_TOSCA,
         tosca_honda,
         tosca_dovela},
    };
    for (const Bloque& b : bloques) {
        // Block 0 uses `TALLA_PERPIANO` for through stones and block 1 uses `TALLA_TOSCA`; the
        // block is told apart by its address.
        const Talla& perpiano = &b == &bloques[0] ? TALLA_PERPIANO : TALLA_TOSCA;
        for (int i = 0; i < 8; ++i) poner(b.sillar, b.cara);
        for (int i = 0; i < 4; ++i) poner(b.alto, b.cara);
        // Flat ends alternate +x, −x, +x, −x, matching `SILLAR_TESTA`.
        for (int i = 0; i < 4; ++i) poner(b.sillar, b.cara, true, i % 2 == 0 ? 1.0f : -1.0f);
        for (int i = 0; i < 6; ++i) poner(b.hondo, b.honda);
        for (int i = 0; i < 6; ++i) poner({0.34f, 0.24f, 0.54f}, perpiano);
        for (int i = 0; i < 2; ++i) poner({0.58f, 0.24f, 0.54f}, perpiano);
        // `i / 2` gives two voussoirs for each of the 12 tapers, which is what `dovela_para`
        // expects.
        for (std::uint32_t i = 0; i < 24; ++i)
            poner({0.32f, 0.4f, 0.6f}, b.dovela, false, 1.0f, AHUSADOS[i / 2]);
    }
    return kit;
}

} // namespace muros::kit
