// Placing a finial: copies of the once-built finial meshes, tilted a hair at random, scaled to the
// roof and coloured vertex by vertex (iron with rust patches, or red cloth).
#include "motor/mates.hpp"
#include "muros/azar.hpp"
#include "tejados/cubierta.hpp"
#include "tejados/punta.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace tejados::punta {
namespace {

using motor::malla::Malla;
using motor::mates::acotar;

using motor::mates::DOS_PI;

// Linear colours of the finials (sRGB (0.16, 0.15, 0.145), (0.3, 0.2, 0.14), (0.58, 0.2, 0.15)).
constexpr glm::vec3 HIERRO(0.021980947f, 0.01960665f, 0.018478468f);
constexpr glm::vec3 OXIDO(0.07323897f, 0.033104762f, 0.0173891f);
constexpr glm::vec3 PANO(0.2956998f, 0.033104762f, 0.01960665f);

// The salt of the placement seed.
constexpr std::uint64_t SAL_REMATE = 0x7e1e7a00;

// Rotation by a about the y axis.
glm::quat giro_y(float a) {
    return glm::quat(std::cos(a * 0.5f), 0.0f, std::sin(a * 0.5f), 0.0f);
}

// What both finials draw first, in this order: size, tint, colour seed, then the tilt.
struct Comienzo {
    float tamano;
    float tinte;
    std::uint32_t semilla_color;
    glm::quat base; // the site's axis, tilted
};

Comienzo empezar(const SitioRemate& sitio, muros::azar::Azar& azar) {
    Comienzo c{};
    c.tamano = sitio.escala * (1.0f + 0.08f * azar.unidad() - 0.04f);
    c.tinte = 1.0f + 0.12f * azar.unidad() - 0.06f;
    c.semilla_color = azar.sacar();
    const float a = DOS_PI * azar.unidad();
    const float inclinacion = (0.3f + 0.7f * azar.unidad()) * 0.018f;
    const glm::quat arriba = motor::mates::arco_corto({0.0f, 1.0f, 0.0f}, sitio.arriba);
    const glm::quat ladeo =
        motor::mates::eje(glm::vec3(std::cos(a), 0.0f, std::sin(a)), inclinacion);
    c.base = motor::mates::unitario(arriba * ladeo);
    return c;
}

// Dark iron with soft red-brown patches of rust.
Tinte tinte_hierro(float k, std::uint32_t semilla) {
    return [k, semilla](glm::vec3 w) {
        const float e1 = muros::azar::ruido(w / 0.16f, semilla);
        const float e2 = muros::azar::ruido(2.7f * w / 0.16f, semilla ^ 0x55u);
        const float v = acotar((0.4f * e1 + 0.5f + 0.2f * e2 - 0.62f) / 0.3f, 0.0f, 1.0f);
        const float r = 0.4f * v * v * (3.0f - 2.0f * v);
        return k * (r * OXIDO + (1.0f - r) * HIERRO);
    };
}

} // namespace

std::uint64_t semilla_de_sitio(const SitioRemate& sitio, std::uint64_t semilla) {
    const auto x =
        static_cast<std::uint64_t>(motor::mates::redondear_i64(20.0f * sitio.posicion.x));
    const auto z =
        static_cast<std::uint64_t>(motor::mates::redondear_i64(20.0f * sitio.posicion.z));
    return muros::azar::splitmix64((x * 0x9e3779b97f4a7c15ull) ^ (z * 0xd1b54a32d192ed03ull) ^
                                   semilla ^ SAL_REMATE);
}

void colocar(Malla& destino, const Malla& fuente, glm::vec3 pie, float tamano, glm::quat giro,
             glm::vec3 desplazamiento, const Tinte& tinte) {
    const auto base = static_cast<std::uint32_t>(destino.vertices.size());
    destino.reservar(fuente.vertices.size(), fuente.indices.size());
    for (const motor::malla::Vertice& v : fuente.vertices) {
        const glm::vec3 p = pie + tamano * (desplazamiento + motor::mates::rotar(giro, v.posicion));
        destino.vertices.push_back({p, motor::mates::rotar(giro, v.normal), tinte(p)});
    }
    for (const std::uint32_t i : fuente.indices) destino.indices.push_back(base + i);
}

void poner_veleta(const SitioRemate& sitio, std::uint64_t semilla, Malla& hierro) {
    muros::azar::Azar azar = muros::azar::Azar::nuevo(semilla);
    const Comienzo c = empezar(sitio, azar);
    const float y1 = 0.1f * azar.unidad() - 0.05f;
    const float y2 = 0.34f * azar.unidad() - 0.17f;
    // The cockerel's turn from the base is 3π/4 + y2, whatever twist the mast took.
    const glm::quat mastil = motor::mates::unitario(c.base * giro_y(y1));
    const glm::quat gallo = motor::mates::unitario(mastil * giro_y(2.3561945f - y1 + y2));

    const Piezas& p = piezas();
    const Tinte tinte = tinte_hierro(c.tinte, c.semilla_color);
    colocar(hierro, p.mastil, sitio.posicion, c.tamano, mastil, glm::vec3(0.0f), tinte);
    // The cockerel's foot sits on the mast's axis just below its tip.
    const glm::vec3 pie_gallo = 0.95f * motor::mates::rotar(mastil, {0.0f, 1.0f, 0.0f});
    colocar(hierro, p.gallo, sitio.posicion, c.tamano, gallo, pie_gallo, tinte);
}

void poner_banderin(const SitioRemate& sitio, std::uint64_t semilla, Malla& hierro,
                    Malla& tablero) {
    muros::azar::Azar azar = muros::azar::Azar::nuevo(semilla);
    const Comienzo c = empezar(sitio, azar);
    const Piezas& p = piezas();
    colocar(hierro, p.asta, sitio.posicion, c.tamano, c.base, glm::vec3(0.0f),
            tinte_hierro(c.tinte, c.semilla_color));

    const float guinada = 0.34f * azar.unidad() - 0.17f - 0.7853982f;
    const glm::quat giro = motor::mates::unitario(c.base * giro_y(guinada));
    const float fase = DOS_PI * azar.unidad();
    const float onda = (0.9f + 0.25f * azar.unidad()) * 0.4f;
    const float amplitud = (0.8f + 0.40000004f * azar.unidad()) * 0.055f;
    const std::uint32_t semilla_tela = azar.sacar();

    // The cloth hangs from 1.29 up the pole, droops 0.07 at its fly end and ripples with an
    // amplitude growing from nothing at the hoist.
    Malla tela = p.tela;
    for (motor::malla::Vertice& v : tela.vertices) {
        const float x = v.posicion.x;
        const float t = acotar(x / 0.82f, 0.0f, 1.0f);
        const float theta = DOS_PI * x / onda + fase;
        const float crece = std::pow(t, 0.7f);
        v.posicion = {x, v.posicion.y - 0.07f * t * t + 1.29f,
                      v.posicion.z + amplitud * crece * std::sin(theta)};
        if (std::fabs(v.normal.z) > 0.5f) {
            // The faces follow the ripple's slope; at the hoist the slope's first term is capped.
            const float g =
                amplitud * (0.7f * std::min(std::pow(t, -0.3f), 8.0f) / 0.82f * std::sin(theta) +
                            crece * (DOS_PI / onda) * std::cos(theta));
            const float s = v.normal.z > 0.0f ? 1.0f : -1.0f;
            v.normal = motor::mates::normal({-s * g, 0.0f, s});
        }
    }
    const float k = c.tinte;
    colocar(tablero, tela, sitio.posicion, c.tamano, giro, glm::vec3(0.0f),
            [k, semilla_tela](glm::vec3 w) {
                return k * (1.0f + 0.08f * muros::azar::ruido(w / 0.2f, semilla_tela)) * PANO;
            });
}

} // namespace tejados::punta

namespace tejados {
namespace {

struct Candidato {
    glm::vec3 pie;
    glm::vec3 arriba;
};

// Places just inside the ridge ends that no other ridge meets, on ridges between two sloped sides.
void extremos_libres(const Cubierta& cubierta, std::vector<Candidato>& candidatos) {
    const std::vector<esqueleto::Arista>& aristas = cubierta.esqueleto.aristas;
    const auto inclinado = [&](std::uint32_t a) {
        return a < aristas.size() && aristas[a].peso > 0.0f;
    };
    std::vector<const esqueleto::Cumbrera*> cumbreras;
    for (const esqueleto::Cumbrera& c : cubierta.esqueleto.cumbreras) {
        if (c.arista_a != c.arista_b && inclinado(c.arista_a) && inclinado(c.arista_b)) {
            cumbreras.push_back(&c);
        }
    }
    const auto libre = [&](const esqueleto::Cumbrera* propia, glm::vec2 e) {
        return std::none_of(cumbreras.begin(), cumbreras.end(), [&](const esqueleto::Cumbrera* c) {
            return c != propia &&
                   (glm::distance(c->inicio, e) <= 0.05f || glm::distance(c->fin, e) <= 0.05f);
        });
    };
    for (const esqueleto::Cumbrera* c : cumbreras) {
        const float altura = cubierta.base + cubierta.perfil.en(cubierta.perfil.alturas, c->tiempo);
        for (const auto& [e, f] : {std::pair{c->inicio, c->fin}, std::pair{c->fin, c->inicio}}) {
            if (!libre(c, e)) continue;
            const glm::vec2 d = motor::mates::normalizar_o(f - e, {0.0f, 0.0f});
            const glm::vec2 p = e + std::min(0.5f * glm::distance(e, f), 0.14f) * d;
            candidatos.push_back(
                {{p.x, altura + cubierta.combado.h(p.x, p.y) + 0.1372f, p.y}, {0.0f, 1.0f, 0.0f}});
        }
    }
}

} // namespace

std::optional<punta::SitioRemate> Cubierta::sitio_de_remate(std::uint64_t semilla) const {
    if (!(alto >= 0.05f)) return std::nullopt;
    std::vector<Candidato> candidatos;
    // On top of a collar (the one the roof shows, built again to read its top); only a roof
    // without collars looks at its ridges.
    const std::vector<esqueleto::Cierre> puntas = puntas_con_collarin();
    for (const esqueleto::Cierre& c : puntas) {
        const punta::Collarin k = collarin(semilla, c.punto, c.tiempo);
        candidatos.push_back({k.tope, k.arriba});
    }
    if (puntas.empty()) extremos_libres(*this, candidatos);
    if (candidatos.empty()) return std::nullopt;

    // Of the places near the top, the seed picks one.
    float cima = -motor::mates::MAX;
    for (const Candidato& c : candidatos) cima = std::max(cima, c.pie.y);
    std::vector<Candidato> altos;
    for (const Candidato& c : candidatos) {
        if (c.pie.y > cima - 0.3f) altos.push_back(c);
    }
    if (altos.empty()) return std::nullopt;
    const Candidato& c = altos[semilla % altos.size()];
    return punta::SitioRemate{c.pie, c.arriba,
                              motor::mates::acotar(0.3f * alto, 1.2f, 2.8f) / 1.4f};
}

} // namespace tejados
