// The builders every crown shares: dressed stones fitted to the ring, staggered courses of them,
// continuous bands and single quads.
#include "casas/remate.hpp"
#include "motor/mates.hpp"
#include "muros/azar.hpp"
#include "muros/kit.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace casas::remate {

namespace {

using motor::mates::ARRIBA;
// Courses in one `hiladas` call, and stones on one side of a row: far beyond a real crown.
constexpr std::int64_t HILADAS_MAX = 256;
constexpr std::int64_t SILLARES_MAX = 1 << 16;

using motor::mates::en_alto;

} // namespace

// Returns a Cantero closure that holds `piedra` and `piezas` by reference, so both must outlive
// every call of it. Each call appends one Pieza whose variant is one of three counted from
// losa_primera(variantes). Its colour is 30% of `media` plus 70% of a tone from `piedra`, so media
// 0.5 and tone 1.0 in a channel give 0.85.
Cantero cantero(const muros::piedra::Piedra& piedra, std::uint32_t variantes, glm::vec3 media,
                std::vector<motor::piezas::Pieza>& piezas) {
    return [&piedra, variantes, media, &piezas](glm::vec3 centro, glm::vec3 tamano,
                                                glm::quat rotacion, Azar& azar) {
        // Each stone takes exactly two draws from the shared stream, u1 for the tone and u2 for
        // the variant, so every later stone depends on this count staying fixed.
        const float u1 = azar.unidad();
        const float u2 = azar.unidad();
        // The tone comes from a fresh generator seeded with u1 scaled by 1e9, so piedra.tono does
        // not advance the caller's stream.
        auto pcg =
            muros::azar::Azar::nuevo(static_cast<std::uint64_t>(motor::mates::a_i64(u1 * 1e9f)));
        const glm::vec3 tono = piedra.tono(pcg);
        // For u2 in [0, 1), floor(3·u2) is 0, 1 or 2; u2 = 0.7 adds 2 to the first variant.
        const std::uint32_t variante =
            muros::kit::losa_primera(variantes) + motor::mates::a_u32(std::floor(3.0f * u2));
        piezas.push_back({variante, centro, tamano, rotacion, 0.3f * media + 0.7f * tono});
    };
}

// Each of the two draws is mapped from [0, 1] to [−amplitud, amplitud]: the first turns about
// ARRIBA and the second about z, and the z turn is applied first in the product. With amplitud
// 0.02, u1 = 0.75 gives a turn of 0.01.
glm::quat ladeo(float amplitud, Azar& azar) {
    const float u1 = azar.unidad();
    const float u2 = azar.unidad();
    return motor::mates::eje(ARRIBA, (2.0f * u1 - 1.0f) * amplitud) *
           motor::mates::eje({0.0f, 0.0f, 1.0f}, (2.0f * u2 - 1.0f) * amplitud);
}

// Places one stone over [trozo.desde, trozo.hasta] between offsets `dentro` and `fuera` along each
// end's mitre, and hands it to `hacer`. With dentro 0.1 and fuera 0.5, the centre line sits at
// offset 0.3 and the stone is 0.4 thick.
void sillar_entre(const Lazo& lazo, const Trozo& trozo, float dentro, float fuera, float y0,
                  float alto, float amplitud, Azar& azar, const Cantero& hacer) {
    const float m = (dentro + fuera) / 2.0f;
    const Punto a = lazo.en(trozo.desde), b = lazo.en(trozo.hasta);
    const glm::vec2 q0 = a.punto + m * a.inglete, q1 = b.punto + m * b.inglete;
    const glm::vec2 d = motor::mates::direccion(q1 - q0);
    const float k = (fuera - dentro) / 2.0f;
    // At a corner end the stone grows by half its thickness along its own direction, so the stones
    // of two sides meet instead of leaving a notch.
    const glm::vec2 e0 = trozo.en_esquina[0] ? q0 - k * d : q0;
    const glm::vec2 e1 = trozo.en_esquina[1] ? q1 + k * d : q1;
    // A 0.012 joint comes off the length and 0.01 off the height below. The 0.05 floor keeps a
    // very short stretch from giving a zero or negative length.
    const float largo = std::max(glm::length(e1 - e0) - 0.012f, 0.05f);
    const glm::vec2 c = (e0 + e1) / 2.0f;
    const glm::quat giro = ladeo(amplitud, azar);
    // The centre is raised to mid-course, and the stone is yawed to face d before the random tilt
    // is applied.
    hacer(en_alto(c, y0 + alto / 2.0f), {largo, alto - 0.01f, fuera - dentro},
          motor::mates::unitario(motor::mates::guinada(d) * giro), azar);
}

// Fills the ring between a and b with courses about 0.24 high, so a span of 0.9 rounds 3.75 to 4
// courses of 0.225. Each side is cut into stones near `largo` long, and odd courses start with a
// half step so that joints stagger.
void hiladas(const Lazo& lazo, float a, float b, float dentro, float fuera, float y0, float y1,
             float largo, float amplitud, Azar& azar, const Cantero& hacer) {
    const std::int64_t filas =
        std::clamp<std::int64_t>(motor::mates::redondear_i64((y1 - y0) / 0.24f), 1, HILADAS_MAX);
    const float hr = (y1 - y0) / static_cast<float>(filas);
    const std::vector<Trozo> lados = lazo.trozos(a, b, std::numeric_limits<float>::infinity());
    std::vector<Trozo> fila;
    for (std::int64_t i = 0; i < filas; ++i) {
        fila.clear();
        for (const Trozo& lado : lados) {
            const float s0 = lado.desde, s1 = lado.hasta;
            const std::int64_t c = std::clamp<std::int64_t>(
                motor::mates::redondear_i64((s1 - s0) / largo), 1, SILLARES_MAX);
            const float paso = (s1 - s0) / static_cast<float>(c);
            std::vector<float> cortes{s0};
            // With s0 0, s1 1.2 and largo 0.4, c is 3 and paso 0.4. An even course cuts at 0, 0.4,
            // 0.8 and 1.2, giving three stones. An odd course cuts at 0, 0.2, 0.6, 1.0 and 1.2,
            // with half stones at both ends. The 0.3·paso margin drops a cut that would leave a
            // sliver against s1.
            float x = s0 + (i % 2 == 1 ? paso / 2.0f : paso);
            // At most c + 1 cuts fit before s1 − 0.3·paso; the bound also stops a NaN step.
            for (std::int64_t j = 0; j <= c && x < s1 - 0.3f * paso; ++j, x += paso)
                cortes.push_back(x);
            cortes.push_back(s1);
            const std::size_t primero = fila.size();
            for (std::size_t j = 0; j + 1 < cortes.size(); ++j)
                fila.push_back({cortes[j], cortes[j + 1], {false, false}});
            // Only the first and last stone of a side inherit its corner flags, so only those are
            // lengthened in sillar_entre.
            fila[primero].en_esquina[0] = lado.en_esquina[0];
            fila.back().en_esquina[1] = lado.en_esquina[1];
        }
        // The whole course goes through desiguales with the shared stream before any of its stones
        // is placed.
        desiguales(fila, azar);
        const float y = y0 + static_cast<float>(i) * hr;
        for (const Trozo& t : fila)
            sillar_entre(lazo, t, dentro, fuera, y, hr, amplitud, azar, hacer);
    }
}

// Appends four vertices with normalised normals and two triangles. When the geometric normal of
// p0, p1, p2 points away from the sum of the given normals, the reversed winding is used so that
// the front face agrees with the normals.
void cuadro(motor::malla::Malla& malla, const std::array<glm::vec3, 4>& p,
            const std::array<glm::vec3, 4>& n, glm::vec3 color) {
    const auto base = static_cast<std::uint32_t>(malla.vertices.size());
    malla.reservar(4, 6);
    for (int j = 0; j < 4; ++j) malla.vertices.push_back({p[j], motor::mates::normal(n[j]), color});
    const glm::vec3 c = glm::cross(p[1] - p[0], p[2] - p[0]);
    const glm::vec3 m = motor::mates::normal(n[0] + n[1] + n[2] + n[3]);
    static constexpr std::array<std::uint32_t, 6> DERECHO{0, 1, 2, 0, 2, 3};
    static constexpr std::array<std::uint32_t, 6> VUELTO{0, 2, 1, 0, 3, 2};
    for (const std::uint32_t k : glm::dot(c, m) < 0.0f ? VUELTO : DERECHO)
        malla.indices.push_back(base + k);
}

// Builds a solid band along the ring's samples from a to b, between offsets dentro and fuera. The
// base is at y0, and the top rises by path length from y1 at the first sample to y2 at the last.
// Each segment adds outer, inner, top and bottom quads, the bottom darkened to 0.8, and `tapas`
// adds the two end faces.
void banda(const Lazo& lazo, float a, float b, float dentro, float fuera, float y0, float y1,
           float y2, glm::vec3 color, bool tapas, motor::malla::Malla& malla) {
    const std::vector<Muestra> m = lazo.muestras(a, b);
    if (m.empty()) return;
    std::vector<float> t(m.size(), 0.0f);
    for (std::size_t j = 1; j < m.size(); ++j)
        t[j] = t[j - 1] + glm::length(m[j].punto - m[j - 1].punto);
    // The floor keeps `cima` finite when all samples coincide. With lengths t = 0, 2, 5 and y1 1,
    // y2 2, the middle sample's top is 1 + 2·1/5 = 1.4.
    const float total = std::max(t.back(), 1e-4f);
    const auto cima = [&](std::size_t j) { return y1 + t[j] * (y2 - y1) / total; };
    const auto en = [&](std::size_t j, float d, float y) {
        return en_alto(m[j].punto + d * m[j].inglete, y);
    };
    const auto lado = [&](std::size_t j) { return glm::vec3(m[j].normal.x, 0.0f, m[j].normal.y); };
    // Each segment has four quads of 4 vertices and 6 indices, giving 16 and 24; the two end quads
    // add 8 and 12.
    malla.reservar(16 * (m.size() - 1) + 8, 24 * (m.size() - 1) + 12);
    const glm::vec3 abajo{0.0f, -1.0f, 0.0f};
    for (std::size_t j = 0; j + 1 < m.size(); ++j) {
        const std::size_t k = j + 1;
        const float cj = cima(j), ck = cima(k);
        cuadro(malla, {en(j, fuera, y0), en(k, fuera, y0), en(k, fuera, ck), en(j, fuera, cj)},
               {lado(j), lado(k), lado(k), lado(j)}, color);
        cuadro(malla, {en(j, dentro, y0), en(k, dentro, y0), en(k, dentro, ck), en(j, dentro, cj)},
               {-lado(j), -lado(k), -lado(k), -lado(j)}, color);
        // The top climbs Δy = y2 − y1 over `total` along direccion, and (−Δy·dir, total) is
        // perpendicular to that slope when direccion has unit length. With Δy 1 and total 4 the
        // normal is proportional to (−0.25·dir, 1).
        const glm::vec3 arriba = motor::mates::normal(
            {-(y2 - y1) * m[j].direccion.x, total, -(y2 - y1) * m[j].direccion.y});
        cuadro(malla, {en(j, dentro, cj), en(k, dentro, ck), en(k, fuera, ck), en(j, fuera, cj)},
               {arriba, arriba, arriba, arriba}, color);
        cuadro(malla, {en(j, dentro, y0), en(k, dentro, y0), en(k, fuera, y0), en(j, fuera, y0)},
               {abajo, abajo, abajo, abajo}, 0.8f * color);
    }
    if (!tapas) return;
    // The start cap reaches y1 and the end cap y2, matching the sloped top at each end.
    const std::size_t u = m.size() - 1;
    const glm::vec3 atras = -glm::vec3(m[0].direccion.x, 0.0f, m[0].direccion.y);
    cuadro(malla, {en(0, dentro, y0), en(0, fuera, y0), en(0, fuera, y1), en(0, dentro, y1)},
           {atras, atras, atras, atras}, color);
    const glm::vec3 delante{m[u].direccion.x, 0.0f, m[u].direccion.y};
    cuadro(malla, {en(u, dentro, y0), en(u, fuera, y0), en(u, fuera, y2), en(u, dentro, y2)},
           {delante, delante, delante, delante}, color);
}

} // namespace casas::remate
