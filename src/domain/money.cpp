/*
 * Brings numbers, texts and JSON values to one double and formats it in money(double); the text
 * and JSON forms parse or convert first, and what they cannot read becomes NO_PRICE.
 */
#include "domain/money.hpp"

#include <charconv>
#include <cmath>

#include "core/numbers.hpp"

namespace kr::domain {

std::string money(double value) {
  if (std::isnan(value)) return "nan ₽";
  if (std::isinf(value)) return value > 0 ? "inf ₽" : "-inf ₽";
  const double whole = std::nearbyint(value);  // halves to even; keeps the sign of -0.4
  // The largest finite double has 309 digits before the point, so the sign and digits always fit
  // and res needs no error check.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, whole, std::chars_format::fixed, 0);
  std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));  // exact digits, "-0" for -0.0

  std::string out;
  if (text.front() == '-') {
    out += '-';
    text.remove_prefix(1);
  }
  // A space goes before digit i when the digits left are a multiple of three: 1234567 breaks at i
  // = 1 and i = 4.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && (text.size() - i) % 3 == 0) out += ' ';
    out += text[i];
  }
  return out + " ₽";
}

std::string money(std::optional<double> value) {
  return value ? money(*value) : NO_PRICE;
}

std::string money(std::string_view text) {
  const auto number = core::parse_number(text, core::DECIMAL_OR_WORD_GRAMMAR);
  return number ? money(*number) : NO_PRICE;
}

std::string money_json(const core::Json& value) {
  switch (value.type()) {
    case core::Json::value_t::number_integer:
      return money(value.get<std::int64_t>());
    case core::Json::value_t::number_unsigned:
      return money(value.get<std::uint64_t>());
    case core::Json::value_t::number_float:
      return money(value.get<double>());
    case core::Json::value_t::string:
      return money(std::string_view(value.get_ref<const std::string&>()));
    default:
      return NO_PRICE;
  }
}

}  // namespace kr::domain
