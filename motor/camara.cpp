#include "motor/camara.hpp"

#include "motor/mates.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

namespace motor::camara {

namespace {

constexpr float RADIANES = 0.017453292f;
constexpr float CERCA = 0.05f; // near plane, metres

// The unit offset from the target to the eye.
glm::vec3 hacia_el_ojo(float rumbo, float elevacion) {
    const float r = rumbo * RADIANES;
    const float e = elevacion * RADIANES;
    return {std::sin(r) * std::cos(e), std::sin(e), std::cos(r) * std::cos(e)};
}

glm::vec3 dividir_w(glm::vec4 v) {
    return glm::vec3(v) / v.w;
}

} // namespace

glm::vec3 Camara::ojo() const {
    return objetivo + distancia * hacia_el_ojo(rumbo, elevacion);
}

glm::vec3 Camara::direccion() const {
    return -hacia_el_ojo(rumbo, elevacion);
}

glm::mat4 Camara::vista_proyeccion(float aspecto) const {
    const glm::vec3 e = ojo();
    const glm::vec3 f = glm::normalize(objetivo - e);
    const glm::vec3 s = glm::normalize(glm::cross(f, glm::vec3(0.0f, 1.0f, 0.0f)));
    const glm::vec3 u = glm::cross(s, f);
    // Columns: rows s, u, −f and translation (−s·e, −u·e, f·e).
    glm::mat4 v(1.0f);
    for (int c = 0; c < 3; ++c) {
        v[c][0] = s[c];
        v[c][1] = u[c];
        v[c][2] = -f[c];
    }
    v[3][0] = -glm::dot(s, e);
    v[3][1] = -glm::dot(u, e);
    v[3][2] = glm::dot(f, e);

    // Clip z is always the near distance and clip w the distance in front of the eye, so device
    // depth is 0.05 / distance: 1 on the near plane, falling towards 0 at infinity.
    const float medio = 0.5f * campo * RADIANES;
    const float g = std::cos(medio) / std::sin(medio);
    glm::mat4 p(0.0f);
    p[0][0] = g / aspecto;
    p[1][1] = g;
    p[2][3] = -1.0f;
    p[3][2] = CERCA;
    return p * v;
}

Rayo Camara::rayo(glm::vec2 punto, float aspecto) const {
    const glm::mat4 m = glm::inverse(vista_proyeccion(aspecto));
    const glm::vec3 cerca = dividir_w(m * glm::vec4(punto, 1.0f, 1.0f));
    const glm::vec3 medio = dividir_w(m * glm::vec4(punto, 0.5f, 1.0f));
    return {cerca, glm::normalize(medio - cerca)};
}

std::optional<glm::vec3> Camara::sobre_el_suelo(glm::vec2 punto, float aspecto) const {
    const Rayo r = rayo(punto, aspecto);
    if (!(r.direccion.y < -0.0001f)) return std::nullopt;
    return r.origen + r.direccion * (-r.origen.y / r.direccion.y);
}

std::optional<glm::vec2> Camara::a_pantalla(glm::vec3 punto, float aspecto) const {
    const glm::vec4 clip = vista_proyeccion(aspecto) * glm::vec4(punto, 1.0f);
    if (!(clip.w > 0.0001f)) return std::nullopt;
    return glm::vec2(clip.x / clip.w, clip.y / clip.w);
}

void Camara::orbitar_en(glm::vec3 p, float d_rumbo, float d_elevacion) {
    float e1 = elevacion + d_elevacion;
    if (e1 < 2.0f) e1 = 2.0f;
    if (e1 > 89.0f) e1 = 89.0f;
    if (std::isnan(e1)) e1 = elevacion;

    // Down the elevation about the horizontal axis, then round +Y by the azimuth change: this
    // carries the eye offset of (rumbo, elevacion) onto that of (rumbo + d_rumbo, e1).
    const float r = rumbo * RADIANES;
    const glm::quat giro = mates::eje({0.0f, 1.0f, 0.0f}, d_rumbo * RADIANES);
    const glm::vec3 horizontal(std::cos(r), 0.0f, -std::sin(r));
    glm::quat q = giro * mates::eje(horizontal, (elevacion - e1) * RADIANES);

    const glm::vec3 antes = ojo();
    const glm::vec3 despues = p + mates::rotar(q, antes - p);
    if (despues.y < 0.3f && despues.y < antes.y) {
        // Turning about a pivot high above would sink the eye into the ground: turn only.
        q = giro;
        e1 = elevacion;
    }

    objetivo = p + mates::rotar(q, objetivo - p);
    float nuevo = std::fmod(rumbo + d_rumbo, 360.0f);
    if (nuevo < 0.0f) nuevo += 360.0f;
    if (nuevo >= 360.0f) nuevo = 0.0f; // −tiny + 360 rounds to 360
    rumbo = nuevo;
    elevacion = e1;
}

void Camara::acercar_a(glm::vec3 p, float factor) {
    const glm::vec3 e = ojo();
    const float d = glm::length(e - p);
    if (!(d >= 0.0001f)) return;
    float s = mates::acotar(d * factor, std::min(d, 0.5f), std::max(d, 600.0f)) / d;
    if (e.y < p.y && s > 1.0f) {
        // Zooming out from a point above the eye never takes the eye below min(its height, 0.3).
        const float t = (p.y - std::min(e.y, 0.3f)) / (p.y - e.y);
        s = std::min(s, std::max(t, 1.0f));
    }
    objetivo = p + (objetivo - p) * s;
    distancia *= s;
}

void Camara::desplazar(glm::vec3 g, glm::vec3 o, glm::vec3 d) {
    const float alcance = 4.0f * std::max(glm::length(o - g), 0.5f);
    float t = (g.y - o.y) / d.y;
    t = (t > 0.0f && std::abs(d.y) > 0.000001f) ? std::min(t, alcance) : alcance;
    const glm::vec3 h = o + d * t;
    const float x = objetivo.x + g.x - h.x;
    const float z = objetivo.z + g.z - h.z;
    if (!std::isfinite(x) || !std::isfinite(z)) return;
    objetivo.x = std::clamp(x, -ALCANCE, ALCANCE);
    objetivo.z = std::clamp(z, -ALCANCE, ALCANCE);
}

glm::vec3 Camara::pivote(glm::vec3 o, glm::vec3 d, std::optional<float> golpe) const {
    float t = distancia;
    if (golpe) {
        t = *golpe;
    } else if (std::abs(d.y) > 0.000001f && -o.y / d.y > 0.0f) {
        t = -o.y / d.y;
    } else if ((objetivo.y - o.y) / d.y > 0.0f && std::abs(d.y) > 0.000001f) {
        t = (objetivo.y - o.y) / d.y;
    }
    const float altura = std::max(ojo().y, 0.0f);
    const float tope = 4.0f * std::max({altura / std::sin(elevacion * RADIANES), distancia, 0.5f});
    return o + d * std::min(t, tope);
}

bool Camara::reenfocar(float nueva) {
    if (!(nueva >= 0.5f && nueva <= 600.0f)) return false;
    if (!(std::abs(nueva / distancia - 1.0f) > 0.03f)) return false;
    const glm::vec3 destino = ojo() + direccion() * nueva;
    if (!(std::max(std::abs(destino.x), std::abs(destino.z)) <= ALCANCE)) return false;
    objetivo = destino;
    distancia = nueva;
    return true;
}

} // namespace motor::camara
