// The parapet of a flat roof and the battlements: corbels, wall top, the course on the corbels,
// spouts, the parapet and its merlons.
#include "casas/remate.hpp"

#include "motor/mates.hpp"
#include "muros/kit.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

namespace casas::remate {

namespace {

using motor::mates::acotar;
using Intervalo = std::pair<float, float>;

// Passed as `paso` to `trozos` it cuts at corners only, with no further splitting; in `desagues`
// it seeds the search for the nearest side middle.
constexpr float INFINITO = std::numeric_limits<float>::infinity();
// Tilt bounds handed to `ladeo` through `hiladas` and `sillar_entre`: each stone's two angles lie
// in [−A, A], slightly wider for the battlements.
constexpr float LADEO_PRETIL = 0.02f, LADEO_ALMENAS = 0.025f;

// Heights and thickness a crown can be built from: finite, and small enough that every course
// count stays modest.
bool valido(const Encargo& e) {
    // An absent plaster colour passes; a present one must have three finite channels.
    const bool revoco_finito =
        !e.revoco ||
        (std::isfinite(e.revoco->x) && std::isfinite(e.revoco->y) && std::isfinite(e.revoco->z));
    // NaN fails every comparison and `isfinite`, so a NaN height or thickness gives an empty
    // crown; the bounds keep every course count derived from these heights modest.
    return std::isfinite(e.alto) && std::fabs(e.alto) <= 1e4f && std::isfinite(e.grosor) &&
           e.grosor >= 0.0f && e.grosor <= 10.0f && revoco_finito;
}

// The stone kind's joint colour, linear.
glm::vec3 junta(const muros::piedra::Piedra& p) {
    // `banda` is treated as sRGB and converted, so the mortar core and the linear stone colours
    // share one space.
    return motor::mates::srgb_a_lineal(p.banda);
}

using motor::mates::en_alto;

// The outward unit vector at a ring point: its mitre's direction, or the segment's left normal
// when the mitre has no length.
glm::vec2 fuera_en(const Punto& p) {
    return motor::mates::normalizar_o(p.inglete, {-p.direccion.y, p.direccion.x});
}

} // namespace

// The calls run in a fixed order (the validity check, the ring, the body courses or plaster band,
// then the coping), and that order decides which draws each stone takes from the one stream.
Generado pretil(const Encargo& encargo) {
    Generado g;
    if (!valido(encargo)) return g;
    // A bad outline, for example fewer than 3 points or a length of 1 m or less, gives no ring,
    // and the crown stays empty.
    const std::optional<Lazo> lazo = Lazo::nuevo(encargo.puntos, encargo.es_esquina);
    if (!lazo) return g;
    // The salt keeps the parapet's stream apart from the battlements' stream for the same building
    // seed.
    Azar azar{encargo.semilla ^ Azar::SAL_PRETIL};
    const glm::vec3 media = encargo.piedra.media();
    // `e` is half the wall thickness, so the offsets −e and +e are the inner and outer wall faces.
    const float e = encargo.grosor / 2.0f;
    // The crown starts halfway along segment 0 and runs once round the ring. For the 10 × 6
    // rectangle, largos[1] = 10, so a = 5 and b = 5 + 32 = 37.
    const float a = lazo->largos[1] / 2.0f, b = a + lazo->largo;
    const float h = encargo.alto;
    // The body stops 0.12 below the nominal 0.55 top, leaving room for the coping.
    const float t = h + 0.55f - 0.12f;
    const Cantero hacer = cantero(encargo.piedra, encargo.variantes, media, g.piezas);

    float w = e;
    if (!encargo.revoco) {
        const float s = escala(h);
        // The stone length is half the height scale, but never below 0.4 m.
        hiladas(*lazo, a, b, -e, e, h, t, 0.5f * std::max(s, 0.8f), LADEO_PRETIL, azar, hacer);
        // The mortar core is inset 5 cm from each face and starts 5 cm below the wall top, so it
        // shows through the stone joints.
        banda(*lazo, a, b, 0.05f - e, e - 0.05f, h - 0.05f, t, t, junta(encargo.piedra), false,
              g.malla);
    } else {
        const glm::vec3 p = motor::mates::srgb_a_lineal(*encargo.revoco) * 0.97f;
        // The plaster stands 18 mm proud of each face; `w` carries this so the coping overhangs
        // the plaster and not the bare wall.
        w = e + 0.018f;
        banda(*lazo, a, b, -w, w, h - 0.05f, t, t, p, false, g.malla);
    }

    // Coping pieces are about 0.5 m, cut at corners; `desiguales` then moves the inner joints by
    // its own draws.
    std::vector<Trozo> albardilla = lazo->trozos(a, b, 0.5f);
    desiguales(albardilla, azar);
    for (const Trozo& trozo : albardilla) {
        // Each coping stone takes two draws: an overhang of 2–4 cm beyond `w` on each side and a
        // height of 0.105–0.135.
        const float o = 0.03f + 0.01f * (2.0f * azar.unidad() - 1.0f);
        const float k = 0.12f + 0.015f * (2.0f * azar.unidad() - 1.0f);
        sillar_entre(*lazo, trozo, -(w + o), w + o, t, k, LADEO_PRETIL, azar, hacer);
    }
    return g;
}

float cima_pretil(float alto) {
    // This is the nominal top only; each coping stone's drawn height moves its real top by up to
    // 1.5 cm.
    return alto + 0.55f;
}

std::vector<float> desagues(const Lazo& lazo, Azar& azar) {
    const std::vector<std::pair<float, float>> lados = lazo.lados();
    const auto medio = [&](std::size_t i) { return (lados[i].first + lados[i].second) / 2.0f; };
    float x0;
    // On a ring without corners two values are drawn and only the second places the spout, which
    // keeps the draw count the header gives.
    if (lados.size() == 1) {
        azar.unidad();
        x0 = lazo.largo * azar.unidad();
    } else {
        const float u = azar.unidad();
        // The side index is floor(u·count), clamped so it never passes the last side. With 4 sides
        // and u = 0.6 the index is 2.
        const std::size_t i = std::min<std::size_t>(
            motor::mates::a_u32(std::floor(u * static_cast<float>(lados.size()))),
            lados.size() - 1);
        x0 = medio(i);
    }
    std::vector<float> sitios{x0};
    // A second spout needs round(largo/24) ≥ 2. A 32 m ring rounds 1.33 to 1 and keeps one spout;
    // a 48 m ring gets two.
    if (motor::mates::redondear_i64(lazo.largo / 24.0f) < 2) return sitios;
    // The target may pass `largo`; `distancia` measures circularly, so it still compares
    // correctly.
    const float objetivo = x0 + lazo.largo / 2.0f;
    float segundo = objetivo;
    if (lados.size() > 1) {
        float mejor = INFINITO;
        for (std::size_t i = 0; i < lados.size(); ++i) {
            const float m = medio(i);
            // The test `!(… > 1)` skips side middles within 1 m of the first spout, and NaN
            // distances too. If every middle is skipped, the second spout stays at the raw
            // opposite point.
            if (!(lazo.distancia(m, x0) > 1.0f)) continue;
            const float d = lazo.distancia(m, objetivo);
            if (d < mejor) {
                mejor = d;
                segundo = m;
            }
        }
    }
    sitios.push_back(segundo);
    return sitios;
}

std::vector<Intervalo> sacudir_merlones(const Lazo& lazo, std::vector<Intervalo> merlones,
                                        const Medidas& md, Azar& azar) {
    const float hueco = 0.55f * md.ancho_tronera;
    for (std::size_t i = 0; i < merlones.size(); ++i) {
        const auto [m0, m1] = merlones[i];
        // A merlon cut by a corner draws nothing and keeps its place.
        if (lazo.trozos(m0, m1, INFINITO).size() > 1) continue;
        const float u1 = azar.unidad(), u2 = azar.unidad();
        // The centre moves by up to ±0.06·escala and the width scales by up to ±12 %.
        const float c = (m0 + m1) / 2.0f + 0.06f * md.escala * (2.0f * u1 - 1.0f);
        const float ancho = (m1 - m0) * (1.0f + 0.12f * (2.0f * u2 - 1.0f));
        const Intervalo nuevo{c - ancho / 2.0f, c + ancho / 2.0f};
        const std::size_t cuantos = merlones.size();
        // A lone merlon has no neighbours, so its jitter is always kept.
        if (cuantos == 1) {
            merlones[i] = nuevo;
            continue;
        }
        // The neighbours wrap round the ring: the last merlon's end, shifted back one ring length,
        // comes before the first. Because the update is in place, merlon i − 1 is already at its
        // new spot.
        const float antes = i == 0 ? merlones.back().second - lazo.largo : merlones[i - 1].second;
        const float despues =
            i + 1 == cuantos ? merlones.front().first + lazo.largo : merlones[i + 1].first;
        // A rejected jitter has still taken its two draws, so the stream advances the same either
        // way.
        if (nuevo.first - antes > hueco && despues - nuevo.second > hueco) merlones[i] = nuevo;
    }
    return merlones;
}

Generado generar(const Encargo& encargo) {
    Generado g;
    if (!valido(encargo)) return g;
    const std::optional<Lazo> anillo = Lazo::nuevo(encargo.puntos, encargo.es_esquina);
    if (!anillo) return g;
    const Lazo& lazo = *anillo;
    Azar azar{encargo.semilla ^ Azar::SAL_ALMENAS};

    const float h = encargo.alto;
    const Medidas md = Medidas::de(h);
    const float s = md.escala;
    const glm::vec3 media = encargo.piedra.media();
    const glm::vec3 mortero = junta(encargo.piedra);
    const std::optional<glm::vec3> revoco =
        encargo.revoco ? std::optional(motor::mates::srgb_a_lineal(*encargo.revoco) * 0.97f)
                       : std::nullopt;
    const float e = encargo.grosor / 2.0f;
    // The parapet's outer face stands out `vuelo` beyond the wall face; the inner face lies
    // `grueso` further in.
    const float fuera = e + md.vuelo, dentro = fuera - md.grueso;
    // The heights stack from the wall top: the corbels end at `hb`, the course on them at `yb`,
    // the parapet at `yt`.
    const float hb = h + md.alto_mensulas;
    const float yb = hb + md.alto_cornisa;
    const float yt = yb + md.alto_antepecho;
    const float largo = md.largo_sillar;
    const float a = lazo.largos[1] / 2.0f, b = a + lazo.largo;
    const Cantero hacer = cantero(encargo.piedra, encargo.variantes, media, g.piezas);
    // Each call takes one draw and returns a value in [−amplitud, amplitud).
    const auto sesgo = [&](float amplitud) { return amplitud * (2.0f * azar.unidad() - 1.0f); };

    // Corbels: two stones each, the upper one reaching out under the parapet face.
    for (Mensula sitio : mensulas(lazo, md, encargo.ventanas)) {
        // Fixed sites, at corners and window flanks, take no jitter draw.
        if (!sitio.fija) sitio.x += sesgo(0.05f * s);
        const Punto p = lazo.en(sitio.x);
        const glm::vec2 n = fuera_en(p);
        // The stone's local x runs along the tangent, so its length lies along the wall.
        const glm::quat rumbo = motor::mates::guinada(motor::mates::perp(n));
        // Both stones of a corbel share one width factor.
        const float f = 1.0f + sesgo(0.1f);
        const auto piedra = [&](float ancho, float y, float saliente, float hondo) {
            // This puts the stone's outer end at e + saliente. With e = 0.25 and s = 1 the lower
            // stone is centred at 0.25 + 0.15 − 0.225 = 0.175, before jitter.
            const float c = e + saliente + sesgo(0.025f * s) - hondo / 2.0f;
            const glm::quat giro = ladeo(LADEO_ALMENAS, azar);
            hacer(en_alto(p.punto + c * n, y), {ancho * f, md.alto_mensula, hondo},
                  motor::mates::unitario(rumbo * giro), azar);
        };
        piedra(0.2f * s, h + md.alto_mensula / 2.0f, 0.15f * s, 0.45f * s);
        piedra(0.24f * s, h + 1.5f * md.alto_mensula + 0.02f, 0.3f * s, 0.6f * s);
    }

    // Room for the bands at once: about four samples a metre of ring and per ring point in each of
    // the two ring-long bands, the sills and the merlon bands; one reallocation instead of a
    // dozen.
    {
        const std::size_t muestras = static_cast<std::size_t>(2.0f * lazo.largo) + 2 * lazo.n() + 4;
        // Four quads per sample pair for each band: with plaster, four bands plus the sills; bare
        // stone has two mortar bands. Each quad takes 4 vertices and 6 indices.
        const std::size_t quads = (revoco ? 4 * 4 + 1 : 2 * 4) * muestras;
        g.malla.reservar(4 * quads, 6 * quads);
    }

    // The wall top up to the walkway.
    if (!revoco) {
        hiladas(lazo, a, b, -e, e, h, hb, largo, LADEO_ALMENAS, azar, hacer);
        banda(lazo, a, b, 0.05f - e, e - 0.05f, h - 0.05f, hb, hb, mortero, false, g.malla);
    } else {
        // The plaster stands proud on the outer face only; the inner edge stays at −e.
        banda(lazo, a, b, -e, e + 0.018f, h - 0.05f, hb, hb, *revoco, false, g.malla);
    }

    // The course on the corbels, about 2 cm proud of the parapet face.
    std::vector<Trozo> cornisa = lazo.trozos(a, b, largo);
    desiguales(cornisa, azar);
    for (const Trozo& trozo : cornisa) {
        const float o = fuera + 0.02f + sesgo(0.012f);
        const float k = md.alto_cornisa + sesgo(0.015f);
        // The course runs from the parapet's inner face to about 2 cm past its outer face.
        sillar_entre(lazo, trozo, dentro, o, hb, k, LADEO_ALMENAS, azar, hacer);
    }

    // Spouts through the course, tipped down a little.
    const float r = std::max(s, 0.85f) * 0.55f + fuera;
    const float y = hb + 0.45f * md.alto_cornisa + 0.02f;
    for (const float x : desagues(lazo, azar)) {
        const Punto p = lazo.en(x + sesgo(0.15f));
        const glm::vec2 n = fuera_en(p);
        // The spout starts 10 cm inside the inner face and reaches `r` outward.
        const float desde = dentro - 0.1f, l = r - desde;
        const float theta = 0.12f + sesgo(0.03f);
        const float u3 = azar.unidad(), u4 = azar.unidad();
        // It is turned to face outward, then tipped about local z by −theta, about 0.12 ± 0.03
        // rad.
        const glm::quat giro =
            motor::mates::guinada(n) * motor::mates::eje({0.0f, 0.0f, 1.0f}, -theta);
        // The slab variant is the kit's first slab plus 0, 1 or 2, picked by `u4`.
        g.piezas.push_back({muros::kit::losa_primera(encargo.variantes) +
                                motor::mates::a_u32(std::floor(3.0f * u4)),
                            en_alto(p.punto + (desde + l / 2.0f) * n, y),
                            {l, 0.15f, 0.19f},
                            motor::mates::unitario(giro),
                            media * (0.86f + 0.1f * u3)});
        const glm::vec2 punta = p.punto + r * n;
        // This records the tip at reach `r`, a little below the axis height `y`, scaled with the
        // same max(s, 0.85)·0.55 term that sets the reach.
        g.desagues.push_back({n, {punta.x, y - 0.12057933f * std::max(s, 0.85f) * 0.55f, punta.y}});
    }

    // Merlon layout and jitter.
    const std::vector<Intervalo> merlones =
        sacudir_merlones(lazo, lazo.merlones(md.ancho_merlon, md.ancho_tronera), md, azar);

    // The parapet.
    if (!revoco) {
        hiladas(lazo, a, b, dentro, fuera, yb, yt, largo, LADEO_ALMENAS, azar, hacer);
        // The mortar core is 12 cm wide, centred in the parapet, and stops 3 cm below its top.
        const float m = (dentro + fuera) / 2.0f;
        banda(lazo, a, b, m - 0.06f, m + 0.06f, yb, yt - 0.03f, yt - 0.03f, mortero, false,
              g.malla);
    } else {
        banda(lazo, a, b, dentro, fuera, yb, yt, yt, *revoco, false, g.malla);
        // Plastered sills in the embrasures, flush with the parapet band's top.
        std::vector<Intervalo> huecos = troneras(merlones, lazo.largo);
        // With no merlons the whole ring is one embrasure, so the sill runs all the way round.
        if (merlones.empty()) huecos = {{a, b}};
        const glm::vec3 arriba{0.0f, 1.0f, 0.0f};
        for (const auto& [desde, hasta] : huecos) {
            const std::vector<Muestra> m = lazo.muestras(desde, hasta);
            for (std::size_t j = 0; j + 1 < m.size(); ++j) {
                const auto en = [&](std::size_t k, float d) {
                    // Sill corners lie along the mitre at the two parapet offsets, at the height
                    // of the band's top.
                    return en_alto(m[k].punto + d * m[k].inglete, yt);
                };
                cuadro(g.malla, {en(j, dentro), en(j + 1, dentro), en(j + 1, fuera), en(j, fuera)},
                       {arriba, arriba, arriba, arriba}, *revoco);
            }
        }
    }

    // The merlons and their copings.
    const std::int64_t filas =
        std::max<std::int64_t>(motor::mates::redondear_i64(md.alto_merlon / 0.24f), 2);
    for (const auto& [m0, m1] : merlones) {
        // Each merlon gets one tint of ±3 %, applied to both its stones and its plaster.
        const float tinte = 1.0f + sesgo(0.03f);
        const float cima = yt + md.alto_merlon + sesgo(0.05f * s);
        const std::vector<Trozo> trozos = lazo.trozos(m0, m1, INFINITO);
        bool roto = false, guarda_fin = false;
        Trozo guardado{m0, m1, {false, false}}, perdido = guardado;
        if (trozos.size() == 1) {
            // Only a merlon clear of corners may be broken, with a 22 % chance. A broken one draws
            // a cut at 45–65 % of its length and which side survives.
            roto = azar.unidad() < 0.22f;
            if (roto) {
                const float corte = m0 + (m1 - m0) * (0.45f + 0.2f * azar.unidad());
                guarda_fin = azar.unidad() >= 0.5f;
                guardado = guarda_fin ? Trozo{corte, m1, {false, false}}
                                      : Trozo{m0, corte, {false, false}};
                perdido = guarda_fin ? Trozo{m0, corte, {false, false}}
                                     : Trozo{corte, m1, {false, false}};
            }
        }
        if (!revoco) {
            const Cantero labrar =
                cantero(encargo.piedra, encargo.variantes, tinte * media, g.piezas);
            // Each merlon has its own drawn top, so its row height follows from that top and at
            // least two rows.
            const float hq = (cima - yt) / static_cast<float>(filas);
            for (std::int64_t f = 0; f < filas; ++f) {
                const float y0 = yt + static_cast<float>(f) * hq;
                // In a broken merlon, only the top row is shortened to the surviving piece.
                if (roto && f + 1 == filas) {
                    sillar_entre(lazo, guardado, dentro, fuera, y0, hq, LADEO_ALMENAS, azar,
                                 labrar);
                    continue;
                }
                for (const Trozo& t : trozos)
                    sillar_entre(lazo, t, dentro, fuera, y0, hq, LADEO_ALMENAS, azar, labrar);
            }
        } else {
            const glm::vec3 color = tinte * *revoco;
            // The surviving part gets full height and end caps.
            banda(lazo, guardado.desde, guardado.hasta, dentro, fuera, yt, cima, cima, color, true,
                  g.malla);
            if (roto) {
                // The lost part slopes from 0.14–0.24·s below the top at its outer end to 4 cm
                // below the top at the cut.
                const float alto_roto = cima - s * (0.14f + 0.1f * azar.unidad());
                const float junto = cima - 0.04f * s;
                banda(lazo, perdido.desde, perdido.hasta, dentro, fuera, yt,
                      guarda_fin ? alto_roto : junto, guarda_fin ? junto : alto_roto, 0.97f * color,
                      true, g.malla);
            }
        }
        // The coping overhangs each face by 4 cm·s and covers only what still stands.
        const auto albardilla = [&](const Trozo& t) {
            const float i = dentro - 0.04f * s + sesgo(0.015f);
            const float o = fuera + 0.04f * s + sesgo(0.015f);
            const float k = 0.1f * s + sesgo(0.02f);
            sillar_entre(lazo, t, i, o, cima, k, LADEO_ALMENAS, azar, hacer);
        };
        if (roto)
            albardilla(guardado);
        else
            for (const Trozo& t : trozos) albardilla(t);
    }
    return g;
}

} // namespace casas::remate
