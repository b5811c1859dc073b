/*
 * Builds the kit of wood and iron meshes that joinery pieces are drawn from, each brought to a
 * unit box about the origin so a piece's scale gives its size. Planks sweep a rounded-rectangle
 * section along Y through stations, then are roughened and coloured by noise, bowed, twisted and
 * capped. Cut boards are a flat board with a hole, their faces zipped between two inset outlines.
 * The strap, knocker and nail are iron shapes rusted by noise. madera draws the seeds from one
 * Azar, so the order of its calls fixes the meshes.
 */
#include "carpinteria/kit.hpp"

#include "motor/mates.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <numbers>
#include <utility>

namespace carpinteria::kit {
namespace {

using motor::malla::Malla;
using motor::malla::Vertice;
using motor::mates::acotar;
using muros::azar::Azar;
using muros::azar::ruido;

constexpr float PI = std::numbers::pi_v<float>;

// Smoothstep 3x² − 2x³: 0 → 0, 0.5 → 0.5, 1 → 1, with flat ends. Callers clamp x to [0, 1] first.
float suave(float x) {
    return x * x * (3.0f - 2.0f * x);
}

// Loop counts of a sweep: bounded so that an absurd plank cannot ask for unbounded memory.
std::uint32_t pasos(float largo, float paso, std::uint32_t maximo) {
    // Example: 0.13 m at 0.04 per step gives ceil(3.25) = 4. The clamp keeps at least one step.
    const float n = std::ceil(largo / paso);
    return std::clamp(motor::mates::a_u32(n), 1u, maximo);
}

// The wood grain shared by planks and cut boards: the base colour from the fine grain h3 and the
// stain h4.
glm::vec3 veta(float h3, float h4) {
    // The stain weight m is 0 for h4 ≤ 0.1 and reaches 0.35 from h4 = 0.6. It blends the grey base
    // toward a pale, slightly warm tone. With h3 = h4 = 0 the colour is grey 0.88·0.93 = 0.8184.
    const float m = 0.35f * suave(acotar(2.0f * (h4 - 0.1f), 0.0f, 1.0f));
    const float base = (acotar(2.0f * h3, -1.0f, 1.0f) * 0.12f + 0.88f) * 0.93f * (1.0f - m);
    return {0.9f * m + base, 0.9f * m + base, 0.86f * m + base};
}

// The pale grey iron with reddish-brown patches, from noise at 30 per metre.
void corroer(Malla& m, std::uint32_t semilla) {
    for (Vertice& v : m.vertices) {
        const float r = ruido(30.0f * v.posicion, semilla);
        // Noise up to 0.1 leaves pale grey (0.8, 0.8, 0.8), and from 0.7 up it is full rust (1,
        // 0.72, 0.5), with a smooth blend between.
        const float q = suave(acotar((r - 0.1f) / 0.59999996f, 0.0f, 1.0f));
        const float c = 0.8f * (1.0f - q);
        v.color = {q + c, 0.72f * q + c, 0.5f * q + c};
    }
}

// Drops the triangles whose corners all but coincide (the poles of a sphere, the top of a dome):
// their area is below a millionth of the square of their longest edge.
void quitar_planos(Malla& m) {
    std::size_t fuera = 0;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const glm::vec3 a = m.vertices[m.indices[t]].posicion;
        const glm::vec3 b = m.vertices[m.indices[t + 1]].posicion;
        const glm::vec3 c = m.vertices[m.indices[t + 2]].posicion;
        const float lado =
            std::max({glm::dot(b - a, b - a), glm::dot(c - b, c - b), glm::dot(a - c, a - c)});
        // lado is a squared length, so this compares twice the area with a millionth of the
        // longest edge squared. NaN corners fail too. Kept triangles are packed forward in place,
        // since the write cursor never passes the read one. Vertices stay as they are.
        if (!(glm::length(glm::cross(b - a, c - a)) > 1e-6f * lado)) continue;
        for (int k = 0; k < 3; ++k) m.indices[fuera++] = m.indices[t + k];
    }
    m.indices.resize(fuera);
}

// Unit-box scaling of a mesh already centred as wanted.
void a_caja(Malla& m, glm::vec3 caja, glm::vec3 centro) {
    for (Vertice& v : m.vertices) {
        // Dividing positions by caja requires multiplying normals by caja, the inverse transpose
        // of that scale.
        v.posicion = (v.posicion - centro) / caja;
        v.normal = motor::mates::normal(v.normal * caja);
    }
}

// Length along X, face width along Y: (x, y, z) → (y, −x, z).
void girar(Malla& m) {
    // A quarter turn about Z, so windings and outward normals stay valid.
    for (Vertice& v : m.vertices) {
        v.posicion = {v.posicion.y, -v.posicion.x, v.posicion.z};
        v.normal = {v.normal.y, -v.normal.x, v.normal.z};
    }
}

// --- planks --------------------------------------------------------------------------------------

struct PuntoSeccion {
    glm::vec2 p; // (x, z)
    glm::vec2 n; // outward
    bool borde;  // on a rounded corner
};

// A rounded rectangle w × t with corner radius r, running counter-clockwise in (x, z). Each corner
// is four arc points in 30° steps, covering both ends of its quarter arc. Each straight side
// between corners is filled with points at most 2 cm apart, without its ends. With r = 0 a
// corner's four points coincide.
std::vector<PuntoSeccion> seccion(float w, float t, float r) {
    constexpr std::array<glm::vec2, 4> signos{{{1, -1}, {1, 1}, {-1, 1}, {-1, -1}}};
    constexpr std::array<glm::vec2, 4> lados{{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
    const glm::vec2 medio(w / 2.0f - r, t / 2.0f - r);
    auto angulo = [](std::uint32_t i, std::uint32_t k) {
        return (static_cast<float>(i) / 4.0f - 0.25f + static_cast<float>(k) / 12.0f) * 2.0f * PI;
    };
    std::vector<PuntoSeccion> s;
    for (std::uint32_t i = 0; i < 4; ++i) {
        for (std::uint32_t k = 0; k < 4; ++k) {
            const float a = angulo(i, k);
            const glm::vec2 n(std::cos(a), std::sin(a));
            s.push_back({signos[i] * medio + r * n, n, true});
        }
        const float a = angulo(i + 1, 0);
        const glm::vec2 p0 = s.back().p;
        const glm::vec2 p1 = signos[(i + 1) % 4] * medio + r * glm::vec2(std::cos(a), std::sin(a));
        // Example: w 0.2 and r 0.01 give a 0.18 m side, so pasos is 9 and 8 points lie between the
        // corners.
        const std::uint32_t n = pasos(glm::length(p1 - p0), 0.02f, 1024);
        for (std::uint32_t k = 1; k < n; ++k)
            s.push_back({p0 + (p1 - p0) * (static_cast<float>(k) / static_cast<float>(n)), lados[i],
                         false});
    }
    return s;
}

// lado is the face (+1 or −1 in z) the knot shows on, x its place across the width, s its place
// along the length, and r its radius.
struct Nudo {
    float lado, x, s, r;
};

// One end cap: the ring starting at `primero` copied darker, its centre, a fan facing outward
// (−Y at the foot, +Y at the head).
void tapa(Malla& m, std::uint32_t primero, std::uint32_t p, bool cabeza) {
    // The ring is copied rather than shared so the cap can take its own colour, darkened to 72%.
    // The centre's normal is a placeholder, and p must be above zero for the mean. The foot winds
    // c, a, b and the head c, b, a.
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    glm::vec3 suma(0.0f);
    for (std::uint32_t k = 0; k < p; ++k) {
        Vertice v = m.vertices[primero + k];
        v.color *= 0.72f;
        suma += v.posicion;
        m.vertices.push_back(v);
    }
    m.vertices.push_back({suma / static_cast<float>(p), {0, 1, 0}, m.vertices[base].color});
    const std::uint32_t c = base + p;
    for (std::uint32_t k = 0; k < p; ++k) {
        const std::uint32_t a = base + k, b = base + (k + 1) % p;
        if (cabeza)
            m.indices.insert(m.indices.end(), {c, b, a});
        else
            m.indices.insert(m.indices.end(), {c, a, b});
    }
}

// --- cut boards ----------------------------------------------------------------------------------

std::vector<glm::vec2> contorno_tabla() {
    // The board's outline, 0.11 × 0.8 m, runs counter-clockwise from the bottom-left corner. Its
    // long sides are cut into 5 cm steps so the angle zip in recortada has points all round.
    constexpr float x = 0.055f, y = 0.4f;
    std::vector<glm::vec2> c{{-x, -y}, {-x / 3.0f, -y}, {x / 3.0f, -y}};
    for (int k = 0; k < 16; ++k) c.push_back({x, -y + 0.05f * static_cast<float>(k)});
    c.insert(c.end(), {{x, y}, {x / 3.0f, y}, {-x / 3.0f, y}});
    for (int k = 0; k < 16; ++k) c.push_back({-x, y - 0.05f * static_cast<float>(k)});
    return c;
}

std::vector<glm::vec2> contorno_de(Recorte forma) {
    std::vector<glm::vec2> c;
    switch (forma) {
    case Recorte::Rombo:
        c = {{0.0f, -0.045f}, {0.03f, 0.0f}, {0.0f, 0.045f}, {-0.03f, 0.0f}};
        break;
    case Recorte::Gota:
        c.push_back({0.0f, 0.068f});
        for (int k = 0; k <= 12; ++k) {
            const float a = (157.5f + 18.75f * static_cast<float>(k)) * (PI / 180.0f);
            c.push_back(0.026f * glm::vec2(std::cos(a), std::sin(a)));
        }
        for (glm::vec2& p : c) p += glm::vec2(0.0f, -0.021f);
        break;
    default:
        c = contorno_recorte(0, 24);
        break;
    }
    for (glm::vec2& p : c) p += glm::vec2(0.0f, ALTURA_RECORTE);
    return c;
}

// Each point moved 6 mm along the mitred normal: σ = −1 moves a counter-clockwise outline inward,
// +1 outward.
std::vector<glm::vec2> meter(const std::vector<glm::vec2>& c, float sigma) {
    const std::size_t n = c.size();
    std::vector<glm::vec2> r(n);
    auto normal = [&](glm::vec2 a, glm::vec2 b) {
        const glm::vec2 d = motor::mates::normalizar_o(b - a, {0.0f, 0.0f});
        return sigma * glm::vec2(d.y, -d.x);
    };
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 e1 = normal(c[(i + n - 1) % n], c[i]);
        const glm::vec2 e2 = normal(c[i], c[(i + 1) % n]);
        const glm::vec2 m = motor::mates::normalizar_o(e1 + e2, e1);
        // Each point moves along the bisector of its two edge normals by 6 mm / cos of half the
        // turn. The cosine is floored at 0.5, so a sharp corner moves at most 12 mm. A zero-length
        // edge contributes a zero normal.
        r[i] = c[i] + m * (0.006f / std::max(glm::dot(e1, m), 0.5f));
    }
    // Where the outline is narrower than twice the inset (the tongue of wood at the heart's
    // notch) the moved outline crosses itself and its loop would fold the bevel inside out. The
    // loop is cut off: every point on it moves to the crossing, so that the points still pair
    // with those of the outline they came from.
    auto cruce = [](glm::vec2 p, glm::vec2 q, glm::vec2 a, glm::vec2 b, glm::vec2& x) {
        // Finds where segments pq and ab cross, using 2D cross products. Only strictly interior
        // crossings count, so segments meeting at an end and parallel segments give none.
        const glm::vec2 d = q - p, e = b - a;
        const float den = motor::mates::cruz(d, e);
        if (!(std::abs(den) > 0.0f)) return false;
        const float t = motor::mates::cruz(a - p, e) / den;
        const float u = motor::mates::cruz(a - p, d) / den;
        if (!(t > 0.0f && t < 1.0f && u > 0.0f && u < 1.0f)) return false;
        x = p + d * t;
        return true;
    };
    // Each segment is tested against those 2 to n/2 steps ahead. On the first crossing, points i+1
    // … i+k all move to it.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 2; k + k <= n; ++k) {
            const std::size_t j = (i + k) % n;
            glm::vec2 x;
            if (!cruce(r[i], r[(i + 1) % n], r[j], r[(j + 1) % n], x)) continue;
            for (std::size_t l = 1; l <= k; ++l) r[(i + l) % n] = x;
            break;
        }
    return r;
}

// Outline points sorted by their angle about the cut's centre, together with those angles in [0,
// 2π).
struct Angular {
    std::vector<glm::vec2> p;
    std::vector<float> a;
};

Angular por_angulo(const std::vector<glm::vec2>& c) {
    const float dos_pi = 2.0f * PI;
    std::vector<std::pair<float, glm::vec2>> v;
    for (glm::vec2 p : c) {
        // Angles are taken about (0, ALTURA_RECORTE), where contorno_de put the hole. stable_sort
        // keeps the outline order for equal angles, such as points merged by meter.
        float a = std::fmod(std::atan2(p.y - ALTURA_RECORTE, p.x), dos_pi);
        if (a < 0.0f) a += dos_pi;
        v.push_back({a, p});
    }
    std::stable_sort(v.begin(), v.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    Angular r;
    for (const auto& [a, p] : v) {
        r.a.push_back(a);
        r.p.push_back(p);
    }
    return r;
}

// A triangle with the face normal it must face, used to fix its winding and to shade it flat.
struct Tri {
    glm::vec3 a, b, c, n;
};

} // namespace

Malla normalizar(Malla malla, glm::vec3 caja) {
    // Only the bounding box's centre is used: the mesh is divided by caja, the size it stands for,
    // not by its measured extent. An empty mesh is centred at zero rather than at the ±MAX bounds.
    glm::vec3 lo(motor::mates::MAX), hi(-motor::mates::MAX);
    for (const Vertice& v : malla.vertices) {
        lo = glm::min(lo, v.posicion);
        hi = glm::max(hi, v.posicion);
    }
    a_caja(malla, caja, malla.vertices.empty() ? glm::vec3(0.0f) : (lo + hi) * 0.5f);
    return malla;
}

Malla mover(const Malla& malla, glm::vec3 desplazamiento, glm::vec3 escala) {
    Malla m = malla;
    for (Vertice& v : m.vertices) {
        // Normals are divided by the scale, the inverse transpose of multiplying positions by it,
        // then renormalised.
        v.posicion = v.posicion * escala + desplazamiento;
        v.normal = motor::mates::normal(v.normal / escala);
    }
    return m;
}

Malla tabla(Azar& azar, const Tablon& t) {
    const float w = t.ancho, L = t.largo, g = t.grueso;
    // ns is drawn first and seeds the four noise fields through ns ^ 1, 2, 3. Every later draw
    // follows in a fixed order per plank.
    const std::uint32_t ns = azar.sacar();
    // A plank needs a size: without one (or with a non-finite measure) there is nothing to build.
    auto medida = [](float x) { return x > 0.0f && x <= 100.0f; };
    auto finita = [](float x) { return x >= 0.0f && x <= 100.0f; };
    // medida checks sizes that must be positive, and finita values that may be zero. Both
    // comparisons also fail on NaN.
    if (!medida(w) || !medida(L) || !medida(g) || !finita(t.radio) || !finita(t.combado) ||
        !finita(t.oscuro))
        return {};
    // The radius is held to 45% of width and thickness, so each flat side keeps at least 10%.
    const float r = std::min({t.radio, 0.45f * w, 0.45f * g});
    const std::vector<PuntoSeccion> sec = seccion(w, g, r);
    const auto P = static_cast<std::uint32_t>(sec.size());

    // Stations along the length and how far each is drawn in: the ends are rounded off.
    const float e = 0.8f * t.radio;
    // With radio 0.01, e is 0.008. Stations at 0, 0.0032 and 0.008 are drawn in by 0.008, 0.0028
    // and 0, and the head end mirrors them.
    std::vector<std::pair<float, float>> est{{0.0f, e}, {0.4f * e, 0.35f * e}, {e, 0.0f}};
    // Example: L 2 m gives 1.984 / 0.04 → 50 segments, so 49 inner stations are added between e
    // and L − e.
    const std::uint32_t m = pasos(L - 2.0f * e, 0.04f, 4096);
    for (std::uint32_t k = 1; k < m; ++k)
        est.push_back({e + (L - 2.0f * e) * static_cast<float>(k) / static_cast<float>(m), 0.0f});
    est.insert(est.end(), {{L - e, 0.0f}, {L - 0.4f * e, 0.35f * e}, {L, e}});

    std::vector<Nudo> nudos;
    // At most 64 tries, each kept with chance 0.8. A knot lies within ±30% of the width and
    // between 12% and 88% of the length, with a radius of 9 to 16 mm.
    for (std::uint32_t k = 0; k < std::min(t.nudos, 64u); ++k) {
        if (!(azar.unidad() < 0.8f)) continue;
        Nudo n{};
        n.lado = azar.unidad() >= 0.5f ? 1.0f : -1.0f;
        n.x = 0.6f * w * azar.unidad() - 0.3f * w;
        n.s = (0.12f + 0.76f * azar.unidad()) * L;
        n.r = 0.009f + 0.007000001f * azar.unidad();
        nudos.push_back(n);
    }
    // b is a bow of ±combado, applied as b·sin(πs/L): zero at both ends and full in the middle.
    // tau is a total twist within ±0.012 rad, from −tau/2 at the foot to +tau/2 at the head. ox,
    // oy and oz give each plank its own region of the noise.
    const float b = (2.0f * azar.unidad() - 1.0f) * t.combado;
    const float tau = 0.024f * azar.unidad() - 0.012f;
    const float ox = 80.0f * azar.unidad() - 40.0f;
    const float oy = 80.0f * azar.unidad() - 40.0f;
    const float oz = 80.0f * azar.unidad() - 40.0f;

    Malla malla;
    malla.vertices.reserve(est.size() * P + 2 * (P + 1));
    for (const auto& [s, inset] : est) {
        const float phi = tau * (s / L - 0.5f);
        const float cp = std::cos(phi), sp = std::sin(phi);
        const float arco = b * std::sin(PI * s / L);
        for (const PuntoSeccion& q : sec) {
            const float x = q.p.x, z = q.p.y;
            const glm::vec3 p1(ox + 6.0f * x, oy + 6.0f * z, oz + 1.7f * s);
            const float h1 = ruido(p1, ns);
            const float h2 = ruido(3.1f * p1, ns ^ 1u);
            const float h3 = ruido({ox + 22.0f * x, oy + 22.0f * z, oz + 1.4f * s}, ns ^ 2u);
            const float h4 = ruido({ox + 6.0f * x, oy + 6.0f * z, oz + 0.8f * s}, ns ^ 3u);
            // Two noise fields, weighted 1.2 mm and 0.5 mm, roughen the surface along the section
            // normal, less the end inset.
            const float d = 0.0012f * h1 + 0.0005f * h2 - inset;
            const float x1 = x + q.n.x * d, z1 = z + q.n.y * d;
            const glm::vec3 pos(x1 * cp - z1 * sp, s, arco + x1 * sp + z1 * cp);

            glm::vec3 c = veta(h3, h4);
            if (q.borde) c *= 1.06f;
            if (t.oscuro > 0.0f)
                c *= 1.0f - 0.28f * suave(acotar(1.0f - s / (L * t.oscuro), 0.0f, 1.0f));
            for (const Nudo& n : nudos) {
                const float cara = q.n.y * n.lado;
                // A knot shows only on faces turned to its side: the flat face, with normal z
                // above 0.5, or rounded corners leaning that way.
                if (!(cara > 0.5f || (q.borde && cara > 0.0f))) continue;
                const float dx = (x - n.x) / n.r, ds = (s - n.s) / (1.8f * n.r);
                const float dd = std::sqrt(dx * dx + ds * ds);
                // The knot is an ellipse 1.8 times longer along the plank. It has the full tint
                // (0.5, 0.42, 0.36) inside a quarter of its size and none from dd = 1. Example: dd
                // = 0.625 gives k = 0.5 and a red factor of 0.75.
                const float k = suave(acotar((dd - 1.0f) / -0.75f, 0.0f, 1.0f));
                c *= glm::vec3(1.0f - k + 0.5f * k, 1.0f - k + 0.42f * k, 1.0f - k + 0.36f * k);
            }
            malla.vertices.push_back({pos, {0, 1, 0}, glm::min(c, glm::vec3(1.0f))});
        }
    }
    const auto S = static_cast<std::uint32_t>(est.size());
    malla.indices.reserve((S - 1) * P * 6 + 6 * P);
    for (std::uint32_t j = 0; j + 1 < S; ++j)
        for (std::uint32_t k = 0; k < P; ++k) {
            const std::uint32_t k1 = (k + 1) % P;
            // Each section point and the next one form a quad with the next station, split into
            // two triangles.
            malla.indices.insert(malla.indices.end(),
                                 {j * P + k, (j + 1) * P + k1, j * P + k1, j * P + k,
                                  (j + 1) * P + k, (j + 1) * P + k1});
        }
    tapa(malla, 0, P, false);
    tapa(malla, (S - 1) * P, P, true);

    // Normals are computed in metres before the rescale below, replacing the placeholders.
    malla.calcular_normales();
    for (Vertice& v : malla.vertices) {
        // Divides by w, L and g and moves y down by half, so the plank fills the unit box about
        // the origin with its length along Y. Noise and bow can reach slightly past the box.
        v.posicion = {v.posicion.x / w, v.posicion.y / L - 0.5f, v.posicion.z / g};
        v.normal = motor::mates::normal(v.normal * glm::vec3(w, L, g));
    }
    return malla;
}

std::vector<glm::vec2> contorno_recorte(std::uint32_t desde, std::uint32_t hasta) {
    std::vector<glm::vec2> r;
    for (std::uint32_t i = desde; i < std::min(hasta, 24u); ++i) {
        // Samples the curve (16 sin³t, 13 cos t − 5 cos 2t − 2 cos 3t − cos 4t) at 24 points from
        // t = π, scaled by 0.0019 and raised 2.5 units. i = 0 is the bottom tip at y ≈ −0.0276 and
        // i = 12 the notch at 0.0143, and the walk runs counter-clockwise.
        const float t = 2.0f * PI * static_cast<float>(i) / 24.0f + PI;
        const float s = std::sin(t);
        r.push_back(0.0019f * glm::vec2(-16.0f * s * s * s,
                                        13.0f * std::cos(t) - 5.0f * std::cos(2.0f * t) -
                                            2.0f * std::cos(3.0f * t) - std::cos(4.0f * t) + 2.5f));
    }
    return r;
}

Malla recortada(Azar& azar, Recorte forma) {
    const std::uint32_t gs = azar.sacar();
    // gs seeds the grain noise. ug, its remainder by 97, offsets the region sampled.
    const float ug = std::fmod(static_cast<float>(gs), 97.0f);

    const std::vector<glm::vec2> fuera = contorno_tabla();
    const std::vector<glm::vec2> hueco = contorno_de(forma);
    // The outer outline moves inward and the hole's outward. The flat faces are the ring between
    // them, and the bevels run back to the true outlines.
    const std::vector<glm::vec2> fuera_in = meter(fuera, -1.0f);
    const std::vector<glm::vec2> hueco_in = meter(hueco, 1.0f);

    std::vector<Tri> tris;
    // Faces: the ring between the two inset outlines, zipped by angle about the cut's centre.
    const Angular o = por_angulo(fuera_in), c = por_angulo(hueco_in);
    const std::size_t na = o.p.size(), nc = c.p.size();
    const float dos_pi = 2.0f * PI;
    for (const float z : {0.015f, -0.015f}) {
        const glm::vec3 n(0.0f, 0.0f, z > 0.0f ? 1.0f : -1.0f);
        auto en = [z](glm::vec2 p) { return glm::vec3(p, z); };
        std::size_t i = 0, j = 0;
        // Both outlines are walked once in angle order. At each step the outline whose next point
        // comes first advances, and the last point wraps with 2π added. Each step adds one
        // triangle, na + nc per face, and windings are corrected later from n.
        while (i < na || j < nc) {
            const float ao = i + 1 < na ? o.a[i + 1] : o.a[(i + 1) % na] + dos_pi;
            const float ac = j + 1 < nc ? c.a[j + 1] : c.a[(j + 1) % nc] + dos_pi;
            if (j < nc && (i >= na || ac < ao)) {
                tris.push_back({en(o.p[i % na]), en(c.p[(j + 1) % nc]), en(c.p[j]), n});
                ++j;
            } else {
                tris.push_back({en(o.p[i]), en(o.p[(i + 1) % na]), en(c.p[j % nc]), n});
                ++i;
            }
        }
    }
    // Edges: a bevel from each face to the cut edge, and the straight side between.
    auto cantos = [&tris](const std::vector<glm::vec2>& lin, const std::vector<glm::vec2>& dentro,
                          float sale) {
        const std::size_t n = lin.size();
        auto a = [](glm::vec2 p, float z) { return glm::vec3(p, z); };
        for (std::size_t k = 0; k < n; ++k) {
            const glm::vec2 f = lin[k], g = lin[(k + 1) % n];
            const glm::vec2 f1 = dentro[k], g1 = dentro[(k + 1) % n];
            const glm::vec2 d = g - f;
            // For the outer outline (d.y, −d.x) points out of the board. For the hole it points
            // into the wood, hence sale = −1 there.
            const glm::vec2 ne = sale * glm::vec2(d.y, -d.x) / glm::length(d);
            const glm::vec3 arriba = motor::mates::normal({ne, 1.0f});
            const glm::vec3 lado(ne, 0.0f);
            const glm::vec3 abajo = motor::mates::normal({ne, -1.0f});
            // Each segment gets two bevel triangles from the inset point at z 0.015 down to the
            // outline at 0.009, two for the straight side down to −0.009, and two for the lower
            // bevel. Bevel normals lean 45°.
            tris.push_back({a(f1, 0.015f), a(g1, 0.015f), a(g, 0.009f), arriba});
            tris.push_back({a(f1, 0.015f), a(g, 0.009f), a(f, 0.009f), arriba});
            tris.push_back({a(f, 0.009f), a(g, 0.009f), a(g, -0.009f), lado});
            tris.push_back({a(f, 0.009f), a(g, -0.009f), a(f, -0.009f), lado});
            tris.push_back({a(f, -0.009f), a(g, -0.009f), a(g1, -0.015f), abajo});
            tris.push_back({a(f, -0.009f), a(g1, -0.015f), a(f1, -0.015f), abajo});
        }
    };
    // The outer outline's normals point out of the board, the cut's into the hole.
    cantos(fuera, fuera_in, 1.0f);
    cantos(hueco, hueco_in, -1.0f);

    Malla m;
    m.vertices.reserve(3 * tris.size());
    m.indices.reserve(3 * tris.size());
    for (Tri t : tris) {
        // Points merged by the inset leave triangles with no area: they are dropped.
        if (!(glm::length(glm::cross(t.b - t.a, t.c - t.a)) > 1e-10f)) continue;
        // Each triangle gets three vertices of its own, so faces are shaded flat with the normal
        // they were built for.
        if (glm::dot(glm::cross(t.b - t.a, t.c - t.a), t.n) < 0.0f) std::swap(t.b, t.c);
        for (const glm::vec3 p : {t.a, t.b, t.c}) {
            const float h3 = ruido({22.0f * p.x + ug, ug, 1.4f * p.y + ug}, gs ^ 2u);
            const float h4 = ruido({6.0f * p.x, 6.0f * p.z, 0.8f * p.y}, gs ^ 3u);
            m.indices.push_back(static_cast<std::uint32_t>(m.vertices.size()));
            m.vertices.push_back({p, t.n, glm::min(veta(h3, h4), glm::vec3(1.0f))});
        }
    }
    // The outline spans 0.11 × 0.8 m about the origin and the faces 3 cm, so this fills the unit
    // box without moving the mesh.
    a_caja(m, {0.11f, 0.8f, 0.03f}, glm::vec3(0.0f));
    return m;
}

namespace {

Malla fleje(Azar& azar) {
    const std::uint32_t rs = azar.sacar();
    // The strap's outline runs counter-clockwise. It tapers from 4 cm wide at x = 0 to 5 cm,
    // ending in a half-round of 2.5 cm radius about x = 0.535.
    std::vector<glm::vec2> c{{0.0f, -0.02f}, {0.535f, -0.025f}};
    for (int k = 1; k <= 9; ++k) {
        const float a = (-90.0f + 18.0f * static_cast<float>(k)) * (PI / 180.0f);
        c.push_back(0.025f * glm::vec2(std::cos(a), std::sin(a)) + glm::vec2(0.535f, 0.0f));
    }
    c.insert(c.end(), {{0.535f, 0.025f}, {0.0f, 0.02f}});
    const auto n = static_cast<std::uint32_t>(c.size());
    glm::vec2 medio(0.0f);
    for (glm::vec2 p : c) medio += p;
    medio /= static_cast<float>(n);

    Malla m;
    const glm::vec3 blanco(1.0f);
    for (const float z : {0.004f, -0.004f}) {
        const auto base = static_cast<std::uint32_t>(m.vertices.size());
        const glm::vec3 normal(0.0f, 0.0f, z > 0.0f ? 1.0f : -1.0f);
        m.vertices.push_back({{medio, z}, normal, blanco});
        for (glm::vec2 p : c) m.vertices.push_back({{p, z}, normal, blanco});
        for (std::uint32_t k = 0; k < n; ++k) {
            const std::uint32_t a = base + 1 + k, b = base + 1 + (k + 1) % n;
            if (z > 0.0f)
                m.indices.insert(m.indices.end(), {base, a, b});
            else
                m.indices.insert(m.indices.end(), {base, b, a});
        }
    }
    for (std::uint32_t k = 0; k < n; ++k) {
        const glm::vec2 p = c[k], q = c[(k + 1) % n];
        const glm::vec2 d = q - p;
        const float l = glm::length(d);
        // A zero-length edge would get the normal (1, 0, 0).
        const glm::vec3 normal = l > 0.0f ? glm::vec3(d.y / l, -d.x / l, 0.0f) : glm::vec3(1, 0, 0);
        const auto base = static_cast<std::uint32_t>(m.vertices.size());
        m.vertices.insert(m.vertices.end(), {{{p, -0.004f}, normal, blanco},
                                             {{q, -0.004f}, normal, blanco},
                                             {{q, 0.004f}, normal, blanco},
                                             {{p, 0.004f}, normal, blanco}});
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    // Adds a sphere stretched along Y at the root and three flattened spheres at x 0.12, 0.308 and
    // 0.535 on the front face. quitar_planos then drops their near-degenerate triangles.
    const Malla esfera = Malla::esfera(blanco);
    m.juntar(mover(esfera, {0.0f, 0.0f, 0.0f}, {0.022f, 0.0625f, 0.022f}));
    for (const float x : {0.12f, 0.308f, 0.535f})
        m.juntar(mover(esfera, {x, 0.0f, 0.004f}, {0.013f, 0.013f, 0.008f}));
    quitar_planos(m);
    corroer(m, rs);
    // rs is drawn from azar, so the strap's rust changes with the kit's seed.
    return normalizar(std::move(m), {0.56f, 0.05f, 0.022f});
}

Malla aldaba() {
    Malla m;
    // A torus with ring radius 4 cm and tube radius 6.5 mm, built as a 29 × 9 grid whose last row
    // and column repeat the first. Each row therefore has 9 vertices.
    for (int l = 0; l <= 28; ++l) {
        const float phi = 2.0f * PI * static_cast<float>(l) / 28.0f;
        for (int k = 0; k <= 8; ++k) {
            const float th = 2.0f * PI * static_cast<float>(k) / 8.0f;
            const float r = 0.04f + 0.0065f * std::cos(th);
            m.vertices.push_back(
                {{std::cos(phi) * r, std::sin(phi) * r, 0.0065f * std::sin(th)},
                 {std::cos(phi) * std::cos(th), std::sin(phi) * std::cos(th), std::sin(th)},
                 glm::vec3(1.0f)});
        }
    }
    for (std::uint32_t l = 0; l < 28; ++l)
        for (std::uint32_t k = 0; k < 8; ++k) {
            const std::uint32_t o = 9 * l;
            m.indices.insert(m.indices.end(),
                             {o + k, o + k + 9, o + k + 1, o + k + 1, o + k + 9, o + k + 10});
        }
    // Adds a flattened sphere above the ring. The knocker draws nothing from azar and uses a fixed
    // rust seed, so it is the same for every kit seed.
    m.juntar(
        mover(Malla::esfera(glm::vec3(1.0f)), {0.0f, 0.052f, -0.004f}, {0.03f, 0.03f, 0.012f}));
    quitar_planos(m);
    corroer(m, 77);
    return normalizar(std::move(m), {0.095f, 0.115f, 0.022f});
}

Malla clavo() {
    Malla m;
    // A dome of 1.3 cm radius and 1.2 cm height, with a three-lobed 8% wobble fading to none at
    // the top. There the last ring collapses to a point, and quitar_planos drops its triangles.
    // Like the knocker, it does not depend on the seed.
    for (int l = 0; l <= 5; ++l) {
        const float phi = (PI / 2.0f) * static_cast<float>(l) / 5.0f;
        for (int k = 0; k <= 12; ++k) {
            const float th = 2.0f * PI * static_cast<float>(k) / 12.0f;
            const float f =
                1.0f + 0.08f * (1.0f - static_cast<float>(l) / 5.0f) * std::sin(3.0f * th);
            m.vertices.push_back(
                {{0.013f * f * std::cos(phi) * std::cos(th),
                  0.013f * f * std::cos(phi) * std::sin(th), 0.012f * std::sin(phi)},
                 {std::cos(phi) * std::cos(th), std::cos(phi) * std::sin(th), std::sin(phi)},
                 glm::vec3(1.0f)});
        }
    }
    for (std::uint32_t l = 0; l < 5; ++l)
        for (std::uint32_t k = 0; k < 12; ++k) {
            const std::uint32_t o = 13 * l;
            m.indices.insert(m.indices.end(),
                             {o + k, o + k + 1, o + k + 13, o + k + 1, o + k + 14, o + k + 13});
        }
    quitar_planos(m);
    corroer(m, 91);
    return normalizar(std::move(m), {0.026f, 0.026f, 0.012f});
}

} // namespace

// Each tabla, recortada and fleje call draws from the same azar, so changing their order or count
// changes every later mesh. The push order also fixes each mesh's index: 0–3 long planks, 4–7
// short, 8–10 cut boards, 11–19 the three turned kinds in threes, then strap, knocker and nail.
motor::piezas::Kit madera(std::uint64_t semilla) {
    Azar azar = Azar::nuevo(semilla);
    motor::piezas::Kit kit;
    kit.mallas.reserve(VARIANTES);
    for (int i = 0; i < 4; ++i) kit.mallas.push_back(tabla(azar, TABLON_LARGO));
    for (int i = 0; i < 4; ++i) kit.mallas.push_back(tabla(azar, TABLON_CORTO));
    for (const Recorte r : {Recorte::Rombo, Recorte::Gota, Recorte::Corazon})
        kit.mallas.push_back(recortada(azar, r));
    for (const Tablon& t : {TABLON_LISTON, TABLON_MARCO, TABLON_VIGA})
        for (int i = 0; i < 3; ++i) {
            kit.mallas.push_back(tabla(azar, t));
            girar(kit.mallas.back());
        }
    kit.mallas.push_back(fleje(azar));
    kit.mallas.push_back(aldaba());
    kit.mallas.push_back(clavo());
    return kit;
}

} // namespace carpinteria::kit
