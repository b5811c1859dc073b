/*
 * Turns an `Escena` into GLB bytes through one single-use `Montaje`, whose `hacer` runs the steps
 * in a fixed order: palettes over every kit's piece colours, mean scales per detailed variant,
 * then each group's piece and loose-mesh nodes, the palette error, the optional ground and finally
 * serialisation. The palette steps and `grupo` walk the groups and pieces in the same order, so a
 * piece's tone is found by its running position within its kit. Maps on `Montaje` cache variant
 * geometry, meshes, materials and textures so each is written once and reused by index. `guardar`
 * writes those bytes to a temporary file and renames it over the target.
 */
#include "exportar/exportar.hpp"

#include "exportar/suelo.hpp"
#include "motor/mates.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <system_error>
#include <tuple>

namespace exportar {

using motor::piezas::Pieza;

namespace {

// The bounds on the ground of everything written, grown as it is written.
struct Limites {
    // Empty until the first finite box arrives, then the union of every finite box given.
    std::optional<suelo::Rectangulo> r;

    void crecer(glm::vec2 lo, glm::vec2 hi) {
        // A box with any non-finite corner is dropped whole, so one NaN position cannot spread
        // into the bounds.
        if (!std::isfinite(lo.x) || !std::isfinite(lo.y) || !std::isfinite(hi.x) ||
            !std::isfinite(hi.y))
            return;
        // The first box seeds `r`, and the min/max below then leave it as is. Example: boxes
        // (0,0)–(1,1) then (-2,0.5)–(0.5,3) give lo (-2,0), hi (1,3).
        if (!r) r = suelo::Rectangulo{lo, hi};
        r->lo = glm::min(r->lo, lo);
        r->hi = glm::max(r->hi, hi);
    }
};

bool finito(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A piece that can be written: its variant exists and has triangles, its placement is finite.
bool escribible(const Pieza& p, const motor::piezas::Kit& kit) {
    const glm::quat& q = p.rotacion;
    // The variant index is checked before `mallas` is indexed; the `&&` order keeps the lookup in
    // range.
    return p.variante < kit.mallas.size() && !kit.mallas[p.variante].indices.empty() &&
           finito(p.posicion) && finito(p.escala) && std::isfinite(q.x) && std::isfinite(q.y) &&
           std::isfinite(q.z) && std::isfinite(q.w);
}

const std::vector<Pieza>& piezas_de(const Grupo& g) {
    // A static empty vector lets a null `piezas` read as no pieces while still returning a
    // reference that outlives the call.
    static const std::vector<Pieza> ninguna;
    return g.piezas != nullptr ? *g.piezas : ninguna;
}

// Material key of a loose mesh: name, base colour (exact), texture entry, detail layer.
using ClaveMaterial =
    std::tuple<std::string, std::uint32_t, std::uint32_t, std::uint32_t, std::uint64_t, int>;

// Holds a reference to the scene, which must outlive the object; `hacer` is meant to be called
// once, since it appends to `g_` and the caches.
class Montaje {
public:
    explicit Montaje(const Escena& e) : e_(e) {}

    // Returns the first failure reported by a group, the ground or serialisation; otherwise the
    // bytes and the summary.
    Resultado<std::pair<std::vector<std::uint8_t>, Resumen>> hacer() {
        paletas();
        escalas_medias();
        for (const Grupo& gr : e_.grupos)
            if (std::optional<Fallo> f = grupo(gr)) return *f;
        error_de_paleta();
        // The ground follows the groups because its rectangle is derived from `limites_`, which
        // only the groups grow.
        if (e_.suelo) {
            std::optional<suelo::Rectangulo> caminos;
            // The outer optional asks for a ground; the inner one, when present, gives the path
            // area (x0, z0, x1, z1) as lo and hi.
            if (*e_.suelo) {
                const auto& c = **e_.suelo;
                caminos = suelo::Rectangulo{{c[0], c[1]}, {c[2], c[3]}};
            }
            const suelo::Rectangulo r = suelo::rectangulo(limites_.r, caminos, e_.lado_prado);
            auto s = suelo::poner(g_, r, e_.lado_prado, e_.color_prado, e_.camino);
            if (!s.ok()) return Fallo{s.error()};
            g_.nodos.push_back(Json{{"name", "suelo"}, {"mesh", s->malla}});
            // The ground node is appended last but inserted at the front of the roots, so it is
            // the first root.
            g_.raices.insert(g_.raices.begin(), g_.nodos.size() - 1);
            resumen_.suelo_desde = r.lo;
            resumen_.suelo_hasta = r.hi;
            resumen_.ancho = s->ancho;
            resumen_.alto = s->alto;
            resumen_.metros_por_pixel = s->metros_por_pixel;
        }
        auto bytes = g_.glb();
        if (!bytes.ok()) return Fallo{bytes.error()};
        resumen_.bytes = bytes->size();
        resumen_.mallas = mallas_kit_.size();
        return std::pair{std::move(*bytes), resumen_};
    }

private:
    // One palette per kit over the colours of its pieces, groups and pieces in order.
    void paletas() {
        // Colours come from groups with `g.kit == k`, in group then piece order, including pieces
        // later skipped as unwritable, so the indices match the `base + n` positions used in
        // `grupo`.
        paletas_.resize(e_.kits.size());
        for (std::size_t k = 0; k < e_.kits.size(); ++k) {
            std::vector<glm::vec3> colores;
            for (const Grupo& g : e_.grupos)
                if (g.kit == k)
                    for (const Pieza& p : piezas_de(g)) colores.push_back(p.color);
            // With tolerance 0.03, channels within roughly 3% of each other fall in the same tone.
            paletas_[k] = paleta(colores, 0.03f);
            resumen_.tonos += paletas_[k].tonos.size();
        }
    }

    // The mean scale of each variant of a kit with a detail layer, for its texture scale.
    void escalas_medias() {
        for (const Grupo& g : e_.grupos) {
            // Only groups whose kit index is in range and whose kit has a detail layer contribute.
            if (g.kit >= e_.kits.size() || !e_.kits[g.kit].detalle) continue;
            for (const Pieza& p : piezas_de(g)) {
                if (!finito(p.escala)) continue;
                // `operator[]` default-inserts a zero sum and count the first time a (kit,
                // variant) is met.
                auto& [suma, cuenta] = escalas_[{g.kit, p.variante}];
                suma += p.escala;
                ++cuenta;
            }
        }
    }

    std::optional<ParDetalle> detalle(motor::detalle::Detalle capa) {
        // Every call passes the same `tabla_detalle_`, so all detail requests of one export share
        // it.
        return subir_detalle(g_, e_.detalles, tabla_detalle_, capa);
    }

    // The mesh of (kit, variant, tone); none when the variant writes no triangle.
    std::optional<std::size_t> malla_kit(std::size_t k, std::uint32_t v, std::uint32_t t) {
        const auto clave = std::tuple{k, v, t};
        if (const auto m = mallas_kit_.find(clave); m != mallas_kit_.end()) return m->second;
        const KitExportar& kit = e_.kits[k];
        // Geometry is cached per (kit, variant), independent of tone; a stored nullopt records a
        // variant that wrote nothing, and every later request for it returns at once.
        auto prim = primitivas_.find({k, v});
        if (prim == primitivas_.end()) {
            const motor::malla::Malla& malla = kit.kit->mallas[v];
            std::optional<Json> p;
            const std::optional<ParDetalle> par =
                kit.detalle ? detalle(*kit.detalle) : std::nullopt;
            if (par) {
                const auto [suma, cuenta] = escalas_[{k, v}];
                // A variant with no finite-scale pieces uses unit scale.
                const glm::vec3 s = cuenta > 0 ? suma / float(cuenta) : glm::vec3(1.0f);
                const float tt = tesela(*kit.detalle);
                // A per-variant offset in [0, tt) on each axis: for v = 0, m = 1 gives (0.618,
                // 0.414, 0.732)·tt; for v = 1, m = 2 gives (0.236, 0.828, 0.464)·tt.
                const float m = float(v) + 1.0f;
                const auto frac = [](float x) { return x - std::floor(x); };
                const glm::vec3 o(frac(0.618f * m) * tt, frac(0.414f * m) * tt,
                                  frac(0.732f * m) * tt);
                p = subir_con_detalle(g_, malla, glm::vec3(1.0f), s, o, tt);
            } else {
                p = subir_malla(g_, malla, glm::vec3(1.0f));
            }
            prim = primitivas_.emplace(std::pair{k, v}, std::move(p)).first;
        }
        if (!prim->second) return std::nullopt;
        // For example, kit "roca" in tone 2 gives "roca_t2"; every variant of that kit in that
        // tone reuses the material found under this name.
        const std::string nombre_material = std::string(kit.nombre) + "_t" + std::to_string(t);
        std::size_t mat;
        if (const auto m = materiales_kit_.find(nombre_material); m != materiales_kit_.end()) {
            mat = m->second;
        } else {
            Json material =
                material_pbr(nombre_material, paletas_[k].tonos[t], kit.rugosidad, 0.0f);
            // The kit's detail layer is attached to each new tone material as well as to the
            // geometry.
            if (kit.detalle) material = con_detalle(std::move(material), detalle(*kit.detalle));
            g_.materiales.push_back(std::move(material));
            mat = g_.materiales.size() - 1;
            materiales_kit_.emplace(nombre_material, mat);
        }
        // A copy, so the cached primitive never gains a material and can serve every tone.
        Json primitiva = *prim->second;
        primitiva["material"] = mat;
        // Mesh names join kit, variant and tone, e.g. "roca_v3_t2".
        const std::size_t m =
            g_.malla(std::string(kit.nombre) + "_v" + std::to_string(v) + "_t" + std::to_string(t),
                     {std::move(primitiva)});
        mallas_kit_.emplace(clave, m);
        return m;
    }

    std::optional<Fallo> grupo(const Grupo& gr) {
        std::vector<std::size_t> hijos;
        const std::vector<Pieza>& lista = piezas_de(gr);
        if (gr.kit < e_.kits.size() && e_.kits[gr.kit].kit != nullptr) {
            const KitExportar& kit = e_.kits[gr.kit];
            // Pieces already counted in earlier groups of this kit; `operator[]` starts it at 0.
            // `base + n` is this piece's position in the kit's palette indices.
            std::size_t& base = vistos_por_kit_[gr.kit];
            for (std::size_t n = 0; n < lista.size(); ++n) {
                const Pieza& p = lista[n];
                // Skipped pieces still advance `n` and, via `base`, the offset, keeping later
                // pieces aligned with their palette entries.
                if (!escribible(p, *kit.kit)) continue;
                const std::uint32_t t = paletas_[gr.kit].indices[base + n];
                const std::optional<std::size_t> m = malla_kit(gr.kit, p.variante, t);
                if (!m) continue;
                g_.nodos.push_back(Json{{"name", gr.nombre_piezas + "_" + std::to_string(n)},
                                        {"mesh", *m},
                                        {"translation", glb::numeros(p.posicion)},
                                        {"rotation", glb::rotacion(p.rotacion)},
                                        {"scale", glb::numeros(p.escala)}});
                hijos.push_back(g_.nodos.size() - 1);
                ++resumen_.piezas;
                // The footprint is a square of half-side half the scale's length on the x–z plane;
                // scale (2,2,2) gives r ≈ 1.73.
                const float r = 0.5f * glm::length(p.escala);
                const glm::vec2 c(p.posicion.x, p.posicion.z);
                limites_.crecer(c - r, c + r);
            }
            base += lista.size();
        }
        for (const MallaSuelta& m : gr.mallas) {
            std::optional<std::size_t> nodo = suelta(m);
            if (nodo) hijos.push_back(*nodo);
        }
        Json nodo{{"name", gr.nombre}};
        if (!gr.extras.empty()) {
            Json extras = Json::object();
            for (const auto& [nombre, valor] : gr.extras)
                extras[std::string(nombre)] = std::isfinite(valor) ? double(valor) : 0.0;
            nodo["extras"] = std::move(extras);
        }
        // Child nodes were pushed before this one, so children always precede their parent in the
        // node list.
        if (!hijos.empty()) nodo["children"] = hijos;
        g_.nodos.push_back(std::move(nodo));
        g_.raices.push_back(g_.nodos.size() - 1);
        return std::nullopt;
    }

    std::optional<std::size_t> suelta(const MallaSuelta& m) {
        // A mesh without indices or vertices writes no material, mesh or node.
        if (m.malla == nullptr || m.malla->indices.empty() || m.malla->vertices.empty())
            return std::nullopt;
        const motor::malla::Malla& malla = *m.malla;
        // One colour for every vertex: the material carries it. Otherwise the material carries
        // the per-channel maximum and the vertices their colour relative to it.
        const glm::vec3 primero = malla.vertices.front().color;
        const bool uniforme = std::all_of(malla.vertices.begin(), malla.vertices.end(),
                                          [&](const auto& v) { return v.color == primero; });
        glm::vec3 base = primero;
        if (!uniforme) {
            base = glm::vec3(0.0f);
            // Example: vertex colours (0.2, 0.4, 0.1) and (0.8, 0.1, 0.1) give a base of (0.8,
            // 0.4, 0.1), clamped to at most 1 per channel.
            for (const auto& v : malla.vertices) base = glm::max(base, v.color);
            base = glm::min(base, glm::vec3(1.0f));
        }
        // Texture coordinates count only when there is one per vertex.
        const bool con_textura = m.textura && m.textura->first != nullptr &&
                                 m.textura->first->size() == malla.vertices.size() &&
                                 m.textura->second < e_.texturas.size();
        std::optional<ParDetalle> par;
        // A detail layer is used only when there is no valid texture.
        if (!con_textura && m.detalle) par = detalle(*m.detalle);

        // Colour channels are keyed by their bit patterns, so only exactly equal bases share a
        // material; the maximum `uint64_t` and -1 stand for no texture and no detail.
        const ClaveMaterial clave{std::string(m.material),
                                  std::bit_cast<std::uint32_t>(base.r),
                                  std::bit_cast<std::uint32_t>(base.g),
                                  std::bit_cast<std::uint32_t>(base.b),
                                  con_textura ? m.textura->second
                                              : std::numeric_limits<std::uint64_t>::max(),
                                  par ? int(*m.detalle) : -1};
        std::size_t mat;
        if (const auto it = materiales_.find(clave); it != materiales_.end()) {
            mat = it->second;
        } else {
            Json material = material_pbr(m.material, base, m.rugosidad, m.metal);
            if (con_textura) {
                material["pbrMetallicRoughness"]["baseColorTexture"] = {
                    {"index", textura(m.textura->second)}};
                // Textured materials cut alpha at 0.5 rather than blending.
                material["alphaMode"] = "MASK";
                material["alphaCutoff"] = 0.5;
            } else if (par) {
                material = con_detalle(std::move(material), par);
            }
            g_.materiales.push_back(std::move(material));
            mat = g_.materiales.size() - 1;
            materiales_.emplace(clave, mat);
        }

        // The base is passed only for non-uniform meshes; a uniform mesh relies on its material
        // colour alone.
        const std::optional<glm::vec3> colores = uniforme ? std::nullopt : std::optional(base);
        // Loose meshes are already in world coordinates, so detail uses unit scale and zero
        // offset.
        std::optional<Json> prim = par ? subir_con_detalle(g_, malla, colores, glm::vec3(1.0f),
                                                           glm::vec3(0.0f), tesela(*m.detalle))
                                       : subir_malla(g_, malla, colores);
        if (!prim) return std::nullopt;
        // Texture coordinates are added after upload, alongside the uploaded attributes.
        if (con_textura) (*prim)["attributes"]["TEXCOORD_0"] = g_.vec2(*m.textura->first);
        (*prim)["material"] = mat;
        const std::size_t indice = g_.malla(m.nombre, {std::move(*prim)});
        g_.nodos.push_back(Json{{"name", m.nombre}, {"mesh", indice}});
        // Every vertex grows the bounds as a single point.
        for (const auto& v : malla.vertices) {
            const glm::vec2 p(v.posicion.x, v.posicion.z);
            limites_.crecer(p, p);
        }
        return g_.nodos.size() - 1;
    }

    std::size_t textura(std::size_t i) {
        // Each scene texture is written once, on first use, and its glTF index reused.
        if (const auto t = texturas_.find(i); t != texturas_.end()) return t->second;
        const TexturaExportar& t = e_.texturas[i];
        const std::size_t indice = g_.textura(t.nombre, t.png, glb::AJUSTAR_BORDE);
        texturas_.emplace(i, indice);
        return indice;
    }

    // The largest relative error of a piece's tone against its own colour.
    void error_de_paleta() {
        // The result is the maximum over all pieces of all kits, stored in `resumen_.error`.
        float error = 0.0f;
        for (std::size_t k = 0; k < e_.kits.size(); ++k) {
            // `i` restarts per kit and walks groups and pieces in the same order as `paletas()`,
            // so it indexes that kit's palette indices.
            std::size_t i = 0;
            for (const Grupo& g : e_.grupos) {
                if (g.kit != k) continue;
                for (const Pieza& p : piezas_de(g)) {
                    const glm::vec3 q = paletas_[k].tonos[paletas_[k].indices[i++]];
                    for (int c = 0; c < 3; ++c) {
                        // The 0.0001 floor avoids dividing by zero for black channels; example:
                        // colour 0.5 with tone 0.51 gives 0.02.
                        const float e = std::abs(q[c] - p.color[c]) / std::max(p.color[c], 0.0001f);
                        if (std::isfinite(e)) error = std::max(error, e);
                    }
                }
            }
        }
        resumen_.error = error;
    }

    const Escena& e_;
    glb::Gltf g_;
    Resumen resumen_;
    Limites limites_;
    std::vector<Paleta> paletas_;
    std::map<std::size_t, std::size_t> vistos_por_kit_;
    std::map<std::pair<std::size_t, std::uint32_t>, std::pair<glm::vec3, std::uint32_t>> escalas_;
    // Geometry per (kit, variant), nullopt when nothing was written.
    std::map<std::pair<std::size_t, std::uint32_t>, std::optional<Json>> primitivas_;
    std::map<std::tuple<std::size_t, std::uint32_t, std::uint32_t>, std::size_t> mallas_kit_;
    std::map<std::string, std::size_t> materiales_kit_;
    std::map<ClaveMaterial, std::size_t> materiales_;
    std::map<std::size_t, std::size_t> texturas_;
    TablaDetalle tabla_detalle_;
};

} // namespace

// Each channel is bucketed by the rounded ratio log(c) / log(1 + tolerancia); with 0.03, l ≈
// 0.0296, and 0.5 and 0.51 both round to -23, so they share a tone. Close colours on either side
// of a bucket edge get different tones.
Paleta paleta(std::span<const glm::vec3> colores, float tolerancia) {
    const float l = std::log(1.0f + tolerancia);
    using Clave = std::array<std::int32_t, 3>;
    std::map<Clave, std::uint32_t> tono_de;
    std::vector<std::pair<glm::vec3, std::uint32_t>> sumas;
    Paleta p;
    p.indices.reserve(colores.size());
    for (const glm::vec3 c : colores) {
        Clave k;
        for (int i = 0; i < 3; ++i)
            k[i] = motor::mates::redondear_i32(std::log(std::max(c[i], 0.0001f)) / l);
        // A colour whose key is new takes the next tone index, `sumas.size()`, giving tones in
        // order of first appearance.
        const auto [it, nuevo] = tono_de.try_emplace(k, std::uint32_t(sumas.size()));
        if (nuevo) sumas.push_back({glm::vec3(0.0f), 0});
        sumas[it->second].first += c;
        ++sumas[it->second].second;
        p.indices.push_back(it->second);
    }
    // Each tone is the mean of its member colours; every tone has at least one member, so `cuenta`
    // is never 0.
    for (const auto& [suma, cuenta] : sumas) p.tonos.push_back(suma / float(cuenta));
    return p;
}

Resultado<std::pair<std::vector<std::uint8_t>, Resumen>> exportar(const Escena& escena) {
    return Montaje(escena).hacer();
}

Resultado<Resumen> guardar(const Escena& escena, const std::filesystem::path& ruta) {
    auto hecho = exportar(escena);
    if (!hecho.ok()) return Fallo{hecho.error()};
    const auto& [bytes, resumen] = *hecho;

    std::error_code ec;
    const std::filesystem::path carpeta = ruta.parent_path();
    if (!carpeta.empty()) {
        // An empty parent path means the current folder, so nothing is created.
        std::filesystem::create_directories(carpeta, ec);
        if (ec)
            return Fallo{"no se puede crear la carpeta «" + carpeta.string() +
                         "»: " + ec.message()};
    }
    // Written beside the target and renamed over it: the target is either the old file or the
    // whole new one, never a part.
    std::filesystem::path temporal = ruta;
    // The temporary name is the target path with ".parcial" appended.
    temporal += ".parcial";
    {
        std::ofstream f(temporal, std::ios::binary | std::ios::trunc);
        // Each step runs only while the stream is good, so one check after `close` catches
        // failures to open, write or flush.
        if (f) f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (f) f.close();
        if (!f) {
            // The `errno` message is taken before `remove`, which could change `errno`.
            const std::string por_que = std::generic_category().message(errno);
            std::filesystem::remove(temporal, ec);
            return Fallo{"no se puede escribir «" + ruta.string() + "»: " + por_que};
        }
    }
    std::filesystem::rename(temporal, ruta, ec);
    if (ec) {
        // `ec` is reused by `remove`, so the rename error message is saved first.
        const std::string por_que = ec.message();
        std::filesystem::remove(temporal, ec);
        return Fallo{"no se puede escribir «" + ruta.string() + "»: " + por_que};
    }
    return resumen;
}

} // namespace exportar
