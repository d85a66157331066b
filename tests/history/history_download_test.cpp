// The paged download: the requests in order with their parameters, the page-list rule and its stops, and
// the failure texts; through a scripted api_request, and once over HTTPS against the fake service.
#include "history/history_download.hpp"

#include <gtest/gtest.h>

#include "auction/client/api_client.hpp"
#include "core/failure.hpp"
#include "net/https_client.hpp"
#include "support/fake/fake_service.hpp"
#include "support/fake/history_scripts.hpp"

namespace kr::history {
namespace {

using core::Json;

// Stands in for the service: the n-th request gets the n-th answer, and each request is kept for
// the test to inspect.
struct Scripted {
  Scripted() = default;
  explicit Scripted(std::vector<Json> a) : answers(std::move(a)) {}
  std::vector<Json> answers;  // one per request; past the end: an empty list
  std::vector<std::pair<std::string, std::string>> requests;
  // Zero-based index of the request that throws; -1 matches none.
  int fail_at = -1;
  // The returned function holds a pointer to this object, so the Scripted must outlive it and stay
  // where it is.
  ApiRequest api() {
    return [this](const std::string& endpoint, const Json& params) {
      // Recorded before the failure check, so a request that throws is counted as well.
      requests.emplace_back(endpoint, params.dump());
      const std::size_t i = requests.size() - 1;
      if (static_cast<int>(i) == fail_at) throw core::runtime_error("Proxy HTTP 502");
      return i < answers.size() ? answers[i] : Json::array();
    };
  }
};

// Builds an answer with n sales priced 1 to n under the given key. The total of 9999 has nothing
// to do with n, so a download that relied on it would ask for too many pages.
Json page(std::size_t n, const char* key = "prices") {
  Json list = Json::array();
  for (std::size_t i = 0; i < n; ++i) list.push_back({{"price", i + 1}});
  return Json{{"total", 9999}, {key, list}};
}

// A page with fewer than 200 sales ends the download. A full page does not tell whether more
// follow, so exactly 200 sales cost a second request. Ten pages are the ceiling: of twelve on
// offer, ten are fetched, 10 × 200 = 2000 sales.
TEST(HistoryDownload, PagesAndTheirStops) {
  struct Case {
    const char* name;
    std::vector<Json> answers;
    std::size_t requests, sales;
  } cases[] = {
      {"ten full pages and no eleventh request", std::vector<Json>(12, page(200)), 10, 2000},
      {"a first page of 137: one request", {page(137)}, 1, 137},
      {"a full page, then an empty one", {page(200), page(0)}, 2, 200},
      {"a short page after full ones", {page(200), page(200), page(37)}, 3, 437},
      {"an answer that is itself a list", {page(5)["prices"]}, 1, 5},
      {"the list under a later key", {page(200, "history"), page(3, "data")}, 2, 203},
      {"no list under any key is an empty page", {Json{{"total", 3}, {"items", Json::array({1})}}}, 1, 0},
  };
  for (Case& c : cases) {
    Scripted s(c.answers);
    const HistoryDownload d = download_history(s.api(), "RU", "gdj6");
    // An empty history still has a list, of size 0. Unset sales are kept for a failure or a stop,
    // so this is checked before the list is used.
    ASSERT_TRUE(d.sales) << c.name;
    EXPECT_FALSE(d.error) << c.name;
    EXPECT_EQ(s.requests.size(), c.requests) << c.name;
    EXPECT_EQ(d.sales->size(), c.sales) << c.name;
  }
}

TEST(HistoryDownload, RequestsInOrderWithTheirParameters) {
  Scripted s({page(200), page(200), page(1)});
  download_history(s.api(), "EU", "a1");
  ASSERT_EQ(s.requests.size(), 3u);
  // The parameters are compared as text, so their order counts too, and "additional" is the string
  // "true", not a boolean. The offsets are 0, 200 and 400.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(s.requests[i].first, "/EU/auction/a1/history");
    EXPECT_EQ(s.requests[i].second,
              R"({"limit":200,"offset":)" + std::to_string(200 * i) + R"(,"additional":"true"})");
  }
}

TEST(HistoryDownload, FailuresDropThePagesReceived) {
  Scripted s({page(200), page(200), page(200)});
  // The third request fails when 400 sales have already arrived; a partial history must not pass
  // for a whole one.
  s.fail_at = 2;
  const HistoryDownload d = download_history(s.api(), "RU", "gdj6");
  EXPECT_FALSE(d.sales);
  EXPECT_EQ(d.error, "Ошибка загрузки: RuntimeError: Proxy HTTP 502");

  Scripted none;
  const HistoryDownload refused = download_history(none.api(), "RU", "../lots");
  EXPECT_TRUE(none.requests.empty());  // a refused id is never sent
  EXPECT_EQ(refused.error, "Ошибка загрузки: RuntimeError: Недопустимый идентификатор предмета: \"../lots\"");
}

TEST(HistoryDownload, AStopBetweenPagesEndsItWithNothing) {
  Scripted s(std::vector<Json>(10, page(200)));
  int asked = 0;
  // The callback answers no twice and yes the third time, so two pages are requested. A stop is
  // told from a failure by the error being unset as well.
  const HistoryDownload d = download_history(s.api(), "RU", "gdj6", [&] { return ++asked > 2; });
  EXPECT_EQ(s.requests.size(), 2u);
  EXPECT_FALSE(d.sales);
  EXPECT_FALSE(d.error);
}

TEST(HistoryDownload, AgainstTheFakeService) {
  test::FakeService svc;
  test::add_history_scripts(svc, 1741975509);
  net::HttpsClient http(svc.ca_pem());
  auction::AuctionClient client(http, svc.base_url());
  const ApiRequest api = [&](const std::string& e, const Json& p) { return client.api_request(e, p); };

  const HistoryDownload full = download_history(api, "RU", test::HISTORY_FULL_ID);
  ASSERT_TRUE(full.sales);
  EXPECT_EQ(full.sales->size(), 2000u);
  EXPECT_EQ(svc.request_count(), 10u);

  // Counting starts anew, so the six requests below belong to the two failing downloads together.
  svc.clear_requests();
  EXPECT_EQ(download_history(api, "RU", test::HISTORY_FAIL_DETAIL_ID).error,
            "Ошибка загрузки: RuntimeError: Сервис истории перегружен");
  EXPECT_EQ(download_history(api, "RU", test::HISTORY_FAIL_BARE_ID).error,
            "Ошибка загрузки: RuntimeError: Proxy HTTP 502");
  EXPECT_EQ(svc.request_count(), 6u);

  svc.push_fault(test::Fault::non_json_ok());
  const std::string not_json = download_history(api, "RU", test::HISTORY_137_ID).error.value_or("");
  // Searching backwards from position 0 tests for a prefix. The parser's own wording after it is
  // left open.
  EXPECT_EQ(not_json.rfind("Ошибка загрузки: JSONDecodeError: ", 0), 0u) << not_json;
}

}  // namespace
}  // namespace kr::history
