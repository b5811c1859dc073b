/*
 * Builds the enclosed storey that stands on a wall top. `Corona::de` turns the wall height into
 * one to three stacked levels. `generar` first checks the order and builds the crown ring. It then
 * lays the wall-top band and, for each level bottom first, its corbels or moulding, its openings,
 * its walls and its window dressing, and finally any dormers. The walls are ashlar courses with a
 * joint band behind them, or a plaster band with quoins. One `remate::Azar` stream passes through
 * every step in a fixed order, so any added, removed or reordered draw changes every stone after
 * it. `sillar` and `cantero` make the stones, and `en_rango` clips openings to an arc range.
 */
#include "casas/cerrado.hpp"

#include "motor/mates.hpp"
#include "muros/azar.hpp"
#include "muros/kit.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace casas::cerrado {

namespace {

// One row of the level table: `a` scales the level's outward step and `b` its height, both
// multiplied by the crown scale k.
struct Fila {
    Apoyo apoyo;
    float a; // vuelo factor
    float b; // height factor
};

// Indexed by level; `Corona::de` reads at most its first n ≤ 3 rows, so the index stays in range.
const std::array<Fila, 3>& filas() {
    static const std::array<Fila, 3> tabla{{
        {Mensulas{2}, 0.35f, 1.75f},
        {Moldura{}, 0.35f, 1.75f},
        {Mensulas{3}, 0.5f, 1.9f},
    }};
    return tabla;
}

} // namespace

// Worked case h = 10: t = 1, k = 1, n = 2. Level 0 has vuelo 0.35, total 0.35, alto 1.75 and base
// alto_mensulas. Level 1 has vuelo 0.35, total 0.7 and base alto_mensulas + 1.75. At h = 3, k =
// 0.62 and alto = 0.75·1.75 = 1.3125.
Corona Corona::de(float h) {
    const float t = motor::mates::acotar((h - 3.0f) / 7.0f, 0.0f, 1.0f);
    const float k = 0.62f + 0.38f * t;
    // NaN compares false everywhere: it plans one level, as the lowest walls do.
    const std::size_t n = h >= 15.0f ? 3 : h >= 7.0f ? 2 : 1;

    Corona c;
    c.medidas = remate::Medidas::con_escala(k);
    float total = 0.0f;
    // The first foot sits on the wall-top band, which `generar` makes alto_mensulas high.
    float base = c.medidas.alto_mensulas;
    for (std::size_t i = 0; i < n; ++i) {
        const Fila& f = filas()[i];
        Nivel l;
        l.apoyo = f.apoyo;
        l.vuelo = k * f.a;
        total += l.vuelo;
        l.vuelo_total = total;
        // The 0.75 floor stops low walls from shrinking their levels in proportion to k.
        l.alto = std::max(k, 0.75f) * f.b;
        l.base = base;
        base = l.base + l.alto;
        c.niveles.push_back(l);
    }
    return c;
}

namespace {

using motor::mates::menor_total;

using motor::mates::ARRIBA;
// Tilt passed to every `sillar_entre` call in this file.
constexpr float LADEO = 0.025f;
// Rows and stones of one `hiladas` call: far beyond a real storey, small enough that no hostile
// measure can exhaust memory.
constexpr std::int64_t FILAS_MAX = 256;
constexpr std::int64_t PIEDRAS_MAX = 1 << 16;

using motor::mates::en_alto;

// Heights and thickness a storey can be built from.
bool valido(const Encargo& e) {
    // An absent plaster colour is acceptable; a present one must be finite in all three channels.
    const bool revoco_finito =
        !e.revoco ||
        (std::isfinite(e.revoco->x) && std::isfinite(e.revoco->y) && std::isfinite(e.revoco->z));
    // NaN fails `isfinite`, so it is rejected here before any geometry is built.
    return std::isfinite(e.alto) && std::fabs(e.alto) <= 1e4f && std::isfinite(e.grosor) &&
           e.grosor >= 0.0f && e.grosor <= 10.0f && revoco_finito;
}

// a·(2u − 1) with u the next draw.
float sesgo(remate::Azar& azar, float a) {
    // For u in [0, 1] the result lies in [−a, a]; each call consumes one draw.
    return a * (2.0f * azar.unidad() - 1.0f);
}

// max(round(x), 1), bounded.
std::int64_t cuenta(float x, std::int64_t tope) {
    // For example, x = 0.3 rounds to 0 and is raised to 1; x = 1000 with tope 256 gives 256.
    return std::clamp<std::int64_t>(motor::mates::redondear_i64(x), 1, tope);
}

// The openings cut into [a0, a1]: each one as given and shifted by a ring length either way,
// clipped to the range, sorted by `desde`. An opening straddling the range's ends (the seam of a
// whole-ring band) so holes both ends.
std::vector<Abierto> en_rango(const remate::Lazo& lazo, float a0, float a1,
                              std::span<const Abierto> abiertos) {
    std::vector<Abierto> r;
    for (const Abierto& v : abiertos)
        for (const float k : {-lazo.largo, 0.0f, lazo.largo}) {
            Abierto w = v;
            w.desde = std::max(v.desde + k, a0);
            w.hasta = std::min(v.hasta + k, a1);
            if (w.hasta > w.desde) r.push_back(w);
        }
    // `banda_con_huecos` walks the result left to right, so it depends on this order; the stable
    // sort keeps input order for equal starts.
    std::stable_sort(r.begin(), r.end(), [](const Abierto& u, const Abierto& v) {
        return menor_total(u.desde, v.desde);
    });
    return r;
}

// The corbel table under a level: per site a stack of n stones, the top one reaching the level's
// outer face.
void mensulas(const Encargo& en, const remate::Lazo& lazo, const Corona& corona,
              const std::vector<remate::Ventana>& ventanas, std::uint32_t n, float o, float v,
              float y0, glm::vec3 media, remate::Azar& azar, Generado& g) {
    const float k = corona.medidas.escala;
    // Two-stone corbels use the crown's own stone height; other counts use 0.18·k per stone.
    const float hc = n == 2 ? corona.medidas.alto_mensula : 0.18f * k;
    const float nf = static_cast<float>(n);
    for (remate::Mensula sitio : remate::mensulas(lazo, corona.medidas, ventanas)) {
        // Sites not marked fixed slide by up to ±0.05·k along the ring.
        if (!sitio.fija) sitio.x += sesgo(azar, 0.05f * k);
        const glm::vec2 p = lazo.en(sitio.x).punto;
        const glm::vec2 nrm = normal_en(lazo, sitio.x);
        // One draw per site, shared by every stone of its stack to vary their width by ±10%.
        const float uw = azar.unidad();
        // Depth axis (local z) along the outward normal.
        const glm::quat rumbo = motor::mates::guinada({nrm.y, -nrm.x});
        for (std::uint32_t j = 0; j < n; ++j) {
            // f runs from 1/n up to 1 for the top stone.
            const float f = static_cast<float>(j + 1) / nf;
            const float w = k * (0.45f + 0.15f * f);
            // The top stone (f = 1) is centred w/2 inside o + v, so its outer end meets the
            // level's outer face. Lower stones reach less far, never below f = 0.5; with n = 3 the
            // offsets use 0.5, 0.667 and 1.
            const float d = o + v * std::max(f, 0.5f) + sesgo(azar, 0.025f * k) - w / 2.0f;
            const float giro = sesgo(azar, 0.025f);
            azar.unidad(); // drawn and not used
            // The stack of n stones and n − 1 joints of 0.02 hangs below y0. With n = 2, the top
            // stone's centre is y0 − hc/2, so the stack ends exactly at the level's foot.
            const float y = y0 - nf * hc - 0.02f * (nf - 1.0f) +
                            static_cast<float>(j) * (hc + 0.02f) + hc / 2.0f;
            const glm::vec3 tamano{(1.0f + 0.1f * (2.0f * uw - 1.0f)) * k * (0.2f + 0.04f * f), hc,
                                   w};
            // The yaw points the depth axis outward, then a small twist of up to ±0.025 is applied
            // about the vertical.
            const glm::quat r = motor::mates::unitario(motor::mates::eje(ARRIBA, giro) * rumbo);
            g.piedras.push_back(sillar(en, azar, en_alto(p + d * nrm, y), tamano, r, media, false));
        }
    }
}

// The three stepped moulding courses hanging under a level's foot.
void moldura(const remate::Lazo& lazo, float a0, float a1, const Corona& corona, float o, float v,
             float y0, remate::Azar& azar, const remate::Cantero& hacer) {
    const float k = corona.medidas.escala;
    // Course c starts 0.13·k·(3 − c) below y0, so the lowest course begins 0.39·k down, matching
    // `alto_de_apoyo`. Courses reach out v/3, 2v/3 and v, plus 0.02 on the top one.
    for (int c = 0; c < 3; ++c) {
        std::vector<remate::Trozo> trozos = lazo.trozos(a0, a1, corona.medidas.largo_sillar);
        remate::desiguales(trozos, azar);
        const float cf = static_cast<float>(c);
        for (const remate::Trozo& t : trozos) {
            const float u1 = azar.unidad(), u2 = azar.unidad();
            const float fuera =
                o + v * (cf + 1.0f) / 3.0f + (c == 2 ? 0.02f : 0.0f) + 0.01f * (2.0f * u1 - 1.0f);
            remate::sillar_entre(lazo, t, o - 0.1f, fuera, y0 - 0.13f * k * (3.0f - cf),
                                 0.13f * k + 0.01f * (2.0f * u2 - 1.0f), LADEO, azar, hacer);
        }
    }
}

// The quoins of a plastered level: two stones per course at every corner, long and short faces
// alternating, 16 mm proud of the plaster.
void esquinas(const remate::Lazo& lazo, float k, float fuera, float y0, float alto,
              remate::Azar& azar, const remate::Cantero& hacer) {
    // Courses of about 0.24·k; m courses of hq fill the level's height exactly.
    const std::int64_t m = cuenta(alto / (0.24f * k), FILAS_MAX);
    const float hq = alto / static_cast<float>(m);
    for (const float q : lazo.esquinas()) {
        for (std::int64_t j = 0; j < m; ++j) {
            const bool par = j % 2 == 0;
            // Even courses put the long stone before the corner and the short one after it; odd
            // courses swap them, so the faces alternate.
            const float l1 = par ? 0.36f : 0.21f, l2 = par ? 0.21f : 0.36f;
            const float y = y0 + static_cast<float>(j) * hq;
            const auto piedra = [&](bool antes, float l) {
                const float largo = k * l + sesgo(azar, 0.03f);
                const float o = fuera + 0.016f + sesgo(azar, 0.004f);
                const float h = hq + sesgo(azar, 0.008f);
                // Only the end of the piece that touches the corner q is flagged as a corner end.
                const remate::Trozo t = antes ? remate::Trozo{q - largo, q, {false, true}}
                                              : remate::Trozo{q, q + largo, {true, false}};
                remate::sillar_entre(lazo, t, fuera - 0.12f, o, y, h, LADEO, azar, hacer);
            };
            piedra(true, l1);
            piedra(false, l2);
        }
    }
}

// The height the support of a level takes under its foot.
float alto_de_apoyo(const Apoyo& apoyo, const Corona& corona) {
    // Mirrors the heights built by `mensulas` (n stones of 0.18·k with 0.02 joints, or
    // alto_mensulas for two) and by `moldura` (three courses of 0.13·k). `generar` uses it to keep
    // a level's windows below the next level's support.
    const float k = corona.medidas.escala;
    if (const Mensulas* m = std::get_if<Mensulas>(&apoyo)) {
        const float n = static_cast<float>(m->hiladas);
        return m->hiladas == 2 ? corona.medidas.alto_mensulas : n * 0.18f * k + (n - 1.0f) * 0.02f;
    }
    return 0.39f * k;
}

} // namespace

glm::vec2 normal_en(const remate::Lazo& lazo, float x) {
    // Only the segment index is needed, for the fallback normal when the mitre has no length.
    const auto [i, t] = lazo.tramo(lazo.envolver(x));
    (void)t;
    return motor::mates::normalizar_o(lazo.en(x).inglete, lazo.normales[i]);
}

glm::vec2 afuera(const remate::Lazo& lazo, float x, float d) {
    const remate::Punto p = lazo.en(x);
    return p.punto + d * p.inglete;
}

motor::piezas::Pieza sillar(const Encargo& encargo, remate::Azar& azar, glm::vec3 posicion,
                            glm::vec3 tamano, glm::quat rotacion, glm::vec3 color, bool labrado) {
    // Both draws are always taken, so every stone advances the stream by two whether or not it is
    // dressed.
    const float u1 = azar.unidad();
    const float u2 = azar.unidad();
    auto pcg = muros::azar::Azar::nuevo(static_cast<std::uint64_t>(motor::mates::a_i64(u1 * 1e9f)));
    const glm::vec3 tono = encargo.piedra.tono(pcg);
    std::uint32_t variante;
    if (labrado) {
        auto otro =
            muros::azar::Azar::nuevo(static_cast<std::uint64_t>(motor::mates::a_i64(u2 * 1e9f)));
        variante =
            encargo.piedra.bloque(encargo.variantes) + muros::kit::SILLAR_HONDO + otro.sacar() % 6u;
    } else {
        variante = muros::kit::losa_primera(encargo.variantes) +
                   motor::mates::a_u32(std::floor(3.0f * u2)) % 3u;
    }
    return {variante, posicion, tamano, rotacion, 0.3f * color + 0.7f * tono};
}

remate::Cantero cantero(const Encargo& encargo, glm::vec3 color,
                        std::vector<motor::piezas::Pieza>& piezas) {
    return [&encargo, color, &piezas](glm::vec3 centro, glm::vec3 tamano, glm::quat rotacion,
                                      remate::Azar& azar) {
        piezas.push_back(sillar(encargo, azar, centro, tamano, rotacion, color, true));
    };
}

void hiladas(const Encargo& encargo, const remate::Lazo& lazo, float a0, float a1, float dentro,
             float fuera, float y0, float y1, float largo, remate::Azar& azar,
             std::span<const Abierto> abiertos, glm::vec3 color,
             std::vector<motor::piezas::Pieza>& piezas) {
    // `!(largo > 0)` also rejects a NaN length.
    if (!std::isfinite(y0) || !std::isfinite(y1) || !(largo > 0.0f)) return;
    // For example, rows from 0 to 1.75 give 7.29, rounded to 7 rows of 0.25.
    const std::int64_t filas = cuenta((y1 - y0) / 0.24f, FILAS_MAX);
    const float hc = (y1 - y0) / static_cast<float>(filas);
    const std::vector<Abierto> huecos = en_rango(lazo, a0, a1, abiertos);
    // An infinite stone length splits only at corners, giving one piece per side of the ring.
    const std::vector<remate::Trozo> lados =
        lazo.trozos(a0, a1, std::numeric_limits<float>::infinity());
    const remate::Cantero hacer = cantero(encargo, color, piezas);
    std::vector<remate::Trozo> trozos, cortados, fila;
    for (std::int64_t w = 0; w < filas; ++w) {
        const float y = y0 + static_cast<float>(w) * hc;
        trozos = lados;
        for (const Abierto& v : huecos) {
            // An opening cuts a row only when their heights overlap by more than 0.01 m.
            if (!(v.alfeizar < y + hc - 0.01f && v.dintel > y + 0.01f)) continue;
            cortados.clear();
            for (const remate::Trozo& t : trozos) {
                // Pieces the opening misses pass through unchanged. A piece it hits keeps its left
                // and right remainders, and the ends facing the opening lose any corner flag.
                if (!(v.desde < t.hasta && v.hasta > t.desde)) {
                    cortados.push_back(t);
                    continue;
                }
                if (v.desde > t.desde + 0.05f)
                    cortados.push_back({t.desde, v.desde, {t.en_esquina[0], false}});
                if (v.hasta < t.hasta - 0.05f)
                    cortados.push_back({v.hasta, t.hasta, {false, t.en_esquina[1]}});
            }
            // The cut pieces become the input for the next opening; `cortados` is reused as
            // scratch space.
            std::swap(trozos, cortados);
        }
        fila.clear();
        for (const remate::Trozo& t : trozos) {
            const float s = t.desde, e = t.hasta;
            const std::int64_t c = cuenta((e - s) / largo, PIEDRAS_MAX);
            const float paso = (e - s) / static_cast<float>(c);
            const std::size_t primero = fila.size();
            float antes = s;
            // Running bond, traced for a side of 2.0 with largo 0.5 (c = 4, step 0.5, loop stops
            // at x ≥ 1.85). Even rows place joints at 0.5, 1.0 and 1.5. Odd rows place them at
            // 0.25, 0.75, 1.25 and 1.75, leaving 0.25 stones at both ends.
            float x = s + (w % 2 == 1 ? paso / 2.0f : paso);
            for (std::int64_t j = 0; j <= c && x < e - 0.3f * paso; ++j, x += paso) {
                fila.push_back({antes, x, {false, false}});
                antes = x;
            }
            fila.push_back({antes, e, {false, false}});
            // Only the outer ends of each side keep the side's corner flags; joints inside a side
            // have none.
            fila[primero].en_esquina[0] = t.en_esquina[0];
            fila.back().en_esquina[1] = t.en_esquina[1];
        }
        remate::desiguales(fila, azar);
        for (const remate::Trozo& t : fila)
            remate::sillar_entre(lazo, t, dentro, fuera, y, hc, LADEO, azar, hacer);
    }
}

void banda_con_huecos(const remate::Lazo& lazo, motor::malla::Malla& malla, float a0, float a1,
                      float dentro, float fuera, float y0, float y1,
                      std::span<const Abierto> abiertos, glm::vec3 color) {
    const std::vector<Abierto> huecos = en_rango(lazo, a0, a1, abiertos);
    // `cur` is how far the band has been laid; the max keeps it from moving back when openings
    // overlap.
    float cur = a0;
    for (const Abierto& v : huecos) {
        // Gaps of 1 mm or less between openings get no full-height piece.
        if (v.desde > cur + 0.001f)
            remate::banda(lazo, cur, v.desde, dentro, fuera, y0, y1, y1, color, true, malla);
        remate::banda(lazo, v.desde, v.hasta, dentro, fuera, y0, v.alfeizar, v.alfeizar, color,
                      false, malla);
        remate::banda(lazo, v.desde, v.hasta, dentro, fuera, v.dintel, y1, y1, color, false, malla);
        cur = std::max(cur, v.hasta);
    }
    if (a1 > cur + 0.001f)
        remate::banda(lazo, cur, a1, dentro, fuera, y0, y1, y1, color, !huecos.empty(), malla);
}

Generado generar(const Encargo& encargo) {
    Generado g;
    if (!valido(encargo)) return g;
    const std::optional<remate::Lazo> anillo =
        remate::Lazo::nuevo(encargo.puntos, encargo.es_esquina);
    if (!anillo) return g;
    const remate::Lazo& lazo = *anillo;
    // The range covers exactly one ring length, so every band and row goes once round the ring.
    const float a0 = lazo.largos[1] / 2.0f, a1 = a0 + lazo.largo;
    // The ring runs along the wall's middle, so ±e are the wall's faces.
    const float e = encargo.grosor / 2.0f;
    const float h = encargo.alto;

    const Corona corona = Corona::de(h);
    const float k = corona.medidas.escala;
    const float largo = corona.medidas.largo_sillar;
    // The single storey stream; every step below draws from it in this order.
    remate::Azar azar{encargo.semilla ^ SAL_PISO};
    const glm::vec3 media = encargo.piedra.media();
    const glm::vec3 junta = motor::mates::srgb_a_lineal(encargo.piedra.banda);
    const std::optional<glm::vec3> revoco =
        encargo.revoco ? std::optional(motor::mates::srgb_a_lineal(*encargo.revoco) * 0.97f)
                       : std::nullopt;
    // Starts with the building's high windows; `vestir` appends each level's windows so the
    // corbels of the next level avoid them.
    std::vector<remate::Ventana> coronas = encargo.ventanas;
    std::vector<float> centros;
    const remate::Cantero hacer = cantero(encargo, media, g.piedras);

    // The band on the wall top.
    const float yb = h + corona.medidas.alto_mensulas;
    if (!revoco) {
        hiladas(encargo, lazo, a0, a1, -e, e, h, yb, largo, azar, {}, media, g.piedras);
        remate::banda(lazo, a0, a1, -e + 0.05f, e - 0.05f, h - 0.05f, yb, yb, junta, false,
                      g.malla);
    } else {
        // On a plastered building the band stands 18 mm proud of the wall's outer face and has no
        // ashlar.
        remate::banda(lazo, a0, a1, -e, e + 0.018f, h - 0.05f, yb, yb, *revoco, false, g.malla);
    }

    // The levels, bottom first.
    float debajo = 0.0f; // vuelo_total of the level below
    for (std::size_t i = 0; i < corona.niveles.size(); ++i) {
        const Nivel& nivel = corona.niveles[i];
        Piso piso;
        piso.indice = i;
        piso.k = k;
        // Level faces for h = 10 and e = 0.25: level 0 has o = 0.25, fuera = 0.6 and dentro =
        // 0.15; level 1 has o = 0.6, fuera = 0.95 and dentro = 0.5.
        piso.o = e + debajo;
        piso.fuera = e + nivel.vuelo_total;
        piso.dentro = piso.fuera - std::max(nivel.vuelo + 0.1f, 0.35f);
        piso.y0 = h + nivel.base;
        piso.y1 = piso.y0 + nivel.alto;
        // Lower levels stop their windows 0.08 below the next support; the top level stops them
        // 0.18 below its own top.
        piso.tope = i + 1 < corona.niveles.size()
                        ? piso.y1 - alto_de_apoyo(corona.niveles[i + 1].apoyo, corona) - 0.08f
                        : piso.y1 - 0.18f;

        if (const Mensulas* m = std::get_if<Mensulas>(&nivel.apoyo))
            mensulas(encargo, lazo, corona, coronas, m->hiladas, piso.o, nivel.vuelo, piso.y0,
                     media, azar, g);
        else
            moldura(lazo, a0, a1, corona, piso.o, nivel.vuelo, piso.y0, azar, hacer);

        // Called after the support is built and before the walls, so its draws fall at a fixed
        // point in the stream.
        const std::vector<Abierto> huecos = abiertos(lazo, a0, piso, azar);

        if (!revoco) {
            hiladas(encargo, lazo, a0, a1, piso.dentro, piso.fuera, piso.y0, piso.y1, largo, azar,
                    huecos, media, g.piedras);
            banda_con_huecos(lazo, g.malla, a0, a1, piso.dentro + 0.05f, piso.fuera - 0.05f,
                             piso.y0, piso.y1 - 0.03f, huecos, junta);
        } else {
            banda_con_huecos(lazo, g.malla, a0, a1, piso.dentro, piso.fuera, piso.y0, piso.y1,
                             huecos, *revoco);
            esquinas(lazo, k, piso.fuera, piso.y0, nivel.alto, azar, hacer);
        }

        // Must run before the next iteration, whose corbels read the windows added to `coronas`.
        vestir(encargo, lazo, piso, huecos, azar, g, coronas, centros);
        debajo = nivel.vuelo_total;
    }

    // The dormers, in the roof standing on the top level.
    if (encargo.cubierta != nullptr) {
        // Dormers stand against the top level's outer face.
        const float tope = e + corona.niveles.back().vuelo_total;
        const Buhardillas b = Buhardillas::de(encargo, lazo, k, tope);
        const std::vector<float> sitios =
            sitios_de_buhardillas(lazo, corona.niveles.size(), tope, centros, azar);
        // The site index q keys each dormer's own draws, so skipped dormers shift no others.
        for (std::size_t q = 0; q < sitios.size(); ++q) b.buhardilla(q, sitios[q], g);
    }
    return g;
}

} // namespace casas::cerrado
