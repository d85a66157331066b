/*
 * Follows a radar check from stored watchlist records to the alerts it raises. The first tests
 * take the parts one at a time: the snapshot, the artefact rule, the alert key and the two
 * signals. The worker tests then run whole checks against a scripted auction that logs the
 * requests, with pauses recorded instead of slept. Alert keys live in the shared state, so
 * consecutive runs in one test influence each other and their order matters.
 */
#include "radar/radar_check.hpp"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "core/failure.hpp"
#include "support/fake/auction_data.hpp"

namespace kr::radar {
namespace {

using core::Json;

TEST(RadarSnapshot, TakesIdNameAndLimitOfEachRecord) {
  const std::vector<Json> watchlist = {
      Json::parse(R"({"id": "a1", "name": "Аптечка", "max_buy_price": 1500.75, "note": 1})"),
      Json::parse(R"({"id": 42})"),
      Json::parse(R"({"id": "c3", "name": "", "max_buy_price": "много"})"),
      Json::parse(R"({"id": "d4", "name": "D", "max_buy_price": 0})"),
      Json::parse(R"({"name": "no id"})"),
  };
  // The numeric id 42 becomes text and also stands in for the missing name, while a name that is
  // present but empty stays empty. A limit that is text or zero counts as none, and the record
  // without an id is dropped.
  const std::vector<RadarItem> expected = {{"a1", "Аптечка", 1500.75},
                                           {"42", "42", std::nullopt},
                                           {"c3", "", std::nullopt},
                                           {"d4", "D", std::nullopt}};
  EXPECT_EQ(take_snapshot(watchlist), expected);
}

TEST(RadarArtefacts, CategoryStartsWithOrHoldsSlashArtefact) {
  // Case is ignored, and the word must open the category or directly follow a slash. That is why
  // "misc/artefactory" matches and "my_artefact" does not.
  const std::pair<const char*, bool> cases[] = {
      {"artefact", true},
      {"ARTEFACT/gravity", true},
      {"misc/Artefacts", true},
      {"misc/artefactory", true},
      {"artifact/gravity", false},
      {"weapon/rifle", false},
      {"", false},
      {"my_artefact", false},
  };
  for (const auto& [category, artefact] : cases)
    EXPECT_EQ(is_artifact_category(category), artefact) << category;
  catalogue::Catalogue catalogue({{"a", "A", "Artefact/electra"}, {"w", "W", "weapon"}});
  EXPECT_TRUE(is_artifact_item(catalogue, "a"));
  EXPECT_FALSE(is_artifact_item(catalogue, "w"));
  EXPECT_FALSE(is_artifact_item(catalogue, "unknown"));
  EXPECT_FALSE(is_artifact_item(catalogue::Catalogue(), "a")) << "before the catalogue has loaded";
}

// 0.125 and 0.375 are exact in binary, so they are true ties at 12.5 and 37.5 cents and go to the
// even 12 and 38. Prices that round to the same cent give the same key, which is what keeps tiny
// changes from alerting again.
TEST(RadarAlertKey, RoundsToCentsWithTiesToEven) {
  EXPECT_EQ(round_cents(0.125), 0.12);  // an exact tie goes to the even digit
  EXPECT_EQ(round_cents(0.375), 0.38);
  EXPECT_EQ(round_cents(2.675), 2.67);  // 2.675 is stored just below the tie
  EXPECT_EQ(round_cents(1200000.004), 1200000.0);
  EXPECT_EQ(round_cents(-1.005), -1.0);  // stored as -1.00499...
  EXPECT_EQ(alert_key("a", 99.999, 15, 0.0), (AlertKey{"a", 100.0, 15, std::nullopt}))
      << "a zero limit is none";
  EXPECT_EQ(alert_key("a", 99.999, 15, 1300000.126), (AlertKey{"a", 100.0, 15, 1300000.13}));
}

// Builds a summary from its two prices, deriving the deviation as the percentage from the median:
// 850 against 1000 gives -15. Without a cheapest price there is no lot, and without either price
// there is no deviation. The median must not be zero, as it is the divisor.
market::MarketSummary summary(std::optional<double> cheapest, std::optional<double> median) {
  market::MarketSummary s;
  s.cheapest = cheapest;
  s.median = median;
  if (cheapest && median) s.deviation = (*cheapest - *median) / *median * 100.0;
  // One lot of 3 units priced at three times the unit price, so that the amount and total buyout
  // of a result can be told apart from its unit price.
  if (cheapest) s.lots.push_back({3, std::nullopt, *cheapest * 3, *cheapest, s.deviation});
  return s;
}

TEST(RadarSignals, DiscountAtTheThresholdAndLimitAtOrAboveTheCheapest) {
  struct Case {
    const char* name;
    market::MarketSummary summary;
    std::optional<double> limit;
    bool percent, limit_signal;
  };
  // Both comparisons include equality. 850.1 against 1000 is -14.99 and misses the threshold of
  // 15, and 950 against 1000 is only -5, so the limit signals there alone.
  const Case cases[] = {
      {"-15.0 at threshold 15 signals", summary(850, 1000), std::nullopt, true, false},
      {"-14.99 does not", summary(850.1, 1000), std::nullopt, false, false},
      {"cheapest equal to the limit signals", summary(950, 1000), 950, false, true},
      {"cheapest a cent above the limit does not", summary(950.01, 1000), 950, false, false},
      {"both", summary(700, 1000), 800, true, true},
      {"no sales: only the limit can signal", summary(600, std::nullopt), 700, false, true},
      {"no lots: nothing signals", summary(std::nullopt, 1000), 700, false, false},
  };
  for (const auto& c : cases) {
    const RadarResult r = checked_result(c.summary, c.limit, 15);
    EXPECT_EQ(r.percent_signal, c.percent) << c.name;
    EXPECT_EQ(r.limit_signal, c.limit_signal) << c.name;
  }
  const RadarResult lots = checked_result(summary(700, 1000), 800, 15);
  EXPECT_EQ(lots.amount, 3);
  EXPECT_EQ(lots.total_buyout, 2100);
  EXPECT_EQ(lots.custom_limit, 800);
  // With no lot to take it from, the amount falls back to 1 while the buyout and the deviation
  // stay without a value.
  const RadarResult empty = checked_result(summary(std::nullopt, 1000), std::nullopt, 15);
  EXPECT_EQ(empty.amount, 1);
  EXPECT_FALSE(empty.total_buyout.has_value());
  EXPECT_FALSE(empty.deviation.has_value());
}

// A fake auction: per item id, lots and sales answers, or a failure for every request.
class ScriptedAuction {
 public:
  // Serving an id again replaces its answers, which lets a test change a price between two checks.
  void serve(const std::string& id, Json lots, Json sales) {
    markets_[id] = {std::move(lots), std::move(sales)};
  }
  void fail(const std::string& id) { failing_.insert(id); }

  // The returned function holds a pointer to this object and reads the maps at each call, so the
  // auction must outlive it, and later changes reach contexts made earlier.
  market::ApiRequest api() {
    return [this](const std::string& endpoint, const Json&) -> Json {
      // Logged before a failure can be thrown, so failed requests appear in the list too.
      endpoints.push_back(endpoint);
      // The slashes around the id make it match a whole path segment, not a part of a longer id.
      for (const auto& id : failing_)
        if (endpoint.find("/" + id + "/") != std::string::npos) throw core::runtime_error("Proxy HTTP 502");
      for (const auto& [id, market] : markets_) {
        if (endpoint == "/RU/auction/" + id + "/lots") return Json{{"lots", market.first}};
        if (endpoint == "/RU/auction/" + id + "/history") return Json{{"prices", market.second}};
      }
      return Json::object();
    };
  }
  std::vector<std::string> endpoints;

 private:
  std::map<std::string, std::pair<Json, Json>> markets_;
  std::set<std::string> failing_;
};

// The first lot is the cheapest: one unit at the given price. The second costs double and leaves
// out its amount.
Json lots_at(double per_unit) {
  return Json::array({Json{{"buyoutPrice", per_unit}, {"amount", 1}}, Json{{"buyoutPrice", per_unit * 2}}});
}
// The median of these sales is 1000, so a lot at 800 deviates by -20% and one at 990 by -1%.
const Json SALES = Json::parse(R"([{"price": 900}, {"price": 1000}, {"price": 1100}])");

class RadarWorker : public ::testing::Test {
 protected:
  // Each call makes a new context around the same shared state, so alert keys and settings carry
  // over from one run to the next. The callbacks capture the fixture and must not be used after
  // it.
  RadarCheckContext context() {
    RadarCheckContext c;
    c.api_request = auction.api();
    c.region = "RU";
    c.is_artifact = [this](const std::string& id) { return artefacts.count(id) > 0; };
    c.shared = shared;
    c.pause = [this](double seconds) { pauses.push_back(seconds); };
    return c;
  }
  ScriptedAuction auction;
  std::set<std::string> artefacts;
  std::shared_ptr<RadarShared> shared = std::make_shared<RadarShared>();
  std::vector<double> pauses;
};

TEST_F(RadarWorker, ChecksEachItemAndAlertsItsDealsOnce) {
  auction.serve("deal", lots_at(800), SALES);
  auction.serve("calm", lots_at(990), SALES);
  auction.fail("broken");
  artefacts.insert("art");
  const std::vector<RadarItem> items = {{"art", "Арт", std::nullopt},
                                        {"deal", "Сделка", std::nullopt},
                                        {"broken", "Сломан", std::nullopt},
                                        {"calm", "Тихо", 995}};
  // A scheduled check runs only while this is on.
  shared->radar_enabled = true;
  const RadarOutcome first = _radar_worker(items, true, context());

  EXPECT_EQ(auction.endpoints, (std::vector<std::string>{"/RU/auction/deal/lots", "/RU/auction/deal/history",
                                                         "/RU/auction/broken/lots", "/RU/auction/calm/lots",
                                                         "/RU/auction/calm/history"}))
      << "an artefact needs no request";
  // Only "deal" and "calm" count as checked: the artefact is skipped and "broken" fails. All four
  // still get a result, in the order of the items.
  EXPECT_EQ(first.checked, 2);
  EXPECT_EQ(pauses, (std::vector<double>{0.35, 0.35})) << "no pause after an artefact or a failure";
  ASSERT_EQ(first.results.size(), 4u);
  EXPECT_EQ(first.results[0].first, "art");
  EXPECT_TRUE(first.results[0].second.artifact);
  EXPECT_EQ(first.results[2].second.error, "RuntimeError: Proxy HTTP 502");
  EXPECT_TRUE(first.results[1].second.percent_signal);
  EXPECT_TRUE(first.results[3].second.limit_signal) << "990 is at or below the limit of 995";
  ASSERT_EQ(first.alerts.size(), 2u);
  EXPECT_EQ(first.alerts[0],
            (RadarAlert{"deal", "Сделка", 800, 1000, -20.0, 1, 800, std::nullopt, true, false}));
  EXPECT_EQ(first.alerts[1].item_id, "calm");

  const RadarOutcome again = _radar_worker(items, true, context());
  EXPECT_TRUE(again.alerts.empty()) << "the same keys alert once per run";
  EXPECT_TRUE(again.results[1].second.percent_signal) << "the result still carries the signal";

  // The threshold is part of the key, so both deals alert again. A deviation of -20% still reaches
  // the new threshold of 20, and "calm" signals through its limit.
  shared->radar_threshold = 20;
  auction.serve("calm", lots_at(990.004), SALES);  // the same price after rounding to cents
  const RadarOutcome new_threshold = _radar_worker(items, true, context());
  ASSERT_EQ(new_threshold.alerts.size(), 2u) << "a new threshold makes new keys";

  // One cent more is a new key for "calm", still under its limit of 995. The unchanged "deal"
  // stays silent.
  auction.serve("calm", lots_at(990.01), SALES);
  const RadarOutcome new_price = _radar_worker(items, true, context());
  ASSERT_EQ(new_price.alerts.size(), 1u);
  EXPECT_EQ(new_price.alerts[0].item_id, "calm") << "a price that differs after rounding alerts again";
}

TEST_F(RadarWorker, AScheduledCheckStopsOnceTheRadarIsOffAndAOneOffCheckDoesNot) {
  auction.serve("a", lots_at(990), SALES);
  auction.serve("b", lots_at(990), SALES);
  const std::vector<RadarItem> items = {{"a", "A", std::nullopt}, {"b", "B", std::nullopt}};
  RadarCheckContext c = context();
  // The pause comes after an item is finished, so "a" keeps its result and the check stops before
  // "b".
  c.pause = [this](double) { shared->radar_enabled = false; };  // switched off while item "a" is checked
  shared->radar_enabled = true;
  const RadarOutcome scheduled = _radar_worker(items, true, c);
  EXPECT_EQ(scheduled.checked, 1);
  EXPECT_EQ(scheduled.results.size(), 1u);
  EXPECT_TRUE(scheduled.scheduled);

  // The radar is still off here, which does not stop a one-off check.
  const RadarOutcome one_off = _radar_worker(items, false, c);
  EXPECT_EQ(one_off.checked, 2);
  EXPECT_FALSE(one_off.scheduled);
}

TEST_F(RadarWorker, AnyFailureStillGivesAnOutcome) {
  auction.serve("a", lots_at(990), SALES);
  RadarCheckContext c = context();
  // Thrown by a callback, not by a request, so it takes the worker's path for unexpected failures.
  // The outcome must still say that it was scheduled.
  c.is_artifact = [](const std::string&) -> bool { throw std::bad_alloc(); };
  shared->radar_enabled = true;
  const RadarOutcome outcome = _radar_worker({{"a", "A", std::nullopt}}, true, c);
  EXPECT_EQ(outcome.checked, 0);
  EXPECT_TRUE(outcome.scheduled);

  // An abandoned check stops before its first item, even a one-off one.
  RadarCheckContext gone = context();
  gone.abandoned = [] { return true; };
  EXPECT_TRUE(_radar_worker({{"a", "A", std::nullopt}}, false, gone).results.empty());
}

// Ties the generated market to the signal rule: a deviation of -15 or lower is what a threshold of
// 15 needs.
TEST(RadarDemo, TheDefaultWatchedItemIsADealOfTheGeneratedMarket) {
  const test::MarketData data = test::generate_market("gdj6", test::ItemKind::ordinary, 1714564800);
  const market::MarketSummary s = market::calculate_market(data.lots, data.sales);
  ASSERT_TRUE(s.deviation.has_value());
  EXPECT_LE(*s.deviation, -15.0);
}

}  // namespace
}  // namespace kr::radar
