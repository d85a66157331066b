// calculate_market: median of the sales' prices per unit and the usable lots measured against it.
#include "market/summary.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "core/numbers.hpp"
#include "core/text.hpp"

namespace kr::market {

namespace {

// The member under `key`, or nullptr when it is missing.
const Json* member(const Json& record, std::string_view key) {
  const auto it = record.find(key);
  return it == record.end() ? nullptr : &*it;
}

bool is_numeric_zero(const Json& v) {
  switch (v.type()) {
    case Json::value_t::number_integer:
      return v.get<std::int64_t>() == 0;
    case Json::value_t::number_unsigned:
      return v.get<std::uint64_t>() == 0;
    case Json::value_t::number_float:
      return v.get<double>() == 0.0;
    default:
      return false;
  }
}

// Empty: missing, null, false, numeric zero, "", [] or {}. Used for the sale price chain and the amounts.
bool is_empty(const Json* v) {
  if (v == nullptr || v->is_null()) return true;
  if (v->is_boolean()) return !v->get<bool>();
  if (v->is_string()) return v->get_ref<const std::string&>().empty();
  if (v->is_array() || v->is_object()) return v->empty();
  return is_numeric_zero(*v);
}

// Blank: missing, null, "", numeric zero (false counts as zero) or the text "0". Used for buyout and bid.
bool is_blank(const Json* v) {
  if (v == nullptr || v->is_null()) return true;
  if (v->is_boolean()) return !v->get<bool>();
  if (v->is_string()) {
    const auto& s = v->get_ref<const std::string&>();
    return s.empty() || s == "0";
  }
  return is_numeric_zero(*v);
}

// True when the stripped text is made only of the characters of a plain decimal number; the number
// reader then checks their order, so names (nan, inf), underscores and hex forms never pass.
bool has_only_decimal_characters(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789+-.eE") == std::string_view::npos;
}

// A real: a JSON number unchanged (a boolean as 0 or 1), a text holding exactly one plain decimal number
// with white space at both ends allowed. Lists, records and null fail.
std::optional<double> read_real(const Json& v) {
  switch (v.type()) {
    case Json::value_t::number_integer:
      return static_cast<double>(v.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return static_cast<double>(v.get<std::uint64_t>());
    case Json::value_t::number_float:
      return v.get<double>();
    case Json::value_t::boolean:
      return v.get<bool>() ? 1.0 : 0.0;
    case Json::value_t::string: {
      const std::string text = core::strip(v.get_ref<const std::string&>());
      if (!has_only_decimal_characters(text)) return std::nullopt;
      return core::parse_python_float(text);
    }
    default:
      return std::nullopt;
  }
}

// A whole number: a JSON number truncated toward zero, a text of an optional sign and digits (white space
// at both ends allowed). Values outside 64 bits and non-finite numbers fail.
std::optional<std::int64_t> read_whole(const Json& v) {
  switch (v.type()) {
    case Json::value_t::number_integer:
      return v.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
      const auto u = v.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
      return static_cast<std::int64_t>(u);
    }
    case Json::value_t::number_float: {
      const double t = std::trunc(v.get<double>());
      // -2^63 and 2^63 are exact doubles; NaN fails both tests.
      if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0)) return std::nullopt;
      return static_cast<std::int64_t>(t);
    }
    case Json::value_t::boolean:
      return v.get<bool>() ? 1 : 0;
    case Json::value_t::string: {
      const std::string text = core::strip(v.get_ref<const std::string&>());
      std::string_view digits = text;
      if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
      if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
      return core::parse_python_int(text);
    }
    default:
      return std::nullopt;
  }
}

// Price per unit of one sale, or no value when the sale is skipped.
std::optional<double> sale_price_per_unit(const Json& sale) {
  const Json* price = member(sale, "price");
  if (is_empty(price)) price = member(sale, "buyoutPrice");
  if (is_empty(price)) price = member(sale, "finalPrice");
  const Json* amount_value = member(sale, "amount");
  if (price == nullptr || price->is_null()) return std::nullopt;
  const auto total = read_real(*price);
  const auto amount = is_empty(amount_value) ? std::optional<double>(1.0) : read_real(*amount_value);
  if (!total || !amount || !(*amount > 0.0)) return std::nullopt;
  return *total / *amount;
}

std::optional<double> median_of(std::vector<double> values) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  if (values.size() % 2 == 1) return values[mid];
  return (values[mid - 1] + values[mid]) / 2.0;
}

std::optional<double> deviation_from(double price, const std::optional<double>& median) {
  if (!median || !(*median > 0.0)) return std::nullopt;
  return ((price - *median) / *median) * 100.0;
}

// One usable lot, or no value when the lot is skipped.
std::optional<MarketLot> usable_lot(const Json& lot, const std::optional<double>& median) {
  const Json* buyout_value = member(lot, "buyoutPrice");
  if (is_blank(buyout_value)) return std::nullopt;
  const Json* bid_value = member(lot, "currentPrice");
  if (is_blank(bid_value)) bid_value = member(lot, "startPrice");
  const Json* amount_value = member(lot, "amount");

  MarketLot out;
  const auto buyout = read_real(*buyout_value);
  if (!buyout || !(*buyout > 0.0)) return std::nullopt;
  out.buyout = *buyout;
  if (!is_blank(bid_value)) {
    out.bid = read_real(*bid_value);
    if (!out.bid) return std::nullopt;
  }
  if (!is_empty(amount_value)) {
    const auto amount = read_whole(*amount_value);
    if (!amount || *amount <= 0) return std::nullopt;
    out.amount = *amount;
  }
  out.per_item = out.buyout / static_cast<double>(out.amount);
  out.deviation = deviation_from(out.per_item, median);
  return out;
}

}  // namespace

MarketSummary calculate_market(const Json& lots, const Json& history) {
  MarketSummary summary;

  std::vector<double> sale_prices;
  if (history.is_array()) {
    for (const Json& sale : history) {
      if (!sale.is_object()) continue;
      if (const auto price = sale_price_per_unit(sale)) sale_prices.push_back(*price);
    }
  }
  summary.median = median_of(sale_prices);
  summary.history_count = static_cast<std::int64_t>(sale_prices.size());

  if (lots.is_array()) {
    for (const Json& lot : lots) {
      if (!lot.is_object()) continue;
      if (auto usable = usable_lot(lot, summary.median)) summary.lots.push_back(*usable);
    }
  }
  std::stable_sort(summary.lots.begin(), summary.lots.end(),
                   [](const MarketLot& a, const MarketLot& b) { return a.per_item < b.per_item; });

  if (!summary.lots.empty()) summary.cheapest = summary.lots.front().per_item;
  if (summary.cheapest) {
    summary.deviation = deviation_from(*summary.cheapest, summary.median);
    if (summary.deviation) summary.difference = *summary.cheapest - *summary.median;
  }
  return summary;
}

}  // namespace kr::market
