// The scan's sale times, deal estimates and artefact signatures, with the worked examples and boundaries.
#include "scan/engine/deal_stats.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace kr::scan::engine {
namespace {

// Passed in as the current time, so the window checks do not depend on the real clock. NOW - 43200
// is midnight UTC of the same day.
constexpr double NOW = 1714564800.0;  // 2024-05-01T12:00:00Z

TEST(RoundHalfEven, RoundsTheExactDoubleWithHalvesToEven) {
  struct Row {
    double value;
    int digits;
    double expected;
  } rows[] = {
      {0.125, 2, 0.12}, {0.375, 2, 0.38}, {2.675, 2, 2.67}, {0.142857, 2, 0.14}, {3.0 / 7, 2, 0.43},
      {0.25, 1, 0.2},   {0.35, 1, 0.3},   {10.0, 1, 10.0},  {2.5, 0, 2.0},       {-0.125, 2, -0.12},
  };
  // Exact equality is intended: the result must be the very double that the decimal literal
  // produces.
  for (const Row& r : rows) EXPECT_EQ(round_half_even(r.value, r.digits), r.expected) << r.value;
}

// Keys are tried in a fixed order, whatever their order in the record, and a value that gives no
// time passes the turn to the next key. Numbers and digit-only text must lie above 1500000000 and
// at most 86400 s past NOW; ISO text skips that window. So "20240501" is read as the number
// 20240501 and refused, while "2010-01-01T00:00:00Z" is accepted.
TEST(SaleTimestamp, Table) {
  struct Row {
    const char* name;
    Json sale;
    std::optional<double> expected;
  };
  const std::vector<Row> rows = {
      {"milliseconds become seconds with a fraction", {{"time", 1714000000123LL}}, 1714000000.123},
      {"ten-digit text is taken as seconds", {{"time", "1714000000"}}, 1714000000.0},
      {"a float in the window", {{"time", 1714000000.5}}, 1714000000.5},
      {"exactly 1500000000 is refused", {{"time", 1500000000}}, std::nullopt},
      {"just above the lower bound", {{"time", 1500000001}}, 1500000001.0},
      {"a day ahead is accepted", {{"time", NOW + 86400}}, NOW + 86400},
      {"more than a day ahead is refused", {{"time", NOW + 86401}}, std::nullopt},
      {"true counts as 1 and fails the window", {{"time", true}, {"date", "2024-05-01"}}, NOW - 43200},
      {"ISO with Z", {{"time", "2024-05-01T12:00:00Z"}}, NOW},
      {"ISO without offset is UTC", {{"time", "2024-05-01T12:00:00"}}, NOW},
      {"ISO three hours later at +03:00", {{"time", "2024-05-01T15:00:00+03:00"}}, NOW},
      {"ISO with a negative offset", {{"time", "2024-05-01T07:00-05:00"}}, NOW},
      {"a blank in place of T, minutes only", {{"time", "2024-05-01 12:00"}}, NOW},
      {"fraction of a second", {{"time", "2024-05-01T12:00:00.250Z"}}, NOW + 0.25},
      {"date only is midnight UTC", {{"date", "2024-05-01"}}, NOW - 43200},
      {"eight digits are a number, refused, never a date", {{"time", "20240501"}}, std::nullopt},
      {"eight digits then the next key", {{"time", "20240501"}, {"soldAt", 1714000000}}, 1714000000.0},
      {"null is passed over", {{"time", nullptr}, {"soldAt", 1714000000}}, 1714000000.0},
      {"a word is passed over", {{"time", "вчера"}, {"date", "2024-05-01"}}, NOW - 43200},
      {"keys in their order: timestamp before date",
       {{"date", "2024-05-01"}, {"timestamp", 1714000000}},
       1714000000.0},
      {"sold_at and created_at are read", {{"sold_at", "2024-05-01T12:00:00Z"}}, NOW},
      {"createdAt", {{"createdAt", 1714000000}}, 1714000000.0},
      {"ISO far in the future has no window", {{"time", "2099-01-01T00:00:00Z"}}, 4070908800.0},
      {"ISO before 2017 has no window", {{"time", "2010-01-01T00:00:00Z"}}, 1262304000.0},
      {"month 13 is no date", {{"time", "2024-13-01"}}, std::nullopt},
      {"30 February is no date", {{"time", "2024-02-30"}}, std::nullopt},
      {"29 February of a leap year", {{"time", "2024-02-29"}}, 1709164800.0},
      {"an offset of 24 hours is out of range", {{"time", "2024-05-01T12:00+24:00"}}, std::nullopt},
      {"a list value is passed over", {{"time", Json::array({1714000000})}}, std::nullopt},
      {"none of the keys", {{"when", 1714000000}}, std::nullopt},
  };
  for (const Row& r : rows) {
    const auto t = sale_timestamp(r.sale, NOW);
    // Presence is compared first, so a missing or unexpected time is reported under its row name.
    EXPECT_EQ(t.has_value(), r.expected.has_value()) << r.name;
    // EXPECT does not stop the test, so this guard keeps an empty optional from being dereferenced
    // after a mismatch.
    if (t && r.expected) {
      EXPECT_DOUBLE_EQ(*t, *r.expected) << r.name;
    }
  }
  // Only an object counts as a sale: a list holding a valid sale is refused, and so is bare text
  // that would be accepted under a time key.
  EXPECT_FALSE(sale_timestamp(Json::array({{{"time", 1714000000}}}), NOW));
  EXPECT_FALSE(sale_timestamp(Json("1714000000"), NOW));
}

TEST(DealQuality, WorkedExample) {
  const std::vector<double> prices = {90, 100, 100, 110, 120};
  // The median price is 100, but the lowest positive value in the third list is also 100 and the
  // resale estimate goes one below it, to 99; the 0 is ignored. Net is (99 - 70) * 3 = 87.
  const DealQuality q = deal_quality(prices, {}, std::vector<double>{100, 0, 150}, 70, 3, NOW);
  EXPECT_DOUBLE_EQ(q.resale_estimate, 99.0);
  EXPECT_DOUBLE_EQ(q.net_estimate, 87.0);
  // Five prices are too few for more than low confidence, however close together they are.
  EXPECT_EQ(q.confidence, CONFIDENCE_LOW);
  EXPECT_FALSE(q.sales_per_day);
  // Distances from the median 100 are 10, 0, 0, 10 and 20, and their median is 10.
  EXPECT_DOUBLE_EQ(q.price_spread, 10.0);

  // An empty list and one without positive values act alike: the median 100 stands alone, and net
  // is (100 - 70) * 3 = 90.
  for (const std::vector<double>& none : {std::vector<double>{}, std::vector<double>{0, -5}}) {
    const DealQuality m = deal_quality(prices, {}, none, 70, 3, NOW);
    EXPECT_DOUBLE_EQ(m.resale_estimate, 100.0);
    EXPECT_DOUBLE_EQ(m.net_estimate, 90.0);
  }
  // A loss is reported as a negative figure, not cut at zero: (100 - 130) * 2 = -60.
  EXPECT_DOUBLE_EQ(deal_quality(prices, {}, {}, 130, 2, NOW).net_estimate, -60.0);
  // With an even number of prices the median is the mean of the middle two.
  EXPECT_DOUBLE_EQ(deal_quality(std::vector<double>{100, 200}, {}, {}, 100, 1, NOW).resale_estimate, 150.0);
}

// Confidence needs both enough prices and a small median deviation relative to the median price.
// High takes 30 prices and a ratio strictly below 0.2, and medium takes 10; the rows sit on each
// side of these limits.
TEST(DealQuality, ConfidenceBoundaries) {
  // Use an even n: only then is the median midway between low and high, so 60 and 140 give 100
  // with a deviation of 40, a ratio of 0.4.
  auto spread_of = [](int n, double low, double high) {  // half at `low`, half at `high` around 100
    std::vector<double> p;
    for (int i = 0; i < n; ++i) p.push_back(i % 2 ? high : low);
    return p;
  };
  struct Row {
    const char* name;
    std::vector<double> prices;
    const char* expected;
  };
  std::vector<double> thirty_at_02(15, 80.0);  // deviations 20 around a median of 100: exactly 0.2
  thirty_at_02.insert(thirty_at_02.end(), 15, 120.0);
  const std::vector<Row> rows = {
      {"30 tight prices are high", std::vector<double>(30, 100.0), CONFIDENCE_HIGH},
      {"30 prices at deviation exactly 0.2 are medium", thirty_at_02, CONFIDENCE_MEDIUM},
      {"29 tight prices are medium", std::vector<double>(29, 100.0), CONFIDENCE_MEDIUM},
      {"10 tight prices are medium", std::vector<double>(10, 100.0), CONFIDENCE_MEDIUM},
      {"9 tight prices are low", std::vector<double>(9, 100.0), CONFIDENCE_LOW},
      {"10 prices at deviation 0.4 are low", spread_of(10, 60, 140), CONFIDENCE_LOW},
  };
  for (const Row& r : rows)
    EXPECT_EQ(deal_quality(r.prices, {}, {}, 50, 1, NOW).confidence, r.expected) << r.name;
  EXPECT_DOUBLE_EQ(deal_quality(thirty_at_02, {}, {}, 50, 1, NOW).price_spread, 20.0);
  // A median of 0 allows no ratio, so the spread is expected to be a fixed 100.
  EXPECT_DOUBLE_EQ(deal_quality(std::vector<double>{0, 0, 0}, {}, {}, 0, 1, NOW).price_spread, 100.0);
}

// The count of dates from 604800 s before NOW to 60 s after it, both ends included, is divided by
// 7 and rounded to two digits: 1/7 gives 0.14 and 3/7 gives 0.43. An empty date list gives no
// figure at all, whereas dates that all miss the window give 0.0 and force low confidence.
TEST(DealQuality, SalesPerDayOverTheLastSevenDays) {
  // A hundred equal prices would earn high confidence on their own, so a low result in the table
  // can come only from the dates.
  const std::vector<double> prices(100, 100.0);
  struct Row {
    const char* name;
    std::vector<double> dates;
    std::optional<double> per_day;
    const char* confidence;
  };
  const std::vector<Row> rows = {
      {"no dates: no figure, confidence from the prices", {}, std::nullopt, CONFIDENCE_HIGH},
      {"one sale two days old", {NOW - 2 * 86400}, 0.14, CONFIDENCE_HIGH},
      {"three sales", {NOW - 1, NOW - 2, NOW - 3}, 0.43, CONFIDENCE_HIGH},
      {"exactly a week old counts", {NOW - 604800}, 0.14, CONFIDENCE_HIGH},
      {"a second older does not", {NOW - 604801}, 0.0, CONFIDENCE_LOW},
      {"60 s ahead counts", {NOW + 60}, 0.14, CONFIDENCE_HIGH},
      {"61 s ahead does not", {NOW + 61}, 0.0, CONFIDENCE_LOW},
      {"all older than a week: low even with 100 tight prices", {NOW - 9e5, NOW - 1e6}, 0.0, CONFIDENCE_LOW},
  };
  for (const Row& r : rows) {
    const DealQuality q = deal_quality(prices, r.dates, {}, 50, 1, NOW);
    EXPECT_EQ(q.sales_per_day, r.per_day) << r.name;
    EXPECT_EQ(q.confidence, r.confidence) << r.name;
  }
}

// Quality is required and upgrade is optional: an unusable qlt gives no signature, while a missing
// or unusable ptn becomes 0. A real number is cut to its whole part, 4.7 to 4, but text must
// itself be a whole number, so "3.0" fails.
TEST(ArtifactSignature, Table) {
  struct Row {
    const char* name;
    Json record;
    std::optional<ArtifactSignature> expected;
  };
  const std::vector<Row> rows = {
      {"numbers", {{"additional", {{"qlt", 5}, {"ptn", 12}}}}, ArtifactSignature{5, 12}},
      {"quality as text, no upgrade", {{"additional", {{"qlt", "3"}}}}, ArtifactSignature{3, 0}},
      {"quality text with blanks", {{"additional", {{"qlt", " 3 "}}}}, ArtifactSignature{3, 0}},
      {"real quality cut, upgrade no number",
       {{"additional", {{"qlt", 4.7}, {"ptn", "x"}}}},
       ArtifactSignature{4, 0}},
      {"true and false", {{"additional", {{"qlt", true}, {"ptn", false}}}}, ArtifactSignature{1, 0}},
      {"quality outside 0..5 kept", {{"additional", {{"qlt", 7}, {"ptn", "2"}}}}, ArtifactSignature{7, 2}},
      {"quality 0", {{"additional", {{"qlt", 0}, {"ptn", nullptr}}}}, ArtifactSignature{0, 0}},
      {"quality text 3.0 fails", {{"additional", {{"qlt", "3.0"}}}}, std::nullopt},
      {"quality null", {{"additional", {{"qlt", nullptr}}}}, std::nullopt},
      {"no quality", {{"additional", {{"ptn", 2}}}}, std::nullopt},
      {"additional is text", {{"additional", "qlt=5"}}, std::nullopt},
      {"no additional", {{"amount", 1}}, std::nullopt},
      {"quality a list", {{"additional", {{"qlt", Json::array()}}}}, std::nullopt},
  };
  for (const Row& r : rows) EXPECT_EQ(artifact_signature(r.record), r.expected) << r.name;
  EXPECT_FALSE(artifact_signature(Json(5)));
  EXPECT_EQ(artifact_quality_label(5), "Легендарный");
  EXPECT_EQ(artifact_quality_label(0), "Обычный");
  // A quality without a label of its own is shown as its number, which matters because signatures
  // keep values outside 0..5.
  EXPECT_EQ(artifact_quality_label(7), "7");
}

}  // namespace
}  // namespace kr::scan::engine
