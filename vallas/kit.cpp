/*
 * Builds the meshes of the wooden fence kit. `hacer` turns a beam description (`Madero`) into a
 * triangle mesh made of rings of vertices along the beam's length; each ring is a superellipse
 * section roughened by noise, grain lobes, knots and an optional crack, and both ends are closed
 * with darker caps. `travesano`, `tabla` and `poste` fill in a `Madero` for rails, boards and
 * posts. `madera` then draws every random value from one `Azar` to make six line posts, two gate
 * posts, one rail per `COMBAS` entry and four boards, each scaled to unit size. The draws happen
 * in a fixed order, so inserting or moving a draw changes every mesh made after it.
 */
#include "vallas/kit.hpp"

#include "motor/mates.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vallas::kit {

using motor::malla::Malla;
using motor::malla::Vertice;
using muros::azar::Azar;
using muros::azar::ruido;

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float DOS_PI = 6.28318530717959f;

// Smoothstep clamped to 0…1: x ≤ 0 gives 0, x ≥ 1 gives 1, and x = 0.5 gives 0.5.
float suave(float x) {
    const float w = motor::mates::acotar(x, 0.0f, 1.0f);
    return w * w * (3.0f - 2.0f * w);
}

// sgn(c)·|c|^(2/p): one coordinate of the superellipse of exponent p at a unit-circle coordinate.
float superelipse(float c, float p) {
    // Exponent p = 2 leaves c unchanged (a circle); larger p squares the section off, e.g. c = 0.5
    // with p = 7 gives 0.5^(2/7) ≈ 0.82. The sign is put back by hand because pow is taken of |c|.
    const float m = std::pow(std::abs(c), 2.0f / p);
    return c < 0.0f ? -m : (c > 0.0f ? m : 0.0f);
}

// The shortest way round the circle between two angles in 0…2π.
float separacion(float a, float b) {
    // For example, a = 0.1 and b = 6.2 give d = 6.1, so the result is 2π − 6.1 ≈ 0.18.
    const float d = std::abs(a - b);
    return std::min(d, DOS_PI - d);
}

// Every position mapped, then normals recomputed from the triangles.
template <typename F>
Malla normalizada(Malla m, F&& f) {
    // Normals are recomputed after the remap, so shading follows the final scaled shape.
    for (Vertice& v : m.vertices) v.posicion = f(v.posicion);
    m.calcular_normales();
    return m;
}

// Centre in beam space (bend included, y along the length) and the radius of the knot's influence.
struct Nudo {
    glm::vec3 centro;
    float radio;
};

// One grain lobe: its relative amplitude, its phase, and its twist in radians over the whole
// length (t from 0 to 1).
struct Surco {
    float amplitud, fase, giro;
};

} // namespace

Malla hacer(Azar& azar, const Madero& madero) {
    const float hw = madero.ancho / 2.0f, hd = madero.fondo / 2.0f;
    const float m = std::min(hw, hd), p = madero.exponente, e = madero.bisel, L = madero.largo;
    const float limite = 1.0e3f; // metres: no beam is longer or thicker
    // Any NaN field fails these comparisons, so bad input returns an empty mesh instead of looping
    // or allocating without bound.
    if (!(m > 0.0f && hw <= limite && hd <= limite && L > 0.0f && L <= limite && p > 0.0f &&
          p <= limite && e >= 0.0f && e < m && 2.0f * e < L && madero.lados >= 3 &&
          madero.lados <= 1024 && madero.nudos <= 1024 && madero.doblez && madero.tinte))
        return {};

    // Noise seed, section angles, and the crack's three angles in place of those near it.
    const std::uint32_t sigma = azar.sacar();
    // Section angles are evenly spaced; for example, 24 sides gives 15° steps.
    std::vector<float> angulos;
    for (std::uint32_t j = 0; j < madero.lados; ++j)
        angulos.push_back(DOS_PI * static_cast<float>(j) / static_cast<float>(madero.lados));
    float phi = 0.0f, c0 = 0.0f, c1 = 0.0f;
    if (madero.grieta) {
        phi = DOS_PI * azar.unidad();
        const float a = azar.unidad(), b = azar.unidad();
        c0 = 0.1f + 0.35f * a;
        c1 = 0.6f + 0.37f * b;
        // The crack's half-width in angle grows as the section thins. For a post 0.14 m wide, m =
        // 0.07 and delta ≈ 0.057 rad, so angles within ≈ 0.14 rad of phi are dropped and replaced
        // by three close angles.
        const float delta = 0.004f / m;
        std::erase_if(angulos, [&](float t) { return separacion(t, phi) <= 2.5f * delta; });
        for (float t : {phi - delta, phi, phi + delta}) {
            // Wraps the crack angles back into 0…2π so the later sort and `separacion` stay valid.
            if (t < 0.0f) t += DOS_PI;
            if (t >= DOS_PI) t -= DOS_PI;
            angulos.push_back(t);
        }
        // Sorting keeps each ring's vertices in order around the section, which the side triangles
        // rely on.
        std::sort(angulos.begin(), angulos.end());
    }

    // Knots on the section's skin.
    std::vector<Nudo> nudos;
    for (std::uint32_t k = 0; k < madero.nudos; ++k) {
        const float r0 = azar.unidad(), r1 = azar.unidad(), r2 = azar.unidad(), r3 = azar.unidad();
        // Each knot sits on the `angulo_nudos` side or the opposite side, spread by up to
        // ±`abanico_nudos`.
        const float alfa = madero.angulo_nudos + (r0 >= 0.5f ? PI : 0.0f) +
                           madero.abanico_nudos * (2.0f * r1 - 1.0f);
        // t stays between 0.12 and 0.88, so knots never sit on the bevels or the head.
        const float t = 0.12f + 0.76f * r2;
        const glm::vec2 b = madero.doblez(t);
        nudos.push_back({{hw * superelipse(std::cos(alfa), p) + b.x, t * L,
                          hd * superelipse(std::sin(alfa), p) + b.y},
                         0.016f + 0.012f * r3});
    }

    // Grain lobes of 2, 3 and 4 waves round the section, twisting along the beam.
    Surco surcos[3];
    for (int k = 2; k <= 4; ++k) {
        const float r0 = azar.unidad(), r1 = azar.unidad(), r2 = azar.unidad();
        // The amplitude is divided by √k, so lobes with more waves are shallower.
        surcos[k - 2] = {madero.surcos * (0.4f + 0.6f * r0) / std::sqrt(static_cast<float>(k)),
                         DOS_PI * r1, 3.0f * r2 - 1.5f};
    }

    // Rings: height and section scale.
    struct Anillo {
        float y, escala;
    };
    // The foot bevel shrinks the section to 1 − e/m; for a rail (e = 0.008, m = 0.029) that is ≈
    // 0.72.
    std::vector<Anillo> anillos{{0.0f, 1.0f - e / m}, {0.35f * e, 1.0f - 0.35f * e / m}, {e, 1.0f}};
    // `cabeza` is the length kept for the head; `yb` is where the body ends.
    const float cabeza = madero.cabeza == CHAFLAN   ? e
                         : madero.cabeza == SESGADA ? 0.6f * madero.ancho
                                                    : 0.7f * m;
    const float yb = L - cabeza;
    // Body rings fall about every 4 cm, with at least one. For a rail, (2.192 − 0.008)/0.04 =
    // 54.6, which gives 54 rings.
    const int n_cuerpo = std::max(motor::mates::a_i32(std::floor((yb - e) / 0.04f)), 1);
    for (int i = 1; i <= n_cuerpo; ++i)
        anillos.push_back(
            {e + (yb - e) * static_cast<float>(i) / static_cast<float>(n_cuerpo), 1.0f});
    if (madero.cabeza == CHAFLAN) {
        anillos.push_back({L - 0.35f * e, 1.0f - 0.35f * e / m});
        anillos.push_back({L, 1.0f - e / m});
    } else if (madero.cabeza == SESGADA) {
        for (int i = 1; i <= 8; ++i)
            anillos.push_back({yb + (L - yb) * static_cast<float>(i) / 8.0f, 1.0f});
    } else {
        // The dome uses six rings at 15° steps. At 90° the height reaches yb + 0.7m = L and the
        // scale shrinks to 0.25.
        const float paso = 15.0f * PI / 180.0f;
        for (int k = 1; k <= 6; ++k) {
            const float a = paso * static_cast<float>(k);
            anillos.push_back({yb + 0.7f * m * std::sin(a), 0.25f + 0.75f * std::cos(a)});
        }
    }

    // Vertices, ring by ring, angle by angle.
    const std::size_t n = angulos.size();
    Malla malla;
    malla.vertices.reserve(anillos.size() * n + 2 * (n + 1));
    for (const Anillo& anillo : anillos) {
        // A slanted head is a straight prism of the body's top section, cut by its plane: rings
        // that the cut lays onto the plane then meet in one point per angle (triangles of no
        // area) instead of folding over each other by their slightly different sections.
        const float y = madero.cabeza == SESGADA ? std::min(anillo.y, yb) : anillo.y;
        const float t = y / L;
        const glm::vec2 b = madero.doblez(t);
        for (const float theta : angulos) {
            const float co = std::cos(theta), si = std::sin(theta);
            const float px = hw * superelipse(co, p), pz = hd * superelipse(si, p);
            // The outward direction of the section at this angle feeds the tint only; a zero
            // vector is the fallback.
            const glm::vec2 fuera = motor::mates::normalizar_o(
                glm::vec2(hd * superelipse(co, p), hw * superelipse(si, p)), glm::vec2(0.0f));
            const float q1 = ruido({3.2f * co, 3.2f * si, 1.1f * y}, sigma ^ 4u);
            const float q2 = ruido({1.3f * co, 1.3f * si, 2.5f * y}, sigma);
            const float q3 = ruido({3.51f * co, 3.51f * si, 6.75f * y}, sigma ^ 1u);
            const float f = 1.0f + madero.rugosidad * (0.5f * q1 + 0.75f * q2 + 0.25f * q3);
            float g = 1.0f;
            for (int k = 0; k < 3; ++k)
                g += surcos[k].amplitud * std::cos(static_cast<float>(k + 2) * theta +
                                                   surcos[k].fase + t * surcos[k].giro);
            float x = px * f * g * anillo.escala, z = pz * f * g * anillo.escala;

            // The tint uses the unclamped ring height, so a slanted head still lightens toward L.
            glm::vec3 c = madero.tinte(anillo.y / L, fuera);
            const float q4 = ruido({2.2f * co, 2.2f * si, 1.4f * anillo.y}, sigma ^ 2u);
            const float q5 = ruido({1.6f * co, 1.6f * si, 0.9f * anillo.y}, sigma ^ 3u);
            // The shade stays between 0.72 and 1.0.
            const float sombra = 0.86f + 0.14f * std::clamp(2.0f * q4, -1.0f, 1.0f);
            const float gris = 0.6f * suave(q5 / 0.45f);
            c = sombra * c;
            // Blends up to 60% toward the brightest channel, which greys the wood in patches.
            c = (1.0f - gris) * c + gris * std::max({c.r, c.g, c.b});

            for (const Nudo& nudo : nudos) {
                const float dx = b.x + x - nudo.centro.x, dz = b.y + z - nudo.centro.z;
                const float dy = 0.6f * (y - nudo.centro.y);
                const float d = std::sqrt(dx * dx + dz * dz + dy * dy);
                // w is 1 at the knot centre and 0 at d ≥ radius; d = 0.575·radius gives suave(0.5)
                // = 0.5.
                const float w = suave((d / nudo.radio - 1.0f) / -0.85f);
                if (!(w > 0.0f)) continue;
                // The skin swells by up to 4 mm in absolute size, whatever the section width.
                const float crece = 1.0f + (0.004f / m) * w;
                x *= crece;
                z *= crece;
                c *= glm::vec3(1.0f - 0.45f * w, 1.0f - 0.55f * w, 1.0f - 0.63f * w);
            }
            // Only the crack's own angle phi passes this test; its neighbours at ±delta stay out
            // while delta exceeds 0.0001.
            if (madero.grieta && separacion(theta, phi) < 0.0001f) {
                // The crack runs from t = c0 to c1 and fades in and out over 0.08 of the length.
                const float w = suave((t - c0) / 0.08f) * suave((c1 - t) / 0.08f);
                x *= 1.0f - (0.008f / m) * w;
                z *= 1.0f - (0.008f / m) * w;
                c *= 1.0f - 0.5f * w;
            }
            // A slanted head is cut by the plane height = L − 0.55·(hw + x), so the side with
            // larger x ends lower.
            const float alto = madero.cabeza == SESGADA
                                   ? std::min(anillo.y, L - 0.55f * (hw + b.x + x))
                                   : anillo.y;
            // The normal is a placeholder that `calcular_normales` replaces; the colour is clamped
            // to at most 1.
            malla.vertices.push_back(
                {{b.x + x, alto, b.y + z}, {0.0f, 1.0f, 0.0f}, glm::min(c, glm::vec3(1.0f))});
        }
    }

    // Sides between consecutive rings.
    const auto u = [](std::size_t i) { return static_cast<std::uint32_t>(i); };
    // Each quad between ring r and ring r+1 becomes two triangles; k wraps the last angle back to
    // the first.
    malla.indices.reserve((anillos.size() - 1) * n * 6 + 2 * n * 3);
    for (std::size_t r = 0; r + 1 < anillos.size(); ++r)
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t k = (j + 1) % n;
            malla.indices.insert(malla.indices.end(),
                                 {u(r * n + j), u((r + 1) * n + k), u(r * n + k), u(r * n + j),
                                  u((r + 1) * n + j), u((r + 1) * n + k)});
        }

    // End caps of darker end grain: the foot fan faces down, the top fan up.
    for (const bool arriba : {false, true}) {
        const std::size_t anillo = arriba ? anillos.size() - 1 : 0;
        const std::size_t base = malla.vertices.size();
        glm::vec3 suma_p(0.0f), suma_c(0.0f);
        for (std::size_t j = 0; j < n; ++j) {
            // Cap vertices are copies of the end ring, so the cap can carry its own darker colour
            // and normals without changing the sides.
            Vertice v = malla.vertices[anillo * n + j];
            suma_p += v.posicion;
            suma_c += v.color;
            v.color *= 0.8f;
            malla.vertices.push_back(v);
        }
        const float cuenta = static_cast<float>(n);
        malla.vertices.push_back({suma_p / cuenta, {0.0f, 1.0f, 0.0f}, suma_c / cuenta * 0.8f});
        const std::size_t centro = base + n;
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t k = (j + 1) % n;
            // The winding is reversed on top so the top fan faces up and the foot fan faces down.
            if (arriba)
                malla.indices.insert(malla.indices.end(), {u(base + k), u(base + j), u(centro)});
            else
                malla.indices.insert(malla.indices.end(), {u(base + j), u(base + k), u(centro)});
        }
    }
    return malla;
}

// A rail 2.2 m long. q = 4t(1 − t) peaks at 1 mid-span, so the middle drops by `comba` along the
// axis that becomes up and bows sideways by `arco`.
Madero travesano(float comba, float arco, std::uint32_t semilla) {
    Madero m;
    m.doblez = [comba, arco, semilla](float t) {
        const float q = 4.0f * t * (1.0f - t);
        return glm::vec2(0.004f * ruido({4.0f * t, 0.5f, 0.0f}, semilla) - q * comba, q * arco);
    };
    // The section's x faces up once the rail is laid: lighter on top, darker underneath.
    m.tinte = [](float, glm::vec2 fuera) {
        // Faces whose outward x is 0.9 or more tint to 1 (white); faces at −0.9 or less take the
        // dark underside colour.
        const float v = fuera.x;
        const float u = suave((v - 0.2f) / 0.7f);
        const glm::vec3 medio = u + (1.0f - u) * glm::vec3(0.82f, 0.7f, 0.56f);
        const float d = suave((v + 0.2f) / -0.7f);
        return d * glm::vec3(0.6f, 0.5f, 0.4f) + (1.0f - d) * medio;
    };
    m.lados = 18;
    m.largo = 2.2f;
    m.ancho = 0.095f;
    m.fondo = 0.058f;
    m.rugosidad = 0.07f;
    m.surcos = 0.12f;
    m.bisel = 0.008f;
    m.angulo_nudos = PI / 2.0f;
    m.abanico_nudos = 0.5f;
    m.cabeza = CHAFLAN;
    return m;
}

// A board 1 m long, bowed by `arco`·sin(3t).
Madero tabla(float arco, std::uint32_t semilla) {
    Madero m;
    m.doblez = [arco, semilla](float t) {
        return glm::vec2(0.003f * ruido({2.0f * t, 3.0f, 0.0f}, semilla),
                         arco * std::sin(3.0f * t));
    };
    // Darker toward the foot.
    m.tinte = [](float t, glm::vec2) {
        // The board is fully light from t ≥ 0.7 upward.
        const float u = suave(t / 0.7f);
        return u * glm::vec3(0.92f, 0.84f, 0.74f) + (1.0f - u) * glm::vec3(0.66f, 0.55f, 0.44f);
    };
    m.lados = 16;
    m.largo = 1.0f;
    m.ancho = 0.14f;
    m.fondo = 0.025f;
    m.exponente = 7.0f;
    m.rugosidad = 0.025f;
    m.surcos = 0.0f;
    m.bisel = 0.005f;
    m.angulo_nudos = PI / 2.0f;
    m.abanico_nudos = 0.25f;
    m.cabeza = CHAFLAN;
    return m;
}

Malla poste(Azar& azar, glm::vec3 medidas, std::uint8_t cabeza) {
    const float ancho = medidas.x, largo = medidas.y, fondo = medidas.z;
    Madero m;
    // The section exponent lies between 3.4 and 4.8 for draws in 0…1.
    m.exponente = 3.4f + 1.4000001f * azar.unidad();
    const float a = 0.016f * azar.unidad() - 0.008f;
    const float c = 0.016f * azar.unidad() - 0.008f;
    const std::uint32_t semilla = azar.sacar();
    // Knot count is floor(1 + 2.99·u); for example, u = 0.5 gives 2.
    m.nudos = motor::mates::a_u32(std::floor(1.0f + 2.99f * azar.unidad()));
    m.grieta = azar.unidad() < 0.6f;
    m.doblez = [a, c, semilla](float t) {
        return glm::vec2(a * std::sin(3.1f * t) + 0.003f * ruido({3.0f * t, 0.0f, 0.0f}, semilla),
                         c * std::sin(2.3f * t + 1.0f));
    };
    // The first 0.35 m above the ground line darken toward the foot; the part in the ground
    // (0.12 m) is darkest.
    const float g = 0.12f / largo;
    m.tinte = [g, largo](float t, glm::vec2) {
        const float b = suave(((t - g) / (1.0f - g) - 0.2f) / 0.65000004f);
        const float f = suave((t - g) * largo / 0.35f);
        const glm::vec3 pie =
            f * glm::vec3(0.8f, 0.68f, 0.54f) + (1.0f - f) * glm::vec3(0.42f, 0.36f, 0.3f);
        return b + (1.0f - b) * pie;
    };
    m.lados = 24;
    m.largo = largo;
    m.ancho = ancho;
    m.fondo = fondo;
    m.rugosidad = 0.05f;
    m.surcos = 0.08f;
    m.bisel = 0.016f;
    m.angulo_nudos = 0.0f;
    m.abanico_nudos = PI;
    m.cabeza = cabeza;
    // Maps the post to a unit box: width and depth become 1, and height runs from −0.5 to 0.5
    // around the centre.
    return normalizada(hacer(azar, m), [&](glm::vec3 v) {
        return glm::vec3(v.x / ancho, v.y / largo - 0.5f, v.z / fondo);
    });
}

motor::piezas::Kit madera(std::uint64_t semilla) {
    Azar azar = Azar::nuevo(semilla);
    motor::piezas::Kit kit;
    kit.mallas.reserve(VARIANTES);
    // The push order fixes the variant indices: 0–5 are line posts alternating chamfered and
    // slanted heads, and 6–7 are the thicker domed gate posts.
    for (const std::uint8_t cabeza : {CHAFLAN, SESGADA, CHAFLAN, SESGADA, CHAFLAN, SESGADA})
        kit.mallas.push_back(poste(azar, {0.14f, 1.4f, 0.14f}, cabeza));
    for (int i = 0; i < 2; ++i) kit.mallas.push_back(poste(azar, {0.18f, 1.6f, 0.18f}, CUPULA));

    for (const float comba : COMBAS) {
        const float arco = 0.012f * azar.unidad();
        const float exponente = 3.0f + 1.5f * azar.unidad();
        const std::uint32_t s = azar.sacar();
        const std::uint32_t nudos = motor::mates::a_u32(std::floor(1.0f + 2.99f * azar.unidad()));
        Madero m = travesano(comba, arco, s);
        m.exponente = exponente;
        m.nudos = nudos;
        // Laid along +x: the beam's length becomes x, its width y and its depth z.
        kit.mallas.push_back(normalizada(hacer(azar, m), [](glm::vec3 v) {
            // Swapping x and y flips handedness; negating z flips it back, so triangle winding
            // still faces outward.
            return glm::vec3(v.y / 2.2f - 0.5f, v.x / 0.095f, -v.z / 0.058f);
        }));
    }

    for (int i = 0; i < 4; ++i) {
        const float arco = 0.012f * azar.unidad() - 0.006f;
        const std::uint32_t s = azar.sacar();
        const std::uint32_t nudos = motor::mates::a_u32(std::floor(1.0f + 1.99f * azar.unidad()));
        Madero m = tabla(arco, s);
        m.nudos = nudos;
        kit.mallas.push_back(normalizada(hacer(azar, m), [](glm::vec3 v) {
            // Boards are already 1 m long, so y is only shifted to centre them.
            return glm::vec3(v.x / 0.14f, v.y - 0.5f, v.z / 0.025f);
        }));
    }
    return kit;
}

} // namespace vallas::kit
