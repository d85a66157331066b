/*
 * Checks the price formatter over the kinds of input it takes: floating-point numbers, integers,
 * optionals, text and JSON values. Numbers are rounded to whole roubles, grouped by thousands and
 * given the sign, while input that is not a number becomes a dash. The last test goes the other
 * way and reads the number back from the text.
 */
#include "domain/money.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kr::domain {
namespace {

TEST(Money, WorkedExamples) {
  // Rounding comes before grouping, so 999.5 first becomes 1000 and then gains its separator. A
  // negative value keeps its minus even when it rounds to zero, but NaN shows no sign.
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0, "0 ₽"},
      {999, "999 ₽"},
      {1000, "1 000 ₽"},
      {999.5, "1 000 ₽"},
      {1234.5, "1 234 ₽"},  // half to even
      {1235.5, "1 236 ₽"},
      {2.5, "2 ₽"},
      {0.5, "0 ₽"},
      {1.5, "2 ₽"},
      {1234567.891, "1 234 568 ₽"},
      {12345678, "12 345 678 ₽"},
      {-1234567.49, "-1 234 567 ₽"},
      {-0.6, "-1 ₽"},
      {-0.4, "-0 ₽"},
      {-0.5, "-0 ₽"},
      {-0.0, "-0 ₽"},
      {1e20, "100 000 000 000 000 000 000 ₽"},
      {1e23, "99 999 999 999 999 991 611 392 ₽"},  // the exact value of the double
      {1234.56, "1 235 ₽"},
      {std::numeric_limits<double>::infinity(), "inf ₽"},
      {-std::numeric_limits<double>::infinity(), "-inf ₽"},
      {std::numeric_limits<double>::quiet_NaN(), "nan ₽"},
      {-std::numeric_limits<double>::quiet_NaN(), "nan ₽"},
  };
  for (const auto& c : cases) EXPECT_EQ(money(c.value), c.text) << c.value;
}

// 9007199254740993 is 2^53 + 1, halfway between two doubles, and goes to the even one, which ends
// in 992.
TEST(Money, NoValueAndIntegers) {
  EXPECT_EQ(money(std::nullopt), "—");
  EXPECT_EQ(money(std::optional<double>(5.0)), "5 ₽");
  EXPECT_EQ(money(1000), "1 000 ₽");
  EXPECT_EQ(money(-7LL), "-7 ₽");
  EXPECT_EQ(money(9007199254740993LL), "9 007 199 254 740 992 ₽");  // nearest double
}

// Blanks around the number, a plus sign and an exponent are accepted. Separators inside it are
// not, so the formatter's own output, such as "12 ₽", is no valid input.
TEST(Money, Text) {
  struct Case {
    const char* text;
    const char* money;
  } cases[] = {
      {"1500", "1 500 ₽"}, {"  1500.7  ", "1 501 ₽"},
      {"+12", "12 ₽"},     {"1e3", "1 000 ₽"},
      {"-0.4", "-0 ₽"},    {"Infinity", "inf ₽"},
      {"-inf", "-inf ₽"},  {"NaN", "nan ₽"},
      {"1 500", "—"},        {"1,500", "—"},
      {"12 ₽", "—"},       {"—", "—"},
      {"abc", "—"},          {"", "—"},
      {"1_500", "—"},        {"0x10", "—"},
  };
  for (const auto& c : cases) EXPECT_EQ(money(c.text), c.money) << c.text;
  EXPECT_EQ(money(std::string("1234.56")), "1 235 ₽");  // an exact decimal passed as text
}

TEST(Money, JsonValues) {
  EXPECT_EQ(money(core::Json(nullptr)), "—");
  EXPECT_EQ(money(core::Json(1500)), "1 500 ₽");
  EXPECT_EQ(money(core::Json(2.5)), "2 ₽");
  EXPECT_EQ(money(core::Json("1500")), "1 500 ₽");
  EXPECT_EQ(money(core::Json(true)), "—");
  EXPECT_EQ(money(core::Json::array({1})), "—");
  // 2^64 - 1 is read without overflow and then rounds to the nearest double, 2^64.
  EXPECT_EQ(money(core::Json::parse("18446744073709551615")), "18 446 744 073 709 551 616 ₽");
}

// The lots table reads prices back: without the sign and the spaces the signed whole number remains.
TEST(Money, ReadsBackAsTheWholeNumber) {
  for (double v : {0.0, -0.4, 999.5, -1234567.49, 1e20}) {
    std::string text = money(v);
    std::string digits;
    // The suffix is cut by its size in bytes, since the rouble sign takes three bytes in UTF-8.
    for (char c : text.substr(0, text.size() - std::string(" ₽").size()))
      if (c != ' ') digits += c;
    // In the default rounding mode nearbyint also takes halves to even, so both sides agree on
    // 999.5. For -0.4 both are negative zero.
    EXPECT_EQ(std::stod(digits), std::nearbyint(v)) << text;
  }
}

}  // namespace
}  // namespace kr::domain
