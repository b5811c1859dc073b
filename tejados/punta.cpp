/*
 * Builds the four finial meshes: the vane's mast with its cross and letters, the cockerel plate,
 * the pennant pole and the pennant cloth. A lathe turns 2-D profiles into 16-sided rings. A plate
 * cutter samples a 2-D signed distance field on a grid and extrudes its inside between two faces,
 * walling the cut and the grid's edge. The fields are built from capsules, circles, smooth unions
 * and cuts. Turtle strokes for the wing grooves and tail feathers are computed once and kept in
 * function-local statics. `construir_piezas` runs the generators in a fixed order, and `piezas`
 * keeps its result for the whole process.
 */
#include "tejados/punta.hpp"

#include "motor/mates.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace tejados::punta {

using motor::malla::Malla;
using motor::malla::Vertice;
using motor::mates::acotar;

namespace {

using motor::mates::PI;
// The colour every generated vertex gets: all three components 1.
constexpr glm::vec3 BLANCO(1.0f);

// --- distance fields -----------------------------------------------------------------------------

// A capsule from a (radius r0) to b (radius r1), the radius running linearly along it.
float capsula(glm::vec2 p, glm::vec2 a, glm::vec2 b, float r0, float r1) {
    // t is p's projection onto the segment, clamped to [0, 1]. The 1e-12 floor keeps a == b from
    // dividing by zero; t then stays 0 and the capsule becomes a circle of radius r0. Example: a =
    // (0,0), b = (1,0), p = (0.5, 0.3), r0 = 0.1, r1 = 0.3 gives t = 0.5, distance 0.3 and radius
    // 0.2, so the result is 0.1.
    const glm::vec2 ab = b - a;
    const float largo2 = std::max(glm::dot(ab, ab), 1e-12f);
    const float t = acotar(glm::dot(p - a, ab) / largo2, 0.0f, 1.0f);
    return glm::length(p - (a + t * ab)) - (r0 + (r1 - r0) * t);
}

float capsula(glm::vec2 p, glm::vec2 a, glm::vec2 b, float r) {
    return capsula(p, a, b, r, r);
}

float circulo(glm::vec2 p, glm::vec2 c, float r) {
    return glm::length(p - c) - r;
}

// A stroke along a point list whose radius runs from rs at the first point to re at the last.
float trazo(glm::vec2 p, std::span<const glm::vec2> puntos, float rs, float re) {
    // A single point has no segment; MAX reads as far outside, so unions and cuts ignore the
    // stroke.
    if (puntos.size() < 2) return motor::mates::MAX;
    // The segment count, which spreads the radius evenly from rs to re.
    const float d = static_cast<float>(std::max<std::size_t>(puntos.size() - 1, 1));
    float m = motor::mates::MAX;
    for (std::size_t k = 0; k + 1 < puntos.size(); ++k) {
        // Neighbouring capsules share the radius at their joint. Example: 3 points with rs = 0.05
        // and re = 0.01 give 0.05→0.03, then 0.03→0.01.
        const float r0 = rs + (re - rs) * static_cast<float>(k) / d;
        const float r1 = rs + (re - rs) * static_cast<float>(k + 1) / d;
        m = std::min(m, capsula(p, puntos[k], puntos[k + 1], r0, r1));
    }
    return m;
}

// The polynomial smooth minimum of a and b with blending radius k.
float union_suave(float a, float b, float k) {
    // Where |a − b| ≥ k, h is 0 or 1 and the result is the plain minimum. Inside that band, k·h·(1
    // − h) pulls it lower, by up to k/4 when a = b. Example: a = b = 0, k = 0.06 gives h = 0.5 and
    // −0.015. k must not be 0.
    const float h = acotar(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
    return b + (a - b) * h - k * h * (1.0f - h);
}

// Shape d with shape c cut out of it.
float cortar(float d, float c) {
    // Inside only where inside d and outside c.
    return std::max(d, -c);
}

// The S: two arcs of radius 0.235 meeting at (0, 0.015), 25 points each.
const std::vector<glm::vec2>& ese() {
    // Built on the first call. The first arc, about (0, 0.25), ends at 270° on (0, 0.015), and the
    // second, about (0, −0.22), starts at 90° on the same point. The point is stored twice, so one
    // capsule has zero length, which `capsula` handles through its floor.
    static const std::vector<glm::vec2> ESE = [] {
        std::vector<glm::vec2> p;
        p.reserve(50);
        const auto arco = [&](glm::vec2 c, float a0, float a1) {
            // 0 to 24 inclusive: 25 points per arc.
            for (int i = 0; i <= 24; ++i) {
                const float grados = a0 + (a1 - a0) * static_cast<float>(i) / 24.0f;
                const float a = grados * PI / 180.0f;
                p.push_back(c + 0.235f * glm::vec2(std::cos(a), std::sin(a)));
            }
        };
        arco({0.0f, 0.25f}, 25.0f, 270.0f);
        // The angle falls from 90° to −155°, so this arc turns the other way and makes the S's
        // reverse curve.
        arco({0.0f, -0.22f}, 90.0f, -155.0f);
        return p;
    }();
    return ESE;
}

// --- the lathe -----------------------------------------------------------------------------------

void vuelta(Malla& m, glm::vec2 punto, glm::vec2 normal) {
    // 16 vertices 22.5° apart about y. The profile radius becomes the distance from the axis, and
    // the normal is turned the same way. Example: k = 4 gives a = π/2 and the vertex (0, y, x).
    for (int k = 0; k < 16; ++k) {
        const float a = static_cast<float>(k) * 2.0f * PI / 16.0f;
        const float c = std::cos(a), s = std::sin(a);
        m.vertices.push_back(
            {{punto.x * c, punto.y, punto.x * s}, {normal.x * c, normal.y, normal.x * s}, BLANCO});
    }
}

// Moves and turns every vertex of `pieza` (p → centro + escala·R(giro, p)) and appends it.
void juntar_puesta(Malla& m, Malla pieza, glm::quat giro, float escala, glm::vec3 centro) {
    // `pieza` is taken by value, so only this copy is moved. Normals get only the turn, because a
    // uniform scale leaves directions unchanged.
    for (Vertice& v : pieza.vertices) {
        v.posicion = centro + escala * motor::mates::rotar(giro, v.posicion);
        v.normal = motor::mates::rotar(giro, v.normal);
    }
    m.juntar(pieza);
}

} // namespace

// --- generators ----------------------------------------------------------------------------------

void torno(Malla& m, std::span<const glm::vec2> perfil) {
    // A profile of fewer than two points has no segment and adds nothing.
    if (perfil.size() < 2) return;
    const std::size_t tramos = perfil.size() - 1;
    std::vector<glm::vec2> normales(tramos);
    for (std::size_t i = 0; i < tramos; ++i) {
        const glm::vec2 d = perfil[i + 1] - perfil[i];
        // (d.y, −d.x) is d turned clockwise. A segment going straight up, d = (0, 1), gets (1, 0),
        // pointing away from the axis. A zero-length segment falls back to (1, 0).
        normales[i] = motor::mates::normalizar_o({d.y, -d.x}, {1.0f, 0.0f});
    }
    // A corner gentle enough shares one averaged normal on both sides; a sharper one stays hard.
    const auto suavizar = [](glm::vec2 propia, glm::vec2 vecina) {
        // A dot product of 0.64 is about 50°. A vertical side meeting a flat top has a dot product
        // of 0 and keeps a hard edge.
        if (glm::dot(propia, vecina) > 0.64f)
            return motor::mates::normalizar_o(propia + vecina, propia);
        return propia;
    };

    // Each segment adds two rings of 16 vertices and 16 quads of 6 indices.
    m.reservar(32 * tramos, 96 * tramos);
    for (std::size_t i = 0; i < tramos; ++i) {
        // The lower ring is blended with the previous segment and the upper ring with the next.
        // The profile's two ends keep the segment's own normal.
        const glm::vec2 n0 = i > 0 ? suavizar(normales[i], normales[i - 1]) : normales[i];
        const glm::vec2 n1 = i + 1 < tramos ? suavizar(normales[i], normales[i + 1]) : normales[i];
        // u is the first vertex of this segment's lower ring; its upper ring starts at u + 16.
        const auto u = static_cast<std::uint32_t>(m.vertices.size());
        vuelta(m, perfil[i], n0);
        vuelta(m, perfil[i + 1], n1);
        for (std::uint32_t k = 0; k < 16; ++k) {
            // Wraps from 15 to 0 to close the ring.
            const std::uint32_t k1 = (k + 1) % 16;
            // Two triangles per quad: lower k, upper k, upper k1, then lower k, upper k1, lower
            // k1.
            m.indices.insert(m.indices.end(),
                             {u + k, u + 16 + k, u + 16 + k1, u + k, u + 16 + k1, u + k1});
        }
    }
}

std::vector<glm::vec2> esfera(float r, float c, float a0, float a1) {
    std::vector<glm::vec2> p;
    p.reserve(11);
    for (int i = 0; i <= 10; ++i) {
        // Ten equal angle steps, eleven points. For the mast's ball (r 0.032, c 0.494), t = −1.2
        // gives about (0.0116, 0.4642), next to the profile point (0.012, 0.46) before it.
        const float t = a0 + (a1 - a0) * static_cast<float>(i) / 10.0f;
        p.push_back({r * std::cos(t), c + r * std::sin(t)});
    }
    return p;
}

void mastil(Malla& m) {
    // Points are (radius, height). 9 points, then 11 from the ball, then 10 more make 30 points
    // and 29 segments, so 29 × 32 = 928 vertices. A final radius of 0 closes the tip at 0.962.
    std::vector<glm::vec2> p = {{0.008f, -0.08f}, {0.01f, 0.0f},    {0.016f, 0.003f},
                                {0.016f, 0.014f}, {0.011f, 0.018f}, {0.0105f, 0.44f},
                                {0.017f, 0.444f}, {0.017f, 0.455f}, {0.012f, 0.46f}};
    const std::vector<glm::vec2> bola = esfera(0.032f, 0.494f, -1.2f, 1.2f);
    p.insert(p.end(), bola.begin(), bola.end());
    p.insert(p.end(), {{0.012f, 0.528f},
                       {0.0105f, 0.66f},
                       {0.024f, 0.664f},
                       {0.024f, 0.696f},
                       {0.011f, 0.7f},
                       {0.0095f, 0.93f},
                       {0.02f, 0.934f},
                       {0.02f, 0.95f},
                       {0.008f, 0.955f},
                       {0.0f, 0.962f}});
    torno(m, p);
}

std::vector<glm::vec2> perfil_asta() {
    // 16 points, then 11 from the ball, then 2 more make 29. A last radius of 0 closes the top at
    // 1.42.
    std::vector<glm::vec2> p = {
        {0.008f, -0.08f}, {0.01f, 0.0f},    {0.016f, 0.003f}, {0.016f, 0.014f},
        {0.011f, 0.018f}, {0.0105f, 0.6f},  {0.014f, 1.004f}, {0.024f, 1.006f},
        {0.024f, 1.022f}, {0.014f, 1.024f}, {0.014f, 1.284f}, {0.024f, 1.286f},
        {0.024f, 1.302f}, {0.014f, 1.304f}, {0.012f, 1.326f}, {0.02f, 1.33f}};
    const std::vector<glm::vec2> bola = esfera(0.034f, 1.36f, -1.1f, 1.2f);
    p.insert(p.end(), bola.begin(), bola.end());
    p.insert(p.end(), {{0.006f, 1.402f}, {0.0f, 1.42f}});
    return p;
}

void caja(Malla& m, glm::vec3 tamano, glm::quat giro, glm::vec3 centro) {
    // The box is built at the origin, so `giro` turns it about its own centre before it is moved;
    // the scale stays 1.
    juntar_puesta(m, Malla::caja(glm::vec3(0.0f), tamano, BLANCO), giro, 1.0f, centro);
}

void cruz(Malla& m) {
    // glm's quaternion constructor takes w first, so this is the identity.
    const glm::quat nada(1.0f, 0.0f, 0.0f, 0.0f);
    // Two bars 0.66 long, along x and along z, crossing on the axis at height 0.68.
    caja(m, {0.66f, 0.012f, 0.012f}, nada, {0.0f, 0.68f, 0.0f});
    caja(m, {0.012f, 0.012f, 0.66f}, nada, {0.0f, 0.68f, 0.0f});

    // N and S face along x, a quarter turn about y; E and O face along z.
    const glm::quat cuarto(0.70710677f, 0.0f, 0.70710677f, 0.0f);
    struct Letra {
        char letra;
        glm::vec3 centro;
        glm::quat giro;
    };
    // The letters sit 0.37 from the axis, just past the bars' half-length of 0.33.
    const Letra letras[4] = {{'N', {0.0f, 0.68f, -0.37f}, cuarto},
                             {'S', {0.0f, 0.68f, 0.37f}, cuarto},
                             {'E', {0.37f, 0.68f, 0.0f}, nada},
                             {'O', {-0.37f, 0.68f, 0.0f}, nada}};
    for (const Letra& l : letras) {
        // The letter is sampled over ±0.62 in steps of 0.02, 62 cells each way. The thickness
        // 0.007 / 0.09 ≈ 0.078 comes back to 0.007 once scaled.
        Malla placa;
        // Cut at letter scale (1 unit tall) and shrunk to 0.09 m: a plate 0.007 m thick.
        chapa(
            placa, [c = l.letra](glm::vec2 p) { return campo_letra(c, p); }, {-0.62f, -0.62f},
            {0.62f, 0.62f}, 0.02f, 0.007f / 0.09f);
        // The 0.09 scale turns the letter's unit height into 0.09.
        juntar_puesta(m, std::move(placa), l.giro, 0.09f, l.centro);
    }
}

void chapa(Malla& m, const Campo& campo, glm::vec2 desde, glm::vec2 hasta, float paso,
           float grosor) {
    // The negated test also rejects a NaN step.
    if (!(paso > 0.0f)) return;
    // ceil makes the grid reach at least `hasta`. For the cockerel, 1.06 / 0.006 ≈ 176.7 gives 177
    // columns, ending at about 0.402.
    const float fx = std::ceil((hasta.x - desde.x) / paso);
    const float fy = std::ceil((hasta.y - desde.y) / paso);
    // The node count is capped at 2^24, the range where floats count integers exactly. The negated
    // test also rejects NaN and empty or inverted ranges.
    if (!(fx >= 1.0f && fy >= 1.0f && (fx + 1.0f) * (fy + 1.0f) <= 16777216.0f)) return;
    const std::uint32_t nx = motor::mates::a_u32(fx), ny = motor::mates::a_u32(fy);
    // The plate's faces lie at z = ±h.
    const float h = grosor / 2.0f;

    const auto nodo = [&](std::uint32_t i, std::uint32_t j) {
        return glm::vec2(desde.x + paso * static_cast<float>(i),
                         desde.y + paso * static_cast<float>(j));
    };
    // The field is read once per node, row by row, and cells and walls reuse this table; only
    // `gradiente` calls the field again.
    std::vector<float> muestras;
    muestras.reserve(static_cast<std::size_t>(nx + 1) * (ny + 1));
    for (std::uint32_t j = 0; j <= ny; ++j)
        for (std::uint32_t i = 0; i <= nx; ++i) muestras.push_back(campo(nodo(i, j)));
    const auto valor = [&](std::uint32_t i, std::uint32_t j) {
        return muestras[static_cast<std::size_t>(j) * (nx + 1) + i];
    };
    // Strictly negative is inside; a node with a value of exactly 0 counts as outside.
    const auto dentro = [&](std::uint32_t i, std::uint32_t j) { return valor(i, j) < 0.0f; };

    const glm::vec3 frente(0.0f, 0.0f, 1.0f), dorso(0.0f, 0.0f, -1.0f);
    // A run of whole cells from column i to column e of row j: one rectangle, laid as a strip
    // through every node along its long sides, so that the corners of the cells above and below
    // are its corners too (a corner halfway along another triangle's side leaves a slit).
    const auto rectangulo = [&](std::uint32_t i, std::uint32_t e, std::uint32_t j) {
        // A run of k cells lays 2(k + 1) vertices per face: row j, then row j + 1.
        const std::uint32_t k = e - i;
        for (const float z : {h, -h}) {
            const auto b = static_cast<std::uint32_t>(m.vertices.size());
            const glm::vec3 n = z == h ? frente : dorso;
            for (const std::uint32_t fila : {j, j + 1})
                for (std::uint32_t c = i; c <= e; ++c) {
                    const glm::vec2 p = nodo(c, fila);
                    m.vertices.push_back({{p.x, p.y, z}, n, BLANCO});
                }
            for (std::uint32_t c = 0; c < k; ++c) {
                // a0 and a1 lie on row j; d0 and d1 lie in the same columns on row j + 1, k + 1
                // vertices later.
                const std::uint32_t a0 = b + c, a1 = a0 + 1, d0 = a0 + k + 1, d1 = d0 + 1;
                // The front face winds counter-clockwise seen from +z; the back reverses it so it
                // faces −z.
                if (z == h)
                    m.indices.insert(m.indices.end(), {a0, a1, d1, a0, d1, d0});
                else
                    m.indices.insert(m.indices.end(), {a0, d1, a1, a0, d0, d1});
            }
        }
    };

    // Where the cut crosses the side between two nodes, inside at exactly one of them: measured
    // from the lower node (row, then column), so the two cells that share a side, and the grid's
    // edge, get the very same point.
    const auto cruce = [&](std::uint32_t i0, std::uint32_t j0, std::uint32_t i1, std::uint32_t j1) {
        // Ordering the two nodes first makes two cells sharing a side compute the same float
        // crossing.
        if (j1 < j0 || (j1 == j0 && i1 < i0)) {
            std::swap(i0, i1);
            std::swap(j0, j1);
        }
        const float fa = valor(i0, j0), fb = valor(i1, j1);
        const glm::vec2 a = nodo(i0, j0), b = nodo(i1, j1);
        // The zero of the straight line through the two values. Example: fa = −0.01, fb = 0.03
        // puts it a quarter of the way from a. Exactly one value is negative, so fa − fb is never
        // 0.
        return a + fa / (fa - fb) * (b - a);
    };

    // Central differences a quarter step apart; a flat field falls back to (1, 0).
    const float q = paso / 4.0f;
    const auto gradiente = [&](glm::vec2 p) {
        const glm::vec2 g(campo(p + glm::vec2(q, 0.0f)) - campo(p - glm::vec2(q, 0.0f)),
                          campo(p + glm::vec2(0.0f, q)) - campo(p - glm::vec2(0.0f, q)));
        return motor::mates::normalizar_o(g, {1.0f, 0.0f});
    };

    // A wall from A to B, the outline run counter-clockwise (the plate on its left).
    const auto pared = [&](glm::vec2 A, glm::vec2 B, glm::vec3 na, glm::vec3 nb) {
        // Four vertices: A and B at the front, then B and A at the back. Each end carries its own
        // normal, so neighbouring walls shade smoothly.
        const auto b = static_cast<std::uint32_t>(m.vertices.size());
        m.vertices.insert(m.vertices.end(), {{{A.x, A.y, h}, na, BLANCO},
                                             {{B.x, B.y, h}, nb, BLANCO},
                                             {{B.x, B.y, -h}, nb, BLANCO},
                                             {{A.x, A.y, -h}, na, BLANCO}});
        m.indices.insert(m.indices.end(), {b, b + 3, b + 2, b, b + 2, b + 1});
    };

    struct Borde {
        glm::vec2 p;
        bool cruce;
    };
    const auto celda = [&](std::uint32_t i, std::uint32_t j) {
        // The corners run counter-clockwise: (i, j), (i+1, j), (i+1, j+1), (i, j+1).
        const std::uint32_t ci[4] = {i, i + 1, i + 1, i}, cj[4] = {j, j, j + 1, j + 1};
        // Each of the four sides adds at most one corner and one crossing.
        Borde pol[8];
        std::size_t n = 0;
        for (int k = 0; k < 4; ++k) {
            const int l = (k + 1) % 4;
            const float fa = valor(ci[k], cj[k]), fb = valor(ci[l], cj[l]);
            const glm::vec2 a = nodo(ci[k], cj[k]);
            if (fa < 0.0f) pol[n++] = {a, false};
            // The crossing follows its side's first corner, which keeps the polygon
            // counter-clockwise.
            if ((fa < 0.0f) != (fb < 0.0f)) pol[n++] = {cruce(ci[k], cj[k], ci[l], cj[l]), true};
        }
        // Any inside corner brings at least two crossings or corners with it, so fewer than 3
        // points means no corner is inside.
        if (n < 3) return;

        for (const float z : {h, -h}) {
            const auto b = static_cast<std::uint32_t>(m.vertices.size());
            const glm::vec3 normal = z == h ? frente : dorso;
            for (std::size_t k = 0; k < n; ++k)
                m.vertices.push_back({{pol[k].p.x, pol[k].p.y, z}, normal, BLANCO});
            // A fan from the first point: n − 2 triangles per face.
            for (std::uint32_t k = 1; k + 1 < n; ++k) {
                if (z == h)
                    m.indices.insert(m.indices.end(), {b, b + k, b + k + 1});
                else
                    m.indices.insert(m.indices.end(), {b, b + k + 1, b + k});
            }
        }

        // Walls along the cut, between consecutive crossings: the field's gradient gives a smooth
        // outline unless it disagrees with the cut itself.
        for (std::size_t k = 0; k < n; ++k) {
            const Borde& A = pol[k];
            const Borde& B = pol[(k + 1) % n];
            // Only a side joining two crossings is part of the cut; sides that touch a node lie on
            // the grid, where the neighbouring cell continues the plate.
            if (!A.cruce || !B.cruce) continue;
            const glm::vec2 e = B.p - A.p;
            // (e.y, −e.x) points out of a counter-clockwise polygon. It is zero when the two
            // crossings coincide.
            const glm::vec2 corte = motor::mates::normalizar_o({e.y, -e.x}, {0.0f, 0.0f});
            const bool con_corte = corte != glm::vec2(0.0f);
            const auto normal = [&](glm::vec2 p) {
                const glm::vec2 g = gradiente(p);
                // The gradient is kept unless it sits about 78° or more from the cut's normal (dot
                // ≤ 0.2); then the flat normal is used.
                const glm::vec2 n2 = con_corte && glm::dot(corte, g) <= 0.2f ? corte : g;
                return glm::vec3(n2.x, n2.y, 0.0f);
            };
            pared(A.p, B.p, normal(A.p), normal(B.p));
        }
    };

    for (std::uint32_t j = 0; j < ny; ++j) {
        std::uint32_t i = 0;
        while (i < nx) {
            // Only a cell with all four corners inside can join a rectangle.
            if (dentro(i, j) && dentro(i + 1, j) && dentro(i + 1, j + 1) && dentro(i, j + 1)) {
                // A run of whole cells, at most 4, becomes one rectangle.
                std::uint32_t fin = i + 1;
                // The next cell joins when its two right-hand corners are inside, since its left
                // ones are shared. Five whole cells in a row give one rectangle of cells 0–3, and
                // cell 4 then starts a new run.
                for (int celdas = 1;
                     celdas < 4 && fin < nx && dentro(fin + 1, j) && dentro(fin + 1, j + 1);
                     ++celdas)
                    ++fin;
                rectangulo(i, fin, j);
                // The scan resumes at `fin`, the first cell not yet laid.
                i = fin;
                continue;
            }
            celda(i, j);
            ++i;
        }
    }

    // A shape that runs off the grid is cut straight along the grid's edge; close the plate there
    // as well, or a view across the cut looks into it. The edge is walked counter-clockwise.
    const auto orilla = [&](std::uint32_t i0, std::uint32_t j0, std::uint32_t i1,
                            std::uint32_t j1) {
        const float fa = valor(i0, j0), fb = valor(i1, j1);
        // Both ends outside: this stretch of the edge is not part of the plate.
        if (!(fa < 0.0f) && !(fb < 0.0f)) return;
        glm::vec2 a = nodo(i0, j0), b = nodo(i1, j1);
        // The outside end is moved to the crossing, so the wall stops where the shape does.
        if ((fa < 0.0f) != (fb < 0.0f)) (fa < 0.0f ? b : a) = cruce(i0, j0, i1, j1);
        // The right-hand perpendicular points out of the grid on a counter-clockwise walk.
        // Example: a = (0, 0), b = (1, 0) gives (0, −1).
        const glm::vec2 e = motor::mates::normalizar_o({b.y - a.y, a.x - b.x}, {0.0f, 0.0f});
        if (e == glm::vec2(0.0f)) return;
        const glm::vec3 n(e.x, e.y, 0.0f);
        pared(a, b, n, n);
    };
    // Bottom edge left to right, right edge upwards, top edge right to left, left edge downwards.
    for (std::uint32_t i = 0; i < nx; ++i) orilla(i, 0, i + 1, 0);
    for (std::uint32_t j = 0; j < ny; ++j) orilla(nx, j, nx, j + 1);
    for (std::uint32_t i = nx; i > 0; --i) orilla(i, ny, i - 1, ny);
    for (std::uint32_t j = ny; j > 0; --j) orilla(0, j, 0, j - 1);
}

float campo_letra(char letra, glm::vec2 p) {
    // The half-width of every letter stroke.
    constexpr float R = 0.07f;
    switch (letra) {
    case 'E':
        // The minimum of several capsules is their union.
        return std::min({capsula(p, {-0.28f, -0.5f}, {-0.28f, 0.5f}, R),
                         capsula(p, {-0.28f, 0.5f}, {0.28f, 0.5f}, R),
                         capsula(p, {-0.28f, 0.0f}, {0.16f, 0.0f}, R),
                         capsula(p, {-0.28f, -0.5f}, {0.28f, -0.5f}, R)});
    case 'N':
        return std::min({capsula(p, {-0.3f, -0.5f}, {-0.3f, 0.5f}, R),
                         capsula(p, {0.3f, -0.5f}, {0.3f, 0.5f}, R),
                         capsula(p, {-0.3f, 0.5f}, {0.3f, -0.5f}, R)});
    case 'O':
        // A zero-radius capsule gives the distance to a segment. Shifting it by 0.28 and taking
        // the absolute value makes a ring 2R wide. Example: p = (0.28, 0) gives −0.07, the middle
        // of the stroke.
        return std::abs(capsula(p, {0.0f, -0.2f}, {0.0f, 0.2f}, 0.0f) - 0.28f) - R;
    default:
        // Any other character, 'S' among them, gets the S.
        return trazo(p, ese(), R, R);
    }
}

float campo_gallo(glm::vec2 p) {
    // Body: an ellipse tilted 12°.
    glm::vec2 d = p - glm::vec2(-0.02f, 0.43f);
    constexpr float C12 = 0.9781476f, S12 = 0.2079117f;
    // d is turned by −12° so the ellipse's axes line up with u and v.
    float u = d.x * C12 + d.y * S12, v = d.y * C12 - d.x * S12;
    // The normalised radius minus 1, scaled by the minor semi-axis, is exact along the minor axis
    // and only approximate elsewhere. At u = 0.5, v = 0 it gives 0.155, where the true distance is
    // 0.25.
    float r = (std::sqrt((u / 0.25f) * (u / 0.25f) + (v / 0.155f) * (v / 0.155f)) - 1.0f) * 0.155f;

    r = union_suave(r, circulo(p, {0.15f, 0.47f}, 0.12f), 0.06f);                          // breast
    r = union_suave(r, capsula(p, {0.13f, 0.52f}, {0.15f, 0.66f}, 0.105f, 0.075f), 0.05f); // neck
    r = union_suave(r, capsula(p, {0.15f, 0.66f}, {0.2f, 0.76f}, 0.075f, 0.06f), 0.03f);
    r = union_suave(r, circulo(p, {0.215f, 0.8f}, 0.068f), 0.03f);                           // head
    r = union_suave(r, capsula(p, {0.27f, 0.81f}, {0.35f, 0.795f}, 0.024f, 0.004f), 0.012f); // beak

    // Wattle: a small ellipse tilted 10°.
    d = p - glm::vec2(0.255f, 0.72f);
    constexpr float C10 = 0.9848077f, S10 = 0.17364818f;
    // This turn has the opposite sense to the body's.
    u = d.x * C10 - d.y * S10;
    v = d.x * S10 + d.y * C10;
    r = union_suave(
        r, (std::sqrt((u / 0.03f) * (u / 0.03f) + (v / 0.05f) * (v / 0.05f)) - 1.0f) * 0.03f,
        0.02f);

    // Comb.
    r = union_suave(r, circulo(p, {0.15f, 0.85f}, 0.028f), 0.012f);
    r = union_suave(r, circulo(p, {0.18f, 0.88f}, 0.031f), 0.012f);
    r = union_suave(r, circulo(p, {0.215f, 0.895f}, 0.032f), 0.012f);
    r = union_suave(r, circulo(p, {0.25f, 0.885f}, 0.029f), 0.012f);
    r = union_suave(r, circulo(p, {0.275f, 0.86f}, 0.022f), 0.012f);

    // Hackles.
    r = union_suave(r, capsula(p, {0.12f, 0.7f}, {0.0f, 0.56f}, 0.03f, 0.006f), 0.015f);
    r = union_suave(r, capsula(p, {0.1f, 0.64f}, {-0.03f, 0.52f}, 0.03f, 0.006f), 0.015f);
    r = union_suave(r, capsula(p, {0.14f, 0.76f}, {0.04f, 0.62f}, 0.03f, 0.006f), 0.015f);

    // Each tail feather is a tapered stroke blended in with a radius of 0.02.
    for (const Pluma& pluma : plumas())
        r = union_suave(r, trazo(p, pluma.puntos, pluma.radio_inicio, pluma.radio_fin), 0.02f);

    r = union_suave(r, capsula(p, {0.02f, 0.3f}, {0.03f, 0.06f}, 0.03f, 0.016f), 0.02f); // leg
    // A plain minimum: the perch joins with no fillet.
    r = std::min(r, capsula(p, {-0.06f, 0.04f}, {0.12f, 0.04f}, 0.016f));                // perch

    // The eye and grooves are cut after every union, so nothing fills them back in.
    r = cortar(r, circulo(p, {0.225f, 0.81f}, 0.014f)); // eye
    r = cortar(r, trazo(p, alas()[0], 0.009f, 0.005f)); // wing grooves
    r = cortar(r, trazo(p, alas()[1], 0.008f, 0.004f));
    return r;
}

float campo_tela(glm::vec2 p) {
    static constexpr glm::vec2 TELA[5] = {
        {0.0f, 0.0f}, {0.82f, -0.045f}, {0.62f, -0.13f}, {0.82f, -0.215f}, {0.0f, -0.26f}};
    float d = motor::mates::MAX;
    bool dentro = false;
    // l trails k, starting at the last vertex, so the edges are (4,0), (0,1), …, (3,4). The
    // even–odd ray test toggles `dentro` at each edge crossed to the right of p.
    for (std::size_t k = 0, l = 4; k < 5; l = k++) {
        const glm::vec2 a = TELA[l], b = TELA[k];
        d = std::min(d, capsula(p, a, b, 0.0f));
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            dentro = !dentro;
    }
    // The sign is negative inside; subtracting 0.004 grows the cloth by that much and rounds its
    // corners.
    return (dentro ? -d : d) - 0.004f;
}

std::vector<glm::vec2> tortuga(std::span<const Orden> ordenes, glm::vec2 inicio, float grados) {
    // The start is the first point, so each command adds exactly its n steps after it.
    std::vector<glm::vec2> puntos{inicio};
    glm::vec2 p = inicio;
    float rumbo = grados * PI / 180.0f;
    for (const Orden& o : ordenes) {
        // Steps of about 0.008, clamped to 2 … 2^20. A stroke of 0.004 still gets 2 steps of
        // 0.002.
        const std::uint32_t n =
            std::clamp(motor::mates::a_u32(o.largo / 0.008f), 2u, std::uint32_t{1} << 20);
        const float nf = static_cast<float>(n);
        const float s = o.largo / nf;
        for (std::uint32_t j = 0; j < n; ++j) {
            // The heading turns before each step, by the step length times the curvature at the
            // step's middle. A command {0.26, 2, 5} turns about 0.26 × 3.5 = 0.91 rad, roughly
            // 52°.
            rumbo += s * (o.curva_inicio +
                          (o.curva_fin - o.curva_inicio) * (static_cast<float>(j) + 0.5f) / nf);
            p += s * glm::vec2(std::cos(rumbo), std::sin(rumbo));
            puntos.push_back(p);
        }
    }
    return puntos;
}

const std::array<std::vector<glm::vec2>, 2>& alas() {
    static const std::array<std::vector<glm::vec2>, 2> ALAS = [] {
        // One command each, with curvature rising from 2 to 5.
        const Orden una[] = {{0.26f, 2.0f, 5.0f}};
        const Orden otra[] = {{0.2f, 2.0f, 5.0f}};
        return std::array<std::vector<glm::vec2>, 2>{tortuga(una, {0.14f, 0.44f}, 200.0f),
                                                     tortuga(otra, {0.08f, 0.5f}, 205.0f)};
    }();
    return ALAS;
}

const std::array<Pluma, 4>& plumas() {
    static const std::array<Pluma, 4> PLUMAS = [] {
        // Curvature rises over each feather's three commands, so the tip curls most; the radii
        // taper from the root to the tip.
        const Orden p1[] = {{0.24f, 0.6f, 2.2f}, {0.3f, 2.2f, 6.0f}, {0.2f, 6.0f, 20.0f}};
        const Orden p2[] = {{0.22f, 1.0f, 2.8f}, {0.24f, 2.8f, 8.0f}, {0.16f, 8.0f, 22.0f}};
        const Orden p3[] = {{0.2f, 1.4f, 3.6f}, {0.18f, 3.6f, 10.0f}, {0.12f, 10.0f, 24.0f}};
        const Orden p4[] = {{0.18f, 2.0f, 5.0f}, {0.12f, 5.0f, 14.0f}, {0.08f, 14.0f, 26.0f}};
        return std::array<Pluma, 4>{Pluma{tortuga(p1, {-0.12f, 0.52f}, 92.0f), 0.05f, 0.012f},
                                    Pluma{tortuga(p2, {-0.17f, 0.5f}, 112.0f), 0.045f, 0.011f},
                                    Pluma{tortuga(p3, {-0.21f, 0.46f}, 135.0f), 0.04f, 0.01f},
                                    Pluma{tortuga(p4, {-0.22f, 0.4f}, 165.0f), 0.034f, 0.009f}};
    }();
    return PLUMAS;
}

// --- the finial meshes ---------------------------------------------------------------------------

Piezas construir_piezas() {
    Piezas p;
    // The mast and then the cross go into the same mesh.
    mastil(p.mastil);
    cruz(p.mastil);

    // 0.014 thick before halving, 0.007 after.
    chapa(p.gallo, campo_gallo, {-0.66f, -0.01f}, {0.4f, 0.95f}, 0.006f, 0.014f);
    // Halved, with the foot of the leg moved to the origin.
    for (Vertice& v : p.gallo.vertices)
        v.posicion = {(v.posicion.x - 0.03f) * 0.5f, (v.posicion.y - 0.024f) * 0.5f,
                      v.posicion.z * 0.5f};

    torno(p.asta, perfil_asta());
    // The grid reaches a little past the cloth's 0 … 0.82 by −0.26 … 0 outline, leaving room for
    // the 0.004 growth.
    chapa(p.tela, campo_tela, {-0.01f, -0.27f}, {0.83f, 0.01f}, 0.008f, 0.006f);
    return p;
}

const Piezas& piezas() {
    // Built by the first caller while any others wait; shared read-only afterwards.
    static const Piezas PIEZAS = construir_piezas();
    return PIEZAS;
}

} // namespace tejados::punta
