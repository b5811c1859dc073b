// What the window tests and benchmarks share: the program started in a folder of its own (its
// CPU time read from /proc, its exit awaited) and the test's connection to the X display (the
// program's window found by its title, resized, unmapped, mapped, grabbed and closed).
#pragma once

#include "motor/png.hpp"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <sched.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>
// Xlib defines None, Bool, True and the like as macros: after every other header.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
// clang-format on

extern char** environ;

namespace tarvel::prueba_ventana {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Reloj = std::chrono::steady_clock;

inline std::string leer(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The program running in a folder of its own, its output in salida.txt and error.txt there.
// Killed if the test leaves it running.
class Programa {
public:
    Programa(const std::string& nombre, std::vector<std::string> args, bool sin_pantalla = false)
        : dir_(fs::current_path() / "ventana" / nombre) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::vector<std::string> todo;
        if (sin_pantalla) todo = {"/usr/bin/env", "-u", "DISPLAY"};
        todo.push_back(TARVEL_PROGRAMA);
        todo.insert(todo.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : todo) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addchdir_np(&fa, dir_.c_str());
        posix_spawn_file_actions_addopen(&fa, 1, (dir_ / "salida.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, (dir_ / "error.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    ~Programa() {
        if (vivo()) {
            kill(pid_, SIGKILL);
            esperar(10s);
        }
    }

    pid_t pid() const { return pid_; }
    bool vivo() {
        if (pid_ <= 0 || estado_) return false;
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            estado_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            return false;
        }
        return true;
    }
    // The exit status, or none when it is still running after `plazo`.
    std::optional<int> esperar(Reloj::duration plazo) {
        const auto fin = Reloj::now() + plazo;
        while (vivo() && Reloj::now() < fin) std::this_thread::sleep_for(20ms);
        return estado_;
    }
    // Clock ticks of CPU time so far (user and system).
    long ticks() const {
        std::istringstream in(leer("/proc/" + std::to_string(pid_) + "/stat"));
        std::string s((std::istreambuf_iterator<char>(in)), {});
        const std::size_t p = s.rfind(')');
        if (p == std::string::npos) return 0;
        std::istringstream campos(s.substr(p + 2));
        std::string x;
        long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && campos >> x; ++i) {
            if (i == 14) utime = std::stol(x);
            if (i == 15) stime = std::stol(x);
        }
        return utime + stime;
    }
    // Pins every thread of the program to one processor, the first the test itself may run on:
    // its frames then cost what they cost on a loaded machine (threads made later inherit it).
    // False when a thread refused.
    bool en_un_nucleo() const {
        cpu_set_t propio;
        CPU_ZERO(&propio);
        if (pid_ <= 0 || sched_getaffinity(0, sizeof propio, &propio) != 0) return false;
        int cpu = 0;
        while (cpu + 1 < CPU_SETSIZE && !CPU_ISSET(cpu, &propio)) ++cpu;
        cpu_set_t uno;
        CPU_ZERO(&uno);
        CPU_SET(cpu, &uno);
        std::error_code ec;
        bool bien = true;
        for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/task", ec))
            bien = sched_setaffinity(std::stoi(e.path().filename()), sizeof uno, &uno) == 0 && bien;
        return bien && !ec;
    }
    // Waits until the program has used no CPU for a whole second (its frames are done).
    bool quieto(Reloj::duration plazo = 60s) {
        const auto fin = Reloj::now() + plazo;
        long antes = ticks();
        auto desde = Reloj::now();
        while (Reloj::now() < fin && vivo()) {
            std::this_thread::sleep_for(100ms);
            const long t = ticks();
            if (t > antes + 1) {
                antes = t;
                desde = Reloj::now();
            } else if (Reloj::now() - desde >= 1s) {
                return true;
            }
        }
        return false;
    }
    std::string salida() const { return leer(dir_ / "salida.txt"); }
    std::string error() const { return leer(dir_ / "error.txt"); }

private:
    fs::path dir_;
    pid_t pid_ = -1;
    std::optional<int> estado_;
};

// The test's connection to the display.
class Pantalla {
public:
    // The virtual display resets when its last client leaves: a connection made meanwhile is
    // refused, so it is tried again for a few seconds.
    Pantalla() : d_(XOpenDisplay(nullptr)) {
        for (int i = 0; i < 50 && !d_; ++i) {
            std::this_thread::sleep_for(100ms);
            d_ = XOpenDisplay(nullptr);
        }
    }
    ~Pantalla() {
        if (d_) XCloseDisplay(d_);
    }
    Display* d() const { return d_; }

    std::string titulo(Window w) const {
        Atom tipo;
        int formato;
        unsigned long n = 0, quedan = 0;
        unsigned char* datos = nullptr;
        std::string t;
        if (XGetWindowProperty(d_, w, atom("_NET_WM_NAME"), 0, 4096, False, atom("UTF8_STRING"),
                               &tipo, &formato, &n, &quedan, &datos) == Success &&
            datos) {
            t.assign(reinterpret_cast<char*>(datos), n);
            XFree(datos);
        }
        return t;
    }
    std::optional<long> pid(Window w) const {
        Atom tipo;
        int formato;
        unsigned long n = 0, quedan = 0;
        unsigned char* datos = nullptr;
        std::optional<long> p;
        if (XGetWindowProperty(d_, w, atom("_NET_WM_PID"), 0, 1, False, XA_CARDINAL, &tipo,
                               &formato, &n, &quedan, &datos) == Success &&
            datos) {
            if (n == 1) p = *reinterpret_cast<long*>(datos);
            XFree(datos);
        }
        return p;
    }
    // The window of process `pid` whose title starts "Tarvel · ".
    std::optional<Window> buscar(pid_t pid, Reloj::duration plazo = 60s) const {
        const auto fin = Reloj::now() + plazo;
        while (Reloj::now() < fin) {
            if (const std::optional<Window> w = en(DefaultRootWindow(d_), pid)) return w;
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
    }
    std::pair<int, int> tamano(Window w) const {
        XWindowAttributes a{};
        XGetWindowAttributes(d_, w, &a);
        return {a.width, a.height};
    }
    void redimensionar(Window w, unsigned ancho, unsigned alto) const {
        XResizeWindow(d_, w, ancho, alto);
        XSync(d_, False);
    }
    void ocultar(Window w) const {
        XUnmapWindow(d_, w);
        XSync(d_, False);
    }
    void mostrar(Window w) const {
        XMapWindow(d_, w);
        XSync(d_, False);
    }
    // A close request as a window manager sends it.
    void cerrar(Window w) const {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = atom("WM_PROTOCOLS");
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(atom("WM_DELETE_WINDOW"));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d_, w, False, NoEventMask, &e);
        XSync(d_, False);
    }
    // Input through XTEST, positions in the window's pixels. The window takes the keyboard focus
    // first (with no window manager nothing gives it).
    void enfocar(Window w) const {
        XSetInputFocus(d_, w, RevertToParent, CurrentTime);
        XSync(d_, False);
    }
    void mover(Window w, int x, int y) const {
        Window hijo;
        int rx = 0, ry = 0;
        XTranslateCoordinates(d_, w, DefaultRootWindow(d_), x, y, &rx, &ry, &hijo);
        XTestFakeMotionEvent(d_, -1, rx, ry, CurrentTime);
        XSync(d_, False);
    }
    // Button 1 left, 2 middle, 3 right, 4 and 5 the wheel's notches.
    void boton(unsigned b, bool abajo) const {
        XTestFakeButtonEvent(d_, b, abajo ? True : False, CurrentTime);
        XSync(d_, False);
    }
    void tecla(KeySym k, bool abajo) const {
        XTestFakeKeyEvent(d_, XKeysymToKeycode(d_, k), abajo ? True : False, CurrentTime);
        XSync(d_, False);
    }
    // A key pressed and released with the modifiers `con` held around it.
    void pulsar(KeySym k, std::initializer_list<KeySym> con = {}) const {
        for (KeySym m : con) tecla(m, true);
        tecla(k, true);
        tecla(k, false);
        for (KeySym m : con) tecla(m, false);
    }
    // Waits until the window's title satisfies `bien`; the last title read.
    template <typename F>
    std::string titulo_cuando(Window w, F bien, Reloj::duration plazo = 30s) const {
        const auto fin = Reloj::now() + plazo;
        std::string t = titulo(w);
        while (!bien(t) && Reloj::now() < fin) {
            std::this_thread::sleep_for(2ms);
            t = titulo(w);
        }
        return t;
    }

    // Waits until the window shows its first frame (its centre is no longer black).
    bool dibujada(Window w, Reloj::duration plazo = 60s) const {
        const auto fin = Reloj::now() + plazo;
        while (Reloj::now() < fin) {
            const auto [an, al] = tamano(w);
            if (XImage* x = XGetImage(d_, w, an / 2, al / 2, 1, 1, AllPlanes, ZPixmap)) {
                const unsigned long p = XGetPixel(x, 0, 0);
                XDestroyImage(x);
                if (p & 0xFFFFFF) return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    // The window's pixels as 8-bit RGBA, also saved as `nombre` (when given) to look at.
    motor::png::Imagen capturar(Window w, const std::string& nombre) const {
        const auto [an, al] = tamano(w);
        motor::png::Imagen img;
        XImage* x = XGetImage(d_, w, 0, 0, an, al, AllPlanes, ZPixmap);
        if (!x) return img;
        img.ancho = an;
        img.alto = al;
        img.rgba.resize(std::size_t(an) * al * 4);
        const auto canal = [](unsigned long p, unsigned long mascara) {
            int s = 0;
            while (mascara && !(mascara & 1)) {
                mascara >>= 1;
                ++s;
            }
            return static_cast<std::uint8_t>((p >> s) & 0xFF);
        };
        for (int y = 0; y < al; ++y)
            for (int i = 0; i < an; ++i) {
                const unsigned long p = XGetPixel(x, i, y);
                std::uint8_t* o = &img.rgba[(std::size_t(y) * an + i) * 4];
                o[0] = canal(p, x->red_mask);
                o[1] = canal(p, x->green_mask);
                o[2] = canal(p, x->blue_mask);
                o[3] = 255;
            }
        XDestroyImage(x);
        if (!nombre.empty()) (void)motor::png::guardar(nombre, img);
        return img;
    }

private:
    Atom atom(const char* n) const { return XInternAtom(d_, n, False); }
    std::optional<Window> en(Window w, pid_t proceso) const {
        if (titulo(w).starts_with("Tarvel · ") && pid(w) == proceso) return w;
        Window raiz, padre, *hijos = nullptr;
        unsigned n = 0;
        std::optional<Window> r;
        if (XQueryTree(d_, w, &raiz, &padre, &hijos, &n)) {
            for (unsigned i = 0; i < n && !r; ++i) r = en(hijos[i], proceso);
            if (hijos) XFree(hijos);
        }
        return r;
    }
    Display* d_;
};

} // namespace tarvel::prueba_ventana
