#include "vallas/generar.hpp"

#include "motor/mates.hpp"
#include "muros/azar.hpp"
#include "vallas/kit.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <optional>

namespace vallas {

using motor::piezas::Pieza;
using muros::azar::Azar;
using muros::trazo::Trazo;

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float DOS_PI = 6.28318530717959f;
constexpr float GRADO = 0.017453292f;
using motor::mates::ARRIBA;

// The wood colour every piece draws: tone, mix, brightness, in that order.
glm::vec3 color(Azar& azar) {
    constexpr glm::vec3 TONO_A(0.42003334f, 0.30699936f, 0.18731666f);
    constexpr glm::vec3 TONO_B(0.31854683f, 0.30699936f, 0.27383846f);
    constexpr glm::vec3 BASE(0.3546921f, 0.33034378f, 0.2846467f);
    const float t = azar.unidad();
    const float m = 0.8f * azar.unidad();
    const float b = 0.72f + 0.28f * azar.unidad();
    const glm::vec3 tono = t < 0.65f ? TONO_A : TONO_B;
    return (BASE * (1.0f - m) + tono * m) * b;
}

// A stretch of fence between openings: its arc lengths and whether each end is at a gate.
struct Tramo {
    float inicio, fin;
    bool cancela_inicio, cancela_fin;
};

// A gate opening: its arc lengths.
struct Hueco {
    float inicio, fin;
};

// Rotates a closed curve so that it starts at the point farthest along the loop from any point
// on a path, keeping the seam (where the first post stands twice) away from the gates.
void lejos_de_caminos(std::vector<glm::vec2>& p, std::vector<float>& h,
                      const std::function<bool(glm::vec2)>& en_camino) {
    const std::size_t n = p.size();
    std::vector<std::size_t> en;
    for (std::size_t i = 0; i < n; ++i)
        if (en_camino(p[i])) en.push_back(i);
    if (en.empty()) return;
    std::vector<float> s(n + 1, 0.0f);
    for (std::size_t i = 0; i < n; ++i) s[i + 1] = s[i] + glm::distance(p[i], p[(i + 1) % n]);
    const float L = s[n];
    std::size_t mejor = 0;
    float d_mejor = -1.0f;
    for (std::size_t i = 0; i < n; ++i) {
        float d = motor::mates::MAX;
        for (const std::size_t k : en) {
            const float a = std::abs(s[i] - s[k]);
            d = std::min(d, std::min(a, L - a));
        }
        if (d >= d_mejor) mejor = i, d_mejor = d; // the later of equals
    }
    std::rotate(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(mejor), p.end());
    if (h.size() == n)
        std::rotate(h.begin(), h.begin() + static_cast<std::ptrdiff_t>(mejor), h.end());
}

glm::vec3 en_suelo(glm::vec2 p) {
    return {p.x, 0.0f, p.y};
}

// The fence height the stroke gives at s: a fence does not sink into the ground, nor rise past
// the tallest fence.
float alto_de(const Trazo& tr, float s) {
    return std::clamp(tr.alto_en(s), 0.0f, ALTO_MAXIMO);
}

// Post positions along a run: steps of about 2 m, shortened until the stroke between two posts
// stays within 6 cm of the straight rail, the last bay evened out with the one before.
std::vector<Poste> poner_postes(Azar& azar, const Trazo& tr, const Tramo& tramo) {
    std::vector<float> s{tramo.inicio};
    float prev = tramo.inicio;
    for (;;) {
        const float r = azar.unidad();
        float t = prev + 2.0f + 0.3f * r - 0.15f;
        while (t - prev > 0.9f) {
            const glm::vec2 p0 = tr.en(prev).punto, p1 = tr.en(t).punto;
            const glm::vec2 ab = p1 - p0;
            const float l2 = std::max(glm::dot(ab, ab), 1e-9f);
            float peor = 0.0f;
            for (int k = 1; k <= 7; ++k) {
                const glm::vec2 q = tr.en(prev + (t - prev) * static_cast<float>(k) / 8.0f).punto;
                const float u = std::clamp(glm::dot(q - p0, ab) / l2, 0.0f, 1.0f);
                peor = std::max(peor, glm::distance(q, p0 + u * ab));
            }
            if (peor <= 0.06f) break;
            t = prev + (t - prev) * 0.9f;
        }
        if (t >= tramo.fin - 0.54f) break;
        s.push_back(t);
        prev = t;
    }
    s.push_back(tramo.fin);
    const std::size_t n = s.size();
    if (n >= 3 && s[n - 1] - s[n - 2] < 0.7f * (s[n - 2] - s[n - 3]))
        s[n - 2] = 0.5f * (s[n - 3] + s[n - 1]);

    std::vector<Poste> postes;
    for (std::size_t i = 0; i < n; ++i) {
        bool cancela = false;
        if (i == 0) cancela = n == 1 ? tramo.cancela_fin : tramo.cancela_inicio;
        if (i + 1 == n && i > 0) cancela = tramo.cancela_fin;
        postes.push_back({s[i], cancela});
    }
    return postes;
}

// Plants one post: thickness, height, tilt and the rail offsets, seven draws.
Plantado plantar(Azar& azar, const Trazo& tr, const Poste& poste) {
    const glm::vec2 p = tr.en(poste.distancia).punto;
    const float h = alto_de(tr, poste.distancia);
    const bool c = poste.cancela;
    Plantado q;
    const float r1 = azar.unidad();
    q.grueso = c ? 0.18f * (0.94f + 0.12f * r1) : 0.14f * (0.92f + 0.16f * r1);
    const float r2 = azar.unidad();
    q.alto = c ? h + 0.2f - 0.03f + 0.06f * r2 : h - 0.05f + 0.1f * r2;
    const float a = DOS_PI * azar.unidad();
    const float inclinacion = (0.2f + 0.8f * azar.unidad()) * (c ? GRADO : 0.04363323f);
    q.eje = {std::cos(a) * std::sin(inclinacion), std::cos(inclinacion),
             std::sin(a) * std::sin(inclinacion)};
    q.pie = en_suelo(p);
    q.alto_valla = h;
    for (float& d : q.desvios) d = 0.06f * azar.unidad() - 0.03f;
    return q;
}

// The piece of a planted post, reaching 0.12 m into the ground; six draws.
Pieza pieza_de_poste(Azar& azar, const Plantado& q, bool cancela) {
    const float giro = DOS_PI * azar.unidad();
    const float fondo = 0.94f + 0.12f * azar.unidad();
    const std::uint32_t v = azar.sacar();
    const std::uint32_t variante =
        cancela ? kit::POSTE_CANCELA + v % 2 : kit::POSTE + v % kit::POSTE_CANCELA;
    const glm::vec3 c = color(azar);
    const float largo = (q.alto + 0.12f) / q.eje.y;
    const glm::vec3 centro = q.pie - q.eje * (0.12f / q.eje.y) + q.eje * largo / 2.0f;
    const glm::quat rotacion = motor::mates::unitario(motor::mates::arco_corto(ARRIBA, q.eje) *
                                                      motor::mates::eje(ARRIBA, giro));
    return {variante, centro, {q.grueso, largo, q.grueso * fondo}, rotacion, c};
}

// How far a rail passes the post it meets (negative: it stops short of the post's centre by
// less than half the thickness).
float vuelo(Azar& azar, bool cancela, bool libre) {
    if (cancela) return -0.025f;
    const float r = azar.unidad();
    if (libre) return 0.05f + 0.09f * r;
    if (r < 0.45f) return 0.03f + 0.08f * azar.unidad();
    return -0.015f;
}

// The rails of one run, bay by bay, alternating sides of the posts.
void poner_travesanos(Azar& azar, const Trazo& tr, const Tramo& tramo,
                      const std::vector<Poste>& postes, const std::vector<Plantado>& plantados,
                      std::vector<Pieza>& piezas) {
    const float L = tr.largo();
    const std::size_t bahias = plantados.size() - 1;
    for (std::size_t i = 0; i < bahias; ++i) {
        const Plantado &P = plantados[i], &Q = plantados[i + 1];
        const float lado = i % 2 == 0 ? 1.0f : -1.0f;
        const bool tres = (P.alto_valla + Q.alto_valla) * 0.5f > 1.2f;
        const float tres_f[] = {0.3f, 0.57f, 0.84f}, dos_f[] = {0.4f, 0.8f};
        const bool libre_inicio =
            !tr.cerrado && i == 0 && tramo.inicio <= 0.001f && !tramo.cancela_inicio;
        const bool libre_fin =
            !tr.cerrado && i + 1 == bahias && tramo.fin >= L - 0.001f && !tramo.cancela_fin;
        for (int k = 0; k < (tres ? 3 : 2); ++k) {
            const float f = tres ? tres_f[k] : dos_f[k];
            const glm::vec3 A = P.pie + P.eje * ((P.alto_valla * f + P.desvios[k]) / P.eje.y);
            const glm::vec3 B = Q.pie + Q.eje * ((Q.alto_valla * f + Q.desvios[k]) / Q.eje.y);
            const float vuelo_a = vuelo(azar, postes[i].cancela, libre_inicio);
            const float vuelo_b = vuelo(azar, postes[i + 1].cancela, libre_fin);
            const float largo = glm::distance(A, B);
            const float clase = (largo - 0.9f) / 1.4f * 6.0f + 2.4f * azar.unidad() - 1.2f;
            const std::uint32_t variante =
                kit::TRAVESANO +
                static_cast<std::uint32_t>(std::clamp(motor::mates::redondear_i32(clase), 0, 5));
            const bool vuelto = azar.unidad() < 0.5f;
            const float balanceo = 0.14f * azar.unidad() - 0.07f;
            const float a = 0.88f + 0.24f * azar.unidad();
            const float b = 0.92f + 0.16f * azar.unidad();
            const glm::vec3 c = color(azar);

            const float eA = P.grueso / 2.0f + vuelo_a, eB = Q.grueso / 2.0f + vuelo_b;
            const glm::vec3 dir = motor::mates::normalizar_o(B - A, glm::vec3(1.0f, 0.0f, 0.0f));
            const glm::vec3 normal =
                motor::mates::normalizar_o(glm::vec3(-dir.z, 0.0f, dir.x), glm::vec3(0.0f));
            const glm::vec3 centro =
                0.5f * ((A - dir * eA) + (B + dir * eB)) + lado * 0.03f * normal;
            const glm::vec3 X = vuelto ? -dir : dir;
            const glm::vec3 Y =
                motor::mates::normalizar_o(ARRIBA - X * X.y, glm::vec3(0.0f, 0.0f, 1.0f));
            const glm::vec3 Z = glm::cross(X, Y);
            const glm::quat rotacion =
                motor::mates::unitario(motor::mates::de_marco(X, Y, Z) *
                                       motor::mates::eje(glm::vec3(1.0f, 0.0f, 0.0f), balanceo));
            piezas.push_back(
                {variante, centro, {largo + eA + eB, 0.095f * a, 0.058f * a * b}, rotacion, c});
        }
    }
}

// The frame of one gate leaf: hinge origin, sag, heading and its horizontal axes.
struct Hoja {
    glm::vec3 origen;
    glm::quat caida, rumbo;
    glm::vec3 X, Z;
};

// One part of a gate leaf at leaf coordinates `local`, rolled by `giro` about the leaf's normal;
// seven draws.
Pieza hoja_de_cancela(Azar& azar, const Hoja& hoja, glm::vec3 local, float giro, glm::vec3 escala) {
    const float r0 = azar.unidad(), r1 = azar.unidad(), r2 = azar.unidad();
    const glm::quat sacudida =
        motor::mates::sacudida(0.02f * r0 - 0.01f, 0.02f * r1 - 0.01f, giro + 0.016f * r2 - 0.008f);
    const std::uint32_t variante = kit::TABLA + azar.sacar() % 4;
    const glm::vec3 c = color(azar);
    const glm::vec3 posicion =
        hoja.origen +
        motor::mates::rotar(hoja.caida, local.x * hoja.X + local.y * ARRIBA + local.z * hoja.Z);
    return {variante, posicion, escala, motor::mates::unitario(hoja.caida * hoja.rumbo * sacudida),
            c};
}

// The leaves of one gate opening: one up to 2.4 m between the inset hinges, two beyond.
void poner_cancela(Azar& azar, const Trazo& tr, const Hueco& hueco, std::vector<Pieza>& piezas) {
    const glm::vec2 A = tr.en(hueco.inicio).punto, B = tr.en(hueco.fin).punto;
    const glm::vec2 dir = motor::mates::direccion(B - A);
    const glm::vec2 A2 = A + 0.115f * dir, B2 = B - 0.115f * dir;
    const float w = glm::distance(A2, B2);
    if (!(w >= 0.5f)) return;
    const float hg =
        std::clamp(0.95f * alto_de(tr, (hueco.inicio + hueco.fin) / 2.0f), 0.85f, 1.4f);
    const int hojas = w > 2.4f ? 2 : 1;
    const float lw = (w - static_cast<float>(hojas - 1) * 0.02f) / static_cast<float>(hojas);
    const int nb = std::max(motor::mates::redondear_i32((lw + 0.02f) / 0.155f), 3);

    for (int j = 0; j < hojas; ++j) {
        const glm::vec2 H0 = j == 0 ? A2 : B2;
        const glm::vec2 x = j == 0 ? dir : -dir;
        Hoja hoja;
        hoja.X = {x.x, 0.0f, x.y};
        hoja.Z = {-hoja.X.z, 0.0f, hoja.X.x};
        hoja.origen = {H0.x, 0.08f, H0.y};
        hoja.rumbo = motor::mates::guinada(x);
        hoja.caida = motor::mates::eje(hoja.Z, -(0.3f + 0.5f * azar.unidad()) * GRADO);

        std::vector<float> anchos(static_cast<std::size_t>(nb));
        float suma = 0.0f;
        for (float& a : anchos) {
            a = 0.12f + 0.03f * azar.unidad();
            suma += a;
        }
        const float escala = (lw - static_cast<float>(nb - 1) * 0.02f) / suma;
        for (float& a : anchos) a *= escala;
        float x0 = 0.0f;
        for (const float a : anchos) {
            const float Lb = hg + 0.03f * azar.unidad() - 0.015f;
            piezas.push_back(hoja_de_cancela(azar, hoja, {x0 + a / 2.0f, Lb / 2.0f, 0.0f}, 0.0f,
                                             {a - 0.001f, Lb, 0.025f}));
            x0 += a + 0.02f;
        }
        for (const float y : {0.17f, hg - 0.17f})
            piezas.push_back(hoja_de_cancela(azar, hoja, {lw / 2.0f, y, 0.0255f}, -PI / 2.0f,
                                             {0.11f, lw - 0.03f, 0.032f}));
        const float dx = lw - 0.24f, dy = hg - 0.34f;
        piezas.push_back(hoja_de_cancela(azar, hoja, {lw / 2.0f, hg / 2.0f, 0.0255f},
                                         std::atan2(dy, dx) - PI / 2.0f,
                                         {0.1f, std::sqrt(dx * dx + dy * dy), 0.0272f}));
    }
}

} // namespace

Generado generar(const Valla& valla, const muros::Sonda& camino_en) {
    const auto en_camino = [&](glm::vec2 p) { return camino_en && camino_en(p) >= 0.5f; };

    // The curve, and for a loop its seam moved away from the paths.
    muros::trazo::Curva curva = valla.curva();
    float largo_curva = 0.0f;
    for (std::size_t i = 1; i < curva.puntos.size(); ++i)
        largo_curva += glm::distance(curva.puntos[i - 1], curva.puntos[i]);
    if (!(largo_curva <= LARGO_MAXIMO)) return {};
    if (valla.cerrada && curva.puntos.size() >= 3)
        lejos_de_caminos(curva.puntos, curva.alturas, en_camino);

    // The stroke.
    const std::optional<Trazo> trazo =
        Trazo::nuevo(curva.puntos, curva.alturas, true, valla.cerrada);
    if (!trazo || !(trazo->largo() <= LARGO_MAXIMO)) return {};
    const Trazo& tr = *trazo;
    const float L = tr.largo();
    Azar azar = Azar::nuevo(valla.semilla);

    // Stretches of path along the stroke; crossings less than 0.6 m apart merge.
    std::vector<Hueco> franjas;
    for (float s = 0.0f; s <= L; s += 0.05f) {
        if (!en_camino(tr.en(s).punto)) continue;
        if (franjas.empty() || s - franjas.back().fin >= 0.6f)
            franjas.push_back({s, s});
        else
            franjas.back().fin = s;
    }

    // Runs and gate openings. An opening touching either end of the fence gets no gate.
    std::vector<Tramo> tramos;
    std::vector<Hueco> huecos;
    float prev = 0.0f;
    bool cancela_antes = false, parado = false;
    for (const Hueco& f : franjas) {
        if (f.fin - f.inicio < 0.3f) continue;
        const float g0 = f.inicio - 0.2f, g1 = f.fin + 0.2f;
        if (g0 <= 0.8f) {
            if (g1 >= L - 0.8f) {
                parado = true;
                break;
            }
            cancela_antes = false;
            prev = g1;
            continue;
        }
        if (g0 - prev > 0.4f) tramos.push_back({prev, g0, cancela_antes, g1 < L - 0.8f});
        if (g1 >= L - 0.8f) {
            parado = true;
            break;
        }
        huecos.push_back({g0, g1});
        cancela_antes = true;
        prev = g1;
    }
    if (!parado && L - prev > 0.4f) tramos.push_back({prev, L, cancela_antes, false});

    // A loop with no opening at its seam wraps through it: the last run ends on the first post.
    const bool envuelve = tr.cerrado && !tramos.empty() && tramos.front().inicio <= 0.001f &&
                          tramos.back().fin >= L - 0.001f;

    // Each run: posts, planting, post pieces, rails.
    Generado g;
    std::optional<Plantado> primero;
    for (std::size_t t = 0; t < tramos.size(); ++t) {
        const std::vector<Poste> postes = poner_postes(azar, tr, tramos[t]);
        std::vector<Plantado> plantados;
        plantados.reserve(postes.size());
        for (const Poste& p : postes) plantados.push_back(plantar(azar, tr, p));
        if (t == 0) primero = plantados.front();
        const bool costura = envuelve && t + 1 == tramos.size();
        if (costura) plantados.back() = *primero;
        for (std::size_t i = 0; i < plantados.size(); ++i) {
            if (costura && i + 1 == plantados.size()) break; // already placed by the first run
            g.piezas.push_back(pieza_de_poste(azar, plantados[i], postes[i].cancela));
            g.postes.push_back(
                {plantados[i].pie.x, plantados[i].pie.z, plantados[i].grueso / 2.0f});
        }
        poner_travesanos(azar, tr, tramos[t], postes, plantados, g.piezas);
    }

    // Gates, after every run.
    for (const Hueco& h : huecos) poner_cancela(azar, tr, h, g.piezas);
    return g;
}

} // namespace vallas
