// The one reading of a number the user types in the calculator and the journal (calculator_number, below
// both of them): an exact decimal that is
// never negative, 0 for anything that does not read. White space at both ends goes, every ordinary space
// inside goes (1 000 -> 1000), a comma is the decimal point (1,5 -> 1.5; 1,000 -> 1.000), underscores are
// ignored and the digits of other scripts count; "1.000,50", "-5", "NaN" and "Infinity" give 0, and so
// does "-0". The digits stay as typed: "2,50" -> 2.50, "1e3" -> 1E+3.
#pragma once

#include <optional>
#include <string_view>

#include "core/decimal.hpp"
#include "core/json.hpp"

namespace kr::core {

// A stored number's text read the way the standard's implementations read a string: white space at both
// ends dropped first, then underscores ignored (so "5\u00a0_" does not read: the space is inside), the
// digits of other scripts count, then the numeric-string syntax (Decimal::parse, with its exponent
// bounds). No value when it does not read (infinities and NaN do read: ask is_finite()).
std::optional<core::Decimal> read_decimal_text(std::string_view text);

core::Decimal calculator_number(std::string_view text);
// A value that is not text gives 0.
core::Decimal calculator_number_json(const core::Json& value);

}  // namespace kr::core
