/*
 * Times frame passes with GPU timestamps. `asignar` gives each timed pass the query pair 2k, 2k +
 * 1 and lists its name in `pases`. `resolver` copies the listed ticks into the mapped buffer.
 * `leer` waits for the GPU, turns ticks into milliseconds and adds them by name through
 * `acumular`. `leer` empties `pases` on every path, so each frame numbers its passes from 0 again.
 */
#include "motor/cronos.hpp"

#include <algorithm>
#include <cstring>

namespace motor::cronos {

namespace {

constexpr std::uint64_t BYTES = std::uint64_t{MAX_PASES} * 2 * 8;

std::string con_motivo(std::string mensaje, const std::string& motivo) {
    return motivo.empty() ? mensaje : mensaje + ": " + motivo;
}

} // namespace

std::optional<Cronos> Cronos::nuevo(const gpu::Gpu& gpu) {
    const gpu::Dispositivo& d = gpu.dispositivo;
    if (!d.tiene(gpu::Caracteristica::MarcasDeTiempo)) return std::nullopt;
    Cronos c;
    c.marcas = d.crear_marcas("cronos", MAX_PASES * 2);
    c.resolucion =
        d.crear_bufer({"cronos", BYTES, gpu::UsoBufer::Consultas | gpu::UsoBufer::CopiaOrigen});
    c.lectura = d.crear_bufer(
        {"cronos_leer", BYTES, gpu::UsoBufer::MapaLectura | gpu::UsoBufer::CopiaDestino});
    return c;
}

std::optional<gpu::EscriturasMarcas> Cronos::asignar(std::string_view nombre) {
    if (pases.size() >= MAX_PASES) return std::nullopt;
    const auto k = static_cast<std::uint32_t>(pases.size());
    pases.emplace_back(nombre);
    // The third pass of a frame (k = 2) writes queries 4 and 5.
    return gpu::EscriturasMarcas{marcas, 2 * k, 2 * k + 1};
}

void Cronos::resolver(gpu::Codificador& c) const {
    if (pases.empty()) return;
    const auto n = static_cast<std::uint32_t>(pases.size());
    c.resolver_marcas(marcas, 0, 2 * n, resolucion, 0);
    // 16 bytes a pass, two 8-byte ticks, which is what `leer` reads back.
    c.copiar_bufer(resolucion, 0, lectura, 0, std::uint64_t{16} * n);
}

void acumular(Acumulado& acumulado, std::span<const std::string> pases,
              std::span<const std::uint64_t> t, float periodo) {
    for (std::size_t k = 0; k < pases.size() && 2 * k + 1 < t.size(); ++k) {
        // Taking the later of the previous end and this start keeps overlapping passes from being
        // counted twice: t = [0, 3000000, 2500000, 5000000] gives pass 1 a start of 3000000.
        const std::uint64_t inicio = k == 0 ? t[0] : std::max(t[2 * k - 1], t[2 * k]);
        const std::uint64_t fin = t[2 * k + 1];
        const std::uint64_t ticks = fin < inicio ? 0 : fin - inicio;
        // With periodo 1 ns, the example above gives 3 ms for pass 0 and 2 ms for pass 1.
        const double ms = double(periodo) * double(ticks) / 1000000.0;
        const auto e = std::find_if(acumulado.begin(), acumulado.end(),
                                    [&](const auto& a) { return a.first == pases[k]; });
        if (e == acumulado.end())
            acumulado.emplace_back(pases[k], ms);
        else
            e->second += ms;
    }
}

Resultado<void> Cronos::leer(const gpu::Gpu& gpu) {
    // The list is taken and cleared first, so even a failed read leaves the next frame's list
    // empty.
    const std::vector<std::string> listados = std::move(pases);
    pases.clear();
    if (listados.empty()) return {};
    const auto fallar = [&](std::string m) -> Resultado<void> {
        if (!fallo) fallo = m;
        return Fallo{std::move(m)};
    };

    bool hecho = false, ok = false;
    std::string motivo;
    // The completion runs at once on a refusal, or else inside `sondear`.
    lectura.pedir_lectura([&](bool bien, const std::string& e) {
        hecho = true;
        ok = bien;
        motivo = e;
    });
    const gpu::Sondeo s = gpu.dispositivo.sondear(true);
    if (hecho && !ok) return fallar(con_motivo("no se han podido leer las marcas", motivo));
    if (!s.error.empty()) return fallar(con_motivo("la GPU no ha terminado", s.error));
    if (!hecho) return fallar("no se han podido leer las marcas");

    const float periodo = gpu.cola.periodo_marcas();
    const auto bytes = lectura.leido();
    if (!bytes) return fallar("marcas sin mapear");
    // Two ticks per listed pass, and never more than the 384 mapped bytes hold.
    std::vector<std::uint64_t> t(std::min<std::size_t>(bytes->size() / 8, 2 * listados.size()));
    std::memcpy(t.data(), bytes->data(), t.size() * 8);
    lectura.desmapear();
    acumular(acumulado, listados, t, periodo);
    ++cuadros;
    return {};
}

} // namespace motor::cronos
