#include "tejados/generar.hpp"

#include "motor/mates.hpp"
#include "muros/azar.hpp"
#include "tejados/caballetes.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace tejados {
namespace {

using motor::piezas::Pieza;

// Caps on loops over float lengths: rows and cells of boards and flagstones. Far beyond any roof;
// they only keep an absurd input from running away.
constexpr std::int64_t MAX_PASOS = std::int64_t{1} << 20;
constexpr std::int64_t MAX_CELDAS = std::int64_t{1} << 11;
// The most quads of boards room is made for before a roof's boards are laid (some 19 MB of
// vertices); a larger count, which only an absurd record reaches, grows the mesh as it goes.
constexpr std::size_t CUADROS_RESERVADOS = std::size_t{1} << 17;

// Ordinary densities of a roof, generous. What any roof may hold beside its slopes: a finial's
// iron and cloth, collars, a small roof's short courses. Slates and cap slates (or flagstones)
// per square metre of slope, and the boards' vertices with them; how far any slopes reach out
// past the footprint (half the wall, the overhang, an enclosed storey's jetty). The boards'
// vertices for each side of each stage of the skeleton: a few rows of at least one cell, two
// quads a cell.
constexpr double PIEZAS_FIJAS = 1.0e4;
constexpr double VERTICES_FIJOS = 1.2e5;
constexpr double PIZARRAS_POR_METRO2 = 25.0;
constexpr double TABLERO_POR_METRO2 = 30.0;
constexpr double ALERO = 1.5;
constexpr double TABLERO_POR_TRABAJO = 36.0;

std::int64_t techo(float x, std::int64_t tope) {
    return std::clamp<std::int64_t>(motor::mates::a_i64(std::ceil(x)), 0, tope);
}

// The flat deck: every front edge of every stage swept over the stage's time span, at `base`.
void cubierta_plana(const Cubierta& c, motor::malla::Malla& malla) {
    for (const esqueleto::Etapa& e : c.esqueleto.etapas) {
        const float t0 = std::max(e.desde, 0.0f);
        const float t1 = e.hasta;
        const std::size_t m = e.vertices.size();
        if (!std::isfinite(t1) || !(t0 < t1) || m == 0) continue;
        for (std::size_t k = 0; k < m; ++k) {
            const esqueleto::Vertice& a = e.vertices[k];
            const esqueleto::Vertice& b = e.vertices[(k + 1) % m];
            const auto alto = [&](glm::vec2 p) { return glm::vec3(p.x, c.base, p.y); };
            const std::array<glm::vec3, 4> q{alto(a.en(t0)), alto(b.en(t0)), alto(b.en(t1)),
                                             alto(a.en(t1))};
            const glm::vec3 medio = (q[0] + q[1] + q[2] + q[3]) / 4.0f;
            cuadro(malla, q, medio - glm::vec3(0.0f, 1.0f, 0.0f), COLOR_CUBIERTA_PLANA);
        }
    }
}

// Flagstones over the floor inside the walls and a strip over the inner edge of the wall tops,
// quartered twice to follow the outline.
void losas(const Cubierta& c, std::uint64_t semilla, std::uint32_t n, std::vector<Pieza>& piezas) {
    muros::azar::Azar azar = muros::azar::Azar::nuevo(semilla);
    Enlosado enlosado = enlosar(c, azar);
    const glm::vec2 d = enlosado.direccion;
    const auto plano = [&](float a, float b) {
        return glm::vec2(d.x * a - d.y * b, d.y * a + d.x * b);
    };
    std::vector<Losa>& pila = enlosado.losas;
    const float limite = c.mitad - 0.12f;
    const auto dentro = [&](float a, float b) {
        const std::optional<float> t = c.esqueleto.tiempo(plano(a, b));
        return t && *t >= limite;
    };
    const glm::quat giro_d = motor::mates::guinada(d);
    const std::uint32_t nb = std::max(n, 1u);
    while (!pila.empty()) {
        const Losa s = pila.back();
        pila.pop_back();
        const float ha = s.la / 2.0f;
        const float hb = s.lb / 2.0f;
        const int esquinas = dentro(s.a - ha, s.b - hb) + dentro(s.a + ha, s.b - hb) +
                             dentro(s.a + ha, s.b + hb) + dentro(s.a - ha, s.b + hb);
        if (esquinas == 4 && dentro(s.a, s.b)) {
            const float hueco = azar.entre(0.012f, 0.025f);
            const float grueso = 0.05f * azar.entre(0.85f, 1.2f);
            const float guinada = azar.entre(-0.03f, 0.03f);
            const float cabeceo = azar.entre(-0.012f, 0.012f);
            const float alabeo = azar.entre(-0.012f, 0.012f);
            const float mezcla = azar.unidad();
            const std::uint32_t r = azar.sacar();
            const float temblor = azar.unidad();
            const float brillo = azar.entre(0.9f, 1.06f);
            const glm::vec2 p = plano(s.a, s.b);
            piezas.push_back(
                {n + r % nb,
                 {p.x, c.base + grueso / 2.0f + 0.008f * temblor, p.y},
                 {s.la - hueco, grueso, s.lb - hueco},
                 motor::mates::unitario(giro_d * motor::mates::sacudida(guinada, cabeceo, alabeo)),
                 ((1.0f - mezcla) * COLOR_LOSA_0 + mezcla * COLOR_LOSA_1) * brillo});
        } else if (s.nivel <= 1 && esquinas > 0) {
            const float qa = s.la / 4.0f;
            const float qb = s.lb / 4.0f;
            pila.push_back({s.a - qa, s.b - qb, ha, hb, s.nivel + 1});
            pila.push_back({s.a + qa, s.b - qb, ha, hb, s.nivel + 1});
            pila.push_back({s.a + qa, s.b + qb, ha, hb, s.nivel + 1});
            pila.push_back({s.a - qa, s.b + qb, ha, hb, s.nivel + 1});
        }
    }
}

} // namespace

Enlosado enlosar(const Cubierta& c, muros::azar::Azar& azar) {
    Enlosado r;
    if (c.esqueleto.etapas.empty() || c.esqueleto.etapas[0].vertices.empty()) return r;
    const std::vector<esqueleto::Vertice>& v = c.esqueleto.etapas[0].vertices;
    const std::size_t m = v.size();
    std::size_t larga = 0;
    float mayor = -1.0f;
    for (std::size_t k = 0; k < m; ++k) {
        const float l = glm::distance(v[k].posicion, v[(k + 1) % m].posicion);
        if (l >= mayor) {
            mayor = l;
            larga = k;
        }
    }
    const glm::vec2 d = motor::mates::direccion(v[(larga + 1) % m].posicion - v[larga].posicion);
    r.direccion = d;
    const auto marco = [&](glm::vec2 q) {
        return glm::vec2(d.x * q.x + d.y * q.y, d.x * q.y - d.y * q.x);
    };
    glm::vec2 lo = marco(v[0].posicion);
    glm::vec2 hi = lo;
    for (const esqueleto::Vertice& x : v) {
        lo = glm::min(lo, marco(x.posicion));
        hi = glm::max(hi, marco(x.posicion));
    }
    const std::int64_t filas = techo((hi.y - lo.y) / 0.44f, MAX_CELDAS);
    r.filas = static_cast<std::size_t>(filas) + 1;
    for (std::int64_t f = 0; f <= filas; ++f) {
        const float o = f % 2 == 1 ? 0.28f : 0.0f;
        float x = lo.x - (o + 0.1f * azar.unidad());
        const float b = lo.y + (static_cast<float>(f) + 0.5f) * 0.44f;
        for (std::int64_t i = 0; i < MAX_CELDAS && x < hi.x + 0.56f; ++i) {
            const float l = 0.56f * azar.entre(0.8f, 1.2f);
            r.losas.push_back({x + l / 2.0f, b, l, 0.44f, 0});
            x = x + l;
        }
    }
    return r;
}

void Generado::juntar(const Generado& otro) {
    piezas.insert(piezas.end(), otro.piezas.begin(), otro.piezas.end());
    tablero.juntar(otro.tablero);
    hierro.juntar(otro.hierro);
}

void Generado::mover(glm::vec2 d) {
    const glm::vec3 d3(d.x, 0.0f, d.y);
    for (Pieza& p : piezas) p.posicion += d3;
    for (motor::malla::Vertice& v : tablero.vertices) v.posicion += d3;
    for (motor::malla::Vertice& v : hierro.vertices) v.posicion += d3;
}

const ColorTejado& color_tejado(std::uint32_t i) {
    return COLORES[i < COLORES.size() ? i : 0];
}

Paleta paleta(std::uint32_t i) {
    const ColorTejado& c = color_tejado(i);
    return {motor::mates::srgb_a_lineal(c.tonos[0]), motor::mates::srgb_a_lineal(c.tonos[1]),
            motor::mates::srgb_a_lineal(c.tonos[2])};
}

void cuadro(motor::malla::Malla& malla, const std::array<glm::vec3, 4>& p, glm::vec3 referencia,
            glm::vec3 color) {
    glm::vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]);
    if (glm::dot(n, n) < 1e-12f) n = glm::cross(p[2] - p[0], p[3] - p[0]);
    n = motor::mates::normal(n);
    const glm::vec3 medio = (p[0] + p[1] + p[2] + p[3]) / 4.0f;
    const bool vuelta = glm::dot(n, medio - referencia) < 0.0f;
    if (vuelta) n = -n;
    const auto b = static_cast<std::uint32_t>(malla.vertices.size());
    for (int i = 0; i < 4; ++i) malla.vertices.push_back({p[vuelta ? 3 - i : i], n, color});
    for (const std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) malla.indices.push_back(b + i);
}

void Cubierta::tablero(motor::malla::Malla& malla) const {
    if (!estimar().cabe()) return;
    const bool con_pendiente = perfil.pendientes.size() >= 2;
    const auto sigma = [&](float t) { return perfil.en(perfil.pendientes, t); };
    const auto lambda = [&](float t) {
        const float s = sigma(t);
        return 0.05f * std::sqrt(1.0f + s * s);
    };
    // The roof surface over plan point q at time t.
    const auto X = [&](glm::vec2 q, float t) {
        return glm::vec3(q.x, base + perfil.en(perfil.alturas, t) + combado.h(q.x, q.y), q.y);
    };
    const glm::vec3 arriba{0.0f, 1.0f, 0.0f};

    // One board: outer edge A–B on the surface, inner edge C–D, the outer edge raised to the top
    // of the slates at E–F. 0.1 deep under the surface; its top is under the slates.
    const auto tabla = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 e,
                           glm::vec3 f) {
        const glm::vec3 o{0.0f, 0.1f, 0.0f};
        const glm::vec3 w = ((c + d) - (a + b)) / 2.0f;
        const auto medio = [](const std::array<glm::vec3, 4>& q) {
            return (q[0] + q[1] + q[2] + q[3]) / 4.0f;
        };
        const std::array<glm::vec3, 4> fuera{a - o, b - o, f, e};
        cuadro(malla, fuera, medio(fuera) + w, COLOR_CANTO);
        const std::array<glm::vec3, 4> bajo{a - o, b - o, d - o, c - o};
        cuadro(malla, bajo, medio(bajo) + arriba, COLOR_CANTO);
        const std::array<glm::vec3, 4> dentro{c - o, d - o, d, c};
        cuadro(malla, dentro, medio(dentro) - w, COLOR_MADERA);
    };

    // Decking and fascia cells along an edge from vk to vj: two per metre of its longer end.
    const auto celdas = [](float largo) {
        return std::max<std::int64_t>(techo(2.0f * largo, MAX_CELDAS), 1);
    };
    const auto celdas_entre = [&](const esqueleto::Vertice& vk, const esqueleto::Vertice& vj,
                                  float ta, float tb) {
        return celdas(
            std::max(glm::distance(vj.en(ta), vk.en(ta)), glm::distance(vj.en(tb), vk.en(tb))));
    };

    // First the rows of each stage swept (none for the others): where the pitch turns by more
    // than 0.035 rad, and at least every 0.5 of time. With them the number of quads the boards
    // take is known, and the mesh grows once rather than by doubling (for so large a mesh the
    // copies and fresh pages cost more than the boards).
    const std::vector<esqueleto::Etapa>& etapas = esqueleto.etapas;
    std::vector<std::vector<float>> filas_de(etapas.size());
    std::size_t cuadros = 0;
    for (std::size_t n = 0; n < etapas.size(); ++n) {
        const esqueleto::Etapa& e = etapas[n];
        const float t0 = e.desde > 0.0f ? e.desde : -(mitad + vuelo);
        const float t1 = e.hasta;
        const std::size_t m = e.vertices.size();
        if (!std::isfinite(t1) || !(t1 > t0) || m == 0 || e.aristas.size() < m) continue;

        std::vector<float>& tiempos = filas_de[n];
        const std::int64_t pasos = std::max<std::int64_t>(techo((t1 - t0) / 0.01f, MAX_PASOS), 1);
        tiempos.assign(1, t0);
        for (std::int64_t i = 1; i < pasos; ++i) {
            const float t = t0 + (t1 - t0) * static_cast<float>(i) / static_cast<float>(pasos);
            const float tk = tiempos.back();
            if ((con_pendiente && std::fabs(std::atan(sigma(t)) - std::atan(sigma(tk))) > 0.035f) ||
                t - tk >= 0.5f) {
                tiempos.push_back(t);
            }
        }
        tiempos.push_back(t1);

        for (std::size_t k = 0; k < m && cuadros < CUADROS_RESERVADOS; ++k) {
            if (e.aristas[k] >= esqueleto.aristas.size()) continue;
            if (!(esqueleto.aristas[e.aristas[k]].peso > 0.0f)) {
                cuadros += 2 * (3 * (tiempos.size() - 1) + 2); // verge boards, ends closed
                continue;
            }
            const esqueleto::Vertice& vk = e.vertices[k];
            const esqueleto::Vertice& vj = e.vertices[(k + 1) % m];
            for (std::size_t i = 0; i + 1 < tiempos.size(); ++i)
                cuadros +=
                    2 * static_cast<std::size_t>(celdas_entre(vk, vj, tiempos[i], tiempos[i + 1]));
            if (e.desde <= 0.0f) {
                cuadros +=
                    3 * static_cast<std::size_t>(celdas(glm::distance(vj.en(t0), vk.en(t0)))) + 2;
            }
        }
    }
    cuadros = std::min(cuadros, CUADROS_RESERVADOS);
    malla.reservar(4 * cuadros, 6 * cuadros);

    for (std::size_t n = 0; n < etapas.size(); ++n) {
        const esqueleto::Etapa& e = etapas[n];
        const std::vector<float>& tiempos = filas_de[n];
        if (tiempos.empty()) continue;
        const float t0 = tiempos.front();
        const std::size_t m = e.vertices.size();

        for (std::size_t k = 0; k < m; ++k) {
            if (e.aristas[k] >= esqueleto.aristas.size()) continue;
            const esqueleto::Arista& lado = esqueleto.aristas[e.aristas[k]];
            const esqueleto::Vertice& vk = e.vertices[k];
            const esqueleto::Vertice& vj = e.vertices[(k + 1) % m];
            if (!(lado.peso > 0.0f)) {
                // Verge boards up both ends of a gable edge, 0.12 wide into the roof.
                for (const esqueleto::Vertice* v : {&vk, &vj}) {
                    for (std::size_t i = 0; i + 1 < tiempos.size(); ++i) {
                        const float ta = tiempos[i];
                        const float tb = tiempos[i + 1];
                        const glm::vec3 a = X(v->en(ta), ta);
                        const glm::vec3 b = X(v->en(tb), tb);
                        tabla(a, b, X(v->en(ta) + 0.12f * lado.normal, ta),
                              X(v->en(tb) + 0.12f * lado.normal, tb), a + lambda(ta) * arriba,
                              b + lambda(tb) * arriba);
                    }
                    // Close the board's two ends (at the eaves and at the ridge), or the view
                    // along the gable looks into it.
                    const float t_pie = tiempos.front(), t_cima = tiempos.back();
                    const glm::vec3 largo = X(v->en(t_cima), t_cima) - X(v->en(t_pie), t_pie);
                    for (const float t : {t_pie, t_cima}) {
                        const glm::vec3 a = X(v->en(t), t);
                        const glm::vec3 c = X(v->en(t) + 0.12f * lado.normal, t);
                        const glm::vec3 o{0.0f, 0.1f, 0.0f};
                        const std::array<glm::vec3, 4> canto{a - o, c - o, c,
                                                             a + lambda(t) * arriba};
                        const glm::vec3 medio = (canto[0] + canto[1] + canto[2] + canto[3]) / 4.0f;
                        cuadro(malla, canto, t == t_pie ? medio + largo : medio - largo,
                               COLOR_CANTO);
                    }
                }
                continue;
            }
            const auto q = [&](float u, float t) { return (1.0f - u) * vk.en(t) + u * vj.en(t); };
            // Decking, two cells per metre of edge.
            for (std::size_t i = 0; i + 1 < tiempos.size(); ++i) {
                const float ta = tiempos[i];
                const float tb = tiempos[i + 1];
                const std::int64_t c = celdas_entre(vk, vj, ta, tb);
                const float fc = static_cast<float>(c);
                for (std::int64_t j = 0; j < c; ++j) {
                    const float u0 = static_cast<float>(j) / fc;
                    const float u1 = static_cast<float>(j + 1) / fc;
                    const std::array<glm::vec3, 4> bajo{X(q(u0, ta), ta), X(q(u1, ta), ta),
                                                        X(q(u1, tb), tb), X(q(u0, tb), tb)};
                    const glm::vec3 la = lambda(ta) * arriba;
                    const glm::vec3 lb = lambda(tb) * arriba;
                    const std::array<glm::vec3, 4> encima{bajo[0] + la, bajo[1] + la, bajo[2] + lb,
                                                          bajo[3] + lb};
                    const glm::vec3 me = (encima[0] + encima[1] + encima[2] + encima[3]) / 4.0f;
                    cuadro(malla, encima, me - arriba, COLOR_ENTABLADO);
                    const glm::vec3 mb = (bajo[0] + bajo[1] + bajo[2] + bajo[3]) / 4.0f;
                    cuadro(malla, bajo, mb + arriba, COLOR_MADERA);
                }
            }
            // The fascia along the eaves.
            if (e.desde <= 0.0f) {
                const std::int64_t c = celdas(glm::distance(vj.en(t0), vk.en(t0)));
                const float fc = static_cast<float>(c);
                const float ti = t0 + 0.12f;
                for (std::int64_t j = 0; j < c; ++j) {
                    const float u0 = static_cast<float>(j) / fc;
                    const float u1 = static_cast<float>(j + 1) / fc;
                    const glm::vec3 a = X(q(u0, t0), t0);
                    const glm::vec3 b = X(q(u1, t0), t0);
                    tabla(a, b, X(q(u0, ti), ti), X(q(u1, ti), ti), a + lambda(t0) * arriba,
                          b + lambda(t0) * arriba);
                }
                // Close its two ends: where the fascia meets a verge board the two boards' edges
                // do not coincide wherever the pitch bends between the verge's rows.
                const glm::vec3 largo = X(q(1.0f, t0), t0) - X(q(0.0f, t0), t0);
                for (const float u : {0.0f, 1.0f}) {
                    const glm::vec3 a = X(q(u, t0), t0);
                    const glm::vec3 c = X(q(u, ti), ti);
                    const glm::vec3 o{0.0f, 0.1f, 0.0f};
                    const std::array<glm::vec3, 4> canto{a - o, c - o, c, a + lambda(t0) * arriba};
                    const glm::vec3 medio = (canto[0] + canto[1] + canto[2] + canto[3]) / 4.0f;
                    cuadro(malla, canto, u == 0.0f ? medio + largo : medio - largo, COLOR_CANTO);
                }
            }
        }
    }
}

muros::Estimacion estimar_planta(double area, double perimetro, double grados, std::size_t lados) {
    const double ladera = (std::fabs(area) + ALERO * perimetro + 4.0 * ALERO * ALERO) /
                          std::cos(grados * 0.017453292519943295);
    const double n = static_cast<double>(lados);
    const double trabajo = std::min(n * n, static_cast<double>(TRABAJO_MAXIMO));
    muros::Estimacion e;
    e.piezas = PIEZAS_FIJAS + PIZARRAS_POR_METRO2 * ladera;
    e.vertices = VERTICES_FIJOS + TABLERO_POR_METRO2 * ladera + TABLERO_POR_TRABAJO * trabajo;
    return e;
}

muros::Estimacion Cubierta::estimar() const {
    // The footprint: the stages that start at the walls, at time 0.
    double doble_area = 0.0, perimetro = 0.0;
    std::size_t lados = 0;
    for (const esqueleto::Etapa& e : esqueleto.etapas) {
        if (e.desde > 0.0f) continue;
        const std::size_t m = e.vertices.size();
        for (std::size_t k = 0; k < m; ++k) {
            const glm::dvec2 a(e.vertices[k].en(0.0f)), b(e.vertices[(k + 1) % m].en(0.0f));
            doble_area += a.x * b.y - b.x * a.y;
            perimetro += glm::distance(a, b);
        }
        lados += m;
    }
    return estimar_planta(0.5 * doble_area, perimetro, pendiente(), lados);
}

Generado Cubierta::generar_de_color(std::uint64_t semilla, std::uint32_t n,
                                    std::uint32_t color) const {
    // Far from the origin the covering is laid in the cover's own frame, then placed.
    if (marco != glm::vec2(0.0f) && !esqueleto.etapas.empty()) {
        Generado r = movida(-marco).generar_de_color(semilla, n, color);
        r.mover(marco);
        return r;
    }
    const Paleta tonos = paleta(color);
    Generado r;
    if (esqueleto.etapas.empty() || !estimar().cabe()) return r;
    if (alto < 0.05f) {
        cubierta_plana(*this, r.tablero);
        losas(*this, semilla, n, r.piezas);
        return r;
    }
    tablero(r.tablero);
    filas(r.piezas, semilla, n, tonos);
    poner_caballetes(*this, r.piezas, semilla, n, tonos);
    for (const esqueleto::Cierre& c : puntas_con_collarin()) {
        collarin(semilla, c.punto, c.tiempo).poner(r.tablero);
    }
    if (remate_punta != punta::RematePunta::Ninguna) {
        if (const std::optional<punta::SitioRemate> sitio = sitio_de_remate(semilla)) {
            const std::uint64_t s = punta::semilla_de_sitio(*sitio, semilla);
            if (remate_punta == punta::RematePunta::Banderin) {
                punta::poner_banderin(*sitio, s, r.hierro, r.tablero);
            } else {
                punta::poner_veleta(*sitio, s, r.hierro);
            }
        }
    }
    return r;
}

} // namespace tejados
