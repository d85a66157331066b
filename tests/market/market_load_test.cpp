// Tests of one market load against a scripted api_request: the two requests in order with their paths
// and parameters, the lists taken under their keys, and every failure turned into "<kind>: <message>".
#include "market/market_load.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "core/failure.hpp"

namespace kr::market {
namespace {

// Runs load_market_data against a callable that stands in for the network. ScriptedApi supplies
// that callable: it records each call, then lets `fail` throw, then picks an answer by the end of
// the endpoint. Each test sets the answers or the failure first, runs one load, and checks the
// result together with the recorded calls. The calls matter as much as the result, because they
// show how far a load got before it stopped.
struct Call {
  std::string endpoint;
  core::Json params;
};

// Answers the lots request with `lots` and the sales request with `sales`, recording every call.
struct ScriptedApi {
  core::Json lots, sales;
  std::vector<Call> calls;
  std::function<void(const std::string&)> fail;  // may throw for an endpoint

  // The callable holds a pointer to this object, so the ScriptedApi has to outlive the load it is
  // passed to.
  ApiRequest request() {
    return [this](const std::string& endpoint, const core::Json& params) {
      // Recorded before `fail` may throw, so a request that fails still counts in `calls`.
      calls.push_back({endpoint, params});
      if (fail) fail(endpoint);
      return endpoint.ends_with("/lots") ? lots : sales;
    };
  }
};

TEST(LoadMarketData, AsksForLotsThenSalesAndSummarises) {
  ScriptedApi api;
  api.lots = core::Json::parse(
      R"({"total": 2, "lots": [{"buyoutPrice": 900}, {"buyoutPrice": 1000, "amount": 2}]})");
  api.sales = core::Json::parse(R"({"total": 2, "prices": [{"price": 1000}, {"price": 1200}]})");
  const MarketLoadResult result = load_market_data(api.request(), "EU", "gdj6");
  ASSERT_TRUE(result.summary);
  EXPECT_FALSE(result.error);
  // The middle of 1000 and 1200.
  EXPECT_EQ(result.summary->median, 1100.0);
  // Prices are compared per unit: 1000 for 2 is 500 each, which beats the single lot at 900.
  EXPECT_EQ(result.summary->cheapest, 500.0);
  EXPECT_EQ(result.summary->lots.size(), 2u);
  ASSERT_EQ(api.calls.size(), 2u);
  EXPECT_EQ(api.calls[0].endpoint, "/EU/auction/gdj6/lots");
  // The dumped text is compared, so the order of the parameters counts as well as their values.
  EXPECT_EQ(api.calls[0].params.dump(), R"({"limit":200,"offset":0,"sort":"buyout_price","order":"asc"})");
  EXPECT_EQ(api.calls[1].endpoint, "/EU/auction/gdj6/history");
  EXPECT_EQ(api.calls[1].params.dump(), R"({"limit":200,"offset":0})");
}

TEST(LoadMarketData, TakesTheListsUnderTheirKeys) {
  ScriptedApi api;
  // "lots" holds a record here and not a list, so the list under "data" is taken instead.
  api.lots = core::Json::parse(R"({"lots": {}, "data": [{"buyoutPrice": 300}]})");
  // The "lots" list in the sales answer must be ignored; reading it would make the median 1.
  api.sales = core::Json::parse(R"({"history": [{"price": 600}], "lots": [{"price": 1}]})");
  const MarketLoadResult result = load_market_data(api.request(), "RU", "x");
  ASSERT_TRUE(result.summary);
  EXPECT_EQ(result.summary->cheapest, 300.0);
  EXPECT_EQ(result.summary->median, 600.0);
}

TEST(LoadMarketData, AnswerWithoutListsIsNoFailure) {
  ScriptedApi api;
  api.lots = core::Json::parse(R"({"total": 0})");
  // A bare JSON text has no keys to look under, and still counts as an answer with no sales.
  api.sales = core::Json::parse(R"("text")");
  const MarketLoadResult result = load_market_data(api.request(), "RU", "x");
  ASSERT_TRUE(result.summary);
  EXPECT_TRUE(result.summary->lots.empty());
  EXPECT_EQ(result.summary->history_count, 0);
}

TEST(LoadMarketData, FailuresBecomeKindAndMessage) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    const char* error;
  } cases[] = {
      {"the client's own failure", [] { throw core::runtime_error("Proxy HTTP 502"); },
       "RuntimeError: Proxy HTTP 502"},
      {"a JSON reader's failure passes unconverted",
       [] { throw core::Failure("JSONDecodeError", "Expecting value: line 1 column 1 (char 0)"); },
       "JSONDecodeError: Expecting value: line 1 column 1 (char 0)"},
      {"a standard exception", [] { throw std::runtime_error("boom"); }, "Exception: boom"},
      {"something that is no exception", [] { throw 42; }, "Exception: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedApi api;
    api.fail = [&](const std::string&) { c.raise(); };
    const MarketLoadResult result = load_market_data(api.request(), "RU", "x");
    EXPECT_FALSE(result.summary);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(api.calls.size(), 1u);  // the sales are asked for only after the lots answered
  }
}

TEST(LoadMarketData, FailedSalesRequestFailsTheLoad) {
  ScriptedApi api;
  api.lots = core::Json::parse(R"({"lots": []})");
  api.fail = [](const std::string& endpoint) {
    // Only the second request fails, so the lots already received are given up with it and the
    // load reports just the error.
    if (endpoint.ends_with("/history"))
      throw core::runtime_error("Kovra Radar API недоступен. Проверь интернет или сервер.");
  };
  const MarketLoadResult result = load_market_data(api.request(), "RU", "x");
  EXPECT_EQ(result.error, "RuntimeError: Kovra Radar API недоступен. Проверь интернет или сервер.");
  EXPECT_EQ(api.calls.size(), 2u);
}

TEST(LoadMarketData, AnUnsafeItemIdIsRefusedBeforeAnyRequest) {
  ScriptedApi api;
  const MarketLoadResult result = load_market_data(api.request(), "RU", "../x");
  // The refusal comes back as a result like other failures, not as an exception, and quotes the
  // id.
  EXPECT_EQ(result.error, "RuntimeError: Недопустимый идентификатор предмета: \"../x\"");
  EXPECT_TRUE(api.calls.empty());
}

}  // namespace
}  // namespace kr::market
