/*
 * Pins the decimal type down through its text form: a case parses one or two literals, may compute
 * with them, and compares to_string, so the kept exponent and trailing zeros count as well as the
 * value. Operands expected to be valid go through dec, while cases about refusal call
 * Decimal::parse and look at the optional it returns. Reading and arithmetic have different
 * limits: a 35-digit literal reads unchanged, whereas results are rounded to 28 digits. Comparison
 * is checked apart, because equal values may have different texts.
 */
#include "core/decimal.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace kr::core {
namespace {

// gtest's ASSERT macros need a void function, so a text that does not parse is recorded with
// EXPECT, and a default Decimal lets the table under construction finish.
Decimal dec(const char* text) {
  const auto d = Decimal::parse(text);
  EXPECT_TRUE(d.has_value()) << text;
  return d.value_or(Decimal());
}

TEST(Decimal, ReadsExactlyAndWritesTheScientificString) {
  // The exponent of the input survives, so 1e3 is written 1E+3 and not 1000. Plain notation ends
  // between 0.000001 and 0.0000001: a first digit at 10^-6 is still written out, one at 10^-7
  // takes the E form.
  const std::pair<const char*, const char*> cases[] = {
      {"1500.5", "1500.5"},
      {"2.50", "2.50"},
      {"007", "7"},
      {".5", "0.5"},
      {"12.", "12"},
      {"1e3", "1E+3"},
      {"1E-7", "1E-7"},
      {"0.000001", "0.000001"},
      {"0.0000001", "1E-7"},
      {"-0", "-0"},
      {"+7", "7"},
      {"1.2e4", "1.2E+4"},
      {"123e-2", "1.23"},
      {"0e5", "0E+5"},
      {"0.00", "0.00"},
      {"inf", "Infinity"},
      {"-Infinity", "-Infinity"},
      {"nan", "NaN"},
      {"sNaN12", "NaN"},
      {"12345678901234567890123456789012345", "12345678901234567890123456789012345"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(dec(text).to_string(), expected) << text;
}

TEST(Decimal, RefusesWhatIsNoNumericString) {
  // Blanks, commas and underscores are refused here although calculator_number accepts them, so
  // that clean-up is no part of parse. The last text is well formed and fails for the size of its
  // exponent alone.
  for (const char* text : {"", ".", "e5", "1e", "1.2.3", " 1", "1 ", "1,5", "--1", "0x10", "1e+", "infinit",
                           "NaNx", "1_000", "1e9999999999999999999"}) {
    EXPECT_FALSE(Decimal::parse(text).has_value()) << text;
  }
}

// The widest context of the standard's implementations bounds what reads: the first digit's exponent at
// most READ_EMAX, the last one's at least READ_ETINY; an exponent of any length is read before the bounds
// are applied. (Expectations from Python's decimal: Decimal(text), or InvalidOperation.)
TEST(Decimal, ReadsOnlyWithinTheExponentBoundsOfTheWidestContext) {
  // The number of digits matters: 50e999999999999999999 puts its first digit at
  // 10^1000000000000000000, one too high, while the same exponent after a single 5 reads. Trailing
  // zeros count at the low end, so 00000.00100e-1999999999999999995 has its last digit at
  // -2000000000000000000 and is refused. The exponents 9223372036854775808 and
  // -9223372036854775809 lie just outside a signed 64-bit integer.
  const std::pair<const char*, std::optional<const char*>> cases[] = {
      {"50e999999999999999999", std::nullopt},
      {"50e999999999999999998", "5.0E+999999999999999999"},
      {"5e999999999999999999", "5E+999999999999999999"},
      {"0.5e1000000000000000000", "5E+999999999999999999"},
      {".05e1000000000000000000", "5E+999999999999999998"},
      {"0e999999999999999999", "0E+999999999999999999"},
      {"0e1000000000000000000", std::nullopt},
      {"1e-1999999999999999997", "1E-1999999999999999997"},
      {"1e-1999999999999999998", std::nullopt},
      {"10e-1999999999999999998", std::nullopt},
      {"0e-1999999999999999997", "0E-1999999999999999997"},
      {"0e-1999999999999999998", std::nullopt},
      {"0.1e-1999999999999999996", "1E-1999999999999999997"},
      {"00000.00100e-1999999999999999995", std::nullopt},
      {"5e9223372036854775808", std::nullopt},
      {"5e-9223372036854775809", std::nullopt},
      {"5e99999999999999999999999999", std::nullopt},
      {"-5e99999999999999999999999999", std::nullopt},
      {"5E+1000000", "5E+1000000"},  // beyond what arithmetic results hold, but it reads
  };
  for (const auto& [text, expected] : cases) {
    const std::optional<Decimal> read = Decimal::parse(text);
    // Has to stop the test on a mismatch, since the branch below dereferences expected whenever
    // read holds a value.
    ASSERT_EQ(read.has_value(), expected.has_value()) << text;
    if (read) {
      EXPECT_EQ(read->to_string(), *expected) << text;
    }
  }
}

TEST(Decimal, ArithmeticKeepsTheStandardsExponentsAndRoundsTo28DigitsHalfEven) {
  struct Case {
    const char* name;
    Decimal result;
    const char* expected;
  };
  // The far smaller operands show that a tiny term may not simply be dropped.
  // 12345678901234567890123456775E-1 ends in 677.5, a tie that would go to the even 678; taking
  // away 1E-100 puts it just below the tie, so 677 is right. In the same way 678.5 plus 1E-100
  // gives 679 instead of 678.
  const Case cases[] = {
      {"0.1 + 0.2 is exact", dec("0.1") + dec("0.2"), "0.3"},
      {"the smaller exponent wins", dec("1.50") + dec("2"), "3.50"},
      {"a product keeps both exponents", dec("1500.5") * dec("2"), "3001.0"},
      {"subtraction to a negative", (dec("900") - dec("1000")) * dec("3"), "-300"},
      {"x - x is +0", dec("5.5") - dec("5.5"), "0.0"},
      {"an exponent form", dec("1E+3") * dec("2"), "2E+3"},
      {"28 digits round half to even (down)", dec("1E+28") + dec("0.5") - dec("0"),
       "1.000000000000000000000000000E+28"},
      {"a tie rounds to even", dec("1234567890123456789012345678") + dec("0.5"),
       "1234567890123456789012345678"},
      {"a tie rounds to even (up)", dec("1234567890123456789012345677") + dec("0.5"),
       "1234567890123456789012345678"},
      {"above half rounds up", dec("1234567890123456789012345678") + dec("0.51"),
       "1234567890123456789012345679"},
      {"carry to 29 digits", dec("9999999999999999999999999999") + dec("0.5"),
       "1.000000000000000000000000000E+28"},
      {"a far smaller addend only rounds", dec("1E+100") + dec("1E-100"),
       "1.000000000000000000000000000E+100"},
      {"a far smaller subtrahend still rounds up", dec("1E+100") - dec("1E-100"),
       "1.000000000000000000000000000E+100"},
      {"a far smaller subtrahend breaks a tie downwards",
       dec("12345678901234567890123456775E-1") - dec("1E-100"), "1234567890123456789012345677"},
      {"a far smaller addend breaks a tie upwards", dec("12345678901234567890123456785E-1") + dec("1E-100"),
       "1234567890123456789012345679"},
      {"zero with a small exponent", dec("0E-1000") + dec("1"), "1.000000000000000000000000000"},
      {"long exact inputs are multiplied exactly, then rounded",
       dec("123456789012345678901234567890") * dec("1000000000000000000000000000001"),
       "1.234567890123456789012345679E+59"},
      {"overflow gives infinity", dec("9E+999999") * dec("10"), "Infinity"},
      {"infinity minus infinity is NaN", dec("Infinity") - dec("Infinity"), "NaN"},
      {"0 x infinity is NaN", dec("0") * dec("inf"), "NaN"},
      {"-0 + -0 keeps the sign", dec("-0") + dec("-0"), "-0"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result.to_string(), c.expected) << c.name;
}

TEST(Decimal, ComparesByValue) {
  EXPECT_EQ(dec("1.50"), dec("1.5"));
  EXPECT_EQ(dec("-0"), dec("0.00"));
  EXPECT_LT(dec("-1"), dec("0"));
  EXPECT_LT(dec("0.999"), dec("1"));
  EXPECT_LT(dec("-2"), dec("-1.5"));
  EXPECT_GT(dec("1E+3"), dec("999.9"));
  EXPECT_LT(dec("1E+999"), dec("Infinity"));
  // NaN is unequal even to itself. The <= case catches an operator built as "not greater", which
  // would answer true for NaN.
  EXPECT_FALSE(dec("NaN") == dec("NaN"));
  EXPECT_FALSE(dec("NaN") <= dec("1"));
  // Negative zero keeps its sign bit but is not below zero, so code asking whether an amount is
  // negative needs is_negative and not sign_bit.
  EXPECT_TRUE(dec("-0").sign_bit());
  EXPECT_FALSE(dec("-0").is_negative());
}

}  // namespace
}  // namespace kr::core
