// Tests of reading auction answers: the list inside an answer, tolerant numbers, failure descriptions.
#include "auction/client/answers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/failure.hpp"

namespace kr::auction {
namespace {

// Comparing addresses rather than values proves that a bare list comes back as a reference to the
// argument itself. An empty list counts as an answer too, and the elements are not inspected: a
// number, a text and a record may stand side by side.
TEST(ExtractList, BareListIsTheAnswerItselfEvenWhenEmpty) {
  const Json empty = Json::array();
  EXPECT_EQ(&extract_list(empty, LOT_LIST_KEYS), &empty);
  const Json mixed = Json::parse(R"([1, "x", {"buyoutPrice": 5}])");
  EXPECT_EQ(&extract_list(mixed, SALE_LIST_KEYS), &mixed);
}

// Precedence follows the order of the key list, not the order of the keys in the answer: {"data":
// [2], "lots": [1]} read with the lot keys gives [1]. A key whose value is not a list is passed
// over, and an answer with no usable key gives an empty list instead of a failure.
TEST(ExtractList, FirstKeyHoldingAListWins) {
  struct Case {
    const char* name;
    const char* answer;
    bool sales;
    const char* expected;
  };
  const Case cases[] = {
      {"lots holds a record, data a list: data", R"({"lots": {"a": 1}, "data": [1]})", false, "[1]"},
      {"lots before data", R"({"data": [2], "lots": [1]})", false, "[1]"},
      {"sales: prices first", R"({"data": [4], "lots": [3], "history": [2], "prices": [1]})", true, "[1]"},
      {"sales: history before lots", R"({"data": [4], "lots": [3], "history": [2]})", true, "[2]"},
      {"null, text and number values are passed over", R"({"prices": null, "history": "x", "lots": 3,
        "data": [9]})",
       true, "[9]"},
      {"no key holds a list", R"({"lots": {"x": []}, "data": "[]"})", false, "[]"},
      {"sales key is not read for lots", R"({"prices": [1]})", false, "[]"},
      {"answer is a text", R"("lots")", false, "[]"},
      {"answer is a number", "42", true, "[]"},
      {"answer is null", "null", true, "[]"},
  };
  for (const Case& c : cases) {
    // The parsed answer needs a name of its own because got may refer into it; a temporary here
    // would leave that reference dangling.
    const Json answer = Json::parse(c.answer);
    const Json& got = c.sales ? extract_list(answer, SALE_LIST_KEYS) : extract_list(answer, LOT_LIST_KEYS);
    EXPECT_EQ(got, Json::parse(c.expected)) << c.name;
  }
}

// A list found under a key is returned by reference as well, so the result is usable just as long
// as the answer it came from lives.
TEST(ExtractList, ListUnderAKeyIsNotACopy) {
  const Json answer = Json::parse(R"({"lots": [{"amount": 1}]})");
  EXPECT_EQ(&extract_list(answer, {"lots", "data"}), &answer["lots"]);
}

// An empty optional means "not a number", which keeps unreadable values apart from a real zero. In
// texts, blanks are ignored and a comma counts as the decimal point, so " 1 234,5 " gives 1234.5,
// while "1.234,5" would end up with two points and is refused.
TEST(ToNumber, ReadsNumbersAndNumericTexts) {
  struct Case {
    const char* name;
    Json value;
    std::optional<double> expected;
  };
  // A double cannot hold 2^64 - 1 exactly, so the largest unsigned value is expected rounded up to
  // 2^64, 18446744073709551616.
  const Case cases[] = {
      {"null", nullptr, std::nullopt},
      {"true is no number, not 1", true, std::nullopt},
      {"false", false, std::nullopt},
      {"whole number", 5, 5.0},
      {"negative whole number", -7, -7.0},
      {"fraction", 2.5, 2.5},
      {"largest unsigned 64-bit", std::numeric_limits<std::uint64_t>::max(), 18446744073709551616.0},
      {"text with blanks around and in, decimal comma", " 1 234,5 ", 1234.5},
      {"comma is a decimal comma", "12,000", 12.0},
      {"point and comma", "1.234,5", std::nullopt},
      {"single zero", "0", 0.0},
      {"no-break spaces between groups", "1\u00A0500\u00A0000", 1500000.0},
      {"only blanks and no-break spaces", " \u00A0 \u00A0", std::nullopt},
      {"empty text", "", std::nullopt},
      {"other white space at the ends", "\t\u2003 7\n", 7.0},
      {"white space other than blanks inside", "1\t2", std::nullopt},
      {"exponent", "1e3", 1000.0},
      {"upper-case exponent with sign", "-2.5E-1", -0.25},
      {"point with empty fraction", "5.", 5.0},
      {"point with empty whole part", ".5", 0.5},
      {"lone point", ".", std::nullopt},
      {"underscore between digits", "1_000", 1000.0},
      {"doubled underscore", "1__000", std::nullopt},
      {"two points", "1.2.3", std::nullopt},
      {"hexadecimal", "0x10", std::nullopt},
      {"rouble sign", "12 \u20BD", std::nullopt},
      {"thousands separator apostrophe", "1'000", std::nullopt},
      {"infinity word", "-Infinity", -std::numeric_limits<double>::infinity()},
      {"overflowing text gives infinity", "1e400", std::numeric_limits<double>::infinity()},
      {"list", Json::array({1}), std::nullopt},
      {"record", Json::object({{"a", 1}}), std::nullopt},
  };
  for (const Case& c : cases) {
    // Both sides are optionals, so a refused value matches only an empty expectation, and a number
    // has to match exactly, without tolerance.
    EXPECT_EQ(to_number(c.value), c.expected) << c.name;
  }
}

// NaN differs from itself, so these texts cannot join the table above, where an equality check
// would fail even on the right result. They must give a value that is NaN, not an empty optional.
TEST(ToNumber, NanTextGivesNotANumber) {
  for (const char* text : {"nan", " NaN ", "-nan"}) {
    const auto got = to_number(text);
    ASSERT_TRUE(got.has_value()) << text;
    EXPECT_TRUE(std::isnan(*got)) << text;
  }
}

// A whole number beyond 64 bits arrives from the JSON reader as a floating value and reads as such; one
// beyond the double range never reaches to_number, because the whole answer is refused.
TEST(ToNumber, WholeNumbersBeyondSixtyFourBits) {
  EXPECT_EQ(to_number(core::parse_json("123456789012345678901234567890")), 1.2345678901234568e29);
  // This is 1 followed by 400 zeros, far above the largest double of about 1.8e308. Wrapped in a
  // list, it shows that one such number makes the whole answer fail, whereas the text "1e400" is
  // read as infinity by to_number.
  const std::string huge = "[1" + std::string(400, '0') + "]";
  try {
    core::parse_json(huge);
    ADD_FAILURE() << "a number beyond the double range must not parse";
  } catch (const core::Failure& failure) {
    EXPECT_EQ(failure.kind(), "JSONDecodeError");
  }
}

// A failure without an HTTP answer has no status code, and its text goes to message while reason
// and body stay empty. The dump also pins the order of the keys, the null for the missing code and
// the Cyrillic text left unescaped.
TEST(DescribeApiException, UnreachableFailureOfTheClient) {
  const auto failure = core::runtime_error("Kovra Radar API недоступен. Проверь интернет или сервер.");
  const ApiErrorInfo info = describe_api_exception(failure);
  EXPECT_EQ(info, (ApiErrorInfo{"RuntimeError", std::nullopt, "", failure.message(), ""}));
  EXPECT_EQ(info.to_json().dump(),
            R"({"type":"RuntimeError","http_code":null,"reason":"","message":"Kovra Radar API недоступен. )"
            R"(Проверь интернет или сервер.","body":""})");
}

TEST(DescribeApiException, PlatformFailureKeepsItsKindAndReason) {
  // The third argument is the reason, which has to come out in its own field and not be merged
  // into the message.
  const core::Failure failure("UnicodeDecodeError", "'utf-8' codec can't decode byte 0xff",
                              "invalid start byte");
  const ApiErrorInfo info = describe_api_exception(failure);
  EXPECT_EQ(info.type, "UnicodeDecodeError");
  EXPECT_EQ(info.reason, "invalid start byte");
  EXPECT_EQ(info.message, "'utf-8' codec can't decode byte 0xff");
  EXPECT_EQ(info.http_code, std::nullopt);
  EXPECT_EQ(info.body, "");
}

TEST(DescribeApiException, AnyCaughtException) {
  const ApiErrorInfo from_ptr =
      describe_api_exception(std::make_exception_ptr(core::runtime_error("Proxy HTTP 502")));
  EXPECT_EQ(from_ptr.type, "RuntimeError");
  EXPECT_EQ(from_ptr.message, "Proxy HTTP 502");

  // A thrown int carries no text, so it is described by the general kind "Exception" with an empty
  // message. The null pointer below gets the same kind; rethrowing it to find its type would be
  // undefined behaviour, so it needs handling of its own.
  const ApiErrorInfo foreign = describe_api_exception(std::make_exception_ptr(42));
  EXPECT_EQ(foreign.type, "Exception");
  EXPECT_EQ(foreign.message, "");
  EXPECT_EQ(describe_api_exception(std::exception_ptr()).type, "Exception");
}

}  // namespace
}  // namespace kr::auction
