// A building among its neighbours: its solid, generation that hides the openings neighbours
// cover, and repainting from stored tints.
#include "casas/cerrado.hpp"
#include "casas/edificio.hpp"
#include "casas/remate.hpp"
#include "casas/union.hpp"
#include "tejados/esqueleto.hpp"

#include <algorithm>
#include <cmath>

namespace casas {

namespace {

// Shifts a ground point by the deformation's offset at height y; only the offset's x and z are
// used, so the result stays a plan point.
glm::vec2 movido(const perfil::Deformacion& def, glm::vec2 p, float y) {
    const glm::vec3 o = def.mover(std::nullopt, {p.x, y, p.y}).first;
    return p + glm::vec2(o.x, o.z);
}

// The cover generation lays: the walkway for battlements, else pitched or flat.
tejados::Cubierta cubierta_de(const Edificio& e, const Contorno& c,
                              const perfil::Deformacion& def) {
    // Battlements take the walkway cover; otherwise a pitch of 1 or more gives `cubierta_con(2,
    // pitch)` and anything lower gives `cubierta_con(1, 0)`.
    if (e.remate == Remate::Almenas) return e.adarve(c, def);
    return e.tejado.pendiente >= 1.0f ? e.cubierta_con(2, e.tejado.pendiente)
                                      : e.cubierta_con(1, 0.0f);
}

// Whether the 54 probes of one opening find it inside a neighbour.
bool tapado(const HuecoPuesto& h, const perfil::Deformacion& def, float hundido,
            std::span<const union_::Vecino> vecinos) {
    const muros::VanoPuesto& v = h.vano;
    // Probes reach 0.4 m past each jamb.
    const float mitad = 0.5f * v.ancho + 0.4f;
    // Two positions across the wall: on the opening's centre line, and outward by half the wall
    // thickness plus 0.08 m, just past the outer face.
    const std::array<glm::vec2, 2> traves{glm::vec2(0.0f), h.fuera * (0.5f * v.grosor + 0.08f)};
    // Three heights: the sill, halfway to the lintel, and 0.1 m above the higher of lintel and
    // top.
    const std::array<float, 3> alturas{v.alfeizar, 0.5f * (v.alfeizar + v.dintel),
                                       std::max(v.dintel, v.cima) + 0.1f};
    // j from −4 to 4 gives nine positions a quarter of `mitad` apart, so 9 × 2 × 3 = 54 probes.
    // For example, a 1 m opening gives mitad 0.9 and probes from −0.9 to 0.9 m in 0.225 m steps.
    for (int j = -4; j <= 4; ++j) {
        const glm::vec2 a_lo_largo = v.direccion * (mitad * static_cast<float>(j) * 0.25f);
        for (const glm::vec2 t : traves) {
            const glm::vec2 g = v.centro + a_lo_largo + t;
            for (const float y : alturas) {
                // The deformation is read at the height above this building's own base, the same
                // way `Solido::nuevo` passes its rings through the mover.
                const glm::vec2 q = movido(def, g, y - hundido);
                for (const union_::Vecino& n : vecinos) {
                    if (!n.solido) continue;
                    const union_::Solido& s = *n.solido;
                    // Empty neighbours and probes above the neighbour's roof top are skipped; the
                    // negated comparison also skips a NaN height.
                    if (s.vacio() || !(y <= s.cima)) continue;
                    const float e = s.alto_extra;
                    const float r = y - e;
                    // A raised neighbour covers nothing at or below its base.
                    if (e > 0.0f && r <= 0.0f) continue;
                    // A probe is covered when it lies within 0.06 m outside the neighbour's outer
                    // ring at that level (a grown ring) and below its roof height; the first hit
                    // ends the search.
                    if (s.cara(true, r).dentro(q, -0.06f) && r < s.techo(q)) return true;
                }
            }
        }
    }
    return false;
}

} // namespace

union_::Solido Edificio::solido() const {
    // A raised building takes the solid of its grounded copy lifted by `hundido`. The rings stay
    // as they are because their levels count from the base. An empty solid is returned without
    // being lifted.
    if (hundido > 0.0f) {
        union_::Solido s = a_ras().solido();
        if (s.vacio()) return s;
        s.alto_extra += hundido;
        s.cima += hundido;
        s.minimo.y += hundido;
        s.maximo.y += hundido;
        return s;
    }
    const Contorno c = contorno();
    // An area under 1 m², or a NaN area, fails the negated test and gives the empty solid.
    if (c.puntos.size() < 3 || !(std::fabs(tejados::esqueleto::area_poligono(c.puntos)) >= 1.0f))
        return {};
    if (!std::isfinite(alto) || !(alto >= 0.0f && alto <= perfil::ALTO_MAXIMO)) return {};
    const perfil::Deformacion def =
        perfil::Deformacion::nueva(perfil::Perfil::nuevo(semilla, alto), c.puntos, c.lados);

    tejados::Cubierta cubierta = cubierta_de(*this, c, def);
    float alto_remate = alto;
    float cima = 0.0f;
    // With battlements, the wall top adds the brackets and the roof top stacks every crown part on
    // the wall. With remate index 2, the crown comes from `cerrado::Corona` and the top from the
    // cover. Otherwise a pitched roof takes the cover's top and a flat one takes the wall plus
    // 0.55 m.
    if (remate == Remate::Almenas) {
        const remate::Medidas m = remate::Medidas::de(alto);
        alto_remate = alto + m.alto_mensulas;
        cima = alto + (m.decimo +
                       (m.alto_merlon + (m.alto_antepecho + (m.alto_cornisa + m.alto_mensulas))));
    } else if (remate.indice() == 2) {
        alto_remate = alto + cerrado::Corona::de(alto).cima();
        cima = cubierta.cima();
    } else {
        cima = tejado.pendiente >= 1.0f ? cubierta.cima() : alto + 0.55f;
    }
    // The walls are 0.5 m thick.
    return union_::Solido::nuevo(
        c.puntos, [&def](glm::vec2 p, float y) { return movido(def, p, y); }, std::move(cubierta),
        alto, 0.5f, alto_remate, cima);
}

std::vector<std::size_t> Edificio::tapados(const Generada& g,
                                           std::span<const union_::Vecino> vecinos) const {
    std::vector<std::size_t> t;
    if (vecinos.empty()) return t;
    // A raised building probes with its grounded copy's deformation and lowers each probe by
    // `hundido`.
    const bool alzado = hundido > 0.0f;
    const perfil::Deformacion def = alzado ? a_ras().deformacion() : deformacion();
    const float base = alzado ? hundido : 0.0f;
    for (const HuecoPuesto& h : g.huecos) {
        // Openings already rejected for the union are probed again, so they keep being reported
        // once they are closed.
        const bool probar = h.vano.puesto || h.vano.rechazo == muros::Rechazo::Union;
        if (probar && tapado(h, def, base, vecinos)) t.push_back(h.indice);
    }
    return t;
}

Generada Edificio::generar_unido(std::uint32_t piedras, std::uint32_t pizarras, bool mover,
                                 std::size_t hueco, std::span<const union_::Vecino> vecinos) const {
    Generada g = generar_sin(piedras, pizarras, mover, hueco, {});
    std::vector<HuecoPuesto> ocultos;
    std::vector<std::size_t> indices;
    // Up to four rounds. Each round gathers the openings the neighbours cover and regenerates with
    // every gathered index left out, because closing some openings can shift where the others
    // land.
    for (int vuelta = 0; vuelta < 4; ++vuelta) {
        const std::vector<std::size_t> t = tapados(g, vecinos);
        if (t.empty()) break;
        for (const HuecoPuesto& h : g.huecos) {
            if (std::find(t.begin(), t.end(), h.indice) == t.end()) continue;
            ocultos.push_back(h);
            indices.push_back(h.indice);
        }
        g = generar_sin(piedras, pizarras, mover, hueco, indices);
    }
    // Each hidden opening is copied and listed again as unplaced, rejected for the union, and
    // holding no pieces.
    for (HuecoPuesto h : ocultos) {
        h.vano.puesto = false;
        h.vano.rechazo = muros::Rechazo::Union;
        h.piezas_desde = h.piezas_hasta = 0;
        g.huecos.push_back(h);
    }
    // The stable sort by `indice` puts the appended openings back in the order of the building's
    // own list.
    std::stable_sort(
        g.huecos.begin(), g.huecos.end(),
        [](const HuecoPuesto& a, const HuecoPuesto& b) { return a.indice < b.indice; });
    return g;
}

void Edificio::repintar(Generada& g, std::uint32_t pizarras, glm::vec3 lo, glm::vec3 hi) const {
    // 1 to 4. The roof covering, laid again over the grounded copy's cover.
    const Edificio e = hundido > 0.0f ? a_ras() : *this;
    const Contorno c = e.contorno();
    const perfil::Deformacion def =
        perfil::Deformacion::nueva(perfil::Perfil::nuevo(e.semilla, e.alto), c.puntos, c.lados);
    tejados::Cubierta cubierta = cubierta_de(e, c, def);
    // The roof tip is set only when there are no battlements.
    if (e.remate != Remate::Almenas) cubierta.remate_punta = e.tejado.punta;
    cubierta = std::move(cubierta).con_desgaste(e.desgaste);
    tejados::Generado t = e.cubrir(cubierta, pizarras);

    // 5. Lifted with a raised building.
    if (hundido > 0.0f) {
        for (motor::piezas::Pieza& p : t.piezas) p.posicion.y += hundido;
        for (motor::malla::Vertice& v : t.tablero.vertices) v.posicion.y += hundido;
        for (motor::malla::Vertice& v : t.hierro.vertices) v.posicion.y += hundido;
    }

    // 6. The dormer roofs of an enclosed storey, carried over by position in the lists.
    if (e.remate.indice() == 2) {
        const tejados::Generado& viejo = g.tejado;
        // Whatever the old roof holds past the fresh roof's counts is appended to it. For example,
        // with 100 fresh slates and 103 old ones, the last 3 old slates are appended. The iron
        // mesh is not carried over.
        if (viejo.piezas.size() > t.piezas.size())
            t.piezas.insert(t.piezas.end(), viejo.piezas.begin() + t.piezas.size(),
                            viejo.piezas.end());
        const std::size_t nv = t.tablero.vertices.size();
        if (viejo.tablero.vertices.size() > nv)
            t.tablero.vertices.insert(t.tablero.vertices.end(), viejo.tablero.vertices.begin() + nv,
                                      viejo.tablero.vertices.end());
        const std::size_t ni = t.tablero.indices.size();
        const std::size_t total = t.tablero.vertices.size();
        // Whole triangles only, each naming a vertex that exists.
        for (std::size_t i = ni; i + 3 <= viejo.tablero.indices.size(); i += 3) {
            const std::uint32_t* tri = viejo.tablero.indices.data() + i;
            if (tri[0] < total && tri[1] < total && tri[2] < total)
                t.tablero.indices.insert(t.tablero.indices.end(), tri, tri + 3);
        }
    }

    // 7.
    g.tejado = std::move(t);

    // 8 to 10. Stones and plaster inside the grown box.
    const glm::vec3 L = lo - glm::vec3(0.25f);
    const glm::vec3 H = hi + glm::vec3(0.25f);
    const auto en_caja = [&](glm::vec3 p) {
        return p.x >= L.x && p.y >= L.y && p.z >= L.z && p.x <= H.x && p.y <= H.y && p.z <= H.z;
    };
    // A tint list shorter than its items limits the loop, so items past its end keep their colour.
    // The colours are read with this building's weathering at the stored positions, which are
    // lifted for a raised building.
    const std::size_t np = std::min(g.piedras.size(), g.tintes_piedras.size());
    for (std::size_t i = 0; i < np; ++i) {
        motor::piezas::Pieza& p = g.piedras[i];
        if (!en_caja(p.posicion)) continue;
        const Tinte& k = g.tintes_piedras[i];
        p.color = desgaste.color_pieza(p.posicion, k.base, k.pie, k.agarre);
    }
    const std::size_t nr = std::min(g.revoco.vertices.size(), g.tintes_revoco.size());
    for (std::size_t i = 0; i < nr; ++i) {
        motor::malla::Vertice& v = g.revoco.vertices[i];
        if (!en_caja(v.posicion)) continue;
        const Tinte& k = g.tintes_revoco[i];
        v.color = desgaste.color_revoco(v.posicion, k.base, k.pie, k.agarre);
    }
}

} // namespace casas
