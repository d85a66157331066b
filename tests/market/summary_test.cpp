// Tests of the market summary: the worked example, median and deviation boundaries, skipped records and
// the two absence tests (empty for prices and amounts, blank for buyout and bid).
#include "market/summary.hpp"

#include <gtest/gtest.h>

namespace kr::market {
namespace {

// Checks calculate_market, which turns a list of lots and a list of sales into prices per unit, a
// median and each lot's deviation from it. Three helpers parse JSON text for the tests: one passes
// both lists through, one isolates the price of a single sale, and one isolates a single lot
// against a fixed median of 650. The tables of cases rest on the last two, where an absent value
// means that the record was skipped. Results are compared exactly, without a tolerance.
MarketSummary market(const char* lots, const char* history) {
  return calculate_market(Json::parse(lots), Json::parse(history));
}

// Sale prices per unit that calculate_market records for the given sales, via a median of one each.
std::optional<double> one_sale_price(const char* sale) {
  // With one recorded sale the median is that sale's price per unit. The count tells a recorded
  // sale from a skipped one.
  const MarketSummary s = calculate_market(Json::array(), Json::array({Json::parse(sale)}));
  return s.history_count == 1 ? s.median : std::nullopt;
}

// The lot calculate_market makes of one lot against a median of 650, or none when it is skipped.
std::optional<MarketLot> one_lot(const char* lot) {
  // Sales at 600 and 700 put the median at 650, the base of the deviations expected in the tables
  // below.
  const MarketSummary s =
      calculate_market(Json::array({Json::parse(lot)}), Json::parse(R"([{"price": 600}, {"price": 700}])"));
  if (s.lots.empty()) return std::nullopt;
  return s.lots.front();
}

TEST(CalculateMarket, WorkedExample) {
  const MarketSummary s = market(
      R"([{"buyoutPrice": 1300, "amount": 2, "currentPrice": 0, "startPrice": 400},
          {"buyoutPrice": "520", "amount": "1", "currentPrice": "500"},
          {"buyoutPrice": 0},
          {"buyoutPrice": 1500, "amount": 2},
          {"buyoutPrice": 520, "currentPrice": "no number"},
          {"buyoutPrice": 900, "amount": "2.5"},
          {"buyoutPrice": 520}])",
      R"([{"price": 1000, "amount": 2},
          {"buyoutPrice": "900"},
          {"price": 0, "finalPrice": 700, "amount": 1},
          {"price": null, "amount": 3},
          {"price": "1 200"},
          {"price": 800, "amount": -1},
          {"price": 600, "amount": 0}])");
  // The sales that count are 1000 / 2 = 500, 900, 700 and 600, where the numeric amount 0 stands
  // for one unit. The middle two of 500, 600, 700, 900 give 650. The null price, the "1 200" and
  // the amount of -1 are skipped.
  EXPECT_EQ(s.median, 650.0);
  EXPECT_EQ(s.history_count, 4);
  EXPECT_EQ(s.cheapest, 520.0);
  // (520 - 650) / 650 * 100.
  EXPECT_EQ(s.deviation, -20.0);
  EXPECT_EQ(s.difference, -130.0);
  // Ordered by price per unit, not by buyout: A costs 1300 in all but 650 each. C, E and F are
  // missing for their buyout of 0, unreadable bid and text amount "2.5".
  const std::vector<MarketLot> expected = {
      {1, 500.0, 520.0, 520.0, -20.0},                       // B
      {1, std::nullopt, 520.0, 520.0, -20.0},                // G: same price, listed after B
      {2, 400.0, 1300.0, 650.0, 0.0},                        // A
      {2, std::nullopt, 1500.0, 750.0, 15.384615384615385},  // D
  };
  EXPECT_EQ(s.lots, expected);
}

TEST(CalculateMarket, MedianOfOddAndEvenCounts) {
  // The sales come unsorted, so taking the middle one as listed would give 500 instead of 700.
  EXPECT_EQ(market("[]", R"([{"price": 900}, {"price": 500}, {"price": 700}])").median, 700.0);
  EXPECT_EQ(market("[]", R"([{"price": 900}, {"price": 500}, {"price": 700}, {"price": 600}])").median,
            650.0);
  // The mean of the middle two keeps its fraction.
  EXPECT_EQ(market("[]", R"([{"price": 1}, {"price": 2}])").median, 1.5);
}

TEST(CalculateMarket, BothInputsEmpty) {
  EXPECT_EQ(market("[]", "[]"), MarketSummary{});
}

TEST(CalculateMarket, NonListsCountAsEmpty) {
  // A single record is not read as a list of one, even though its fields would give a price.
  EXPECT_EQ(calculate_market(Json::parse(R"({"buyoutPrice": 5})"), Json::parse(R"({"price": 5})")),
            MarketSummary{});
  EXPECT_EQ(calculate_market(Json(nullptr), Json("x")), MarketSummary{});
}

TEST(CalculateMarket, NoSalesStillListsLotsWithoutDeviation) {
  // The null price leaves no recorded sale, so the lot keeps its price but has nothing to be
  // compared with.
  const MarketSummary s = market(R"([{"buyoutPrice": 300}])", R"([{"price": null}])");
  EXPECT_EQ(s.median, std::nullopt);
  EXPECT_EQ(s.history_count, 0);
  EXPECT_EQ(s.cheapest, 300.0);
  EXPECT_EQ(s.deviation, std::nullopt);
  EXPECT_EQ(s.difference, std::nullopt);
  ASSERT_EQ(s.lots.size(), 1u);
  EXPECT_EQ(s.lots[0].deviation, std::nullopt);
}

TEST(CalculateMarket, NoUsableLotStillGivesTheMedian) {
  // One lot has a blank buyout and the other none at all; neither stops the sales from being
  // summarised.
  const MarketSummary s = market(R"([{"buyoutPrice": "0"}, {"amount": 3}])", R"([{"price": 10}])");
  EXPECT_EQ(s.median, 10.0);
  EXPECT_TRUE(s.lots.empty());
  EXPECT_EQ(s.cheapest, std::nullopt);
  EXPECT_EQ(s.deviation, std::nullopt);
}

TEST(CalculateMarket, MedianOfZeroOrBelowGivesNoDeviation) {
  // Both medians come to 0: the text "0" is recorded as a price of 0, and 0 is the middle of -50,
  // 0 and 10. Dividing by it would give no usable percentage, so deviation and difference are both
  // left out.
  for (const char* history : {R"([{"price": "0"}])", R"([{"price": -50}, {"price": 0}, {"price": 10}])"}) {
    const MarketSummary s = market(R"([{"buyoutPrice": 100}])", history);
    ASSERT_TRUE(s.median.has_value()) << history;
    EXPECT_LE(*s.median, 0.0) << history;
    EXPECT_EQ(s.cheapest, 100.0) << history;
    EXPECT_EQ(s.deviation, std::nullopt) << history;
    EXPECT_EQ(s.difference, std::nullopt) << history;
    EXPECT_EQ(s.lots.at(0).deviation, std::nullopt) << history;
  }
}

// The deviation is ((price - median) / median) * 100 in that order, so thresholds meet exactly.
TEST(CalculateMarket, DeviationBoundariesAreExact) {
  struct Case {
    const char* name;
    const char* lot;
    double deviation;
  };
  // For 552.5 the steps are -97.5 / 650 = -0.15, then * 100 = -15. Another order of the steps
  // could round differently and put a price just beside a threshold.
  const Case cases[] = {
      {"552.5 against 650 is exactly -15.0", R"({"buyoutPrice": 552.5})", -15.0},
      {"520 against 650 is exactly -20.0", R"({"buyoutPrice": 1040, "amount": 2})", -20.0},
      {"747.5 against 650 is exactly 15.0", R"({"buyoutPrice": 747.5})", 15.0},
      {"780 against 650 is exactly 20.0", R"({"buyoutPrice": 780})", 20.0},
      {"650 against 650 is 0.0", R"({"buyoutPrice": 650})", 0.0},
  };
  for (const Case& c : cases) {
    const auto lot = one_lot(c.lot);
    ASSERT_TRUE(lot.has_value()) << c.name;
    EXPECT_EQ(lot->deviation, c.deviation) << c.name;
  }
  // The summary works out its own deviation for the cheapest lot, so the exact boundary is checked
  // there too.
  const MarketSummary s = market(R"([{"buyoutPrice": 552.5}])", R"([{"price": 600}, {"price": 700}])");
  EXPECT_EQ(s.deviation, -15.0);
  EXPECT_EQ(s.difference, -97.5);
}

TEST(CalculateMarket, SalePriceChainAndAmounts) {
  struct Case {
    const char* name;
    const char* sale;
    std::optional<double> price_per_unit;
  };
  // The price is the first of price, buyoutPrice and finalPrice that is not empty, where 0, false,
  // null, "", [] and {} are empty but the text "0" is not. finalPrice is last in the chain and is
  // taken even when it is 0. A value that is chosen but cannot be read skips the sale; the chain
  // does not go on to the next field. Amounts may be fractions here: 1000 / 2.5 = 400.
  const Case cases[] = {
      {"price 0 falls through to buyoutPrice", R"({"price": 0, "buyoutPrice": 1500})", 1500.0},
      {"text 0 is not empty: a price of 0", R"({"price": "0", "buyoutPrice": 1500})", 0.0},
      {"false, empty text, list and record are empty",
       R"({"price": false, "buyoutPrice": "", "finalPrice": 40})", 40.0},
      {"empty list and record fall through", R"({"price": [], "buyoutPrice": {}, "finalPrice": 41})", 41.0},
      {"price and buyoutPrice 0, no finalPrice: skipped", R"({"price": 0, "buyoutPrice": 0})", std::nullopt},
      {"finalPrice 0 is taken unchanged", R"({"price": 0, "buyoutPrice": 0, "finalPrice": 0})", 0.0},
      {"finalPrice null: skipped", R"({"finalPrice": null, "amount": 2})", std::nullopt},
      {"no price at all: skipped", R"({"amount": 2})", std::nullopt},
      {"amount 2.5 divides", R"({"price": 1000, "amount": 2.5})", 400.0},
      {"numeric amount 0 counts as one unit", R"({"price": 600, "amount": 0})", 600.0},
      {"text amount 0 stays and skips", R"({"price": 600, "amount": "0"})", std::nullopt},
      {"negative amount skips", R"({"price": 800, "amount": -1})", std::nullopt},
      {"text amount with white space", R"({"price": 900, "amount": " 3 "})", 300.0},
      {"text price with exponent", R"({"price": "1.2e3"})", 1200.0},
      {"text price with a space between groups", R"({"price": "1 200"})", std::nullopt},
      {"text price with a decimal comma", R"({"price": "1200,5"})", std::nullopt},
      {"text price nan is no plain number", R"({"price": "nan"})", std::nullopt},
      {"text price with an underscore", R"({"price": "1_200"})", std::nullopt},
      {"price as a list of one", R"({"price": [5]})", std::nullopt},
      {"true price reads as 1 (a boolean is 0 or 1)", R"({"price": true, "amount": 4})", 0.25},
      {"negative price is recorded", R"({"price": -30})", -30.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(one_sale_price(c.sale), c.price_per_unit) << c.name;
  }
}

TEST(CalculateMarket, LotBuyoutBidAndAmount) {
  struct Case {
    const char* name;
    const char* lot;
    std::optional<MarketLot> expected;  // deviations against a median of 650
  };
  // Lots are stricter than sales. For buyout and bid the text "0" is blank as well, while "0.0" is
  // a real 0: no valid buyout, but a valid bid. A numeric amount is tested for 0 before it is cut
  // to a whole number, so 0 becomes one unit while 0.5 ends as 0 and skips the lot. A text amount
  // must be a whole number. With 1300 as buyout, 2 units give 650 and 0 %, and 1 unit gives 1300
  // and +100 %.
  const Case cases[] = {
      {"text 0.0 buyout is not blank but not above 0", R"({"buyoutPrice": "0.0"})", std::nullopt},
      {"text 0 buyout is blank", R"({"buyoutPrice": "0"})", std::nullopt},
      {"false buyout is blank", R"({"buyoutPrice": false})", std::nullopt},
      {"negative buyout", R"({"buyoutPrice": -650})", std::nullopt},
      {"buyout as a record", R"({"buyoutPrice": {"a": 1}})", std::nullopt},
      {"currentPrice text 0 falls back to startPrice", R"({"buyoutPrice": 650, "currentPrice": "0",
        "startPrice": 300})",
       MarketLot{1, 300.0, 650.0, 650.0, 0.0}},
      {"currentPrice 0 and startPrice null: no bid", R"({"buyoutPrice": 650, "currentPrice": 0,
        "startPrice": null})",
       MarketLot{1, std::nullopt, 650.0, 650.0, 0.0}},
      {"empty currentPrice, unreadable startPrice skips the lot", R"({"buyoutPrice": 650, "currentPrice": "",
        "startPrice": "1 000"})",
       std::nullopt},
      {"bid text 0.0 is a bid of 0", R"({"buyoutPrice": 650, "currentPrice": "0.0"})",
       MarketLot{1, 0.0, 650.0, 650.0, 0.0}},
      {"numeric amount 2.5 counts as 2", R"({"buyoutPrice": 1300, "amount": 2.5})",
       MarketLot{2, std::nullopt, 1300.0, 650.0, 0.0}},
      {"numeric amount 0.5 truncates to 0 and skips", R"({"buyoutPrice": 1300, "amount": 0.5})",
       std::nullopt},
      {"text amount 2.5 skips", R"({"buyoutPrice": 900, "amount": "2.5"})", std::nullopt},
      {"text amount with sign and white space", R"({"buyoutPrice": 1300, "amount": " +2 "})",
       MarketLot{2, std::nullopt, 1300.0, 650.0, 0.0}},
      {"text amount 0 skips", R"({"buyoutPrice": 1300, "amount": "0"})", std::nullopt},
      {"numeric amount 0 counts as one", R"({"buyoutPrice": 1300, "amount": 0})",
       MarketLot{1, std::nullopt, 1300.0, 1300.0, 100.0}},
      {"negative amount skips", R"({"buyoutPrice": 1300, "amount": -2})", std::nullopt},
      {"amount too large for 64 bits skips", R"({"buyoutPrice": 1300, "amount": 1e30})", std::nullopt},
      {"true amount is one unit", R"({"buyoutPrice": 1300, "amount": true})",
       MarketLot{1, std::nullopt, 1300.0, 1300.0, 100.0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(one_lot(c.lot), c.expected) << c.name;
  }
}

TEST(CalculateMarket, EqualPricesKeepAnswerOrder) {
  // Three lots cost 200 per unit, one of them as 400 for 2. The bids 1, 2 and 3 only mark them, so
  // that their order can be checked after sorting.
  const MarketSummary s = market(R"([{"buyoutPrice": 200, "currentPrice": 1}, {"buyoutPrice": 100},
                                     {"buyoutPrice": 400, "amount": 2, "currentPrice": 2},
                                     {"buyoutPrice": 200, "currentPrice": 3}])",
                                 "[]");
  ASSERT_EQ(s.lots.size(), 4u);
  EXPECT_EQ(s.lots[0].per_item, 100.0);
  EXPECT_EQ(s.lots[1].bid, 1.0);
  EXPECT_EQ(s.lots[2].bid, 2.0);
  EXPECT_EQ(s.lots[3].bid, 3.0);
}

TEST(CalculateMarket, NonRecordElementsAreSkippedWithoutEffect) {
  // The nested list holds a valid sale at 1, which must not be found: elements are looked at one
  // level deep.
  const MarketSummary with_junk = market(R"([5, "x", [1], null, {"buyoutPrice": 520}])",
                                         R"([7, "price", [{"price": 1}], {"price": 650}])");
  // Comparing whole summaries shows that the skipped elements change neither the counts nor a
  // price.
  EXPECT_EQ(with_junk, market(R"([{"buyoutPrice": 520}])", R"([{"price": 650}])"));
  EXPECT_EQ(with_junk.history_count, 1);
}

}  // namespace
}  // namespace kr::market
