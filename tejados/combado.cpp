#include "tejados/combado.hpp"

#include "motor/mates.hpp"
#include "muros/azar.hpp"
#include "muros/trazo.hpp"

#include <algorithm>
#include <cmath>

namespace tejados::combado {

namespace {

using motor::mates::acotar;

// A point a roof can stand on: finite and within the ground limit, so that every difference and
// square of two coordinates, and the membrane values built from them, stay finite.
bool valido(glm::vec2 p) {
    return std::abs(p.x) <= muros::trazo::LIMITE && std::abs(p.y) <= muros::trazo::LIMITE;
}

bool valido(float v) {
    return std::abs(v) <= muros::trazo::LIMITE;
}

// Which nodes of one grid row (at height y, nodes at x0 + celda × i) lie inside a closed
// outline, by the even–odd rule: a node is inside when a ray towards +x crosses an odd number of
// sides. A side's crossing of the row is the same for every node of it, so it is found once.
void dentro_en_fila(std::span<const glm::vec2> poligono, float y, float x0, float celda,
                    std::vector<float>& cruces, std::vector<bool>& dentro) {
    cruces.clear();
    const std::size_t n = poligono.size();
    for (std::size_t k = 0; k < n; ++k) {
        const glm::vec2 a = poligono[k];
        const glm::vec2 b = poligono[k + 1 == n ? 0 : k + 1];
        if ((y < a.y) != (y < b.y)) cruces.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    for (std::size_t i = 0; i < dentro.size(); ++i) {
        const float x = x0 + celda * static_cast<float>(i);
        bool impar = false;
        for (const float c : cruces) impar = impar != (x < c);
        dentro[i] = impar;
    }
}

// The sides of a closed outline as the distance to them is measured: start, direction, squared
// length (at least 1e-12) and box.
struct Lado {
    glm::vec2 a;
    float abx, aby, largo2;
    glm::vec2 lo, hi;
};

std::vector<Lado> lados_de(std::span<const glm::vec2> poligono) {
    std::vector<Lado> r;
    const std::size_t n = poligono.size();
    r.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        const glm::vec2 a = poligono[k];
        const glm::vec2 b = poligono[k + 1 == n ? 0 : k + 1];
        const float abx = b.x - a.x, aby = b.y - a.y;
        r.push_back(
            {a, abx, aby, std::max(abx * abx + aby * aby, 1e-12f), glm::min(a, b), glm::max(a, b)});
    }
    return r;
}

// Distance from q to the nearest side of the closed outline; the largest float when it has none.
// The squares are compared and the root taken once (the root keeps their order), the sides tried
// from `desde` on (the nearest side of the node before, a good first guess), and a side whose box
// lies farther than the nearest so far, by more than `holgura` (what rounding can take off a
// distance), is passed over: its distance cannot be smaller, so the result is the same float
// whatever the order.
float distancia_a(std::span<const Lado> lados, glm::vec2 q, float holgura, std::size_t& desde) {
    float mejor = motor::mates::MAX;
    const std::size_t n = lados.size();
    const std::size_t primero = desde;
    for (std::size_t o = 0; o < n; ++o) {
        const std::size_t k = primero + o < n ? primero + o : primero + o - n;
        const Lado& l = lados[k];
        const float hueco =
            std::max({l.lo.x - q.x, q.x - l.hi.x, l.lo.y - q.y, q.y - l.hi.y}) - holgura;
        if (hueco > 0.0f && hueco * hueco > mejor) continue;
        const float s =
            acotar(((q.x - l.a.x) * l.abx + (q.y - l.a.y) * l.aby) / l.largo2, 0.0f, 1.0f);
        const float dx = q.x - (l.a.x + s * l.abx);
        const float dy = q.y - (l.a.y + s * l.aby);
        const float d2 = dx * dx + dy * dy;
        if (d2 < mejor) {
            mejor = d2;
            desde = k;
        }
    }
    return n == 0 ? mejor : std::sqrt(mejor);
}

} // namespace

std::vector<glm::vec2> desplazar(std::span<const glm::vec2> puntos, float d) {
    std::vector<glm::vec2> salida(puntos.begin(), puntos.end());
    if (!std::isfinite(d)) return salida;
    const std::size_t n = puntos.size();
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 antes = puntos[i == 0 ? n - 1 : i - 1];
        const glm::vec2 p = puntos[i];
        const glm::vec2 despues = puntos[i + 1 == n ? 0 : i + 1];
        const glm::vec2 a = motor::mates::direccion(p - antes);
        const glm::vec2 b = motor::mates::direccion(despues - p);
        const glm::vec2 na(a.y, -a.x);
        const glm::vec2 nb(b.y, -b.x);
        const glm::vec2 m = motor::mates::normalizar_o(na + nb, na);
        // The divisor is the cosine of half the turn; its floor caps the mitre at 3d.
        const float coseno = std::max(na.x * m.x + na.y * m.y, 0.33333334f);
        salida[i] = p + m * d / coseno;
    }
    return salida;
}

Combado Combado::nuevo(std::span<const glm::vec2> alero, std::span<const glm::vec2> muro,
                       float vuelo) {
    if (alero.size() < 3 || !valido(vuelo)) return {};
    const auto malo = [](glm::vec2 p) { return !valido(p); };
    if (std::any_of(alero.begin(), alero.end(), malo) ||
        std::any_of(muro.begin(), muro.end(), malo)) {
        return {};
    }

    glm::vec2 menor = alero[0], mayor = alero[0];
    for (const glm::vec2 p : alero) {
        menor = glm::vec2(std::min(menor.x, p.x), std::min(menor.y, p.y));
        mayor = glm::vec2(std::max(mayor.x, p.x), std::max(mayor.y, p.y));
    }
    const glm::vec2 extension = mayor - menor;
    const float diag = std::sqrt(extension.x * extension.x + extension.y * extension.y);

    Combado c;
    c.celda = acotar(diag / 26.0f, 0.2f, 0.8f);
    // Past the node cap the cells grow; one cell less leaves room for the rounding of the division.
    constexpr float celdas = static_cast<float>(NODOS_MAXIMOS - 6);
    const float lado = std::max(extension.x, extension.y);
    if (lado / c.celda > celdas + 1.0f) c.celda = lado / celdas;
    const auto nodos = [&](float largo) {
        return std::min(motor::mates::a_u32(std::ceil(largo / c.celda)) + 5u, NODOS_MAXIMOS);
    };
    c.ancho = nodos(extension.x);
    c.fondo = nodos(extension.y);
    c.origen = menor - 2.0f * c.celda;

    const std::size_t total = static_cast<std::size_t>(c.ancho) * c.fondo;
    c.forma.assign(total, 0.0f);
    c.distancia.assign(total, 0.0f);
    // The nodes the membrane covers, in sweep order (row by row, x fastest).
    std::vector<std::uint32_t> tendidos;
    const std::vector<Lado> lados = lados_de(muro);
    std::vector<float> cruces;
    std::vector<bool> bajo_alero(c.ancho), bajo_muro(c.ancho);
    std::size_t cerca = 0;
    // A millimetre and a few float steps of the largest coordinate: more than the rounding of a
    // distance measured among these points.
    float mayor_coordenada = std::max({std::fabs(c.origen.x), std::fabs(c.origen.y),
                                       std::fabs(mayor.x), std::fabs(mayor.y)}) +
                             2.0f * c.celda;
    for (const glm::vec2 p : muro)
        mayor_coordenada = std::max({mayor_coordenada, std::fabs(p.x), std::fabs(p.y)});
    const float holgura = 0.001f + 4e-6f * mayor_coordenada;
    for (std::uint32_t j = 0; j < c.fondo; ++j) {
        const float y = c.origen.y + c.celda * static_cast<float>(j);
        dentro_en_fila(alero, y, c.origen.x, c.celda, cruces, bajo_alero);
        dentro_en_fila(muro, y, c.origen.x, c.celda, cruces, bajo_muro);
        for (std::uint32_t i = 0; i < c.ancho; ++i) {
            const glm::vec2 q(c.origen.x + c.celda * static_cast<float>(i), y);
            const std::uint32_t k = j * c.ancho + i;
            const bool borde = i == 0 || j == 0 || i + 1 == c.ancho || j + 1 == c.fondo;
            if (!borde && bajo_alero[i]) tendidos.push_back(k);
            const float d = distancia_a(lados, q, holgura, cerca);
            c.distancia[k] = bajo_muro[i] ? -d : d;
        }
    }

    // A fixed number of over-relaxed Gauss–Seidel sweeps of −∇²u = 1 with u = 0 outside the
    // outline. The field is not run to convergence: the sweeps, their order and the in-place
    // updates are the shape, and changing any of them changes every roof.
    const std::uint32_t n = std::max(c.ancho, c.fondo);
    const float omega = 2.0f / (1.0f + std::sin(motor::mates::PI / static_cast<float>(n)));
    const std::uint32_t barridos = 2 * n <= 30 ? 30 : 2 * n;
    const float carga = c.celda * c.celda;
    float* const u = c.forma.data();
    const std::size_t fila = c.ancho;
    for (std::uint32_t b = 0; b < barridos; ++b) {
        for (const std::uint32_t k : tendidos) {
            const float media = (carga + u[k - 1] + u[k + 1] + u[k - fila] + u[k + fila]) * 0.25f;
            u[k] = u[k] + omega * (media - u[k]);
        }
    }

    float cima = 0.0f;
    for (const float v : c.forma) cima = std::max(cima, v);
    if (cima > 1e-9f) {
        for (float& v : c.forma) v = v / cima;
    }

    c.amplitud = acotar(diag * 0.0095f, 0.03f, 0.15f);
    c.vuelo = vuelo;
    c.semilla = 0;
    return c;
}

float Combado::en(std::span<const float> grid, float x, float z) const {
    if (grid.empty() || ancho < 2 || fondo < 2 ||
        grid.size() != static_cast<std::size_t>(ancho) * fondo) {
        return 0.0f;
    }
    const float gx = acotar((x - origen.x) / celda, 0.0f, static_cast<float>(ancho) - 1.001f);
    const float gz = acotar((z - origen.y) / celda, 0.0f, static_cast<float>(fondo) - 1.001f);
    // Both are clamped to [0, size − 1.001], so truncation is their floor.
    const auto i = static_cast<std::size_t>(gx);
    const auto j = static_cast<std::size_t>(gz);
    const float pie_x = static_cast<float>(i), pie_z = static_cast<float>(j);
    const float fx = gx - pie_x, fz = gz - pie_z;
    const std::size_t k = j * ancho + i;
    const float abajo = grid[k] + fx * (grid[k + 1] - grid[k]);
    const float arriba = grid[k + ancho] + fx * (grid[k + ancho + 1] - grid[k + ancho]);
    return abajo + fz * (arriba - abajo);
}

float Combado::h(float x, float z) const {
    if (forma.empty() || !std::isfinite(x) || !std::isfinite(z)) return 0.0f;
    const float dist = en(distancia, x, z);
    const float s = en(forma, x, z);
    // The sag fades in over the first 1.2 m inside the wall face, so the walls' line stays put.
    const float w = acotar(dist / -1.2f, 0.0f, 1.0f);
    float r = -amplitud * s * (w * w * (3.0f - 2.0f * w));
    if (dist > 0.0f) {
        // Over the overhang the eaves waver by up to 3.5 cm, fading in from the wall face.
        const float f = std::min(dist / std::max(vuelo, 0.001f), 1.0f);
        const float ruido =
            acotar(muros::azar::ruido(glm::vec3(x / 1.7f, z / 1.7f, 0.5f), semilla), -1.0f, 1.0f);
        r = r + f * f * (3.0f - 2.0f * f) * 0.035f * ruido;
    }
    return r;
}

} // namespace tejados::combado
