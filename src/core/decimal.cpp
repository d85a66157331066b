/*
 * Exact decimal arithmetic on digit strings: a finite number is a sign, a string of digits and a
 * power of ten, so 2.50 is "250" with exponent -2. The digits carry no leading zeros, and zero is
 * the single digit "0"; comparison and rounding rely on this. Reading a text keeps all its
 * significant digits, while sums and products of finite numbers are first computed on whole digit
 * strings and then pass through finish, the one place that rounds and applies the exponent limits.
 * Infinity and NaN are settled before any digits are touched.
 */
#include "core/decimal.hpp"

#include <algorithm>
#include <vector>

namespace kr::core {

namespace {

// The lowest exponent finish leaves on a result: a number with PRECISION digits at this exponent
// has its leading digit at EMIN.
constexpr std::int64_t ETINY = Decimal::EMIN - (Decimal::PRECISION - 1);
// An exponent read from a text stops growing here: beyond both read bounds, yet far within int64 with the
// digits of any text added or taken away.
constexpr std::int64_t EXPONENT_CEILING = 4000000000000000000;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only `text` is folded to lower case, so `word` must be given in lower case.
bool equal_words(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lower(text[i]) != word[i]) return false;
  }
  return true;
}

std::string strip_leading_zeros(std::string digits) {
  const auto first = digits.find_first_not_of('0');
  if (first == std::string::npos) return "0";
  digits.erase(0, first);
  return digits;
}

// Compares two magnitudes without leading zeros.
int compare_digits(const std::string& a, const std::string& b) {
  // Without leading zeros the longer string is the larger number; at equal length, character order
  // is numeric order.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string add_digits(const std::string& a, const std::string& b) {
  std::string out;
  out.reserve(std::max(a.size(), b.size()) + 1);
  int carry = 0;
  // The loop also runs for a carry left after both numbers end: "999" + "1" gives "1000".
  for (std::size_t i = 0; i < a.size() || i < b.size() || carry; ++i) {
    int sum = carry;
    if (i < a.size()) sum += a[a.size() - 1 - i] - '0';
    if (i < b.size()) sum += b[b.size() - 1 - i] - '0';
    out.push_back(static_cast<char>('0' + sum % 10));
    carry = sum / 10;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

// a - b for a >= b.
std::string subtract_digits(const std::string& a, const std::string& b) {
  std::string out(a);
  // Works from the last digit with a borrow: "100" - "1" gives "099", which is why leading zeros
  // are stripped at the end. With a < b the final borrow would be lost.
  int borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    int d = a[a.size() - 1 - i] - '0' - borrow;
    if (i < b.size()) d -= b[b.size() - 1 - i] - '0';
    borrow = d < 0 ? 1 : 0;
    if (d < 0) d += 10;
    out[a.size() - 1 - i] = static_cast<char>('0' + d);
  }
  return strip_leading_zeros(std::move(out));
}

// Schoolbook product on limbs of nine digits.
std::string multiply_digits(const std::string& a, const std::string& b) {
  constexpr std::uint64_t BASE = 1000000000;
  auto limbs = [](const std::string& s) {
    std::vector<std::uint64_t> out;
    // Cut from the end, so the least significant limb comes first: "1234567890" becomes 234567890,
    // then 1.
    for (std::size_t end = s.size(); end > 0;) {
      const std::size_t begin = end >= 9 ? end - 9 : 0;
      std::uint64_t v = 0;
      for (std::size_t i = begin; i < end; ++i) v = v * 10 + static_cast<std::uint64_t>(s[i] - '0');
      out.push_back(v);
      end = begin;
    }
    return out;
  };
  const auto x = limbs(a);
  const auto y = limbs(b);
  std::vector<std::uint64_t> r(x.size() + y.size() + 1, 0);
  for (std::size_t i = 0; i < x.size(); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < y.size(); ++j) {
      // Each term is below BASE, so the sum is at most 10^18 - 1 and fits in 64 bits.
      const std::uint64_t cur = r[i + j] + x[i] * y[j] + carry;
      r[i + j] = cur % BASE;
      carry = cur / BASE;
    }
    for (std::size_t k = i + y.size(); carry; ++k) {
      const std::uint64_t cur = r[k] + carry;
      r[k] = cur % BASE;
      carry = cur / BASE;
    }
  }
  std::string out;
  for (std::size_t i = r.size(); i-- > 0;) {
    std::string limb = std::to_string(r[i]);
    // Each limb is padded back to nine digits; otherwise a limb of 5 would lose the eight zeros
    // before it and shift the number.
    out += std::string(9 - limb.size(), '0') + limb;
  }
  return strip_leading_zeros(std::move(out));
}

// Drops the last `drop` digits, rounding half to even. Returns the kept digits ("0" when none are left).
std::string round_off(const std::string& digits, std::int64_t drop) {
  if (drop <= 0) return digits;
  const auto size = static_cast<std::int64_t>(digits.size());
  if (drop > size) return "0";  // below a tenth of the last kept place, never above half of it
  const std::string kept = digits.substr(0, static_cast<std::size_t>(size - drop));
  const char first = digits[static_cast<std::size_t>(size - drop)];
  const bool rest_nonzero =
      digits.find_first_not_of('0', static_cast<std::size_t>(size - drop + 1)) != std::string::npos;
  bool up = first > '5' || (first == '5' && rest_nonzero);
  // An exact half goes to the even neighbour: "125" without its last digit gives "12", "135" gives
  // "14". "1251" without two digits is above half and gives "13". With no digit kept, the
  // neighbour is 0, which is even, so "5" gives "0" and "6" gives "1".
  if (first == '5' && !rest_nonzero) up = !kept.empty() && (kept.back() - '0') % 2 == 1;
  if (!up) return kept.empty() ? "0" : strip_leading_zeros(kept);
  return add_digits(kept.empty() ? "0" : kept, "1");
}

// The power of ten of the leading digit: "250" with exponent -2 gives 0, as in 2.50.
std::int64_t adjusted(const std::string& digits, std::int64_t exponent) {
  return exponent + static_cast<std::int64_t>(digits.size()) - 1;
}

}  // namespace

Decimal::Decimal(std::int64_t value) {
  negative_ = value < 0;
  // Adding 1 before negating keeps the lowest int64 value from overflowing: -2^63 becomes 2^63 -
  // 1, and the last 1 is added unsigned.
  const std::uint64_t magnitude =
      negative_ ? static_cast<std::uint64_t>(-(value + 1)) + 1 : static_cast<std::uint64_t>(value);
  digits_ = std::to_string(magnitude);
}

Decimal Decimal::special(Kind kind, bool negative) {
  Decimal d;
  d.kind_ = kind;
  d.negative_ = negative;
  return d;
}

Decimal Decimal::abs() const {
  Decimal d = *this;
  d.negative_ = false;
  return d;
}

std::optional<Decimal> Decimal::parse(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::string_view rest = text.substr(i);
  if (equal_words(rest, "infinity") || equal_words(rest, "inf")) return special(Kind::infinity, negative);
  // Both words give the same kind. Digits after them are accepted and dropped, so "nan12" reads
  // and "nan1x" does not.
  for (std::string_view word : {std::string_view("nan"), std::string_view("snan")}) {
    if (rest.size() >= word.size() && equal_words(rest.substr(0, word.size()), word)) {
      const std::string_view payload = rest.substr(word.size());
      if (std::all_of(payload.begin(), payload.end(), is_digit)) return special(Kind::nan, negative);
      return std::nullopt;
    }
  }

  std::string int_digits, frac_digits;
  while (i < text.size() && is_digit(text[i])) int_digits += text[i++];
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) frac_digits += text[i++];
  }
  // One side of the point may be empty: "5." and ".5" read, "." does not.
  if (int_digits.empty() && frac_digits.empty()) return std::nullopt;
  std::int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exp_negative = text[i++] == '-';
    if (i >= text.size()) return std::nullopt;
    // Beyond EXPONENT_CEILING the number is out of bounds whatever its digits: the exponent stops there.
    for (; i < text.size() && is_digit(text[i]); ++i) {
      const int digit = text[i] - '0';
      // Tested before multiplying, so the product cannot overflow; once at the ceiling, the
      // exponent stays there.
      exponent = exponent > (EXPONENT_CEILING - digit) / 10 ? EXPONENT_CEILING : exponent * 10 + digit;
    }
    if (exp_negative) exponent = -exponent;
  }
  if (i != text.size()) return std::nullopt;
  Decimal d;
  d.negative_ = negative;
  d.digits_ = strip_leading_zeros(int_digits + frac_digits);
  // Digits after the point move into the exponent: "0.05e1" becomes "5" with exponent 1 - 2 = -1,
  // that is 0.5.
  d.exponent_ = exponent - static_cast<std::int64_t>(frac_digits.size());
  // A text outside the read bounds is refused, not rounded to zero or infinity.
  if (d.exponent_ < READ_ETINY || adjusted(d.digits_, d.exponent_) > READ_EMAX) return std::nullopt;
  return d;
}

std::string Decimal::to_string() const {
  std::string out = negative_ ? "-" : "";
  if (kind_ == Kind::infinity) return out + "Infinity";
  if (kind_ == Kind::nan) return out + "NaN";
  const auto size = static_cast<std::int64_t>(digits_.size());
  const std::int64_t adj = adjusted(digits_, exponent_);
  // Plain notation needs an exponent of at most 0 and no more than five zeros between the point
  // and the first digit: 0.000001 stays plain, one tenth of it prints as 1E-7. A positive exponent
  // prints as 1E+3, because 1000 would claim digits the number does not hold.
  if (exponent_ <= 0 && adj >= -6) {
    if (exponent_ == 0) return out + digits_;
    const std::int64_t point = size + exponent_;  // digits before the point
    if (point > 0) {
      return out + digits_.substr(0, static_cast<std::size_t>(point)) + "." +
             digits_.substr(static_cast<std::size_t>(point));
    }
    // Here `point` is zero or negative: "5" with exponent -3 gives -2, so two zeros go in and the
    // text is 0.005.
    return out + "0." + std::string(static_cast<std::size_t>(-point), '0') + digits_;
  }
  out += digits_.substr(0, 1);
  if (size > 1) out += "." + digits_.substr(1);
  out += "E";
  out += adj >= 0 ? "+" : "-";
  out += std::to_string(adj >= 0 ? adj : -adj);
  return out;
}

Decimal Decimal::finish(bool negative, std::string digits, std::int64_t exponent) {
  digits = strip_leading_zeros(std::move(digits));
  const auto size = static_cast<std::int64_t>(digits.size());
  // Two limits may ask for digits to go, too many digits or an exponent below ETINY. Taking the
  // larger drop rounds once; rounding for each in turn could change the result.
  std::int64_t drop = std::max<std::int64_t>(size - PRECISION, ETINY - exponent);
  if (drop > 0) {
    digits = round_off(digits, drop);
    exponent += drop;
    // The digit removed is a zero, so raising the exponent keeps the value.
    if (static_cast<std::int64_t>(digits.size()) > PRECISION) {  // 999...9 rounded up to 1000...0
      digits.pop_back();
      ++exponent;
    }
  }
  if (digits != "0" && adjusted(digits, exponent) > EMAX) return special(Kind::infinity, negative);
  // A zero cannot overflow, so its exponent is capped instead.
  if (digits == "0" && exponent > EMAX) exponent = EMAX;
  Decimal d;
  d.negative_ = negative;
  d.digits_ = std::move(digits);
  d.exponent_ = exponent;
  return d;
}

Decimal operator+(const Decimal& a, const Decimal& b) {
  using Kind = Decimal::Kind;
  if (a.is_nan()) return Decimal::special(Kind::nan, a.negative_);
  if (b.is_nan()) return Decimal::special(Kind::nan, b.negative_);
  if (a.kind_ == Kind::infinity || b.kind_ == Kind::infinity) {
    // Opposite infinities have no sum; otherwise the infinite operand is the result.
    if (a.kind_ == Kind::infinity && b.kind_ == Kind::infinity && a.negative_ != b.negative_)
      return Decimal::special(Kind::nan, false);
    return a.kind_ == Kind::infinity ? a : b;
  }
  const std::int64_t exponent = std::min(a.exponent_, b.exponent_);
  // A sum of two zeros is negative only when both are, and keeps the smaller exponent: 0 + 0.00 is
  // 0.00.
  if (a.is_zero() && b.is_zero()) return Decimal::finish(a.negative_ && b.negative_, "0", exponent);

  // x has the larger exponent. When y lies wholly below the last digit that any rounding of the sum can
  // keep, only its sign and its being non-zero matter: a single digit there rounds the same way.
  const Decimal* x = &a;
  const Decimal* y = &b;
  if (x->exponent_ < y->exponent_) std::swap(x, y);
  std::string y_digits = y->digits_;
  std::int64_t y_exponent = y->exponent_;
  std::string x_digits = x->digits_;
  if (y->is_zero()) {
    // Zeros below x only lower the result's exponent, never below what PRECISION digits can hold.
    const std::int64_t room =
        std::max<std::int64_t>(0, Decimal::PRECISION - static_cast<std::int64_t>(x_digits.size()));
    // Adding zero can still lengthen the number: 5 + 0.00 becomes "500" with exponent -2, that is
    // 5.00.
    const std::int64_t shift = std::min(x->exponent_ - y->exponent_, room);
    return Decimal::finish(x->negative_, x_digits + std::string(static_cast<std::size_t>(shift), '0'),
                           x->exponent_ - shift);
  }
  if (!x->is_zero()) {
    const std::int64_t sticky =
        std::min(x->exponent_, adjusted(x_digits, x->exponent_) - Decimal::PRECISION) - 2;
    if (adjusted(y_digits, y_exponent) < sticky) {
      y_digits = "1";
      y_exponent = sticky;
    }
  } else {
    // 0 + y: y itself, at the smaller of the two exponents (x's zeros add nothing).
    return Decimal::finish(y->negative_, y_digits, y_exponent);
  }
  // Both numbers are brought to one exponent before their digits meet: 1.5 + 0.25 becomes "150" +
  // "25" = "175" with exponent -2, that is 1.75.
  const std::int64_t low = std::min(x->exponent_, y_exponent);
  x_digits += std::string(static_cast<std::size_t>(x->exponent_ - low), '0');
  y_digits += std::string(static_cast<std::size_t>(y_exponent - low), '0');
  if (x->negative_ == y->negative_) return Decimal::finish(x->negative_, add_digits(x_digits, y_digits), low);
  const int order = compare_digits(x_digits, y_digits);
  // Equal magnitudes of opposite sign give a positive zero at the common exponent: 2.50 - 2.5 is
  // 0.00.
  if (order == 0) return Decimal::finish(false, "0", low);
  if (order > 0) return Decimal::finish(x->negative_, subtract_digits(x_digits, y_digits), low);
  return Decimal::finish(y->negative_, subtract_digits(y_digits, x_digits), low);
}

Decimal operator-(const Decimal& a, const Decimal& b) {
  Decimal negated = b;
  // The sum returns a NaN operand with its sign, so a NaN must not be turned here.
  if (!negated.is_nan()) negated.negative_ = !negated.negative_;
  return a + negated;
}

Decimal operator*(const Decimal& a, const Decimal& b) {
  using Kind = Decimal::Kind;
  if (a.is_nan()) return Decimal::special(Kind::nan, a.negative_);
  if (b.is_nan()) return Decimal::special(Kind::nan, b.negative_);
  const bool negative = a.negative_ != b.negative_;
  if (a.kind_ == Kind::infinity || b.kind_ == Kind::infinity) {
    if (a.is_zero() || b.is_zero()) return Decimal::special(Kind::nan, false);
    return Decimal::special(Kind::infinity, negative);
  }
  if (a.is_zero() || b.is_zero()) return Decimal::finish(negative, "0", a.exponent_ + b.exponent_);
  // The digit product is exact and rounded once in finish: 1.5 * 0.25 is 15 * 25 = 375 with
  // exponent -3, that is 0.375.
  return Decimal::finish(negative, multiply_digits(a.digits_, b.digits_), a.exponent_ + b.exponent_);
}

std::partial_ordering operator<=>(const Decimal& a, const Decimal& b) {
  using Kind = Decimal::Kind;
  if (a.is_nan() || b.is_nan()) return std::partial_ordering::unordered;
  // Zero has sign 0 whatever its stored sign, so -0 and 0 compare as equivalent.
  auto sign = [](const Decimal& d) { return d.is_zero() ? 0 : (d.negative_ ? -1 : 1); };
  const int sa = sign(a), sb = sign(b);
  if (sa != sb) return sa <=> sb;
  if (sa == 0) return std::partial_ordering::equivalent;
  // Same sign, both non-zero: compare magnitudes, then turn for negatives.
  int order = 0;
  const bool inf_a = a.kind_ == Kind::infinity, inf_b = b.kind_ == Kind::infinity;
  if (inf_a || inf_b) {
    order = inf_a == inf_b ? 0 : (inf_a ? 1 : -1);
  } else {
    // The place of the leading digit decides first, so numbers with distant exponents are compared
    // without writing out their zeros.
    const std::int64_t adj_a = adjusted(a.digits_, a.exponent_), adj_b = adjusted(b.digits_, b.exponent_);
    if (adj_a != adj_b) {
      order = adj_a < adj_b ? -1 : 1;
    } else {
      std::string x = a.digits_, y = b.digits_;
      const std::size_t width = std::max(x.size(), y.size());
      // The leading digits stand at the same place, so zeros added on the right change no value:
      // 1E+3 against 1000 compares "1000" with "1000" and is equivalent.
      x.resize(width, '0');
      y.resize(width, '0');
      order = compare_digits(x, y);
    }
  }
  if (sa < 0) order = -order;
  return order <=> 0;
}

}  // namespace kr::core
