#include "muros/generar.hpp"

#include "motor/mates.hpp"
#include "muros/tramo.hpp"
#include "muros/trazo.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>

namespace muros {

namespace {

// Core vertices per metre of wall (a section every 0.1 m, a few boxes each), and the height a
// wall's finish adds over its stroke.
constexpr double NUCLEO_POR_METRO = 200.0;
constexpr double REMATE = 0.3;
// What the generator itself makes of the stone measures (tramo.cpp, sillares.cpp, refuerzos.cpp,
// revocar.cpp): a wall stands at least 0.6 course heights high; above its first courses a course
// averages 0.76 course heights; no wall holds more than 4096 courses, each at most 1.5 course
// heights; on a curved stroke a stone is shortened to keep to it, so that a stone size past half
// a metre no longer means fewer stones. The plaster is meshed over a grid of columns 0.16 m apart
// two rows a course and, where bare patches or loose stones call for it or above the last
// course, a row every 0.13 m or 0.08 m. The loose stones set in it are as long as the stones:
// past 5 m, their holes' borders cross ever more of the grid.
constexpr double ALTO_MINIMO = 0.6;
constexpr double HILADA_MEDIA = 0.76;
constexpr double HILADAS = 4096.0;
constexpr double HILADA_MAXIMA = 1.5;
constexpr double LARGO_CURVO = 0.5;
constexpr double COLUMNA_REVOCO = 0.16;
constexpr double FILA_REVOCO = 0.08;
constexpr double SUELTA_LARGA = 5.0;
} // namespace

Estimacion& Estimacion::operator+=(const Estimacion& otra) {
    piezas += otra.piezas;
    vertices += otra.vertices;
    return *this;
}

bool Estimacion::cabe() const {
    return piezas <= PIEZAS_MAXIMAS && vertices <= VERTICES_MAXIMOS;
}

Estimacion estimar_cara(double largo, double alto, float tamano, float alto_piedra, bool revocado) {
    const double largo_piedra = medida_de_piedra(tamano);
    const double t = std::min(largo_piedra, LARGO_CURVO);
    const double a = medida_de_piedra(alto_piedra);
    const double h = std::min(std::max(alto, ALTO_MINIMO * a), HILADAS * HILADA_MAXIMA * a);
    // Every course, and two more for the first ones and the wall's top, on both faces.
    const double hiladas = std::min(h / (HILADA_MEDIA * a), HILADAS) + 2.0;
    Estimacion e;
    e.piezas = 2.0 * largo * hiladas / t;
    e.vertices = NUCLEO_POR_METRO * largo;
    // A vertex at each node of the plaster's grid and one where its edges cross a hole's border.
    if (revocado)
        e.vertices += 2.0 * (largo / COLUMNA_REVOCO) * (2.0 * hiladas + h / FILA_REVOCO) *
                      std::max(1.0, largo_piedra / SUELTA_LARGA);
    return e;
}

Estimacion estimar(const Muro& muro) {
    // The points and heights the stroke would keep (trazo.hpp): far or non-finite points are
    // dropped, far or non-finite heights read 1.0.
    double largo = 0.0;
    std::optional<glm::vec2> primero, antes;
    for (const glm::vec2 p : muro.puntos) {
        if (!(std::fabs(p.x) <= trazo::LIMITE && std::fabs(p.y) <= trazo::LIMITE)) continue;
        if (antes) largo += std::hypot(double(p.x) - antes->x, double(p.y) - antes->y);
        if (!primero) primero = p;
        antes = p;
    }
    if (muro.cerrado && primero)
        largo += std::hypot(double(primero->x) - antes->x, double(primero->y) - antes->y);
    double alto = muro.alturas.empty() ? 1.0 : 0.0;
    for (const float h : muro.alturas)
        alto = std::max(alto, std::fabs(h) <= trazo::LIMITE ? h : 1.0);
    const bool con_tope = muro.lado ? !muro.lado->marca : muro.cerrado && muro.tope.has_value();
    return estimar_cara(largo, alto + REMATE, muro.tamano_piedra, muro.alto_piedra,
                        muro.fuera.has_value() && con_tope);
}

Generado generar(const Muro& muro, std::uint32_t menudas, const Sonda& camino) {
    const Sonda sin_edificios = [](glm::vec2) { return motor::mates::MAX; };
    return generar_junto(muro, menudas, camino, sin_edificios);
}

Generado generar_junto(const Muro& muro, std::uint32_t menudas, const Sonda& camino,
                       const Sonda& pie) {
    if (muro.piedra != 1) return generar_de_su_medida(muro, menudas, camino, pie);
    Muro granito = muro;
    granito.tamano_piedra *= 0.85f;
    granito.alto_piedra *= 0.85f;
    return generar_de_su_medida(granito, menudas, camino, pie);
}

Generado generar_de_su_medida(const Muro& muro, std::uint32_t menudas, const Sonda& camino,
                              const Sonda& pie) {
    if (!estimar(muro).cabe()) return {};
    if (!muro.cerrado || muro.lado) return generar_tramo(muro, menudas, camino, pie);
    const std::vector<Muro> lados = muro.lados();
    if (lados.empty()) return generar_tramo(muro, menudas, camino, pie);
    // Every side is put up first, so that the whole wall's result can be reserved once and each
    // side's meshes made straight into it. A deque holds the runs without moving them.
    std::deque<Tramo> tramos;
    Cabida cabida;
    for (const Muro& lado : lados) {
        Tramo& t = tramos.emplace_back(lado, menudas, camino, pie);
        if (t.levantar())
            cabida += t.cabida();
        else
            tramos.pop_back();
    }
    Generado junto;
    cabida.reservar(junto);
    for (Tramo& t : tramos) t.entregar_en(junto);
    return junto;
}

} // namespace muros
