// The windows of an enclosed storey's levels: where they go on the ring, how large they are, and
// what each adds once the level's walls stand (joinery, stain record, jambs, crown window, centre).
#include "casas/cerrado.hpp"
#include "motor/mates.hpp"

#include <algorithm>
#include <cmath>

namespace casas::cerrado {

namespace {

using motor::mates::menor_total;

// Windows on one side: far beyond a real storey, small enough for any ring the crowns accept.
constexpr std::int64_t VENTANAS_MAX = 1 << 14;

// How much an arc length at x stretches on the line pushed out by d: |q(x + 0.05) − q(x − 0.05)|
// / 0.1, at least 0.2.
float estiramiento(const remate::Lazo& lazo, float x, float d) {
    return std::max(glm::length(afuera(lazo, x + 0.05f, d) - afuera(lazo, x - 0.05f, d)) / 0.1f,
                    0.2f);
}

} // namespace

std::vector<Abierto> abiertos(const remate::Lazo& lazo, float a0, const Piso& piso,
                              remate::Azar& azar) {
    std::vector<Abierto> r;
    const float alto = piso.y1 - piso.y0;
    const float hc = alto / static_cast<float>(std::clamp<std::int64_t>(
                                motor::mates::redondear_i64(alto / 0.24f), 1, 256));
    if (!(hc > 0.0f)) return r;
    const float k = piso.k;
    const float sill = piso.y0 + hc * static_cast<float>(std::clamp<std::int64_t>(
                                          motor::mates::redondear_i64(0.2f * k / hc), 1, 256));
    float head = sill + hc * static_cast<float>(std::clamp<std::int64_t>(
                                 motor::mates::redondear_i64(0.85f * k / hc), 2, 256));
    if (head > piso.tope) head = sill + hc * std::floor((piso.tope - sill) / hc);
    if (!(head - sill > 0.45f)) return r;

    const bool con_esquinas = !lazo.esquinas().empty();
    for (const auto& [a, b] : lazo.lados()) {
        const float l = largo_a(lazo, a, b, piso.fuera);
        if (!(l >= 1.8f)) continue;
        std::int64_t n;
        float fase = 0.0f;
        if (con_esquinas) {
            n = std::clamp<std::int64_t>(motor::mates::a_i64(std::floor(l / 3.0f)), 1,
                                         VENTANAS_MAX);
        } else {
            n = std::clamp<std::int64_t>(motor::mates::redondear_i64(l / 3.2f), 2, VENTANAS_MAX);
            fase = 0.13f + (piso.indice % 2 == 1 ? 0.5f : 0.0f);
        }
        const float paso = (b - a) / static_cast<float>(n);
        for (std::int64_t m = 0; m < n; ++m) {
            const float c = a + paso * (fase + static_cast<float>(m) + 0.5f) +
                            0.04f * (2.0f * azar.unidad() - 1.0f);
            const float hw = 0.35f * k / estiramiento(lazo, c, piso.fuera);
            // Wrapped into the ring's range [a0, a0 + length).
            const float w = a0 + motor::mates::resto(c - a0, lazo.largo);
            r.push_back({w - hw, w + hw, sill, head});
        }
    }
    std::stable_sort(r.begin(), r.end(), [](const Abierto& u, const Abierto& v) {
        return menor_total(u.desde, v.desde);
    });
    return r;
}

void vestir(const Encargo& encargo, const remate::Lazo& lazo, const Piso& piso,
            std::span<const Abierto> huecos, remate::Azar& azar, Generado& g,
            std::vector<remate::Ventana>& coronas, std::vector<float>& centros) {
    const float k = piso.k;
    const float dm = (piso.fuera + piso.dentro) / 2.0f;
    const glm::vec3 media = encargo.piedra.media();
    const remate::Cantero hacer = cantero(encargo, media, g.piedras);
    for (std::size_t m = 0; m < huecos.size(); ++m) {
        const Abierto& h = huecos[m];
        const glm::vec2 ja = afuera(lazo, h.desde, dm), jb = afuera(lazo, h.hasta, dm);
        const glm::vec2 dir = motor::mates::normalizar_o(jb - ja, {1.0f, 0.0f});
        const float wd = glm::length(jb - ja);
        const float c = (h.desde + h.hasta) / 2.0f;
        const remate::Punto p = lazo.en(c);
        const glm::vec2 n = normal_en(lazo, c);
        const glm::vec2 pc = p.punto + dm * p.inglete;

        // Joinery: a single-leaf window, size class 0, no shutters.
        muros::VanoPuesto v;
        v.indice = m;
        v.centro = pc;
        v.direccion = dir;
        v.izquierda = ja;
        v.direccion_izquierda = dir;
        v.derecha = jb;
        v.direccion_derecha = dir;
        v.ancho = wd;
        v.alfeizar = h.alfeizar;
        v.dintel = h.dintel;
        v.cima = h.dintel + 0.1f;
        v.grosor = piso.fuera - piso.dentro;
        v.puesto = true;
        const std::uint64_t semilla =
            encargo.semilla * 131u + 3u +
            (static_cast<std::uint64_t>(m) + 64u * static_cast<std::uint64_t>(piso.indice)) * 17u;
        g.carpinteria.juntar(carpinteria::ventana_con(v, semilla, encargo.madera,
                                                      carpinteria::Tamano::Pequena, 0, n));

        // The stains' record.
        g.ventanas.push_back({pc, dir, n, wd, h.alfeizar});

        // Stone jambs on a plastered storey, long and short faces alternating.
        if (encargo.revoco) {
            const float alto = h.dintel - h.alfeizar + 0.12f;
            const std::int64_t cursos =
                std::clamp<std::int64_t>(motor::mates::redondear_i64(alto / (0.22f * k)), 2, 256);
            const float hj = alto / static_cast<float>(cursos);
            const float fj = std::max(
                glm::length(afuera(lazo, h.hasta, piso.fuera) - afuera(lazo, h.desde, piso.fuera)) /
                    std::max(h.hasta - h.desde, 0.001f),
                0.2f);
            for (std::int64_t j = 0; j < cursos; ++j) {
                const bool par = j % 2 == 0;
                const float ja_ = par ? 0.26f : 0.17f, jb_ = par ? 0.17f : 0.26f;
                const float y = h.alfeizar - 0.06f + static_cast<float>(j) * hj;
                const auto piedra = [&](float desde, float hasta) {
                    const float o = piso.fuera + 0.016f + 0.004f * (2.0f * azar.unidad() - 1.0f);
                    const float alto_j = hj + 0.01f * (2.0f * azar.unidad() - 1.0f);
                    remate::sillar_entre(lazo, {desde, hasta, {false, false}}, piso.fuera - 0.12f,
                                         o, y, alto_j, 0.025f, azar, hacer);
                };
                piedra(h.desde - k * ja_ / fj, h.desde + 0.012f / fj);
                piedra(h.hasta - 0.012f / fj, h.hasta + k * jb_ / fj);
            }
        }

        // The crown window the next level's corbels keep clear of, and the centre for the dormers.
        coronas.push_back(
            {p.punto, (h.hasta - h.desde) / 2.0f + 0.12f / estiramiento(lazo, c, piso.o)});
        centros.push_back(c);
    }
}

} // namespace casas::cerrado
