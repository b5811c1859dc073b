// The program on the processor adapter, run as a user runs it: frames and the scene pass of the
// village, the orchard and an empty world (`--medir=2`), whole capture processes of the village
// and of an empty world on 8 and on 2 cores (and of an empty world without grass on 8), and whole
// export processes of the scenes drawn through the editing tools.
//
// Each case runs build/tarvel/tarvel. When TARVEL_ANTES names another build of the program (say,
// of the commit before a change), every case runs it too, under the same name ending in "/antes",
// right after the current one: before and after in one run on the same machine. Counters:
// marco_ms (the frame, mean over 2 frames), escena_ms (the scene pass's GPU time) and, for whole
// processes, the wall time as the benchmark's time and pico_mb, the largest resident size of the
// process (MiB).
#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Salida {
    std::string texto;
    double segundos = 0.0;
    double pico_mb = 0.0; // the largest resident size of the shell and what it ran
};

// Runs a command line through the shell and keeps what it prints (stdout and stderr) and its
// largest resident size.
Salida ejecutar(const std::string& orden) {
    const auto inicio = std::chrono::steady_clock::now();
    int tubo[2];
    if (pipe(tubo) != 0) throw std::runtime_error("no se ha podido ejecutar " + orden);
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addclose(&acciones, tubo[0]);
    posix_spawn_file_actions_adddup2(&acciones, tubo[1], 1);
    posix_spawn_file_actions_adddup2(&acciones, tubo[1], 2);
    posix_spawn_file_actions_addclose(&acciones, tubo[1]);
    std::string copia = orden;
    char sh[] = "/bin/sh", c[] = "-c";
    char* argumentos[] = {sh, c, copia.data(), nullptr};
    pid_t hijo = 0;
    const int error = posix_spawn(&hijo, "/bin/sh", &acciones, nullptr, argumentos, environ);
    posix_spawn_file_actions_destroy(&acciones);
    close(tubo[1]);
    if (error != 0) {
        close(tubo[0]);
        throw std::runtime_error("no se ha podido ejecutar " + orden);
    }
    Salida s;
    char trozo[4096];
    for (ssize_t n; (n = read(tubo[0], trozo, sizeof trozo)) != 0;) {
        if (n > 0)
            s.texto.append(trozo, std::size_t(n));
        else if (errno != EINTR)
            break;
    }
    close(tubo[0]);
    int estado = 0;
    rusage uso{};
    while (wait4(hijo, &estado, 0, &uso) < 0 && errno == EINTR) {}
    s.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    s.pico_mb = double(uso.ru_maxrss) / 1024.0; // kilobytes on Linux
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0)
        throw std::runtime_error(orden + " ha fallado:\n" + s.texto);
    return s;
}

// The number after `clave` in `texto`, or −1.
double numero_tras(const std::string& texto, const std::string& clave) {
    const std::size_t i = texto.find(clave);
    if (i == std::string::npos) return -1.0;
    return std::strtod(texto.c_str() + i + clave.size(), nullptr);
}

// One program build: this build's, or the one TARVEL_ANTES names.
std::string programa(bool antes) {
    if (antes) return std::getenv("TARVEL_ANTES");
    return TARVEL_PROGRAMA;
}

// Frame and scene pass of one scene, `--medir=2`.
void medir_escena(benchmark::State& estado, const std::string& opciones, bool antes) {
    const std::string salida = "/tmp/tarvel_bench_procesador.png";
    for (auto _ : estado) {
        const Salida s =
            ejecutar(programa(antes) + " " + opciones + " --captura=" + salida + " --medir=2");
        const double marco = numero_tras(s.texto, "fotogramas de ");
        const std::size_t dos_puntos = s.texto.find(':', s.texto.find("fotogramas de "));
        estado.counters["marco_ms"] = marco < 0 || dos_puntos == std::string::npos
                                          ? -1.0
                                          : std::strtod(s.texto.c_str() + dos_puntos + 1, nullptr);
        estado.counters["escena_ms"] = numero_tras(s.texto, "escena ");
        estado.SetIterationTime(estado.counters["marco_ms"] / 1000.0);
    }
    std::remove(salida.c_str());
}

// A whole capture process, start to exit, optionally pinned to two cores.
void proceso(benchmark::State& estado, const std::string& delante, const std::string& opciones,
             bool antes) {
    const std::string salida = "/tmp/tarvel_bench_procesador.png";
    for (auto _ : estado) {
        const Salida s =
            ejecutar(delante + programa(antes) + " " + opciones + " --captura=" + salida);
        estado.SetIterationTime(s.segundos);
        estado.counters["pico_mb"] = s.pico_mb;
    }
    std::remove(salida.c_str());
}

// A whole export process of a scene drawn through the editing tools, start to exit.
void exportar_escena(benchmark::State& estado, const std::string& opciones, bool antes) {
    const std::string salida = "/tmp/tarvel_bench_procesador.glb";
    for (auto _ : estado) {
        const Salida s = ejecutar(programa(antes) + " " + opciones + " --exportar=" + salida);
        estado.SetIterationTime(s.segundos);
    }
    std::remove(salida.c_str());
}

struct Caso {
    const char* nombre;
    const char* opciones;
    const char* delante = "";
};

const Caso ESCENAS[] = {
    {"Aldea1440x900", "--aldea=demo"},
    {"AldeaSinHierba1440x900", "--aldea=demo --sinhierba"},
    {"Aldea480x300", "--aldea=demo --ancho=480 --alto=300"},
    {"Huerto1440x900", "--manzano=huerto"},
    {"Vacio1440x900", ""},
    {"VacioSinHierba1440x900", "--sinhierba"},
};

const Caso PROCESOS[] = {
    {"ProcesoAldea8Nucleos", "--aldea=demo"},
    {"ProcesoAldea2Nucleos", "--aldea=demo", "taskset -c 0,1 "},
    {"ProcesoVacio8Nucleos", ""},
    {"ProcesoVacio2Nucleos", "", "taskset -c 0,1 "},
    {"ProcesoVacioSinHierba8Nucleos", "--sinhierba"},
};

const Caso EXPORTACIONES[] = {
    {"ExportarUnidos", "--unidos="},
    {"ExportarCorredoresDemo", "--corredor=demo"},
};

// Registered at start so that the "/antes" twins exist only when TARVEL_ANTES is set.
const bool REGISTRADOS = [] {
    const bool con_antes = std::getenv("TARVEL_ANTES") != nullptr;
    for (const Caso& c : ESCENAS) {
        for (const bool antes : {false, true}) {
            if (antes && !con_antes) continue;
            const std::string opciones = c.opciones;
            benchmark::RegisterBenchmark(
                (std::string("BM_Procesador") + c.nombre + (antes ? "/antes" : "")).c_str(),
                [opciones, antes](benchmark::State& e) { medir_escena(e, opciones, antes); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(3)
                ->ReportAggregatesOnly(true);
        }
    }
    for (const Caso& c : PROCESOS) {
        for (const bool antes : {false, true}) {
            if (antes && !con_antes) continue;
            const std::string delante = c.delante, opciones = c.opciones;
            benchmark::RegisterBenchmark(
                (std::string("BM_Procesador") + c.nombre + (antes ? "/antes" : "")).c_str(),
                [delante, opciones, antes](benchmark::State& e) {
                    proceso(e, delante, opciones, antes);
                })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(3)
                ->ReportAggregatesOnly(true);
        }
    }
    for (const Caso& c : EXPORTACIONES) {
        for (const bool antes : {false, true}) {
            if (antes && !con_antes) continue;
            const std::string opciones = c.opciones;
            benchmark::RegisterBenchmark(
                (std::string("BM_Procesador") + c.nombre + (antes ? "/antes" : "")).c_str(),
                [opciones, antes](benchmark::State& e) { exportar_escena(e, opciones, antes); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(3)
                ->ReportAggregatesOnly(true);
        }
    }
    return true;
}();

} // namespace
