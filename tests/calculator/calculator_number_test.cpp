/*
 * Pins how typed text becomes an exact decimal that is not negative. Text that cannot be read as
 * such a number gives zero instead of an error, and a JSON value is read only when it is a text.
 */
#include "calculator/calculator_number.hpp"

#include <gtest/gtest.h>

namespace kr::calculator {
namespace {

TEST(CalculatorNumber, ReadsTypedTextAsANonNegativeExactDecimal) {
  // A comma is the decimal point, so "1,000" is one and not a thousand, and a second separator
  // spoils the number. Trailing zeros survive, as in "2.50".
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
  // Comparing texts and not values also catches a lost digit, since 2.5 and 2.50 are equal as
  // numbers.
  for (const auto& [typed, expected] : cases)
    EXPECT_EQ(calculator_number(typed).to_string(), expected) << typed;
}

TEST(CalculatorNumber, AValueThatIsNotTextGivesZero) {
  // Even a plain JSON number gives zero here.
  EXPECT_EQ(calculator_number_json(core::Json(5)).to_string(), "0");
  EXPECT_EQ(calculator_number_json(core::Json(nullptr)).to_string(), "0");
  EXPECT_EQ(calculator_number_json(core::Json("4,5")).to_string(), "4.5");
}

}  // namespace
}  // namespace kr::calculator
