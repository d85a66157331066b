// The scan's three small judgements of one lot: the time of a past sale, the resale / profit / confidence /
// liquidity estimate of a lot against its market, and an artefact's quality and upgrade level. Pure, no
// state; safe on any thread. (The sales-history window reads sale times by rules of its own.)
//
//   sale_timestamp({"time": 1714000000123})             -> 1714000000.123   (milliseconds)
//   sale_timestamp({"time": "2024-05-01T12:00:00Z"})    -> 1714564800.0
//   deal_quality([90,100,100,110,120], [], [100,0,150], 70, 3)
//       -> resale 99.0, net 87.0, "Низкая", no sales per day, spread 10.0
//   artifact_signature({"additional": {"qlt": 5, "ptn": 12}}) -> (5, 12)
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "core/json.hpp"

namespace kr::scan::engine {

using core::Json;

// The three confidence grades.
inline constexpr const char* CONFIDENCE_HIGH = "Высокая";
inline constexpr const char* CONFIDENCE_MEDIUM = "Средняя";
inline constexpr const char* CONFIDENCE_LOW = "Низкая";

// `value` rounded to `digits` decimals the way the program rounds everywhere: the exact double is rounded
// to the nearest decimal, an exact half to the even digit, and read back. 0.125 -> 0.12, 2.675 -> 2.67
// (the double is just below 2.675), 0.375 -> 0.38.
double round_half_even(double value, int digits);

// Wall-clock seconds since the Unix epoch, now.
double epoch_now();

// The time of a sale in seconds since the epoch, or no value. Keys tried in order: time, timestamp, soldAt,
// sold_at, date, createdAt, created_at; the first that yields a time decides. A number (or a text of ASCII
// digits only) is seconds, or milliseconds above 1e11, and counts only in (1.5e9, now + 86400]; any other
// text is an ISO 8601 date or date-time ("Z" read as +00:00, no offset read as UTC), with no window.
std::optional<double> sale_timestamp(const Json& sale, double now);
std::optional<double> sale_timestamp(const Json& sale);  // now = epoch_now()

struct DealQuality {
  double resale_estimate = 0;           // roubles per unit
  double net_estimate = 0;              // (resale_estimate - unit buy) * amount, not rounded
  std::string confidence;               // CONFIDENCE_*
  std::optional<double> sales_per_day;  // two decimals; none when no sale carries a time
  double price_spread = 0;              // per cent, one decimal

  bool operator==(const DealQuality&) const = default;
};

// Median (mean of the two middle values for an even count); `values` must not be empty.
double median_of(std::span<const double> values);

// The estimate for one lot (unit price `unit_buy`, `amount` units) against the unit sale prices `prices`
// (not empty), the times of those of them that had one, and the unit prices of the competing lots.
DealQuality deal_quality(std::span<const double> prices, std::span<const double> dated_sales,
                         std::span<const double> resale_prices, double unit_buy, double amount, double now);
DealQuality deal_quality(std::span<const double> prices, std::span<const double> dated_sales,
                         std::span<const double> resale_prices, double unit_buy, double amount);

// (qlt, ptn) of an artefact lot or sale; ordered and hashable, so it keys maps and sets.
struct ArtifactSignature {
  std::int64_t qlt = 0;
  std::int64_t ptn = 0;
  auto operator<=>(const ArtifactSignature&) const = default;
};

// From `record["additional"]`: no value without a readable `qlt`; `ptn` 0 when missing or unreadable.
// Whole numbers as they are, real numbers cut toward zero, texts only as integer literals ("3", not "3.0"),
// true / false as 1 / 0.
std::optional<ArtifactSignature> artifact_signature(const Json& record);

// The name of an artefact quality ("Легендарный" for 5), or the number in decimal digits outside 0..5.
std::string artifact_quality_label(std::int64_t qlt);

}  // namespace kr::scan::engine

template <>
struct std::hash<kr::scan::engine::ArtifactSignature> {
  std::size_t operator()(const kr::scan::engine::ArtifactSignature& s) const noexcept {
    return std::hash<std::int64_t>()(s.qlt) * 1000003u ^ std::hash<std::int64_t>()(s.ptn);
  }
};
