// A value or the words of why there is none: what operations that can fail for reasons outside the
// program (the GPU at start-up, an image or file that cannot be written) return to their callers,
// who decide whether the failure is fatal and how to word it. `Resultado<void>` is the form of an
// operation that gives nothing back but may fail. Either must be looked at: dropping one unread
// is a compile warning.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace motor {

// Why an operation failed, in words meant for the user.
struct Fallo {
    std::string mensaje;
};

template <typename T>
class [[nodiscard]] Resultado {
public:
    Resultado(T valor) : v_(std::in_place_index<0>, std::move(valor)) {}
    Resultado(Fallo fallo) : v_(std::in_place_index<1>, std::move(fallo)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    T& valor() & { return std::get<0>(v_); }
    const T& valor() const& { return std::get<0>(v_); }
    T&& valor() && { return std::get<0>(std::move(v_)); }
    T& operator*() & { return valor(); }
    const T& operator*() const& { return valor(); }
    T&& operator*() && { return std::move(*this).valor(); }
    T* operator->() { return &valor(); }
    const T* operator->() const { return &valor(); }

    // Only when !ok().
    const std::string& error() const { return std::get<1>(v_).mensaje; }

private:
    std::variant<T, Fallo> v_;
};

template <>
class [[nodiscard]] Resultado<void> {
public:
    Resultado() = default;
    Resultado(Fallo fallo) : fallo_(std::move(fallo)) {}

    bool ok() const { return !fallo_.has_value(); }
    explicit operator bool() const { return ok(); }

    // Only when !ok().
    const std::string& error() const { return fallo_->mensaje; }

private:
    std::optional<Fallo> fallo_;
};

} // namespace motor
