// The one text form of a price: whole roubles (nearest, halves to even), groups of three digits separated by
// a space, then " ₽"; "—" for no value or an unreadable one.
//   1234567.891 -> "1 234 568 ₽"   -0.4 -> "-0 ₽"   1e20 -> "100 000 000 000 000 000 000 ₽"
//   "1500.7" -> "1 501 ₽"          "1 500" -> "—"   infinity -> "inf ₽"   NaN -> "nan ₽"
// Safe on any thread.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace kr::domain {

inline constexpr const char* NO_PRICE = "—";

std::string money(double value);
std::string money(std::optional<double> value);
template <std::integral T>
requires(!std::same_as<T, bool>) std::string money(T value) {
  return money(static_cast<double>(value));  // nearest double, as for every number
}
// Text: trimmed, then a decimal literal (sign, digits, optional point and exponent) or nan / inf /
// infinity; anything else gives "—". Exact decimals are passed as their text.
std::string money(std::string_view text);
inline std::string money(const char* text) {
  return money(std::string_view(text));
}
inline std::string money(const std::string& text) {
  return money(std::string_view(text));
}
// A JSON value: null -> "—", a number, a text as above; true, false, lists and records -> "—".
std::string money_json(const core::Json& value);
// The same as money(Json) (a template, so that no other argument converts to Json).
template <class J>
requires std::same_as<J, core::Json> std::string money(const J& value) {
  return money_json(value);
}

}  // namespace kr::domain
