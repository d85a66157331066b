/*
 * Builds lists of sale records as JSON and loads them into the fake service under fixed item ids.
 * Two generators make regular or graph-like histories, newest sale first, and a third function
 * returns hand-written records in mixed forms. Apart from one fixed stamp, times count back from a
 * moment the caller gives, so equal arguments give equal data. One route placed before the
 * built-in proxy turns the later pages of two items into 502 answers and passes other requests on.
 */
#include "support/fake/history_scripts.hpp"

#include <cmath>
#include <ctime>
#include <string>

#include "core/clock.hpp"
#include "support/fake/auction_data.hpp"

namespace kr::test {
namespace {

using core::Json;

// "2025-3-4 9:05": one-digit fields where they have one digit, UTC.
std::string loose_utc(std::int64_t epoch_seconds) {
  // tm_year counts from 1900 and tm_mon from 0, hence the additions; only the minutes are padded.
  const std::tm tm = core::utc_calendar(static_cast<std::time_t>(epoch_seconds));
  return std::to_string(tm.tm_year + 1900) + "-" + std::to_string(tm.tm_mon + 1) + "-" +
         std::to_string(tm.tm_mday) + " " + std::to_string(tm.tm_hour) + ":" + (tm.tm_min < 10 ? "0" : "") +
         std::to_string(tm.tm_min);
}

bool is_failing(const std::string& endpoint) {
  return endpoint == std::string("/RU/auction/") + HISTORY_FAIL_DETAIL_ID + "/history" ||
         endpoint == std::string("/RU/auction/") + HISTORY_FAIL_BARE_ID + "/history";
}

}  // namespace

Json numbered_sales(std::size_t count, std::int64_t newest) {
  Json sales = Json::array();
  for (std::size_t i = 0; i < count; ++i)
    sales.push_back({{"price", 1000 + static_cast<std::int64_t>(i)},
                     {"amount", 1},
                     {"time", iso_utc(newest - static_cast<std::int64_t>(i) * 60)}});
  return sales;
}

Json mixed_sale_fixture(std::int64_t now) {
  constexpr std::int64_t H = 3600, D = 86400;
  Json s = Json::array();
  s.push_back({{"price", 1000}, {"amount", 2}, {"time", iso_utc(now - H)}});
  s.push_back({{"price", "0"}, {"buyoutPrice", 900}, {"time", iso_utc(now - 2 * H)}});
  // Scaled to milliseconds, while the later record with an empty time gives its timestamp in
  // seconds, so both units occur.
  s.push_back({{"price", 0}, {"buyoutPrice", "900"}, {"timestamp", (now - 2 * D) * 1000}});
  s.push_back({{"price", ""}, {"finalPrice", 700}, {"date", loose_utc(now - 5 * D)}});
  s.push_back({{"price", 600}, {"amount", 2.5}, {"time", iso_utc(now - 10 * D)}});
  s.push_back({{"price", 800}, {"amount", -1}, {"time", iso_utc(now - 60)}});
  // JSON has no number for NaN or infinity, so this value and the later "inf" travel as text.
  s.push_back({{"price", "nan"}, {"time", iso_utc(now)}});
  s.push_back({{"buyoutPrice", "1 200"}, {"amount", nullptr}, {"time", ""}, {"timestamp", now - 40 * D}});
  s.push_back({{"price", 3000}, {"additional", {{"qlt", 7}}}, {"time", iso_utc(now - D - 60)}});
  s.push_back({{"price", 5000}, {"additional", {{"qlt", "2"}, {"ptn", ""}}}, {"time", iso_utc(now - H / 2)}});
  s.push_back({{"price", 8000}, {"additional", {{"qlt", 5}, {"ptn", 7}}}, {"soldAt", iso_utc(now - 4 * D)}});
  s.push_back("not a sale");
  s.push_back({{"price", 450}, {"createdAt", "1710439509"}});
  s.push_back({{"price", 350}});
  s.push_back({{"price", "inf"}, {"amount", 1}, {"time", iso_utc(now - H)}});
  return s;
}

Json long_sale_history(std::string_view item_id, std::size_t count, std::int64_t newest, int days) {
  Json sales = Json::array();
  // days must be above zero, because age is divided by span below.
  const double span = days * 86400.0;
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a of the id, then a small LCG for the wobble
  for (unsigned char c : item_id) h = (h ^ c) * 1099511628211ull;
  for (std::size_t i = 0; i < count; ++i) {
    h = h * 6364136223846793005ull + 1442695040888963407ull;
    const double wobble = static_cast<double>(h >> 11) * 0x1.0p-53 - 0.5;  // [-0.5, 0.5)
    // 2400 sales over 30 days lie 1080 seconds apart, and the oldest stops one step short of the
    // full span.
    const double age = span * static_cast<double>(i) / static_cast<double>(count);
    // Two and a half sine waves of 18 % over a steady fall with age: about 1800 at the newest end
    // and 1350 at the oldest, before a wobble of up to 6 % either way.
    const double swing = std::sin(age / span * 6.283 * 2.5) * 0.18 + (age / span) * -0.25;
    const double price = std::round(1800.0 * (1.0 + swing + 0.12 * wobble));
    // A multiple of 5 leaves 0, 5, 10 or 15 modulo 20, so amounts are 1, 6, 11 or 16.
    const std::int64_t amount = 1 + static_cast<std::int64_t>(h % 5 == 0 ? h % 20 : 0);
    // The price covers the whole amount: 6 pieces at 1800 are stored as 10800.
    sales.push_back({{"price", static_cast<std::int64_t>(price) * amount},
                     {"amount", amount},
                     {"time", iso_utc(newest - static_cast<std::int64_t>(age))}});
  }
  return sales;
}

void add_history_scripts(FakeService& service, std::int64_t now) {
  service.set_sales(HISTORY_FULL_ID, numbered_sales(2400, now));
  service.set_sales(HISTORY_137_ID, numbered_sales(137, now));
  service.set_sales(HISTORY_200_ID, numbered_sales(200, now));
  service.set_sales(HISTORY_FAIL_DETAIL_ID, numbered_sales(1000, now));
  service.set_sales(HISTORY_FAIL_BARE_ID, numbered_sales(1000, now));
  service.set_sales(HISTORY_MIXED_ID, mixed_sale_fixture(now));
  service.add_route("POST", "/stalzone/proxy", [&service](const RecordedRequest& r) {
    const auto body = r.json();
    // With pages of 200, offsets 0 and 200 pass and 400 is the first to fail; a missing offset
    // counts as 0.
    if (body && body->is_object() && body->contains("endpoint") && (*body)["endpoint"].is_string() &&
        is_failing((*body)["endpoint"].get<std::string>()) && body->contains("params") &&
        (*body)["params"].is_object() && (*body)["params"].value("offset", 0) >= 400) {
      // Searches for the longer id, since "hist_fail" is also the start of "hist_fail_bare" and
      // would match both.
      const bool detail =
          (*body)["endpoint"].get<std::string>().find(HISTORY_FAIL_BARE_ID) == std::string::npos;
      return FakeResponse::json(detail ? Json{{"detail", HISTORY_FAIL_DETAIL}} : Json{{"error", "502"}}, 502);
    }
    return service.proxy_answer(r);
  });
}

}  // namespace kr::test
