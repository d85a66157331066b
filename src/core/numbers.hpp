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

// ---- The scanner behind the functions above, for the program's other number grammars ----------------

// Which white space a grammar skips around the number (never inside it).
enum class SurroundingSpace {
  none,
  text,    // what str.strip() removes: Unicode White_Space and U+001C..U+001F
  number,  // what float() and int() skip: the same without U+001C..U+001F
};

struct NumberGrammar {
  SurroundingSpace space = SurroundingSpace::text;
  bool fraction = true;         // a decimal point with digits on at least one side
  bool exponent = true;         // e or E, an optional sign, digits
  bool underscores = false;     // a single '_' between two digits (in the exponent too)
  bool words = false;           // nan, inf, infinity in any letter case, after the optional sign
  bool unicode_digits = false;  // every Unicode decimal digit (category Nd) stands for its value
};

// float(): "1_000.5", " -Infinity ", "١٢" (Arabic-Indic digits) and ".5" read; "0x10", "1__0", "_1" do not.
inline constexpr NumberGrammar PYTHON_FLOAT_GRAMMAR{SurroundingSpace::number, true, true, true, true, true};
// int(): "1_000", "+7", "007" read; "1.0", "1e3" do not.
inline constexpr NumberGrammar PYTHON_INT_GRAMMAR{SurroundingSpace::number, false, false, true, false, true};
// A plain decimal literal: optional sign, ASCII digits, optional point and exponent. "-12.5e3" reads;
// "1_000", "1 500", "inf" do not.
inline constexpr NumberGrammar DECIMAL_GRAMMAR{SurroundingSpace::text, true, true, false, false, false};
// A decimal literal or one of the words nan / inf / infinity (the price format reads text this way).
inline constexpr NumberGrammar DECIMAL_OR_WORD_GRAMMAR{
    SurroundingSpace::text, true, true, false, true, false};

// A text that matched a grammar, digits in ASCII and underscores removed.
struct ScannedNumber {
  enum class Kind { finite, infinity, nan };
  Kind kind = Kind::finite;
  bool negative = false;
  std::string int_digits;   // digits before the point (may be empty)
  std::string frac_digits;  // digits after the point (may be empty)
  bool exp_negative = false;
  std::string exp_digits;  // empty without exponent
};

// No value unless the whole text (valid UTF-8) matches the grammar.
std::optional<ScannedNumber> scan_number(std::string_view text, const NumberGrammar& grammar);
// The nearest double (round half to even); overflow gives +-inf, underflow +-0.0.
double to_double(const ScannedNumber& number);
std::optional<double> parse_number(std::string_view text, const NumberGrammar& grammar);

// The reading of a numeric text in auction answers: strip white space at both ends, drop every U+0020 and
// U+00A0, turn every comma into a point, then read as float(). " 1 234,5 " -> 1234.5; "12,000" -> 12.0;
// "1.234,5" and "" -> no value.
std::optional<double> parse_tolerant_number(std::string_view text);

}  // namespace kr::core
