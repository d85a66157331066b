// Exact decimal numbers as the General Decimal Arithmetic standard defines them, for the prices and
// quantities the user types: reading is exact (every digit kept, no floating-point step), arithmetic rounds
// its results to 28 significant digits, half to even, and the text form is the standard's
// to-scientific-string. Values outside the exponent range become infinities. No Tk, no locale.
//
//   Decimal::parse("1500.5")  -> "1500.5"      Decimal::parse("2.50") -> "2.50" (zeros kept)
//   Decimal::parse("1e3")     -> "1E+3"        parse("007") -> "7"     parse(".5") -> "0.5"
//   parse("1.5") * parse("2") -> "3.0"         parse("0.1") + parse("0.2") -> "0.3"
//   parse("1E+28") + parse("1")  -> "1.000000000000000000000000000E+28" (rounded to 28 digits)
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kr::core {

class Decimal {
 public:
  static constexpr int PRECISION = 28;          // significant digits of every arithmetic result
  static constexpr std::int64_t EMAX = 999999;  // largest adjusted exponent of a result
  static constexpr std::int64_t EMIN = -999999;
  // What reads: the standard's implementations read a text exactly into the widest context they have, and
  // a text beyond it does not convert. The adjusted exponent (that of the first digit) at most READ_EMAX,
  // the exponent of the last digit at least READ_ETINY; for a zero both bounds hold for its exponent.
  static constexpr std::int64_t READ_EMAX = 999999999999999999;
  static constexpr std::int64_t READ_ETINY = -1999999999999999997;

  enum class Kind { finite, infinity, nan };

  Decimal() = default;  // 0
  explicit Decimal(std::int64_t value);

  // The standard's numeric-string syntax on ASCII text, nothing around it: an optional sign, digits with at
  // most one point (digits on at least one side), an optional exponent (e or E, optional sign, digits); or
  // a sign and Infinity / Inf / NaN / sNaN (any case, NaN with optional digits). No value for anything else,
  // nor for a number outside READ_EMAX and READ_ETINY ("50e999999999999999999").
  static std::optional<Decimal> parse(std::string_view text);

  Kind kind() const noexcept { return kind_; }
  bool is_finite() const noexcept { return kind_ == Kind::finite; }
  bool is_nan() const noexcept { return kind_ == Kind::nan; }
  bool is_zero() const noexcept { return is_finite() && digits_ == "0"; }
  // The sign bit: true for -0 as well.
  bool sign_bit() const noexcept { return negative_; }
  // Below zero (a NaN and -0 are not).
  bool is_negative() const noexcept { return negative_ && !is_nan() && !is_zero(); }
  const std::string& coefficient() const noexcept { return digits_; }  // "0" or digits without leading zeros
  std::int64_t exponent() const noexcept { return exponent_; }
  // The same value with the sign bit cleared (-0 -> 0, -1.50 -> 1.50).
  Decimal abs() const;

  // The standard's to-scientific-string: "1500.5", "0.000001", "1E-7", "1.2E+4", "-0", "Infinity", "NaN".
  std::string to_string() const;

  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  friend Decimal operator*(const Decimal& a, const Decimal& b);
  Decimal& operator+=(const Decimal& b) { return *this = *this + b; }

  // Numeric order: 1.50 == 1.5, -0 == 0; a NaN is unordered with everything.
  friend std::partial_ordering operator<=>(const Decimal& a, const Decimal& b);
  friend bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }

 private:
  static Decimal special(Kind kind, bool negative);
  // Rounds an exact result to PRECISION digits (and to the smallest exponent), half to even; infinity when
  // it leaves the exponent range.
  static Decimal finish(bool negative, std::string digits, std::int64_t exponent);

  Kind kind_ = Kind::finite;
  bool negative_ = false;
  std::string digits_ = "0";
  std::int64_t exponent_ = 0;
};

}  // namespace kr::core
