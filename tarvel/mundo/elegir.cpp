// Picking and selection: what lies under a view ray or near a ground point, the pointer tool's
// click and the tree tool's planting. Every query is a linear scan over the generated results;
// nothing is cached.
#include "motor/mates.hpp"
#include "tarvel/mundo.hpp"
#include "tejados/esqueleto.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tarvel::mundo {
namespace {

// Radius of the sphere each roof slate is tested as in ray picks.
constexpr float RADIO_PIZARRA = 0.25f;
// Stone spheres use half the larger of the x and z scales, clamped to [0.12, 0.35]. For example, a
// scale x of 1.0 gives 0.5, which is clamped to 0.35.
constexpr float PIEDRA_MINIMA = 0.12f;
constexpr float PIEDRA_MAXIMA = 0.35f;
constexpr float PIEDRA_CERCA = 0.4f;  // stones counted for a wall's local top
constexpr float REVOCO_CERCA = 0.6f;  // plaster vertices counted for it
constexpr float SESGO_HUECO = 0.01f;  // an opening stands this much in front of its wall
constexpr float HOLGURA_MURO = 0.15f; // beyond half the wall's thickness
// Radius of a fence's columns in ray picks.
constexpr float RADIO_VALLA = 0.3f;
// A tree's column radius per metre of its height; a 4 m tree gives 1.4 m.
constexpr float ARBOL_POR_ALTO = 0.35f;
// Ground distance within which a click picks a wall; strictly less, as mas_cerca compares.
constexpr float MURO_CERCA = 1.2f;
constexpr float VALLA_CERCA = 1.0f;
// A tree's ground pick reach per metre of height; a 4 m tree reaches 1.6 m.
constexpr float ARBOL_CERCA_POR_ALTO = 0.4f;
// No ghost handle is offered within this distance of any sampled curve point.
constexpr float FANTASMA_LEJOS = 0.4f;
// Height of every tree that plantar places.
constexpr float ALTO_PLANTADO = 4.0f;

// A view ray with a unit direction, or none for an origin that is not finite or a direction
// whose length has no normal reciprocal (zero, subnormal, infinite or NaN).
struct RayoUnitario {
    // Ray origin.
    glm::vec3 o;
    // Ray direction, of unit length.
    glm::vec3 d;
};

bool punto_finito(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::optional<RayoUnitario> rayo_de(glm::vec3 o, glm::vec3 d) {
    if (!punto_finito(o) || !punto_finito(d)) {
        return std::nullopt;
    }
    // The reciprocal length normalises d. A zero length gives infinity and a tiny one gives a
    // subnormal or infinite value, and isnormal rejects both. For example, d = (0, 0, 2) gives r =
    // 0.5 and the direction (0, 0, 1).
    const float r = 1.0f / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!std::isnormal(r)) {
        return std::nullopt;
    }
    return RayoUnitario{o, d * r};
}

// The ray parameter of a sphere's centre when the ray passes strictly within `radio` of it in
// front of the origin.
std::optional<float> en_esfera(const RayoUnitario& r, glm::vec3 c, float radio) {
    // The ray parameter of the centre's projection, which is its distance along the ray because d
    // is a unit vector.
    const float t = glm::dot(r.d, c - r.o);
    // Centres behind or exactly at the origin are skipped; the negated comparison also rejects
    // NaN.
    if (!(t > 0.0f)) {
        return std::nullopt;
    }
    const glm::vec3 q = r.o + t * r.d - c;
    // The squared distance from the centre to the ray must be strictly below the squared radius.
    if (!(glm::dot(q, q) < radio * radio)) {
        return std::nullopt;
    }
    return t;
}

float radio_piedra(const motor::piezas::Pieza& p) {
    return std::clamp(0.5f * std::max(p.escala.x, p.escala.z), PIEDRA_MINIMA, PIEDRA_MAXIMA);
}

// The nearest hit so far: its ray parameter and what it names.
template <class T>
struct Mejor {
    std::optional<std::pair<float, T>> hit;
    void ver(float t, const T& que) {
        // Only a strictly smaller parameter replaces the current hit, so on a tie the first one
        // seen is kept.
        if (!hit || t < hit->first) {
            hit = {t, que};
        }
    }
};

// A building counts as having a result if any of its plan, stones, roof pieces, mesh or plaster is
// non-empty.
bool tiene_resultado(const casas::Generada& g) {
    return !g.planta.empty() || !g.piedras.empty() || !g.tejado.piezas.empty() ||
           !g.malla.vertices.empty() || !g.revoco.vertices.empty();
}

bool tiene_resultado(const arboles::Generado& g) {
    return !g.hojas.empty() || !g.corteza.vertices.empty() || g.ramas > 0;
}

// Slates of building b's roof, through `ver(t, pieza)`.
template <class F>
void pizarras_en_rayo(const RayoUnitario& r, const casas::Generada& g, F&& ver) {
    for (const motor::piezas::Pieza& p : g.tejado.piezas) {
        if (const auto t = en_esfera(r, p.posicion, RADIO_PIZARRA)) {
            ver(*t, p);
        }
    }
}

// The total order on floats, for the minima the queries keep.
bool menor_en_orden(float a, float b) {
    return motor::mates::menor_total(a, b);
}

} // namespace

// Finds the nearest point on the polygon's boundary, including the closing edge, and that edge's
// unit perpendicular (d.y, -d.x). The perpendicular is flipped when the signed area is negative,
// so both windings give the same side.
PuntoCercano cercano(std::span<const glm::vec2> poligono, glm::vec2 p) {
    PuntoCercano r;
    const std::size_t n = poligono.size();
    // An empty polygon returns a default PuntoCercano.
    if (n == 0) {
        return r;
    }
    const float signo = tejados::esqueleto::area_poligono(poligono) < 0.0f ? -1.0f : 1.0f;
    float mejor = motor::mates::MAX;
    for (std::size_t i = 0; i < n; ++i) {
        // Edges 0→1, …, (n−2)→(n−1), then the closing edge (n−1)→0.
        const glm::vec2 s = poligono[i];
        const glm::vec2 e = poligono[(i + 1) % n];
        const glm::vec2 d = e - s;
        // The floor keeps a zero-length edge from dividing by zero; t then lands on its start
        // point.
        const float l2 = std::max(d.x * d.x + d.y * d.y, 1e-9f);
        const float t = std::clamp(((p.x - s.x) * d.x + (p.y - s.y) * d.y) / l2, 0.0f, 1.0f);
        const glm::vec2 q = s + t * d;
        const float distancia = glm::length(q - p);
        // The strict comparison lets the earlier edge win when two are equally near, as at a
        // shared corner.
        if (distancia < mejor) {
            mejor = distancia;
            r.punto = q;
            const float inv = 1.0f / std::sqrt(d.x * d.x + d.y * d.y);
            // A zero-length edge gives an infinite reciprocal, so it falls back to (0, -1).
            const glm::vec2 normal = std::isfinite(inv) && inv > 0.0f
                                         ? glm::vec2(d.y * inv, -d.x * inv)
                                         : glm::vec2(0.0f, -1.0f);
            r.normal = normal * signo;
        }
    }
    return r;
}

// Treats each point as a vertical column from the ground to its height plus 0.2 and returns the
// smallest ray parameter that comes strictly within radio of a column horizontally. Because d need
// not be unit length, the result is in multiples of d.
std::optional<float> rayo_a_columnas(glm::vec3 o, glm::vec3 d, std::span<const glm::vec2> puntos,
                                     std::span<const float> altos, float radio) {
    if (!punto_finito(o) || !punto_finito(d) || d == glm::vec3(0.0f)) {
        return std::nullopt;
    }
    const std::size_t n = std::min(puntos.size(), altos.size());
    // Squared horizontal length of d, the denominator for the closest horizontal approach.
    const float g = d.x * d.x + d.z * d.z;
    const bool horizontal = std::fabs(d.y) < 1e-5f;
    // A level ray below the ground can never enter any column.
    if (horizontal && o.y < 0.0f) {
        return std::nullopt;
    }
    std::optional<float> mejor;
    for (std::size_t i = 0; i < n; ++i) {
        const float cima = altos[i] + 0.2f;
        const glm::vec2 p = puntos[i];
        if (!std::isfinite(cima) || !std::isfinite(p.x) || !std::isfinite(p.y)) {
            continue;
        }
        float lo = 0.0f;
        float hi = motor::mates::MAX;
        if (horizontal) {
            if (cima < o.y) {
                continue;
            }
        } else {
            // This is the slab of ray parameters between y = 0 and the column top, with its start
            // floored at 0. For o.y = 10, d.y = -1 and top 2.2, the slab is [7.8, 10]. If both
            // ends are negative, lo is 0, which is greater than hi, and the column is skipped.
            const float t_suelo = -o.y / d.y;
            const float t_cima = (cima - o.y) / d.y;
            lo = std::max(std::min(t_cima, t_suelo), 0.0f);
            hi = std::max(t_cima, t_suelo);
            if (lo > hi) {
                continue;
            }
        }
        // Parameter of the closest horizontal approach; a vertical ray has none, so 0 is used and
        // the clamp then picks the slab's start.
        const float t_p = g >= 1e-9f ? ((p.x - o.x) * d.x + (p.y - o.z) * d.z) / g : 0.0f;
        // Horizontal distance is convex in t, so clamping the unconstrained minimum gives the
        // minimum within the slab.
        const float t = std::clamp(t_p, lo, hi);
        const glm::vec2 en{o.x + t * d.x - p.x, o.z + t * d.z - p.y};
        if (glm::length(en) < radio && (!mejor || t < *mejor)) {
            mejor = t;
        }
    }
    return mejor;
}

// Finds the nearest surface along the ray. A slate's normal is its rotated up vector, and stones
// and free-wall pieces count as spheres facing back along the ray. A house wall face found by
// muro_en_rayo wins only when it is nearer, and its normal comes from cercano on that building's
// plan.
std::optional<std::pair<glm::vec3, glm::vec3>> Mundo::superficie_en_rayo(glm::vec3 o,
                                                                         glm::vec3 d) const {
    const std::optional<RayoUnitario> r = rayo_de(o, d);
    if (!r) {
        return std::nullopt;
    }
    Mejor<glm::vec3> mejor; // the normal
    for (const casas::Generada& g : generadas) {
        pizarras_en_rayo(*r, g, [&](float t, const motor::piezas::Pieza& p) {
            mejor.ver(t, p.rotacion * motor::mates::ARRIBA);
        });
        for (const motor::piezas::Pieza& p : g.piedras) {
            if (const auto t = en_esfera(*r, p.posicion, radio_piedra(p))) {
                mejor.ver(*t, -r->d);
            }
        }
    }
    for (const muros::Generado& g : muros_generados) {
        for (const motor::piezas::Pieza& p : g.piezas) {
            if (const auto t = en_esfera(*r, p.posicion, radio_piedra(p))) {
                mejor.ver(*t, -r->d);
            }
        }
    }
    if (const std::optional<EnMuro> m = muro_en_rayo(r->o, r->d)) {
        const glm::vec3 p{m->punto.x, m->y, m->punto.y};
        // d is a unit vector here, so the dot product is the face hit's ray parameter, comparable
        // with the sphere hits.
        if (!mejor.hit || glm::dot(r->d, p - r->o) < mejor.hit->first) {
            const glm::vec2 n = cercano(generadas[m->edificio].planta, m->punto).normal;
            return std::pair{p, glm::vec3(n.x, 0.0f, n.y)};
        }
    }
    if (!mejor.hit) {
        return std::nullopt;
    }
    return std::pair{r->o + mejor.hit->first * r->d, mejor.hit->second};
}

// Intersects the ray with the vertical faces of each building's generated plan, or only building
// solo, keeping the nearest hit. A hit counts only when its height lies between the ground and the
// local wall top near it.
std::optional<EnMuro> Mundo::muro_en_rayo(glm::vec3 o, glm::vec3 d,
                                          std::optional<std::size_t> solo) const {
    const std::optional<RayoUnitario> r = rayo_de(o, d);
    // An out-of-range solo gives no hit instead of indexing past generadas.
    if (!r || (solo && *solo >= generadas.size())) {
        return std::nullopt;
    }
    // Horizontal parts of the unit ray; the h solved below is therefore the full 3D ray parameter,
    // which is used again for y.
    const glm::vec2 dh{r->d.x, r->d.z};
    const glm::vec2 oh{r->o.x, r->o.z};
    std::optional<EnMuro> mejor;
    float mejor_h = motor::mates::MAX;
    const std::size_t desde = solo ? *solo : 0;
    const std::size_t hasta = solo ? *solo + 1 : generadas.size();
    for (std::size_t b = desde; b < hasta; ++b) {
        const casas::Generada& g = generadas[b];
        const std::vector<glm::vec2>& planta = g.planta;
        const std::size_t n = planta.size();
        // With fewer than three points, a plan has no faces to hit.
        if (n < 3) {
            continue;
        }
        // The sign makes m point to the same side of every edge for either winding.
        const float s = tejados::esqueleto::area_poligono(planta) >= 0.0f ? 1.0f : -1.0f;
        for (std::size_t j = 0; j < n; ++j) {
            const glm::vec2 a = planta[j];
            const glm::vec2 e = planta[(j + 1) % n] - a;
            // A zero-length edge makes m NaN, and the dot-product test below then skips it.
            const glm::vec2 m = s * glm::vec2(e.y, -e.x) / glm::length(e);
            const float cruce = e.y * dh.x - e.x * dh.y;
            // Only faces the ray meets from m's side are kept, and rays parallel to an edge are
            // dropped before the division.
            if (!(glm::dot(m, dh) < 0.0f) || !(std::fabs(cruce) >= 1e-9f)) {
                continue;
            }
            // oh + h·dh = a + q·e, solved by Cramer's rule.
            const glm::vec2 w = a - oh;
            const float h = (e.y * w.x - e.x * w.y) / cruce;
            const float q = (dh.y * w.x - dh.x * w.y) / cruce;
            // The hit must be in front of the origin and within the edge, ends included.
            if (!(h > 0.0f) || !(q >= 0.0f && q <= 1.0f)) {
                continue;
            }
            const float y = r->o.y + h * r->d.y;
            // The wall top is looked up only for a hit that would be the nearest.
            if (!(y >= 0.0f) || !(h < mejor_h)) {
                continue;
            }
            const glm::vec2 punto = a + q * e;
            // The local wall top is the highest stone top (centre plus half its y scale) within
            // 0.4 m horizontally, or plaster vertex within 0.6 m. With neither nearby it stays 0,
            // so only a hit at exactly ground level passes.
            float cima = 0.0f;
            for (const motor::piezas::Pieza& p : g.piedras) {
                const glm::vec2 c{p.posicion.x - punto.x, p.posicion.z - punto.y};
                if (glm::dot(c, c) <= PIEDRA_CERCA * PIEDRA_CERCA) {
                    cima = std::max(cima, p.posicion.y + 0.5f * p.escala.y);
                }
            }
            for (const motor::malla::Vertice& v : g.revoco.vertices) {
                const glm::vec2 c{v.posicion.x - punto.x, v.posicion.z - punto.y};
                if (glm::dot(c, c) <= REVOCO_CERCA * REVOCO_CERCA) {
                    cima = std::max(cima, v.posicion.y);
                }
            }
            if (y <= cima) {
                mejor_h = h;
                mejor = EnMuro{b, punto, y};
            }
        }
    }
    return mejor;
}

// Finds the nearest building hit by one of its slates or its wall face, returning the ray
// parameter and the building index.
std::optional<std::pair<float, std::size_t>> Mundo::edificio_en_rayo_a(glm::vec3 o,
                                                                       glm::vec3 d) const {
    const std::optional<RayoUnitario> r = rayo_de(o, d);
    if (!r) {
        return std::nullopt;
    }
    Mejor<std::size_t> mejor;
    for (std::size_t b = 0; b < generadas.size(); ++b) {
        pizarras_en_rayo(*r, generadas[b],
                         [&](float t, const motor::piezas::Pieza&) { mejor.ver(t, b); });
    }
    if (const std::optional<EnMuro> m = muro_en_rayo(r->o, r->d)) {
        const float t = glm::dot(r->d, glm::vec3(m->punto.x, m->y, m->punto.y) - r->o);
        if (!mejor.hit || t < mejor.hit->first) {
            mejor.hit = {t, m->edificio};
        }
    }
    return mejor.hit;
}

// Collects candidates along one unit ray and returns the one with the smallest parameter:
// buildings, an opening at the wall hit, walls, fences and trees as columns.
std::optional<Obra> Mundo::obra_en_rayo(glm::vec3 o, glm::vec3 d) const {
    const std::optional<RayoUnitario> r = rayo_de(o, d);
    if (!r) {
        return std::nullopt;
    }
    Mejor<Obra> mejor;
    if (const auto e = edificio_en_rayo_a(r->o, r->d)) {
        mejor.ver(e->first, Obra::edificio(e->second));
    }
    if (const std::optional<EnMuro> m = muro_en_rayo(r->o, r->d)) {
        for (const casas::HuecoPuesto& h : generadas[m->edificio].huecos) {
            if (h.vano.puesto && sobre_hueco(h.vano, m->punto, m->y)) {
                const glm::vec3 p{m->punto.x, m->y, m->punto.y};
                // The small bias lets an opening win over its own wall face, which sits at the
                // same parameter.
                mejor.ver(glm::dot(r->d, p - r->o) - SESGO_HUECO,
                          Obra::en_hueco(m->edificio, h.indice));
                // Only the first opening that contains the hit point is considered.
                break;
            }
        }
    }
    const auto columnas = [&](const muros::trazo::Curva& c, float radio, Obra obra) {
        if (const auto t = rayo_a_columnas(r->o, r->d, c.puntos, c.alturas, radio)) {
            mejor.ver(*t, obra);
        }
    };
    // Both vectors bound the loop, so a record without a generated result is never indexed; empty
    // results are skipped.
    for (std::size_t i = 0; i < muros.size() && i < muros_generados.size(); ++i) {
        if (!muros_generados[i].vacio()) {
            columnas(muros[i].curva(), 0.5f * muros[i].grosor + HOLGURA_MURO, Obra::muro(i));
        }
    }
    for (std::size_t i = 0; i < vallas.size() && i < vallas_generadas.size(); ++i) {
        if (!vallas_generadas[i].vacio()) {
            columnas(vallas[i].curva(), RADIO_VALLA, Obra::valla(i));
        }
    }
    for (std::size_t i = 0; i < arboles.size() && i < arboles_generados.size(); ++i) {
        const arboles::Arbol& a = arboles[i];
        const arboles::Generado& g = arboles_generados[i];
        if (!tiene_resultado(g)) {
            continue;
        }
        const glm::vec2 pie{a.x, a.z};
        const float alto = g.cima.y;
        // A tree is one column at its foot, reaching its generated top, with a radius of 0.35
        // times its height.
        if (const auto t = rayo_a_columnas(r->o, r->d, std::span(&pie, 1), std::span(&alto, 1),
                                           ARBOL_POR_ALTO * a.alto)) {
            mejor.ver(*t, Obra::arbol(i));
        }
    }
    if (!mejor.hit) {
        return std::nullopt;
    }
    return mejor.hit->second;
}

// Returns the distance to the nearest surface or leaf sphere. Leaves use their size as radius and
// replace the surface only when lower under the total order.
std::optional<float> Mundo::distancia_en_rayo(glm::vec3 o, glm::vec3 d) const {
    const std::optional<RayoUnitario> r = rayo_de(o, d);
    if (!r) {
        return std::nullopt;
    }
    std::optional<float> mejor;
    if (const auto s = superficie_en_rayo(r->o, r->d)) {
        mejor = glm::dot(r->d, s->first - r->o);
    }
    std::optional<float> hojas;
    for (const arboles::Generado& g : arboles_generados) {
        for (const arboles::hojas::Hoja& h : g.hojas) {
            if (const auto t = en_esfera(*r, h.posicion, h.tamano)) {
                if (!hojas || *t < *hojas) {
                    hojas = t;
                }
            }
        }
    }
    if (hojas && (!mejor || menor_en_orden(*hojas, *mejor))) {
        mejor = hojas;
    }
    return mejor;
}

// Scans from the highest index down, so the newest building wins. It matches a point inside a plan
// or within radio of its boundary. The recorded plan is used when the generated one is empty but
// something else was generated.
std::optional<std::size_t> Mundo::edificio_cerca(float x, float z, float radio) const {
    const glm::vec2 p{x, z};
    if (!std::isfinite(x) || !std::isfinite(z)) {
        return std::nullopt;
    }
    for (std::size_t i = std::min(edificios.size(), generadas.size()); i-- > 0;) {
        if (!tiene_resultado(generadas[i])) {
            continue;
        }
        const std::vector<glm::vec2>& planta =
            generadas[i].planta.empty() ? edificios[i].planta : generadas[i].planta;
        if (planta.empty()) {
            continue;
        }
        if (dentro_de(planta, p) || glm::length(cercano(planta, p).punto - p) < radio) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<tiradores::Fantasma>
Mundo::fantasma_en(const Obra& obra, const muros::trazo::Curva& curva, std::size_t k) const {
    // Trees and openings have no ghost handles, and k must index all three curve arrays.
    if (obra.tipo == Obra::Tipo::Arbol || obra.tipo == Obra::Tipo::Hueco || !existe(obra) ||
        k >= curva.puntos.size() || k >= curva.de_punto.size() || k >= curva.alturas.size()) {
        return std::nullopt;
    }
    const glm::vec2 g = curva.puntos[k];
    // Out-of-range sample indices are ignored, and any sample nearer than 0.4 m suppresses the
    // ghost.
    for (const std::size_t v : curva.en_muestra) {
        if (v < curva.puntos.size() && glm::length(curva.puntos[v] - g) < FANTASMA_LEJOS) {
            return std::nullopt;
        }
    }
    return tiradores::Fantasma{obra, curva.de_punto[k], g, curva.alturas[k]};
}

std::optional<muros::trazo::Curva> Mundo::curva_de(const Obra& obra) const {
    if (!existe(obra)) {
        return std::nullopt;
    }
    switch (obra.tipo) {
    case Obra::Tipo::Muro:
        return muros[obra.indice].curva();
    case Obra::Tipo::Edificio:
        // A building's curve is taken from the wall it describes.
        return edificios[obra.indice].muro().curva();
    case Obra::Tipo::Valla:
        return vallas[obra.indice].curva();
    default:
        return std::nullopt;
    }
}

namespace {

// The index with the smallest distance under `alcance(i)` (strictly), the lowest index on a tie.
template <class D, class A>
std::optional<std::size_t> mas_cerca(std::size_t n, D&& distancia, A&& alcance) {
    std::optional<std::size_t> mejor;
    // menor is read only once mejor is set, so its initial 0 never decides a result.
    float menor = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const float di = distancia(i);
        if (di < alcance(i) && (!mejor || menor_en_orden(di, menor))) {
            mejor = i;
            menor = di;
        }
    }
    return mejor;
}

bool punto_finito(glm::vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

std::optional<std::size_t> Mundo::muro_cerca(glm::vec2 p) const {
    if (!punto_finito(p)) {
        return std::nullopt;
    }
    // Finds the nearest wall within 1.2 m; walls with an empty result report MAX and so never
    // match.
    return mas_cerca(
        std::min(muros.size(), muros_generados.size()),
        [&](std::size_t i) {
            const muros::Generado& g = muros_generados[i];
            if (g.vacio()) {
                return motor::mates::MAX;
            }
            // The generated polyline is the axis whenever it has two points: read in place.
            if (g.recorrido.size() >= 2) {
                return distancia_a_eje(g.recorrido, p, p);
            }
            return distancia_a_eje(eje(i), p, p);
        },
        [](std::size_t) { return MURO_CERCA; });
}

std::optional<std::size_t> Mundo::valla_cerca(glm::vec2 p) const {
    if (!punto_finito(p)) {
        return std::nullopt;
    }
    return mas_cerca(
        std::min(vallas.size(), vallas_generadas.size()),
        [&](std::size_t i) {
            // Fences are measured from their recorded points, and empty results are excluded the
            // same way.
            return vallas_generadas[i].vacio() ? motor::mates::MAX
                                               : distancia_a_eje(vallas[i].puntos, p, p);
        },
        [](std::size_t) { return VALLA_CERCA; });
}

std::optional<std::size_t> Mundo::arbol_cerca(glm::vec2 p) const {
    if (!punto_finito(p)) {
        return std::nullopt;
    }
    return mas_cerca(
        std::min(arboles.size(), arboles_generados.size()),
        [&](std::size_t i) {
            // A tree's reach grows with its height, so a tall tree can be picked from farther away
            // than a short one.
            return tiene_resultado(arboles_generados[i])
                       ? glm::length(p - glm::vec2(arboles[i].x, arboles[i].z))
                       : motor::mates::MAX;
        },
        [&](std::size_t i) { return ARBOL_CERCA_POR_ALTO * arboles[i].alto; });
}

// Selects the work, drops any pressed handle and opens its panel. For an existing opening it also
// refreshes the sizes that fit in it.
void Mundo::apuntar(std::optional<Obra> obra) {
    seleccionar(obra);
    tirador_pulsado.reset();
    panel = obra;
    if (obra && obra->tipo == Obra::Tipo::Hueco && existe(*obra)) {
        caben = tamanos_que_caben(obra->indice, obra->hueco);
    }
}

// Non-finite or out-of-bounds positions plant nothing. Otherwise a 4 m tree with a new seed is
// generated and selected, and the change is committed with no work passed to confirmar_con.
void Mundo::plantar(float x, float z) {
    if (!std::isfinite(x) || !std::isfinite(z) || std::fabs(x) > muros::trazo::LIMITE ||
        std::fabs(z) > muros::trazo::LIMITE) {
        return;
    }
    const std::size_t i = poner_arbol({x, z, semilla_nueva(), ALTO_PLANTADO, 0});
    regenerar_arbol(i);
    seleccionar(Obra::arbol(i));
    tirador_pulsado.reset();
    confirmar_con(std::nullopt);
}

} // namespace tarvel::mundo
