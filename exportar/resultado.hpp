// A value or the message of why there is none: how export steps that can fail report it.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace exportar {

// Why an export step failed, in words meant for the user.
struct Fallo {
    std::string mensaje;
};

template <typename T>
class Resultado {
public:
    Resultado(T valor) : v_(std::move(valor)) {}
    Resultado(Fallo fallo) : v_(std::move(fallo)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    T& operator*() & { return std::get<0>(v_); }
    const T& operator*() const& { return std::get<0>(v_); }
    T&& operator*() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &std::get<0>(v_); }
    const T* operator->() const { return &std::get<0>(v_); }

    // Only when !ok().
    const std::string& error() const { return std::get<1>(v_).mensaje; }

private:
    std::variant<T, Fallo> v_;
};

} // namespace exportar
