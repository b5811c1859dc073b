// Building generation: a building record becomes walls per side, openings with their joinery, a
// roof, a crown, stains, tints and weathered colours, a ground outline and an apex.
#include "muros/generar.hpp"

#include "casas/cerrado.hpp"
#include "casas/edificio.hpp"
#include "casas/hilos.hpp"
#include "casas/manchas.hpp"
#include "casas/medidas.hpp"
#include "casas/remate.hpp"
#include "motor/mates.hpp"
#include "muros/piedra.hpp"
#include "muros/trazo.hpp"
#include "tejados/esqueleto.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <map>
#include <optional>

namespace casas {

namespace {

using Lado = std::optional<std::uint32_t>;

// The largest wall face a building may have (perimeter times height, m²): past it the stones and
// plaster alone would run to gigabytes. A village's largest building is a small fraction of it.
constexpr float SUPERFICIE_MAXIMA = 1.0e5f;

// Whether the record can be built at all: finite heights, a footprint of at least three finite
// points within the ground's bounds, a wall face of bounded size.
bool se_puede(const Edificio& e) {
    if (!std::isfinite(e.alto) || !std::isfinite(e.hundido)) return false;
    if (std::fabs(e.hundido) > muros::trazo::LIMITE) return false;
    const float alto = e.alto - std::max(e.hundido, 0.0f);
    if (!(alto > 0.0f) || alto > perfil::ALTO_MAXIMO) return false;
    float largo = 0.0f;
    const std::size_t n = e.planta.size();
    if (n < 3) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 p = e.planta[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > muros::trazo::LIMITE ||
            std::fabs(p.y) > muros::trazo::LIMITE)
            return false;
        largo += glm::distance(p, e.planta[(i + 1) % n]);
    }
    return largo <= muros::trazo::LARGO_MAXIMO && largo * alto <= SUPERFICIE_MAXIMA;
}

// Ordinary densities of what a building adds to its walls and roof, generous: the joinery pieces
// and glass vertices of one opening.
constexpr double PIEZAS_POR_HUECO = 250.0;
constexpr double VERTICES_POR_HUECO = 400.0;
// How high the tallest crown stands over the wall top.
constexpr double CORONA = 4.0;

glm::vec2 plano(glm::vec3 v) {
    return {v.x, v.z};
}

// The horizontal part of the deformation's offset at (p, y).
glm::vec2 movido(const perfil::Deformacion& def, Lado lado, glm::vec2 p, float y) {
    return p + plano(def.mover(lado, {p.x, y, p.y}).first);
}

// Even-odd crossing test against a closed outline.
bool dentro(std::span<const glm::vec2> c, glm::vec2 q) {
    bool in = false;
    const std::size_t n = c.size();
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 a = c[i];
        const glm::vec2 b = c[(i + 1) % n];
        if ((q.y < a.y) != (q.y < b.y) && q.x < a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y))
            in = !in;
    }
    return in;
}

float luma(glm::vec3 c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

void levantar(glm::vec3& p, float h) {
    p.y += h;
}

void levantar(motor::malla::Malla& m, float h) {
    for (motor::malla::Vertice& v : m.vertices) levantar(v.posicion, h);
}

void levantar(std::span<motor::piezas::Pieza> piezas, float h) {
    for (motor::piezas::Pieza& p : piezas) levantar(p.posicion, h);
}

// A gable side redrawn as a straight run whose heights follow the roof over the leaning wall top.
void hastial(muros::Muro& lado, std::uint32_t i, const tejados::Cubierta& cubierta,
             const perfil::Deformacion& def, float alto) {
    const glm::vec2 a = lado.puntos.front();
    const glm::vec2 b = lado.puntos.back();
    const float largo = glm::distance(a, b);
    const std::size_t n = std::max<std::size_t>(motor::mates::a_u32(std::floor(largo / 0.1f)), 2);
    lado.puntos.clear();
    lado.alturas.clear();
    for (std::size_t j = 0; j <= n; ++j) {
        const glm::vec2 p = a + (b - a) * (static_cast<float>(j) / static_cast<float>(n));
        const glm::vec2 q = movido(def, i, p, alto);
        const std::optional<float> h = cubierta.altura(q.x, q.y);
        lado.puntos.push_back(p);
        lado.alturas.push_back(h ? std::max(*h, alto) : alto);
    }
}

// What one side's wall generation gives: its result, deformed.
muros::Generado pared(const muros::Muro& lado, std::uint32_t piedras, Lado cual,
                      const perfil::Deformacion& def) {
    muros::Generado g = muros::generar(lado, piedras, [](glm::vec2) { return 0.0f; });
    def.piezas(cual, g.piezas);
    def.malla(cual, g.relleno);
    def.malla(cual, g.revoco);
    return g;
}

// Applies paso(i) to every i in [0, n), in chunks of 4096 on the call's bounded threads. Every
// item is written by exactly one job, so the bytes never depend on the chunking.
template <typename F>
void en_trozos(std::size_t n, const F& paso) {
    constexpr std::size_t TROZO = 4096;
    const std::size_t trozos = (n + TROZO - 1) / TROZO;
    hilos::repartir<char>(
        trozos,
        [&](std::size_t k) {
            for (std::size_t i = k * TROZO; i < std::min(n, (k + 1) * TROZO); ++i) paso(i);
            return char{};
        },
        "el hilo de un trozo");
}

// The underside of a raised building: a fan under its ground outline.
void bajos(const std::vector<glm::vec2>& planta, float y, glm::vec3 color, motor::malla::Malla& m) {
    const std::size_t n = planta.size();
    if (n < 3) return;
    glm::vec2 centro(0.0f);
    for (const glm::vec2 p : planta) centro += p;
    centro /= static_cast<float>(n);
    const bool positiva = tejados::esqueleto::area_poligono(planta) > 0.0f;
    const std::uint32_t base = static_cast<std::uint32_t>(m.vertices.size());
    const glm::vec3 abajo(0.0f, -1.0f, 0.0f);
    m.vertices.push_back({{centro.x, y, centro.y}, abajo, color});
    for (const glm::vec2 p : planta) m.vertices.push_back({{p.x, y, p.y}, abajo, color});
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t a = base + 1 + i;
        const std::uint32_t b = base + 1 + static_cast<std::uint32_t>((i + 1) % n);
        m.indices.insert(m.indices.end(), {base, positiva ? a : b, positiva ? b : a});
    }
}

} // namespace

// --- the cap ------------------------------------------------------------------------------------

bool Edificio::dentro_del_tope() const {
    if (!se_puede(*this)) return false;
    const std::size_t n = planta.size();
    double perimetro = 0.0, doble_area = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::dvec2 a(planta[i]), b(planta[(i + 1) % n]);
        perimetro += glm::distance(a, b);
        doble_area += a.x * b.y - b.x * a.y;
    }
    const float tamano = piedra == 1 ? 0.34f * 0.85f : 0.34f;
    const float hilada = piedra == 1 ? 0.26f * 0.85f : 0.26f;
    const double alto_muros = static_cast<double>(alto) - std::max(hundido, 0.0f);
    muros::Estimacion e = muros::estimar_cara(perimetro, alto_muros + 0.3, tamano, hilada, true);
    const bool plano_tejado = tejado.pendiente < 1.0f;
    const bool ninguno = remate == Remate::Ninguno;
    if (!ninguno || plano_tejado) e += muros::estimar_cara(perimetro, CORONA, tamano, hilada, true);

    // The roof over the footprint at its pitch (an enclosed storey's roof always pitched, a
    // walkway flat).
    const bool inclinado = remate.indice() == 2 || (ninguno && !plano_tejado);
    const double grados = !inclinado ? 0.0
                          : std::isfinite(tejado.pendiente) && !plano_tejado
                              ? std::clamp(static_cast<double>(tejado.pendiente), 12.0, 80.0)
                              : 40.0;
    const double radianes = grados * 0.017453292519943295;
    e += tejados::estimar_planta(0.5 * doble_area, perimetro, grados, n);
    e.piezas += PIEZAS_POR_HUECO * static_cast<double>(huecos.size());
    e.vertices += VERTICES_POR_HUECO * static_cast<double>(huecos.size());

    // Gable walls rise to the roof: a triangle over each gable side, as steep as the roof.
    if (ninguno && !plano_tejado && !tejado.pinones.empty() && e.cabe()) {
        const std::vector<Extremos> lados = extremos_de_lados();
        double cara = 0.0, largo = 0.0;
        for (const std::uint32_t g : tejado.pinones) {
            if (g >= lados.size()) continue;
            const double l = glm::distance(glm::dvec2(lados[g].first), glm::dvec2(lados[g].second));
            cara += 0.25 * l * l * std::tan(radianes);
            largo += l;
        }
        if (largo > 0.0) e += muros::estimar_cara(largo, cara / largo, tamano, hilada, true);
    }
    return e.cabe();
}

// --- HuecoPuesto ---------------------------------------------------------------------------------

carpinteria::Carpinteria HuecoPuesto::carpinteria(std::uint64_t semilla) const {
    const std::uint64_t s = static_cast<std::uint64_t>(indice) * 13u + semilla * 97u + 5u;
    return ventana ? carpinteria::ventana(vano, s, madera, tamano, fuera)
                   : carpinteria::puerta(vano, s, madera, tamano, fuera);
}

// --- Edificio ------------------------------------------------------------------------------------

void Edificio::pegar_al_muro(carpinteria::Carpinteria& c) const {
    // A raised building leans as its grounded copy does, from its own base up.
    if (hundido > 0.0f) {
        levantar(c.piezas, -hundido);
        levantar(c.malla, -hundido);
        a_ras().pegar_al_muro(c);
        levantar(c.piezas, hundido);
        levantar(c.malla, hundido);
        return;
    }
    const perfil::Deformacion def = deformacion();
    def.piezas(std::nullopt, c.piezas);
    def.malla(std::nullopt, c.malla);
}

tejados::Generado Edificio::cubrir(const tejados::Cubierta& cubierta,
                                   std::uint32_t pizarras) const {
    tejados::Generado g = cubierta.generar_de_color(semilla, pizarras, tejado.color);
    if (remate == Remate::Almenas) {
        const glm::vec3 calido(1.08f * 1.12f, 0.95f * 1.12f, 0.8f * 1.12f);
        for (motor::piezas::Pieza& p : g.piezas) p.color *= calido;
        desgaste.aplicar_piezas(g.piezas);
    } else if (tejado.pendiente < 1.0f) {
        desgaste.aplicar_piezas(g.piezas);
    }
    return g;
}

Generada Edificio::generar_sin(std::uint32_t n_piedras, std::uint32_t n_pizarras, bool mover,
                               std::size_t hueco, std::span<const std::size_t> ocultos) const {
    if (!dentro_del_tope()) return {};

    if (hundido > 0.0f) {
        Generada r = a_ras().generar_sin(n_piedras, n_pizarras, mover, hueco, ocultos);
        const float h = hundido;
        levantar(r.piedras, h);
        levantar(r.tejado.piezas, h);
        levantar(r.carpinteria.piezas, h);
        levantar(r.malla, h);
        levantar(r.revoco, h);
        levantar(r.tejado.tablero, h);
        levantar(r.tejado.hierro, h);
        levantar(r.carpinteria.malla, h);
        r.cima.y += h;
        for (HuecoPuesto& p : r.huecos) {
            p.vano.alfeizar += h;
            p.vano.dintel += h;
            p.vano.cima += h;
        }
        const std::size_t antes = r.revoco.vertices.size();
        const glm::vec3 color = motor::mates::srgb_a_lineal(color_revoco(revoco)) * 0.85f;
        bajos(r.planta, h - 0.04f, color, r.revoco);
        // The underside takes no stain and no foot damp: its tints are its own colour.
        for (std::size_t i = antes; i < r.revoco.vertices.size(); ++i)
            r.tintes_revoco.push_back({r.revoco.vertices[i].color, 0.0f, 1.0f});
        return r;
    }

    Generada g;
    const bool plano_tejado = tejado.pendiente < 1.0f;
    const bool almenas = remate == Remate::Almenas;
    const bool cerrado = remate.indice() == 2;
    const bool ninguno = remate == Remate::Ninguno;

    // 1. Outline and deformation.
    const Contorno c = contorno();
    const perfil::Deformacion def =
        perfil::Deformacion::nueva(perfil::Perfil::nuevo(semilla, alto), c.puntos, c.lados);

    // 2. Roof cover.
    tejados::Cubierta cubierta = almenas         ? adarve(c, def)
                                 : !plano_tejado ? cubierta_con(2, tejado.pendiente)
                                                 : cubierta_con(1, 0.0f);
    if (!almenas) cubierta.remate_punta = tejado.punta;
    cubierta = std::move(cubierta).con_desgaste(desgaste);

    // 3. Wall loop and sides.
    const muros::Muro muro = muro_con(mover, hueco, ocultos);
    const std::vector<bool> r = rectos();
    std::vector<muros::Muro> lados = muro.lados();
    const bool varios = !lados.empty();
    if (!varios) lados.push_back(muro);

    // 4. Gable walls.
    if (varios && ninguno && !plano_tejado) {
        for (std::uint32_t i = 0; i < lados.size(); ++i) {
            const bool pinon =
                i < r.size() && r[i] &&
                std::find(tejado.pinones.begin(), tejado.pinones.end(), i) != tejado.pinones.end();
            if (pinon && !lados[i].puntos.empty()) hastial(lados[i], i, cubierta, def, alto);
        }
    }

    // 5. Walls per side, on worker threads. The roof (step 9) needs nothing from the walls and
    // is made beside them as one more job; it is used in its own place below.
    tejados::Generado techo;
    const std::vector<muros::Generado> paredes = hilos::repartir<muros::Generado>(
        lados.size() + 1,
        [&](std::size_t i) {
            if (i == lados.size()) {
                techo = cubrir(cubierta, n_pizarras);
                return muros::Generado{};
            }
            return pared(lados[i], n_piedras,
                         varios ? Lado(static_cast<std::uint32_t>(i)) : std::nullopt, def);
        },
        "el hilo de un lado");

    // 6. Merge side by side; each opening's side and outward normal.
    std::size_t n_p = 0, n_mv = 0, n_mi = 0, n_rv = 0, n_ri = 0;
    for (const muros::Generado& p : paredes) {
        n_p += p.piezas.size();
        n_mv += p.relleno.vertices.size(), n_mi += p.relleno.indices.size();
        n_rv += p.revoco.vertices.size(), n_ri += p.revoco.indices.size();
    }
    g.piedras.reserve(n_p);
    g.malla.reservar(n_mv, n_mi);
    g.revoco.reservar(n_rv, n_ri);
    std::map<std::size_t, Lado> lado_de;
    for (std::size_t i = 0; i < lados.size(); ++i) {
        const muros::Generado& p = paredes[i];
        g.piedras.insert(g.piedras.end(), p.piezas.begin(), p.piezas.end());
        g.malla.juntar(p.relleno);
        g.revoco.juntar(p.revoco);
        for (const muros::VanoPuesto& v : p.vanos) {
            const std::size_t k = static_cast<std::size_t>(v.indice);
            lado_de[k] = varios ? Lado(static_cast<std::uint32_t>(i)) : std::nullopt;
            HuecoPuesto h;
            h.vano = v;
            h.indice = k;
            if (k < huecos.size()) {
                h.madera = huecos[k].madera;
                h.ventana = huecos[k].ventana;
                h.tamano = huecos[k].tamano;
            }
            const glm::vec2 d = v.direccion;
            const glm::vec2 izquierda(-d.y, d.x);
            h.fuera = dentro(c.puntos, v.centro + 0.3f * izquierda) ? -izquierda : izquierda;
            g.huecos.push_back(h);
        }
    }

    // 7. Openings by index.
    std::stable_sort(
        g.huecos.begin(), g.huecos.end(),
        [](const HuecoPuesto& a, const HuecoPuesto& b) { return a.indice < b.indice; });

    // 8. Joinery of every placed opening.
    for (HuecoPuesto& h : g.huecos) {
        if (!h.vano.puesto) continue;
        carpinteria::Carpinteria j = h.carpinteria(semilla);
        def.piezas(lado_de[h.indice], j.piezas);
        def.malla(lado_de[h.indice], j.malla);
        h.piezas_desde = g.carpinteria.piezas.size();
        g.carpinteria.juntar(std::move(j));
        h.piezas_hasta = g.carpinteria.piezas.size();
    }

    // 9. Roof, made beside the walls.
    g.tejado = std::move(techo);

    // 10. Windows near the wall top, for the crowns.
    std::vector<remate::Ventana> ventanas;
    for (const HuecoPuesto& h : g.huecos) {
        const muros::VanoPuesto& v = h.vano;
        if (v.puesto && v.alfeizar > 0.0f && v.dintel > alto - 1.0f)
            ventanas.push_back(
                {movido(def, lado_de[h.indice], v.centro, alto), v.ancho * 0.5f + 0.12f});
    }

    // 11. Crown.
    std::vector<glm::vec2> arriba;
    arriba.reserve(c.puntos.size());
    for (const glm::vec2 p : c.puntos) arriba.push_back(movido(def, std::nullopt, p, alto));
    const std::optional<glm::vec3> revoco_srgb =
        sin_revoco ? std::nullopt : std::optional<glm::vec3>(color_revoco(revoco));
    const muros::piedra::Piedra& piedra_kind = muros::piedra::Piedra::de(piedra >= 2 ? 0 : piedra);
    std::vector<manchas::Ventana> ventanas_piso;
    std::vector<manchas::Desague> desagues;
    if (cerrado) {
        cerrado::Encargo e;
        e.revoco = revoco_srgb;
        e.puntos = arriba;
        e.es_esquina = c.es_esquina;
        e.ventanas = ventanas;
        e.cubierta = &cubierta;
        e.piedra = piedra_kind;
        e.color_tejado = tejado.color;
        e.madera = huecos.empty() ? 0u : huecos.back().madera;
        e.semilla = semilla;
        e.alto = alto;
        e.grosor = 0.5f;
        e.variantes = n_piedras;
        e.variantes_pizarra = n_pizarras;
        cerrado::Generado s = cerrado::generar(e);
        g.piedras.insert(g.piedras.end(), s.piedras.begin(), s.piedras.end());
        g.revoco.juntar(s.malla);
        g.carpinteria.juntar(std::move(s.carpinteria));
        g.tejado.juntar(s.tejado);
        ventanas_piso = std::move(s.ventanas);
        g.cuenta = s.buhardillas;
    } else if (almenas || plano_tejado) {
        remate::Encargo e;
        e.revoco = revoco_srgb;
        e.puntos = arriba;
        e.es_esquina = c.es_esquina;
        if (almenas) e.ventanas = ventanas;
        e.piedra = piedra_kind;
        e.semilla = semilla;
        e.alto = alto;
        e.grosor = 0.5f;
        e.variantes = n_piedras;
        remate::Generado s = almenas ? remate::generar(e) : remate::pretil(e);
        g.piedras.insert(g.piedras.end(), s.piezas.begin(), s.piezas.end());
        g.revoco.juntar(s.malla);
        if (almenas) desagues = std::move(s.desagues);
    }

    // 12. Stains.
    manchas::Entorno entorno;
    for (const HuecoPuesto& h : g.huecos) {
        const muros::VanoPuesto& v = h.vano;
        if (!v.puesto || !h.ventana) continue;
        entorno.ventanas.push_back({movido(def, lado_de[h.indice], v.centro, v.alfeizar),
                                    v.direccion, h.fuera, v.ancho, v.alfeizar});
    }
    entorno.ventanas.insert(entorno.ventanas.end(), ventanas_piso.begin(), ventanas_piso.end());
    entorno.desagues = std::move(desagues);
    entorno.semilla = semilla;
    entorno.alto = cerrado                   ? alto + cerrado::Corona::de(alto).cima()
                   : ninguno && plano_tejado ? alto + 0.55f
                                             : alto;
    manchas::manchar(g.revoco, entorno);

    // 13 to 15, stone by stone and vertex by vertex in chunks: bare stone takes the stains'
    // brightness, not their hue; then the tints are stored and the weathered colours set.
    g.tintes_piedras.resize(g.piedras.size());
    en_trozos(g.piedras.size(), [&](std::size_t i) {
        motor::piezas::Pieza& p = g.piedras[i];
        if (sin_revoco) {
            const glm::vec3 m = manchas::mancha(p.posicion, p.color, entorno);
            const float t = std::max(luma(m), 1e-4f) / std::max(luma(p.color), 1e-4f);
            p.color = glm::min(p.color * t, glm::vec3(1.0f));
        }
        const float y = p.posicion.y;
        const Tinte t{p.color, sin_revoco ? manchas::pie(p.posicion, entorno) : 0.0f,
                      muros::desgaste::agarre(false, y, entorno.alto - y)};
        g.tintes_piedras[i] = t;
        p.color = desgaste.color_pieza(p.posicion, t.base, t.pie, t.agarre);
    });
    g.tintes_revoco.resize(g.revoco.vertices.size());
    en_trozos(g.revoco.vertices.size(), [&](std::size_t i) {
        motor::malla::Vertice& v = g.revoco.vertices[i];
        const float y = v.posicion.y;
        const Tinte t{v.color, manchas::pie(v.posicion, entorno),
                      muros::desgaste::agarre(sin_revoco, y, entorno.alto - y)};
        g.tintes_revoco[i] = t;
        v.color = desgaste.color_revoco(v.posicion, t.base, t.pie, t.agarre);
    });

    // 16. Ground outline: the outer wall face, leaning at the foot.
    const float signo = tejados::esqueleto::area_poligono(c.puntos) >= 0.0f ? 1.0f : -1.0f;
    g.planta = desplazar(c.puntos, signo, 0.25f);
    for (glm::vec2& p : g.planta) p = movido(def, std::nullopt, p, 0.0f);

    // 17. Apex.
    const glm::vec2 punta = cubierta.punta();
    const remate::Medidas m = remate::Medidas::de(alto);
    const float cima_y =
        almenas                   ? alto + (m.decimo +
                          (m.alto_merlon + (m.alto_antepecho + (m.alto_cornisa + m.alto_mensulas))))
        : ninguno && plano_tejado ? alto + 0.55f
                                  : cubierta.cima();
    g.cima = {punta.x, cima_y, punta.y};
    return g;
}

} // namespace casas
