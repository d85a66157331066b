// Shared pieces of the scan tests: the fake proxy with the real auction client on a manual clock (pacing
// and back-off run at once), and generated sales and lots.
#pragma once

#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "auction/client/api_client.hpp"
#include "core/json.hpp"
#include "net/https_client.hpp"
#include "scan/engine/item_evaluation.hpp"
#include "support/fake/fake_service.hpp"
#include "support/fake/manual_clock.hpp"

namespace kr::scan::engine::testing {

using core::Json;
constexpr double NOW = 1714564800.0;  // 2024-05-01T12:00:00Z, the evaluation's wall clock

inline test::FakeServiceOptions only_scripted_items(core::Clock& clock) {
  test::FakeServiceOptions o;
  o.clock = &clock;
  o.items = std::unordered_set<std::string>{};  // every item answers empty lists unless scripted
  return o;
}

// `n` sales at `price` each (one unit), one hour apart from NOW back.
inline Json sales(int n, double price, Json additional = nullptr, double first_age = 3600) {
  Json list = Json::array();
  for (int i = 0; i < n; ++i) {
    Json s = {{"price", price}, {"amount", 1}, {"time", NOW - first_age - 3600.0 * i}};
    if (!additional.is_null()) s["additional"] = additional;
    list.push_back(std::move(s));
  }
  return list;
}

inline Json lot(double buyout, double amount = 1, Json additional = nullptr) {
  Json l = {{"buyoutPrice", buyout}, {"amount", amount}, {"currentPrice", 1}, {"startPrice", 1}};
  if (!additional.is_null()) l["additional"] = additional;
  return l;
}

inline Json sig(int qlt, int ptn) {
  return {{"qlt", qlt}, {"ptn", ptn}};
}

struct TradeRecorder {
  std::mutex lock;
  std::vector<std::tuple<std::string, std::string, std::string>> calls;
  void operator()(std::string_view id, std::string_view state, std::string_view reason) {
    std::lock_guard l(lock);
    calls.emplace_back(id, state, reason);
  }
};

class ScanFixture {
 protected:
  test::ManualClock clock{1000.0};
  test::FakeService svc{only_scripted_items(clock)};
  net::HttpsClient http{svc.ca_pem()};
  auction::AuctionClient api{http, svc.base_url(), clock};
  TradeRecorder trades;

  EvaluationContext context() {
    EvaluationContext c;
    c.api_request = [this](const std::string& e, const Json& p) { return api.api_request(e, p); };
    c.set_tradeability = [this](std::string_view id, std::string_view st, std::string_view r) {
      trades(id, st, r);
    };
    c.region = "RU";
    c.epoch_now = [] { return NOW; };
    return c;
  }
  // The endpoints and params of the recorded requests, in order.
  std::vector<std::pair<std::string, Json>> requests() {
    std::vector<std::pair<std::string, Json>> out;
    for (const auto& r : svc.requests()) out.emplace_back(r.key(), (*r.json())["params"]);
    return out;
  }
};

}  // namespace kr::scan::engine::testing
