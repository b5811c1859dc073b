#include "muros/tramo.hpp"

#include "motor/mates.hpp"
#include "muros/generar.hpp"

#include <algorithm>
#include <cmath>

namespace muros {

using motor::mates::MAX;

namespace {

// The least wall thickness the generator accepts: zero, negative or NaN would fold the faces.
constexpr float MEDIDA_MINIMA = 0.01f;
// The least stone size and course height: the laying loops advance by multiples of these, and a
// face holds about one stone per stone-sized patch, so a stone of 10 cm keeps a wall within
// about eight times the stones of an ordinary one (0.34 by 0.26) whatever the record asks.
constexpr float PIEDRA_MINIMA = 0.1f;
// Beyond this a measure means nothing for a wall and only costs memory.
constexpr float MEDIDA_MAXIMA = 100.0f;
// No wall holds more courses than this, whatever its height.
constexpr std::size_t HILADAS_MAXIMAS = 4096;

// A measure that is not finite says nothing: it reads as the least.
float medida(float x, float minima = MEDIDA_MINIMA) {
    if (!(x >= minima) || !std::isfinite(x)) return minima;
    return std::min(x, MEDIDA_MAXIMA);
}

} // namespace

float Zocalo::linea(float s) const {
    const float z = 0.37f * static_cast<float>(semilla % 1000u);
    glm::vec3 q;
    if (vuelta == 0.0f) {
        q = {0.55f * s, z, 0.5f};
    } else {
        using motor::mates::DOS_PI;
        const float rho = 0.55f * vuelta / DOS_PI;
        const float phi = (s + desfase) * DOS_PI / vuelta;
        q = {rho * std::cos(phi), rho * std::sin(phi), z};
    }
    return alto + 0.16f * azar::ruido(q, semilla);
}

Tramo::Tramo(const Muro& muro_, std::uint32_t menudas_, const Sonda& camino_, const Sonda& pie_)
    : muro(muro_), menudas(menudas_), camino(camino_), pie(pie_), grosor(medida(muro_.grosor)),
      tamano_piedra(medida_de_piedra(muro_.tamano_piedra)),
      alto_piedra(medida_de_piedra(muro_.alto_piedra)) {}

float medida_de_piedra(float x) {
    return medida(x, PIEDRA_MINIMA);
}

bool Tramo::hasta(Fase ultima) {
    if (!preparar()) return false;
    static constexpr std::pair<Fase, void (Tramo::*)()> FASES[] = {
        {Fase::coser, &Tramo::coser},
        {Fase::medir, &Tramo::medir},
        {Fase::juntar, &Tramo::juntar},
        {Fase::abrir_pasos, &Tramo::abrir_pasos},
        {Fase::abrir_vanos, &Tramo::abrir_vanos},
        {Fase::trazar, &Tramo::trazar},
        {Fase::descubrir, &Tramo::descubrir},
        {Fase::reforzar, &Tramo::reforzar},
        {Fase::aparejar, &Tramo::aparejar},
        {Fase::rematar, &Tramo::rematar},
        {Fase::rellenar, &Tramo::rellenar},
        {Fase::revocar, &Tramo::revocar},
    };
    for (const auto& [fase, correr] : FASES) {
        if (fase > ultima) break;
        (this->*correr)();
    }
    return true;
}

Generado Tramo::generar() {
    if (!hasta(Fase::revocar)) return {};
    return entregar();
}

bool Tramo::levantar() {
    if (!hasta_el_remate()) return false;
    seccionar();
    revestir();
    return true;
}

Cabida& Cabida::operator+=(const Cabida& otra) {
    piezas += otra.piezas;
    relleno_vertices += otra.relleno_vertices;
    relleno_indices += otra.relleno_indices;
    revoco_vertices += otra.revoco_vertices;
    revoco_indices += otra.revoco_indices;
    recorrido += otra.recorrido;
    vanos += otra.vanos;
    return *this;
}

void Cabida::reservar(Generado& g) const {
    g.piezas.reserve(piezas);
    g.relleno.reservar(relleno_vertices, relleno_indices);
    g.revoco.reservar(revoco_vertices, revoco_indices);
    g.recorrido.reserve(recorrido);
    g.vanos.reserve(vanos);
}

Cabida Tramo::cabida() const {
    Cabida c;
    c.piezas = piezas.size() + refuerzos.size() + sillares.size();
    const std::size_t cuadros = cuadros_de(secciones);
    c.relleno_vertices = 4 * cuadros;
    c.relleno_indices = 6 * cuadros;
    for (const revoco::Rejilla& r : capas) {
        c.revoco_vertices += r.vertices;
        c.revoco_indices += r.indices;
    }
    c.revoco_vertices += vueltas.vertices.size();
    c.revoco_indices += vueltas.indices.size();
    c.recorrido = resultado.recorrido.size();
    c.vanos = vanos.size();
    return c;
}

void Tramo::entregar_en(Generado& junto) {
    for (const auto* lista : {&piezas, &refuerzos, &sillares})
        junto.piezas.insert(junto.piezas.end(), lista->begin(), lista->end());
    cajas(junto.relleno, secciones, COLOR_RELLENO);
    mallar_capas(junto.revoco);
    junto.juntar_recorrido(resultado.recorrido);
    junto.vanos.insert(junto.vanos.end(), vanos.begin(), vanos.end());
}

Generado generar_tramo(const Muro& muro, std::uint32_t menudas, const Sonda& camino,
                       const Sonda& pie) {
    if (!estimar(muro).cabe()) return {};
    return Tramo(muro, menudas, camino, pie).generar();
}

// --- queries ----------------------------------------------------------------------------------

glm::vec2 Tramo::punto(float s) const {
    return trazo.en(s).punto;
}

glm::vec2 Tramo::direccion(float s) const {
    return trazo.en(s).direccion;
}

float Tramo::coronacion(float s) const {
    return std::max(trazo.alto_en(s) + realce - rebaje, 0.6f * alto_piedra);
}

bool Tramo::sobre_calva(float x0, float x1, float y0, float y1) const {
    for (const revoco::Calva& c : calvas) {
        const float rx = c.medio_ancho + 0.3f, ry = c.medio_alto + 0.3f;
        if (c.centro - rx < x1 && x0 < c.centro + rx && c.altura - ry < y1 && y0 < c.altura + ry) {
            return true;
        }
    }
    return false;
}

// --- phase 3: run values and courses ------------------------------------------------------------

void Tramo::medir() {
    azar = azar::Azar::nuevo(muro.semilla);
    tipo = &piedra::Piedra::de(muro.piedra);
    con_lado = muro.lado.has_value();
    if (con_lado) {
        // A turn is an angle in [−π, π]; one that is not a number reads as none.
        const auto giro = [](float g) {
            using motor::mates::PI;
            return std::isfinite(g) ? std::clamp(g, -PI, PI) : 0.0f;
        };
        giro_inicio = giro(muro.lado->giro_inicio);
        giro_fin = giro(muro.lado->giro_fin);
    }
    con_tope = con_lado ? !muro.lado->marca : (cerrado && muro.tope.has_value());
    medio_grosor = grosor / 2.0f;

    constexpr float GRADOS_25 = 0.436332315f, GRADOS_100 = 1.74532926f;
    theta_inicio = motor::mates::acotar(std::fabs(giro_inicio), GRADOS_25, GRADOS_100);
    theta_fin = motor::mates::acotar(std::fabs(giro_fin), GRADOS_25, GRADOS_100);
    phi_inicio = std::min(std::fabs(giro_inicio), GRADOS_100) / 2.0f;
    phi_fin = std::min(std::fabs(giro_fin), GRADOS_100) / 2.0f;
    if (con_lado) {
        inicio = -medio_grosor * std::tan(phi_inicio);
        fin = largo + medio_grosor * std::tan(phi_fin);
    } else {
        inicio = 0.0f;
        fin = largo;
    }

    rebaje = con_tope ? 0.0f : 0.9f * alto_piedra;
    realce = con_tope ? 0.03f : 0.0f;
    if (con_lado)
        techo = realce + (std::isnan(muro.lado->medida) ? MAX : muro.lado->medida);
    else if (muro.tope)
        techo = realce + *muro.tope;
    else
        techo = 0.0f;

    float alto_max = 0.0f;
    for (float h : trazo.alturas) alto_max = std::max(alto_max, h);
    coronacion_maxima = std::max(alto_max + realce - rebaje, 0.6f * alto_piedra);
    resultado.recorrido = trazo.puntos;

    con_revoco = muro.fuera.has_value() && con_tope;
    sin_revoco = con_revoco && muro.sin_revoco;
    piedra_vista = !con_revoco || muro.sin_revoco;
    grosor_revocado = con_revoco ? grosor + (sin_revoco ? 0.05f : 0.06f) : grosor;
    capa_fina = sin_revoco ? 0.025f : 0.05f;
    hondo_esquina = con_revoco ? grosor + 2.0f * capa_fina : grosor;
    base_juego = tipo->bloque(menudas);

    // Courses. All sides of one closed wall draw them from the whole wall's seed, so that they
    // meet at the corners at the same heights.
    azar::Azar propio = azar::Azar::nuevo(con_lado ? muro.lado->semilla_muro : 0);
    azar::Azar& fuente = con_lado ? propio : azar;
    const bool de_edificio = con_lado && !muro.lado->marca;
    const float cima = de_edificio ? std::min(techo, coronacion_maxima) : coronacion_maxima;
    const float v = (piedra_vista ? 0.28f : 0.18f) + tipo->variacion_hilada;
    const float adelgazo = piedra_vista ? 0.01f : 0.04f;
    const auto altura = [&](std::size_t k, float u) {
        const float f =
            k == 0 ? 1.2f : 1.0f - static_cast<float>(std::min<std::size_t>(k, 6)) * adelgazo;
        return alto_piedra * ((1.0f - v) + 2.0f * v * u) * f;
    };
    float y = 0.0f;
    while (y < cima - 0.001f && hiladas.size() < HILADAS_MAXIMAS) {
        float h = altura(hiladas.size(), fuente.unidad());
        if (cima - (y + h) < 0.45f * alto_piedra) h = cima - y; // the last course takes the rest
        hiladas.push_back({y, h});
        y += h;
    }
    if (de_edificio) {
        // Above the eaves a gable goes on in whole courses up to the top line.
        while (y < coronacion_maxima - 0.001f && hiladas.size() < HILADAS_MAXIMAS) {
            const float h = altura(hiladas.size(), fuente.unidad());
            if (y + h > coronacion_maxima - 0.5f * alto_piedra) break;
            hiladas.push_back({y, h});
            y += h;
        }
    }
}

// --- phase 8: bare patches and the bare base ----------------------------------------------------

void Tramo::descubrir() {
    alto_calvas = techo > 0.0f ? std::min(techo, coronacion_maxima) : coronacion_maxima;
    if (!con_revoco || sin_revoco) return;
    calvas = revoco::calvas(con_lado, muro.semilla, largo, coronacion_maxima, alto_calvas);
    if (cerrado) {
        for (revoco::Calva& c : calvas) c.centro = motor::mates::resto(c.centro - desfase, largo);
    }
    zocalo = Zocalo{
        std::min(0.45f + 0.022f * std::max(alto_calvas - 3.0f, 0.0f), 1.0f),
        static_cast<std::uint32_t>(muro.semilla) ^ 0x02ca10c0u,
        cerrado ? largo : 0.0f,
        desfase,
    };
}

Generado Tramo::entregar() {
    // The face stones are the bulk: the other two lists go in front of them, in place when the
    // room reserved for them suffices.
    resultado.piezas = std::move(sillares);
    resultado.piezas.insert(resultado.piezas.begin(), refuerzos.begin(), refuerzos.end());
    resultado.piezas.insert(resultado.piezas.begin(), piezas.begin(), piezas.end());
    resultado.vanos = std::move(vanos);
    return std::move(resultado);
}

} // namespace muros
