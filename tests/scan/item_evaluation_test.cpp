// One item's evaluation against the fake proxy: the requests it makes and their order, the deal rule,
// artefact samples per signature and their paging, tolerant number reading, answer shapes and failures.
#include "scan/engine/item_evaluation.hpp"

#include <gtest/gtest.h>

#include "scan/scan_fixture.hpp"

namespace kr::scan::engine {
namespace {

using namespace testing;
using test::Fault;

// Runs the evaluation of one candidate against scripted sales and lots, then checks the returned
// outcome, the requests the proxy saw and the tradeability records. Tests script the fake service
// first and call run() after that; the requests go through the real auction client. An ordinary
// item asks for history and then for lots, while an artefact asks for lots first, because their
// signatures decide which sales are sampled. The service and the recorder keep adding up during a
// test, so the tables that count requests or records clear both before each row.
const Candidate ORDINARY{"w1", "АК-74", "weapon/rifles"};
// run() gives both kinds of item the same context and limits, so the candidate itself is what
// sends the evaluation down the artefact path.
const Candidate ARTEFACT{"a1", "Вспышка", "artifact/electro"};

// GoogleTest builds a new fixture object for each test, so scripted answers, waiting faults and
// records do not leak from one test into the next.
class ItemEvaluation : public ::testing::Test, protected ScanFixture {
 protected:
  ItemScanOutcome run(const Candidate& item, int threshold = 20, std::int64_t min_profit = 0) {
    return _scan_one_global_item(context(), item, threshold, min_profit);
  }
};

// Sales are counted before lots are requested: 19 sales end the evaluation after one request, 20
// let it go on to the second. The 200-sale row fills a whole history page and still causes one
// history request, so an ordinary item does not page.
TEST_F(ItemEvaluation, OrdinaryItemsBySalesCount) {
  struct Row {
    const char* name;
    int sales;
    bool market;
    int skipped;
    std::size_t requests;
    bool recorded;
  } rows[] = {
      {"no sale", 0, false, 1, 1, false},
      {"10 sales", 10, true, 1, 1, true},
      {"19 sales: too few, no lots request", 19, true, 1, 1, true},
      {"20 sales: lots requested", 20, true, 1, 2, true},  // the lots list is empty
      {"200 sales", 200, true, 1, 2, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Without clearing, the counts below would include the requests and records of the earlier
    // rows.
    svc.clear_requests();
    trades.calls.clear();
    svc.set_sales("w1", sales(r.sales, 1000));
    const ItemScanOutcome o = run(ORDINARY);
    EXPECT_EQ(o.name, "АК-74");
    EXPECT_EQ(o.market, r.market);
    // Even the rows that reach the lots request count as skipped, because no lots are scripted for
    // w1.
    EXPECT_EQ(o.skipped, r.skipped);
    EXPECT_TRUE(o.results.empty());
    EXPECT_FALSE(o.error);
    const auto reqs = requests();
    // A fatal check, since the lines below index into the list and a short one would be read out
    // of bounds.
    ASSERT_EQ(reqs.size(), r.requests);
    EXPECT_EQ(reqs[0].first, "/RU/auction/w1/history");
    EXPECT_EQ(reqs[0].second.dump(), R"({"limit":200,"offset":0})");
    if (r.requests == 2) {
      EXPECT_EQ(reqs[1].first, "/RU/auction/w1/lots");
      EXPECT_EQ(reqs[1].second.dump(), R"({"limit":200,"offset":0,"sort":"buyout_price","order":"asc"})");
    }
    // An item with too few sales to evaluate is still recorded as tradeable; one sale-less item
    // leaves no record.
    ASSERT_EQ(trades.calls.size(), r.recorded ? 1u : 0u);
    if (r.recorded) {
      EXPECT_EQ(trades.calls[0],
                std::make_tuple(std::string("w1"), std::string("market"), std::string("sales_history")));
    }
  }
}

// The resale price is the lower of the median and 99 % of the cheapest competing lot. With 800
// against 1100 that is min(1000, 1089) = 1000, a profit of 200. With two lots at 800 it is 792, a
// loss, so neither is a deal. For 990 against 1000 it is 990, a profit of exactly 0. The deviation
// is measured against the median: 800.5 is 19.95 % below 1000 and misses a threshold of 20.
TEST_F(ItemEvaluation, TheDealRuleOnOrdinaryLots) {
  // Thirty equal sales fix the median at 1000 for the whole test, so the rows vary just the lots
  // and limits.
  svc.set_sales("w1", sales(30, 1000));
  struct Row {
    const char* name;
    Json lots;
    int threshold;
    std::int64_t min_profit;
    std::vector<std::int64_t> deal_lots;
  };
  const std::vector<Row> rows = {
      {"800 against 1100: resale 1000, profit 200", {lot(800), lot(1100)}, 20, 200, {0}},
      {"profit 200 is below 201", {lot(800), lot(1100)}, 20, 201, {}},
      {"two lots at 800 hold each other down to 792", {lot(800), lot(800)}, 20, 0, {}},
      {"a single lot has the median as resale", {lot(800)}, 20, 0, {0}},
      {"800.5 is not 20 % below", {lot(800.5)}, 20, 0, {}},
      {"a zero profit passes a zero minimum", {lot(990, 1), lot(1000)}, 1, 0, {0}},
      {"unusable lots are passed over but keep positions", {lot(0), lot(700), lot(1200)}, 20, 0, {1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    svc.set_lots("w1", r.lots);
    const ItemScanOutcome o = run(ORDINARY, r.threshold, r.min_profit);
    EXPECT_TRUE(o.market);
    EXPECT_EQ(o.skipped, 0);
    std::vector<std::int64_t> got;
    // lot_index is the position in the proxy's answer. In the last row the lot at 0 is unusable
    // but still takes position 0, so the deal at 700 reports 1.
    for (const auto& d : o.results) got.push_back(d.lot_index);
    EXPECT_EQ(got, r.deal_lots);
  }

  // 1600 for two units is 800 a unit, so the lot is 20 % below the median although its total is
  // the higher one. The amount is given as 2.0 and must come out as the integer 2.
  svc.set_lots("w1", Json::array({lot(1600, 2.0), lot(1100)}));
  const ItemScanOutcome o = run(ORDINARY);  // the proxy answers cheapest first: the 1600 lot is second
  ASSERT_EQ(o.results.size(), 1u);
  // Comparing the dumped text also fixes the key order and the number formats. Traced: (800 -
  // 1000) / 1000 is -20 %, 200 profit a unit times 2 is 400, and 30 sales over 7 days round to
  // 4.29.
  EXPECT_EQ(o.results[0].to_json().dump(),
            R"({"id":"w1","name":"АК-74","cheapest":800.0,"median":1000.0,"deviation":-20.0,"amount":2,)"
            R"("total_buyout":1600.0,"difference_total":400.0,"history_count":30,"lot_index":1,)"
            R"("is_artifact":false,"quality":"","ptn":null,"resale_estimate":1000.0,"net_estimate":400.0,)"
            R"("confidence":"Высокая","sales_per_day":4.29,"price_spread":0.0})");
}

TEST_F(ItemEvaluation, SalesAndLotsAreReadTolerantly) {
  Json list = sales(18, 1000);
  list.push_back({{"price", 0}, {"buyoutPrice", "5 000"}, {"amount", 5}});  // 1000 per unit
  list.push_back({{"price", "1 000,0"}});                                   // no amount: one unit
  // A price of 0 falls through to buyoutPrice, as two lines above, but text that is no number does
  // not: the usable buyoutPrice here is not taken.
  list.push_back({{"price", "abc"}, {"buyoutPrice", 1000}});                // not counted
  list.push_back({{"finalPrice", 2000}, {"amount", 0}});                    // amount 0 is one unit
  list.push_back({{"price", 1000}, {"amount", -1}});                        // not counted
  svc.set_sales("w1", list);
  // Both fields are text with a space as thousands separator and a decimal comma: 1600 / 2 gives
  // 800 a unit.
  svc.set_lots("w1", Json::array({{{"buyoutPrice", "1 600,0"}, {"amount", "2"}}, lot(1100)}));
  const ItemScanOutcome o = run(ORDINARY);
  ASSERT_EQ(o.results.size(), 1u);
  // 18 generated sales plus the three usable ones make 21. The single unit price of 2000 leaves
  // the median at 1000, so the lot at 800 is still a deal.
  EXPECT_EQ(o.results[0].history_count, 21);
  EXPECT_EQ(o.results[0].amount, 2);
  EXPECT_DOUBLE_EQ(o.results[0].cheapest, 800.0);
}

// The shape applies to both requests. Under "history" the sales are found but the lots are not, so
// the item ends without a deal. An answer with no list counts as empty, not as a failure.
TEST_F(ItemEvaluation, AnswerShapes) {
  using Shape = test::FakeService::Shape;
  svc.set_sales("w1", sales(25, 1000));
  svc.set_lots("w1", Json::array({lot(700)}));
  struct Row {
    const char* name;
    Shape shape;
    const char* key;
    bool deal;
  } rows[] = {
      {"a bare list", Shape::bare_list, "", true},
      {"lists under data", Shape::other_key, "data", true},
      {"lists under history (a sale key only)", Shape::other_key, "history", false},
      {"an object with no list", Shape::no_list, "", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    svc.set_answer_shape("w1", r.shape, r.key);
    const ItemScanOutcome o = run(ORDINARY);
    EXPECT_FALSE(o.error);
    EXPECT_EQ(o.results.size(), r.deal ? 1u : 0u);
  }
}

// A failure comes back inside the outcome, with the stage it happened in, instead of leaving run()
// as an exception. Each pushed fault is used up by one request, so later runs of w1 get their lots
// again.
TEST_F(ItemEvaluation, FailuresNameTheirStage) {
  svc.set_sales("w1", sales(25, 1000));
  svc.push_fault("/RU/auction/w1/lots", Fault::status(500, "Сервер упал"));
  ItemScanOutcome o = run(ORDINARY);
  ASSERT_TRUE(o.error);
  EXPECT_EQ(
      o.error->to_json().dump(),
      R"({"item_id":"w1","name":"АК-74","category":"weapon/rifles","stage":"lots","type":"RuntimeError",)"
      R"("http_code":null,"reason":"","message":"Сервер упал","body":"","index":0})");
  // The outcome drops the market flag on failure, although the history had already shown sales.
  EXPECT_FALSE(o.market);
  EXPECT_EQ(o.skipped, 0);
  EXPECT_EQ(trades.calls.size(), 1u);  // recorded before the failure, kept

  // The artefact needs a lot with a signature here: without one no history request follows and the
  // fault would not be met.
  svc.set_lots("a1", Json::array({lot(700, 1, sig(5, 0))}));
  svc.push_fault("/RU/auction/a1/history", Fault::status(500));
  o = run(ARTEFACT);
  ASSERT_TRUE(o.error);
  EXPECT_EQ(o.error->stage, "history");
  // A fault without its own message gets a text built from the status code.
  EXPECT_EQ(o.error->error.message, "Proxy HTTP 500");

  // a run of 429 answers is waited out by the client; the item is evaluated as usual
  for (int i = 0; i < 3; ++i) svc.push_fault("/RU/auction/w1/history", Fault::too_many_requests());
  svc.set_lots("w1", Json::array({lot(700)}));
  o = run(ORDINARY);
  EXPECT_FALSE(o.error);
  EXPECT_EQ(o.results.size(), 1u);

  // The list itself is well formed but its entry is a string, so reading a field from it fails
  // while the history is being read.
  svc.set_sales("w1", Json::array({"not a record"}));
  o = run(ORDINARY);
  ASSERT_TRUE(o.error);
  EXPECT_EQ(o.error->stage, "history");
  EXPECT_EQ(o.error->error.type, "AttributeError");
}

TEST_F(ItemEvaluation, ArtefactSamplesPerSignatureAndThePagingStop) {
  // Active signatures (5, 0) and (3, 2); sales of both spread over three full pages among sales of (1, 0),
  // which no lot carries. The (5, 0) sample is full at 20, the (3, 2) one at 50, on page three.
  Json all = Json::array();
  // Appends a block of equal sales. The order of the calls decides which page a sale lands on: 10
  // + 190, then 15 + 30 + 155, then 20 + 5 + 175 fill pages of 200.
  auto add = [&](int n, double price, Json s) {
    for (const Json& x : sales(n, price, s)) all.push_back(x);
  };
  add(10, 10000, sig(5, 0));
  add(190, 50, sig(1, 0));
  add(15, 10000, sig(5, 0));  // only 10 of these are taken
  add(30, 3000, sig(3, 2));
  add(155, 50, sig(1, 0));
  add(20, 3000, sig(3, 2));
  add(5, 1, sig(3, 2));  // beyond the full sample: not taken
  add(175, 50, sig(1, 0));
  add(200, 50, sig(1, 0));  // a fourth page, never requested
  svc.set_sales("a1", all);
  // Four lots give two deals: 7000 against a median of 10000 is 30 % below, 2000 against 3000
  // about 33 %. The lot at 100 stands above its signature's sales at 50, and the last one has no
  // signature.
  svc.set_lots("a1", Json::array({lot(7000, 1, sig(5, 0)), lot(2000, 1, sig(3, 2)), lot(100, 1, sig(1, 0)),
                                  lot(2500, 1)}));
  const ItemScanOutcome o = run(ARTEFACT);
  EXPECT_FALSE(o.error);
  EXPECT_TRUE(o.market);
  EXPECT_EQ(o.skipped, 0);
  const auto reqs = requests();
  // One lots request and three history pages; a fourth page would mean that paging went on after
  // both samples were full.
  ASSERT_EQ(reqs.size(), 4u);
  EXPECT_EQ(reqs[0].first, "/RU/auction/a1/lots");
  EXPECT_EQ(reqs[0].second.dump(),
            R"({"limit":200,"offset":0,"sort":"buyout_price","order":"asc","additional":"true"})");
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(reqs[p + 1].first, "/RU/auction/a1/history");
    EXPECT_EQ(reqs[p + 1].second.dump(),
              R"({"limit":200,"offset":)" + std::to_string(200 * p) + R"(,"additional":"true"})");
  }
  ASSERT_EQ(o.results.size(), 2u);  // in the proxy's order, cheapest first
  EXPECT_EQ(o.results[0].history_count, 50);
  EXPECT_DOUBLE_EQ(o.results[0].median, 3000);
  // Artefact results carry a qlt key and put ptn before quality, unlike the ordinary result above.
  EXPECT_NE(o.results[0].to_json().dump().find(R"("is_artifact":true,"qlt":3,"ptn":2,"quality":"Редкий",)"),
            std::string::npos);
  EXPECT_EQ(o.results[1].history_count, 20);
  EXPECT_EQ(o.results[1].quality, "Легендарный");
  EXPECT_DOUBLE_EQ(o.results[1].median, 10000);
  // One record for the item, not one per signature, and with its own reason text.
  ASSERT_EQ(trades.calls.size(), 1u);
  EXPECT_EQ(std::get<2>(trades.calls[0]), "artifact_sales_history");
}

// Covers where paging ends and how an item without deals is counted. A page shorter than 200 is
// the last: 199 records need one history request, while exactly 200 need a second that comes back
// empty. With 4 sales in the sample the item still counts as a market and is recorded; with none
// it is skipped.
TEST_F(ItemEvaluation, ArtefactEdgeCases) {
  struct Row {
    const char* name;
    Json lots;
    Json sales;
    bool market;
    int skipped;
    std::size_t requests;
    std::size_t deals;
    std::size_t trades;
  };
  const std::vector<Row> rows = {
      {"lots without additional: one request", Json::array({lot(100), lot(200)}), sales(50, 1000, sig(3, 0)),
       true, 1, 1, 0, 0},
      {"only 4 sales in the sample: lots passed over", Json::array({lot(100, 1, sig(3, 0))}),
       sales(4, 1000, sig(3, 0)), true, 0, 2, 0, 1},
      {"no sale of an active signature", Json::array({lot(100, 1, sig(3, 0))}), sales(30, 1000, sig(2, 0)),
       false, 1, 2, 0, 0},
      {"199 records end the paging", Json::array({lot(100, 1, sig(3, 0))}), sales(199, 1000, sig(2, 0)),
       false, 1, 2, 0, 0},
      {"200 records lead to the next page", Json::array({lot(100, 1, sig(3, 0))}),
       sales(200, 1000, sig(2, 0)), false, 1, 3, 0, 0},
      {"at most ten pages", Json::array({lot(100, 1, sig(3, 0))}), sales(2400, 1000, sig(2, 0)), false, 1, 11,
       0, 0},
      {"quality 7 is its number", Json::array({lot(100, 1, sig(7, 1))}), sales(6, 1000, sig(7, 1)), true, 0,
       2, 1, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    svc.clear_requests();
    trades.calls.clear();
    svc.set_lots("a1", r.lots);
    svc.set_sales("a1", r.sales);
    const ItemScanOutcome o = run(ARTEFACT);
    EXPECT_FALSE(o.error);
    EXPECT_EQ(o.market, r.market);
    EXPECT_EQ(o.skipped, r.skipped);
    const auto reqs = requests();
    EXPECT_EQ(reqs.size(), r.requests);
    // Just the ten-page row reaches 11 requests, one for lots and ten for history, so the last
    // offset is 200 * 9 = 1800.
    if (reqs.size() == 11u) {
      EXPECT_EQ(reqs.back().second["offset"], 1800);
    }
    ASSERT_EQ(o.results.size(), r.deals);
    // Six sales are enough for a deal where four were not. Quality 7 has no name, so its number is
    // shown as text.
    if (r.deals) {
      EXPECT_EQ(o.results[0].quality, "7");
      EXPECT_EQ(o.results[0].qlt, 7);
    }
    EXPECT_EQ(trades.calls.size(), r.trades);
  }
}

}  // namespace
}  // namespace kr::scan::engine
