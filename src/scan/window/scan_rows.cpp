#include "scan/window/scan_rows.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <tuple>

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

}  // namespace kr::scan::window
