/*
 * Checks how texts become numbers and how doubles become text. Tables pin which spellings each
 * parser accepts, and a refusal is expected as an empty optional, not as zero or an exception. The
 * float table compares results by their bits, the other tables by plain equality. The last test
 * joins both directions: it feeds the text of python_float_repr to parse_python_float, so it holds
 * only while the two agree.
 */
#include "core/numbers.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>

namespace kr::core {
namespace {

// One row of the table. An empty `expected` means the text must be refused, which differs from a
// NaN that must be read. `name` ends up in the test's name, so GoogleTest needs it unique within
// the table and made of letters, digits and underscores.
struct FloatCase {
  const char* name;
  std::string text;
  std::optional<double> expected;  // NaN compared as NaN
};

class PythonFloat : public testing::TestWithParam<FloatCase> {};

TEST_P(PythonFloat, ReadsLikePythonFloat) {
  const auto& c = GetParam();
  const auto got = parse_python_float(c.text);
  if (!c.expected) {
    // The message is evaluated only when the check fails, which is when `got` holds a value, so
    // the dereference never meets an empty optional.
    EXPECT_FALSE(got.has_value()) << "got " << *got;
  } else if (std::isnan(*c.expected)) {
    // NaN is unequal to itself and has many bit patterns, so neither comparison by value nor by
    // bits would do here.
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(std::isnan(*got));
  } else {
    ASSERT_TRUE(got.has_value());
    // Plain equality takes -0.0 for 0.0. The bits tell them apart, which the rows "-0" and
    // "-1e-400" rely on.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(*c.expected)) << *got;
  }
}

const double POS_INF = std::numeric_limits<double>::infinity();
const double QUIET_NAN = std::numeric_limits<double>::quiet_NaN();

// Too large a value reads as infinity and too small a one as a signed zero; neither is a refusal.
// 9007199254740993 is 2^53 + 1, halfway between two doubles, and goes to the even neighbour 2^53.
// The literal "\x1c" "1" is split because a hex escape takes every hex digit that follows, so
// "\x1c1" would be a single escape.
INSTANTIATE_TEST_SUITE_P(
    Table, PythonFloat,
    testing::Values(
        FloatCase{"plain_integer", "12", 12.0}, FloatCase{"negative_fraction", "-12.25", -12.25},
        FloatCase{"single_underscores", "1_000", 1000.0},
        FloatCase{"double_underscore", "1__0", std::nullopt},
        FloatCase{"leading_underscore", "_1", std::nullopt},
        FloatCase{"trailing_underscore", "1_", std::nullopt},
        FloatCase{"underscore_before_point", "1_.5", std::nullopt},
        FloatCase{"underscore_after_point", "1._5", std::nullopt},
        FloatCase{"underscore_in_exponent", "1e1_0", 1e10},
        FloatCase{"underscore_after_e", "1e_5", std::nullopt}, FloatCase{"lone_point", ".", std::nullopt},
        FloatCase{"point_at_end", "1.", 1.0}, FloatCase{"point_at_start", ".5", 0.5},
        FloatCase{"exponent_with_sign", "1.5e+3", 1500.0},
        FloatCase{"exponent_without_digits", "1e", std::nullopt},
        FloatCase{"exponent_alone", "e5", std::nullopt}, FloatCase{"hex_refused", "0x10", std::nullopt},
        FloatCase{"two_signs", "+-1", std::nullopt}, FloatCase{"two_points", "1.2.3", std::nullopt},
        FloatCase{"inner_space", "1 500", std::nullopt}, FloatCase{"comma", "1,5", std::nullopt},
        FloatCase{"inf", "inf", POS_INF}, FloatCase{"minus_infinity_mixed_case", "-Infinity", -POS_INF},
        FloatCase{"plus_INF", "+INF", POS_INF}, FloatCase{"nan", "nan", QUIET_NAN},
        FloatCase{"minus_nan", "-NaN", QUIET_NAN}, FloatCase{"cut_word", "infinit", std::nullopt},
        FloatCase{"word_with_digits", "inf1", std::nullopt}, FloatCase{"empty", "", std::nullopt},
        FloatCase{"blanks_only", " \t ", std::nullopt}, FloatCase{"sign_only", "-", std::nullopt},
        FloatCase{"ascii_space_around", " \t\n12\x0b\x0c ", 12.0},
        FloatCase{"no_break_and_ideographic_space", "\u00a012\u3000", 12.0},
        FloatCase{"next_line_u0085", "\u00851", 1.0},
        FloatCase{"file_separator_u001c_not_skipped",
                  "\x1c"
                  "1",
                  std::nullopt},
        FloatCase{"zero_width_space_not_space", "\u200b1", std::nullopt},
        FloatCase{"arabic_indic_digits", "\u0661\u0662", 12.0},
        FloatCase{"cyrillic_letter", "1\u04350", std::nullopt},
        FloatCase{"overflow_to_inf", "1e400", POS_INF}, FloatCase{"underflow_to_minus_zero", "-1e-400", -0.0},
        FloatCase{"zero_huge_exponent", "0e999999999999999", 0.0}, FloatCase{"negative_zero", "-0", -0.0},
        FloatCase{"huge_exponent_digits", "1e99999999999999999999", POS_INF},
        FloatCase{"smallest_subnormal", "5e-324", 5e-324},
        FloatCase{"halfway_rounds_even", "9007199254740993", 9007199254740992.0},
        FloatCase{"invalid_utf8", "1\xff", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Both ends of the 64-bit range are read, and one step beyond either is refused instead of
// wrapping or saturating. The negative end has the larger magnitude, so negating an already parsed
// positive int64_t could not reach it.
TEST(PythonInt, Table) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> expected;
  } cases[] = {
      {"12", 12},
      {" -7 ", -7},
      {"+007", 7},
      {"1_000", 1000},
      {"1__0", std::nullopt},
      {"_1", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
      {"", std::nullopt},
      {"\u0661\u0662", 12},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"\x1c"
       "1",
       std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_python_int(c.text), c.expected) << c.text;
}

// The grammar passed in decides what counts as a number: underscores, words and non-ASCII digits
// are refused under DECIMAL_GRAMMAR, while DECIMAL_OR_WORD_GRAMMAR takes "infinity". Blanks are
// skipped at the ends only, so "1 500" fails.
TEST(DecimalGrammar, PlainLiteralOnly) {
  EXPECT_EQ(parse_number(" -12.5e3 ", DECIMAL_GRAMMAR), -12500.0);
  EXPECT_EQ(parse_number("+.5", DECIMAL_GRAMMAR), 0.5);
  EXPECT_EQ(parse_number("1_000", DECIMAL_GRAMMAR), std::nullopt);
  EXPECT_EQ(parse_number("inf", DECIMAL_GRAMMAR), std::nullopt);
  EXPECT_EQ(parse_number("\u0661", DECIMAL_GRAMMAR), std::nullopt);
  EXPECT_EQ(parse_number("infinity", DECIMAL_OR_WORD_GRAMMAR), std::numeric_limits<double>::infinity());
  EXPECT_EQ(parse_number("1 500", DECIMAL_OR_WORD_GRAMMAR), std::nullopt);
}

// The scan yields digit strings, not a value. The Arabic-Indic one becomes '1' and the underscore
// is dropped, giving "12"; the trailing zero of "50" stays, and both signs are held in flags apart
// from the digits.
TEST(ScanNumber, KeepsDigitsInAscii) {
  const auto n = scan_number("-\u0661_2.50e-3", PYTHON_FLOAT_GRAMMAR);
  ASSERT_TRUE(n);
  EXPECT_TRUE(n->negative);
  EXPECT_EQ(n->int_digits, "12");
  EXPECT_EQ(n->frac_digits, "50");
  EXPECT_TRUE(n->exp_negative);
  EXPECT_EQ(n->exp_digits, "3");
}

TEST(TolerantNumber, BlanksCommasAndWords) {
  EXPECT_EQ(parse_tolerant_number(" 1 234,5 "), 1234.5);
  // A comma is the decimal mark, never a thousands separator, so this is 12 and not twelve
  // thousand.
  EXPECT_EQ(parse_tolerant_number("12,000"), 12.0);
  EXPECT_EQ(parse_tolerant_number("1\u00a0500"), 1500.0);
  // A point and a comma together would make two decimal marks, so the text is refused.
  EXPECT_EQ(parse_tolerant_number("1.234,5"), std::nullopt);
  EXPECT_EQ(parse_tolerant_number(" \u00a0 "), std::nullopt);
  EXPECT_EQ(parse_tolerant_number("1e3"), 1000.0);
  EXPECT_EQ(parse_tolerant_number("0"), 0.0);
  EXPECT_TRUE(std::isnan(*parse_tolerant_number("nan")));
  EXPECT_EQ(parse_tolerant_number("1\u2009500"), std::nullopt);  // a thin space is not removed
}

// Fixed form covers magnitudes from 1e-4 up to but not including 1e16, and a whole number still
// gets ".0". Beyond that the exponent has a sign and at least two digits, as in "1e-07". The
// digits are the fewest that read back to the same double.
TEST(PythonFloatRepr, Table) {
  struct Case {
    double value;
    const char* repr;
  } cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.1, "0.1"},
      {100.0, "100.0"},
      {2.5, "2.5"},
      {-1234.5678, "-1234.5678"},
      {1.0 / 3, "0.3333333333333333"},
      {1e15, "1000000000000000.0"},
      {9.999999999999998e15, "9999999999999998.0"},
      {1e16, "1e+16"},
      {123456789012345678.0, "1.2345678901234568e+17"},
      {9007199254740992.0, "9007199254740992.0"},
      {1e22, "1e+22"},
      {1e100, "1e+100"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {1.5e-5, "1.5e-05"},
      {1e-7, "1e-07"},
      {1.23e-18, "1.23e-18"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(python_float_repr(c.value), c.repr);
}

// Every finite double: the text reads back to the same bits and uses the exponent form exactly outside
// 1e-4 <= |x| < 1e16 (fixed form always has a point).
TEST(PythonFloatRepr, RoundTripsRandomDoubles) {
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937_64 gen(20240611);
  for (int i = 0; i < 300000; ++i) {
    // Taking random bits as a double spreads the values over all exponents and both signs; a
    // uniform range would hardly ever give small magnitudes.
    const double v = std::bit_cast<double>(gen());
    // Infinities and NaNs, about one pattern in 2048, are left to the table above.
    if (!std::isfinite(v)) continue;
    const std::string text = python_float_repr(v);
    const auto back = parse_python_float(text);
    ASSERT_TRUE(back.has_value()) << text;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(v)) << text;
    const double mag = std::fabs(v);
    const bool exponent_form = text.find('e') != std::string::npos;
    // Zero is below 1e-4 but is written "0.0", hence the separate test for it.
    ASSERT_EQ(exponent_form, v != 0 && (mag < 1e-4 || mag >= 1e16)) << text;
    if (!exponent_form) {
      ASSERT_NE(text.find('.'), std::string::npos) << text;
    }
  }
}

}  // namespace
}  // namespace kr::core
