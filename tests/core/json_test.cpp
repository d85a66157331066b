/*
 * Covers the JSON layer from text to value and back, with Python's json module as the model for
 * spacing, number forms and failure kinds. dump_pretty gives indented UTF-8, the form found in the
 * data files, and dump_ascii gives one line with everything beyond ASCII escaped. Numbers too
 * large for a double are refused unless HugeNumbers::infinite is passed, and that choice has to be
 * made both when parsing and when writing for a value to survive the round trip. The file tests at
 * the end write into a temporary folder of their own.
 */
#include "core/json.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <limits>

#include "core/failure.hpp"
#include "core/user_file.hpp"

namespace kr::core {
namespace {

namespace fs = std::filesystem;

Json sample() {
  return Json::parse(
      R"({"a":[1,2.5,{"b":[]}],"c":{},"d":"x\u00e9\ud83d\ude00\"\\\n\t\u0001\u007f","e":null,"f":true})");
}

TEST(DumpPretty, PythonIndentTwoBytes) {
  EXPECT_EQ(dump_pretty(sample()),
            "{\n"
            "  \"a\": [\n"
            "    1,\n"
            "    2.5,\n"
            "    {\n"
            "      \"b\": []\n"
            "    }\n"
            "  ],\n"
            "  \"c\": {},\n"
            "  \"d\": \"x\u00e9\U0001F600\\\"\\\\\\n\\t\\u0001\x7f\",\n"
            "  \"e\": null,\n"
            "  \"f\": true\n"
            "}");
}

TEST(DumpAscii, PythonDefaultBytes) {
  EXPECT_EQ(
      dump_ascii(sample()),
      R"({"a": [1, 2.5, {"b": []}], "c": {}, "d": "x\u00e9\ud83d\ude00\"\\\n\t\u0001\u007f", "e": null, "f": true})");
}

TEST(Dump, NumbersAndScalars) {
  // Whole doubles keep ".0" so that they read back as doubles, the sign of -0.0 survives, and
  // 2^64-1 must not pass through a double, which could not hold it exactly.
  Json v =
      Json::array({100.0, 1e16, -0.0, 0.1, std::int64_t{-5}, std::uint64_t{18446744073709551615u}, "\b\f\r"});
  EXPECT_EQ(dump_ascii(v), R"([100.0, 1e+16, -0.0, 0.1, -5, 18446744073709551615, "\b\f\r"])");
  EXPECT_EQ(dump_pretty(Json("Ж")), "\"Ж\"");
  EXPECT_EQ(dump_pretty(Json::array()), "[]");
  EXPECT_EQ(dump_pretty(Json::object()), "{}");
}

TEST(Dump, KeyOrderKept) {
  Json v = Json::object();
  v["z"] = 1;
  v["a"] = 2;
  v["m"] = 3;
  EXPECT_EQ(dump_ascii(v), R"({"z": 1, "a": 2, "m": 3})");
}

TEST(Dump, NonFiniteIsValueError) {
  // Neither NaN nor the infinities have a JSON form. The value is tried inside an object with one
  // writer and as the whole document with the other.
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    try {
      dump_pretty(Json::object({{"x", bad}}));
      FAIL() << "no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.kind(), "ValueError");
    }
    EXPECT_THROW(dump_ascii(Json(bad)), Failure);
  }
}

TEST(ParseJson, Failures) {
  struct Case {
    std::string text;
    const char* kind;
  } cases[] = {
      {"{\"a\": 1", "JSONDecodeError"},
      {"", "JSONDecodeError"},
      {"[1] x", "JSONDecodeError"},
      {"NaN", "JSONDecodeError"},
      {"\xEF\xBB\xBF{}", "JSONDecodeError"},
      {"{\"a\": \"\xff\"}", "UnicodeDecodeError"},
      {std::string(5000, '['), "RecursionError"},
  };
  for (const auto& c : cases) {
    try {
      parse_json(c.text);
      ADD_FAILURE() << "parsed: " << c.text.substr(0, 20);
    } catch (const Failure& f) {
      EXPECT_EQ(f.kind(), c.kind) << c.text.substr(0, 20);
    }
  }
  try {
    parse_json("[\"ok\", \"\xe2\x82\"]");
  } catch (const Failure& f) {
    // The eight bytes before the cut-off character occupy offsets 0 to 7, so its two bytes are at
    // 8 and 9. Two bytes give the plural wording with a range.
    EXPECT_EQ(f.message(), "'utf-8' codec can't decode bytes in position 8-9: invalid continuation byte");
    EXPECT_EQ(f.reason(), "invalid continuation byte");
  }
}

TEST(ParseJson, KeepsOrderAndLastDuplicate) {
  const Json v = parse_json(R"({"b": 1, "a": 2, "b": 3})");
  // A repeated key takes the last value but keeps its first place, so b stays ahead of a. In the
  // next check -0 reads as the integer 0, while 1e2 becomes a double.
  EXPECT_EQ(dump_ascii(v), R"({"b": 3, "a": 2})");
  EXPECT_EQ(dump_ascii(parse_json("[1.0, -0, 1e2]")), "[1.0, 0, 100.0]");
}

// The pretty text on one line: "[\n  1,\n  2\n]" -> "[1,2]".
std::string flat(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Line breaks inside strings are written as escapes, so a raw one is layout and goes together
    // with the indentation after it. The space after a colon stays, which is why the expected
    // texts read {"a": 2,"b": 1}.
    if (text[i] != '\n') {
      out += text[i];
      continue;
    }
    while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
  }
  return out;
}

TEST(ParseJson, HugeNumbersOfTheUsersFilesReadAsInfinities) {
  const std::string huge_integer = "1" + std::string(400, '0');
  // The boundary is the largest double: 1.7976931348623157e308 still fits, and ...159e308 rounds
  // beyond it. Size is judged by value and not by the exponent's look, so 0e999999 is 0.0. The
  // text 1e400 inside a string or as a key must stay text, and 2^64, too big for an unsigned
  // integer, becomes an ordinary double.
  const std::pair<std::string, std::string> cases[] = {
      {"[1e400]", "[1e400]"},
      {"[-1e400, 1E+309, -0.5e310, 2e308, 1.7976931348623159e308]", "[-1e400,1e400,-1e400,1e400,1e400]"},
      {"[" + huge_integer + ", -" + huge_integer + "]", "[1e400,-1e400]"},
      // What fits, or is too small for a double, reads as the library reads it.
      {"[1e-400, 0e999999, 1.7976931348623157e308, 5, -0, 1.5, 18446744073709551616]",
       "[0.0,0.0,1.7976931348623157e+308,5,0,1.5,1.8446744073709552e+19]"},
      {R"(["1e400", {"1e400": 1e400}, "a\"1e400", 1e400])", R"(["1e400",{"1e400": 1e400},"a\"1e400",1e400])"},
      {R"({"a": 1e400, "b": 1, "a": 2})", R"({"a": 2,"b": 1})"},
      {R"([[1e400, [2, 1e999]], {"x": [-1e400], "y": 3}, true, null])",
       R"([[1e400,[2,1e400]],{"x": [-1e400],"y": 3},true,null])"},
      {"1e400", "1e400"},
  };
  for (const auto& [text, expected] : cases) {
    Json value;
    ASSERT_NO_THROW(value = parse_json(text, HugeNumbers::infinite)) << text.substr(0, 60);
    const std::string written = dump_pretty(value, HugeNumbers::infinite);
    EXPECT_EQ(flat(written), expected) << text.substr(0, 60);
    // Every infinity is written as 1e400 or -1e400, so the text may differ from the input while
    // the value has to be equal.
    EXPECT_EQ(parse_json(written, HugeNumbers::infinite), value) << "written back, reads the same";
  }
  const Json limits = parse_json(R"([{"id": "x", "max_buy_price": 1e400}, {"max_buy_price": -1e400}])",
                                 HugeNumbers::infinite);
  EXPECT_TRUE(std::isinf(limits[0]["max_buy_price"].get<double>()));
  EXPECT_GT(limits[0]["max_buy_price"].get<double>(), 0);
  EXPECT_LT(limits[1]["max_buy_price"].get<double>(), 0);
}

TEST(ParseJson, HugeNumbersStillFailElsewhere) {
  struct Case {
    std::string text;
    HugeNumbers huge;
    // Accepting huge numbers must not loosen the grammar around them: a leading zero, a missing
    // comma, an unquoted key or an unclosed bracket still fails, with the same kinds as without
    // the option.
    const char* kind;
  } cases[] = {
      {"[1e400]", HugeNumbers::refused, "JSONDecodeError"},  // an answer of the server
      {"[1e400", HugeNumbers::infinite, "JSONDecodeError"},
      {"[1e400, x]", HugeNumbers::infinite, "JSONDecodeError"},
      {"[01e400]", HugeNumbers::infinite, "JSONDecodeError"},
      {"[1e400 1]", HugeNumbers::infinite, "JSONDecodeError"},
      {"[1e400-1]", HugeNumbers::infinite, "JSONDecodeError"},
      {"{1e400: 1}", HugeNumbers::infinite, "JSONDecodeError"},
      {"[1e400, \"\xff\"]", HugeNumbers::infinite, "UnicodeDecodeError"},
      {std::string(5000, '[') + "1e400", HugeNumbers::infinite, "RecursionError"},
  };
  for (const auto& c : cases) {
    try {
      parse_json(c.text, c.huge);
      ADD_FAILURE() << "parsed: " << c.text.substr(0, 20);
    } catch (const Failure& f) {
      EXPECT_EQ(f.kind(), c.kind) << c.text.substr(0, 20);
    }
  }
  // Infinity needs the option on writing too. NaN fails even with it, since no number text would
  // read back as NaN.
  EXPECT_THROW(dump_pretty(Json(std::numeric_limits<double>::infinity())), Failure);
  EXPECT_THROW(dump_pretty(Json(std::nan("")), HugeNumbers::infinite), Failure);
}

TEST(NestingDepth, CountsBracketsOutsideStrings) {
  EXPECT_EQ(nesting_depth("1"), 0);
  // The outer list, the object and one inner container make 3; the two inner ones are siblings and
  // do not add up.
  EXPECT_EQ(nesting_depth(R"([{"a": [], "b": {}}])"), 3);
  EXPECT_EQ(nesting_depth(R"(["[[[", "\"{{"])"), 1);  // brackets in strings, an escaped quote among them
  EXPECT_EQ(nesting_depth(std::string(MAX_JSON_DEPTH, '[')), MAX_JSON_DEPTH);
  EXPECT_EQ(nesting_depth(std::string(5000, '{')), MAX_JSON_DEPTH + 1);  // counting stops past the limit
  // Depth equal to the limit is accepted, and one more pair of brackets is refused, although both
  // texts are balanced.
  const std::string at_limit = std::string(MAX_JSON_DEPTH, '[') + std::string(MAX_JSON_DEPTH, ']');
  EXPECT_NO_THROW(parse_json(at_limit));
  EXPECT_THROW(parse_json("[" + at_limit + "]"), Failure);
}

TEST(IsTruthy, AsPythonBool) {
  struct Case {
    const char* name;
    Json value;
    bool expected;
  };
  // Emptiness decides for texts and containers, not their content: " ", "0" and [null] all count
  // as true.
  const Case cases[] = {
      {"null", Json(nullptr), false},
      {"false", Json(false), false},
      {"true", Json(true), true},
      {"0", Json(0), false},
      {"-1", Json(-1), true},
      {"unsigned 2^64-1", Json(18446744073709551615ull), true},
      {"0.0", Json(0.0), false},
      {"-0.0", Json(-0.0), false},
      {"0.5", Json(0.5), true},
      {"empty text", Json(""), false},
      {"blank text is not empty", Json(" "), true},
      {"text 0 is not empty", Json("0"), true},
      {"empty list", Json::array(), false},
      {"list of one null", Json::array({nullptr}), true},
      {"empty object", Json::object(), false},
      {"object", Json::object({{"a", 0}}), true},
  };
  for (const Case& c : cases) EXPECT_EQ(is_truthy(c.value), c.expected) << c.name;
}

TEST(TextForm, AsPythonPrintsScalarsAndJsonTextOtherwise) {
  EXPECT_EQ(text_form(Json("a b")), "a b");
  EXPECT_EQ(text_form(Json(-7)), "-7");
  EXPECT_EQ(text_form(Json(18446744073709551615ull)), "18446744073709551615");
  EXPECT_EQ(text_form(Json(1e20)), "1e+20");
  EXPECT_EQ(text_form(Json(100.0)), "100.0");
  EXPECT_EQ(text_form(Json(true)), "True");
  EXPECT_EQ(text_form(Json(false)), "False");
  EXPECT_EQ(text_form(Json(nullptr)), "None");
  EXPECT_EQ(text_form(Json::parse(R"(["a", 1])")), R"(["a", 1])");
  EXPECT_EQ(text_form(Json::parse(R"({"ж":1})")), R"({"\u0436": 1})");
}

TEST(TextOrEmpty, EmptyForFalseValuesJsonTextOtherwise) {
  EXPECT_EQ(text_or_empty(Json(" a ")), " a ");
  EXPECT_EQ(text_or_empty(Json("")), "");
  EXPECT_EQ(text_or_empty(Json(nullptr)), "");
  EXPECT_EQ(text_or_empty(Json(0)), "");
  // Unlike text_form, true gives the JSON word in lower case, and containers are written compactly
  // with non-ASCII letters kept.
  EXPECT_EQ(text_or_empty(Json(true)), "true");
  EXPECT_EQ(text_or_empty(Json(1.5)), "1.5");
  EXPECT_EQ(text_or_empty(Json::parse(R"(["ж", 1])")), R"(["ж",1])");
}

class TempDir : public testing::Test {
 protected:
  void SetUp() override {
    // The process id separates test programs running at the same time, and the counter, shared by
    // all tests of one process, separates their folders.
    static std::atomic<int> counter{0};
    dir_ = fs::temp_directory_path() /
           ("kr_json_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Counts what lies directly in the folder, so a temporary file left by a write shows up as a
  // second entry.
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
  }
  fs::path dir_;
};

using JsonFiles = TempDir;

TEST_F(JsonFiles, WriteReplacesAndReadsBack) {
  const fs::path file = dir_ / "data.json";
  write_json_file(file, Json::object({{"name", "Эльбрус"}}));
  write_json_file(file, Json::object({{"name", "Ёлка"}, {"n", 2}}));
  const std::string bytes = read_file_bytes(file, DATA_FILE_BOUND);
  // The shorter list of bytes expected here also fixes that the file ends without a line break.
  EXPECT_EQ(bytes, "{\n  \"name\": \"Ёлка\",\n  \"n\": 2\n}");
  EXPECT_EQ(parse_json(bytes), Json::object({{"name", "Ёлка"}, {"n", 2}}));
  EXPECT_EQ(entries(), 1u);  // no temporary file left behind
}

TEST_F(JsonFiles, ValueThatThrowsLeavesOldFile) {
  const fs::path file = dir_ / "data.json";
  write_json_file(file, Json::array({1}));
  // The NaN comes second, after a valid element, so a writer that sent output straight into the
  // file would already have destroyed the old content when it threw.
  EXPECT_THROW(write_json_file(file, Json::array({1, std::nan("")})), Failure);
  EXPECT_EQ(read_file_bytes(file, DATA_FILE_BOUND), "[\n  1\n]");
  EXPECT_EQ(entries(), 1u);
}

}  // namespace
}  // namespace kr::core
