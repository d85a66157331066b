/*
 * Works out what a find is worth from past sales and competing offers, and reads the loosely typed
 * records those figures come from. Sale times arrive as numbers, digit text or ISO dates and are
 * all brought to seconds since the epoch. deal_quality combines a median, the cheapest competitor
 * and the spread of prices into a resale price, a profit and a confidence word. The overloads
 * without a time take the current clock, while the others depend on their arguments alone.
 */
#include "scan/engine/deal_stats.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "core/numbers.hpp"
#include "domain/constants.hpp"

namespace kr::scan::engine {
namespace {

// Tried in this order by sale_timestamp; the first key that yields a usable time wins.
constexpr std::array<std::string_view, 7> SALE_TIME_KEYS = {"time", "timestamp", "soldAt",    "sold_at",
                                                            "date", "createdAt", "created_at"};
constexpr double MILLISECONDS_ABOVE = 100000000000.0;  // 1e11
constexpr double OLDEST_NUMERIC_TIME = 1500000000.0;   // refused itself
constexpr double FUTURE_TOLERANCE = 86400.0;
constexpr double WEEK = 604800.0;
constexpr double CLOCK_AHEAD_TOLERANCE = 60.0;

bool is_ascii_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the year's end. 1970-01-01 becomes year 1969, day 306 of that year, and the sum comes
  // out as 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool leap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Reads `n` ASCII digits at `pos`.
std::optional<int> digits(std::string_view s, std::size_t& pos, std::size_t n) {
  // On failure the position stays where it was; it moves only after all n digits have been read.
  if (pos + n > s.size()) return std::nullopt;
  int v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = s[pos + i];
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  pos += n;
  return v;
}

bool take(std::string_view s, std::size_t& pos, char c) {
  if (pos < s.size() && s[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

// YYYY-MM-DD, optionally followed by T or a blank and HH:MM[:SS[.fraction]], then optionally an offset
// +HH:MM[:SS] / -HH:MM[:SS]. Seconds since the epoch (microsecond precision), or no value.
std::optional<double> parse_iso(std::string_view s) {
  std::size_t pos = 0;
  const auto year = digits(s, pos, 4);
  if (!year || !take(s, pos, '-')) return std::nullopt;
  const auto month = digits(s, pos, 2);
  if (!month || !take(s, pos, '-')) return std::nullopt;
  const auto day = digits(s, pos, 2);
  if (!day || *year < 1 || *month < 1 || *month > 12) return std::nullopt;
  static constexpr std::array<int, 12> MONTH_DAYS = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int last = MONTH_DAYS[static_cast<std::size_t>(*month - 1)] + (*month == 2 && leap(*year) ? 1 : 0);
  // The month's length includes the leap day: 2024-02-29 passes and 2023-02-29 is refused.
  if (*day < 1 || *day > last) return std::nullopt;

  // These zeros stand for a date alone, which therefore means midnight UTC; a time without an
  // offset is also taken as UTC.
  std::int64_t seconds = 0, micro = 0, offset = 0;
  if (pos < s.size()) {
    if (s[pos] != 'T' && s[pos] != ' ') return std::nullopt;
    ++pos;
    const auto hour = digits(s, pos, 2);
    if (!hour || !take(s, pos, ':')) return std::nullopt;
    const auto minute = digits(s, pos, 2);
    if (!minute || *hour > 23 || *minute > 59) return std::nullopt;
    int second = 0;
    if (take(s, pos, ':')) {
      const auto sec = digits(s, pos, 2);
      if (!sec || *sec > 59) return std::nullopt;
      second = *sec;
      if (take(s, pos, '.') || take(s, pos, ',')) {
        std::size_t n = 0;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
          // Digits after the sixth are read past but dropped, and shorter fractions are padded
          // below: ".5" gives 5, then 500000 microseconds.
          if (n < 6) micro = micro * 10 + (s[pos] - '0');
          ++n;
          ++pos;
        }
        if (n == 0) return std::nullopt;
        for (; n < 6; ++n) micro *= 10;
      }
    }
    seconds = *hour * 3600 + *minute * 60 + second;
    if (pos < s.size()) {
      const char sign = s[pos];
      if (sign != '+' && sign != '-') return std::nullopt;
      ++pos;
      const auto oh = digits(s, pos, 2);
      if (!oh || !take(s, pos, ':')) return std::nullopt;
      const auto om = digits(s, pos, 2);
      if (!om || *om > 59) return std::nullopt;
      int os = 0;
      if (take(s, pos, ':')) {
        const auto sec = digits(s, pos, 2);
        if (!sec || *sec > 59) return std::nullopt;
        os = *sec;
      }
      offset = *oh * 3600 + *om * 60 + os;
      // An offset must stay under a full day, since the hour digits alone could go up to 99.
      if (offset >= 86400) return std::nullopt;
      if (sign == '-') offset = -offset;
    }
    // Leftover text makes the whole value unreadable instead of being ignored.
    if (pos != s.size()) return std::nullopt;
  }
  // The offset is subtracted to reach UTC: 12:00 at +03:00 is 09:00.
  const std::int64_t whole =
      days_from_civil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day)) * 86400 + seconds -
      offset;
  return static_cast<double>(whole * 1000000 + micro) / 1e6;
}

std::optional<double> numeric_time(double timestamp, double now) {
  // Larger numbers are taken as milliseconds: 1700000000000 becomes 1700000000.
  if (timestamp > MILLISECONDS_ABOVE) timestamp /= 1000.0;
  // A NaN fails both comparisons and so gives no value. Times up to a day ahead of now are
  // accepted.
  if (timestamp > OLDEST_NUMERIC_TIME && timestamp <= now + FUTURE_TOLERANCE) return timestamp;
  return std::nullopt;
}

std::optional<double> time_of(const Json& value, double now) {
  switch (value.type()) {
    case Json::value_t::boolean:
      // Either number lies far below the oldest accepted time, so a boolean ends as no value.
      return numeric_time(value.get<bool>() ? 1.0 : 0.0, now);
    case Json::value_t::number_integer:
      return numeric_time(static_cast<double>(value.get<std::int64_t>()), now);
    case Json::value_t::number_unsigned:
      return numeric_time(static_cast<double>(value.get<std::uint64_t>()), now);
    case Json::value_t::number_float:
      return numeric_time(value.get<double>(), now);
    case Json::value_t::string: {
      const std::string& text = value.get_ref<const std::string&>();
      // Digit text goes the numeric way, so "20240301" is not read as a date; as a number it is
      // too small and gives no value.
      if (is_ascii_digits(text)) {
        const auto n = core::parse_python_float(text);
        if (!n || !std::isfinite(*n)) return std::nullopt;
        return numeric_time(*n, now);
      }
      std::string iso;
      for (char c : text) {
        // parse_iso knows only numeric offsets, so the UTC letter is spelled out first.
        if (c == 'Z')
          iso += "+00:00";
        else
          iso += c;
      }
      return parse_iso(iso);
    }
    default:
      return std::nullopt;
  }
}

// Python int() of a JSON value, when it works.
std::optional<std::int64_t> whole_of(const Json& v) {
  switch (v.type()) {
    case Json::value_t::boolean:
      return v.get<bool>() ? 1 : 0;
    case Json::value_t::number_integer:
      return v.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
      const std::uint64_t u = v.get<std::uint64_t>();
      // A larger number would not fit the signed result, so it is refused rather than wrapped.
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
      return static_cast<std::int64_t>(u);
    }
    case Json::value_t::number_float: {
      const double d = std::trunc(v.get<double>());
      // The bounds lie just inside the 64-bit range, because converting a double beyond it is
      // undefined. Fractions are cut toward zero: 2.9 gives 2.
      if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18) return std::nullopt;
      return static_cast<std::int64_t>(d);
    }
    case Json::value_t::string:
      return core::parse_python_int(v.get_ref<const std::string&>());
    default:
      return std::nullopt;
  }
}

}  // namespace

// Prints the value with the wanted decimals and reads the text back, so rounding works on the
// exact binary value and not on a scaled product. An exact tie goes to the even digit: 0.125 with
// two digits gives 0.12. If the text does not fit the buffer, the value comes back unrounded.
double round_half_even(double value, int digits) {
  if (!std::isfinite(value)) return value;
  char buf[512];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, digits);
  if (res.ec != std::errc()) return value;
  double out = value;
  std::from_chars(buf, res.ptr, out);
  return out;
}

double epoch_now() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::optional<double> sale_timestamp(const Json& sale, double now) {
  if (!sale.is_object()) return std::nullopt;
  for (std::string_view key : SALE_TIME_KEYS) {
    const auto it = sale.find(key);
    if (it == sale.end() || it->is_null()) continue;
    // An unusable value does not end the search: an unreadable "time" still lets "timestamp"
    // answer.
    if (auto t = time_of(*it, now)) return t;
  }
  return std::nullopt;
}

std::optional<double> sale_timestamp(const Json& sale) {
  return sale_timestamp(sale, epoch_now());
}

double median_of(std::span<const double> values) {
  // Sorting needs a copy, as the span belongs to the caller. No values give 0, and an even count
  // averages the middle two: 1, 2, 3, 10 gives 2.5.
  std::vector<double> v(values.begin(), values.end());
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  if (n == 0) return 0;
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

DealQuality deal_quality(std::span<const double> prices, std::span<const double> dated_sales,
                         std::span<const double> resale_prices, double unit_buy, double amount, double now) {
  const double median = median_of(prices);
  // Infinity marks that no positive competing price was found; the median alone then sets the
  // resale price.
  double cheapest_competitor = std::numeric_limits<double>::infinity();
  for (double p : resale_prices)
    if (p > 0) cheapest_competitor = std::min(cheapest_competitor, p);
  // Resale goes one percent under the cheapest competitor but not above the median. With a median
  // of 100 and a competitor at 90 it is 89.1; buying 2 at 70 then gives a profit of 38.2.
  const double x = std::isinf(cheapest_competitor) ? median : std::min(median, 0.99 * cheapest_competitor);
  const double resale = std::max(0.0, x);
  const double profit = (resale - unit_buy) * amount;

  // The median distance from the median, as a share of it. Prices 90, 100 and 130 lie 10, 0 and 30
  // away, which gives 10 / 100 = 0.1. A zero median keeps 1, which avoids the division and rules
  // out the better confidence levels.
  double deviation = 1;
  if (median != 0) {
    std::vector<double> spread;
    spread.reserve(prices.size());
    for (double p : prices) spread.push_back(std::fabs(p - median));
    deviation = median_of(spread) / median;
  }
  std::string confidence = CONFIDENCE_LOW;
  if (prices.size() >= 30 && deviation < 0.2)
    confidence = CONFIDENCE_HIGH;
  else if (prices.size() >= 10 && deviation < 0.4)
    confidence = CONFIDENCE_MEDIUM;

  // No value means that no sale carried a date, which differs from 0 sales a day. Ten sales within
  // the week give 1.43.
  std::optional<double> per_day;
  if (!dated_sales.empty()) {
    const auto recent = std::count_if(dated_sales.begin(), dated_sales.end(), [now](double t) {
      return now - WEEK <= t && t <= now + CLOCK_AHEAD_TOLERANCE;
    });
    per_day = round_half_even(static_cast<double>(recent) / 7.0, 2);
    // Must follow the grading above: dated sales with none in the past week override even a high
    // grade.
    if (recent == 0) confidence = CONFIDENCE_LOW;
  }
  return {resale, profit, confidence, per_day, round_half_even(deviation * 100, 1)};
}

// Reads the clock once, so the whole sales window is measured from the same moment.
DealQuality deal_quality(std::span<const double> prices, std::span<const double> dated_sales,
                         std::span<const double> resale_prices, double unit_buy, double amount) {
  return deal_quality(prices, dated_sales, resale_prices, unit_buy, amount, epoch_now());
}

std::optional<ArtifactSignature> artifact_signature(const Json& record) {
  if (!record.is_object()) return std::nullopt;
  const auto additional = record.find("additional");
  if (additional == record.end() || !additional->is_object()) return std::nullopt;
  const auto q = additional->find("qlt");
  // Quality is required: without a readable one the record has no signature.
  if (q == additional->end() || q->is_null()) return std::nullopt;
  const auto qlt = whole_of(*q);
  if (!qlt) return std::nullopt;
  std::int64_t ptn = 0;
  // A missing, falsy or unreadable ptn counts as 0 and does not cost the record its signature.
  if (const auto p = additional->find("ptn"); p != additional->end() && core::is_truthy(*p))
    ptn = whole_of(*p).value_or(0);
  return ArtifactSignature{*qlt, ptn};
}

std::string artifact_quality_label(std::int64_t qlt) {
  if (auto name = domain::artifact_quality_name(qlt)) return std::string(*name);
  // A quality without a name in the domain table is shown as its number.
  return std::to_string(qlt);
}

}  // namespace kr::scan::engine
