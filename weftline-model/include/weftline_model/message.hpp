// Filling message templates: each "{}" in the template takes the next argument, in order.
#pragma once

#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>

namespace weftline_model {

std::string fill_args(std::string_view pattern, std::initializer_list<std::string_view> args);

inline std::string_view as_text(std::string_view s) { return s; }
inline std::string_view as_text(const std::string& s) { return s; }
inline std::string_view as_text(const char* s) { return s; }
template <std::integral T>
std::string as_text(T n) {
  return std::to_string(n);
}

// fill("line {}: \"{}\" is not a number", 3, "x") == "line 3: \"x\" is not a number"
template <class... Args>
std::string fill(std::string_view pattern, const Args&... args) {
  // The converted arguments live until the end of this full expression.
  return [&](const auto&... texts) {
    return fill_args(pattern, {std::string_view(texts)...});
  }(as_text(args)...);
}

}  // namespace weftline_model
