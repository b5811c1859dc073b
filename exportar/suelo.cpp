/*
 * Paints the ground of an export and writes it as one mesh. `poner` sizes the ground image over
 * rectangle `r` with `pixeles`, computes the 256 × 256 meadow texels once, then paints each ground
 * pixel from `prado`, blended bilinearly towards those meadow texels within 4 m of the rectangle's
 * edge, with the path mixed in by `color`; rows are split into 64-row bands run through
 * `motor::hilos::cada`. `plano` turns each image and its points into a textured primitive with its
 * own material. `poner` calls it for the ground quad and for the meadow frame around it, then
 * joins both into the mesh "suelo".
 */
#include "exportar/suelo.hpp"

#include "motor/hilos.hpp"
#include "motor/mates.hpp"
#include "motor/png.hpp"

#include <algorithm>
#include <cmath>

namespace exportar {

using motor::mates::acotar;

namespace {

float frac(float t) {
    // Also right for negative t: frac(-0.25) is 0.75.
    return t - std::floor(t);
}

float mezclar(float a, float b, float t) {
    return a + (b - a) * t;
}

// smoothstep with the span b − a taken in floats (0.56 − 0.46 is a little under 0.1).
float escalon(float a, float b, float t) {
    // Below a this is 0 and above b it is 1; with a = 0.46, b = 0.56, t = 0.51 gives s ≈ 0.5 and a
    // result of 0.5.
    const float s = acotar((t - a) / (b - a), 0.0f, 1.0f);
    return s * s * (3.0f - 2.0f * s);
}

// Two octaves of the noise, the second 2.3 times finer and shifted.
float octavas(float x, float y) {
    // The weights 0.68 and 0.32 sum to 1, so the result stays within the range of ruido.
    return 0.68f * suelo::ruido(x, y) + 0.32f * suelo::ruido(2.3f * x + 5.2f, 2.3f * y + 1.3f);
}

std::uint8_t byte(float c) {
    // Clamping first clips out-of-range linear values to black or white; the min keeps the byte at
    // 255 should the conversion round a shade over 1.
    const float s = motor::mates::lineal_a_srgb(acotar(c, 0.0f, 1.0f));
    return static_cast<std::uint8_t>(std::min(std::round(s * 255.0f), 255.0f));
}

void escribir(std::vector<std::uint8_t>& rgb, std::size_t i, glm::vec3 c) {
    // Pixel i owns bytes 3i to 3i + 2, so rgb must hold at least 3(i + 1) bytes.
    rgb[3 * i] = byte(c.r);
    rgb[3 * i + 1] = byte(c.g);
    rgb[3 * i + 2] = byte(c.b);
}

// The meadow colour at every texel centre of the 256 × 256 meadow image, unquantised.
std::vector<glm::vec3> texeles_prado(float lado, glm::vec3 c) {
    // The meadow spans −mitad … mitad on both axes, and texel i's centre lies at (i + 0.5)·paso −
    // mitad: with lado 256, texel 0 sits at −127.5.
    const float mitad = lado / 2.0f, paso = lado / 256.0f;
    std::vector<glm::vec3> m(256 * 256);
    for (int j = 0; j < 256; ++j)
        for (int i = 0; i < 256; ++i)
            m[std::size_t(j) * 256 + i] =
                suelo::prado(c, (float(i) + 0.5f) * paso - mitad, (float(j) + 0.5f) * paso - mitad);
    return m;
}

} // namespace

Resultado<Json> plano(glb::Gltf& g, std::string_view nombre, const ImagenRgb& imagen,
                      std::span<const glm::vec2> puntos, std::span<const glm::vec2> uv,
                      std::span<const std::array<std::uint32_t, 3>> triangulos) {
    // Three channels, so imagen.rgb must hold ancho × alto × 3 bytes or the encoder refuses it.
    auto png = motor::png::codificar(imagen.rgb, imagen.ancho, imagen.alto, 3);
    if (!png.ok()) return Fallo{"el PNG se escribe en memoria: " + png.error()};
    const std::size_t textura = g.textura(nombre, *png, glb::AJUSTAR_BORDE);

    std::vector<glm::vec3> posiciones, normales;
    for (const glm::vec2 p : puntos) {
        // Ground point (x, z) becomes (x, 0, z) with an upward normal.
        posiciones.push_back({p.x, 0.0f, p.y});
        normales.push_back({0.0f, 1.0f, 0.0f});
    }
    // Every triangle faces +y: counter-clockwise seen from above.
    std::vector<std::uint32_t> indices;
    for (const auto& [a, b, c] : triangulos) {
        const glm::vec2 pa = puntos[a], pb = puntos[b], pc = puntos[c];
        // With a = (0, 0), b = (1, 0), c = (0, 1) giro is 1; a positive turn in (x, z) is
        // clockwise seen from +y, so its last two corners are swapped. A zero-area triangle keeps
        // its order.
        const float giro = (pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x);
        if (giro > 0.0f)
            indices.insert(indices.end(), {a, c, b});
        else
            indices.insert(indices.end(), {a, b, c});
    }
    Json atributos{{"POSITION", g.vec3(posiciones, true)},
                   {"NORMAL", g.vec3(normales, false)},
                   {"TEXCOORD_0", g.vec2(uv)}};
    const std::size_t acc = g.indices(indices, puntos.size());
    Json material{{"name", nombre},
                  {"pbrMetallicRoughness",
                   {{"baseColorTexture", {{"index", textura}}},
                    {"metallicFactor", 0.0},
                    {"roughnessFactor", 0.95}}}};
    g.materiales.push_back(std::move(material));
    // Only the primitive is returned; the caller gathers primitives into a mesh.
    return Json{{"attributes", std::move(atributos)},
                {"indices", acc},
                {"material", g.materiales.size() - 1}};
}

namespace suelo {

float ruido(float x, float y) {
    const float ix = std::floor(x), iy = std::floor(y);
    const float fx = x - ix, fy = y - iy;
    // The smoothstep weights flatten the blend at each lattice line, so no crease shows between
    // cells.
    const float ux = fx * fx * (3.0f - 2.0f * fx), uy = fy * fy * (3.0f - 2.0f * fy);
    // The corner hash depends only on the corner's coordinates, so a point always gets the same
    // value.
    const auto h = [](float X, float Y) {
        const float a = frac(127.1f * X), b = frac(311.7f * Y);
        return frac((a + 0.1f) * (a + b + a * (a + 19.19f) + b * (b + 19.19f)) * 43758.547f);
    };
    return mezclar(mezclar(h(ix, iy), h(ix + 1.0f, iy), ux),
                   mezclar(h(ix, iy + 1.0f), h(ix + 1.0f, iy + 1.0f), ux), uy);
}

glm::vec3 prado(glm::vec3 c, float x, float z) {
    // g is an overall brightness between 0.9 and 1.08; m, at a coarser scale, shifts the tint.
    const float g = mezclar(0.9f, 1.08f, octavas(0.12f * x, 0.12f * z));
    const float m = octavas(0.05f * x + 7.0f, 0.05f * z + 7.0f);
    // Green is just c.g·g since m + (1 − m) is 1; m = 1 gives (0.96 r, g, 1.06 b)·g, m = 0 gives
    // (1.04 r, g, 0.9 b)·g.
    return {c.r * g * (0.96f * m + 1.04f * (1.0f - m)), c.g * g * (m + (1.0f - m)),
            c.b * g * (1.06f * m + 0.9f * (1.0f - m))};
}

glm::vec3 color(glm::vec3 a, glm::vec3 b, float x, float z, float p) {
    // The noise moves the coverage by up to about ±0.19, which makes the edge ragged.
    const float e = p + (octavas(1.6f * x, 1.6f * z) - 0.5f) * 0.38f; // the ragged edge
    const float u = escalon(0.46f, 0.56f, e);                         // the path itself
    const float w = escalon(0.12f, 0.46f, e) * (1.0f - u) * 0.6f;     // the worn verge
    // Coverage 0.55 or less gives q = 0.45 and 0.95 or more gives q = 1, moving the path from the
    // darker tone towards the lighter one.
    const float q = escalon(0.55f, 0.95f, p) * 0.55f + 0.45f;
    const float r = mezclar(0.9f, 1.08f, octavas(0.7f * x + 3.0f, 0.7f * z + 3.0f));
    const glm::vec3 camino =
        r * glm::vec3(0.25f * q + 0.15f * (1.0f - q), 0.195f * q + 0.113f * (1.0f - q),
                      0.13f * q + 0.075f * (1.0f - q));
    const glm::vec3 borde = a * (1.0f - w) + glm::vec3(0.98f * b.r, 0.92f * b.g, 0.72f * b.b) * w;
    return camino * u + borde * (1.0f - u);
}

Rectangulo rectangulo(std::optional<Rectangulo> geometria, std::optional<Rectangulo> caminos,
                      float lado) {
    std::optional<Rectangulo> caja = geometria;
    if (caminos) {
        if (caja) {
            // Min and max of both corners, since the path box's corners may come in either order.
            caja->lo = glm::min(caja->lo, glm::min(caminos->lo, caminos->hi));
            caja->hi = glm::max(caja->hi, glm::max(caminos->lo, caminos->hi));
        } else {
            caja =
                Rectangulo{glm::min(caminos->lo, caminos->hi), glm::max(caminos->lo, caminos->hi)};
        }
    }
    Rectangulo r{{-10.0f, -10.0f}, {10.0f, 10.0f}};
    // A box from (−3.2, 1.5) to (4.1, 2) becomes (−10, −5) … (11, 8).
    if (caja) r = {glm::floor(caja->lo - 6.0f), glm::ceil(caja->hi + 6.0f)};
    // At least 1, so the clamp range −mitad … mitad − 1 is never empty.
    const float mitad = std::max(lado / 2.0f, 1.0f);
    for (int k = 0; k < 2; ++k) {
        // Within the meadow, and at least a metre wide even when all lies beyond it.
        r.lo[k] = acotar(r.lo[k], -mitad, mitad - 1.0f);
        // With lado 20 and r.lo.x = 15, lo is clamped to 9 and hi to 10: a 1 m strip at the edge.
        r.hi[k] = acotar(r.hi[k], r.lo[k] + 1.0f, mitad);
    }
    return r;
}

std::uint32_t pixeles(float extension) {
    // 7.3 m needs about 146 pixels, which round up to 256; the doubling stops at 4096 however
    // large n is.
    const std::uint32_t n = std::max(motor::mates::a_u32(std::ceil(extension / 0.05f)), 1u);
    if (n == 1) return 1;
    std::uint32_t p = 2;
    while (p < n && p < 4096) p *= 2;
    return p;
}

Resultado<Suelo> poner(glb::Gltf& g, Rectangulo r, float lado, glm::vec3 c,
                       const std::function<float(glm::vec2)>& camino) {
    Suelo s;
    s.r = r;
    s.ancho = pixeles(r.hi.x - r.lo.x);
    s.alto = pixeles(r.hi.y - r.lo.y);
    // Each axis is rounded up separately, so the coarser of the two is reported.
    s.metros_por_pixel =
        std::max((r.hi.x - r.lo.x) / float(s.ancho), (r.hi.y - r.lo.y) / float(s.alto));
    // The same mitad and paso as in texeles_prado, so a ground position maps onto meadow texels.
    const float mitad = lado / 2.0f, paso = lado / 256.0f;

    // The meadow texels, kept unquantised for the blend at the ground image's edge.
    const std::vector<glm::vec3> m = texeles_prado(lado, c);
    ImagenRgb prado_img{256, 256, std::vector<std::uint8_t>(256 * 256 * 3)};
    for (std::size_t i = 0; i < m.size(); ++i) escribir(prado_img.rgb, i, m[i]);

    ImagenRgb suelo_img{s.ancho, s.alto,
                        std::vector<std::uint8_t>(std::size_t(s.ancho) * s.alto * 3)};
    const auto texel = [&](float t) {
        const float f = std::floor(t);
        const int i0 = static_cast<int>(acotar(f, 0.0f, 255.0f));
        const int i1 = static_cast<int>(acotar(f + 1.0f, 0.0f, 255.0f));
        // Beyond the meadow both indices clamp to the same edge texel; the fraction is left
        // unclamped.
        return std::array<float, 3>{float(i0), float(i1), t - f};
    };
    const auto filas = [&](std::uint32_t desde, std::uint32_t hasta) {
        for (std::uint32_t j = desde; j < hasta; ++j) {
            const float z = r.lo.y + (float(j) + 0.5f) / float(s.alto) * (r.hi.y - r.lo.y);
            for (std::uint32_t i = 0; i < s.ancho; ++i) {
                const float x = r.lo.x + (float(i) + 0.5f) / float(s.ancho) * (r.hi.x - r.lo.x);
                // d is the distance to the nearest rectangle side; k = (1 − d/4)² is 1 at the side
                // and 0 from 4 m in, so d = 2 gives k = 0.25.
                const float d =
                    std::min(std::min(x - r.lo.x, r.hi.x - x), std::min(z - r.lo.y, r.hi.y - z));
                const float f = acotar(0.25f * d, 0.0f, 1.0f);
                const float k = (1.0f - f) * (1.0f - f);
                glm::vec3 a = prado(c, x, z);
                if (k > 0.0f) {
                    // Near the edge: towards the meadow as its texture shows it, bilinear.
                    const auto [i0, i1, fu] = texel((x + mitad) / paso - 0.5f);
                    const auto [j0, j1, fv] = texel((z + mitad) / paso - 0.5f);
                    const auto at = [&](float ii, float jj) {
                        return m[std::size_t(jj) * 256 + std::size_t(ii)];
                    };
                    const glm::vec3 mb =
                        (1.0f - fv) * ((1.0f - fu) * at(i0, j0) + fu * at(i1, j0)) +
                        fv * ((1.0f - fu) * at(i0, j1) + fu * at(i1, j1));
                    a = (1.0f - k) * a + k * mb;
                }
                // With no probe the coverage is 0 and only the meadow colour remains.
                const float p = camino ? camino({x, z}) : 0.0f;
                escribir(suelo_img.rgb, std::size_t(j) * s.ancho + i, color(a, c, x, z, p));
            }
        }
    };
    // Every pixel depends only on its place: bands of 64 rows on the bounded threads give the
    // same bytes as one thread. The path probe must be safe to call from several threads (the
    // world's reads its grid).
    const std::uint32_t bandas = (s.alto + 63u) / 64u;
    motor::hilos::cada(
        bandas,
        [&](std::size_t b) {
            const auto z0 = static_cast<std::uint32_t>(b) * 64u;
            filas(z0, std::min(z0 + 64u, s.alto));
        },
        nullptr);

    const std::array<glm::vec2, 4> esquinas{
        {{r.lo.x, r.lo.y}, {r.hi.x, r.lo.y}, {r.hi.x, r.hi.y}, {r.lo.x, r.hi.y}}};
    // Texture (0, 0) is the rectangle's lo corner, matching image rows that run in increasing z.
    const std::array<glm::vec2, 4> uv_suelo{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    const std::array<std::array<std::uint32_t, 3>, 2> dos{{{0, 1, 2}, {0, 2, 3}}};
    auto primero = plano(g, "suelo", suelo_img, esquinas, uv_suelo, dos);
    if (!primero.ok()) return Fallo{primero.error()};
    std::vector<Json> primitivas{std::move(*primero)};

    // The meadow: a frame around the ground rectangle; sides of no width are left out.
    std::vector<glm::vec2> puntos{
        {-mitad, -mitad}, {mitad, -mitad}, {mitad, mitad}, {-mitad, mitad}};
    // Points 0–3 are the meadow square's corners and 4–7 the ground rectangle's; each frame side
    // pairs a meadow side with the matching rectangle side as two triangles.
    puntos.insert(puntos.end(), esquinas.begin(), esquinas.end());
    std::vector<glm::vec2> uv;
    // The meadow texture covers the whole square, so uv runs 0 … 1 from −mitad to mitad.
    for (const glm::vec2 p : puntos) uv.push_back((p + mitad) / lado);
    const std::array<std::array<std::uint32_t, 3>, 8> marco{
        {{0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}}};
    std::vector<std::array<std::uint32_t, 3>> quedan;
    for (const auto& t : marco) {
        const glm::vec2 a = puntos[t[0]], b = puntos[t[1]], cc = puntos[t[2]];
        // Twice the triangle's area; it is zero where a rectangle side lies on the meadow's edge.
        const float doble = (b.x - a.x) * (cc.y - a.y) - (b.y - a.y) * (cc.x - a.x);
        if (std::abs(doble) > 0.000001f) quedan.push_back(t);
    }
    // When the rectangle fills the whole meadow no frame triangle is left and the mesh has only
    // the ground.
    if (!quedan.empty()) {
        auto segundo = plano(g, "prado", prado_img, puntos, uv, quedan);
        if (!segundo.ok()) return Fallo{segundo.error()};
        primitivas.push_back(std::move(*segundo));
    }
    // The mesh holds one or two primitives; its node is added by the caller.
    s.malla = g.malla("suelo", std::move(primitivas));
    return s;
}

} // namespace suelo
} // namespace exportar
