/*
 * Turns exact outlines into strokes that look hand-drawn and supplies the small building steps the
 * scenes are assembled from. `a_mano` resamples a closed outline at no more than 0.15 m per step
 * and jitters each sample. `mano_torpe` also sways the stroke along each edge's normal with two
 * sine waves and then smooths it, for open or closed strokes. Both first reject strokes that
 * `dibujable` finds unbounded and return an empty list, and both take all of their randomness from
 * one `Azar` seeded with `semilla`. The `recetas` functions feed these strokes and records into
 * `Mundo` through its `poner_*` calls and `caminos` grid, without regenerating anything.
 */
#include "tarvel/mundo/recetas.hpp"

#include "motor/mates.hpp"
#include "muros/azar.hpp"
#include "tarvel/ocupacion.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <utility>

namespace tarvel::mundo {

namespace {

constexpr float PASO = 0.15f;     // longest step between resampled points, metres
constexpr float TEMBLOR = 0.012f; // largest jitter on each axis, metres

// Whether a stroke can be redrawn: every point finite and within reach, and a bounded length
// (the last edge back to the start counted when `cerrado`), so that the samples stay bounded.
bool dibujable(std::span<const glm::vec2> puntos, bool cerrado) {
    // The length is summed in double, so many long edges near the limit do not lose precision
    // before the comparison.
    double largo = 0.0;
    for (std::size_t i = 0; i < puntos.size(); ++i) {
        const glm::vec2 p = puntos[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > muros::trazo::LIMITE ||
            std::abs(p.y) > muros::trazo::LIMITE) {
            return false;
        }
        // On an open stroke the last point adds no edge. On a closed one the modulo wraps the last
        // point's edge back to the first point. A single point adds no length either way.
        if (i + 1 < puntos.size() || (cerrado && puntos.size() > 1)) {
            largo += glm::distance(glm::dvec2(p), glm::dvec2(puntos[(i + 1) % puntos.size()]));
        }
    }
    return largo <= muros::trazo::LARGO_MAXIMO;
}

// Samples on an edge of length `largo`: one per started 0.15 m, at least one.
std::uint32_t muestras(float largo) {
    // A 0.31 m edge gets ceil(2.07) = 3 samples. A zero-length edge gives ceil(0) = 0, which is
    // raised to 1 so that its start point is still kept.
    return std::max(motor::mates::a_u32(std::ceil(largo / PASO)), 1u);
}

// Moves every point by the next two unit draws of `azar`, each mapped to [−0.012, 0.012).
void temblar(std::vector<glm::vec2>& puntos, muros::azar::Azar& azar) {
    for (glm::vec2& p : puntos) {
        // The draws go x then y for each point in order. The jitter of any point therefore depends
        // on how many points come before it.
        const float u1 = azar.unidad();
        const float u2 = azar.unidad();
        p += glm::vec2(u1 * (2.0f * TEMBLOR) - TEMBLOR, u2 * (2.0f * TEMBLOR) - TEMBLOR);
    }
}

} // namespace

std::vector<glm::vec2> a_mano(std::span<const glm::vec2> contorno, std::uint64_t semilla) {
    std::vector<glm::vec2> trazo;
    if (!dibujable(contorno, true)) {
        return trazo;
    }
    for (std::size_t i = 0; i < contorno.size(); ++i) {
        const glm::vec2 p = contorno[i];
        const glm::vec2 d = contorno[(i + 1) % contorno.size()] - p;
        // Each edge yields its start point and k − 1 evenly spaced points before its end. The next
        // edge supplies the end point, so no corner is repeated.
        const std::uint32_t k = muestras(glm::length(d));
        for (std::uint32_t j = 0; j < k; ++j) {
            trazo.push_back(p + d * (static_cast<float>(j) / static_cast<float>(k)));
        }
    }
    // For example, a 1 m square gives 7 samples per edge, 28 in all, of which the last three are
    // dropped before jittering.
    if (trazo.size() >= 3) {
        trazo.resize(trazo.size() - 3);
    }
    muros::azar::Azar azar = muros::azar::Azar::nuevo(semilla);
    temblar(trazo, azar);
    return trazo;
}

std::vector<glm::vec2> mano_torpe(std::span<const glm::vec2> trazo, bool cerrado,
                                  std::uint64_t semilla) {
    std::vector<glm::vec2> r;
    if (trazo.empty() || !dibujable(trazo, cerrado)) {
        return r;
    }
    muros::azar::Azar azar = muros::azar::Azar::nuevo(semilla);
    // Two phases in [0, 6) make each seed sway differently. The sway is at most 0.12 + 0.05 = 0.17
    // m to either side.
    const float f1 = 6.0f * azar.unidad();
    const float f2 = 6.0f * azar.unidad();
    const auto onda = [&](float s) {
        return 0.12f * std::sin(f1 + 0.8f * s) + 0.05f * std::sin(f2 + 2.3f * s);
    };

    const std::size_t aristas = cerrado ? trazo.size() : trazo.size() - 1;
    // `s` keeps growing across edges, so the sway runs on without a jump at each corner.
    float s = 0.0f; // arc length travelled along the whole stroke
    for (std::size_t i = 0; i < aristas; ++i) {
        const glm::vec2 p = trazo[i];
        const glm::vec2 d = trazo[(i + 1) % trazo.size()] - p;
        const float largo = glm::length(d);
        if (!(largo > 0.0f)) {
            continue; // a repeated point has no direction to sway across
        }
        // The unit left-hand normal of the edge. The sway moves each sample along it.
        const glm::vec2 n = glm::vec2(-d.y, d.x) / largo;
        const std::uint32_t k = muestras(largo);
        const float paso = largo / static_cast<float>(k);
        for (std::uint32_t j = 0; j < k; ++j) {
            r.push_back(p + d * (static_cast<float>(j) / static_cast<float>(k)) + n * onda(s));
            s += paso;
        }
    }
    if (cerrado) {
        if (r.size() >= 3) {
            r.resize(r.size() - 3);
        }
    } else {
        // An open stroke keeps its exact last point, which the loop never emits.
        r.push_back(trazo.back());
    }

    if (r.size() >= 3) {
        // Three passes of the 1/4, 1/2, 1/4 kernel over the interior points. The two end points
        // never move. Each pass reads only the previous pass's values through `antes`.
        for (int pasada = 0; pasada < 3; ++pasada) {
            const std::vector<glm::vec2> antes = r;
            for (std::size_t i = 1; i + 1 < r.size(); ++i) {
                r[i] = 0.5f * antes[i] + 0.25f * (antes[i - 1] + antes[i + 1]);
            }
        }
    }
    // The jitter continues the same `Azar` after the two phase draws, so one seed fixes the whole
    // stroke.
    temblar(r, azar);
    return r;
}

namespace recetas {

std::size_t muro_libre(Mundo& mundo, std::vector<glm::vec2> puntos, std::uint64_t semilla,
                       std::span<const float> alturas, float alto) {
    muros::Muro m = muros::Muro::por(std::move(puntos), semilla, alto);
    if (!alturas.empty()) {
        // The given heights replace those `por` set before simplification, so the simplification
        // works on them.
        m.alturas.assign(alturas.begin(), alturas.end());
    }
    m.simplificar();
    return mundo.poner_muro(std::move(m));
}

std::size_t valla(Mundo& mundo, std::vector<glm::vec2> puntos, std::uint64_t semilla,
                  std::vector<bool> esquinas) {
    vallas::Valla v = vallas::Valla::por(std::move(puntos), semilla, ALTO_TRAZO);
    // Simplification is used only when no corner flags are given. Given flags are stored as they
    // are.
    if (esquinas.empty()) {
        v.simplificar();
    } else {
        v.es_esquina = std::move(esquinas);
    }
    return mundo.poner_valla(std::move(v));
}

casas::Hueco hueco(glm::vec2 punto, float alfeizar, bool ventana, std::uint8_t tamano,
                   std::uint32_t madera) {
    casas::Hueco h;
    h.punto = punto;
    h.madera = madera;
    h.alfeizar = alfeizar;
    // `tamano` is a size index, turned into a size class by `de_indice`.
    h.tamano = casas::Tamano::de_indice(tamano);
    h.ventana = ventana;
    return h;
}

casas::Edificio casa(const std::array<glm::vec2, 4>& esquinas, std::uint64_t semilla, float alto,
                     float pendiente, std::vector<casas::Hueco> huecos) {
    casas::Casa c;
    c.puntos = esquinas;
    c.semilla = semilla;
    c.alto = alto;
    c.pendiente = pendiente;
    // The record is built from the `Casa` first, and then the given openings replace whatever
    // openings it had.
    casas::Edificio e = c.edificio();
    e.huecos = std::move(huecos);
    return e;
}

glm::vec2 en_circulo(glm::vec2 centro, float radio, float grados) {
    // For example, 90° gives the point `radio` away from `centro` along +z, since the second
    // component is z.
    const float a = grados * (3.14159265f / 180.0f);
    return centro + radio * glm::vec2(std::cos(a), std::sin(a));
}

std::vector<glm::vec2> circulo(glm::vec2 centro, float radio) {
    std::vector<glm::vec2> puntos;
    for (int k = 0; k < 64; ++k) {
        // The 64 points are 5.625° apart. The last one is not the first repeated, so the outline
        // stays open and needs wrapping to be closed.
        const float a = 6.28318531f * static_cast<float>(k) / 64.0f;
        puntos.push_back(centro + radio * glm::vec2(std::cos(a), std::sin(a)));
    }
    return puntos;
}

muros::Muro lazo_a_mano(std::span<const glm::vec2> contorno, std::uint64_t semilla, float alto) {
    muros::Muro m = muros::Muro::por(a_mano(contorno, semilla), semilla, alto);
    // The stroke is closed within 1 m before simplification, so simplification sees it as a loop.
    m.cerrar(1.0f);
    m.simplificar();
    return m;
}

casas::Edificio sobre_a_mano(std::span<const glm::vec2> contorno, std::uint64_t semilla,
                             float alto) {
    casas::Edificio e = casas::Edificio::sobre(lazo_a_mano(contorno, semilla));
    e.alto = alto;
    return e;
}

void pendiente_de_cubierta(casas::Edificio& edificio) {
    // The cover is built for the building's current `alto`. Set the height before calling this.
    edificio.tejado.pendiente = edificio.cubierta_nueva(edificio.alto).pendiente();
}

casas::Edificio lazo_con_tejado(std::span<const glm::vec2> contorno, std::uint64_t semilla,
                                float alto) {
    casas::Edificio e = sobre_a_mano(contorno, semilla, alto);
    pendiente_de_cubierta(e);
    return e;
}

void arbol(Mundo& mundo, float x, float z, float alto, std::uint64_t semilla) {
    // The trailing 0 is palette 0, and no generated tree is made here.
    mundo.poner_arbol(arboles::Arbol{x, z, semilla, alto, 0});
}

void camino(Mundo& mundo, glm::vec2 punto, float radio) {
    // Each dab's painted cell rectangle grows `suelo_sucio`. `ocupacion::unir` merges it with what
    // earlier dabs already painted.
    mundo.suelo_sucio =
        ocupacion::unir(mundo.suelo_sucio, mundo.caminos.pintar(false, punto.x, punto.y, radio));
}

void camino(Mundo& mundo, std::span<const glm::vec2> puntos, float radio) {
    for (const glm::vec2 p : puntos) {
        camino(mundo, p, radio);
    }
}

} // namespace recetas

} // namespace tarvel::mundo
