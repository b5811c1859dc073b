/*
 * Builds the shutters hinged outside a placed opening, as kit pieces. For each leaf (both halves
 * of a two-leaf opening, otherwise the whole opening) and each jamb chosen by `cuantas`, it sets a
 * hinge outside the wall face. It then swings a shutter open by a random angle and lays three
 * vertical boards and two or three battens in that shutter's frame. Randomness comes from `azar`
 * in loop order. An unusable opening or an out-of-range height gives no pieces.
 */
#include "carpinteria/carpinteria.hpp"
#include "carpinteria/comun.hpp"
#include "carpinteria/kit.hpp"

#include <cmath>
#include <glm/geometric.hpp>

namespace carpinteria {

using motor::piezas::Pieza;
using muros::azar::Azar;
using namespace comun;

std::vector<Pieza> contraventanas(const muros::VanoPuesto& v, Azar& azar, glm::vec3 P,
                                  std::uint32_t cuantas, float alto_marco, glm::vec2 fuera) {
    std::vector<Pieza> r;
    if (!se_puede(v)) return r;
    // lado picks the jamb when cuantas is 1, and recorte is one of three cut-board variants. Both
    // are drawn before the height check, so a rejected height still advances azar.
    const std::uint32_t lado = azar.sacar() & 1u;
    const std::uint32_t recorte = kit::RECORTADA + azar.sacar() % 3;
    const glm::vec2 n = normal(fuera);

    // corte splits a tall middle board at 52% of H, and short means H ≤ 1.04. For example,
    // alto_marco 1.5 gives H 1.48, which is not short.
    const float s1 = v.alfeizar + 0.01f;
    const float H = alto_marco - 0.02f;
    const float fo = s1 + H / 2.0f;
    const float corte = s1 + 0.52f * H;
    const bool corta = H <= 1.04f;
    if (!(H > 0.0f && H <= MEDIDA_MAXIMA)) return r;

    std::vector<muros::VanoPuesto> hojas;
    if (v.dos_hojas())
        hojas = {v.mitad(0), v.mitad(1)};
    else
        hojas = {v};

    for (const muros::VanoPuesto& h : hojas) {
        const float W = h.ancho;
        // Three boards and two 4 mm gaps fill half the leaf: 3·bw + 0.008 = W/2.
        const float bw = (W / 2.0f - 0.008f) / 3.0f;
        for (std::uint32_t j = 0; j < 2; ++j) {
            const glm::vec2 jamba = j == 0 ? h.izquierda : h.derecha;
            const glm::vec2 tangente = j == 0 ? h.direccion_izquierda : h.direccion_derecha;
            if (!(cuantas >= 2 || (cuantas == 1 && j == lado))) continue;
            const float a_lo_largo_ = glm::dot(jamba - v.centro, v.direccion);
            // The inner jambs at the stone mullion of a two-leaf window get none.
            if (v.dos_hojas() && std::abs(a_lo_largo_) < v.ancho / 2.0f - 0.05f) continue;

            const float sigma = a_lo_largo_ >= 0.0f ? 1.0f : -1.0f;
            const float signo = glm::dot(v.direccion, tangente) >= 0.0f ? 1.0f : -1.0f;
            // ta points along the wall away from the opening's centre, where the open shutter
            // lies. nj is turned to face outward.
            const glm::vec2 ta = sigma * signo * tangente;
            glm::vec2 nj(ta.y, -ta.x);
            if (glm::dot(nj, n) < 0.0f) nj = -nj;
            const glm::vec2 bisagra = jamba + (v.grosor / 2.0f + 0.025f) * nj;

            const float theta = (14.0f + 18.0f * azar.unidad()) * (PI / 180.0f);
            const float g = 0.06981317f * azar.unidad() - 0.034906585f;
            const glm::vec3 Cs = variar(azar, P);

            const float ct = std::cos(theta), st = std::sin(theta);
            // e makes the board offsets grow from the hinge along bs. lugar tilts (X, Y) by g
            // about height fo, then maps X along x_local and Z along ds.
            const glm::vec2 ds = motor::mates::normalizar_o(ct * nj - st * ta, {0.0f, 1.0f});
            const glm::vec2 bs = ct * ta + st * nj;
            const glm::vec2 x_local(ds.y, -ds.x);
            const float e = glm::dot(x_local, bs) >= 0.0f ? 1.0f : -1.0f;
            const float cg = std::cos(g), sg = std::sin(g);
            auto lugar = [&](float X, float Y, float Z) {
                const float x1 = X * cg - (Y - fo) * sg;
                const float y1 = fo + X * sg + (Y - fo) * cg;
                return en(bisagra + x1 * x_local + Z * ds, y1);
            };
            const glm::quat base = giro(ds) * rz(g);

            for (int l = 0; l < 3; ++l) {
                const float X = e * (bw / 2.0f + static_cast<float>(l) * (bw + 0.004f));
                const float Hl = H - 0.012f * azar.unidad();
                const bool cortada = corta && l == 1;
                // The cut middle board draws no variant, so short and tall shutters use azar
                // differently.
                const std::uint32_t variante =
                    cortada ? recorte : (azar.sacar() & 3u) + (corta ? kit::CORTA : kit::LARGA);
                const float rho = 0.012f * azar.unidad() - 0.006f;
                const float c = 0.94f + 0.119999945f * azar.unidad();
                const glm::quat rot = base * rz(rho);
                // The lower part is 0.52·H tall and centred at s1 + 0.26·H. The cut board fills
                // the rest, up to s1 + Hl.
                if (l == 1 && !corta) {
                    const float alto_sup = s1 + Hl - corte;
                    r.push_back({variante,
                                 lugar(X, (s1 + corte) / 2.0f, 0.015f),
                                 {bw, 0.52f * H, 0.03f},
                                 rot,
                                 Cs * c});
                    r.push_back({recorte,
                                 lugar(X, corte + alto_sup / 2.0f, 0.015f),
                                 {bw, alto_sup, 0.03f},
                                 rot,
                                 Cs * c});
                } else {
                    r.push_back({variante, lugar(X, fo, 0.015f), {bw, Hl, 0.03f}, rot, Cs * c});
                }
            }
            // Battens sit 10 cm in from each end, plus one at the split when the shutter is tall.
            std::vector<float> listones{s1 + 0.1f};
            if (!corta) listones.push_back(corte);
            listones.push_back(s1 + H - 0.1f);
            for (const float y : listones) {
                const std::uint32_t variante = kit::LISTON + azar.sacar() % 3;
                const float rho = 0.024f * azar.unidad() - 0.012f;
                r.push_back({variante,
                             lugar(e * W / 4.0f, y, 0.042f),
                             {W / 2.0f - 0.02f, 0.07f, 0.024f},
                             base * rz(rho),
                             Cs * 0.97f});
            }
        }
    }
    return r;
}

} // namespace carpinteria
