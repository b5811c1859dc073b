// A value or the text of why there is none: what start-up operations return to callers that treat
// failures as fatal but word the message themselves.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace motor {

// The failure side of a Resultado.
struct Error {
    std::string texto;
};

template <typename T>
class Resultado {
public:
    Resultado(T valor) : v_(std::in_place_index<0>, std::move(valor)) {}
    Resultado(Error error) : v_(std::in_place_index<1>, std::move(error.texto)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& valor() & { return std::get<0>(v_); }
    const T& valor() const& { return std::get<0>(v_); }
    T&& valor() && { return std::get<0>(std::move(v_)); }
    const std::string& error() const { return std::get<1>(v_); }

private:
    std::variant<T, std::string> v_;
};

} // namespace motor
