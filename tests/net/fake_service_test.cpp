// The fake proxy that every network test stands on: its answers must have the auction's shapes, its data
// must be stable per item, and its fault queues must apply in the order tests rely on.
#include "support/fake/fake_service.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "net/https_client.hpp"

namespace kr::test {
namespace {

using core::Json;

// Each test gets a fresh service and a client that trusts its CA. The order of the members
// matters: http is built from svc.ca_pem(), so svc must come first, and it is then destroyed after
// the client and its connections.
class FakeProxyTest : public ::testing::Test {
 protected:
  FakeService svc{artefact_options()};
  net::HttpsClient http{svc.ca_pem()};

  // Static because it runs while svc is being initialised, before the fixture is complete.
  static FakeServiceOptions artefact_options() {
    FakeServiceOptions o;
    o.artefacts = {"art1"};
    o.newest_sale = 1714564800;  // 2024-05-01T12:00:00Z
    return o;
  }
  // Each call is a POST to the same proxy address; the auction endpoint and its params travel
  // inside the JSON body. The raw response is returned so that tests can check error statuses too.
  net::HttpResponse ask(const std::string& endpoint, const Json& params = Json::object()) {
    net::HttpRequest req;
    req.method = "POST";
    req.url = svc.base_url() + "/stalzone/proxy";
    req.body = Json{{"endpoint", endpoint}, {"params", params}}.dump();
    return http.send(req);
  }
  Json ask_json(const std::string& endpoint, const Json& params = Json::object()) {
    return Json::parse(ask(endpoint, params).body);
  }
};

TEST(FakeAuctionData, SameItemSameDataAndDealsBelowTheMedian) {
  const MarketData a = generate_market("gdj6", ItemKind::ordinary, 1714564800);
  // Generating twice with equal arguments shows that the data depends on the arguments alone, not
  // on a random state carried between calls.
  EXPECT_EQ(a.lots, generate_market("gdj6", ItemKind::ordinary, 1714564800).lots);
  EXPECT_EQ(a.sales, generate_market("gdj6", ItemKind::ordinary, 1714564800).sales);
  EXPECT_NE(a.lots, generate_market("gdj7", ItemKind::ordinary, 1714564800).lots);
  EXPECT_EQ(a.sales[0]["time"], "2024-05-01T12:00:00Z");  // newest first

  for (const char* id : {"gdj6", "y3nmw", "0ro9", "k5l1", "stack-1"}) {
    SCOPED_TRACE(id);
    const MarketData d = generate_market(id, ItemKind::ordinary, 1714564800);
    const double median = median_sale_price(d.sales);
    int deals = 0, near = 0;
    for (const Json& lot : d.lots) {
      // A buyout price covers the whole lot, so it is divided by the amount before it meets the
      // median. A lot of 2 for 1600 costs 800 a piece; against a median of 1000 the deviation is
      // -0.2, which counts as a deal.
      const double per_piece = lot["buyoutPrice"].get<double>() / lot["amount"].get<double>();
      const double deviation = per_piece / median - 1.0;
      if (deviation <= -0.195 && deviation >= -0.355) ++deals;
      if (std::abs(deviation) < 0.10) ++near;
      EXPECT_GT(lot["startPrice"].get<double>(), 0);
      EXPECT_FALSE(lot.contains("additional"));
    }
    EXPECT_GE(deals, 1);
    EXPECT_GT(near, deals);
  }
}

TEST_F(FakeProxyTest, AnswersHaveTheAuctionShapes) {
  const Json lots = ask_json("/RU/auction/gdj6/lots",
                             {{"limit", 5}, {"offset", 0}, {"sort", "buyout_price"}, {"order", "asc"}});
  // The total counts the whole market, not the page of 5 asked for.
  EXPECT_EQ(lots["total"], svc.market("gdj6").lots.size());
  ASSERT_EQ(lots["lots"].size(), 5u);
  for (std::size_t i = 1; i < 5; ++i)
    EXPECT_LE(lots["lots"][i - 1]["buyoutPrice"], lots["lots"][i]["buyoutPrice"]);

  const Json page1 = ask_json("/RU/auction/gdj6/history", {{"limit", 3}, {"offset", 0}});
  const Json page2 = ask_json("/RU/auction/gdj6/history", {{"limit", 3}, {"offset", 3}});
  EXPECT_EQ(page1["total"], svc.market("gdj6").sales.size());
  ASSERT_EQ(page1["prices"].size(), 3u);
  // The offset counts sales, not pages: offset 3 starts at index 3, right after the three sales of
  // the first page.
  EXPECT_EQ(page2["prices"][0], svc.market("gdj6").sales[3]);
  EXPECT_TRUE(page1["prices"][0].contains("price") && page1["prices"][0].contains("amount") &&
              page1["prices"][0].contains("time"));

  // Artefact data only when asked for, as the text "true".
  const Json plain = ask_json("/RU/auction/art1/lots", {{"limit", 200}});
  const Json with = ask_json("/RU/auction/art1/lots", {{"limit", 200}, {"additional", "true"}});
  EXPECT_FALSE(plain["lots"][0].contains("additional"));
  for (const Json& lot : with["lots"]) {
    ASSERT_TRUE(lot["additional"].is_object());
    EXPECT_GE(lot["additional"]["qlt"], 0);
    EXPECT_LE(lot["additional"]["qlt"], 5);
  }
  EXPECT_EQ(ask("/RU/auction/gdj6/bids").status, 404);
  // Params have to be a JSON object; an array is refused with 400 although the endpoint exists.
  EXPECT_EQ(ask("/RU/auction/gdj6/lots", Json::array()).status, 400);
}

TEST_F(FakeProxyTest, TestsOverrideItemsAddRoutesAndQueueFaultsPerKeyFirst) {
  // Lots set by a test are served untouched, even a price written as text with a blank and an
  // entry that is no object, so tests can feed malformed data to the code that reads it.
  svc.set_lots("x1", Json::parse(R"([{"buyoutPrice": "1 500", "amount": 2}, 7])"));
  EXPECT_EQ(ask_json("/RU/auction/x1/lots")["lots"],
            Json::parse(R"([{"buyoutPrice": "1 500", "amount": 2}, 7])"));

  svc.add_route("GET", "/telegram/status", [](const RecordedRequest&) {
    return FakeResponse::json({{"bound", true}});
  });
  net::HttpRequest status;
  status.url = svc.base_url() + "/telegram/status";
  EXPECT_EQ(http.send(status).body, R"({"bound":true})");

  // The common fault is queued first, yet the keyed one answers first. Each fault is used up by
  // one request, so the answers run keyed, common, then the normal 200.
  svc.push_fault(Fault::status(500, "common"));
  svc.push_fault("/RU/auction/x1/lots", Fault::status(500, "keyed"));
  EXPECT_EQ(ask("/RU/auction/x1/lots").body, R"({"detail":"keyed"})");
  EXPECT_EQ(ask("/RU/auction/x1/lots").body, R"({"detail":"common"})");
  EXPECT_EQ(ask("/RU/auction/x1/lots").status, 200);
  const auto seen = svc.requests();
  // One request for the overridden lots, one for the status route and three for the faults:
  // faulted requests are recorded as well. The key of a proxy request is the endpoint from its
  // body, while that of the plain GET is its path.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[1].key(), "/telegram/status");
  EXPECT_EQ(seen[2].key(), "/RU/auction/x1/lots");
}

TEST(FakeProxyCatalogue, OnlyCatalogueItemsHaveData) {
  FakeServiceOptions o;
  // Once items is set, an id outside it gets an empty market instead of generated data. The
  // fixture above leaves it unset, and there gdj6 has data without being listed.
  o.items = std::unordered_set<std::string>{"known"};
  FakeService svc(o);
  EXPECT_FALSE(svc.market("known").lots.empty());
  EXPECT_TRUE(svc.market("unknown").lots.empty());
  EXPECT_TRUE(svc.market("unknown").sales.empty());
}

}  // namespace
}  // namespace kr::test
