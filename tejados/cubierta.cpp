#include "tejados/cubierta.hpp"

#include "motor/mates.hpp"
#include "muros/azar.hpp"
#include "muros/trazo.hpp"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <limits>

namespace tejados {
namespace {

using motor::mates::acotar;
using motor::mates::cruz;

// The salt of the cover's reseeding stream.
constexpr std::uint64_t SAL_SEMILLA = 0xc0b4d0;

// A number the cover can work with: non-finite arguments count as 0.
float finito(float x) {
    return std::isfinite(x) ? x : 0.0f;
}

// Bounds on a record: beyond them a cover means nothing and only costs time and memory.
// Plan coordinates beyond this are not ground a building stands on (as for walls).
constexpr float LIMITE = muros::trazo::LIMITE;
// Outlines of more points than this, once points where the outline goes straight on are merged,
// are reduced to what the roof needs: the skeleton's stages, and the boards swept over them, grow
// with the square of the count. Up to it an outline is used as given.
constexpr std::size_t PUNTOS_SIN_REDUCIR = 128;
// A reduced outline leaves out points within this of the line it keeps: a tenth of a slate's
// width, well inside the eaves' overhang. The tolerance doubles until at most PUNTOS_MAXIMOS
// points remain (fewer, see TRABAJO_MAXIMO), and halves (up to three times, to at most twice as
// many points) while the reduced outline crosses itself.
constexpr float TOLERANCIA = 0.02f;
constexpr std::size_t PUNTOS_MAXIMOS = 256;
// Eaves corners are limited as stroked outlines limit their mitres: a convex corner whose eaves
// would run out more than INGLETE eaves widths (a corner sharper than 2 asin(1/INGLETE), about
// 29°) gets a short cut side of weight INGLETE across its tip, so that its eaves end square that
// far out. A reflex corner as sharp (the turn at the end of a narrow slot) would run its eaves as
// far out through the slot and past its mouth; it gets a cut side of weight 1, a flat end to the
// slot. The cut starts CORTE along each side from the corner.
constexpr float INGLETE = 4.0f;
constexpr float CORTE = 0.005f;
// Gables dropped one at a time while the skeleton does not cover: past this many, all the rest
// at once (each drop builds the skeleton again).
constexpr std::size_t QUITADOS_MAXIMOS = 8;
constexpr float GROSOR_MAXIMO = 4.0f; // wall thickness, metres
constexpr float VUELO_MAXIMO = 2.0f;  // overhang, metres
// The steepest rise: that of the steepest pitch, 80°, over the same run.
constexpr float TAN_80 = 5.67128182f;
// How far past the footprint's box a cover may reach, in eaves widths (half the wall and the
// overhang) and metres: the eaves of a corner sharper than about 11° run out further than that
// (at a corner of angle θ, an eaves width over sin θ/2), those of a needle or sliver kilometres.
constexpr float ALCANCE_EN_ALEROS = 10.0f;
constexpr float ALCANCE_EN_METROS = 2.0f;

// Whether two sides that share no point cross properly (each one's ends strictly on both sides
// of the other).
bool se_cruzan(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
    const float o1 = cruz(b - a, c - a), o2 = cruz(b - a, d - a);
    const float o3 = cruz(d - c, a - c), o4 = cruz(d - c, b - c);
    return ((o1 > 0.0f && o2 < 0.0f) || (o1 < 0.0f && o2 > 0.0f)) &&
           ((o3 > 0.0f && o4 < 0.0f) || (o3 < 0.0f && o4 > 0.0f));
}

} // namespace

bool se_cruza(std::span<const glm::vec2> p) {
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue; // neighbours round the end
            if (se_cruzan(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return true;
        }
    }
    return false;
}

namespace {

// Moves outline point i with its corner and side flags into slot k (k <= i), as a list is
// compacted in place; `quedan_solo` then drops every slot from k on.
void quedan_en(std::vector<glm::vec2>& p, std::vector<std::uint8_t>& esquina,
               std::vector<bool>& hastial, std::size_t i, std::size_t k) {
    p[k] = p[i];
    esquina[k] = esquina[i];
    hastial[k] = hastial[i];
}
void quedan_solo(std::vector<glm::vec2>& p, std::vector<std::uint8_t>& esquina,
                 std::vector<bool>& hastial, std::size_t k) {
    p.resize(k);
    esquina.resize(k);
    hastial.resize(k);
}

// The outline with the points where it goes straight on within a millimetre (or repeats the point
// before) left out,
// when both its sides are gables or neither is and, unless `todas`, the point is not flagged as a
// corner. Flags follow their points and sides.
void sin_colineales(std::vector<glm::vec2>& p, std::vector<std::uint8_t>& esquina,
                    std::vector<bool>& hastial, bool todas) {
    const std::size_t n = p.size();
    if (n <= 3) return;
    // Each point is judged against the last point kept before it and the next one drawn.
    std::size_t k = 1; // points kept, p[0] always among them
    for (std::size_t i = 1; i < n; ++i) {
        const glm::vec2 u = p[i] - p[k - 1], v = p[(i + 1) % n] - p[i];
        // Within a millimetre of the line from the last kept point to the next, and on between.
        const bool recto =
            std::fabs(cruz(u, v)) <= 0.001f * glm::length(u + v) && glm::dot(u, v) >= 0.0f;
        if (recto && (todas || esquina[i] == 0) && hastial[k - 1] == hastial[i] && n - i + k > 3)
            continue;
        quedan_en(p, esquina, hastial, i, k++);
    }
    quedan_solo(p, esquina, hastial, k);
}

// The points of the outline kept by a reduction within `tolerancia`: every point flagged as a
// corner (unless `todas`) and every point where gable sides meet others stay, and between them
// the Douglas-Peucker choice of muros::trazo::simplificar. Flags follow their points; a side
// between kept points takes the gable flag of the first side it replaces.
void reducir(std::vector<glm::vec2>& p, std::vector<std::uint8_t>& esquina,
             std::vector<bool>& hastial, float tolerancia, bool todas) {
    const std::size_t n = p.size();
    if (n <= 3) return;
    std::vector<std::size_t> fijos;
    for (std::size_t i = 0; i < n; ++i) {
        if ((!todas && esquina[i] != 0) || hastial[(i + n - 1) % n] != hastial[i])
            fijos.push_back(i);
    }
    if (fijos.empty()) fijos.push_back(0);
    if (fijos.size() == 1) { // a second anchor: the point farthest from the first
        const std::size_t a = fijos[0];
        std::size_t lejos = (a + 1) % n;
        float mayor = -1.0f;
        for (std::size_t i = 0; i < n; ++i) {
            const float d = glm::distance(p[i], p[a]);
            if (i != a && d > mayor) mayor = d, lejos = i;
        }
        fijos.push_back(lejos);
        std::sort(fijos.begin(), fijos.end());
    }
    std::vector<bool> guardar(n, false);
    std::vector<glm::vec2> tramo;
    for (std::size_t k = 0; k < fijos.size(); ++k) {
        const std::size_t a = fijos[k], b = fijos[(k + 1) % fijos.size()];
        const std::size_t largo = (b + n - a) % n; // a == b only with one anchor, never here
        tramo.clear();
        for (std::size_t j = 0; j <= largo; ++j) tramo.push_back(p[(a + j) % n]);
        for (const std::size_t j : muros::trazo::simplificar(tramo, tolerancia))
            guardar[(a + j) % n] = true;
    }
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!guardar[i]) continue;
        quedan_en(p, esquina, hastial, i, k++);
    }
    quedan_solo(p, esquina, hastial, k);
}

// Reduces an outline of more than PUNTOS_SIN_REDUCIR (and `maximo`) points to at most `maximo`, as
// TOLERANCIA says, first keeping its flagged corners, then, when they alone are too many, not.
// False when every reduction tried crosses itself (so does the outline, or nearly).
bool reducido(std::vector<glm::vec2>& p, std::vector<std::uint8_t>& esquina,
              std::vector<bool>& hastial, std::size_t maximo) {
    if (p.size() <= std::min(PUNTOS_SIN_REDUCIR, maximo)) return !se_cruza(p);
    const std::vector<glm::vec2> p0 = p;
    const std::vector<std::uint8_t> e0 = esquina;
    const std::vector<bool> h0 = hastial;
    const auto con = [&](float tolerancia, bool todas) {
        p = p0, esquina = e0, hastial = h0;
        reducir(p, esquina, hastial, tolerancia, todas);
    };
    bool todas = false;
    float tolerancia = TOLERANCIA;
    con(tolerancia, todas);
    if (p.size() > maximo) con(tolerancia, todas = true);
    // Each doubling at least halves what a smooth outline keeps; 30 reach past any building.
    for (int i = 0; i < 30 && p.size() > maximo; ++i) con(tolerancia *= 2.0f, todas);
    for (int i = 0; i < 3 && se_cruza(p); ++i) con(tolerancia *= 0.5f, todas);
    return p.size() <= 2 * maximo && !se_cruza(p);
}

// Cuts the corners, convex or reflex, sharper than the mitre limit (INGLETE): the corner point is
// replaced by two points CORTE along its sides (less on short sides) joined by a cut side, whose
// weight `corte` gives (0 for every other side). The cut side is never a gable: a gable beside
// the corner then ends on the cut side's line, its eaves corner square to it, where it would
// otherwise meet its neighbour's eaves line a needle's length out. Expects a counter-clockwise
// outline.
void cortar_agudas(std::vector<glm::vec2>& p, std::vector<std::uint8_t>& esquina,
                   std::vector<bool>& hastial, std::vector<float>& corte) {
    const std::size_t n = p.size();
    corte.assign(n, 0.0f);
    if (n < 3) return;
    std::vector<glm::vec2> q;
    std::vector<std::uint8_t> e;
    std::vector<bool> h;
    std::vector<float> c;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 a = p[(i + n - 1) % n], b = p[(i + 1) % n];
        const float la = glm::distance(a, p[i]), lb = glm::distance(b, p[i]);
        bool cortar = la > 0.0f && lb > 0.0f;
        glm::vec2 ua{0.0f}, ub{0.0f};
        if (cortar) {
            ua = (a - p[i]) / la;
            ub = (b - p[i]) / lb;
            // sin(θ/2) = |ua − ub| / 2 below 1 / INGLETE, θ the angle between the two sides.
            cortar = cruz(p[i] - a, b - p[i]) != 0.0f && glm::length(ua - ub) * INGLETE < 2.0f;
        }
        if (!cortar) {
            q.push_back(p[i]), e.push_back(esquina[i]), h.push_back(hastial[i]), c.push_back(0.0f);
            continue;
        }
        const float peso = cruz(p[i] - a, b - p[i]) > 0.0f ? INGLETE : 1.0f;
        const float d = std::min(CORTE, 0.25f * std::min(la, lb));
        q.push_back(p[i] + ua * d), e.push_back(esquina[i]), h.push_back(false), c.push_back(peso);
        q.push_back(p[i] + ub * d), e.push_back(esquina[i]), h.push_back(hastial[i]);
        c.push_back(0.0f);
    }
    p = std::move(q), esquina = std::move(e), hastial = std::move(h), corte = std::move(c);
}

// Whether every stage of the skeleton stays within `holgura` of the box [lo, hi], from the eaves
// (time −alero) up to its end.
bool cerca_de(const esqueleto::Esqueleto& s, glm::vec2 lo, glm::vec2 hi, float holgura,
              float alero) {
    const auto dentro = [&](glm::vec2 q) {
        return q.x >= lo.x - holgura && q.x <= hi.x + holgura && q.y >= lo.y - holgura &&
               q.y <= hi.y + holgura;
    };
    for (const esqueleto::Etapa& e : s.etapas) {
        const float t0 = e.desde > 0.0f ? e.desde : -alero;
        for (const esqueleto::Vertice& v : e.vertices) {
            if (!dentro(v.en(t0))) return false;
            if (std::isfinite(e.hasta) && !dentro(v.en(e.hasta))) return false;
        }
    }
    return true;
}

// The skeleton of the oriented footprint with the flagged sides as gables: each gable side moved
// outward to the eaves line at `alero` and given weight 0, and the corners next to it moved to
// where its new line meets its neighbour's. Also says whether the skeleton covers that polygon.
struct Armado {
    esqueleto::Esqueleto esqueleto;
    bool cubre = false;
};

Armado con_hastiales(std::span<const glm::vec2> p, const std::vector<bool>& hastial,
                     const std::vector<float>& corte, std::span<const std::uint8_t> esquinas,
                     float alero) {
    const std::size_t n = p.size();
    std::vector<glm::vec2> d(n);
    std::vector<glm::vec2> o(n);
    for (std::size_t i = 0; i < n; ++i) {
        d[i] = motor::mates::direccion(p[(i + 1) % n] - p[i]);
        o[i] = hastial[i] ? p[i] + glm::vec2(d[i].y, -d[i].x) * alero : p[i];
    }
    std::vector<glm::vec2> q(p.begin(), p.end());
    std::vector<float> pesos(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t a = (i + n - 1) % n;
        pesos[i] = hastial[i] ? 0.0f : corte[i] > 0.0f ? corte[i] : 1.0f;
        if (!hastial[a] && !hastial[i]) continue;
        const float c = cruz(d[a], d[i]);
        if (!(std::fabs(c) > 1e-4f)) continue;
        const float s = (d[i].y * (o[i].x - o[a].x) - d[i].x * (o[i].y - o[a].y)) / c;
        q[i] = o[a] + d[a] * s;
    }
    Armado r;
    r.esqueleto = esqueleto::Esqueleto::nuevo(q, pesos, esquinas);
    r.cubre = r.esqueleto.cubre(q);
    return r;
}

// The footprint as its cover uses it, with its skeleton: counter-clockwise, reduced when dense
// (to at most `maximo` points), needle corners cut, gables set (none on a flat roof) and dropped
// where they keep the skeleton from covering. Not `valida` when every reduction crosses itself.
struct Armada {
    std::vector<glm::vec2> p;
    std::vector<std::uint8_t> esquina;
    Armado armado;
    bool valida = false;
};

Armada armar(std::span<const glm::vec2> contorno, std::span<const std::uint8_t> esquinas,
             std::span<const std::uint8_t> pinones, bool plano, float alero, std::size_t maximo) {
    Armada r;
    std::vector<glm::vec2> p(contorno.begin(), contorno.end());
    std::vector<std::uint8_t> esquina(p.size());
    std::vector<bool> hastial(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        esquina[i] = i < esquinas.size() ? esquinas[i] & 1 : 0;
        hastial[i] = i < pinones.size() && (pinones[i] & 1) != 0;
    }
    if (p.size() > PUNTOS_SIN_REDUCIR) sin_colineales(p, esquina, hastial, false);
    if (p.size() > PUNTOS_SIN_REDUCIR) sin_colineales(p, esquina, hastial, true);
    if (!reducido(p, esquina, hastial, maximo)) return r;
    std::size_t n = p.size();
    if (n >= 1 && esqueleto::area_poligono(p) < 0.0f) {
        // Reversed, the side from new point j to j+1 is the old side n − 2 − j, backwards.
        std::reverse(p.begin(), p.end());
        std::reverse(esquina.begin(), esquina.end());
        const std::vector<bool> antes = hastial;
        for (std::size_t j = 0; j < n; ++j) hastial[j] = antes[(2 * n - 2 - j) % n];
    }

    if (plano) hastial.assign(n, false);
    std::vector<float> corte;
    cortar_agudas(p, esquina, hastial, corte);
    n = p.size();

    Armado armado = con_hastiales(p, hastial, corte, esquina, alero);
    const auto con_alguno = [&] {
        return std::find(hastial.begin(), hastial.end(), true) != hastial.end();
    };
    if (!armado.cubre && con_alguno()) {
        const std::vector<bool> ninguno(n, false);
        Armado sin = con_hastiales(p, ninguno, corte, esquina, alero);
        if (sin.cubre) {
            // Drop gables one at a time, first those with a reflex end, until the skeleton covers.
            const auto reflejo = [&](std::size_t i) {
                const glm::vec2 a = p[(i + n - 1) % n];
                const glm::vec2 b = p[(i + 1) % n];
                return cruz(p[i] - a, b - p[i]) < 0.0f;
            };
            for (std::size_t veces = 0; !armado.cubre && con_alguno(); ++veces) {
                if (veces == QUITADOS_MAXIMOS) { // the rest go at once
                    hastial = ninguno;
                    armado = std::move(sin);
                    break;
                }
                std::size_t quitado = n;
                for (std::size_t i = 0; i < n && quitado == n; ++i) {
                    if (hastial[i] && (reflejo(i) || reflejo((i + 1) % n))) quitado = i;
                }
                if (quitado == n) {
                    quitado = static_cast<std::size_t>(
                        std::find(hastial.begin(), hastial.end(), true) - hastial.begin());
                }
                hastial[quitado] = false;
                armado = con_hastiales(p, hastial, corte, esquina, alero);
            }
        }
    }
    r.p = std::move(p);
    r.esquina = std::move(esquina);
    r.armado = std::move(armado);
    r.valida = true;
    return r;
}

// The work a skeleton stands for: the vertices of all its stages, which the boards and slate
// courses walk.
std::size_t trabajo(const esqueleto::Esqueleto& s) {
    std::size_t n = 0;
    for (const esqueleto::Etapa& e : s.etapas) n += e.vertices.size();
    return n;
}

// The shape factor of the profile's slope at horizontal position u (0 at the wall face, 1 at the
// highest point) for curvature `curva`.
float forma(float u, float curva) {
    const float a = 0.7f * std::fabs(curva);
    if (u <= 0.0f) return curva <= 0.0f ? 1.0f - a : (1.0f - a) + 2.5f * a;
    float v = std::min(u, 1.0f);
    if (curva > 0.0f) v = 1.0f - v;
    return (1.0f - a) + 2.5f * a * std::pow(v, 1.5f);
}

float suave(float w) {
    return w * w * (3.0f - 2.0f * w);
}

} // namespace

Perfil Perfil::nuevo(float t_final, float mitad, float vuelo, float alto, float curva) {
    Perfil r;
    const float recorrido = std::max(mitad + t_final, 0.001f);
    r.inicio = -0.5f - (mitad + vuelo);
    r.paso = std::max((t_final - r.inicio) / 800.0f, 1e-5f);

    // The eaves kick: an eaves steeper than 12° loses 45 % of the excess angle at its edge, and
    // the slope returns to the plain shape 0.6 m inside the wall face.
    const float e0 = -(mitad + vuelo);
    const float e1 = 0.6f - mitad;
    const float s_e = (alto / recorrido) * forma(-vuelo / recorrido, curva);
    float golpe = 0.0f;
    if (s_e > 1e-4f) {
        const float alfa = std::atan(s_e);
        const float alfa2 = alfa - 0.45f * std::max(alfa - 0.20943952f, 0.0f);
        golpe = (1.0f - std::max(curva, 0.0f)) * (1.0f - std::tan(alfa2) / s_e);
    }

    r.pendientes.resize(MUESTRAS);
    for (std::size_t i = 0; i < MUESTRAS; ++i) {
        const float t = r.inicio + r.paso * static_cast<float>(i);
        const float w = acotar((t - e0) / (e1 - e0), 0.0f, 1.0f);
        r.pendientes[i] = (alto / recorrido) * forma((t + mitad) / recorrido, curva) *
                          (1.0f - golpe * (1.0f - suave(w)));
    }
    r.alturas.resize(MUESTRAS);
    r.alturas[0] = 0.0f;
    for (std::size_t i = 0; i + 1 < MUESTRAS; ++i) {
        r.alturas[i + 1] = r.alturas[i] + r.paso * (r.pendientes[i] + r.pendientes[i + 1]) / 2.0f;
    }

    // 0 at the outer wall face, the rise at the top.
    const float h0 = r.en(r.alturas, -mitad);
    const float d = r.alturas[MUESTRAS - 1] - h0;
    const float escala = d > 1e-6f ? alto / d : 0.0f;
    for (float& h : r.alturas) h = escala * (h - h0);
    for (float& s : r.pendientes) s = escala * s;

    r.largos.resize(MUESTRAS);
    r.largos[MUESTRAS - 1] = 0.0f;
    for (std::size_t i = MUESTRAS - 1; i-- > 0;) {
        const float m = (r.pendientes[i] + r.pendientes[i + 1]) / 2.0f;
        r.largos[i] = r.largos[i + 1] + r.paso * std::sqrt(1.0f + m * m);
    }
    return r;
}

float Perfil::en(std::span<const float> lista, float t) const {
    const std::size_t n = lista.size();
    if (n < 2) return 0.0f;
    const float x = acotar((t - inicio) / paso, 0.0f, static_cast<float>(n - 1));
    const std::size_t i = std::min(static_cast<std::size_t>(x), n - 2);
    return lista[i] + (x - static_cast<float>(i)) * (lista[i + 1] - lista[i]);
}

Cubierta Cubierta::alzada_con_vuelo(std::span<const glm::vec2> contorno,
                                    std::span<const std::uint8_t> esquinas,
                                    std::span<const std::uint8_t> pinones, std::int32_t tipo,
                                    float base, float grosor, float pendiente, float curva,
                                    float vuelo) {
    base = finito(base);
    grosor = std::clamp(finito(grosor), 0.0f, GROSOR_MAXIMO);
    pendiente = finito(pendiente);
    curva = finito(curva);
    vuelo = std::clamp(finito(vuelo), 0.0f, VUELO_MAXIMO);

    // What a record that cannot be roofed gets: no cover at all.
    const auto ninguna = [&] {
        Cubierta c;
        c.base = base;
        c.mitad = grosor * 0.5f;
        c.vuelo = vuelo;
        return c;
    };
    for (const glm::vec2 q : contorno) {
        if (!(std::fabs(q.x) <= LIMITE && std::fabs(q.y) <= LIMITE)) return ninguna();
    }
    // Far from the origin the cover is worked out over the outline moved near it (where its
    // frame is (0, 0)), then placed.
    if (const glm::vec2 o = marco_de(contorno); o != glm::vec2(0.0f)) {
        std::vector<glm::vec2> cerca(contorno.begin(), contorno.end());
        for (glm::vec2& q : cerca) q -= o;
        return alzada_con_vuelo(cerca, esquinas, pinones, tipo, base, grosor, pendiente, curva,
                                vuelo)
            .movida(o);
    }

    const bool plano =
        (tipo == 1 && pendiente < 0.05f) || (tipo != 0 && tipo != 1 && pendiente < 1.0f);
    Cubierta c;
    c.mitad = grosor * 0.5f;
    const float alero = c.mitad + vuelo;
    // A dense outline whose skeleton costs too much is reduced again to half as many points.
    std::size_t maximo = PUNTOS_MAXIMOS;
    Armada armada = armar(contorno, esquinas, pinones, plano, alero, maximo);
    for (int i = 0; i < 3 && armada.valida && contorno.size() > PUNTOS_SIN_REDUCIR &&
                    trabajo(armada.armado.esqueleto) > TRABAJO_MAXIMO;
         ++i) {
        armada = armar(contorno, esquinas, pinones, plano, alero, maximo /= 2);
    }
    if (!armada.valida || trabajo(armada.armado.esqueleto) > TRABAJO_MAXIMO) return ninguna();
    const std::vector<glm::vec2>& p = armada.p;
    const std::vector<std::uint8_t>& esquina = armada.esquina;
    Armado& armado = armada.armado;
    const std::size_t n = p.size();
    c.esqueleto = std::move(armado.esqueleto);
    glm::vec2 lo = p.empty() ? glm::vec2(0.0f) : p[0], hi = lo;
    for (const glm::vec2 q : p) {
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    if (!cerca_de(c.esqueleto, lo, hi, ALCANCE_EN_ALEROS * alero + ALCANCE_EN_METROS, alero))
        return ninguna();

    const float t_final = c.esqueleto.tiempo_final;
    const float recorrido = t_final + c.mitad;
    if (plano) {
        c.alto = 0.0f;
    } else if (tipo == 0) {
        const bool con_esquinas = std::find(esquina.begin(), esquina.end(), 1) != esquina.end();
        c.alto = recorrido * std::tan(con_esquinas ? 0.6981317f : 1.0471976f);
    } else if (tipo == 1) {
        c.alto = std::min(pendiente, std::max(recorrido, 0.0f) * TAN_80);
    } else {
        c.alto = recorrido * std::tan(acotar(pendiente, 12.0f, 80.0f) * 0.017453292f);
    }

    // The steeper the roof, the more its profile bends by default.
    const float k = acotar((c.alto / std::max(recorrido, 0.001f) - 0.75f) / 2.33f, 0.0f, 1.0f);
    const float cv = acotar(curva, -1.0f, 1.0f);
    c.curva = cv - 0.5f * (1.0f - std::fabs(cv)) * suave(k);

    if (c.alto >= 0.05f) {
        c.combado = combado::Combado::nuevo(combado::desplazar(p, c.mitad + vuelo),
                                            combado::desplazar(p, c.mitad), vuelo);
    }
    glm::vec2 suma{0.0f, 0.0f};
    for (const glm::vec2 q : p) suma += q;
    c.centro = suma / static_cast<float>(std::max<std::size_t>(n, 1));
    c.perfil = Perfil::nuevo(t_final, c.mitad, vuelo, c.alto, c.curva);
    c.base = base;
    c.vuelo = vuelo;
    return c;
}

Cubierta Cubierta::alzada(std::span<const glm::vec2> contorno,
                          std::span<const std::uint8_t> esquinas,
                          std::span<const std::uint8_t> pinones, std::int32_t tipo, float base,
                          float grosor, float pendiente, float curva) {
    return alzada_con_vuelo(contorno, esquinas, pinones, tipo, base, grosor, pendiente, curva,
                            0.4f);
}

Cubierta Cubierta::con_semilla(std::uint64_t semilla) const& {
    return Cubierta(*this).con_semilla(semilla);
}

Cubierta Cubierta::con_semilla(std::uint64_t semilla) && {
    muros::azar::Azar azar = muros::azar::Azar::con_sal(semilla, SAL_SEMILLA);
    combado.amplitud *= azar.entre(0.8f, 1.2f);
    combado.semilla = azar.sacar();
    return std::move(*this);
}

Cubierta Cubierta::movida(glm::vec2 d) const {
    Cubierta c = *this;
    c.esqueleto = esqueleto.movido(d);
    c.combado.origen += d;
    c.desgaste.origen += glm::vec3(d.x, 0.0f, d.y);
    c.centro += d;
    c.marco += d;
    return c;
}

glm::vec2 marco_de(std::span<const glm::vec2> puntos) {
    if (puntos.empty()) return glm::vec2(0.0f);
    glm::dvec2 suma{0.0, 0.0};
    for (const glm::vec2 q : puntos) suma += glm::dvec2(q);
    const glm::dvec2 media = suma / static_cast<double>(puntos.size());
    const auto redondo = [](double x) {
        return std::isfinite(x) && std::fabs(x) >= 1024.0
                   ? static_cast<float>(std::floor(x / 1024.0 + 0.5) * 1024.0)
                   : 0.0f;
    };
    return {redondo(media.x), redondo(media.y)};
}

Cubierta Cubierta::con_desgaste(muros::desgaste::Desgaste d) const& {
    return Cubierta(*this).con_desgaste(std::move(d));
}

Cubierta Cubierta::con_desgaste(muros::desgaste::Desgaste d) && {
    desgaste = std::move(d);
    return std::move(*this);
}

float Cubierta::cima() const {
    return base + perfil.en(perfil.alturas, esqueleto.tiempo_final);
}

glm::vec2 Cubierta::punta() const {
    const std::vector<esqueleto::Etapa>& etapas = esqueleto.etapas;
    if (etapas.empty()) return {0.0f, 0.0f};
    const float t_final = esqueleto.tiempo_final;
    for (std::size_t i = etapas.size(); i-- > 0;) {
        const esqueleto::Etapa& e = etapas[i];
        if (!(e.hasta >= t_final - 1e-4f)) continue;
        if (e.vertices.empty()) break;
        glm::vec2 suma{0.0f, 0.0f};
        for (const esqueleto::Vertice& v : e.vertices) suma += v.en(e.hasta);
        return suma / static_cast<float>(e.vertices.size());
    }
    const std::vector<esqueleto::Vertice>& primeros = etapas[0].vertices;
    glm::vec2 suma{0.0f, 0.0f};
    for (const esqueleto::Vertice& v : primeros) suma += v.posicion;
    return suma / static_cast<float>(std::max<std::size_t>(primeros.size(), 1));
}

std::optional<float> Cubierta::altura(float x, float z) const {
    const std::optional<float> t = esqueleto.tiempo(x, z);
    if (!t) return std::nullopt;
    if (alto < 0.05f) return base;
    return base + perfil.en(perfil.alturas, *t) + combado.h(x, z);
}

std::vector<glm::vec2> Cubierta::contorno(float d) const {
    const std::vector<esqueleto::Etapa>& etapas = esqueleto.etapas;
    const float t = -d;
    const auto sirve = [&](const esqueleto::Etapa& e) {
        return d > 0.0f ? e.desde <= 0.0f : e.desde <= t && t < e.hasta;
    };
    const auto e = std::find_if(etapas.begin(), etapas.end(), sirve);
    if (e == etapas.end()) return {};
    std::vector<glm::vec2> r;
    r.reserve(e->vertices.size());
    for (const esqueleto::Vertice& v : e->vertices) r.push_back(v.en(t));
    return r;
}

float Cubierta::pendiente() const {
    if (alto < 0.05f) return 0.0f;
    return std::atan(alto / std::max(esqueleto.tiempo_final + mitad, 0.001f)) * 57.29578f;
}

float estrechez(std::span<const glm::vec2> puntos) {
    std::vector<glm::vec2> p(puntos.begin(), puntos.end());
    if (esqueleto::area_poligono(p) < 0.0f) std::reverse(p.begin(), p.end());
    const std::vector<float> pesos(p.size(), 1.0f);
    const std::vector<std::uint8_t> marcas(p.size(), 0);
    const esqueleto::Esqueleto s = esqueleto::Esqueleto::nuevo(p, pesos, marcas);
    float primero = std::numeric_limits<float>::max();
    for (const float t : s.colapsos) primero = std::min(primero, t);
    return 2.0f * std::min(s.tiempo_final, primero);
}

float pendiente(float grados) {
    return acotar(grados, 10.0f, 65.0f) * 0.017453292f;
}

} // namespace tejados
