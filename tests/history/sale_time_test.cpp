// Both time readers of a sale: the display text (numbers in local time, texts as stored, the first key with
// a value only) and the instant of the period cut (zones read, later keys tried), under a set TZ.
#include "history/sale_time.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace kr::history {
namespace {

using core::Json;

// 2025-03-14 18:05:09 UTC.
constexpr double INSTANT = 1741975509;

// Sets the C library's time zone (an empty value: none set).
void set_time_zone(const std::string& value) {
#ifdef _WIN32
  // The C library of Windows reads only the POSIX form ("MSK-3"); "TZ=" removes it.
  _putenv(("TZ=" + value).c_str());
  // The C library keeps its own copy of the zone, so a changed TZ has to be read in again.
  _tzset();
#else
  // Unsetting differs from storing an empty text: an unset TZ means the system's zone, while an
  // empty one is commonly read as UTC.
  if (value.empty())
    unsetenv("TZ");
  else
    setenv("TZ", value.c_str(), 1);
  tzset();
#endif
}

// Runs each test three hours ahead of UTC, so that a mix-up of local time and UTC shows in the
// result, and puts the former zone back afterwards.
class SaleTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // Copied before TZ is changed, because the pointer from getenv may not survive the change. An
    // unset TZ is kept as an empty text, which set_time_zone turns back into an unset one.
    saved_ = tz ? tz : "";
#ifdef _WIN32
    // POSIX counts the offset westward, so -3 means three hours ahead of UTC.
    set_time_zone("MSK-3");
#else
    set_time_zone("Europe/Moscow");  // UTC+3 all year since 2014
#endif
  }
  void TearDown() override {
    // Runs after a failed assertion too, so the zone does not leak into later tests.
    set_time_zone(saved_);
  }
  std::string saved_;
};

TEST_F(SaleTimeTest, DisplayText) {
  struct Case {
    const char* name;
    const char* sale;
    // Numbers above 1e12 are divided by 1000, then shown in local time to the minute: 18:05 UTC
    // becomes 21:05. 1e12 itself stays in seconds and lands past year 9999, so its digits are
    // shown instead. Texts are never converted, only cut to 19 characters; cutting the Cyrillic
    // case at 19 bytes would already end it after "14 ".
    const char* shown;
  } cases[] = {
      {"an ISO text is shown as stored, T as a blank, cut to 19", R"({"time": "2025-03-14T18:05:09.123Z"})",
       "2025-03-14 18:05:09"},
      {"a number of seconds in local time", R"({"time": 1741975509})", "2025-03-14 21:05"},
      {"13 digits are milliseconds, the same minute", R"({"time": 1741975509123})", "2025-03-14 21:05"},
      {"exactly 1e12 is seconds (year 33658)", R"({"time": 1000000000000})", "1000000000000"},
      {"an empty time passes on to the timestamp", R"({"time": "", "timestamp": 1741975509})",
       "2025-03-14 21:05"},
      {"null passes on too", R"({"time": null, "sold_at": "2025-01-02 03:04"})", "2025-01-02 03:04"},
      {"ten digits as text stay digits", R"({"createdAt": "1710439509"})", "1710439509"},
      {"only the first key with a value is looked at", R"({"time": "gestern", "timestamp": 1741975509})",
       "gestern"},
      {"true counts as 1", R"({"date": true})", "1970-01-01 03:00"},
      {"a record as its JSON text", R"({"time": {"a": 1}})", "{\"a\": 1}"},
      {"a number past year 9999 as its text", R"({"time": 1e15})", "1000000000000000.0"},
      {"no time", R"({"price": 1})", "—"},
      {"cut counts characters, not bytes", R"({"time": "Пятница, 14 марта 2025 года"})",
       "Пятница, 14 марта 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(sale_datetime(Json::parse(c.sale)), c.shown) << c.name;
}

TEST_F(SaleTimeTest, InstantForThePeriodCut) {
  struct Case {
    const char* name;
    const char* sale;
    // None means that no key gave a readable time; such a sale drops out of any period cut.
    std::optional<double> seconds;
  } cases[] = {
      {"Z means UTC", R"({"time": "2025-03-14T18:05:09Z"})", INSTANT},
      {"an offset is read", R"({"time": "2025-03-14T21:05:09+03:00"})", INSTANT},
      {"a negative offset", R"({"time": "2025-03-14T15:05:09-03:00"})", INSTANT},
      {"an offset without a colon", R"({"time": "2025-03-14T21:05:09+0300"})", INSTANT},
      {"no offset is UTC", R"({"time": "2025-03-14 18:05"})", INSTANT - 9},
      {"a fraction", R"({"time": "2025-03-14T18:05:09.5Z"})", INSTANT + 0.5},
      {"a date alone is midnight UTC", R"({"time": "2025-03-14"})", 1741910400},
      {"one-digit fields by the loose reading", R"({"time": "2025-3-4 9:05"})", 1741079100},
      {"loose, any run of blanks", R"({"time": "2025-03-14 \t 18:05"})", INSTANT - 9},
      {"loose reads only 19 characters", R"({"time": "2025-03-14   18:05:09"})", std::nullopt},
      {"numbers in seconds", R"({"timestamp": 1741975509})", INSTANT},
      {"numbers in milliseconds", R"({"timestamp": 1741975509000})", INSTANT},
      {"exactly 1e12 stays seconds", R"({"timestamp": 1000000000000})", 1e12},
      {"ten digits as text cannot be read; the next key is tried",
       R"({"createdAt": "1710439509", "soldAt": "2025-03-14T18:05:09Z"})", INSTANT},
      {"an unreadable text and nothing else", R"({"time": "вчера"})", std::nullopt},
      {"February 30 is no date", R"({"time": "2025-02-30 10:00"})", std::nullopt},
      {"hour 24 is no time", R"({"time": "2025-03-14 24:00"})", std::nullopt},
      {"no time key", R"({"price": 5})", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> got = sale_timestamp(Json::parse(c.sale));
    // Stops before a missing value could be compared, and also catches a time read from a text
    // that should be refused.
    ASSERT_EQ(got.has_value(), c.seconds.has_value()) << c.name;
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.seconds) << c.name;
    }
  }
}

TEST_F(SaleTimeTest, TheSameInstantAsTextAndNumberDiffersOnlyInDisplay) {
  const Json text = Json::parse(R"({"time": "2025-03-14T18:05:09Z"})");
  const Json number = Json::parse(R"({"time": 1741975509})");
  // The instants agree, so the period cut treats both alike. Only the display differs: the text
  // keeps its stored 18:05:09, while the number is moved to local time and loses its seconds.
  EXPECT_EQ(sale_timestamp(text), sale_timestamp(number));
  EXPECT_EQ(sale_datetime(text), "2025-03-14 18:05:09");
  EXPECT_EQ(sale_datetime(number), "2025-03-14 21:05");
}

}  // namespace
}  // namespace kr::history
