// Every request to the auction proxy: one JSON POST per call, request starts at least 0.18 s apart across
// all threads, back-off and retry after HTTP 429 that holds back every thread, and the fixed failure texts.
// The answer comes back parsed and unchanged; reading lists and numbers out of it is answers.hpp.
//
//   AuctionClient api(http, "https://host");   // API_BASE = "https://host/stalzone/proxy"
//   Json params = {{"limit", 200}, {"offset", 0}, {"sort", "buyout_price"}, {"order", "asc"}};
//   Json lots = api.api_request(lots_endpoint("RU", "gdj6"), params);
#pragma once

#include <array>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "core/clock.hpp"
#include "core/json.hpp"

namespace kr::net {
class HttpsClient;
}

namespace kr::auction {

using core::Json;

// "Kovra Radar API недоступен. Проверь интернет или сервер.": the failure when the proxy cannot be reached.
extern const char* const API_UNREACHABLE_MESSAGE;
// Back-off after a 429 without a usable "Retry-After", by the number of retries already made.
inline constexpr std::array<double, 5> retry_delays = {1.5, 3.0, 6.0, 12.0, 20.0};
// Shortest and longest back-off: a "Retry-After" below 0.5 s waits 0.5 s; one above 300 s (or infinite)
// waits 300 s, so that no answer can stop all requests for good.
inline constexpr double RETRY_AFTER_FLOOR = 0.5;
inline constexpr double RETRY_AFTER_CAP = 300.0;

// The message of a failed proxy answer: the text of the body's `detail` (net::error_detail_text) when it
// has one that is not empty (null, false, 0, "", [] and {} count as empty), else "Proxy HTTP <status>".
std::string proxy_failure_message(long status, std::string_view body);

// The back-off after a 429: "Retry-After" as a number of seconds when it reads as one (NaN counts as 0.5),
// else the table entry for `attempt`; then bounded to [0.5, 300].
double backoff_seconds(const std::optional<std::string>& retry_after, int attempt);

class AuctionClient {
 public:
  // `service_base_url`: "https://host[:port]", no trailing slash. The client and clock must outlive this.
  AuctionClient(const net::HttpsClient& http, std::string service_base_url,
                core::Clock& clock = core::system_clock());

  // Sends {"endpoint": endpoint, "params": params or {}} (every non-ASCII character escaped) and returns the
  // parsed answer. Blocks for the pacing slot, any back-off and the exchange: call only on worker threads.
  // Failures: "RuntimeError" (proxy error answer, unreachable proxy, unsafe endpoint: nothing sent), or a
  // failure after sending and a success body that is not UTF-8 / JSON, unconverted.
  Json api_request(const std::string& endpoint, const std::optional<Json>& params = std::nullopt);

  // Returns when the calling thread may start one request. Sleeps without holding api_rate_lock and looks
  // at the slot again on waking, so a later push (a 429 back-off) moves every waiting thread.
  void _wait_for_api_slot();

  const std::string& api_base() const noexcept { return api_base_; }
  // api_next_request_at, read under api_rate_lock.
  double next_request_at();

  // Called on the requesting thread with the clock time at which each request's slot was granted, before the
  // request is sent. For measurements; set it before requests start.
  void set_request_observer(std::function<void(double start)> observer) { observer_ = std::move(observer); }

  std::mutex api_rate_lock;
  double api_next_request_at = 0.0;          // guarded by api_rate_lock
  const double api_request_interval = 0.18;  // seconds between two request starts, at least

 private:
  double take_slot();  // _wait_for_api_slot, giving the clock time of the grant

  const net::HttpsClient& http_;
  std::string api_base_;
  core::Clock& clock_;
  std::function<void(double)> observer_;
};

}  // namespace kr::auction
