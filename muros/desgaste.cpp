/*
 * Stores wear paint as sparse quantised cells on a quarter-metre grid set by an origin, and turns
 * that paint into colours. A Desgaste shares a copy-on-write list of typed layers. pintar and
 * juntar write only the first layer, through para_escribir, which copies the list whenever another
 * record still holds it. Each Capa keeps its cells sorted by key with no zero values, so lookups
 * binary-search and fundir merges sorted runs in one pass. cantidad_con interpolates the first
 * layer into a paint amount, and the colour methods use that amount and noise to pull colours
 * toward stain, green and moss targets in gamma space.
 */
#include "muros/desgaste.hpp"

#include "motor/mates.hpp"
#include "muros/azar.hpp"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <glm/geometric.hpp>

namespace muros::desgaste {

using motor::mates::a_i32;
using motor::mates::acotar;
using muros::azar::ruido;

namespace {

float suave(float x) {
    return x * x * (3.0f - 2.0f * x);
}

bool finito(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::int32_t piso(float x) {
    return a_i32(std::floor(x));
}

// Amounts that quantise past the int8 range are clamped to -128 or 127 rather than wrapping.
std::int8_t a_byte(float cantidad) {
    const std::int32_t q = motor::mates::redondear_i32(cantidad * ESCALA);
    return static_cast<std::int8_t>(std::clamp(q, -128, 127));
}

float cantidad_de(std::int8_t q) {
    return static_cast<float>(q) / ESCALA;
}

bool menor(const Celda& c, Clave k) {
    return c.clave < k;
}

// Returns null both when there is no list and when the list is empty, so callers need only one
// check.
const Capa* primera_de(const Capas& capas) {
    return capas && !capas->empty() ? &capas->front().second : nullptr;
}

// Two numbers in [0, 1] from a point rounded to centimetres: (low half, high half).
std::pair<float, float> hash_pieza(glm::vec3 q) {
    // The hash is split into its low and high 16 bits, each scaled to [0, 1]. 0xffff maps to
    // exactly 1.
    const std::uint32_t x = azar::hash_centimetro(q);
    return {static_cast<float>(x & 0xffffu) / 65535.0f, static_cast<float>(x >> 16) / 65535.0f};
}

// The stain, dark-green and light-green targets of the colour rules, in gamma space.
constexpr glm::vec3 MANCHA(0.478f, 0.455f, 0.345f);
constexpr glm::vec3 VERDE_OSCURO(0.353f, 0.369f, 0.282f);
constexpr glm::vec3 VERDE_CLARO(0.494f, 0.525f, 0.376f);
constexpr glm::vec3 MUSGO(0.69f, 0.698f, 0.643f);

// The cap on how far repeated coats push the mix, 0.8 and 0.12 as they fall in 32 bits.
constexpr float OCHO_DECIMOS = 0.79999995f;
constexpr float DOCE_CENTESIMOS = 0.120000005f;

// Mixes c towards target T by t in gamma-2.2 space.
glm::vec3 mezclar_gamma(glm::vec3 c, glm::vec3 T, float t) {
    const auto canal = [t](float c, float T) {
        // Negative channels are clamped to 0 so the 1/2.2 power stays defined. The blend then
        // happens in gamma space, where the targets live, before raising back by 2.2.
        const float g = std::pow(std::max(c, 0.0f), 0.45454544f);
        return std::pow((1.0f - t) * g + t * T, 2.2f);
    };
    return {canal(c.x, T.x), canal(c.y, T.y), canal(c.z, T.z)};
}

// A grip that is safe to divide by: callers pass at least 1.
float agarre_seguro(float g) {
    // A NaN grip passes the assert, because the comparison is false. It then fails the test on the
    // next line and becomes 1, so later divisions by g never enlarge a value.
    assert(!(g < 1.0f));
    return g >= 1.0f ? g : 1.0f;
}

} // namespace

// --- Capa ----------------------------------------------------------------------------------------

std::int8_t Capa::valor(Clave c) const {
    // Binary search works because the cells are kept sorted. A key that is not stored reads as 0,
    // matching the rule that zero cells are never kept.
    const auto it = std::lower_bound(celdas_.begin(), celdas_.end(), c, menor);
    return it != celdas_.end() && it->clave == c ? it->q : std::int8_t{0};
}

// Writing 0 erases an existing cell, or does nothing if none exists. This keeps the rule that no
// stored cell is zero.
void Capa::poner(Clave c, std::int8_t q) {
    const auto it = std::lower_bound(celdas_.begin(), celdas_.end(), c, menor);
    if (it != celdas_.end() && it->clave == c) {
        if (q == 0)
            celdas_.erase(it);
        else
            it->q = q;
    } else if (q != 0) {
        celdas_.insert(it, Celda{c, q});
    }
}

// Merges the sorted cells with entrantes, which must be sorted by key and may repeat keys. Each
// key starts from its stored value, or 0, and every incoming duplicate is folded in order with
// regla. The key is kept only if the result is non-zero. Example with the larger-magnitude rule:
// stored 5, incoming -2 then 7, gives 5, then 5, then 7.
template <typename Regla>
void Capa::fundir(std::span<const Celda> entrantes, Regla regla) {
    std::vector<Celda> nuevas;
    nuevas.reserve(celdas_.size() + entrantes.size());
    auto it = celdas_.begin();
    for (std::size_t j = 0; j < entrantes.size();) {
        const Clave c = entrantes[j].clave;
        while (it != celdas_.end() && it->clave < c) nuevas.push_back(*it++);
        std::int8_t q = 0;
        if (it != celdas_.end() && it->clave == c) q = (it++)->q;
        for (; j < entrantes.size() && entrantes[j].clave == c; ++j) q = regla(q, entrantes[j].q);
        if (q != 0) nuevas.push_back({c, q});
    }
    // Stored cells past the last incoming key are carried over unchanged.
    nuevas.insert(nuevas.end(), it, celdas_.end());
    celdas_ = std::move(nuevas);
}

// --- Desgaste ------------------------------------------------------------------------------------

Lista& Desgaste::para_escribir() {
    // Sole owner: no other record can reach the list, and the acquire fence orders our writes
    // after the reads of any holder that let go of it on another thread.
    if (capas && capas.use_count() == 1) {
        std::atomic_thread_fence(std::memory_order_acquire);
    } else {
        // A shared or absent list is replaced by a private copy, or a fresh list, so other holders
        // never see this record's writes.
        capas = capas ? std::make_shared<Lista>(*capas) : std::make_shared<Lista>();
    }
    // Every list is created non-const above, so writing through it is sound.
    Lista& lista = const_cast<Lista&>(*capas);
    // Guarantees that front() exists for callers; an empty list gets one Verdin layer.
    if (lista.empty()) lista.emplace_back(Tipo::Verdin, Capa{});
    return lista;
}

const Capa* Desgaste::primera() const {
    return primera_de(capas);
}

// False for a null list, and also for a list whose layers are all empty.
bool Desgaste::pintado() const {
    if (!capas) return false;
    return std::any_of(capas->begin(), capas->end(),
                       [](const auto& par) { return !par.second.vacia(); });
}

// The offset from the origin is scaled by 4 and floored. For example, an offset of (0.3, -0.1,
// 1.0) gives the key (1, -1, 4).
Clave Desgaste::celda(glm::vec3 p) const {
    const glm::vec3 d = (p - origen) * 4.0f;
    return {piso(d.x), piso(d.y), piso(d.z)};
}

bool Desgaste::pintar(glm::vec3 centro, bool borrar, Capas antes, float radio) {
    // A NaN radius fails radio > 0 and is rejected along with zero and negative radii.
    if (!finito(centro) || !finito(origen) || !std::isfinite(radio) || !(radio > 0.0f))
        return false;
    const float r = std::min(radio, RADIO_MAX);
    const glm::vec3 d = centro - origen;
    if (!finito(d)) return false;

    // Cells visited per axis, ends included. Far from the origin float spacing can widen the span,
    // so it is capped at what the largest brush covers.
    constexpr std::int64_t TRAMO_MAX = static_cast<std::int64_t>(8.0f * RADIO_MAX) + 3;
    // For example, d.x = 1.0 and r = 0.5 give cells 2 through 6; the upper end is capped at
    // TRAMO_MAX cells.
    const auto desde = [r](float x) { return static_cast<std::int64_t>(piso((x - r) * 4.0f)); };
    const auto hasta = [r](float x, std::int64_t lo) {
        const auto hi = static_cast<std::int64_t>(a_i32(std::ceil((x + r) * 4.0f)));
        return std::min(hi, lo + TRAMO_MAX - 1);
    };
    const std::int64_t i0 = desde(d.x), i1 = hasta(d.x, i0);
    const std::int64_t j0 = desde(d.y), j1 = hasta(d.y, j0);
    const std::int64_t k0 = desde(d.z), k1 = hasta(d.z, k0);

    // The new amount is built from the snapshot antes, then combined with the current value by max
    // (painting) or min (erasing). Repeating the same dab against the same snapshot therefore
    // never stacks past snapshot plus R.
    const Capa* foto = primera_de(antes);
    const Capa* actual = primera();

    // The visiting order is key order, so the changes come out sorted.
    std::vector<Celda> cambios;
    for (std::int64_t i = i0; i <= i1; ++i) {
        for (std::int64_t j = j0; j <= j1; ++j) {
            for (std::int64_t k = k0; k <= k1; ++k) {
                const glm::vec3 centro_celda =
                    (glm::vec3(static_cast<float>(i), static_cast<float>(j),
                               static_cast<float>(k)) +
                     0.5f) *
                        0.25f -
                    d;
                // e is the cell centre's distance from the brush centre as a fraction of the
                // radius. Cells at or beyond the rim, or with a NaN distance, are skipped.
                const float e = glm::length(centro_celda) / r;
                if (!(e < 1.0f)) continue;
                // Full strength up to e = 0.45, fading to 0 at the rim. For example, e = 0.725
                // gives t = 0.5 and so R = 0.5.
                const float t = acotar((1.0f - e) / 0.55f, 0.0f, 1.0f);
                const float R = suave(t);
                // Skips contributions that would quantise to zero anyway.
                if (R * ESCALA < 0.5f) continue;

                const Clave c{static_cast<std::int32_t>(i), static_cast<std::int32_t>(j),
                              static_cast<std::int32_t>(k)};
                const float s = foto ? cantidad_de(foto->valor(c)) : 0.0f;
                const std::int8_t nuevo =
                    a_byte(borrar ? std::max(s - R, -1.0f) : std::min(s + R, 3.0f));
                const std::int8_t v = actual ? actual->valor(c) : std::int8_t{0};
                const std::int8_t q = borrar ? std::min(nuevo, v) : std::max(nuevo, v);
                if (q != v) cambios.push_back({c, q});
            }
        }
    }
    // Returning here leaves a shared list uncopied when nothing changed.
    if (cambios.empty()) return false;

    Lista& lista = para_escribir();
    // The incoming value replaces the stored one.
    lista.front().second.fundir(cambios, [](std::int8_t, std::int8_t q) { return q; });
    return true;
}

void Desgaste::juntar(const Desgaste& otro) {
    // Hold the other's list: merging a record into itself must read the list as it was.
    const Capas suyas = otro.capas;
    // An unpainted other record triggers no copy-on-write.
    if (!otro.pintado()) return;

    Lista& lista = para_escribir();
    Capa& destino = lista.front().second;
    std::vector<Celda> entrantes;
    for (const auto& [tipo, capa] : *suyas) {
        entrantes.clear();
        for (const Celda& c : capa.celdas()) {
            // Every layer of the other record is re-binned by its world-space cell centre into
            // this record's grid, so the two origins may differ. All of them land in this record's
            // first layer.
            const glm::vec3 centro = otro.origen + (glm::vec3(static_cast<float>(c.clave.i),
                                                              static_cast<float>(c.clave.j),
                                                              static_cast<float>(c.clave.k)) +
                                                    0.5f) *
                                                       0.25f;
            entrantes.push_back({celda(centro), c.q});
        }
        // Re-binning keeps the order except where float rounding folds neighbours together, so
        // a stable sort only repairs the rare case and keeps the other's order among equal keys.
        if (!std::is_sorted(entrantes.begin(), entrantes.end(),
                            [](const Celda& a, const Celda& b) { return a.clave < b.clave; }))
            std::stable_sort(entrantes.begin(), entrantes.end(),
                             [](const Celda& a, const Celda& b) { return a.clave < b.clave; });
        // For each key, the value with the larger magnitude wins; on a tie the current value is
        // kept.
        destino.fundir(entrantes, [](std::int8_t aqui, std::int8_t suyo) {
            return std::abs(int{suyo}) > std::abs(int{aqui}) ? suyo : aqui;
        });
    }
}

// Returns b unchanged when there is no paint, the position is not finite, or the interpolated
// paint is zero. The -0.5 below aligns the lookup with cell centres, so a point exactly at a
// centre has zero fractions and reads only that one corner.
float Desgaste::cantidad_con(glm::vec3 p, float b, float u, float w) const {
    const Capa* capa = primera();
    if (!capa) return b;
    const glm::vec3 q = p - origen;
    const glm::vec3 c = q * 4.0f - 0.5f;
    if (!finito(c)) return b;

    const glm::vec3 base(std::floor(c.x), std::floor(c.y), std::floor(c.z));
    const glm::vec3 f = c - base;
    const std::int32_t n[3] = {a_i32(base.x), a_i32(base.y), a_i32(base.z)};
    const float pesos[3][2] = {{1.0f - f.x, f.x}, {1.0f - f.y, f.y}, {1.0f - f.z, f.z}};

    // The corners (x, y, z) and (x, y, z + 1) are neighbours in key order, and the four (x, y)
    // pairs come in increasing order: four searches, each starting where the last one ended.
    // With c finite a fraction is non-zero only below 2^23, so a weighted corner's + 1 cannot
    // overflow.
    const std::vector<Celda>& celdas = capa->celdas();
    auto it = celdas.begin();
    const auto leer = [&](Clave c) {
        it = std::lower_bound(it, celdas.end(), c, menor);
        return it != celdas.end() && it->clave == c ? (it++)->q : std::int8_t{0};
    };
    float A = 0.0f;
    for (int a = 0; a < 2; ++a) {
        // Corners with zero weight are never read, which keeps the search moving forward and the
        // +1 on the key in range.
        if (pesos[0][a] == 0.0f) continue;
        for (int bb = 0; bb < 2; ++bb) {
            if (pesos[1][bb] == 0.0f) continue;
            const float wxy = pesos[0][a] * pesos[1][bb];
            for (int cc = 0; cc < 2; ++cc) {
                const float peso = wxy * pesos[2][cc];
                if (peso == 0.0f) continue;
                A += peso * cantidad_de(leer({n[0] + a, n[1] + bb, n[2] + cc}));
            }
        }
    }
    if (A == 0.0f) return b;

    // u shifts the threshold by up to ±0.2 and the noise adds up to ±0.24. With u = 0.5, as
    // color_revoco passes, only the noise remains.
    const float e = 0.2f * (2.0f * u - 1.0f) + 0.24f * ruido(q / 0.6f, 0x0de56a57u);
    // A smooth threshold on |A| (capped at 1) around 0.5, with width w. With e = 0 and |A| = 0.5,
    // k = 0.5; w = 0.12 gives a sharp edge and 0.45 a soft one.
    const float k = suave(acotar((std::min(std::fabs(A), 1.0f) - 0.5f + e) / w + 0.5f, 0.0f, 1.0f));
    // Positive paint lifts b toward 1, plus 0.4 for each unit of A above 1. Negative paint scales
    // b down, reaching 0 at k = 1.
    if (A > 0.0f) return b + (1.0f - b) * k + 0.4f * std::max(A - 1.0f, 0.0f);
    return b * (1.0f - k);
}

glm::vec3 Desgaste::color_pieza(glm::vec3 p, glm::vec3 c, float b, float g) const {
    // The per-piece hash makes the amount's threshold and strength vary from piece to piece at the
    // same paint level.
    const auto [r1, r2] = hash_pieza(p);
    const float B = cantidad_con(p, b, r1, 0.12f);
    if (!(B > 0.0f)) return c;
    g = agarre_seguro(g);

    const glm::vec3 q = p - origen;
    const float z1 = ruido(q / 0.7f, 0x03a66005u);
    const float z2 = ruido(q / 1.1f, 0x03a67090u);
    const float z3 = ruido(q / 1.6f, 0x03a65ec0u);

    // The cap rises from 0.5 at B = 1 to 0.62 at B = 1.8; for example, B = 1.4 gives 0.56.
    const float tope = 0.5f + DOCE_CENTESIMOS * acotar((B - 1.0f) / OCHO_DECIMOS, 0.0f, 1.0f);
    const float t = acotar(
        std::min(0.45f * g * B * (0.6f + 0.8f * (0.5f + 0.5f * z1)) * (0.3f + 1.2f * r2), tope),
        0.0f, 1.0f);

    const auto [r3, r4] = hash_pieza(p + glm::vec3(0.37f));
    const float v = acotar(0.35f * r3 + 0.65f * (0.5f + 0.5f * z2), 0.0f, 1.0f);
    // Dividing by the grip means pieces with more grip get less stain and moss weight.
    const float K = suave(acotar(z3 / 0.6f + 0.3f, 0.0f, 1.0f)) / g;
    const float F = 0.7f * acotar(K, 0.0f, 1.0f);
    // Moss appears, at weight 0.7, only when the hash draw r4 falls below 0.36 K.
    const float M = r4 < 0.36f * K ? 0.7f : 0.0f;

    const glm::vec3 T =
        M * MUSGO +
        (1.0f - M) * (F * MANCHA + (1.0f - F) * ((1.0f - v) * VERDE_OSCURO + v * VERDE_CLARO));
    return mezclar_gamma(c, T, t);
}

glm::vec3 Desgaste::color_revoco(glm::vec3 p, glm::vec3 c, float b, float g) const {
    // Unlike color_pieza, there is no per-piece hash, and a wider edge width of 0.45 is used.
    const float B = cantidad_con(p, b, 0.5f, 0.45f);
    if (!(B > 0.0f)) return c;
    g = agarre_seguro(g);

    // q turned by the quaternion (0.3, 0.42, 0.12, 0.848), so the streaks do not run along axes.
    const glm::vec3 q = p - origen;
    const glm::vec3 k(0.3f, 0.42f, 0.12f);
    const glm::vec3 m = 0.438304f * q + (2.0f * glm::dot(k, q)) * k + 1.696f * glm::cross(k, q);

    const float z1 = ruido(m / 0.55f, 0x03a74a70u);
    const float z2 = ruido(m / 0.4f, 0x03a74a71u);
    const float z3 = ruido(m / 0.4f, 0x03a7e5e5u);
    const float z4 = ruido(q / 1.1f, 0x03a77090u);
    const float z5 = ruido(q / 1.6f, 0x03a75ec0u);

    const float gB = g * B;
    // s1 reaches full strength once grip times amount reaches 0.3; s2 is a noise-driven streak
    // mask.
    const float s1 = suave(acotar(gB / 0.3f, 0.0f, 1.0f));
    const float s2 = suave(acotar(
        (0.3f * std::min(gB, 1.8f) + 0.6f * z1 + 0.4f * z2 - 0.35f) / 0.45f + 0.5f, 0.0f, 1.0f));
    const float C = 0.55f + 0.45f * (0.5f + 0.5f * z3);
    const float a =
        acotar(1.15f * C * s1 * s2 *
                   (0.5f + DOCE_CENTESIMOS * acotar((B - 1.0f) / OCHO_DECIMOS, 0.0f, 1.0f)),
               0.0f, 1.0f);

    const float v = acotar(0.3f + 0.7f * (0.6f * C + 0.4f) * (0.5f + 0.5f * z4), 0.0f, 1.0f);
    // The stain weight is halved compared with color_pieza, and there is no moss term.
    const float F =
        0.7f * acotar(0.5f * suave(acotar(z5 / 0.6f + 0.3f, 0.0f, 1.0f)) / g, 0.0f, 1.0f);
    const glm::vec3 T = F * MANCHA + (1.0f - F) * ((1.0f - v) * VERDE_OSCURO + v * VERDE_CLARO);
    return mezclar_gamma(c, T, a);
}

void Desgaste::aplicar_piezas(std::span<motor::piezas::Pieza> piezas) const {
    // Returns early when there is no paint, so piece colours are left untouched.
    if (!pintado()) return;

    // Columns of 0.3 m on the ground, each with the height of its highest piece.
    struct Columna {
        std::int64_t x, z;
        float y;
    };
    const auto columna_de = [](glm::vec3 p) {
        return std::pair<std::int64_t, std::int64_t>(piso(p.x / 0.3f), piso(p.z / 0.3f));
    };
    const auto antes = [](const Columna& a, const Columna& b) {
        return a.x != b.x ? a.x < b.x : a.z < b.z;
    };
    std::vector<Columna> columnas;
    columnas.reserve(piezas.size());
    for (const auto& pieza : piezas) {
        // Skipping NaN heights keeps the comparator in the sort below a valid ordering.
        if (std::isnan(pieza.posicion.y)) continue;
        const auto [x, z] = columna_de(pieza.posicion);
        columnas.push_back({x, z, pieza.posicion.y});
    }
    // Sorts by column, then by descending height, so unique keeps each column's highest piece.
    std::sort(columnas.begin(), columnas.end(), [&](const Columna& a, const Columna& b) {
        return antes(a, b) || (!antes(b, a) && a.y > b.y);
    });
    // The first of each run is its highest.
    columnas.erase(
        std::unique(columnas.begin(), columnas.end(),
                    [](const Columna& a, const Columna& b) { return a.x == b.x && a.z == b.z; }),
        columnas.end());

    for (auto& pieza : piezas) {
        const glm::vec3 p = pieza.posicion;
        const auto [x, z] = columna_de(p);
        float alto = -motor::mates::MAX;
        bool hay = false;
        // Finds the highest piece over the 3×3 block of columns around this piece.
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            for (std::int64_t dz = -1; dz <= 1; ++dz) {
                const Columna buscada{x + dx, z + dz, 0.0f};
                const auto it = std::lower_bound(columnas.begin(), columnas.end(), buscada, antes);
                if (it == columnas.end() || antes(buscada, *it)) continue;
                alto = hay ? std::max(alto, it->y) : it->y;
                hay = true;
            }
        }
        const float tope = alto - 0.12f;
        // G is 1 at y = 0 and falls to 0 at y = 1.2. U adds grip to pieces within 0.12 of the
        // local top.
        const float G = acotar(1.0f - p.y / 1.2f, 0.0f, 1.0f);
        const float U = hay && p.y > tope ? 1.0f : 0.0f;
        const float agarre = 1.0f + 0.4f * suave(G) + 0.35f * U;
        // Passing b = 0 means the amount comes only from the painted cells.
        pieza.color = color_pieza(p, pieza.color, 0.0f, agarre);
    }
}

bool Desgaste::operator==(const Desgaste& otro) const {
    if (!(origen == otro.origen)) return false;
    // The same list, or both null, means equal.
    if (capas == otro.capas) return true;
    // A null list counts as an empty one. Layer types are not compared, only layer contents in
    // order.
    const std::size_t n = capas ? capas->size() : 0;
    const std::size_t m = otro.capas ? otro.capas->size() : 0;
    if (n != m) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (!((*capas)[i].second == (*otro.capas)[i].second)) return false;
    return true;
}

// --- free rules ----------------------------------------------------------------------------------

float agarre(bool flag, float a, float t) {
    // With flag false and a = t = 0, the grip is 1 + 0.4 + 0.35 = 1.75; the flag multiplies that
    // by 1.4.
    return (flag ? 1.4f : 1.0f) * (1.0f + 0.4f * suave(acotar(1.0f - a / 1.2f, 0.0f, 1.0f)) +
                                   0.35f * suave(acotar(1.0f - t / 0.7f, 0.0f, 1.0f)));
}

glm::vec3 verdin(glm::vec3 c, float m, float f) {
    // The mix is capped at 0.5, rising to 0.7 as m goes from 1 to 1.8. For example, m = 1 and f =
    // 1 give k = 0.3.
    const float k =
        std::min(0.3f * m * f, 0.5f + 0.2f * acotar((m - 1.0f) / OCHO_DECIMOS, 0.0f, 1.0f));
    const float L = (0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z) / 0.17504999f;
    // Pulls c toward a fixed tint, scaled by c's own weighted luminance.
    return (1.0f - k) * c + k * L * glm::vec3(0.12f, 0.2f, 0.09f);
}

} // namespace muros::desgaste
