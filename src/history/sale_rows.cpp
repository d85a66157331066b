/*
 * Filters raw JSON sales into table rows and turns those rows into texts, statistics and a sort
 * order. render_rows does the reading: it takes time, signature, price and amount from each sale
 * and drops those that fail a filter or give no usable unit price. The later functions work on the
 * finished rows, without the JSON, and rely on unit prices being positive and finite. Nothing is
 * kept between calls, and the current time comes in as an argument.
 */
#include "history/sale_rows.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

#include "auction/client/answers.hpp"
#include "domain/constants.hpp"
#include "domain/money.hpp"
#include "history/sale_time.hpp"
#include "scan/engine/deal_stats.hpp"

namespace kr::history {
namespace {

using core::Json;

// The order is the priority: sale_price settles on the first key whose value is not empty.
constexpr std::string_view PRICE_KEYS[] = {"price", "buyoutPrice", "finalPrice"};

// A label that is not in PERIODS gives none, just like the entry with 0 days, so an unknown period
// means no cut.
std::optional<int> period_days(std::string_view label) {
  for (const Period& p : PERIODS)
    if (p.label == label) return p.days ? std::optional<int>(p.days) : std::nullopt;
  return std::nullopt;
}

std::string decimal(std::int64_t n) {
  return std::to_string(n);
}

// The digits of a whole double (no exponent, no fraction): 1e20 -> "100000000000000000000".
std::string whole_digits(double whole) {
  if (!std::isfinite(whole)) return "—";
  // The largest double has 309 digits before the point, so 400 characters hold any finite value
  // with its sign.
  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, whole, std::chars_format::fixed, 0);
  if (ec != std::errc()) return "—";
  std::string out(buf, end);
  // Negative zero is printed as "-0", which would look odd in a cell.
  return out == "-0" ? "0" : out;
}

// The position in the name list is the rank. "—" and qualities shown as bare digits get -1 and so
// sort below the named ones.
double quality_key(std::string_view quality) {
  for (std::size_t i = 0; i < domain::ARTIFACT_QUALITY_NAMES.size(); ++i)
    if (domain::ARTIFACT_QUALITY_NAMES[i] == quality) return static_cast<double>(i);
  return -1;
}

// Needs at least one value; the copy it takes is sorted, so the caller's order is kept.
double median_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

std::vector<std::string> quality_choices() {
  std::vector<std::string> out{ALL};
  for (std::string_view name : domain::ARTIFACT_QUALITY_NAMES) out.emplace_back(name);
  return out;
}

std::vector<std::string> upgrade_choices() {
  std::vector<std::string> out{ALL};
  // render_rows compares these texts with "+" and the row's level, so both places must build them
  // alike.
  for (int level = 0; level <= 15; ++level) out.push_back("+" + std::to_string(level));
  return out;
}

// An empty value moves on to the next key, but a non-empty one ends the search: {"price": 0,
// "buyoutPrice": 900} gives 900, while a non-finite `price` gives none even if `buyoutPrice` is
// good.
std::optional<double> sale_price(const Json& sale) {
  for (std::string_view key : PRICE_KEYS) {
    const auto it = sale.find(key);
    if (it == sale.end() || !core::is_truthy(*it)) continue;
    const std::optional<double> price = auction::to_number(*it);
    if (price && !std::isfinite(*price)) return std::nullopt;
    return price;
  }
  return std::nullopt;
}

// Never returns 0, so the division in render_rows is defined. A negative amount is passed on, and
// render_rows drops that sale.
double sale_amount(const Json& sale) {
  const auto it = sale.find("amount");
  if (it == sale.end()) return 1;
  const std::optional<double> amount = auction::to_number(*it);
  if (!amount || *amount == 0 || !std::isfinite(*amount)) return 1;
  return *amount;
}

std::vector<SaleRow> render_rows(const Json& raw, const SaleFilters& filters, double now) {
  std::vector<SaleRow> rows;
  if (!raw.is_array()) return rows;
  const std::optional<int> days = period_days(filters.period);
  const bool has_cut = days.has_value();
  // For 7 days the cut lies 604800 seconds before `now`; a sale exactly at the cut is kept.
  const double cut = has_cut ? now - *days * 86400.0 : 0.0;
  const bool any_quality = filters.quality == ALL, any_upgrade = filters.upgrade == ALL;
  rows.reserve(raw.size());
  for (const Json& sale : raw) {
    if (!sale.is_object()) continue;
    if (has_cut) {
      const std::optional<double> t = sale_timestamp(sale);
      // A sale without a readable time is dropped under a period, yet is listed when there is no
      // cut.
      if (!t || *t < cut) continue;
    }
    SaleRow row;
    // The signature is read before the filters because both compare against the row's own texts. A
    // sale without one keeps upgrade unset, so it fails any specific upgrade choice.
    if (const auto signature = scan::engine::artifact_signature(sale)) {
      const auto name = domain::artifact_quality_name(signature->qlt);
      row.quality = name ? std::string(*name) : decimal(signature->qlt);
      row.upgrade = signature->ptn;
    } else {
      row.quality = "—";
    }
    if (!any_quality && row.quality != filters.quality) continue;
    if (!any_upgrade && (!row.upgrade || "+" + decimal(*row.upgrade) != filters.upgrade)) continue;
    const std::optional<double> price = sale_price(sale);
    const double amount = sale_amount(sale);
    if (!price || *price <= 0 || amount < 0) continue;
    // The unit price uses the uncut amount; only the shown amount is cut to a whole number. A
    // price of 900 for an amount of 0.5 gives a unit price of 1800 and an amount of 0.
    row.unit = *price / amount;
    // The second test drops a quotient that overflows to infinity, as a huge price over a tiny
    // amount can.
    if (!(row.unit > 0) || !std::isfinite(row.unit)) continue;  // a tiny price over a huge amount
    row.total = *price;
    row.amount = std::trunc(amount);
    row.date = sale_datetime(sale);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string price_text(double value) {
  return std::isfinite(value) ? domain::money(value) : std::string(domain::NO_PRICE);
}

std::string statistics_text(const std::string& item_name, const std::vector<SaleRow>& rows) {
  std::vector<double> units;
  units.reserve(rows.size());
  for (const SaleRow& row : rows) units.push_back(row.unit);
  // With no rows, lo and hi would be end iterators that must not be dereferenced, so the caller
  // has to check for rows first.
  const auto [lo, hi] = std::minmax_element(units.begin(), units.end());
  // The mean as sum / count; a sum past the double range shows "—".
  const double mean = std::accumulate(units.begin(), units.end(), 0.0) / static_cast<double>(units.size());
  return item_name + "  •  Продаж: " + std::to_string(rows.size()) +
         "  •  Медиана: " + price_text(median_of(units)) + "  •  Средняя: " + price_text(mean) +
         "  •  Мин: " + price_text(*lo) + "  •  Макс: " + price_text(*hi);
}

std::array<std::string, 6> cell_texts(const SaleRow& row) {
  return {row.date,
          row.quality,
          row.upgrade ? "+" + decimal(*row.upgrade) : std::string("—"),
          price_text(row.unit),
          whole_digits(row.amount),
          price_text(row.total)};
}

// For the date the key is a view into row.date, so it must not outlive the row or a change to it.
SortValue sort_value(const SaleRow& row, std::string_view column) {
  if (column == "quality") return quality_key(row.quality);
  if (column == "upgrade") return row.upgrade ? static_cast<double>(*row.upgrade) : -1.0;
  if (column == "unit") return row.unit;
  if (column == "amount") return row.amount;
  if (column == "total") return row.total;
  return std::string_view(row.date);
}

std::vector<std::size_t> sorted_order(const std::vector<SaleRow>& rows, std::string_view column,
                                      bool reverse) {
  // Each key is worked out once instead of in each comparison. All keys of one call hold the same
  // variant alternative, so the comparison is by value. The descending sort swaps the operands
  // rather than reversing an ascending result, which would turn equal rows around.
  std::vector<SortValue> keys;
  keys.reserve(rows.size());
  for (const SaleRow& row : rows) keys.push_back(sort_value(row, column));
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0);
  // UTF-8 texts compare byte-wise in code point order.
  if (reverse)
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[b] < keys[a]; });
  else
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  return order;
}

bool first_direction_reverse(std::string_view column) {
  return column != "quality";
}

std::string heading_text(const Column& column, std::string_view sort_col, bool sort_reverse) {
  // Starts from the plain heading each time, so arrows of earlier sorts do not pile up.
  std::string text(column.heading);
  if (column.key == sort_col) text += sort_reverse ? " ▼" : " ▲";
  return text;
}

}  // namespace kr::history
