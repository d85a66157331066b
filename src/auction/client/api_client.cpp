#include "auction/client/api_client.hpp"

#include <algorithm>
#include <cmath>

#include "auction/client/endpoints.hpp"
#include "core/failure.hpp"
#include "core/numbers.hpp"
#include "domain/constants.hpp"
#include "net/error_detail.hpp"
#include "net/https_client.hpp"

namespace kr::auction {
const char* const API_UNREACHABLE_MESSAGE = "Kovra Radar API недоступен. Проверь интернет или сервер.";

std::string proxy_failure_message(long status, std::string_view body) {
  std::string detail = net::error_detail_text(body);
  return detail.empty() ? "Proxy HTTP " + std::to_string(status) : detail;
}

double backoff_seconds(const std::optional<std::string>& retry_after, int attempt) {
  double delay = retry_delays[static_cast<std::size_t>(std::clamp(attempt, 0, 4))];
  if (retry_after && !retry_after->empty())
    if (auto seconds = core::parse_python_float(*retry_after)) delay = std::isnan(*seconds) ? 0.5 : *seconds;
  return std::min(std::max(RETRY_AFTER_FLOOR, delay), RETRY_AFTER_CAP);
}

AuctionClient::AuctionClient(const net::HttpsClient& http, std::string service_base_url, core::Clock& clock)
    : http_(http), api_base_(std::move(service_base_url) + domain::API_PROXY_PATH), clock_(clock) {}

double AuctionClient::next_request_at() {
  std::lock_guard lock(api_rate_lock);
  return api_next_request_at;
}

void AuctionClient::_wait_for_api_slot() {
  (void)take_slot();
}

double AuctionClient::take_slot() {
  // The lock is never held while sleeping: a 429 back-off that pushes the next start must reach every
  // thread already waiting, so each one sleeps towards the moment it saw and looks again when it wakes.
  std::unique_lock lock(api_rate_lock);
  for (;;) {
    const double now = clock_.now();
    const double wait = api_next_request_at - now;
    if (wait <= 0) {
      api_next_request_at = now + api_request_interval;
      return now;
    }
    lock.unlock();
    clock_.sleep(wait);
    lock.lock();
  }
}

Json AuctionClient::api_request(const std::string& endpoint, const std::optional<Json>& params) {
  if (!is_safe_endpoint(endpoint))
    throw core::runtime_error("Недопустимый адрес запроса: " + quoted_for_message(endpoint));
  Json payload = Json::object();
  payload["endpoint"] = endpoint;
  payload["params"] = params && core::is_truthy(*params) ? *params : Json::object();

  net::HttpRequest request;
  request.method = "POST";
  request.url = api_base_;
  request.headers = {{"Content-Type", "application/json"},
                     {"Accept", "application/json"},
                     {"User-Agent", std::string("Kovra-Auction-Radar/") + domain::APP_VERSION}};
  request.body = core::dump_ascii(payload);  // built once, sent unchanged with every attempt

  for (int attempt = 0;;) {
    const double start = take_slot();
    if (observer_) observer_(start);

    long status = 0;
    net::Headers headers;
    std::string body;
    try {
      net::HttpResponse response = http_.send(request);
      if (response.status >= 200 && response.status <= 299) return core::parse_json(response.body);
      status = response.status;
      headers = std::move(response.headers);
      body = std::move(response.body);
    } catch (const net::Unreachable&) {
      throw core::runtime_error(API_UNREACHABLE_MESSAGE);
    } catch (const net::BrokenAnswer& broken) {
      // An error answer whose body could not be read whole is still an error answer (without a detail);
      // a success answer that broke, or one that never came, reaches the caller as it is.
      if (broken.status() == 0 || (broken.status() >= 200 && broken.status() <= 299)) throw;
      status = broken.status();
      headers = broken.headers();
    }

    if (status == 429 && attempt < static_cast<int>(retry_delays.size())) {
      const double delay = backoff_seconds(headers.get("Retry-After"), attempt);
      ++attempt;
      {
        std::lock_guard lock(api_rate_lock);
        api_next_request_at = std::max(api_next_request_at, clock_.now() + delay);
      }
      clock_.sleep(delay);
      continue;
    }
    throw core::runtime_error(proxy_failure_message(status, body));
  }
}

}  // namespace kr::auction
