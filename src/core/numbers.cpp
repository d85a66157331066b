#include "core/numbers.hpp"

#include <unicode/uchar.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "core/text.hpp"

namespace kr::core {
namespace {

bool skips(SurroundingSpace mode, char32_t cp) {
  switch (mode) {
    case SurroundingSpace::none:
      return false;
    case SurroundingSpace::text:
      return is_space(cp);
    case SurroundingSpace::number:
      // The separators U+001C to U+001F count as space in text mode but not around a number in
      // this mode.
      return is_space(cp) && !(cp >= 0x1C && cp <= 0x1F);
  }
  return false;
}

// Value 0-9 of a digit the grammar takes, else -1.
int digit_value(char32_t cp, const NumberGrammar& g) {
  if (cp >= '0' && cp <= '9') return static_cast<int>(cp - '0');
  // Only decimal digits qualify: U+0663 gives 3, while a superscript two is of another class and
  // gives -1.
  if (g.unicode_digits && cp >= 0x80 && u_charType(static_cast<UChar32>(cp)) == U_DECIMAL_DIGIT_NUMBER)
    return u_charDigitValue(static_cast<UChar32>(cp));
  return -1;
}

// A read position over a part of a string that it only refers to, so the string must outlive it.
// peek gives 0 past the end, which lets callers test for a character without asking at_end first.
class Cursor {
 public:
  Cursor(const std::u32string& s, std::size_t begin, std::size_t end) : s_(s), pos_(begin), end_(end) {}
  bool at_end() const { return pos_ >= end_; }
  char32_t peek(std::size_t ahead = 0) const { return pos_ + ahead < end_ ? s_[pos_ + ahead] : 0; }
  void advance(std::size_t n = 1) { pos_ += n; }
  std::size_t remaining() const { return end_ - pos_; }

 private:
  const std::u32string& s_;
  std::size_t pos_;
  std::size_t end_;
};

// digitpart: digit (["_"] digit)*. Appends ASCII digits; false when there is no digit at all.
bool read_digits(Cursor& c, const NumberGrammar& g, std::string& out) {
  // Digits are counted from here, so text already in out does not pass for a digit of this call.
  const std::size_t before = out.size();
  while (!c.at_end()) {
    int d = digit_value(c.peek(), g);
    if (d >= 0) {
      out += static_cast<char>('0' + d);
      // An underscore is taken only between digits: "1_000" gives "1000", while "1__0" and "1_"
      // stop at the underscore and scan_number then refuses the rest.
      c.advance();
    } else if (g.underscores && c.peek() == '_' && out.size() > before && digit_value(c.peek(1), g) >= 0) {
      c.advance();  // the digit after it is taken on the next turn
    } else {
      break;
    }
  }
  return out.size() > before;
}

// The word, given in lower case, must fill all that remains, so "inf" does not match the start of
// "infinity". Nothing is consumed on a mismatch, which lets the caller try the next word.
bool read_word(Cursor& c, std::string_view word) {
  if (c.remaining() != word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char32_t cp = c.peek(i);
    if (cp >= 'A' && cp <= 'Z') cp += 'a' - 'A';
    if (cp != static_cast<char32_t>(word[i])) return false;
  }
  c.advance(word.size());
  return true;
}

}  // namespace

std::optional<ScannedNumber> scan_number(std::string_view text, const NumberGrammar& g) {
  if (!is_valid_utf8(text)) return std::nullopt;
  const std::u32string s = to_u32(text);
  std::size_t begin = 0, end = s.size();
  while (begin < end && skips(g.space, s[begin])) ++begin;
  while (end > begin && skips(g.space, s[end - 1])) --end;
  Cursor c(s, begin, end);

  ScannedNumber n;
  if (c.peek() == '+' || c.peek() == '-') {
    n.negative = c.peek() == '-';
    c.advance();
  }
  // Text that starts with neither a digit nor a point can only be a word, so a failed match ends
  // the scan. The sign is already stored, and "-inf" keeps it.
  if (g.words && !c.at_end() && digit_value(c.peek(), g) < 0 && c.peek() != '.') {
    if (read_word(c, "nan")) {
      n.kind = ScannedNumber::Kind::nan;
      return n;
    }
    if (read_word(c, "inf") || read_word(c, "infinity")) {
      n.kind = ScannedNumber::Kind::infinity;
      return n;
    }
    return std::nullopt;
  }
  read_digits(c, g, n.int_digits);
  if (g.fraction && c.peek() == '.') {
    c.advance();
    read_digits(c, g, n.frac_digits);
  }
  // One side of the point may be empty, as in "1." and ".5", but not both.
  if (n.int_digits.empty() && n.frac_digits.empty()) return std::nullopt;
  if (g.exponent && (c.peek() == 'e' || c.peek() == 'E')) {
    c.advance();
    if (c.peek() == '+' || c.peek() == '-') {
      n.exp_negative = c.peek() == '-';
      c.advance();
    }
    if (!read_digits(c, g, n.exp_digits)) return std::nullopt;
  }
  // Whatever the grammar did not take is left over here: "1x" fails, and so does "1.5" when
  // fractions are off.
  if (!c.at_end()) return std::nullopt;
  return n;
}

double to_double(const ScannedNumber& n) {
  const double sign = n.negative ? -1.0 : 1.0;
  if (n.kind == ScannedNumber::Kind::nan)
    return std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);
  if (n.kind == ScannedNumber::Kind::infinity) return sign * std::numeric_limits<double>::infinity();

  std::string digits = n.int_digits + n.frac_digits;
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return sign * 0.0;
  digits.erase(0, first);

  // Exponent, saturated far beyond the range of doubles.
  constexpr long long CAP = 1'000'000'000;
  long long exp = 0;
  for (char d : n.exp_digits) {
    exp = exp * 10 + (d - '0');
    if (exp > CAP) exp = CAP;
  }
  if (n.exp_negative) exp = -exp;
  exp -= static_cast<long long>(n.frac_digits.size());

  // The value is 0.<digits> * 10^position.
  const long long position = static_cast<long long>(digits.size()) + exp;
  if (position > 310) return sign * std::numeric_limits<double>::infinity();
  if (position < -330) return sign * 0.0;

  std::string literal = digits + "e" + std::to_string(exp);
  double value = 0;
  const auto [ptr, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
  if (ec == std::errc::result_out_of_range)
    value = position > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  else if (ec != std::errc() || ptr != literal.data() + literal.size())
    return std::numeric_limits<double>::quiet_NaN();  // cannot happen for a scanned number
  return sign * value;
}

std::optional<double> parse_number(std::string_view text, const NumberGrammar& grammar) {
  auto scanned = scan_number(text, grammar);
  if (!scanned) return std::nullopt;
  return to_double(*scanned);
}

std::optional<double> parse_python_float(std::string_view text) {
  return parse_number(text, PYTHON_FLOAT_GRAMMAR);
}

std::optional<std::int64_t> parse_python_int(std::string_view text) {
  auto n = scan_number(text, PYTHON_INT_GRAMMAR);
  if (!n) return std::nullopt;
  // Accumulate as a negative number so that INT64_MIN fits.
  constexpr std::int64_t LOWEST = std::numeric_limits<std::int64_t>::min();
  std::int64_t value = 0;
  for (char d : n->int_digits) {
    const int digit = d - '0';
    if (value < (LOWEST + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (!n->negative) {
    if (value == LOWEST) return std::nullopt;
    value = -value;
  }
  return value;
}

std::string python_float_repr(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";

  char buf[64];
  // Without a precision, to_chars gives the fewest digits that read back as the same double.
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));  // e.g. "-1.2345e+06"

  std::string out;
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const std::size_t e = sci.find('e');
  std::string digits;
  for (char ch : sci.substr(0, e))
    if (ch != '.') digits += ch;
  int exp10 = 0;
  // from_chars accepts a minus but no plus, so a "+" is stepped over and a "-" is left in.
  std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exp10);

  // Python's limits for the exponent form: 0.0001 stays positional while 0.00001 gives "1e-05",
  // and 10^16 gives "1e+16".
  if (exp10 < -4 || exp10 >= 16) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += exp10 < 0 ? "e-" : "e+";
    const int mag = exp10 < 0 ? -exp10 : exp10;
    if (mag < 10) out += '0';
    out += std::to_string(mag);
  } else if (exp10 >= 0) {
    // For 1234.5 the digits are "12345" and exp10 is 3, so 4 digits go before the point. For 1500
    // the digits "15" are filled up to "1500" and ".0" is added.
    const auto int_len = static_cast<std::size_t>(exp10) + 1;
    if (digits.size() <= int_len) {
      out += digits;
      out.append(int_len - digits.size(), '0');
      out += ".0";
    } else {
      out.append(digits, 0, int_len);
      out += '.';
      out.append(digits, int_len);
    }
  } else {
    out += "0.";
    // 0.00012 has digits "12" and exp10 -4, so 3 zeros follow the point.
    out.append(static_cast<std::size_t>(-exp10 - 1), '0');
    out += digits;
  }
  return out;
}

// Spaces are dropped inside the number too, and a comma becomes a point: "1 234,5" reads as
// 1234.5. A comma is never a thousands mark, so "1,234" is 1.234 and "1,234.5" gives no value.
std::optional<double> parse_tolerant_number(std::string_view text) {
  if (!is_valid_utf8(text)) return std::nullopt;
  const std::string stripped = strip(text);
  std::string cleaned;
  cleaned.reserve(stripped.size());
  for (std::size_t i = 0; i < stripped.size(); ++i) {
    const char ch = stripped[i];
    if (ch == ' ') continue;
    // Comparing bytes is enough because the text is valid UTF-8, where 0xC2 can only begin a
    // two-byte character.
    if (ch == '\xC2' && i + 1 < stripped.size() && stripped[i + 1] == '\xA0') {  // U+00A0
      ++i;
      continue;
    }
    cleaned += ch == ',' ? '.' : ch;
  }
  if (cleaned.empty()) return std::nullopt;
  return parse_python_float(cleaned);
}

}  // namespace kr::core
