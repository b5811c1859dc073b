// The last phase of a wall run with a plaster side: loose stones showing through the plaster, the
// mitred corner spans where the plaster of a course stops, and the coats meshed by
// `revoco::piel`: in plastered mode the plaster itself and the mortar behind its holes, in
// bare-stone mode a mortar skin over the whole face, recessed at narrow piers.
//
// Each coat is a coverage function of (s, y, course) that is positive where the coat lies.
#include "muros/revocar.hpp"

#include "motor/mates.hpp"
#include "muros/azar.hpp"
#include "muros/relleno.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

namespace muros {

using motor::mates::MAX;
using motor::piezas::Pieza;

std::span<const ColorRevoco> colores_revoco() {
    static const std::array<ColorRevoco, 6> colores{{
        {"Crema", {0.93f, 0.87f, 0.75f}},
        {"Blanco roto", {0.95f, 0.93f, 0.88f}},
        {"Ocre", {0.91f, 0.75f, 0.52f}},
        {"Rosa", {0.93f, 0.74f, 0.69f}},
        {"Verde agua", {0.68f, 0.83f, 0.76f}},
        {"Azul pálido", {0.66f, 0.76f, 0.87f}},
    }};
    return colores;
}

glm::vec3 color_revoco(unsigned indice) {
    const std::span<const ColorRevoco> colores = colores_revoco();
    return colores[indice < colores.size() ? indice : 0].srgb;
}

float valor_calva(const revoco::Calva& c, float s, float y) {
    const float u = (s - c.centro) / c.medio_ancho;
    const float v = (y - c.altura) / c.medio_alto;
    const float d = std::sqrt(u * u + v * v);
    const float m = std::min(c.medio_ancho, c.medio_alto);
    if (d > 3.5f) return m * (d - 1.0f);
    const float z = 0.01f * static_cast<float>(c.semilla);
    const float w1 = azar::ruido({2.2f * s, 2.2f * y, 2.2f * z}, c.semilla);
    const float w2 = azar::ruido({7.0f * s, 7.0f * y, 7.0f * z}, c.semilla ^ 1u);
    return 0.24f * w1 + 0.06f * w2 + m * (d - 1.0f);
}

std::vector<Rectangulo> parteluces(std::span<const RectoEn> rectos) {
    std::vector<Rectangulo> r;
    for (const RectoEn& a : rectos) {
        if (!(a.desde < a.hasta)) continue;
        for (const RectoEn& b : rectos) {
            // The two leaves of one opening share every height, the lintel and the arch.
            const Recto &x = a.recto, &y = b.recto;
            if (x.alfeizar != y.alfeizar || x.dintel != y.dintel || x.cima != y.cima ||
                x.ventana != y.ventana || x.dintel_largo != y.dintel_largo || x.arco != y.arco)
                continue;
            const float hueco = b.desde - a.hasta;
            if (hueco > 0.0f && hueco < 0.45f)
                r.push_back({a.hasta, b.desde, x.alfeizar, x.dintel});
        }
    }
    return r;
}

std::vector<Tira> unir_respaldos(std::vector<Tira> tiras, float ini, float fin) {
    std::stable_sort(tiras.begin(), tiras.end(), [](const Tira& a, const Tira& b) {
        return motor::mates::menor_total(a.desde, b.desde);
    });
    std::vector<Tira> r;
    for (const Tira& t : tiras) {
        if (!r.empty() && t.desde <= r.back().hasta)
            r.back().hasta = std::max(r.back().hasta, t.hasta);
        else
            r.push_back({std::max(t.desde, ini), std::min(t.hasta, fin)});
    }
    return r;
}

namespace {

constexpr float GRADOS_25 = 0.436332315f, GRADOS_100 = 1.74532926f;
// Rows added above the courses, at most; only absurd heights reach it.
constexpr float FILAS_ENCIMA_MAXIMAS = 4096.0f;

// The hole a loose stone leaves in the plaster: its centre along the run and in height, its half
// length and half height.
struct Agujero {
    float s, y, medio_largo, medio_alto;
};

// On a closed run arc-length differences are taken the short way round.
float plegar(const Tramo& t, float d) {
    return t.cerrado ? motor::mates::resto(d + t.largo / 2.0f, t.largo) - t.largo / 2.0f : d;
}

// The stones that show through the plaster here and there, low on the wall, each in one course and
// clear of the run's ends, openings, bare patches and the bare base. Each candidate that finds its
// course draws its length, laid or not.
void poner_sueltas(Tramo& t, float fuera, std::vector<Agujero>& agujeros,
                   std::vector<std::vector<std::size_t>>& por_hilada) {
    const glm::vec3 tinte = 0.85f * motor::mates::srgb_potencia(t.tipo->cal);
    const float desvio = fuera * (t.medio_grosor + 0.018f + 0.025f - 0.1f);
    for (const revoco::Punto& punto : revoco::sueltas(t.muro.semilla, t.largo, t.alto_calvas)) {
        const float y = punto.y;
        const float s = t.cerrado ? motor::mates::resto(punto.s - t.desfase, t.largo) : punto.s;
        std::size_t k = 0;
        while (k < t.hiladas.size() && !(t.hiladas[k].y <= y && y < t.hiladas[k].cima())) ++k;
        if (k == t.hiladas.size()) continue;
        const auto [yk, hk] = t.hiladas[k];

        const float largo = t.tamano_piedra * t.azar.entre(0.55f, 1.1f);
        const float a = s - largo / 2.0f, b = s + largo / 2.0f;
        if (t.con_lado && (a <= t.inicio + 1.1f || b >= t.fin - 1.1f)) continue;
        if (t.cerrado && (a <= 0.2f || b >= t.largo - 0.2f)) continue;
        if (yk + hk >= t.alto_calvas - 0.15f) continue;
        if (t.zocalo && yk <= t.zocalo->linea(s) + 0.1f) continue;
        if (!t.cabe(a, k) || !t.cabe(b, k)) continue;
        const auto cerca = [&](const RectoEn& r) {
            return plegar(t, b - r.desde) >= -0.3f && plegar(t, a - r.hasta) <= 0.3f &&
                   yk <= r.recto.dintel + 0.3f && yk + hk >= r.recto.alfeizar - 0.35f;
        };
        if (std::any_of(t.rectos.begin(), t.rectos.end(), cerca)) continue;
        const auto en_calva = [&](const revoco::Calva& c) { return valor_calva(c, s, y) <= 0.25f; };
        if (std::any_of(t.calvas.begin(), t.calvas.end(), en_calva)) continue;

        Pieza p = t.piedra_en(t.azar, a, b, yk, hk, 0.2f, desvio, 0.6f);
        const float m = t.azar.entre(0.15f, 0.5f);
        p.color = p.color * (1.0f - m) + tinte * m;
        t.refuerzos.push_back(p);
        agujeros.push_back({s, yk + hk / 2.0f, largo / 2.0f + 0.04f, hk / 2.0f + 0.03f});
        por_hilada[k].push_back(agujeros.size() - 1);
    }
}

// The bases of the courses that lie between two loose stones' holes near each other along the
// run, one in the course below and one in the course above. Each hole reaches 0.03 into the
// courses beside its own, so both rows of such a course lie in a hole and the plaster strip
// between the two holes would fall between them: on the coarse rows the coat loses it, and the
// mortar behind each hole, reaching only 0.05 past its own edge, leaves a slit through the wall.
// "Near" is within one grid column (0.16) of overlapping.
std::vector<float> entre_sueltas(const Tramo& t, const std::vector<Agujero>& agujeros,
                                 const std::vector<std::vector<std::size_t>>& por_hilada) {
    std::vector<float> r;
    for (std::size_t k = 1; k + 1 < por_hilada.size(); ++k) {
        const auto cerca = [&](std::size_t i) {
            return std::any_of(
                por_hilada[k + 1].begin(), por_hilada[k + 1].end(), [&](std::size_t j) {
                    const Agujero &a = agujeros[i], &b = agujeros[j];
                    return std::fabs(plegar(t, a.s - b.s)) < a.medio_largo + b.medio_largo + 0.16f;
                });
        };
        if (std::any_of(por_hilada[k - 1].begin(), por_hilada[k - 1].end(), cerca))
            r.push_back(t.hiladas[k].y);
    }
    return r;
}

// A course whose corner stone this side was to lay at one of its corners (courses alternate the
// corner stone between the two sides) but did not, its course stopping short of the corner: the
// side beyond leaves the corner's face open for that stone all the same.
struct SinEsquina {
    std::size_t hilada;
    bool al_inicio;
    float mitra; // how far from the corner the side beyond stops its plaster
};

// Where a course without a corner stone stops its plaster at a corner of a side: where the outside
// faces of the two sides meet. Appended to `ocupados`. Where this side was to lay the course's
// corner stone and did not, nobody lays one: its plaster runs on to the corner, and the course is
// returned to be closed round the corner.
std::vector<SinEsquina> cerrar_esquinas(Tramo& t, float fuera) {
    std::vector<SinEsquina> sin;
    if (!t.con_lado || t.hiladas.empty()) return sin;
    const float mg = t.medio_grosor;
    const auto mitra = [mg](float theta, float sigma) {
        const float c = motor::mates::acotar(std::fabs(theta), GRADOS_25, GRADOS_100);
        const float a = std::min(std::fabs(theta), GRADOS_100) / 2.0f;
        const float t1 =
            std::cos(c) > 0.001f ? (mg * std::tan(a) + sigma * std::sin(c)) / std::cos(c) : MAX;
        const float t2 = (mg - sigma * std::cos(c)) / std::sin(c);
        return std::max(std::min(t1, t2), -mg * std::tan(a));
    };
    for (std::size_t k = 0; k < t.hiladas.size() && t.hiladas[k].y < t.techo - 0.001f; ++k) {
        if (!t.esquinas_lado[k].largo_inicio) {
            const float sigma = t.giro_inicio < 0.0f ? -fuera * mg : fuera * mg;
            const float e = mitra(t.giro_inicio, sigma);
            if (k % 2 == 0)
                sin.push_back({k, true, e});
            else
                t.ocupados.push_back({k, t.inicio, e});
        }
        if (!t.esquinas_lado[k].largo_fin) {
            const float sigma = t.giro_fin > 0.0f ? fuera * mg : -fuera * mg;
            const float e = mitra(t.giro_fin, sigma);
            if (k % 2 == 1)
                sin.push_back({k, false, e});
            else
                t.ocupados.push_back({k, t.largo - e, t.fin});
        }
    }
    return sin;
}

// The returns of the coat (at `hondo` from the axis, on side `fuera`) round the corners of the
// courses of `sin`: at each such corner, a flat quad on the face of the side beyond, from where
// that side's plaster stops to where it meets this side's face, and another on this side's face
// from there to 0.03 inside this coat's end (where the coat's edge may be cut slanting by a top
// line that drops past the corner), 5 mm behind the coat so that the coat's wobble stays in
// front of it; each over the course's height and the 1 mm strips beside it. Only where the coat
// is on the outside of the turn; corners that barely turn get none. Each quad takes the coat's
// colour at its middle height.
void volver_esquinas(const Tramo& t, std::span<const SinEsquina> sin, float fuera, float hondo,
                     glm::vec3 base, motor::malla::Malla& m) {
    const std::vector<glm::vec2>& p = t.trazo.puntos;
    if (sin.empty() || p.size() < 2) return;
    constexpr float HUNDIDO = 0.03f;
    const auto rotada = [](glm::vec2 v, float a) {
        const float c = std::cos(a), s = std::sin(a);
        return glm::vec2(v.x * c - v.y * s, v.x * s + v.y * c);
    };
    for (const SinEsquina& q : sin) {
        // The corner, this side's direction there (pointing away from the corner) and the side
        // beyond's (pointing away from it too).
        const glm::vec2 esquina = q.al_inicio ? p.front() : p.back();
        const glm::vec2 g = q.al_inicio ? motor::mates::direccion(p[1] - p[0])
                                        : -motor::mates::direccion(p.back() - p[p.size() - 2]);
        const glm::vec2 otra = rotada(-g, q.al_inicio ? -t.giro_inicio : t.giro_fin);
        const glm::vec2 n = (q.al_inicio ? fuera : -fuera) * motor::mates::perp(g);
        const glm::vec2 no = (q.al_inicio ? -fuera : fuera) * motor::mates::perp(otra);
        // Where the two faces meet: esquina + propio n + a g = esquina + hondo no + b otra.
        const float propio = hondo - 0.005f;
        const float det = motor::mates::cruz(otra, g);
        if (!(std::fabs(det) > 1e-3f)) continue;
        const glm::vec2 w = hondo * no - propio * n;
        const float a = motor::mates::cruz(otra, w) / det;
        const float b = motor::mates::cruz(g, w) / det;
        // On the outside of the turn the faces meet beyond both sides' ends, and near them
        // unless the corner is sharper than the corner stones are made for.
        const float fin_propio = q.al_inicio ? -t.inicio : t.fin - t.largo;
        const float lejos = 4.0f * hondo;
        if (!(a < 0.0f && b < 0.0f && a > -lejos && b > -lejos) || !(std::fabs(q.mitra) < lejos))
            continue;
        const Hilada& h = t.hiladas[q.hilada];
        const float y0 = h.y - 0.001f - HUNDIDO, y1 = h.cima() + 0.001f - HUNDIDO;
        const float y = 0.5f * (h.y + h.cima());
        const glm::vec3 color =
            glm::min(base * (1.0f - 0.05f * (1.0f - motor::mates::acotar(y / 0.4f, 0.0f, 1.0f))),
                     glm::vec3(1.0f));
        const auto plano = [&](glm::vec2 normal, glm::vec2 desde, glm::vec2 hasta) {
            const glm::vec3 d0(desde.x, 0.0f, desde.y), d1(hasta.x, 0.0f, hasta.y);
            const glm::vec3 dentro = 0.5f * (d0 + d1) - glm::vec3(normal.x, 0.0f, normal.y) +
                                     glm::vec3(0.0f, 0.5f * (y0 + y1), 0.0f);
            cuadro(m,
                   {d0 + glm::vec3(0, y0, 0), d1 + glm::vec3(0, y0, 0), d1 + glm::vec3(0, y1, 0),
                    d0 + glm::vec3(0, y1, 0)},
                   dentro, color);
        };
        const glm::vec2 encuentro = esquina + propio * n + a * g;
        // The side beyond's face, from its plaster's edge (the mitre `mitra` back from the
        // corner along it) to the meeting line.
        plano(no, esquina + hondo * no + q.mitra * otra, encuentro);
        // This side's face, from the meeting line into this coat.
        plano(n, encuentro, esquina + propio * n + (0.03f - fin_propio) * g);
    }
}

// The coverage functions of the coats of one run.
struct Cobertura {
    const Tramo& t;
    const std::vector<Agujero>& agujeros;
    const std::vector<std::vector<std::size_t>>& por_hilada;
    std::vector<std::vector<Tira>> tapadas; // per course, the spans its plaster leaves open
    std::vector<Rectangulo> pilares;        // narrow piers between two leaves

    // The terms that depend on s alone: the wall top and the bare base line. A coat asks all its
    // rows at the same column arc lengths: they are kept by s.
    struct PorS {
        float corona = 0.0f, linea = 0.0f;
    };
    mutable MemoriaS<PorS> memoria;

    PorS por_s(float s) const {
        return memoria(s, [this](float x) {
            return PorS{t.coronacion(x), t.zocalo ? t.zocalo->linea(x) : 0.0f};
        });
    }

    // How far (s, y) lies outside an opening: its rectangle from just under the sill (a window) or
    // from below the ground (a door) to the lintel, and its arch grown by half the ring.
    static float fuera_de(const RectoEn& r, float s, float y) {
        const Recto& q = r.recto;
        const float bajo = q.alfeizar > 0.2f ? q.alfeizar - 0.05f : -1.0f;
        float v = std::max({r.desde - s, s - r.hasta, bajo - y, y - q.dintel});
        if (q.arco) {
            const Arco& a = *q.arco;
            const float ds = s - a.centro, dy = y - a.arranque;
            float d = std::sqrt(ds * ds + dy * dy) - (a.radio + 0.45f * a.espesor);
            if (y < a.arranque) d = std::max(d, a.arranque - y);
            v = std::min(v, d);
        }
        return v;
    }

    // Inside the wall face: under the top, between the ends of a side, outside the openings.
    float cara(float s, float y) const {
        float v = por_s(s).corona - y;
        if (t.con_lado) v = std::min({v, s - t.inicio, t.fin - s});
        for (const RectoEn& r : t.rectos) v = std::min(v, fuera_de(r, s, y));
        return v;
    }

    float fuera_de(const Agujero& h, float s, float y) const {
        const float ds = plegar(t, s - h.s);
        return std::max(std::fabs(ds) - h.medio_largo, std::fabs(y - h.y) - h.medio_alto);
    }

    // The plaster coat: the face less the stones standing proud of it, the bare patches, the bare
    // base and the holes of the loose stones of this course and its neighbours.
    float revocado(float s, float y, std::uint32_t k) const {
        float v = cara(s, y);
        if (k < tapadas.size())
            for (const Tira& z : tapadas[k]) v = std::min(v, std::max(z.desde - s, s - z.hasta));
        for (const revoco::Calva& c : t.calvas) v = std::min(v, valor_calva(c, s, y));
        if (t.zocalo) v = std::min(v, y - por_s(s).linea);
        const std::size_t desde = k > 0 ? k - 1 : 0;
        for (std::size_t j = desde; j <= std::size_t{k} + 1 && j < por_hilada.size(); ++j)
            for (std::size_t i : por_hilada[j]) v = std::min(v, fuera_de(agujeros[i], s, y));
        return v;
    }

    // Mortar behind the holes of the plaster coat, reaching 0.05 under its edges.
    float cerco(float s, float y, std::uint32_t k) const {
        float u = -1.0f;
        if (k < tapadas.size())
            for (const Tira& z : tapadas[k])
                u = std::max(u, std::min(s - z.desde + 0.05f, z.hasta + 0.05f - s));
        for (const revoco::Calva& c : t.calvas) u = std::max(u, 0.05f - valor_calva(c, s, y));
        if (t.zocalo) u = std::max(u, por_s(s).linea + 0.05f - y);
        return std::min(cara(s, y), u);
    }

    float cerco_suelta(const Agujero& h, float s, float y) const {
        return std::min(cara(s, y), 0.05f - fuera_de(h, s, y));
    }

    // How deep (s, y) lies inside the nearest pier; −1 without piers.
    float en_pilar(float s, float y) const {
        if (pilares.empty()) return -1.0f;
        float v = -MAX;
        for (const Rectangulo& r : pilares)
            v = std::max(v, std::min({s - r.x0, r.x1 - s, y - r.y0, r.y1 - y}));
        return v;
    }
};

// Where a free edge of a coat stays as it is: along the wall top and the ends of a side.
bool borde_quieto(const Tramo& t, float s, float y) {
    return t.coronacion(s) - y < 0.06f ||
           (t.con_lado && (s - t.inicio < 0.03f || t.fin - s < 0.03f));
}

// The rows of `filas` from the last one lower than `bajo` up to the first one higher than `alto`;
// none when either is missing.
std::span<const revoco::Fila> filas_entre(std::span<const revoco::Fila> filas, float bajo,
                                          float alto) {
    std::size_t i = filas.size();
    for (std::size_t r = 0; r < filas.size(); ++r)
        if (filas[r].altura < bajo) i = r;
    std::size_t j = 0;
    while (j < filas.size() && !(filas[j].altura > alto)) ++j;
    if (i == filas.size() || j == filas.size() || j < i) return {};
    return filas.subspan(i, j - i + 1);
}

} // namespace

void Tramo::revocar() {
    revestir();
    mallar_capas(resultado.revoco);
}

void Tramo::mallar_capas(motor::malla::Malla& malla) const {
    std::size_t vertices = 0, indices = 0;
    for (const revoco::Rejilla& r : capas) {
        vertices += r.vertices;
        indices += r.indices;
    }
    malla.reservar(vertices, indices);
    const std::function<bool(float, float)> borde = [this](float s, float y) {
        return borde_quieto(*this, s, y);
    };
    for (std::size_t i = 0; i < capas.size(); ++i) {
        const std::size_t v0 = malla.vertices.size(), i0 = malla.indices.size();
        revoco::mallar(capas[i], trazo, borde, malla);
        if (i == 0 && espalda_desde) dar_espalda(malla, v0, i0, *espalda_desde - capas[i].hundido);
    }
    malla.juntar(vueltas);
}

void Tramo::dar_espalda(motor::malla::Malla& malla, std::size_t v0, std::size_t i0, float desde) {
    // A copy of each triangle wholly at or above `desde`, wound the other way, its normals
    // turned, a tenth of a millimetre behind the coat: from behind, the copy is what shows. Along
    // the edges of what was copied a strip joins coat and copy, so that no glance slips between
    // them.
    constexpr std::uint32_t NADA = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> copia(malla.vertices.size() - v0, NADA);
    std::vector<std::array<std::uint32_t, 3>> copiados;
    const std::size_t i1 = malla.indices.size();
    for (std::size_t t = i0; t + 2 < i1; t += 3) {
        const std::array<std::uint32_t, 3> tri{malla.indices[t], malla.indices[t + 1],
                                               malla.indices[t + 2]};
        bool arriba = true;
        for (std::uint32_t v : tri) arriba = arriba && malla.vertices[v].posicion.y >= desde;
        if (arriba) copiados.push_back(tri);
    }
    const auto gemelo = [&](std::uint32_t v) {
        std::uint32_t& c = copia[v - v0];
        if (c == NADA) {
            motor::malla::Vertice g = malla.vertices[v];
            g.posicion -= 0.0001f * g.normal;
            g.normal = -g.normal;
            c = static_cast<std::uint32_t>(malla.vertices.size());
            malla.vertices.push_back(g);
        }
        return c;
    };
    // Edges used once among the copied triangles bound what was copied.
    const auto clave = [](std::uint32_t a, std::uint32_t b) {
        return (std::uint64_t{std::min(a, b)} << 32) | std::max(a, b);
    };
    std::vector<std::uint64_t> aristas;
    aristas.reserve(3 * copiados.size());
    for (const auto& tri : copiados)
        for (std::size_t k = 0; k < 3; ++k) aristas.push_back(clave(tri[k], tri[(k + 1) % 3]));
    std::sort(aristas.begin(), aristas.end());
    const auto suelta = [&](std::uint64_t c) {
        const auto [lo, hi] = std::equal_range(aristas.begin(), aristas.end(), c);
        return hi - lo == 1;
    };
    for (const auto& tri : copiados) {
        for (std::size_t k = 3; k-- > 0;) malla.indices.push_back(gemelo(tri[k]));
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t a = tri[k], b = tri[(k + 1) % 3];
            if (!suelta(clave(a, b))) continue;
            const std::uint32_t ga = gemelo(a), gb = gemelo(b);
            for (std::uint32_t v : {a, ga, gb, a, gb, b}) malla.indices.push_back(v);
        }
    }
}

void Tramo::revestir() {
    capas.clear();
    vueltas = {};
    espalda_desde.reset();
    const float fuera = muro.fuera.value_or(1.0f) < 0.0f ? -1.0f : 1.0f;
    std::vector<Agujero> agujeros;
    std::vector<std::vector<std::size_t>> por_hilada(hiladas.size());
    if (con_revoco && !sin_revoco) poner_sueltas(*this, fuera, agujeros, por_hilada);
    if (!con_revoco) return;

    const std::vector<SinEsquina> sin_esquina = cerrar_esquinas(*this, fuera);

    // Rows: the courses', finer where a bare patch is near or where a course lies between two
    // loose stones' holes, then more up to the highest top.
    std::vector<revoco::Hilada> cursos;
    cursos.reserve(hiladas.size());
    for (const Hilada& h : hiladas) cursos.push_back({h.y, h.h});
    const std::vector<float> entre = entre_sueltas(*this, agujeros, por_hilada);
    const auto partir = [this, &entre](float y0, float y1) {
        return std::any_of(calvas.begin(), calvas.end(),
                           [&](const revoco::Calva& c) {
                               return c.altura - c.medio_alto - 0.2f < y1 &&
                                      y0 < c.altura + c.medio_alto + 0.2f;
                           }) ||
               std::find(entre.begin(), entre.end(), y0) != entre.end();
    };
    std::vector<revoco::Fila> filas = revoco::filas(cursos, partir);
    const float cima = hiladas.empty() ? 0.0f : hiladas.back().cima();
    if (coronacion_maxima > cima + 0.01f) {
        const float partes =
            std::min(std::ceil((coronacion_maxima - cima) / 0.08f), FILAS_ENCIMA_MAXIMAS);
        const std::uint32_t n = motor::mates::a_u32(partes);
        const auto ultima = static_cast<std::uint32_t>(hiladas.empty() ? 0 : hiladas.size() - 1);
        for (std::uint32_t j = 1; j <= n; ++j) {
            const float paso =
                ((coronacion_maxima - cima) * static_cast<float>(j)) / static_cast<float>(n);
            filas.push_back({cima + 0.001f + paso, ultima});
        }
    }

    Cobertura cob{*this, agujeros, por_hilada, std::vector<std::vector<Tira>>(hiladas.size()), {}};
    for (const Ocupado& o : ocupados)
        if (o.hilada < cob.tapadas.size()) cob.tapadas[o.hilada].push_back({o.desde, o.hasta});

    const float ini = cerrado ? 0.0f : inicio;
    const float fin_revoco = cerrado ? largo : fin;
    const auto capa = [&](std::optional<float> canto, std::span<const revoco::Fila> f, float desde,
                          float hasta, float hondo, glm::vec3 color, float brillo,
                          const revoco::Campo& campo) {
        // The edge test is the meshing's (`mallar_capas`); sampling does not ask it.
        const revoco::Mano mano{canto, trazo, f,     {},    muro.semilla, desde,
                                hasta, fuera, hondo, color, brillo,       0.03f};
        capas.push_back(revoco::muestrear(mano, campo));
    };
    const glm::vec3 mortero = tipo->mortero;
    const revoco::Campo cerco = [&cob](float s, float y, std::uint32_t k) {
        return cob.cerco(s, y, k);
    };

    if (sin_revoco) {
        // Bare stone: mortar over the whole face, set back where a narrow pier stands between the
        // two leaves of an opening. It stops just under the tops of the top stones: its edge
        // never stands above them.
        cob.pilares = parteluces(rectos);
        const float bajo_cima = 0.5f * tipo->junta[1] + 0.004f;
        capa(std::nullopt, filas, ini, fin_revoco, medio_grosor, mortero, 1.0f,
             [&cob, bajo_cima](float s, float y, std::uint32_t) {
                 return std::min(
                     {cob.cara(s, y), cob.por_s(s).corona - bajo_cima - y, -cob.en_pilar(s, y)});
             });
        // Seen from above, down the joints between the top stones, the coat shows its back: over
        // its top metre, as far down as a look down a joint reaches, it gets a back of its own.
        espalda_desde = coronacion_maxima - 1.0f;
        if (!cob.pilares.empty()) {
            capa(std::nullopt, filas, ini, fin_revoco, medio_grosor - 0.05f, mortero, 1.0f,
                 [&cob](float s, float y, std::uint32_t) { return cob.en_pilar(s, y) + 0.03f; });
        }
        return;
    }

    // The plaster coat, its edges turned in to the wall, and its returns round the corners that
    // no stone closes.
    capa(medio_grosor - 0.01f, filas, ini, fin_revoco, medio_grosor + 0.018f,
         color_revoco(muro.revoco), 1.0f,
         [&cob](float s, float y, std::uint32_t k) { return cob.revocado(s, y, k); });
    volver_esquinas(*this, sin_esquina, fuera, medio_grosor + 0.018f,
                    motor::mates::srgb_a_lineal(color_revoco(muro.revoco)), vueltas);

    // Mortar behind its holes, only where holes may be: around the openings, the ends of a side,
    // the bare patches, each loose stone, the bare base and the band courses.
    const float hondo = medio_grosor - 0.012f;
    std::vector<Tira> respaldos;
    for (const RectoEn& r : rectos) respaldos.push_back({r.desde - 0.8f, r.hasta + 0.8f});
    if (con_lado) {
        respaldos.push_back({inicio, inicio + 1.2f});
        respaldos.push_back({fin - 1.2f, fin});
    }
    for (const revoco::Calva& c : calvas)
        respaldos.push_back({c.centro - c.medio_ancho - 0.4f, c.centro + c.medio_ancho + 0.4f});
    for (const Tira& r : unir_respaldos(std::move(respaldos), ini, fin_revoco))
        capa(std::nullopt, filas, r.desde, std::min(r.hasta, fin_revoco), hondo, mortero, 0.92f,
             cerco);

    for (const Agujero& h : agujeros) {
        const std::span<const revoco::Fila> f =
            filas_entre(filas, h.y - h.medio_alto - 0.02f, h.y + h.medio_alto + 0.02f);
        if (f.empty()) continue;
        capa(std::nullopt, f, h.s - h.medio_largo - 0.12f, h.s + h.medio_largo + 0.12f, hondo,
             mortero, 0.92f,
             [&cob, &h](float s, float y, std::uint32_t) { return cob.cerco_suelta(h, s, y); });
    }

    if (zocalo) {
        const float alto = zocalo->alto + 0.26f;
        std::size_t j = 0;
        while (j < filas.size() && !(filas[j].altura > alto)) ++j;
        const std::size_t n = j < filas.size() ? j + 1 : filas.size();
        capa(std::nullopt, std::span(filas).first(n), ini, fin_revoco, hondo, mortero, 0.92f,
             cerco);
    }

    std::vector<revoco::Fila> de_banda;
    for (std::size_t k : bandas) {
        de_banda.clear();
        for (const revoco::Fila& f : filas)
            if (f.hilada == k) de_banda.push_back(f);
        capa(std::nullopt, de_banda, ini, fin_revoco, hondo, mortero, 0.92f, cerco);
    }
}

} // namespace muros
