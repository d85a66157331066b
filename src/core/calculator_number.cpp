/*
 * Reads a typed number in two layers: calculator_number removes spaces and turns commas into
 * points, then read_decimal_text reduces the rest to ASCII for Decimal::parse. Failures,
 * infinities, NaN and negatives all end as the default Decimal.
 */
#include "core/calculator_number.hpp"

#include <unicode/uchar.h>

#include "core/text.hpp"

namespace kr::core {

std::optional<core::Decimal> read_decimal_text(std::string_view text) {
  if (!core::is_valid_utf8(text)) return std::nullopt;
  std::u32string cleaned;
  for (char32_t cp : core::to_u32(core::strip(text))) {
    if (cp == U'_') continue;
    // Decimal::parse knows ASCII digits only, so an Arabic-Indic three becomes "3" here. Other
    // characters pass unchanged and are left for the parser to refuse.
    if (cp >= 0x80 && u_charType(static_cast<UChar32>(cp)) == U_DECIMAL_DIGIT_NUMBER)
      cp = static_cast<char32_t>(U'0' + u_charDigitValue(static_cast<UChar32>(cp)));
    cleaned.push_back(cp);
  }
  return core::Decimal::parse(core::to_utf8(cleaned));
}

core::Decimal calculator_number(std::string_view text) {
  if (!core::is_valid_utf8(text)) return {};
  std::string cleaned;
  for (char c : core::strip(text)) {
    if (c == ' ') continue;
    cleaned.push_back(c == ',' ? '.' : c);
  }
  const std::optional<core::Decimal> value = read_decimal_text(cleaned);
  if (!value || !value->is_finite() || value->is_negative()) return {};
  return value->abs();  // -0 and -0.00 lose their sign
}

core::Decimal calculator_number_json(const core::Json& value) {
  if (!value.is_string()) return {};
  return calculator_number(value.get_ref<const std::string&>());
}

}  // namespace kr::core
