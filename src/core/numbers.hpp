// Locale-free number scanning for the grammars the program reads, and Python-compatible number text.
// Never strtod/stod: they follow the C locale and accept hex forms the program must refuse.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kr::core {

// Python float(str): surrounding white space (Unicode) ignored; optional sign; digits with an optional point
// (not both sides empty); optional exponent; a single underscore allowed between two digits; or a sign
// and nan / inf / infinity in any case. Returns no value for anything else. "1e400" gives inf.
std::optional<double> parse_python_float(std::string_view text);

// Python int(str): surrounding white space ignored, optional sign, decimal digits with single underscores.
// No value for anything else or when the value does not fit in 64 bits.
std::optional<std::int64_t> parse_python_int(std::string_view text);

// Python repr(float): shortest round-trip digits, "1e+16" style exponent from 1e16 and below 1e-4,
// "inf", "-inf", "nan". Example: 0.1 -> "0.1", 1e16 -> "1e+16", 100.0 -> "100.0".
std::string python_float_repr(double value);

}  // namespace kr::core
