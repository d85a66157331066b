#include "scan/window/scan_rows.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <tuple>

#include "core/text.hpp"
#include "domain/money.hpp"

namespace kr::scan::window {

double progress_percent(std::size_t current, std::size_t total) {
  return total > 0 ? static_cast<double>(current) / static_cast<double>(total) * 100.0 : 0.0;
}

std::string progress_percent_text(std::size_t current, std::size_t total) {
  // nearbyint keeps the default rounding: halves go to the even neighbour.
  const double rounded = std::nearbyint(progress_percent(current, total));
  return std::to_string(static_cast<long long>(rounded)) + "%";
}

std::string progress_counts_text(std::size_t current, std::size_t total, std::size_t found) {
  return "Проверено: " + std::to_string(current) + " / " + std::to_string(total) +
         "   •   Найдено выгодных: " + std::to_string(found);
}

namespace {

using Key = std::tuple<std::string, std::optional<std::int64_t>, std::optional<std::int64_t>, double>;

double six_decimals(double v) {
  return std::nearbyint(v * 1e6) / 1e6;
}

// The shortest decimal text that reads back as `v`, a whole value with ".0" added.
std::string shortest(double v) {
  char buf[64];
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  std::string s = buf;
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

std::string one_decimal_percent(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f%%", v);
  std::string s = buf;
  if (s == "-0.0%") s = "0.0%";
  return s;
}

struct Group {
  std::size_t first = 0;
  std::int64_t lots = 0, amount = 0;
  double total_buyout = 0, difference_total = 0;
};

}  // namespace

std::vector<ResultRow> group_results(const std::vector<engine::GlobalDeal>& deals, const std::vector<bool>& visible) {
  std::map<Key, std::size_t> index;
  std::vector<Group> groups;
  for (std::size_t i = 0; i < deals.size(); ++i) {
    if (!visible.empty() && !visible[i]) continue;
    const engine::GlobalDeal& d = deals[i];
    const Key key{d.id, d.qlt, d.ptn, six_decimals(d.cheapest)};
    auto [it, added] = index.emplace(key, groups.size());
    if (added) groups.push_back(Group{i});
    Group& g = groups[it->second];
    ++g.lots;
    g.amount += d.amount;
    g.total_buyout += d.total_buyout;
    g.difference_total += d.difference_total;
  }
  std::stable_sort(groups.begin(), groups.end(), [&](const Group& a, const Group& b) {
    return deals[a.first].deviation < deals[b.first].deviation;
  });
  std::vector<ResultRow> rows;
  rows.reserve(groups.size());
  for (const Group& g : groups) {
    const engine::GlobalDeal& d = deals[g.first];
    const std::string quality = d.is_artifact ? d.quality : std::string();
    const std::optional<std::int64_t> ptn = d.is_artifact ? d.ptn : std::nullopt;
    ResultRow row;
    row.first_deal = g.first;
    row.cells = {d.name,
                 quality.empty() ? std::string(domain::NO_PRICE) : quality,
                 ptn ? "+" + std::to_string(*ptn) : std::string(domain::NO_PRICE),
                 domain::money(d.cheapest),
                 std::to_string(g.lots),
                 domain::money(d.median),
                 std::to_string(d.history_count),
                 d.stats.sales_per_day ? shortest(*d.stats.sales_per_day) : std::string(domain::NO_PRICE),
                 d.stats.confidence.empty() ? std::string(domain::NO_PRICE) : d.stats.confidence,
                 domain::money(d.stats.resale_estimate),
                 one_decimal_percent(d.deviation),
                 std::to_string(g.amount),
                 domain::money(g.total_buyout),
                 domain::money(g.difference_total)};
    rows.push_back(std::move(row));
  }
  return rows;
}

const std::array<const char*, RESULT_COLUMN_COUNT> RESULT_COLUMNS = {
    "name",   "quality",    "upgrade",  "buyout", "same_price", "median", "history_count",
    "daily",  "confidence", "resale",   "discount", "amount",   "total",  "difference"};

int result_column_index(std::string_view column) {
  for (std::size_t i = 0; i < RESULT_COLUMNS.size(); ++i)
    if (column == RESULT_COLUMNS[i]) return static_cast<int>(i);
  return -1;
}

void ResultSort::click(const std::string& column_id) {
  if (column_id == column) {
    reverse = !reverse;
    return;
  }
  column = column_id;
  reverse = column_id != "name";
}

SortKey result_sort_key(std::string_view column, std::string_view cell) {
  SortKey key;
  if (column == "name" || column == "quality" || column == "confidence") {
    key.text = core::to_lower(cell);
    return key;
  }
  key.numeric = true;
  std::string digits;
  for (std::size_t i = 0; i < cell.size();) {
    if (cell.substr(i, 3) == "₽") { i += 3; continue; }
    if (cell.substr(i, 2) == "\xC2\xA0") { i += 2; continue; }
    const char c = cell[i++];
    if (c == '%' || c == ' ') continue;
    digits += c == ',' ? '.' : c;
  }
  // A sign, digits and at most one point; anything else is not a number.
  std::size_t i = (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) ? 1 : 0;
  bool any_digit = false, point = false, ok = i < digits.size();
  for (std::size_t j = i; j < digits.size() && ok; ++j) {
    if (digits[j] >= '0' && digits[j] <= '9') any_digit = true;
    else if (digits[j] == '.' && !point) point = true;
    else ok = false;
  }
  if (ok && any_digit) key.number = std::strtod(digits.c_str(), nullptr);
  return key;
}

std::vector<std::size_t> sorted_order(std::string_view column, const std::vector<std::string>& cells, bool reverse) {
  std::vector<SortKey> keys;
  keys.reserve(cells.size());
  for (const std::string& c : cells) keys.push_back(result_sort_key(column, c));
  std::vector<std::size_t> order(cells.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const SortKey& x = reverse ? keys[b] : keys[a];
    const SortKey& y = reverse ? keys[a] : keys[b];
    return x.numeric ? x.number < y.number : x.text < y.text;
  });
  return order;
}

}  // namespace kr::scan::window
