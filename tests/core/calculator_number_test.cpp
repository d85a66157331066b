#include "core/calculator_number.hpp"

#include <gtest/gtest.h>

namespace kr::core {
namespace {

TEST(CalculatorNumber, ReadsTypedTextAsANonNegativeExactDecimal) {
  const std::pair<const char*, const char*> cases[] = {
      {"1 000", "1000"},
      {"1,5", "1.5"},
      {"1,000", "1.000"},
      {"1.000,50", "0"},
      {"1,000.50", "0"},
      {"3,5,1", "0"},
      {"-5", "0"},
      {"+7", "7"},
      {"1e3", "1E+3"},
      {"1_000", "1000"},
      {"", "0"},
      {"NaN", "0"},
      {"Infinity", "0"},
      {"-0", "0"},
      {"-0.00", "0.00"},
      {"2,50", "2.50"},
      {"1 500,5", "1500.5"},
      {",5", "0.5"},
      {"007", "7"},
      {"\u00a0 12 \t\n", "12"},  // white space of every kind at the ends
      {"1\u00a0000", "0"},       // a no-break space inside
      {"\u0661\u0662", "12"},    // Arabic-Indic digits
      {"\u0968\u0966", "20"},    // Devanagari digits
      {"1_0_0", "100"},          // underscores anywhere
      {"_5", "5"},
      {"abc", "0"},
      {"1e", "0"},
      {"\xff", "0"},  // not UTF-8
  };
  for (const auto& [typed, expected] : cases)
    EXPECT_EQ(calculator_number(typed).to_string(), expected) << typed;
}

// White space at the ends goes before the underscores do, so an underscore keeps a space of another kind
// inside the number; and a number beyond the exponent bounds does not read. (Expectations from Python's
// decimal, the same steps.)
TEST(CalculatorNumber, TrimsBeforeUnderscoresAndBoundsTheExponent) {
  const std::pair<const char*, const char*> cases[] = {
      {"5\u00a0_", "0"},
      {"_\u00a05", "0"},
      {"5\t_", "0"},
      {"5\u2003_", "0"},
      {"\n_\u00a05_", "0"},
      {"5_\u00a0", "5"},
      {"\u00a0_5", "5"},
      {"5_\t", "5"},
      {"\u00a05_\u00a0", "5"},
      {"50e999999999999999999", "0"},
      {"50e999999999999999998", "5.0E+999999999999999999"},
      {"1,5e-1999999999999999998", "0"},
      {"5e99999999999999999999999999", "0"},
  };
  for (const auto& [typed, expected] : cases)
    EXPECT_EQ(calculator_number(typed).to_string(), expected) << typed;
  EXPECT_FALSE(read_decimal_text("5\u00a0_").has_value());
  EXPECT_EQ(read_decimal_text(" 5_ ").value_or(Decimal()).to_string(), "5");
}

TEST(CalculatorNumber, AValueThatIsNotTextGivesZero) {
  EXPECT_EQ(calculator_number_json(core::Json(5)).to_string(), "0");
  EXPECT_EQ(calculator_number_json(core::Json(nullptr)).to_string(), "0");
  EXPECT_EQ(calculator_number_json(core::Json("4,5")).to_string(), "4.5");
}

}  // namespace
}  // namespace kr::core
