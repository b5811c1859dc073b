// The orbit camera: an eye on a sphere about a target point, never rolling (up is always +Y).
//
// Screen positions are normalized device coordinates: x from −1 (left) to 1 (right), y from −1
// (bottom) to 1 (top); every operation that needs the projection takes the aspect ratio
// (width / height). The projection is infinite with reversed depth: the near plane at 0.05 m maps
// to depth 1 and infinity to 0.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>

namespace motor::camara {

// The camera's reach: its target stays within ±ALCANCE metres of the origin in x and z, and the
// pointer's ground points beyond it count as none.
inline constexpr float ALCANCE = 400.0f;

// A view ray: where it starts (on the near plane) and its unit direction.
struct Rayo {
    glm::vec3 origen;
    glm::vec3 direccion;
};

// A plain value; angles in degrees. Azimuth 0 puts the eye on the +z side of the target, 90° on
// the +x side.
struct Camara {
    glm::vec3 objetivo; // metres; the eye orbits it
    float distancia;    // from the eye to the target, metres
    float rumbo;        // azimuth, kept in [0, 360) by orbitar_en
    float elevacion;    // above the horizontal, kept in [2, 89] by orbitar_en
    float campo;        // vertical field of view

    // objetivo + distancia × (sin rumbo · cos elevacion, sin elevacion, cos rumbo · cos elevacion).
    glm::vec3 ojo() const;
    // The unit vector from the eye towards the target.
    glm::vec3 direccion() const;

    // Projection times view: a right-handed look-at with up +Y, and the reversed-depth infinite
    // perspective with its near plane at 0.05 m.
    glm::mat4 vista_proyeccion(float aspecto) const;
    // The view ray through a device point.
    Rayo rayo(glm::vec2 punto, float aspecto) const;
    // Where the view ray through a device point meets the ground y = 0; none when it runs level
    // or rises.
    std::optional<glm::vec3> sobre_el_suelo(glm::vec2 punto, float aspecto) const;
    // The device point of a world point (possibly outside −1 … 1); none behind the eye or in its
    // plane.
    std::optional<glm::vec2> a_pantalla(glm::vec3 punto, float aspecto) const;

    // Turns the camera about `pivote` so that the pivot keeps its place on the screen; the
    // elevation ends in [2, 89] and a turn that would sink the eye below 0.3 m (and below where it
    // was) keeps its elevation.
    void orbitar_en(glm::vec3 pivote, float d_rumbo, float d_elevacion);
    // Scales eye and target about `punto` by about `factor`, keeping the eye between 0.5 m and
    // 600 m from it (a camera already outside that range may only move back towards it).
    void acercar_a(glm::vec3 punto, float factor);
    // Slides the target on the ground plane so that the pointer ray (origen, direccion) passes
    // through the grabbed point again; the target stays within ±400 m in x and z.
    void desplazar(glm::vec3 agarrado, glm::vec3 origen, glm::vec3 direccion);
    // The orbit pivot along a pointer ray: the scene hit when given, else the ground or the
    // target's horizontal plane, else `distancia` along the ray; never farther than a few times
    // the camera's reach.
    glm::vec3 pivote(glm::vec3 origen, glm::vec3 direccion, std::optional<float> golpe) const;
    // Keeps the eye and slides the target along the view to `nueva` metres from it. Refused
    // (false, unchanged) outside 0.5 … 600 m, for changes of 3 % or less, and when the new target
    // would leave ±400 m in x or z.
    bool reenfocar(float nueva);
};

} // namespace motor::camara
