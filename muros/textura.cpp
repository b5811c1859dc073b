#include "muros/textura.hpp"

#include "motor/mates.hpp"
#include "muros/azar.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace muros::textura {

using motor::detalle::Detalle;

namespace {

using motor::mates::DOS_PI;
using motor::mates::PI;
constexpr float CUATRO_PI = 4.0f * PI;
constexpr float SEIS_PI = 6.0f * PI;
constexpr float TEXELES = static_cast<float>(LADO);
constexpr std::uint32_t MASCARA = LADO - 1; // LADO is a power of two
static_assert((LADO & MASCARA) == 0);

// A texel coordinate (any integer, the tile repeats) wrapped into 0..LADO − 1.
constexpr std::uint32_t envolver(std::int32_t i) {
    return static_cast<std::uint32_t>(i) & MASCARA;
}

Alturas vacio(std::uint32_t lado) {
    return {std::vector<float>(static_cast<std::size_t>(lado) * lado, 0.0f), lado};
}

bool bien_formado(const Alturas& a) {
    return a.valores.size() == static_cast<std::size_t>(a.lado) * a.lado;
}

float suave(float k) {
    return k * k * (3.0f - 2.0f * k);
}

float suave_acotado(float k) {
    return suave(motor::mates::acotar(k, 0.0f, 1.0f));
}

float mezclar(float a, float b, float w) {
    return a + (b - a) * w;
}

// The corner value of the value noise at lattice (i, j) with z index 0; `t` is the seed term.
float esquina(std::uint32_t i, std::uint32_t j, std::uint32_t t) {
    std::uint32_t h = (i * 0x8da6b343u) ^ (j * 0xd8163841u) ^ t;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return 2.0f * (static_cast<float>(h & 0xffffu) / 65535.0f) - 1.0f;
}

// Where a texel centre falls on a periodic lattice of p cells over the tile.
struct Celda {
    std::uint32_t a, b; // the two lattice indices, wrapped into 0..p − 1
    float w;            // the smooth-stepped fraction
};

Celda celda(std::uint32_t texel, std::uint32_t p) {
    const float x = (static_cast<float>(texel) + 0.5f) / TEXELES * static_cast<float>(p);
    const float suelo = std::floor(x);
    const float f = x - suelo;
    const auto i = static_cast<std::uint32_t>(static_cast<std::uint64_t>(suelo) % p);
    return {i, (i + 1) % p, f * f * (3.0f - (f + f))};
}

// A stamped feature covers texels floor(512·c) ± (E + 1) around its centre c in tile units.
struct Caja {
    std::int32_t desde, hasta;
};

Caja caja(float centro, std::int32_t e) {
    const auto medio = static_cast<std::int32_t>(std::floor(TEXELES * centro));
    return {medio - e - 1, medio + e + 1};
}

// A unit value in 0..1 as a byte: round(v × 255), halves away from zero. For v ≥ 0 the
// fraction v − trunc(v) is exact, so comparing it with 0.5 rounds exactly as std::round would.
std::uint8_t byte(float unidad) {
    const float v = motor::mates::acotar(unidad * 255.0f, 0.0f, 255.0f); // NaN gives 0
    const auto entero = static_cast<std::int32_t>(v);
    return static_cast<std::uint8_t>(entero + (v - static_cast<float>(entero) >= 0.5f ? 1 : 0));
}

// Texel centre minus a centre, in tile units, not wrapped.
float desde_centro(std::int32_t texel, float centro) {
    return (static_cast<float>(texel) + 0.5f) / TEXELES - centro;
}

// Takes the feature field away from the heights.
void restar(Alturas& campo, const Alturas& rasgos) {
    for (std::size_t i = 0; i < campo.valores.size(); ++i) campo.valores[i] -= rasgos.valores[i];
}

// Stone: broad noise, then small elliptic pits scattered over the tile, then a fine grain.
Alturas piedra() {
    constexpr float TAMANO = 0.6f;
    Alturas h = vacio(LADO);
    sumar_ruido(h, {{0.9f, 5, 5, 11}, {0.35f, 11, 11, 12}});

    Alturas pozos = vacio(LADO);
    azar::Azar a = azar::Azar::nuevo(2026);
    for (int n = 0; n < 936; ++n) {
        const float cx = a.unidad();
        const float cy = a.unidad();
        const float ur = a.unidad();
        const float ue = a.unidad();
        const float ua = a.unidad();
        const float ud = a.unidad();
        const float radio = (0.004f + 0.008f * ur) / TAMANO;
        const float e = 1.0f + 0.7f * ue;
        const float angulo = -PI + DOS_PI * ua;
        const float hondo = (0.25f + 0.45f * ud) * std::sqrt(0.6f * radio / 0.008f);
        const auto margen = static_cast<std::int32_t>(std::ceil(TEXELES * radio * e));
        const float cs = std::cos(angulo), sn = std::sin(angulo);
        const float r2 = radio * radio;
        const Caja filas = caja(cy, margen), columnas = caja(cx, margen);
        for (std::int32_t fila = filas.desde; fila <= filas.hasta; ++fila) {
            const float dy = desde_centro(fila, cy);
            float* const fuera = &pozos.valores[std::size_t{envolver(fila)} * LADO];
            for (std::int32_t col = columnas.desde; col <= columnas.hasta; ++col) {
                const float dx = desde_centro(col, cx);
                const float p = cs * dy + sn * dx;
                const float q0 = (cs * dx - sn * dy) / e;
                const float q = (p * p + q0 * q0) / r2;
                if (q < 1.0f) {
                    const float v = hondo * ((1.0f - q) * (1.0f - q));
                    float& destino = fuera[envolver(col)];
                    destino = std::max(destino, v);
                }
            }
        }
    }
    restar(h, pozos);

    sumar_ruido(h, {{0.05f, 150, 150, 13}});
    return h;
}

// The span of `along` values that a row of a trowel stroke (at dy) can have inside the stroke's
// bent ellipse, or none. Inside means |along| < A and |across| < B, and along a row
// across = dy / cos θ + tan θ · along − k · along², a parabola in `along`. The span's ends are
// among ±A and the points where the parabola meets ±B; between two neighbouring candidates the
// test keeps its answer, so testing each gap's midpoint finds the span. Worked in double with A
// and B widened by 1 %, so that float rounding in the exact per-texel test never falls outside.
struct Tramo {
    double desde, hasta;
};

std::optional<Tramo> tramo_de_trazo(double dy, double cs, double sn, double curva, double largo,
                                    double ancho) {
    const double a_max = 1.01 * largo, b_max = 1.01 * ancho;
    const double c0 = dy / cs, t = sn / cs;
    const auto dentro = [&](double a) { return std::fabs(c0 + t * a - curva * a * a) <= b_max; };
    // Unused candidates stay at A, which is a candidate anyway.
    std::array<double, 6> puntos;
    puntos.fill(a_max);
    std::size_t n = 0;
    puntos[n++] = -a_max;
    for (const double nivel : {-b_max, b_max}) {
        // −k a² + t a + (c0 − nivel) = 0
        if (curva == 0.0) {
            if (t != 0.0) puntos[n++] = (nivel - c0) / t;
            continue;
        }
        const double disc = t * t + 4.0 * curva * (c0 - nivel);
        if (!(disc >= 0.0)) continue;
        const double raiz = std::sqrt(disc);
        puntos[n++] = (t - raiz) / (2.0 * curva);
        puntos[n++] = (t + raiz) / (2.0 * curva);
    }
    for (double& p : puntos) p = std::clamp(p, -a_max, a_max);
    std::sort(puntos.begin(), puntos.end());
    double desde = INFINITY, hasta = -INFINITY;
    for (std::size_t i = 0; i < puntos.size(); ++i) {
        if (dentro(puntos[i]))
            desde = std::min(desde, puntos[i]), hasta = std::max(hasta, puntos[i]);
        if (i + 1 < puntos.size() && dentro(0.5 * (puntos[i] + puntos[i + 1])))
            desde = std::min(desde, puntos[i]), hasta = std::max(hasta, puntos[i + 1]);
    }
    if (!(desde <= hasta)) return std::nullopt;
    return Tramo{desde, hasta};
}

// Plaster: a gentle swell, then overlapping trowel strokes that pull the surface towards their own
// tilted plane with a ridge along one edge, then fine sand.
Alturas revoco() {
    constexpr float TAMANO = 1.6f;
    Alturas h = vacio(LADO);
    sumar_ruido(h, {{0.5f, 3, 3, 21}});

    azar::Azar a = azar::Azar::nuevo(1031);
    std::vector<std::uint8_t> cerca(LADO);
    for (int n = 0; n < 179; ++n) {
        const float cx = a.unidad();
        const float cy = a.unidad();
        const float largo = (0.13f + 0.09f * a.unidad()) / TAMANO;
        const float ancho = (0.06f + 0.04f * a.unidad()) / TAMANO;
        const float angulo = -1.1f + 2.2f * a.unidad();
        const float curva = (-1.2f + 2.4f * a.unidad()) / largo;
        const float gx = 1000.0f * TAMANO * (-0.01f + 0.02f * a.unidad());
        const float gy = 1000.0f * TAMANO * (-0.01f + 0.02f * a.unidad());
        const float base = -0.25f + 0.5f * a.unidad();
        const float cresta = 0.02f + 0.04f * a.unidad();
        const auto margen = static_cast<std::int32_t>(
            std::ceil(TEXELES * (largo + largo * largo * std::fabs(curva) + ancho)));
        const float cs = std::cos(angulo), sn = std::sin(angulo);
        // The box is narrower than the tile, so no texel is visited twice and each can move
        // towards its target as soon as it is reached.
        //
        // Most of the box lies outside the bent ellipse. Per row, only a span of columns can be
        // inside, and a first branch-free pass with reciprocals rejects most of the rest; both
        // keep a margin, and the texels that pass are measured again exactly.
        const Caja filas = caja(cy, margen), columnas = caja(cx, margen);
        const float inv_largo = 1.0f / largo, inv_ancho = 1.0f / ancho;
        for (std::int32_t fila = filas.desde; fila <= filas.hasta; ++fila) {
            const float dy = desde_centro(fila, cy);
            const auto medir = [&](std::int32_t col, float& a_lo_largo, float& de_traves) {
                const float dx = desde_centro(col, cx);
                a_lo_largo = cs * dx - sn * dy;
                de_traves = cs * dy + sn * dx - curva * (a_lo_largo * a_lo_largo);
                const float u = a_lo_largo / largo, v = de_traves / ancho;
                return u * u + v * v;
            };
            const std::optional<Tramo> tramo = tramo_de_trazo(dy, cs, sn, curva, largo, ancho);
            if (!tramo) continue;
            const auto columna = [&](double a) { // the column whose texel has this `along`
                return TEXELES * (cx + (a + double{sn} * dy) / cs) - 0.5;
            };
            const std::int32_t desde = std::max(
                columnas.desde, static_cast<std::int32_t>(std::floor(columna(tramo->desde))) - 2);
            const std::int32_t hasta = std::min(
                columnas.hasta, static_cast<std::int32_t>(std::ceil(columna(tramo->hasta))) + 2);
            if (desde > hasta) continue;
            const auto n = static_cast<std::uint32_t>(hasta - desde + 1);
            for (std::uint32_t k = 0; k < n; ++k) {
                const float dx = desde_centro(desde + static_cast<std::int32_t>(k), cx);
                const float al = cs * dx - sn * dy;
                const float dt = cs * dy + sn * dx - curva * (al * al);
                const float u = al * inv_largo, v = dt * inv_ancho;
                cerca[k] = u * u + v * v < 1.001f;
            }
            float* const fuera = &h.valores[std::size_t{envolver(fila)} * LADO];
            for (std::uint32_t k = 0; k < n; ++k) {
                if (!cerca[k]) continue;
                const std::int32_t col = desde + static_cast<std::int32_t>(k);
                float a_lo_largo, de_traves;
                const float rho2 = medir(col, a_lo_largo, de_traves);
                if (!(rho2 < 1.0f)) continue;
                const float rho = std::sqrt(rho2);
                if (!(rho < 1.0f)) continue;
                const float dx = desde_centro(col, cx);
                const float peso = suave(std::min(2.0f * (1.0f - rho), 1.0f));
                const float z = (rho - 0.78f) / 0.14f;
                float borde = std::exp(-(z * z));
                if (!(de_traves > 0.0f)) borde *= 0.3f;
                const float meta = base + gy * dy + gx * dx + cresta * borde;
                float& destino = fuera[envolver(col)];
                destino = destino + 0.85f * peso * (meta - destino);
            }
        }
    }

    sumar_ruido(h, {{0.07f, 230, 230, 22}, {0.035f, 520, 520, 23}});
    return h;
}

// Bark: noise stretched down the texture, then wavy vertical furrows, some running the whole
// height and some shorter with tapered ends, then a fine grain.
Alturas corteza() {
    constexpr float TAMANO = 0.8f;
    Alturas h = vacio(LADO);
    sumar_ruido(h, {{0.45f, 9, 3, 31}, {0.15f, 21, 5, 32}});

    Alturas surcos = vacio(LADO);
    azar::Azar a = azar::Azar::nuevo(1777);
    for (int n = 0; n < 36; ++n) {
        const bool entero = n < 10;
        const float x0 = a.unidad();
        const float largo = entero ? 1.0f : 0.12f + 0.38f * a.unidad();
        const float y0 = a.unidad();
        const float a1 = 0.025f * (0.4f + 0.6f * a.unidad());
        const float p1 = a.unidad();
        const float a2 = 0.012f * (0.4f + 0.6f * a.unidad());
        const float p2 = a.unidad();
        const float a3 = 0.006f * (0.4f + 0.6f * a.unidad());
        const float p3 = a.unidad();
        const float mitad_ancho = (0.004f + 0.004f * a.unidad()) / TAMANO * TEXELES;
        const float hondo = 1.0f + a.unidad();
        for (std::uint32_t fila = 0; fila < LADO; ++fila) {
            const float y = (static_cast<float>(fila) + 0.5f) / TEXELES;
            const float d = y - y0;
            const float f = (d - std::floor(d)) / largo;
            if (f > 1.0f) continue;
            const float ahusado =
                entero ? 1.0f : std::min(suave_acotado(5.0f * f), suave_acotado(5.0f * (1.0f - f)));
            // Whole sine periods over the tile: the centre line meets itself across the wrap.
            const float x =
                TEXELES * (x0 + a1 * std::sin(DOS_PI * (y + p1)) +
                           a2 * std::sin(CUATRO_PI * (y + p2)) + a3 * std::sin(SEIS_PI * (y + p3)));
            const float w = mitad_ancho * (0.6f * ahusado + 0.4f);
            const float alto = ahusado * hondo;
            float* const fuera = &surcos.valores[std::size_t{fila} * LADO];
            const auto desde = static_cast<std::int32_t>(std::floor(x - w));
            const auto hasta = static_cast<std::int32_t>(std::ceil(x + w));
            for (std::int32_t col = desde; col <= hasta; ++col) {
                const float v =
                    alto * suave_acotado(1.0f - std::fabs(static_cast<float>(col) + 0.5f - x) / w);
                float& destino = fuera[envolver(col)];
                destino = std::max(destino, v);
            }
        }
    }
    restar(h, surcos);

    sumar_ruido(h, {{0.05f, 120, 40, 36}});
    return h;
}

} // namespace

Medidas medidas(Detalle capa) {
    switch (capa) {
    case Detalle::Piedra:
        return {1.171875f, 1.5f, 0.6f};
    case Detalle::Revoco:
        return {3.125f, 4.0f, 1.6f};
    default:
        return {1.5625f, 1.6f, 0.8f};
    }
}

float ruido_periodico(std::uint32_t columna, std::uint32_t fila, std::uint32_t px, std::uint32_t py,
                      std::uint32_t semilla) {
    if (px == 0 || py == 0) return 0.0f;
    columna %= LADO; // the tile repeats
    fila %= LADO;
    const std::uint32_t t = semilla * 0x2545f491u;
    const Celda cx = celda(columna, px), cy = celda(fila, py);
    const float arriba = mezclar(esquina(cx.a, cy.a, t), esquina(cx.b, cy.a, t), cx.w);
    const float abajo = mezclar(esquina(cx.a, cy.b, t), esquina(cx.b, cy.b, t), cx.w);
    return mezclar(arriba, abajo, cy.w);
}

void sumar_ruido(Alturas& campo, std::initializer_list<Ruido> terminos) {
    if (campo.lado != LADO || !bien_formado(campo)) return;
    // A texel row blends two lattice rows, and each lattice row blended along x is shared by every
    // texel row between it and the next: keep the last two and fill the rest per row.
    struct Termino {
        Ruido r;
        std::uint32_t t;
        std::vector<Celda> columnas;
        std::uint32_t fila_a = UINT32_MAX, fila_b = UINT32_MAX;
        std::vector<float> a, b;
    };
    std::vector<Termino> lista;
    for (const Ruido& r : terminos) {
        if (r.px == 0 || r.py == 0) continue;
        Termino t{r,          r.semilla * 0x2545f491u,  std::vector<Celda>(LADO), UINT32_MAX,
                  UINT32_MAX, std::vector<float>(LADO), std::vector<float>(LADO)};
        for (std::uint32_t c = 0; c < LADO; ++c) t.columnas[c] = celda(c, r.px);
        lista.push_back(std::move(t));
    }
    const auto llenar = [](const Termino& t, std::uint32_t j, std::vector<float>& fila) {
        for (std::uint32_t c = 0; c < LADO; ++c) {
            const Celda& x = t.columnas[c];
            fila[c] = mezclar(esquina(x.a, j, t.t), esquina(x.b, j, t.t), x.w);
        }
    };
    // Brings the two cached lattice rows to (j0, j1), reusing whichever is already there.
    const auto preparar = [&](Termino& t, std::uint32_t j0, std::uint32_t j1) {
        if (t.fila_a != j0) {
            if (t.fila_b == j0) {
                std::swap(t.a, t.b);
                std::swap(t.fila_a, t.fila_b);
            } else {
                llenar(t, j0, t.a);
                t.fila_a = j0;
            }
        }
        if (t.fila_b != j1) {
            llenar(t, j1, t.b);
            t.fila_b = j1;
        }
    };

    std::vector<float> suma(LADO);
    for (std::uint32_t fila = 0; fila < LADO; ++fila) {
        std::fill(suma.begin(), suma.end(), 0.0f);
        bool primero = true;
        for (Termino& t : lista) {
            const Celda y = celda(fila, t.r.py);
            preparar(t, y.a, y.b);
            const float* const a = t.a.data();
            const float* const b = t.b.data();
            const float peso = t.r.peso;
            if (primero) {
                for (std::uint32_t c = 0; c < LADO; ++c) suma[c] = peso * mezclar(a[c], b[c], y.w);
            } else {
                for (std::uint32_t c = 0; c < LADO; ++c) suma[c] += peso * mezclar(a[c], b[c], y.w);
            }
            primero = false;
        }
        float* const h = &campo.valores[std::size_t{fila} * LADO];
        for (std::uint32_t c = 0; c < LADO; ++c) h[c] += suma[c];
    }
}

Alturas Alturas::mitad() const {
    if (!bien_formado(*this)) return {};
    const std::uint32_t m = lado / 2;
    Alturas r = vacio(m);
    for (std::uint32_t i = 0; i < m; ++i) {
        const float* const f0 = &valores[std::size_t{2 * i} * lado];
        const float* const f1 = f0 + lado;
        float* const fuera = &r.valores[std::size_t{i} * m];
        for (std::uint32_t j = 0; j < m; ++j)
            fuera[j] = (f0[2 * j] + f0[2 * j + 1] + f1[2 * j] + f1[2 * j + 1]) * 0.25f;
    }
    return r;
}

Alturas alturas(Detalle capa) {
    switch (capa) {
    case Detalle::Piedra:
        return piedra();
    case Detalle::Revoco:
        return revoco();
    default:
        return corteza();
    }
}

Alturas hoyos(const Alturas& alturas, float paso) {
    if (!bien_formado(alturas) || alturas.lado == 0) return {};
    const std::uint32_t lado = alturas.lado;
    // A window wider than the tile would only count texels twice: keep it within one tile.
    const std::int32_t tope = std::max<std::int32_t>(static_cast<std::int32_t>(lado / 2), 1);
    const std::int32_t rb = std::clamp(motor::mates::redondear_i32(6.0f / paso), 1, tope);
    const auto ventana = static_cast<std::uint32_t>(2 * rb + 1);
    const auto envolver_en = [lado](std::int64_t i) {
        return static_cast<std::uint32_t>(motor::mates::resto(i, std::int64_t{lado}));
    };

    // Along rows, through a copy of the row padded with its wrapped ends. The rows blurred so far
    // wait in a ring of `ventana` rows: sequence index s holds source row s − rb, in slot
    // s mod ventana, so output row f sums the slots of s = f … f + 2rb, top to bottom.
    std::vector<float> relleno(lado + ventana - 1);
    std::vector<float> anillo(std::size_t{ventana} * lado);
    const auto difuminar_fila = [&](std::uint32_t s) {
        const float* const h =
            &alturas.valores[std::size_t{envolver_en(std::int64_t{s} - rb)} * lado];
        for (std::uint32_t k = 0; k < relleno.size(); ++k)
            relleno[k] = h[envolver_en(std::int64_t{k} - rb)];
        float* const fuera = &anillo[std::size_t{s % ventana} * lado];
        std::fill(fuera, fuera + lado, 0.0f);
        for (std::uint32_t k = 0; k < ventana; ++k)
            for (std::uint32_t c = 0; c < lado; ++c) fuera[c] += relleno[c + k];
    };
    for (std::uint32_t s = 0; s + 1 < ventana; ++s) difuminar_fila(s);

    // Along columns, a whole row at a time; then the mean and the hollows factor.
    Alturas r = vacio(lado);
    std::vector<float> suma(lado);
    const auto divisor = static_cast<float>(ventana * ventana);
    for (std::uint32_t f = 0; f < lado; ++f) {
        difuminar_fila(f + ventana - 1);
        std::fill(suma.begin(), suma.end(), 0.0f);
        for (std::uint32_t k = 0; k < ventana; ++k) {
            const float* const g = &anillo[std::size_t{(f + k) % ventana} * lado];
            for (std::uint32_t c = 0; c < lado; ++c) suma[c] += g[c];
        }
        const float* const h = &alturas.valores[std::size_t{f} * lado];
        float* const fuera = &r.valores[std::size_t{f} * lado];
        for (std::uint32_t c = 0; c < lado; ++c) {
            // How far the texel lies below its surroundings (undefined heights count as level).
            const float bajo = suma[c] / divisor - h[c];
            const float hondo = bajo > 0.0f ? bajo : 0.0f;
            fuera[c] = std::max(1.0f - 0.3f * hondo, 0.75f);
        }
    }
    return r;
}

Imagen imagen(const Alturas& alturas, const Alturas& hoyos, float paso, float relieve) {
    if (!bien_formado(alturas) || alturas.lado == 0) return {};
    const std::uint32_t lado = alturas.lado;
    const bool con_hoyos = hoyos.lado == lado && bien_formado(hoyos);
    Imagen r{lado, std::vector<std::uint8_t>(std::size_t{4} * lado * lado)};
    const float escala = 2.0f * paso;

    // Each row goes through flat per-texel buffers, so the loops have no wrap-around and no
    // branches: the row padded with its wrapped ends, the two steps and the hollows.
    std::vector<float> relleno(lado + 2), pasos_x(lado), pasos_y(lado), hoyo(lado, 1.0f);
    for (std::uint32_t y = 0; y < lado; ++y) {
        const float* const h = &alturas.valores[std::size_t{y} * lado];
        const float* const arriba = &alturas.valores[std::size_t{(y + lado - 1) % lado} * lado];
        const float* const abajo = &alturas.valores[std::size_t{(y + 1) % lado} * lado];
        relleno[0] = h[lado - 1];
        std::copy(h, h + lado, relleno.begin() + 1);
        relleno[lado + 1] = h[0];
        for (std::uint32_t x = 0; x < lado; ++x) {
            pasos_x[x] = relleno[x + 2] - relleno[x];
            pasos_y[x] = arriba[x] - abajo[x];
        }
        if (con_hoyos) {
            const float* const o = &hoyos.valores[std::size_t{y} * lado];
            for (std::uint32_t x = 0; x < lado; ++x)
                hoyo[x] = motor::mates::acotar(o[x], 0.0f, 1.0f);
        }
        std::uint8_t* const fuera = &r.rgba[std::size_t{4} * y * lado];
        for (std::uint32_t x = 0; x < lado; ++x) {
            const float gx = -relieve * pasos_x[x] / escala;
            const float gy = -relieve * pasos_y[x] / escala;
            const float largo = std::sqrt(gx * gx + gy * gy + 1.0f);
            // A slope too steep to measure (or undefined) leaves the surface facing out.
            const bool medible = largo <= std::numeric_limits<float>::max();
            const float nx = medible ? gx / largo : 0.0f;
            const float ny = medible ? gy / largo : 0.0f;
            const float nz = medible ? 1.0f / largo : 1.0f;
            std::uint8_t* const p = fuera + std::size_t{4} * x;
            p[0] = byte(nx * 0.5f + 0.5f);
            p[1] = byte(ny * 0.5f + 0.5f);
            p[2] = byte(nz * 0.5f + 0.5f);
            p[3] = byte(hoyo[x]);
        }
    }
    return r;
}

namespace {

// Level 0 with the field and hollows it came from; the level loop halves both from here.
struct Base {
    Alturas alturas, hoyos;
    Medidas medidas;
};

Base base(Detalle capa) {
    const Medidas m = medidas(capa);
    Alturas h = alturas(capa);
    Alturas o = hoyos(h, m.paso);
    return {std::move(h), std::move(o), m};
}

} // namespace

std::vector<Imagen> niveles(Detalle capa) {
    Base b = base(capa);
    std::vector<Imagen> r;
    r.reserve(NIVELES);
    float paso = b.medidas.paso;
    for (;;) {
        r.push_back(imagen(b.alturas, b.hoyos, paso, b.medidas.relieve));
        if (b.alturas.lado < 5) break;
        b.alturas = b.alturas.mitad();
        b.hoyos = b.hoyos.mitad();
        paso *= 2.0f;
    }
    return r;
}

Exportable para_exportar(Detalle capa) {
    const Base b = base(capa);
    const Imagen cero = imagen(b.alturas, b.hoyos, b.medidas.paso, b.medidas.relieve);

    // The grey of every alpha: linear to sRGB.
    std::uint8_t gris[256];
    for (int a = 0; a < 256; ++a) {
        const float v = static_cast<float>(a) / 255.0f;
        const float s = v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
        gris[a] =
            static_cast<std::uint8_t>(std::clamp(motor::mates::redondear_i32(s * 255.0f), 0, 255));
    }

    const std::size_t n = std::size_t{cero.lado} * cero.lado;
    Exportable r{{cero.lado, std::vector<std::uint8_t>(3 * n)},
                 {cero.lado, std::vector<std::uint8_t>(3 * n)}};
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* const p = &cero.rgba[4 * i];
        for (int k = 0; k < 3; ++k) {
            r.normales.rgb[3 * i + k] = p[k];
            r.color.rgb[3 * i + k] = gris[p[3]];
        }
    }
    return r;
}

} // namespace muros::textura
